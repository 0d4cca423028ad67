// The choices of the score-set and comparison dialogs.
#include "plugins/airscan/events/scoresets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace airscan_plug;

// Checks the window-free choices behind the dialogs with small hand-made inputs: which sets can be
// selected or compared, what a new set copies, empties and asks about, the tolerance lists, and
// the splitting of report text. Each test builds its own data, so they can run in any order.
TEST(ScoreSets, SelectIsEnabledOnlyForASetWithData) {
  int32_t exists[kScoreSets] = {1, 0, 2};
  EXPECT_TRUE(ScoreSetSelectable(exists, 0));
  EXPECT_FALSE(ScoreSetSelectable(exists, 1));
  EXPECT_TRUE(ScoreSetSelectable(exists, 2));
  // One past the last index and -1 must be refused by the range check, before the array is read.
  EXPECT_FALSE(ScoreSetSelectable(exists, 16));
  EXPECT_FALSE(ScoreSetSelectable(exists, -1));
  EXPECT_STREQ(ScoreSetStatus(1), " OK ");
  EXPECT_STREQ(ScoreSetStatus(0), " No Data ");
}

// Each row gives the three carry flags and the target's status, then the expected copy, clear and
// confirm. Confirmation follows the status alone, whatever is ticked.
TEST(ScoreSets, NewSetCarriesOverTheTickedFamiliesAndConfirmsOverData) {
  struct Case {
    uint16_t carry[3];
    int32_t exists;
    bool copy, clear[3], confirm;
  };
  const Case cases[] = {
      {{0, 1, 0}, 0, true, {true, false, true}, false},   // only the arousals carried
      {{0, 0, 0}, 0, false, {true, true, true}, false},   // none ticked: nothing copied
      {{1, 1, 1}, 0, true, {false, false, false}, false},
      {{0, 0, 0}, 1, false, {true, true, true}, true},    // an existing set would be emptied
      {{1, 0, 0}, 2, true, {false, true, true}, true},    // or overwritten
  };
  for (const Case& c : cases) {
    const NewSetPlan p = PlanNewSet(c.carry, c.exists);
    EXPECT_EQ(p.copy, c.copy);
    for (int f = 0; f < 3; ++f) EXPECT_EQ(p.clear[f], c.clear[f]) << f;
    EXPECT_EQ(p.confirm, c.confirm);
  }
}

TEST(ScoreSets, OverlapListsPerFamily) {
  const auto resp = OverlapItems(0);
  ASSERT_EQ(resp.size(), 7u);
  EXPECT_EQ(resp.front().text, "20%");
  EXPECT_EQ(resp.back().text, "80%");
  // Position 3 because the list starts at 20 in steps of 10: 20, 30, 40, 50.
  EXPECT_EQ(OverlapSelection(0, 50), 3);
  EXPECT_EQ(OverlapSelection(1, 55), -1);
  const auto plm = OverlapItems(2);
  ASSERT_EQ(plm.size(), 26u);
  EXPECT_EQ(plm.front().text, "0.0sec");
  EXPECT_EQ(plm.back().text, "5.0sec");
  EXPECT_EQ(plm[OverlapSelection(2, 20)].text, "2.0sec");
  // 25 lies between the even steps 24 and 26, and no rounding to a neighbour takes place.
  EXPECT_EQ(OverlapSelection(2, 25), -1);
  RespAnalyInfo r;
  // Writing through the returned reference must reach the record's own field.
  OverlapOf(r, 2) = 20;
  OverlapOf(r, 1) = 60;
  EXPECT_EQ(r.overlap2, 20);
  EXPECT_EQ(r.overlap1, 60);
}

TEST(ScoreSets, CompareListsTheSetsWithData) {
  int32_t exists[kScoreSets] = {};
  exists[0] = 1, exists[4] = 2, exists[15] = 1;
  // A negative status is left out of the comparison, although it is not zero.
  exists[3] = -1;
  const auto items = CompareSetItems(exists);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].text, "Score1");
  EXPECT_EQ(items[1].text, "Score5");
  EXPECT_EQ(items[1].index, 4);
  EXPECT_EQ(items[2].text, "Score16");
}

TEST(ScoreSets, ReportLinesEndAtCarriageReturns) {
  const char text[] = "Resp\tScore1\tScore5\r\n\r\nOA\t10\t9\r\ntail";
  auto lines = ReportLines(text, sizeof text - 1);
  // The second of two carriage returns in a row yields the empty line, and "tail" counts without
  // one.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Resp\tScore1\tScore5");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[3], "tail");
  // The length ends the text, and so does a NUL.
  EXPECT_EQ(ReportLines(text, 4).size(), 1u);
  // The length covers all five characters, so it is the NUL after the first line that stops the
  // reading before "b".
  const char nul[] = "a\r\0b\r";
  EXPECT_EQ(ReportLines(nul, sizeof nul - 1).size(), 1u);
  // 2,100 characters split into 1,023, 1,023 and 54.
  const std::string wide(2100, 'x');
  lines = ReportLines(wide.c_str(), wide.size());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), kReportLineChars);
  EXPECT_EQ(lines[2].size(), 2100 - 2 * kReportLineChars);
}
