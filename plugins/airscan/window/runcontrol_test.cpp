// The run control over a fake window and the engine's fake libraries: the start without a
// recording, the calibration gate, the start, paging, the stop by the user and the end by the
// viewer with their saves and end texts, the calibration run and its own end.
#include "plugins/airscan/window/runcontrol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "libs/airscan_engine/fakes.h"
#include "plugin.h"

namespace airscan_plug {
namespace {

// Records what the run control asks of the window instead of doing it. Calls whose order matters
// go into log as short words, requests and refreshes into their own lists, and most of the rest
// into counters, so a test can check what happened after each step.
class FakePort : public RunPort {
 public:
  // StartDialog returns this without writing any choice into the conditions, so a test sets the
  // choices itself through Rig::Choose before it presses Analysis.
  int answer = START_OK;
  std::vector<std::string> log;
  std::vector<int> sent, posted;
  uint32_t tick = 0;
  int saves = 0, dialogs = 0, missing = 0, beeps = 0, timers = 0, kills = 0;
  std::vector<std::pair<int, uint32_t>> texts;
  std::vector<int> refreshes;

  int StartDialog() override { return ++dialogs, answer; }
  void CalibrationMissing() override { ++missing; }
  void Beep() override { ++beeps; }
  void Send(int r) override { sent.push_back(r); }
  void Post(int r) override { posted.push_back(r); }
  // Reports a timer as set though none runs: the test plays the timer message by calling Timer()
  // itself.
  bool SetPageTimer() override { return ++timers, true; }
  void KillPageTimer() override { ++kills; }
  uint32_t Tick() override { return tick; }
  void SetDurations() override { log.push_back("durations"); }
  void ClearFamilies(bool a, bool b, bool c) override {
    // Each flag prints as 1 or 0, so respiration and arousal without legs is logged as "clear
    // 110".
    log.push_back("clear " + std::to_string(a) + std::to_string(b) + std::to_string(c));
  }
  void PushConditions() override { log.push_back("push"); }
  void MatchRoles() override { log.push_back("match"); }
  bool MakeTrendBuffer() override { return true; }
  void Refresh(int t) override { refreshes.push_back(t); }
  void RefreshPanel() override { log.push_back("panel"); }
  void RecalcReport() override { log.push_back("report"); }
  void UpdateButtons() override {}
  void SaveResults() override { ++saves; }
  void Status(int text, uint32_t seconds) override { texts.emplace_back(text, seconds); }
};

// r stands first because host is built from r->engine, and run stands last so that it is destroyed
// before the record, the port and the fakes it was given.
struct Rig {
  std::unique_ptr<RespAnalyInfo> r = std::make_unique<RespAnalyInfo>();
  airscan_test::PassFilters filters;
  airscan_test::LoggedSpectra spectra;
  airscan_test::LoggedResp resp;
  airscan_test::TableHost host{r->engine};
  FakePort port;
  std::unique_ptr<RunControl> run;
  // The recording is 600 s at 100 points a second, 60000 points, which is 20 epochs or pages of 30
  // s; a page is therefore 3000 points.
  Rig() {
    r->recordState = 1;
    r->pageTime = r->engine.pageTime = 30;
    r->engine.sampleRate = 100;
    r->engine.totalPoints = 100 * 600;
    r->engine.epochTime = 30;
    r->engine.epochCount = 20;
    run = std::make_unique<RunControl>(*r, port, airscan::EnginePorts{&filters, &spectra, &resp, &host, nullptr});
  }
  void Choose(bool respiration, bool arousal, bool legs) {
    r->engine.cond.respEventEnable = respiration;
    r->engine.cond.arousalEventEnable = arousal;
    r->engine.cond.legEventEnable = legs;
  }
};

TEST(AirscanRun, WithoutARecordingAnalysisOnlyRefreshes) {
  Rig g;
  g.r->recordState = 0;
  g.run->PressAnalysis();
  EXPECT_EQ(g.port.dialogs, 0);
  EXPECT_EQ(g.r->runActive, 0);
  EXPECT_EQ(g.port.refreshes, std::vector<int>{REFRESH_CHPANEL});
  EXPECT_EQ(g.port.log.back(), "panel");
}

TEST(AirscanRun, AChosenDetectionWithoutItsCalibrationStopsTheStart) {
  Rig g;
  g.Choose(true, false, false);
  // A new rig has no respiration calibration, so the gate must answer the chosen respiration
  // detection with its message.
  g.run->PressAnalysis();
  EXPECT_EQ(g.port.dialogs, 1);
  EXPECT_EQ(g.port.missing, 1);
  EXPECT_EQ(g.r->runActive, 0);
  EXPECT_TRUE(g.port.sent.empty()) << "nothing subscribed";
  // rfind with start 0 gives 0 only for an entry that begins with "clear", so the entry is caught
  // whatever flags follow.
  for (const std::string& s : g.port.log) EXPECT_NE(s.rfind("clear", 0), 0u) << "nothing cleared";
}

TEST(AirscanRun, OnlyCorrectionsChosenStartsAndPagesAreAskedOneAtATime) {
  Rig g;
  g.Choose(false, false, false);
  // Corrections need no calibration, so they pass the gate with all three detections off.
  g.r->engine.cond.sao2CorrectSw = 1;
  g.r->engine.cond.stageCorrectSw = 1;
  g.port.tick = 5000;
  g.run->PressAnalysis();
  EXPECT_EQ(g.port.missing, 0);
  EXPECT_EQ(g.r->runActive, 1);
  EXPECT_EQ(g.r->engine.runMode, airscan::RUN_ANALYSIS);
  EXPECT_EQ(g.port.sent, std::vector<int>{OPTN_PAGEDATAON});
  EXPECT_EQ(g.port.posted, std::vector<int>{OPTN_RUNPAGES});
  EXPECT_EQ(g.r->runStartTick, 5000u);
  EXPECT_EQ(g.port.texts.at(0).first, TEXT_RUNNING);
  EXPECT_EQ(g.r->trendDataPending, 1);
  // Every page done sets the timer once; the timer asks for the next page.
  std::vector<int16_t> page(3000, 0);
  // Twelve pages of the 20 are played, at points 0 to 33000, so the end of the recording is not
  // reached.
  for (int k = 0; k < 12; ++k) {
    g.run->PageDone(k * 3000);
    EXPECT_EQ(g.r->runTimerActive, 1);
    g.run->Timer();
    EXPECT_EQ(g.r->runTimerActive, 0);
  }
  EXPECT_EQ(g.port.timers, 12);
  EXPECT_EQ(std::count(g.port.posted.begin(), g.port.posted.end(), OPTN_NEXTPAGE), 12);
  // The first page redraws the children at once, then every tenth.
  const int graphs = REFRESH_GRAPHS | REFRESH_TREND;
  EXPECT_EQ(std::count(g.port.refreshes.begin(), g.port.refreshes.end(), graphs), 2);
}

TEST(AirscanRun, AStopWithEveryDetectionOffSavesNothingAnEndByTheViewerSaves) {
  {
    Rig g;
    g.Choose(false, false, false);
    g.port.tick = 1000;
    g.run->PressAnalysis();
    g.port.tick = 1400;
    g.run->PressAnalysis();  // stopped by the user
    EXPECT_EQ(g.r->runActive, 0);
    EXPECT_EQ(g.r->engine.runMode, airscan::RUN_IDLE);
    EXPECT_EQ(g.port.saves, 0);
    ASSERT_EQ(g.port.texts.back().first, TEXT_ENDED);
    EXPECT_EQ(g.port.texts.back().second, 1u) << "0.4 s shows 1 second";
    EXPECT_EQ(g.r->panelRefreshCount, 10);
  }
  {
    Rig g;
    g.Choose(false, false, false);
    g.port.tick = 1000;
    g.run->PressAnalysis();
    g.port.tick = 60900;
    // 60900 - 1000 = 59900 ms. Cutting off would give 59 here, and rounding to the nearest would
    // give 0 for the 400 ms above.
    g.run->RunEnded();
    EXPECT_EQ(g.port.saves, 1);
    EXPECT_EQ(g.port.texts.back(), std::make_pair(int(TEXT_ENDED), 60u)) << "59.9 s shows 60 seconds";
  }
  {
    Rig g;
    g.Choose(false, false, true);
    // Marks the leg calibration as done so that the chosen leg detection passes the gate; the
    // second press below is then the stop.
    g.r->engine.legCalDone = 1;
    g.run->PressAnalysis();
    g.run->PressAnalysis();
    EXPECT_EQ(g.port.saves, 1) << "a stop with a detection on keeps what was found";
  }
}

TEST(AirscanRun, CalibrationRunsPageByPageAndEndsByItself) {
  Rig g;
  g.r->engine.cond.maxPhysiCalTime = 90;
  g.run->PressPhysioCal();
  EXPECT_EQ(g.r->engine.runMode, airscan::RUN_CALIBRATION);
  EXPECT_EQ(g.r->runActive, 0) << "a calibration is not an analysis run";
  EXPECT_EQ(g.port.sent, std::vector<int>{OPTN_PAGEDATAON});
  EXPECT_EQ(g.port.posted, std::vector<int>{OPTN_REFRESHPAGE});
  for (int k = 0; k < 3 && g.r->engine.runMode == airscan::RUN_CALIBRATION; ++k) {
    g.run->PageDone(k * 3000);
    // The page that reaches the limit ends the run, so the timer may not be set after it and is
    // called only while it is active.
    if (g.r->runTimerActive) g.run->Timer();
  }
  EXPECT_EQ(g.r->engine.runMode, airscan::RUN_IDLE) << "three pages of 30 s reach 90 s";
  // A run under way: Physio CAL only beeps.
  g.Choose(false, false, false);
  g.run->PressAnalysis();
  g.run->PressPhysioCal();
  EXPECT_EQ(g.port.beeps, 1);
  EXPECT_EQ(g.r->engine.runMode, airscan::RUN_ANALYSIS);
}

TEST(AirscanRun, ReAnalysisClearsTheChosenFamiliesAndSavesNothing) {
  Rig g;
  g.Choose(true, true, false);
  g.port.answer = START_REANALYSIS;
  g.run->PressAnalysis();
  EXPECT_EQ(g.r->runActive, 0);
  EXPECT_EQ(g.port.saves, 0);
  EXPECT_NE(std::find(g.port.log.begin(), g.port.log.end(), "clear 110"), g.port.log.end());
  EXPECT_EQ(g.port.texts.back().first, TEXT_REANALYSED);
  g.port.answer = START_CANCEL;
  // The log is not emptied between the presses, so its length here marks where the entries of the
  // cancelled press begin.
  const size_t before = g.port.log.size();
  g.run->PressAnalysis();
  EXPECT_EQ(g.r->runActive, 0);
  EXPECT_EQ(std::count(g.port.log.begin() + long(before), g.port.log.end(), std::string("push")), 0);
}

}  // namespace
}  // namespace airscan_plug
