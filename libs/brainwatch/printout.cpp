/*
 * Works out the size, trace scales, strip positions and calibration bar of a page drawn off
 * screen, by changing the live MonitorState. SaveGeometry therefore has to run before
 * LayoutPrintout, and RestoreGeometry after the drawing. PrintedCalBar comes after LayoutPrintout,
 * since it compares the page's traceRect with the screen's in savedTraceRect.
 */
#include "printout.h"

#include <algorithm>

#include "layout.h"

namespace brainwatch {

namespace {
using Wide = long double;

// NaN gives 0 and the range is clamped first, because converting either case directly is
// undefined; the fraction is dropped, so 29.09 gives 29.
int32_t Trunc(Wide v) {
  if (!(v == v)) return 0;
  return int32_t(std::clamp<Wide>(v, INT32_MIN, INT32_MAX));
}
}  // namespace

PrintSize PrintoutSize(const MonitorState& s, uint16_t width, uint16_t height) {
  PrintSize p{width, height};
  if (p.w == 0) p.w = int32_t(std::clamp<int64_t>(int64_t(s.baseRate) * 5, 0, INT32_MAX));
  if (p.h == 0) {
    const int64_t dx = int64_t(s.traceRect.right) - s.traceRect.left, dy = int64_t(s.traceRect.bottom) - s.traceRect.top;
    // dx and dy are edge differences without the + 1: edges 0..799 by 0..399 at width 1000 give
    // 1000 x 399 / 799 = 499.
    p.h = dx > 0 ? int32_t(std::clamp<int64_t>(p.w * dy / dx, 0, INT32_MAX)) : p.w;
  }
  return p;
}

float PrintScale(const MonitorState& s, const MonitorChannel& c, int32_t h) {
  if (s.crtHeightMm <= 0 || c.calVU == 0 || c.sens == 0) return 0;
  // Mark channels ignore the magnification, and a magDen of 0 counts as 1/1.
  const Wide mag = (!c.isMark && s.magDen != 0) ? Wide(s.magNum) / s.magDen : 1;
  return float(Wide(c.calEU) * (Wide(s.calSizeMm) / s.crtHeightMm * h) * mag / (Wide(c.calVU) * c.sens * 0.001L));
}

ScreenGeometry SaveGeometry(const MonitorState& s) {
  ScreenGeometry g;
  g.traceRect = s.traceRect;
  g.calBarRect = s.calBarRect;
  g.channels.reserve(size_t(UsedChannels(s)));
  for (int i = 0; i < UsedChannels(s); ++i) {
    const MonitorChannel& c = s.channels[i];
    g.channels.push_back({c.centreY, c.levelShift, c.lastX, c.lastY, c.scale, c.labelRect});
  }
  return g;
}

void RestoreGeometry(MonitorState& s, const ScreenGeometry& g) {
  s.traceRect = g.traceRect;
  s.calBarRect = g.calBarRect;
  for (size_t i = 0; i < g.channels.size() && i < size_t(kChannels); ++i) {
    MonitorChannel& c = s.channels[i];
    const ScreenGeometry::Channel& k = g.channels[i];
    c.centreY = k.centreY, c.levelShift = k.levelShift, c.lastX = k.lastX, c.lastY = k.lastY, c.scale = k.scale;
    c.labelRect = k.labelRect;
  }
}

int LayoutPrintout(MonitorState& s, int32_t w, int32_t h, bool printScale) {
  s.savedTraceRect = s.traceRect;
  s.traceRect = {0, 0, w, h};
  return StackShownChannels(s, h, [&](MonitorChannel& c, int32_t centre) {
    c.centreY = centre;
    // The scale is set first so that LevelShift is given the new one.
    if (printScale) c.scale = PrintScale(s, c, h);
    c.levelShift = LevelShift(c);
  });
}

bool PrintedCalBar(MonitorState& s, int32_t screenHeight, PrintedBar& bar) {
  const Rect& t = s.traceRect;
  const int64_t savedHeight = int64_t(s.savedTraceRect.bottom) - s.savedTraceRect.top + 1;
  if (s.pageSpanSec <= 0 || s.crtHeightMm <= 0 || s.magDen == 0 || savedHeight <= 0) return false;
  const int32_t f = TraceWidth(s) / s.pageSpanSec;
  const float ratio = float(Wide(s.calSizeMm) * s.magNum / (Wide(s.crtHeightMm) * s.magDen));
  const int32_t h = Trunc(Wide(screenHeight) * TraceHeight(s) * ratio / savedHeight);
  bar = {t.right - f - 10, t.right - 10, t.bottom - 10, t.bottom - h - 10};
  // This overwrites the screen's rectangle, which comes back through RestoreGeometry.
  s.calBarRect = {t.right - f - 10, t.bottom - h - 10, t.right - 8, t.bottom - 10};
  return true;
}

}  // namespace brainwatch
