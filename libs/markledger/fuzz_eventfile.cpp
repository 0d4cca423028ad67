// Loads any bytes as an event file and as an ACQLOG-1 device log, then saves and reloads.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "markledger.h"

namespace {

std::string Scratch(const char* ext) {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(base) + "/fuzz-eventfile-" + std::to_string(getpid()) + ext;
}

bool Put(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(data, 1, size, f);
  return std::fclose(f) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string ref = Scratch(".REF"), log = Scratch(".LOG"), out = Scratch("-out.REF");
  static HMARKLEDGER list = MARKLEDGERCreateInfo(512);
  MARKLEDGERSetInfo(list, MLINFO_SAMPLE_RATE, 0, 1000);
  for (const std::string* path : {&ref, &log}) {
    if (!Put(*path, data, size)) continue;
    int32_t n = MARKLEDGERLoadEventFile(list, path->c_str());
    char text[128];
    for (int32_t i = 0; i < n; ++i) MARKLEDGERGetEventItemText(list, i, MLITEM_TEXT, text);
    if (n >= 0 && MARKLEDGERSaveEventFile(list, out.c_str()) == n) {
      int32_t again = MARKLEDGERLoadEventFile(list, out.c_str());
      if (again != n) __builtin_trap();
    }
  }
  return 0;
}
