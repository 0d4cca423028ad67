/*
 * Checks the layout arithmetic on plain numbers, with no window created. Most tests start from the
 * inputs of Screen, change a few fields and read the computed places back by control id through
 * Layout. Two tests look for broken general rules (places that overlap or leave the client), while
 * the others compare single coordinates with their formulas written out, so a changed gap or row
 * shows up as a changed term. The small-window, splitter, page-length and row-height functions are
 * called directly.
 */
#include "app/somnara/mainwindow/layout.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace somnara {
namespace {

// Keys the places by id, so a later place with the same id replaces an earlier one. Reading an
// absent id with [] inserts a zeroed Place, whose shown is false; a test that a place is absent
// must therefore use count, and before [] has touched that id.
std::map<uint16_t, Place> Layout(const LayoutInputs& in) {
  Place p[64];
  size_t n = ComputeLayout(in, p, 64);
  EXPECT_LE(n, 64u);
  std::map<uint16_t, Place> m;
  for (size_t i = 0; i < n; ++i) m[p[i].id] = p[i];
  return m;
}

// Fields not set here are zero or false: STACK, no full view, no plug-in tabs, no paper fitting.
// At 50 percent the bands give 1280 / 2 = 640 across and 900 / 2 = 450 down, the numbers that
// recur in the expectations below.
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

// The comparisons are strict, so places that only share an edge do not overlap: one with x 0 and w
// 640 and one starting at x 640 fail 640 < 640.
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
      // Ids 1 and 2 are the pseudo places of the side panel and the B window; they are left out
      // here and covered by the table test that follows.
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

// Every layout over a table of client sizes, font sizes, band percentages and panel states:
// the shown children (the side panel and B window included) stay inside the client above the
// status bar and none overlaps another.
TEST(Layout, TableOfSizesFontsAndPanelsNeverOverlapsOrLeavesTheClient) {
  struct Size {
    int32_t w, h;
  } const sizes[] = {{1024, 740}, {1280, 900}, {1366, 700}, {1920, 1050}};
  struct Bands {
    int32_t viewHeight, splitWidth;
  } const bands[] = {{30, 20}, {50, 50}, {65, 80}};
  int layouts = 0;
  for (const Size& size : sizes)
    for (int32_t font = 0; font < 4; ++font)
      for (const Bands& band : bands)
        for (int16_t type : {0, 1})
          for (bool full : {false, true})
            for (bool side : {false, true})
              for (int16_t trends : {0, 2, 6})
                for (int16_t analyses : {0, 1, 3, 6}) {
                  // Fresh inputs for each combination, so that nothing carries over from the one
                  // before.
                  LayoutInputs in = Screen();
                  in.width = size.w;
                  in.height = size.h;
                  in.screenWidth = size.w;
                  in.topRow = in.bottomRow = RowHeightForFontSize(font, 12);
                  in.layoutType = type;
                  in.fullView = full;
                  in.sidePanel = side;
                  // Each percentage goes into both the STACK and the SPLIT field, so the band
                  // applies whichever layout type is being computed.
                  in.viewHeight = in.viewHeight1 = band.viewHeight;
                  in.splitWidth = in.splitWidth1 = band.splitWidth;
                  in.trendOptionN = trends;
                  in.analyOptionN = analyses;
                  Place p[64];
                  const size_t n = ComputeLayout(in, p, 64);
                  ASSERT_LE(n, 64u);
                  // Taken straight from the array and not through Layout, so two shown places with
                  // the same id would both be kept and compared with each other.
                  std::vector<Place> shown;
                  for (size_t i = 0; i < n; ++i)
                    if (p[i].shown) shown.push_back(p[i]);
                  ++layouts;
                  const std::string at = std::to_string(size.w) + "x" + std::to_string(size.h) + " font " +
                                         std::to_string(font) + " type " + std::to_string(type) + " full " +
                                         std::to_string(full) + " side " + std::to_string(side) + " A " +
                                         std::to_string(trends) + " B " + std::to_string(analyses) + " band " +
                                         std::to_string(band.viewHeight) + "/" + std::to_string(band.splitWidth);
                  for (size_t i = 0; i < shown.size(); ++i) {
                    const Place& a = shown[i];
                    EXPECT_GE(a.x, 0) << a.id << " " << at;
                    EXPECT_GE(a.y, 0) << a.id << " " << at;
                    EXPECT_GE(a.w, 0) << a.id << " " << at;
                    EXPECT_LE(a.x + a.w, in.width) << a.id << " " << at;
                    EXPECT_LE(a.y + a.h, in.height - in.statusHeight) << a.id << " " << at;
                    for (size_t j = i + 1; j < shown.size(); ++j)
                      EXPECT_FALSE(Overlap(a, shown[j])) << a.id << " " << shown[j].id << " " << at;
                  }
                }
  // 4608 combinations. The count fails if a loop is cut short or a table loses a row without this
  // product being changed.
  EXPECT_EQ(layouts, 4 * 4 * 3 * 2 * 2 * 2 * 3 * 4);
}

// The formulas' own examples: the B window spans the width without a side panel in STACK while
// its tabs stay right of the bar's place; SPLIT without a side panel moves the B tabs up.
TEST(Layout, PanelStatesMoveTheAnalysisArea) {
  // With rows of 28 the area below them starts near y 56. Without a side panel in STACK the B
  // window starts at y 59 and is 1278 wide, yet its two tabs still share the 635 pixels right of
  // the bar: 635 / 2 = 317 in whole pixels, so they start at x 644 and 961.
  LayoutInputs in = Screen();
  in.analyOptionN = 2;
  in.sidePanel = false;
  auto stack = Layout(in);
  EXPECT_FALSE(stack[1021].shown);
  EXPECT_EQ(stack[kPlaceAnalysis].x, 1);
  EXPECT_EQ(stack[kPlaceAnalysis].w, 1280 - 2);
  EXPECT_EQ(stack[kPlaceAnalysis].y, 2 * 28 + 3);
  EXPECT_EQ(stack[2020].x, 640 + 4);
  EXPECT_EQ(stack[2021].x, 640 + 4 + (1280 - 640 - 5) / 2);
  // Asked with count because [] would create the entry.
  EXPECT_EQ(stack.count(kPlaceSidePanel), 0u);
  in.sidePanel = true;
  stack = Layout(in);
  EXPECT_TRUE(stack[1021].shown);
  EXPECT_EQ(stack[kPlaceSidePanel].x, 1);
  EXPECT_EQ(stack[kPlaceSidePanel].w, 640 - 4);
  EXPECT_EQ(stack[kPlaceSidePanel].h, 900 - 450 - 56 - 20 - 6);
  in.layoutType = 1;
  in.sidePanel = false;
  auto split = Layout(in);
  EXPECT_FALSE(split[1020].shown);
  EXPECT_EQ(split[2020].y, 2 * 28 + 1);
  EXPECT_EQ(split[2020].x, 640 + 5);
  EXPECT_EQ(split[kPlaceAnalysis].y, 2 * 28 + 1 + 28 + 2);
  in.sidePanel = true;
  split = Layout(in);
  EXPECT_TRUE(split[1020].shown);
  // 428 in SPLIT, with the B tabs at 434. The same 428 dropped in the splitter test gives 50
  // percent again, so the bar's place and the drop formula must change together.
  EXPECT_EQ(split[1020].y, 900 - 450 - 20 - 2);
  EXPECT_EQ(split[2020].y, 900 - 450 - 20 + 4);
  EXPECT_EQ(split[kPlaceSidePanel].x, 640 + 5);
  EXPECT_EQ(split[kPlaceSidePanel].w, 1280 - 640 - 6);
  // Plug-in counts out of range place no more than six tabs and none for a negative count.
  in.trendOptionN = 9;
  in.analyOptionN = -1;
  split = Layout(in);
  // The A plug-in tabs start at 1124, so six of them end at 1129 although nine were asked for.
  EXPECT_EQ(split.count(1129), 1u);
  EXPECT_EQ(split.count(1130), 0u);
  EXPECT_EQ(split.count(2020), 0u);
  in.trendOptionN = -3;
  split = Layout(in);
  // A count of -3 acts as no plug-in tabs: three tabs share the 634 pixels, 634 / 3 = 211, less 1
  // = 210.
  EXPECT_EQ(split[1121].w, (1280 - 640 - 6) / 3 - 1);
}

TEST(Layout, SmallWindowSetsTheFullViewOnlyWithMinFullViewSw) {
  struct Case {
    int32_t w, h;
    int16_t minFull;
    bool toggle, before, small, after;
  } const cases[] = {
      {1280, 980, 1, false, false, false, false},  // 1280 x 1000 screen less a 20 pixel menu
      {1275, 980, 1, false, false, true, true},
      {1280, 975, 1, false, false, true, true},
      {1280, 976, 1, false, true, false, false},    // maximised again: back to the user's toggle
      {1280, 976, 1, true, false, false, true},
      {800, 600, 0, false, false, true, false},     // without the switch the full view stays
      {800, 600, 0, false, true, true, true},
  };
  for (const Case& c : cases) {
    // The height limit is 1000 - 20 = 980. A client of 976 is 4 pixels short and not small; 975 is
    // 5 short and small. The width works alike against 1280.
    SmallWindowInputs in{c.w, c.h, 1280, 1000, 20, c.minFull, c.toggle};
    // Starts from the earlier state, because without the switch the function must leave it
    // untouched.
    bool full = c.before;
    EXPECT_EQ(SmallWindow(in, &full), c.small) << c.w << "x" << c.h;
    EXPECT_EQ(full, c.after) << c.w << "x" << c.h;
  }
}

TEST(Layout, StackPlacesMonitorBelowAndSplitLeft) {
  LayoutInputs in = Screen();
  auto stack = Layout(in);
  EXPECT_EQ(stack[1022].x, 0);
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
  // The same inputs are reused, so full view and SPLIT are undone before the paper width is tried
  // in STACK.
  in.fullView = false;
  in.fitPaperWidth = 1;
  in.layoutType = 0;
  in.crtWidth = 400;
  // 960: the monitor no longer takes the full 1280 once fitPaperWidth is on and crtWidth is 400.
  EXPECT_EQ(Layout(in)[1022].w, 1280 * 300 / 400);
}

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
    // All four start at 50, so a value written to the wrong layout's field shows. Division drops
    // the fraction: p 600 gives 278 x 100 / 900 = 30. Out-of-range drops work out negative (p 2000
    // gives -124, p -50 gives -3) and are raised to 1.
    int32_t vh = 50, sw = 50, vh1 = 50, sw1 = 50;
    EXPECT_EQ(SplitterDrop(c.layout, c.bar, c.p, 1280, 900, 20, &vh, &sw, &vh1, &sw1), c.taken);
    EXPECT_EQ(vh, c.vh) << c.bar << " " << c.p;
    EXPECT_EQ(sw, c.sw) << c.bar << " " << c.p;
    EXPECT_EQ(vh1, c.vh1) << c.bar << " " << c.p;
    EXPECT_EQ(sw1, c.sw1) << c.bar << " " << c.p;
  }
}

TEST(Layout, PageLengthRowsByLayout) {
  // Set by the calls below; rows[0] and rows[10] are read right after a call that answered 11
  // rows, so index 10 is the last one.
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
  // The lookup is exact and per layout: 90 seconds has a row in STACK but none in SPLIT, and 25
  // has none in STACK.
  EXPECT_STREQ(PageTimeText(1, false, 90), "");
  EXPECT_STREQ(PageTimeText(1, true, 480), "  8min");
  EXPECT_STREQ(PageTimeText(0, false, 25), "");
}

TEST(Layout, RowHeightsByFontSize) {
  EXPECT_EQ(RowHeightForFontSize(0, 18), 54);
  EXPECT_EQ(RowHeightForFontSize(1, 18), 36);
  EXPECT_EQ(RowHeightForFontSize(2, 18), 28);
  EXPECT_EQ(RowHeightForFontSize(3, 18), 20);
  // A size outside 0-3 gets the height of size 1, here 2 x 18 = 36.
  EXPECT_EQ(RowHeightForFontSize(9, 18), 36);
  EXPECT_EQ(RowHeightForFontSize(1, 0), 2 * kDefaultTextHeight) << "no text height from the font library";
}

}  // namespace
}  // namespace somnara
