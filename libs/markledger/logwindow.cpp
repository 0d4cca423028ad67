#include "logwindow.h"

#include "paneutil.h"

namespace markledger::win {

namespace {

constexpr int kSharedFont = 0;

HFONT FontOf(HWND w) {
  if (auto f = reinterpret_cast<HFONT>(GetWindowLongPtrA(w, kLongFont))) return f;
  return reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, kSharedFont));
}

int32_t CharHeight(HWND w) {
  auto own = reinterpret_cast<HFONT>(GetWindowLongPtrA(w, kLongFont));
  if (!own) return int32_t(PaneUtilSharedFont(PANEFONT_HEIGHT, kSharedFont));
  TEXTMETRICA tm;
  return winskel::FontMetrics(w, own, &tm) ? tm.tmHeight : 0;
}

Rect ClientInner(HWND w) {
  RECT rc;
  GetClientRect(w, &rc);
  return InnerRect({rc.left, rc.top, rc.right, rc.bottom}, uint32_t(GetWindowLongA(w, GWL_STYLE)));
}

RECT ToRECT(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

void Fill(HDC dc, const Rect& r, uint32_t color) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  RECT rc = ToRECT(r);
  SetBkColor(dc, color);
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
}

void DrawCell(HDC dc, const Rect& r, const Cell& c, uint32_t color) {
  Fill(dc, r, color);
  if (c.text.empty()) return;
  RECT rc = ToRECT(r);
  DrawTextA(dc, c.text.c_str(), int(c.text.size()), &rc,
            DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX | DT_VCENTER | (c.left ? DT_LEFT : DT_CENTER));
}

// A DC ready for the table's texts.
struct TableDC {
  explicit TableDC(HWND w, HDC given = nullptr) : w_(w), dc(given ? given : GetDC(w)), own_(!given) {
    old_ = SelectObject(dc, FontOf(w));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kColorBlack);
  }
  ~TableDC() {
    SelectObject(dc, old_);
    if (own_) ReleaseDC(w_, dc);
  }
  HWND w_;
  HDC dc;
  bool own_;
  HGDIOBJ old_;
};

// Visible row k of the page for 1-based row, or -1.
int32_t PageSlot(const LogView& v, int32_t row) {
  int32_t k = row - v.scrollPos - 1;
  return k >= 0 && k < v.rowsPerPage ? k : -1;
}

void DrawOneCell(HDC dc, const Rect& inner, const List& l, LogKind kind, int32_t row, int column, bool selected) {
  const LogPane& p = Pane(l, kind);
  int32_t k = PageSlot(p.view, row);
  if (k < 0 || row > p.rows) return;
  Cell c = RowCell(l, kind, row, column);
  DrawCell(dc, CellRect(kind, inner, RowBand(inner, p.view, k), column), c, selected ? kColorSelected : c.color);
}

void DrawSelection(HDC dc, const Rect& inner, const List& l, LogKind kind, const LogView& v, bool selected) {
  if (v.selColumn <= 0) return;
  for (int32_t r = v.selFirst; r >= 1 && r <= v.selLast; ++r) DrawOneCell(dc, inner, l, kind, r, v.selColumn, selected);
}

void DrawRows(HDC dc, const Rect& inner, const List& l, LogKind kind) {
  const LogPane& p = Pane(l, kind);
  int columns = ColumnCount(kind);
  for (int32_t k = 0; k < p.view.rowsPerPage; ++k) {
    int32_t row = p.view.scrollPos + k + 1;
    if (row > p.rows) break;
    for (int c = 0; c < columns; ++c) DrawOneCell(dc, inner, l, kind, row, c, false);
  }
  DrawSelection(dc, inner, l, kind, p.view, true);
}

// A selection change: the old cells in their colours, then the new ones yellow.
void ShowSelection(HWND w, const List& l, LogKind kind, const LogView& old) {
  TableDC t(w);
  Rect inner = ClientInner(w);
  DrawSelection(t.dc, inner, l, kind, old, false);
  DrawSelection(t.dc, inner, l, kind, Pane(l, kind).view, true);
}

// The rows into a device context: the window's own paint, or a picture of it (WM_PRINTCLIENT).
void PaintInto(HWND w, HDC dc, List* l, LogKind kind) {
  if (l && dc) {
    if (kind == LogKind::Analysis) PrepareAnalysisPaint(*l);
    TableDC t(w, dc);
    Rect inner = ClientInner(w);
    const LogPane& p = Pane(*l, kind);
    if (p.rows > 0) Fill(dc, BackgroundRect(inner, p.view, p.rows), kColorBlack);
    Rect header = HeaderBand(inner, p.view);
    for (int c = 0; c < ColumnCount(kind); ++c)
      DrawCell(dc, CellRect(kind, inner, header, c), {ColumnHeader(kind, c), kColorHeader, false}, kColorHeader);
    DrawRows(dc, inner, *l, kind);
  }
}

int32_t UpdateScrollBar(HWND w, List& l, LogKind kind) {
  LogPane& p = Pane(l, kind);
  int32_t max = UpdateMetrics(p.view, CharHeight(w), ClientInner(w), p.rows);
  SetScrollRange(w, SB_VERT, 0, max, FALSE);
  SetScrollPos(w, SB_VERT, p.view.scrollPos, TRUE);
  return max;
}

void Refresh(HWND w, List& l, LogKind kind, bool keepRows) {
  if (!keepRows) BuildRows(l, kind);
  UpdateScrollBar(w, l, kind);
  if (!keepRows) InvalidateRect(w, nullptr, TRUE);
}

void OnVScroll(HWND w, List& l, LogKind kind, WPARAM wp) {
  LogPane& p = Pane(l, kind);
  int code = LOWORD(wp);
  if (code == SB_THUMBTRACK) {
    SetScrollPos(w, SB_VERT, HIWORD(wp), TRUE);
    return;
  }
  if (!Scroll(p.view, code, HIWORD(wp), ScrollMax(p.rows, p.view.rowsPerPage))) return;
  SetScrollPos(w, SB_VERT, p.view.scrollPos, TRUE);
  RedrawRows(w, l, kind);
}

Hit HitAt(HWND w, const List& l, LogKind kind, LPARAM lp) {
  const LogPane& p = Pane(l, kind);
  return HitTest(kind, ClientInner(w), p.view, p.rows, short(LOWORD(lp)), short(HIWORD(lp)));
}

}  // namespace

List* AttachedList(HWND w) { return Lock(reinterpret_cast<HMARKLEDGER>(GetWindowLongPtrA(w, kLongList))); }

template <LogKind K>
void PaintList(HWND w, HDC dc) {
  PaintInto(w, dc, AttachedList(w), K);
}
template void PaintList<LogKind::Event>(HWND, HDC);
template void PaintList<LogKind::Analysis>(HWND, HDC);

void TrackMenuAtCursor(HWND w, const std::vector<MenuEntry>& entries) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  for (const MenuEntry& e : entries) AppendMenuA(menu, MF_STRING, UINT_PTR(e.id), e.text);
  POINT pt;
  GetCursorPos(&pt);
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, 0, w, nullptr);
  DestroyMenu(menu);
}

void RedrawRows(HWND w, List& l, LogKind kind) {
  TableDC t(w);
  DrawRows(t.dc, ClientInner(w), l, kind);
}

LRESULT CommonMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp, LogKind kind, bool& handled) {
  handled = true;
  switch (msg) {
    case WM_CREATE: return winskel::ListWndOnCreate(w, reinterpret_cast<const CREATESTRUCTA*>(lp));
    case WM_DESTROY: return 0;  // the list belongs to its owner
    case EVLOGM_ATTACH:
      SetWindowLongPtrA(w, kLongList, LONG_PTR(wp));
      SetWindowLongPtrA(w, kLongOwner, LONG_PTR(lp));
      return 0;
    case EVLOGM_NOTIFY:
      if (AttachedList(w)) winskel::NotifyParent(w, int(wp), winskel::Delivery::Post);
      return 0;
    case WM_LBUTTONDBLCLK: return 0;
  }
  List* l = AttachedList(w);
  if (!l) {
    handled = msg == EVLOGM_REFRESH || msg == EVLOGM_GETSEL || msg == EVLOGM_SELECTTIME || msg == WM_SIZE ||
              msg == WM_VSCROLL || msg == WM_LBUTTONDOWN || msg == WM_MOUSEMOVE || msg == WM_LBUTTONUP;
    return msg == EVLOGM_SELECTTIME ? -1 : 0;
  }
  LogPane& p = Pane(*l, kind);
  switch (msg) {
    case EVLOGM_REFRESH: Refresh(w, *l, kind, wp != 0); return 0;
    case WM_SIZE: UpdateScrollBar(w, *l, kind); return 0;
    case WM_VSCROLL: OnVScroll(w, *l, kind, wp); return 0;
    case EVLOGM_GETSEL: return ItemField(*l, p.ItemOfRow(p.selectedRow), int(wp), kind == LogKind::Analysis);
    case EVLOGM_SELECTTIME: {
      int32_t row = SelectTime(*l, kind, int32_t(lp));
      if (row > 0) RedrawRows(w, *l, kind);
      return row;
    }
    case WM_LBUTTONDOWN: {
      Hit h = HitAt(w, *l, kind, lp);
      if (h.column && h.row) {
        LogView old = p.view;
        BeginSelection(p.view, h);
        SetCapture(w);
        ShowSelection(w, *l, kind, old);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (p.view.tracking) {
        LogView old = p.view;
        if (TrackSelection(p.view, HitAt(w, *l, kind, lp))) ShowSelection(w, *l, kind, old);
      }
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == w) ReleaseCapture();
      if (EndSelection(p)) {
        ShowSelection(w, *l, kind, p.view);
        winskel::NotifyParent(w, EVLOGN_SELECTED, winskel::Delivery::Post);
      }
      return 0;
  }
  handled = false;
  return 0;
}

}  // namespace markledger::win
