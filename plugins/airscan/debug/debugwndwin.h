// The debug window's hooks in the plug-in window.
#pragma once
#include "plugins/airscan/window/airscan.h"

namespace airscan_plug {

// "Analysis" with Shift held: opens the dialog when it is not open, else closes it.
void RespDebugWindow(Plugin& p);
// Closes an open dialog at once (the recording closed, the plug-in window going).
void RespDebugClose(Plugin& p);
// A page fed outside a run: the open dialog lists it again.
void RespDebugRefresh(Plugin& p);

}  // namespace airscan_plug
