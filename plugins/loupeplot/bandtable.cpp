// The band set-up dialog FREQSETUP and its table NVIEWZOOMSCALEBAND, which edits the bands of
// the plug-in record in place: value menus on the right button, an edit field on a double
// click, row ranges with the left button. Cancel, and the close box, restore the bands.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "paneutil.h"
#include "platform/winskel/dialogskel.h"
#include "platform/winskel/winskel.h"
#include "plugins/loupeplot/loupeplot.h"
#include "plugins/loupeplot/viewkit.h"
#include "resources/loupeplot/loupeplot_res.h"

namespace loupe {

namespace {

constexpr char kClass[] = "NVIEWZOOMSCALEBAND";
constexpr int kEditId = 1100, kMenuFirst = 1401;
constexpr const char* kTitles[9] = {"Band", "Mode", "Label", "Level(div)", "Min Freq.", "Max Freq. ", "Min Amp.", "Max Amp", "Auto"};

ZoomPlayInfo* Record(HWND w) { return winskel::StateOf<ZoomPlayInfo>(w); }
HFONT Font(HWND w) { return reinterpret_cast<HFONT>(GetWindowLongPtrA(w, kLongFont)); }

RECT Inner(HWND w) { return InnerRect(w); }

// Column k's left and right edges.
void ColumnEdges(const RECT& rc, int k, int& x0, int& x1) {
  static constexpr int kFixed[4] = {0, 28, 98, 188};
  if (k < 3) {
    x0 = rc.left + kFixed[k];
    x1 = rc.left + kFixed[k + 1] - 1;
    return;
  }
  const int base = rc.left + 188, rest = rc.right - base;
  x0 = base + (k - 3) * rest / 6;
  x1 = base + (k - 2) * rest / 6 - 1;
}

void Measure(HWND w, ZoomPlayInfo& r) {
  BandTableState& t = r.bandTable;
  t.rowHeight = MeasureFont(w, Font(w)).height + 6;
  RECT rc;
  GetClientRect(w, &rc);
  t.visibleRows = std::min<int32_t>(t.bandCount, (rc.bottom + 1 - 2 * FrameWidth(w)) / std::max(1, t.rowHeight) - 1);
  t.visibleRows = std::max<int32_t>(t.visibleRows, 1);
  if (t.bandCount > t.visibleRows) {
    SetScrollRange(w, SB_VERT, 0, t.bandCount - t.visibleRows, TRUE);
  } else {
    t.firstRow = 0;
    SetScrollRange(w, SB_VERT, 0, 0, TRUE);
  }
}

// The row height of the body: what is left below the header shared by the visible rows.
int BodyRow(const RECT& rc, const BandTableState& t) {
  return std::max(1, int(rc.bottom - rc.top - t.rowHeight) / std::max(1, int(t.visibleRows)));
}

void Cell(HDC dc, RECT r, const std::string& text, COLORREF fill, COLORREF ink, UINT align) {
  HBRUSH b = CreateSolidBrush(fill);
  FillRect(dc, &r, b);
  DeleteObject(b);
  SetTextColor(dc, ink);
  InflateRect(&r, -2, 0);
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void Paint(HWND w, HDC dc) {
  ZoomPlayInfo* r = Record(w);
  RECT all;
  GetClientRect(w, &all);
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  if (!r) return;
  const BandTableState& t = r->bandTable;
  const RECT rc = Inner(w);
  HGDIOBJ old = Font(w) ? SelectObject(dc, Font(w)) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  const COLORREF blue = GetNearestColor(dc, RGB(160, 200, 240));
  for (int k = 0; k < 9; ++k) {
    int x0, x1;
    ColumnEdges(rc, k, x0, x1);
    Cell(dc, RECT{x0, rc.top, x1, rc.top + t.rowHeight - 1}, kTitles[k], blue, 0, DT_CENTER);
  }
  const int h = BodyRow(rc, t);
  for (int i = 0; i < t.visibleRows; ++i) {
    const int row = t.firstRow + i + 1;
    if (row > t.bandCount || row > kBands) break;
    const ZoomBand& b = r->set.bands[row - 1];
    const int y0 = rc.top + t.rowHeight + i * h;
    for (int k = 0; k < 9; ++k) {
      int x0, x1;
      ColumnEdges(rc, k, x0, x1);
      const bool sel = k == t.column && row >= t.firstSel && row <= t.lastSel;
      COLORREF fill = k == 0 ? blue : RGB(255, 255, 255), ink = 0;
      if (k == 2 && !b.detectMode) ink = RGB(128, 128, 128);
      if (sel) fill = RGB(255, 255, 0), ink = 0;
      Cell(dc, RECT{x0, y0, x1, y0 + h - 1}, BandCellText(b, row, k), fill, ink, k == 2 ? DT_LEFT : DT_CENTER);
    }
  }
  if (old) SelectObject(dc, old);
}

bool HitCell(HWND w, const ZoomPlayInfo& r, int x, int y, int& column, int& row) {
  const RECT rc = Inner(w);
  const BandTableState& t = r.bandTable;
  if (y < rc.top + t.rowHeight) return false;
  row = t.firstRow + (y - rc.top - t.rowHeight) / BodyRow(rc, t) + 1;
  column = 0;
  for (int k = 1; k < 9; ++k) {
    int x0, x1;
    ColumnEdges(rc, k, x0, x1);
    if (x >= x0 && x <= x1) column = k;
  }
  return column >= 1 && row >= 1 && row <= t.bandCount && row <= kBands;
}

RECT CellRect(HWND w, const ZoomPlayInfo& r, int column, int row) {
  const RECT rc = Inner(w);
  const BandTableState& t = r.bandTable;
  const int h = BodyRow(rc, t);
  int x0, x1;
  ColumnEdges(rc, column, x0, x1);
  const int y0 = rc.top + t.rowHeight + (row - 1 - t.firstRow) * h;
  return RECT{x0, y0 - 1, x1, y0 + h};
}

bool g_editing = false;

void OpenEdit(HWND w, ZoomPlayInfo& r, int column, int row) {
  BandTableState& t = r.bandTable;
  if (!t.edit || column < 2 || column > 7 || row < 1 || row > t.bandCount || !r.set.bands[row - 1].detectMode) return;
  t.column = column;
  t.firstSel = t.lastSel = row;
  const RECT c = CellRect(w, r, column, row);
  SetWindowTextA(t.edit, BandEditText(r.set.bands[row - 1], column).c_str());
  SendMessageA(t.edit, EM_LIMITTEXT, column == 2 ? 30 : column == 3 ? 3 : 6, 0);
  SendMessageA(t.edit, WM_SETFONT, reinterpret_cast<WPARAM>(Font(w)), 0);
  SetWindowPos(t.edit, HWND_TOP, c.left, c.top, c.right - c.left, c.bottom - c.top, SWP_SHOWWINDOW);
  SendMessageA(t.edit, EM_SETSEL, 0, -1);
  SetFocus(t.edit);
  g_editing = true;
}

// Ends the edit; store writes the text into the cell of the selected column and last row.
void EndEdit(HWND w, ZoomPlayInfo& r, bool store) {
  BandTableState& t = r.bandTable;
  if (!g_editing || !t.edit) return;
  g_editing = false;
  char text[129] = {};
  GetWindowTextA(t.edit, text, sizeof text);
  ShowWindow(t.edit, SW_HIDE);
  if (store && t.lastSel >= 1 && t.lastSel <= kBands) StoreBandEdit(r.set.bands[t.lastSel - 1], t.column, text);
  InvalidateRect(w, nullptr, FALSE);
}

LRESULT CALLBACK EditProc(HWND e, UINT msg, WPARAM wp, LPARAM lp) {
  HWND table = GetParent(e);
  ZoomPlayInfo* r = Record(table);
  if (!r || !r->bandTable.editProc) return DefWindowProcA(e, msg, wp, lp);
  BandTableState& t = r->bandTable;
  if (msg == WM_KEYDOWN && wp == VK_RETURN) {
    EndEdit(table, *r, true);
    const int column = t.column;
    int next = t.lastSel + 1;
    if (next > t.bandCount) next = 1;
    t.firstSel = t.lastSel = next;
    InvalidateRect(table, nullptr, FALSE);
    SetFocus(table);
    if (r->set.bands[next - 1].detectMode) OpenEdit(table, *r, column, next);
    return 0;
  }
  if (msg == WM_KEYDOWN && wp == VK_TAB) {
    EndEdit(table, *r, false);
    SetFocus(table);
    return 0;
  }
  if (msg == WM_KEYDOWN && (wp == VK_UP || wp == VK_DOWN)) return 0;
  if (msg == WM_CHAR && (wp == '\r' || wp == '\t')) return 0;
  if (msg == WM_KILLFOCUS) EndEdit(table, *r, false);
  if (msg == WM_GETDLGCODE) return DLGC_WANTALLKEYS | CallWindowProcA(t.editProc, e, msg, wp, lp);
  return CallWindowProcA(t.editProc, e, msg, wp, lp);
}

LRESULT OnSetRecord(HWND w, UINT, WPARAM wp, LPARAM) {
  auto* r = reinterpret_cast<ZoomPlayInfo*>(wp);
  winskel::BindState(w, r);
  if (!r) return 0;
  BandTableState& t = r->bandTable;
  t.edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 10, 10, w,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), Module(), nullptr);
  if (t.edit)
    t.editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(t.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
  t.column = t.firstSel = t.lastSel = 0;
  t.firstRow = 0;
  Measure(w, *r);
  return 0;
}

LRESULT OnMouse(HWND w, UINT msg, WPARAM, LPARAM lp) {
  ZoomPlayInfo* r = Record(w);
  if (!r) return 0;
  BandTableState& t = r->bandTable;
  const int x = static_cast<int16_t>(LOWORD(lp)), y = static_cast<int16_t>(HIWORD(lp));
  int column = 0, row = 0;
  switch (msg) {
    case WM_LBUTTONDOWN:
      SetFocus(w);
      if (!HitCell(w, *r, x, y, column, row)) break;
      // The values of a band that is OFF are not for editing: only its mode is.
      if (column != 1 && !r->set.bands[row - 1].detectMode) break;
      t.pressed = 1;
      SetCapture(w);
      t.column = column;
      t.firstSel = t.lastSel = row;
      InvalidateRect(w, nullptr, FALSE);
      break;
    case WM_MOUSEMOVE:
      if (t.pressed && HitCell(w, *r, x, y, column, row) && column == t.column && t.lastSel != row) {
        t.lastSel = row;
        InvalidateRect(w, nullptr, FALSE);
      }
      break;
    case WM_LBUTTONUP:
      if (!t.pressed) break;
      t.pressed = 0;
      ReleaseCapture();
      if (t.firstSel > t.lastSel) std::swap(t.firstSel, t.lastSel);
      InvalidateRect(w, nullptr, FALSE);
      break;
    case WM_RBUTTONUP: {
      const std::vector<MenuEntry> entries = BandMenu(t.column);
      if (entries.empty() || t.firstSel < 1) break;
      HMENU menu = CreatePopupMenu();
      for (size_t i = 0; i < entries.size(); ++i) AppendMenuA(menu, MF_STRING, kMenuFirst + i, entries[i].text.c_str());
      const int id = TrackMenuAt(w, menu, x, y, TPM_RETURNCMD | TPM_RIGHTBUTTON);
      if (id >= kMenuFirst && id < kMenuFirst + int(entries.size())) {
        ApplyBandMenu(r->set.bands, t.bandCount, t.column, t.firstSel, t.lastSel, entries[id - kMenuFirst].value);
        InvalidateRect(w, nullptr, FALSE);
      }
      break;
    }
    case WM_LBUTTONDBLCLK:
      if (HitCell(w, *r, x, y, column, row)) OpenEdit(w, *r, column, row);
      break;
  }
  return 0;
}

void OnScroll(HWND w, int bar, WPARAM wp) {
  ZoomPlayInfo* r = Record(w);
  if (!r || bar != SB_VERT) return;
  BandTableState& t = r->bandTable;
  const int max = std::max(0, t.bandCount - t.visibleRows);
  switch (LOWORD(wp)) {
    case SB_LINEUP: case SB_PAGEUP: t.firstRow = std::max(0, t.firstRow - 1); break;
    case SB_LINEDOWN: case SB_PAGEDOWN: t.firstRow = std::min(max, t.firstRow + 1); break;
    case SB_THUMBPOSITION: t.firstRow = std::clamp<int32_t>(HIWORD(wp), 0, max), t.firstSel = t.lastSel = 0; break;
    case SB_THUMBTRACK: SetScrollPos(w, SB_VERT, HIWORD(wp), TRUE); return;
    default: return;
  }
  SetScrollPos(w, SB_VERT, t.firstRow, TRUE);
  InvalidateRect(w, nullptr, FALSE);
}

void OnSize(HWND w, int, int) {
  if (ZoomPlayInfo* r = Record(w)) Measure(w, *r);
}

LRESULT OnCreate(HWND w, UINT, WPARAM, LPARAM) {
  winskel::BindState(w, nullptr);
  SetWindowLongPtrA(w, kLongFont, 0);
  return 0;
}

const winskel::Row kRows[] = {
    {ZBT_SETRECORD, ZBT_SETRECORD, OnSetRecord},
    {WM_LBUTTONDBLCLK, WM_RBUTTONUP, OnMouse},  // with the double click and the right button's release
};
const winskel::WindowClass kTable = winskel::WithRows(
    kRows, {.fontPlace = kLongFont, .redrawOnEnable = true, .dlgCode = DLGC_WANTALLKEYS, .paint = Paint,
            .throughBitmap = true, .onSize = OnSize, .onScroll = OnScroll, .onCreate = OnCreate, .onMouse = OnMouse});

LRESULT CALLBACK TableProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kTable, w, msg, wp, lp); }

// ---- FREQSETUP ------------------------------------------------------------------------------------

struct FreqSetup {
  ZoomPlayInfo* record;
  ZoomBand saved[kBands];
};

void Restore(FreqSetup& s) {
  for (int b = 0; b < s.record->set.maxBand && b < kBands; ++b) s.record->set.bands[b] = s.saved[b];
}

void Init(HWND d, FreqSetup& s) {
  for (int b = 0; b < kBands; ++b) s.saved[b] = s.record->set.bands[b];
  HWND table = GetDlgItem(d, IDC_BANDTABLE);
  SendMessageA(table, WM_SETFONT, reinterpret_cast<WPARAM>(SharedFont(0)), 0);
  SendMessageA(table, ZBT_SETRECORD, reinterpret_cast<WPARAM>(s.record), 0);
  PaneUtilPlaceDialogOver(d, GetParent(d));
}

INT_PTR Command(HWND d, FreqSetup& s, int id, int) {
  switch (id) {
    case IDOK: EndDialog(d, IDOK); return TRUE;
    case IDCANCEL:
      Restore(s);
      EndDialog(d, IDCANCEL);
      return TRUE;
    case IDC_FREQHELP: ZoomPlayShowHelp(*s.record, 10007); return TRUE;
    default: return FALSE;
  }
}

// The close box is a Cancel: the edits made before it are taken back too.
INT_PTR CloseBox(HWND d, FreqSetup& s) {
  Restore(s);
  EndDialog(d, IDCANCEL);
  return TRUE;
}

const winskel::DialogClass<FreqSetup> kFreqSetup{.init = Init, .command = Command, .close = CloseBox};

INT_PTR CALLBACK FreqSetupProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) { return winskel::DialogDispatch(kFreqSetup, d, msg, wp, lp); }

}  // namespace

void RegisterBandTable(HINSTANCE inst) {
  RegisterChildClass(inst, kClass, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC, BLACK_BRUSH, TableProc);
}

INT_PTR FreqSetupDialog(HWND owner, ZoomPlayInfo* r) {
  if (!r) return IDCANCEL;
  FreqSetup s{r, {}};
  const INT_PTR answer = winskel::RunModalDialog(Module(), "FREQSETUP", owner, FreqSetupProc, reinterpret_cast<LPARAM>(&s));
  return answer == IDOK ? 1 : 2;
}

}  // namespace loupe
