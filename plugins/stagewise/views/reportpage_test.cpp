// The stager's report page blocks as drawing steps: what a clinic's page holds, block by block.
#include "plugins/stagewise/views/reportpage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace stagewise {
namespace {

// A layout section: key -> (count of numbers, rectangle).
struct Keys {
  std::map<std::string, std::pair<int, PageRect>> keys;
  // The reader holds a pointer to this object, so the Keys must outlive it. It looks keys up at
  // each call, and thus sees entries added after it was made.
  PageKeyReader reader() const {
    return [this](const char* key, PageRect& out) {
      auto it = keys.find(key);
      // A missing key reports 0 numbers and leaves the caller's rectangle as it was.
      if (it == keys.end()) return 0;
      out = it->second.second;
      return it->second.first;
    };
  }
};

int Count(const PageSteps& s, PageStep::Kind kind) {
  return static_cast<int>(std::count_if(s.begin(), s.end(), [kind](const PageStep& p) { return p.kind == kind; }));
}
// Returns the first match, as a pointer into the vector that is good only until the vector
// changes. Other kinds are passed over, so the section name of a free section is not found here.
const PageStep* FindText(const PageSteps& s, const std::string& text) {
  for (const PageStep& p : s)
    if ((p.kind == PageStep::kText || p.kind == PageStep::kCentred) && p.text == text) return &p;
  return nullptr;
}

// Every grid lies at 100,200 to 500,400, so a 2 by 2 grid has cells 200 wide and 100 high. The map
// is copied into the callback, and a place it lacks yields Sel 0 without a format, which the
// planner crosses out.
PageGrid Grid(int numbers, int32_t columns, int32_t rows, std::map<std::pair<int, int>, PageGridCell> cells) {
  PageGrid g{numbers, PageRect{100, 200, 500, 400}, columns, rows, nullptr};
  g.cell = [cells](int32_t c, int32_t r) {
    auto it = cells.find({c, r});
    return it == cells.end() ? PageGridCell{"", 0, ""} : it->second;
  };
  return g;
}

// Items 5 and 6 have figures; item 6 is flagged.
int32_t Format(int32_t sel, const std::string&, std::string& text) {
  // The assignment sits inside the size call, so one expression both fills the text and returns
  // its length, 5. The next line does the same with the sign turned, giving -3.
  if (sel == 5) return static_cast<int32_t>((text = "412.5").size());
  if (sel == 6) return -static_cast<int32_t>((text = "N/A").size());
  return 0;
}

TEST(ReportPageGrid, CellsByTheirKeysAndTheFrameByTheKindOfGrid) {
  struct Case {
    const char* what;
    int numbers;
    int32_t columns, rows;
    bool multiple;
    int texts, crosses, cream, frames, lines;  // lines: inner thin lines (crosses excluded)
  };
  // In a full 2 by 2 grid the two texts are the title and item 5, the one cross is for Sel 0, and
  // the two lines are one horizontal and one vertical divider. A single row leaves only the first
  // two cells.
  const Case cases[] = {
      {"single grid 2x2", 2, 2, 2, false, 2, 1, 1, 1, 2},
      {"multiple grid 2x2", 4, 2, 2, true, 2, 1, 1, 1, 2},
      {"multiple grid of one row: text only", 4, 2, 1, true, 2, 0, 0, 0, 0},
      {"single grid without columns: the frame", 4, 0, 2, false, 0, 0, 0, 1, 0},
      {"multiple grid, no columns, 3 rows: the frame alone", 4, 0, 3, true, 0, 0, 0, 1, 0},
      {"multiple grid without rows: nothing", 4, 2, 0, true, 0, 0, 0, 0, 0},
      {"key of one number: nothing", 1, 2, 2, false, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // (0,0) title, (1,0) item 5, (0,1) Sel 0 crossed, (1,1) Sel 10 blank.
    PageGrid g = Grid(c.numbers, c.columns, c.rows,
                      {{{0, 0}, {"TST", 0, ""}}, {{1, 0}, {"", 5, "%4.1f"}}, {{0, 1}, {"", 0, "%i"}},
                       {{1, 1}, {"", 10, "%i"}}});
    PageSteps s;
    PlanPageGrid(g, c.multiple, Format, s);
    EXPECT_EQ(Count(s, PageStep::kCentred), c.texts);
    EXPECT_EQ(Count(s, PageStep::kCream), c.cream);
    EXPECT_EQ(Count(s, PageStep::kFrame), c.frames);
    // Crosses and dividers share one step kind, so they can be counted only as a sum.
    EXPECT_EQ(Count(s, PageStep::kThinLine), c.crosses + c.lines);
  }
}

TEST(ReportPageGrid, TheCrossRunsFromTopRightToBottomLeftAndAFlaggedValueIsRed) {
  // Both items 5 are on the grid, but (0, 1) has no format and must not reach the formatter.
  PageGrid g = Grid(4, 2, 2, {{{0, 0}, {"", 6, "%i"}}, {{1, 0}, {"", 5, "%4.1f"}}, {{1, 1}, {"", 10, ""}},
                              {{0, 1}, {"", 5, ""}}});
  PageSteps s;
  PlanPageGrid(g, true, Format, s);
  const PageStep* flagged = FindText(s, "N/A");
  ASSERT_NE(flagged, nullptr);
  EXPECT_EQ(flagged->flag, 1);
  ASSERT_NE(FindText(s, "412.5"), nullptr);
  EXPECT_EQ(FindText(s, "412.5")->flag, 0);
  // (0,1) has an item but no format: crossed.
  const PageRect cell = PageGridCellRect(g, 0, 1);
  EXPECT_EQ(cell.left, 100);
  EXPECT_EQ(cell.top, 300);
  EXPECT_EQ(cell.right, 299);
  EXPECT_EQ(cell.bottom, 399);
  // Found by its end points, with left and right exchanged: the line starts at 299,300 and ends at
  // 100,399. The dividers are of the same kind but are level or upright, so they cannot match.
  bool crossed = false;
  for (const PageStep& p : s)
    if (p.kind == PageStep::kThinLine && p.rect.left == cell.right && p.rect.top == cell.top &&
        p.rect.right == cell.left && p.rect.bottom == cell.bottom)
      crossed = true;
  EXPECT_TRUE(crossed);
}

// The position callback keeps pointing at `keys`, which must therefore live as long as the
// returned inputs; the labels are copied. An unknown label comes back empty, which hides its
// header line.
PageHeaderInputs Header(const Keys& keys, std::map<std::string, std::string> labels, bool mask) {
  PageHeaderInputs in;
  in.position = keys.reader();
  in.label = [labels](const char* key) {
    auto it = labels.find(key);
    return it == labels.end() ? std::string() : it->second;
  };
  // 301 and 302 are the first two comment lines of PlanSpecialHead, which asks for 300 + i; the
  // others belong to header rows.
  in.patientText = [](int32_t id) {
    switch (id) {
      case 11: return std::string("P-0042");
      case 13: return std::string("Yamada");
      case 105: return std::string("Dr Sato");
      case 301: return std::string("first night");
      case 302: return std::string("CPAP off");
      default: return std::string();
    }
  };
  // Month and day have one digit, so the expected date 2026/03/07 also covers the zero padding.
  in.date[0] = 2026;
  in.date[1] = 3;
  in.date[2] = 7;
  in.privateMask = mask;
  in.title = "Sleep Summary";
  return in;
}

TEST(ReportPageHeader, LabelledLinesMaskedNamesAndShortLabelsHidden) {
  Keys keys;
  // All keys share one place, so no line has another below it and the heights stay 0; only the
  // texts matter in this test.
  for (const char* k : {"PrgNamePos", "DatePos", "IDPos", "Name1Pos", "ReqDoctorPos", "SexPos"})
    keys.keys[k] = {2, PageRect{10, 20, 0, 0}};
  PageSteps s;
  PlanPageHeader(Header(keys, {{"DateItem", "Date:"}, {"IDItem", "ID"}, {"Name1Item", "Name:"},
                               {"ReqDoctorItem", "Req.:"}, {"SexItem", "Sx"}}, true),
                 s);
  EXPECT_NE(FindText(s, "Sleep Summary"), nullptr);
  EXPECT_NE(FindText(s, "Date: 2026/03/07"), nullptr);
  EXPECT_NE(FindText(s, "ID P-0042"), nullptr);      // the ID's label needs 2 characters only
  EXPECT_NE(FindText(s, "Name: ******"), nullptr);   // a 6-byte name, masked
  EXPECT_NE(FindText(s, "Req.: *******"), nullptr);
  EXPECT_EQ(s.size(), 5u);                           // "Sx" is too short: no sex line
  PageSteps open;
  // Only the name has a label here, so the other lines drop out, and without the mask the name
  // must appear in full.
  PlanPageHeader(Header(keys, {{"Name1Item", "Name:"}}, false), open);
  EXPECT_NE(FindText(open, "Name: Yamada"), nullptr);
}

TEST(ReportPageHeader, SpecialHeadCommentsByFormAndTheFreeSection) {
  Keys keys;
  // Comments 3 and up have no position and must be skipped without stopping the plan.
  for (const char* k : {"PrgNamePos", "CommentPos1", "CommentPos2"}) keys.keys[k] = {2, PageRect{10, 20, 0, 0}};
  const std::map<std::string, std::string> labels{{"Comment1Item", "Note:"}, {"Comment2Item", "Memo:"}};
  PageSteps first, second;
  PlanSpecialHead(14, true, Header(keys, labels, false), first);
  ASSERT_NE(FindText(first, "first night"), nullptr);
  // On form 14 the first comment goes in the title's font without a label, even though the section
  // holds "Note:" for it.
  EXPECT_EQ(FindText(first, "first night")->font, 0);
  EXPECT_NE(FindText(first, "Memo: CPAP off"), nullptr);
  EXPECT_EQ(first.back().kind, PageStep::kFreeSection);
  EXPECT_EQ(first.back().text, "PRINTFREE0");
  PlanSpecialHead(16, false, Header(keys, labels, false), second);
  // On any other form the same comment takes its label, and the landscape page names the other
  // free section.
  EXPECT_NE(FindText(second, "Note: first night"), nullptr);
  EXPECT_EQ(second.back().text, "PRINTFREE1");
}

TEST(ReportPageTable, CellsGoToTheirColumnsAndAnExtraCellToTheLast) {
  Keys keys;
  keys.keys["SleepReportPos"] = {4, PageRect{0, 100, 600, 300}};
  keys.keys["TablePos1"] = {2, PageRect{10, 0, 0, 0}};
  keys.keys["TablePos2"] = {2, PageRect{200, 0, 0, 0}};
  keys.keys["TablePos4"] = {2, PageRect{400, 0, 0, 0}};  // after a gap: not read
  PageSteps s;
  // The height of 200 over 2 lines puts the rows at 100 and 200. "extra" is the third cell of its
  // row while only two columns were read, so it shares the left edge 200 with "412".
  PlanSleepTable(keys.reader(), "Item\tValue\r\nTST\t412\textra\r\nlast", 2, s);
  ASSERT_EQ(Count(s, PageStep::kGreyRow), 1);
  // The grey row is planned before everything else, which is why index 0 can be relied on.
  EXPECT_EQ(s[0].rect.bottom, 100 + 200 / 2 - 1);
  ASSERT_NE(FindText(s, "extra"), nullptr);
  EXPECT_EQ(FindText(s, "extra")->rect.left, 200);
  EXPECT_EQ(FindText(s, "TST")->rect.top, 200);
  EXPECT_EQ(FindText(s, "last"), nullptr);  // closed by the text's end
  // Each text's room ends a small gap before the next text of its line, the last one's before
  // the frame's right edge: a longer text is drawn smaller, never into its neighbour.
  EXPECT_EQ(FindText(s, "TST")->rect.right, 200 - 3);
  // "Value" is the last text of its line, so the area's right edge of 600 limits it instead of a
  // neighbour.
  EXPECT_EQ(FindText(s, "Value")->rect.right, 600 - 3);
  PageSteps topics;
  PlanTopicTable(keys.reader(), false, "a\tb\r\n", 1, topics);
  EXPECT_TRUE(topics.empty());
  // The topic table has no grey row to close its top: it is closed on all four sides.
  keys.keys["TopicReportPos"] = {4, PageRect{100, 500, 600, 600}};
  PlanTopicTable(keys.reader(), true, "a\tb\r\n", 1, topics);
  ASSERT_FALSE(topics.empty());
  EXPECT_EQ(topics[0].kind, PageStep::kBox);
  EXPECT_EQ(Count(topics, PageStep::kEdges), 0);
  EXPECT_EQ(topics[0].rect.top, 500);
}

TEST(ReportPageHypnogram, ColourModeAndTrendBands) {
  Keys keys;
  keys.keys["HypnoPos"] = {4, PageRect{0, 0, 100, 50}};
  keys.keys["TrendGraphPos"] = {4, PageRect{0, 0, 100, 300}};
  // 0 and 3 lie just outside the two modes that draw, and must give no step at all.
  for (int mode : {0, 1, 2, 3}) {
    PageSteps s;
    PlanPageHypnogram(keys.reader(), mode, 3300, s);
    ASSERT_EQ(s.size(), mode == 1 || mode == 2 ? 1u : 0u) << mode;
    if (!s.empty()) {
      EXPECT_EQ(s[0].flag, mode == 1 ? 1 : 0);
      // 3300 / 768 is 4 in whole numbers.
      EXPECT_EQ(s[0].scale, 4);
    }
  }
  PageSteps bands;
  PlanTrendBands(keys.reader(), 3, [](int32_t i) { return i != 1; }, bands);  // record 1: kind 0
  ASSERT_EQ(bands.size(), 2u);
  // The band runs from 0 to 300 * 1 / 3, less the 2 units kept free before the next one.
  EXPECT_EQ(bands[0].rect.bottom, 98);
  EXPECT_EQ(bands[1].rect.top, 200);  // the third band keeps its own place
  // The flag carries the record's own number, not its place among the bands that were drawn.
  EXPECT_EQ(bands[1].flag, 2);
}

TEST(ReportPageMultiPeriod, PeriodsOf150MinutesAndTheTwentyEpochRule) {
  PeriodArea a[4];
  // 9000 / 30 gives periods of 300 epochs. From onset 20 the first ends at 319 and the second
  // starts at 320; the last area counts from epoch 5 and so ends at 304.
  ASSERT_TRUE(MultiPeriodAreas(30, 20, 900, 5, false, nullptr, a));
  EXPECT_EQ(a[0].first, 20);
  EXPECT_EQ(a[0].last, 319);
  EXPECT_EQ(a[1].first, 320);
  EXPECT_EQ(a[2].last, 899);
  EXPECT_EQ(a[3].last, 304);
  ASSERT_TRUE(MultiPeriodAreas(30, 20, 900, 5, true, [](int32_t start, int32_t n) { return start + n + 7; }, a));
  EXPECT_EQ(a[0].last, 326);
  EXPECT_EQ(a[1].first, 327);
  EXPECT_FALSE(MultiPeriodAreas(0, 20, 900, 5, false, nullptr, a));

  Keys keys;
  // Chosen so that one percent is 10 wide and one row is 100 high.
  keys.keys["SleepMultiReportPos"] = {4, PageRect{0, 0, 1000, 2200}};
  // Values follow the field order: epoch length, spt, tst, latency, tib, WASO seconds, awakenings,
  // out-of-bed epochs, then the callbacks around the area counts. Only stage index 3, printed as
  // stage 2, has epochs: 400 in the night and 10 in each area.
  MultiPeriodFigures f{30, 840, 800, 10, 960, 2400, 3, 6, [](int32_t stage) { return stage == 3 ? 400 : 0; },
                       {300, 19, 20, 0}, [](int32_t, int32_t stage) { return stage == 3 ? 10 : 0; }};
  PageSteps s;
  PlanMultiPeriodTable(keys.reader(), f, 1, s);
  EXPECT_NE(FindText(s, "420.0"), nullptr);  // SPT 840 epochs of 30 s
  EXPECT_NE(FindText(s, "40.0"), nullptr);   // WASO 2400 s
  EXPECT_NE(FindText(s, "83.3"), nullptr);   // efficiency 800 / 960
  EXPECT_NE(FindText(s, "200.0"), nullptr);  // stage 2 over the night
  // Stage 2's period figures: area 0 (300 epochs) and area 2 (20 epochs) print, area 1 (19) not.
  int fives = 0;
  // The leading blank comes from the padded time format; rates are formatted with a narrower width
  // and cannot match by accident.
  for (const PageStep& p : s) fives += p.text == " 5.0";
  EXPECT_EQ(fives, 1 + 2 * 2);  // the latency, and stage 2 and NREM in areas 0 and 2
  EXPECT_NE(FindText(s, "50.0"), nullptr);  // 10 of 20 epochs
  EXPECT_EQ(s.back().kind, PageStep::kFrame);
  // Both crosses belong to the fixed layout, so the figures do not change their number.
  EXPECT_EQ(Count(s, PageStep::kCross), 2);

  MultiPeriodFigures none = f;
  // Only the epoch length changes. The labels must still be there, while the times that depend on
  // it go blank.
  none.epochSeconds = 0;
  PageSteps blank;
  PlanMultiPeriodTable(keys.reader(), none, 1, blank);
  EXPECT_EQ(FindText(blank, "420.0"), nullptr);  // an epoch length of 0 divides nothing
  EXPECT_NE(FindText(blank, "睡眠時間（分）"), nullptr);
}

// The table's labels follow the report language: the Japanese report keeps its own texts, an
// English one gets English labels in the same cells.
TEST(ReportPageMultiPeriod, LabelsInTheReportLanguage) {
  struct Label {
    const char* japanese;
    const char* english;
  };
  const Label labels[] = {
      {"睡眠時間（分）", "Sleep period (min)"},     {"総睡眠時間（分）", "Total sleep time (min)"},
      {"睡眠潜時（分）", "Sleep latency (min)"},    {"睡眠効率（％）", "Sleep efficiency (%)"},
      {"睡眠後覚醒時間（分）", "WASO (min)"},       {"睡眠後覚醒回数（回）", "Awakenings after onset"},
      {"離床潜時（分）", "Bed out latency (min)"},  {"終夜", "Whole night"},
      {"0-150分", "0-150 min"},                     {"150-300分", "150-300 min"},
      {"300分-", "300 min -"},                      {"最終覚醒", "final awakening"},
      {"服薬後", "After medication"},               {"150分", "150 min"},
      {"St.Ｗ", "St.W"},                            {"St.１", "St.1"},
      {"St.２", "St.2"},                            {"St.３", "St.3"},
      {"St.４", "St.4"},                            {"St.3+4", "St.3+4"},
      {"ＮＲＥＭ", "NREM"},                         {"ＲＥＭ", "REM"},
  };
  Keys keys;
  keys.keys["SleepMultiReportPos"] = {4, PageRect{0, 0, 1000, 2200}};
  // All counts are 0 and both stage callbacks are empty, which the planner treats as 0 epochs. No
  // area reaches its 20 epochs, so the columns after the night hold heads only.
  MultiPeriodFigures f{};
  f.epochSeconds = 30;
  PageSteps japanese, english, other;
  PlanMultiPeriodTable(keys.reader(), f, 1, japanese);
  PlanMultiPeriodTable(keys.reader(), f, 0, english);
  PlanMultiPeriodTable(keys.reader(), f, 7, other);  // not Japanese: English
  auto count = [](const PageSteps& s, const std::string& t) {
    return std::count_if(s.begin(), s.end(), [&](const PageStep& p) { return p.text == t; });
  };
  for (const Label& l : labels) {
    SCOPED_TRACE(l.english);
    const PageStep* ja = FindText(japanese, l.japanese);
    const PageStep* en = FindText(english, l.english);
    ASSERT_NE(ja, nullptr);
    ASSERT_NE(en, nullptr);
    // Equal rectangles show that the language changes the words and never the layout. Both
    // searches return the first match, and the steps come in the same order in both languages.
    EXPECT_EQ(en->rect.left, ja->rect.left);
    EXPECT_EQ(en->rect.top, ja->rect.top);
    EXPECT_EQ(en->rect.right, ja->rect.right);
    EXPECT_EQ(en->rect.bottom, ja->rect.bottom);
    // "St.3+4" reads the same in both languages, so its presence in the English table proves
    // nothing.
    if (std::string(l.japanese) != l.english) {
      EXPECT_EQ(FindText(english, l.japanese), nullptr);
    }
    EXPECT_NE(FindText(other, l.english), nullptr);
  }
  // Each group's two rows, and the three period columns after the onset.
  EXPECT_EQ(count(japanese, "時間（分）"), 8);
  EXPECT_EQ(count(english, "Time (min)"), 8);
  EXPECT_EQ(count(japanese, "率（％）"), 8);
  EXPECT_EQ(count(english, "Rate (%)"), 8);
  EXPECT_EQ(count(japanese, "入眠後"), 3);
  EXPECT_EQ(count(english, "After onset"), 3);
  // Together with the equal rectangles this shows that no label is empty in one language only,
  // since an empty text would add no step.
  EXPECT_EQ(english.size(), japanese.size());
}

}  // namespace
}  // namespace stagewise
