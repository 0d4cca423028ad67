// The trend window's and trend graphs' rules without a window: bands, scroll bar, maps, ticks,
// labels, menus, points in view and the golden text copies.
#include "plugins/stagewise/views/trendview.h"

#include <gtest/gtest.h>

#include <cstring>

namespace stagewise {
namespace {

std::unique_ptr<AUTOSTAGEINFO> Night() {
  auto info = AllocAutoStageInfo(nullptr);
  info->epochTime = 30;
  info->trendViewTime = 480;
  info->trendViewStart = 0;
  info->recordSeconds = 8 * 3600;
  info->sampleRate = 200;
  info->startClock[3] = 23, info->startClock[4] = 0, info->startClock[5] = 0;
  return info;
}

// The hypnogram's plot starts after 8 characters (x + 8 cw) and is (cx - 1 - 8 cw) wide; a
// trend graph's after 8 characters + 2 pixels and (cx + 1 - LM) wide: moved, both coincide.
TEST(TrendWindowLayout, TheHypnogramBandPutsItsPlotOverTheGraphs) {
  for (int32_t cw : {6, 7, 9}) {
    const TrendBand g = TrendBandOf(0, 4, 900, 600, 16);
    const TrendBand h = TrendHypnogramBandOf(g, cw);
    const int32_t LM = 8 * cw + 2, M = kHypnogramLabelChars * cw;
    EXPECT_EQ(h.x + M, g.x + LM) << cw;
    EXPECT_EQ(h.cx - 1 - M, g.cx + 1 - LM) << cw;
    EXPECT_EQ(h.y, g.y);
    EXPECT_EQ(h.cy, g.cy);
    EXPECT_LE(h.x + h.cx, 900 - 1) << "inside the trend window";
  }
}

// A trend graph drawn into the report spans the whole recording, rounded up to a minute, at
// any epoch length and night length; the view's span when the length is not known.
TEST(TrendWindowLayout, AReportGraphSpansTheWholeRecording) {
  struct Case {
    int32_t epochTime, seconds, viewTime, minutes;
  } cases[] = {{20, 8 * 3600, 333, 480}, {30, 8 * 3600, 60, 480}, {20, 24 * 3600, 480, 1440},
               {30, 24 * 3600 + 30, 480, 1441}, {30, 0, 120, 120}};
  for (const Case& c : cases) {
    auto info = Night();
    info->epochTime = c.epochTime;
    info->recordSeconds = c.seconds;
    info->trendViewTime = c.viewTime;
    EXPECT_EQ(TrendWholeMinutes(*info), c.minutes) << c.epochTime << " s, " << c.seconds << " s";
    // Every hour of a known night is on the axis drawn with that span from second 0.
    if (c.seconds == 0) continue;
    info->trendViewTime = TrendWholeMinutes(*info);
    info->trendViewStart = 0;
    TrendAxes a{};
    a.x0 = 50, a.y0 = 10, a.W = 1600, a.H = 200, a.right = 1650;
    EXPECT_EQ(int(TrendHourTicks(a, *info).size()), c.seconds / 3600 - (c.seconds % 3600 == 0 ? 1 : 0))
        << c.epochTime << " s, " << c.seconds << " s";
  }
}

TEST(TrendWindowLayout, BandsNeverDivideByZeroRecords) {
  const TrendBand b = TrendBandOf(3, 6, 500, 420, 16);
  EXPECT_EQ(b.y, 2 + 3 * 400 / 6);
  EXPECT_EQ(b.cy, 400 / 6 - 1);
  EXPECT_EQ(TrendBandOf(0, 0, 500, 420, 16).cy, 399);
  EXPECT_EQ(TrendBandOf(0, 40, 500, 420, 16).cy, 400 / 16 - 1);
  const TrendBand bar = TrendScrollBarOf(500, 420, 16);
  EXPECT_EQ(bar.y, 420 - 16 - 3);
  EXPECT_EQ(bar.cx, 496);
}

TEST(TrendWindowScroll, EqualLengthPageRightAndTheStart) {
  EXPECT_FALSE(TrendScrollOf(3600, 61, 0).enabled);
  const TrendScroll eq = TrendScrollOf(3600, 60, 0);
  EXPECT_TRUE(eq.enabled);
  EXPECT_EQ(eq.position, 0);
  EXPECT_EQ(TrendScrollTo(3, 990, 0), 1000);
  EXPECT_EQ(TrendScrollTo(2, 5, 0), 0);
  EXPECT_EQ(TrendScrollTo(5, 10, 400), 400);
  EXPECT_EQ(TrendScrollTo(8, 10, 400), -1);
  EXPECT_EQ(TrendStartOf(28800, 60, 500, 7), (28800 - 3600 + 1) * 500 / 1000);
  EXPECT_EQ(TrendStartOf(3600, 60, 500, 7), 7);  // T = S: the view cannot move
}

TEST(TrendGraphMaps, TimeValueAndTheCursor) {
  auto info = Night();
  const TrendAxes a = TrendScreenAxes(1, 1, 480, 100, 50, 24, 17);
  EXPECT_EQ(a.W, 430);
  int32_t x = 0;
  EXPECT_TRUE(TrendX(a, 0, 480, 4 * 3600, &x));
  EXPECT_EQ(x, 50 + 215);
  EXPECT_FALSE(TrendX(a, 0, 0, 10, &x));
  EXPECT_EQ(TrendY(a, 0, 100, 50), a.y0 + a.H - a.H / 2);
  EXPECT_EQ(TrendY(a, 0, 100, 500), a.y0);
  EXPECT_EQ(TrendY(a, 0, 100, -5), a.y0 + a.H);
  EXPECT_EQ(TrendY(a, 20, 20, 30), a.y0 + a.H);  // equal limits never divide
  EXPECT_EQ(TrendY(a, 100, 0, 75), a.y0 + a.H - a.H / 4);  // an inverted axis
  info->epochOffsetSeconds = 15;
  info->trendViewStart = 600;
  EXPECT_EQ(TrendXToTime(a, *info, 50), 615);
  EXPECT_EQ(TrendXToTime(a, *info, 50 + 215), 4 * 3600 + 615);
  EXPECT_LT(TrendXToTime(a, *Night(), 0), 0);
  info->trendPosition = 615 + 3600;
  ASSERT_TRUE(TrendCursorX(a, *info, &x));
  EXPECT_EQ(x, 50 + 430 / 8);
  EXPECT_TRUE(HitTrendCursor(a, 1, 100, 24, 17, x, x + 1, 50));
  EXPECT_FALSE(HitTrendCursor(a, 1, 100, 24, 17, x, x + 2, 50));
  info->sampleRate = 0;
  EXPECT_FALSE(TrendCursorX(a, *info, &x));
}

TEST(TrendGraphTicks, EveryHourEverySixAndTheWrap) {
  auto info = Night();
  info->timeMode = 1;  // elapsed
  const TrendAxes a = TrendScreenAxes(0, 0, 479, 100, 50, 24, 17);
  std::vector<HourTick> t = TrendHourTicks(a, *info);
  ASSERT_EQ(t.size(), 7u);  // 1 h to 7 h of an 8-hour night; 8 h is its end
  EXPECT_EQ(t[0].hour, 1);
  EXPECT_EQ(t[0].x, 50 + 60 * 430 / 480);
  info->recordSeconds = 72 * 3600;
  info->trendViewTime = 2160;
  t = TrendHourTicks(a, *info);
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[0].hour, 6);
  EXPECT_EQ(t[1].hour, 12);
  info->timeMode = 0;  // clock time from 23:00
  t = TrendHourTicks(a, *info);
  ASSERT_GE(t.size(), 3u);
  EXPECT_EQ(t[0].hour, 0);  // 24 h
  EXPECT_EQ(t[1].hour, 6);
  info->trendViewTime = 0;
  EXPECT_TRUE(TrendHourTicks(a, *info).empty());
  // A one-hour view from 1:00 elapsed: ticks every 15 minutes, labelled to read a time by.
  info->timeMode = 1;
  info->trendViewTime = 60;
  info->trendViewStart = 3600;
  std::vector<std::string> labels;
  for (const HourTick& k : TrendHourTicks(a, *info)) labels.push_back(HourTickLabel(k));
  EXPECT_EQ(labels, (std::vector<std::string>{"1:15", "1:30", "1:45"}));
}

TEST(TrendGraphLabels, TheFineAndTheWholeRule) {
  const TrendAxes a = TrendScreenAxes(0, 0, 479, 100, 50, 24, 17);
  std::vector<ValueLabel> l = TrendValueLabels(a, 0, 100);
  EXPECT_EQ(l[0].text, "25.0 ");
  EXPECT_EQ(l[3].text, "100.0 ");
  l = TrendValueLabels(a, 0, 200);
  EXPECT_EQ(l[0].text, "50 ");
  EXPECT_EQ(TrendValueLabels(a, 100, 150)[1].text, "125 ");
  AUTOSTAGETREND t{};
  std::strcpy(t.Label, "Bio Trend");
  t.AnalyType = 2;
  EXPECT_EQ(TrendTitle(t, false), "Bio Trend ((P-P)/2)");
  EXPECT_EQ(TrendTitle(t, true), "Bio Trend (P-P");
  t.AnalyType = 33;
  EXPECT_EQ(TrendTitle(t, false), "Bio Trend (---)");
}

TEST(TrendGraphMenus, ItemsPerKindViewTimesAndScales) {
  EXPECT_EQ(TrendAnalysisItems(TREND_KCOMPLEX).size(), 4u);
  EXPECT_EQ(TrendAnalysisItems(TREND_EMG)[0].id, 2348);
  EXPECT_TRUE(TrendAnalysisItems(TREND_HYPNOGRAM).empty());
  EXPECT_EQ(TrendViewTimeItems().size(), 21u);
  EXPECT_EQ(TrendViewTimeItems().back().value, 5760);
  EXPECT_EQ(TrendScaleValues().size(), 57u);
  EXPECT_EQ(TrendScaleValues()[18], -100);
  EXPECT_EQ(TrendScaleText(-50), "  -50 ");
}

TEST(TrendGraphData, BioPointsInViewAndComponentMarks) {
  auto info = Night();
  info->trendViewTime = 15;
  info->trendViewStart = 3600;
  AUTOSTAGETREND& t = info->trend[0];
  t.Mode = TREND_BIOSIGNAL, t.AnalyType = 4, t.ChannelIndex = 2, t.DivTime = 1000;
  t.MinScale[4] = 0, t.MaxScale[4] = 100;
  info->channel[2].CalEU = 1, info->channel[2].CalVU = 1;
  t.Points.assign(28800, TrendPoint{0, 0, -10, 50});
  t.PointCount = 28800;
  const TrendAxes a = TrendScreenAxes(0, 0, 479, 100, 50, 24, 17);
  const std::vector<TrendPointXY> p = TrendBioPoints(a, *info, t);
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.front().x, 50);
  EXPECT_LT(p.back().x, 479);
  EXPECT_LE(p.size(), 15u * 60u);
  EXPECT_EQ(p.front().y, TrendY(a, 0, 100, 50));
  info->channel[2].CalVU = 0;  // a channel without calibration gives no data
  EXPECT_TRUE(TrendBioPoints(a, *info, t).empty());
  // Component marks: a value of 0 draws nothing.
  info->trendViewTime = 480, info->trendViewStart = 0;
  info->epochResults.resize(4);
  info->epochResults[1].AlphaCount = 5;
  info->epochResults[3].AlphaCount = 8;
  AUTOSTAGETREND& c = info->trend[1];
  c.Mode = TREND_ALPHA, c.AnalyType = 6, c.MaxScale[6] = 20;
  EXPECT_EQ(TrendSeries(c), 1);
  EXPECT_EQ(TrendComponentMarks(a, *info, c, 0).size(), 2u);
  c.AnalyType = 5;
  EXPECT_EQ(TrendSeries(c), 4);
  c.Mode = TREND_KCOMPLEX;
  EXPECT_EQ(TrendSeries(c), 0);  // the K-complex FFT graph: legend, no values
  EXPECT_TRUE(TrendHasLegend(c));
}

TEST(TrendDataText, GoldenCopiesAndTheBlockBound) {
  auto info = Night();
  info->startClock[3] = 23, info->startClock[4] = 59, info->startClock[5] = 45;
  AUTOSTAGETREND& t = info->trend[0];
  t.Mode = TREND_BIOSIGNAL, t.ChannelIndex = 1, t.DivTime = 10000;
  std::strcpy(t.Label, "Chin");
  info->channel[1].CalEU = 1, info->channel[1].CalVU = 2;
  t.Points.assign(8, TrendPoint{4, 6, -2, 10});
  t.PointCount = 8;  // 2 epochs and two points of a third
  info->epochResults.resize(3);
  EXPECT_EQ(MakeTrendDataText(*info, 0, 2),
            "Bio (Chin)\r\n\r\nEpoch\tTime\tMean Amp\tAbs Mean Amp\tP-P Amp\tMin Amp\tMax Amp\t\r\n"
            "1\t23:59:45\t  2.0\t  3.0\t  6.0\t -1.0\t  5.0\t\r\n"
            "2\t 0:00:15\t  2.0\t  3.0\t  6.0\t -1.0\t  5.0\t\r\n");
  AUTOSTAGETREND& r = info->trend[1];
  r.Mode = TREND_REMS;
  std::strcpy(r.Label, "REMs Trend");
  info->epochResults[0].REMsCount = 3, info->epochResults[0].REMsAmp = 61.25f, info->epochResults[0].REMsDur = 250;
  const std::string rems = MakeTrendDataText(*info, 1, 0);
  EXPECT_EQ(rems.substr(0, rems.find("2,")),
            "REMs (REMs Trend)\r\n\r\nEpoch,Time,Count,Mean Amp,Mean Dur.,\r\n1,23:59:45,3, 61.3,250.0,\r\n");
  // No data: the two header lines.
  info->epochResults.clear();
  EXPECT_EQ(MakeTrendDataText(*info, 1, 1), "REMs (REMs Trend)\r\n\r\nEpoch Time Count Mean Amp Mean Dur. \r\n");
  info->trend[2].Mode = 0;
  EXPECT_EQ(MakeTrendDataText(*info, 2, 1), "None ()\r\n\r\nEpoch Time \r\n");
  // The block of (epochs + 2) x 512 bytes holds the text and its terminator.
  info->epochResults.resize(1);
  AUTOSTAGETREND& big = info->trend[3];
  big.Mode = TREND_ALPHA;
  std::memset(big.Label, 'A', kLabelSize - 1);
  for (auto& e : info->epochResults) e.SlotFFT[0][3] = 1e30f;
  EXPECT_LE(MakeTrendDataText(*info, 3, 2).size(), 3u * 512u - 1u);
  EXPECT_TRUE(MakeTrendDataText(*info, 40, 2).empty());
}

}  // namespace
}  // namespace stagewise

namespace stagewise {
namespace {

// The types an epoch trend has values of are the ones it draws: the settings' check and the
// graph's values agree for every kind and type, and every kind's chosen type has values.
TEST(TrendGraphValues, EveryEpochKindDrawsTheTypeItIsGiven) {
  for (int16_t kind = TREND_ALPHA; kind <= kLastTrendKind; ++kind) {
    for (int16_t type = 0; type <= kLastAnalysisType; ++type) {
      AUTOSTAGEEPOCH e{};
      double v = 0;
      EXPECT_EQ(TrendEpochValue(e, kind, type, 0, &v), TrendKindHasType(kind, type)) << kind << " " << type;
      EXPECT_TRUE(TrendEpochValue(e, kind, TrendTypeWithValues(kind, type), 0, &v)) << kind << " " << type;
    }
  }
  EXPECT_EQ(TrendTypeWithValues(TREND_ALPHA, 0), 7);
  EXPECT_EQ(TrendTypeWithValues(TREND_REMS, 0), 6);
  EXPECT_EQ(TrendTypeWithValues(TREND_EMG, 0), 8);
  EXPECT_EQ(TrendTypeWithValues(TREND_BIOSIGNAL, 0), 0);
  EXPECT_EQ(TrendTypeWithValues(TREND_ALPHA, 9), 9);
}

}  // namespace
}  // namespace stagewise
