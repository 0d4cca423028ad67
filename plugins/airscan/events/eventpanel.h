// The channel panel's "Event Score Import.." (Windows only).
#pragma once
#include <windows.h>

namespace airscan_plug {

struct Plugin;

// The whole import of the panel's button: the file choice started from LoadScoreFilePath in
// format RespTxLoadType, then RespScoreLoadRun. The number of families applied; 0 when
// cancelled or nothing was read.
int RespScoreLoadImport(HWND owner, Plugin& p);

// The open dialog "Event Score Text File Select": format becomes RespTxLoadType and, on OK,
// the chosen file LoadScoreFilePath. False when cancelled.
bool RespScoreLoadSelectFile(HWND owner, Plugin& p, int format);

// After the file choice (chosenPath becomes LoadScoreFilePath): the format dialog, the
// reading, and per family switched on its confirmation and apply into the current score set,
// with the figures and windows that follow each family. The number of families applied; 0
// when cancelled or nothing was read.
int RespScoreLoadRun(HWND owner, Plugin& p, const char* chosenPath);

}  // namespace airscan_plug
