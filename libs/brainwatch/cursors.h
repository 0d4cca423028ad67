// Geometry of the cursors drawn over a page: sample/x conversion, the time cursor's
// value box, the %TIME runs and share, the calibration scale's size and the value text.
// Plain functions, so that the window only draws what these answer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "state.h"

namespace brainwatch {

// Page sample under x over the page span's samples, within 0..R - 1 (0 when R is 0).
int32_t SampleAtX(const MonitorState& s, int x);
// x of a page sample, at most the trace's right; -1 when the page span has no samples.
int32_t XOfSample(const MonitorState& s, int64_t i);
// left + a x W / b; -1 when b <= 0.
int32_t XOfFraction(const MonitorState& s, int64_t a, int64_t b);

// The time cursor's value box: right of the line when more than ten characters fit
// before the client's right edge, else left of it.
struct Span {
  int32_t left, right;
};
Span ValueBox(int cursorX, int clientRight, int charWidth);

// Maximal runs of slots holding the same non-zero y.
struct MarkRun {
  int first, last;
  uint16_t y;
};
std::vector<MarkRun> MarkRuns(const uint16_t* marks, int slots);
// "%TIME=" share of marked slots; slots of 0 give 0 %.
std::string TimeShareText(const uint16_t* marks, int slots, int* marked = nullptr);

// Width and height in pixels of the calibration scale drawn for channel c; false when
// the channel's sensitivity or the screen's millimetres would be divided by zero.
bool CalibrationScaleSize(const MonitorState& s, const MonitorChannel& c, int screenHeight, int& w, int& g);
// The first shown EEG channel, which the calibration scale is drawn for; -1 without one.
int CalibrationChannel(const MonitorState& s);

// The time cursor's text for a sample already converted to a physical value.
std::string CursorValueText(int16_t raw, double physical);

}  // namespace brainwatch
