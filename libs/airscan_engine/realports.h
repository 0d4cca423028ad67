// The engine's ports over the real libraries: WAVESIEVE (the engines' shared bank), SPECTRAPLOT
// and a BREATHKIT record.
#pragma once
#include "breathkit.h"
#include "libs/airscan_engine/ports.h"

namespace airscan {

using WaveSieveFilters = wavesieve::WaveSieveBank;

class SpectraPlotSpectra final : public SpectrumPort {
 public:
  SpectrumHandle Create(int32_t order) override;
  void Delete(SpectrumHandle spectrum) override;
  void SetWindow(SpectrumHandle spectrum, int32_t window) override;
  void SetMode(SpectrumHandle spectrum, int32_t mode) override;
  void SetRate(SpectrumHandle spectrum, int32_t rate) override;
  void Take(SpectrumHandle spectrum, const int16_t* samples, int32_t count) override;
  float BinWidth(SpectrumHandle spectrum) override;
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
  int32_t DeleteArousalAreaData(int32_t fromSecond, int32_t toSecond) override;
  int32_t CalculateArousalIndex() override;
  int32_t CheckAutoArousalPattern(int32_t keep, int32_t fromSecond, int32_t toSecond) override;
  int32_t DeletePLMsAreaData(int32_t fromSecond, int32_t toSecond) override;
  int32_t CalculatePLMsIndex() override;
  int32_t CalculatePLMsGroup(int32_t minimumCount, int32_t minimumInterval, int32_t maximumInterval) override;

 private:
  HRESPINFO info_;
};

}  // namespace airscan
