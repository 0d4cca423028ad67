#include "libs/airscan_engine/realports.h"

#include "spectraplot.h"

namespace airscan {

namespace {
SpectraPlotHandle S(SpectrumHandle h) { return static_cast<SpectraPlotHandle>(h); }
}  // namespace

SpectrumHandle SpectraPlotSpectra::Create(int32_t order) { return SpectraPlotCreate(order); }
void SpectraPlotSpectra::Delete(SpectrumHandle spectrum) { SpectraPlotDelete(S(spectrum)); }
void SpectraPlotSpectra::SetWindow(SpectrumHandle spectrum, int32_t window) { SpectraPlotSetWindow(S(spectrum), window); }
void SpectraPlotSpectra::SetMode(SpectrumHandle spectrum, int32_t mode) { SpectraPlotSetMode(S(spectrum), mode); }
void SpectraPlotSpectra::SetRate(SpectrumHandle spectrum, int32_t rate) { SpectraPlotSetInfo(S(spectrum), SPI_RATE, 0, rate); }
void SpectraPlotSpectra::Take(SpectrumHandle spectrum, const int16_t* samples, int32_t count) {
  SpectraPlotAddData(S(spectrum), SPDATA_SINGLE, 0, samples, count);
}
float SpectraPlotSpectra::BinWidth(SpectrumHandle spectrum) { return SpectraPlotBinWidth(S(spectrum)); }
float SpectraPlotSpectra::BandPower(SpectrumHandle spectrum, int32_t low, int32_t high) {
  return SpectraPlotSumPower(S(spectrum), 0, low, high);
}
float SpectraPlotSpectra::Edge(SpectrumHandle spectrum, int32_t low, int32_t high, int32_t percent) {
  return SpectraPlotPercentEdge(S(spectrum), 0, low, high, percent);
}
float SpectraPlotSpectra::Characteristic(SpectrumHandle spectrum, int32_t low, int32_t high) {
  return SpectraPlotCharacteristicFrequency(S(spectrum), 0, low, high);
}

int32_t BreathKitRecord::SetInfo(int32_t item, int32_t index, int32_t value) { return BRKITSetInfo(info_, item, index, value); }
int32_t BreathKitRecord::SetTextInfo(int32_t item, int32_t index, const char* text) {
  return BRKITSetTextInfo(info_, item, index, text);
}
void BreathKitRecord::InitHRTrendCondition(int32_t slot, int32_t rate, int32_t a, int32_t shortestMs, int32_t longestMs,
                                           int32_t b, int32_t c) {
  BRKITInitHRTrendCondition(info_, slot, rate, a, shortestMs, longestMs, b, c);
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

}  // namespace airscan
