// The cursors drawn over a page and the caller's overlay items. A cursor is drawn straight
// on the window and erased by copying the trace layer back over it, so moving it never
// redraws the page; overlay items go into the trace layer itself and show with its next
// copy. Where each piece stands comes from overlays.cpp.
#include <algorithm>
#include <cstring>

#include "monitor.h"
#include "overlays.h"
#include "paneutil.h"

namespace brainwatch::win {

namespace {

// colorPens, colorBrushes and colorTable are all indexed with this, so lines, bars and text of the
// cursors share one colour.
constexpr int kCursorColour = 9;

// Falls back from the monitor's text font to the one kept in the window's extra bytes, then to a
// stock font.
HFONT CursorFont(const Monitor& m) {
  HFONT f = m.textFont ? m.textFont : reinterpret_cast<HFONT>(GetWindowLongPtrA(m.self, kLongFont));
  return f ? f : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// IsWindowVisible also looks at the parents, so a panel inside a hidden window counts as not
// shown.
bool PanelShown(const MonitorPanel& p) { return p.hwndPanel && IsWindowVisible(static_cast<HWND>(p.hwndPanel)); }

Band PageBand(const Monitor& m) {
  bool shown[kPanels];
  for (int p = 0; p < kPanels; ++p) shown[p] = PanelShown(m.st.panels[p]);
  return FreeBand(m.st, shown);
}

// Copies the pixels of r (corners included) from the trace layer back to the window.
void Restore(Monitor& m, HDC dc, const Rect& r) {
  if (!m.traceBitmap) return;
  const Rect& t = m.st.traceRect;
  // Source positions in the trace bitmap are counted from the corner of traceRect, so r is first
  // cut to that rectangle.
  const int32_t l = std::max(r.left, t.left), top = std::max(r.top, t.top);
  const int32_t rt = std::min(r.right, t.right), b = std::min(r.bottom, t.bottom);
  if (rt < l || b < top) return;
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, m.traceBitmap);
  // The corners are inclusive, hence the + 1: columns 50 to 52 are 3 wide. With traceRect.left at
  // 40 they come from column 10 of the bitmap.
  BitBlt(dc, l, top, rt - l + 1, b - top + 1, mem, l - t.left, top - t.top, SRCCOPY);
  // A bitmap can be selected into one device context at a time, so it is taken out before the
  // context is deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
}

// FillRect leaves out the right and bottom edges, unlike Restore: a bar from 10 to 13 fills
// columns 10 to 12.
void Fill(HDC dc, const Rect& r, HBRUSH brush) {
  RECT rc{r.left, r.top, r.right, r.bottom};
  FillRect(dc, &rc, brush);
}

// The first corner is repeated because Polyline does not close a figure by itself; the inside
// stays untouched.
void Outline(HDC dc, const Rect& r) {
  const POINT p[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
  Polyline(dc, p, 5);
}

void Text(HDC dc, int x, int y, const std::string& text) { TextOutA(dc, x, y, text.data(), int(text.size())); }

// Erases with op 0, draws with 1 and does both with 2. Erasing goes by the columns the last draw
// left in drawnStartX and drawnEndX, so the cursor position may already have changed, but each
// draw must renew them.
void TimeCursor(Monitor& m, HDC dc, int op, bool values) {
  MonitorState& s = m.st;
  const Band band = PageBand(m);
  s.cursorStartY = band.top;
  s.cursorEndY = band.bottom;
  if (op == 0 || op == 2) {
    Rect r = Widened(s.drawnStartX, band.top, s.drawnEndX, band.bottom, 0);
    // One column is added on each side. The edge rows of the band can stay, as the line starts at
    // band.top + 2 and LineTo stops before band.bottom - 2.
    Restore(m, dc, Rect{r.left - 1, r.top + 1, r.right + 1, r.bottom - 1});
    if (s.cursorBracket) {
      for (const Rect& k : s.bracketRects) Restore(m, dc, k);
      DrawCalBar(m, dc, false);
    }
  }
  if (op != 1 && op != 2) return;
  HGDIOBJ oldPen = SelectObject(dc, m.colorPens[kCursorColour]);
  MoveToEx(dc, s.cursorStartX, band.top + 2, nullptr);
  LineTo(dc, s.cursorStartX, band.bottom - 2);
  SelectObject(dc, oldPen);
  const Bracket bracket = TimeCursorBracket(s, band);
  if (bracket.shown) {
    for (int i = 0; i < 3; ++i) {
      Fill(dc, bracket.bars[i], m.colorBrushes[kCursorColour]);
      // Kept for the next erase, which finds the bracket by these rectangles.
      s.bracketRects[i] = bracket.keep[i];
    }
  }
  if (!values) {
    s.drawnStartX = s.cursorStartX, s.drawnStartY = band.top, s.drawnEndX = s.cursorEndX, s.drawnEndY = band.bottom;
    return;
  }
  RECT cr;
  GetClientRect(m.self, &cr);
  const Span box = ValueBox(s.cursorStartX, cr.right, s.charWidth);
  HGDIOBJ oldFont = SelectObject(dc, CursorFont(m));
  SetTextColor(dc, s.colorTable[kCursorColour]);
  SetBkMode(dc, OPAQUE);
  for (const ValueLine& line : CursorValueLines(s)) Text(dc, box.left + 4, line.y, line.text);
  SelectObject(dc, oldFont);
  // The whole value box becomes the extent, so that the next erase removes the text along with the
  // line.
  s.drawnStartX = box.left, s.drawnStartY = band.top, s.drawnEndX = box.right, s.drawnEndY = band.bottom;
}

void CursorBox(Monitor& m, HDC dc, int op) {
  MonitorState& s = m.st;
  if (op == 0 || op == 2) Restore(m, dc, Widened(s.drawnStartX, s.drawnStartY, s.drawnEndX, s.drawnEndY, 1));
  if (op != 1 && op != 2) return;
  HGDIOBJ oldPen = SelectObject(dc, m.colorPens[kCursorColour]);
  Outline(dc, Rect{s.cursorStartX, s.cursorStartY, s.cursorEndX, s.cursorEndY});
  SelectObject(dc, oldPen);
  s.drawnStartX = s.cursorStartX, s.drawnStartY = s.cursorStartY;
  s.drawnEndX = s.cursorEndX, s.drawnEndY = s.cursorEndY;
}

void TimeMarking(Monitor& m, HDC dc, int op) {
  MonitorState& s = m.st;
  const Band band = PageBand(m);
  // The extent of the bars is not remembered; the whole band across the page is copied back
  // instead.
  if (op == 0 || op == 2) Restore(m, dc, Rect{s.traceRect.left, band.top, s.traceRect.right, band.bottom});
  if (op != 1 && op != 2) return;
  for (const Rect& bar : TimeMarkBars(s, &s.markedSlots)) Fill(dc, bar, m.colorBrushes[kCursorColour]);
  if (s.timeMarkMode == 1) Fill(dc, DragMarkBar(s), m.colorBrushes[kCursorColour]);
  const std::string share = TimeShareText(s.timeMarks, UsedMarkSlots(s));
  const Point at = TimeShareOrigin(s, PanelShown(s.panels[1]));
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, 1)));
  SetTextColor(dc, s.colorTable[kCursorColour]);
  SetBkMode(dc, OPAQUE);
  Text(dc, at.x, at.y, share);
  SelectObject(dc, oldFont);
}

void CalibrationScale(Monitor& m, HDC dc, int op) {
  MonitorState& s = m.st;
  const Rect& f = s.fixScaleRect;
  if (op == 0 || op == 2) Restore(m, dc, Widened(f.left, f.top, f.right, f.bottom, 1));
  if (op != 1 && op != 2) return;
  FixScale scale;
  if (!PlaceFixScale(s, ScreenHeight(), scale)) {
    s.fixScaleFrame = Rect{};  // nothing drawn, nothing to right-click
    return;
  }
  HGDIOBJ oldPen = SelectObject(dc, m.colorPens[kCursorColour]);
  Outline(dc, scale.frame);
  SelectObject(dc, oldPen);
  s.fixScaleFrame = scale.frame;
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, 14)));
  SetTextColor(dc, s.colorTable[kCursorColour]);
  SetBkMode(dc, TRANSPARENT);
  // The labels are measured while their font is selected, because the cover kept for the next
  // erase must take in the text right of the frame and below it.
  SIZE amp{}, time{};
  GetTextExtentPoint32A(dc, scale.amp.data(), int(scale.amp.size()), &amp);
  GetTextExtentPoint32A(dc, scale.time.data(), int(scale.time.size()), &time);
  Text(dc, scale.frame.right + 2, s.fixScaleY + 1, scale.amp);
  Text(dc, s.fixScaleX, scale.frame.bottom + 1, scale.time);
  SelectObject(dc, oldFont);
  s.fixScaleRect = FixScaleCover(s, scale.frame, amp.cx, time.cx, time.cy);
}

// Runs f with the window's device context.
template <class F>
void OnWindow(Monitor& m, F f) {
  HDC dc = GetDC(m.self);
  if (!dc) return;
  f(dc);
  ReleaseDC(m.self, dc);
}

}  // namespace

bool CursorValuesOn(const MonitorState& s) { return s.cursorValueOffered && s.cursorValueShown; }

void DrawCursor(Monitor& m, HDC dc, int op, bool values) {
  MonitorState& s = m.st;
  if (!s.cursorPlaced || !dc) return;
  // Copying the trace layer back under the cursor can cut into the scale, so with op 1 or 2 the
  // scale is drawn again at the end. With op 0 it is just erased.
  if (s.showFixScale) CalibrationScale(m, dc, op);
  switch (s.cursorMode) {
    case 1: TimeCursor(m, dc, op, values); break;
    case 2:
    case 3: CursorBox(m, dc, op); break;
    case 4: TimeMarking(m, dc, op); break;
    default: break;
  }
  if (s.showFixScale && (op == 1 || op == 2)) CalibrationScale(m, dc, op);  // stays on top
}

void EraseCursor(Monitor& m) {
  OnWindow(m, [&](HDC dc) { DrawCursor(m, dc, 0, false); });
}

void OnSetCursorMode(Monitor& m, int mode) {
  MonitorState& s = m.st;
  // Done while cursorMode still has the old value, as the modes erase different areas.
  EraseCursor(m);
  // Only the low 16 bits count: 0x10001 becomes mode 1. Mode 0 leaves cursorPlaced as it was.
  s.cursorMode = uint16_t(mode);
  if (s.cursorMode != 0) s.cursorPlaced = 1;
  OnWindow(m, [&](HDC dc) { DrawCursor(m, dc, 2, true); });
  PostNotify(m, BWN_MODECHANGED);
}

void OnSetCursorPoint(Monitor& m, int32_t pos) {
  MonitorState& s = m.st;
  if (s.cursorMode != 1) return;
  s.fixScaleDrag = 0;
  s.cursorPos = pos;
  s.cursorStartX = s.cursorEndX = XOfSample(s, pos);
  OnWindow(m, [&](HDC dc) { DrawCursor(m, dc, 2, false); });
}

// The low word of wp is the number of items, and bit 0 of the high word asks for their texts:
// 0x00010003 means three items with texts.
void OnDrawOverlayItems(Monitor& m, WPARAM wp, const void* items) {
  MonitorState& s = m.st;
  const size_t count = LOWORD(wp);
  const bool texts = (HIWORD(wp) & 1) != 0;
  if (!m.traceBitmap || count == 0 || !items) return;
  const std::vector<OverlayItem> list = ReadOverlayItems(items, count);
  HDC window = GetDC(m.self);
  TraceDc t(m);
  HDC dc = t.get();
  if (!dc || !m.traceBitmap) {
    if (window) ReleaseDC(m.self, window);
    return;
  }
  // The tools of each colour entry, made on first use in the nearest colour the display offers.
  HPEN pens[16][3] = {};
  HBRUSH brushes[16] = {};
  COLORREF colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = window ? GetNearestColor(window, s.colorTable[i]) : s.colorTable[i];
  auto pen = [&](int c, int style) {
    const int k = style == 1 ? 1 : style == 2 ? 2 : 0;
    if (!pens[c][k]) pens[c][k] = CreatePen(k == 1 ? PS_DASH : k == 2 ? PS_DOT : PS_SOLID, 1, colours[c]);
    return pens[c][k];
  };
  auto brush = [&](int c) {
    if (!brushes[c]) brushes[c] = CreateSolidBrush(colours[c]);
    return brushes[c];
  };
  HGDIOBJ oldFont = SelectObject(dc, CursorFont(m));
  // A stock pen goes in first to get hold of the original one. Putting that back after the loop
  // frees the pens made here for deletion.
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  // Keeps the trace visible behind the text and in the gaps of dashed and dotted outlines.
  SetBkMode(dc, TRANSPARENT);
  // Text lines stand closer than the line height: 15 gives a step of 12.
  const int step = s.lineHeight * 4 / 5;
  for (const OverlayItem& item : list) {
    const OverlayShape shape = PlaceOverlayItem(s, item, texts);
    if (shape.draw == OverlayShape::kNone) continue;
    if (shape.draw == OverlayShape::kFill) {
      Fill(dc, shape.r, brush(item.colour));
    } else {
      SelectObject(dc, pen(item.colour, item.lineStyle));
      Outline(dc, shape.r);
    }
    SetTextColor(dc, colours[item.colour]);
    int32_t y = shape.textBase;
    for (const std::string& line : shape.lines) {
      Text(dc, shape.r.left, y + 1, line);
      y += step;
    }
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldFont);
  for (int i = 0; i < 16; ++i) {
    for (HPEN p : pens[i])
      if (p) DeleteObject(p);
    if (brushes[i]) DeleteObject(brushes[i]);
  }
  if (window) ReleaseDC(m.self, window);
}

}  // namespace brainwatch::win
