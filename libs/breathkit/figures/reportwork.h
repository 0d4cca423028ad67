// What the report computations share: the stage of every second, the sleep period of a run,
// the per-hour figure and a trend slot's points read through their own point time.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "libs/breathkit/events/lists.h"
#include "report.h"

namespace breathkit {

// The longest stretch of seconds a stage array covers (a week of 1-s epochs is far below it).
constexpr int64_t kMaxStageSeconds = int64_t(1) << 26;

// One stage index per second of the hypnogram's scored epochs; any second outside reads 0.
class SecondStages {
 public:
  // epochSeconds per epoch; when coverSecond lies past the scored epochs, the array reaches
  // ten epochs beyond the epoch that holds it (those read 0).
  SecondStages(const HypnogramPort& hyp, int32_t epochSeconds, int64_t coverSecond = 0);
  explicit operator bool() const { return !s_.empty(); }
  int32_t At(int64_t t) const { return t >= 0 && t < int64_t(s_.size()) ? s_[size_t(t)] : 0; }
  int64_t size() const { return int64_t(s_.size()); }
  // NREM and REM seconds of [from, to): seconds outside the array are not sleep.
  void CountSleep(const RESPINFO& r, int64_t from, int64_t to, int64_t* nrem, int64_t* rem) const;

 private:
  std::vector<uint16_t> s_;
};

// The stage class (0 not sleep, 1 NREM, 2 REM) of a stage index, from ScoreREMSel; a second
// not scored is never sleep.
inline int32_t ClassOf(const RESPINFO& r, int32_t stage) {
  if (stage <= 0 || stage > 9) return 0;
  const int32_t c = r.stageClass[stage];
  return c == 1 || c == 2 ? c : 0;
}
inline bool Sleep(int32_t cls) { return cls == 1 || cls == 2; }

// count x 3600 / seconds as float32, 0 over no time.
inline float PerHour(int64_t count, int64_t seconds) {
  return seconds > 0 ? float(double(count) * 3600.0 / double(seconds)) : 0.0f;
}

// The end second, or the recording seconds when the end is not after the onset or not above
// two epoch lengths.
inline int64_t ClippedEnd(const RESPINFO& r, int64_t onset, int64_t end) {
  return end <= onset || end <= int64_t(r.epochTime) * 2 ? int64_t(r.recordSeconds) : end;
}

// The second of a list record's start point.
inline int64_t EventSecond(const RESPINFO& r, const RespIndexRecord& e) { return int64_t(e.start) * r.divTime / 1000; }

// A trend slot's int16 points locked for one scope, counted within the block that holds them,
// with the slot's own milliseconds per point turning seconds into points and back.
class SlotPoints {
 public:
  explicit SlotPoints(const RespTrendSlot& s);
  ~SlotPoints();
  SlotPoints(const SlotPoints&) = delete;
  SlotPoints& operator=(const SlotPoints&) = delete;
  explicit operator bool() const { return p_ != nullptr && count_ > 0; }
  int64_t count() const { return count_; }
  int16_t operator[](int64_t i) const { return p_[i]; }
  // The point that holds second t (from the recording start), and the second of point i.
  int64_t PointOf(int64_t t) const { return t * 1000 / div_; }
  int64_t SecondOf(int64_t i) const { return i * div_ / 1000; }
  int32_t divTime() const { return div_; }

 private:
  HRESPBLOCK h_ = nullptr;
  const int16_t* p_ = nullptr;
  int64_t count_ = 0;
  int32_t div_ = 0;
};

// The main source's calibration: (raw - digMin) x physSpan / digSpan + physMin. A digital span
// of 0 gives no calibration: the slot has no figures.
struct Calibration {
  double physSpan = 0, digSpan = 0, physMin = 0, digMin = 0;
  explicit Calibration(const RespTrendSlot& s)
      : physSpan(s.sources[0].physSpan), digSpan(s.sources[0].digSpan), physMin(s.sources[0].physMin),
        digMin(s.sources[0].digMin) {}
  explicit operator bool() const { return digSpan != 0; }
  double operator()(int16_t raw) const { return (double(raw) - digMin) * physSpan / digSpan + physMin; }
  double Unshifted(int16_t raw) const { return double(raw) * physSpan / digSpan; }
};

// Population standard deviation from a sum of squared deviations.
double PopulationSd(double squares, int64_t count);
// Mean and population standard deviation of the values (two passes); false, and both left
// alone, when there are none.
bool MeanAndSd(const std::vector<double>& v, float& mean, float& sd);

// ---- the trend slot figures (trendreport.cpp), run by RespReport ----
struct ReportPeriod {
  int64_t onset, end, clipped, offset;
};
void SaO2TrendFigures(RESPINFO& r, const SecondStages& stages, const ReportPeriod& p, const RespTrendSlot& slot);
void HRTrendFigures(RESPINFO& r, const HypnogramPort& hyp, const SecondStages& stages, const ReportPeriod& p,
                    const RespTrendSlot& slot);
void CPAPTrendFigures(RESPINFO& r, const SecondStages& stages, const ReportPeriod& p, const RespTrendSlot& slot);

}  // namespace breathkit
