// The stager's private-profile conventions, over the platform's INI functions: integers are
// decimal and written with "%i", a 16-bit field keeps the low 16 bits of the value read, and
// texts are read with at most 31 characters.
#pragma once
#include <cstdint>

#include "platform/inifile.h"
#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

int32_t ProfileInt(const char* section, const char* key, int32_t def, const char* path);
int16_t ProfileInt16(const char* section, const char* key, int32_t def, const char* path);
// Texts of the record's 32-character fields.
void ProfileText(const char* section, const char* key, const char* def, char (&out)[kLabelSize],
                 const char* path);

// 16-bit fields go out as their unsigned value, which reads back as the same low 16 bits.
void WriteProfileUint16(plat::IniSave& save, const char* section, const char* key, int16_t value);

// folder (with or without its trailing separator) followed by name; false and an empty path
// when there is no folder or the result would not fit the record's path fields.
// One integer key of a record's 16- or 32-bit field, with its default.
template <class Record>
struct NumberKey {
  const char* name;
  int16_t Record::*i16;
  int32_t Record::*i32;
  int32_t def;
};

template <class Record>
void ReadNumber(Record& r, const NumberKey<Record>& k, const char* section, const char* path) {
  if (k.i16)
    r.*k.i16 = ProfileInt16(section, k.name, k.def, path);
  else
    r.*k.i32 = ProfileInt(section, k.name, k.def, path);
}

// unsigned16: 16-bit fields as their unsigned value (the condition file), else as signed.
template <class Record>
void WriteNumber(plat::IniSave& save, const Record& r, const NumberKey<Record>& k, const char* section,
                 bool unsigned16) {
  if (!k.i16)
    save.WriteInt(section, k.name, r.*k.i32);
  else if (unsigned16)
    WriteProfileUint16(save, section, k.name, r.*k.i16);
  else
    save.WriteInt(section, k.name, r.*k.i16);
}

bool JoinFolder(char (&out)[kPathSize], const char* folder, const char* name);

}  // namespace stagewise
