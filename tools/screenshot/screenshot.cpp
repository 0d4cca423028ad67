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
  bool ok = CaptureWindowTree(win, out);
  DestroyWindow(win);
  if (!ok) {
    std::fprintf(stderr, "screenshot: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("screenshot: %s\n", out.c_str());
  return 0;
}
