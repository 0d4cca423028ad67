#include "monitor_testing.h"

#include "brainwatch.h"
#include "png.h"

namespace bwtest {

std::vector<int> g_codes;

namespace {

struct OwnerSetup {
  bool visible = false;
  int w = 1100, h = 700;
};
OwnerSetup g_setup;

LRESULT CALLBACK OwnerProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == 1022) g_codes.push_back(HIWORD(wp));
  return DefWindowProcA(w, msg, wp, lp);
}

}  // namespace

bool UseVisibleOwner(int w, int h) {
  g_setup = {true, w, h};
  return true;
}

HWND Owner() {
  static HWND owner = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "BWTESTOWNER";
    RegisterClassA(&wc);
    return CreateWindowExA(g_setup.visible ? WS_EX_TOPMOST : 0, "BWTESTOWNER", "owner",
                           WS_POPUP | (g_setup.visible ? WS_VISIBLE : 0), 0, 0, g_setup.w, g_setup.h, nullptr,
                           nullptr, nullptr, nullptr);
  }();
  return owner;
}

HWND Monitor(int w, int h, DWORD style) {
  BRAINWATCHGetVersion();
  HWND m = CreateWindowExA(0, BRAINWATCH_CLASS, "EEG Monitor", WS_CHILD | WS_VISIBLE | style, 0, 0, w, h, Owner(),
                           reinterpret_cast<HMENU>(1022), nullptr, nullptr);
  SendMessageA(m, BWM_ATTACH, reinterpret_cast<WPARAM>(Owner()), 0);
  return m;
}

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

std::vector<int> Codes() {
  Pump();
  std::vector<int> c;
  c.swap(g_codes);
  return c;
}

LRESULT Get(HWND m, int id, int index) { return SendMessageA(m, BWM_GETPROPERTY, MAKEWPARAM(id, index), 0); }
void Set(HWND m, int id, int index, int32_t v) { SendMessageA(m, BWM_SETPROPERTY, MAKEWPARAM(id, index), v); }

uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

int Picture::count(uint32_t c, int x0, int y0, int x1, int y1) const {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += at(x, y) == c;
  return n;
}

bool Picture::Save(const std::string& file) const {
  CreateDirectoryA("screenshots", nullptr);
  std::vector<uint8_t> rgb;
  rgb.reserve(px.size() * 3);
  for (uint32_t v : px) rgb.insert(rgb.end(), {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
  return WritePng("screenshots/" + file, w, h, rgb);
}

Picture Canvas::Take() const {
  Picture p;
  p.w = width();
  p.h = height();
  p.px = Pixels();
  return p;
}

Picture Print(HWND m, const std::vector<HWND>& children) {
  RECT cr;
  GetClientRect(m, &cr);
  Canvas canvas(cr.right, cr.bottom);
  SendMessageA(m, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
  for (HWND child : children) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, m, reinterpret_cast<POINT*>(&r), 2);
    SetViewportOrgEx(canvas.dc(), r.left, r.top, nullptr);
    SendMessageA(child, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
  }
  SetViewportOrgEx(canvas.dc(), 0, 0, nullptr);
  return canvas.Take();
}

Picture Capture(HDC from, int w, int h) {
  Canvas canvas(w, h);
  BitBlt(canvas.dc(), 0, 0, w, h, from, 0, 0, SRCCOPY);
  return canvas.Take();
}

Picture OnScreen(HWND m) {
  RECT cr;
  GetClientRect(m, &cr);
  HDC dc = GetDC(m);
  Picture p = Capture(dc, cr.right, cr.bottom);
  ReleaseDC(m, dc);
  return p;
}

int GdiObjects() {
  if (DWORD n = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return int(n);
  int n = 0;
  for (uintptr_t i = 1; i < 0x10000; ++i) n += GetObjectType(reinterpret_cast<HGDIOBJ>(i)) ? 1 : 0;
  return n;
}

std::vector<uint8_t> MonochromeRows(HBITMAP bm, int* w, int* h) {
  BITMAP b{};
  if (!bm || GetObjectA(bm, sizeof b, &b) != sizeof b || b.bmWidth <= 0 || b.bmHeight <= 0) return {};
  if (w) *w = b.bmWidth;
  if (h) *h = b.bmHeight;
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colours[2];
  } info{};
  info.h.biSize = sizeof info.h;
  info.h.biWidth = b.bmWidth;
  info.h.biHeight = -b.bmHeight;
  info.h.biPlanes = 1;
  info.h.biBitCount = 1;
  info.colours[1] = RGBQUAD{255, 255, 255, 0};
  std::vector<uint8_t> rows(size_t((b.bmWidth + 31) / 32 * 4) * b.bmHeight);
  HDC dc = GetDC(nullptr);
  const int got = GetDIBits(dc, bm, 0, UINT(b.bmHeight), rows.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  if (got != b.bmHeight) rows.clear();
  return rows;
}

}  // namespace bwtest
