// Channel table menus: every item a row of a table, so that the window only builds and tracks.
#include "chtable_menu.h"

#include <algorithm>

#include "paging.h"
#include "tablecells.h"

namespace recordhub {

namespace {

struct Item {
  uint16_t id;
  const char* text;
  int32_t value;
  int32_t minRate;  // shown when the sample rate is at least this (low cut) or above it (high cut)
};

const Item kShow[] = {{1080, " OFF ", 0, 0}, {1081, " ON  ", 1, 0}};
const Item kSignal[] = {
    {1400, "  OFF   ", 0, 0},  {1402, " Mark1  ", 2, 0},  {1403, " Mark2  ", 3, 0},  {1404, "  EEG   ", 4, 0},
    {1405, "  EOG   ", 5, 0},  {1406, "  EMG   ", 6, 0},  {1407, "  ECG   ", 7, 0},  {1408, "  Resp. ", 8, 0},
    {1409, "  Temp. ", 9, 0},  {1410, "Pressure", 10, 0}, {1411, "  SaO2  ", 11, 0}, {1412, "  Audio ", 12, 0},
    {1413, "  Pulse ", 13, 0}, {1414, "  GSR   ", 14, 0}, {1415, "Position", 15, 0}, {1416, "Analysis", 16, 0},
    {1420, "  EXT   ", 20, 0}};
const Item kSensBio[] = {
    {1354, "   2.0uV/mm", 2000, 0},     {1355, "   5.0uV/mm", 5000, 0},    {1356, "  10.0uV/mm", 10000, 0},
    {1357, "  20.0uV/mm", 20000, 0},    {1358, "  30.0uV/mm", 30000, 0},   {1359, "  40.0uV/mm", 40000, 0},
    {1360, "  50.0uV/mm", 50000, 0},    {1361, " 100.0uV/mm", 100000, 0},  {1362, " 200.0uV/mm", 200000, 0},
    {1363, " 300.0uV/mm", 300000, 0},   {1364, " 400.0uV/mm", 400000, 0},  {1365, " 500.0uV/mm", 500000, 0},
    {1366, "1000.0uV/mm", 1000000, 0},  {1367, "2000.0uV/mm", 2000000, 0}};
const Item kSensOther[] = {
    {1350, "   0.1/mm", 100, 0},       {1351, "   0.2/mm", 200, 0},       {1352, "   0.5/mm", 500, 0},
    {1353, "   1.0/mm", 1000, 0},      {1354, "   2.0/mm", 2000, 0},      {1355, "   5.0/mm", 5000, 0},
    {1356, "  10.0/mm", 10000, 0},     {1357, "  20.0/mm", 20000, 0},     {1358, "  30.0/mm", 30000, 0},
    {1359, "  40.0/mm", 40000, 0},     {1360, "  50.0/mm", 50000, 0},     {1361, " 100.0/mm", 100000, 0},
    {1362, " 200.0/mm", 200000, 0},    {1363, " 300.0/mm", 300000, 0},    {1364, " 400.0/mm", 400000, 0},
    {1365, " 500.0/mm", 500000, 0},    {1366, "1000.0/mm", 1000000, 0},   {1367, "2000.0/mm", 2000000, 0}};
const Item kLowCutHz[] = {
    {1100, "  OFF ", 0, 0},        {1101, "0.015Hz", 15, 0},      {1102, "0.03Hz", 30, 0},
    {1103, "0.05Hz", 50, 0},       {1104, "0.10Hz", 100, 0},      {1105, "0.15Hz", 150, 0},
    {1106, " 0.3Hz", 300, 0},      {1107, " 0.5Hz", 500, 0},      {1108, " 1.0Hz", 1000, 0},
    {1109, " 1.5Hz", 1500, 0},     {1110, " 2.0Hz", 2000, 0},     {1111, " 3.0Hz", 3000, 0},
    {1112, " 5.0Hz", 5000, 0},     {1113, "  10Hz", 10000, 0},    {1114, "  15Hz", 15000, 0},
    {1115, "  20Hz", 20000, 0},    {1116, "  30Hz", 30000, 0},    {1117, "  40Hz", 40000, 1000},
    {1118, "  60Hz", 60000, 1000}, {1119, " 100Hz", 100000, 2000}, {1120, " 150Hz", 150000, 2000},
    {1121, " 200Hz", 200000, 2000}, {1122, " 300Hz", 300000, 2000}, {1123, " 400Hz", 400000, 2000},
    {1124, " 500Hz", 500000, 2000}};
const Item kLowCutTC[] = {
    {1150, "  OFF  ", 0, 0},     {1151, "0.01sec", 15915, 0}, {1152, "0.03sec", 5305, 0}, {1153, "0.05sec", 3183, 0},
    {1154, "0.10sec", 1591, 0},  {1155, "0.30sec", 530, 0},   {1156, "0.50sec", 318, 0},  {1157, "1.00sec", 159, 0},
    {1158, "1.50sec", 106, 0},   {1159, "3.00sec", 53, 0},    {1160, "5.00sec", 31, 0},   {1161, "10.0sec", 15, 0}};
// High cuts: minRate is the rate the sample rate must be above; -1 always.
const Item kHighCut[] = {
    {1200, "  OFF ", 0, -1},        {1201, "  2KHz", 2000000, 4000}, {1202, "  1KHz", 1000000, 2000},
    {1203, " 500Hz", 500000, 1000}, {1204, " 300Hz", 300000, 600},   {1205, " 200Hz", 200000, 400},
    {1206, " 100Hz", 100000, -1},   {1207, "  60Hz", 60000, -1},     {1208, "  40Hz", 40000, -1},
    {1209, "  30Hz", 30000, -1},    {1210, "  20Hz", 20000, -1},     {1211, "  15Hz", 15000, -1},
    {1212, "  10Hz", 10000, -1},    {1213, "   5Hz", 5000, -1},      {1214, "   2Hz", 2000, -1},
    {1215, "   1Hz", 1000, -1},     {1216, " 0.5Hz", 500, -1},       {1217, " 0.2Hz", 200, -1},
    {1218, " 0.1Hz", 100, -1}};
const Item kNotch[] = {{1450, "  OFF ", 0, 0}, {1451, "  ON  ", 1, 0}};
const Item kColorEn[] = {{1500, " --- ", 0, 0},     {1501, " 1:Black ", 1, 0}, {1502, " 2:Blue ", 2, 0},
                         {1503, " 3:Purple ", 3, 0}, {1504, " 4:Red ", 4, 0},  {1505, " 5:Green ", 5, 0},
                         {1506, " 6:Brown ", 6, 0},  {1507, " 7:Orange ", 7, 0}};
const Item kColorJa[] = {{1500, " --- ", 0, 0},  {1501, " 1:黒 ", 1, 0}, {1502, " 2:青 ", 2, 0},
                         {1503, " 3:紫 ", 3, 0}, {1504, " 4:赤 ", 4, 0}, {1505, " 5:緑 ", 5, 0},
                         {1506, " 6:茶 ", 6, 0}, {1507, " 7:橙 ", 7, 0}};
const Item kPolarity[] = {{1460, "  +  ", 1, 0}, {1461, "  -  ", -1, 0}};

struct KindTable {
  int kind;
  const Item* items;
  size_t count;
};
template <size_t N>
constexpr KindTable K(int kind, const Item (&items)[N]) { return {kind, items, N}; }

// Command ids to values: the Sens tables share ids and values, so either answers.
const KindTable kCommandTables[] = {
    K(kValueShow, kShow),       K(kValueSignal, kSignal),  K(kValueSens, kSensOther), K(kValueLowCut, kLowCutHz),
    K(kValueLowCut, kLowCutTC), K(kValueHighCut, kHighCut), K(kValueNotch, kNotch),  K(kValueColor, kColorEn),
    K(kValuePolarity, kPolarity)};

template <size_t N>
void Append(std::vector<MenuEntry>& out, const Item (&items)[N], bool keep(const Item&, int32_t), int32_t rate) {
  for (const Item& it : items)
    if (keep(it, rate)) out.push_back({it.id, it.text, it.value, false, 0});
}

bool Always(const Item&, int32_t) { return true; }
bool RateAtLeast(const Item& it, int32_t rate) { return rate >= it.minRate; }
bool RateAbove(const Item& it, int32_t rate) { return it.minRate < 0 || rate > it.minRate; }

}  // namespace

int ChannelValueNotification(int kind) {
  static const int kCodes[] = {0, 30, 31, 32, 33, 34, 35, 40, 38};
  return kind >= 1 && kind <= 8 ? kCodes[kind] : 0;
}

std::vector<MenuEntry> ChannelColumnMenu(const Info& info, int column, int32_t rowSignalType) {
  std::vector<MenuEntry> m;
  const bool df = info.digitalFilter != 0;
  const int32_t rate = info.baseRate;
  switch (column) {
    case kColShow: Append(m, kShow, Always, 0); break;
    case kColSignal: Append(m, kSignal, Always, 0); break;
    case kColSens:
      if (rowSignalType >= 4 && rowSignalType <= 7) Append(m, kSensBio, Always, 0);
      else Append(m, kSensOther, Always, 0);
      break;
    case kColLowCut:
      if (!df) break;
      if (info.showTC) Append(m, kLowCutTC, Always, 0);
      else Append(m, kLowCutHz, RateAtLeast, rate);
      break;
    case kColHighCut:
      if (df) Append(m, kHighCut, RateAbove, rate);
      break;
    case kColNotch:
      if (df) Append(m, kNotch, Always, 0);
      break;
    case kColColor:
      if (!info.colorSwitch) break;
      if (info.language == 0) Append(m, kColorEn, Always, 0);
      else Append(m, kColorJa, Always, 0);
      break;
    case kColPolarity:
      if (info.polaritySwitch) Append(m, kPolarity, Always, 0);
      break;
    default: break;  // Label and Unit take no menu value
  }
  return m;
}

std::vector<MenuEntry> ChannelGeneralMenu(const Info& info) {
  const int32_t mains = info.mainsFrequency;
  return {
      {1480, " -- ", 0, mains == 0, 1},
      {1481, " 50Hz", 50, mains == 50, 1},
      {1482, " 60Hz", 60, mains == 60, 1},
      {1490, " Frequency(Hz) ", 0, info.showTC == 0, 2},
      {1491, "   TC (sec)", 1, info.showTC != 0, 2},
      {0, nullptr, 0, false, 0},
      {1511, "Show Color Setup", 0, info.colorSwitch != 0, 0},
      {1510, "Show Polarity Setup", 0, info.polaritySwitch != 0, 0},
      {1512, "Show Unit Setup", 0, info.unitSwitch != 0, 0},
  };
}

bool ChannelMenuValue(int id, int* kind, int32_t* value) {
  for (const KindTable& t : kCommandTables)
    for (size_t i = 0; i < t.count; ++i)
      if (t.items[i].id == id) {
        *kind = t.kind;
        *value = t.items[i].value;
        return true;
      }
  return false;
}

namespace {

void SetValue(Channel& ch, int kind, int32_t value) {
  switch (kind) {
    case kValueShow: ch.show = static_cast<int16_t>(value); break;
    case kValueSignal: ch.signalType = value; break;
    case kValueSens: ch.sensitivity = value; break;
    case kValueLowCut: ch.dispLowCut = value; break;
    case kValueHighCut: ch.dispHighCut = value; break;
    case kValueNotch:
      // A notch is only offered to channels fast enough to carry the mains frequency.
      if (ch.rate > 100) ch.dispNotch = value;
      break;
    case kValueColor: ch.colour = value; break;
    case kValuePolarity: ch.polarity = value; break;
    default: break;
  }
}

}  // namespace

bool ApplyChannelValue(Info& info, int kind, int32_t value, bool allOfAnchorType) {
  const int32_t e = info.eventChannelFlag ? 1 : 0;
  const int32_t rows = std::clamp<int32_t>(info.signalChannelCount, 0, kChannels - e);
  const TableView& v = info.channelTable;
  bool any = false;
  if (allOfAnchorType) {
    if (v.anchor < 1 || v.anchor > rows) return false;
    const int32_t type = info.channels[v.anchor - 1 + e].signalType;
    for (int32_t r = e; r < e + rows; ++r) {
      if (info.channels[r].signalType != type) continue;
      SetValue(info.channels[r], kind, value);
      SetupDisplayFilter(info, r);
      any = true;
    }
  } else {
    // Only rows that hold a signal channel: a stale selection never reaches past the records.
    const int32_t first = std::max(v.selStart, 1), last = std::min(v.selEnd, rows);
    for (int32_t row = first; row <= last; ++row) {
      SetValue(info.channels[row - 1 + e], kind, value);
      SetupDisplayFilter(info, row - 1 + e);
      any = true;
    }
  }
  if (any) FilterAllChannels(info);
  return any;
}

}  // namespace recordhub
