// The channel control table window: the montage of the open recording, one row per signal
// channel, with the selection the host's menus work on.
#include <windows.h>

#include <algorithm>
#include <string>

#include "chtable_menu.h"
#include "hub.h"
#include "platform/seams.h"
#include "tablecells.h"

namespace recordhub {

namespace {

constexpr UINT kAttach = 1124;
constexpr UINT kRefresh = 1125;
constexpr UINT kRedraw = 1134;

// Window longs: the instance, the owner, the font, then the re-click flag.
constexpr int kLongInstance = 0;
constexpr int kLongOwner = 8;
constexpr int kLongFont = 16;
constexpr int kWordReclick = 24;
constexpr UINT_PTR kReclickTimer = 850;

struct Inset {
  int32_t w, L, T, R, B;
};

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

int32_t SignalRows(const Info& info) {
  const int32_t e = info.eventChannelFlag ? 1 : 0;
  // Rows never reach past the channel records, whatever count a file gave.
  return std::clamp<int32_t>(static_cast<int32_t>(info.signalChannelCount), 0, kChannels - e);
}

const Channel* ChannelOfRow(const Info& info, int32_t row) {
  const int32_t index = row - 1 + (info.eventChannelFlag ? 1 : 0);
  if (row < 1 || row > SignalRows(info) || index >= kChannels) return nullptr;
  return &info.channels[index];
}

int32_t MeasureRowHeight(HWND window) {
  HDC dc = GetDC(window);
  HGDIOBJ old = FontOf(window) ? SelectObject(dc, FontOf(window)) : nullptr;
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  if (old) SelectObject(dc, old);
  ReleaseDC(window, dc);
  return std::max<int32_t>(1, tm.tmHeight + 4);
}

RowGeometry Rows(const Inset& in, const TableView& v) {
  return {in.T, in.B, std::max<int32_t>(1, v.rowHeight), std::max<int32_t>(1, v.perPage)};
}

void Refresh(HWND window, Info& info, bool measure) {
  TableView& v = info.channelTable;
  if (measure) {
    RECT rc;
    GetClientRect(window, &rc);
    const Inset in = InsetOf(window);
    if (v.rowHeight < 1) v.rowHeight = MeasureRowHeight(window);
    v.perPage = RowsPerPage(rc.bottom - rc.top, in.w, v.rowHeight);
    const int32_t S = SignalRows(info);
    const int32_t m = std::max(1, std::min(v.perPage, S));
    if (S - m > 0) {
      SetScrollRange(window, SB_VERT, 0, S - m, FALSE);
      SetScrollPos(window, SB_VERT, v.firstRow, TRUE);
    } else {
      SetScrollRange(window, SB_VERT, 0, 0, TRUE);
      v.firstRow = 0;
    }
  }
  InvalidateRect(window, nullptr, TRUE);
}

void FillCell(HDC dc, const RECT& r, uint32_t rgb) {
  HBRUSH brush = CreateSolidBrush(rgb);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void DrawCell(HDC dc, const RECT& r, const Cell& c, bool selected, bool greyRow) {
  uint32_t fill = CellFillRGB(c.fill);
  if (selected && (c.fill == CellFill::kEditable || c.fill == CellFill::kDelayed)) fill = 0x00FFFF;
  FillCell(dc, r, fill);
  const uint32_t ink = c.ink != CellInk::kNormal ? CellInkRGB(c.ink) : (greyRow ? CellInkRGB(CellInk::kInactive) : 0);
  SetTextColor(dc, ink);
  RECT t = r;
  DrawTextA(dc, c.text.c_str(), static_cast<int>(c.text.size()), &t,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
}

const char* TypeLabel(const Info& info, const Channel& ch) {
  if (ch.signalType < 0 || ch.signalType >= kTypes) return "";
  return info.typeDefaults[ch.signalType].label;
}

void DrawRowCell(HDC dc, const Info& info, const Inset& in, int32_t row, int column, bool selected) {
  const TableView& v = info.channelTable;
  const Channel* ch = ChannelOfRow(info, row);
  const int32_t i = row - v.firstRow - 1;
  if (!ch || i < 0 || i >= v.perPage) return;
  const ChannelTableLook look = ChannelTableLook::Of(info);
  const Span s = ChannelColumnSpan(look, column, in.L, in.R);
  if (!s.shown()) return;
  const RowGeometry g = Rows(in, v);
  const RECT r{s.left, g.RowTop(i), s.right, g.RowBottom(i)};
  Cell c = ChannelCell(look, *ch, column, TypeLabel(info, *ch));
  if (column == 0) c.text = std::to_string(row);
  DrawCell(dc, r, c, selected, false);
}

void PaintSelection(HWND window, HDC dc, Info& info, int passes, int32_t column, int32_t start, int32_t end) {
  TableView& v = info.channelTable;
  const Inset in = InsetOf(window);
  for (int pass = passes == 1 ? 0 : 1; pass <= 1; ++pass) {
    const bool mark = pass == 1;
    if (mark) {
      v.column = column;
      v.selStart = start;
      v.selEnd = end;
    }
    if (v.selStart < 1 || v.column < 1 || v.column > kChannelColumns) continue;
    const int32_t lo = std::min(v.selStart, v.selEnd), hi = std::max(v.selStart, v.selEnd);
    const int32_t last = std::min(hi, SignalRows(info));
    for (int32_t row = std::max(lo, v.firstRow + 1); row <= last; ++row) DrawRowCell(dc, info, in, row, v.column, mark);
  }
}

void Select(HWND window, Info& info, int32_t column, int32_t start, int32_t end) {
  HDC dc = GetDC(window);
  HGDIOBJ old = FontOf(window) ? SelectObject(dc, FontOf(window)) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  PaintSelection(window, dc, info, 1, column, start, end);
  if (old) SelectObject(dc, old);
  ReleaseDC(window, dc);
}

void Paint(HWND window, HDC dc, Info& info, bool full) {
  TableView& v = info.channelTable;
  const Inset in = InsetOf(window);
  HGDIOBJ old = FontOf(window) ? SelectObject(dc, FontOf(window)) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  if (v.perPage < 1) v.perPage = 1;
  if (v.rowHeight < 1) v.rowHeight = MeasureRowHeight(window);
  const int32_t S = SignalRows(info);
  const RowGeometry g = Rows(in, v);
  if (full) {
    RECT black{in.L - 1, in.T - 1, in.R + 1, in.B};
    if (static_cast<int64_t>(v.rowHeight) * (S + 1) < in.B && S < v.perPage) black.bottom = g.RowTop(S) + 1;
    FillRect(dc, &black, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  if (S == 0) {
    const RECT r{in.L, in.T, in.R, in.B};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  }
  const ChannelTableLook look = ChannelTableLook::Of(info);
  for (int column = 0; column <= kChannelColumns; ++column) {
    const Span s = ChannelColumnSpan(look, column, in.L, in.R);
    if (!s.shown()) continue;
    Cell c;
    c.fill = CellFill::kHeader;
    c.text = ChannelColumnHeader(look, column);
    DrawCell(dc, RECT{s.left, in.T, s.right, in.T + v.rowHeight - 1}, c, false, false);
  }
  for (int32_t i = 0; i < v.perPage && v.firstRow + i < S; ++i)
    for (int column = 0; column <= kChannelColumns; ++column)
      DrawRowCell(dc, info, in, v.firstRow + i + 1, column, false);
  if (old) SelectObject(dc, old);
  PaintSelection(window, dc, info, 0, v.column, v.selStart, v.selEnd);
}

// The column and row under a point, both 0 where there is no cell.
bool HitTest(HWND window, const Info& info, int32_t* column, int32_t* row, int32_t x, int32_t y) {
  const TableView& v = info.channelTable;
  const Inset in = InsetOf(window);
  const RowGeometry g = Rows(in, v);
  *column = 0;
  *row = 0;
  const int32_t S = SignalRows(info);
  for (int32_t i = 0; i < v.perPage && v.firstRow + i < S; ++i) {
    if (x >= in.L && x < in.R && y >= g.RowTop(i) && y < g.RowBottom(i)) {
      *row = v.firstRow + i + 1;
      break;
    }
  }
  if (y >= in.T + v.rowHeight && y < in.B) *column = ChannelColumnAt(ChannelTableLook::Of(info), x, in.L, in.R);
  return *column != 0 && *row != 0;
}

void ScrollTo(HWND window, Info& info, int32_t first) {
  info.channelTable.firstRow = first;
  SetScrollPos(window, SB_VERT, first, TRUE);
  InvalidateRect(window, nullptr, FALSE);
}

void OnVScroll(HWND window, Info& info, WPARAM wParam) {
  TableView& v = info.channelTable;
  int lo = 0, hi = 0;
  GetScrollRange(window, SB_VERT, &lo, &hi);
  switch (LOWORD(wParam)) {
    case SB_LINEUP:
    case SB_PAGEUP:
      SetFocus(window);
      if (v.firstRow > 0) ScrollTo(window, info, v.firstRow - 1);
      break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
      SetFocus(window);
      if (v.firstRow + 1 <= hi) ScrollTo(window, info, v.firstRow + 1);
      break;
    case SB_THUMBPOSITION:
      SetFocus(window);
      v.selStart = v.selEnd = 0;
      ScrollTo(window, info, std::clamp<int32_t>(static_cast<int16_t>(HIWORD(wParam)), 0, hi));
      break;
    case SB_THUMBTRACK:
      SetScrollPos(window, SB_VERT, static_cast<int16_t>(HIWORD(wParam)), TRUE);
      break;
    default:
      break;
  }
}

void OnWheel(HWND window, Info& info, WPARAM wParam) {
  TableView& v = info.channelTable;
  const int d = static_cast<int16_t>(HIWORD(wParam));
  int lo = 0, hi = 0;
  GetScrollRange(window, SB_VERT, &lo, &hi);
  if (d > 0) {
    ScrollTo(window, info, std::max(0, v.firstRow - d / 120));
  } else if (d < 0) {
    const int32_t first = v.firstRow + (-d) / 120;
    if (first <= hi) ScrollTo(window, info, first);
  }
}

void NotifyOwner(HWND window, int code) {
  const HWND owner = reinterpret_cast<HWND>(GetWindowLongPtrA(window, kLongOwner));
  const int id = GetDlgCtrlID(window);
  PostMessageA(owner, WM_COMMAND, MAKEWPARAM(id & 0xFFFF, code), reinterpret_cast<LPARAM>(window));
}

// The body and the selection drawn again, without the black grid background unless the set of
// columns changed.
void Repaint(HWND window, Info& info, bool blackFill) {
  HDC dc = GetDC(window);
  Paint(window, dc, info, blackFill);
  ReleaseDC(window, dc);
}

void OnCommand(HWND window, Info& info, int id) {
  int kind = 0;
  int32_t value = 0;
  if (ChannelMenuValue(id, &kind, &value)) {
    const bool shift = (plat::KeyState(VK_SHIFT) & 0x8000) != 0;
    if (!ApplyChannelValue(info, kind, value, shift)) return;
    Repaint(window, info, false);
    NotifyOwner(window, ChannelValueNotification(kind));
    NotifyOwner(window, 20);
    return;
  }
  auto toggle = [](uint16_t& sw) { sw = sw == 0 ? 1 : 0; };
  switch (id) {
    case 1480:
    case 1481:
    case 1482:
      info.mainsFrequency = id == 1480 ? 0 : id == 1481 ? 50 : 60;
      Repaint(window, info, false);
      NotifyOwner(window, 35);
      NotifyOwner(window, 20);
      break;
    case 1490:
    case 1491:
      info.showTC = id == 1491 ? 1 : 0;
      Repaint(window, info, false);
      break;
    case 1510: toggle(info.polaritySwitch); Repaint(window, info, true); break;
    case 1511:
      toggle(info.colorSwitch);
      Repaint(window, info, true);
      NotifyOwner(window, 40);
      break;
    case 1512: toggle(info.unitSwitch); Repaint(window, info, true); break;
    default: break;
  }
}

HMENU BuildMenu(const Info& info, int column, int32_t row) {
  HMENU popup = CreatePopupMenu();
  if (row == 0 || column == 0) {
    HMENU subs[3] = {nullptr, CreatePopupMenu(), CreatePopupMenu()};
    for (const MenuEntry& e : ChannelGeneralMenu(info)) {
      const UINT flags = e.id == 0 ? MF_SEPARATOR : MF_STRING | (e.checked ? MF_CHECKED : 0);
      AppendMenuA(e.submenu ? subs[e.submenu] : popup, flags, e.id, e.text);
      if (e.id == 1482) AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(subs[1]), "Notch Frequency");
      if (e.id == 1491) AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(subs[2]), "LFF Type");
    }
    return popup;
  }
  const Channel* ch = ChannelOfRow(info, row);
  for (const MenuEntry& e : ChannelColumnMenu(info, column, ch ? ch->signalType : 0))
    AppendMenuA(popup, MF_STRING, e.id, e.text);
  return popup;
}

void OnRightButtonUp(HWND window, Info& info, int32_t x, int32_t y) {
  TableView& v = info.channelTable;
  int32_t column = 0, row = 0;
  if (HitTest(window, info, &column, &row, x, y)) {
    const int32_t lo = std::min(v.selStart, v.selEnd), hi = std::max(v.selStart, v.selEnd);
    if (column != v.column || row < lo || row > hi) Select(window, info, column, row, row);
  }
  HMENU menu = BuildMenu(info, v.column, row);
  if (GetMenuItemCount(menu) > 0) {
    POINT p;
    GetCursorPos(&p);
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, p.x, p.y, 0, window, nullptr);
  }
  DestroyMenu(menu);
}

LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kAttach: {
      SetWindowLongPtrA(window, kLongInstance, static_cast<LONG_PTR>(wParam));
      SetWindowLongPtrA(window, kLongOwner, lParam);
      // Measured now, so that a paint or a click before the first size finds its rows.
      if (Info* info = Attached(window)) {
        info->channelTable.rowHeight = MeasureRowHeight(window);
        Refresh(window, *info, true);
      }
      return 0;
    }
    case WM_SETFONT:
      SetWindowLongPtrA(window, kLongFont, static_cast<LONG_PTR>(wParam));
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_ENABLE: InvalidateRect(window, nullptr, FALSE); return 0;
    case WM_KILLFOCUS:
    case WM_LBUTTONDBLCLK: return 0;
    default: break;
  }
  Info* info = Attached(window);
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (info) Paint(window, dc, *info, true);
    EndPaint(window, &ps);
    return 0;
  }
  if (message == WM_SIZE) {
    if (info) {
      info->channelTable.rowHeight = MeasureRowHeight(window);
      Refresh(window, *info, true);
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }
  if (!info) return message == WM_CREATE ? DefWindowProcA(window, message, wParam, lParam)
                                         : (message >= WM_USER ? 0 : DefWindowProcA(window, message, wParam, lParam));
  TableView& v = info->channelTable;
  const int32_t x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
  int32_t column = 0, row = 0;
  switch (message) {
    case kRefresh: Refresh(window, *info, wParam == 0); return 0;
    case kRedraw: {
      HDC dc = GetDC(window);
      PaintSelection(window, dc, *info, 0, v.column, v.selStart, v.selEnd);
      ReleaseDC(window, dc);
      v.column = v.selStart = v.selEnd = -1;
      return 0;
    }
    case WM_LBUTTONDOWN:
      SetFocus(window);
      if (HitTest(window, *info, &column, &row, x, y)) {
        v.drag = 1;
        v.anchor = row;
        SetCapture(window);
        Select(window, *info, column, row, row);
      } else {
        Select(window, *info, 0, 0, 0);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (v.drag && HitTest(window, *info, &column, &row, x, y)) Select(window, *info, column, v.selStart, row);
      return 0;
    case WM_LBUTTONUP:
      ReleaseCapture();
      if (v.drag && HitTest(window, *info, &column, &row, x, y))
        Select(window, *info, column, std::min(v.selStart, row), std::max(v.selStart, row));
      v.drag = 0;
      return 0;
    case WM_RBUTTONUP: OnRightButtonUp(window, *info, x, y); return 0;
    case WM_COMMAND: OnCommand(window, *info, LOWORD(wParam)); return 0;
    case WM_EXITMENULOOP:
      if (wParam) SetTimer(window, kReclickTimer, 200, nullptr);
      return 0;
    case WM_TIMER:
      if (wParam != kReclickTimer) return 0;
      KillTimer(window, kReclickTimer);
      if (GetWindowWord(window, kWordReclick)) {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(window, &p);
        SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
      }
      return 0;
    case WM_VSCROLL: OnVScroll(window, *info, wParam); return 0;
    case WM_MOUSEWHEEL: OnWheel(window, *info, wParam); return 0;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK ChannelTableWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    return Handle(window, message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

}  // namespace recordhub
