// Reads any bytes as an event sound and scales what it found at a level taken from the input.
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/somnara/panels/wavefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t level = 150;
  if (size >= 2) level = static_cast<int32_t>(data[0]) * 4 - 200 + data[1];
  // A copy of its own size, so that any read beyond the file is an overrun.
  std::vector<uint8_t> file(data, data + size);
  somnara::WaveSound s;
  if (somnara::ParseWave(file.data(), file.size(), &s) != somnara::WaveResult::Ok) return 0;
  if (s.dataOffset > file.size() || s.dataSize > file.size() - s.dataOffset) __builtin_trap();
  if (s.format.blockAlign == 0 || s.frames != s.dataSize / s.format.blockAlign) __builtin_trap();
  std::vector<uint8_t> samples(file.begin() + static_cast<std::ptrdiff_t>(s.dataOffset),
                               file.begin() + static_cast<std::ptrdiff_t>(s.dataOffset + s.dataSize));
  somnara::ScaleWave(samples.data(), samples.size(), s.format, s.frames, level);
  return 0;
}
