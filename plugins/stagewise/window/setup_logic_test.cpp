// The detection setup sheet's fields, lists and copies, the rank-table graph's maps and drags,
// the channel panel's lists and controls, and the easy setting's lists and masks, without a
// window.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "plugins/stagewise/engine/condfile.h"
#include "plugins/stagewise/engine/easysetting.h"
#include "plugins/stagewise/window/chpanel.h"
#include "plugins/stagewise/window/compograph.h"
#include "plugins/stagewise/window/detectsetup.h"
#include "plugins/stagewise/window/easylogic.h"

namespace stagewise {
namespace {

std::unique_ptr<AUTOSTAGEINFO> Fresh() { return AllocAutoStageInfo(nullptr); }

// ---- detection setup: the fields ------------------------------------------------------------

TEST(DetectionFields, TypedTextsCommitAsTheFieldStoresThem) {
  struct Case {
    int page;
    int32_t id;
    const char* text;
    int32_t before;
    bool accepted;
    int32_t after;
    const char* shown;
  };
  const Case cases[] = {
      {COMP_ALPHA, 1210, "8.567", 1000, true, 856, "8.56"},    // the third decimal is dropped
      {COMP_ALPHA, 1210, "2.01", 1000, true, 201, "2.01"},     // no binary fraction loses a hundredth
      {COMP_ALPHA, 1217, "1.99", 800, false, 800, "8.00"},     // below 2.00 Hz: beep, old value
      {COMP_ALPHA, 1218, "30", 1300, true, 3000, "30.00"},     // the upper end is included
      {COMP_ALPHA, 1218, "30.01", 1300, false, 1300, "13.00"},
      {COMP_ALPHA, 1215, "", 20, false, 20, "  20"},           // empty reads 0
      {COMP_ALPHA, 1215, "abc", 20, false, 20, "  20"},
      {COMP_ALPHA, 1214, "12000", 20000, true, 12000, "12000"},
      {COMP_ALPHA, 1215, " 35uV", 20, true, 35, "  35"},       // the leading number counts
      {COMP_REMS, 1272, "", 50, true, 0, "   0"},               // Phase Delay takes an empty field
      {COMP_EOGEMG, 1360, "", 40, true, 0, "0"},               // and so do the Reject Levels
      {COMP_EOGEMG, 1361, "", 40, true, 0, "0"},
      {COMP_EOGEMG, 1362, "", 400, false, 400, "400"},         // not the epoch level
      {COMP_EEGEMG, 1711, "123.456", 5000, true, 12345, "123.5"},
      {COMP_DELTA, 1228, "-0.5", 50, false, 50, "0.50"},
      {kFFTPage, 1301, "0.1", 800, true, 10, "0.10"},
      {kFFTPage, 1302, "50.001", 3000, true, 5000, "50.00"},
  };
  for (const Case& c : cases) {
    const SetupField* f = FindSetupField(c.page, c.id);
    ASSERT_NE(f, nullptr) << c.id;
    const FieldCommit r = CommitFieldText(*f, c.text, c.before);
    EXPECT_EQ(r.accepted, c.accepted) << c.id << " '" << c.text << "'";
    EXPECT_EQ(r.value, c.after) << c.id << " '" << c.text << "'";
    EXPECT_EQ(r.shown, c.shown) << c.id << " '" << c.text << "'";
  }
}

TEST(DetectionFields, OnlyTheThirtyOneFirstCharactersAndNoEmptyFieldElsewhere) {
  EXPECT_EQ(ReadFieldText(FieldKind::Integer, "0000000000000000000000000000000123"), 0);
  EXPECT_EQ(ReadFieldText(FieldKind::Integer, "0000000000000000000000000000123"), 123);
  EXPECT_EQ(ReadFieldText(FieldKind::Hundredths, "99999999999999999999999"), INT32_MAX);
  int32_t n = 0;
  const SetupField* all = SetupFields(&n);
  int emptyTakers = 0;
  for (int32_t i = 0; i < n; ++i)
    if (CommitFieldText(all[i], "", 77).accepted) {
      ++emptyTakers;
      EXPECT_TRUE(all[i].id == 1272 || all[i].id == 1360 || all[i].id == 1361) << all[i].id;
    }
  EXPECT_EQ(emptyTakers, 3);
  EXPECT_EQ(FindSetupField(COMP_ALPHA, 1221), nullptr);  // Delta's id on the Alpha page
}

TEST(DetectionLists, WaveCountsStoreTheCountShown) {
  // "   OFF " then the counts: the pick is the count (OFF 0), whatever the list's first count.
  EXPECT_EQ(WaveCountOfEntry(COMP_ALPHA, 0), 0);
  EXPECT_EQ(WaveCountOfEntry(COMP_ALPHA, 10), 12);  // the entry "  12  "
  EXPECT_EQ(WaveCountOfEntry(COMP_DELTA, 12), 12);
  EXPECT_EQ(WaveCountOfEntry(COMP_SPINDLE, 28), 30);
  EXPECT_EQ(WaveCountOfEntry(COMP_THETA, 1), 2);
  EXPECT_EQ(WaveCountOfEntry(COMP_ALPHA, 24), 0);  // past the list
  EXPECT_EQ(WaveCountEntry(COMP_ALPHA, 12), 10);
  EXPECT_EQ(WaveCountEntry(COMP_ALPHA, 0), 0);
  EXPECT_EQ(WaveCountEntry(COMP_ALPHA, 2), -1);  // a count the list does not offer: no entry
  EXPECT_EQ(WaveCountEntry(COMP_EMG, 3), -1);
  EXPECT_EQ(WaveCountText(0), "   OFF ");
  EXPECT_EQ(WaveCountText(12), "  12  ");
  EXPECT_EQ(WaveCountText(3), "   3  ");
  EXPECT_EQ(AngleOfEntry(0), 5);
  EXPECT_EQ(AngleOfEntry(kAngleEntries - 1), 75);
  EXPECT_EQ(AngleEntry(30), 5);
}

TEST(DetectionCopies, PageCheckThenCancelRestoresAndPagesNeverShownAreUntouched) {
  auto info = Fresh();
  info->cond[COMP_ALPHA].MinLevel = 20;
  info->cond[COMP_DELTA].MinLevel = 75;
  info->EOGEMGEpochLevel = 400;
  SetupCopies c{};
  SetupPageInit(c, *info, COMP_ALPHA);
  SetupPageInit(c, *info, COMP_EOGEMG);
  c.work[COMP_ALPHA].MinLevel = 35;
  c.epochLevelWork = 600;
  c.work[COMP_DELTA].MinLevel = 1;  // never shown: its copy is never used
  SetupPageCheck(c, *info, COMP_ALPHA);
  SetupPageCheck(c, *info, COMP_EOGEMG);
  EXPECT_EQ(info->cond[COMP_ALPHA].MinLevel, 35);
  EXPECT_EQ(info->EOGEMGEpochLevel, 400);  // the epoch level waits for OK
  info->cond[COMP_ALPHA].RankMaxLevel = 99;  // a drag in the graph
  SetupSheetReset(c, *info);
  EXPECT_EQ(info->cond[COMP_ALPHA].MinLevel, 20);
  EXPECT_EQ(info->cond[COMP_ALPHA].RankMaxLevel, 0);
  EXPECT_EQ(info->cond[COMP_DELTA].MinLevel, 75);
  EXPECT_EQ(info->EOGEMGEpochLevel, 400);

  SetupSheetApply(c, *info);
  EXPECT_EQ(info->cond[COMP_ALPHA].MinLevel, 35);
  EXPECT_EQ(info->cond[COMP_DELTA].MinLevel, 75);
  EXPECT_EQ(info->EOGEMGEpochLevel, 600);
}

TEST(DetectionCopies, RankNotificationsAndTheFFTBands) {
  auto info = Fresh();
  SetupCopies c{};
  SetupPageInit(c, *info, COMP_REMS);
  info->cond[COMP_REMS].RankMinFreq = 100, info->cond[COMP_REMS].RankMaxFreq = 400;
  info->cond[COMP_REMS].RankMinLevel = 30;
  SetupTakeRanks(c, *info, COMP_REMS, true);
  EXPECT_EQ(c.work[COMP_REMS].RankMinFreq, 100);
  EXPECT_EQ(c.work[COMP_REMS].RankMaxFreq, 400);
  EXPECT_EQ(c.work[COMP_REMS].RankMinLevel, 0);  // the level pair waits for its own notice
  SetupTakeRanks(c, *info, COMP_REMS, false);
  EXPECT_EQ(c.work[COMP_REMS].RankMinLevel, 30);

  struct Band { int32_t low, high, newLow, newHigh; };
  for (const Band& b : {Band{800, 800, 800, 850}, Band{1200, 800, 800, 1200}, Band{400, 700, 400, 700}}) {
    int32_t low = b.low, high = b.high;
    SetupBandLimits(&low, &high);
    EXPECT_EQ(low, b.newLow);
    EXPECT_EQ(high, b.newHigh);
  }
  info->FFTMinFreq = 800;
  SetupPageInit(c, *info, kFFTPage);
  const SetupField* f = FindSetupField(kFFTPage, 1301);
  *SetupFieldValue(c, *f) = 50;
  EXPECT_EQ(info->FFTMinFreq, 800);
  SetupPageCheck(c, *info, kFFTPage);
  EXPECT_EQ(info->FFTMinFreq, 50);
  SetupSheetReset(c, *info);
  EXPECT_EQ(info->FFTMinFreq, 800);
}

// ---- the rank-table graph -------------------------------------------------------------------

// A plot area of 201 x 101 pixels from (10, 20).
PlotArea Area() { return PlotAreaOf(2, 16, 218, 124, 2, 3); }

TEST(RankGraph, PlotAreaAndMaps) {
  const PlotArea a = Area();
  EXPECT_EQ(a.left, 10);
  EXPECT_EQ(a.right, 210);
  EXPECT_EQ(a.top, 20);
  EXPECT_EQ(a.bottom, 120);
  EXPECT_EQ(a.W, 201);
  EXPECT_EQ(a.H, 101);
  const Axis ax{0, 30, 0, 100};
  int32_t x = 0, y = 0;
  ASSERT_TRUE(XOfValue(a, ax, 15, &x));
  EXPECT_EQ(x, 10 + 100);  // 15 x 201 / 30 = 100.5, cut
  ASSERT_TRUE(YOfValue(a, ax, 50, &y));
  EXPECT_EQ(y, 120 - 50);
  ASSERT_TRUE(XOfValue(a, ax, -1, &x));
  EXPECT_EQ(x, 10 - 6);  // -6.7 toward zero
  ASSERT_TRUE(YOfSigned(a, ax, -50, &y));
  EXPECT_EQ(y, 70 + 25);  // below the middle
  ASSERT_TRUE(YOfSigned(a, ax, 100, &y));
  EXPECT_EQ(y, 70 - 50);  // the maximum on the top label's height

  // Equal limits (editable scale keys) never divide: nothing maps.
  EXPECT_FALSE(XOfValue(a, Axis{8, 8, 0, 100}, 8, &x));
  EXPECT_FALSE(YOfValue(a, Axis{0, 30, 50, 50}, 8, &y));
  AUTOSTAGECOMPCOND c{};
  c.RankMinLevel = 10, c.RankMaxLevel = 20, c.RankMinFreq = 500, c.RankMaxFreq = 900;
  const RankLines none = PlaceRankLines(c, GRAPH_FREQAMP, 15, a, Axis{8, 8, 50, 50});
  EXPECT_EQ(none.minLevelY, -1);
  EXPECT_EQ(none.minFreqX, -1);
  EXPECT_EQ(c.RankMinLevel, 10);  // nor clamped
  EXPECT_EQ(c.RankMinFreq, 500);
  EXPECT_FALSE(RankDragTo(c, GRAPH_FREQAMP, 1, a, Axis{0, 30, 50, 50}, 50, 50));
  EXPECT_EQ(CompoGraphTitle(7), std::string("No Graph"));
  EXPECT_EQ(CompoGraphTitle(GRAPH_REMS), std::string("REMs (Dur-Amp)"));
}

TEST(RankGraph, LinesAreClampedIntoTheAxes) {
  const PlotArea a = Area();
  AUTOSTAGECOMPCOND c{};
  c.RankMinLevel = 150, c.RankMaxLevel = -5;      // lower above the top, upper below the bottom
  c.RankMinFreq = 100, c.RankMaxFreq = 4000;     // hundredths against 2-30 Hz
  const RankLines l = PlaceRankLines(c, GRAPH_FREQAMP, 15, a, Axis{2, 30, 0, 100});
  EXPECT_EQ(c.RankMinLevel, 0);
  EXPECT_EQ(c.RankMaxLevel, 100);
  EXPECT_EQ(c.RankMinFreq, 200);
  EXPECT_EQ(c.RankMaxFreq, 3000);
  EXPECT_EQ(l.minLevelY, 120);
  EXPECT_EQ(l.maxLevelY, 120 - 101);
  EXPECT_EQ(l.minFreqX, 10);
  EXPECT_EQ(l.maxFreqX, 10 + 201);
  // A mask without the frequency bits leaves them as they are; the division graph has none.
  AUTOSTAGECOMPCOND d{};
  d.RankMinFreq = -3;
  const RankLines m = PlaceRankLines(d, GRAPH_DIVISION, 15, a, Axis{0, 30, 0, 100});
  EXPECT_EQ(d.RankMinFreq, -3);
  EXPECT_EQ(m.minFreqX, -1);
  // REMs: two mirrored copies of each level.
  AUTOSTAGECOMPCOND r{};
  r.RankMinLevel = 50, r.RankMaxLevel = 100, r.RankMinFreq = 100, r.RankMaxFreq = 300;
  const RankLines rl = PlaceRankLines(r, GRAPH_REMS, 15, a, Axis{0, 1000, 0, 100});
  EXPECT_EQ(rl.minLevelY, 70 - 25);
  EXPECT_EQ(rl.minLevelY2, 70 + 25);
  EXPECT_EQ(rl.maxLevelY, 70 - 50);
  EXPECT_EQ(rl.maxLevelY2, 70 + 50);
  EXPECT_EQ(rl.minFreqX, 10 + 20);
}

TEST(RankGraph, HitCodes) {
  const PlotArea a = Area();
  AUTOSTAGECOMPCOND c{};
  c.RankMinLevel = 20, c.RankMaxLevel = 60, c.RankMinFreq = 800, c.RankMaxFreq = 1300;
  const Axis ax{0, 30, 0, 100};
  const RankLines l = PlaceRankLines(c, GRAPH_FREQAMP, 15, a, ax);
  int32_t x1, x2;
  XOfValue(a, ax, 8, &x1), XOfValue(a, ax, 13, &x2);
  EXPECT_EQ(RankHitTest(l, GRAPH_FREQAMP, 15, a, 150, 100), 1);
  EXPECT_EQ(RankHitTest(l, GRAPH_FREQAMP, 15, a, 150, 102), 1);  // 2 pixels off
  EXPECT_EQ(RankHitTest(l, GRAPH_FREQAMP, 15, a, 150, 103), 0);
  EXPECT_EQ(RankHitTest(l, GRAPH_FREQAMP, 15, a, 150, 60), 2);
  EXPECT_EQ(RankHitTest(l, GRAPH_FREQAMP, 15, a, x1, 30), 3);
  EXPECT_EQ(RankHitTest(l, GRAPH_FREQAMP, 15, a, x2 - 2, 30), 4);
  EXPECT_EQ(RankHitTest(l, GRAPH_FREQAMP, 15, a, 5, 100), 0);       // left of the plot area
  EXPECT_EQ(RankHitTest(l, GRAPH_FREQAMP, 3, a, x1, 30), 0);        // the mask drops the lines
  EXPECT_EQ(RankHitTest(l, GRAPH_FREQAMP, 15, a, x1, 100), 1);      // levels are tested first
  const RankLines r = PlaceRankLines(c, GRAPH_REMS, 15, a, Axis{0, 1000, 0, 100});
  EXPECT_EQ(RankHitTest(r, GRAPH_REMS, 15, a, 150, 70 - 10), 5);
  EXPECT_EQ(RankHitTest(r, GRAPH_REMS, 15, a, 150, 70 + 10), 6);
  EXPECT_EQ(RankHitTest(r, GRAPH_REMS, 15, a, 150, 70 - 30), 7);
  EXPECT_EQ(RankHitTest(r, GRAPH_REMS, 15, a, 150, 70 + 30), 8);
}

TEST(RankGraph, DragsAndReleases) {
  const PlotArea a = Area();
  AUTOSTAGECOMPCOND c{};
  const Axis ax{0, 30, 0, 100};
  ASSERT_TRUE(RankDragTo(c, GRAPH_FREQAMP, 1, a, ax, 100, 70));
  EXPECT_EQ(c.RankMinLevel, 100 * 50 / 101);
  EXPECT_FALSE(RankDragTo(c, GRAPH_FREQAMP, 2, a, ax, 100, 125));  // below the bottom: negative
  EXPECT_EQ(c.RankMaxLevel, 0);
  ASSERT_TRUE(RankDragTo(c, GRAPH_FREQAMP, 3, a, ax, 10 + 67, 50));
  EXPECT_EQ(c.RankMinFreq, 67 * 30 * 100 / 201);  // hundredths of a hertz
  ASSERT_TRUE(RankDragTo(c, GRAPH_DURAMP, 4, a, Axis{0, 1000, 0, 100}, 10 + 67, 50));
  EXPECT_EQ(c.RankMaxFreq, 67 * 1000 / 201);  // milliseconds
  ASSERT_TRUE(RankDragTo(c, GRAPH_REMS, 6, a, Axis{0, 1000, 0, 100}, 100, 70 + 25));
  EXPECT_EQ(c.RankMinLevel, 25 * 100 / 50);
  ASSERT_TRUE(RankDragTo(c, GRAPH_REMS, 7, a, Axis{0, 1000, 0, 100}, 100, 70 - 40));
  EXPECT_EQ(c.RankMaxLevel, 80);
  EXPECT_FALSE(RankDragTo(c, GRAPH_REMS, 5, a, Axis{0, 1000, 0, 100}, 100, 70 + 3));  // past the middle

  struct Release { int32_t code, lo, hi, newLo, newHi; uint16_t note; };
  for (const Release& r : {Release{1, 30, 30, 30, 32, SGN_RANKLEVEL}, Release{2, 40, 30, 30, 40, SGN_RANKLEVEL},
                           Release{6, 30, 30, 30, 32, SGN_RANKLEVEL}, Release{3, 800, 800, 800, 810, SGN_RANKFREQ},
                           Release{4, 900, 800, 800, 900, SGN_RANKFREQ}, Release{0, 5, 5, 5, 5, 0}}) {
    AUTOSTAGECOMPCOND d{};
    const bool freq = r.code == 3 || r.code == 4;
    (freq ? d.RankMinFreq : d.RankMinLevel) = r.lo;
    (freq ? d.RankMaxFreq : d.RankMaxLevel) = r.hi;
    EXPECT_EQ(RankRelease(d, r.code), r.note) << r.code;
    EXPECT_EQ(freq ? d.RankMinFreq : d.RankMinLevel, r.newLo) << r.code;
    EXPECT_EQ(freq ? d.RankMaxFreq : d.RankMaxLevel, r.newHi) << r.code;
  }
}

// ---- the channel panel ----------------------------------------------------------------------

void Channel(AUTOSTAGEINFO& info, int ch, int16_t type, const char* label) {
  info.channel[ch].SignalType = type;
  std::strcpy(info.channel[ch].Label, label);
  info.channelCount = std::max(info.channelCount, ch + 1);
}

TEST(ChannelPanel, ListsBySignalTypeAndTheSlotsLabel) {
  auto info = Fresh();
  info->channelCount = 0;
  Channel(*info, 0, 4, "C3-A2");
  Channel(*info, 1, 5, "LOC-A2");
  Channel(*info, 2, 6, "Chin");
  Channel(*info, 3, 4, "C4-A1");
  Channel(*info, 4, 5, "ROC-A1");
  std::strcpy(info->slot[0].Label, "C4-A1");
  std::strcpy(info->slot[4].Label, "OFF");
  std::strcpy(info->slot[6].Label, "chin");  // case counts: no match
  ChannelList eeg = PanelChannelList(*info, 0);
  EXPECT_EQ(eeg.entries, (std::vector<std::string>{"OFF", "C3-A2", "C4-A1"}));
  EXPECT_EQ(eeg.selection, 2);
  ChannelList eog = PanelChannelList(*info, 4);
  EXPECT_EQ(eog.entries, (std::vector<std::string>{"OFF", "LOC-A2", "ROC-A1"}));
  EXPECT_EQ(eog.selection, 0);  // "OFF"
  ChannelList emg = PanelChannelList(*info, 6);
  EXPECT_EQ(emg.entries, (std::vector<std::string>{"OFF", "Chin"}));
  EXPECT_EQ(emg.selection, -1);
  info->AutoChExtendSw = 1;
  EXPECT_EQ(PanelChannelList(*info, 5).entries, (std::vector<std::string>{"OFF", "C3-A2", "LOC-A2", "Chin", "C4-A1", "ROC-A1"}));
  EXPECT_EQ(PanelChannelList(*info, 3).entries, (std::vector<std::string>{"OFF", "C3-A2", "C4-A1"}));
  EXPECT_EQ(PanelListSlot(2309), 3);
  EXPECT_EQ(PanelListSlot(2306), 6);
  EXPECT_EQ(PanelListSlot(2307), -1);

  // A choice is stored only with a recording open.
  info->recordOpen = 0;
  EXPECT_FALSE(PanelChooseChannel(*info, 6, "Chin"));
  EXPECT_STREQ(info->slot[6].Label, "chin");
  info->recordOpen = 1;
  EXPECT_TRUE(PanelChooseChannel(*info, 6, "OFF"));
  EXPECT_STREQ(info->slot[6].Label, "OFF");
}

TEST(ChannelPanel, TruthTable) {
  struct Row {
    int16_t run, record, events, readOnly;
    int32_t stored;
    int16_t item144, item159;
    int32_t marks;
    bool scoreLoad;
    bool lists, importShown, importOn, exportOn, copy, eventsShown, notice;
  };
  const Row rows[] = {
      {0, 1, 0, 0, 11, 0, 1, 0, true, true, true, true, true, false, false, false},
      {0, 1, 0, 0, 10, 0, 1, 0, true, true, true, true, false, false, false, false},   // 10 epochs: no export
      {1, 1, 0, 0, 11, 0, 1, 0, true, false, true, false, false, false, false, false}, // a run
      {0, 1, 2, 0, 11, 0, 1, 0, true, false, true, false, false, false, false, false}, // stage events
      {0, 0, 0, 0, 11, 0, 1, 0, true, false, true, false, false, false, false, false}, // no recording
      {0, 1, 0, 1, 11, 0, 1, 0, true, true, true, false, true, false, false, true},    // read-only
      {0, 1, 0, 0, 11, 0, 2, 0, true, true, false, true, true, false, false, false},   // item 159 not 1
      {0, 1, 0, 0, 11, 0, 1, 0, false, true, false, true, true, false, false, false},  // import disabled
      {0, 1, 0, 0, 11, 1, 1, 0, true, true, true, true, true, true, false, false},     // item 144
      {0, 1, 0, 0, 11, 1, 1, 3, true, true, true, true, true, true, true, false},      // and event channels
  };
  for (const Row& r : rows) {
    auto info = Fresh();
    info->runState = r.run, info->recordOpen = r.record, info->eventMode = r.events;
    info->hypReadOnly = r.readOnly, info->epochHighWater = r.stored;
    info->hostItem144 = r.item144, info->hostItem159 = r.item159, info->markChannels = r.marks;
    info->meas.MeasWndEnable = 1;
    const PanelState s = ChannelPanelState(*info, r.scoreLoad, false, false);
    const int line = static_cast<int>(&r - rows);
    EXPECT_EQ(s.listsEnabled, r.lists) << line;
    EXPECT_EQ(s.importShown, r.importShown) << line;
    EXPECT_EQ(s.importEnabled, r.importOn) << line;
    EXPECT_EQ(s.exportEnabled, r.exportOn) << line;
    EXPECT_TRUE(s.exportShown) << line;
    EXPECT_EQ(s.copyShown, r.copy) << line;
    EXPECT_EQ(s.eventsShown, r.eventsShown) << line;
    EXPECT_EQ(s.readOnlyShown, r.notice) << line;
  }
  // Data Copy and Set Stage Event, once shown, are never hidden again.
  auto info = Fresh();
  const PanelState kept = ChannelPanelState(*info, false, true, true);
  EXPECT_TRUE(kept.copyShown);
  EXPECT_TRUE(kept.eventsShown);
  EXPECT_FALSE(kept.exportShown);
}

// The panel's scroll over a column of 500 pixels in a view of 220: the bar's actions, the wheel
// and a control that takes the focus.
TEST(ChannelPanel, ScrollKeepsTheViewInsideTheColumn) {
  const PanelScroll s{500, 220, 100};
  EXPECT_EQ(PanelScrollMax(s), 280);
  EXPECT_EQ(PanelScrollMax(PanelScroll{200, 220, 0}), 0) << "a column that fits does not scroll";
  EXPECT_EQ(PanelScrollMax(PanelScroll{500, -5, 0}), 500);
  struct Case {
    int32_t code, thumb, pos;
  };
  const Case cases[] = {
      {kScrollLineUp, 0, 80},         {kScrollLineDown, 0, 120},      {kScrollPageUp, 0, 0},
      {kScrollPageDown, 0, 280},      {kScrollThumbTrack, 150, 150},  {kScrollThumbPosition, 900, 280},
      {kScrollThumbPosition, -3, 0},  {kScrollTop, 0, 0},             {kScrollBottom, 0, 280},
      {8 /* end of scroll */, 0, 100},
  };
  for (const Case& c : cases) EXPECT_EQ(PanelScrollAfter(s, c.code, c.thumb, 20), c.pos) << c.code;
  EXPECT_EQ(PanelScrollAfter(PanelScroll{500, 220, 20}, kScrollPageDown, 0, 20), 220) << "a page is the view less a line";
  EXPECT_EQ(PanelScrollWheel(s, -120, 20), 160) << "a notch toward the user moves three lines down";
  EXPECT_EQ(PanelScrollWheel(s, 240, 20), 0);
  EXPECT_EQ(PanelScrollWheel(s, -1200, 20), 280);
  // Focus: below the view scrolls its bottom to the view's bottom, above scrolls its top to the
  // top, inside moves nothing.
  EXPECT_EQ(PanelScrollToShow(s, 400, 421), 201);
  EXPECT_EQ(PanelScrollToShow(s, 40, 61), 40);
  EXPECT_EQ(PanelScrollToShow(s, 150, 200), 100);
  EXPECT_EQ(PanelScrollToShow(s, 480, 600), 280) << "never past the end";
  EXPECT_EQ(PanelScrollToShow(s, 300, 900), 280) << "taller than the view: its top, within the range";
}

// ---- the easy setting -----------------------------------------------------------------------

TEST(EasySetting, ConditionSetsAndCaption) {
  std::string titles[kNumberedSets];
  SetList none = ConditionSetList(titles, 0);
  ASSERT_EQ(none.sets.size(), 1u);
  EXPECT_EQ(none.sets[0].title, kStandardSetTitle);
  EXPECT_FALSE(none.shown);
  EXPECT_EQ(none.selection, 0);
  EXPECT_EQ(EasyCaption(none, 0), "Easy Setting..");

  titles[1] = "Children";  // set 2
  titles[4] = "Apnoea";    // set 5; set 3 has no title
  SetList two = ConditionSetList(titles, 5);
  ASSERT_EQ(two.sets.size(), 3u);
  EXPECT_EQ(two.sets[1].title, "Children");
  EXPECT_EQ(two.sets[1].number, 2);
  EXPECT_EQ(two.sets[2].number, 5);
  EXPECT_TRUE(two.shown);
  EXPECT_EQ(two.selection, 2);
  EXPECT_EQ(EasyCaption(two, 5), "Easy Setting - Apnoea");
  EXPECT_EQ(EasyCaption(two, 3), "Easy Setting..");
  EXPECT_EQ(ConditionSetList(titles, 3).selection, -1);
}

TEST(EasySetting, MasksAndEpochs) {
  // EEG Small, EMG Big, EOG Middle.
  EXPECT_EQ(EasyOkMask(0, 2, 1), 0x1231);
  AUTOSTAGEJUDGE j{};
  j.EasyEEGLevel = 0, j.EasyEMGLevel = 2, j.EasyEOGLevel = 1;
  EXPECT_EQ(EasyOkMask(0, 2, 1), PresetConditionMask(j));  // what the engine's OK reads
  EXPECT_EQ(EasyStoreMask(1, 2), 0x1030);
  EXPECT_EQ(EasyStoreMask(0, 0), 0x1001);
  EXPECT_EQ(EasyStoreMask(2, 1), 0x1200);
  EXPECT_EQ(EasyEpochsOfEntry(0), 10);
  EXPECT_EQ(EasyEpochsOfEntry(kEasyEpochEntries - 1), 80);
  EXPECT_EQ(EasyEpochEntry(30), 2);
  EXPECT_EQ(EasyEpochEntry(35), -1);
}

TEST(EasySetting, CancelPutsBackTheConditionsOfBeforeTheMeasurement) {
  auto info = Fresh();
  info->cond[COMP_ALPHA].MinLevel = 17;
  info->band[2].MinFreq = 555;
  info->condSource[GROUP_EOG] = SOURCE_STANDARD;
  info->EOGEMGEpochLevel = 321;
  const ConditionSnapshot before = TakeConditions(*info);
  info->cond[COMP_ALPHA].MinLevel = 40;
  info->band[2].MinFreq = 800;
  info->condSource[GROUP_EOG] = SOURCE_PRESET;
  info->EOGEMGEpochLevel = 400;
  RestoreConditions(*info, before);
  EXPECT_EQ(info->cond[COMP_ALPHA].MinLevel, 17);
  EXPECT_EQ(info->band[2].MinFreq, 555);
  EXPECT_EQ(info->condSource[GROUP_EOG], SOURCE_STANDARD);
  EXPECT_EQ(info->EOGEMGEpochLevel, 321);
}

}  // namespace
}  // namespace stagewise
