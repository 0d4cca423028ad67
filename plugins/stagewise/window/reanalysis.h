// AUTOLEVELSETUP, the re-analysis dialog after a run: the levels the night proposes per
// component, each of which the user may leave out of the second pass.
#pragma once
#include <windows.h>

#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

// 1 "Re Analysis", 2 "Analysis End" or closed. A box cleared takes its component's proposal
// out (AutoLevelReady 0) at once.
int ReAnalysisSetupDialog(HINSTANCE module, HWND owner, AUTOSTAGEINFO& info);

}  // namespace stagewise
