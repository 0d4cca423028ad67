// The spectrum of one block alone (@11 kind 0) and the three measures the respiration analysis
// reads from it (@15 band power, @25 characteristic frequency, @27 percent edge), against a
// plain discrete Fourier transform summed term by term in long double.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "spectraplot.h"

namespace {

// The definitions of include/spectraplot.h, the slow way: one sum per bin, rectangular
// window, zero-padded to n points.
std::vector<long double> NaivePower(const std::vector<int16_t>& x, int n) {
  const long double pi = 3.141592653589793238462643383279502884L;
  // Real input has a mirrored spectrum, so bins 0..n/2 say everything: 129 values for n = 256.
  std::vector<long double> p(size_t(n / 2 + 1));
  // The sum of the squared window weights, which for a rectangular window of ones is the sample
  // count, not the padded length n.
  const long double u = (long double)x.size();
  for (int k = 0; k <= n / 2; ++k) {
    long double re = 0, im = 0;
    for (size_t j = 0; j < x.size(); ++j) {
      // Taking j * k modulo n first keeps the angle within one turn, where cosl and sinl lose no
      // digits to a large argument. For n = 256, j = 200, k = 100 the product 20000 leaves 32, an
      // eighth of a turn.
      const long double a = -2 * pi * (long double)(int64_t(j) * k % n) / n;
      re += x[j] * cosl(a);
      im += x[j] * sinl(a);
    }
    // Inner bins count twice, for themselves and their mirror image; bins 0 and n/2 have no
    // mirror. Dividing by n * u makes all the bins together equal the mean square of the samples.
    p[size_t(k)] = (k == 0 || k == n / 2 ? 1 : 2) * (re * re + im * im) / (n * u);
  }
  return p;
}

// Both ends count, and b may be at most n/2, as nothing here checks the range.
long double Sum(const std::vector<long double>& p, int a, int b) {
  long double s = 0;
  for (int k = a; k <= b; ++k) s += p[size_t(k)];
  return s;
}

// The bin number averaged with the powers as weights, then scaled to hertz. Powers 1 and 3 in bins
// 10 and 11 at width 1 give (10 + 33) / 4 = 10.75. A band without power gives 0 instead of a
// division by zero.
long double Mean(const std::vector<long double>& p, int a, int b, long double width) {
  long double s = 0, m = 0;
  for (int k = a; k <= b; ++k) s += p[size_t(k)], m += k * p[size_t(k)];
  return s > 0 ? m / s * width : 0;
}

// Finds the bin where the running sum reaches the share and interpolates inside it, taking its
// power as spread evenly over its width. Bins 4 and 5 with power 1 each, width 1, at 75 %: the
// share is 1.5, bin 4 brings 1, and half of bin 5's span 4.5..5.5 gives 5.0.
long double Edge(const std::vector<long double>& p, int a, int b, int percent, long double width) {
  const long double share = Sum(p, a, b) * percent / 100;
  const int last = int(p.size()) - 1;
  long double below = 0, upper = 0;
  for (int k = a; k <= b; ++k) {
    const long double lower = k == 0 ? 0 : (k - 0.5L) * width;
    upper = k == last ? k * width : (k + 0.5L) * width;
    // The power test skips empty bins and so protects the division; at 0 % the answer is the lower
    // side of the first bin with power.
    if (p[size_t(k)] > 0 && below + p[size_t(k)] >= share) return lower + (upper - lower) * (share - below) / p[size_t(k)];
    below += p[size_t(k)];
  }
  return upper;  // the running sum fell short of the whole by rounding only
}

// The same seed gives the same samples on each run. The peak is about 3000 + 400, well inside
// int16_t.
std::vector<int16_t> Block(uint32_t seed, int count) {
  std::vector<int16_t> x(static_cast<size_t>(count));
  uint32_t s = seed;
  for (int j = 0; j < count; ++j) {
    // Unsigned arithmetic wraps by definition. The noise is taken from the upper bits, since the
    // low bits of such a generator repeat after short periods.
    s = s * 1664525u + 1013904223u;
    // a 10 Hz alpha wave at 256 Hz plus noise
    x[size_t(j)] = int16_t(std::lround(3000 * std::sin(2 * 3.14159265358979 * 10.0 * j / 256.0)) + int32_t(s >> 20) % 800 - 400);
  }
  return x;
}

TEST(SpectraPlotSingle, OneBlockAloneMatchesTheNaiveTransform) {
  // Two blocks fill the transform; 200 samples in 256 points and 1000 in 1024 exercise the zero
  // padding.
  struct Case {
    int order, count, rate;
  } cases[] = {{8, 256, 256}, {8, 200, 200}, {9, 512, 500}, {10, 1000, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "order " << c.order << ", " << c.count << " samples at " << c.rate << " Hz");
    const int n = 1 << c.order;
    SpectraPlotHandle h = SpectraPlotCreate(c.order);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(SpectraPlotSetWindow(h, SPWIN_RECTANGULAR), 1);
    ASSERT_EQ(SpectraPlotSetInfo(h, SPI_RATE, 0, c.rate), 1);
    // earlier blocks of the mean are forgotten by a single block
    const std::vector<int16_t> other = Block(99, c.count);
    ASSERT_EQ(SpectraPlotAddData(h, SPDATA_AVERAGE, 0, other.data(), c.count), 1);
    ASSERT_EQ(SpectraPlotAddData(h, SPDATA_AVERAGE, 0, other.data(), c.count), 2);
    // The seeds come out as 504, 448, 791 and 1310, none of them 99, so x differs from the earlier
    // block.
    const std::vector<int16_t> x = Block(uint32_t(c.order * 31 + c.count), c.count);
    ASSERT_EQ(SpectraPlotAddData(h, SPDATA_SINGLE, 0, x.data(), c.count), 1);
    ASSERT_EQ(SpectraPlotAddData(h, SPDATA_SINGLE, 0, x.data(), c.count), 1) << "always the one block";
    const std::vector<long double> p = NaivePower(x, n);
    const long double width = (long double)c.rate / n;
    // Parseval: the bins sum to the block's mean square
    long double square = 0;
    for (int16_t v : x) square += (long double)v * v;
    square /= c.count;
    EXPECT_NEAR(SpectraPlotSumPower(h, 0, 0, n / 2), double(square), 1e-6 * double(square));
    // Checks the slow reference itself, so that an error in it is not mistaken for one in the
    // library.
    EXPECT_NEAR(double(Sum(p, 0, n / 2)), double(square), 1e-9 * double(square));
    // The whole spectrum, the inner bins without the two unmirrored ones, two middle bands, a
    // single bin, and a band ending at the last bin, whose upper half is cut off.
    const struct {
      int a, b;
    } bands[] = {{0, n / 2}, {1, n / 2 - 1}, {n / 32, n / 8}, {n / 16, n / 4}, {5, 5}, {n / 8, n / 2}};
    for (const auto& band : bands) {
      SCOPED_TRACE(testing::Message() << "bins " << band.a << ".." << band.b);
      const double power = double(Sum(p, band.a, band.b));
      EXPECT_NEAR(SpectraPlotSumPower(h, 0, band.a, band.b), power, 1e-6 * power + 1e-3);
      // Exact equality, not a tolerance: both names must run the same computation.
      EXPECT_EQ(SpectraPlotSumPower(h, 0, band.a, band.b), SpectraPlotBandPower(h, 0, band.a, band.b));
      EXPECT_NEAR(SpectraPlotCharacteristicFrequency(h, 0, band.a, band.b), double(Mean(p, band.a, band.b, width)),
                  1e-6 * double(Mean(p, band.a, band.b, width)) + 1e-5);
      EXPECT_EQ(SpectraPlotCharacteristicFrequency(h, 0, band.a, band.b), SpectraPlotMeanFrequency(h, 0, band.a, band.b));
      for (int percent : {0, 50, 90, 95, 100}) {
        EXPECT_NEAR(SpectraPlotPercentEdge(h, 0, band.a, band.b, percent), double(Edge(p, band.a, band.b, percent, width)),
                    1e-6 * double(Edge(p, band.a, band.b, percent, width)) + 1e-4)
            << percent << " %";
        EXPECT_EQ(SpectraPlotPercentEdge(h, 0, band.a, band.b, percent),
                  SpectraPlotEdgeFrequency(h, 0, band.a, band.b, percent));
      }
    }
    EXPECT_EQ(SpectraPlotDelete(h), nullptr);
  }
}

// A refused single block keeps the spectrum that was there.
TEST(SpectraPlotSingle, ARefusedBlockKeepsTheSpectrum) {
  SpectraPlotHandle h = SpectraPlotCreate(8);
  ASSERT_EQ(SpectraPlotSetInfo(h, SPI_RATE, 0, 256), 1);
  const std::vector<int16_t> x = Block(5, 256);
  ASSERT_EQ(SpectraPlotAddData(h, SPDATA_SINGLE, 0, x.data(), 256), 1);
  const float before = SpectraPlotSumPower(h, 0, 0, 128);
  EXPECT_GT(before, 0.0f);
  // Each refusal must come before the old spectrum is cleared. The buffer holds 256 samples, so a
  // count of 257 must also be turned away before anything is read.
  EXPECT_EQ(SpectraPlotAddData(h, SPDATA_SINGLE, 0, x.data(), 257), 0);
  EXPECT_EQ(SpectraPlotAddData(h, SPDATA_SINGLE, 0, nullptr, 256), 0);
  EXPECT_EQ(SpectraPlotAddData(h, SPDATA_SINGLE, 1, x.data(), 256), 0);
  EXPECT_EQ(SpectraPlotAddData(h, SPDATA_SINGLE, 0, x.data(), 0), 0);
  EXPECT_EQ(SpectraPlotSumPower(h, 0, 0, 128), before);
  // the three numbers refuse what their neighbours refuse
  EXPECT_EQ(SpectraPlotSumPower(h, 1, 0, 128), 0.0f);
  // Order 8 ends at bin 128, so 129 lies just outside.
  EXPECT_EQ(SpectraPlotSumPower(h, 0, 0, 129), 0.0f);
  EXPECT_EQ(SpectraPlotCharacteristicFrequency(h, 0, 10, 9), 0.0f);
  EXPECT_EQ(SpectraPlotPercentEdge(h, 0, 0, 128, 101), 0.0f);
  EXPECT_EQ(SpectraPlotSumPower(nullptr, 0, 0, 128), 0.0f);
  EXPECT_EQ(SpectraPlotDelete(h), nullptr);
}

}  // namespace
