// The zoom core natively: settings and their round trip, the area and its calibration, the
// detector on sines and noise, the best and main band, the layout, the graph's plot position,
// the band table's menus and edits, and the report's component table.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/inifile.h"
#include "plugins/loupeplot/zoomcore.h"

namespace loupe {
namespace {

// The process id in the name keeps test runs that go on side by side from sharing a settings file.
// Each test gives its own name and removes its file at the end.
std::string TempIni(const char* name) {
  return std::string(::testing::TempDir()) + "loupe-" + std::to_string(getpid()) + "-" + name + ".INI";
}

// Samples are rounded, not truncated, so the wave stays symmetric about zero. The amplitude must
// stay within int16_t. The default phase of 0.3 makes the signal start between a zero crossing and
// a peak; a test that needs a mean of 0 passes phase 0.
std::vector<int16_t> Sine(double hz, double rate, int n, double amp, double phase = 0.3) {
  std::vector<int16_t> x(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) x[size_t(i)] = int16_t(std::lround(amp * std::sin(2 * std::numbers::pi * hz * i / rate + phase)));
  return x;
}

// A 7-14 Hz band at a given rate, with a scale of 200 A/D units and CalEU 50 per division.
DetectParams AlphaBand(int32_t rate) {
  // The limits are whole milliseconds, 100000 / 1400 = 71 and 100000 / 700 = 142, so at 200
  // samples per second a wave may last about 14 to 28 samples. Scale, CalEU, level divisor and
  // rule stay at the struct's defaults.
  DetectParams p;
  p.minPeriodMs = 100000 / 1400;
  p.maxPeriodMs = 100000 / 700;
  p.rate = rate;
  return p;
}

TEST(ZoomSettings, DefaultsWithoutAFileAndTheRoundTrip) {
  const std::string path = TempIni("none");
  // A file left by an earlier run under the same name would replace the defaults that are checked
  // next.
  std::remove(path.c_str());
  ZoomSettings s = ReadZoomSettings(path.c_str());
  EXPECT_EQ(s.trendHeight, 50);
  EXPECT_EQ(s.maxBand, 6);
  EXPECT_EQ(s.maxPeakN, 1000);
  EXPECT_EQ(s.freqMaxScale, 20);
  EXPECT_EQ(s.ampMaxScale, 100);
  for (int b = 0; b < kBands; ++b) {
    EXPECT_EQ(s.bands[b].detectMode, 0) << b;
    // Frequencies are kept in 1/100 Hz, so 700 and 1400 are a band of 7 to 14 Hz. An amplitude
    // limit of 0 means that there is none.
    EXPECT_EQ(s.bands[b].minFreq, 700);
    EXPECT_EQ(s.bands[b].maxFreq, 1400);
    EXPECT_EQ(s.bands[b].minAmp, 0);
    EXPECT_EQ(s.bands[b].maxAmp, 0);
    EXPECT_EQ(std::string(s.bands[b].label), "BAND" + std::to_string(b + 1));
  }
  ASSERT_TRUE(WriteZoomSettings(path.c_str(), s));
  char v[64];
  plat::IniGetString("BAND6", "Label", "", v, sizeof v, path.c_str());
  EXPECT_STREQ(v, "BAND6");
  // The default of -7 comes back only when the key is absent, since no held MaxBand can be -7. The
  // getter answers an unsigned number, hence the cast.
  EXPECT_EQ(plat::IniGetInt("SCALEINFO", "MaxBand", -7, path.c_str()), uint32_t(-7)) << "MaxBand is not written back";

  // Three bands read, six written.
  plat::IniWriteString("SCALEINFO", "MaxBand", "3", path.c_str());
  // All six sections get a mode and a label that differ from the defaults, so that a read past
  // MaxBand would show up in bands 4 to 6.
  for (int n = 1; n <= 6; ++n) {
    const std::string sec = "BAND" + std::to_string(n);
    plat::IniWriteString(sec.c_str(), "DetectMode", "1", path.c_str());
    plat::IniWriteString(sec.c_str(), "Label", ("Alpha" + std::to_string(n)).c_str(), path.c_str());
  }
  s = ReadZoomSettings(path.c_str());
  EXPECT_EQ(s.maxBand, 3);
  EXPECT_EQ(s.bands[2].detectMode, 1);
  EXPECT_STREQ(s.bands[2].label, "Alpha3");
  EXPECT_EQ(s.bands[3].detectMode, 0) << "band 4 lies beyond MaxBand";
  EXPECT_STREQ(s.bands[3].label, "BAND4");
  s.bands[0].minFreq = 850;
  ASSERT_TRUE(WriteZoomSettings(path.c_str(), s));
  plat::IniGetString("BAND6", "Label", "", v, sizeof v, path.c_str());
  // The file held "Alpha6" before this write. Band 6 was never read, so its record still had the
  // default label, and writing all six sections put that default over the file's text.
  EXPECT_STREQ(v, "BAND6");
  EXPECT_EQ(plat::IniGetInt("BAND1", "MinFreq", 0, path.c_str()), 850u);
  std::remove(path.c_str());
}

TEST(ZoomSettings, MaxBandAndMaxPeakNAreHeld) {
  const std::string path = TempIni("held");
  // Values above the range go to 6, those below to 1. The -3 checks that the sign survives the
  // reading: taken as a huge unsigned number it would be held to 6 instead.
  for (auto [text, band] : {std::pair{"9", 6}, std::pair{"0", 1}, std::pair{"-3", 1}}) {
    plat::IniWriteString("SCALEINFO", "MaxBand", text, path.c_str());
    EXPECT_EQ(ReadZoomSettings(path.c_str()).maxBand, band) << text;
  }
  // Held to 1, so the wave buffer made from this setting has room for at least one record.
  plat::IniWriteString("SCALEINFO", "MaxPeakN", "0", path.c_str());
  EXPECT_EQ(ReadZoomSettings(path.c_str()).maxPeakN, 1);
  std::remove(path.c_str());
}

TEST(ZoomArea, CalibrationSwapClipAndRate) {
  // Both 65535 are replaced by 1000 first, which gives 1000 x 1000 x 5 / (1000 x 1000) = 5.
  const AreaCalibration c = CalibrateArea(65535, 65535, 1000);
  EXPECT_EQ(c.calEU, 1000);
  EXPECT_EQ(c.calVU, 1000);
  EXPECT_EQ(c.scaled, 5);
  EXPECT_EQ(CalibrateArea(0, 400, 1000).scaled, 400) << "CalEU 0 keeps CalVU";
  // 2000 x 100 x 5 = 1000000, divided by 50 x 1000, gives 20 A/D units.
  EXPECT_EQ(CalibrateArea(50, 2000, 100).scaled, 2000 * 100 * 5 / (50 * 1000));

  // Fields in order: area start and end in base-rate points, channel rate, base rate, samples in
  // the page, then the expected first sample and count.
  struct Case { int32_t s, e, rate, base, n, first, count; };
  // Both ends belong to the area, so 100..300 gives 201 samples. Clipping at the page end leaves
  // 5900..5999, which is 100. At half the base rate the points 100 and 300 become samples 50 and
  // 150, which gives 101.
  const Case cases[] = {
      {100, 300, 200, 200, 6000, 100, 201},   // forwards
      {300, 100, 200, 200, 6000, 100, 201},   // swapped
      {5900, 7000, 200, 200, 6000, 5900, 100}, // clipped to the last sample
      {-20, 40, 200, 200, 6000, 0, 41},        // negative start raised to 0
      {100, 300, 100, 200, 3000, 50, 101},     // a channel at half the base rate
      {100, 300, 200, 0, 6000, 0, 0},          // no base rate: nothing cut
  };
  for (const Case& k : cases) {
    const AreaCut cut = CutArea(k.s, k.e, k.rate, k.base, k.n);
    EXPECT_EQ(cut.first, k.first) << k.s << " " << k.e;
    EXPECT_EQ(cut.count, k.count) << k.s << " " << k.e;
  }
}

TEST(ZoomArea, PeriodLimitsAndABandWithoutFrequency) {
  ZoomBand b = DefaultBand(1);
  int32_t lo = 0, hi = 0;
  ASSERT_TRUE(PeriodLimits(b, lo, hi));
  // The highest frequency gives the shortest period: 100000 / 1400 = 71.4 and 100000 / 700 =
  // 142.9, both cut to whole milliseconds.
  EXPECT_EQ(lo, 71);
  EXPECT_EQ(hi, 142);
  // The longest period is 100000 / MinFreq, so a frequency of 0 has to be refused before the
  // division.
  b.minFreq = 0;
  EXPECT_FALSE(PeriodLimits(b, lo, hi));
}

TEST(ZoomDetect, TenHertzAtTwoHundredGivesTenHertz) {
  const std::vector<int16_t> x = Sine(10, 200, 2000, 1000);
  const DetectParams p = AlphaBand(200);
  const int32_t h = Hysteresis(p, x.data(), int32_t(x.size()));
  // 200 A/D units per division over a level divisor of 4: a swing of 50 units is what counts as a
  // turn.
  EXPECT_EQ(h, 200 * 50 / (4 * 50));
  std::vector<ZoomWaveRecord> w(1000);
  const int32_t n = DetectWaves(x.data(), int32_t(x.size()), h, p, w.data(), 1000);
  // 2000 samples hold 100 periods of 20 samples. The bound leaves room for the waves at both ends
  // that lack a complete trough.
  ASSERT_GE(n, 97);
  for (int32_t i = 0; i < n; ++i) {
    // A period is exactly 20 samples here, so every trough falls on the same phase and the
    // distance has no rounding error. That is also why the frequency SD below can be expected to
    // be 0.
    EXPECT_EQ(w[size_t(i)].trough2 - w[size_t(i)].trough1, 20) << i;
    EXPECT_EQ(w[size_t(i)].flag, 1);
    EXPECT_GT(w[size_t(i)].peak, w[size_t(i)].trough1);
    EXPECT_LT(w[size_t(i)].peak, w[size_t(i)].trough2);
  }
  const WaveStats s = ComputeStats(w.data(), n, 200, 1000, 200);
  EXPECT_FLOAT_EQ(s.freqMean, 10.0f);
  EXPECT_FLOAT_EQ(s.freqSD, 0.0f);
  // Peak minus baseline of a 1000-unit sine is about 2000 units, 25 uV per 1000 at this scale.
  EXPECT_NEAR(s.ampMean, 2000 * 1000 * 5.0 / (200 * 1000), 1.0);
}

// The frequency of each wave against an independent measure: the sine's own period, for
// frequencies across the band and rates of the recorders.
TEST(ZoomDetect, FrequenciesAgreeWithTheSinesPeriod) {
  for (int rate : {100, 200, 500, 1000}) {
    for (double hz : {8.0, 9.0, 11.0, 12.5}) {
      // Ten seconds of signal at each rate, so about hz x 10 waves are expected; the count check
      // below allows for the incomplete ones at the ends.
      const std::vector<int16_t> x = Sine(hz, rate, rate * 10, 800);
      const DetectParams p = AlphaBand(rate);
      std::vector<ZoomWaveRecord> w(1000);
      // The hysteresis of 40 is given directly, so this test depends on the detector and the
      // statistics but not on Hysteresis.
      const int32_t n = DetectWaves(x.data(), int32_t(x.size()), 40, p, w.data(), 1000);
      ASSERT_GT(n, int32_t(hz * 10) - 3) << rate << " " << hz;
      const WaveStats s = ComputeStats(w.data(), n, rate, 1000, 200);
      // Each trough-to-trough length is the period rounded to whole samples.
      EXPECT_NEAR(s.freqMean, hz, hz * hz / rate + 0.01) << rate << " " << hz;
    }
  }
}

TEST(ZoomDetect, NoiseInsideTheHysteresisGivesNoWaves) {
  std::mt19937 rng(7);
  // The largest possible swing is 20 - (-20) = 40 units, below the hysteresis of 50. The result
  // therefore holds for any sequence of numbers, not just for this seed.
  std::uniform_int_distribution<int> d(-20, 20);
  std::vector<int16_t> x(4000);
  for (auto& v : x) v = int16_t(d(rng));
  const DetectParams p = AlphaBand(200);
  std::vector<ZoomWaveRecord> w(100);
  EXPECT_EQ(DetectWaves(x.data(), 4000, 50, p, w.data(), 100), 0);
  // Without waves the mean must be a plain 0, not the result of a division by the count.
  EXPECT_EQ(ComputeStats(w.data(), 0, 200, 1000, 200).freqMean, 0.0f);
}

TEST(ZoomDetect, MaxPeakNStopsTheDetector) {
  const std::vector<int16_t> x = Sine(10, 200, 2000, 1000);
  // The buffer has exactly as many records as the capacity passed on, while the signal holds
  // nearly a hundred waves. The limit is what keeps the detector from writing past the end.
  std::vector<ZoomWaveRecord> w(3);
  EXPECT_EQ(DetectWaves(x.data(), 2000, 50, AlphaBand(200), w.data(), 3), 3);
  WaveData d;
  d.segment = x;
  d.rate = 200;
  // The same limits as AlphaBand, set by hand because DetectCurrentBand takes them from the view's
  // data. The scale and CalEU keep their defaults, so the hysteresis comes to 50 again.
  d.minPeriodMs = 71, d.maxPeriodMs = 142;
  d.sensitivity = 1000;
  EXPECT_EQ(DetectCurrentBand(d, 0, 4, 3), 3);
  EXPECT_EQ(BandCount(d, 0), 3);
  // Detection fills the current band, which is 0 here, and leaves the others empty.
  EXPECT_EQ(BandCount(d, 1), 0);
}

// Waves of 200 and 800 units from troughs of -100 alternate; MaxAmp drops the large ones, but
// each of their second troughs still starts the next wave, so the small ones stay in step.
TEST(ZoomDetect, AWaveAboveMaxAmpIsDroppedButChainsOn) {
  std::vector<int16_t> x;
  for (int k = 0; k < 10; ++k) {
    const double height = k % 2 ? 800 : 200;
    // (1 - cos) / 2 runs from 0 to 1 and back, so each wave starts in a trough of -100 and peaks
    // at its tenth sample, at 100 for the small waves and 700 for the large ones.
    for (int i = 0; i < 20; ++i) x.push_back(int16_t(std::lround(-100 + height * (1 - std::cos(2 * std::numbers::pi * i / 20)) / 2)));
  }
  // The loop ends one sample before the last wave is back at its trough. This sample, at index
  // 200, completes the tenth wave.
  x.push_back(-100);
  x.push_back(0);  // confirms the last trough
  DetectParams p = AlphaBand(200);
  std::vector<ZoomWaveRecord> all(100), kept(100);
  const int32_t n = DetectWaves(x.data(), int32_t(x.size()), 20, p, all.data(), 100);
  p.maxAmp = 100;  // 400 units at 200 units per 50 uV
  const int32_t m = DetectWaves(x.data(), int32_t(x.size()), 20, p, kept.data(), 100);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(m, 5) << "the five small waves";
  for (int32_t i = 0; i < m; ++i) {
    // Both troughs lie at -100, so the baseline under the peak does too, and a small wave's peak
    // of 100 stands 200 above it.
    EXPECT_EQ(kept[size_t(i)].peakValue - kept[size_t(i)].baseline, 200);
    // Small waves are the even ones, and wave k starts at sample 20 x k, so their first troughs
    // are 0, 40, 80 and so on.
    EXPECT_EQ(kept[size_t(i)].trough1 % 40, 0) << "each small wave starts at its own trough";
  }
}

TEST(ZoomDetect, OneWaveHasNoSpreadAndHysteresisRules) {
  std::vector<int16_t> x;
  // One single wave: trough of -500 at sample 0, peak of 500 at sample 10, trough again at sample
  // 20.
  for (int i = 0; i <= 20; ++i) x.push_back(int16_t(std::lround(-500 * std::cos(2 * std::numbers::pi * i / 20))));
  // The detector accepts a trough only after the signal has risen from it by the hysteresis. This
  // sample lies 400 above the last trough, well over the 20 asked for.
  x.push_back(-100);
  std::vector<ZoomWaveRecord> w(10);
  const int32_t n = DetectWaves(x.data(), int32_t(x.size()), 20, AlphaBand(200), w.data(), 10);
  ASSERT_EQ(n, 1);
  const WaveStats s = ComputeStats(w.data(), 1, 200, 1000, 200);
  // The SD divides by n - 1, which is 0 for a single wave, so that case has to give 0 without
  // dividing.
  EXPECT_EQ(s.freqSD, 0.0f);
  EXPECT_EQ(s.ampSD, 0.0f);
  EXPECT_FLOAT_EQ(s.freqMean, 10.0f);

  DetectParams p = AlphaBand(200);
  p.rule = 1;
  // Phase 0 over ten whole periods makes the samples cancel out. The P-P rule then has a mean of 0
  // to work from, and the lower bound of 4 takes over.
  const std::vector<int16_t> zero = Sine(10, 200, 200, 1000, 0);
  EXPECT_EQ(Hysteresis(p, zero.data(), 200), 4) << "ON(P-P) with a mean of 0";
  p.rule = 0;
  p.levelDiv = 0;
  EXPECT_EQ(Hysteresis(p, zero.data(), 200), -1) << "a level divisor of 0 is never divided by";
  p.levelDiv = 4;
  p.calEU = 0;
  // A CalEU of 0 still gives the lowest hysteresis, not -1, so a caller cannot rely on Hysteresis
  // alone to rule such a band out; CanDetect does that.
  EXPECT_EQ(Hysteresis(p, zero.data(), 200), 4);
  EXPECT_FALSE(CanDetect(p)) << "CalEU 0: the amplitude limits cannot be converted";
  // The same samples gave one wave above, so the 0 comes from the parameters: the detector makes
  // this check itself, whether or not its caller did.
  EXPECT_EQ(DetectWaves(x.data(), int32_t(x.size()), 20, p, w.data(), 10), 0);
  p.calEU = 50;
  p.rate = 0;
  EXPECT_EQ(DetectWaves(x.data(), int32_t(x.size()), 20, p, w.data(), 10), 0);
}

// A wave view over WaveData and a graph that records what it was given.
struct FakeView : WaveViewPort {
  WaveData d;
  std::vector<int> detected;
  int redraws = 0;
  // Takes the period and amplitude limits, which change from band to band, and drops every other
  // property. Rate and sensitivity must therefore be set in d directly, as Driver does.
  void SetProp(int prop, int32_t v) override {
    if (prop == 40) d.minPeriodMs = v;
    if (prop == 41) d.maxPeriodMs = v;
    if (prop == 42) d.minAmp = v;
    if (prop == 43) d.maxAmp = v;
  }
  void SetLabel(int, const char*) override {}
  void SetSegment(const int16_t* x, int32_t n) override { d.segment.assign(x, x + n); }
  void SelectBand(int b) override { d.currentBand = uint16_t(b); }
  int32_t Detect(int32_t rule, int32_t div, int32_t m) override {
    // Notes the band selected at the time of the call, so the list shows which bands were run and
    // in what order.
    detected.push_back(d.currentBand);
    return DetectCurrentBand(d, rule, div, m);
  }
  int32_t Count(int b) override { return BandCount(d, b); }
  // Reads from the selected band, so SelectBand has to come first, unlike Count and Stat, which
  // are told the band. An index outside the stored vector answers false and leaves w alone.
  bool Wave(int32_t i, ZoomWaveRecord& w) override {
    const auto& v = d.bands[d.currentBand].waves;
    if (i < 0 || size_t(i) >= v.size()) return false;
    w = v[size_t(i)];
    return true;
  }
  float Stat(int b, int item) override { return StatItem(d.bands[b].stats, item); }
  void Redraw() override { ++redraws; }
};
struct FakeGraph : GraphPort {
  // allBands starts at -1, neither of the values expected of SetAllBands, so a call that never
  // came cannot pass for a 0 or a 1. Counts are filed under the band selected last.
  int current = 0, allBands = -1;
  int counts[8] = {};
  void SetLabel(int, const char*) override {}
  void SelectBand(int b) override { current = b; }
  void SetCount(int32_t n) override { counts[current] = n; }
  void SetPoint(int32_t, const ZoomWaveRecord&) override {}
  void SetAllBands(int on) override { allBands = on; }
  void SetBandAuto(int, int) override {}
  void SetStat(int, int, float) override {}
  void SetProp(int, int32_t) override {}
  void Redraw() override {}
};

// One complete set-up for AnalyzeArea and ShowResults, with every band at its default and so off.
// a.bands points into this same object, so a copied Driver would still work on the bands of the
// first one.
struct Driver {
  ZoomBand bands[kBands];
  ZoomAnalysis a;
  FakeView view;
  FakeGraph graph;
  Driver() {
    for (int b = 0; b < kBands; ++b) bands[b] = DefaultBand(b + 1);
    a.bands = bands;
    view.d.rate = 200;
    view.d.sensitivity = 1000;
  }
};

TEST(ZoomDriver, ALaterBandWinsATieAndSelBandOverrides) {
  Driver t;
  // Bands 2 and 4 get the same limits and see the same signal, so they must tie.
  t.bands[1].detectMode = t.bands[3].detectMode = 1;
  const std::vector<int16_t> page = Sine(10, 200, 6000, 1000);
  // 12 waves of 10 Hz: 1.32 s of the page.
  const int32_t best = AnalyzeArea(t.a, t.view, page.data(), 6000, 1000, 1000 + 264, 200, 200);
  EXPECT_EQ(t.bands[1].waveCount, 12);
  EXPECT_EQ(t.bands[3].waveCount, 12);
  // Indices count from 0, so 3 is the fourth band: with 12 waves each, the later band is taken.
  EXPECT_EQ(best, 3);
  EXPECT_EQ(t.view.d.currentBand, 3);
  // Bands that are off are never handed to the view for detection.
  EXPECT_EQ(t.view.detected, (std::vector<int>{1, 3}));
  ShowResults(t.a, t.view, t.graph, true);
  EXPECT_EQ(t.a.mainBand, 3);
  EXPECT_EQ(t.a.shownBand, 3);
  EXPECT_EQ(t.graph.allBands, 1);
  EXPECT_EQ(t.graph.counts[1], 12);
  EXPECT_FLOAT_EQ(t.a.mainFreqMean, 10.0f);

  // SelBand counts from 1 and 0 means no choice, so 3 stands for index 2. That band is off here
  // and has no waves, yet the choice still beats the band with the most waves.
  t.a.selBand = 3;
  AnalyzeArea(t.a, t.view, page.data(), 6000, 1000, 1264, 200, 200);
  EXPECT_EQ(t.view.d.currentBand, 2);
  ShowResults(t.a, t.view, t.graph, true);
  EXPECT_EQ(t.a.mainBand, 2) << "SelBand 3 makes the third band the main component";
  EXPECT_EQ(t.graph.allBands, 0);
}

TEST(ZoomDriver, AllBandsOffKeepTheViewsBandAndTheMainIsTheSixth) {
  Driver t;
  // Band 4 is neither the view's initial band nor the sixth, so a selection made by mistake would
  // be seen.
  t.view.d.currentBand = 4;
  const std::vector<int16_t> page = Sine(10, 200, 6000, 1000);
  EXPECT_EQ(AnalyzeArea(t.a, t.view, page.data(), 6000, 0, 400, 200, 200), -1);
  EXPECT_EQ(t.view.d.currentBand, 4);
  EXPECT_TRUE(t.view.detected.empty());
  ShowResults(t.a, t.view, t.graph, false);
  // With no band on, the analysis answers -1, but the main band still ends up as a valid index,
  // that of the last band.
  EXPECT_EQ(t.a.mainBand, 5);
}

TEST(ZoomDriver, ABandWithAZeroFrequencyIsSkipped) {
  Driver t;
  t.bands[0].detectMode = 1;
  t.bands[0].minFreq = 0;
  // A count left from an earlier analysis: a skipped band must be set back to 0, or the old figure
  // would be taken for a result of the new area.
  t.bands[0].waveCount = 9;
  const std::vector<int16_t> page = Sine(10, 200, 6000, 1000);
  AnalyzeArea(t.a, t.view, page.data(), 6000, 0, 400, 200, 200);
  EXPECT_EQ(t.bands[0].waveCount, 0);
  EXPECT_TRUE(t.view.detected.empty());
}

TEST(ZoomLayout, SplitterDropAndGraphHide) {
  // The trend height is a percentage of the client height: 300 of 600 gives 50. A height of 0
  // cannot be divided by and gives 0.
  EXPECT_EQ(TrendHeightFromDrop(300, 600), 50);
  EXPECT_EQ(TrendHeightFromDrop(300, 0), 0);
  // With automatic hiding on, a client only 150 high gives up the graph and the splitter, and the
  // wave view takes the whole height but 2 pixels.
  ZoomLayout l = LayoutZoom(1000, 150, 200, 24, 768, true, 50);
  EXPECT_FALSE(l.graph.shown);
  EXPECT_FALSE(l.splitter.shown);
  EXPECT_EQ(l.wave.cy, 148);
  EXPECT_EQ(l.wave.cx, 1000 - 204);
  EXPECT_EQ(l.panel.x, 1000 - 2 - 200 - 1);
  EXPECT_EQ(l.button.y, 150 - 24 - 1);
  l = LayoutZoom(1000, 150, 200, 24, 768, false, 50);
  EXPECT_TRUE(l.graph.shown);
  // No panel this time, and enough height for both views. 50 % of 600 puts the division at 300:
  // the wave view is 298 high, the splitter starts at 301 and the graph at 306.
  l = LayoutZoom(1000, 600, 0, 24, 768, true, 50);
  EXPECT_TRUE(l.graph.shown);
  EXPECT_EQ(l.splitter.y, 301);
  EXPECT_EQ(l.wave.cy, 298);
  EXPECT_EQ(l.graph.y, 306);
  EXPECT_EQ(l.graph.cy, 600 - 300 - 9);
  EXPECT_EQ(l.splitMax, 560);
}

TEST(ZoomGraph, TenHertzFiftyMicrovoltsIsMidPlot) {
  const PlotArea a{40, 30, 440, 330};
  int x = 0, y = 0;
  ASSERT_TRUE(PlotPoint(a, 10, 50, 20, 100, x, y));
  // The plot is 400 wide and 300 high. 10 of 20 Hz is half the width, 40 + 200 = 240, and 50 of
  // 100 uV is half the height, 180.
  EXPECT_EQ(x, 240);
  EXPECT_EQ(y, 180);
  EXPECT_FALSE(PlotPoint(a, 10, 50, 0, 100, x, y)) << "a scale of 0 is never divided by";
}

TEST(ZoomTexts, MeanAndSdFormats) {
  EXPECT_EQ(FreqText(0, 10.0f, 0.5f), "10.0 [0.50]");
  EXPECT_EQ(FreqText(1, 10.0f, 0.5f), "9.5～10.5");
  EXPECT_EQ(AmpText(0, 25.0f, 1.25f, "%3.2f"), "25.0 [1.25]");
  // The format passed in applies to the SD in brackets. The range form keeps one decimal even with
  // "%2.2f".
  EXPECT_EQ(AmpText(1, 25.0f, 1.0f, "%2.2f"), "24.0～26.0");
  EXPECT_EQ(NoWavesText(0), "  ---  [---]");
}

TEST(ZoomBandTable, MenusEditsAndTheOffRule) {
  ZoomBand bands[kBands];
  for (int b = 0; b < kBands; ++b) bands[b] = DefaultBand(b + 1);
  const std::vector<MenuEntry> freq = BandMenu(4);
  ASSERT_EQ(freq.size(), 39u);
  EXPECT_EQ(freq.front().text, "  0.1 ");
  EXPECT_EQ(freq.back().text, " 30.0 ");
  EXPECT_EQ(freq.back().value, 3000);
  // The entry is looked up by its text, so the test does not depend on where 1.5 Hz stands in the
  // menu.
  int idx = -1;
  for (size_t i = 0; i < freq.size(); ++i)
    if (freq[i].text == "  1.5 ") idx = int(i);
  ASSERT_GE(idx, 0);
  // Rows count from 1 and both ends are included: rows 2 to 4 are bands[1] to bands[3]. The value
  // 150 is 1.5 Hz in 1/100 Hz.
  ApplyBandMenu(bands, 6, 4, 2, 4, freq[size_t(idx)].value);
  EXPECT_EQ(bands[0].minFreq, 700);
  for (int b = 1; b <= 3; ++b) EXPECT_EQ(bands[b].minFreq, 150) << b;
  EXPECT_EQ(bands[4].minFreq, 700);
  EXPECT_EQ(BandMenu(6).size(), 31u);
  EXPECT_EQ(BandMenu(3).size(), 11u);
  EXPECT_EQ(BandMenu(3)[6].text, "  8 ");
  EXPECT_TRUE(BandMenu(2).empty()) << "the label has no menu";

  ZoomBand& b = bands[0];
  EXPECT_TRUE(StoreBandEdit(b, 4, "12.34"));
  EXPECT_EQ(b.minFreq, 1234);
  // A refused edit leaves the band as it was. 0 is refused for a frequency and for the level,
  // which are divided by, but accepted for an amplitude, where it means no limit.
  EXPECT_FALSE(StoreBandEdit(b, 4, "0"));
  EXPECT_FALSE(StoreBandEdit(b, 4, "abc"));
  EXPECT_EQ(b.minFreq, 1234);
  EXPECT_FALSE(StoreBandEdit(b, 3, "0"));
  EXPECT_TRUE(StoreBandEdit(b, 3, "8"));
  EXPECT_EQ(b.detectDiv, 8);
  EXPECT_TRUE(StoreBandEdit(b, 6, "0"));
  EXPECT_TRUE(StoreBandEdit(b, 2, "Theta"));
  EXPECT_STREQ(b.label, "Theta");
  // The cell shows one decimal, while the band keeps the full 1234.
  EXPECT_EQ(BandCellText(b, 1, 4), "12.3");
  EXPECT_EQ(BandCellText(b, 1, 6), " OFF ");
  EXPECT_EQ(BandCellText(b, 1, 1), "OFF");
  // A mode outside the three known ones gets a placeholder text.
  b.detectMode = 7;
  EXPECT_EQ(BandCellText(b, 1, 1), "---");
}

TEST(ZoomReport, ComponentTableRowsAndGrid) {
  ZoomBand bands[kBands];
  for (int b = 0; b < kBands; ++b) bands[b] = DefaultBand(b + 1);
  std::string t = ComponentTable(bands, -1);
  // Four rows are there even with no band on and no main band (-1); each band that is on adds one.
  EXPECT_EQ(CountTableRows(t), 4) << t;
  EXPECT_NE(t.find("@Component\t@Count\t@Freq(Mean)"), std::string::npos);
  bands[1].detectMode = 1;
  bands[1].waveCount = 12;
  bands[1].freqMean = 10.0f;
  bands[1].freqSD = 0.25f;
  bands[1].ampMean = 40.5f;
  bands[1].ampSD = 2.0f;
  t = ComponentTable(bands, 1);
  EXPECT_EQ(CountTableRows(t), 5);
  EXPECT_NE(t.find("Main Component\tBAND2\t"), std::string::npos);
  // Matches the whole row, so a change in padding, decimals or cell order shows up here.
  EXPECT_NE(t.find("@BAND2\t>12  \t>10.0  \t>0.25  \t>40.5  \t> 2.0  \t"), std::string::npos) << t;
  EXPECT_EQ(PageGridValue(30, 200), 200);
  EXPECT_EQ(PageGridValue(60, 200), 2000);
  EXPECT_FALSE(PageWaveChannel(1)) << "EVENT channels are left out";
  EXPECT_FALSE(PageWaveChannel(0));
  EXPECT_TRUE(PageWaveChannel(4));
}

}  // namespace
}  // namespace loupe

namespace loupe {
namespace {

// The legend of the graph in the viewer's small pane and in a wide window: the usual places
// where every label fits, packed from the right where one would run into the next column, and
// a smaller font asked for where even packed the legend would reach the mean texts.
TEST(ZoomFit, TheLegendKeepsEveryLabelWhole) {
  // usual tells whether the columns are expected at their fixed shares of the width. The second
  // and third cases differ only in minLeft: the packed legend fits with 200 but not with 205,
  // where the usual places come back with fits false.
  const struct {
    int plotLeft, plotWidth, right, minLeft, widest[3];
    bool usual, fits;
  } cases[] = {
      {35, 600, 690, 300, {35, 45, 56}, true, true},     // a wide graph: 8 % of 600 holds "Alpha"
      {35, 344, 398, 200, {35, 49, 56}, false, true},    // the viewer's pane: packed, right of the texts
      {35, 344, 398, 205, {35, 49, 56}, true, false},    // the mean texts reach further: smaller font
      {35, 344, 398, 150, {20, 24, 30}, true, true},     // a small font fits the usual places
  };
  for (const auto& c : cases) {
    // Width and minLeft together give each case its own number in a failure message.
    SCOPED_TRACE(c.plotWidth * 1000 + c.minLeft);
    const LegendLayout l = PlaceLegend(c.plotLeft, c.plotWidth, c.right, c.minLeft, c.widest, 4);
    EXPECT_EQ(l.fits, c.fits);
    EXPECT_EQ(l.columns[0].lineLeft == c.plotLeft + c.plotWidth * 60 / 100, c.usual);
    for (int k = 0; k < 3; ++k) {
      const LegendColumn& col = l.columns[k];
      EXPECT_LT(col.lineLeft, col.lineRight);
      EXPECT_LT(col.lineRight, col.textLeft);
      // When the legend does not fit, its labels are cut at the usual places, so their full width
      // can only be asked for when it does.
      if (l.fits) {
        EXPECT_GE(col.textRight - col.textLeft, c.widest[k]) << "the widest label of column " << k << " is whole";
      }
      if (k < 2) {
        EXPECT_LT(col.textRight, l.columns[k + 1].lineLeft) << "a label runs into the next line";
      }
    }
    EXPECT_LE(l.columns[2].textRight, c.right);
    EXPECT_GE(l.columns[0].lineLeft, std::min(c.minLeft, c.plotLeft + c.plotWidth * 60 / 100))
        << "the legend is drawn over the texts before it";
  }
}

// The result table's band column widens for "SlowWave" where the value columns can spare it;
// where they cannot, the labels need a smaller font.
TEST(ZoomFit, TheBandColumnWidensWhereTheValuesLeaveRoom) {
  // The values share what is left after x2 and the 25 pixels of "n": (230 - 50 - 25) / 2 = 77.
  // Each can shrink to its valueNeed of 70, so the band column gains at most 14 pixels, from 50 to
  // 64. At width 180 the halves of 52 are already below the 60 needed, so nothing moves.
  const struct {
    int width, labelNeed, valueNeed, x2, half;
    bool fits;
  } cases[] = {
      {230, 40, 70, 50, 77, true},   // "Spindle" fits the usual 49 pixels
      {230, 56, 70, 58, 73, true},   // "SlowWave" takes 8 pixels from the values' 7 + 7 spare
      {230, 70, 70, 64, 70, false},  // a longer label: 14 pixels are all they can give
      {180, 56, 60, 50, 52, false},  // values already tight: nothing to give
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.labelNeed * 1000 + c.width);
    const ResultColumns r = PlaceResultColumns(0, c.width, c.labelNeed, c.valueNeed);
    EXPECT_EQ(r.x1, 1);
    EXPECT_EQ(r.x2, c.x2);
    EXPECT_EQ(r.x3, c.x2 + 25);
    EXPECT_EQ(r.half, c.half);
    EXPECT_EQ(r.labelFits, c.fits);
    // Halving can leave one pixel over, so the columns may end just short of the width but never
    // beyond it.
    EXPECT_LE(r.x3 + 2 * r.half, c.width) << "the table keeps its width";
  }
}

}  // namespace
}  // namespace loupe

namespace loupe {
namespace {

// What a paint draws again after each kind of change: a cursor move only the cursor layer.
TEST(ViewPictures, EachChangeDropsItsPicturesOnly) {
  struct Case {
    const char* change;
    int level;
    int first;  // the first picture the next paint builds
  };
  const Case cases[] = {
      {"redraw level 0 (a size, a magnification, new data)", 0, kPictureBackground},
      {"redraw level 1", 1, kPictureComposite},
      {"redraw level 2 (a cursor move)", 2, kPictureLast},
      {"an unknown level", 7, kPictureBackground},
  };
  for (const Case& c : cases) {
    ViewPictures p;
    EXPECT_EQ(p.FirstToBuild(), kPictureBackground) << "nothing is built at first";
    p.BuiltAll();
    EXPECT_EQ(p.FirstToBuild(), kPictures) << "a paint over built pictures only copies";
    p.Drop(c.level);
    EXPECT_EQ(p.FirstToBuild(), c.first) << c.change;
    // A smaller drop after a larger one must not bring back pictures that were already dropped:
    // the next paint still starts at the earliest missing one.
    p.Drop(2);
    EXPECT_EQ(p.FirstToBuild(), c.first) << c.change << ", then a cursor move";
  }
}

}  // namespace
}  // namespace loupe
