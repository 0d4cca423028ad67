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

struct Share {
  uint64_t r, g, b, n;
  uint32_t darkest, lightest;
  unsigned dark;
  int light;  // -1 while the share has no pixel that is not paper
  bool paper;
};

// One channel of a frame pixel: the share's average moved away from its lightest pixel by
// stretch / 2 (no further than its darkest pixel), so that a one-pixel line across a share of
// stretch pixels shows at half its strength however far the page is made smaller.
uint32_t Channel(uint64_t sum, uint64_t n, uint32_t light, uint32_t dark, int64_t stretch) {
  const int64_t average = static_cast<int64_t>((sum + n / 2) / n);
  const int64_t l = light, d = dark;
  int64_t v = l - (l - average) * stretch / 2;
  const int64_t lo = std::min(std::min(l, d), average), hi = std::max(std::max(l, d), average);
  return static_cast<uint32_t>(std::clamp<int64_t>(v, std::max<int64_t>(lo, 0), std::min<int64_t>(hi, 255)));
}

// Frame rows from fy0 to fy1 of a shrink, the page's row y at rowAt(y): line holds the frame
// row's shares while it is summed.
template <typename RowAt>
void ShrinkFrameRows(RowAt rowAt, const std::vector<Span>& cols, const std::vector<Span>& rows, int fy0, int fy1,
                     uint32_t* frame, std::vector<Share>& line) {
  const int frameWidth = static_cast<int>(cols.size());
  for (int fy = fy0; fy < fy1; ++fy) {
    for (Share& s : line) s = Share{0, 0, 0, 0, 0xFFFFFF, 0xFFFFFF, 256, -1, false};
    const Span ys = rows[static_cast<size_t>(fy)];
    for (int y = ys.first; y < ys.end; ++y) {
      const uint32_t* row = rowAt(y);
      for (int fx = 0; fx < frameWidth; ++fx) {
        Share& s = line[static_cast<size_t>(fx)];
        const Span xs = cols[static_cast<size_t>(fx)];
        uint32_t r = 0, g = 0, b = 0, white = 0;
        for (int x = xs.first; x < xs.end; ++x) {
          const uint32_t p = row[x] & 0xFFFFFF;
          if (p == 0xFFFFFF) {  // the paper, most of a page
            ++white;
            continue;
          }
          r += p >> 16, g += p >> 8 & 0xFF, b += p & 0xFF;
          const unsigned v = Brightness(p);
          if (v < s.dark) s.dark = v, s.darkest = p;
          if (static_cast<int>(v) > s.light) s.light = static_cast<int>(v), s.lightest = p;
        }
        const uint32_t n = static_cast<uint32_t>(xs.end - xs.first);
        s.r += r + white * 255, s.g += g + white * 255, s.b += b + white * 255, s.n += n;
        if (white) s.paper = true;
      }
    }
    uint32_t* out = frame + static_cast<ptrdiff_t>(fy) * frameWidth;
    for (int fx = 0; fx < frameWidth; ++fx) {
      const Share& s = line[static_cast<size_t>(fx)];
      const Span xs = cols[static_cast<size_t>(fx)];
      const int64_t stretch = std::max({2, xs.end - xs.first, ys.end - ys.first});
      const uint32_t light = s.paper || s.light < 0 ? 0xFFFFFF : s.lightest, dark = s.light < 0 ? 0xFFFFFF : s.darkest;
      auto channel = [&](uint64_t sum, int shift) {
        return Channel(sum, s.n, light >> shift & 0xFF, dark >> shift & 0xFF, stretch) << shift;
      };
      out[fx] = channel(s.r, 16) | channel(s.g, 8) | channel(s.b, 0);
    }
  }
}

// The page (selected into page) made width by height into frame, its rows copied a band at a
// time into a top-down picture of its own: the page's own picture does not tell which way up its
// rows go, and a band stays in the processor's cache where a whole page would not. False when a
// picture could not be made.
bool ShrinkPageInto(HDC dc, HDC page, int pageWidth, int pageHeight, uint32_t* frame, int width, int height) {
  const std::vector<Span> cols = Shares(pageWidth, width), rows = Shares(pageHeight, height);
  int tallest = 1;
  for (const Span& r : rows) tallest = std::max(tallest, r.end - r.first);
  const int bandRows = std::max(tallest, std::min(pageHeight, 64));
  void* bits = nullptr;
  HDC bandDC = CreateCompatibleDC(dc);
  HBITMAP band = bandDC ? CreateTopDown32(bandDC, pageWidth, bandRows, &bits) : nullptr;
  bool made = band != nullptr;
  if (band) {
    HGDIOBJ old = SelectObject(bandDC, band);
    const auto* pixels = static_cast<const uint32_t*>(bits);
    std::vector<Share> line(static_cast<size_t>(width));
    for (int fy0 = 0; fy0 < height && made;) {
      const int first = rows[static_cast<size_t>(fy0)].first;
      int fy1 = fy0 + 1;
      while (fy1 < height && rows[static_cast<size_t>(fy1)].end - first <= bandRows) ++fy1;
      const int count = rows[static_cast<size_t>(fy1) - 1].end - first;
      made = BitBlt(bandDC, 0, 0, pageWidth, count, page, 0, first, SRCCOPY) != 0;
      GdiFlush();
      auto rowAt = [&](int y) { return pixels + static_cast<ptrdiff_t>(y - first) * pageWidth; };
      if (made) ShrinkFrameRows(rowAt, cols, rows, fy0, fy1, frame, line);
      fy0 = fy1;
    }
    SelectObject(bandDC, old);
    DeleteObject(band);
  }
  if (bandDC) DeleteDC(bandDC);
  return made;
}

}  // namespace

void ShrinkKeepingLines(const uint32_t* page, int pageWidth, int pageHeight, ptrdiff_t stride, uint32_t* frame,
                        int frameWidth, int frameHeight) {
  if (!page || !frame || pageWidth <= 0 || pageHeight <= 0 || frameWidth <= 0 || frameHeight <= 0) return;
  const std::vector<Span> cols = Shares(pageWidth, frameWidth), rows = Shares(pageHeight, frameHeight);
  std::vector<Share> line(static_cast<size_t>(frameWidth));
  auto rowAt = [&](int y) { return page + static_cast<ptrdiff_t>(y) * stride; };
  ShrinkFrameRows(rowAt, cols, rows, 0, frameHeight, frame, line);
}

void ShrinkPageOnto(HDC dc, const RECT& to, HDC page, int pageWidth, int pageHeight) {
  const int w = to.right - to.left, h = to.bottom - to.top;
  if (!page || pageWidth <= 0 || pageHeight <= 0 || w <= 0 || h <= 0) return;
  bool shown = false;
  void* out = nullptr;
  HDC frameDC = CreateCompatibleDC(dc);
  HBITMAP frame = frameDC ? CreateTopDown32(frameDC, w, h, &out) : nullptr;
  if (frame) {
    HGDIOBJ old = SelectObject(frameDC, frame);
    if (ShrinkPageInto(dc, page, pageWidth, pageHeight, static_cast<uint32_t*>(out), w, h))
      shown = BitBlt(dc, to.left, to.top, w, h, frameDC, 0, 0, SRCCOPY) != 0;
    SelectObject(frameDC, old);
    DeleteObject(frame);
  }
  if (frameDC) DeleteDC(frameDC);
  if (shown) return;
  // A plain stretch keeps one page row (or column) of every few: the table rules and thin
  // frames in the others drop out, but it is better than no page at all.
  SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  StretchBlt(dc, to.left, to.top, w, h, page, 0, 0, pageWidth, pageHeight, SRCCOPY);
}

}  // namespace winskel
