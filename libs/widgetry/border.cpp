// WIDGETRYHBORDER32 / WIDGETRYVBORDER32: splitter bars dragged with an inverted ghost line
// on the screen; the parent reads the drop position and moves the bar itself.
#include <algorithm>
#include <vector>

#include "libs/widgetry/frame.h"
#include "libs/widgetry/scale_logic.h"
#include "widgetry.h"

namespace widgetry {

namespace {

// One drag at a time over every bar: the bar that holds it (null: no drag).
HWND g_dragBar = nullptr;
// The ghost rectangles (screen coordinates) inverted now; drawing one twice erases it.
std::vector<RECT> g_ghosts;
// Tests only: a bitmap standing for the screen, whose pixels a test can read back.
HDC g_ghostSurface = nullptr;

int Coord(LPARAM lp, bool horizontal) {
  return horizontal ? static_cast<short>(HIWORD(lp)) : static_cast<short>(LOWORD(lp));
}

void ToggleGhost(HWND w, bool horizontal, int p) {
  RECT rc = ClientRect(w);
  RECT g = ToRECT(GhostRect(horizontal, FromRECT(rc), p));
  MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&g), 2);
  if (g_ghostSurface) {
    DrawFocusRect(g_ghostSurface, &g);
  } else if (HDC dc = GetDC(nullptr)) {
    DrawFocusRect(dc, &g);
    ReleaseDC(nullptr, dc);
  }
  auto same = [&](const RECT& r) { return EqualRect(&r, &g) != 0; };
  auto it = std::find_if(g_ghosts.begin(), g_ghosts.end(), same);
  if (it != g_ghosts.end()) g_ghosts.erase(it);
  else g_ghosts.push_back(g);
}

// A coordinate of the parent's client area in the bar's own, and back.
int ParentToOwn(HWND w, bool horizontal, int v) {
  POINT pt{horizontal ? 0 : v, horizontal ? v : 0};
  MapWindowPoints(GetParent(w), w, &pt, 1);
  return horizontal ? pt.y : pt.x;
}

int OwnToParent(HWND w, bool horizontal, int v) {
  POINT pt{horizontal ? 0 : v, horizontal ? v : 0};
  MapWindowPoints(w, GetParent(w), &pt, 1);
  return horizontal ? pt.y : pt.x;
}

void Paint(HWND w, HDC dc) {
  RECT rc = ClientRect(w);
  HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, white);
  MoveToEx(dc, rc.left, rc.bottom - 1, nullptr);
  LineTo(dc, rc.left, rc.top);
  LineTo(dc, rc.right - 1, rc.top);
  SelectObject(dc, black);
  MoveToEx(dc, rc.right - 1, rc.top, nullptr);
  LineTo(dc, rc.right - 1, rc.bottom - 1);
  LineTo(dc, rc.left, rc.bottom - 1);
  SelectObject(dc, old);
  DeleteObject(white);
  DeleteObject(black);
}

void EndDrag(HWND w, bool horizontal) {
  g_dragBar = nullptr;
  ToggleGhost(w, horizontal, GetWindowLongA(w, CBD_POS));
}

LRESULT OnCreate(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  SetWindowLongA(w, CBD_POS, 0);
  SetWindowLongA(w, CBD_MIN, 0);
  SetWindowLongA(w, CBD_MAX, 200);
  SetWindowLongA(w, CBD_OWNMIN, 0);
  SetWindowLongA(w, CBD_OWNMAX, 200);
  g_dragBar = nullptr;
  DefWindowProcA(w, m, wp, lp);
  return 0;
}

template <bool H>
LRESULT OnPress(HWND w, UINT, WPARAM, LPARAM lp) {
  if (g_dragBar) return 0;
  int p = Coord(lp, H);
  SetCapture(w);
  g_dragBar = w;
  SetWindowLongA(w, CBD_POS, p);
  ToggleGhost(w, H, p);
  return 0;
}

template <bool H>
LRESULT OnMove(HWND w, UINT, WPARAM, LPARAM lp) {
  // Only the bar that holds the drag moves its ghost.
  if (g_dragBar != w) return 0;
  int p = Coord(lp, H);
  if (!WithinLimits(p, GetWindowLongA(w, CBD_OWNMIN), GetWindowLongA(w, CBD_OWNMAX))) return 0;
  ToggleGhost(w, H, GetWindowLongA(w, CBD_POS));
  ToggleGhost(w, H, p);
  SetWindowLongA(w, CBD_POS, p);
  return 0;
}

template <bool H>
LRESULT OnRelease(HWND w, UINT, WPARAM, LPARAM) {
  if (g_dragBar != w) return 0;
  // The flag goes first, so the capture change of the release is not a lost drag.
  g_dragBar = nullptr;
  ReleaseCapture();
  ToggleGhost(w, H, GetWindowLongA(w, CBD_POS));
  CustomNotifyParent(w, CBDN_DROPPED);
  return 0;
}

// WM_CAPTURECHANGED, WM_DESTROY: the capture taken away mid-drag (another window, a menu) or
// the bar going: the ghost goes and the drag ends without a drop, so no line stays on the
// screen and no bar stays dead.
template <bool H>
LRESULT OnLoseDrag(HWND w, UINT, WPARAM, LPARAM) {
  if (g_dragBar == w) EndDrag(w, H);
  return 0;
}

template <bool H>
LRESULT OnSetLimits(HWND w, UINT, WPARAM, LPARAM lp) {
  int lo = static_cast<short>(LOWORD(lp)), hi = static_cast<short>(HIWORD(lp));
  SetWindowLongA(w, CBD_MIN, lo);
  SetWindowLongA(w, CBD_MAX, hi);
  SetWindowLongA(w, CBD_OWNMIN, ParentToOwn(w, H, lo));
  SetWindowLongA(w, CBD_OWNMAX, ParentToOwn(w, H, hi));
  return 0;
}

LRESULT OnGetLimits(HWND w, UINT, WPARAM, LPARAM) {
  return static_cast<LRESULT>(MAKELONG(GetWindowLongA(w, CBD_MIN), GetWindowLongA(w, CBD_MAX)));
}

template <bool H>
LRESULT OnGetPos(HWND w, UINT, WPARAM, LPARAM) {
  return OwnToParent(w, H, GetWindowLongA(w, CBD_POS));
}

template <bool H>
constexpr winskel::Row kRows[] = {
    {WM_CAPTURECHANGED, WM_CAPTURECHANGED, OnLoseDrag<H>},
    {CBD_SETLIMITS, CBD_SETLIMITS, OnSetLimits<H>},
    {CBD_GETLIMITS, CBD_GETLIMITS, OnGetLimits},
    {CBD_GETPOS, CBD_GETPOS, OnGetPos<H>},
};

template <bool H>
constexpr winskel::WindowClass kClass = winskel::WithRows(kRows<H>, {.statePlace = winskel::kNoPlace,
    .redrawOnEnable = true, .dlgCode = DLGC_STATIC, .paint = Paint, .onCreate = OnCreate, .onDestroy = OnLoseDrag<H>,
    .onPress = OnPress<H>, .onMove = OnMove<H>, .onRelease = OnRelease<H>});

}  // namespace

LRESULT CALLBACK HBorderWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kClass<true>, w, m, wp, lp); }

LRESULT CALLBACK VBorderWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kClass<false>, w, m, wp, lp); }

}  // namespace widgetry

extern "C" int32_t WINAPI WidgetryTestGhostLines(void) { return static_cast<int32_t>(widgetry::g_ghosts.size()); }

extern "C" void WINAPI WidgetryTestGhostSurface(HDC dc) { widgetry::g_ghostSurface = dc; }
