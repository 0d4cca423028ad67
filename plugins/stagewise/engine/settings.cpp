// "STAGEWISE.INI", the measure window's keys and the record's write-back.
#include "plugins/stagewise/engine/settings.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/inifile.h"
#include "platform/mbcs.h"
#include "plugins/stagewise/engine/condfile.h"
#include "plugins/stagewise/engine/numbers.h"
#include "plugins/stagewise/engine/profile.h"

namespace stagewise {
namespace {

constexpr const char* kInitial = "INITIAL";
constexpr const char* kMeasWnd = "MEASWND";

// ---- section INITIAL ---------------------------------------------------------------------

using InitialKey = NumberKey<AUTOSTAGEINFO>;
using I = AUTOSTAGEINFO;
// The numbers of section INITIAL in the order they are written back. AutoChExtendSw is read
// only; the three paths are written between BarGraphHeight and AutoChSearchSw.
const InitialKey kInitialNumbers[] = {
    {"EpochTime", nullptr, &I::epochTime, 20},          {"PreviewPrint", &I::PreviewPrint, nullptr, 1},
    {"BarGraphHeight", nullptr, &I::BarGraphHeight, 60}, {"AutoChSearchSw", &I::AutoChSearchSw, nullptr, 1},
    {"AutoSetupEpoch", nullptr, &I::AutoSetupEpoch, 10}, {"AutoNotchSw", &I::AutoNotchSw, nullptr, 1},
    {"AutoEMGFilterSw", &I::AutoEMGFilterSw, nullptr, 1},
};
struct InitialPath {
  const char* name;
  char (AUTOSTAGEINFO::*field)[kPathSize];
};
const InitialPath kInitialPaths[] = {
    {"LoadScoreFilePath", &I::LoadScoreFilePath}, {"CSVFile", &I::CSVFile}, {"EpochCSVFile", &I::EpochCSVFile}};

void ReadPath(const char* key, char (&out)[kPathSize], const char* path) {
  plat::IniGetString(kInitial, key, "", out, kPathSize, path);
  out[plat::BoundedLength932(out, kPathSize - 1)] = '\0';
}

void WriteInitial(plat::IniSave& save, const AUTOSTAGEINFO& info) {
  for (int i = 0; i < 3; ++i) WriteNumber(save, info, kInitialNumbers[i], kInitial, false);
  for (const InitialPath& p : kInitialPaths) save.Write(kInitial, p.name, info.*p.field);
  for (size_t i = 3; i < std::size(kInitialNumbers); ++i) WriteNumber(save, info, kInitialNumbers[i], kInitial, false);
  save.WriteInt(kInitial, "AutoCondExtend", info.AutoCondExtend);
}

// ---- section MEASWND ---------------------------------------------------------------------

struct MeasKey {
  const char* name;
  int32_t MeasWndSettings::*field;
  int32_t def;
};
using M = MeasWndSettings;
const MeasKey kMeasKeys[] = {
    {"WndAutoSw", &M::WndAutoSw, 1},     {"ShowTimeAreaSw", &M::ShowTimeAreaSw, 1},
    {"ShowMeasParaSw", &M::ShowMeasParaSw, 1}, {"JudgeType", &M::JudgeType, 2},
    {"HFFFilterSw", &M::HFFFilterSw, 1}, {"HFFFilter", &M::HFFFilter, 15},
    {"LowLevel", &M::LowLevel, 35},      {"DetectLevel", &M::DetectLevel, 75},
    {"LowFreq", &M::LowFreq, 500},       {"HighFreq", &M::HighFreq, 2500},
    {"WndHeight", &M::WndHeight, 25},    {"MonMag1", &M::MonMag1, 1},
    {"MonMag2", &M::MonMag2, 1},         {"ScaleLevel", &M::ScaleLevel, 75},
};

// ---- trends ------------------------------------------------------------------------------

constexpr const char* kAnalysis = "ANALYSIS";
constexpr int16_t kDefaultUseTrend = 6;
constexpr int32_t kDefaultViewTime = 480;
constexpr int32_t kDefaultDivTime = 1000;

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }
const uint32_t kTrendColour[6] = {Rgb(128, 128, 128), Rgb(0, 255, 0),   Rgb(0, 0, 255),
                                  Rgb(255, 0, 255),   Rgb(0, 255, 0),   Rgb(0, 0, 255)};

// A scale list of more than 2 characters fills the scales from the first on, as signed 16-bit
// values (a written -50 reads back -50); the scales it does not give keep their value.
void ReadScales(const char* section, const char* key, int32_t (&scale)[kTrendScales], const char* path) {
  char text[256];
  plat::IniGetString(section, key, "", text, sizeof text, path);
  if (std::strlen(text) <= 2) return;
  int16_t v[kTrendScales];
  const int32_t n = ParseNumbers(text, v, kTrendScales);
  for (int32_t i = 0; i < n; ++i) scale[i] = v[i];
}

void WriteScales(plat::IniSave& save, const char* section, const char* key, const int32_t (&scale)[kTrendScales]) {
  std::string text;
  char one[16];
  for (int32_t v : scale) {
    std::snprintf(one, sizeof one, "%i,", v);
    text += one;
  }
  save.Write(section, key, text.c_str());
}

void GraphSection(char (&out)[24], int n) { std::snprintf(out, sizeof out, "GRAPH%i", n + 1); }

void WriteTrendSections(plat::IniSave& save, const AUTOSTAGEINFO& info) {
  save.WriteInt(kAnalysis, "UseTrend", info.UseTrend);
  save.WriteInt(kAnalysis, "ViewTime", info.trendViewTime);
  char section[24];
  for (int n = 0; n < kStoredTrends; ++n) {
    const AUTOSTAGETREND& t = info.trend[n];
    GraphSection(section, n);
    save.WriteInt(section, "Mode", t.Mode);
    save.WriteInt(section, "AnalyType", t.AnalyType);
    save.WriteInt(section, "DivTime", t.DivTime);
    save.WriteInt(section, "SelSignal", t.SelSignal);
    save.Write(section, "SelLabel", t.SelLabel);
    save.Write(section, "Label", t.Label);
    WriteScales(save, section, "MinScale", t.MinScale);
    WriteScales(save, section, "MaxScale", t.MaxScale);
  }
}

}  // namespace

bool SetSettingsFolder(AUTOSTAGEINFO& info, const char* folder) {
  const bool ok = JoinFolder(info.settingsFolder, folder, "") &&
                  JoinFolder(info.stagewiseIni, info.settingsFolder, "STAGEWISE.INI") &&
                  JoinFolder(info.hypnologIni, info.settingsFolder, "HYPNOLOG.INI") &&
                  JoinFolder(info.conditionFile, info.settingsFolder, "NHYPAUTO.INF") &&
                  JoinFolder(info.scoreLoadInf, info.settingsFolder, "SCORELOAD.INF");
  if (!ok)
    info.settingsFolder[0] = info.stagewiseIni[0] = info.hypnologIni[0] = info.conditionFile[0] =
        info.scoreLoadInf[0] = '\0';
  return ok;
}

void ReadStageSettings(AUTOSTAGEINFO& info) {
  plat::IniReadScope readOnce;  // dozens of keys of one file
  const char* ini = info.stagewiseIni;
  for (const InitialKey& k : kInitialNumbers) ReadNumber(info, k, kInitial, ini);
  // The epoch length divides every time of the night until the hypnogram gives its own.
  if (info.epochTime < 1) info.epochTime = 20;
  info.AutoChExtendSw = ProfileInt16(kInitial, "AutoChExtendSw", 0, ini);
  info.AutoCondExtend = static_cast<uint16_t>(ProfileInt(kInitial, "AutoCondExtend", 0, ini));
  for (const InitialPath& p : kInitialPaths) ReadPath(p.name, info.*p.field, ini);

  const char* layout = info.reportLayoutFile;
  info.meas = MeasWndSettings{};
  info.meas.MeasWndEnable = ProfileInt(kMeasWnd, "MeasWndEnable", 0, layout);
  if (info.meas.MeasWndEnable == 0) return;
  for (const MeasKey& k : kMeasKeys) info.meas.*k.field = ProfileInt(kMeasWnd, k.name, k.def, layout);
}

void ReadTrendSettings(AUTOSTAGEINFO& info) {
  plat::IniReadScope readOnce;  // dozens of keys of one file
  const char* ini = info.stagewiseIni;
  // Only the 16 stored graphs can be shown.
  const int32_t use = ProfileInt(kAnalysis, "UseTrend", kDefaultUseTrend, ini);
  info.UseTrend = static_cast<int16_t>(use < 0 ? 0 : use > kStoredTrends ? kStoredTrends : use);
  info.trendViewTime = ProfileInt(kAnalysis, "ViewTime", kDefaultViewTime, ini);
  if (info.trendViewTime < 1) info.trendViewTime = kDefaultViewTime;  // a divisor of the view
  char section[24];
  for (int n = 0; n < kStoredTrends; ++n) {
    AUTOSTAGETREND& t = info.trend[n];
    GraphSection(section, n);
    // The kind and the analysis type choose drawing and a scale each: an unknown one is none.
    t.Mode = ProfileInt16(section, "Mode", TREND_NONE, ini);
    if (t.Mode < 0 || t.Mode > kLastTrendKind) t.Mode = TREND_NONE;
    t.AnalyType = ProfileInt16(section, "AnalyType", 0, ini);
    if (t.AnalyType < 0 || t.AnalyType > kLastAnalysisType) t.AnalyType = 0;
    t.AnalyType = TrendTypeWithValues(t.Mode, t.AnalyType);
    t.DivTime = ProfileInt(section, "DivTime", kDefaultDivTime, ini);
    if (t.DivTime < 1) t.DivTime = kDefaultDivTime;  // divides the night into points
    t.SelSignal = ProfileInt16(section, "SelSignal", 3, ini);
    ProfileText(section, "SelLabel", "", t.SelLabel, ini);
    ProfileText(section, "Label", "", t.Label, ini);
    ReadScales(section, "MinScale", t.MinScale, ini);
    for (int32_t& v : t.MaxScale) v = 100;
    ReadScales(section, "MaxScale", t.MaxScale, ini);
    for (int c = 0; c < 6; ++c) t.Colour[c] = kTrendColour[c];
  }
}

bool WriteTrendSettings(const AUTOSTAGEINFO& info) {
  plat::IniSave save(info.stagewiseIni);
  WriteTrendSections(save, info);
  return save.Commit();
}

int32_t SaveAutoStageSettings(std::unique_ptr<AUTOSTAGEINFO> record, StageServices& services) {
  if (!record || record->closing_) return 0;
  AUTOSTAGEINFO& info = *record;

  // What the record holds goes first, in the order it was built on.
  for (AUTOSTAGECHANNEL& c : info.channel) {
    c.Page = {};
    c.PageSamples = 0;
  }
  for (AUTOSTAGESLOT& s : info.slot) {
    if (s.Filter) services.DeleteFilter(s.Filter);
    if (s.Spectrum) services.DeleteSpectrum(s.Spectrum);
    s.Filter = s.Spectrum = nullptr;
    for (int k = 0; k < kComponentPlaces; ++k) s.CompCapacity[k] = s.CompCount[k] = 0;
  }
  for (AUTOSTAGETREND& t : info.trend) {
    t.Points = {};
    t.PointCapacity = t.PointCount = 0;
  }
  info.epochCapacity = info.epochHighWater = info.epochNext = 0;
  if (info.measFilter) services.DeleteFilter(info.measFilter);
  info.measFilter = nullptr;
  info.measPage = {};

  // Then the settings, each file in one save; a file that could not be saved is reported and
  // counted in the answer.
  int32_t failed = 0;
  // (A record that never had its settings folder has no files to save.)
  const auto saved = [&](bool ok, const char* path) {
    if (ok || !path[0]) return;
    ++failed;
    services.SaveFailed(path);
  };
  plat::IniSave stagewise(info.stagewiseIni);
  WriteInitial(stagewise, info);
  if (info.meas.MeasWndEnable != 0) {
    plat::IniSave layout(info.reportLayoutFile);
    for (const MeasKey& k : kMeasKeys) layout.WriteInt(kMeasWnd, k.name, info.meas.*k.field);
    saved(layout.Commit(), info.reportLayoutFile);
  }
  saved(WriteAnalysisCondition(info, kCondEverything), info.conditionFile);
  WriteTrendSections(stagewise, info);
  saved(stagewise.Commit(), info.stagewiseIni);
  if (info.helpFile[0]) services.QuitHelp(info.helpFile);

  // A borrower still inside a message keeps the emptied record until its lock goes.
  if (info.locks_ > 0) {
    info.closing_ = true;
    record.release();
  }
  return failed;
}

}  // namespace stagewise
