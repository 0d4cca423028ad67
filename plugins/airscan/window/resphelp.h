// The plug-in's help: the PDF manual when one is named, otherwise the help file at a context
// (its contents for context 0). Windows only.
#pragma once
#include <windows.h>

#include "plugins/airscan/window/respanaly.h"

namespace airscan_plug {

// RespAnalyShowHelp: context 0 opens the contents.
void RespAnalyShowHelp(HWND owner, const RespAnalyInfo& r, int context);

}  // namespace airscan_plug
