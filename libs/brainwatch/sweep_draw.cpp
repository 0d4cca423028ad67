// The live sweep on the window. A block erases and redraws only its own columns of the trace
// layer and shows them; the running values, the sweep cursor and the marks of the sweep are
// drawn straight onto the window, so that they never become part of the page itself.
#include "sweep_draw.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "sweep.h"

namespace brainwatch::win {

namespace {

constexpr int kLinePen = 12;

HFONT WindowFontOf(const Monitor& m) {
  HFONT f = reinterpret_cast<HFONT>(GetWindowLongPtrA(m.self, kLongFont));
  return f ? f : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The cursor glyphs are the same for every monitor: made once per process, kept to its end.
HBITMAP GlyphBitmap(int glyph) {
  static HBITMAP made[4] = {};
  glyph = std::clamp(glyph, 0, 3);
  if (made[glyph]) return made[glyph];
  // Monochrome rows are padded to 16 bits: 28 pixels take 4 bytes. A clear bit takes the text
  // colour (black) and a set bit the background colour (white), which AND leaves alone.
  uint8_t bits[kSweepGlyphHeight * 4];
  const uint32_t* rows = SweepGlyphRows(glyph);
  for (int y = 0; y < kSweepGlyphHeight; ++y) {
    const uint32_t inverted = ~(rows[y] << 4);  // pixel 0 in the top bit, padding white
    for (int b = 0; b < 4; ++b) bits[y * 4 + b] = uint8_t(inverted >> (24 - 8 * b));
  }
  made[glyph] = CreateBitmap(kSweepGlyphWidth, kSweepGlyphHeight, 1, 1, bits);
  return made[glyph];
}

void DrawValueText(HDC dc, const MonitorChannel& c) {
  TextOutA(dc, c.valueTextX, c.valueTextY, c.valueText, int(strnlen(c.valueText, sizeof c.valueText)));
}

// Running values (every valueInterval frames), on the window at the sweep position x1.
void DrawRunningValues(Monitor& m, HDC dc, int32_t x1) {
  MonitorState& s = m.st;
  s.blinkCountdown = 3;
  s.valueCounter = 0;
  HGDIOBJ oldFont = SelectObject(dc, m.valueFont ? m.valueFont : WindowFontOf(m));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SetTextColor(dc, RGB(0, 0, 255));
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < UsedChannels(s); ++i) {
    MonitorChannel& c = s.channels[i];
    if (!c.shown || c.runCount <= 0) continue;
    if (RunningValueText(c)) {
      const bool windowFont = TextMode(c) == 2;
      PlaceValueText(s, c, x1, windowFont ? s.charWidth : tm.tmAveCharWidth, tm.tmHeight);
      DrawValueText(dc, c);
    }
    EndValueRefresh(c);
  }
  SelectObject(dc, oldFont);
}

void RedrawValueTexts(Monitor& m, HDC dc) {
  MonitorState& s = m.st;
  HGDIOBJ oldFont = SelectObject(dc, m.valueFont ? m.valueFont : WindowFontOf(m));
  SetTextColor(dc, RGB(0, 0, 255));
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < UsedChannels(s); ++i) {
    const MonitorChannel& c = s.channels[i];
    if (c.shown && RedrawnTextMode(TextMode(c)) && c.valueText[0]) DrawValueText(dc, c);
  }
  SelectObject(dc, oldFont);
}

// The trace layer's column under the cursor, shown before the calibration bar is drawn again
// so that the bar keeps no gap where the cursor stands.
void ShowCursorColumn(Monitor& m, HDC dc, HDC trace, int32_t x1) {
  const Rect& t = m.st.traceRect;
  BitBlt(dc, x1, t.top, kSweepGlyphWidth, t.bottom - t.top, trace, x1, t.top, SRCCOPY);
}

void DrawSweepCursor(Monitor& m, HDC dc, int32_t x1) {
  MonitorState& s = m.st;
  HBITMAP glyph = GlyphBitmap(NextSweepGlyph(s));
  if (!glyph) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, glyph);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  for (int i = 0; i < UsedChannels(s); ++i) {
    const MonitorChannel& c = s.channels[i];
    if (c.shown && TextMode(c) != 0)
      BitBlt(dc, x1, c.centreY + c.offsetY - 8, kSweepGlyphWidth, kSweepGlyphHeight, mem, 0, 0, SRCAND);
  }
  SelectObject(mem, old);
  DeleteDC(mem);
}

// Step 5: erase the block's columns, draw the sweep line and each shown channel's polyline.
void DrawBlock(Monitor& m, HDC trace, const SweepBlock& b, const SweepColumns& cols) {
  MonitorState& s = m.st;
  const Rect& t = s.traceRect;
  HDC back = CreateCompatibleDC(nullptr);
  HGDIOBJ oldBack = SelectObject(back, m.backBitmap);
  BitBlt(trace, cols.x0, t.top, cols.x1 + 2 - cols.x0, TraceHeight(s), back, cols.x0, t.top, SRCCOPY);
  SelectObject(back, oldBack);
  DeleteDC(back);
  HGDIOBJ oldPen = SelectObject(trace, m.colorPens[kLinePen]);
  if (s.sweepLine) {
    MoveToEx(trace, cols.x1, t.top + 2, nullptr);
    LineTo(trace, cols.x1, t.bottom - 2);
  }
  try {
    m.points.reserve(size_t(s.pageSamples) + 128);
    for (int i = 0; i < UsedChannels(s); ++i) {
      MonitorChannel& c = s.channels[i];
      if (!c.shown) continue;
      SweepChannelPoints(s, b, i, m.points);
      m.polyline.resize(m.points.size());
      for (size_t k = 0; k < m.points.size(); ++k) m.polyline[k] = POINT{m.points[k].x, m.points[k].y};
      SelectObject(trace, m.colorPens[c.colorIndex < kColors ? c.colorIndex : 1]);
      if (m.polyline.size() >= 2) Polyline(trace, m.polyline.data(), int(m.polyline.size()));
    }
  } catch (const std::bad_alloc&) {
    DrawMemoryError(m, trace);
  }
  SelectObject(trace, oldPen);
  if (const int code = SweepBaselineDone(s)) PostNotify(m, code);
}

}  // namespace

LRESULT OnAllocSweep(Monitor& m) { return AllocSweep(m.st) ? 1 : 0; }

void OnSetSweepFlag(Monitor& m, WPARAM wp) { SetSweepFlag(m.st, uint64_t(wp)); }

LRESULT OnFeedBlock(Monitor& m, WPARAM wp, const void* frames) {
  MonitorState& s = m.st;
  SweepBlock b;
  const int32_t refused = StoreSweepBlock(s, frames, uint32_t(wp), uint64_t(wp) >> 32, b);
  if (refused) return refused;
  if (b.frames == 0) return s.sweepPos;
  if (!m.traceBitmap) MakeTraceLayer(m);
  const SweepColumns cols = SweepBlockColumns(s, b);
  const Rect& t = s.traceRect;
  const int32_t showX = t.left + cols.showLeft, showW = cols.x1 - showX + 2;
  HDC dc = GetDC(m.self);
  {
    TraceDc trace(m);
    const bool layers = m.traceBitmap && m.backBitmap && trace.get() && m.traceDc;
    if (layers) {
      DrawBlock(m, trace.get(), b, cols);
      if (dc) BitBlt(dc, showX, t.top, showW, TraceHeight(s), trace.get(), showX, t.top, SRCCOPY);
    } else {
      // Without layers there is nothing to draw into; the statistics still follow the block.
      for (int i = 0; i < UsedChannels(s); ++i)
        if (s.channels[i].shown) SweepChannelPoints(s, b, i, m.points);
      if (const int code = SweepBaselineDone(s)) PostNotify(m, code);
    }
    const SweepAdvance a = AdvanceSweep(s, b);
    if (a.stopped) PostNotify(m, BWN_SWEEP6);
    if (a.wrapped) PostNotify(m, BWN_SWEEP5);
    if (a.wrapNotify) PostNotify(m, BWN_SWEEP);
    if (dc) {
      if (a.refreshValues) DrawRunningValues(m, dc, cols.x1);
      const bool cursor = s.sweepMarkers && layers;
      if (cursor) ShowCursorColumn(m, dc, trace.get(), cols.x1);
      const Rect& bar = s.calBarRect;
      const int32_t right = cursor ? std::max(showX + showW, cols.x1 + kSweepGlyphWidth) : showX + showW;
      const bool overBar = showX <= bar.right && right >= bar.left && t.top <= bar.bottom + 1 &&
                           t.bottom >= bar.top && bar.right > bar.left;
      if (overBar) {
        DrawCalBar(m, dc, false);
        RedrawValueTexts(m, dc);
      }
      if (cursor) DrawSweepCursor(m, dc, cols.x1);
      if (s.markChannels) {
        const std::vector<uint16_t> words = SweepMarkWords(s);
        DrawPageMarks(m, dc, words.data(), int32_t(words.size()), 1);
      }
    }
  }
  if (dc) ReleaseDC(m.self, dc);
  return s.sweepPos;
}

}  // namespace brainwatch::win
