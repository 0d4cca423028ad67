// The scoring rules that need no signal: events outside sleep removed, arousals and leg
// movements joined and filtered by length, each arousal and leg movement associated with the
// events around it, leg movements numbered into series, Pes events given stage and context.
// Every window is a time, so it is converted with the record's DivTime: at the default 200 ms
// the results are the classic point counts (5 s = 25 points), at 100 ms the same seconds.
#include <algorithm>
#include <queue>

#include "lists.h"
#include "sleepchart.h"

namespace breathkit {

StageTable::StageTable(const RESPINFO& r, const HypnogramPort* hyp) {
  if (!hyp || r.epochTime <= 0) return;
  int64_t n = hyp->Info(HYPINFO_EPOCHCOUNT, 0);
  if (int64_t(r.epochTime) * n < r.sleepEndSecond) n = r.sleepEndSecond / r.epochTime + 10;
  if (n < 1 || n > (int64_t(1) << 22)) return;
  epochSeconds_ = r.epochTime;
  stages_.resize(size_t(n));
  for (int64_t e = 0; e < n; ++e) stages_[size_t(e)] = uint16_t(hyp->StageInfo(int32_t(e)) & 0xFFFF);
}

namespace {

// Sleep onset and offset as the hypnogram reports them, with the window in seconds.
struct SleepPeriod {
  int32_t onsetEpoch, offsetEpoch, epochSeconds;
  SleepWindow window;
};
SleepPeriod PeriodOf(const HypnogramPort& hyp) {
  SleepPeriod p;
  p.epochSeconds = hyp.Info(HYPINFO_EPOCHTIME, 0);
  p.onsetEpoch = hyp.StageReport(1, HYPREPORT_SLEEPONSET);
  p.offsetEpoch = hyp.StageReport(0, HYPREPORT_SLEEPOFFSET);
  p.window = hyp.Window(p.epochSeconds);
  return p;
}

// Clears the points before sleep onset, after sleep end, and of every epoch whose stage the
// test picks, each epoch's clear reaching tailTwentieths of a second past its end.
template <class Picks>
void StageReject(RESPINFO& r, CodeFamily f, const HypnogramPort& hyp, const SleepPeriod& p, Picks&& picks,
                 int64_t tailTwentieths) {
  CodeLock codes(r, f);
  const PointClock clock(r);
  if (!codes || !clock || p.epochSeconds <= 0) return;
  const int64_t recordingEnd = clock.Seconds(r.recordSeconds);
  codes.Zero(0, std::min(clock.Seconds(p.window.onsetSecond), recordingEnd));
  codes.Zero(clock.Seconds(p.window.endSecond), recordingEnd);
  const int32_t epochs = hyp.Info(HYPINFO_EPOCHCOUNT, 0);
  const int64_t tail = clock.pps * tailTwentieths / 20;
  for (int32_t e = 0; e < epochs; ++e) {
    if (!picks(hyp.StageInfo(e) & 0xFFFF)) continue;
    const int64_t first = clock.Seconds(int64_t(e) * p.epochSeconds);
    const int64_t after = clock.Seconds(int64_t(e + 1) * p.epochSeconds) + tail;
    codes.Zero(first, std::min(after, recordingEnd));
  }
}

constexpr uint32_t kWake = HYPSTAGE_WAKE;

// ---- sweeps ----

struct Interval {
  int64_t lo, hi;
  int32_t value;
};
inline int64_t StartOf(int64_t point) { return point; }
inline int64_t StartOf(const Interval& x) { return x.lo; }

// What the records of a list give (each record may add any number of items; nothing without
// the list), in start order. Lists come in start order as a rule: sorting is skipped when
// they already are.
template <class T, class Each>
std::vector<T> StartSorted(HRESPBLOCK block, Each each) {
  std::vector<T> out;
  {
    EventList list(block);
    if (list)
      for (int32_t j = 0; j < list.count(); ++j) each(list.records()[j], j, out);
  }
  auto byStart = [](const T& a, const T& b) { return StartOf(a) < StartOf(b); };
  if (!std::is_sorted(out.begin(), out.end(), byStart)) std::stable_sort(out.begin(), out.end(), byStart);
  return out;
}

// For each query point (any order), the largest value among the start-sorted intervals
// [lo, hi) holding it, or -1. Queries are taken in point order and the intervals still open
// are kept in a heap by value, so the later list entry wins as the list-by-list loop has it.
std::vector<int32_t> LatestCovering(const std::vector<Interval>& iv, const std::vector<int64_t>& points) {
  std::vector<int32_t> out(points.size(), -1);
  std::vector<int32_t> order(points.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int32_t(i);
  // Lists come in start order as a rule: sorting is skipped when they already are.
  auto byPoint = [&](int32_t a, int32_t b) { return points[size_t(a)] < points[size_t(b)]; };
  if (!std::is_sorted(order.begin(), order.end(), byPoint)) std::sort(order.begin(), order.end(), byPoint);
  auto later = [](const Interval& a, const Interval& b) { return a.value < b.value; };
  std::priority_queue<Interval, std::vector<Interval>, decltype(later)> open(later);
  size_t next = 0;
  for (int32_t q : order) {
    const int64_t x = points[size_t(q)];
    while (next < iv.size() && iv[next].lo <= x) open.push(iv[next++]);
    while (!open.empty() && open.top().hi <= x) open.pop();
    if (!open.empty()) out[size_t(q)] = open.top().value;
  }
  return out;
}

// Whether any of the sorted points lies in [lo, hi).
bool AnyIn(const std::vector<int64_t>& sorted, int64_t lo, int64_t hi) {
  auto it = std::lower_bound(sorted.begin(), sorted.end(), lo);
  return it != sorted.end() && *it < hi;
}

void SetLowNibble(int32_t& code, int32_t a) { code = (code & ~0x0F) | a; }
void SetLowByte(int32_t& code, int32_t p) { code = (code & ~0xFF) | p; }

}  // namespace

int32_t RespStageReject(RESPINFO& r, const HypnogramPort& hyp) {
  const SleepPeriod p = PeriodOf(hyp);
  if (!(p.onsetEpoch >= 0 && p.offsetEpoch > 0 && p.onsetEpoch < p.offsetEpoch)) return 0;
  StageReject(r, kRespCodes, hyp, p, [](uint32_t s) { return s == kWake; }, 0);
  return 1;
}

// An arousal cannot start in an unscored epoch, nor during a Wake epoch or the 10 seconds after.
int32_t ArousalStageReject(RESPINFO& r, const HypnogramPort& hyp) {
  const SleepPeriod p = PeriodOf(hyp);
  if (!(p.onsetEpoch >= 0 && p.offsetEpoch > 0)) return 0;
  StageReject(r, kArousalCodes, hyp, p, [](uint32_t s) { return s == 0 || s == kWake; }, 200);
  return 1;
}

int32_t PlmPattern(RESPINFO& r, const HypnogramPort* hyp, int32_t mode, int32_t fromSecond, int32_t toSecond) {
  const PointClock clock(r);
  if ((mode != 0 && mode != 1) || !clock) return 0;
  EventList plms(r.lists[RESPLIST_PLMS]);
  if (!plms) return 0;
  const StageTable stages(r, hyp);
  const std::vector<int64_t> arousalStarts = StartSorted<int64_t>(
      r.lists[RESPLIST_AROUSAL], [](const RespIndexRecord& x, int32_t, std::vector<int64_t>& out) { out.push_back(x.start); });
  const std::vector<int64_t> respEnds = StartSorted<int64_t>(
      r.lists[RESPLIST_RESP], [&](const RespIndexRecord& x, int32_t, std::vector<int64_t>& out) {
        out.push_back(int64_t(x.start) + x.duration - clock.Seconds(1));
      });
  const int64_t from = clock.Seconds(fromSecond), to = clock.Seconds(toSecond);
  const int64_t arousalAfter = clock.Seconds(2), respWindow = clock.Seconds(2);
  for (int32_t i = 0; i < plms.count(); ++i) {
    RespIndexRecord& e = plms.records()[i];
    if (e.start < from || e.start >= to) continue;
    auto withArousal = [&] { return AnyIn(arousalStarts, e.start, int64_t(e.start) + e.duration + arousalAfter); };
    // A respiration event's end E (1 s before its last point) within 2 s before the PLM.
    auto afterResp = [&] { return AnyIn(respEnds, int64_t(e.start) - respWindow + 1, int64_t(e.start) + 1); };
    auto atWake = [&] { return stages && stages.AtSecond(clock.SecondOf(e.start)) == int32_t(kWake); };
    auto plain = [&] { return (e.code & 0xFF) == 0; };
    if (mode == 0) {
      if (plain() && withArousal()) SetLowByte(e.code, PLMASSOC_AROUSAL);
      if (plain() && afterResp()) SetLowByte(e.code, PLMASSOC_RESP);
      if (atWake()) SetLowByte(e.code, PLMASSOC_AWAKING);
    } else {
      if (plain() && atWake()) SetLowByte(e.code, PLMASSOC_AWAKING);
      if (plain() && afterResp()) SetLowByte(e.code, PLMASSOC_RESP);
      if (plain() && withArousal()) SetLowByte(e.code, PLMASSOC_AROUSAL);
    }
  }
  return 0;
}

int32_t PesStageResp(RESPINFO& r, const HypnogramPort* hyp) {
  const PointClock clock(r);
  if (!r.pesEnable || !clock) return 0;
  PesList pes(r.lists[RESPLIST_PES]);
  if (!pes) return 0;
  for (int32_t i = 0; i < pes.count(); ++i) pes.records()[i].a[3] = 0;
  const StageTable stages(r, hyp);
  EventList resp(r.lists[RESPLIST_RESP]);
  for (int32_t i = 0; i < pes.count(); ++i) {
    PesIndexRecord& e = pes.records()[i];
    const int64_t s = clock.SecondOf(e.start);
    if (s < r.onsetSecond || s >= r.sleepEndSecond) continue;
    const int64_t mid = clock.SecondOf(int64_t(e.start) + e.duration / 2);
    if (stages) e.a[3] = int32_t(uint32_t(stages.AtSecond(mid)) << 16);
    if (!resp) continue;
    for (int32_t j = 0; j < resp.count(); ++j) {
      const RespIndexRecord& x = resp.records()[j];
      if (clock.SecondOf(x.start) <= mid && mid <= clock.SecondOf(int64_t(x.start) + x.duration))
        e.a[3] |= x.code & 0x0FFF;
    }
  }
  return 0;
}

}  // namespace breathkit

using namespace breathkit;

namespace {

// Walks one event list of the record in its point clock. A record without a usable clock or
// list is left as it is; the rules answer 0 either way.
template <class Walk>
int32_t OverEventList(RESPINFO& r, int slot, Walk walk) {
  const PointClock clock(r);
  if (!clock) return 0;
  EventList list(r.lists[slot]);
  if (!list) return 0;
  walk(clock, list.records(), list.count());
  return 0;
}

int32_t ArousalDuration(RESPINFO& r, int32_t minimumSeconds, int32_t gapSeconds) {
  CodeLock codes(r, kArousalCodes);
  const PointClock clock(r);
  if (!codes || !clock) return 0;
  uint16_t* p = codes.points();
  const int32_t n = codes.inUse();
  const int64_t gap = clock.Seconds(gapSeconds), minimum = clock.Seconds(minimumSeconds);
  auto isArousal = [&](int32_t i) { return (p[i] & 0xFF00) == AROUSALCODE_AROUSAL; };
  // Join: a gap of at most the join time between two arousals becomes arousal.
  int32_t gapStart = -1;
  bool seen = false;
  for (int32_t i = 0; i < n; ++i) {
    if (isArousal(i)) {
      if (seen && gapStart >= 0 && i - gapStart <= gap) std::fill(p + gapStart, p + i, uint16_t(AROUSALCODE_AROUSAL));
      seen = true;
      gapStart = -1;
    } else if (seen && gapStart < 0) {
      gapStart = i;
    }
  }
  // Length: a stretch shorter than the minimum goes.
  int32_t start = -1;
  for (int32_t i = 0; i < n; ++i) {
    if (isArousal(i)) {
      if (start < 0) start = i;
    } else {
      if (start >= 0 && (p[i] & 0xFF00) == 0 && i - start < minimum) std::fill(p + start, p + i, uint16_t(0));
      start = -1;
    }
  }
  return 0;
}

int32_t ArousalPattern(RESPINFO& r, int32_t keep, int32_t fromSecond, int32_t toSecond) {
  return OverEventList(r, RESPLIST_AROUSAL, [&](const PointClock& clock, RespIndexRecord* a, const int32_t n) {
    if ((keep & 0xFFFF) == 0)
      for (int32_t i = 0; i < n; ++i) a[i].code &= ~0xFF;
    const int64_t from = clock.Seconds(fromSecond), to = clock.Seconds(toSecond);
    auto inWindow = [&](int32_t i) { return a[i].start >= from && a[i].start < to; };
    std::vector<int64_t> starts(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) starts[size_t(i)] = a[i].start;
    // Respiratory: an arousal from 5 s before to 4 s after an apnea's or hypopnea's end, or
    // inside a Cheyne-Stokes event. The later respiration entry wins.
    std::vector<int32_t> assoc;
    const std::vector<Interval> resp = StartSorted<Interval>(
        r.lists[RESPLIST_RESP], [&](const RespIndexRecord& x, int32_t, std::vector<Interval>& out) {
          const int32_t cls = x.code & RESPCODE_CLASSMASK;
          const int64_t end = int64_t(x.start) + x.duration;
          if (cls == RESPCLASS_APNEA || cls == RESPCLASS_HYPOPNEA) {
            out.push_back({end - clock.Seconds(5), end + clock.Seconds(4), int32_t(assoc.size())});
            assoc.push_back(AROUSALASSOC_RESP);
          } else if (cls == RESPCLASS_CSTOKES) {
            out.push_back({x.start, end, int32_t(assoc.size())});
            assoc.push_back(AROUSALASSOC_CSR);
          }
        });
    const std::vector<int32_t> byResp = LatestCovering(resp, starts);
    for (int32_t i = 0; i < n; ++i)
      if (inWindow(i) && (a[i].code & 0xFF) == 0 && byResp[size_t(i)] >= 0)
        SetLowNibble(a[i].code, assoc[size_t(byResp[size_t(i)])]);
    // Leg movement: from 2 s before a PLM's start to 3 s after its end.
    const std::vector<Interval> plm = StartSorted<Interval>(
        r.lists[RESPLIST_PLMS], [&](const RespIndexRecord& x, int32_t j, std::vector<Interval>& out) {
          out.push_back({x.start - clock.Seconds(2), int64_t(x.start) + x.duration + clock.Seconds(3), j});
        });
    const std::vector<int32_t> byPlm = LatestCovering(plm, starts);
    for (int32_t i = 0; i < n; ++i) {
      if (!inWindow(i) || (a[i].code & 0xFF) != 0) continue;
      SetLowNibble(a[i].code, byPlm[size_t(i)] >= 0 ? AROUSALASSOC_PLM : AROUSALASSOC_INDEPENDENT);
    }
  });
}

int32_t PlmDuration(RESPINFO& r, int32_t minimumMs, int32_t maximumMs, int32_t gapMs) {
  CodeLock codes(r, kPlmCodes);
  const PointClock clock(r);
  if (!codes || !clock) return 0;
  uint16_t* p = codes.points();
  const int32_t n = codes.inUse();
  const int64_t minimum = clock.Ms(minimumMs), maximum = clock.Ms(maximumMs), gap = clock.Ms(gapMs);
  int32_t start = -1, end = -1;
  uint16_t code = 0;
  // The length kept is last minus first point, as the scorers have always measured it.
  auto close = [&] {
    const int64_t length = end - start;
    std::fill(p + start, p + end + 1, length > maximum || length < minimum ? uint16_t(0) : code);
  };
  for (int32_t i = 0; i < n; ++i) {
    if (!p[i]) continue;
    if (start < 0) {
      start = end = i;
      code = p[i];
    } else if (i == end + 1) {
      end = i;
      code |= p[i];
    } else if (i - end - 1 <= gap) {
      end = i;
      code |= p[i];
      std::fill(p + start, p + i + 1, code);
    } else {
      close();
      start = end = i;
      code = p[i];
    }
  }
  if (start >= 0) close();
  return 0;
}

int32_t PlmSeries(RESPINFO& r, int32_t minimumCount, int32_t minimumInterval, int32_t maximumInterval) {
  return OverEventList(r, RESPLIST_PLMS, [&](const PointClock& clock, RespIndexRecord* e, const int32_t n) {
    // A movement reaching within 0.5 s of an apnea's or hypopnea's end (the end inside
    // [start - 0.5 s, end + 0.5 s]) goes with that event: it is no periodic movement, and the
    // series are formed over the other movements as if it were not there. Its extra is 0: no
    // series and no interval, so that no stretch of time is counted both as its interval and
    // as the one of the movement before it.
    const std::vector<int64_t> respEndsMs = StartSorted<int64_t>(
        r.lists[RESPLIST_RESP], [&](const RespIndexRecord& x, int32_t, std::vector<int64_t>& out) {
          const int32_t cls = x.code & RESPCODE_CLASSMASK;
          if (cls == RESPCLASS_APNEA || cls == RESPCLASS_HYPOPNEA)
            out.push_back((int64_t(x.start) + x.duration) * clock.divTime);
        });
    auto withResp = [&](const RespIndexRecord& m) {
      const int64_t from = int64_t(m.start) * clock.divTime - 500;
      const int64_t to = (int64_t(m.start) + m.duration) * clock.divTime + 500;
      auto it = std::lower_bound(respEndsMs.begin(), respEndsMs.end(), from);
      return it != respEndsMs.end() && *it <= to;
    };
    std::vector<int32_t> kept;
    kept.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
      e[i].extra = 0;
      if (!withResp(e[i])) kept.push_back(i);
    }
    // Intervals in tenths of a second to the next kept movement; one beyond the 16-bit field
    // (6,553.5 s) reads as the largest, never as a short one.
    const int32_t m = int32_t(kept.size());
    for (int32_t k = 0; k + 1 < m; ++k) {
      const RespIndexRecord &a = e[kept[size_t(k)]], &b = e[kept[size_t(k + 1)]];
      const int64_t tenths = std::clamp<int64_t>((int64_t(b.start) - a.start) * clock.divTime / 100, 0, 0xFFFF);
      e[kept[size_t(k)]].extra = int32_t(uint32_t(tenths) << 16);
    }
    const int64_t lo = int64_t(minimumInterval) * 10, hi = int64_t(maximumInterval) * 10;
    int32_t series = 0, s = -1;
    for (int32_t k = 0; k < m; ++k) {
      RespIndexRecord& x = e[kept[size_t(k)]];
      const int64_t iv = uint32_t(x.extra) >> 16;
      if (iv >= lo && iv <= hi) {
        if (s < 0) s = k;
        continue;
      }
      if (s >= 0 && k - s >= int64_t(minimumCount) - 1) {
        ++series;
        for (int32_t j = s; j < k; ++j) {
          RespIndexRecord& y = e[kept[size_t(j)]];
          y.extra = int32_t((uint32_t(y.extra) & 0xFFFF0000u) | uint16_t(series));
        }
        x.extra = uint16_t(series);
      }
      s = -1;
    }
  });
}

}  // namespace

extern "C" {

int32_t WINAPI BRKITCheckAutoRespStageReject(HRESPINFO h, HHYPINFO hypnogram) {
  return OverHypnogram<RespStageReject>(h, hypnogram);
}
int32_t WINAPI BRKITCheckAutoArousalStageReject(HRESPINFO h, HHYPINFO hypnogram) {
  return OverHypnogram<ArousalStageReject>(h, hypnogram);
}
int32_t WINAPI BRKITCheckArousalDuration(HRESPINFO h, int32_t minimumSeconds, int32_t gapSeconds) {
  RESPINFO* r = Lock(h);
  return r ? ArousalDuration(*r, minimumSeconds, gapSeconds) : 0;
}
int32_t WINAPI BRKITCheckAutoArousalPattern(HRESPINFO h, int32_t keep, int32_t fromSecond, int32_t toSecond) {
  RESPINFO* r = Lock(h);
  return r ? ArousalPattern(*r, keep, fromSecond, toSecond) : 0;
}
int32_t WINAPI BRKITCheckAutoPLMsDuration(HRESPINFO h, int32_t minimumMs, int32_t maximumMs, int32_t gapMs) {
  RESPINFO* r = Lock(h);
  return r ? PlmDuration(*r, minimumMs, maximumMs, gapMs) : 0;
}
int32_t WINAPI BRKITCheckAutoPLMsPattern(HRESPINFO h, HHYPINFO hypnogram, int32_t mode, int32_t fromSecond,
                                         int32_t toSecond) {
  RESPINFO* r = Lock(h);
  if (!r) return 0;
  const SleepchartPort port(hypnogram);
  return PlmPattern(*r, hypnogram ? &port : nullptr, int16_t(mode), fromSecond, toSecond);
}
int32_t WINAPI BRKITCalculatePLMsGroup(HRESPINFO h, int32_t minimumCount, int32_t minimumInterval,
                                       int32_t maximumInterval) {
  RESPINFO* r = Lock(h);
  return r ? PlmSeries(*r, minimumCount, minimumInterval, maximumInterval) : 0;
}
int32_t WINAPI BRKITCheckPesStageResp(HRESPINFO h, HHYPINFO hypnogram) {
  RESPINFO* r = Lock(h);
  if (!r) return 0;
  const SleepchartPort port(hypnogram);
  return PesStageResp(*r, hypnogram ? &port : nullptr);
}

}  // extern "C"
