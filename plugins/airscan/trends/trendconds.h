// The trend condition: the 18 trend traces of the trend window, kept in [GRAPHINFO] of
// RESPLOG.INI and in the eight condition files NRESPTRD1.INF .. NRESPTRD8.INF of the program's
// COND folder, and handed to BREATHKIT's trend slots (which compute the trends and travel with
// the .RTD). The file side is portable over platform/inifile; the slot side speaks to BREATHKIT
// through its exports, natively to its core.
#pragma once
#include <cstddef>
#include <cstdint>

#include "plugins/airscan/window/respanaly.h"

namespace airscan_plug {

constexpr int kTrendSlotFiles = 8;
constexpr int kTrendTitleChars = 60;  // what GRAPHSETUP's title edit takes

// Reads every key of [GRAPHINFO] into the condition: missing keys give their defaults, UseTrend
// is held to 0-16, a Mode outside the kinds reads as Not Used, DivTime is taken modulo 65536 and
// the texts are cut to their fields at a character boundary.
void TrendConditionRead(RespTrendCondition& c, const char* path);
// Writes the condition's keys in their order into [GRAPHINFO] of path, the file replaced once.
bool TrendConditionWrite(const RespTrendCondition& c, const char* path);
// The title a condition file holds ("" when none, or when the file is missing).
void TrendConditionTitle(const char* path, char* out, size_t size);
// The path of condition file n (1-8) in the program folder's COND folder; false when it would
// not fit or n is out of range.
bool TrendConditionPath(const RespAnalyInfo& r, int n, char* out, size_t size);

// Points the used SaO2 and Position traces at signal types 11 and 15 and, when the recording has
// such a channel, at the label of its first one.
void RespTrendAutoChannels(RespAnalyInfo& r);

// The record's condition into BREATHKIT's slots (one trace at a time as the file is read), and
// back from them after a result file with stored trends was read. `info` is an HRESPINFO.
void RespTrendPushTraces(const RespAnalyInfo& r, void* info);
void RespTrendFetchCondition(RespAnalyInfo& r, void* info);
// The traces' channels resolved from the recording's channel table and roles (main channel by
// signal type and label, the chest and abdomen channels of a Resp Correlate trace) and pushed
// with their calibration into the slots; partial pushes only the channels and their data (the
// slots' definitions came with a result file).
void RespTrendBindTraces(RespAnalyInfo& r, void* info, bool partial);
// The analysis conditions the scoring record reads (event durations, the SaO2 limit and
// smoothing) and then the traces bound as above: what the plug-in pushes at an open and a run.
void RespPushRecordConditions(RespAnalyInfo& r, void* info, bool partial);
// The traces the analysis reduces each page for, with the channels they were bound to.
void RespTrendEngineTraces(RespAnalyInfo& r);
// RespTrendReadCondition: the file into the record, then every trace into the slots.
void RespTrendReadCondition(RespAnalyInfo& r, void* info, const char* path);
// RespTrendWriteCondition.
bool RespTrendWriteCondition(const RespAnalyInfo& r, const char* path);

}  // namespace airscan_plug
