// Opens any bytes as an EDF file and reads everything a viewer would: items, texts and
// pages at several positions and window lengths.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/fuzzing/scratch.h"
#include "exchanger.h"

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
