// Fixture paths and files for the tests: private-profile files named without a folder live in the
// Windows folder under Win32, so the Windows build of the tests names them in full.
#pragma once
#include <string>

#include "platform/file.h"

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

// A file's bytes, empty when it cannot be read.
inline std::string FileBytes(const std::string& path) {
  plat::File f;
  if (!f.Open(path.c_str(), plat::OpenMode::Read) || f.Size() < 0) return {};
  std::string all(static_cast<size_t>(f.Size()), '\0');
  return f.ReadAt(0, all.data(), all.size()) ? all : std::string();
}
