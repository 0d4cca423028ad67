// The calibration setup window and the position level setup window of the main window, the
// calibration condition file dialogs, and the main window's commands that open and refresh them.
#pragma once
#include <windows.h>
#include <commdlg.h>

#include <cstdint>

#include "app/somnara/viewer.h"

namespace somnara {

// The modeless calibration window; none when the display font size is outside 0 to 3.
HWND CalSetupOpen(HWND main, PlateRecord* rec);
// The position level window; none (and a status message) without a display channel of type POS.
HWND PosSetupOpen(HWND main, PlateRecord* rec);

// Tab between the edits of the position window; true when it took the message.
bool SetupWindowMessage(MSG* m);

// Commands 4314 (calibration window), 4328 (position window) and 1015 (the calibration changed:
// channel set-up, panels and plug-ins again, the page read again). True when the id was one.
bool SetupWindowCommand(HWND w, PlateRecord* rec, int id);

// The calibration condition files: 0 cancelled, 1 not saved or read (declined or refused), 2 done.
int16_t ViewSaveCalCondition(HWND dialog, PlateRecord* rec);
int16_t ViewLoadCalCondition(HWND dialog, PlateRecord* rec);
// The open-file and save-file calls of those dialogs (tests script the answers; null: Win32's).
using CalDialogCall = BOOL(WINAPI*)(OPENFILENAMEA*);
void SetCalConditionDialogCalls(CalDialogCall open, CalDialogCall save);

}  // namespace somnara
