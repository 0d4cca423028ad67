// LOUPEPLOT.INI: the plug-in's keys and its six band sections.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/inifile.h"
#include "plugins/loupeplot/zoomcore.h"

namespace loupe {

namespace {

int32_t Int(const char* section, const char* key, int32_t def, const char* path) {
  return static_cast<int32_t>(plat::IniGetInt(section, key, def, path));
}
uint16_t U16(const char* section, const char* key, int32_t def, const char* path) {
  return static_cast<uint16_t>(plat::IniGetInt(section, key, def, path));
}

void BandSection(int n, char* out, size_t size) { std::snprintf(out, size, "BAND%i", n); }

}  // namespace

ZoomBand DefaultBand(int n) {
  ZoomBand b{};
  b.detectDiv = 4;
  b.minFreq = 700;
  b.maxFreq = 1400;
  BandSection(n, b.label, sizeof b.label);
  return b;
}

ZoomSettings ReadZoomSettings(const char* path) {
  ZoomSettings s;
  s.trendHeight = Int("INITIAL", "TrendHeight", 50, path);
  s.previewPrint = Int("INITIAL", "PreviewPrint", 1, path);
  s.reportTextMode = Int("INITIAL", "ReportTextMode", 0, path);
  s.autoChSelect = U16("SCALEINFO", "AutoChSelect", 1, path);
  s.autoGraphHide = U16("SCALEINFO", "AutoGraphHide", 1, path);
  // The band table has six rows: a larger count would read past it.
  s.maxBand = static_cast<uint16_t>(std::clamp(Int("SCALEINFO", "MaxBand", 6, path), 1, kBands));
  s.mag = Int("SCALEINFO", "Mag", 1, path);
  s.showScale = U16("SCALEINFO", "ShowScale", 1, path);
  s.showMeasure = U16("SCALEINFO", "ShowMeasure", 1, path);
  s.showMean = U16("SCALEINFO", "ShowMean", 1, path);
  s.meanSDType = Int("SCALEINFO", "MeanSDType", 1, path);
  s.fontMag = U16("SCALEINFO", "FontMag", 1, path);
  s.selBand = U16("SCALEINFO", "SelBand", 0, path);
  // Each band's wave buffer is this many records: a hand-edited 0 or a huge count is held.
  s.maxPeakN = std::clamp(Int("SCALEINFO", "MaxPeakN", 1000, path), 1, 100000);
  s.freqMaxScale = Int("SCALEINFO", "FreqMaxScale", 20, path);
  s.ampMaxScale = Int("SCALEINFO", "AmpMaxScale", 100, path);
  for (int i = 0; i < kBands; ++i) s.bands[i] = DefaultBand(i + 1);
  for (int i = 0; i < s.maxBand; ++i) {
    char sec[16];
    BandSection(i + 1, sec, sizeof sec);
    ZoomBand& b = s.bands[i];
    b.detectMode = U16(sec, "DetectMode", 0, path);
    b.detectDiv = U16(sec, "DetectDiv", 4, path);
    b.autoSw = U16(sec, "AutoSw", 0, path);
    b.minFreq = Int(sec, "MinFreq", 700, path);
    b.maxFreq = Int(sec, "MaxFreq", 1400, path);
    b.minAmp = Int(sec, "MinAmp", 0, path);
    b.maxAmp = Int(sec, "MaxAmp", 0, path);
    plat::IniGetString(sec, "Label", sec, b.label, sizeof b.label, path);
  }
  return s;
}

bool WriteZoomSettings(const char* path, const ZoomSettings& s) {
  plat::IniSave save(path);
  char v[48];
  auto i = [&](const char* sec, const char* key, int32_t value) {
    std::snprintf(v, sizeof v, "%i", value);
    save.Write(sec, key, v);
  };
  auto u = [&](const char* sec, const char* key, uint16_t value) {
    std::snprintf(v, sizeof v, "%u", unsigned(value));
    save.Write(sec, key, v);
  };
  i("INITIAL", "TrendHeight", s.trendHeight);
  i("INITIAL", "PreviewPrint", s.previewPrint);
  i("INITIAL", "ReportTextMode", s.reportTextMode);
  u("SCALEINFO", "AutoChSelect", s.autoChSelect);
  u("SCALEINFO", "AutoGraphHide", s.autoGraphHide);
  i("SCALEINFO", "Mag", s.mag);
  u("SCALEINFO", "ShowScale", s.showScale);
  u("SCALEINFO", "ShowMeasure", s.showMeasure);
  u("SCALEINFO", "ShowMean", s.showMean);
  i("SCALEINFO", "MeanSDType", s.meanSDType);
  u("SCALEINFO", "FontMag", s.fontMag);
  u("SCALEINFO", "SelBand", s.selBand);
  i("SCALEINFO", "FreqMaxScale", s.freqMaxScale);
  i("SCALEINFO", "AmpMaxScale", s.ampMaxScale);
  for (int n = 1; n <= kBands; ++n) {
    char sec[16];
    BandSection(n, sec, sizeof sec);
    const ZoomBand& b = s.bands[n - 1];
    i(sec, "DetectMode", b.detectMode);
    i(sec, "DetectDiv", b.detectDiv);
    i(sec, "AutoSw", b.autoSw);
    i(sec, "MinFreq", b.minFreq);
    i(sec, "MaxFreq", b.maxFreq);
    i(sec, "MinAmp", b.minAmp);
    i(sec, "MaxAmp", b.maxAmp);
    char label[kLabelSize];
    std::snprintf(label, sizeof label, "%s", b.label);
    save.Write(sec, "Label", label);
  }
  return save.Commit();
}

}  // namespace loupe
