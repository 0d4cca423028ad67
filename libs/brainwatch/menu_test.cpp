#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "menu.h"

namespace brainwatch {
namespace {

std::unique_ptr<MonitorState> Fresh() {
  auto s = std::make_unique<MonitorState>();
  InitState(*s);
  s->channelCount = 3;
  s->menuChannel = 1;
  std::strcpy(s->channels[1].label, "C3-A2");
  return s;
}

const MenuEntry* FindSub(const std::vector<MenuEntry>& m, const std::string& prefix) {
  for (const MenuEntry& e : m) {
    if (!e.sub.empty() && e.text.rfind(prefix, 0) == 0) return &e;
    if (const MenuEntry* f = FindSub(e.sub, prefix)) return f;
  }
  return nullptr;
}

int CheckedId(const MenuEntry& sub) {
  int id = -1;
  for (const MenuEntry& e : sub.sub)
    if (e.checked) id = e.id;
  return id;
}

TEST(MonitorMenu, AmpGridChecksItsValueInBothUnits) {
  const struct {
    uint16_t type;
    int32_t grid;
    int checked;
    const char* text;
  } cases[] = {{1, 30, 1404, "  30.0"}, {4, 30, 1404, "  30.0uV"}, {4, 75, 1409, "  75.0uV"},
               {1, 75, -1, nullptr},    {1, 33, -1, nullptr},      {1, 0, 1400, "  OFF"}};
  for (const auto& c : cases) {
    auto s = Fresh();
    s->language = 0;
    s->menuAmpGrid = 1;
    s->channels[1].signalType = c.type;
    s->channels[1].ampGrid = c.grid;
    const auto menu = BuildMainMenu(*s);
    const MenuEntry* grid = FindSub(menu, "Amp Grid - C3-A2");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(CheckedId(*grid), c.checked) << c.type << " " << c.grid;
    if (c.text) {
      EXPECT_EQ(FindMenuItem(menu, c.checked)->text, c.text);
    }
  }
}

TEST(MonitorMenu, ChannelEntriesNeedAShownChannel) {
  for (int channel : {-1, 1, 7}) {
    auto s = Fresh();
    s->menuChannelSens = s->menuAmpGrid = s->menuValueDivision = s->menuValueMode = 1;
    s->menuChannel = channel;
    const auto menu = BuildMainMenu(*s);
    const bool valid = channel == 1;
    EXPECT_EQ(FindMenuItem(menu, 1352) != nullptr, valid);
    EXPECT_EQ(FindMenuItem(menu, 1402) != nullptr, valid);
    EXPECT_EQ(FindMenuItem(menu, 751) != nullptr, valid);
    EXPECT_NE(FindMenuItem(menu, 700), nullptr);
  }
  auto s = Fresh();
  s->menuChannelSens = 1;
  s->channels[1].shown = 0;
  EXPECT_EQ(FindMenuItem(BuildMainMenu(*s), 1352), nullptr);
}

TEST(MonitorMenu, ValueModeOnlyInsideTheValueDivision) {
  auto s = Fresh();
  s->menuValueMode = s->menuLevelMeasure = 1;
  EXPECT_EQ(FindMenuItem(BuildMainMenu(*s), 751), nullptr);
  s->menuValueDivision = 1;
  s->channels[1].valueMode = 0x35;
  s->channels[1].levelMeasureMode = 2;
  const auto menu = BuildMainMenu(*s);
  const MenuEntry* div = FindSub(menu, "ﾁｬﾈﾙ数値表示の分割値");
  ASSERT_NE(div, nullptr);
  EXPECT_NE(FindMenuItem(div->sub, 753), nullptr);
  EXPECT_TRUE(FindMenuItem(menu, 753)->checked);
  EXPECT_TRUE(FindMenuItem(menu, 761)->checked);
  EXPECT_NE(FindMenuItem(div->sub, 802), nullptr);
  EXPECT_EQ(FindMenuItem(menu, 705), nullptr);  // 30 divisions need the second offer level
  EXPECT_EQ(FindMenuItem(menu, 756), nullptr);  // POS only for type 15
  s->channels[1].valueMode = 0x75;              // a mode past the table checks nothing
  EXPECT_FALSE(FindMenuItem(BuildMainMenu(*s), 753)->checked);
}

TEST(MonitorMenu, SensSubmenuGreyedUnderAutoGainAndChecksTheSensitivity) {
  auto s = Fresh();
  s->menuChannelSens = 1;
  s->channels[1].sens = 50000;
  s->channels[1].typeWord = 3;
  s->autoGain = 1;
  auto menu = BuildMainMenu(*s);
  const MenuEntry* sens = FindSub(menu, "ﾁｬﾈﾙ表示感度 - C3-A2");
  ASSERT_NE(sens, nullptr);
  EXPECT_TRUE(sens->grayed);
  EXPECT_EQ(CheckedId(*sens), 1358);
  EXPECT_TRUE(FindMenuItem(menu, 800)->checked);
  s->channels[1].signalType = 5;  // microvolt units leave out 1.0/mm
  menu = BuildMainMenu(*s);
  EXPECT_EQ(FindMenuItem(menu, 1351), nullptr);
  EXPECT_EQ(FindMenuItem(menu, 1352)->text, "   2.0uV/mm");
}

TEST(MonitorMenu, CursorEntriesBaselinesAndLanguages) {
  auto s = Fresh();
  s->language = 0;
  s->cursorMode = 3;
  s->menuBaseline = 2;
  auto menu = BuildMainMenu(*s);
  EXPECT_TRUE(FindMenuItem(menu, 1013)->checked);
  EXPECT_EQ(FindMenuItem(menu, 1013)->text, "Area cursor");
  EXPECT_EQ(FindMenuItem(menu, 1014), nullptr);
  EXPECT_NE(FindMenuItem(menu, 782), nullptr);
  s->cursorMode = 0;
  s->menuCalibration = 1;
  s->showFixScale = 1;
  menu = BuildMainMenu(*s);
  EXPECT_EQ(FindMenuItem(menu, 782), nullptr);
  EXPECT_EQ(FindMenuItem(menu, 783)->text, "Clear Baseline (ALL)");
  EXPECT_TRUE(FindMenuItem(menu, 1030)->checked);
  s->language = 1;
  menu = BuildMainMenu(*s);
  EXPECT_EQ(FindMenuItem(menu, 1014)->text, "%TIME計測 ｶｰｿﾙ");
  EXPECT_EQ(FindMenuItem(menu, 783)->text, "ベースラインクリア(ALL)");
  s->menuPageTime = 1;
  s->pageSpanSec = 30;
  EXPECT_EQ(FindMenuItem(BuildMainMenu(*s), 603)->text, " 30sec ");
  EXPECT_TRUE(FindMenuItem(BuildMainMenu(*s), 603)->checked);
}

TEST(MonitorMenu, ScaleMenuSizes) {
  const auto menu = BuildScaleMenu();
  ASSERT_EQ(menu.size(), 14u);
  EXPECT_EQ(menu[0].text, " 0.25sec ");
  EXPECT_TRUE(menu[4].separator);
  EXPECT_EQ(menu[13].text, " 250uV ");
  auto s = Fresh();
  std::vector<MenuEffect> fx;
  ASSERT_TRUE(ApplyMenuCommand(*s, 1052, fx));
  ASSERT_TRUE(ApplyMenuCommand(*s, 1076, fx));
  EXPECT_EQ(s->fixScaleTimeMs, 750);
  EXPECT_EQ(s->fixScaleAmpUv, 150);
  EXPECT_EQ(s->cursorPlaced, 1);
}

TEST(MonitorMenu, AutoGainTwiceRestoresSensitivities) {
  auto s = Fresh();
  s->channels[0].sens = 7000;
  s->channels[0].sensCopy = 20000;
  s->channels[2].sens = 9000;  // no copy: left alone
  std::vector<MenuEffect> fx;
  ApplyMenuCommand(*s, 800, fx);
  EXPECT_EQ(s->autoGain, 1);
  ASSERT_EQ(fx.size(), 1u);
  EXPECT_EQ(fx[0].value, 13);
  fx.clear();
  ApplyMenuCommand(*s, 800, fx);
  EXPECT_EQ(s->autoGain, 0);
  EXPECT_EQ(s->channels[0].sens, 20000);
  EXPECT_EQ(s->channels[2].sens, 9000);
  ASSERT_EQ(fx.size(), 1u);
  EXPECT_EQ(fx[0].value, 14);
}

TEST(MonitorMenu, OffCursorKeepsThePlacedScale) {
  auto s = Fresh();
  std::vector<MenuEffect> fx;
  s->showFixScale = 1;
  s->cursorMode = 2;
  ApplyMenuCommand(*s, 1010, fx);
  EXPECT_EQ(s->cursorMode, 0);
  EXPECT_EQ(s->cursorPlaced, 1);
  s->showFixScale = 0;
  ApplyMenuCommand(*s, 1010, fx);
  EXPECT_EQ(s->cursorPlaced, 0);
  EXPECT_EQ(fx.back().value, 10);
}

TEST(MonitorMenu, ChannelCommandsNeedAValidChannel) {
  auto s = Fresh();
  std::vector<MenuEffect> fx;
  ApplyMenuCommand(*s, 1353, fx);
  EXPECT_EQ(s->channels[1].sens, 5000);
  EXPECT_EQ(s->channels[1].sensCopy, 5000);
  ApplyMenuCommand(*s, 1409, fx);
  EXPECT_EQ(s->channels[1].ampGrid, 75);
  ApplyMenuCommand(*s, 754, fx);
  EXPECT_EQ(s->channels[1].valueMode & 0xF0, 0x40);
  s->menuChannel = -1;
  fx.clear();
  ApplyMenuCommand(*s, 1352, fx);
  ApplyMenuCommand(*s, 1350, fx);
  EXPECT_TRUE(fx.empty());
  EXPECT_FALSE(ApplyMenuCommand(*s, 999, fx));
}

TEST(MonitorMenu, AreaMenuCountAndTextsCutBack) {
  auto s = Fresh();
  s->selChannel = 1;
  s->areaMenuCount = 12;
  std::strcpy(s->areaMenuTexts[0], "Delete");
  std::memset(s->areaMenuTexts[7], 'x', sizeof s->areaMenuTexts[7]);  // unterminated
  const auto menu = BuildAreaMenu(*s);
  ASSERT_EQ(menu.size(), 8u);
  EXPECT_EQ(menu[0].id, 820);
  EXPECT_EQ(menu[0].text, "Delete - C3-A2");
  EXPECT_EQ(menu[7].id, 827);
  EXPECT_EQ(menu[7].text, std::string(128, 'x') + " - C3-A2");
  s->areaMenuCount = 3;
  EXPECT_EQ(BuildAreaMenu(*s).size(), 3u);
}

TEST(Magnification, IndexMappingAndDrag) {
  EXPECT_EQ(MagIndex(8, 1), 16);
  EXPECT_EQ(MagIndex(8, 3), 16);
  EXPECT_EQ(MagIndex(1, 1), 9);
  EXPECT_EQ(MagIndex(2, 3), 8);
  EXPECT_EQ(MagIndex(1, 7), 0);
  EXPECT_EQ(MagIndexMoved(9, 50), 7);
  EXPECT_EQ(MagIndexMoved(9, -24), 9);
  EXPECT_EQ(MagIndexMoved(2, 500), 1);
  EXPECT_EQ(MagIndexMoved(16, -100), 17);
  auto s = Fresh();
  SetMagIndex(*s, 10);
  EXPECT_EQ(s->magNum, 3);
  EXPECT_EQ(s->magDen, 2);
  SetMagIndex(*s, 0);
  EXPECT_EQ(s->magNum * 10 + s->magDen, 11);
  s->menuViewMag = 1;
  for (int index = 1; index <= 17; ++index) {
    SetMagIndex(*s, index);
    EXPECT_EQ(MagIndex(s->magNum, s->magDen), index);
    std::vector<MenuEffect> fx;
    ApplyMenuCommand(*s, 520 - index, fx);
    EXPECT_EQ(MagIndex(s->magNum, s->magDen), index);
    EXPECT_TRUE(FindMenuItem(BuildMainMenu(*s), 520 - index)->checked);
  }
}

}  // namespace
}  // namespace brainwatch
