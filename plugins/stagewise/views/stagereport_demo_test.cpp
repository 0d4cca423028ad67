// The stager's figures on the demo night's true stages, beside the hypnogram library's own
// sleep report of the same stages: both count the same time in bed, sleep period and sleep.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "plugins/stagewise/engine/realbanks.h"
#include "plugins/stagewise/views/reportitems.h"
#include "plugins/stagewise/views/stagereport.h"
#include "sleepchart.h"

namespace stagewise {
namespace {

std::vector<int16_t> ReadTruth(const std::string& path) {
  static const std::map<std::string, int16_t> kCodes = {{"W", 1},  {"REM", 2}, {"S1", 3}, {"S2", 4},
                                                        {"S3", 5}, {"S4", 6},  {"MT", 7}};
  std::vector<int16_t> stages;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    const auto it = kCodes.find(line.substr(line.rfind(',') + 1));
    stages.push_back(it == kCodes.end() ? int16_t(0) : it->second);
  }
  return stages;
}

TEST(StageReportDemoNight, AgreesWithTheHypnogramLibrary) {
  const std::vector<int16_t> stages = ReadTruth(STAGEWISE_DEMO_STAGES);
  ASSERT_GT(stages.size(), 100u) << STAGEWISE_DEMO_STAGES;
  HHYPINFO h = NSLEEPCHARTCreateInfo(nullptr, STAGEWISE_HYPNOGRAM_INF);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(h, int32_t(stages.size())), 1);
  for (size_t e = 0; e < stages.size(); ++e) NSLEEPCHARTSetStageInfo(h, int32_t(e), stages[e], 0, 0);
  NSLEEPCHARTCalculateSleepReport(h, 0);
  const int32_t epoch = NSLEEPCHARTGetInfo(h, HYPINFO_EPOCHTIME, 0);
  ASSERT_EQ(epoch, 30);

  auto info = AllocAutoStageInfo(nullptr);
  info->epochTime = epoch;
  info->sampleRate = 200;
  info->totalPoints = int32_t(stages.size()) * epoch * 200;
  info->reportKind = 2;
  info->reports.ReportCheckOff = 1;  // the marks go back to the library only after the check
  SleepChartHypno chart(h);
  EXPECT_EQ(ComputeStageReport(*info, &chart), 0);
  const AUTOSTAGEREPORT& r = info->reports.record[0];
  auto report = [&](int32_t index, int32_t item) { return NSLEEPCHARTGetStageReport(h, index, item); };
  EXPECT_EQ(r.FirstScored, report(0, HYPREPORT_FIRSTEPOCH));
  EXPECT_EQ(r.EndScored, report(0, HYPREPORT_ENDEPOCH));
  EXPECT_EQ(r.TibSec, report(0, HYPREPORT_TIB) * epoch);
  EXPECT_EQ(r.SptSec, report(0, HYPREPORT_SPT) * epoch);
  EXPECT_EQ(r.TstSptSec, report(0, HYPREPORT_TST) * epoch);
  EXPECT_EQ(r.SleepLatencySec, report(0, HYPREPORT_SLEEPONSET) * epoch);
  for (int code = 1; code <= 7; ++code)
    EXPECT_EQ(r.StageSecSpt[code], report(code - 1, kHypReportStageSpt) * epoch) << "stage " << code;
  // Sleep efficiency as the items print it and as the library's figures give it.
  char out[kCellTextSize];
  FormatReportItem(*info, 0, 105, 0, "%3.1f", out);
  char expected[kCellTextSize];
  FormatReal(expected, sizeof expected, "%3.1f",
             double(report(0, HYPREPORT_TST)) * 100.0 / double(report(0, HYPREPORT_TIB)), "%3.1f");
  EXPECT_STREQ(out, expected);
  // The truth has MT epochs: latency, sleep and wake fall short of the time in bed by them.
  int32_t mt = 0;
  for (int32_t e = r.FirstSleep; e < r.EndScored; ++e) mt += stages[size_t(e)] == 7;
  EXPECT_EQ(r.SleepLatencySec + r.TstSptSec + r.WakeAfterSleepSec + mt * epoch, r.TibSec);
  // The onset and the end of scoring went back as the library's marks.
  EXPECT_EQ(report(1, HYPREPORT_SLEEPONSET), r.FirstScored + r.OnsetLatencySec / epoch);
  EXPECT_EQ(report(0, HYPREPORT_SLEEPOFFSET), r.EndScored);
  NSLEEPCHARTDeleteInfo(h);
}

}  // namespace
}  // namespace stagewise
