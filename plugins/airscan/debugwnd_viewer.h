// The debug window's pictures in the viewer's test, after its run over the demo night.
#pragma once
#include <windows.h>

namespace airscan_plug {

// Pages the viewer to an analysed page, opens the debug window with Shift + "Analysis", lists
// "Arousal" and writes airscan-debugwnd-JP.png and -EG.png.
void DebugWindowPictures(HWND viewer, HWND resp);

}  // namespace airscan_plug
