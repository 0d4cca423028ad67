// The texts the plug-in shows and prints: mean and SD, the band table's cells and value menus,
// the edit rule of a cell, and the report's component table.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/textfmt.h"
#include "plugins/loupeplot/zoomcore.h"

namespace loupe {

namespace {

using plat::fmt::Format;
constexpr auto kTies = plat::fmt::Ties::AwayFromZero;

enum Column { kColBand, kColMode, kColLabel, kColLevel, kColMinFreq, kColMaxFreq, kColMinAmp, kColMaxAmp, kColAuto };

int32_t* BandField(ZoomBand& b, int column) {
  switch (column) {
    case kColMinFreq: return &b.minFreq;
    case kColMaxFreq: return &b.maxFreq;
    case kColMinAmp: return &b.minAmp;
    case kColMaxAmp: return &b.maxAmp;
    default: return nullptr;
  }
}

// A whole decimal number (digits with an optional sign and point), nothing after it.
bool Number(const char* text, double& v) {
  if (!text) return false;
  while (*text == ' ') ++text;
  char* end = nullptr;
  v = std::strtod(text, &end);
  if (end == text) return false;
  while (*end == ' ') ++end;
  return *end == 0;
}

}  // namespace

std::string FreqText(int type, float mean, float sd) {
  if (type == 0) return Format(kTies, "%2.1f [%2.2f]", {double(mean), double(sd)});
  return Format(kTies, "%2.1f～%2.1f", {double(mean) - sd, double(mean) + sd});
}

std::string AmpText(int type, float mean, float sd, const char* ampSdFormat) {
  if (type == 0) return Format(kTies, "%4.1f [", {double(mean)}) + Format(kTies, ampSdFormat, {double(sd)}) + "]";
  return Format(kTies, "%4.1f～%4.1f", {double(mean) - sd, double(mean) + sd});
}

std::string NoWavesText(int type) { return type == 0 ? "  ---  [---]" : "  --- ～ ---"; }

std::vector<MenuEntry> BandMenu(int column) {
  std::vector<MenuEntry> m;
  switch (column) {
    case kColMode: return {{"  OFF  ", 0}, {"ON(CAL)", 1}, {"ON(P-P)", 2}};
    case kColLevel:
      for (int v : {1, 2, 3, 4, 5, 6, 8, 10, 12, 15, 20}) m.push_back({Format(kTies, "%3i ", {v}), v});
      return m;
    case kColMinFreq:
    case kColMaxFreq:
      for (int v = 10; v <= 50; v += 10) m.push_back({Format(kTies, "%5.1f ", {v / 100.0}), v});
      for (int v = 100; v <= 500; v += 50) m.push_back({Format(kTies, "%5.1f ", {v / 100.0}), v});
      for (int v = 600; v <= 3000; v += 100) m.push_back({Format(kTies, "%5.1f ", {v / 100.0}), v});
      return m;
    case kColMinAmp:
    case kColMaxAmp:
      m.push_back({" OFF ", 0});
      for (int v : {1, 2, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 60, 70, 80, 90, 100, 120, 150, 200, 250, 300, 350, 400,
                    500, 600, 700, 800, 900, 1000})
        m.push_back({Format(kTies, "%4i ", {v}), v});
      return m;
    case kColAuto: return {{" OFF ", 0}, {" ON  ", 1}};
    default: return m;
  }
}

void ApplyBandMenu(ZoomBand* bands, int count, int column, int firstRow, int lastRow, int32_t value) {
  for (int r = std::max(1, firstRow); r <= lastRow && r <= count && r <= kBands; ++r) {
    ZoomBand& b = bands[r - 1];
    if (column == kColMode) b.detectMode = static_cast<uint16_t>(value);
    else if (column == kColLevel) b.detectDiv = static_cast<uint16_t>(value);
    else if (column == kColAuto) b.autoSw = static_cast<uint16_t>(value);
    else if (int32_t* f = BandField(b, column)) *f = value;
  }
}

std::string BandCellText(const ZoomBand& b, int row, int column) {
  switch (column) {
    case kColBand: return Format(kTies, "%i", {row});
    case kColMode:
      return b.detectMode == 0 ? "OFF" : b.detectMode == 1 ? "ON(CAL)" : b.detectMode == 2 ? "ON(P-P)" : "---";
    case kColLabel: return b.label;
    case kColLevel: return Format(kTies, "%i", {int(b.detectDiv)});
    case kColMinFreq: return Format(kTies, "%3.1f", {b.minFreq / 100.0});
    case kColMaxFreq: return Format(kTies, "%3.1f", {b.maxFreq / 100.0});
    case kColMinAmp: return b.minAmp ? Format(kTies, "%4i", {b.minAmp}) : " OFF ";
    case kColMaxAmp: return b.maxAmp ? Format(kTies, "%4i", {b.maxAmp}) : " OFF ";
    case kColAuto: return b.autoSw ? "ON" : "OFF";
    default: return "";
  }
}

std::string BandEditText(const ZoomBand& b, int column) {
  switch (column) {
    case kColLabel: return b.label;
    case kColLevel: return Format(kTies, "%i", {int(b.detectDiv)});
    case kColMinFreq: return Format(kTies, "%3.1f", {b.minFreq / 100.0});
    case kColMaxFreq: return Format(kTies, "%3.1f", {b.maxFreq / 100.0});
    case kColMinAmp: return Format(kTies, "%4i", {b.minAmp});
    case kColMaxAmp: return Format(kTies, "%4i", {b.maxAmp});
    default: return "";
  }
}

bool StoreBandEdit(ZoomBand& b, int column, const char* text) {
  if (!text) return false;
  if (column == kColLabel) {
    std::strncpy(b.label, text, kLabelSize - 1);
    b.label[kLabelSize - 1] = 0;
    return true;
  }
  double v = 0;
  if (!Number(text, v)) return false;
  if (column == kColLevel) {
    if (v < 1 || v > 65535) return false;
    b.detectDiv = static_cast<uint16_t>(v);
    return true;
  }
  if (column == kColMinFreq || column == kColMaxFreq) {
    // 12.34 Hz is 1234 in 1/100 Hz; the binary nearest value of 12.34 lies just below it.
    const double hundredths = v * 100.0 + 1e-7;
    if (hundredths < 1 || hundredths > 100000) return false;
    *BandField(b, column) = static_cast<int32_t>(hundredths);
    return true;
  }
  if (column == kColMinAmp || column == kColMaxAmp) {
    if (v < 0 || v > 2147483647.0) return false;
    *BandField(b, column) = static_cast<int32_t>(v);
    return true;
  }
  return false;
}

std::string ComponentTable(const ZoomBand* bands, int32_t mainBand) {
  std::string t = "Component Table\t\r\n";
  t += "Main Component\t";
  if (mainBand >= 0 && mainBand < kBands) t += std::string(bands[mainBand].label) + "\t";
  t += "\r\n\r\n";
  t += "@Component\t@Count\t@Freq(Mean)\t@Freq(SD)\t@Amp(Mean)\t@Amp(SD)\t\r\n";
  for (int b = 0; b < kBands; ++b) {
    const ZoomBand& z = bands[b];
    if (z.detectMode == 0) continue;
    t += "@" + std::string(z.label) + "\t";
    t += Format(kTies, ">%i  \t", {z.waveCount});
    t += Format(kTies, ">%2.1f  \t", {double(z.freqMean)});
    t += Format(kTies, ">%2.2f  \t", {double(z.freqSD)});
    t += Format(kTies, ">%4.1f  \t", {double(z.ampMean)});
    t += Format(kTies, ">%4.1f  \t", {double(z.ampSD)});
    t += "\r\n";
  }
  return t;
}

int CountTableRows(const std::string& table) {
  int rows = 0;
  for (size_t i = 0; i + 1 < table.size(); ++i)
    if (table[i] == '\r' && table[i + 1] == '\n') ++rows;
  return rows;
}

int32_t PageGridValue(int32_t pageTime, int32_t baseRate) { return pageTime <= 30 ? baseRate : 10 * baseRate; }

bool PageWaveChannel(int signalType) { return signalType != 0 && signalType != 1; }

LegendLayout PlaceLegend(int plotLeft, int plotWidth, int right, int minLeft, const int widest[3], int gap) {
  LegendLayout usual{};
  bool whole = true;
  for (int c = 0; c < 3; ++c) {
    LegendColumn& k = usual.columns[c];
    k.lineLeft = plotLeft + plotWidth * (60 + 13 * c) / 100;
    k.lineRight = plotLeft + plotWidth * (63 + 13 * c) / 100;
    k.textLeft = plotLeft + plotWidth * (65 + 13 * c) / 100;
    k.textRight = c < 2 ? plotLeft + plotWidth * (73 + 13 * c) / 100 - 2 : right;
    whole = whole && k.textLeft + std::max(0, widest[c]) <= k.textRight;
  }
  usual.fits = whole && usual.columns[0].lineLeft >= minLeft;
  if (whole) return usual;
  // Packed from the right: label, the gap, the line, the gap before the next column's line.
  LegendLayout packed{};
  const int line = std::max(1, plotWidth * 3 / 100);
  int end = right;
  for (int c = 2; c >= 0; --c) {
    LegendColumn& k = packed.columns[c];
    k.textRight = end;
    k.textLeft = end - std::max(0, widest[c]);
    k.lineRight = k.textLeft - gap;
    k.lineLeft = k.lineRight - line;
    end = k.lineLeft - 2 * gap;
  }
  packed.fits = packed.columns[0].lineLeft >= minLeft;
  // Not even packed: the usual places, where the labels are cut rather than drawn over the texts.
  return packed.fits ? packed : usual;
}

ResultColumns PlaceResultColumns(int left, int width, int labelNeed, int valueNeed) {
  ResultColumns r{left + 1, left + 1 + 49, left + 1 + 49 + 25, (width - 75) / 2, true};
  const int lack = labelNeed - (49 - 1);
  if (lack <= 0) return r;
  const int spare = std::max(0, r.half - valueNeed);
  const int take = std::min(lack, 2 * spare);
  r.x2 += take;
  r.x3 += take;
  r.half = (width - 75 - take) / 2;
  r.labelFits = take == lack;
  return r;
}

void ViewPictures::Drop(int level) {
  const int from = level == 1 ? kPictureComposite : level == 2 ? kPictureLast : kPictureBackground;
  for (int k = from; k < kPictures; ++k) built[k] = false;
}

int ViewPictures::FirstToBuild() const {
  for (int k = 0; k < kPictures; ++k)
    if (!built[k]) return k;
  return kPictures;
}

void ViewPictures::BuiltAll() {
  for (bool& b : built) b = true;
}

}  // namespace loupe
