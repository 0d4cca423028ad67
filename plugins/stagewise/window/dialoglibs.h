// The system's file dialogs, property sheet and the shell's open verb, reached through their libraries loaded when a
// dialog is first shown: a stager that never shows one leaves those libraries (and the objects
// they make when they load) out of the viewer.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

namespace stagewise {

BOOL StagerOpenFileDialog(OPENFILENAMEA* ofn);
BOOL StagerSaveFileDialog(OPENFILENAMEA* ofn);
INT_PTR StagerPropertySheet(PROPSHEETHEADERA* header);
// The shell's open verb on a document (the PDF help); false when it could not be started.
bool StagerShellOpen(HWND owner, const char* path);

}  // namespace stagewise
