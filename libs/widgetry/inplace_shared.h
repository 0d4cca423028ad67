// The window-side steps every in-place editor procedure takes, shared by this library's
// editors and by the copies other libraries keep with their own editing flag: which key-table
// input a message is, and handing a double-byte character on as one character.
#pragma once
#include <windows.h>

#include "libs/widgetry/editor_keys.h"

namespace widgetry {

inline EditorInput ClassifyEditorMessage(UINT m, WPARAM wp) {
  switch (m) {
    case WM_GETDLGCODE: return EditorInput::GetDlgCode;
    case WM_KILLFOCUS: return EditorInput::KillFocus;
    case WM_COMMAND:
    case WM_LBUTTONUP: return EditorInput::CommandOrLButtonUp;
    case WM_KEYDOWN:
      switch (wp) {
        case VK_TAB: return EditorInput::KeyTab;
        case VK_RETURN: return EditorInput::KeyEnter;
        case VK_LEFT:
        case VK_RIGHT: return EditorInput::KeyLeftRight;
        case VK_UP:
        case VK_DOWN: return EditorInput::KeyUpDown;
        default: return EditorInput::Other;
      }
    default: return EditorInput::Other;
  }
}

inline LRESULT PassToEditor(WNDPROC own, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return own ? CallWindowProcA(own, w, m, wp, lp) : DefWindowProcA(w, m, wp, lp);
}

// The Unicode face of an editor's own procedure: the window's procedure is that one for a
// moment, so the system hands out its Unicode entry, and then ours again.
inline WNDPROC WideProcOf(HWND w, WNDPROC own) {
  LONG_PTR mine = SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
  auto wide = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w, GWLP_WNDPROC));
  SetWindowLongPtrA(w, GWLP_WNDPROC, mine);
  return wide;
}

// A lead byte of code page 932 in WM_CHAR: the trail byte goes with it, so it is never judged
// as a character itself. The pair is handed on as one character: byte by byte, an
// ANSI-to-Unicode editor would see two halves that are no character at all.
inline LRESULT PassLeadWithTrail(WNDPROC own, HWND w, WPARAM wp, LPARAM lp) {
  MSG trail;
  if (PeekMessageA(&trail, w, WM_CHAR, WM_CHAR, PM_REMOVE)) {
    char pair[2] = {static_cast<char>(wp & 0xFF), static_cast<char>(trail.wParam & 0xFF)};
    wchar_t wide = 0;
    if (own && MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, pair, 2, &wide, 1) == 1)
      return CallWindowProcW(WideProcOf(w, own), w, WM_CHAR, wide, lp);
    LRESULT r = PassToEditor(own, w, WM_CHAR, wp, lp);
    PassToEditor(own, w, WM_CHAR, trail.wParam, trail.lParam);
    return r;
  }
  return PassToEditor(own, w, WM_CHAR, wp, lp);
}

}  // namespace widgetry
