#include "sleepchart_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#ifdef _WIN32
#include <windows.h>
#endif

namespace sleepchart_test {

const char* FactoryInf() {
#ifdef _WIN32
  static std::string path = [] {
    char dir[MAX_PATH];
    GetCurrentDirectoryA(sizeof dir, dir);
    return std::string(dir) + "\\COND\\DEFAULT\\NHYPVIEW.INF";
  }();
  return path.c_str();
#else
  return SLEEPCHART_FACTORY_INF;
#endif
}

std::string Scratch(const std::string& name) {
#ifdef _WIN32
  // A settings file without a full path would be looked for in the Windows folder.
  char dir[MAX_PATH];
  GetCurrentDirectoryA(sizeof dir, dir);
  std::string path = std::string(dir) + "\\schart-" + name;
#else
  std::string path = "schart-" + name;
#endif
  std::remove(path.c_str());
  return path;
}

bool WriteBytes(const std::string& path, const Bytes& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

Bytes ReadBytes(const std::string& path) {
  Bytes b;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return b;
  int c;
  while ((c = std::fgetc(f)) != EOF) b.push_back(uint8_t(c));
  std::fclose(f);
  return b;
}

void WriteText(const std::string& path, const std::string& text) { WriteBytes(path, Bytes(text.begin(), text.end())); }

std::string TakeImage(HHYPTEXT image, int32_t length) {
  if (!image) return {};
#ifdef _WIN32
  const char* p = static_cast<const char*>(GlobalLock(image));
  std::string s(p, size_t(length));
  GlobalUnlock(image);
  GlobalFree(image);
#else
  std::string s(static_cast<const char*>(image), size_t(length));
  std::free(image);
#endif
  return s;
}

int16_t NightStage(int32_t e) { return int16_t((e / 7 + e % 3) % 10); }
uint16_t NightTopics(int32_t e) { return uint16_t(1u << (e % 16) | (e % 5 == 0 ? 0x8001u : 0u)); }

void FillNight(HHYPINFO h, int32_t n) {
  for (int32_t e = 0; e < n; ++e) NSLEEPCHARTSetStageInfo(h, e, NightStage(e), NightTopics(e), 0);
}

}  // namespace sleepchart_test
