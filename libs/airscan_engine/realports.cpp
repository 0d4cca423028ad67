/*
 * Carries the engine's port calls to the C functions of SPECTRAPLOT, BREATHKIT and SLEEPCHART. The
 * library adapters add the handle they hold, pass arguments and results through unchanged and
 * check nothing, so ranges, units and call order are the caller's duty. The scoring record's
 * stage-dependent checks also get the hypnogram handle. The channel table host works differently:
 * it answers the engine's requests by writing into the engine's own state before it returns.
 */
#include "libs/airscan_engine/realports.h"

#include <algorithm>

#include "libs/airscan_engine/roles.h"
#include "spectraplot.h"

namespace airscan {

using spectraplot::Object;

// Must come before the band, edge and frequency reads below, which take no samples and work on
// what the object holds.
void SpectraPlotSpectra::Take(SpectrumHandle spectrum, const int16_t* samples, int32_t count) {
  SpectraPlotAddData(Object(spectrum), SPDATA_SINGLE, 0, samples, count);
}
float SpectraPlotSpectra::BandPower(SpectrumHandle spectrum, int32_t low, int32_t high) {
  return SpectraPlotSumPower(Object(spectrum), 0, low, high);
}
// The result lies inside a bin, not on its border: a 10 Hz wave filling the bin of 9.5-10.5 Hz has
// its 90 % edge near 9.5 + 0.9 * 1 = 10.4 Hz.
float SpectraPlotSpectra::Edge(SpectrumHandle spectrum, int32_t low, int32_t high, int32_t percent) {
  return SpectraPlotPercentEdge(Object(spectrum), 0, low, high, percent);
}
float SpectraPlotSpectra::Characteristic(SpectrumHandle spectrum, int32_t low, int32_t high) {
  return SpectraPlotCharacteristicFrequency(Object(spectrum), 0, low, high);
}

int32_t BreathKitRecord::SetInfo(int32_t item, int32_t index, int32_t value) { return BRKITSetInfo(info_, item, index, value); }
int32_t BreathKitRecord::SetTextInfo(int32_t item, int32_t index, const char* text) {
  return BRKITSetTextInfo(info_, item, index, text);
}
void BreathKitRecord::InitHRTrendCondition(int32_t slot, int32_t rate, int32_t a, int32_t shortestMs, int32_t longestMs,
                                           int32_t b, int32_t c) {
  BRKITInitHRTrendCondition(info_, slot, rate, a, shortestMs, longestMs, b, c);
}
int32_t BreathKitRecord::MakeTrendDivData(int32_t slot, int32_t startSecond, const int16_t* samples, int32_t count) {
  return BRKITMakeTrendDivData(info_, slot, startSecond, samples, count);
}
// Only stores one of the two partners. MakeTrendDivDataEx gets no samples, so sources 0 and 1 of
// the same page must both be in before it runs.
int32_t BreathKitRecord::SetTrendRespEffortData(int32_t slot, int32_t source, const int16_t* samples, int32_t count) {
  return BRKITSetTrendRespEffortData(info_, slot, source, samples, count);
}
int32_t BreathKitRecord::MakeTrendDivDataEx(int32_t slot, int32_t startSecond) {
  return BRKITMakeTrendDivDataEx(info_, slot, startSecond);
}
int32_t BreathKitRecord::DeleteArousalAreaData(int32_t fromSecond, int32_t toSecond) {
  return BRKITDeleteArousalAreaData(info_, fromSecond, toSecond);
}
int32_t BreathKitRecord::CalculateArousalIndex() { return BRKITCalculateArousalIndex(info_); }
int32_t BreathKitRecord::CheckAutoArousalPattern(int32_t keep, int32_t fromSecond, int32_t toSecond) {
  return BRKITCheckAutoArousalPattern(info_, keep, fromSecond, toSecond);
}
int32_t BreathKitRecord::DeletePLMsAreaData(int32_t fromSecond, int32_t toSecond) {
  return BRKITDeletePLMsAreaData(info_, fromSecond, toSecond);
}
int32_t BreathKitRecord::CalculatePLMsIndex() { return BRKITCalculatePLMsIndex(info_); }
int32_t BreathKitRecord::CalculatePLMsGroup(int32_t minimumCount, int32_t minimumInterval, int32_t maximumInterval) {
  return BRKITCalculatePLMsGroup(info_, minimumCount, minimumInterval, maximumInterval);
}

int32_t BreathKitRecord::GetInfo(int32_t item, int32_t index) { return BRKITGetInfo(info_, item, index); }
// from and to count units of 1/u second: at u = 5, second 400 is unit 2000. CheckRespEndData below
// takes plain seconds instead.
int32_t BreathKitRecord::SetRespContData(int32_t u, int32_t from, int32_t to, int32_t code) {
  return BRKITSetRespContData(info_, u, from, to, code);
}
int32_t BreathKitRecord::CheckRespContData(int32_t u, int32_t from, int32_t to, int32_t eventClass) {
  return BRKITCheckRespContData(info_, u, from, to, eventClass);
}
int32_t BreathKitRecord::CheckRespEndData(int32_t fromSecond, int32_t toSecond, int32_t eventClass, int32_t* endSecond) {
  return BRKITCheckRespEndData(info_, fromSecond, toSecond, eventClass, endSecond);
}
int32_t BreathKitRecord::CheckAutoRespStageReject() { return BRKITCheckAutoRespStageReject(info_, hyp_); }
// The last spans and minima are all int32_t, so a swapped pair still compiles; keep the order
// physical before digital. With checkSaO2 0, channel -1 and no seconds, the list comes from the
// written events alone: apnoeas of 9, 10 and 30 s under a 10 s minimum give 2.
int32_t BreathKitRecord::CalculateRespIndex(int32_t checkSaO2, int32_t sao2Channel, const RespSecondRecord* seconds,
                                            int32_t hypoFall, int32_t nadirDelay, int32_t physSpan, int32_t digSpan,
                                            int32_t physMin, int32_t digMin, int32_t recordCount) {
  return BRKITCalculateRespIndex(info_, checkSaO2, sao2Channel, seconds, hypoFall, nadirDelay, physSpan, digSpan, physMin,
                                 digMin, recordCount);
}
int32_t BreathKitRecord::RespListCount() { return BRKITGetRespIndexCount(info_); }
// With points of 200 ms, an apnoea of 10 s at second 400 reads back as start 2000 and duration 50.
int32_t BreathKitRecord::RespListEntry(int32_t index, int32_t* start, int32_t* duration, int32_t* extra) {
  return BRKITGetRespIndexData(info_, index, start, duration, extra);
}
int32_t BreathKitRecord::SetRespListEntry(int32_t index, int32_t code, int32_t start, int32_t duration, int32_t extra) {
  return BRKITSetRespIndexData(info_, index, code, start, duration, extra);
}
int32_t BreathKitRecord::CalculateRespIndexToDiv(int32_t gapMs) { return BRKITCalculateRespIndexToDiv(info_, gapMs); }
// No length goes with the seconds, so the array must cover whatever the record reads from it.
int32_t BreathKitRecord::CalculateRespPosInfo(const RespSecondRecord* seconds) {
  return BRKITCalculateRespPosInfo(info_, seconds);
}
void BreathKitRecord::SetScoreUpdateInfo(int32_t family, int32_t level) { BRKITSetScoreUpdateInfo(info_, family, level); }
int32_t BreathKitRecord::SetArousalContData(int32_t u, int32_t from, int32_t to, int32_t code) {
  return BRKITSetArousalContData(info_, u, from, to, code);
}
int32_t BreathKitRecord::CheckAutoArousalStageReject() { return BRKITCheckAutoArousalStageReject(info_, hyp_); }
// Takes seconds, while CheckAutoPLMsDuration below takes milliseconds: three seconds is 3 here and
// 3000 there.
int32_t BreathKitRecord::CheckArousalDuration(int32_t minimumSeconds, int32_t gapSeconds) {
  return BRKITCheckArousalDuration(info_, minimumSeconds, gapSeconds);
}
int32_t BreathKitRecord::SetPLMsContData(int32_t u, int32_t from, int32_t to, int32_t code) {
  return BRKITSetPLMsContData(info_, u, from, to, code);
}
int32_t BreathKitRecord::CheckAutoPLMsDuration(int32_t minimumMs, int32_t maximumMs, int32_t gapMs) {
  return BRKITCheckAutoPLMsDuration(info_, minimumMs, maximumMs, gapMs);
}
int32_t BreathKitRecord::CheckAutoPLMsPattern(int32_t mode, int32_t fromSecond, int32_t toSecond) {
  return BRKITCheckAutoPLMsPattern(info_, hyp_, mode, fromSecond, toSecond);
}
void BreathKitRecord::RestructSectionPLMs() { BRKITRestructSectionPLMs(info_); }
// Makes room for the desaturations, so it goes before the first SetSaO2DataEx.
int32_t BreathKitRecord::CreateSaO2IndexData(int32_t capacity, int32_t level) {
  return BRKITCreateSaO2IndexData(info_, capacity, level);
}
// The recovery comes first although it follows the nadir in time. Levels are in hundredths of a
// percent, 96 % being 9600. The record may merge close nadirs (20 s apart leaves one, 30 s keeps
// both), so calls made and entries kept can differ.
int32_t BreathKitRecord::SetSaO2DataEx(int32_t recoverySecond, int32_t nadirSecond, int32_t reference, int32_t atNadir) {
  return BRKITSetSaO2DataEx(info_, recoverySecond, nadirSecond, reference, atNadir);
}

void ChannelTableHost::Send(int32_t request) {
  // Both requests use this capped count, so the reported number matches the entries copied and the
  // copy stays within the engine's array.
  const size_t n = std::min<size_t>(table_.size(), kMaxChannels);
  if (request == HOST_WANTCHANNELCOUNT) s_.channelCount = int32_t(n);
  if (request == HOST_WANTCHANNELS)
    for (size_t i = 0; i < n; ++i) {
      s_.channels[i] = table_[i];
      // Gets only the state and the index, so the entry has to be copied in first.
      NoteLevelChannel(s_, int32_t(i));
    }
}

// The stage sits in the low 16 bits and the topics above: 0x10002 is stage 2 with topics 1.
int32_t SleepChartHypno::StageInfo(int32_t epoch) { return NSLEEPCHARTGetStageInfo(hyp_, epoch); }
int32_t SleepChartHypno::StageReport(int32_t index, int32_t item) { return NSLEEPCHARTGetStageReport(hyp_, index, item); }

}  // namespace airscan
