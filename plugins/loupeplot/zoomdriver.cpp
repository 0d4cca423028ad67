// The analysis driver: the area into the wave view, every band that is on detected in it, the
// best and the main band, and the results handed to the graph. Also the window's layout.
#include <algorithm>

#include "plugins/loupeplot/zoomcore.h"

namespace loupe {

namespace {

// Properties of the wave view and the graph that the driver sets.
enum : int {
  kPropCount = 5,
  kPropMag = 15,
  kPropTimeScale = 31,
  kPropAmpScale = 32,
  kPropMeasure = 33,
  kPropMean = 34,
  kPropMinPeriod = 40,
  kPropMaxPeriod = 41,
  kPropMinAmp = 42,
  kPropMaxAmp = 43,
};

// SelBand above 6 counts as 0.
int SelectedBand(const ZoomAnalysis& a) { return a.selBand >= 1 && a.selBand <= kBands ? a.selBand : 0; }

void FetchStats(WaveViewPort& view, int b, float& freqMean, float& freqSD, float& ampMean, float& ampSD) {
  freqMean = view.Stat(b, 2);
  freqSD = view.Stat(b, 3);
  ampMean = view.Stat(b, 0);
  ampSD = view.Stat(b, 1);
}

}  // namespace

int32_t AnalyzeArea(ZoomAnalysis& a, WaveViewPort& view, const int16_t* page, int32_t samples, int32_t start,
                    int32_t end, int32_t channelRate, int32_t baseRate) {
  if (!page || samples < 1) return -1;
  const AreaCut cut = CutArea(start, end, channelRate, baseRate, samples);
  if (cut.count >= 2) {
    view.SetProp(kPropCount, samples);
    view.SetProp(kPropMag, a.mag);
    view.SetSegment(page + cut.first, cut.count);
  }
  int32_t bestCount = 0, best = -1;
  for (int b = 0; b < kBands; ++b) {
    ZoomBand& band = a.bands[b];
    int32_t minPeriod = 0, maxPeriod = 0;
    // A band without frequency limits (only a hand-edited file holds them) is skipped as OFF.
    if (band.detectMode == kModeOff || !PeriodLimits(band, minPeriod, maxPeriod)) {
      band.waveCount = 0;
      continue;
    }
    view.SetLabel(b, band.label);
    view.SetProp(kPropMinPeriod, minPeriod);
    view.SetProp(kPropMaxPeriod, maxPeriod);
    view.SetProp(kPropMinAmp, band.minAmp);
    view.SetProp(kPropMaxAmp, band.maxAmp);
    view.SelectBand(b);
    band.waveCount = view.Detect(band.detectMode - 1, band.detectDiv, a.maxPeakN);
    if (band.waveCount >= bestCount) bestCount = band.waveCount, best = b;
    FetchStats(view, b, band.freqMean, band.freqSD, band.ampMean, band.ampSD);
  }
  const int sel = SelectedBand(a);
  if (sel == 0 && best >= 0) view.SelectBand(best);
  if (sel > 0) view.SelectBand(sel - 1);
  view.Redraw();
  return best;
}

void ShowResults(ZoomAnalysis& a, WaveViewPort& view, GraphPort& graph, bool showMain) {
  a.mainBand = -1;
  int32_t largest = 0;
  for (int b = 0; b < kBands; ++b) {
    const int32_t n = view.Count(b);
    if (n >= largest) largest = n, a.mainBand = b;
  }
  if (showMain) a.shownBand = a.mainBand;
  const int sel = SelectedBand(a);
  if (sel > 0) {
    a.mainBand = sel - 1;
    graph.SetAllBands(0);
  } else {
    graph.SetAllBands(1);
    for (int b = 0; b < kBands; ++b) graph.SetBandAuto(b, a.bands[b].detectMode != kModeOff ? a.bands[b].autoSw : 0);
  }
  for (int b = 0; b < kBands; ++b) {
    if (a.bands[b].detectMode == kModeOff) continue;
    graph.SetLabel(b, a.bands[b].label);
    view.SelectBand(b);
    graph.SelectBand(b);
    const int32_t n = view.Count(b);
    graph.SetCount(n);
    for (int32_t i = 0; i < n; ++i) {
      ZoomWaveRecord w{};
      if (view.Wave(i, w)) graph.SetPoint(i, w);
    }
    if (a.showMean)
      for (int item = 0; item < 4; ++item) graph.SetStat(b, item, view.Stat(b, item));
  }
  if (a.mainBand >= 0) {
    view.SelectBand(a.mainBand);
    graph.SelectBand(a.mainBand);
    FetchStats(view, a.mainBand, a.mainFreqMean, a.mainFreqSD, a.mainAmpMean, a.mainAmpSD);
  }
  if (a.shownBand >= 0) {
    view.SelectBand(a.shownBand);
    graph.SelectBand(a.shownBand);
    view.Redraw();
  }
  graph.SetProp(kPropMean, a.showMean);
  graph.Redraw();
}

void PushSettings(const ZoomAnalysis& a, WaveViewPort& view, GraphPort& graph) {
  view.SetProp(kPropMag, a.mag);
  view.SetProp(kPropMeasure, a.showMeasure);
  view.SetProp(kPropAmpScale, a.showScale);
  view.SetProp(kPropTimeScale, a.showScale);
  view.SetProp(kPropMean, a.showMean);
  graph.SetProp(kPropMean, a.showMean);
  for (int b = 0; b < kBands; ++b) graph.SetLabel(b, a.bands[b].label);
}

int32_t TrendHeightFromDrop(int32_t pos, int32_t height) { return height > 0 ? pos * 100 / height : 0; }

ZoomLayout LayoutZoom(int W, int H, int P, int B, int screenHeight, bool autoGraphHide, int32_t trendHeight) {
  ZoomLayout l;
  int V = W;
  if (P > 0) {
    l.hasPanel = true;
    l.panel = Box{W - 2 - P - 1, 1, P + 2, H - B - 3};
    l.button = Box{W - 2 - P, H - B - 1, P + 1, B};
    V = W - P - 4;
  }
  if (H < std::max(screenHeight / 5, 200) && autoGraphHide) {
    l.splitter.shown = l.graph.shown = false;
    l.wave = Box{1, 1, V, H - 2};
    return l;
  }
  const int T = trendHeight * H / 100;
  l.splitter = Box{1, T + 1, V, 4};
  l.splitMin = 80;
  l.splitMax = H - 40;
  l.wave = Box{1, 1, V, T - 2};
  l.graph = Box{1, T + 6, V, H - T - 9};
  return l;
}

bool PlotPoint(const PlotArea& a, double freq, double amp, int32_t freqMax, int32_t ampMax, int& x, int& y) {
  // A scale of 0 (a hand-edited file) draws nothing rather than divide by it.
  if (freqMax <= 0 || ampMax <= 0) return false;
  const double pw = a.right - a.left, ph = a.bottom - a.top;
  x = static_cast<int>(a.left + freq * pw / freqMax);
  y = static_cast<int>(a.bottom - amp * ph / ampMax);
  return true;
}

}  // namespace loupe
