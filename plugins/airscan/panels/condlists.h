// The value lists of AUTOANALYSETUP and REPORTANALYSETUP as data: each drop-down's items with the
// value they store, which item the current value selects (none when the value is not listed:
// the value is then kept), and a choice stored into the dialog's working copy (an apnoea or
// hypopnoea level also sets its recovery level, level + 10). The working copy is loaded from the
// record at opening and written back only on OK; REPORTANALYSETUP's OK writes back the report
// and display values alone, so that no detection condition changes on a write-protected night.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/airscan/window/respanaly.h"

namespace airscan_plug {

// Every value the two dialogs edit, in one type so that the lists can point at them.
struct CondWorkingCopy {
  int32_t reportTimeMode, reportIndexMode, reportAwakeMode, reportSaO2IndexMode;
  int32_t showAmpGridSw, showMarkEventSw, autoLogHideSw, autoGainWaveSw, autoChSearchSw, respFilterSw;
  int32_t apneaLevel, apneaRecoverLevel, hypopneaLevel, hypopneaRecoverLevel, apneaDuration, hypopneaDuration;
  int32_t respCombineDur, plmAutoDetectPattern, plmSelectPattern;
  int32_t legMinDuration, legMaxDuration, legMinInterval, legMaxInterval, legGroupCount;
  int32_t hypoSaO2DownLevel, hypoSaO2Delay, sao2LimitLevel, eegPassEMG;
  int32_t arousalMinDur, arousalMaxDur, arousalCombineDur, arousalHRLevel, desaturationLevel;
  int32_t aCorrectArousalSw, aCorrectPLMSw, plmWakeStageSw;
};

CondWorkingCopy CondCopyLoad(const RespAnalyInfo& r);
// OK of AUTOANALYSETUP (everything) or of REPORTANALYSETUP (report and display values only).
void CondCopyStore(RespAnalyInfo& r, const CondWorkingCopy& c, bool reportOnly);

struct CondItem {
  std::string text;
  int32_t value;
};
struct CondList {
  int id;
  const char* caption;
  int32_t CondWorkingCopy::*field;
  int32_t CondWorkingCopy::*recover;  // nullptr: none
  bool report;                         // also in REPORTANALYSETUP
};

// The lists in dialog order.
const std::vector<CondList>& CondLists();
const CondList* CondListOf(int id);
std::vector<CondItem> CondListItems(int id);
// The item the working copy's value selects, -1 when none.
int CondListSelection(const CondWorkingCopy& c, int id);
// A selection change: the item's value into the field (and the recovery level); false for an
// unknown list or item.
bool CondListChoose(CondWorkingCopy& c, int id, int index);

}  // namespace airscan_plug
