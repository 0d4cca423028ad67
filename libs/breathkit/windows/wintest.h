// What the graph window tests share: a report-sized picture to draw into and save, and the
// popup menu a window opens, read from a second thread on the test's own (its entries as
// "id:text", the checked ones with those of its submenus as "*id"), then closed.
#pragma once
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "breathkit.h"
#include "capture.h"
#include "png.h"

namespace breathkit_wintest {

// A 32-bit white picture with a font selected, as a report page is; saved as a PNG.
struct Page {
  int w, h;
  HDC dc = nullptr;
  HBITMAP dib = nullptr;
  HGDIOBJ old = nullptr, oldFont = nullptr;
  uint32_t* bits = nullptr;
  Page(int w_, int h_, HFONT font) : w(w_), h(h_) {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, dib);
    oldFont = SelectObject(dc, font);
    for (int i = 0; i < w * h; ++i) bits[i] = 0xFFFFFF;
  }
  ~Page() {
    SelectObject(dc, oldFont);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
  }
  uint32_t At(int x, int y) const {
    GdiFlush();
    return bits[size_t(y) * w + x] & 0xFFFFFF;
  }
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;
  // Pixels of one colour in a column.
  int CountInColumn(int x, uint32_t rgb) const {
    GdiFlush();
    int n = 0;
    for (int y = 0; y < h; ++y) n += (bits[size_t(y) * w + x] & 0xFFFFFF) == rgb;
    return n;
  }
  int TextWidth(const char* text) const {
    SIZE size{};
    GetTextExtentPoint32A(dc, text, int(strlen(text)), &size);
    return size.cx;
  }
  TEXTMETRICA Tm() const {
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    return tm;
  }
  bool Save(const std::string& file) const {
    GdiFlush();
    MakeFolders("screenshots/" + file);
    return WritePng("screenshots/" + file, w, h, RgbFromDib(bits, size_t(w) * h));
  }
  void Draw(HWND graph) {
    RECT rc{0, 0, w, h};
    SendMessageA(graph, RVW_DRAW, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(&rc));
  }
};

// Reads the texts of the popup menu that a window opens on the test thread, then closes it.
struct MenuWatch {
  HWND owner;
  std::vector<std::string> texts;
  std::vector<std::string> checked;
  bool seen = false;
};
inline DWORD WINAPI WatchMenu(void* arg) {
  auto* watch = static_cast<MenuWatch*>(arg);
  for (int tries = 0; tries < 100 && !watch->seen; ++tries) {
    Sleep(10);
    HWND menuWnd = FindWindowA("#32768", nullptr);
    if (!menuWnd || !IsWindowVisible(menuWnd)) continue;
    auto menu = reinterpret_cast<HMENU>(SendMessageA(menuWnd, MN_GETHMENU, 0, 0));
    if (!menu) continue;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      char text[96] = {};
      GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
      watch->texts.push_back(std::to_string(int(GetMenuItemID(menu, i))) + ":" + text);
      // The checked entries of the menu and its submenus, as "*id".
      if (GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_CHECKED)
        watch->checked.push_back("*" + std::to_string(int(GetMenuItemID(menu, i))));
      if (HMENU sub = GetSubMenu(menu, i)) {
        for (int k = 0; k < GetMenuItemCount(sub); ++k)
          if (GetMenuState(sub, UINT(k), MF_BYPOSITION) & MF_CHECKED)
            watch->checked.push_back("*" + std::to_string(int(GetMenuItemID(sub, k))));
      }
    }
    watch->seen = true;
  }
  PostMessageA(watch->owner, WM_CANCELMODE, 0, 0);
  PostMessageA(watch->owner, WM_KEYDOWN, VK_ESCAPE, 0);
  return 0;
}
// after: what the caller does with the messages the menu left (nothing beyond their dispatch
// when null).
inline std::vector<std::string> OpenMenu(HWND w, UINT msg, POINT at, std::vector<std::string>* checked = nullptr,
                                         void (*after)() = nullptr) {
  MenuWatch watch{w, {}, {}};
  HANDLE t = CreateThread(nullptr, 0, WatchMenu, &watch, 0, nullptr);
  SendMessageA(w, msg, 0, MAKELPARAM(at.x, at.y));
  WaitForSingleObject(t, 5000);
  CloseHandle(t);
  if (after) {
    after();
  } else {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }
  if (checked) *checked = watch.checked;
  return watch.texts;
}
inline bool Has(const std::vector<std::string>& list, const std::string& item) {
  for (const std::string& s : list)
    if (s == item) return true;
  return false;
}

}  // namespace breathkit_wintest
