#include "layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tables.h"

namespace brainwatch {

namespace {

using Wide = double;  // products and quotients of the mapping are formed in double, stored narrow

template <typename F>
int32_t Trunc(F v) {
  if (!(v == v)) return 0;
  if (v > F(INT32_MAX)) return INT32_MAX;
  if (v < F(INT32_MIN)) return INT32_MIN;
  return int32_t(v);
}

// trunc((first + i x step) / d) for i = 0, 1, 2, ...: one division for the page, then a
// quotient and remainder carried from sample to sample. step >= 0, d > 0.
class Columns {
 public:
  Columns(int64_t first, int64_t step, int64_t d)
      : q_(first / d), r_(first % d), stepQ_(step / d), stepR_(step % d), d_(d) {
    if (r_ < 0) r_ += d_, --q_;  // floor division: 0 <= r < d
  }
  int32_t Next() {
    const int64_t t = q_ + (q_ < 0 && r_ != 0 ? 1 : 0);  // floor back to truncation toward zero
    q_ += stepQ_;
    r_ += stepR_;
    if (r_ >= d_) r_ -= d_, ++q_;
    return int32_t(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX));
  }

 private:
  int64_t q_, r_, stepQ_, stepR_, d_;
};

// Pixels per calibration mark: screen pixels x calSizeMm / crtHeightMm; 0 when unusable.
float MarkPixels(const MonitorState& s, int32_t screenHeight) {
  if (s.crtHeightMm <= 0) return 0;
  return float(Wide(screenHeight) * s.calSizeMm / s.crtHeightMm);
}

float Magnification(const MonitorState& s) {
  if (s.magNum <= 0 || s.magDen <= 0) return 1;
  return float(Wide(s.magNum) / s.magDen);
}

}  // namespace

int32_t FrameInset(uint32_t style) { return (style & 3) ? int32_t((style >> 8) & 15) : 0; }

int32_t FullScaleCounts(int adBits) { return adBits == 12 ? 2048 : adBits == 14 ? 8192 : 32768; }

float ChannelScale(const MonitorState& s, const MonitorChannel& c, int32_t screenHeight) {
  const float p = MarkPixels(s, screenHeight);
  const float mag = c.isMark ? 1.0f : Magnification(s);
  if (s.fullScale <= 0) return 0;
  const float w = float(Wide(FullScaleCounts(s.adBits)) / s.fullScale);
  if (s.scaleMode != 0 && c.calEU >= 1 && c.calVU >= 1 && c.sens >= 1 && s.calSizeMm >= 1)
    return float(Wide(p) * mag / (Wide(c.sens) * s.fullScale * 0.001 * c.calVU / c.calEU) * s.fullScale /
                 s.calSizeMm);
  return float(Wide(p) * mag / w);
}

int32_t LevelShift(const MonitorChannel& c) {
  if (c.levelValue == 0 || c.calEU <= 0) return 0;
  return Trunc((Wide(c.levelValue - Wide(c.offsetCal)) * c.calVU / c.calEU + c.offsetAD) * c.scale);
}

void LayoutStrips(MonitorState& s, const Rect& client, uint32_t style, int32_t screenHeight) {
  const int32_t inset = FrameInset(style);
  // The client rectangle ends before its right and bottom; the trace rectangle holds its last pixels.
  s.traceRect = {client.left + inset, client.top + inset, client.right - 1 - inset, client.bottom - 1 - inset};
  const int32_t u = TraceHeight(s) - 2 * s.traceMargin;
  StackShownChannels(s, u, [&](MonitorChannel& c, int32_t centre) {
    c.centreY = centre + s.traceRect.top + s.traceMargin;
    c.scale = ChannelScale(s, c, screenHeight);
    if (s.scaleMode == 0) c.unitsPerCount = c.calVU != 0 ? float(Wide(c.calEU) / c.calVU) : 0.0f;
    else c.unitsPerCount = c.calVU >= 1 ? float(Wide(c.calEU) / c.calVU) : float(c.calEU * 0.0024390244);
    c.levelShift = LevelShift(c);
  });
}

int32_t SampleX(const MonitorState& s, int64_t i) {
  if (s.pageSamples <= 0) return s.traceRect.left;
  return s.traceRect.left + Trunc(Wide(float(TraceWidth(s))) * i / Wide(float(s.pageSamples)));
}

int32_t SampleY(const MonitorChannel& c, int32_t v, int32_t ref) {
  const int64_t d = int64_t(v) - ref - c.offsetAD;
  // A count below 2^29 times a single-precision scale is exact in double.
  return c.centreY + c.offsetY + c.levelShift - Trunc(double(d) * c.scale);
}

int32_t BaselineRef(const MonitorChannel& c, const int16_t* samples, int32_t n) {
  // Counts are drawn less the A/D offset: the first sample is taken the same way, as the sweep
  // takes its block mean, so that a channel calibrated away from zero (an EDF SpO2 whose 0 %
  // is count -32768) still starts at its strip's centre and not its offset away from it.
  if (c.autoBase == 1) return n > 0 ? int32_t(int64_t(samples[0]) - c.offsetAD) : 0;
  if (c.autoBase == 2) return c.baseline;
  return 0;
}

namespace {

void Segments(MonitorState& s, MonitorChannel& c, const int16_t* x, int32_t n, int32_t ref) {
  const int mode = (c.valueMode >> 4) & 15;
  if (s.valueDivision <= 0 || !s.menuValueDivision || mode < 1 || mode > 6 || n <= 0 || c.calVU == 0) return;
  const int d = std::min<int32_t>(s.valueDivision, kSegments);  // the segment tables hold 50
  const int32_t u = std::max<int32_t>(1, n / s.valueDivision);
  const Wide k = Wide(c.calEU) / c.calVU;
  for (int j = 0; j < d; ++j) {
    const int32_t b = int32_t(int64_t(j) * n / s.valueDivision);
    const int32_t e = std::min<int32_t>(n, b + u);
    int64_t sum = 0, abssum = 0;
    int32_t mn = INT32_MAX, mx = INT32_MIN, rmn = INT32_MAX, rmx = INT32_MIN;
    for (int32_t i = b; i < e; ++i) {
      const int32_t dv = x[i] - c.offsetAD;
      sum += dv;
      abssum += std::abs(dv);
      mn = std::min(mn, dv);
      mx = std::max(mx, dv);
      rmn = std::min<int32_t>(rmn, x[i]);
      rmx = std::max<int32_t>(rmx, x[i]);
    }
    if (b >= e) mn = mx = rmn = rmx = 0;
    int32_t yd;
    switch (mode) {
      case 2: c.segValue[j] = float(Wide(abssum) / u * k + c.offsetCal); yd = mx; break;
      case 3: c.segValue[j] = float(c.calEU * Wide(mn) / c.calVU + c.offsetCal); yd = mn; break;
      case 4: c.segValue[j] = float(c.calEU * Wide(mx) / c.calVU + c.offsetCal); yd = mx; break;
      case 5: c.segValue[j] = float(Wide(rmx - rmn) * k); yd = mx; break;
      default: c.segValue[j] = float(Wide(sum) / u * k + c.offsetCal); yd = mn; break;
    }
    c.segY[j] = c.offsetY + c.levelShift + c.centreY - Trunc((Wide(yd) - ref) * c.scale);
  }
}

}  // namespace

bool PageTracePoints(MonitorState& s, MonitorChannel& c, const int16_t* x, int32_t n, int32_t divisor,
                     std::vector<Point>& out) {
  out.clear();
  if (n < 0 || (divisor <= 0 && n == 0) || (divisor > 0 && s.pageSamples <= 0)) return false;
  const int32_t ref = BaselineRef(c, x, n);
  // x = left + trunc(W x position / d), the product formed before the quotient. W and d are
  // taken as single precision: below 2^24 both are exact, and so is the integer quotient.
  const int32_t w = TraceWidth(s);
  const int64_t step = divisor <= 0 ? 1 : divisor, d = divisor <= 0 ? n : s.pageSamples;
  const int64_t reach = std::abs(int64_t(s.sweepPos)) + int64_t(n) * step;
  const bool exact = w > 0 && w < (1 << 24) && d < (1 << 24) && reach < (int64_t(1) << 38);
  Columns column(exact ? int64_t(w) * s.sweepPos : 0, exact ? int64_t(w) * step : 0, exact ? d : 1);
  out.reserve(size_t(n) + 2);
  out.push_back({c.lastX, c.lastY});
  for (int32_t i = 0; i < n; ++i) {
    const int64_t pos = int64_t(i) * step + s.sweepPos;
    const int32_t dx = exact ? column.Next() : Trunc(Wide(float(w)) * pos / Wide(float(d)));
    out.push_back({s.traceRect.left + dx, SampleY(c, x[i], ref)});
  }
  c.lastX = out.back().x;
  c.lastY = out.back().y;
  out.push_back({s.traceRect.right - 1, c.lastY});
  Segments(s, c, x, n, ref);
  return true;
}

int SegmentText(const MonitorChannel& c, int segment, char* out, int cap) {
  if (segment < 0 || segment >= kSegments || cap <= 0) return 0;
  double v = c.segValue[segment];
  if (((c.valueMode >> 4) & 15) == 6 && c.bandsOn) {  // a position channel names its band
    const double counts = c.calEU != 0 ? std::trunc((v - c.offsetCal) * c.calVU / c.calEU) : 0;
    const char* label = BandLabel(c, int32_t(std::clamp(counts, double(INT32_MIN), double(INT32_MAX))));
    return CopyText(out, cap, label ? label : "");
  }
  if (c.valueOffsetScale != 0 && c.valueOffsetDivisor > 0)
    v += double(c.valueOffset) * c.valueOffsetScale / c.valueOffsetDivisor;
  const int n = std::snprintf(out, size_t(cap), std::fabs(std::trunc(v)) > 10 ? "%5.1f" : "%2.2f", v);
  return std::clamp(n, 0, cap - 1);
}

std::vector<GridLine> TimeGridLines(const MonitorState& s) {
  std::vector<GridLine> lines;
  const int32_t span = s.pageSpanSec, w = TraceWidth(s);
  if (span <= 0 || (s.timeGridMode != 1 && s.timeGridMode != 2)) return lines;
  const int32_t step = span <= 60 ? 1 : 10;
  if (s.timeGridMode == 2 && span <= 60)
    for (int32_t i = 1; i < 5 * span; ++i)
      if (i % 5) lines.push_back({int32_t(int64_t(i) * w / (5 * span)), 1});
  for (int32_t j = 1; j * step < span; ++j) lines.push_back({int32_t(int64_t(j) * step * w / span), 2});
  return lines;
}

std::vector<int32_t> HorizontalGridLines(const MonitorState& s) {
  std::vector<int32_t> ys;
  if (s.horizontalGrid == 1) {
    for (int i = 0; i < UsedChannels(s); ++i)
      if (s.channels[i].shown) ys.push_back(s.channels[i].centreY + s.channels[i].offsetY);
  } else if (s.horizontalGrid >= 2 && s.horizontalGrid <= 16) {
    for (int i = 1; i < s.horizontalGrid; ++i) ys.push_back(s.traceRect.top + i * TraceHeight(s) / s.horizontalGrid);
  }
  return ys;
}

bool CalBarGeometry(const MonitorState& s, int32_t screenHeight, int32_t& x0, int32_t& height) {
  if (s.crtHeightMm <= 0 || s.pageSpanSec <= 0 || s.magDen <= 0) return false;
  x0 = s.traceRect.right - TraceWidth(s) / s.pageSpanSec - 10;
  height = int32_t(int64_t(screenHeight) * s.calSizeMm / s.crtHeightMm * s.magNum / s.magDen);
  return true;
}

std::vector<EpochLine> EpochLines(const MonitorState& s, int32_t s0) {
  std::vector<EpochLine> lines;
  const int32_t e = s.epochSec, span = s.pageSpanSec, w = TraceWidth(s);
  if (e <= 0 || span <= 0) return lines;
  const int32_t half = int32_t(int64_t(w) * e / span / 2);
  for (int64_t b = e - (((s0 % e) + e) % e); b <= int64_t(span) + e && lines.size() < 1000; b += e) {
    const int32_t x = int32_t(b * w / span);
    lines.push_back({x, x - half, x < s.traceRect.right});
  }
  return lines;
}

bool AutoSensitivity(MonitorState& s, MonitorChannel& c, int32_t (*screenHeight)()) {
  const int32_t n = int32_t(c.pageCopy.size());
  if (!s.autoGain || !c.shown || c.typeWord == 0 || s.pageSpanSec < c.typeWord) return false;
  if (c.calVU <= 0 || s.magNum <= 0 || s.magDen <= 0 || n <= 0) return false;
  int32_t part[10];
  for (int k = 0; k < 10; ++k) {
    const int32_t b = int32_t(int64_t(k) * n / 10), e = int32_t(int64_t(k + 1) * n / 10);
    int32_t mn = INT32_MAX, mx = INT32_MIN;
    for (int32_t i = b; i < e; ++i) {
      mn = std::min<int32_t>(mn, c.pageCopy[size_t(i)]);
      mx = std::max<int32_t>(mx, c.pageCopy[size_t(i)]);
    }
    part[k] = b < e ? mx - mn : 0;
  }
  // The two largest swings are dropped: a movement or an electrode pop must not set the gain.
  for (int drop = 0; drop < 2; ++drop) {
    int best = -1;
    for (int k = 0; k < 10; ++k)
      if (part[k] > 0 && (best < 0 || part[k] > part[best])) best = k;
    if (best >= 0) part[best] = 0;
  }
  int64_t e = 0;
  for (int32_t v : part) e += v > 0 ? v : 0;
  if (c.calVU / 20 >= e / 8) return false;
  int32_t sens = Trunc(Wide(s.magDen) * (e / 8) / s.magNum * (Wide(c.calEU) / c.calVU) * 66.666664);
  sens = std::max(sens, c.calEU > 99 ? 2000 : 1000);
  c.sens = sens;
  // The new scale always carries the magnification.
  if (s.crtHeightMm <= 0 || s.fullScale <= 0 || s.calSizeMm <= 0) return true;
  const float p = float(Wide(screenHeight()) * s.calSizeMm / s.crtHeightMm * (Wide(s.magNum) / s.magDen));
  if (c.calEU < 1 || c.calVU < 1)
    c.scale = float(p / (Wide(FullScaleCounts(s.adBits)) / s.fullScale));
  else
    c.scale = float(p / (Wide(s.fullScale) * sens * 0.001 * c.calVU / c.calEU) * s.fullScale / s.calSizeMm);
  c.unitsPerCount = float(Wide(c.calEU) / c.calVU);
  return true;
}

}  // namespace brainwatch

namespace brainwatch {

namespace {

struct OverlayKind {
  int high, panel;
  uint16_t mask;
  bool highByte;
  int base;  // added to the colour index; kFixed: the fixed colours
};
constexpr int kFixed = 100;
constexpr OverlayKind kOverlayKinds[] = {{0, 0, 0x00FF, false, 1}, {1, 1, 0xFF00, true, 1},  {2, 2, 0xFF00, false, kFixed},
                                         {3, 3, 0xFF00, true, 1},  {4, 4, 0xFF00, false, 1}, {5, 5, 0xFF00, true, 1},
                                         {10, 0, 0x0F00, true, -2}};

const OverlayKind* KindOf(int32_t spec) {
  if (spec == 0 || uint32_t(spec) >= 0xB0000) return nullptr;
  for (const OverlayKind& k : kOverlayKinds)
    if (k.high == (spec >> 16)) return &k;
  return nullptr;
}

}  // namespace

int OverlayPanel(int32_t spec) {
  const OverlayKind* k = KindOf(spec);
  return k ? k->panel : -1;
}

std::vector<OverlayRun> OverlayRuns(const MonitorState& s, int32_t spec) {
  std::vector<OverlayRun> runs;
  const OverlayKind* k = KindOf(spec);
  if (!k) return runs;
  const std::vector<uint16_t>& e = s.panels[k->panel].events;
  const int64_t m = int64_t(e.size()), span = s.traceRect.right - s.traceRect.left;
  const uint16_t want = uint16_t(spec & 0xFFFF);
  for (int64_t a = 0; a < m;) {
    if ((e[size_t(a)] & k->mask) != want) {
      ++a;
      continue;
    }
    int64_t b = a;
    while (b + 1 < m && (e[size_t(b + 1)] & k->mask) == want) ++b;
    const int c = k->highByte ? e[size_t(a)] >> 8 : e[size_t(a)] & 0xFF;
    int object = -1;
    if (k->base == kFixed) object = c < 4 ? 10 + c : c == 4 ? 14 : -1;
    else if (c < 5 && k->base + c >= 0) object = k->base + c;
    if (object >= 0)
      runs.push_back({s.traceRect.left + int32_t(a * span / m), s.traceRect.left + int32_t((b + 1) * span / m) - 1, object});
    a = b + 1;
  }
  return runs;
}

}  // namespace brainwatch
