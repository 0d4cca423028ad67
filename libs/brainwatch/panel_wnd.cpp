// The event panel class BRAINWATCHRESPPANEL and the monitor's panel messages. A panel keeps
// no data of its own: its record and array live in the monitor's state, which it reaches
// through the handle the monitor gives it (checked on every message against its parent).
#include "panel_wnd.h"

#include <windowsx.h>

#include <algorithm>

#include "panel.h"
#include "platform/seams.h"
#include "platform/winskel/winskel.h"
#include "widgetry.h"

namespace brainwatch::win {

namespace {

// Window words of a panel after the three longs (state, owner, font).
constexpr int kWordId = 24;
constexpr int kWordIndex = 26;

// The upper half of a 64-bit wParam: the element count of the caller's array.
size_t Avail(WPARAM wp) { return size_t(uint64_t(wp) >> 32); }

// The state of the monitor this panel belongs to, or nullptr: the handle must be the
// record of the panel's own parent monitor, so that a stale or foreign value is never used.
Monitor* Lock(HWND w) {
  auto* m = reinterpret_cast<Monitor*>(GetWindowLongPtrA(w, kLongState));
  HWND parent = m ? GetParent(w) : nullptr;
  char cls[32] = {};
  if (!parent || !GetClassNameA(parent, cls, sizeof cls) || lstrcmpiA(cls, BRAINWATCH_CLASS) != 0) return nullptr;
  return MonitorOf(parent) == m ? m : nullptr;
}

int IndexOf(HWND w) { return int(uint16_t(GetWindowWord(w, kWordIndex))); }

void Notify(HWND w, int code) {
  HWND owner = reinterpret_cast<HWND>(GetWindowLongPtrA(w, kLongOwner));
  if (owner) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(GetWindowWord(w, kWordId), code), reinterpret_cast<LPARAM>(w));
}

Rect InnerRect(HWND w) {
  RECT cr;
  GetClientRect(w, &cr);
  const int inset = FrameInset(uint32_t(GetWindowLongA(w, GWL_STYLE)));
  return {cr.left + inset, cr.top + inset, cr.right - inset, cr.bottom - inset};
}

int32_t HitAt(HWND w, const MonitorPanel& p, int x, int y) {
  if (!HasEvents(p)) return -1;
  return PanelHitTest(InnerRect(w), p.elementCount, x, y);
}

// y of the monitor's calls: half the panel's window height.
int HalfHeight(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  return (r.bottom - r.top) / 2;
}

// Opens the panel's popup at a client point; its commands come back as WM_COMMAND.
void Popup(HWND w, const MonitorState& s, int panel, int x, int y) {
  const std::vector<MenuEntry> entries = BuildPanelMenu(s, panel);
  if (entries.empty()) return;
  HMENU menu = MakePopup(entries);
  if (!menu) return;
  POINT pt{x, y};
  ClientToScreen(w, &pt);
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, pt.x, pt.y, 0, w, nullptr);
  DestroyMenu(menu);
}

void Fill(HDC dc, int l, int t, int r, int b, COLORREF c) {
  if (r <= l || b <= t) return;
  RECT rc{l, t, r, b};
  HBRUSH brush = CreateSolidBrush(c);
  FillRect(dc, &rc, brush);
  DeleteObject(brush);
}

void Paint(HWND w, HDC dc) {
  RECT cr;
  GetClientRect(w, &cr);
  FillRect(dc, &cr, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  Monitor* m = Lock(w);
  const int n = IndexOf(w);
  if (!m || n >= kPanels) return;
  const MonitorState& s = m->st;
  const MonitorPanel& p = s.panels[n];
  const Rect in = InnerRect(w);
  if (HasEvents(p)) {
    Fill(dc, in.left, in.top, in.right, in.bottom, p.panelColors[0]);
    HFONT font = reinterpret_cast<HFONT>(GetWindowLongPtrA(w, kLongFont));
    HGDIOBJ oldFont = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const int mid = (in.top + in.bottom) / 2;
    for (const PanelBar& b : PanelBars(s, n, in)) {
      Fill(dc, b.span.x0, in.top, b.span.x1 + 1, in.bottom, b.fill);
      if (b.lowerFill >= 0) Fill(dc, b.span.x0, mid, b.span.x1 + 1, in.bottom, COLORREF(b.lowerFill));
      if (b.label.empty()) continue;
      RECT t{b.span.x0, in.top, b.span.x1 + 1, in.bottom};
      SetTextColor(dc, b.text);
      DrawTextA(dc, b.label.c_str(), int(b.label.size()), &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    }
    const SelectionMark sel = PanelSelectionMark(s, n, in);
    if (sel.shown) {
      const int band = (in.bottom - in.top) / 5;
      Fill(dc, sel.span.x0, in.top, sel.span.x1 + 1, in.top + band, 0x00FFFF);
      Fill(dc, sel.span.x0, in.bottom - band, sel.span.x1 + 1, in.bottom, 0x00FFFF);
      if (!sel.duration.empty()) {
        SetTextColor(dc, sel.shortEvent ? 0x0000FF : 0x000000);
        TextOutA(dc, sel.span.x0 + 2, in.top + band, sel.duration.c_str(), int(sel.duration.size()));
      }
    }
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
  }
  const uint32_t style = uint32_t(GetWindowLongA(w, GWL_STYLE));
  if (style & 3) DrawCustomRectBorder(w, dc, int32_t((style >> 1) & 1), int32_t((style >> 8) & 15));
}

void Redraw(HWND w) { InvalidateRect(w, nullptr, FALSE); }

void Command(HWND w, Monitor& m, int id) {
  const int code = ApplyPanelCommand(m.st, IndexOf(w), id);
  if (!code) return;
  Redraw(w);
  Notify(w, code);
}

LRESULT PanelMessage(HWND w, Monitor& m, UINT msg, WPARAM wp, LPARAM lp) {
  MonitorState& s = m.st;
  const int n = IndexOf(w);
  if (n >= kPanels) return msg == BWPM_GETAREA ? -1 : 0;
  MonitorPanel& p = s.panels[n];
  const int x = int(int32_t(lp));
  switch (msg) {
    case BWPM_GETEVENTS: {
      const int k = LOWORD(wp);
      if (k >= kPanels) return 0;
      const size_t cap = Avail(wp) ? Avail(wp) : HIWORD(wp);
      return CopyEditedEvents(s.panels[k], cap, reinterpret_cast<uint16_t*>(lp));
    }
    case BWPM_CLEAREVENT:
      if (ClearEventAtSelection(p)) Redraw(w);
      return 0;
    case BWPM_GETSELECTION: {
      const int k = int(wp);
      if (k < 0 || k >= kPanels || !HasEvents(s.panels[k]) || (lp != 0 && lp != 1)) return 0;
      const MonitorPanel& q = s.panels[k];
      return LRESULT(uint32_t(MAKELONG(lp == 0 ? q.selStart : q.selEnd, q.elementCount)));
    }
    case BWPM_GETAREA: {
      const int k = int(wp);
      if (k < 0 || k >= kPanels) return -1;
      return lp == 0 ? s.panels[k].areaStartSec : lp == 1 ? s.panels[k].areaEndSec : -1;
    }
    case BWPM_EDITSTART:
      if (LOWORD(wp) != 0) return 0;
      BeginSelection(p, HitAt(w, p, x, HalfHeight(w)));
      Redraw(w);
      return 0;
    case BWPM_EDITDRAG:
      if (LOWORD(wp) == 0 && DragSelection(p, HitAt(w, p, x, HalfHeight(w)))) Redraw(w);
      return 0;
    case BWPM_EDITEND: {
      const int kind = LOWORD(wp);
      if (kind != 0 && kind != 1) return 0;
      const int y = HalfHeight(w);
      const bool done = EndSelection(p, HitAt(w, p, x, y));
      if (done) Redraw(w);
      if (kind == 1) {
        if (const int id = QuickScoreCommand(s, n, plat::KeyState(VK_SHIFT) < 0)) PostMessageA(w, WM_COMMAND, id, 0);
      } else if (done) {
        Popup(w, s, n, x, y);
      }
      return 0;
    }
    case BWPM_SETBOUND:
      SetBound(p, LOWORD(wp) == 0 ? 0 : 1, HitAt(w, p, x, HalfHeight(w)));
      Redraw(w);
      return 0;
  }
  return 0;
}

void OnLButtonDown(HWND w, Monitor& m, int x, int y) {
  SetFocus(w);
  const int n = IndexOf(w);
  if (n >= kPanels) return;
  MonitorPanel& p = m.st.panels[n];
  const int32_t hit = HitAt(w, p, x, y);
  BeginSelection(p, hit);
  if (hit >= 0) {
    SetCapture(w);
    Notify(w, 21);
  }
  Redraw(w);
}

void OnMouseMove(HWND w, Monitor& m, int x, int y) {
  const int n = IndexOf(w);
  if (n >= kPanels || !m.st.panels[n].tracking) return;
  MonitorPanel& p = m.st.panels[n];
  if (DragSelection(p, HitAt(w, p, x, y))) {
    Notify(w, 22);
    Redraw(w);
  }
}

void OnLButtonUp(HWND w, Monitor& m, int x, int y) {
  const int n = IndexOf(w);
  if (GetCapture() == w) ReleaseCapture();
  if (n >= kPanels) return;
  MonitorPanel& p = m.st.panels[n];
  const bool done = EndSelection(p, HitAt(w, p, x, y));
  m.st.activeCursorMode = 0;
  if (!done) return;
  Notify(w, 23);
  Redraw(w);
  Popup(w, m.st, n, x, y);
}

}  // namespace

namespace {

LRESULT OnCreate(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  SetWindowLongPtrA(w, kLongFont, 0);  // a new window has no font of its own
  SetWindowWord(w, kWordIndex, WORD(0xFFFF));
  return DefWindowProcA(w, msg, wp, lp);
}

LRESULT OnDestroy(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // A panel destroyed by anyone leaves no window handle behind in its record.
  if (Monitor* m = Lock(w); m && IndexOf(w) < kPanels) {
    MonitorPanel& p = m->st.panels[IndexOf(w)];
    if (p.hwndPanel == w) p.hwndPanel = nullptr, p.panelShown = 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

LRESULT OnAttach(HWND w, UINT, WPARAM wp, LPARAM lp) {
  SetWindowLongPtrA(w, kLongOwner, LONG_PTR(wp));
  const int id = int(lp);
  SetWindowWord(w, kWordId, WORD(id));
  if (id >= kPanelIdBase && id < kPanelIdBase + kPanels) SetWindowWord(w, kWordIndex, WORD(id - kPanelIdBase));
  return 0;
}

LRESULT OnSetRecord(HWND w, UINT, WPARAM wp, LPARAM) {  // WndSetRecordHandle: every later message checks it again
  SetWindowLongPtrA(w, kLongState, LONG_PTR(wp));
  return 0;
}

LRESULT OnRedraw(HWND w, UINT, WPARAM, LPARAM) {
  Redraw(w);
  return 0;
}

LRESULT OnNotify(HWND w, UINT, WPARAM wp, LPARAM) {
  Notify(w, int(wp));
  return 0;
}

// BWPM_GETEVENTS .. BWPM_SETBOUND: the panel's questions about its events.
LRESULT OnPanelMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case BWPM_GETEVENTS:
    case BWPM_CLEAREVENT:
    case BWPM_GETSELECTION:
    case BWPM_GETAREA:
    case BWPM_EDITSTART:
    case BWPM_EDITDRAG:
    case BWPM_EDITEND:
    case BWPM_SETBOUND: break;
    default: return DefWindowProcA(w, msg, wp, lp);
  }
  Monitor* m = Lock(w);
  if (!m) return msg == BWPM_GETAREA ? -1 : 0;
  return PanelMessage(w, *m, msg, wp, lp);
}

// WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_COMMAND.
LRESULT OnInput(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  Monitor* m = Lock(w);
  const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
  switch (msg) {
    case WM_LBUTTONDOWN:
      if (m) OnLButtonDown(w, *m, x, y);
      break;
    case WM_MOUSEMOVE:
      if (m) OnMouseMove(w, *m, x, y);
      break;
    case WM_LBUTTONUP:
      if (m) OnLButtonUp(w, *m, x, y);
      else if (GetCapture() == w) ReleaseCapture();
      break;
    case WM_RBUTTONDOWN:
      if (m && IndexOf(w) < kPanels) Popup(w, m->st, IndexOf(w), x, y);
      break;
    default:
      if (m) Command(w, *m, LOWORD(wp));  // menu items and the monitor's posted scoring alike
      break;
  }
  return 0;
}

const winskel::Row kRows[] = {
    {BWPM_ATTACH, BWPM_ATTACH, OnAttach},
    {BWPM_SETRECORD, BWPM_SETRECORD, OnSetRecord},
    {BWPM_REDRAW, BWPM_REDRAW, OnRedraw},
    {BWPM_NOTIFY, BWPM_NOTIFY, OnNotify},
    {BWM_SETPANELEVENTS, BWM_SETPANELEVENTS, winskel::Ignore},  // the monitor's message, accepted and ignored here
    {WM_SIZE, WM_SIZE, OnRedraw},
    {BWPM_GETEVENTS, BWPM_SETBOUND, OnPanelMessage},
};

// The record in long 0 is the monitor's: looked up again at every message, never freed here.
const winskel::WindowClass kClass = winskel::WithRows(kRows, {.statePlace = winskel::kNoPlace, .fontPlace = kLongFont,
    .redrawOnEnable = true, .dlgCode = DLGC_WANTALLKEYS, .paint = Paint, .onCreate = OnCreate, .onDestroy = OnDestroy,
    .onMouse = OnInput, .onCommand = OnInput, .onKillFocus = winskel::Ignore});

}  // namespace

LRESULT CALLBACK PanelWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kClass, w, msg, wp, lp); }

// ---- the monitor's side -------------------------------------------------------------

LRESULT ShowPanel(Monitor& m, WPARAM wp) {
  const uint64_t n = uint64_t(wp);
  HWND panel = nullptr;
  if (n < uint64_t(kPanelWindows)) {
    MonitorPanel& p = m.st.panels[n];
    panel = static_cast<HWND>(p.hwndPanel);
    if (p.panelShown && panel && IsWindow(panel)) {
      ShowWindow(panel, SW_SHOW);
    } else {
      RECT cr;
      GetClientRect(m.self, &cr);
      const PanelPlace at = PlacePanel(p, {cr.left, cr.top, cr.right, cr.bottom},
                                       uint32_t(GetWindowLongA(m.self, GWL_STYLE)), m.st.lineHeight);
      panel = CreateWindowExA(0, BRAINWATCH_PANEL_CLASS, PanelTitle(int(n)), WS_CHILD | WS_VISIBLE | 0x4001, at.x, at.y,
                              at.width, at.height, m.self, reinterpret_cast<HMENU>(uintptr_t(kPanelIdBase + n)),
                              g_instance, nullptr);
      if (panel) {
        p.hwndPanel = panel;
        p.panelShown = 1;
        p.panelTop = at.y;
        p.panelHeight = at.height;
      }
    }
    if (panel) {
      SendMessageA(panel, BWPM_SETRECORD, reinterpret_cast<WPARAM>(&m), 0);
      SendMessageA(panel, BWPM_ATTACH, reinterpret_cast<WPARAM>(m.self), kPanelIdBase + LPARAM(n));
      SendMessageA(panel, WM_SETFONT, WPARAM(GetWindowLongPtrA(m.self, kLongFont)), 0);
    }
  }
  InvalidateRect(m.self, nullptr, FALSE);
  return reinterpret_cast<LRESULT>(panel);
}

LRESULT HidePanel(Monitor& m, WPARAM wp) {
  if (uint64_t(wp) < uint64_t(kPanelWindows)) {
    MonitorPanel& p = m.st.panels[wp];
    if (p.hwndPanel) PostMessageA(static_cast<HWND>(p.hwndPanel), WM_CLOSE, 0, 0);
    p.hwndPanel = nullptr;
    p.panelShown = 0;
  }
  InvalidateRect(m.self, nullptr, FALSE);
  return 0;
}

LRESULT SetPanelEventsMessage(Monitor& m, WPARAM wp, LPARAM lp) {
  return SetPanelEvents(m.st, LOWORD(wp), HIWORD(wp), reinterpret_cast<const uint16_t*>(lp), Avail(wp));
}

LRESULT GetPanelEventsMessage(Monitor& m, WPARAM wp, LPARAM lp) {
  const int n = LOWORD(wp);
  if (n >= kPanelWindows) return 0;
  const MonitorPanel& p = m.st.panels[n];
  const size_t cap = Avail(wp) ? Avail(wp) : HIWORD(wp);
  if (!p.hwndPanel || cap < size_t(p.elementCount)) return 0;
  return SendMessageA(static_cast<HWND>(p.hwndPanel), BWPM_GETEVENTS, wp, lp);
}

}  // namespace brainwatch::win
