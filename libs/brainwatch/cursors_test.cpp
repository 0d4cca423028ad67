/*
 * Checks the cursor geometry against numbers worked out by hand on a small fixed page. Page builds
 * a fresh state with 1000 columns over 2000 samples, and the conversion and calibration tests then
 * change fields of their own copy. The box, run and text tests need no state.
 */
#include <gtest/gtest.h>

#include <memory>

#include "cursors.h"

namespace brainwatch {
namespace {

std::unique_ptr<MonitorState> Page() {
  auto s = std::make_unique<MonitorState>();
  InitState(*s);
  s->traceRect = Rect{50, 10, 1049, 409};  // W = 1000
  s->baseRate2 = 200;
  s->pageSpanSec = 10;  // R = 2000
  return s;
}

TEST(Cursors, SampleAndXConversion) {
  auto s = Page();
  // x 0 and 3000 lie outside the trace and clamp. The last column, 1049, gives 999 x 2000 / 1000 =
  // 1998, so sample 1999 is reached by clamping alone.
  const struct {
    int x;
    int32_t sample;
  } cases[] = {{0, 0}, {50, 0}, {550, 1000}, {1048, 1996}, {1049, 1998}, {3000, 1999}};
  for (const auto& c : cases) EXPECT_EQ(SampleAtX(*s, c.x), c.sample) << c.x;
  EXPECT_EQ(XOfSample(*s, 1000), 550);
  // Sample 99999 lies past the page and stops at the trace's right edge.
  EXPECT_EQ(XOfSample(*s, 99999), 1049);
  EXPECT_EQ(XOfSample(*s, INT32_MIN), -(1 << 24));
  EXPECT_EQ(XOfFraction(*s, 1, 4), 300);
  EXPECT_EQ(XOfFraction(*s, 1, 0), -1);
  s->pageSpanSec = 0;
  EXPECT_EQ(XOfSample(*s, 10), -1);
  EXPECT_EQ(SampleAtX(*s, 500), 0);
}

TEST(Cursors, ValueBoxSwitchesSide) {
  // Eight-pixel characters: ten of them are 80 pixels.
  EXPECT_EQ(ValueBox(500, 1000, 8).left, 500);
  // The box is 10 x 8 + 6 = 86 pixels wide on either side of the cursor.
  EXPECT_EQ(ValueBox(500, 1000, 8).right, 586);
  EXPECT_EQ(ValueBox(960, 1000, 8).left, 960 - 86);  // 5 characters from the edge
  EXPECT_EQ(ValueBox(960, 1000, 8).right, 960);
  EXPECT_EQ(ValueBox(920, 1000, 8).right, 920);      // exactly ten: no room
}

TEST(Cursors, TimeMarkRunsAndShare) {
  std::vector<uint16_t> marks(200, 0);
  for (int i = 10; i < 30; ++i) marks[i] = 120;
  for (int i = 30; i < 50; ++i) marks[i] = 180;  // adjacent, another height
  int marked = 0;
  // 40 of 200 slots are marked, in two touching blocks whose different heights keep them from
  // merging into one run.
  EXPECT_EQ(TimeShareText(marks.data(), 200, &marked), "%TIME=20%");
  EXPECT_EQ(marked, 40);
  const auto runs = MarkRuns(marks.data(), 200);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].first, 10);
  EXPECT_EQ(runs[0].last, 29);
  EXPECT_EQ(runs[1].first, 30);
  EXPECT_EQ(runs[1].y, 180);
  // A slot count of 0 must not reach the division.
  EXPECT_EQ(TimeShareText(marks.data(), 0), "%TIME=0%");
}

TEST(Cursors, CalibrationScale) {
  auto s = Page();
  s->channelCount = 3;
  EXPECT_EQ(CalibrationChannel(*s), -1);  // no EEG: not drawn
  s->channels[2].signalType = 4;
  ASSERT_EQ(CalibrationChannel(*s), 2);
  MonitorChannel& c = s->channels[2];
  c.sens = 10000;
  s->fixScaleTimeMs = 500;
  s->fixScaleAmpUv = 75;
  s->magNum = 2;
  int w = 0, g = 0;
  ASSERT_TRUE(CalibrationScaleSize(*s, c, 1024, w, g));
  EXPECT_EQ(w, 50);  // half a second of a 10-second, 1000-pixel page
  // 1024 x 5 / 220 = 23, x 75 x 1000 = 1725000, / 50000 = 34, doubled.
  EXPECT_EQ(g, 68);
  // sens is a divisor of the height, so zero has to be refused.
  c.sens = 0;
  EXPECT_FALSE(CalibrationScaleSize(*s, c, 1024, w, g));
}

TEST(Cursors, ValueTexts) {
  EXPECT_EQ(CursorValueText(32767, 1.0), "OVER");
  EXPECT_EQ(CursorValueText(-32767, 1.0), "OVER");
  EXPECT_EQ(CursorValueText(100, 1.234), "1.23");
  EXPECT_EQ(CursorValueText(100, -9.999), "-10.00");
  EXPECT_EQ(CursorValueText(100, 12.34), "12.3");
}

}  // namespace
}  // namespace brainwatch
