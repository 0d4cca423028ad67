// The event table window: the open recording's event types with their codes and labels; the
// labels of manual types are changed in place.
#include <windows.h>

#include <algorithm>
#include <string>

#include "eventtable.h"
#include "inplace.h"
#include "tablewnd.h"

namespace recordhub {

namespace {

constexpr UINT kAttach = EVTBLM_ATTACH;
constexpr UINT kRefresh = EVTBLM_REFRESH;
constexpr int32_t kLabelLimit = 30;

int32_t Entries(const Info& info) { return static_cast<int32_t>(info.eventTypes.size()); }

// Rows per page (never more than the entries) and the scroll range. The row height is
// measured whenever it is missing, so that no size message has to come first.
void Size(HWND window, Info& info, int32_t height) {
  TableView& v = info.eventTable;
  if (v.rowHeight < 1) v.rowHeight = MeasureRowHeight(window, 6);
  const int32_t C = Entries(info);
  v.perPage = EventRowsPerPage(C, height, InsetOf(window).w, v.rowHeight);
  if (v.perPage < C) {
    SetScrollRange(window, SB_VERT, 0, C - v.perPage, FALSE);
  } else {
    SetScrollRange(window, SB_VERT, 0, 0, FALSE);
    v.firstRow = 0;
  }
}

void Refresh(HWND window, Info& info) {
  RECT rc;
  GetClientRect(window, &rc);
  info.eventTable.rowHeight = MeasureRowHeight(window, 6);
  Size(window, info, rc.bottom + 1);
}

RECT CellRect(HWND window, const Info& info, int column, int32_t row) {
  const Inset in = InsetOf(window);
  const TableView& v = info.eventTable;
  const Span s = EventColumnSpan(column, in.L, in.R);
  const int32_t i = row - v.firstRow - 1;
  if (i < 0 || i >= std::max(1, v.perPage)) return RECT{0, 0, 0, 0};
  const RowGeometry g = RowsOf(in, v);
  return RECT{s.left, g.RowTop(i), s.right, g.RowBottom(i)};
}

void DrawRowCell(HDC dc, HWND window, const Info& info, int32_t row, int column, bool selected) {
  if (row < 1 || row > Entries(info)) return;
  const RECT rect = CellRect(window, info, column, row);
  if (rect.right <= rect.left) return;
  const EventType& t = info.eventTypes[row - 1];
  Cell c;
  if (column == 0) {
    c.fill = CellFill::kHeader;
    c.text = EventCodeText(t.code);
  } else {
    c.fill = IsManualEventType(t.code) ? CellFill::kEditable : CellFill::kReadOnly;
    c.text.assign(t.label, strnlen(t.label, sizeof t.label));
  }
  DrawCell(dc, rect, c, selected);
}

void PaintSelection(HWND window, HDC dc, Info& info, int passes, int32_t column, int32_t start, int32_t end) {
  TableView& v = info.eventTable;
  SelectionPasses(v, passes, column, start, end, [&](bool mark) {
    if (v.selStart < 1 || v.selEnd < v.selStart) return;
    const int32_t last = std::min(v.selEnd, Entries(info));
    for (int32_t row = std::max(v.selStart, v.firstRow + 1); row <= last; ++row) DrawRowCell(dc, window, info, row, 1, mark);
  });
}

void Paint(HWND window, HDC given, Info& info) {
  TableDC dc(window, given);
  TableView& v = info.eventTable;
  if (v.rowHeight < 1) Refresh(window, info);
  const Inset in = InsetOf(window);
  for (int column = 0; column <= 1; ++column) {
    const Span s = EventColumnSpan(column, in.L, in.R);
    Cell c;
    c.fill = CellFill::kHeader;
    c.text = column == 0 ? "EVENT" : "Event";
    DrawCell(dc.get(), RECT{s.left, in.T, s.right, in.T + v.rowHeight - 1}, c, false);
  }
  const int32_t C = Entries(info);
  for (int32_t i = 0; i < v.perPage && v.firstRow + i < C; ++i)
    for (int column = 0; column <= 1; ++column) DrawRowCell(dc.get(), window, info, v.firstRow + i + 1, column, false);
  PaintSelection(window, dc.get(), info, 0, v.column, v.selStart, v.selEnd);
}

// A label cell of a manual type under the point.
bool HitTest(HWND window, const Info& info, int32_t* column, int32_t* row, int32_t x, int32_t y) {
  const Inset in = InsetOf(window);
  const int32_t C = Entries(info);
  const int32_t r = RowUnder(in, info.eventTable, C, x, y);
  *row = r && r <= C && IsManualEventType(info.eventTypes[r - 1].code) ? r : 0;
  *column = 0;
  if (y >= in.T && y < in.B) *column = EventColumnAt(x, in.L, in.R);
  return *row != 0 && *column != 0;
}

using Control = TableController<&Info::eventTable, PaintSelection, HitTest>;
constexpr auto Select = Control::Select;

// The editor over the label of the selection's end row, which must be a manual type; a row
// outside the page is scrolled into view first.
void BeginEdit(HWND window, Info& info) {
  TableView& v = info.eventTable;
  if (!v.editor || v.selEnd < 1 || v.selEnd > Entries(info)) return;
  const EventType& t = info.eventTypes[v.selEnd - 1];
  if (!IsManualEventType(t.code)) return;
  Control::BringIntoView(window, info, v.selEnd, std::max(0, Entries(info) - std::max(1, v.perPage)));
  const std::string text(t.label, strnlen(t.label, sizeof t.label));
  BeginTableEdit(window, EventTableEditing(), v, CellRect(window, info, 1, v.selEnd), kLabelLimit, text.c_str());
}

void EndEdit(Info& info, bool commit) {
  TableView& v = info.eventTable;
  char text[128] = {};
  if (EndTableEdit(EventTableEditing(), v, text) && commit) CommitEventLabel(info, v.selEnd, text);
}

void OnEditor(HWND window, Info& info, int code) {
  TableView& v = info.eventTable;
  if (code == kIpenEnter) {
    EndEdit(info, true);
    // Enter goes on to the next manual type, the last row included, then round from row 1;
    // other types take no label, so the editor never opens on them.
    const int32_t next = NextManualEventRow(info, v.selEnd);
    if (next < 1) return;
    Select(window, info, 1, next, next);
    BeginEdit(window, info);
  } else if (code == kIpenTab || code == kIpenKillFocus) {
    EndEdit(info, false);
  }
}

LRESULT Own(HWND window, Info& info, UINT message, WPARAM wParam, LPARAM lParam) {
  TableView& v = info.eventTable;
  const int32_t x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
  int32_t column = 0, row = 0;
  switch (message) {
    case kRefresh: Refresh(window, info); return 0;
    case WM_LBUTTONDOWN:
      if (Control::Press(window, info, &column, &row, x, y)) Select(window, info, 1, row, row);
      return 0;
    case WM_MOUSEMOVE:
      // Ordered against the row the drag began on, so that a drag back over it keeps it.
      if (v.drag && HitTest(window, info, &column, &row, x, y))
        Select(window, info, 1, std::min(v.anchor, row), std::max(v.anchor, row));
      return 0;
    case WM_LBUTTONUP:
      if (Control::Release(info)) Select(window, info, v.column, v.selStart, v.selEnd);
      return 0;
    case WM_LBUTTONDBLCLK:
      SetFocus(window);
      if (HitTest(window, info, &column, &row, x, y)) BeginEdit(window, info);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kEditorId) OnEditor(window, info, HIWORD(wParam));
      return 0;
    case WM_VSCROLL: return Control::Scroll(window, info, wParam, false);
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

const winskel::Row kRows[] = {
    {kAttach, kAttach, AttachEditingTable<&Info::eventTable, EventTableEditing, Refresh>},
};
const winskel::WindowClass kClass =
    TableClass<&Info::eventTable, MeasuredSize<&Info::eventTable, 6, Size>, Own>(kRows, PaintAttached<Paint>);

}  // namespace

LRESULT CALLBACK EventTableWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kClass, w, m, wp, lp); }

}  // namespace recordhub
