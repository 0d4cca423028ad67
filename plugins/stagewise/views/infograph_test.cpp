// The information graphs' rules without a window: items, margins, maps, labels, colours, marks
// and the score graph's texts.
#include "plugins/stagewise/views/infograph.h"

#include <gtest/gtest.h>

namespace stagewise {
namespace {

std::vector<std::string> Texts(const AxisMarks& m) {
  std::vector<std::string> t;
  for (const AxisLabel& l : m.labels) t.push_back(l.text);
  return t;
}

InfoPlot Plot(int32_t L, int32_t T, int32_t R, int32_t B) { return InfoPlot{L, T, R, B, R - L + 1, B - T + 1}; }

TEST(InfoGraphItems, IndexOutOfRangeAndUnservedItems) {
  INFOGRAPHSTATE s = InitialInfoGraphState(INFO_PAGE);
  SetInfoItem(s, INFO_PAGE, INFO_ITEM_SHOWCOMP, 40, 1);
  EXPECT_EQ(GetInfoItem(s, INFO_PAGE, INFO_ITEM_SHOWCOMP, 40), 0);
  for (int16_t v : s.ShowComp) EXPECT_EQ(v, 0);
  SetInfoItem(s, INFO_PAGE, INFO_ITEM_SHOWCOMP, 3, 1);
  EXPECT_EQ(GetInfoItem(s, INFO_PAGE, INFO_ITEM_SHOWCOMP, 3), 1);
  // The FFT bar graph serves colours, y limits and the popup switch only.
  INFOGRAPHSTATE f = InitialInfoGraphState(INFO_FFT);
  SetInfoItem(f, INFO_FFT, INFO_ITEM_XMIN, 0, 7);
  EXPECT_EQ(GetInfoItem(f, INFO_FFT, INFO_ITEM_XMIN, 0), 0);
  EXPECT_EQ(f.XMin, 0);
  SetInfoItem(f, INFO_FFT, INFO_ITEM_YMAX, 0, 80);
  EXPECT_EQ(GetInfoItem(f, INFO_FFT, INFO_ITEM_YMAX, 0), 80);
  EXPECT_EQ(GetInfoItem(f, INFO_FFT, INFO_ITEM_POPUP, 0), 1);
  EXPECT_EQ(f.DisplayKind, 2);
  SetInfoItem(f, INFO_FFT, INFO_ITEM_COLOR, 12, 5);
  EXPECT_EQ(GetInfoItem(f, INFO_FFT, INFO_ITEM_COLOR, 12), 0);
  // The score graph keeps show flags it never draws, but no axis limits.
  INFOGRAPHSTATE sc = InitialInfoGraphState(INFO_SCORE);
  SetInfoItem(sc, INFO_SCORE, INFO_ITEM_SHOWSLOT, 2, 1);
  EXPECT_EQ(GetInfoItem(sc, INFO_SCORE, INFO_ITEM_SHOWSLOT, 2), 1);
  SetInfoItem(sc, INFO_SCORE, INFO_ITEM_YMAX, 0, 9);
  EXPECT_EQ(GetInfoItem(sc, INFO_SCORE, INFO_ITEM_YMAX, 0), 0);
  EXPECT_STREQ(sc.RowLabel[7], "MT");
}

TEST(InfoGraphGeometry, MarginsPlotAndEqualLimits) {
  INFOGRAPHSTATE s = InitialInfoGraphState(INFO_PAGE);
  SetInfoMargins(s, INFO_PAGE, 6, 12);
  EXPECT_EQ(s.MarginLeft, 24);
  EXPECT_EQ(s.MarginRight, 15);
  EXPECT_EQ(s.MarginTop, 16);
  EXPECT_EQ(s.MarginBottom, 24);
  SetInfoMargins(s, INFO_REMS, 6, 12);
  EXPECT_EQ(s.MarginRight, 12);
  SetInfoMargins(s, INFO_SCORE, 6, 12);
  EXPECT_EQ(s.MarginLeft + s.MarginTop + s.MarginRight + s.MarginBottom, 12);
  const InfoRect g = InfoGraphRect(200, 150, 0x50800202);
  EXPECT_EQ(g.left, 2);
  EXPECT_EQ(g.right, 198);
  const InfoPlot p = Plot(10, 10, 109, 109);
  int32_t x = 0, y = 0;
  EXPECT_TRUE(InfoX(p, 0, 20, 10, &x));
  EXPECT_EQ(x, 60);
  EXPECT_TRUE(InfoY(p, 0, 100, 50, &y));
  EXPECT_EQ(y, 59);
  EXPECT_FALSE(InfoX(p, 5, 5, 10, &x));
  EXPECT_EQ(x, 10);
  EXPECT_FALSE(InfoY(p, 7, 7, 10, &y));
  EXPECT_EQ(y, 109);
}

TEST(PageInfoGraph, LabelsColoursWithDeltaOffAndTheTopClip) {
  INFOGRAPHSTATE s = InitialInfoGraphState(INFO_PAGE);
  const InfoPlot p = Plot(24, 16, 223, 115);
  EXPECT_EQ(Texts(PageInfoYAxis(p, s)), (std::vector<std::string>{"25", "50", "75"}));
  EXPECT_EQ(Texts(PageInfoXAxis(p, s)), (std::vector<std::string>{"0.0", "5.0", "10.0", "15.0", "20.0"}));
  EXPECT_EQ(PageInfoXAxis(p, s).grid.size(), 3u);
  for (int c = 0; c < 4; ++c) s.ShowComp[c] = 1;
  s.ShowComp[1] = 0;  // Delta hidden: Spindle takes the second colour, Theta the third
  const std::vector<int32_t> k = PageInfoColourIndex(s);
  EXPECT_EQ(k[0], 4);
  EXPECT_EQ(k[1], -1);
  EXPECT_EQ(InfoColour(s, k[2]), Rgb(255, 0, 0));
  EXPECT_EQ(InfoColour(s, k[3]), Rgb(255, 0, 255));
  for (int c = 4; c < 13; ++c) s.ShowComp[c] = 1;
  EXPECT_EQ(InfoColour(s, PageInfoColourIndex(s)[12]), 0u);  // a ninth shown component is black
  // 150 uV on the 0-100 axis lies above the plot: the graph draws it on the frame's top line.
  int32_t y = 0;
  InfoY(p, 0, 100, 150, &y);
  EXPECT_LE(y, p.T);
}

TEST(RemsAndEmgGraphs, AxesPairsAndClamps) {
  INFOGRAPHSTATE r = InitialInfoGraphState(INFO_REMS);
  const InfoPlot p = Plot(24, 16, 223, 215);
  EXPECT_EQ(Texts(RemsYAxis(p, r)),
            (std::vector<std::string>{"0", "50", "100", "150", "200", "50", "100", "150", "200"}));
  EXPECT_EQ(Texts(RemsXAxis(p, r)), (std::vector<std::string>{"0", "100", "200", "300", "400"}));
  EXPECT_EQ(RemsY(p, r, 900), p.T + 1);
  EXPECT_EQ(RemsY(p, r, -900), p.B - 1);
  const std::vector<RemsPair> pairs = RemsPairs(5);
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[1].second, 3);
  EXPECT_EQ(pairs[2].first, 4);
  EXPECT_EQ(pairs[2].second, -1);  // a lone last event: a point, no line
  INFOGRAPHSTATE e = InitialInfoGraphState(INFO_EMG);
  EXPECT_EQ(Texts(EmgYAxis(p, e)), (std::vector<std::string>{"10", "20", "30", "40", "50"}));
  const AxisMarks x = EmgXAxis(p, 30);
  EXPECT_EQ(x.grid.size(), 29u);
  EXPECT_EQ(Texts(x), (std::vector<std::string>{"0", "5", "10", "15", "20", "25", "30"}));
  EXPECT_TRUE(EmgXAxis(p, 0).labels.empty());
}

TEST(InfoGraphAxes, LabelsTooCloseForTheFontAreLeftOut) {
  INFOGRAPHSTATE r = InitialInfoGraphState(INFO_REMS);
  const InfoPlot tall = Plot(24, 16, 223, 215);
  EXPECT_EQ(ThinLabels(RemsYAxis(tall, r).labels, 12).size(), 9u) << "room for all";
  // 48 pixels high: 6 pixels a division, a 12-pixel font keeps every other label about the middle.
  const InfoPlot low = Plot(24, 16, 223, 64);
  AxisMarks m;
  m.labels = ThinLabels(RemsYAxis(low, r).labels, 12);
  EXPECT_EQ(Texts(m), (std::vector<std::string>{"0", "100", "200", "100", "200"}));
  EXPECT_TRUE(ThinLabels({}, 12).empty());
  EXPECT_EQ(ThinLabels({{5, "a"}, {5, "b"}}, 0).size(), 2u) << "no gap asked: all";
}

TEST(FftBarGraph, MarksAtMidHeightAndNoneWithoutFftScoring) {
  auto info = AllocAutoStageInfo(nullptr);
  info->FFTScoreSw = 1;
  INFOGRAPHSTATE s = InitialInfoGraphState(INFO_FFT);
  const InfoPlot p = Plot(24, 16, 223, 215);  // H = 200
  info->epoch.BandRatio[0] = 1.2f;
  ASSERT_EQ(FftMarks(p, s, *info, 0).size(), 1u);
  EXPECT_EQ(FftMarks(p, s, *info, 0)[0], p.B - p.H / 2);
  info->epoch.BandRatio[1] = 0.1f;
  EXPECT_EQ(FftMarks(p, s, *info, 1)[0], p.B - 1);
  EXPECT_TRUE(FftMarks(p, s, *info, 2).empty());  // a ratio of 0
  s.DisplayKind = 1;
  info->epoch.SlotFFT[0][0] = 40, info->epoch.SlotFFT[0][1] = 40;
  info->epoch.SlotFFT[1][0] = 10, info->epoch.SlotFFT[1][1] = 30;
  const std::vector<int32_t> rel = FftMarks(p, s, *info, 0);
  ASSERT_EQ(rel.size(), 2u);
  EXPECT_EQ(rel[0], p.B - p.H / 2);
  EXPECT_EQ(rel[1], p.T + 1);
  s.DisplayKind = 0;
  info->epoch.SlotFFT[0][1] = 50;
  EXPECT_EQ(FftMarks(p, s, *info, 0)[0], p.B - p.H / 2);
  s.YMax = s.YMin;  // equal limits: no mark rather than a division by 0
  EXPECT_TRUE(FftMarks(p, s, *info, 0).empty());
  info->FFTScoreSw = 0;
  s.DisplayKind = 2;
  EXPECT_TRUE(FftMarks(p, s, *info, 0).empty());
  EXPECT_EQ(Texts(FftYAxis(p, s)), (std::vector<std::string>{"0.20", "0.70", "1.20", "1.70", "2.20"}));
}

TEST(ScoreGraph, RangeTextsAndScores) {
  auto info = AllocAutoStageInfo(nullptr);
  auto& th = info->judge.Threshold;
  th[TH_MT][0] = 10, th[TH_MT][1] = 22, th[TH_MT][2] = 40;
  th[TH_REMS][0] = 1, th[TH_REMS][1] = 2, th[TH_REMS][2] = 5;
  th[TH_EMG][0] = 15, th[TH_EMG][1] = 30;
  const std::vector<ScoreBox> b = ScoreBoxes(*info);
  ASSERT_EQ(b.size(), 9u);
  EXPECT_EQ(b[0].rows[0].text, "10-21");
  EXPECT_EQ(b[0].rows[1].text, "22-39");
  EXPECT_EQ(b[0].rows[2].text, "40-100");
  EXPECT_EQ(b[4].rows[0].text, " 1");
  EXPECT_EQ(b[4].rows[1].text, " 2- 4");
  EXPECT_EQ(b[4].rows[2].text, " 5-N");
  EXPECT_EQ(b[6].rows[0].text, " 0-14");
  th[TH_EMG][0] = 1;
  EXPECT_EQ(ScoreBoxes(*info)[6].rows[0].text, " 0");
  EXPECT_EQ(b[3].rows[1].colour, 6);  // Delta rank 2 green
  EXPECT_EQ(b[1].rows[1].colour, 5);  // Alpha rank 2 yellow
  EXPECT_EQ(ScoreText(250), "2.5");
  EXPECT_EQ(ScoreText(0), "--");
}

// ---- where the texts go -------------------------------------------------------------------------

InfoTextInput TextsOf(InfoGraphKind kind) {
  InfoTextInput t{};
  t.width = nullptr;
  switch (kind) {
    case INFO_PAGE:
      t = {"Freq-Amp Graph", "EEG Mean=34.9", {"Fit CurveR=-0.862", "         A=1.674"}, "Frequency(Hz)", 0, {}, nullptr};
      break;
    case INFO_REMS: t = {"REMs Graph", "Mean=12.1", {}, "Duration(ms)", 0, {}, nullptr}; break;
    case INFO_EMG: t = {"EMG Graph", "Mean 8.7", {}, "Time(sec)", 30, {}, nullptr}; break;
    default:
      t = {"Relative Band Parameter", "Edge=14.2Hz", {}, "Band Parameter", 0, {"Delta", "Theta", "Alpha", "Spindle", "Beta"}, nullptr};
      break;
  }
  return t;
}

std::vector<const InfoTextBox*> Shown(const InfoGraphLayout& l) {
  std::vector<const InfoTextBox*> v;
  for (const InfoTextBox* t : {&l.title, &l.value, &l.fit[0], &l.fit[1], &l.axisTitle})
    if (t->shown) v.push_back(t);
  for (const auto* list : {&l.xLabels, &l.yLabels})
    for (const InfoTextBox& t : *list) v.push_back(&t);
  return v;
}

// A box's name keeps the window font while it fits, and shrinks to the box's height or width
// when not, never below 6 pixels: "Hi-EMG" in a box two rows of 9 pixels high stays inside it.
TEST(ScoreGraph, BoxNamesFitTheirBoxes) {
  struct Case { int32_t font, text, boxW, boxH, want; };
  const Case cases[] = {
      {12, 48, 80, 60, 12},  // room enough
      {12, 48, 80, 14, 12},  // just: a pixel above and below
      {12, 48, 80, 13, 11},  // a pixel low
      {12, 60, 42, 60, 8},   // narrow: 12 x 40 / 60
      {12, 60, 42, 7, 6},    // low and narrow: the least
      {12, 0, 0, 0, 6},      // nothing to measure
  };
  for (const Case& c : cases) EXPECT_EQ(ScoreNameHeight(c.font, c.text, c.boxW, c.boxH), c.want) << c.text << " " << c.boxW << "x" << c.boxH;
}

TEST(InfoGraphLayoutTable, NoTwoTextsOverlapAndThePlotKeepsItsHeight) {
  struct Font { int32_t cw, ch, drawn; };  // drawn: pixels a character takes, 0 = cw
  int cases = 0;
  for (InfoGraphKind kind : {INFO_PAGE, INFO_REMS, INFO_EMG, INFO_FFT})
    // The viewer's pane font draws wider than its average character width.
    for (Font f : {Font{6, 12, 0}, Font{7, 13, 0}, Font{8, 16, 0}, Font{6, 12, 8}})
      // The viewer's plug-in slot (about 60 pixels a graph), lower and narrower ones, a tall window.
      for (int32_t height : {8, 20, 30, 40, 52, 60, 64, 72, 100, 150, 232})
        for (int32_t width : {120, 160, 296, 330, 440}) {
          INFOGRAPHSTATE s = InitialInfoGraphState(kind);
          SetInfoMargins(s, kind, f.cw, f.ch);
          const InfoRect g = InfoGraphRect(width + 4, height + 4, 0x50800202);
          InfoTextInput in = TextsOf(kind);
          if (f.drawn) in.width = [&](const std::string& t) { return static_cast<int32_t>(t.size()) * f.drawn; };
          const InfoGraphLayout l = LayOutInfoGraph(kind, g, s, in);
          EXPECT_LE(l.value.shown ? l.value.x + l.value.w : 0, g.right);
          const std::string at = "kind " + std::to_string(kind) + " font " + std::to_string(f.ch) + " " +
                                 std::to_string(width) + " x " + std::to_string(height);
          EXPECT_GE(l.plot.H, 1) << at;
          EXPECT_GE(l.plot.W, 1) << at;
          EXPECT_GE(l.plot.T, g.top) << at;
          EXPECT_LE(l.plot.B, std::max(g.bottom - 1, l.plot.T)) << at;
          const std::vector<const InfoTextBox*> v = Shown(l);
          for (size_t i = 0; i < v.size(); ++i) {
            const InfoRect a = InfoTextRect(*v[i], f.ch);
            EXPECT_GE(a.top, g.top) << at << " " << v[i]->text;
            EXPECT_LE(a.bottom, g.bottom) << at << " " << v[i]->text;
            for (size_t j = i + 1; j < v.size(); ++j) {
              const InfoRect b = InfoTextRect(*v[j], f.ch);
              const bool meet = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
              EXPECT_FALSE(meet) << at << ": \"" << v[i]->text << "\" runs into \"" << v[j]->text << "\"";
            }
          }
          ++cases;
        }
  EXPECT_EQ(cases, 4 * 4 * 11 * 5);
}

TEST(InfoGraphLayoutTable, TallWindowKeepsEveryTextAndTheMargins) {
  struct Case { InfoGraphKind kind; size_t x, y; };
  for (Case c : {Case{INFO_PAGE, 5, 3}, Case{INFO_REMS, 5, 9}, Case{INFO_EMG, 7, 5}, Case{INFO_FFT, 5, 5}}) {
    INFOGRAPHSTATE s = InitialInfoGraphState(c.kind);
    SetInfoMargins(s, c.kind, 6, 12);
    const InfoRect g = InfoGraphRect(300, 236, 0x50800202);
    const InfoGraphLayout l = LayOutInfoGraph(c.kind, g, s, TextsOf(c.kind));
    const InfoPlot p = InfoPlotOf(g, s);
    EXPECT_EQ(l.plot.T, p.T) << c.kind;
    EXPECT_EQ(l.plot.B, p.B) << c.kind;
    EXPECT_EQ(l.plot.L, p.L) << c.kind;
    EXPECT_EQ(l.plot.R, p.R) << c.kind;
    EXPECT_TRUE(l.title.shown && l.value.shown && l.axisTitle.shown) << c.kind;
    EXPECT_EQ(l.title.x, g.left + 3);
    EXPECT_EQ(l.title.y, g.top);
    EXPECT_EQ(l.axisTitle.y, g.bottom - 12);
    EXPECT_EQ(l.xLabels.size(), c.x) << c.kind;
    EXPECT_EQ(l.yLabels.size(), c.y) << c.kind;
    for (const InfoTextBox& t : l.xLabels) EXPECT_EQ(t.y + 12, l.axisTitle.y) << c.kind << " " << t.text;
    if (c.kind == INFO_PAGE) {
      EXPECT_TRUE(l.fit[0].shown && l.fit[1].shown);
      EXPECT_EQ(l.fit[0].y, p.T + 1);
      EXPECT_EQ(l.fit[1].y, p.T + 13);
      EXPECT_EQ(l.value.x, (p.L + p.R) / 2 + g.left);
    }
  }
}

TEST(InfoGraphLayoutTable, LowAndNarrowGraphsLeaveOutTheLesserTexts) {
  // The viewer's slot: 64 pixels inside the frame. The page graph keeps its rows and its plot;
  // the second fit line no longer fits inside the plot and is left out, the first stays.
  INFOGRAPHSTATE s = InitialInfoGraphState(INFO_PAGE);
  SetInfoMargins(s, INFO_PAGE, 6, 12);
  InfoRect g = InfoGraphRect(334, 68, 0x50800202);
  InfoGraphLayout l = LayOutInfoGraph(INFO_PAGE, g, s, TextsOf(INFO_PAGE));
  EXPECT_EQ(l.plot.H, InfoPlotOf(g, s).H);
  EXPECT_TRUE(l.title.shown && l.value.shown && l.axisTitle.shown);
  EXPECT_TRUE(l.fit[0].shown);
  EXPECT_FALSE(l.fit[1].shown);
  EXPECT_EQ(l.xLabels.size(), 5u);
  // Narrow: the title would run into the epoch's mean, which stays.
  g = InfoGraphRect(164, 68, 0x50800202);
  l = LayOutInfoGraph(INFO_PAGE, g, s, TextsOf(INFO_PAGE));
  EXPECT_FALSE(l.title.shown);
  EXPECT_TRUE(l.value.shown);
  // Lower than its rows: the axis title goes first, then the x labels, then the top row.
  g = InfoGraphRect(334, 48, 0x50800202);
  l = LayOutInfoGraph(INFO_PAGE, g, s, TextsOf(INFO_PAGE));
  EXPECT_FALSE(l.axisTitle.shown);
  EXPECT_FALSE(l.xLabels.empty());
  EXPECT_TRUE(l.value.shown);
  g = InfoGraphRect(334, 36, 0x50800202);
  l = LayOutInfoGraph(INFO_PAGE, g, s, TextsOf(INFO_PAGE));
  EXPECT_TRUE(l.xLabels.empty());
  EXPECT_TRUE(l.value.shown);
  g = InfoGraphRect(334, 16, 0x50800202);
  l = LayOutInfoGraph(INFO_PAGE, g, s, TextsOf(INFO_PAGE));
  EXPECT_FALSE(l.value.shown || l.title.shown);
  EXPECT_GE(l.plot.H, 1);
}

}  // namespace
}  // namespace stagewise
