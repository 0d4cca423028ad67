// The score-set dialogs: SELECTSCORESETUP (which set, or a new one) and NEWSCORESETUP (what a
// new set carries over). Their answers only; the plug-in saves, copies and opens the sets.
// Windows only.
#pragma once
#include <windows.h>

#include <cstdint>

#include "breathkit.h"
#include "plugins/airscan/window/respanaly.h"
#include "sleepchart.h"

namespace airscan_plug {

// SELECTSCORESETUP over the sets' status, the current set selected: 1 "選択" or 6 "新規作成.."
// with the chosen set in chosen, 2 otherwise.
int RunSelectScoreDialog(HWND owner, HINSTANCE module, const int32_t exists[kScoreSets], int current, int* chosen);

// NEWSCORESETUP over the carry-over choices (respiratory, arousal, PLM): on OK they take the
// boxes and the answer is 1, otherwise 2 and they stay.
int RunNewScoreDialog(HWND owner, HINSTANCE module, uint16_t carry[3]);

}  // namespace airscan_plug

namespace airscan_plug {

// What the comparison works on: the sets' status, the two sets and the family compared, the
// tolerances (Overlap0-2, kept in the record), and the two comparison records that open
// fills from a set's result files (selector 1 into info1, 2 into info2; false when it cannot).
struct CompareSession {
  HINSTANCE module = nullptr;
  const int32_t* exists = nullptr;  // kScoreSets entries
  int set1 = 0, set2 = 0, family = 0;
  int32_t* overlap[3] = {};
  HRESPINFO info1 = nullptr, info2 = nullptr;
  HHYPINFO hypnogram = nullptr;
  void* context = nullptr;
  bool (*open)(void* context, int selector, int set) = nullptr;
  void (*help)(void* context) = nullptr;
};

// CMPSCORESETUP: the report of the two sets for the family, refreshed on every choice;
// "Copy Table" puts the same text on the clipboard.
void RunCompareDialog(HWND owner, CompareSession& s);

}  // namespace airscan_plug
