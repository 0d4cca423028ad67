/*
 * Checks the printout geometry against pixels worked out by hand, each case starting from a fresh
 * three-channel state. The order followed is that of a real printout: save the geometry, lay out
 * the page, place the bar, restore. Screen rectangles include their last pixel, so a width of 800
 * ends at 799.
 */
#include <gtest/gtest.h>

#include <memory>

#include "layout.h"
#include "printout.h"

namespace brainwatch {
namespace {

std::unique_ptr<MonitorState> Laid(int w, int h) {
  auto s = std::make_unique<MonitorState>();
  InitState(*s);
  s->channelCount = 3;
  LayoutStrips(*s, Rect{0, 0, w, h}, 0, 1024);  // trace rectangle w x h pixels
  return s;
}

TEST(Printout, SizeDefaultsToFiveSecondsOfFramesInTheTraceProportions) {
  auto s = Laid(800, 400);
  s->baseRate = 200;
  // A 0 in w or h asks for the default. 200 x 5 gives the width 1000, and 1000 x 399 / 799 is cut
  // to 499; giving only the height 77 leaves the default width as it is.
  struct {
    uint16_t w, h;
    int32_t wantW, wantH;
  } cases[] = {{0, 0, 1000, 499}, {600, 0, 600, 299}, {0, 77, 1000, 77}, {320, 240, 320, 240}};
  for (const auto& k : cases) {
    const PrintSize p = PrintoutSize(*s, k.w, k.h);
    EXPECT_EQ(p.w, k.wantW) << k.w << "x" << k.h;
    EXPECT_EQ(p.h, k.wantH) << k.w << "x" << k.h;
  }
  s->traceRect = {};  // never laid out: no proportions to keep
  // With an empty rectangle dx is 0, so the height takes the width, 1000.
  EXPECT_EQ(PrintoutSize(*s, 0, 0).h, 1000);
}

TEST(Printout, MetafileScale) {
  // The first row gives 100 x 20 / 100 = 20. Mag 2/1 doubles it, except with isMark set. The row
  // with calEU 50, sens 2000 and Mag 1/2 gives 50 x 20 x 0.5 / 200 = 2.5, and a calVU or
  // crtHeightMm of 0 gives 0.
  struct {
    int32_t calEU, calVU, sens, calSizeMm, crt, h, magNum, magDen;
    uint16_t isMark;
    float want;
  } cases[] = {
      {100, 100, 1000, 10, 200, 400, 1, 1, 0, 20.0f}, {100, 100, 1000, 10, 200, 400, 2, 1, 0, 40.0f},
      {100, 100, 1000, 10, 200, 400, 2, 1, 1, 20.0f}, {50, 100, 2000, 10, 200, 400, 1, 2, 0, 2.5f},
      {100, 0, 1000, 10, 200, 400, 1, 1, 0, 0.0f},    {100, 100, 1000, 10, 0, 400, 1, 1, 0, 0.0f},
  };
  for (const auto& k : cases) {
    auto s = Laid(800, 400);
    MonitorChannel& c = s->channels[0];
    c.calEU = k.calEU, c.calVU = k.calVU, c.sens = k.sens, c.isMark = k.isMark;
    s->calSizeMm = k.calSizeMm, s->crtHeightMm = k.crt, s->magNum = k.magNum, s->magDen = k.magDen;
    EXPECT_FLOAT_EQ(PrintScale(*s, c, k.h), k.want) << k.calEU << " " << k.calVU << " " << k.magNum;
  }
}

TEST(Printout, StripsFillTheWholeHeightAndTheScreenComesBack) {
  auto s = Laid(800, 400);
  // With the middle channel hidden two strips remain, so channel 2 moves into the second one and
  // the centres fall at 1/4 and 3/4 of the height.
  s->channels[1].shown = 0;
  s->channels[2].levelValue = 10;
  s->channels[2].labelRect = {3, 40, 30, 60};
  s->calBarRect = {700, 300, 790, 389};
  const ScreenGeometry g = SaveGeometry(*s);
  const int32_t screenCentre = s->channels[2].centreY, screenShift = s->channels[2].levelShift;
  const float screenScale = s->channels[2].scale;
  ASSERT_EQ(LayoutPrintout(*s, 1000, 499, true), 2);
  s->channels[2].labelRect = {};  // as the printed labels leave it
  PrintedBar bar{};
  PrintedCalBar(*s, 1024, bar);
  EXPECT_EQ(s->savedTraceRect.right, 799);
  EXPECT_EQ(s->traceRect.right, 1000);
  EXPECT_EQ(s->traceRect.bottom, 499);
  EXPECT_EQ(s->channels[0].centreY, 124);  // 499 x 1 / 4
  EXPECT_EQ(s->channels[2].centreY, 374);  // 499 x 3 / 4
  EXPECT_FLOAT_EQ(s->channels[2].scale, PrintScale(*s, s->channels[2], 499));
  EXPECT_EQ(s->channels[2].levelShift, LevelShift(s->channels[2]));
  RestoreGeometry(*s, g);
  EXPECT_EQ(s->traceRect.right, 799);
  EXPECT_EQ(s->channels[2].centreY, screenCentre);
  EXPECT_EQ(s->channels[2].levelShift, screenShift);
  EXPECT_EQ(s->channels[2].scale, screenScale);
  EXPECT_EQ(s->channels[2].labelRect.top, 40);
  EXPECT_EQ(s->calBarRect.left, 700);
  // The caller's context keeps the screen's vertical scale.
  LayoutPrintout(*s, 1000, 499, false);
  EXPECT_EQ(s->channels[2].scale, screenScale);
}

TEST(Printout, CalibrationBarOfAPrintedPage) {
  auto s = Laid(800, 400);  // traceRect 0..799 x 0..399, a 10-second page
  LayoutPrintout(*s, 1000, 499, true);
  PrintedBar b{};
  ASSERT_TRUE(PrintedCalBar(*s, 1024, b));
  EXPECT_EQ(b.right, 990);
  EXPECT_EQ(b.left, 1000 - 100 - 10);  // W = 1001: one second is 100 pixels
  EXPECT_EQ(b.bottom, 489);
  // 1024 x 500 x (5 / 220) / 400 = 29.09 pixels: 5 mm of the screen in the page's proportion.
  EXPECT_EQ(b.top, 489 - 29);
  s->crtHeightMm = 0;
  // crtHeightMm is a divisor, so 0 has to be refused before the ratio is computed.
  EXPECT_FALSE(PrintedCalBar(*s, 1024, b));
}

}  // namespace
}  // namespace brainwatch
