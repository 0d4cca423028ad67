// The calibration table window: the calibration rows of the attached instance, their value
// menus and the in-place editor the calibration dialogs change them with.
#include <windows.h>

#include <algorithm>
#include <string>

#include "caltable.h"
#include "eventtable.h"
#include "inplace.h"
#include "sigstore.h"
#include "tablewnd.h"

namespace recordhub {

namespace {

constexpr UINT kAttach = CALTBLM_ATTACH;
constexpr UINT kTransfer = CALTBLM_TRANSFER;
constexpr int kSelStart = CALTBLN_SELSTART, kSelMove = CALTBLN_SELMOVE, kSelEnd = CALTBLN_SELEND,
              kChanged = CALTBLN_CHANGED;

int32_t ShownRows(const Info& info) {
  const int32_t e = info.eventChannelFlag ? 1 : 0;
  return std::clamp<int32_t>(info.signalChannelCount, 0, kChannels - e);
}

bool DelayShown(const Info& info) { return info.delayEnable != 0; }

// Rows per page and the scroll range from a client height. The row height is measured
// whenever it is missing, so that no size message has to come first.
void Size(HWND window, Info& info, int32_t clientHeight) {
  TableView& v = info.calTable;
  const Inset in = InsetOf(window);
  if (v.rowHeight < 1) v.rowHeight = MeasureRowHeight(window, 6);
  v.perPage = std::max<int32_t>(1, static_cast<int16_t>((clientHeight - 2 * in.w) / v.rowHeight));
  const int32_t S = ShownRows(info);
  if (std::min(v.perPage, S) < S) {
    SetScrollRange(window, SB_VERT, 0, std::max<int32_t>(0, CalRowLimit(info) - v.perPage), FALSE);
  } else {
    SetScrollRange(window, SB_VERT, 0, 0, FALSE);
    v.firstRow = 0;
  }
}

void ClientSize(HWND window, Info& info) {
  RECT rc;
  GetClientRect(window, &rc);
  Size(window, info, rc.bottom - rc.top);
}

// Row number `row`'s place across column `column`, an empty rectangle when it is not shown.
RECT CellRect(HWND window, const Info& info, int column, int32_t row) {
  const Inset in = InsetOf(window);
  const TableView& v = info.calTable;
  const Span s = CalColumnSpan(column, DelayShown(info), in.L, in.R);
  const int32_t i = row - v.firstRow - 1;
  if (!s.shown() || i < 0 || i >= std::max(1, v.perPage)) return RECT{0, 0, 0, 0};
  const RowGeometry g = RowsOf(in, v);
  return RECT{s.left, g.RowTop(i), s.right, g.RowBottom(i)};
}

void DrawRowCell(HDC dc, HWND window, const Info& info, int32_t row, int column, bool selected) {
  const CalRow* r = CalRowOf(info, row);
  const RECT rect = CellRect(window, info, column, row);
  if (!r || rect.right <= rect.left) return;
  char typeName[64] = {};
  if (column == kCalType) PSGFILEGetSignalTypeName(r->signalType, typeName);
  Cell c = CalCell(*r, column, typeName);
  if (column == 0) c.text = std::to_string(row);
  DrawCell(dc, rect, c, selected);
}

void PaintSelection(HWND window, HDC dc, Info& info, int passes, int32_t column, int32_t start, int32_t end) {
  TableView& v = info.calTable;
  MarkCalRows(info, 0, 0);
  SelectionPasses(v, passes, column, start, end, [&](bool mark) {
    if (mark) MarkCalRows(info, v.selStart, v.selEnd);
    if (v.selStart < 1 || v.column < 1 || v.column > kCalColumns || v.column == kCalRate) return;
    const int32_t lo = std::min(v.selStart, v.selEnd), hi = std::min(std::max(v.selStart, v.selEnd), CalRowLimit(info));
    for (int32_t row = std::max(lo, v.firstRow + 1); row <= hi; ++row) DrawRowCell(dc, window, info, row, v.column, mark);
  });
}

void Paint(HWND window, HDC given, Info& info) {
  TableDC dc(window, given);
  TableView& v = info.calTable;
  if (v.rowHeight < 1 || v.perPage < 1) ClientSize(window, info);
  const Inset in = InsetOf(window);
  const RowGeometry g = RowsOf(in, v);
  const int32_t S = ShownRows(info), N = CalRowLimit(info);
  RECT black{in.L - 1, in.T - 1, in.R + 1, in.B};
  if (static_cast<int64_t>(v.rowHeight) * (S + 1) < in.B && S < v.perPage) black.bottom = g.RowTop(S) + 1;
  FillRect(dc.get(), &black, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  for (int column = 0; column <= kCalColumns; ++column) {
    const Span s = CalColumnSpan(column, DelayShown(info), in.L, in.R);
    if (!s.shown()) continue;
    Cell c;
    c.fill = CellFill::kHeader;
    c.text = CalColumnHeader(column);
    DrawCell(dc.get(), RECT{s.left, in.T, s.right, in.T + v.rowHeight - 1}, c, false);
  }
  for (int32_t i = 0; i < S && i < v.perPage && v.firstRow + i < N; ++i)
    for (int column = 0; column <= kCalColumns; ++column) DrawRowCell(dc.get(), window, info, v.firstRow + i + 1, column, false);
  PaintSelection(window, dc.get(), info, 0, v.column, v.selStart, v.selEnd);
}

// A cell a click can take: a row of a signal (not OFF, not EVENT) and a column that takes values.
bool HitTest(HWND window, const Info& info, int32_t* column, int32_t* row, int32_t x, int32_t y) {
  const Inset in = InsetOf(window);
  const int32_t r = RowUnder(in, info.calTable, CalRowLimit(info), x, y);
  *row = r && CalRowSelectable(info, r) ? r : 0;
  *column = 0;
  if (y >= in.T && y < in.B) *column = CalColumnAt(x, DelayShown(info), in.L, in.R);
  return *row != 0 && *column != 0;
}

using Control = TableController<&Info::calTable, PaintSelection, HitTest>;
constexpr auto Select = Control::Select;

bool TakesEdit(int column) {
  return column == kCalLabel || column == kCalSens || (column >= kCalEU && column <= kCalUnit);
}

bool TakesMenu(int column) { return !CalValueMenu(column).empty(); }

// The editor over the selection's end row in the selected column; a row below or above the
// page is scrolled into view first.
void BeginEdit(HWND window, Info& info) {
  TableView& v = info.calTable;
  const CalRow* r = CalRowOf(info, v.selEnd);
  std::string text;
  int32_t limit = 0;
  if (!r || !v.editor || !CalEditText(*r, v.column, &text, &limit)) return;
  int lo = 0, hi = 0;
  GetScrollRange(window, SB_VERT, &lo, &hi);
  Control::BringIntoView(window, info, v.selEnd, std::max(hi, 0));
  BeginTableEdit(window, CalTableEditing(), v, CellRect(window, info, v.column, v.selEnd), limit, text.c_str());
}

void EndEdit(Info& info, bool commit) {
  TableView& v = info.calTable;
  char text[128] = {};
  if (EndTableEdit(CalTableEditing(), v, text) && commit) CommitCalEdit(info, v.column, v.selEnd, text);
}

void OnEditor(HWND window, Info& info, int code) {
  TableView& v = info.calTable;
  if (code == kIpenEnter) {
    EndEdit(info, true);
    // Enter goes on through every row, the last one included, then back to row 1.
    const int32_t next = NextTableRow(v.selEnd, CalRowLimit(info));
    if (next < 1) return;
    Select(window, info, v.column, next, next);
    const CalRow* r = CalRowOf(info, next);
    if (r && r->signalType > 0) BeginEdit(window, info);
  } else if (code == kIpenTab || code == kIpenKillFocus) {
    EndEdit(info, false);
  }
}

void Remeasure(HWND window, Info& info) {
  info.calTable.rowHeight = MeasureRowHeight(window, 6);
  ClientSize(window, info);
}

LRESULT OnCreate(HWND window, UINT, WPARAM, LPARAM lParam) {
  SetWindowLongPtrA(window, kLongInstance, 0);
  return winskel::ListWndOnCreate(window, reinterpret_cast<const CREATESTRUCTA*>(lParam));
}

LRESULT Own(HWND window, Info& info, UINT message, WPARAM wParam, LPARAM lParam) {
  TableView& v = info.calTable;
  const int32_t x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
  int32_t column = 0, row = 0;
  switch (message) {
    case kTransfer: TransferCalRows(info, LOWORD(wParam)); return 0;
    case WM_LBUTTONDOWN:
      if (Control::Press(window, info, &column, &row, x, y)) {
        Select(window, info, column, row, row);
        winskel::NotifyParent(window, kSelStart, winskel::Delivery::Post);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (v.drag && HitTest(window, info, &column, &row, x, y) && column == v.column) {
        Select(window, info, column, v.selStart, row);
        winskel::NotifyParent(window, kSelMove, winskel::Delivery::Post);
      }
      return 0;
    case WM_LBUTTONUP:
      if (Control::Release(info)) {
        Select(window, info, v.column, std::min(v.selStart, v.selEnd), std::max(v.selStart, v.selEnd));
        winskel::NotifyParent(window, kSelEnd, winskel::Delivery::Post);
      }
      return 0;
    case WM_LBUTTONDBLCLK:
      SetFocus(window);
      if (HitTest(window, info, &column, &row, x, y) && TakesEdit(column)) BeginEdit(window, info);
      return 0;
    case WM_RBUTTONUP: {
      if (HitTest(window, info, &column, &row, x, y) && OutsideSelection(v, column, row)) Select(window, info, column, row, row);
      if (v.column > 0 && v.selStart > 0 && TakesMenu(v.column)) TrackMenu(window, PopupFrom(CalValueMenu(v.column)));
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == kEditorId) {
        OnEditor(window, info, HIWORD(wParam));
      } else if (ApplyCalValue(info, LOWORD(wParam))) {
        InvalidateRect(window, nullptr, FALSE);
        NotifyOwner(window, kChanged);
      }
      return 0;
    case WM_VSCROLL: return Control::Scroll(window, info, wParam, LOWORD(wParam) != SB_THUMBTRACK && GetFocus() != window);
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

const winskel::Row kRows[] = {
    {WM_CREATE, WM_CREATE, OnCreate},
    {kAttach, kAttach, AttachEditingTable<&Info::calTable, CalTableEditing, Remeasure>},
};
const winskel::WindowClass kClass =
    TableClass<&Info::calTable, MeasuredSize<&Info::calTable, 6, Size>, Own>(kRows, PaintAttached<Paint>);

}  // namespace

LRESULT CALLBACK CalTableWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kClass, w, m, wp, lp); }

}  // namespace recordhub
