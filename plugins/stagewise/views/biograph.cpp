// NAUTOTBIOGRAPH: one trend record over the night inside the trend window. The graph is drawn
// once into a cached image and painted from it; the time cursor is drawn over the image and
// moved by restoring one column of it. The popup chooses the analysis type, the shared view
// span and the scale, and copies the graph as a picture or its data as text. TGM_DRAW draws
// the print variant into the caller's context. trendview.h decides the maps and the texts.
#include <windows.h>

#include <algorithm>

#include "paneutil.h"
#include "platform/winskel/winskel.h"
#include "plugins/stagewise/views/trendview.h"
#include "plugins/stagewise/views/viewmsgs.h"
#include "plugins/stagewise/views/viewsreg.h"
#include "plugins/stagewise/views/viewsupport.h"

namespace stagewise {

namespace {

using namespace views;

// The state of one graph window. OnSetInfo fills info and index, Metrics the text sizes and
// margins, and the mouse handlers the last three fields. The night record behind info is shared
// and is not released here; the image belongs to the window and goes with this struct.
struct BioWin {
  AUTOSTAGEINFO* info;
  int32_t index;
  int32_t cw, lh, LM, TM, BM;
  // Null means the next paint has to build it, so dropping it is how a change of the record
  // reaches the screen.
  HBITMAP image;
  DWORD pressTime;
  // 1 from a press on the time cursor until the button is released, else 0.
  int16_t drag;
  // The x where the cursor was last placed: the column DrawCursor restores from the image and
  // OnPress tests the mouse against.
  int32_t column;
  ~BioWin() { DropPicture(image); }
};

BioWin* Win(HWND w) { return winskel::StateOf<BioWin>(w); }

// Null until a record is set, and for an index outside 0..17, so callers test the result before
// they draw or change anything.
AUTOSTAGETREND* RecordOf(const BioWin& b) {
  return b.info && b.index >= 0 && b.index < kTrends ? &b.info->trend[b.index] : nullptr;
}

// The client rectangle moved by the border width, its size kept: a client of 300 by 100 with a
// border of 1 gives 1, 1, 301, 101.
RECT GraphRect(HWND w) {
  RECT rc;
  GetClientRect(w, &rc);
  const int b = BorderWidth(w);
  OffsetRect(&rc, b, b);
  return rc;
}

// The measures in which screen and print differ. DrawTrendGraph takes its margins and tick sizes
// from here, so one routine serves the window, the metafile and the report.
struct Look {
  bool print;
  int32_t cw, lh;              // the metrics of the drawing's font
  int32_t tickW, tickH;        // value tick length, hour tick height
  int32_t LM, TM, BM;
};

// The whole graph into dc over rect r (frame, title, legend, axes, ticks, grid, data).
void DrawTrendGraph(HDC dc, const AUTOSTAGEINFO& info, const AUTOSTAGETREND& t, const RECT& r, const Look& k,
                    bool background, bool runs, HFONT font) {
  HPEN pens[kTrendColours];
  for (int i = 0; i < kTrendColours; ++i) pens[i] = CreatePen(PS_SOLID, 1, t.Colour[i]);
  HPEN grid = CreatePen(PS_SOLID, 1, k.print ? 0x808080 : 0xE0E0E0);
  HPEN black = CreatePen(PS_SOLID, 1, 0);
  // Transparent text leaves the background and the grid lines visible between the letters.
  SetBkMode(dc, TRANSPARENT);
  SetROP2(dc, R2_COPYPEN);
  if (background) {
    Fill(dc, r.left, r.top, r.right + 1, r.bottom + 1, RGB(255, 255, 255));
    Fill(dc, r.left + k.LM, r.top + k.TM, r.right, r.bottom - k.BM, GetNearestColor(dc, 0xE9F2FF));
  }
  // Without a font the text is drawn in whatever font the context already has selected, as the
  // print variant does.
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  HGDIOBJ oldPen = SelectObject(dc, black);
  TrendAxes a{};
  if (k.print) {
    // Print axes fill the rectangle inside the margins. With r 0, 0, 1000, 500, LM 70 and TM and
    // BM 40, the origin is 70, 40, W is 930 and H is 419, which puts the time axis at y 459.
    a.x0 = r.left + k.LM, a.y0 = r.top + k.TM;
    a.W = (r.right - r.left) - k.LM, a.H = (r.bottom - r.top) - k.TM - k.BM - 1;
    a.right = r.right;
  } else {
    a = TrendScreenAxes(r.left, r.top, r.right, r.bottom, k.LM, k.TM, k.BM);
  }
  const int axisY = a.y0 + a.H;
  Line(dc, a.x0, a.y0, a.x0, axisY);
  Line(dc, a.x0, axisY, k.print ? a.x0 + a.W : r.right, axisY);
  if (k.print) Line(dc, a.x0 + a.W, a.y0, a.x0 + a.W, axisY);
  SetTextColor(dc, 0);
  Text(dc, r.left + 2, r.top + 1, TrendTitle(t, k.print));
  if (TrendHasLegend(t)) {
    const int w = r.right - r.left + 1;
    for (int j = 0; j < 4; ++j) {
      // Four legend entries share the right 70 percent of the width. For w = 400 they start at
      // 120, 190, 260 and 330, each with a swatch 8 wide and its label 2 further on. Colours 2 to
      // 5 are the ones the data marks use for series 0 to 3.
      const int q = j * (w * 70 / 100) / 4;
      Fill(dc, r.left + w * 30 / 100 + q, k.TM / 2 + r.top - 3, r.left + w * 32 / 100 + q, k.TM / 2 + r.top + 3,
           t.Colour[2 + j]);
      // strnlen bounds the read to the label field, even if the label has no terminating zero.
      Text(dc, r.left + w * 32 / 100 + q + 2, r.top + 1,
           std::string(info.slot[j].Label, strnlen(info.slot[j].Label, kLabelSize - 1)));
    }
  }
  for (const HourTick& h : TrendHourTicks(a, info)) {
    Line(dc, h.x, axisY, h.x, axisY - k.tickH);
    const std::string s = HourTickLabel(h);
    Text(dc, k.print ? h.x - k.cw / 2 : h.x - 4, axisY + 2, s);
  }
  // An analysis type outside the scale arrays falls back to scale 0, so the two reads below stay
  // in range. Popup and Command choose the scale the same way.
  const int16_t type = t.AnalyType >= 0 && t.AnalyType < kTrendScales ? t.AnalyType : 0;
  const int32_t min = t.MinScale[type], max = t.MaxScale[type];
  for (const ValueLabel& v : TrendValueLabels(a, min, max)) {
    SelectObject(dc, black);
    Line(dc, a.x0 - k.tickW, v.y, a.x0, v.y);
    SelectObject(dc, grid);
    Line(dc, a.x0 + 1, v.y, a.x0 + a.W, v.y);
    // Right-aligns the label against the tick by the average character width: with x0 = 50, a tick
    // of 3, cw = 6 and a text of 3 characters it starts at 50 - 3 - 18 = 29.
    const int tx = a.x0 - k.tickW - k.cw * static_cast<int>(v.text.size());
    Text(dc, tx, k.print ? v.y - k.lh / 2 : v.y - 4, v.text);
  }
  // The data.
  const int colour = 2;
  if (t.Mode == TREND_BIOSIGNAL) {
    const std::vector<TrendPointXY> pts = TrendBioPoints(a, info, t);
    if (pts.size() >= 2) {
      SelectObject(dc, pens[colour]);
      std::vector<POINT> p(pts.size());
      for (size_t i = 0; i < pts.size(); ++i) p[i] = POINT{pts[i].x, pts[i].y};
      // With runs set, a long curve is cut into polylines of at most 16000 points. Each run starts
      // on the last point of the one before, hence the step of run - 1, or the curve would show a
      // gap. 20000 points give one run from point 0 and one of 4001 points from 15999.
      const size_t run = runs ? 16000 : p.size();
      for (size_t from = 0; from + 1 < p.size(); from += run - 1) {
        const size_t n = std::min(run, p.size() - from);
        Polyline(dc, p.data() + from, static_cast<int>(n));
        if (n < run) break;
      }
    }
  } else {
    const int32_t series = TrendSeries(t);
    // Half the side of a mark, at least 1 so that it never vanishes: a character width of 10 gives
    // 3 on the screen and 2 in print.
    const int m = std::max(k.cw * (k.print ? 20 : 30) / 100, 1);
    for (int32_t s = 0; s < series; ++s) {
      const COLORREF c = GetNearestColor(dc, t.Colour[colour + s]);
      for (const TrendPointXY& p : TrendComponentMarks(a, info, t, s)) {
        // Marks of type 6, the count, are drawn twice as high as wide.
        if (t.AnalyType == 6) Fill(dc, p.x - m, p.y - 2 * m, p.x + m, p.y + 2 * m, c);
        else Fill(dc, p.x - m, p.y - m, p.x + m, p.y + m, c);
      }
    }
  }
  // The old pen goes back first, because a pen still selected into a context must not be deleted.
  SelectObject(dc, oldPen);
  if (oldFont) SelectObject(dc, oldFont);
  for (HPEN p : pens) DeleteObject(p);
  DeleteObject(grid);
  DeleteObject(black);
}

Look ScreenLook(const BioWin& b) {
  return Look{false, std::max(b.cw, 1), std::max(b.lh, 1), 3, 4, b.LM, b.TM, b.BM};
}

// Uses the same rectangle and margins as the image, so that the cursor and the mouse positions
// match the drawn graph.
TrendAxes Axes(HWND w, const BioWin& b) {
  const RECT r = GraphRect(w);
  return TrendScreenAxes(r.left, r.top, r.right, r.bottom, b.LM, b.TM, b.BM);
}

// Does nothing while an image exists: changed settings or points show only after Refresh has
// dropped it. The caller holds the record's lock, as the drawing reads the record and PlotRect is
// written into it.
void BuildImage(HWND w, BioWin& b) {
  if (b.image) return;
  AUTOSTAGETREND* t = RecordOf(b);
  if (!t) return;
  RECT rc;
  GetClientRect(w, &rc);
  const RECT r = GraphRect(w);
  t->PlotRect[0] = r.left, t->PlotRect[1] = r.top, t->PlotRect[2] = r.right, t->PlotRect[3] = r.bottom;
  b.image = NewPicture(rc.right, rc.bottom);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b.image);
  DrawTrendGraph(dc, *b.info, *t, r, ScreenLook(b), true, false, FontOfView(w));
  // The bitmap has to leave the memory context before that is deleted, since it lives on as the
  // cached image.
  SelectObject(dc, old);
  DeleteDC(dc);
}

// With restore set, the column under the old cursor is first copied back from the image, which
// saves repainting the graph. When the record gives no cursor position, the old column is still
// restored but nothing new is drawn. A position outside the plot is remembered without being
// drawn.
void DrawCursor(HWND w, HDC dc, BioWin& b, bool restore) {
  const TrendAxes a = Axes(w, b);
  const RECT r = GraphRect(w);
  if (restore && b.image && b.column > 0) CopyPicture(dc, b.image, b.column, r.top + b.TM, 1, a.H + 3);
  int32_t x = 0;
  if (!TrendCursorX(a, *b.info, &x)) return;
  if (x > r.left + b.LM && x < a.right) {
    HPEN pen = CreatePen(PS_SOLID, 1, 0xFF0000);
    HGDIOBJ old = SelectObject(dc, pen);
    Line(dc, x, b.TM + 1, x, r.bottom - b.BM - 3);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  b.column = x;
}

// When the record cannot be locked the graph is skipped and the border alone is painted.
void Paint(HWND w, HDC dc) {
  BioWin* b = Win(w);
  if (b && b->info) {
    StageInfoLock lock(b->info);
    if (lock) {
      BuildImage(w, *b);
      RECT rc;
      GetClientRect(w, &rc);
      CopyPicture(dc, b->image, 0, 0, rc.right, rc.bottom);
      // No restore here: the whole image was just copied, which already covered the old cursor.
      DrawCursor(w, dc, *b, false);
    }
  }
  PaintBorder(w, dc);
}

// Drops the image and asks for a paint, which builds it anew; several calls before that paint cost
// one drawing. No erasing is requested, as the image covers the client area.
void Refresh(HWND w, BioWin& b) {
  DropPicture(b.image);
  InvalidateRect(w, nullptr, FALSE);
}

void Metrics(HWND w, BioWin& b) {
  TEXTMETRICA tm{};
  winskel::FontMetrics(w, FontOfView(w) ? FontOfView(w) : GetStockObject(DEFAULT_GUI_FONT), &tm);
  b.cw = tm.tmAveCharWidth, b.lh = tm.tmHeight;
  // The left margin holds eight average characters. With cw = 6 and lh = 13 the margins are LM 50,
  // TM 19 and BM 14.
  b.LM = b.cw * 8 + 2, b.TM = b.lh * 3 / 2, b.BM = b.lh + 1;
}

// The cursor drawn again where the record puts it, the column under the old one restored.
void RedrawCursor(HWND w, BioWin& b) {
  HDC dc = GetDC(w);
  DrawCursor(w, dc, b, true);
  ReleaseDC(w, dc);
}

// Writes the position into the shared record and redraws this window's cursor. Telling the owner
// is left to the caller.
void MoveCursorTo(HWND w, BioWin& b, int32_t t) {
  b.info->trendPosition = t;
  RedrawCursor(w, b);
}

// Records the drawing again as graphics calls instead of copying the cached image, with long
// curves cut into runs.
HENHMETAFILE MakeTrendMetafile(HWND w, BioWin& b) {
  AUTOSTAGETREND* t = RecordOf(b);
  if (!t) return nullptr;
  return reinterpret_cast<HENHMETAFILE>(RecordMetafile(w, 1, [&](HDC mf) {
    DrawTrendGraph(mf, *b.info, *t, GraphRect(w), ScreenLook(b), true, true, FontOfView(w));
  }));
}

// Checks the entries that match the record. The choice is not returned here: TrackPopupMenu posts
// it to the window as WM_COMMAND, which ends in Command.
void Popup(HWND w, BioWin& b, LPARAM lp) {
  AUTOSTAGETREND* t = RecordOf(b);
  if (!t) return;
  HMENU m = CreatePopupMenu(), types = CreatePopupMenu(), spans = CreatePopupMenu(), mins = CreatePopupMenu(),
        maxs = CreatePopupMenu();
  for (const MenuItem& i : TrendAnalysisItems(t->Mode))
    AppendMenuA(types, MF_STRING | (i.value == t->AnalyType ? MF_CHECKED : 0), i.id, i.text);
  for (const MenuItem& i : TrendViewTimeItems())
    AppendMenuA(spans, MF_STRING | (i.value == b.info->trendViewTime ? MF_CHECKED : 0), i.id, i.text);
  const int16_t type = t->AnalyType >= 0 && t->AnalyType < kTrendScales ? t->AnalyType : 0;
  const std::vector<int32_t>& values = TrendScaleValues();
  for (size_t i = 0; i < values.size(); ++i) {
    const std::string s = TrendScaleText(values[i]);
    // The id is the base plus the index into the scale values; Command subtracts the base to find
    // the value again, so both must use the same list.
    AppendMenuA(mins, MF_STRING | (values[i] == t->MinScale[type] ? MF_CHECKED : 0), kMinScaleId + i, s.c_str());
    AppendMenuA(maxs, MF_STRING | (values[i] == t->MaxScale[type] ? MF_CHECKED : 0), kMaxScaleId + i, s.c_str());
  }
  AppendMenuA(m, MF_POPUP, reinterpret_cast<UINT_PTR>(types), "Analysis Type");
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(m, MF_POPUP, reinterpret_cast<UINT_PTR>(spans), "View Time");
  AppendMenuA(m, MF_POPUP, reinterpret_cast<UINT_PTR>(mins), "Min Scale");
  AppendMenuA(m, MF_POPUP, reinterpret_cast<UINT_PTR>(maxs), "Max Scale");
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(m, MF_STRING, 1370, "Trend Image Copy");
  AppendMenuA(m, MF_STRING, 1371, "Trend Data Text Copy");
  // The coordinates are signed 16-bit values: without the cast, -1 would be read as 65535.
  POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  ClientToScreen(w, &p);
  TrackPopupMenu(m, TPM_RIGHTBUTTON, p.x, p.y, 0, w, nullptr);
  DestroyMenu(m);  // the submenus go with it
}

// Carries out a popup choice. Scales are changed for the current analysis type alone, so each type
// keeps its own range.
void Command(HWND w, BioWin& b, int id) {
  AUTOSTAGETREND* t = RecordOf(b);
  if (!t) return;
  const int16_t type = t->AnalyType >= 0 && t->AnalyType < kTrendScales ? t->AnalyType : 0;
  const std::vector<int32_t>& values = TrendScaleValues();
  if (id == 1370) {
    ClipboardPicture(w, MakeTrendMetafile(w, b));
  } else if (id == 1371) {
    ClipboardText(w, MakeTrendDataText(*b.info, b.index, 2));
  } else if (id >= 1630 && id <= 1650) {
    // The view span belongs to the night record and not to this graph, so the owner is told about
    // the change as well.
    for (const MenuItem& i : TrendViewTimeItems())
      if (i.id == id) b.info->trendViewTime = i.value;
    Refresh(w, b);
    NotifyOwner(w, TGN_SPANCHANGED, true);
  } else if (id >= kAnalysisFirstId && id <= kAnalysisFirstId + 10) {
    t->AnalyType = static_cast<int16_t>(id - kAnalysisFirstId);
    Refresh(w, b);
  } else if (id >= kMinScaleId && id < kMinScaleId + static_cast<int>(values.size())) {
    t->MinScale[type] = values[size_t(id - kMinScaleId)];
    Refresh(w, b);
  } else if (id >= kMaxScaleId && id < kMaxScaleId + static_cast<int>(values.size())) {
    t->MaxScale[type] = values[size_t(id - kMaxScaleId)];
    Refresh(w, b);
  }
}

// The print variant: the metrics of the context's font, margins of 7 characters and 2 lines.
void DrawPrint(HWND w, BioWin& b, HDC dc, const RECT* r) {
  AUTOSTAGETREND* t = RecordOf(b);
  if (!t || !dc || !r) return;
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  Look k{true, std::max<int32_t>(tm.tmAveCharWidth, 1), std::max<int32_t>(tm.tmHeight, 1), std::max(b.cw / 2, 1),
         std::max(b.lh / 3, 1), 0, 0, 0};
  // Follows the context's font: a character width of 50 and a line height of 100 give a left
  // margin of 350 and upper and lower margins of 200.
  k.LM = 7 * k.cw, k.TM = 2 * k.lh, k.BM = 2 * k.lh;
  // A report shows the whole night: the window's view is set aside for the drawing.
  AUTOSTAGEINFO& info = *b.info;
  // These two fields are shared with the windows, so they must be put back before the record is
  // released. An early return added between here and the restoring lines would leave the windows
  // on the whole night.
  const int32_t viewTime = info.trendViewTime, viewStart = info.trendViewStart;
  info.trendViewTime = TrendWholeMinutes(info);
  info.trendViewStart = 0;
  // No background is filled, and the null font keeps the context's own, the one measured above.
  DrawTrendGraph(dc, info, *t, *r, k, false, true, nullptr);
  info.trendViewTime = viewTime;
  info.trendViewStart = viewStart;
  (void)w;
}

// The messages below need the night record held; without it the graph's own messages answer 0
// and the others the default procedure.
using HeldBody = LRESULT (*)(HWND w, BioWin& b, WPARAM wp, LPARAM lp);
// Turns a body into a message handler at compile time. The lock lasts until the body returns, so
// bodies may read and change the record without taking it themselves.
template <HeldBody Body>
LRESULT Held(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  BioWin* b = Win(w);
  if (!b) return DefWindowProcA(w, msg, wp, lp);
  StageInfoLock lock(b->info);
  if (!lock) return UnheldAnswer(w, msg, wp, lp);
  return Body(w, *b, wp, lp);
}

LRESULT OnCreate(HWND w, UINT, WPARAM, LPARAM) {
  SetWindowLongPtrA(w, kPlaceFont, PaneUtilSharedFont(PANEFONT_HANDLE, 9));
  SetWindowLongPtrA(w, kPlaceOwner, 0);
  return 0;
}

void OnSize(HWND w, int, int) {
  // The metrics come first, as the rebuilt image depends on them.
  if (BioWin* b = Win(w)) Metrics(w, *b), Refresh(w, *b);
}

// Not wrapped in Held, because this message supplies the very record that Held locks. wp is the
// trend's index, lp the record.
LRESULT OnSetInfo(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  BioWin* b = Win(w);
  if (!b) return DefWindowProcA(w, msg, wp, lp);
  b->info = reinterpret_cast<AUTOSTAGEINFO*>(lp);
  b->index = static_cast<int32_t>(wp);
  Metrics(w, *b);
  return 1;
}

// The graph has no scroll bar of its own: only a tracked box would move.
LRESULT OnScroll(HWND w, BioWin&, WPARAM wp, LPARAM) {
  if (LOWORD(wp) == SB_THUMBTRACK) SetScrollPos(w, SB_HORZ, HIWORD(wp), TRUE);
  return 0;
}

// A press on the cursor starts a drag; the capture keeps the moves coming when the mouse leaves
// the window. Any other press just notes its time for OnRelease.
LRESULT OnPress(HWND w, BioWin& b, WPARAM, LPARAM lp) {
  b.pressTime = GetTickCount();
  const RECT r = GraphRect(w);
  const int x = static_cast<short>(LOWORD(lp)), y = static_cast<short>(HIWORD(lp));
  b.drag = HitTrendCursor(Axes(w, b), r.top, r.bottom, b.TM, b.BM, b.column, x, y) ? 1 : 0;
  if (b.drag) RedrawCursor(w, b), SetCapture(w);
  return 0;
}

LRESULT OnMove(HWND w, BioWin& b, WPARAM, LPARAM lp) {
  if (b.drag == 1) {
    // A negative time means the x has no place in the night, and the cursor stays where it was.
    const int32_t t = TrendXToTime(Axes(w, b), *b.info, static_cast<short>(LOWORD(lp)));
    if (t >= 0) MoveCursorTo(w, b, t);
  }
  return 0;
}

LRESULT OnRelease(HWND w, BioWin& b, WPARAM, LPARAM lp) {
  if (b.drag == 0) {
    // Away from the cursor, the button must be held for at least 180 ms to bring the cursor there;
    // a click of 100 ms does nothing. The unsigned difference stays right when the tick count
    // wraps around.
    if (GetTickCount() - b.pressTime >= 180) {
      const int32_t t = TrendXToTime(Axes(w, b), *b.info, static_cast<short>(LOWORD(lp)));
      if (t >= 0) MoveCursorTo(w, b, t), NotifyOwner(w, TGN_CURSORSET, true);
    }
  } else {
    // During a drag OnMove has already placed the cursor, so the owner hears of it once, at the
    // end.
    ReleaseCapture();
    NotifyOwner(w, TGN_CURSORSET, true);
  }
  b.drag = 0;
  return 0;
}

LRESULT OnPopup(HWND w, BioWin& b, WPARAM, LPARAM lp) { return Popup(w, b, lp), 0; }
LRESULT OnCommand(HWND w, BioWin& b, WPARAM wp, LPARAM) { return Command(w, b, LOWORD(wp)), 0; }

LRESULT OnRefresh(HWND w, BioWin& b, WPARAM wp, LPARAM) {
  if (wp <= 1) Refresh(w, b);
  return 0;
}

// Moves the cursor without notifying the owner, unlike a move by mouse.
LRESULT OnSetCursor(HWND w, BioWin& b, WPARAM, LPARAM lp) { return MoveCursorTo(w, b, static_cast<int32_t>(lp)), 0; }

LRESULT OnGetCursor(HWND, BioWin& b, WPARAM, LPARAM) { return b.info->trendPosition; }

LRESULT OnDraw(HWND w, BioWin& b, WPARAM wp, LPARAM lp) {
  DrawPrint(w, b, reinterpret_cast<HDC>(wp), reinterpret_cast<const RECT*>(lp));
  return 0;
}

// Handlers that use the night record go through Held; the two that set the owner and the record do
// not, as they must work before there is one. Answering WM_ERASEBKGND keeps the background from
// being cleared before each paint, which would flicker.
const winskel::Row kRows[] = {
    {WM_ERASEBKGND, WM_ERASEBKGND, winskel::AnswerTrue}, {TGM_SETOWNER, TGM_SETOWNER, ViewOnSetOwner},
    {TGM_SETINFO, TGM_SETINFO, OnSetInfo}, {WM_HSCROLL, WM_HSCROLL, Held<OnScroll>},
    {WM_LBUTTONDOWN, WM_LBUTTONDOWN, Held<OnPress>}, {WM_MOUSEMOVE, WM_MOUSEMOVE, Held<OnMove>},
    {WM_LBUTTONUP, WM_LBUTTONUP, Held<OnRelease>}, {WM_RBUTTONDOWN, WM_RBUTTONDOWN, Held<OnPopup>},
    {WM_COMMAND, WM_COMMAND, Held<OnCommand>}, {TGM_REFRESH, TGM_REFRESH, Held<OnRefresh>},
    {TGM_SETCURSOR, TGM_SETCURSOR, Held<OnSetCursor>}, {TGM_GETCURSOR, TGM_GETCURSOR, Held<OnGetCursor>},
    {TGM_DRAW, TGM_DRAW, Held<OnDraw>},
};
// The window owns its BioWin as state, which Win fetches in the handlers.
const winskel::WindowClass kBioGraph = winskel::WithRows(
    kRows, {.state = winskel::OwnedState<BioWin>(), .fontPlace = kPlaceFont, .redrawOnEnable = true,
            .dlgCode = DLGC_WANTALLKEYS, .paint = Paint, .onSize = OnSize, .onCreate = OnCreate,
            .onKillFocus = winskel::Ignore});

LRESULT CALLBACK BioGraphProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::Dispatch(kBioGraph, w, msg, wp, lp);
}

}  // namespace

void RegisterBioGraph(HINSTANCE module) {
  RegisterView(module, kBioGraphClass, 0x400B, kViewExtra, LTGRAY_BRUSH, BioGraphProc);
}

// Windows refuses to unregister a class while a window of it still exists, so the graphs have to
// be destroyed first.
void UnregisterBioGraph(HINSTANCE module) { UnregisterClassA(kBioGraphClass, module); }

}  // namespace stagewise
