// screenshot --module M [--load L ...] (--dialog NAME | --class CLASS [--size WxH]) --out FILE.png
// Renders a dialog of module M (or a window of a registered class) into a PNG under Wine's
// headless driver: the window and each child, bottom of the Z order first, are asked to
// print themselves into one memory bitmap. When M exports ScreenshotDialogProc, the dialog
// runs with it, so that the module can put its controls into the states worth showing.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "capture.h"
#include "png.h"

namespace {

// A plain caption bar in place of the theme's, which the headless driver does not draw.
void DrawCaption(HWND w, HDC dc) {
  RECT wr, frame;
  GetWindowRect(w, &wr);
  POINT client{0, 0};
  ClientToScreen(w, &client);
  frame = {0, 0, wr.right - wr.left, wr.bottom - wr.top};
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  FillRect(dc, &frame, face);
  DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT);
  int top = client.y - wr.top;
  RECT bar{3, 3, frame.right - 3, top - 1};
  if (bar.bottom > bar.top) {
    FillRect(dc, &bar, GetSysColorBrush(COLOR_ACTIVECAPTION));
    char title[256];
    GetWindowTextA(w, title, sizeof title);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0)));
    RECT tr = bar;
    tr.left += 4;
    DrawTextA(dc, title, -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    SelectObject(dc, old);
  }
}

bool Capture(HWND w, const std::string& out) {
  RECT wr;
  GetWindowRect(w, &wr);
  int width = wr.right - wr.left, height = wr.bottom - wr.top;
  if (width <= 0 || height <= 0) return false;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!dib) return false;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  if (GetWindowLongA(w, GWL_STYLE) & WS_CAPTION) DrawCaption(w, dc);
  PrintTree(w, dc, POINT{0, 0});
  GdiFlush();
  std::vector<uint8_t> rgb = RgbFromDib(bits, static_cast<size_t>(width) * height);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(dib);
  return WritePng(out, width, height, rgb);
}

INT_PTR CALLBACK PlainDialogProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

}  // namespace

int main(int argc, char** argv) {
  std::string module, dialog, cls, out;
  int w = 200, h = 100;
  std::vector<std::string> loads;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i], v = argv[i + 1];
    if (k == "--module") module = v;
    else if (k == "--load") loads.push_back(v);
    else if (k == "--dialog") dialog = v;
    else if (k == "--class") cls = v;
    else if (k == "--out") out = v;
    else if (k == "--size") std::sscanf(v.c_str(), "%dx%d", &w, &h);
  }
  if (out.empty() || (dialog.empty() && cls.empty())) {
    std::fprintf(stderr, "usage: screenshot --module M [--load L] (--dialog NAME | --class C [--size WxH]) --out F.png\n");
    return 2;
  }
  for (const std::string& l : loads)
    if (!LoadLibraryA(l.c_str())) {
      std::fprintf(stderr, "screenshot: cannot load %s\n", l.c_str());
      return 1;
    }
  HMODULE mod = module.empty() ? GetModuleHandleA(nullptr) : LoadLibraryA(module.c_str());
  if (!mod) {
    std::fprintf(stderr, "screenshot: cannot load %s\n", module.c_str());
    return 1;
  }
  HWND win;
  if (!dialog.empty()) {
    auto proc = reinterpret_cast<DLGPROC>(reinterpret_cast<void*>(GetProcAddress(mod, "ScreenshotDialogProc")));
    win = CreateDialogParamA(mod, dialog.c_str(), nullptr, proc ? proc : PlainDialogProc, 0);
  } else {
    win = CreateWindowExA(0, cls.c_str(), "", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr, mod, nullptr);
  }
  if (!win) {
    std::fprintf(stderr, "screenshot: cannot create the window (error %lu)\n", GetLastError());
    return 1;
  }
  ShowWindow(win, SW_SHOW);
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  MakeFolders(out);
  bool ok = Capture(win, out);
  DestroyWindow(win);
  if (!ok) {
    std::fprintf(stderr, "screenshot: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("screenshot: %s\n", out.c_str());
  return 0;
}
