// Mean spectra and band measures against the independent numpy reference in
// reference_fixture.inc (tools/spectraplot_reference.py): in double precision through the
// core, and as the analyses get them through the exported calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/spectraplot/spectrum.h"
#include "spectraplot.h"

namespace {

// One band question with its expected answers: bins first..last, both ends included, and the
// percentage for the edge. `fitted` is the answer the fit call must give, and `fit` holds
// exponent, amplitude and r2 in the order SpectraPlotFit writes them.
struct RefQuery {
  int32_t first, last, percent;
  double band, mean, edge;
  int32_t fitted;
  double fit[3];
};
// `samples` holds the blocks back to back and `blocks` their lengths, so a block's start is the
// sum of the lengths before it. `power` must hold (1 << order) / 2 + 1 values, 129 for order 8, as
// the tests read that many without another check.
struct RefCase {
  const char* name;
  int32_t order, window, rate;
  const int16_t* samples;
  const int32_t* blocks;
  int32_t blockCount;
  const double* power;
  const RefQuery* queries;
  int32_t queryCount;
};

#include "reference_fixture.inc"

// The peak bin sets the absolute part of the tolerances: rounding in a transform scales with the
// largest power, so a nearly empty bin cannot be held to its own size alone.
double Largest(const RefCase& c) {
  const int bins = (1 << c.order) / 2 + 1;
  return *std::max_element(c.power, c.power + bins);
}

// Builds the case's mean in the core, in double precision. Each Add must answer the number of
// blocks so far, which shows that no block was refused or dropped.
std::unique_ptr<spectraplot::Spectrum> CoreOf(const RefCase& c) {
  auto s = spectraplot::Spectrum::Create(c.order);
  s->SetRate(c.rate);
  s->SetWindow(c.window);
  const int16_t* p = c.samples;
  for (int b = 0; b < c.blockCount; ++b) {
    EXPECT_EQ(s->Add(p, c.blocks[b]), b + 1);
    // Lengths of 256 and 200 would put the second block at sample 256.
    p += c.blocks[b];
  }
  return s;
}

// The same set-up through the exported calls. The checks are EXPECT because gtest's ASSERT macros
// need a function returning void; if the create fails, the null handle is refused by the later
// calls and returned, and the caller's ASSERT_NE stops the test.
SpectraPlotHandle ObjectOf(const RefCase& c) {
  SpectraPlotHandle h = SpectraPlotCreate(c.order);
  EXPECT_EQ(SpectraPlotSetWindow(h, c.window), 1);
  EXPECT_EQ(SpectraPlotSetMode(h, SPMODE_POWER), 1);
  EXPECT_EQ(SpectraPlotSetInfo(h, SPI_RATE, 0, c.rate), 1);
  EXPECT_EQ(SpectraPlotClear(h), 1);
  const int16_t* p = c.samples;
  for (int b = 0; b < c.blockCount; ++b) {
    EXPECT_EQ(SpectraPlotAddData(h, SPDATA_AVERAGE, 0, p, c.blocks[b]), b + 1);
    p += c.blocks[b];
  }
  return h;
}

TEST(SpectraPlotReference, MeanSpectraMatchNumpyBinByBin) {
  for (const RefCase& c : kRefCases) {
    SCOPED_TRACE(c.name);
    auto s = CoreOf(c);
    // With a peak of 1e6, a bin whose reference is 0 may be off by 1e-5, and a bin of 1e6 by 1e-5
    // + 1e-3.
    const double scale = Largest(c);
    for (int k = 0; k <= s->LastBin(); ++k)
      ASSERT_LE(std::fabs(s->Power(k) - c.power[k]), 1e-11 * scale + 1e-9 * c.power[k]) << "bin " << k;
  }
}

TEST(SpectraPlotReference, BandMeasuresMatchNumpyInDoublePrecision) {
  for (const RefCase& c : kRefCases) {
    SCOPED_TRACE(c.name);
    auto s = CoreOf(c);
    for (int i = 0; i < c.queryCount; ++i) {
      const RefQuery& q = c.queries[i];
      SCOPED_TRACE(testing::Message() << "bins " << q.first << ".." << q.last << " at " << q.percent << " %");
      // The tolerance is purely relative, so a band whose reference power is 0 must answer exactly
      // 0.
      EXPECT_NEAR(s->BandPower(q.first, q.last), q.band, 1e-10 * q.band);
      EXPECT_NEAR(s->MeanFrequency(q.first, q.last), q.mean, 1e-9);
      EXPECT_NEAR(s->EdgeFrequency(q.first, q.last, q.percent), q.edge, 1e-8);
      spectraplot::FitResult fit;
      // PowerLawFit resets its result before it can fail, so the three figures below are defined
      // and comparable for a refused fit too.
      ASSERT_EQ(s->PowerLawFit(q.first, q.last, &fit), q.fitted != 0);
      EXPECT_NEAR(fit.exponent, q.fit[0], 1e-9);
      EXPECT_NEAR(fit.amplitude, q.fit[1], 1e-9 * q.fit[1]);
      EXPECT_NEAR(fit.r2, q.fit[2], 1e-9);
    }
  }
}

// The exported calls answer floats (the fit doubles): the same figures to float precision.
TEST(SpectraPlotReference, ExportedCallsGiveTheReferenceFigures) {
  for (const RefCase& c : kRefCases) {
    SCOPED_TRACE(c.name);
    SpectraPlotHandle h = ObjectOf(c);
    ASSERT_NE(h, nullptr);
    const int points = 1 << c.order;
    EXPECT_FLOAT_EQ(SpectraPlotBinWidth(h), float(double(c.rate) / points));
    // The exported calls round to float, about seven digits, hence limits far wider than those of
    // the core test.
    const double scale = Largest(c);
    for (int k = 0; k <= points / 2; ++k)
      ASSERT_LE(std::fabs(SpectraPlotBandPower(h, 0, k, k) - c.power[k]), 1e-7 * scale + 1e-6 * c.power[k]) << k;
    for (int i = 0; i < c.queryCount; ++i) {
      const RefQuery& q = c.queries[i];
      SCOPED_TRACE(testing::Message() << "bins " << q.first << ".." << q.last << " at " << q.percent << " %");
      EXPECT_NEAR(SpectraPlotBandPower(h, 0, q.first, q.last), q.band, 1e-6 * q.band);
      // The fixed 1e-6 keeps the limit above zero where the expected frequency is 0 or very small.
      EXPECT_NEAR(SpectraPlotMeanFrequency(h, 0, q.first, q.last), q.mean, 1e-6 * q.mean + 1e-6);
      EXPECT_NEAR(SpectraPlotEdgeFrequency(h, 0, q.first, q.last, q.percent), q.edge, 1e-6 * q.edge + 1e-6);
      // Filled with -1 so that a call that wrote nothing would show; SpectraPlotFit zeroes the
      // three values even when it refuses.
      double out[3] = {-1, -1, -1};
      EXPECT_EQ(SpectraPlotFit(h, 0, SPFIT_POWERLAW, SPFIT_EACHBIN, q.first, q.last, out), q.fitted);
      EXPECT_NEAR(out[0], q.fit[0], 1e-9);
      EXPECT_NEAR(out[1], q.fit[1], 1e-9 * q.fit[1]);
      EXPECT_NEAR(out[2], q.fit[2], 1e-9);
    }
    EXPECT_EQ(SpectraPlotDelete(h), nullptr);
  }
}

// The respiratory library adds its windows as running blocks (kind 3) and copies the whole
// mean spectrum out (@13): the same bins as numpy's, to float precision.
TEST(SpectraPlotReference, RunningBlocksCopiedOutGiveTheReferenceBins) {
  for (const RefCase& c : kRefCases) {
    SCOPED_TRACE(c.name);
    SpectraPlotHandle h = SpectraPlotCreate(c.order);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(SpectraPlotSetWindow(h, c.window), 1);
    EXPECT_EQ(SpectraPlotSetInfo(h, SPI_RATE, 0, c.rate), 1);
    const int16_t* p = c.samples;
    for (int b = 0; b < c.blockCount; ++b) {
      EXPECT_EQ(SpectraPlotAddData(h, SPDATA_RUNNING, 0, p, c.blocks[b]), b + 1);
      p += c.blocks[b];
    }
    const int bins = (1 << c.order) / 2 + 1;
    // One element more than the spectrum has bins, filled with a value no power can take, so a
    // write one past the end is seen.
    std::vector<float> out(size_t(bins) + 1, -1.0f);
    EXPECT_EQ(SpectraPlotCopySpectrum(h, SPCOPY_POWER, 0, out.data()), bins);
    EXPECT_EQ(out[size_t(bins)], -1.0f);  // nothing past the last bin
    const double scale = Largest(c);
    for (int k = 0; k < bins; ++k)
      ASSERT_LE(std::fabs(out[size_t(k)] - c.power[k]), 1e-7 * scale + 1e-6 * c.power[k]) << k;
    EXPECT_EQ(SpectraPlotDelete(h), nullptr);
  }
}

// The respiration analysis takes each block's spectrum alone (@11 kind 0) and reads it through
// @15, @25 and @27: for the one-block cases, after other blocks, numpy's figures of that block.
TEST(SpectraPlotReference, ASingleBlockGivesTheReferenceFiguresThroughTheAnalysisNumbers) {
  // Counts the cases that really ran; without it the test would pass if the fixture had no
  // one-block case.
  int checked = 0;
  for (const RefCase& c : kRefCases) {
    // The reference is the mean over all blocks of a case, which equals the spectrum of a single
    // block only when there is just one.
    if (c.blockCount != 1) continue;
    SCOPED_TRACE(c.name);
    SpectraPlotHandle h = SpectraPlotCreate(c.order);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(SpectraPlotSetWindow(h, c.window), 1);
    EXPECT_EQ(SpectraPlotSetInfo(h, SPI_RATE, 0, c.rate), 1);
    // A constant block that must leave no trace. If the single block joined the mean instead of
    // replacing it, the next call would answer 2 and the bins would be averages of both.
    std::vector<int16_t> other(size_t(c.blocks[0]), 1234);
    EXPECT_EQ(SpectraPlotAddData(h, SPDATA_AVERAGE, 0, other.data(), c.blocks[0]), 1);
    EXPECT_EQ(SpectraPlotAddData(h, SPDATA_SINGLE, 0, c.samples, c.blocks[0]), 1);
    for (int i = 0; i < c.queryCount; ++i) {
      const RefQuery& q = c.queries[i];
      SCOPED_TRACE(testing::Message() << "bins " << q.first << ".." << q.last << " at " << q.percent << " %");
      EXPECT_NEAR(SpectraPlotSumPower(h, 0, q.first, q.last), q.band, 1e-6 * q.band);
      EXPECT_NEAR(SpectraPlotCharacteristicFrequency(h, 0, q.first, q.last), q.mean, 1e-6 * q.mean + 1e-6);
      EXPECT_NEAR(SpectraPlotPercentEdge(h, 0, q.first, q.last, q.percent), q.edge, 1e-6 * q.edge + 1e-6);
    }
    EXPECT_EQ(SpectraPlotDelete(h), nullptr);
    ++checked;
  }
  EXPECT_GE(checked, 2);
}

}  // namespace
