// Geometry of a monitor page: the trace rectangle, the channel strips, the vertical scale,
// the sample-to-pixel mapping, the grids and the calibration bar. Plain functions over the
// state, so that what the window draws is tested without a window.
#pragma once
#include <cstdint>
#include <vector>

#include "state.h"

namespace brainwatch {

struct Point {
  int32_t x, y;
};

inline int32_t TraceWidth(const MonitorState& s) { return s.traceRect.right - s.traceRect.left + 1; }
inline int32_t TraceHeight(const MonitorState& s) { return s.traceRect.bottom - s.traceRect.top + 1; }

// The frame inset of a window style: bits 8-11 when either of the two lowest bits is set.
int32_t FrameInset(uint32_t style);

// Trace rectangle, strip centres and per-channel scale (the layout of every rebuild).
// client is the window's client rectangle (right and bottom exclusive, as the system gives
// it); screenHeight is the display's height in pixels.
void LayoutStrips(MonitorState& s, const Rect& client, uint32_t style, int32_t screenHeight);

// Full-scale counts of the converter: 2048, 8192 or 32768.
int32_t FullScaleCounts(int adBits);

// Pixels per count of one channel, as the layout computes it (scaleMode 0 or not).
float ChannelScale(const MonitorState& s, const MonitorChannel& c, int32_t screenHeight);
// levelShift of a channel for its levelValue (0 when unset or the calibration is unusable).
int32_t LevelShift(const MonitorChannel& c);

// x of page sample i (base rate); y of value v with reference ref.
int32_t SampleX(const MonitorState& s, int64_t i);
int32_t SampleY(const MonitorChannel& c, int32_t v, int32_t ref);

// Points of one channel's page polyline: (lastX, lastY), one per sample, then a closing point
// at the right edge; updates lastX/lastY and the value-division segments. divisor <= 0: the
// samples fill the width; > 0: sample i stands at base-rate position i x divisor.
// Answers false (no points) when the mapping has no width to divide by.
bool PageTracePoints(MonitorState& s, MonitorChannel& c, const int16_t* samples, int32_t n, int32_t divisor,
                     std::vector<Point>& out);

// The baseline reference of a channel's page, in counts less the A/D offset (autoBase 1: the
// first sample's, 2: baseline, else 0).
int32_t BaselineRef(const MonitorChannel& c, const int16_t* samples, int32_t n);

// Text of a value-division segment, "%5.1f" or "%2.2f" by its size.
int SegmentText(const MonitorChannel& c, int segment, char* out, int cap);

// Time-grid lines: x (from the client origin) and width 1 or 2.
struct GridLine {
  int32_t x, width;
};
std::vector<GridLine> TimeGridLines(const MonitorState& s);
// Horizontal grid: y of each line.
std::vector<int32_t> HorizontalGridLines(const MonitorState& s);

// Calibration bar height b (pixels) and its rectangle; false when it is not drawn.
bool CalBarGeometry(const MonitorState& s, int32_t screenHeight, int32_t& x0, int32_t& height);

// Epoch boundaries of the page for page-start second s0: x of each and the label centre.
struct EpochLine {
  int32_t x, labelCentre;
  bool drawLine;
};
std::vector<EpochLine> EpochLines(const MonitorState& s, int32_t s0);

// Automatic sensitivity over a channel's page copy: answers true when it changed `sens`
// (and then the channel's scale); a page without enough swing changes nothing. The screen
// height is asked for only when the scale is recomputed: the system answers it slowly.
bool AutoSensitivity(MonitorState& s, MonitorChannel& c, int32_t (*screenHeight)());

}  // namespace brainwatch

namespace brainwatch {

// Panel events drawn over a channel (one overlay word): runs of elements whose masked code
// equals the word's low word, each with the panel colour (or, for the limb-movement panel,
// the fixed colour) of its first element. object: 0..5 a panel colour, 10..13 fixed colours
// cyan, magenta, red, green, 14 the current pen without a fill.
struct OverlayRun {
  int32_t left, right;
  int object;
  bool operator==(const OverlayRun&) const = default;
};
std::vector<OverlayRun> OverlayRuns(const MonitorState& s, int32_t spec);
// Panel whose events an overlay word reads; -1 for words that draw nothing.
int OverlayPanel(int32_t spec);

}  // namespace brainwatch
