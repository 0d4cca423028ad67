/*
 * Plans a whole night of sleep once from a seed, then plays it out second by second. The
 * constructor draws the sleep stages first and places breathing events, arousals, leg movements
 * and position changes on them, writing each as a scored event and into the curves that shape the
 * signals. Next reads those curves, adds oscillators and noise, and scales the result to converter
 * units. One random generator serves both phases, so a draw added, removed or moved changes
 * everything after it for the same seed. Time only moves forward, and copies of a Night share one
 * Impl and with it one clock.
 */
#include "night.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "rng.h"
#include "variants.h"

namespace demonight {

namespace {

constexpr double kPi = 3.14159265358979323846;

// These values index both Channels() and the output rows of Next, so their order must be the order
// of the channel table.
enum ChannelIndex { kC3, kC4, kO1, kO2, kLOC, kROC, kChin, kECG, kFlow, kPressure, kThorax, kAbdomen, kSpO2,
                    kPulse, kPosition, kLegL, kLegR, kSnore, kEvent, kChannelCount };

// Wake and movement time both count as not asleep, so a breathing event neither starts nor ends in
// them.
bool Asleep(Stage s) { return s == S1 || s == S2 || s == S3 || s == S4 || s == REM; }

// A short wave pattern placed in time: spindles, K-complexes, eye movements, sawtooth bursts.
struct Transient {
  // Times are seconds from the start of the night. freq is 0 where the shape has fixed timing
  // (K-complexes, eye movements), and amp is negative for an eye movement to the other side.
  double t0, duration, freq, amp;
};

}  // namespace

const char* StageName(Stage s) {
  // Indexed by the enum's value without a range check, so REM stands second, right after W, as it
  // does in Stage.
  static const char* const kNames[] = {"W", "REM", "S1", "S2", "S3", "S4", "MT"};
  return kNames[s];
}

const std::vector<Channel>& Channels() {
  // A calibration of 100 over 1000 means 0.1 physical units per converter unit, so an EEG lead
  // spans about ±3276 uV. Next derives its 50 Hz and 10 Hz channels by taking every 4th and every
  // 20th step of the 200 Hz loop, so a rate changed here needs the matching change there.
  static const std::vector<Channel> kChannels = {
      {"C3-A2", 200, 4, "uV", 100, 1000, 300, 35},       {"C4-A1", 200, 4, "uV", 100, 1000, 300, 35},
      {"O1-A2", 200, 4, "uV", 100, 1000, 300, 35},       {"O2-A1", 200, 4, "uV", 100, 1000, 300, 35},
      {"LOC-A2", 200, 5, "uV", 100, 1000, 300, 35},      {"ROC-A1", 200, 5, "uV", 100, 1000, 300, 35},
      {"Chin EMG", 200, 6, "uV", 100, 1000, 10000, 100}, {"ECG", 200, 7, "uV", 1000, 1000, 300, 70},
      {"Flow", 50, 8, "%", 100, 1000, 100, 15},          {"Nasal Pressure", 50, 10, "%", 100, 1000, 30, 15},
      {"Thorax", 50, 8, "%", 100, 1000, 100, 15},        {"Abdomen", 50, 8, "%", 100, 1000, 100, 15},
      {"SpO2", 10, 11, "%", 100, 1000, 0, 0},            {"Pulse", 10, 13, "bpm", 100, 1000, 0, 0},
      {"Position", 10, 15, "", 1, 1, 0, 0},              {"Leg L", 200, 6, "uV", 100, 1000, 10000, 100},
      {"Leg R", 200, 6, "uV", 100, 1000, 10000, 100},    {"Snore", 200, 12, "uV", 100, 1000, 10000, 100},
      {"Event", 200, 1, "", 1, 1, 0, 0},
  };
  return kChannels;
}

namespace {
constexpr int kSignalEEG = 4;
}

// Scales, flips EEG leads and rounds to the nearest unit: -100 uV on C3-A2 becomes 1000, while
// -100 uV on the chin lead becomes -1000.
int16_t Digital(double physical, const Channel& c) {
  const double sign = c.type == kSignalEEG ? -1 : 1;
  const double v = std::round(sign * physical * c.calDigital / c.calPhysical);
  // The clamp must come before the cast, because converting a double outside the int16_t range is
  // undefined behaviour.
  return int16_t(std::clamp(v, -32768.0, 32767.0));
}

// Undoes Digital up to its rounding, at most half a unit (0.05 uV on an EEG lead). A value that
// was clamped there does not come back.
double Physical(int16_t digital, const Channel& c) {
  const double sign = c.type == kSignalEEG ? -1 : 1;
  return sign * double(digital) * c.calPhysical / c.calDigital;
}

// The result is 32 bits wide because turning over -32768 gives 32768, which int16_t cannot hold.
int32_t EdfValue(int16_t digital, const Channel& c) { return c.type == kSignalEEG ? -int32_t{digital} : digital; }

const std::vector<Position>& Positions() {
  // The plan stores the index in this list, not the code: supine is index 2 in the position curve
  // and 6 on the position channel. Reordering the rows would change the meaning of the fixed 2
  // used for supine.
  static const std::vector<Position> kPositions = {
      {0, 1, "Up"}, {2, 1, "Right"}, {6, 3, "Supine"}, {10, 1, "Prone"}, {12, 1, "Left"}};
  return kPositions;
}

const std::vector<EventType>& EventTypes() {
  static const std::vector<EventType> kTypes = {
      {1, "Lights off"}, {2, "Lights on"},    {3, "Obstructive apnea"}, {4, "Central apnea"}, {5, "Mixed apnea"},
      {6, "Hypopnea"},   {7, "Desaturation"}, {8, "Arousal"},           {9, "Leg movement"},  {10, "Position change"}};
  return kTypes;
}

struct Night::Impl {
  Rng rng;
  int64_t total;
  int64_t now = 0;  // next second to generate
  std::vector<Stage> stages;
  // Envelopes at 10 Hz over the whole night.
  std::vector<float> flowAmp, thoraxAmp, abdomenAmp, abdomenSign, spo2, arousal, legL, legR, snoreAmp, hrAdd;
  // Peak amplitude in uV of the slow-wave sine; it stays 0 outside S3 and S4.
  std::vector<float> deltaAmp;  // per second
  std::vector<int8_t> position;  // per second: index into Positions()
  std::vector<Transient> spindles, kcomplexes, rems, sawtooth;
  // Each cursor only moves forward through its sorted list, which is why the night cannot be
  // rewound.
  size_t spCursor = 0, kcCursor = 0, remCursor = 0, stCursor = 0;
  // Kept sorted by sample, so that Next can write the codes in one forward pass.
  std::vector<std::pair<int64_t, int16_t>> codes;  // (sample at 200 Hz, code)
  size_t codeCursor = 0;
  // Oscillator phases and filter states.
  double alphaPh = 0, thetaPh = 0, betaPh = 0, deltaPh = 0, semPh = 0, breathPh = 0, beatPh = 0;
  double alphaF = 10, deltaF = 1.2;
  // Memory of the leaky noise filters, one for each EEG lead and each eye lead. It carries over
  // between calls of Next, so that the chunk size leaves no seam in the signal.
  double bg[4] = {}, eogBg[2] = {};
  double hr = 62;

  Impl(uint64_t seed, int64_t seconds) : rng(seed), total(seconds) {}

  // Clamps any time to a valid 10 Hz slot: 12.34 s is slot 123, and times past the end use the
  // last slot. All the envelopes have the length of flowAmp, which must be set before the first
  // call.
  size_t Slot(double t) const { return size_t(std::clamp<double>(t * 10, 0, double(flowAmp.size() - 1))); }
  // Negative times read the first epoch and times past the hypnogram read as wake; 95 s falls in
  // epoch 3.
  Stage StageAt(double t) const {
    size_t e = size_t(std::max(0.0, t) / kEpoch);
    return e < stages.size() ? stages[e] : W;
  }
};

namespace {

// Appends whole cycles until the night is long enough, in epochs of 30 seconds.
std::vector<Stage> Hypnogram(Rng& rng, size_t epochs) {
  std::vector<Stage> out;
  auto add = [&](Stage s, double minutes) {
    // Two epochs make a minute, the fraction is dropped and at least one epoch is added: 3.7
    // minutes give 7 epochs.
    for (int i = 0, n = std::max(1, int(minutes * 2)); i < n; ++i) out.push_back(s);
  };
  add(W, rng.Range(10, 20));
  // Cycles of about ninety minutes: deep sleep early in the night, longer REM late.
  for (int cycle = 0; out.size() < epochs; ++cycle) {
    add(S1, rng.Range(3, 6));
    add(S2, rng.Range(20, 30));
    if (cycle < 3) add(S3, cycle < 2 ? rng.Range(5, 9) : rng.Range(3, 6));
    if (cycle < 2) add(S4, cycle == 0 ? rng.Range(20, 30) : rng.Range(8, 14));
    if (cycle < 3) add(S3, rng.Range(2, 4));
    add(S2, rng.Range(12, 20));
    // From the third cycle on, more S2 takes the place of the S4 that the first two cycles have.
    if (cycle >= 2) add(S2, rng.Range(10, 15));
    if (rng.Chance(0.5)) add(MT, 0.5);
    // The first cycle gets 10 to 14 minutes of REM, the fourth 25 to 29.
    add(REM, 10 + 5 * cycle + rng.Range(0, 4));
    if (rng.Chance(0.6)) add(W, rng.Range(1, 3));
  }
  // The loop checks the length only between cycles, so the surplus of the last one is cut off
  // here.
  out.resize(epochs);
  // The night ends awake.
  if (epochs > 240)
    for (size_t i = epochs - 16; i < epochs; ++i) out[i] = W;
  return out;
}

// Writes one constant value over the slots from t0 up to but not including t1: 12 s to 15 s fills
// slots 120 to 149. It overwrites what was there, so of two overlapping calls the later one wins.
// Slots outside the night are skipped.
void Ramp(std::vector<float>& v, double t0, double t1, float value) {
  size_t a = size_t(std::max(0.0, t0 * 10)), b = size_t(std::max(0.0, t1 * 10));
  for (size_t i = a; i < b && i < v.size(); ++i) v[i] = value;
}

}  // namespace

// The order of the blocks matters beyond the random draws: spontaneous arousals avoid the
// respiratory ones, snoring needs the final flow and positions, and the heart rate needs every
// arousal.
Night::Night(uint64_t seed, int64_t seconds) : impl_(std::make_shared<Impl>(seed, seconds)), seconds_(seconds) {
  Impl& m = *impl_;
  Rng& rng = m.rng;
  // Rounds up, so a partly filled last epoch still gets a stage: 3601 s make 121 epochs.
  const size_t epochs = size_t((seconds + kEpoch - 1) / kEpoch);
  m.stages = Hypnogram(rng, epochs);
  stages_ = m.stages;
  // One second of spare slots lies past the end of the night.
  const size_t slots = size_t(seconds) * 10 + 10;
  m.flowAmp.assign(slots, 1.f), m.thoraxAmp.assign(slots, 1.f), m.abdomenAmp.assign(slots, 1.f);
  m.abdomenSign.assign(slots, 1.f), m.spo2.assign(slots, 0.f), m.arousal.assign(slots, 0.f);
  m.legL.assign(slots, 0.f), m.legR.assign(slots, 0.f), m.snoreAmp.assign(slots, 0.f), m.hrAdd.assign(slots, 0.f);
  m.deltaAmp.assign(size_t(seconds) + 1, 0.f);
  m.position.assign(size_t(seconds) + 1, 2);  // supine at lights off

  // Records an event only if it starts inside the night. It does not touch the envelopes; the
  // caller shapes those separately with the same times.
  auto event = [&](const char* kind, double start, double duration, std::string detail, int code) {
    if (start < 0 || start >= double(seconds)) return;
    events_.push_back({kind, start, duration, std::move(detail), code});
  };

  // Snoring in NREM sleep, stronger in supine sleep (set after positions below).
  // Respiratory events: about fifteen per hour of sleep.
  for (double t = 0; t < double(seconds);) {
    const double duration = rng.Range(11, 35);
    const Stage a = m.StageAt(t), b = m.StageAt(t + duration);
    const bool deep = a == S3 || a == S4;
    // The 60 s of room keep the whole desaturation inside the night: for a 35 s event it ends at
    // most 68 s after the start, and 95 s are required. The extra draw for deep sleep is taken
    // only there, and lets about three in ten candidates through.
    if (!Asleep(a) || !Asleep(b) || (deep && !rng.Chance(0.3)) || t + duration + 60 > double(seconds)) {
      t += 30;
      continue;
    }
    const double u = rng.Uniform();
    // The shares are 45 % obstructive, 30 % hypopnea, 15 % central and 10 % mixed. The next line
    // repeats the same limits for the code, and the two must stay in step.
    const char* kind = u < 0.45 ? "obstructive" : u < 0.75 ? "hypopnea" : u < 0.9 ? "central" : "mixed";
    const int code = u < 0.45 ? 3 : u < 0.75 ? 6 : u < 0.9 ? 4 : 5;
    event(kind, t, duration, "", code);
    const double end = t + duration;
    if (code == 3) {  // obstructive: no flow, effort goes on, paradoxical
      Ramp(m.flowAmp, t, end, 0.04f);
      Ramp(m.thoraxAmp, t, end, 1.1f);
      Ramp(m.abdomenAmp, t, end, 1.2f);
      Ramp(m.abdomenSign, t, end, -1.f);
    } else if (code == 4) {  // central: flow and effort both flat
      Ramp(m.flowAmp, t, end, 0.03f);
      Ramp(m.thoraxAmp, t, end, 0.04f);
      Ramp(m.abdomenAmp, t, end, 0.04f);
    } else if (code == 5) {  // mixed: central first, then obstructive
      // The central part takes the first 40 %: 8 s of a 20 s event.
      const double mid = t + duration * 0.4;
      Ramp(m.flowAmp, t, end, 0.04f);
      Ramp(m.thoraxAmp, t, mid, 0.04f);
      Ramp(m.abdomenAmp, t, mid, 0.04f);
      Ramp(m.thoraxAmp, mid, end, 1.1f);
      Ramp(m.abdomenAmp, mid, end, 1.2f);
      Ramp(m.abdomenSign, mid, end, -1.f);
    } else {  // hypopnoea: reduced flow and effort
      Ramp(m.flowAmp, t, end, 0.4f);
      Ramp(m.thoraxAmp, t, end, 0.65f);
      Ramp(m.abdomenAmp, t, end, 0.65f);
    }
    // Recovery breaths.
    Ramp(m.flowAmp, end, end + 8, 1.5f);
    Ramp(m.thoraxAmp, end, end + 8, 1.4f);
    Ramp(m.abdomenAmp, end, end + 8, 1.4f);
    // The desaturation follows 20-30 s after the event starts.
    const double lag = rng.Range(20, 30), depth = rng.Range(3, 6);
    // The fall takes 80 % of the event's length but at least 8 s, so a 30 s event falls over 24 s
    // and recovers in 10 s.
    const double fall = std::max(8.0, duration * 0.8), rise = 10;
    const double d0 = t + lag;
    for (size_t i = m.Slot(d0); i < m.Slot(d0 + fall + rise); ++i) {
      const double x = double(i) / 10 - d0;
      // Straight down to the full depth, then straight back. With depth 4 and a fall of 24 s, the
      // drop is 2 at 12 s and again 2 at 29 s.
      const float drop = float(x < fall ? depth * x / fall : depth * (1 - (x - fall) / rise));
      // The curve holds the drop below the baseline, not the saturation. Slot rounds down, so the
      // first x can be slightly negative; the maximum with the existing 0 keeps that from raising
      // SpO2.
      m.spo2[i] = std::max(m.spo2[i], drop);
    }
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", depth);
    event("desaturation", d0, fall + rise, text, 7);
    // Most events end with an EEG arousal.
    if (rng.Chance(0.75)) {
      const double a0 = end + rng.Range(-1, 2), ad = rng.Range(3, 12);
      Ramp(m.arousal, a0, a0 + ad, 1.f);
      event("arousal", a0, ad, "respiratory", 8);
    }
    t = end + rng.Range(110, 290);
  }
  // A few spontaneous arousals.
  for (int i = 0, n = int(seconds / 3600) * 2; i < n; ++i) {
    const double a0 = rng.Range(0, double(seconds) - 20), ad = rng.Range(3, 10);
    // A candidate outside S2 or on top of another arousal is dropped without a new try, so the
    // count of two per full hour is an upper limit.
    if (m.StageAt(a0) != S2 || m.arousal[m.Slot(a0)] > 0) continue;
    Ramp(m.arousal, a0, a0 + ad, 1.f);
    event("arousal", a0, ad, "spontaneous", 8);
  }
  // Two or three series of periodic leg movements in S2.
  {
    std::vector<size_t> runs;
    // Collects separate stretches of 12 epochs, six minutes, that are S2 throughout; the jump past
    // each one keeps them from overlapping.
    for (size_t e = 0; e + 12 < epochs; ++e) {
      bool all = true;
      for (size_t k = e; k < e + 12; ++k) all = all && m.stages[k] == S2;
      if (all) runs.push_back(e), e += 12;
    }
    const int series = std::min<int>(int(runs.size()), 2 + (rng.Chance(0.5) ? 1 : 0));
    for (int s = 0; s < series; ++s) {
      // Spreads the series over the night: with 7 stretches and 3 series it takes numbers 0, 2 and
      // 4. With no stretch there is no series, so the division is never reached.
      const size_t e0 = runs[size_t(s) * runs.size() / size_t(series)];
      // Looking 6 s ahead ends the series before S2 does, since a movement lasts at most 5 s.
      for (double t = double(e0 * kEpoch) + rng.Range(5, 20); m.StageAt(t + 6) == S2 && t < double(seconds) - 10;
           t += rng.Range(20, 40)) {
        const double d = std::round(rng.Range(0.5, 5) * 10) / 10;
        const double side = rng.Uniform();
        const char* detail = side < 0.4 ? "L" : side < 0.8 ? "R" : "both";
        if (side < 0.4 || side >= 0.8) Ramp(m.legL, t, t + d, 1.f);
        if (side >= 0.4) Ramp(m.legR, t, t + d, 1.f);
        event("leg_movement", t, d, detail, 9);
      }
    }
  }
  // A few position changes.
  {
    int current = 2;
    const int changes = std::max(1, int(seconds / 5400) + rng.Int(1, 2));
    for (int i = 0; i < changes; ++i) {
      // Spaces the changes evenly and shifts each by up to ten minutes: the first of 6 changes in
      // 8 hours falls near 4114 s.
      const double t = std::floor(double(seconds) * (i + 1) / (changes + 1) + rng.Range(-600, 600));
      if (t < 60 || t >= double(seconds) - 60) continue;
      int next = current;
      while (next == current) next = rng.Int(1, 4);
      current = next;
      // Fills the new position to the end of the night; the next change overwrites the rest from
      // its own time on.
      for (size_t s = size_t(t); s < m.position.size(); ++s) m.position[s] = int8_t(current);
      event("position", t, 0, Positions()[size_t(current)].label, 10);
    }
  }
  // Snoring in NREM sleep, louder on the back, silent when flow stops.
  for (size_t i = 0; i < slots; ++i) {
    const double t = double(i) / 10;
    const Stage s = m.StageAt(t);
    if (s != S2 && s != S3 && s != S4) continue;
    const bool supine = m.position[std::min(size_t(t), m.position.size() - 1)] == 2;
    // The cap at 1 keeps recovery breaths from snoring louder than normal ones. In an obstructive
    // apnea on the back, 40 uV shrink to 1.6.
    m.snoreAmp[i] = float((supine ? 40 : 12) * std::min(1.0f, m.flowAmp[i]));
  }
  // Heart rate rises with arousals.
  for (size_t i = 0; i < slots; ++i) m.hrAdd[i] = m.arousal[i] * 9.f;
  // Slow waves: S3 holds 20-50 % delta above 75 uV, S4 more than half of the epoch.
  for (size_t e = 0; e < epochs; ++e) {
    const Stage s = m.stages[e];
    if (s != S3 && s != S4) continue;
    const double cover = s == S3 ? rng.Range(0.3, 0.45) : rng.Range(0.65, 0.9);
    const int run = int(std::round(cover * kEpoch));
    // The start is drawn so that the whole run fits its epoch: a cover of 0.4 is 12 s, which may
    // begin at second 0 to 18.
    const int at = rng.Int(0, kEpoch - run);
    for (int k = at; k < at + run; ++k) {
      size_t sec = e * kEpoch + size_t(k);
      // The last epoch may reach past the end of the recording, so its surplus seconds are
      // skipped.
      if (sec < m.deltaAmp.size()) m.deltaAmp[sec] = float(s == S3 ? 95 : 115);
    }
  }
  // Spindles and K-complexes in S2, eye movements and sawtooth waves in REM.
  for (size_t e = 0; e < epochs; ++e) {
    const double t0 = double(e * kEpoch);
    if (m.stages[e] == S2) {
      for (int k = 0, n = rng.Int(2, 4); k < n; ++k)
        m.spindles.push_back({t0 + rng.Range(0, 28), rng.Range(0.6, 1.5), rng.Range(12, 14), rng.Range(25, 40)});
      // The 0.8 s length belongs to the shape in Next, whose two waves last 0.3 s and 0.5 s.
      // Starts stop at 28 s so that the pattern ends within its epoch.
      for (int k = 0, n = rng.Int(0, 2); k < n; ++k) m.kcomplexes.push_back({t0 + rng.Range(0, 28), 0.8, 0, rng.Range(90, 140)});
    } else if (m.stages[e] == REM) {
      for (int k = 0, n = rng.Int(3, 8); k < n; ++k)
        m.rems.push_back({t0 + rng.Range(0, 29), 0.8, 0, rng.Range(120, 200) * (rng.Chance(0.5) ? 1 : -1)});
      for (int k = 0, n = rng.Int(1, 2); k < n; ++k) m.sawtooth.push_back({t0 + rng.Range(0, 26), rng.Range(2, 3.5), rng.Range(2.5, 4), 35});
    }
  }
  auto byStart = [](const Transient& a, const Transient& b) { return a.t0 < b.t0; };
  // Transients stops at the first entry that starts after the current time, so it would miss
  // patterns in an unsorted list.
  for (auto* list : {&m.spindles, &m.kcomplexes, &m.rems, &m.sawtooth}) std::sort(list->begin(), list->end(), byStart);
  // Event codes: lights off and on, then every scored event at its start.
  event("lights", 5, 0, "off", 1);
  if (seconds > 20) event("lights", double(seconds) - 5, 0, "on", 2);
  std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.start < b.start; });
  for (const Event& e : events_) m.codes.push_back({int64_t(std::llround(e.start * kBaseRate)), int16_t(e.code)});
  // Pairs sort by sample and then by code, so when two events share a sample the higher code is
  // written last and stays on the channel.
  std::stable_sort(m.codes.begin(), m.codes.end());
  // The lights events are codes only, not part of the scored truth.
  events_.erase(std::remove_if(events_.begin(), events_.end(), [](const Event& e) { return e.kind == "lights"; }),
                events_.end());
}

namespace {

// The default night's own converter: every lead with its physiological sign (see night.h).
int16_t DefaultNightDigital(double physical, const Channel& c) {
  const double v = std::round(physical * c.calDigital / c.calPhysical);
  return int16_t(std::clamp(v, -32768.0, 32767.0));
}

// Sum of the transients of one list active at time t (cursor kept at the first that may be).
template <typename Shape>
double Transients(const std::vector<Transient>& list, size_t& cursor, double t, Shape shape) {
  while (cursor < list.size() && list[cursor].t0 + list[cursor].duration < t - 1) ++cursor;
  double sum = 0;
  for (size_t i = cursor; i < list.size() && list[i].t0 <= t; ++i) {
    const double x = t - list[i].t0;
    if (x >= 0 && x < list[i].duration) sum += shape(list[i], x);
  }
  return sum;
}

}  // namespace

// Continues from the second where the last call stopped. Past the planned end the stage reads as
// wake and the curves hold their last values.
void Night::Next(int count, std::vector<std::vector<int16_t>>& out) {
  const auto& ch = Channels();
  out.resize(ch.size());
  // Zeros matter for the event channel, which is written only at the samples that carry a code.
  for (size_t c = 0; c < ch.size(); ++c) out[c].assign(size_t(count) * size_t(ch[c].rate), 0);
  // A variant night has no Impl of its own, so this must return before impl_ is used.
  if (variant_) return variant_->Next(count, out);
  Impl& m = *impl_;
  Rng& rng = m.rng;
  const double dt = 1.0 / kBaseRate;
  for (int sec = 0; sec < count; ++sec, ++m.now) {
    const Stage stage = m.StageAt(double(m.now));
    // Stage-dependent amplitudes (uV).
    double alpha = 0, theta = 8, beta = 3, chin = 10, sem = 0, noise = 6, hrBase = 62;
    // Each case sets only what differs from the defaults above, so S2 keeps a beta of 3 and a
    // noise of 6.
    switch (stage) {
      case W: alpha = 28, theta = 6, beta = 6, chin = 30, noise = 6, hrBase = 72; break;
      case S1: alpha = 4, theta = 24, chin = 16, sem = 70, hrBase = 66; break;
      case S2: theta = 18, chin = 11, hrBase = 62; break;
      case S3: theta = 14, chin = 9, hrBase = 58; break;
      case S4: theta = 10, chin = 8, hrBase = 56; break;
      case REM: theta = 14, alpha = 3, chin = 2, noise = 5, hrBase = 66; break;
      case MT: alpha = 10, theta = 20, chin = 120, noise = 90, hrBase = 80; break;
    }
    const double delta = m.deltaAmp[std::min(size_t(m.now), m.deltaAmp.size() - 1)];
    // The rhythm picks a new frequency about every 20 s. Phases are summed step by step, so the
    // wave bends to the new frequency without a jump.
    if (rng.Chance(0.05)) m.alphaF = rng.Range(8.5, 11.5);
    if (rng.Chance(0.1)) m.deltaF = rng.Range(0.7, 1.8);
    const int pos = m.position[std::min(size_t(m.now), m.position.size() - 1)];
    for (int i = 0; i < kBaseRate; ++i) {
      const double t = double(m.now) + i * dt;
      const size_t slot = m.Slot(t);
      const double ar = m.arousal[slot];
      // A full arousal adds 30 uV of alpha and leaves 40 % of the theta.
      const double a = alpha + ar * 30, th = theta * (1 - 0.6 * ar);
      m.alphaPh += 2 * kPi * m.alphaF * dt;
      m.thetaPh += 2 * kPi * 6.0 * dt;
      m.betaPh += 2 * kPi * 21.0 * dt;
      m.deltaPh += 2 * kPi * m.deltaF * dt;
      m.semPh += 2 * kPi * 0.3 * dt;
      const double common = th * std::sin(m.thetaPh) + beta * std::sin(m.betaPh) + delta * std::sin(m.deltaPh);
      const double sp = Transients(m.spindles, m.spCursor, t, [](const Transient& s, double x) {
        const double env = std::sin(kPi * x / s.duration);
        return s.amp * env * env * std::sin(2 * kPi * s.freq * x);
      });
      const double kc = Transients(m.kcomplexes, m.kcCursor, t, [](const Transient& s, double x) {
        // A sharp negative wave followed by a slower positive one.
        return x < 0.3 ? -s.amp * std::sin(kPi * x / 0.3) : 0.55 * s.amp * std::sin(kPi * (x - 0.3) / 0.5);
      });
      const double st = Transients(m.sawtooth, m.stCursor, t, [](const Transient& s, double x) {
        // Each tooth climbs from -1 to 1 over 80 % of its period and drops back over the rest.
        const double ph = std::fmod(x * s.freq, 1.0);
        return s.amp * (ph < 0.8 ? ph / 0.8 * 2 - 1 : 1 - (ph - 0.8) / 0.2 * 2);
      });
      const double rem = Transients(m.rems, m.remCursor, t, [](const Transient& s, double x) {
        // The eye lead jumps within 0.15 s and then decays; about 4 % is left when the pattern
        // ends at 0.8 s.
        return x < 0.15 ? s.amp * x / 0.15 : s.amp * std::exp(-(x - 0.15) / 0.2);
      });
      for (int c = 0; c < 4; ++c) {
        // The filter's gain and the factor 0.45 nearly cancel, so the background's standard
        // deviation stays close to `noise` in uV.
        m.bg[c] = 0.9 * m.bg[c] + rng.Gauss() * noise * 0.45;
        const bool occipital = c >= 2;
        // The occipital leads get twice the alpha and 60 % of the transients, and each lead's
        // alpha is shifted by a small phase of its own.
        const double v = common + (occipital ? 1.0 : 0.5) * a * std::sin(m.alphaPh + c * 0.3) +
                         (occipital ? 0.6 : 1.0) * (sp + kc + st) + m.bg[c];
        out[size_t(c)][size_t(sec * kBaseRate + i)] = DefaultNightDigital(v, ch[size_t(c)]);
      }
      for (int e = 0; e < 2; ++e) {
        m.eogBg[e] = 0.95 * m.eogBg[e] + rng.Gauss() * 2;
        // Eye movements reach the two leads with opposite signs, while the EEG share reaches both
        // alike.
        const double sign = e == 0 ? 1 : -1;
        const double v = sign * (sem * std::sin(m.semPh) + rem) + 0.3 * (common + kc) + m.eogBg[e];
        out[size_t(kLOC + e)][size_t(sec * kBaseRate + i)] = DefaultNightDigital(v, ch[size_t(kLOC + e)]);
      }
      const double chinAmp = chin + ar * 25;
      out[kChin][size_t(sec * kBaseRate + i)] = DefaultNightDigital(rng.Gauss() * chinAmp, ch[kChin]);
      // ECG from the heart rate.
      m.hr += (hrBase + m.hrAdd[slot] - m.hr) * 0.0005;
      // Unlike the other phases, this one counts beats from 0 to 1, not radians; at 60 bpm it
      // advances 1/200 per sample. The heart rate itself eases towards its target over about 10 s.
      m.beatPh += m.hr / 60.0 * dt;
      if (m.beatPh >= 1) m.beatPh -= 1;
      const double bp = m.beatPh;
      const double ecg = 1100 * std::exp(-std::pow((bp - 0.3) / 0.012, 2)) - 120 * std::exp(-std::pow((bp - 0.33) / 0.015, 2)) +
                         250 * std::exp(-std::pow((bp - 0.55) / 0.05, 2)) + 80 * std::exp(-std::pow((bp - 0.15) / 0.03, 2)) +
                         rng.Gauss() * 10;
      out[kECG][size_t(sec * kBaseRate + i)] = DefaultNightDigital(ecg, ch[kECG]);
      for (int leg = 0; leg < 2; ++leg) {
        const double act = (leg == 0 ? m.legL : m.legR)[slot];
        out[size_t(kLegL + leg)][size_t(sec * kBaseRate + i)] =
            DefaultNightDigital(rng.Gauss() * (3 + act * 60 + (stage == MT ? 80 : 0)), ch[size_t(kLegL + leg)]);
      }
      // Breathing at about 15 per minute.
      m.breathPh += 2 * kPi * 0.25 * dt;
      const double breath = std::sin(m.breathPh);
      // Snoring sounds only near the top of the breath in; the rest of the cycle keeps 5 % of it.
      const double snore = m.snoreAmp[slot] * (breath > 0.3 ? 1 : 0.05) * rng.Gauss();
      out[kSnore][size_t(sec * kBaseRate + i)] = DefaultNightDigital(snore + rng.Gauss() * 2, ch[kSnore]);
      if (i % 4 == 0) {
        const size_t k = size_t(sec * 50 + i / 4);
        const double flow = m.flowAmp[slot] * breath * 80;
        out[kFlow][k] = DefaultNightDigital(flow + rng.Gauss(), ch[kFlow]);
        // Nasal pressure follows the square of the breath with its sign kept: half a breath gives
        // 22.5 where the flow channel gives 40.
        const double p = breath * std::fabs(breath) * 90 * m.flowAmp[slot];
        out[kPressure][k] = DefaultNightDigital(p + rng.Gauss(), ch[kPressure]);
        out[kThorax][k] = DefaultNightDigital(m.thoraxAmp[slot] * std::sin(m.breathPh - 0.2) * 70 + rng.Gauss(), ch[kThorax]);
        out[kAbdomen][k] =
            DefaultNightDigital(m.abdomenAmp[slot] * m.abdomenSign[slot] * std::sin(m.breathPh - 0.3) * 60 + rng.Gauss(), ch[kAbdomen]);
      }
      if (i % 20 == 0) {
        const size_t k = size_t(sec * 10 + i / 20);
        out[kSpO2][k] = DefaultNightDigital(96.5 + 0.4 * std::sin(t / 900) - m.spo2[slot], ch[kSpO2]);
        out[kPulse][k] = DefaultNightDigital(m.hr, ch[kPulse]);
        out[kPosition][k] = DefaultNightDigital(Positions()[size_t(pos)].code, ch[kPosition]);
      }
    }
    // Event codes at their samples.
    const int64_t first = m.now * kBaseRate;
    while (m.codeCursor < m.codes.size() && m.codes[m.codeCursor].first < first + kBaseRate) {
      const auto& [at, code] = m.codes[m.codeCursor++];
      // Codes are stored at absolute samples, so the start of this second is subtracted to find
      // the place in the row.
      if (at >= first) out[kEvent][size_t(sec * kBaseRate + (at - first))] = code;
    }
  }
}

}  // namespace demonight
