// EASYSETUP, the easy setting dialog of the plug-in window, and the measurement result it shows.
#pragma once
#include <windows.h>

#include "plugins/stagewise/engine/easysetting.h"
#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

// Runs the modal dialog over the record: 1 OK (the classes, switches and condition set are
// applied and the conditions read with their presets), 2 Cancel or close.
int EasySetupDialog(HINSTANCE module, HWND owner, AUTOSTAGEINFO& info);
// A measurement's result into the dialog while it is open; a dialog that has closed since the
// measurement started is not touched.
void EasySetupShowResult(HINSTANCE module, AUTOSTAGEINFO& info, const EasyMeasurement& m);

}  // namespace stagewise
