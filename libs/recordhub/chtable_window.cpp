// The channel control table window: the montage of the open recording, one row per signal
// channel, with the selection the host's menus work on.
#include <windows.h>

#include <algorithm>
#include <string>

#include "chtable_menu.h"
#include "hub.h"
#include "platform/seams.h"
#include "tablecells.h"
#include "tablewnd.h"
#include "widgetry.h"

namespace recordhub {

namespace {

constexpr UINT kAttach = CHTBLM_ATTACH;
constexpr UINT kRefresh = CHTBLM_REFRESH;
constexpr UINT kRedraw = CHTBLM_REDRAW;
constexpr UINT_PTR kReclickTimer = 850;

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

void Refresh(HWND window, Info& info, bool measure) {
  TableView& v = info.channelTable;
  if (measure) {
    RECT rc;
    GetClientRect(window, &rc);
    const Inset in = InsetOf(window);
    if (v.rowHeight < 1) v.rowHeight = MeasureRowHeight(window, 4);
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
  const RowGeometry g = RowsOf(in, v);
  const RECT r{s.left, g.RowTop(i), s.right, g.RowBottom(i)};
  Cell c = ChannelCell(look, *ch, column, TypeLabel(info, *ch));
  if (column == 0) c.text = std::to_string(row);
  DrawCell(dc, r, c, selected, false);
}

void PaintSelection(HWND window, HDC dc, Info& info, int passes, int32_t column, int32_t start, int32_t end) {
  TableView& v = info.channelTable;
  const Inset in = InsetOf(window);
  SelectionPasses(v, passes, column, start, end, [&](bool mark) {
    if (v.selStart < 1 || v.column < 1 || v.column > kChannelColumns) return;
    const int32_t lo = std::min(v.selStart, v.selEnd), hi = std::max(v.selStart, v.selEnd);
    const int32_t last = std::min(hi, SignalRows(info));
    for (int32_t row = std::max(lo, v.firstRow + 1); row <= last; ++row) DrawRowCell(dc, info, in, row, v.column, mark);
  });
}

void Paint(HWND window, HDC given, Info& info, bool full) {
  TableDC table(window, given);
  const HDC dc = table.get();
  TableView& v = info.channelTable;
  const Inset in = InsetOf(window);
  if (v.perPage < 1) v.perPage = 1;
  if (v.rowHeight < 1) v.rowHeight = MeasureRowHeight(window, 4);
  const int32_t S = SignalRows(info);
  const RowGeometry g = RowsOf(in, v);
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
  PaintSelection(window, dc, info, 0, v.column, v.selStart, v.selEnd);
}

// The column and row under a point, both 0 where there is no cell.
bool HitTest(HWND window, const Info& info, int32_t* column, int32_t* row, int32_t x, int32_t y) {
  const TableView& v = info.channelTable;
  const Inset in = InsetOf(window);
  const RowGeometry g = RowsOf(in, v);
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

using Control = TableController<&Info::channelTable, PaintSelection, HitTest>;
constexpr auto Select = Control::Select;

// The body and the selection drawn again, without the black grid background unless the set of
// columns changed.
void Repaint(HWND window, Info& info, bool blackFill) { Paint(window, nullptr, info, blackFill); }

// The custom frame of styles with bit 0 or 1 set: kind bit 1, width style bits 8 to 11.
void PaintFrame(HWND window, HDC dc) {
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  if (style & 3) DrawCustomRectBorder(window, dc, style & 2, (style >> 8) & 15);
}

void OnCommand(HWND window, Info& info, int id) {
  int kind = 0;
  int32_t value = 0;
  if (ChannelMenuValue(id, &kind, &value)) {
    const bool shift = (plat::KeyState(VK_SHIFT) & 0x8000) != 0;
    if (!ApplyChannelValue(info, kind, value, shift)) return;
    Repaint(window, info, false);
    NotifyOwner(window, ChannelValueNotification(kind));
    NotifyOwner(window, CHTBLN_CHANGED);
    return;
  }
  auto toggle = [](uint16_t& sw) { sw = sw == 0 ? 1 : 0; };
  switch (id) {
    case 1480:
    case 1481:
    case 1482:
      info.mainsFrequency = id == 1480 ? 0 : id == 1481 ? 50 : 60;
      Repaint(window, info, false);
      NotifyOwner(window, CHTBLN_NOTCH);
      NotifyOwner(window, CHTBLN_CHANGED);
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
      NotifyOwner(window, CHTBLN_COLOR);
      break;
    case 1512: toggle(info.unitSwitch); Repaint(window, info, true); break;
    default: break;
  }
}

HMENU BuildMenu(const Info& info, int column, int32_t row) {
  if (row == 0 || column == 0) {
    HMENU popup = CreatePopupMenu();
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
  return PopupFrom(ChannelColumnMenu(info, column, ch ? ch->signalType : 0));
}

void OnRightButtonUp(HWND window, Info& info, int32_t x, int32_t y) {
  TableView& v = info.channelTable;
  int32_t column = 0, row = 0;
  if (HitTest(window, info, &column, &row, x, y) && OutsideSelection(v, column, row)) Select(window, info, column, row, row);
  TrackMenu(window, BuildMenu(info, v.column, row));
}

LRESULT OnAttach(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
  StoreAttach(window, wParam, lParam);
  // Measured now, so that a paint or a click before the first size finds its rows.
  if (Info* info = Attached(window)) {
    info->channelTable.rowHeight = MeasureRowHeight(window, 4);
    Refresh(window, *info, true);
  }
  return 0;
}

void PaintTable(HWND window, HDC dc) {
  if (Info* info = Attached(window)) Paint(window, dc, *info, true);
  PaintFrame(window, dc);
}

void SizeTable(HWND window, Info& info, int height) {
  info.channelTable.rowHeight = MeasureRowHeight(window, 4);
  Refresh(window, info, true);
}

LRESULT Own(HWND window, Info& info, UINT message, WPARAM wParam, LPARAM lParam) {
  TableView& v = info.channelTable;
  const int32_t x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
  int32_t column = 0, row = 0;
  switch (message) {
    case kRefresh: Refresh(window, info, wParam == 0); return 0;
    case kRedraw: {
      TableDC dc(window);
      PaintSelection(window, dc.get(), info, 0, v.column, v.selStart, v.selEnd);
      v.column = v.selStart = v.selEnd = -1;
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (Control::Press(window, info, &column, &row, x, y)) {
        Select(window, info, column, row, row);
      } else {
        Select(window, info, 0, 0, 0);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (v.drag && HitTest(window, info, &column, &row, x, y)) Select(window, info, column, v.selStart, row);
      return 0;
    case WM_LBUTTONUP:
      if (Control::Release(info) && HitTest(window, info, &column, &row, x, y))
        Select(window, info, column, std::min(v.selStart, row), std::max(v.selStart, row));
      return 0;
    case WM_RBUTTONUP: OnRightButtonUp(window, info, x, y); return 0;
    case WM_COMMAND: OnCommand(window, info, LOWORD(wParam)); return 0;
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
    case WM_VSCROLL: return Control::Scroll(window, info, wParam, LOWORD(wParam) <= SB_PAGEDOWN || LOWORD(wParam) == SB_THUMBPOSITION);
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

const winskel::Row kRows[] = {
    {kAttach, kAttach, OnAttach},
    {WM_KILLFOCUS, WM_KILLFOCUS, winskel::Ignore},
    {WM_LBUTTONDBLCLK, WM_LBUTTONDBLCLK, winskel::Ignore},
};
const winskel::WindowClass kClass = TableClass<&Info::channelTable, SizeTable, Own>(kRows, PaintTable);

}  // namespace

LRESULT CALLBACK ChannelTableWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kClass, w, m, wp, lp); }

}  // namespace recordhub
