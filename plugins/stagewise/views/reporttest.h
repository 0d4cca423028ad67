// The report tests' hypnogram: a night written as one character per epoch ('.' not scored,
// W, R, 1-4, M, r for S1REM, A for AD), with what the reports write back to it.
#pragma once
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "plugins/stagewise/engine/nullhypno.h"
#include "sleepchart.h"
#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise_test {

// A character outside the list becomes 0, the same as '.', so a typo in a night string reads as an
// unscored epoch and raises no error.
inline uint16_t CodeOf(char c) {
  switch (c) {
    case 'W': return 1;
    case 'R': return 2;
    case '1': return 3;
    case '2': return 4;
    case '3': return 5;
    case '4': return 6;
    case 'M': return 7;
    case 'r': return 8;
    case 'A': return 9;
    default: return 0;
  }
}

inline std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The getters answer from containers the test fills, with 0 for a missing entry, and the other
// calls record what they were given. No report value is worked out from codes, so a test must set
// the stage counts itself.
class FakeNight : public stagewise::NullHypno {
 public:
  explicit FakeNight(const std::string& night = "") {
    for (char c : night) codes.push_back(CodeOf(c));
  }
  std::vector<uint16_t> codes;
  std::map<int32_t, int32_t> marks;  // HYPREPORT_SLEEPONSET / OFFSET written back
  std::map<int32_t, std::string> texts;
  std::map<std::pair<int32_t, int32_t>, int32_t> report;  // (index, item) -> value
  std::map<int32_t, std::pair<int32_t, int32_t>> areas;   // area -> first, last asked for
  std::map<std::pair<int32_t, int32_t>, int32_t> areaStages;  // (area, stage index) -> epochs
  std::map<int32_t, int32_t> areaCounts;
  int32_t info[64] = {};
  // The six start time parts sit in info[50] to info[55], beyond the 0-49 that other items may
  // read, so the two cannot collide.
  int32_t GetInfo(int32_t item, int32_t index) override {
    if (item == HYPINFO_EPOCHCOUNT) return static_cast<int32_t>(codes.size());
    if (item == HYPINFO_STARTTIME && index < 6) return info[50 + index];
    return item >= 0 && item < 50 ? info[item] : 0;
  }
  // The stage code fills the low 16 bits below two set flag bits. An unscored epoch therefore
  // answers 0x30000, while an epoch outside the night answers plain 0.
  uint32_t GetStageInfo(int32_t epoch) override {
    return epoch >= 0 && epoch < int32_t(codes.size()) ? codes[size_t(epoch)] | 0x30000u : 0;
  }
  // The index is ignored, so marks keeps the last value written for an item.
  int32_t SetStageReport(int32_t item, int32_t, int32_t value) override {
    marks[item] = value;
    return 1;
  }
  int32_t GetStageReport(int32_t index, int32_t item) override {
    auto it = report.find({index, item});
    return it == report.end() ? 0 : it->second;
  }
  // The length returned is that of the text as cut to the buffer, not of the stored one.
  int32_t GetPatientText(int32_t id, char* buffer) override {
    buffer[0] = 0;
    auto it = texts.find(id);
    if (it == texts.end()) return 0;
    std::snprintf(buffer, stagewise::kPatientTextBuffer, "%s", it->second.c_str());
    return static_cast<int32_t>(std::strlen(buffer));
  }
  // Treats each epoch as enabled: start 20 with 300 epochs answers 320, the first epoch after the
  // span.
  int32_t GetEnableEpochCount(int32_t start, int32_t n) override { return start + n; }
  // The answer is the count preset in areaCounts; the range is only noted, and a repeated call for
  // an area replaces the earlier one.
  int32_t CalculateAreaSleepReport(int32_t area, int32_t first, int32_t last) override {
    areas[area] = {first, last};
    auto it = areaCounts.find(area);
    return it == areaCounts.end() ? 0 : it->second;
  }
  int32_t GetAreaStageReport(int32_t item, int32_t area, int32_t stage) override {
    if (item != HYPAREA_STAGEEPOCHS) return 0;
    auto it = areaStages.find({area, stage});
    return it == areaStages.end() ? 0 : it->second;
  }
  // The fixed 5 stands for a successful save, since the caller tests for non-zero.
  int32_t SaveReportTextFile(int32_t language, int32_t separator, const char* path) override {
    savedLanguage = language;
    savedSeparator = separator;
    savedPath = path;
    return 5;
  }
  int32_t savedLanguage = -1, savedSeparator = -1;
  std::string savedPath;
};

}  // namespace stagewise_test
