// The trend window's geometry, the window each trace kind gets and the order of its report text.
#include "plugins/airscan/trends/trendwinlogic.h"

#include <gtest/gtest.h>

#include "plugins/airscan/window/tables.h"

namespace airscan_plug {
namespace {

TEST(TrendWindow, TracesShareTheHeightAboveTheScrollBar) {
  const TrendBox bar = TrendScrollBox(500, 560, 16);
  EXPECT_EQ(bar.x, 2);
  EXPECT_EQ(bar.y, 541);
  EXPECT_EQ(bar.cx, 496);
  EXPECT_EQ(bar.cy, 16);
  // (560 - 16 - 4) / 6 = 90 per trace.
  for (int k = 0; k < 6; ++k) {
    const TrendBox b = TrendTraceBox(k, 6, 500, 560, 16);
    EXPECT_EQ(b.x, 2);
    EXPECT_EQ(b.y, k * 540 / 6 + 2);
    EXPECT_EQ(b.cx, 496);
    EXPECT_EQ(b.cy, 88);
    EXPECT_LT(b.y + b.cy, bar.y) << "trace " << k << " stays above the bar";
  }
  EXPECT_EQ(TrendTraceBox(0, 0, 500, 560, 16).cy, 0) << "no traces, no boxes";
}

// The factory place never coincides with the stager's trend window (100, 50, 500 x 600):
// beside it where the work area holds both, else a caption and a frame lower and right.
TEST(TrendWindow, FactoryPlaceLeavesTheStagersTrendWindowInSight) {
  const struct {
    int work, caption, x, y;
  } cases[] = {{1280, 18, 608, 50}, {1108, 18, 608, 50}, {1107, 18, 126, 76}, {1024, 18, 126, 76}, {800, 0, 108, 58}};
  for (const auto& c : cases) {
    const TrendPlace p = FactoryTrendPlace(c.work, c.caption);
    EXPECT_EQ(p.x, c.x) << c.work;
    EXPECT_EQ(p.y, c.y) << c.work;
    EXPECT_EQ(p.cx, 500);
    EXPECT_EQ(p.cy, 600);
    EXPECT_TRUE(p.x != 100 || p.y != 50);
  }
}

TEST(TrendWindow, EachKindHasItsWindowAndDsaNeedsItsSetUp) {
  using K = TraceWindowKind;
  struct Case {
    int16_t mode;
    bool dsa;
    K want;
    bool follows;
  } cases[] = {{TRACE_NOTUSED, false, K::Static, false},  {TRACE_BIOSIGNAL, false, K::BioGraph, true},
               {TRACE_HYPNOGRAM, false, K::Hypnogram, true}, {TRACE_RESPIRATION, false, K::RespGraph, true},
               {TRACE_SAO2, false, K::BioGraph, true},    {TRACE_POSITION, false, K::BioGraph, true},
               {TRACE_PLMS, false, K::PlmGraph, true},    {TRACE_RESPCORRELATE, false, K::BioGraph, true},
               {TRACE_HR, false, K::BioGraph, true},      {TRACE_DSA, false, K::NoTrend, false},
               {TRACE_DSA, true, K::DsaGraph, true},      {TRACE_CPAP, false, K::BioGraph, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(TraceWindowOf(c.mode, c.dsa), c.want) << c.mode;
    EXPECT_EQ(TraceFollows(c.mode, c.dsa), c.follows) << c.mode;
  }
}

TEST(TrendWindow, ScrollingAShortNightDisablesTheBar) {
  RespAnalyInfo r;
  r.graphViewTime = 480, r.totalSeconds = 6 * 3600, r.graphViewStart = 0;
  EXPECT_FALSE(TrendScroll(r).enabled);
  EXPECT_FALSE(ScrollTo(r, 500));
  r.totalSeconds = 9 * 3600;
  EXPECT_TRUE(TrendScroll(r).enabled);
  ASSERT_TRUE(ScrollTo(r, 1000));
  EXPECT_EQ(r.graphViewStart, 3601);
  EXPECT_EQ(TrendScroll(r).position, 1000);
}

TEST(TrendWindow, TheReportTextFollowsItsPlan) {
  const std::vector<ReportPieceSpec>& plan = ReportTextPlan();
  ASSERT_EQ(plan.size(), 10u);
  std::vector<ReportPiece> pieces;
  const char* names[] = {"R0", "R1", "R5", "I0", "I1", "I5", "AR", "OX", "SA", "PL"};
  for (int i = 0; i < 10; ++i) pieces.push_back({names[i], 1});
  EXPECT_EQ(AssembleReportText(pieces, kReportTextBlock),
            "R0\r\n\r\nR1\r\n\r\nR5\r\n\r\nI0\r\n\r\nI1\r\n\r\nI5\r\n\r\nAR\r\nOX\r\nSA\r\nPL\r\n");
  // Pieces whose call wrote nothing are left out, except index variant 0 and the fixed tables.
  for (ReportPiece& p : pieces) p.lines = 0;
  EXPECT_EQ(AssembleReportText(pieces, kReportTextBlock), "I0\r\n\r\nAR\r\nOX\r\nPL\r\n");
  EXPECT_EQ(AssembleReportText(pieces, 5), "I0\r\n");
}

}  // namespace
}  // namespace airscan_plug
