// What the plug-in's four child classes share: the frame their style asks for, the font's
// measures, the clipboard hand-over and their registration.
#pragma once
#include <windows.h>

#include <string>

#include "platform/winskel/winskel.h"

namespace loupe {

// The places of the child classes after the window skeleton's: the font, then the control id.
constexpr int kLongFont = winskel::kFirstOwnPlace, kWordId = winskel::kFirstOwnPlace + 8;

// The frame width of style bits 8-11 (at least 1) when bits 0-1 ask for a frame, else 0.
int FrameWidth(HWND w);
// The client rectangle inside that frame.
RECT InnerRect(HWND w);
// Draws the frame of bits 0-1 (kind bit 1, width bits 8-11) when the style asks for one.
void PaintFrame(HWND w, HDC dc);

struct FontMeasure {
  int height = 16, averageWidth = 7;
};
FontMeasure MeasureFont(HWND w, HFONT font);
// The font hook (the window skeleton's onFont, after it has stored the font) of a view whose
// state V keeps a line height (text + 4) and a character width.
template <class V>
void ViewOnFont(HWND w, HFONT font) {
  const FontMeasure m = MeasureFont(w, font);
  if (V* v = winskel::StateOf<V>(w)) v->lineHeight = m.height + 4, v->charWidth = m.averageWidth;
}

// The paint of a view whose state V (the window skeleton's) is drawn by draw(w, v, dc, rect,
// print): its picture inside the frame, then the frame.
template <class V, void (*draw)(HWND, const V&, HDC, RECT, bool)>
void PaintView(HWND w, HDC dc) {
  const V* v = winskel::StateOf<V>(w);
  if (!v) return;
  draw(w, *v, dc, InnerRect(w), false);
  PaintFrame(w, dc);
}

// Starts a view's drawing: selects font (when there is one), draws text without a background
// and, on the screen (not for a print), fills rc with back. Returns what the font replaced.
HGDIOBJ BeginViewDraw(HDC dc, HFONT font, const RECT& rc, COLORREF back, bool print);

// Shows menu at the client point (x, y) of w, destroys it and returns what TrackPopupMenu gave.
int TrackMenuAt(HWND w, HMENU menu, int x, int y, UINT flags);

// Puts data on the clipboard as format; when that fails the data is freed (a metafile for
// CF_ENHMETAFILE, else global memory).
void ToClipboard(HWND w, UINT format, HANDLE data);
HGLOBAL GlobalText(const std::string& text);

// A child class of the plug-in: 32 bytes of extras, the arrow, the given stock brush.
void RegisterChildClass(HINSTANCE inst, const char* name, UINT style, int stockBrush, WNDPROC proc);

}  // namespace loupe
