// The report part of the stager's instance record: the report record that the stage report
// computation fills (views/stagereport.h) and the report items print, and the state the
// computations share.
//
// Stage codes as the hypnogram numbers them: 0 not scored, 1 W, 2 REM, 3 S1, 4 S2, 5 S3,
// 6 S4, 7 MT, 8 S1REM, 9 AD. Times in seconds, epoch marks are epoch indices from the start
// of the recording, -1 is "not found" where a field says so.
#pragma once
#include <cstdint>
#include <vector>

#include "plugins/stagewise/engine/banks.h"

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
  Hypno* chart = nullptr;
  int32_t count() const { return static_cast<int32_t>(codes.size()); }
  uint16_t at(int64_t epoch) const { return epoch >= 0 && epoch < int64_t(codes.size()) ? codes[size_t(epoch)] : 0; }
};

// The reports' part of the plug-in's state: the eight report records (every caller uses 0),
// which of them the basic computation made (it leaves the full computation's own figures at 0,
// which the report items must not print as figures), the stage array of the computation in
// progress, the Ctrl switch of the report command and the recording end that the full
// computation stores for report item 6.
struct StageReports {
  AUTOSTAGEREPORT record[kReportRecords]{};
  bool basic[kReportRecords]{};
  StageArray array;
  int16_t ReportCheckOff = 0;
  bool recordEndKnown = false;
  int32_t recordEndSeconds = 0;
};

}  // namespace stagewise
