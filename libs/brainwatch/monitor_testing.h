// What the Wine tests of the monitor window share: an owner that collects the monitor's
// notifications, monitors made on it, property access, and pictures of what a window
// prints or shows. Each test program is one process with one owner.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/winskel/canvas.h"

namespace bwtest {

// Notification codes the monitors (control id 1022) posted to the owner, oldest first.
extern std::vector<int> g_codes;

// Call before the first Owner(): the owner is then shown, topmost and of the given size, so that
// what a monitor draws on its own window can be read back and the windows of tests running
// beside this program never cover (and clip) it. Otherwise the owner is a hidden 1100 x 700
// popup. Answers true, for use as a static initialiser.
bool UseVisibleOwner(int w, int h);
HWND Owner();

// A visible child monitor of w x h pixels on the owner, attached to it; `style` adds window
// styles (the frame bits, for instance).
HWND Monitor(int w = 1000, int h = 600, DWORD style = 0);

void Pump();
// Pumps, then takes the collected notification codes.
std::vector<int> Codes();

LRESULT Get(HWND m, int id, int index = 0);
void Set(HWND m, int id, int index, int32_t v);

// 0x00RRGGBB of a COLORREF, as Picture::at answers it.
uint32_t Rgb(COLORREF c);

// Pixels as 0x00RRGGBB in px (top row first; the high byte is whatever the drawing left).
struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  // 0xFFFFFFFF outside the picture.
  uint32_t at(int x, int y) const {
    return x >= 0 && y >= 0 && x < w && y < h ? px[size_t(y) * w + x] & 0xFFFFFF : 0xFFFFFFFF;
  }
  // Pixels of colour c inside [x0, x1) x [y0, y1).
  int count(uint32_t c, int x0, int y0, int x1, int y1) const;
  // For a look by eye: screenshots/<file> beside the tests. Answers false when not written.
  bool Save(const std::string& file) const;
};

// A w x h memory picture (the system's one form: 32 bits, top row first) selected into a
// memory context for as long as it lives.
class Canvas : public winskel::Canvas {
 public:
  using winskel::Canvas::Canvas;
  // What has been drawn so far.
  Picture Take() const;
};

// The client area as the window prints it (WM_PRINTCLIENT), with the given child windows
// printed over it at their places.
Picture Print(HWND m, const std::vector<HWND>& children = {});
// w x h pixels copied from a device context.
Picture Capture(HDC from, int w, int h);
// What the window itself shows on its client area (drawn on it, not printed): needs a shown owner.
Picture OnScreen(HWND m);

// Live GDI objects of the process. Wine does not count them for GetGuiResources, so its
// handle table is walked instead (it takes a handle's index with a zero high word).
int GdiObjects();

// The bits of a monochrome bitmap as a 1-bit DIB, top row first, rows padded to 4 bytes
// (1 = white); empty when it cannot be read. h answers the bitmap's height.
std::vector<uint8_t> MonochromeRows(HBITMAP bm, int* w = nullptr, int* h = nullptr);

}  // namespace bwtest
