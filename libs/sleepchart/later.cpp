// Exports whose work is not built yet: score text files, the report file, the sleep report
// calculation and texts, and drawing into a caller's device context. Each answers its
// failure result and touches nothing, so that callers bound by ordinal fail cleanly.
#include "sleepchart.h"

extern "C" {

int32_t WINAPI NSLEEPCHARTSaveScoreTextFile(HHYPINFO, const char*) { return 0; }
int32_t WINAPI NSLEEPCHARTLoadScoreTextFile(HHYPINFO, const char*) { return 0; }
int32_t WINAPI NSLEEPCHARTLoadScoreTextFileEx(HHYPINFO, const char*) { return 0; }
int32_t WINAPI NSLEEPCHARTSaveReportTextFile(HHYPINFO, int32_t, int32_t, const char*) { return 0; }

int32_t WINAPI NSLEEPCHARTCalculateSleepReport(HHYPINFO, int32_t) { return 0; }
int32_t WINAPI NSLEEPCHARTGetStageReport(HHYPINFO, int32_t, int32_t) { return 0; }
int32_t WINAPI NSLEEPCHARTSetStageReport(HHYPINFO, int32_t, int32_t, int32_t) { return 0; }
int32_t WINAPI NSLEEPCHARTCalculateAreaSleepReport(HHYPINFO, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t WINAPI NSLEEPCHARTGetAreaStageReport(HHYPINFO, int32_t, int32_t, int32_t) { return 0; }
int32_t WINAPI NSLEEPCHARTGetEnableEpochCount(HHYPINFO, int32_t, int32_t, int32_t) { return -1; }

int32_t WINAPI NSLEEPCHARTCreateSleepReportTextType(HHYPINFO, int32_t, int32_t, HHYPTEXT, int32_t) { return 0; }
int32_t WINAPI NSLEEPCHARTCreateSleepReportText(HHYPINFO, int32_t, HHYPTEXT, int32_t) { return 0; }
int32_t WINAPI NSLEEPCHARTCreateSleepReportTextEx(HHYPINFO, int32_t, HHYPTEXT, int32_t) { return 0; }
int32_t WINAPI NSLEEPCHARTCreateSleepTopicText(HHYPINFO, int32_t, HHYPTEXT, int32_t) { return 0; }
int32_t WINAPI NSLEEPCHARTGetSleepReportItemText(HHYPINFO, int32_t, char*) { return 0; }

}  // extern "C"
