/*
 * Reads and writes INI values at the widths of the record's fields, and joins folder and file
 * names into fixed-size paths, leaving an empty text when no path can be built.
 */
#include "plugins/stagewise/engine/profile.h"

#include <cstdio>
#include <cstring>

#include "platform/mbcs.h"

namespace stagewise {

int32_t ProfileInt(const char* section, const char* key, int32_t def, const char* path) {
  return static_cast<int32_t>(plat::IniGetInt(section, key, def, path));
}

int16_t ProfileInt16(const char* section, const char* key, int32_t def, const char* path) {
  // Only the low 16 bits survive: a read value of 65535 becomes -1.
  return static_cast<int16_t>(static_cast<uint16_t>(plat::IniGetInt(section, key, def, path)));
}

void ProfileText(const char* section, const char* key, const char* def, char (&out)[kLabelSize],
                 const char* path) {
  plat::IniGetString(section, key, def, out, kLabelSize, path);
  // Never a lead byte cut from its trail at the 31st character.
  out[plat::BoundedLength932(out, kLabelSize - 1)] = '\0';
}

void WriteProfileUint16(plat::IniSave& save, const char* section, const char* key, int16_t value) {
  save.WriteInt(section, key, static_cast<uint16_t>(value));
}

bool JoinFolder(char (&out)[kPathSize], const char* folder, const char* name) {
  out[0] = '\0';
  // No folder is no file: never one of the same name in the current folder.
  if (!folder || !*folder || !name) return false;
  const size_t n = std::strlen(folder);
  const char* last = plat::LastPathSeparator(folder);
  // Only a separator at the very end counts: "a/b" still gets one added, "a/b/" does not.
  const bool separated = last && last == folder + n - 1;
#ifdef _WIN32
  const char* sep = separated ? "" : "\\";
#else
  const char* sep = separated ? "" : "/";
#endif
  const int len = std::snprintf(out, sizeof out, "%s%s%s", folder, sep, name);
  // snprintf answers the length it needed without the terminator, so len equal to kPathSize
  // already means a cut path.
  if (len < 0 || len >= kPathSize) {
    out[0] = '\0';
    return false;
  }
  return true;
}

}  // namespace stagewise
