// Event table rows: code texts, Enter's next row and edited labels.
#include "eventtable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "infofixture.h"
#include "recordhub.h"

namespace recordhub {
namespace {

struct EventTableFixture : test::InfoFixture {
  void SetUp() override {
    InfoFixture::SetUp();
    if (HasFatalFailure()) return;
    // Rows: 1 manual, 2 not, 3 manual, 4 manual, 5 not.
    for (int32_t code : {0x1001, 0x0005, 0x1002, 0x21003, 0x0007}) {
      EventType t{};
      t.code = code;
      std::snprintf(t.label, sizeof t.label, "T%X", static_cast<unsigned>(code));
      info->eventTypes.push_back(t);
    }
  }
};

TEST(EventTableRows, CodesShowTheirLowSixteenBits) {
  EXPECT_EQ(EventCodeText(0x1001), "EVENT1001");
  EXPECT_EQ(EventCodeText(0x0005), "EVENT0005");
  EXPECT_EQ(EventCodeText(0x7ABCD), "EVENTABCD");
  EXPECT_TRUE(IsManualEventType(0x1001));
  EXPECT_FALSE(IsManualEventType(0x0005));
}

TEST(EventTableRows, EnterReachesTheLastRowThenWraps) {
  struct C { int32_t row, count, next; } cases[] = {{1, 5, 2}, {4, 5, 5}, {5, 5, 1}, {9, 5, 1}, {0, 5, 1}, {1, 1, 1}, {1, 0, 0}};
  for (const C& c : cases) EXPECT_EQ(NextTableRow(c.row, c.count), c.next) << c.row << "/" << c.count;
}

TEST(EventTableRows, RowsPerPageStaysWithinTheEntries) {
  EXPECT_EQ(EventRowsPerPage(3, 600, 2, 20), 3);
  EXPECT_EQ(EventRowsPerPage(50, 204, 2, 20), 10);
  EXPECT_EQ(EventRowsPerPage(50, 10, 2, 20), 1);
  EXPECT_EQ(EventRowsPerPage(50, 204, 2, 0), 1);
  EXPECT_EQ(EventRowsPerPage(0, 204, 2, 20), 0);
}

TEST_F(EventTableFixture, EnterMovesToTheNextManualType) {
  EXPECT_EQ(NextManualEventRow(*info, 1), 3);
  EXPECT_EQ(NextManualEventRow(*info, 3), 4);
  EXPECT_EQ(NextManualEventRow(*info, 4), 1);  // past the last row, round to the first
  info->eventTypes[0].code = 0x0001;
  info->eventTypes[2].code = 0x0002;
  info->eventTypes[3].code = 0x0003;
  EXPECT_EQ(NextManualEventRow(*info, 1), 0);
}

TEST_F(EventTableFixture, OnlyManualTypesTakeALabel) {
  EXPECT_TRUE(CommitEventLabel(*info, 3, "Snore"));
  EXPECT_STREQ(info->eventTypes[2].label, "Snore");
  EXPECT_FALSE(CommitEventLabel(*info, 2, "Arousal"));
  EXPECT_STREQ(info->eventTypes[1].label, "T5");
  EXPECT_FALSE(CommitEventLabel(*info, 0, "x"));
  EXPECT_FALSE(CommitEventLabel(*info, 6, "x"));
  const std::string longText(300, 'a');
  EXPECT_TRUE(CommitEventLabel(*info, 1, longText.c_str()));
  EXPECT_EQ(std::string(info->eventTypes[0].label), std::string(127, 'a'));
}

TEST(EventTableColumns, TheLabelColumnAloneTakesClicks) {
  EXPECT_EQ(EventColumnSpan(0, 1, 401).right, 79);
  EXPECT_EQ(EventColumnSpan(1, 1, 401).left, 81);
  EXPECT_EQ(EventColumnSpan(1, 1, 401).right, 401);
  struct Case { int32_t x; int column; } cases[] = {{1, 0}, {78, 0}, {80, 0}, {81, 1}, {400, 1}, {401, 0}};
  for (const Case& c : cases) EXPECT_EQ(EventColumnAt(c.x, 1, 401), c.column) << c.x;
  EXPECT_EQ(EventRowsPerPage(3, 600, 1, 20), 3);  // few types grow tall
  EXPECT_EQ(EventRowsPerPage(60, 300, 1, 20), 14);
  EXPECT_EQ(EventRowsPerPage(60, 300, 1, 0), 1);  // no row height yet divides by nothing
  EXPECT_EQ(EventRowsPerPage(0, 300, 1, 20), 0);
}

}  // namespace
}  // namespace recordhub
