// The analysis run around the engine: the "Analysis" button's start (the start dialog, the
// calibration gate, the set-up, the first page), the page feed and its pacing, the stop by the
// user, the end of the run with its save and end text, the re-analysis from the kept records,
// and the physiological calibration run of "Physio CAL". What it needs of the window and the
// libraries it asks of a RunPort, so that it runs natively over a fake.
#pragma once
#include <cstdint>

#include "libs/airscan_engine/calibration.h"
#include "libs/airscan_engine/engine.h"
#include "plugins/airscan/window/respanaly.h"

namespace airscan_plug {

// The children and windows a refresh reaches.
enum RefreshTarget : int {
  REFRESH_LOG = 1,       // 1103, the event table
  REFRESH_RESP = 2,      // 1104, the respiration graph
  REFRESH_PLM = 4,       // 1105, the PLM graph
  REFRESH_TREND = 8,     // the trend window
  REFRESH_CHPANEL = 16,  // the channel panel
  REFRESH_GRAPHS = REFRESH_LOG | REFRESH_RESP | REFRESH_PLM,
};

// The texts of the module's string table that the run shows.
enum RunText : int { TEXT_RUNNING = 1, TEXT_ENDED = 2, TEXT_REANALYSED = 8 };
enum StartChoice : int { START_OK = 1, START_CANCEL = 2, START_REANALYSIS = 6 };

class RunPort {
 public:
  virtual ~RunPort() = default;
  virtual int StartDialog() = 0;         // START_OK, START_REANALYSIS or START_CANCEL
  virtual void CalibrationMissing() = 0;  // message dialog 508
  virtual void Beep() = 0;
  virtual void Send(int request) = 0;  // an OPTN_* request sent to the viewer
  virtual void Post(int request) = 0;  // posted
  virtual bool SetPageTimer() = 0;     // timer 800, 100 ms
  virtual void KillPageTimer() = 0;
  virtual uint32_t Tick() = 0;
  virtual void SetDurations() = 0;  // ApneaDuration, HypopneaDuration, ArousalMinDur to the record
  // BRKITClearRespData / ArousalData / PLMsData for the families chosen.
  virtual void ClearFamilies(bool respiration, bool arousal, bool legs) = 0;
  virtual void PushConditions() = 0;  // conditions and trend definitions to the record
  virtual void MatchRoles() = 0;
  virtual bool MakeTrendBuffer() = 0;
  virtual void Refresh(int targets) = 0;
  virtual void RefreshPanel() = 0;  // as OPTM_REFRESH 0, then the report figures
  virtual void RecalcReport() = 0;
  virtual void UpdateButtons() = 0;
  virtual void SaveResults() = 0;  // as OPTM_SAVERESULT 0
  // The status text of the string table (TEXT_ENDED with the whole seconds), then 541 sent.
  virtual void Status(int text, uint32_t seconds) = 0;
};

class RunControl {
 public:
  RunControl(RespAnalyInfo& r, RunPort& port, const airscan::EnginePorts& ports)
      : r_(r), port_(port), engine_(r.engine, ports), cal_(r.engine, ports) {}

  void PressAnalysis();   // command 1113 without Shift
  void PressPhysioCal();  // command 1112
  void Timer();           // timer 800
  void PageWave(uint32_t channelWord, const int16_t* samples, int32_t count);
  void PageDone(int32_t pageStart);
  void RunEnded();  // OPTM_RUNENDED
  // The analysis and the calibration released (a recording closed, the window destroyed).
  void Release();
  // True when the analysis holds per-second records (a re-analysis can run).
  bool HasRecords() const { return r_.engine.secondCursor > 0; }

 private:
  void Start();
  void Stop();
  void EndAnalysis(bool save);
  void FinishCalibration();
  void Tail();

  RespAnalyInfo& r_;
  RunPort& port_;
  airscan::Engine engine_;
  airscan::Calibration cal_;
};

}  // namespace airscan_plug
