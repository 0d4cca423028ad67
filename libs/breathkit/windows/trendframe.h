// What the bio, spectrum and Pes graphs share beyond the frame: the plot of a trend graph, its
// background, axes, title and hour marks, and a class procedure that answers some messages
// before the frame does.
#pragma once
#include <windows.h>

#include <string>

#include "graphframe.h"

namespace breathkit::win {

struct TrendPlot {
  int32_t L, G, right, B, width, height;
};
// The plot inside rect: from the label column, below the top band (and extraTop more), above
// the bottom band and one pixel.
TrendPlot TrendLayout(const Metrics& m, const RECT& rect, int32_t extraTop);
// The cached picture's white and cream (screen only), the closed frame of the print layout, the
// axes, the title and the hour marks (ticks tickHeight high on screen, lineHeight / 3 in print).
void TrendBase(HDC dc, const RESPINFO& r, const TrendPlot& p, const Metrics& m, const RECT& rect, DrawMode mode,
               const std::string& title, int32_t tickHeight);
int32_t TextExtent(HDC dc, const std::string& t);
// The "Color" submenu (1300-1303), and a separator with "Trend Image Copy" (1154) and
// "Trend Data Text Copy" (1155).
void AppendColourMenu(HMENU menu);
void AppendCopyEntries(HMENU menu);

}  // namespace breathkit::win
