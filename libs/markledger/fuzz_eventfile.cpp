// Loads any bytes as an event file and as an ACQLOG-1 device log, then saves and reloads.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/fuzzing/scratch.h"
#include "markledger.h"

// The list is static, so one list of 512 items serves all inputs, and its sample rate is set to
// 1000 again before each. An input that fails to load gives a negative n and skips the save.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string ref = fuzzing::ScratchPath("eventfile", ".REF"), log = fuzzing::ScratchPath("eventfile", ".LOG");
  static const std::string out = fuzzing::ScratchPath("eventfile", "-out.REF");
  static HMARKLEDGER list = MARKLEDGERCreateInfo(512);
  MARKLEDGERSetInfo(list, MLINFO_SAMPLE_RATE, 0, 1000);
  for (const std::string* path : {&ref, &log}) {
    if (!fuzzing::WriteScratch(*path, data, size)) continue;
    int32_t n = MARKLEDGERLoadEventFile(list, path->c_str());
    char text[128];
    for (int32_t i = 0; i < n; ++i) MARKLEDGERGetEventItemText(list, i, MLITEM_TEXT, text);
    if (n >= 0 && MARKLEDGERSaveEventFile(list, out.c_str()) == n) {
      int32_t again = MARKLEDGERLoadEventFile(list, out.c_str());
      // The saved file must load back with the same count; the trap makes a mismatch count as a
      // crash.
      if (again != n) __builtin_trap();
    }
  }
  return 0;
}
