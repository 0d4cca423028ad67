// The in-place editors: an EDIT or drop-down COMBOBOX laid over a list row or a static,
// subclassed while it edits. Each family keeps one own procedure and one editing flag
// per process, so one editor of each family is active at a time.
#include <string>

#include "libs/widgetry/editor_keys.h"
#include "libs/widgetry/frame.h"
#include "libs/widgetry/inplace_shared.h"
#include "platform/mbcs.h"
#include "platform/seams.h"
#include "widgetry.h"

namespace widgetry {

namespace {

struct FamilyState {
  WNDPROC own = nullptr;
  bool editing = false;
};

FamilyState g_family[5];

FamilyState& StateOf(EditorFamily f) { return g_family[static_cast<int>(f)]; }

constexpr int kTextMax = 256;  // characters taken from an editor, a row or a static

bool Visible(HWND w) { return (GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0; }

// Text height + 4 of a window's font on the screen.
int LineHeight(HWND w) {
  TEXTMETRICA tm;
  winskel::FontMetrics(nullptr, reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0)), &tm);
  return tm.tmHeight + 4;
}

// Entry `index` of a list or combo (its length and text messages), at most kTextMax bytes; a
// longer entry is cut, never overrun. LB_ERR and CB_ERR are both -1.
std::string EntryText(HWND control, UINT lengthMsg, UINT textMsg, WPARAM index) {
  LRESULT len = SendMessageA(control, lengthMsg, index, 0);
  if (len == LB_ERR || len < 0) return {};
  std::string full(static_cast<size_t>(len) + 1, '\0');
  SendMessageA(control, textMsg, index, reinterpret_cast<LPARAM>(full.data()));
  char buf[kTextMax + 1];
  plat::CopyText932(buf, sizeof buf, full.c_str());
  return buf;
}

// The list's rows at the line height of its font. With a row count (its low 16 bits), the list
// is sized to show that many rows at a pitch of the height and `gap`, `narrower` pixels
// narrower than its client. Answers the line height, with the client rectangle after it in *rc.
int FitListRows(HWND list, int32_t rows, int gap, int narrower, RECT* rc) {
  const int h = LineHeight(list);
  SendMessageA(list, LB_SETITEMHEIGHT, 0, h);
  GetClientRect(list, rc);
  if (uint16_t r = static_cast<uint16_t>(rows)) {
    SetWindowPos(list, nullptr, 0, 0, rc->right - narrower, r * (h + gap) + 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(list, nullptr, FALSE);
    GetClientRect(list, rc);
  }
  return h;
}

// A list row's text.
std::string ListRowText(HWND list, int row) { return EntryText(list, LB_GETTEXTLEN, LB_GETTEXT, row); }

// The current selection of a combo (empty when there is none).
std::string ComboSelection(HWND combo) {
  LRESULT sel = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (sel == CB_ERR) return {};
  return EntryText(combo, CB_GETLBTEXTLEN, CB_GETLBTEXT, static_cast<WPARAM>(sel));
}

std::string TextOf(HWND w) {
  char buf[kTextMax + 1];
  WindowText(w, buf, kTextMax);
  return buf;
}

void SelectOrAdd(HWND combo, const std::string& text) {
  LRESULT i = SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
  if (i == CB_ERR) {
    i = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(combo, CB_SETCURSEL, i, 0);
  }
}

void Subclass(HWND w, EditorFamily f, WNDPROC proc, WNDPROC own) {
  StateOf(f).own = own;
  SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
}

// An editor that is done: its own procedure back, and out of sight.
void Retire(HWND editor, WIDGETRYWNDPROC own) {
  if (own) SetWindowLongPtrA(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
  ShowWindow(editor, SW_HIDE);
}

// A list editor's text put in place of its list's row r, then the editor retired.
void PutBackInList(HWND editor, WIDGETRYWNDPROC own, int16_t r, const std::string& text) {
  HWND list = GetParent(editor);
  SendMessageA(list, LB_DELETESTRING, r, 0);
  SendMessageA(list, LB_INSERTSTRING, r, reinterpret_cast<LPARAM>(text.c_str()));
  Retire(editor, own);
}

LRESULT PassOn(const FamilyState& s, HWND w, UINT m, WPARAM wp, LPARAM lp) { return PassToEditor(s.own, w, m, wp, lp); }

LRESULT EditorProc(EditorFamily f, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  FamilyState& s = StateOf(f);
  if (m == WM_CHAR) {
    switch (DecideEditorChar(f, s.editing, static_cast<unsigned>(wp))) {
      case CharAction::Swallow: return 0;
      case CharAction::Pass: return PassOn(s, w, m, wp, lp);
      case CharAction::PassWithTrail: return PassLeadWithTrail(s.own, w, wp, lp);
    }
  }
  bool shift = plat::KeyState(VK_SHIFT) < 0;
  EditorDecision d = DecideEditorInput(f, ClassifyEditorMessage(m, wp), s.editing, shift);
  if (d.clearFlag) s.editing = false;
  HWND parent = GetParent(w);
  switch (d.action) {
    case EditorAction::ToEditor: return PassOn(s, w, m, wp, lp);
    case EditorAction::WantAllKeys: return DLGC_WANTALLKEYS;
    case EditorAction::MoveFocus: {
      HWND dialog = parent ? GetParent(parent) : nullptr;
      if (dialog) {
        if (HWND next = GetNextDlgTabItem(dialog, parent, shift)) SetFocus(next);
      }
      return 0;
    }
    case EditorAction::PostRight: PostMessageA(parent, WM_KEYDOWN, VK_RIGHT, 0); return 0;
    case EditorAction::PostKey: PostMessageA(parent, WM_KEYDOWN, wp, lp); return 0;
    case EditorAction::CommitStaticEdit: UpdateCustomStaticEdit(w, reinterpret_cast<WIDGETRYWNDPROC>(s.own)); return 0;
    case EditorAction::CommitComboThenPass: {
      WNDPROC own = s.own;
      UpdateCustomStaticCombo(w, reinterpret_cast<WIDGETRYWNDPROC>(own));
      return own ? CallWindowProcA(own, w, m, wp, lp) : DefWindowProcA(w, m, wp, lp);
    }
    case EditorAction::Swallow: return 0;
    case EditorAction::NotifyEnter:
    case EditorAction::NotifyTab:
    case EditorAction::NotifyKillFocus: {
      int code = d.action == EditorAction::NotifyEnter ? IPEN_ENTER
                 : d.action == EditorAction::NotifyTab ? IPEN_TAB
                                                       : IPEN_KILLFOCUS;
      PostMessageA(parent, WM_COMMAND, MAKEWPARAM(IDC_INPLACEEDIT, code), reinterpret_cast<LPARAM>(w));
      return 0;
    }
  }
  return PassOn(s, w, m, wp, lp);
}

template <EditorFamily F>
LRESULT CALLBACK FamilyProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return winskel::Guarded([&] { return EditorProc(F, w, m, wp, lp); });
}

WNDPROC ProcOf(EditorFamily f) {
  switch (f) {
    case EditorFamily::ListEdit: return FamilyProc<EditorFamily::ListEdit>;
    case EditorFamily::ListCombo: return FamilyProc<EditorFamily::ListCombo>;
    case EditorFamily::StaticEdit: return FamilyProc<EditorFamily::StaticEdit>;
    case EditorFamily::StaticCombo: return FamilyProc<EditorFamily::StaticCombo>;
    default: return FamilyProc<EditorFamily::InPlace>;
  }
}

HWND MakeEditor(const char* cls, DWORD style, int x, int y, int cx, int cy, HWND parent, int id, HINSTANCE inst,
                WIDGETRYWNDPROC* oldproc, EditorFamily f) {
  HWND w = CreateWindowExA(0, cls, "", style, x, y, cx, cy, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           inst, nullptr);
  if (!w) return nullptr;
  SendMessageA(w, WM_SETFONT, SendMessageA(parent, WM_GETFONT, 0, 0), 0);
  if (oldproc) *oldproc = reinterpret_cast<WIDGETRYWNDPROC>(GetWindowLongPtrA(w, GWLP_WNDPROC));
  ShowWindow(w, SW_HIDE);
  StateOf(f).editing = false;
  return w;
}

// A list editor taken on again for a new row: its family's procedure put back over it, and the
// row height and top row of the list it edits.
struct ListPlace {
  HWND list;
  int itemHeight, top;
};
ListPlace TakeOnList(HWND editor, EditorFamily f, WIDGETRYWNDPROC oldproc) {
  Subclass(editor, f, ProcOf(f), reinterpret_cast<WNDPROC>(oldproc));
  HWND list = GetParent(editor);
  return {list, static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0)),
          static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0))};
}

constexpr DWORD kEditStyle = 0x50800080;
constexpr DWORD kComboStyle = 0x40A00203;

}  // namespace

}  // namespace widgetry

using namespace widgetry;

extern "C" {

HWND WINAPI CreateCustomListEdit(HINSTANCE instance, HWND list, int32_t rows, int32_t maxchars, WIDGETRYWNDPROC* oldproc) {
  if (!IsWindow(list)) return nullptr;
  RECT rc;
  const int h = FitListRows(list, rows, 1, 2, &rc);
  HWND edit = MakeEditor("EDIT", kEditStyle, rc.left, rc.top, rc.right - 2, h + 2, list, CUSTOMLISTEDIT_ID, instance,
                         oldproc, EditorFamily::ListEdit);
  if (edit) SendMessageA(edit, EM_LIMITTEXT, static_cast<uint16_t>(maxchars), 0);
  return edit;
}

int32_t WINAPI UpdateCustomListEdit(HWND edit, WIDGETRYWNDPROC oldproc, int32_t row) {
  int16_t r = static_cast<int16_t>(row);
  if (r >= 0 && IsWindow(edit) && Visible(edit)) PutBackInList(edit, oldproc, r, TextOf(edit));
  StateOf(EditorFamily::ListEdit).editing = false;
  return -1;
}

int32_t WINAPI SelectCustomListEdit(HWND edit, WIDGETRYWNDPROC oldproc, int32_t prevrow, int32_t row) {
  UpdateCustomListEdit(edit, oldproc, prevrow);
  int16_t r = static_cast<int16_t>(row);
  if (!IsWindow(edit)) return r;
  const auto [list, ih, top] = TakeOnList(edit, EditorFamily::ListEdit, oldproc);
  if (r - top < 0) {
    ShowWindow(edit, SW_HIDE);
    return r;
  }
  RECT rc;
  GetClientRect(list, &rc);
  ShowWindow(edit, SW_SHOW);
  SetWindowPos(edit, nullptr, rc.left + 1, ih * (r - top) - 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SetWindowTextA(edit, ListRowText(list, r).c_str());
  SetFocus(edit);
  StateOf(EditorFamily::ListEdit).editing = true;
  return r;
}

HWND WINAPI CreateCustomListCombo(HINSTANCE instance, HWND list, int32_t rows, int32_t droprows, WIDGETRYWNDPROC* oldproc) {
  if (!IsWindow(list)) return nullptr;
  RECT rc;
  const int h = FitListRows(list, rows, 2, 0, &rc);
  return MakeEditor("COMBOBOX", kComboStyle, rc.left + 1, rc.top, rc.right - 4, (h + 2) * (static_cast<int16_t>(droprows) + 1),
                    list, CUSTOMLISTCOMBO_ID, instance, oldproc, EditorFamily::ListCombo);
}

int32_t WINAPI UpdateCustomListCombo(HWND combo, WIDGETRYWNDPROC oldproc, int32_t row) {
  int16_t r = static_cast<int16_t>(row);
  if (r >= 0 && IsWindow(combo) && Visible(combo)) PutBackInList(combo, oldproc, r, ComboSelection(combo));
  StateOf(EditorFamily::ListCombo).editing = false;
  return -1;
}

int32_t WINAPI SelectCustomListCombo(HWND combo, WIDGETRYWNDPROC oldproc, int32_t prevrow, int32_t row, int32_t drop) {
  UpdateCustomListCombo(combo, oldproc, prevrow);
  int16_t r = static_cast<int16_t>(row);
  if (!IsWindow(combo)) return r;
  const auto [list, ih, top] = TakeOnList(combo, EditorFamily::ListCombo, oldproc);
  RECT rc;
  GetClientRect(list, &rc);
  SetWindowPos(combo, nullptr, rc.left + 1, ih * (r - top) - 2, rc.right - 3, ih + 1, SWP_NOZORDER);
  SelectOrAdd(combo, ListRowText(list, r));
  ShowWindow(combo, SW_SHOW);
  if (static_cast<int16_t>(drop) == 1) SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
  SetFocus(combo);
  StateOf(EditorFamily::ListCombo).editing = true;
  return r;
}

HWND WINAPI CreateCustomStaticEdit(HINSTANCE instance, HWND stat, int32_t maxchars, WIDGETRYWNDPROC* oldproc) {
  if (!IsWindow(stat)) return nullptr;
  RECT rc;
  GetClientRect(stat, &rc);
  HWND edit = MakeEditor("EDIT", kEditStyle, rc.left, rc.top, rc.right - 2, rc.bottom, stat, CUSTOMLISTEDIT_ID, instance,
                         oldproc, EditorFamily::StaticEdit);
  if (edit) SendMessageA(edit, EM_LIMITTEXT, static_cast<uint16_t>(maxchars), 0);
  return edit;
}

int32_t WINAPI UpdateCustomStaticEdit(HWND edit, WIDGETRYWNDPROC oldproc) {
  if (IsWindow(edit) && Visible(edit)) {
    std::string text = TextOf(edit);
    SetWindowTextA(GetParent(edit), text.c_str());
    Retire(edit, oldproc);
  }
  StateOf(EditorFamily::StaticEdit).editing = false;
  return -1;
}

int32_t WINAPI SelectCustomStaticEdit(HWND edit, WIDGETRYWNDPROC oldproc) {
  if (!IsWindow(edit)) return 0;
  if (Visible(edit)) UpdateCustomStaticEdit(edit, oldproc);
  Subclass(edit, EditorFamily::StaticEdit, ProcOf(EditorFamily::StaticEdit), reinterpret_cast<WNDPROC>(oldproc));
  HWND stat = GetParent(edit);
  SendMessageA(edit, WM_SETFONT, SendMessageA(stat, WM_GETFONT, 0, 0), 0);
  RECT rc;
  GetClientRect(stat, &rc);
  SetWindowPos(edit, nullptr, rc.left, rc.top, rc.right - 2, rc.bottom, SWP_NOZORDER);
  ShowWindow(edit, SW_SHOW);
  SetWindowTextA(edit, TextOf(stat).c_str());
  SetFocus(edit);
  StateOf(EditorFamily::StaticEdit).editing = true;
  return 0;
}

HWND WINAPI CreateCustomStaticCombo(HINSTANCE instance, HWND stat, int32_t droprows, WIDGETRYWNDPROC* oldproc) {
  if (!IsWindow(stat)) return nullptr;
  int h = LineHeight(stat);
  RECT rc;
  GetClientRect(stat, &rc);
  return MakeEditor("COMBOBOX", kComboStyle, rc.left, rc.top - 1, rc.right - 2, h * (static_cast<int16_t>(droprows) + 1),
                    stat, CUSTOMLISTCOMBO_ID, instance, oldproc, EditorFamily::StaticCombo);
}

int32_t WINAPI UpdateCustomStaticCombo(HWND combo, WIDGETRYWNDPROC oldproc) {
  if (IsWindow(combo) && Visible(combo)) {
    std::string text = ComboSelection(combo);
    Retire(combo, oldproc);
    HWND stat = GetParent(combo);
    SetWindowTextA(stat, text.c_str());
    CustomNotifyParent(stat, CSTN_CHANGED);
  }
  StateOf(EditorFamily::StaticCombo).editing = false;
  return -1;
}

int32_t WINAPI SelectCustomStaticCombo(HWND combo, WIDGETRYWNDPROC oldproc, int32_t drop) {
  if (!IsWindow(combo)) return 0;
  if (Visible(combo)) UpdateCustomStaticCombo(combo, oldproc);
  Subclass(combo, EditorFamily::StaticCombo, ProcOf(EditorFamily::StaticCombo), reinterpret_cast<WNDPROC>(oldproc));
  SelectOrAdd(combo, TextOf(GetParent(combo)));
  ShowWindow(combo, SW_SHOW);
  if (static_cast<int16_t>(drop) == 1) SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
  SetFocus(combo);
  StateOf(EditorFamily::StaticCombo).editing = true;
  return 0;
}

intptr_t WINAPI InPlaceEditProc(HWND edit, unsigned int msg, uintptr_t wParam, intptr_t lParam) {
  return winskel::Guarded([&] { return EditorProc(EditorFamily::InPlace, edit, msg, wParam, lParam); });
}

void WINAPI SetInPlaceEditState(WIDGETRYWNDPROC ownproc, int32_t editing) {
  FamilyState& s = StateOf(EditorFamily::InPlace);
  s.own = reinterpret_cast<WNDPROC>(ownproc);
  s.editing = editing != 0;
}

int32_t WINAPI GetInPlaceEditState(void) { return StateOf(EditorFamily::InPlace).editing ? 1 : 0; }

}  // extern "C"

extern "C" int32_t WINAPI WidgetryTestEditingFlag(int32_t family) {
  if (family < 0 || family > 4) return -1;
  return widgetry::g_family[family].editing ? 1 : 0;
}
