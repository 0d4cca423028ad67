// The list windows' logic as plain functions: rows, metrics, layout, hit tests, scrolling,
// selection by time, time texts, the copy text and the analysis log's value rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ledger.h"
#include "logview.h"

using namespace markledger;

namespace {

class View : public ::testing::Test {
 protected:
  void SetUp() override {
    h_ = MARKLEDGERCreateInfo(64);
    l_ = Lock(h_);
    ASSERT_NE(l_, nullptr);
  }
  void TearDown() override { MARKLEDGERDeleteInfo(h_); }
  void Add(int16_t type, int32_t time, const char* text = "", int32_t value = 0) {
    ASSERT_GT(MARKLEDGERAddEventItem(h_, type, 0, value, 0, 0, time, text), 0);
  }
  std::vector<int32_t> Rows(LogKind k) const {
    const LogPane& p = Pane(*l_, k);
    return std::vector<int32_t>(p.rowItems.begin(), p.rowItems.begin() + p.rows);
  }
  HMARKLEDGER h_ = nullptr;
  List* l_ = nullptr;
};

std::string Fmt(const char* f, int a, int b, int c, int d = -1, int e = -1) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, a, b, c, d, e);
  return buf;
}

}  // namespace

TEST_F(View, TextFilterDecidesTheEventLogRows) {
  Add(1, 10);
  Add(2, 20, "", 11 << 24);
  Add(2, 30, "", 1 << 24);
  Add(3, 40);
  Add(10, 50);
  BuildEventLogRows(*l_);
  EXPECT_EQ(Rows(LogKind::Event), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  l_->textFilter = 1;
  BuildEventLogRows(*l_);
  EXPECT_EQ(Rows(LogKind::Event), (std::vector<int32_t>{1, 2, 4, 5}));
  EXPECT_EQ(l_->eventLog.rowItems[4], 0) << "entries after the last row are 0";
}

TEST_F(View, ARebuildKeepsTheSelectedRowWithinTheRows) {
  for (int i = 0; i < 5; ++i) Add(3, i * 10);
  BuildEventLogRows(*l_);
  l_->eventLog.selectedRow = 5;
  BuildEventLogRows(*l_);
  EXPECT_EQ(l_->eventLog.selectedRow, 5);
  MARKLEDGERDeleteEventItem(h_, 0);
  MARKLEDGERDeleteEventItem(h_, 0);
  BuildEventLogRows(*l_);
  EXPECT_EQ(l_->eventLog.selectedRow, 3);
  MARKLEDGERClearEventItem(h_);
  BuildEventLogRows(*l_);
  EXPECT_EQ(l_->eventLog.selectedRow, 0);
}

TEST_F(View, AnalysisRowsAreTheManualEvents) {
  Add(1, 10);
  Add(3, 20);
  Add(10, 30);
  Add(3, 40);
  l_->textFilter = 1;
  BuildAnalysisLogRows(*l_);
  EXPECT_EQ(Rows(LogKind::Analysis), (std::vector<int32_t>{2, 4}));
  EXPECT_EQ(GetAnalysisField(*l_, ANFIELD_NUMBER, 1), 4);
  EXPECT_EQ(GetAnalysisField(*l_, ANFIELD_TIME, 0), 20);
  EXPECT_EQ(GetAnalysisField(*l_, ANFIELD_TIME, 2), 0) << "row out of range";
  EXPECT_EQ(GetAnalysisField(*l_, ANFIELD_TIME, -1), 0) << "row out of range";
}

TEST_F(View, TimeTextsAsATable) {
  struct Case {
    int32_t rate, mode, start[3], time;
    bool ms;
    std::string text;
  };
  const Case cases[] = {
      {1000, 1, {0, 0, 0}, 3723456, true, Fmt("%02i:%02i:%02i.%03i", 1, 2, 3, 456)},
      {2000, 1, {0, 0, 0}, 7446912, true, Fmt("%02i:%02i:%02i.%03i.%03i", 1, 2, 3, 456, 0)},
      {2000, 1, {0, 0, 0}, 7446913, true, Fmt("%02i:%02i:%02i.%03i.%03i", 1, 2, 3, 456, 500)},
      {1000, 1, {0, 0, 0}, 3723456, false, "01:02:03"},
      {200, 0, {23, 59, 30}, 45 * 200, false, "00:00:15"},
      {200, 0, {23, 59, 30}, 45 * 200 + 100, true, "00:00:15.500"},
      {200, 1, {23, 59, 30}, 45 * 200, false, "00:00:45"},
      {100, 1, {0, 0, 0}, 100 * 3600 * 30, false, "30:00:00"},
      {100, 0, {1, 0, 0}, 100 * 3600 * 30, false, "07:00:00"},
      {0, 1, {0, 0, 0}, 12345, true, "00:00:00.000"},
      {0, 0, {8, 30, 0}, 12345, false, "08:30:00"},
  };
  for (const Case& c : cases) {
    l_->sampleRate = c.rate;
    l_->timeMode = int16_t(c.mode);
    l_->startTime[3] = c.start[0], l_->startTime[4] = c.start[1], l_->startTime[5] = c.start[2];
    EXPECT_EQ(c.ms ? FormatLogTimeMs(*l_, c.time) : FormatLogTime(*l_, c.time), c.text) << c.rate << " " << c.time;
  }
}

TEST_F(View, MetricsAndScrollRange) {
  struct Case {
    int32_t charHeight, height, inset, rows;
    int32_t rowHeight, perPage, max;
  };
  const Case cases[] = {
      {12, 180, 0, 100, 18, 10, 90}, {12, 180, 2, 100, 18, 9, 91}, {12, 180, 0, 5, 18, 10, 0},
      {12, 180, 0, 10, 18, 10, 0},  {12, 10, 0, 5, 18, 0, 4},      {12, 0, 0, 0, 18, 0, 0},
      {-20, 100, 0, 3, 1, 101, 0},
  };
  for (const Case& c : cases) {
    LogView v{};
    v.scrollPos = 50;
    Rect inner = InnerRect({0, 0, 200, c.height}, uint32_t(c.inset) << 8);
    EXPECT_EQ(UpdateMetrics(v, c.charHeight, inner, c.rows), c.max) << c.height << "/" << c.rows;
    EXPECT_EQ(v.rowHeight, c.rowHeight);
    EXPECT_EQ(v.rowsPerPage, c.perPage) << c.height;
    EXPECT_EQ(v.scrollPos, c.max < 50 ? c.max : 50);
  }
  EXPECT_EQ(InnerRect({0, 0, 100, 50}, 0x0F00 | 0x1000), (Rect{15, 15, 85, 35}));
}

TEST_F(View, RowBandsDivideTheHeightAndHitTestsFindRowAndColumn) {
  LogView v{};
  Rect inner{0, 0, 300, 183};
  UpdateMetrics(v, 12, inner, 20);  // row height 18, 10 rows per page, H' = 165
  EXPECT_EQ(HeaderBand(inner, v), (Rect{0, 0, 300, 17}));
  EXPECT_EQ(RowBand(inner, v, 0), (Rect{0, 18, 300, 34}));
  EXPECT_EQ(RowBand(inner, v, 9), (Rect{0, 166, 300, 183}));
  EXPECT_EQ(CellRect(LogKind::Event, inner, RowBand(inner, v, 0), 0), (Rect{1, 18, 41, 34}));
  EXPECT_EQ(CellRect(LogKind::Event, inner, RowBand(inner, v, 0), 1), (Rect{41, 18, 120, 34}));
  EXPECT_EQ(CellRect(LogKind::Event, inner, RowBand(inner, v, 0), 2), (Rect{121, 18, 299, 34}));
  EXPECT_EQ(CellRect(LogKind::Analysis, inner, RowBand(inner, v, 0), 5), (Rect{251, 18, 290, 34}));
  EXPECT_EQ(CellRect(LogKind::Analysis, inner, RowBand(inner, v, 0), 6), (Rect{291, 18, 299, 34}));
  v.scrollPos = 4;
  struct Case {
    LogKind kind;
    int32_t x, y;
    Hit hit;
  };
  const Case cases[] = {
      {LogKind::Event, 39, 20, {0, 0}},      {LogKind::Event, 40, 20, {1, 5}},     {LogKind::Event, 119, 33, {1, 5}},
      {LogKind::Event, 120, 34, {2, 6}},     {LogKind::Event, 299, 182, {2, 14}},  {LogKind::Event, 300, 100, {0, 0}},
      {LogKind::Event, 60, 10, {0, 0}},      {LogKind::Analysis, 159, 40, {2, 6}}, {LogKind::Analysis, 160, 40, {3, 6}},
      {LogKind::Analysis, 249, 40, {4, 6}},  {LogKind::Analysis, 250, 40, {5, 6}}, {LogKind::Analysis, 290, 40, {6, 6}},
  };
  for (const Case& c : cases) {
    Hit h = HitTest(c.kind, inner, v, 20, c.x, c.y);
    EXPECT_EQ(h.column, c.hit.column) << c.x << "," << c.y;
    EXPECT_EQ(h.row, c.hit.row) << c.x << "," << c.y;
  }
  // Below the last shown row nothing is hit.
  EXPECT_EQ(HitTest(LogKind::Event, inner, v, 5, 60, 20).row, 5);
  EXPECT_EQ(HitTest(LogKind::Event, inner, v, 5, 60, 40).row, 0);
  // No rows per page: no band, no hit, nothing divided.
  LogView empty{};
  UpdateMetrics(empty, 12, {0, 0, 300, 5}, 3);
  EXPECT_EQ(HitTest(LogKind::Event, {0, 0, 300, 5}, empty, 3, 60, 2).row, 0);
  EXPECT_EQ(BackgroundRect({0, 0, 300, 5}, empty, 3), (Rect{0, 0, 300, 5}));
}

TEST_F(View, BackgroundStopsBelowTheLastRowWhenTheRowsEndEarly) {
  LogView v{};
  Rect inner{0, 0, 300, 183};
  UpdateMetrics(v, 12, inner, 3);
  EXPECT_EQ(BackgroundRect(inner, v, 3).bottom, 1 + 165 * 4 / 10);
  EXPECT_EQ(BackgroundRect(inner, v, 20).bottom, 183);
}

TEST_F(View, ScrollingAsATable) {
  struct Case {
    int code, thumb, from, to;
    bool changed;
  };
  const Case cases[] = {{1, 0, 0, 1, true},  {3, 0, 9, 10, true}, {1, 0, 10, 10, false}, {0, 0, 0, 0, false},
                        {2, 0, 5, 4, true},  {4, 7, 0, 7, true},  {4, 99, 0, 10, true},  {5, 7, 3, 3, false}};
  for (const Case& c : cases) {
    LogView v{};
    v.scrollPos = c.from;
    v.selFirst = v.selLast = 2;
    EXPECT_EQ(Scroll(v, c.code, c.thumb, 10), c.changed) << c.code;
    EXPECT_EQ(v.scrollPos, c.to) << c.code;
    EXPECT_EQ(v.selFirst, c.code == 4 ? 0 : 2) << "a thumb position clears the selection";
  }
}

TEST_F(View, SelectByTimeFindsTheLastRowNotLater) {
  for (int32_t t : {100, 200, 300}) Add(3, t);
  BuildEventLogRows(*l_);
  struct Case {
    int32_t time, row;
  };
  const Case cases[] = {{250, 2}, {100, 1}, {50, -1}, {400, -1}, {299, 2}, {300, -1}, {199, 1}};
  for (const Case& c : cases) {
    l_->eventLog.selectedRow = 9;
    l_->eventLog.view.selColumn = 0;
    EXPECT_EQ(SelectTime(*l_, LogKind::Event, c.time), c.row) << c.time;
    if (c.row > 0) {
      EXPECT_EQ(l_->eventLog.selectedRow, c.row);
      EXPECT_EQ(l_->eventLog.view.selFirst, c.row);
      EXPECT_EQ(l_->eventLog.view.selLast, c.row);
      EXPECT_EQ(l_->eventLog.view.selColumn, 1);
    } else {
      EXPECT_EQ(l_->eventLog.selectedRow, 9) << "nothing changes";
    }
  }
  l_->eventLog.view.selColumn = 2;
  SelectTime(*l_, LogKind::Event, 250);
  EXPECT_EQ(l_->eventLog.view.selColumn, 2) << "a chosen column stays";
  MARKLEDGERClearEventItem(h_);
  BuildEventLogRows(*l_);
  EXPECT_EQ(SelectTime(*l_, LogKind::Event, 250), -1);
}

TEST_F(View, SelectedFieldsAndWholeSeconds) {
  l_->sampleRate = 200;
  ASSERT_EQ(MARKLEDGERAddEventItem(h_, 3, int16_t(0xFFFF), 42, 0, 0, 4399, "x"), 1);
  MARKLEDGERSetEventItem(h_, 0, MLITEM_AUX3, -1);
  const struct { int field; int32_t value; } fields[] = {{0, 1}, {1, 3}, {2, 65535}, {3, 42}, {4, 4399},
                                                        {5, 65535}, {6, 0}, {7, 21}, {8, 0}, {10, 0}};
  for (auto& f : fields) EXPECT_EQ(ItemField(*l_, 0, f.field, false), f.value) << f.field;
  l_->sampleRate = 0;
  EXPECT_EQ(ItemField(*l_, 0, ANFIELD_SECONDS, false), 0) << "a rate of 0 is not divided by";
  EXPECT_EQ(ItemField(*l_, -1, ANFIELD_NUMBER, false), 0);
}

TEST_F(View, CopyTextListsEveryShownRow) {
  l_->sampleRate = 1000;
  l_->timeMode = 1;
  for (int i = 0; i < 6; ++i) Add(1, i);  // hidden by the filter
  Add(3, 3723456, "Manual A");
  Add(2, 1500, "hidden", 1 << 24);
  Add(10, 61000, "DEV");
  EXPECT_EQ(BuildEventLogText(*l_, false, 2), "") << "no rows built yet";
  l_->textFilter = 1;
  MARKLEDGERSetEventItem(h_, 0, MLITEM_TYPE, 5);
  for (int i = 1; i < 6; ++i) MARKLEDGERSetEventItem(h_, i, MLITEM_TYPE, 2);
  BuildEventLogRows(*l_);
  EXPECT_EQ(BuildEventLogText(*l_, false, 2),
            "Event Log List\r\nNo\tTime\tEvent\r\n7\t01:02:03\tManual A\r\n9\t00:01:01\tDEV\r\n");
  EXPECT_EQ(BuildEventLogText(*l_, true, 1),
            "Event Log List\r\nNo Time Event\r\n7 01:02:03.456 Manual A\r\n9 00:01:01.000 DEV\r\n");
  EXPECT_EQ(BuildEventLogText(*l_, false, 0).substr(0, 31), "Event Log List\r\nNo,Time,Event\r\n");
  EXPECT_EQ(BuildEventLogText(*l_, false, 7), BuildEventLogText(*l_, false, 0));
}

TEST_F(View, EventCellsColoursAndTexts) {
  l_->sampleRate = 100;
  l_->timeMode = 1;
  Add(3, 100, "manual");
  Add(1, 200, "channel");
  Add(10, 300, "device");
  BuildEventLogRows(*l_);
  struct Case {
    int32_t row;
    int column;
    std::string text;
    uint32_t color;
    bool left;
  };
  const Case cases[] = {
      {1, 0, "0", kColorHeader, false},        {3, 0, "2", kColorHeader, false},
      {1, 1, "00:00:01", kColorWhite, false},  {1, 2, " manual", kColorWhite, true},
      {2, 2, " channel", kColorOther, true},   {3, 2, " device", kColorWhite, true},
  };
  for (const Case& c : cases) {
    Cell cell = RowCell(*l_, LogKind::Event, c.row, c.column);
    EXPECT_EQ(cell.text, c.text) << c.row << "/" << c.column;
    EXPECT_EQ(cell.color, c.color) << c.row << "/" << c.column;
    EXPECT_EQ(cell.left, c.left);
  }
  EXPECT_STREQ(ColumnHeader(LogKind::Event, 2), "Event");
  EXPECT_STREQ(ColumnHeader(LogKind::Analysis, 4), "Delay");
}

TEST_F(View, AnalysisValueTextsAsATable) {
  EXPECT_EQ(SwitchText(0, false), "OFF");
  EXPECT_EQ(SwitchText(1, false), "ON");
  EXPECT_EQ(SwitchText(3, false), "ON") << "without the top/bottom switch";
  EXPECT_EQ(SwitchText(2, true), "TOP");
  EXPECT_EQ(SwitchText(3, true), "BTM");
  EXPECT_EQ(AreaText(0), "--");
  EXPECT_EQ(AreaText(50), "5.0");
  EXPECT_EQ(AreaText(3000), "300.0");
  EXPECT_EQ(DelayText(-300), "-30");
  EXPECT_EQ(DelayText(-15), "-1");
  EXPECT_EQ(DelayText(15), "1");
  EXPECT_EQ(CountText(5), "5");
}

TEST_F(View, AnalysisMenusFollowTheColumnAndTheFlags) {
  auto ids = [](const std::vector<MenuEntry>& m) {
    std::vector<int> v;
    for (auto& e : m) v.push_back(e.id);
    return v;
  };
  EXPECT_EQ(ids(AnalysisMenu(2, false, false)), (std::vector<int>{1200, 1201}));
  EXPECT_EQ(ids(AnalysisMenu(2, true, false)), (std::vector<int>{1200, 1201, 1202, 1203}));
  EXPECT_EQ(AnalysisMenu(3, false, false).size(), 25u);
  EXPECT_EQ(AnalysisMenu(3, false, false).back().id, 1234);
  EXPECT_STREQ(AnalysisMenu(3, false, false)[5].text, "  8.0 ");
  EXPECT_EQ(AnalysisMenu(4, false, false).size(), 32u);
  EXPECT_STREQ(AnalysisMenu(4, false, false)[17].text, "  10 ");
  EXPECT_EQ(AnalysisMenu(4, false, false)[17].id, 1317);
  EXPECT_EQ(ids(AnalysisMenu(5, false, false)), (std::vector<int>{1250, 1251, 1252, 1253, 1254}));
  EXPECT_EQ(ids(AnalysisMenu(5, false, true)), (std::vector<int>{1250}));
  EXPECT_TRUE(AnalysisMenu(1, true, false).empty());
  EXPECT_TRUE(AnalysisMenu(6, true, false).empty());
  EXPECT_STREQ(AnalysisMenu(2, true, false)[1].text, " ON  ");
  auto ev = EventLogMenu();
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_STREQ(ev[1].text, "Copy Log Text Data(msec)");
}

TEST_F(View, AnalysisCommandsApplyTheValueRules) {
  for (int t : {10, 20, 30}) Add(3, t);
  BuildAnalysisLogRows(*l_);
  LogView& v = l_->analysisLog.view;
  auto item = [&](int i) -> Item& { return l_->items[size_t(i)]; };
  // " ON  " on a row with area and count 0.
  v.selFirst = v.selLast = 1;
  ASSERT_TRUE(ApplyAnalysisCommand(*l_, 1201));
  EXPECT_EQ(item(0).analysisSwitch, 1);
  EXPECT_EQ(item(0).analysisArea, 50);
  EXPECT_EQ(item(0).analysisCount, 1);
  EXPECT_EQ(RowCell(*l_, LogKind::Analysis, 1, 3).text, "5.0");
  EXPECT_EQ(item(1).analysisSwitch, 0) << "only the selected rows";
  // " OFF " leaves area and count.
  ASSERT_TRUE(ApplyAnalysisCommand(*l_, 1200));
  EXPECT_EQ(item(0).analysisArea, 50);
  // Delay " 10 " only where the area reaches 10 s.
  item(0).analysisArea = 50;
  item(1).analysisArea = 200;
  v.selFirst = 1, v.selLast = 2;
  ASSERT_TRUE(ApplyAnalysisCommand(*l_, 1317));
  EXPECT_EQ(item(0).analysisDelay, 0);
  EXPECT_EQ(item(1).analysisDelay, 100);
  ASSERT_TRUE(ApplyAnalysisCommand(*l_, 1305));  // -5 s
  EXPECT_EQ(item(0).analysisDelay, -50);
  // Area " 90.0 " and count "  4 " on the selected rows.
  ASSERT_TRUE(ApplyAnalysisCommand(*l_, 1225));
  EXPECT_EQ(item(0).analysisArea, 900);
  EXPECT_EQ(item(2).analysisArea, 0);
  ASSERT_TRUE(ApplyAnalysisCommand(*l_, 1253));
  EXPECT_EQ(item(1).analysisCount, 4);
  // A last row before the first selects nothing.
  v.selFirst = 3, v.selLast = 2;
  ApplyAnalysisCommand(*l_, 1254);
  EXPECT_EQ(item(2).analysisCount, 0);
  // Analysis mode: area and delay reach every shown row, the count stays with the selection.
  l_->analysisMode = 1;
  v.selFirst = v.selLast = 1;
  ASSERT_TRUE(ApplyAnalysisCommand(*l_, 1234));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(item(i).analysisArea, 3000);
  ASSERT_TRUE(ApplyAnalysisCommand(*l_, 1331));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(item(i).analysisDelay, 3000);
  PrepareAnalysisPaint(*l_);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(item(i).analysisCount, 1);
  EXPECT_FALSE(ApplyAnalysisCommand(*l_, 1100));
  EXPECT_FALSE(ApplyAnalysisCommand(*l_, 1235));
  EXPECT_EQ(l_->modified, 1) << "only the adds set it; the commands leave it";
  l_->modified = 0;
  ApplyAnalysisCommand(*l_, 1201);
  EXPECT_EQ(l_->modified, 0);
}

TEST_F(View, AnalysisFieldsWriteStraightIntoTheItem) {
  Add(1, 5);
  Add(3, 10);
  BuildAnalysisLogRows(*l_);
  l_->modified = 0;
  const struct { int field; int32_t value, read; } fields[] = {
      {ANFIELD_SWITCH, 3, 3}, {ANFIELD_AREA, 120, 120}, {ANFIELD_COUNT, 5, 5}, {ANFIELD_DELAY, -300, -300},
      {ANFIELD_CODE, -1, 65535}, {ANFIELD_TIME, 77, 77}, {ANFIELD_NUMBER, 9, 2}, {ANFIELD_SECONDS, 9, 0}};
  for (auto& f : fields) {
    SetAnalysisField(*l_, f.field, 0, f.value);
    EXPECT_EQ(GetAnalysisField(*l_, f.field, 0), f.read) << f.field;
  }
  SetAnalysisField(*l_, ANFIELD_ANALYSIS_MODE, 99, 1);
  SetAnalysisField(*l_, ANFIELD_TOPBOTTOM, 99, 1);
  EXPECT_EQ(GetAnalysisField(*l_, ANFIELD_ANALYSIS_MODE, 99), 1);
  EXPECT_EQ(GetAnalysisField(*l_, ANFIELD_TOPBOTTOM, 99), 1);
  SetAnalysisField(*l_, ANFIELD_AREA, 1, 5);
  SetAnalysisField(*l_, ANFIELD_AREA, -1, 5);
  EXPECT_EQ(l_->items[0].analysisArea, 0) << "rows out of range write nothing";
  EXPECT_EQ(l_->modified, 0);
}
