// The monitor's popup menus as plain data: the window turns these entries into a Win32
// popup, and the native tests read the same entries for checks, greyed items and texts.
// The menu commands change the state record and answer what the owner must be told.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "state.h"

namespace brainwatch {

struct MenuEntry {
  int id = 0;            // 0 for a separator or a submenu
  std::string text;      // CP932 bytes
  bool separator = false, checked = false, grayed = false;
  std::vector<MenuEntry> sub;  // non-empty for a submenu
};

inline MenuEntry Separator() {
  MenuEntry e;
  e.separator = true;
  return e;
}

// The scale-size menu offered inside the calibration scale.
std::vector<MenuEntry> BuildScaleMenu();
// The main popup for the channel in menuChannel (the caller has done the hit test).
std::vector<MenuEntry> BuildMainMenu(const MonitorState& s);
// The area popup after an area drag: areaMenuTexts [i] + " - " + the selected channel's
// label as items 820 + i. The owner's count is cut back to the eight texts there are.
std::vector<MenuEntry> BuildAreaMenu(const MonitorState& s);
// Finds an item by id anywhere in a menu; nullptr when absent.
const MenuEntry* FindMenuItem(const std::vector<MenuEntry>& menu, int id);

// Magnification index 1..17 (1/10 .. 10/1), 0 for none.
int MagIndex(int32_t num, int32_t den);
// The index moved by a vertical drag of d pixels: 25 pixels a step, down lowers it.
int MagIndexMoved(int index, int d);
// Sets the magnification of an index; any other index sets 1/1.
void SetMagIndex(MonitorState& s, int index);

// One thing the owner or the window is told after a menu command.
struct MenuEffect {
  enum Kind { kNotify, kRedrawBack, kRebuild, kCursorLayer, kEraseCursor } kind;
  int value;  // the BWN_* code for kNotify, the BWM_REBUILD mode for kRebuild
};
// Performs a menu command; answers false for an id this table does not know.
bool ApplyMenuCommand(MonitorState& s, int id, std::vector<MenuEffect>& effects);

}  // namespace brainwatch
