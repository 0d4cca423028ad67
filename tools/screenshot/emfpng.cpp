/*
 * Turns metafiles and bitmaps into PNG files by way of 32-bit top-down pixels. WriteEmfFilePng
 * opens a metafile, hands it to WriteEmfPng and frees it again; WriteEmfPng plays it onto a white
 * DIB section. That path and WriteBitmapPng both end in WriteDibPng, which reads the pixels back,
 * makes the folders and writes the file.
 */
#include "platform/winskel/dib.h"
#include "emfpng.h"

#include <vector>

#include "capture.h"
#include "png.h"

namespace {

bool WriteDibPng(HDC dc, HBITMAP bitmap, int w, int h, const std::string& path) {
  BITMAPINFO bi = winskel::TopDown32(w, h);
  std::vector<uint8_t> bits(static_cast<size_t>(w) * h * 4);
  // GetDIBits answers the number of rows it copied, so a count other than h is a failure, and no
  // folder has been made by then.
  if (GetDIBits(dc, bitmap, 0, h, bits.data(), &bi, DIB_RGB_COLORS) != h) return false;
  MakeFolders(path);
  return WritePng(path, w, h, RgbFromDib(bits.data(), static_cast<size_t>(w) * h));
}

}  // namespace

bool WriteEmfPng(HENHMETAFILE emf, const std::string& path, int width, int height) {
  ENHMETAHEADER head{};
  if (!emf || !GetEnhMetaFileHeader(emf, sizeof head, &head) || width <= 0) return false;
  const long fw = head.rclFrame.right - head.rclFrame.left, fh = head.rclFrame.bottom - head.rclFrame.top;
  if (height <= 0) height = fw > 0 ? static_cast<int>(static_cast<long long>(width) * fh / fw) : width;
  // Checked after the derivation, so that it also catches a very flat frame whose height rounds
  // down to 0.
  if (height <= 0 || height > 20000) return false;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  BITMAPINFO bi = winskel::TopDown32(width, height);
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (dc && bmp) {
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT r{0, 0, width, height};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetStretchBltMode(dc, HALFTONE);
    PlayEnhMetaFile(dc, emf, &r);
    // GDI may batch its drawing; the flush completes it before the pixels are read.
    GdiFlush();
    SelectObject(dc, old);
    ok = WriteDibPng(dc, bmp, width, height, path);
  }
  if (bmp) DeleteObject(bmp);
  if (dc) DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return ok;
}

bool WriteEmfFilePng(const std::string& emfPath, const std::string& pngPath, int width) {
  HENHMETAFILE emf = GetEnhMetaFileA(emfPath.c_str());
  if (!emf) return false;
  const bool ok = WriteEmfPng(emf, pngPath, width);
  DeleteEnhMetaFile(emf);
  return ok;
}

bool WriteBitmapPng(HBITMAP bitmap, const std::string& path) {
  BITMAP b{};
  if (!bitmap || !GetObjectA(bitmap, sizeof b, &b) || b.bmWidth <= 0 || b.bmHeight <= 0) return false;
  HDC screen = GetDC(nullptr);
  const bool ok = WriteDibPng(screen, bitmap, b.bmWidth, b.bmHeight < 0 ? -b.bmHeight : b.bmHeight, path);
  ReleaseDC(nullptr, screen);
  return ok;
}
