// The score list and the agreement tables, against goldens (Japanese headings as CP932 bytes).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sleepchart_fixtures.h"

using namespace sleepchart_test;

namespace {

// CP932 bytes of the headings, spelled out so that the goldens do not depend on how this file
// is compiled.
const std::string kTable = "\x83\x58\x83\x52\x83\x41\x88\xea\x92\x76\x97\xa6\x83\x65\x81\x5b\x83\x75\x83\x8b";  // スコア一致率テーブル
const std::string kAgreement = "\x88\xea\x92\x76\x97\xa6";                                                    // 一致率
const std::string kScore = "\x83\x58\x83\x52\x83\x41";                                                        // スコア
const std::string kAccuracy =
    "\x90\xb3\x93\x9a\x97\xa6(\x88\xea\x92\x76\x90\x94/\x96\x7b\x83\x58\x83\x52\x83\x41\x90\x94)";  // 正答率(一致数/本スコア数)

// The value at index e goes to epoch e. Without pre it becomes the stage, which the one-record
// table counts by column; with pre it becomes the temporary score, which that table counts by row.
void SetStages(HHYPINFO h, const std::vector<int16_t>& stages, bool pre = false) {
  for (size_t e = 0; e < stages.size(); ++e) {
    if (pre) NSLEEPCHARTSetPreStageInfo(h, int32_t(e), stages[e], 0, 0);
    else NSLEEPCHARTSetStageInfo(h, int32_t(e), stages[e], 0, 0);
  }
}

// The length is read once the image exists (it is set by the same call).
std::string Image(HHYPTEXT image, const int32_t& length) {
  EXPECT_NE(image, nullptr);
  std::string s = TakeImage(image, length);
  EXPECT_GE(s.size(), 2u);
  // EXPECT_GE lets the function run on after a failure, so the size is tested again here: on a
  // shorter string size() - 2 would wrap round and substr would throw.
  if (s.size() >= 2) {
    EXPECT_EQ(s.substr(s.size() - 2), std::string(2, '\0')) << "two closing NULs, counted in the length";
    s.resize(s.size() - 2);
  }
  return s;
}

}  // namespace

// Ties the byte strings to what the compiler makes of the same literals. The bytes of kScore and
// kAgreement open kTable one after the other, so the first comparison covers them too.
TEST(TextTables, HeadingsAreCp932) {
  EXPECT_EQ(std::string("スコア一致率テーブル"), kTable);
  EXPECT_EQ(std::string("正答率(一致数/本スコア数)"), kAccuracy);
}

TEST(TextTables, ScoreListWithTopics) {
  Record r;
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(r, 3), 1);
  // Starting 30 seconds before midnight makes the clock wrap at the second epoch, from 23:59:30 to
  // 00:00:00.
  const int32_t start[6] = {2026, 5, 1, 23, 59, 30};
  for (int i = 0; i < 6; ++i) NSLEEPCHARTSetInfo(r, HYPINFO_STARTTIME, i, start[i]);
  // The fourth argument holds the topics as bits, lowest first: 2 lists as 0 then 1, 1 as 1 then
  // 0, and 3 marks both columns.
  NSLEEPCHARTSetStageInfo(r, 0, HYPSTAGE_WAKE, 2, 0);
  NSLEEPCHARTSetStageInfo(r, 1, HYPSTAGE_S1, 1, 0);
  NSLEEPCHARTSetStageInfo(r, 2, HYPSTAGE_S2, 3, 0);
  int32_t length = 0;
  const std::string text = Image(NSLEEPCHARTCreateScoreTextImage(r, HYPSEP_TAB, &length), length);
  EXPECT_EQ(text,
            "Epoch\tTime\tScore\tArousal mark\tArtifact\t\r\n"
            "1\t23:59:30\tW\t0\t1\t\r\n"
            "2\t00:00:00\t1\t1\t0\t\r\n"
            "3\t00:00:30\t2\t1\t1\t\r\n");
  EXPECT_EQ(length, int32_t(text.size() + 2));
}

TEST(TextTables, ScoreListSeparatorsAndUnscoredEpochs) {
  Record r;
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(r, 2), 1);
  // With no topics enabled the lines end after the score. Epoch 0 is left without a stage and so
  // lists as 0.
  NSLEEPCHARTSetInfo(r, HYPINFO_TOPICENABLE, 0, 0);
  NSLEEPCHARTSetInfo(r, HYPINFO_TIMEMODE, 0, 1);
  NSLEEPCHARTSetStageInfo(r, 1, HYPSTAGE_REM, 0, 0);
  // A temporary score does not change the list: it always shows the stages.
  NSLEEPCHARTSetPreStageInfo(r, 1, HYPSTAGE_WAKE, 0, 0);
  NSLEEPCHARTSetInfo(r, HYPINFO_TEMPSCORE, 0, 1);
  const struct {
    int32_t type;
    const char* text;
  } cases[] = {
      {HYPSEP_COMMA, "Epoch,Time,Score,\r\n1,00:00:00,0,\r\n2,00:00:30,R,\r\n"},
      {HYPSEP_BLANK, "Epoch Time Score \r\n1 00:00:00 0 \r\n2 00:00:30 R \r\n"},
      {HYPSEP_COMPARE, "Epoch,Time,Score,\r\n1,00:00:00,0,\r\n2,00:00:30,R,\r\n"},
      {77, "Epoch,Time,Score,\r\n1,00:00:00,0,\r\n2,00:00:30,R,\r\n"},
  };
  // HYPSEP_COMPARE has a meaning only in the two-record table; here it falls through to the comma,
  // as the unknown 77 does.
  for (const auto& c : cases) {
    int32_t length = 0;
    EXPECT_EQ(Image(NSLEEPCHARTCreateScoreTextImage(r, c.type, &length), length), c.text) << c.type;
  }
  Record empty;
  // An odd starting value shows that a refused call leaves the length untouched, since it is
  // written only when an image was made.
  int32_t length = -7;
  EXPECT_EQ(NSLEEPCHARTCreateScoreTextImage(empty, 0, &length), nullptr) << "no stage buffer";
  EXPECT_EQ(length, -7);
}

TEST(TextTables, OneRecordAgreement) {
  Record r;
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(r, 20), 1);
  SetStages(r, {0, 0, 1, 1, 1, 4, 4, 4, 4, 2});
  SetStages(r, {0, 0, 1, 1, 3, 4, 4, 4, 5, 2}, true);
  // This has to run before the table is built, because the table takes its epoch range and the
  // 75.0 from the record's last agreement. Of the scored epochs 2 to 9, epoch 4 (3 against 1) and
  // epoch 8 (5 against 4) differ, which leaves 6 of 8, or 7500 hundredths of a percent.
  ASSERT_EQ(NSLEEPCHARTCalculateErrorScore(r, nullptr, nullptr), 7500);
  int32_t length = 0;
  const std::string text = Image(NSLEEPCHARTCreateScoreErrorTextImage(r, HYPSEP_COMMA, &length), length);
  const std::string labels = "Wake,Stage 1,Stage 2,Stage 3,Stage 4,REM,MT,Stage 1-REM,Alpha-Delta,";
  // A stage scored once has an accuracy ("---" stands only for none).
  EXPECT_EQ(text, kTable + "\r\n" + kAgreement + ",75.0,\r\n\r\n" + kScore + kAgreement + "," + labels + "SWS\r\n" +
                      kAccuracy + ",66.67,---,75.00,---,---,100.00,---,---,---,---,\r\n\r\n" + "Score Count," + labels +
                      "\r\n"
                      "Wake,2,0,0,0,0,0,0,0,0,\r\n"
                      "Stage 1,1,0,0,0,0,0,0,0,0,\r\n"
                      "Stage 2,0,0,3,0,0,0,0,0,0,\r\n"
                      "Stage 3,0,0,1,0,0,0,0,0,0,\r\n"
                      "Stage 4,0,0,0,0,0,0,0,0,0,\r\n"
                      "REM,0,0,0,0,0,1,0,0,0,\r\n"
                      "MT,0,0,0,0,0,0,0,0,0,\r\n"
                      "Stage 1-REM,0,0,0,0,0,0,0,0,0,\r\n"
                      "Alpha-Delta,0,0,0,0,0,0,0,0,0,\r\n");
}

TEST(TextTables, TwoRecordAgreement) {
  Record a, b;
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(a, 12), 1);
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(b, 12), 1);
  // The records differ at epochs 1, 5 and 9, so 7 of 10 agree. The two slow-wave stages, 5 and 6,
  // are never swapped for each other, so the SWS agreement gains nothing and is 70.00 as well.
  SetStages(a, {1, 1, 3, 4, 4, 4, 5, 6, 2, 2});
  SetStages(b, {1, 3, 3, 4, 4, 5, 5, 6, 2, 1});
  int32_t length = 0;
  const std::string text = Image(NSLEEPCHARTCreateScoreCmpareTextImage(a, b, HYPSEP_COMPARE, &length), length);
  const std::string cols = "Wake\tStage 1\tStage 2\tStage 3\tStage 4\tREM\t";
  // Each stage's agreement is twice its matches over its counts in both records: Stage 2 has 2
  // matches and 3 + 2 epochs, so 400 / 5 = 80.00. A stage missing from either record loses its row
  // and column, which is why MT and the two after it are absent.
  EXPECT_EQ(text, kTable + "\r\n" + kAgreement + "(TOTAL)\t\t70.00\t\r\n" + kAgreement + "(SWS)\t\t70.00\t\r\n\r\n" +
                      kScore + "\t\t" + cols + "SWS\r\n" + kAgreement +
                      "\t\t50.00\t66.67\t80.00\t66.67\t100.00\t66.67\t80.00\t\r\n\r\n"
                      "Score \t\t" + cols + "SWS\tTOTAL\r\n"
                      "Wake\t\t1\t1\t0\t0\t0\t0\t0\t2\t\r\n"
                      "Stage 1\t\t0\t1\t0\t0\t0\t0\t0\t1\t\r\n"
                      "Stage 2\t\t0\t0\t2\t1\t0\t0\t1\t3\t\r\n"
                      "Stage 3\t\t0\t0\t0\t1\t0\t0\t1\t1\t\r\n"
                      "Stage 4\t\t0\t0\t0\t0\t1\t0\t1\t1\t\r\n"
                      "REM\t\t1\t0\t0\t0\t0\t1\t0\t2\t\r\n"
                      "SWS\t\t0\t0\t0\t1\t1\t0\t2\t2\t\r\n"
                      "TOTAL\t\t2\t2\t2\t2\t1\t1\t3\t10\t\r\n");
}

TEST(TextTables, TwoRecordRangeModesAndRefusals) {
  Record a, b;
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(a, 30), 1);
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(b, 15), 1);
  NSLEEPCHARTSetStageInfo(a, 10, HYPSTAGE_WAKE, 0, 0);
  NSLEEPCHARTSetStageInfo(a, 20, HYPSTAGE_WAKE, 0, 0);
  NSLEEPCHARTSetStageInfo(b, 10, HYPSTAGE_WAKE, 0, 0);
  // Stages of the second record beyond its own count stay unscored.
  NSLEEPCHARTSetInfo(b, HYPINFO_EPOCHCOUNT, 0, 15);
  NSLEEPCHARTSetStageInfo(b, 20, HYPSTAGE_WAKE, 0, 0);
  // The count is set again after the write, so that epoch 20 lies beyond it when the table is
  // built.
  NSLEEPCHARTSetInfo(b, HYPINFO_EPOCHCOUNT, 0, 15);
  // Score mode 1 turns the slow-wave columns off; the table takes the mode from its first record.
  for (HHYPINFO h : {a.get(), b.get()}) NSLEEPCHARTSetInfo(h, HYPINFO_SCOREMODE, 0, 1);
  int32_t length = 0;
  const std::string text = Image(NSLEEPCHARTCreateScoreCmpareTextImage(a, b, HYPSEP_COMMA, &length), length);
  EXPECT_EQ(text.find("SWS"), std::string::npos);
  // Epochs 10 to 20: only epoch 20 differs (the second record has no stage there).
  EXPECT_NE(text.find(kAgreement + "(TOTAL),90.90,\r\n\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("TOTAL,1,11,\r\n"), std::string::npos) << text;
  // Records with different epoch lengths cannot be matched epoch by epoch, so the call returns
  // null.
  NSLEEPCHARTSetInfo(b, HYPINFO_EPOCHTIME, 0, 20);
  length = -3;
  EXPECT_EQ(NSLEEPCHARTCreateScoreCmpareTextImage(a, b, 0, &length), nullptr);
  EXPECT_EQ(length, -3);
  EXPECT_EQ(NSLEEPCHARTCreateScoreCmpareTextImage(a, nullptr, 0, &length), nullptr);
}

TEST(TextTables, StageCodesAboveNineCountAsUnscored) {
  Record a, b;
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(a, 4), 1);
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(b, 4), 1);
  // Codes such as 200 and -3 would index outside the ten by ten matrix if they were not first
  // turned into 0.
  SetStages(a, {1, 200, -3, 1});
  SetStages(b, {1, 1, 12345, 1});
  SetStages(a, {1, 99, 1, 1}, true);
  int32_t length = 0;
  EXPECT_EQ(NSLEEPCHARTCalculateErrorScore(a, nullptr, nullptr), 5000);
  EXPECT_FALSE(Image(NSLEEPCHARTCreateScoreErrorTextImage(a, 0, &length), length).empty());
  const std::string text = Image(NSLEEPCHARTCreateScoreCmpareTextImage(a, b, 0, &length), length);
  // The second record has Wake at epochs 0, 1 and 3, and its 12345 falls into no listed column.
  // The 0 is the SWS column, and the total of 4 still counts the unscored epoch.
  EXPECT_NE(text.find("TOTAL,3,0,4,\r\n"), std::string::npos) << text;
}
