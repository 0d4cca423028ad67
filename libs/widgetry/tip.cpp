// WIDGETRYSETUPTIP32: the one value tip of the process, and the small placement and
// owner-draw helpers that sit beside it.
#include <cstdio>
#include <cstring>

#include "libs/widgetry/frame.h"
#include "widgetry.h"
#include "platform/guarded.h"

namespace widgetry {

namespace {

HWND g_tip = nullptr;
int g_charStep = 0;
int g_charHeight = 0;

void Paint(HWND w, HDC dc) {
  RECT rc = ClientRect(w);
  FillColour(dc, rc, GetNearestColor(dc, kGreenFace));
  DrawFrameLines(dc, rc, 2, FramePens{Colour::Rgb(kWhite), Colour::Sys(kColorBtnShadow)});
  char text[128];
  int len = WindowText(w, text, 127);
  RECT tr = ToRECT(Shrink(FromRECT(rc), 2, 2));
  HFONT font = reinterpret_cast<HFONT>(GetWindowLongPtrA(w, CTIP_FONT));
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldText = SetTextColor(dc, 0);
  DrawTextA(dc, text, len, &tr, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  SetTextColor(dc, oldText);
  SetBkMode(dc, oldMode);
  if (oldFont) SelectObject(dc, oldFont);
}

// The font the window was made with (the class keeps no WM_SETFONT of its own).
LRESULT OnCreate(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  SetWindowLongPtrA(w, CTIP_FONT, SendMessageA(w, WM_GETFONT, 0, 0));
  return DefWindowProcA(w, m, wp, lp);
}

LRESULT OnDestroy(HWND w, UINT, WPARAM, LPARAM) {
  if (g_tip == w) g_tip = nullptr;
  return 0;
}

const winskel::WindowClass kClass{.statePlace = winskel::kNoPlace, .dlgCode = DLGC_STATIC, .paint = Paint,
                                  .onCreate = OnCreate, .onDestroy = OnDestroy};

}  // namespace

LRESULT CALLBACK SetupTipWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kClass, w, m, wp, lp); }

}  // namespace widgetry

using namespace widgetry;

extern "C" HWND WINAPI ShowCustomTipControl(HWND parent, const char* text, int32_t x, int32_t y) {
  return plat::Guarded<HWND>(nullptr, [&]() -> HWND {
    if (!text) text = "";
    if (!g_tip || !IsWindow(g_tip)) {
      g_tip = CreateWindowExA(WS_EX_TOPMOST, WIDGETRY_SETUPTIP, text, WS_CHILD | WS_VISIBLE, x, y, 100, 20, parent,
                              reinterpret_cast<HMENU>(1), g_instance, nullptr);
      if (!g_tip) return nullptr;
      TEXTMETRICA tm;
      winskel::FontMetrics(nullptr, reinterpret_cast<HFONT>(SendMessageA(parent, WM_GETFONT, 0, 0)), &tm);
      g_charStep = tm.tmAveCharWidth + 2;
      g_charHeight = tm.tmHeight + 4;
    } else {
      SetWindowTextA(g_tip, text);
    }
    Rect r = TipRect(static_cast<int>(std::strlen(text)), g_charStep, g_charHeight, x, y);
    MoveWindow(g_tip, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    ShowWindow(g_tip, SW_SHOW);
    return g_tip;
  });
}

extern "C" int32_t WINAPI HideCustomTipControl(void) {
  if (g_tip) ShowWindow(g_tip, SW_HIDE);
  return 1;
}

extern "C" void WINAPI GetCustomControlPos(HWND control, HWND window, POINT* point) {
  if (!point) return;
  RECT r;
  if (!GetWindowRect(control, &r)) return;
  POINT p{r.left, r.top};
  ScreenToClient(window, &p);
  *point = p;
}

extern "C" int32_t WINAPI CustomDrawSelectColorItem(HWND, const DRAWITEMSTRUCT* item, HPALETTE palette,
                                                    int32_t numberWidth, int32_t number) {
  if (!item) return 0;
  HDC dc = item->hDC;
  HPALETTE oldPalette = nullptr;
  if (palette) {
    oldPalette = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
  }
  Rect r = FromRECT(item->rcItem);
  switch (item->itemAction) {
    case ODA_DRAWENTIRE: {
      ColourItemLayout lay = ColourItemRects(r, numberWidth);
      if (lay.hasNumber) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%3i", static_cast<int>(number));
        RECT nr = ToRECT(lay.number);
        int oldMode = SetBkMode(dc, TRANSPARENT);
        COLORREF oldText = SetTextColor(dc, 0);
        DrawTextA(dc, buf, -1, &nr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SetTextColor(dc, oldText);
        SetBkMode(dc, oldMode);
      }
      RECT sr = ToRECT(lay.swatch);
      if (palette) {
        FillRect(dc, &sr, reinterpret_cast<HBRUSH>(item->itemData));
      } else {
        FillColour(dc, sr, static_cast<COLORREF>(item->itemData));
      }
      FrameRect(dc, &sr, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      break;
    }
    case ODA_SELECT: {
      RECT fr = ToRECT(Shrink(r, 1, 0));
      HBRUSH b = (item->itemState & ODS_SELECTED) ? static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))
                                                  : GetSysColorBrush(COLOR_WINDOW);
      FrameRect(dc, &fr, b);
      break;
    }
    case ODA_FOCUS: {
      RECT fr = ToRECT(Shrink(r, 8, 2));
      if (item->itemState & ODS_FOCUS) {
        HBRUSH b = CreateSolidBrush(kGreyText);
        FrameRect(dc, &fr, b);
        DeleteObject(b);
      } else {
        FrameRect(dc, &fr, GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    }
    default:
      break;
  }
  if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
  return 0;
}
