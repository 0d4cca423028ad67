// Opens any bytes as a hypno data file, reads everything back, builds the text images, saves the
// record as a new file and opens that again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/fuzzing/scratch.h"
#include "sleepchart.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string in = fuzzing::ScratchPath("hypfile", ".HYP");
  static const std::string out = fuzzing::ScratchPath("hypfile", "-out.HYP");
  if (!fuzzing::WriteScratch(in, data, size)) return 0;
  HHYPINFO h = NSLEEPCHARTCreateInfo(nullptr, nullptr);
  if (NSLEEPCHARTOpenHypnoData(h, in.c_str())) {
    const int32_t n = NSLEEPCHARTGetInfo(h, HYPINFO_EPOCHCOUNT, 0);
    char text[260];
    for (int32_t id : {11, 13, 14, 21, 201, 305}) NSLEEPCHARTGetPatientText(h, id, text);
    // The first epochs and those at the end of the count, where a wrong count would read past
    // the buffer.
    for (int32_t e = 0; e < n && e < 64; ++e) NSLEEPCHARTGetStageInfo(h, e);
    for (int32_t e = n > 64 ? n - 64 : 0; e < n + 2; ++e) NSLEEPCHARTGetStageInfo(h, e);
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
