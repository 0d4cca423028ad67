#include "plugins/loupeplot/viewkit.h"

#include <algorithm>
#include <cstring>

#include "platform/plugsupport/clientinset.h"
#include "platform/winskel/winskel.h"
#include "widgetry.h"

namespace loupe {

int FrameWidth(HWND w) {
  const LONG style = GetWindowLongA(w, GWL_STYLE);
  return style & 3 ? std::max(1, int((style >> 8) & 15)) : 0;
}

RECT InnerRect(HWND w) { return plugsupport::ClientInset(w, FrameWidth(w)); }

void PaintFrame(HWND w, HDC dc) {
  const LONG style = GetWindowLongA(w, GWL_STYLE);
  if (style & 3) DrawCustomRectBorder(w, dc, style & 2, (style >> 8) & 15);
}

FontMeasure MeasureFont(HWND w, HFONT font) {
  FontMeasure m;
  HDC dc = GetDC(w);
  if (!dc) return m;
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  TEXTMETRICA tm{};
  if (GetTextMetricsA(dc, &tm)) m.height = tm.tmHeight, m.averageWidth = tm.tmAveCharWidth;
  if (old) SelectObject(dc, old);
  ReleaseDC(w, dc);
  return m;
}

HGDIOBJ BeginViewDraw(HDC dc, HFONT font, const RECT& rc, COLORREF back, bool print) {
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  if (!print) {
    HBRUSH b = CreateSolidBrush(back);
    FillRect(dc, &rc, b);
    DeleteObject(b);
  }
  return old;
}

int TrackMenuAt(HWND w, HMENU menu, int x, int y, UINT flags) {
  POINT p{x, y};
  ClientToScreen(w, &p);
  const int id = TrackPopupMenu(menu, flags, p.x, p.y, 0, w, nullptr);
  DestroyMenu(menu);
  return id;
}

void ToClipboard(HWND w, UINT format, HANDLE data) { winskel::PutOnClipboard(w, format, data); }

HGLOBAL GlobalText(const std::string& text) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  char* p = g ? static_cast<char*>(GlobalLock(g)) : nullptr;
  if (!p) {
    if (g) GlobalFree(g);
    return nullptr;
  }
  std::memcpy(p, text.c_str(), text.size() + 1);
  GlobalUnlock(g);
  return g;
}

void RegisterChildClass(HINSTANCE inst, const char* name, UINT style, int stockBrush, WNDPROC proc) {
  winskel::RegisterWindowClass(inst, {name, style, 32, IDC_ARROW, static_cast<HBRUSH>(GetStockObject(stockBrush))}, proc);
}

}  // namespace loupe
