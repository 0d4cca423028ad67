// Any bytes as a report table's text, walked into columns and rows that the first bytes choose
// (a layout file may hold any numbers): every cell must land on a column that exists.
#include <cstdint>
#include <cstring>
#include <vector>

#include "plugins/sleepscorer/reportlayout.h"

using namespace sleepscorer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const size_t columns = data[0] % 12;
  const int32_t divisor = static_cast<int8_t>(data[1]);
  ReportRect area{static_cast<int8_t>(data[2]) * 1000, static_cast<int8_t>(data[3]) * 100000,
                  static_cast<int8_t>(data[4]) * 1000, static_cast<int8_t>(data[5]) * 100000};
  std::vector<int32_t> xs;
  for (size_t i = 0; i < columns; ++i) xs.push_back(int32_t(i) * 97 - 300);
  const char* text = reinterpret_cast<const char*>(data + 6);
  const size_t length = size - 6;
  ReportSteps steps;
  WalkReportTable(text, length, area, divisor, xs, steps);
  for (const ReportStep& s : steps) {
    bool known = false;
    for (int32_t x : xs) known = known || x == s.x;
    if (!known || s.text.empty() || s.text.size() >= 255) __builtin_trap();
  }
  // The same text as both tables of a page whose keys come from the first bytes.
  const ReportKeyReader keys = [&](const char* key, ReportRect& out) {
    out = area;
    return std::strncmp(key, "TablePos", 8) == 0 ? int(data[0] & 3) + 1 : int(data[1] & 7);
  };
  const std::string copy(text, length);
  PlanSleepReportTable(keys, copy, divisor, steps);
  PlanTopicReportTable(keys, true, copy, divisor, steps);
  return 0;
}
