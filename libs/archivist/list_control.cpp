// ARCHIVISTTMPLIST: the owner-drawn file list. Its rows, selection and metrics live in the
// instance it is given (FLM_SETINFO); what it shows and how it answers the mouse and the
// scroll bar are the plain functions of list_logic.
#include <windowsx.h>

#include <algorithm>

#include "platform/winskel/winskel.h"
#include "list_logic.h"
#include "window_parts.h"

namespace archivist {

namespace {

constexpr COLORREF kHeaderFace = RGB(0xA0, 0xC8, 0xF0);  // 0xF0C8A0
constexpr COLORREF kSelected = RGB(0xFF, 0xFF, 0x00);    // 0x00FFFF

// The instance (long 0), the command window (long 8) and the font (long 16): the control's
// three longs, pointer-sized on a 64-bit system.
DBaseInfo* InfoOf(HWND w) { return Live(reinterpret_cast<HDBASEINFO>(GetWindowLongPtrA(w, 0))); }

HWND OwnerOf(HWND w) { return reinterpret_cast<HWND>(GetWindowLongPtrA(w, 8)); }
HFONT FontOf(HWND w) { return reinterpret_cast<HFONT>(GetWindowLongPtrA(w, 16)); }

Inner InnerOf(HWND w) {
  RECT rc;
  GetClientRect(w, &rc);
  return {rc.left + kListBorder, rc.top + kListBorder, rc.right - kListBorder, rc.bottom - kListBorder};
}

void Notify(HWND w, int32_t code) {
  HWND owner = OwnerOf(w);
  if (owner)
    PostMessageA(owner, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(w), code), reinterpret_cast<LPARAM>(w));
}

// A column's width counts characters of the list's font: of its average character, widened up
// to the width of its digits as far as the shown columns still fit the list. In a proportional
// face the digits are wider than the average character, and the dates, times and ages, which
// fill their columns with digits, would otherwise run into the next column.
void MeasureFont(HWND w, DBaseInfo& info) {
  const HGDIOBJ font = FontOf(w) ? FontOf(w) : GetStockObject(DEFAULT_GUI_FONT);
  TEXTMETRICA tm{};
  winskel::FontMetrics(nullptr, font, &tm);
  int32_t charWidth = std::max<int32_t>(1, tm.tmAveCharWidth), digit = charWidth;
  if (HDC dc = GetDC(nullptr)) {
    const HGDIOBJ before = SelectObject(dc, font);
    SIZE digits{};
    if (GetTextExtentPoint32A(dc, "0123456789", 10, &digits)) digit = std::max<int32_t>(charWidth, (digits.cx + 9) / 10);
    SelectObject(dc, before);
    ReleaseDC(nullptr, dc);
  }
  if (digit > charWidth) {
    int32_t characters = 0, shown = 0;
    for (int32_t column : DisplayedColumns(info)) characters += std::max<int32_t>(0, info.columns[column].width), ++shown;
    const Inner in = InnerOf(w);
    const int32_t room = int32_t(in.right - in.left) - shown;
    if (characters > 0 && room > 0) charWidth = std::clamp<int32_t>(room / characters, charWidth, digit);
  }
  info.list.charWidth = charWidth;
  info.list.rowHeight = tm.tmHeight + 6;
}

void SetScrollRange(HWND w, DBaseInfo& info, int32_t innerHeight) {
  MeasureRows(info.list, info.listCount, innerHeight);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_POS, 0, info.list.scrollMax, 0, info.list.topRow, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
}

void Remeasure(HWND w, DBaseInfo& info) {
  MeasureFont(w, info);
  RECT rc;
  GetClientRect(w, &rc);
  SetScrollRange(w, info, rc.bottom - 2 * kListBorder - rc.top + 1);
}

// The cells of one row: each column from one pixel right of the previous for width x char width.
template <typename Cell>
void ForEachCell(const DBaseInfo& info, const Inner& in, Cell cell) {
  int32_t x = in.left;
  for (int32_t column : DisplayedColumns(info)) {
    if (x > in.right) break;
    int32_t w = info.columns[column].width * info.list.charWidth;
    cell(column, RECT{x, 0, x + w, 0});
    x += w + 1;
  }
}

int32_t ColumnsRight(const DBaseInfo& info, const Inner& in) {
  int32_t x = in.left - 1;
  for (int32_t column : DisplayedColumns(info)) x += info.columns[column].width * info.list.charWidth + 1;
  return x;
}

void DrawRow(HDC dc, const DBaseInfo& info, const Inner& in, int32_t screenRow, const DBaseEntry& e, COLORREF face) {
  const int32_t top = in.top + screenRow * info.list.rowHeight;
  HBRUSH brush = CreateSolidBrush(GetNearestColor(dc, face));
  ForEachCell(info, in, [&](int32_t column, RECT r) {
    r.top = top;
    r.bottom = top + info.list.rowHeight - 1;
    FillRect(dc, &r, brush);
    std::string text = CellText(e, column);
    RECT t{r.left + 2, r.top, r.right - 2, r.bottom};
    DrawTextA(dc, text.c_str(), -1, &t,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP | (CentredColumn(column) ? DT_CENTER : DT_LEFT));
  });
  DeleteObject(brush);
}

// Repaints the rows of the selection in face (positions above the top row or without an entry skipped).
void DrawSelection(HDC dc, const DBaseInfo& info, const Inner& in, COLORREF face) {
  int32_t first, last;
  SelectionRange(info.list, first, last);
  if (first < 1) return;
  for (int32_t q = first; q <= last; ++q) {
    const DBaseEntry* e = EntryAt(info, q);
    int32_t row = q - info.list.topRow;
    if (!e || row < 1 || row > info.list.visibleRows) continue;
    DrawRow(dc, info, in, row, *e, face);
  }
}

void Paint(HWND w, HDC dc, DBaseInfo& info) {
  const Inner in = InnerOf(w);
  HGDIOBJ oldFont = SelectObject(dc, FontOf(w) ? FontOf(w) : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  const int32_t rows = (info.listCount + 1) * info.list.rowHeight;
  RECT frame{in.left - 1, in.top - 1, std::min(in.right + 1, ColumnsRight(info, in) + 1),
             rows < in.bottom ? in.top + rows : in.bottom};
  FillRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  HBRUSH header = CreateSolidBrush(GetNearestColor(dc, kHeaderFace));
  ForEachCell(info, in, [&](int32_t column, RECT r) {
    r.top = in.top;
    r.bottom = in.top + info.list.rowHeight - 1;
    FillRect(dc, &r, header);
    DrawTextA(dc, info.columns[column].title, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_CENTER);
  });
  DeleteObject(header);
  for (int32_t k = 0; k < info.list.visibleRows; ++k) {
    const int32_t q = info.list.topRow + k + 1;
    const DBaseEntry* e = EntryAt(info, q);
    if (q > info.listCount || !e) break;
    DrawRow(dc, info, in, k + 1, *e, RGB(255, 255, 255));
  }
  DrawSelection(dc, info, in, kSelected);
  SelectObject(dc, oldFont);
}

// Paints the old selection white and the new one yellow.
void Select(HWND w, DBaseInfo& info, int32_t anchor, int32_t end) {
  HDC dc = GetDC(w);
  const Inner in = InnerOf(w);
  HGDIOBJ oldFont = SelectObject(dc, FontOf(w) ? FontOf(w) : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  DrawSelection(dc, info, in, RGB(255, 255, 255));
  info.list.anchor = anchor;
  info.list.end = end;
  DrawSelection(dc, info, in, kSelected);
  SelectObject(dc, oldFont);
  ReleaseDC(w, dc);
}

int32_t Hit(HWND w, const DBaseInfo& info, LPARAM lParam) {
  return HitTest(info.list, info.listCount, InnerOf(w), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}

void ShowMenu(HWND w, const DBaseInfo& info) {
  std::vector<MenuRow> rows = ContextMenuRows(info);
  if (rows.empty()) return;
  HMENU menu = CreatePopupMenu();
  for (const MenuRow& r : rows) {
    if (r.id == 0) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    else AppendMenuA(menu, MF_STRING | (r.greyed ? MF_GRAYED : 0), static_cast<UINT_PTR>(r.id), r.text.c_str());
  }
  POINT at;
  GetCursorPos(&at);
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, w, nullptr);
  DestroyMenu(menu);
}

void Scrolled(HWND w, const DBaseInfo& info) {
  SetScrollPos(w, SB_VERT, info.list.topRow, TRUE);
  InvalidateRect(w, nullptr, FALSE);
}

// After WM_SETFONT has stored the font in long 16: the rows follow its measures.
void OnFont(HWND w, HFONT) {
  if (DBaseInfo* info = InfoOf(w)) MeasureFont(w, *info);
}

LRESULT OnSetInfo(HWND w, UINT, WPARAM wParam, LPARAM lParam) {
  SetWindowLongPtrA(w, 0, static_cast<LONG_PTR>(wParam));
  SetWindowLongPtrA(w, 8, lParam);
  if (DBaseInfo* info = InfoOf(w)) Remeasure(w, *info);
  return 0;
}

LRESULT OnSize(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (DBaseInfo* info = InfoOf(w)) {
    MeasureFont(w, *info);
    SetScrollRange(w, *info, HIWORD(lParam) - 2 * kListBorder);
  }
  return DefWindowProcA(w, msg, wParam, lParam);
}

void PaintList(HWND w, HDC dc) {
  if (DBaseInfo* info = InfoOf(w)) Paint(w, dc, *info);
}

LRESULT Own(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  DBaseInfo* info = InfoOf(w);
  switch (msg) {
    case FLM_REFRESH:
      if (info && wParam == 0) {
        Remeasure(w, *info);
        InvalidateRect(w, nullptr, TRUE);
      }
      return 0;
    case WM_COMMAND:
      if (info) {
        int32_t code = MenuNotification(LOWORD(wParam));
        if (code) Notify(w, code);
      }
      return 0;
    case WM_VSCROLL:
      if (info && ScrollBarAction(info->list, LOWORD(wParam), static_cast<int16_t>(HIWORD(wParam)))) Scrolled(w, *info);
      else if (info && LOWORD(wParam) == SB_THUMBTRACK) SetScrollPos(w, SB_VERT, HIWORD(wParam), TRUE);
      return 0;
    case WM_MOUSEWHEEL:
      if (info && WheelScroll(info->list, GET_WHEEL_DELTA_WPARAM(wParam))) Scrolled(w, *info);
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(w);
      if (info) {
        if (int32_t p = Hit(w, *info, lParam)) {
          info->list.dragging = 1;
          SetCapture(w);
          Select(w, *info, p, p);
        }
      }
      return 0;
    case WM_MOUSEMOVE:
      if (info && info->list.dragging) {
        if (int32_t p = Hit(w, *info, lParam)) Select(w, *info, info->list.anchor, p);
      }
      return 0;
    case WM_LBUTTONUP:
      ReleaseCapture();
      if (info && info->list.dragging) {
        ListState normal = info->list;
        NormaliseDrag(normal);
        Select(w, *info, normal.anchor, normal.end);
        info->list.dragging = 0;
        Notify(w, kListSelected);
      }
      return 0;
    case WM_LBUTTONDBLCLK:
      if (info) {
        if (int32_t p = Hit(w, *info, lParam)) {
          Select(w, *info, p, p);
          Notify(w, kListDoubleClick);
        }
      }
      return 0;
    case WM_RBUTTONDOWN:
      if (info) ShowMenu(w, *info);
      return 0;
    default: break;
  }
  return DefWindowProcA(w, msg, wParam, lParam);
}

const winskel::Row kRows[] = {
    {WM_CREATE, WM_CREATE, winskel::Ignore},
    {FLM_SETINFO, FLM_SETINFO, OnSetInfo},
    {WM_SIZE, WM_SIZE, OnSize},
};

// The instance (long 0) and the command window (long 8) are the caller's: nothing is freed.
// The font (long 16) is kept, a null one too, and WM_GETFONT is the default procedure's.
const winskel::WindowClass kClass = winskel::WithRows(kRows, {.statePlace = winskel::kNoPlace, .fontPlace = 16,
    .fontRule = winskel::kFontNotAnswered, .onFont = OnFont, .redrawOnEnable = true,
    .dlgCode = DLGC_WANTALLKEYS, .paint = PaintList, .printFillsBackground = true, .fallback = Own});

}  // namespace

LRESULT CALLBACK FileListWndProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  return winskel::Dispatch(kClass, w, msg, wParam, lParam);
}

void RegisterListClass(HINSTANCE module) {
  // Instance, command window and font: one pointer-sized long each (the 64-bit form of the
  // control's three longs).
  const winskel::ClassSpec spec{ARCHIVIST_LIST_CLASS, CS_GLOBALCLASS | CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                24, IDC_ARROW, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)};
  winskel::RegisterWindowClass(module, spec, FileListWndProc);
}

}  // namespace archivist
