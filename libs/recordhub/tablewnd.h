// What the three table windows share on the window side: the window longs, the inset
// rectangle, measuring the font, drawing one cell, the owner's and parent's notifications,
// scrolling, and popup menus built from menu data.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "chtable_menu.h"
#include "hub.h"
#include "inplace.h"
#include "tablecells.h"
#include "platform/winskel/winskel.h"

namespace recordhub {

// Window longs of every table: the skeleton's instance (0) and owner (8), then the table's
// own: the font (16), a flag word (24), 32 bytes in all.
constexpr int kLongInstance = winskel::kLongState;
constexpr int kLongOwner = winskel::kLongOwner;
constexpr int kLongFont = winskel::kFirstOwnPlace;
constexpr int kWordReclick = kLongFont + 8;
constexpr int kTableWindowExtra = kWordReclick + 8;
static_assert(kLongInstance == 0 && kLongOwner == 8 && kLongFont == 16 && kTableWindowExtra == 32,
              "callers and the tests know the tables' window longs");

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
// The table row (firstRow + 1 on) under the point among the view's first `rows` rows below
// the header, within the inset's width; 0 for none.
int32_t RowUnder(const Inset& in, const TableView& v, int32_t rows, int32_t x, int32_t y);

// One cell: its fill (the selection colour in place of white when selected), its text
// centred on one line. `greyRow` draws normal text grey.
void DrawCell(HDC dc, const RECT& r, const Cell& c, bool selected, bool greyRow = false);

// WM_COMMAND (MAKEWPARAM(control id, code), the window) posted to the owner in long 8, or to
// the parent window.
void NotifyOwner(HWND window, int code);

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

// The selection drawn in two passes: with passes == 1 the stored selection is unmarked first,
// then (column, start, end) is stored and marked; with 0 the stored one is only marked again.
// draw(mark) draws the stored selection's cells.
template <class Draw>
void SelectionPasses(TableView& v, int passes, int32_t column, int32_t start, int32_t end, Draw draw) {
  for (int pass = passes == 1 ? 0 : 1; pass <= 1; ++pass) {
    const bool mark = pass == 1;
    if (mark) {
      v.column = column;
      v.selStart = start;
      v.selEnd = end;
    }
    draw(mark);
  }
}

// True when the cell lies outside the stored selection (another column, or a row beyond
// either end): a right click there selects it before the menu opens.
inline bool OutsideSelection(const TableView& v, int32_t column, int32_t row) {
  return column != v.column || row < std::min(v.selStart, v.selEnd) || row > std::max(v.selStart, v.selEnd);
}

// The pointer and the selection of a table, over its view (the instance's member V), its
// selection painter and its hit test: what the three tables do alike with a press, a drag's
// end, a scroll and a row brought into view.
using SelectionPainter = void (*)(HWND window, HDC dc, Info& info, int passes, int32_t column, int32_t start, int32_t end);
using CellHitTest = bool (*)(HWND window, const Info& info, int32_t* column, int32_t* row, int32_t x, int32_t y);
template <TableView Info::*V, SelectionPainter PaintSelection, CellHitTest HitTest>
struct TableController {
  // The selection (column, start..end) stored and drawn, the old one unmarked first.
  static void Select(HWND window, Info& info, int32_t column, int32_t start, int32_t end) {
    TableDC dc(window);
    PaintSelection(window, dc.get(), info, 1, column, start, end);
  }
  // A left press takes the focus; on a cell it begins a drag there (captured, the row its
  // anchor) and answers true with the cell.
  static bool Press(HWND window, Info& info, int32_t* column, int32_t* row, int32_t x, int32_t y) {
    SetFocus(window);
    if (!HitTest(window, info, column, row, x, y)) return false;
    TableView& v = info.*V;
    v.drag = 1;
    v.anchor = *row;
    SetCapture(window);
    return true;
  }
  // A left release ends the capture and the drag; true when a drag was on.
  static bool Release(Info& info) {
    ReleaseCapture();
    TableView& v = info.*V;
    const bool dragging = v.drag != 0;
    v.drag = 0;
    return dragging;
  }
  // A scroll bar message moves the view (the focus taken first when asked).
  static LRESULT Scroll(HWND window, Info& info, WPARAM wParam, bool takeFocus) {
    if (takeFocus) SetFocus(window);
    TableView& v = info.*V;
    ScrollTo(window, v, VScrollTarget(window, v, wParam));
    return 0;
  }
  // A row above or below the page scrolled to the top row that shows it at the page's foot,
  // never past lastFirst.
  static void BringIntoView(HWND window, Info& info, int32_t row, int32_t lastFirst) {
    TableView& v = info.*V;
    const int32_t page = std::max(1, v.perPage);
    if (row <= v.firstRow || row > v.firstRow + page)
      ScrollTo(window, v, std::min(std::clamp<int32_t>(row - page, 0, lastFirst), row - 1));
  }
};

// The attach message of a table that edits in place: the instance and the owner stored, the
// table's editor made, and the rows measured at once, so that a paint or a click before the
// first size finds them.
template <TableView Info::*V, EditorFamily& (*Editing)(), void (*Measure)(HWND window, Info& info)>
LRESULT AttachEditingTable(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
  StoreAttach(window, wParam, lParam);
  if (Info* info = Attached(window)) {
    TableView& v = info->*V;
    v.editor = CreateTableEditor(window, Editing(), &v.editorProc);
    Measure(window, *info);
  }
  return 0;
}

// The painter of a table: its instance's picture, nothing without one.
template <void (*Paint)(HWND window, HDC dc, Info& info)>
void PaintAttached(HWND window, HDC dc) {
  if (Info* info = Attached(window)) Paint(window, dc, *info);
}

// A size message that measures the row height again (text height plus Extra) before Size.
template <TableView Info::*V, int Extra, void (*Size)(HWND window, Info& info, int height)>
void MeasuredSize(HWND window, Info& info, int height) {
  (info.*V).rowHeight = MeasureRowHeight(window, Extra);
  Size(window, info, height);
}

// A table's messages that need its instance: without one, the system's messages go to the
// default procedure and the table's own answer 0.
using InstanceHandler = LRESULT (*)(HWND window, Info& info, UINT message, WPARAM wParam, LPARAM lParam);
template <InstanceHandler H>
LRESULT WithInstance(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Info* info = Attached(window);
  if (!info) return message >= WM_USER ? 0 : DefWindowProcA(window, message, wParam, lParam);
  return H(window, *info, message, wParam, lParam);
}

// What every table does beside its own messages: WM_SIZE lays it out (then the default
// procedure), the wheel moves its view (the instance's member V); the rest are Own's.
template <TableView Info::*V, void (*Size)(HWND window, Info& info, int height), InstanceHandler Own>
LRESULT TableMessage(HWND window, Info& info, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) {
    Size(window, info, HIWORD(lParam));
    return DefWindowProcA(window, message, wParam, lParam);
  }
  if (message == WM_MOUSEWHEEL) {
    TableView& v = info.*V;
    ScrollTo(window, v, MouseWheelTarget(window, v, wParam));
    return 0;
  }
  return Own(window, info, message, wParam, lParam);
}

// Every table on the window skeleton: the instance in long 0 (borrowed: the skeleton only
// clears it at WM_NCDESTROY), the owner in long 8, the font in long 16 (stored, no repaint, and
// WM_GETFONT left to the default procedure), all keys, a repaint on enabling, one painter for
// paint and print (the class background filled first when printing). The table's own rows
// come first; the rest of its messages need the instance (TableMessage).
template <TableView Info::*V, void (*Size)(HWND window, Info& info, int height), InstanceHandler Own, size_t N>
constexpr winskel::WindowClass TableClass(const winskel::Row (&rows)[N], void (*paint)(HWND, HDC)) {
  return winskel::WindowClass{.rows = rows,
                              .rowCount = N,
                              .statePlace = kLongInstance,
                              .fontPlace = kLongFont,
                              .fontRule = winskel::kFontNotAnswered,
                              .redrawOnEnable = true,
                              .dlgCode = DLGC_WANTALLKEYS,
                              .paint = paint,
                              .printFillsBackground = true,
                              .fallback = WithInstance<TableMessage<V, Size, Own>>};
}

}  // namespace recordhub
