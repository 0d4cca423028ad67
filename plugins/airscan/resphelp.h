// The plug-in's help: the PDF manual when one is named, otherwise the help file at a context
// (its contents for context 0). Windows only.
#pragma once
#include <windows.h>

namespace airscan_plug {

struct Plugin;

// RespAnalyShowHelp. The context asked last is kept for the debug output.
void RespAnalyShowHelp(HWND owner, Plugin& p, int context);

}  // namespace airscan_plug
