// Calibration table rows: places, texts, the value menus, edits and the transfer, over an
// instance whose records the test fills.
#include "caltable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "infofixture.h"
#include "recordhub.h"

namespace recordhub {
namespace {

struct CalFixture : test::InfoFixture {
  void SetUp() override {
    InfoFixture::SetUp();
    if (HasFatalFailure()) return;
    info->eventChannelFlag = 1;
    info->signalChannelCount = 6;
    info->channelSlots = 32;
    for (int r = 1; r <= 6; ++r) info->calRows[r].signalType = 4;
  }
  void SelectRows(int column, int32_t start, int32_t end) {
    info->calTable.column = column;
    info->calTable.selStart = start;
    info->calTable.selEnd = end;
  }
};

TEST(CalTableLayout, FixedColumnsAndSlotsShareTheWidth) {
  EXPECT_EQ(CalColumnSpan(0, false, 2, 702).right, 28);
  EXPECT_EQ(CalColumnSpan(kCalLabel, false, 2, 702).left, 150);
  // W = 702 - 2 - 237 = 463 over 7 slots; slot 0 is Sens.
  const Span sens = CalColumnSpan(kCalSens, false, 2, 702);
  EXPECT_EQ(sens.left, 240);
  EXPECT_EQ(sens.right, 239 + 463 / 7);
  EXPECT_FALSE(CalColumnSpan(kCalDelay, false, 2, 702).shown());
  EXPECT_EQ(CalColumnSpan(kCalDelay, true, 2, 702).right, 2 + 237 + 463);
  EXPECT_EQ(CalColumnSpan(kCalUnit, true, 2, 702).left, 240 + 6 * 463 / 8);
  // Clicks: the left part of Label, the first pixel of Sens, never Rate or CH.
  struct Case {
    int32_t x;
    bool delay;
    int column;
  } cases[] = {{150, false, kCalLabel}, {239, false, 0}, {240, false, kCalSens}, {100, false, 0},
               {10, false, 0},          {40, false, kCalType}, {700, false, kCalUnit}, {700, true, kCalDelay}};
  for (const Case& c : cases) EXPECT_EQ(CalColumnAt(c.x, c.delay, 2, 702), c.column) << c.x;
}

TEST(CalTableCells, TextsFollowTheColumnRules) {
  CalRow row{};
  row.signalType = 4;
  row.rate = 200;
  row.sensitivity = 12500;
  row.calEU = 50;
  row.calMode = 3;
  row.delay = 2500;
  std::memcpy(row.label, "Fp1-A2", 7);
  struct Case {
    int column;
    const char* text;
  } cases[] = {{kCalType, "EEG"}, {kCalRate, " 200"}, {kCalLabel, "Fp1-A2"}, {kCalSens, "12.5"},
               {kCalMode, "(L-L)/2"}, {kCalEU, "50"}, {kCalDelay, "2"}};
  for (const Case& c : cases) EXPECT_EQ(CalCell(row, c.column, "EEG").text, c.text) << c.column;
  EXPECT_EQ(CalCell(row, kCalRate, "").fill, CellFill::kReadOnly);
  EXPECT_EQ(CalCell(row, kCalSens, "").ink, CellInk::kNormal);
  row.delay = 999;
  EXPECT_EQ(CalCell(row, kCalDelay, "").text, "OFF");
  row.calMode = 9;
  EXPECT_EQ(CalCell(row, kCalMode, "").text, "9");
  // An OFF or EVENT row shows its values from Sens on in grey.
  for (int32_t type : {0, 1}) {
    row.signalType = type;
    EXPECT_EQ(CalCell(row, kCalLabel, "").ink, CellInk::kNormal);
    EXPECT_EQ(CalCell(row, kCalSens, "").ink, CellInk::kInactive);
    EXPECT_EQ(CalCell(row, kCalDelay, "").ink, CellInk::kInactive);
  }
}

TEST(CalTableMenus, EachColumnOffersItsItems) {
  struct Case {
    int column;
    size_t count;
    uint16_t firstId;
    int32_t firstValue;
    uint16_t lastId;
    int32_t lastValue;
  } cases[] = {{kCalType, 16, 2500, 0, 2520, 20},        {kCalSens, 12, 2500, 2000, 2511, 1000000},
               {kCalMode, 5, 2500, 0, 2504, 4},          {kCalEU, 9, 2500, 10, 2508, 1000},
               {kCalOffsetCal, 10, 2499, 0, 2508, 1000}, {kCalVU, 11, 2500, 164, 2510, 65536},
               {kCalOffsetAD, 12, 2499, 0, 2510, 65536}, {kCalDelay, 31, 2500, 0, 2530, 30000},
               {kCalLabel, 0, 0, 0, 0, 0},               {kCalRate, 0, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    const std::vector<MenuEntry> m = CalValueMenu(c.column);
    ASSERT_EQ(m.size(), c.count) << c.column;
    if (m.empty()) continue;
    EXPECT_EQ(m.front().id, c.firstId);
    EXPECT_EQ(m.front().value, c.firstValue);
    EXPECT_EQ(m.back().id, c.lastId);
    EXPECT_EQ(m.back().value, c.lastValue);
  }
  EXPECT_STREQ(CalValueMenu(kCalDelay)[1].text, "  1sec ");
  EXPECT_STREQ(CalValueMenu(kCalDelay)[10].text, " 10sec ");
  EXPECT_STREQ(CalValueMenu(kCalVU)[4].text, "  1638 (1/40)");
  EXPECT_STREQ(CalValueMenu(kCalType)[13].text, "  GSR   ");
}

TEST_F(CalFixture, MenuValuesGoToTheSelectedRowsOnly) {
  SelectRows(kCalVU, 3, 6);
  EXPECT_TRUE(ApplyCalValue(*info, 2504));  // "  1638 (1/40)"
  for (int r = 1; r <= 7; ++r) EXPECT_EQ(info->calRows[r].calVU, r >= 3 && r <= 6 ? 1638 : 0) << r;
  EXPECT_FALSE(ApplyCalValue(*info, 2499));  // VU offers no 0 item; Offset AD does
  SelectRows(kCalOffsetAD, 2, 2);
  EXPECT_TRUE(ApplyCalValue(*info, 2510));
  EXPECT_EQ(info->calRows[2].offsetAD, 65536);
  SelectRows(kCalDelay, 1, 1);
  EXPECT_TRUE(ApplyCalValue(*info, 2530));
  EXPECT_EQ(info->calRows[1].delay, 30000);
  // A start above the end writes nothing; a selection past the rows stops at the last one.
  SelectRows(kCalSens, 5, 4);
  EXPECT_TRUE(ApplyCalValue(*info, 2500));
  EXPECT_EQ(info->calRows[4].sensitivity, 0);
  info->channelSlots = 128;
  SelectRows(kCalType, 120, 500);
  EXPECT_TRUE(ApplyCalValue(*info, 2502));
  EXPECT_EQ(info->calRows[127].signalType, 2);
  EXPECT_EQ(CalRowLimit(*info), 127);
}

TEST_F(CalFixture, EditsParseByColumn) {
  struct Case {
    int column;
    const char* text;
    int32_t CalRow::*field;
    int32_t value;
  } cases[] = {{kCalEU, "010", &CalRow::calEU, 8},          {kCalEU, "0x20", &CalRow::calEU, 32},
               {kCalSens, "12.5", &CalRow::sensitivity, 12500}, {kCalVU, "abc", &CalRow::calVU, 0},
               {kCalOffsetCal, "-7", &CalRow::offsetCal, -7},   {kCalOffsetAD, "99999999999", &CalRow::offsetAD, INT32_MAX}};
  for (const Case& c : cases) {
    ASSERT_TRUE(CommitCalEdit(*info, c.column, 2, c.text)) << c.text;
    EXPECT_EQ(info->calRows[2].*c.field, c.value) << c.text;
  }
  ASSERT_TRUE(CommitCalEdit(*info, kCalLabel, 2, "C3-A2"));
  EXPECT_STREQ(info->calRows[2].label, "C3-A2");
  EXPECT_FALSE(CommitCalEdit(*info, kCalMode, 2, "1"));
  EXPECT_FALSE(CommitCalEdit(*info, kCalEU, 0, "1"));
  std::string text;
  int32_t limit = 0;
  ASSERT_TRUE(CalEditText(info->calRows[2], kCalSens, &text, &limit));
  EXPECT_EQ(text, "12.5");
  EXPECT_EQ(limit, 6);
  ASSERT_TRUE(CalEditText(info->calRows[2], kCalLabel, &text, &limit));
  EXPECT_EQ(limit, 8);
  EXPECT_FALSE(CalEditText(info->calRows[2], kCalType, &text, &limit));
}

TEST_F(CalFixture, TransferCopiesBothWaysWithinTheSlots) {
  info->channelSlots = 200;  // more slots than records: the copy stops at the 128th
  for (int k = 0; k < kChannels; ++k) {
    info->channels[k].calEU = k;
    info->channels[k].euOffset = -k;
    info->channels[k].vuOffset = 2 * k;
  }
  std::memcpy(info->channels[3].label, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", 32);  // no terminator
  TransferCalRows(*info, 0);
  EXPECT_EQ(info->calRows[127].calEU, 127);
  EXPECT_EQ(info->calRows[5].offsetCal, -5);
  EXPECT_EQ(info->calRows[5].offsetAD, 10);
  EXPECT_EQ(std::string(info->calRows[3].label), "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
  info->calRows[5].calEU = 77;
  EXPECT_EQ(info->channels[5].calEU, 5);  // the rows alone change until written back
  TransferCalRows(*info, 2);
  EXPECT_EQ(info->channels[5].calEU, 5);
  TransferCalRows(*info, 1);
  EXPECT_EQ(info->channels[5].calEU, 77);
}

TEST_F(CalFixture, MarksFollowTheSelectionOnly) {
  MarkCalRows(*info, 4, 2);
  for (int r = 0; r < kChannels; ++r) EXPECT_EQ(info->calRows[r].extra, r >= 2 && r <= 4 ? 1 : 0) << r;
  MarkCalRows(*info, 0, 0);
  for (const CalRow& row : info->calRows) EXPECT_EQ(row.extra, 0);
  EXPECT_TRUE(CalRowSelectable(*info, 6));
  EXPECT_FALSE(CalRowSelectable(*info, 7));  // OFF
  EXPECT_FALSE(CalRowSelectable(*info, 33));  // past the slots
}

}  // namespace
}  // namespace recordhub
