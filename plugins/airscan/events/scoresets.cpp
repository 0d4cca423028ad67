// The choices of the score-set and comparison dialogs.
#include "plugins/airscan/events/scoresets.h"

#include "platform/textfmt.h"

namespace airscan_plug {

namespace fmt = plat::fmt;

// Turns set status, tolerances and report text into what the dialogs list and what a new set does.
// The functions keep no state between calls, and families are numbered 0 respiratory, 1 arousal, 2
// PLM throughout.
const char* ScoreSetStatus(int32_t exists) { return exists ? " OK " : " No Data "; }

bool ScoreSetSelectable(const int32_t exists[kScoreSets], int chosen) {
  return chosen >= 0 && chosen < kScoreSets && exists[chosen] != 0;
}

// One ticked family is enough to copy, and the unticked ones are then emptied: carry {0, 1, 0}
// gives copy with clear {true, false, true}.
NewSetPlan PlanNewSet(const uint16_t carry[3], int32_t chosenExists) {
  NewSetPlan p;
  for (int f = 0; f < 3; ++f) {
    p.clear[f] = carry[f] == 0;
    p.copy = p.copy || carry[f] != 0;
  }
  // Copying overwrites the set's events and not copying empties them: either loses them.
  p.confirm = chosenExists != 0;
  return p;
}

std::vector<OverlapItem> OverlapItems(int family) {
  std::vector<OverlapItem> items;
  if (family == 2) {
    // Values are tenths of a second, so 20 reads "2.0sec"; 0 to 50 gives 26 items.
    for (int32_t v = 0; v <= 50; v += 2) items.push_back({v, fmt::Format(fmt::Ties::ToEven, "%2.1fsec", {v * 0.1})});
  } else {
    for (int32_t v = 20; v <= 80; v += 10) items.push_back({v, fmt::Format(fmt::Ties::ToEven, "%i%%", {int(v)})});
  }
  return items;
}

int OverlapSelection(int family, int32_t value) {
  const std::vector<OverlapItem> items = OverlapItems(family);
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].value == value) return static_cast<int>(i);
  return -1;
}

int32_t& OverlapOf(RespAnalyInfo& r, int family) {
  return family == 0 ? r.overlap0 : family == 1 ? r.overlap1 : r.overlap2;
}

std::vector<SetItem> CompareSetItems(const int32_t exists[kScoreSets]) {
  std::vector<SetItem> items;
  for (int i = 0; i < kScoreSets; ++i)
    if (exists[i] > 0) items.push_back({fmt::Format(fmt::Ties::ToEven, "Score%i", {i + 1}), i});
  return items;
}

std::vector<std::string> ReportLines(const char* text, size_t length) {
  std::vector<std::string> lines;
  if (!text) return lines;
  std::string line;
  size_t i = 0;
  for (; i < length && text[i]; ++i) {
    const char c = text[i];
    if (c == '\n') continue;
    if (c == '\r') {
      lines.push_back(std::move(line));
      // A moved-from string has no guaranteed content, so it is cleared before reuse.
      line.clear();
      continue;
    }
    // Checked before appending, so a line of exactly 1,023 characters followed by a carriage
    // return gives no extra empty line.
    if (line.size() == kReportLineChars) {
      lines.push_back(std::move(line));
      line.clear();
    }
    line += c;
  }
  // Keeps a last line that has no carriage return.
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace airscan_plug
