// Exports that later parts of the library build. Each is numbered in breathkit.def now, so
// that callers bind by ordinal from the start, and answers what its call answers when there is
// nothing to work on: no list, no figures, no text (0, -1 where the call says so, NULL, 0.0).
// Most take no arguments here: a caller's arguments are ignored, and the 64-bit calling
// convention leaves their removal to the caller. Those with outputs a caller reads even on
// failure empty them as the finished calls will.
#include <cstdint>
#include <initializer_list>

#include "sysabi.h"

extern "C" {
int32_t WINAPI BRKITCreateRespIndexData(void) { return 0; }
int32_t WINAPI BRKITCreateArousalIndexData(void) { return 0; }
int32_t WINAPI BRKITCreatePLMsIndexData(void) { return 0; }
int32_t WINAPI BRKITCreatePesIndexData(void) { return 0; }
int32_t WINAPI BRKITCalculateRespIndex(void) { return 0; }
int32_t WINAPI BRKITCalculateArousalIndex(void) { return 0; }
int32_t WINAPI BRKITCalculatePLMsIndex(void) { return 0; }
int32_t WINAPI BRKITCalculatePesIndex(void) { return 0; }
int32_t WINAPI BRKITCalculateRespIndexToDiv(void) { return 0; }
int32_t WINAPI BRKITGetRespIndexCount(void) { return 0; }
int32_t WINAPI BRKITGetArousalIndexCount(void) { return 0; }
int32_t WINAPI BRKITGetPLMsIndexCount(void) { return 0; }
int32_t WINAPI BRKITGetPesIndexCount(void) { return 0; }
namespace {
// An entry outside the list: code 0, its start and duration 0.
int32_t NoEntry(int32_t* start, int32_t* duration, int32_t* extra) {
  for (int32_t* out : {start, duration, extra})
    if (out) *out = 0;
  return 0;
}
}  // namespace

int32_t WINAPI BRKITGetRespIndexData(void*, int32_t, int32_t* start, int32_t* duration, int32_t* extra) {
  return NoEntry(start, duration, extra);
}
int32_t WINAPI BRKITGetArousalIndexData(void*, int32_t, int32_t* start, int32_t* duration, int32_t* extra) {
  return NoEntry(start, duration, extra);
}
int32_t WINAPI BRKITGetPLMsIndexData(void*, int32_t, int32_t* start, int32_t* duration, int32_t* extra) {
  return NoEntry(start, duration, extra);
}
int32_t WINAPI BRKITGetPesIndexData(void*, int32_t, int32_t* start, int32_t* duration, int32_t*, float*) {
  return NoEntry(start, duration, nullptr);
}
int32_t WINAPI BRKITSetRespIndexData(void) { return 0; }
int32_t WINAPI BRKITSetArousalIndexData(void) { return 0; }
int32_t WINAPI BRKITSetPLMsIndexData(void) { return 0; }
int32_t WINAPI BRKITSetPesIndexData(void) { return 0; }
int32_t WINAPI BRKITFindRespIndexTime(void) { return -1; }
int32_t WINAPI BRKITFindArousalIndexTime(void) { return -1; }
int32_t WINAPI BRKITFindPLMsIndexTime(void) { return -1; }
int32_t WINAPI BRKITFindPesIndexTime(void) { return -1; }
int32_t WINAPI BRKITClearRespIndexData(void) { return 0; }
int32_t WINAPI BRKITClearArousalIndexData(void) { return 0; }
int32_t WINAPI BRKITClearPLMsIndexData(void) { return 0; }
int32_t WINAPI BRKITClearPesIndexData(void) { return 0; }
void* WINAPI BRKITGetIndexDataHandle(void) { return nullptr; }
int32_t WINAPI BRKITCheckArousalDuration(void) { return 0; }
int32_t WINAPI BRKITCheckAutoPLMsDuration(void) { return 0; }
int32_t WINAPI BRKITCheckAutoRespStageReject(void) { return 0; }
int32_t WINAPI BRKITCheckAutoArousalStageReject(void) { return 0; }
int32_t WINAPI BRKITCheckAutoArousalPattern(void) { return 0; }
int32_t WINAPI BRKITCheckAutoPLMsPattern(void) { return 0; }
int32_t WINAPI BRKITCheckPesStageResp(void) { return 0; }
int32_t WINAPI BRKITCalculatePLMsGroup(void) { return 0; }
int32_t WINAPI BRKITCalculateRespPosInfo(void) { return 0; }
int32_t WINAPI BRKITRestructSectionResp(void) { return 0; }
int32_t WINAPI BRKITRestructSectionPLMs(void) { return 0; }
int32_t WINAPI BRKITCreateSaO2IndexData(void) { return 0; }
int32_t WINAPI BRKITSetSaO2Data(void) { return 0; }
int32_t WINAPI BRKITSetSaO2DataEx(void) { return 0; }
int32_t WINAPI BRKITGetSaO2IndexCount(void) { return 0; }
int32_t WINAPI BRKITGetSaO2Data(void) { return -1; }
void* WINAPI BRKITCreateRespLogText(void) { return nullptr; }
void* WINAPI BRKITCreateArousalLogText(void) { return nullptr; }
void* WINAPI BRKITCreatePLMsLogText(void) { return nullptr; }
void* WINAPI BRKITCreatePesLogText(void) { return nullptr; }
int32_t WINAPI BRKITCreateRespReportText(void) { return 0; }
int32_t WINAPI BRKITCreateRespIndexText(void) { return 0; }
int32_t WINAPI BRKITCreateRespOxygenText(void) { return 0; }
int32_t WINAPI BRKITCreateRespArousalText(void) { return 0; }
int32_t WINAPI BRKITCreateRespPLMsText(void) { return 0; }
int32_t WINAPI BRKITCreateRespSaO2Text(void) { return 0; }
int32_t WINAPI BRKITCreateRespCHSText(void) { return 0; }
double WINAPI BRKITGetRespIndexValue(void) { return 0.0; }
// The report item texts empty the caller's buffer before anything else.
int32_t WINAPI BRKITGetReportItemText(void*, void*, int32_t, int32_t, char* buffer) {
  if (buffer) buffer[0] = '\0';
  return 0;
}
int32_t WINAPI BRKITGetReportItemTextEx(void*, void*, int32_t, int32_t, int32_t, char* buffer) {
  if (buffer) buffer[0] = '\0';
  return 0;
}
int32_t WINAPI BRKITCalculateRespReportInfo(void) { return 0; }
int32_t WINAPI BRKITCalculatePLMsReportInfo(void) { return 0; }
int32_t WINAPI BRKITCalculateSaO2ReportInfo(void) { return 0; }
int32_t WINAPI BRKITCalculateEMGTrendReportInfo(void) { return 0; }
int32_t WINAPI BRKITOpenRespData(void) { return 0; }
int32_t WINAPI BRKITSaveRespData(void) { return 0; }
int32_t WINAPI BRKITCloseRespData(void) { return 0; }
void* WINAPI BRKITCreateScoreCompareTextImage(void) { return nullptr; }
int32_t WINAPI BRKITDrawPLMsHistgram(void) { return 0; }
int32_t WINAPI BRKITDrawSaO2Histogram(void) { return 0; }
int32_t WINAPI BRKITDrawSaO2DevGraph(void) { return 0; }
int32_t WINAPI BRKITDrawHRDevGraph(void) { return 0; }
int32_t WINAPI BRKITCalculatePesReportInfo(void) { return 0; }
int32_t WINAPI BRKITCreateRespPesText(void) { return 0; }
int32_t WINAPI BRKITCreateHRTrendText(void) { return 0; }
int32_t WINAPI BRKITCreateCPAPTrendText(void) { return 0; }
int32_t WINAPI BRKITCreateEMGTrendText(void) { return 0; }

}  // extern "C"
