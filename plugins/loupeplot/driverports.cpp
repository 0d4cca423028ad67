// The analysis driver's two views as the plug-in window reaches them: their messages.
#include <windows.h>

#include "plugins/loupeplot/loupeplot.h"

namespace loupe {

namespace {

struct ViewMessages : WaveViewPort {
  HWND v;
  explicit ViewMessages(HWND view) : v(view) {}
  void SetProp(int prop, int32_t value) override { SendMessageA(v, ZWV_SETPROP, static_cast<WORD>(prop), value); }
  void SetLabel(int band, const char* text) override {
    SendMessageA(v, ZWV_SETLABEL, MAKEWPARAM(10, band), reinterpret_cast<LPARAM>(text));
  }
  void SetSegment(const int16_t* x, int32_t n) override {
    SendMessageA(v, ZWV_SETSEGMENT, reinterpret_cast<WPARAM>(x), n);
  }
  void SelectBand(int band) override { SendMessageA(v, ZWV_SELECTBAND, static_cast<WPARAM>(band), 0); }
  int32_t Detect(int32_t rule, int32_t levelDiv, int32_t maxPeakN) override {
    return static_cast<int32_t>(SendMessageA(v, ZWV_DETECT, MAKEWPARAM(rule, levelDiv), maxPeakN));
  }
  int32_t Count(int band) override { return static_cast<int32_t>(SendMessageA(v, ZWV_GETCOUNT, static_cast<WPARAM>(band), 0)); }
  bool Wave(int32_t i, ZoomWaveRecord& out) override {
    return SendMessageA(v, ZWV_GETWAVE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&out)) == 1;
  }
  float Stat(int band, int item) override {
    float f = 0;
    SendMessageA(v, ZWV_GETSTAT, MAKEWPARAM(item, band), reinterpret_cast<LPARAM>(&f));
    return f;
  }
  void Redraw() override { SendMessageA(v, ZWV_REDRAW, 0, 0); }
};

struct GraphMessages : GraphPort {
  HWND g;
  explicit GraphMessages(HWND graph) : g(graph) {}
  void SetLabel(int band, const char* text) override {
    SendMessageA(g, ZGR_SETLABEL, MAKEWPARAM(10, band), reinterpret_cast<LPARAM>(text));
  }
  void SelectBand(int band) override { SendMessageA(g, ZGR_SELECTBAND, static_cast<WPARAM>(band), 0); }
  void SetCount(int32_t n) override { SendMessageA(g, ZGR_SETCOUNT, static_cast<WPARAM>(n), 0); }
  void SetPoint(int32_t i, const ZoomWaveRecord& w) override {
    SendMessageA(g, ZGR_SETPOINT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&w));
  }
  void SetAllBands(int on) override { SendMessageA(g, ZGR_SETALLBANDS, static_cast<WPARAM>(on), 0); }
  void SetBandAuto(int band, int on) override { SendMessageA(g, ZGR_SETBANDAUTO, static_cast<WPARAM>(band), on); }
  void SetStat(int band, int item, float value) override {
    SendMessageA(g, ZGR_SETSTAT, MAKEWPARAM(item, band), reinterpret_cast<LPARAM>(&value));
  }
  void SetProp(int prop, int32_t value) override { SendMessageA(g, ZGR_SETPROP, static_cast<WORD>(prop), value); }
  void Redraw() override { SendMessageA(g, ZGR_REDRAW, 0, 0); }
};

// The record's fields that the driver works on, and back.
ZoomAnalysis AnalysisOf(ZoomPlayInfo& r) {
  ZoomAnalysis a;
  a.bands = r.set.bands;
  a.mainBand = r.mainBand, a.shownBand = r.shownBand;
  a.selBand = r.set.selBand, a.showMean = r.set.showMean, a.showScale = r.set.showScale;
  a.showMeasure = r.set.showMeasure, a.mag = r.set.mag, a.maxPeakN = r.set.maxPeakN;
  a.mainFreqMean = r.mainFreqMean, a.mainFreqSD = r.mainFreqSD, a.mainAmpMean = r.mainAmpMean, a.mainAmpSD = r.mainAmpSD;
  return a;
}
void Keep(ZoomPlayInfo& r, const ZoomAnalysis& a) {
  r.mainBand = a.mainBand, r.shownBand = a.shownBand;
  r.mainFreqMean = a.mainFreqMean, r.mainFreqSD = a.mainFreqSD, r.mainAmpMean = a.mainAmpMean, r.mainAmpSD = a.mainAmpSD;
}

}  // namespace

void ZoomPlayAnalyze(HWND w, ZoomPlayInfo& r) {
  if (r.areaChannel < 0 || r.areaChannel >= kMaxChannels) return;
  const ZoomChannel& c = r.channels[r.areaChannel];
  if (!c.page || c.samples < 1) return;
  ViewMessages view(GetDlgItem(w, kIdWave));
  ZoomAnalysis a = AnalysisOf(r);
  AnalyzeArea(a, view, c.page, c.samples, r.areaStart, r.areaEnd, r.areaRate, r.baseRate);
  Keep(r, a);
}

void ZoomPlayShowResults(HWND w, ZoomPlayInfo& r, bool showMain) {
  ViewMessages view(GetDlgItem(w, kIdWave));
  GraphMessages graph(GetDlgItem(w, kIdGraph));
  ZoomAnalysis a = AnalysisOf(r);
  ShowResults(a, view, graph, showMain);
  Keep(r, a);
  if (r.panel) SendMessageA(r.panel, ZSP_REFRESH, 0, 0);
}

void ZoomPlayPushSettings(HWND w, ZoomPlayInfo& r) {
  ViewMessages view(GetDlgItem(w, kIdWave));
  GraphMessages graph(GetDlgItem(w, kIdGraph));
  PushSettings(AnalysisOf(r), view, graph);
}

}  // namespace loupe
