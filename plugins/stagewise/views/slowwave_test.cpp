// The slow-wave measure without a window: the limits of the 200 Hz defaults, waves refused and
// taken, the merge, the trough-line judgement, an unfinished wave and the zero divisors.
#include "plugins/stagewise/views/slowwave.h"

#include <gtest/gtest.h>

#include <cmath>

namespace stagewise {
namespace {

MeasWndSettings Defaults() {
  MeasWndSettings m{};
  m.MeasWndEnable = 1, m.WndAutoSw = 1, m.ShowTimeAreaSw = 1, m.ShowMeasParaSw = 1, m.JudgeType = 2;
  m.HFFFilterSw = 1, m.HFFFilter = 15, m.LowLevel = 35, m.DetectLevel = 75, m.LowFreq = 500, m.HighFreq = 2500;
  m.ScaleLevel = 75, m.MonMag1 = 1, m.MonMag2 = 1, m.WndHeight = 25;
  return m;
}

// Zeros, then one cycle of -cos with the given period and peak-to-peak height, then zeros.
std::vector<int16_t> Cycle(int32_t period, double pp, int32_t lead = 50, int32_t tail = 50) {
  std::vector<int16_t> x(size_t(lead), 0);
  for (int32_t i = 0; i <= period; ++i)
    x.push_back(static_cast<int16_t>(std::lround(-pp / 2 * std::cos(2 * 3.14159265358979323846 * i / period))));
  x.resize(x.size() + size_t(tail), 0);
  return x;
}

MeasLimits Limits() {
  MeasLimits l{};
  EXPECT_TRUE(MeasLimitsOf(Defaults(), 200, 1, 1, &l));
  return l;
}

TEST(SlowWaveLimits, TheDefaultsAt200HzAndZeroDivisors) {
  const MeasLimits l = Limits();
  EXPECT_EQ(l.h, 35);
  EXPECT_EQ(l.Dmin, 80);
  EXPECT_EQ(l.Dmax, 400);
  EXPECT_EQ(l.Hmin, 16);
  EXPECT_EQ(l.S, 120);
  EXPECT_EQ(l.Amin, 75);
  EXPECT_EQ(l.Amax, 750);
  MeasLimits z{};
  MeasWndSettings m = Defaults();
  m.LowFreq = 0;
  EXPECT_FALSE(MeasLimitsOf(m, 200, 1, 1, &z));
  m = Defaults(), m.HighFreq = 0;
  EXPECT_FALSE(MeasLimitsOf(m, 200, 1, 1, &z));
  EXPECT_FALSE(MeasLimitsOf(Defaults(), 200, 0, 1, &z));
  MeasScale s{};
  EXPECT_FALSE(MeasScaleOf(768, 10, 0, 100, 1, 1, 1, 1, 1, 1, &s));
  EXPECT_FALSE(MeasScaleOf(768, 10, 200, 0, 1, 1, 1, 1, 1, 1, &s));
  EXPECT_TRUE(MeasScaleOf(768, 10, 200, 100, 1, 1, 1, 1, 5, 2, &s));
  EXPECT_DOUBLE_EQ(s.Ka, 2.5);
}

TEST(SlowWaveDetection, RefusedAndTakenWaves) {
  const MeasLimits l = Limits();
  struct Case { int32_t period; double pp; size_t waves; };
  for (const Case& c : {Case{60, 100, 0}, Case{500, 100, 0}, Case{200, 800, 0}, Case{200, 80, 1}}) {
    const std::vector<int16_t> x = Cycle(c.period, c.pp);
    EXPECT_EQ(DetectSlowWaves(x.data(), int32_t(x.size()), l).size(), c.waves) << c.period << " " << c.pp;
  }
  const std::vector<int16_t> x = Cycle(200, 80);
  const std::vector<MEASWAVE> w = DetectSlowWaves(x.data(), int32_t(x.size()), l);
  ASSERT_EQ(w.size(), 1u);
  // The rounded cosine is flat for a few samples at its ends and its top: the troughs are the
  // plateau's samples nearest the peak, the peak its first sample.
  EXPECT_NEAR(w[0].PrevPos, 50, 6);
  EXPECT_NEAR(w[0].PeakPos, 150, 6);
  EXPECT_NEAR(w[0].NextPos, 250, 6);
  EXPECT_EQ(w[0].PeakValue, 40);
  EXPECT_EQ(w[0].Status, 1);
}

TEST(SlowWaveDetection, AnUnfinishedWaveIsNotEvaluated) {
  std::vector<int16_t> x = Cycle(200, 80, 50, 0);
  x.resize(x.size() - 60);  // the page ends in the falling half
  EXPECT_TRUE(DetectSlowWaves(x.data(), int32_t(x.size()), Limits()).empty());
}

TEST(SlowWaveJudgement, TheTroughLineDecides) {
  // Troughs at -40 and +30, peak +100: 140 from peak to the lower trough, but how far above
  // the line joining the troughs depends on where the peak lies.
  const auto wave = [](int32_t peakAt) {
    MEASWAVE w{};
    w.Status = 1, w.PrevPos = 0, w.PeakPos = peakAt, w.NextPos = 200;
    w.PrevValue = -40, w.PeakValue = 100, w.NextValue = 30;
    return w;
  };
  MeasWndSettings m = Defaults();
  std::vector<MEASWAVE> w = {wave(100)};  // line at -5: 105 above it
  float pct = -1;
  JudgeSlowWaves(w, m, 1, 1, 1000, &pct);
  EXPECT_EQ(w[0].Baseline, -5);
  EXPECT_EQ(w[0].Judgement, 2);
  EXPECT_FLOAT_EQ(pct, 20.0f);
  MEASWAVE low = wave(100);
  low.PeakValue = 60;  // 65 above the line: detected, not counted
  w = {low};
  JudgeSlowWaves(w, m, 1, 1, 1000, &pct);
  EXPECT_EQ(w[0].Judgement, 1);
  EXPECT_FLOAT_EQ(pct, 0.0f);
  m.JudgeType = 1;  // peak to peak: every detected wave counts
  JudgeSlowWaves(w, m, 1, 1, 1000, &pct);
  EXPECT_FLOAT_EQ(pct, 20.0f);
  EXPECT_DOUBLE_EQ(SlowWaveAmplitude(w[0], 1, 1, 1), 100.0);
  EXPECT_DOUBLE_EQ(SlowWaveAmplitude(w[0], 2, 1, 1), 65.0);
  pct = 3;
  JudgeSlowWaves(w, m, 1, 1, 0, &pct);
  EXPECT_FLOAT_EQ(pct, 3.0f);
}

TEST(SlowWaveDetection, TwoWavesSharingAHighTroughMerge) {
  // Two 1-Hz triangles whose shared trough stays high (-10): the merged wave has the higher
  // peak. (Sharp corners: a flat trough would give the two waves different trough positions.)
  std::vector<int16_t> x(50, 0);
  const auto half = [&](double from, double to, int32_t n) {
    for (int32_t i = 1; i <= n; ++i)
      x.push_back(static_cast<int16_t>(std::lround(from + (to - from) * i / n)));
  };
  x.push_back(-60);
  half(-60, 60, 50), half(60, -10, 50), half(-10, 90, 50), half(90, -60, 50);
  x.resize(x.size() + 50, 0);
  const std::vector<MEASWAVE> w = DetectSlowWaves(x.data(), int32_t(x.size()), Limits());
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].Status, 2);
  EXPECT_EQ(w[1].Status, 0);
  EXPECT_EQ(w[0].PeakValue, 90);
  EXPECT_EQ(w[0].NextPos, w[1].NextPos);
  EXPECT_NE(SlowWaveText(w, Defaults(), 200, 1, 1, 12.5f).find("\t1\r\n"), std::string::npos);
}

TEST(SlowWaveMenu, MagnificationPairs) {
  int32_t a = 0, b = 0;
  ASSERT_TRUE(MeasMagnification(1208, &a, &b));
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(MeasMagnificationId(5, 2), 1208);
  EXPECT_EQ(MeasMagnificationId(7, 3), 0);
  EXPECT_FALSE(MeasMagnification(1217, &a, &b));
}

}  // namespace
}  // namespace stagewise

namespace stagewise {
namespace {

// The labels along an edge of the measure window: apart they stay on the edge line; one that
// would meet its neighbour takes the second line; one that meets on both lines is left out;
// none runs past the window's edges, and no two on one line meet.
TEST(MeasLabels, NeighboursStaggerOrAreLeftOut) {
  struct Case {
    std::vector<int32_t> centre, width;
    std::vector<MeasLabelPlace> want;
  };
  const Case cases[] = {
      {{100, 200, 300}, {40, 40, 40}, {{80, 0}, {180, 0}, {280, 0}}},                         // apart
      {{100, 140, 180, 220}, {48, 48, 48, 48}, {{76, 0}, {116, 1}, {156, 0}, {196, 1}}},      // "158.0107.0"
      {{100, 110, 120}, {48, 48, 48}, {{76, 0}, {86, 1}, {96, -1}}},                          // three in a heap
      {{5, 995}, {48, 48}, {{0, 0}, {952, 0}}},                                               // kept inside
      {{100, 104, 300}, {40, 40, 40}, {{80, 0}, {84, 1}, {280, 0}}},                          // back to the edge
  };
  for (const Case& c : cases) {
    const std::vector<MeasLabelPlace> got = PlaceMeasLabels(c.centre, c.width, 0, 1000, 4);
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].x, c.want[i].x) << i;
      EXPECT_EQ(got[i].line, c.want[i].line) << i;
      EXPECT_GE(got[i].x, 0);
      EXPECT_LE(got[i].x + c.width[i], 1000);
    }
    for (size_t i = 0; i < got.size(); ++i)
      for (size_t j = i + 1; j < got.size(); ++j)
        if (got[i].line >= 0 && got[i].line == got[j].line) {
          EXPECT_TRUE(got[i].x + c.width[i] + 4 <= got[j].x || got[j].x + c.width[j] + 4 <= got[i].x) << i << " " << j;
        }
  }
  EXPECT_TRUE(PlaceMeasLabels({}, {}, 0, 100, 4).empty());
  // A label wider than the window starts at its left edge.
  EXPECT_EQ(PlaceMeasLabels({50}, {300}, 0, 100, 4)[0].x, 0);
}

}  // namespace
}  // namespace stagewise
