// Reading and writing the analysis condition file, group by group.
#include "platform/inifile.h"
#include "plugins/stagewise/engine/condfile.h"

#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "plugins/stagewise/engine/profile.h"

namespace stagewise {
namespace {

// ---- component sections ------------------------------------------------------------------

const char* const kCompSection[kComponents] = {"ALPHABAND", "DELTABAND", "SPINDLEBAND",
                                               "THETABAND", "EMGBAND",   "EOGBAND",
                                               "KCOMPBAND", "EEGEMGBAND", "EOGEMGBAND"};
const char* const kCompLabel[kComponents] = {"Alpha", "Delta", "Spindle", "Theta",  "EMG",
                                             "EOG",   "K-Comp", "EEG-EMG", "EOG-EMG"};

// How a section carries a key: not at all, read and written, only read (factory or hand
// edited values the program never writes back), or only written.
enum Access : uint8_t { NO, RW, RO, WO };
struct Cell {
  Access access;
  int32_t def;
};
#define X {NO, 0}
#define R(v) {RO, v}
#define W(v) {WO, v}

// One key of the component sections, in the order of the sections' keys. The columns are the
// components: Alpha, Delta, Spindle, Theta, EMG, REMs (EOGBAND), K-Complex, EEG-EMG, EOG-EMG.
// The defaults are the same for the standard section and its presets.
struct CompKey {
  const char* name;
  int16_t AUTOSTAGECOMPCOND::*i16;
  int32_t AUTOSTAGECOMPCOND::*i32;
  Cell cell[kComponents];
};
using C = AUTOSTAGECOMPCOND;
const CompKey kCompKeys[] = {
    {"Enable", &C::Enable, nullptr, {{RW, 1}, {RW, 1}, {RW, 1}, {RW, 1}, {RW, 1}, {RW, 1}, {RW, 1}, {RW, 1}, {RW, 1}}},
    {"Color", &C::Color, nullptr, {{RW, 1}, {RW, 4}, {RW, 3}, {RW, 2}, {RW, 0}, {RW, 6}, {RW, 5}, {RW, 0}, {RW, 0}}},
    {"FilterSw", &C::FilterSw, nullptr, {{RW, 1}, {RW, 1}, {RW, 1}, {RW, 1}, {RW, 1}, {RW, 1}, {RW, 1}, {RW, 1}, {RW, 1}}},
    {"WaveN", nullptr, &C::WaveN, {{RW, 10}, {RW, 1}, {RW, 6}, {RW, 5}, {RW, 0}, X, {RW, 0}, {RW, 0}, X}},
    {"Angle", nullptr, &C::Angle, {X, X, X, X, X, {RW, 30}, X, X, X}},
    {"PhaseDelay", nullptr, &C::PhaseDelay, {X, X, X, X, X, {RW, 50}, X, X, X}},
    {"MinDur", nullptr, &C::MinDur, {{RW, 1000}, {RW, 1500}, {RW, 500}, {RW, 1500}, {RW, 300}, {RW, 40}, {RW, 500}, {RW, 500}, X}},
    {"MaxDur", nullptr, &C::MaxDur, {{RW, 20000}, {RW, 20000}, {RW, 2000}, {RW, 10000}, {RW, 20000}, {RW, 250}, {RW, 1500}, {RW, 20000}, X}},
    {"MinLevel", nullptr, &C::MinLevel, {{RW, 15}, {RW, 60}, {RW, 10}, {RW, 20}, {RW, 30}, {RW, 40}, {RW, 200}, {RW, 20}, {RW, 0}}},
    {"MaxLevel", nullptr, &C::MaxLevel, {{RW, 150}, {RW, 500}, {RW, 60}, {RW, 200}, {RW, 2000}, {RW, 200}, {RW, 700}, {RW, 2000}, {RW, 10}}},
    {"MinFreq", nullptr, &C::MinFreq, {{RW, 800}, {RW, 50}, {RW, 1200}, {RW, 400}, {RW, 500}, {RW, 1000}, {RW, 100}, {RW, 0}, X}},
    {"MaxFreq", nullptr, &C::MaxFreq, {{RW, 1300}, {RW, 300}, {RW, 1700}, {RW, 900}, {RW, 5000}, {RW, 2500}, {RW, 200}, {RW, 0}, X}},
    {"MinFilter", nullptr, &C::MinFilter, {{RW, 800}, {RW, 80}, {RW, 1100}, {RW, 400}, {RW, 500}, {RW, 300}, {RW, 100}, {RW, 3000}, {RW, 1000}}},
    {"MaxFilter", nullptr, &C::MaxFilter, {{RW, 1300}, {RW, 350}, {RW, 1800}, {RW, 900}, {RW, 5000}, {RW, 3000}, {RW, 250}, {RW, 8000}, {RW, 2000}}},
    {"ContHFF", nullptr, &C::ContHFF, {R(3000), R(3000), R(3000), R(3000), X, R(3000), R(3000), X, X}},
    {"RankMinLevel", nullptr, &C::RankMinLevel, {{RW, 20}, {RW, 70}, {RW, 15}, {RW, 50}, {RW, 30}, {RW, 30}, {RW, 100}, {RW, 50}, {RW, 2}}},
    {"RankMaxLevel", nullptr, &C::RankMaxLevel, {{RW, 200}, {RW, 400}, {RW, 70}, {RW, 300}, {RW, 2000}, {RW, 300}, {RW, 1000}, {RW, 100}, {RW, 100}}},
    {"RankMinFreq", nullptr, &C::RankMinFreq, {{RW, 700}, {RW, 50}, {RW, 1200}, {RW, 300}, W(0), {RW, 40}, {RW, 500}, W(0), X}},
    {"RankMaxFreq", nullptr, &C::RankMaxFreq, {{RW, 1100}, {RW, 300}, {RW, 1800}, {RW, 700}, W(0), {RW, 200}, {RW, 1500}, W(0), X}},
    {"ScaleMinLevel", nullptr, &C::ScaleMinLevel, {R(0), R(0), R(0), R(0), R(0), R(0), R(0), R(0), R(0)}},
    {"ScaleMaxLevel", nullptr, &C::ScaleMaxLevel, {R(150), R(300), R(100), R(150), R(60), R(250), R(400), R(100), R(30)}},
    {"ScaleMinFreq", nullptr, &C::ScaleMinFreq, {R(0), R(0), R(0), R(0), X, R(0), R(0), X, X}},
    {"ScaleMaxFreq", nullptr, &C::ScaleMaxFreq, {R(2000), R(400), R(2000), R(1000), X, R(400), R(2000), X, X}},
};
#undef X
#undef R
#undef W

bool Reads(Access a) { return a == RW || a == RO; }
bool Writes(Access a) { return a == RW || a == WO; }

// Section name of a component with the group's suffix ("" for the standard section).
void SectionName(char (&out)[24], int comp, const char* suffix) {
  std::snprintf(out, sizeof out, "%s%s", kCompSection[comp], suffix);
}

void ReadComponent(AUTOSTAGECOMPCOND& c, int comp, const char* suffix, const char* path) {
  char section[24];
  SectionName(section, comp, suffix);
  for (const CompKey& k : kCompKeys) {
    const Cell& cell = k.cell[comp];
    if (!Reads(cell.access)) continue;
    if (k.i16)
      c.*k.i16 = ProfileInt16(section, k.name, cell.def, path);
    else
      c.*k.i32 = ProfileInt(section, k.name, cell.def, path);
  }
  ProfileText(section, "Label", kCompLabel[comp], c.Label, path);
}

void WriteComponent(plat::IniSave& save, const AUTOSTAGECOMPCOND& c, int comp, const char* suffix) {
  char section[24];
  SectionName(section, comp, suffix);
  for (const CompKey& k : kCompKeys) {
    if (!Writes(k.cell[comp].access)) continue;
    if (k.i16)
      WriteProfileUint16(save, section, k.name, c.*k.i16);
    else
      save.WriteInt(section, k.name, c.*k.i32);
  }
  save.Write(section, "Label", c.Label);
}

// ---- the mask ----------------------------------------------------------------------------

// Suffix of a group's sections by its nibble, nullptr when the group is skipped.
const char* GroupSuffix(uint16_t mask, CondGroup group) {
  switch ((mask >> (4 * group)) & 0xF) {
    case 0: return nullptr;
    case 1: return "_S";
    case 2: return "_M";
    case 3: return "_B";
    default: return "";
  }
}

bool Everything(uint16_t mask) { return (mask & 0x0FFF) == kCondEverything; }
bool Bands(uint16_t mask) { return Everything(mask) || (mask & 0xF000) != 0; }

// The components of each group in the order the file is read and written. The EEG-EMG and
// EOG-EMG sections come after the EOG group, each with its epoch levels.
const int kEEGComps[] = {COMP_ALPHA, COMP_THETA, COMP_SPINDLE, COMP_DELTA, COMP_KCOMPLEX};

// ---- ANALYSIS, SINGALLABEL, FFT bands, SCOREJUDGE -----------------------------------------

using JudgeKey = NumberKey<AUTOSTAGEJUDGE>;
using J = AUTOSTAGEJUDGE;
// Section SCOREJUDGE after its thresholds, in the file's order.
const JudgeKey kJudgeKeys[] = {
    {"EasyEEGLevel", &J::EasyEEGLevel, nullptr, 1},   {"EasyEMGLevel", &J::EasyEMGLevel, nullptr, 1},
    {"EasyEOGLevel", &J::EasyEOGLevel, nullptr, 1},   {"AutoSleepOnset", &J::AutoSleepOnset, nullptr, 0},
    {"REMEMGLevelSel", &J::REMEMGLevelSel, nullptr, 50}, {"EasySetType", &J::EasySetType, nullptr, 0},
    {"WMWCheck", &J::WMWCheck, nullptr, 1},           {"MWCheck", &J::MWCheck, nullptr, 0},
    {"MWMCheck", &J::MWMCheck, nullptr, 1},           {"W1WCheck", &J::W1WCheck, nullptr, 1},
    {"W2WCheck", &J::W2WCheck, nullptr, 1},           {"MRMCheck", &J::MRMCheck, nullptr, 1},
    {"M1MCheck", &J::M1MCheck, nullptr, 1},           {"WRWCheck", &J::WRWCheck, nullptr, 1},
    {"2WCheck", &J::Check2W, nullptr, 1},             {"RWRCheck", &J::RWRCheck, nullptr, 0},
    {"212Check", &J::Check212, nullptr, 0},           {"434Check", &J::Check434, nullptr, 0},
    {"REMMinInterval", nullptr, &J::REMMinInterval, 60}, {"REMInsInterval", nullptr, &J::REMInsInterval, 900},
    {"SpindleSens", nullptr, &J::SpindleSens, 0},     {"AlphaTimeSens", nullptr, &J::AlphaTimeSens, 10},
    {"AlphaCountSens", nullptr, &J::AlphaCountSens, 100}, {"EMGHistMaxVal", nullptr, &J::EMGHistMaxVal, 100},
    {"EEGEdgePercent", nullptr, &J::EEGEdgePercent, 95}, {"EEGEdgeFreq", nullptr, &J::EEGEdgeFreq, 2100},
    {"EdgeMinRangeFreq", nullptr, &J::EdgeMinRangeFreq, 20}, {"EdgeMaxRangeFreq", nullptr, &J::EdgeMaxRangeFreq, 3000},
    {"RetryAutoLevelSw", &J::RetryAutoLevelSw, nullptr, 1},
};
// The judgement keys the program writes back, in this order; the others are the file's.
const char* const kJudgeWritten[] = {"EasyEEGLevel", "EasyEMGLevel", "EasyEOGLevel", "EasySetType",
                                     "EEGEdgePercent", "EEGEdgeFreq", "RetryAutoLevelSw"};

// The keyed thresholds, in the file's order (rows of the table differ from it), with defaults.
struct ThresholdKey {
  const char* name;
  JudgeThresholdRow row;
  int32_t def[3];  // 0 in an entry that has no key
  int entries;
};
const ThresholdKey kThresholds[] = {
    {"MT", TH_MT, {10, 22, 40}, 3},         {"EMG", TH_EMG, {15, 50, 0}, 2},
    {"HiEMG", TH_HIEMG, {15, 50, 0}, 2},    {"EOGEMG", TH_EOGEMG, {30, 60, 0}, 2},
    {"Alpha", TH_ALPHA, {8, 20, 50}, 3},    {"Theta", TH_THETA, {4, 15, 0}, 2},
    {"Delta", TH_DELTA, {15, 30, 50}, 3},   {"Spindle", TH_SPINDLE, {2, 3, 5}, 3},
    {"REMs", TH_REMS, {1, 2, 5}, 3},        {"KComp", TH_KCOMP, {3, 8, 0}, 2},
};

void ReadJudge(AUTOSTAGEJUDGE& j, const char* path) {
  char key[32];
  for (const ThresholdKey& t : kThresholds)
    for (int e = 0; e < t.entries; ++e) {
      std::snprintf(key, sizeof key, "%sThreshold%i", t.name, e + 1);
      j.Threshold[t.row][e] = ProfileInt("SCOREJUDGE", key, t.def[e], path);
    }
  for (const JudgeKey& k : kJudgeKeys) ReadNumber(j, k, "SCOREJUDGE", path);
}

void WriteJudge(plat::IniSave& save, const AUTOSTAGEJUDGE& j) {
  for (const char* name : kJudgeWritten)
    for (const JudgeKey& k : kJudgeKeys)
      if (std::strcmp(k.name, name) == 0) WriteNumber(save, j, k, "SCOREJUDGE", true);
}

void ReadAnalysisSection(AUTOSTAGEINFO& info, const char* path) {
  info.FFTScoreSw = ProfileInt16("ANALYSIS", "FFTScoreSw", 1, path);
  info.WindowType = ProfileInt16("ANALYSIS", "WindowType", 1, path);
  info.FFTPoint = ProfileInt("ANALYSIS", "FFTPoint", 1024, path);
  info.FFTMinFreq = ProfileInt("ANALYSIS", "FFTMinFreq", 800, path);
  info.FFTMaxFreq = ProfileInt("ANALYSIS", "FFTMaxFreq", 3000, path);
  info.AlphaBandary = ProfileInt("ANALYSIS", "AlphaBandary", 1150, path);
  char key[16];
  for (int i = 0; i < kSlots; ++i) {
    std::snprintf(key, sizeof key, "SIGNAL%i", i + 1);
    ProfileText("SINGALLABEL", key, "", info.slot[i].Label, path);
  }
}

// Title and WindowType are the file's own: never written.
void WriteAnalysisSection(plat::IniSave& save, const AUTOSTAGEINFO& info) {
  WriteProfileUint16(save, "ANALYSIS", "FFTScoreSw", info.FFTScoreSw);
  save.WriteInt("ANALYSIS", "FFTPoint", info.FFTPoint);
  save.WriteInt("ANALYSIS", "FFTMinFreq", info.FFTMinFreq);
  save.WriteInt("ANALYSIS", "FFTMaxFreq", info.FFTMaxFreq);
  save.WriteInt("ANALYSIS", "AlphaBandary", info.AlphaBandary);
  char key[16], quoted[kLabelSize + 2];
  for (int i = 0; i < kSlots; ++i) {
    std::snprintf(key, sizeof key, "SIGNAL%i", i + 1);
    // Quoted, so that a label's own blanks at either end survive the reading.
    std::snprintf(quoted, sizeof quoted, "\"%s\"", info.slot[i].Label);
    save.Write("SINGALLABEL", key, quoted);
  }
}

void ReadBands(AUTOSTAGEINFO& info, const char* path) {
  char section[24];
  for (int i = 0; i < kFFTBands; ++i) {
    std::snprintf(section, sizeof section, "FFTBAND%i", i + 1);
    AUTOSTAGEFFTBAND& b = info.band[i];
    b.MinFreq = static_cast<uint16_t>(plat::IniGetInt(section, "MinFreq", 800, path));
    b.MaxFreq = static_cast<uint16_t>(plat::IniGetInt(section, "MaxFreq", 1200, path));
    ProfileText(section, "Label", "", b.Label, path);
  }
}

void WriteBands(plat::IniSave& save, const AUTOSTAGEINFO& info) {
  char section[24];
  for (int i = 0; i < kFFTBands; ++i) {
    std::snprintf(section, sizeof section, "FFTBAND%i", i + 1);
    save.WriteInt(section, "MinFreq", info.band[i].MinFreq);
    save.WriteInt(section, "MaxFreq", info.band[i].MaxFreq);
    save.Write(section, "Label", info.band[i].Label);
  }
}

// The components of one group and its epoch levels. The EEG group is read in two parts (its
// EEG-EMG section after the EOG group), as is the EMG group (EOG-EMG).
void ReadGroupHead(AUTOSTAGEINFO& info, CondGroup group, const char* suffix, const char* path) {
  if (group == GROUP_EEG) {
    for (int comp : kEEGComps) ReadComponent(info.cond[comp], comp, suffix, path);
  } else if (group == GROUP_EMG) {
    ReadComponent(info.cond[COMP_EMG], COMP_EMG, suffix, path);
  } else {
    AUTOSTAGECOMPCOND& r = info.cond[COMP_REMS];
    ReadComponent(r, COMP_REMS, suffix, path);
    r.MinLevel1 = r.MinLevel2 = r.MinLevel;
    r.RankMinLevel1 = r.RankMinLevel2 = r.RankMinLevel;
  }
}

void ReadGroupTail(AUTOSTAGEINFO& info, CondGroup group, const char* suffix, const char* path) {
  char section[24];
  if (group == GROUP_EEG) {
    ReadComponent(info.cond[COMP_EEGEMG], COMP_EEGEMG, suffix, path);
    SectionName(section, COMP_EEGEMG, suffix);
    info.EEGEMGEpochLevel = ProfileInt(section, "EpochLevel", 600, path);
    info.EpochREMLevel = ProfileInt(section, "EpochREMLevel", 250, path);
  } else if (group == GROUP_EMG) {
    ReadComponent(info.cond[COMP_EOGEMG], COMP_EOGEMG, suffix, path);
    SectionName(section, COMP_EOGEMG, suffix);
    info.EOGEMGEpochLevel = ProfileInt(section, "EpochLevel", 400, path);
  }
}

void WriteGroupHead(plat::IniSave& save, const AUTOSTAGEINFO& info, CondGroup group, const char* suffix) {
  if (group == GROUP_EEG) {
    for (int comp : kEEGComps) WriteComponent(save, info.cond[comp], comp, suffix);
  } else {
    const int comp = group == GROUP_EMG ? COMP_EMG : COMP_REMS;
    WriteComponent(save, info.cond[comp], comp, suffix);
  }
}

// EpochREMLevel is the file's own: never written.
void WriteGroupTail(plat::IniSave& save, const AUTOSTAGEINFO& info, CondGroup group, const char* suffix) {
  char section[24];
  if (group == GROUP_EEG) {
    WriteComponent(save, info.cond[COMP_EEGEMG], COMP_EEGEMG, suffix);
    SectionName(section, COMP_EEGEMG, suffix);
    save.WriteInt(section, "EpochLevel", info.EEGEMGEpochLevel);
  } else if (group == GROUP_EMG) {
    WriteComponent(save, info.cond[COMP_EOGEMG], COMP_EOGEMG, suffix);
    SectionName(section, COMP_EOGEMG, suffix);
    save.WriteInt(section, "EpochLevel", info.EOGEMGEpochLevel);
  }
}

// What the write puts out of a group: its suffix, or nullptr to leave the group alone. Values
// read from a preset are the preset's, never the standard conditions: writing them under the
// standard names would replace the standard conditions at every exit after a recording was
// opened, so such a group goes only to preset sections.
const char* WriteSuffix(const AUTOSTAGEINFO& info, uint16_t mask, CondGroup group) {
  const char* suffix = GroupSuffix(mask, group);
  if (suffix && !*suffix && info.condSource[group] == SOURCE_PRESET) return nullptr;
  return suffix;
}

}  // namespace

void ConditionFilePath(AUTOSTAGEINFO& info, char (&path)[kPathSize]) {
  path[0] = '\0';
  if (info.AutoCondExtend != 0) {
    char name[24];
    std::snprintf(name, sizeof name, "NHYPAUTO%u.INF", static_cast<unsigned>(info.AutoCondExtend));
    if (JoinFolder(path, info.settingsFolder, name) && plat::FileExists(path)) return;
    // A missing numbered set is never created: its values go to the standard file.
    info.AutoCondExtend = 0;
  }
  JoinFolder(path, info.settingsFolder, "NHYPAUTO.INF");
}

void ReadAnalysisCondition(AUTOSTAGEINFO& info, uint16_t mask) {
  plat::IniReadScope readOnce;  // dozens of keys of one file
  char path[kPathSize];
  ConditionFilePath(info, path);
  std::snprintf(info.condTitle, sizeof info.condTitle, "%s", "標準条件");
  if (info.AutoCondExtend != 0) ProfileText("ANALYSIS", "Title", "", info.condTitle, path);

  if (Everything(mask)) ReadAnalysisSection(info, path);
  if (Bands(mask)) ReadBands(info, path);
  const char* suffix[kCondGroups];
  for (int g = 0; g < kCondGroups; ++g) {
    suffix[g] = GroupSuffix(mask, CondGroup(g));
    if (suffix[g]) info.condSource[g] = *suffix[g] ? SOURCE_PRESET : SOURCE_STANDARD;
  }
  for (int g = 0; g < kCondGroups; ++g)
    if (suffix[g]) ReadGroupHead(info, CondGroup(g), suffix[g], path);
  for (int g = 0; g < kCondGroups; ++g)
    if (suffix[g]) ReadGroupTail(info, CondGroup(g), suffix[g], path);
  if (Everything(mask)) ReadJudge(info.judge, path);
}

bool WriteAnalysisCondition(AUTOSTAGEINFO& info, uint16_t mask) {
  char path[kPathSize];
  ConditionFilePath(info, path);
  plat::IniSave save(path);
  if (Everything(mask)) WriteAnalysisSection(save, info);
  if (Bands(mask)) WriteBands(save, info);
  const char* suffix[kCondGroups];
  for (int g = 0; g < kCondGroups; ++g) suffix[g] = WriteSuffix(info, mask, CondGroup(g));
  for (int g = 0; g < kCondGroups; ++g)
    if (suffix[g]) WriteGroupHead(save, info, CondGroup(g), suffix[g]);
  for (int g = 0; g < kCondGroups; ++g)
    if (suffix[g]) WriteGroupTail(save, info, CondGroup(g), suffix[g]);
  if (Everything(mask)) WriteJudge(save, info.judge);
  return save.Commit();
}

uint16_t PresetConditionMask(const AUTOSTAGEJUDGE& judge) {
  const auto nibble = [](int16_t level) -> uint16_t { return level >= 0 && level <= 2 ? level + 1 : 0; };
  return static_cast<uint16_t>(nibble(judge.EasyEEGLevel) | nibble(judge.EasyEMGLevel) << 4 |
                               nibble(judge.EasyEOGLevel) << 8 | kCondBands);
}

}  // namespace stagewise
