// The event sound reader and the volume scaler.
#include "app/somnara/panels/wavefile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bytes.h"

namespace somnara {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low byte first, whatever the byte order of the machine running the test.
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// A claimed length replaces only the number in the chunk head, while the body keeps its real size;
// that is how the table builds chunks that run past the file. The parameter is 64-bit so that
// 0xFFFFFFFF stays distinct from the -1 default. The pad byte after an odd body is not counted in
// the length.
void Chunk(Bytes& b, const char* tag, const Bytes& body, int64_t claimed = -1) {
  b.insert(b.end(), tag, tag + 4);
  Put32(b, claimed >= 0 ? static_cast<uint32_t>(claimed) : static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
}
// The fields take 16 bytes. A length of 18 appends zeros, and one of 14 cuts off the bits per
// sample.
Bytes Format(uint16_t channels, uint16_t bits, uint16_t align, size_t length = 16) {
  Bytes f;
  Put16(f, 1);
  Put16(f, channels);
  Put32(f, 22050);
  Put32(f, 22050u * align);
  Put16(f, align);
  Put16(f, bits);
  f.resize(length, 0);
  return f;
}
// The RIFF size counts the 4 bytes of "WAVE" and the chunks, but not the 8-byte head.
Bytes Riff(const Bytes& chunks, int64_t claimed = -1) {
  Bytes b = {'R', 'I', 'F', 'F'};
  Put32(b, claimed >= 0 ? static_cast<uint32_t>(claimed) : static_cast<uint32_t>(chunks.size() + 4));
  b.insert(b.end(), {'W', 'A', 'V', 'E'});
  b.insert(b.end(), chunks.begin(), chunks.end());
  return b;
}

TEST(WaveFile, ParseTable) {
  const Bytes samples(40, 0x11);
  struct Case {
    std::string name;
    Bytes file;
    WaveResult result;
    uint32_t dataSize, frames;
  };
  Bytes ok, odd, listFirst, padded, ext18, noFmt, shortFmt, align0, noData, overData, overFmt, dataFirst, big;
  Chunk(ok, "fmt ", Format(1, 16, 2));
  Chunk(ok, "data", samples);
  Chunk(ext18, "fmt ", Format(2, 16, 4, 18));
  Chunk(ext18, "data", samples);
  Chunk(listFirst, "LIST", Bytes(5, 'x'));  // odd length: padded
  Chunk(listFirst, "fmt ", Format(1, 8, 1));
  // Seven bytes are padded to eight in the file, yet the parser has to report 7.
  Chunk(listFirst, "data", Bytes(7, 0x80));
  Chunk(noFmt, "data", samples);
  Chunk(shortFmt, "fmt ", Format(1, 16, 2, 14));
  Chunk(shortFmt, "data", samples);
  Chunk(align0, "fmt ", Format(1, 16, 0));
  Chunk(align0, "data", samples);
  Chunk(noData, "fmt ", Format(1, 16, 2));
  Chunk(noData, "LIST", Bytes(4, 'x'));
  Chunk(overData, "fmt ", Format(1, 16, 2));
  Chunk(overData, "data", samples, 1000);
  Chunk(overFmt, "fmt ", Format(1, 16, 2), 0xFFFFFFF0u);
  Chunk(big, "fmt ", Format(1, 16, 2));
  // An odd length of 0xFFFFFFFF would round up to 0 in a 32-bit size_t, so the bounds check has to
  // reject it before the padding is added.
  Chunk(big, "data", samples, 0xFFFFFFFFu);
  // The cut RIFF size is 4 for "WAVE", 24 for the format chunk, 8 for the data head and 10 of the
  // 40 sample bytes, so the data chunk passes the RIFF end although the file holds all of it.
  Case cases[] = {
      {"mono 16", Riff(ok), WaveResult::Ok, 40, 20},
      {"stereo, 18-byte format", Riff(ext18), WaveResult::Ok, 40, 10},
      {"list chunk first, padded", Riff(listFirst), WaveResult::Ok, 7, 7},
      {"riff size beyond the file", Riff(ok, 100000), WaveResult::Ok, 40, 20},
      {"no fmt", Riff(noFmt), WaveResult::NoFormat, 0, 0},
      {"short fmt", Riff(shortFmt), WaveResult::NoFormat, 0, 0},
      {"block alignment 0", Riff(align0), WaveResult::BadFormat, 0, 0},
      {"no data", Riff(noData), WaveResult::NoData, 0, 0},
      {"data beyond the file", Riff(overData), WaveResult::BadChunk, 0, 0},
      {"fmt beyond the file", Riff(overFmt), WaveResult::BadChunk, 0, 0},
      {"data size 4 GB", Riff(big), WaveResult::BadChunk, 0, 0},
      {"riff size cuts the data", Riff(ok, 4 + 24 + 8 + 10), WaveResult::BadChunk, 0, 0},
      {"not riff", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, WaveResult::NotWave, 0, 0},
      {"not wave", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, WaveResult::NotWave, 0, 0},
      {"short", Bytes{'R', 'I', 'F', 'F'}, WaveResult::NotWave, 0, 0},
      {"empty riff", Riff({}), WaveResult::NoFormat, 0, 0},
  };
  for (const Case& c : cases) {
    WaveSound s;
    EXPECT_EQ(ParseWave(c.file.data(), c.file.size(), &s), c.result) << c.name;
    // The sizes and offsets are checked only for files that parse.
    if (c.result != WaveResult::Ok) continue;
    EXPECT_EQ(s.dataSize, c.dataSize) << c.name;
    EXPECT_EQ(s.frames, c.frames) << c.name;
    EXPECT_LE(s.dataOffset + s.dataSize, c.file.size()) << c.name;
    EXPECT_EQ(s.format.extraSize, 0) << c.name;
    EXPECT_EQ(s.format.samplesPerSec, 22050u) << c.name;
  }
}

// Runs the samples through little-endian bytes, as they lie in a file, and also checks that the
// reported count covers every channel: 4 values in stereo are 2 frames and 4 samples.
std::vector<int16_t> Scale16(std::vector<int16_t> in, uint16_t channels, int32_t level) {
  Bytes b;
  for (int16_t s : in) Put16(b, static_cast<uint16_t>(s));
  WaveFormat f{1, channels, 22050, 0, static_cast<uint16_t>(2 * channels), 16, 0};
  const uint32_t frames = static_cast<uint32_t>(in.size() / channels);
  EXPECT_EQ(ScaleWave(b.data(), b.size(), f, frames, level), frames * channels);
  std::vector<int16_t> out;
  for (size_t i = 0; i < in.size(); ++i) out.push_back(static_cast<int16_t>(plat::Load16(&b[2 * i], plat::ByteOrder::Little)));
  return out;
}

// At 150 percent 30000 gives 45000 and is held at 32767, while -101 gives -151.5 and is cut toward
// zero to -151. At level 100000 the product 32767 x 100000 exceeds 32 bits, so this row fails if
// the multiplication is narrowed.
TEST(WaveFile, ScaleTable) {
  struct Case {
    std::vector<int16_t> in;
    uint16_t channels;
    int32_t level;
    std::vector<int16_t> out;
  } cases[] = {
      {{30000, -30000, 100, -101, 0}, 1, 150, {32767, -32767, 150, -151, 0}},
      {{30000, -30000, 100, -101, -32768}, 1, 100, {30000, -30000, 100, -101, -32767}},
      {{3, -3, 1000, -1000}, 2, 50, {1, -1, 500, -500}},     // stereo: every sample of both channels
      {{32767, -32768}, 1, 0, {0, 0}},
      {{32767, -32768}, 1, 100000, {32767, -32767}},       // a huge level does not overflow
  };
  for (const Case& c : cases) EXPECT_EQ(Scale16(c.in, c.channels, c.level), c.out) << c.level;
}

// At 150 percent 200 is 72 above the middle, becomes 108 and is stored as 236. 20 is 108 below,
// would become -162, is held at -127 and stored as 1.
TEST(WaveFile, Scale8BitAndOtherFormats) {
  Bytes b = {200, 20, 128, 255, 0};
  WaveFormat f{1, 1, 22050, 22050, 1, 8, 0};
  EXPECT_EQ(ScaleWave(b.data(), b.size(), f, 5, 150), 5u);
  EXPECT_EQ(b, (Bytes{236, 1, 128, 255, 1}));
  // Formats outside 1-2 channels of 1-2 bytes are played as they are.
  const Bytes original = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // In order: 3 bytes per sample, three channels, an alignment of 3 that two channels cannot share
  // evenly, and zero channels, which must be refused before the alignment is divided by the
  // channel count.
  const WaveFormat others[] = {
      {1, 1, 22050, 0, 3, 24, 0}, {1, 3, 22050, 0, 6, 16, 0}, {1, 2, 22050, 0, 3, 8, 0}, {1, 0, 22050, 0, 2, 16, 0}};
  for (const WaveFormat& o : others) {
    Bytes d = original;
    EXPECT_EQ(ScaleWave(d.data(), d.size(), o, 4, 150), 0u);
    EXPECT_EQ(d, original);
  }
  // More frames than bytes: only the bytes there are.
  Bytes s = {10, 0};
  // 100 frames are claimed but two bytes hold one 16-bit sample, which goes from 10 to 20.
  WaveFormat m{1, 1, 22050, 0, 2, 16, 0};
  EXPECT_EQ(ScaleWave(s.data(), s.size(), m, 100, 200), 1u);
  EXPECT_EQ(s[0], 20);
}

}  // namespace
}  // namespace somnara
