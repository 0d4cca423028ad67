// WIDGETRYSTATIC32: a static text with its own colours, frame and click notifications.
#include "libs/widgetry/frame.h"
#include "widgetry.h"

namespace widgetry {

namespace {

void Paint(HWND w, HDC dc) {
  RECT rc = ClientRect(w);
  uint32_t style = StyleOf(w);
  StaticPlan plan = StaticFramePlan(style);
  if (plan.storeGreen) SetWindowLongA(w, CST_BKCOLOR, kGreenFace);
  COLORREF fill = plan.fillSystem ? GetSysColor(COLOR_BTNFACE)
                                  : GetNearestColor(dc, static_cast<COLORREF>(GetWindowLongA(w, CST_BKCOLOR)));
  FillColour(dc, rc, fill);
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

LRESULT OnCreate(HWND w, UINT, WPARAM, LPARAM) {
  SetWindowLongA(w, CST_BKCOLOR, kWhite);
  SetWindowLongA(w, CST_TEXTCOLOR, static_cast<LONG>(GetSysColor(COLOR_WINDOWTEXT)));
  SetWindowLongPtrA(w, CST_FONT, 0);
  return 0;
}

LRESULT OnSetText(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  LRESULT r = DefWindowProcA(w, m, wp, lp);
  InvalidateRect(w, nullptr, TRUE);
  return r;
}

// WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK.
LRESULT OnButton(HWND w, UINT m, WPARAM, LPARAM) {
  NotifyIf(w, m == WM_LBUTTONDOWN ? CSTN_PRESSED : m == WM_LBUTTONUP ? CSTN_RELEASED : CSTN_DBLCLK);
  return 0;
}

// CST_SETTEXTCOLOR to CST_SETFRAME: a colour set (then repainted with erasing), the notify
// style bit set or cleared, the frame kind put in the low style bits (no repaint).
LRESULT OnValues(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  const uint32_t s = StyleOf(w);
  switch (m) {
    case CST_SETNOTIFY:
      SetWindowLongA(w, GWL_STYLE, static_cast<LONG>(wp ? (s | CWS_NOTIFY) : (s & ~CWS_NOTIFY)));
      break;
    case CST_SETFRAME:
      SetWindowLongA(w, GWL_STYLE, static_cast<LONG>((s & ~CWS_FRAMEMASK) | (static_cast<uint32_t>(lp) & CWS_FRAMEMASK)));
      break;
    default:
      SetWindowLongA(w, m == CST_SETTEXTCOLOR ? CST_TEXTCOLOR : CST_BKCOLOR, static_cast<LONG>(lp));
      InvalidateRect(w, nullptr, TRUE);
  }
  return 0;
}

LRESULT OnKeyChar(HWND w, UINT, WPARAM wp, LPARAM) {
  if ((wp & 0xFF) == 13) CustomNotifyParent(w, CSTN_ENTER);
  return 0;
}

const winskel::Row kRows[] = {
    {WM_SETTEXT, WM_SETTEXT, OnSetText},
    {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, OnButton},
    {CST_SETTEXTCOLOR, CST_SETFRAME, OnValues},
    {CST_KEYCHAR, CST_KEYCHAR, OnKeyChar},
};

const winskel::WindowClass kClass = winskel::WithRows(kRows, {.statePlace = winskel::kNoPlace, .fontPlace = CST_FONT,
    .fontRule = winskel::kFontKeepOnNull | winskel::kFontRedraw, .redrawOnEnable = true, .dlgCode = DLGC_STATIC,
    .paint = Paint, .onCreate = OnCreate});

}  // namespace

LRESULT CALLBACK CustomStaticWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kClass, w, m, wp, lp); }

}  // namespace widgetry
