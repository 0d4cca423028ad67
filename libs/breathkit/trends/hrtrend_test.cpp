// Heart-rate points from pulse trains and respiratory effort points from partner channels,
// through the exports as the respiration analysis calls them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "libs/breathkit/record/breathkit_fixtures.h"
#include "platform/movable.h"

using namespace breathkit_test;

namespace {

std::vector<int16_t> Points(const Record& r, int slot) {
  const RespTrendSlot& s = r.fields().slots[slot];
  plat::MovableLockGuard<int16_t> p(s.data);
  if (!p) return {};
  return std::vector<int16_t>(p.get(), p.get() + s.pointsInUse);
}

// An HR slot at 250 Hz, one point a second, and the detector as the plug-in starts it.
void HeartRateSlot(HRESPINFO r, int slot, int32_t rate = 250) {
  BRKITSetTrendInfo(r, RESPTREND_MODE, slot, 0, RESPTRACE_HR);
  BRKITSetTrendInfo(r, RESPTREND_CHANNEL, slot, 0, 2);
  BRKITSetTrendInfo(r, RESPTREND_DIVTIME, slot, 0, 1000);
  BRKITSetTrendInfo(r, RESPTREND_WAVERATE, slot, 0, rate);
  ASSERT_GE(BRKITCreateTrendBuffer(r, 3600), 1);
  BRKITInitHRTrendCondition(r, slot, rate, 1, 300, 2000, 200, 120);
}

// A pulse of 1000 on a flat 0 at each beat sample, `width` samples from its rise to its fall.
std::vector<int16_t> PulseTrain(const std::vector<int32_t>& beats, int32_t samples, int32_t width = 3) {
  std::vector<int16_t> x(static_cast<size_t>(samples), 0);
  for (int32_t b : beats)
    for (int32_t j = 0; j < width && b + j < samples; ++j) x[size_t(b + j)] = 1000;
  return x;
}

std::vector<int32_t> EverySecond(int32_t first, int32_t count, int32_t rate = 250) {
  std::vector<int32_t> beats;
  for (int32_t k = 0; k < count; ++k) beats.push_back(first + k * rate);
  return beats;
}

int32_t Feed(HRESPINFO r, int slot, int32_t start, const std::vector<int16_t>& x) {
  return BRKITMakeTrendDivData(r, slot, start, x.data(), int32_t(x.size()));
}

}  // namespace

// Two statistics blocks of 2 s come first (the points are 0 until then); in the fourth second
// the first beat only sets the last beat, and the second gives 60 per minute.
TEST(HeartRateTrend, ASixtyPerMinuteTrainGives6000AfterFourSecondsAndTwoBeats) {
  DefaultRecord r;
  HeartRateSlot(r, 0);
  EXPECT_EQ(Feed(r, 0, 0, PulseTrain(EverySecond(100, 10), 2500)), 1);
  const std::vector<int16_t> hr = Points(r, 0);
  ASSERT_EQ(hr.size(), 10u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(hr[size_t(i)], 0) << i;
  for (int i = 4; i < 10; ++i) EXPECT_EQ(hr[size_t(i)], 6000) << i;
}

// At 250 Hz 50 ms are 12 samples: a peak 13 samples wide from its rise to its fall is no beat.
TEST(HeartRateTrend, APeakWiderThanFiftyMillisecondsIsRejected) {
  struct Case {
    int32_t width, rate;
  } cases[] = {{12, 6000}, {13, 0}};
  for (const Case& c : cases) {
    DefaultRecord r;
    HeartRateSlot(r, 0);
    EXPECT_EQ(Feed(r, 0, 0, PulseTrain(EverySecond(100, 10), 2500, c.width)), 1);
    EXPECT_EQ(Points(r, 0).back(), c.rate) << c.width;
  }
}

// At 6000 the window takes 4000-11000: a beat 130 samples on (11,538) is ignored, the next
// 143 samples after it (10,489) is taken.
TEST(HeartRateTrend, AtSixtyPerMinuteAJumpTo115IsIgnoredAnd105Taken) {
  DefaultRecord r;
  HeartRateSlot(r, 0);
  std::vector<int32_t> beats = EverySecond(100, 10);  // the last at 2350
  beats.push_back(2350 + 130);
  beats.push_back(2350 + 130 + 143);
  EXPECT_EQ(Feed(r, 0, 0, PulseTrain(beats, 3000)), 1);
  const std::vector<int16_t> hr = Points(r, 0);
  ASSERT_EQ(hr.size(), 12u);
  EXPECT_EQ(hr[9], 6000);                   // 2250-2499: the beat at 2480 ignored
  EXPECT_EQ(hr[10], 250 * 6000 / 143);      // 2500-2749: 10,489
}

// Pages one second at a time give the same points as one long page.
TEST(HeartRateTrend, PagesOfOneSecondGiveTheSamePoints) {
  const std::vector<int16_t> x = PulseTrain(EverySecond(100, 10), 2500);
  DefaultRecord whole, paged;
  HeartRateSlot(whole, 0);
  HeartRateSlot(paged, 0);
  Feed(whole, 0, 0, x);
  for (int32_t s = 0; s < 10; ++s)
    Feed(paged, 0, s, std::vector<int16_t>(x.begin() + s * 250, x.begin() + (s + 1) * 250));
  EXPECT_EQ(Points(paged, 0), Points(whole, 0));
}

// A detector started without a rate stays off; without samples per point nothing is made.
TEST(HeartRateTrend, NoRateLeavesTheDetectorOff) {
  DefaultRecord r;
  HeartRateSlot(r, 0);
  BRKITInitHRTrendCondition(r, 0, 0, 1, 300, 2000, 200, 120);
  EXPECT_EQ(Feed(r, 0, 0, PulseTrain(EverySecond(100, 10), 2500)), 1);
  EXPECT_EQ(Points(r, 0), std::vector<int16_t>(10, 0));
  DefaultRecord z;
  HeartRateSlot(z, 0, 0);
  EXPECT_EQ(Feed(z, 0, 0, PulseTrain(EverySecond(100, 10), 2500)), 1);
  EXPECT_EQ(z.fields().slots[0].pointsInUse, 0);
  BRKITInitHRTrendCondition(nullptr, 0, 250, 1, 300, 2000, 200, 120);  // no record: nothing
}

namespace {

// A Resp Correlate slot at 10 samples a second, one point a second, with partners 1 and 2.
void EffortSlot(HRESPINFO r, int slot, int type, int32_t extra = 0) {
  BRKITSetTrendInfo(r, RESPTREND_MODE, slot, 0, RESPTRACE_RESPCORRELATE);
  BRKITSetTrendInfo(r, RESPTREND_ANALYTYPE, slot, 0, type);
  BRKITSetTrendInfo(r, RESPTREND_DIVTIME, slot, 0, 1000);
  for (int source = 0; source < 3; ++source) {
    BRKITSetTrendInfo(r, RESPTREND_CHANNEL, slot, source, source + 3);
    BRKITSetTrendInfo(r, RESPTREND_WAVERATE, slot, source, 10);
    BRKITSetTrendInfo(r, RESPTREND_PHYSSPAN, slot, source, 1000);
    BRKITSetTrendInfo(r, RESPTREND_DIGSPAN, slot, source, 1000);
    BRKITSetTrendInfo(r, RESPTREND_WAVEEXTRA, slot, source, extra);
  }
  ASSERT_GE(BRKITCreateTrendBuffer(r, 600), 1);
}

std::vector<int16_t> Wave(int32_t count, double amplitude, double period = 5.0) {
  std::vector<int16_t> x(static_cast<size_t>(count));
  for (int32_t j = 0; j < count; ++j) x[size_t(j)] = int16_t(std::lround(amplitude * std::sin(6.283185307179586 * j / period)));
  return x;
}

int32_t Effort(HRESPINFO r, int slot, const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  EXPECT_EQ(BRKITSetTrendRespEffortData(r, slot, 0, a.data(), int32_t(a.size())), int32_t(a.size()));
  EXPECT_EQ(BRKITSetTrendRespEffortData(r, slot, 1, b.data(), int32_t(b.size())), int32_t(b.size()));
  return BRKITMakeTrendDivDataEx(r, slot, 0);
}

}  // namespace

TEST(EffortTrend, TheIndexByPhaseAndGain) {
  struct Case {
    double gainOfSecond;  // the second partner as a multiple of the first
    int type;
    int16_t value;
  } cases[] = {
      {-1.0, 1, 1000},   // anti-phase: r = -1, b = -1, positive
      {0.5, 1, -500},    // in phase: negative
      {2.0, 1, -1000},   // a regression above 1
      {-30.0, 1, 0},     // b of -20 or below
      {-1.0, 2, -1000},  {0.5, 2, 500},  {0.5, 3, 1000}, {-1.0, 3, -1000},
      {40.0, 2, 32767},  // b x 1000 saturates
      {-1.0, 0, 0},      // the sum of opposite partners
      {-1.0, 4, 0},      // other types keep the point
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gain " << c.gainOfSecond << " type " << c.type);
    DefaultRecord r;
    EffortSlot(r, 1, c.type);
    std::vector<int16_t> a = Wave(20, 50.0);
    for (int16_t& v : a) v = int16_t(v * 2);  // even, so that half of it is exact
    std::vector<int16_t> b(a.size());
    for (size_t i = 0; i < a.size(); ++i) b[i] = int16_t(std::lround(a[i] * c.gainOfSecond));
    EXPECT_EQ(Effort(r, 1, a, b), 1);
    const std::vector<int16_t> p = Points(r, 1);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_NEAR(p[0], c.value, 1);
    EXPECT_EQ(p[1], p[0]);
  }
}

// Partners flatter than a tenth of WAVEEXTRA give no index. 99,999 x a digital span of 100,000
// leaves 32 bits: over a physical span of 100 the threshold is 99,999 digital units and the flat
// level 9,999.9, far above these partners.
TEST(EffortTrend, FlatPartnersGiveNoIndexAndTheirThresholdDoesNotOverflow) {
  DefaultRecord r;
  EffortSlot(r, 0, 1, 99999);
  for (int source = 1; source < 3; ++source) {
    BRKITSetTrendInfo(r, RESPTREND_PHYSSPAN, 0, source, 100);
    BRKITSetTrendInfo(r, RESPTREND_DIGSPAN, 0, source, 100000);
  }
  const std::vector<int16_t> a = Wave(10, 3000.0);
  std::vector<int16_t> b(a.size());
  for (size_t i = 0; i < a.size(); ++i) b[i] = int16_t(-a[i]);
  EXPECT_EQ(Effort(r, 0, a, b), 1);
  EXPECT_EQ(Points(r, 0), std::vector<int16_t>{0});
  // With no WAVEEXTRA the flat level is 2 and the same partners give their index.
  DefaultRecord k;
  EffortSlot(k, 0, 1, 0);
  EXPECT_EQ(Effort(k, 0, a, b), 1);
  EXPECT_EQ(Points(k, 0), std::vector<int16_t>{1000});
}

// Points come from the samples both partners hold; a page longer than a work block is cut at
// the block's end.
TEST(EffortTrend, PointsComeFromTheLesserFillAndCopiesStopAtTheWorkBlock) {
  DefaultRecord r;
  EffortSlot(r, 2, 3);
  const std::vector<int16_t> a = Wave(50, 100.0), b = Wave(20, 100.0);
  EXPECT_EQ(BRKITSetTrendRespEffortData(r, 2, 0, a.data(), 50), 50);
  EXPECT_EQ(BRKITSetTrendRespEffortData(r, 2, 1, b.data(), 20), 20);
  EXPECT_EQ(BRKITMakeTrendDivDataEx(r, 2, 0), 1);
  EXPECT_EQ(Points(r, 2).size(), 2u);
  const int32_t capacity = r.fields().slots[2].workCapacity1;
  ASSERT_EQ(capacity, 10 * 1205);
  const std::vector<int16_t> longPage(size_t(capacity) + 500, 1);
  EXPECT_EQ(BRKITSetTrendRespEffortData(r, 2, 0, longPage.data(), int32_t(longPage.size())), capacity);
  // A partner at twice the main rate is taken every second sample.
  BRKITSetTrendInfo(r, RESPTREND_WAVERATE, 2, 2, 20);
  EXPECT_EQ(BRKITSetTrendRespEffortData(r, 2, 1, a.data(), 50), 25);
}

TEST(EffortTrend, BadCallsStoreNothingAndMakeNoPoints) {
  DefaultRecord r;
  EffortSlot(r, 0, 1);
  const std::vector<int16_t> a = Wave(20, 100.0);
  EXPECT_EQ(BRKITSetTrendRespEffortData(nullptr, 0, 0, a.data(), 20), 0);
  EXPECT_EQ(BRKITSetTrendRespEffortData(r, 0, 2, a.data(), 20), 0);
  EXPECT_EQ(BRKITSetTrendRespEffortData(r, 0, -1, a.data(), 20), 0);
  EXPECT_EQ(BRKITSetTrendRespEffortData(r, 19, 0, a.data(), 20), 0);
  EXPECT_EQ(BRKITSetTrendRespEffortData(r, 0, 0, nullptr, 20), 0);
  EXPECT_EQ(BRKITSetTrendRespEffortData(r, 5, 0, a.data(), 20), 0);  // not a Resp Correlate slot
  EXPECT_EQ(BRKITMakeTrendDivDataEx(nullptr, 0, 0), 0);
  EXPECT_EQ(BRKITMakeTrendDivDataEx(r, 19, 0), 0);
  EXPECT_EQ(BRKITMakeTrendDivDataEx(r, 0, -5), 0);
  EXPECT_EQ(BRKITMakeTrendDivDataEx(r, 5, 0), 0);
  // A partner's channel taken away: no points, and 1.
  EXPECT_EQ(BRKITSetTrendRespEffortData(r, 0, 0, a.data(), 20), 20);
  BRKITSetTrendInfo(r, RESPTREND_CHANNEL, 0, 2, -1);
  EXPECT_EQ(BRKITSetTrendRespEffortData(r, 0, 1, a.data(), 20), 0);
  EXPECT_EQ(BRKITMakeTrendDivDataEx(r, 0, 4), 1);
  EXPECT_EQ(r.fields().slots[0].pointsInUse, 4);
  // No main rate: no samples per point, no points.
  DefaultRecord z;
  EffortSlot(z, 0, 1);
  BRKITSetTrendInfo(z, RESPTREND_WAVERATE, 0, 0, 0);
  EXPECT_EQ(Effort(z, 0, a, a), 1);
  EXPECT_EQ(z.fields().slots[0].pointsInUse, 0);
}
