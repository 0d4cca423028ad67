// LOUPEPLOT's portable core: the bands and settings of the zoom-scale plug-in, the cut of the
// area the user selected out of a channel's page, the trough-peak-trough wave detector with its
// hysteresis and limits, the per-band statistics, and the choice of the best and main band.
// The windows only adapt messages to these functions; everything here builds natively too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace loupe {

constexpr int kBands = 6;         // bands of the plug-in record and of the settings file
constexpr int kViewBands = 8;     // bands a wave view or a graph can hold
constexpr int kMaxChannels = 128;
constexpr int kLabelSize = 32;

// One detected wave: trough 1, peak, trough 2 and the baseline under the peak (the straight
// line from trough 1 to trough 2). Indices are sample positions in the segment, values A/D
// units. The layout is the one the views exchange through their messages.
#pragma pack(push, 1)
struct ZoomWaveRecord {
  uint16_t flag;  // 1 for every stored wave
  uint16_t reserved;
  int32_t trough1;
  int32_t trough2;
  int32_t peak;
  int32_t trough1Value;
  int32_t peakValue;
  int32_t trough2Value;
  int32_t baseline;
};
#pragma pack(pop)
static_assert(sizeof(ZoomWaveRecord) == 32, "a wave record is eight 32-bit fields");

enum DetectMode : uint16_t { kModeOff = 0, kModeCal = 1, kModePeakToPeak = 2 };

struct ZoomBand {
  uint16_t detectMode;  // 0 OFF, 1 ON(CAL), 2 ON(P-P)
  uint16_t detectDiv;   // Level(div)
  uint16_t autoSw;
  int32_t minFreq, maxFreq;  // 1/100 Hz
  int32_t minAmp, maxAmp;    // uV, 0 = no limit
  char label[kLabelSize];
  int32_t waveCount;
  float freqMean, freqSD, ampMean, ampSD;
};

// The keys of LOUPEPLOT.INI that the plug-in keeps.
struct ZoomSettings {
  int32_t trendHeight = 50;
  int32_t previewPrint = 1;
  int32_t reportTextMode = 0;
  uint16_t autoChSelect = 1;
  uint16_t autoGraphHide = 1;
  uint16_t maxBand = 6;  // held to 1..6
  int32_t mag = 1;
  uint16_t showScale = 1, showMeasure = 1, showMean = 1;
  int32_t meanSDType = 1;
  uint16_t fontMag = 1;
  uint16_t selBand = 0;
  int32_t maxPeakN = 1000;  // held to 1..100000
  int32_t freqMaxScale = 20;
  int32_t ampMaxScale = 100;
  ZoomBand bands[kBands]{};
};

// A band as a settings file without its section gives it (band n from 1).
ZoomBand DefaultBand(int n);
// Reads every key; a missing file gives the defaults. MaxBand is held to 1..6 so that the band
// table is never read past its end; bands beyond MaxBand keep their defaults.
ZoomSettings ReadZoomSettings(const char* path);
// Writes every key that is kept, all six band sections whatever MaxBand is; freqMax, ampMax
// and meanSDType are the graph's values at the time. The file is replaced whole or not at all.
bool WriteZoomSettings(const char* path, const ZoomSettings& s);

// ---- calibration and the area ----------------------------------------------------------------

struct AreaCalibration {
  int32_t calEU, calVU, scaled;
};
// Both 65535 count as 1000; scaled = CalVU when CalEU <= 0, else CalVU x sensitivity x 5 /
// (CalEU x 1000) in floating point, truncated.
AreaCalibration CalibrateArea(int32_t calEU, int32_t calVU, int32_t sensitivity);

// The samples of the area start..end (base-rate points, either order) in a page of count
// samples at rate: first and count, clipped to the page. count < 2 means "keep the old segment".
struct AreaCut {
  int32_t first = 0, count = 0;
};
AreaCut CutArea(int32_t start, int32_t end, int32_t channelRate, int32_t baseRate, int32_t samples);

// The shortest and the longest wave period in ms of a band (100000 / MaxFreq, 100000 /
// MinFreq). A band with a frequency of 0 or below has none (false): it is skipped.
bool PeriodLimits(const ZoomBand& b, int32_t& minPeriodMs, int32_t& maxPeriodMs);

// ---- the detector ------------------------------------------------------------------------------

// What detection of one band needs of the view and the channel.
struct DetectParams {
  int32_t rule = 0;          // 0 ON(CAL), 1 ON(P-P)
  int32_t levelDiv = 4;
  int32_t minPeriodMs = 50, maxPeriodMs = 2000;
  int32_t minAmp = 0, maxAmp = 0;  // uV
  int32_t rate = 0;
  int32_t scaledCal = 200;   // A/D units per amplitude division
  int32_t calEU = 50;
};

// The hysteresis in A/D units; never below 4. -1 when it cannot be computed (a level divisor
// of 0 or below): the band is then not detected.
int32_t Hysteresis(const DetectParams& p, const int16_t* x, int32_t n);

// Whether a band's detection can run at all: a rate, a scaled calibration and a CalEU above 0
// (the amplitude limits and the statistics divide by them).
bool CanDetect(const DetectParams& p);

// The trough-peak-trough detector on x[0..n) with hysteresis h; at most capacity waves.
int32_t DetectWaves(const int16_t* x, int32_t n, int32_t h, const DetectParams& p, ZoomWaveRecord* out,
                    int32_t capacity);

struct WaveStats {
  float ampMean = 0, ampSD = 0, freqMean = 0, freqSD = 0;
};
// Frequency rate / (T2 - T1) Hz, amplitude (peak - baseline) x sensitivity x 5 / (scaled x
// 1000) uV; SD with n - 1, 0 for one wave; all 0 without waves or without a rate or scale.
WaveStats ComputeStats(const ZoomWaveRecord* w, int32_t n, int32_t rate, int32_t sensitivity, int32_t scaledCal);
// Item 0 amplitude mean, 1 amplitude SD, 2 frequency mean, 3 frequency SD.
float StatItem(const WaveStats& s, int item);

// The frequency and the amplitude of one wave as the graph plots it (amplitude x CalEU / CalVU).
double WaveFrequency(const ZoomWaveRecord& w, int32_t rate);

// ---- the wave view's data ----------------------------------------------------------------------

// What one wave view holds: the segment, and per band the detected waves and their figures.
struct WaveBandSet {
  std::vector<ZoomWaveRecord> waves;  // capacity MaxPeakN once detected
  int32_t capacity = 0;
  bool hasBuffer = false;
  WaveStats stats;
};
struct WaveData {
  std::vector<int16_t> segment;
  int32_t rate = 0, scaledCal = 200, calEU = 50, sensitivity = 0;
  int32_t minPeriodMs = 50, maxPeriodMs = 2000, minAmp = 0, maxAmp = 0;
  int32_t rule = 0, levelDiv = 4;
  uint16_t currentBand = 0;
  WaveBandSet bands[kViewBands];
};
// ZWV_DETECT for the current band: stores rule and divisor, (re)makes the band's buffer of
// capacity maxPeakN, detects and computes the statistics; answers the wave count.
int32_t DetectCurrentBand(WaveData& d, int32_t rule, int32_t levelDiv, int32_t maxPeakN);
int32_t BandCount(const WaveData& d, int band);
void ClearWaves(WaveData& d);

// ---- the analysis driver -----------------------------------------------------------------------

// The wave view as the driver speaks to it (the plug-in window sends the view its messages;
// the native tests give a fake over WaveData).
struct WaveViewPort {
  virtual ~WaveViewPort() = default;
  virtual void SetProp(int prop, int32_t value) = 0;
  virtual void SetLabel(int band, const char* text) = 0;
  virtual void SetSegment(const int16_t* x, int32_t n) = 0;
  virtual void SelectBand(int band) = 0;
  virtual int32_t Detect(int32_t rule, int32_t levelDiv, int32_t maxPeakN) = 0;
  virtual int32_t Count(int band) = 0;
  virtual bool Wave(int32_t i, ZoomWaveRecord& out) = 0;
  virtual float Stat(int band, int item) = 0;
  virtual void Redraw() = 0;
};
struct GraphPort {
  virtual ~GraphPort() = default;
  virtual void SetLabel(int band, const char* text) = 0;
  virtual void SelectBand(int band) = 0;
  virtual void SetCount(int32_t n) = 0;
  virtual void SetPoint(int32_t i, const ZoomWaveRecord& w) = 0;
  virtual void SetAllBands(int on) = 0;
  virtual void SetBandAuto(int band, int on) = 0;
  virtual void SetStat(int band, int item, float v) = 0;
  virtual void SetProp(int prop, int32_t value) = 0;
  virtual void Redraw() = 0;
};

// The part of the plug-in record that the driver reads and writes.
struct ZoomAnalysis {
  ZoomBand* bands;  // kBands
  int32_t mainBand = -1, shownBand = -1;
  uint16_t selBand = 0, showMean = 0, showScale = 0, showMeasure = 0;
  int32_t mag = 1, maxPeakN = 1000;
  float mainFreqMean = 0, mainFreqSD = 0, mainAmpMean = 0, mainAmpSD = 0;
};

// Runs every band that is on over the area of the page; answers the best band (-1 none).
int32_t AnalyzeArea(ZoomAnalysis& a, WaveViewPort& view, const int16_t* page, int32_t samples, int32_t start,
                    int32_t end, int32_t channelRate, int32_t baseRate);
// Hands the detected waves to the graph; with showMain the main band becomes the shown band.
void ShowResults(ZoomAnalysis& a, WaveViewPort& view, GraphPort& graph, bool showMain);
// The view properties that follow the set-up panel.
void PushSettings(const ZoomAnalysis& a, WaveViewPort& view, GraphPort& graph);

// ---- geometry, formats and tables --------------------------------------------------------------

// TrendHeight from a splitter dropped at pos in a client of height h (0 for no height).
int32_t TrendHeightFromDrop(int32_t pos, int32_t height);

struct Box {
  int x = 0, y = 0, cx = 0, cy = 0;
  bool shown = true;
};
struct ZoomLayout {
  Box panel, button, splitter, wave, graph;
  int splitMin = 0, splitMax = 0;
  bool hasPanel = false;
};
// The plug-in window's children for client W x H, panel client width P (0: no panel), button
// height B.
ZoomLayout LayoutZoom(int W, int H, int P, int B, int screenHeight, bool autoGraphHide, int32_t trendHeight);

// Mean and SD texts: type 0 "mean [sd]", type 1 "mean-sd～mean+sd". ampSdFormat is the SD
// format of the amplitude ("%2.2f" in the views, "%3.2f" in the panel and the table).
std::string FreqText(int type, float mean, float sd);
std::string AmpText(int type, float mean, float sd, const char* ampSdFormat);
std::string NoWavesText(int type);

// Where a wave falls in the graph's plot area.
struct PlotArea {
  int left, top, right, bottom;
};
bool PlotPoint(const PlotArea& a, double freq, double amp, int32_t freqMax, int32_t ampMax, int& x, int& y);

// The value menus of the band table: the entries of a column (1 Mode, 3 Level, 4/5 frequency,
// 6/7 amplitude, 8 Auto) and the values they store. Empty for a column without a menu.
struct MenuEntry {
  std::string text;
  int32_t value;
};
std::vector<MenuEntry> BandMenu(int column);
// Writes value into column of bands first..last (rows from 1).
void ApplyBandMenu(ZoomBand* bands, int count, int column, int firstRow, int lastRow, int32_t value);
// The cell text of a band table column, and an edit's text stored into it (false: unchanged).
std::string BandCellText(const ZoomBand& b, int row, int column);
std::string BandEditText(const ZoomBand& b, int column);
bool StoreBandEdit(ZoomBand& b, int column, const char* text);

// The component table of the report: tab-ended cells, CR LF lines; rows = 4 + bands on.
std::string ComponentTable(const ZoomBand* bands, int32_t mainBand);
int CountTableRows(const std::string& table);
// The page-wave grid step: the base rate up to 30 s pages, ten times it beyond.
int32_t PageGridValue(int32_t pageTime, int32_t baseRate);
// The channels a page-wave report draws: neither OFF (0) nor EVENT (1).
bool PageWaveChannel(int signalType);

// ---- the views' cached pictures ---------------------------------------------------------------

// The pictures a zoom view keeps between paints, each built from the one before it: the
// background (fill, grids and scale texts), the composite (the background with the trace or
// points, the wave marks and the mean texts) and the last (the composite with the measuring
// cursors, as last shown). A paint builds again only what was dropped: a cursor move drops the
// last alone, so that only the cursor layer is drawn again.
enum ViewPicture : int { kPictureBackground = 0, kPictureComposite = 1, kPictureLast = 2, kPictures = 3 };
struct ViewPictures {
  bool built[kPictures] = {};
  // The redraw message's level: 0 drops every picture, 1 the composite ones (composite and
  // last), 2 only the last; any other level drops every picture.
  void Drop(int level);
  // The first picture a paint has to build (kPictures when every one stands).
  int FirstToBuild() const;
  void BuiltAll();
};

// ---- fitting texts into the views ------------------------------------------------------------

// The graph's legend: three columns of two bands each in the top margin, each a line and the
// labels after it. The usual places are fixed shares of the plot width (lines from 60, 73 and
// 86 % for 3 %, labels at 65, 78 and 91 %); where a column's widest label would run into the next
// column (or past the view's right edge), the columns are packed from the right edge instead,
// each line as long as before and each label as wide as its widest text. Where even packed they
// would reach left of minLeft (the end of the texts in the same lines), fits is false and the
// usual places are given (the labels cut there, never drawn over the texts): the caller then
// takes a smaller font.
struct LegendColumn {
  int lineLeft, lineRight, textLeft, textRight;
};
struct LegendLayout {
  LegendColumn columns[3];
  bool fits;
};
LegendLayout PlaceLegend(int plotLeft, int plotWidth, int right, int minLeft, const int widest[3], int gap);

// The result table's columns for a table from left, width wide: "Band" 49 pixels, "n" 25 and
// the frequency and amplitude sharing the rest in halves. A band label wider than its cell (less
// 2 pixels each side) widens the band column by what it lacks, taken from the two value columns
// as far as their widest text (valueNeed, with its margins) leaves them room; labelFits is false
// when that is not enough, and the caller takes a smaller font for the labels.
struct ResultColumns {
  int x1, x2, x3, half;
  bool labelFits;
};
ResultColumns PlaceResultColumns(int left, int width, int labelNeed, int valueNeed);

}  // namespace loupe
