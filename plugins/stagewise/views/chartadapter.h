// The hypnogram interface of the stager's reports over the hypnogram library's exports, for
// the plug-in (which imports them from SLEEPCHART.dll) and for the tests that compare the
// stager's figures with the library's own report.
#pragma once
#include "plugins/stagewise/engine/stagechart.h"
#include "sleepchart.h"

namespace stagewise {

class SleepChartStages final : public StageChart {
 public:
  explicit SleepChartStages(HHYPINFO h) : h_(h) {}
  int32_t GetInfo(int32_t item, int32_t index) override { return NSLEEPCHARTGetInfo(h_, item, index); }
  uint32_t GetStageInfo(int32_t epoch) override { return static_cast<uint32_t>(NSLEEPCHARTGetStageInfo(h_, epoch)); }
  int32_t SetPreStageInfo(int32_t epoch, int32_t stage, int32_t topics, int32_t advance) override {
    return NSLEEPCHARTSetPreStageInfo(h_, epoch, stage, topics, advance);
  }
  int32_t SetStageReport(int32_t item, int32_t index, int32_t value) override {
    return NSLEEPCHARTSetStageReport(h_, item, index, value);
  }
  int32_t GetStageReport(int32_t index, int32_t item) override { return NSLEEPCHARTGetStageReport(h_, index, item); }
  int32_t GetPatientText(int32_t id, char* buffer) override { return NSLEEPCHARTGetPatientText(h_, id, buffer); }
  int32_t GetEnableEpochCount(int32_t start, int32_t n) override {
    return NSLEEPCHARTGetEnableEpochCount(h_, 0, start, n);
  }
  int32_t CalculateAreaSleepReport(int32_t area, int32_t first, int32_t last) override {
    return NSLEEPCHARTCalculateAreaSleepReport(h_, 0, area, first, last);
  }
  int32_t GetAreaStageReport(int32_t item, int32_t area, int32_t stage) override {
    return NSLEEPCHARTGetAreaStageReport(h_, item, area, stage);
  }
  int32_t SaveReportTextFile(int32_t language, int32_t separator, const char* path) override {
    return NSLEEPCHARTSaveReportTextFile(h_, language, separator, path);
  }

 private:
  HHYPINFO h_;
};

}  // namespace stagewise
