// Help for the stager's panel and dialogs: the PDF manual through the shell when the program
// folder has one, else the WinHelp file, at a context or its index.
#pragma once
#include <windows.h>

#include <cstdint>

#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

void StageHelpModule(HINSTANCE module);
// stager: the plug-in window (its status line reports a help that cannot be opened);
// owner: the window the help belongs to; context 0 opens the index.
void ShowStageHelp(HWND stager, HWND owner, AUTOSTAGEINFO& info, uint32_t context);
// The WinHelp window this module opened is told to close (nothing when it opened none).
void QuitStageHelp(const char* helpPath);

}  // namespace stagewise
