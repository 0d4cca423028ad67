// The stager's own sleep figures: both computations over small nights, the episode and
// awakening machines, the onset rule, periods, the refusals of the full computation and the
// marks it writes back, and the report items that print them.
#include "plugins/stagewise/views/stagereport.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/debugsink.h"
#include "plugins/stagewise/views/reportitems.h"
#include "plugins/stagewise/views/reporttest.h"

namespace stagewise {
namespace {

using stagewise_test::FakeNight;
using stagewise_test::Repeat;

struct Computed {
  std::unique_ptr<AUTOSTAGEINFO> info = AllocAutoStageInfo(nullptr);
  StageReports& reports = info->reports;  // the instance record's
  FakeNight night;
  int32_t result = 0;
  const AUTOSTAGEREPORT& r() const { return reports.record[0]; }
  // The night through the computation of kind 1 (basic) or 2 (full); the recording is as long
  // as the night unless seconds says otherwise.
  Computed(const std::string& stages, int kind, int32_t seconds = -1, int16_t checkOff = 1, int32_t epoch = 30)
      : night(stages) {
    info->epochTime = epoch;
    info->sampleRate = 100;
    info->totalPoints = (seconds < 0 ? int32_t(stages.size()) * epoch : seconds) * 100;
    info->reportKind = static_cast<int16_t>(kind);
    reports.ReportCheckOff = checkOff;
    night.info[HYPINFO_SCOREMODE] = 1;
    result = ComputeStageReport(*info, &night);
  }
  std::string Item(REPORTITEM item, const char* format = "%4.1f", int32_t index = 0) {
    char out[kCellTextSize];
    lastResult = FormatReportItem(*info, 0, item, index, format, out);
    return out;
  }
  int32_t lastResult = 0;
};

const std::string kSleep20 = Repeat("2", 20);  // 600 s of sleep: sustained sleep at its start

TEST(StageReportMachines, WakeEpisodes) {
  const struct {
    const char* name;
    std::string night;
    int32_t episodes;
    std::vector<std::pair<int32_t, int32_t>> listed;
  } cases[] = {
      {"W W S1 W S2: one episode of 4, listed at the S2", kSleep20 + "WW1W2" + "22", 1, {{20, 4}}},
      {"W W MT S2: the MT clears the run", kSleep20 + "WWM2" + "22", 0, {}},
      {"a single W is no episode", kSleep20 + "W2" + "22", 0, {}},
      {"S1 S1 then S2 ends it after S1", kSleep20 + "WW112" + "2", 1, {{20, 2}}},
      {"a run open at the end of sleep is not listed", kSleep20 + "WW", 0, {}},
      {"W W S2 W W S2", kSleep20 + "WW2WW2", 2, {{20, 2}, {23, 2}}},
  };
  for (const auto& c : cases) {
    Computed run(c.night, 2);
    EXPECT_EQ(run.r().WakeEpisodes, c.episodes) << c.name;
    for (size_t i = 0; i < c.listed.size(); ++i) {
      EXPECT_EQ(run.r().EpisodeStart[i], c.listed[i].first) << c.name;
      EXPECT_EQ(run.r().EpisodeLength[i], c.listed[i].second) << c.name;
    }
  }
}

TEST(StageReportMachines, Awakenings) {
  const struct {
    const char* name;
    std::string night;
    int32_t awakenings;
  } cases[] = {
      {"W W S2 W W S2 S2: the W after the S2 closes the first, the S2 the second", kSleep20 + "WW2WW22", 2},
      {"W W MT S2", kSleep20 + "WWM2", 0},
      {"W W S1 W S2 S2: the S1 joins the run, the second S2 closes it", kSleep20 + "WW1W22", 1},
      {"W W S1 W S2: still open at the end", kSleep20 + "WW1W2", 0},
      {"an open run at the end is not counted", kSleep20 + "WW", 0},
  };
  for (const auto& c : cases) {
    Computed full(c.night, 2);
    EXPECT_EQ(full.r().Awakenings, c.awakenings) << c.name;
    // The basic computation lists them as its wake episodes (sustained sleep after lights-off).
    Computed basic("W" + c.night, 1);
    EXPECT_EQ(basic.r().Awakenings, c.awakenings) << c.name;
    EXPECT_EQ(basic.r().WakeEpisodes, c.awakenings) << c.name;
  }
}

TEST(StageReportMachines, MoreThan200Episodes) {
  Computed run(kSleep20 + Repeat("WW2", 250) + "22", 2);
  EXPECT_EQ(run.r().WakeEpisodes, 250);
  EXPECT_EQ(run.r().EpisodeStart[199], 20 + 199 * 3);
  EXPECT_EQ(run.r().EpisodeLength[199], 2);
  EXPECT_EQ(run.r().WakeEpisodeSec, 500 * 30);  // all of them, not only the listed
  EXPECT_EQ(run.Item(31, "%i", 199), "200");
  EXPECT_EQ(run.Item(31, "%i", 200), "--");
}

TEST(StageReportOnset, Rule) {
  const struct {
    const char* night;
    int32_t onsetEpoch;
  } cases[] = {
      {"WW2222", 2},     // S2 right after W
      {"11W12222", 3},   // the W cleared the first two S1 epochs
      {"W111W", 1},      // a third S1
      {"W11M1122", 4},   // MT clears like W
      {"W1r22", 1},      // S1REM is sleep other than S1
  };
  for (const auto& c : cases) {
    for (int kind : {1, 2}) {
      Computed run(c.night, kind);
      EXPECT_EQ(run.r().OnsetLatencySec, c.onsetEpoch * 30) << c.night << " kind " << kind;
    }
  }
  Computed none("WW11WW", 2);
  EXPECT_EQ(none.r().OnsetLatencySec, -1);
  EXPECT_EQ(none.r().Awakenings, -1);
  EXPECT_EQ(none.r().WakeAfterOnsetSec, -1);
  EXPECT_EQ(none.night.marks[HYPREPORT_SLEEPONSET], 0);  // -1 / 30 truncates to lights-off
}

TEST(StageReport, ByHand) {
  // lights-off at epoch 2, S1 at 4, S2 from 5, REM at 30, wake 31-32, sleep to 40, W to lights-on.
  const std::string night = "..WW1" + Repeat("2", 25) + "RWW" + Repeat("3", 7) + "WW..";
  Computed run(night, 2);
  const AUTOSTAGEREPORT& r = run.r();
  EXPECT_EQ(r.ScoreMode, 1);
  EXPECT_EQ(r.FirstScored, 2);
  EXPECT_EQ(r.EndScored, 42);
  EXPECT_EQ(r.TibSec, 40 * 30);
  EXPECT_EQ(r.FirstSleep, 4);
  EXPECT_EQ(r.EndSleep, 40);
  EXPECT_EQ(r.SptSec, 36 * 30);
  EXPECT_EQ(r.SleepLatencySec, 2 * 30);
  EXPECT_EQ(r.OnsetLatencySec, 2 * 30);  // the S1 that the S2 confirms
  EXPECT_EQ(r.SustainedSleep, 4);
  EXPECT_EQ(r.SustainedLatencySec, 60);
  EXPECT_EQ(r.RemLatencySec, 26 * 30);
  EXPECT_EQ(r.RemLatencyBedSec, 28 * 30);
  EXPECT_EQ(r.StageLatencyBedSec[0], 60);
  EXPECT_EQ(r.StageLatencyBedSec[2], 31 * 30);
  EXPECT_EQ(r.StageLatencyBedSec[3], -1);
  EXPECT_EQ(r.TstBedSec, 34 * 30);
  EXPECT_EQ(r.TstSptSec, 34 * 30);
  EXPECT_EQ(r.TstRecordSec, 34 * 30);
  EXPECT_EQ(r.WakeAfterSleepSec, 4 * 30);
  EXPECT_EQ(r.WakeAfterOnsetSec, 4 * 30);
  EXPECT_EQ(r.WakeSustainedSptSec, 2 * 30);
  EXPECT_EQ(r.StageSecBed[CODE_W], 6 * 30);
  EXPECT_EQ(r.StageSecSpt[CODE_S2], 25 * 30);
  EXPECT_EQ(r.ShiftsFrom[CODE_REM], 1);
  EXPECT_EQ(r.ShiftsFrom[CODE_S3], 1);
  // Latency, sleep and wake add up to the time in bed when every epoch is scored and no MT.
  EXPECT_EQ(r.SleepLatencySec + r.TstSptSec + r.WakeAfterSleepSec, r.TibSec);
  EXPECT_EQ(r.CheckSumSec, r.TibSec);
  EXPECT_EQ(run.Item(13), "20.0");
  EXPECT_EQ(run.Item(104, "%3.1f"), "77.3");  // 34 of the 44 epochs of 1320 s
  EXPECT_EQ(run.Item(105, "%3.1f"), "85.0");  // TST / TIB
  EXPECT_EQ(run.Item(25), " 2.0");
  EXPECT_EQ(run.night.marks[HYPREPORT_SLEEPONSET], 4);
  EXPECT_EQ(run.night.marks[HYPREPORT_SLEEPOFFSET], 42);
  // The basic computation fills its fields alike.
  Computed basic(night, 1);
  EXPECT_EQ(basic.r().TibSec, r.TibSec);
  EXPECT_EQ(basic.r().TstSptSec, r.TstSptSec);
  EXPECT_EQ(basic.r().RemLatencyOnsetSec, r.RemLatencyOnsetSec);
  EXPECT_EQ(basic.r().TstRecordSec, 0);  // the full computation's only
  EXPECT_TRUE(basic.night.marks.empty());
}

TEST(StageReport, PeriodsEndAtLightsOn) {
  // Scored from epoch 120 to 1079: 8 hours in bed, four 2-hour periods of 240 epochs.
  const std::string night = Repeat(".", 120) + "WW" + Repeat("2", 958) + Repeat(".", 40);
  Computed run(night, 2, -1, 0);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.r().TibSec, 28800);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(run.r().StageSecPeriod[p][CODE_S2], p == 0 ? 238 * 30 : 240 * 30) << p;
  EXPECT_EQ(run.r().StageSecPeriod[0][CODE_W], 60);
  EXPECT_EQ(run.Item(102), "480.0");
  EXPECT_EQ(run.lastResult, 5);
  EXPECT_EQ(run.Item(234), "120.0");  // S2 in period 4
  EXPECT_EQ(run.Item(238, "%3.1f"), "25.1");  // of 958 sleep epochs
  // One epoch less: period 4 is gone, and 8 hours less 30 s is still a whole night.
  const std::string shorter = Repeat(".", 120) + "WW" + Repeat("2", 957) + Repeat(".", 41);
  Computed run2(shorter, 2, -1, 0);
  EXPECT_EQ(run2.result, 0);
  for (int c = 0; c < kStageCodes; ++c) EXPECT_EQ(run2.r().StageSecPeriod[3][c], -1);
  EXPECT_EQ(run2.Item(234), "N/A");
  run2.info->reportErrorColor = 1;
  EXPECT_EQ(run2.Item(102), "479.5");
  EXPECT_EQ(run2.lastResult, -5);  // under 8 hours: flagged
}

TEST(StageReport, FullRefusals) {
  // 5 hours: too short; marks stay.
  Computed shortNight("W" + Repeat("2", 599), 2, -1, 0);
  EXPECT_EQ(shortNight.result, REPORT_SHORTNIGHT);
  EXPECT_TRUE(shortNight.night.marks.empty());
  // An MT inside the night: latency, sleep and wake miss its 30 s.
  Computed mismatch("W" + Repeat("2", 400) + "M" + Repeat("2", 400), 2, -1, 0);
  EXPECT_EQ(mismatch.result, REPORT_SUMMISMATCH);
  EXPECT_EQ(mismatch.r().CheckSumSec, mismatch.r().CheckTibSec - 30);
  // With Ctrl held the report is made and the marks written.
  Computed checkOff("W" + Repeat("2", 599), 2, -1, 1);
  EXPECT_EQ(checkOff.result, 0);
  EXPECT_EQ(checkOff.night.marks[HYPREPORT_SLEEPONSET], 1);
  // Under 60 s in bed: the full computation goes straight to its check.
  Computed tiny("..W..", 2, -1, 0);
  EXPECT_EQ(tiny.result, REPORT_SHORTNIGHT);
}

TEST(StageReport, EarlyReturnsAndDivisors) {
  Computed twoEpochs("22", 2);
  EXPECT_EQ(twoEpochs.result, 0);
  EXPECT_EQ(twoEpochs.r().ScoreMode, 1);
  EXPECT_EQ(twoEpochs.r().TibSec, 0);
  auto info = AllocAutoStageInfo(nullptr);
  StageReports& reports = info->reports;  // the instance record's
  FakeNight night(Repeat("2", 100));
  info->sampleRate = 100;
  info->totalPoints = 3000 * 100;
  info->epochTime = 0;  // never divides
  StageArrayLoad(reports, &night);
  EXPECT_EQ(ComputeFullStageReport(*info, 0), 0);
  EXPECT_EQ(ComputeBasicStageReport(*info, 0), 0);
  EXPECT_EQ(reports.record[0].TibSec, 0);
  info->epochTime = 30;
  info->sampleRate = 0;
  EXPECT_EQ(ComputeFullStageReport(*info, 0), 0);
  EXPECT_EQ(reports.record[0].RecordEpochs, 0);
  EXPECT_EQ(ComputeFullStageReport(*info, 8), 0);  // no such record
  StageArrayFree(reports);
  EXPECT_EQ(reports.array.count(), 0);
}

TEST(StageReport, TheRecordingLongerThanTheScoreReadsNotScored) {
  // 100 scored epochs in a recording of 30000 s: the full computation scans its 1000 epochs.
  Computed run("W" + Repeat("2", 99), 2, 30000);
  EXPECT_EQ(run.r().RecordEpochs, 1000);
  EXPECT_EQ(run.r().RecordSec, 30000);
  EXPECT_EQ(run.r().EndScored, 100);
  EXPECT_EQ(run.reports.recordEndSeconds, 30000);
  EXPECT_EQ(run.Item(6, "%2i:%02i:%02i"), " 8:20:00");  // clock mode, start 0:00:00
}

TEST(StageReport, TheRecordHoldsTheEpochsThatBeginInsideIt) {
  const struct {
    int32_t seconds, epoch, epochs;
  } cases[] = {
      {28800, 20, 1440},  // an 8-hour night of the factory 20-s epochs: none after its end
      {28800, 30, 960},   {86400, 20, 4320}, {86400, 30, 2880},
      {28810, 20, 1441},  // a part epoch at the end is one
      {28799, 30, 960},
  };
  for (const auto& c : cases) {
    const std::string stages = "W" + Repeat("2", c.seconds / c.epoch - 2) + "W";
    Computed run(stages, 2, c.seconds, 1, c.epoch);
    EXPECT_EQ(run.result, 0) << c.seconds << " s of " << c.epoch << "-s epochs";
    EXPECT_EQ(run.r().RecordEpochs, c.epochs) << c.seconds << " s of " << c.epoch << "-s epochs";
    EXPECT_EQ(run.r().RecordSec, c.epochs * c.epoch) << c.seconds;
    EXPECT_EQ(run.reports.recordEndSeconds, c.seconds);
  }
}

TEST(StageReport, SustainedFromTheFirstEpochAndNoRem) {
  Computed run(Repeat("2", 20), 2);
  EXPECT_EQ(run.r().SustainedSleep, 0);
  EXPECT_EQ(run.r().SustainedLatencySec, 0);
  EXPECT_EQ(run.r().RemLatencySec, -1);
  EXPECT_EQ(run.r().RemLatencyOnsetSec, -1);
  EXPECT_EQ(run.r().RemLatencyBedSec, -1);
  EXPECT_EQ(run.Item(21), " 0.0");  // sustained sleep from lights-off
  EXPECT_EQ(run.r().TstBedSec, 600);  // and the record keeps its figure
  EXPECT_EQ(run.Item(18), "N/A");
  Computed basic(Repeat("2", 20), 1);
  EXPECT_EQ(basic.r().WakeEpisodes, -1);  // basic: sustained sleep at lights-off
  EXPECT_EQ(basic.r().Awakenings, -1);    // and the onset there
}

TEST(ReportItems, FlagsAndColours) {
  Computed run("WWWWW", 2);  // no sleep at all
  for (REPORTITEM item : {5, 11, 15, 113}) {
    EXPECT_EQ(run.Item(item, item == 5 || item == 113 ? "%2i:%02i:%02i" : "%4.1f"), "N/A") << item;
    EXPECT_EQ(run.lastResult, 3) << item;
  }
  EXPECT_EQ(run.Item(16), " 2.5");  // the time in bed
  EXPECT_EQ(run.Item(81, "%3.1f"), "N/A");
  run.info->reportErrorColor = 1;
  EXPECT_EQ(run.Item(5), "N/A");
  EXPECT_EQ(run.lastResult, -3);
  Computed empty("..", 2);
  EXPECT_EQ(empty.Item(61, "%3.1f"), "--");  // fewer than 3 epochs: nothing computed, TIB 0
  Computed zero("...", 1);
  EXPECT_EQ(zero.Item(61, "%3.1f"), "--");
  EXPECT_EQ(zero.lastResult, 2);
  zero.info->reportErrorColor = 1;
  EXPECT_EQ(zero.Item(71, "%3.1f"), "--");
  EXPECT_EQ(zero.lastResult, 2);
}

// The basic computation leaves the full computation's own figures at 0; its report prints them
// as not available rather than as a night without wake in any hour or stage latencies of 0.
TEST(ReportItems, FiguresOnlyTheFullComputationMakesAreNotAvailableInABasicReport) {
  const std::string night = Repeat(".", 10) + "WW1" + Repeat("2", 300) + "WW1W2" + Repeat("3", 200) + "R" +
                            Repeat("4", 200) + Repeat("R", 40) + "WWW" + Repeat("2", 200) + "M" + "WW" + "..";
  Computed basic(night, 1), full(night, 2);
  struct Case {
    REPORTITEM item;
    const char* format;
  };
  const Case fullOnly[] = {{27, "%4.1f"},  {101, "%4.1f"}, {102, "%4.1f"}, {103, "%4.1f"}, {104, "%3.1f"},
                           {108, "%4.1f"}, {109, "%4.1f"}, {114, "%4.1f"}, {122, "%4.1f"}, {123, "%4.1f"},
                           {125, "%4.1f"}, {133, "%2i:%02i:%02i"},         {141, "%4.1f"}, {151, "%4.1f"},
                           {157, "%4.1f"}, {161, "%i"},    {171, "%i"},    {177, "%i"},    {181, "%i"},
                           {191, "%3.1f"}, {201, "%4.1f"}, {235, "%3.1f"}, {243, "%4.1f"}, {301, "%4.1f"},
                           {302, "%4.1f"}, {312, "%2i:%02i:%02i"},         {321, "%4.1f"}, {331, "%4.1f"}};
  for (const Case& c : fullOnly) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(basic.Item(c.item, c.format), "N/A");
    EXPECT_EQ(basic.lastResult, 3);
    EXPECT_NE(full.Item(c.item, c.format), "N/A") << "the full computation has the figure";
  }
  // Stage 2 comes one epoch after the onset at the S1 epoch: the full report says so.
  EXPECT_EQ(full.Item(123), " 0.5");
  // What the basic computation makes prints as before; unlisted numbers stay empty.
  EXPECT_EQ(basic.Item(13), full.Item(13));
  EXPECT_EQ(basic.Item(23), full.Item(23));
  EXPECT_EQ(basic.Item(26, "%i"), full.Item(26, "%i"));
  EXPECT_EQ(basic.Item(119), "");
  for (REPORTITEM unlisted : {209, 210, 289, 306, 339}) {
    EXPECT_EQ(basic.Item(unlisted), "") << unlisted;
    EXPECT_EQ(basic.lastResult, 0);
  }
  basic.info->reportErrorColor = 1;
  EXPECT_EQ(basic.Item(151), "N/A");
  EXPECT_EQ(basic.lastResult, -3);
}

TEST(ReportItems, WakeList) {
  Computed run(kSleep20 + "WW2" + "WWW2" + "WW2" + "22", 2);
  ASSERT_EQ(run.r().WakeEpisodes, 3);
  EXPECT_EQ(run.Item(31, "%i", 2), "3");
  EXPECT_EQ(run.Item(32, "%i", 2), "27");
  EXPECT_EQ(run.Item(33, "%i", 2), "2");
  EXPECT_EQ(run.Item(33, "%i", 1), "3");
  for (REPORTITEM item : {31, 32, 33}) {
    EXPECT_EQ(run.Item(item, "%i", 3), "--");
    EXPECT_EQ(run.lastResult, 2);
  }
  EXPECT_EQ(run.Item(31, "%i", -1), "--");
}

TEST(ReportItems, ClockAndElapsedTime) {
  Computed run(Repeat(".", 20) + "WW" + Repeat("2", 30), 1);
  AUTOSTAGEREPORT& r = run.reports.record[0];
  r.OutBedSec = 26 * 3600 + 61;
  run.info->timeMode = 1;  // elapsed
  EXPECT_EQ(run.Item(4, "%2i:%02i:%02i"), "26:01:01");
  run.info->timeMode = 0;
  run.info->startClock[3] = 22;
  run.info->startClock[4] = 30;
  EXPECT_EQ(run.Item(4, "%2i:%02i:%02i"), " 0:31:01");  // 48:31:01 modulo 24 hours
  EXPECT_EQ(run.Item(3, "%02i.%02i.%02i"), "22.40.00");
  run.info->startClock[0] = 2026;
  run.info->startClock[1] = 12;
  run.info->startClock[2] = 7;
  EXPECT_EQ(run.Item(1, "%04i/%02i/%02i"), "2026/12/07");
  EXPECT_EQ(run.Item(1, "%i"), "2026/12/07");  // refused: the date's own form
  EXPECT_EQ(run.Item(2, "%i-%i-%i"), "22-30-0");
}

TEST(ReportItems, UnlistedNumbersAndRefusedFormats) {
  Computed run(kSleep20 + "WW2" + "22", 2);
  const REPORTITEM unlisted[] = {-5, 0, 7, 10, 20, 28, 30, 34, 40, 50, 60, 70, 80, 90, 100, 115, 118, 120, 126,
                                 130, 136, 140, 145, 150, 159, 160, 165, 170, 179, 180, 186, 190, 196, 200,
                                 209, 210, 219, 220, 289, 300, 306, 310, 316, 320, 325, 330, 339, 1000};
  for (REPORTITEM item : unlisted) {
    char out[kCellTextSize] = "x";
    EXPECT_EQ(FormatReportItem(*run.info, 0, item, 0, "%i", out), 0) << item;
    EXPECT_STREQ(out, "") << item;
  }
  char out[kCellTextSize] = "keep";
  EXPECT_EQ(FormatReportItem(*run.info, 8, 13, 0, "%4.1f", out), 0);
  EXPECT_STREQ(out, "keep");
  EXPECT_EQ(FormatReportItem(*run.info, 0, 13, 0, nullptr, out), 0);
  EXPECT_EQ(run.Item(13, "%s"), "12.5");           // a text conversion would read memory
  EXPECT_EQ(run.Item(13, "%n"), "12.5");           // and this one would write it
  EXPECT_EQ(run.Item(24, "%4.1f"), "1");           // an integer item takes no real format
  EXPECT_EQ(run.Item(24, "%3i episodes"), "  1 episodes");
  EXPECT_EQ(run.Item(13, "%4.1f %4.1f"), "12.5");  // two conversions
  EXPECT_EQ(run.Item(61, "%3.1f%%"), "8.0%");
}

TEST(ReportItems, EveryListedItemFormats) {
  const std::string night = Repeat(".", 10) + "WW1" + Repeat("2", 300) + "WW1W2" + Repeat("3", 200) + "R" +
                            Repeat("4", 200) + Repeat("R", 40) + "WWW" + Repeat("2", 200) + "M" + "WW" + "..";
  Computed run(night, 2);
  std::string debug;
  plat::SetDebugSink([](const char* t, void* c) { *static_cast<std::string*>(c) += t; }, &debug);
  for (REPORTITEM item = 1; item <= 338; ++item) {
    for (const char* format : {"%4.1f", "%i", "%2i:%02i:%02i", "%s%n"}) {
      char out[kCellTextSize];
      const int32_t n = FormatReportItem(*run.info, 0, item, 0, format, out);
      EXPECT_EQ(std::abs(n), int32_t(std::strlen(out))) << item;
    }
  }
  plat::SetDebugSink(nullptr, nullptr);
  EXPECT_NE(debug.find("TSTONSPT="), std::string::npos);
}

}  // namespace
}  // namespace stagewise
