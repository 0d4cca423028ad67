// What the plug-in's four child classes share: the frame their style asks for, the font's
// measures, the clipboard hand-over and their registration.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "platform/winskel/winskel.h"
#include "plugins/loupeplot/zoomcore.h"

namespace loupe {

// The places of the child classes after the window skeleton's: the font, then the control id.
constexpr int kLongFont = winskel::kFirstOwnPlace, kWordId = winskel::kFirstOwnPlace + 8;

// The frame width of style bits 8-11 (at least 1) when bits 0-1 ask for a frame, else 0.
int FrameWidth(HWND w);
// The client rectangle inside that frame.
RECT InnerRect(HWND w);
// Draws the frame of bits 0-1 (kind bit 1, width bits 8-11) when the style asks for one.
void PaintFrame(HWND w, HDC dc);
// The strip between the client edge and the inner rectangle in black, as under a frame of width
// 0 (which draws nothing) before the frame is drawn over it.
void PaintMargin(HWND w, HDC dc);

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

// The cached pictures of a view (zoomcore.h ViewPictures), as bitmaps of the view's inner
// size. A paint builds the dropped ones in order, each over a copy of the one before, and
// copies the last one built to the window; a view with fewer layers keeps fewer pictures.
class PictureCache {
 public:
  explicit PictureCache(int layers) : layers_(layers) {}
  ~PictureCache() { Free(); }
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;
  // The redraw levels of ViewPictures::Drop.
  void Drop(int level) {
    state_.Drop(level);
    areas_.clear();
  }
  // Only the given areas of the last picture are to be drawn again (a cursor move): the next
  // paint restores them from the composite and draws the last layer there alone.
  void DropAreas(const RECT* areas, int count) {
    if (state_.FirstToBuild() < kPictures) return;  // a whole picture is drawn again anyway
    areas_.insert(areas_.end(), areas, areas + count);
  }
  // Paints rc of target from the pictures, drawing layer k (0 to layers - 1) into a picture
  // with draw(k, dc, rect at 0, 0). False, with nothing painted, when no picture can be made.
  template <class Draw>
  bool Paint(HDC target, const RECT& rc, Draw&& draw) {
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (w <= 0 || h <= 0) return true;
    if (!Ready(w, h)) return false;
    HDC dc = CreateCompatibleDC(target), from = CreateCompatibleDC(target);
    bool ok = dc && from;
    const RECT local{0, 0, w, h};
    const int first = layers_ == kPictures ? state_.FirstToBuild() : FirstOfFewer();
    if (ok && first == layers_ && !areas_.empty() && layers_ > 1) RestoreAreas(dc, from, draw);
    areas_.clear();
    for (int k = first; ok && k < layers_; ++k) {
      HGDIOBJ old = SelectObject(dc, bitmaps_[k]);
      if (k > 0) {
        HGDIOBJ before = SelectObject(from, bitmaps_[k - 1]);
        BitBlt(dc, 0, 0, w, h, from, 0, 0, SRCCOPY);
        SelectObject(from, before);
      }
      draw(k, dc, local);
      SelectObject(dc, old);
    }
    if (ok) {
      state_.BuiltAll();
      HGDIOBJ old = SelectObject(from, bitmaps_[layers_ - 1]);
      BitBlt(target, rc.left, rc.top, w, h, from, 0, 0, SRCCOPY);
      SelectObject(from, old);
    }
    if (dc) DeleteDC(dc);
    if (from) DeleteDC(from);
    return ok;
  }

 private:
  // The areas of the last picture copied again from the one before it, and the last layer
  // drawn inside them.
  template <class Draw>
  void RestoreAreas(HDC dc, HDC from, Draw& draw) {
    HGDIOBJ old = SelectObject(dc, bitmaps_[layers_ - 1]);
    HGDIOBJ before = SelectObject(from, bitmaps_[layers_ - 2]);
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& a : areas_) {
      BitBlt(dc, a.left, a.top, a.right - a.left, a.bottom - a.top, from, a.left, a.top, SRCCOPY);
      if (HRGN part = clip ? CreateRectRgnIndirect(&a) : nullptr) {
        CombineRgn(clip, clip, part, RGN_OR);
        DeleteObject(part);
      }
    }
    SelectObject(from, before);
    if (clip) SelectClipRgn(dc, clip);
    draw(layers_ - 1, dc, RECT{0, 0, width_, height_});
    SelectClipRgn(dc, nullptr);
    if (clip) DeleteObject(clip);
    SelectObject(dc, old);
  }
  bool Ready(int w, int h);
  void Free();
  // With fewer layers than kPictures the last ones of ViewPictures stand for them.
  int FirstOfFewer() const {
    const int first = state_.FirstToBuild();
    return first >= layers_ ? (first == kPictures ? layers_ : layers_ - 1) : first;
  }
  int layers_;
  ViewPictures state_;
  HBITMAP bitmaps_[kPictures] = {};
  int width_ = 0, height_ = 0;
  std::vector<RECT> areas_;
};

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
