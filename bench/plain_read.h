// The limit the read benches compare with: the whole file read sequentially, 1 MB at a time.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/clock.h"

namespace bench {

// Answers the seconds taken on clock (-1 when the file cannot be opened); bytes gets the
// file's size and sum a byte of each read, so that the reads are kept.
inline double PlainRead(const char* path, uint64_t& bytes, uint64_t& sum, double (*clock)() = Now) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return -1;
  std::vector<unsigned char> buf(1 << 20);
  const double t0 = clock();
  bytes = 0;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) {
    bytes += n;
    sum += buf[n / 2];
  }
  const double t = clock() - t0;
  std::fclose(f);
  return t;
}

}  // namespace bench
