// Placement arithmetic of the control group tables.
#pragma once
#include <cstdint>

#include "libs/widgetry/paint_plan.h"

namespace widgetry {

// A negative coordinate counts from the parent's right (x) or bottom (y) client edge.
Point GroupItemPosition(int16_t x, int16_t y, const Rect& client, int offsetLeft, int offsetTop);
// The stored rectangle, right and bottom inclusive, unresolved and without the offset.
Rect GroupItemRect(int16_t x, int16_t y, int16_t width, int16_t height);
// Union that starts empty (an empty accumulator takes the first rectangle whole).
void UnionInto(Rect& acc, bool& any, const Rect& r);

}  // namespace widgetry
