// The component detection setup sheet: ten pages over the instance record (detectsetup.h holds
// what they decide). Runs modally; the caller re-analyses the epoch after it.
#pragma once
#include <windows.h>

#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

int DetectionSetupSheet(HINSTANCE module, HWND parent, AUTOSTAGEINFO& info);

}  // namespace stagewise
