// NVIEWRESPLOG: the events of one family as a scrollable table in which the user selects cells
// with the mouse, exchanges the selected event's time with the owner and edits the events from
// the popup (type, body position, delete, text copy).
#include <algorithm>
#include <cstring>

#include "graphframe.h"
#include "graphtable.h"
#include "libs/breathkit/graphs/logview.h"
#include "paneutil.h"
#include "platform/seams.h"
#include "platform/winskel/winskel.h"
#include "libs/breathkit/record/record.h"
#include "respwindows.h"

namespace breathkit::win {
namespace {

using namespace logview;

// The state of one log window, in a block made in WM_CREATE and released in WM_DESTROY. The font
// widths, rowHeight and rowsPerPage are derived again on each WM_SIZE. topRow counts events from
// 0, while selFirst and selLast count rows from 1, so that 0 in both can stand for no selection:
// with topRow 10, slot 2 shows event index 12, which is row 13 of a selection.
struct RespLogState {
  uint16_t family;
  HRESPINFO info;
  int32_t cellWidth;
  int32_t noColumnWidth;
  int32_t typeColumnWidth;
  int16_t dragging;
  int32_t rowHeight;
  int32_t rowsPerPage;
  int32_t topRow;
  int32_t selColumn;
  int32_t selFirst;
  int32_t selLast;
};

constexpr COLORREF kHeader = RGB(160, 200, 240);
constexpr COLORREF kRowBand = RGB(192, 220, 192);
constexpr COLORREF kSelected = RGB(255, 255, 0);

RespLogState* StateOf(HWND w) { return plugsupport::WindowBlock<RespLogState>(w); }
// Takes a null state as well, so callers can test the window block and the record with one check
// of the result.
RESPINFO* InfoOf(const RespLogState* s) { return s ? Lock(s->info) : nullptr; }
HFONT FontOf(HWND w) { return reinterpret_cast<HFONT>(GetWindowLongPtrA(w, RESPWND_LONGFONT)); }
Selection SelectionOf(const RespLogState& s) { return Selection{s.selColumn, s.selFirst, s.selLast}; }
void Keep(RespLogState& s, const Selection& sel) {
  s.selColumn = sel.column;
  s.selFirst = sel.first;
  s.selLast = sel.last;
}

// Built afresh for each paint or mouse message from the client rectangle less the style border, so
// drawing and hit testing share the same cells. The row height is held at 3 or more here too,
// because the header is filled to rowHeight - 2 and would otherwise have no height.
Geometry GeometryOf(HWND w, const RespLogState& s) {
  RECT rc;
  GetClientRect(w, &rc);
  const int b = plugsupport::StyleBorderWidth(w);
  Geometry g;
  g.left = rc.left + b;
  g.top = rc.top + b;
  g.right = rc.right - b;
  g.bottom = rc.bottom - b;
  g.rowHeight = std::max<int32_t>(3, s.rowHeight);
  g.rowsPerPage = s.rowsPerPage;
  g.noColumnWidth = s.noColumnWidth;
  g.typeColumnWidth = s.typeColumnWidth;
  g.family = s.family;
  return g;
}

void DrawCellText(HDC dc, int32_t l, int32_t t, int32_t r, int32_t b, const std::string& text) {
  RECT rc{l, t, r, b};
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  DrawTextA(dc, text.c_str(), int(text.size()), &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
}

// One data cell of row slot r in its colour, with its text (the row band shows one pixel
// right of and below every cell).
void PaintCell(HDC dc, const Geometry& g, const RespLogState& s, RESPINFO& r, int column, int slot, bool selected) {
  // A column or slot outside the geometry is not painted.
  int32_t x0, x1, y0, y1;
  if (!g.Column(column, &x0, &x1) || !g.Row(slot, &y0, &y1)) return;
  const int32_t index = s.topRow + slot;
  const HRESPINFO h = Handle(&r);
  // Column 0 needs no event, hence the empty Event and the place before the count check: rows past
  // the last event still get this cell. It also ignores the selected flag.
  if (column == 0) {
    Fill(dc, x0, y0, x1 - 1, y1, kCream);
    DrawCellText(dc, x0, y0, x1 - 1, y1, logview::CellText(h, s.family, 0, index, Event{}));
    return;
  }
  if (index >= EventCount(h, s.family)) return;
  const Event e = ReadEvent(h, s.family, index);
  // Selection takes precedence over the analysis range: yellow when selected, otherwise white for
  // an event that starts inside the analysis and cream for one outside.
  Fill(dc, x0, y0, x1 - 1, y1, selected ? kSelected : InsideAnalysis(r, e.start) ? kWhite : kCream);
  DrawCellText(dc, x0, y0, x1 - 1, y1, logview::CellText(h, s.family, column, index, e));
}

// The cells of a selection, highlighted or in their normal colours.
void PaintSelection(HDC dc, const Geometry& g, const RespLogState& s, RESPINFO& r, const Selection& sel,
                    bool highlighted) {
  // Walks the slots on the page rather than the rows of the selection, so a long selection costs
  // no more than one page. The + 1 turns the event index into the selection's row number.
  for (int slot = 0; slot < g.rowsPerPage; ++slot) {
    const int32_t row = s.topRow + slot + 1;
    if (Highlighted(sel, s.topRow, sel.column, row)) PaintCell(dc, g, s, r, sel.column, slot, highlighted);
  }
}

void Paint(HWND w, HDC dc) {
  RespLogState* s = StateOf(w);
  RESPINFO* r = InfoOf(s);
  // For a family without a table here, the header and rows are left out and just the border is
  // drawn.
  if (s && s->family != RESPFAMILY_SAO2 && !(s->family > RESPFAMILY_PES)) {
    const Geometry g = GeometryOf(w, *s);
    HGDIOBJ oldFont = FontOf(w) ? SelectObject(dc, FontOf(w)) : nullptr;
    for (int c = 0; c < g.columns(); ++c) {
      int32_t x0, x1;
      g.Column(c, &x0, &x1);
      Fill(dc, x0, g.top, x1 - 1, g.top + g.rowHeight - 2, kHeader);
      DrawCellText(dc, x0, g.top, x1 - 1, g.top + g.rowHeight - 2, ColumnTitle(s->family, c));
    }
    // Without a record the header still appears, but no rows.
    if (r) {
      const int32_t count = EventCount(s->info, s->family);
      for (int slot = 0; slot < g.rowsPerPage; ++slot) {
        int32_t y0, y1;
        g.Row(slot, &y0, &y1);
        // The band goes under the whole row first; the cells then cover it except for the gaps
        // that form the grid lines.
        Fill(dc, g.left, y0, g.right, y1 + 1, kRowBand);
        PaintCell(dc, g, *s, *r, 0, slot, false);
        // Goes on instead of leaving the loop, since the empty slots further down still need their
        // band and number cell.
        if (s->topRow + slot >= count) continue;
        for (int c = 1; c < g.columns(); ++c) PaintCell(dc, g, *s, *r, c, slot, false);
      }
      // Comes after the normal cells, which were drawn unselected and would otherwise cover the
      // highlight.
      PaintSelection(dc, g, *s, *r, SelectionOf(*s), true);
    }
    if (oldFont) SelectObject(dc, oldFont);
  }
  plugsupport::DrawStyleBorder(w, dc);
}

// Every change of the selection repaints the old cells in their colours and the new ones yellow.
void ChangeSelection(HWND w, RespLogState& s, const Selection& next) {
  // The old selection is copied before Keep overwrites it, and its cells are restored before the
  // new ones are highlighted. Going from rows 3-5 to rows 4-6, rows 3, 4 and 5 return to normal
  // and then 4, 5 and 6 turn yellow, so the overlap ends highlighted. topRow must be the one on
  // screen, as both passes find their slots from it. Without a record or a device context the
  // selection is still stored.
  const Selection old = SelectionOf(s);
  RESPINFO* r = InfoOf(&s);
  HDC dc = r ? GetDC(w) : nullptr;
  const Geometry g = GeometryOf(w, s);
  HGDIOBJ oldFont = dc && FontOf(w) ? SelectObject(dc, FontOf(w)) : nullptr;
  if (dc) PaintSelection(dc, g, s, *r, old, false);
  Keep(s, next);
  if (dc) {
    PaintSelection(dc, g, s, *r, next, true);
    if (oldFont) SelectObject(dc, oldFont);
    ReleaseDC(w, dc);
  }
}

// Fits the page size and the scroll bar to the window and the event count. rowsPerPage is set
// before the record is looked up, so that the geometry is right for an empty table too.
void Page(HWND w, RespLogState& s) {
  RECT rc;
  GetClientRect(w, &rc);
  s.rowsPerPage = RowsPerPage(rc.bottom - rc.top, plugsupport::StyleBorderWidth(w), s.rowHeight);
  if (!InfoOf(&s)) return;
  const int32_t maximum = ScrollMaximum(EventCount(s.info, s.family), s.rowsPerPage);
  if (maximum == 0) {
    // An empty range makes Windows hide the scroll bar; the table then has to return to its first
    // event, as the user could no longer scroll back to it.
    SetScrollRange(w, SB_VERT, 0, 0, TRUE);
    s.topRow = 0;
  } else {
    // The range is set without a redraw because SetScrollPos redraws the bar straight after.
    SetScrollRange(w, SB_VERT, 0, maximum, FALSE);
    SetScrollPos(w, SB_VERT, s.topRow, TRUE);
  }
}

// Column widths are multiples of the average character width plus one: an average of 7 gives cells
// of 8, a number column of 32 and a type column of 128. A font height of 13 gives rows of 16. Page
// has to come last, since it divides the window by the new row height.
void TakeMetrics(HWND w, RespLogState& s) {
  TEXTMETRICA tm;
  winskel::FontMetrics(nullptr, FontOf(w), &tm);
  s.cellWidth = tm.tmAveCharWidth + 1;
  s.noColumnWidth = 4 * s.cellWidth;
  s.typeColumnWidth = 16 * s.cellWidth;
  s.rowHeight = std::max<int32_t>(3, tm.tmHeight + 3);
  Page(w, s);
}

// The scroll bar itself holds the maximum that Page set; the state keeps no copy that could drift
// from it.
int32_t ScrollMaximumOf(HWND w) {
  int lo = 0, hi = 0;
  GetScrollRange(w, SB_VERT, &lo, &hi);
  return hi;
}

// Call it after changing topRow: it brings the thumb into step and repaints every row, without an
// erase first because Paint fills the rows itself.
void Shown(HWND w, RespLogState& s) {
  SetScrollPos(w, SB_VERT, s.topRow, TRUE);
  InvalidateRect(w, nullptr, FALSE);
}

LRESULT Mouse(HWND w, UINT msg, LPARAM lp) {
  RespLogState* s = StateOf(w);
  if (!s) return 0;
  const Geometry g = GeometryOf(w, *s);
  Hit hit{};
  // The coordinates are signed: while the mouse is captured the pointer can be left of or above
  // the window, and 0xFFFE must be read as -2, not 65534.
  const bool hits = HitTest(g, s->topRow, int16_t(LOWORD(lp)), int16_t(HIWORD(lp)), &hit);
  // The drag functions work on a copy, so that ChangeSelection still finds the old selection in
  // the state and can restore its cells. An unchanged selection is stored without painting.
  Selection sel = SelectionOf(*s);
  SelectEffect e;
  switch (msg) {
    case WM_LBUTTONDOWN:
      SetFocus(w);
      e = PressAt(sel, &s->dragging, hits, hit);
      break;
    case WM_MOUSEMOVE: e = MoveTo(sel, s->dragging, hits, hit); break;
    case WM_LBUTTONUP: e = ReleaseAt(sel, &s->dragging, hits, hit); break;
  }
  if (e.releaseCapture) ReleaseCapture();
  if (e.capture) SetCapture(w);
  if (e.changed) ChangeSelection(w, *s, sel);
  else Keep(*s, sel);
  // The owner is told after the selection is stored, so a RVW_GETCURSOR sent in answer reads the
  // new row.
  if (e.postCursor) NotifyOwner(w, RVWN_CURSOR);
  return 0;
}

void Popup(HWND w, RespLogState& s, LPARAM lp) {
  const Geometry g = GeometryOf(w, s);
  Hit hit{};
  if (HitTest(g, s.topRow, int16_t(LOWORD(lp)), int16_t(HIWORD(lp)), &hit)) {
    // A right click inside the selection keeps it, so that a command can apply to several rows; a
    // click elsewhere selects the one cell under the pointer. The ends may stand in either order:
    // 6 to 3 covers rows 3 to 6. This happens before the readOnly check, so a read-only record can
    // still be selected in, but gets no menu.
    const int32_t lo = std::min(s.selFirst, s.selLast), hi = std::max(s.selFirst, s.selLast);
    if (hit.column != s.selColumn || hit.row < lo || hit.row > hi)
      ChangeSelection(w, s, Selection{hit.column, hit.row, hit.row});
  }
  RESPINFO* r = InfoOf(&s);
  if (!r || r->readOnly) return;
  const Menu rows = PopupMenu(s.family, s.selColumn);
  if (rows.empty()) return;
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  for (size_t i = 0; i < rows.count; ++i) {
    // An id of 0 marks a separator.
    if (rows.rows[i].id == 0) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    else AppendMenuA(menu, MF_STRING, rows.rows[i].id, rows.rows[i].text);
  }
  POINT at{int16_t(LOWORD(lp)), int16_t(HIWORD(lp))};
  ClientToScreen(w, &at);
  // The choice is not returned here but arrives as WM_COMMAND and is carried out by OnCommand.
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, 0, w, nullptr);
  DestroyMenu(menu);
}

// Copies the log of the whole family, whatever is selected: the builders are given the record and
// the separator, not the selection.
void TextCopy(HWND w, RespLogState& s) {
  HRESPBLOCK text = nullptr;
  switch (s.family) {
    case RESPFAMILY_RESP: text = BRKITCreateRespLogText(s.info, RESPSEP_TAB); break;
    case RESPFAMILY_AROUSAL: text = BRKITCreateArousalLogText(s.info, RESPSEP_TAB); break;
    case RESPFAMILY_PLMS: text = BRKITCreatePLMsLogText(s.info, RESPSEP_TAB); break;
    case RESPFAMILY_PES: text = BRKITCreatePesLogText(s.info, RESPSEP_TAB); break;
  }
  winskel::PutOnClipboard(w, CF_TEXT, text);
}

// The high bit of a key state says that the key is down; the low bit is just its toggle state and
// must not count.
bool Held(int key) { return (plat::KeyState(key) & 0x8000) != 0; }

LRESULT OnCommand(HWND w, WPARAM wp) {
  RespLogState* s = StateOf(w);
  if (!InfoOf(s)) return 0;
  // The same menu id can mean different things by family, selected column and Shift key, so these
  // are resolved into one command before anything is changed.
  const Command c = Resolve(s->family, s->selColumn, LOWORD(wp), Held(VK_SHIFT));
  const Selection sel = SelectionOf(*s);
  switch (c.action) {
    case Action::None: return 0;
    case Action::TextCopy: TextCopy(w, *s); return 0;
    case Action::Delete: {
      int32_t first, last;
      // Checked before the dialog, so that the user is not asked to confirm a deletion with no
      // event selected. Deleting all needs no selection.
      if (!c.all && !SelectedIndexes(sel, EventCount(s->info, s->family), &first, &last)) return 0;
      if (PaneUtilNumberedDialog(w, ModuleInstance(), c.dialog) != IDOK) return 0;
      if (!Apply(s->info, s->family, c, sel)) return 0;
      // The remaining events move up after a deletion, so the old row numbers would point at other
      // events.
      s->selFirst = s->selLast = 0;
      InvalidateRect(w, nullptr, FALSE);
      NotifyOwner(w, RVWN_EVENTEDIT);
      return 0;
    }
    case Action::SetType:
    case Action::SetPosition: {
      // Apply returns the notification to send to the owner; 0 ends the command with no repaint
      // and no message.
      const int code = Apply(s->info, s->family, c, sel);
      if (!code) return 0;
      // The respiration table is repainted by the owner's refresh after it has reorganised the events.
      if (s->family != RESPFAMILY_RESP) InvalidateRect(w, nullptr, FALSE);
      NotifyOwner(w, code);
      return 0;
    }
  }
  return 0;
}

LRESULT LogMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  RespLogState* s = StateOf(w);
  switch (msg) {
    case WM_CREATE:
      // Returning -1 makes the creation of the window fail, so no window goes on without its state
      // block.
      return plugsupport::GraphTableOnCreate(w, reinterpret_cast<const CREATESTRUCTA*>(lp), sizeof(RespLogState))
                 ? 0
                 : -1;
    case WM_DESTROY: return plugsupport::FreeWindowBlock(w, msg, wp, lp);
    case WM_SIZE:
      if (s) TakeMetrics(w, *s);
      return 0;
    case WM_KEYDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_EXITMENULOOP: return 0;
    case WM_COMMAND: return OnCommand(w, wp);
    case WM_VSCROLL: {
      if (!s) return 0;
      const int code = LOWORD(wp);
      // While the thumb is dragged it alone moves; the rows follow with a later scroll code,
      // through ScrollTop.
      if (code == SB_THUMBTRACK) {
        SetScrollPos(w, SB_VERT, HIWORD(wp), TRUE);
        return 0;
      }
      SetFocus(w);
      bool clear = false, moved = false;
      s->topRow = ScrollTop(code, HIWORD(wp), s->topRow, s->rowsPerPage, ScrollMaximumOf(w), &clear, &moved);
      if (clear) s->selFirst = s->selLast = 0;
      if (moved) Shown(w, *s);
      return 0;
    }
    case WM_MOUSEWHEEL:
      if (!s) return 0;
      // The wheel distance is signed: 0xFF88 is -120, one notch towards the user. Unlike the
      // scroll bar, the wheel leaves focus and selection as they are.
      s->topRow = WheelTop(int16_t(HIWORD(wp)), s->topRow, ScrollMaximumOf(w));
      Shown(w, *s);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: return Mouse(w, msg, lp);
    case WM_RBUTTONUP:
      if (s) Popup(w, *s, lp);
      return 0;
    case RVW_SETOWNER: SetOwner(w, wp, lp); return 0;
    // This and RVW_SETKIND just store their value; the scroll range and the picture follow with
    // RVW_REFRESH.
    case RVW_SETINFO:
      if (s) s->info = reinterpret_cast<HRESPINFO>(lp);
      return 0;
    case RVW_SETKIND:
      if (s) s->family = LOWORD(wp);
      return 0;
    case RVW_REFRESH:
      if (!s) return 0;
      // A low word of 0 also counts the events again for the scroll range; other values repaint
      // with the range as it is.
      if (LOWORD(wp) == 0) Page(w, *s);
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case RVW_SETCURSOR: {
      RESPINFO* r = InfoOf(s);
      if (!r || !ValidDivTime(r->divTime)) return 0;
      // Turns seconds into sample points, with divTime as milliseconds per point: 90 s at 200 ms
      // is point 450. The product is formed in 64 bits because 32 would overflow beyond 2147483 s,
      // and ValidDivTime has to pass before the division.
      const int32_t point = int32_t(int64_t(int32_t(lp)) * 1000 / r->divTime);
      Selection sel = SelectionOf(*s);
      // May move topRow as well as the selection, so the whole table is repainted instead of going
      // through ChangeSelection. The owner is not notified of a cursor it has set itself.
      PlaceCursor(FindIndex(s->info, s->family, point), s->rowsPerPage, &s->topRow, &sel);
      Keep(*s, sel);
      Shown(w, *s);
      return 0;
    }
    case RVW_GETCURSOR:
      if (!InfoOf(s)) return 0;
      // Uses selLast, the end of the selection that a drag moves, and passes on whether Shift or
      // Ctrl is down at the time of the call.
      return CursorSecond(s->info, s->family, s->selLast, Held(VK_SHIFT) || Held(VK_CONTROL));
  }
  return DefWindowProcA(w, msg, wp, lp);
}

}  // namespace

LRESULT CALLBACK RespLogProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // Painting goes to Paint and messages that Dispatch does not handle itself go to LogMessage.
  // fontPlace names the same window long that FontOf reads, so the two must change together.
  static constexpr winskel::WindowClass kClass{
      .statePlace = winskel::kNoPlace,  // the block of GraphTableOnCreate, freed by FreeWindowBlock
      .fontPlace = RESPWND_LONGFONT,
      .redrawOnEnable = true,
      .dlgCode = DLGC_WANTALLKEYS,
      .paint = Paint,
      .fallback = LogMessage,
  };
  return winskel::Dispatch(kClass, w, msg, wp, lp);
}

}  // namespace breathkit::win
