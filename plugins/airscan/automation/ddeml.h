// The automation service on the Windows DDE management library, and the window's side of its
// commands: 1051 deletes the TMPDEL path the post carried, 1052 keeps the SETPATH text.
#pragma once
#include "plugins/airscan/window/airscan.h"

namespace airscan_plug {

// Starts the service for the plug-in window: 1 when running, 0 when DDEML failed.
int RespDdeStart(HWND window);
// Ends the window's service (always 1).
int RespDdeStop(HWND window);
// WM_COMMAND 1050 to 1073 of the service; true when the id is one of them.
bool RespDdeCommand(Plugin& p, int id);

}  // namespace airscan_plug
