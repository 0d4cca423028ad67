#include "breathkit_fixtures.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <filesystem>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace breathkit_test {

std::string Scratch(const std::string& name) {
  // Scratch files go to the temporary folder (the test run gives each tree its own), with the
  // process id in the name so that tests run side by side never share one.
#ifdef _WIN32
  // A settings file without a full path would be looked for in the Windows folder.
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  std::string path = std::string(dir) + "brkit-" + std::to_string(GetCurrentProcessId()) + "-" + name;
#else
  std::string path = (std::filesystem::temp_directory_path() /
                      ("brkit-" + std::to_string(getpid()) + "-" + name)).string();
#endif
  std::remove(path.c_str());
  return path;
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string SettingsFile(const std::string& name, const std::string& text) {
  const std::string path = Scratch(name);
  WriteText(path, text);
  return path;
}

const char* HypnogramSettings() {
#ifdef _WIN32
  static std::string path = [] {
    char dir[MAX_PATH];
    GetCurrentDirectoryA(sizeof dir, dir);
    return std::string(dir) + "\\COND\\DEFAULT\\NHYPVIEW.INF";
  }();
  return path.c_str();
#else
  return BREATHKIT_HYPNOGRAM_INF;
#endif
}

Hypnogram::Hypnogram(int32_t epochs, int32_t epochSeconds, int32_t firstSleep, int32_t endSleep)
    : h_(NSLEEPCHARTCreateInfo(nullptr, HypnogramSettings())) {
  NSLEEPCHARTSetInfo(h_, HYPINFO_EPOCHTIME, 0, epochSeconds);
  NSLEEPCHARTCreateStageBuffer(h_, epochs);
  for (int32_t e = 0; e < epochs; ++e)
    NSLEEPCHARTSetStageInfo(h_, e, e >= firstSleep && e < endSleep ? HYPSTAGE_S2 : HYPSTAGE_WAKE, 0, 0);
  NSLEEPCHARTCalculateSleepReport(h_, 0);
}

Hypnogram::~Hypnogram() { NSLEEPCHARTDeleteInfo(h_); }

}  // namespace breathkit_test
