// Geometry of a page drawn somewhere other than the screen (a metafile or the caller's device
// context): its size, the strips laid over the whole height, and the screen geometry kept
// aside and put back, so that output never changes what the window shows.
#pragma once
#include <cstdint>
#include <vector>

#include "state.h"

namespace brainwatch {

struct PrintSize {
  int32_t w, h;
};
// Width: the given one, or baseRate x 5; height: the given one, or the width in the trace
// rectangle's proportions (the width itself while the rectangle has no width).
PrintSize PrintoutSize(const MonitorState& s, uint16_t width, uint16_t height);

// Pixels per count in a metafile of height h: calEU x (calSizeMm / crtHeightMm x h) x Mag /
// (calVU x sens x 0.001); 0 when the calibration is unusable.
float PrintScale(const MonitorState& s, const MonitorChannel& c, int32_t h);

// The geometry a printout changes while it draws.
struct ScreenGeometry {
  Rect traceRect, calBarRect;
  struct Channel {
    int32_t centreY, levelShift, lastX, lastY;
    float scale;
    Rect labelRect;  // the label drag handle on the screen
  };
  std::vector<Channel> channels;  // channels 0 .. UsedChannels - 1
};
ScreenGeometry SaveGeometry(const MonitorState& s);
void RestoreGeometry(MonitorState& s, const ScreenGeometry& g);

// Sets traceRect to (0, 0, w, h) (keeping the screen's in savedTraceRect) and lays the shown
// channels in equal strips over the whole height; printScale: the metafile's scale, else the
// screen's. Answers the number of shown channels.
int LayoutPrintout(MonitorState& s, int32_t w, int32_t h, bool printScale);

// The calibration bar of a printed page: one second wide, calSizeMm of the screen high in
// the page's proportion. False when it is not drawn.
struct PrintedBar {
  int32_t left, right, bottom, top;  // the horizontal line runs left..right at bottom
};
bool PrintedCalBar(MonitorState& s, int32_t screenHeight, PrintedBar& bar);

}  // namespace brainwatch
