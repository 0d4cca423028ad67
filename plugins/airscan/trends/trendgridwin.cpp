// NVIEWRESPGRAPHTABLE and the trend condition's dialogs. trendgrid.h decides the cells, popups,
// defaults, Insert/Delete and the in-place edit; trendconds.h reads and writes the files.
#include "plugins/airscan/trends/trendgridwin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "breathkit.h"
#include "paneutil.h"
#include "platform/plugsupport/plugsupport.h"
#include "platform/plugsupport/signalnames.h"
#include "platform/winskel/dialogskel.h"
#include "platform/winskel/winskel.h"
#include "plugins/airscan/window/resphelp.h"
#include "plugins/airscan/trends/trendconds.h"
#include "plugins/airscan/trends/trendgrid.h"
#include "resources/airscan/airscan_res.h"
#include "sigstore.h"

namespace airscan_plug {

namespace {

// The grid lines are not drawn: Paint fills the client black and each cell leaves a one-pixel gap.
// These colours fill the cells, and kChosen overrides the others for selected ones.
constexpr COLORREF kHeader = RGB(160, 200, 240), kFixed = RGB(192, 220, 192), kChosen = RGB(255, 255, 0);
constexpr int kPlaceFont = 16;  // after the state (0) and the owner (8)
constexpr int kGraphSetupHelpContext = 10008;

HINSTANCE g_module = nullptr;

// State of one grid window. Trace rows are 1-based throughout, so row n is traces[n - 1] and 0
// stands for the header or for no row. The record behind r is borrowed, so it must outlive the
// window's use of it.
struct GridWin {
  RespAnalyInfo* r = nullptr;
  // top counts the traces scrolled off above, so the first visible trace is top + 1.
  int unit = 8, rowH = 16, rowsPerPage = 0, top = 0;
  // The selection is one column and the rows first to last. first == 0 means nothing is selected;
  // anchor is the row where the drag began.
  int column = -1, first = 0, last = 0, anchor = 0;
  bool drag = false;
  HWND edit = nullptr;
  // Non-null only while the in-place edit is open, so it also serves as the "editing" flag that
  // EndEdit tests.
  WNDPROC editProc = nullptr;
  int editColumn = -1, editRow = 0;
  int id = 0;
};

GridWin* Win(HWND w) { return winskel::StateOf<GridWin>(w); }

const char* SignalName(int32_t code) { return plugsupport::CachedSignalTypeName(code, PSGFILEGetSignalTypeName); }

HGDIOBJ FontOf(HWND w) {
  HGDIOBJ f = reinterpret_cast<HGDIOBJ>(GetWindowLongPtrA(w, kPlaceFont));
  return f ? f : GetStockObject(DEFAULT_GUI_FONT);
}

// Falls back to 1000 when there is no handle or the library gives zero or less, so GridApply gets
// a positive time.
int32_t RespDivTime(const RespAnalyInfo& r) {
  const int32_t d = r.respInfo ? BRKITGetInfo(static_cast<HRESPINFO>(r.respInfo), RESPINFO_DIVTIME, 0) : 0;
  return d > 0 ? d : 1000;
}

// Gives a cell's rectangle in client coordinates. The header stays at the top whatever the scroll
// position, and other rows are shifted by top. With rowH 16 and top 3, row 5 is screen row 2: y is
// 32, and the cell runs from 33 to 48. The pixel left free at the left and top is the black grid
// line.
RECT CellRect(HWND w, const GridWin& t, int row, int column) {
  RECT rc;
  GetClientRect(w, &rc);
  const GridSpan s = GridColumnSpan(column, t.unit, rc.right);
  const int screen = row == 0 ? 0 : row - t.top;
  const int y = screen * t.rowH;
  return RECT{s.left + 1, y + 1, s.right, y + t.rowH};
}

void DrawCell(HDC dc, const RECT& r, COLORREF back, COLORREF ink, const std::string& text) {
  HBRUSH b = CreateSolidBrush(back);
  FillRect(dc, &r, b);
  DeleteObject(b);
  RECT tr = r;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ink);
  DrawTextA(dc, text.c_str(), int(text.size()), &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// The test on first is needed because an empty selection has first and last at 0, which would
// otherwise match the header row.
bool Selected(const GridWin& t, int row, int column) {
  return column == t.column && t.first > 0 && row >= t.first && row <= t.last;
}

void Paint(HWND w, HDC dc) {
  GridWin* t = Win(w);
  RECT rc;
  GetClientRect(w, &rc);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  FillRect(dc, &rc, black);
  // Before GTM_SETINSTANCE there is nothing to read, so the grid stays plain black.
  if (!t || !t->r) return;
  HGDIOBJ old = SelectObject(dc, FontOf(w));
  for (int c = 0; c < kGridColumns; ++c) DrawCell(dc, CellRect(w, *t, 0, c), kHeader, 0, GridHeader(c));
  // Only whole rows are drawn, less one for the header: a height of 170 with rowH 16 gives 10
  // bands, so 9 traces. The inner max avoids a division by zero, and the outer one keeps at least
  // one row.
  const int rows = std::max(1, int(rc.bottom) / std::max(1, t->rowH) - 1);
  for (int i = 1; i <= rows && t->top + i <= kUserTraces; ++i) {
    const int row = t->top + i;
    for (int c = 0; c < kGridColumns; ++c) {
      const GridCell cell = GridCellOf(*t->r, row, c, SignalName);
      // A row past the trace count keeps its number; its other cells show the dialog's face.
      COLORREF back = cell.cls == CellClass::Editable ? RGB(255, 255, 255) : kFixed;
      if (cell.cls == CellClass::Empty && c != GC_NO) back = GetSysColor(COLOR_BTNFACE);
      // This comes last so that the selection colour wins over the cell's own colour, even in a
      // row past the trace count.
      if (Selected(*t, row, c)) back = kChosen;
      DrawCell(dc, CellRect(w, *t, row, c), back, cell.red ? RGB(255, 0, 0) : 0, cell.text);
    }
  }
  // Below the last row there are no cells: the dialog's face, not the lines' black.
  const int drawn = std::min(rows, kUserTraces - t->top);
  // The extra pixel keeps the black line under the last row. With rowH 16 and 16 rows drawn, the
  // fill starts at 17 * 16 + 1 = 273.
  RECT below{rc.left, (drawn + 1) * t->rowH + 1, rc.right, rc.bottom};
  if (below.top < below.bottom) FillRect(dc, &below, GetSysColorBrush(COLOR_BTNFACE));
  // The old font goes back into the DC, because the DC belongs to the caller.
  SelectObject(dc, old);
}

// The trace row (1-based, 0 for the header) and column under a point; false outside the cells.
bool Hit(HWND w, const GridWin& t, int x, int y, int* row, int* column) {
  RECT rc;
  GetClientRect(w, &rc);
  const int c = GridColumnAt(x, t.unit, rc.right);
  // A captured drag can report points above the window. Without the test on y, -5 / 16 would round
  // to 0 and count as the header. The outputs are written only when the result is true.
  if (c < 0 || y < 0 || t.rowH <= 0) return false;
  const int screen = y / t.rowH;
  // The inverse of CellRect: with rowH 16 and top 3, y = 40 is screen row 2, so trace row 5. Rows
  // past the trace count but within kUserTraces still count as hits.
  const int r = screen == 0 ? 0 : t.top + screen;
  if (r > kUserTraces) return false;
  *row = r, *column = c;
  return true;
}

// CellRect, Hit and Paint all work from these two values, so they must be taken again whenever the
// font changes. The test's CellPoint repeats the same + 1 and + 3 to find the cells.
void Measure(HWND w, GridWin& t) {
  TEXTMETRICA tm{};
  winskel::FontMetrics(w, FontOf(w), &tm);
  t.unit = tm.tmAveCharWidth + 1;
  t.rowH = tm.tmHeight + 3;
}

// Run after anything that changes the size, the font, the record or the trace count. It measures
// again, then limits the scroll position to what is left to scroll.
void Refresh(HWND w, GridWin& t) {
  Measure(w, t);
  RECT rc;
  GetClientRect(w, &rc);
  const int fit = t.rowH > 0 ? int(rc.bottom) / t.rowH - 1 : 0;
  t.rowsPerPage = t.r ? std::min<int>(fit, t.r->trend.useTrend) : 0;
  const int used = t.r ? t.r->trend.useTrend : 0;
  // With 8 traces and room for 5, the last top is 3, showing rows 4 to 8. If the count then falls
  // to 6, end becomes 1 and the clamp pulls top back, so no space is left scrolled open below the
  // last trace.
  const int end = std::max(0, used - std::max(1, fit));
  t.top = std::clamp(t.top, 0, end);
  SetScrollRange(w, SB_VERT, 0, end, FALSE);
  SetScrollPos(w, SB_VERT, t.top, TRUE);
  InvalidateRect(w, nullptr, TRUE);
}

void Notify(HWND w, const GridWin& t, int code) {
  HWND owner = winskel::OwnerOf(w);
  // Posted, not sent: the owner handles it after the grid's command has returned. It has the form
  // of an ordinary control notification, with the control id in the low word and the code in the
  // high word.
  if (owner) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(t.id, code), reinterpret_cast<LPARAM>(w));
}

// ---- the in-place edit ----------------------------------------------------------------------

void EndEdit(HWND w, GridWin& t, bool store);

// The EDIT's own procedure while the grid filters it (kept in the grid's state).
WNDPROC EditOwnProc(HWND e) {
  // Without the grid's state or a kept procedure there is nothing to hand on to, so the default
  // procedure answers.
  GridWin* t = Win(GetParent(e));
  return t && t->editProc ? t->editProc : DefWindowProcA;
}
// CallWindowProcA is required here: a value got from SetWindowLongPtrA may be a handle instead of
// a plain function address.
LRESULT EditOwn(HWND e, UINT msg, WPARAM wp, LPARAM lp) { return CallWindowProcA(EditOwnProc(e), e, msg, wp, lp); }

// Losing the focus ends the edit without storing; the EDIT then sees the message through the
// procedure it had while filtered.
LRESULT EditOnKillFocus(HWND e, UINT msg, WPARAM wp, LPARAM lp) {
  HWND grid = GetParent(e);
  GridWin* t = Win(grid);
  // Taken before EndEdit, which clears the kept procedure. Looked up afterwards, it would be
  // DefWindowProcA and the EDIT would miss its own focus handling.
  const WNDPROC own = EditOwnProc(e);
  if (t) EndEdit(grid, *t, false);
  return CallWindowProcA(own, e, msg, wp, lp);
}
// Return stores, Tab leaves; the arrow keys up and down do nothing in the cell.
LRESULT EditOnKey(HWND e, UINT msg, WPARAM wp, LPARAM lp) {
  if (wp == VK_RETURN || wp == VK_TAB) {
    HWND grid = GetParent(e);
    if (GridWin* t = Win(grid)) EndEdit(grid, *t, wp == VK_RETURN);
    return 0;
  }
  if (wp == VK_UP || wp == VK_DOWN) return 0;
  return EditOwn(e, msg, wp, lp);
}
LRESULT EditOnChar(HWND e, UINT msg, WPARAM wp, LPARAM lp) {
  // The characters that go with Return and Tab are dropped while the filter is in place, so they
  // do not reach the EDIT as text.
  if (wp == '\r' || wp == '\t') return 0;
  return EditOwn(e, msg, wp, lp);
}

const winskel::Row kEditRows[] = {{WM_KEYDOWN, WM_KEYDOWN, EditOnKey}, {WM_CHAR, WM_CHAR, EditOnChar}};
// The EDIT's window longs are its own: the filter keeps no state there.
const winskel::WindowClass kEditFilter = winskel::WithRows(
    kEditRows, {.statePlace = winskel::kNoPlace, .dlgCode = DLGC_WANTALLKEYS, .onKillFocus = EditOnKillFocus,
                .fallback = EditOwn});
LRESULT CALLBACK EditFilter(HWND e, UINT msg, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kEditFilter, e, msg, wp, lp); }

void StartEdit(HWND w, GridWin& t, int row, int column) {
  // The header (row 0) and rows past the trace count have no trace to edit. The record itself must
  // be present, which WithRecord ensures on the way here.
  if (!t.edit || row < 1 || row > t.r->trend.useTrend) return;
  RespTrendTrace& tr = t.r->trend.traces[row - 1];
  if (!GridEditable(tr, column)) return;
  const RECT c = CellRect(w, t, row, column);
  SendMessageA(t.edit, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(w)), 0);
  SendMessageA(t.edit, EM_LIMITTEXT, column == GC_TITLE ? kGridTitleChars : kGridNumberChars, 0);
  // One pixel taller at the top and at the bottom than the cell, so the EDIT's border covers the
  // grid lines there.
  MoveWindow(t.edit, c.left, c.top - 1, c.right - c.left, c.bottom - c.top + 2, FALSE);
  SetWindowTextA(t.edit, GridEditText(tr, column).c_str());
  // Everything is selected, so the first key typed replaces the old value.
  SendMessageA(t.edit, EM_SETSEL, 0, -1);
  t.editRow = row, t.editColumn = column;
  // The EDIT must not be filtered already at this point: the filter would be kept as its own
  // predecessor and EditOwn would call back into it without end. In normal use the press before a
  // double click moves the focus to the grid, which closes an open edit. The filter goes in before
  // SetFocus so that it sees every key.
  t.editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(t.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditFilter)));
  ShowWindow(t.edit, SW_SHOW);
  SetFocus(t.edit);
}

// Every end reads the text back, gives the EDIT its own procedure again and hides it.
void EndEdit(HWND w, GridWin& t, bool store) {
  // A second call finds editProc null and does nothing, so the key handler and the loss of focus
  // can both end the same edit.
  if (!t.edit || !t.editProc) return;
  char text[plugsupport::kInplaceTextSize] = {};
  // The EDIT's text is read through the filter, which still needs the kept procedure.
  plugsupport::EndInplaceEdit(t.edit, text, t.editProc);
  t.editProc = nullptr;
  // The row is checked again because the trace count may have changed since the edit opened.
  // Storing may alter more than the edited field: in the test, a minimum of 50 typed over a
  // maximum of 40 leaves 40 to 50.
  if (store && t.editRow >= 1 && t.editRow <= t.r->trend.useTrend)
    GridStoreEdit(t.r->trend.traces[t.editRow - 1], t.editColumn, text);
  t.editColumn = -1, t.editRow = 0;
  InvalidateRect(w, nullptr, FALSE);
}

// ---- popups ---------------------------------------------------------------------------------

void Popup(HWND w, GridWin& t) {
  // The choices depend on the column and on the bottom row of the selection. An empty list means
  // that no menu opens.
  const std::vector<GridMenuItem> items = GridMenu(*t.r, t.column, t.last, t.r->dsaSetupEnable != 0, SignalName);
  if (items.empty()) return;
  HMENU m = CreatePopupMenu();
  for (const GridMenuItem& i : items) AppendMenuA(m, MF_STRING, UINT_PTR(i.id), i.text.c_str());
  POINT p;
  // TrackPopupMenu wants screen coordinates, while the mouse message that led here carries client
  // ones.
  GetCursorPos(&p);
  // No TPM_RETURNCMD, so the choice comes back to the grid as WM_COMMAND and is carried out by
  // Command. The message holds only the id, so the menu can be destroyed at once.
  TrackPopupMenu(m, TPM_RIGHTBUTTON, p.x, p.y, 0, w, nullptr);
  DestroyMenu(m);
}

// Numbered confirmation 111 ("確認"); its English twin for an English viewer.
bool ConfirmDelete(HWND w, const RespAnalyInfo& r) {
  return PaneUtilNumberedDialog(w, g_module, r.language ? IDD_DELETETRACE : IDD_DELETETRACE_EG) == IDOK;
}

void Command(HWND w, GridWin& t, int id) {
  // Insert and Delete act on one row, the bottom one of the selection; every other command goes to
  // GridApply for the rows first to last.
  if (id == kInsertTraceCommand || id == kDeleteTraceCommand) {
    const int row = t.last;
    bool done = false;
    if (id == kInsertTraceCommand) {
      done = GridInsertTrace(t.r->trend, row);
    } else if (GridCanDeleteTrace(t.r->trend, row) && ConfirmDelete(w, *t.r)) {
      GridDeleteTrace(t.r->trend, row);
      done = true;
    }
    // A refused insert, for instance at 16 traces, a refused delete and a cancelled delete all end
    // in a beep, with no refresh and no notification.
    if (!done) return MessageBeep(0xFFFFFFFF), void();
    Refresh(w, t);
    // The count in the record has changed already; this tells the owner to bring its own display
    // into line, such as the count combo in GRAPHSETUP.
    Notify(w, t, GTN_USEDCHANGED);
    return;
  }
  if (GridApply(*t.r, t.column, t.first, t.last, id, RespDivTime(*t.r), SignalName, t.r->dsaSetupEnable != 0))
    InvalidateRect(w, nullptr, FALSE);
}

void Scroll(HWND w, GridWin& t, WPARAM wp) {
  const int code = LOWORD(wp);
  RECT rc;
  GetClientRect(w, &rc);
  const int fit = std::max(1, int(rc.bottom) / std::max(1, t.rowH) - 1);
  // Codes 0 to 3 are line up, line down, page up and page down. These moves keep the selection.
  if (code <= SB_PAGEDOWN) {
    t.top = GridScroll(code, t.top, t.r->trend.useTrend, fit);
  } else if (code == SB_THUMBTRACK) {
    // While the thumb is dragged only the thumb follows; the rows move once it is dropped.
    SetScrollPos(w, SB_VERT, HIWORD(wp), TRUE);
    return;
  } else if (code == SB_THUMBPOSITION) {
    // The drop position takes the place of the current top row in the call. The selection is
    // cleared, unlike after a line or page move.
    t.top = GridScroll(-1, HIWORD(wp), t.r->trend.useTrend, fit);
    t.first = t.last = 0, t.column = -1;
  } else {
    return;
  }
  SetScrollPos(w, SB_VERT, t.top, TRUE);
  InvalidateRect(w, nullptr, FALSE);
}

LRESULT OnCreate(HWND w, UINT, WPARAM, LPARAM) {
  // The parent is the owner until GTM_SETOWNER names another window.
  winskel::BindOwner(w, GetParent(w));
  return 0;
}

LRESULT OnSetOwner(HWND w, GridWin& t, WPARAM wp, LPARAM lp) {
  winskel::BindOwner(w, reinterpret_cast<HWND>(wp));
  t.id = int(lp);
  return 0;
}

LRESULT OnSetInstance(HWND w, GridWin& t, WPARAM, LPARAM lp) {
  // The grid does not redraw here. The sender follows with GTM_REFRESH, as Init does through
  // FillControls.
  t.r = reinterpret_cast<RespAnalyInfo*>(lp);
  plugsupport::MakeInplaceEdit(w, &t.edit, WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, kGridEditId, g_module);
  return 0;
}

// The messages below need the instance record; without it the grid's own messages and
// WM_COMMAND answer 0, the others the default procedure. x and y: the pointer in lParam.
using WithRecordBody = LRESULT (*)(HWND w, GridWin& t, WPARAM wp, int x, int y);
template <WithRecordBody Body>
LRESULT WithRecord(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  GridWin* t = Win(w);
  if (!t) return DefWindowProcA(w, msg, wp, lp);
  if (!t->r) return msg >= WM_USER || msg == WM_COMMAND ? 0 : DefWindowProcA(w, msg, wp, lp);
  // The casts to short keep the sign: a captured pointer left of the window arrives as 0xFFFB and
  // must become -5, not 65531.
  return Body(w, *t, wp, short(LOWORD(lp)), short(HIWORD(lp)));
}

LRESULT OnRefresh(HWND w, GridWin& t, WPARAM, int, int) { return Refresh(w, t), 0; }
LRESULT OnScroll(HWND w, GridWin& t, WPARAM wp, int, int) { return Scroll(w, t, wp), 0; }
LRESULT OnPress(HWND w, GridWin& t, WPARAM, int x, int y) {
  // Taking the focus also closes an open in-place edit without storing it, by way of
  // EditOnKillFocus.
  SetFocus(w);
  int row = 0, column = 0;
  if (Hit(w, t, x, y, &row, &column) && row >= 1) {
    t.drag = true, t.anchor = row;
    // With the capture, the drag goes on and the button release arrives even when the pointer has
    // left the grid.
    SetCapture(w);
    t.column = column, t.first = t.last = row;
  } else {
    // A press on the header or outside the cells clears the selection.
    t.column = -1, t.first = t.last = 0;
  }
  InvalidateRect(w, nullptr, FALSE);
  return 0;
}
LRESULT OnMove(HWND w, GridWin& t, WPARAM, int x, int y) {
  int row = 0, column = 0;
  if (t.drag && Hit(w, t, x, y, &row, &column) && row >= 1) {
    // The range is rebuilt from the anchor at each move: from anchor 5, a move to row 3 selects 3
    // to 5, and a later move to 7 selects 5 to 7. The column stays the one first pressed, and a
    // point outside the trace rows leaves the range as it was.
    t.first = std::min(t.anchor, row), t.last = std::max(t.anchor, row);
    InvalidateRect(w, nullptr, FALSE);
  }
  return 0;
}
LRESULT OnRelease(HWND, GridWin& t, WPARAM, int, int) {
  if (t.drag) ReleaseCapture();
  t.drag = false;
  return 0;
}
LRESULT OnDoubleClick(HWND w, GridWin& t, WPARAM, int x, int y) {
  int row = 0, column = 0;
  if (Hit(w, t, x, y, &row, &column)) StartEdit(w, t, row, column);
  return 0;
}
LRESULT OnMenu(HWND w, GridWin& t, WPARAM, int x, int y) {
  int row = 0, column = 0;
  if (!Hit(w, t, x, y, &row, &column)) return 0;
  // A right click inside the selection keeps it, so a command can apply to several rows. Anywhere
  // else, it first selects the cell under the pointer.
  if (column != t.column || row < t.first || row > t.last || row == 0) t.column = column, t.first = t.last = row;
  InvalidateRect(w, nullptr, FALSE);
  // A click on the header has just set first to 0, so no menu opens there.
  if (t.column >= 0 && t.first >= 1) Popup(w, t);
  return 0;
}
LRESULT OnCommand(HWND w, GridWin& t, WPARAM wp, int, int) { return Command(w, t, LOWORD(wp)), 0; }

// GTM_SETOWNER and GTM_SETINSTANCE use WithState because they must work before there is a record;
// the WithRecord handlers need one. Erasing is answered without painting, since Paint covers the
// whole client area itself.
const winskel::Row kRows[] = {
    {WM_ERASEBKGND, WM_ERASEBKGND, winskel::AnswerTrue},
    {WM_KEYDOWN, WM_KEYDOWN, winskel::Ignore},
    {WM_EXITMENULOOP, WM_EXITMENULOOP, winskel::Ignore},
    {GTM_SETOWNER, GTM_SETOWNER, winskel::WithState<GridWin, OnSetOwner>},
    {GTM_SETINSTANCE, GTM_SETINSTANCE, winskel::WithState<GridWin, OnSetInstance>},
    {WM_SIZE, WM_SIZE, WithRecord<OnRefresh>},
    {GTM_REFRESH, GTM_REFRESH, WithRecord<OnRefresh>},
    {WM_VSCROLL, WM_VSCROLL, WithRecord<OnScroll>},
    {WM_LBUTTONDOWN, WM_LBUTTONDOWN, WithRecord<OnPress>},
    {WM_MOUSEMOVE, WM_MOUSEMOVE, WithRecord<OnMove>},
    {WM_LBUTTONUP, WM_LBUTTONUP, WithRecord<OnRelease>},
    {WM_LBUTTONDBLCLK, WM_LBUTTONDBLCLK, WithRecord<OnDoubleClick>},
    {WM_RBUTTONUP, WM_RBUTTONUP, WithRecord<OnMenu>},
    {WM_COMMAND, WM_COMMAND, WithRecord<OnCommand>},
};
// FontOf reads the font from the same window place that is named here, so the two must stay on
// kPlaceFont.
const winskel::WindowClass kGrid = winskel::WithRows(
    kRows, {.state = winskel::OwnedState<GridWin>(), .fontPlace = kPlaceFont, .redrawOnEnable = true,
            .dlgCode = DLGC_WANTALLKEYS, .paint = Paint, .onCreate = OnCreate, .onDestroy = winskel::Ignore});

LRESULT CALLBACK GridProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kGrid, w, msg, wp, lp); }

// ---- GRAPHSETUP -----------------------------------------------------------------------------

struct SetupState {
  // The grid, the count and the title edit this record directly while the dialog is open. Init
  // therefore copies the count, title and traces into the fields below, and Restore writes them
  // back on Cancel.
  RespAnalyInfo* r;
  uint16_t used;
  char title[kTitleSize];
  RespTrendTrace traces[kUserTraces];
  uint16_t sao2Switch;
  // The box as the user last left it. It reaches the record only on OK or Save.
  bool sao2Box;
};

// Shows the record's count and title and lets the grid redraw. Needed after each change made
// behind the controls' backs, such as a load.
void FillControls(HWND d, SetupState& s) {
  // The combo index is the count less one: 6 traces select entry 5. The clamp gives a valid entry
  // even for a count of 0.
  winskel::ComboSelect(d, IDC_GRAPHSETUP_COUNT, std::clamp<int>(s.r->trend.useTrend, 1, kUserTraces) - 1);
  SetDlgItemTextA(d, IDC_GRAPHSETUP_TITLE, s.r->trend.trendTitle);
  HWND grid = GetDlgItem(d, IDC_GRAPHSETUP_GRID);
  SendMessageA(grid, GTM_REFRESH, 0, 0);
}

void Init(HWND d, SetupState& s) {
  // The copies are taken before any control is filled or wired up, so they hold the condition as
  // it was on opening.
  s.used = s.r->trend.useTrend;
  std::memcpy(s.title, s.r->trend.trendTitle, sizeof s.title);
  std::copy(s.r->trend.traces, s.r->trend.traces + kUserTraces, s.traces);
  s.sao2Switch = s.r->sao2TrendSmothSw;
  s.sao2Box = s.sao2Switch != 0;
  winskel::ComboReset(d, IDC_GRAPHSETUP_COUNT);
  char b[16];
  for (int i = 1; i <= kUserTraces; ++i) std::snprintf(b, sizeof b, " %2i ", i), winskel::ComboAdd(d, IDC_GRAPHSETUP_COUNT, b);
  winskel::BoxSet(d, IDC_GRAPHSETUP_SAO2, s.sao2Box);
  SendDlgItemMessageA(d, IDC_GRAPHSETUP_TITLE, EM_LIMITTEXT, kTrendTitleChars, 0);
  HWND grid = GetDlgItem(d, IDC_GRAPHSETUP_GRID);
  // The font goes in before the refresh in FillControls, because the cell sizes are measured from
  // it.
  SendMessageA(grid, WM_SETFONT, WPARAM(PaneUtilSharedFont(PANEFONT_HANDLE, 0)), 0);
  SendMessageA(grid, GTM_SETOWNER, reinterpret_cast<WPARAM>(d), IDC_GRAPHSETUP_GRID);
  SendMessageA(grid, GTM_SETINSTANCE, 0, reinterpret_cast<LPARAM>(s.r));
  FillControls(d, s);
  PaneUtilPlaceDialogOver(d, GetParent(d));
}

// Puts back the count, the title and all the traces, not only the used ones, since an insert or
// delete shifts rows. In the test, a 4-trace condition is loaded and cancelled, and both the
// record and the slots are back at 6.
void Restore(SetupState& s) {
  s.r->trend.useTrend = s.used;
  std::memcpy(s.r->trend.trendTitle, s.title, sizeof s.title);
  std::copy(s.traces, s.traces + kUserTraces, s.r->trend.traces);
  // A condition loaded and then cancelled must not stay in the slots either.
  if (s.r->respInfo) RespTrendPushTraces(*s.r, s.r->respInfo);
}

INT_PTR Command(HWND d, SetupState& s, int id, int code) {
  switch (id) {
    case IDC_GRAPHSETUP_COUNT:
      if (code == CBN_SELCHANGE) {
        const int32_t sel = winskel::ComboSelection(d, IDC_GRAPHSETUP_COUNT);
        // Entry 6 means 7 traces. A selection below 0 means that none is chosen, and the count is
        // left alone.
        if (sel >= 0) s.r->trend.useTrend = uint16_t(sel + 1);
        SendDlgItemMessageA(d, IDC_GRAPHSETUP_GRID, GTM_REFRESH, 0, 0);
      }
      return TRUE;
    case IDC_GRAPHSETUP_GRID:
      if (code == GTN_USEDCHANGED) {
        // Setting the selection from code does not raise CBN_SELCHANGE, so this does not come back
        // as a change by the user.
        winskel::ComboSelect(d, IDC_GRAPHSETUP_COUNT, std::clamp<int>(s.r->trend.useTrend, 1, kUserTraces) - 1);
        SendDlgItemMessageA(d, IDC_GRAPHSETUP_GRID, GTM_REFRESH, 0, 0);
      }
      return TRUE;
    case IDC_GRAPHSETUP_TITLE:
      if (code == EN_KILLFOCUS) {
        char text[kTitleSize] = {};
        GetDlgItemTextA(d, IDC_GRAPHSETUP_TITLE, text, kTrendTitleChars + 1);
        // The whole buffer is copied, zeros included, so nothing of a longer old title stays
        // behind the new one.
        std::memcpy(s.r->trend.trendTitle, text, sizeof text);
      }
      return TRUE;
    case IDC_GRAPHSETUP_SAO2: s.sao2Box = winskel::BoxChecked(d, IDC_GRAPHSETUP_SAO2); return TRUE;
    case IDC_GRAPHSETUP_SAVE:
      // The box is written to the record first, because the save dialog works from the record and
      // not from this dialog's state.
      s.r->sao2TrendSmothSw = s.sao2Box ? 1 : 0;
      RespTrendSaveDialog(d, s.r);
      return TRUE;
    case IDC_GRAPHSETUP_LOAD:
      // Only 1 means that a condition was read; after a cancel the controls still match the
      // record.
      if (RespTrendLoadDialog(d, s.r) == 1) FillControls(d, s);
      return TRUE;
    case IDC_GRAPHSETUP_HELP: RespAnalyShowHelp(d, *s.r, kGraphSetupHelpContext); return TRUE;
    case IDOK: {
      char text[kTitleSize] = {};
      // Read again here because Return can trigger OK while the title still has the focus, so its
      // EN_KILLFOCUS has not come.
      GetDlgItemTextA(d, IDC_GRAPHSETUP_TITLE, text, kTrendTitleChars + 1);
      std::memcpy(s.r->trend.trendTitle, text, sizeof text);
      s.r->sao2TrendSmothSw = s.sao2Box ? 1 : 0;
      EndDialog(d, 1);
      return TRUE;
    }
    case IDCANCEL: return winskel::RestoreAndCancel<SetupState, Restore>(d, s);
  }
  return FALSE;
}

// Closing the window takes the same path as Cancel, so it also restores the condition.
const winskel::DialogClass<SetupState> kSetup{.init = Init, .command = Command,
                                              .close = winskel::RestoreAndCancel<SetupState, Restore>};
INT_PTR CALLBACK SetupProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) { return winskel::DialogDispatch(kSetup, d, msg, wp, lp); }

// ---- TRENDLOADSETUP / TRENDSAVESETUP --------------------------------------------------------

struct SlotState {
  RespAnalyInfo* r;
  bool save;
  // Slot number from 1 to kTrendSlotFiles; 0 means that none is chosen yet.
  int chosen = 0;
};

void SlotInit(HWND d, SlotState& s) {
  char path[300], title[kTitleSize];
  for (int n = 1; n <= kTrendSlotFiles; ++n) {
    // Emptied for each slot: if no path can be made, the title of the slot before would otherwise
    // be shown again.
    title[0] = 0;
    if (TrendConditionPath(*s.r, n, path, sizeof path)) TrendConditionTitle(path, title, sizeof title);
    // The slot controls must have consecutive ids: slot 3 is IDC_TRENDSLOT1 + 2. SlotCommand turns
    // an id back into a number the same way.
    const int id = IDC_TRENDSLOT1 + n - 1;
    if (title[0]) SetDlgItemTextA(d, id, title);
    else if (!s.save) EnableWindow(GetDlgItem(d, id), FALSE);
  }
  // Loading needs a choice before OK is enabled. Saving leaves OK enabled, and SlotCommand beeps
  // if nothing is chosen.
  if (!s.save) EnableWindow(GetDlgItem(d, IDOK), FALSE);
  else winskel::BoxSet(d, IDC_TRENDSAVEDEFAULT, false);
  PaneUtilPlaceDialogOver(d, GetParent(d));
}

INT_PTR SlotCommand(HWND d, SlotState& s, int id, int) {
  if (id >= IDC_TRENDSLOT1 && id < IDC_TRENDSLOT1 + kTrendSlotFiles) {
    s.chosen = id - IDC_TRENDSLOT1 + 1;
    EnableWindow(GetDlgItem(d, IDOK), TRUE);
    return TRUE;
  }
  if (id == IDOK) {
    char path[300];
    // The dialog stays open after the beep, so the user can choose a slot or cancel.
    if (!s.chosen || !TrendConditionPath(*s.r, s.chosen, path, sizeof path)) return MessageBeep(0xFFFFFFFF), TRUE;
    if (s.save) {
      RespTrendWriteCondition(*s.r, path);
      // The default is an extra copy written to the settings file besides the chosen slot, and
      // only if the record names such a file.
      if (winskel::BoxChecked(d, IDC_TRENDSAVEDEFAULT) && s.r->respLogIniPath[0])
        RespTrendWriteCondition(*s.r, s.r->respLogIniPath);
    } else {
      RespTrendReadCondition(*s.r, s.r->respInfo, path);
    }
    EndDialog(d, 1);
    return TRUE;
  }
  if (id == IDCANCEL) return EndDialog(d, 2), TRUE;
  return FALSE;
}

const winskel::DialogClass<SlotState> kSlots{.init = SlotInit, .command = SlotCommand};
INT_PTR CALLBACK SlotProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) { return winskel::DialogDispatch(kSlots, d, msg, wp, lp); }

INT_PTR Slots(HWND owner, RespAnalyInfo* r, bool save) {
  if (!r) return 0;
  // Can live on the stack because the dialog is modal: the call below returns only after the
  // dialog has ended.
  SlotState s{r, save};
  const char* name = save ? (r->language ? "TRENDSAVESETUP_JP" : "TRENDSAVESETUP_EG")
                          : (r->language ? "TRENDLOADSETUP_JP" : "TRENDLOADSETUP_EG");
  return winskel::RunModalDialog(g_module, name, owner, SlotProc, reinterpret_cast<LPARAM>(&s));
}

}  // namespace

void RegisterTrendGrid(HINSTANCE module) {
  // Must run before the dialogs are opened: they take their templates from this module, and
  // GRAPHSETUP contains a control of the class registered here. The 24 bytes hold the state, the
  // owner and the font at 0, 8 and 16. CS_DBLCLKS is what makes Windows send the double click that
  // opens the in-place edit.
  g_module = module;
  winskel::RegisterWindowClass(module,
                               winskel::ClassSpec{kGraphTableClassName, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 24,
                                                  IDC_ARROW, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))},
                               GridProc);
}

// Windows refuses to unregister a class while a window of it exists, so the dialogs must be closed
// first.
void UnregisterTrendGrid(HINSTANCE module) { UnregisterClassA(kGraphTableClassName, module); }

INT_PTR RespGraphSetupDialog(HWND owner, RespAnalyInfo* r) {
  if (!r) return 0;
  // On the heap because it holds a copy of all the traces; it is freed when the modal call has
  // returned.
  auto s = std::make_unique<SetupState>();
  s->r = r;
  return winskel::RunModalDialog(g_module, r->language ? "GRAPHSETUP_JP" : "GRAPHSETUP_EG", owner, SetupProc,
                                 reinterpret_cast<LPARAM>(s.get()));
}

INT_PTR RespTrendLoadDialog(HWND owner, RespAnalyInfo* r) { return Slots(owner, r, false); }
INT_PTR RespTrendSaveDialog(HWND owner, RespAnalyInfo* r) { return Slots(owner, r, true); }

}  // namespace airscan_plug
