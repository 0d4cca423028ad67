// The channel panel's "Event Score Import.." (Windows only).
#pragma once
#include <windows.h>

namespace airscan_plug {

struct Plugin;

// After the panel's file choice (chosenPath becomes LoadScoreFilePath): the format dialog,
// the reading, and per family switched on its confirmation and apply into the current score
// set. The number of families applied; 0 when cancelled or nothing was read.
int RespScoreLoadRun(HWND owner, Plugin& p, const char* chosenPath);

}  // namespace airscan_plug
