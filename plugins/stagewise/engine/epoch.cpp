// The per-page driver and its three passes: events, artefact marks, epoch measures.
#include "plugins/stagewise/engine/epoch.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "plugins/stagewise/engine/detectors.h"
#include "plugins/stagewise/engine/scores.h"
#include "plugins/stagewise/engine/slots.h"

namespace stagewise {
namespace {

// Extra records allocated behind the counted epochs; epochCapacity does not include them.
constexpr int32_t kStoreSpare = 50;

// True when the slot has a channel and the component is switched on for it. The collecting and
// computing passes share this test, so both count the same slots.
bool Takes(const AUTOSTAGESLOT& s, int32_t c) { return s.ChannelIndex >= 0 && s.CompSwitch[c] != 0; }

// Converts a level to the slot's A/D units. The result starts at 0, which is what the caller gets
// if the conversion stores nothing.
int64_t AD(const AUTOSTAGESLOT& s, int64_t level) {
  int64_t ad = 0;
  LevelToAD(s, level, &ad);
  return ad;
}

// A physical figure from A/D units; 0 when the slot has no calibration to convert with.
double Physical(const AUTOSTAGESLOT& s, double ad) {
  return s.CalVU > 0 && s.CalEU > 0 ? ad * s.CalEU / s.CalVU : 0.0;
}

// Samples the slot should have in one page, with a negative rate or page time giving 0. A 30 s
// page at 200 samples per second gives 6000.
int64_t PageSamples(const AUTOSTAGEINFO& info, const AUTOSTAGESLOT& s) {
  return std::max<int64_t>(int64_t{info.pageTime} * std::max<int32_t>(s.Rate, 0), 0);
}

// A full list refuses the event and keeps what it holds; the caller decides whether to stop.
bool AddEvent(AUTOSTAGEEVENTLIST& list, const AUTOSTAGEEVENT& e) {
  if (list.EventCount >= static_cast<uint32_t>(kEventCapacity)) return false;
  list.Events[list.EventCount++] = e;
  return true;
}

// Four levels from three thresholds: below T1 0, below T2 1, at or above T3 3, else 2.
int32_t Rank4(double v, const int32_t* t) {
  if (v < t[0]) return 0;
  if (v < t[1]) return 1;
  if (v >= t[2]) return 3;
  return 2;
}
// Three levels from two: below T1 0, at or above T2 2, else 1.
int32_t Rank3(double v, const int32_t* t) {
  if (v < t[0]) return 0;
  if (v >= t[1]) return 2;
  return 1;
}

// Flags each level record against the condition: 0 below the minimum, 1 from it upwards, and for
// the chin EMG 2 from the maximum upwards. The epoch measures later count these flags as seconds.
void CollectLevels(AUTOSTAGEINFO& info, int32_t c, int32_t first, int32_t last) {
  const AUTOSTAGECOMPCOND& cond = info.cond[c];
  for (int i = first; i <= last; ++i) {
    AUTOSTAGESLOT& s = info.slot[i];
    if (!Takes(s, c)) continue;
    const int64_t lo = AD(s, cond.RankMinLevel), hi = AD(s, cond.RankMaxLevel);
    // The count is bounded by the vector's size, so a count larger than the storage cannot index
    // past its end.
    const int32_t n = std::min<int32_t>(s.CompCount[c], static_cast<int32_t>(s.CompLevel[c].size()));
    for (int32_t k = 0; k < n; ++k) {
      AUTOSTAGELEVEL& r = s.CompLevel[c][static_cast<size_t>(k)];
      r.Flag = r.Mean >= lo ? 1 : 0;
      if (c == COMP_EMG && r.Mean >= hi) r.Flag = 2;
    }
  }
}

int32_t DetectCount(const AUTOSTAGESLOT& s, int32_t c) {
  return std::min<int32_t>(s.CompCount[c], static_cast<int32_t>(s.CompDetect[c].size()));
}

// Flags the eye movement records of each EOG slot, then pairs a deflection on one eye with an
// opposite one on the other. Only pairs become events, so with a single usable EOG slot records
// are flagged but the list stays empty.
void CollectREMs(AUTOSTAGEINFO& info, AUTOSTAGEEVENTLIST& list) {
  const AUTOSTAGECOMPCOND& cond = info.cond[COMP_REMS];
  for (int i = SLOT_EOG1; i <= SLOT_EOG2; ++i) {
    AUTOSTAGESLOT& s = info.slot[i];
    if (!Takes(s, COMP_REMS) || s.Rate <= 0) continue;
    // The rank frequencies serve as durations in milliseconds here: 100 at 200 samples per second
    // is 20 samples.
    const int64_t dMin = int64_t{cond.RankMinFreq} * s.Rate / 1000, dMax = int64_t{cond.RankMaxFreq} * s.Rate / 1000;
    const int64_t lo = AD(s, i == SLOT_EOG1 ? cond.RankMinLevel1 : cond.RankMinLevel2), hi = AD(s, cond.RankMaxLevel);
    for (int32_t k = 0; k < DetectCount(s, COMP_REMS); ++k) {
      AUTOSTAGEDETECT& r = s.CompDetect[COMP_REMS][static_cast<size_t>(k)];
      r.Flag = 0;
      ++list.Examined;
      const int64_t D = int64_t{r.End} - r.Start, a = std::llabs(int64_t{r.Value3} - r.Value1);
      // Besides the duration and the excursion from Value1 to Value3, Value5 must reach 85 percent
      // of the minimum level; for a minimum of 100 that is 85.
      if (dMin <= D && D <= dMax && lo <= a && a <= hi && r.Value5 >= lo * 85 / 100) {
        r.Flag = 1;
        ++list.Accepted;
      }
    }
  }
  AUTOSTAGESLOT& s1 = info.slot[SLOT_EOG1];
  AUTOSTAGESLOT& s2 = info.slot[SLOT_EOG2];
  if (!Takes(s1, COMP_REMS) || !Takes(s2, COMP_REMS) || s1.Rate <= 0 || s2.Rate <= 0) return;
  // Both calibrations divide below, so a slot without one ends the pairing here.
  if (s1.CalVU <= 0 || s2.CalVU <= 0) return;
  if (DetectCount(s1, COMP_REMS) == 0 || DetectCount(s2, COMP_REMS) == 0) return;
  const int64_t window = int64_t{cond.PhaseDelay} * s1.Rate / 1000;
  for (int32_t a = 0; a < DetectCount(s1, COMP_REMS); ++a) {
    const AUTOSTAGEDETECT& r1 = s1.CompDetect[COMP_REMS][static_cast<size_t>(a)];
    if (r1.Flag != 1) continue;
    const int64_t c1 = (int64_t{r1.Start} + r1.End) / 2, e1 = int64_t{r1.Value3} - r1.Value1;
    for (int32_t b = 0; b < DetectCount(s2, COMP_REMS); ++b) {
      const AUTOSTAGEDETECT& r2 = s2.CompDetect[COMP_REMS][static_cast<size_t>(b)];
      if (r2.Flag != 1) continue;
      const int64_t c2 = (int64_t{r2.Start} + r2.End) / 2, e2 = int64_t{r2.Value3} - r2.Value1;
      // The centres must lie within the phase delay and the excursions must have opposite signs. A
      // zero excursion counts as positive. One record may match several on the other eye, and each
      // match makes its own pair.
      if (std::llabs(c1 - c2) > window || (e1 < 0) == (e2 < 0)) continue;
      // The two slots may be calibrated differently, so the excursions are compared in physical
      // units.
      const int64_t a1 = int64_t{s1.CalEU} * e1 / s1.CalVU, a2 = int64_t{s2.CalEU} * e2 / s2.CalVU;
      const int64_t diff = std::llabs(a1 - a2);
      // With opposite signs the difference is the sum of both heights, hence limits of one and a
      // half times the rank levels. For a minimum level of 50 the limit is 75: +60 and -60 differ
      // by 120 and pass, while +30 and -30 differ by 60 and do not.
      if (diff > int64_t{cond.RankMaxLevel} * 3 / 2 || diff <= int64_t{cond.RankMinLevel} * 3 / 2) continue;
      AUTOSTAGEEVENT halves[2]{};
      const AUTOSTAGEDETECT* records[2] = {&r1, &r2};
      const AUTOSTAGESLOT* slots[2] = {&s1, &s2};
      const int64_t excursion[2] = {e1, e2};
      for (int h = 0; h < 2; ++h) {
        AUTOSTAGEEVENT& e = halves[h];
        e.Slot = static_cast<uint16_t>(SLOT_EOG1 + h);
        e.Start = records[h]->Start;
        e.End = records[h]->End;
        // The amplitude keeps the sign of the excursion, so the epoch measures take its absolute
        // value before averaging.
        e.Amplitude = static_cast<float>(Physical(*slots[h], static_cast<double>(excursion[h])));
        e.FreqOrDur = static_cast<float>((int64_t{e.End} - e.Start) * 1000.0 / slots[h]->Rate);
      }
      // Both halves go in together or not at all, and a full list ends the pairing.
      if (!AddEventPair(list, halves[0], halves[1])) return;
    }
  }
}

// Works in two passes over the EEG slots: the first flags records and adds up the totals, the
// second turns flagged records into events. The second may stop at a full list, and the flags and
// totals are still complete for both slots.
void CollectKComplexes(AUTOSTAGEINFO& info, AUTOSTAGEEVENTLIST& list) {
  const AUTOSTAGECOMPCOND& cond = info.cond[COMP_KCOMPLEX];
  for (int i = SLOT_EEG1; i <= SLOT_EEG2; ++i) {
    AUTOSTAGESLOT& s = info.slot[i];
    if (!Takes(s, COMP_KCOMPLEX) || s.Rate <= 0) continue;
    list.AnalysedSamples += static_cast<uint32_t>(PageSamples(info, s));
    // As with the eye movements, the rank frequencies are durations in milliseconds, scaled to
    // samples.
    const int64_t dMin = int64_t{cond.RankMinFreq} * s.Rate / 1000, dMax = int64_t{cond.RankMaxFreq} * s.Rate / 1000;
    const int64_t lo = AD(s, cond.RankMinLevel), hi = AD(s, cond.RankMaxLevel);
    for (int32_t k = 0; k < DetectCount(s, COMP_KCOMPLEX); ++k) {
      AUTOSTAGEDETECT& r = s.CompDetect[COMP_KCOMPLEX][static_cast<size_t>(k)];
      r.Flag = 0;
      ++list.Examined;
      // The height runs from the low at Value4 to the high at Value2 and is checked in A/D units
      // against the converted levels.
      const int64_t D = int64_t{r.End} - r.Start, amp = int64_t{r.Value2} - r.Value4;
      if (dMin <= D && D <= dMax && lo <= amp && amp <= hi) {
        r.Flag = 1;
        r.Rate = s.Rate;
        ++list.Accepted;
        list.AcceptedSamples += static_cast<uint32_t>(D);
      }
    }
  }
  for (int i = SLOT_EEG1; i <= SLOT_EEG2; ++i) {
    const AUTOSTAGESLOT& s = info.slot[i];
    if (!Takes(s, COMP_KCOMPLEX) || s.Rate <= 0) continue;
    for (int32_t k = 0; k < DetectCount(s, COMP_KCOMPLEX); ++k) {
      const AUTOSTAGEDETECT& r = s.CompDetect[COMP_KCOMPLEX][static_cast<size_t>(k)];
      if (r.Flag != 1) continue;
      AUTOSTAGEEVENT e{};
      e.Slot = static_cast<uint16_t>(i);
      e.Start = r.Start, e.End = r.End, e.Min = r.Value4, e.Max = r.Value2;
      e.Amplitude = static_cast<float>(Physical(s, static_cast<double>(int64_t{r.Value2} - r.Value4)));
      e.FreqOrDur = static_cast<float>((int64_t{r.End} - r.Start) * 1000.0 / s.Rate);
      if (!AddEvent(list, e)) return;
    }
  }
}

// A run of accepted waves being gathered into one event. sumD and sumAmp add up the waves' own
// lengths and heights, lo and hi hold the extremes, and limit is the latest sample at which the
// next wave may start and still belong.
struct Train {
  bool open = false;
  int32_t start = 0, end = 0, n = 0, lo = 0, hi = 0;
  int64_t sumD = 0, sumAmp = 0, limit = 0;
};

// Flags single waves by length and height, then joins neighbouring accepted waves into trains. A
// train becomes an event when it has enough waves and its length lies within the condition's
// durations. Alpha comes from the two alpha slots, the other components from the two EEG slots.
void CollectTrains(AUTOSTAGEINFO& info, int32_t c, AUTOSTAGEEVENTLIST& list) {
  const AUTOSTAGECOMPCOND& cond = info.cond[c];
  const int first = c == COMP_ALPHA ? SLOT_ALPHA1 : SLOT_EEG1;
  // An edited file may hold a rank frequency of 0: no wave can be measured against it.
  if (cond.RankMinFreq <= 0 || cond.RankMaxFreq <= 0) return;
  for (int i = first; i <= first + 1; ++i) {
    AUTOSTAGESLOT& s = info.slot[i];
    if (!Takes(s, c) || s.Rate <= 0) continue;
    const int64_t rate = s.Rate;
    list.AnalysedSamples += static_cast<uint32_t>(PageSamples(info, s));
    // Rank frequencies are in hundredths of a hertz, so the longest wave comes from the lowest
    // frequency: 800 at 200 samples per second allows 25 samples. Below 200 one sample is added
    // for the coarser rounding; at 100 samples per second the 12.5 cuts to 12 and becomes 13.
    const int64_t dMax = rate * 100 / cond.RankMinFreq + (rate < 200 ? 1 : 0);
    const int64_t dMin = rate * 100 / cond.RankMaxFreq;
    // The minimum height never falls below 2 A/D units, so a flat stretch or a single-step ripple
    // is not taken for a wave.
    const int64_t lo = std::max<int64_t>(2, RankLevelAD(info, s, c)), hi = AD(s, cond.RankMaxLevel);
    const int32_t n = DetectCount(s, c);
    for (int32_t k = 0; k < n; ++k) {
      AUTOSTAGEDETECT& w = s.CompDetect[c][static_cast<size_t>(k)];
      w.Flag = 0;
      ++list.Examined;
      const int64_t D = int64_t{w.End} - w.Start, amp = int64_t{w.Value2} - w.Value4;
      // The short limit is exclusive and the long one inclusive: between 8 and 12 Hz at 200
      // samples per second, lengths of 17 to 25 samples pass.
      if (dMin < D && D <= dMax && lo <= amp && amp <= hi) {
        w.Flag = 1;
        w.Rate = s.Rate;
        ++list.Accepted;
        list.AcceptedSamples += static_cast<uint32_t>(D);
      }
    }
    const int64_t m1 = int64_t{cond.MinDur} * rate / 1000, m2 = int64_t{cond.MaxDur} * rate / 1000;
    Train t;
    // Ends the current train and stores it if it qualifies; a train that does not is dropped
    // without trace, though its waves keep their flags.
    auto close = [&]() {
      if (t.open && t.n >= cond.WaveN && m1 <= int64_t{t.end} - t.start && int64_t{t.end} - t.start <= m2 && t.sumD > 0) {
        AUTOSTAGEEVENT e{};
        e.Slot = static_cast<uint16_t>(i);
        e.Start = t.start, e.End = t.end, e.Min = t.lo, e.Max = t.hi;
        // The mean wave height is taken in A/D units first and converted once.
        e.Amplitude = static_cast<float>(Physical(s, static_cast<double>(t.sumAmp) / t.n));
        // The frequency uses the waves' own lengths, not the train's span, so gaps between waves
        // do not lower it: 8 waves with 160 samples in all at 200 per second give 10 Hz.
        e.FreqOrDur = static_cast<float>(static_cast<double>(rate) * t.n / static_cast<double>(t.sumD));
        AddEvent(list, e);
      }
      t.open = false;
    };
    auto open = [&](const AUTOSTAGEDETECT& w) {
      t.open = true;
      t.start = w.Start, t.end = w.End, t.n = 1;
      t.sumD = int64_t{w.End} - w.Start, t.sumAmp = int64_t{w.Value2} - w.Value4;
      t.lo = std::min(w.Value1, w.Value3), t.hi = w.Value2;
      // After the first wave a gap of up to 40 percent of the minimum duration is allowed. With
      // 500 ms at 200 samples per second that is 40 of 100 samples.
      t.limit = int64_t{t.end} + m1 * 40 / 100;
    };
    for (int32_t k = 0; k < n; ++k) {
      const AUTOSTAGEDETECT& w = s.CompDetect[c][static_cast<size_t>(k)];
      const bool accepted = w.Flag == 1;
      if (!t.open) {
        if (accepted) open(w);
        continue;
      }
      // A rejected wave breaks the train even when accepted waves lie close on both sides of it.
      if (!accepted) {
        close();
      } else if (w.Start <= t.limit) {
        t.end = w.End, ++t.n;
        t.sumD += int64_t{w.End} - w.Start, t.sumAmp += int64_t{w.Value2} - w.Value4;
        t.lo = std::min({t.lo, w.Value1, w.Value3}), t.hi = std::max(t.hi, w.Value2);
        // From the second wave on there is no tolerance: the next wave must start no later than
        // this one ends.
        t.limit = w.End;
        if (k == n - 1) close();
      } else {
        // An accepted wave that starts too late ends the old train and is itself the first wave of
        // a new one.
        close();
        open(w);
      }
    }
  }
}

// Physical mean of a set of level records' field.
struct Mean {
  double sum = 0;
  int64_t n = 0;
  void add(double v) { sum += v, ++n; }
  float get() const { return n ? static_cast<float>(sum / static_cast<double>(n)) : 0.0f; }
};

// Where TrainSection puts one component's results in the epoch. It leaves rank alone, because the
// caller picks the value and the thresholds to rank by; for K-complexes the freq place receives a
// duration.
struct TrainFields {
  int32_t* rank;
  uint32_t* slots;
  uint32_t* count;
  int32_t* time;
  float* amp;
  float* freq;
};

// Events of counted slots without artefact: count, time, mean amplitude and frequency.
bool TrainSection(const AUTOSTAGEINFO& info, const AUTOSTAGEPAGEEVENTS& events, int32_t c, int first,
                  const TrainFields& f) {
  // Both slots' pages form the base of the time percentage: 1200 event samples on two slots of
  // 6000 each give 10.
  int64_t samples = 0;
  uint32_t slots = 0;
  for (int i = first; i <= first + 1; ++i) {
    if (!Takes(info.slot[i], c)) continue;
    samples += PageSamples(info, info.slot[i]);
    ++slots;
  }
  const AUTOSTAGEEVENTLIST& list = events.List[c];
  int64_t dur = 0;
  uint32_t n = 0;
  double amp = 0, freq = 0;
  for (uint32_t k = 0; k < list.EventCount; ++k) {
    const AUTOSTAGEEVENT& e = list.Events[k];
    // An event counts only if it is free of artefact and its slot still takes part, which keeps
    // the events in step with the sample base above.
    if (e.Artifact || e.Slot < first || e.Slot > first + 1 || !Takes(info.slot[e.Slot], c)) continue;
    dur += int64_t{e.End} - e.Start;
    amp += e.Amplitude, freq += e.FreqOrDur;
    ++n;
  }
  // Nothing is written in this case, so the fields keep their cleared values and the caller skips
  // the ranking. The test also guards both divisions below.
  if (samples < 1 || n == 0) return false;
  *f.slots = slots;
  *f.count = n;
  *f.time = static_cast<int32_t>(dur * 100 / samples);
  *f.amp = static_cast<float>(amp / n);
  *f.freq = static_cast<float>(freq / n);
  return true;
}

}  // namespace

// Adds both events or neither, so a list with one free place refuses the pair and no half is left
// without its partner.
bool AddEventPair(AUTOSTAGEEVENTLIST& list, const AUTOSTAGEEVENT& first, const AUTOSTAGEEVENT& second) {
  if (list.EventCount + 2 > static_cast<uint32_t>(kEventCapacity)) return false;
  list.Events[list.EventCount++] = first;
  list.Events[list.EventCount++] = second;
  return true;
}

void ClearEpochParameters(AUTOSTAGEINFO& info) { info.epoch = AUTOSTAGEEPOCH{}; }

// Filters the page into work, averages its spectrum over blocks and stores band amplitudes, powers
// and edge figures in the slot, from where ComputeEpochParameters reads them. It overwrites work,
// so the caller must be done with the last component's samples.
void MeasureSlotSpectrum(AUTOSTAGEINFO& info, AUTOSTAGESLOT& s, int32_t slotIndex, const AnalysisLibraries& libs,
                         const int16_t* page, int16_t* work, int32_t count) {
  if (!s.Spectrum || s.FFTOrder <= 0 || s.FFTStep <= 0 || !s.Filter) return;
  libs.filters->LowCut(s.Filter, kFFTElement, page, work, count);
  // The second filter runs in place on the output of the first.
  libs.filters->HighCut(s.Filter, kFFTElement, work, work, count);
  Spectrum& sp = *libs.spectrum;
  sp.Clear(s.Spectrum);
  for (int64_t pos = 0; pos < count; pos += s.FFTStep) {
    const int64_t n = std::min<int64_t>(s.FFTStep, count - pos);
    // A short last block is used only if it holds at least half a step. With 6000 samples and a
    // step of 512, the remaining 368 are used; fewer than 256 would be dropped.
    if (n >= s.FFTStep / 2) sp.AddBlock(s.Spectrum, work + pos, static_cast<int32_t>(n));
  }
  const double f = sp.BinWidth(s.Spectrum);
  if (!(f > 0)) return;
  // The bin width in hundredths of a hertz, the unit of the band limits. With bins of 0.5 Hz it is
  // 50, and a band from 50 to 300 covers bins 1 to 6.
  const double r = 100.0 * f;
  // The upper limit of a band is cut to this bin, while its lower limit is not; a band wholly
  // beyond the spectrum therefore comes out reversed and is refused.
  const int64_t lastBin = int64_t{s.FFTPoints} / 2 - 1;
  auto bins = [&](int32_t lo, int32_t hi, int32_t* b0, int32_t* b1) {
    *b0 = static_cast<int32_t>(std::clamp<double>(std::trunc(lo / r), -1, static_cast<double>(INT32_MAX)));
    *b1 = static_cast<int32_t>(std::clamp<double>(std::trunc(hi / r), -1, static_cast<double>(lastBin)));
    // A band that maps to no bin (reversed, or beyond the spectrum) has no power.
    return *b0 >= 0 && *b1 >= *b0;
  };
  const bool calibrated = s.CalEU > 0 && s.CalVU > 0;
  // Root of the mean power per bin, so bands of different widths can be compared. Without
  // calibration or bins it is 0.
  auto amplitude = [&](int32_t lo, int32_t hi) -> float {
    int32_t b0, b1;
    if (!calibrated || !bins(lo, hi, &b0, &b1)) return 0;
    const double mean = sp.BandPower(s.Spectrum, b0, b1) / (b1 - b0 + 1);
    return static_cast<float>(std::sqrt(std::max(0.0, s.CalEU * mean / s.CalVU)));
  };
  // Unlike the amplitude this is the band's total power, neither divided by its bins nor rooted.
  auto power = [&](int32_t lo, int32_t hi) -> float {
    int32_t b0, b1;
    if (!calibrated || !bins(lo, hi, &b0, &b1)) return 0;
    return static_cast<float>(static_cast<double>(s.CalEU) * sp.BandPower(s.Spectrum, b0, b1) / s.CalVU);
  };
  s.BandAmpTotal = amplitude(info.FFTMinFreq, info.FFTMaxFreq);
  for (int k = 0; k < 5; ++k) s.BandAmp[k] = amplitude(info.band[k].MinFreq, info.band[k].MaxFreq);
  s.Band6Power = power(info.band[5].MinFreq, info.band[5].MaxFreq);
  // Power from 5 to 38 Hz, the base against which the sixth band's share is later taken.
  s.Power538 = power(500, 3800);
  int32_t b0, b1;
  if (bins(info.judge.EdgeMinRangeFreq, info.judge.EdgeMaxRangeFreq, &b0, &b1)) {
    s.EdgeFreq = sp.EdgeFrequency(s.Spectrum, b0, b1, info.judge.EEGEdgePercent);
    s.SpectrumValue = sp.MeanFrequency(s.Spectrum, b0, b1);
  } else {
    s.EdgeFreq = s.SpectrumValue = 0;
  }
  // Only the two EEG slots get the fit, which starts at 1 Hz. If the range maps to no bins the
  // three values are stored as 0.
  if (slotIndex <= SLOT_EEG2) {
    double fit[3] = {0, 0, 0};
    if (bins(100, info.FFTMaxFreq, &b0, &b1)) sp.Fit(s.Spectrum, b0, b1, fit);
    for (int k = 0; k < 3; ++k) s.SpectrumTriple[k] = static_cast<float>(fit[k]);
  }
}

// Runs one page through the engine: each slot's signal is filtered and measured per component, the
// trends follow, and then three passes turn the records into events, artefact marks and epoch
// measures. A slot without a channel, without samples or without memory for its buffers is passed
// over and the rest go on.
void AnalyseEpoch(AUTOSTAGEINFO& info, const AnalysisLibraries& libs) {
  std::vector<int16_t> work, steady;
  for (int i = 0; i < kSlots; ++i) {
    AUTOSTAGESLOT& s = info.slot[i];
    if (s.ChannelIndex < 0 || s.ChannelIndex >= kChannels) continue;
    const AUTOSTAGECHANNEL& ch = info.channel[s.ChannelIndex];
    if (ch.Page.empty()) continue;
    // The page buffer was made for the feed's rate; a slot rate that asks for more samples
    // reads only what the buffer holds.
    const int64_t wanted = PageSamples(info, s);
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(wanted, static_cast<int64_t>(ch.Page.size())));
    if (n <= 0) continue;
    try {
      // One buffer serves all components of the slot and is filled afresh for each of them.
      work.assign(static_cast<size_t>(n), 0);
    } catch (const std::bad_alloc&) {
      continue;
    }
    const int16_t* page = ch.Page.data();
    // The EEG's level and height are the EEG's, not a sweat drift's.
    const bool eeg = i <= SLOT_ALPHA2;
    if (eeg) {
      try {
        steady.resize(static_cast<size_t>(n));
      } catch (const std::bad_alloc&) {
        continue;
      }
      // The drift-free copy serves only the height and the mean amplitude; the component filters
      // and the spectrum start from the page as it came.
      RemoveDrift(page, steady.data(), n, s.Rate);
    }
    if (i <= SLOT_EOG2) MeasurePeakToPeak(s, eeg ? steady.data() : page, n);
    for (int c = 0; c < kComponents; ++c) {
      // Alpha is let through on the EEG slots although they may not list it, because their mean
      // amplitude, and so the epoch's EEG level, is measured at that step.
      if (!SlotHasComponent(i, c) && !(c == COMP_ALPHA && i <= SLOT_EEG2)) continue;
      // A component that is switched off still gets its samples, unfiltered; the collecting passes
      // later leave its records out.
      if (s.CompSwitch[c]) FilterComponent(*libs.filters, info, s, c, page, work.data(), n);
      else std::copy(page, page + n, work.data());
      const int16_t* x = work.data();
      switch (i) {
        case SLOT_EEG1:
        case SLOT_EEG2:
          // With alpha switched off the mean amplitude comes from the drift-free page instead of
          // the filtered samples.
          if (c == COMP_ALPHA) MeasureMeanAmplitude(s, s.CompSwitch[c] ? x : steady.data(), n);
          else if (c == COMP_DELTA) DetectDelta(info, s, x, n);
          else if (c == COMP_SPINDLE || c == COMP_THETA) {
            // Only a run updates the night level, so analysing a page outside one leaves it alone.
            // Within a run it is updated before the waves of the same page are detected.
            if (info.runState) LearnNightLevel(info, s, c, x, n);
            DetectWaves(info, s, c, x, n, 0);
          }
          else if (c == COMP_KCOMPLEX) DetectKComplex(info, s, c, x, n);
          else if (c == COMP_EEGEMG) MeasureEMGLevel(info, s, c, x, n);
          break;
        case SLOT_ALPHA1:
        case SLOT_ALPHA2:
          if (c == COMP_ALPHA) DetectWaves(info, s, c, x, n, 0);
          else if (c == COMP_EEGEMG) MeasureEMGLevel(info, s, c, x, n);
          break;
        case SLOT_EOG1:
        case SLOT_EOG2:
          if (c == COMP_REMS) DetectREMs(info, s, c, x, n, i - SLOT_EOG1);
          else if (c == COMP_EOGEMG) DetectEOGArtifact(info, s, c, x, n);
          break;
        case SLOT_EMG:
          if (c == COMP_EMG) MeasureEMGLevel(info, s, c, x, n);
          break;
        default:
          break;
      }
    }
    if (i <= SLOT_ALPHA2 && s.Filter && info.FFTScoreSw) MeasureSlotSpectrum(info, s, i, libs, page, work.data(), n);
  }
  // Trends are filled by a real run only, not by the easy setting's measuring run or by a page
  // analysed outside a run.
  if (info.runState && !info.easyMeasuring) {
    for (AUTOSTAGETREND& t : info.trend) {
      if (t.Mode != TREND_BIOSIGNAL || t.ChannelIndex < 0 || t.ChannelIndex >= kChannels) continue;
      const AUTOSTAGECHANNEL& ch = info.channel[t.ChannelIndex];
      if (ch.Page.empty()) continue;
      MeasureTrendChannel(info, t, ch, ch.Page.data(), static_cast<int32_t>(std::min<size_t>(ch.Page.size(), INT32_MAX)));
    }
  }
  // The order of the three passes is fixed: the first rebuilds the lists, the second marks events
  // in them, and the third leaves marked events out of its sums.
  CollectEpochEvents(info, info.pageEvents, info.currentPosition);
  MarkEventArtifacts(info, info.pageEvents, info.currentPosition);
  ComputeEpochParameters(info, info.pageEvents, info.currentPosition);
  if (libs.observer) libs.observer->EpochAnalysed();
}

// Rebuilds every component's list from the records the detectors left in the slots. The counters
// are reset before the enable test, so a disabled component shows an empty list and not the
// previous page's events.
void CollectEpochEvents(AUTOSTAGEINFO& info, AUTOSTAGEPAGEEVENTS& events, int32_t position) {
  events.PagePosition = position;
  for (int c = 0; c < kComponentPlaces; ++c) {
    AUTOSTAGEEVENTLIST& list = events.List[c];
    list.Examined = list.Accepted = list.AnalysedSamples = list.AcceptedSamples = list.EventCount = 0;
    if (c >= kComponents || !info.cond[c].Enable) continue;
    switch (c) {
      case COMP_EMG: CollectLevels(info, c, SLOT_EMG, SLOT_EMG); break;
      case COMP_EEGEMG: CollectLevels(info, c, SLOT_EEG1, SLOT_ALPHA2); break;
      case COMP_REMS: CollectREMs(info, list); break;
      case COMP_KCOMPLEX: CollectKComplexes(info, list); break;
      case COMP_ALPHA:
      case COMP_DELTA:
      case COMP_SPINDLE:
      case COMP_THETA: CollectTrains(info, c, list); break;
      default: break;
    }
  }
}

// Marks events that are likely muscle or slow-wave interference, without removing them. Trains are
// checked against the EMG level of their own slot, eye movements against large delta waves on the
// EEG slots.
void MarkEventArtifacts(AUTOSTAGEINFO& info, AUTOSTAGEPAGEEVENTS& events, int32_t) {
  const AUTOSTAGECOMPCOND& eegEmg = info.cond[COMP_EEGEMG];
  if (eegEmg.Enable) {
    for (int i = SLOT_EEG1; i <= SLOT_ALPHA2; ++i) {
      const AUTOSTAGESLOT& s = info.slot[i];
      const int32_t records = std::min<int32_t>(s.CompCount[COMP_EEGEMG], static_cast<int32_t>(s.CompLevel[COMP_EEGEMG].size()));
      if (s.ChannelIndex < 0 || records <= 0 || s.Rate <= 0 || s.CalEU <= 0 || s.CalVU <= 0) continue;
      const std::vector<AUTOSTAGELEVEL>& level = s.CompLevel[COMP_EEGEMG];
      const int64_t X = AD(s, eegEmg.RankMinLevel);
      // Delta is judged by the range within a second against three times the level, the other
      // trains by the second's mean against the level itself.
      const int64_t X3 = int64_t{s.CalVU} * eegEmg.RankMinLevel * 3 / s.CalEU;
      for (int c : {COMP_ALPHA, COMP_DELTA, COMP_SPINDLE, COMP_THETA}) {
        if (!info.cond[c].Enable || !s.CompSwitch[c]) continue;
        AUTOSTAGEEVENTLIST& list = events.List[c];
        for (uint32_t k = 0; k < list.EventCount; ++k) {
          AUTOSTAGEEVENT& e = list.Events[k];
          if (e.Slot != i) continue;
          // Level records are indexed by second. An event ending on the page's last sample would
          // give index 30 on a 30 s page, so the index is held to the last record.
          const int32_t first = std::clamp<int32_t>(e.Start / s.Rate, 0, records - 1);
          const int32_t last = std::clamp<int32_t>(e.End / s.Rate, 0, records - 1);
          if (c == COMP_DELTA) {
            int32_t noisy = 0;
            for (int32_t sec = first; sec <= last; ++sec) noisy += level[static_cast<size_t>(sec)].Range > X3;
            // The tolerance grows with length: over seconds 2 to 6 a single noisy second is
            // enough, over seconds 2 to 8 it takes two, and three are always enough.
            if (noisy > (last - first) / 5 || noisy >= 3) e.Artifact = 1;
          } else {
            for (int32_t sec = first; sec <= last; ++sec)
              if (level[static_cast<size_t>(sec)].Mean > X) e.Artifact = 1;
          }
        }
      }
    }
  }
  AUTOSTAGEEVENTLIST& rems = events.List[COMP_REMS];
  if (rems.EventCount == 0) return;
  for (int i = SLOT_EEG1; i <= SLOT_EEG2; ++i) {
    const AUTOSTAGESLOT& s = info.slot[i];
    if (s.ChannelIndex < 0 || !s.CompSwitch[COMP_DELTA] || s.CalEU <= 0 || s.CalVU <= 0) continue;
    // Fifty physical units in A/D units, the least height of a delta wave that can disqualify an
    // eye movement.
    const int64_t big = int64_t{50} * s.CalVU / s.CalEU;
    for (int32_t k = 0; k < DetectCount(s, COMP_DELTA); ++k) {
      const AUTOSTAGEDETECT& w = s.CompDetect[COMP_DELTA][static_cast<size_t>(k)];
      // The single waves flagged while trains were collected are used here, including those that
      // never became part of a delta event.
      if (w.Flag != 1 || int64_t{w.Value2} - w.Value4 < big) continue;
      // A large slow wave seen on the eye channels is the EEG, not an eye movement.
      for (uint32_t r = 0; r < rems.EventCount; ++r) {
        AUTOSTAGEEVENT& e = rems.Events[r];
        if (e.Artifact || !(e.Amplitude > 200.0f)) continue;
        if ((w.Start <= e.Start && e.Start <= w.End) || (w.Start <= e.End && e.End <= w.End)) e.Artifact = 1;
      }
    }
  }
}

// Fills the epoch from the slots' records and the page's events, then has it scored. The order of
// the sections matters: spindles are ranked before delta and eye movements, since both may lower
// the spindle rank.
void ComputeEpochParameters(AUTOSTAGEINFO& info, AUTOSTAGEPAGEEVENTS& events, int32_t) {
  ClearEpochParameters(info);
  AUTOSTAGEEPOCH& ep = info.epoch;
  const AUTOSTAGEJUDGE& j = info.judge;
  const AUTOSTAGESLOT* S = info.slot;
  static const float kEMGFactor[3] = {0.3f, 0.6f, 1.0f};
  // The factor follows the easy EMG level, with 0.4 for a level outside 0 to 2.
  ep.EMGFactor = j.EasyEMGLevel >= 0 && j.EasyEMGLevel <= 2 ? kEMGFactor[j.EasyEMGLevel] : 0.4f;
  const int32_t secs = std::max<int32_t>(info.pageTime, 0);
  auto levels = [&](int i, int c) {
    const int32_t n = std::min<int32_t>(S[i].CompCount[c], static_cast<int32_t>(S[i].CompLevel[c].size()));
    return n;
  };

  if (info.cond[COMP_EEGEMG].Enable) {
    int64_t seconds = 0, flagged = 0;
    Mean amp;
    for (int i = SLOT_EEG1; i <= SLOT_EEG2; ++i) {
      if (!Takes(S[i], COMP_EEGEMG)) continue;
      seconds += secs;
      for (int32_t k = 0; k < levels(i, COMP_EEGEMG); ++k) {
        const AUTOSTAGELEVEL& r = S[i].CompLevel[COMP_EEGEMG][static_cast<size_t>(k)];
        flagged += r.Flag != 0;
        amp.add(Physical(S[i], r.Mean));
      }
    }
    if (seconds > 0) {
      // Time is flagged seconds as a percentage of the page over all slots taking part: 15 flagged
      // on two slots of 30 s give 25.
      ep.EEGEMGTime = static_cast<int32_t>(flagged * 100 / seconds);
      ep.EEGEMGAmp = amp.get();
      ep.EEGEMGRank = Rank4(ep.EEGEMGTime, j.Threshold[TH_MT]);
    }
  }
  if (info.cond[COMP_ALPHA].Enable &&
      TrainSection(info, events, COMP_ALPHA, SLOT_ALPHA1,
                   {&ep.AlphaRank, &ep.AlphaSlots, &ep.AlphaCount, &ep.AlphaTime, &ep.AlphaAmp, &ep.AlphaFreq}))
    ep.AlphaRank = Rank4(ep.AlphaTime, j.Threshold[TH_ALPHA]);
  if (info.cond[COMP_THETA].Enable &&
      TrainSection(info, events, COMP_THETA, SLOT_EEG1,
                   {&ep.ThetaRank, &ep.ThetaSlots, &ep.ThetaCount, &ep.ThetaTime, &ep.ThetaAmp, &ep.ThetaFreq}))
    ep.ThetaRank = Rank3(ep.ThetaTime, j.Threshold[TH_THETA]);
  // Spindles are ranked by their number, the other trains by the share of time they fill.
  if (info.cond[COMP_SPINDLE].Enable &&
      TrainSection(info, events, COMP_SPINDLE, SLOT_EEG1,
                   {&ep.SpindleRank, &ep.SpindleSlots, &ep.SpindleCount, &ep.SpindleTime, &ep.SpindleAmp, &ep.SpindleFreq}))
    ep.SpindleRank = Rank4(ep.SpindleCount, j.Threshold[TH_SPINDLE]);
  if (info.cond[COMP_KCOMPLEX].Enable &&
      TrainSection(info, events, COMP_KCOMPLEX, SLOT_EEG1,
                   {&ep.KCompRank, &ep.KCompSlots, &ep.KCompCount, &ep.KCompTime, &ep.KCompAmp, &ep.KCompDur}))
    ep.KCompRank = Rank3(ep.KCompTime, j.Threshold[TH_KCOMP]);
  if (info.cond[COMP_DELTA].Enable &&
      TrainSection(info, events, COMP_DELTA, SLOT_EEG1,
                   {&ep.DeltaRank, &ep.DeltaSlots, &ep.DeltaCount, &ep.DeltaTime, &ep.DeltaAmp, &ep.DeltaFreq})) {
    // Delta on one derivation is delta: the time is that of the slot that shows the most.
    int64_t dur[2] = {0, 0};
    const AUTOSTAGEEVENTLIST& list = events.List[COMP_DELTA];
    for (uint32_t k = 0; k < list.EventCount; ++k) {
      const AUTOSTAGEEVENT& e = list.Events[k];
      if (!e.Artifact && e.Slot <= SLOT_EEG2 && Takes(S[e.Slot], COMP_DELTA)) dur[e.Slot] += int64_t{e.End} - e.Start;
    }
    const int longer = dur[SLOT_EEG1] > dur[SLOT_EEG2] ? SLOT_EEG1 : SLOT_EEG2;
    const int64_t samples = Takes(S[longer], COMP_DELTA) ? PageSamples(info, S[longer]) : 0;
    // Replaces the average over both slots: 1200 of 6000 samples on one derivation and none on the
    // other give 20, not 10.
    if (samples > 0) ep.DeltaTime = static_cast<int32_t>(dur[longer] * 100 / samples);
    ep.DeltaRank = Rank4(std::max(ep.DeltaTime, 0), j.Threshold[TH_DELTA]);
    // Clear delta takes one step off a spindle rank of 2 or 3, but never brings it below 1.
    if (ep.DeltaRank >= 2 && ep.SpindleRank >= 2) --ep.SpindleRank;
  }
  if (info.cond[COMP_REMS].Enable) {
    int64_t samples = 0;
    int32_t slots = 0;
    for (int i = SLOT_EOG1; i <= SLOT_EOG2; ++i)
      if (Takes(S[i], COMP_REMS)) samples += PageSamples(info, S[i]), ++slots;
    Mean amp, dur, half[2];
    const AUTOSTAGEEVENTLIST& list = events.List[COMP_REMS];
    for (uint32_t k = 0; k < list.EventCount; ++k) {
      const AUTOSTAGEEVENT& e = list.Events[k];
      if (e.Artifact || (e.Slot != SLOT_EOG1 && e.Slot != SLOT_EOG2) || !Takes(S[e.Slot], COMP_REMS)) continue;
      amp.add(std::fabs(e.Amplitude));
      dur.add(e.FreqOrDur);
      half[e.Slot - SLOT_EOG1].add(std::fabs(e.Amplitude));
    }
    if (samples >= 1 && amp.n > 0) {
      // Each movement is stored as two halves, so the count is divided by the slots: 10 halves on
      // two slots are 5 movements. If artefact marks leave 9, the division gives 4. An event that
      // passed the filter above implies at least one slot, so the divisor is not 0.
      ep.REMsCount = static_cast<int32_t>(amp.n / slots);
      ep.REMsAmp = amp.get();
      ep.REMsDur = dur.get();
      ep.REMsRank = Rank4(ep.REMsCount, j.Threshold[TH_REMS]);
      // Eye movements of any rank above 0 cancel the spindles altogether.
      if (ep.REMsRank > 0) ep.SpindleRank = 0;
    }
    if (samples > 0) {
      ep.REMsAmp1 = half[0].get();
      ep.REMsAmp2 = half[1].get();
    }
  }
  if (info.cond[COMP_EMG].Enable && Takes(S[SLOT_EMG], COMP_EMG) && secs > 0) {
    const AUTOSTAGESLOT& s = S[SLOT_EMG];
    int64_t flagged = 0, high = 0;
    Mean amp, pp, amp1, pp1, amp2, pp2, hiAmp;
    // The records are split at half the page by their index: on a 30 s page, 0 to 14 go to the
    // first half and the rest to the second.
    for (int32_t k = 0; k < levels(SLOT_EMG, COMP_EMG); ++k) {
      const AUTOSTAGELEVEL& r = s.CompLevel[COMP_EMG][static_cast<size_t>(k)];
      const double m = Physical(s, r.Mean), range = Physical(s, r.Range);
      flagged += r.Flag >= 1;
      amp.add(m), pp.add(range);
      (k < secs / 2 ? amp1 : amp2).add(m);
      (k < secs / 2 ? pp1 : pp2).add(range);
      // High seconds also count in the ordinary EMG time, since their flag of 2 passes the test
      // for 1 or more.
      if (r.Flag == 2) ++high, hiAmp.add(m);
    }
    ep.EMGTime = static_cast<int32_t>(flagged * 100 / secs);
    ep.EMGAmp = amp.get(), ep.EMGPP = pp.get();
    ep.EMGAmp1 = amp1.get(), ep.EMGPP1 = pp1.get(), ep.EMGAmp2 = amp2.get(), ep.EMGPP2 = pp2.get();
    ep.EMGRank = Rank3(ep.EMGTime, j.Threshold[TH_EMG]);
    // The reference level that later rules compare the page's EMG against grows from the
    // quiet halves of the pages that have EMG at all.
    LearnEMGReference(info);
    ep.HiEMGTime = static_cast<int32_t>(high * 100 / secs);
    ep.HiEMGAmp = hiAmp.get();
    ep.HiEMGRank = Rank3(ep.HiEMGTime, j.Threshold[TH_HIEMG]);
  }
  if (info.cond[COMP_EOGEMG].Enable) {
    int64_t blocks = 0, loud = 0;
    Mean amp;
    for (int i = SLOT_EOG1; i <= SLOT_EOG2; ++i) {
      if (!Takes(S[i], COMP_EOGEMG)) continue;
      // The time is a percentage of five blocks per second: 30 s on two slots make 300, so 30 loud
      // blocks give 10.
      blocks += int64_t{secs} * 5;
      for (int32_t k = 0; k < levels(i, COMP_EOGEMG); ++k) {
        const AUTOSTAGELEVEL& r = S[i].CompLevel[COMP_EOGEMG][static_cast<size_t>(k)];
        // The loud limit is compared in physical units, after the block's maximum has been
        // converted.
        loud += Physical(S[i], r.Max) >= info.cond[COMP_EOGEMG].RankMaxLevel;
        amp.add(Physical(S[i], r.Mean));
      }
    }
    if (blocks > 0) {
      ep.EOGEMGTime = static_cast<int32_t>(loud * 100 / blocks);
      ep.EOGEMGAmp = amp.get();
      ep.EOGEMGRank = Rank3(ep.EOGEMGTime, j.Threshold[TH_EOGEMG]);
    }
  }
  // The EEG level: the quieter of the two derivations.
  const bool eeg1 = S[SLOT_EEG1].ChannelIndex >= 0, eeg2 = S[SLOT_EEG2].ChannelIndex >= 0;
  if (eeg1 && eeg2) ep.EEGLevel = S[SLOT_EEG1].MeanAmp == 0 ? S[SLOT_EEG2].MeanAmp : std::min(S[SLOT_EEG1].MeanAmp, S[SLOT_EEG2].MeanAmp);
  else if (eeg1 || eeg2) ep.EEGLevel = eeg1 ? S[SLOT_EEG1].MeanAmp : S[SLOT_EEG2].MeanAmp;
  static const float kLevel[2][3] = {{40, 15, 10}, {100, 40, 20}};
  if (j.EasyEEGLevel >= 0 && j.EasyEEGLevel <= 2) {
    // Small and Middle share the first row, Big has its own. A level of 30 ranks 2 in the first
    // row and 1 in the second. For an easy level outside 0 to 2 the rank keeps its cleared value.
    const float* lim = kLevel[j.EasyEEGLevel == 2 ? 1 : 0];
    ep.EEGLevelRank = ep.EEGLevel >= lim[0] ? 3 : ep.EEGLevel >= lim[1] ? 2 : ep.EEGLevel >= lim[2] ? 1 : 0;
  }
  for (int i = 0; i < kSlots; ++i) ep.SlotPP[i] = S[i].ChannelIndex >= 0 ? S[i].PeakToPeak : 0;
  if (info.FFTScoreSw) {
    for (int i = SLOT_EEG1; i <= SLOT_ALPHA2; ++i) {
      if (S[i].ChannelIndex < 0) continue;
      float* f = ep.SlotFFT[i];
      // Place 0 holds the total amplitude, 1 to 5 the bands, 6 the sixth band's power and 7 the
      // power it is compared with.
      f[0] = S[i].BandAmpTotal;
      std::copy(S[i].BandAmp, S[i].BandAmp + 5, f + 1);
      f[6] = S[i].Band6Power;
      f[7] = S[i].Power538;
    }
    Mean edge, value, triple[3], ratio6;
    double share[5] = {0, 0, 0, 0, 0};
    // The start value 10 marks a band for which no share was found; it is turned into 0 when the
    // minimum is stored.
    float shareMin[5] = {10, 10, 10, 10, 10};
    for (int i = SLOT_EEG1; i <= SLOT_EEG2; ++i) {
      const AUTOSTAGESLOT& s = S[i];
      if (s.ChannelIndex < 0) continue;
      edge.add(s.EdgeFreq), value.add(s.SpectrumValue);
      for (int k = 0; k < 3; ++k) triple[k].add(s.SpectrumTriple[k]);
      // The sixth band as a percentage of the 5 to 38 Hz power. A slot with no such power is left
      // out of the mean instead of counting as 0.
      if (s.Power538 > 0) ratio6.add(s.Band6Power * 100.0 / s.Power538);
      if (s.BandAmpTotal > 0) {
        for (int k = 0; k < 5; ++k) {
          const float sh = s.BandAmp[k] / s.BandAmpTotal;
          share[k] += sh;
          if (s.BandAmp[k] > 0) shareMin[k] = std::min(shareMin[k], sh);
        }
      }
    }
    ep.EdgeFreq = edge.get(), ep.SpectrumValue = value.get();
    for (int k = 0; k < 3; ++k) ep.SpectrumTriple[k] = triple[k].get();
    // The pairs to divide: band 0 by 4, 1 by 3, 2 by 1, 3 by 2 and 4 by 3. Dividing the sums over
    // the slots equals dividing their means, and a ratio whose divisor is 0 keeps its cleared
    // value.
    static const int kTop[5] = {0, 1, 2, 3, 4}, kBottom[5] = {4, 3, 1, 2, 3};
    for (int k = 0; k < 5; ++k)
      if (share[kBottom[k]] > 0) ep.BandRatio[k] = static_cast<float>(share[kTop[k]] / share[kBottom[k]]);
    ep.FFTBand6Ratio = ratio6.get();
    for (int k = 0; k < 5; ++k) ep.BandShareMin[k] = shareMin[k] == 10 ? 0 : shareMin[k];
  }
  // The measures are complete: the epoch's stage scores and its stage come from them.
  ScoreEpochStages(info);
}

// Replaces the epoch store with cleared records for the whole recording. For 960 epochs it holds
// 1010 records while the capacity says 960. On failure the store is empty and all its counters are
// 0.
bool AllocEpochResults(AUTOSTAGEINFO& info) {
  info.epochResults.clear();
  info.epochResults.shrink_to_fit();
  info.epochCapacity = info.epochNext = info.epochHighWater = 0;
  if (info.epochCount < 1) return false;
  try {
    info.epochResults.assign(static_cast<size_t>(info.epochCount) + kStoreSpare, AUTOSTAGEEPOCH{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  info.epochCapacity = info.epochCount;
  return true;
}

// Releases the trend points together with the epoch store; the trends' mode, label and channel
// settings stay.
void FreeEpochResults(AUTOSTAGEINFO& info) {
  for (AUTOSTAGETREND& t : info.trend) {
    t.Points.clear();
    t.Points.shrink_to_fit();
    t.PointCapacity = t.PointCount = 0;
  }
  info.epochResults.clear();
  info.epochResults.shrink_to_fit();
  info.epochCapacity = info.epochNext = info.epochHighWater = 0;
}

// Sizes the point buffer of each biosignal trend and ties the trend to its channel. It empties the
// epoch store first, so that store has to be allocated after this call, not before.
void AllocTrendBuffers(AUTOSTAGEINFO& info) {
  FreeEpochResults(info);
  if (info.sampleRate <= 0) return;
  const int64_t seconds = int64_t{info.totalPoints} / info.sampleRate + 1;
  // Recordings shorter than this get no trend buffers.
  if (seconds < 10) return;
  for (AUTOSTAGETREND& t : info.trend) {
    // Stays -1 when the buffer cannot be made or no channel matches, and AnalyseEpoch then skips
    // the trend.
    t.ChannelIndex = -1;
    if (t.Mode != TREND_BIOSIGNAL || t.DivTime <= 0) continue;
    // One point per DivTime milliseconds plus 100 in reserve: 3601 s at 500 ms give 7302. The sum
    // is kept in 64 bits so that the range check below sees the true number.
    const int64_t points = 100 + seconds * 1000 / t.DivTime;
    if (points > INT32_MAX) continue;
    try {
      t.Points.assign(static_cast<size_t>(points), TrendPoint{});
    } catch (const std::bad_alloc&) {
      continue;
    }
    t.PointCapacity = static_cast<int32_t>(points);
    t.PointCount = 0;
    const int32_t channels = std::min<int32_t>(std::max<int32_t>(info.channelCount, 0), kChannels);
    for (int c = 0; c < channels; ++c) {
      const AUTOSTAGECHANNEL& ch = info.channel[c];
      // Signal type and label must both agree, and the first such channel wins. Its calibration is
      // copied into the trend.
      if (ch.SignalType == t.SelSignal && std::strncmp(ch.Label, t.SelLabel, kLabelSize) == 0) {
        t.ChannelIndex = c;
        t.CalEU = ch.CalEU;
        t.CalVU = ch.CalVU;
        break;
      }
    }
  }
}

}  // namespace stagewise
