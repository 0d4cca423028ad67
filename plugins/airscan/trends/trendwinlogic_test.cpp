// The trend window's geometry, the window each trace kind gets and the order of its report text.
#include "plugins/airscan/trends/trendwinlogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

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
    const TrendPlace p = FactoryTrendPlace(c.work, 0, c.caption, 0);
    EXPECT_EQ(p.x, c.x) << c.work;
    EXPECT_EQ(p.y, c.y) << c.work;
    EXPECT_EQ(p.cx, 500);
    EXPECT_EQ(p.cy, 600);
    EXPECT_TRUE(p.x != 100 || p.y != 50);
  }
}

// The factory window is 600 high, taller where its traces want more, as far as the work area
// reaches (a gap above its foot); a short work area keeps 600.
TEST(TrendWindow, TheFactoryWindowIsAsTallAsItsTracesWantWithinTheWorkArea) {
  const struct {
    int work, want, y, cy;
  } cases[] = {{1020, 0, 50, 600}, {1020, 800, 50, 800}, {1020, 1200, 50, 962}, {994, 700, 50, 700},
               {738, 900, 76, 654}, {600, 900, 76, 600}};
  for (const auto& c : cases) {
    const TrendPlace p = FactoryTrendPlace(c.y == 50 ? 1680 : 1024, c.work, 18, c.want);
    EXPECT_EQ(p.y, c.y) << c.work << " " << c.want;
    EXPECT_EQ(p.cy, c.cy) << c.work << " " << c.want;
    EXPECT_EQ(p.cx, 500);
  }
}

// The factory condition: the hypnogram, the respiration graph, seven more graphs and the DSA
// trace's text, in the graphs' 16-pixel font with 7 stage and 2 topic rows.
std::vector<TraceNeed> FactoryNeeds() {
  const int16_t modes[] = {TRACE_HYPNOGRAM, TRACE_RESPIRATION, TRACE_SAO2, TRACE_POSITION, TRACE_HR,
                           TRACE_PLMS,      TRACE_BIOSIGNAL,   TRACE_BIOSIGNAL, TRACE_RESPCORRELATE, TRACE_DSA};
  std::vector<TraceNeed> needs;
  for (int16_t m : modes) needs.push_back(TraceNeedOf(m, false, 16, 7, 2));
  return needs;
}

// The stage strip gets the height that puts every stage and topic row a label's height apart
// (8 pixels a row under its title and time bands); the other graphs share the rest evenly and
// keep at least their title band, half a line of plot and their hour labels, a text trace takes
// its line. Where that does
// not leave the others their least, the strip takes what does, never less than its even share.
TEST(TrendWindow, TheStageStripGetsTheHeightItsRowLabelsNeed) {
  const std::vector<TraceNeed> needs = FactoryNeeds();
  const TraceNeed strip = needs[0];
  EXPECT_EQ(strip.want, 2 + 2 * 18 + 8 * 8 + 8 * 3);
  EXPECT_EQ(needs[2].want, 2 + 24 + 16 + 17 + 1) << "a graph: title band, a line of plot, hour labels";
  EXPECT_EQ(needs[2].least, 2 + 24 + 8 + 17 + 1) << "and at the least half a line of plot";
  const int font = 12;
  const int tall = TrendClientHeight(needs, font);
  for (int h : {tall, tall + 200, 620, 1000 - 60, 1050 - 60}) {
    const std::vector<TrendBox> b = TrendTraceBoxes(needs, 500, h, font);
    ASSERT_EQ(b.size(), needs.size());
    EXPECT_EQ(b[0].y, 2);
    EXPECT_GE(b[0].cy, strip.want) << h;
    EXPECT_LE(b[0].cy, std::max(strip.want, b[1].cy)) << h << ": the strip wants no more than its rows";
    const TrendBox bar = TrendScrollBox(500, h, font);
    EXPECT_LT(b.back().y + b.back().cy, bar.y) << h;
    for (size_t k = 1; k < b.size(); ++k) {
      EXPECT_EQ(b[k].y, b[k - 1].y + b[k - 1].cy + 2) << h << " trace " << k;
      EXPECT_GE(b[k].cy, h >= tall ? needs[k].want : needs[k].least) << h << " trace " << k;
      // The graphs share evenly (the text trace's share may be less where theirs is their least).
      if (k < 9) EXPECT_LE(std::abs(b[k].cy - b[1].cy), 1) << h << " trace " << k << ": the others share evenly";
    }
    EXPECT_LE(b[9].cy, needs[9].want) << h << ": the DSA trace's text takes its line, the graphs the rest";
  }
  // Too low for both: the strip takes what leaves the others their least.
  const std::vector<TrendBox> b = TrendTraceBoxes(needs, 500, 560, font);
  EXPECT_LT(b[0].cy, strip.want);
  EXPECT_GT(b[0].cy, TrendTraceBox(0, 10, 500, 560, font).cy);
  for (size_t k = 1; k < b.size(); ++k) EXPECT_GE(b[k].cy, needs[k].least) << k;
  // Far too low: the even split.
  const int even = 500;
  const std::vector<TrendBox> e = TrendTraceBoxes(needs, 500, even, font);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(e[size_t(k)].y, TrendTraceBox(k, 10, 500, even, font).y);
    EXPECT_EQ(e[size_t(k)].cy, TrendTraceBox(k, 10, 500, even, font).cy);
  }
  // Without a stage strip the traces share the height evenly, as they always did.
  const std::vector<TraceNeed> graphs(needs.begin() + 1, needs.end());
  const std::vector<TrendBox> g = TrendTraceBoxes(graphs, 500, 560, 16);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(g[size_t(k)].cy, TrendTraceBox(k, 9, 500, 560, 16).cy);
  EXPECT_TRUE(TrendTraceBoxes({}, 500, 560, 16).empty());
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
