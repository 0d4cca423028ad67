// Opens any bytes as a respiratory event file (.RSP) into a record sized for a night, reads
// every list back through the exports, saves the record and opens what it wrote again. The
// checks after the open are one function of the opened record: the lists read back, rebuilt by
// the rules, and the report figures computed over them.
#include <cstdint>
#include <string>

#include "breathkit.h"
#include "sleepchart.h"
#include "platform/fuzzing/scratch.h"

namespace {

// Everything a caller does with a freshly opened record.
void UseOpenedRecord(HRESPINFO h) {
  int32_t start, duration, extra, a[9];
  float b[8];
  using Get = int32_t(WINAPI*)(HRESPINFO, int32_t, int32_t*, int32_t*, int32_t*);
  for (Get get : {Get(BRKITGetRespIndexData), Get(BRKITGetArousalIndexData), Get(BRKITGetPLMsIndexData)})
    for (int32_t i = -1; i < 70; ++i) get(h, i, &start, &duration, &extra);
  for (int32_t i = -1; i < 70; ++i) BRKITGetPesIndexData(h, i, &start, &duration, a, b);
  int32_t s0, s1, s2, s3;
  for (int32_t i = -1; i < 70; ++i) BRKITGetSaO2Data(h, i, &s0, &s1, &s2, &s3);
  // The lists as the builders leave them: rebuilt from the replayed codes, rules applied.
  BRKITFindRespIndexTime(h, 500);
  BRKITCalculateArousalIndex(h);
  BRKITCalculatePLMsIndex(h);
  BRKITCalculatePesIndex(h);
  BRKITCalculatePLMsGroup(h, 4, 5, 90);
  BRKITRestructSectionResp(h);
  BRKITRestructSectionPLMs(h);
  uint16_t codes[5 * 60];
  BRKITGetRespData(h, codes, 0, 60);
  BRKITGetPesData(h, codes, 0, 60);
  // The report figures over the lists as read, with a scored night and without one.
  static HHYPINFO night = [] {
    HHYPINFO n = NSLEEPCHARTCreateInfo(nullptr, nullptr);
    NSLEEPCHARTCreateStageBuffer(n, 60);
    for (int e = 0; e < 60; ++e) NSLEEPCHARTSetStageInfo(n, e, e > 4 && e < 50 ? HYPSTAGE_S2 : HYPSTAGE_WAKE, 0, 0);
    NSLEEPCHARTCalculateSleepReport(n, 0);
    return n;
  }();
  for (HHYPINFO hyp : {night, HHYPINFO{}}) {
    BRKITCalculateRespReportInfo(h, hyp, 0);
    BRKITCalculatePLMsReportInfo(h, hyp, 0, 2400);
    BRKITCalculateSaO2ReportInfo(h, hyp);
    BRKITCalculateEMGTrendReportInfo(h, hyp);
  }
}

HRESPINFO NightRecord(const std::string& settings, int32_t divTime) {
  HRESPINFO h = BRKITCreateInfo(nullptr, settings.c_str());
  BRKITSetInfo(h, RESPINFO_DIVTIME, 0, divTime);
  BRKITSetInfo(h, RESPINFO_PESENABLE, 0, 1);
  BRKITCreateRespBuffer(h, 30);
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string in = fuzzing::ScratchPath("rspfile", ".RSP");
  static const std::string out = fuzzing::ScratchPath("rspfile", "-out.RSP");
  static const std::string settings = [] {
    const std::string path = fuzzing::ScratchPath("rspfile", ".ini");
    const uint8_t text[] = "[BASEINFO]\r\nDivTime=200\r\n";
    fuzzing::WriteScratch(path, text, sizeof text - 1);
    return path;
  }();
  if (!fuzzing::WriteScratch(in, data, size)) return 0;
  // The first byte chooses the record's point length: a file may come from another one.
  const int32_t divTime = size > 0 && (data[0] & 1) ? 100 : 200;
  HRESPINFO h = NightRecord(settings, divTime);
  const int32_t opened = BRKITOpenRespData(h, in.c_str(), nullptr);
  // A refused file leaves the record as it was: no event file, no state.
  if (opened != 1 && (BRKITGetInfo(h, RESPINFO_FILESTATE, 0) != 0 || opened < RESPFILE_DAMAGEDTREND)) __builtin_trap();
  if (opened == 1) {
    UseOpenedRecord(h);
    const int32_t counts[] = {BRKITGetRespIndexCount(h), BRKITGetArousalIndexCount(h), BRKITGetPLMsIndexCount(h),
                              BRKITGetSaO2IndexCount(h), BRKITGetPesIndexCount(h)};
    if (!BRKITGetInfo(h, RESPINFO_READONLY, 0) && BRKITSaveRespData(h, out.c_str(), nullptr) != 1) __builtin_trap();
    BRKITCloseRespData(h);
    if (!BRKITGetInfo(h, RESPINFO_READONLY, 0)) {
      // What the library wrote, it reads back whole.
      HRESPINFO again = NightRecord(settings, divTime);
      if (BRKITOpenRespData(again, out.c_str(), nullptr) != 1) __builtin_trap();
      const int32_t back[] = {BRKITGetRespIndexCount(again), BRKITGetArousalIndexCount(again),
                              BRKITGetPLMsIndexCount(again), BRKITGetSaO2IndexCount(again),
                              BRKITGetPesIndexCount(again)};
      for (int i = 0; i < 5; ++i)
        if (back[i] != counts[i]) __builtin_trap();
      UseOpenedRecord(again);
      BRKITCloseRespData(again);
      BRKITDeleteInfo(again);
    }
  }
  BRKITDeleteInfo(h);
  return 0;
}
