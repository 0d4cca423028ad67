/*
 * Turns monitor state and a caller's item bytes into rectangles, text lines and %TIME slots,
 * without drawing anything. Sample positions become x coordinates through the trace rectangle, and
 * channel values become y coordinates or physical values. Callers pass the result of FreeBand to
 * TimeCursorBracket, and the items from ReadOverlayItems to PlaceOverlayItem. The %TIME functions
 * share one slot table in the state: ClearTimeMarks sets how many slots the page uses,
 * FillTimeMarks writes them and TimeMarkBars reads them back. Input that cannot be placed gives an
 * empty or unshown result.
 */
#include "overlays.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/bytes.h"

namespace brainwatch {

namespace {
// Pixel coordinates made from a caller's values stay far inside 32 bits, so that the
// drawing's own sums cannot overflow; no device is this large.
int32_t Pixel(int64_t v) { return int32_t(std::clamp<int64_t>(v, -(int64_t(1) << 24), int64_t(1) << 24)); }
}  // namespace

Rect Widened(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t d) {
  return Rect{std::min(x0, x1) - d, std::min(y0, y1) - d, std::max(x0, x1) + d, std::max(y0, y1) + d};
}

// Starts one pixel inside the trace, and each shown panel can only narrow it. A panel at top 2
// with height 30 moves the band's top to 33; one lower on the page at top 380 moves its bottom to
// 379.
Band FreeBand(const MonitorState& s, const bool shown[kPanels]) {
  Band b{s.traceRect.top + 1, s.traceRect.bottom - 1};
  for (int p = 0; p < kPanels; ++p) {
    if (!shown[p]) continue;
    const MonitorPanel& panel = s.panels[p];
    if (panel.positionPercent <= 50) b.top = std::max(b.top, panel.panelTop + panel.panelHeight + 1);
    else b.bottom = std::min(b.bottom, panel.panelTop - 1);
  }
  return b;
}

Bracket TimeCursorBracket(const MonitorState& s, const Band& band) {
  Bracket b;
  if (!s.cursorBracket || s.bracketLength <= 0) return b;
  // The sum is made in 64 bits because cursorPos and bracketLength together can exceed 32. A
  // negative x means the page cannot place the sample.
  const int32_t xr = XOfSample(s, int64_t(s.cursorPos) + s.bracketLength);
  if (xr < 0) return b;
  const int32_t x = s.cursorStartX;
  b.shown = true;
  b.bars[0] = Rect{std::min(x, xr), band.top + 2, std::max(x, xr), band.top + 6};
  b.bars[1] = Rect{std::min(x, xr), band.bottom - 6, std::max(x, xr), band.bottom - 2};
  b.bars[2] = Rect{xr, band.top + 2, xr + 1, band.bottom - 2};
  for (int i = 0; i < 3; ++i) b.keep[i] = Widened(b.bars[i].left, b.bars[i].top, b.bars[i].right, b.bars[i].bottom, 1);
  return b;
}

// Count 200 with calEU 50, calVU 400, offsetAD 0 and offsetCal -2 gives 25 - 2 = 23; a value
// offset of 2 x 3 / 4 adds 1.5, so 24.5. A divisor of zero or less drops that last term.
double PhysicalValue(const MonitorChannel& c, int32_t count) {
  double v = double(count - int64_t(c.offsetAD)) * c.calEU / c.calVU + c.offsetCal;
  if (c.valueOffsetScale != 0 && c.valueOffsetDivisor > 0)
    v += double(c.valueOffset) * c.valueOffsetScale / c.valueOffsetDivisor;
  return v;
}

std::vector<ValueLine> CursorValueLines(const MonitorState& s) {
  std::vector<ValueLine> lines;
  if (s.baseRate2 <= 0) return lines;  // no page rate to place the cursor's sample with
  for (int i = 0; i < UsedChannels(s); ++i) {
    const MonitorChannel& c = s.channels[i];
    if (!c.shown || (c.valueMode & 15) == 0 || c.pageCopy.empty() || c.calVU <= 0) continue;
    // The page copy runs at the channel's own rate while the cursor counts in page samples:
    // position 500 at rate 100 on a page of 200 is index 250. The calVU test above also keeps
    // PhysicalValue from dividing by zero.
    const int64_t k = int64_t(c.rate) * s.cursorPos / s.baseRate2;
    if (k < 0 || k >= int64_t(c.pageCopy.size())) continue;
    const int16_t v = c.pageCopy[size_t(k)];
    lines.push_back({i, c.centreY + c.offsetY - s.lineHeight / 2, CursorValueText(v, PhysicalValue(c, v))});
  }
  return lines;
}

int32_t UsedMarkSlots(const MonitorState& s) { return std::clamp(s.markSlots, 0, kTimeMarks); }

std::vector<Rect> TimeMarkBars(const MonitorState& s, int32_t* marked) {
  const int32_t slots = UsedMarkSlots(s);
  std::vector<Rect> bars;
  int32_t count = 0;
  for (const MarkRun& r : MarkRuns(s.timeMarks, slots)) {
    // A run ends where slot last + 1 begins, so adjacent runs share an edge without a gap. With a
    // span of 999 pixels from x 50 and 200 slots, slots 10 to 29 reach from 99 to 199.
    const int64_t span = int64_t(s.traceRect.right) - s.traceRect.left;
    bars.push_back(Rect{int32_t(s.traceRect.left + span * r.first / slots), r.y - 2,
                        int32_t(s.traceRect.left + span * (r.last + 1) / slots), r.y + 3});
    count += r.last - r.first + 1;
  }
  if (marked) *marked = count;
  return bars;
}

Rect DragMarkBar(const MonitorState& s) {
  return Rect{std::min(s.cursorStartX, s.cursorEndX), s.cursorStartY - 2, std::max(s.cursorStartX, s.cursorEndX),
              s.cursorStartY + 3};
}

Point TimeShareOrigin(const MonitorState& s, bool panel1Shown) {
  Point p{s.traceRect.right - 13 * s.charWidth, s.traceRect.top + 2};
  if (panel1Shown) p.y += int32_t(int64_t(s.panels[1].heightPercent) * s.traceRect.bottom / 100 + 1);
  return p;
}

void ClearTimeMarks(MonitorState& s) {
  std::fill(std::begin(s.timeMarks), std::end(s.timeMarks), uint16_t(0));
  s.markedSlots = 0;
  // Twenty slots a second: a 10-s page uses 200, and a longer page stops at the table's size.
  s.markSlots = int32_t(std::clamp<int64_t>(int64_t(s.pageSpanSec) * 20, 0, kTimeMarks));
}

void FillTimeMarks(MonitorState& s, int32_t x0, int32_t x1, uint16_t value) {
  const int32_t slots = UsedMarkSlots(s);
  const int64_t w = TraceWidth(s);
  if (slots <= 0 || w <= 0) return;
  // Both ends are cut off at slot 0, and the start can go no further than one past the last slot,
  // so a drag wholly right of the trace marks nothing. On a trace 1000 wide from x 50 with 200
  // slots, 150 to 249 gives slots 20 to 39, both included.
  const int64_t a = std::max<int64_t>(0, int64_t(slots) * (int64_t(std::min(x0, x1)) - s.traceRect.left) / w);
  const int64_t b = std::max<int64_t>(0, (int64_t(std::max(x0, x1)) - s.traceRect.left) * slots / w);
  // A release right of the trace gives slots past the page: the marking ends at its last slot.
  for (int64_t i = std::min<int64_t>(a, slots); i <= std::min<int64_t>(b, slots - 1); ++i) s.timeMarks[i] = value;
}

// Writes to out only after a channel and a size have been found, so on false the caller's value is
// unchanged.
bool PlaceFixScale(const MonitorState& s, int32_t screenHeight, FixScale& out) {
  const int ch = CalibrationChannel(s);
  if (ch < 0) return false;
  int w = 0, g = 0;
  if (!CalibrationScaleSize(s, s.channels[ch], screenHeight, w, g)) return false;
  out.frame = Rect{Pixel(s.fixScaleX), Pixel(s.fixScaleY), Pixel(int64_t(s.fixScaleX) + w), Pixel(int64_t(s.fixScaleY) + g)};
  char text[48];
  std::snprintf(text, sizeof text, "%iuV", s.fixScaleAmpUv);
  out.amp = text;
  std::snprintf(text, sizeof text, "%1.2fsec", s.fixScaleTimeMs * 0.001);
  out.time = text;
  return true;
}

Rect FixScaleCover(const MonitorState& s, const Rect& frame, int32_t ampWidth, int32_t timeWidth,
                   int32_t timeHeight) {
  Rect r = frame;
  r.right += ampWidth + 4;
  // The bottom is first lowered to a line below the scale's top, so that the amplitude text fits,
  // and only then is the time text's height added. For frame {20,60,70,65}, line height 16 and a
  // time text 14 high, it goes to 78 and then 94.
  r.bottom = std::max(r.bottom, s.fixScaleY + s.lineHeight + 2);
  r.bottom += timeHeight + 2;
  r.right = std::max(r.right, s.fixScaleX + timeWidth + 2);
  return r;
}

std::vector<OverlayItem> ReadOverlayItems(const void* items, size_t count) {
  std::vector<OverlayItem> out;
  if (!items) return out;
  // The caller must supply count x 168 readable bytes. The reads and skips below have to add up to
  // that size (8 + 16 + 16 + 128), or each following item would be read out of step.
  plat::ByteReader in(items, count * kOverlayItemBytes, plat::ByteOrder::Little);
  out.resize(count);
  for (OverlayItem& it : out) {
    it.kind = in.U16();
    it.colour = in.U16();
    it.lineStyle = in.U16();
    in.Skip(2);
    it.channel = in.I32();
    it.rate = in.I32();
    it.start = in.I32();
    it.end = in.I32();
    in.Skip(16);
    in.Bytes(it.text, 128);  // it.text[128] stays 0: an unterminated text ends with its field
  }
  return out;
}

// Kinds 1 to 3 lie on a channel; 10 and 11 span the trace's height; 98 and 99 are 5-pixel strips
// for which the channel field is a distance from the trace's top or bottom.
OverlayShape PlaceOverlayItem(const MonitorState& s, const OverlayItem& item, bool texts) {
  OverlayShape shape;
  if (item.colour > 15 || s.pageSamples <= 0) return shape;
  const Rect& t = s.traceRect;
  const int64_t w = TraceWidth(s);
  const int32_t xs = Pixel(t.left + int64_t(item.start) * w / s.pageSamples);
  const int32_t xe = Pixel(t.left + w * item.end / s.pageSamples);
  const int32_t d = Pixel(item.channel);
  switch (item.kind) {
    case 1:
    case 2:
    case 3: {
      if (item.channel < 0 || item.channel >= UsedChannels(s)) return shape;
      const MonitorChannel& c = s.channels[item.channel];
      if (!c.shown || c.colorIndex == 0) return shape;
      if (item.kind == 1) {
        const int32_t y = c.centreY + c.offsetY + c.levelShift;
        shape.draw = OverlayShape::kFill;
        shape.r = Rect{xs, y - 2, xe, y + 2};
        shape.textBase = y + 2;
        break;
      }
      if (c.pageCopy.empty() || s.baseRate2 <= 0) return shape;
      const int64_t n = int64_t(c.pageCopy.size());
      const int64_t i0 = int64_t(item.rate) * item.start / s.baseRate2;
      const int64_t i1 = int64_t(item.rate) * item.end / s.baseRate2;
      // The end index must lie inside the copy although the scan stops before it, so an item
      // ending exactly at the copy's end is not drawn.
      if (i0 < 0 || i1 >= n || i0 >= n) return shape;
      const int16_t* x = c.pageCopy.data();
      // Starting from the first sample gives an item of no length a valid range too.
      int32_t lo = x[i0], hi = x[i0];
      for (int64_t i = i0 + 1; i < i1; ++i) lo = std::min<int32_t>(lo, x[i]), hi = std::max<int32_t>(hi, x[i]);
      const int32_t ref = BaselineRef(c, x, int32_t(n));
      shape.draw = item.kind == 2 ? OverlayShape::kOutline : OverlayShape::kFill;
      shape.r = Rect{xs, SampleY(c, hi, ref), xe, SampleY(c, lo, ref)};
      shape.textBase = shape.r.bottom;
      break;
    }
    case 10:
    case 11:
      shape.draw = item.kind == 10 ? OverlayShape::kOutline : OverlayShape::kFill;
      shape.r = Rect{xs, t.top + 4, xe, t.bottom - 4};
      return shape;
    case 98:
      shape.draw = OverlayShape::kFill;
      shape.r = Rect{xs, t.top + d, xe, t.top + d + 5};
      return shape;
    case 99:
      shape.draw = OverlayShape::kFill;
      shape.r = Rect{xs, t.bottom - d - 5, xe, t.bottom - d};
      return shape;
    default: return shape;
  }
  // Only kinds 1 to 3 get here, the others having returned. Empty pieces between commas are kept
  // as blank lines.
  if (texts && shape.textBase > 0 && item.text[0]) {
    const char* p = item.text;
    while (true) {
      const char* comma = std::strchr(p, ',');
      shape.lines.emplace_back(p, comma ? size_t(comma - p) : std::strlen(p));
      if (!comma) break;
      p = comma + 1;
    }
  }
  return shape;
}

}  // namespace brainwatch
