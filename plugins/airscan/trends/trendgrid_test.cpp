// The trend definition grid without a window: the cell texts and classes of every kind, the
// defaults a kind brings (to several selected rows at once), the popups (DSA only when enabled,
// an empty Analysis popup for DSA and CPAP, the scale values), Insert and Delete Trace with
// their refusals, the in-place edit's min/max swapping, the geometry and the scrolling.
#include "plugins/airscan/trends/trendgrid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace airscan_plug {
namespace {

// Stands in for the signal name lookup. Five codes between 4 and 20 have names, which fixes the
// length of the Signal popup, and the nullptr for the others tests that they are left out.
const char* Names(int32_t code) {
  switch (code) {
    case 4: return "EEG";
    case 7: return "ECG";
    case 11: return "SaO2";
    case 15: return "POS";
    case 20: return "Other";
    default: return nullptr;
  }
}

// A recording with the given number of used traces, their kinds still unset. Two channels share
// type 11, the signal SaO2 chooses by default, with a type 7 channel between them, so Ch Label ids
// show a gap. Language 1 selects the non-English texts.
std::unique_ptr<RespAnalyInfo> Record(int used) {
  auto r = std::make_unique<RespAnalyInfo>();
  r->trend.useTrend = uint16_t(used);
  r->language = 1;
  r->engine.channelCount = 3;
  r->engine.channels[0].signalType = 11, std::strcpy(r->engine.channels[0].label, "SpO2");
  r->engine.channels[1].signalType = 7, std::strcpy(r->engine.channels[1].label, "ECG1");
  r->engine.channels[2].signalType = 11, std::strcpy(r->engine.channels[2].label, "SpO2-B");
  return r;
}

TEST(TrendGrid, HeadersInColumnOrder) {
  const char* expected[] = {"No.", "Graph Type", "Title", "Signal", "Ch Label", "Analysis", "DivTime", "Min.",
                            "Max.", "Lo-Limit", "Hi-Limit", "Color"};
  // Compares by position, so a header moved away from its GridColumn value fails.
  for (int c = 0; c < kGridColumns; ++c) EXPECT_STREQ(GridHeader(c), expected[c]);
}

// Three kinds cover the editable, fixed and not applicable classes, and a fourth row lies beyond
// the used count.
TEST(TrendGrid, CellTextsAndClassesPerKind) {
  auto r = Record(3);
  ApplyKindDefaults(r->trend.traces[0], TRACE_SAO2, 1000);
  // Set by hand because the SaO2 defaults leave the title alone.
  std::strcpy(r->trend.traces[0].label, "SaO2");
  std::strcpy(r->trend.traces[0].selLabel, "SpO2");
  ApplyKindDefaults(r->trend.traces[1], TRACE_HR, 1000);
  // No channel has this label, so the cell must turn red although a type 7 channel exists.
  std::strcpy(r->trend.traces[1].selLabel, "Nowhere");
  ApplyKindDefaults(r->trend.traces[2], TRACE_CPAP, 1000);
  // A time the DivTime popup does not offer, to show that CPAP prints the stored number: 2500 /
  // 1000 gives "2.5 s". The SaO2 text "1.0 s" likewise lacks the leading space of the list label "
  // 1.0 s" on the HR row.
  r->trend.traces[2].divTime = 2500;
  struct Case {
    int row, column;
    const char* text;
    CellClass cls;
  } cases[] = {
      {1, GC_NO, "1", CellClass::Editable},           {1, GC_TYPE, "SaO2", CellClass::Editable},
      {1, GC_SIGNAL, "SaO2", CellClass::Editable},    {1, GC_ANALYSIS, "Mean", CellClass::Editable},
      {1, GC_DIVTIME, "1.0 s", CellClass::Fixed},     {1, GC_MIN, "60", CellClass::Editable},
      {1, GC_MAX, "100", CellClass::Editable},        {1, GC_LOLIMIT, "---", CellClass::NotApplicable},
      {1, GC_COLOR, "\x90\xc2", CellClass::Editable}, {2, GC_TITLE, "HR", CellClass::Editable},
      {2, GC_LOLIMIT, "40", CellClass::Editable},     {2, GC_HILIMIT, "150", CellClass::Editable},
      {2, GC_DIVTIME, " 1.0 s", CellClass::Editable}, {3, GC_TITLE, "CPAP", CellClass::Fixed},
      {3, GC_ANALYSIS, "Mean", CellClass::Fixed},     {3, GC_DIVTIME, "2.5 s", CellClass::Fixed},
      {4, GC_NO, "4", CellClass::Editable},           {4, GC_TYPE, "", CellClass::Empty},
  };
  for (const Case& c : cases) {
    // Names the failing row and column, since the cases share the same two checks.
    SCOPED_TRACE(testing::Message() << c.row << "/" << c.column);
    const GridCell cell = GridCellOf(*r, c.row, c.column, Names);
    EXPECT_EQ(cell.text, c.text);
    EXPECT_EQ(cell.cls, c.cls);
  }
  r->language = 0;  // an English window names the colours in English
  EXPECT_EQ(GridCellOf(*r, 1, GC_COLOR, Names).text, "Blue");
  r->language = 1;
  EXPECT_FALSE(GridCellOf(*r, 1, GC_CHLABEL, Names).red);
  EXPECT_TRUE(GridCellOf(*r, 2, GC_CHLABEL, Names).red);  // no ECG channel labelled so
}

// The four known kinds have dashes in each column from Title on. The fifth, 42, is no known kind
// and must fall into the same default without indexing the name table.
TEST(TrendGrid, KindsWithoutFieldsShowDashes) {
  auto r = Record(5);
  const int16_t kinds[] = {TRACE_NOTUSED, TRACE_HYPNOGRAM, TRACE_RESPIRATION, TRACE_PLMS, 42};
  const char* names[] = {"Not Used", "Hypnogram", "Respiration", "PLMs", " --- "};
  for (int i = 0; i < 5; ++i) {
    r->trend.traces[i].mode = kinds[i];
    EXPECT_EQ(GridCellOf(*r, i + 1, GC_TYPE, Names).text, names[i]);
    for (int c = GC_TITLE; c < kGridColumns; ++c) {
      const GridCell cell = GridCellOf(*r, i + 1, c, Names);
      EXPECT_EQ(cell.cls, CellClass::NotApplicable);
      EXPECT_EQ(cell.text, c == GC_COLOR ? "--" : "---");
    }
  }
}

// One stored time is read under two kinds. Under 1 s DSA shows dashes where BioSignal shows the
// time, 10000 reads the same for both, and 3000 is in neither list.
TEST(TrendGrid, DivTimeAndListTexts) {
  auto r = Record(1);
  RespTrendTrace& t = r->trend.traces[0];
  ApplyKindDefaults(t, TRACE_DSA, 1000);
  const struct { int32_t div; const char* bio; const char* dsa; } cases[] = {
      {200, " 0.2 s", " --- "}, {500, " 0.5 s", " --- "}, {10000, "10.0 s", "10.0 s"}, {3000, " --- ", " --- "}};
  for (const auto& c : cases) {
    t.divTime = c.div;
    // The mode is set directly, because ApplyKindDefaults would replace the divTime under test.
    t.mode = TRACE_DSA;
    EXPECT_EQ(GridCellOf(*r, 1, GC_DIVTIME, Names).text, c.dsa);
    t.mode = TRACE_BIOSIGNAL;
    EXPECT_EQ(GridCellOf(*r, 1, GC_DIVTIME, Names).text, c.bio);
  }
  t.mode = TRACE_BIOSIGNAL;
  // One of the numbers past the seven analysis names, so the text falls back to dashes.
  t.analyType = 9;
  EXPECT_EQ(GridCellOf(*r, 1, GC_ANALYSIS, Names).text, "---");
  t.lowLimit = t.hiLimit = 0;
  EXPECT_EQ(GridCellOf(*r, 1, GC_HILIMIT, Names).text, "OFF");
}

TEST(TrendGrid, ChoosingSaO2ForThreeRowsGivesAllThreeTheDefaults) {
  auto r = Record(4);
  // Values that differ from the SaO2 defaults, so the checks below prove that they were
  // overwritten.
  for (int i = 0; i < 4; ++i) r->trend.traces[i].lowLimit = 7, r->trend.traces[i].analyType = 5;
  // The selection is given backwards, 3 to 1. Four traces are in use, so row 4 stays unchanged
  // because it is not selected and not because the count cuts it off.
  ASSERT_TRUE(GridApply(*r, GC_TYPE, 3, 1, kGridCommandBase + TRACE_SAO2, 1000, Names, false));
  for (int i = 0; i < 3; ++i) {
    const RespTrendTrace& t = r->trend.traces[i];
    EXPECT_EQ(t.mode, TRACE_SAO2);
    EXPECT_EQ(t.minScale, 60);
    EXPECT_EQ(t.maxScale, 100);
    EXPECT_EQ(t.selSignal, 11);
    EXPECT_EQ(t.analyType, 1);
    EXPECT_EQ(t.lowLimit, 0);
  }
  EXPECT_EQ(r->trend.traces[3].mode, TRACE_NOTUSED);
}

TEST(TrendGrid, KindDefaults) {
  // The recording's time of 250 differs from each fixed default, so it shows which kinds take it:
  // Respiration and PLMs. The signal 9 and the title "x" are set beforehand and appear here where
  // a kind must leave them alone.
  const struct { int kind; int32_t min, max, div, sel; const char* label; } cases[] = {
      {TRACE_BIOSIGNAL, 0, 1000, 1000, 20, "x"}, {TRACE_RESPIRATION, 0, 60, 250, 9, "x"},
      {TRACE_PLMS, 0, 10, 250, 9, "x"},          {TRACE_HR, 40, 120, 1000, 7, "HR"},
      {TRACE_DSA, 0, 500, 10000, 4, "DSA"},      {TRACE_CPAP, 0, 20, 1000, 20, "CPAP"},
      {TRACE_POSITION, 0, 1000, 1000, 15, "x"}};
  for (const auto& c : cases) {
    RespTrendTrace t;
    t.selSignal = 9;
    std::strcpy(t.label, "x");
    ApplyKindDefaults(t, c.kind, 250);
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(t.mode, c.kind);
    EXPECT_EQ(t.minScale, c.min);
    EXPECT_EQ(t.maxScale, c.max);
    EXPECT_EQ(t.divTime, c.div);
    EXPECT_EQ(t.selSignal, c.sel);
    EXPECT_STREQ(t.label, c.label);
  }
  RespTrendTrace h;
  // Neither number is a default of a kind, so finding 3 again shows that the minimum was not
  // written.
  h.minScale = 3, h.maxScale = 9;
  ApplyKindDefaults(h, TRACE_HYPNOGRAM, 250);
  EXPECT_EQ(h.divTime, 20000);
  EXPECT_EQ(h.minScale, 3);  // a hypnogram keeps its axis
}

// Checks the ids as well as the texts, since GridApply finds an entry by id alone. Row 1 is DSA
// and row 2 is SaO2, which separates the menus that depend on the kind.
TEST(TrendGrid, Popups) {
  auto r = Record(2);
  ApplyKindDefaults(r->trend.traces[0], TRACE_DSA, 1000);
  ApplyKindDefaults(r->trend.traces[1], TRACE_SAO2, 1000);
  EXPECT_TRUE(GridMenu(*r, GC_ANALYSIS, 1, true, Names).empty());
  EXPECT_EQ(GridMenu(*r, GC_ANALYSIS, 2, true, Names).size(), 7u);
  // Nine without DSA and ten with it; Resp Correlate is in neither.
  EXPECT_EQ(GridMenu(*r, GC_TYPE, 1, false, Names).size(), 9u);
  const auto kinds = GridMenu(*r, GC_TYPE, 1, true, Names);
  ASSERT_EQ(kinds.size(), 10u);
  // The ids follow the kind and not the position: DSA is 2000 + 9 at index 8, and PLMs is 2000 + 6
  // at index 9.
  EXPECT_EQ(kinds[8].id, 2009);
  EXPECT_EQ(kinds[9].id, 2006);
  const auto scales = GridMenu(*r, GC_MIN, 1, true, Names);
  ASSERT_EQ(scales.size(), 63u);
  EXPECT_EQ(scales.front().value, -2500);
  EXPECT_EQ(scales.back().value, 2500);
  // The 63 values are numbered from 0, so the last id is 2000 + 62.
  EXPECT_EQ(scales.back().id, 2062);
  EXPECT_EQ(scales.front().text, " -2500 ");
  const auto limits = GridMenu(*r, GC_HILIMIT, 1, true, Names);
  // OFF plus 77 values.
  ASSERT_EQ(limits.size(), 78u);
  EXPECT_EQ(limits[0].text, " OFF ");
  EXPECT_EQ(limits[1].value, -2000);
  EXPECT_EQ(limits.back().value, 2000);
  const auto signals = GridMenu(*r, GC_SIGNAL, 1, true, Names);
  ASSERT_EQ(signals.size(), 5u);
  // The first named signal has code 4, and the code itself goes into the id.
  EXPECT_EQ(signals[0].id, 2004);
  const auto labels = GridMenu(*r, GC_CHLABEL, 2, true, Names);  // the SaO2 channels
  ASSERT_EQ(labels.size(), 2u);
  // The second match is channel 2, so its id is 2002 although it is entry 1.
  EXPECT_EQ(labels[1].id, 2002);
  EXPECT_EQ(labels[1].text, "SpO2-B");
  // Sends that id back: it must resolve to channel 2 and copy its label.
  ASSERT_TRUE(GridApply(*r, GC_CHLABEL, 2, 2, 2002, 1000, Names, true));
  EXPECT_STREQ(r->trend.traces[1].selLabel, "SpO2-B");
  // Limits apply only to BioSignal, HR and DSA rows.
  EXPECT_FALSE(GridApply(*r, GC_LOLIMIT, 2, 2, 2001, 1000, Names, true));
  // Id 2001 is the first number after OFF, -2000. The DSA row takes it and the SaO2 row is passed
  // over, and one accepting row is enough for true.
  ASSERT_TRUE(GridApply(*r, GC_LOLIMIT, 1, 2, 2001, 1000, Names, true));
  EXPECT_EQ(r->trend.traces[0].lowLimit, -2000);
  EXPECT_EQ(r->trend.traces[1].lowLimit, 0);
}

// Follows the traces through one insertion and one deletion, then sets the count directly to try
// the refusals.
TEST(TrendGrid, InsertAndDeleteTrace) {
  auto r = Record(3);
  RespTrendCondition& c = r->trend;
  // Consecutive kinds, SaO2, Position and PLMs, so each trace can be recognised after it moves.
  for (int i = 0; i < 3; ++i) ApplyKindDefaults(c.traces[i], TRACE_SAO2 + i, 1000);
  ASSERT_TRUE(GridInsertTrace(c, 2));
  // The shift carries PLMs to index 3, just past the old count of 3, so the count becomes 4. The
  // new Not Used row lies inside the used rows and counts too.
  EXPECT_EQ(c.useTrend, 4);
  EXPECT_EQ(c.traces[0].mode, TRACE_SAO2);
  EXPECT_EQ(c.traces[1].mode, TRACE_NOTUSED);
  EXPECT_EQ(c.traces[1].maxScale, 100);
  EXPECT_STREQ(c.traces[1].label, "");
  EXPECT_EQ(c.traces[2].mode, TRACE_POSITION);
  EXPECT_EQ(c.traces[3].mode, TRACE_PLMS);
  // Refused for the row alone, as only 4 traces are in use.
  EXPECT_FALSE(GridInsertTrace(c, 16));
  ASSERT_TRUE(GridCanDeleteTrace(c, 2));
  GridDeleteTrace(c, 2);
  // The slot after the 4 used rows is Not Used, so the count drops back to 3 and Position returns
  // to row 2.
  EXPECT_EQ(c.useTrend, 3);
  EXPECT_EQ(c.traces[1].mode, TRACE_POSITION);
  // Refused with 16 traces, and with fewer than two.
  c.useTrend = 16;
  EXPECT_FALSE(GridInsertTrace(c, 3));
  EXPECT_FALSE(GridCanDeleteTrace(c, 3));
  // The highest count that still allows a deletion.
  c.useTrend = 15;
  EXPECT_TRUE(GridCanDeleteTrace(c, 3));
  c.useTrend = 1;
  EXPECT_FALSE(GridCanDeleteTrace(c, 1));
  EXPECT_FALSE(GridCanDeleteTrace(c, 0));
}

// Each edit starts from the result of the one before, so the order of the steps matters.
TEST(TrendGrid, InplaceEditSwapsMinAndMax) {
  RespTrendTrace t;
  ApplyKindDefaults(t, TRACE_SAO2, 1000);
  t.minScale = 0, t.maxScale = 40;
  // 50 lies above the maximum of 40, so the old maximum becomes the minimum: 0 to 40 turns into 40
  // to 50.
  ASSERT_TRUE(GridStoreEdit(t, GC_MIN, "50"));
  EXPECT_EQ(t.minScale, 40);
  EXPECT_EQ(t.maxScale, 50);
  EXPECT_FALSE(GridStoreEdit(t, GC_MAX, "40"));  // equal to the minimum: ignored
  ASSERT_TRUE(GridStoreEdit(t, GC_MAX, "10.9"));  // truncated, below the minimum: swapped
  EXPECT_EQ(t.minScale, 10);
  EXPECT_EQ(t.maxScale, 40);
  // Below the maximum of 40, so the minimum is stored without a swap.
  ASSERT_TRUE(GridStoreEdit(t, GC_MIN, "-5"));
  EXPECT_EQ(t.minScale, -5);
  // 40 characters are cut to kGridTitleChars, 30, and the edit still succeeds.
  ASSERT_TRUE(GridStoreEdit(t, GC_TITLE, std::string(40, 'T').c_str()));
  EXPECT_EQ(std::string(t.label), std::string(kGridTitleChars, 'T'));
  EXPECT_EQ(GridEditText(t, GC_MAX), "40");
  RespTrendTrace h;
  ApplyKindDefaults(h, TRACE_HYPNOGRAM, 1000);
  EXPECT_FALSE(GridEditable(h, GC_MIN));
  EXPECT_FALSE(GridEditable(h, GC_TITLE));
  ApplyKindDefaults(h, TRACE_CPAP, 1000);
  // CPAP splits the two rules: its scale can be edited while its title is fixed.
  EXPECT_TRUE(GridEditable(h, GC_MAX));
  EXPECT_FALSE(GridEditable(h, GC_TITLE));
}

TEST(TrendGrid, GeometryAndScrolling) {
  // Leaves 455 for the last nine columns: 50 each and 5 over, which go to column 11 so that it
  // ends exactly at the width.
  const int unit = 8, width = 3 * 8 + 24 * 8 + 9 * 50 + 5;
  EXPECT_EQ(GridColumnSpan(0, unit, width).right, 24);
  EXPECT_EQ(GridColumnSpan(2, unit, width).right, 24 + 192);
  EXPECT_EQ(GridColumnSpan(3, unit, width).right - GridColumnSpan(3, unit, width).left, 50);
  EXPECT_EQ(GridColumnSpan(11, unit, width).right, width);
  EXPECT_EQ(GridColumnAt(0, unit, width), 0);
  // 24 is the right edge of column 0 and already belongs to column 1.
  EXPECT_EQ(GridColumnAt(24, unit, width), 1);
  EXPECT_EQ(GridColumnAt(width - 1, unit, width), 11);
  EXPECT_EQ(GridColumnAt(width, unit, width), -1);
  EXPECT_EQ(GridScroll(0, 0, 16, 5), 0);
  EXPECT_EQ(GridScroll(1, 0, 16, 5), 1);
  // A page down from 9 would reach 14 but is held at 16 - 5 = 11.
  EXPECT_EQ(GridScroll(3, 9, 16, 5), 11);
  EXPECT_EQ(GridScroll(2, 3, 16, 5), 0);
  // Four rows fit on a page of five, so the top stays at 0.
  EXPECT_EQ(GridScroll(1, 0, 4, 5), 0);
}

}  // namespace
}  // namespace airscan_plug
