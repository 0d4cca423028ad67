/*
 * Carries the stager's spectrum and hypnogram calls to SPECTRAPLOT and SLEEPCHART, one library
 * call each, filling in the arguments that the interfaces leave out. Spectrum calls first turn
 * their handle into the library's object; hypnogram calls pass on the pointer given to the
 * constructor. Blocks accumulate in a spectrum, so a new one starts with Clear, then takes its
 * blocks, and only then is asked for figures.
 */
#include "plugins/stagewise/engine/realbanks.h"

#include "sleepchart.h"
#include "spectraplot.h"

namespace stagewise {
using spectraplot::Object;

void SpectraPlotSpectrum::Clear(SpectrumHandle spectrum) { SpectraPlotClear(Object(spectrum)); }
void SpectraPlotSpectrum::AddBlock(SpectrumHandle spectrum, const int16_t* samples, int32_t count) {
  SpectraPlotAddData(Object(spectrum), SPDATA_AVERAGE, 0, samples, count);
}
float SpectraPlotSpectrum::BandPower(SpectrumHandle spectrum, int32_t first, int32_t last) {
  return SpectraPlotBandPower(Object(spectrum), 0, first, last);
}
float SpectraPlotSpectrum::EdgeFrequency(SpectrumHandle spectrum, int32_t first, int32_t last, int32_t percent) {
  return SpectraPlotEdgeFrequency(Object(spectrum), 0, first, last, percent);
}
float SpectraPlotSpectrum::MeanFrequency(SpectrumHandle spectrum, int32_t first, int32_t last) {
  return SpectraPlotMeanFrequency(Object(spectrum), 0, first, last);
}
// The model and its per-bin mode are fixed here. out must have room for three doubles: the
// parameter is a plain pointer, so the compiler does not check the size.
void SpectraPlotSpectrum::Fit(SpectrumHandle spectrum, int32_t first, int32_t last, double out[3]) {
  SpectraPlotFit(Object(spectrum), 0, SPFIT_POWERLAW, SPFIT_EACHBIN, first, last, out);
}

int32_t SleepChartHypno::GetInfo(int32_t item, int32_t index) { return NSLEEPCHARTGetInfo(hypnogram_, item, index); }
// The stager writes stages only: topic bits 0, the current epoch left on the written one.
int32_t SleepChartHypno::SetPreStageInfo(int32_t epoch, int32_t stage) {
  return NSLEEPCHARTSetPreStageInfo(hypnogram_, epoch, stage, 0, 0);
}
int32_t SleepChartHypno::GetCmpStageInfo(int32_t epoch) { return NSLEEPCHARTGetCmpStageInfo(hypnogram_, epoch); }
int32_t SleepChartHypno::CalculateErrorScore(int32_t* differing, int32_t* compared) {
  return NSLEEPCHARTCalculateErrorScore(hypnogram_, differing, compared);
}
uint32_t SleepChartHypno::GetStageInfo(int32_t epoch) {
  // The cast keeps the bits, so a negative answer would reach the caller as a large value: -1 as
  // 4294967295.
  return static_cast<uint32_t>(NSLEEPCHARTGetStageInfo(hypnogram_, epoch));
}
int32_t SleepChartHypno::SetStageReport(int32_t item, int32_t index, int32_t value) {
  return NSLEEPCHARTSetStageReport(hypnogram_, item, index, value);
}
// Index comes before item here, the reverse of SetStageReport; both are int32_t, so swapped
// arguments compile silently.
int32_t SleepChartHypno::GetStageReport(int32_t index, int32_t item) {
  return NSLEEPCHARTGetStageReport(hypnogram_, index, item);
}
// No buffer size is passed, so the caller must provide enough room for the text.
int32_t SleepChartHypno::GetPatientText(int32_t id, char* buffer) {
  return NSLEEPCHARTGetPatientText(hypnogram_, id, buffer);
}
int32_t SleepChartHypno::GetEnableEpochCount(int32_t start, int32_t n) {
  return NSLEEPCHARTGetEnableEpochCount(hypnogram_, 0, start, n);
}
int32_t SleepChartHypno::CalculateAreaSleepReport(int32_t area, int32_t first, int32_t last) {
  return NSLEEPCHARTCalculateAreaSleepReport(hypnogram_, 0, area, first, last);
}
// Item comes first here, whereas CalculateAreaSleepReport starts with the area.
int32_t SleepChartHypno::GetAreaStageReport(int32_t item, int32_t area, int32_t stage) {
  return NSLEEPCHARTGetAreaStageReport(hypnogram_, item, area, stage);
}
int32_t SleepChartHypno::SaveReportTextFile(int32_t language, int32_t separator, const char* path) {
  return NSLEEPCHARTSaveReportTextFile(hypnogram_, language, separator, path);
}
int32_t SleepChartHypno::CopyHypnoData(const char* path, int32_t first, int32_t end) {
  return NSLEEPCHARTCopyHypnoData(hypnogram_, path, first, end);
}

}  // namespace stagewise
