// The variant nights: the same seed gives the same night, the hypnogram has an adult's
// shape, and every scored event is where the signals show it.
#include "variants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

using namespace demonight;

namespace {

// These values index both Channels() and the blocks Next() fills, so their order has to match the
// channel table. A channel inserted there without one here would shift every later name onto the
// wrong signal.
enum { kC3, kC4, kO1, kO2, kLOC, kROC, kChin, kECG, kFlow, kPressure, kThorax, kAbdomen, kSpO2, kPulse, kPosition,
       kLegL, kLegR };

// MT is left out together with W, so both count as time in bed but not as sleep, as in
// ComputeIndices.
bool Asleep(Stage s) { return s == S1 || s == S2 || s == S3 || s == S4 || s == REM; }

// One FNV-1a run over n bytes: xor the byte in, then multiply, with the unsigned product wrapping
// at 64 bits. The running hash comes in as h and goes out as the result, so calls chain, and the
// order of the calls changes the number.
uint64_t Fnv(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

// Every sample of every channel, the stages and the events, in one number.
uint64_t Fingerprint(Night night, int pass) {
  // The hash starts from FNV's 64-bit offset basis. Night is taken by value because reading it out
  // moves it forward, so each fingerprint needs a night that has not been read yet.
  uint64_t h = 0xCBF29CE484222325ull;
  for (Stage s : night.stages()) h = Fnv(h, &s, 1);
  for (const Event& e : night.events()) {
    // The fields are hashed as text, since the raw bytes of an Event would bring in string
    // pointers and padding that differ between equal nights.
    const std::string text = e.kind + e.detail + std::to_string(e.start) + std::to_string(e.duration);
    h = Fnv(h, text.data(), text.size());
  }
  // The blocks are joined per channel before any sample is hashed. Hashing each block as it comes
  // would interleave the channels by block length, and passes of 7 s and 60 s would give different
  // numbers for the same night.
  std::vector<std::vector<int16_t>> out, whole(Channels().size());
  for (int64_t done = 0; done < night.seconds(); done += pass) {
    // The last pass is cut to what is left: 1800 s in passes of 7 s are 257 full passes (1799 s)
    // and one of a single second.
    night.Next(int(std::min<int64_t>(pass, night.seconds() - done)), out);
    for (size_t c = 0; c < out.size(); ++c) whole[c].insert(whole[c].end(), out[c].begin(), out[c].end());
  }
  for (const auto& c : whole) h = Fnv(h, c.data(), c.size() * 2);
  return h;
}

// Half an hour, or 60 epochs, keeps the repeated fingerprints cheap.
uint64_t Fingerprint(uint64_t seed, Variant v, int pass = 60) { return Fingerprint(Night(seed, 1800, v), pass); }

// EEG is stored with the sign turned over (a negative potential is a positive value, drawn
// upwards), every other signal as it is; Physical() reads either back.
TEST(Storage, EegIsStoredNegativeUp) {
  // Most channels hold ten steps per physical unit: -80 on C3 becomes 800 with the sign turned,
  // 95.5 on SpO2 becomes 955. The ECG holds one step per unit. The eye leads keep their sign
  // although they sit beside the EEG. The case of -4000 would need 40000 and must stop at 32767
  // instead of wrapping, and 0.04 rounds to 0.
  const struct {
    int channel;
    double physical;
    int16_t digital;
  } kCases[] = {
      {kC3, -80, 800},   {kC4, 80, -800},  {kO1, -4000, 32767}, {kO2, 0.04, 0},
      {kLOC, -80, -800}, {kROC, 80, 800},  {kChin, -25, -250},  {kECG, 1100, 1100},
      {kFlow, -40, -400}, {kSpO2, 95.5, 955},
  };
  const auto& ch = Channels();
  for (const auto& c : kCases) {
    const Channel& channel = ch[size_t(c.channel)];
    EXPECT_EQ(Digital(c.physical, channel), c.digital) << channel.label;
    // A clipped value can't be read back, so the saturated case is left out. For the others 0.05
    // is half a step of 0.1, the most that rounding may lose: 0.04 is stored as 0 and comes back
    // 0.04 off.
    if (c.digital != 32767) {
      EXPECT_NEAR(Physical(c.digital, channel), c.physical, 0.05) << channel.label;
    }
  }
}

// The EDF copy holds every signal with its physiological sign: the native EEG value turned
// back, every other signal as the native file holds it.
TEST(Storage, EdfCopyHoldsThePhysiologicalSign) {
  // Each case goes through Digital() first, so the sign is turned twice for EEG: -80 on C3 is 800
  // in the native form and -800 in the copy. LOC is turned neither time and gives -800 as well.
  const struct {
    int channel;
    double physical;
    int32_t edf;
  } kCases[] = {
      {kC3, -80, -800}, {kC4, 80, 800}, {kO2, 0.04, 0}, {kLOC, -80, -800}, {kROC, 80, 800}, {kChin, -25, -250},
      {kFlow, -40, -400},
  };
  const auto& ch = Channels();
  for (const auto& c : kCases) {
    const Channel& channel = ch[size_t(c.channel)];
    EXPECT_EQ(EdfValue(Digital(c.physical, channel), channel), c.edf) << channel.label;
  }
  // Turning -32768 needs more than 16 bits; in an int16_t the result would wrap back to -32768.
  // That is why the expected values are int32_t.
  EXPECT_EQ(EdfValue(-32768, ch[kC3]), 32768) << "kept inside the copy's digital range by its writer";
}

TEST(VariantNight, SameSeedSameNightAnotherSeedAnother) {
  for (Variant v : {Variant::kRealistic, Variant::kFragmented}) {
    const uint64_t a = Fingerprint(11, v);
    EXPECT_EQ(a, Fingerprint(11, v));
    EXPECT_EQ(a, Fingerprint(11, v, 7)) << "the night does not depend on how it is read out";
    EXPECT_NE(a, Fingerprint(12, v));
  }
  EXPECT_NE(Fingerprint(11, Variant::kRealistic), Fingerprint(11, Variant::kFragmented));
  // Without a variant the night is the default one.
  EXPECT_EQ(Fingerprint(11, Variant::kDefault), Fingerprint(Night(11, 1800), 60));
}

// Percentage of epochs whose stage is in `which`. The flag ofSleep changes the denominator alone,
// so with it set `which` should name sleep stages only. With 960 epochs, 870 of them asleep and
// 174 in REM, REM is 20 % of sleep. An empty denominator gives 0.
double Share(const std::vector<Stage>& st, std::initializer_list<Stage> which, bool ofSleep) {
  size_t n = 0, d = 0;
  for (Stage s : st) {
    if (!ofSleep || Asleep(s)) ++d;
    if (std::find(which.begin(), which.end(), s) != which.end()) ++n;
  }
  return d ? 100.0 * double(n) / double(d) : 0;
}

// Shares of total sleep time (W of the time in bed) within adult ranges, deep sleep in the
// first cycles and REM longer late in the night.
TEST(VariantNight, HypnogramHasAnAdultShape) {
  for (Variant v : {Variant::kRealistic, Variant::kFragmented}) {
    const bool frag = v == Variant::kFragmented;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
      // Eight hours are 960 epochs. The stages and events are complete once the night is
      // constructed, so the plan is checked for many seeds without a call to Next().
      Night night(seed, 8 * 3600, v);
      const auto& st = night.stages();
      SCOPED_TRACE(std::string(frag ? "fragmented" : "realistic") + " seed " + std::to_string(seed));
      // W and MT are measured against the whole time in bed, the sleep stages against sleep alone,
      // so the shares do not add up to 100.
      const double w = Share(st, {W, MT}, false), s1 = Share(st, {S1}, true), s2 = Share(st, {S2}, true);
      const double deep = Share(st, {S3, S4}, true), rem = Share(st, {REM}, true);
      EXPECT_GE(w, 3); EXPECT_LE(w, frag ? 25 : 15);
      EXPECT_GE(s1, 2); EXPECT_LE(s1, frag ? 20 : 10);
      EXPECT_GE(s2, 40); EXPECT_LE(s2, 65);
      EXPECT_GE(deep, frag ? 4 : 10); EXPECT_LE(deep, frag ? 16 : 28);
      EXPECT_GE(rem, 15); EXPECT_LE(rem, 30);
      const Indices x = ComputeIndices(st, night.events());
      EXPECT_GE(x.sleepOnsetMin, 3); EXPECT_LE(x.sleepOnsetMin, 30);
      // Deep sleep comes before the first REM period, REM grows towards the morning.
      const size_t third = st.size() / 3;
      // Counts stage s in the half-open epoch range [a, b). For 960 epochs the first third is
      // 0-319 and the last one starts at 640; when the length does not divide by three, the last
      // range takes the extra epochs.
      auto count = [&](size_t a, size_t b, Stage s) { return std::count(st.begin() + long(a), st.begin() + long(b), s); };
      const auto firstRem = std::find(st.begin(), st.end(), REM) - st.begin();
      EXPECT_GT(count(0, size_t(firstRem), S4), 0);
      EXPECT_GT(count(0, third, S3) + count(0, third, S4), count(2 * third, st.size(), S3) + count(2 * third, st.size(), S4));
      EXPECT_GT(count(2 * third, st.size(), REM), count(0, third, REM));
      // REM periods: REM after at least fifteen minutes without it.
      int periods = 0;
      // `last` is the latest REM epoch and moves on only inside the `if`, as the comma joins both
      // assignments into one statement. The first REM epoch opens period one whatever its place.
      // After REM at epoch 180, REM at 211 opens a new period (30 epochs between them, fifteen
      // minutes), while REM at 210 still belongs to the old one.
      for (size_t e = 0, last = 0; e < st.size(); ++e)
        if (st[e] == REM) periods += periods == 0 || e - last > 30, last = e;
      EXPECT_GE(periods, 3); EXPECT_LE(periods, 7);
      EXPECT_EQ(st.back(), W);
      // The bounds differ by variant so that the two stay clinically apart: a fragmented night has
      // to reach an AHI and arousal index of 15, a realistic one has to stay under an AHI of 5.
      if (frag) {
        EXPECT_GE(x.ahi, 15);
        EXPECT_GE(x.arousalIndex, 15);
      } else {
        EXPECT_LT(x.ahi, 5);
        EXPECT_LT(x.plmi, 15);
      }
    }
  }
}

// Second-order sections after the usual cookbook forms.
struct Biquad {
  // The coefficients are already divided by a0, so Step() needs no division. The factories fill
  // the first five members by position and leave the history at zero, so the order of these
  // members must not change.
  double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  // Gain is 1 at f0, so the output can be read as the band's own amplitude. q is the centre over
  // the bandwidth: 13.3 Hz with 2.66 passes a band about 5 Hz wide, 9.8 Hz with 2.45 one about 4
  // Hz wide.
  static Biquad BandPass(double f0, double q, double fs) {
    const double w = 2 * M_PI * f0 / fs, al = std::sin(w) / (2 * q), a0 = 1 + al;
    return {al / a0, 0, -al / a0, -2 * std::cos(w) / a0, (1 - al) / a0};
  }
  // A q of 0.7071 gives the flattest pass band without a peak at the corner, and slow signals pass
  // with gain 1, so amplitudes measured after it still hold in uV.
  static Biquad LowPass(double f0, double fs) {
    const double w = 2 * M_PI * f0 / fs, al = std::sin(w) / (2 * 0.7071), a0 = 1 + al, c = std::cos(w);
    return {(1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, -2 * c / a0, (1 - al) / a0};
  }
  // Takes one sample and keeps the last two inputs and outputs. Samples must come in order and
  // without gaps, and each signal needs a filter of its own. The older history value is
  // overwritten first; the other way round both would hold the newest sample.
  double Step(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

// One whole night read out and measured: per-epoch band powers, slow-wave cover and chin
// tone, and the respiratory, oximetry, leg and position channels whole.
struct Measured {
  std::vector<Stage> stages;
  std::vector<Event> events;
  // One value per 30 s epoch. sigma and alpha are mean squares, chin is an RMS, slowCover a
  // fraction of the epoch. eogProduct is the mean of LOC times ROC, negative when the two eyes'
  // leads move in opposite directions.
  std::vector<double> sigma, alpha, slowCover, chin, eogProduct, eogPower;
  std::vector<double> alphaSecond, chinSecond;  // per second
  // The rates differ: flow and thorax hold 50 samples a second, the legs 200, while spo2 and
  // position are thinned to one, so that their index is the second of the night.
  std::vector<float> flow, thorax, spo2, position, legL, legR;
  double seconds = 0;
};

// Reads the monotonic clock, as a change of the wall clock during a run could make a measured span
// negative.
double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

Measured Measure(uint64_t seed, Variant v) {
  const int64_t seconds = 8 * 3600;
  const double t0 = Now();
  Night night(seed, seconds, v);
  Measured m;
  m.stages = night.stages(), m.events = night.events();
  const auto& ch = Channels();
  auto phys = [&](int c, int16_t d) { return Physical(d, ch[size_t(c)]); };
  // The filters live outside the read-out loop, so their history carries over from one minute's
  // block to the next. Created anew per block, they would add a start-up transient to every
  // minute.
  Biquad sig = Biquad::BandPass(13.3, 2.66, 200), alp = Biquad::BandPass(9.8, 2.45, 200), lp = Biquad::LowPass(2.5, 200);
  // waveStart is -1 until the first down-going crossing: what comes before it is a partial wave
  // and must not be measured.
  double hp = 0, prevC3 = 0, prevLp = 0, waveStart = -1, waveMin = 0, waveMax = 0;
  std::vector<double> cover(m.stages.size(), 0.0);
  double es = 0, ea = 0, ec = 0, ep = 0, eo = 0, sa = 0, sc = 0;
  std::vector<std::vector<int16_t>> out;
  double generate = 0;
  for (int64_t done = 0; done < seconds; done += 60) {
    const double g0 = Now();
    night.Next(60, out);
    generate += Now() - g0;
    for (size_t i = 0; i < out[kC3].size(); ++i) {
      const double c3 = phys(kC3, out[kC3][i]), o1 = phys(kO1, out[kO1][i]);
      const double s = sig.Step(c3), a = alp.Step(o1), ci = phys(kChin, out[kChin][i]);
      const double l = phys(kLOC, out[kLOC][i]), r = phys(kROC, out[kROC][i]);
      // Sums for the epoch; the line below keeps separate sums for the second, because the two are
      // emptied at different times.
      es += s * s, ea += a * a, ec += ci * ci, ep += l * r, eo += l * l + r * r;
      sa += a * a, sc += ci * ci;
      // Slow waves: 0.3 Hz high-pass, 2.5 Hz low-pass, waves from one down-going zero
      // crossing to the next, 0.5-2 s long and above 75 uV from trough to peak.
      hp = 0.9906 * (hp + c3 - prevC3), prevC3 = c3;
      // The high-pass factor is 1 - 2 pi x 0.3 / 200 = 0.9906. Its output goes through the
      // low-pass, and x is the slow part alone, free of the drift that would move the zero
      // crossings.
      const double x = lp.Step(hp);
      const double t = double(done) + double(i) / 200;
      if (prevLp >= 0 && x < 0) {
        if (waveStart >= 0) {
          const double p = t - waveStart;
          // A wave's whole length goes to the epoch in which it starts, even if it ends in the
          // next: one that starts at 29.5 s and lasts 1.2 s adds 1.2 s to epoch 0. The index is
          // held to the last epoch. Waves too short, too long or too low add nothing but still end
          // here.
          if (p >= 0.5 && p <= 2.0 && waveMax - waveMin > 75) cover[std::min(cover.size() - 1, size_t(waveStart / 30))] += p;
        }
        waveStart = t, waveMin = x, waveMax = x;
      }
      // The extremes are updated after the crossing is handled, so the crossing sample belongs to
      // the new wave and can't widen the range of the one just closed.
      waveMin = std::min(waveMin, x), waveMax = std::max(waveMax, x);
      prevLp = x;
      if ((i + 1) % 200 == 0) m.alphaSecond.push_back(sa / 200), m.chinSecond.push_back(std::sqrt(sc / 200)), sa = sc = 0;
      // 6000 samples are 30 s at 200 Hz. The index starts again at 0 with each block, so the block
      // length has to be a whole number of epochs; 60 s give two. eogPower is divided by 12000
      // because it sums two leads, which makes it their mean power.
      if ((i + 1) % 6000 == 0) {
        m.sigma.push_back(es / 6000), m.alpha.push_back(ea / 6000), m.chin.push_back(std::sqrt(ec / 6000));
        m.eogProduct.push_back(ep / 6000), m.eogPower.push_back(eo / 12000);
        es = ea = ec = ep = eo = 0;
      }
    }
    for (int16_t d : out[kFlow]) m.flow.push_back(float(phys(kFlow, d)));
    for (int16_t d : out[kThorax]) m.thorax.push_back(float(phys(kThorax, d)));
    // Every tenth sample of a 10 Hz channel is one per second. Position is kept as the stored
    // code, without Physical(), because it is compared with the codes of Positions().
    for (size_t i = 0; i < out[kSpO2].size(); i += 10) m.spo2.push_back(float(phys(kSpO2, out[kSpO2][i])));
    for (size_t i = 0; i < out[kPosition].size(); i += 10) m.position.push_back(float(out[kPosition][i]));
    for (int16_t d : out[kLegL]) m.legL.push_back(float(phys(kLegL, d)));
    for (int16_t d : out[kLegR]) m.legR.push_back(float(phys(kLegR, d)));
  }
  for (size_t e = 0; e < cover.size(); ++e) m.slowCover.push_back(cover[e] / 30);
  m.seconds = Now() - t0;
  std::printf("8-hour %s night, seed %llu: planned and generated in %.2f s (%.2f s of signal generation)\n",
              v == Variant::kFragmented ? "fragmented" : "realistic", static_cast<unsigned long long>(seed), m.seconds,
              generate);
  return m;
}

// Works on a copy, as nth_element reorders it. For an even count it returns the upper of the two
// middle values: {1, 2, 3, 4} gives 3. An empty list gives 0.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

std::vector<double> ByStage(const Measured& m, const std::vector<double>& v, Stage s) {
  std::vector<double> r;
  for (size_t e = 0; e < m.stages.size() && e < v.size(); ++e)
    if (m.stages[e] == s) r.push_back(v[e]);
  return r;
}

// RMS over the seconds [t0, t1), clipped to the recording. Negative times are raised to 0 before
// the cast, since a negative double has no defined value as size_t; a baseline from -7 s to 3 s
// thus uses the first three seconds. An empty window gives 0.
double Rms(const std::vector<float>& v, double rate, double t0, double t1) {
  const size_t a = size_t(std::max(0.0, t0 * rate)), b = std::min(v.size(), size_t(std::max(0.0, t1 * rate)));
  double s = 0;
  for (size_t i = a; i < b; ++i) s += double(v[i]) * v[i];
  return b > a ? std::sqrt(s / double(b - a)) : 0;
}

class Signals : public ::testing::TestWithParam<Variant> {
 protected:
  // Each variant is measured once and then shared by the tests that ask for it, as eight hours of
  // signal are costly to make. The returned reference stays valid when the other variant is added,
  // because a std::map does not move its elements. Inside the fixture this name hides the Night
  // class.
  static const Measured& Night(Variant v) {
    static std::map<Variant, Measured> nights;
    auto it = nights.find(v);
    if (it == nights.end()) it = nights.emplace(v, Measure(v == Variant::kRealistic ? 21 : 22, v)).first;
    return it->second;
  }
};

// The EEG shows its stage: spindles in S2, alpha in relaxed wake, slow waves that make S3
// and S4 what they are, the lowest chin tone in REM and eye movements of opposite polarity.
TEST_P(Signals, EegEogAndChinFollowTheStages) {
  const Measured& m = Night(GetParam());
  EXPECT_GT(Median(ByStage(m, m.sigma, S2)), 1.5 * Median(ByStage(m, m.sigma, W)));
  EXPECT_GT(Median(ByStage(m, m.alpha, W)), 4 * Median(ByStage(m, m.alpha, S2)));
  // Fraction of a stage's epochs whose slow-wave cover lies in [lo, hi). A night without that
  // stage returns 1 and passes, since there is nothing to contradict.
  auto within = [&](Stage s, double lo, double hi) {
    const auto v = ByStage(m, m.slowCover, s);
    return v.empty() ? 1.0 : double(std::count_if(v.begin(), v.end(), [&](double f) { return f >= lo && f < hi; })) / double(v.size());
  };
  EXPECT_GT(within(S2, 0, 0.2), 0.9) << "S2 median " << Median(ByStage(m, m.slowCover, S2));
  EXPECT_GT(within(S3, 0.2, 0.5), 0.7) << "S3 median " << Median(ByStage(m, m.slowCover, S3));
  // The upper end is exclusive, so 1.01 lets an epoch covered from end to end count. Cover may
  // even pass 1 slightly, as a wave's length goes wholly to its first epoch.
  EXPECT_GT(within(S4, 0.5, 1.01), 0.7) << "S4 median " << Median(ByStage(m, m.slowCover, S4));
  const double remChin = Median(ByStage(m, m.chin, REM));
  for (Stage s : {W, S1, S2, S3, S4}) EXPECT_LT(remChin, 0.7 * Median(ByStage(m, m.chin, s))) << StageName(s);
  // The sums run over all REM epochs before dividing, so epochs with strong eye movements weigh
  // more. The ratio lies between -1 (equal and opposite leads) and 1 (identical leads). A night
  // without REM gives 0 / 0, and a comparison with NaN fails the check.
  double product = 0, power = 0;
  for (size_t e = 0; e < m.stages.size(); ++e)
    if (m.stages[e] == REM) product += m.eogProduct[e], power += m.eogPower[e];
  EXPECT_LT(product / power, -0.3) << "the eye leads move in opposite directions in REM";
}

// Every respiratory event is where flow and effort show it, every desaturation follows its
// event on the oximeter, arousals shift the EEG, limb movements show on their leg.
TEST_P(Signals, EventsLieWhereTheSignalsShowThem) {
  const Measured& m = Night(GetParam());
  std::map<std::string, int> seen;
  // Filled while the loop runs, so a desaturation finds its cause only if the events are in order
  // of their start. The pointers refer to m.events, which does not change.
  std::vector<const Event*> breathing;
  for (const Event& e : m.events) {
    ++seen[e.kind];
    const double end = e.start + e.duration;
    if (e.kind == "obstructive" || e.kind == "central" || e.kind == "mixed" || e.kind == "hypopnea" || e.kind == "flow_reduction") {
      breathing.push_back(&e);
      SCOPED_TRACE(e.kind + " at " + std::to_string(e.start));
      EXPECT_GE(e.duration, 10);
      // The windows keep clear of the event's edges, where breathing fades and returns. For 20 s
      // from 700 s the baseline is 688-698 s and the event 702-719 s.
      const double base = Rms(m.flow, 50, e.start - 12, e.start - 2), during = Rms(m.flow, 50, e.start + 2, end - 1);
      const double effortBase = Rms(m.thorax, 50, e.start - 12, e.start - 2), effort = Rms(m.thorax, 50, e.start + 2, end - 1);
      if (e.kind == "hypopnea" || e.kind == "flow_reduction") {
        EXPECT_LT(during, 0.7 * base);
        EXPECT_GT(during, 0.1 * base);
      } else {
        EXPECT_LT(during, 0.1 * base);
      }
      if (e.kind == "obstructive") { EXPECT_GT(effort, 0.5 * effortBase); }
      if (e.kind == "central") { EXPECT_LT(effort, 0.1 * effortBase); }
      // A mixed apnoea begins without effort and ends with it, so its first seconds and its last
      // are tested apart; one RMS over the whole event would blur the two halves.
      if (e.kind == "mixed") {
        EXPECT_LT(Rms(m.thorax, 50, e.start + 1, e.start + 3), 0.1 * effortBase);
        EXPECT_GT(Rms(m.thorax, 50, end - 4, end - 1), 0.3 * effortBase);
      }
      // A hypopnoea counts with a 3 % desaturation or an arousal at its end; a flow reduction
      // has neither. (Each desaturation is checked against the oximeter below.)
      bool arousal = false, desaturation = false;
      // An arousal belongs to the event when it starts within 3 s of its end, a desaturation when
      // it starts 20-30 s after its start. The extra 0.1 s on both sides allows for rounded times.
      for (const Event& a : m.events) {
        arousal = arousal || (a.kind == "arousal" && std::fabs(a.start - end) < 3);
        desaturation = desaturation || (a.kind == "desaturation" && a.start - e.start >= 19.9 && a.start - e.start <= 30.1);
      }
      if (e.kind == "hypopnea") {
        EXPECT_TRUE(desaturation || arousal);
        // Checked both ways: the detail has to name a desaturation that is there and must not name
        // one that is not. The same holds for the arousal.
        EXPECT_EQ(e.detail.find("desaturation") != std::string::npos, desaturation) << e.detail;
        EXPECT_EQ(e.detail.find("arousal") != std::string::npos, arousal) << e.detail;
      }
      if (e.kind == "flow_reduction") { EXPECT_FALSE(desaturation || arousal); }
    } else if (e.kind == "desaturation") {
      SCOPED_TRACE("desaturation at " + std::to_string(e.start));
      // Its event started 20-30 s before; the nadir comes after that event's end.
      const Event* cause = nullptr;
      // The loop does not stop at the first match, so when two events qualify the later one is
      // taken as the cause.
      for (const Event* b : breathing)
        if (e.start - b->start >= 19.9 && e.start - b->start <= 30.1) cause = b;
      // ASSERT and not EXPECT, because `cause` is dereferenced below.
      ASSERT_NE(cause, nullptr);
      // spo2 holds one value per second, so `at` is both index and time. The strict comparison
      // keeps the first second of a flat nadir.
      size_t at = size_t(e.start);
      for (size_t s = size_t(e.start); s < size_t(end) && s < m.spo2.size(); ++s)
        if (m.spo2[s] < m.spo2[at]) at = s;
      EXPECT_GT(double(at), cause->start + cause->duration);
      float before = 0;
      // The baseline is the highest value of the ten seconds before. The subtraction can't run
      // below zero: the cause found above puts the start at 19.9 s or later.
      for (size_t s = size_t(e.start) - 10; s <= size_t(e.start); ++s) before = std::max(before, m.spo2[s]);
      // stof reads the number at the head of the detail and ignores any text after it. The match
      // is exact, so the depth in the truth must be what the stored samples show, not a value from
      // before rounding.
      EXPECT_EQ(before - m.spo2[at], std::stof(e.detail));
      EXPECT_GE(before - m.spo2[at], 3);
    } else if (e.kind == "arousal") {
      SCOPED_TRACE("arousal at " + std::to_string(e.start));
      EXPECT_GE(e.duration, 3);
      EXPECT_LE(e.duration, 15);
      const size_t epoch = size_t(e.start / 30);
      ASSERT_TRUE(Asleep(m.stages[epoch]));
      // Mean of the per-second values from a to b. Both ends are truncated to whole seconds, so
      // the two need the same fraction for the divisor to fit: 712.4 to 721.4 sums seconds
      // 712-720, nine values, and divides by 9.
      auto mean = [](const std::vector<double>& v, double a, double b) {
        double s = 0;
        for (size_t i = size_t(a); i < size_t(b); ++i) s += v[i];
        return s / (b - a);
      };
      // Only seconds that lie wholly inside the arousal are used: from 722.4 s to 726.4 s these
      // are seconds 723-725. In REM the chin tone has to double, in the other sleep stages the
      // alpha power, since the REM rule rests on the chin EMG.
      const double a0 = std::ceil(e.start), a1 = std::floor(end);
      if (m.stages[epoch] == REM)
        EXPECT_GT(mean(m.chinSecond, a0, a1), 2 * mean(m.chinSecond, e.start - 10, e.start - 1));
      else
        EXPECT_GT(mean(m.alphaSecond, a0, std::max(a0 + 1, a1)), 2 * mean(m.alphaSecond, e.start - 10, e.start - 1));
    } else if (e.kind == "leg_movement") {
      SCOPED_TRACE("leg movement at " + std::to_string(e.start));
      EXPECT_GE(e.duration, 0.5); EXPECT_LE(e.duration, 10);
      // The first letter of the detail names the leg; 'b' counts for both, and then each leg's
      // channel has to show the movement.
      const bool left = e.detail[0] == 'L' || e.detail[0] == 'b', right = e.detail[0] == 'R' || e.detail[0] == 'b';
      if (left) { EXPECT_GT(Rms(m.legL, 200, e.start, end), 8); }
      if (right) { EXPECT_GT(Rms(m.legR, 200, e.start, end), 8); }
    } else if (e.kind == "position") {
      const auto& p = Positions();
      const auto it = std::find_if(p.begin(), p.end(), [&](const Position& q) { return e.detail == q.label; });
      ASSERT_NE(it, p.end());
      // The channel is read one second to either side of the event, so the second in which the
      // position changes does not matter.
      EXPECT_EQ(m.position[size_t(e.start) + 1], float(it->code));
      EXPECT_NE(m.position[size_t(e.start) - 1], float(it->code));
    }
  }
  // Periodic limb movements come in series of four or more, 5-90 s apart.
  std::vector<double> periodic;
  for (const Event& e : m.events)
    if (e.kind == "leg_movement" && e.detail.find("periodic") != std::string::npos) periodic.push_back(e.start);
  // One neighbour at the right distance is enough, as the first and last movement of a series have
  // a periodic neighbour on one side only. The bounds keep the index in range at both ends of the
  // list.
  for (size_t i = 0; i < periodic.size(); ++i) {
    const bool before = i > 0 && periodic[i] - periodic[i - 1] >= 5 && periodic[i] - periodic[i - 1] <= 90;
    const bool after = i + 1 < periodic.size() && periodic[i + 1] - periodic[i] >= 5 && periodic[i + 1] - periodic[i] <= 90;
    EXPECT_TRUE(before || after) << periodic[i];
  }
  const bool frag = GetParam() == Variant::kFragmented;
  // The checks in the loop say nothing about a kind that never occurs, so a night without one
  // would pass them unseen. These counts close that gap.
  for (const char* kind : {"arousal", "leg_movement", "position", "artefact", "desaturation", "hypopnea"})
    EXPECT_GT(seen[kind], 0) << kind;
  if (frag) {
    for (const char* kind : {"obstructive", "central", "mixed", "flow_reduction"}) EXPECT_GT(seen[kind], 0) << kind;
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, Signals, ::testing::Values(Variant::kRealistic, Variant::kFragmented),
                         [](const auto& info) { return std::string(info.param == Variant::kRealistic ? "Realistic" : "Fragmented"); });

// The indices follow their definitions over total sleep time.
TEST(VariantIndices, CountEventsInSleepPerHourOfSleep) {
  std::vector<Stage> st(120, S2);  // an hour in bed
  for (size_t e = 0; e < 20; ++e) st[e] = W;  // ten minutes awake: 50 minutes of sleep
  // The 50 minutes of sleep start at 600 s, which puts the obstructive event at 100 s in wake. The
  // movements at 2000, 2030, 2060 and 2090 s are 30 s apart and make the shortest series that
  // counts; the one at 2500 s comes 410 s later and stays isolated. The list is not in order of
  // time.
  std::vector<Event> ev = {{"obstructive", 700, 20, "", 3},         {"central", 900, 12, "", 4},
                           {"hypopnea", 1200, 15, "desaturation", 6}, {"flow_reduction", 1500, 15, "unscored", 0},
                           {"obstructive", 100, 15, "", 3},          {"desaturation", 725, 30, "4", 7},
                           {"desaturation", 1225, 25, "3", 7},       {"arousal", 722, 5, "respiratory", 8},
                           {"leg_movement", 2000, 2, "L periodic", 9}, {"leg_movement", 2030, 2, "R periodic", 9},
                           {"leg_movement", 2060, 2, "L periodic", 9}, {"leg_movement", 2090, 2, "L periodic", 9},
                           {"leg_movement", 2500, 2, "L isolated", 9}};
  const Indices x = ComputeIndices(st, ev);
  EXPECT_DOUBLE_EQ(x.totalSleepMin, 50);
  EXPECT_DOUBLE_EQ(x.sleepOnsetMin, 10);
  EXPECT_EQ(x.obstructive, 1);  // the one in wake does not count
  // Three events over 50 / 60 h give 3.6: the obstructive at 700 s, the central at 900 s and the
  // hypopnoea at 1200 s. The flow reduction enters no index.
  EXPECT_DOUBLE_EQ(x.ahi, 3 / (50.0 / 60));
  // Both dips count here, 2.4 per hour, and only the one of 4 % in the ODI4 below, 1.2 per hour.
  EXPECT_DOUBLE_EQ(x.odi, 2 / (50.0 / 60));
  EXPECT_DOUBLE_EQ(x.odi4, 1 / (50.0 / 60));
  EXPECT_DOUBLE_EQ(x.plmi, 4 / (50.0 / 60));
  EXPECT_DOUBLE_EQ(x.arousalIndex, 1 / (50.0 / 60));
  EXPECT_EQ(x.legMovements, 5);
}

}  // namespace

namespace {

// ---- the respiratory nights ----

bool IsBreathing(const Event& e) {
  // Flow reductions are included although the AHI leaves them out, because the flow channel has to
  // show them too.
  return e.kind == "obstructive" || e.kind == "central" || e.kind == "mixed" || e.kind == "hypopnea" ||
         e.kind == "flow_reduction";
}

// The known-answer night read out whole: the respiratory, oximetry, chin, leg, pulse and
// position channels, and the alpha power of O1 per second.
struct Readout {
  std::vector<Stage> stages;
  std::vector<Event> events;
  Figures figures;
  // Kept at the full rate, unlike in Measured: 50 samples a second for flow and belts, 10 for
  // SpO2, pulse and position, 200 for chin and legs. Callers pass the matching rate to Rms() and
  // the window functions.
  std::vector<float> flow, thorax, abdomen, spo2, pulse, position, chin, legL, legR;
  std::vector<double> alphaSecond;
  uint64_t fingerprint = 0xCBF29CE484222325ull;
};

Readout ReadOut(uint64_t seed, Variant v) {
  Night night(seed, kKnownAnswerSeconds, v);
  Readout r;
  r.stages = night.stages(), r.events = night.events(), r.figures = night.figures();
  const auto& ch = Channels();
  auto phys = [&](int c, int16_t d) { return float(Physical(d, ch[size_t(c)])); };
  Biquad alp = Biquad::BandPass(9.8, 2.45, 200);
  double sa = 0;
  std::vector<std::vector<int16_t>> out;
  for (int64_t done = 0; done < night.seconds(); done += 60) {
    night.Next(60, out);
    // Covers the signals alone, without stages or events, so nights that differ only in their
    // hypnogram compare equal. The channels are hashed minute by minute, hence this number can't
    // be compared with one from Fingerprint().
    for (const auto& c : out) r.fingerprint = Fnv(r.fingerprint, c.data(), c.size() * 2);
    const std::pair<int, std::vector<float>*> wanted[] = {{kFlow, &r.flow},   {kThorax, &r.thorax}, {kAbdomen, &r.abdomen},
                                                          {kSpO2, &r.spo2},   {kPulse, &r.pulse},   {kPosition, &r.position},
                                                          {kChin, &r.chin},   {kLegL, &r.legL},     {kLegR, &r.legR}};
    for (const auto& [c, dst] : wanted)
      for (int16_t d : out[size_t(c)]) dst->push_back(c == kPosition ? float(d) : phys(c, d));
    for (size_t i = 0; i < out[kO1].size(); ++i) {
      const double a = alp.Step(phys(kO1, out[kO1][i]));
      sa += a * a;
      if ((i + 1) % 200 == 0) r.alphaSecond.push_back(sa / 200), sa = 0;
    }
  }
  return r;
}

// Read out once, on first use, and shared. The cut-short test compares against it with the same
// seed, 5, so the two seeds have to change together.
const Readout& KnownAnswer() {
  static const Readout r = ReadOut(5, Variant::kKnownAnswer);
  return r;
}

// Largest sample in [t0, t1), clipped to the recording. An empty window returns -1e9, as MinOf
// returns 1e9, so that a missing stretch gives an absurd difference and not a plausible one.
double MaxOf(const std::vector<float>& v, double rate, double t0, double t1) {
  double m = -1e9;
  for (size_t i = size_t(std::max(0.0, t0 * rate)); i < std::min(v.size(), size_t(t1 * rate)); ++i) m = std::max(m, double(v[i]));
  return m;
}
double MinOf(const std::vector<float>& v, double rate, double t0, double t1) {
  double m = 1e9;
  for (size_t i = size_t(std::max(0.0, t0 * rate)); i < std::min(v.size(), size_t(t1 * rate)); ++i) m = std::min(m, double(v[i]));
  return m;
}
double MeanOf(const std::vector<float>& v, double rate, double t0, double t1) {
  double s = 0;
  size_t n = 0;
  for (size_t i = size_t(std::max(0.0, t0 * rate)); i < std::min(v.size(), size_t(t1 * rate)); ++i) s += v[i], ++n;
  return n ? s / double(n) : 0;
}

}  // namespace

// The truth holds the planned counts, whatever the seed.
TEST(KnownAnswerNight, TruthHoldsThePlannedCounts) {
  for (uint64_t seed : {1, 2, 5, 9}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Night night(seed, kKnownAnswerSeconds, Variant::kKnownAnswer);
    std::map<std::string, int> n;
    int periodic = 0, dips3 = 0, dips4 = 0, respiratoryArousals = 0;
    for (const Event& e : night.events()) {
      ++n[e.kind];
      periodic += e.kind == "leg_movement" && e.detail.find("periodic") != std::string::npos;
      respiratoryArousals += e.kind == "arousal" && e.detail == "respiratory";
      if (e.kind == "desaturation") {
        // stod takes the depth at the head of the detail and stops at the text that follows.
        const double depth = std::stod(e.detail);
        dips3 += depth >= 3, dips4 += depth >= 4;
        EXPECT_NE(e.detail.find(" nadir "), std::string::npos);
      }
      if (e.kind == "hypopnea") { EXPECT_EQ(e.detail, "desaturation arousal"); }
    }
    EXPECT_EQ(n["obstructive"], 5);
    EXPECT_EQ(n["central"], 5);
    EXPECT_EQ(n["mixed"], 5);
    EXPECT_EQ(n["hypopnea"], 5);
    EXPECT_EQ(n["flow_reduction"], 5);
    // Ten dips reach 3 % and nine reach 4 %, so exactly one lies between the two limits and keeps
    // ODI and ODI4 apart.
    EXPECT_EQ(dips3, 10) << "the hypopnoeas' dips and the isolated ones";
    EXPECT_EQ(dips4, 9);
    EXPECT_EQ(n["arousal"], 15);
    EXPECT_EQ(respiratoryArousals, 15);
    EXPECT_EQ(n["leg_movement"], 14);
    EXPECT_EQ(periodic, 10);
    EXPECT_EQ(n["position"], 1);
    const Indices x = ComputeIndices(night.stages(), night.events());
    // Of the 120 minutes in bed 16 are not sleep. Over 104 minutes, 20 events give an AHI of
    // 11.54, 10 dips an ODI of 5.77 and 15 arousals an index of 8.65.
    EXPECT_DOUBLE_EQ(x.totalSleepMin, 104);
    EXPECT_EQ(x.obstructive + x.central + x.mixed + x.hypopneas, 20);
    EXPECT_DOUBLE_EQ(x.ahi, 20 / (104.0 / 60));
    EXPECT_DOUBLE_EQ(x.odi, 10 / (104.0 / 60));
    EXPECT_DOUBLE_EQ(x.plmi, 10 / (104.0 / 60));
    EXPECT_DOUBLE_EQ(x.arousalIndex, 15 / (104.0 / 60));
    // ASSERT, because the entries below are read by position and a shorter list would be read past
    // its end.
    ASSERT_EQ(night.figures().size(), 4u);
    EXPECT_EQ(night.figures()[0].first, "calibration_start_s");
    EXPECT_EQ(night.figures()[2].first, "T90_min");
    EXPECT_GT(night.figures()[2].second, 0) << "the deepest isolated dip reaches 88 %";
    // Nothing in the calibration's stretch.
    for (const Event& e : night.events()) EXPECT_FALSE(e.start + e.duration > 790 && e.start < 1110) << e.kind << " " << e.start;
  }
}

// Every planned event is where the signals show it.
TEST(KnownAnswerNight, SignalsShowEachEvent) {
  const Readout& r = KnownAnswer();
  for (const Event& e : r.events) {
    const double end = e.start + e.duration;
    SCOPED_TRACE(e.kind + " at " + std::to_string(e.start));
    if (IsBreathing(e)) {
      const double base = Rms(r.flow, 50, e.start - 40, e.start - 5), during = Rms(r.flow, 50, e.start + 1, end - 0.5);
      const double chest = Rms(r.thorax, 50, e.start - 40, e.start - 5), belly = Rms(r.abdomen, 50, e.start - 40, e.start - 5);
      if (e.kind == "hypopnea" || e.kind == "flow_reduction") {
        EXPECT_GT(during, 0.1 * base);
        EXPECT_LT(during, 0.7 * base);
      } else {
        EXPECT_LT(during, 0.1 * base) << "airflow under 10 % of the baseline";
      }
      if (e.kind == "obstructive") {
        EXPECT_GT(Rms(r.thorax, 50, e.start + 1, end - 0.5), 0.5 * chest);
        EXPECT_GT(Rms(r.abdomen, 50, e.start + 1, end - 0.5), 0.5 * belly);
      }
      if (e.kind == "central") {
        EXPECT_LT(Rms(r.thorax, 50, e.start + 1, end - 0.5), 0.1 * chest);
        EXPECT_LT(Rms(r.abdomen, 50, e.start + 1, end - 0.5), 0.1 * belly);
      }
      if (e.kind == "mixed") {
        // The window ends at 60 % of the event: in a mixed apnoea of 20 s seconds 1 to 12 have to
        // be still, and the last seconds have to show effort again.
        EXPECT_LT(Rms(r.thorax, 50, e.start + 1, e.start + 0.6 * e.duration), 0.1 * chest) << "no effort at first";
        EXPECT_GT(Rms(r.thorax, 50, end - 4, end - 0.5), 0.5 * chest) << "effort resumes";
      }
      // SpO2 from the pre-event baseline to the nadir after the event (within 40 s of its end).
      const double before = MaxOf(r.spo2, 10, e.start - 10, e.start), nadir = MinOf(r.spo2, 10, end, end + 40);
      // Only hypopnoeas reach the 3 % limit. The other breathing events dip by more than 1 % but
      // less than 3 %, so the signal shows a fall that must not be counted as a desaturation.
      if (e.kind == "hypopnea") {
        EXPECT_GE(before - nadir, 3 - 1e-3);
        EXPECT_LE(before - nadir, 4 + 1e-3);
      } else {
        EXPECT_LT(before - nadir, 3);
        EXPECT_GT(before - nadir, 1) << "SpO2 still falls a little";
      }
      EXPECT_GE(MinOf(r.spo2, 10, e.start - 10, e.start + 10), before - 0.05) << "the fall comes after the event starts";
    } else if (e.kind == "desaturation") {
      // The detail reads as a depth, the word nadir and a time. Adding 6 to the word's place skips
      // its five letters and the space after it.
      const double depth = std::stod(e.detail), nadirAt = std::stod(e.detail.substr(e.detail.find("nadir") + 6));
      const double before = MaxOf(r.spo2, 10, e.start - 10, e.start + 0.05);
      // Half a storage step is 0.05; the extra 0.001 allows for float rounding.
      EXPECT_NEAR(before - MinOf(r.spo2, 10, e.start, end), depth, 0.051);
      EXPECT_NEAR(MinOf(r.spo2, 10, nadirAt - 0.5, nadirAt + 0.5), before - depth, 0.051);
      EXPECT_NEAR(MaxOf(r.spo2, 10, end, end + 5), before, 0.051) << "recovered";
      const Event* cause = nullptr;
      // Takes the latest breathing event that started less than 40 s before. It may find none,
      // since the night also has isolated dips, and then the lag is not checked.
      for (const Event& b : r.events)
        if (IsBreathing(b) && b.start < e.start && e.start - b.start < 40) cause = &b;
      if (cause) {
        const double lag = nadirAt - (cause->start + cause->duration);
        EXPECT_GE(lag, 10);
        EXPECT_LE(lag, 30);
      }
    } else if (e.kind == "arousal") {
      double alpha = 0, alphaBefore = 0;
      for (size_t s = size_t(e.start) + 1; s < size_t(end); ++s) alpha += r.alphaSecond[s] / std::floor(end - e.start - 1);
      // The baseline is the stretch from 30 to 20 s before the arousal, well clear of its onset.
      for (size_t s = size_t(e.start) - 30; s < size_t(e.start) - 20; ++s) alphaBefore += r.alphaSecond[s] / 10;
      EXPECT_GT(alpha, 3 * alphaBefore) << "an alpha burst";
      EXPECT_GT(Rms(r.chin, 200, e.start + 1, end), 1.3 * Rms(r.chin, 200, e.start - 30, e.start - 20)) << "chin EMG rises";
      // The pulse is followed for 10 s past the arousal, so a rise that peaks late still counts.
      // The peak has to lie 10 % above the mean of the 30 s before.
      EXPECT_GE(MaxOf(r.pulse, 10, e.start, end + 10), MeanOf(r.pulse, 10, e.start - 30, e.start) * 1.1) << "heart rate rises";
    } else if (e.kind == "leg_movement") {
      EXPECT_GE(e.duration, 0.5);
      EXPECT_LE(e.duration, 10);
      const bool left = e.detail[0] == 'L' || e.detail[0] == 'b', right = e.detail[0] == 'R' || e.detail[0] == 'b';
      if (left) { EXPECT_GT(Rms(r.legL, 200, e.start, end), 15); }
      if (right) { EXPECT_GT(Rms(r.legR, 200, e.start, end), 15); }
      EXPECT_LT(Rms(r.legL, 200, e.start - 4, e.start - 1), 5);
    } else if (e.kind == "position") {
      // Position runs at 10 Hz, so the whole second is multiplied by 10 to get its first sample.
      // The values are stored codes, not physical ones.
      EXPECT_EQ(r.position[size_t(e.start + 1) * 10], 12.f) << "left side";
      EXPECT_EQ(r.position[size_t(e.start - 1) * 10], 6.f) << "supine before";
    }
  }
}

// The cut-short night is the known-answer night with fewer scored epochs; its indices count
// only what its hypnogram scores.
TEST(KnownAnswerNight, CutShortKeepsTheSignalsAndCutsTheHypnogram) {
  const Readout cut = ReadOut(5, Variant::kCutShort);
  const Readout& whole = KnownAnswer();
  EXPECT_EQ(cut.fingerprint, whole.fingerprint);
  // 203 epochs are 6090 s, or 101.5 of the night's 120 minutes. The event list stays whole, so
  // ComputeIndices has to leave out events that start after the last scored epoch, which the lower
  // counts below confirm.
  ASSERT_EQ(cut.stages.size(), kCutShortEpochs);
  EXPECT_TRUE(std::equal(cut.stages.begin(), cut.stages.end(), whole.stages.begin()));
  EXPECT_EQ(cut.events.size(), whole.events.size());
  const Indices a = ComputeIndices(cut.stages, cut.events), b = ComputeIndices(whole.stages, whole.events);
  EXPECT_LT(a.totalSleepMin, b.totalSleepMin);
  EXPECT_LT(a.obstructive + a.central + a.mixed + a.hypopneas, 20);
  EXPECT_NE(Fingerprint(Night(5, kKnownAnswerSeconds, Variant::kKnownAnswer), 60),
            Fingerprint(Night(6, kKnownAnswerSeconds, Variant::kKnownAnswer), 60));
}

// A clinic's respiratory night: the same plan as without --clinic (stages and events but for
// the leg movements that overlapped), but the
// thermistor shows each hypopnoea's fall by less than the nasal pressure does (a drop of 22-45 %
// where the pressure drops by more), and the belts of a central apnoea keep the heart's beat,
// 4-5 % of their breathing RMS, where the plain night's keep 1-2 %.
TEST(ApneaNight, AClinicNightBreathesAsAClinicsSensorsShowIt) {
  const int64_t seconds = 2 * 3600;
  Night clinic(6, seconds, Variant::kApnea, 40, true), plain(6, seconds, Variant::kApnea, 40);
  ASSERT_EQ(clinic.stages(), plain.stages());
  // (The sleeper's sweat stretches join its artefacts.)
  auto unlessLegs = [](const std::vector<Event>& all) {
    // Reduces each event to kind and start, which leaves durations and details out of the
    // comparison. rfind with position 0 tests whether the detail begins with "sweat ".
    std::vector<std::pair<std::string, double>> out;
    for (const Event& e : all)
      if (e.kind != "leg_movement" && !(e.kind == "artefact" && e.detail.rfind("sweat ", 0) == 0))
        out.push_back({e.kind, e.start});
    return out;
  };
  EXPECT_EQ(unlessLegs(clinic.events()), unlessLegs(plain.events()));
  // Its movements of the two legs are never within 0.5 s of each other: a technician scores such
  // a pair as one.
  std::vector<const Event*> legs;
  for (const Event& e : clinic.events())
    if (e.kind == "leg_movement") legs.push_back(&e);
  for (size_t i = 1; i < legs.size(); ++i)
    EXPECT_GE(legs[i]->start, legs[i - 1]->start + legs[i - 1]->duration + 0.5 - 1e-6) << "at " << legs[i]->start;
  const auto& ch = Channels();
  std::vector<float> flow, pressure, thorax;
  std::vector<float> plainThorax;
  std::vector<std::vector<int16_t>> out, other;
  for (int64_t done = 0; done < seconds; done += 60) {
    clinic.Next(60, out);
    plain.Next(60, other);
    for (int16_t d : out[kFlow]) flow.push_back(float(Physical(d, ch[kFlow])));
    for (int16_t d : out[kPressure]) pressure.push_back(float(Physical(d, ch[kPressure])));
    for (int16_t d : out[kThorax]) thorax.push_back(float(Physical(d, ch[kThorax])));
    for (int16_t d : other[kThorax]) plainThorax.push_back(float(Physical(d, ch[kThorax])));
  }
  int hypopneas = 0, centrals = 0;
  for (const Event& e : clinic.events()) {
    const double end = e.start + e.duration;
    // Events too close to either end are skipped, as the baseline reaches 40 s back and would
    // otherwise be cut short.
    if (e.start < 60 || end + 5 > double(seconds)) continue;
    SCOPED_TRACE(e.kind + " at " + std::to_string(e.start));
    if (e.kind == "hypopnea") {
      ++hypopneas;
      // What is left of the breathing amplitude, as a ratio to the baseline: 0.7 means a fall of
      // 30 %. The nasal pressure's ratio has to be at least 0.1 below the thermistor's.
      const double thermistor = Rms(flow, 50, e.start + 2, end - 1) / Rms(flow, 50, e.start - 40, e.start - 5);
      const double nasal = Rms(pressure, 50, e.start + 2, end - 1) / Rms(pressure, 50, e.start - 40, e.start - 5);
      EXPECT_GT(thermistor, 0.5) << "the thermistor falls by less than half";
      EXPECT_LT(thermistor, 0.85);
      EXPECT_LT(nasal, thermistor - 0.1) << "the nasal pressure falls further";
      EXPECT_LT(nasal, 0.7) << "by 30 % or more";
    }
    if (e.kind == "central") {
      ++centrals;
      // The clinic night's baseline serves as divisor for both nights, so the two ratios below are
      // on one scale.
      const double breathing = Rms(thorax, 50, e.start - 40, e.start - 5);
      const double kept = Rms(thorax, 50, e.start + 3, end - 1) / breathing;
      EXPECT_GT(kept, 0.035);
      EXPECT_LT(kept, 0.06);
      EXPECT_LT(Rms(plainThorax, 50, e.start + 3, end - 1) / breathing, 0.035) << "the plain night's belts are stiller";
    }
  }
  // Without these counts the test would pass on a night where no hypopnoea or central apnoea was
  // left to check.
  EXPECT_GT(hypopneas, 5);
  EXPECT_GT(centrals, 3);
}

// An apnea night reaches the AHI it was planned for; the 24-hour night holds a day awake and
// a nap.
TEST(ApneaNight, PlannedAhiOverTotalSleepTime) {
  for (int ahi : {0, 5, 15, 30, 45, 60}) {
    for (uint64_t seed : {3, 8, 11}) {
      const Night night(seed, 8 * 3600, Variant::kApnea, ahi);
      const Indices x = ComputeIndices(night.stages(), night.events());
      SCOPED_TRACE("AHI " + std::to_string(ahi) + " seed " + std::to_string(seed));
      // The tolerance is 10 % of the plan but at least 1: 4 to 6 for a planned 5, 27 to 33 for a
      // planned 30.
      EXPECT_NEAR(x.ahi, ahi, std::max(1.0, 0.1 * ahi));
      if (ahi >= 15) { EXPECT_GT(x.odi, 0.5 * ahi) << "most events desaturate"; }
      for (const Event& e : night.events()) {
        if (e.kind == "hypopnea") { EXPECT_EQ(e.detail.rfind("desaturation", 0), 0u) << "a hypopnoea counts by its dip"; }
      }
    }
  }
  const Night day(4, 24 * 3600, Variant::kDay, 20);
  const auto& st = day.stages();
  ASSERT_EQ(st.size(), 2880u);
  // Epochs 1100 to 1899 run from 9 h 10 min to 15 h 50 min after the start and hold no sleep. The
  // nap comes later and needs more than 60 epochs of sleep, half an hour.
  EXPECT_TRUE(std::all_of(st.begin() + 1100, st.begin() + 1900, [](Stage s) { return s == W; }));
  EXPECT_GT(std::count_if(st.begin() + 1900, st.end(), Asleep), 60) << "an afternoon nap";
  EXPECT_NEAR(ComputeIndices(st, day.events()).ahi, 20, 2);
}

// The amplitude of one frequency in n samples at 200 Hz (Goertzel).
double ToneAmplitude(const int16_t* x, size_t n, double freq) {
  // The recurrence resonates at the one frequency and gives its Fourier term without a full
  // transform. A sine of amplitude A over whole cycles yields A x n / 2, so the factor 2 / n
  // returns A in stored steps. The max() keeps rounding from putting a tiny negative number under
  // the root.
  const double w = 2 * 3.14159265358979323846 * freq / 200, k = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < n; ++i) {
    const double s = x[i] + k * s1 - s2;
    s2 = s1, s1 = s;
  }
  return 2 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / double(n);
}

// A clinic night keeps the plan of its seed (stages and scored events) and adds a sleeper of
// its own: a frontal lead whose deep sleep is stronger than the central one's, sweat
// stretches among its artefacts and mains hum on some seconds of the EEG and chin EMG.
TEST(ClinicNight, KeepsThePlanAndAddsTheSleeper) {
  for (Variant v : {Variant::kRealistic, Variant::kApnea}) {
    SCOPED_TRACE(int(v));
    // The -1 fills the AHI's place so that the clinic flag can follow. It has to mean the same as
    // leaving the AHI out, or the plans compared below would differ.
    Night plain(5, 3 * 3600, v), clinic(5, 3 * 3600, v, -1, true);
    EXPECT_EQ(plain.stages(), clinic.stages());
    // (A respiratory clinic night's truth scores two legs' movements within 0.5 s as one.)
    auto scored = [](const std::vector<Event>& events) {
      std::vector<std::string> out;
      for (const Event& e : events)
        if (!(e.kind == "artefact" && e.detail.rfind("sweat ", 0) == 0) && e.kind != "leg_movement")
          out.push_back(e.kind + " " + e.detail + " " + std::to_string(e.start));
      return out;
    };
    auto sweat = [](const std::vector<Event>& events) {
      return std::count_if(events.begin(), events.end(),
                           [](const Event& e) { return e.kind == "artefact" && e.detail.rfind("sweat ", 0) == 0; });
    };
    EXPECT_EQ(scored(plain.events()), scored(clinic.events()));
    EXPECT_EQ(sweat(plain.events()), 0);
    EXPECT_GT(sweat(clinic.events()), 0) << "no sweat stretch";
    std::vector<std::vector<int16_t>> out;
    double deepFrontal = 0, deepCentral = 0;
    int humEpochs[2] = {0, 0};  // 50 Hz, 60 Hz
    // Reading 30 s at a time makes each pass one epoch, so s / 30 is its stage and Frontal() holds
    // 6000 samples for the same seconds.
    for (int64_t s = 0; s < clinic.seconds(); s += 30) {
      clinic.Next(30, out);
      ASSERT_EQ(clinic.Frontal().size(), size_t(30 * 200));
      const Stage stage = clinic.stages()[size_t(s / 30)];
      // The slow part of deep sleep: the power of quarter-second means.
      if (stage == S3 || stage == S4)
        for (size_t i = 0; i + 50 <= clinic.Frontal().size(); i += 50) {
          // Summing 50 samples, a quarter of a second, damps the faster rhythms and leaves the
          // slow waves. Sums serve as well as means, as the factor of 50 is the same for both
          // leads, and squaring makes the stored sign irrelevant.
          double f = 0, c = 0;
          for (size_t k = i; k < i + 50; ++k) f += clinic.Frontal()[k], c += out[kC4][k];
          deepFrontal += f * f, deepCentral += c * c;
        }
      for (int f = 0; f < 2; ++f) humEpochs[f] += ToneAmplitude(out[kChin].data(), out[kChin].size(), f ? 60 : 50) > 15;  // 1.5 uV
    }
    EXPECT_GT(deepFrontal, 1.2 * deepCentral);
    // Exactly one of the two mains frequencies may stand out, as a sleeper's recording comes from
    // one grid. Up to two epochs over the limit are put down to chance.
    EXPECT_TRUE((humEpochs[0] > 2) != (humEpochs[1] > 2)) << humEpochs[0] << " " << humEpochs[1];
    // The plain night's first epoch is the counter-check: no frontal lead and no hum at either
    // frequency.
    plain.Next(30, out);
    EXPECT_TRUE(plain.Frontal().empty());
    for (int f = 0; f < 2; ++f) EXPECT_LT(ToneAmplitude(out[kChin].data(), out[kChin].size(), f ? 60 : 50), 15);
  }
}
