// The tables' in-place editor procedure: the key table of the library editors' in-place
// family, notifications posted with this library's editor id.
#include "inplace.h"

#include "libs/widgetry/inplace_shared.h"
#include "platform/plugsupport/plugsupport.h"
#include "platform/seams.h"

namespace recordhub {

namespace {

LRESULT EditorStep(EditorFamily& f, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  using widgetry::CharAction;
  using widgetry::EditorAction;
  if (m == WM_CHAR) {
    switch (widgetry::DecideEditorChar(widgetry::EditorFamily::InPlace, f.editing, static_cast<unsigned>(wp))) {
      case CharAction::Swallow: return 0;
      case CharAction::Pass: return widgetry::PassToEditor(f.saved, w, m, wp, lp);
      case CharAction::PassWithTrail: return widgetry::PassLeadWithTrail(f.saved, w, wp, lp);
    }
  }
  const bool shift = plat::KeyState(VK_SHIFT) < 0;
  const widgetry::EditorDecision d = widgetry::DecideEditorInput(
      widgetry::EditorFamily::InPlace, widgetry::ClassifyEditorMessage(m, wp), f.editing, shift);
  if (d.clearFlag) f.editing = false;
  const HWND parent = GetParent(w);
  switch (d.action) {
    case EditorAction::WantAllKeys: return DLGC_WANTALLKEYS;
    case EditorAction::PostKey: PostMessageA(parent, WM_KEYDOWN, wp, lp); return 0;
    case EditorAction::Swallow: return 0;
    case EditorAction::NotifyEnter:
    case EditorAction::NotifyTab:
    case EditorAction::NotifyKillFocus: {
      const int code = d.action == EditorAction::NotifyEnter ? kIpenEnter
                       : d.action == EditorAction::NotifyTab ? kIpenTab
                                                             : kIpenKillFocus;
      PostMessageA(parent, WM_COMMAND, MAKEWPARAM(kEditorId, code), reinterpret_cast<LPARAM>(w));
      return 0;
    }
    default: return widgetry::PassToEditor(f.saved, w, m, wp, lp);
  }
}

template <EditorFamily& (*Family)()>
LRESULT CALLBACK FamilyProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  try {
    return EditorStep(Family(), w, m, wp, lp);
  } catch (...) {
    return DefWindowProcA(w, m, wp, lp);
  }
}

}  // namespace

EditorFamily& CalTableEditing() {
  static EditorFamily f{nullptr, false, FamilyProc<CalTableEditing>};
  return f;
}

EditorFamily& EventTableEditing() {
  static EditorFamily f{nullptr, false, FamilyProc<EventTableEditing>};
  return f;
}

HWND CreateTableEditor(HWND table, EditorFamily& family, void** ownProc) {
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 1, 1, table,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditorId)),
                              reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(table, GWLP_HINSTANCE)), nullptr);
  *ownProc = edit ? reinterpret_cast<void*>(GetWindowLongPtrA(edit, GWLP_WNDPROC)) : nullptr;
  if (edit) ShowWindow(edit, SW_HIDE);
  family.editing = false;
  return edit;
}

int32_t BeginInplaceEdit(EditorFamily& family, HWND editor, HFONT font, int32_t limit, const RECT& cell,
                         const char* text, void* ownProc) {
  if (!IsWindow(editor)) return 0;
  family.saved = reinterpret_cast<WNDPROC>(ownProc);
  SetWindowLongPtrA(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(family.proc));
  if (font) SendMessageA(editor, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageA(editor, EM_LIMITTEXT, static_cast<uint16_t>(limit), 0);
  SetWindowPos(editor, nullptr, cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top, 0);
  SetWindowTextA(editor, text ? text : "");
  SendMessageA(editor, EM_SETSEL, 0, -1);
  ShowWindow(editor, SW_SHOW);
  SetFocus(editor);
  family.editing = true;
  return 0;
}

int32_t EndInplaceEdit(EditorFamily& family, HWND editor, char* buffer, void* ownProc) {
  const int32_t answer = plugsupport::EndInplaceEdit(editor, buffer, reinterpret_cast<WNDPROC>(ownProc));
  family.editing = false;
  return answer;
}

}  // namespace recordhub
