#include "plugins/sleepscorer/hypnolog.h"

#include <cstdio>
#include <cstring>

#include "libs/scoreload/scoreload.h"
#include "platform/file.h"
#include "platform/inifile.h"
#include "platform/mbcs.h"

namespace sleepscorer {

namespace {

constexpr char kInitial[] = "INITIAL";

struct Key {
  const char* name;
  int32_t def;
  int32_t ScorerSettings::*field;
};
// In the order in which they are written back.
const Key kKeys[] = {
    {"TrendHeight", 50, &ScorerSettings::trendHeight},     {"TrendWidth", 75, &ScorerSettings::trendWidth},
    {"MaxEpoch", 4320, &ScorerSettings::maxEpoch},         {"EpochTime", 20, &ScorerSettings::epochTime},
    {"PreviewPrint", 1, &ScorerSettings::previewPrint},    {"ReportTextMode", 0, &ScorerSettings::reportTextMode},
    {"NonScoreSPTSw", 0, &ScorerSettings::nonScoreSpt},    {"AutoPanelHide", 0, &ScorerSettings::autoPanelHide},
    {"LastChgEpochSw", 0, &ScorerSettings::lastChgEpoch},  {"ShowUpdateMarkSw", 0, &ScorerSettings::showUpdateMark},
    {"AutoUpdateFile", 1, &ScorerSettings::autoUpdateFile}, {"WriteMaskOFF", 0, &ScorerSettings::writeMaskOff},
    {"InitScoreType", 0, &ScorerSettings::initScoreType},
};

struct TextKey {
  const char* name;
  char (ScorerSettings::*field)[kSettingsPathSize];
};
const TextKey kPaths[] = {{"TextFile", &ScorerSettings::textFile}, {"CSVFile", &ScorerSettings::csvFile}};
const TextKey kLoadPath{"LoadScoreFilePath", &ScorerSettings::loadScoreFilePath};

void ReadPath(const TextKey& k, ScorerSettings& s, const char* path) {
  char text[kSettingsPathSize];
  plat::IniGetString(kInitial, k.name, "", text, sizeof text, path);
  plat::CopyText932(s.*k.field, kSettingsPathSize, text);
}

}  // namespace

void ReadScorerSettings(ScorerSettings& s, const char* path, const char* scoreLoad) {
  for (const Key& k : kKeys) s.*k.field = static_cast<int32_t>(plat::IniGetInt(kInitial, k.name, k.def, path));
  // Shares outside 1-99 percent would put a column outside the window.
  if (s.trendHeight < 1 || s.trendHeight > 99) s.trendHeight = 50;
  if (s.trendWidth < 1 || s.trendWidth > 99) s.trendWidth = 75;
  if (s.initScoreType < 0 || s.initScoreType > 3) s.initScoreType = 0;
  for (const TextKey& k : kPaths) ReadPath(k, s, path);
  s.scoreLoadEnable = scoreLoad && scoreload::ImportEnabled(scoreLoad) ? 1 : 0;
  s.txLoadType = 0;
  s.loadScoreFilePath[0] = 0;
  if (s.scoreLoadEnable) {
    s.txLoadType = scoreload::ReadLoadType(scoreLoad);
    ReadPath(kLoadPath, s, path);
  }
}

bool WriteScorerSettings(const ScorerSettings& s, const char* path, const char* scoreLoad) {
  const bool withImport = s.scoreLoadEnable && scoreLoad;
  plat::IniSave save(path);
  for (const Key& k : kKeys) {
    char v[16];
    std::snprintf(v, sizeof v, "%i", s.*k.field);
    save.Write(kInitial, k.name, v);
  }
  for (const TextKey& k : kPaths) save.Write(kInitial, k.name, s.*k.field);
  if (withImport) save.Write(kInitial, kLoadPath.name, s.loadScoreFilePath);
  if (!withImport) return save.Commit();
  // Both files or neither: SCORELOAD.INF first, put back when HYPNOLOG.INI then fails.
  plat::FileSnapshot before(scoreLoad);
  if (!scoreload::WriteLoadType(s.txLoadType, scoreLoad)) return false;
  if (save.Commit()) return true;
  before.PutBack();
  return false;
}

bool ReadMultiScore(const char* hypnoOpt) { return plat::IniGetInt(kInitial, "ScoreOption", 0, hypnoOpt) != 0; }

const char* StandardFile(int type) {
  static const char* const kFiles[kStandards] = {"NHYPVIEW.INF", "NHYPVIEW2.INF", "NHYPVIEW3.INF", "NHYPVIEW4.INF"};
  return kFiles[type >= 0 && type < kStandards ? type : 0];
}

}  // namespace sleepscorer
