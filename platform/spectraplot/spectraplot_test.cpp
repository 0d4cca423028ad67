// The exported calls as the analyses use them: a sine lands in its bin, Parseval, the edge of
// flat power, the power-law fit, averaging, windows, and every bad object, order, range and
// value answering 0. Natively over the calls, under Wine over the DLL itself.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/fpmath.h"
#include "platform/spectraplot/spectrum.h"
#include "spectraplot.h"

namespace {

// An object for the length of a test.
class Object {
 public:
  Object(int32_t order, int32_t window, int32_t rate) : h_(SpectraPlotCreate(order)) {
    EXPECT_NE(h_, nullptr) << "order " << order;
    EXPECT_EQ(SpectraPlotSetWindow(h_, window), 1);
    EXPECT_EQ(SpectraPlotSetMode(h_, SPMODE_POWER), 1);
    EXPECT_EQ(SpectraPlotSetInfo(h_, SPI_RATE, 0, rate), 1);
    EXPECT_EQ(SpectraPlotClear(h_), 1);
  }
  ~Object() { EXPECT_EQ(SpectraPlotDelete(h_), nullptr); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  SpectraPlotHandle get() const { return h_; }
  int32_t Add(const std::vector<int16_t>& x) { return SpectraPlotAddData(h_, SPDATA_AVERAGE, 0, x.data(), int32_t(x.size())); }
  float Bin(int k) const { return SpectraPlotBandPower(h_, 0, k, k); }

 private:
  SpectraPlotHandle h_;
};

// Samples that come out the same in every build: integer noise and sines of fpmath.
struct Noise {
  uint32_t state;
  int16_t Next(int amplitude) {
    state = state * 1664525u + 1013904223u;
    return int16_t(int32_t(state >> 16) % (2 * amplitude + 1) - amplitude);
  }
};

std::vector<int16_t> NoiseBlock(uint32_t seed, int count, int amplitude) {
  Noise n{seed};
  std::vector<int16_t> x(static_cast<size_t>(count), 0);
  for (auto& v : x) v = n.Next(amplitude);
  return x;
}

// a sin(2 pi (cycles j + phase) / period), j < count, rounded
std::vector<double> Sine(int64_t cycles, int64_t period, double amplitude, int count, int64_t phase = 0) {
  std::vector<double> x(static_cast<size_t>(count));
  for (int j = 0; j < count; ++j) {
    double s, c;
    fpmath::SinCosOfTurn(cycles * j + phase, period, &s, &c);
    x[size_t(j)] = amplitude * s;
  }
  return x;
}

std::vector<int16_t> Rounded(const std::vector<double>& x) {
  std::vector<int16_t> out(x.size());
  for (size_t i = 0; i < x.size(); ++i) out[i] = int16_t(std::lround(std::max(-32768.0, std::min(32767.0, x[i]))));
  return out;
}

int Loudest(const Object& o, int lastBin) {
  int best = 0;
  for (int k = 1; k <= lastBin; ++k)
    if (o.Bin(k) > o.Bin(best)) best = k;
  return best;
}

TEST(SpectraPlot, SineAtKBinWidthsLandsInBinK) {
  struct Case {
    int32_t order, window, rate, k, count;
  } cases[] = {
      {8, SPWIN_RECTANGULAR, 200, 10, 256},   {9, SPWIN_HANN, 250, 37, 512},    {10, SPWIN_HAMMING, 200, 100, 1024},
      {12, SPWIN_HANN, 500, 1000, 4096},      {11, SPWIN_RECTANGULAR, 100, 3, 2048},
      {10, SPWIN_RECTANGULAR, 256, 511, 1024}, {10, SPWIN_HANN, 200, 51, 1000},  // zero-padded block
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "order " << c.order << " window " << c.window << " bin " << c.k);
    const int n = 1 << c.order;
    Object o(c.order, c.window, c.rate);
    // The sine's frequency is k bin widths: k rate / N.
    ASSERT_EQ(o.Add(Rounded(Sine(c.k, n, 8000.0, c.count))), 1);
    EXPECT_FLOAT_EQ(SpectraPlotBinWidth(o.get()) * float(c.k), float(double(c.k) * c.rate / n));
    EXPECT_EQ(Loudest(o, n / 2), c.k);
    EXPECT_NEAR(SpectraPlotMeanFrequency(o.get(), 0, 0, n / 2), double(c.k) * c.rate / n, 0.01 * c.rate / n);
    if (c.window == SPWIN_RECTANGULAR && c.count == n) {
      // the whole mean square a^2 / 2 in the one bin
      EXPECT_NEAR(o.Bin(c.k), 8000.0 * 8000.0 / 2, 1e-4 * 8000.0 * 8000.0 / 2);
      EXPECT_LT(SpectraPlotBandPower(o.get(), 0, 0, n / 2) - o.Bin(c.k), 1e-5 * o.Bin(c.k));
    }
  }
}

TEST(SpectraPlot, RectangularBinsSumToTheBlocksMeanSquare) {
  for (int order : {8, 10, 12}) {
    const int n = 1 << order;
    for (int count : {n, n - 37, n / 2 + 1, 1}) {
      SCOPED_TRACE(testing::Message() << "order " << order << " count " << count);
      const auto x = NoiseBlock(uint32_t(order * 1000 + count), count, 20000);
      double square = 0.0;
      for (int16_t v : x) square += double(v) * v;
      square /= count;
      auto core = spectraplot::Spectrum::Create(order);
      core->Add(x.data(), count);
      EXPECT_NEAR(core->BandPower(0, n / 2), square, 1e-12 * square);
      Object o(order, SPWIN_RECTANGULAR, 200);
      ASSERT_EQ(o.Add(x), 1);
      EXPECT_NEAR(SpectraPlotBandPower(o.get(), 0, 0, n / 2), square, 1e-6 * square);
    }
  }
}

// An impulse has exactly flat power between bin 0 and bin N/2, each bin holding its band
// [(k - 1/2) w, (k + 1/2) w]: over bins first..last the edge at p % is a + p (b - a).
TEST(SpectraPlot, EdgeOfFlatPowerIsThatShareOfTheBand) {
  const int n = 1024;
  const int rate = 200;
  const double w = double(rate) / n;
  Object o(10, SPWIN_RECTANGULAR, rate);
  std::vector<int16_t> impulse(size_t(n), 0);
  impulse[100] = 12000;
  ASSERT_EQ(o.Add(impulse), 1);
  struct Case {
    int first, last, percent;
  } cases[] = {{1, 511, 50}, {1, 511, 95}, {40, 160, 90}, {40, 160, 0}, {40, 160, 100}, {7, 7, 50}, {300, 301, 25}};
  for (const Case& c : cases) {
    const double a = (c.first - 0.5) * w, b = (c.last + 0.5) * w;
    EXPECT_NEAR(SpectraPlotEdgeFrequency(o.get(), 0, c.first, c.last, c.percent), a + c.percent / 100.0 * (b - a),
                2e-6 * b)
        << c.first << ".." << c.last << " at " << c.percent;
  }
  // Bin 0 and bin N/2 hold half bands, [0, w/2] and [(N/2 - 1/2) w, N/2 w], with half the power.
  EXPECT_NEAR(SpectraPlotEdgeFrequency(o.get(), 0, 0, n / 2, 50), 50.0, 1e-4);
  EXPECT_NEAR(SpectraPlotEdgeFrequency(o.get(), 0, 0, 0, 50), w / 4, 1e-6);
}

// Flat noise averaged over many blocks: the edge over a band of bins lies at its share of
// the band within the noise of the estimate.
TEST(SpectraPlot, EdgeOfWhiteNoiseIsThatShareOfTheBand) {
  Object o(8, SPWIN_HANN, 256);  // 1 Hz bins
  for (int b = 0; b < 400; ++b) ASSERT_EQ(o.Add(NoiseBlock(uint32_t(77 + b), 256, 10000)), b + 1);
  for (int percent : {25, 50, 90, 95}) {
    const double a = 15.5, bb = 100.5;  // bins 16..100
    EXPECT_NEAR(SpectraPlotEdgeFrequency(o.get(), 0, 16, 100, percent), a + percent / 100.0 * (bb - a), 0.015 * (bb - a))
        << percent;
  }
  // and its mean frequency in the middle of the band
  EXPECT_NEAR(SpectraPlotMeanFrequency(o.get(), 0, 16, 100), 58.0, 1.0);
}

TEST(SpectraPlot, FitRecoversTheExponentOfOneOverFToTheK) {
  const int order = 10, n = 1 << order, rate = 256;  // 0.25 Hz bins
  const double w = double(rate) / n;
  for (double exponent : {0.5, 1.0, 1.5, 2.0}) {
    SCOPED_TRACE(testing::Message() << "k " << exponent);
    // One sine on every bin 1..N/2-1 with power f^-k there (rectangular window), scattered phases.
    std::vector<double> x(size_t(n), 0.0);
    Noise phases{12345};
    for (int k = 1; k < n / 2; ++k) {
      const double amplitude = std::sqrt(2.0 * std::pow(k * w, -exponent));
      const auto s = Sine(k, n, amplitude, n, int64_t(uint16_t(phases.Next(30000))) % n);
      for (int j = 0; j < n; ++j) x[size_t(j)] += s[size_t(j)];
    }
    double square = 0.0;
    for (double v : x) square += v * v;
    const double scale = 4000.0 / std::sqrt(square / n);
    for (double& v : x) v *= scale;
    Object o(order, SPWIN_RECTANGULAR, rate);
    ASSERT_EQ(o.Add(Rounded(x)), 1);
    double out[3] = {};
    ASSERT_EQ(SpectraPlotFit(o.get(), 0, SPFIT_POWERLAW, SPFIT_EACHBIN, 1, n / 2 - 1, out), 1);
    EXPECT_NEAR(out[0], exponent, 0.01);
    EXPECT_NEAR(out[1], scale * scale, 0.03 * scale * scale) << "A, the power at 1 Hz";
    EXPECT_GT(out[2], 0.999);
  }
}

TEST(SpectraPlot, BlocksAreAveraged) {
  const auto a = NoiseBlock(1, 512, 9000);
  const auto b = Rounded(Sine(30, 512, 12000.0, 400));
  Object both(9, SPWIN_HAMMING, 200), onlyA(9, SPWIN_HAMMING, 200), onlyB(9, SPWIN_HAMMING, 200);
  EXPECT_EQ(both.Add(a), 1);
  EXPECT_EQ(both.Add(b), 2);
  EXPECT_EQ(onlyA.Add(a), 1);
  EXPECT_EQ(onlyB.Add(b), 1);
  for (int k = 0; k <= 256; ++k) {
    const double mean = (double(onlyA.Bin(k)) + onlyB.Bin(k)) / 2;
    ASSERT_NEAR(both.Bin(k), mean, 1e-6 * mean + 1e-3) << k;
  }
  // A clear empties the mean; the next block starts it again.
  EXPECT_EQ(SpectraPlotClear(both.get()), 1);
  EXPECT_EQ(SpectraPlotBandPower(both.get(), 0, 0, 256), 0.0f);
  EXPECT_EQ(both.Add(a), 1);
  for (int k = 0; k <= 256; ++k) ASSERT_EQ(both.Bin(k), onlyA.Bin(k)) << k;
}

TEST(SpectraPlot, WindowsKeepNoisePowerAndHoldLeakageBack) {
  // Stationary noise keeps its mean square under every window.
  for (int32_t window : {SPWIN_RECTANGULAR, SPWIN_HANN, SPWIN_HAMMING}) {
    Object o(8, window, 200);
    double square = 0.0;
    for (int b = 0; b < 200; ++b) {
      const auto x = NoiseBlock(uint32_t(900 + b), 256, 10000);
      for (int16_t v : x) square += double(v) * v;
      o.Add(x);
    }
    square /= 200.0 * 256;
    EXPECT_NEAR(SpectraPlotBandPower(o.get(), 0, 0, 128), square, 0.02 * square) << window;
  }
  // A sine half-way between bins 40 and 41: far from it the Hann window leaks a small
  // fraction of what the rectangular one does.
  const auto between = Rounded(Sine(81, 512, 10000.0, 256));
  Object rect(8, SPWIN_RECTANGULAR, 200), hann(8, SPWIN_HANN, 200), hamming(8, SPWIN_HAMMING, 200);
  rect.Add(between);
  hann.Add(between);
  hamming.Add(between);
  const float far = SpectraPlotBandPower(rect.get(), 0, 60, 128);
  EXPECT_LT(SpectraPlotBandPower(hann.get(), 0, 60, 128), 0.01f * far);
  EXPECT_LT(SpectraPlotBandPower(hamming.get(), 0, 60, 128), 0.1f * far);
}

TEST(SpectraPlot, BinWidthNeedsTheRateOnly) {
  SpectraPlotHandle h = SpectraPlotCreate(9);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(SpectraPlotBinWidth(h), 0.0f) << "no rate yet";
  EXPECT_EQ(SpectraPlotSetInfo(h, SPI_RATE, 0, 250), 1);
  EXPECT_EQ(SpectraPlotBinWidth(h), 250.0f / 512) << "before any block";
  EXPECT_EQ(SpectraPlotSetInfo(h, SPI_RATE, 0, -1), 0);
  EXPECT_EQ(SpectraPlotBinWidth(h), 250.0f / 512) << "a refused rate changes nothing";
  const auto x = NoiseBlock(5, 512, 3000);
  EXPECT_EQ(SpectraPlotAddData(h, SPDATA_AVERAGE, 0, x.data(), 512), 1);
  EXPECT_EQ(SpectraPlotClear(h), 1);
  EXPECT_EQ(SpectraPlotBinWidth(h), 250.0f / 512) << "after a clear";
  // An empty spectrum has no power, edge, mean or fit.
  double out[3] = {7, 7, 7};
  EXPECT_EQ(SpectraPlotBandPower(h, 0, 0, 256), 0.0f);
  EXPECT_EQ(SpectraPlotEdgeFrequency(h, 0, 0, 256, 95), 0.0f);
  EXPECT_EQ(SpectraPlotMeanFrequency(h, 0, 0, 256), 0.0f);
  EXPECT_EQ(SpectraPlotFit(h, 0, SPFIT_POWERLAW, SPFIT_EACHBIN, 1, 255, out), 0);
  EXPECT_EQ(out[0], 0.0);
  // Rate 0 again: power stays, everything in hertz answers 0.
  EXPECT_EQ(SpectraPlotAddData(h, SPDATA_AVERAGE, 0, x.data(), 512), 1);
  EXPECT_EQ(SpectraPlotSetInfo(h, SPI_RATE, 0, 0), 1);
  EXPECT_EQ(SpectraPlotBinWidth(h), 0.0f);
  EXPECT_GT(SpectraPlotBandPower(h, 0, 0, 256), 0.0f);
  EXPECT_EQ(SpectraPlotEdgeFrequency(h, 0, 0, 256, 95), 0.0f);
  EXPECT_EQ(SpectraPlotMeanFrequency(h, 0, 0, 256), 0.0f);
  EXPECT_EQ(SpectraPlotFit(h, 0, SPFIT_POWERLAW, SPFIT_EACHBIN, 1, 255, out), 0);
  EXPECT_EQ(SpectraPlotDelete(h), nullptr);
}

TEST(SpectraPlot, OrdersOutsideEightToTwelveMakeNoObject) {
  for (int32_t order : {INT_MIN, -1, 0, 1, 7, 13, 16, 31, INT_MAX}) EXPECT_EQ(SpectraPlotCreate(order), nullptr) << order;
  for (int32_t order = 8; order <= 12; ++order) {
    SpectraPlotHandle h = SpectraPlotCreate(order);
    ASSERT_NE(h, nullptr) << order;
    EXPECT_EQ(SpectraPlotSetInfo(h, SPI_RATE, 0, 1 << order), 1);
    EXPECT_EQ(SpectraPlotBinWidth(h), 1.0f);
    EXPECT_EQ(SpectraPlotDelete(h), nullptr);
  }
}

TEST(SpectraPlot, DeadAndForeignObjectsAnswerZero) {
  SpectraPlotHandle dead = SpectraPlotCreate(8);
  ASSERT_NE(dead, nullptr);
  EXPECT_EQ(SpectraPlotDelete(dead), nullptr);
  int16_t samples[256] = {1, 2, 3};
  double out[3] = {5, 5, 5};
  SpectraPlotHandle foreign = reinterpret_cast<SpectraPlotHandle>(samples);
  for (SpectraPlotHandle h : {static_cast<SpectraPlotHandle>(nullptr), dead, foreign}) {
    EXPECT_EQ(SpectraPlotSetMode(h, SPMODE_POWER), 0);
    EXPECT_EQ(SpectraPlotSetInfo(h, SPI_RATE, 0, 200), 0);
    EXPECT_EQ(SpectraPlotSetWindow(h, SPWIN_HANN), 0);
    EXPECT_EQ(SpectraPlotClear(h), 0);
    EXPECT_EQ(SpectraPlotAddData(h, SPDATA_AVERAGE, 0, samples, 256), 0);
    EXPECT_EQ(SpectraPlotBandPower(h, 0, 0, 128), 0.0f);
    EXPECT_EQ(SpectraPlotBinWidth(h), 0.0f);
    EXPECT_EQ(SpectraPlotMeanFrequency(h, 0, 0, 128), 0.0f);
    EXPECT_EQ(SpectraPlotEdgeFrequency(h, 0, 0, 128, 50), 0.0f);
    EXPECT_EQ(SpectraPlotFit(h, 0, SPFIT_POWERLAW, SPFIT_EACHBIN, 1, 127, out), 0);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(out[2], 0.0);
    EXPECT_EQ(SpectraPlotDelete(h), nullptr) << "a second delete does nothing";
  }
  EXPECT_EQ(samples[0], 1) << "a foreign pointer is never written";
}

TEST(SpectraPlot, BadValuesAndRangesAnswerZeroAndChangeNothing) {
  Object o(8, SPWIN_HANN, 200);
  const auto x = NoiseBlock(9, 300, 5000);
  ASSERT_EQ(SpectraPlotAddData(o.get(), SPDATA_AVERAGE, 0, x.data(), 256), 1);
  const float whole = SpectraPlotBandPower(o.get(), 0, 0, 128);
  ASSERT_GT(whole, 0.0f);
  for (int32_t mode : {0, 2, -1}) EXPECT_EQ(SpectraPlotSetMode(o.get(), mode), 0) << mode;
  for (int32_t window : {-1, 3, 0x10001}) EXPECT_EQ(SpectraPlotSetWindow(o.get(), window), 0) << window;
  EXPECT_EQ(SpectraPlotSetInfo(o.get(), 5, 0, 200), 0);
  EXPECT_EQ(SpectraPlotSetInfo(o.get(), SPI_RATE, 1, 200), 0);
  // blocks: other kinds and indexes, no buffer, counts outside 1..N read nothing
  for (int32_t kind : {1, 4, -2, 5}) EXPECT_EQ(SpectraPlotAddData(o.get(), kind, 0, x.data(), 256), 0) << kind;
  EXPECT_EQ(SpectraPlotAddData(o.get(), SPDATA_AVERAGE, 1, x.data(), 256), 0);
  EXPECT_EQ(SpectraPlotAddData(o.get(), SPDATA_AVERAGE, 0, nullptr, 256), 0);
  for (int32_t count : {0, -1, 257, 300, INT_MIN, INT_MAX})
    EXPECT_EQ(SpectraPlotAddData(o.get(), SPDATA_AVERAGE, 0, x.data(), count), 0) << count;
  EXPECT_EQ(SpectraPlotBandPower(o.get(), 0, 0, 128), whole) << "nothing was added";
  // ranges: first..last within 0..N/2, in order
  struct Range {
    int32_t first, last;
  } bad[] = {{-1, 10}, {10, 9}, {0, 129}, {129, 129}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MAX}, {-5, -1}};
  double out[3];
  for (const Range& r : bad) {
    SCOPED_TRACE(testing::Message() << r.first << ".." << r.last);
    EXPECT_EQ(SpectraPlotBandPower(o.get(), 0, r.first, r.last), 0.0f);
    EXPECT_EQ(SpectraPlotMeanFrequency(o.get(), 0, r.first, r.last), 0.0f);
    EXPECT_EQ(SpectraPlotEdgeFrequency(o.get(), 0, r.first, r.last, 50), 0.0f);
    out[0] = out[1] = out[2] = 9;
    EXPECT_EQ(SpectraPlotFit(o.get(), 0, SPFIT_POWERLAW, SPFIT_EACHBIN, r.first, r.last, out), 0);
    EXPECT_EQ(out[0], 0.0);
  }
  // the index of the one spectrum, percentages, fit model and weighting
  EXPECT_EQ(SpectraPlotBandPower(o.get(), 1, 0, 128), 0.0f);
  EXPECT_EQ(SpectraPlotMeanFrequency(o.get(), -1, 0, 128), 0.0f);
  EXPECT_EQ(SpectraPlotEdgeFrequency(o.get(), 2, 0, 128, 50), 0.0f);
  for (int32_t percent : {-1, 101, INT_MIN, INT_MAX})
    EXPECT_EQ(SpectraPlotEdgeFrequency(o.get(), 0, 0, 128, percent), 0.0f) << percent;
  EXPECT_EQ(SpectraPlotFit(o.get(), 1, SPFIT_POWERLAW, SPFIT_EACHBIN, 1, 127, out), 0);
  EXPECT_EQ(SpectraPlotFit(o.get(), 0, 1, SPFIT_EACHBIN, 1, 127, out), 0);
  EXPECT_EQ(SpectraPlotFit(o.get(), 0, SPFIT_POWERLAW, 0, 1, 127, out), 0);
  EXPECT_EQ(SpectraPlotFit(o.get(), 0, SPFIT_POWERLAW, SPFIT_EACHBIN, 1, 127, nullptr), 0);
  EXPECT_EQ(SpectraPlotFit(o.get(), 0, SPFIT_POWERLAW, SPFIT_EACHBIN, 0, 1, out), 0) << "one usable bin";
  EXPECT_EQ(SpectraPlotFit(o.get(), 0, SPFIT_POWERLAW, SPFIT_EACHBIN, 0, 2, out), 1);
  // and the object still answers as before
  EXPECT_EQ(SpectraPlotBandPower(o.get(), 0, 0, 128), whole);
}

uint32_t Bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The same figures in both builds, to the last bit: the transcendental functions are
// fpmath's and no multiply-add is fused. The pinned values are this program's own output;
// the Windows run under Wine must give them too.
TEST(SpectraPlot, FiguresAreTheSameToTheBitInEveryBuild) {
  Object o(10, SPWIN_HANN, 200);
  for (int count : {1000, 1000, 500}) {
    std::vector<int16_t> x = NoiseBlock(uint32_t(count * 7 + 3), count, 4000);
    const auto s = Rounded(Sine(int64_t(count) / 50, 1000, 6000.0, count));
    for (int j = 0; j < count; ++j) x[size_t(j)] = int16_t(x[size_t(j)] + s[size_t(j)]);
    o.Add(x);
  }
  double fit[3];
  ASSERT_EQ(SpectraPlotFit(o.get(), 0, SPFIT_POWERLAW, SPFIT_EACHBIN, 5, 300, fit), 1);
  const uint32_t floats[] = {Bits(SpectraPlotBandPower(o.get(), 0, 10, 50)), Bits(SpectraPlotEdgeFrequency(o.get(), 0, 5, 150, 95)),
                             Bits(SpectraPlotMeanFrequency(o.get(), 0, 5, 150)), Bits(o.Bin(100))};
  const uint64_t doubles[] = {Bits(fit[0]), Bits(fit[1]), Bits(fit[2])};
  double s, c;
  fpmath::SinCosOfTurn(3, 7, &s, &c);
  const uint64_t functions[] = {Bits(s), Bits(c), Bits(fpmath::Log(10.0)), Bits(fpmath::Log(1e-300)), Bits(fpmath::Exp(2.5)),
                                Bits(fpmath::Exp(-700.25))};
  const uint32_t pinnedFloats[] = {0x4b79d5f2, 0x411fcbc0, 0x4085ff17, 0x468b0c67};
  const uint64_t pinnedDoubles[] = {0x3fde13bae5dcc8d9, 0x40e26ce4c7c820af, 0x3fbb5b990e0d69c8};
  const uint64_t pinnedFunctions[] = {0x3fdbc4c04d71abc1, 0xbfecd4bca9cb5c71, 0x40026bb1bbb55516,
                                      0xc085963447f87fb5, 0x40285d6fd931e0bb, 0x00caf5fe9a485c8e};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(floats[i], pinnedFloats[i]) << "float " << i << std::hex << " 0x" << floats[i];
  for (int i = 0; i < 3; ++i) EXPECT_EQ(doubles[i], pinnedDoubles[i]) << "fit " << i << std::hex << " 0x" << doubles[i];
  for (int i = 0; i < 6; ++i) EXPECT_EQ(functions[i], pinnedFunctions[i]) << "function " << i << std::hex << " 0x" << functions[i];
}

// fpmath against the C library: within two units in the last place (ours is the one both
// builds share; the library's last bit is what differs between them).
TEST(SpectraPlot, PortableFunctionsAgreeWithTheLibrary) {
  auto ulps = [](double a, double b) { return std::fabs(a - b) / std::max(std::fabs(b) * 0x1p-52, 0x1p-1074); };
  for (int64_t m : {7, 256, 1000, 4096, 3600}) {
    for (int64_t n = -m; n <= 2 * m; n += (m > 1000 ? 13 : 1)) {
      double s, c;
      fpmath::SinCosOfTurn(n, m, &s, &c);
      const long double a = 2.0L * 3.14159265358979323846264338327950288L * (long double)n / (long double)m;
      EXPECT_LE(std::fabs(s - double(std::sin(a))), 2.3e-16) << n << "/" << m;
      EXPECT_LE(std::fabs(c - double(std::cos(a))), 2.3e-16) << n << "/" << m;
    }
  }
  for (double x : {1e-300, 1e-10, 0.5, 0.7071, 0.99999, 1.0, 1.00001, 2.0, 10.0, 12345.678, 1e300}) {
    EXPECT_LE(ulps(fpmath::Log(x), std::log(x)), 2.0) << x;
  }
  EXPECT_EQ(fpmath::Log(1.0), 0.0);
  EXPECT_TRUE(std::isinf(fpmath::Log(0.0)));
  EXPECT_TRUE(std::isnan(fpmath::Log(-1.0)));
  for (double x : {-745.0, -700.0, -20.0, -1.0, -0.3, 1e-12, 0.3, 1.0, 2.5, 20.0, 700.0, 709.0}) {
    EXPECT_LE(ulps(fpmath::Exp(x), std::exp(x)), 2.0) << x;
  }
  EXPECT_EQ(fpmath::Exp(0.0), 1.0);
  EXPECT_TRUE(std::isinf(fpmath::Exp(710.0)));
  EXPECT_EQ(fpmath::Exp(-746.0), 0.0);
}

}  // namespace

// Running blocks (kind 3) and averaged ones (kind 2) build the one mean; the copied spectrum
// is bin for bin what the band power of one bin answers.
TEST(SpectraPlot, RunningBlocksJoinTheMeanAndTheCopyHoldsEveryBin) {
  Object a(9, SPWIN_HANN, 200), b(9, SPWIN_HANN, 200);
  const std::vector<int16_t> x = NoiseBlock(7, 512, 3000), y = NoiseBlock(8, 300, 3000);
  EXPECT_EQ(a.Add(x), 1);
  EXPECT_EQ(a.Add(y), 2);
  EXPECT_EQ(SpectraPlotAddData(b.get(), SPDATA_RUNNING, 0, x.data(), 512), 1);
  EXPECT_EQ(SpectraPlotAddData(b.get(), SPDATA_AVERAGE, 0, y.data(), 300), 2);
  std::vector<float> copied(257, -1.0f);
  EXPECT_EQ(SpectraPlotCopySpectrum(b.get(), SPCOPY_POWER, 0, copied.data()), 257);
  for (int k = 0; k <= 256; ++k) {
    ASSERT_EQ(copied[size_t(k)], a.Bin(k)) << k;
    ASSERT_EQ(copied[size_t(k)], b.Bin(k)) << k;
  }
  // After a clear the copy is all zeros.
  EXPECT_EQ(SpectraPlotClear(b.get()), 1);
  EXPECT_EQ(SpectraPlotCopySpectrum(b.get(), SPCOPY_POWER, 0, copied.data()), 257);
  for (float v : copied) ASSERT_EQ(v, 0.0f);
}

TEST(SpectraPlot, ACopyWithABadKindIndexOrBufferWritesNothing) {
  Object a(8, SPWIN_RECTANGULAR, 100);
  const std::vector<int16_t> x = NoiseBlock(3, 256, 1000);
  EXPECT_EQ(a.Add(x), 1);
  std::vector<float> out(129, -1.0f);
  EXPECT_EQ(SpectraPlotCopySpectrum(a.get(), 0, 0, out.data()), 0);
  EXPECT_EQ(SpectraPlotCopySpectrum(a.get(), 2, 0, out.data()), 0);
  EXPECT_EQ(SpectraPlotCopySpectrum(a.get(), SPCOPY_POWER, 1, out.data()), 0);
  EXPECT_EQ(SpectraPlotCopySpectrum(a.get(), SPCOPY_POWER, 0, nullptr), 0);
  EXPECT_EQ(SpectraPlotCopySpectrum(nullptr, SPCOPY_POWER, 0, out.data()), 0);
  for (float v : out) ASSERT_EQ(v, -1.0f);
  // Kinds other than 0, 2 and 3 add nothing.
  EXPECT_EQ(SpectraPlotAddData(a.get(), 1, 0, x.data(), 256), 0);
  EXPECT_EQ(SpectraPlotAddData(a.get(), 4, 0, x.data(), 256), 0);
  EXPECT_EQ(SpectraPlotAddData(a.get(), SPDATA_RUNNING, 0, x.data(), 257), 0);
  EXPECT_EQ(SpectraPlotAddData(a.get(), SPDATA_RUNNING, 0, x.data(), 256), 2);
}
