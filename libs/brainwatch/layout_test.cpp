#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "layout.h"
#include "state_testing.h"

namespace brainwatch {
namespace {

TEST(Layout, EqualStripsBelowTheMargin) {
  auto s = Fresh();
  s->channelCount = 4;
  s->channels[1].shown = 0;  // three shown strips
  // u = H - 2 x margin = 300: a client area 344 pixels high.
  LayoutStrips(*s, Rect{0, 0, 500, 344}, 0, 1024);
  const int base = s->traceRect.top + s->traceMargin;
  EXPECT_EQ(s->channels[0].centreY - base, 50);
  EXPECT_EQ(s->channels[2].centreY - base, 150);
  EXPECT_EQ(s->channels[3].centreY - base, 250);
}

TEST(Layout, FrameInsetFromTheStyle) {
  const struct {
    uint32_t style;
    int32_t inset;
  } cases[] = {{0x0F00, 0}, {0x0F01, 15}, {0x0302, 3}, {0x0003, 0}, {0xF500, 0}};
  for (const auto& c : cases) EXPECT_EQ(FrameInset(c.style), c.inset) << std::hex << c.style;
  auto s = Fresh();
  LayoutStrips(*s, Rect{0, 0, 400, 300}, 0x0401, 768);
  EXPECT_EQ(s->traceRect.left, 4);
  EXPECT_EQ(s->traceRect.bottom, 295);
  EXPECT_EQ(TraceWidth(*s), 392);
}

// Full scale, 12 bits, fullScale 5, 5 mm of a 220 mm screen of 1024 pixels at 1/1:
// 2048 counts above the reference stand 116 pixels above the strip centre.
TEST(Layout, FullScaleExample) {
  auto s = Fresh();
  s->channelCount = 1;
  LayoutStrips(*s, Rect{0, 0, 600, 500}, 0, 1024);
  const MonitorChannel& c = s->channels[0];
  EXPECT_EQ(c.centreY - SampleY(c, 2048, 0), 116);
  EXPECT_EQ(SampleY(c, 0, 0), c.centreY);
}

TEST(Layout, SensitivityScalingDrawsSensPerMillimetre) {
  auto s = Fresh();
  s->channelCount = 1;
  s->scaleMode = 1;
  MonitorChannel& c = s->channels[0];
  c.calEU = 100;
  c.calVU = 1000;  // 0.1 unit per count
  c.sens = 10000;  // 10 units per mm
  s->crtHeightMm = 200;
  LayoutStrips(*s, Rect{0, 0, 600, 500}, 0, 1000);  // 5 pixels per mm
  // 50 units = 500 counts = 5 mm = 25 pixels.
  EXPECT_EQ(c.centreY - SampleY(c, 500, 0), 25);
  s->magNum = 2;
  LayoutStrips(*s, Rect{0, 0, 600, 500}, 0, 1000);
  EXPECT_EQ(c.centreY - SampleY(c, 500, 0), 50);
  c.isMark = 1;  // marks keep their size
  LayoutStrips(*s, Rect{0, 0, 600, 500}, 0, 1000);
  EXPECT_EQ(c.centreY - SampleY(c, 500, 0), 25);
}

TEST(Layout, UnusableDivisorsGiveNoScaleInsteadOfDividing) {
  const struct {
    int32_t crt, fullScale, magDen;
  } cases[] = {{0, 5, 1}, {-3, 5, 1}, {220, 0, 1}, {220, -1, 1}};
  for (const auto& k : cases) {
    auto s = Fresh();
    s->channelCount = 1;
    s->crtHeightMm = k.crt;
    s->fullScale = k.fullScale;
    LayoutStrips(*s, Rect{0, 0, 600, 500}, 0, 1024);
    EXPECT_EQ(s->channels[0].scale, 0.0f);
    int32_t x0, h;
    EXPECT_EQ(CalBarGeometry(*s, 1024, x0, h), k.crt > 0);
  }
}

TEST(Layout, AutoBaseStartsAtTheStripCentre) {
  auto s = Fresh();
  s->channelCount = 1;
  s->pageSamples = 4;
  LayoutStrips(*s, Rect{0, 0, 400, 301}, 0, 1024);
  MonitorChannel& c = s->channels[0];
  c.autoBase = 1;
  const int16_t x[4] = {900, 950, 1000, 900};
  std::vector<Point> pts;
  ASSERT_TRUE(PageTracePoints(*s, c, x, 4, 0, pts));
  ASSERT_EQ(pts.size(), 6u);
  EXPECT_EQ(pts[1].y, c.centreY);
  EXPECT_EQ(pts[1].x, 0);
  EXPECT_EQ(pts[3].x, 200);
  EXPECT_EQ(pts[5].x, s->traceRect.right - 1);
  EXPECT_EQ(c.lastY, pts[4].y);
  // Also with an A/D offset (0 % of an EDF SpO2 at count -32768): the offset is not taken twice.
  for (int32_t offset : {-32768, 500, 32767}) {
    c.offsetAD = offset;
    c.valueMode = 1 << 4;  // value-division segments, mean per segment
    s->valueDivision = 2;
    s->menuValueDivision = 1;
    ASSERT_TRUE(PageTracePoints(*s, c, x, 4, 0, pts)) << offset;
    EXPECT_EQ(pts[1].y, c.centreY) << offset;
    EXPECT_EQ(pts[4].y, c.centreY) << offset;
    EXPECT_NEAR(c.segY[0], c.centreY, 1) << "the value label stays with its trace";
  }
}

// The reference mapping: W and the divisor in single precision, the product formed before the
// quotient in extended precision, then truncated.
int32_t WideX(int32_t w, int64_t pos, int32_t d) {
  const long double v = (long double)(float(w)) * pos / (long double)(float(d));
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

TEST(Layout, TracePointsStandWhereTheProductOverTheQuotientPutsThem) {
  const struct {
    int32_t width, n, divisor, pageSamples, sweepPos;
  } cases[] = {
      {1400, 7, 0, 6000, 0},         // 1400 x 5 / 7 = 1000 exactly: not 999
      {1400, 6000, 0, 6000, 0},      // a 30-s page at 200 per second
      {75, 300, 0, 300, 0},          // 75 x 252 / 300 = 63 exactly
      {1000, 2000, 1, 2000, 333},    // a record feed placed after its start
      {1233, 1500, 4, 6000, -77},    // a position left of the page start
      {997, 4096, 4096, (1 << 24) + 3, 0},  // a divisor that single precision rounds
  };
  for (const auto& k : cases) {
    auto s = Fresh();
    s->traceRect = {5, 0, 5 + k.width - 1, 300};
    s->pageSamples = k.pageSamples;
    s->sweepPos = k.sweepPos;
    MonitorChannel& c = s->channels[0];
    std::vector<int16_t> x(size_t(k.n), 0);
    std::vector<Point> pts;
    ASSERT_TRUE(PageTracePoints(*s, c, x.data(), k.n, k.divisor, pts));
    ASSERT_EQ(pts.size(), size_t(k.n) + 2);
    for (int32_t i = 0; i < k.n; ++i) {
      const int64_t pos = k.divisor > 0 ? int64_t(i) * k.divisor + k.sweepPos : int64_t(i) + k.sweepPos;
      const int32_t want = WideX(k.width, pos, k.divisor > 0 ? k.pageSamples : k.n);
      ASSERT_EQ(pts[size_t(i) + 1].x, 5 + want) << k.width << "/" << k.n << " sample " << i;
    }
    // A page's samples at the base rate stand where its marks do.
    if (k.divisor == 1) {
      EXPECT_EQ(pts[1000].x, SampleX(*s, 999 + k.sweepPos));
    }
  }
}

TEST(Layout, SampleYTruncatesAsTheWideProductDoes) {
  const struct {
    int32_t offsetAD;
    float scale;
  } cases[] = {{0, 0.3f}, {2048, 0.10712891f}, {-300, 7.77f}, {1 << 30, 0.3f}, {-(1 << 30), 1e-3f}, {0, 123.456f}};
  MonitorChannel c;
  c.centreY = 400;
  for (const auto& k : cases) {
    c.offsetAD = k.offsetAD;
    c.scale = k.scale;
    for (int32_t v = -32768; v <= 32767; v += 7) {
      const long double product = (static_cast<long double>(v) - 13 - k.offsetAD) * k.scale;
      const int32_t shift = product > INT32_MAX ? INT32_MAX : product < INT32_MIN ? INT32_MIN : int32_t(product);
      ASSERT_EQ(SampleY(c, v, 13), 400 - shift) << k.offsetAD << "/" << k.scale << " at " << v;
    }
  }
}

TEST(Layout, TimeGrid) {
  const struct {
    int span, mode;
    size_t wide, thin;
  } cases[] = {{60, 1, 59, 0}, {60, 2, 59, 240}, {61, 1, 6, 0}, {61, 2, 6, 0}, {30, 3, 0, 0}, {0, 1, 0, 0}};
  for (const auto& k : cases) {
    auto s = Fresh();
    s->pageSpanSec = k.span;
    s->timeGridMode = uint16_t(k.mode);
    s->traceRect = {0, 0, 1199, 400};
    size_t wide = 0, thin = 0;
    for (const GridLine& g : TimeGridLines(*s)) (g.width == 2 ? wide : thin)++;
    EXPECT_EQ(wide, k.wide) << k.span << "/" << k.mode;
    EXPECT_EQ(thin, k.thin) << k.span << "/" << k.mode;
  }
  auto s = Fresh();
  s->pageSpanSec = 30;
  s->timeGridMode = 1;
  s->traceRect = {0, 0, 1199, 400};
  EXPECT_EQ(TimeGridLines(*s)[0].x, 40);
}

TEST(Layout, SegmentsOfOneSampleWhenThereAreMoreSegmentsThanSamples) {
  auto s = Fresh();
  s->channelCount = 1;
  s->valueDivision = 30;
  s->menuValueDivision = 1;
  LayoutStrips(*s, Rect{0, 0, 400, 301}, 0, 1024);
  MonitorChannel& c = s->channels[0];
  c.valueMode = 4 << 4;  // maximum
  c.calEU = 1;
  c.calVU = 1;
  const int16_t x[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  std::vector<Point> pts;
  ASSERT_TRUE(PageTracePoints(*s, c, x, 10, 0, pts));
  EXPECT_FLOAT_EQ(c.segValue[0], 1);
  EXPECT_FLOAT_EQ(c.segValue[3], 2);  // trunc(3 x 10 / 30) = sample 1
  EXPECT_FLOAT_EQ(c.segValue[29], 10);
  char text[32];
  c.segValue[0] = 12.34f;
  SegmentText(c, 0, text, sizeof text);
  EXPECT_STREQ(text, " 12.3");
  c.segValue[0] = 2.5f;
  SegmentText(c, 0, text, sizeof text);
  EXPECT_STREQ(text, "2.50");
  s->valueDivision = 400;  // the tables hold 50 segments
  ASSERT_TRUE(PageTracePoints(*s, c, x, 10, 0, pts));
}

TEST(Layout, CalibrationBarAndEpochLines) {
  auto s = Fresh();
  s->traceRect = {0, 0, 1199, 599};
  s->pageSpanSec = 30;
  s->calSizeMm = 10;
  s->crtHeightMm = 200;
  int32_t x0, h;
  ASSERT_TRUE(CalBarGeometry(*s, 1000, x0, h));
  EXPECT_EQ(x0, 1199 - 40 - 10);
  EXPECT_EQ(h, 50);
  s->epochSec = 30;
  auto lines = EpochLines(*s, 45);  // the page starts mid-epoch: a boundary 15 s in
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].x, 600);
  EXPECT_EQ(lines[0].labelCentre, 0);
  EXPECT_TRUE(lines[0].drawLine);
  EXPECT_FALSE(lines[1].drawLine);
  s->epochSec = 0;
  EXPECT_TRUE(EpochLines(*s, 45).empty());
}

}  // namespace
}  // namespace brainwatch

namespace brainwatch {
namespace {

TEST(Layout, PanelOverlayRuns) {
  auto s = std::make_unique<MonitorState>();
  InitState(*s);
  s->traceRect = {0, 0, 1000, 500};
  s->panels[0].events = {0, 0x0101, 0x0101, 0x0101, 0, 0x0201, 0x0301, 0, 0x0103, 0x0103};
  s->panels[2].events = {0x0002, 0x0002, 0x0104, 0x0105};
  const struct {
    int32_t spec;
    std::vector<OverlayRun> runs;
  } cases[] = {
      {0x00000001, {{100, 399, 2}, {500, 699, 2}}},  // panel 0, low byte 1: colour 1 + 1
      {0x00000003, {{800, 999, 4}}},
      {0x000A0100, {}},                // masked 0x0F00, colour 1 - 2 is below 0
      {0x000A0300, {{600, 699, 1}}},   // colour 3 - 2
      {0x00020000, {{0, 499, 12}}},    // limb-movement panel: fixed colour 2 (red)
      {0x00020100, {{500, 999, 14}}},  // colour 4 there: the current pen, no fill
      {0x00010001, {}},                // panel 1 has no events
      {0x000B0000, {}},                // beyond the overlay kinds
      {0x00060001, {}},                // a kind without a panel
      {0, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(OverlayRuns(*s, c.spec), c.runs) << std::hex << c.spec;
  EXPECT_EQ(OverlayPanel(0x000A0300), 0);
  EXPECT_EQ(OverlayPanel(0x000B0000), -1);
}

}  // namespace
}  // namespace brainwatch
