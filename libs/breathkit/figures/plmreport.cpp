// The limb movement figures: movements in series and isolated ones by sleep class and by
// association, their indices per hour, mean intervals and interval histograms. Series numbers
// and intervals are the ones the series numbering wrote into each movement's extra field.
#include <cstring>

#include "reportwork.h"
#include "sleepchart.h"

namespace breathkit {
namespace {

// Count and interval sum of one cell of the counts.
struct Cell {
  int64_t count = 0, intervals = 0, intervalSum = 0;
  void Add(int64_t interval) {
    ++count;
    if (interval > 0) ++intervals, intervalSum += interval;
  }
};

void PlmFigures(RESPINFO& r, const HypnogramPort& hyp, const SecondStages& stages, RespPlmReportFigures& f) {
  EventList list(r.lists[RESPLIST_PLMS]);
  if (!list) return;
  // The movements are counted from the hypnogram's own onset, without the score start offset.
  const SleepWindow w = hyp.Window(r.epochTime);
  const int64_t onset = w.onsetSecond, clipped = ClippedEnd(r, w.onsetSecond, w.endSecond);
  int64_t nrem = 0, rem = 0;
  stages.CountSleep(r, onset, clipped, &nrem, &rem);
  const int64_t tst = nrem + rem, spt = clipped - onset;
  Cell member[3][5], isolated[3][5];
  std::vector<bool> seen(0x10000, false);
  int32_t series = 0;
  for (int32_t i = 0; i < list.count(); ++i) {
    const RespIndexRecord& e = list.records()[i];
    const int64_t second = EventSecond(r, e);
    if (second < onset || second >= clipped) continue;
    const int32_t pattern = e.code & 0xFF;
    const int32_t column = pattern <= 3 ? pattern + 1 : 0;  // 0: the all-patterns column only
    const uint32_t number = uint32_t(e.extra) & 0xFFFF;
    const int64_t interval = uint32_t(e.extra) >> 16;
    const int32_t c = ClassOf(r, stages.At(second));
    if (number != 0) {
      member[0][0].Add(interval);
      if ((Sleep(c) || r.plmWakeStage) && column) member[0][column].Add(interval);
      if (Sleep(c)) {
        member[c][0].Add(interval);
        if (column) member[c][column].Add(interval);
      }
      if (interval > 0 && interval < 2400) {
        const int32_t bin = int32_t(interval / 10);
        if (Sleep(c)) ++f.histogram[0][bin], ++f.histogram[c][bin];
        else if (r.plmWakeStage) ++f.histogram[0][bin];
      }
      // Series seen among the counted members, not the highest number of the night.
      if (!seen[number]) seen[number] = true, ++series;
    } else {
      isolated[0][0].Add(0);
      if (column) isolated[0][column].Add(0);
      if (Sleep(c)) {
        isolated[c][0].Add(0);
        if (column) isolated[c][column].Add(0);
      }
    }
  }
  f.seriesCount = series;
  for (int row = 0; row < 3; ++row) f.isolated[row] = int32_t(isolated[row][0].count);
  for (int col = 0; col < 5; ++col) {
    for (int row = 0; row < 3; ++row) {
      const Cell& m = member[row][col];
      f.counts[row][col] = int32_t(m.count);
      if (m.intervals > 0) f.meanInterval[row][col] = float(double(m.intervalSum) / (double(m.intervals) * 10.0));
    }
    const int64_t kRows[16][2] = {
        {member[0][col].count, tst},   {member[0][col].count, spt},   {isolated[0][col].count, tst},
        {isolated[0][col].count, spt}, {member[1][col].count, nrem},  {member[1][col].count, tst},
        {member[1][col].count, spt},   {member[2][col].count, rem},   {member[2][col].count, tst},
        {member[2][col].count, spt},   {isolated[1][col].count, nrem}, {isolated[1][col].count, tst},
        {isolated[1][col].count, spt}, {isolated[2][col].count, rem}, {isolated[2][col].count, tst},
        {isolated[2][col].count, spt},
    };
    for (int k = 0; k < 16; ++k) f.rows[k][col] = PerHour(kRows[k][0], kRows[k][1]);
  }
}

}  // namespace

int32_t PlmReport(RESPINFO& r, const HypnogramPort& hyp, int32_t lowBound, int32_t highBound) {
  RespPlmReportFigures& f = r.report.plms;
  f = RespPlmReportFigures{};
  if (r.sampleRate <= 0 || !ValidDivTime(r.divTime)) return 0;
  f.histogramLow = lowBound;
  f.histogramHigh = highBound;
  // The stored onset and end move by the score start offset, in seconds.
  const int64_t startOffset = uint32_t(hyp.Info(HYPINFO_STARTOFFSET, 0)) / uint32_t(r.sampleRate);
  const SleepWindow w = hyp.Window(r.epochTime);
  r.onsetSecond = int32_t(std::clamp<int64_t>(w.onsetSecond + startOffset, INT32_MIN, INT32_MAX));
  r.sleepEndSecond = int32_t(std::clamp<int64_t>(w.endSecond + startOffset, INT32_MIN, INT32_MAX));
  const SecondStages stages(hyp, r.epochTime);
  if (stages) PlmFigures(r, hyp, stages, f);
  return 0;
}

}  // namespace breathkit

using namespace breathkit;

extern "C" {

int32_t WINAPI BRKITCalculatePLMsReportInfo(HRESPINFO h, HHYPINFO hypnogram, int32_t lowBound, int32_t highBound) {
  RESPINFO* r = Lock(h);
  if (!r) return 0;
  r->report.hypnogram = hypnogram;
  return PlmReport(*r, SleepchartPort(hypnogram), lowBound, highBound);
}

}  // extern "C"
