// The engine's ports over the real libraries: WAVESIEVE (the engines' shared bank), SPECTRAPLOT
// and a BREATHKIT record.
#pragma once
#include "breathkit.h"
#include "sleepchart.h"
#include <vector>

#include "libs/airscan_engine/ports.h"
#include "libs/airscan_engine/records.h"
#include "platform/spectraplot/objectcalls.h"

namespace airscan {

using WaveSieveFilters = wavesieve::WaveSieveBank;

// Each block is one single spectrum; the band figures are the respiration analysis's own.
class SpectraPlotSpectra final : public spectraplot::ObjectCalls<SpectrumPort> {
 public:
  void Take(SpectrumHandle spectrum, const int16_t* samples, int32_t count) override;
  float BandPower(SpectrumHandle spectrum, int32_t low, int32_t high) override;
  float Edge(SpectrumHandle spectrum, int32_t low, int32_t high, int32_t percent) override;
  float Characteristic(SpectrumHandle spectrum, int32_t low, int32_t high) override;
};

// The calls on one scoring record, borrowed (never freed here).
class BreathKitRecord final : public RespPort {
 public:
  explicit BreathKitRecord(HRESPINFO info) : info_(info) {}
  int32_t SetInfo(int32_t item, int32_t index, int32_t value) override;
  int32_t SetTextInfo(int32_t item, int32_t index, const char* text) override;
  void InitHRTrendCondition(int32_t slot, int32_t rate, int32_t a, int32_t shortestMs, int32_t longestMs, int32_t b,
                            int32_t c) override;
  int32_t MakeTrendDivData(int32_t slot, int32_t startSecond, const int16_t* samples, int32_t count) override;
  int32_t SetTrendRespEffortData(int32_t slot, int32_t source, const int16_t* samples, int32_t count) override;
  int32_t MakeTrendDivDataEx(int32_t slot, int32_t startSecond) override;
  int32_t DeleteArousalAreaData(int32_t fromSecond, int32_t toSecond) override;
  int32_t CalculateArousalIndex() override;
  int32_t CheckAutoArousalPattern(int32_t keep, int32_t fromSecond, int32_t toSecond) override;
  int32_t DeletePLMsAreaData(int32_t fromSecond, int32_t toSecond) override;
  int32_t CalculatePLMsIndex() override;
  int32_t CalculatePLMsGroup(int32_t minimumCount, int32_t minimumInterval, int32_t maximumInterval) override;
  int32_t GetInfo(int32_t item, int32_t index) override;
  int32_t SetRespContData(int32_t unitsPerSecond, int32_t from, int32_t to, int32_t code) override;
  int32_t CheckRespContData(int32_t unitsPerSecond, int32_t from, int32_t to, int32_t eventClass) override;
  int32_t CheckRespEndData(int32_t fromSecond, int32_t toSecond, int32_t eventClass, int32_t* endSecond) override;
  int32_t CheckAutoRespStageReject() override;
  int32_t CalculateRespIndex(int32_t checkSaO2, int32_t sao2Channel, const RespSecondRecord* seconds, int32_t hypoFall,
                             int32_t nadirDelay, int32_t physSpan, int32_t digSpan, int32_t physMin, int32_t digMin,
                             int32_t recordCount) override;
  int32_t RespListCount() override;
  int32_t RespListEntry(int32_t index, int32_t* start, int32_t* duration, int32_t* extra) override;
  int32_t SetRespListEntry(int32_t index, int32_t code, int32_t start, int32_t duration, int32_t extra) override;
  int32_t CalculateRespIndexToDiv(int32_t gapMs) override;
  int32_t CalculateRespPosInfo(const RespSecondRecord* seconds) override;
  void SetScoreUpdateInfo(int32_t family, int32_t level) override;
  int32_t SetArousalContData(int32_t unitsPerSecond, int32_t from, int32_t to, int32_t code) override;
  int32_t CheckAutoArousalStageReject() override;
  int32_t CheckArousalDuration(int32_t minimumSeconds, int32_t gapSeconds) override;
  int32_t SetPLMsContData(int32_t unitsPerSecond, int32_t from, int32_t to, int32_t code) override;
  int32_t CheckAutoPLMsDuration(int32_t minimumMs, int32_t maximumMs, int32_t gapMs) override;
  int32_t CheckAutoPLMsPattern(int32_t mode, int32_t fromSecond, int32_t toSecond) override;
  void RestructSectionPLMs() override;
  int32_t CreateSaO2IndexData(int32_t capacity, int32_t level) override;
  int32_t SetSaO2DataEx(int32_t recoverySecond, int32_t nadirSecond, int32_t reference, int32_t atNadir) override;

  // The hypnogram the stage rules read (borrowed; none: the rules that need one refuse).
  void SetHypnogram(HHYPINFO hypnogram) { hyp_ = hypnogram; }

 private:
  HRESPINFO info_;
  HHYPINFO hyp_ = nullptr;
};

// A host that answers the channel requests from a table, as the viewer does, and has no dialog
// or windows to show (the runner, the benches, the fuzz target).
class ChannelTableHost final : public HostPort {
 public:
  ChannelTableHost(RespEngineState& s, std::vector<RespAnalyChannel> table) : s_(s), table_(std::move(table)) {}
  void Send(int32_t request) override;
  void PostCommand(int32_t) override {}
  void EventsEdited(int32_t) override {}

 private:
  RespEngineState& s_;
  std::vector<RespAnalyChannel> table_;
};

// The stages of a SLEEPCHART record, borrowed.
class SleepChartHypno final : public HypnoPort {
 public:
  explicit SleepChartHypno(HHYPINFO hypnogram) : hyp_(hypnogram) {}
  int32_t StageInfo(int32_t epoch) override;
  int32_t StageReport(int32_t index, int32_t item) override;

 private:
  HHYPINFO hyp_;
};

}  // namespace airscan
