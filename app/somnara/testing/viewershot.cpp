// viewershot --out FILE.png [--wait SECONDS] [--close]: waits for the viewer's main window,
// writes a picture of it (from the screen when a display draws it), prints the path and, with
// --close, closes the viewer. Used by tools/run.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/somnara/testing/viewer_picture.h"

int main(int argc, char** argv) {
  std::string out;
  int waitSeconds = 60;
  bool close = false;
  for (int i = 1; i < argc; ++i) {
    std::string k = argv[i];
    if (k == "--out" && i + 1 < argc) out = argv[++i];
    else if (k == "--wait" && i + 1 < argc) waitSeconds = std::atoi(argv[++i]);
    else if (k == "--close") close = true;
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: viewershot --out FILE.png [--wait SECONDS] [--close]\n");
    return 2;
  }
  HWND w = nullptr;
  for (int i = 0; i < waitSeconds * 10 && !w; ++i) {
    w = FindWindowA("SOMNARAPLATE", nullptr);
    if (!w) Sleep(100);
  }
  if (!w) {
    std::fprintf(stderr, "viewershot: no viewer window appeared\n");
    return 1;
  }
  // The start-up panel closes and the page row is laid out before the picture is taken.
  for (int i = 0; i < waitSeconds * 10; ++i) {
    if (IsZoomed(w) && !FindWindowExA(nullptr, nullptr, "#32770", nullptr)) break;
    Sleep(100);
  }
  Sleep(1500);
  HDC screen = GetDC(nullptr);
  const bool drawn = GetDeviceCaps(screen, HORZRES) > 1 && GetSystemMetrics(SM_CXSCREEN) > 1;
  ReleaseDC(nullptr, screen);
  const char* driver = std::getenv("SOMNARA_SCREEN");
  const bool fromScreen = drawn && driver && std::string(driver) == "x11";
  SetForegroundWindow(w);
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Sleep(300);
  const bool ok = somnara::WriteWindowPicture(w, out, fromScreen);
  if (close) PostMessageA(w, WM_CLOSE, 0, 0);
  if (!ok) {
    std::fprintf(stderr, "viewershot: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s\n", out.c_str());
  return 0;
}
