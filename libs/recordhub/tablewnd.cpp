// Table window helpers.
#include "tablewnd.h"

#include <algorithm>

namespace recordhub {

Inset InsetOf(HWND window) {
  RECT rc;
  GetClientRect(window, &rc);
  const int32_t w = static_cast<int32_t>((GetWindowLongA(window, GWL_STYLE) >> 8) & 15);
  return {w, rc.left + w, rc.top + w, rc.right - w, rc.bottom - w};
}

Info* Attached(HWND window) {
  return Lookup(reinterpret_cast<HRECORDHUB>(GetWindowLongPtrA(window, kLongInstance)));
}

HFONT FontOf(HWND window) { return reinterpret_cast<HFONT>(GetWindowLongPtrA(window, kLongFont)); }

void StoreAttach(HWND window, WPARAM instance, LPARAM owner) {
  SetWindowLongPtrA(window, kLongInstance, static_cast<LONG_PTR>(instance));
  SetWindowLongPtrA(window, kLongOwner, owner);
}

int32_t MeasureRowHeight(HWND window, int32_t extra) {
  TEXTMETRICA tm;
  winskel::FontMetrics(nullptr, FontOf(window), &tm);
  return std::max<int32_t>(1, tm.tmHeight + extra);
}

RowGeometry RowsOf(const Inset& in, const TableView& v) {
  return {in.T, in.B, std::max<int32_t>(1, v.rowHeight), std::max<int32_t>(1, v.perPage)};
}

int32_t RowUnder(const Inset& in, const TableView& v, int32_t rows, int32_t x, int32_t y) {
  const RowGeometry g = RowsOf(in, v);
  for (int32_t i = 1; i <= rows; ++i) {
    const int32_t top = g.RowTop(i - 1);
    if (top >= in.B) break;
    if (x >= in.L && x < in.R && y >= top && y < g.RowTop(i)) return v.firstRow + i;
  }
  return 0;
}

void DrawCell(HDC dc, const RECT& r, const Cell& c, bool selected, bool greyRow) {
  uint32_t fill = CellFillRGB(c.fill);
  if (selected && (c.fill == CellFill::kEditable || c.fill == CellFill::kDelayed)) fill = 0x00FFFF;
  HBRUSH brush = CreateSolidBrush(fill);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  const uint32_t ink = c.ink != CellInk::kNormal ? CellInkRGB(c.ink) : (greyRow ? CellInkRGB(CellInk::kInactive) : 0);
  SetTextColor(dc, ink);
  // A text wider than its cell ends in an ellipsis inside it rather than running over the
  // cells beside it (a long label in a narrow column at the larger font sizes).
  RECT t = r;
  DrawTextA(dc, c.text.c_str(), static_cast<int>(c.text.size()), &t,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

namespace {

int32_t ScrollMax(HWND window) {
  int lo = 0, hi = 0;
  GetScrollRange(window, SB_VERT, &lo, &hi);
  return hi;
}

}  // namespace

void NotifyOwner(HWND window, int code) {
  winskel::NotifyCommand(winskel::OwnerOf(window, kLongOwner), window, GetDlgCtrlID(window), code, winskel::Delivery::Post);
}

void ScrollTo(HWND window, TableView& v, int32_t first) {
  if (first < 0) return;
  v.firstRow = first;
  SetScrollPos(window, SB_VERT, first, TRUE);
  InvalidateRect(window, nullptr, FALSE);
}

void BeginTableEdit(HWND window, EditorFamily& family, TableView& v, RECT cell, int32_t limit, const char* text) {
  cell.top -= 1;
  cell.bottom += 1;
  BeginInplaceEdit(family, v.editor, FontOf(window), limit, cell, text, v.editorProc);
}

bool EndTableEdit(EditorFamily& family, TableView& v, char (&text)[128]) {
  const bool shown = v.editor && (GetWindowLongA(v.editor, GWL_STYLE) & WS_VISIBLE);
  EndInplaceEdit(family, v.editor, text, v.editorProc);
  return shown;
}

int32_t VScrollTarget(HWND window, TableView& v, WPARAM wParam) {
  const int code = LOWORD(wParam);
  const int32_t thumb = static_cast<int16_t>(HIWORD(wParam));
  if (code == SB_THUMBTRACK) {
    SetScrollPos(window, SB_VERT, thumb, TRUE);
    return -1;
  }
  if (code == SB_THUMBPOSITION) v.selStart = v.selEnd = 0;
  return ScrollBarTarget(code, thumb, v.firstRow, ScrollMax(window));
}

int32_t MouseWheelTarget(HWND window, const TableView& v, WPARAM wParam) {
  return WheelTarget(static_cast<int16_t>(HIWORD(wParam)), v.firstRow, ScrollMax(window));
}

HMENU PopupFrom(const std::vector<MenuEntry>& entries) {
  HMENU popup = CreatePopupMenu();
  for (const MenuEntry& e : entries)
    AppendMenuA(popup, e.id == 0 ? MF_SEPARATOR : MF_STRING | (e.checked ? MF_CHECKED : 0), e.id, e.text);
  return popup;
}

void TrackMenu(HWND window, HMENU menu) {
  if (GetMenuItemCount(menu) > 0) {
    POINT p;
    GetCursorPos(&p);
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, p.x, p.y, 0, window, nullptr);
  }
  DestroyMenu(menu);
}

TableDC::TableDC(HWND window, HDC given) : window_(window), dc_(given ? given : GetDC(window)), own_(!given) {
  if (HFONT font = FontOf(window)) old_ = SelectObject(dc_, font);
  SetBkMode(dc_, TRANSPARENT);
}

TableDC::~TableDC() {
  if (old_) SelectObject(dc_, old_);
  if (own_) ReleaseDC(window_, dc_);
}

}  // namespace recordhub
