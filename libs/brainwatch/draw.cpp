// The drawing engine: a background layer (frame, grids, labels, scale texts) drawn once per
// rebuild, and a trace layer that starts each page as its copy and takes the traces, marks,
// annotations, epoch labels and caption. Geometry comes from layout.cpp.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/winskel/dib.h"
#include "metafile.h"
#include "monitor.h"
#include "paneutil.h"
#include "widgetry.h"

namespace brainwatch::win {

namespace {

// Indexes into colorTable and the pens made from it by MakeColorTools.
constexpr int kLinePen = 12, kMarkPen = 13, kGridColour = 15, kLabelColour = 11, kMarkLabelColour = 13;
// The most points handed to one Polyline call; DrawPageTrace splits longer traces into runs of
// this length.
constexpr size_t kPolylineRun = 16000;

// Creates a 32-bit top-down bitmap, so row y starts at pixel y x w of the buffer returned through
// pixels. That buffer belongs to the bitmap and is gone once the bitmap is deleted.
HBITMAP MakeLayerBitmap(int w, int h, uint32_t** pixels = nullptr) {
  if (w <= 0 || h <= 0) return nullptr;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP b = winskel::CreateTopDown32(screen, w, h, &bits);
  ReleaseDC(nullptr, screen);
  if (pixels) *pixels = static_cast<uint32_t*>(bits);
  return b;
}

// textFont is read from the window's extra bytes by MakeBackground; until a font is set there, the
// stock GUI font stands in, which needs no deleting.
HFONT WindowFont(const Monitor& m) {
  return m.textFont ? m.textFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

void TextAt(HDC dc, int x, int y, const char* text) { TextOutA(dc, x, y, text, int(std::strlen(text))); }

// Label colour of a channel: its trace colour with property 55, else entry 11 (black in print).
COLORREF LabelColour(const Monitor& m, const MonitorChannel& c, int penChoice) {
  // Print black wins over both colour table choices. A colorIndex past the table falls through to
  // the common label entry instead of reading beyond the array.
  if (penChoice == 1) return RGB(0, 0, 0);
  if (m.st.labelChannelColour && c.colorIndex < kColors) return m.st.colorTable[c.colorIndex];
  return m.st.colorTable[kLabelColour];
}

// A 1-pixel solid polyline written straight into the trace layer's pixels: the pixels a
// system polyline sets, without the per-segment cost of the system's line drawing (a page
// has tens of thousands of segments). Points outside the layer are clipped away.
void LayerPolyline(Monitor& m, const POINT* p, size_t n, COLORREF colour) {
  const int w = m.traceSize.cx, h = m.traceSize.cy, left = m.st.traceRect.left, top = m.st.traceRect.top;
  uint32_t* bits = m.traceBits;
  // The layer's pixels hold red in the high byte and blue in the low one, the reverse of a
  // COLORREF: RGB(255, 0, 0) is 0x0000FF there and becomes 0xFF0000 here.
  const uint32_t px = (uint32_t(GetRValue(colour)) << 16) | (uint32_t(GetGValue(colour)) << 8) | GetBValue(colour);
  // GDI may still hold batched drawing for this bitmap; it has to land before the pixels are
  // written directly, or it could come out on top of the trace.
  GdiFlush();
  auto plot = [&](int x, int y) {
    x -= left;
    y -= top;
    // As unsigned, a negative coordinate becomes a huge number, so one comparison per axis rejects
    // both sides of the layer.
    if (unsigned(x) < unsigned(w) && unsigned(y) < unsigned(h)) bits[size_t(y) * size_t(w) + size_t(x)] = px;
  };
  for (size_t i = 0; i + 1 < n; ++i) {
    int x0 = p[i].x, y0 = p[i].y;
    const int x1 = p[i + 1].x, y1 = p[i + 1].y;
    if (x0 == x1) {  // the common case: a column of the page
      if (unsigned(x0 - left) >= unsigned(w)) continue;
      const int step = y1 > y0 ? 1 : -1;
      // The ends are clamped to one row outside the layer, which bounds the loop for extreme
      // values. A clamped end is itself rejected by plot, so no false pixel appears on the border.
      // As with sloping segments, the end point b is left to the next segment.
      const int a = std::clamp(y0, top - 1, top + h), b = std::clamp(y1, top - 1, top + h);
      for (int y = a; y != b; y += step) plot(x0, y);
      continue;
    }
    // Bresenham's line: dy is kept negative, so err balances both axes in a single sum and
    // whole-number steps suffice for slopes in any direction.
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // Segments wholly to the left or right are skipped without walking them; those leaving at the
    // top or bottom are clipped pixel by pixel in plot.
    if ((x0 < left && x1 < left) || (x0 >= left + w && x1 >= left + w)) continue;
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {  // the last point belongs to the next segment
      plot(x0, y0);
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }
  // No segment follows the last point, so it is set here. This also draws a path whose points all
  // coincide.
  if (n) plot(p[n - 1].x, p[n - 1].y);
}

}  // namespace

// Borrows the monitor's cached memory DC, creating it on first use. layerDcHeld marks it as taken,
// so a nested LayerDc gets a private DC instead of disturbing the outer one's selections. The
// private DC is also the fallback when SaveDC fails.
LayerDc::LayerDc(Monitor& m) : m_(m) {
  if (!m.layerDc && !m.layerDcHeld) m.layerDc = CreateCompatibleDC(nullptr);
  if (m.layerDc && !m.layerDcHeld) {
    saved_ = SaveDC(m.layerDc);
    if (saved_) {
      dc_ = m.layerDc;
      m.layerDcHeld = true;
      return;
    }
  }
  dc_ = CreateCompatibleDC(nullptr);
  own_ = true;
}

// A private DC is deleted. The shared one goes back to its saved state, which undoes the holder's
// selections and viewport origin, and is then released for the next LayerDc.
LayerDc::~LayerDc() {
  if (own_) {
    if (dc_) DeleteDC(dc_);
    return;
  }
  RestoreDC(dc_, saved_);
  m_.layerDcHeld = false;
}

// A held DC is left alone, because its LayerDc still has to restore it; the pointer is cleared
// under the same condition.
void FreeLayerDc(Monitor& m) {
  if (m.layerDc && !m.layerDcHeld) DeleteDC(m.layerDc);
  if (!m.layerDcHeld) m.layerDc = nullptr;
}

// Starts a page by copying the background under the trace rectangle over the trace layer, row by
// row in memory. Needs both layers' pixel buffers and does nothing without them.
void ClearTraceLayer(Monitor& m) {
  if (!m.traceBits || !m.backBits) return;
  GdiFlush();  // what GDI still holds of either layer first
  const int w = m.traceSize.cx, h = m.traceSize.cy, l = m.st.traceRect.left, t = m.st.traceRect.top;
  // Only what lies within the background is copied (a block transfer clips to its source).
  const int x0 = std::max(0, -l), x1 = std::min(w, int(m.backSize.cx) - l);
  const int y0 = std::max(0, -t), y1 = std::min(h, int(m.backSize.cy) - t);
  // With no common column the difference x1 - x0 could be negative and would turn into a huge
  // size_t in the copy below. An empty row range simply ends the loop.
  if (x1 <= x0) return;
  for (int y = y0; y < y1; ++y)
    std::memcpy(m.traceBits + size_t(y) * size_t(w) + size_t(x0),
                m.backBits + size_t(y + t) * size_t(m.backSize.cx) + size_t(l + x0), size_t(x1 - x0) * 4);
}

// Selects the trace layer into a memory DC for the lifetime of this object, building the layer
// first if there is none. If the selection fails, traceDc is not published and drawing is not
// redirected.
TraceDc::TraceDc(Monitor& m) : layer_(m), dc_(layer_.get()), old_(nullptr) {
  if (!m.traceBitmap) MakeTraceLayer(m);
  if (dc_ && m.traceBitmap) old_ = SelectObject(dc_, m.traceBitmap);
  // The layer holds the trace rectangle: drawing in client coordinates lands on its pixels.
  if (old_) {
    // With the trace rectangle at (50, 10), client point (50, 10) now lands on the layer's pixel
    // (0, 0).
    SetViewportOrgEx(dc_, -m.st.traceRect.left, -m.st.traceRect.top, nullptr);
    // DrawPageTrace compares its DC with this one to decide whether it may write the layer's
    // pixels directly.
    m.traceDc = dc_;
  }
  monitor_ = &m;
}

TraceDc::~TraceDc() {
  // Another TraceDc may have published its own DC since, so the pointer is cleared if it is still
  // this one.
  if (monitor_->traceDc == dc_) monitor_->traceDc = nullptr;
  // A bitmap can be selected into one memory DC at a time, so it is released here for PaintLayers
  // to select.
  if (dc_ && old_) SelectObject(dc_, old_);
}

// Rebuilds the pens and brushes from colorTable. They hold copies of the colours, so this has to
// run again after the table changes. penColors keeps the same values in plain form for
// LayerPolyline, which draws without a pen.
void MakeColorTools(Monitor& m) {
  FreeColorTools(m);
  for (int i = 0; i < kColors; ++i) {
    m.colorPens[i] = CreatePen(PS_SOLID, 1, m.st.colorTable[i]);
    m.penColors[i] = m.st.colorTable[i];
    m.colorBrushes[i] = CreateSolidBrush(m.st.colorTable[i]);
  }
}

void FreeColorTools(Monitor& m) {
  for (int i = 0; i < kColors; ++i) {
    if (m.colorPens[i]) DeleteObject(m.colorPens[i]);
    if (m.colorBrushes[i]) DeleteObject(m.colorBrushes[i]);
    // Cleared handles make a second call harmless, and MakeColorTools relies on that by calling
    // this first.
    m.colorPens[i] = nullptr;
    m.colorBrushes[i] = nullptr;
  }
}

// The pixel buffers belong to the bitmaps, so their pointers are cleared together. The next
// PaintLayers finds no trace layer and builds both again.
void DiscardLayers(Monitor& m) {
  if (m.backBitmap) DeleteObject(m.backBitmap);
  if (m.traceBitmap) DeleteObject(m.traceBitmap);
  m.backBitmap = m.traceBitmap = nullptr;
  m.traceBits = m.backBits = nullptr;
}

// Lays out the strips for the present client area, then draws a new background bitmap with caption
// and, if wanted, epoch grid. Returns null when no bitmap can be made. The trace layer is not
// rebuilt here; MakeTraceLayer does that.
HBITMAP MakeBackground(Monitor& m) {
  MonitorState& s = m.st;
  m.textFont = reinterpret_cast<HFONT>(GetWindowLongPtrA(m.self, kLongFont));
  RECT cr;
  GetClientRect(m.self, &cr);
  m.layoutScreenHeight = ScreenHeight();
  LayoutStrips(s, Rect{cr.left, cr.top, cr.right, cr.bottom}, uint32_t(GetWindowLongA(m.self, GWL_STYLE)),
               m.layoutScreenHeight);
  if (m.backBitmap) DeleteObject(m.backBitmap);
  // The client rectangle starts at 0 and its right and bottom are the client size, so an
  // 800-pixel-wide client gets 801 columns.
  m.backSize = {cr.right + 1, cr.bottom + 1};
  m.backBitmap = MakeLayerBitmap(m.backSize.cx, m.backSize.cy, &m.backBits);
  if (!m.backBitmap) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, m.backBitmap);
  DrawBackground(m, dc, 1, 0);
  DrawCaption(m, dc);
  // Testing baseRate2 first keeps the division from a zero divisor; a pageStart of 6000 at a rate
  // of 200 passes 30 on as s0.
  if (s.epochSec > 0 && s.baseRate2 > 0 && s.backEpochGrid) DrawEpochGrid(m, dc, s.pageStart / s.baseRate2);
  SelectObject(dc, old);
  DeleteDC(dc);
  return m.backBitmap;
}

// Makes the trace layer as a copy of the background under the trace rectangle. The background
// comes first because MakeBackground runs the layout, and traceRect is read for the layer's size
// and position after that.
void MakeTraceLayer(Monitor& m) {
  if (!m.backBitmap && !MakeBackground(m)) return;
  if (m.traceBitmap) DeleteObject(m.traceBitmap);
  m.traceSize = {TraceWidth(m.st), TraceHeight(m.st)};
  m.traceBitmap = MakeLayerBitmap(m.traceSize.cx, m.traceSize.cy, &m.traceBits);
  if (!m.traceBitmap) return;
  HDC src = CreateCompatibleDC(nullptr), dst = CreateCompatibleDC(nullptr);
  HGDIOBJ o1 = SelectObject(src, m.backBitmap), o2 = SelectObject(dst, m.traceBitmap);
  BitBlt(dst, 0, 0, m.traceSize.cx, m.traceSize.cy, src, m.st.traceRect.left, m.st.traceRect.top, SRCCOPY);
  SelectObject(src, o1);
  SelectObject(dst, o2);
  DeleteDC(src);
  DeleteDC(dst);
}

// Copies both layers to dc, then draws the calibration bar and the cursor on top. Those two go to
// dc and not into a layer, so the trace layer can later supply the pixels beneath them.
void PaintLayers(Monitor& m, HDC dc) {
  if (!m.traceBitmap) MakeTraceLayer(m);
  if (!m.traceBitmap || !m.backBitmap) return;
  LayerDc layer(m);
  HDC mem = layer.get();
  HGDIOBJ old = SelectObject(mem, m.backBitmap);
  // Of the background only the frame around the trace layer: the trace layer covers the rest.
  const int l = m.st.traceRect.left, t = m.st.traceRect.top, r = l + m.traceSize.cx, b = t + m.traceSize.cy;
  // The four strips above, below, left and right of the trace layer do not overlap. Strips that
  // are empty, as when the trace touches the client's edge, are skipped in the loop.
  const RECT around[4] = {{0, 0, m.backSize.cx, t}, {0, b, m.backSize.cx, m.backSize.cy}, {0, t, l, b},
                          {r, t, m.backSize.cx, b}};
  for (const RECT& a : around)
    if (a.right > a.left && a.bottom > a.top)
      BitBlt(dc, a.left, a.top, a.right - a.left, a.bottom - a.top, mem, a.left, a.top, SRCCOPY);
  SelectObject(mem, m.traceBitmap);
  BitBlt(dc, l, t, m.traceSize.cx, m.traceSize.cy, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DrawCalBar(m, dc, false);
  DrawCursor(m, dc, 1, CursorValuesOn(m.st));  // the cursor in its drawn state
}

// Paints the finished layers to the window at once, without waiting for a paint message.
void ShowPage(Monitor& m) {
  HDC dc = GetDC(m.self);
  PaintLayers(m, dc);
  ReleaseDC(m.self, dc);
  // The copy went over the child windows too (the monitor does not clip them): they paint
  // again; the monitor itself has nothing more to show, so it is not painted a second time.
  for (HWND child = GetWindow(m.self, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// Draws border, grids, labels and scale texts. Kind 1 also draws the border and fills the trace
// area; kind 8 adds the printed calibration bar. A penChoice of 1 turns labels black and selects a
// black pen two pixels wide. The caller's pen and font are put back at the end.
void DrawBackground(Monitor& m, HDC dc, int kind, int penChoice) {
  MonitorState& s = m.st;
  const LONG style = GetWindowLongA(m.self, GWL_STYLE);
  // Either of the two low style bits asks for the border; bit 1 and the number in bits 8 to 11 are
  // passed on, so 0x0302 gives 2 and 3.
  if (kind == 1 && (style & 3)) DrawCustomRectBorder(m.self, dc, int32_t(style & 2), int32_t((style >> 8) & 15));
  SetMapMode(dc, MM_ANISOTROPIC);
  SetBkMode(dc, OPAQUE);
  SetROP2(dc, R2_COPYPEN);
  const Rect& t = s.traceRect;
  if (kind == 1) {
    // traceRect includes its right and bottom edges while FillRect leaves them out, hence the + 1.
    RECT r{t.left, t.top, t.right + 1, t.bottom + 1};
    FillRect(dc, &r, m.colorBrushes[0]);
  }
  HGDIOBJ oldPen = SelectObject(dc, m.colorPens[kGridColour]);
  HPEN wide = CreatePen(PS_SOLID, 2, s.colorTable[kGridColour]);
  for (const GridLine& g : TimeGridLines(s)) {
    SelectObject(dc, g.width == 2 ? wide : m.colorPens[kGridColour]);
    Line(dc, g.x, t.top, g.x, t.bottom);
  }
  SelectObject(dc, m.colorPens[kGridColour]);
  for (int32_t y : HorizontalGridLines(s)) Line(dc, t.left, y, t.right, y);
  if (s.positionLineSample > 0 && s.pageSpanSec > 0 && s.baseRate > 0) {
    HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    SelectObject(dc, blue);
    const int x = int(int64_t(s.positionLineSample) * TraceWidth(s) / (int64_t(s.pageSpanSec) * s.baseRate));
    Line(dc, x, t.top, x, t.bottom);
    // Another pen has to be selected before the blue one is deleted, since a pen still selected
    // into a DC must not be deleted.
    SelectObject(dc, m.colorPens[kLinePen]);
    DeleteObject(blue);
  }
  HPEN black2 = penChoice == 1 ? CreatePen(PS_SOLID, 2, RGB(0, 0, 0)) : nullptr;
  // Replaces the last grid pen before wide is deleted, and is the pen the DC holds when
  // DrawPrintedCalBar runs.
  SelectObject(dc, black2 ? black2 : m.colorPens[kLinePen]);
  if (kind == 8) DrawPrintedCalBar(m, dc);
  DeleteObject(wide);
  HGDIOBJ oldFont = SelectObject(dc, WindowFont(m));
  const int used = UsedChannels(s);
  if (s.showLabel) {
    for (int i = 0; i < used; ++i) {
      MonitorChannel& c = s.channels[i];
      if (!c.shown) continue;
      SetTextColor(dc, LabelColour(m, c, penChoice));
      // An alarm wins over labelBackground and puts the label on red. Otherwise 0 leaves the grid
      // visible behind the text, and other values fill with entry 0, the colour of the trace area.
      if (c.labelAlarm == 1) {
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, RGB(255, 0, 0));
      } else if (c.labelBackground == 0) {
        SetBkMode(dc, TRANSPARENT);
      } else {
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, s.colorTable[0]);
      }
      const int y = c.centreY + (s.positionAdjust ? c.offsetY : 0);
      TextAt(dc, t.left + 2, y - s.lineHeight, c.label);
      // The width is estimated from the average character: with left 50, charWidth 8 and five
      // characters the rectangle runs from 53 to 92. Channels skipped above keep their earlier
      // labelRect.
      c.labelRect = {t.left + 3, y - s.lineHeight, t.left + 2 + s.charWidth * int(std::strlen(c.label)), y};
    }
  }
  if (s.showCalValue) {
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < used; ++i) {
      const MonitorChannel& c = s.channels[i];
      if (!c.shown || c.signalType <= 3) continue;
      SetTextColor(dc, LabelColour(m, c, penChoice));
      char text[48];
      // The unit after the value: the scale of an EDF recording's channels says what it is in.
      const int n = std::snprintf(text, sizeof text, c.unit[0] ? "%4.1f %s" : "%4.1f", s.calSizeMm * c.sens * 0.001, c.unit);
      // Right-aligned by the text's own extent: the average character width of a proportional
      // face is narrower than its digits, and the value's end was cut off ("327675.(").
      SIZE e{};
      // snprintf returns the length the full text would have had, which may exceed the buffer, or
      // a negative number on failure. The clamp keeps len within what was really stored.
      const int len = std::clamp(n, 0, int(sizeof text) - 1);
      const int width = GetTextExtentPoint32A(dc, text, len, &e) ? int(e.cx) : len * s.charWidth;
      // A text wider than the trace starts at the left edge instead of running out of it.
      TextAt(dc, std::max(t.left, t.right - width - 2), c.centreY - s.lineHeight, text);
    }
  }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldPen);
  if (black2) DeleteObject(black2);
}

// Draws the epoch lines and their boxed labels for a page starting at s0. Line and label are
// independent: an entry whose line is not wanted can still carry a label.
void DrawEpochGrid(Monitor& m, HDC dc, int32_t s0) {
  MonitorState& s = m.st;
  if (s.epochSec <= 0 || !s.showEpochGrid) return;
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(160, 160, 255));
  HBRUSH box = CreateSolidBrush(RGB(255, 255, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldFont = SelectObject(dc, m.captionFont ? m.captionFont : WindowFont(m));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, s.colorTable[kLabelColour]);
  const Rect& t = s.traceRect;
  const MonitorPanel& p1 = s.panels[1];
  // With a window in panel 1 the labels start below the panel's height: top 10 and a height of 20
  // give 31, against 14 without it.
  const int top = p1.hwndPanel ? t.top + 1 + p1.panelHeight : t.top + 4;
  const auto lines = EpochLines(s, s0);
  for (size_t i = 0; i < lines.size(); ++i) {
    const EpochLine& e = lines[i];
    if (e.drawLine) Line(dc, e.x, t.top + 1, e.x, t.bottom - 1);
    // Label i belongs to line i, and there may be more lines than label slots, so the index is
    // checked before the array is read.
    if (s.epochLabelsShown && i < size_t(kEpochLabels) && s.epochLabels[i][0]) {
      const char* label = s.epochLabels[i];
      SIZE ext{};
      GetTextExtentPoint32A(dc, label, int(std::strlen(label)), &ext);
      // The box is 8 pixels wider and 6 taller than the text. A 40-pixel text centred on 200 gets
      // a box from 176 to 224 and starts at 180.
      RECT r{e.labelCentre - (ext.cx + 8) / 2, top, e.labelCentre + (ext.cx + 8) / 2, top + ext.cy + 6};
      FillRect(dc, &r, box);
      TextAt(dc, e.labelCentre - ext.cx / 2, top + 3, label);
    }
  }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  DeleteObject(box);
}

void DrawCaption(Monitor& m, HDC dc) {
  MonitorState& s = m.st;
  const char* text = s.captionTexts[0];
  if (!text[0]) return;
  Rect a = s.traceRect;
  for (int p = 0; p < kPanels; ++p) {
    const MonitorPanel& panel = s.panels[p];
    // A panel without a window, or with a hidden one, takes no room from the caption.
    if (!panel.hwndPanel || !IsWindowVisible(static_cast<HWND>(panel.hwndPanel))) continue;
    // Panels placed in the upper half push the caption area's top down, the others pull its bottom
    // up, so the caption stays between them.
    if (panel.positionPercent <= 50) a.top = std::max(a.top, panel.panelTop + panel.panelHeight + 1);
    else a.bottom = std::min(a.bottom, panel.panelTop - 1);
  }
  HGDIOBJ oldFont = SelectObject(dc, m.captionFont ? m.captionFont : WindowFont(m));
  SetMapMode(dc, MM_ANISOTROPIC);
  SetBkMode(dc, TRANSPARENT);
  SIZE ext{};
  const int len = int(std::strlen(text));
  GetTextExtentPoint32A(dc, text, len, &ext);
  int x, y;
  // The offsets leave room for the box around the text: with a.right 1049 and a 100-pixel text, x
  // is 940 and the box ends at 1048.
  switch (s.captionCodes[0]) {
    case 2: x = a.right - ext.cx - 9, y = a.top + 2; break;
    case 3: x = a.left + 8, y = a.bottom - ext.cy - 3; break;
    case 4: x = a.right - ext.cx - 9, y = a.bottom - ext.cy - 3; break;
    case 5: x = (a.left + a.right - ext.cx) / 2, y = (a.top + a.bottom - ext.cy) / 2; break;
    case 6: x = (a.left + a.right - ext.cx) / 2, y = a.top + 2; break;
    default: x = a.left + 8, y = a.top + 2; break;  // code 1, and codes without a place
  }
  RECT r{x - 8, y - 2, x + ext.cx + 8, y + ext.cy + 2};
  // Colour 0 means no box, so a black box cannot be asked for.
  if (s.captionBackColors[0]) {
    HBRUSH b = CreateSolidBrush(s.captionBackColors[0]);
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  SetTextColor(dc, s.captionTextColors[0]);
  TextOutA(dc, r.left + 2, r.top, text, len);
  SelectObject(dc, oldFont);
}

void DrawCalBar(Monitor& m, HDC dc, bool restore) {
  MonitorState& s = m.st;
  int32_t x0, b;
  // The bar matches the strips' scale, laid out for the screen height of the last layout.
  if (!CalBarGeometry(s, m.layoutScreenHeight > 0 ? m.layoutScreenHeight : ScreenHeight(), x0, b)) return;
  const Rect& t = s.traceRect;
  if (restore && m.traceBitmap) {
    const Rect& r = s.calBarRect;
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, m.traceBitmap);
    // The layer begins at the trace rectangle's corner, so the source position is the client
    // position less left and top.
    BitBlt(dc, r.left - 1, r.top - 1, r.right - r.left + 2, r.bottom - r.top + 2, mem, r.left - 1 - t.left,
           r.top - 1 - t.top, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  HGDIOBJ oldPen = SelectObject(dc, m.colorPens[kLinePen]);
  Line(dc, x0, t.bottom - 9, t.right - 10, t.bottom - 9);
  Line(dc, x0, t.bottom - 10, t.right - 10, t.bottom - 10);
  Line(dc, t.right - 10, t.bottom - 10, t.right - 10, t.bottom - b - 10);
  Line(dc, t.right - 9, t.bottom - 10, t.right - 9, t.bottom - b - 10);
  SelectObject(dc, oldPen);
  s.calBarRect = {x0, t.bottom - b - 10, t.right - 8, t.bottom - 10};
}

// Turns one channel's samples into a path and draws it. Returns false when there are no points to
// draw or memory runs out, which is also written on the page. m.points and m.polyline are work
// buffers shared by successive calls, so their contents do not outlast the next channel.
bool DrawPageTrace(Monitor& m, HDC dc, int kind, MonitorChannel& c, const int16_t* samples, int32_t n,
                   int32_t divisor) {
  MonitorState& s = m.st;
  try {
    if (!PageTracePoints(s, c, samples, n, divisor, m.points)) return false;
    m.polyline.resize(m.points.size());
  } catch (const std::bad_alloc&) {
    DrawMemoryError(m, dc);
    return false;
  }
  // Points that share a column are handed on as their first, lowest, highest and last:
  // the path covers the same pixels of that column, with a few points per column instead
  // of the page's samples (a 30-s page has 6000 per channel on 1400 columns).
  const int32_t h = TraceHeight(s);
  size_t out = 0;
  for (size_t i = 0; i < m.points.size();) {
    const int32_t x = m.points[i].x;
    size_t j = i;
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (; j < m.points.size() && m.points[j].x == x; ++j) {
      lo = std::min(lo, m.points[j].y);
      hi = std::max(hi, m.points[j].y);
    }
    // Heights 5, 9, 2, 7, 6 in one column become 5, 2, 9, 6. The path still enters at the first
    // and leaves at the last, so the joins to the neighbouring columns are unchanged.
    const int32_t four[4] = {m.points[i].y, lo, hi, m.points[j - 1].y};
    const bool fold = j - i > 4;  // never more points out than in
    const size_t count = fold ? 4 : j - i;
    for (size_t k = 0; k < count; ++k) {
      const int32_t y0 = fold ? four[k] : m.points[i + k].y;
      const int32_t y = kind == 8 ? std::clamp(y0, 0, h) : y0;
      // Repeated points add nothing to the path; a column whose first point is also its lowest
      // gives three points instead of four.
      if (out > 0 && m.polyline[out - 1].x == x && m.polyline[out - 1].y == y) continue;
      m.polyline[out++] = POINT{x, y};
    }
    i = j;
  }
  m.polyline.resize(std::max<size_t>(out, 2));
  // Polyline needs at least two points, so a lone point is doubled.
  if (out < 2) m.polyline[1] = m.polyline[0];
  const int colour = c.colorIndex < kColors ? c.colorIndex : 1;
  // Direct pixel writing is right for the trace layer alone; other DCs, such as a printer's, go
  // through the pen below.
  if (kind == 1 && m.traceBits && dc == m.traceDc) {
    LayerPolyline(m, m.polyline.data(), m.polyline.size(), m.penColors[colour]);
    return true;
  }
  HGDIOBJ old = SelectObject(dc, m.colorPens[colour]);
  // Successive runs share one point, starting at 0, 15999, 31998, so the segment between two runs
  // is not lost. The loop stops when a single point remains, as the previous run already ended on
  // it.
  for (size_t at = 0; at + 1 < m.polyline.size(); at += kPolylineRun - 1) {
    const size_t count = std::min(kPolylineRun, m.polyline.size() - at);
    Polyline(dc, m.polyline.data() + at, int(count));
  }
  SelectObject(dc, old);
  return true;
}

void DrawSegmentValues(Monitor& m, HDC dc, const MonitorChannel& c) {
  const MonitorState& s = m.st;
  // The mode sits in bits 4 to 7: a valueMode of 0x25 gives 2.
  const int mode = (c.valueMode >> 4) & 15;
  if (!c.shown || mode < 1 || mode > 6 || s.valueDivision <= 0) return;
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, 14)));
  const int fh = int(PaneUtilSharedFont(PANEFONT_HEIGHT, 14));
  SetTextColor(dc, RGB(255, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  // kSegments bounds the segY entries read, while the spacing below still divides the width by the
  // full valueDivision.
  const int d = std::min<int32_t>(s.valueDivision, kSegments);
  for (int j = 0; j < d; ++j) {
    char text[32];
    SegmentText(c, j, text, sizeof text);
    const int x = s.traceRect.left + 2 + int(int64_t(j) * TraceWidth(s) / s.valueDivision);
    // Modes 2, 4 and 5 put the text above segY by its font height, the others just below it.
    const int y = (mode == 2 || mode == 4 || mode == 5) ? c.segY[j] - fh - 3 : c.segY[j] + 3;
    TextAt(dc, x, y, text);
  }
  SelectObject(dc, oldFont);
}

void DrawAmpGrid(Monitor& m, HDC dc, const MonitorChannel& c, int32_t a) {
  const MonitorState& s = m.st;
  if (c.calEU <= 0) return;
  const int32_t k = int32_t(int64_t(a) * c.calVU / c.calEU);
  const int dy = int(k * c.scale);
  LOGBRUSH lb{BS_SOLID, RGB(128, 128, 192), 0};
  HPEN pen = ExtCreatePen(PS_COSMETIC | PS_DOT, 1, &lb, 0, nullptr);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, 13)));
  const int cw = int(PaneUtilSharedFont(PANEFONT_WIDTH, 13)), ch = int(PaneUtilSharedFont(PANEFONT_HEIGHT, 13));
  SetBkMode(dc, OPAQUE);
  SetTextColor(dc, RGB(0, 0, 0));
  for (int sign : {1, -1}) {
    // y grows downwards, so the positive amplitude is subtracted and lies above the centre.
    const int y = c.offsetY + c.centreY - sign * dy;
    Line(dc, s.traceRect.left + 1, y, s.traceRect.right - 1, y);
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%i", sign * a);
    // Leaves one character's width free at the right edge; "-50" starts four widths before it.
    TextAt(dc, s.traceRect.right - (n + 1) * cw, y - ch / 2, text);
  }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

// One call makes one pass over the channel's overlay specs: pass 0 fills the boxes with brushes,
// pass 1 outlines them with pens.
void DrawPanelOverlay(Monitor& m, HDC dc, const MonitorChannel& c, int pass) {
  const MonitorState& s = m.st;
  if (!s.panelSync || c.overlaySpecs[0] == 0) return;
  static const COLORREF kFixed[4] = {RGB(0, 255, 255), RGB(255, 0, 255), RGB(255, 0, 0), RGB(0, 255, 0)};
  const int half = s.lineHeight * 2 / 3;
  const int top = c.centreY + c.offsetY - half, bottom = c.centreY + c.offsetY + half;
  for (int32_t spec : c.overlaySpecs) {
    const int panel = OverlayPanel(spec);
    if (panel < 0) continue;
    const auto runs = OverlayRuns(s, spec);
    if (runs.empty()) continue;
    // Tools are created on first use and kept for this spec alone, because entries 0 to 5 take
    // their colours from its panel and may differ for the next.
    HGDIOBJ objects[14] = {};  // 0..5 the panel's colours, 10..13 the fixed ones
    auto colour = [&](int object) {
      return object >= 10 ? kFixed[object - 10] : COLORREF(s.panels[panel].panelColors[object]);
    };
    auto tool = [&](int object) -> HGDIOBJ {
      if (!objects[object])
        objects[object] = pass == 0 ? static_cast<HGDIOBJ>(CreateSolidBrush(colour(object)))
                                    : static_cast<HGDIOBJ>(CreatePen(PS_SOLID, 1, colour(object)));
      return objects[object];
    };
    // Rectangle also fills its inside with the current brush; the null brush keeps the outlines
    // hollow.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // Selecting the pen that is already current changes nothing and just yields the handle to
    // restore.
    HGDIOBJ oldPen = SelectObject(dc, GetCurrentObject(dc, OBJ_PEN));
    for (const OverlayRun& r : runs) {
      if (r.object == 14) {  // the current pen, and no fill
        if (pass == 1) Rectangle(dc, r.left, top, r.right + 1, bottom + 1);
        continue;
      }
      if (pass == 0) {
        RECT box{r.left, top, r.right + 1, bottom + 1};
        FillRect(dc, &box, static_cast<HBRUSH>(tool(r.object)));
      } else {
        SelectObject(dc, tool(r.object));
        Rectangle(dc, r.left, top, r.right + 1, bottom + 1);
      }
    }
    // The pens have to leave the DC before the loop below deletes them.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    for (HGDIOBJ o : objects)
      if (o) DeleteObject(o);
  }
}

// Draws the page's marks. Bit 1 of markMode asks for lines, bit 2 for labels, and bit 16 lets the
// text of owner-described marks decide whether they appear. With markMode 0 the annotations are
// not drawn from here either.
void DrawPageMarks(Monitor& m, HDC dc, const uint16_t* words, int32_t n, int32_t step) {
  MonitorState& s = m.st;
  if (s.markMode == 0) return;
  HGDIOBJ oldFont = SelectObject(dc, WindowFont(m));
  HGDIOBJ oldPen = SelectObject(dc, m.colorPens[kMarkPen]);
  SetTextColor(dc, s.colorTable[kMarkLabelColour]);
  SetBkMode(dc, TRANSPARENT);
  const Rect& t = s.traceRect;
  for (const MarkSpot& spot : MarkSpots(s, words, n, step)) {
    const uint16_t v = spot.value;
    char text[260] = {};
    int len = 0;
    bool line = (s.markMode & 1) != 0, label = (s.markMode & 2) != 0;
    // Codes below 0xE000 take the first matching event item that has a name. Without a match len
    // stays 0, so the line is drawn and the label is not.
    if (v < 0xE000) {
      if (label)
        for (const auto& item : s.eventItems)
          if (item.code == v && item.name[0]) {
            len = CopyText(text, sizeof text, item.name);
            break;
          }
    } else if (s.markTextMessage) {
      const bool decide = (s.markMode & 16) != 0;
      if (label || decide) {
        // A position that has an annotation gets a blank as text and the owner is not asked.
        // DrawAnnotations writes the real text there.
        bool annotated = false;
        for (int a = 0; a < std::min(s.annotationCount, kAnnotations); ++a)
          annotated |= s.annotations[a].kind && s.annotations[a].position == spot.index;
        if (annotated) {
          len = CopyText(text, sizeof text, " ");
        } else {
          int32_t at = spot.index;
          // The buffer carries the mark's index to the owner in its first bytes and brings the
          // text back, so the owner's reply replaces the index.
          std::memcpy(text, &at, sizeof at);
          len = int(SendMessageA(static_cast<HWND>(s.hwndOwner), s.markTextMessage, v & 0x1FFF,
                                 reinterpret_cast<LPARAM>(text)));
          // The returned length comes from the owner window, so it is limited to the buffer before
          // the terminator is written at that place.
          len = std::clamp(len, 0, int(sizeof text) - 1);
          text[len] = 0;
        }
      }
      if (decide) line = line && len > 0, label = label && len > 0;
    } else {
      // With no message to ask the owner by, these marks can still have a line.
      label = false;
    }
    if (line) Line(dc, spot.x, t.top + 2, spot.x, t.bottom - 2);
    if (label && len > 0 && spot.labelY >= 0) TextOutA(dc, spot.x + 2, spot.labelY, text, len);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldFont);
  if (s.annotationsOn) DrawAnnotations(m, dc);
}

void DrawAnnotations(Monitor& m, HDC dc) {
  MonitorState& s = m.st;
  if (!s.annotationsOn || s.annotationCount <= 0) return;
  HGDIOBJ oldFont = SelectObject(dc, m.annotationFont ? m.annotationFont : WindowFont(m));
  HGDIOBJ oldPen = SelectObject(dc, m.colorPens[kMarkPen]);
  // Metrics are read after the font is selected, because PlaceAnnotations works with the height
  // and width of the font the text is drawn in.
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SetTextColor(dc, s.annotationColor);
  SetBkMode(dc, TRANSPARENT);
  for (const AnnotationSpot& a : PlaceAnnotations(s, tm.tmHeight, tm.tmAveCharWidth)) {
    // A spot names its annotation by index, since the placed spots need not match the array one
    // for one.
    const Annotation& e = s.annotations[a.entry];
    if (s.ownerWord134) Line(dc, a.x, s.traceRect.top + 2, a.x, s.traceRect.bottom - 2);
    TextOutA(dc, a.x + 1, a.y, e.text, e.length);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldFont);
}

void DrawMemoryError(Monitor& m, HDC dc) {
  static const char kText[] = "!! Draw Memory Error !!";
  HGDIOBJ oldFont = SelectObject(dc, m.captionFont ? m.captionFont : WindowFont(m));
  SetMapMode(dc, MM_ANISOTROPIC);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 0, 0));
  RECT r{m.st.traceRect.left, m.st.traceRect.top, m.st.traceRect.right, m.st.traceRect.bottom};
  // DT_VCENTER takes effect only together with DT_SINGLELINE.
  DrawTextA(dc, kText, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, oldFont);
}

}  // namespace brainwatch::win
