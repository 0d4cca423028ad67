// The condition dialogs' lists as data: the items and stored values of every list, a value not
// listed selecting nothing and kept, a level choice setting its recovery level, the working copy
// written back only as each dialog allows (REPORTANALYSETUP's OK keeps every detection value).
#include "plugins/airscan/panels/condlists.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "plugins/airscan/window/settings.h"

namespace airscan_plug {
namespace {

// Pins count, first and last item of the lists in the table, which together catch a changed bound,
// step or text format. Lists outside it, such as 2323, are checked at the end only for having
// items.
TEST(CondLists, ItemsAndValuesOfEveryList) {
  const struct {
    int id;
    size_t count;
    const char* first;
    int32_t firstValue;
    const char* last;
    int32_t lastValue;
  } cases[] = {
      {2318, 12, " 5", 5, "60", 60},        {2319, 13, "30", 30, "90", 90},
      {2320, 13, " 3", 3, "20", 20},        {2322, 23, "0.6", 600, "5.0", 5000},
      {2315, 16, "0.5", 5, "8.0", 80},      {2317, 26, "10", 10, "60", 60},
      {2310, 26, "0.2", 200, "5.0", 5000},  {2311, 30, "1.0", 1000, "30.0", 30000},
      {2313, 23, " 3", 3, "40", 40},        {2312, 38, "10", 10, "120", 120},
      {2314, 7, " 2", 2, " 8", 8},          {2324, 38, " 3", 3, "40", 40},
      {2326, 16, "15", 1500, "30", 3000},   {2336, 21, " OFF ", 0, " 20 ", 20},
      {2333, 15, "0", 0, "70", 70},         {2334, 3, "Clock", 0, "sec", 2},
      {2338, 2, "%TST", 0, "%SPT", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const std::vector<CondItem> items = CondListItems(c.id);
    // ASSERT and not EXPECT: a wrong count ends the test here, before front() and back() could be
    // called on an empty vector.
    ASSERT_EQ(items.size(), c.count);
    EXPECT_EQ(items.front().text, c.first);
    EXPECT_EQ(items.front().value, c.firstValue);
    EXPECT_EQ(items.back().text, c.last);
    EXPECT_EQ(items.back().value, c.lastValue);
  }
  for (const CondList& l : CondLists()) EXPECT_FALSE(CondListItems(l.id).empty()) << l.id;
}

// The factory conditions open with every list showing its value: the PLM duration's 0.5 s
// lower bound among them, between 0.4 and 0.6.
TEST(CondLists, TheFactoryConditionsAreListed) {
  auto r = std::make_unique<RespAnalyInfo>();
#ifdef _WIN32
  const std::string folder = std::string(AIRSCAN_FACTORY_COND) + "\\";
#else
  const std::string folder = std::string(AIRSCAN_FACTORY_COND) + "/";
#endif
  ASSERT_TRUE(SetSettingsFolder(*r, folder.c_str()));
  ReadSettings(*r);
  // The reason for the 0.5 item. If the factory settings stopped holding 500, the test would stop
  // here instead of passing without having tried that value.
  ASSERT_EQ(r->engine.cond.legMinDuration, 500);
  const CondWorkingCopy c = CondCopyLoad(*r);
  // An index of 0 or more means that the list opens with an item chosen; -1 would be a factory
  // value that the drop-down cannot show.
  for (const CondList& l : CondLists()) EXPECT_GE(CondListSelection(c, l.id), 0) << l.id << " " << l.caption;
  const std::vector<CondItem> items = CondListItems(2310);
  ASSERT_GE(items.size(), 4u);
  EXPECT_EQ(items[2].text, "0.5");
  EXPECT_EQ(items[2].value, 500);
  EXPECT_EQ(items[3].value, 600);
}

// The items of 2320 go from 10 to 12, so 11 has no item, yet it must survive a load and a full
// store unchanged. The value 12 then sits at index 8: 3 to 9 fill 0 to 6, and 10 is at 7.
TEST(CondLists, AValueNotListedSelectsNothingAndIsKept) {
  auto r = std::make_unique<RespAnalyInfo>();
  r->engine.cond.apneaDuration = 11;
  CondWorkingCopy c = CondCopyLoad(*r);
  EXPECT_EQ(CondListSelection(c, 2320), -1);
  CondCopyStore(*r, c, false);
  EXPECT_EQ(r->engine.cond.apneaDuration, 11);
  r->engine.cond.apneaDuration = 12;
  EXPECT_EQ(CondListSelection(CondCopyLoad(*r), 2320), 8);
}

TEST(CondLists, ChoosingALevelSetsItsRecoveryLevel) {
  auto r = std::make_unique<RespAnalyInfo>();
  CondWorkingCopy c = CondCopyLoad(*r);
  ASSERT_TRUE(CondListChoose(c, 2318, 3));  // 20 %
  EXPECT_EQ(c.apneaLevel, 20);
  EXPECT_EQ(c.apneaRecoverLevel, 30);
  ASSERT_TRUE(CondListChoose(c, 2319, 0));
  EXPECT_EQ(c.hypopneaLevel, 30);
  EXPECT_EQ(c.hypopneaRecoverLevel, 40);
  // List 2318 has 12 items, so index 12 is the first one past the end. The refused calls must
  // leave the 20 and 30 chosen above in place, as the checks after the store show.
  EXPECT_FALSE(CondListChoose(c, 2318, 12));
  EXPECT_FALSE(CondListChoose(c, 9999, 0));
  // Nothing reaches the record before OK.
  EXPECT_EQ(r->engine.cond.apneaLevel, 15);
  CondCopyStore(*r, c, false);
  EXPECT_EQ(r->engine.cond.apneaLevel, 20);
  EXPECT_EQ(r->engine.cond.apneaRecoverLevel, 30);
}

TEST(CondLists, ReportOkKeepsTheDetectionConditions) {
  auto r = std::make_unique<RespAnalyInfo>();
  // A copy by value, taken before any edit, to compare the record against after the report-only
  // store.
  const airscan::RespAutoCondition before = r->engine.cond;
  CondWorkingCopy c = CondCopyLoad(*r);
  // Index 0 sets the level to 5 and its recovery to 15 in the working copy, so the copy differs
  // from the fresh record's level of 15 and the checks below would notice it being written.
  ASSERT_TRUE(CondListChoose(c, 2318, 0));
  ASSERT_TRUE(CondListChoose(c, 2334, 2));
  c.showAmpGridSw = 1;
  c.aCorrectArousalSw = 1;
  CondCopyStore(*r, c, true);
  EXPECT_EQ(r->reportTimeMode, 2);
  EXPECT_EQ(r->showAmpGridSw, 1);
  // This switch sits in the condition struct but belongs to the values that the report dialog's OK
  // does store.
  EXPECT_EQ(r->engine.cond.aCorrectArousalSw, 1);
  EXPECT_EQ(r->engine.cond.apneaLevel, before.apneaLevel);
  EXPECT_EQ(r->engine.cond.apneaRecoverLevel, before.apneaRecoverLevel);
  EXPECT_EQ(r->engine.cond.legMinDuration, before.legMinDuration);
  EXPECT_EQ(r->engine.cond.desaturationLevel, before.desaturationLevel);
}

}  // namespace
}  // namespace airscan_plug
