// The trend graphs' plot, background, axes, title and hour marks.
#include "trendframe.h"

#include <algorithm>

#include "libs/breathkit/graphs/biotexts.h"
#include "libs/breathkit/record/textfmt.h"

namespace breathkit::win {

// For a rect of 0, 0, 600, 300 with labelColumn 50, topBand 20, extraTop 10 and bottomBand 18: L
// is 50, G 30, width 550, height 300 - 30 - 18 - 1 = 251 and B 281. A small rect can make width or
// height zero or negative, which TrendBase checks before it draws lines.
TrendPlot TrendLayout(const Metrics& m, const RECT& rect, int32_t extraTop) {
  TrendPlot p;
  p.L = rect.left + m.labelColumn;
  p.G = rect.top + m.topBand + extraTop;
  p.right = rect.right;
  p.width = rect.right - p.L;
  p.height = rect.bottom - p.G - m.bottomBand - 1;
  p.B = p.G + p.height;
  return p;
}

// Measures in the font selected into dc; size starts zeroed, so a failed call gives 0.
int32_t TextExtent(HDC dc, const std::string& t) {
  SIZE size{};
  GetTextExtentPoint32A(dc, t.c_str(), int(t.size()), &size);
  return size.cx;
}

void TrendBase(HDC dc, const RESPINFO& r, const TrendPlot& p, const Metrics& m, const RECT& rect, DrawMode mode,
               const std::string& title, int32_t tickHeight) {
  const bool print = mode == DrawMode::Print;
  if (mode == DrawMode::Screen) {
    Fill(dc, rect.left, rect.top, rect.right, rect.bottom, kWhite);
    Fill(dc, p.L, p.G, p.right, p.B, kCream);
  }
  // Comes after the fills, so a window too small for a plot still gets its background.
  if (p.width <= 0 || p.height <= 0) return;
  SetBkMode(dc, TRANSPARENT);
  SetROP2(dc, R2_COPYPEN);
  if (print) {
    Line(dc, p.L, p.G, p.right, p.G, kBlack);
    Line(dc, p.right, p.G, p.right, p.B, kBlack);
  }
  // The left axis stands one pixel outside the plot, leaving column L free for data; both modes
  // draw it and the bottom axis.
  Line(dc, p.L - 1, p.G, p.L - 1, p.B, kBlack);
  Line(dc, p.L - 1, p.B, p.right, p.B, kBlack);
  Text(dc, rect.left + 2, rect.top + 1, title.c_str());
  LabelRow labels;
  for (const view::HourMark& h : view::BioHourMarks(r, p.width)) {
    // Mark positions count from the plot's left edge, so L turns them into device coordinates.
    const int32_t x = p.L + h.x;
    Line(dc, x, p.B, x, p.B - (print ? m.h / 3 : tickHeight), kBlack);
    const std::string label = view::HourTickLabel(view::HourTick{h.x, h.hour, h.minute});
    // An hour at the graph's right end keeps its label inside, against the edge.
    // (On the screen the window's border takes the last pixels of the rectangle.)
    const int32_t at = std::min<int32_t>(print ? x - m.a / 2 : x - 4, rect.right - TextExtent(dc, label) - (print ? 0 : 3));
    labels.Draw(dc, at, p.B + 2, label);
  }
}

void AppendColourMenu(HMENU menu) {
  HMENU colours = CreatePopupMenu();
  if (!colours) return;
  const char* names[] = {"Color1 (青)", "Color2 (紫)", "Color3 (赤)", "Color4 (黒)"};
  for (int i = 0; i < 4; ++i) AppendMenuA(colours, MF_STRING, 1300 + i, names[i]);
  // MF_POPUP hands the submenu to menu, which destroys it along with itself, so it is not freed
  // here.
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(colours), "Color");
}

void AppendCopyEntries(HMENU menu) {
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, 1154, "Trend Image Copy");
  AppendMenuA(menu, MF_STRING, 1155, "Trend Data Text Copy");
}

}  // namespace breathkit::win
