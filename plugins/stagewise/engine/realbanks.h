// The filter, FFT and hypnogram interfaces over the real libraries, WAVESIEVE (the shared bank),
// SPECTRAPLOT and SLEEPCHART: for the plug-in, the runner and the tests that compare with the
// libraries' own figures.
#pragma once
#include "platform/spectraplot/objectcalls.h"
#include "plugins/stagewise/engine/banks.h"

struct HYPINFO__;

namespace stagewise {

using WaveSieveBank = wavesieve::WaveSieveBank;

// Blocks are averaged into one spectrum until cleared; the band figures are the stager's own.
class SpectraPlotSpectrum final : public spectraplot::ObjectCalls<Spectrum> {
 public:
  void Clear(SpectrumHandle spectrum) override;
  void AddBlock(SpectrumHandle spectrum, const int16_t* samples, int32_t count) override;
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
  uint32_t GetStageInfo(int32_t epoch) override;
  int32_t SetStageReport(int32_t item, int32_t index, int32_t value) override;
  int32_t GetStageReport(int32_t index, int32_t item) override;
  int32_t GetPatientText(int32_t id, char* buffer) override;
  int32_t GetEnableEpochCount(int32_t start, int32_t n) override;
  int32_t CalculateAreaSleepReport(int32_t area, int32_t first, int32_t last) override;
  int32_t GetAreaStageReport(int32_t item, int32_t area, int32_t stage) override;
  int32_t SaveReportTextFile(int32_t language, int32_t separator, const char* path) override;
  int32_t CopyHypnoData(const char* path, int32_t first, int32_t end) override;

 private:
  HYPINFO__* hypnogram_;
};

}  // namespace stagewise
