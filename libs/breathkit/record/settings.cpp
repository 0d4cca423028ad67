// The BASEINFO section of the plug-in's settings file, and the stage class table.
#include <cstring>
#include <string>

#include "hypport.h"
#include "platform/inifile.h"
#include "record.h"
#include "textfmt.h"

namespace breathkit {
namespace {

// Moves analysis settings between the record and one section of an ini file. Loading walks a table
// of keys with their defaults and target fields, fills the stage class tables, and resets view and
// trend options to fixed values. Saving writes a smaller set of keys and commits only when each
// write succeeded. The exported calls resolve the handle first; load and save fall back on the
// record's own path when given none, and a third call takes the stage classes from a hypnogram
// instead.
constexpr const char* kBase = "BASEINFO";

// One key of the section: its default and where it goes (16-bit fields keep the low word).
struct Key {
  const char* name;
  int32_t def;
  // Exactly one of wide and narrow is set in a row: the reader tests wide and otherwise calls
  // narrow unchecked.
  int32_t* (*wide)(RESPINFO&);
  int16_t* (*narrow)(RESPINFO&);
};

// Each macro supplies both pointers, in member order, so a row cannot forget the null one.
#define WIDE(expr) [](RESPINFO& r) -> int32_t* { return &(expr); }, nullptr
#define NARROW(expr) nullptr, [](RESPINFO& r) -> int16_t* { return &(expr); }
const Key kKeys[] = {
    {"DivTime", 200, WIDE(r.divTime)},
    {"DividChar", 2, NARROW(r.dividChar)},
    {"ApneaTime", 5, WIDE(r.apneaTime)},
    {"HypoTime", 5, WIDE(r.hypoTime)},
    {"ArousalTime", 3, WIDE(r.arousalTime)},
    {"ApneaAlarm", 15, WIDE(r.apneaAlarm)},
    {"DetectMaxTime", 120, WIDE(r.detectMaxTime)},
    {"SaO2LimitLevel", 30, WIDE(r.sao2LimitLevel)},
    {"SaO2DevLowcut", 50, WIDE(r.sao2DevLowcut)},
    {"SaO2DevTimeout", 40, WIDE(r.sao2DevTimeout)},
    {"SaO2BoderA", 20, WIDE(r.sao2BoderA)},
    {"SaO2BoderB", 250, WIDE(r.sao2BoderB)},
    {"SaO2DelAWakeMode", 1, NARROW(r.sao2DelAwakeMode)},
    {"EMGTrendAWRej", 1, WIDE(r.emgAwakeReject)},
    {"HRParaDetectLevel", 800, WIDE(r.hrParaDetectLevel)},
    {"HRParaPreTime", 70, WIDE(r.hrParaPreTime)},
    {"HRParaPostTime", 10, WIDE(r.hrParaPostTime)},
    {"FFTScaleFreq", 30, WIDE(r.fftScaleFreq)},
};
#undef WIDE
#undef NARROW

constexpr int16_t kStageClasses[10] = {0, 0, 2, 1, 1, 1, 1, 0, 2, 0};
// Differs from the table above only at index 1, which is 1 here and 0 there.
constexpr int16_t kPlmStageClasses[10] = {0, 1, 2, 1, 1, 1, 1, 0, 2, 0};

int32_t ReadInt(const char* key, int32_t def, const char* path) {
  return int32_t(plat::IniGetInt(kBase, key, def, path));
}

}  // namespace

void ReadBaseInfo(RESPINFO& r, const char* path) {
  plat::IniReadScope readOnce;  // dozens of keys of one file
  // Without a path nothing is changed, not even to the defaults, so DivTime may stay unusable.
  if (!path || !*path) return;
  for (const Key& k : kKeys) {
    const int32_t v = ReadInt(k.name, k.def, path);
    if (k.wide) *k.wide(r) = v;
    else *k.narrow(r) = int16_t(v);
  }
  // Every conversion into code points divides by DivTime: a file that holds no usable one
  // gives the default instead.
  if (!ValidDivTime(r.divTime)) r.divTime = 200;
  for (int i = 0; i < 10; ++i) {
    const std::string rem = "ScoreREMSel" + std::to_string(i);
    const std::string plm = "ScorePLMsSel" + std::to_string(i);
    r.stageClass[i] = int16_t(ReadInt(rem.c_str(), kStageClasses[i], path));
    r.plmStageClass[i] = int16_t(ReadInt(plm.c_str(), kPlmStageClasses[i], path));
  }
  // This and the assignments below do not come from the file, so reloading settings on a record in
  // use also discards its channel choices and view options.
  for (int32_t& c : r.channels) c = -1;
  r.sao2Smooth = 1;
  r.respTrendType = 0;
  r.showArousal = 1;
  r.showCursor = 1;
  r.viewMinutes = 480;
  r.dsaLowEdge = 30;
  r.fftOption = 0;
  SetTrendDefaults(r);
  CopyText(r.eventFileTitle, sizeof r.eventFileTitle, "Resp Apnea/Hypopnea Data");
  CopyText(r.trendFileTitle, sizeof r.trendFileTitle, "Resp Trend Data");
}

bool WriteBaseInfo(const RESPINFO& r, const char* path) {
  if (!path || !*path) return false;
  // Only these eight keys are saved; the stage classes are not among them. DividChar goes out
  // unsigned, so -1 is written as 65535 and narrows back to -1 when read.
  struct Written {
    const char* key;
    int32_t value;
  } const keys[] = {
      {"DivTime", r.divTime},         {"DividChar", uint16_t(r.dividChar)},
      {"ApneaTime", r.apneaTime},     {"HypoTime", r.hypoTime},
      {"ArousalTime", r.arousalTime}, {"ApneaAlarm", r.apneaAlarm},
      {"EMGTrendAWRej", r.emgAwakeReject}, {"FFTScaleFreq", r.fftScaleFreq},
  };
  plat::IniSave save(path);
  bool ok = true;
  // The first failed write stops the rest, and Commit is then never reached.
  for (const Written& k : keys) ok = ok && save.Write(kBase, k.key, fmt::Format("%i", {k.value}).c_str());
  return ok && save.Commit();
}

void TakeStageClasses(RESPINFO& r, const HypnogramPort& hyp) {
  // Class 0 is fixed rather than asked of the hypnogram, and plmStageClass keeps its values.
  r.stageClass[0] = 0;
  for (int i = 1; i < 10; ++i) r.stageClass[i] = int16_t(hyp.StageClass(i));
}

}  // namespace breathkit

using namespace breathkit;

extern "C" {

int32_t WINAPI BRKITLoadBaseInfo(HRESPINFO h, const char* path) {
  RESPINFO* r = Lock(h);
  if (!r) return 0;
  if (path && strnlen(path, kPathField) >= kPathField) return 0;
  // A path passed in is used for this load only and does not replace iniPath.
  ReadBaseInfo(*r, path ? path : r->iniPath);
  return 1;
}

int32_t WINAPI BRKITSaveBaseInfo(HRESPINFO h, const char* path) {
  RESPINFO* r = Lock(h);
  if (!r) return 0;
  return WriteBaseInfo(*r, path ? path : r->iniPath) ? 1 : 0;
}

int32_t WINAPI BRKITSetStageTrendHandle(HRESPINFO h, HHYPINFO hypnogram) {
  RESPINFO* r = Lock(h);
  if (!r) return 0;
  r->hypnogram = hypnogram;
  // The classes are copied now, so a later load of the settings overwrites them with the file's
  // values or defaults.
  TakeStageClasses(*r, SleepchartPort(hypnogram));
  return 1;
}

}  // extern "C"
