#include "tools/screenshot/capture.h"

#include "tools/screenshot/png.h"

void MakeFolders(const std::string& path) {
  for (size_t i = 0; i < path.size(); ++i)
    if (path[i] == '/' || path[i] == '\\') CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
}

std::vector<uint8_t> PrintClientRGB(HWND w, int* width, int* height) {
  RECT cr;
  GetClientRect(w, &cr);
  *width = cr.right;
  *height = cr.bottom;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = cr.right;
  bi.bmiHeader.biHeight = -cr.bottom;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib) return {};
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  SendMessageA(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  GdiFlush();
  const size_t n = size_t(cr.right) * size_t(cr.bottom);
  std::vector<uint8_t> rgb(n * 3);
  const auto* px = static_cast<const uint8_t*>(bits);
  for (size_t i = 0; i < n; ++i) {
    rgb[i * 3] = px[i * 4 + 2];
    rgb[i * 3 + 1] = px[i * 4 + 1];
    rgb[i * 3 + 2] = px[i * 4];
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(dib);
  return rgb;
}

bool CaptureClient(HWND w, const std::string& path) {
  MakeFolders(path);
  int width = 0, height = 0;
  const std::vector<uint8_t> rgb = PrintClientRGB(w, &width, &height);
  return !rgb.empty() && WritePng(path, width, height, rgb);
}
