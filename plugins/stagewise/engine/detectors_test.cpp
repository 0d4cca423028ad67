// The component detectors on synthetic pages: waves, the Delta shape rules, K-complexes, eye
// movements and the level records, and the divisors that turn a detector off.
#include "plugins/stagewise/engine/detectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plugins/stagewise/engine/analysis_testkit.h"

namespace {

using namespace stagewise;
using stagewise_test::Corners;
using stagewise_test::Record;
using stagewise_test::Sine;

void AlphaCond(AUTOSTAGECOMPCOND& c) {
  c = AUTOSTAGECOMPCOND{};
  c.Enable = 1;
  c.MinLevel = 10;
  c.MinFreq = 800;
  c.MaxFreq = 1300;
}

void DeltaCond(AUTOSTAGECOMPCOND& c) {
  c = AUTOSTAGECOMPCOND{};
  c.Enable = 1;
  c.MinLevel = 20;
  c.RankMinLevel = 20;
  c.MinFreq = 50;
  c.MaxFreq = 200;
}

std::vector<AUTOSTAGEDETECT> Found(const AUTOSTAGESLOT& s, int c) {
  return {s.CompDetect[c].begin(), s.CompDetect[c].begin() + s.CompCount[c]};
}

// A wave table: samples in, the waves expected out (start, peak, end, first trough, peak value,
// second trough, baseline under the peak).
struct WaveCase {
  std::string name;
  int component;
  std::vector<int16_t> samples;
  std::vector<AUTOSTAGEDETECT> waves;
};

AUTOSTAGEDETECT Wave(int32_t start, int32_t peak, int32_t end, int32_t b1, int32_t p, int32_t b2, int32_t base) {
  AUTOSTAGEDETECT w{};
  w.Flag = 1;
  w.Start = start, w.PeakPos = peak, w.End = end;
  w.Value1 = b1, w.Value2 = p, w.Value3 = b2, w.Value4 = base;
  return w;
}

TEST(DetectWaves, Table) {
  const double kQuarter = stagewise_test::kPi / 2;
  // Unequal troughs: the amplitude from the deeper one, the baseline between them.
  auto unequal = Corners(60, {{0, -40}, {10, 40}, {20, -20}, {30, 40}, {40, 40}});
  std::vector<WaveCase> cases = {
      // -cos over one and a half periods of 10 Hz: troughs at 0 and 20, the peak at 10.
      {"one period", COMP_ALPHA, Sine(200, 10, 40, 30, -kQuarter), {Wave(0, 10, 20, -40, 40, -40, -40)}},
      // Starts rising: the first trough (15) only opens the first wave.
      {"mid-wave start", COMP_ALPHA, Sine(200, 10, 40, 45), {Wave(15, 25, 35, -40, 40, -40, -40)}},
      {"unequal troughs", COMP_ALPHA, unequal, {Wave(0, 10, 20, -40, 40, -20, -30)}},
      // Delta: 1.65 s, rise and fall alike; then the same with a rise ten times shorter.
      {"delta symmetric", COMP_DELTA, Corners(500, {{0, -50}, {165, 50}, {330, -50}, {400, 50}}),
       {Wave(0, 165, 330, -50, 50, -50, -50)}},
      {"delta rise 1:10", COMP_DELTA, Corners(500, {{0, -50}, {30, 50}, {330, -50}, {400, 50}}), {}},
      // Theta has no shape rule: the same lopsided wave passes when it is in the band.
      {"theta lopsided", COMP_THETA, Corners(120, {{0, -50}, {4, 50}, {40, -50}, {60, 50}}),
       {Wave(0, 4, 40, -50, 50, -50, -50)}},
  };
  for (const WaveCase& k : cases) {
    SCOPED_TRACE(k.name);
    auto info = Record();
    AlphaCond(info->cond[COMP_ALPHA]);
    DeltaCond(info->cond[COMP_DELTA]);
    AUTOSTAGECOMPCOND& theta = info->cond[COMP_THETA];
    AlphaCond(theta);
    theta.MinFreq = 400, theta.MaxFreq = 800;
    AUTOSTAGESLOT& s = info->slot[0];
    const int64_t total = DetectWaves(*info, s, k.component, k.samples.data(), static_cast<int32_t>(k.samples.size()), 0);
    const auto found = Found(s, k.component);
    ASSERT_EQ(found.size(), k.waves.size());
    int64_t expected = 0;
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].Start, k.waves[i].Start);
      EXPECT_EQ(found[i].PeakPos, k.waves[i].PeakPos);
      EXPECT_EQ(found[i].End, k.waves[i].End);
      EXPECT_EQ(found[i].Value1, k.waves[i].Value1);
      EXPECT_EQ(found[i].Value2, k.waves[i].Value2);
      EXPECT_EQ(found[i].Value3, k.waves[i].Value3);
      EXPECT_EQ(found[i].Value4, k.waves[i].Value4);
      expected += k.waves[i].End - k.waves[i].Start;
    }
    EXPECT_EQ(total, expected);
  }
}

TEST(DetectWaves, TenHertzAlphaAtFortyMicrovoltsIsTenHertz) {
  auto info = Record();
  AlphaCond(info->cond[COMP_ALPHA]);
  // 0.5 uV per A/D unit: 40 uV is 80 units, and the 10-uV level 20 units.
  info->slot[2].CalEU = 50;
  const auto page = Sine(200, 10, 80, 6000, -stagewise_test::kPi / 2);
  const int64_t total = DetectWaves(*info, info->slot[2], COMP_ALPHA, page.data(), 6000, 0);
  const int n = info->slot[2].CompCount[COMP_ALPHA];
  EXPECT_EQ(n, 299);
  EXPECT_DOUBLE_EQ(200.0 * n / static_cast<double>(total), 10.0);
  EXPECT_EQ(info->slot[2].CompDetect[COMP_ALPHA][0].Value2 - info->slot[2].CompDetect[COMP_ALPHA][0].Value4, 160);
  // A level above the wave's height (80 uV = 160 units) finds none.
  info->cond[COMP_ALPHA].MinLevel = 81;
  DetectWaves(*info, info->slot[2], COMP_ALPHA, page.data(), 6000, 0);
  EXPECT_EQ(info->slot[2].CompCount[COMP_ALPHA], 0);
}

TEST(DetectWaves, BufferCapacityEndsTheScan) {
  auto info = Record();
  AlphaCond(info->cond[COMP_ALPHA]);
  info->slot[2].CompCapacity[COMP_ALPHA] = 3;
  const auto page = Sine(200, 10, 40, 6000);
  DetectWaves(*info, info->slot[2], COMP_ALPHA, page.data(), 6000, 0);
  EXPECT_EQ(info->slot[2].CompCount[COMP_ALPHA], 3);
}

TEST(DetectDelta, KeepsTheVariantWithTheLongestWaves) {
  auto info = Record();
  DeltaCond(info->cond[COMP_DELTA]);
  // Waves of 22 units: variant 6 (x1.4 = 28) misses them; 0 and the lower ones find them all.
  const auto page = Sine(200, 1, 22, 6000, -stagewise_test::kPi / 2);
  info->cond[COMP_DELTA].RankMinLevel = 2;
  const int32_t variant = DetectDelta(*info, info->slot[0], page.data(), 6000);
  EXPECT_EQ(variant, 0);
  EXPECT_EQ(info->slot[0].CompCount[COMP_DELTA], 29);
}

// The wave scan sample by sample, as its three phases are defined: the turning points of a
// page (index and value, peaks and troughs in turn) for a hysteresis t.
std::vector<std::pair<int32_t, int32_t>> TurningPoints(const std::vector<int16_t>& x, int32_t t) {
  std::vector<std::pair<int32_t, int32_t>> points;
  int phase = 0;  // 0 seek, 1 rising, -1 falling
  int32_t at = 0, value = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(x.size()); ++i) {
    const int32_t v = x[static_cast<size_t>(i)];
    if (phase == 0) {
      if (v >= t || v <= -t) phase = v >= t ? 1 : -1, at = i, value = v;
    } else if (phase == 1 ? v > value : v < value) {
      at = i, value = v;
    } else if (phase == 1 ? v < value - t : v > value + t) {
      points.push_back({at, value});
      phase = -phase, at = i, value = v;
    }
  }
  return points;
}

// A slow page of slow waves, drifts, noise and steps, where a scan may pass many samples at once
// and must still stop at the very sample that turns it.
TEST(DetectWaves, SlowPagesTurnAtTheSamePointsAsSampleBySample) {
  auto info = Record();
  DeltaCond(info->cond[COMP_DELTA]);
  info->cond[COMP_DELTA].RankMinLevel = 2;
  info->cond[COMP_DELTA].MinFreq = 10;   // waves up to 20 s
  info->cond[COMP_DELTA].MaxFreq = 300;  // from 1/3 s: the scan steps over 8 samples
  std::vector<int16_t> page(6000);
  uint32_t noise = 12345;
  for (size_t i = 0; i < page.size(); ++i) {
    noise = noise * 1103515245u + 12345u;
    const double t = static_cast<double>(i) / 200;
    const double step = (i / 700) % 2 ? 35 : -35;
    page[i] = static_cast<int16_t>(std::lround(60 * std::sin(2 * stagewise_test::kPi * 0.8 * t) + step +
                                               static_cast<int32_t>((noise >> 16) % 25) - 12));
  }
  size_t stored = 0;
  for (int32_t variant = 0; variant < 7; ++variant) {
    SCOPED_TRACE(variant);
    AUTOSTAGESLOT& s = info->slot[0];
    DetectWaves(*info, s, COMP_DELTA, page.data(), 6000, variant);
    static const int32_t kNum[] = {1, 16, 17, 18, 11, 12, 14}, kDen[] = {1, 20, 20, 20, 10, 10, 10};
    const auto points = TurningPoints(page, std::max(20 * kNum[variant] / kDen[variant], 2));
    // Every stored wave is trough, peak, trough of consecutive turning points.
    const auto waves = Found(s, COMP_DELTA);
    stored += waves.size();
    for (const AUTOSTAGEDETECT& w : waves) {
      const auto trough = std::find(points.begin(), points.end(), std::make_pair(w.Start, w.Value1));
      ASSERT_NE(trough, points.end()) << w.Start;
      ASSERT_LT(trough + 2, points.end());
      EXPECT_EQ(trough[1], std::make_pair(w.PeakPos, w.Value2));
      EXPECT_EQ(trough[2], std::make_pair(w.End, w.Value3));
    }
  }
  EXPECT_GE(stored, 40u);
  // The night's choice keeps the waves of the variant it names.
  AUTOSTAGESLOT& s = info->slot[0];
  const int32_t variant = DetectDelta(*info, s, page.data(), 6000);
  const auto kept = Found(s, COMP_DELTA);
  DetectWaves(*info, s, COMP_DELTA, page.data(), 6000, variant);
  const auto again = Found(s, COMP_DELTA);
  ASSERT_EQ(kept.size(), again.size());
  for (size_t k = 0; k < kept.size(); ++k) {
    EXPECT_EQ(kept[k].Start, again[k].Start) << k;
    EXPECT_EQ(kept[k].End, again[k].End) << k;
    EXPECT_EQ(kept[k].Value4, again[k].Value4) << k;
  }
}

// A page quiet just under the level (every sample +-19 against a level of 20), then waves whose
// first sample reaches the level exactly, at places on and beside the scan's 16-sample steps:
// the scan takes up the waves at that very sample, as the sample-by-sample scan does.
TEST(DetectWaves, AQuietStartIsLeftAtTheFirstSampleThatReachesTheLevel) {
  auto info = Record();
  DeltaCond(info->cond[COMP_DELTA]);
  info->cond[COMP_DELTA].RankMinLevel = 2;
  info->cond[COMP_DELTA].MinFreq = 10;
  info->cond[COMP_DELTA].MaxFreq = 300;
  constexpr int32_t kLevel = 20;
  for (const int32_t at : {0, 1, 7, 15, 16, 17, 31, 33, 4001, 5400})
    for (const int sign : {1, -1}) {
      SCOPED_TRACE(testing::Message() << "first reach at " << at << ", sign " << sign);
      std::vector<int16_t> page(6000);
      for (int32_t i = 0; i < at; ++i) page[static_cast<size_t>(i)] = static_cast<int16_t>(i % 2 ? kLevel - 1 : 1 - kLevel);
      // From the level, waves of 80 units every 250 samples towards the other side.
      for (int32_t i = at; i < 6000; ++i)
        page[static_cast<size_t>(i)] = static_cast<int16_t>(
            sign * (kLevel - std::lround(40 * (1 - std::cos(2 * stagewise_test::kPi * (i - at) / 250.0)))));
      AUTOSTAGESLOT& s = info->slot[0];
      DetectWaves(*info, s, COMP_DELTA, page.data(), 6000, 0);
      const auto points = TurningPoints(page, kLevel);
      ASSERT_FALSE(points.empty());
      EXPECT_EQ(points.front().first, at);
      const auto waves = Found(s, COMP_DELTA);
      ASSERT_FALSE(waves.empty());
      // From a trough at the level the first wave starts there; from a peak, at the trough after it.
      EXPECT_EQ(waves.front().Start, sign < 0 ? at : points[1].first);
      for (const AUTOSTAGEDETECT& w : waves) {
        const auto trough = std::find(points.begin(), points.end(), std::make_pair(w.Start, w.Value1));
        ASSERT_NE(trough, points.end()) << w.Start;
        ASSERT_LT(trough + 2, points.end());
        EXPECT_EQ(trough[1], std::make_pair(w.PeakPos, w.Value2));
        EXPECT_EQ(trough[2], std::make_pair(w.End, w.Value3));
      }
    }
}

void KCond(AUTOSTAGECOMPCOND& c) {
  c = AUTOSTAGECOMPCOND{};
  c.Enable = 1;
  c.MinLevel = 75;
  c.MinDur = 500;
  c.MaxDur = 1500;
}

TEST(DetectKComplex, BuiltComplexAcceptedLargeAfterSwingRejected) {
  struct Case {
    const char* name;
    int32_t afterSwing;
    int expected;
  } cases[] = {{"small after-swing", 10, 1}, {"large after-swing", 50, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto info = Record();
    KCond(info->cond[COMP_KCOMPLEX]);
    const auto page = Corners(600, {{0, 0}, {50, -5}, {60, -5}, {80, 60}, {130, -100}, {200, k.afterSwing}});
    DetectKComplex(*info, info->slot[0], COMP_KCOMPLEX, page.data(), 600);
    ASSERT_EQ(info->slot[0].CompCount[COMP_KCOMPLEX], k.expected);
    if (!k.expected) continue;
    const AUTOSTAGEDETECT& r = info->slot[0].CompDetect[COMP_KCOMPLEX][0];
    EXPECT_EQ(r.PeakPos, 80);
    EXPECT_EQ(r.TroughPos, 130);
    EXPECT_EQ(r.Value2, 60);
    EXPECT_EQ(r.Value4, -100);
    EXPECT_EQ(r.Value3, 10);
    EXPECT_EQ(r.Start, 61);  // the last negative sample before the peak
    EXPECT_LT(page[static_cast<size_t>(r.End) - 1], 1);
    EXPECT_GE(page[static_cast<size_t>(r.End)], 1);
  }
}

void EOGCond(AUTOSTAGECOMPCOND& c) {
  c = AUTOSTAGECOMPCOND{};
  c.Enable = 1;
  c.MinLevel1 = 30;
  c.MinLevel2 = 30;
  c.MaxLevel = 500;
  c.MinDur = 100;
  c.MaxDur = 1000;
  c.Angle = 30;
}

struct EyeCase {
  std::string name;
  int32_t scale;
  std::vector<std::pair<int32_t, int32_t>> corners;
  std::vector<std::pair<int32_t, int32_t>> moves;  // start value, end value (scaled)
};

TEST(DetectREMs, Table) {
  std::vector<EyeCase> cases = {
      // A ramp of 100 held afterwards: one rise.
      {"held ramp", 10, {{100, 0}, {140, 100}}, {{0, 100}}},
      // A pulse of three samples is not held: it ends where it began.
      {"quick pulse", 10, {{100, 0}, {101, 100}, {103, 100}, {104, 0}}, {}},
      // A second rise ending 0.25 s after the first: never stored.
      {"rise within 0.3 s", 10, {{100, 0}, {140, 100}, {150, 100}, {190, 200}}, {{0, 100}}},
      // The same rise ending 0.35 s after the first: stored.
      {"rise after 0.3 s", 10, {{100, 0}, {140, 100}, {170, 100}, {210, 200}}, {{0, 100}, {100, 200}}},
      // A fall back right after the rise: stored only when twice as large.
      {"small fall within 0.3 s", 10, {{100, 0}, {140, 100}, {150, 100}, {190, 0}}, {{0, 100}}},
      {"large fall within 0.3 s", 10, {{100, 0}, {140, 100}, {150, 100}, {190, -150}}, {{0, 100}, {100, -150}}},
      // One channel on both EOG slots: EOG2 sees half of it, inverted.
      {"shared channel, EOG2", -5, {{100, 0}, {140, 200}}, {{0, -100}}},
  };
  for (const EyeCase& k : cases) {
    SCOPED_TRACE(k.name);
    auto info = Record();
    EOGCond(info->cond[COMP_REMS]);
    AUTOSTAGESLOT& s = info->slot[5];
    s.EOGScale = k.scale;
    const auto page = Corners(1000, k.corners);
    DetectREMs(*info, s, COMP_REMS, page.data(), 1000, 1);
    const auto found = Found(s, COMP_REMS);
    ASSERT_EQ(found.size(), k.moves.size());
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].Flag, 0);
      EXPECT_EQ(found[i].Value1, k.moves[i].first);
      EXPECT_EQ(found[i].Value3, k.moves[i].second);
      EXPECT_GT(found[i].End, found[i].Start);
    }
    if (k.scale == -5) {
      EXPECT_EQ(found[0].Value5, 200);  // from the channel as recorded
    }
  }
}

TEST(MeasureEMGLevel, SineOfAmplitudeAHasMeanTwoAOverPi) {
  auto info = Record();
  const double A = 1000;
  const auto page = Sine(200, 1, A, 6000);
  MeasureEMGLevel(*info, info->slot[6], COMP_EMG, page.data(), 6000);
  ASSERT_EQ(info->slot[6].CompCount[COMP_EMG], 30);
  for (int k = 0; k < 30; ++k) {
    const AUTOSTAGELEVEL& r = info->slot[6].CompLevel[COMP_EMG][static_cast<size_t>(k)];
    EXPECT_NEAR(r.Mean, 2 * A / stagewise_test::kPi, 1.0);
    EXPECT_EQ(r.Max, 1000);
    EXPECT_EQ(r.Min, -1000);
    EXPECT_EQ(r.Range, 2000);
  }
}

TEST(LevelRecords, ThirtySecondsAt200HzGive30And150Records) {
  auto info = Record();
  // A ramp: each record's extremes show which samples it covered.
  std::vector<int16_t> page(6000);
  for (int i = 0; i < 6000; ++i) page[static_cast<size_t>(i)] = static_cast<int16_t>(i);
  info->cond[COMP_EOGEMG].MinLevel = 0;
  info->cond[COMP_EOGEMG].MaxLevel = 100000;
  MeasureEMGLevel(*info, info->slot[6], COMP_EMG, page.data(), 6000);
  DetectEOGArtifact(*info, info->slot[4], COMP_EOGEMG, page.data(), 6000);
  ASSERT_EQ(info->slot[6].CompCount[COMP_EMG], 30);
  ASSERT_EQ(info->slot[4].CompCount[COMP_EOGEMG], 150);
  EXPECT_EQ(info->slot[6].CompLevel[COMP_EMG][29].Min, 5800);
  EXPECT_EQ(info->slot[6].CompLevel[COMP_EMG][29].Max, 5999);
  EXPECT_EQ(info->slot[4].CompLevel[COMP_EOGEMG][149].Min, 5960);
  EXPECT_EQ(info->slot[4].CompLevel[COMP_EOGEMG][149].Max, 5999);
  EXPECT_EQ(info->slot[4].CompLevel[COMP_EOGEMG][1].Mean, (40 + 79) / 2);
  // A page buffer shorter than the page (fed at a lower rate): the seconds it lacks stay 0.
  MeasureEMGLevel(*info, info->slot[6], COMP_EMG, page.data(), 3000);
  EXPECT_EQ(info->slot[6].CompCount[COMP_EMG], 30);
  EXPECT_EQ(info->slot[6].CompLevel[COMP_EMG][14].Max, 2999);
  EXPECT_EQ(info->slot[6].CompLevel[COMP_EMG][15].Max, 0);
}

TEST(MeasurePage, MeanAndPeakToPeakInPhysicalUnits) {
  auto info = Record();
  info->slot[0].CalEU = 50;  // 0.5 uV per unit
  const auto page = Sine(200, 1, 1000, 200);
  MeasurePeakToPeak(info->slot[0], page.data(), 200);
  MeasureMeanAmplitude(info->slot[0], page.data(), 200);
  EXPECT_FLOAT_EQ(info->slot[0].PeakToPeak, 1000.0f);
  EXPECT_NEAR(info->slot[0].MeanAmp, 1000 / stagewise_test::kPi, 0.5);
  MeasurePeakToPeak(info->slot[0], page.data(), 1);
  EXPECT_EQ(info->slot[0].PeakToPeak, 0.0f);
}

// Divisors that an edited condition file or the host can make 0 or negative: the detector
// writes nothing for the page instead of dividing by them.
TEST(Detectors, ZeroOrNegativeDivisorTurnsTheDetectorOff) {
  struct Case {
    std::string name;
    std::function<void(AUTOSTAGEINFO&, AUTOSTAGESLOT&)> spoil;
  };
  const std::vector<Case> spoils = {
      {"MinFreq 0", [](AUTOSTAGEINFO& i, AUTOSTAGESLOT&) { i.cond[COMP_ALPHA].MinFreq = 0; }},
      {"MinFreq -1", [](AUTOSTAGEINFO& i, AUTOSTAGESLOT&) { i.cond[COMP_ALPHA].MinFreq = -1; }},
      {"MaxFreq 0", [](AUTOSTAGEINFO& i, AUTOSTAGESLOT&) { i.cond[COMP_ALPHA].MaxFreq = 0; }},
      {"MaxFreq -800", [](AUTOSTAGEINFO& i, AUTOSTAGESLOT&) { i.cond[COMP_ALPHA].MaxFreq = -800; }},
      {"CalEU 0", [](AUTOSTAGEINFO&, AUTOSTAGESLOT& s) { s.CalEU = 0; }},
      {"CalEU -100", [](AUTOSTAGEINFO&, AUTOSTAGESLOT& s) { s.CalEU = -100; }},
      {"CalVU 0", [](AUTOSTAGEINFO&, AUTOSTAGESLOT& s) { s.CalVU = 0; }},
      {"rate 0", [](AUTOSTAGEINFO&, AUTOSTAGESLOT& s) { s.Rate = 0; }},
      {"rate -200", [](AUTOSTAGEINFO&, AUTOSTAGESLOT& s) { s.Rate = -200; }},
      {"Sensitivity 0", [](AUTOSTAGEINFO&, AUTOSTAGESLOT& s) { s.Sensitivity = 0; }},
      {"Sensitivity -50", [](AUTOSTAGEINFO&, AUTOSTAGESLOT& s) { s.Sensitivity = -50; }},
  };
  const auto alphaPage = Sine(200, 10, 40, 6000);
  const auto eyePage = Corners(6000, {{100, 0}, {140, 100}});
  const auto kPage = Corners(600, {{0, 0}, {50, -5}, {60, -5}, {80, 60}, {130, -100}, {200, 10}});
  for (const Case& k : spoils) {
    SCOPED_TRACE(k.name);
    auto info = Record();
    AlphaCond(info->cond[COMP_ALPHA]);
    EOGCond(info->cond[COMP_REMS]);
    KCond(info->cond[COMP_KCOMPLEX]);
    // Sound first, so that the spoiled run has records to clear.
    AUTOSTAGESLOT& s = info->slot[0];
    DetectWaves(*info, s, COMP_ALPHA, alphaPage.data(), 6000, 0);
    DetectREMs(*info, s, COMP_REMS, eyePage.data(), 6000, 0);
    DetectKComplex(*info, s, COMP_KCOMPLEX, kPage.data(), 600);
    ASSERT_GT(s.CompCount[COMP_ALPHA], 0);
    ASSERT_EQ(s.CompCount[COMP_REMS], 1);
    ASSERT_EQ(s.CompCount[COMP_KCOMPLEX], 1);
    k.spoil(*info, s);
    const bool waves = k.name.rfind("MinFreq", 0) == 0 || k.name.rfind("MaxFreq", 0) == 0;
    const bool eyes = k.name.rfind("Sensitivity", 0) == 0;
    const bool all = !waves && !eyes;
    EXPECT_EQ(DetectWaves(*info, s, COMP_ALPHA, alphaPage.data(), 6000, 0) == 0, waves || all);
    DetectREMs(*info, s, COMP_REMS, eyePage.data(), 6000, 0);
    EXPECT_EQ(s.CompCount[COMP_REMS] == 0, eyes || all);
    DetectKComplex(*info, s, COMP_KCOMPLEX, kPage.data(), 600);
    if (all) {
      EXPECT_EQ(s.CompCount[COMP_KCOMPLEX], 0);
    }
    if (k.name.rfind("rate", 0) == 0) {
      MeasureEMGLevel(*info, s, COMP_EMG, alphaPage.data(), 6000);
      DetectEOGArtifact(*info, s, COMP_EOGEMG, alphaPage.data(), 6000);
      EXPECT_EQ(s.CompCount[COMP_EMG], 0);
      EXPECT_EQ(s.CompCount[COMP_EOGEMG], 0);
    }
  }
}

TEST(MeasureTrendChannel, PointsOfOneDivisionAndAZeroDivTime) {
  auto info = Record();
  info->sampleRate = 200;
  info->pageStart = 6000;  // the second page: points from 30 s on
  AUTOSTAGECHANNEL ch{};
  ch.Rate = 200;
  AUTOSTAGETREND t{};
  t.DivTime = 1000;
  t.PointCapacity = 100;
  t.Points.assign(100, TrendPoint{});
  std::vector<int16_t> page(6000);
  for (int i = 0; i < 6000; ++i) page[static_cast<size_t>(i)] = static_cast<int16_t>(i % 200 - 50);
  MeasureTrendChannel(*info, t, ch, page.data(), 6000);
  EXPECT_EQ(t.PointCount, 60);
  EXPECT_EQ(t.Points[30].Min, -50);
  EXPECT_EQ(t.Points[30].Max, 149);
  EXPECT_EQ(t.Points[30].Mean, 49);
  EXPECT_EQ(t.Points[29].Max, 0);
  t.DivTime = 0;
  info->pageStart = 12000;
  MeasureTrendChannel(*info, t, ch, page.data(), 6000);
  EXPECT_EQ(t.PointCount, 60);
}

}  // namespace

namespace {

// A page of a square wave of +-a units: its mean rectified amplitude is a.
std::vector<int16_t> Square(int16_t a, int32_t count) {
  std::vector<int16_t> page(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) page[static_cast<size_t>(i)] = static_cast<int16_t>(i % 2 ? a : -a);
  return page;
}

}  // namespace

// Spindle and Theta rank their waves from the night's own median page: twice and 4.5 times its
// mean rectified band amplitude, at least 5 and 12 uV, never above the condition file's level
// (1 uV per unit here).
TEST(NightLevel, FollowsTheMedianPageOfTheNight) {
  const struct {
    const char* name;
    int component;
    std::vector<int16_t> pages;  // each page's amplitude
    int64_t rank;
  } kCases[] = {
      {"a quiet night", COMP_SPINDLE, {3}, 6},
      {"the median page, not the loudest", COMP_SPINDLE, {3, 20, 3}, 6},
      {"the median of an even count is the upper middle", COMP_SPINDLE, {2, 4}, 8},
      {"pages out of order, twice the same", COMP_SPINDLE, {5, 1, 9, 1, 7, 3}, 10},
      {"the middle of an odd count out of order", COMP_SPINDLE, {7, 3, 3, 6, 1}, 6},
      {"a flat night holds the floor", COMP_SPINDLE, {1, 1}, 5},
      {"a loud night keeps the file's level", COMP_SPINDLE, {12}, 15},
      {"theta of a quiet night", COMP_THETA, {4}, 18},
      {"theta's floor", COMP_THETA, {1}, 12},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    auto info = Record();
    info->cond[k.component].RankMinLevel = k.component == COMP_SPINDLE ? 15 : 50;
    AUTOSTAGESLOT& s = info->slot[0];
    EXPECT_EQ(RankLevelAD(*info, s, k.component), info->cond[k.component].RankMinLevel) << "before any page";
    for (int16_t a : k.pages) {
      const auto page = Square(a, 6000);
      LearnNightLevel(*info, s, k.component, page.data(), 6000);
    }
    EXPECT_EQ(RankLevelAD(*info, s, k.component), k.rank);
  }
}

// The detection level follows the night's rank level at the file's ratio: spindles of 8 uV
// peak to peak pass a quiet night's level (6 uV, detection at 4) and not the file's (15, 10).
TEST(NightLevel, LowVoltageSpindlesPassTheNightsLevel) {
  auto info = Record();
  AUTOSTAGECOMPCOND& c = info->cond[COMP_SPINDLE];
  c.Enable = 1, c.MinLevel = 10, c.RankMinLevel = 15, c.MinFreq = 1200, c.MaxFreq = 1700;
  AUTOSTAGESLOT& s = info->slot[0];
  const auto spindles = Sine(200, 13, 4, 6000);
  DetectWaves(*info, s, COMP_SPINDLE, spindles.data(), 6000, 0);
  EXPECT_EQ(s.CompCount[COMP_SPINDLE], 0);
  const auto quiet = Square(3, 6000);
  LearnNightLevel(*info, s, COMP_SPINDLE, quiet.data(), 6000);
  DetectWaves(*info, s, COMP_SPINDLE, spindles.data(), 6000, 0);
  EXPECT_GT(s.CompCount[COMP_SPINDLE], 300);
}

// What drifts far below 0.5 Hz leaves the EEG's level and height; slow waves keep theirs.
TEST(RemoveDrift, TakesTheDriftAndKeepsTheSlowWaves) {
  const struct {
    const char* name;
    double hz, amplitude;
    double lo, hi;  // the largest sample left, in the middle of the page (edges aside)
  } kCases[] = {
      {"an offset", 0, 1000, 0, 0},
      {"a sweat sway of 0.05 Hz", 0.05, 1000, 0, 25},
      {"a slow wave of 0.5 Hz", 0.5, 1000, 950, 1050},
      {"delta of 1 Hz", 1, 1000, 980, 1020},
      {"theta of 6 Hz", 6, 100, 98, 102},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    std::vector<int16_t> page(6000), out(6000);
    for (int i = 0; i < 6000; ++i)
      page[static_cast<size_t>(i)] = static_cast<int16_t>(
          k.hz == 0 ? k.amplitude : std::lround(k.amplitude * std::sin(2 * stagewise_test::kPi * k.hz * i / 200.0)));
    RemoveDrift(page.data(), out.data(), 6000, 200);
    int largest = 0;
    for (int i = 400; i < 5600; ++i) largest = std::max(largest, std::abs(int{out[static_cast<size_t>(i)]}));
    EXPECT_GE(largest, k.lo);
    EXPECT_LE(largest, k.hi);
  }
}

// Each sample less the whole-number mean of the window around it, rounded toward zero, at
// the page's edges and in its middle, for the extreme sample values and every window size
// from one sample to wider than the page.
TEST(RemoveDrift, EachSampleLessItsWindowsTruncatedMean) {
  auto expected = [](const std::vector<int16_t>& in, int32_t rate) {
    const int64_t n = static_cast<int64_t>(in.size()), half = std::max<int32_t>(rate, 1);
    std::vector<int16_t> out(in.size());
    for (int64_t i = 0; i < n; ++i) {
      const int64_t a = std::max<int64_t>(i - half, 0), b = std::min<int64_t>(i + half + 1, n);
      int64_t sum = 0;
      for (int64_t j = a; j < b; ++j) sum += in[static_cast<size_t>(j)];
      out[static_cast<size_t>(i)] = static_cast<int16_t>(std::clamp<int64_t>(in[static_cast<size_t>(i)] - sum / (b - a), INT16_MIN, INT16_MAX));
    }
    return out;
  };
  uint32_t seed = 7;
  const std::function<int16_t(int)> kinds[] = {
      [](int) { return int16_t{INT16_MAX}; },
      [](int) { return int16_t{INT16_MIN}; },
      [](int i) { return i % 2 ? int16_t{INT16_MIN} : int16_t{INT16_MAX}; },
      [](int i) { return static_cast<int16_t>(i % 7 == 0 ? -3 : 1); },  // means that are no whole number
      [&seed](int) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int16_t>(seed >> 16);
      },
  };
  // At rate 24 (windows of 49) a product with the width's reciprocal puts a page at -32768
  // just above its mean.
  for (int32_t count : {1, 2, 5, 401, 402, 1500}) {
    for (int32_t rate : {0, 1, 3, 24, 200, 100000}) {
      for (size_t kind = 0; kind < std::size(kinds); ++kind) {
        SCOPED_TRACE(testing::Message() << count << " samples, rate " << rate << ", kind " << kind);
        std::vector<int16_t> in(static_cast<size_t>(count)), out(in.size());
        for (int32_t i = 0; i < count; ++i) in[static_cast<size_t>(i)] = kinds[kind](i);
        RemoveDrift(in.data(), out.data(), count, rate);
        EXPECT_EQ(out, expected(in, rate));
      }
    }
  }
  // The longest page on the 32-bit sums: every sample at a limit, or the two limits in turn.
  for (size_t kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(testing::Message() << "65,535 samples, kind " << kind);
    std::vector<int16_t> in(65535), out(in.size());
    for (size_t i = 0; i < in.size(); ++i) in[i] = kinds[kind](static_cast<int>(i));
    RemoveDrift(in.data(), out.data(), 65535, 200);
    EXPECT_EQ(out, expected(in, 200));
  }
}
