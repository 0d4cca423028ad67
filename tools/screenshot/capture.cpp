#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/winskel/dib.h"
#include "tools/screenshot/capture.h"

#include "tools/screenshot/png.h"

void MakeFolders(const std::string& path) {
  for (size_t i = 0; i < path.size(); ++i)
    if (path[i] == '/' || path[i] == '\\') CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
}

bool ShownToUser(HWND w) { return IsWindow(w) && IsWindowVisible(w); }

namespace {

// Before a picture of w: false when w is not shown (any older picture at path removed);
// otherwise the paints pending in w and its children are handled, as the screen has them.
bool ReadyForPicture(HWND w, const std::string& path) {
  if (!ShownToUser(w)) {
    DeleteFileA(path.c_str());
    return false;
  }
  RedrawWindow(w, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  return true;
}

// A width by height picture drawn by draw into a 32-bit DIB, as 8-bit RGB rows.
template <class Draw>
std::vector<uint8_t> RenderRGB(int width, int height, HDC reference, const Draw& draw) {
  if (width <= 0 || height <= 0) return {};
  void* bits = nullptr;
  HBITMAP dib = winskel::CreateTopDown32(reference, width, height, &bits);
  if (!dib) return {};
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  draw(dc);
  GdiFlush();
  std::vector<uint8_t> rgb = RgbFromDib(bits, size_t(width) * size_t(height));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(dib);
  return rgb;
}

}  // namespace

std::vector<uint8_t> PrintClientRGB(HWND w, int* width, int* height) {
  RECT cr;
  GetClientRect(w, &cr);
  *width = cr.right;
  *height = cr.bottom;
  return RenderRGB(cr.right, cr.bottom, nullptr, [w](HDC dc) {
    SendMessageA(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  });
}

bool CaptureClient(HWND w, const std::string& path) {
  if (!ReadyForPicture(w, path)) return false;
  MakeFolders(path);
  int width = 0, height = 0;
  const std::vector<uint8_t> rgb = PrintClientRGB(w, &width, &height);
  return !rgb.empty() && WritePng(path, width, height, rgb);
}

std::vector<uint8_t> RgbFromDib(const void* bits, size_t n) {
  std::vector<uint8_t> rgb(n * 3);
  const auto* px = static_cast<const uint8_t*>(bits);
  for (size_t i = 0; i < n; ++i) {
    rgb[i * 3] = px[i * 4 + 2];
    rgb[i * 3 + 1] = px[i * 4 + 1];
    rgb[i * 3 + 2] = px[i * 4];
  }
  return rgb;
}

namespace {

// One window into dc at origin, drawn only inside clip (dc coordinates): a child shows only
// where its parent's client area and every ancestor's leave room, as on the screen.
void PrintClipped(HWND w, HDC dc, POINT origin, const RECT& clip) {
  RECT wr, cr;
  GetWindowRect(w, &wr);
  GetClientRect(w, &cr);
  const RECT whole{origin.x, origin.y, origin.x + wr.right - wr.left, origin.y + wr.bottom - wr.top};
  RECT shown;
  if (!IntersectRect(&shown, &whole, &clip)) return;
  POINT client{0, 0};
  ClientToScreen(w, &client);
  int cx = origin.x + client.x - wr.left, cy = origin.y + client.y - wr.top;
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, shown.left, shown.top, shown.right, shown.bottom);
  if (cr.right > 0 && cr.bottom > 0) {
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, cr.right, cr.bottom);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, cr.right, cr.bottom, dc, cx, cy, SRCCOPY);
    SendMessageA(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem), 0);
    // Wine's scroll bar control draws only through WM_PAINT, which takes a device context in wParam.
    char cls[16] = {};
    GetClassNameA(w, cls, sizeof cls);
    const UINT print = lstrcmpiA(cls, "ScrollBar") == 0 ? WM_PAINT : WM_PRINTCLIENT;
    SendMessageA(w, print, reinterpret_cast<WPARAM>(mem), PRF_CLIENT);
    BitBlt(dc, cx, cy, cr.right, cr.bottom, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
  }
  // WS_BORDER children (lists, edits) and sunken edits of dialogs (the edit control turns a
  // dialog's WS_BORDER into a client edge): a one-pixel frame.
  LONG style = GetWindowLongA(w, GWL_STYLE);
  const bool edge = (GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0;
  if ((style & WS_BORDER || edge) && (style & WS_CHILD) && (style & WS_CAPTION) != WS_CAPTION) {
    RECT f = whole;
    FrameRect(dc, &f, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  }
  // A child's own vertical scroll bar (a panel that scrolls its controls): its track and box.
  SCROLLINFO si{};
  si.cbSize = sizeof si, si.fMask = SIF_ALL;
  if ((style & WS_VSCROLL) && (style & WS_CHILD) && GetScrollInfo(w, SB_VERT, &si) && si.nMax > si.nMin) {
    const int bw = GetSystemMetrics(SM_CXVSCROLL);
    RECT track{cx + cr.right, cy, cx + cr.right + bw, cy + cr.bottom};
    FillRect(dc, &track, GetSysColorBrush(COLOR_SCROLLBAR));
    FrameRect(dc, &track, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    const int span = std::max(1, si.nMax - si.nMin + 1), page = std::max<int>(si.nPage, 1);
    const int height = std::max(8, int(int64_t(cr.bottom) * page / span));
    const int top = int(int64_t(cr.bottom - height) * (si.nPos - si.nMin) / std::max(1, span - page));
    RECT thumb{track.left + 1, cy + top, track.right - 1, cy + top + height};
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
  RestoreDC(dc, saved);
  const RECT area{cx, cy, cx + cr.right, cy + cr.bottom};
  RECT inner;
  if (!IntersectRect(&inner, &area, &shown)) return;
  std::vector<HWND> children;
  for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (!IsWindowVisible(*it)) continue;
    RECT r;
    GetWindowRect(*it, &r);
    PrintClipped(*it, dc, POINT{origin.x + r.left - wr.left, origin.y + r.top - wr.top}, inner);
  }
}

}  // namespace

void PrintTree(HWND w, HDC dc, POINT origin) {
  const RECT everywhere{-(1 << 20), -(1 << 20), 1 << 20, 1 << 20};
  PrintClipped(w, dc, origin, everywhere);
}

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

}  // namespace

std::vector<uint8_t> PrintTreeRGB(HWND w, int* width, int* height) {
  RECT wr;
  GetWindowRect(w, &wr);
  *width = wr.right - wr.left, *height = wr.bottom - wr.top;
  HDC screen = GetDC(nullptr);
  std::vector<uint8_t> rgb = RenderRGB(*width, *height, screen, [w](HDC dc) {
    if (GetWindowLongA(w, GWL_STYLE) & WS_CAPTION) DrawCaption(w, dc);
    PrintTree(w, dc, POINT{0, 0});
  });
  ReleaseDC(nullptr, screen);
  return rgb;
}

bool CaptureWindowTree(HWND w, const std::string& out) {
  if (!ReadyForPicture(w, out)) return false;
  MakeFolders(out);
  int width = 0, height = 0;
  const std::vector<uint8_t> rgb = PrintTreeRGB(w, &width, &height);
  return !rgb.empty() && WritePng(out, width, height, rgb);
}

std::string StaticTexts(HWND window) {
  std::string texts;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM out) -> BOOL {
        char cls[32] = {}, text[256] = {};
        GetClassNameA(child, cls, sizeof cls);
        GetWindowTextA(child, text, sizeof text);
        if (!lstrcmpiA(cls, "Static") && text[0]) *reinterpret_cast<std::string*>(out) += text;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}
