// The end of an automatic analysis: the night's judgement, the run time and the agreement
// with the manual score on the host's status line, and, once per analysis, new detection
// levels computed from the night's own events, which the user may apply for a second pass.
#pragma once
#include <cstdint>

#include "plugins/stagewise/engine/banks.h"
#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

// What the end of a run asks of the plug-in window and its host.
class RunHost {
 public:
  virtual ~RunHost() = default;
  virtual uint32_t TickCount() = 0;             // the system tick counter, ms
  virtual void Refresh(HWND window) = 0;        // OPTM_REFRESH (wParam 0, lParam 0), sent
  virtual void SendStatusText() = 0;            // OPTN_STATUSTEXT, sent
  virtual void PostInfoChanged() = 0;           // OPTN_INFOCHANGED, posted
  virtual int32_t ReAnalysisSetup() = 0;        // the "Re Analysis Setup" dialog: 1 re-analyse, 2 end
  virtual void PostReAnalysis() = 0;            // command 2003 posted to the plug-in window
};

// Finishes an analysis: judgement, refreshes, status text and, when the conditions allow and
// the user agrees, the proposals applied and a second analysis asked for.
void RunAutoStaging(AUTOSTAGEINFO& info, Hypno* hypno, RunHost& host);

// The status text of a finished run into out (kStatusSize bytes): its seconds, and the
// agreement in 1/100 % when above 0. language 0 English, otherwise Japanese.
void FormatRunStatus(char* out, int16_t language, uint32_t seconds, int32_t agreement);

// Statistics of the judged night's events per component and the levels proposed from them
// (the automatic-level fields of components 0-5) and the night's MT epoch count. Answers the
// number of judged epochs, 0 without a store.
int32_t CalcAutoLevel(AUTOSTAGEINFO& info);

// Applies the proposal of every component 0-5 whose AutoLevelReady is set, in index order.
void ApplyAutoLevels(AUTOSTAGEINFO& info);

}  // namespace stagewise
