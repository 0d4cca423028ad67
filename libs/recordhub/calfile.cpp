// Calibration condition files (*.CAL): the calibration table saved as a private-profile file
// and read back, and the save time in local calendar time beyond 2037.
#include "calfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "baseinfo.h"
#include "hub.h"
#include "platform/file.h"
#include "platform/guarded.h"
#include "platform/inifile.h"

namespace recordhub {
namespace {

constexpr const char* kCalSection = "CALINFO";

plat::LocalTime SystemLocal(int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
}

void Line(std::string& out, const char* key, const char* value) {
  out += key;
  out += '=';
  out += value;
  out += "\r\n";
}

void Line(std::string& out, const char* key, int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%i", static_cast<int>(value));
  Line(out, key, text);
}

}  // namespace

plat::LocalTime ConvertLocalTime(uint32_t t, LocalConverter toLocal) {
  if (!toLocal) toLocal = SystemLocal;
  int64_t s = t;
  int y = 0;
  // Whole 28-year steps keep the weekdays and leap years of the calendar, so a time after
  // 2037 converts through one inside the range that every converter takes; 2100 is no leap
  // year and is stepped over by hand.
  if (s >= 4133980800LL) {
    s -= 1262217600LL;
    y = 40;
  }
  if (s >= 4102444800LL) {
    s -= 189302400LL;
    y += 6;
  }
  if (s > 2145916799LL) {
    const int64_t c = (s - 1262304000LL) / 883612800LL;
    s -= c * 883612800LL;
    y += static_cast<int>(28 * c);
  }
  plat::LocalTime lt = toLocal(s);
  lt.year += y;
  return lt;
}

bool SaveCalCondition(const Info& info, const char* path) {
  const plat::LocalTime now = ConvertLocalTime(static_cast<uint32_t>(std::time(nullptr)), nullptr);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04u%02u%02u%02u%02u%02u", unsigned(now.year), unsigned(now.month),
                unsigned(now.day), unsigned(now.hour), unsigned(now.minute), unsigned(now.second));
  std::string text = "[CALINFO]\r\n";
  Line(text, "SaveTime", stamp);
  Line(text, "OrgFile", info.recordingPath);
  const int slots = std::min<int>(info.channelSlots, kChannels);
  Line(text, "CH", slots);
  for (int i = 0; i < slots; ++i) {
    const CalRow& row = info.calRows[i];
    if (row.signalType <= 0) continue;
    char label[sizeof row.label + 1] = {}, unit[sizeof row.unit + 1] = {};
    std::memcpy(label, row.label, sizeof row.label);  // a full field carries no terminator
    std::memcpy(unit, row.unit, sizeof row.unit);
    text += "[CH" + std::to_string(i + 1) + "]\r\n";
    Line(text, "Label", label);
    Line(text, "Unit", unit);
    Line(text, "Signal", row.signalType);
    Line(text, "CalEU", row.calEU);
    Line(text, "CalVU", row.calVU);
    Line(text, "OffsetCAL", row.offsetCal);
    Line(text, "OffsetAD", row.offsetAD);
    Line(text, "CALMode", row.calMode);
  }
  plat::SaveTransaction save(path);
  if (!save.ok()) return false;
  save.Write(text.data(), text.size());
  return save.Commit();
}

bool LoadCalCondition(Info& info, const char* path) {
  char stamp[64] = {};
  plat::IniGetString(kCalSection, "SaveTime", "", stamp, sizeof stamp, path);
  if (std::strlen(stamp) < 5) return false;
  const int32_t rows = static_cast<int32_t>(plat::IniGetInt(kCalSection, "CH", 0, path));
  if (rows <= 0) return false;
  const int end = std::min<int>({rows, info.channelSlots, kChannels});
  for (int i = 0; i < end; ++i) {
    CalRow& row = info.calRows[i];
    const std::string section = "CH" + std::to_string(i + 1);
    const char* s = section.c_str();
    row.signalType = static_cast<int32_t>(plat::IniGetInt(s, "Signal", 0, path));
    if (row.signalType <= 0) {
      row.label[0] = row.unit[0] = 0;
      row.calEU = 50;
      row.calVU = 409;
      row.offsetCal = row.offsetAD = 0;
      row.calMode = 0;
      continue;
    }
    char text[260] = {};
    plat::IniGetString(s, "Label", "", text, sizeof text, path);
    CopyField(row.label, sizeof row.label, text);
    plat::IniGetString(s, "Unit", "", text, sizeof text, path);
    CopyField(row.unit, sizeof row.unit, text);
    row.calEU = static_cast<int32_t>(plat::IniGetInt(s, "CalEU", 0, path));
    row.calVU = static_cast<int32_t>(plat::IniGetInt(s, "CalVU", 0, path));
    row.offsetCal = static_cast<int32_t>(plat::IniGetInt(s, "OffsetCAL", 0, path));
    row.offsetAD = static_cast<int32_t>(plat::IniGetInt(s, "OffsetAD", 0, path));
    row.calMode = static_cast<int16_t>(plat::IniGetInt(s, "CALMode", 0, path));
  }
  return true;
}

namespace {

// A calibration file call of a live instance: 1 when it succeeded; 0 without an instance or a
// path, on a failure or an exception (a failed save keeps the old file).
template <class Call>
int32_t CalFileCall(HRECORDHUB h, const char* path, Call call) {
  Info* info = Lookup(h);
  if (!info || !path) return 0;
  return plat::Guarded(0, [&] { return call(*info, path) ? 1 : 0; });
}

}  // namespace

}  // namespace recordhub

using namespace recordhub;

extern "C" {

int32_t WINAPI RECORDHUBSaveCalCondition(HRECORDHUB h, const char* path) { return CalFileCall(h, path, SaveCalCondition); }

int32_t WINAPI RECORDHUBLoadCalCondition(HRECORDHUB h, const char* path) { return CalFileCall(h, path, LoadCalCondition); }

}  // extern "C"
