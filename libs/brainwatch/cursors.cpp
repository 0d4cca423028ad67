/*
 * Converts between pixels and page samples, and works out the sizes and texts the cursors are
 * drawn with. The functions read what they are passed and keep no state of their own. SampleAtX
 * and XOfSample share one scale, R samples spread over W columns. Both truncate when dividing, so
 * going from x to a sample and back can land on a neighbouring column.
 */
#include "cursors.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace brainwatch {
namespace {
// W counts both edge columns, as every page mapping does.
int64_t TraceWidth(const MonitorState& s) { return int64_t(s.traceRect.right) - s.traceRect.left + 1; }
int64_t SpanSamples(const MonitorState& s) { return int64_t(s.baseRate2) * s.pageSpanSec; }
// A product of property values that saturates instead of overflowing.
int64_t Times(int64_t a, int64_t b) {
  int64_t r;
  if (!__builtin_mul_overflow(a, b, &r)) return r;
  // Reached on overflow alone, so neither factor is zero and the signs decide which limit is
  // meant.
  return (a < 0) == (b < 0) ? INT64_MAX : INT64_MIN;
}
}  // namespace

int32_t SampleAtX(const MonitorState& s, int x) {
  const int64_t R = SpanSamples(s), W = TraceWidth(s);
  if (R <= 0 || W <= 0) return 0;
  // A column left of the trace gives a negative product and is clamped to 0. With W 1000 and R
  // 2000, the column 998 to the right of the left edge gives sample 1996.
  return static_cast<int32_t>(std::clamp<int64_t>((int64_t(x) - s.traceRect.left) * R / W, 0, R - 1));
}

int32_t XOfSample(const MonitorState& s, int64_t i) {
  const int64_t R = SpanSamples(s);
  if (R <= 0) return -1;
  // A position far before the page stays a coordinate the drawing can still add to.
  return static_cast<int32_t>(std::clamp<int64_t>(s.traceRect.left + TraceWidth(s) * i / R, -(1 << 24), s.traceRect.right));
}

int32_t XOfFraction(const MonitorState& s, int64_t a, int64_t b) {
  if (b <= 0) return -1;
  return static_cast<int32_t>(s.traceRect.left + a * TraceWidth(s) / b);
}

Span ValueBox(int cursorX, int clientRight, int charWidth) {
  if (clientRight - cursorX > 10 * charWidth) return {cursorX, cursorX + 10 * charWidth + 6};
  return {cursorX - 10 * charWidth - 6, cursorX};
}

std::vector<MarkRun> MarkRuns(const uint16_t* marks, int slots) {
  std::vector<MarkRun> runs;
  for (int i = 0; marks && i < slots; ++i) {
    if (marks[i] == 0) continue;
    if (!runs.empty() && runs.back().last == i - 1 && runs.back().y == marks[i]) {
      runs.back().last = i;
    } else {
      runs.push_back({i, i, marks[i]});
    }
  }
  return runs;
}

std::string TimeShareText(const uint16_t* marks, int slots, int* marked) {
  int count = 0;
  for (int i = 0; marks && i < slots; ++i) count += marks[i] != 0;
  if (marked) *marked = count;
  char text[32];
  // Integer division drops the fraction: 1 marked slot of 3 gives 33.
  std::snprintf(text, sizeof text, "%%TIME=%i%%", slots > 0 ? count * 100 / slots : 0);
  return text;
}

int CalibrationChannel(const MonitorState& s) {
  for (int i = 0; i < UsedChannels(s); ++i)
    if (s.channels[i].shown && s.channels[i].signalType == 4) return i;
  return -1;
}

bool CalibrationScaleSize(const MonitorState& s, const MonitorChannel& c, int screenHeight, int& w, int& g) {
  // A mark channel skips the magnification below, so its magDen may be zero.
  if (s.pageSpanSec <= 0 || c.sens <= 0 || s.crtHeightMm <= 0 || (!c.isMark && s.magDen == 0)) return false;
  w = static_cast<int>(std::clamp<int64_t>(TraceWidth(s) * s.fixScaleTimeMs / (int64_t(s.pageSpanSec) * 1000), -(1 << 24), 1 << 24));
  // The inner division truncates before the amplitude multiplies it, so regrouping the factors
  // would change the height.
  int64_t h = Times(Times(int64_t(screenHeight), s.calSizeMm) / s.crtHeightMm, Times(s.fixScaleAmpUv, 1000)) /
              (int64_t(c.sens) * 5);
  if (!c.isMark) h = Times(h, s.magNum) / s.magDen;
  g = static_cast<int>(std::clamp<int64_t>(h, -(1 << 24), 1 << 24));  // a scale never taller than a device
  return true;
}

std::string CursorValueText(int16_t raw, double physical) {
  if (raw < -32766 || raw == 32767) return "OVER";
  char text[32];
  // The format follows the unrounded value, so -9.999 still gets two decimals and prints as
  // -10.00.
  std::snprintf(text, sizeof text, (physical > -10 && physical < 10) ? "%3.2f" : "%4.1f", physical);
  return text;
}

}  // namespace brainwatch
