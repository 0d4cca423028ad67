// The channel panel's score-set button and "Compare" (Windows only).
#pragma once
#include <windows.h>

namespace airscan_plug {

struct Plugin;

// The score button without Shift: 1 when another set became current (the panel then shows
// ScoreSet + 1 on the button and posts command 1010), 0 otherwise; a beep without data.
int RespScoreSelectDialog(HWND owner, Plugin& p);
// "Compare" (the panel saves the current set first unless read-only): nothing without data or
// without the comparison records (ScoreOption 0).
void RespScoreCompareDialog(HWND owner, Plugin& p);

}  // namespace airscan_plug
