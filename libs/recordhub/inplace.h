// The in-place cell editor of the calibration and event tables: a hidden EDIT (control id
// 900) over the cell, run by the in-place editor procedure while a cell is in edit. Each
// table class keeps its own saved procedure and editing flag, shared by its windows, so one
// cell of each class is in edit at a time.
#pragma once
#include <windows.h>

#include <cstdint>

#include "recordhub.h"

namespace recordhub {

constexpr int kEditorId = RHTBL_EDITOR_ID;
// The editor's notification codes, in the high word of its WM_COMMAND to the table.
constexpr int kIpenEnter = 10, kIpenTab = 11, kIpenKillFocus = 12;

struct EditorFamily {
  WNDPROC saved = nullptr;  // the EDIT's own procedure while it edits
  bool editing = false;
  WNDPROC proc = nullptr;   // the editor procedure of this family
};

EditorFamily& CalTableEditing();
EditorFamily& EventTableEditing();

// The table's hidden editor; its own procedure comes back in `ownProc`. The family's
// editing flag is cleared.
HWND CreateTableEditor(HWND table, EditorFamily& family, void** ownProc);

// Shows the editor over `cell` with `text` all selected and the focus; the flag becomes 1.
int32_t BeginInplaceEdit(EditorFamily& family, HWND editor, HFONT font, int32_t limit, const RECT& cell,
                         const char* text, void* ownProc);
// The shared EndInplaceEdit (plugsupport): a visible editor's text (at most 127 bytes and the
// terminator) into `buffer`, its procedure back and hidden; the family's flag is cleared in
// every case. Answers -1.
int32_t EndInplaceEdit(EditorFamily& family, HWND editor, char* buffer, void* ownProc);

}  // namespace recordhub
