// Pages of samples reduced to trend points: the common frame of every kind, the reductions of
// the BioSignal, Position, CPAP and SaO2 kinds, and the hand-over to the heart-rate detector
// and the DSA objects.
#include <algorithm>
#include <cstdlib>

#include "platform/movable.h"
#include "libs/breathkit/record/record.h"
#include "trendwork.h"

namespace breathkit {

RespTrendSlot* TrendSlotOf(RESPINFO& r, int32_t slot) {
  return slot >= 0 && slot < RESPTREND_SLOTS ? &r.slots[slot] : nullptr;
}

int32_t PointRoom(const RespTrendSlot& s, int32_t pointBytes, int32_t extraBytes) {
  const int64_t held = (int64_t(plat::MovableSize(s.data)) - extraBytes) / pointBytes;
  return int32_t(std::max<int64_t>(0, std::min<int64_t>(s.capacity, held)));
}

void RaisePointsToStart(RespTrendSlot& s, int32_t startSecond, int32_t room) {
  if (s.divTime <= 0) return;
  const int64_t p = std::min<int64_t>(int64_t(startSecond) * 1000 / s.divTime, room);
  if (s.pointsInUse < p) s.pointsInUse = int32_t(p);
}

TrendPage::TrendPage(HRESPINFO h, int32_t slotIndex, int32_t startSecond) {
  record = Lock(h);
  slot = record ? TrendSlotOf(*record, slotIndex) : nullptr;
  // A start before the recording has no point to go to.
  if (!slot || startSecond < 0) return;
  record->trendEpochOffset = startSecond;
  if (slot->mode == RESPTRACE_NONE || slot->channel0 < 0 || !slot->data) return;
  block = plat::MovableLock(slot->data);
  if (!block) return;
  room = slot->mode == RESPTRACE_DSA ? PointRoom(*slot, 256, 0) : PointRoom(*slot, 2, 256);
  RaisePointsToStart(*slot, startSecond, room);
}

TrendPage::~TrendPage() {
  if (block) plat::MovableUnlock(slot->data);
}

int64_t ToDigital(const RespTrendSource& c, int64_t physical, bool* ok) {
  *ok = c.physSpan != 0;
  if (!*ok) return 0;
  return (physical - c.physMin) * c.digSpan / c.physSpan + c.digMin;
}

int16_t Saturate16(int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }
int16_t Saturate16(double v) {
  if (!(v == v)) return 0;
  return int16_t(std::clamp(v, double(INT16_MIN), double(INT16_MAX)));
}

namespace {

// The artefact window of a slot as digital values. Without limits, or without a calibration
// to turn them into digital values, every sample but -32768 is accepted.
struct Window {
  int32_t low = -32767, high = 32767;
};
Window ArtefactWindow(const RespTrendSlot& s) {
  Window w;
  if (s.lowLimit == 0 && s.hiLimit == 0) return w;
  bool ok = false;
  const int64_t low = ToDigital(s.sources[0], s.lowLimit, &ok);
  const int64_t high = ToDigital(s.sources[0], s.hiLimit, &ok);
  if (!ok) return w;
  w.low = int32_t(std::clamp<int64_t>(low, -32767, 32767));
  w.high = int32_t(std::clamp<int64_t>(high, -32767, 32767));
  return w;
}

// BioSignal, Position and CPAP points, by analysis type, with the artefact rule.
void ReduceSignal(RespTrendSlot& s, int16_t* points, int32_t room, const int16_t* x, int32_t count) {
  const int32_t n = s.samplesPerPoint;
  const Window w = ArtefactWindow(s);
  int32_t lastAccepted = x[0];
  int32_t previous = 0;
  for (int32_t at = 0; at + n <= count && s.pointsInUse < room; at += n) {
    const int16_t* p = x + at;
    int32_t artefacts = 0;
    int64_t sum = 0, absSum = 0;
    int32_t lo = p[0], hi = p[0];
    for (int32_t j = 0; j < n; ++j) {
      int32_t v = p[j];
      if (v < w.low || v > w.high) {
        ++artefacts;
        v = lastAccepted;
      } else {
        lastAccepted = v;
      }
      sum += v;
      absSum += std::abs(v);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    const bool flagged = artefacts > 0;
    int32_t value = 0;
    switch (s.analyType) {
      case 1: value = flagged ? previous : int32_t(sum / n); break;
      case 2: value = flagged ? previous : int32_t(absSum / n); break;
      case 3: value = flagged ? previous : std::abs(hi - lo) / 2; break;
      case 4: value = artefacts < 5 ? lo : previous; break;
      case 5: value = flagged ? previous : hi; break;
      case 6: value = flagged ? previous : std::abs(hi - lo); break;
      default: value = 0; break;
    }
    points[s.pointsInUse++] = Saturate16(int64_t(value));
    if (!flagged) previous = value;
  }
}

// SaO2 points: no artefact window; the means and the maximum count only the samples at or
// above the limit level.
void ReduceSaO2(const RESPINFO& r, RespTrendSlot& s, int16_t* points, int32_t room, const int16_t* x, int32_t count) {
  const RespTrendSource& c = s.sources[0];
  const int32_t n = s.samplesPerPoint;
  bool ok = false;
  // Without a calibration no sample can be told below the limit: all of them count.
  int64_t limit = ToDigital(c, r.sao2LimitLevel, &ok);
  if (!ok) limit = INT64_MIN;
  int64_t zero = c.physSpan != 0 ? c.digMin - int64_t(c.digSpan) * c.physMin / c.physSpan : -32767;
  if (zero < -32767) zero = -32767;
  for (int32_t at = 0; at + n <= count && s.pointsInUse < room; at += n) {
    const int16_t* p = x + at;
    int64_t above = 0, aboveSum = 0;
    int32_t lo = p[0], hi = p[0];
    int64_t aboveMax = p[0] >= limit ? int64_t(p[0]) : zero;
    for (int32_t j = 0; j < n; ++j) {
      const int32_t v = p[j];
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      if (v >= limit) {
        ++above;
        aboveSum += v;
        aboveMax = std::max<int64_t>(aboveMax, v);
      }
    }
    int64_t value = 0;
    switch (s.analyType) {
      case 1:
      case 2: value = above > 0 ? aboveSum / above : zero; break;
      case 3: value = (hi - lo) / 2; break;
      case 4: value = lo; break;
      case 5: value = aboveMax; break;
      case 6: value = hi - lo; break;
      default: value = 0; break;
    }
    points[s.pointsInUse++] = Saturate16(value);
  }
}

// HR points: the detector's heart rate after each point's samples.
void ReduceHeartRate(const RESPINFO& r, RespTrendSlot& s, int16_t* points, int32_t room, const int16_t* x,
                     int32_t count) {
  const int32_t n = s.samplesPerPoint;
  HeartRateDetector& d = DetectorOf(r);
  for (int32_t at = 0; at + n <= count && s.pointsInUse < room; at += n) {
    RunHeartRate(d, x + at, n, s.sources[0].waveRate);
    points[s.pointsInUse++] = Saturate16(int64_t(d.heartRate));
  }
}

}  // namespace

}  // namespace breathkit

using namespace breathkit;

extern "C" {

int32_t WINAPI BRKITMakeTrendDivData(HRESPINFO h, int32_t slot, int32_t startSecond, const int16_t* samples,
                                     int32_t count) {
  TrendPage page(h, slot, startSecond);
  if (!page) return 0;
  RESPINFO* r = page.record;
  RespTrendSlot* s = page.slot;
  const int32_t room = page.room;
  // Without samples per point (no rate, or a point shorter than a sample) no point is made.
  if (!samples || count <= 0 || s->samplesPerPoint <= 0) return 1;
  int16_t* points = static_cast<int16_t*>(page.block);
  switch (s->mode) {
    case RESPTRACE_BIOSIGNAL:
    case RESPTRACE_POSITION:
    case RESPTRACE_CPAP: ReduceSignal(*s, points, room, samples, count); break;
    case RESPTRACE_SAO2: ReduceSaO2(*r, *s, points, room, samples, count); break;
    case RESPTRACE_HR: ReduceHeartRate(*r, *s, points, room, samples, count); break;
    case RESPTRACE_DSA: MakeDsaPoints(*r, *s, static_cast<float*>(page.block), room, samples, count); break;
    default: break;  // these kinds draw from other records, or from their partner channels
  }
  return 1;
}

}  // extern "C"
