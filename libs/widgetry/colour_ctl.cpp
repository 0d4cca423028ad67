// WIDGETRYCOLOR32: a colour swatch, optionally a toggle whose frame shows its selection.
#include "libs/widgetry/frame.h"
#include "widgetry.h"

namespace widgetry {

namespace {

void Paint(HWND w, HDC dc) {
  RECT rc = ClientRect(w);
  uint32_t style = StyleOf(w);
  auto palette = reinterpret_cast<HPALETTE>(GetWindowLongPtrA(w, CCL_PALETTE));
  HPALETTE oldPalette = nullptr;
  if (palette) {
    oldPalette = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
  }
  if (palette) {
    auto brush = reinterpret_cast<HBRUSH>(GetWindowLongPtrA(w, CCL_BRUSH));
    if (brush) FillRect(dc, &rc, brush);
  } else {
    FillColour(dc, rc, static_cast<COLORREF>(GetWindowLongA(w, CCL_COLOR)));
  }
  bool selected = GetWindowWord(w, CCL_SELECT) != 0;
  DrawFrameLines(dc, rc, static_cast<int>(BorderWidth(style)), ColourSwatchPens(style, selected));
  if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
}

LRESULT OnCreate(HWND w, UINT, WPARAM, LPARAM) {
  SetWindowLongA(w, CCL_COLOR, 0);
  SetWindowWord(w, CCL_SELECT, 0);
  return 0;
}

LRESULT OnRelease(HWND w, UINT, WPARAM, LPARAM) {
  if (StyleOf(w) & CWS_NOTIFY) {
    SetWindowWord(w, CCL_SELECT, GetWindowWord(w, CCL_SELECT) ? 0 : 1);
    CustomNotifyParent(w, CCLN_TOGGLED);
  }
  if (IsWindow(w)) InvalidateRect(w, nullptr, FALSE);
  return 0;
}

// CCL_SETCOLOR to CCL_SETBRUSH: the colour and the selected flag set (then repainted without
// erasing) or answered; the palette and its brush stored for the next paint.
LRESULT OnValues(HWND w, UINT m, WPARAM, LPARAM lp) {
  switch (m) {
    case CCL_SETCOLOR: SetWindowLongA(w, CCL_COLOR, static_cast<LONG>(lp)); break;
    case CCL_GETCOLOR: return static_cast<uint32_t>(GetWindowLongA(w, CCL_COLOR));
    case CCL_SETSELECT: SetWindowWord(w, CCL_SELECT, static_cast<WORD>(lp)); break;
    case CCL_GETSELECT: return GetWindowWord(w, CCL_SELECT);
    default: SetWindowLongPtrA(w, m == CCL_SETPALETTE ? CCL_PALETTE : CCL_BRUSH, lp); return 0;
  }
  InvalidateRect(w, nullptr, FALSE);
  return 0;
}

const winskel::Row kRows[] = {
    {CCL_SETCOLOR, CCL_SETBRUSH, OnValues},
};

const winskel::WindowClass kClass = winskel::WithRows(kRows, {.statePlace = winskel::kNoPlace, .redrawOnEnable = true,
    .dlgCode = DLGC_STATIC, .paint = Paint, .onCreate = OnCreate, .onDestroy = winskel::Ignore,
    .onRelease = OnRelease});

}  // namespace

LRESULT CALLBACK CustomColorWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kClass, w, m, wp, lp); }

}  // namespace widgetry
