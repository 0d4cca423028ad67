/*
 * Encodes RGB rows as a PNG in memory, then writes the file in one go. WritePng passes the rows
 * from top to bottom through FilterRow into one stream, deflates it and wraps the result with
 * Chunk, so a failed compression leaves the path untouched.
 */
#include "png.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

void Be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// The length counts the data alone, while the CRC covers type and data, hence start is taken after
// the length. IEND has length 0 and a CRC of its four letters.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Be32(out, static_cast<uint32_t>(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + start, static_cast<uInt>(out.size() - start));
  Be32(out, static_cast<uint32_t>(crc));
}

// Picks the neighbour nearest to a + b - c. Ties go to a, then b, as PNG readers expect. For 10,
// 20, 12 the estimate is 18, the distances are 8, 2 and 6, and b wins.
uint8_t Paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// One row filtered with each of the five PNG filters; the one with the smallest sum of
// absolute (signed) bytes is kept, the usual heuristic. Window pictures are mostly flat
// areas, where "none" or "sub" wins; traces compress better with "up" or "Paeth".
void FilterRow(const uint8_t* row, const uint8_t* prior, size_t n, std::vector<uint8_t>& out) {
  const int bpp = 3;
  std::vector<uint8_t> best, trial(n);
  long bestScore = -1;
  for (uint8_t type = 0; type <= 4; ++type) {
    long score = 0;
    for (size_t i = 0; i < n; ++i) {
      // Neighbours left of the first pixel or above the first row count as 0.
      int a = i >= bpp ? row[i - bpp] : 0;
      int b = prior ? prior[i] : 0;
      int c = prior && i >= bpp ? prior[i - bpp] : 0;
      int pred = 0;
      switch (type) {
        case 1: pred = a; break;
        case 2: pred = b; break;
        case 3: pred = (a + b) / 2; break;
        case 4: pred = Paeth(a, b, c); break;
        default: break;
      }
      // The difference wraps modulo 256, which the reader undoes: 5 - 10 is stored as 251 and
      // scores 5.
      trial[i] = static_cast<uint8_t>(row[i] - pred);
      score += trial[i] < 128 ? trial[i] : 256 - trial[i];
    }
    if (bestScore < 0 || score < bestScore) {
      bestScore = score;
      best.assign(1, type);
      best.insert(best.end(), trial.begin(), trial.end());
    }
  }
  out.insert(out.end(), best.begin(), best.end());
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
  if (width <= 0 || height <= 0 || rgb.size() < static_cast<size_t>(width) * height * 3) return false;
  const size_t stride = static_cast<size_t>(width) * 3;
  std::vector<uint8_t> raw;
  raw.reserve((stride + 1) * height);
  for (int y = 0; y < height; ++y) {
    // The prior row is the unfiltered one, since filters predict from original bytes.
    const uint8_t* row = rgb.data() + y * stride;
    FilterRow(row, y > 0 ? row - stride : nullptr, stride, raw);
  }
  uLongf zsize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> z(zsize);
  if (compress2(z.data(), &zsize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return false;
  // compress2 has replaced the worst-case size in zsize with the real one.
  z.resize(zsize);
  std::vector<uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  Be32(ihdr, static_cast<uint32_t>(width));
  Be32(ihdr, static_cast<uint32_t>(height));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  Chunk(file, "IHDR", ihdr);
  Chunk(file, "IDAT", z);
  Chunk(file, "IEND", {});
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  // The file is closed even after a short write, and a failed close counts as failure too.
  return std::fclose(f) == 0 && ok;
}
