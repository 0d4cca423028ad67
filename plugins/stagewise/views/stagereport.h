// The stager's own sleep figures of the night the hypnogram shows, computed before a report is
// printed, previewed or saved as text: time in bed, sleep period, latencies by three onset
// rules and to each stage, stage times in bed, in the sleep period and per 2-hour period, wake
// episodes (200 listed), wake per period and hour, and shifts into W or S1. Two computations:
// the basic one (report kind 1) and the full one (kind 2), which also refuses a night scored
// for less than 6 hours or whose figures do not add up, and writes its sleep onset and the end
// of scoring back to the hypnogram.
//
// Stage codes as the hypnogram numbers them: 0 not scored, 1 W, 2 REM, 3 S1, 4 S2, 5 S3,
// 6 S4, 7 MT, 8 S1REM, 9 AD. Times in seconds, epoch marks are epoch indices from the start
// of the recording, -1 is "not found" where a field says so.
#pragma once
#include <cstdint>
#include <vector>

#include "plugins/stagewise/engine/stagechart.h"
#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

enum StageCode : uint16_t {
  CODE_NONE = 0, CODE_W = 1, CODE_REM = 2, CODE_S1 = 3, CODE_S2 = 4, CODE_S3 = 5, CODE_S4 = 6,
  CODE_MT = 7, CODE_S1REM = 8, CODE_AD = 9,
};
constexpr int kStageCodes = 10;
constexpr int kListedEpisodes = 200;
constexpr int kReportRecords = 8;

struct AUTOSTAGEREPORT {
  uint16_t Reserved;
  uint16_t ScoreMode;
  int32_t RecordEpochs;
  int32_t FirstScored;  // lights-off
  int32_t EndScored;    // lights-on: last scored epoch + 1
  int32_t InBedSec;
  int32_t OutBedSec;
  int32_t FirstSleep;
  int32_t SustainedSleep;  // first epoch of the first 600 s of unbroken sleep
  int32_t EndSleep;
  int32_t TibSec;
  int32_t SptSec;
  int32_t RecordSec;
  int32_t CheckTibSec;
  int32_t CheckSumSec;  // sleep latency + sleep in the sleep period + wake after the first sleep
  int32_t SleepLatencySec;
  int32_t OnsetLatencySec;
  int32_t SustainedLatencySec;
  int32_t RemLatencySec;
  int32_t RemLatencySustainedSec;
  int32_t StageLatencyOnsetSec[4];  // S1, S2, S3, S4
  int32_t RemLatencyOnsetSec;
  int32_t StageLatencyBedSec[4];
  int32_t RemLatencyBedSec;
  int32_t TstRecordSec;
  int32_t TstBedSec;
  int32_t TstSptSec;
  int32_t Awakenings;
  int32_t WakeEpisodes;
  int32_t WakeEpisodeSec;
  int32_t WakeAfterSleepSec;
  int32_t WakeAfterOnsetSec;
  int32_t WakeAfterSustainedSec;
  int32_t WakeSustainedSptSec;
  int32_t WakePer2hSec[4];
  int32_t WakePerHourSec[16];  // hours 1-8; 9-16 always -1
  int32_t EpisodesPer2h[4];
  int32_t EpisodesPerHour[16];
  int32_t EpisodeSecPer2h[4];
  int32_t EpisodeSecPerHour[16];
  int32_t ShiftsFrom[kStageCodes];
  int32_t StageSecRecord[kStageCodes];
  int32_t StageSecBed[kStageCodes];
  int32_t StageSecPeriod[4][kStageCodes];
  int32_t StageSecSpt[kStageCodes];
  int32_t EpisodeStart[kListedEpisodes];
  int32_t EpisodeLength[kListedEpisodes];
};
static_assert(sizeof(AUTOSTAGEREPORT) == 579 * 4, "the report record is 579 values");

// The stage code of every epoch the hypnogram shows, for one computation. Epochs outside it
// read as not scored.
struct StageArray {
  std::vector<uint16_t> codes;
  StageChart* chart = nullptr;
  int32_t count() const { return static_cast<int32_t>(codes.size()); }
  uint16_t at(int64_t epoch) const { return epoch >= 0 && epoch < int64_t(codes.size()) ? codes[size_t(epoch)] : 0; }
};

// The reports' part of the plug-in's state: the eight report records (every caller uses 0),
// the stage array of the computation in progress, the Ctrl switch of the report command and
// the recording end that the full computation stores for report item 6.
struct StageReports {
  AUTOSTAGEREPORT record[kReportRecords]{};
  StageArray array;
  int16_t ReportCheckOff = 0;
  bool recordEndKnown = false;
  int32_t recordEndSeconds = 0;
};

// The stages the hypnogram shows (its pre-stages while its temporary score is set), low 4 bits
// of each; no array without a chart or with no epochs.
void StageArrayLoad(StageReports& r, StageChart* chart);
void StageArrayFree(StageReports& r);

// Results of the full computation.
enum : int32_t { REPORT_SHORTNIGHT = -3, REPORT_SUMMISMATCH = -4 };

// 0 done, REPORT_SHORTNIGHT (time in bed under 6 hours), REPORT_SUMMISMATCH (latency + sleep +
// wake differ from the time in bed); a record of 8 or more, no array or one of fewer than 3
// epochs answer 0 at once. An epoch length or base rate that is not positive leaves the
// record empty.
int32_t ComputeFullStageReport(const AUTOSTAGEINFO& info, StageReports& r, uint16_t record);
// Always 0.
int32_t ComputeBasicStageReport(const AUTOSTAGEINFO& info, StageReports& r, uint16_t record);

// The print path's order: the array, the computation of the report kind for record 0, the
// array freed. Answers the computation's result (0 for a kind without one).
int32_t ComputeStageReport(const AUTOSTAGEINFO& info, StageReports& r, StageChart* chart);

}  // namespace stagewise
