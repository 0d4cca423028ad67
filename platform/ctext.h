// One number through the C library's printf, for the short display texts (setting labels, list
// entries) that have always been written so. Figures the system prints or writes into its text
// files go through textfmt.h instead.
#pragma once
#include <cstdio>
#include <string>

namespace plat {

// The text of one printf conversion of v; a text beyond 63 bytes is cut there.
inline std::string CText(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}
inline std::string CText(const char* format, int v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

}  // namespace plat
