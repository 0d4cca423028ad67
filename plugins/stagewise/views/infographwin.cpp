// The five information graphs of the plug-in window on one frame: the state block, the graph
// messages, two cached pictures (the base with axes and labels, the composite with the epoch's
// values over it), painting from the composite, and the metafile of the base. Each class adds
// only its background and its data layer; infograph.h decides their geometry and texts.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/textfmt.h"
#include "platform/winskel/winskel.h"
#include "plugins/stagewise/views/infograph.h"
#include "plugins/stagewise/views/viewmsgs.h"
#include "plugins/stagewise/views/viewsupport.h"
#include "plugins/stagewise/views/viewswin.h"
#include "plugins/stagewise/window/graphmsgs.h"

namespace stagewise {

namespace {

using namespace views;
using plat::fmt::Format;
using plat::fmt::Ties;

constexpr COLORREF kRankFill = RGB(232, 232, 240), kRankLine = RGB(204, 204, 240), kGrid = RGB(224, 224, 224);

// One per window, made by MakeGraph and freed by FreeGraph. A null base or composite means that
// picture must be drawn again at the next paint; Update only drops them and BuildPictures makes
// them. MakeGraph fills the first four fields by position, so a new field belongs after them, with
// a default of its own.
struct GraphWin {
  INFOGRAPHSTATE s;
  InfoGraphKind kind;
  HBITMAP base, composite;
  // The score graph lower than its eight rows need: the height its pictures are drawn at and
  // how far they are scrolled (0 and 0 when the window holds them).
  int32_t content = 0, scroll = 0;
};

GraphWin* Win(HWND w) { return winskel::StateOf<GraphWin>(w); }

std::string F(const char* f, double v) { return Format(Ties::AwayFromZero, f, {v}); }

// The drawing context of one picture: the plot, the state, the record (may be null).
struct Canvas {
  // The canvas refers to the window's state and does not copy it, so it must not outlive the
  // GraphWin it was made from. CanvasOf builds a new one for each drawing pass.
  HDC dc;
  const INFOGRAPHSTATE& s;
  const AUTOSTAGEINFO* info;
  // The area inside the window's border: a 200-pixel-wide window with a two-pixel border gives
  // left 2 and right 198. The plot lies within it, less the margins.
  InfoRect g;
  InfoPlot p;
  int cw, ch;
  InfoGraphLayout lay;  // where the texts go (not for the score graph)
  void text(int x, int y, const std::string& t) const { Text(dc, x, y, t); }
  void text(const InfoTextBox& t) const {
    if (t.shown) text(t.x, t.y, t.text);
  }
  // The layout has already dropped labels that would collide, so whatever is in the two lists is
  // drawn where it stands.
  void labels() const {
    for (const InfoTextBox& t : lay.xLabels) text(t);
    for (const InfoTextBox& t : lay.yLabels) text(t);
  }
  void frame(bool middle) const {
    // The plot's edges are inclusive (W is R - L + 1), hence one past R and B for the fill.
    Fill(dc, p.L, p.T, p.R + 1, p.B + 1, s.Colour[0]);
    HPEN pen = CreatePen(PS_SOLID, 1, s.Colour[1]);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, p.L, p.T, nullptr);
    // LineTo leaves out its end pixel; each corner is drawn as the first pixel of the next side,
    // and the last side ends on the pixel where the first began.
    LineTo(dc, p.L, p.B), LineTo(dc, p.R, p.B), LineTo(dc, p.R, p.T), LineTo(dc, p.L, p.T);
    if (middle) Line(dc, p.L, (p.T + p.B) / 2, p.R, (p.T + p.B) / 2);
    // A pen cannot be deleted while it is selected into a context, so the old one goes back first.
    // The other drawing helpers keep the same order.
    SelectObject(dc, old);
    DeleteObject(pen);
    // The backgrounds rely on these two settings: they call frame first and then write their texts
    // with no colour of their own. Moving a text ahead of frame would draw it in the context's
    // default colour and under the plot's fill.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, s.Colour[1]);
  }
  void grid(const AxisMarks& m, bool vertical) const {
    HPEN pen = CreatePen(PS_SOLID, 1, kGrid);
    HGDIOBJ old = SelectObject(dc, pen);
    // Lines start one pixel inside the plot, so that the pale grid does not cut into the frame
    // already drawn.
    for (int32_t v : m.grid) {
      if (vertical) Line(dc, v, p.T + 1, v, p.B);
      else Line(dc, p.L + 1, v, p.R, v);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  void rankWindow(int x1, int y1, int x2, int y2) const {
    // The corners may come in either order, since pixel y falls as the level rises. The fill sorts
    // them; the outline closes whichever way it runs.
    Fill(dc, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1, kRankFill);
    HPEN pen = CreatePen(PS_SOLID, 1, kRankLine);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y1), LineTo(dc, x2, y2), LineTo(dc, x1, y2), LineTo(dc, x1, y1);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  // h is the half-size, so the side is 2h + 1 pixels. Callers pass a third of the character width:
  // 6 pixels give h = 2 and a 5-pixel square, while a width below 3 gives a single pixel.
  void square(int x, int y, int h, COLORREF c) const { Fill(dc, x - h, y - h, x + h + 1, y + h + 1, c); }
  void cross(int x, int y, int h, COLORREF c) const {
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = SelectObject(dc, pen);
    Line(dc, x - h, y - h, x + h, y + h);
    Line(dc, x + h, y - h, x - h, y + h);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  // The success flag can be ignored: with equal limits InfoX returns false but still stores the
  // plot's left edge, so x is set either way. On a plot from 10 to 109 with limits 0 to 20, the
  // value 10 lands on 60.
  int32_t X(double min, double max, double v) const {
    int32_t x;
    InfoX(p, min, max, v, &x);
    return x;
  }
  // As for X, with equal limits giving the bottom edge. Values outside the limits are not clamped
  // here: 150 on a 0 to 100 axis comes out above the plot, and callers that care must hold it in.
  int32_t Y(double min, double max, double v) const {
    int32_t y;
    InfoY(p, min, max, v, &y);
    return y;
  }
};

// ---- PageInfo ---------------------------------------------------------------------------------

void PageBackground(const Canvas& c) {
  // Needs a record: info is dereferenced at once, and DrawBackground returns before this point
  // when there is none.
  const INFOGRAPHSTATE& s = c.s;
  const AUTOSTAGEINFO& info = *c.info;
  c.frame(false);
  c.text(c.lay.title);
  c.text(c.lay.axisTitle);
  c.text(c.lay.value);
  for (int comp = 0; comp < 16; ++comp) {
    if (!s.ShowComp[comp]) continue;
    const AUTOSTAGECOMPCOND& k = info.cond[comp];
    // Rank frequencies are kept in hundredths of the axis unit, so a stored 1200 stands at 12.0.
    // The events in PageData are already in axis units and are not scaled.
    const int x1 = c.X(s.XMin, s.XMax, k.RankMinFreq * 0.01), x2 = c.X(s.XMin, s.XMax, k.RankMaxFreq * 0.01);
    const int y2 = c.Y(s.YMin, s.YMax, k.RankMinLevel);
    int y1 = c.Y(s.YMin, s.YMax, k.RankMaxLevel);
    // A level above the scale would put the window's top outside the plot; it stops one pixel
    // below the frame's top line.
    if (y1 <= c.p.T) y1 = c.p.T + 1;
    c.rankWindow(x1, y1, x2, y2);
  }
  // The grid and texts come after the rank windows, whose solid fills would otherwise cover them.
  c.grid(c.lay.x, true), c.grid(c.lay.y, false);
  c.labels();
  c.text(c.lay.fit[0]);
  c.text(c.lay.fit[1]);
}

void PageData(const Canvas& c) {
  const INFOGRAPHSTATE& s = c.s;
  // One entry a component, negative for a hidden one. The index counts shown components, so hiding
  // one moves the later ones to other colours.
  const std::vector<int32_t> colour = PageInfoColourIndex(s);
  const int h = c.cw / 3;
  // Whether a point's mark (half-size r about x, y) lands on a shown fit text.
  const auto meets = [&](const InfoTextBox& t, int x, int y, int r) {
    // The mark spans x - r to x + r inclusive, the text t.x to t.x + t.w - 1. For a text at 100
    // that is 50 wide, a mark with r = 2 centred on 151 touches it (149) and one on 152 does not
    // (150).
    return t.shown && x + r >= t.x && x - r < t.x + t.w && y + r >= t.y && y - r < t.y + c.ch;
  };
  bool covered[2] = {false, false};
  for (int comp = 0; comp < 16; ++comp) {
    if (colour[size_t(comp)] < 0) continue;
    const AUTOSTAGEEVENTLIST& ev = c.info->pageEvents.List[comp];
    const COLORREF col = InfoColour(s, colour[size_t(comp)]);
    // The count is held to the list's capacity, so a larger EventCount cannot lead the loop past
    // the array.
    for (uint32_t i = 0; i < ev.EventCount && i < uint32_t(kEventCapacity); ++i) {
      const int x = c.X(s.XMin, s.XMax, ev.Events[i].FreqOrDur);
      int y = c.Y(s.YMin, s.YMax, ev.Events[i].Amplitude);
      if (y <= c.p.T) y = c.p.T;
      c.square(x, y, h, col);
      if (ev.Events[i].Artifact) c.cross(x, y, 2 * h, col);
      // An artifact's cross reaches twice as far as its square, so the overlap test takes the
      // larger half-size. Once set, a flag stays set for the remaining points.
      for (int k = 0; k < 2; ++k) covered[k] = covered[k] || meets(c.lay.fit[k], x, y, ev.Events[i].Artifact ? 2 * h : h);
    }
  }
  // Waves above the top of the scale stand on the plot's top edge, under the two fit values:
  // a value that points landed on is written again over them, on the plot's background.
  for (int k = 0; k < 2; ++k) {
    if (!covered[k]) continue;
    const InfoTextBox& t = c.lay.fit[k];
    const size_t lead = t.text.find_first_not_of(' ');  // the A line's leading spaces stay clear
    // The width of the leading spaces is taken as their share of the characters: 9 of 16 in a text
    // 96 pixels wide gives 54. A text of nothing but spaces skips nothing, and the divisor is at
    // least 1 for an empty one.
    const int skip = lead == std::string::npos ? 0 : int(t.w * int(lead) / std::max<int>(1, int(t.text.size())));
    // The fill stops at p.B, so a text near the bottom does not wipe out the frame line there.
    Fill(c.dc, t.x + skip, t.y, t.x + t.w, std::min<int>(t.y + c.ch, c.p.B), s.Colour[0]);
    // The data layer is drawn in a context of its own that never went through frame, so the text
    // colour has to be set here.
    SetTextColor(c.dc, s.Colour[1]);
    c.text(t);
  }
}

// ---- REMs ---------------------------------------------------------------------------------------

void RemsBackground(const Canvas& c) {
  const INFOGRAPHSTATE& s = c.s;
  const AUTOSTAGECOMPCOND& k = c.info->cond[COMP_REMS];
  c.frame(true);
  // Levels are measured away from the middle line, not up from the bottom: the first rank window
  // lies above it and the second below, each with its own minimum level and both with the same
  // maximum.
  const int C = (c.p.T + c.p.B) / 2;
  const double range = static_cast<double>(s.YMax) - s.YMin;
  // Equal limits would divide by zero in off. The two windows are then left out, while the texts
  // and the grid are still drawn.
  if (range != 0 && s.XMax != s.XMin) {
    // Pixels from the middle line, with the whole range spread over the whole height. With limits
    // 0 and 400 and H = 200, a level of 100 lies 50 pixels away.
    const auto off = [&](double v) { return static_cast<int>((v - s.YMin) * c.p.H / range); };
    const int x1 = c.X(s.XMin, s.XMax, k.RankMinFreq), x2 = c.X(s.XMin, s.XMax, k.RankMaxFreq);
    int top = C - off(k.RankMaxLevel);
    if (top <= c.p.T) top = c.p.T + 1;
    c.rankWindow(x1, top, x2, C - off(k.RankMinLevel1));
    int bottom = C + off(k.RankMaxLevel);
    if (bottom >= c.p.B) bottom = c.p.B - 1;
    c.rankWindow(x1, C + off(k.RankMinLevel2), x2, bottom);
  }
  SetBkMode(c.dc, TRANSPARENT);
  SetTextColor(c.dc, s.Colour[1]);
  c.text(c.lay.title);
  c.text(c.lay.axisTitle);
  c.grid(c.lay.x, true), c.grid(c.lay.y, false);
  c.labels();
}

void RemsData(const Canvas& c) {
  const INFOGRAPHSTATE& s = c.s;
  // Only the value 1 shows the events; the mean at the end is written in any case.
  if (s.ShowComp[COMP_REMS] == 1) {
    const AUTOSTAGEEVENTLIST& ev = c.info->pageEvents.List[COMP_REMS];
    const int h = c.cw / 3;
    // This pen stays selected for the whole loop and draws the lines between paired events. cross
    // selects its own pen but puts this one back, so the next line keeps its colour.
    HPEN pen = CreatePen(PS_SOLID, 1, s.Colour[5]);
    HGDIOBJ old = SelectObject(c.dc, pen);
    // Events are taken two by two: a count of 5 gives 0 with 1, 2 with 3, and 4 alone with -1 as
    // its second index.
    for (const RemsPair& pr : RemsPairs(ev.EventCount)) {
      const AUTOSTAGEEVENT& a = ev.Events[pr.first];
      // RemsY holds amplitudes inside the plot: 900 on the default scale lands one pixel below the
      // top edge and -900 one above the bottom.
      const int x1 = c.X(s.XMin, s.XMax, a.FreqOrDur), y1 = RemsY(c.p, s, a.Amplitude);
      c.square(x1, y1, h, s.Colour[4]);
      if (pr.second < 0) {
        if (a.Artifact) c.cross(x1, y1, 2 * h, s.Colour[5]);
        continue;  // a lone last event: its point only
      }
      const AUTOSTAGEEVENT& b = ev.Events[pr.second];
      const int x2 = c.X(s.XMin, s.XMax, b.FreqOrDur), y2 = RemsY(c.p, s, b.Amplitude);
      c.square(x2, y2, h, s.Colour[4]);
      // The line joins a pair only if both ends are free of artifacts; otherwise each marked end
      // gets its cross.
      if (!a.Artifact && !b.Artifact) {
        Line(c.dc, x1, y1, x2, y2);
      } else {
        if (a.Artifact) c.cross(x1, y1, 2 * h, s.Colour[5]);
        if (b.Artifact) c.cross(x2, y2, 2 * h, s.Colour[5]);
      }
    }
    SelectObject(c.dc, old);
    DeleteObject(pen);
  }
  SetTextColor(c.dc, s.Colour[1]);
  c.text(c.lay.value);
}

// ---- EMG ----------------------------------------------------------------------------------------

void EmgBackground(const Canvas& c) {
  // The x grid and labels depend on the page length that TextsOf hands to the layout; a length of
  // 0 leaves the time axis without labels.
  c.frame(false);
  c.text(c.lay.title);
  c.text(c.lay.axisTitle);
  c.grid(c.lay.x, true), c.grid(c.lay.y, false);
  c.labels();
}

// Draws one component's levels from one slot, either as bars standing on the plot's bottom or as
// square points at mid-column. The caller decides which components and slots are shown.
void EmgSeries(const Canvas& c, int comp, int slot, bool bars) {
  const AUTOSTAGEINFO& info = *c.info;
  const INFOGRAPHSTATE& s = c.s;
  const int P = info.pageTime;
  const AUTOSTAGESLOT& sl = info.slot[slot];
  // A page shorter than 1 and a CalVU of 0 would both be divisors below. A disabled component or a
  // slot without a channel draws nothing.
  if (info.cond[comp].Enable <= 0 || sl.ChannelIndex < 0 || P < 1 || sl.CalVU == 0) return;
  const std::vector<AUTOSTAGELEVEL>& l = sl.CompLevel[comp];
  // The smaller of the recorded count and the vector's real length, so that neither can lead the
  // loop past the data. A count of 0 or less draws nothing.
  const int32_t n = std::min<int32_t>(sl.CompCount[comp], static_cast<int32_t>(l.size()));
  // Converted to double before dividing, so the ratio keeps its fraction: CalEU 50 over CalVU 200
  // gives 0.25, and a mean of 40 is drawn at 10.
  const double k = static_cast<double>(sl.CalEU) / sl.CalVU;
  const int h = c.cw / 3;
  for (int32_t i = 0; i < n; ++i) {
    int y = c.Y(s.YMin, s.YMax, l[size_t(i)].Mean * k);
    if (y <= c.p.T) y = c.p.T + 1;
    if (bars) {
      // Both edges are worked out from the full width, not by adding up a rounded column width, so
      // rounding does not build up. With W = 200 and P = 30 the first bar runs from L + 1 to L + 5
      // and the second from L + 7 to L + 12.
      int x1 = c.p.L + i * c.p.W / P + 1, x2 = c.p.L + (i * c.p.W + c.p.W) / P - 1;
      // Columns too narrow for the gaps would leave no bar. With W = 60 and P = 30 both edges fall
      // on L + 1, and the bar becomes the single pixel from L to L + 1.
      if (x1 >= x2) x1 = x1 - 1, x2 = x1 + 1;
      Fill(c.dc, x1, y, x2, c.p.B, s.Colour[6]);
    } else {
      // The middle of column i, written as an odd number of half columns: with W = 200 and P = 30
      // the first point stands at L + 3.
      c.square(c.p.L + (2 * i + 1) * c.p.W / (2 * P), y, h, s.Colour[4]);
    }
  }
}

void EmgData(const Canvas& c) {
  const INFOGRAPHSTATE& s = c.s;
  const AUTOSTAGEINFO& info = *c.info;
  // Flag 1 means bars and flag 2 means points. All bars are drawn in the first pass, so that no
  // bar covers a point of another component.
  for (int flag : {1, 2})
    for (int comp = 0; comp < 16; ++comp) {
      if (s.ShowComp[comp] != flag) continue;
      for (int slot = 0; slot < kSlots; ++slot)
        if (s.ShowSlot[slot]) EmgSeries(c, comp, slot, flag == 1);
    }
  const AUTOSTAGECOMPCOND& emg = info.cond[COMP_EMG];
  // With equal limits both levels would fall on the bottom edge, so no line is drawn.
  if (emg.Enable > 0 && info.pageTime >= 1 && s.YMax != s.YMin) {
    HPEN pen = CreatePen(PS_SOLID, 1, s.Colour[2]);
    HGDIOBJ old = SelectObject(c.dc, pen);
    for (int32_t level : {emg.RankMinLevel, emg.RankMaxLevel}) {
      const int y = c.Y(s.YMin, s.YMax, level);
      // A level at or above the top of the scale is left out rather than moved to the edge, where
      // it would read as a real threshold. The bars are clamped instead.
      if (y > c.p.T) Line(c.dc, c.p.L + 1, y, c.p.R, y);
    }
    SelectObject(c.dc, old);
    DeleteObject(pen);
  }
  SetTextColor(c.dc, s.Colour[1]);
  c.text(c.lay.value);
}

// ---- FFT ----------------------------------------------------------------------------------------

int BandLeft(const InfoPlot& p, int b) { return p.L + b * p.W / 5; }

void FftBackground(const Canvas& c) {
  c.frame(false);
  c.text(c.lay.title);
  c.text(c.lay.value);
  c.text(c.lay.axisTitle);
  AxisMarks bands;
  // Each of the five bands gets two lines, one pixel inside its edges. With W = 200 a band is 40
  // wide: the first ends at L + 39 and the second begins at L + 41.
  for (int b = 0; b < 5; ++b) bands.grid.push_back(BandLeft(c.p, b) + 1), bands.grid.push_back(BandLeft(c.p, b + 1) - 1);
  HPEN pen = CreatePen(PS_SOLID, 1, kGrid);
  HGDIOBJ old = SelectObject(c.dc, pen);
  for (int32_t x : bands.grid) Line(c.dc, x, c.p.T + 1, x, c.p.B);
  SelectObject(c.dc, old);
  DeleteObject(pen);
  c.grid(c.lay.y, false);
  c.labels();
}

void FftData(const Canvas& c) {
  for (int b = 0; b < 5; ++b) {
    const int x1 = BandLeft(c.p, b) + 1, x2 = BandLeft(c.p, b + 1) - 1;
    // A band may have one mark, one for each of several slots, or none, depending on the display
    // kind and on whether FFT scoring is on. Each mark is a strip around its y, between the band's
    // two grid lines.
    for (int32_t y : FftMarks(c.p, c.s, *c.info, b)) Fill(c.dc, x1, y - 1, x2, y + 1, c.s.Colour[4 + b]);
  }
}

// ---- Score --------------------------------------------------------------------------------------

void ScoreData(const Canvas& c) {
  const INFOGRAPHSTATE& s = c.s;
  const AUTOSTAGEINFO& info = *c.info;
  // Columns are percentages of the plot's width and rows are eighths of its height. Neighbouring
  // cells get their edges from the same formulas, so they meet without drifting apart through
  // rounding.
  const auto X = [&](int pct) { return c.p.L + (c.p.W * pct) / 100; };
  const auto Y = [&](int k) { return c.p.T + (c.p.H * k) / 8; };
  SetBkMode(c.dc, TRANSPARENT);
  SetTextColor(c.dc, RGB(0, 0, 0));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(c.dc, pen);
  // The outline uses whatever pen is selected, here the black one chosen above. The fill covers
  // the whole cell, so a cell must be drawn before its highlight, divider and text.
  const auto cell = [&](int l, int t, int r, int b) {
    Fill(c.dc, l, t, r, b, s.Colour[4]);
    MoveToEx(c.dc, l, t, nullptr);
    LineTo(c.dc, l, b), LineTo(c.dc, r, b), LineTo(c.dc, r, t), LineTo(c.dc, l, t);
  };
  // Laid out lower than eight rows of the font, the texts take a font as high as one row.
  const int row = c.p.H / 8;
  HFONT small = nullptr;
  HGDIOBJ oldFont = nullptr;
  LOGFONTA lf{};
  const bool haveFont = GetObjectA(GetCurrentObject(c.dc, OBJ_FONT), sizeof lf, &lf) != 0;
  // Copied before lf is changed below, because the box names are fitted from the window's own font
  // and not from the reduced one.
  const LOGFONTA windowFont = lf;
  if (row < c.ch && haveFont) {
    // Six pixels is the least height used. A width of 0 lets Windows choose the one that suits the
    // height.
    lf.lfHeight = std::max(6, row);
    lf.lfWidth = 0;
    small = CreateFontIndirectA(&lf);
    if (small) oldFont = SelectObject(c.dc, small);
  }
  // The window font sits two pixels lower in its cell; the reduced font has no room to spare and
  // stays centred.
  const int drop = small ? 0 : 2;
  // A text wider than its cell takes a font narrow enough for it, so as not to run into the
  // cell beside it.
  const auto text = [&](int l, int t, int r, int b, const std::string& str) {
    RECT rc{l, t + drop, r, b};
    const int len = static_cast<int>(str.size());
    SIZE z{};
    HFONT narrow = nullptr;
    HGDIOBJ before = nullptr;
    LOGFONTA cur{};
    TEXTMETRICA m{};
    // One pixel is kept free on each side: a cell 42 wide takes texts up to 40. If measuring
    // fails, the text is drawn in the current font.
    if (GetTextExtentPoint32A(c.dc, str.c_str(), len, &z) && z.cx > r - l - 2 &&
        GetObjectA(GetCurrentObject(c.dc, OBJ_FONT), sizeof cur, &cur) && GetTextMetricsA(c.dc, &m)) {
      // The box height passed is the font's own plus 2, which always fits, so only the width can
      // shrink the text. A 12-pixel font with a text 60 wide in a cell of 42 becomes 12 x 40 / 60
      // = 8.
      cur.lfHeight = ScoreNameHeight(m.tmHeight, z.cx, r - l, m.tmHeight + 2), cur.lfWidth = 0;
      narrow = CreateFontIndirectA(&cur);
      if (narrow) before = SelectObject(c.dc, narrow);
    }
    DrawTextA(c.dc, str.c_str(), len, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    if (narrow) SelectObject(c.dc, before), DeleteObject(narrow);
  };
  // Starts one pixel in, so the cell's left and top lines stay visible. It must come after cell,
  // whose fill would hide it, and before the text.
  const auto mark = [&](int l, int t, int r, int b, int colour) { Fill(c.dc, l + 1, t + 1, r, b, s.Colour[colour]); };
  for (int r = 0; r < 8; ++r) {  // the comparison stage column
    const int t = Y(r), b = Y(r + 1) - 1, l = X(94), rr = X(100) - 1;
    // Stages count from 1 and rows from 0, so row r stands for stage r + 1. A CmpStage outside 1
    // to 8 marks no row.
    cell(l, t, rr, b);
    if (info.epoch.CmpStage == r + 1) mark(l, t, rr, b, 6);
    text(l, t, rr, b, s.RowLabel[r]);
  }
  for (int r = 0; r < 8; ++r) {  // the judged stage and its score
    // Both halves share one cell, split at 87 percent: the stage's label on the left and its score
    // on the right. Scores are shown in hundredths, so 250 reads 2.5 and 0 reads as two dashes.
    const int t = Y(r), b = Y(r + 1) - 1, l = X(81), rr = X(93) - 1, d = X(87) - 1;
    cell(l, t, rr, b);
    Line(c.dc, d, t, d, b);
    if (info.epoch.Stage == r + 1) mark(l, t, d, b, 6);
    text(l, t, d, b, s.RowLabel[r]);
    text(d, t, rr, b, ScoreText(info.epoch.Score[r + 1]));
  }
  for (const ScoreBox& box : ScoreBoxes(info)) {
    const int l = X(box.left), d = X(box.divider), r = X(box.right) - 1, t = Y(box.top), b = Y(box.bottom) - 1;
    cell(l, t, r, b);
    Line(c.dc, d, t, d, b);
    // The name has the box's height: the window font, or a smaller one where the box is too
    // low or too narrow for it, so that it stays inside its box.
    if (small) SelectObject(c.dc, oldFont);
    // The name is measured in the window font, which is why the reduced one was taken out just
    // before. Measured in the reduced font, the width would not match the c.ch passed to
    // ScoreNameHeight.
    SIZE z{};
    const int len = static_cast<int>(std::strlen(box.name));
    GetTextExtentPoint32A(c.dc, box.name, len, &z);
    const int nameHeight = ScoreNameHeight(c.ch, z.cx, d - l, b - t);
    HFONT fitted = nullptr;
    if (haveFont && nameHeight < c.ch) {
      LOGFONTA nf = windowFont;
      nf.lfHeight = nameHeight, nf.lfWidth = 0;
      fitted = CreateFontIndirectA(&nf);
    }
    HGDIOBJ beforeName = fitted ? SelectObject(c.dc, fitted) : nullptr;
    text(l, t, d, b, box.name);
    // The fitted font leaves the context before it is deleted, and the reduced one returns for the
    // rows that follow.
    if (fitted) SelectObject(c.dc, beforeName), DeleteObject(fitted);
    if (small) SelectObject(c.dc, small);
    // The rows lie between the box's top, its inner lines and its bottom, so two inner lines make
    // three rows. The loop stops at whichever runs out first, rows or edges.
    std::vector<int> edges{t};
    for (int k : box.lines) edges.push_back(Y(k));
    edges.push_back(b);
    for (size_t i = 0; i < box.rows.size() && i + 1 < edges.size(); ++i) {
      if (i > 0) Line(c.dc, d, edges[i], r, edges[i]);
      // Only the row whose rank equals the box's current rank is filled, in that row's own colour.
      if (box.rows[i].rank == box.rank) mark(d, edges[i], r, edges[i + 1], box.rows[i].colour);
      text(d, edges[i], r, edges[i + 1], box.rows[i].text);
    }
  }
  // The context is handed back with its former pen and font; only then can the ones made here be
  // deleted.
  SelectObject(c.dc, oldPen);
  DeleteObject(pen);
  if (small) {
    SelectObject(c.dc, oldFont);
    DeleteObject(small);
  }
}

// ---- the frame ------------------------------------------------------------------------------

struct GraphClass {
  // background may be null, as it is for the score graph, and DrawBackground tests for that. data
  // is called without a test, so every entry needs one.
  InfoGraphKind kind;
  const char* name;
  void (*background)(const Canvas&);
  void (*data)(const Canvas&);
};

// Indexed by the graph kind, so the order must follow the values of InfoGraphKind. kProcs below
// must keep the same order, since registration pairs the two by index.
const GraphClass kClasses[kInfoGraphKinds] = {
    {INFO_PAGE, kPageGraphClass, PageBackground, PageData},
    {INFO_REMS, kRemsGraphClass, RemsBackground, RemsData},
    {INFO_EMG, kEmgGraphClass, EmgBackground, EmgData},
    {INFO_FFT, kFftGraphClass, FftBackground, FftData},
    {INFO_SCORE, kScoreGraphClass, nullptr, ScoreData},
};

// The texts of the graph with the epoch's values (on the locked record).
InfoTextInput TextsOf(InfoGraphKind kind, const INFOGRAPHSTATE& s, const AUTOSTAGEINFO& info) {
  InfoTextInput t{};
  switch (kind) {
    case INFO_PAGE:
      t.title = "Freq-Amp Graph", t.axisTitle = "Frequency(Hz)";
      t.value = F("EEG Mean=%3.1f", info.epoch.EEGLevel);
      t.fit[0] = F("Fit CurveR=%2.3f", info.epoch.SpectrumTriple[0]);
      t.fit[1] = F("         A=%2.3f", info.epoch.SpectrumTriple[1]);
      break;
    case INFO_REMS:
      t.title = "REMs Graph", t.axisTitle = "Duration(ms)", t.value = F("Mean=%3.1f", info.epoch.EOGEMGAmp);
      break;
    case INFO_EMG:
      t.title = "EMG Graph", t.axisTitle = "Time(sec)", t.value = F("Mean %2.1f", info.epoch.EMGAmp);
      t.pageSeconds = info.pageTime;
      break;
    case INFO_FFT:
      t.title = FftTitle(s.DisplayKind);
      // Without a positive edge frequency the value stays empty.
      if (info.epoch.EdgeFreq > 0) t.value = F("Edge=%2.1fHz", info.epoch.EdgeFreq);
      t.axisTitle = s.DisplayKind == 2 ? "Band Parameter" : "Frequency Band";
      // The length is bounded by the label's size, so a label that fills its array without a
      // terminator is not read past its end.
      for (int b = 0; b < 5; ++b) t.bands.emplace_back(info.band[b].Label, strnlen(info.band[b].Label, kLabelSize - 1));
      break;
    default: break;
  }
  return t;
}

// Turns the window's size, style and state into the geometry for one drawing pass. The font must
// already be selected into dc, because the layout measures its texts through it.
Canvas CanvasOf(HWND w, HDC dc, const GraphWin& g) {
  RECT rc;
  GetClientRect(w, &rc);
  // A scrolling score graph is laid out at its full table height and not at the height of the
  // window.
  if (g.content > rc.bottom) rc.bottom = g.content;
  const InfoRect r = InfoGraphRect(rc.right, rc.bottom, static_cast<uint32_t>(GetWindowLongA(w, GWL_STYLE)));
  Canvas c{dc, g.s, g.s.Info, r, InfoPlotOf(r, g.s), std::max<int>(g.s.CharWidth, 1), std::max<int>(g.s.CharHeight, 1), {}};
  if (g.s.Info && g.kind != INFO_SCORE) {
    InfoTextInput t = TextsOf(g.kind, g.s, *g.s.Info);
    // A metafile's context measures nothing: the average character width stands in.
    t.width = [dc, cw = c.cw](const std::string& text) {
      SIZE z{};
      if (!GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &z) || z.cx <= 0)
        return static_cast<int32_t>(text.size()) * cw;
      return static_cast<int32_t>(z.cx);
    };
    c.lay = LayOutInfoGraph(g.kind, r, g.s, t);
    // The layout may move the plot's edges to make room for texts in a low window, so its plot
    // replaces the one computed from the margins alone.
    c.p = c.lay.plot;
  }
  return c;
}

void DrawBackground(HWND w, HDC dc, const GraphWin& g) {
  if (!g.s.Info) return;
  const GraphClass& k = kClasses[g.kind];
  // The lock is held until the function returns, so the background reads the record under it. If
  // it cannot be taken, nothing is drawn.
  StageInfoLock lock(g.s.Info);
  if (!lock || !k.background) return;
  // Selected before CanvasOf runs, which measures the texts with this font.
  HGDIOBJ old = SelectObject(dc, FontOfView(w) ? FontOfView(w) : GetStockObject(DEFAULT_GUI_FONT));
  k.background(CanvasOf(w, dc, g));
  SelectObject(dc, old);
}

void DrawData(HWND w, HDC dc, const GraphWin& g) {
  StageInfoLock lock(g.s.Info);
  if (!lock) return;
  HGDIOBJ old = SelectObject(dc, FontOfView(w) ? FontOfView(w) : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  kClasses[g.kind].data(CanvasOf(w, dc, g));
  SelectObject(dc, old);
}

// Makes only the pictures that are missing. The composite starts as a copy of the base, so whoever
// drops the base must drop the composite too, or the old axes stay on screen.
void BuildPictures(HWND w, GraphWin& g) {
  RECT rc;
  GetClientRect(w, &rc);
  if (g.content > rc.bottom) rc.bottom = g.content;
  if (!g.base) {
    g.base = NewPicture(rc.right, rc.bottom);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, g.base);
    SetBkMode(dc, OPAQUE);
    SetROP2(dc, R2_COPYPEN);
    const Canvas c = CanvasOf(w, dc, g);
    RECT fill{c.g.left, c.g.top, c.g.right, c.g.bottom};
    FillRect(dc, &fill, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawBackground(w, dc, g);
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  // Without a record there are no values to draw; no composite is made and Paint shows the base.
  if (!g.composite && g.s.Info) {
    g.composite = NewPicture(rc.right, rc.bottom);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, g.composite);
    CopyPicture(dc, g.base, 0, 0, rc.right, rc.bottom);
    DrawData(w, dc, g);
    SelectObject(dc, old);
    DeleteDC(dc);
  }
}

void Paint(HWND w, HDC dc) {
  GraphWin* g = Win(w);
  if (!g) return;
  BuildPictures(w, *g);
  RECT rc;
  GetClientRect(w, &rc);
  const InfoRect r = InfoGraphRect(rc.right, rc.bottom, static_cast<uint32_t>(GetWindowLongA(w, GWL_STYLE)));
  HBITMAP picture = g->composite ? g->composite : g->base;
  if (g->content > rc.bottom && picture) {  // the scrolled part of the taller picture
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(src, picture);
    // The picture uses the window's coordinates shifted down by the scroll position, so scrolling
    // only moves the source and redraws nothing.
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, src, r.left, r.top + g->scroll, SRCCOPY);
    SelectObject(src, old);
    DeleteDC(src);
  } else {
    CopyPicture(dc, picture, r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  PaintBorder(w, dc);
}

// A score graph too low for legible rows draws its table at the height they need and scrolls
// it (a vertical bar appears); one tall enough has no bar.
void FitScoreRows(HWND w, GraphWin& g) {
  RECT rc;
  GetClientRect(w, &rc);
  const InfoRect r = InfoGraphRect(rc.right, rc.bottom, static_cast<uint32_t>(GetWindowLongA(w, GWL_STYLE)));
  // The height taken by the border: the client height less the area inside it.
  const int32_t frame = rc.bottom - (r.bottom - r.top);
  const int32_t need = ScoreContentHeight(std::max<int32_t>(g.s.CharHeight, 1), g.s.MarginTop + g.s.MarginBottom, frame);
  const bool scroll = need > rc.bottom && rc.bottom > 0;
  g.content = scroll ? need : 0;
  // Windows lets a bar travel to nMax - nPage + 1. With 150 pixels needed and 100 visible, nMax is
  // 149 and the last position is 50, the same as last below.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, scroll ? need - 1 : 0, UINT(scroll ? rc.bottom : 0), 0, 0};
  SetScrollInfo(w, SB_VERT, &si, FALSE);
  ShowScrollBar(w, SB_VERT, scroll);
  GetClientRect(w, &rc);  // the bar takes its width
  const int32_t last = std::max<int32_t>(need - rc.bottom, 0);
  if (scroll && g.s.Info) {
    // The judged stage's row comes into view when the epoch's stage lies outside it.
    StageInfoLock lock(g.s.Info);
    const int stage = lock ? g.s.Info->epoch.Stage : 0;
    if (stage >= 1 && stage <= 8) {
      const InfoPlot p = InfoPlotOf(InfoGraphRect(rc.right, need, static_cast<uint32_t>(GetWindowLongA(w, GWL_STYLE))), g.s);
      const int32_t top = p.T + p.H * (stage - 1) / 8, bottom = p.T + p.H * stage / 8;
      // One extra pixel above or below keeps the row's outline in view. A row that is already
      // fully visible leaves the position as the user set it.
      if (top < g.scroll) g.scroll = top - 1;
      else if (bottom > g.scroll + rc.bottom) g.scroll = bottom - rc.bottom + 1;
    }
  }
  // Clamped every time, since a larger window shortens the range; without a bar the position
  // returns to 0.
  g.scroll = scroll ? std::clamp<int32_t>(g.scroll, 0, last) : 0;
  SetScrollPos(w, SB_VERT, g.scroll, TRUE);
}

// Kind 0 takes in a new size, font or setting: margins and both pictures. Kinds 1 and 2 mean new
// epoch values, so the base is kept and only the composite is redrawn. Other kinds just repaint
// what is cached.
void Update(HWND w, GraphWin& g, WPARAM kind) {
  if (kind == 0) {
    TEXTMETRICA tm{};
    winskel::FontMetrics(w, FontOfView(w) ? FontOfView(w) : GetStockObject(DEFAULT_GUI_FONT), &tm);
    // Margins come before FitScoreRows, which works out the needed height from them.
    SetInfoMargins(g.s, g.kind, tm.tmAveCharWidth, tm.tmHeight);
    DropPicture(g.base);
    DropPicture(g.composite);
    if (g.kind == INFO_SCORE) FitScoreRows(w, g);
  } else if (kind == 1 || kind == 2) {
    DropPicture(g.composite);
  }
  InvalidateRect(w, nullptr, FALSE);
}

LRESULT Metafile(HWND w, GraphWin& g, WPARAM wp) {
  // The spectrum graph offers no metafile. The score graph has no background, so nothing is drawn
  // into its recording.
  if (g.kind == INFO_FFT) return 0;
  return RecordMetafile(w, LOWORD(wp), [&](HDC mf) { DrawBackground(w, mf, g); });
}

void FftPopup(HWND w, GraphWin& g, LPARAM lp) {
  if (!g.s.Popup) return;
  HMENU m = CreatePopupMenu();
  if (!m) return;
  AppendMenuA(m, MF_STRING, 1000, "Absolute Power");
  AppendMenuA(m, MF_STRING, 1001, "Relative Power");
  AppendMenuA(m, MF_STRING, 1002, "Frequency Parameter");
  // Through short, so that a negative coordinate keeps its sign.
  POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  ClientToScreen(w, &p);
  // The choice is not returned here: Windows posts it to this window as WM_COMMAND, and OnCommand
  // takes it from there.
  TrackPopupMenu(m, TPM_RIGHTBUTTON, p.x, p.y, 0, w, nullptr);
  DestroyMenu(m);
}

// The pieces every graph kind shares; the kind itself is the class's template argument.
void* MakeGraph(InfoGraphKind kind) { return new (std::nothrow) GraphWin{InitialInfoGraphState(kind), kind, nullptr, nullptr}; }
void FreeGraph(void* state) {
  auto* g = static_cast<GraphWin*>(state);
  // Frees the two pictures with the block. The record is not freed, as the window only points to
  // it.
  DropPicture(g->base), DropPicture(g->composite);
  delete g;
}

LRESULT OnCreate(HWND w, UINT, WPARAM, LPARAM) {
  SetWindowLongPtrA(w, kPlaceFont, SendMessageA(w, WM_GETFONT, 0, 0));
  // The window starts as its own owner; ConfigureInfoGraph later sends the real one.
  SetWindowLongPtrA(w, kPlaceOwner, reinterpret_cast<LONG_PTR>(w));
  SetWindowLongPtrA(w, kPlaceId, GetDlgCtrlID(w));
  return 0;
}

// The font's measures set the margins of the next picture.
void OnFont(HWND w, HFONT font) {
  TEXTMETRICA tm{};
  GraphWin* g = Win(w);
  if (g && winskel::FontMetrics(w, font, &tm)) g->s.CharWidth = tm.tmAveCharWidth, g->s.CharHeight = tm.tmHeight;
}

void OnSize(HWND w, int, int) {
  // Both pictures are as large as the client area, so a new size needs the full update.
  if (GraphWin* g = Win(w)) Update(w, *g, 0);
}

// The right-button menu and its commands: the spectrum graph's display kind.
LRESULT OnPopup(HWND w, UINT, WPARAM, LPARAM lp) {
  GraphWin* g = Win(w);
  if (g && g->kind == INFO_FFT) FftPopup(w, *g, lp);
  return 0;
}
LRESULT OnCommand(HWND w, UINT, WPARAM wp, LPARAM) {
  GraphWin* g = Win(w);
  if (g && g->kind == INFO_FFT && LOWORD(wp) >= 1000 && LOWORD(wp) <= 1002) {
    // The command ids follow the display kinds: 1000, 1001 and 1002 become 0, 1 and 2. The title
    // and axis change with the kind, hence the full update.
    g->s.DisplayKind = static_cast<int16_t>(LOWORD(wp) - 1000);
    Update(w, *g, 0);
  }
  return 0;
}

// The score graph's bar and the wheel over it: a row a line, the window a page.
LRESULT OnVScroll(HWND w, UINT, WPARAM wp, LPARAM) {
  GraphWin* g = Win(w);
  // content is 0 while the whole table fits, so the wheel does nothing then either.
  if (!g || g->kind != INFO_SCORE || !g->content) return 0;
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(w, SB_VERT, &si);
  // A line step is at least 12 pixels: a 12-pixel font gives max(8, 10) + 2 = 12, a 24-pixel one
  // 18.
  const int row = std::max<int>(g->s.CharHeight * 2 / 3, 10) + 2, last = std::max<int>(si.nMax + 1 - int(si.nPage), 0);
  int pos = g->scroll;
  switch (LOWORD(wp)) {
    case SB_LINEUP: pos -= row; break;
    case SB_LINEDOWN: pos += row; break;
    case SB_PAGEUP: pos -= int(si.nPage); break;
    case SB_PAGEDOWN: pos += int(si.nPage); break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = last; break;
    case SB_THUMBTRACK:
    // Taken from SCROLLINFO because the position in the message itself has only 16 bits.
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    default: return 0;
  }
  pos = std::clamp(pos, 0, last);
  if (pos != g->scroll) {
    g->scroll = pos;
    SetScrollPos(w, SB_VERT, pos, TRUE);
    InvalidateRect(w, nullptr, FALSE);
  }
  return 0;
}
LRESULT OnWheel(HWND w, UINT, WPARAM wp, LPARAM) {
  // Whole notches only, as the division drops the rest. A positive count, the wheel turned away
  // from the user, scrolls up.
  const int notches = GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA;
  for (int i = 0; i < std::abs(notches); ++i) OnVScroll(w, WM_VSCROLL, notches > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
  return 0;
}

LRESULT OnSetOwner(HWND w, UINT, WPARAM wp, LPARAM lp) { return ChildOnSetOwner(w, wp, lp); }
LRESULT OnSetInfo(HWND w, UINT, WPARAM, LPARAM lp) {
  // Keeps the pointer without copying the record, which must therefore outlive its use here. The
  // pictures stay as they are until the next SGM_UPDATE.
  if (GraphWin* g = Win(w)) g->s.Info = reinterpret_cast<AUTOSTAGEINFO*>(lp);
  return 0;
}
LRESULT OnSetItem(HWND w, UINT, WPARAM wp, LPARAM lp) {
  // The low word of wp names the item and the high word its index. An index out of range or an
  // item this kind does not serve is ignored, and nothing is redrawn.
  if (GraphWin* g = Win(w)) SetInfoItem(g->s, g->kind, LOWORD(wp), HIWORD(wp), static_cast<int32_t>(lp));
  return 0;
}
LRESULT OnGetItem(HWND w, UINT, WPARAM wp, LPARAM) {
  GraphWin* g = Win(w);
  return g ? GetInfoItem(g->s, g->kind, LOWORD(wp), HIWORD(wp)) : 0;
}
LRESULT OnUpdate(HWND w, UINT, WPARAM wp, LPARAM) {
  if (GraphWin* g = Win(w)) Update(w, *g, wp);
  return 0;
}
LRESULT OnGetMetafile(HWND w, UINT, WPARAM wp, LPARAM) {
  GraphWin* g = Win(w);
  return g ? Metafile(w, *g, wp) : 0;
}

// WM_ERASEBKGND is answered as done without erasing, since Paint copies a finished picture over
// the area; erasing first would flicker.
const winskel::Row kRows[] = {
    {WM_ERASEBKGND, WM_ERASEBKGND, winskel::AnswerTrue},
    {SGM_RESERVED, SGM_RESERVED, winskel::Ignore},
    {WM_RBUTTONDOWN, WM_RBUTTONDOWN, OnPopup},
    {WM_VSCROLL, WM_VSCROLL, OnVScroll},
    {WM_MOUSEWHEEL, WM_MOUSEWHEEL, OnWheel},
    {SGM_SETOWNER, SGM_SETOWNER, OnSetOwner},
    {SGM_SETINFO, SGM_SETINFO, OnSetInfo},
    {SGM_SETITEM, SGM_SETITEM, OnSetItem},
    {SGM_GETITEM, SGM_GETITEM, OnGetItem},
    {SGM_UPDATE, SGM_UPDATE, OnUpdate},
    {SGM_GETMETAFILE, SGM_GETMETAFILE, OnGetMetafile},
};
template <InfoGraphKind K>
constexpr winskel::WindowClass kGraph = winskel::WithRows(
    kRows, {.state = {[](HWND, const CREATESTRUCTA*) { return MakeGraph(K); }, FreeGraph}, .fontPlace = kPlaceFont,
            .onFont = OnFont, .redrawOnEnable = true, .dlgCode = DLGC_WANTALLKEYS, .paint = Paint, .onSize = OnSize,
            .onCreate = OnCreate, .onDestroy = winskel::Ignore, .onPress = winskel::Ignore, .onMove = winskel::Ignore,
            .onRelease = winskel::Ignore, .onCommand = OnCommand, .onKillFocus = winskel::Ignore});

// One procedure for each kind, so the kind is fixed by the window class and MakeGraph knows it
// when the window is created.
template <InfoGraphKind K>
LRESULT CALLBACK GraphWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::Dispatch(kGraph<K>, w, msg, wp, lp);
}

constexpr WNDPROC kProcs[kInfoGraphKinds] = {GraphWndProc<INFO_PAGE>, GraphWndProc<INFO_REMS>, GraphWndProc<INFO_EMG>,
                                             GraphWndProc<INFO_FFT>, GraphWndProc<INFO_SCORE>};

}  // namespace

void RegisterInfoGraphs(HINSTANCE module) {
  for (int k = 0; k < kInfoGraphKinds; ++k)
    RegisterView(module, kClasses[k].name, 0xAB, kViewExtra, WHITE_BRUSH, kProcs[k]);
}

void UnregisterInfoGraphs(HINSTANCE module) {
  // Windows refuses to unregister a class while one of its windows still exists, so the graphs
  // must be destroyed first.
  for (const GraphClass& k : kClasses) UnregisterClassA(k.name, module);
}

// Setting items and the record redraws nothing, so the final update comes after them all and
// builds the pictures once with the complete settings. Ids without a case, such as 1004 and 1005,
// keep their initial items.
void ConfigureInfoGraph(HWND graph, HWND owner, int id, AUTOSTAGEINFO* info) {
  if (!graph) return;
  SendMessageA(graph, SGM_SETOWNER, reinterpret_cast<WPARAM>(owner), id);
  SendMessageA(graph, SGM_SETINFO, 0, reinterpret_cast<LPARAM>(info));
  const auto item = [&](int it, int index, int value) { SendMessageA(graph, SGM_SETITEM, MAKEWPARAM(it, index), value); };
  switch (id) {
    case 1001:
      for (int c = 0; c < 4; ++c) item(SGI_SHOWCOMP, c, 1);
      break;
    case 1002: item(SGI_SHOWCOMP, COMP_REMS, 1), item(SGI_SHOWSLOT, 4, 1), item(SGI_SHOWSLOT, 5, 1); break;
    case 1003:
      // The values are the flags EmgData reads: 1 draws the first component as bars, 2 the second
      // as points over them.
      item(SGI_SHOWCOMP, COMP_EMG, 1), item(SGI_SHOWCOMP, COMP_EEGEMG, 2);
      item(SGI_SHOWSLOT, 0, 1), item(SGI_SHOWSLOT, 1, 1), item(SGI_SHOWSLOT, 6, 1);
      break;
  }
  SendMessageA(graph, SGM_UPDATE, 0, 0);
}

void UpdateInfoGraphs(HWND pluginWindow) {
  // A graph that is not in the window is skipped. Kind 0 rebuilds both pictures, because the base
  // also carries texts taken from the record.
  for (int id : {1001, 1003, 1002, 1004, 1005})
    if (HWND g = GetDlgItem(pluginWindow, id)) SendMessageA(g, SGM_UPDATE, 0, 0);
}

}  // namespace stagewise
