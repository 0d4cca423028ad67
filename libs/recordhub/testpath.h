// Fixture paths for the tests: private-profile files named without a folder live in the
// Windows folder under Win32, so the Windows build of the tests names them in full.
#pragma once
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

inline std::string Here(const char* name) {
#ifdef _WIN32
  char dir[MAX_PATH];
  GetCurrentDirectoryA(sizeof dir, dir);
  return std::string(dir) + "\\" + name;
#else
  return name;
#endif
}
