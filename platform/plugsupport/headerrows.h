// The patient header of the plug-ins' report pages as their layout files place it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace plugsupport {

// One header line: its position key and label key in the layout's section, the patient text it
// shows (0: the recording date) and whether the private mask hides it.
struct PageHeaderRow {
  const char* posKey;
  const char* labelKey;
  int32_t textId;
  bool masked;
};

// The header's lines in their printed order.
inline constexpr PageHeaderRow kPageHeaderRows[] = {
    {"DatePos", "DateItem", 0, false},
    {"IDPos", "IDItem", 11, false},
    {"Name1Pos", "Name1Item", 13, true},
    {"Name2Pos", "Name2Item", 14, true},
    {"SexPos", "SexItem", 21, false},
    {"AgePos", "AgeItem", 23, false},
    {"BirthPos", "BirthItem", 22, false},
    {"AttachPos", "AttachItem", 104, false},
    {"ReqDoctorPos", "ReqDoctorItem", 105, true},
    {"TechnicianPos", "TechnicianItem", 106, true},
    {"ReadDoctorPos", "ReadDoctorItem", 107, true},
    {"Comment1Pos", "Comment1Item", 301, false},
    {"Comment2Pos", "Comment2Item", 302, false},
    {"Comment3Pos", "Comment3Item", 303, false},
    {"Comment4Pos", "Comment4Item", 304, false},
    {"Comment5Pos", "Comment5Item", 305, false},
};
inline constexpr size_t kPageHeaderRowCount = std::size(kPageHeaderRows);

}  // namespace plugsupport
