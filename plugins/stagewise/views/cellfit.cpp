#include "plugins/stagewise/views/cellfit.h"

#include "platform/mbcs.h"

namespace stagewise {

namespace {

int32_t Half(int32_t space) { return space / 2; }  // toward zero, as the blocks always centred

}  // namespace

FittedCellText FitCellText(const std::string& text, const PageRect& cell, const TextMeasure& measure,
                           bool withinHeight) {
  const int32_t width = cell.right - cell.left, height = cell.bottom - cell.top;
  const TextExtent whole = measure(text, 100);
  auto oneLine = [&](const TextExtent& m, int32_t percent) {
    return FittedCellText{percent, {{cell.left + Half(width - m.width), cell.top + Half(height - m.height), text}}};
  };
  const int32_t blank = measure(" ", 100).width;
  // Room for a line: the cell less half a blank on either side (the blank of the font in use).
  auto room = [&](int32_t percent) { return width - measure(" ", percent).width; };
  if (text.empty()) return oneLine(whole, 100);
  // A line of a head stacked in rows lower than the font's line keeps within its own line:
  // higher than its cell, it takes the largest smaller scale that fits the cell on one line.
  if (withinHeight && whole.height > height && height > 0) {
    for (int32_t percent = 95; percent >= kSmallestTextPercent; percent -= 5) {
      const TextExtent m = measure(text, percent);
      if (m.height <= height && m.width <= room(percent)) return oneLine(m, percent);
    }
    return oneLine(measure(text, kSmallestTextPercent), kSmallestTextPercent);
  }
  if (whole.width + blank <= width) return oneLine(whole, 100);
  for (int32_t percent = 100; percent >= kSmallestTextPercent; percent -= 5) {
    const TextExtent m = percent == 100 ? whole : measure(text, percent);
    if (percent < 100 && m.width <= room(percent)) return oneLine(m, percent);
    if (2 * m.height > height) continue;
    std::string first, second;
    if (!plat::EvenTwoLines(text, room(percent), [&](const std::string& l) { return measure(l, percent).width; },
                            &first, &second))
      continue;
    const TextExtent e1 = measure(first, percent), e2 = measure(second, percent);
    const int32_t lineHeight = e1.height > e2.height ? e1.height : e2.height;
    const int32_t top = cell.top + Half(height - 2 * lineHeight);
    return FittedCellText{percent,
                          {{cell.left + Half(width - e1.width), top, std::move(first)},
                           {cell.left + Half(width - e2.width), top + lineHeight, std::move(second)}}};
  }
  return oneLine(measure(text, kSmallestTextPercent), kSmallestTextPercent);
}

}  // namespace stagewise
