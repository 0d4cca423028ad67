// A report text laid into its cell: what fits stays where the blocks always put it, a label too
// wide for its cell goes onto two lines when the cell is tall enough, else into a smaller font.
#include "plugins/stagewise/views/cellfit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mbcs.h"

namespace stagewise {
namespace {

// A font of 10 units per single-byte character, 20 per double-byte one, 20 high, scaled as a
// smaller font of the same face would be.
TextExtent Measure(const std::string& text, int32_t percent) {
  int32_t w = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (plat::IsLeadByte932(static_cast<uint8_t>(text[i])) && i + 1 < text.size()) {
      w += 20;
      ++i;
    } else {
      w += 10;
    }
  }
  return TextExtent{w * percent / 100, 20 * percent / 100};
}

TEST(FitCellText, FitsStayLargeTooWideBreakWhenTallEnoughElseShrink) {
  struct Line {
    int32_t x, y;
    const char* text;
  };
  struct Case {
    const char* what;
    const char* text;
    PageRect cell;
    int32_t percent;
    std::vector<Line> lines;
  };
  const Case cases[] = {
      {"fits: centred as one line", "Awakenings", {0, 0, 200, 100}, 100, {{50, 40, "Awakenings"}}},
      {"fits: odd spaces round toward zero", "abc", {3, 7, 154, 40}, 100, {{63, 13, "abc"}}},
      {"fits: wider than its cell's half a blank each side is too wide", "Awakenings", {0, 0, 105, 100}, 95,
       {{5, 40, "Awakenings"}}},
      {"too wide, tall cell: the most even two lines", "Wake after sustained sleep (min)", {0, 0, 240, 60}, 100,
       {{20, 10, "Wake after sustained"}, {65, 30, "sleep (min)"}}},
      {"too wide, low cell: a smaller font on two lines", "Wake after sustained sleep (min)", {0, 0, 240, 30}, 75,
       {{45, 0, "Wake after sustained"}, {79, 15, "sleep (min)"}}},
      {"too wide, lower cell: a smaller font on one line", "Wake after sustained sleep (min)", {0, 0, 240, 25}, 70,
       {{8, 5, "Wake after sustained sleep (min)"}}},
      {"Japanese: broken between characters", "睡眠後覚醒時間（分）", {0, 0, 150, 60}, 100,
       {{25, 10, "睡眠後覚醒"}, {25, 30, "時間（分）"}}},
      {"no break and no room: a smaller font", "final awakening", {100, 0, 250, 30}, 90,
       {{107, 6, "final awakening"}}},
      {"nothing fits: the smallest font", "Wake after sustained sleep (min)", {0, 0, 60, 12}, kSmallestTextPercent,
       {{-50, 1, "Wake after sustained sleep (min)"}}},
      {"empty", "", {0, 0, 10, 10}, 100, {{5, -5, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FittedCellText fit = FitCellText(c.text, c.cell, Measure);
    EXPECT_EQ(fit.percent, c.percent);
    ASSERT_EQ(fit.lines.size(), c.lines.size());
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(fit.lines[i].text, c.lines[i].text);
      EXPECT_EQ(fit.lines[i].x, c.lines[i].x) << i;
      EXPECT_EQ(fit.lines[i].y, c.lines[i].y) << i;
    }
  }
}

// A line of a head stacked in rows lower than a line keeps within its own cell's height: the
// largest smaller scale that fits it on one line, centred; one that fits stays as it was.
TEST(FitCellText, AHeadLineKeepsWithinItsHeight) {
  struct Case {
    const char* text;
    PageRect cell;
    int32_t percent, y;
  };
  const Case cases[] = {{"300 min -", {0, 0, 200, 14}, 70, 0},
                        {"300 min -", {0, 10, 200, 30}, 100, 10},
                        {"final awakening", {0, 0, 200, 17}, 85, 0},
                        {"final awakening", {0, 0, 150, 19}, 90, 0},
                        {"x", {0, 0, 100, 4}, kSmallestTextPercent, -3}};
  for (const Case& c : cases) {
    const FittedCellText fit = FitCellText(c.text, c.cell, Measure, true);
    EXPECT_EQ(fit.percent, c.percent) << c.text << " " << c.cell.bottom;
    ASSERT_EQ(fit.lines.size(), 1u);
    EXPECT_EQ(fit.lines[0].y, c.y) << c.text << " " << c.cell.bottom;
  }
}

// Every text that fits its cell is placed exactly as the blocks placed it before: measured as
// one line at full size, x = left + (width - text width) / 2, y = top + (height - text height) / 2.
TEST(FitCellText, WhatFitsIsPlacedAsBefore) {
  const char* texts[] = {"4.0", "Lights off", "Total sleep time (min)", "睡眠時間（分）", "St.3+4", "N/A"};
  const PageRect cells[] = {{0, 0, 400, 50}, {17, 33, 298, 91}, {-5, -5, 300, 10}, {1000, 2000, 1331, 2047}};
  for (const char* t : texts) {
    for (const PageRect& r : cells) {
      const TextExtent m = Measure(t, 100);
      if (m.width + 10 > r.right - r.left) continue;
      const FittedCellText fit = FitCellText(t, r, Measure);
      ASSERT_EQ(fit.lines.size(), 1u) << t;
      EXPECT_EQ(fit.percent, 100);
      EXPECT_EQ(fit.lines[0].x, r.left + (r.right - r.left - m.width) / 2) << t;
      EXPECT_EQ(fit.lines[0].y, r.top + (r.bottom - r.top - m.height) / 2) << t;
    }
  }
}

}  // namespace
}  // namespace stagewise
