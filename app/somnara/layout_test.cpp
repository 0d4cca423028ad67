/*
 * Checks the computed window places, the splitter arithmetic, the page-length lists and the row
 * heights with plain numbers, without opening a window. The layout tests start from one 1280 by
 * 900 screen with all percentages at 50, change single inputs and look up the resulting places by
 * control id.
 */
#include "app/somnara/layout.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace somnara {
namespace {

// Keyed by id, so a later place with the same id replaces the earlier one. Looking up an id that
// was not written yields a zeroed Place, which reads as not shown.
std::map<uint16_t, Place> Layout(const LayoutInputs& in) {
  Place p[64];
  size_t n = ComputeLayout(in, p, 64);
  EXPECT_LE(n, 64u);
  std::map<uint16_t, Place> m;
  for (size_t i = 0; i < n; ++i) m[p[i].id] = p[i];
  return m;
}

LayoutInputs Screen() {
  LayoutInputs in{};
  in.width = 1280;
  in.height = 900;
  in.topRow = 28;
  in.bottomRow = 28;
  in.statusHeight = 20;
  in.screenWidth = 1280;
  in.viewHeight = in.splitWidth = in.viewHeight1 = in.splitWidth1 = 50;
  in.crtWidth = 280;
  in.sidePanel = true;
  return in;
}

// Edges are half open: two places that merely touch do not overlap.
bool Overlap(const Place& a, const Place& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(Layout, RowsDoNotOverlapAndStayInside) {
  for (int16_t type : {0, 1}) {
    for (bool full : {false, true}) {
      LayoutInputs in = Screen();
      in.layoutType = type;
      in.fullView = full;
      auto m = Layout(in);
      std::vector<Place> shown;
      // Ids 1 and 2 are the pseudo ids for the side panel and the analysis window; only the fixed
      // children are compared.
      for (auto& [id, p] : m)
        if (p.shown && id > 2) shown.push_back(p);
      for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_GE(shown[i].x, 0) << shown[i].id;
        EXPECT_LE(shown[i].x + shown[i].w, in.width) << shown[i].id;
        EXPECT_LE(shown[i].y + shown[i].h, in.height - in.statusHeight) << shown[i].id;
        for (size_t j = i + 1; j < shown.size(); ++j)
          EXPECT_FALSE(Overlap(shown[i], shown[j])) << type << full << " " << shown[i].id << " " << shown[j].id;
      }
    }
  }
}

TEST(Layout, StackPlacesMonitorBelowAndSplitLeft) {
  LayoutInputs in = Screen();
  auto stack = Layout(in);
  EXPECT_EQ(stack[1022].x, 0);
  // 50 percent of 900 is 450, so the monitor starts at 432.
  EXPECT_EQ(stack[1022].y, 900 - 450 - 20 + 2);
  EXPECT_EQ(stack[1022].w, 1280);
  EXPECT_EQ(stack[1020].limitLow, 150);
  EXPECT_EQ(stack[1020].limitHigh, 810);
  EXPECT_EQ(stack[1109].x, 3 * 64 + 128 + 192 + 640);
  in.layoutType = 1;
  auto split = Layout(in);
  EXPECT_EQ(split[1022].x, 0);
  EXPECT_EQ(split[1022].w, 640);
  EXPECT_EQ(split[1021].x, 640);
  in.fullView = true;
  auto full = Layout(in);
  EXPECT_FALSE(full[1020].shown);
  EXPECT_FALSE(full[1121].shown);
  EXPECT_EQ(full[1022].h, 900 - 28 - 28 - 20 - 3);
  in.fullView = false;
  in.fitPaperWidth = 1;
  in.layoutType = 0;
  in.crtWidth = 400;
  // At a paper width of 400 the monitor shrinks to 960 of the 1280 pixels.
  EXPECT_EQ(Layout(in)[1022].w, 1280 * 300 / 400);
}

// Bar 1020 sets a height percentage and bar 1021 a width percentage, each kept separately for the
// two layouts. Dropping 1020 at 600 gives (900 - 20 - 600 - 2) * 100 / 900 = 30, cut down from
// 30.9; dropping 1021 at 320 gives 320 * 100 / 1280 = 25. An unknown layout or bar is refused and
// changes nothing.
TEST(Layout, SplitterDropsSetThePercentOfTheLayout) {
  struct Case {
    int16_t layout;
    uint16_t bar;
    int32_t p;
    int32_t vh, sw, vh1, sw1;
    bool taken;
  } const cases[] = {
      {0, 1020, 428, 50, 50, 50, 50, true},   // (900 - 20 - 428 - 2) * 100 / 900 = 50
      {0, 1020, 600, 30, 50, 50, 50, true},
      {1, 1020, 600, 50, 50, 30, 50, true},
      {0, 1021, 320, 50, 25, 50, 50, true},
      {1, 1021, 960, 50, 50, 50, 75, true},
      {0, 1020, 2000, 1, 50, 50, 50, true},   // beyond the client: kept at 1 percent
      {0, 1021, -50, 50, 1, 50, 50, true},
      {2, 1021, 320, 50, 50, 50, 50, false},
      {0, 1022, 320, 50, 50, 50, 50, false},
  };
  for (const Case& c : cases) {
    int32_t vh = 50, sw = 50, vh1 = 50, sw1 = 50;
    EXPECT_EQ(SplitterDrop(c.layout, c.bar, c.p, 1280, 900, 20, &vh, &sw, &vh1, &sw1), c.taken);
    EXPECT_EQ(vh, c.vh) << c.bar << " " << c.p;
    EXPECT_EQ(sw, c.sw) << c.bar << " " << c.p;
    EXPECT_EQ(vh1, c.vh1) << c.bar << " " << c.p;
    EXPECT_EQ(sw1, c.sw1) << c.bar << " " << c.p;
  }
}

// A length must match a row exactly: 90 seconds is found in the stack list but not in the split
// one, and 25 in neither.
TEST(Layout, PageLengthRowsByLayout) {
  const PageTimeRow* rows;
  EXPECT_EQ(PageTimeRows(0, false, &rows), 14u);
  EXPECT_EQ(PageTimeRows(0, true, &rows), 14u);
  EXPECT_EQ(PageTimeRows(1, false, &rows), 11u);
  EXPECT_EQ(rows[0].seconds, 300);
  EXPECT_EQ(PageTimeRows(1, true, &rows), 11u);
  EXPECT_EQ(rows[10].seconds, 4);
  EXPECT_EQ(PageTimeRows(2, false, &rows), 0u);
  EXPECT_STREQ(PageTimeText(0, false, 20), " 20sec");
  EXPECT_STREQ(PageTimeText(0, false, 90), " 90sec");
  EXPECT_STREQ(PageTimeText(1, false, 90), "");
  EXPECT_STREQ(PageTimeText(1, true, 480), "  8min");
  EXPECT_STREQ(PageTimeText(0, false, 25), "");
}

// With text 18 high, size 0 gives three text heights and size 1 two; the unknown size 9 is treated
// like size 1.
TEST(Layout, RowHeightsByFontSize) {
  EXPECT_EQ(RowHeightForFontSize(0, 18), 54);
  EXPECT_EQ(RowHeightForFontSize(1, 18), 36);
  EXPECT_EQ(RowHeightForFontSize(2, 18), 28);
  EXPECT_EQ(RowHeightForFontSize(3, 18), 20);
  EXPECT_EQ(RowHeightForFontSize(9, 18), 36);
}

}  // namespace
}  // namespace somnara
