/*
 * Turns a night's stage codes into one report record: time in bed, sleep period, latencies, stage
 * times, wake episodes and awakenings. ComputeStageReport loads the chart's codes into the shared
 * stage array, runs the basic or full computation by reportKind and frees the array again; a
 * caller that uses those two directly has to load the array first. Compute fixes lights-off and
 * lights-on before the rest, because the later searches run between them. Where a value could not
 * be found the record often holds -1, since 0 can be a real time.
 */
#include "plugins/stagewise/views/stagereport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "sleepchart.h"

namespace stagewise {
namespace {

bool IsSleep(uint16_t c) {
  return c == CODE_REM || c == CODE_S1 || c == CODE_S2 || c == CODE_S3 || c == CODE_S4 || c == CODE_S1REM ||
         c == CODE_AD;
}
bool IsDeepOrRem(uint16_t c) { return c == CODE_REM || c == CODE_S2 || c == CODE_S3 || c == CODE_S4; }

constexpr int32_t kSustainedSeconds = 600;
constexpr int32_t kPeriodSeconds = 7200;
constexpr int32_t kHourSeconds = 3600;
constexpr int32_t kPeriods = 4, kHours = 8;
constexpr int32_t kCheckTibSeconds = 21600;

// A wake run as both machines follow it.
struct Run {
  // start is the run's first W epoch, n its length and k the S1 epochs seen since. after tells
  // that the run is on hold until W or sleep decides whether it goes on.
  int32_t start = -1, n = 0, k = 0;
  bool after = false;
  void Clear() { *this = Run{}; }
  void Wake(int32_t e) {
    if (start < 0) start = e;
    ++n;
  }
};

// The episodes or awakenings that a machine finds: all counted, 200 listed.
struct Found {
  AUTOSTAGEREPORT* list = nullptr;  // null: count only
  int32_t count = 0, total = 0;
  void Add(const Run& run) {
    // Past kListedEpisodes the count and total still grow, so a reader of the lists must cap the
    // count.
    if (list && count < kListedEpisodes) {
      list->EpisodeStart[count] = run.start;
      list->EpisodeLength[count] = run.n;
    }
    ++count;
    total += run.n;
  }
};

// Wake episodes of the full computation: W runs of 2 or more epochs, closed by REM or S2-S4
// (also after S1 epochs, which then join the run when W follows them).
void EpisodeMachine(const StageArray& a, int32_t from, int32_t to, Found& found) {
  // W W S1 S1 W S2 gives one episode of 5 epochs: the run waits with k = 2, the next W adds k + 1
  // and S2 closes it. A single W is dropped, and a run still open at the end of the range is not
  // added.
  Run run;
  for (int32_t e = from; e < to; ++e) {
    const uint16_t c = a.at(e);
    if (!run.after) {
      if (c == CODE_W) run.Wake(e);
      else if (IsDeepOrRem(c) || c == CODE_S1REM || c == CODE_AD) {
        if (run.n >= 2 && run.start >= 0) found.Add(run);
        run.Clear();
      } else if (c == CODE_S1) {
        if (run.n >= 2) {
          run.after = true;
          run.k = 1;
        } else run.Clear();
      } else if (c == CODE_NONE || c == CODE_MT) run.Clear();
    } else {
      if (c == CODE_S1) ++run.k;
      else if (c == CODE_W) {
        run.n += run.k + 1;
        run.after = false;
      } else if (IsDeepOrRem(c)) {
        found.Add(run);
        run.Clear();
      }
    }
  }
}

// Awakenings: W runs of 2 or more epochs that sleep ends; a W right after the sleep closes the
// run and opens the next one.
void AwakeningMachine(const StageArray& a, int32_t from, int32_t to, Found& found) {
  // Sleep first puts the run on hold; the next REM or S2 to S4 epoch, or a W with no S1 before it,
  // adds it. W W S1 W therefore stays one run of 4, while W W S2 W W S2 S2 gives two awakenings.
  Run run;
  for (int32_t e = from; e < to; ++e) {
    const uint16_t c = a.at(e);
    if (!run.after) {
      if (c == CODE_W) run.Wake(e);
      else if (IsDeepOrRem(c) || c == CODE_S1REM || c == CODE_AD || c == CODE_S1) {
        if (run.n >= 2) {
          run.after = true;
          run.k = c == CODE_S1 ? 1 : 0;
        } else run.Clear();
      } else if (c == CODE_NONE || c == CODE_MT) run.Clear();
    } else {
      if (c == CODE_S1) ++run.k;
      else if (c == CODE_W) {
        if (run.k == 0) {
          found.Add(run);
          run.Clear();
          run.Wake(e);
        } else {
          run.n += run.k + 1;
          run.after = false;
        }
        run.after = false;
      } else if (IsDeepOrRem(c)) {
        found.Add(run);
        run.Clear();
      }
    }
  }
}

int32_t FirstOf(const StageArray& a, uint16_t code, int32_t from, int32_t to) {
  for (int32_t e = std::max(from, 0); e < to; ++e)
    if (a.at(e) == code) return e;
  return -1;
}
// Returns to, not -1, when there is no sleep, so a search that starts at the result covers
// nothing.
int32_t FirstSleepFrom(const StageArray& a, int32_t from, int32_t to) {
  for (int32_t e = std::max(from, 0); e < to; ++e)
    if (IsSleep(a.at(e))) return e;
  return to;
}
// W epochs of from..to - 1, in seconds.
int32_t WakeSeconds(const StageArray& a, int32_t from, int32_t to, int32_t epoch) {
  int32_t n = 0;
  for (int32_t e = std::max(from, 0); e < to; ++e) n += a.at(e) == CODE_W;
  return n * epoch;
}
// Seconds from a mark to the first epoch of code from there to the end, -1 when none.
int32_t Latency(const StageArray& a, uint16_t code, int32_t mark, int32_t to, int32_t epoch) {
  const int32_t e = FirstOf(a, code, mark, to);
  return e < 0 ? -1 : (e - mark) * epoch;
}
// Stage times of from..to - 1 into out, the sleep total returned.
int32_t StageTimes(const StageArray& a, int32_t from, int32_t to, int32_t epoch, int32_t (&out)[kStageCodes]) {
  // Adds onto out, which therefore has to be zero beforehand; the memset in Compute sees to that.
  // Codes from kStageCodes up enter no stage time, which also keeps the index in range.
  int32_t sleep = 0;
  for (int32_t e = std::max(from, 0); e < to; ++e) {
    const uint16_t c = a.at(e);
    if (c < kStageCodes) out[c] += epoch;
    if (IsSleep(c)) sleep += epoch;
  }
  return sleep;
}

// full chooses between the two reports, which share the marks and the basic latencies. The record
// is cleared first, so a return before the marks leaves the times at 0. Only the checks at the end
// of a full report can return anything but 0.
int32_t Compute(const AUTOSTAGEINFO& info, StageReports& reports, uint16_t number, bool full) {
  if (number >= kReportRecords) return 0;
  AUTOSTAGEREPORT& r = reports.record[number];
  std::memset(&r, 0, sizeof r);
  reports.basic[number] = !full;
  const StageArray& a = reports.array;
  if (a.chart) r.ScoreMode = static_cast<uint16_t>(a.chart->GetInfo(HYPINFO_SCOREMODE, 0));
  if (!a.chart || a.count() < 3) return 0;
  const int32_t ep = info.epochTime;
  if (ep <= 0) return 0;  // no epoch length: nothing can be timed
  int32_t range = a.count();
  // Every time of the night must fit the record's 32-bit seconds.
  if (int64_t(range) * ep > INT32_MAX / 2) return 0;
  if (full) {
    if (info.sampleRate <= 0) return 0;
    const int32_t seconds = info.totalPoints > 0 ? info.totalPoints / info.sampleRate : 0;
    // The recording ends at its last second, and its epochs are those that begin inside it (a
    // part epoch at the end counts as one): 28,800 s of 20-s epochs are 1,440, as the viewer
    // pages them, with no epoch after the night's end.
    reports.recordEndKnown = true;
    reports.recordEndSeconds = seconds;
    // Rounds up: 3,001 s in 30-s epochs are (3001 + 29) / 30 = 101.
    r.RecordEpochs = static_cast<int32_t>((int64_t{seconds} + ep - 1) / ep);
    range = r.RecordEpochs;
    // The range now comes from the recording instead of the chart, so it has to pass the limit
    // again.
    if (int64_t(range) * ep > INT32_MAX / 2) return 0;
  }
  // Lights-off and lights-on.
  for (int32_t e = 0; e < range; ++e)
    if (a.at(e) != CODE_NONE) {
      r.FirstScored = e;
      break;
    }
  // EndScored is the epoch after the last scored one. With nothing scored both marks stay 0, the
  // time in bed is 0 and the block for 60 s or more is skipped.
  for (int32_t e = range - 1; e >= r.FirstScored; --e)
    if (a.at(e) != CODE_NONE) {
      r.EndScored = e + 1;
      break;
    }
  const int32_t lightsOff = r.FirstScored, lightsOn = r.EndScored;
  r.InBedSec = lightsOff * ep;
  r.OutBedSec = lightsOn * ep;
  r.TibSec = r.OutBedSec - r.InBedSec;
  if (full) {
    r.RecordSec = r.RecordEpochs * ep;
    r.CheckTibSec = r.TibSec;
    r.TstRecordSec = r.TstBedSec = r.TstSptSec = r.SleepLatencySec = r.WakeAfterSleepSec = -1;
    r.WakeAfterOnsetSec = r.Awakenings = -1;
    r.CheckSumSec = 0;
  }
  if (r.TibSec >= 60) {
    // Sleep period.
    r.FirstSleep = r.EndSleep = -1;
    for (int32_t e = lightsOff; e < lightsOn; ++e)
      if (IsSleep(a.at(e))) {
        if (r.FirstSleep < 0) r.FirstSleep = e;
        r.EndSleep = e + 1;
      }
    const bool sleep = r.FirstSleep >= 0;
    if (sleep) {
      r.SptSec = (r.EndSleep - r.FirstSleep) * ep;
      r.SleepLatencySec = (r.FirstSleep - lightsOff) * ep;
    }
    // Sustained sleep: the first 600 s of unbroken sleep.
    r.SustainedSleep = r.SustainedLatencySec = -1;
    // The mark is the start of the run, not the epoch that completes it; with 30-s epochs the run
    // needs 20 of them. One epoch that is not sleep starts the count again.
    for (int32_t e = lightsOff, runStart = -1, runSec = 0; e < lightsOn; ++e) {
      if (!IsSleep(a.at(e))) {
        runStart = -1;
        runSec = 0;
        continue;
      }
      if (runStart < 0) runStart = e;
      runSec += ep;
      if (runSec >= kSustainedSeconds) {
        r.SustainedSleep = runStart;
        r.SustainedLatencySec = (runStart - lightsOff) * ep;
        break;
      }
    }
    // Sleep onset: the first sleep epoch after W, MT or an unscored epoch that a sleep stage
    // other than S1, or a third S1, confirms.
    r.OnsetLatencySec = -1;
    // W S1 S1 S2 puts the onset at the first S1, confirmed by S2. In W S1 S1 W S1 S1 S1 the second
    // W discards the first pair, and the onset is the S1 after it, confirmed by the third S1.
    for (int32_t e = lightsOff, candidate = -1, s1 = 0; e < lightsOn; ++e) {
      const uint16_t c = a.at(e);
      if (!IsSleep(c)) {
        if (c == CODE_W || c == CODE_MT || c == CODE_NONE) candidate = -1, s1 = 0;
        continue;
      }
      if (candidate < 0) candidate = e;
      if (c != CODE_S1 || ++s1 >= 3) {
        r.OnsetLatencySec = (candidate - lightsOff) * ep;
        break;
      }
    }
    // A night that begins asleep can have an onset latency of 0. The full report accepts it; the
    // basic one does not and leaves its wake after onset and awakenings at -1.
    const bool onset = full ? r.OnsetLatencySec >= 0 : r.OnsetLatencySec > 0;
    const int32_t onsetEpoch = lightsOff + r.OnsetLatencySec / ep;
    r.RemLatencySec = sleep ? Latency(a, CODE_REM, r.FirstSleep, lightsOn, ep) : -1;
    const uint16_t firsts[4] = {CODE_S1, CODE_S2, CODE_S3, CODE_S4};
    if (full) {
      for (int i = 0; i < 4; ++i) r.StageLatencyBedSec[i] = Latency(a, firsts[i], lightsOff, lightsOn, ep);
      r.RemLatencyBedSec = Latency(a, CODE_REM, lightsOff, lightsOn, ep);
      for (int i = 0; i < 4; ++i)
        r.StageLatencyOnsetSec[i] = r.OnsetLatencySec >= 0 ? Latency(a, firsts[i], onsetEpoch, lightsOn, ep) : -1;
    }
    r.RemLatencyOnsetSec = r.OnsetLatencySec >= 0 ? Latency(a, CODE_REM, onsetEpoch, lightsOn, ep) : -1;
    // Stage times.
    if (full) r.TstRecordSec = StageTimes(a, 0, range, ep, r.StageSecRecord);
    r.TstBedSec = StageTimes(a, lightsOff, lightsOn, ep, r.StageSecBed);
    r.TstSptSec = sleep ? StageTimes(a, r.FirstSleep, r.EndSleep, ep, r.StageSecSpt) : 0;
    // Whole epochs per block, 240 and 120 with 30-s epochs. An epoch longer than the block gives
    // 0, which the uses below test for.
    const int32_t period = kPeriodSeconds / ep, hour = kHourSeconds / ep;
    if (full) {
      for (int32_t p = 0; p < kPeriods; ++p) {
        const int32_t from = lightsOff + p * period, to = from + period;
        // A period that runs past lights-on is -1 as a whole, not timed in part. In a 7-hour night
        // of 840 epochs, periods 0 to 2 are timed and the last, ending at epoch 960, is not.
        if (period <= 0 || to > lightsOn) std::fill(std::begin(r.StageSecPeriod[p]), std::end(r.StageSecPeriod[p]), -1);
        else StageTimes(a, from, to, ep, r.StageSecPeriod[p]);
      }
      if (sleep) r.WakeAfterSleepSec = WakeSeconds(a, r.FirstSleep, lightsOn, ep);
    }
    // Wake after sustained sleep and the wake episodes.
    const bool sustained = r.SustainedSleep >= 0;
    r.WakeEpisodes = r.WakeAfterSustainedSec = -1;
    if (full) {
      r.RemLatencySustainedSec = r.WakeSustainedSptSec = r.WakeEpisodeSec = -1;
      if (sustained) {
        r.RemLatencySustainedSec = Latency(a, CODE_REM, r.SustainedSleep, lightsOn, ep);
        r.WakeSustainedSptSec = WakeSeconds(a, r.SustainedSleep, r.EndSleep, ep);
        r.WakeAfterSustainedSec = WakeSeconds(a, r.SustainedSleep, lightsOn, ep);
        Found found{&r};
        // Searched up to the last sleep epoch, so the final waking is no episode, although
        // WakeAfterSustainedSec counts its W epochs up to lights-on.
        EpisodeMachine(a, r.SustainedSleep, r.EndSleep, found);
        r.WakeEpisodes = found.count;
        if (found.total > 0) r.WakeEpisodeSec = found.total * ep;
      }
    } else if (r.SustainedLatencySec >= 1) {
      // The basic report fills the same count and lists, but with the awakening machine and up to
      // lights-on, and only when sustained sleep starts after lights-off.
      r.WakeAfterSustainedSec = WakeSeconds(a, r.SustainedSleep, lightsOn, ep);
      Found found{&r};
      AwakeningMachine(a, FirstSleepFrom(a, r.SustainedSleep, lightsOn), lightsOn, found);
      r.WakeEpisodes = found.count;
    }
    // Wake after sleep onset and the awakenings.
    r.WakeAfterOnsetSec = r.Awakenings = -1;
    if (onset) {
      r.WakeAfterOnsetSec = WakeSeconds(a, onsetEpoch, lightsOn, ep);
      // Has no list, because this search must not overwrite the episodes stored above.
      Found found;
      AwakeningMachine(a, FirstSleepFrom(a, onsetEpoch, lightsOn), lightsOn, found);
      r.Awakenings = found.count;
    }
    if (full) {
      // Wake per 2-hour period and per hour, from sustained sleep on.
      struct Blocks {
        // count is the number of blocks computed and size the whole array: the hour arrays have 16
        // entries, of which the last 8 keep -1.
        int32_t length, count;
        int32_t *wake, *episodes, *episodeSec;
        int32_t size;
      } const blocks[2] = {{period, kPeriods, r.WakePer2hSec, r.EpisodesPer2h, r.EpisodeSecPer2h, 4},
                           {hour, kHours, r.WakePerHourSec, r.EpisodesPerHour, r.EpisodeSecPerHour, 16}};
      for (const Blocks& b : blocks) {
        std::fill(b.wake, b.wake + b.size, -1);
        std::fill(b.episodes, b.episodes + b.size, -1);
        std::fill(b.episodeSec, b.episodeSec + b.size, -1);
        if (!sustained || b.length <= 0) continue;
        const int32_t listed = std::min(r.WakeEpisodes, kListedEpisodes);
        for (int32_t i = 0; i < b.count; ++i) {
          const int32_t from = lightsOff + i * b.length, to = from + b.length;
          // The block in which sustained sleep begins counts wake only from there.
          if (to > r.SustainedSleep && to <= lightsOn)
            b.wake[i] = WakeSeconds(a, std::max(from, r.SustainedSleep), to, ep);
          if (r.WakeEpisodes > 0 && to >= r.SustainedSleep && to <= lightsOn) {
            int32_t n = 0, length = 0;
            // An episode belongs to the block it starts in, with its full length, even if it runs
            // on into the next.
            for (int32_t j = 0; j < listed; ++j)
              if (r.EpisodeStart[j] >= from && r.EpisodeStart[j] < to) {
                ++n;
                length += r.EpisodeLength[j];
              }
            b.episodes[i] = n;
            b.episodeSec[i] = length * ep;
          }
        }
      }
      // Shifts into W, or into S1 from a deeper stage.
      uint16_t previous = 0;
      for (int32_t e = lightsOff; e < lightsOn; ++e) {
        const uint16_t c = a.at(e);
        if ((c == CODE_W && previous >= 2) || (c == CODE_S1 && previous >= 2 && previous != CODE_S1))
          if (previous < kStageCodes) ++r.ShiftsFrom[previous];
        previous = c;
      }
      // Equals the time in bed when every epoch after the first sleep is sleep or W. An MT or
      // unscored epoch there is in none of the three parts, so the sum falls short and the check
      // below finds a mismatch.
      if (r.SleepLatencySec >= 0 && r.TstSptSec > 0 && r.WakeAfterSleepSec >= 0)
        r.CheckSumSec = r.SleepLatencySec + r.TstSptSec + r.WakeAfterSleepSec;
    }
  } else if (!full) {
    return 0;
  }
  if (!full) return 0;
  if (!reports.ReportCheckOff) {
    int32_t result = r.CheckSumSec != r.CheckTibSec ? REPORT_SUMMISMATCH : 0;
    // Replaces a sum mismatch, so a night under 6 hours is reported as short whatever its sum.
    if (r.CheckTibSec < kCheckTibSeconds) result = REPORT_SHORTNIGHT;
    if (result < 0) return result;
  }
  // Reached by a full report whose checks passed or were switched off; a night refused above keeps
  // its record but sets no marks in the chart.
  a.chart->SetStageReport(HYPREPORT_SLEEPONSET, 0, lightsOff + r.OnsetLatencySec / ep);
  a.chart->SetStageReport(HYPREPORT_SLEEPOFFSET, 0, lightsOn);
  return 0;
}

}  // namespace

void StageArrayLoad(StageReports& r, Hypno* chart) {
  // Freed first, so a null chart or one without epochs leaves an empty array and a null chart
  // pointer, for which Compute returns 0.
  StageArrayFree(r);
  if (!chart) return;
  const int32_t count = chart->GetInfo(HYPINFO_EPOCHCOUNT, 0);
  if (count <= 0) return;
  r.array.codes.resize(static_cast<size_t>(count));
  for (int32_t e = 0; e < count; ++e) r.array.codes[size_t(e)] = static_cast<uint16_t>(chart->GetStageInfo(e) & 0x0F);
  r.array.chart = chart;
}

void StageArrayFree(StageReports& r) {
  r.array.codes.clear();
  r.array.codes.shrink_to_fit();
  r.array.chart = nullptr;
}

int32_t ComputeFullStageReport(AUTOSTAGEINFO& info, uint16_t record) {
  return Compute(info, info.reports, record, true);
}

int32_t ComputeBasicStageReport(AUTOSTAGEINFO& info, uint16_t record) {
  Compute(info, info.reports, record, false);
  return 0;
}

// Kind 0 leaves the record of an earlier report as it is. Kinds other than 1 and 2 load and free
// the array without computing.
int32_t ComputeStageReport(AUTOSTAGEINFO& info, Hypno* chart) {
  if (info.reportKind == 0) return 0;
  StageArrayLoad(info.reports, chart);
  int32_t result = 0;
  if (info.reportKind == 1) result = ComputeBasicStageReport(info, 0);
  else if (info.reportKind == 2) result = ComputeFullStageReport(info, 0);
  // Also drops the chart pointer, so the array does not hold on to the caller's chart after the
  // call.
  StageArrayFree(info.reports);
  return result;
}

}  // namespace stagewise
