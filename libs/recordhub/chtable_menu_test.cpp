// Channel table menus and the values they apply, over an instance whose records the test fills.
#include "chtable_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "infofixture.h"
#include "recordhub.h"
#include "tablecells.h"

namespace recordhub {
namespace {

struct MenuFixture : test::InfoFixture {
  void SetUp() override {
    InfoFixture::SetUp();
    if (HasFatalFailure()) return;
    info->eventChannelFlag = 1;
    info->signalChannelCount = 6;
    info->digitalFilter = 1;
    info->baseRate = 500;
    // Rows 1-3 EEG at 200/s, row 4 EOG, row 5 EEG at 100/s, row 6 Resp.
    const int32_t types[] = {4, 4, 4, 5, 4, 8};
    for (int r = 1; r <= 6; ++r) {
      Channel& ch = info->channels[r];
      ch.signalType = types[r - 1];
      ch.rate = r == 5 ? 100 : 200;
      ch.sensitivity = 10000;
    }
  }
  void SelectRows(int32_t start, int32_t end, int32_t anchor) {
    info->channelTable.selStart = start;
    info->channelTable.selEnd = end;
    info->channelTable.anchor = anchor;
  }
  int32_t Sens(int row) const { return info->channels[row].sensitivity; }
};

std::string Texts(const std::vector<MenuEntry>& m) {
  std::string s;
  for (const MenuEntry& e : m) s += std::string(e.text ? e.text : "-") + "|";
  return s;
}

TEST_F(MenuFixture, ValuesGoToTheSelectionOrWithShiftToTheAnchorsType) {
  SelectRows(2, 4, 2);
  ASSERT_TRUE(ApplyChannelValue(*info, kValueSens, 50000, false));
  const int32_t afterSelection[] = {10000, 50000, 50000, 50000, 10000, 10000};
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(Sens(r), afterSelection[r - 1]) << r;
  // With Shift: every EEG channel, wherever it is, and no other.
  SelectRows(4, 4, 1);
  ASSERT_TRUE(ApplyChannelValue(*info, kValueSens, 2000, true));
  const int32_t afterType[] = {2000, 2000, 2000, 50000, 2000, 10000};
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(Sens(r), afterType[r - 1]) << r;
  EXPECT_EQ(info->channelTable.selStart, 4);  // the selection is not touched
}

TEST_F(MenuFixture, ChangedFiltersAreDesignedAgain) {
  SelectRows(1, 2, 1);
  ASSERT_TRUE(ApplyChannelValue(*info, kValueHighCut, 30000, false));
  EXPECT_EQ(info->channels[1].dispHighCut, 30000);
#ifdef RECORDHUB_DISPLAY_FILTER_DESIGN
  EXPECT_DOUBLE_EQ(info->channels[1].filter.lowPassCut, 30.0);
  EXPECT_EQ(info->channels[2].filter.lowPassOn, 1);
  EXPECT_EQ(info->channels[3].filter.lowPassOn, 0);
#endif
}

TEST_F(MenuFixture, NotchSkipsChannelsAtOneHundredPerSecondOrLess) {
  SelectRows(4, 6, 4);
  ASSERT_TRUE(ApplyChannelValue(*info, kValueNotch, 1, false));
  EXPECT_EQ(info->channels[4].dispNotch, 1);
  EXPECT_EQ(info->channels[5].dispNotch, 0);
  EXPECT_EQ(info->channels[6].dispNotch, 1);
}

TEST_F(MenuFixture, SelectionsBeyondTheRowsAreClipped) {
  const int32_t beyond = info->channels[7].colour;
  ASSERT_NE(beyond, 3);
  SelectRows(5, 200, 5);
  ASSERT_TRUE(ApplyChannelValue(*info, kValueColor, 3, false));
  EXPECT_EQ(info->channels[6].colour, 3);
  EXPECT_EQ(info->channels[7].colour, beyond);
  SelectRows(0, 0, 0);
  EXPECT_FALSE(ApplyChannelValue(*info, kValueColor, 4, false));
  EXPECT_FALSE(ApplyChannelValue(*info, kValueColor, 4, true));
  SelectRows(4, 2, 2);  // start above end: nothing
  EXPECT_FALSE(ApplyChannelValue(*info, kValueColor, 4, false));
}

TEST_F(MenuFixture, ColumnMenusFollowTypeRateAndSwitches) {
  EXPECT_EQ(ChannelColumnMenu(*info, kColSens, 4).front().text, std::string("   2.0uV/mm"));
  EXPECT_EQ(ChannelColumnMenu(*info, kColSens, 4).size(), 14u);
  EXPECT_EQ(ChannelColumnMenu(*info, kColSens, 8).size(), 18u);
  EXPECT_EQ(ChannelColumnMenu(*info, kColSignal, 4).size(), 17u);
  // Low cuts: 40 and 60 Hz from 1000/s, up to 500 Hz from 2000/s.
  struct R { int32_t rate; size_t lowCuts, highCuts; } rates[] = {
      {500, 17, 15}, {1000, 19, 16}, {2000, 25, 17}, {4001, 25, 19}};
  for (const R& r : rates) {
    info->baseRate = r.rate;
    EXPECT_EQ(ChannelColumnMenu(*info, kColLowCut, 4).size(), r.lowCuts) << r.rate;
    EXPECT_EQ(ChannelColumnMenu(*info, kColHighCut, 4).size(), r.highCuts) << r.rate;
  }
  info->showTC = 1;
  EXPECT_EQ(Texts(ChannelColumnMenu(*info, kColLowCut, 4)).substr(0, 16), "  OFF  |0.01sec|");
  info->digitalFilter = 0;
  EXPECT_TRUE(ChannelColumnMenu(*info, kColLowCut, 4).empty());
  EXPECT_TRUE(ChannelColumnMenu(*info, kColNotch, 4).empty());
  EXPECT_TRUE(ChannelColumnMenu(*info, kColColor, 4).empty());
  info->colorSwitch = 1;
  info->language = 0;
  EXPECT_EQ(ChannelColumnMenu(*info, kColColor, 4)[4].text, std::string(" 4:Red "));
  info->language = 1;
  EXPECT_EQ(ChannelColumnMenu(*info, kColColor, 4)[4].text, std::string(" 4:赤 "));
  EXPECT_TRUE(ChannelColumnMenu(*info, kColLabel, 4).empty());
  EXPECT_TRUE(ChannelColumnMenu(*info, kColUnit, 4).empty());
}

TEST_F(MenuFixture, GeneralMenuChecksTheCurrentSettings) {
  info->mainsFrequency = 60;
  info->unitSwitch = 1;
  const std::vector<MenuEntry> m = ChannelGeneralMenu(*info);
  std::string checked;
  for (const MenuEntry& e : m)
    if (e.checked) checked += std::to_string(e.id) + " ";
  EXPECT_EQ(checked, "1482 1490 1512 ");
  info->mainsFrequency = 55;  // no item for other frequencies
  for (const MenuEntry& e : ChannelGeneralMenu(*info)) {
    if (e.submenu == 1) EXPECT_FALSE(e.checked) << e.id;
  }
}

TEST(ChannelMenuCommands, IdsGiveTheirKindAndValue) {
  struct C { int id; int kind; int32_t value; } cases[] = {
      {1081, kValueShow, 1},       {1420, kValueSignal, 20},      {1354, kValueSens, 2000},
      {1350, kValueSens, 100},     {1101, kValueLowCut, 15},      {1161, kValueLowCut, 15},
      {1124, kValueLowCut, 500000}, {1201, kValueHighCut, 2000000}, {1218, kValueHighCut, 100},
      {1451, kValueNotch, 1},      {1507, kValueColor, 7},        {1461, kValuePolarity, -1},
  };
  for (const C& c : cases) {
    int kind = 0;
    int32_t value = 0;
    ASSERT_TRUE(ChannelMenuValue(c.id, &kind, &value)) << c.id;
    EXPECT_EQ(kind, c.kind) << c.id;
    EXPECT_EQ(value, c.value) << c.id;
  }
  int kind = 0;
  int32_t value = 0;
  EXPECT_FALSE(ChannelMenuValue(1401, &kind, &value));  // the event channel's type is not offered
  EXPECT_FALSE(ChannelMenuValue(1480, &kind, &value));  // general commands carry no channel value
  EXPECT_EQ(ChannelValueNotification(kValueColor), 40);
  EXPECT_EQ(ChannelValueNotification(kValuePolarity), 38);
  EXPECT_EQ(ChannelValueNotification(0), 0);
}

}  // namespace
}  // namespace recordhub
