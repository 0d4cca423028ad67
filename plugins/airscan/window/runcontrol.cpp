/*
 * Drives an analysis or calibration run from button presses, page data and a timer. The engine's
 * runMode decides which of engine_ and cal_ gets the page data, while runActive marks an analysis
 * started by the button and stays 0 during a calibration. Pages go round in a loop: PageWave feeds
 * samples, PageDone closes the page and sets the timer, and Timer posts the request for the next
 * page. An analysis ends through Stop or RunEnded, which share EndAnalysis.
 */
#include "plugins/airscan/window/runcontrol.h"

#include "plugin.h"
#include "plugins/airscan/window/tables.h"
#include "plugins/airscan/trends/trendconds.h"

namespace airscan_plug {

using airscan::RUN_ANALYSIS;
using airscan::RUN_CALIBRATION;
using airscan::RUN_IDLE;

void RunControl::PressAnalysis() {
  if (r_.runActive) Stop();
  else Start();
}

void RunControl::Start() {
  if (r_.recordState > 0) {
    airscan::RespAutoCondition& k = r_.engine.cond;
    port_.SetDurations();
    const int choice = port_.StartDialog();
    if (choice == START_OK) {
      // Only enabled families need their calibration: with legs alone enabled, a missing arousal
      // calibration does not hold up the start.
      const airscan::RespEngineState& s = r_.engine;
      if ((k.arousalEventEnable && !s.arousalCalDone) || (k.respEventEnable && !s.respCalDone) ||
          (k.legEventEnable && !s.legCalDone)) {
        port_.CalibrationMissing();
      } else {
        // A calibration under way gives its run mode up to the analysis.
        if (r_.engine.runMode == RUN_CALIBRATION) cal_.freePages();
        engine_.release();
        r_.resultDamaged = 0;
        port_.ClearFamilies(k.respEventEnable, k.arousalEventEnable, k.legEventEnable);
        r_.trendDataPending = 0;
        port_.Send(OPTN_PAGEDATAON);
        port_.PushConditions();
        RespTrendEngineTraces(r_);
        port_.MatchRoles();
        engine_.setup();
        engine_.rolePages();
        // Set only after setup() and rolePages(), because PageWave hands samples to engine_ as
        // soon as this mode is on.
        r_.engine.runMode = RUN_ANALYSIS;
        r_.runActive = 1;
        r_.trendDataPending = port_.MakeTrendBuffer() ? 1 : 0;
        port_.Post(OPTN_RUNPAGES);
        r_.runStartTick = port_.Tick();
        port_.Status(TEXT_RUNNING, 0);
      }
    } else if (choice == START_REANALYSIS) {
      r_.resultDamaged = 0;
      // Works from the records engine_ still holds, so there is no release(), no page feed and no
      // change of run mode.
      port_.ClearFamilies(k.respEventEnable, k.arousalEventEnable, k.legEventEnable);
      engine_.reanalyse();
      port_.Refresh(REFRESH_GRAPHS);
      port_.Status(TEXT_REANALYSED, 0);
    }
  }
  port_.Refresh(REFRESH_CHPANEL);
  r_.panelRefreshCount = 0;
  port_.UpdateButtons();
  port_.RefreshPanel();
}

void RunControl::EndAnalysis(bool save) {
  engine_.runEnd();
  port_.Refresh(REFRESH_GRAPHS | REFRESH_TREND);
  port_.RecalcReport();
  if (save) port_.SaveResults();
  // Taken after the save, so the seconds shown include it.
  r_.runEndTick = port_.Tick();
  port_.Status(TEXT_ENDED, RunSeconds(r_.runStartTick, r_.runEndTick));
}

void RunControl::Stop() {
  r_.runActive = 0;
  if (r_.runTimerActive) port_.KillPageTimer();
  r_.runTimerActive = 0;
  if (r_.engine.runMode == RUN_ANALYSIS) {
    r_.engine.runMode = RUN_IDLE;
    const airscan::RespAutoCondition& k = r_.engine.cond;
    // Stopped by the user, a run without any detection has nothing worth keeping.
    EndAnalysis(k.respEventEnable || k.arousalEventEnable || k.legEventEnable);
  }
  port_.Refresh(REFRESH_TREND | REFRESH_CHPANEL);
  r_.panelRefreshCount = 10;
  port_.UpdateButtons();
  port_.RefreshPanel();
}

void RunControl::FinishCalibration() {
  r_.engine.runMode = RUN_IDLE;
  // finish() comes before its pages are freed.
  cal_.finish();
  cal_.freePages();
}

void RunControl::RunEnded() {
  if (r_.runActive) {
    r_.runActive = 0;
    port_.UpdateButtons();
  }
  if (r_.engine.runMode == RUN_ANALYSIS) {
    r_.engine.runMode = RUN_IDLE;
    // A run that reaches its end is saved even with no detection enabled, unlike one stopped by
    // the user.
    EndAnalysis(true);
  } else if (r_.engine.runMode == RUN_CALIBRATION) {
    FinishCalibration();
  }
  port_.Refresh(REFRESH_CHPANEL);
  port_.UpdateButtons();
  port_.RefreshPanel();
}

void RunControl::PressPhysioCal() {
  if (r_.runActive) {
    port_.Beep();
    return;
  }
  if (r_.engine.runMode == RUN_IDLE) {
    port_.MatchRoles();
    cal_.start();
    r_.engine.runMode = RUN_CALIBRATION;
    port_.Send(OPTN_PAGEDATAON);
    port_.Post(OPTN_REFRESHPAGE);
  } else if (r_.engine.runMode == RUN_CALIBRATION) {
    FinishCalibration();
  }
  port_.UpdateButtons();
}

void RunControl::Timer() {
  port_.KillPageTimer();
  // Without this reset PageDone would not set the timer again and the run would stall after one
  // page.
  r_.runTimerActive = 0;
  port_.Post(OPTN_NEXTPAGE);
}

void RunControl::PageWave(uint32_t word, const int16_t* samples, int32_t count) {
  // The analysis gets the whole word, the calibration its low 16 bits: 0x00020005 arrives there as
  // 5.
  if (r_.engine.runMode == RUN_ANALYSIS) engine_.feed(int32_t(word), samples, count);
  else if (r_.engine.runMode == RUN_CALIBRATION) cal_.feed(int32_t(word & 0xFFFF), samples, count);
}

void RunControl::PageDone(int32_t pageStart) {
  r_.pageStartPoint = pageStart;
  if (r_.engine.runMode == RUN_ANALYSIS) {
    engine_.pageDone();
  } else if (r_.engine.runMode == RUN_CALIBRATION) {
    if (cal_.pageDone()) {
      FinishCalibration();
      port_.UpdateButtons();
    }
  }
  if (r_.runActive) {
    // The children are redrawn on the first page and every tenth after it.
    if (r_.panelRefreshCount <= 0) {
      // Start leaves the count at 0, so page 1 redraws and leaves 9, page 10 leaves 0 and page 11
      // redraws.
      port_.Refresh(REFRESH_GRAPHS | REFRESH_TREND);
      r_.panelRefreshCount = 10;
    }
    --r_.panelRefreshCount;
  }
  // A calibration that has just finished is idle here, so no further page is requested.
  if ((r_.runActive || r_.engine.runMode != RUN_IDLE) && !r_.runTimerActive)
    r_.runTimerActive = port_.SetPageTimer() ? 1 : 0;
}

// Drops a run without EndAnalysis: nothing is saved and no end text appears.
void RunControl::Release() {
  if (r_.engine.runMode == RUN_CALIBRATION) cal_.freePages();
  engine_.release();
  r_.engine.runMode = RUN_IDLE;
  r_.runActive = 0;
}

}  // namespace airscan_plug
