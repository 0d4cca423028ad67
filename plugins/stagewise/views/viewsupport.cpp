#include "plugins/stagewise/views/viewsupport.h"

#include <cstring>

#include "platform/winskel/winskel.h"
#include "widgetry.h"

namespace stagewise::views {

LRESULT ChildOnSetOwner(HWND w, WPARAM wp, LPARAM lp) {
  SetWindowLongPtrA(w, kPlaceOwner, static_cast<LONG_PTR>(wp));
  SetWindowLongPtrA(w, kPlaceId, LOWORD(lp));
  return 0;
}

LRESULT ViewOnSetOwner(HWND w, UINT, WPARAM wp, LPARAM lp) { return ChildOnSetOwner(w, wp, lp); }

LRESULT UnheldAnswer(HWND w, UINT msg, WPARAM wp, LPARAM lp, std::initializer_list<UINT> quiet) {
  if (msg >= WM_USER) return 0;
  for (UINT q : quiet)
    if (q == msg) return 0;
  return DefWindowProcA(w, msg, wp, lp);
}

HWND OwnerOfView(HWND w) { return reinterpret_cast<HWND>(GetWindowLongPtrA(w, kPlaceOwner)); }
int IdOfView(HWND w) { return static_cast<int>(GetWindowLongPtrA(w, kPlaceId)); }
HFONT FontOfView(HWND w) { return reinterpret_cast<HFONT>(GetWindowLongPtrA(w, kPlaceFont)); }

void NotifyOwner(HWND w, int code, bool post) {
  HWND owner = OwnerOfView(w);
  if (!owner) return;
  const WPARAM wp = MAKEWPARAM(IdOfView(w), code);
  if (post) PostMessageA(owner, WM_COMMAND, wp, reinterpret_cast<LPARAM>(w));
  else SendMessageA(owner, WM_COMMAND, wp, reinterpret_cast<LPARAM>(w));
}

void RegisterView(HINSTANCE module, const char* name, UINT style, int extra, int stockBrush, WNDPROC proc) {
  winskel::RegisterWindowClass(
      module, winskel::ClassSpec{name, style, extra, IDC_ARROW, static_cast<HBRUSH>(GetStockObject(stockBrush))}, proc);
}

void EmptyPopup(HWND w, LPARAM lp) {
  HMENU m = CreatePopupMenu();
  if (!m) return;
  POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  ClientToScreen(w, &p);
  TrackPopupMenu(m, TPM_RIGHTBUTTON, p.x, p.y, 0, w, nullptr);
  DestroyMenu(m);
}

void Text(HDC dc, int x, int y, const std::string& t) { TextOutA(dc, x, y, t.c_str(), static_cast<int>(t.size())); }

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

void Fill(HDC dc, int l, int t, int r, int b, COLORREF c) {
  HBRUSH br = CreateSolidBrush(c);
  RECT rc{l, t, r, b};
  FillRect(dc, &rc, br);
  DeleteObject(br);
}

HBITMAP NewPicture(int cx, int cy) {
  HDC screen = GetDC(nullptr);
  HBITMAP b = CreateCompatibleBitmap(screen, cx > 0 ? cx : 1, cy > 0 ? cy : 1);
  ReleaseDC(nullptr, screen);
  return b;
}

void CopyPicture(HDC to, HBITMAP from, int x, int y, int cx, int cy) {
  if (!from) return;
  HDC src = CreateCompatibleDC(to);
  HGDIOBJ old = SelectObject(src, from);
  BitBlt(to, x, y, cx, cy, src, x, y, SRCCOPY);
  SelectObject(src, old);
  DeleteDC(src);
}

void DropPicture(HBITMAP& b) {
  if (b) DeleteObject(b), b = nullptr;
}

int TextWidth(HDC dc, const std::string& t) {
  SIZE s{};
  GetTextExtentPoint32A(dc, t.c_str(), static_cast<int>(t.size()), &s);
  return s.cx;
}

bool ClipboardPicture(HWND w, HENHMETAFILE mf) { return winskel::PutOnClipboard(w, CF_ENHMETAFILE, mf); }

bool ClipboardText(HWND w, const std::string& text) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
  if (!g) return false;
  if (void* p = GlobalLock(g)) {
    std::memcpy(p, text.data(), text.size());
    GlobalUnlock(g);
  }
  return winskel::PutOnClipboard(w, CF_TEXT, g);
}

}  // namespace stagewise::views
