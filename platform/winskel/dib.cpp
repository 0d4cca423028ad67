#include "platform/winskel/dib.h"

#include <algorithm>
#include <vector>

namespace winskel {

BITMAPINFO TopDown32(int w, int h) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  return bi;
}

HBITMAP CreateTopDown32(HDC dc, int w, int h, void** bits, HANDLE section) {
  void* pixels = nullptr;
  HBITMAP b = nullptr;
  if (w > 0 && h > 0) {
    BITMAPINFO bi = TopDown32(w, h);
    b = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &pixels, section, 0);
  }
  if (bits) *bits = b ? pixels : nullptr;
  return b;
}

namespace {

// Each frame pixel's share of n page pixels for a frame of m: share i runs from its first to
// its end, never empty, never past the page; a frame smaller than the page has shares that
// meet without a gap or an overlap.
struct Span {
  int first, end;
};
std::vector<Span> Shares(int n, int m) {
  std::vector<Span> at(static_cast<size_t>(m));
  for (int i = 0; i < m; ++i) {
    const int first = std::min(static_cast<int>(static_cast<int64_t>(i) * n / m), n - 1);
    const int end = static_cast<int>(static_cast<int64_t>(i + 1) * n / m);
    at[static_cast<size_t>(i)] = Span{first, std::max(first + 1, std::min(end, n))};
  }
  return at;
}

unsigned Brightness(uint32_t p) { return ((p >> 16 & 0xFF) * 77 + (p >> 8 & 0xFF) * 150 + (p & 0xFF) * 29) >> 8; }

}  // namespace

void ShrinkKeepingLines(const uint32_t* page, int pageWidth, int pageHeight, ptrdiff_t stride, uint32_t* frame,
                        int frameWidth, int frameHeight) {
  if (!page || !frame || pageWidth <= 0 || pageHeight <= 0 || frameWidth <= 0 || frameHeight <= 0) return;
  const std::vector<Span> cols = Shares(pageWidth, frameWidth), rows = Shares(pageHeight, frameHeight);
  struct Share {
    uint64_t r, g, b, n;
    uint32_t darkest;
    unsigned dark;
  };
  std::vector<Share> line(static_cast<size_t>(frameWidth));
  for (int fy = 0; fy < frameHeight; ++fy) {
    for (Share& s : line) s = Share{0, 0, 0, 0, 0xFFFFFF, 256};
    const Span ys = rows[static_cast<size_t>(fy)];
    for (int y = ys.first; y < ys.end; ++y) {
      const uint32_t* row = page + static_cast<ptrdiff_t>(y) * stride;
      for (int fx = 0; fx < frameWidth; ++fx) {
        Share& s = line[static_cast<size_t>(fx)];
        const Span xs = cols[static_cast<size_t>(fx)];
        for (int x = xs.first; x < xs.end; ++x) {
          const uint32_t p = row[x];
          s.r += p >> 16 & 0xFF, s.g += p >> 8 & 0xFF, s.b += p & 0xFF, ++s.n;
          const unsigned v = Brightness(p);
          if (v < s.dark) s.dark = v, s.darkest = p;
        }
      }
    }
    uint32_t* out = frame + static_cast<ptrdiff_t>(fy) * frameWidth;
    for (int fx = 0; fx < frameWidth; ++fx) {
      const Share& s = line[static_cast<size_t>(fx)];
      auto half = [&](uint64_t sum, int shift) {
        const uint32_t average = static_cast<uint32_t>((sum + s.n / 2) / s.n), darkest = s.darkest >> shift & 0xFF;
        return ((average + darkest + 1) / 2) << shift;
      };
      out[fx] = half(s.r, 16) | half(s.g, 8) | half(s.b, 0);
    }
  }
}

}  // namespace winskel
