/*
 * Locates the samples of a RIFF WAVE file held in memory and changes their volume in place.
 * ParseWave copies the format fields and reports the data as an offset and length into the
 * caller's buffer, so that buffer must stay alive while they are used. ScaleWave works on the
 * sample bytes with the parsed format and frame count.
 */
#include "app/somnara/panels/wavefile.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes.h"

namespace somnara {

namespace {

constexpr size_t kChunkHead = 8;
constexpr uint32_t kMinFormat = 16;  // a PCM format without its extra size

bool Tag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// The range is symmetric, so a sample of -32768 becomes -32767 even at 100 percent.
int32_t Limit(int64_t v, int32_t lim) { return static_cast<int32_t>(std::clamp<int64_t>(v, -lim, lim)); }

}  // namespace

WaveResult ParseWave(const uint8_t* file, size_t size, WaveSound* out) {
  if (!file || !out || size < 12 || !Tag(file, "RIFF") || !Tag(file + 8, "WAVE")) return WaveResult::NotWave;
  *out = WaveSound{};
  // A RIFF size beyond the file is read up to the file's end; every chunk in it must fit.
  const uint32_t riff = plat::Load32(file + 4, plat::ByteOrder::Little);
  // The sum is 64-bit because a RIFF size near 4 GB plus 8 would wrap in 32 bits.
  const size_t end = std::min<uint64_t>(size, uint64_t{riff} + kChunkHead);
  // Keeps end - pos from wrapping below zero at the first chunk.
  if (end < 12) return WaveResult::BadChunk;
  bool haveFormat = false;
  size_t pos = 12;
  while (end - pos >= kChunkHead) {
    const uint8_t* head = file + pos;
    const uint32_t length = plat::Load32(head + 4, plat::ByteOrder::Little);
    const size_t body = pos + kChunkHead;
    // Comparing with the room left avoids body + length, which could overflow a 32-bit size_t.
    if (length > end - body) return WaveResult::BadChunk;
    if (Tag(head, "fmt ")) {
      if (length < kMinFormat) return WaveResult::NoFormat;
      plat::ByteReader r(file + body, length, plat::ByteOrder::Little);
      WaveFormat& f = out->format;
      f.formatTag = r.U16();
      f.channels = r.U16();
      f.samplesPerSec = r.U32();
      f.avgBytesPerSec = r.U32();
      f.blockAlign = r.U16();
      f.bitsPerSample = r.U16();
      f.extraSize = 0;
      if (f.blockAlign == 0) return WaveResult::BadFormat;
      haveFormat = true;
    } else if (Tag(head, "data")) {
      if (!haveFormat) return WaveResult::NoFormat;
      out->dataOffset = body;
      out->dataSize = length;
      // A partial last frame is dropped: 7 bytes at alignment 2 give 3 frames.
      out->frames = length / out->format.blockAlign;
      return WaveResult::Ok;
    }
    // Chunks are padded to an even length.
    const size_t next = static_cast<size_t>(length) + (length & 1u);
    // A missing pad byte after the last chunk just ends the walk.
    if (next > end - body) break;
    pos = body + next;
  }
  return haveFormat ? WaveResult::NoData : WaveResult::NoFormat;
}

size_t ScaleWave(uint8_t* data, size_t size, const WaveFormat& format, uint32_t frames, int32_t level) {
  const unsigned channels = format.channels;
  if (!data || channels < 1 || channels > 2 || format.blockAlign % channels != 0) return 0;
  const unsigned bytes = format.blockAlign / channels;
  if (bytes < 1 || bytes > 2) return 0;
  const size_t samples = std::min<size_t>(static_cast<size_t>(frames) * channels, size / bytes);
  for (size_t i = 0; i < samples; ++i) {
    if (bytes == 2) {
      uint8_t* p = data + 2 * i;
      const int16_t s = static_cast<int16_t>(plat::Load16(p, plat::ByteOrder::Little));
      // Dividing last keeps precision: -101 at 150 percent is -15150 / 100 = -151.
      const int32_t v = Limit(static_cast<int64_t>(s) * level / 100, 32767);
      plat::Store16(p, static_cast<uint16_t>(static_cast<int16_t>(v)), plat::ByteOrder::Little);
    } else {
      const int32_t v = Limit((static_cast<int64_t>(data[i]) - 128) * level / 100, 127);
      data[i] = static_cast<uint8_t>(v + 128);
    }
  }
  return samples;
}

}  // namespace somnara
