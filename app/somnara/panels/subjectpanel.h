// The subject panel (side panel 0), the event file maker panel (side panel 2 while the recording
// has no event file) and the event item setup dialog (command 4318).
#pragma once
#include <windows.h>

#include <cstdint>

#include "app/somnara/viewer.h"

namespace somnara {

// WM_INITDIALOG fills the lists and fields, WM_USER+101 (1125) refreshes them from the main
// record; edits go into the main record and RECORDHUB at once.
INT_PTR CALLBACK SubjectPanelDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
// Recomputes the age from the birth year and month on today's date; false (a beep, the age kept)
// when the birth month lies after today.
bool UpdateSubjectAge(HWND panel, PlateRecord* rec);

// 1125 and 1126 enable the button while a recording is open; the button builds the event file.
INT_PTR CALLBACK EventMakerDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
// The build as RECORDHUB runs it (its own modal dialog); tests script the answer. nullptr
// restores RECORDHUBMakeEventLogFile.
using EventMakeCall = int32_t(WINAPI*)(HRECORDHUB);
void SetEventMakeCall(EventMakeCall call);
// What the panel does with a build's result (also the button's own path).
void EventMakerTakeResult(HWND main, PlateRecord* rec, int32_t result);

// The event item setup, modal over the main window; answers 1 (Close) or 2. With a recording
// open only (0 otherwise).
INT_PTR EventSetupRun(HWND main, PlateRecord* rec);
INT_PTR CALLBACK EventSetupDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
// After the dialog ended with 1: the names to the plug-ins, the monitor's event items, the page.
void EventSetupClosed(HWND main, PlateRecord* rec);

}  // namespace somnara
