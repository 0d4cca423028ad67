// Calibration table rows.
#include "caltable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/mbcs.h"

namespace recordhub {

namespace {

template <typename... A>
std::string Format(const char* format, A... args) {
  char text[64];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

int Slots(bool delay) { return 7 + (delay ? 1 : 0); }

int32_t SlotLeft(int k, bool delay, int32_t L, int32_t R) {
  const int64_t width = static_cast<int64_t>(R) - L - 237;
  return static_cast<int32_t>(L + 238 + k * width / Slots(delay));
}

// A text field that may fill its whole array without a terminator.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

struct ValueItem {
  uint16_t id;
  const char* text;
  int32_t value;
};

constexpr ValueItem kTypeItems[] = {
    {2500, "  OFF   ", 0},  {2502, " Mark1  ", 2},  {2503, " Mark2  ", 3},  {2504, "  EEG   ", 4},
    {2505, "  EOG   ", 5},  {2506, "  EMG   ", 6},  {2507, "  ECG   ", 7},  {2508, "  Resp. ", 8},
    {2509, "  Temp. ", 9},  {2510, "Pressure", 10}, {2511, "  SaO2  ", 11}, {2512, "  Audio ", 12},
    {2513, "  Pulse ", 13}, {2514, "  GSR   ", 14}, {2515, "Position", 15}, {2520, "  EXT   ", 20}};
constexpr ValueItem kSensItems[] = {
    {2500, "   2.0 ", 2000},     {2501, "   5.0 ", 5000},     {2502, "  10.0 ", 10000},  {2503, "  20.0 ", 20000},
    {2504, "  40.0 ", 40000},    {2505, "  50.0 ", 50000},    {2506, " 100.0 ", 100000}, {2507, " 200.0 ", 200000},
    {2508, " 300.0 ", 300000},   {2509, " 400.0 ", 400000},   {2510, " 500.0 ", 500000}, {2511, "1000.0 ", 1000000}};
constexpr ValueItem kModeItems[] = {
    {2500, "  OFF  ", 0}, {2501, " Rect  ", 1}, {2502, " Sine  ", 2}, {2503, "(L-L)/2", 3}, {2504, "  L-L  ", 4}};
constexpr ValueItem kEUItems[] = {{2499, "   0", 0},    {2500, "  10", 10},   {2501, "  20", 20},
                                  {2502, "  30", 30},   {2503, "  40", 40},   {2504, "  50", 50},
                                  {2505, " 100", 100},  {2506, " 200", 200},  {2507, " 500", 500},
                                  {2508, "1000", 1000}};
constexpr ValueItem kVUItems[] = {
    {2499, "     0 ( OFF )", 0},     {2500, "   164 (1/400)", 164},  {2501, "   328 (1/200)", 328},
    {2502, "   655 (1/100)", 655},   {2503, "  1311 (1/50)", 1311},  {2504, "  1638 (1/40)", 1638},
    {2505, "  3276 (1/20)", 3276},   {2506, "  6554 (1/10)", 6554},  {2507, " 13107 (1/5) ", 13107},
    {2508, " 16384 (1/4) ", 16384},  {2509, " 32768 (1/2) ", 32768}, {2510, " 65536 (1/1) ", 65536}};

// Delay items: OFF, then every whole second to 30, stored in ms.
constexpr int kDelaySeconds = 30;
const char* DelayText(int seconds) {
  static char texts[kDelaySeconds + 1][12];
  if (seconds == 0) return "   OFF ";
  std::snprintf(texts[seconds], sizeof texts[seconds], "%3isec ", seconds);
  return texts[seconds];
}

// The menu of a column: its item table, and whether the 0 item (2499) leads it.
struct ColumnMenu {
  const ValueItem* items;
  size_t count;
  bool zeroItem;
};

ColumnMenu MenuOf(int column) {
  switch (column) {
    case kCalType: return {kTypeItems, std::size(kTypeItems), false};
    case kCalSens: return {kSensItems, std::size(kSensItems), false};
    case kCalMode: return {kModeItems, std::size(kModeItems), false};
    case kCalEU: return {kEUItems, std::size(kEUItems), false};
    case kCalOffsetCal: return {kEUItems, std::size(kEUItems), true};
    case kCalVU: return {kVUItems, std::size(kVUItems), false};
    case kCalOffsetAD: return {kVUItems, std::size(kVUItems), true};
    default: return {nullptr, 0, false};
  }
}

void SetCalValue(CalRow& row, int column, int32_t value) {
  switch (column) {
    case kCalType: row.signalType = value; break;
    case kCalSens: row.sensitivity = value; break;
    case kCalMode: row.calMode = static_cast<int16_t>(value); break;
    case kCalEU: row.calEU = value; break;
    case kCalVU: row.calVU = value; break;
    case kCalOffsetCal: row.offsetCal = value; break;
    case kCalOffsetAD: row.offsetAD = value; break;
    case kCalDelay: row.delay = value; break;
    default: break;
  }
}

const char* const kModeTexts[] = {"  OFF  ", " Rect  ", " Sine  ", "(L-L)/2", "  L-L  "};

}  // namespace

Span CalColumnSpan(int column, bool delay, int32_t L, int32_t R) {
  switch (column) {
    case 0: return {L, L + 26};
    case kCalType: return {L + 28, L + 87};
    case kCalRate: return {L + 88, L + 147};
    case kCalLabel: return {L + 148, L + 237};
    default: break;
  }
  if (column < kCalSens || column > kCalColumns || (column == kCalDelay && !delay)) return {0, 0};
  const int k = column - kCalSens;
  return {SlotLeft(k, delay, L, R), SlotLeft(k + 1, delay, L, R) - 1};
}

const char* CalColumnHeader(int column) {
  static const char* const kHeaders[] = {"CH",  "Type", "Rate",       "Label",     "Sens", "CAL Mode",
                                         "EU ", "VU",   "Offset CAL", "Offset AD", "Unit", "Delay"};
  return column >= 0 && column <= kCalColumns ? kHeaders[column] : "";
}

int CalColumnAt(int32_t x, bool delay, int32_t L, int32_t R) {
  if (x >= L + 28 && x < L + 87) return kCalType;
  if (x >= L + 148 && x < L + 237) return kCalLabel;
  for (int k = 0; k < Slots(delay); ++k)
    if (x >= SlotLeft(k, delay, L, R) && x < SlotLeft(k + 1, delay, L, R)) return kCalSens + k;
  return 0;
}

int32_t CalRowLimit(const Info& info) {
  const int32_t e = info.eventChannelFlag ? 1 : 0;
  return std::clamp<int32_t>(info.channelSlots, 0, kChannels - e);
}

const CalRow* CalRowOf(const Info& info, int32_t row) {
  if (row < 1 || row > CalRowLimit(info)) return nullptr;
  return &info.calRows[row - 1 + (info.eventChannelFlag ? 1 : 0)];
}

CalRow* CalRowOf(Info& info, int32_t row) {
  return const_cast<CalRow*>(CalRowOf(static_cast<const Info&>(info), row));
}

bool CalRowSelectable(const Info& info, int32_t row) {
  const CalRow* r = CalRowOf(info, row);
  return r && r->signalType >= 2;
}

Cell CalCell(const CalRow& row, int column, const char* typeName) {
  Cell c;
  if (column >= kCalSens && (row.signalType == 0 || row.signalType == 1)) c.ink = CellInk::kInactive;
  switch (column) {
    case 0: c.fill = CellFill::kHeader; break;
    case kCalType: c.text = typeName ? typeName : ""; break;
    case kCalRate:
      c.fill = CellFill::kReadOnly;
      c.text = Format("%4i", row.rate);
      break;
    case kCalLabel: c.text = FieldText(row.label); break;
    case kCalSens: c.text = Format("%4.1f", row.sensitivity * 0.001); break;
    case kCalMode:
      // A mode the menu never offers is shown as its number, so that it is not mistaken for one.
      c.text = row.calMode >= 0 && row.calMode <= 4 ? std::string(kModeTexts[row.calMode]) : Format("%i", row.calMode);
      break;
    case kCalEU: c.text = Format("%i", row.calEU); break;
    case kCalVU: c.text = Format("%i", row.calVU); break;
    case kCalOffsetCal: c.text = Format("%i", row.offsetCal); break;
    case kCalOffsetAD: c.text = Format("%i", row.offsetAD); break;
    case kCalUnit: c.text = FieldText(row.unit); break;
    case kCalDelay: c.text = row.delay / 1000 == 0 ? std::string("OFF") : Format("%i", row.delay / 1000); break;
    default: break;
  }
  return c;
}

std::vector<MenuEntry> CalValueMenu(int column) {
  std::vector<MenuEntry> menu;
  if (column == kCalDelay) {
    for (int s = 0; s <= kDelaySeconds; ++s)
      menu.push_back({static_cast<uint16_t>(2500 + s), DelayText(s), s * 1000, false, 0});
    return menu;
  }
  const ColumnMenu m = MenuOf(column);
  for (size_t i = 0; i < m.count; ++i)
    if (m.items[i].id != 2499 || m.zeroItem) menu.push_back({m.items[i].id, m.items[i].text, m.items[i].value, false, 0});
  return menu;
}

bool ApplyCalValue(Info& info, int command) {
  const int column = info.calTable.column;
  for (const MenuEntry& e : CalValueMenu(column)) {
    if (e.id != command) continue;
    const TableView& v = info.calTable;
    const int32_t last = std::min(v.selEnd, CalRowLimit(info));
    for (int32_t r = std::max(v.selStart, 1); r <= last; ++r) SetCalValue(*CalRowOf(info, r), column, e.value);
    return true;
  }
  return false;
}

bool CalEditText(const CalRow& row, int column, std::string* text, int32_t* limit) {
  switch (column) {
    case kCalLabel: *text = FieldText(row.label); *limit = 8; return true;
    case kCalSens: *text = Format("%4.1f", row.sensitivity * 0.001); *limit = 6; return true;
    case kCalEU: *text = Format("%i", row.calEU); *limit = 6; return true;
    case kCalVU: *text = Format("%i", row.calVU); *limit = 6; return true;
    case kCalOffsetCal: *text = Format("%i", row.offsetCal); *limit = 6; return true;
    case kCalOffsetAD: *text = Format("%i", row.offsetAD); *limit = 6; return true;
    case kCalUnit: *text = FieldText(row.unit); *limit = 7; return true;
    default: return false;
  }
}

bool CommitCalEdit(Info& info, int column, int32_t row, const char* text) {
  CalRow* r = CalRowOf(info, row);
  if (!r) return false;
  const char* t = text ? text : "";
  switch (column) {
    case kCalLabel: plat::CopyText932(r->label, sizeof r->label, t); return true;
    case kCalUnit: plat::CopyText932(r->unit, sizeof r->unit, t); return true;
    case kCalSens: r->sensitivity = ParseCalSensitivity(t); return true;
    case kCalEU: r->calEU = ParseCalInteger(t); return true;
    case kCalVU: r->calVU = ParseCalInteger(t); return true;
    case kCalOffsetCal: r->offsetCal = ParseCalInteger(t); return true;
    case kCalOffsetAD: r->offsetAD = ParseCalInteger(t); return true;
    default: return false;
  }
}

namespace {

// What a calibration row and its channel hold alike, as (row field, channel field) pairs; the
// texts go through FieldText and are cut to the receiving field.
template <class Row, class Ch, class Move>
void EachCalField(Row& row, Ch& ch, Move move) {
  move(row.signalType, ch.signalType);
  move(row.rate, ch.rate);
  move(row.sensitivity, ch.sensitivity);
  move(row.calEU, ch.calEU);
  move(row.calVU, ch.calVU);
  move(row.offsetCal, ch.euOffset);
  move(row.offsetAD, ch.vuOffset);
  move(row.calMode, ch.calMode);
  move(row.extra, ch.calExtra);
  move(row.delay, ch.delay);
}

template <size_t N, size_t M>
void CopyField(char (&to)[N], const char (&from)[M]) {
  plat::CopyText932(to, sizeof to, FieldText(from).c_str());
}

}  // namespace

void TransferCalRows(Info& info, int direction) {
  if (direction != 0 && direction != 1) return;
  const int n = std::clamp<int>(info.channelSlots, 0, kChannels);
  for (int i = 0; i < n; ++i) {
    Channel& ch = info.channels[i];
    CalRow& row = info.calRows[i];
    if (direction == 0) {
      EachCalField(row, ch, [](auto& r, const auto& c) { r = c; });
      CopyField(row.label, ch.label);
      CopyField(row.unit, ch.unit);
    } else {
      EachCalField(row, ch, [](const auto& r, auto& c) { c = r; });
      CopyField(ch.label, row.label);
      CopyField(ch.unit, row.unit);
    }
  }
}

void MarkCalRows(Info& info, int32_t start, int32_t end) {
  for (CalRow& row : info.calRows) row.extra = 0;
  if (start < 1) return;
  const int32_t last = std::min(std::max(start, end), CalRowLimit(info));
  for (int32_t r = std::min(start, end); r <= last; ++r)
    if (CalRow* row = CalRowOf(info, r)) row->extra = 1;
}

}  // namespace recordhub
