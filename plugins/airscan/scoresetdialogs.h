// The score-set dialogs: SELECTSCORESETUP (which set, or a new one) and NEWSCORESETUP (what a
// new set carries over). Their answers only; the plug-in saves, copies and opens the sets.
// Windows only.
#pragma once
#include <windows.h>

#include <cstdint>

#include "plugins/airscan/respanaly.h"

namespace airscan_plug {

// SELECTSCORESETUP over the sets' status, the current set selected: 1 "選択" or 6 "新規作成.."
// with the chosen set in chosen, 2 otherwise.
int RunSelectScoreDialog(HWND owner, HINSTANCE module, const int32_t exists[kScoreSets], int current, int* chosen);

// NEWSCORESETUP over the carry-over choices (respiratory, arousal, PLM): on OK they take the
// boxes and the answer is 1, otherwise 2 and they stay.
int RunNewScoreDialog(HWND owner, HINSTANCE module, uint16_t carry[3]);

}  // namespace airscan_plug
