/*
 * Builds the popup menus as trees of entries from the monitor state, and carries out the command
 * that the user picks. The command id ties the two sides together: a builder adds a table index to
 * a base id, and ApplyMenuCommand subtracts the base to reach the same row. The tables, texts and
 * id ranges therefore have to change together. Builders leave the state alone; ApplyMenuCommand
 * writes it and appends effects that the caller still has to carry out.
 */
#include "menu.h"

#include <algorithm>
#include <cstring>

namespace brainwatch {
namespace {

// Row k belongs to id 1351 + k and holds 1000 times the figure in the menu text, so "20.0/mm" is
// 20000.
constexpr int32_t kSensSteps[15] = {1000,   2000,   5000,   10000,  20000,  30000,  40000,  50000,
                                    100000, 200000, 300000, 400000, 500000, 1000000, 2000000};
// Row k belongs to id 1400 + k, and 0 is OFF. Rows without a text, such as 5, stay in the table so
// that the later ids keep their values.
constexpr int32_t kAmpGrid[21] = {0,  5,  10,  20,  30,  40,  50,  60,  70,   75,  80,
                                  100, 120, 150, 200, 250, 300, 400, 500, 1000, 2000};
constexpr int32_t kPageSpans[9] = {5, 10, 20, 30, 60, 120, 180, 240, 300};
// Runs parallel to kDivisions. The ids skip 702, so an id cannot be turned into a row by one
// subtraction.
constexpr int kDivisionIds[5] = {700, 701, 703, 704, 705};
constexpr int32_t kDivisions[5] = {4, 5, 10, 20, 30};
// Magnification of index 1..17, rising.
constexpr int32_t kMagNum[18] = {1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 3, 2, 3, 4, 5, 6, 8, 10};
// Pairs with kMagNum and must stay the inverse of MagIndex: row 8 is 2/3, row 9 is 1/1 and row 10
// is 3/2. Row 0 is a filler that SetMagIndex does not reach.
constexpr int32_t kMagDen[18] = {1, 10, 8, 6, 5, 4, 3, 2, 3, 1, 2, 1, 1, 1, 1, 1, 1, 1};

// The text is copied into the entry, so callers may pass c_str() of a temporary string.
MenuEntry Item(int id, const char* text, bool checked = false) {
  MenuEntry e;
  e.id = id;
  e.text = text;
  e.checked = checked;
  return e;
}
// The id stays 0. Until a child is added, the entry has nothing that sets it apart from an item
// with id 0.
MenuEntry Submenu(std::string text) {
  MenuEntry e;
  e.text = std::move(text);
  return e;
}

// Signal types 4 to 7 get the menu texts in uV; the others get plain numbers.
bool Electro(uint16_t type) { return type >= 4 && type <= 7; }

// English and Japanese text of each main entry.
struct Words {
  const char* en;
  const char* ja;
};
const char* Say(const MonitorState& s, Words w) { return s.language ? w.ja : w.en; }

const Words kManualEvent{"Set Manual Event", "ﾏﾆｭﾙｲﾍﾞﾝﾄを追加"};
const Words kChannelSens{"Channel Sens - ", "ﾁｬﾈﾙ表示感度 - "};
const Words kAmpGridText{"Amp Grid - ", "振幅罫線値 - "};
// The row is the cursorMode value and also the offset from id 1010.
const Words kCursors[5] = {{"OFF cursor", "OFF ｶｰｿﾙ"},
                           {"Point cursor", "ﾎﾟｲﾝﾄ ｶｰｿﾙ"},
                           {"Zoom cursor", "ｽﾞｰﾑ ｶｰｿﾙ"},
                           {"Area cursor", "領域 ｶｰｿﾙ"},
                           {"%TIME cursor", "%TIME計測 ｶｰｿﾙ"}};
const Words kCalibration{"Calibration Scale", "計測ｽｹｰﾙの表示"};
const Words kCursorValue{"Cursor Value", "ｶｰｿﾙ値表示"};
const Words kClipcopy{"Clipcopy Image", "ｲﾒｰｼﾞのｸﾘｯﾌﾟﾎﾞｰﾄﾞｺﾋﾟｰ"};
const Words kPageTime{"Page Time", "ﾍﾟｰｼﾞ表示時間"};
const Words kValueDivision{"Value Division", "ﾁｬﾈﾙ数値表示の分割値"};
const Words kValueMode{"Channel Value Mode - ", "ﾁｬﾈﾙ数値表示モード - "};
const Words kLevelMode{"Channel Level Measure Mode", "ﾁｬﾈﾙ数値レベル計測モード"};
const Words kLevelSetup{"Channel Level Setup..", "チャネル数値レベル設定.."};
const Words kSetBaseline{"Set Baseline - ", "ベースライン設定  - "};
const Words kClearBaseline{"Clear Baseline - ", "ベースラインクリア - "};
const Words kSetBaselineAll{"Set Baseline (ALL)", "ベースライン設定(ALL)"};
const Words kClearBaselineAll{"Clear Baseline (ALL)", "ベースラインクリア(ALL)"};
const Words kViewMag{"View Mag", "表示Mag変更"};
const Words kAutoGain{" Auto Gain Control ", " オート表示Gain機能 "};
const Words kPositionReset{" Position Reset ", " 波形表示ポジションのリセット "};

// The uV list has no text for the 1.0 step, and the loop skips that row while k still counts on.
// "2.0" is thus id 1352 in both lists. A sensitivity that equals no step leaves the whole list
// unchecked.
MenuEntry SensMenu(const MonitorState& s, const MonitorChannel& c) {
  static const char* const kPlain[15] = {"   1.0/mm", "   2.0/mm", "   5.0/mm", "  10.0/mm", "  20.0/mm",
                                         "  30.0/mm", "  40.0/mm", "  50.0/mm", " 100.0/mm", " 200.0/mm",
                                         " 300.0/mm", " 400.0/mm", " 500.0/mm", "1000.0/mm", "2000.0/mm"};
  static const char* const kMicro[15] = {nullptr,       "   2.0uV/mm", "   5.0uV/mm", "  10.0uV/mm",
                                         "  20.0uV/mm", "  30.0uV/mm", "  40.0uV/mm", "  50.0uV/mm",
                                         " 100.0uV/mm", " 200.0uV/mm", " 300.0uV/mm", " 400.0uV/mm",
                                         " 500.0uV/mm", "1000.0uV/mm", "2000.0uV/mm"};
  MenuEntry m = Submenu(std::string(Say(s, kChannelSens)) + c.label);
  // Under auto gain a channel with a type word cannot have its sensitivity picked by hand.
  m.grayed = s.autoGain && c.typeWord != 0;
  m.sub.push_back(Item(1350, "   OFF     "));
  m.sub.push_back(Separator());
  const bool micro = Electro(c.signalType);
  for (int k = 0; k < 15; ++k) {
    const char* text = micro ? kMicro[k] : kPlain[k];
    if (text) m.sub.push_back(Item(1351 + k, text, c.sens == kSensSteps[k]));
  }
  return m;
}

// Works like SensMenu, with null texts as gaps: 5 is offered in neither list, and 75 only in uV.
MenuEntry AmpGridMenu(const MonitorState& s, const MonitorChannel& c) {
  static const char* const kPlain[21] = {"  OFF",  nullptr, "  10.0", "  20.0", "  30.0", "  40.0", "  50.0",
                                         "  60.0", "  70.0", nullptr,  "  80.0", " 100.0", " 120.0", " 150.0",
                                         " 200.0", " 250.0", " 300.0", " 400.0", " 500.0", "1000.0", "2000.0"};
  static const char* const kMicro[21] = {"  OFF",    nullptr,    "  10.0uV", "  20.0uV", "  30.0uV", "  40.0uV",
                                         "  50.0uV", "  60.0uV", "  70.0uV", "  75.0uV", "  80.0uV", " 100.0uV",
                                         " 120.0uV", " 150.0uV", " 200.0uV", " 250.0uV", " 300.0uV", " 400.0uV",
                                         " 500.0uV", "1000.0uV", "2000.0uV"};
  MenuEntry m = Submenu(std::string(Say(s, kAmpGridText)) + c.label);
  const bool micro = Electro(c.signalType);
  for (int k = 0; k < 21; ++k) {
    const char* text = micro ? kMicro[k] : kPlain[k];
    if (text) m.sub.push_back(Item(1400 + k, text, c.ampGrid == kAmpGrid[k]));
  }
  return m;
}

// Gives nullptr when menuChannel lies outside the used channels. Otherwise the pointer leads into
// the state itself and lives no longer than it.
const MonitorChannel* MenuChannel(const MonitorState& s) {
  if (s.menuChannel < 0 || s.menuChannel >= UsedChannels(s)) return nullptr;
  return &s.channels[s.menuChannel];
}

}  // namespace

// The rows must keep step with ApplyMenuCommand, which computes the time from the id and looks up
// the amplitude in its own table.
std::vector<MenuEntry> BuildScaleMenu() {
  static const char* const kTimes[4] = {" 0.25sec ", " 0.50sec ", " 0.75sec ", " 1.00sec "};
  static const char* const kAmps[9] = {"  20uV ", "  25uV ", "  50uV ", "  75uV ", " 100uV ",
                                       " 120uV ", " 150uV ", " 200uV ", " 250uV "};
  std::vector<MenuEntry> m;
  for (int k = 0; k < 4; ++k) m.push_back(Item(1050 + k, kTimes[k]));
  m.push_back(Separator());
  for (int k = 0; k < 9; ++k) m.push_back(Item(1070 + k, kAmps[k]));
  return m;
}

// Each section depends on its own flag in the state and brings its own separators, some before and
// some after it. With all sections off the result is empty.
std::vector<MenuEntry> BuildMainMenu(const MonitorState& s) {
  std::vector<MenuEntry> m;
  if (s.menuManualEvent && s.markChannels > 0) {
    m.push_back(Item(811, Say(s, kManualEvent)));
    m.push_back(Separator());
  }
  const MonitorChannel* ch = MenuChannel(s);
  // A hidden channel counts as no channel here, which drops the sensitivity, amplitude grid, value
  // mode and single-channel baseline entries.
  const MonitorChannel* shown = ch && ch->shown ? ch : nullptr;
  if (s.menuChannelSens && shown) {
    m.push_back(SensMenu(s, *shown));
    m.push_back(Separator());
  }
  if (s.menuAmpGrid && shown) {
    m.push_back(AmpGridMenu(s, *shown));
    m.push_back(Separator());
  }
  if (s.menuCursors) {
    // The fifth mode, the %TIME cursor, is offered only together with the calibration scale.
    const int modes = s.menuCalibration ? 5 : 4;
    for (int k = 0; k < modes; ++k) m.push_back(Item(1010 + k, Say(s, kCursors[k]), s.cursorMode == k));
  }
  if (s.menuCalibration) {
    m.push_back(Separator());
    m.push_back(Item(1030, Say(s, kCalibration), s.showFixScale != 0));
  }
  if (s.cursorValueOffered) {
    m.push_back(Separator());
    m.push_back(Item(1020, Say(s, kCursorValue), s.cursorValueShown != 0));
  }
  if (s.menuClipcopy) {
    m.push_back(Separator());
    m.push_back(Item(1000, Say(s, kClipcopy)));
  }
  if (s.menuPageTime) {
    static const char* const kTexts[9] = {"  5sec ", " 10sec ", " 20sec ", " 30sec ", " 60sec ",
                                          "  2min ", "  3min ", "  4min ", "  5min "};
    MenuEntry page = Submenu(Say(s, kPageTime));
    // The check follows pageSpanSec, while the command writes requestedPageSpanSec, so picking a
    // row does not by itself move the check.
    for (int k = 0; k < 9; ++k) page.sub.push_back(Item(600 + k, kTexts[k], s.pageSpanSec == kPageSpans[k]));
    m.push_back(page);
    m.push_back(Separator());
  }
  if (s.menuValueDivision) {
    static const char* const kTexts[5] = {"  4div ", "  5div ", " 10div ", " 20div ", " 30div "};
    MenuEntry div = Submenu(Say(s, kValueDivision));
    // A flag value of 1 offers four divisions; 2 or more adds the 30 division row.
    const int count = s.menuValueDivision >= 2 ? 5 : 4;
    for (int k = 0; k < count; ++k)
      div.sub.push_back(Item(kDivisionIds[k], kTexts[k], s.valueDivision == kDivisions[k]));
    if (s.menuValueMode && shown) {
      static const char* const kModes[7] = {" OFF ", " Mean ", "Abs Mean", " Min ", " Max ", " P-P ", " POS "};
      MenuEntry mode = Submenu(std::string(Say(s, kValueMode)) + shown->label);
      // Bits 4 to 7 of valueMode hold the mode: 0x23 gives 2 and checks "Abs Mean". From 0x70 up
      // in the low byte, no row is checked.
      const bool checkable = (shown->valueMode & 0xFF) < 0x70;
      const int current = (shown->valueMode >> 4) & 0xF;
      // Only signal type 15 gets the seventh mode, POS.
      const int modes = shown->signalType == 15 ? 7 : 6;
      for (int k = 0; k < modes; ++k) mode.sub.push_back(Item(750 + k, kModes[k], checkable && current == k));
      if (s.menuLevelMeasure) {
        static const char* const kLevels[4] = {" OFF ", " Upper Level ", " Lower Level ", " Up/Low Level "};
        MenuEntry level = Submenu(Say(s, kLevelMode));
        // The stored mode is one above the row, so OFF is 1, and a stored 0 leaves all four rows
        // unchecked.
        for (int k = 0; k < 4; ++k) level.sub.push_back(Item(760 + k, kLevels[k], shown->levelMeasureMode == k + 1));
        mode.sub.push_back(level);
        mode.sub.push_back(Item(802, Say(s, kLevelSetup)));
      }
      div.sub.push_back(mode);
    }
    m.push_back(div);
  }
  // Value 1 offers set and clear for the shown channel, if that channel allows it. Value 2 offers
  // them for all channels, where setting also needs an active cursor mode but clearing does not.
  if (s.menuBaseline == 1 && shown && shown->baselineMenu) {
    m.push_back(Item(780, (std::string(Say(s, kSetBaseline)) + shown->label).c_str()));
    m.push_back(Item(781, (std::string(Say(s, kClearBaseline)) + shown->label).c_str()));
  } else if (s.menuBaseline == 2) {
    if (s.cursorMode != 0) m.push_back(Item(782, Say(s, kSetBaselineAll)));
    m.push_back(Item(783, Say(s, kClearBaselineAll)));
  }
  if (s.menuViewMag) {
    static const char* const kTexts[17] = {"  10  ", "   8  ", "   6  ", "   5  ", "   4  ", "   3  ",
                                           "   2  ", "  1.5 ", "   1  ", "  2/3 ", "  1/2 ", "  1/3 ",
                                           "  1/4 ", "  1/5 ", "  1/6 ", "  1/8 ", "  1/10"};
    MenuEntry mag = Submenu(Say(s, kViewMag));
    const int index = MagIndex(s.magNum, s.magDen);
    // Rows run from 10 down to 1/10 while the index rises, hence the mirrored id. For 3/2 the
    // index is 10, the id 510 and the row "1.5". A ratio outside the table has index 0 and checks
    // nothing.
    for (int k = 0; k < 17; ++k) mag.sub.push_back(Item(503 + k, kTexts[k], index != 0 && 520 - index == 503 + k));
    m.push_back(mag);
  }
  // Auto gain is offered as soon as one used channel has a type word.
  bool typed = false;
  for (int i = 0; i < UsedChannels(s); ++i) typed = typed || s.channels[i].typeWord != 0;
  if (typed) {
    m.push_back(Separator());
    m.push_back(Item(800, Say(s, kAutoGain), s.autoGain != 0));
  }
  if (s.positionAdjust) m.push_back(Item(801, Say(s, kPositionReset)));
  return m;
}

// A selected channel out of range gives an empty label, so the item ends after the dash. A count
// of 0 gives an empty menu.
std::vector<MenuEntry> BuildAreaMenu(const MonitorState& s) {
  std::vector<MenuEntry> m;
  const int count = std::min<int>(s.areaMenuCount, 8);
  const char* label = (s.selChannel >= 0 && s.selChannel < kChannels) ? s.channels[s.selChannel].label : "";
  for (int i = 0; i < count; ++i) {
    // Each text is read no further than its field, terminated or not.
    const char* text = s.areaMenuTexts[i];
    std::string item(text, strnlen(text, sizeof s.areaMenuTexts[i]));
    m.push_back(Item(820 + i, (item + " - " + label).c_str()));
  }
  return m;
}

// Searches depth first and returns the first match. Separators and submenu headings are passed
// over, so their id of 0 is not found. The pointer leads into the given menu and is valid only
// while that menu is unchanged.
const MenuEntry* FindMenuItem(const std::vector<MenuEntry>& menu, int id) {
  for (const MenuEntry& e : menu) {
    if (!e.separator && e.sub.empty() && e.id == id) return &e;
    if (const MenuEntry* found = FindMenuItem(e.sub, id)) return found;
  }
  return nullptr;
}

// The ratio is compared as it stands and not reduced first: 1/1 gives 9, but 2/2 gives 0.
int MagIndex(int32_t num, int32_t den) {
  if (num == 1) {
    switch (den) {
      case 10: return 1;
      case 8: return 2;
      case 6: return 3;
      case 5: return 4;
      case 4: return 5;
      case 3: return 6;
      case 2: return 7;
      case 1: return 9;
      default: return 0;
    }
  }
  if (num == 2) return den == 3 ? 8 : den == 1 ? 11 : 0;
  if (num == 3) return den == 2 ? 10 : den == 1 ? 12 : 0;
  // In the tables these numerators occur only over 1, so the numerator alone decides.
  switch (num) {
    case 4: return 13;
    case 5: return 14;
    case 6: return 15;
    case 8: return 16;
    case 10: return 17;
    default: return 0;
  }
}

// The division drops part steps: from index 9, a drag of 60 gives 7, one of -60 gives 11, and one
// of 24 leaves 9. The result is held to 1..17, except that a drag of 0 returns the index as it
// came, even 0.
int MagIndexMoved(int index, int d) {
  if (d == 0) return index;
  const int step = (d < 0 ? -d : d) / 25;
  int moved = d > 0 ? index - step : index + step;
  if (moved < 1) moved = 1;
  if (moved > 17) moved = 17;
  return moved;
}

// The 0 that MagIndex gives for an unknown ratio may be passed in directly and becomes 1/1.
void SetMagIndex(MonitorState& s, int index) {
  if (index < 1 || index > 17) index = 9;
  s.magNum = kMagNum[index];
  s.magDen = kMagDen[index];
}

// Effects are added behind those already in the list, and their order is part of the answer. By
// the time the caller sees them, the state changes are complete. A known channel command returns
// true even when there is no valid menu channel, in which case it changes nothing.
bool ApplyMenuCommand(MonitorState& s, int id, std::vector<MenuEffect>& fx) {
  auto notify = [&](int code) { fx.push_back({MenuEffect::kNotify, code}); };
  // Only the range is checked here, not whether the channel is shown, so a hidden channel can
  // still be changed by its id.
  MonitorChannel* ch = (s.menuChannel >= 0 && s.menuChannel < UsedChannels(s)) ? &s.channels[s.menuChannel] : nullptr;
  if (id >= 503 && id <= 519) {
    // Undoes the mirrored numbering of the menu: 503 gives index 17 (10/1) and 519 gives index 1
    // (1/10).
    SetMagIndex(s, 520 - id);
    fx.push_back({MenuEffect::kRedrawBack, 0});
    notify(11);
  } else if (id >= 600 && id <= 608) {
    s.requestedPageSpanSec = kPageSpans[id - 600];
    notify(13);
  } else if (id == 700 || id == 701 || (id >= 703 && id <= 705)) {
    // From 703 on, the gap at 702 shifts the row by one: 703 gives row 2, which is 10 divisions.
    s.valueDivision = kDivisions[id == 700 ? 0 : id == 701 ? 1 : id - 701];
    // Code 13 also announces a page time choice. Setting the request to the present span keeps an
    // older request from going out with it.
    s.requestedPageSpanSec = s.pageSpanSec;
    notify(13);
  } else if (id >= 750 && id <= 756) {
    if (ch) {
      // Replaces bits 4 to 7 and keeps the rest: 0x0123 with id 754 becomes 0x0143.
      ch->valueMode = static_cast<uint16_t>((ch->valueMode & ~0xF0u) | ((id - 750) << 4));
      notify(17);
    }
  } else if (id >= 760 && id <= 763) {
    // Stores 1 to 4, the values that the menu's check compares with. No effect is added.
    if (ch) ch->levelMeasureMode = static_cast<uint16_t>(id - 759);
  } else if (id == 780) {
    if (ch) notify(18);
  } else if (id == 781) {
    if (ch) {
      // Clearing one channel is done here before the owner is told. Setting a baseline, and both
      // commands for all channels, only notify and leave the baselines as they are.
      ch->baseline = 0;
      notify(81);
    }
  } else if (id == 782 || id == 783) {
    notify(id == 782 ? 83 : 84);
  } else if (id == 800) {
    // Works as a switch: 0 becomes 1, and a higher count falls back to 0. Switching off restores
    // the sensitivity last picked in the menu, so a channel set to 20000 and since moved to 50000
    // returns to 20000. Channels without a positive copy keep their present value.
    ++s.autoGain;
    if (s.autoGain == 1) {
      notify(13);
    } else {
      s.autoGain = 0;
      for (int i = 0; i < UsedChannels(s); ++i)
        if (s.channels[i].sensCopy > 0) s.channels[i].sens = s.channels[i].sensCopy;
      notify(14);
    }
  } else if (id == 801) {
    // Resets all used channels, not just the one under the menu.
    for (int i = 0; i < UsedChannels(s); ++i) s.channels[i].offsetY = s.channels[i].labelOffsetY = 0;
    fx.push_back({MenuEffect::kRebuild, 5});
    notify(13);
  } else if (id == 802) {
    notify(82);
  } else if (id == 811) {
    notify(95);
  } else if (id == 1000) {
    notify(16);
  } else if (id >= 1010 && id <= 1014) {
    fx.push_back({MenuEffect::kEraseCursor, 0});
    s.cursorMode = static_cast<uint16_t>(id - 1010);
    // With cursor mode 0 the cursor layer is still needed while the calibration scale is shown.
    if (s.cursorMode != 0 || s.showFixScale) {
      s.cursorPlaced = 1;
      fx.push_back({MenuEffect::kCursorLayer, 0});
    } else {
      s.cursorPlaced = 0;
    }
    notify(10);
  } else if (id == 1020) {
    // Adds no effect, so the caller gets true and an unchanged list.
    s.cursorValueShown = s.cursorValueShown ? 0 : 1;
  } else if (id == 1030) {
    fx.push_back({MenuEffect::kEraseCursor, 0});
    s.cursorPlaced = 1;
    s.showFixScale = s.showFixScale ? 0 : 1;
    // Tests the scale flag after it was flipped. Switching the scale off with no cursor mode
    // therefore leaves just the erase.
    if (s.showFixScale || s.cursorMode) fx.push_back({MenuEffect::kCursorLayer, 0});
  } else if (id >= 1050 && id <= 1053) {
    // Counting from 1049 makes id 1050 give 250 ms and 1053 give 1000 ms.
    s.fixScaleTimeMs = 250 * (id - 1049);
    s.cursorPlaced = 1;
    fx.push_back({MenuEffect::kCursorLayer, 0});
  } else if (id >= 1070 && id <= 1078) {
    // Must match the order of the amplitude texts in BuildScaleMenu.
    static constexpr int32_t kAmps[9] = {20, 25, 50, 75, 100, 120, 150, 200, 250};
    s.fixScaleAmpUv = kAmps[id - 1070];
    s.cursorPlaced = 1;
    fx.push_back({MenuEffect::kCursorLayer, 0});
  } else if (id == 1350) {
    // OFF leaves the stored sensitivity alone and only tells the owner.
    if (ch) notify(80);
  } else if (id >= 1351 && id <= 1365) {
    if (ch) {
      // The copy is what switching auto gain off goes back to, so both fields are written
      // together.
      ch->sens = ch->sensCopy = kSensSteps[id - 1351];
      notify(14);
    }
  } else if (id >= 1400 && id <= 1420) {
    if (ch) {
      // Ids of rows without a menu text work too: 1401 sets 5.
      ch->ampGrid = kAmpGrid[id - 1400];
      notify(19);
    }
  } else {
    // Neither the state nor the effect list has been touched at this point.
    return false;
  }
  return true;
}

}  // namespace brainwatch
