// The event list behind an HMARKLEDGER: its header, items and the view state of the
// two list windows, which live in the list so that a window and its list change together.
#pragma once
#include <cstdint>
#include <vector>

#include "markledger.h"

namespace markledger {

constexpr int32_t kMaxItems = MARKLEDGER_MAX_ITEMS;
constexpr int kTextSize = MARKLEDGER_TEXT_SIZE;
constexpr int kPathSize = MARKLEDGER_PATH_SIZE;
// Row arrays keep room beyond the capacity, as the windows' callers expect.
constexpr int32_t kRowSpare = 250;

constexpr int16_t kKindOwn = 1;
constexpr int16_t kKindDeviceLog = 4;

struct Item {
  int16_t type;
  int16_t code;
  int16_t aux1;
  int16_t aux2;
  int32_t value;
  int32_t time;
  int16_t aux3;
  int16_t aux4;
  char text[kTextSize];
  int16_t analysisSwitch;
  int32_t analysisArea;
  int32_t analysisCount;
  int32_t analysisDelay;
};

// Mouse and scroll state of one list window.
struct LogView {
  int16_t tracking;
  int32_t rowHeight;
  int32_t rowsPerPage;
  int32_t scrollPos;
  int32_t selColumn;
  int32_t selFirst;
  int32_t selLast;
};

// One window's rows: rowItems[r] is the 1-based item number shown in row r, 0 after the last.
struct LogPane {
  int32_t rows;
  int32_t selectedRow;  // 1-based, 0 none
  std::vector<int32_t> rowItems;
  LogView view;

  // The item index shown in 1-based row, or -1.
  int32_t ItemOfRow(int32_t row) const {
    if (row < 1 || row > rows || size_t(row) > rowItems.size()) return -1;
    return rowItems[size_t(row) - 1] - 1;
  }
};

struct List {
  int16_t modified;
  int16_t fileState;
  int16_t fileKind;
  int16_t timeMode;
  int16_t textFilter;
  int16_t analysisMode;
  int16_t topBottom;
  int32_t capacity;
  int32_t count;
  int32_t sampleRate;
  int32_t appended;
  int32_t startTime[6];
  LogPane eventLog;
  LogPane analysisLog;
  char path[kPathSize];
  std::vector<Item> items;  // capacity records, records from count up zero

  bool ValidIndex(int32_t index) const { return index >= 0 && index < count; }
  // Empties the list; path, state, rate and start time stay.
  void ClearItems();
};

// The live list behind a handle, or nullptr for NULL and dead handles.
List* Lock(HMARKLEDGER handle);

// Copies text into an item's text field, cut at a whole character.
void StoreItemText(Item& item, const char* text);
// Fields 1-6 (type, code, value, time, aux3, aux4), numbered alike in the event calls
// (MLITEM_*) and the analysis log's (ANFIELD_*): false for any other field.
bool SetSharedField(Item& it, int field, int32_t value);
// Bits 24-31 of an acquisition-setting value: its kind.
inline int OptionKind(int32_t value) { return int(uint32_t(value) >> 24); }
constexpr int kKindPhotic = 11;
constexpr int kKindHyperventilation = 12;

}  // namespace markledger
