// The sleep report from compact stage strings, and against the demo night's own stages.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "sleepchart_fixtures.h"
#include "tools/stagewise-run/stages.h"

using namespace sleepchart_test;

namespace {

// The exported getter takes the index before the item, while NSLEEPCHARTSetStageReport takes the
// item first. This wrapper puts the item first as well, so that reads and writes in the tests line
// up.
int32_t Get(HHYPINFO h, int32_t item, int32_t index = 0) { return NSLEEPCHARTGetStageReport(h, index, item); }

struct Expect {
  int32_t item, index, value;
};

struct ReportCase {
  const char* name;
  std::string stages;
  bool nonScoreSpt;
  std::vector<Expect> expect;
};

// The factory table: W R 1 2 3 4 M S A as codes 1-9, ScoreMode 0, 30-s epochs, REM periods
// confirmed after 15 epochs and at least 6 epochs long.
const std::string kBasic = Runs({{'0', 10}, {'W', 10}, {'2', 100}, {'W', 10}, {'0', 10}});

// Overwrites n epochs in place, so the string keeps its length and later epochs keep their
// numbers. With kBasic, from 50 and n 10, epochs 50-59 of the sleep run 20-119 become unscored.
// The range must lie inside the string.
std::string WithUnscored(std::string s, int from, int n) {
  s.replace(size_t(from), size_t(n), size_t(n), '0');
  return s;
}

// Epoch numbers count from 0 and end values are exclusive: kBasic is scored from 10 up to 130 and
// sleeps from 20 up to 120, giving TIB 120 and SPT 100. REM means are in seconds, the other REM
// values in epochs. In the two-period case the periods start at 100 and 180, so the cycle mean is
// 80 epochs, and the second cycle of 90 is its interval of 60 plus its duration of 30. kBasic must
// stay defined above this table, which copies it while being initialised.
const ReportCase kCases[] = {
    {"basic night", kBasic, false,
     {{HYPREPORT_FIRSTEPOCH, 0, 10}, {HYPREPORT_ENDEPOCH, 0, 130}, {HYPREPORT_SLEEPONSET, 1, 20},
      {HYPREPORT_SLEEPOFFSET, 0, 120}, {HYPREPORT_TIB, 0, 120}, {HYPREPORT_SPT, 0, 100}, {HYPREPORT_TST, 0, 100},
      {HYPREPORT_TSTNOS1, 0, 100}, {HYPREPORT_WASO, 0, 0}, {HYPREPORT_AWAKENINGS, 0, 1},
      {HYPREPORT_SLEEPONSET, 0, 10}, {HYPREPORT_STAGEEPOCHS, 3, 100}, {HYPREPORT_STAGEEPOCHSTIB, 0, 20},
      {HYPREPORT_REMLATENCY, 0, -20}, {HYPREPORT_REMCOUNT, 0, 0}}},
    {"unscored epochs left out of TIB and SPT", WithUnscored(kBasic, 50, 10), true,
     {{HYPREPORT_TIB, 0, 110}, {HYPREPORT_SPT, 0, 90}, {HYPREPORT_TST, 0, 90}}},
    {"unscored epochs kept in TIB and SPT", WithUnscored(kBasic, 50, 10), false,
     {{HYPREPORT_TIB, 0, 120}, {HYPREPORT_SPT, 0, 100}, {HYPREPORT_TST, 0, 90}}},
    {"one REM period", Runs({{'W', 20}, {'2', 180}, {'R', 20}, {'2', 50}, {'W', 10}}), false,
     {{HYPREPORT_SLEEPOFFSET, 0, 270}, {HYPREPORT_REMCOUNT, 0, 1}, {HYPREPORT_REMSTART, 0, 200},
      {HYPREPORT_REMDURATION, 0, 20}, {HYPREPORT_REMDURMEAN, 0, 600}, {HYPREPORT_REMCYCLEMEAN, 0, 0},
      {HYPREPORT_REMLATENCY, 0, 180}, {HYPREPORT_REMCYCLE, 0, 200}, {HYPREPORT_REMINTERVAL, 0, 180}}},
    {"short REM run not confirmed", Runs({{'W', 20}, {'2', 180}, {'R', 5}, {'2', 50}, {'W', 10}}), false,
     {{HYPREPORT_REMCOUNT, 0, 0}, {HYPREPORT_REMLATENCY, 0, 180}, {HYPREPORT_REMDURMEAN, 0, 0}}},
    {"two REM periods", Runs({{'W', 10}, {'2', 90}, {'R', 20}, {'2', 60}, {'R', 30}, {'2', 50}, {'W', 5}}), false,
     {{HYPREPORT_REMCOUNT, 0, 2}, {HYPREPORT_REMSTART, 1, 180}, {HYPREPORT_REMDURATION, 1, 30},
      {HYPREPORT_REMCYCLEMEAN, 0, 80 * 30}, {HYPREPORT_REMDURMEAN, 0, 25 * 30}, {HYPREPORT_REMCYCLE, 1, 90},
      {HYPREPORT_REMINTERVAL, 1, 60}, {HYPREPORT_REMLATENCY, 0, 90}}},
    // A lone REM epoch is a period that never gets confirmed: it ends after the gap that ends a
    // confirmed one, so the REM run two hours later is a period of its own.
    {"lone REM epoch ends unrecorded", Runs({{'W', 10}, {'2', 20}, {'R', 1}, {'2', 122}, {'R', 20}, {'2', 50}, {'W', 5}}),
     false,
     {{HYPREPORT_REMCOUNT, 0, 1}, {HYPREPORT_REMSTART, 0, 153}, {HYPREPORT_REMDURATION, 0, 20},
      {HYPREPORT_REMDURMEAN, 0, 600}, {HYPREPORT_REMINTERVAL, 0, 143}, {HYPREPORT_REMCYCLE, 0, 163},
      {HYPREPORT_REMLATENCY, 0, 20}}},
    {"lone REM epoch and nothing after it", Runs({{'W', 10}, {'2', 20}, {'R', 1}, {'2', 300}, {'W', 5}}), false,
     {{HYPREPORT_REMCOUNT, 0, 0}, {HYPREPORT_REMDURMEAN, 0, 0}, {HYPREPORT_REMLATENCY, 0, 20}}},
    // Within the gap a lone REM epoch still starts the period that the next REM run confirms.
    {"lone REM epoch joins a REM run within the gap",
     Runs({{'W', 10}, {'2', 20}, {'R', 1}, {'2', 45}, {'R', 20}, {'2', 50}, {'W', 5}}), false,
     {{HYPREPORT_REMCOUNT, 0, 1}, {HYPREPORT_REMSTART, 0, 30}, {HYPREPORT_REMDURATION, 0, 66}}},
    {"lone REM epoch one epoch past the gap", Runs({{'W', 10}, {'2', 20}, {'R', 1}, {'2', 46}, {'R', 20}, {'2', 50}}),
     false, {{HYPREPORT_REMCOUNT, 0, 1}, {HYPREPORT_REMSTART, 0, 77}, {HYPREPORT_REMDURATION, 0, 20}}},
    {"REM gaps shorter than the detection span join", Runs({{'W', 10}, {'2', 90}, {'R', 20}, {'2', 40}, {'R', 10},
                                                            {'2', 60}, {'W', 5}}),
     false, {{HYPREPORT_REMCOUNT, 0, 1}, {HYPREPORT_REMDURATION, 0, 70}}},
    {"stage-1 REM before REM sets the latency", Runs({{'W', 10}, {'2', 40}, {'S', 3}, {'2', 47}, {'R', 20}, {'2', 50}}),
     false, {{HYPREPORT_REMCOUNT, 0, 1}, {HYPREPORT_REMLATENCY, 0, 40}}},
    // A REM period still running at the sleep offset is a period of the night.
    {"REM period open at the offset", Runs({{'W', 20}, {'2', 100}, {'R', 30}, {'W', 10}}), false,
     {{HYPREPORT_SLEEPOFFSET, 0, 150}, {HYPREPORT_REMCOUNT, 0, 1}, {HYPREPORT_REMSTART, 0, 120},
      {HYPREPORT_REMDURATION, 0, 30}}},
    {"REM period from epoch 0", Runs({{'R', 20}, {'2', 30}, {'W', 5}}), false,
     {{HYPREPORT_SLEEPONSET, 1, 0}, {HYPREPORT_REMCOUNT, 0, 1}, {HYPREPORT_REMSTART, 0, 0},
      {HYPREPORT_REMDURATION, 0, 20}, {HYPREPORT_REMLATENCY, 0, 0}}},
    {"awakenings and WASO", Runs({{'W', 5}, {'1', 10}, {'W', 3}, {'2', 10}, {'W', 2}, {'M', 1}, {'W', 1}, {'3', 5}}),
     false,
     {{HYPREPORT_WASO, 0, 6}, {HYPREPORT_WASOSECONDS, 0, 180}, {HYPREPORT_AWAKENINGS, 0, 3}, {HYPREPORT_TST, 0, 25},
      {HYPREPORT_TSTNOS1, 0, 15}, {HYPREPORT_SPT, 0, 32}, {HYPREPORT_STAGEEPOCHS, 6, 1}}},
    {"nothing scored", std::string(20, '0'), false,
     {{HYPREPORT_FIRSTEPOCH, 0, 20}, {HYPREPORT_ENDEPOCH, 0, 0}, {HYPREPORT_TIB, 0, 0}, {HYPREPORT_TST, 0, 0},
      {HYPREPORT_SPT, 0, 0}}},
};

class ReportValues : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportValues, FromStages) {
  const ReportCase& c = GetParam();
  Record r;
  Score(r, c.stages);
  // Must come before the calculation, which depends on the option: the same stages with epochs
  // 50-59 unscored give a TIB of 110 with it and 120 without.
  NSLEEPCHARTSetInfo(r, HYPINFO_NONSCORESPT, 0, c.nonScoreSpt);
  EXPECT_EQ(NSLEEPCHARTCalculateSleepReport(r, 0), 0);
  // A failed expectation does not stop the loop, so one run reports every wrong item of a case.
  for (const Expect& e : c.expect)
    EXPECT_EQ(Get(r, e.item, e.index), e.value) << c.name << ": item " << e.item << " index " << e.index;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportValues, ::testing::ValuesIn(kCases));

// The fourth argument of NSLEEPCHARTSetStageInfo works as a bit mask of topics: value 1 marks
// topic 0, value 3 marks topics 0 and 1. Ten S2 epochs with 1 and three REM epochs with 3
// therefore give 13 for topic 0 and 3 for topic 1.
TEST(Report, TopicsCountNremAndRemEpochs) {
  Record r;
  Score(r, Runs({{'W', 10}, {'2', 100}, {'R', 10}}));
  ASSERT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_TOPICENABLE, 0), 2);
  for (int32_t e = 30; e < 40; ++e) NSLEEPCHARTSetStageInfo(r, e, HYPSTAGE_S2, 1, 0);
  for (int32_t e = 112; e < 115; ++e) NSLEEPCHARTSetStageInfo(r, e, HYPSTAGE_REM, 3, 0);
  NSLEEPCHARTCalculateSleepReport(r, 0);
  EXPECT_EQ(Get(r, HYPREPORT_TOPICCOUNT, 0), 13);
  EXPECT_EQ(Get(r, HYPREPORT_TOPICNREM, 0), 10);
  EXPECT_EQ(Get(r, HYPREPORT_TOPICREM, 0), 3);
  EXPECT_EQ(Get(r, HYPREPORT_TOPICCOUNT, 1), 3);
  EXPECT_EQ(Get(r, HYPREPORT_NREMEPOCHS), 100);
  EXPECT_EQ(Get(r, HYPREPORT_REMEPOCHS), 10);
  EXPECT_EQ(Get(r, HYPREPORT_TOPICCOUNT, 16), 0) << "index out of range";
}

// Roles follow the score labels: with the labels of stages 1 and 4 swapped, code 4 is Wake.
TEST(Report, RolesComeFromScoreLabels) {
  // Labels are indexed from 0 and stage codes from 1, so index 0 relabels code 1 and index 3
  // relabels code 4. Both must be in place before the calculation.
  Record r;
  ASSERT_EQ(NSLEEPCHARTSetTextInfo(r, HYPTEXT_SCORELABEL, 0, "2"), 1);
  ASSERT_EQ(NSLEEPCHARTSetTextInfo(r, HYPTEXT_SCORELABEL, 3, "W"), 1);
  // '2' of the factory table is code 4, now Wake; 'W' is code 1, now stage 2.
  Score(r, Runs({{'2', 10}, {'W', 50}, {'2', 10}}));
  NSLEEPCHARTCalculateSleepReport(r, 0);
  EXPECT_EQ(Get(r, HYPREPORT_SLEEPONSET, 1), 10);
  EXPECT_EQ(Get(r, HYPREPORT_SLEEPOFFSET), 60);
  EXPECT_EQ(Get(r, HYPREPORT_TST), 50);
  // ScoreMode 3 knows no "2": nothing is sleep, and "W" stays Wake.
  NSLEEPCHARTSetInfo(r, HYPINFO_SCOREMODE, 0, 3);
  NSLEEPCHARTCalculateSleepReport(r, 0);
  EXPECT_EQ(Get(r, HYPREPORT_TST), 0);
  // Without a Wake role nothing is computed.
  NSLEEPCHARTSetTextInfo(r, HYPTEXT_SCORELABEL, 3, "X");
  // The 77 is a marker: it is still there after the next calculation only if that calculation
  // leaves TST unwritten.
  NSLEEPCHARTSetStageReport(r, HYPREPORT_TST, 0, 77);
  NSLEEPCHARTCalculateSleepReport(r, 0);
  EXPECT_EQ(Get(r, HYPREPORT_TST), 77);
}

// Onset and offset written before the calculation are taken as given instead of being found from
// the stages, which would yield 20 and 120. The other values follow from them: SPT is 100 - 30 =
// 70 and the latency is 30 - 10 = 20.
TEST(Report, OnsetAndOffsetAreKeptOnceSet) {
  Record r;
  Score(r, kBasic);
  ASSERT_EQ(NSLEEPCHARTSetStageReport(r, HYPREPORT_SLEEPOFFSET, 0, 100), 1);
  ASSERT_EQ(NSLEEPCHARTSetStageReport(r, HYPREPORT_SLEEPONSET, 1, 30), 1);
  NSLEEPCHARTCalculateSleepReport(r, 0);
  EXPECT_EQ(Get(r, HYPREPORT_SLEEPONSET, 1), 30);
  EXPECT_EQ(Get(r, HYPREPORT_SLEEPOFFSET), 100);
  EXPECT_EQ(Get(r, HYPREPORT_SPT), 70);
  EXPECT_EQ(Get(r, HYPREPORT_SLEEPONSET, 0), 20) << "the latency from the first scored epoch";
}

// The sleep offset is one value whatever index a caller passes (the stager's period report and
// the respiratory and stager windows ask with 1 or 0); the onset keeps its two indexes.
TEST(Report, OffsetAnswersEveryIndexOnsetItsTwo) {
  Record r;
  Score(r, kBasic);
  NSLEEPCHARTCalculateSleepReport(r, 0);
  // For the onset, index 1 is the epoch number 20 and index 0 the latency, 20 - 10 = 10; index 2
  // gives 0. TIB answers only at index 0, whereas the offset answers 120 even for index 8.
  const Expect rows[] = {
      {HYPREPORT_SLEEPOFFSET, 0, 120}, {HYPREPORT_SLEEPOFFSET, 1, 120}, {HYPREPORT_SLEEPOFFSET, 8, 120},
      {HYPREPORT_SLEEPONSET, 1, 20},   {HYPREPORT_SLEEPONSET, 0, 10},   {HYPREPORT_SLEEPONSET, 2, 0},
      {HYPREPORT_TIB, 0, 120},         {HYPREPORT_TIB, 1, 0},
  };
  for (const Expect& e : rows) EXPECT_EQ(Get(r, e.item, e.index), e.value) << e.item << " index " << e.index;
  ASSERT_EQ(NSLEEPCHARTSetStageReport(r, HYPREPORT_SLEEPOFFSET, 1, 110), 1) << "nor does a write read it";
  EXPECT_EQ(Get(r, HYPREPORT_SLEEPOFFSET, 1), 110);
  EXPECT_EQ(Get(r, HYPREPORT_SLEEPOFFSET, 0), 110);
  EXPECT_EQ(NSLEEPCHARTGetStageReport(nullptr, 1, HYPREPORT_SLEEPOFFSET), 0);
}

// The two values stay ordered, with the offset at least one epoch after the onset: writing one of
// them past the other drags the other along. The calculation comes first so that the writes start
// from onset 20 and offset 120.
TEST(Report, SetStageReportMovesOnsetAndOffset) {
  Record r;
  Score(r, kBasic);
  NSLEEPCHARTCalculateSleepReport(r, 0);
  NSLEEPCHARTSetStageReport(r, HYPREPORT_SLEEPONSET, 1, 50);
  ASSERT_EQ(NSLEEPCHARTSetStageReport(r, HYPREPORT_SLEEPOFFSET, 0, 0), 1);
  EXPECT_EQ(Get(r, HYPREPORT_SLEEPONSET, 1), 1);
  EXPECT_EQ(Get(r, HYPREPORT_SLEEPOFFSET), 2);
  NSLEEPCHARTSetStageReport(r, HYPREPORT_SLEEPONSET, 1, 40);
  // Onset 40 lies past offset 2, so the offset moves to 40 + 1. In the next step offset 30 lies
  // before onset 40, and the onset moves to 30 - 1.
  EXPECT_EQ(Get(r, HYPREPORT_SLEEPOFFSET), 41);
  NSLEEPCHARTSetStageReport(r, HYPREPORT_SLEEPOFFSET, 0, 30);
  EXPECT_EQ(Get(r, HYPREPORT_SLEEPONSET, 1), 29);
  EXPECT_EQ(Get(r, HYPREPORT_SLEEPOFFSET), 30);
  EXPECT_EQ(NSLEEPCHARTSetStageReport(r, HYPREPORT_REMSTART, 31, 5), 1);
  EXPECT_EQ(Get(r, HYPREPORT_REMSTART, 31), 5);
  EXPECT_EQ(NSLEEPCHARTSetStageReport(r, HYPREPORT_REMSTART, 32, 5), 0);
  EXPECT_EQ(NSLEEPCHARTSetStageReport(r, HYPREPORT_NREMEPOCHS, 0, 5), 0) << "read-only item";
  EXPECT_EQ(NSLEEPCHARTSetStageReport(nullptr, HYPREPORT_TST, 0, 5), 0);
}

// Item 1 sets the epoch count to the capacity less the value; values that would leave the
// buffer are refused.
TEST(Report, ItemOneIsCheckedAgainstTheCapacity) {
  Record r;
  Score(r, kBasic);
  // kBasic has 140 epochs, and the buffer behind the record has room for 100 more.
  const int32_t capacity = 140 + 100;
  // A value of 241 would give an epoch count of -1, and the -1 below would give 241, one more than
  // fits. Both must return 0 and leave the count at 140.
  EXPECT_EQ(NSLEEPCHARTSetStageReport(r, HYPREPORT_ITEM1, 0, capacity + 1), 0);
  EXPECT_EQ(NSLEEPCHARTSetStageReport(r, HYPREPORT_ITEM1, 0, -1), 0);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_EPOCHCOUNT, 0), 140);
  EXPECT_EQ(NSLEEPCHARTSetStageReport(r, HYPREPORT_ITEM1, 0, 110), 1);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_EPOCHCOUNT, 0), capacity - 110);
  EXPECT_EQ(Get(r, HYPREPORT_ITEM1), 110);
}

TEST(Report, AreaReport) {
  Record r;
  Score(r, kBasic);
  NSLEEPCHARTCalculateSleepReport(r, 0);
  // Both bounds are inclusive, so 15 to 24 is 10 epochs. Wake fills 10-19 and stage 2 fills
  // 20-119, which splits the area into 5 epochs of each. Stage indexes are the code less one,
  // hence 0 for Wake and 3 for stage 2.
  EXPECT_EQ(NSLEEPCHARTCalculateAreaSleepReport(r, 0, 2, 15, 24), 10);
  EXPECT_EQ(NSLEEPCHARTGetAreaStageReport(r, HYPAREA_EPOCHS, 2, 0), 10);
  EXPECT_EQ(NSLEEPCHARTGetAreaStageReport(r, HYPAREA_FIRST, 2, 0), 15);
  EXPECT_EQ(NSLEEPCHARTGetAreaStageReport(r, HYPAREA_LAST, 2, 0), 24);
  EXPECT_EQ(NSLEEPCHARTGetAreaStageReport(r, HYPAREA_STAGEEPOCHS, 2, 0), 5);
  EXPECT_EQ(NSLEEPCHARTGetAreaStageReport(r, HYPAREA_STAGEEPOCHS, 2, 3), 5);
  // The scored range starts at 10, so an area from 5 is not computed and returns 0, yet its first
  // epoch is stored.
  EXPECT_EQ(NSLEEPCHARTCalculateAreaSleepReport(r, 0, 3, 5, 24), 0) << "before the scored range";
  EXPECT_EQ(NSLEEPCHARTGetAreaStageReport(r, HYPAREA_FIRST, 3, 0), 5);
  EXPECT_EQ(NSLEEPCHARTCalculateAreaSleepReport(r, 0, 8, 15, 24), 0);
  EXPECT_EQ(NSLEEPCHARTGetAreaStageReport(r, HYPAREA_EPOCHS, 8, 0), 0);
}

TEST(Report, EnableEpochCount) {
  Record r;
  Score(r, "0WW0W");
  EXPECT_EQ(NSLEEPCHARTGetEnableEpochCount(r, 0, 0, 3), 5);
  EXPECT_EQ(NSLEEPCHARTGetEnableEpochCount(r, 0, 0, 1), 2);
  EXPECT_EQ(NSLEEPCHARTGetEnableEpochCount(r, 0, 0, 4), 0);
  EXPECT_EQ(NSLEEPCHARTGetEnableEpochCount(r, 0, 0, 0), 0);
  // A third argument of 5, like a record without stages, returns -1, so a caller can tell failure
  // from a count of 0.
  EXPECT_EQ(NSLEEPCHARTGetEnableEpochCount(r, 0, 5, 1), -1);
  Record empty;
  EXPECT_EQ(NSLEEPCHARTGetEnableEpochCount(empty, 0, 0, 1), -1);
}

// ---- the demo night ------------------------------------------------------------------------

// The demo night's stages through the stager runner's checked reader of stage files, whose
// stage indices are the factory codes; empty when the file is missing or damaged.
std::vector<int16_t> ReadTruth(const std::string& path) {
  stagewise_run::StageTable table;
  std::string error;
  // The reader's error text is dropped: an empty result is the only sign of failure, so callers
  // must check the size before using the stages.
  if (!stagewise_run::ReadStageFile(path, &table, &error)) return {};
  return std::vector<int16_t>(table.stages.begin(), table.stages.end());
}

// The night's figures by the usual definitions: sleep is S1-S4 and REM (movement time is
// neither sleep nor wake); the sleep period runs from the first to the last sleep epoch; a
// REM period is a run of REM epochs joined across non-REM gaps of at most 45 epochs, counted
// when a REM epoch lies 15 or more epochs after its first one and it lasts 6 epochs or more.
struct Figures {
  // An onset and offset of -1 mean that no sleep was found; loops from onset to offset then run
  // zero times. A remLatency of -1 means no REM epoch in the sleep period.
  int32_t tib = 0, onset = -1, offset = -1, tst = 0, waso = 0, remLatency = -1, remPeriods = 0;
  // Indexed by the stage code itself, unlike the report's STAGEEPOCHS item, which is indexed by
  // the code less one.
  int32_t stageEpochs[10] = {};
};

// Works the figures out from the stages without calling the library, so that the two can be
// compared. The first pass finds onset and offset, which the later passes need. tib is the whole
// length, which matches the report's TIB only when the night is scored from its first epoch to its
// last.
Figures Standard(const std::vector<int16_t>& s) {
  auto sleep = [](int16_t c) { return c >= 2 && c <= 6; };
  Figures f;
  f.tib = int32_t(s.size());
  for (size_t e = 0; e < s.size(); ++e)
    if (sleep(s[e])) {
      if (f.onset < 0) f.onset = int32_t(e);
      f.offset = int32_t(e) + 1;
    }
  for (int32_t e = f.onset; e < f.offset; ++e) {
    ++f.stageEpochs[s[size_t(e)]];
    if (sleep(s[size_t(e)])) ++f.tst;
    if (s[size_t(e)] == 1) ++f.waso;
    if (s[size_t(e)] == 2 && f.remLatency < 0) f.remLatency = e - f.onset;
  }
  int32_t first = -1, last = -1;
  // A period is open while first >= 0, so the call does nothing when none is. REM from 100 to 114
  // has a distance of 14 and is dropped; one more epoch makes 15 and counts.
  auto close = [&] {
    if (first >= 0 && last - first >= 15 && last + 1 - first >= 6) ++f.remPeriods;
  };
  for (int32_t e = f.onset; e < f.offset; ++e) {
    if (s[size_t(e)] != 2) continue;
    // The gap is the number of epochs strictly between two REM epochs. With last 30, REM at 76
    // leaves 45 and joins, while REM at 77 leaves 46 and closes the period, the same border that
    // the lone-epoch cases above test.
    if (first >= 0 && e - last - 1 > 45) close(), first = -1;
    if (first < 0) first = e;
    last = e;
  }
  // Inside the loop a period is closed only by a later REM epoch, so the last one is still open
  // here.
  close();
  return f;
}

std::string DemoNight() {
#ifdef SLEEPCHART_DEMO_STAGES
  return SLEEPCHART_DEMO_STAGES;
#else
  return "demo-night.stages.csv";
#endif
}

// The fatal assertion leaves only this helper, so a calling test carries on after it fails.
void ScoreDemoNight(HHYPINFO h, const std::vector<int16_t>& stages) {
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(h, int32_t(stages.size())), 1);
  for (size_t e = 0; e < stages.size(); ++e) NSLEEPCHARTSetStageInfo(h, int32_t(e), stages[e], 0, 0);
  // The start time feeds the clock times in the report texts, so the golden files depend on it:
  // epoch 200 at 30 s is 6000 s after 22:30:00, printed as 00:10:00.
  const int32_t start[6] = {2026, 12, 15, 22, 30, 0};
  for (int i = 0; i < 6; ++i) NSLEEPCHARTSetInfo(h, HYPINFO_STARTTIME, i, start[i]);
  NSLEEPCHARTCalculateSleepReport(h, 0);
}

}  // namespace

TEST(DemoNight, ReportAgreesWithTheGroundTruth) {
  const std::vector<int16_t> stages = ReadTruth(DemoNight());
#ifdef _WIN32
  if (stages.empty()) GTEST_SKIP() << "the native build writes " << DemoNight();
#endif
  ASSERT_GT(stages.size(), 100u) << DemoNight();
  const Figures f = Standard(stages);
  Record r;
  ScoreDemoNight(r, stages);
  const double tst = Get(r, HYPREPORT_TST), tib = Get(r, HYPREPORT_TIB);
  EXPECT_EQ(Get(r, HYPREPORT_TIB), f.tib);
  EXPECT_EQ(Get(r, HYPREPORT_TST), f.tst);
  // Exact comparison of doubles works here because both sides do the same operations on equal
  // whole numbers.
  EXPECT_EQ(100.0 * tst / tib, 100.0 * f.tst / f.tib) << "sleep efficiency";
  EXPECT_EQ(Get(r, HYPREPORT_SLEEPONSET, 0), f.onset) << "sleep latency from the first epoch";
  EXPECT_EQ(Get(r, HYPREPORT_SLEEPOFFSET), f.offset);
  EXPECT_EQ(Get(r, HYPREPORT_SPT), f.offset - f.onset);
  EXPECT_EQ(Get(r, HYPREPORT_REMLATENCY), f.remLatency);
  EXPECT_EQ(Get(r, HYPREPORT_WASO), f.waso);
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(Get(r, HYPREPORT_STAGEEPOCHS, k - 1), f.stageEpochs[k]) << "stage " << k;
  EXPECT_EQ(Get(r, HYPREPORT_REMCOUNT), f.remPeriods);
  // Checks the data, not the library: with no REM periods in the night, the comparison above would
  // prove little.
  EXPECT_GE(f.remPeriods, 3) << "a night of this length has several REM periods";
}

TEST(DemoNight, ReportTextGoldens) {
  const std::vector<int16_t> stages = ReadTruth(DemoNight());
#ifdef _WIN32
  if (stages.empty()) GTEST_SKIP() << "the native build writes " << DemoNight();
#endif
  ASSERT_GT(stages.size(), 100u);
  Record r;
  ScoreDemoNight(r, stages);
  const char* const kLanguages[2] = {"en", "ja"};
  for (int language = 0; language < 2; ++language)
    for (int layout = 0; layout < 3; ++layout) {
      // A fresh block for each combination means that the topic table is appended to the text of
      // this layout and language alone.
      TextBlock block(65536);
      const int32_t lines = NSLEEPCHARTCreateSleepReportTextType(r, layout, language, block, 2);
      EXPECT_GT(lines, 15);
      std::string text = block.Text();
      if (layout == 0) {
        // The topic table lands behind the report text in the same block, so the block is read
        // again afterwards. Three lines are the header and one line for each of two topics.
        EXPECT_EQ(NSLEEPCHARTCreateSleepTopicText(r, language, block, 2), 3);
        text = block.Text();
      }
      ExpectGolden(std::string("demo-night-layout") + char('1' + layout) + "-" + kLanguages[language] + ".txt", text);
    }
}
