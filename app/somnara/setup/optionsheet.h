// The viewer's setting dialogs: the Option Setup property sheet (menu 4306), the wave display
// condition dialog (menu 4230) and the polarity dialog that the text export setup opens. Each
// works on a copy of the settings: OK writes it back, Cancel drops it.
#pragma once
#include <windows.h>

#include <cstdint>

#include "app/somnara/viewer.h"

namespace somnara {

// Runs the modal Option Setup sheet over the main window; when it has closed (whichever button
// closed it) the default mains frequency and the monitor's per-channel value mode and
// auto-baseline mode are refreshed from the main record. Answers PropertySheet's result.
intptr_t OptionSetupOpen(HWND main, PlateRecord* rec);
// The pages of the sheet for the language and FNFUNCINFO FNKeyEnable (4 or 5).
int OptionSetupPageCount(const PlateRecord* rec);

// The wave display condition dialog: 1 OK, 2 cancel. With OK and an open recording the channel
// set-up goes to the monitor again and the page request (timer 802) restarts.
intptr_t WaveDrawSetupOpen(HWND main, PlateRecord* rec);
// The polarity dialog over window: 1 OK, 2 cancel.
intptr_t PolaritySetupOpen(HWND window, PlateRecord* rec);

// Menu commands 4230 and 4306. After the wave display dialog the epoch length goes to
// RECORDHUB, the main window is laid out again and the plug-ins get request 171.
void SetupDialogCommand(HWND main, PlateRecord* rec, int id);

INT_PTR CALLBACK WaveDrawSetupDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK PolaritySetupDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace somnara
