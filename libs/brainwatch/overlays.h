// What the cursors and the caller's overlay items look like on a page: the free band
// between the event panels, the time cursor with its window bracket and value texts, the
// %TIME bars and share, the calibration scale's frame and texts, and each overlay item's
// shape. Plain functions over the state; overlay_draw.cpp only draws what they answer.
// Rectangles to fill or restore are right- and bottom-exclusive, as the system fills them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cursors.h"
#include "layout.h"
#include "state.h"

namespace brainwatch {

// The rectangle through two corners, normalised and widened by d on every side.
Rect Widened(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t d);

// The band between the visible event panels: starts below each shown panel placed at
// 50 % or higher on the page, ends above each one placed lower. shown[p]: panel p's window
// exists and is visible.
struct Band {
  int32_t top, bottom;
};
Band FreeBand(const MonitorState& s, const bool shown[kPanels]);

// The time cursor's window bracket: the top and bottom bars and the end line (to fill),
// nothing when the bracket is off, its length not positive or the page has no samples.
struct Bracket {
  bool shown = false;
  Rect bars[3];  // top bar, bottom bar, end line
  Rect keep[3];  // each widened by one pixel, restored before the next drawing
};
Bracket TimeCursorBracket(const MonitorState& s, const Band& band);

// The time cursor's value texts: one per shown channel with a text mode, a page copy and a
// positive calibration, whose copy holds the cursor's sample.
struct ValueLine {
  int channel;
  int32_t y;
  std::string text;
};
std::vector<ValueLine> CursorValueLines(const MonitorState& s);
// The physical value of a count (the value offset term included); calVU must be positive.
double PhysicalValue(const MonitorChannel& c, int32_t count);

// %TIME marking: the bars of the marked runs and the number of marked slots.
std::vector<Rect> TimeMarkBars(const MonitorState& s, int32_t* marked);
// Slots in use, never more than the table holds.
int32_t UsedMarkSlots(const MonitorState& s);
// The bar being dragged while marking (timeMarkMode 1).
Rect DragMarkBar(const MonitorState& s);
// Top left of the share text; panel1Shown: event panel 1's window exists and is visible.
Point TimeShareOrigin(const MonitorState& s, bool panel1Shown);
// BWM_CLEARMARKS.
void ClearTimeMarks(MonitorState& s);
// The release of a %TIME drag: the slots under x0..x1 (either order) get value (0 erases).
// Slots left of the trace start at 0 and those right of it end at the last slot in use.
void FillTimeMarks(MonitorState& s, int32_t x0, int32_t x1, uint16_t value);

// The calibration scale: its frame and its two texts ("%iuV" and "%1.2fsec").
struct FixScale {
  Rect frame;  // (fixScaleX, fixScaleY) to (fixScaleX + w, fixScaleY + g)
  std::string amp, time;
};
bool PlaceFixScale(const MonitorState& s, int32_t screenHeight, FixScale& out);
// The area the scale covers with its texts (for erasing), from the texts' extents.
Rect FixScaleCover(const MonitorState& s, const Rect& frame, int32_t ampWidth, int32_t timeWidth,
                   int32_t timeHeight);

// One caller's overlay item as read from its 168 bytes; the text always terminated.
struct OverlayItem {
  uint16_t kind = 0, colour = 0, lineStyle = 0;
  int32_t channel = 0, rate = 0, start = 0, end = 0;
  char text[129] = {};
};
constexpr size_t kOverlayItemBytes = 168;
std::vector<OverlayItem> ReadOverlayItems(const void* items, size_t count);

// Where an item is drawn: filled or outlined rectangle, and its text lines from textBase.
struct OverlayShape {
  enum Kind { kNone, kFill, kOutline } draw = kNone;
  Rect r;
  int32_t textBase = 0;
  std::vector<std::string> lines;  // empty unless texts are asked for
};
OverlayShape PlaceOverlayItem(const MonitorState& s, const OverlayItem& item, bool texts);

}  // namespace brainwatch
