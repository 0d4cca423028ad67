// What the stager's plug-in window decides, without a window: the viewer's items, the paths of
// an opened recording, the requests of an opening, the epoch count, the page buffers, the
// layout and the button states.
#include "plugins/stagewise/window/protocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugin.h"
#include "plugins/stagewise/engine/stagecode.h"

namespace stagewise {
namespace {

std::unique_ptr<AUTOSTAGEINFO> Fresh() { return AllocAutoStageInfo(nullptr); }

TEST(StagerItems, ChannelCountAndViewSpanAndOffsetAsTheViewerSetsThem) {
  auto info = Fresh();
  ASSERT_TRUE(info);
  AutoStageSetItem(*info, OPTI_CHANNELS, 0, 120);
  EXPECT_EQ(info->channelCount, 96);
  AutoStageSetItem(*info, OPTI_CHANNELS, 0, -1);
  EXPECT_EQ(info->channelCount, 96);
  AutoStageSetItem(*info, OPTI_CHANNELS, 0, 12);
  EXPECT_EQ(info->channelCount, 12);

  struct Span { int32_t seconds, minutes, answer; };
  for (const Span& s : {Span{28800, 480, 28800}, Span{100, 1, 60}, Span{59, 0, 0}}) {
    EXPECT_EQ(AutoStageSetItem(*info, OPTI_VIEWSPAN, 0, s.seconds), uint32_t(kEffectTrendRefresh));
    EXPECT_EQ(info->trendViewTime, s.minutes) << s.seconds;
    EXPECT_EQ(AutoStageGetItem(*info, OPTI_VIEWSPAN, 0), s.answer) << s.seconds;
  }
  AutoStageSetItem(*info, OPTI_VIEWSTART, 0, 3600);
  EXPECT_EQ(AutoStageGetItem(*info, OPTI_VIEWSTART, 0), 3600);

  // The epoch offset of 30 s asked back: in seconds at 100 Hz, and 0 at a rate of 0.
  AutoStageSetItem(*info, OPTI_SAMPLERATE, 0, 100);
  AutoStageSetItem(*info, OPTI_EPOCHOFFSET, 0, 30);
  EXPECT_EQ(info->epochOffsetSamples, 3000);
  EXPECT_EQ(AutoStageGetItem(*info, OPTI_EPOCHOFFSET, 0), 30);
  AutoStageSetItem(*info, OPTI_SAMPLERATE, 0, 0);
  EXPECT_EQ(AutoStageGetItem(*info, OPTI_EPOCHOFFSET, 0), 0);
  AutoStageSetItem(*info, OPTI_EPOCHOFFSET, 0, 30);
  EXPECT_EQ(AutoStageGetItem(*info, OPTI_EPOCHOFFSET, 0), 0);
}

TEST(StagerItems, StartClockChannelsAndItemsOutsideTheTable) {
  auto info = Fresh();
  for (int i = 0; i < 6; ++i) AutoStageSetItem(*info, OPTI_STARTCLOCK, i, 2026 + i);
  AutoStageSetItem(*info, OPTI_STARTCLOCK, 6, 99);  // outside: ignored
  for (int i = 0; i < 6; ++i) EXPECT_EQ(AutoStageGetItem(*info, OPTI_RECSTART, i), 2026 + i);
  EXPECT_EQ(AutoStageGetItem(*info, OPTI_RECSTART, 6), 0);

  AutoStageSetItem(*info, OPTI_CHRATE, 95, 200);
  AutoStageSetItem(*info, OPTI_CHTYPE, 95, 4);
  AutoStageSetItem(*info, OPTI_CHRATE, 96, 500);  // no channel 96
  AutoStageSetItem(*info, OPTI_CHRATE, 0xFFFF, 500);
  EXPECT_EQ(info->channel[95].Rate, 200);
  EXPECT_EQ(info->channel[95].SignalType, 4);
  EXPECT_EQ(AutoStageSetItem(*info, OPTI_CHTABLEEND, 0, 0), uint32_t(kEffectButtons));
  EXPECT_EQ(AutoStageSetItem(*info, 7, 0, 5), uint32_t(kEffectNone));
  EXPECT_EQ(AutoStageGetItem(*info, 7, 0), 0);
  AutoStageSetItem(*info, OPTI_AGE, 0, 54);
  AutoStageSetItem(*info, OPTI_AGE, 1, 7);
  EXPECT_EQ(info->ageYears, 54);
  EXPECT_EQ(info->ageMonths, 7);
  info->epochTime = 30;
  EXPECT_EQ(AutoStageGetItem(*info, OPTI_EPOCHTIME, 0), 30);
  EXPECT_EQ(AutoStageGetItem(*info, 183, 0), 30);
}

TEST(StagerItems, DataKindTellsTheStatusOnlyWithARecordingOpen) {
  auto info = Fresh();
  EXPECT_EQ(AutoStageSetItem(*info, OPTI_DATAKIND, 0, 2), uint32_t(kEffectNone));
  info->recordOpen = 1;
  EXPECT_EQ(AutoStageSetItem(*info, OPTI_DATAKIND, 0, 2), uint32_t(kEffectStatusError));
  EXPECT_EQ(AutoStageSetItem(*info, OPTI_DATAKIND, 0, 1), uint32_t(kEffectStatusText));
  EXPECT_STREQ(info->status, " ");
}

TEST(StagerTexts, PatientTextsBySlotCutToTheirFields) {
  auto info = Fresh();
  EXPECT_FALSE(AutoStageSetText(*info, OPTT_PATIENT, 12, "nobody"));  // id 12 is not kept
  EXPECT_TRUE(AutoStageSetText(*info, OPTT_PATIENT, 310, "last"));
  EXPECT_STREQ(info->patientText[kPatientTexts - 1], "last");
  EXPECT_EQ(PatientTextSlot(11), 0);
  EXPECT_EQ(PatientTextSlot(101), 11);
  const std::string longText(400, 'A');
  EXPECT_TRUE(AutoStageSetText(*info, OPTT_PATIENT, 11, longText.c_str()));
  EXPECT_EQ(std::strlen(info->patientText[0]), size_t(kPatientTextSize - 1));
  EXPECT_TRUE(AutoStageSetText(*info, OPTT_CHLABEL, 3, longText.c_str()));
  EXPECT_EQ(std::strlen(info->channel[3].Label), size_t(kLabelSize - 1));
  EXPECT_FALSE(AutoStageSetText(*info, OPTT_CHUNIT, 96, "uV"));
  EXPECT_FALSE(AutoStageSetText(*info, OPTT_CHUNIT, 1, nullptr));
}

TEST(StagerPaths, ExtensionOfTheFileNameOnlyAndTheScoreFiles) {
  auto info = Fresh();
  struct Case { const char* path; const char* hyp; };
  const Case cases[] = {
      {"C:\\DATA\\NIGHT.DAT", "C:\\DATA\\NIGHT.HYP"},
      {"C:\\DATA.X\\NIGHT", "C:\\DATA.X\\NIGHT.HYP"},  // the folder keeps its name
      {"C:\\DATA\\A.B.EDF", "C:\\DATA\\A.B.HYP"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(TakeRecordingPath(*info, c.path)) << c.path;
    EXPECT_STREQ(info->hypPath, c.hyp) << c.path;
    EXPECT_STREQ(info->recordPath, c.path);
  }
  EXPECT_FALSE(TakeRecordingPath(*info, "A.D"));
  EXPECT_FALSE(TakeRecordingPath(*info, std::string(300, 'x').c_str()));
  EXPECT_STREQ(info->hypPath, "C:\\DATA\\A.B.HYP") << "a refused path changes nothing";

  ASSERT_TRUE(TakeRecordingPath(*info, "C:\\DATA\\NIGHT.DAT"));
  EXPECT_EQ(AutoStageSetItem(*info, OPTI_SCOREINDEX, 0, 0), uint32_t(kEffectWantHandle));
  EXPECT_STREQ(info->hypPath, "C:\\DATA\\NIGHT.HYP");
  AutoStageSetItem(*info, OPTI_SCOREINDEX, 0, 1);
  EXPECT_STREQ(info->hypPath, "C:\\DATA\\NIGHT.HYP2");
  AutoStageSetItem(*info, OPTI_SCOREINDEX, 0, 15);
  EXPECT_STREQ(info->hypPath, "C:\\DATA\\NIGHT.HYP16");
}

TEST(StagerOpening, RequestsInOrderWithTheFilterSwitches) {
  auto info = Fresh();
  info->AutoEMGFilterSw = 0, info->AutoNotchSw = 0;
  const std::vector<int32_t> plain = {211, 215, 161, 210, 206, 151, 160, 10};
  EXPECT_EQ(OpenRequests(*info), plain);
  info->AutoEMGFilterSw = 1, info->AutoNotchSw = 1;
  const std::vector<int32_t> filtered = {310, 300, 301, 302, 211, 215, 161, 210, 206, 151, 160, 10};
  EXPECT_EQ(OpenRequests(*info), filtered);
  struct Case {
    int16_t emg, notch;
    std::vector<int32_t> want;
  };
  const Case cases[] = {{0, 0, {}}, {1, 0, {310}}, {0, 1, {300, 301, 302}}, {1, 1, {310, 300, 301, 302}}};
  for (const Case& c : cases) {
    info->AutoEMGFilterSw = c.emg, info->AutoNotchSw = c.notch;
    EXPECT_EQ(FilterRequests(*info), c.want) << c.emg << " " << c.notch;
  }
}

TEST(StagerOpening, EpochCountNeverDividesByZero) {
  EXPECT_EQ(EpochCountOf(2880000, 100, 30), 960);
  EXPECT_EQ(EpochCountOf(2880000, 0, 30), 0);
  EXPECT_EQ(EpochCountOf(2880000, 100, 0), 0);
  EXPECT_EQ(EpochCountOf(0, 100, 30), 0);
  EXPECT_EQ(EpochCountOf(2880100, 100, 30), 961);  // a part epoch at the end is one
  EXPECT_EQ(EpochCountOf(2880000, 200, 20), 720);
}

class PageFeed : public ::testing::Test {
 protected:
  void SetUp() override {
    info_ = Fresh();
    for (AUTOSTAGESLOT& s : info_->slot) s.ChannelIndex = -1;
    for (AUTOSTAGETREND& t : info_->trend) t.ChannelIndex = -1;
    info_->slot[0].ChannelIndex = 2;
    info_->pageTime = 30;
  }
  std::unique_ptr<AUTOSTAGEINFO> info_;
  PageStamps stamps_;
  std::vector<int16_t> samples_ = std::vector<int16_t>(30 * 200, 7);
};

TEST_F(PageFeed, OnlyBoundChannelsRemadeOnARateChange) {
  EXPECT_FALSE(KeepPageWave(*info_, stamps_, 1, 100, samples_.data())) << "a channel no slot reads";
  EXPECT_TRUE(info_->channel[1].Page.empty());
  ASSERT_TRUE(KeepPageWave(*info_, stamps_, 2, 100, samples_.data()));
  EXPECT_EQ(info_->channel[2].PageSamples, 3000);
  EXPECT_EQ(info_->channel[2].Page.size(), 3000u);
  EXPECT_EQ(info_->channel[2].Page[2999], 7);
  ASSERT_TRUE(KeepPageWave(*info_, stamps_, 2, 200, samples_.data()));
  EXPECT_EQ(info_->channel[2].PageSamples, 6000);
  EXPECT_EQ(info_->channel[2].Page.size(), 6000u);
  EXPECT_FALSE(KeepPageWave(*info_, stamps_, 96, 100, samples_.data()));
  EXPECT_FALSE(KeepPageWave(*info_, stamps_, 2, 100, nullptr));
  EXPECT_FALSE(KeepPageWave(*info_, stamps_, 2, 0, samples_.data()));
  // A bio-signal trend's channel only while a normal run goes on.
  info_->trend[0].Mode = TREND_BIOSIGNAL, info_->trend[0].ChannelIndex = 5;
  EXPECT_FALSE(ChannelWanted(*info_, 5));
  info_->runState = 1;
  EXPECT_TRUE(ChannelWanted(*info_, 5));
  info_->easyMeasuring = 1;
  EXPECT_FALSE(ChannelWanted(*info_, 5));
}

TEST_F(PageFeed, ABufferOfAnOlderPageIsNotAnalysed) {
  ASSERT_TRUE(KeepPageWave(*info_, stamps_, 2, 100, samples_.data()));
  EXPECT_EQ(EndPageFeed(*info_, stamps_), 0);
  EXPECT_FALSE(info_->channel[2].Page.empty());
  // The next page comes without channel 2 (the viewer dropped it): its old page goes.
  EXPECT_EQ(EndPageFeed(*info_, stamps_), 1);
  EXPECT_TRUE(info_->channel[2].Page.empty());
  EXPECT_EQ(info_->channel[2].PageSamples, 0);
  ASSERT_TRUE(KeepPageWave(*info_, stamps_, 2, 100, samples_.data()));
  EXPECT_EQ(EndPageFeed(*info_, stamps_), 0);
  FreePageBuffers(*info_);
  EXPECT_TRUE(info_->channel[2].Page.empty());
}

TEST(StagerLayoutTest, EightHundredBySixHundredWithFiveAndSixSlots) {
  const StagerLayout l = AutoStageLayout(800, 600, 16, -1, false);
  EXPECT_FALSE(l.panel);
  auto eq = [](const ChildPlace& p, ChildPlace want) {
    EXPECT_EQ(p.x, want.x);
    EXPECT_EQ(p.y, want.y);
    EXPECT_EQ(p.cx, want.cx);
    EXPECT_EQ(p.cy, want.cy);
  };
  eq(l.graph[0], {1, 1, 398, 259});
  eq(l.graph[1], {400, 1, 398, 259});
  eq(l.graph[2], {1, 261, 398, 143});
  eq(l.graph[3], {400, 261, 398, 143});
  eq(l.graph[4], {1, 405, 798, 172});
  EXPECT_EQ(l.slots, 5);
  const int32_t five[] = {1, 160, 320, -1, 479, 639};
  for (int i = 0; i < kButtons; ++i) {
    EXPECT_EQ(l.buttonPlaced[i], kButtonIds[i] != kMeasureId) << i;
    if (!l.buttonPlaced[i]) continue;
    eq(l.button[i], {five[i], 580, 158, 20});
  }
  const StagerLayout six = AutoStageLayout(800, 600, 16, -1, true);
  const int32_t sixX[] = {1, 134, 267, 400, 533, 666};
  for (int i = 0; i < kButtons; ++i) {
    EXPECT_TRUE(six.buttonPlaced[i]);
    eq(six.button[i], {sixX[i], 580, 132, 20});
  }
  // A channel panel 200 wide: the graphs give it the right, the bar stays whole.
  const StagerLayout p = AutoStageLayout(800, 600, 16, 200, false);
  ASSERT_TRUE(p.panel);
  eq(p.panelPlace, {598, 1, 200, 578});
  eq(p.graph[4], {1, 405, 598, 172});
  eq(p.button[5], {639, 580, 158, 20});
}

// The viewer's B slot gives the plug-in window about 828 x 240 (the factory layout on a
// 1680 x 1050 screen) and less on a smaller screen: the EMG and FFT graphs keep a plot between
// their margins (title and scale above, about 4/3 lines; axis labels below, 2 lines), the
// rows stay in their order without overlapping, and the score row keeps its 30 hundredths.
TEST(StagerLayoutTest, LowWindowsKeepAPlotInEveryGraph) {
  const int32_t L = 16, ch = L - 4;  // the line height is the font's height + 4
  for (int32_t height : {240, 260, 300, 330, 420, 600}) {
    const StagerLayout l = AutoStageLayout(828, height, L, 160, false);
    const int32_t area = height - (L + 4) - 2;
    for (int i = 0; i < 4; ++i) {
      const int32_t plot = l.graph[i].cy - 4 - 4 * ch / 3 - 6 * ch / 3;
      EXPECT_GE(plot, 2 * ch) << "graph " << i << " at height " << height;
    }
    EXPECT_EQ(l.graph[2].y, l.graph[0].y + l.graph[0].cy + 1) << height;
    EXPECT_EQ(l.graph[3].y, l.graph[2].y) << height;
    EXPECT_LE(l.graph[2].y + l.graph[2].cy, l.graph[4].y) << height;
    EXPECT_EQ(l.graph[4].y, area * 70 / 100 + 1) << height;
    EXPECT_EQ(l.graph[4].cy, area * 30 / 100 - 1) << height;
    EXPECT_LE(l.graph[4].y + l.graph[4].cy, area + 1) << height;
  }
  // Tall enough for the middle row's share: the hundredths as they are.
  const StagerLayout tall = AutoStageLayout(828, 600, L, 160, false);
  EXPECT_EQ(tall.graph[0].cy, 578 * 45 / 100 - 1);
  EXPECT_EQ(tall.graph[2].cy, 578 * 25 / 100 - 1);
}

// The pane the viewer gives the stager (its B window, about half the client wide): at the factory
// share on 1280 x 1024 and 1680 x 1050 screens everything shows whole without a bar; at the
// older 68-per-cent share, and on a drag lower, the layout keeps its height and the window
// scrolls over it. Either way every child lies whole inside the laid-out height and width.
TEST(StagerLayoutTest, PanesOfBothScreensShowWholeOrScroll) {
  struct Row {
    const char* name;
    int32_t width, height;
    bool scrolls;
  } const rows[] = {
      {"1280x1024 factory", 636, 409, false}, {"1680x1050 factory", 836, 422, false},
      {"1680x1050 at 68", 828, 240, true},    {"1280x1024 at 68", 636, 232, true},
      {"dragged low", 836, 150, true},
  };
  const int32_t L = 16, font = L - 4;
  const int32_t need = AutoStageMinHeight(L);
  for (const Row& r : rows) {
    EXPECT_EQ(need > r.height, r.scrolls) << r.name << " needs " << need;
    const int32_t H = std::max(need, r.height);
    const StagerLayout l = AutoStageLayout(r.width, H, L, 160, false);
    auto inside = [&](const ChildPlace& p, const char* what) {
      EXPECT_GE(p.x, 0) << r.name << " " << what;
      EXPECT_GE(p.y, 0) << r.name << " " << what;
      EXPECT_LE(p.x + p.cx, r.width) << r.name << " " << what;
      EXPECT_LE(p.y + p.cy, H) << r.name << " " << what;
    };
    inside(l.panelPlace, "panel");
    for (int i = 0; i < kGraphs; ++i) inside(l.graph[i], "graph");
    for (int i = 0; i < kButtons; ++i)
      if (l.buttonPlaced[i]) inside(l.button[i], "button");
    // The information graphs keep their share (no squeeze) and a plot of at least two lines.
    EXPECT_EQ(l.graph[2].cy, (H - L - 6) * 25 / 100 - 1) << r.name;
    for (int i = 0; i < 4; ++i) EXPECT_GE(l.graph[i].cy - 4 - 4 * font / 3 - 6 * font / 3, 2 * font) << r.name << " " << i;
    // The rank tables' eight rows, margins and frame.
    EXPECT_GE(l.graph[4].cy, 8 * (std::max(font * 2 / 3, 10) + 2) + 6 + 2) << r.name;
  }
}

// The button truth table: rows of the record's state, columns in bar order (Easy Setting,
// Analysis, Determinate, Measure, Trend, Report).
TEST(StagerButtons, TruthTable) {
  struct Row {
    const char* name;
    int16_t open, eventMode, run, scoreMode, preScore, readOnly;
    bool enabled[kButtons];
    Pressed analysis;
  };
  const Pressed K = Pressed::Keep, On = Pressed::On, Off = Pressed::Off;
  const Row rows[] = {
      {"closed", 0, 0, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}, K},
      {"stage events", 1, 2, 0, 0, 1, 0, {0, 0, 0, 0, 0, 0}, K},
      {"idle, no pre-score", 1, 0, 0, 0, 0, 0, {1, 1, 0, 1, 1, 1}, Off},
      {"judged", 1, 0, 0, 0, 1, 0, {1, 1, 1, 1, 1, 1}, Off},
      {"judged, read-only", 1, 0, 0, 0, 1, 1, {1, 1, 0, 1, 1, 1}, Off},
      {"running", 1, 0, 1, 0, 1, 0, {0, 1, 0, 0, 1, 0}, On},
      {"running, score mode 3", 1, 0, 1, 3, 1, 0, {0, 0, 0, 0, 1, 0}, On},
      {"idle, score mode 3", 1, 0, 0, 3, 0, 0, {1, 0, 0, 1, 1, 1}, Off},
  };
  for (const Row& r : rows) {
    auto info = Fresh();
    info->recordOpen = r.open, info->eventMode = r.eventMode, info->runState = r.run;
    info->scoreMode = r.scoreMode, info->preScore = r.preScore, info->hypReadOnly = r.readOnly;
    const ButtonStates s = AutoStageButtonStates(*info);
    for (int i = 0; i < kButtons; ++i) EXPECT_EQ(s.enabled[i], r.enabled[i]) << r.name << " button " << kButtonIds[i];
    EXPECT_EQ(s.pressed[1], r.analysis) << r.name;
    EXPECT_EQ(s.pressed[3], Pressed::Keep) << r.name << ": no measure window, Measure untouched";
    EXPECT_EQ(s.pressed[4], Pressed::Off) << r.name;
  }
  auto info = Fresh();
  info->recordOpen = 1;
  info->meas.MeasWndEnable = 1;
  info->trendWindow = reinterpret_cast<HWND>(1);
  const ButtonStates s = AutoStageButtonStates(*info);
  EXPECT_EQ(s.pressed[3], Pressed::Off);
  EXPECT_EQ(s.pressed[4], Pressed::On);
}

TEST(StagerRun, StartAnswerTrendRefreshStageEventAndSleepPeriod) {
  auto info = Fresh();
  info->position = 900;
  info->runStartPosition = 60;
  EXPECT_FALSE(RunStartFromAnswer(*info, kStartCancel));
  EXPECT_EQ(info->runStartPosition, 60);
  EXPECT_TRUE(RunStartFromAnswer(*info, 0));  // another answer keeps the last start
  EXPECT_EQ(info->runStartPosition, 60);
  EXPECT_TRUE(RunStartFromAnswer(*info, kStartCurrent));
  EXPECT_EQ(info->runStartPosition, 900);
  EXPECT_TRUE(RunStartFromAnswer(*info, kStartFirst));
  EXPECT_EQ(info->runStartPosition, 0);

  for (int32_t n : {10, 20, 30, 960}) EXPECT_TRUE(TrendRefreshDue(n)) << n;
  for (int32_t n : {0, 1, 9, 11, 19}) EXPECT_FALSE(TrendRefreshDue(n)) << n;

  EXPECT_EQ(StageEventCode(4), 4365);
  EXPECT_EQ(StageEventCode(0), 0);
  EXPECT_EQ(StageEventCode(0x30001), 4362) << "topic bits are not the stage";

  // The accepted night: wake, sleep to epoch 899, an MT at 900, the wake of the morning.
  std::vector<int32_t> night(960, HYPSTAGE_S2);
  for (int e = 0; e < 20; ++e) night[size_t(e)] = HYPSTAGE_WAKE;
  night[900] = HYPSTAGE_MT;
  for (int e = 901; e < 960; ++e) night[size_t(e)] = HYPSTAGE_WAKE;
  int32_t on, off;
  EXPECT_TRUE(ResetSleepPeriod(0, 1, night, &on, &off));
  EXPECT_EQ(on, 0);
  EXPECT_EQ(off, 901) << "the wake of the morning is not in the sleep period";
  EXPECT_FALSE(ResetSleepPeriod(50, 900, night, &on, &off));
  EXPECT_EQ(on, 50);
  EXPECT_EQ(off, 900);
  EXPECT_TRUE(ResetSleepPeriod(898, 900, night, &on, &off));
  for (int e = 950; e < 960; ++e) night[size_t(e)] = 0;  // unscored at the end
  night[940] = HYPSTAGE_S1;
  EXPECT_TRUE(ResetSleepPeriod(0, 0, night, &on, &off));
  EXPECT_EQ(off, 941);
  const std::vector<int32_t> awake(960, HYPSTAGE_WAKE);
  EXPECT_TRUE(ResetSleepPeriod(0, 1, awake, &on, &off));
  EXPECT_EQ(off, 959) << "no sleep: the whole night";
  EXPECT_TRUE(ResetSleepPeriod(0, 1, {}, &on, &off));
  EXPECT_EQ(off, -1);
}

// The PDF manual when the program folder has one (its path is kept only then), else the WinHelp
// file when it is there, else nothing opens.
TEST(StagerHelp, PdfThenWinHelpThenNone) {
  struct Case { const char* pdf; bool hlp; StageHelp want; };
  const Case cases[] = {
      {"C:\\P\\HELP\\STAGEWISE.PDF", false, StageHelp::Pdf}, {"C:\\P\\HELP\\STAGEWISE.PDF", true, StageHelp::Pdf},
      {"a.pd", true, StageHelp::Pdf},  {"a.p", true, StageHelp::WinHelp}, {"", true, StageHelp::WinHelp},
      {"", false, StageHelp::Missing}, {nullptr, false, StageHelp::Missing},
  };
  for (const Case& c : cases) EXPECT_EQ(StageHelpChoice(c.pdf, c.hlp), c.want) << (c.pdf ? c.pdf : "(null)") << c.hlp;
}

}  // namespace
}  // namespace stagewise
