#include "sidefile.h"

#include <cstdio>
#include <cstring>

#include "baseinfo.h"
#include "paging.h"
#include "patient.h"
#include "platform/file.h"
#include "platform/inifile.h"
#include "platform/mbcs.h"

namespace recordhub {

bool SiblingPath(const char* recording, const char* ext, char* out, size_t size) {
  out[0] = 0;
  size_t length = std::strlen(recording);
  // Only a '.' after the last path separator starts an extension, and never the first character.
  const char* dot = plat::FindExtension(recording);
  size_t stem = (dot && dot != recording) ? static_cast<size_t>(dot - recording) : length;
  size_t total = stem + 1 + std::strlen(ext);
  if (stem == 0 || total > plat::kMaxPath || total >= size) return false;
  std::memcpy(out, recording, stem);
  out[stem] = '.';
  std::strcpy(out + stem + 1, ext);
  return true;
}

namespace {

constexpr const char* kPatientInfoSection = "PATIENTINFO";

int32_t ReadInt(const char* section, const char* key, int32_t def, const char* path) {
  return static_cast<int32_t>(plat::IniGetInt(section, key, def, path));
}

void MontageSectionName(int number, char* out, size_t size) { std::snprintf(out, size, "CHMONT%i", number); }

}  // namespace

void ReadPatientSection(Info& info) {
  const char* path = info.sidePath;
  info.storedHeight[0] = info.storedWeight[0] = 0;
  for (int k = 0; k < kPatientRows; ++k) {
    const PatientRow& row = kPatientTable[k];
    if (!row.sideKey) continue;
    char text[kPatientTextMax + 1];
    plat::IniGetString(kPatientInfoSection, row.sideKey, "", text, sizeof text, path);
    if (row.item == RHPAT_HEIGHT || row.item == RHPAT_WEIGHT) {
      bool height = row.item == RHPAT_HEIGHT;
      CopyField(height ? info.storedHeight : info.storedWeight, kPathSize, text);
      DisplayForm(text, height ? 0.1 : 0.001, info.patient[k], sizeof info.patient[k]);
    } else {
      CopyField(info.patient[k], sizeof info.patient[k], text);
    }
  }
}

namespace {

template <class Save>
void WritePatientSection(const Info& info, Save& save) {
  for (int k = 0; k < kPatientRows; ++k) {
    const PatientRow& row = kPatientTable[k];
    if (!row.sideKey) continue;
    // Height and weight go back as stored, so repeated open and close cycles never rescale them.
    const char* text = row.item == RHPAT_HEIGHT   ? info.storedHeight
                       : row.item == RHPAT_WEIGHT ? info.storedWeight
                                                  : info.patient[k];
    save.Write(kPatientInfoSection, row.sideKey, text);
  }
}

}  // namespace

void ReadMontageSection(Info& info) {
  const char* path = info.sidePath;
  int number = 0;
  int count = info.channelCount < kChannels ? info.channelCount : kChannels;
  for (int k = 0; k < count; ++k) {
    Channel& ch = info.channels[k];
    if (ch.source == -1) continue;
    char section[24];
    MontageSectionName(++number, section, sizeof section);
    struct {
      const char* key;
      int32_t* field;
    } const whenNotNegative[] = {
        {"Signal", &ch.signalType}, {"EU", &ch.calEU},    {"VU", &ch.calVU},
        {"TC", &ch.recTC},          {"LFF", &ch.recLFF},  {"HFF", &ch.recHFF},
        {"Sens", &ch.sensitivity},
    };
    for (const auto& k2 : whenNotNegative) {
      int32_t v = ReadInt(section, k2.key, -1, path);
      if (v >= 0) *k2.field = v;
    }
    int32_t euOff = ReadInt(section, "EUOff", 0, path);
    if (euOff != 0) ch.euOffset = euOff;
    int32_t vuOff = ReadInt(section, "VUOff", 0, path);
    if (vuOff != 0) ch.vuOffset = vuOff;
    int32_t show = ReadInt(section, "Show", -1, path);
    if (show >= 0) ch.show = static_cast<int16_t>(show);
    char text[64];
    plat::IniGetString(section, "Label", "", text, sizeof text, path);
    if (text[0]) CopyField(ch.label, sizeof ch.label, text);
    plat::IniGetString(section, "Unit", "", text, sizeof text, path);
    if (text[0]) CopyField(ch.unit, sizeof ch.unit, text);
    SetupDisplayFilter(info, k);
  }
}

namespace {

template <class Save>
void WriteMontageSection(const Info& info, Save& save) {
  int number = 0;
  int count = info.channelCount < kChannels ? info.channelCount : kChannels;
  for (int k = 0; k < count; ++k) {
    const Channel& ch = info.channels[k];
    if (ch.source == -1) continue;
    char section[24];
    MontageSectionName(++number, section, sizeof section);
    save.WriteInt(section, "Signal", ch.signalType);
    save.WriteInt(section, "EU", ch.calEU);
    save.WriteInt(section, "VU", ch.calVU);
    save.WriteInt(section, "EUOff", ch.euOffset);
    save.WriteInt(section, "VUOff", ch.vuOffset);
    save.WriteInt(section, "TC", ch.recTC);
    save.WriteInt(section, "LFF", ch.recLFF);
    save.WriteInt(section, "HFF", ch.recHFF);
    save.WriteInt(section, "Sens", ch.sensitivity);
    save.Write(section, "Show", ch.show ? "1" : "0");
    save.Write(section, "Label", ch.label);
    save.Write(section, "Unit", ch.unit);
  }
}

// The keys and values a save would write, one line each.
struct SideText {
  std::string text;
  bool Write(const char* section, const char* key, const char* value) {
    ((((text += section) += '\n') += key) += '=') += value;
    text += '\n';
    return true;
  }
  bool WriteInt(const char* section, const char* key, int32_t value) {
    return Write(section, key, std::to_string(value).c_str());
  }
};

}  // namespace

std::string SideFileText(const Info& info, int sections) {
  SideText t;
  if (sections & kMontageSections) WriteMontageSection(info, t);
  if (sections & kPatientSections) WritePatientSection(info, t);
  return t.text;
}

void NoteSideFileAsShown(Info& info) { info.sideAsShown = SideFileText(info, kMontageSections | kPatientSections); }

bool SideFileChanged(const Info& info) {
  return SideFileText(info, kMontageSections | kPatientSections) != info.sideAsShown;
}

bool SaveSideFile(const Info& info, int sections) {
  if (!info.sidePath[0]) return false;
  plat::IniSave save(info.sidePath);
  if (sections & kMontageSections) WriteMontageSection(info, save);
  if (sections & kPatientSections) WritePatientSection(info, save);
  return save.Commit();
}

}  // namespace recordhub
