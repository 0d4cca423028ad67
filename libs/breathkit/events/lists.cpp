// The event lists: one block per family of scored events in start order, built from the code
// buffers, read, overwritten, searched and cleared entry by entry.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

#include "lists.h"

namespace breathkit {

CodeLock::CodeLock(RESPINFO& r, CodeFamily f) {
  if (f == kPesCodes && !r.pesEnable) return;
  if (r.bufferPoints <= 0) return;
  p_ = lock_.Lock(r.codeBuffers[f]);
  if (!p_) return;
  inUse_ = int32_t(std::min<int64_t>(r.bufferPoints, int64_t(plat::MovableSize(r.codeBuffers[f]) / 2)));
}

void CodeLock::Fill(int64_t from, int64_t to, uint16_t code) const {
  from = std::max<int64_t>(from, 0);
  to = std::min<int64_t>(to, inUse_);
  if (from < to) std::fill(p_ + from, p_ + to, code);
}

const RespTrendSlot* FirstTrendSlot(const RESPINFO& r, int16_t mode) {
  const int used = std::clamp<int>(r.trendSlotCount, 0, RESPTREND_DATASLOTS);
  for (int i = 0; i < used; ++i)
    if (r.slots[i].mode == mode && r.slots[i].channel0 >= 0) return &r.slots[i];
  return nullptr;
}

namespace {

constexpr int32_t kDefaultArousals = 4000, kDefaultPlms = 8000, kDefaultPes = 4000;
constexpr int64_t kListMargin = 1024;

// ---- create ----

int32_t DefaultCapacity(const RESPINFO& r, int slot) {
  switch (slot) {
    case RESPLIST_RESP:
      return r.apneaTime > 0 ? r.recordSeconds / 2 + 1 : int32_t(std::min<int64_t>(int64_t(r.recordSeconds) * 2 + 1, INT32_MAX));
    case RESPLIST_AROUSAL: return kDefaultArousals;
    case RESPLIST_PLMS: return kDefaultPlms;
    default: return kDefaultPes;
  }
}

int32_t CreateList(HRESPINFO h, int slot, int32_t capacity) {
  RESPINFO* r = Lock(h);
  if (!r || capacity < 0) return 0;
  if (capacity == 0) capacity = DefaultCapacity(*r, slot);
  if (capacity <= 0 || capacity > kMaxListEntries) return 0;
  const bool pes = slot == RESPLIST_PES;
  const int64_t blockSize = pes ? int64_t(capacity) * 80 + 128 : (int64_t(capacity) + 4) * 16;
  if (blockSize + kListMargin > INT32_MAX) return 0;
  plat::MovableFree(r->lists[slot]);
  r->lists[slot] = plat::MovableAlloc(size_t(blockSize + kListMargin));
  plat::MovableLockGuard<RespIndexListHead> head(r->lists[slot]);
  if (!head) {
    plat::MovableFree(r->lists[slot]);
    r->lists[slot] = nullptr;
    return 0;
  }
  head.get()->blockSize = int32_t(blockSize);
  head.get()->capacity = capacity;
  head.get()->divTime = r->divTime;
  return capacity;
}

// ---- runs ----

// Calls run(code, start, length, atEnd) for every run of one non-zero code, in order; a change
// to another non-zero code ends one run and starts the next. Stops when run answers false.
template <class Run>
void ForEachRun(const uint16_t* p, int32_t n, Run&& run) {
  int32_t start = -1;
  uint16_t code = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (code == 0) {
      // Most of a night is without events: its zeros are passed four points at a time.
      uint64_t four = 0;
      while (i + 4 <= n && (std::memcpy(&four, p + i, sizeof four), four == 0)) i += 4;
      if (i >= n) break;
    }
    if (p[i] == code) continue;
    if (code && !run(code, start, i - start, false)) return;
    code = p[i];
    start = i;
  }
  if (code) run(code, start, n - start, true);
}

// ---- the desaturation of a respiration event ----

struct Calibration {
  int32_t physSpan, digSpan, physMin, digMin;
  bool Usable() const { return physSpan != 0 && digSpan != 0; }
  int64_t Raw(int64_t physical) const { return (physical - physMin) * digSpan / physSpan + digMin; }
  float TenthsOf(int64_t raw) const {
    return (float(raw - digMin) * float(physSpan) / float(digSpan) + float(physMin)) * 10.0f;
  }
};

// A series of raw saturation values: per-second lows and highs, or one trend value per point.
// The per-second fields are copied out of the 314-byte records once, so that the windows of
// thousands of events read a compact table instead of one record apart each.
struct SaO2Series {
  std::vector<int32_t> low, high;  // source a
  const int16_t* trend = nullptr;  // source b
  int32_t count = 0;
  double pointsPerSecond = 0;  // source b
  int64_t Index(int64_t second) const {
    int64_t i = trend ? int64_t(double(second) * pointsPerSecond) : second;
    return std::clamp<int64_t>(i, 0, count - 1);
  }
  int64_t High(int64_t i) const { return trend ? trend[i] : high[size_t(i)]; }
  int64_t Low(int64_t i) const { return trend ? trend[i] : low[size_t(i)]; }
};

struct Desaturation {
  bool measured = false;
  float baseline = 0, nadir = 0;
  int32_t Extra() const {
    if (!measured) return 0;
    return int32_t((uint32_t(int32_t(baseline)) << 16) | (uint32_t(int32_t(nadir)) & 0xFFFF));
  }
};

// The saturation source of a build: the caller's per-second records when it gave them, else
// the first saturation trend slot. A source that cannot be read (no records, no slot, a
// calibration span of 0) measures nothing: its events are listed with extra 0, never dropped.
class Measure {
 public:
  Measure(const RESPINFO& r, int32_t channel, const RespSecondRecord* seconds, int32_t delay, Calibration given,
          int32_t records) {
    delay_ = std::max(delay, 0);
    if (channel >= 0 && seconds) {
      if (records <= 0) return;
      series_.low.resize(size_t(records));
      series_.high.resize(size_t(records));
      for (int32_t i = 0; i < records; ++i) {
        series_.low[size_t(i)] = seconds[i].sao2Low;
        series_.high[size_t(i)] = seconds[i].sao2High;
      }
      series_.count = records;
      cal_ = given;
    } else {
      const RespTrendSlot* slot = FirstTrendSlot(r, RESPTRACE_SAO2);
      if (!slot || slot->divTime <= 0 || slot->pointsInUse <= 0) return;
      series_.trend = static_cast<const int16_t*>(plat::MovableLock(slot->data));
      if (!series_.trend) return;
      locked_ = slot->data;
      series_.count = int32_t(std::min<int64_t>(slot->pointsInUse, int64_t(plat::MovableSize(slot->data) / 2)));
      if (series_.count <= 0) return;
      series_.pointsPerSecond = 1000.0 / slot->divTime;
      const RespTrendSource& s = slot->sources[0];
      cal_ = {s.physSpan, s.digSpan, s.physMin, s.digMin};
    }
    if (!cal_.Usable()) return;
    low_ = cal_.Raw(r.sao2LimitLevel);
    high_ = cal_.Raw(100);
    usable_ = true;
  }
  ~Measure() {
    if (locked_) plat::MovableUnlock(locked_);
  }
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;

  // Baseline: the highest in-range second high after the event's first second, over the
  // event's length; nadir: the lowest in-range second low from the event's end through the
  // delay, when it lies below the value at the end.
  Desaturation Of(const PointClock& clock, int32_t start, int32_t duration) const {
    Desaturation d;
    if (!usable_) return d;
    const int64_t startSec = clock.SecondOf(start);
    const int64_t durSec = int64_t(clock.divTime) * duration / 1000;
    const int64_t first = series_.Index(startSec + 1), last = series_.Index(startSec + 1 + durSec);
    const int64_t end = series_.Index(startSec + durSec), limit = series_.Index(startSec + durSec + delay_ + 1);
    int64_t base = series_.High(first);
    for (int64_t i = first; i < last; ++i) {
      const int64_t v = series_.High(i);
      if (v >= low_ && v <= high_ && v > base) base = v;
    }
    int64_t nadir = series_.Low(end);
    bool found = false;
    for (int64_t i = end; i < limit; ++i) {
      const int64_t v = series_.Low(i);
      if (v >= low_ && v <= high_ && v < nadir) nadir = v, found = true;
    }
    if (!found || nadir <= 0) nadir = base;
    d.measured = true;
    d.baseline = cal_.TenthsOf(base);
    d.nadir = cal_.TenthsOf(nadir);
    return d;
  }

 private:
  SaO2Series series_;
  Calibration cal_{};
  int64_t low_ = 0, high_ = 0;
  int32_t delay_ = 0;
  bool usable_ = false;
  HRESPBLOCK locked_ = nullptr;
};

// ---- accessors by family ----

struct Family {
  int slot;
  CodeFamily codes;
  bool pes;
};
constexpr Family kResp{RESPLIST_RESP, kRespCodes, false};
constexpr Family kArousal{RESPLIST_AROUSAL, kArousalCodes, false};
constexpr Family kPlms{RESPLIST_PLMS, kPlmCodes, false};
constexpr Family kPes{RESPLIST_PES, kPesCodes, true};

// The list of a family for a call, or nothing (the Pes list only while Pes is on).
RESPINFO* Usable(HRESPINFO h, const Family& f) {
  RESPINFO* r = Lock(h);
  if (!r || (f.pes && !r->pesEnable)) return nullptr;
  return r;
}

int32_t Count(HRESPINFO h, const Family& f) {
  RESPINFO* r = Usable(h, f);
  if (!r) return 0;
  EventList list(r->lists[f.slot]);
  return list ? list.count() : 0;
}

int32_t GetEntry(HRESPINFO h, const Family& f, int32_t i, int32_t* start, int32_t* duration, int32_t* extra) {
  for (int32_t* out : {start, duration, extra})
    if (out) *out = 0;
  RESPINFO* r = Usable(h, f);
  if (!r) return 0;
  EventList list(r->lists[f.slot]);
  if (!list || !list.Valid(i)) return 0;
  const RespIndexRecord& e = list.records()[i];
  if (start) *start = e.start;
  if (duration) *duration = e.duration;
  if (extra) *extra = e.extra;
  return e.code;
}

int32_t SetEntry(HRESPINFO h, const Family& f, int32_t i, const RespIndexRecord& e) {
  RESPINFO* r = Usable(h, f);
  if (!r) return 0;
  EventList list(r->lists[f.slot]);
  if (!list || !list.Valid(i)) return 0;
  list.records()[i] = e;
  return e.code;
}

template <class Rec>
int32_t FindEntry(HRESPINFO h, const Family& f, int32_t point) {
  RESPINFO* r = Usable(h, f);
  if (!r) return -1;
  ListLock<Rec> list(r->lists[f.slot]);
  if (!list) return -1;
  for (int32_t i = 0; i < list.count(); ++i)
    if (list.records()[i].start >= point) return std::max(i - 1, 0);
  return -1;
}

// Removes entries first to last. Every family's removed events leave its code buffer too,
// so that a deleted event is gone from the panels and does not come back at the next build
// from the buffer. first < 0 empties the list and leaves the buffer (the write-back of the
// empty list clears it).
template <class Rec>
int32_t ClearEntries(HRESPINFO h, const Family& f, int32_t first, int32_t last) {
  RESPINFO* r = Usable(h, f);
  if (!r) return 0;
  ListLock<Rec> list(r->lists[f.slot]);
  CodeLock codes(*r, f.codes);
  if (!list || (f.slot == RESPLIST_RESP && !codes)) return 0;
  Rec* rec = list.records();
  const int32_t n = list.count();
  if (first < 0) {
    std::memset(static_cast<void*>(rec), 0, sizeof(Rec) * size_t(n));
    list.SetCount(0);
    return 0;
  }
  last = std::min(last, n - 1);
  if (first > last) return 0;
  if (codes)
    for (int32_t i = first; i <= last; ++i)
      if (rec[i].duration > 0) codes.Zero(rec[i].start, int64_t(rec[i].start) + rec[i].duration);
  const int32_t removed = last - first + 1;
  std::memmove(static_cast<void*>(rec + first), rec + last + 1, sizeof(Rec) * size_t(n - last - 1));
  std::memset(static_cast<void*>(rec + n - removed), 0, sizeof(Rec) * size_t(removed));
  list.SetCount(n - removed);
  return 0;
}

// ---- builders ----

struct RespBuild {
  int32_t checkSaO2, channel;
  const RespSecondRecord* seconds;
  int32_t hypoFall, delay;
  Calibration cal;
  int32_t records;
};

int32_t BuildResp(HRESPINFO h, const RespBuild& a) {
  RESPINFO* r = Lock(h);
  if (!r) return 0;
  r->hypoSaO2Down = a.hypoFall;
  EventList list(r->lists[RESPLIST_RESP]);
  if (!list) return 0;
  list.SetCount(0);
  CodeLock codes(*r, kRespCodes);
  const PointClock clock(*r);
  if (!codes || !clock) return 0;
  const int64_t maxLength = clock.Seconds(r->detectMaxTime);
  const int64_t apneaMin = clock.Seconds(r->apneaTime), hypoMin = clock.Seconds(r->hypoTime);
  const Measure measure(*r, a.channel, a.seconds, a.delay, a.cal, a.records);
  RespIndexRecord* rec = list.records();
  int32_t n = 0;
  const bool check = (a.checkSaO2 & 0xFFFF) != 0;
  if (list.capacity() > 0)
    ForEachRun(codes.points(), codes.inUse(), [&](uint16_t code, int32_t start, int32_t length, bool atEnd) {
      const int32_t cls = code & RESPCODE_CLASSMASK;
      const int64_t minLength = cls == RESPCLASS_APNEA ? apneaMin : cls == RESPCLASS_HYPOPNEA ? hypoMin : 0;
      if (length < minLength || length > maxLength) return true;
      RespIndexRecord e{code, start, length, 0};
      if (minLength > 0 && !atEnd) {
        const Desaturation d = measure.Of(clock, start, length);
        if (check && d.measured && (code & 0xFF00) == RESPCLASS_HYPOPNEA &&
            d.baseline - d.nadir < float(a.hypoFall))
          return true;
        e.extra = d.Extra();
      }
      rec[n++] = e;
      return n < list.capacity();
    });
  list.SetCount(n);
  return n;
}

// Arousals from their minimum length, PLM and Pes runs whatever their length; a PLM or Pes run
// still open at the end of the buffer lies in the margin past the recording and is not listed.
int32_t BuildSimple(RESPINFO& r, const Family& f, RespIndexRecord* rec, int32_t capacity) {
  CodeLock codes(r, f.codes);
  const PointClock clock(r);
  if (!codes || !clock || capacity <= 0) return 0;
  const int64_t minLength = f.slot == RESPLIST_AROUSAL ? clock.Seconds(r.arousalTime) : 0;
  int32_t n = 0;
  ForEachRun(codes.points(), codes.inUse(), [&](uint16_t code, int32_t start, int32_t length, bool atEnd) {
    if (atEnd && f.slot != RESPLIST_AROUSAL) return false;
    if (length < minLength) return true;
    rec[n++] = {code, start, length, 0};
    return n < capacity;
  });
  return n;
}

int32_t BuildFamily(HRESPINFO h, const Family& f) {
  RESPINFO* r = Lock(h);
  if (!r) return 0;
  EventList list(r->lists[f.slot]);
  if (!list) return 0;
  list.SetCount(0);
  const int32_t n = BuildSimple(*r, f, list.records(), list.capacity());
  list.SetCount(n);
  return n;
}

// The Pes list is rebuilt from its buffer; an event with the same start and duration as one of
// the old list keeps that entry's measures, which only arrive from a file or a caller.
int32_t BuildPes(HRESPINFO h) {
  RESPINFO* r = Usable(h, kPes);
  if (!r) return 0;
  PesList list(r->lists[RESPLIST_PES]);
  if (!list) return 0;
  const int32_t old = list.count();
  HRESPBLOCK copyBlock = plat::MovableAlloc(sizeof(PesIndexRecord) * size_t(old) + sizeof(RespIndexRecord) * size_t(list.capacity()) + 16);
  plat::MovableLockGuard<unsigned char> copyLock(copyBlock);
  if (!copyLock) {
    plat::MovableFree(copyBlock);
    return 0;
  }
  auto* copy = reinterpret_cast<PesIndexRecord*>(copyLock.get());
  auto* runs = reinterpret_cast<RespIndexRecord*>(copy + old);
  std::memcpy(static_cast<void*>(copy), list.records(), sizeof(PesIndexRecord) * size_t(old));
  const int32_t n = BuildSimple(*r, kPes, runs, list.capacity());
  // The old entries in (start, duration, position) order: the first match in list order wins.
  std::vector<int32_t> order(static_cast<size_t>(old));
  for (int32_t i = 0; i < old; ++i) order[size_t(i)] = i;
  auto key = [&](int32_t i) { return std::make_tuple(copy[i].start, copy[i].duration, i); };
  std::sort(order.begin(), order.end(), [&](int32_t x, int32_t y) { return key(x) < key(y); });
  PesIndexRecord* rec = list.records();
  for (int32_t i = 0; i < n; ++i) {
    PesIndexRecord e{};
    e.code = runs[i].code;
    e.start = runs[i].start;
    e.duration = runs[i].duration;
    auto it = std::lower_bound(order.begin(), order.end(), std::make_tuple(e.start, e.duration, INT32_MIN),
                               [&](int32_t x, const std::tuple<int32_t, int32_t, int32_t>& k) { return key(x) < k; });
    if (it != order.end() && copy[*it].start == e.start && copy[*it].duration == e.duration) {
      std::memcpy(e.a, copy[*it].a, sizeof e.a);
      std::memcpy(e.b, copy[*it].b, sizeof e.b);
    }
    rec[i] = e;
  }
  std::memset(static_cast<void*>(rec + n), 0, sizeof(PesIndexRecord) * size_t(std::max(old - n, 0)));
  list.SetCount(n);
  plat::MovableUnlock(copyBlock);
  plat::MovableFree(copyBlock);
  return n;
}

}  // namespace
}  // namespace breathkit

using namespace breathkit;

extern "C" {

int32_t WINAPI BRKITCreateRespIndexData(HRESPINFO h, int32_t capacity) { return CreateList(h, RESPLIST_RESP, capacity); }
int32_t WINAPI BRKITCreateArousalIndexData(HRESPINFO h, int32_t capacity) {
  return CreateList(h, RESPLIST_AROUSAL, capacity);
}
int32_t WINAPI BRKITCreatePLMsIndexData(HRESPINFO h, int32_t capacity) { return CreateList(h, RESPLIST_PLMS, capacity); }
int32_t WINAPI BRKITCreatePesIndexData(HRESPINFO h, int32_t capacity) { return CreateList(h, RESPLIST_PES, capacity); }

int32_t WINAPI BRKITCalculateRespIndex(HRESPINFO h, int32_t checkSaO2, int32_t sao2Channel,
                                       const RespSecondRecord* seconds, int32_t hypoFall, int32_t nadirDelay,
                                       int32_t physSpan, int32_t digSpan, int32_t physMin, int32_t digMin,
                                       int32_t recordCount) {
  return BuildResp(h, {checkSaO2, sao2Channel, seconds, hypoFall, nadirDelay, {physSpan, digSpan, physMin, digMin},
                       recordCount});
}
int32_t WINAPI BRKITCalculateArousalIndex(HRESPINFO h) { return BuildFamily(h, kArousal); }
int32_t WINAPI BRKITCalculatePLMsIndex(HRESPINFO h) { return BuildFamily(h, kPlms); }
int32_t WINAPI BRKITCalculatePesIndex(HRESPINFO h) { return BuildPes(h); }

int32_t WINAPI BRKITGetRespIndexCount(HRESPINFO h) { return Count(h, kResp); }
int32_t WINAPI BRKITGetArousalIndexCount(HRESPINFO h) { return Count(h, kArousal); }
int32_t WINAPI BRKITGetPLMsIndexCount(HRESPINFO h) { return Count(h, kPlms); }
int32_t WINAPI BRKITGetPesIndexCount(HRESPINFO h) { return Count(h, kPes); }

int32_t WINAPI BRKITGetRespIndexData(HRESPINFO h, int32_t i, int32_t* start, int32_t* duration, int32_t* extra) {
  return GetEntry(h, kResp, i, start, duration, extra);
}
int32_t WINAPI BRKITGetArousalIndexData(HRESPINFO h, int32_t i, int32_t* start, int32_t* duration, int32_t* extra) {
  return GetEntry(h, kArousal, i, start, duration, extra);
}
int32_t WINAPI BRKITGetPLMsIndexData(HRESPINFO h, int32_t i, int32_t* start, int32_t* duration, int32_t* extra) {
  return GetEntry(h, kPlms, i, start, duration, extra);
}
int32_t WINAPI BRKITGetPesIndexData(HRESPINFO h, int32_t i, int32_t* start, int32_t* duration, int32_t* a, float* b) {
  if (start) *start = 0;
  if (duration) *duration = 0;
  RESPINFO* r = Usable(h, kPes);
  if (!r) return 0;
  PesList list(r->lists[RESPLIST_PES]);
  if (!list || !list.Valid(i)) return 0;
  const PesIndexRecord& e = list.records()[i];
  if (start) *start = e.start;
  if (duration) *duration = e.duration;
  if (a) std::memcpy(a, e.a, sizeof e.a);
  if (b) std::memcpy(b, e.b, sizeof e.b);
  return e.code;
}

int32_t WINAPI BRKITSetRespIndexData(HRESPINFO h, int32_t i, int32_t code, int32_t start, int32_t duration,
                                     int32_t extra) {
  return SetEntry(h, kResp, i, {code, start, duration, extra});
}
int32_t WINAPI BRKITSetArousalIndexData(HRESPINFO h, int32_t i, int32_t code, int32_t start, int32_t duration,
                                        int32_t extra) {
  return SetEntry(h, kArousal, i, {code, start, duration, extra});
}
int32_t WINAPI BRKITSetPLMsIndexData(HRESPINFO h, int32_t i, int32_t code, int32_t start, int32_t duration,
                                     int32_t extra) {
  return SetEntry(h, kPlms, i, {code, start, duration, extra});
}
int32_t WINAPI BRKITSetPesIndexData(HRESPINFO h, int32_t i, int32_t code, int32_t start, int32_t duration,
                                    const int32_t* a, const float* b) {
  RESPINFO* r = Usable(h, kPes);
  if (!r) return 0;
  PesList list(r->lists[RESPLIST_PES]);
  if (!list || !list.Valid(i)) return 0;
  PesIndexRecord& e = list.records()[i];
  e.code = code;
  e.start = start;
  e.duration = duration;
  if (a) std::memcpy(e.a, a, sizeof e.a);
  if (b) std::memcpy(e.b, b, sizeof e.b);
  return code;
}

int32_t WINAPI BRKITFindRespIndexTime(HRESPINFO h, int32_t point) { return FindEntry<RespIndexRecord>(h, kResp, point); }
int32_t WINAPI BRKITFindArousalIndexTime(HRESPINFO h, int32_t point) {
  return FindEntry<RespIndexRecord>(h, kArousal, point);
}
int32_t WINAPI BRKITFindPLMsIndexTime(HRESPINFO h, int32_t point) { return FindEntry<RespIndexRecord>(h, kPlms, point); }
int32_t WINAPI BRKITFindPesIndexTime(HRESPINFO h, int32_t point) { return FindEntry<PesIndexRecord>(h, kPes, point); }

int32_t WINAPI BRKITClearRespIndexData(HRESPINFO h, int32_t first, int32_t last) {
  return ClearEntries<RespIndexRecord>(h, kResp, first, last);
}
int32_t WINAPI BRKITClearArousalIndexData(HRESPINFO h, int32_t first, int32_t last) {
  return ClearEntries<RespIndexRecord>(h, kArousal, first, last);
}
int32_t WINAPI BRKITClearPLMsIndexData(HRESPINFO h, int32_t first, int32_t last) {
  return ClearEntries<RespIndexRecord>(h, kPlms, first, last);
}
int32_t WINAPI BRKITClearPesIndexData(HRESPINFO h, int32_t first, int32_t last) {
  return ClearEntries<PesIndexRecord>(h, kPes, first, last);
}

HRESPBLOCK WINAPI BRKITGetIndexDataHandle(HRESPINFO h, int32_t kind) {
  RESPINFO* r = Lock(h);
  const int16_t k = int16_t(kind);
  if (!r || k < 0 || k > RESPLIST_PES || k == RESPLIST_SAO2WORK) return nullptr;
  return r->lists[k];
}

}  // extern "C"
