// The main window's children placed for its client size (the pure layout of layout.cpp
// applied), the splitter drops, the full view, the layout switch and the font sizes.
#include <windows.h>

#include <cstring>
#include <initializer_list>

#include "app/somnara/mainwindow/layout.h"
#include "app/somnara/mainwindow/panels.h"
#include "paneutil.h"
#include "resources/somnara/somnara_res.h"
#include "widgetry.h"

namespace somnara {

namespace {

constexpr int kStatusBar = IDC_STATUSBAR;

int StatusHeight(HWND w) {
  RECT r{};
  if (HWND bar = GetDlgItem(w, kStatusBar)) GetClientRect(bar, &r);
  return r.bottom - r.top;
}

void ClientSize(HWND w, int* width, int* height) {
  RECT cr{};
  GetClientRect(w, &cr);
  *width = cr.right;
  *height = cr.bottom;
}

void SetFont(HWND w, int id, HFONT f) {
  if (HWND c = GetDlgItem(w, id)) SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
}

// The widest text a field shows: the page clock and the cursor time of the bottom row and the
// recording date of the header row keep the widths of their layout, and a large font (or a
// stand-in for Times New Roman wider than the face they were made for) can be wider than they
// are. Such a field takes the largest of the smaller fonts of its kind in which its widest text
// fits, so that it never shows a cut time ("2:30:00.00" for "22:30:00.000") or a cut date
// ("2026/12/1" for "2026/12/15").
void SetFittingFont(HWND w, const HFONT (&fonts)[kFontSizes], int id, int size, const char* widest) {
  HWND c = GetDlgItem(w, id);
  if (!c) return;
  RECT r{};
  GetClientRect(c, &r);
  HFONT chosen = fonts[size];
  if (HDC dc = GetDC(c)) {
    for (int k = size; k < kFontSizes; ++k) {
      chosen = fonts[k];
      HGDIOBJ old = SelectObject(dc, chosen);
      SIZE e{};
      const bool measured = GetTextExtentPoint32A(dc, widest, static_cast<int>(std::strlen(widest)), &e) != 0;
      SelectObject(dc, old);
      if (!measured || e.cx + 4 <= r.right) break;  // two pixels of room on either side
    }
    ReleaseDC(c, dc);
  }
  SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), TRUE);
}

// The page length for the layout and full view in use, then the list, the span and the layout.
void ApplyPageLength(PlateRecord* rec) {
  PageTimeListFill(rec);
  // The span reaches the recording control and the monitor with the page feed.
  if (rec->hub) RECORDHUBSetInfo(rec->hub, RHINFO_PAGE_SECONDS, 0, rec->pageLength);
}

}  // namespace

void PlateLayout(HWND w, PlateRecord* rec, int width, int height) {
  SmallWindowInputs sw{width, height, GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN),
                       GetSystemMetrics(SM_CYMENU), rec->s.minFullViewSw, rec->fullViewToggle};
  rec->smallWindow = SmallWindow(sw, &rec->fullView);
  LayoutInputs in{};
  in.width = width;
  in.height = height;
  in.topRow = rec->topRow;
  in.bottomRow = rec->bottomRow;
  in.statusHeight = StatusHeight(w);
  in.screenWidth = GetSystemMetrics(SM_CXFULLSCREEN);
  in.layoutType = rec->s.layoutType;
  in.fullView = rec->fullView;
  in.viewHeight = rec->s.viewHeight;
  in.splitWidth = rec->s.splitWidth;
  in.viewHeight1 = rec->s.viewHeight1;
  in.splitWidth1 = rec->s.splitWidth1;
  // The tabs of the plug-ins in use (the settings' counts bound the lists as they fill).
  in.trendOptionN = rec->aTabCount;
  in.analyOptionN = rec->bTabCount;
  in.fitPaperWidth = rec->s.fitPaperWidth;
  in.crtWidth = rec->s.crtWidth;
  in.sidePanel = rec->sidePanel >= 0;
  Place places[64];
  const size_t n = ComputeLayout(in, places, 64);
  for (size_t i = 0; i < n && i < 64; ++i) {
    const Place& p = places[i];
    HWND c = p.id == kPlaceSidePanel ? SidePanelWindow(rec)
             : p.id == kPlaceAnalysis ? AnalysisWindow(rec)
                                      : GetDlgItem(w, p.id);
    if (!c) continue;  // a panel that could not be made, a slot without a window
    if (p.shown) {
      SetWindowPos(c, nullptr, p.x, p.y, p.w, p.h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      if (p.limitHigh) SendMessageA(c, CBD_SETLIMITS, 0, MAKELPARAM(p.limitLow, p.limitHigh));
      if (p.id == kPlaceSidePanel) InvalidateRect(c, nullptr, TRUE);
    } else {
      ShowWindow(c, SW_HIDE);
    }
  }
  SetTimer(w, kPageRequestTimer, static_cast<UINT>(rec->s.pageRequestTime), nullptr);
}

void PlateOnSize(HWND w, PlateRecord* rec, int width, int height) {
  if (HWND bar = GetDlgItem(w, kStatusBar)) {
    SendMessageA(bar, WM_SIZE, 0, MAKELPARAM(width, height));
    StatusBarResize(bar, width);
  }
  PlateLayout(w, rec, width, height);
  PlateShowHeader(w, rec);
}

void PlateSetFontSize(HWND w, PlateRecord* rec, int size) {
  // The fonts and the panel templates exist for four sizes: another size counts as 1.
  if (size < 0 || size >= kFontSizes) size = 1;
  HMENU menu = GetMenu(w);
  CheckMenuItem(menu, CMD_FONT_LARGE + rec->s.fontSize, MF_BYCOMMAND | MF_UNCHECKED);
  rec->s.fontSize = static_cast<int16_t>(size);
  CheckMenuItem(menu, CMD_FONT_LARGE + size, MF_BYCOMMAND | MF_CHECKED);
  const int32_t side = rec->sidePanel, analysis = rec->analysisPanel;
  SidePanelSelect(w, rec, -1);
  AnalysisPanelSelect(w, rec, -1);
  const int t = static_cast<int>(PaneUtilSharedFont(PANEFONT_HEIGHT, 0));
  rec->topRow = rec->bottomRow = RowHeightForFontSize(size, t);
  HFONT mincho = rec->minchoFonts[size], times = rec->timesFonts[size];
  for (int id : {IDC_LIST, IDC_OPEN, IDC_CLOSE, IDC_RECORDNAME, IDC_HEADER_DATE, IDC_HEADER_NAME, IDC_EXIT,
                 IDC_SIDETAB_FIRST, IDC_SIDETAB_MONTAGE, IDC_SIDETAB_EVENTS})
    SetFont(w, id, mincho);
  for (int i = 0; i < rec->aTabCount && i < kPanelTabs; ++i) SetFont(w, IDC_SIDETAB_A_FIRST + i, mincho);
  for (int i = 0; i < rec->bTabCount && i < kPanelTabs; ++i) SetFont(w, IDC_ANALYSISTAB_FIRST + i, mincho);
  for (int id : {IDC_MONITOR, IDC_FILTER, IDC_EPOCH, IDC_PAGECLOCK, IDC_CURSORTIME, IDC_FULL, IDC_MONTAGE_TOTAL,
                 IDC_MONTAGE_EEG, IDC_MONTAGE_RESP, IDC_PAGELENGTH, IDC_MAGNIFY})
    SetFont(w, id, times);
  // Laid out for the client as it is: one pixel more in each direction would leave the rows,
  // the monitor and the message field a pixel outside the client until the next resize.
  int width, height;
  ClientSize(w, &width, &height);
  PlateOnSize(w, rec, width, height);
  SetFittingFont(w, rec->timesFonts, IDC_PAGECLOCK, size, "T00:00:00");
  SetFittingFont(w, rec->timesFonts, IDC_CURSORTIME, size, "T00:00:00.000");
  SetFittingFont(w, rec->minchoFonts, IDC_HEADER_DATE, size, "0000/00/00");
  SidePanelSelect(w, rec, side);
  AnalysisPanelSelect(w, rec, analysis);
}

void PlateSplitterDrop(HWND w, PlateRecord* rec, int bar) {
  int width, height;
  ClientSize(w, &width, &height);
  const int32_t p = static_cast<int32_t>(SendMessageA(GetDlgItem(w, bar), CBD_GETPOS, 0, 0));
  if (SplitterDrop(rec->s.layoutType, static_cast<uint16_t>(bar), p, width, height, StatusHeight(w), &rec->s.viewHeight,
                   &rec->s.splitWidth, &rec->s.viewHeight1, &rec->s.splitWidth1))
    PlateLayout(w, rec, width, height);
}

void PlateToggleFullView(HWND w, PlateRecord* rec) {
  SetFocus(w);
  rec->fullViewToggle = !rec->fullViewToggle;
  rec->fullView = rec->fullViewToggle;
  if (rec->s.layoutType == 1) rec->pageLength = rec->fullView ? rec->pageLength * 2 : rec->pageLength / 2;
  if (rec->pageLength < 1) rec->pageLength = 1;  // never a page of no length to divide by
  ApplyPageLength(rec);
  int width, height;
  ClientSize(w, &width, &height);
  PlateLayout(w, rec, width, height);  // the client as it is, as after a font size
  PlateShowHeader(w, rec);
}

void PlateSwitchLayout(HWND w, PlateRecord* rec, int16_t layoutType) {
  if (rec->s.layoutType == layoutType) {
    MessageBeep(0);
    return;
  }
  rec->s.layoutType = layoutType;
  if (layoutType == 1 && !rec->fullView && rec->pageLength > 300) rec->pageLength = 300;
  ApplyPageLength(rec);
  int width, height;
  ClientSize(w, &width, &height);
  PlateLayout(w, rec, width, height);
  PlateShowHeader(w, rec);
}

}  // namespace somnara
