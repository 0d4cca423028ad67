// The left-button gestures as plain decisions on injected ticks and positions, so that
// the window procedure only reads the tick count and the pointer and acts on the answer.
#pragma once
#include <cstdint>

#include "state.h"

namespace brainwatch {

enum Gesture : int {
  kUndecided = 0,
  kCursorDrag = 1,
  kMagDrag = 2,
  kPagingDrag = 10,
  kFlickRight = 11,
  kFlickLeft = 12,
  kFlickRightHeld = 13,
  kFlickLeftHeld = 14,
};

// Notification of a press at the trace's edges (104/102 left, 105/103 right), else 0.
int EdgeClick(int x, int clientRight, bool shift);

// One press to its release.
struct GestureTrack {
  uint32_t downTick = 0;
  int downX = 0, downY = 0;
  int gesture = kUndecided;
};

// The state after a move to (x, y) at tick `now`; moves in the first 99 ms change nothing.
int DecideGesture(const GestureTrack& g, uint32_t now, int x, int y, bool gesturesOn, bool scaleDrag);

// A paging drag: answers 102 (rightwards) or 103 (leftwards) and moves downX by one
// second's width, or 0 while the pointer is less than a second away.
int PagingStep(GestureTrack& g, int x, int traceWidth, int32_t pageSpanSec);

// What the release of a gesture posts: 100, 101 for flicks, 11 after a magnification
// drag, 0 otherwise.
int GestureRelease(int gesture);

// Page sample under x, within 0..pageSamples - 1.
int32_t PageSampleAt(const MonitorState& s, int x);
// x of a page sample, at most the right of the trace area.
int32_t PageSampleX(const MonitorState& s, int64_t sample);

// Slots of a %TIME drag from x0 to x1, cut back to 0..slots - 1; false when there are none.
bool TimeMarkSlots(const MonitorState& s, int x0, int x1, int slots, int& first, int& last);

// The strip at a point: sets menuChannel and answers the strip's ordinal, or -1.
int ChannelAt(MonitorState& s, int x, int y);

}  // namespace brainwatch
