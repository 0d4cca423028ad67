// The analysis debug window DEBUGWND: the per-second arousal measures of the page the viewer
// shows, with the four range means of the arousal detection. The lines and fields are made by
// plain functions (tested natively); the dialog only shows them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "breathkit.h"
#include "plugins/airscan/window/respanaly.h"

namespace airscan_plug {

enum DebugControl : int {
  IDC_DEBUG_RESP = 1543,  // 1543 + DebugListKind
  IDC_DEBUG_AROUSAL = 1544,
  IDC_DEBUG_PLM = 1545,
  IDC_DEBUG_LIST = 1546,
  IDC_DEBUG_TOTAL = 1547,  // 1547..1550: total power, edge frequency, alpha, theta means
};
constexpr unsigned kDebugRefresh = 1149;  // to the dialog, word parameter = fill mode
enum DebugListKind : uint16_t { DEBUG_RESP = 0, DEBUG_AROUSAL = 1, DEBUG_PLM = 2 };

// One line of the list: second i of the page and its record.
std::string RespDebugLine(int32_t i, const RespSecondRecord& r);
// The four range means as the edit fields show them ("%4.2f").
std::vector<std::string> RespDebugBaselines(const float baseline[4]);
// The lines of the page that starts at `pageStartPoint` (samples): one per second of PageTime
// that has a record, numbered from 0. None without records or without a sample rate.
std::vector<std::string> RespDebugLines(const RespAnalyInfo& r);

}  // namespace airscan_plug
