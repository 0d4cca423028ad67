// The set-up panel (the right of the plug-in window: the main component, the result table, two
// switches and the band set-up) and its result table NVIEWZOOMRESULT, whose click picks the
// band that the wave view and the graph show.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "paneutil.h"
#include "platform/winskel/dialogskel.h"
#include "platform/winskel/fonts.h"
#include "platform/winskel/winskel.h"
#include "plugins/loupeplot/loupeplot.h"
#include "plugins/loupeplot/viewkit.h"
#include "resources/loupeplot/loupeplot_res.h"
#include "widgetry.h"

namespace loupe {

namespace {

// Draws the band results as a table, lets a click choose the shown band, and runs the dialog
// around that table. Table and panel hold no results of their own: both read the plug-in's
// ZoomPlayInfo, which the panel binds to the table while it initialises. A click writes shownBand
// into that record and posts ZRN_BANDCLICKED to the panel, which calls ZoomPlayShowResults. In the
// other direction ZSP_REFRESH makes the panel rewrite its texts from the record and invalidate the
// table. Table handlers that need the record do nothing until it is bound.
constexpr char kClass[] = "NVIEWZOOMRESULT";

// ---- the result table -----------------------------------------------------------------------------

ZoomPlayInfo* TableRecord(HWND w) { return winskel::StateOf<ZoomPlayInfo>(w); }
HFONT Font(HWND w) { return reinterpret_cast<HFONT>(GetWindowLongPtrA(w, kLongFont)); }

// The fill takes in the whole rectangle passed, so the callers leave out the last pixel of each
// cell to keep a grid line. Vertical centring works only together with DT_SINGLELINE, and
// DT_NOPREFIX keeps an ampersand in a band label as a plain character.
void Cell(HDC dc, RECT r, const std::string& t, COLORREF fill, COLORREF ink) {
  HBRUSH b = CreateSolidBrush(fill);
  FillRect(dc, &r, b);
  DeleteObject(b);
  SetTextColor(dc, ink);
  DrawTextA(dc, t.c_str(), static_cast<int>(t.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// Works in two passes: the row texts are collected and measured first, because the column places
// and the label font depend on the widest of them, and only then are the cells drawn. The black
// ground painted at the start shows through the gaps between cells as the grid.
void PaintTable(HWND w, HDC dc) {
  RECT rc;
  GetClientRect(w, &rc);
  FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ZoomPlayInfo* r = TableRecord(w);
  if (!r) return;
  InflateRect(&rc, -FrameWidth(w), -FrameWidth(w));
  ResultTableState& t = r->resultTable;
  // The inner height is shared by seven rows, the heading and six bands, and one pixel of each row
  // is its grid line. An inner height of 140 gives a rowHeight of 19 and a step h of 20. The lower
  // bound of 1 keeps the step positive in a tiny window.
  t.rowHeight = std::max<int32_t>(1, (rc.bottom - rc.top) / 7 - 1);
  const int h = t.rowHeight + 1, W = rc.right - rc.left;
  HGDIOBJ old = Font(w) ? SelectObject(dc, Font(w)) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  const COLORREF blue = RGB(160, 200, 240), white = RGB(255, 255, 255), yellow = RGB(255, 255, 0);
  const int type = r->set.meanSDType;
  struct RowTexts {
    std::string label, count, freq, amp;
  };
  std::vector<RowTexts> rows;
  // The table may be scrolled, so line i shows band firstRow + i; the break keeps the index inside
  // the bands array.
  for (int i = 0; i < t.visibleRows; ++i) {
    const int b = t.firstRow + i;
    if (b >= kBands) break;
    const ZoomBand& z = r->set.bands[b];
    RowTexts row{z.label, std::to_string(z.waveCount), "---", "---"};
    // A band without waves has no mean to show and keeps the dashes, as does a display type other
    // than 0 and 1.
    if (z.waveCount > 0 && (type == 0 || type == 1)) {
      row.freq = FreqText(type, z.freqMean, z.freqSD);
      row.amp = AmpText(type, z.ampMean, z.ampSD, "%3.2f");
    }
    rows.push_back(row);
  }
  // The band column as wide as its longest label where the value columns can spare it, else
  // the labels in a smaller font (five sixths, then two thirds of the table's).
  auto width = [&](const std::string& text) {
    // Four pixels of margin are part of every width: a text of 30 pixels asks for 34.
    SIZE s{};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &s);
    return int(s.cx) + 4;
  };
  int labelNeed = width("Band"), valueNeed = std::max(width("Freq."), width("Amp."));
  for (const RowTexts& row : rows) {
    labelNeed = std::max(labelNeed, width(row.label));
    valueNeed = std::max({valueNeed, width(row.freq), width(row.amp)});
  }
  const ResultColumns c = PlaceResultColumns(rc.left, W, labelNeed, valueNeed);
  HFONT labelFont = nullptr;
  // Each step scales the table's own font, since that is selected again before the next round; 67
  // is therefore not applied on top of 83. With 50 pixels free, a label text of 66 needs 70 at
  // full size, about 59 at the first step and about 48 at the second. If even that is too wide,
  // the smaller font stays and the columns do not move.
  for (int percent : {83, 67}) {
    if (c.labelFits || labelNeed <= c.x2 - c.x1 - 1) break;
    HFONT next = winskel::ScaledFont(dc, percent);
    if (!next) break;
    if (labelFont) DeleteObject(labelFont);
    labelFont = next;
    HGDIOBJ keep = SelectObject(dc, labelFont);
    labelNeed = width("Band");
    for (const RowTexts& row : rows) labelNeed = std::max(labelNeed, width(row.label));
    SelectObject(dc, keep);
  }
  // Draws one line of the table, heading or band. Only the first cell uses the reduced label font,
  // and the previous font is put back before the values are drawn. That also leaves labelFont
  // unselected, as it must be when it is deleted at the end.
  auto columns = [&](int y, const std::string& a, const std::string& b, const std::string& f, const std::string& d,
                     COLORREF fa, COLORREF fb, COLORREF fc, COLORREF inkB) {
    HGDIOBJ keep = labelFont ? SelectObject(dc, labelFont) : nullptr;
    Cell(dc, RECT{c.x1, y, c.x2 - 1, y + h - 1}, a, fa, 0);
    if (keep) SelectObject(dc, keep);
    Cell(dc, RECT{c.x2, y, c.x3 - 1, y + h - 1}, b, fb, inkB);
    Cell(dc, RECT{c.x3, y, c.x3 + c.half - 1, y + h - 1}, f, fc, 0);
    Cell(dc, RECT{c.x3 + c.half, y, rc.right - 1, y + h - 1}, d, fc, 0);
  };
  columns(rc.top, "Band", "n", "Freq.", "Amp.", blue, blue, blue, 0);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int b = t.firstRow + int(i);
    const ZoomBand& z = r->set.bands[b];
    // Red ink on the count marks the main component, yellow value cells the band now shown; one
    // row can carry both marks. A main band without waves is not marked.
    const bool main = b == r->mainBand && z.waveCount > 0;
    columns(rc.top + int(i + 1) * h, rows[i].label, rows[i].count, rows[i].freq, rows[i].amp, blue, white,
            b == r->shownBand ? yellow : white, main ? RGB(255, 0, 0) : RGB(0, 0, 0));
  }
  if (labelFont) DeleteObject(labelFont);
  if (old) SelectObject(dc, old);
}

// Returns the band under y counted from 1, so that 0 can mean none: the heading, the frame or a
// place below the last row. With an inner height of 140 and six visible rows, heading and rows are
// 20 high each; 45 pixels below the inner top gives k = (45 - 20) / 20 = 1, hence firstRow + 2.
int HitRow(HWND w, const ZoomPlayInfo& r, int y) {
  RECT rc;
  GetClientRect(w, &rc);
  InflateRect(&rc, -FrameWidth(w), -FrameWidth(w));
  const int h = (rc.bottom - rc.top) / 7;
  int row = 0;
  if (h > 0 && y >= rc.top + h) {
    const int body = std::max(1, int(rc.bottom - rc.top - h) / std::max(1, int(r.resultTable.visibleRows)));
    const int k = (y - rc.top - h) / body;
    if (k < r.resultTable.visibleRows) row = r.resultTable.firstRow + k + 1;
  }
  char line[48];
  std::snprintf(line, sizeof line, "Sel=%i %i", row, y);
  PaneUtilDebugText(line);
  return row >= 1 && row <= kBands ? row : 0;
}

LRESULT OnMouse(HWND w, UINT msg, WPARAM, LPARAM lp) {
  ZoomPlayInfo* r = TableRecord(w);
  if (!r) return 0;
  ResultTableState& t = r->resultTable;
  // The cast keeps the sign: while the mouse is captured it can be above the window, and 0xFFFB
  // must read as -5, not as 65531.
  const int y = static_cast<int16_t>(HIWORD(lp));
  if (msg == WM_LBUTTONDOWN) {
    SetFocus(w);
    const int row = HitRow(w, *r, y);
    if (!row) return 0;
    t.pressed = 1;
    t.hitRow = row;
    // The highlight moves already on the press; the owner hears of the choice only on release.
    r->shownBand = row - 1;
    InvalidateRect(w, nullptr, FALSE);
    SetCapture(w);
  } else if (msg == WM_LBUTTONUP) {
    ReleaseCapture();
    const int row = HitRow(w, *r, y);
    // The row under the release counts, even if the press was on another one. Without a press that
    // began on a row nothing is chosen, and pressed is cleared in either case.
    if (row && t.pressed) {
      t.hitRow = row;
      r->shownBand = row - 1;
      InvalidateRect(w, nullptr, FALSE);
      winskel::NotifyCommand(winskel::OwnerOf(w), w, GetWindowWord(w, kWordId), ZRN_BANDCLICKED, winskel::Delivery::Post);
    }
    t.pressed = 0;
  }
  return 0;
}

LRESULT OnTableMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == ZRT_SETRECORD) {
    winskel::BindState(w, reinterpret_cast<void*>(wp));
  } else if (msg == ZRT_ATTACH) {
    winskel::BindOwner(w, reinterpret_cast<HWND>(wp));
    SetWindowWord(w, kWordId, static_cast<WORD>(lp));
  }
  return 0;
}

LRESULT OnCreate(HWND w, UINT, WPARAM, LPARAM lp) {
  return winskel::ListWndOnCreate(w, reinterpret_cast<const CREATESTRUCTA*>(lp));
}

// Sets how many bands fit and the scroll range that follows: with four of six bands visible,
// firstRow may run from 0 to 2. When all fit, the table goes back to the first band and the empty
// range 0 to 0 hides the scroll bar.
void OnSize(HWND w, int, int cy) {
  ZoomPlayInfo* r = TableRecord(w);
  if (!r) return;
  ResultTableState& t = r->resultTable;
  t.rowHeight = MeasureFont(w, Font(w)).height + 3;
  t.visibleRows = std::clamp<int32_t>((cy - 2 * FrameWidth(w)) / t.rowHeight, 1, kBands);
  if (t.visibleRows < kBands) {
    SetScrollRange(w, SB_VERT, 0, kBands - t.visibleRows, TRUE);
  } else {
    t.firstRow = 0;
    SetScrollRange(w, SB_VERT, 0, 0, TRUE);
  }
}

// A page step moves by one row, just like a line step. Dragging the thumb moves only the thumb;
// the rows follow when it is released.
void OnScroll(HWND w, int bar, WPARAM wp) {
  ZoomPlayInfo* r = TableRecord(w);
  if (!r || bar != SB_VERT) return;
  ResultTableState& t = r->resultTable;
  const int max = std::max(0, kBands - int(t.visibleRows));
  switch (LOWORD(wp)) {
    case SB_LINEUP: case SB_PAGEUP: t.firstRow = std::max(0, t.firstRow - 1); break;
    case SB_LINEDOWN: case SB_PAGEDOWN: t.firstRow = std::min(max, t.firstRow + 1); break;
    case SB_THUMBPOSITION: t.firstRow = std::clamp<int32_t>(HIWORD(wp), 0, max), t.hitRow = 0; break;
    case SB_THUMBTRACK: SetScrollPos(w, SB_VERT, HIWORD(wp), TRUE); return;
    default: return;
  }
  SetScrollPos(w, SB_VERT, t.firstRow, TRUE);
  InvalidateRect(w, nullptr, FALSE);
}

// Each entry covers a range of messages from first to last, so the button press and release share
// OnMouse, and the two ZRT messages share OnTableMessage.
const winskel::Row kTableRows[] = {
    {WM_CREATE, WM_CREATE, OnCreate},
    {WM_MOUSEMOVE, WM_MOUSEMOVE, winskel::Ignore},
    {WM_LBUTTONDOWN, WM_LBUTTONUP, OnMouse},
    {ZRT_SETRECORD, ZRT_ATTACH, OnTableMessage},
};
// The record belongs to the plug-in window: the table never frees it.
const winskel::WindowClass kTable = winskel::WithRows(
    kTableRows, {.fontPlace = kLongFont, .redrawOnEnable = true, .dlgCode = DLGC_WANTALLKEYS, .paint = PaintTable,
                 .throughBitmap = true, .onSize = OnSize, .onScroll = OnScroll});

LRESULT CALLBACK TableProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kTable, w, msg, wp, lp); }

// ---- the panel ------------------------------------------------------------------------------------

ZoomPlayInfo* PanelRecord(HWND d) { return PlayInfo(GetParent(d)); }

void RefreshPanel(HWND d, ZoomPlayInfo& r) {
  winskel::BoxSet(d, IDC_SHOWMEASURE, r.set.showMeasure != 0);
  winskel::BoxSet(d, IDC_AUTOGRAPHHIDE, r.set.autoGraphHide != 0);
  // The range test on mainBand also guards the index into the bands below; its start value of -1
  // gives the dashes.
  if (!r.recordingState || r.mainBand < 0 || r.mainBand >= kBands) {
    SetDlgItemTextA(d, IDC_MAINLABEL, "---");
    SetDlgItemTextA(d, IDC_MAINFREQ, "");
    SetDlgItemTextA(d, IDC_MAINAMP, "");
  } else {
    SetDlgItemTextA(d, IDC_MAINLABEL, r.set.bands[r.mainBand].label);
    const int type = r.set.meanSDType;
    if (type == 0 || type == 1) {
      SetDlgItemTextA(d, IDC_MAINFREQ, FreqText(type, r.mainFreqMean, r.mainFreqSD).c_str());
      SetDlgItemTextA(d, IDC_MAINAMP, AmpText(type, r.mainAmpMean, r.mainAmpSD, "%3.2f").c_str());
    }
  }
  // The table reads the same record, so a repaint is all it needs to show new results.
  InvalidateRect(GetDlgItem(d, IDC_RESULTTABLE), nullptr, FALSE);
}

// The panel keeps its own message switch, under the dialog guard.
INT_PTR PanelMessage(HWND d, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) {
    ZoomPlayInfo* r = PanelRecord(d);
    HWND label = GetDlgItem(d, IDC_MAINLABEL);
    SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(SharedFont(12)), 0);
    SendMessageA(label, CST_SETTEXTCOLOR, 0, RGB(255, 0, 0));
    for (int id : {IDC_MAINFREQ, IDC_MAINAMP}) SendDlgItemMessageA(d, id, WM_SETFONT, reinterpret_cast<WPARAM>(SharedFont(0)), 0);
    HWND table = GetDlgItem(d, IDC_RESULTTABLE);
    // The record has to be bound before the WM_SIZE sent below. The table was created before
    // WM_INITDIALOG, when OnSize had no record and returned early, so without this second size
    // message its visible rows and scroll range would not be worked out.
    SendMessageA(table, ZRT_SETRECORD, reinterpret_cast<WPARAM>(r), 0);
    SendMessageA(table, ZRT_ATTACH, reinterpret_cast<WPARAM>(d), IDC_RESULTTABLE);
    RECT rc;
    GetClientRect(table, &rc);
    SendMessageA(table, WM_SIZE, 0, MAKELPARAM(rc.right, rc.bottom));
    if (r) RefreshPanel(d, *r);
    return TRUE;
  }
  ZoomPlayInfo* r = PanelRecord(d);
  if (!r) return FALSE;
  if (msg == ZSP_REFRESH) {
    RefreshPanel(d, *r);
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  HWND plugin = GetParent(d);
  switch (LOWORD(wp)) {
    case IDC_SHOWMEASURE:
      r->set.showMeasure = winskel::BoxChecked(d, IDC_SHOWMEASURE) ? 1 : 0;
      // The views must have the new switch before the wave view is told to redraw all its
      // pictures.
      ZoomPlayPushSettings(plugin, *r);
      SendDlgItemMessageA(plugin, kIdWave, ZWV_REDRAW, 0, 0);
      return TRUE;
    case IDC_AUTOGRAPHHIDE: {
      r->set.autoGraphHide = winskel::BoxChecked(d, IDC_AUTOGRAPHHIDE) ? 1 : 0;
      RECT rc;
      GetClientRect(plugin, &rc);
      // The hide switch affects the arrangement of the children, so the layout is run again at the
      // unchanged client size.
      ZoomPlayLayout(plugin, *r, rc.right, rc.bottom);
      InvalidateRect(plugin, nullptr, TRUE);
      return TRUE;
    }
    case IDC_FREQSETUP:
      // Any result but 1 leaves without a notice. The notice is posted, so the plug-in window acts
      // on the changed bands only after this handler has returned.
      if (FreqSetupDialog(plugin, r) == 1) winskel::NotifyParent(d, ZSN_BANDSCHANGED, winskel::Delivery::Post);
      return TRUE;
    case IDC_PANELHELP: ZoomPlayShowHelp(*r, 0); return TRUE;
    case IDC_RESULTTABLE:
      // The notice carries no row: the table stored shownBand in the record before posting it.
      if (HIWORD(wp) == ZRN_BANDCLICKED) ZoomPlayShowResults(plugin, *r, false);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// Has to run before CreateSetupPanel, because Windows can create the dialog's table control only
// from a registered class.
void RegisterResultTable(HINSTANCE inst) {
  RegisterChildClass(inst, kClass, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC | CS_PARENTDC, LTGRAY_BRUSH, TableProc);
}

HWND CreateSetupPanel(HWND plugin) {
  // Both measures must be reached: a 1280 by 720 screen is wide enough but too low, and gets
  // SETUPDLG2.
  const bool large = GetSystemMetrics(SM_CXSCREEN) >= 1024 && GetSystemMetrics(SM_CYSCREEN) >= 768;
  HWND d = CreateDialogParamA(Module(), large ? "SETUPDLG1" : "SETUPDLG2", plugin, winskel::GuardedDialogProc<PanelMessage>, 0);
  if (d) ShowWindow(d, SW_SHOW);
  return d;
}

}  // namespace loupe
