// WIDGETRYSTATIC32: a static text with its own colours, frame and click notifications.
#include "libs/widgetry/frame.h"
#include "widgetry.h"

namespace widgetry {

namespace {

void Paint(HWND w, HDC dc) {
  RECT rc;
  GetClientRect(w, &rc);
  uint32_t style = StyleOf(w);
  StaticPlan plan = StaticFramePlan(style);
  if (plan.storeGreen) SetWindowLongA(w, CST_BKCOLOR, kGreenFace);
  COLORREF fill = plan.fillSystem ? GetSysColor(COLOR_BTNFACE)
                                  : GetNearestColor(dc, static_cast<COLORREF>(GetWindowLongA(w, CST_BKCOLOR)));
  HBRUSH brush = CreateSolidBrush(fill);
  FillRect(dc, &rc, brush);
  DeleteObject(brush);
  if (plan.pens) DrawFrameLines(dc, rc, plan.width, plan.frame);

  int wdt = plan.width;
  RECT tr = ToRECT(Shrink(FromRECT(rc), wdt, wdt));
  char text[128];
  int len = WindowText(w, text, 127);
  HFONT font = reinterpret_cast<HFONT>(GetWindowLongPtrA(w, CST_FONT));
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF colour = (style & WS_DISABLED) ? kGreyText : static_cast<COLORREF>(GetWindowLongA(w, CST_TEXTCOLOR));
  COLORREF oldText = SetTextColor(dc, colour);
  UINT flags = TextFlags(style, TextLayout::Static);
  if (style & CWS_MULTILINE) {
    tr.top += wdt;
    tr.bottom -= wdt;
    RECT m = tr;
    int h = DrawTextA(dc, text, len, &m, (flags & ~DT_WORDBREAK) | DT_CALCRECT);
    tr.top = MultilineTop(FromRECT(tr), h, style);
  }
  DrawTextA(dc, text, len, &tr, flags);
  SetTextColor(dc, oldText);
  SetBkMode(dc, oldMode);
  if (oldFont) SelectObject(dc, oldFont);
}

void NotifyIf(HWND w, int code) {
  if (StyleOf(w) & CWS_NOTIFY) CustomNotifyParent(w, code);
}

LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_CREATE:
      SetWindowLongA(w, CST_BKCOLOR, kWhite);
      SetWindowLongA(w, CST_TEXTCOLOR, static_cast<LONG>(GetSysColor(COLOR_WINDOWTEXT)));
      SetWindowLongPtrA(w, CST_FONT, 0);
      return 0;
    case WM_ENABLE:
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcA(w, m, wp, lp);
      InvalidateRect(w, nullptr, TRUE);
      return r;
    }
    case WM_PAINT:
    case WM_PRINTCLIENT:
      PaintOrPrint(w, m, wp, [&](HDC dc) { Paint(w, dc); });
      return 0;
    case WM_SETFONT:
      if (wp) {
        SetWindowLongPtrA(w, CST_FONT, static_cast<LONG_PTR>(wp));
        InvalidateRect(w, nullptr, TRUE);
      }
      return 0;
    case WM_GETFONT:
      return GetWindowLongPtrA(w, CST_FONT);
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_LBUTTONDOWN: NotifyIf(w, CSTN_PRESSED); return 0;
    case WM_LBUTTONUP: NotifyIf(w, CSTN_RELEASED); return 0;
    case WM_LBUTTONDBLCLK: NotifyIf(w, CSTN_DBLCLK); return 0;
    case CST_SETTEXTCOLOR:
    case CST_SETBKCOLOR:
      SetWindowLongA(w, m == CST_SETTEXTCOLOR ? CST_TEXTCOLOR : CST_BKCOLOR, static_cast<LONG>(lp));
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    case CST_SETNOTIFY: {
      uint32_t s = StyleOf(w);
      SetWindowLongA(w, GWL_STYLE, static_cast<LONG>(wp ? (s | CWS_NOTIFY) : (s & ~CWS_NOTIFY)));
      return 0;
    }
    case CST_SETFRAME: {
      uint32_t s = StyleOf(w);
      SetWindowLongA(w, GWL_STYLE, static_cast<LONG>((s & ~CWS_FRAMEMASK) | (static_cast<uint32_t>(lp) & CWS_FRAMEMASK)));
      return 0;
    }
    case CST_KEYCHAR:
      if ((wp & 0xFF) == 13) CustomNotifyParent(w, CSTN_ENTER);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(w, m, wp, lp);
}

}  // namespace

LRESULT CALLBACK CustomStaticWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return Guarded(w, m, wp, lp, [&] { return Proc(w, m, wp, lp); });
}

}  // namespace widgetry
