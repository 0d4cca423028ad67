// Clock and elapsed times of points, durations, update stamps and the sleep window of a
// SLEEPCHART hypnogram.
#include <gtest/gtest.h>

#include <climits>

#include "breathkit_fixtures.h"

using namespace breathkit_test;

TEST(Time, ClockAndElapsedTimesOfPoints) {
  DefaultRecord r;
  BRKITSetInfo(r, RESPINFO_STARTTIME, 3, 22);
  BRKITSetInfo(r, RESPINFO_STARTTIME, 4, 30);
  struct Case {
    int32_t timeMode, point, seconds;
    uint16_t h, m, s;
  } cases[] = {
      {0, 500000, 100000, 2, 16, 40},  // clock time wraps at midnight
      {1, 500000, 100000, 27, 46, 40}, // elapsed time does not
      {1, 90000, 18000, 5, 0, 0},
      {0, 0, 0, 22, 30, 0},
      {0, 4, 0, 22, 30, 0},            // 800 ms: still the first second
      {0, INT32_MAX, 429496729, 23, 8, 49},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.timeMode << " " << c.point);
    BRKITSetInfo(r, RESPINFO_TIMEMODE, 0, c.timeMode);
    uint16_t hms[3] = {};
    EXPECT_EQ(BRKITGetTimeToPoint(r, c.point, hms), c.seconds);
    EXPECT_EQ(hms[0], c.h);
    EXPECT_EQ(hms[1], c.m);
    EXPECT_EQ(hms[2], c.s);
  }
  uint16_t hms[3] = {9, 9, 9};
  EXPECT_EQ(BRKITGetTimeToPoint(r, -1, hms), 0);  // before the recording
  EXPECT_EQ(hms[0], 9);
  EXPECT_EQ(BRKITGetTimeToPoint(nullptr, 5, hms), 0);
  EXPECT_EQ(BRKITGetTimeToPoint(r, 5, nullptr), 1);
}

TEST(Time, DurationsInSecondsAndTenths) {
  DefaultRecord r;
  struct Case {
    int32_t points;
    uint16_t seconds, milliseconds;
  } cases[] = {{51, 10, 200}, {1, 0, 200}, {625, 125, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    uint16_t out[4] = {7, 7, 7, 7};
    BRKITGetDurationTimeToPoint(r, c.points, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], c.seconds) << c.points;
    EXPECT_EQ(out[3], c.milliseconds) << c.points;
  }
  uint16_t out[4] = {7, 7, 7, 7};
  BRKITGetDurationTimeToPoint(r, -5, out);
  EXPECT_EQ(out[2], 7);
  BRKITGetDurationTimeToPoint(r, 5, nullptr);
}

TEST(Time, UpdateStampsKeepTheLargestLevelSinceAReset) {
  DefaultRecord r;
  struct Step {
    int32_t level, kept;
  } steps[] = {{3, 3}, {1, 3}, {5, 5}, {0, 0}, {2, 2}, {-4, 2}};
  for (const Step& s : steps) {
    BRKITSetScoreUpdateInfo(r, RESPFAMILY_AROUSAL, s.level);
    EXPECT_EQ(BRKITGetInfo(r, RESPINFO_UPDATELEVELAROUSAL, 0), s.kept) << s.level;
  }
  EXPECT_GT(r.fields().updateTime[RESPFAMILY_AROUSAL], 0);
  BRKITSetScoreUpdateInfo(r, RESPFAMILY_PES, 9);
  EXPECT_EQ(r.fields().updateLevel[RESPFAMILY_PES], 9);
  EXPECT_GT(r.fields().updateTime[RESPFAMILY_PES], 0);
  for (int32_t family : {5, -1, 0x10000}) BRKITSetScoreUpdateInfo(r, family, 7);
  EXPECT_EQ(r.fields().updateLevel[RESPFAMILY_RESP], 0);
  EXPECT_EQ(r.fields().updateTime[RESPFAMILY_RESP], 0);
}

// Onset epoch 30 and a last sleep epoch of 899 at 20 s an epoch: the window [600, 18000).
TEST(Time, TheSleepWindowOfASleepchartHypnogram) {
  Hypnogram hyp(1000, 20, 30, 900);
  ASSERT_EQ(NSLEEPCHARTGetStageReport(hyp, 1, HYPREPORT_SLEEPONSET), 30);
  DefaultRecord r;
  BRKITSetInfo(r, RESPINFO_RECORDSECONDS, 0, 20000);
  EXPECT_EQ(BRKITSetOnsetTimeInfo(r, hyp), 0);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_ONSETSECOND, 0), 600);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_ANALYSISEND, 0), 18000);
  EXPECT_EQ(r.fields().sleepEndSecond, 18000);
  // A hypnogram that cannot be read gives no window: the analysis runs to the recording end.
  EXPECT_EQ(BRKITSetOnsetTimeInfo(r, nullptr), 0);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_ONSETSECOND, 0), 0);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_ANALYSISEND, 0), 20000);
  // An epoch length of 0 gives an empty window, nothing is divided by it.
  BRKITSetInfo(r, RESPINFO_EPOCHTIME, 0, 0);
  EXPECT_EQ(BRKITSetOnsetTimeInfo(r, hyp), 0);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_ANALYSISEND, 0), 20000);
}
