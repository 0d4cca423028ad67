// Opens any bytes as an EDF file and reads everything a viewer would: items, texts and
// pages at several positions and window lengths.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include <sanitizer/asan_interface.h>

#include "platform/fuzzing/scratch.h"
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

// A caller's page of n samples. One buffer serves every run: what lies beyond the n samples
// is poisoned, so that a write past the page is caught as in a buffer of its own size.
int16_t* Page(size_t n) {
  constexpr size_t kMost = (1 << 13) + 1;
  static std::vector<int16_t> buffer(kMost);
  ASAN_UNPOISON_MEMORY_REGION(buffer.data(), kMost * sizeof(int16_t));
  std::fill_n(buffer.begin(), n, int16_t(0));
  ASAN_POISON_MEMORY_REGION(buffer.data() + n, (kMost - n) * sizeof(int16_t));
  return buffer.data();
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
  for (int window : {30, 0}) {
    if (WindowBytes(h, ns, window) > kMaxFuzzWindowBytes) continue;
    EXCHANGERCreateReadFrameBuf(h, 0, window);
    for (int swap : {0, 1}) {
      EXCHANGERSetInfo(h, RECFILEINFO_BYTEORDER, swap);
      // The other byte order changes only how samples are taken apart: one page of it. A
      // page before the start and one past the end are read once each, one per window.
      const int kPositions[] = {0, window ? -3 : 100000}, kSwapped[] = {45};
      for (int position : swap ? std::span<const int>(kSwapped) : std::span<const int>(kPositions)) {
        EXCHANGERReadFrameWave(h, 0, position);
        for (int s = 0; s <= ns; ++s) {
          // A caller's page holds rate x window samples.
          int64_t count = int64_t(EXCHANGERGetChInfo(h, 0, RECCHINFO_RATE, s)) * window;
          // Pages of up to 8,192 samples (30 s at 256 Hz fits): longer ones only cost the run
          // time in the per-sample loop, which they do not take through other paths.
          if (count < 0 || count > (1 << 13)) continue;
          EXCHANGERGetFrameWave(h, 0, s, Page(size_t(count) + 1));
        }
      }
    }
  }
  EXCHANGERCloseFile(h);
  return 0;
}
