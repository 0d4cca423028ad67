#include "platform/mbcs.h"
#include "platform/plugsupport/plugsupport.h"

namespace plugsupport {

int32_t EndInplaceEdit(HWND editor, char* buffer, WNDPROC ownProc) {
  if (IsWindow(editor) && (GetWindowLongA(editor, GWL_STYLE) & WS_VISIBLE)) {
    // Read one character further than is kept: the system's own cut may split a double-byte
    // character, ours at the limit never does.
    char text[kInplaceTextSize + 2] = {};
    GetWindowTextA(editor, text, sizeof text);
    if (buffer) plat::CopyText932(buffer, kInplaceTextSize, text);
    // The procedure goes back before the EDIT hides, so that its focus loss is its own.
    if (ownProc) SetWindowLongPtrA(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ownProc));
    ShowWindow(editor, SW_HIDE);
  }
  return -1;
}

HWND MakeInplaceEdit(HWND table, HWND* edit, DWORD style, int id, HINSTANCE module) {
  if (!*edit)
    *edit = CreateWindowExA(0, "EDIT", "", style, 0, 0, 10, 10, table, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            module, nullptr);
  return *edit;
}

}  // namespace plugsupport
