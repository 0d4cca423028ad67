// The distribution graphs on a canvas that records every call: where the bars, grid lines,
// squares, ellipses and texts land, and what a painter draws when it has nothing to draw.
#include <gtest/gtest.h>

#include <cstring>

#include "biotexts.h"
#include "libs/breathkit/record/breathkit_fixtures.h"
#include "painters.h"
#include "platform/movable.h"

using namespace breathkit::paint;
using breathkit_test::DefaultRecord;

namespace {

struct Call {
  char kind;  // F frame, L line, R fill, E ellipse, T text
  int32_t a, b, c, d;
  uint32_t color;
  std::string text;
  Align align;
};

class Recorder : public Canvas {
 public:
  std::vector<Call> calls;
  int32_t CharWidth() const override { return 6; }
  int32_t LineHeight() const override { return 12; }
  void Frame(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t c) override { calls.push_back({'F', l, t, r, b, c, {}, Align::Left}); }
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t c) override { calls.push_back({'L', x0, y0, x1, y1, c, {}, Align::Left}); }
  void Fill(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t c) override { calls.push_back({'R', l, t, r, b, c, {}, Align::Left}); }
  void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t c) override { calls.push_back({'E', l, t, r, b, c, {}, Align::Left}); }
  void Text(int32_t x, int32_t y, const std::string& s, uint32_t c, Align a) override { calls.push_back({'T', x, y, 0, 0, c, s, a}); }
  std::vector<Call> Of(char kind, uint32_t color) const {
    std::vector<Call> v;
    for (const Call& c : calls)
      if (c.kind == kind && c.color == color) v.push_back(c);
    return v;
  }
  const Call* TextOf(const std::string& s) const {
    for (const Call& c : calls)
      if (c.kind == 'T' && c.text == s) return &c;
    return nullptr;
  }
};

constexpr Bounds kRect{0, 0, 400, 300};

struct PaintNight {
  DefaultRecord rec;
  RESPINFO& r = rec.fields();
  PaintNight() {
    r.epochTime = 30, r.recordSeconds = 36000, r.onsetSecond = 600, r.sleepEndSecond = 30000;
    r.sao2DevTimeout = 40, r.sao2DevLowcut = 30, r.sao2BoderA = 20, r.sao2BoderB = 250;
    BRKITCreateSaO2IndexData(rec, 0, 3);
  }
};

}  // namespace

TEST(PlmHistogramPainter, ScaleGridBarsAndBounds) {
  PaintNight n;
  RespPlmReportFigures& f = n.r.report.plms;
  f.histogramLow = 10, f.histogramHigh = 49;
  f.histogram[0][10] = 12, f.histogram[0][20] = 6, f.histogram[2][30] = 3;
  Recorder c;
  PlmHistogram(c, n.r, 0, kRect);
  // Plot: left 5 characters in, top 1.5 lines down, bottom 2 lines up.
  ASSERT_FALSE(c.calls.empty());
  EXPECT_EQ(c.calls[0].kind, 'F');
  EXPECT_EQ(c.calls[0].a, 30);
  EXPECT_EQ(c.calls[0].b, 18);
  EXPECT_EQ(c.calls[0].c, 400);
  EXPECT_EQ(c.calls[0].d, 276);
  ASSERT_NE(c.TextOf("PLMs Interval Histgram(Total)"), nullptr);
  const Call* top = c.TextOf("17");  // the largest count 12 + 5
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->align, Align::Right);
  EXPECT_EQ(top->a, 28);
  EXPECT_NE(c.TextOf("49"), nullptr);
  EXPECT_EQ(c.Of('L', kPlmGrid).size(), 6u);
  // Each quarter line has its value: counts 12, 8 and 4 of 17 down the rows, intervals 20, 30
  // and 40 s (the left edges of their bins) under the columns.
  for (const char* v : {"12", "8", "4", "20", "30", "40"}) EXPECT_NE(c.TextOf(v), nullptr) << v;
  EXPECT_EQ(c.TextOf("30")->a, 30 + 370 * 2 / 4 - 6 / 2);
  const std::vector<Call> bars = c.Of('R', kBlue);
  ASSERT_EQ(bars.size(), 2u);  // the REM count is not in the Total histogram
  // 40 seconds over 370 pixels: second 10 from 30 to 30 + 370/40 - 1.
  EXPECT_EQ(bars[0].a, 30);
  EXPECT_EQ(bars[0].c, 30 + 370 / 40);
  EXPECT_EQ(bars[0].b, 276 - 12 * 258 / 17);
  EXPECT_EQ(bars[0].d, 276);
  Recorder rem;
  PlmHistogram(rem, n.r, 2, kRect);
  EXPECT_EQ(rem.Of('R', kBlue).size(), 1u);
  EXPECT_NE(rem.TextOf("PLMs Interval Histgram(REM)"), nullptr);
  // Bounds that cross, or reach past the 240 counts: the frame, nothing read beyond them.
  f.histogramLow = 50, f.histogramHigh = 10;
  Recorder crossed;
  PlmHistogram(crossed, n.r, 0, kRect);
  EXPECT_TRUE(crossed.Of('R', kBlue).empty());
  f.histogramLow = 230, f.histogramHigh = 300;
  f.histogram[0][239] = 4;
  Recorder past;
  PlmHistogram(past, n.r, 0, kRect);
  EXPECT_EQ(past.Of('R', kBlue).size(), 1u);
}

TEST(SaO2HistogramPainter, TensScaleAndBins) {
  PaintNight n;
  RespSaO2ReportFigures& f = n.r.report.sao2;
  f.histogramBins = 20, f.histogramLow = 0, f.histogramHigh = 30;
  f.histogram[0] = 23, f.histogram[5] = 4;
  Recorder c;
  SaO2Histogram(c, n.r, kRect);
  // (23 / 10 + 1) x 10 = 30: labels 0, 10, 20, 30 and grid lines above 0.
  EXPECT_NE(c.TextOf("30"), nullptr);
  EXPECT_EQ(c.Of('L', kGrid).size(), 3u);
  for (const char* x : {"0", "6", "12", "18", "24", "30"}) EXPECT_NE(c.TextOf(x), nullptr) << x;
  const std::vector<Call> bars = c.Of('R', kBlue);
  ASSERT_EQ(bars.size(), 2u);
  const Call& frame = c.calls[0];
  const int32_t w = frame.c - frame.a, h = frame.d - frame.b;
  EXPECT_EQ(frame.a, 42);
  EXPECT_EQ(frame.b, 24);
  EXPECT_EQ(h, 300 - 48 - 1);
  EXPECT_EQ(bars[1].a, frame.a + 5 * w / 20);
  EXPECT_EQ(bars[1].c, frame.a + 6 * w / 20);
  EXPECT_EQ(bars[1].b, frame.d - 4 * h / 30);
  // No bins: the frame and the titles only.
  f.histogramBins = 0;
  Recorder none;
  SaO2Histogram(none, n.r, kRect);
  EXPECT_TRUE(none.Of('R', kBlue).empty());
  EXPECT_TRUE(none.Of('L', kGrid).empty());
  EXPECT_NE(none.TextOf("Desaturation Histogram"), nullptr);
}

TEST(SaO2DevPainter, BorderLinePointsEllipseAndRegression) {
  PaintNight n;
  RespSaO2ReportFigures& f = n.r.report.sao2;
  BRKITSetSaO2Data(n.rec, 1020, 1000, 9600, 9000);  // 6 %, 20 s: red (at least 3 %)
  BRKITSetSaO2Data(n.rec, 2010, 2000, 9600, 9400);  // 2 %: blue
  BRKITSetSaO2Data(n.rec, 3030, 3000, 9800, 6700);  // 31 %: not plotted
  BRKITSetSaO2Data(n.rec, 4050, 4000, 9600, 9000);  // 50 s > 40 s: not plotted
  BRKITSetSaO2Data(n.rec, 520, 500, 9600, 9000);    // before the onset
  f.recoveryMean = 20, f.recoverySd = 5, f.largeFallMean = 6, f.largeFallSd = 2;
  f.slope = 0.1f, f.intercept = 1.0f;
  Recorder c;
  SaO2DevGraph(c, n.r, 0, kRect);
  const Call& frame = c.calls[0];
  const int32_t w = frame.c - frame.a, h = frame.d - frame.b;
  const std::vector<Call> border = c.Of('L', kBorder);
  ASSERT_EQ(border.size(), 1u);
  // 0.2 %/s x t + 2.5 %: 2.5 % at 0 s, 10.5 % at 40 s.
  EXPECT_EQ(border[0].a, frame.a);
  EXPECT_EQ(border[0].b, frame.d - int32_t(h * 2.5 / 30));
  EXPECT_EQ(border[0].c, frame.c);
  EXPECT_EQ(border[0].d, frame.d - int32_t(h * 10.5 / 30));
  const std::vector<Call> red = c.Of('R', kRed), blue = c.Of('R', kBlue);
  ASSERT_EQ(red.size(), 1u);
  ASSERT_EQ(blue.size(), 1u);
  const int32_t x = frame.a + w * 20 / 40, y = frame.d - int32_t(h * 6.0 / 30);
  EXPECT_EQ(red[0].a, x - 2);  // side 2 x (6 / 3) + 1 = 5, centred
  EXPECT_EQ(red[0].c, x + 3);
  EXPECT_EQ(red[0].b, y - 2);
  EXPECT_EQ(c.Of('E', kRed).size(), 1u);
  EXPECT_TRUE(c.Of('L', kRed).empty());
  Recorder reg;
  SaO2DevGraph(reg, n.r, 1, kRect);
  EXPECT_EQ(reg.Of('L', kRed).size(), 1u);
  // An ellipse reaching past the axis is not drawn; a cutoff of 0 leaves the frame only.
  f.largeFallSd = 7;
  Recorder wide;
  SaO2DevGraph(wide, n.r, 0, kRect);
  EXPECT_TRUE(wide.Of('E', kRed).empty());
  n.r.sao2DevTimeout = 0;
  Recorder zero;
  SaO2DevGraph(zero, n.r, 0, kRect);
  EXPECT_TRUE(zero.Of('R', kRed).empty());
  EXPECT_TRUE(zero.Of('L', kBorder).empty());
  EXPECT_NE(zero.TextOf("SaO2 Destribution"), nullptr);
}

TEST(SaO2DevPainter, BorderOutsideThePlotIsNotDrawn) {
  double x0, y0, x1, y1;
  EXPECT_TRUE(ClipLine(0.2, 2.5, 40, 30, &x0, &y0, &x1, &y1));
  EXPECT_DOUBLE_EQ(y1, 10.5);
  EXPECT_FALSE(ClipLine(0.0, 35, 40, 30, &x0, &y0, &x1, &y1));
  EXPECT_FALSE(ClipLine(-1.0, -1, 40, 30, &x0, &y0, &x1, &y1));
  ASSERT_TRUE(ClipLine(1.0, 0, 40, 30, &x0, &y0, &x1, &y1));  // leaves through the top at 30 s
  EXPECT_DOUBLE_EQ(x1, 30);
}

TEST(HrDevPainter, ArrhythmiaAboveSixteenPercent) {
  PaintNight n;
  {
    plat::MovableLockGuard<int32_t> p(n.r.lists[RESPLIST_SAO2WORK]);
    p.get()[2] = 3, p.get()[3] = 1000;
    const int32_t recs[3][8] = {{1020, 1000, 9600, 9000, 990, 8000, 0, 6500},   // 6 %, 15 bpm: red
                                {2020, 2000, 9600, 9400, 1990, 8000, 0, 7200},   // 8 bpm below cutoff: black
                                {3020, 3000, 9600, 9400, 2990, 8000, 0, 6000}};  // 2 %, 20 bpm: blue
    for (int i = 0; i < 3; ++i) std::memcpy(p.get() + 12 + i * 12, recs[i], sizeof recs[i]);
  }
  n.r.report.hr.means[0] = 50, n.r.report.hr.sds[0] = 8;  // 16 % exactly: analysed
  n.r.report.sao2.largeFallMean = 5, n.r.report.sao2.largeFallSd = 2;
  n.r.report.sao2.hrRiseMean = 15, n.r.report.sao2.hrRiseSd = 4;
  Recorder c;
  HrDevGraph(c, n.r, kRect);
  EXPECT_EQ(c.Of('R', kRed).size(), 1u);
  EXPECT_EQ(c.Of('R', kBlack).size(), 1u);
  EXPECT_EQ(c.Of('R', kBlue).size(), 1u);
  EXPECT_EQ(c.Of('E', kRed).size(), 1u);
  EXPECT_EQ(c.TextOf("Cannot Analysis for arrhythmia"), nullptr);
  n.r.report.hr.sds[0] = 8.5f;  // 17 %
  Recorder a;
  HrDevGraph(a, n.r, kRect);
  const Call* t = a.TextOf("Cannot Analysis for arrhythmia");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->color, kRed);
  EXPECT_EQ(t->b, 150 - 6);
  EXPECT_TRUE(a.Of('R', kRed).empty());
  EXPECT_TRUE(a.Of('R', kBlue).empty());
  EXPECT_TRUE(a.Of('E', kRed).empty());
  // Without rise records: the frame and the titles.
  BRKITCreateSaO2IndexData(n.rec, 0, 3);
  Recorder none;
  HrDevGraph(none, n.r, kRect);
  EXPECT_TRUE(none.Of('L', kGrid).empty());
  EXPECT_NE(none.TextOf("HR Destribution"), nullptr);
}

namespace {

// A scatter graph's unit stays under its title while it ends before the y axis' top label, and
// otherwise follows the title on its line: "(%)" of the desaturation scatter below, "(bpm)" of
// the heart-rate scatter (five characters against four and a half) beside the title.
TEST(ScatterUnits, TheUnitKeepsClearOfTheTopValueLabel) {
  struct Case {
    int32_t plotLeft, charWidth;
    size_t unitChars;
    int32_t x, y;
  };
  const Case cases[] = {
      {42, 6, 3, 1, 12},                  // "(%)": 1 + 18 <= 42 - 3 - 12
      {42, 6, 5, 2 + 16 * 6, 1},          // "(bpm)": 1 + 30 > 27, after the 15-character title
      {70, 10, 4, 1, 12},                 // a wider label column: four characters fit
      {70, 10, 5, 2 + 16 * 10, 1},        // 1 + 50 > 45
  };
  for (const Case& c : cases) {
    const UnitPlace at = ScatterUnitPlace(Bounds{0, 0, 400, 300}, c.plotLeft, c.charWidth, 12, 15, c.unitChars);
    EXPECT_EQ(at.x, c.x) << c.unitChars << "/" << c.charWidth;
    EXPECT_EQ(at.y, c.y) << c.unitChars << "/" << c.charWidth;
  }
  // Through the painters.
  PaintNight n;
  Recorder sao2, hr;
  SaO2DevGraph(sao2, n.r, 0, kRect);
  HrDevGraph(hr, n.r, kRect);
  const Call* percent = sao2.TextOf("(%)");
  const Call* bpm = hr.TextOf("(bpm)");
  ASSERT_NE(percent, nullptr);
  ASSERT_NE(bpm, nullptr);
  EXPECT_EQ(percent->b, 12) << "under the title";
  EXPECT_EQ(bpm->b, 1) << "on the title's line";
  EXPECT_GT(bpm->a, 2 + 15 * 6) << "after \"HR Destribution\"";
}

}  // namespace
