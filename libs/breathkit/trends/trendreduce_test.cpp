// Pages reduced to trend points through the exports, as the respiration analysis feeds them:
// every kind and analysis type, the artefact rule, gaps, the capacity, and what a bad slot or
// calibration answers. Natively over the core, under Wine over BREATHKIT.dll.
#include <gtest/gtest.h>

#include <vector>

#include "libs/breathkit/record/breathkit_fixtures.h"
#include "platform/movable.h"

using namespace breathkit_test;

namespace {

struct Calibration {
  int32_t physSpan = 1000, digSpan = 1000, physMin = 0, digMin = 0;
};

// Slot `slot` of kind `kind` over channel 0 at `rate` samples per second, one point per
// `divTime` ms; the buffers made for `seconds` of recording.
void MakeSlot(HRESPINFO r, int slot, int kind, int type, int32_t divTime, int32_t rate, int32_t seconds = 3600,
              Calibration c = {}) {
  BRKITSetTrendInfo(r, RESPTREND_MODE, slot, 0, kind);
  BRKITSetTrendInfo(r, RESPTREND_ANALYTYPE, slot, 0, type);
  BRKITSetTrendInfo(r, RESPTREND_CHANNEL, slot, 0, 0);
  BRKITSetTrendInfo(r, RESPTREND_DIVTIME, slot, 0, divTime);
  BRKITSetTrendInfo(r, RESPTREND_WAVERATE, slot, 0, rate);
  BRKITSetTrendInfo(r, RESPTREND_PHYSSPAN, slot, 0, c.physSpan);
  BRKITSetTrendInfo(r, RESPTREND_DIGSPAN, slot, 0, c.digSpan);
  BRKITSetTrendInfo(r, RESPTREND_PHYSMIN, slot, 0, c.physMin);
  BRKITSetTrendInfo(r, RESPTREND_DIGMIN, slot, 0, c.digMin);
  ASSERT_GE(BRKITCreateTrendBuffer(r, seconds), 1);
}

int32_t InUse(const Record& r, int slot) { return r.fields().slots[slot].pointsInUse; }

std::vector<int16_t> Points(const Record& r, int slot) {
  const RespTrendSlot& s = r.fields().slots[slot];
  plat::MovableLockGuard<int16_t> p(s.data);
  if (!p) return {};
  return std::vector<int16_t>(p.get(), p.get() + s.pointsInUse);
}

int32_t Feed(HRESPINFO r, int slot, int32_t start, const std::vector<int16_t>& x) {
  return BRKITMakeTrendDivData(r, slot, start, x.data(), int32_t(x.size()));
}

// One point of ten samples: mean 1, absolute mean 3, half peak-to-peak 7, minimum -7, maximum 8.
const std::vector<int16_t> kPoint = {5, -3, 8, 2, -7, 4, 0, 1, -2, 6};

}  // namespace

TEST(TrendReduction, EachKindAndAnalysisTypeGivesItsPointValue) {
  struct Case {
    int kind, type, value;
  } cases[] = {
      {RESPTRACE_BIOSIGNAL, 0, 0}, {RESPTRACE_BIOSIGNAL, 1, 1}, {RESPTRACE_BIOSIGNAL, 2, 3},
      {RESPTRACE_BIOSIGNAL, 3, 7}, {RESPTRACE_BIOSIGNAL, 4, -7}, {RESPTRACE_BIOSIGNAL, 5, 8},
      {RESPTRACE_BIOSIGNAL, 6, 15}, {RESPTRACE_BIOSIGNAL, 7, 0}, {RESPTRACE_POSITION, 1, 1},
      {RESPTRACE_POSITION, 6, 15}, {RESPTRACE_CPAP, 2, 3}, {RESPTRACE_CPAP, 4, -7},
      // SaO2 with the limit level at 3: the means and the maximum take the samples 5, 8, 4, 6
      {RESPTRACE_SAO2, 0, 0}, {RESPTRACE_SAO2, 1, 5}, {RESPTRACE_SAO2, 2, 5}, {RESPTRACE_SAO2, 3, 7},
      {RESPTRACE_SAO2, 4, -7}, {RESPTRACE_SAO2, 5, 8}, {RESPTRACE_SAO2, 6, 15}, {RESPTRACE_SAO2, 9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " type " << c.type);
    DefaultRecord r;
    BRKITSetInfo(r, RESPINFO_SAO2LIMITLEVEL, 0, 3);
    MakeSlot(r, 2, c.kind, c.type, 1000, 10);
    EXPECT_EQ(Feed(r, 2, 0, kPoint), 1);
    EXPECT_EQ(Points(r, 2), std::vector<int16_t>{int16_t(c.value)});
  }
}

TEST(TrendReduction, APageMakesItsWholePointsOnly) {
  struct Case {
    int32_t samples, points;
  } cases[] = {{3000, 30}, {2950, 29}, {99, 0}, {100, 1}};
  for (const Case& c : cases) {
    DefaultRecord r;
    MakeSlot(r, 0, RESPTRACE_BIOSIGNAL, 1, 1000, 100);
    EXPECT_EQ(Feed(r, 0, 0, std::vector<int16_t>(size_t(c.samples), 7)), 1);
    EXPECT_EQ(InUse(r, 0), c.points) << c.samples;
  }
}

// -32768 lies outside every window; the point repeats the previous point value and a clean
// point after it gives its own mean.
TEST(TrendReduction, AnArtefactRepeatsThePreviousMean) {
  DefaultRecord r;
  MakeSlot(r, 1, RESPTRACE_BIOSIGNAL, 1, 1000, 4);
  const std::vector<int16_t> page = {10, -32768, 10, 10,  // first point: previous value 0
                                     20, 20, 20, 20,      // 20
                                     40, 40, 40, -32768,  // repeats 20
                                     30, 30, 30, 30};
  EXPECT_EQ(Feed(r, 1, 0, page), 1);
  EXPECT_EQ(Points(r, 1), (std::vector<int16_t>{0, 20, 20, 30}));
}

// The minimum counts an artefact as the last accepted sample and gives way to the previous
// point value only from five artefacts on.
TEST(TrendReduction, TheMinimumHoldsWithFourArtefactsAndNotWithFive) {
  struct Case {
    int artefacts, value;
  } cases[] = {{0, -50}, {4, -50}, {5, 3}};
  for (const Case& c : cases) {
    DefaultRecord r;
    MakeSlot(r, 0, RESPTRACE_BIOSIGNAL, 4, 1000, 10);
    BRKITSetTrendInfo(r, RESPTREND_LOWLIMIT, 0, 0, -100);
    BRKITSetTrendInfo(r, RESPTREND_HILIMIT, 0, 0, 100);
    std::vector<int16_t> page(10, 3);  // first point: minimum 3
    std::vector<int16_t> second = {0, 0, -50, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < c.artefacts; ++i) second[size_t(5 + i)] = 500;
    page.insert(page.end(), second.begin(), second.end());
    EXPECT_EQ(Feed(r, 0, 0, page), 1);
    EXPECT_EQ(Points(r, 0), (std::vector<int16_t>{3, int16_t(c.value)})) << c.artefacts;
  }
}

TEST(TrendReduction, ALateStartLeavesAGapAndPointsNeverMoveBack) {
  DefaultRecord r;
  MakeSlot(r, 0, RESPTRACE_BIOSIGNAL, 5, 1000, 10);
  EXPECT_EQ(Feed(r, 0, 0, std::vector<int16_t>(100, 9)), 1);
  EXPECT_EQ(InUse(r, 0), 10);
  EXPECT_EQ(Feed(r, 0, 20, std::vector<int16_t>(50, 4)), 1);
  EXPECT_EQ(InUse(r, 0), 25);
  std::vector<int16_t> expected(10, 9);
  expected.resize(20, 0);
  expected.resize(25, 4);
  EXPECT_EQ(Points(r, 0), expected);
  // A page given again is appended after the points already made.
  EXPECT_EQ(Feed(r, 0, 0, std::vector<int16_t>(20, 1)), 1);
  EXPECT_EQ(InUse(r, 0), 27);
  EXPECT_EQ(r.fields().trendEpochOffset, 0);
}

// A 10-second recording gives (10 x 5 + 6000) x 200 / 1000 = 1210 points; pages past them
// make none and still answer 1.
TEST(TrendReduction, PointsStopAtTheDataBlocksCapacity) {
  DefaultRecord r;
  MakeSlot(r, 0, RESPTRACE_SAO2, 4, 1000, 10, 10);
  ASSERT_EQ(r.fields().slots[0].capacity, 1210);
  EXPECT_EQ(Feed(r, 0, 1200, std::vector<int16_t>(300, 5)), 1);
  EXPECT_EQ(InUse(r, 0), 1210);
  EXPECT_EQ(Feed(r, 0, 1230, std::vector<int16_t>(300, 5)), 1);
  EXPECT_EQ(Feed(r, 0, 5000, std::vector<int16_t>(300, 5)), 1);
  EXPECT_EQ(InUse(r, 0), 1210);
  EXPECT_EQ(Points(r, 0).back(), 5);
}

TEST(TrendReduction, BadCallsAreRefusedAndMakeNoPoints) {
  DefaultRecord r;
  MakeSlot(r, 0, RESPTRACE_BIOSIGNAL, 1, 1000, 10);
  const std::vector<int16_t> page(100, 1);
  EXPECT_EQ(BRKITMakeTrendDivData(nullptr, 0, 0, page.data(), 100), 0);
  EXPECT_EQ(Feed(r, 19, 0, page), 0);
  EXPECT_EQ(Feed(r, -1, 0, page), 0);
  EXPECT_EQ(Feed(r, 0, -1, page), 0);  // a start before the recording
  EXPECT_EQ(Feed(r, 0, INT32_MIN, page), 0);
  EXPECT_EQ(InUse(r, 0), 0);
  EXPECT_EQ(Feed(r, 5, 0, page), 0);  // a slot not used
  EXPECT_EQ(BRKITMakeTrendDivData(r, 0, 0, nullptr, 100), 1);
  EXPECT_EQ(InUse(r, 0), 0);
  // A slot without a block (a Hypnogram trace) and one whose channel was taken away.
  DefaultRecord k;
  BRKITSetTrendInfo(k, RESPTREND_MODE, 4, 0, RESPTRACE_HYPNOGRAM);
  BRKITSetTrendInfo(k, RESPTREND_CHANNEL, 4, 0, 0);
  BRKITSetTrendInfo(k, RESPTREND_DIVTIME, 4, 0, 1000);
  BRKITCreateTrendBuffer(k, 100);
  EXPECT_EQ(Feed(k, 4, 0, page), 0);
  BRKITSetTrendInfo(r, RESPTREND_CHANNEL, 0, 0, -1);
  EXPECT_EQ(Feed(r, 0, 0, page), 0);
  // A Resp Correlate slot makes its points elsewhere: 1, its points only raised to the start.
  DefaultRecord c;
  MakeSlot(c, 3, RESPTRACE_RESPCORRELATE, 0, 1000, 10);
  EXPECT_EQ(Feed(c, 3, 7, page), 1);
  EXPECT_EQ(InUse(c, 3), 7);
}

// Without a rate there are no samples per point: no points, no division.
TEST(TrendReduction, NoRateMakesNoPoints) {
  DefaultRecord r;
  MakeSlot(r, 0, RESPTRACE_BIOSIGNAL, 1, 1000, 0);
  EXPECT_EQ(Feed(r, 0, 3, std::vector<int16_t>(100, 1)), 1);
  EXPECT_EQ(InUse(r, 0), 3);
}

// A calibration whose physical span is 0 cannot turn limits into digital values: the window
// is open (but for -32768), and the SaO2 limit level lets every sample count.
TEST(TrendReduction, AZeroCalibrationSpanIsNeverDividedBy) {
  Calibration zero;
  zero.physSpan = 0;
  DefaultRecord r;
  MakeSlot(r, 0, RESPTRACE_BIOSIGNAL, 5, 1000, 4, 3600, zero);
  BRKITSetTrendInfo(r, RESPTREND_LOWLIMIT, 0, 0, 10);
  BRKITSetTrendInfo(r, RESPTREND_HILIMIT, 0, 0, 20);
  MakeSlot(r, 1, RESPTRACE_SAO2, 1, 1000, 4, 3600, zero);
  BRKITSetInfo(r, RESPINFO_SAO2LIMITLEVEL, 0, 90);
  const std::vector<int16_t> page = {30000, -30000, 5, 7};
  EXPECT_EQ(Feed(r, 0, 0, page), 1);
  EXPECT_EQ(Feed(r, 1, 0, page), 1);
  EXPECT_EQ(Points(r, 0), std::vector<int16_t>{30000});
  EXPECT_EQ(Points(r, 1), std::vector<int16_t>{3});
}

// Samples all below the limit level: the mean is the zero level, the digital value of 0 %
// (here 0 - 1000 x 10 / 100 = -100), and never below -32767.
TEST(TrendReduction, AnSaO2PointBelowTheLimitLevelIsTheZeroLevel) {
  struct Case {
    Calibration c;
    int16_t zero;
  } cases[] = {{{100, 1000, 10, 0}, -100}, {{1, 1000, 100, 0}, -32767}};
  for (const Case& c : cases) {
    DefaultRecord r;
    BRKITSetInfo(r, RESPINFO_SAO2LIMITLEVEL, 0, 90);
    MakeSlot(r, 0, RESPTRACE_SAO2, 1, 1000, 4, 3600, c.c);
    EXPECT_EQ(Feed(r, 0, 0, {-20000, -20000, -20000, -20000}), 1);
    EXPECT_EQ(Points(r, 0), std::vector<int16_t>{c.zero});
  }
}
