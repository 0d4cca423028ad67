/*
 * Turns the client size and the viewer's settings into a list of control positions, without
 * touching a window. ComputeLayout puts the top and bottom rows first and then the monitor, bars,
 * tabs and panels in one of two arrangements, or just the monitor as the visible part in the full
 * view. SplitterDrop works the other way, turning a dropped bar's position into the percentage
 * that such a layout is computed from. The page-length lists depend on the same layout type, 0 or
 * 1.
 */
#include "app/somnara/mainwindow/layout.h"

#include "resources/somnara/somnara_res.h"

namespace somnara {

namespace {

int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

// Counts every place, even one that does not fit or when there is no array. ComputeLayout thus
// returns the number needed, and a caller must hold it against its capacity before reading the
// array.
struct Out {
  Place* out;
  size_t capacity;
  size_t n = 0;
  void Put(uint16_t id, bool shown, int32_t x = 0, int32_t y = 0, int32_t w = 0, int32_t h = 0, int32_t lo = 0,
           int32_t hi = 0) {
    // A client too small for a row gives its controls no size rather than a negative one.
    if (n < capacity && out) out[n] = Place{id, shown, x, y, Max(w, 0), Max(h, 0), lo, hi};
    ++n;
  }
};


}  // namespace

size_t ComputeLayout(const LayoutInputs& in, Place* places, size_t capacity) {
  Out o{places, capacity};
  const int32_t w = in.width, h = in.height, b = in.topRow, r = in.bottomRow, s = in.statusHeight;
  // Percentages round down and the columns are sums of the rounded widths, so neighbours cannot
  // overlap. At w = 1024 these are 51, 61, 102 and 153, which puts nameX at 153 + 102 + 153 = 408.
  const int32_t w5 = w * 5 / 100, w6 = w * 6 / 100, w10 = w * 10 / 100, w15 = w * 15 / 100;
  // Top row.
  o.Put(IDC_LIST, true, 0, 0, w5 - 1, b);
  o.Put(IDC_OPEN, true, w5, 0, w5 - 1, b);
  o.Put(IDC_CLOSE, true, 2 * w5, 0, w5 - 1, b);
  o.Put(IDC_HEADER_DATE, true, 3 * w5, 0, w10 - 1, b);
  o.Put(IDC_RECORDNAME, true, 3 * w5 + w10, 0, w15 - 1, b);
  const int32_t nameX = 3 * w5 + w10 + w15;
  o.Put(IDC_HEADER_NAME, true, nameX, 0, w * 5 / 10 - 1, b);
  o.Put(IDC_EXIT, true, nameX + w * 5 / 10, 0, w / 10 - 1, b);
  // Bottom row.
  const int32_t y = h - r - s - 1;
  o.Put(IDC_FILTER, true, 0, y, 60, r);
  o.Put(IDC_EPOCH, true, 60, y, 40, r);
  o.Put(IDC_PAGECLOCK, true, 100, y, 75, r);
  o.Put(IDC_CURSORTIME, true, 177, y, 90, r);
  // Four square buttons of side r, which relies on their ids being consecutive from IDC_PREV.
  for (int i = 0; i < 4; ++i) o.Put(static_cast<uint16_t>(IDC_PREV + i), true, 269 + i * r, y, r, r);
  // Fills what is left between the buttons and the Full button, with 2 pixels free on both sides.
  // On a narrow client the width turns negative and Put makes it 0.
  o.Put(IDC_SCROLL, true, 269 + 4 * r + 2, y, w - 4 * w6 - (269 + 4 * r) - 116, r);
  o.Put(IDC_FULL, true, w - 4 * w6 - 112, y, w6 - 1, r);
  o.Put(IDC_MONTAGE_TOTAL, true, w - 3 * w6 - 112, y, w6 - 1, r);
  o.Put(IDC_MONTAGE_EEG, true, w - 2 * w6 - 112, y, w6 - 1, r);
  o.Put(IDC_MONTAGE_RESP, true, w - w6 - 112, y, w6 - 1, r);
  o.Put(IDC_PAGELENGTH, true, w - 112, y, 60, r);
  o.Put(IDC_MAGNIFY, true, w - 51, y, 50, r);
  // Monitor width.
  int32_t mw = w;
  // 300 millimetres of screen, but never wider than the client.
  if (in.fitPaperWidth && in.crtWidth > 299) mw = Min(in.screenWidth * 300 / in.crtWidth, w);
  // Six A and six B slots at most: tab ids 1124-1129 and 2020-2025.
  const int trends = in.trendOptionN > 0 ? Min(in.trendOptionN, 6) : 0;
  const int analyses = in.analyOptionN > 0 ? Min(in.analyOptionN, 6) : 0;
  // At least 3 and at most 9, so the divisions by tabs below cannot divide by zero.
  const int tabs = 3 + trends;
  // The bars, tabs and panels are still listed, as hidden, so that applying the list also takes
  // away what an earlier layout showed.
  if (in.fullView) {
    o.Put(IDC_HSPLITTER, false);
    o.Put(IDC_VSPLITTER, false);
    for (int k = 0; k < tabs; ++k) o.Put(static_cast<uint16_t>(IDC_SIDETAB_FIRST + k), false);
    o.Put(kPlaceSidePanel, false);
    if (analyses > 0) {
      for (int i = 0; i < analyses; ++i) o.Put(static_cast<uint16_t>(IDC_ANALYSISTAB_FIRST + i), false);
      o.Put(kPlaceAnalysis, false);
    }
    o.Put(IDC_MONITOR, true, 0, b + 2, mw, h - b - r - s - 3);
    return o.n;
  }
  // The travel limits of the two bars in pixels. At h = 1000, 12 percent would be 120, so the
  // lower limit is held at 150 and the upper one is 900.
  const int32_t hLow = Max(h * 12 / 100, 150), hHigh = h * 90 / 100, vLow = w10, vHigh = w * 90 / 100;
  if (in.layoutType == 0) {
    // S is the height below the horizontal bar, bottom row included, and U the vertical bar's x.
    // With h = 1000, viewHeight 60, b = 24 and r = s = 20, the bar is at 378 and the monitor runs
    // from 382 to 958, just above the bottom row at 959. P is then 326, so the upper panels run
    // from 51 to 377, just above the bar.
    const int32_t S = in.viewHeight * h / 100, U = w * in.splitWidth / 100;
    const int32_t P = h - h * in.viewHeight / 100 - 2 * b - s - 6;
    o.Put(IDC_HSPLITTER, true, 0, h - S - s - 2, w, 4, hLow, hHigh);
    o.Put(IDC_MONITOR, true, 0, h - S - s + 2, mw, S - r - 4);
    o.Put(IDC_VSPLITTER, in.sidePanel, U, b + 2, 4, h - S - b - s - 6, vLow, vHigh);
    const int32_t X = (U - 2) / tabs;
    for (int k = 0; k < tabs; ++k)
      o.Put(static_cast<uint16_t>(IDC_SIDETAB_FIRST + k), true, 1 + k * X, b + 1, X - 1, b);
    if (in.sidePanel) o.Put(kPlaceSidePanel, true, 1, 2 * b + 3, U - 4, P);
    if (analyses > 0) {
      // The tabs and the window start right of the bar (U to U + 4) and end inside the client.
      const int32_t Y = (w - U - 5) / analyses;
      for (int i = 0; i < analyses; ++i)
        o.Put(static_cast<uint16_t>(IDC_ANALYSISTAB_FIRST + i), true, U + 4 + i * Y, b + 1, Y - 1, b);
      // Without the side panel the analysis window takes the full width, though its tabs stay
      // right of U.
      if (in.sidePanel) o.Put(kPlaceAnalysis, true, U + 5, 2 * b + 3, w - U - 6, P);
      else o.Put(kPlaceAnalysis, true, 1, 2 * b + 3, w - 2, P);
    }
  } else if (in.layoutType == 1) {
    // V is the vertical bar's x, with the monitor on its left. T is the height left after the
    // lower share: with h = 1000, viewHeight1 40 and s = 20 it is 600, which puts the horizontal
    // bar at 578.
    const int32_t V = w * in.splitWidth1 / 100, T = h - h * in.viewHeight1 / 100;
    // One pixel shorter than h - b - r - s - 2, which would reach into the bottom row (at
    // h - r - s - 1); the full view's monitor ends at the same line.
    o.Put(IDC_VSPLITTER, true, V, b + 2, 4, h - b - r - s - 3, vLow, vHigh);
    o.Put(IDC_MONITOR, true, 0, b + 2, V, h - b - r - s - 3);
    o.Put(IDC_HSPLITTER, in.sidePanel, V + 6, T - s - 2, w - V - 10, 4, hLow, hHigh);
    const int32_t Z = (w - V - 6) / tabs;
    for (int k = 0; k < tabs; ++k)
      o.Put(static_cast<uint16_t>(IDC_SIDETAB_FIRST + k), true, V + 5 + k * Z, b + 1, Z - 1, b);
    // Right below the side tabs, which end at this line. With the side panel shown, the analysis
    // tabs go under the horizontal bar instead.
    int32_t tabY = 2 * b + 1;
    if (in.sidePanel) {
      o.Put(kPlaceSidePanel, true, V + 5, 2 * b + 3, w - V - 6, h - h * in.viewHeight1 / 100 - 2 * b - s - 6);
      tabY = T - s + 4;
    }
    if (analyses > 0) {
      // Both end one pixel inside the client's right edge, as the side panel does.
      const int32_t Y = (w - V - 6) / analyses;
      for (int i = 0; i < analyses; ++i)
        o.Put(static_cast<uint16_t>(IDC_ANALYSISTAB_FIRST + i), true, V + 5 + i * Y, tabY, Y - 1, b);
      // The height is counted from tabY, so the lower edge is h - r - s - 2 wherever the tabs are.
      o.Put(kPlaceAnalysis, true, V + 5, tabY + b + 2, w - V - 6, h - b - tabY - r - s - 4);
    }
  }
  return o.n;
}

namespace {

// The rows of each table run from longest to shortest, the order in which the drop-down list
// receives them.
constexpr PageTimeRow kStackRows[] = {
    {" 10min", 600}, {"  5min", 300}, {"  4min", 240}, {"  3min", 180}, {"  2min", 120}, {" 90sec", 90}, {" 60sec", 60},
    {" 40sec", 40},  {" 30sec", 30},  {" 20sec", 20},  {" 15sec", 15},  {" 10sec", 10},  {"  5sec", 5},   {"  2sec", 2},
};
constexpr PageTimeRow kSplitRows[] = {
    {"  5min", 300}, {"  4min", 240}, {"  3min", 180}, {"  2min", 120}, {" 60sec", 60}, {" 30sec", 30},
    {" 20sec", 20},  {" 15sec", 15},  {" 10sec", 10},  {"  5sec", 5},   {"  2sec", 2},
};
// Row for row twice the length in kSplitRows. Some lengths are therefore in one table only, such
// as 15 s and 8 min, and PageTimeText gives an empty text for one looked up in the other.
constexpr PageTimeRow kSplitFullRows[] = {
    {" 10min", 600}, {"  8min", 480}, {"  6min", 360}, {"  4min", 240}, {"  2min", 120}, {" 60sec", 60},
    {" 40sec", 40},  {" 30sec", 30},  {" 20sec", 20},  {" 10sec", 10},  {"  4sec", 4},
};

}  // namespace

// Any other layout type gives a null table and 0 rows, so callers must loop by the count. Only
// type 1 looks at fullView.
size_t PageTimeRows(int16_t layoutType, bool fullView, const PageTimeRow** rows) {
  *rows = nullptr;
  if (layoutType == 0) {
    *rows = kStackRows;
    return sizeof kStackRows / sizeof kStackRows[0];
  }
  if (layoutType == 1) {
    *rows = fullView ? kSplitFullRows : kSplitRows;
    return fullView ? sizeof kSplitFullRows / sizeof kSplitFullRows[0] : sizeof kSplitRows / sizeof kSplitRows[0];
  }
  return 0;
}

const char* PageTimeText(int16_t layoutType, bool fullView, int32_t seconds) {
  const PageTimeRow* rows;
  size_t n = PageTimeRows(layoutType, fullView, &rows);
  for (size_t i = 0; i < n; ++i)
    if (rows[i].seconds == seconds) return rows[i].text;
  return "";
}

// Undoes the bar positions of ComputeLayout: a horizontal bar at 378 with h = 1000 and s = 20
// gives (1000 - 20 - 378 - 2) * 100 / 1000 = 60. Only the value for the moved bar in the current
// layout is written, and none when the result is false.
bool SplitterDrop(int16_t layoutType, uint16_t bar, int32_t p, int32_t w, int32_t h, int32_t s, int32_t* viewHeight,
                  int32_t* splitWidth, int32_t* viewHeight1, int32_t* splitWidth1) {
  if ((layoutType != 0 && layoutType != 1) || w <= 0 || h <= 0) return false;
  // Held at 1 to 99, so a bar dropped at or beyond an edge still leaves both sides a share.
  auto percent = [](int32_t v) { return v < 1 ? 1 : v > 99 ? 99 : v; };
  if (bar == IDC_HSPLITTER) {
    *(layoutType == 0 ? viewHeight : viewHeight1) = percent((h - s - p - 2) * 100 / h);
    return true;
  }
  if (bar == IDC_VSPLITTER) {
    *(layoutType == 0 ? splitWidth : splitWidth1) = percent(p * 100 / w);
    return true;
  }
  return false;
}

// The size result is returned in any case, but fullView is written only with minFullViewSw set. It
// is then forced on while the window is small and goes back to the toggle once it is large again.
bool SmallWindow(const SmallWindowInputs& in, bool* fullView) {
  const bool small = in.width < in.cxFullScreen - 4 || in.height < in.cyFullScreen - in.cyMenu - 4;
  if (in.minFullViewSw) *fullView = small ? true : in.fullViewToggle;
  return small;
}

// Multiplies before dividing, so that the fraction is lost only once. For t = 15 the sizes 0, 2
// and 3 give 45, 23 and 16, and any other gives 30.
int32_t RowHeightForFontSize(int32_t fontSize, int32_t t) {
  if (t <= 0) t = kDefaultTextHeight;
  switch (fontSize) {
    case 0: return 2 * t * 3 / 2;
    case 2: return 2 * t * 7 / 9;
    case 3: return 2 * t * 5 / 9;
    default: return 2 * t;
  }
}

}  // namespace somnara
