// The trend graph list's rules without a window: cells, editable cells, menus, choices held to
// the rows that have records, the title bound, the channel range and the scrolling.
#include "plugins/stagewise/views/graphtable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace stagewise {
namespace {

const char* Names(int32_t code) {
  switch (code) {
    case 0: return "None";
    case 4: return "EEG";
    case 5: return "EOG";
    case 6: return "EMG";
  }
  return nullptr;
}

std::unique_ptr<AUTOSTAGEINFO> Table(int16_t count) {
  auto info = AllocAutoStageInfo(nullptr);
  info->epochTime = 30;
  info->UseTrend = count;
  return info;
}

TEST(GraphTableCells, TextsPerKindAndEditableCells) {
  auto info = Table(3);
  AUTOSTAGETREND& t = info->trend[0];
  t.Mode = 2, t.AnalyType = 1, t.SelSignal = 4, t.DivTime = 3000;
  std::strcpy(t.SelLabel, "C3-A2");
  t.MinScale[1] = -50, t.MaxScale[1] = 200;
  EXPECT_EQ(GraphTableCell(*info, 1, GT_NO, Names), "1");
  EXPECT_EQ(GraphTableCell(*info, 1, GT_TYPE, Names), "BioSignal");
  EXPECT_EQ(GraphTableCell(*info, 1, GT_SIGNAL, Names), "EEG");
  EXPECT_EQ(GraphTableCell(*info, 1, GT_CHLABEL, Names), "C3-A2");
  EXPECT_EQ(GraphTableCell(*info, 1, GT_ANALYSIS, Names), "AbsMean");
  EXPECT_EQ(GraphTableCell(*info, 1, GT_TIME, Names), " --- ");  // 3000 ms is not offered
  EXPECT_EQ(GraphTableCell(*info, 1, GT_MIN, Names), "-50");
  info->trend[1].Mode = 1;
  EXPECT_EQ(GraphTableCell(*info, 2, GT_MAX, Names), "---");
  EXPECT_EQ(GraphTableCell(*info, 2, GT_CHLABEL, Names), "---");
  info->trend[2].Mode = 12;
  EXPECT_EQ(GraphTableCell(*info, 3, GT_TYPE, Names), " --- ");
  EXPECT_TRUE(GraphTableEditable(3, GT_TITLE));
  EXPECT_FALSE(GraphTableEditable(3, GT_SIGNAL));  // Signal of an Alpha row is grey-green
  EXPECT_TRUE(GraphTableEditable(2, GT_TIME));
  EXPECT_TRUE(GraphTableEditable(0, GT_TYPE));
  EXPECT_FALSE(GraphTableEditable(1, GT_MIN));
}

TEST(GraphTableChoices, HypnogramOnTwoRowsAndTheScales) {
  auto info = Table(4);
  ASSERT_TRUE(GraphTableApply(*info, GT_TYPE, 2, 3, kChoiceBase + 1));
  for (int r : {1, 2}) {
    EXPECT_STREQ(info->trend[r].Label, "Hypnogram");
    EXPECT_EQ(info->trend[r].DivTime, 30000);
    EXPECT_EQ(info->trend[r].SelSignal, 0);
  }
  info->trend[0].Mode = 2, info->trend[0].AnalyType = 3;
  ASSERT_TRUE(GraphTableApply(*info, GT_TIME, 1, 1, kChoiceBase + 6));
  EXPECT_EQ(GraphTableCell(*info, 1, GT_TIME, Names), "20.0 s");
  ASSERT_TRUE(GraphTableApply(*info, GT_MIN, 1, 1, 3049));  // " -50 "
  EXPECT_EQ(info->trend[0].MinScale[3], -50);
  for (int k = 0; k < kTrendScales; ++k) {
    if (k == 3) continue;
    EXPECT_EQ(info->trend[0].MinScale[k], AllocAutoStageInfo(nullptr)->trend[0].MinScale[k]);
  }
  const std::vector<TableMenuItem> min = GraphTableMenu(*info, GT_MIN, 1, Names);
  ASSERT_EQ(min.size(), 41u);
  EXPECT_EQ(min.front().text, " -1000 ");
  EXPECT_EQ(min.back().text, " 1000 ");
  GraphTableApply(*info, GT_TYPE, 4, 4, kChoiceBase + 8);
  EXPECT_EQ(info->trend[3].MaxScale[6], 20);
  EXPECT_STREQ(info->trend[3].Label, "REMs Trend");
}

TEST(GraphTableChoices, RowsPastTheCountAreNeverWritten) {
  auto info = Table(3);
  const AUTOSTAGETREND before = info->trend[3];
  EXPECT_TRUE(GraphTableApply(*info, GT_TYPE, 2, 20, kChoiceBase + 4));
  EXPECT_EQ(info->trend[2].Mode, 4);
  EXPECT_EQ(info->trend[3].Mode, before.Mode);
  EXPECT_FALSE(GraphTableApply(*info, GT_TYPE, 17, 18, kChoiceBase + 4));
  EXPECT_TRUE(GraphTableMenu(*info, GT_TYPE, 5, Names).empty());
  info->UseTrend = 40;  // a count above 16 is held to the 16 stored records
  EXPECT_EQ(GraphTableRowLimit(*info), 16);
  GraphTableApply(*info, GT_TYPE, 1, 18, kChoiceBase + 3);
  EXPECT_NE(info->trend[16].Mode, 3);
  EXPECT_FALSE(GraphTableSetTitle(*info, 17, "x"));
}

TEST(GraphTableChoices, ChannelsFromFortyOneOnAndTheTitleBound) {
  auto info = Table(2);
  info->channelCount = 60;
  info->trend[0].Mode = 2, info->trend[0].SelSignal = 6;
  info->channel[45].SignalType = 6;
  std::strcpy(info->channel[45].Label, "Chin-45");
  const std::vector<TableMenuItem> m = GraphTableMenu(*info, GT_CHLABEL, 1, Names);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].id, kChannelChoiceBase + 45);
  ASSERT_TRUE(GraphTableApply(*info, GT_CHLABEL, 1, 1, m[0].id));
  EXPECT_STREQ(info->trend[0].SelLabel, "Chin-45");
  EXPECT_FALSE(GraphTableApply(*info, GT_CHLABEL, 1, 1, kChannelChoiceBase + 70));  // past the channel count
  const std::string longTitle(120, 'T');
  ASSERT_TRUE(GraphTableSetTitle(*info, 1, longTitle.c_str()));
  EXPECT_EQ(std::strlen(info->trend[0].Label), 31u);
}

TEST(GraphTableScrolling, PageDownHeldToTheRange) {
  const int32_t end = GraphTableRangeEnd(16, 5);
  EXPECT_EQ(end, 12);
  EXPECT_EQ(GraphTableScroll(3, 0, end, 5), 6);
  EXPECT_EQ(GraphTableScroll(3, 10, end, 5), 12);
  EXPECT_EQ(GraphTableScroll(3, 12, end, 5), 12);
  EXPECT_EQ(GraphTableScroll(2, 3, end, 5), 0);
  EXPECT_EQ(GraphTableScroll(0, 0, end, 5), 0);
  EXPECT_EQ(GraphTableScroll(1, 12, end, 5), 12);
  EXPECT_EQ(GraphTableRangeEnd(3, 5), 0);
  EXPECT_EQ(GraphTableColumnAt(5, 7, 700), 0);
  EXPECT_EQ(GraphTableColumnAt(3 * 7 + 1, 7, 700), 1);
  EXPECT_EQ(GraphTableColumnSpan(8, 7, 700).right, 700);
  EXPECT_EQ(GraphTableColumnAt(700, 7, 700), -1);
}

}  // namespace
}  // namespace stagewise
