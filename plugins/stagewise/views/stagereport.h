// The stager's own sleep figures of the night the hypnogram shows, computed before a report is
// printed, previewed or saved as text: time in bed, sleep period, latencies by three onset
// rules and to each stage, stage times in bed, in the sleep period and per 2-hour period, wake
// episodes (200 listed), wake per period and hour, and shifts into W or S1. Two computations:
// the basic one (report kind 1) and the full one (kind 2), which also refuses a night scored
// for less than 6 hours or whose figures do not add up, and writes its sleep onset and the end
// of scoring back to the hypnogram.
// The record and the state they fill are the instance record's (engine/reportrecord.h).
#pragma once
#include <cstdint>

#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

// The stages the hypnogram shows (its pre-stages while its temporary score is set), low 4 bits
// of each; no array without a chart or with no epochs.
void StageArrayLoad(StageReports& r, Hypno* chart);
void StageArrayFree(StageReports& r);

// Results of the full computation.
enum : int32_t { REPORT_SHORTNIGHT = -3, REPORT_SUMMISMATCH = -4 };

// 0 done, REPORT_SHORTNIGHT (time in bed under 6 hours), REPORT_SUMMISMATCH (latency + sleep +
// wake differ from the time in bed); a record of 8 or more, no array or one of fewer than 3
// epochs answer 0 at once. An epoch length or base rate that is not positive leaves the
// record empty.
int32_t ComputeFullStageReport(AUTOSTAGEINFO& info, uint16_t record);
// Always 0.
int32_t ComputeBasicStageReport(AUTOSTAGEINFO& info, uint16_t record);

// The print path's order: the array, the computation of the report kind for record 0, the
// array freed. Answers the computation's result (0 for a kind without one).
int32_t ComputeStageReport(AUTOSTAGEINFO& info, Hypno* chart);

}  // namespace stagewise
