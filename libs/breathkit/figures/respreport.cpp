// The respiratory report figures: the report time bases, the apneas and hypopneas of every
// body position by sleep class with their indices per hour, the event stage marks, and within
// the same run the arousal and Cheyne-Stokes figures and the trend slot figures.
#include <cmath>
#include <cstring>

#include "reportwork.h"
#include "sleepchart.h"

namespace breathkit {

SecondStages::SecondStages(const HypnogramPort& hyp, int32_t epochSeconds, int64_t coverSecond) {
  const int64_t scored = hyp.Info(HYPINFO_EPOCHCOUNT, 0);
  if (epochSeconds <= 0 || scored <= 0) return;
  int64_t epochs = scored;
  if (coverSecond > scored * epochSeconds) epochs = coverSecond / epochSeconds + 10;
  if (epochs * epochSeconds > kMaxStageSeconds) return;
  s_.assign(size_t(epochs * epochSeconds), 0);
  for (int64_t e = 0; e < std::min(scored, epochs); ++e) {
    const uint16_t stage = uint16_t(hyp.StageInfo(int32_t(e)) & 0xFFFF);
    std::fill_n(s_.begin() + e * epochSeconds, epochSeconds, stage);
  }
}

void SecondStages::CountSleep(const RESPINFO& r, int64_t from, int64_t to, int64_t* nrem, int64_t* rem) const {
  *nrem = *rem = 0;
  for (int64_t t = std::max<int64_t>(from, 0); t < std::min(to, size()); ++t) {
    const int32_t c = ClassOf(r, s_[size_t(t)]);
    *nrem += c == 1;
    *rem += c == 2;
  }
}

SlotPoints::SlotPoints(const RespTrendSlot& s) : h_(s.data), div_(s.divTime) {
  if (!h_ || div_ <= 0 || s.pointsInUse <= 0) return;
  p_ = static_cast<const int16_t*>(plat::MovableLock(h_));
  if (!p_) return;
  count_ = std::min<int64_t>(s.pointsInUse, int64_t(plat::MovableSize(h_) / sizeof(int16_t)));
}
SlotPoints::~SlotPoints() {
  if (p_) plat::MovableUnlock(h_);
}

double PopulationSd(double squares, int64_t count) { return count > 0 ? std::sqrt(squares / double(count)) : 0.0; }

bool MeanAndSd(const std::vector<double>& v, float& mean, float& sd) {
  if (v.empty()) return false;
  double sum = 0;
  for (double x : v) sum += x;
  const double m = sum / double(v.size());
  double squares = 0;
  for (double x : v) squares += (x - m) * (x - m);
  mean = float(m);
  sd = float(PopulationSd(squares, int64_t(v.size())));
  return true;
}

namespace {

// The report types: apneas 513-515 and hypopneas 257-259 by the low 12 bits of the code.
struct ReportType {
  bool apnea;
  int type;  // 0 obstructive, 1 central, 2 mixed
};
bool ReportTypeOf(int32_t code, ReportType* t) {
  const int32_t c = code & 0x0FFF;
  if (c >= 513 && c <= 515) *t = {true, c - 513};
  else if (c >= 257 && c <= 259) *t = {false, c - 257};
  else return false;
  return true;
}

// The stage held by most of the seconds [first, end); the lower stage wins a tie, 0 when no
// second holds a stage 1-9.
int32_t MajorityStage(const SecondStages& stages, int64_t first, int64_t end) {
  if (first < 0 || end < 0) return 0;
  int64_t n[10] = {};
  for (int64_t t = first; t < std::min(end, stages.size()); ++t) {
    const int32_t s = stages.At(t);
    if (s >= 0 && s <= 9) ++n[s];
  }
  int32_t best = 0;
  for (int32_t s = 1; s <= 9; ++s)
    if (n[s] > 0 && (best == 0 || n[s] > n[best])) best = s;
  return best;
}

// One statistic of event durations in ms.
struct Durations {
  int32_t count = 0;
  int64_t sum = 0, shortest = 1000000, longest = 0;
  void Add(int64_t ms) {
    ++count;
    sum += ms;
    shortest = std::min(shortest, ms);
    longest = std::max(longest, ms);
  }
  void Store(RespEventStats& out) const {
    out = RespEventStats{};
    if (count <= 0) return;
    out.count = count;
    out.meanMs = int32_t(sum / count);
    if (shortest < 1000000) out.shortestMs = int32_t(shortest);
    if (longest > 0) out.longestMs = int32_t(std::min<int64_t>(longest, INT32_MAX));
  }
};

// [kind][type]: kind 0 all counted stages, 1 NREM, 2 REM.
struct EventTally {
  Durations apnea[3][3], hypopnea[3][3];
};

// The time bases of a block's rows.
struct TimeBases {
  int64_t sleep, period, nrem, rem;
};

// Adds one event of a report type at its event stage to the tally.
void Tally(const RESPINFO& r, EventTally& t, const ReportType& type, int32_t stage, int64_t ms) {
  Durations(&row)[3][3] = type.apnea ? t.apnea : t.hypopnea;
  const bool counted = (stage >= 2 && stage <= 6) || stage == 8 || stage == 9 || (stage == 1 && r.reportAwakeMode);
  if (counted) row[0][type.type].Add(ms);
  const int32_t c = ClassOf(r, stage);
  if (Sleep(c)) row[c][type.type].Add(ms);
}

// Fills a block's statistics and its 16 rows: for each kind (all, NREM, REM) of apneas and
// hypopneas the rows over its own time base, the sleep and the period seconds.
void StoreTally(const EventTally& t, const TimeBases& b, RespPosBlock& block) {
  RespEventStats* stats[2][3] = {{block.apnea, block.nremApnea, block.remApnea},
                                 {block.hypopnea, block.nremHypopnea, block.remHypopnea}};
  struct Row {
    int family, kind;
    int64_t TimeBases::*base;
  };
  static constexpr Row kRows[16] = {
      {0, 0, &TimeBases::sleep}, {0, 0, &TimeBases::period}, {1, 0, &TimeBases::sleep}, {1, 0, &TimeBases::period},
      {0, 1, &TimeBases::nrem},  {0, 1, &TimeBases::sleep},  {0, 1, &TimeBases::period}, {0, 2, &TimeBases::rem},
      {0, 2, &TimeBases::sleep}, {0, 2, &TimeBases::period}, {1, 1, &TimeBases::nrem},  {1, 1, &TimeBases::sleep},
      {1, 1, &TimeBases::period}, {1, 2, &TimeBases::rem},  {1, 2, &TimeBases::sleep}, {1, 2, &TimeBases::period},
  };
  for (int f = 0; f < 2; ++f)
    for (int k = 0; k < 3; ++k)
      for (int ty = 0; ty < 3; ++ty) (f == 0 ? t.apnea : t.hypopnea)[k][ty].Store(stats[f][k][ty]);
  for (int i = 0; i < 16; ++i) {
    const Row& row = kRows[i];
    const Durations* d = (row.family == 0 ? t.apnea : t.hypopnea)[row.kind];
    const int64_t base = b.*row.base;
    block.rows[i][0] = PerHour(int64_t(d[0].count) + d[1].count + d[2].count, base);
    for (int ty = 0; ty < 3; ++ty) block.rows[i][ty + 1] = PerHour(d[ty].count, base);
  }
}

// The respiration list, its records, and the stage of every event within the analysis period.
struct RunContext {
  RESPINFO& r;
  const SecondStages& stages;
  ReportPeriod p;
  bool InPeriod(int64_t second) const { return second >= p.onset && second < p.clipped; }
  int32_t EventStage(const RespIndexRecord& e) const {
    const int64_t s = EventSecond(r, e) - p.offset;
    const int64_t length = (int64_t(e.duration) * r.divTime + 900) / 1000;
    return MajorityStage(stages, s, s + length);
  }
};

// Which position class a list record's position bits (RESPPOS) belong to: 1 supine, 2 left,
// 3 right, 4 prone; 0 none.
int32_t PositionClassOfCode(int32_t code) {
  switch ((code >> RESPPOS_SHIFT) & 0x0F) {
    case RESPPOS_SUPINE: return 1;
    case RESPPOS_LEFT: return 2;
    case RESPPOS_RIGHT: return 3;
    case RESPPOS_PRONE: return 4;
    default: return 0;
  }
}

void PositionEventFigures(const RunContext& c, const EventList& list, int32_t k) {
  RespPosBlock& block = c.r.report.positions[k];
  EventTally t;
  for (int32_t i = 0; i < list.count(); ++i) {
    const RespIndexRecord& e = list.records()[i];
    const int32_t pos = PositionClassOfCode(e.code);
    if (k == 5 ? pos == 1 : pos != k) continue;
    ReportType type;
    if (!c.InPeriod(EventSecond(c.r, e)) || !ReportTypeOf(e.code, &type)) continue;
    Tally(c.r, t, type, c.EventStage(e), int64_t(e.duration) * c.r.divTime);
  }
  StoreTally(t, {block.sleepSeconds, block.periodSeconds, block.nremSeconds, block.remSeconds}, block);
}

// The supine, left, right and prone windows of the position level table: a level row whose
// label is a position's name gives that position centre and width. Width -1: no window.
struct PositionWindow {
  int64_t centre = 0, width = -1;
  bool Holds(int64_t v) const { return width >= 0 && centre - width / 2 <= v && v <= centre + width / 2; }
};

void PositionTimes(const RunContext& c, EventList& list, const RespTrendSlot& slot) {
  RESPINFO& r = c.r;
  PositionWindow windows[5];
  static constexpr int kNameOfClass[5] = {0, 1, 4, 2, 3};  // supine, left, right, prone
  const int rows = std::clamp<int>(r.posLevelCount, 0, 8);
  for (int i = 0; i < rows; ++i) {
    if (!r.posLabel[i][0]) continue;
    for (int k = 1; k <= 4; ++k)
      if (std::strncmp(r.posLabel[i], r.posName[kNameOfClass[k]], sizeof r.posLabel[i]) == 0)
        windows[k] = {r.posLevelLow[i], r.posLevelHigh[i]};
  }
  int32_t* hdr = list.head().positionSeconds;  // supine, non-supine, each in REM, each in NREM
  if (windows[1].width < 0) return;
  const SlotPoints points(slot);
  if (!points) return;
  int64_t supineSleep = 0, supinePeriod = 0, otherSleep = 0, otherPeriod = 0;
  // Seconds past the slot's last point have no position.
  const int64_t end = std::min(c.p.end, points.SecondOf(points.count() - 1) + 1);
  for (int64_t t = std::max<int64_t>(c.p.onset, 0); t < end; ++t) {
    const int64_t i = points.PointOf(t);
    if (i < 0 || i >= points.count()) continue;
    const int64_t v = points[i];
    int32_t k = 0;
    for (int q = 1; q <= 4 && !k; ++q)
      if (windows[q].Holds(v)) k = q;
    if (!k) continue;
    const int32_t cls = ClassOf(r, c.stages.At(t));
    RespPosBlock& b = r.report.positions[k];
    const int side = k == 1 ? 0 : 1;
    ++b.periodSeconds;
    ++(side == 0 ? supinePeriod : otherPeriod);
    if (cls == 0) {
      if (r.reportIndexMode) ++hdr[side];
      continue;
    }
    ++hdr[side];
    ++b.sleepSeconds;
    ++(side == 0 ? supineSleep : otherSleep);
    if (cls == 1) ++hdr[4 + side], ++b.nremSeconds;
    else ++hdr[2 + side], ++b.remSeconds;
  }
  for (int d : {1, 3, 5})
    if (hdr[d] < 120) hdr[d] = 0;
  for (int64_t* total : {&supineSleep, &supinePeriod, &otherSleep, &otherPeriod})
    if (*total < 120) *total = 0;
  RespPosBlock& b5 = r.report.positions[5];
  b5.sleepSeconds = b5.sleepSecondsCopy = int32_t(otherSleep);
  b5.periodSeconds = b5.periodSecondsCopy = int32_t(otherPeriod);
  b5.supineSleepSeconds = int32_t(supineSleep);
  b5.supinePeriodSeconds = int32_t(supinePeriod);
  b5.remSeconds = hdr[3];
  b5.nremSeconds = hdr[5];
}

// TST, SPT, NREM and REM seconds of the run; kept also when there is no respiration list, as
// the arousal figures are counted over them.
void ReportTimeBases(const RunContext& c) {
  int64_t nrem = 0, rem = 0;
  c.stages.CountSleep(c.r, c.p.onset, c.p.end, &nrem, &rem);
  const int32_t tst = int32_t(nrem + rem), spt = int32_t(c.p.clipped - c.p.onset);
  const int32_t bases[6] = {tst, spt, int32_t(nrem), int32_t(rem), spt, tst};
  std::memcpy(c.r.reportTimeBases, bases, sizeof bases);
}

void WholeNightFigures(const RunContext& c, EventList& list) {
  RESPINFO& r = c.r;
  EventTally t;
  for (int32_t i = 0; i < list.count(); ++i) {
    RespIndexRecord& e = list.records()[i];
    if (!c.InPeriod(EventSecond(r, e))) continue;
    const int32_t s = c.EventStage(e);
    e.code = int32_t((uint32_t(e.code) & ~0xF0000u) | (uint32_t(s & 0x0F) << 16));
    ReportType type;
    if (ReportTypeOf(e.code, &type)) Tally(r, t, type, s, int64_t(e.duration) * r.divTime);
  }
  const int32_t* b = r.reportTimeBases;
  StoreTally(t, {b[0], b[1], b[2], b[3]}, r.report.positions[0]);
}

void ArousalFigures(const RunContext& c) {
  RESPINFO& r = c.r;
  EventList list(r.lists[RESPLIST_AROUSAL]);
  if (!list) return;
  static constexpr int32_t kGroups[5][2] = {{256, 260}, {256, 257}, {258, 258}, {259, 259}, {260, 260}};
  for (int g = 0; g < 5; ++g) {
    Durations d;
    for (int32_t i = 0; i < list.count(); ++i) {
      const RespIndexRecord& e = list.records()[i];
      const int32_t masked = e.code & 0x0F0F;
      if (c.InPeriod(EventSecond(r, e)) && masked >= kGroups[g][0] && masked <= kGroups[g][1])
        d.Add(int64_t(e.duration) * r.divTime);
    }
    RespArousalFigures& f = r.report.arousals[g];
    f = RespArousalFigures{};
    f.count = d.count;
    f.perTstHour = PerHour(d.count, r.reportTimeBases[5]);
    f.perSptHour = PerHour(d.count, r.reportTimeBases[4]);
    if (d.count > 0) {
      f.meanSeconds = float(double(d.sum) / (double(d.count) * 1000.0));
      f.shortestSeconds = float(double(d.shortest) * 0.001);
      f.longestSeconds = float(double(d.longest) * 0.001);
    }
  }
}

bool CheyneStokes(int32_t code) {
  const int32_t c = code & 0x0FFF;
  return c >= 768 && c <= 771;
}

// Mean, population SD, shortest and longest of a set of values in seconds.
struct Spread {
  std::vector<double> v;
  double lo = 10000.0, hi = 0.0;
  void Add(double x) {
    v.push_back(x);
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  void Store(float& mean, float& sd, float& shortest, float& longest) const {
    shortest = float(lo);
    longest = float(hi);
    mean = sd = 0.0f;
    MeanAndSd(v, mean, sd);
  }
};

void CsrFigures(const RunContext& c) {
  RESPINFO& r = c.r;
  EventList list(r.lists[RESPLIST_RESP]);
  if (!list) return;
  // TST afresh; the period here runs to the end second itself, not the clipped end.
  int64_t nrem = 0, rem = 0;
  c.stages.CountSleep(r, c.p.onset, c.p.end, &nrem, &rem);
  const int64_t tst = nrem + rem;
  const int64_t spt = c.p.end - c.p.onset;
  RespIndexRecord* rec = list.records();
  const int32_t n = list.count();
  // Cycle intervals over the whole list: centre to the next centre, within twice the longest
  // event time.
  const int64_t limit = int64_t(1000 / r.divTime) * r.detectMaxTime * 2;
  RespIndexRecord* previous = nullptr;
  int64_t previousCentre = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (!CheyneStokes(rec[i].code)) continue;
    const int64_t centre = int64_t(rec[i].start) + rec[i].duration / 2;
    rec[i].extra = 0;
    if (previous && centre - previousCentre <= limit) previous->extra = int32_t(centre - previousCentre);
    previous = &rec[i];
    previousCentre = centre;
  }
  RespCsrFigures& f = r.report.csr;
  Spread durations, intervals;
  for (int32_t i = 0; i < n; ++i) {
    if (!CheyneStokes(rec[i].code) || !c.InPeriod(EventSecond(r, rec[i]))) continue;
    durations.Add(double(rec[i].duration) * r.divTime * 0.001);
    if (rec[i].extra > 0) intervals.Add(double(rec[i].extra) * r.divTime * 0.001);
  }
  f.events = int32_t(durations.v.size());
  f.perTstHour = PerHour(f.events, tst);
  f.perSptHour = PerHour(f.events, spt);
  durations.Store(f.meanDuration, f.sdDuration, f.shortestDuration, f.longestDuration);
  intervals.Store(f.meanInterval, f.sdInterval, f.shortestInterval, f.longestInterval);
  // Periods, in tenths of a second: Cheyne-Stokes events with no other event more than 300 s
  // after the last of them; a period holds at least two.
  bool open = false;
  int32_t inPeriod = 0;
  double begin = 0, last = 0, periodEnd = 0;
  int64_t periods = 0, tenths = 0;
  auto close = [&] {
    tenths += int64_t(periodEnd - begin);
    ++periods;
    open = false;
  };
  for (int32_t i = 0; i < n; ++i) {
    if (!c.InPeriod(EventSecond(r, rec[i]))) continue;
    const double t = double(rec[i].start) * r.divTime * 0.01;
    if (CheyneStokes(rec[i].code)) {
      if (!open) {
        open = true;
        begin = last = t;
        inPeriod = 1;
      } else {
        last = t;
        ++inPeriod;
        periodEnd = t + double(rec[i].duration) * r.divTime * 0.01;
      }
    } else if (open && t - last > 3000 && inPeriod >= 2) {
      close();
    }
  }
  if (open && inPeriod >= 2) close();
  f.periods = int32_t(periods);
  f.periodTenths = int32_t(std::clamp<int64_t>(tenths, INT32_MIN, INT32_MAX));
  if (tst > 0) f.periodShareTst = float(double(tenths) * 10.0 / double(tst));
  if (spt > 0) f.periodShareSpt = float(double(tenths) * 10.0 / double(spt));
}

// Everything this run owns starts from zero, so that a run over fewer events leaves what a
// fresh record's run leaves.
void ResetRespFigures(RESPINFO& r) {
  RespReportResults& rep = r.report;
  std::memset(rep.positions, 0, sizeof rep.positions);
  rep.sao2Trend = RespSaO2TrendFigures{};
  std::memset(rep.arousals, 0, sizeof rep.arousals);
  rep.csr = RespCsrFigures{};
  rep.csr.shortestDuration = rep.csr.shortestInterval = 10000.0f;
  rep.hr = RespHRTrendFigures{};
  rep.cpap = RespCPAPTrendFigures{};
  rep.sao2TrendDone = rep.hrTrendDone = rep.cpapTrendDone = 0;
  rep.trendInterval = 0;
  std::memset(r.reportTimeBases, 0, sizeof r.reportTimeBases);
}

const RespTrendSlot* FirstUsedSlot(const RESPINFO& r, int16_t mode) {
  const int used = std::clamp<int>(r.trendSlotCount, 0, RESPTREND_DATASLOTS);
  for (int i = 0; i < used; ++i)
    if (r.slots[i].mode == mode) return &r.slots[i];
  return nullptr;
}

}  // namespace

int32_t RespReport(RESPINFO& r, const HypnogramPort& hyp) {
  ResetRespFigures(r);
  TakeSleepWindow(r, hyp);
  const SecondStages stages(hyp, r.epochTime);
  if (!stages || !ValidDivTime(r.divTime)) return 0;
  const RunContext c{r, stages, {r.onsetSecond, r.sleepEndSecond, ClippedEnd(r, r.onsetSecond, r.sleepEndSecond),
                                 r.trendEpochOffset}};
  ReportTimeBases(c);
  {
    EventList list(r.lists[RESPLIST_RESP]);
    if (list) {
      std::memset(list.head().positionSeconds, 0, sizeof list.head().positionSeconds);
      if (const RespTrendSlot* slot = FirstUsedSlot(r, RESPTRACE_POSITION)) PositionTimes(c, list, *slot);
      for (int32_t k = 1; k <= 5; ++k) PositionEventFigures(c, list, k);
      WholeNightFigures(c, list);
    }
  }
  ArousalFigures(c);
  CsrFigures(c);
  for (int i = 0; i < RESPTREND_DATASLOTS; ++i) {
    const RespTrendSlot& slot = r.slots[i];
    if (slot.pointsInUse <= 0) continue;
    switch (slot.mode) {
      case RESPTRACE_SAO2: SaO2TrendFigures(r, stages, c.p, slot); break;
      case RESPTRACE_HR: HRTrendFigures(r, hyp, stages, c.p, slot); break;
      case RESPTRACE_CPAP: CPAPTrendFigures(r, stages, c.p, slot); break;
      default: break;
    }
  }
  return 0;
}

}  // namespace breathkit

using namespace breathkit;

extern "C" {

int32_t WINAPI BRKITCalculateRespReportInfo(HRESPINFO h, HHYPINFO hypnogram, int32_t) {
  RESPINFO* r = Lock(h);
  if (!r || !hypnogram) return 0;
  r->report.hypnogram = hypnogram;
  return RespReport(*r, SleepchartPort(hypnogram));
}

}  // extern "C"
