// The monitor's mouse and keys on the window: the steps of pointer.cpp with the capture,
// the pointer shapes, the panels and the owner; the in-place annotation editor (control
// 810); the repeat click (timer 600).
#include "input.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>

#include "menu.h"
#include "pointer.h"
#include "platform/seams.h"
#include "platform/winskel/winskel.h"

namespace brainwatch::win {

namespace {

// The editor's own window procedure and its editing flag: one pair per process, since one
// editor at a time follows the keyboard focus.
WNDPROC g_editProc = nullptr;
bool g_editing = false;

// Library cursors by resource name; the system arrow when the library has none.
HCURSOR LibraryCursor(const char* name) {
  HCURSOR c = LoadCursorA(g_instance, name);
  return c ? c : LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
}

HCURSOR MagCursor(int index) {
  static const char* const kNames[18] = {"MAG_NULL", "MAG_1D10", "MAG_1D8", "MAG_1D6", "MAG_1D5", "MAG_1D4",
                                         "MAG_1D3",  "MAG_1D2",  "MAG_2D3", "MAG_1D1", "MAG_3D2", "MAG_2D1",
                                         "MAG_3D1",  "MAG_4D1",  "MAG_5D1", "MAG_6D1", "MAG_8D1", "MAG_10D1"};
  return LibraryCursor(kNames[index >= 1 && index <= 17 ? index : 0]);
}

class WindowHost final : public InputHost {
 public:
  // keys: the MK_* flags of the mouse message, or -1 to read the keyboard.
  WindowHost(Monitor& m, int keys = -1) : m_(m), keys_(keys) {}

  uint32_t Tick() override { return plat::TickCount(); }
  bool Shift() override { return keys_ >= 0 ? (keys_ & MK_SHIFT) != 0 : plat::KeyState(VK_SHIFT) < 0; }
  bool Ctrl() override { return keys_ >= 0 ? (keys_ & MK_CONTROL) != 0 : plat::KeyState(VK_CONTROL) < 0; }
  Rect Client() override {
    RECT r{};
    GetClientRect(m_.self, &r);
    return Rect{r.left, r.top, r.right, r.bottom};
  }
  bool Captured() override { return GetCapture() == m_.self; }
  void Capture() override { SetCapture(m_.self); }
  void Release() override {
    if (GetCapture() == m_.self) ReleaseCapture();
  }
  void Focus() override { SetFocus(m_.self); }
  void Notify(int code) override { PostNotify(m_, code); }
  bool PanelExists(int panel) override { return Panel(panel) != nullptr; }
  intptr_t SendPanel(int panel, uint32_t msg, uint32_t wParam, intptr_t lParam) override {
    HWND w = Panel(panel);
    return w ? SendMessageA(w, msg, wParam, lParam) : 0;
  }
  void PostPanel(int panel, uint32_t id) override {
    if (HWND w = Panel(panel)) PostMessageA(w, WM_COMMAND, id, 0);
  }
  void SetShape(Shape shape, int magIndex) override {
    switch (shape) {
      case Shape::kArrow: SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW))); break;
      case Shape::kHorzResize: SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_SIZEWE))); break;
      case Shape::kVertResize: SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_SIZENS))); break;
      case Shape::kNextPage: SetCursor(LibraryCursor("CURNEXTPAGE")); break;
      case Shape::kPrevPage: SetCursor(LibraryCursor("CURPREVPAGE")); break;
      case Shape::kMag: SetCursor(MagCursor(magIndex)); break;
    }
  }
  // The cursor stands over the trace layer: showing the layer again erases it, and the
  // paint draws it in its new place.
  void DrawCursor(int op, bool values) override {
    HDC dc = GetDC(m_.self);
    if (!dc) return;
    brainwatch::win::DrawCursor(m_, dc, op, values);
    ReleaseDC(m_.self, dc);
  }
  void RedrawCursorLayer() override { InvalidateRect(m_.self, nullptr, FALSE); }
  void RedrawLabels() override { InvalidateRect(m_.self, nullptr, FALSE); }
  void Rebuild(int level) override { SendMessageA(m_.self, BWM_REBUILD, WPARAM(level), 0); }
  void RedrawBack() override { SendMessageA(m_.self, BWM_REDRAWBACK, 0, 0); }
  void AreaPopup(int x, int y) override {
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    for (const MenuEntry& e : BuildAreaMenu(m_.st)) AppendMenuA(menu, MF_STRING, UINT_PTR(e.id), e.text.c_str());
    POINT pt{x, y};
    ClientToScreen(m_.self, &pt);
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, 0, m_.self, nullptr);
    DestroyMenu(menu);
  }

 private:
  HWND Panel(int panel) const {
    if (panel < 0 || panel >= kPanels) return nullptr;
    HWND w = static_cast<HWND>(m_.st.panels[panel].hwndPanel);
    return w && IsWindow(w) ? w : nullptr;
  }
  Monitor& m_;
  int keys_;
};

HWND Editor(const Monitor& m) { return GetDlgItem(m.self, kAnnotEditId); }

void PostEditorCode(HWND editor, int code) {
  PostMessageA(GetParent(editor), WM_COMMAND, MAKEWPARAM(kAnnotEditId, code), reinterpret_cast<LPARAM>(editor));
}

LRESULT PassOn(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  return g_editProc ? CallWindowProcA(g_editProc, w, msg, wp, lp) : DefWindowProcA(w, msg, wp, lp);
}

LRESULT EditorClose(HWND w, UINT, WPARAM, LPARAM) {
  // Escape cancels; the editor itself stays for the next annotation, so the close goes no
  // further than the cancel code.
  g_editing = false;
  PostEditorCode(w, kEditCancel);
  return 0;
}

LRESULT EditorLeft(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  PostEditorCode(w, kEditCancel);
  return PassOn(w, msg, wp, lp);
}

LRESULT EditorKey(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (wp == VK_RETURN) {
    g_editing = false;
    char text[120];
    PostEditorCode(w, GetWindowTextA(w, text, sizeof text) > 0 ? kEditCommit : kEditCommitEmpty);
    return 0;
  }
  if (wp == VK_LEFT || wp == VK_RIGHT) {
    if (g_editing) return PassOn(w, msg, wp, lp);
    PostMessageA(GetParent(w), WM_KEYDOWN, wp, lp);
    return 0;
  }
  if (wp == VK_UP || wp == VK_DOWN) return 0;
  return PassOn(w, msg, wp, lp);
}

LRESULT EditorChar(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (!g_editing) return 0;
  if (wp == VK_ESCAPE) {
    PostMessageA(w, WM_CLOSE, 0, 0);
    return 0;
  }
  if (wp == VK_RETURN || wp == VK_TAB) return 0;
  // A character that arrives as both of its bytes at once is followed by a second message for
  // its trail byte, which would type it twice.
  const char bytes[3] = {char((wp >> 8) & 0xFF), char(wp & 0xFF), 0};
  if (wp > 0xFF && CharNextA(bytes) == bytes + 2) {
    MSG next;
    PeekMessageA(&next, w, WM_CHAR, WM_CHAR, PM_REMOVE);
  }
  return PassOn(w, msg, wp, lp);
}

// The annotation editor is the system's edit control subclassed on the window skeleton: its
// own rows, all keys, and everything else to the edit control's procedure.
const winskel::Row kEditorRows[] = {
    {WM_CLOSE, WM_CLOSE, EditorClose},
    {WM_KILLFOCUS, WM_KILLFOCUS, EditorLeft},
    {WM_RBUTTONDOWN, WM_RBUTTONDOWN, EditorLeft},
    {WM_KEYDOWN, WM_KEYDOWN, EditorKey},
    {WM_CHAR, WM_CHAR, EditorChar},
};
const winskel::WindowClass kEditor = winskel::WithRows(
    kEditorRows, {.statePlace = winskel::kNoPlace, .dlgCode = DLGC_WANTALLKEYS, .fallback = PassOn});

LRESULT CALLBACK EditorProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kEditor, w, msg, wp, lp); }

void CloseEditor(Monitor& m) {
  HWND e = Editor(m);
  // Shown is the editor's own style: a monitor in a hidden owner still closes its editor.
  if (e && (GetWindowLongA(e, GWL_STYLE) & WS_VISIBLE)) {
    const int limit = std::clamp<int32_t>(m.st.annotTextLimit, 0, int(sizeof m.st.annotEditText) - 1);
    if (GetWindowTextA(e, m.st.annotEditText, limit + 1) <= 0) m.st.annotEditText[0] = 0;
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrA(e, GWLP_WNDPROC)) == EditorProc && g_editProc)
      SetWindowLongPtrA(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_editProc));
    ShowWindow(e, SW_HIDE);
  }
  g_editing = false;
}

void OpenEditor(Monitor& m) {
  MonitorState& s = m.st;
  HWND e = Editor(m);
  if (!e) {
    e = CreateWindowExA(WS_EX_TRANSPARENT, "EDIT", "", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, s.annotEditX,
                        s.annotEditY, 200, 20, m.self, reinterpret_cast<HMENU>(intptr_t(kAnnotEditId)), g_instance,
                        nullptr);
    if (!e) return;
  }
  SetWindowTextA(e, s.annotEditText);
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrA(e, GWLP_WNDPROC)) != EditorProc) {
    auto old = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditorProc)));
    if (old) g_editProc = old;
  }
  const Rect client = WindowHost(m).Client();
  const int limit = std::clamp<int32_t>(s.annotTextLimit, 0, int(sizeof s.annotEditText) - 1);
  SendMessageA(e, EM_LIMITTEXT, WPARAM(limit), 0);
  HFONT font = m.annotationFont ? m.annotationFont : reinterpret_cast<HFONT>(GetWindowLongPtrA(m.self, kLongFont));
  SendMessageA(e, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  TEXTMETRICA tm;
  winskel::FontMetrics(e, font, &tm);
  const Place p = EditorPlace(s, client, tm.tmHeight, tm.tmAveCharWidth);
  MoveWindow(e, p.x, p.y, p.w, p.h, TRUE);
  if (s.annotEditText[0]) SendMessageA(e, EM_SETSEL, 0, -1);
  ShowWindow(e, SW_SHOW);
  g_editing = true;
  SetFocus(e);
}

}  // namespace

void OnLButtonDown(Monitor& m, int x, int y, WPARAM keys) {
  WindowHost h(m, int(keys));
  LButtonDown(m.st, h, x, y);
}

void OnMouseMove(Monitor& m, int x, int y, WPARAM keys) {
  WindowHost h(m, int(keys));
  MouseMove(m.st, h, x, y);
}

void OnLButtonUp(Monitor& m, int x, int y, WPARAM keys) {
  WindowHost h(m, int(keys));
  LButtonUp(m.st, h, x, y);
}

void OnDoubleClick(Monitor& m, int x, int y, WPARAM keys) {
  WindowHost h(m, int(keys));
  if (DoubleClick(m.st, h, x, y)) OpenEditor(m);
}

void OnChar(Monitor& m, unsigned ch) {
  WindowHost h(m);
  TypedKey(m.st, h, ch);
}

bool OnInputCommand(Monitor& m, WPARAM wp, LPARAM) {
  const int id = LOWORD(wp), code = HIWORD(wp);
  if (id == kAnnotEditId) {
    if (code == kEditCommit || code == kEditCommitEmpty || code == kEditCancel) {
      CloseEditor(m);
      if (const int notice = EditorNotice(m.st, code)) PostNotify(m, notice);
    }
    return true;
  }
  if (id >= 2000 && id <= 2004) {
    WindowHost h(m);
    PanelNotice(m.st, h, id - 2000, code);
    return true;
  }
  return false;
}

void OnExitMenuLoop(Monitor& m, bool popup) {
  if (popup) SetTimer(m.self, kRepeatTimer, 200, nullptr);
}

void OnTimer(Monitor& m, UINT_PTR id) {
  if (id != kRepeatTimer) return;
  KillTimer(m.self, kRepeatTimer);
  if (!GetWindowWord(m.self, kWordRepeat)) return;
  POINT pt{};
  GetCursorPos(&pt);
  ScreenToClient(m.self, &pt);
  WindowHost h(m);
  LButtonDown(m.st, h, pt.x, pt.y);
  LButtonUp(m.st, h, pt.x, pt.y);
}

}  // namespace brainwatch::win
