// GRAPHSETUP, the trend graph setup dialog, and its list NAUTOGRAPHTABLE: one row per trend
// graph, one column per setting, cells chosen from right-button menus or, for the title, edited
// in place. Changes reach the record at once; Cancel restores the graph count and records 1-16.
// graphtable.h decides the cells, menus, choices and scrolling.
#include <windows.h>

#include <algorithm>
#include <memory>

#include "paneutil.h"
#include "platform/plugsupport/plugsupport.h"
#include "platform/plugsupport/signalnames.h"
#include "platform/textfmt.h"
#include "platform/winskel/dialogskel.h"
#include "platform/winskel/winskel.h"
#include "plugins/stagewise/views/graphtable.h"
#include "plugins/stagewise/views/viewmsgs.h"
#include "plugins/stagewise/views/viewsreg.h"
#include "plugins/stagewise/views/viewsupport.h"
#include "plugins/stagewise/views/viewswin.h"
#include "resources/stagewise/views_res.h"
#include "sigstore.h"

namespace stagewise {

namespace {

using namespace views;

// kLocked marks a cell whose setting does not apply to the row's graph type, selected or not;
// kChosen marks the selected cells that can be changed.
constexpr COLORREF kHeader = RGB(160, 200, 240), kLocked = RGB(192, 220, 192), kChosen = RGB(255, 255, 0);

struct TableWin {
  AUTOSTAGEINFO* info;
  int32_t unit;
  // drag is 1 from a press on a cell until the button comes up; editable is 1 when at least one
  // selected cell can be changed.
  int16_t drag, editable;
  // visible counts the header row too, and top is the number of records scrolled off, so the first
  // record shown is top + 1.
  int32_t rowH, visible, top;
  // The selection: one column and the record rows first to last, numbered from 1. Zero in column
  // or first means nothing is selected.
  int32_t column, first, last;
  HWND edit;
  // The EDIT's own procedure while EditFilter stands in its place; EndEdit puts it back and clears
  // this.
  WNDPROC editProc;
};

// True from StartEdit until the edit ends, and shared by all tables. EditOnChar drops characters
// while it is false, such as the WM_CHAR that follows the Tab or Enter that ended the edit.
bool g_editing = false;

TableWin* Win(HWND w) { return winskel::StateOf<TableWin>(w); }

const char* SignalName(int32_t code) { return plugsupport::CachedSignalTypeName(code, PSGFILEGetSignalTypeName); }

// CellRect, Paint and Hit all measure from this rectangle, so the cell drawn and the cell clicked
// agree.
RECT Inner(HWND w) { return plugsupport::ClientInset(w, BorderWidth(w)); }

// The cell of a table row (record row from 1) and column, on screen.
RECT CellRect(HWND w, const TableWin& t, int32_t row, int32_t column) {
  const RECT in = Inner(w);
  const CellSpan s = GraphTableColumnSpan(column, t.unit, in.right - in.left);
  // The header stays on screen row 0 and records follow from screen row 1: with top 3, record 5
  // lies on screen row 2.
  const int screen = row == 0 ? 0 : row - t.top;
  const int y = in.top + screen * t.rowH;
  // The left and top edges move in by one pixel, which leaves the black that Paint laid down
  // showing as grid lines.
  return RECT{in.left + s.left + 1, y + 1, in.left + s.right, y + t.rowH};
}

// A record equal to top would fall on the header, and screen rows end at visible - 1 because the
// header takes one of them.
bool OnScreen(const TableWin& t, int32_t row) { return row > t.top && row - t.top < t.visible; }

void DrawCell(HDC dc, const RECT& r, COLORREF back, const std::string& text) {
  Fill(dc, r.left, r.top, r.right, r.bottom, back);
  RECT tr = r;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, 0);
  // DT_NOPREFIX prints an ampersand in a title as it is instead of underlining the next letter.
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
}

COLORREF NormalColour(const AUTOSTAGEINFO& info, int32_t row, int32_t column) {
  if (column <= 1) return RGB(255, 255, 255);
  return GraphTableEditable(info.trend[row - 1].Mode, column) ? RGB(255, 255, 255) : kLocked;
}

void PaintCell(HWND w, HDC dc, const TableWin& t, int32_t row, int32_t column, COLORREF back) {
  DrawCell(dc, CellRect(w, t, row, column), back, GraphTableCell(*t.info, row, column, SignalName));
}

// Draws the grid as one black rectangle with the cells laid over it. The cells get their normal
// colours here; the selection colour comes from Select. If the record cannot be held, the border
// alone is drawn.
void Paint(HWND w, HDC dc) {
  TableWin* t = Win(w);
  if (t && t->info && t->rowH > 0) {
    StageInfoLock lock(t->info);
    if (lock) {
      HGDIOBJ old = SelectObject(dc, FontOfView(w) ? FontOfView(w) : GetStockObject(DEFAULT_GUI_FONT));
      const RECT in = Inner(w);
      const int32_t rows = std::min<int32_t>(GraphTableRowLimit(*t->info) - t->top, std::max(t->visible - 1, 0));
      Fill(dc, in.left, in.top, in.right, in.top + (rows + 1) * t->rowH + 1, 0);
      for (int c = 0; c < kGraphTableColumns; ++c) DrawCell(dc, CellRect(w, *t, 0, c), kHeader, GraphTableHeader(c));
      for (int32_t i = 1; i <= rows; ++i)
        for (int c = 0; c < kGraphTableColumns; ++c) PaintCell(w, dc, *t, t->top + i, c, NormalColour(*t->info, t->top + i, c));
      SelectObject(dc, old);
    }
  }
  PaintBorder(w, dc);
}

// Hit: the record row (from 1, within the rows that have a record) and the column.
bool Hit(HWND w, const TableWin& t, int x, int y, int32_t* row, int32_t* column) {
  const RECT in = Inner(w);
  if (t.rowH <= 0 || y < in.top || x < in.left) return false;
  const int screen = (y - in.top) / t.rowH;
  const int32_t c = GraphTableColumnAt(x - in.left, t.unit, in.right - in.left);
  // The header gives record 0, which the test below refuses together with the number column,
  // column 0, and a point outside the columns, -1. The outputs are written only on success.
  const int32_t r = screen >= 1 ? t.top + screen : 0;
  if (c < 1 || r < 1 || r > GraphTableRowLimit(*t.info)) return false;
  *row = r, *column = c;
  return true;
}

// Moves the selection to records a to b of a column: the old cells go back to their normal
// colours, then the new ones are painted. It draws straight to the window without a WM_PAINT.
// Column 0 with rows 0 clears the selection. The rows must lie within the record count, since they
// index trend.
void Select(HWND w, TableWin& t, int32_t column, int32_t a, int32_t b) {
  HDC dc = GetDC(w);
  HGDIOBJ old = SelectObject(dc, FontOfView(w) ? FontOfView(w) : GetStockObject(DEFAULT_GUI_FONT));
  if (t.column >= 1 && t.first >= 1)
    for (int32_t r = t.first; r <= t.last; ++r)
      if (OnScreen(t, r)) PaintCell(w, dc, t, r, t.column, NormalColour(*t.info, r, t.column));
  t.column = column, t.first = a, t.last = b, t.editable = 0;
  if (column >= 1 && a >= 1)
    for (int32_t r = a; r <= b; ++r) {
      const bool editable = GraphTableEditable(t.info->trend[r - 1].Mode, column);
      // One changeable row is enough to let OnMenu open the menu for the whole selection.
      if (editable) t.editable = 1;
      if (OnScreen(t, r)) PaintCell(w, dc, t, r, column, editable ? kChosen : kLocked);
    }
  SelectObject(dc, old);
  ReleaseDC(w, dc);
}

// Cell sizes follow the font: an average width of 8 and a height of 16 give a unit of 9 and rows
// of 24 pixels.
void Measure(HWND w, TableWin& t) {
  TEXTMETRICA tm{};
  winskel::FontMetrics(w, FontOfView(w) ? FontOfView(w) : GetStockObject(DEFAULT_GUI_FONT), &tm);
  t.unit = tm.tmAveCharWidth + 1;
  t.rowH = tm.tmHeight + 8;
}

// Kind 10 goes back to the first record and kind 0 keeps the place; both work out the sizes and
// the scroll range anew. Other kinds just redraw.
void Refresh(HWND w, TableWin& t, WPARAM kind) {
  if (kind == 10) t.top = 0;
  if ((kind == 0 || kind == 10) && t.info) {
    Measure(w, t);
    RECT rc;
    GetClientRect(w, &rc);
    // With a client height of 242, a border of 1 and rows of 24, this is 241 / 24 = 10: the header
    // and nine records.
    t.visible = t.rowH > 0 ? (rc.bottom - 2 * BorderWidth(w) + 1) / t.rowH : 0;
    const int32_t count = GraphTableRowLimit(*t.info);
    const int32_t end = GraphTableRangeEnd(count, t.visible);
    if (end == 0) t.top = 0;
    // A smaller graph count shortens the range, so top is pulled back to its new end.
    t.top = std::min(t.top, end);
    SetScrollRange(w, SB_VERT, 0, end, FALSE);
    SetScrollPos(w, SB_VERT, t.top, TRUE);
  }
  InvalidateRect(w, nullptr, TRUE);
}

// The title EDIT while the table filters it: the end of an edit is posted to the table as
// WM_COMMAND(kTitleEditId, 10 stored / 11 Tab / 12 focus lost).
WNDPROC EditOwnProc(HWND e) {
  TableWin* t = Win(GetParent(e));
  return t ? t->editProc : DefWindowProcA;
}
LRESULT EditOwn(HWND e, UINT msg, WPARAM wp, LPARAM lp) { return CallWindowProcA(EditOwnProc(e), e, msg, wp, lp); }
// The message is posted, not sent, so the EDIT's procedure can return before EndEdit swaps that
// procedure and hides the window.
void PostEditEnd(HWND e, int how) {
  g_editing = false;
  PostMessageA(GetParent(e), WM_COMMAND, MAKEWPARAM(kTitleEditId, how), reinterpret_cast<LPARAM>(e));
}

LRESULT EditOnKillFocus(HWND e, UINT msg, WPARAM wp, LPARAM lp) {
  PostEditEnd(e, 12);
  return EditOwn(e, msg, wp, lp);
}
LRESULT EditOnKey(HWND e, UINT msg, WPARAM wp, LPARAM lp) {
  if (wp == VK_TAB || wp == VK_RETURN) return PostEditEnd(e, wp == VK_TAB ? 11 : 10), 0;
  // Before the first character the left and right arrows move in the table.
  if ((wp == VK_LEFT || wp == VK_RIGHT) && !g_editing) return PostMessageA(GetParent(e), msg, wp, lp), 0;
  // Swallowed, because a one-line EDIT would move its caret sideways on these keys.
  if (wp == VK_UP || wp == VK_DOWN) return 0;
  return EditOwn(e, msg, wp, lp);
}
// A double-byte character goes to the EDIT with its trail byte.
LRESULT EditOnChar(HWND e, UINT msg, WPARAM wp, LPARAM lp) {
  if (!g_editing || wp == VK_RETURN || wp == VK_TAB) return 0;
  const WNDPROC own = EditOwnProc(e);
  // The trail byte waits in the queue as a WM_CHAR of its own. Both are handed on one after the
  // other so that nothing comes between them; if none is waiting, the lead byte goes alone.
  if (IsDBCSLeadByte(static_cast<BYTE>(wp))) {
    MSG next;
    if (PeekMessageA(&next, e, WM_CHAR, WM_CHAR, PM_REMOVE)) {
      CallWindowProcA(own, e, msg, wp, lp);
      return CallWindowProcA(own, e, next.message, next.wParam, next.lParam);
    }
  }
  return CallWindowProcA(own, e, msg, wp, lp);
}

const winskel::Row kEditRows[] = {{WM_KEYDOWN, WM_KEYDOWN, EditOnKey}, {WM_CHAR, WM_CHAR, EditOnChar}};
// The EDIT's window longs are its own: the filter keeps no state there.
const winskel::WindowClass kEditFilter = winskel::WithRows(
    kEditRows, {.statePlace = winskel::kNoPlace, .dlgCode = DLGC_WANTALLKEYS, .onKillFocus = EditOnKillFocus,
                .fallback = EditOwn});
LRESULT CALLBACK EditFilter(HWND e, UINT msg, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kEditFilter, e, msg, wp, lp); }

// Lays the EDIT over the title cell of the selection's last row, for graph types 2 to 9. The
// filter must be off on entry, or editProc would receive the filter itself and EditOwn would call
// back into it.
void StartEdit(HWND w, TableWin& t) {
  if (!t.edit || t.column != GT_TITLE || t.last < 1) return;
  const int16_t kind = t.info->trend[t.last - 1].Mode;
  if (kind < 2 || kind > 9) return;
  RECT r = CellRect(w, t, t.last, GT_TITLE);
  SendMessageA(t.edit, WM_SETFONT, reinterpret_cast<WPARAM>(FontOfView(w)), 0);
  SendMessageA(t.edit, EM_LIMITTEXT, kTitleLimit, 0);
  MoveWindow(t.edit, r.left, r.top - 1, r.right - r.left, r.bottom - r.top + 2, FALSE);
  // The length is bounded because the label field need not end in a zero byte.
  SetWindowTextA(t.edit, std::string(t.info->trend[t.last - 1].Label, strnlen(t.info->trend[t.last - 1].Label, kLabelSize - 1)).c_str());
  SendMessageA(t.edit, EM_SETSEL, 0, -1);
  t.editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(t.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditFilter)));
  // Set before the EDIT gets the focus, so that the first key typed is accepted.
  g_editing = true;
  ShowWindow(t.edit, SW_SHOW);
  SetFocus(t.edit);
}

// Closes the title edit and, if store is set, writes the text to the selection's last row, the one
// StartEdit opened.
void EndEdit(HWND w, TableWin& t, bool store) {
  g_editing = false;
  // One edit can post two ends, for example Tab and then the loss of focus; the second finds the
  // EDIT hidden and stops here.
  if (!t.edit || !IsWindowVisible(t.edit)) return;
  char text[129] = {};
  GetWindowTextA(t.edit, text, sizeof text);
  // The own procedure goes back before the EDIT is hidden. Hiding a window with the focus sends it
  // WM_KILLFOCUS, and the filter would post another end.
  if (t.editProc) SetWindowLongPtrA(t.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(t.editProc)), t.editProc = nullptr;
  ShowWindow(t.edit, SW_HIDE);
  if (store && t.column == GT_TITLE) GraphTableSetTitle(*t.info, t.last, text);
  InvalidateRect(w, nullptr, FALSE);
}

// The choices are those of the selection's last row, although OnCommand applies the one picked to
// all selected rows.
void Menu(HWND w, TableWin& t) {
  const std::vector<TableMenuItem> items = GraphTableMenu(*t.info, t.column, t.last, SignalName);
  if (items.empty()) return MessageBeep(0xFFFFFFFF), void();
  HMENU m = CreatePopupMenu();
  for (const TableMenuItem& i : items) AppendMenuA(m, MF_STRING, i.id, i.text.c_str());
  POINT p;
  GetCursorPos(&p);
  // Without TPM_RETURNCMD the choice comes back as a WM_COMMAND to the table, which OnCommand
  // handles.
  TrackPopupMenu(m, TPM_RIGHTBUTTON, p.x, p.y, 0, w, nullptr);
  DestroyMenu(m);
}

void Scroll(HWND w, TableWin& t, WPARAM wp) {
  const int code = LOWORD(wp);
  int end = 0, lo = 0;
  GetScrollRange(w, SB_VERT, &lo, &end);
  if (code <= SB_PAGEDOWN) {
    // Taking the focus ends an open title edit, which would otherwise stay in place while the rows
    // move under it.
    SetFocus(w);
    const int32_t top = GraphTableScroll(code, t.top, end, t.visible);
    if (top != t.top) {
      t.top = top;
      SetScrollPos(w, SB_VERT, t.top, TRUE);
      InvalidateRect(w, nullptr, FALSE);
    }
  } else if (code == SB_THUMBTRACK) {
    // While the thumb is dragged just the bar moves; the rows follow when it is let go.
    SetScrollPos(w, SB_VERT, HIWORD(wp), TRUE);
  } else if (code == SB_THUMBPOSITION) {
    SetFocus(w);
    // Dropping the rows here means that the next Select has no old cells to repaint at their
    // former places.
    t.first = t.last = 0;
    t.top = std::clamp<int32_t>(HIWORD(wp), 0, end);
    InvalidateRect(w, nullptr, FALSE);
  }
}

LRESULT OnCreate(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  SetWindowLongPtrA(w, kPlaceOwner, reinterpret_cast<LONG_PTR>(GetParent(w)));
  DefWindowProcA(w, msg, wp, lp);
  return 0;
}

// Runs without the record lock, unlike the Held handlers, because this message is what supplies
// the record to lock.
LRESULT OnSetInfo(HWND w, TableWin& t, WPARAM, LPARAM lp) {
  t.info = reinterpret_cast<AUTOSTAGEINFO*>(lp);
  plugsupport::MakeInplaceEdit(w, &t.edit, 0x40800080, kTitleEditId, StageViewsModule());
  return 0;
}

// The messages below need the record held; without it the table's own messages and WM_COMMAND
// answer 0, the others the default procedure. x and y: the pointer position in lParam.
using HeldBody = LRESULT (*)(HWND w, TableWin& t, WPARAM wp, int x, int y);
template <HeldBody Body>
LRESULT Held(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  TableWin* t = Win(w);
  if (!t) return DefWindowProcA(w, msg, wp, lp);
  StageInfoLock lock(t->info);
  if (!lock) return UnheldAnswer(w, msg, wp, lp, {WM_COMMAND});
  // The coordinates are signed: with the mouse captured the pointer can be left of or above the
  // window, and 0xFFFB must read as -5 for Hit to refuse it.
  return Body(w, *t, wp, static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
}

LRESULT OnSize(HWND w, TableWin& t, WPARAM, int, int) {
  Measure(w, t);
  RECT rc;
  GetClientRect(w, &rc);
  if (t.rowH > 0 && GraphTableRowLimit(*t.info) <= (rc.bottom - 2 * BorderWidth(w)) / t.rowH) t.top = 0;
  Refresh(w, t, 0);
  return 0;
}
LRESULT OnRefresh(HWND w, TableWin& t, WPARAM wp, int, int) { return Refresh(w, t, wp), 0; }
LRESULT OnScroll(HWND w, TableWin& t, WPARAM wp, int, int) { return Scroll(w, t, wp), 0; }

// Taking the focus first ends an open title edit, whose text is then dropped. A press outside the
// cells clears the selection.
LRESULT OnPress(HWND w, TableWin& t, WPARAM, int x, int y) {
  SetFocus(w);
  int32_t row = 0, column = 0;
  if (Hit(w, t, x, y, &row, &column)) {
    t.drag = 1;
    // The capture brings moves and the release here even when the pointer has left the window.
    SetCapture(w);
    Select(w, t, column, row, row);
  } else {
    Select(w, t, 0, 0, 0);
  }
  return 0;
}
// first stays at the row where the press began, as the anchor of the drag; OnRelease puts the two
// ends in order.
LRESULT OnMove(HWND w, TableWin& t, WPARAM, int x, int y) {
  int32_t row = 0, column = 0;
  if (t.drag && Hit(w, t, x, y, &row, &column)) Select(w, t, column, t.first, row);
  return 0;
}
LRESULT OnRelease(HWND w, TableWin& t, WPARAM, int x, int y) {
  ReleaseCapture();
  int32_t row = 0, column = 0;
  const int32_t anchor = t.first;
  // A press on record 5 released on record 2 selects 2 to 5. The column is the one under the
  // pointer at release; off the cells, the selection of the last move stays.
  if (t.drag && Hit(w, t, x, y, &row, &column)) Select(w, t, column, std::min(anchor, row), std::max(anchor, row));
  t.drag = 0;
  return 0;
}
LRESULT OnDoubleClick(HWND w, TableWin& t, WPARAM, int x, int y) {
  int32_t row = 0, column = 0;
  if (Hit(w, t, x, y, &row, &column) && column == GT_TITLE) {
    Select(w, t, column, row, row);
    StartEdit(w, t);
  }
  return 0;
}
// A click inside the selection keeps it, so that one choice can set several rows; a click on
// another cell selects that cell first.
LRESULT OnMenu(HWND w, TableWin& t, WPARAM, int x, int y) {
  int32_t row = 0, column = 0;
  if (Hit(w, t, x, y, &row, &column) && (column != t.column || row < t.first || row > t.last))
    Select(w, t, column, row, row);
  if (t.editable && t.column >= 1 && t.first >= 1) Menu(w, t);
  else MessageBeep(0xFFFFFFFF);
  return 0;
}
// Enter alone stores the title; Tab and a lost focus drop it. The EDIT's own notifications carry
// other codes and are ignored. Other ids are menu choices, and GraphTableApply refuses those
// outside its ranges.
LRESULT OnCommand(HWND w, TableWin& t, WPARAM wp, int, int) {
  const int id = LOWORD(wp);
  if (id == kTitleEditId) {
    if (HIWORD(wp) == 10) EndEdit(w, t, true);
    else if (HIWORD(wp) == 11 || HIWORD(wp) == 12) EndEdit(w, t, false);
  } else if (GraphTableApply(*t.info, t.column, t.first, t.last, id)) {
    InvalidateRect(w, nullptr, FALSE);
  }
  return 0;
}

const winskel::Row kRows[] = {
    {WM_KEYDOWN, WM_KEYDOWN, winskel::Ignore}, {WM_EXITMENULOOP, WM_EXITMENULOOP, winskel::Ignore},
    {GTM_SETOWNER, GTM_SETOWNER, ViewOnSetOwner}, {GTM_SETINFO, GTM_SETINFO, winskel::WithState<TableWin, OnSetInfo>},
    {WM_SIZE, WM_SIZE, Held<OnSize>}, {GTM_REFRESH, GTM_REFRESH, Held<OnRefresh>},
    {WM_VSCROLL, WM_VSCROLL, Held<OnScroll>}, {WM_LBUTTONDOWN, WM_LBUTTONDOWN, Held<OnPress>},
    {WM_MOUSEMOVE, WM_MOUSEMOVE, Held<OnMove>}, {WM_LBUTTONUP, WM_LBUTTONUP, Held<OnRelease>},
    {WM_LBUTTONDBLCLK, WM_LBUTTONDBLCLK, Held<OnDoubleClick>}, {WM_RBUTTONUP, WM_RBUTTONUP, Held<OnMenu>},
    {WM_COMMAND, WM_COMMAND, Held<OnCommand>},
};
const winskel::WindowClass kTable = winskel::WithRows(
    kRows, {.state = winskel::OwnedState<TableWin>(), .fontPlace = kPlaceFont, .redrawOnEnable = true,
            .dlgCode = DLGC_WANTALLKEYS, .paint = Paint, .onCreate = OnCreate});

LRESULT CALLBACK TableProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kTable, w, msg, wp, lp); }

// ---- the dialog ---------------------------------------------------------------------------

struct SetupState {
  AUTOSTAGEINFO* info;
  // The graph count at opening; together with backup it is what Restore puts back.
  int16_t count;
  AUTOSTAGETREND backup[kGraphTableRows];
};

// The copy is taken before the table gets the record, because the table writes its changes
// straight into it.
void Init(HWND d, SetupState& s) {
  s.count = s.info->UseTrend;
  for (int i = 0; i < kGraphTableRows; ++i) s.backup[i] = s.info->trend[i];
  winskel::ComboReset(d, IDC_GRAPHSETUP_COUNT);
  for (int i = 1; i <= kGraphTableRows; ++i)
    winskel::ComboAdd(d, IDC_GRAPHSETUP_COUNT,
                      plat::fmt::Format(plat::fmt::Ties::AwayFromZero, " %2i ", {static_cast<long long>(i)}).c_str());
  // Item 0 stands for one graph, so a count of 12 selects item 11. The clamp keeps the index valid
  // for a stored count outside the list.
  winskel::ComboSelect(d, IDC_GRAPHSETUP_COUNT, std::clamp<int32_t>(s.info->UseTrend, 1, kGraphTableRows) - 1);
  HWND table = GetDlgItem(d, IDC_GRAPHSETUP_TABLE);
  // The font and the record go in before the refresh, which measures the rows by the font and
  // needs the record for its count.
  SendMessageA(table, WM_SETFONT, PaneUtilSharedFont(PANEFONT_HANDLE, 0), 0);
  SendMessageA(table, GTM_SETOWNER, reinterpret_cast<WPARAM>(d), IDC_GRAPHSETUP_TABLE);
  SendMessageA(table, GTM_SETINFO, 0, reinterpret_cast<LPARAM>(s.info));
  SendMessageA(table, GTM_REFRESH, 0, 0);
  PaneUtilPlaceDialogOver(d, GetParent(d));
}

// All records are put back, not just those within the count, since raising the count opens further
// rows to changes.
void Restore(SetupState& s) {
  s.info->UseTrend = s.count;
  for (int i = 0; i < kGraphTableRows; ++i) s.info->trend[i] = s.backup[i];
}

INT_PTR Command(HWND d, SetupState& s, int id, int code) {
  switch (id) {
    case IDC_GRAPHSETUP_COUNT:
      if (code == CBN_SELCHANGE) {
        const int32_t sel = winskel::ComboSelection(d, IDC_GRAPHSETUP_COUNT);
        if (sel >= 0) s.info->UseTrend = static_cast<int16_t>(sel + 1);
        // 10 sends the table back to its first record, with the scroll range of the new count.
        SendDlgItemMessageA(d, IDC_GRAPHSETUP_TABLE, GTM_REFRESH, 10, 0);
      }
      return TRUE;
    case IDC_GRAPHSETUP_HELP: WinHelpA(d, s.info->helpFile, HELP_CONTEXT, 10008); return TRUE;
    // Nothing is left to store here, as the record already holds the changes.
    case IDOK: EndDialog(d, 1); return TRUE;
    case IDCANCEL: return winskel::RestoreAndCancel<SetupState, Restore>(d, s);
  }
  return FALSE;
}

const winskel::DialogClass<SetupState> kSetup{.init = Init, .command = Command,
                                              .close = winskel::RestoreAndCancel<SetupState, Restore>};

INT_PTR CALLBACK SetupProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) { return winskel::DialogDispatch(kSetup, d, msg, wp, lp); }

}  // namespace

// Must run before GraphSetupDialog, whose template can create the table only once its class is
// known.
void RegisterGraphTable(HINSTANCE module) {
  winskel::RegisterWindowClass(module,
                               winskel::ClassSpec{kGraphTableClass, 0xAB, kViewExtra, IDC_ARROW,
                                                  reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1))},
                               TableProc);
}

void UnregisterGraphTable(HINSTANCE module) { UnregisterClassA(kGraphTableClass, module); }

// Holds the record for as long as the dialog is open and answers 0 if it cannot be held. The state
// lives in this function, which outlasts the modal dialog that uses it.
INT_PTR GraphSetupDialog(HWND owner, AUTOSTAGEINFO* info) {
  StageInfoLock lock(info);
  if (!lock) return 0;
  auto state = std::make_unique<SetupState>();
  state->info = info;
  return winskel::RunModalDialog(StageViewsModule(), info->language == 0 ? "GRAPHSETUP_EG" : "GRAPHSETUP_JP", owner,
                                 SetupProc, reinterpret_cast<LPARAM>(state.get()));
}

}  // namespace stagewise
