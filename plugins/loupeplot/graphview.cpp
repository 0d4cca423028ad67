// NVIEWZOOMSCALEGRAPHCLASS: every detected wave as a cross at its frequency and amplitude, one
// colour per band, with the ellipse of mean +- SD per band and the current band's mean texts.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/textfmt.h"
#include "platform/winskel/fonts.h"
#include "platform/winskel/winskel.h"
#include "plugins/loupeplot/loupeplot.h"
#include "plugins/loupeplot/viewkit.h"
#include "widgetry.h"

namespace loupe {

namespace {

using plat::fmt::Format;
// Passed to each Format call of this view, so an exact half rounds away from zero: 2.125 printed
// with two decimals becomes 2.13.
constexpr auto kTies = plat::fmt::Ties::AwayFromZero;
constexpr char kClass[] = "NVIEWZOOMSCALEGRAPHCLASS";
constexpr COLORREF kBack = RGB(255, 242, 233), kAxis = RGB(0, 0, 255);
// Indexed by band. The legend and the plotted crosses and ellipses read the same entry, so a line
// in the legend matches its band.
constexpr COLORREF kBandColours[kBands] = {RGB(0, 0, 0),   RGB(255, 0, 255), RGB(0, 0, 255),
                                           RGB(0, 255, 0), RGB(255, 0, 0),   RGB(0, 255, 255)};
// The position in the table is also the menu id: 1100 plus the index here, 1150 plus the index for
// amplitudes. The 19 entries take 1100 to 1118. More than 50 would run into the amplitude ids.
constexpr int kFreqRanges[] = {5, 10, 15, 20, 25, 30, 35, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150};
constexpr int kAmpRanges[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 150, 200, 250, 300, 400, 500, 600, 700, 800, 900, 1000};

// ZGR_SETCOUNT keeps count equal to the size of points. The stats arrive on their own through
// ZGR_SETSTAT and are not touched by a new count, so count and not the stats tells whether the
// band has waves.
struct GraphBand {
  std::vector<ZoomWaveRecord> points;
  int32_t count = 0;
  WaveStats stats;
};
// All state of one graph window. Messages and the menu change it, and Draw only reads it. The
// bands member is indexed by current without a check, so current must stay below kViewBands;
// ZGR_SELECTBAND is the one place that writes it, and it tests the range.
struct GraphView {
  uint16_t current = 0, showMean = 0, allBands = 0, separator = 2, pointStyle = 0;
  int32_t meanSDType = 1, freqMax = 20, ampMax = 100, rate = 0, calVU = 200, calEU = 50;
  uint16_t autoFlags[kViewBands]{};
  char labels[kViewBands][kLabelSize]{};
  GraphBand bands[kViewBands];
  int charWidth = 7, lineHeight = 16;
  // The picture as last drawn (no cursors here: one picture stands for the composite).
  PictureCache pictures{1};
};

GraphView* State(HWND w) { return winskel::StateOf<GraphView>(w); }
HFONT Font(HWND w) { return reinterpret_cast<HFONT>(GetWindowLongPtrA(w, kLongFont)); }

// Scales the height above the baseline by calEU over calVU. The difference becomes a double first,
// so nothing is cut off by integer division: a difference of 100 with 50 over 200 gives 25.0. A
// zero calVU gives 0 instead of a division by zero.
double Amplitude(const GraphView& g, const ZoomWaveRecord& z) {
  return g.calVU ? double(z.peakValue - z.baseline) * g.calEU / g.calVU : 0.0;
}

// With allBands set, the auto flags choose the bands; otherwise just the current band counts. Draw
// asks this for bands below kBands only, so a current band at or past kBands plots nothing.
bool Plotted(const GraphView& g, int b) { return g.allBands ? b < kBands && g.autoFlags[b] : b == g.current; }

// Builds one mean text for the current band. It tests count before the stats, because stats of an
// earlier area may still be stored when the band has no waves now. Draw measures and later prints
// the result of this same method, so both see equal text.
std::string MeanLine(const GraphView& g, bool freq) {
  const int b = g.current;
  const std::string head = std::string(freq ? "Freq" : "Amp.") + "(" + g.labels[b] + ") ";
  if (g.bands[b].count <= 0) return head + NoWavesText(g.meanSDType);
  const WaveStats& s = g.bands[b].stats;
  return head + (freq ? FreqText(g.meanSDType, s.freqMean, s.freqSD) : AmpText(g.meanSDType, s.ampMean, s.ampSD, "%2.2f"));
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}
void Text(HDC dc, int x, int y, const std::string& t) { TextOutA(dc, x, y, t.c_str(), static_cast<int>(t.size())); }

// Right of the axis title "Amp.(uV)" when that is wider than the usual 8 characters.
int MeanTextX(int cw, const RECT& rc, SIZE title) {
  // With cw 7 and a title 56 wide, the usual place is 60 but the title needs 56 + 2 + 7 = 65, so
  // the texts start 65 right of rc.left. With a title 50 wide, 60 wins over 59.
  return int(rc.left) + std::max(8 * cw + 4, int(title.cx) + 2 + cw);
}

// The legend: two bands per column in the top margin, every label whole, its places taken from
// the labels' drawn widths. Where the labels do not fit the usual places they are packed
// against the right edge, and where they do not fit packed either, a smaller font is tried
// (five sixths, then two thirds of the view's); percent is the font the places were made in.
struct LegendFit {
  int percent;
  LegendLayout places;
};
// Tries the fonts from large to small and stops at the first whose places fit. If none fits, the
// result holds the places made at 67 percent, so the caller can draw in either case. The caller
// passes as minLeft the right end of the texts the legend must not cover.
LegendFit FitLegend(HDC dc, const GraphView& g, const PlotArea& a, const RECT& rc, int minLeft, int cw) {
  LegendFit fit{100, {}};
  for (int percent : {100, 83, 67}) {
    winskel::ScaledFontScope text(dc, percent);
    int widest[3] = {};
    for (int b = 0; b < kBands; ++b) {
      SIZE s{};
      GetTextExtentPoint32A(dc, g.labels[b], int(strnlen(g.labels[b], kLabelSize)), &s);
      // Bands 0 and 1 share column 0, bands 2 and 3 column 1, bands 4 and 5 column 2, and the
      // wider label of a pair sets the column. The array holds three columns, so more than six
      // bands would write past it.
      widest[b / 2] = std::max(widest[b / 2], int(s.cx));
    }
    fit = {percent, PlaceLegend(a.left, a.right - a.left, int(rc.right) - 2, minLeft, widest, std::max(2, cw / 2))};
    if (fit.places.fits) break;
  }
  return fit;
}

void DrawLegend(HDC dc, const GraphView& g, const RECT& rc, const LegendFit& fit, int lh) {
  // The labels must be drawn at the percent they were measured with, or the column widths found by
  // FitLegend no longer hold them.
  winskel::ScaledFontScope text(dc, fit.percent);
  for (int b = 0; b < kBands; ++b) {
    const LegendColumn& c = fit.places.columns[b / 2];
    // The middle of the band's legend line. With rc.top 0 and lh 16, the upper band of a column
    // gets y 10 and the lower one y 26. The line height is the view's even when the font is
    // reduced.
    const int y = rc.top + 2 + (b % 2) * lh + lh / 2;
    HPEN p = CreatePen(PS_SOLID, 2, kBandColours[b]);
    HGDIOBJ op = SelectObject(dc, p);
    Line(dc, c.lineLeft, y, c.lineRight, y);
    // The old pen goes back first, since GDI does not delete a pen that is still selected into a
    // DC.
    SelectObject(dc, op);
    DeleteObject(p);
    RECT label{c.textLeft, y - lh / 2, c.textRight, y + lh / 2};
    DrawTextA(dc, g.labels[b], -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
}

// Draws the whole picture into the given DC: a kept picture, the window, a metafile or a print
// page. The order matters because later parts paint over earlier ones: grid, axes, legend, then
// points and ellipses, and the mean texts last. Nothing here changes the view's state.
void Draw(HWND w, const GraphView& g, HDC dc, RECT rc, bool print) {
  if (rc.right <= rc.left || rc.bottom <= rc.top) return;
  // A print scales the picture into the page: its texts take the font the page selected for
  // its graphs, and the margins that font's characters and lines.
  HGDIOBJ oldFont = BeginViewDraw(dc, print ? nullptr : Font(w), rc, kBack, print);
  int cw = g.charWidth, lh = g.lineHeight;
  TEXTMETRICA tm{};
  // A print ignores the view's stored metrics. A font 20 high gives a line of 24, and the
  // character width is kept at 1 or more so the side margins do not vanish.
  if (print && GetTextMetricsA(dc, &tm) && tm.tmHeight > 0) lh = tm.tmHeight + 4, cw = std::max<int>(tm.tmAveCharWidth, 1);
  // The margins hold the amplitude numbers on the left, legend and mean texts in two lines above,
  // tick numbers and the axis title in two lines below. For a 400 by 300 pane with cw 7 and lh 16
  // the plot runs from 35 to 379 across and from 32 to 268 down.
  const PlotArea a{int(rc.left) + 5 * cw, int(rc.top) + 2 * lh, int(rc.right) - 3 * cw, int(rc.bottom) - 2 * lh};
  const int pw = a.right - a.left, ph = a.bottom - a.top;
  // Both ranges are divisors below, and ZGR_SETPROP stores them unchecked, so zero or negative
  // values have to stop here. No pen exists yet at this point, so only the font has to be put
  // back.
  if (pw <= 0 || ph <= 0 || g.freqMax <= 0 || g.ampMax <= 0) {
    if (oldFont) SelectObject(dc, oldFont);
    return;
  }
  HPEN light = CreatePen(PS_SOLID, 1, RGB(224, 224, 224));
  // The DC's own pen is remembered just once, here. The tick and axis pens are selected over this
  // one later, so restoring oldPen at the end frees all three for deletion.
  HGDIOBJ oldPen = SelectObject(dc, light);
  for (int f = 1; f <= g.freqMax; ++f) Line(dc, a.left + f * pw / g.freqMax, a.top, a.left + f * pw / g.freqMax, a.bottom);
  for (int v = 5; v <= g.ampMax; v += 5) Line(dc, a.left, a.bottom - v * ph / g.ampMax, a.right, a.bottom - v * ph / g.ampMax);
  HPEN tick = CreatePen(PS_SOLID, 1, RGB(128, 128, 255));
  SelectObject(dc, tick);
  SetTextColor(dc, kAxis);
  for (int f = 5; f <= g.freqMax; f += 5) {
    const int x = a.left + f * pw / g.freqMax;
    Line(dc, x, a.bottom, x, a.bottom + 4);
    const std::string t = Format(kTies, "%2i", {f});
    SIZE s{};
    GetTextExtentPoint32A(dc, t.c_str(), int(t.size()), &s);
    Text(dc, x - s.cx / 2, a.bottom + 4, t);
  }
  // The axis title "Amp.(uV)" (drawn below) keeps its place: a label that would run into it
  // (the one at the plot's top, when the lines are tight) is left out.
  SIZE title{};
  GetTextExtentPoint32A(dc, "Amp.(uV)", 8, &title);
  const int titleBottom = int(rc.top) + lh + 2 + int(title.cy), titleRight = int(rc.left) + 2 + int(title.cx);
  for (int v = 25; v <= g.ampMax; v += 25) {
    const int y = a.bottom - v * ph / g.ampMax;
    // Every multiple of 25 is also one of 5, so this stronger line covers a light grid line at the
    // same height.
    Line(dc, a.left, y, a.right, y);
    const std::string t = Format(kTies, "%3i", {v});
    SIZE s{};
    GetTextExtentPoint32A(dc, t.c_str(), int(t.size()), &s);
    const int x = a.left - int(s.cx) - 3;
    // Both tests must hold for a label to be dropped, and its grid line is already drawn by then.
    // In the 400 by 300 example a top label "100" 21 wide starts at x 11 and y 24, inside a title
    // that ends at 58 and 34, so it is skipped.
    if (y - s.cy / 2 < titleBottom && x < titleRight) continue;
    Text(dc, x, y - s.cy / 2, t);
  }
  HPEN axis = CreatePen(PS_SOLID, 1, kAxis);
  SelectObject(dc, axis);
  Line(dc, a.left, a.top, a.left, a.bottom);
  Line(dc, a.left, a.bottom, a.right, a.bottom);
  // The legend right of the texts in its two lines: the mean texts (when shown) and the axis
  // title, both at their drawn widths. Where the legend does not fit beside the mean texts even
  // in its smallest font (a narrow pane, a wide face), the mean texts take a smaller font too.
  const bool means = g.showMean && g.current < kViewBands;
  int meanPercent = 100;
  LegendFit legend{};
  // Each pass reduces the mean texts one step, and FitLegend then goes through its own three fonts
  // beside them. So the legend shrinks first and the mean texts only when that was not enough.
  // Without mean texts another pass would measure the same, hence the early break.
  for (int percent : {100, 83, 67}) {
    int textsRight = titleRight;
    if (means) {
      winskel::ScaledFontScope text(dc, percent);
      for (bool freq : {true, false}) {
        const std::string t = MeanLine(g, freq);
        SIZE s{};
        GetTextExtentPoint32A(dc, t.c_str(), int(t.size()), &s);
        textsRight = std::max(textsRight, MeanTextX(cw, rc, title) + int(s.cx));
      }
    }
    meanPercent = percent;
    // The scaled font of the block above has ended here, so FitLegend starts from the view's own
    // font and its percent is not applied on top of the mean texts' percent. The extra cw is the
    // gap between texts and legend.
    legend = FitLegend(dc, g, a, rc, textsRight + cw, cw);
    if (legend.places.fits || !means) break;
  }
  DrawLegend(dc, g, rc, legend, lh);
  {
    RECT bottom{a.left, a.bottom + lh, a.right, rc.bottom};
    DrawTextA(dc, "Frequency(Hz)", -1, &bottom, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    Text(dc, rc.left + 2, rc.top + lh + 2, "Amp.(uV)");
  }
  // The points and ellipses of the plotted bands.
  for (int b = 0; b < kBands; ++b) {
    if (!Plotted(g, b)) continue;
    const GraphBand& band = g.bands[b];
    HPEN p = CreatePen(PS_SOLID, 1, kBandColours[b]);
    HGDIOBJ op = SelectObject(dc, p);
    // A band with no positive mean frequency has no centre to draw around, so it gets no ellipse.
    if (g.showMean && band.stats.freqMean > 0) {
      int cx = 0, cy = 0;
      PlotPoint(a, band.stats.freqMean, band.stats.ampMean, g.freqMax, g.ampMax, cx, cy);
      // The SDs become pixel radii on the same scales as the points: a frequency SD of 2 in a
      // range of 20 over 344 pixels gives 34, an amplitude SD of 10 in 100 over 236 pixels gives
      // 23.
      const int rx = static_cast<int>(band.stats.freqSD * pw / g.freqMax), ry = static_cast<int>(band.stats.ampSD * ph / g.ampMax);
      HGDIOBJ ob = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
      // Ellipse leaves out the right and bottom edge of its box, so the added 1 keeps the shape
      // even around the centre. The hollow brush lets the grid show through.
      Ellipse(dc, cx - rx, cy - ry, cx + rx + 1, cy + ry + 1);
      SelectObject(dc, ob);
    }
    // Crosses need a sampling rate, as the frequency of a wave is worked out with it. Until
    // property 8 has been set the rate is 0 and no crosses appear.
    if (g.pointStyle <= 1 && g.rate > 0)
      for (const ZoomWaveRecord& z : band.points) {
        if (!z.flag) continue;
        int x = 0, y = 0;
        if (!PlotPoint(a, WaveFrequency(z, g.rate), Amplitude(g, z), g.freqMax, g.ampMax, x, y)) continue;
        if (x < rc.left || x >= rc.right || y < rc.top || y >= rc.bottom) continue;
        // LineTo does not draw its end pixel, so going from 3 before to 4 after covers seven
        // pixels with the point in the middle.
        Line(dc, x, y - 3, x, y + 4);
        Line(dc, x - 3, y, x + 4, y);
      }
    SelectObject(dc, op);
    DeleteObject(p);
  }
  if (means) {
    SetTextColor(dc, kAxis);
    // Has to be the percent at which the texts were measured above, or they could run into the
    // legend placed beside them.
    winskel::ScaledFontScope text(dc, meanPercent);
    const int x = MeanTextX(cw, rc, title);
    Text(dc, x, rc.top + 2, MeanLine(g, true));
    Text(dc, x, rc.top + 2 + lh, MeanLine(g, false));
  }
  SelectObject(dc, oldPen);
  DeleteObject(light);
  DeleteObject(tick);
  DeleteObject(axis);
  if (oldFont) SelectObject(dc, oldFont);
}


// Builds the clipboard table from the bands whose auto flag is set, whether or not all bands are
// on screen. Waves with a zero flag are left out as in Draw and use up no number, so the rows of
// each band count from 1 without gaps.
std::string TextData(const GraphView& g) {
  const char sep = g.separator == 0 ? ',' : g.separator == 1 ? ' ' : '\t';
  std::string t;
  for (int b = 0; b < kBands; ++b) {
    const GraphBand& band = g.bands[b];
    if (!g.autoFlags[b] || band.points.empty()) continue;
    t += Format(kTies, "Band%i", {b + 1}) + sep + g.labels[b] + "\r\n";
    t += std::string("No") + sep + "Freq.(Hz)" + sep + "Amp.(uV)\r\n";
    int k = 0;
    for (const ZoomWaveRecord& z : band.points)
      if (z.flag)
        t += Format(kTies, "%i", {++k}) + sep + Format(kTies, "%2.2f", {WaveFrequency(z, g.rate)}) + sep +
             Format(kTies, "%5.2f", {Amplitude(g, z)}) + "\r\n";
  }
  return t;
}

// The item ids carry the choice, and OnCommand turns them back into a type or a table index. A
// range set by property that is not in the tables leaves its submenu without a check mark.
void PopUp(HWND w, GraphView& g, int x, int y) {
  HMENU type = CreatePopupMenu(), freq = CreatePopupMenu(), amp = CreatePopupMenu(), menu = CreatePopupMenu();
  AppendMenuA(type, MF_STRING | (g.meanSDType == 0 ? MF_CHECKED : 0), 1050, " Mean(1SD) ");
  AppendMenuA(type, MF_STRING | (g.meanSDType == 1 ? MF_CHECKED : 0), 1051, " Area ");
  for (int i = 0; i < int(std::size(kFreqRanges)); ++i)
    AppendMenuA(freq, MF_STRING | (kFreqRanges[i] == g.freqMax ? MF_CHECKED : 0), 1100 + i,
                Format(kTies, "%4iHz ", {kFreqRanges[i]}).c_str());
  for (int i = 0; i < int(std::size(kAmpRanges)); ++i)
    AppendMenuA(amp, MF_STRING | (kAmpRanges[i] == g.ampMax ? MF_CHECKED : 0), 1150 + i,
                Format(kTies, "%4iuV ", {kAmpRanges[i]}).c_str());
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(type), "Parameter Info. Type");
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(freq), "Frequency Max Range");
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(amp), "Amplitude Max Range");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, 1000, "Copy Image");
  AppendMenuA(menu, MF_STRING, 1001, "Copy Text Data");
  TrackMenuAt(w, menu, x, y, TPM_LEFTALIGN | TPM_RIGHTBUTTON);
}

// The picture from the given level on is drawn again at the next paint, which is asked for.
void Redraw(HWND w, GraphView& g, int level) {
  g.pictures.Drop(level);
  InvalidateRect(w, nullptr, FALSE);
}

LRESULT OnCommand(HWND w, UINT, WPARAM wp, LPARAM) {
  GraphView* g = State(w);
  if (!g) return 0;
  const int id = LOWORD(wp);
  if (id == 1050 || id == 1051) {
    // Stored before the owner is told, because the owner answers the notification by reading
    // property 36 back. The ranges below send no notification; the owner reads them with
    // properties 50 and 51 when it saves its settings.
    g->meanSDType = id - 1050;
    Redraw(w, *g, 0);
    winskel::NotifyCommand(winskel::OwnerOf(w), w, GetWindowWord(w, kWordId), ZGN_MEANSDTYPE, winskel::Delivery::Post);
  } else if (id >= 1100 && id < 1100 + int(std::size(kFreqRanges))) {
    g->freqMax = kFreqRanges[id - 1100];
    Redraw(w, *g, 0);
  } else if (id >= 1150 && id < 1150 + int(std::size(kAmpRanges))) {
    g->ampMax = kAmpRanges[id - 1150];
    Redraw(w, *g, 0);
  } else if (id == 1000) {
    RECT rc;
    GetClientRect(w, &rc);
    if (HDC meta = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr)) {
      // Draws afresh into the metafile rather than copying the kept picture, so the clipboard gets
      // drawing commands that scale and not a bitmap.
      Draw(w, *g, meta, rc, false);
      ToClipboard(w, CF_ENHMETAFILE, CloseEnhMetaFile(meta));
    }
  } else if (id == 1001) {
    ToClipboard(w, CF_TEXT, GlobalText(TextData(*g)));
  }
  return 0;
}

// One table for setting and reading, so both use the same numbers. Property 34 is handled by the
// callers because showMean is 16 bits wide and cannot be reached through an int32_t pointer.
int32_t* PropOf(GraphView& g, int prop) {
  switch (prop) {
    case 8: return &g.rate;
    case 20: return &g.calVU;
    case 21: return &g.calEU;
    case 36: return &g.meanSDType;
    case 50: return &g.freqMax;
    case 51: return &g.ampMax;
    default: return nullptr;
  }
}

// Handles the owner's messages. ZGR_SETCOUNT and ZGR_SETPOINT work on the current band, so the
// owner selects a band, sets its count and then fills its points. Labels, auto flags and stats
// name their band in the message and do not depend on the selection.
LRESULT OnMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  GraphView* g = State(w);
  if (!g) return 0;
  GraphBand& cur = g->bands[g->current];
  // Every message but these changes what the graph shows: the picture is drawn again at the
  // next paint (the owner asks for it with ZGR_REDRAW).
  if (msg != ZGR_ATTACH && msg != ZGR_GETPROP && msg != ZGR_REDRAW && msg != ZGR_PRINTDRAW) g->pictures.Drop(0);
  switch (msg) {
    case ZGR_ATTACH:
      winskel::BindOwner(w, reinterpret_cast<HWND>(wp));
      SetWindowWord(w, kWordId, static_cast<WORD>(lp));
      return 0;
    case ZGR_SETPROP:
      if (int32_t* p = PropOf(*g, LOWORD(wp))) *p = static_cast<int32_t>(lp);
      else if (LOWORD(wp) == 34) g->showMean = static_cast<uint16_t>(lp);
      else return 0;
      return 1;
    case ZGR_GETPROP:
      if (int32_t* p = PropOf(*g, LOWORD(wp))) return *p;
      return LOWORD(wp) == 34 ? g->showMean : 0;
    case ZGR_SETLABEL:
      if (LOWORD(wp) != 10 || HIWORD(wp) >= kViewBands || !lp) return 0;
      std::snprintf(g->labels[HIWORD(wp)], kLabelSize, "%s", reinterpret_cast<const char*>(lp));
      return 1;
    case ZGR_REDRAW: Redraw(w, *g, static_cast<int>(wp)); return 0;
    case ZGR_CLEAR:
      // Drops points, counts and stats of every band. Labels, auto flags, ranges and the selected
      // band stay, so the owner can still read the ranges after a clear.
      for (GraphBand& b : g->bands) b = GraphBand{};
      return 0;
    case ZGR_SELECTBAND:
      if (wp < kViewBands) g->current = static_cast<uint16_t>(wp);
      return 0;
    case ZGR_SETCOUNT: {
      const int32_t n = static_cast<int32_t>(wp);
      cur.points.clear();
      cur.count = 0;
      // A count outside 1 to 1000000 leaves the band empty and returns 0. Otherwise the records
      // start out blank, and ZGR_SETPOINT accepts only indexes below this count.
      if (n > 0 && n <= 1000000) {
        cur.points.assign(size_t(n), ZoomWaveRecord{});
        cur.count = n;
      }
      return cur.count;
    }
    case ZGR_SETPOINT:
      if (!lp || wp >= cur.points.size()) return 0;
      cur.points[wp] = *reinterpret_cast<const ZoomWaveRecord*>(lp);
      return 1;
    case ZGR_SETALLBANDS: g->allBands = wp ? 1 : 0; return 0;
    case ZGR_SETBANDAUTO:
      if (wp < kViewBands) g->autoFlags[wp] = lp ? 1 : 0;
      return 0;
    case ZGR_SETSTAT: {
      const int item = LOWORD(wp), band = HIWORD(wp);
      if (band >= kBands || !lp) return 0;
      // The value comes by pointer because a float cast into the message parameter would lose its
      // fraction.
      const float v = *reinterpret_cast<const float*>(lp);
      WaveStats& s = g->bands[band].stats;
      if (item == 0) s.ampMean = v;
      if (item == 1) s.ampSD = v;
      if (item == 2) s.freqMean = v;
      if (item == 3) s.freqSD = v;
      return 0;
    }
    case ZGR_PRINTDRAW:
      // Draws straight into the page's DC with the caller's rectangle. The kept picture has the
      // size and font of the screen and is not used or dropped here.
      if (wp && lp) Draw(w, *g, reinterpret_cast<HDC>(wp), *reinterpret_cast<const RECT*>(lp), true);
      return 0;
  }
  return 0;
}

LRESULT OnRButton(HWND w, UINT, WPARAM, LPARAM lp) {
  // The signed cast keeps positions left of or above the window: a low word of 0xFFF6 means -10
  // and not 65526.
  if (GraphView* g = State(w)) PopUp(w, *g, static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp)));
  return 0;
}

// The screen: the picture kept, drawn again only when it was dropped.
void Paint(HWND w, HDC dc) {
  GraphView* g = State(w);
  if (!g) return;
  const RECT rc = InnerRect(w);
  // When no picture can be kept, the view is drawn directly into the window's DC with the same
  // method. The kept picture has its own rectangle, which is why Draw takes local there and rc
  // here.
  if (!g->pictures.Paint(dc, rc, [&](int, HDC picture, RECT local) { Draw(w, *g, picture, local, false); }))
    Draw(w, *g, dc, rc, false);
  PaintMargin(w, dc);
  PaintFrame(w, dc);
}

LRESULT OnSize(HWND w, UINT, WPARAM, LPARAM) {
  if (GraphView* g = State(w)) Redraw(w, *g, 0);
  return 0;
}

// A new font changes every text of the picture.
void OnFont(HWND w, HFONT font) {
  ViewOnFont<GraphView>(w, font);
  if (GraphView* g = State(w)) g->pictures.Drop(0);
}

// The last row passes on the whole range from ZGR_ATTACH to ZGR_PRINTDRAW, so a new message of
// this view must have a number between the two to reach OnMessage.
const winskel::Row kRows[] = {
    {WM_SIZE, WM_SIZE, OnSize},
    {WM_COMMAND, WM_COMMAND, OnCommand},     {WM_RBUTTONDOWN, WM_RBUTTONDOWN, OnRButton},
    {WM_KILLFOCUS, WM_KILLFOCUS, winskel::Ignore}, {ZGR_ATTACH, ZGR_PRINTDRAW, OnMessage},
};
const winskel::WindowClass kGraph = winskel::WithRows(
    kRows, {.state = winskel::OwnedState<GraphView>(), .fontPlace = kLongFont, .onFont = OnFont,
            .redrawOnEnable = true, .dlgCode = DLGC_WANTALLKEYS, .paint = Paint});

LRESULT CALLBACK GraphProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kGraph, w, msg, wp, lp); }

}  // namespace

void RegisterGraphView(HINSTANCE inst) {
  RegisterChildClass(inst, kClass, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC | CS_PARENTDC, WHITE_BRUSH, GraphProc);
}

void UnregisterChildClasses(HINSTANCE inst) {
  // Takes off the view classes of the whole plug-in, not just the graph's. DllMain calls it once
  // on detach, so a class registered there needs its name in this list.
  for (const char* c : {"NVIEWZOOMSCALEWAVECLASS", kClass, "NVIEWZOOMSCALEBAND", "NVIEWZOOMRESULT"})
    UnregisterClassA(c, inst);
}

}  // namespace loupe
