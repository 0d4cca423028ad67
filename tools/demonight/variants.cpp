#include "variants.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "rng.h"

namespace demonight {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = kBaseRate;
constexpr int kBreathRate = 50;
constexpr double kEogFade = 0.7;  // s: the eye leads' coupling time constant

enum ChannelIndex { kC3, kC4, kO1, kO2, kLOC, kROC, kChin, kECG, kFlow, kPressure, kThorax, kAbdomen, kSpO2,
                    kPulse, kPosition, kLegL, kLegR, kSnore, kEvent };
const char* const kEegLabels[] = {"C3-A2", "C4-A1", "O1-A2", "O2-A1"};

bool Asleep(Stage s) { return s == S1 || s == S2 || s == S3 || s == S4 || s == REM; }
bool Deep(Stage s) { return s == S3 || s == S4; }
double Tenth(double t) { return std::round(t * 10) / 10; }

// Graphoelements and other short patterns, each added to the channels by its weight.
enum WaveKind : uint8_t { kSpindle, kKComplex, kSlowWave, kSawtooth, kVertex, kSaccade, kRolling, kPop, kSweat,
                          kTwitch, kKinds };
// Weights on C3, C4, O1, O2, LOC, ROC and the chin level. Frontal slow activity reaches the
// eye leads in phase; eye movements move the two eye leads in opposite directions.
constexpr float kWeights[kKinds][7] = {
    {1.0f, 0.95f, 0.35f, 0.35f, 0.1f, 0.1f, 0},  {1.0f, 1.0f, 0.5f, 0.5f, 0.45f, 0.45f, 0},
    {1.0f, 1.0f, 0.7f, 0.7f, 0.5f, 0.5f, 0},     {1.0f, 1.0f, 0.45f, 0.45f, 0.1f, 0.1f, 0},
    {1.0f, 1.0f, 0.3f, 0.3f, 0.2f, 0.2f, 0},     {0.03f, 0.03f, 0, 0, 1.0f, -1.0f, 0},
    {0.02f, 0.02f, 0, 0, 1.0f, -1.0f, 0},        {0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0},                       {0, 0, 0, 0, 0, 0, 1.0f},
};
// The frontal lead of a clinic night (F4): spindles weaker than centrally, K-complexes a
// little and slow waves much stronger (the sleeper's own ratio takes the slow waves' place),
// more of the eye movements. Row kFrontal of the rendered graphoelements.
constexpr int kFrontal = 7;
constexpr float kFrontalWeights[kKinds] = {0.7f, 1.15f, 1.0f, 1.0f, 0.9f, 0.12f, 0.1f, 0, 0, 0};

struct Wave {
  double t0, duration;
  WaveKind kind;
  int8_t channel;  // the one channel of a pop or a sweat sway
  float amp, freq;
};

// Unit-variance normal values from a table, drawn by a xorshift generator: the signals need
// hundreds of millions of them, and the plan's generator stays untouched by the signals.
class Noise {
 public:
  explicit Noise(uint64_t seed) : s_(seed | 1) {
    static const std::vector<float> table = [] {
      std::vector<float> t(65536);
      Rng r(0x5EEDull);
      for (size_t i = 0; i < t.size(); i += 2) {
        const double u = std::max(r.Uniform(), 1e-12), v = r.Uniform();
        const double m = std::sqrt(-2 * std::log(u));
        t[i] = float(m * std::cos(2 * kPi * v));
        t[i + 1] = float(m * std::sin(2 * kPi * v));
      }
      return t;
    }();
    table_ = table.data();
  }
  float Gauss() {
    s_ ^= s_ << 13, s_ ^= s_ >> 7, s_ ^= s_ << 17;
    return table_[s_ >> 48];
  }
  double Uniform() {
    s_ ^= s_ << 13, s_ ^= s_ >> 7, s_ ^= s_ << 17;
    return double(s_ >> 11) * (1.0 / 9007199254740992.0);
  }

 private:
  uint64_t s_;
  const float* table_;
};

// 1/f noise of unit variance at 200 Hz (three first-order sections, flat to about 0.1 Hz).
struct Pink {
  double b0 = 0, b1 = 0, b2 = 0;
  double Step(double w) {
    b0 = 0.99765 * b0 + w * 0.0990460;
    b1 = 0.96300 * b1 + w * 0.2965164;
    b2 = 0.57000 * b2 + w * 1.0526913;
    return (b0 + b1 + b2 + w * 0.1848) * 0.335;
  }
};

// A narrow band of noise around one frequency: the rhythms wax and wane by themselves.
struct Resonator {
  double a1 = 0, a2 = 0, g = 0, y1 = 0, y2 = 0;
  void Tune(double freq, double bandwidth) {
    const double r = std::exp(-kPi * bandwidth / kRate);
    a1 = 2 * r * std::cos(2 * kPi * freq / kRate), a2 = -r * r;
    const double var = (1 - a2) / ((1 + a2) * ((1 - a2) * (1 - a2) - a1 * a1));
    g = 1 / std::sqrt(var);
  }
  double Step(double w) {
    const double y = a1 * y1 + a2 * y2 + g * w;
    y2 = y1, y1 = y;
    return y;
  }
};

// The background of one epoch: rms amplitudes in uV (alpha on the occipital leads).
struct Look {
  float pink, brown, alpha, theta, beta, chin;
};

Look StageLook(Stage s, bool eyesOpen) {
  switch (s) {
    case W: return eyesOpen ? Look{5, 3, 3.5f, 3, 5, 16} : Look{5, 3, 19, 3, 3, 12};
    case S1: return {6, 5, 2.5f, 9, 2, 7};
    case S2: return {7, 8, 0.8f, 6, 1.5f, 5};
    case S3: return {7.5f, 10, 0.5f, 5, 1.2f, 4.5f};
    case S4: return {8, 11, 0.5f, 4, 1, 4};
    case REM: return {5.5f, 4, 2.5f, 7, 2.5f, 1.2f};
    case MT: return {12, 8, 8, 8, 5, 30};
  }
  return {};
}

// The respiratory nights' background: as loud as sleep EEG is in each stage over the theta,
// alpha and beta bands, N2 louder than wake, N1 and REM, and deep sleep about twice as loud
// as N2 (its slow waves come with strong theta).
Look RespiratoryLook(Stage s, bool eyesOpen) {
  switch (s) {
    case S1: return {5, 5, 2.5f, 6, 2, 7};
    case S2: return {8, 8, 0.8f, 9, 1.5f, 5};
    case S3: return {8.5f, 10, 0.5f, 24, 1.2f, 4.5f};
    case S4: return {9, 11, 0.5f, 28, 1, 4};
    case REM: return {5, 4, 2.5f, 5, 2.5f, 1.2f};
    default: return StageLook(s, eyesOpen);
  }
}

// The hypnogram: sleep onset latency, cycles of about ninety minutes with deep sleep early
// and REM growing towards the morning, brief awakenings, and a final awakening.
std::vector<Stage> Hypnogram(Rng& rng, size_t epochs, bool fragmented) {
  std::vector<Stage> out;
  auto add = [&](Stage s, double minutes) {
    for (int i = 0, n = std::max(1, int(std::lround(minutes * 2))); i < n; ++i) out.push_back(s);
  };
  add(W, fragmented ? rng.Range(4, 14) : rng.Range(8, 24));
  for (int cycle = 0; out.size() < epochs; ++cycle) {
    const size_t begin = out.size();
    const double length = rng.Range(82, 102);
    add(S1, fragmented ? rng.Range(3, 8) : rng.Range(1.5, 6));
    add(S2, cycle == 0 ? rng.Range(8, 16) : rng.Range(12, 24));
    const double f = fragmented ? 0.5 : 1.0;
    if (cycle == 0) add(S3, rng.Range(3, 7)), add(S4, f * rng.Range(18, 32)), add(S3, rng.Range(2, 4));
    else if (cycle == 1) add(S3, rng.Range(3, 6)), add(S4, f * rng.Range(8, 18)), add(S3, rng.Range(1, 3));
    else if (cycle == 2) add(S3, f * rng.Range(3, 8));
    else if (rng.Chance(0.3)) add(S3, f * rng.Range(1, 4));
    const double rem = std::min(40.0, (cycle == 0 ? rng.Range(5, 12) : 11 + 6.5 * cycle + rng.Range(-3, 4)));
    const double used = double(out.size() - begin) / 2;
    add(S2, std::max(5.0, length - used - rem));
    if (rng.Chance(0.25)) add(S1, 1);
    add(REM, rem);
    if (rng.Chance(fragmented ? 0.8 : 0.55)) {
      if (rng.Chance(0.3)) add(MT, 0.5);
      add(W, rng.Range(1, fragmented ? 5 : 3));
      add(S1, rng.Range(1, 3));
    }
  }
  out.resize(epochs);
  // Brief awakenings in the sleep period: W epochs and one or two of S1 before sleep resumes.
  const size_t first = size_t(std::find_if(out.begin(), out.end(), Asleep) - out.begin());
  const double chance = fragmented ? 0.07 : 0.012;
  for (size_t e = first + 20; e + 24 < epochs; ++e) {
    if ((out[e] == S2 || out[e] == REM || out[e] == S1) && rng.Chance(chance)) {
      const int w = rng.Int(1, fragmented ? 3 : 1), n = rng.Int(1, 2);
      for (int k = 0; k < w; ++k) out[e + size_t(k)] = W;
      for (int k = 0; k < n; ++k) out[e + size_t(w + k)] = S1;
      e += size_t(w + n) + 6;
    }
  }
  // The night ends awake.
  if (epochs > 240) {
    const size_t tail = size_t(rng.Int(10, 24));
    for (size_t i = epochs - tail; i < epochs; ++i) out[i] = W;
  }
  return out;
}

}  // namespace

struct VariantSource::State {
  State(uint64_t seed, int64_t seconds, Variant variant)
      : rng(seed * 31 + uint64_t(variant)), noise(seed * 0x2545F4914F6CDD1Dull + 77), total(seconds),
        fragmented(variant == Variant::kFragmented), respiratory(IsRespiratory(variant)) {}

  Rng rng;
  Noise noise;
  int64_t total;
  bool fragmented;
  bool respiratory;
  bool clinic = false;  // a clinic's respiratory night (Night's clinic)
  int64_t now = 0;
  std::vector<Stage> stages;
  std::vector<Look> looks;  // per epoch
  // Envelopes at 10 Hz.
  std::vector<float> flowAmp, thoraxAmp, abdomenAmp, abdomenSign, flatten, arousal, legL, legR, move, hrAdd, snore;
  std::vector<float> slowing;  // the respiratory nights: theta raised by this share before an arousal
  std::vector<float> cardiac;  // the clinic nights: the heart's beat on the belts while they are still
  std::vector<float> spo2;       // per second, whole percent as the oximeter reports it
  std::vector<float> spo2Fine;   // the respiratory nights: at 10 Hz in tenths of a percent
  std::vector<int8_t> position;  // per second: index into Positions()
  std::vector<uint8_t> busy;     // per 10 Hz slot: a respiratory event or an arousal is there
  std::vector<Wave> waves, sways;
  size_t waveCursor = 0;
  std::vector<std::pair<int64_t, int16_t>> codes;
  size_t codeCursor = 0;
  // Subject.
  double alphaFreq = 10, breathPeriod = 4, hrBase = 60, spo2Base = 96, snorer = 0;
  float arousalHr = 9.f;  // bpm the heart speeds up by in an arousal
  // The respiratory nights plan every breath (its start and depth), so that their events can
  // begin and end between two breaths, as real ones do.
  std::vector<double> breathAt;
  std::vector<float> breathGainAt;
  size_t breathCursor = 0;
  // Signal state.
  Pink pink[6];
  double brown[2] = {};
  Resonator alphaR, thetaR, betaR, remAlphaR;
  double lev[6] = {};  // smoothed pink, brown, alpha, theta, beta, chin
  double slowLev = 0, arLev = 0, wax = 1, waxTarget = 1, eog[2] = {}, moveSwing = 0;
  double breathPh = 0, breathGain = 1, period = 4, flowS = 1, thorS = 1, abdS = 1, signS = 1, flatS = 0;
  double beatPh = 0, hr = 60;
  double cardPh = 0, cardS = 0;  // the beat on the belts (clinic nights)
  double tr[8][kRate] = {};  // C3, C4, O1, O2, LOC, ROC, chin level, frontal
  float ecgTable[1024] = {};
  // A clinic night's sleeper: its own spindle, K-complex and slow-wave amplitudes over the
  // adult range, frontal slow waves stronger than central ones, sweat drift and mains hum on
  // some epochs. Drawn by a generator of its own, so that the night's plan (stages and
  // events) is the one the same seed gives without it. Off for the other nights.
  struct Sleeper {
    bool on = false;
    double spindle = 0;   // uV, the spindles' sigma-band envelope peak
    double kcomplex = 0;  // uV peak to peak, centrally
    double slowWave = 0;  // uV peak to peak, frontally
    double frontal = 1;   // frontal slow waves over central ones
    double humFreq = 0, humEeg = 0, humChin = 0;  // uV in the stretches with hum
    double humFloor = 0;                          // uV on the same leads the rest of the night
    std::vector<std::pair<double, double>> hum;   // the stretches with hum, [from, to) in seconds
  } sleeper;
  Pink frontalPink;
  std::vector<int16_t> frontal;  // the frontal lead of the last seconds generated

  size_t Slot(double t) const { return size_t(std::clamp<double>(t * 10, 0, double(flowAmp.size() - 1))); }
  Stage StageAt(double t) const {
    const size_t e = size_t(std::max(0.0, t) / kEpoch);
    return e < stages.size() ? stages[e] : W;
  }
  bool SleepOver(double t0, double t1) const {
    if (t0 < 0 || t1 >= double(total)) return false;
    for (double t = t0; t < t1 + kEpoch; t += kEpoch)
      if (!Asleep(StageAt(std::min(t, t1)))) return false;
    return true;
  }
  // Asleep in one stage throughout: arousals and breathing events keep clear of stage changes,
  // so that what they change is measured against that stage's own background.
  bool Steady(double t0, double t1) const {
    if (!SleepOver(t0, t1)) return false;
    const Stage s = StageAt(t0);
    for (double t = t0; t < t1 + kEpoch; t += kEpoch)
      if (StageAt(std::min(t, t1)) != s) return false;
    return true;
  }
  bool Free(double t0, double t1) const {
    for (size_t i = Slot(t0); i <= Slot(t1); ++i)
      if (busy[i]) return false;
    return true;
  }
  void Mark(double t0, double t1) {
    for (size_t i = Slot(t0); i <= Slot(t1); ++i) busy[i] = 1;
  }
  static void Set(std::vector<float>& v, double t0, double t1, float value) {
    const size_t a = size_t(std::max(0.0, t0 * 10)), b = size_t(std::max(0.0, t1 * 10));
    for (size_t i = a; i < b && i < v.size(); ++i) v[i] = value;
  }
  static void Raise(std::vector<float>& v, double t0, double t1, float value) {
    const size_t a = size_t(std::max(0.0, t0 * 10)), b = size_t(std::max(0.0, t1 * 10));
    for (size_t i = a; i < b && i < v.size(); ++i) v[i] = std::max(v[i], value);
  }
};

namespace {

using State = VariantSource::State;

void Add(std::vector<Event>& events, const char* kind, double start, double duration, std::string detail, int code) {
  events.push_back({kind, Tenth(start), Tenth(duration), std::move(detail), code});
}

void AddWave(State& m, double t0, double duration, WaveKind kind, float amp, float freq, int channel = -1) {
  if (t0 < 0 || t0 >= double(m.total)) return;
  (kind == kSweat ? m.sways : m.waves).push_back({t0, duration, kind, int8_t(channel), amp, freq});
}

// A graphoelement's amplitude: the plain nights' draw `drawn` out of [lo, hi], or a clinic
// sleeper's own level `own` spread by that draw over 0.75-1.25 of it.
double SleeperAmp(const State& m, double own, double drawn, double lo, double hi) {
  return m.sleeper.on ? own * (0.75 + 0.5 * (drawn - lo) / (hi - lo)) : drawn;
}

// An arousal: the EEG shifts to alpha and beta, chin tone and heart rate rise.
void Arouse(State& m, std::vector<Event>& events, double t0, double duration, const char* why) {
  t0 = Tenth(t0), duration = Tenth(duration);
  State::Raise(m.arousal, t0, t0 + duration, 1.f);
  // Sleep deepens before an arousal ends it: the theta of the twenty seconds before doubles,
  // as in the slow bursts that lead into a shift, and in the slowing through an obstructed
  // breathing event.
  if (m.respiratory) State::Raise(m.slowing, t0 - 20, t0, 1.f);
  State::Raise(m.hrAdd, t0, t0 + duration + 5, m.arousalHr);
  m.Mark(t0 - 10, t0 + duration);
  Add(events, "arousal", t0, duration, why, 8);
}

struct Breathing {
  double start, duration;
  int kind;  // 3 obstructive, 4 central, 5 mixed, 6 hypopnoea
  double depth;  // intended desaturation
  bool arousal;
};

// Respiratory events with their recovery breaths and arousals; the desaturations follow
// once the whole oximetry curve is known.
std::vector<Breathing> PlaceBreathing(State& m, std::vector<Event>& events) {
  Rng& rng = m.rng;
  std::vector<Breathing> placed;
  const double total = double(m.total);
  for (double t = 300; t < total - 180;) {
    const Stage s = m.StageAt(t);
    if (!Asleep(s)) {
      t += 10;
      continue;
    }
    const bool supine = m.position[size_t(t)] == 2;
    double skip = Deep(s) ? 0.75 : s == S1 ? 0.3 : 0;
    if (!supine) skip = 1 - (1 - skip) * 0.55;
    if (!m.fragmented) skip = 0;
    const double u = rng.Uniform();
    int kind = m.fragmented ? (u < 0.45 ? 3 : u < 0.75 ? 6 : u < 0.87 ? 4 : 5) : (u < 0.3 ? 4 : u < 0.85 ? 6 : 3);
    if (!m.fragmented && s == S1 && rng.Chance(0.5)) kind = 4;  // sleep-onset central pauses
    const double longer = s == REM ? 1.35 : 1.0;
    const double duration = Tenth((kind == 4 ? rng.Range(10.5, 22) : rng.Range(12, 36)) * longer);
    if (rng.Chance(skip) || !m.Steady(t - 15, t + duration + 16) || !m.Free(t - 5, t + duration + 16)) {
      t += rng.Range(8, 20);
      continue;
    }
    Breathing b{Tenth(t), duration, kind, 0, false};
    const double end = b.start + duration;
    const float flow = float(rng.Range(0.02, 0.06));
    if (kind == 3) {  // flow stops, effort goes on against the closed airway and grows
      State::Set(m.flowAmp, b.start, end, flow);
      for (double x = b.start; x < end; x += 0.1) State::Set(m.thoraxAmp, x, x + 0.1, float(0.8 + 0.5 * (x - b.start) / duration));
      State::Set(m.abdomenAmp, b.start, end, 1.1f);
      State::Set(m.abdomenSign, b.start, end, -1.f);
      b.depth = rng.Range(3, 8) * longer;
    } else if (kind == 4) {  // neither flow nor effort
      State::Set(m.flowAmp, b.start, end, flow);
      State::Set(m.thoraxAmp, b.start, end, 0.03f);
      State::Set(m.abdomenAmp, b.start, end, 0.03f);
      b.depth = m.fragmented ? rng.Range(3, 6) : rng.Range(0.5, 4.5);
    } else if (kind == 5) {  // a central start, then obstructed efforts
      const double mid = Tenth(b.start + duration * rng.Range(0.3, 0.6));
      State::Set(m.flowAmp, b.start, end, flow);
      State::Set(m.thoraxAmp, b.start, mid, 0.03f);
      State::Set(m.abdomenAmp, b.start, mid, 0.03f);
      State::Set(m.thoraxAmp, mid, end, 1.1f);
      State::Set(m.abdomenAmp, mid, end, 1.15f);
      State::Set(m.abdomenSign, mid, end, -1.f);
      b.depth = rng.Range(4, 10) * longer;
    } else {  // reduced flow, flattened on the pressure signal
      const double v = rng.Uniform();
      const bool desat = v < 0.65, arousal = v < 0.25 || (v >= 0.65 && v < 0.85);
      State::Set(m.flowAmp, b.start, end, float(rng.Range(0.3, 0.58)));
      State::Set(m.thoraxAmp, b.start, end, float(rng.Range(0.55, 0.85)));
      State::Set(m.abdomenAmp, b.start, end, float(rng.Range(0.55, 0.85)));
      State::Set(m.flatten, b.start, end, 1.f);
      b.depth = desat ? rng.Range(3.2, 6.5) : rng.Range(0.3, 2.0);
      b.arousal = arousal;
    }
    if (kind != 6) b.arousal = rng.Chance(m.fragmented ? 0.8 : 0.5);
    // Recovery breaths, loud when the airway reopens.
    const double recovery = rng.Range(6, 11);
    State::Set(m.flowAmp, end, end + recovery, 1.6f);
    State::Set(m.thoraxAmp, end, end + recovery, 1.4f);
    State::Set(m.abdomenAmp, end, end + recovery, 1.4f);
    if (kind != 4) State::Raise(m.snore, end, end + recovery, 1.f);
    State::Set(m.hrAdd, b.start, end, -4.f);  // the heart slows while breathing stops
    m.Mark(b.start - 5, end + 12);
    const char* kinds[] = {"obstructive", "central", "mixed", "hypopnea"};
    if (kind != 6) Add(events, kinds[kind - 3], b.start, duration, "", kind);
    if (b.arousal) {
      const double a0 = end + rng.Range(-1, 1.5), ad = rng.Range(3, 12);
      Arouse(m, events, a0, ad, "respiratory");
      if (rng.Chance(0.35)) State::Raise(m.move, a0, a0 + rng.Range(1, 3), 0.5f);
    }
    placed.push_back(b);
    const bool pause = rng.Chance(m.fragmented ? 0.12 : 0.0);
    t = end + recovery + (m.fragmented ? (pause ? rng.Range(120, 600) : rng.Range(8, 40)) : rng.Range(900, 2700));
  }
  return placed;
}

// The oximeter: a subject baseline that drifts a little, each event's fall delayed by the
// circulation (20-30 s) and a recovery of 8-15 s, whole percent at 1 Hz.
void Oximetry(State& m, std::vector<Event>& events, const std::vector<Breathing>& placed) {
  Rng& rng = m.rng;
  const size_t n = size_t(m.total) + 1;
  std::vector<double> drop(n, 0.0);
  struct Desat {
    size_t index;
    double start, fall, rise;
  };
  std::vector<Desat> desats;
  for (size_t i = 0; i < placed.size(); ++i) {
    const Breathing& b = placed[i];
    const double lag = rng.Range(20, 30), fall = std::max(8.0, b.duration), rise = rng.Range(8, 15);
    const double d0 = b.start + lag;
    for (size_t s = size_t(std::ceil(d0)); s < n && double(s) < d0 + fall + rise; ++s) {
      const double x = double(s) - d0;
      const double v = x < fall ? b.depth * std::sqrt(x / fall) : b.depth * (1 - (x - fall) / rise);
      drop[s] = std::max(drop[s], v);
    }
    desats.push_back({i, Tenth(d0), fall, rise});
  }
  const double phase = rng.Range(0, 6.28);
  for (size_t s = 0; s < n; ++s) {
    const double base = m.spo2Base + 0.35 * std::sin(double(s) / 1500 + phase) - (m.StageAt(double(s)) == REM ? 0.3 : 0);
    m.spo2[s] = float(std::clamp(std::round(base - drop[s]), 60.0, 100.0));
  }
  // What the oximeter shows decides: the depth is the fall from the pre-event baseline.
  std::vector<double> depth(placed.size(), 0.0);
  for (const Desat& d : desats) {
    const size_t a = size_t(d.start);
    float before = 0, nadir = 100;
    for (size_t s = a >= 10 ? a - 10 : 0; s <= a && s < n; ++s) before = std::max(before, m.spo2[s]);
    for (size_t s = a; s < n && double(s) <= d.start + d.fall + 3; ++s) nadir = std::min(nadir, m.spo2[s]);
    depth[d.index] = double(before - nadir);
    if (before - nadir >= 3) {
      char text[8];
      std::snprintf(text, sizeof text, "%.0f", double(before - nadir));
      Add(events, "desaturation", d.start, d.fall + d.rise, text, 7);
    }
  }
  for (size_t i = 0; i < placed.size(); ++i) {
    const Breathing& b = placed[i];
    if (b.kind != 6) continue;
    const bool desat = depth[i] >= 3;
    if (!desat && !b.arousal) Add(events, "flow_reduction", b.start, b.duration, "unscored", 0);
    else Add(events, "hypopnea", b.start, b.duration, desat && b.arousal ? "desaturation arousal" : desat ? "desaturation" : "arousal", 6);
  }
}

bool IsBreathingEvent(const Event& e) {
  return e.kind == "obstructive" || e.kind == "central" || e.kind == "mixed" || e.kind == "hypopnea" ||
         e.kind == "flow_reduction";
}

}  // namespace

std::vector<int> LegMovementClasses(const std::vector<Event>& events) {
  std::vector<double> ends;
  std::vector<size_t> moves;
  for (size_t i = 0; i < events.size(); ++i) {
    if (IsBreathingEvent(events[i])) ends.push_back(events[i].start + events[i].duration);
    if (events[i].kind == "leg_movement") moves.push_back(i);
  }
  std::sort(ends.begin(), ends.end());
  std::stable_sort(moves.begin(), moves.end(), [&](size_t a, size_t b) { return events[a].start < events[b].start; });
  std::vector<int> cls(events.size(), -1);
  std::vector<size_t> candidates;
  for (size_t i : moves) {
    const double a = events[i].start, b = events[i].start + events[i].duration;
    auto it = std::lower_bound(ends.begin(), ends.end(), a - 0.5);
    cls[i] = it != ends.end() && *it <= b + 0.5 ? 2 : 0;
    if (cls[i] == 0 && events[i].duration >= 0.5 && events[i].duration <= 10) candidates.push_back(i);
  }
  for (size_t i = 0; i < candidates.size();) {
    size_t j = i + 1;
    while (j < candidates.size()) {
      const double gap = events[candidates[j]].start - events[candidates[j - 1]].start;
      if (gap < 5 || gap > 90) break;
      ++j;
    }
    if (j - i >= 4)
      for (size_t k = i; k < j; ++k) cls[candidates[k]] = 1;
    i = j;
  }
  return cls;
}

namespace {

// Whether a movement of [t, t + d] overlaps one of `moves` or comes within 0.5 s of it.
template <class Move>
bool ClinicLegOverlap(const std::vector<Move>& moves, double t, double d) {
  for (const Move& mv : moves)
    if (t < mv.start + mv.duration + 0.5 && mv.start < t + d + 0.5) return true;
  return false;
}

// Limb movements: series in light sleep and isolated ones; the detail tells which.
void LimbMovements(State& m, std::vector<Event>& events) {
  Rng& rng = m.rng;
  const double total = double(m.total);
  struct Move {
    double start, duration;
    int side;  // 0 left, 1 right, 2 both
  };
  std::vector<Move> moves;
  auto put = [&](double t, double amp) {
    const double d = Tenth(rng.Chance(0.8) ? rng.Range(0.5, 4) : rng.Range(4, 10));
    const int side = rng.Int(0, 2);
    t = Tenth(t);
    if (t < 0 || t + d >= total) return;
    const double right = side != 0 ? amp * rng.Range(0.7, 1.3) : 0;
    // A clinic night's truth scores as a technician does: movements of the two legs that overlap
    // or come within 0.5 s of each other are one movement, so a second one there is not made.
    if (m.clinic && ClinicLegOverlap(moves, t, d)) return;
    if (side != 1) State::Raise(m.legL, t, t + d, float(amp));
    if (side != 0) State::Raise(m.legR, t, t + d, float(right));
    moves.push_back({t, d, side});
  };
  // Some breathing events end with a kick.
  for (const Event& e : std::vector<Event>(events))
    if (IsBreathingEvent(e) && e.kind != "central" && rng.Chance(m.fragmented ? 0.2 : 0.1))
      put(e.start + e.duration + rng.Range(-0.4, 0.4), rng.Range(15, 50));
  const int series = m.fragmented ? rng.Int(4, 8) : rng.Int(1, 3);
  for (int s = 0, tries = 0; s < series && tries < 200; ++tries) {
    double t = rng.Range(1800, std::max(1900.0, total - 1800));
    if (m.StageAt(t) != S2) continue;
    const int count = rng.Int(4, m.fragmented ? 60 : 20);
    const double interval = rng.Range(15, 40);
    for (int k = 0; k < count && t < total - 20; ++k) {  // a series runs on through brief awakenings
      put(t, rng.Range(15, 70));
      if (rng.Chance(m.fragmented ? 0.35 : 0.15) && m.Steady(t - 12, t + 9) && m.Free(t - 12, t + 9)) Arouse(m, events, t + rng.Range(0, 1), rng.Range(3, 8), "limb");
      t += interval * rng.Range(0.8, 1.25);
    }
    ++s;
  }
  for (int k = 0, n = m.fragmented ? rng.Int(15, 35) : rng.Int(5, 15); k < n; ++k) put(rng.Range(60, total - 60), rng.Range(12, 60));
  const char* sides[] = {"L", "R", "both"};
  const size_t first = events.size();
  for (const Move& mv : moves) Add(events, "leg_movement", mv.start, mv.duration, sides[mv.side], 9);
  const std::vector<int> cls = LegMovementClasses(events);
  const char* classes[] = {" isolated", " periodic", " respiratory"};
  for (size_t i = first; i < events.size(); ++i) events[i].detail += classes[cls[i]];
}

// Position changes at awakenings, each with a movement artefact.
void PlacePositions(State& m, std::vector<Event>& events) {
  Rng& rng = m.rng;
  std::vector<double> awake;
  for (size_t e = 40; e + 20 < m.stages.size(); ++e)
    if ((m.stages[e] == W || m.stages[e] == MT) && Asleep(m.stages[e - 1])) awake.push_back(double(e * kEpoch) + rng.Range(3, 20));
  const int changes = m.fragmented ? rng.Int(5, 10) : rng.Int(3, 6);
  int current = 2;
  std::vector<double> times;
  for (int i = 0; i < changes; ++i) {
    if (awake.empty()) break;
    const double t = std::floor(awake[size_t(rng.Int(0, int(awake.size()) - 1))]);
    if (t < 60 || t >= double(m.total) - 60) continue;
    bool near = false;
    for (double u : times) near = near || std::fabs(u - t) < 300;
    if (near) continue;
    times.push_back(t);
  }
  std::sort(times.begin(), times.end());
  for (double t : times) {
    int next = current;
    while (next == current) next = rng.Int(1, 4);
    current = next;
    for (size_t s = size_t(t); s < m.position.size(); ++s) m.position[s] = int8_t(current);
    Add(events, "position", t, 0, Positions()[size_t(current)].label, 10);
    const double d = rng.Range(2, 8);
    State::Raise(m.move, t - 1, t - 1 + d, 1.f);
    m.Mark(t - 12, t + d + 10);
    Add(events, "artefact", t - 1, d, "movement", 0);
  }
  // Movement time epochs are movement throughout.
  for (size_t e = 0; e < m.stages.size(); ++e)
    if (m.stages[e] == MT) {
      const double t0 = double(e * kEpoch) + rng.Range(0, 4), d = rng.Range(18, 26);
      State::Raise(m.move, t0, t0 + d, 1.f);
      m.Mark(t0 - 12, t0 + d + 10);
      Add(events, "artefact", t0, d, "movement", 0);
    }
}

// Electrode pops and sweat sways on single leads.
void Artefacts(State& m, std::vector<Event>& events) {
  Rng& rng = m.rng;
  const double total = double(m.total);
  for (int k = 0, n = total > 1200 ? rng.Int(4, m.fragmented ? 20 : 12) : 0; k < n; ++k) {
    const double t = Tenth(rng.Range(60, total - 60)), tau = rng.Range(0.1, 0.5);
    const int c = rng.Int(0, 3);
    AddWave(m, t, tau * 5, kPop, float(rng.Range(120, 400) * (rng.Chance(0.5) ? 1 : -1)), float(tau), c);
    Add(events, "artefact", t, tau * 5, std::string("pop ") + kEegLabels[c], 0);
  }
  if (total > 5 * 3600) {
    for (int k = 0, n = rng.Int(1, 2); k < n; ++k) {
      const double t = Tenth(rng.Range(total * 0.55, total * 0.85)), d = Tenth(rng.Range(90, 400));
      const int c = rng.Int(0, 3);
      AddWave(m, t, d, kSweat, float(rng.Range(35, 90)), float(rng.Range(0.12, 0.35)), c);
      Add(events, "artefact", t, d, std::string("sweat ") + kEegLabels[c], 0);
    }
  }
}

// Spontaneous arousals at random in sleep, at least ten seconds of sleep before each.
void SpontaneousArousals(State& m, std::vector<Event>& events) {
  Rng& rng = m.rng;
  const double hours = double(m.total) / 3600;
  for (int k = 0, n = int(hours * (m.fragmented ? 10 : 7)); k < n; ++k) {
    const double t = rng.Range(300, double(m.total) - 60), d = rng.Range(3, 13);
    if (!m.Steady(t - 12, t + d + 2) || !m.Free(t - 12, t + d + 3)) continue;
    Arouse(m, events, t, d, "spontaneous");
    if (rng.Chance(0.2)) State::Raise(m.move, t, t + rng.Range(1, 3), 0.6f);
  }
}

// Slow waves of an epoch: runs of waves of 0.5-2 Hz above 75 uV covering `cover` of it,
// with a few lower waves between them.
void SlowWaves(State& m, double t0, double cover, double amp) {
  Rng& rng = m.rng;
  // A clinic sleeper's slow waves are its own (frontal amplitude about 120 uV over the plain
  // nights' draw), central ones weaker by its frontal ratio, every wave of a run above 80 uV
  // frontally.
  const double central = m.sleeper.on ? m.sleeper.slowWave / 120 / m.sleeper.frontal : 1.0;
  const double floor = m.sleeper.on ? 80 / m.sleeper.frontal : 90.0;
  const int runs = rng.Int(1, cover > 0.5 ? 3 : 4);
  const double wave = kEpoch * cover, gap = kEpoch - wave;
  std::vector<double> w(static_cast<size_t>(runs)), g(static_cast<size_t>(runs) + 1);
  double ws = 0, gs = 0;
  for (double& x : w) ws += (x = rng.Range(0.5, 1.5));
  for (double& x : g) gs += (x = rng.Range(0.3, 1.5));
  double t = t0;
  for (int r = 0; r < runs; ++r) {
    const double gapLen = gap * g[size_t(r)] / gs;
    for (double x = t; x + 1.8 < t + gapLen; x += 2.5)
      if (rng.Chance(0.3)) AddWave(m, x, rng.Range(0.7, 1.6), kSlowWave, float(rng.Range(30, 60) * central), 0);
    t += gapLen;
    const double end = t + wave * w[size_t(r)] / ws;
    while (t < end - 0.25) {
      const double p = std::min(rng.Range(0.6, 1.8), std::max(0.55, end - t + 0.2));
      AddWave(m, t, p, kSlowWave, float(std::max(floor, amp * central * rng.Range(0.8, 1.3))), 0);
      t += p;
    }
    t = end;
  }
}

// A run of saccades: the gaze jumps from side to side and comes back to the middle; each jump
// moves the two eye leads in opposite directions.
void Gaze(State& m, double at, int jumps, double lo, double hi, double minGap, double maxGap) {
  Rng& rng = m.rng;
  double gaze = 0;
  for (int k = 0; k <= jumps; ++k) {
    const double next = k == jumps ? 0 : rng.Range(lo, hi) * (gaze > 0 || (gaze == 0 && rng.Chance(0.5)) ? -1 : 1) / 2;
    const double rise = rng.Range(0.03, 0.08);
    AddWave(m, at, rise + 5 * kEogFade, kSaccade, float(next - gaze), float(rise));
    gaze = next;
    at += rng.Range(minGap, maxGap);
  }
}

// A clinic night's sleeper (State::Sleeper), from its own generator: spindles of 5-15 uV in
// the sigma envelope, K-complexes of 60-140 uV, frontal slow waves of 80-200 uV, 1.2-1.6
// times the central ones; sweat drift of 0.03-0.2 Hz on one or several EEG leads in a few
// stretches of sleep, and hum of the mains (50 or 60 Hz) on the EEG and the chin EMG in a few
// others (and 2-4 uV of it the rest of the night). The sweat stretches are
// artefacts of the truth.
void DrawSleeper(State& m, uint64_t seed, Variant variant, std::vector<Event>& events) {
  Rng rng(seed * 0x2545F4914F6CDD1Dull + 0x51EE9E7ull + uint64_t(variant) * 0x9E3779B97F4A7C15ull);
  State::Sleeper& p = m.sleeper;
  p.on = true;
  p.spindle = rng.Range(5, 15);
  p.kcomplex = rng.Range(60, 140);
  p.slowWave = rng.Range(80, 200);
  p.frontal = rng.Range(1.2, 1.6);
  p.humFreq = rng.Chance(0.5) ? 50 : 60;
  p.humEeg = rng.Range(2, 10);
  p.humChin = rng.Range(3, 12);
  p.humFloor = rng.Range(2.0, 4.0);
  const double total = double(m.total), hours = total / 3600;
  if (total < 1200) return;
  for (int k = 0, n = std::max(1, int(std::lround(hours * rng.Range(0.3, 0.7)))); k < n; ++k) {
    const double t = Tenth(rng.Range(600, total - 600)), d = Tenth(rng.Range(120, 900));
    const double freq = rng.Range(0.03, 0.2), amp = rng.Range(40, 150);
    // Sweat under several electrodes at once, or under one.
    const bool broad = rng.Chance(0.5);
    static const int kLeads[] = {kFrontal, 0, 1, 2, 3};
    static const char* const kLabels[] = {"F4", "C3-A2", "C4-A1", "O1-A2", "O2-A1"};
    const int one = rng.Int(0, 4);
    for (int l = 0; l < 5; ++l) {
      if (broad ? l > 2 : l != one) continue;
      AddWave(m, t, d, kSweat, float(amp * rng.Range(0.7, 1.0)), float(freq), kLeads[l]);
      Add(events, "artefact", t, d, std::string("sweat ") + kLabels[l], 0);
    }
  }
  for (int k = 0, n = std::max(1, int(std::lround(hours * rng.Range(0.4, 0.9)))); k < n; ++k) {
    const double t = std::floor(rng.Range(0, total - 60)), d = std::floor(rng.Range(60, 900));
    p.hum.push_back({t, t + d});
  }
}

// The graphoelements and eye movements of every epoch.
void Graphoelements(State& m) {
  Rng& rng = m.rng;
  const double spindleFreq = rng.Range(12, 14), spindleDensity = rng.Range(1.6, 3.2), kcDensity = rng.Range(0.4, 1.2);
  const double swAmp = rng.Range(100, 140);
  const size_t epochs = m.stages.size();
  size_t remRun = 0;
  for (size_t e = 0; e < epochs; ++e) {
    const Stage s = m.stages[e];
    const double t0 = double(e * kEpoch), night = t0 / double(m.total);
    remRun = s == REM ? remRun + 1 : 0;
    auto spindles = [&](double mean) {
      const int n = std::max(0, int(std::lround(mean + rng.Range(-1.2, 1.2))));
      for (int k = 0; k < n; ++k)
        AddWave(m, t0 + rng.Range(0, 28), rng.Range(0.5, 2.0), kSpindle, float(SleeperAmp(m, m.sleeper.spindle, rng.Range(15, 45), 15, 45)),
                float(std::clamp(spindleFreq + rng.Range(-1.2, 1.8), 11.0, 16.0)));
    };
    if (s == S2) {
      spindles(spindleDensity * (0.85 + 0.3 * night));
      const int kcs = std::max(0, int(std::lround(kcDensity * (1.2 - 0.5 * night) + rng.Range(-1, 1))));
      for (int k = 0; k < kcs; ++k) {
        const double at = t0 + rng.Range(0, 28.5), d = rng.Range(0.6, 1.3);
        AddWave(m, at, d, kKComplex, float(SleeperAmp(m, m.sleeper.kcomplex / 1.5, rng.Range(60, 170), 60, 170)), 0);
        if (rng.Chance(0.5))
          AddWave(m, at + d - 0.2, rng.Range(0.5, 1.2), kSpindle, float(SleeperAmp(m, m.sleeper.spindle * 0.8, rng.Range(12, 30), 12, 30)),
                  float(spindleFreq));
      }
      if (rng.Chance(0.5)) SlowWaves(m, t0, rng.Range(0.0, 0.08), swAmp * 0.85);
    } else if (s == S3 || s == S4) {
      spindles(0.7);
      const double early = 1.1 - 0.4 * night;
      SlowWaves(m, t0, s == S3 ? rng.Range(0.25, 0.45) : rng.Range(0.56, 0.85), swAmp * early);
    } else if (s == S1) {
      for (int k = 0, n = rng.Int(0, 3); k < n; ++k) AddWave(m, t0 + rng.Range(0, 29), rng.Range(0.2, 0.4), kVertex, float(rng.Range(40, 90)), 0);
      for (int k = 0, n = rng.Int(1, 3); k < n; ++k)
        AddWave(m, t0 + rng.Range(0, 25), rng.Range(3, 8), kRolling, float(rng.Range(50, 110) * (rng.Chance(0.5) ? 1 : -1)), float(rng.Range(0.15, 0.4)));
    } else if (s == REM) {
      // Phasic REM grows through a period and through the night.
      const double dense = std::min(1.0, 0.4 + 0.05 * double(remRun) + 0.5 * night);
      for (int b = 0, n = int(std::lround(rng.Range(0, 4) * dense)); b < n; ++b) {
        double at = t0 + rng.Range(0, 26);
        if (rng.Chance(0.6)) AddWave(m, at - rng.Range(1, 3), rng.Range(1.5, 4), kSawtooth, float(rng.Range(20, 45)), float(rng.Range(2, 5)));
        Gaze(m, at, rng.Int(2, 8), 60, 240, 0.3, 1.0);
      }
      for (int k = 0, n = rng.Int(0, 4); k < n; ++k) AddWave(m, t0 + rng.Range(0, 29.7), rng.Range(0.1, 0.25), kTwitch, float(rng.Range(8, 25)), 0);
    } else if (s == W) {
      const bool drowsy = e + 1 < epochs && m.stages[e + 1] == S1;
      if (drowsy)
        for (int k = 0, n = rng.Int(0, 2); k < n; ++k)
          AddWave(m, t0 + rng.Range(0, 25), rng.Range(3, 7), kRolling, float(rng.Range(40, 90)), float(rng.Range(0.15, 0.4)));
      for (int k = 0, n = rng.Int(1, 5); k < n; ++k) Gaze(m, t0 + rng.Range(0, 27), rng.Int(1, 3), 40, 180, 0.4, 1.5);
    }
  }
  auto byStart = [](const Wave& a, const Wave& b) { return a.t0 < b.t0; };
  std::stable_sort(m.waves.begin(), m.waves.end(), byStart);
  std::stable_sort(m.sways.begin(), m.sways.end(), byStart);
}

double Shape(const Wave& w, double x) {
  switch (w.kind) {
    case kSpindle: {
      const double env = std::sin(kPi * x / w.duration);
      return w.amp * env * env * std::sin(2 * kPi * w.freq * x);
    }
    case kKComplex: {
      // A sharp negative wave, then a slower positive one.
      const double u = x / w.duration;
      return u < 0.35 ? -w.amp * std::sin(kPi * u / 0.35) : 0.5 * w.amp * std::sin(kPi * (u - 0.35) / 0.65);
    }
    case kSlowWave: return -0.5 * w.amp * std::sin(2 * kPi * x / w.duration);
    case kSawtooth: {
      const double ph = std::fmod(x * w.freq, 1.0), env = std::sin(kPi * x / w.duration);
      return w.amp * env * (ph < 0.8 ? ph / 0.8 * 2 - 1 : 1 - (ph - 0.8) / 0.2 * 2);
    }
    case kVertex: return -w.amp * std::sin(kPi * x / w.duration);
    case kSaccade: {
      // A fast step of the gaze, which the eye leads' coupling lets fade.
      const double rise = w.freq;
      return x < rise ? w.amp * x / rise : w.amp * std::exp(-(x - rise) / kEogFade);
    }
    case kRolling: {
      const double env = std::sin(kPi * x / w.duration);
      return w.amp * env * std::sin(2 * kPi * w.freq * x);
    }
    case kPop: return w.amp * std::exp(-x / w.freq);
    case kSweat: return w.amp * std::sin(kPi * x / w.duration) * std::sin(2 * kPi * w.freq * x);
    case kTwitch: return w.amp * std::sin(kPi * x / w.duration);
    case kKinds: break;
  }
  return 0;
}

void Render(const Wave& w, double second, double (&tr)[8][kRate], double frontalSlow) {
  const double end = w.t0 + w.duration;
  int a = std::max(0, int(std::ceil((w.t0 - second) * kRate)));
  const int b = std::min(kRate, int(std::ceil((end - second) * kRate)));
  for (int i = a; i < b; ++i) {
    const double v = Shape(w, second + double(i) / kRate - w.t0);
    if (w.kind == kPop || w.kind == kSweat) {
      tr[w.channel][i] += v;
    } else {
      for (int c = 0; c < 7; ++c) tr[c][i] += kWeights[w.kind][c] * v;
      tr[kFrontal][i] += (w.kind == kSlowWave ? frontalSlow : kFrontalWeights[w.kind]) * v;
    }
  }
}

}  // namespace

namespace {

// ---- the respiratory nights ----

// The known-answer night's hypnogram: ten minutes awake, light sleep, deep sleep, light sleep,
// a REM period, a brief awakening, a last stretch of light sleep and the final awakening.
std::vector<Stage> KnownAnswerHypnogram(size_t epochs) {
  const std::pair<Stage, int> plan[] = {{W, 20},  {S1, 6},   {S2, 54}, {S3, 6}, {S4, 18},  {S3, 6},
                                        {S2, 50}, {REM, 30}, {W, 4},   {S1, 4}, {S2, 34}, {W, 8}};
  std::vector<Stage> out;
  for (const auto& [s, n] : plan) out.insert(out.end(), size_t(n), s);
  out.resize(epochs, W);
  return out;
}

// A day and a night from the evening on: the night, the day awake with a nap in the afternoon
// (about sixteen hours after the start), the evening awake.
std::vector<Stage> DayHypnogram(Rng& rng, size_t epochs, bool fragmented) {
  std::vector<Stage> out = Hypnogram(rng, std::min<size_t>(epochs, 1020), fragmented);
  out.resize(std::max(out.size(), std::min<size_t>(epochs, 1920 + size_t(rng.Int(0, 60)))), W);
  const std::pair<Stage, int> nap[] = {{S1, rng.Int(4, 8)}, {S2, rng.Int(30, 50)}, {S3, rng.Int(6, 14)},
                                       {S2, rng.Int(10, 24)}, {S1, 2}};
  for (const auto& [s, n] : nap) out.insert(out.end(), size_t(n), s);
  out.resize(epochs, W);
  return out;
}

// What a respiratory night plans: a breathing event or an SpO2 dip of its own.
enum PlanKind : int { kObstructive = 3, kCentral = 4, kMixed = 5, kHypopnea = 6, kReduction = 16, kIsolated = 17, kDrift = 18 };

struct Planned {
  double start, duration;
  int kind;
  double depth;  // the planned fall of SpO2 in percent
  bool arousal;
};

// A fall of SpO2: from `fall` to the nadir, held for `plateau`, back over `rise` seconds. The
// truth gives the middle of the plateau as the nadir's time.
struct Dip {
  double fall, nadir, plateau, rise, depth;
  Planned cause;
};

// Every breath of the night: its start (the end of the breath before) and its depth, each its
// own length as the stage allows.
void PlanBreaths(State& m) {
  Rng& rng = m.rng;
  for (double t = 0; t < double(m.total) + 20;) {
    const Stage s = m.StageAt(t);
    const double irregular = s == REM || s == W ? 0.2 : 0.06;
    m.breathAt.push_back(t);
    m.breathGainAt.push_back(float(1 + irregular * 0.6 * (2 * rng.Uniform() - 1)));
    t += m.breathPeriod * (1 + irregular * (2 * rng.Uniform() - 1));
  }
  m.breathAt.push_back(double(m.total) + 60);
}

// The breath boundary nearest t, or the first at or after t when `after`.
double BreathBoundary(const State& m, double t, bool after = false) {
  auto it = std::lower_bound(m.breathAt.begin(), m.breathAt.end(), t);
  if (it == m.breathAt.end()) return t;
  if (!after && it != m.breathAt.begin() && t - *(it - 1) < *it - t) --it;
  return Tenth(*it);
}

// A clinic night's hypopnoea on the thermistor, from a uniform draw: its amplitude falls by only
// 22-45 %, where the nasal pressure, which follows the square of the flow, falls by 39-70 %
// (the thermistor underreads a hypopnoea; the published rules score it on nasal pressure).
double ClinicThermistor(double u) { return 0.55 + 0.23 * u; }

// The beat of the heart on the belts of a clinic night while breathing has stopped (cardiogenic
// oscillation), with what little breath is left: together 4-5 % of their breathing RMS.
constexpr double kCardiacRms = 0.04;

// One planned event into the envelopes (flow, effort, snoring, heart rate, arousal) and its dip.
// Hypopnoeas and flow reductions become events once the oximeter shows their dip.
void Breathe(State& m, std::vector<Event>& events, Planned p, std::vector<Dip>& dips) {
  Rng& rng = m.rng;
  if (!m.breathAt.empty() && p.kind != kIsolated && p.kind != kDrift) {
    // Breathing stops after a breath and comes back with a new one; an event lasts 14 s at
    // least, so that it stays one however its edges are measured.
    const double start = BreathBoundary(m, p.start);
    double stop = BreathBoundary(m, start + p.duration);
    if (stop - start < 14) stop = BreathBoundary(m, start + 14, true);
    p.start = start, p.duration = Tenth(stop - start);
  }
  const double s = p.start, end = s + p.duration;
  if (p.kind == kIsolated || p.kind == kDrift) {
    // Shallower breathing, not enough to score, while SpO2 falls.
    State::Set(m.flowAmp, s, end, float(rng.Range(0.8, 0.9)));
    dips.push_back({s, end, rng.Range(1, 2), rng.Range(9, 14), p.depth, p});
    return;
  }
  const float flow = float(rng.Range(0.015, 0.05)), still = float(rng.Range(0.01, 0.02));
  if (p.kind == kObstructive) {  // flow stops, effort goes on against the closed airway and grows
    State::Set(m.flowAmp, s, end, flow);
    for (double x = s; x < end; x += 0.1) State::Set(m.thoraxAmp, x, x + 0.1, float(0.8 + 0.5 * (x - s) / p.duration));
    State::Set(m.abdomenAmp, s, end, 1.1f);
    State::Set(m.abdomenSign, s, end, -1.f);
  } else if (p.kind == kCentral) {  // neither flow nor effort
    State::Set(m.flowAmp, s, end, flow);
    State::Set(m.thoraxAmp, s, end, still);
    State::Set(m.abdomenAmp, s, end, still);
    if (m.clinic) State::Set(m.cardiac, s, end, 1.f);
  } else if (p.kind == kMixed) {  // no effort over most of it, then obstructed efforts
    const double mid = Tenth(s + std::min(0.6 * p.duration + 5.5, p.duration - 6));
    State::Set(m.flowAmp, s, end, flow);
    State::Set(m.thoraxAmp, s, mid, still);
    State::Set(m.abdomenAmp, s, mid, still);
    if (m.clinic) State::Set(m.cardiac, s, mid, 1.f);
    State::Set(m.thoraxAmp, mid, end, 1.1f);
    State::Set(m.abdomenAmp, mid, end, 1.15f);
    State::Set(m.abdomenSign, mid, end, -1.f);
  } else {  // reduced flow, flattened on the pressure signal, reduced effort
    State::Set(m.flowAmp, s, end, float(m.clinic ? ClinicThermistor(rng.Uniform()) : rng.Range(0.35, 0.55)));
    State::Set(m.thoraxAmp, s, end, float(rng.Range(0.55, 0.8)));
    State::Set(m.abdomenAmp, s, end, float(rng.Range(0.55, 0.8)));
    State::Set(m.flatten, s, end, 1.f);
  }
  // Recovery breaths, loud when the airway reopens.
  const double recovery = rng.Range(6, 11);
  State::Set(m.flowAmp, end, end + recovery, 1.6f);
  State::Set(m.thoraxAmp, end, end + recovery, 1.4f);
  State::Set(m.abdomenAmp, end, end + recovery, 1.4f);
  if (p.kind != kCentral) State::Raise(m.snore, end, end + recovery, 1.f);
  State::Set(m.hrAdd, s, end, -4.f);  // the heart slows while breathing stops
  m.Mark(s - 5, end + 12);
  const char* kinds[] = {"obstructive", "central", "mixed"};
  if (p.kind <= kMixed) Add(events, kinds[p.kind - kObstructive], s, p.duration, "", p.kind);
  if (p.arousal) Arouse(m, events, end + rng.Range(-0.5, 1.5), rng.Range(5, 10), "respiratory");
  // The circulation delays the oximeter: the fall starts well into the event and the nadir
  // comes 12-25 s after its end.
  dips.push_back({s + std::min(rng.Range(12, 20), 0.8 * p.duration), end + rng.Range(12, 25), rng.Range(1, 2),
                  rng.Range(8, 14), p.depth, p});
}

// The oximeter at 10 Hz in tenths of a percent: the subject's baseline (drifting by `wander`)
// less the dips. (The respiratory nights keep it level: a baseline that creeps up after a dip
// moves the top of its recovery away from the nadir, and the dip no longer reads as one event.) A dip is a desaturation of the truth when the oximeter shows a fall of 3 % or
// more from the highest value of the ten seconds before it; a hypopnoea counts with such a fall
// or an arousal, and is a flow reduction otherwise.
void RenderOximetry(State& m, std::vector<Event>& events, const std::vector<Dip>& dips, double wander) {
  const size_t n = size_t(m.total) * 10 + 10;
  std::vector<double> drop(n, 0.0);
  for (const Dip& d : dips) {
    const double end = d.nadir + d.plateau + d.rise;
    for (size_t i = size_t(std::max(0.0, std::ceil(d.fall * 10))); i < n && double(i) / 10 < end; ++i) {
      const double t = double(i) / 10;
      const double v = t < d.nadir ? d.depth * (1 - std::cos(kPi * (t - d.fall) / (d.nadir - d.fall))) / 2
                       : t < d.nadir + d.plateau ? d.depth
                                                  : d.depth * (1 + std::cos(kPi * (t - d.nadir - d.plateau) / d.rise)) / 2;
      drop[i] = std::max(drop[i], v);
    }
  }
  const double phase = m.rng.Range(0, 6.28);
  m.spo2Fine.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const double base = m.spo2Base + wander * std::sin(double(i) / 15000 + phase);
    m.spo2Fine[i] = float(std::clamp(std::round((base - drop[i]) * 10) / 10, 60.0, 100.0));
  }
  for (const Dip& d : dips) {
    const size_t a = size_t(std::max(0.0, d.fall * 10));
    float before = 0, nadir = 100;
    for (size_t i = a >= 100 ? a - 100 : 0; i <= a && i < n; ++i) before = std::max(before, m.spo2Fine[i]);
    for (size_t i = a; i < n && double(i) <= (d.nadir + d.plateau + 3) * 10; ++i) nadir = std::min(nadir, m.spo2Fine[i]);
    const double depth = Tenth(double(before) - double(nadir));
    if (depth >= 3) {
      char text[40];
      std::snprintf(text, sizeof text, "%.1f nadir %.1f", depth, Tenth(d.nadir + d.plateau / 2));
      Add(events, "desaturation", d.fall, d.nadir + d.plateau + d.rise - d.fall, text, 7);
    }
    const Planned& p = d.cause;
    if (p.kind != kHypopnea && p.kind != kReduction) continue;
    const bool desat = depth >= 3;
    if (!desat && !p.arousal) Add(events, "flow_reduction", p.start, p.duration, "unscored", 0);
    else Add(events, "hypopnea", p.start, p.duration, desat && p.arousal ? "desaturation arousal" : desat ? "desaturation" : "arousal", 6);
  }
}

// Leg movements, with the class their timing gives them in the detail.
struct Leg {
  double start, duration;
  int side;  // 0 left, 1 right, 2 both
};

void AddLegs(State& m, std::vector<Event>& events, const std::vector<Leg>& moves) {
  Rng& rng = m.rng;
  const char* sides[] = {"L", "R", "both"};
  const size_t first = events.size();
  for (const Leg& mv : moves) {
    const float amp = float(rng.Range(25, 55));
    if (mv.side != 1) State::Raise(m.legL, mv.start, mv.start + mv.duration, amp);
    if (mv.side != 0) State::Raise(m.legR, mv.start, mv.start + mv.duration, float(amp * rng.Range(0.8, 1.2)));
    Add(events, "leg_movement", mv.start, mv.duration, sides[mv.side], 9);
  }
  const std::vector<int> cls = LegMovementClasses(events);
  const char* classes[] = {" isolated", " periodic", " respiratory"};
  for (size_t i = first; i < events.size(); ++i) events[i].detail += classes[cls[i]];
}

void ChangePosition(State& m, std::vector<Event>& events, double t, int position, double until) {
  for (size_t s = size_t(t); s < m.position.size() && double(s) < until; ++s) m.position[s] = int8_t(position);
  Add(events, "position", t, 0, Positions()[size_t(position)].label, 10);
  const double d = m.rng.Range(2, 6);
  State::Raise(m.move, t - 1, t - 1 + d, 1.f);
  m.Mark(t - 12, t + d + 10);
  Add(events, "artefact", t - 1, d, "movement", 0);
}

// The known-answer night: in two hours 5 obstructive, 5 central and 5 mixed apnoeas and 5
// hypopnoeas with 4 % dips (those two with an arousal at their end, as the obstructive and
// mixed apnoeas have), 5 flow reductions with 1.5 % dips and no arousal (not scored), 5
// isolated desaturations, two series of five periodic limb movements, four isolated ones and
// one position change; the apnoeas' own dips stay under 3 %. Five minutes of clean light
// sleep before the first event are for the physiological calibration.
void PlanKnownAnswer(State& m, std::vector<Event>& events, Figures& figures) {
  Rng& rng = m.rng;
  m.spo2Base = 96;
  m.snorer = rng.Range(20, 35);
  m.arousalHr = 14.f;
  PlanBreaths(m);
  std::vector<double> slots;
  for (int k = 0; k < 10; ++k) slots.push_back(1150 + 120 * k);  // light sleep
  const long deep = long(slots.size());
  slots.push_back(2700), slots.push_back(2900);                    // deep sleep: isolated dips only
  for (int k = 0; k < 9; ++k) slots.push_back(3560 + 130 * k);     // light sleep
  for (int k = 0; k < 6; ++k) slots.push_back(4850 + 130 * k);     // REM
  for (int k = 0; k < 3; ++k) slots.push_back(6000 + 130 * k);     // light sleep
  std::vector<int> kinds;
  for (int kind : {kObstructive, kCentral, kMixed, kHypopnea, kReduction}) kinds.insert(kinds.end(), 5, kind);
  kinds.insert(kinds.end(), 3, kIsolated);
  for (size_t i = kinds.size() - 1; i > 0; --i) std::swap(kinds[i], kinds[size_t(rng.Int(0, int(i)))]);
  kinds.insert(kinds.begin() + deep, 2, kIsolated);
  std::vector<double> isolated = {3.5, 4.5, 5, 6, 8};
  for (size_t i = isolated.size() - 1; i > 0; --i) std::swap(isolated[i], isolated[size_t(rng.Int(0, int(i)))]);
  std::vector<Dip> dips;
  size_t nextIsolated = 0;
  for (size_t i = 0; i < slots.size(); ++i) {
    const double longer = m.StageAt(slots[i]) == REM ? 1.2 : 1.0;
    Planned p{Tenth(slots[i] + rng.Range(-8, 8)), 0, kinds[i], 0, false};
    switch (p.kind) {
      case kObstructive: p.duration = rng.Range(15, 28) * longer, p.depth = rng.Range(2, 2.6), p.arousal = true; break;
      case kCentral: p.duration = rng.Range(15, 22) * longer, p.depth = rng.Range(1.7, 2.4); break;
      case kMixed: p.duration = rng.Range(30, 36) * longer, p.depth = rng.Range(2.1, 2.7), p.arousal = true; break;
      case kHypopnea: p.duration = rng.Range(18, 30) * longer, p.depth = 4, p.arousal = true; break;
      case kReduction: p.duration = rng.Range(18, 30) * longer, p.depth = 1.5; break;
      default: p.duration = rng.Range(15, 25), p.depth = isolated[nextIsolated++]; break;
    }
    p.duration = Tenth(p.duration), p.depth = Tenth(p.depth);
    Breathe(m, events, p, dips);
  }
  // A last small dip, so that the oximeter's last recovery is followed by a fall as the others are.
  Breathe(m, events, {Tenth(6690 + rng.Range(0, 10)), 16, kDrift, 1.8, false}, dips);
  RenderOximetry(m, events, dips, 0);
  // Two series of five periodic limb movements in light sleep, four isolated movements.
  std::vector<Leg> moves;
  auto move = [&](double t) { moves.push_back({Tenth(t), Tenth(rng.Range(1, 3.5)), rng.Int(0, 2)}); };
  for (double t0 : {3330.0, 6400.0})
    for (double t = t0 + rng.Range(0, 8), k = 0; k < 5; ++k, t += rng.Range(22, 34)) move(t);
  for (double t : {2340.0, 2800.0, 4720.0, 6800.0}) move(t + rng.Range(-5, 5));
  AddLegs(m, events, moves);
  // On to the left side in the brief awakening.
  ChangePosition(m, events, std::floor(5755 + rng.Range(0, 10)), 4, double(m.total) + 1);
  figures.push_back({"calibration_start_s", 800});
  figures.push_back({"calibration_seconds", 300});
}

// A night planned for an AHI: obstructive, central and mixed apnoeas and hypopnoeas whose
// dips are 4 % or more (so that the 3 % and the 4 % rule count the same), spaced to give the
// index over total sleep time, with flow reductions that do not count, isolated dips,
// arousals, limb movements, position changes and artefacts as in the other nights.
void PlanApneaNight(State& m, std::vector<Event>& events, Figures& figures, int ahi, bool day) {
  Rng& rng = m.rng;
  const double total = double(m.total);
  m.arousalHr = 14.f;
  PlanBreaths(m);
  PlacePositions(m, events);
  if (day) {
    // Up and about in the long stretches awake; lying down five minutes before a nap.
    for (size_t a = 0; a < m.stages.size();) {
      size_t b = a;
      while (b < m.stages.size() && m.stages[b] == W) ++b;
      if (b - a > 120 && a > 0) {
        const double t0 = double(a * kEpoch) + 600, t1 = b < m.stages.size() ? double(b * kEpoch) - 300 : total;
        const int lying = m.position[size_t(t0)] == 0 ? 2 : m.position[size_t(t0)];
        ChangePosition(m, events, t0, 0, t1);
        if (t1 < total - 60) ChangePosition(m, events, t1, lying, total + 1);
      }
      a = std::max(b, a + 1);
    }
  }
  // The calibration's stretch: five minutes of steady sleep, kept free of events.
  double calibration = -1;
  for (double t = 300; t + 330 < total && calibration < 0; t += 30)
    if (m.Steady(t, t + 300) && m.Free(t, t + 300)) calibration = t;
  if (calibration >= 0) m.Mark(calibration - 20, calibration + 320);
  double sleep = 0;
  for (Stage s : m.stages) sleep += Asleep(s) ? kEpoch : 0;
  const int target = int(std::lround(ahi * sleep / 3600));
  std::vector<Dip> dips;
  int scored = 0;
  // Passes over the night until the count is reached, each denser than the one before; later
  // passes fill the room between the events already placed.
  for (int pass = 0; pass < 6 && scored < target; ++pass)
  for (double t = 300, interval = ahi > 0 ? std::pow(0.8, pass + 1) * 3600 / ahi : total; t < total - 180 && scored < target;) {
    const Stage s = m.StageAt(t);
    if (!Asleep(s)) {
      t += 10;
      continue;
    }
    const double u = rng.Uniform(), longer = s == REM ? 1.3 : 1.0;
    Planned p{Tenth(t), 0, u < 0.45 ? kObstructive : u < 0.75 ? kHypopnea : u < 0.87 ? kCentral : kMixed, 0, false};
    switch (p.kind) {
      case kObstructive: p.duration = rng.Range(14, 36), p.depth = rng.Range(2, 7) * longer, p.arousal = rng.Chance(0.8); break;
      case kCentral: p.duration = rng.Range(14, 26), p.depth = rng.Range(1.5, 4.5), p.arousal = rng.Chance(0.3); break;
      case kMixed: p.duration = rng.Range(30, 42), p.depth = rng.Range(3, 9) * longer, p.arousal = rng.Chance(0.8); break;
      default: p.duration = rng.Range(16, 36), p.depth = rng.Range(4.3, 6.5), p.arousal = rng.Chance(0.6); break;
    }
    // Dense nights have shorter events, as they do in the clinic (a mixed apnoea keeps the room
    // for both of its parts).
    const double dense = ahi > 40 && p.kind != kMixed ? 0.7 : 1.0;
    p.duration = Tenth(std::min(p.duration * longer * dense, 60.0)), p.depth = Tenth(p.depth);
    if (!m.SleepOver(t - 5, t + p.duration + 5) || !m.Free(t - 20, t + p.duration + 45)) {
      t += rng.Range(8, 20);
      continue;
    }
    Breathe(m, events, p, dips);
    ++scored;
    t = p.start + p.duration + std::max(30.0, interval * rng.Range(0.7, 1.3) - p.duration);
  }
  // Flow reductions with small dips and isolated dips, each where nothing else is.
  for (int k = 0, n = int(sleep / 3600 * 3); k < n; ++k) {
    const bool reduction = k % 3 != 2;
    const double t = Tenth(rng.Range(300, std::max(301.0, total - 180))), d = Tenth(rng.Range(16, 30));
    if (!m.Steady(t - 15, t + d + 16) || !m.Free(t - 15, t + d + 45)) continue;
    const Planned p{t, d, reduction ? kReduction : kIsolated, Tenth(reduction ? rng.Range(0.5, 1.8) : rng.Range(3.2, 5.5)), false};
    Breathe(m, events, p, dips);
    if (!reduction) m.Mark(t - 5, t + d + 40);
  }
  // A small dip after the last one, so that the oximeter's last recovery is followed by a fall
  // as the others are.
  double last = 0;
  for (const Dip& d : dips) last = std::max(last, d.nadir + d.plateau + d.rise);
  if (!dips.empty() && last + 100 < total) Breathe(m, events, {Tenth(last + 60), 16, kDrift, 2, false}, dips);
  SpontaneousArousals(m, events);
  RenderOximetry(m, events, dips, 0);
  LimbMovements(m, events);
  Artefacts(m, events);
  if (calibration >= 0) {
    figures.push_back({"calibration_start_s", calibration});
    figures.push_back({"calibration_seconds", 300});
  }
}

// The oximeter's time below 90 % in scored sleep, in minutes and as a share of total sleep time.
void TimeBelow90(const State& m, const std::vector<Stage>& stages, Figures& figures) {
  double below = 0, asleep = 0;
  for (size_t i = 0; i < m.spo2Fine.size() && i < size_t(m.total) * 10; ++i) {
    const size_t e = i / (10 * kEpoch);
    if (e >= stages.size() || !Asleep(stages[e])) continue;
    asleep += 0.1;
    if (m.spo2Fine[i] < 90) below += 0.1;
  }
  figures.push_back({"T90_min", below / 60});
  figures.push_back({"T90_pct", asleep > 0 ? 100 * below / asleep : 0});
}

// One 50-Hz step of the heart's beat on the belts, in breath units (a full breath's shape has an
// RMS of about 0.61): a sine at the heart rate, eased in and out with the envelope.
double Cardiogenic(State& m, size_t slot) {
  m.cardS += (m.cardiac[slot] - m.cardS) * 0.15;
  m.cardPh += m.hr / 60.0 / kBreathRate;
  m.cardPh -= std::floor(m.cardPh);
  return m.cardS * kCardiacRms * 0.61 * std::sqrt(2.0) * std::sin(2 * kPi * m.cardPh);
}

}  // namespace

VariantSource::VariantSource(uint64_t seed, int64_t seconds, Variant variant, std::vector<Stage>& stages,
                             std::vector<Event>& events, Figures& figures, int ahi, bool clinic)
    // The cut-short night is the known-answer night; only its hypnogram differs.
    : state_(std::make_unique<State>(seed, seconds, variant == Variant::kCutShort ? Variant::kKnownAnswer : variant)) {
  State& m = *state_;
  m.clinic = clinic && m.respiratory;
  Rng& rng = m.rng;
  const size_t epochs = size_t((seconds + kEpoch - 1) / kEpoch);
  const bool known = variant == Variant::kKnownAnswer || variant == Variant::kCutShort;
  if (!IsRespiratory(variant)) m.stages = Hypnogram(rng, epochs, m.fragmented);
  else if (known) m.stages = KnownAnswerHypnogram(epochs);
  else {
    ahi = ahi < 0 ? kDefaultAhi : std::min(ahi, kMaxAhi);
    m.fragmented = ahi >= 15;
    m.stages = variant == Variant::kDay ? DayHypnogram(rng, epochs, m.fragmented) : Hypnogram(rng, epochs, m.fragmented);
  }
  stages = m.stages;
  // The subject.
  m.alphaFreq = rng.Range(9, 11);
  m.breathPeriod = 60 / rng.Range(12.5, 17);
  m.hrBase = rng.Range(54, 66);
  m.spo2Base = m.fragmented ? rng.Range(94.2, 95.8) : rng.Range(95.6, 97.4);
  m.snorer = m.fragmented ? rng.Range(25, 50) : rng.Range(0, 8);
  const double scale = rng.Range(0.85, 1.2);
  m.looks.resize(epochs);
  for (size_t e = 0; e < epochs; ++e) {
    const bool open = m.stages[e] == W && rng.Chance(e + 30 < epochs ? 0.25 : 0.6);
    Look l = m.respiratory ? RespiratoryLook(m.stages[e], open) : StageLook(m.stages[e], open);
    const double j = scale * rng.Range(0.88, 1.12);
    l.pink *= float(j), l.brown *= float(j), l.alpha *= float(j * rng.Range(0.8, 1.2)), l.theta *= float(j), l.beta *= float(j);
    l.chin *= float(rng.Range(0.85, 1.15));
    m.looks[e] = l;
  }
  const size_t slots = size_t(seconds) * 10 + 10;
  for (auto* v : {&m.flowAmp, &m.thoraxAmp, &m.abdomenAmp, &m.abdomenSign}) v->assign(slots, 1.f);
  for (auto* v : {&m.flatten, &m.arousal, &m.legL, &m.legR, &m.move, &m.hrAdd, &m.snore, &m.slowing}) v->assign(slots, 0.f);
  m.cardiac.assign(slots, 0.f);
  m.busy.assign(slots, 0);
  m.spo2.assign(size_t(seconds) + 1, 96.f);
  m.position.assign(size_t(seconds) + 1, 2);  // supine at lights off

  if (known) {
    PlanKnownAnswer(m, events, figures);
  } else if (IsRespiratory(variant)) {
    PlanApneaNight(m, events, figures, ahi, variant == Variant::kDay);
  } else {
    PlacePositions(m, events);
    const std::vector<Breathing> placed = PlaceBreathing(m, events);
    SpontaneousArousals(m, events);
    Oximetry(m, events, placed);
    LimbMovements(m, events);
    Artefacts(m, events);
  }
  if (clinic) DrawSleeper(m, seed, variant, events);
  Graphoelements(m);
  // What a short night cannot hold is not part of it.
  events.erase(std::remove_if(events.begin(), events.end(),
                              [&](const Event& e) { return e.start < 0 || e.start >= double(seconds); }),
               events.end());
  for (Event& e : events) e.duration = std::min(e.duration, Tenth(double(seconds) - e.start));
  // Lights off and on are codes only, not part of the scored truth.
  std::vector<Event> coded = events;
  coded.push_back({"lights", 5, 0, "off", 1});
  if (seconds > 20) coded.push_back({"lights", double(seconds) - 5, 0, "on", 2});
  for (const Event& e : coded)
    if (e.code) m.codes.push_back({int64_t(std::llround(e.start * kRate)), int16_t(e.code)});
  std::stable_sort(m.codes.begin(), m.codes.end());
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.start < b.start; });
  // The heart beat's shape over one cycle.
  for (int i = 0; i < 1024; ++i) {
    const double bp = i / 1024.0;
    m.ecgTable[i] = float(1100 * std::exp(-std::pow((bp - 0.3) / 0.012, 2)) - 130 * std::exp(-std::pow((bp - 0.325) / 0.012, 2)) -
                          90 * std::exp(-std::pow((bp - 0.28) / 0.01, 2)) + 260 * std::exp(-std::pow((bp - 0.55) / 0.05, 2)) +
                          90 * std::exp(-std::pow((bp - 0.15) / 0.03, 2)));
  }
  m.alphaR.Tune(m.alphaFreq, 1.2);
  m.thetaR.Tune(rng.Range(5, 6.5), 2.5);
  m.betaR.Tune(rng.Range(18, 24), 6);
  m.remAlphaR.Tune(m.alphaFreq - 1.5, 1.5);
  m.period = m.breathPeriod;
  m.hr = m.hrBase + 10;
  const Look& l = m.looks.empty() ? StageLook(W, false) : m.looks[0];
  const double start[6] = {l.pink, l.brown, l.alpha, l.theta, l.beta, l.chin};
  std::copy(start, start + 6, m.lev);
  // The cut-short hypnogram ends before the recording does; the signals go on as they were.
  if (variant == Variant::kCutShort && stages.size() > kCutShortEpochs) stages.resize(kCutShortEpochs);
  if (IsRespiratory(variant)) TimeBelow90(m, stages, figures);
}

VariantSource::~VariantSource() = default;

void VariantSource::Next(int count, std::vector<std::vector<int16_t>>& out) {
  State& m = *state_;
  Noise& g = m.noise;
  const auto& ch = Channels();  // `out` comes sized for `count` seconds, all zeros
  const double dt = 1.0 / kRate;
  for (int sec = 0; sec < count; ++sec, ++m.now) {
    const double second = double(m.now);
    const size_t epoch = std::min(size_t(m.now / kEpoch), m.looks.size() - 1);
    const Stage stage = m.stages[epoch];
    const Look& look = m.looks[epoch];
    // The graphoelements of this second.
    for (auto& row : m.tr) std::fill(std::begin(row), std::end(row), 0.0);
    while (m.waveCursor < m.waves.size() && m.waves[m.waveCursor].t0 + 12 < second) ++m.waveCursor;
    for (size_t i = m.waveCursor; i < m.waves.size() && m.waves[i].t0 < second + 1; ++i)
      if (m.waves[i].t0 + m.waves[i].duration > second) Render(m.waves[i], second, m.tr, m.sleeper.frontal);
    for (const Wave& w : m.sways)
      if (w.t0 < second + 1 && w.t0 + w.duration > second) Render(w, second, m.tr, m.sleeper.frontal);
    const bool rem = stage == REM;
    const double target[6] = {look.pink, look.brown, look.alpha, look.theta, look.beta, look.chin};
    if (g.Uniform() < 0.5) m.waxTarget = 0.25 + 0.75 * g.Uniform();
    const size_t s0 = size_t(sec) * kRate;
    // A clinic night's mains hum in this second, if any.
    double humEeg = 0, humChin = 0;
    if (m.sleeper.on) {
      if (sec == 0) m.frontal.assign(size_t(count) * kRate, 0);
      humEeg = humChin = m.sleeper.humFloor;
      for (const auto& [from, to] : m.sleeper.hum)
        if (from <= second && second < to) humEeg = m.sleeper.humEeg, humChin = m.sleeper.humChin;
    }
    // EEG and EOG.
    for (int i = 0; i < kRate; ++i) {
      const size_t slot = m.Slot(second + i * dt);
      m.arLev += (m.arousal[slot] - m.arLev) * 0.03;
      for (int k = 0; k < 6; ++k) m.lev[k] += (target[k] - m.lev[k]) * 0.0015;
      m.wax += (m.waxTarget - m.wax) * 0.004;
      const double ar = m.arLev, mv = m.move[slot];
      const double alpha = ((rem ? 0 : m.lev[2] * m.wax) + 14 * ar) * m.alphaR.Step(g.Gauss());
      const double remAlpha = rem ? m.lev[2] * m.remAlphaR.Step(g.Gauss()) : 0;
      m.slowLev += (m.slowing[slot] - m.slowLev) * 0.002;
      const double theta = m.lev[3] * (1 + m.slowLev) * (1 - 0.5 * ar) * m.thetaR.Step(g.Gauss());
      const double beta = (m.lev[4] + 4 * ar) * m.betaR.Step(g.Gauss());
      for (int b = 0; b < 2; ++b) m.brown[b] = 0.992 * m.brown[b] + 0.126 * g.Gauss();
      m.moveSwing = 0.98 * m.moveSwing + g.Gauss() * 12;
      const double central = m.lev[0] * m.pink[4].Step(g.Gauss()) + m.lev[1] * m.brown[0] + theta + beta + 0.25 * alpha + remAlpha;
      const double occipital =
          m.lev[0] * m.pink[5].Step(g.Gauss()) + 0.8 * m.lev[1] * m.brown[1] + 0.6 * theta + beta + alpha + remAlpha;
      const double artefact = mv * m.moveSwing;
      const double hum = humEeg > 0 || humChin > 0 ? std::sin(2 * kPi * m.sleeper.humFreq * i * dt) : 0.0;
      for (int c = 0; c < 4; ++c) {
        const double own = 0.45 * m.lev[0] * m.pink[c].Step(g.Gauss()) + mv * 35 * g.Gauss();
        const double v = (c < 2 ? central : occipital) + own + m.tr[c][i] + artefact + humEeg * hum;
        out[size_t(c)][s0 + size_t(i)] = Digital(v, ch[size_t(c)]);
      }
      if (m.sleeper.on) {
        // The frontal lead: the central background with more of its slow part and less
        // alpha, its own noise, the frontal graphoelements.
        const double own = 0.45 * m.lev[0] * m.frontalPink.Step(g.Gauss()) + mv * 35 * g.Gauss();
        const double v = central + 0.15 * m.lev[1] * m.brown[0] - 0.1 * alpha + own + m.tr[kFrontal][i] + artefact + humEeg * hum;
        m.frontal[s0 + size_t(i)] = Digital(v, ch[kC4]);
      }
      for (int e = 0; e < 2; ++e) {
        m.eog[e] = 0.96 * m.eog[e] + g.Gauss() * 1.2;
        const double v = 0.2 * central + m.tr[kLOC + e][i] + m.eog[e] + artefact * 1.5 + mv * 30 * g.Gauss();
        out[size_t(kLOC + e)][s0 + size_t(i)] = Digital(v, ch[size_t(kLOC + e)]);
      }
      const double chin = m.lev[5] + ar * (rem ? 9 : 6) + m.tr[6][i] + mv * 45;
      out[kChin][s0 + size_t(i)] = Digital(g.Gauss() * chin + humChin * hum, ch[kChin]);
    }
    // Breathing at 50 Hz, each breath its own length and depth.
    double breath[kBreathRate];
    const double irregular = rem || stage == W ? 0.2 : 0.06;
    const int pos = m.position[std::min(size_t(m.now), m.position.size() - 1)];
    for (int i = 0; i < kBreathRate; ++i) {
      const double t = second + double(i) / kBreathRate;
      const size_t slot = m.Slot(t);
      if (!m.breathAt.empty()) {
        while (m.breathCursor + 2 < m.breathAt.size() && m.breathAt[m.breathCursor + 1] <= t) ++m.breathCursor;
        const double a = m.breathAt[m.breathCursor], b = m.breathAt[m.breathCursor + 1];
        m.breathPh = std::clamp((t - a) / (b - a), 0.0, 1.0);
        m.breathGain = m.breathGainAt[m.breathCursor];
      } else {
        m.breathPh += 1.0 / (kBreathRate * m.period);
        if (m.breathPh >= 1) {
          m.breathPh -= 1;
          m.period = m.breathPeriod * (1 + irregular * (2 * g.Uniform() - 1));
          m.breathGain = 1 + irregular * 0.6 * (2 * g.Uniform() - 1);
        }
      }
      m.flowS += (m.flowAmp[slot] - m.flowS) * 0.15;
      m.thorS += (m.thoraxAmp[slot] - m.thorS) * 0.15;
      m.abdS += (m.abdomenAmp[slot] - m.abdS) * 0.15;
      m.signS += (m.abdomenSign[slot] - m.signS) * 0.2;
      m.flatS += (m.flatten[slot] - m.flatS) * 0.1;
      auto shape = [](double p) {  // inspiration quicker than expiration
        p -= std::floor(p);
        return p < 0.4 ? std::sin(kPi * p / 0.4) : -0.75 * std::sin(kPi * (p - 0.4) / 0.6);
      };
      const double f = shape(m.breathPh);
      breath[i] = f;
      const size_t k = size_t(sec * kBreathRate + i);
      out[kFlow][k] = Digital(m.flowS * m.breathGain * f * 80 + g.Gauss() * 0.8, ch[kFlow]);
      const double p = f > 0 ? std::min(f, 1 - 0.45 * m.flatS) : f;
      out[kPressure][k] = Digital(m.flowS * m.breathGain * p * std::fabs(p) * 90 + g.Gauss() * 0.8, ch[kPressure]);
      const double beat = m.clinic ? Cardiogenic(m, slot) : 0.0;
      out[kThorax][k] = Digital(m.thorS * m.breathGain * shape(m.breathPh - 0.05) * 70 + 70 * beat + g.Gauss() * 0.8, ch[kThorax]);
      out[kAbdomen][k] =
          Digital(m.abdS * m.breathGain * m.signS * shape(m.breathPh - 0.08) * 60 + 60 * beat + g.Gauss() * 0.8, ch[kAbdomen]);
    }
    // Heart, legs and snoring at 200 Hz.
    const double hrTarget = m.hrBase + (stage == W ? 9 : stage == S1 ? 5 : rem ? 6 : Deep(stage) ? -3 : 0);
    const bool snoring = (stage == S2 || Deep(stage) || stage == S1) && (pos == 2 || m.fragmented);
    for (int i = 0; i < kRate; ++i) {
      const double t = second + i * dt;
      const size_t slot = m.Slot(t);
      const double f = breath[i / 4];
      m.hr += (hrTarget + m.hrAdd[slot] + 2.5 * f - m.hr) * 0.0008;
      m.beatPh += m.hr / 60.0 * dt;
      if (m.beatPh >= 1) m.beatPh -= 1;
      const double ecg = m.ecgTable[size_t(m.beatPh * 1024) & 1023] + g.Gauss() * 12 + m.move[slot] * 150 * g.Gauss();
      out[kECG][s0 + size_t(i)] = Digital(ecg, ch[kECG]);
      for (int leg = 0; leg < 2; ++leg) {
        const double act = (leg == 0 ? m.legL : m.legR)[slot];
        out[size_t(kLegL + leg)][s0 + size_t(i)] = Digital(g.Gauss() * (2.5 + act + m.move[slot] * 40), ch[size_t(kLegL + leg)]);
      }
      const double loud = std::min(1.0, m.flowS) * ((snoring ? m.snorer * (0.5 + 0.5 * m.flatS) : 0) + m.snore[slot] * m.snorer * 1.5);
      const double sn = (f > 0.25 ? loud : 0.05 * loud) * g.Gauss() + g.Gauss() * 2;
      out[kSnore][s0 + size_t(i)] = Digital(sn, ch[kSnore]);
    }
    for (int i = 0; i < 10; ++i) {
      const size_t k = size_t(sec * 10 + i);
      if (m.spo2Fine.empty()) out[kSpO2][k] = Digital(m.spo2[std::min(size_t(m.now), m.spo2.size() - 1)], ch[kSpO2]);
      else out[kSpO2][k] = Digital(m.spo2Fine[std::min(size_t(m.now) * 10 + size_t(i), m.spo2Fine.size() - 1)], ch[kSpO2]);
      out[kPulse][k] = Digital(std::round(m.hr), ch[kPulse]);
      out[kPosition][k] = Digital(Positions()[size_t(pos)].code, ch[kPosition]);
    }
    const int64_t first = m.now * kRate;
    while (m.codeCursor < m.codes.size() && m.codes[m.codeCursor].first < first + kRate) {
      const auto& [at, code] = m.codes[m.codeCursor++];
      if (at >= first) out[kEvent][s0 + size_t(at - first)] = code;
    }
  }
}

Night::Night(uint64_t seed, int64_t seconds, Variant variant) : Night(seed, seconds, variant, -1) {}

Night::Night(uint64_t seed, int64_t seconds, Variant variant, int ahi) : Night(seed, seconds, variant, ahi, false) {}

Night::Night(uint64_t seed, int64_t seconds, Variant variant, int ahi, bool clinic) : seconds_(seconds) {
  if (variant == Variant::kDefault) {
    *this = Night(seed, seconds);
    return;
  }
  variant_ = std::make_shared<VariantSource>(seed, seconds, variant, stages_, events_, figures_, ahi, clinic);
}

const std::vector<int16_t>& Night::Frontal() const {
  static const std::vector<int16_t> kNone;
  return variant_ ? variant_->Frontal() : kNone;
}

const std::vector<int16_t>& VariantSource::Frontal() const { return state_->frontal; }

bool ParseVariant(const std::string& name, Variant& out) {
  if (name == "realistic") return out = Variant::kRealistic, true;
  if (name == "fragmented") return out = Variant::kFragmented, true;
  if (name == "known-answer") return out = Variant::kKnownAnswer, true;
  if (name == "cut-short") return out = Variant::kCutShort, true;
  if (name == "apnea") return out = Variant::kApnea, true;
  if (name == "24h") return out = Variant::kDay, true;
  return false;
}

bool IsRespiratory(Variant v) {
  return v == Variant::kKnownAnswer || v == Variant::kCutShort || v == Variant::kApnea || v == Variant::kDay;
}

Indices ComputeIndices(const std::vector<Stage>& stages, const std::vector<Event>& events) {
  Indices x;
  size_t first = stages.size(), sleep = 0;
  for (size_t e = 0; e < stages.size(); ++e) {
    x.stageMin[stages[e]] += 0.5;
    if (Asleep(stages[e])) first = std::min(first, e), ++sleep;
  }
  x.timeInBedMin = double(stages.size()) / 2;
  x.totalSleepMin = double(sleep) / 2;
  x.sleepOnsetMin = double(first) / 2;
  size_t last = first;
  for (size_t e = first; e < stages.size(); ++e)
    if (Asleep(stages[e])) last = e;
  x.wasoMin = first < stages.size() ? double(last - first + 1 - sleep) / 2 : 0;
  x.efficiencyPct = x.timeInBedMin > 0 ? 100 * x.totalSleepMin / x.timeInBedMin : 0;
  auto inSleep = [&](const Event& e) {
    const size_t epoch = size_t(std::max(0.0, e.start) / kEpoch);
    return epoch < stages.size() && Asleep(stages[epoch]);
  };
  const std::vector<int> legs = LegMovementClasses(events);
  for (size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    if (e.kind == "leg_movement") {
      ++x.legMovements;
      if (inSleep(e) && legs[i] == 1) ++x.periodicLegMovements;
      continue;
    }
    if (!inSleep(e)) continue;
    if (e.kind == "obstructive") ++x.obstructive;
    else if (e.kind == "central") ++x.central;
    else if (e.kind == "mixed") ++x.mixed;
    else if (e.kind == "hypopnea") ++x.hypopneas;
    else if (e.kind == "arousal") ++x.arousals;
    else if (e.kind == "desaturation") {
      const double depth = std::strtod(e.detail.c_str(), nullptr);
      x.desaturations3 += depth >= 3, x.desaturations4 += depth >= 4;
    }
  }
  const double hours = x.totalSleepMin / 60;
  auto per = [&](int n) { return hours > 0 ? n / hours : 0.0; };
  const int apneas = x.obstructive + x.central + x.mixed;
  x.ahi = per(apneas + x.hypopneas), x.apneaIndex = per(apneas), x.hypopneaIndex = per(x.hypopneas);
  x.odi = per(x.desaturations3), x.odi4 = per(x.desaturations4), x.plmi = per(x.periodicLegMovements);
  x.arousalIndex = per(x.arousals);
  return x;
}

bool WriteIndices(const Night& night, const std::string& path) {
  const Indices x = ComputeIndices(night.stages(), night.events());
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "name,value\n");
  const struct {
    const char* name;
    double value;
  } rows[] = {{"time_in_bed_min", x.timeInBedMin},  {"total_sleep_time_min", x.totalSleepMin},
              {"sleep_onset_latency_min", x.sleepOnsetMin}, {"waso_min", x.wasoMin},
              {"sleep_efficiency_pct", x.efficiencyPct},     {"W_min", x.stageMin[W]},
              {"S1_min", x.stageMin[S1]},                    {"S2_min", x.stageMin[S2]},
              {"S3_min", x.stageMin[S3]},                    {"S4_min", x.stageMin[S4]},
              {"REM_min", x.stageMin[REM]},                  {"MT_min", x.stageMin[MT]},
              {"obstructive_apneas", double(x.obstructive)}, {"central_apneas", double(x.central)},
              {"mixed_apneas", double(x.mixed)},             {"hypopneas", double(x.hypopneas)},
              {"AHI", x.ahi},                                {"apnea_index", x.apneaIndex},
              {"hypopnea_index", x.hypopneaIndex},           {"desaturations_3pct", double(x.desaturations3)},
              {"ODI", x.odi},                                {"ODI4", x.odi4},
              {"arousals", double(x.arousals)},              {"arousal_index", x.arousalIndex},
              {"leg_movements", double(x.legMovements)},     {"periodic_leg_movements", double(x.periodicLegMovements)},
              {"PLMI", x.plmi}};
  for (const auto& r : rows) std::fprintf(f, "%s,%.1f\n", r.name, r.value);
  if (!night.figures().empty()) {
    std::fprintf(f, "ODI3,%.1f\n", x.odi);
    for (const auto& [name, value] : night.figures()) std::fprintf(f, "%s,%.1f\n", name.c_str(), value);
  }
  return std::fclose(f) == 0;
}

}  // namespace demonight
