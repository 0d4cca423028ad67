/*
 * Takes a picture of a window into a 32-bit bitmap and writes it as a PNG. The pixels are either
 * copied from the screen or drawn: first the frame, caption and menu bar, then the window tree
 * printing itself over them. Both ways share the bitmap, the conversion to RGB and the clean-up.
 */
#include "app/somnara/testing/viewer_picture.h"

#include <cstdint>
#include <vector>

#include "platform/winskel/dib.h"
#include "tools/screenshot/capture.h"
#include "tools/screenshot/png.h"

namespace somnara {

namespace {

// Creates a new font on each call, which the caller must delete; null when the metrics cannot be
// read.
HFONT NonClientFont(bool menu) {
  NONCLIENTMETRICSA m{};
  m.cbSize = sizeof m;
  if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0)) return nullptr;
  return CreateFontIndirectA(menu ? &m.lfMenuFont : &m.lfCaptionFont);
}

// Frame, caption and menu bar as the system would draw them, plainly.
void DrawNonClient(HWND w, HDC dc) {
  RECT wr;
  GetWindowRect(w, &wr);
  POINT client{0, 0};
  ClientToScreen(w, &client);
  const RECT frame{0, 0, wr.right - wr.left, wr.bottom - wr.top};
  FillRect(dc, &frame, GetSysColorBrush(COLOR_BTNFACE));
  // The distance from the window's corner to the client's corner gives the left border and the
  // height of everything above the client area.
  const int top = client.y - wr.top, left = client.x - wr.left;
  const int caption = GetSystemMetrics(SM_CYCAPTION);
  HMENU menu = GetMenu(w);
  const int menuHeight = menu ? GetSystemMetrics(SM_CYMENU) : 0;
  // Measured upwards from the client area: with top 42, a menu of 19 and a caption of 19, the
  // caption starts at 4. A negative result means there is no room for one, and it is left out.
  const int captionTop = top - menuHeight - caption;
  SetBkMode(dc, TRANSPARENT);
  if (captionTop >= 0) {
    RECT bar{0, captionTop, frame.right, captionTop + caption};
    FillRect(dc, &bar, GetSysColorBrush(COLOR_ACTIVECAPTION));
    char title[256];
    GetWindowTextA(w, title, sizeof title);
    HFONT f = NonClientFont(false);
    HGDIOBJ old = SelectObject(dc, f);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    RECT tr = bar;
    tr.left += left + 4;
    DrawTextA(dc, title, -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    // A font still selected into a device context must not be deleted, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(f);
  }
  if (menu) {
    RECT bar{left, top - menuHeight, frame.right - left, top};
    FillRect(dc, &bar, GetSysColorBrush(COLOR_MENU));
    HFONT f = NonClientFont(true);
    HGDIOBJ old = SelectObject(dc, f);
    SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
    int x = bar.left + 6;
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
      char text[128];
      // Items without text, such as separators, are skipped and take no room.
      if (GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION) <= 0) continue;
      RECT tr{x, bar.top, bar.right, bar.bottom};
      RECT size = tr;
      // DT_CALCRECT only measures. The width found here moves x on to the next item.
      DrawTextA(dc, text, -1, &size, DT_SINGLELINE | DT_CALCRECT);
      DrawTextA(dc, text, -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
      x += (size.right - size.left) + 14;
    }
    SelectObject(dc, old);
    DeleteObject(f);
  }
}

}  // namespace

bool WriteWindowPicture(HWND w, const std::string& path, bool fromScreen) {
  RECT wr;
  if (!GetWindowRect(w, &wr)) return false;
  if (fromScreen) {
    // A maximised window's frame lies outside the screen: take only what the screen shows.
    RECT screenRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // The clipped rectangle is written back to wr, so it sets both the picture's size and the
    // place copied from. A window wholly off the screen gives false.
    if (!IntersectRect(&wr, &wr, &screenRect)) return false;
  }
  const int width = wr.right - wr.left, height = wr.bottom - wr.top;
  if (width <= 0 || height <= 0) return false;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP dib = winskel::CreateTopDown32(screen, width, height, &bits);
  if (!dib) {
    ReleaseDC(nullptr, screen);
    return false;
  }
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, dib);
  if (fromScreen) {
    BitBlt(dc, 0, 0, width, height, screen, wr.left, wr.top, SRCCOPY | CAPTUREBLT);
  } else {
    // The frame must come first: its background fills the whole picture and would wipe out printed
    // contents.
    DrawNonClient(w, dc);
    PrintTree(w, dc, POINT{0, 0});
  }
  ReleaseDC(nullptr, screen);
  // GDI may hold back drawing calls; they must be finished before the bitmap's memory is read
  // directly.
  GdiFlush();
  // The pixels are copied out here because bits is no longer valid once the bitmap is deleted.
  std::vector<uint8_t> rgb = RgbFromDib(bits, static_cast<size_t>(width) * height);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(dib);
  MakeFolders(path);
  return WritePng(path, width, height, rgb);
}

}  // namespace somnara
