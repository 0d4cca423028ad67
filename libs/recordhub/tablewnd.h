// What the three table windows share on the window side: the window longs, the inset
// rectangle, measuring the font, drawing one cell, the owner's and parent's notifications,
// scrolling, and popup menus built from menu data.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "chtable_menu.h"
#include "hub.h"
#include "inplace.h"
#include "tablecells.h"

namespace recordhub {

// Window longs of every table: the instance, the owner, the font; a flag word after them.
constexpr int kLongInstance = 0;
constexpr int kLongOwner = 8;
constexpr int kLongFont = 16;
constexpr int kWordReclick = 24;
constexpr int kTableWindowExtra = 32;

struct Inset {
  int32_t w, L, T, R, B;
};
Inset InsetOf(HWND window);  // the client rectangle shrunk by style bits 8 to 11

Info* Attached(HWND window);  // the live instance in long 0, nullptr for none
HFONT FontOf(HWND window);
void StoreAttach(HWND window, WPARAM instance, LPARAM owner);

// Text height of the window's font plus `extra`, on a screen device context; at least 1.
int32_t MeasureRowHeight(HWND window, int32_t extra);
// The row places of a view over the inset, never dividing by zero.
RowGeometry RowsOf(const Inset& in, const TableView& v);

// One cell: its fill (the selection colour in place of white when selected), its text
// centred on one line. `greyRow` draws normal text grey.
void DrawCell(HDC dc, const RECT& r, const Cell& c, bool selected, bool greyRow = false);

// WM_COMMAND (MAKEWPARAM(control id, code), the window) posted to the owner in long 8, or to
// the parent window.
void NotifyOwner(HWND window, int code);
void NotifyParent(HWND window, int code);

// The first row a WM_VSCROLL or WM_MOUSEWHEEL moves a view to, -1 for none. A thumb position
// also clears the selection rows, as every table does.
int32_t VScrollTarget(HWND window, TableView& v, WPARAM wParam);
int32_t MouseWheelTarget(HWND window, const TableView& v, WPARAM wParam);
// Moves a view to its first row `first` (nothing for a negative one) with its scroll box, and
// repaints the table.
void ScrollTo(HWND window, TableView& v, int32_t first);

// The table's editor shown over `cell`, grown by a pixel at top and bottom, in the window's font.
void BeginTableEdit(HWND window, EditorFamily& family, TableView& v, RECT cell, int32_t limit, const char* text);
// Ends the table's edit. True when the editor was shown: only then is the text it held worth
// taking (ending a hidden one would store an empty label or 0).
bool EndTableEdit(EditorFamily& family, TableView& v, char (&text)[128]);

// WM_PRINTCLIENT gets no erase message: the class background is filled first, as the screen
// shows it wherever the table draws nothing.
void FillClassBackground(HWND window, HDC dc);

// A popup of menu data tracked at the cursor, its commands sent to the window; nothing for an
// empty menu.
void TrackMenu(HWND window, HMENU menu);
HMENU PopupFrom(const std::vector<MenuEntry>& entries);

// A device context of the window with its font selected and transparent text, restored and
// released at the end of the scope.
class TableDC {
 public:
  explicit TableDC(HWND window, HDC given = nullptr);
  ~TableDC();
  TableDC(const TableDC&) = delete;
  TableDC& operator=(const TableDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
  bool own_;
  HGDIOBJ old_ = nullptr;
};

// The messages every table answers alike: the font, the dialog code, enabling, painting and
// printing (`paint(dc, info)` draws onto a device context, info nullptr before an attach; the
// class background is filled first when printing) and sizing (`size(info, height)` once
// attached). True when `message` was one of them, its result in *result.
template <class Paint, class Size>
bool CommonTableMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, Info* info, Paint paint,
                        Size size, LRESULT* result) {
  *result = 0;
  switch (message) {
    case WM_SETFONT: SetWindowLongPtrA(window, kLongFont, static_cast<LONG_PTR>(wParam)); return true;
    case WM_GETDLGCODE: *result = DLGC_WANTALLKEYS; return true;
    case WM_ENABLE: InvalidateRect(window, nullptr, FALSE); return true;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      paint(dc, info);
      EndPaint(window, &ps);
      return true;
    }
    case WM_PRINTCLIENT:
      FillClassBackground(window, reinterpret_cast<HDC>(wParam));
      paint(reinterpret_cast<HDC>(wParam), info);
      return true;
    case WM_SIZE:
      if (info) size(*info, HIWORD(lParam));
      *result = DefWindowProcA(window, message, wParam, lParam);
      return true;
    default: return false;
  }
}

}  // namespace recordhub
