// The choices of the score-set dialogs, apart from their windows: which set may be selected,
// what a new set carries over (and whether it overwrites one that holds data), the overlap
// tolerances offered per family and the lines of the comparison report. Portable.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/airscan/window/respanaly.h"

namespace airscan_plug {

// The status text beside a set's button: " OK " or " No Data ".
const char* ScoreSetStatus(int32_t exists);
// Whether "選択" is enabled for the chosen set (0-15): only for a set with data.
bool ScoreSetSelectable(const int32_t exists[kScoreSets], int chosen);

// What a new set does, from the carry-over choices (respiratory, arousal, PLM).
struct NewSetPlan {
  bool copy = false;             // the previous set's .RSP is copied to the new set's name
  bool clear[3] = {};            // the family's list is emptied after the open
  bool confirm = false;          // the chosen set holds data: the user confirms first
};
NewSetPlan PlanNewSet(const uint16_t carry[3], int32_t chosenExists);

// One item of the overlap list: its value and text ("50%", "2.0sec").
struct OverlapItem {
  int32_t value;
  std::string text;
};
// Respiratory and arousal: 20 to 80 per cent in steps of 10; PLM: 0 to 50 tenths of a second
// in steps of 2.
std::vector<OverlapItem> OverlapItems(int family);
// The item whose value equals value; -1 when none does.
int OverlapSelection(int family, int32_t value);
// The tolerance field of a family: Overlap0, Overlap1 or Overlap2.
int32_t& OverlapOf(RespAnalyInfo& r, int family);

// The sets listed for a comparison: "Score%i" of each set with data, with its index.
struct SetItem {
  std::string text;
  int index;
};
std::vector<SetItem> CompareSetItems(const int32_t exists[kScoreSets]);

// The report list's lines of a text block: a line ends at a carriage return, line feeds are
// skipped, the text ends at a NUL or after length bytes. A longer line than a list line holds
// (1,023 characters) goes on in the next list line.
constexpr size_t kReportLineChars = 1023;
std::vector<std::string> ReportLines(const char* text, size_t length);

}  // namespace airscan_plug
