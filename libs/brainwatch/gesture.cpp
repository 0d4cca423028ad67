/*
 * Turns pointer positions and times into gestures and number codes, and converts between x and
 * page samples, time mark slots and channels. DecideGesture only answers the gesture; the caller
 * has to store it in the GestureTrack for the next call to build on.
 */
#include "gesture.h"

#include <algorithm>

namespace brainwatch {

int EdgeClick(int x, int clientRight, bool shift) {
  if (x < 2) return shift ? 102 : 104;
  if (x >= clientRight - 2) return shift ? 103 : 105;
  return 0;
}

int DecideGesture(const GestureTrack& g, uint32_t now, int x, int y, bool gesturesOn, bool scaleDrag) {
  const uint32_t elapsed = now - g.downTick;  // wraps with the tick count
  // Besides delaying the decision, this keeps elapsed from being zero in the divisions below.
  if (elapsed < 100) return g.gesture;
  const int dx = x - g.downX, dy = y - g.downY;
  const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  if (g.gesture == kUndecided) {
    if (elapsed >= 200 || !gesturesOn || scaleDrag) return kCursorDrag;
    const int64_t vSpeed = int64_t(ady) * 1000 / elapsed, hSpeed = int64_t(adx) * 1000 / elapsed;
    // Speeds are pixels per 1000 ticks: 6 pixels down and 1 across in 150 ticks make 40, a
    // kMagDrag.
    if (adx <= 2 && vSpeed >= 30) return kMagDrag;
    if (ady <= 3 && hSpeed >= 20) return kPagingDrag;
    if (ady > 3 && hSpeed >= 100) return dx > 0 ? kFlickRight : kFlickLeft;
    return kUndecided;
  }
  // A flick held for 400 ticks becomes the value two above it, so the order of the enum matters.
  if ((g.gesture == kFlickRight || g.gesture == kFlickLeft) && elapsed >= 400) return g.gesture + 2;
  return g.gesture;
}

int PagingStep(GestureTrack& g, int x, int traceWidth, int32_t pageSpanSec) {
  if (pageSpanSec <= 0) return 0;
  const int step = traceWidth / pageSpanSec;
  if (step <= 0) return 0;
  if (x - g.downX >= step) {
    // Moving the start by one step, not to x, keeps the remainder: with step 100, a drag of 250
    // answers 102 twice and leaves 50.
    g.downX += step;
    return 102;
  }
  if (g.downX - x >= step) {
    g.downX -= step;
    return 103;
  }
  return 0;
}

int GestureRelease(int gesture) {
  switch (gesture) {
    case kFlickRight: return 100;
    case kFlickLeft: return 101;
    case kMagDrag: return 11;
    default: return 0;
  }
}

int32_t PageSampleAt(const MonitorState& s, int x) {
  const int64_t width = int64_t(s.traceRect.right) - s.traceRect.left + 1;
  if (s.pageSamples <= 0 || width <= 0) return 0;
  int64_t v = (int64_t(x) - s.traceRect.left) * s.pageSamples / width;
  v = std::clamp<int64_t>(v, 0, s.pageSamples - 1);
  return static_cast<int32_t>(v);
}

int32_t PageSampleX(const MonitorState& s, int64_t sample) {
  const int64_t width = int64_t(s.traceRect.right) - s.traceRect.left;
  int64_t x = s.traceRect.left;
  if (s.pageSamples > 0) x += (width + 1) * sample / s.pageSamples;
  return static_cast<int32_t>(std::min<int64_t>(x, s.traceRect.right));
}

bool TimeMarkSlots(const MonitorState& s, int x0, int x1, int slots, int& first, int& last) {
  const int64_t width = int64_t(s.traceRect.right) - s.traceRect.left + 1;
  if (slots <= 0 || width <= 0) return false;
  // Sorting the ends lets the drag run either way: over 1000 pixels and 10 slots, 750 back to 220
  // gives 2 and 7.
  const int64_t lo = std::min(x0, x1) - int64_t(s.traceRect.left), hi = std::max(x0, x1) - int64_t(s.traceRect.left);
  int64_t f = slots * lo / width, g = hi * slots / width;
  // A release right of the trace area would name slots past the table: cut them back.
  f = std::clamp<int64_t>(f, 0, slots - 1);
  g = std::clamp<int64_t>(g, 0, slots - 1);
  first = static_cast<int>(f);
  last = static_cast<int>(g);
  return true;
}

int ChannelAt(MonitorState& s, int x, int y) {
  s.menuChannel = -1;
  int n = 0;
  for (int i = 0; i < UsedChannels(s); ++i) n += s.channels[i].shown && s.channels[i].colorIndex;
  if (n == 0) return -1;
  const int h = s.traceRect.bottom - s.traceRect.top + 1 - 2 * s.traceMargin;
  const bool inside = x >= s.traceRect.left && x <= s.traceRect.right;
  int ordinal = 0, candidate = -1, candidateOrdinal = -1;
  for (int i = 0; i < UsedChannels(s); ++i) {
    const MonitorChannel& c = s.channels[i];
    if (!c.shown || !c.colorIndex) continue;
    const int line = c.centreY + (s.positionAdjust ? c.offsetY : 0);
    const int d = y - line < 0 ? line - y : y - line;
    // With h 600 and two channels, a distance up to 75 settles it at once; up to 150 is only a
    // candidate, which a later channel can replace. The answer counts drawn channels only, while
    // menuChannel keeps the real index.
    if (inside && d <= h / (4 * n)) {
      s.menuChannel = i;
      return ordinal;
    }
    if (inside && d <= h / (2 * n)) candidate = i, candidateOrdinal = ordinal;
    ++ordinal;
  }
  s.menuChannel = candidate;
  return candidateOrdinal;
}

}  // namespace brainwatch
