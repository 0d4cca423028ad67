// Drawing the pieces of a hypnogram with GDI: the window's painter and the drawing into a
// caller's device context both put their frames' rows, ticks and scenes on paper through these.
#pragma once
#include <windows.h>

#include "hypgraph_logic.h"

namespace sleepchart::gdi {

// Stage and topic rows: a tick from labelRight - 1 to labelRight + 5 and the short labels
// centred in the label column [labelLeft, labelRight), each labelHalf pixels above and below;
// labels are drawn down to `smallest` pixels, and take `share` percent of the rows' spacing at
// the most where that is less than the font's (see DrawRows in hypdraw.cpp).
void DrawRows(HDC dc, const HypInfo& r, const HypFrame& f, int labelLeft, int labelRight, int stageHalf,
              int smallest = kSmallestRowLabel, int share = 100);
// Time ticks of 4 pixels rising from baseline, labels at labelY.
void DrawTicks(HDC dc, const std::vector<HypTick>& ticks, int baseline, int labelY);
// Transitions with the black pen, then the bars and marks: palette brushes (window), solid
// brushes of the stage colours (a caller's context) or black (monochrome).
enum class Brushes { Palette, Solid, Black };
void DrawScene(HDC dc, const HypInfo& r, const HypScene& scene, Brushes brushes);

// Text centred on one line, without prefixes and without clipping.
void CentredText(HDC dc, const char* text, int l, int t, int r, int b);

}  // namespace sleepchart::gdi
