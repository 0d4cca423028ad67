// A hypnogram that answers every call with nothing (0, an empty text): the base of the test,
// bench and fuzz doubles, which override only the calls they watch.
#pragma once
#include "plugins/stagewise/engine/stagechart.h"

namespace stagewise {

class NullChart : public StageChart {
 public:
  int32_t GetInfo(int32_t, int32_t) override { return 0; }
  uint32_t GetStageInfo(int32_t) override { return 0; }
  int32_t SetPreStageInfo(int32_t, int32_t, int32_t, int32_t) override { return 0; }
  int32_t SetStageReport(int32_t, int32_t, int32_t) override { return 0; }
  int32_t GetStageReport(int32_t, int32_t) override { return 0; }
  int32_t GetPatientText(int32_t, char* buffer) override { return buffer[0] = 0; }
  int32_t GetEnableEpochCount(int32_t, int32_t) override { return 0; }
  int32_t CalculateAreaSleepReport(int32_t, int32_t, int32_t) override { return 0; }
  int32_t GetAreaStageReport(int32_t, int32_t, int32_t) override { return 0; }
  int32_t SaveReportTextFile(int32_t, int32_t, const char*) override { return 0; }
};

}  // namespace stagewise
