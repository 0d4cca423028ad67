// What the trend graphs show and how they answer, without windows: the time mapping, the
// refresh levels, the press/drag/release rules, the marks of each event code, the walk along the
// view, the duration heights, the reviewed shading, the hour axis and the popup commands.
#include <gtest/gtest.h>

#include "graphview.h"
#include "libs/breathkit/events/lists_fixture.h"

using namespace breathkit::view;
using breathkit_test::Night;

namespace {

TimeAxis Axis(int32_t plotWidth = 600, int32_t viewMinutes = 60, int32_t offset = 30, int32_t viewStart = 0) {
  return TimeAxis{50, plotWidth, viewMinutes, offset, viewStart};
}


TEST(GraphMapping, SecondsAndPixelsAsATable) {
  struct Case {
    int32_t second, x;
  } cases[] = {
      {30, 50},       // the left edge: epoch offset + view start
      {36, 51},       // 6 s of 3600 s over 600 px: one pixel
      {35, 50},       // truncated toward zero
      {24, 49},       // before the edge: trunc(-1) = -1
      {3630, 650},    // the right edge
      {1830, 350},
  };
  const TimeAxis a = Axis();
  for (const Case& c : cases) {
    int32_t x = -999;
    ASSERT_TRUE(SecondToX(a, c.second, &x)) << c.second;
    EXPECT_EQ(x, c.x) << c.second;
  }
  struct Back {
    int32_t x, second;
    bool ok;
  } backs[] = {
      {50, 30, true}, {51, 36, true}, {350, 1830, true}, {49, 24, true}, {45, 0, true}, {44, 0, false},
  };
  for (const Back& b : backs) {
    int32_t s = -1;
    EXPECT_EQ(XToSecond(a, b.x, &s), b.ok) << b.x;
    if (b.ok) {
      EXPECT_EQ(s, b.second) << b.x;
    }
  }
}

TEST(GraphMapping, NoWidthOrNoMinutesHasNoMappingAndIgnoresTheMouse) {
  for (const TimeAxis& a : {Axis(0), Axis(-5), Axis(600, 0)}) {
    int32_t v = 123;
    EXPECT_FALSE(a.Valid());
    EXPECT_FALSE(SecondToX(a, 100, &v));
    EXPECT_FALSE(XToSecond(a, 100, &v));
    EXPECT_EQ(v, 123);
    Pointer p;
    p.cursorX = 100;
    const Box plot{50, 20, 650, 200};
    PointerEffect e = Press(p, a, plot, 100, 50, 1000, true);
    EXPECT_FALSE(e.capture);
    EXPECT_EQ(p.dragState, 0);
    e = Release(p, a, 120, 5000, true);
    EXPECT_FALSE(e.postCursor);
    EXPECT_EQ(p.cursorSecond, 0);
  }
}

TEST(GraphMapping, RefreshLevels) {
  const struct {
    uint32_t level;
    bool drops;
  } cases[] = {{0, true}, {1, true}, {2, true}, {3, false}, {4, false}, {65535, false}};
  for (auto c : cases) EXPECT_EQ(RefreshDropsPicture(c.level), c.drops) << c.level;
}

TEST(GraphPointer, AShortClickAwayFromTheLineMovesNothing) {
  const TimeAxis a = Axis();
  const Box plot{50, 20, 650, 200};
  Pointer p;
  p.cursorSecond = 30;
  p.cursorX = 50;
  PointerEffect e = Press(p, a, plot, 350, 100, 10000, true);
  EXPECT_FALSE(e.capture);
  e = Release(p, a, 350, 10000 + 179, true);
  EXPECT_FALSE(e.postCursor);
  EXPECT_FALSE(e.redrawCursor);
  EXPECT_EQ(p.cursorSecond, 30);
  // Held for 180 ms: the cursor goes to the release point and is posted once.
  Press(p, a, plot, 350, 100, 20000, true);
  e = Release(p, a, 356, 20180, true);
  EXPECT_TRUE(e.postCursor);
  EXPECT_EQ(p.cursorSecond, 1866);
  EXPECT_EQ(p.selStart, 1830);  // the bio graphs keep the range
  EXPECT_EQ(p.selEnd, 1866);
}

TEST(GraphPointer, APressNearTheLineDragsAndPostsOnceAtTheRelease) {
  const TimeAxis a = Axis();
  const Box plot{50, 20, 650, 200};
  for (int dx : {-3, 0, 3}) {
    Pointer p;
    p.cursorX = 300;
    PointerEffect e = Press(p, a, plot, 300 + dx, 100, 5, false);
    EXPECT_TRUE(e.capture) << dx;
    EXPECT_EQ(p.dragState, 1);
    e = Move(p, a, 400);
    EXPECT_TRUE(e.redrawCursor);
    EXPECT_FALSE(e.postCursor);
    EXPECT_EQ(p.cursorSecond, 2130);
    e = Release(p, a, 410, 6, false);  // a quick drag still counts
    EXPECT_TRUE(e.releaseCapture);
    EXPECT_TRUE(e.postCursor);
    EXPECT_EQ(p.cursorSecond, 2190);
    EXPECT_EQ(p.dragState, 0);
    EXPECT_EQ(p.selStart, 0);  // the respiration graph keeps no selection
    EXPECT_EQ(p.selEnd, 0);
  }
  Pointer far;
  far.cursorX = 300;
  EXPECT_FALSE(Press(far, a, plot, 304, 100, 5, false).capture);
  EXPECT_FALSE(Press(far, a, plot, 300, 10, 5, false).capture);  // above the plot
  EXPECT_FALSE(Move(far, a, 400).redrawCursor);                  // not dragging: nothing
}

TEST(GraphPopup, TablesAndTheirValues) {
  EXPECT_EQ(ViewTimeChoices().count, 29u);
  EXPECT_EQ(ViewTimeChoices().Find(1228)->value, 5760);
  EXPECT_STREQ(ViewTimeChoices().Find(1204)->label, "  1hour");
  EXPECT_EQ(ViewTimeChoices().Find(1229), nullptr);
  EXPECT_EQ(RespScaleChoices().count, 12u);
  EXPECT_EQ(RespScaleChoices().Find(1261)->value, 180);
  EXPECT_EQ(PlmScaleChoices().count, 7u);
  EXPECT_EQ(PlmScaleChoices().Find(1275)->value, 16);
}

TEST(GraphPopup, RespirationCommands) {
  Night n;
  RESPINFO& r = n.fields();
  uint16_t layout = 0;
  r.showArousal = 2;
  CommandEffect e = RespGraphCommand(r, 16, &layout, 1150);
  EXPECT_EQ(r.showArousal, 0);  // above 1 becomes 0
  EXPECT_TRUE(e.refresh);
  EXPECT_EQ(e.notify, 0);
  RespGraphCommand(r, 16, &layout, 1150);
  EXPECT_EQ(r.showArousal, 1);
  e = RespGraphCommand(r, 16, &layout, 1161);
  EXPECT_EQ(r.respTrendType, 1);
  EXPECT_EQ(layout, 1);
  EXPECT_EQ(e.notify, RVWN_SETTING);
  e = RespGraphCommand(r, 16, &layout, 1186);
  EXPECT_EQ(r.respTrendColor, 1);
  EXPECT_EQ(e.notify, RVWN_SETTING);
  e = RespGraphCommand(r, 16, &layout, 1228);
  EXPECT_EQ(r.viewMinutes, 5760);
  EXPECT_EQ(e.notify, RVWN_VIEWTIME);
  e = RespGraphCommand(r, 16, &layout, 1257);
  EXPECT_EQ(r.slots[16].minScale, 0);
  EXPECT_EQ(r.slots[16].maxScale, 100);
  EXPECT_EQ(e.notify, RVWN_SCALE);
  EXPECT_TRUE(RespGraphCommand(r, 16, &layout, 1154).imageCopy);
  for (uint32_t id : {1100u, 1101u, 1155u, 1162u, 1249u, 1262u, 1270u}) {
    EXPECT_FALSE(RespGraphCommand(r, 16, &layout, id).acted) << id;
  }
  EXPECT_EQ(r.viewMinutes, 5760);
  EXPECT_EQ(r.slots[16].maxScale, 100);
  EXPECT_EQ(r.respTrendType, 1);
  EXPECT_EQ(layout, 1);
}

TEST(GraphPopup, PlmSixteenSecondsPostsScale) {
  Night n;
  RESPINFO& r = n.fields();
  const CommandEffect e = PlmGraphCommand(r, 17, 1275);
  EXPECT_EQ(e.notify, RVWN_SCALE);
  EXPECT_EQ(r.slots[17].minScale, 0);
  EXPECT_EQ(r.slots[17].maxScale, 16);
  EXPECT_FALSE(PlmGraphCommand(r, 17, 1255).acted);  // a respiration scale is not the PLM graph's
}

TEST(GraphMarks, CodesAndTheirMarksAndColours) {
  struct Case {
    Mark mark;
    int32_t code;
    int colorType;
    bool inSleep;
    int color;
  } cases[] = {
      {Mark::DurationBar, 257, 0, true, 1},   // by class: hypopnoea
      {Mark::DurationBar, 514, 0, true, 2},   // apnoea
      {Mark::DurationBar, 514, 1, true, 2},   // by type: central
      {Mark::DurationBar, 513, 7, true, 1},   // any other colour type colours by type
      {Mark::DurationBar, 256, 1, true, 0},   // unclassified by type: grey
      {Mark::DurationBar, 514, 0, false, -1}, // outside the sleep window
      {Mark::DurationBar, 769, 0, true, -1},
      {Mark::SeparateRow, 256, 0, true, -1},  // the Separate layout never shows 256 or 512
      {Mark::SeparateRow, 512, 1, true, -1},
      {Mark::SeparateRow, 515, 1, true, 3},
      {Mark::SeparateRow, 259, 0, false, -1},
      {Mark::InverseBar, 768, 0, false, 6},   // Cheyne-Stokes ignores the sleep window
      {Mark::CheyneStokes, 771, 0, false, 2},
      {Mark::CheyneStokes, 513, 0, true, -1},
      {Mark::Arousal, 257, 0, true, 2},
      {Mark::Arousal, 257, 0, false, -1},
      {Mark::Arousal, 260, 0, true, -1},
      {Mark::Pes, 256, 0, true, 1},
      {Mark::Pes, 259, 0, true, 4},
      {Mark::Pes, 259, 0, false, -1},
  };
  for (const Case& c : cases) {
    const Entry e{c.code, 0, 10, 0};
    EXPECT_EQ(MarkColor(c.mark, e, c.colorType, c.inSleep), c.color) << c.code << " mark " << int(c.mark);
  }
  const struct {
    int32_t code;
    int row;
  } rows[] = {{513, 0}, {514, 1}, {515, 2}, {257, 3}, {258, 4}, {259, 5}, {512, -1}, {256, -1}, {0x3000 | 514, 1}};
  for (auto r : rows) EXPECT_EQ(SeparateRow(r.code), r.row) << r.code;
}

TEST(GraphMarks, PlmRowsAndColours) {
  struct Case {
    int32_t code, group;
    bool inSleep;
    int row, color;
  } cases[] = {
      {0x100, 3, true, 0, 2},  {0x101, 3, true, 0, 3}, {0x202, 3, true, 1, 4},  // "PLM-Right-awaking": colour 4, middle row
      {0x303, 3, true, 2, 5},  {0x302, 0, true, 2, 0},                        // no series: grey whatever its association
      {0x001, 3, true, -1, -1},                                                  // no side: not drawn
      {0x104, 3, true, 0, -1},                                                   // an association without a colour
      {0x101, 3, false, 0, -1},                                                  // outside the sleep window
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlmRow(c.code), c.row) << c.code;
    EXPECT_EQ(MarkColor(Mark::Plm, Entry{c.code, 0, 5, (7 << 16) | c.group}, 0, c.inSleep), c.color) << c.code;
  }
}

TEST(GraphMarks, TheWalkSkipsEarlyEntriesAndStopsAtTheFirstBeyondTheEdge) {
  // 5 points a second, origin at point 1000, 600 px over 60 min.
  const Walk w{1000, 5, 600, 60, false};
  const PointRange sleep{0, 1 << 30};
  const std::vector<Entry> list = {
      {513, 900, 50, 0},              // before the origin
      {513, 1000, 50, 0},             // x 0
      {768, 1500, 50, 0},             // not a bar: skipped, does not end the walk
      {514, 1000 + 5 * 1800, 50, 0},  // x 300
      {514, 1000 + 5 * 3600, 50, 0},  // x 600: on the edge, still drawn on screen
      {513, 1000 + 5 * 3606, 50, 0},  // x 601: the walk ends here
      {513, 1000 + 5 * 1000, 50, 0},  // never reached
  };
  const auto marks = WalkMarks(list, w, Mark::DurationBar, 0, sleep);
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0].index, 1u);
  EXPECT_EQ(marks[0].x, 0);
  EXPECT_EQ(marks[1].x, 300);
  EXPECT_EQ(marks[2].x, 600);
  // Print ends at the edge itself.
  Walk print = w;
  print.stopAtEdge = true;
  EXPECT_EQ(WalkMarks(list, print, Mark::DurationBar, 0, sleep).size(), 2u);
  // The Cheyne-Stokes walk sees only its own entry.
  const auto cs = WalkMarks(list, w, Mark::CheyneStokes, 0, PointRange{});
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_EQ(cs[0].index, 2u);
}

TEST(GraphMarks, DurationHeightsAreCappedAndAFlatScaleDrawsFlat) {
  // 5 points a second, 100 px for 0-60 s.
  EXPECT_EQ(DurationHeight(5 * 30, 5, 100, 0, 60, 100), 50);
  EXPECT_EQ(DurationHeight(5 * 61, 5, 100, 0, 60, 100), 100);   // longer than the scale: full H
  EXPECT_EQ(DurationHeight(5 * 500, 5, 100, 0, 60, 100), 100);
  EXPECT_EQ(DurationHeight(5 * 5, 5, 30, 0, 2, 90), 75);        // PLM: above its row, below the area
  EXPECT_EQ(DurationHeight(5 * 50, 5, 30, 0, 2, 90), 90);
  EXPECT_EQ(DurationHeight(5 * 30, 5, 100, 60, 60, 100), 0);    // max == min
  EXPECT_EQ(DurationHeight(5 * 30, 5, 100, 60, 10, 100), 0);
}

TEST(GraphMarks, ReviewedShadingOnlyLeftOfTheRightEdge) {
  EXPECT_EQ(ReviewedWidth(0, 0, 600, 60), 0);
  EXPECT_EQ(ReviewedWidth(1800, 0, 600, 60), 300);
  EXPECT_EQ(ReviewedWidth(1859, 0, 600, 60), 300);  // whole minutes
  EXPECT_EQ(ReviewedWidth(3600, 0, 600, 60), 0);    // at the edge: nothing
  EXPECT_EQ(ReviewedWidth(100, 600, 600, 60), 0);   // before the view start: nothing
}

TEST(GraphMarks, PlmBandsGiveWayToTheRowsInShortGraphs) {
  struct Case {
    int32_t height, h, topBand, bottomBand;
    int32_t top, bottom;
    bool title, scale, hours;
  };
  const Case cases[] = {
      // full at the stand-alone and printed sizes: the picture is the same as ever
      {200, 18, 27, 27, 27, 27, true, true, true},
      {171, 18, 27, 27, 27, 27, true, true, true},   // marks of 36: a line for each scale label
      {900, 40, 80, 60, 80, 60, true, true, true},   // print metrics (2 h above)
      // the title and legend stay; the scale labels would run into each other
      {170, 18, 27, 27, 27, 27, true, false, true},
      {117, 18, 27, 27, 27, 27, true, false, true},  // rows of 21: a line and 3 pixels each
      // no title, legend or scale; the hour numbers keep a line under the axis
      {116, 18, 27, 27, 2, 20, false, false, true},
      {76, 18, 27, 27, 2, 20, false, false, true},    // rows of 18
      // the panel's graph of about 62 pixels: rows of 19 without the hour numbers
      {75, 18, 27, 27, 2, 2, false, false, false},
      {62, 18, 27, 27, 2, 2, false, false, false},
      {62, 16, 24, 24, 2, 2, false, false, false},
      {0, 18, 27, 27, 2, 2, false, false, false},
  };
  for (const Case& c : cases) {
    const PlmBands b = PlmGraphBands(c.height, c.h, c.topBand, c.bottomBand);
    SCOPED_TRACE(testing::Message() << "height " << c.height << " line " << c.h);
    EXPECT_EQ(b.top, c.top);
    EXPECT_EQ(b.bottom, c.bottom);
    EXPECT_EQ(b.title, c.title);
    EXPECT_EQ(b.scale, c.scale);
    EXPECT_EQ(b.hours, c.hours);
  }
  // At the panel's height each of the three rows keeps its marks' height (row less 3 pixels).
  const PlmBands panel = PlmGraphBands(62, 18, 27, 27);
  EXPECT_GE((62 - panel.top - panel.bottom) / 3 - 3, 12);
}

TEST(GraphMarks, HourTicks) {
  // Clock mode from 22:30:00, 8 hours over 480 px: ticks at 23, 0, 1, ... 6.
  auto t = HourTicks(0, true, 22, 30, 0, 480, 480);
  ASSERT_EQ(t.size(), 8u);
  EXPECT_EQ(t[0].x, 30);
  EXPECT_EQ(t[0].hour, 23);
  EXPECT_EQ(t[1].hour, 0);
  EXPECT_EQ(t[7].hour, 6);
  EXPECT_EQ(t[7].x, 450);
  // Elapsed mode: hours from the view base; a tick on the edge is not drawn.
  t = HourTicks(0, false, 22, 30, 0, 480, 480);
  ASSERT_EQ(t.size(), 7u);
  EXPECT_EQ(t[0].x, 60);
  EXPECT_EQ(t[0].hour, 1);
  // 36 hours and more: a 6-hour step.
  t = HourTicks(0, false, 0, 0, 0, 720, 2160);
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0].hour, 6);
  EXPECT_TRUE(HourTicks(0, false, 0, 0, 0, 0, 480).empty());
  // Short views are ticked every 15 minutes up to 3 hours, and from an hour down at the times
  // the hypnogram strip beside the graphs labels (every 10 minutes, every 4 under 30), so that
  // one hour across gives labels to read by, in line with the strip's.
  struct Case {
    int32_t viewStart, minutes;
    std::vector<std::string> labels;
  } cases[] = {
      {3 * 3600, 60, {"1:40", "1:50", "2", "2:10", "2:20"}},
      {0, 61, {"22:45", "23", "23:15", "23:30"}},
      {0, 120, {"22:45", "23", "23:15", "23:30", "23:45", "0", "0:15"}},
      {600, 30, {"22:50", "23"}},
      {600, 20, {"22:44", "22:48", "22:52", "22:56"}},
      {0, 180, {"23", "0", "1"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> labels;
    for (const HourTick& k : HourTicks(c.viewStart, true, 22, 30, 0, 600, c.minutes)) labels.push_back(HourTickLabel(k));
    EXPECT_EQ(labels, c.labels) << c.minutes << " minutes from " << c.viewStart;
  }
}

TEST(GraphMarks, SleepWindowAndNoMinutes) {
  Night n(200, 200);
  RESPINFO& r = n.fields();
  r.epochTime = 30;
  r.recordSeconds = 6000;
  r.onsetSecond = 600;
  r.sleepEndSecond = 5400;
  r.trendEpochOffset = 10;
  PointRange s = SleepWindow(r);
  EXPECT_EQ(s.first, 610 * 5);
  EXPECT_EQ(s.end, 5410 * 5);
  r.sleepEndSecond = 0;  // no end after the onset: the recording's end
  s = SleepWindow(r);
  EXPECT_EQ(s.end, 6010 * 5);
  r.viewMinutes = 0;
  EXPECT_EQ(ViewMinutesForDrawing(r), 3600);
  EXPECT_EQ(r.viewMinutes, 3600);
}

// The value labels of a short graph: the top one stays, then each a text line below the last
// one kept; lines without a text take no place.
TEST(ScaleLabels, TheTopValueStaysAndTheOthersKeepALineApart) {
  struct Case {
    std::vector<int32_t> ys;  // quarter lines bottom up, or level rows in their order
    std::vector<bool> hasLabel;
    int32_t lineHeight;
    std::vector<bool> shown;
  };
  const Case cases[] = {
      {{140, 120, 100, 80}, {true, true, true, true}, 20, {true, true, true, true}},     // room for all
      {{136, 127, 118, 109}, {true, true, true, true}, 19, {true, false, false, true}},  // 9 apart: top and bottom
      {{110, 105, 100, 95}, {true, true, true, true}, 19, {false, false, false, true}},  // only the top value
      // level rows in any order: from the top (10) down, 100 runs into 90; 20 has no text
      {{100, 60, 90, 20, 10}, {true, true, true, false, true}, 19, {false, true, true, false, true}},
      {{50}, {false}, 19, {false}},
      {{}, {}, 19, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ScaleLabelsShown(c.ys, c.hasLabel, c.lineHeight), c.shown);
}

// The five positions of a short Position graph each keep their name: labels beside their rows
// where there is room, moved apart just enough where rows lie closer than a line of text, in
// the rows' order and inside the band; only a band too short for all of them leaves some out,
// keeping as many as it holds.
TEST(ScaleLabels, EveryLevelRowKeepsItsName) {
  struct Case {
    std::vector<int32_t> ys;  // level rows in their order (Up, Right, Supine, Prone, Left)
    std::vector<bool> hasLabel;
    int32_t lineHeight, top, bottom;
    std::vector<int32_t> at;
  };
  const bool all[5] = {true, true, true, true, true};
  const std::vector<bool> five(all, all + 5);
  const Case cases[] = {
      // room for all: each beside its row
      {{200, 160, 120, 80, 40}, five, 13, 0, 240, {200, 160, 120, 80, 40}},
      // the screen's 55-pixel plot of the demo night's levels (0, 2, 6, 10, 12 of -3..15):
      // Up and Right, Prone and Left lie 6 pixels apart
      {{208, 202, 190, 178, 172}, five, 13, 161, 225, {216, 203, 190, 177, 164}},
      // pushed against the band's top, the lower rows make room
      {{120, 118, 116, 114, 112}, five, 10, 110, 200, {150, 140, 130, 120, 110}},
      // and against its bottom
      {{198, 196, 194, 192, 190}, five, 10, 100, 200, {200, 190, 180, 170, 160}},
      // a row without a name takes no place
      {{200, 195, 190}, {true, false, true}, 13, 0, 240, {202, kNoLabel, 189}},
      // a band for three lines only: from the lowest row up, a line apart
      {{208, 202, 190, 178, 172}, five, 13, 190, 216, {216, kNoLabel, 203, kNoLabel, 190}},
      // the trend window's 17-pixel plot: the band holds three of the five, not only the lowest
      {{297, 295, 292, 288, 286}, five, 13, 278, 312, {305, kNoLabel, 292, kNoLabel, 279}},
      // room for one: the lowest row
      {{297, 295, 292, 288, 286}, five, 13, 290, 300, {297, kNoLabel, kNoLabel, kNoLabel, kNoLabel}},
      {{}, {}, 13, 0, 100, {}},
  };
  for (const Case& c : cases) {
    const std::vector<int32_t> at = LevelLabelPlaces(c.ys, c.hasLabel, c.lineHeight, c.top, c.bottom);
    EXPECT_EQ(at, c.at);
    int32_t last = INT32_MIN;
    for (size_t i = c.ys.size(); i-- > 0;) {  // top of the plot first
      if (at[i] == kNoLabel) continue;
      if (last != INT32_MIN) EXPECT_GE(at[i] - last, c.lineHeight) << "labels overlap";
      last = at[i];
    }
  }
}

// The PLM graph's lanes: each lane's value labels stay inside the lane, so the top value of a
// lower lane is never drawn across the baseline of the lane above it.
TEST(ScaleLabels, LaneLabelsStayInsideTheirLane) {
  struct Case {
    std::vector<int32_t> ys;  // the top value's line first, then the middle one
    int32_t lineHeight, top, bottom;
    std::vector<int32_t> at;
  };
  const Case cases[] = {
      // the printed lane: the top value moves down half a line, the middle stays
      {{103, 130}, 20, 100, 157, {110, 130}},
      // a lane for two lines only: the middle one would run into the top value
      {{101, 115}, 20, 100, 130, {110, kNoLabel}},
      // a lane lower than a line: the top value alone, in the middle
      {{101, 104}, 13, 100, 108, {104, kNoLabel}},
      // lines in any order
      {{130, 103}, 20, 100, 157, {130, 110}},
      {{}, 13, 0, 100, {}},
  };
  for (const Case& c : cases) {
    const std::vector<int32_t> at = LaneLabelPlaces(c.ys, c.lineHeight, c.top, c.bottom);
    EXPECT_EQ(at, c.at);
    for (int32_t y : at) {
      if (y == kNoLabel || c.bottom - c.top < c.lineHeight) continue;
      EXPECT_GE(y - (c.lineHeight + 1) / 2, c.top) << "above its lane";
      EXPECT_LE(y + (c.lineHeight + 1) / 2, c.bottom) << "below its lane";
    }
  }
}

// The legend of a title band keeps its share of the width where the title leaves room; after a
// title (and its unit) that reaches into it, each entry follows the one before it, and what no
// longer fits in the graph is left out.
TEST(TitleBand, LegendEntriesStayClearOfTheTitleAndOfEachOther) {
  // The respiration graph's class legend: lines at 50 % and 75 %, 6 % long, words 7 % on.
  const std::vector<LegendSpec> byClass = {{50, 6, 7, 80}, {75, 6, 7, 50}};
  struct Case {
    int32_t width, titleEnd;
    std::vector<int32_t> lines, words;
  };
  const Case cases[] = {
      {1000, 300, {500, 750}, {570, 820}},  // room enough: where the shares put them
      {1000, 560, {570, 750}, {640, 820}},  // a title into the first: it moves, the second stays
      {1000, 700, {710, 870}, {780, 940}},  // the second follows the first's word
      {1000, 720, {730}, {800}},            // the second would run past the edge: left out
      {1000, 990, {}, {}},                  // no room at all
      {0, 0, {}, {}},                       // no graph
  };
  for (const Case& c : cases) {
    const std::vector<LegendPlace> at = PlaceLegend(0, c.width, c.titleEnd, 10, byClass);
    ASSERT_EQ(at.size(), c.lines.size()) << c.titleEnd;
    for (size_t i = 0; i < at.size(); ++i) {
      EXPECT_EQ(at[i].line, c.lines[i]) << c.titleEnd << " entry " << i;
      EXPECT_EQ(at[i].lineEnd, c.lines[i] + c.width * 6 / 100);
      EXPECT_EQ(at[i].word, c.words[i]);
      EXPECT_GE(at[i].line, c.titleEnd + 10) << "clear of the title";
      if (i > 0) {
        EXPECT_GE(at[i].line, at[i - 1].word + byClass[i - 1].wordWidth + 10) << "clear of the word before";
      }
    }
  }
  // A narrow graph beside its table (410 of 1000 units on the landscape summary page): the
  // words follow each other instead of their shares running them into the title.
  const std::vector<LegendPlace> narrow = PlaceLegend(1000, 690, 1000 + 330, 10, byClass);
  ASSERT_EQ(narrow.size(), 2u);
  EXPECT_EQ(narrow[0].line, 1345);
  EXPECT_GE(narrow[1].line, narrow[0].word + 80 + 10);
  EXPECT_LE(narrow[1].word + 50, 1000 + 690);
}

// The printed unit of a value trend stands on the title line, a character after the title, for
// any font: never on the half line where the top value label stands.
TEST(TitleBand, PrintedUnitFollowsTheTitle) {
  struct Case {
    int32_t left, top, titleWidth, charWidth;
  };
  for (const Case& c : {Case{0, 0, 40, 10}, Case{100, 500, 44, 11}, Case{7, 30, 0, 5}}) {
    const UnitPlace at = PrintedUnitPlace(c.left, c.top, c.titleWidth, c.charWidth);
    EXPECT_EQ(at.y, c.top + 1) << "the title's line";
    EXPECT_EQ(at.x, c.left + 2 + c.titleWidth + c.charWidth) << "one character after the title";
  }
}

}  // namespace
