// How a report text is laid into its cell when it is wider than the cell: a label that does not
// fit on one line is broken onto two lines when the cell is tall enough for them, else drawn in
// a smaller font that fits. A text that fits is placed exactly as the blocks always placed
// it: measured as one line and centred, halves rounded toward zero. Texts are code page 932.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plugins/stagewise/views/reportpage.h"

namespace stagewise {

struct TextExtent {
  int32_t width, height;
};

// The extent of a text drawn as one line in the cell's font scaled to `percent` of its size
// (100: the font as the job gives it).
using TextMeasure = std::function<TextExtent(const std::string& text, int32_t percent)>;

// One line of a fitted text with its top-left corner.
struct PlacedLine {
  int32_t x, y;
  std::string text;
};
struct FittedCellText {
  int32_t percent;  // the font's scale: 100 unless the text had to shrink
  std::vector<PlacedLine> lines;
};

// The smallest scale a text is shrunk to; below it the text is drawn at this scale anyway.
constexpr int32_t kSmallestTextPercent = 50;

// The text laid into `cell`. A text fits a line when its width leaves half a blank free on
// either side. In order of preference: one line at full size; two lines at full size; then
// for each smaller scale (in steps of 5 percent) one line, two lines. Two lines need twice the
// line height within the cell and break where plat::LineBreaks932 allows, the most even break
// that fits winning. Each line is centred on its own, the lines together in the cell's height.
// withinHeight (a line of a head stacked in rows lower than a line): a text higher than the
// cell takes the largest smaller scale at which it fits the cell on one line.
FittedCellText FitCellText(const std::string& text, const PageRect& cell, const TextMeasure& measure,
                           bool withinHeight = false);

}  // namespace stagewise
