// The system's file dialogs and property sheet, reached through their libraries loaded when a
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

}  // namespace stagewise
