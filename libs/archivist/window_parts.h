// The window side's shared parts: the module, the list control's procedure and messages,
// and the Win32 pieces the file-list window uses. Windows only.
#pragma once
#include <windows.h>

#include "dbase.h"

namespace archivist {

HINSTANCE Module();
void SetModule(HINSTANCE module);

// The list control (ARCHIVIST_LIST_CLASS).
constexpr UINT FLM_SETINFO = WM_USER + 100;  // (instance handle, command window) -> 0; measures, no repaint
constexpr UINT FLM_REFRESH = WM_USER + 101;  // (0, 0) -> 0: the list changed; re-measures and repaints
constexpr int kListBorder = 1;                // the border width in style bits 8-11
LRESULT CALLBACK FileListWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterListClass(HINSTANCE module);

// The Win32 shell behind the file operations, and the rename dialog.
void InstallWin32Shell();

}  // namespace archivist
