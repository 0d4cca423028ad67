#include <gtest/gtest.h>

#include "platform/pageinker/inkpage.h"

namespace {

using pink::Channel;

TEST(InkPage, TracesShareTheHeightInBands) {
  std::vector<Channel> ch(5, Channel{1, 1, 1, 100, 10, 100, 0});
  ch[1].kind = 0;   // a channel of no type
  ch[3].show = 0;   // hidden
  ch[4].kind = 14;  // a mark channel is drawn too
  const std::vector<int32_t> y = pink::TracePositions(ch, 600);
  ASSERT_EQ(y.size(), 5u);
  EXPECT_EQ(y[0], 100);
  EXPECT_EQ(y[1], 0);
  EXPECT_EQ(y[2], 300);
  EXPECT_EQ(y[3], 0);
  EXPECT_EQ(y[4], 500);
  EXPECT_EQ(pink::TracePositions(ch, 0)[0], 0);
  EXPECT_TRUE(pink::TracePositions({}, 600).empty());
}

TEST(InkPage, ScaleItemsWithoutDivisionByZero) {
  struct Case {
    int32_t h, scale, m1, m2;
    double want;
  } cases[] = {
      {1000, 5, 1, 1, 1.0},   // 1000 units over 1000 mm/10... 1000 * 5 / 5000
      {1500, 20, 1, 1, 6.0},
      {1500, 20, 2, 1, 12.0},
      {1500, 20, 1, 2, 3.0},
      {1500, 0, 1, 1, 1.0},   // no scale: one unit per mm
      {1500, 20, 1, 0, 6.0},  // no denominator: magnification left out
      {0, 20, 1, 1, 1.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(pink::UnitsPerMm(c.h, c.scale, c.m1, c.m2), c.want) << c.h << " " << c.scale;
  Channel zero{1, 1, 1, 0, 0, 0, 0};
  EXPECT_DOUBLE_EQ(pink::UnitsPerSample(zero, 6.0), 30.0);
  Channel ten{1, 1, 1, 0, 10, 0, 0};
  EXPECT_DOUBLE_EQ(pink::UnitsPerSample(ten, 6.0), 3.0);
}

TEST(InkPage, GridLinesAndSlots) {
  EXPECT_EQ(pink::GridLines(100, 200, 700), (std::vector<int32_t>{100, 300, 500}));
  EXPECT_EQ(pink::GridLines(-5, 200, 300), (std::vector<int32_t>{0, 200}));
  EXPECT_TRUE(pink::GridLines(0, 0, 700).empty());
  EXPECT_TRUE(pink::GridLines(0, -3, 700).empty());
  EXPECT_TRUE(pink::GridLines(0, 10, 0).empty());
  EXPECT_EQ(pink::PhaseLines(350, 200, 700), (std::vector<int32_t>{150, 350, 550}));
  EXPECT_EQ(pink::PhaseLines(-50, 200, 500), (std::vector<int32_t>{150, 350}));
  EXPECT_TRUE(pink::PhaseLines(5, 0, 500).empty());
  const uint32_t table[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(pink::InkColour(table, 3), 3u);
  EXPECT_EQ(pink::InkColour(table, 0), 0u);
  EXPECT_EQ(pink::InkColour(table, 23), 0u) << "white prints black";
  EXPECT_EQ(pink::InkColour(table, 31), 0x0000A0u);
  EXPECT_EQ(pink::InkColour(table, 99), 0u);
  EXPECT_EQ(pink::SlotSamples(6000, 3000), 3000);  // a channel faster than the base rate
  EXPECT_EQ(pink::SlotSamples(-4, 3000), 0);
  EXPECT_EQ(pink::SlotSamples(100, -1), 0);
  EXPECT_EQ(pink::SampleX(5, 10, 800), 400);
  EXPECT_EQ(pink::SampleX(5, 0, 800), 0);
}

}  // namespace
