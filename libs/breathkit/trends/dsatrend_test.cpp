// DSA points through SPECTRAPLOT: a sine lands in its 0.5 Hz band, short windows give nothing,
// and lengths or calibrations the spectrum cannot take make no figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "libs/breathkit/record/breathkit_fixtures.h"
#include "platform/movable.h"

using namespace breathkit_test;

namespace {

// A DSA slot of FFT length `length` at `rate` Hz, one point per `divTime` ms, gain 1.
void DsaSlot(HRESPINFO r, int slot, int32_t length, int32_t rate, int32_t divTime, int32_t digSpan = 1000) {
  BRKITSetTrendInfo(r, RESPTREND_MODE, slot, 0, RESPTRACE_DSA);
  BRKITSetTrendInfo(r, RESPTREND_CHANNEL, slot, 0, 0);
  BRKITSetTrendInfo(r, RESPTREND_DIVTIME, slot, 0, divTime);
  BRKITSetTrendInfo(r, RESPTREND_FFTPOINT, slot, 0, length);
  BRKITSetTrendInfo(r, RESPTREND_WAVERATE, slot, 0, rate);
  BRKITSetTrendInfo(r, RESPTREND_PHYSSPAN, slot, 0, 1000);
  BRKITSetTrendInfo(r, RESPTREND_DIGSPAN, slot, 0, digSpan);
  ASSERT_EQ(BRKITCreateTrendBuffer(r, 600), 1);
}

std::vector<int16_t> Sine(double hz, int32_t rate, int32_t count, double amplitude = 1000.0) {
  std::vector<int16_t> x(static_cast<size_t>(count));
  for (int32_t j = 0; j < count; ++j)
    x[size_t(j)] = int16_t(std::lround(amplitude * std::sin(6.283185307179586 * hz * j / rate)));
  return x;
}

// The 64 values of point i.
std::vector<float> Point(const Record& r, int slot, int32_t i) {
  plat::MovableLockGuard<float> p(r.fields().slots[slot].data);
  if (!p) return {};
  return std::vector<float>(p.get() + i * 64, p.get() + (i + 1) * 64);
}

int32_t Feed(HRESPINFO r, int slot, int32_t start, const std::vector<int16_t>& x) {
  return BRKITMakeTrendDivData(r, slot, start, x.data(), int32_t(x.size()));
}

}  // namespace

// At 200 Hz with 2048 points a line is 0.098 Hz: 10.25 Hz lies in lines 102-107, the band
// 10-10.5 Hz (value 21). A 10-s point of 2000 samples is one window (hop 2000).
TEST(DsaTrend, ASineFallsIntoItsHalfHertzBand) {
  DefaultRecord r;
  DsaSlot(r, 0, 2048, 200, 10000);
  EXPECT_EQ(Feed(r, 0, 0, Sine(10.25, 200, 6000)), 1);
  ASSERT_EQ(r.fields().slots[0].pointsInUse, 3);
  for (int32_t i = 0; i < 3; ++i) {
    const std::vector<float> v = Point(r, 0, i);
    const double bands = std::accumulate(v.begin() + 1, v.begin() + 61, 0.0);
    ASSERT_GT(bands, 0.0);
    EXPECT_GE(v[21], 0.9 * bands) << i;
    for (int k = 61; k < 64; ++k) EXPECT_EQ(v[size_t(k)], 0.0f);
    // value 0 is the power below the DSA edge (0.3 Hz): nearly none for a 10-Hz sine
    EXPECT_LT(v[0], 0.01 * bands);
  }
}

// One-second points at 256 Hz and 512 points: each point's 256 samples are half a length,
// enough for one window; a 5.25-Hz sine is strongest in its band (value 11, lines 10-11), the
// neighbouring bands sharing the leakage of a one-second window.
TEST(DsaTrend, OneSecondPointsOfHalfALength) {
  DefaultRecord r;
  DsaSlot(r, 0, 512, 256, 1000);
  EXPECT_EQ(Feed(r, 0, 0, Sine(5.25, 256, 2560)), 1);
  ASSERT_EQ(r.fields().slots[0].pointsInUse, 10);
  const std::vector<float> v = Point(r, 0, 9);
  const double bands = std::accumulate(v.begin() + 1, v.begin() + 61, 0.0);
  EXPECT_EQ(std::max_element(v.begin() + 1, v.begin() + 61) - v.begin(), 11);
  EXPECT_GE(v[11] + v[10] + v[12], 0.8 * bands);
}

// A point shorter than half a length has no window: r = 0, the bands 0, and value 0 what a
// freshly cleared object holds, nothing.
TEST(DsaTrend, AWindowUnderHalfTheLengthGivesNoBands) {
  DefaultRecord r;
  DsaSlot(r, 0, 2048, 200, 5000);
  EXPECT_EQ(Feed(r, 0, 0, Sine(10.25, 200, 1000)), 1);
  ASSERT_EQ(r.fields().slots[0].pointsInUse, 1);
  EXPECT_EQ(Point(r, 0, 0), std::vector<float>(64, 0.0f));
}

// A length the FFT cannot take made no object: no DSA points, only the start's position. A
// digital span of 0 gives a gain of 0.
TEST(DsaTrend, NoObjectNoPointsAndNoGainNoPower) {
  DefaultRecord r;
  DsaSlot(r, 0, 1000, 200, 10000);
  EXPECT_EQ(r.fields().slots[0].fftObject, nullptr);
  EXPECT_EQ(Feed(r, 0, 30, Sine(10.25, 200, 6000)), 1);
  EXPECT_EQ(r.fields().slots[0].pointsInUse, 3);
  DefaultRecord z;
  DsaSlot(z, 0, 2048, 200, 10000, 0);
  EXPECT_EQ(Feed(z, 0, 0, Sine(10.25, 200, 2000)), 1);
  ASSERT_EQ(z.fields().slots[0].pointsInUse, 1);
  EXPECT_EQ(Point(z, 0, 0), std::vector<float>(64, 0.0f));
}

// Bands above the Nyquist frequency hold no power: at 50 Hz the bands from 25 Hz on are 0.
TEST(DsaTrend, BandsPastTheLastLineAreEmpty) {
  DefaultRecord r;
  DsaSlot(r, 0, 256, 50, 10000);
  EXPECT_EQ(Feed(r, 0, 0, Sine(20.0, 50, 500)), 1);
  const std::vector<float> v = Point(r, 0, 0);
  EXPECT_GT(v[41], 0.0f);
  for (int k = 52; k <= 60; ++k) EXPECT_EQ(v[size_t(k)], 0.0f) << k;
}
