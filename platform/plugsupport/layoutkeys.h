// The keys of a report layout file as the report pages read them: a text (empty when the key
// is missing, cut to size - 1 characters) and a number (0 when missing).
#pragma once
#include <cstdint>
#include <string>

#include "platform/inifile.h"

namespace plugsupport {

template <uint32_t size>
std::string LayoutText(const char* section, const char* key, const char* path) {
  char buf[size] = {};
  plat::IniGetString(section, key, "", buf, sizeof buf, path);
  return buf;
}

inline int32_t LayoutNumber(const char* section, const char* key, const char* path) {
  return static_cast<int32_t>(plat::IniGetInt(section, key, 0, path));
}

}  // namespace plugsupport
