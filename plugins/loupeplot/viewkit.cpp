/*
 * Frame geometry is read from a window's style bits each time, so the painting and the layout work
 * from the same width. A view draws inside InnerRect, and PaintMargin then PaintFrame cover the
 * strip around it. Ready keeps either a full set of layer bitmaps for one size or none at all, and
 * it must succeed before a layer is drawn.
 */
#include "plugins/loupeplot/viewkit.h"

#include <algorithm>
#include <cstring>

#include "platform/plugsupport/clientinset.h"
#include "platform/winskel/winskel.h"
#include "widgetry.h"

namespace loupe {

int FrameWidth(HWND w) {
  const LONG style = GetWindowLongA(w, GWL_STYLE);
  // Style 0x302 gives 3, while 0x001 has width bits of 0 and is raised to 1.
  return style & 3 ? std::max(1, int((style >> 8) & 15)) : 0;
}

RECT InnerRect(HWND w) { return plugsupport::ClientInset(w, FrameWidth(w)); }

void PaintFrame(HWND w, HDC dc) {
  const LONG style = GetWindowLongA(w, GWL_STYLE);
  if (style & 3) DrawCustomRectBorder(w, dc, style & 2, (style >> 8) & 15);
}

void PaintMargin(HWND w, HDC dc) {
  const RECT inner = InnerRect(w);
  RECT client;
  GetClientRect(w, &client);
  if (EqualRect(&inner, &client)) return;
  // The excluded rectangle would otherwise stay in the DC's clipping and cut off later drawing.
  const int saved = SaveDC(dc);
  ExcludeClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  RestoreDC(dc, saved);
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

bool PictureCache::Ready(int w, int h) {
  if (w != width_ || h != height_) Free();
  // The first bitmap answers for all of them, since a failed creation frees the whole set.
  if (bitmaps_[0]) return true;
  HDC screen = GetDC(nullptr);
  if (!screen) return false;
  bool ok = true;
  for (int k = 0; k < layers_ && ok; ++k) ok = (bitmaps_[k] = CreateCompatibleBitmap(screen, w, h)) != nullptr;
  ReleaseDC(nullptr, screen);
  if (!ok) {
    Free();
    return false;
  }
  width_ = w, height_ = h;
  // New bitmaps hold no picture yet, so all layers must be built.
  state_.Drop(0);
  return true;
}

void PictureCache::Free() {
  for (HBITMAP& b : bitmaps_) {
    if (b) DeleteObject(b);
    b = nullptr;
  }
  width_ = height_ = 0;
  state_.Drop(0);
}

int TrackMenuAt(HWND w, HMENU menu, int x, int y, UINT flags) {
  POINT p{x, y};
  ClientToScreen(w, &p);
  const int id = TrackPopupMenu(menu, flags, p.x, p.y, 0, w, nullptr);
  // Destroying the menu also destroys its attached submenus, so a caller must not use either
  // afterwards.
  DestroyMenu(menu);
  return id;
}

void ToClipboard(HWND w, UINT format, HANDLE data) { winskel::PutOnClipboard(w, format, data); }

HGLOBAL GlobalText(const std::string& text) {
  // The clipboard requires movable memory, and the extra byte holds the terminating zero.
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
