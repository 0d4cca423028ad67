// Event sounds: the RIFF WAVE reader and the volume applied to the samples before output.
#pragma once
#include <cstddef>
#include <cstdint>

namespace somnara {

// The PCM wave format as the wave-out device takes it (extra size always 0).
struct WaveFormat {
  uint16_t formatTag;
  uint16_t channels;
  uint32_t samplesPerSec;
  uint32_t avgBytesPerSec;
  uint16_t blockAlign;
  uint16_t bitsPerSample;
  uint16_t extraSize;
};

struct WaveSound {
  WaveFormat format;
  size_t dataOffset;  // of the first sample byte in the file
  uint32_t dataSize;  // bytes of samples
  uint32_t frames;    // dataSize / blockAlign
};

enum class WaveResult {
  Ok,
  NotWave,     // no "RIFF" head of form "WAVE"
  BadChunk,    // a chunk runs beyond the file or the RIFF body
  NoFormat,    // no "fmt " chunk of at least 16 bytes before the data
  BadFormat,   // block alignment 0
  NoData,      // no "data" chunk
};

// Walks the RIFF chunks of a whole file in memory. Every chunk must lie inside the file; the
// format must come before the data.
WaveResult ParseWave(const uint8_t* file, size_t size, WaveSound* out);

// Applies a level in percent to the frames at data: 16-bit samples become s x level / 100
// (toward zero) within -32767..32767; 8-bit ones (zero at 128) (s - 128) x level / 100 within
// -127..127, stored + 128. Only 1 or 2 channels of 1 or 2 bytes; other formats stay as they are.
// Answers the number of samples changed.
size_t ScaleWave(uint8_t* data, size_t size, const WaveFormat& format, uint32_t frames, int32_t level);

}  // namespace somnara
