// The Pes trend graph's numbers without windows: the measure of each kind, the scales, the
// colours by code, the bars on the scale and the scale entries of the popup.
#include <gtest/gtest.h>

#include "libs/breathkit/record/breathkit_fixtures.h"
#include "pesview.h"

using namespace breathkit::view;

namespace {
PesIndexRecord Event() {
  PesIndexRecord e{};
  e.code = 257, e.start = 500, e.duration = 75;
  e.a[0] = 6, e.a[1] = 3;
  const float b[8] = {-30.5f, 22.0f, -1.25f, 2400.0f, 4.5f, 310.0f, 120.0f, 2.5f};
  for (int i = 0; i < 8; ++i) e.b[i] = b[i];
  return e;
}
}  // namespace

TEST(PesView, MeasureTable) {
  const PesIndexRecord e = Event();
  const double expected[kPesKinds] = {15.0, 6, -33.0, 22.0, 2.4, -1.25, 4.5, 2.5, 430.0, 310.0, 120.0};
  for (int k = 0; k < kPesKinds; ++k) EXPECT_NEAR(PesMeasure(k, e, 200), expected[k], 1e-6) << k;
  // The cycle and the ratio index no longer read the same value.
  EXPECT_NE(PesMeasure(4, e, 200), PesMeasure(6, e, 200) * 0.001);
  EXPECT_STREQ(PesTitle(11), "---");
  EXPECT_STREQ(PesTitle(9), "Pes(-) Area");
  EXPECT_STREQ(PesUnit(6, false), " (cm/sec)");
  EXPECT_STREQ(PesUnit(6, true), " ");
  EXPECT_EQ(PesUnit(1, false), nullptr);
}

TEST(PesView, ScalesBarsAndColours) {
  breathkit_test::DefaultRecord rec;
  RespTrendSlot& s = rec.fields().slots[RESPTREND_PESSLOT];
  double lo = 0, hi = 0;
  ASSERT_TRUE(PesScale(s, 2, &lo, &hi));
  EXPECT_EQ(lo, -80);
  EXPECT_EQ(hi, 0);
  ASSERT_TRUE(PesScale(s, 5, &lo, &hi));  // hundredths
  EXPECT_DOUBLE_EQ(lo, -2.0);
  // Kind 2 hangs from zero at the top of the plot down to the amplitude.
  const PesBar b = PesBarOf(-20, -80, 0, 160);
  EXPECT_EQ(b.zero, 160);
  EXPECT_EQ(b.measure, 120);
  EXPECT_EQ(PesBarOf(-500, -80, 0, 160).measure, 0);  // limited to the plot
  EXPECT_EQ(PesBarOf(5, 10, 10, 160).zero, 0);        // no span: nothing divided
  EXPECT_EQ(PesScaleLabel(1, 0, 15, 1), "3");
  EXPECT_EQ(PesScaleLabel(0, 0, 60, 1), "12.0");
  EXPECT_EQ(PesScaleLabel(5, -2, 0, 1), "-1.60");
  EXPECT_EQ(PesScaleLabel(8, 0, 1000, 2), "400");
  const int colours[] = {1, 2, 3, 4, 5, -1, -1};
  const int32_t codes[] = {256, 257, 258, 259, 260, 261, 255};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(PesColor(codes[i]), colours[i]) << codes[i];
  s.itemMin[11] = 0, s.itemMax[11] = 0;
  EXPECT_FALSE(PesScale(s, 11, &lo, &hi));
}

TEST(PesView, ScaleEntries) {
  breathkit_test::DefaultRecord rec;
  RespTrendSlot& s = rec.fields().slots[RESPTREND_PESSLOT];
  EXPECT_TRUE(PesScaleCommand(s, 5, 1482));  // "Ratio Scale" sets the lower bound of kind 5
  EXPECT_EQ(s.itemMin[5], -150);
  EXPECT_TRUE(PesScaleCommand(s, 7, 1550));  // "  5cm ": -5 ... 5
  EXPECT_EQ(s.itemMin[7], -5);
  EXPECT_EQ(s.itemMax[7], 5);
  EXPECT_TRUE(PesScaleCommand(s, 9, 1502));
  EXPECT_EQ(s.itemMax[9], 1000);
  EXPECT_TRUE(PesScaleCommand(s, 0, 1498));  // the ratio index entries write the current kind
  EXPECT_EQ(s.itemMax[0], 2000);
  EXPECT_TRUE(PesScaleCommand(s, 0, 1429));
  EXPECT_EQ(s.itemMin[2], -100);
  EXPECT_FALSE(PesScaleCommand(s, 0, 1300));
  int32_t current = 0;
  const auto amp = PesScaleEntries(s, 2, &current);
  ASSERT_EQ(amp.size(), 10u);
  EXPECT_EQ(amp[0].label, "  -10cm ");
  EXPECT_EQ(amp[9].label, " -100cm ");
  EXPECT_EQ(current, -100);
  EXPECT_EQ(PesScaleEntries(s, 5, &current)[0].label, " -0.5cm/sec");
  EXPECT_EQ(PesScaleEntries(s, 6, &current)[6].label, " 10.0 ");
  EXPECT_EQ(PesScaleEntries(s, 8, &current)[0].label, "  200cm*sec");
  EXPECT_EQ(PesScaleEntries(s, 3, &current)[13].label, " 200cm ");
  EXPECT_EQ(PesScaleEntries(s, 0, &current)[0].label, " 10sec");
  EXPECT_EQ(PesScaleEntries(s, 1, &current)[0].label, "  5 ");
}
