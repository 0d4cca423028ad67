// The filter, FFT and hypnogram interfaces over the real libraries (the filters: the shared bank).
#pragma once
#include "plugins/stagewise/engine/banks.h"

struct HYPINFO__;

namespace stagewise {

using WaveSieveBank = wavesieve::WaveSieveBank;

class SpectraPlotSpectrum final : public Spectrum {
 public:
  SpectrumHandle Create(int32_t order) override;
  void Delete(SpectrumHandle spectrum) override;
  void SetWindow(SpectrumHandle spectrum, int32_t window) override;
  void SetMode(SpectrumHandle spectrum, int32_t mode) override;
  void SetRate(SpectrumHandle spectrum, int32_t rate) override;
  void Clear(SpectrumHandle spectrum) override;
  void AddBlock(SpectrumHandle spectrum, const int16_t* samples, int32_t count) override;
  float BinWidth(SpectrumHandle spectrum) override;
  float BandPower(SpectrumHandle spectrum, int32_t first, int32_t last) override;
  float EdgeFrequency(SpectrumHandle spectrum, int32_t first, int32_t last, int32_t percent) override;
  float MeanFrequency(SpectrumHandle spectrum, int32_t first, int32_t last) override;
  void Fit(SpectrumHandle spectrum, int32_t first, int32_t last, double out[3]) override;
};

// The hypnogram of the open recording, borrowed from the host (never freed here).
class SleepChartHypno final : public Hypno {
 public:
  explicit SleepChartHypno(HYPINFO__* hypnogram) : hypnogram_(hypnogram) {}
  int32_t GetInfo(int32_t item, int32_t index) override;
  int32_t SetPreStageInfo(int32_t epoch, int32_t stage) override;
  int32_t GetCmpStageInfo(int32_t epoch) override;
  int32_t CalculateErrorScore(int32_t* differing, int32_t* compared) override;

 private:
  HYPINFO__* hypnogram_;
};

}  // namespace stagewise
