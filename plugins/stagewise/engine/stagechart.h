// The hypnogram (SLEEPCHART) as the stager's score import and reports use it: the calls they
// make on the record the viewer lends the plug-in, as one small interface. The plug-in passes
// the library's exports through; native tests give a fake night.
#pragma once
#include <cstdint>

namespace stagewise {

// Items of the hypnogram's record and sleep report that the reports read and write.
enum HypItem : int32_t {
  HYPINFO_SCOREMODE = 4,
  HYPINFO_STARTTIME = 5,
  HYPINFO_EPOCHCOUNT = 10,
  HYPINFO_EPOCHTIME = 32,
  HYPINFO_TEMPSCORE = 40,
  HYPINFO_NONSCORESPT = 44,
};
enum HypReportItem : int32_t {
  HYPREPORT_SLEEPONSET = 2,
  HYPREPORT_SLEEPOFFSET = 3,
  HYPREPORT_TIB = 4,
  HYPREPORT_SPT = 5,
  HYPREPORT_TST = 6,
  HYPREPORT_STAGESPT = 22,  // index = stage code - 1: epochs of that stage in the sleep period
  HYPREPORT_WASOSEC = 30,
  HYPREPORT_AWAKENINGS = 31,
  HYPREPORT_FIRSTEPOCH = 32,
  HYPREPORT_ENDEPOCH = 33,  // last scored epoch + 1
};
enum HypAreaItem : int32_t { HYPAREA_STAGE = 53 };
// Patient texts: the ID and the five comments 301-305.
enum PatientTextId : int32_t { PATIENTTEXT_ID = 11, PATIENTTEXT_COMMENT1 = 301 };
constexpr int kPatientTextBuffer = 260;

class StageChart {
 public:
  virtual ~StageChart() = default;
  virtual int32_t GetInfo(int32_t item, int32_t index) = 0;       // NSLEEPCHARTGetInfo
  virtual uint32_t GetStageInfo(int32_t epoch) = 0;               // stage low 16 bits, topics high
  virtual int32_t SetPreStageInfo(int32_t epoch, int32_t stage, int32_t topics, int32_t advance) = 0;
  virtual int32_t SetStageReport(int32_t item, int32_t index, int32_t value) = 0;
  virtual int32_t GetStageReport(int32_t index, int32_t item) = 0;  // index before item
  // The text into buffer (kPatientTextBuffer bytes), emptied first; its length.
  virtual int32_t GetPatientText(int32_t id, char* buffer) = 0;
  virtual int32_t GetEnableEpochCount(int32_t start, int32_t n) = 0;
  virtual int32_t CalculateAreaSleepReport(int32_t area, int32_t first, int32_t last) = 0;
  virtual int32_t GetAreaStageReport(int32_t item, int32_t area, int32_t stage) = 0;
  // The library's own sleep report text file; its length, 0 on failure.
  virtual int32_t SaveReportTextFile(int32_t language, int32_t separator, const char* path) = 0;
};

}  // namespace stagewise
