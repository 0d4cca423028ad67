// The figures of the SaO2, heart-rate and CPAP trend slots over the sleep period. Every slot
// is read through its own milliseconds per point: a point's second is its index times the
// slot's DivTime, and its stage is the hypnogram's at that second.
#include <cmath>

#include "reportwork.h"
#include "sleepchart.h"

namespace breathkit {
namespace {

// The points of a slot from the onset second's point up to (not including) the end second's,
// within the slot's points; a stretch that would be empty holds the onset point.
struct Stretch {
  int64_t first, end;
};
Stretch SleepStretch(const SlotPoints& pts, const ReportPeriod& p) {
  const int64_t first = pts.PointOf(p.onset);
  int64_t end = std::min(pts.PointOf(p.end), pts.count());
  if (end <= first) end = first + 1;
  return {first, std::min(end, pts.count())};
}
// The points from the epoch offset's point up to the onset point (that one point when the
// onset point is not after it).
Stretch PreOnset(const SlotPoints& pts, const ReportPeriod& p) {
  const int64_t first = pts.PointOf(p.offset), onset = pts.PointOf(p.onset);
  const int64_t end = onset > first ? onset : first + 1;
  return {first, std::min(end, pts.count())};
}
// The stage at a slot point: the stage array counts from the hypnogram start.
int32_t StageAt(const SecondStages& stages, const SlotPoints& pts, const ReportPeriod& p, int64_t i) {
  return stages.At(pts.SecondOf(i) - p.offset);
}
bool AcceptedSleep(int32_t s) { return (s >= 2 && s <= 6) || s == 8 || s == 9; }

// Count, sum, lowest and highest of a set of values.
struct Range {
  int64_t n = 0;
  double sum = 0, lo = 0, hi = 0;
  void Add(double v) {
    if (n == 0 || v < lo) lo = v;
    if (n == 0 || v > hi) hi = v;
    ++n;
    sum += v;
  }
  void Store(float& mean, float& lowest, float& highest) const {
    if (n <= 0) return;
    mean = float(sum / double(n));
    lowest = float(lo);
    highest = float(hi);
  }
};

int SaO2Band(double v) {
  static constexpr double kLow[7] = {90, 80, 70, 60, 50, 40, 30};
  for (int b = 0; b < 7; ++b)
    if (v >= kLow[b]) return b;
  return 7;
}

// A slot that can give figures: a main channel, points and a calibration.
bool Usable(const RespTrendSlot& slot, const SlotPoints& pts) { return slot.channel0 >= 0 && bool(pts); }

}  // namespace

void SaO2TrendFigures(RESPINFO& r, const SecondStages& stages, const ReportPeriod& p, const RespTrendSlot& slot) {
  const SlotPoints pts(slot);
  const Calibration cal(slot);
  if (!Usable(slot, pts) || !cal) return;
  RespSaO2TrendFigures& f = r.report.sao2Trend;
  f = RespSaO2TrendFigures{};
  f.trendInterval = slot.divTime;
  const double limit = r.sao2LimitLevel;
  // Before sleep: the mean of the awake points; with none, the first usable point.
  const Stretch pre = PreOnset(pts, p);
  Range awake;
  bool haveFirst = false;
  double first = 0;
  for (int64_t i = pre.first; i < pre.end; ++i) {
    const double v = cal(pts[i]);
    if (v < limit) continue;
    if (!haveFirst) haveFirst = true, first = v;
    if (StageAt(stages, pts, p, i) == HYPSTAGE_WAKE) awake.Add(v);
  }
  f.preOnsetMean = awake.n > 0 ? float(awake.sum / double(awake.n)) : haveFirst ? float(first) : 0.0f;
  const Stretch s = SleepStretch(pts, p);
  Range all, nrem, rem;
  int64_t total[3] = {};
  for (int64_t i = s.first; i < s.end; ++i) {
    const double v = cal(pts[i]);
    if (v < limit) continue;
    const int32_t stage = StageAt(stages, pts, p, i);
    const int32_t cls = ClassOf(r, stage);
    if (AcceptedSleep(stage)) {
      all.Add(v);
      if (cls == 1) nrem.Add(v);
      if (cls == 2) rem.Add(v);
    }
    const bool banded =
        AcceptedSleep(stage) || ((stage == HYPSTAGE_WAKE || stage == HYPSTAGE_MT) && r.reportSaO2IndexMode);
    if (!banded) continue;
    const int b = SaO2Band(v);
    ++f.bandPoints[b];
    ++total[0];
    if (cls == 1) ++f.nremBandPoints[b], ++total[1];
    if (cls == 2) ++f.remBandPoints[b], ++total[2];
  }
  all.Store(f.mean, f.lowest, f.highest);
  nrem.Store(f.nremMean, f.nremLowest, f.nremHighest);
  rem.Store(f.remMean, f.remLowest, f.remHighest);
  for (int b = 0; b < 10; ++b) {
    f.bandShare[b] = total[0] > 0 ? float(double(f.bandPoints[b]) * 100.0 / double(total[0])) : 0.0f;
    f.nremBandShare[b] = total[1] > 0 ? float(double(f.nremBandPoints[b]) * 100.0 / double(total[1])) : 0.0f;
    f.remBandShare[b] = total[2] > 0 ? float(double(f.remBandPoints[b]) * 100.0 / double(total[2])) : 0.0f;
  }
  r.report.sao2TrendDone = 1;
}

void HRTrendFigures(RESPINFO& r, const HypnogramPort& hyp, const SecondStages& stages, const ReportPeriod& p,
                    const RespTrendSlot& slot) {
  RespHRTrendFigures& f = r.report.hr;
  f = RespHRTrendFigures{};
  const SlotPoints pts(slot);
  if (!Usable(slot, pts)) return;
  // Stages counted one by one, and the REM and NREM groups, by the hypnogram's standard.
  uint16_t perStage = 0, remGroup = 0, nremGroup = 0;  // bit s: stage s
  switch (hyp.Info(HYPINFO_SCOREMODE, 0)) {
    case 0: perStage = 0x37C, remGroup = 0x104, nremGroup = 0x278; break;
    case 1:
    case 2: perStage = 0x33C, remGroup = 0x104, nremGroup = 0x238; break;
    case 3: perStage = 0x00C, remGroup = 0x004, nremGroup = 0x008; break;
    default: break;
  }
  auto in = [](uint16_t set, int32_t s) { return s >= 0 && s <= 9 && (set >> s & 1); };
  r.report.trendInterval = slot.divTime;
  auto bpm = [&](int64_t i) { return double(pts[i]) / 100.0; };
  const Stretch pre = PreOnset(pts, p);
  double sum = 0, squares = 0;
  int64_t n = 0;
  for (int64_t i = pre.first; i < pre.end; ++i)
    if (StageAt(stages, pts, p, i) == HYPSTAGE_WAKE) ++n, sum += bpm(i);
  if (n > 0) {
    const double m = sum / double(n);
    for (int64_t i = pre.first; i < pre.end; ++i)
      if (StageAt(stages, pts, p, i) == HYPSTAGE_WAKE) squares += (bpm(i) - m) * (bpm(i) - m);
    f.preOnsetPoints = int32_t(n);
    f.preOnsetMean = float(m);
    f.preOnsetSd = float(PopulationSd(squares, n));
  } else if (pre.first < pre.end) {
    f.preOnsetMean = float(bpm(pre.first));
  }
  const Stretch s = SleepStretch(pts, p);
  double sums[10] = {}, nremSum = 0, remSum = 0;
  int64_t counts[10] = {}, nremN = 0, remN = 0;
  for (int64_t i = s.first; i < s.end; ++i) {
    const int32_t stage = StageAt(stages, pts, p, i);
    const double v = bpm(i);
    ++counts[0], sums[0] += v;
    if (in(perStage, stage)) ++counts[stage], sums[stage] += v;
    if (in(remGroup, stage)) ++remN, remSum += v;
    if (in(nremGroup, stage)) ++nremN, nremSum += v;
  }
  double means[10] = {};
  for (int k = 0; k < 10; ++k) means[k] = counts[k] > 0 ? sums[k] / double(counts[k]) : 0.0;
  const double nremMean = nremN > 0 ? nremSum / double(nremN) : 0.0, remMean = remN > 0 ? remSum / double(remN) : 0.0;
  // The SDs over the same points as their means: the NREM and REM groups, not the classes.
  double sq[10] = {}, nremSq = 0, remSq = 0;
  for (int64_t i = s.first; i < s.end; ++i) {
    const int32_t stage = StageAt(stages, pts, p, i);
    const double v = bpm(i);
    sq[0] += (v - means[0]) * (v - means[0]);
    if (in(perStage, stage)) sq[stage] += (v - means[stage]) * (v - means[stage]);
    if (in(remGroup, stage)) remSq += (v - remMean) * (v - remMean);
    if (in(nremGroup, stage)) nremSq += (v - nremMean) * (v - nremMean);
  }
  for (int k = 0; k < 10; ++k) {
    f.points[k] = int32_t(counts[k]);
    f.means[k] = float(means[k]);
    f.sds[k] = float(PopulationSd(sq[k], counts[k]));
  }
  f.nremPoints = int32_t(nremN), f.remPoints = int32_t(remN);
  f.nremMean = float(nremMean), f.remMean = float(remMean);
  f.nremSd = float(PopulationSd(nremSq, nremN)), f.remSd = float(PopulationSd(remSq, remN));
  r.report.hrTrendDone = 1;
}

void CPAPTrendFigures(RESPINFO& r, const SecondStages& stages, const ReportPeriod& p, const RespTrendSlot& slot) {
  RespCPAPTrendFigures& f = r.report.cpap;
  f = RespCPAPTrendFigures{};
  for (float& lowest : f.binSaO2Lowest) lowest = 200.0f;
  const SlotPoints pts(slot);
  const Calibration cal(slot);
  if (!Usable(slot, pts) || !cal) return;
  r.report.trendInterval = slot.divTime;
  const Stretch s = SleepStretch(pts, p);
  // Pressure bin of a point: the value rounded up from .51, 0-40; -1 outside.
  auto binAt = [&](int64_t i) -> int {
    if (i < s.first || i >= s.end) return -1;
    const double v = cal(pts[i]) + 0.49;
    return v > -1.0 && v < 41.0 ? int(int64_t(v)) : -1;
  };
  for (int64_t i = s.first; i < s.end; ++i) {
    const int b = binAt(i);
    if (b < 0) continue;
    ++f.points, ++f.binPoints[b];
    const int32_t stage = StageAt(stages, pts, p, i);
    if (stage >= 1 && stage <= 9) ++f.binStagePoints[b][stage];
  }
  // An event belongs to the pressure at its centre.
  auto centreBin = [&](const RespIndexRecord& e) {
    const int64_t centre = (int64_t(e.start) + e.duration / 2) * r.divTime / 1000;
    return binAt(pts.PointOf(centre));
  };
  if (EventList list{r.lists[RESPLIST_RESP]}) {
    for (int32_t i = 0; i < list.count(); ++i) {
      const RespIndexRecord& e = list.records()[i];
      const int32_t code = e.code & 0x0FFF;
      int element = 0;
      if (code >= 513 && code <= 515) element = code - 512;
      else if (code >= 257 && code <= 259) element = code - 253;
      else if (code != 256 && code != 512) continue;
      const int b = centreBin(e);
      if (b < 0) continue;
      ++f.binEvents[b][0];
      if (element) ++f.binEvents[b][element];
    }
  }
  if (EventList list{r.lists[RESPLIST_AROUSAL]}) {
    for (int32_t i = 0; i < list.count(); ++i) {
      const RespIndexRecord& e = list.records()[i];
      if ((e.code & RESPCODE_CLASSMASK) != AROUSALCODE_AROUSAL) continue;
      const int b = centreBin(e);
      if (b >= 0) ++f.binArousals[b][0];
    }
  }
  const RespTrendSlot* sao2 = FirstTrendSlot(r, RESPTRACE_SAO2);
  if (sao2) {
    const SlotPoints spts(*sao2);
    const Calibration scal(*sao2);
    if (spts && scal) {
      double sum[41] = {};
      int64_t n[41] = {};
      for (int64_t i = s.first; i < s.end; ++i) {
        const int b = binAt(i);
        // The saturation at the same time: the SaO2 slot's point of the CPAP point's millisecond.
        const int64_t j = i * pts.divTime() / spts.divTime();
        if (b < 0 || j >= spts.count()) continue;
        const double v = scal(spts[j]);
        if (v < r.sao2LimitLevel || v > 101) continue;
        sum[b] += v, ++n[b];
        f.binSaO2Lowest[b] = std::min(f.binSaO2Lowest[b], float(v));
      }
      for (int b = 0; b < 41; ++b)
        if (n[b] > 0) f.binSaO2Mean[b] = float(sum[b] / double(n[b]));
    }
  }
  r.report.cpapTrendDone = 1;
}

}  // namespace breathkit
