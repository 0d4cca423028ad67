// WIDGETRYCOLOR32: a colour swatch, optionally a toggle whose frame shows its selection.
#include "libs/widgetry/frame.h"
#include "widgetry.h"

namespace widgetry {

namespace {

void Paint(HWND w, HDC dc) {
  RECT rc;
  GetClientRect(w, &rc);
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
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongA(w, CCL_COLOR)));
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
  }
  bool selected = GetWindowWord(w, CCL_SELECT) != 0;
  DrawFrameLines(dc, rc, static_cast<int>(BorderWidth(style)), ColourSwatchPens(style, selected));
  if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
}

LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_CREATE:
      SetWindowLongA(w, CCL_COLOR, 0);
      SetWindowWord(w, CCL_SELECT, 0);
      return 0;
    case WM_ENABLE:
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      PaintOrPrint(w, m, wp, [&](HDC dc) { Paint(w, dc); });
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_LBUTTONUP:
      if (StyleOf(w) & CWS_NOTIFY) {
        SetWindowWord(w, CCL_SELECT, GetWindowWord(w, CCL_SELECT) ? 0 : 1);
        CustomNotifyParent(w, CCLN_TOGGLED);
      }
      if (IsWindow(w)) InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_DESTROY:
      return 0;
    case CCL_SETCOLOR:
      SetWindowLongA(w, CCL_COLOR, static_cast<LONG>(lp));
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case CCL_GETCOLOR:
      return static_cast<uint32_t>(GetWindowLongA(w, CCL_COLOR));
    case CCL_SETSELECT:
      SetWindowWord(w, CCL_SELECT, static_cast<WORD>(lp));
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case CCL_GETSELECT:
      return GetWindowWord(w, CCL_SELECT);
    case CCL_SETPALETTE:
      SetWindowLongPtrA(w, CCL_PALETTE, lp);
      return 0;
    case CCL_SETBRUSH:
      SetWindowLongPtrA(w, CCL_BRUSH, lp);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(w, m, wp, lp);
}

}  // namespace

LRESULT CALLBACK CustomColorWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return Guarded(w, m, wp, lp, [&] { return Proc(w, m, wp, lp); });
}

}  // namespace widgetry
