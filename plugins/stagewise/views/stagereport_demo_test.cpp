// The stager's figures on the demo night's true stages, beside the hypnogram library's own
// sleep report of the same stages: both count the same time in bed, sleep period and sleep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/stagewise/engine/realbanks.h"
#include "plugins/stagewise/views/reportitems.h"
#include "plugins/stagewise/views/stagereport.h"
#include "sleepchart.h"
#include "tools/stagewise-run/stages.h"

namespace stagewise {
namespace {

// The stager runner's checked reader; its stage indices are the hypnogram's stage codes.
std::vector<int16_t> ReadTruth(const std::string& path) {
  stagewise_run::StageTable table;
  std::string error;
  EXPECT_TRUE(stagewise_run::ReadStageFile(path, &table, &error)) << error;
  return std::vector<int16_t>(table.stages.begin(), table.stages.end());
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
