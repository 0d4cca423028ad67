// Opens any bytes as an EDF file and reads everything a viewer would: items, texts and
// pages at several positions and window lengths.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/fuzzing/scratch.h"
#include "exchanger.h"

namespace {

// Bytes of the read window that the library holds for a window of this length: two bytes a
// sample over the window (at least two records), a record more on each side.
double WindowBytes(HRECORDFILE h, int ns, int window) {
  const double d = EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_DURATION, 0);
  double rates = 0;
  for (int s = 0; s < ns; ++s) rates += EXCHANGERGetChInfo(h, 0, RECCHINFO_RATE, s);
  return 2.0 * rates * (std::max(double(window), 2 * d) + 2 * d + 2);
}

// Windows larger than this are left to the unit tests: their allocation would take most of
// the run and keep the fuzzer at a few runs a second.
constexpr double kMaxFuzzWindowBytes = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzzing::ScratchPath("edf", ".edf");
  if (!fuzzing::WriteScratch(path, data, size)) return 0;

  HRECORDFILE h = EXCHANGEROpenFile(path.c_str(), RECFILE_READ, 1);
  if (!h) return 0;
  char text[512];
  for (int item = 0; item <= 9; ++item) EXCHANGERGetInfo(h, item);
  for (int item = 0; item <= 41; ++item)
    for (int index : {0, 1, 7, 8, 31, 32}) {
      EXCHANGERGetWaveInfo(h, 0, item, index);
      EXCHANGERGetWaveText(h, 0, item, index, text);
    }
  const int ns = EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_SIGNALS, 0);
  for (int s = 0; s <= ns; ++s)
    for (int item = 0; item <= 15; ++item) {
      EXCHANGERGetChInfo(h, 0, item, s);
      EXCHANGERGetChText(h, 0, item, s, text);
    }
  std::vector<int16_t> out;
  for (int window : {30, 0}) {
    if (WindowBytes(h, ns, window) > kMaxFuzzWindowBytes) continue;
    EXCHANGERCreateReadFrameBuf(h, 0, window);
    for (int swap : {0, 1}) {
      EXCHANGERSetInfo(h, RECFILEINFO_BYTEORDER, swap);
      for (int position : {swap ? 45 : 0, -3, 100000}) {
        EXCHANGERReadFrameWave(h, 0, position);
        for (int s = 0; s <= ns; ++s) {
          // A caller's page holds rate x window samples.
          int64_t count = int64_t(EXCHANGERGetChInfo(h, 0, RECCHINFO_RATE, s)) * window;
          if (count < 0 || count > (1 << 16)) continue;
          out.assign(size_t(count) + 1, 0);
          EXCHANGERGetFrameWave(h, 0, s, out.data());
        }
      }
    }
  }
  EXCHANGERCloseFile(h);
  return 0;
}
