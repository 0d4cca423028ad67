// NAUTOSTAGECOMPOGRAPH, the rank-table graph of the detection setup pages: what the analysis of
// the current epoch found for one component on the slots the page names, against the
// component's rank lines, which the user drags with the mouse. The axes and the data live in
// two cached pictures, so that a drag repaints only the lines (compograph.h has the maps).
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/textfmt.h"
#include "platform/winskel/winskel.h"
#include "plugins/stagewise/engine/stageinfo.h"
#include "plugins/stagewise/window/compograph.h"
#include "plugins/stagewise/window/graphmsgs.h"

namespace stagewise {

namespace {

// Shared by the cached pictures and the direct drawing; the frame's blue also colours the title
// and the axis labels.
constexpr COLORREF kPlotBack = RGB(255, 242, 233), kFrame = RGB(0, 0, 255), kRank = RGB(255, 0, 255);
// Blue marks the slots' detections and level means, red the page's events and the level maxima.
// The grid is drawn lighter so that the marks stand out.
constexpr COLORREF kData1 = RGB(0, 0, 255), kData2 = RGB(255, 0, 0), kGrid = RGB(224, 224, 224);

struct CompoGraphState {
  // Borrowed from whoever sends SGM_SETINFO and not freed here; null until then, which DrawData,
  // DrawRankLines and the mouse handlers test for.
  AUTOSTAGEINFO* info;
  int32_t type, component;
  uint16_t rankLines, popup;
  // Nonzero shows a slot. DrawData looks only at the first ten and stops after six shown ones.
  int16_t showSlot[32];
  int32_t cw, ch;
  // One set of limits per graph type, so a change of type brings back the limits that type was
  // given.
  int32_t xmin[kCompoGraphTypes], xmax[kCompoGraphTypes], ymin[kCompoGraphTypes], ymax[kCompoGraphTypes];
  // Owned by the state. The second picture is a copy of the first with the points added; a null
  // handle tells Paint to build it again.
  HBITMAP back, data;
  // The code RankHitTest gave for the grabbed line; 0 while no drag is under way.
  int32_t drag;
  // Where the lines were last painted, in client pixels, negative for a line that is absent.
  // Erasing and hit testing both rely on it, so it must match the screen.
  RankLines drawn;
  // Receives the WM_COMMAND sent after a drag, with the id below. It is the graph itself until
  // SGM_SETOWNER names another window.
  HWND owner;
  int32_t id;
  HFONT font;
};

CompoGraphState* State(HWND w) { return winskel::StateOf<CompoGraphState>(w); }

// Measures the character cell of the current font. PlotAreaOf takes the cell as input, so the plot
// area moves with it and a background drawn for another cell no longer fits.
void Metrics(HWND w, CompoGraphState& s) {
  HDC dc = GetDC(w);
  HGDIOBJ old = SelectObject(dc, s.font ? s.font : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(w, dc);
  // At least 1, because later code divides the cell and uses it for margins and mark sizes.
  s.cw = std::max<int32_t>(tm.tmAveCharWidth, 1);
  s.ch = std::max<int32_t>(tm.tmHeight, 1);
}

// Clears the handle as well as deleting the bitmap, so a second call does nothing and Paint sees
// that the picture is missing.
void Drop(HBITMAP& b) {
  if (b) DeleteObject(b), b = nullptr;
}

// The client area inside the border. The window style's low two bits turn the border on and bits 8
// to 11 hold its width: a low word of 0x0302 gives 3 pixels, so a 200 by 100 client becomes 3, 3,
// 197, 97.
RECT GraphRect(HWND w) {
  RECT r;
  GetClientRect(w, &r);
  const LONG style = GetWindowLongA(w, GWL_STYLE);
  if (style & 3) {
    const int b = (style >> 8) & 15;
    InflateRect(&r, -b, -b);
  }
  return r;
}

// Drawing, hit testing and dragging all take their plot area from here, which keeps pixels and
// values in step between them.
PlotArea Area(HWND w, const CompoGraphState& s) {
  const RECT r = GraphRect(w);
  return PlotAreaOf(r.left, r.top, r.right, r.bottom, s.cw, s.ch);
}

// SGI_GRAPHTYPE stores its value unchecked, so the type is clamped before it indexes the limits:
// type -1 reads the limits of type 0.
Axis AxisOf(const CompoGraphState& s) {
  const int t = std::clamp<int32_t>(s.type, 0, kCompoGraphTypes - 1);
  return Axis{s.xmin[t], s.xmax[t], s.ymin[t], s.ymax[t]};
}

// LineTo leaves out the end point. Callers therefore pass one pixel past the last: from a.left + 1
// to a.right paints up to a.right - 1 and spares the frame.
void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

void Label(HDC dc, int x, int y, const std::string& t) { TextOutA(dc, x, y, t.c_str(), static_cast<int>(t.size())); }

// Takes 64 bits because the axis labels are computed in 64 bits, where the difference of two
// extreme limits cannot overflow.
std::string Int(int64_t v) { return plat::fmt::Format(plat::fmt::Ties::AwayFromZero, "%i", {static_cast<long long>(v)}); }

// Frame, title, grid and labels: everything that does not change with the epoch.
void DrawBackground(HDC dc, HWND w, const CompoGraphState& s) {
  // Draws only through the given DC, because Metafile records this same function; the window
  // serves just for its size and style.
  const RECT g = GraphRect(w);
  const PlotArea a = Area(w, s);
  const Axis ax = AxisOf(s);
  FillRect(dc, &g, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HBRUSH back = CreateSolidBrush(kPlotBack);
  // FillRect and Rectangle both exclude the right and bottom edges, hence the extra pixel that
  // puts the frame on a.right and a.bottom.
  RECT plot{a.left, a.top, a.right + 1, a.bottom + 1};
  FillRect(dc, &plot, back);
  DeleteObject(back);
  HPEN frame = CreatePen(PS_SOLID, 1, kFrame), grid = CreatePen(PS_SOLID, 1, kGrid);
  HGDIOBJ oldPen = SelectObject(dc, frame);
  // With no brush selected, Rectangle draws the outline alone and leaves the plot colour just
  // filled in.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  HGDIOBJ oldFont = SelectObject(dc, s.font ? s.font : GetStockObject(DEFAULT_GUI_FONT));
  Rectangle(dc, a.left, a.top, a.right + 1, a.bottom + 1);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kFrame);
  Label(dc, g.left + s.cw / 2, g.top, CompoGraphTitle(s.type));
  // A type outside the range still gets its title and the empty frame, but no grid or labels.
  const bool known = s.type >= 0 && s.type < kCompoGraphTypes;
  // The signed graph's centre line takes the frame colour, so it must be drawn before the grid pen
  // is selected.
  if (known && s.type == GRAPH_REMS) Line(dc, a.left, a.middle(), a.right + 1, a.middle());
  SelectObject(dc, grid);
  // Centres the text by the average character width: two characters at 6 pixels start 6 pixels
  // left of x.
  auto xLabel = [&](int x, const std::string& t) { Label(dc, x - static_cast<int>(t.size()) * s.cw / 2, a.bottom + 2, t); };
  auto yLabel = [&](int y, const std::string& t) {
    Label(dc, a.left - static_cast<int>(t.size()) * s.cw - 1, y - s.ch / 2, t);
  };
  if (known) {
    // Equal limits give no scale: the frame alone is drawn.
    const bool xs = HasFreqLines(s.type) ? ax.xUsable() : true;
    if (xs && HasFreqLines(s.type)) {
      // Quarter steps from xmin to xmax. Limits 0 and 30 read 0.0, 7.5, 15.0, 22.5, 30.0 on the
      // frequency graph, and 0, 7, 15, 22, 30 where whole numbers are used. The lines at both ends
      // are left to the frame.
      for (int k = 0; k <= 4; ++k) {
        const int x = a.left + k * a.W / 4;
        if (k > 0 && k < 4) Line(dc, x, a.top + 1, x, a.bottom);
        const double v = ax.xmin + k * (static_cast<double>(ax.xmax) - ax.xmin) / 4;
        xLabel(x, s.type == GRAPH_FREQAMP ? plat::fmt::Fixed(plat::fmt::Ties::AwayFromZero, v, 1)
                                          : Int(ax.xmin + k * (int64_t{ax.xmax} - ax.xmin) / 4));
      }
    } else if (!HasFreqLines(s.type)) {
      // Without a record the page counts as 30. The page time is baked into the background
      // picture, so a change of it needs SGM_UPDATE with 0.
      const int P = std::max<int32_t>(s.info ? s.info->pageTime : 30, 1);
      for (int k = 0; k <= P; ++k) {
        const int x = a.left + k * a.W / P;
        if (k > 0 && k < P) Line(dc, x, a.top + 1, x, a.bottom);
        if (k % 5 == 0) xLabel(x, Int(k));
      }
    }
    if (ax.yUsable()) {
      const auto yv = [&](int k) { return Int(ax.ymin + k * (int64_t{ax.ymax} - ax.ymin) / 4); };
      // Both halves carry the same magnitudes, counted outward from the middle. With H = 80 the
      // steps are 10 pixels, and the label at the middle is written once.
      if (s.type == GRAPH_REMS) {
        for (int k = 0; k <= 4; ++k) {
          const int up = a.middle() - k * a.H / 8, down = a.middle() + k * a.H / 8;
          if (k > 0 && k < 4) Line(dc, a.left + 1, up, a.right, up), Line(dc, a.left + 1, down, a.right, down);
          yLabel(up, yv(k));
          if (k > 0) yLabel(down, yv(k));
        }
      } else {
        for (int k = 0; k <= 4; ++k) {
          const int y = a.bottom - k * a.H / 4;
          if (k > 0 && k < 4) Line(dc, a.left + 1, y, a.right, y);
          // The bottom and top labels are written only on the duration graph; the others label
          // just the three inner lines.
          if ((k > 0 && k < 4) || s.type == GRAPH_DURAMP) yLabel(y, yv(k));
        }
      }
    }
  }
  // The pens must be out of the DC before they are deleted, since GDI does not delete a selected
  // pen.
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(frame);
  DeleteObject(grid);
}

// The side is 2 * half + 1 pixels, so the mark is centred on the point: half 2 gives 5 by 5.
void Square(HDC dc, int x, int y, int half, HBRUSH b) {
  RECT r{x - half, y - half, x + half + 1, y + half + 1};
  FillRect(dc, &r, b);
}

// Adds the points to a picture that already holds the background. On an early return the picture
// is simply the background, which Paint still shows.
void DrawData(HDC dc, HWND w, const CompoGraphState& s) {
  if (!s.info || s.component < 0 || s.component >= kComponentPlaces) return;
  const AUTOSTAGEINFO& info = *s.info;
  const PlotArea a = Area(w, s);
  const Axis ax = AxisOf(s);
  if (!ax.yUsable()) return;
  const int half = std::max<int32_t>(s.cw / 3, 1);
  HBRUSH first = CreateSolidBrush(kData1), second = CreateSolidBrush(kData2);
  const int P = std::max<int32_t>(info.pageTime, 1);
  int drawn = 0;
  for (int slot = 0; slot < 10 && slot < kSlots && drawn < 6; ++slot) {
    if (!s.showSlot[slot]) continue;
    // Counted before the slot's data is checked, so a shown slot without a channel or detections
    // still uses up one of the six places.
    ++drawn;
    const AUTOSTAGESLOT& sl = info.slot[slot];
    const int32_t count = sl.CompCount[s.component];
    // The test of CalVU also guards the division that follows.
    if (sl.ChannelIndex < 0 || count <= 0 || sl.CalVU == 0) continue;
    // Turns recorded values into the axis units: CalEU 200 with CalVU 1000 makes a difference of
    // 50 into 10.
    const double scale = static_cast<double>(sl.CalEU) / sl.CalVU;
    int32_t x = 0, y = 0;
    if (s.type == GRAPH_FREQAMP || s.type == GRAPH_DURAMP || s.type == GRAPH_REMS) {
      const std::vector<AUTOSTAGEDETECT>& d = sl.CompDetect[s.component];
      if (!ax.xUsable()) continue;
      // Bounded by the vector's size as well as the count, as the two are separate fields.
      for (int32_t i = 0; i < count && i < static_cast<int32_t>(d.size()); ++i) {
        const int32_t len = d[size_t(i)].End - d[size_t(i)].Start;
        if (s.type == GRAPH_FREQAMP) {
          // One detection is taken as one full wave: 100 samples at a rate of 200 give 2.0. An
          // empty or reversed span gives 0.
          const double f = len > 0 ? static_cast<double>(sl.Rate) / len : 0;
          XOfValue(a, ax, f, &x);
          YOfValue(a, ax, (d[size_t(i)].Value2 - d[size_t(i)].Value4) * scale, &y);
        } else {
          // The length in milliseconds: 100 samples at a rate of 200 give 500.
          XOfValue(a, ax, sl.Rate > 0 ? len * 1000.0 / sl.Rate : 0, &x);
          if (s.type == GRAPH_DURAMP) YOfValue(a, ax, (d[size_t(i)].Value2 - d[size_t(i)].Value4) * scale, &y);
          else YOfSigned(a, ax, (d[size_t(i)].Value3 - d[size_t(i)].Value1) * scale, &y);
          // Values beyond the limits are held just inside the frame, so that they show at the
          // edge.
          y = std::clamp(y, a.top + 1, a.bottom - 1);
        }
        Square(dc, x, y, half, first);
      }
    } else {
      const std::vector<AUTOSTAGELEVEL>& l = sl.CompLevel[s.component];
      // The finer graph has five levels for each step of the page time, the plain one a single
      // level.
      const int per = s.type == GRAPH_DIVISION5 ? 5 : 1;
      for (int32_t i = 0; i < count && i < static_cast<int32_t>(l.size()); ++i) {
        YOfValue(a, ax, l[size_t(i)].Mean * scale, &y);
        y = std::max(y, a.top + 1);
        if (s.type == GRAPH_DIVISION) {
          // With P = 30 and W = 300 the first bar fills left + 1 to left + 8 and the next starts
          // at left + 11, which leaves the grid line at left + 10 visible. The max keeps a bar at
          // least one pixel wide on a narrow plot.
          const int x0 = a.left + 1 + i * a.W / P, x1 = std::max(a.left - 1 + (i + 1) * a.W / P, x0 + 1);
          RECT bar{x0, y, x1, a.bottom};
          FillRect(dc, &bar, first);
        } else {
          // The middle of the level's cell: with W = 300, P = 30 and five levels a step, cells are
          // 2 pixels wide and the marks fall at left + 1, left + 3, left + 5.
          x = a.left + (2 * i + 1) * a.W / (2 * P * per);
          Square(dc, x, y, half, first);
          // The maximum is drawn after the mean, so its red square covers the blue one where both
          // fall on the same pixel.
          YOfValue(a, ax, l[size_t(i)].Max * scale, &y);
          Square(dc, x, std::max(y, a.top + 1), half, second);
        }
      }
    }
  }
  // The page's events belong to the component, not to a slot, so they are drawn once, over the
  // slots' marks. Their values go onto the axes without the slot calibration.
  if ((s.type == GRAPH_FREQAMP || s.type == GRAPH_DURAMP) && ax.xUsable()) {
    const AUTOSTAGEEVENTLIST& ev = info.pageEvents.List[s.component];
    for (uint32_t i = 0; i < ev.EventCount && i < kEventCapacity; ++i) {
      int32_t x = 0, y = 0;
      XOfValue(a, ax, ev.Events[i].FreqOrDur, &x);
      YOfValue(a, ax, ev.Events[i].Amplitude, &y);
      Square(dc, x, y, half, second);
    }
  }
  DeleteObject(first);
  DeleteObject(second);
}

// Returns a new bitmap that the caller owns. It starts from a copy of the given picture, or from a
// freshly drawn background when that is null.
HBITMAP Picture(HWND w, const CompoGraphState& s, HBITMAP from, bool data) {
  const RECT g = GraphRect(w);
  HDC wdc = GetDC(w);
  HDC dc = CreateCompatibleDC(wdc);
  // Made from the window's DC, since a new memory DC holds a monochrome bitmap and would yield
  // another. The size runs from the client origin, so picture and window coordinates are the same.
  HBITMAP b = CreateCompatibleBitmap(wdc, std::max<LONG>(g.right, 1), std::max<LONG>(g.bottom, 1));
  HGDIOBJ old = SelectObject(dc, b);
  if (from) {
    HDC src = CreateCompatibleDC(wdc);
    HGDIOBJ o2 = SelectObject(src, from);
    BitBlt(dc, 0, 0, g.right, g.bottom, src, 0, 0, SRCCOPY);
    SelectObject(src, o2);
    DeleteDC(src);
  } else {
    DrawBackground(dc, w, s);
  }
  if (data) DrawData(dc, w, s);
  // The bitmap must leave this DC here, because a bitmap can be selected into only one DC at a
  // time and Blit selects it again.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(w, wdc);
  return b;
}

// Source and target share the same coordinates, so a strip copied from the picture restores
// exactly what a rank line covered.
void Blit(HDC to, HBITMAP b, int x, int y, int cx, int cy) {
  HDC src = CreateCompatibleDC(to);
  HGDIOBJ o = SelectObject(src, b);
  BitBlt(to, x, y, cx, cy, src, x, y, SRCCOPY);
  SelectObject(src, o);
  DeleteDC(src);
}

// The rank lines over the data picture; the old ones are first erased with strips of it.
void DrawRankLines(HDC dc, HWND w, CompoGraphState& s, bool erase) {
  if (!s.info || s.component < 0 || s.component >= kComponentPlaces) return;
  const PlotArea a = Area(w, s);
  // Uses the old positions, so it must come before they are replaced below. All strips are
  // restored before any line is drawn; otherwise a strip could cut a gap into a new line crossing
  // it.
  if (erase && s.data) {
    for (int32_t y : {s.drawn.minLevelY, s.drawn.maxLevelY, s.drawn.minLevelY2, s.drawn.maxLevelY2})
      if (y >= 0) Blit(dc, s.data, a.left, y, a.W, 1);
    for (int32_t x : {s.drawn.minFreqX, s.drawn.maxFreqX})
      if (x >= 0) Blit(dc, s.data, x, a.top, 1, a.H);
  }
  // The lines go to the window only, not into the cached picture, which therefore stays fit for
  // erasing.
  s.drawn = PlaceRankLines(s.info->cond[s.component], s.type, s.rankLines, a, AxisOf(s));
  HPEN pen = CreatePen(PS_SOLID, 1, kRank);
  HGDIOBJ old = SelectObject(dc, pen);
  for (int32_t y : {s.drawn.minLevelY, s.drawn.maxLevelY, s.drawn.minLevelY2, s.drawn.maxLevelY2})
    if (y >= 0) Line(dc, a.left + 1, y, a.right, y);
  for (int32_t x : {s.drawn.minFreqX, s.drawn.maxFreqX})
    if (x >= 0) Line(dc, x, a.top + 1, x, a.bottom);
  SelectObject(dc, old);
  DeleteObject(pen);
}

void Paint(HWND w, CompoGraphState& s, HDC dc) {
  // The background comes first, as the data picture is copied from it. After a change of epoch
  // only the second needs building.
  if (!s.back) s.back = Picture(w, s, nullptr, false);
  if (!s.data) s.data = Picture(w, s, s.back, s.info != nullptr);
  const RECT g = GraphRect(w);
  Blit(dc, s.data, 0, 0, g.right, g.bottom);
  // Nothing to erase: the whole picture has just covered the old lines.
  DrawRankLines(dc, w, s, false);
  const LONG style = GetWindowLongA(w, GWL_STYLE);
  // Drawn last, since the blit also covers the left and top border strips. The border is built
  // from nested one-pixel frames, black if style bit 1 is set, else gray.
  if (style & 3) {
    RECT r;
    GetClientRect(w, &r);
    const int width = (style >> 8) & 15;
    for (int i = 0; i < width; ++i) {
      FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject((style & 2) ? BLACK_BRUSH : GRAY_BRUSH)));
      InflateRect(&r, -1, -1);
    }
  }
}

// Null for an unknown item or a graph type out of range, which Item answers with 0.
int32_t* AxisItem(CompoGraphState& s, int item, int index) {
  if (index < 0 || index >= kCompoGraphTypes) return nullptr;
  switch (item) {
    case SGI_XMIN: return &s.xmin[index];
    case SGI_XMAX: return &s.xmax[index];
    case SGI_YMIN: return &s.ymin[index];
    case SGI_YMAX: return &s.ymax[index];
  }
  return nullptr;
}

// Reads and writes share one switch: the low word of wParam names the item, the high word its
// index. A write answers 0 and repaints nothing; the sender follows its changes with SGM_UPDATE.
LRESULT Item(CompoGraphState& s, WPARAM wp, LPARAM lp, bool set) {
  const int item = LOWORD(wp), index = HIWORD(wp);
  const int32_t v = static_cast<int32_t>(lp);
  switch (item) {
    // Kept as a signed 16-bit value, so 0xFFFF is stored as -1. The users of type and component
    // check the range themselves.
    case SGI_GRAPHTYPE: return set ? (s.type = static_cast<int16_t>(v), 0) : s.type;
    case SGI_COMPONENT: return set ? (s.component = static_cast<int16_t>(v), 0) : s.component;
    case SGI_COLOR: return 0;  // the colours are the class's own
    case SGI_SHOWSLOT:
      // The index comes from HIWORD and cannot be negative, so the upper bound is enough.
      if (index >= 32) return 0;
      return set ? (s.showSlot[index] = static_cast<int16_t>(v), 0) : s.showSlot[index];
    case SGI_RANKLINES: return set ? (s.rankLines = static_cast<uint16_t>(v), 0) : s.rankLines;
    case SGI_POPUP: return set ? (s.popup = static_cast<uint16_t>(v), 0) : s.popup;
  }
  if (int32_t* a = AxisItem(s, item, index)) return set ? (*a = v, 0) : *a;
  return 0;
}

// The background alone (no points, no rank lines) recorded as a metafile.
LRESULT Metafile(HWND w, const CompoGraphState& s, WPARAM kind) {
  // Kind 0 records a Windows metafile, kind 1 an enhanced one. The caller receives the handle and
  // has to delete it; 0 means failure or another kind.
  if (kind == 0) {
    HDC mf = CreateMetaFileA(nullptr);
    if (!mf) return 0;
    DrawBackground(mf, w, s);
    return reinterpret_cast<LRESULT>(CloseMetaFile(mf));
  }
  if (kind == 1) {
    HDC wdc = GetDC(w);
    HDC mf = CreateEnhMetaFileA(wdc, nullptr, nullptr, nullptr);
    ReleaseDC(w, wdc);
    if (!mf) return 0;
    DrawBackground(mf, w, s);
    return reinterpret_cast<LRESULT>(CloseEnhMetaFile(mf));
  }
  return 0;
}

void PopupMenu(HWND w) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  for (const CompoGraphMenuItem& item : kCompoGraphMenu) AppendMenuA(menu, MF_STRING, item.id, item.text);
  // TrackPopupMenu wants screen coordinates, which the cursor gives directly. It returns once the
  // menu has closed, so the menu can be destroyed right after.
  POINT pt;
  GetCursorPos(&pt);
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, pt.x, pt.y, 0, w, nullptr);
  DestroyMenu(menu);
}

// Every message of the graph needs its state; a window without one (refused at its creation)
// leaves them to the default procedure.
using Body = LRESULT (*)(HWND w, CompoGraphState& s, WPARAM wp, LPARAM lp);
template <Body B>
constexpr winskel::Handler WithState = winskel::WithState<CompoGraphState, B>;

// Runs before any item or record is set, so it provides the starting limits, owner, id and
// character cell that later messages rely on.
LRESULT OnCreate(HWND w, CompoGraphState& s, WPARAM, LPARAM) {
  for (int t = 0; t < 5; ++t) s.xmax[t] = 30, s.ymax[t] = 100;
  s.owner = w;
  s.id = GetDlgCtrlID(w);
  Metrics(w, s);
  return 0;
}

// The pictures go with the window; the skeleton frees the state after WM_NCDESTROY.
LRESULT OnDestroy(HWND, CompoGraphState& s, WPARAM, LPARAM) { return Drop(s.back), Drop(s.data), 0; }

// Sent with 0, the fullest update, because both pictures are made to the old size.
LRESULT OnSize(HWND w, CompoGraphState&, WPARAM, LPARAM) { return SendMessageA(w, SGM_UPDATE, 0, 0); }

// The font is kept in the state (the skeleton stores it there): the metrics follow it.
void OnFont(HWND w, HFONT) {
  if (CompoGraphState* s = State(w)) Metrics(w, *s);
}

void PaintGraph(HWND w, HDC dc) {
  if (CompoGraphState* s = State(w)) Paint(w, *s, dc);
}

LRESULT OnPopup(HWND w, CompoGraphState& s, WPARAM, LPARAM) {
  if (s.popup) PopupMenu(w);
  return 0;
}

// The rank lines drawn again over the window, the picture under the old ones restored.
void RedrawRankLines(HWND w, CompoGraphState& s) {
  HDC dc = GetDC(w);
  DrawRankLines(dc, w, s, true);
  ReleaseDC(w, dc);
}

LRESULT OnPress(HWND w, CompoGraphState& s, WPARAM, LPARAM lp) {
  if (!s.info) return 0;
  // Tests against the lines as last painted. The casts to short keep negative coordinates
  // negative.
  const int code = RankHitTest(s.drawn, s.type, s.rankLines, Area(w, s), static_cast<short>(LOWORD(lp)),
                               static_cast<short>(HIWORD(lp)));
  if (!code) return 0;
  s.drag = code;
  RedrawRankLines(w, s);
  // With the capture, moves and the release still arrive when the mouse leaves the window during
  // the drag.
  SetCapture(w);
  return 0;
}

LRESULT OnMove(HWND w, CompoGraphState& s, WPARAM, LPARAM lp) {
  if (!s.info || !s.drag || s.component < 0 || s.component >= kComponentPlaces) return 0;
  // Each step writes straight into the record's conditions, so other readers of the record see the
  // value before the button is released.
  if (!RankDragTo(s.info->cond[s.component], s.type, s.drag, Area(w, s), AxisOf(s), static_cast<short>(LOWORD(lp)),
                  static_cast<short>(HIWORD(lp))))
    return 0;
  RedrawRankLines(w, s);
  return 0;
}

LRESULT OnRelease(HWND w, CompoGraphState& s, WPARAM, LPARAM) {
  if (!s.drag) return 0;
  ReleaseCapture();
  // Must run while s.drag still holds the code. The result is the notification to send; 0 sends
  // none.
  const uint16_t note =
      s.info && s.component >= 0 && s.component < kComponentPlaces ? RankRelease(s.info->cond[s.component], s.drag) : 0;
  s.drag = 0;
  InvalidateRect(w, nullptr, FALSE);
  // Shaped like a control's notification: id and code in wParam, the graph's window in lParam.
  // Posted, so the owner acts after this handler has finished.
  if (note) PostMessageA(s.owner, WM_COMMAND, MAKEWPARAM(s.id, note), reinterpret_cast<LPARAM>(w));
  return 0;
}

LRESULT OnSetOwner(HWND, CompoGraphState& s, WPARAM wp, LPARAM lp) {
  s.owner = reinterpret_cast<HWND>(wp);
  s.id = LOWORD(lp);
  return 0;
}
// Keeps the pointer only: the record must outlive its use here, and the cached data picture stays
// as it was until SGM_UPDATE.
LRESULT OnSetInfo(HWND, CompoGraphState& s, WPARAM, LPARAM lp) {
  s.info = reinterpret_cast<AUTOSTAGEINFO*>(lp);
  return 0;
}
LRESULT OnSetItem(HWND, CompoGraphState& s, WPARAM wp, LPARAM lp) { return Item(s, wp, lp, true); }
LRESULT OnGetItem(HWND, CompoGraphState& s, WPARAM wp, LPARAM lp) { return Item(s, wp, lp, false); }
// wParam says how much is stale: 0 rebuilds both pictures, 1 or 2 only the data picture, and a
// higher value just repaints, which places the rank lines anew from the record.
LRESULT OnUpdate(HWND w, CompoGraphState& s, WPARAM wp, LPARAM) {
  if (wp == 0) Metrics(w, s), Drop(s.back);
  if (wp <= 2) Drop(s.data);
  InvalidateRect(w, nullptr, FALSE);
  return 0;
}
LRESULT OnGetMetafile(HWND w, CompoGraphState& s, WPARAM wp, LPARAM) { return Metafile(w, s, LOWORD(wp)); }

// Erasing is answered without painting, as Paint covers the client area itself and a separate
// erase would flicker.
const winskel::Row kRows[] = {
    {WM_SIZE, WM_SIZE, WithState<OnSize>}, {WM_ERASEBKGND, WM_ERASEBKGND, winskel::AnswerTrue},
    {WM_COMMAND, WM_COMMAND, winskel::Ignore}, {SGM_RESERVED, SGM_RESERVED, winskel::Ignore},
    {WM_RBUTTONDOWN, WM_RBUTTONDOWN, WithState<OnPopup>}, {SGM_SETOWNER, SGM_SETOWNER, WithState<OnSetOwner>},
    {SGM_SETINFO, SGM_SETINFO, WithState<OnSetInfo>}, {SGM_SETITEM, SGM_SETITEM, WithState<OnSetItem>},
    {SGM_GETITEM, SGM_GETITEM, WithState<OnGetItem>}, {SGM_UPDATE, SGM_UPDATE, WithState<OnUpdate>},
    {SGM_GETMETAFILE, SGM_GETMETAFILE, WithState<OnGetMetafile>},
};
const winskel::WindowClass kCompoGraph = winskel::WithRows(
    kRows, {.state = winskel::OwnedState<CompoGraphState>(),
            .fontIn = winskel::FontInState<CompoGraphState, &CompoGraphState::font>, .onFont = OnFont,
            .redrawOnEnable = true, .dlgCode = DLGC_WANTALLKEYS,
            .paint = PaintGraph, .onCreate = WithState<OnCreate>, .onDestroy = WithState<OnDestroy>,
            .onPress = WithState<OnPress>, .onMove = WithState<OnMove>, .onRelease = WithState<OnRelease>,
            .onKillFocus = winskel::Ignore});

LRESULT CALLBACK CompoGraphWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::Dispatch(kCompoGraph, w, msg, wp, lp);
}

}  // namespace

void CompoGraphRegister(HINSTANCE module) {
  // CS_GLOBALCLASS lets windows created for other modules of the process use the class, such as
  // dialogs whose templates name it.
  winskel::RegisterWindowClass(
      module,
      winskel::ClassSpec{kCompoGraphClass, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_GLOBALCLASS, sizeof(LONG_PTR),
                         IDC_ARROW, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))},
      CompoGraphWndProc);
}

// Takes the same module as the registration; Windows refuses while a window of the class still
// exists.
void CompoGraphUnregister(HINSTANCE module) { UnregisterClassA(kCompoGraphClass, module); }

}  // namespace stagewise
