// The distribution graphs on a canvas. Every painter draws its frame and titles first; a
// rectangle without room, bounds that cross, no bins or a recovery cutoff of 0 leave it at that.
#include "painters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "biotexts.h"
#include "libs/breathkit/record/textfmt.h"

namespace breathkit::paint {

using fmt::Format;

namespace {

// A plot area in pixels, with y growing downward. Small bounds can make it empty or inverted, so
// the painters test Usable before they scale values into it.
struct Plot {
  int32_t left, top, right, bottom;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool Usable() const { return Width() > 0 && Height() > 0; }
};

// Counts bytes times one character width, so it is exact only for single-byte text in a
// fixed-pitch font.
int32_t TextWidth(const Canvas& c, const std::string& t) { return int32_t(t.size()) * c.CharWidth(); }

// The plot of the SaO2 graphs: seven characters of labels on the left, two lines above, the
// axis labels and the caption below; two characters on the right keep the last x label inside.
Plot SaO2Plot(const Canvas& c, const Bounds& b) {
  Plot p;
  p.left = b.left + 7 * c.CharWidth();
  p.top = b.top + 2 * c.LineHeight();
  p.bottom = p.top + (b.bottom - b.top) - 4 * c.LineHeight() - 1;
  p.right = b.right - 2 * c.CharWidth();
  return p;
}

void Caption(Canvas& c, const Plot& p, const std::string& t) {
  c.Text((p.left + p.right) / 2 - TextWidth(c, t) / 2, p.bottom + c.LineHeight(), t, kBlack, Align::Left);
}

// The scatter graphs' frame, title, unit and caption: what they draw even with nothing to show.
Plot ScatterFrame(Canvas& c, const Bounds& b, const char* title, const char* unit, const char* caption) {
  // The plot is returned even when it has no room; the caller checks it after the frame and titles
  // are drawn.
  const Plot p = SaO2Plot(c, b);
  c.Frame(p.left, p.top, p.right, p.bottom, kBlack);
  c.Text(b.left + 2, b.top + 1, title, kBlack, Align::Left);
  const UnitPlace at =
      ScatterUnitPlace(b, p.left, c.CharWidth(), c.LineHeight(), std::strlen(title), std::strlen(unit));
  c.Text(at.x, at.y, unit, kBlack, Align::Left);
  Caption(c, p, caption);
  return p;
}

// Value axes of the scatter graphs: labels every step up to max, grid lines strictly inside.
struct Axis {
  // The value at the far edge of the plot. XOf and YOf divide by it, so it must not be 0.
  double max;
  // Must be positive, or the label loops in ScatterAxes would not end.
  int step;
};
int32_t XOf(const Plot& p, const Axis& a, double v) { return p.left + int32_t(std::trunc(p.Width() * v / a.max)); }
// Subtracts from the bottom because pixel rows grow downward: on a height of 240 and a maximum of
// 30, the value 10 lies 80 above the bottom edge.
int32_t YOf(const Plot& p, const Axis& a, double v) { return p.bottom - int32_t(std::trunc(p.Height() * v / a.max)); }

// The x labels have their own limit, apart from the axis maximum: the desaturation graph stops
// them at 120 seconds. A longer axis keeps its scale but has neither labels nor grid lines beyond
// that.
void ScatterAxes(Canvas& c, const Plot& p, const Axis& x, const Axis& y, int32_t xLabelsTo) {
  const int32_t cw = c.CharWidth(), lh = c.LineHeight();
  for (int v = 0; v <= int(y.max); v += y.step) {
    const int32_t py = YOf(p, y, v);
    c.Text(p.left - cw / 2, py - lh / 2, Format("%2i", {v}), kBlack, Align::Right);
    if (v > 0 && v < y.max) c.Line(p.left + 1, py, p.right - 1, py, kGrid);
  }
  for (int v = 0; v <= xLabelsTo; v += x.step) {
    const int32_t px = XOf(p, x, v);
    c.Text(px - cw / 2, p.bottom + 2, Format("%2i", {v}), kBlack, Align::Left);
    if (v > 0 && v < x.max) c.Line(px, p.top + 1, px, p.bottom - 1, kGrid);
  }
}

void Square(Canvas& c, int32_t x, int32_t y, uint32_t color) {
  // A character width of 8 gives h = 2, a square of 5 by 5 pixels centred on the point; the + 1
  // makes up for the right and bottom edges that Fill leaves out.
  const int32_t h = c.CharWidth() / 3;
  c.Fill(x - h, y - h, x + h + 1, y + h + 1, color);
}

// The one-deviation ellipse, only when it lies wholly inside the plot.
void DeviationEllipse(Canvas& c, const Plot& p, const Axis& x, const Axis& y, double mx, double sx, double my,
                      double sy) {
  // Written as a negated test so that a deviation that is not a number is turned away along with 0
  // and negative ones.
  if (!(sx > 0 && sy > 0) || mx - sx < 0 || mx + sx > x.max || my - sy < 0 || my + sy > y.max) return;
  // The upper edge takes my + sy, since the larger value has the smaller pixel row.
  c.Ellipse(XOf(p, x, mx - sx), YOf(p, y, my + sy), XOf(p, x, mx + sx), YOf(p, y, my - sy), kRed);
}

void ValueLine(Canvas& c, const Plot& p, const Axis& x, const Axis& y, double slope, double intercept,
               uint32_t color) {
  double x0, y0, x1, y1;
  // Clipping is done in axis values and only the clipped ends become pixels, so a steep line
  // cannot run out of the frame.
  if (ClipLine(slope, intercept, x.max, y.max, &x0, &y0, &x1, &y1))
    c.Line(XOf(p, x, x0), YOf(p, y, y0), XOf(p, x, x1), YOf(p, y, y1), color);
}

}  // namespace

bool ClipLine(double slope, double intercept, double xMax, double yMax, double* x0, double* y0, double* x1,
              double* y1) {
  if (!(xMax > 0) || !(yMax > 0) || !std::isfinite(slope) || !std::isfinite(intercept)) return false;
  double lo = 0, hi = xMax;
  // A level line has no crossing to divide for: it is either visible over the full width or not at
  // all.
  if (slope == 0) {
    if (intercept < 0 || intercept > yMax) return false;
  } else {
    double a = (0 - intercept) / slope, b = (yMax - intercept) / slope;
    // A falling line meets yMax before 0: slope -1 with intercept 40 and yMax 30 gives 40 and 10,
    // which must be swapped to form a range.
    if (a > b) std::swap(a, b);
    lo = std::max(lo, a), hi = std::min(hi, b);
    // Equal ends pass, so a line that only touches a corner comes back as a single point.
    if (lo > hi) return false;
  }
  *x0 = lo, *y0 = slope * lo + intercept, *x1 = hi, *y1 = slope * hi + intercept;
  return true;
}

void PlmHistogram(Canvas& c, const RESPINFO& r, int kind, const Bounds& b) {
  const int32_t cw = c.CharWidth(), lh = c.LineHeight();
  const Plot p{b.left + 5 * cw, b.top + lh * 3 / 2, b.right, b.bottom - 2 * lh};
  c.Frame(p.left, p.top, p.right, p.bottom, kBlack);
  static const char* const kKinds[] = {"(Total)", "(NREM)", "(REM)"};
  // kind picks both the title and the row of the histogram, so it is checked before either is
  // indexed.
  if (kind < 0 || kind > 2) return;
  c.Text(b.left + 2, b.top + 1, std::string("PLMs Interval Histgram") + kKinds[kind], kBlack, Align::Left);
  const std::string caption = "Interval(sec)";
  c.Text((p.left + p.right) / 2 - TextWidth(c, caption), p.bottom + lh, caption, kBlack, Align::Left);
  const RespPlmReportFigures& f = r.report.plms;
  const int32_t lo = f.histogramLow, hi = f.histogramHigh;
  c.Text(p.left, p.bottom + lh / 10, Format("%i", {lo}), kBlack, Align::Left);
  c.Text(b.right, p.bottom + lh / 10, Format("%i", {hi}), kBlack, Align::Right);
  // Taken over the rows of all kinds, not just the one drawn, so that the total, NREM and REM
  // graphs share one scale and can be compared.
  int32_t largest = 0;
  for (const auto& row : f.histogram)
    for (int32_t v : row) largest = std::max(largest, v);
  // The extra 5 leaves room above the highest bar and keeps the divisor of the bar heights above 0
  // when the histogram is empty.
  const int32_t yMax = largest + 5;
  c.Text(p.left - cw / 3, p.top, Format("%i", {yMax}), kBlack, Align::Right);
  c.Text(p.left - cw / 3, p.bottom - lh, "0", kBlack, Align::Right);
  if (!p.Usable()) return;
  // Computed in 64 bits so that extreme bounds cannot overflow; crossed bounds give 0 or less,
  // which drops the interval labels and the bars but keeps the grid.
  const int64_t n = int64_t(hi) - lo + 1;
  // The quarter lines carry their values too: the count beside each row line, the interval
  // (the left edge of its bin) under each column line, so that a bar can be read off the axes.
  for (int k = 1; k <= 3; ++k) {
    const int32_t y = p.top + p.Height() * k / 4, x = p.left + p.Width() * k / 4;
    c.Line(p.left + 1, y, p.right - 1, y, kPlmGrid);
    c.Line(x, p.top + 1, x, p.bottom - 1, kPlmGrid);
    c.Text(p.left - cw / 3, y - lh / 2, Format("%i", {int32_t(int64_t(yMax) * (4 - k) / 4)}), kBlack, Align::Right);
    if (n > 0) c.Text(x - cw / 2, p.bottom + lh / 10, Format("%i", {int32_t(lo + n * k / 4)}), kBlack, Align::Left);
  }
  if (n <= 0) return;
  for (int64_t s = lo; s <= hi; ++s) {
    // The bounds come from the record and may reach past the bins 0 to 239. Such seconds still
    // take up width on the axis but have no bar.
    if (s < 0 || s > 239) continue;
    const int32_t count = f.histogram[kind][s];
    if (count <= 0) continue;
    // Each bar ends where the next begins, so rounding leaves neither gaps nor overlaps: 80 bins
    // on 200 pixels put bin 3 at 7 to 9 and bin 4 from 10.
    const int32_t x0 = p.left + int32_t((s - lo) * p.Width() / n);
    const int32_t x1 = p.left + int32_t((s - lo + 1) * p.Width() / n) - 1;
    const int32_t h = int32_t(int64_t(count) * p.Height() / yMax);
    c.Fill(x0, p.bottom - h, x1 + 1, p.bottom, kBlue);
  }
}

void SaO2Histogram(Canvas& c, const RESPINFO& r, const Bounds& b) {
  const int32_t cw = c.CharWidth(), lh = c.LineHeight();
  const Plot p = SaO2Plot(c, b);
  c.Frame(p.left, p.top, p.right, p.bottom, kBlack);
  c.Text(b.left + 2, b.top + 1, "Desaturation Histogram", kBlack, Align::Left);
  Caption(c, p, "Desaturation Level (%)");
  const RespSaO2ReportFigures& f = r.report.sao2;
  const int32_t bins = f.histogramBins, low = f.histogramLow, high = f.histogramHigh;
  // The bin count comes from the record and drives the loops over the array, so it is held to the
  // array's size.
  if (!p.Usable() || bins <= 0 || bins > int32_t(std::size(f.histogram)) || high <= low) return;
  for (int k = 0; k <= 5; ++k) {
    const int32_t x = p.left + k * p.Width() / 5;
    c.Text(x - cw / 2, p.bottom + 2, Format("%i", {low + (high - low) * k / 5}), kBlack, Align::Left);
    if (k >= 1 && k <= 4) c.Line(x, p.bottom, x, p.bottom - lh / 3, kBlack);
  }
  int32_t largest = 0;
  for (int i = 0; i < bins; ++i) largest = std::max(largest, f.histogram[i]);
  // Rounds up to the next ten above the largest count: 27 gives 30, 30 gives 40 and 0 gives 10, so
  // the divisor is never 0.
  const int32_t yMax = (largest / 10 + 1) * 10;
  for (int32_t v = 0; v <= yMax; v += 10) {
    const int32_t y = p.bottom - int32_t(int64_t(v) * p.Height() / yMax);
    c.Text(p.left - cw / 2, y - lh / 2, Format("%i", {v}), kBlack, Align::Right);
    if (v > 0) c.Line(p.left + 2, y, p.right - 2, y, kGrid);
  }
  for (int i = 0; i < bins; ++i) {
    if (f.histogram[i] <= 0) continue;
    const int32_t x0 = p.left + i * p.Width() / bins, x1 = p.left + (i + 1) * p.Width() / bins - 1;
    const int32_t h = int32_t(int64_t(f.histogram[i]) * p.Height() / yMax);
    c.Fill(x0, p.bottom - h, x1 + 1, p.bottom, kBlue);
  }
}

void SaO2DevGraph(Canvas& c, const RESPINFO& r, int kind, const Bounds& b) {
  const Plot p = ScatterFrame(c, b, "SaO2 Destribution", "(%)", "Recovery Time (sec)");
  std::vector<SaO2IndexRecord> d;
  // The recovery cutoff becomes the x maximum below, so a value of 0 or less has to end here.
  if (!view::ReadDesaturations(r, &d) || !p.Usable() || r.sao2DevTimeout <= 0) return;
  const Axis x{double(r.sao2DevTimeout), 5}, y{30, 5};
  ScatterAxes(c, p, x, y, std::min(r.sao2DevTimeout, 120));
  // The border's slope and intercept are stored in hundredths: 50 means 0.5.
  ValueLine(c, p, x, y, r.sao2BoderA * 0.01, r.sao2BoderB * 0.01, kBorder);
  const RespSaO2ReportFigures& f = r.report.sao2;
  DeviationEllipse(c, p, x, y, f.recoveryMean, f.recoverySd, f.largeFallMean, f.largeFallSd);
  // Only kind 1 adds the report's own line, and a slope or intercept of exactly 0 counts as having
  // none.
  if (kind == 1 && f.slope != 0 && f.intercept != 0) ValueLine(c, p, x, y, f.slope, f.intercept, kRed);
  for (const SaO2IndexRecord& e : d) {
    const int64_t fall = int64_t(e.reference) - e.atNadir, rt = int64_t(e.recoverySecond) - e.nadirSecond;
    // Saturations are in hundredths, so 3000 is the 30 at the top of the y axis. With the recovery
    // time held to the x maximum, the centre of every square stays within the plot.
    if (!view::InAnalysisRange(r, e.recoverySecond) || fall <= 0 || fall > 3000 || rt <= 0 || rt > r.sao2DevTimeout)
      continue;
    // The low cut is in tenths of a percent against hundredths for the fall: a cut of 40 makes
    // falls from 400, or 4 %, large and red.
    const bool large = fall * 10 >= int64_t(r.sao2DevLowcut) * 100;
    Square(c, XOf(p, x, double(rt)), YOf(p, y, fall * 0.01), large ? kRed : kBlue);
  }
}

void HrDevGraph(Canvas& c, const RESPINFO& r, const Bounds& b) {
  const int32_t lh = c.LineHeight();
  const Plot p = ScatterFrame(c, b, "HR Destribution", "(bpm)", "SaO2 Down Level(%)");
  std::vector<view::HrRise> d;
  int32_t cutoff = 0;
  if (!view::ReadHrRises(r, &cutoff, &d) || !p.Usable()) return;
  const Axis x{30, 5}, y{40, 5};
  ScatterAxes(c, p, x, y, 30);
  const double mean = r.report.hr.means[0], sd = r.report.hr.sds[0];
  // The mean is tested before it divides. A deviation above 16 % of it, such as more than 9.6 at a
  // mean of 60, puts the message in place of the points; the axes are already drawn by then.
  if (!(mean > 0 && sd * 100.0 / mean <= 16.0)) {
    const std::string t = "Cannot Analysis for arrhythmia";
    c.Text((p.left + p.right) / 2 - TextWidth(c, t) / 2, (b.top + b.bottom) / 2 - lh / 2, t, kRed, Align::Left);
    return;
  }
  const RespSaO2ReportFigures& f = r.report.sao2;
  // The fall lies on the x axis here, while the desaturation graph has it on y, so its mean and
  // deviation go first.
  DeviationEllipse(c, p, x, y, f.largeFallMean, f.largeFallSd, f.hrRiseMean, f.hrRiseSd);
  for (const view::HrRise& e : d) {
    const int64_t fall = int64_t(e.reference) - e.atNadir, rise = int64_t(e.peak) - e.base;
    if (!view::InAnalysisRange(r, e.recoverySecond) || e.peak <= 0 || fall <= 0 || fall > 3000 || rise <= 0 ||
        rise > 4000)
      continue;
    // The cutoff comes first: a rise below it is black however large the fall, and only the others
    // are split into red and blue by the low cut.
    const uint32_t color = rise < cutoff ? kBlack : fall * 10 >= int64_t(r.sao2DevLowcut) * 100 ? kRed : kBlue;
    Square(c, XOf(p, x, fall * 0.01), YOf(p, y, rise * 0.01), color);
  }
}

UnitPlace ScatterUnitPlace(const Bounds& b, int32_t plotLeft, int32_t charWidth, int32_t lineHeight,
                           size_t titleChars, size_t unitChars) {
  // The top value label ("%2i") ends half a character left of the plot.
  const int64_t labelStart = int64_t(plotLeft) - charWidth / 2 - 2 * int64_t(charWidth);
  // With characters 8 wide and the plot at 56, the top label starts at 56 - 4 - 16 = 36. "(%)"
  // ends at 25 and fits on the second line; "(bpm)" would end at 41, so it moves up beside the
  // title, one character after its end.
  if (int64_t(b.left) + 1 + int64_t(unitChars) * charWidth <= labelStart) return {b.left + 1, b.top + lineHeight};
  return {int32_t(b.left + 2 + int64_t(titleChars + 1) * charWidth), b.top + 1};
}

}  // namespace breathkit::paint
