/*
 * Builds the bytes of both test files in memory and moves such bytes to and from disk. Each Build
 * sizes a zeroed buffer first and then writes fields at fixed offsets, so what is not written
 * stays zero. The helpers write into that buffer without growing it.
 */
#include "ledger_fixtures.h"

#include <cstdio>
#include <cstring>

namespace markledger_test {

// The caller makes room for four bytes at the offset. The lowest byte goes first, so 256 is stored
// as 00 01 00 00.
void PutLE32(Bytes& b, size_t at, int32_t v) {
  uint32_t u = uint32_t(v);
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(u >> (8 * i));
}

void PutLE16(Bytes& b, size_t at, int16_t v) {
  uint16_t u = uint16_t(v);
  b[at] = uint8_t(u);
  b[at + 1] = uint8_t(u >> 8);
}

int32_t GetLE32(const Bytes& b, size_t at) {
  return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}

Bytes RefFile::Build() const {
  size_t n = records.size();
  Bytes b(size_t(first) + n * size_t(recordSize), 0);
  std::memcpy(b.data(), magic.data(), magic.size() < 8 ? magic.size() : 8);
  PutLE32(b, 8, first);
  PutLE32(b, 12, 0);
  // A set count is written as it stands, so a test can make the header disagree with the records
  // that follow.
  PutLE32(b, 16, count ? *count : int32_t(n));
  PutLE32(b, 20, recordSize);
  PutLE32(b, 24, rate);
  PutLE32(b, 28, 0);
  for (int k = 0; k < 6; ++k) PutLE32(b, 32 + 4 * size_t(k), start[k]);
  for (size_t i = 0; i < n; ++i) {
    const RefRecord& r = records[i];
    size_t at = size_t(first) + i * size_t(recordSize);
    PutLE32(b, at + 0, recordSize);
    // Each word holds the first-named field in its high half.
    PutLE32(b, at + 4, int32_t(uint32_t(uint16_t(r.type)) << 16 | uint16_t(r.code)));
    PutLE32(b, at + 8, r.value);
    // With aux1 = 1 and aux2 = 2 the word is 0x00010002, stored as 02 00 01 00.
    PutLE32(b, at + 12, int32_t(uint32_t(uint16_t(r.aux1)) << 16 | uint16_t(r.aux2)));
    PutLE32(b, at + 16, r.time);
    PutLE32(b, at + 20, int32_t(uint32_t(uint16_t(r.aux3)) << 16 | uint16_t(r.aux4)));
    // Text starts at byte 32 of a record, so 128-byte records have room for 96 bytes. Longer text
    // is cut and then has no terminator.
    size_t room = size_t(recordSize) > 32 ? size_t(recordSize) - 32 : 0;
    std::memcpy(b.data() + at + 32, r.text.data(), r.text.size() < room ? r.text.size() : room);
  }
  return b;
}

Bytes DeviceLog::Build() const {
  // The buffer has at least 1024 bytes, which leaves room for the header fields. With the default
  // block, two entries of 32 bytes give 1024 + 20 + 64 = 1108.
  size_t end = size_t(block) + 20 + entries.size() * size_t(entrySize);
  Bytes b(end > 1024 ? end : 1024, 0);
  auto put = [&](size_t at, const std::string& s) { std::memcpy(b.data() + at, s.data(), s.size()); };
  put(64, year);
  put(68, month);
  put(70, day);
  put(72, hour);
  put(74, minute);
  put(76, second);
  b[145] = check;
  PutLE32(b, 146, block);
  if (size_t(block) + 20 <= b.size()) {
    put(size_t(block) + 1, signature);
    b[size_t(block) + 18] = uint8_t(countOverride < 0 ? int(entries.size()) : countOverride);
    b[size_t(block) + 19] = uint8_t(entrySize);
    for (size_t i = 0; i < entries.size(); ++i) {
      size_t at = size_t(block) + 20 + i * size_t(entrySize);
      const DeviceEntry& e = entries[i];
      std::memcpy(b.data() + at, e.text.data(), e.text.size() < 20 ? e.text.size() : 20);
      // The three two-digit time fields end at byte 26, so shorter entries go without them.
      if (entrySize >= 26) {
        put(at + 20, e.hh);
        put(at + 22, e.mm);
        put(at + 24, e.ss);
      }
    }
  }
  return b;
}

bool WriteFile(const std::string& path, const Bytes& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  // fclose comes first in the test so that the file is closed even after a short write. It also
  // flushes, so its failure counts as a failed write.
  return std::fclose(f) == 0 && ok;
}

Bytes ReadFile(const std::string& path) {
  Bytes b;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return b;
  uint8_t buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
  std::fclose(f);
  return b;
}

}  // namespace markledger_test
