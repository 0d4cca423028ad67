// The two channel grids of the export setups as one window class procedure: the text export's
// (PSGTXCONVTABLE, every channel of the recording with its output flag, scale and polarity)
// and the cut-out's (PSGWAVEOUTTABLE, the display channels with their cut-out flag).
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "app/somnara/export/cutout.h"
#include "app/somnara/export/exportgrid.h"
#include "app/somnara/export/exportsetup.h"
#include "app/somnara/mainwindow/skeleton.h"
#include "app/somnara/viewer.h"
#include "platform/winskel/winskel.h"
#include "widgetry.h"

namespace somnara {

namespace {

constexpr COLORREF kGreen = RGB(192, 220, 192), kWhite = RGB(255, 255, 255), kYellow = RGB(255, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0), kGrey = RGB(128, 128, 128), kBlack = RGB(0, 0, 0);

GridKind KindOf(HWND w) {
  char name[32] = {};
  GetClassNameA(w, name, sizeof name);
  return lstrcmpiA(name, kCutGridClass) == 0 ? GridKind::CutOut : GridKind::Text;
}

PlateRecord* RecOf(HWND w) { return reinterpret_cast<PlateRecord*>(GetWindowLongPtrA(w, 0)); }
HFONT FontOf(HWND w) { return reinterpret_cast<HFONT>(GetWindowLongPtrA(w, 8)); }

GridState& GridOf(PlateRecord* rec, GridKind kind) {
  return kind == GridKind::Text ? rec->textExport.grid : rec->cutOut.grid;
}

int32_t RowCount(PlateRecord* rec, GridKind kind) {
  return kind == GridKind::Text ? rec->textExport.channels : rec->view.displayChannels;
}

int32_t BorderWidth(HWND w) { return (GetWindowLongA(w, GWL_STYLE) >> 8) & 0xF; }

GridFrame FrameOf(HWND w, const GridState& g) {
  RECT r;
  GetClientRect(w, &r);
  const int32_t b = BorderWidth(w);
  return GridFrame{r.left + b, r.top + b, r.right - b, r.bottom - b, g.rowHeight, g.visibleRows};
}

int32_t FontHeight(HWND w) {
  TEXTMETRICA tm;
  winskel::FontMetrics(w, FontOf(w) ? FontOf(w) : GetStockObject(DEFAULT_GUI_FONT), &tm);
  return tm.tmHeight;
}

// Row height and visible rows from the window's height; the attach counts one pixel more.
void Measure(HWND w, PlateRecord* rec, GridKind kind, int32_t extra) {
  GridState& g = GridOf(rec, kind);
  g.rowHeight = FontHeight(w) + 4;
  RECT r;
  GetClientRect(w, &r);
  g.visibleRows = GridVisibleRows(RowCount(rec, kind), r.bottom - r.top - 2 * BorderWidth(w) + extra, g.rowHeight);
}

void SetScrollRange(HWND w, PlateRecord* rec, GridKind kind) {
  GridState& g = GridOf(rec, kind);
  const int32_t top = GridScrollMax(RowCount(rec, kind), g.visibleRows);
  if (g.firstRow > top) g.firstRow = top;
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_POS | SIF_DISABLENOSCROLL, 0, top, 0, g.firstRow, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
}

void Attach(HWND w, PlateRecord* rec) {
  const GridKind kind = KindOf(w);
  SetWindowLongPtrA(w, 0, reinterpret_cast<LONG_PTR>(rec));
  if (!rec) return;
  if (kind == GridKind::Text) {
    FillExportEntries(rec->hub, rec->s.polarity, &rec->textExport);
  } else {
    ViewChannel* pattern = rec->view.Pattern();
    for (int32_t j = 0; j < rec->view.displayChannels && j < kViewChannels; ++j)
      pattern[j].cutOut = CutOutPreset(pattern[j].type);
  }
  Measure(w, rec, kind, 1);
  SetScrollRange(w, rec, kind);
  InvalidateRect(w, nullptr, TRUE);
}

void Cell(HDC dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, COLORREF back, COLORREF ink, const char* text) {
  RECT r{x0, y0, x1 + 1, y1 + 1};
  HBRUSH b = CreateSolidBrush(back);
  FillRect(dc, &r, b);
  DeleteObject(b);
  SetTextColor(dc, ink);
  DrawTextA(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void Paint(HWND w, HDC dc) {
  PlateRecord* rec = RecOf(w);
  const GridKind kind = KindOf(w);
  RECT client;
  GetClientRect(w, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  HGDIOBJ oldFont = SelectObject(dc, FontOf(w) ? FontOf(w) : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  if (rec) {
    const GridState& g = GridOf(rec, kind);
    const GridFrame f = FrameOf(w, g);
    static const char* kTextHeads[] = {"Ch", "Label", "ON/OFF", "Type(Mag)", "Polarity"};
    static const char* kCutHeads[] = {"Ch", "Label", "ON/OFF"};
    const char* const* heads = kind == GridKind::Text ? kTextHeads : kCutHeads;
    const int32_t columns = GridColumns(kind), rows = RowCount(rec, kind);
    int32_t hy0, hy1;
    GridHeaderSpan(f, &hy0, &hy1);
    for (int32_t c = 0; c < columns; ++c) {
      int32_t x0, x1;
      GridColumnSpan(kind, f, c, &x0, &x1);
      Cell(dc, x0, hy0, x1, hy1, kGreen, kBlack, heads[c]);
    }
    for (int32_t k = 0; k < g.visibleRows; ++k) {
      const int32_t row = g.firstRow + k + 1, i = row - 1;
      int32_t y0, y1;
      GridRowSpan(f, k, &y0, &y1);
      char number[16];
      std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(row));
      for (int32_t c = 0; c < columns; ++c) {
        int32_t x0, x1;
        GridColumnSpan(kind, f, c, &x0, &x1);
        const bool selected = g.selColumn == c && c >= 2 && row >= g.selFirst && row <= g.selLast && g.selFirst > 0;
        COLORREF back = c == 0 ? kGreen : kWhite, ink = kBlack;
        const char* text = "---";
        if (kind == GridKind::Text) {
          const ExportChannel& e = rec->textExport.entries[i < kExportChannels ? i : 0];
          const bool inside = i < rows;
          switch (c) {
            case 0: text = number; break;
            case 1: text = e.label; if (!inside) ink = kGrey; break;
            case 2: text = OutputText(e.output); if (e.output == 1 && inside) ink = kRed; break;
            case 3: text = ScaleText(e.scale); break;
            case 4: text = PolarityText(e.polarity); break;
          }
          if (selected) back = kYellow;
        } else {
          const ViewChannel& vc = rec->view.Pattern()[i < kViewChannels ? i : 0];
          const bool off = vc.type <= 0;
          switch (c) {
            case 0: text = number; break;
            case 1: text = vc.label; break;
            case 2: text = OutputText(vc.cutOut); if (vc.cutOut == 1) ink = kRed; break;
          }
          if (c >= 1 && off) back = kGreen;
          else if (selected) back = kYellow;
        }
        Cell(dc, x0, y0, x1, y1, back, ink, text);
      }
    }
  }
  SelectObject(dc, oldFont);
  const LONG style = GetWindowLongA(w, GWL_STYLE);
  if (style & 3) DrawCustomRectBorder(w, dc, (style >> 1) & 1 ? 2 : 0, BorderWidth(w));
}

// The row (from 1) under a point, -1 over the header or below the rows.
int32_t RowAt(HWND w, const GridState& g, int32_t y) {
  const int32_t k = GridRowAt(FrameOf(w, g), y);
  return k < 0 ? -1 : g.firstRow + k + 1;
}

void Scroll(HWND w, PlateRecord* rec, GridKind kind, int32_t first, bool clear) {
  GridState& g = GridOf(rec, kind);
  g.firstRow = first;
  if (clear) g.selColumn = 0, g.selFirst = g.selLast = 0;
  SetScrollPos(w, SB_VERT, first, TRUE);
  InvalidateRect(w, nullptr, FALSE);
}

LRESULT OnAttach(HWND w, UINT, WPARAM wp, LPARAM) {
  Attach(w, reinterpret_cast<PlateRecord*>(wp));
  return 0;
}

LRESULT OnSize(HWND w, UINT, WPARAM, LPARAM) {
  if (PlateRecord* rec = RecOf(w)) {
    Measure(w, rec, KindOf(w), 0);
    SetScrollRange(w, rec, KindOf(w));
  }
  return 0;
}

// The rest of a grid's messages need the viewer's record.
LRESULT GridProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  PlateRecord* rec = RecOf(w);
  const GridKind kind = KindOf(w);
  if (!rec) return DefWindowProcA(w, msg, wp, lp);
  GridState& g = GridOf(rec, kind);
  const int32_t x = static_cast<int16_t>(LOWORD(lp)), y = static_cast<int16_t>(HIWORD(lp));
  switch (msg) {
    case WM_LBUTTONDOWN:
      SetFocus(w);
      if (GridPress(kind, g, GridColumnAt(kind, FrameOf(w, g), x), RowAt(w, g, y))) SetCapture(w);
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_MOUSEMOVE:
      if (g.drag) {
        GridMove(kind, g, GridColumnAt(kind, FrameOf(w, g), x), RowAt(w, g, y));
        InvalidateRect(w, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONUP:
      if (GridRelease(kind, g, GridColumnAt(kind, FrameOf(w, g), x), RowAt(w, g, y))) {
        ReleaseCapture();
        InvalidateRect(w, nullptr, FALSE);
      }
      return 0;
    case WM_RBUTTONUP: {
      GridMenuItem items[4];
      const int32_t n = GridMenu(kind, g, items, 4);
      HMENU menu = CreatePopupMenu();
      for (int32_t i = 0; i < n; ++i) AppendMenuA(menu, MF_STRING, items[i].id, items[i].text);
      POINT pt{x, y};
      ClientToScreen(w, &pt);
      TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, 0, w, nullptr);
      DestroyMenu(menu);
      return 0;
    }
    case WM_COMMAND:
      if (kind == GridKind::Text) GridApplyText(g, LOWORD(wp), &rec->textExport);
      else GridApplyCutOut(g, LOWORD(wp), rec->view.Pattern(), rec->view.displayChannels);
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_VSCROLL: {
      const int32_t code = LOWORD(wp);
      const int32_t top = GridScrollMax(RowCount(rec, kind), g.visibleRows);
      if (code == SB_THUMBTRACK) {
        SetScrollPos(w, SB_VERT, HIWORD(wp), TRUE);
      } else if (code <= SB_THUMBPOSITION) {
        Scroll(w, rec, kind, GridScrolled(g, top, code, HIWORD(wp)), code == SB_THUMBPOSITION);
      }
      SetFocus(w);
      return 0;
    }
    case WM_MOUSEWHEEL:
      if (kind != GridKind::Text) break;
      Scroll(w, rec, kind,
             GridWheeled(g, GridScrollMax(RowCount(rec, kind), g.visibleRows), static_cast<int16_t>(HIWORD(wp))), false);
      return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

const winskel::Row kGridRows[] = {
    {WM_USER + 100, WM_USER + 100, OnAttach},
    {WM_KEYDOWN, WM_KEYDOWN, winskel::Ignore},
    {WM_CHAR, WM_CHAR, winskel::Ignore},
    {WM_KILLFOCUS, WM_KILLFOCUS, winskel::Ignore},
    {WM_LBUTTONDBLCLK, WM_LBUTTONDBLCLK, winskel::Ignore},
    {WM_ERASEBKGND, WM_ERASEBKGND, winskel::AnswerTrue},  // the painter covers the grid
    {WM_SIZE, WM_SIZE, OnSize},
};

// The record in long 0 is the viewer's; the font lives in long 8 (the grids keep no owner).
const winskel::WindowClass kGridClass = winskel::WithRows(kGridRows, {.statePlace = winskel::kNoPlace, .fontPlace = 8,
    .redrawOnEnable = true, .dlgCode = DLGC_WANTALLKEYS, .paint = Paint, .fallback = GridProc});

LRESULT CALLBACK GridWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kGridClass, w, msg, wp, lp); }

}  // namespace

bool ExportRegisterClasses(HINSTANCE instance) {
  bool ok = true;
  for (const char* name : {kTextGridClass, kCutGridClass}) {
    WNDCLASSA probe;
    if (GetClassInfoA(instance, name, &probe)) continue;
    WindowClassSpec spec{name, GridWndProc, CS_HREDRAW | CS_VREDRAW, 16, nullptr, nullptr,
                         static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)), false};
    ok = RegisterWindowClass(instance, spec) != 0 && ok;
  }
  return ok;
}

}  // namespace somnara
