// The EMG inhibition figures: for each stage the points of the EMG trend and their mean level,
// and for NREM and REM the points below the user's EMG level. Points that fall on an arousal
// can be left out.
#include <cstring>
#include <utility>

#include "reportwork.h"
#include "sleepchart.h"

namespace breathkit {
namespace {

// The seconds that lie inside an arousal [start, start + duration), as disjoint stretches in
// time order, so that the trend points are tested in one sweep instead of a walk of the list
// per point.
class ArousalSeconds {
 public:
  explicit ArousalSeconds(const RESPINFO& r) {
    EventList list(r.lists[RESPLIST_AROUSAL]);
    if (!list) return;
    std::vector<std::pair<int64_t, int64_t>> iv;
    for (int32_t i = 0; i < list.count(); ++i) {
      const RespIndexRecord& e = list.records()[i];
      const int64_t s = int64_t(e.start) * r.divTime / 1000, d = int64_t(e.duration) * r.divTime / 1000;
      if (d > 0) iv.emplace_back(s, s + d);
    }
    std::sort(iv.begin(), iv.end());
    for (const auto& x : iv) {
      if (!merged_.empty() && x.first <= merged_.back().second) merged_.back().second = std::max(merged_.back().second, x.second);
      else merged_.push_back(x);
    }
  }
  // Whether second t lies in an arousal, for seconds asked in non-decreasing order: a cursor
  // moves over the stretches once.
  class Cursor {
   public:
    explicit Cursor(const ArousalSeconds& a) : m_(a.merged_) {}
    bool Holds(int64_t t) {
      while (k_ < m_.size() && m_[k_].second <= t) ++k_;
      return k_ < m_.size() && m_[k_].first <= t;
    }

   private:
    const std::vector<std::pair<int64_t, int64_t>>& m_;
    size_t k_ = 0;
  };

 private:
  std::vector<std::pair<int64_t, int64_t>> merged_;
};

}  // namespace

int32_t EmgReport(RESPINFO& r, const HypnogramPort& hyp) {
  RespEmgFigures& f = r.report.emg;
  f = RespEmgFigures{};
  if (!r.emgTrendEnable || r.emgTrendSlot < 1 || r.emgTrendSlot > RESPTREND_DATASLOTS || !ValidDivTime(r.divTime))
    return 0;
  const RespTrendSlot& slot = r.slots[r.emgTrendSlot - 1];
  const SlotPoints pts(slot);
  const Calibration cal(slot);
  if (!pts || !cal) return 0;
  const SecondStages stages(hyp, r.epochTime, r.sleepEndSecond);
  if (!stages) return 0;
  f.trendInterval = slot.divTime;
  // From the onset to the end second as stored, without the clipping of the other figures.
  const int64_t first = std::max<int64_t>(pts.PointOf(r.onsetSecond), 0);
  const int64_t last = std::min(pts.PointOf(r.sleepEndSecond), pts.count());
  const double level = double(r.emgLevel) * 0.01;
  const bool peakToPeak = slot.analyType == 3 || slot.analyType == 6;
  const ArousalSeconds arousals(r);
  ArousalSeconds::Cursor atA(arousals), atB(arousals);  // seconds a and b each rise point by point
  double sums[16] = {}, nremSum = 0, remSum = 0;
  for (int64_t i = first; i < last; ++i) {
    const int64_t a = pts.SecondOf(i);
    int64_t b = pts.SecondOf(i + 1);
    if (a == b) b = a + 1;
    if (r.emgAwakeReject > 0 && (atA.Holds(a) || atB.Holds(b))) continue;
    const int32_t s = stages.At(a);
    if (s < 0 || s > 15) continue;
    const double v = peakToPeak ? cal.Unshifted(pts[i]) : cal(pts[i]);
    if (s >= 1 && s <= 9) sums[s] += v;
    ++f.stagePoints[s];
    const int32_t c = ClassOf(r, s);
    if (!Sleep(c)) continue;
    (c == 1 ? f.nremPoints : f.remPoints) += 1;
    (c == 1 ? nremSum : remSum) += v;
    if (v < level) {
      ++f.stageInhibited[s];
      (c == 1 ? f.nremInhibited : f.remInhibited) += 1;
    }
  }
  for (int s = 1; s <= 9; ++s)
    if (f.stagePoints[s] > 0) f.stageMean[s] = float(sums[s] / double(f.stagePoints[s]));
  if (f.nremPoints > 0) f.nremMean = float(nremSum / double(f.nremPoints));
  if (f.remPoints > 0) f.remMean = float(remSum / double(f.remPoints));
  f.done = 1;
  return 0;
}

}  // namespace breathkit

extern "C" int32_t WINAPI BRKITCalculateEMGTrendReportInfo(HRESPINFO h, HHYPINFO hypnogram) {
  return breathkit::OverHypnogram<breathkit::EmgReport>(h, hypnogram);
}
