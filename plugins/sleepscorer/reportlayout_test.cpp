// The printed sleep report's layout: sections, page rectangle, block suppression by position
// keys, the header items, the column keys and the walk of the table texts into their cells.
#include "plugins/sleepscorer/reportlayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "sleepchart.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "libs/sleepchart/shell_portable.h"
#endif

using namespace sleepscorer;

namespace {

// Layout keys as plain device coordinates: the count is how many numbers the key holds.
struct Keys {
  // The length of each vector is the count the reader answers, so {10} stands for a key cut short
  // after one number, and a missing entry for a key that isn't in the layout.
  std::map<std::string, std::vector<int32_t>> keys;
  // The reader holds a pointer to this object, not a copy of the map: the Keys must outlive it.
  ReportKeyReader Reader() const {
    return [this](const char* key, ReportRect& out) {
      auto it = keys.find(key);
      if (it == keys.end()) return 0;
      int32_t* f[4] = {&out.left, &out.top, &out.right, &out.bottom};
      // Just the numbers present are written. The other fields of out keep what the caller had
      // there, as KeyReader in reportprint.cpp keeps the page's edges for a key of two numbers.
      for (size_t i = 0; i < it->second.size() && i < 4; ++i) *f[i] = it->second[i];
      return int(it->second.size());
    };
  }
};

// Keeps the order of the steps, so comparing with a list also checks the order in which items are
// planned.
std::vector<std::string> Texts(const ReportSteps& steps) {
  std::vector<std::string> t;
  for (const ReportStep& s : steps)
    if (s.kind == ReportStep::kText) t.push_back(s.text);
  return t;
}

TEST(ReportLayout, SectionsPageRectAndScale) {
  // Orientation 1 picks the section ending in 0; both other values tried, 2 and also 0, pick the
  // one ending in 1.
  EXPECT_STREQ(ReportPageSection(1), "PRINTCOND0");
  EXPECT_STREQ(ReportPageSection(2), "PRINTCOND1");
  EXPECT_STREQ(ReportPageSection(0), "PRINTCOND1");
  EXPECT_STREQ(ReportFreeSection(1), "PRINTFREE0");
  EXPECT_STREQ(ReportFreeSection(2), "PRINTFREE1");
  // The margins go in as left, top, right, bottom: the right edge is 2100 - 80 = 2020 and the
  // bottom edge 2970 - 90 = 2880.
  const ReportRect r = ReportPageRect(2100, 2970, 100, 120, 80, 90);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 120);
  EXPECT_EQ(r.right, 2020);
  EXPECT_EQ(r.bottom, 2880);
  // The expected scales fit whole division by 768 with a least value of 1: 1535 still gives 1,
  // 1536 gives 2, 3000 gives 3, and zero or negative heights are raised to 1.
  const std::pair<int32_t, int32_t> scales[] = {{3000, 3}, {700, 1}, {768, 1}, {1535, 1}, {1536, 2}, {0, 1}, {-5, 1}};
  for (auto [height, scale] : scales) EXPECT_EQ(ReportHypnogramScale(height), scale) << height;
}

// One header plan: the position keys with their numbers, the label texts by key, the patient texts
// by id, and the texts expected in drawing order. A label or id left out of its map reads as an
// empty text.
struct HeaderCase {
  const char* name;
  std::map<std::string, std::vector<int32_t>> positions;
  std::map<std::string, std::string> labels;
  std::map<int32_t, std::string> patient;
  bool mask;
  std::vector<std::string> expected;
};

TEST(ReportLayout, HeaderItemsAndTheirSuppression) {
  // The label limit counts characters, not bytes: two Japanese characters fill more than two bytes
  // and still suppress the item, while three let it print. The mask counts the same way, so three
  // kana become three stars. A patient text that is empty still prints its label, as "Reader: "
  // shows.
  const HeaderCase cases[] = {
      {"title and date", {{"PrgNamePos", {10, 20}}, {"DatePos", {10, 60}}}, {{"DateItem", "Date:"}}, {}, false,
       {"Sleep Report", "Date: 2026/12/05"}},
      {"a two-character label suppresses the item", {{"DatePos", {10, 60}}}, {{"DateItem", "Dt"}}, {}, false, {}},
      {"a two-character Japanese label too", {{"DatePos", {10, 60}}}, {{"DateItem", "日付"}}, {}, false, {}},
      {"three Japanese characters are enough", {{"DatePos", {10, 60}}}, {{"DateItem", "検査日"}}, {}, false,
       {"検査日 2026/12/05"}},
      {"a position of one number leaves the item out", {{"IDPos", {10}}}, {{"IDItem", "ID:"}}, {{11, "A-17"}}, false,
       {}},
      {"no position key", {}, {{"IDItem", "ID:"}}, {{11, "A-17"}}, false, {}},
      {"the private mask hides names, one star per character",
       {{"Name1Pos", {1, 1}}, {"Name2Pos", {1, 2}}, {"IDPos", {1, 3}}, {"ReadDoctorPos", {1, 4}}},
       {{"Name1Item", "Name:"}, {"Name2Item", "Kana:"}, {"IDItem", "ID:"}, {"ReadDoctorItem", "Reader:"}},
       {{13, "Taro"}, {14, "タロウ"}, {11, "A-17"}, {107, ""}}, true,
       {"ID: A-17", "Name: ****", "Kana: ***", "Reader: "}},
      {"without the mask names print as they are", {{"Name1Pos", {1, 1}}}, {{"Name1Item", "Name:"}},
       {{13, "Taro"}}, false, {"Name: Taro"}},
      {"comments in order after the doctors",
       {{"Comment5Pos", {1, 9}}, {"Comment1Pos", {1, 5}}, {"TechnicianPos", {1, 4}}},
       {{"Comment5Item", "Note5:"}, {"Comment1Item", "Note1:"}, {"TechnicianItem", "Tech:"}},
       {{301, "first"}, {305, "fifth"}, {106, "Sato"}}, false, {"Tech: Sato", "Note1: first", "Note5: fifth"}},
  };
  for (const HeaderCase& c : cases) {
    // A named local, because the reader made from it below is called from inside PlanReportHeader.
    Keys keys{c.positions};
    ReportHeaderInputs in;
    in.position = keys.Reader();
    in.label = [&](const char* key) {
      auto it = c.labels.find(key);
      return it == c.labels.end() ? std::string() : it->second;
    };
    in.patientText = [&](int32_t id) {
      auto it = c.patient.find(id);
      return it == c.patient.end() ? std::string() : it->second;
    };
    // The three parts are year, month and day; the expected text pads the day to two digits,
    // 2026/12/05.
    in.date[0] = 2026, in.date[1] = 12, in.date[2] = 5;
    in.privateMask = c.mask;
    in.title = "Sleep Report";
    in.freeSection = "PRINTFREE0";
    ReportSteps steps;
    PlanReportHeader(in, steps);
    EXPECT_EQ(Texts(steps), c.expected) << c.name;
    // Stops the test before back() is called on an empty list, which would be undefined. Cases
    // that expect no text pass as well, since the named free section adds its own step.
    ASSERT_FALSE(steps.empty()) << c.name;
    EXPECT_EQ(steps.back().kind, ReportStep::kFreeTexts) << c.name << ": the free texts come last";
    EXPECT_EQ(steps.back().text, "PRINTFREE0");
    for (const ReportStep& s : steps) {
      if (s.kind == ReportStep::kText) {
        // The title is recognised by its wording: it uses font 0, and the other header items font
        // 1.
        EXPECT_EQ(s.font, s.text == "Sleep Report" ? 0 : 1) << c.name;
      }
    }
  }
}

TEST(ReportLayout, HeaderItemsArePlacedAtTheirKeys) {
  // One key has two numbers and one has four. For a text just the first two matter, so SexPos
  // places its item at 700,200 and its right and bottom go unused.
  Keys keys{{{"PrgNamePos", {300, 40}}, {"SexPos", {700, 200, 900, 260}}}};
  ReportHeaderInputs in;
  in.position = keys.Reader();
  in.label = [](const char*) { return std::string("Sex:"); };
  // Any id but 21 answers "?", so reading the wrong patient field for this item would show in the
  // text.
  in.patientText = [](int32_t id) { return id == 21 ? std::string("M") : std::string("?"); };
  in.title = "Polysomnography";
  ReportSteps steps;
  PlanReportHeader(in, steps);
  // With freeSection left unset the plan ends after the two texts, without a kFreeTexts step. The
  // assertion also guards the indexing below.
  ASSERT_EQ(steps.size(), 2u) << "no free-text section named";
  EXPECT_EQ(steps[0].x, 300);
  EXPECT_EQ(steps[0].y, 40);
  EXPECT_EQ(steps[1].text, "Sex: M");
  EXPECT_EQ(steps[1].x, 700);
  EXPECT_EQ(steps[1].y, 200);
}

TEST(ReportLayout, ColumnsStopAtTheFirstShortKey) {
  Keys keys;
  // Twelve valid keys are made so that the limit of ten is what ends the list, not a missing key.
  for (int i = 1; i <= 12; ++i) keys.keys["TablePos" + std::to_string(i)] = {i * 100, 0};
  EXPECT_EQ(ReportColumns(keys.Reader()).size(), 10u) << "ten columns at most";
  // One number is too short for a column. The list ends at 100, 200, 300 although TablePos5 and
  // later are still valid, so a gap in the layout drops the columns behind it.
  keys.keys["TablePos4"] = {400};
  EXPECT_EQ(ReportColumns(keys.Reader()), (std::vector<int32_t>{100, 200, 300}));
  // Without the first key there are no columns at all; the later keys do not move up.
  keys.keys.erase("TablePos1");
  EXPECT_TRUE(ReportColumns(keys.Reader()).empty());
}

struct Cell {
  std::string text;
  int32_t x, y;
  bool operator==(const Cell&) const = default;
};
// GoogleTest finds this by argument lookup and uses it to print a Cell in failure messages in
// place of its raw bytes.
void PrintTo(const Cell& c, std::ostream* os) { *os << '"' << c.text << "\" at " << c.x << "," << c.y; }
std::vector<Cell> Cells(const ReportSteps& steps) {
  std::vector<Cell> c;
  for (const ReportStep& s : steps)
    if (s.kind == ReportStep::kText) c.push_back({s.text, s.x, s.y});
  return c;
}

TEST(ReportLayout, TableWalk) {
  // The area is 300 high, and the distance between rows is that height over the divisor: 100 for
  // 3, 150 for 2, 60 for 5.
  const ReportRect area{100, 1000, 900, 1300};
  const std::vector<int32_t> columns{100, 300, 500};
  struct Case {
    const char* name;
    std::string text;
    int32_t divisor;
    std::vector<Cell> cells;
  };
  // In the row of empty cells, D falls in the fourth column and is dropped because there are
  // three. The NUL case gives its length so that the string keeps the NUL inside it; C has no tab
  // before that NUL and is not written. The overlong cell ends the whole walk, so the C after it
  // is missing too, while 254 characters still pass.
  const Case cases[] = {
      {"tabs and CR end cells, LF starts a row", "A\tB\r\nC\tD\tE\r\n", 3,
       {{"A", 100, 1000}, {"B", 300, 1000}, {"C", 100, 1100}, {"D", 300, 1100}, {"E", 500, 1100}}},
      {"cells past the last column are left out", "1\t2\t3\t4\t5\r\nx\r\n", 2,
       {{"1", 100, 1000}, {"2", 300, 1000}, {"3", 500, 1000}, {"x", 100, 1150}}},
      {"empty cells keep their column", "\tB\t\tD\r\n", 1, {{"B", 300, 1000}}},
      {"the NUL ends the text", std::string("A\tB\tC\0D\t", 9), 1, {{"A", 100, 1000}, {"B", 300, 1000}}},
      {"a last cell without its end is not written", "A\tB", 1, {{"A", 100, 1000}}},
      {"a cell of 255 characters ends the walk", "A\t" + std::string(300, 'x') + "\tC\r\n", 1, {{"A", 100, 1000}}},
      {"a cell of 254 characters is written", "A\t" + std::string(254, 'x') + "\r\n", 1,
       {{"A", 100, 1000}, {std::string(254, 'x'), 300, 1000}}},
      {"rows at fifths whatever the line count", "a\r\nb\r\nc\r\nd\r\n", 5,
       {{"a", 100, 1000}, {"b", 100, 1060}, {"c", 100, 1120}, {"d", 100, 1180}}},
  };
  for (const Case& c : cases) {
    ReportSteps steps;
    WalkReportTable(c.text.data(), c.text.size(), area, c.divisor, columns, steps);
    EXPECT_EQ(Cells(steps), c.cells) << c.name;
  }
  ReportSteps steps;
  // The three calls share one list, so a single step appended by any of them fails the check
  // below.
  WalkReportTable("A\tB\r\n", 5, area, 0, columns, steps);
  WalkReportTable(nullptr, 5, area, 1, columns, steps);
  WalkReportTable("A\tB\r\n", 5, area, 1, {}, steps);
  EXPECT_TRUE(steps.empty()) << "no divisor, no text or no columns: no cells";
}

// The sleep table is 400 high and the topic table 250; the columns stand at 100, 300 and 500.
Keys TableKeys() {
  Keys k{{{"SleepReportPos", {100, 1000, 900, 1400}}, {"TopicReportPos", {100, 1500, 900, 1750}}}};
  for (int i = 0; i < 3; ++i) k.keys["TablePos" + std::to_string(i + 1)] = {100 + 200 * i, 0};
  return k;
}

TEST(ReportLayout, SleepReportTableBlock) {
  const Keys keys = TableKeys();
  ReportSteps steps;
  // Four lines in a height of 400 give rows 100 apart. The blank second line uses up its row, so A
  // and B land at 1200 and not at 1100.
  PlanSleepReportTable(keys.Reader(), "Head\r\n\r\nA\tB\r\nC\tD\r\n", 4, steps);
  ASSERT_GE(steps.size(), 2u);
  EXPECT_EQ(steps[0].kind, ReportStep::kGreyRow);
  EXPECT_EQ(steps[0].rect.top, 1000);
  // The bottom is the last grey row of pixels, 1099; the text row below begins at 1100.
  EXPECT_EQ(steps[0].rect.bottom, 1000 + 400 / 4 - 1);
  EXPECT_EQ(steps[0].rect.left, 100);
  EXPECT_EQ(steps[0].rect.right, 900);
  EXPECT_EQ(steps[1].kind, ReportStep::kEdges);
  EXPECT_EQ(steps[1].rect.bottom, 1400);
  EXPECT_EQ(Cells(steps), (std::vector<Cell>{{"Head", 100, 1000}, {"A", 100, 1200}, {"B", 300, 1200},
                                              {"C", 100, 1300}, {"D", 300, 1300}}));
  // Font 2 is also the font DrawTable hands to Play, so drawing a table needs no change of font.
  for (const ReportStep& s : steps) EXPECT_EQ(s.font, 2);

  // The planners append to the list they are given, so it has to be emptied before the next check.
  steps.clear();
  PlanSleepReportTable(keys.Reader(), "", 0, steps);
  EXPECT_TRUE(steps.empty()) << "no lines: nothing drawn";
  Keys shortKey = keys;
  shortKey.keys["SleepReportPos"] = {100};
  PlanSleepReportTable(shortKey.Reader(), "A\r\n", 1, steps);
  EXPECT_TRUE(steps.empty()) << "a short position key leaves the block out";
}

TEST(ReportLayout, TopicTableBlock) {
  const Keys keys = TableKeys();
  ReportSteps steps;
  PlanTopicReportTable(keys.Reader(), false, "T\r\n", 1, steps);
  EXPECT_TRUE(steps.empty()) << "topics not enabled: no table even with its key";
  // The rows are 50 apart, a fifth of the height of 250, although the text has two lines: V is at
  // 1550, where dividing by the line count would put it at 1625.
  PlanTopicReportTable(keys.Reader(), true, "T\tU\r\nV\r\n", 2, steps);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps[0].kind, ReportStep::kBox) << "no grey first row: the top edge closes the table";
  EXPECT_EQ(Cells(steps), (std::vector<Cell>{{"T", 100, 1500}, {"U", 300, 1500}, {"V", 100, 1550}}));
  steps.clear();
  PlanTopicReportTable(keys.Reader(), true, "", 0, steps);
  EXPECT_TRUE(steps.empty());
}

TEST(ReportLayout, HypnogramBlock) {
  Keys keys{{{"HypnoPos", {100, 1800, 1900, 2600}}}};
  struct Case { int32_t colourKind, pageHeight; bool drawn; int16_t mono; int32_t scale; };
  // Colour kind 1 draws in monochrome and 2 in colour; 0 and 3 draw nothing. The scale follows the
  // page height, not the block: the block is 800 high in each case, yet a page of 3000 gives 3 and
  // one of 700 gives 1.
  const Case cases[] = {{1, 3000, true, 1, 3}, {2, 700, true, 0, 1}, {0, 3000, false, 0, 0}, {3, 3000, false, 0, 0}};
  for (const Case& c : cases) {
    ReportSteps steps;
    PlanReportHypnogram(keys.Reader(), c.colourKind, c.pageHeight, steps);
    ASSERT_EQ(steps.size(), c.drawn ? 1u : 0u) << c.colourKind;
    if (!c.drawn) continue;
    EXPECT_EQ(steps[0].kind, ReportStep::kHypnogram);
    EXPECT_EQ(steps[0].monochrome, c.mono);
    EXPECT_EQ(steps[0].scale, c.scale);
    EXPECT_EQ(steps[0].font, 3);
    EXPECT_EQ(steps[0].rect.right, 1900);
  }
  // Two numbers are enough for a text or a table, but three are still too few here.
  keys.keys["HypnoPos"] = {100, 1800, 1900};
  ReportSteps steps;
  PlanReportHypnogram(keys.Reader(), 2, 3000, steps);
  EXPECT_TRUE(steps.empty()) << "the hypnogram needs all four numbers";
}

// The library's own report text walked into seven columns: every row's cells land in their
// columns, and the trailing empty cell of a row needs no column of its own.
TEST(ReportLayout, TheLibrarysReportTextFitsSevenColumns) {
  HHYPINFO h = NSLEEPCHARTCreateInfo(nullptr, SLEEPSCORER_FACTORY_INF);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(h, 240), 1);
  // Epochs 0 to 9 get stage value 1. After them the stages go by blocks of 30: epochs 60-89 and
  // 150-179 get 2, the rest 4. The next argument is 1 at epochs 7, 57, 107, 157 and 207, so the
  // report has varied rows to lay out.
  for (int e = 0; e < 240; ++e) NSLEEPCHARTSetStageInfo(h, e, e < 10 ? 1 : (e / 30) % 3 == 2 ? 2 : 4, e % 50 == 7, 0);
  NSLEEPCHARTSetInfo(h, HYPINFO_EPOCHTIME, 0, 30);
  NSLEEPCHARTCalculateSleepReport(h, 0);
  const size_t size = 65536;
#ifdef _WIN32
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
#else
  HHYPTEXT block = sleepchart::shell::NewTextBlock(size);
#endif
  const int32_t lines = NSLEEPCHARTCreateSleepReportText(h, 0, block, 2);
  ASSERT_GT(lines, 10);
#ifdef _WIN32
  // The string copies up to the first NUL, which the zero-filled block provides, so the block can
  // be unlocked and freed straight after.
  std::string text(static_cast<const char*>(GlobalLock(block)));
  GlobalUnlock(block);
  GlobalFree(block);
#else
  size_t got = 0;
  std::string text(sleepchart::shell::LockTextBlock(block, &got));
  sleepchart::shell::FreeTextBlock(block);
#endif
  NSLEEPCHARTDeleteInfo(h);

  // A height of ten per line makes the rows exactly 10 apart, so each y must stay below lines *
  // 10. The seven columns stand at 0 to 600.
  Keys keys{{{"SleepReportPos", {0, 0, 700, lines * 10}}}};
  for (int i = 0; i < 7; ++i) keys.keys["TablePos" + std::to_string(i + 1)] = {i * 100, 0};
  ReportSteps steps;
  PlanSleepReportTable(keys.Reader(), text, lines, steps);
  const std::vector<Cell> cells = Cells(steps);
  ASSERT_FALSE(cells.empty());
  EXPECT_EQ(cells[0], (Cell{"Sleep Summary", 0, 0}));
  bool stageHeader = false;
  for (const Cell& c : cells) {
    EXPECT_EQ(c.x % 100, 0);
    EXPECT_LT(c.x, 700);
    EXPECT_LT(c.y, lines * 10);
    // Stays false when no "Stage" cell turns up, and the last one found decides, so the check
    // below covers both its presence and its column.
    if (c.text == "Stage") stageHeader = c.x == 100;
  }
  EXPECT_TRUE(stageHeader) << "the stage table's second header cell in the second column";
}

}  // namespace
