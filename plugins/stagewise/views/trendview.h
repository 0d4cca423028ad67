// What the trend window and its trend graphs decide without a window: the band layout of the
// trend window, its scroll bar, the maps between time, value and pixel of a trend graph, the
// hour ticks and value labels, the title, the popup menu's items, the points and marks in view
// and the trend data text of the clipboard copy. The windows (trendwin.cpp, biograph.cpp) draw
// with these. A span, a scale or a record count of 0 never divides.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

// ---- the trend window ---------------------------------------------------------------------

constexpr int kTrendWindowGraphs = 16;  // ids 1450-1465

struct TrendBand {
  int32_t x, y, cx, cy;
};
// Band i of n records in a client area cx x cy with a font of height h; the scroll bar in
// *bar. n is taken as 16 when above and as 1 when 0 or below (one band over the whole area).
TrendBand TrendBandOf(int32_t i, int32_t n, int32_t cx, int32_t cy, int32_t h);
TrendBand TrendScrollBarOf(int32_t cx, int32_t cy, int32_t h);
// The hypnogram's band: its plot starts after a label column of kHypnogramLabelChars average
// character widths and ends one pixel short of its right edge, a trend graph's after a margin
// of 8 characters + 2 pixels and at its right edge plus its frame; moved and widened so that
// both plots cover the same x with the graphs' font of average character width cw.
constexpr int32_t kHypnogramLabelChars = 8;  // the hypnogram library's factory LeftSpaceChrN
TrendBand TrendHypnogramBandOf(const TrendBand& band, int32_t cw);

// The scroll bar for a recording of T seconds and a view of spanMinutes: enabled with the box at
// start x 1000 / (T - S + 1) when T >= S.
struct TrendScroll {
  bool enabled;
  int32_t position;
};
TrendScroll TrendScrollOf(int32_t recordSpan, int32_t spanMinutes, int32_t viewStart);
// The new box position for a scroll code (0 line left, 1 line right, 2 page left, 3 page right,
// 4 thumb position, 5 thumb track), clamped to 0..1000; -1 for a code that does nothing.
int32_t TrendScrollTo(int32_t code, int32_t position, int32_t thumb);
// The view start of box position p (only when T > S; else the start is kept).
int32_t TrendStartOf(int32_t recordSpan, int32_t spanMinutes, int32_t p, int32_t keep);
// The minutes of the whole recording (its seconds rounded up), which a trend graph drawn into a
// report spans from second 0; the view's minutes when the length is unknown.
int32_t TrendWholeMinutes(const AUTOSTAGEINFO& info);

// ---- a trend graph ------------------------------------------------------------------------

// The plot of a trend graph: x0 the left edge of the plot area (the left margin on screen, the
// rectangle's left plus its margin in print), y0 its top, W and H its size.
struct TrendAxes {
  int32_t x0, y0, W, H;
  int32_t right;  // the rectangle's right edge: the points stop there
};
// On screen: the plot rectangle (left, top, right, bottom) with the record's margins.
TrendAxes TrendScreenAxes(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t LM, int32_t TM, int32_t BM);

// x of a time t (seconds counted like the view start); false with a span of 0.
bool TrendX(const TrendAxes& a, int32_t viewStart, int32_t spanMinutes, double t, int32_t* x);
// y of a value on the scale min..max, pinned to the plot; equal limits put every value on the
// time axis.
int32_t TrendY(const TrendAxes& a, double min, double max, double v);
// The time under x, in seconds from the recording start (may be negative); the view start
// itself with a plot width of 0.
int32_t TrendXToTime(const TrendAxes& a, const AUTOSTAGEINFO& info, int32_t x);

struct HourTick {
  int32_t x;
  int32_t hour;    // the label
  int32_t minute;  // 0 on the hour
};
// "23", or "23:15" off the hour.
std::string HourTickLabel(const HourTick& t);
// Hour ticks: every hour under 36 hours of span, every 6 hours from there on, every 15 minutes
// under 3 hours and every 5 under 40 minutes, modulo 24 in clock-time mode; none with a span
// of 0.
std::vector<HourTick> TrendHourTicks(const TrendAxes& a, const AUTOSTAGEINFO& info);

struct ValueLabel {
  int32_t y;
  std::string text;
};
// The four value grid lines and their labels.
std::vector<ValueLabel> TrendValueLabels(const TrendAxes& a, int32_t min, int32_t max);

// "Title (Suffix)" of the record; print = true gives the print variant's suffixes.
std::string TrendTitle(const AUTOSTAGETREND& t, bool print);

// Popup menu items.
struct MenuItem {
  int32_t id;
  const char* text;
  int32_t value;
};
std::vector<MenuItem> TrendAnalysisItems(int16_t kind);
const std::vector<MenuItem>& TrendViewTimeItems();
// The 57 scale values, in menu order.
const std::vector<int32_t>& TrendScaleValues();
std::string TrendScaleText(int32_t value);  // " %4i "
constexpr int32_t kMinScaleId = 3150, kMaxScaleId = 3250, kViewTimeFirstId = 1630, kAnalysisFirstId = 2340;

// A polyline point or a mark.
struct TrendPointXY {
  int32_t x, y;
};
// The bio-signal points in view (kind 2), mapped; empty without data.
std::vector<TrendPointXY> TrendBioPoints(const TrendAxes& a, const AUTOSTAGEINFO& info, const AUTOSTAGETREND& t);
// The component marks in view (kinds 3-9) of one series (0 the kind's own value; 0-3 the EEG
// slots of analysis type 5).
std::vector<TrendPointXY> TrendComponentMarks(const TrendAxes& a, const AUTOSTAGEINFO& info, const AUTOSTAGETREND& t,
                                              int32_t series);
// How many series the record draws: 4 for FFT power on kinds 3-6, 1 for a combination that has
// values, 0 for none.
int32_t TrendSeries(const AUTOSTAGETREND& t);
// The value of epoch e for the record's kind and analysis type (series = slot for type 5);
// false where the combination has no value.
bool TrendEpochValue(const AUTOSTAGEEPOCH& e, int16_t kind, int16_t type, int32_t series, double* v);
// The legend is drawn for kinds 3, 4, 5, 6 and 9 with analysis type 5.
bool TrendHasLegend(const AUTOSTAGETREND& t);
// The cursor column, or false when no cursor is drawn (sampling rate 0, span 0).
bool TrendCursorX(const TrendAxes& a, const AUTOSTAGEINFO& info, int32_t* x);
// A point on the cursor column (within 2 pixels) inside the plot.
bool HitTrendCursor(const TrendAxes& a, int32_t top, int32_t bottom, int32_t TM, int32_t BM, int32_t column, int32_t x,
                    int32_t y);

// The trend data text of record `index` (separator 0 comma, 1 blank, 2 TAB, other comma), CR LF
// lines, held to the block of (analysed epochs + 2) x 512 bytes with its terminator.
std::string MakeTrendDataText(const AUTOSTAGEINFO& info, int32_t index, int32_t separator);

}  // namespace stagewise
