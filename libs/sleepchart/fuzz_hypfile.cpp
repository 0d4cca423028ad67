// Opens any bytes as a hypno data file, reads everything back, builds the text images, saves the
// record as a new file and opens that again.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sleepchart.h"

namespace {

std::string Scratch(const char* ext) {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(base) + "/fuzz-hypfile-" + std::to_string(getpid()) + ext;
}

bool Put(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(data, 1, size, f);
  return std::fclose(f) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string in = Scratch(".HYP"), out = Scratch("-out.HYP");
  if (!Put(in, data, size)) return 0;
  HHYPINFO h = NSLEEPCHARTCreateInfo(nullptr, nullptr);
  if (NSLEEPCHARTOpenHypnoData(h, in.c_str())) {
    const int32_t n = NSLEEPCHARTGetInfo(h, HYPINFO_EPOCHCOUNT, 0);
    char text[260];
    for (int32_t id : {11, 13, 14, 21, 201, 305}) NSLEEPCHARTGetPatientText(h, id, text);
    for (int32_t e = 0; e < n && e < 100000; ++e) NSLEEPCHARTGetStageInfo(h, e);
    NSLEEPCHARTCalculateErrorScore(h, nullptr, nullptr);
    int32_t length = 0;
    for (HHYPTEXT t : {NSLEEPCHARTCreateScoreTextImage(h, 2, &length), NSLEEPCHARTCreateScoreErrorTextImage(h, 0, &length),
                       NSLEEPCHARTCreateScoreCmpareTextImage(h, h, 3, &length)})
      std::free(t);
    NSLEEPCHARTSetInfo(h, HYPINFO_DATASTATE, 0, HYPDATA_NEW);
    if (NSLEEPCHARTSaveHypnoData(h, out.c_str())) {
      HHYPINFO again = NSLEEPCHARTCreateInfo(nullptr, nullptr);
      if (!NSLEEPCHARTOpenHypnoData(again, out.c_str())) __builtin_trap();
      if (NSLEEPCHARTGetInfo(again, HYPINFO_EPOCHCOUNT, 0) != NSLEEPCHARTGetInfo(h, HYPINFO_EPOCHCOUNT, 0) &&
          NSLEEPCHARTGetInfo(h, HYPINFO_EPOCHCOUNT, 0) <= 1 << 20)
        __builtin_trap();
      NSLEEPCHARTDeleteInfo(again);
    }
  }
  NSLEEPCHARTDeleteInfo(h);
  return 0;
}
