#include "platform/winskel/dib.h"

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

}  // namespace winskel
