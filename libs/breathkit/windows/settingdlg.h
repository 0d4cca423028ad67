// The bio graph's two modal setting dialogs: 1 (IDOK) when the value was stored, 2 otherwise.
#pragma once
#include <windows.h>

#include "breathkit.h"

namespace breathkit::win {

int EmgTrendSetupDialog(HWND owner, HRESPINFO info);
int GraphScaleSetupDialog(HWND owner, HRESPINFO info, int slot);

}  // namespace breathkit::win
