// The channel table's right-button menus as data, and the values they apply to channel records.
#pragma once
#include <cstdint>
#include <vector>

#include "hub.h"

namespace recordhub {

// Kinds of value a menu command carries, and the notification each posts.
enum ChannelValueKind : int {
  kValueShow = 1, kValueSignal, kValueSens, kValueLowCut, kValueHighCut, kValueNotch, kValueColor,
  kValuePolarity
};
int ChannelValueNotification(int kind);  // 30 .. 40; 0 for no kind

struct MenuEntry {
  uint16_t id;       // 0: a separator
  const char* text;
  int32_t value;
  bool checked;
  int submenu;       // general menu: 1 notch frequency, 2 LFF type, 0 a plain item
};

// The menu of a selected column for the channel in the row under the pointer (its signal type).
std::vector<MenuEntry> ChannelColumnMenu(const Info& info, int column, int32_t rowSignalType);
// The general menu (header, empty rows, nothing selected).
std::vector<MenuEntry> ChannelGeneralMenu(const Info& info);
// The kind and value of a column menu command; false for any other id.
bool ChannelMenuValue(int id, int* kind, int32_t* value);

// A value to the selected rows, or with `allOfAnchorType` to every signal channel of the
// anchor row's type; each changed channel's display filter is designed again and the page
// filtered again. False when nothing could be applied (no rows).
bool ApplyChannelValue(Info& info, int kind, int32_t value, bool allOfAnchorType);

}  // namespace recordhub
