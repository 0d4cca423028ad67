#include "plugins/airscan/report/reportlayout.h"
#include "plugins/airscan/window/respanaly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

namespace airscan_plug {
namespace {

// Keys of a section as a map: the count of numbers and the rectangle the library would give.
struct Keys {
  std::map<std::string, std::pair<int, ReportRect>> places;
  std::map<std::string, std::string> texts;
  std::map<std::string, int32_t> numbers;
  ReportKeyReader Reader() const {
    return [this](const char* key, ReportRect& out) {
      auto it = places.find(key);
      if (it == places.end()) return 0;
      out = it->second.second;
      return it->second.first;
    };
  }
  ReportTextReader Text() const {
    return [this](const char* key) {
      auto it = texts.find(key);
      return it == texts.end() ? std::string() : it->second;
    };
  }
  ReportIntReader Number() const {
    return [this](const char* key) {
      auto it = numbers.find(key);
      return it == numbers.end() ? 0 : it->second;
    };
  }
  void Point(const std::string& key, int32_t x, int32_t y) { places[key] = {2, {x, y, x, y}}; }
  void Box(const std::string& key, ReportRect r) { places[key] = {4, r}; }
};

TEST(RespReportSection, NamesEveryKindByOrientation) {
  struct Row {
    int32_t kind, orientation;
    const char* name;
  };
  const Row rows[] = {{0, 1, "PRINTCOND0"},      {0, 2, "PRINTCOND1"},      {1, 1, "PRINTSLEEPCOND0"},
                      {2, 0, "PRINTPOSCOND1"},   {3, 1, "PRINTSAO2COND0"},  {4, 2, "PRINTTRENDCOND1"},
                      {5, 1, "PRINTPLMSCOND0"},  {6, 1, "PRINTHRCOND0"},    {7, 2, "PRINTCPAPCOND1"},
                      {8, 1, "PRINTEMGCOND0"},   {9, 1, ""},                {10, 1, "FREEFORM1-0"},
                      {12, 2, "FREEFORM3-1"},    {15, 1, "FREEFORM6-0"},    {16, 1, ""},
                      {-1, 1, ""}};
  for (const Row& r : rows) {
    char out[kReportSectionSize];
    EXPECT_STREQ(RespReportSection(r.kind, r.orientation, out), r.name) << r.kind << "/" << r.orientation;
  }
  EXPECT_STREQ(RespReportHeaderSection(1), "PRINTCOND0");
  EXPECT_STREQ(RespReportFreeSection(2), "PRINTFREE1");
}

TEST(RespReportBlocks, APageDrawsOnlyTheBlocksItLists) {
  EXPECT_FALSE(PageListsKey(0, "TrendGraphPos"));  // placed in PRINTCOND0 it is ignored
  EXPECT_TRUE(PageListsKey(4, "TrendGraphPos"));
  EXPECT_TRUE(PageListsKey(7, "SleepCPAPReportPos"));
  EXPECT_TRUE(PageListsKey(5, "PLMsHistgramPos3"));
  EXPECT_FALSE(PageListsKey(2, "RespIndextReportPosL"));  // L, R, P only on free-form pages
  EXPECT_TRUE(PageListsKey(11, "RespIndextReportPosL"));
  EXPECT_TRUE(PageBlocks(9).empty());
  EXPECT_TRUE(PageBlocks(16).empty());
  // the preview's free-form order holds the same set
  auto a = PageBlocks(10), b = PageBlocks(10, true);
  EXPECT_NE(a, b);
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(PageBlocks(0).front(), ReportBlock::RespReport);
  EXPECT_EQ(PageBlocks(0).back(), ReportBlock::SaO2Graph);
}

TEST(RespReportBlocks, TextNeedsTwoValuesAndAGraphFour) {
  Keys k;
  k.Point("FreeTextPos1", 10, 20);
  k.texts["FreeText1"] = "Sleep lab";
  k.places["FreeTextPos2"] = {1, {0, 0, 0, 0}};
  k.texts["FreeText2"] = "one value: absent";
  k.Point("FreeTextPos4", 10, 60);
  k.texts["FreeText4"] = "fourth";
  ReportSteps steps;
  PlanFreeTexts(k.Reader(), k.Text(), steps);
  ASSERT_EQ(steps.size(), 2u);  // 1 and 4: a missing 3 does not end the series
  EXPECT_EQ(steps[0].text, "Sleep lab");
  EXPECT_EQ(steps[1].text, "fourth");
  EXPECT_EQ(steps[1].font, 6);

  const std::vector<TraceView> traces = {{TRACE_SAO2, true}, {TRACE_RESPIRATION, false}, {TRACE_RESPIRATION, true}};
  k.Point("RespGraphPos", 0, 0);
  steps.clear();
  PlanGraph(ReportBlock::RespGraph, k.Reader(), traces, 0, false, steps);
  EXPECT_TRUE(steps.empty());
  k.Box("RespGraphPos", {0, 0, 400, 100});
  PlanGraph(ReportBlock::RespGraph, k.Reader(), traces, 0, false, steps);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].arg, 2);  // the first respiration trace with a window
}

// The stage strip of the stacked trend graph takes the height its labels want from the other
// bands, which share the rest evenly in their order and keep their least; a strip whose even
// band is enough, or a block too low to give it more, leaves the bands equal.
TEST(RespReportGraphs, TheStageStripTakesTheHeightItsLabelsWant) {
  Keys k;
  k.Box("TrendGraphPos", {0, 100, 1000, 900});  // 800 high: ten even bands of 80
  std::vector<TraceView> traces(10, TraceView{TRACE_SAO2, true});
  traces[0] = {TRACE_HYPNOGRAM, true};
  const StripNeed need = PrintedStripNeed(16, 7, 2);
  EXPECT_EQ(need.want, 18 + 24 + 11 * 12);
  EXPECT_EQ(need.least, 64);
  struct Case {
    StripNeed strip;
    int32_t first;  // the strip's band height
  };
  const Case cases[] = {{{}, 80}, {{60, 40}, 80}, {need, need.want}, {{400, 64}, 800 - 9 * 64}, {{900, 90}, 80}};
  for (const Case& c : cases) {
    ReportSteps steps;
    PlanGraph(ReportBlock::TrendGraph, k.Reader(), traces, 0, false, steps, c.strip);
    ASSERT_EQ(steps.size(), 10u);
    EXPECT_EQ(steps[0].rect.bottom - steps[0].rect.top + 1, c.first) << c.strip.want;
    for (size_t i = 1; i < steps.size(); ++i) {
      EXPECT_EQ(steps[i].rect.top, steps[i - 1].rect.bottom + 1) << c.strip.want << " band " << i;
      const int32_t h = steps[i].rect.bottom - steps[i].rect.top + 1;
      EXPECT_GE(h, std::min(c.strip.least, 80)) << c.strip.want << " band " << i;
      EXPECT_LE(std::abs(h - (800 - c.first) / 9), 1) << c.strip.want << " band " << i;
    }
    EXPECT_EQ(steps.back().rect.bottom, 899);
  }
}

TEST(RespReportGraphs, StackedTrendBandsKeepTheirPlaces) {
  Keys k;
  k.Box("TrendGraphPos", {0, 0, 300, 400});
  const std::vector<TraceView> traces = {
      {TRACE_HYPNOGRAM, true}, {TRACE_NOTUSED, true}, {TRACE_DSA, true}, {TRACE_SAO2, true}};
  ReportSteps steps;
  PlanGraph(ReportBlock::TrendGraph, k.Reader(), traces, 0, false, steps);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].rect.top, 0);
  EXPECT_EQ(steps[0].rect.bottom, 99);
  EXPECT_EQ(steps[1].rect.top, 300);  // band 4: the blank second and the DSA third keep theirs
  steps.clear();
  PlanGraph(ReportBlock::TrendGraph, k.Reader(), traces, 0, true, steps);
  EXPECT_EQ(steps.size(), 3u);
  steps.clear();
  k.Box("EMGGraphPos", {0, 0, 300, 100});
  PlanGraph(ReportBlock::EmgGraph, k.Reader(), traces, 0, false, steps);
  EXPECT_TRUE(steps.empty());  // no EMG trend chosen
  PlanGraph(ReportBlock::EmgGraph, k.Reader(), traces, 4, false, steps);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].arg, 3);
  steps.clear();
  k.Box("PLMsHistgramPos2", {0, 0, 10, 10});
  k.Point("PLMsHistgramPos3", 5, 5);
  PlanGraph(ReportBlock::PlmsHistgram, k.Reader(), traces, 0, false, steps);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].arg, 1);
}

TEST(RespReportHeader, LinesBmiAndMaskingByCharacters) {
  Keys page, cond;
  page.Point("PrgNamePos", 5, 5);
  cond.Point("Name1Pos", 10, 10);
  cond.texts["Name1Item"] = "Name:";
  cond.Point("DatePos", 10, 30);
  cond.texts["DateItem"] = "Da";  // two characters: no line
  cond.Point("BodyHeightPos", 10, 50);
  cond.texts["BodyHeightItem"] = "Height";
  cond.Point("BodyWeightPos", 10, 70);
  cond.texts["BodyWeightItem"] = "Weight";
  cond.Point("BMIPos", 10, 90);
  cond.texts["BMIItem"] = "BMI";
  cond.Point("IDPos", 10, 110);
  cond.texts["IDItem"] = "ID:";
  RespHeaderInputs in;
  in.pagePosition = page.Reader();
  in.headerPosition = cond.Reader();
  in.headerLabel = cond.Text();
  in.title = "Respiration Summary";
  in.patientText = [](int32_t id) -> std::string {
    if (id == 13) return "\x8E\x52\x93\x63\x91\xBE";  // three double-byte characters
    if (id == 11) return "P-0042";
    return "";
  };
  in.privateMask = true;
  in.height = 1700;
  in.weight = 65000;
  in.freeSection = "PRINTFREE0";
  ReportSteps steps;
  PlanRespHeader(in, steps);
  std::vector<std::string> texts;
  for (const ReportStep& s : steps) texts.push_back(s.text);
  const std::vector<std::string> expect = {"Respiration Summary", "ID: P-0042", "Name: ***", "Height  170.0cm",
                                           "Weight  65.0Kg", "BMI   22.49", "PRINTFREE0"};
  EXPECT_EQ(texts, expect);
  EXPECT_EQ(steps[5].colour, 0xFF0000u);  // blue: below 25
  EXPECT_EQ(steps[0].font, 0);
  EXPECT_EQ(steps[1].font, 1);
  EXPECT_EQ(steps.back().kind, ReportStep::kFreeSection);

  EXPECT_EQ(MaskedReportText("\x95\x5C" "ab"), "***");  // a trail byte 0x5C is no character
  EXPECT_EQ(RespHeaderLine("Name:", " ", ""), "Name: ");
  EXPECT_EQ(RespHeaderLine("\x93\xFA\x95\x74", " ", "x"), "");  // two characters: no line

  in.height = 0;  // unknown: no height line, no BMI
  steps.clear();
  PlanRespHeader(in, steps);
  for (const ReportStep& s : steps) EXPECT_EQ(s.text.find("Height"), std::string::npos);
  in.height = 49;
  in.weight = 90000;
  steps.clear();
  PlanRespHeader(in, steps);
  for (const ReportStep& s : steps) EXPECT_EQ(s.text.find("BMI"), std::string::npos);
  in.height = 1700;
  steps.clear();
  PlanRespHeader(in, steps);
  bool red = false;
  for (const ReportStep& s : steps) red |= s.text.rfind("BMI", 0) == 0 && s.colour == 0x0000FFu;
  EXPECT_TRUE(red);  // 31.14
}

TEST(RespReportTokenizer, CellsAlignmentsAndTheLongCell) {
  const std::string text = "@Title\t>12  \tname\t\r\nA\tB\r\n\r\nC";
  const auto cells = TokenizeReportTable(text.data(), text.size());
  ASSERT_GE(cells.size(), 6u);
  EXPECT_EQ(cells[0].text, "Title");
  EXPECT_EQ(cells[0].align, CellAlign::Centre);
  EXPECT_EQ(cells[0].raw, "@Title");
  EXPECT_EQ(cells[1].text, "12  ");
  EXPECT_EQ(cells[1].align, CellAlign::Right);
  EXPECT_EQ(cells[2].column, 2);
  EXPECT_EQ(cells.back().text, "C");
  EXPECT_EQ(cells.back().row, 3);

  std::string longCell = "a\t" + std::string(300, 'x') + "\tlost\r\n";
  const auto cut = TokenizeReportTable(longCell.data(), longCell.size());
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[1].text.size(), 254u);  // cut there, and the table ends
  // a double-byte cell is cut by characters, never inside one
  std::string wide;
  for (int i = 0; i < 300; ++i) wide += "\x82\xA0";
  const auto w = TokenizeReportTable(wide.data(), wide.size());
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].text.size(), 508u);
  // the size ends the text even without a NUL
  const char bytes[4] = {'a', 'b', 'c', 'd'};
  const auto sized = TokenizeReportTable(bytes, 2);
  ASSERT_EQ(sized.size(), 1u);
  EXPECT_EQ(sized[0].text, "ab");
}

TEST(RespReportTables, SixLinesInOneHundredTwentyUnitsGiveRowsOfTwenty) {
  const std::string text = "Title\tCount\r\nA\t>1\r\nB\t>2\r\nC\t>3\r\nD\t>4\r\nE\t>5\r\n";
  const ReportRect area{100, 200, 500, 320};
  ReportSteps steps;
  PlanReportTable(area, {100, 300, 500}, text.data(), text.size(), 6, 4, false, 0, steps);
  ASSERT_GE(steps.size(), 3u);
  EXPECT_EQ(steps[0].kind, ReportStep::kGreyBand);
  EXPECT_EQ(steps[0].rect.top, 200);
  EXPECT_EQ(steps[0].rect.bottom, 219);
  EXPECT_EQ(steps[1].kind, ReportStep::kFrame);
  EXPECT_EQ(steps[2].kind, ReportStep::kLine);
  std::vector<ReportStep> cells;
  for (const ReportStep& s : steps)
    if (s.kind == ReportStep::kCell) cells.push_back(s);
  ASSERT_EQ(cells.size(), 12u);
  EXPECT_EQ(cells[2].rect.top, 221);  // row 1: T + 20 + 1
  EXPECT_EQ(cells[2].rect.bottom, 239);
  EXPECT_EQ(cells[2].rect.right, 500);  // left cells run on to the table's edge
  EXPECT_EQ(cells[3].align, CellAlign::Right);
  EXPECT_EQ(cells[3].rect.right, 499);
  // RespReportPos clips at the column; a column without a right boundary is left out
  steps.clear();
  PlanReportTable(area, {100, 300}, text.data(), text.size(), 6, 4, true, 0, steps);
  int drawn = 0;
  for (const ReportStep& s : steps)
    if (s.kind == ReportStep::kCell) {
      ++drawn;
      EXPECT_EQ(s.rect.right, 299);
    }
  EXPECT_EQ(drawn, 6);
  // CPAP: fixed rows of 40 whatever the rectangle
  std::string cpap;
  for (int i = 0; i < 30; ++i) cpap += "x\t\r\n";
  steps.clear();
  PlanReportTable(area, {100, 300}, cpap.data(), cpap.size(), 30, 8, false, 40, steps);
  EXPECT_EQ(steps.back().rect.top, 200 + 29 * 40 + 1);
  EXPECT_EQ(steps.back().font, 8);
}

// The index table's figures in columns of different widths, measured at 10 units a character:
// a column that holds its padded figures keeps them; a narrower one takes the same number of
// trailing spaces off every figure, so the figures end on one line; left and centred cells and
// the figures of a column without a right edge stay as written.
TEST(RespReportTables, RightAlignedFiguresKeepOneRightEdgeDownTheirColumn) {
  const std::string text =
      "Respiratory indexes\r\n \t@Total\t@Obstructive\r\n"
      "Apnea Index(%TST)\t>12.1        \t>7.1        \t>3.2        \r\n"
      "Hypopnea Index(%TST)\t>4.0        \t>4.0        \t>0.0        \r\n";
  const ReportTextWidth tenEach = [](const std::string& t) { return int32_t(t.size()) * 10; };
  struct Case {
    int32_t columnWidth;      // of the two figure columns, units
    const char* total[2];     // the Total column's cells as drawn
    const char* obstructive;  // the Obstructive cell of the hypopnea row
  };
  const Case cases[] = {
      {200, {"12.1        ", "4.0        "}, "4.0        "},  // everything fits: as written
      // 12 characters in 118 units: one space off each Total figure, and off Obstructive's
      // too although its 11 fit, so that its figures sit as far in as Total's
      {120, {"12.1       ", "4.0       "}, "4.0       "},
      {80, {"12.1   ", "4.0   "}, "4.0   "},  // 78 units: five spaces off every figure of the table
      // no figure fits even unpadded: nothing is cut (each is drawn from its column's left)
      {30, {"12.1        ", "4.0        "}, "4.0        "},
  };
  for (const Case& c : cases) {
    const std::vector<int32_t> columns = {0, 300, 300 + c.columnWidth, 300 + 2 * c.columnWidth, 1000};
    std::vector<ReportTableCell> cells = TokenizeReportTable(text.data(), text.size());
    FitRightAlignedColumns(cells, columns, tenEach);
    auto at = [&](int32_t row, int32_t column) {
      for (const ReportTableCell& cell : cells)
        if (cell.row == row && cell.column == column) return cell.text;
      return std::string("?");
    };
    EXPECT_EQ(at(2, 1), c.total[0]) << c.columnWidth;
    EXPECT_EQ(at(3, 1), c.total[1]) << c.columnWidth;
    EXPECT_EQ(at(3, 2), c.obstructive) << c.columnWidth;
    // the trailing spaces left are the same in both rows: one right edge for the figures
    EXPECT_EQ(at(2, 1).size() - at(2, 1).find_last_not_of(' '), at(3, 1).size() - at(3, 1).find_last_not_of(' '));
    // and the same in every column with a right edge
    EXPECT_EQ(at(3, 1).size() - at(3, 1).find_last_not_of(' '), at(3, 2).size() - at(3, 2).find_last_not_of(' '));
    EXPECT_EQ(at(1, 1), "Total") << "a centred heading is not touched";
    EXPECT_EQ(at(2, 0), "Apnea Index(%TST)");
    EXPECT_EQ(at(2, 3).size() - at(2, 3).find_last_not_of(' '), at(3, 2).size() - at(3, 2).find_last_not_of(' '))
        << "the last column ends at the table's edge: it takes the table's cut";
    // Without a position after it, the last column has no right edge: its figures stay as written.
    std::vector<ReportTableCell> open = TokenizeReportTable(text.data(), text.size());
    FitRightAlignedColumns(open, {0, 300, 300 + c.columnWidth, 300 + 2 * c.columnWidth}, tenEach);
    for (const ReportTableCell& cell : open) {
      if (cell.column == 3) {
        EXPECT_EQ(cell.text, cell.raw.substr(1)) << c.columnWidth;
      }
    }
  }
  // A range wider than its column even unpadded does not strip the padding of the figures it
  // shares the column with; the column's common cut still reaches it.
  {
    const std::string mixed = "T\r\nRange\t>90.4-96.9  \r\nShare\t>100.0   \r\nShare\t>0.0   \r\n";
    std::vector<ReportTableCell> cells = TokenizeReportTable(mixed.data(), mixed.size());
    FitRightAlignedColumns(cells, {0, 300, 390, 1000}, tenEach);  // 88 units: 8 characters
    ASSERT_EQ(cells.size(), 7u);
    EXPECT_EQ(cells[2].text, "90.4-96.9  ") << "no cut: the shares fit as they are";
    EXPECT_EQ(cells[4].text, "100.0   ");
    FitRightAlignedColumns(cells, {0, 300, 372, 1000}, tenEach);  // 70 units: one space off each
    EXPECT_EQ(cells[2].text, "90.4-96.9 ");
    EXPECT_EQ(cells[4].text, "100.0  ");
    EXPECT_EQ(cells[6].text, "0.0  ");
  }
  // Through the table planner with a measure: the cells it draws carry the fitted texts.
  ReportSteps steps;
  PlanReportTable({0, 0, 1000, 400}, {0, 300, 380, 460, 1000}, text.data(), text.size(), 4, 4, false, 0, steps,
                  tenEach);
  std::vector<std::string> figures;
  for (const ReportStep& s : steps)
    if (s.kind == ReportStep::kCell && s.align == CellAlign::Right && s.rect.left == 301) figures.push_back(s.text);
  EXPECT_EQ(figures, (std::vector<std::string>{"12.1   ", "4.0   "}));
}

// A heading too wide for its cell is drawn whole: on two lines where its row holds two text
// lines, else in a smaller font that fits; one that fits is left as it is. Widths: 10 units a
// byte in the table's font, scaled with the font.
TEST(RespReportTables, HeadingsTooWideForTheirCellAreDrawnWhole) {
  const ReportScaledWidth scaled = [](const std::string& t, int32_t percent) {
    return int32_t(int64_t(t.size()) * 10 * percent / 100);
  };
  struct Case {
    const char* text;
    int32_t room, band;  // the cell's width and its row's height; text lines are 20 high
    std::vector<std::string> lines;
    int32_t percent;
  };
  const Case cases[] = {
      {"Count", 60, 25, {"Count"}, 100},                    // fits: as it is
      {"平均持続時間", 120, 25, {"平均持続時間"}, 100},     // exactly its room
      {"平均持続時間", 100, 25, {"平均持続時間"}, 83},      // one line high: 83 % (99.6 units)
      {"平均持続時間", 100, 40, {"平均持", "続時間"}, 100},  // two lines high: the even break
      {"Mean Dur.", 60, 40, {"Mean", "Dur."}, 100},         // at the space
      {"Mean Dur.", 60, 39, {"Mean Dur."}, 66},             // a row a pixel short of two lines
      {"Obstructive", 60, 40, {"Obstructive"}, 54},         // a word of letters is not broken
      {"Obstructive", 20, 40, {"Obstructive"}, kSmallestCellPercent},  // never below the smallest
      {"呼吸、指数", 60, 40, {"呼吸、", "指数"}, 100},      // a line never starts with a closing mark
      {"", 0, 40, {""}, 100},
  };
  for (const Case& c : cases) {
    const CellFit fit = FitTextCell(c.text, c.room, c.band, 20, scaled);
    EXPECT_EQ(fit.lines, c.lines) << c.text << " in " << c.room;
    EXPECT_EQ(fit.percent, c.percent) << c.text << " in " << c.room;
    if (fit.lines.size() == 1 && c.room > 0 && fit.percent > kSmallestCellPercent) {
      EXPECT_LE(scaled(fit.lines[0], fit.percent), c.room) << c.text;
    }
  }
  // Texts a damaged table may hold: a lead byte without its trail, spaces alone. Each stays one
  // whole text, never split inside a character.
  for (const std::string& t : {std::string("\x82\xA0\x82\xA0\x82"), std::string("      "), std::string("\x82")}) {
    const CellFit fit = FitTextCell(t, 10, 40, 20, scaled);
    std::string joined;
    for (const std::string& line : fit.lines) joined += line;
    EXPECT_FALSE(joined.empty());
    for (const std::string& line : fit.lines) EXPECT_NE(uint8_t(line[0]), 0xA0) << "a line starting at a trail byte";
  }
  // Without a measure nothing is fitted.
  EXPECT_EQ(FitTextCell("Obstructive", 20, 40, 20, {}).percent, 100);

  // Through the planner: nine 12-byte headings over 100-unit columns, rows 25 high (one line).
  std::string text = "Respiratory Event\r\n \t";
  std::vector<int32_t> columns = {0};
  for (int k = 0; k < 9; ++k) {
    text += k % 3 == 0 ? "@回数\t" : "@平均持続時間\t";
    columns.push_back(100 + 102 * k);
  }
  columns.push_back(100 + 102 * 9);
  text += "\r\nApneas\t";
  for (int k = 0; k < 9; ++k) text += ">12.1 \t";
  text += "\r\n";
  const ReportRect area{0, 0, columns.back(), 75};
  const ReportTextWidth width = [&](const std::string& t) { return scaled(t, 100); };
  ReportSteps plain, fitted;
  PlanReportTable(area, columns, text.data(), text.size(), 3, 4, true, 0, plain, width);
  PlanReportTable(area, columns, text.data(), text.size(), 3, 4, true, 0, fitted, width, 0, scaled, 20);
  ASSERT_EQ(plain.size(), fitted.size());
  // The heading row is one size, the smallest that fits all its headings a margin (a sixth of a
  // line: 3 units) clear of their frame on both sides; the figures and the title stay.
  auto headingRow = [&](const ReportSteps& steps, int32_t* percent, bool widest) {
    int n = 0;
    *percent = -1;
    for (const ReportStep& st : steps) {
      if (st.kind != ReportStep::kCell || (st.text != "平均持続時間" && st.text != "回数")) continue;
      ++n;
      if (*percent < 0) *percent = st.percent;
      EXPECT_EQ(st.percent, *percent) << "one heading row, one size: " << st.text;
      if (st.text == "平均持続時間") {
        EXPECT_LE(scaled(st.text, st.percent), st.rect.right - st.rect.left - 6) << "the margin kept";
        if (widest) EXPECT_GT(scaled(st.text, st.percent + 6), st.rect.right - st.rect.left - 6) << "as large as fits";
      }
    }
    return n;
  };
  for (size_t i = 0; i < plain.size(); ++i) {
    const ReportStep &p = plain[i], &f = fitted[i];
    EXPECT_EQ(f.text, p.text);
    EXPECT_EQ(f.rect.left, p.rect.left);
    EXPECT_EQ(f.rect.top, p.rect.top);
    EXPECT_EQ(f.rect.right, p.rect.right);
    if (f.kind == ReportStep::kCell && f.text != "平均持続時間" && f.text != "回数" && f.text != " ")
      EXPECT_EQ(f.percent, 100) << "the figures and the title as before: " << f.text;
  }
  int32_t wide = 0;
  EXPECT_EQ(headingRow(fitted, &wide, true), 9);
  EXPECT_LT(wide, 83) << "a heading filling its cell to the frame is smaller now";
  // The last column 90 units wide (88 of room): its heading needs a smaller size still, and the
  // whole row takes it.
  columns.back() -= 12;
  ReportSteps narrow;
  PlanReportTable(area, columns, text.data(), text.size(), 3, 4, true, 0, narrow, width, 0, scaled, 20);
  int32_t least = 0;
  EXPECT_EQ(headingRow(narrow, &least, false), 9);
  EXPECT_LT(least, wide);
  for (const ReportStep& st : narrow)
    if (st.kind == ReportStep::kCell && st.align == CellAlign::Right) EXPECT_EQ(st.percent, 100) << st.text;
  // Rows two lines high: each long heading is two steps, one line under the other.
  ReportSteps tall;
  PlanReportTable({0, 0, columns.back(), 150}, columns, text.data(), text.size(), 3, 4, true, 0, tall, width, 0,
                  scaled, 20);
  std::vector<std::string> halves;
  for (const ReportStep& st : tall)
    if (st.kind == ReportStep::kCell && st.rect.left == 101) halves.push_back(st.text + "@" + std::to_string(st.rect.top));
  EXPECT_EQ(halves, (std::vector<std::string>{"回数@51", "12.1 @101"}));
  halves.clear();
  for (const ReportStep& st : tall)
    if (st.kind == ReportStep::kCell && st.rect.left == 203) halves.push_back(st.text + "@" + std::to_string(st.rect.top));
  EXPECT_EQ(halves, (std::vector<std::string>{"平均持@51", "続時間@71", "12.1 @101"}));
}

// The event table clips its left cells where the next cell of the row with text begins: its
// title and heading names run on over the empty cells after them, a row label stops at its
// figures.
// The oxygenation table names the span of its SaO2 times in its heading band: right-aligned
// against the frame after the title, a margin clear of both, smaller where the band is short
// of room. Widths: 10 units a byte, scaled with the font; text lines 20 high (margin 3).
TEST(RespReportTables, TheOxygenationHeadingNamesTheSpanOfItsTotal) {
  EXPECT_EQ(OxygenTotalCaption(0, 0), "(SaO2 Times Total: within the total sleep time)");
  EXPECT_EQ(OxygenTotalCaption(1, 0), "(SaO2 Times Total: within the sleep period, wake and MT included)");
  EXPECT_EQ(OxygenTotalCaption(2, 0), OxygenTotalCaption(1, 0)) << "any mode but 0 is the sleep period";
  EXPECT_NE(OxygenTotalCaption(1, 1), OxygenTotalCaption(0, 1));
  const ReportScaledWidth scaled = [](const std::string& t, int32_t percent) {
    return int32_t(int64_t(t.size()) * 10 * percent / 100);
  };
  const std::string text = "Oxygenation Summary\r\nSaO2 Times\t@Total\t\r\n";
  const std::string caption = "(Total: SPT)";  // 120 units
  struct Case {
    int32_t right;  // the table's right edge; columns at 0, 200 and the edge
    int32_t left, percent;
  };
  const Case cases[] = {
      {600, 197, 100},  // room: after the title (from 1, 190 units) and its margin (6)
      {300, 197, 84},   // 100 units of room: the largest size that fits
      {250, 197, kSmallestCellPercent},  // never below the smallest
      {190, -1, 0},     // no room after the title: no caption
  };
  for (const Case& c : cases) {
    const ReportRect area{0, 0, c.right, 60};
    ReportSteps steps;
    PlanReportTable(area, {0, 200, c.right}, text.data(), text.size(), 2, 4, false, 0, steps, {}, 0, scaled, 20);
    const size_t before = steps.size();
    PlanHeadingCaption(steps, 0, area, caption, scaled, 20);
    if (c.left < 0) {
      EXPECT_EQ(steps.size(), before) << c.right;
      continue;
    }
    ASSERT_EQ(steps.size(), before + 1) << c.right;
    const ReportStep& st = steps.back();
    EXPECT_EQ(st.kind, ReportStep::kCell);
    EXPECT_EQ(st.text, caption);
    EXPECT_EQ(st.align, CellAlign::Right);
    EXPECT_EQ(st.font, 4);
    EXPECT_EQ(st.rect.left, c.left) << c.right;
    EXPECT_EQ(st.rect.right, c.right - 3) << "a margin from the frame";
    EXPECT_EQ(st.rect.top, 1) << "in the heading band";
    EXPECT_EQ(st.percent, c.percent) << c.right;
    if (c.percent > kSmallestCellPercent) EXPECT_LE(scaled(caption, st.percent), st.rect.right - st.rect.left);
  }
  ReportSteps none;
  PlanHeadingCaption(none, 0, {0, 0, 600, 60}, caption, scaled, 20);
  EXPECT_TRUE(none.empty()) << "no table, no caption";
}

TEST(RespReportTables, EventTableLeftCellsRunOnOverEmptyCells) {
  const std::string text =
      "Respiratory Event\r\nClassification\t\t\tObstructive\t\t\tCentral\r\n"
      "\tCount\tMean Dur.\r\nHypopneas(Total)\t>30\t>21.2\r\n";
  const std::vector<int32_t> columns = {0, 150, 250, 350, 450, 550, 650, 1000};
  const std::vector<ReportTableCell> cells = TokenizeReportTable(text.data(), text.size());
  struct Case {
    const char* text;
    int32_t right;
  };
  const Case cases[] = {{"Respiratory Event", 1000}, {"Classification", 349}, {"Obstructive", 649},
                        {"Central", 1000}, {"Hypopneas(Total)", 149}};
  for (const Case& c : cases) {
    size_t at = cells.size();
    for (size_t i = 0; i < cells.size(); ++i)
      if (cells[i].text == c.text) at = i;
    ASSERT_LT(at, cells.size()) << c.text;
    EXPECT_EQ(LeftCellRight(cells, at, columns, 1000), c.right) << c.text;
  }
  // As the planner draws them; the right-aligned figures keep their own column.
  ReportSteps steps;
  PlanReportTable({0, 0, 1000, 400}, columns, text.data(), text.size(), 4, 4, true, 0, steps);
  std::map<std::string, int32_t> rights;
  for (const ReportStep& s : steps)
    if (s.kind == ReportStep::kCell) rights[s.text] = s.rect.right;
  EXPECT_EQ(rights["Respiratory Event"], 1000);
  EXPECT_EQ(rights["Obstructive"], 649);
  EXPECT_EQ(rights["Hypopneas(Total)"], 149);
  EXPECT_EQ(rights["30"], 249);
}

// A table whose builder gave fewer lines than its frame was made for (a heading alone) keeps
// rows of at most the given height and a frame closed under its last row; tables with rows
// lower than that keep their geometry.
TEST(RespReportTables, RowsAreCappedAtTheGivenHeight) {
  struct Case {
    int32_t lines, cap;
    int32_t bandBottom, frameBottom;
  };
  const Case cases[] = {
      {1, 44, 243, 244},    // a heading alone: one row of 44, not a grey block of 300
      {2, 44, 243, 288},    // two rows of 44
      {6, 60, 249, 500},    // rows of 50 under a cap of 60: as the rectangle gives them
      {1, 0, 499, 500},     // no cap: the whole rectangle
  };
  std::string text = "EMG Inhibitation Report\r\nA\t>1\r\nB\t>2\r\nC\t>3\r\nD\t>4\r\nE\t>5\r\n";
  for (const Case& c : cases) {
    ReportSteps steps;
    PlanReportTable({100, 200, 900, 500}, {100, 500, 900}, text.data(), text.size(), c.lines, 4, false, 0, steps, {},
                    c.cap);
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps[0].kind, ReportStep::kGreyBand);
    EXPECT_EQ(steps[0].rect.bottom, c.bandBottom) << c.lines << "/" << c.cap;
    EXPECT_EQ(steps[1].kind, ReportStep::kFrame);
    EXPECT_EQ(steps[1].rect.bottom, c.frameBottom) << c.lines << "/" << c.cap;
  }
}

TEST(RespReportSleepTables, ColumnsRowsAndTheEx2Skips) {
  std::string text;
  for (int r = 0; r < 7; ++r) text += "@a\tb\tc\td\r\n";
  const ReportRect area{0, 0, 1000, 700};
  const std::vector<int32_t> cols = {0, 100, 200, 300, 400, 500, 600, 700};
  ReportSteps steps;
  PlanSleepTable(area, cols, text.data(), text.size(), 7, false, true, steps);
  std::vector<ReportStep> t;
  for (const ReportStep& s : steps)
    if (s.kind == ReportStep::kText) t.push_back(s);
  ASSERT_EQ(t.size(), 28u);
  EXPECT_EQ(t[0].text, "@a");  // printed whole
  EXPECT_EQ(t[2 * 4 + 2].rect.left, 300);  // row 2, third cell: the fourth position
  EXPECT_EQ(t[6 * 4 + 2].rect.left, 200);  // row 6, third cell: the third
  EXPECT_EQ(t[6 * 4].rect.top, 600);
  // Each text's room ends a small gap before the next text of its line, the last one's before
  // the frame's right edge: a longer text is drawn smaller, never into its neighbour.
  EXPECT_EQ(t[0].rect.right, 100 - 5);
  EXPECT_EQ(t[2 * 4 + 1].rect.right, 300 - 5) << "row 2 skips the third position";
  EXPECT_EQ(t[2 * 4 + 3].rect.right, 1000 - 5);
  // topics: fifths of the rectangle, the sixth line below it, framed on all four sides
  steps.clear();
  PlanSleepTable(area, cols, text.data(), text.size(), 7, true, false, steps);
  EXPECT_EQ(steps[0].kind, ReportStep::kFrame);
  EXPECT_EQ(steps.back().rect.top, 700 * 6 / 5);
}

TEST(RespReportUserItems, ColumnsModesAndIds) {
  Keys k;
  k.numbers["UserItem1RowN"] = 3;
  k.Box("UserItem1Pos", {0, 0, 600, 400});
  k.Point("UserItem1TablePos1", 100, 0);
  k.Point("UserItem1TablePos2", 300, 0);
  k.Point("UserItem1TablePos3", 500, 0);
  k.numbers["UserItem1TableMode1"] = 2;
  k.numbers["UserItem1TableMode2"] = 3;
  k.texts["UserItem1Title1"] = "Item";
  k.texts["UserItem1Text1-1"] = "AHI";
  k.numbers["UserItem1Para2-1"] = 100;
  k.numbers["UserItem1Para2-2"] = 504;  // not served here
  ReportSteps steps;
  PlanUserItems(k.Reader(), k.Text(), k.Number(), [](int32_t id) { return std::string(id == 100 ? "12.5" : id == 504 ? "served?" : ""); },
                steps);
  std::vector<ReportStep> cells;
  for (const ReportStep& s : steps)
    if (s.kind == ReportStep::kCell) cells.push_back(s);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0].text, "Item");
  EXPECT_EQ(cells[0].rect.left, 101);
  EXPECT_EQ(cells[0].rect.right, 299);
  EXPECT_EQ(cells[1].text, "AHI");
  EXPECT_EQ(cells[1].align, CellAlign::Centre);
  EXPECT_EQ(cells[1].rect.top, 100);
  EXPECT_EQ(cells[2].text, "12.5");
  EXPECT_EQ(cells[2].rect.left, 301);
  EXPECT_EQ(steps[0].rect.bottom, 99);  // heading band of four rows
}

TEST(RespReportFields, IdRangeTable) {
  struct Row {
    int32_t id;
    FieldSource::Kind kind;
    int32_t item, block;
  };
  const Row rows[] = {
      {5, FieldSource::Fixed, 0, 0},     {6, FieldSource::Fixed, 0, 0},     {9, FieldSource::None, 0, 0},
      {10, FieldSource::Sleep, 10, 0},   {19, FieldSource::None, 0, 0},     {57, FieldSource::Sleep, 57, 0},
      {58, FieldSource::None, 0, 0},     {71, FieldSource::Sleep, 71, 0},   {100, FieldSource::Breath, 10, 0},
      {108, FieldSource::None, 0, 0},    {157, FieldSource::Breath, 67, 0}, {168, FieldSource::Breath, 108, 0},
      {178, FieldSource::Breath, 128, 0}, {200, FieldSource::Breath, 400, 1}, {204, FieldSource::Breath, 400, 5},
      {210, FieldSource::Breath, 10, 1}, {211, FieldSource::Breath, 16, 1}, {214, FieldSource::Breath, 12, 1},
      {215, FieldSource::Breath, 10, 2}, {234, FieldSource::Breath, 12, 5}, {250, FieldSource::Breath, 150, 0},
      {268, FieldSource::Breath, 208, 0}, {277, FieldSource::Breath, 217, 0}, {303, FieldSource::None, 0, 0},
      {340, FieldSource::Breath, 340, 0}, {341, FieldSource::None, 0, 0},  {400, FieldSource::Breath, 160, 0},
      {438, FieldSource::Breath, 198, 0}, {440, FieldSource::Breath, 220, 0}, {447, FieldSource::Breath, 227, 0},
      {473, FieldSource::Breath, 473, 0}, {474, FieldSource::None, 0, 0},  {500, FieldSource::Patient, 101, 0},
      {501, FieldSource::Date, 0, 0},    {504, FieldSource::Patient, 11, 0}, {508, FieldSource::Height, 0, 0},
      {513, FieldSource::Patient, 107, 0}, {515, FieldSource::FileName, 0, 0}, {520, FieldSource::Patient, 301, 0},
      {529, FieldSource::Patient, 310, 0}, {530, FieldSource::None, 0, 0}};
  for (const Row& r : rows) {
    const FieldSource s = RespReportFieldSource(r.id);
    EXPECT_EQ(s.kind, r.kind) << r.id;
    if (s.kind == FieldSource::Breath || s.kind == FieldSource::Sleep || s.kind == FieldSource::Patient) {
      EXPECT_EQ(s.item, r.item) << r.id;
    }
    if (s.kind == FieldSource::Breath) {
      EXPECT_EQ(s.block, r.block) << r.id;
    }
  }
  FieldLookups look;
  look.height = 1700;
  look.weight = 65000;
  look.recordPath = "C:\\DATA\\\x95\x5C\\night.DAT";  // a 0x5C trail byte is no separator
  look.date[0] = 2026, look.date[1] = 12, look.date[2] = 1;
  EXPECT_EQ(RespReportFieldText(508, look), "170.0");
  EXPECT_EQ(RespReportFieldText(509, look), "65.0");
  EXPECT_EQ(RespReportFieldText(515, look), "night.DAT");
  EXPECT_EQ(RespReportFieldText(501, look), "2026/12/01");
  EXPECT_EQ(RespReportFieldText(5, look), "Somnara");
  EXPECT_EQ(RespReportFieldText(9999, look), "");
}

TEST(RespReportCsv, ThePartsExamplesWithoutZeroBytesAndQuoted) {
  Keys k;
  k.numbers["1-1"] = 504, k.texts["1-2"] = "ID";
  k.numbers["2-1"] = 1, k.texts["2-2"] = "gap";
  k.numbers["3-1"] = 22, k.texts["3-2"] = "Latency";
  k.numbers["4-1"] = 0, k.texts["4-2"] = "left out";
  const auto columns = CsvColumns(4, k.Number(), k.Text());
  ASSERT_EQ(columns.size(), 3u);
  const CsvClock t{2026, 12, 17, 9, 5, 7};
  auto value = [](int32_t id) { return id == 504 ? std::string("P-0042") : id == 22 ? std::string("12.5") : ""; };
  EXPECT_EQ(RespReportCsvText(1, columns, t, value),
            "Export Date,Export Time,ID, ,Latency,\r\n2026/12/17, 09:05:07,P-0042, ,12.5,");
  EXPECT_EQ(RespReportCsvText(0, columns, t, value),
            "Export Time, 2026/12/17, 09:05:07\r\nID,P-0042\r\n\r\nLatency,12.5\r\n");
  EXPECT_EQ(RespReportCsvText(2, columns, t, value), "2026/12/17, 09:05:07,P-0042, ,12.5,");
  EXPECT_EQ(RespReportCsvText(3, columns, t, value), "");
  auto comma = [](int32_t) { return std::string("Tanaka, \"Jr\""); };
  EXPECT_EQ(RespReportCsvText(2, {{504, "ID"}}, t, comma), "2026/12/17, 09:05:07,\"Tanaka, \"\"Jr\"\"\",");
  EXPECT_EQ(CsvField("plain"), "plain");
}

TEST(RespReportPages, ListsAndPrintAll) {
  ReportPageFlags f{};
  auto kinds = [](const std::vector<ReportPageEntry>& l) {
    std::vector<int32_t> k;
    for (const auto& e : l) k.push_back(e.kind);
    return k;
  };
  EXPECT_EQ(kinds(ReportPageList(f)), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  f.hrDone = f.cpapDone = f.emg = true;
  f.freeTitle[2] = "Free page";
  f.freeTitle[0] = "x";  // one character: not listed
  const auto list = ReportPageList(f);
  EXPECT_EQ(kinds(list), (std::vector<int32_t>{12, 0, 1, 2, 3, 6, 7, 8, 4, 5}));
  EXPECT_EQ(list[0].title, "Free page");
  EXPECT_EQ(list[9].title, "Periodic limb Movement Summary");
  EXPECT_EQ(PrintAllPages(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(FirstReportPage("ab"), 10);
  EXPECT_EQ(FirstReportPage("\x82\xA0"), 0);  // one character
}

}  // namespace
}  // namespace airscan_plug
