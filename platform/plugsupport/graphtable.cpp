#include "graphtable.h"

#include <cstdlib>

#include "platform/winskel/winskel.h"
#include "widgetry.h"

namespace plugsupport {

LRESULT GraphTableOnCreate(HWND w, const CREATESTRUCTA* cs, size_t bytes) {
  void* block = std::calloc(1, bytes ? bytes : 1);
  if (!block) return 0;
  winskel::BindState(w, block);
  winskel::BindOwner(w, cs ? cs->hwndParent : GetParent(w));
  DefWindowProcA(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(cs));
  return 1;
}

LRESULT FreeWindowBlock(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (void* block = winskel::StateOf<void>(w)) {
    winskel::BindState(w, nullptr);
    std::free(block);
  }
  return DefWindowProcA(w, msg, wp, lp);
}

void BioGraphOnHScroll(HWND w, HWND, int code, int position) {
  if (!WindowBlock<void>(w) || code != SB_THUMBTRACK) return;
  SetScrollPos(w, SB_HORZ, position, TRUE);
}

int StyleBorderWidth(HWND w) {
  const LONG style = GetWindowLongA(w, GWL_STYLE);
  return style & 3 ? (style >> 8) & 15 : 0;
}

void DrawStyleBorder(HWND w, HDC dc) {
  const LONG style = GetWindowLongA(w, GWL_STYLE);
  if (style & 3) DrawCustomRectBorder(w, dc, style & 2, (style >> 8) & 15);
}

void PaintWindowBorder(HWND w) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  if (dc) DrawStyleBorder(w, dc);
  EndPaint(w, &ps);
}

void TrendWndOnRButton(HWND w) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  POINT at;
  GetCursorPos(&at);
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, w, nullptr);
  DestroyMenu(menu);
}

void PreviewOnSize(HWND dialog, int width, int height) {
  HWND button = GetDlgItem(dialog, 1);
  HWND view = GetDlgItem(dialog, 1401);
  if (!view) return;
  int below = 0;
  RECT r;
  if (button && GetWindowRect(button, &r)) {
    POINT corner{r.left, r.bottom};
    ScreenToClient(dialog, &corner);
    below = corner.y;
  }
  const int top = below + 5;
  MoveWindow(view, 3, top, width - 6, height - below - 12, TRUE);
  InvalidateRect(dialog, nullptr, TRUE);
}

}  // namespace plugsupport
