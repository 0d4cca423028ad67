#include "baseinfo.h"

#include <cstdio>
#include <cstring>

#include "platform/inifile.h"
#include "platform/mbcs.h"

namespace recordhub {

size_t CopyField(char* field, size_t size, const char* text) {
  return plat::CopyText932(field, size, text ? text : "");
}

namespace {

constexpr const char* kSection = "RECORDHUB";

int32_t ReadInt(const char* section, const char* key, int32_t def, const char* path) {
  return static_cast<int32_t>(plat::IniGetInt(section, key, def, path));
}

// Takes a text only when the file holds a non-empty one, so defaults survive empty keys.
void ReadTextIfAny(const char* section, const char* key, char* field, size_t size, const char* path) {
  char text[kPathSize];
  plat::IniGetString(section, key, "", text, sizeof text, path);
  if (text[0]) CopyField(field, size, text);
}

// Every key goes into one save of the file, so that a failure part-way keeps the old file whole.
struct Writer {
  explicit Writer(const char* path) : save(path) {}
  plat::IniSave save;
  void Text(const char* section, const char* key, const char* value) { save.Write(section, key, value); }
  void Signed(const char* section, const char* key, int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", static_cast<int>(value));
    Text(section, key, text);
  }
  void Unsigned(const char* section, const char* key, uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
    Text(section, key, text);
  }
};

// The section of a numbered part: "Signal0", "BPF3".
class SectionName {
 public:
  SectionName(const char* stem, int n) { std::snprintf(text_, sizeof text_, "%s%u", stem, static_cast<unsigned>(n)); }
  operator const char*() const { return text_; }

 private:
  char text_[16];
};

}  // namespace

void LoadBaseInfoProfile(Info& info, const char* path) {
  if (!path) return;
  info.autoFilterSet = static_cast<uint16_t>(ReadInt(kSection, "AutoFilterSet", 1, path));
  info.digitalFilter = static_cast<uint16_t>(ReadInt(kSection, "DigitalFilterSw", 0, path));
  info.notchQ = static_cast<float>(ReadInt(kSection, "NotchQ", 200, path)) * 0.01f;
  info.tcInitType = static_cast<uint16_t>(ReadInt(kSection, "TCInitType", 0, path));
  info.maxMarks = static_cast<uint16_t>(ReadInt(kSection, "MaxMarkN", 100, path));
  info.preloadSeconds = ReadInt(kSection, "PreLoadTime", 2, path);
  info.polaritySwitch = static_cast<uint16_t>(ReadInt(kSection, "PolChgSw", 0, path));
  info.colorSwitch = static_cast<uint16_t>(ReadInt(kSection, "ColorChgSw", 0, path));
  info.unitSwitch = static_cast<uint16_t>(ReadInt(kSection, "UnitChgSw", 0, path));
  info.delayEnable = static_cast<uint16_t>(ReadInt(kSection, "DelayEnableSw", 0, path));
  plat::IniGetString(kSection, "Hospital", "", info.hospital, sizeof info.hospital, path);
  plat::IniGetString(kSection, "Depart", "", info.department, sizeof info.department, path);
  info.useBpf = static_cast<uint16_t>(ReadInt(kSection, "UseBPF", 8, path));

  for (int t = 0; t < kTypes; ++t) {
    const SectionName section("Signal", t);
    TypeDefault& d = info.typeDefaults[t];
    ReadTextIfAny(section, "Label", d.label, sizeof d.label, path);
    if (std::strcmp(d.label, "Pluse") == 0) CopyField(d.label, sizeof d.label, "Pulse");
    d.lowCut = ReadInt(section, "LFF", 0, path) * 10;
    d.highCut = ReadInt(section, "HFF", 0, path) * 10;
    d.notch = ReadInt(section, "Notch", 0, path);
    d.bpFreq = ReadInt(section, "BPFreq", 0, path);
    d.bpfWidth = ReadInt(section, "BPFWidth", 100, path);
  }
  CopyField(info.typeDefaults[16].label, sizeof info.typeDefaults[16].label, "Analysis");

  for (int p = 0; p < kBpfPresets; ++p) {
    const SectionName section("BPF", p);
    BpfPreset& b = info.bpf[p];
    ReadTextIfAny(section, "Name", b.name, sizeof b.name, path);
    b.bpFreq = ReadInt(section, "BPFreq", 1000, path);
    b.bpfWidth = ReadInt(section, "BPFWidth", 200, path);
  }
}

bool SaveBaseInfoProfile(const Info& info, const char* path) {
  if (!path) return true;
  Writer w(path);
  w.Unsigned(kSection, "AutoFilterSet", info.autoFilterSet);
  w.Unsigned(kSection, "DigitalFilterSw", info.digitalFilter);
  w.Signed(kSection, "PolChgSw", info.polaritySwitch);
  w.Signed(kSection, "ColorChgSw", info.colorSwitch);
  w.Signed(kSection, "UnitChgSw", info.unitSwitch);
  w.Unsigned(kSection, "MaxMarkN", info.maxMarks);
  w.Unsigned(kSection, "TCInitType", info.tcInitType);
  w.Signed(kSection, "PreLoadTime", info.preloadSeconds);
  w.Text(kSection, "Hospital", info.hospital);
  w.Text(kSection, "Depart", info.department);
  for (int t = 0; t < kTypes; ++t) {
    const SectionName section("Signal", t);
    const TypeDefault& d = info.typeDefaults[t];
    w.Text(section, "Label", d.label);
    w.Signed(section, "LFF", d.lowCut / 10);
    w.Signed(section, "HFF", d.highCut / 10);
    w.Signed(section, "Notch", d.notch);
    w.Signed(section, "BPFreq", d.bpFreq);
    w.Signed(section, "BPFWidth", d.bpfWidth);
  }
  w.Unsigned(kSection, "UseBPF", info.useBpf);
  for (int p = 0; p < kBpfPresets; ++p) {
    const SectionName section("BPF", p);
    const BpfPreset& b = info.bpf[p];
    w.Text(section, "Name", b.name);
    w.Signed(section, "BPFreq", b.bpFreq);
    w.Signed(section, "BPFWidth", b.bpfWidth);
  }
  return w.save.Commit();
}

}  // namespace recordhub

using namespace recordhub;

extern "C" {

int32_t WINAPI RECORDHUBLoadBaseInfo(HRECORDHUB h, const char* path) {
  Info* info = Lookup(h);
  if (!info) return 0;
  LoadBaseInfoProfile(*info, path ? path : (info->baseFile[0] ? info->baseFile : nullptr));
  return 1;
}

int32_t WINAPI RECORDHUBSaveBaseInfo(HRECORDHUB h, const char* path) {
  Info* info = Lookup(h);
  if (!info) return 0;
  return SaveBaseInfoProfile(*info, path ? path : (info->baseFile[0] ? info->baseFile : nullptr)) ? 1 : 0;
}

}  // extern "C"
