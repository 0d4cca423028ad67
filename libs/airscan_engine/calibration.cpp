/*
 * Turns raw channel samples into reference levels for breath, EEG and leg signals. start designs
 * the role filters and resets the shared calibration state; feed then filters each page into a
 * per-role buffer and writes one measurement per second, or a list of breath cycles, into that
 * state. pageDone moves the second counter on, so it must come after the page's last feed, or the
 * channels would land on different seconds. finish reduces what was collected to levels, also
 * after an early stop. A failed allocation leaves an empty table, which the later steps take as
 * nothing collected.
 */
#include "libs/airscan_engine/calibration.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <new>

#include "libs/airscan_engine/roles.h"

namespace airscan {

namespace {

constexpr int32_t kCalRoles[] = {ROLE_FLOW, ROLE_CHEST, ROLE_ABDOMEN, ROLE_EEG1, ROLE_EEG2, ROLE_LEGLEFT, ROLE_LEGRIGHT};
constexpr int32_t kSpareRecords = 10;
constexpr int32_t kSparePageSamples = 128;

// Elements each role filter is made with.
int32_t ElementsOf(int32_t slot) {
  switch (slot) {
    case FILT_FLOW: case FILT_CHEST: case FILT_ABDOMEN: return 3;
    case FILT_EEG1: case FILT_EEG2: return 8;
    case FILT_ECG: return 1;
    default: return 2;  // EMG, legs
  }
}

// Physical units per A/D unit of a channel (CalEU and CalVU are checked at the role match).
double PhysPerAD(const RespAnalyChannel& c) { return c.calVU ? double(c.calEU) / double(c.calVU) : 0.0; }

struct SecondMeasure {
  int32_t pp = 0;
  int32_t mean = 0;  // sum of absolute values / rate
};

// Needs a full second of samples and a rate of at least 1. The mean is taken around zero, so it
// shows activity only once a filter has removed the offset: -20, 20, -20, 20 gives a peak-to-peak
// of 40 and a mean of 20.
SecondMeasure Measure(const int16_t* x, int32_t rate) {
  int32_t lo = x[0], hi = x[0];
  int64_t sum = 0;
  for (int32_t i = 0; i < rate; ++i) {
    lo = std::min<int32_t>(lo, x[i]);
    hi = std::max<int32_t>(hi, x[i]);
    sum += std::abs(int32_t(x[i]));
  }
  return {hi - lo, int32_t(sum / rate)};
}

}  // namespace

int64_t IntSqrt(int64_t v) {
  if (v <= 0) return 0;
  // The double only gives a first guess: above 2^53 the conversion rounds v, so the two loops step
  // r until r * r <= v < (r + 1) * (r + 1).
  int64_t r = int64_t(std::sqrt(double(v)));
  while (r > 0 && r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

int32_t Calibration::Capacity() const {
  return std::clamp<int32_t>(s_.cond.maxPhysiCalTime, 1, kMaxSeconds);
}

void Calibration::start() {
  ports_.host->Send(HOST_WANTCHANNELCOUNT);
  ports_.host->Send(HOST_WANTCHANNELS);
  s_.respCalDone = s_.arousalCalDone = s_.legCalDone = 0;
  // Filters are kept from one calibration to the next: only an empty slot gets a new one, whether
  // or not its role has a channel.
  for (int32_t slot = 0; slot < FILTER_SLOTS; ++slot)
    if (!s_.roleFilter[slot]) s_.roleFilter[slot] = ports_.filters->Create(ElementsOf(slot));
  const RespAutoCondition& k = s_.cond;
  for (int32_t role : kCalRoles) {
    const RespAnalyChannel* c = s_.ChannelOf(role);
    FilterHandle f = s_.roleFilter[FilterSlotOf(role)];
    if (!c || !f) continue;
    FilterPort& w = *ports_.filters;
    if (role <= ROLE_ABDOMEN) {
      w.Set(f, FILTER_ELEMENTS_IN_USE, 0, 1);
      w.Set(f, FILTER_RATE, 0, c->rate);
      w.Set(f, FILTER_LFF, 0, k.respLFF);
      w.Set(f, FILTER_HFF, 0, k.respHFF);
    } else if (role == ROLE_EEG1 || role == ROLE_EEG2) {
      // Element 0 is the EMG low cut, 1 the alpha band and 2 the high alpha band; MeasureEEG
      // addresses them by these numbers. A band is passed as centre and width: 700 to 1100 becomes
      // 900 and 400.
      w.Set(f, FILTER_ELEMENTS_IN_USE, 0, 3);
      for (int32_t e = 0; e < 3; ++e) w.Set(f, FILTER_RATE, e, c->rate);
      w.Set(f, FILTER_LFF, 0, k.eegPassEMG);
      w.Set(f, FILTER_BPF_CENTER, 1, (k.eegAlphaMin + k.eegAlphaMax) / 2);
      w.Set(f, FILTER_BPF_WIDTH, 1, k.eegAlphaMax - k.eegAlphaMin);
      w.Set(f, FILTER_BPF_CENTER, 2, (k.eegHighAlphaMin + k.eegHighAlphaMax) / 2);
      w.Set(f, FILTER_BPF_WIDTH, 2, k.eegHighAlphaMax - k.eegHighAlphaMin);
    } else {
      w.Set(f, FILTER_ELEMENTS_IN_USE, 0, 1);
      w.Set(f, FILTER_RATE, 0, c->rate);
      w.Set(f, FILTER_LFF, 0, k.legPassEMG);
    }
    w.Design(f);
  }
  s_.calRecords.clear();
  try {
    s_.calRecords.assign(size_t(Capacity()) + kSpareRecords, RespSecondRecord{});
  } catch (const std::bad_alloc&) {
    s_.calRecords.clear();
  }
  s_.calSecond = 0;
  for (RespCalBlock& b : s_.calBlock) {
    b = RespCalBlock{};
    b.capacity = Capacity();
    try {
      b.table.assign(size_t(b.capacity), RespCalCycle{});
    } catch (const std::bad_alloc&) {
      b.table.clear();
      b.capacity = 0;
    }
  }
  allocPages();
}

void Calibration::allocPages() { s_.SizeRolePages(s_.calPage, kSparePageSamples, false); }

void Calibration::freePages() {
  // Swapping with an empty vector gives the memory back, which clear() would not. A later feed
  // finds a page size of 0 and skips the role.
  for (auto& page : s_.calPage) std::vector<int16_t>().swap(page);
}

void Calibration::feed(int32_t channel, const int16_t* samples, int32_t count) {
  if (!samples || count <= 0 || s_.calRecords.empty()) return;
  // No break after a match: one channel may serve several roles, each with its own page.
  for (int32_t role : kCalRoles) {
    if (s_.roleChannel[role] != channel) continue;
    const RespAnalyChannel* c = s_.ChannelOf(role);
    // A role whose channel has no usable rate (its levels named before its rate, a table sent
    // again) is refused: its seconds could not be counted.
    if (!c || c->rate <= 0 || c->rate > kMaxRate || !s_.roleFilter[FilterSlotOf(role)]) continue;
    std::vector<int16_t>& page = s_.calPage[role];
    // Whole seconds of the page that the buffer holds and the calibration still takes.
    int64_t seconds = std::min<int64_t>(s_.pageTime, count / c->rate);
    seconds = std::min<int64_t>(seconds, int64_t(page.size()) / c->rate);
    // With a capacity of 60 and 45 seconds done, a 30 second page yields 15, which keeps the
    // writes inside calRecords.
    seconds = std::min<int64_t>(seconds, int64_t(Capacity()) - s_.calSecond);
    if (seconds <= 0) continue;
    if (role <= ROLE_ABDOMEN)
      MeasureBreath(role, *c, samples, int32_t(seconds));
    else if (role == ROLE_EEG1 || role == ROLE_EEG2)
      MeasureEEG(role, *c, samples, int32_t(seconds));
    else
      MeasureLeg(role, *c, samples, int32_t(seconds));
  }
}

void Calibration::MeasureBreath(int32_t role, const RespAnalyChannel& c, const int16_t* samples, int32_t seconds) {
  FilterHandle f = s_.roleFilter[FilterSlotOf(role)];
  int16_t* page = s_.calPage[role].data();
  const int32_t n = seconds * c.rate;
  ports_.filters->LowCut(f, 0, samples, page, n);
  ports_.filters->HighCut(f, 0, page, page, n);
  RespCalBlock& b = s_.calBlock[role];
  // Zero means not set yet. The first page fixes the threshold at a tenth of its filtered range,
  // so -1000 to 1000 gives 200; the floor of 5 keeps a flat page from leaving it at zero.
  if (b.hysteresis == 0) {
    const auto [lo, hi] = std::minmax_element(page, page + n);
    b.hysteresis = std::max<int32_t>((int32_t(*hi) - int32_t(*lo)) / 10, 5);
  }
  // The block keeps its search state between pages and positions count from the start of the
  // calibration, so a breath may cross a page boundary.
  if (b.cycles < b.capacity)
    RespCalFindCycles(b, page, n, int32_t(std::min<int64_t>(int64_t(c.rate) * s_.calSecond, INT32_MAX)), c.rate);
}

// Each second of the role's filtered page with its calibration record.
template <class F>
void EachSecond(RespSecondRecord* records, const int16_t* page, int32_t rate, int32_t seconds, F&& f) {
  for (int32_t sec = 0; sec < seconds; ++sec) f(records[sec], Measure(page + sec * rate, rate));
}

void Calibration::MeasureEEG(int32_t role, const RespAnalyChannel& c, const int16_t* samples, int32_t seconds) {
  FilterHandle f = s_.roleFilter[FilterSlotOf(role)];
  int16_t* page = s_.calPage[role].data();
  const int32_t n = seconds * c.rate;
  const int i = role == ROLE_EEG1 ? 0 : 1;
  RespSecondRecord* r = s_.calRecords.data() + s_.calSecond;
  // Each pass filters the raw samples again and overwrites the page, so it must be measured before
  // the next one runs.
  ports_.filters->LowCut(f, 0, samples, page, n);
  EachSecond(r, page, c.rate, seconds, [i](RespSecondRecord& rec, const SecondMeasure& m) { rec.emgBandPP[i] = m.pp; });
  ports_.filters->BandPass(f, 1, samples, page, n);
  EachSecond(r, page, c.rate, seconds, [i](RespSecondRecord& rec, const SecondMeasure& m) {
    rec.alphaPP[i] = m.pp;
    rec.alphaMean[i] = m.mean;
  });
  ports_.filters->BandPass(f, 2, samples, page, n);
  EachSecond(r, page, c.rate, seconds, [i](RespSecondRecord& rec, const SecondMeasure& m) {
    rec.highAlphaPP[i] = m.pp;
    rec.highAlphaMean[i] = m.mean;
  });
}

void Calibration::MeasureLeg(int32_t role, const RespAnalyChannel& c, const int16_t* samples, int32_t seconds) {
  int16_t* page = s_.calPage[role].data();
  const int i = role == ROLE_LEGLEFT ? 0 : 1;
  ports_.filters->LowCut(s_.roleFilter[FilterSlotOf(role)], 0, samples, page, seconds * c.rate);
  // The calibration keeps the legs' mean absolute value in the two reserved fields of its records.
  EachSecond(s_.calRecords.data() + s_.calSecond, page, c.rate, seconds,
             [i](RespSecondRecord& rec, const SecondMeasure& m) { rec.reserved[i] = m.mean; });
}

bool Calibration::pageDone() {
  // Moves once per page, after all channels have written to the same seconds; the cap makes a
  // partial last page end exactly on Capacity().
  if (s_.pageTime > 0) s_.calSecond = int32_t(std::min<int64_t>(int64_t(s_.calSecond) + s_.pageTime, Capacity()));
  return s_.calSecond >= Capacity();
}

// A turning point counts only once the signal has moved back by more than h, so smaller ripple is
// ignored. State 0 waits for a first clear dip, 2 follows the signal down to its trough, 1 follows
// it up to its peak.
int32_t RespCalFindCycles(RespCalBlock& b, const int16_t* x, int32_t count, int32_t startPos, int32_t rate) {
  const int64_t shortest = int64_t(rate) * 800 / 1000, longest = int64_t(rate) * 8000 / 1000;
  const int32_t h = b.hysteresis;
  const int32_t capacity = std::min<int32_t>(b.capacity, int32_t(b.table.size()));
  for (int32_t i = 0; i < count && b.cycles < capacity; ++i) {
    const int32_t v = x[i];
    const int32_t pos = int32_t(std::min<int64_t>(int64_t(startPos) + i, INT32_MAX));
    switch (b.searchState) {
      case 0:
        // With h = 200 the signal must reach -50; with the smallest h of 5, -h / 4 is -1 and the
        // -4 applies.
        if (v <= std::min(-h / 4, -4)) {
          b.troughValue = v, b.troughPos = pos;
          b.searchState = 2;
        }
        break;
      case 2:
        if (v < b.troughValue) {
          b.troughValue = v, b.troughPos = pos;
        } else if (int64_t(v) > int64_t(b.troughValue) + h) {
          // The first confirmed trough only opens a breath; each later one closes a breath and
          // opens the next, even when the closed one is refused for its length.
          if (b.cycleState == 0) {
            b.cycleState = 1;
          } else {
            const int64_t length = int64_t(b.troughPos) - b.startPos + 1;
            if (length >= shortest && length <= longest && int64_t(b.lastPeak) - b.troughValue >= h) {
              RespCalCycle& e = b.table[size_t(b.cycles)];
              e = RespCalCycle{1, b.startPos, b.peakPos, b.troughPos, b.startValue, b.lastPeak, b.troughValue};
              ++b.cycles;
            }
          }
          b.startPos = b.troughPos, b.startValue = b.troughValue;
          b.peakValue = v, b.peakPos = pos;
          b.searchState = 1;
        }
        break;
      default:  // rising
        if (v > b.peakValue) {
          b.peakValue = v, b.peakPos = pos;
        } else if (int64_t(v) < int64_t(b.peakValue) - h) {
          // peakPos stays untouched while the signal falls, so it still belongs to lastPeak when
          // the next trough closes the breath.
          b.lastPeak = b.peakValue;
          b.troughValue = v, b.troughPos = pos;
          b.searchState = 2;
        }
        break;
    }
  }
  return b.cycles;
}

// One breath's amplitude: its peak over the mean of the two troughs.
int64_t Amplitude(const RespCalCycle& e) { return (2 * int64_t(e.peakValue) - e.startValue - e.endValue) / 2; }

int32_t RespCalCycleStats(RespCalBlock& b, int32_t collected, int32_t rate) {
  b.level = b.sd = b.count = 0;
  if (rate <= 0) return 0;
  const int32_t stored = std::min<int32_t>(b.cycles, int32_t(b.table.size()));
  int64_t sum = 0;
  int32_t count = 0;
  for (int32_t i = 0; i < stored; ++i) {
    RespCalCycle& e = b.table[size_t(i)];
    if (!e.valid) continue;
    // A cycle that starts in the last collected second or later is dropped: with 60 seconds at 100
    // Hz, startPos 5950 gives first = 59 and last = 59. The mark stays in the table, so the second
    // loop skips it too.
    const int32_t first = e.startPos / rate;
    const int32_t last = std::min<int32_t>(e.endPos / rate + 1, collected - 1);
    if (first >= collected || first >= last) {
      e.valid = 0;
      continue;
    }
    sum += Amplitude(e);
    ++count;
  }
  b.count = count;
  if (count < 3) return count;
  const int64_t level = sum / count;
  // The squares of 16-bit amplitudes overflow 32 bits: they are summed in 64.
  int64_t squares = 0;
  for (int32_t i = 0; i < stored; ++i) {
    const RespCalCycle& e = b.table[size_t(i)];
    if (!e.valid) continue;
    const int64_t d = Amplitude(e) - level;
    squares += d * d;
  }
  b.level = int32_t(level);
  b.sd = int32_t(IntSqrt(squares / (count - 1)));
  return count;
}

void Calibration::finish() {
  const int32_t collected = std::min<int32_t>(s_.calSecond, int32_t(s_.calRecords.size()));
  const double emgLimit = 4.0 * s_.cond.sectionEMGLevel;
  double eSum[2] = {}, aSum[2] = {}, lSum[2] = {}, lMax[2] = {};
  int32_t eegN[2] = {}, legN[2] = {};
  for (int i = 0; i < 2; ++i) {
    const RespAnalyChannel* eeg = s_.ChannelOf(i == 0 ? ROLE_EEG1 : ROLE_EEG2);
    const RespAnalyChannel* leg = s_.ChannelOf(i == 0 ? ROLE_LEGLEFT : ROLE_LEGRIGHT);
    for (int32_t sec = 0; sec < collected; ++sec) {
      const RespSecondRecord& r = s_.calRecords[size_t(sec)];
      if (eeg) {
        const double k = PhysPerAD(*eeg);
        const double e = r.emgBandPP[i] * k, a = r.alphaMean[i] * k;
        // A second with strong EMG is left out of both sums, so its alpha does not shift the
        // reference.
        if (e < emgLimit) eSum[i] += e, aSum[i] += a, ++eegN[i];
      }
      if (leg) {
        const double l = r.reserved[i] * PhysPerAD(*leg);
        lSum[i] += l;
        lMax[i] = std::max(lMax[i], l);
        ++legN[i];
      }
    }
  }
  // Indexed by role below, so the three breath roles must have the values 0 to 2.
  const RespAnalyChannel* flowChannels[3] = {s_.ChannelOf(ROLE_FLOW), s_.ChannelOf(ROLE_CHEST), s_.ChannelOf(ROLE_ABDOMEN)};
  bool breathFailed = false;
  for (int32_t role = ROLE_FLOW; role <= ROLE_ABDOMEN; ++role) {
    if (!flowChannels[role]) continue;
    if (RespCalCycleStats(s_.calBlock[role], collected, flowChannels[role]->rate) < 3) breathFailed = true;
  }
  auto level = [](double sum, int32_t n, double factor) { return n > 0 ? int32_t(factor * (sum / n)) : 0; };
  s_.alphaLevel1 = level(aSum[0], eegN[0], 8.0);
  s_.alphaLevel2 = level(aSum[1], eegN[1], 8.0);
  s_.emgLevel1 = level(eSum[0], eegN[0], 0.75);
  s_.emgLevel2 = level(eSum[1], eegN[1], 0.75);
  int32_t* legLevel[2] = {&s_.legLevel1, &s_.legLevel2};
  for (int i = 0; i < 2; ++i) {
    if (!legN[i]) {
      *legLevel[i] = 0;
      continue;
    }
    // Three times the average, unless a strong second dominates: an average of 10 with a maximum
    // of 200 gives 30 against 50, so 50.
    const int32_t v = int32_t(std::max(3.0 * (lSum[i] / legN[i]), 0.25 * lMax[i]));
    *legLevel[i] = std::max(std::min(v, s_.cond.limitLEGMaxLevel), s_.cond.limitLEGMinLevel);
  }
  s_.respCalDone = s_.arousalCalDone = s_.legCalDone = 1;
  // "No Detect" must refuse the respiratory analysis also when the dialog is not shown.
  if (breathFailed) s_.respCalDone = 0;
  ports_.host->PostCommand(kCalResultCommand);
}

LevelEdit PhysCalLevelEdit(const char* text, int32_t old) {
  if (!text) return {old, false};
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  // The negated comparisons also reject NaN. The bound is 10001 because truncation follows:
  // 10000.7 is taken as 10000, while 0.5 fails before it could become 0. Text after the number is
  // ignored.
  if (end == text || errno == ERANGE || !(v >= 1.0) || !(v < 10001.0)) return {old, false};
  return {int32_t(v), true};
}

}  // namespace airscan
