// "Stage Score Import..": the file choice, the format dialog SCORELOADSETUPEX with the file's
// first lines, and the parse into the hypnogram's pre-stages.
#pragma once
#include <windows.h>

#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

// The epochs imported (0: cancelled, or nothing read).
int32_t StageScoreImportRun(HINSTANCE module, HWND owner, AUTOSTAGEINFO& info);

}  // namespace stagewise
