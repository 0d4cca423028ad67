// The debug window's test helpers: Shift + "Analysis" as the button reports it, and the
// pictures in the viewer's test after its run over the demo night.
#pragma once
#include <windows.h>

namespace airscan_plug {

// "Analysis" (1113) pressed with Shift held: the thread's key state says Shift is down while
// the plug-in window handles the button's command.
inline void PressShiftAnalysis(HWND resp) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  SendMessageA(resp, WM_COMMAND, MAKEWPARAM(1113, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(resp, 1113)));
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
}

// Pages the viewer to an analysed page, opens the debug window with Shift + "Analysis", lists
// "Arousal" and writes airscan-debugwnd-JP.png and -EG.png.
void DebugWindowPictures(HWND viewer, HWND resp);

}  // namespace airscan_plug
