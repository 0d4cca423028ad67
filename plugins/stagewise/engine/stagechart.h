// The hypnogram (SLEEPCHART) as the stager's score import and reports use it: the calls they
// make on the record the viewer lends the plug-in, as one small interface. The plug-in passes
// the library's exports through; native tests give a fake night.
#pragma once
#include <cstdint>

#include "sleepchart.h"  // the library's item numbers (HYPINFO_*, HYPREPORT_*, HYPAREA_*)

namespace stagewise {

// The report's items of the stage-period figures (the rest are the library's own names).
constexpr int32_t kHypReportStageSpt = 22;  // index = stage code - 1: epochs within the sleep period
// Patient texts: the ID and the five comments 301-305.
constexpr int32_t kPatientTextId = 11;
constexpr int32_t kPatientTextComment1 = 301;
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
