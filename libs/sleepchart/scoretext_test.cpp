// Score text files: the writer's bytes, the readers' rules, and the report text file.
#include <gtest/gtest.h>

#include <string>

#include "sleepchart_fixtures.h"

using namespace sleepchart_test;

namespace {

// Checks score text files from both ends: the bytes the writer puts on disk, and the epochs the
// readers make of files prepared by hand. Scores are given as strings of one character per epoch.
// A test scores a record from such a string, saves or loads a file, and compares the stages
// fetched through the public calls with the string it expects. Files are read back as raw bytes,
// so the closing NUL is compared too.
std::string Stages(HHYPINFO h) {
  // The position is the stage code, so code 4 gives '2' and code 9 gives 'A'. The table does not
  // follow the record's score labels, so a test can change a label and still see the stage itself.
  static const char kChars[] = "0WR1234MSA";
  std::string s;
  const int32_t n = NSLEEPCHARTGetInfo(h, HYPINFO_EPOCHCOUNT, 0);
  for (int32_t e = 0; e < n; ++e) {
    const int32_t stage = NSLEEPCHARTGetStageInfo(h, e) & 0xFFFF;
    s += stage >= 0 && stage <= 9 ? kChars[stage] : '?';
  }
  return s;
}

std::string FileText(const std::string& path) {
  const Bytes b = ReadBytes(path);
  return std::string(b.begin(), b.end());
}

// The bytes of a score text file written by hand: 25 characters to a line, a NUL at the end.
std::string Expected(const std::string& chars) {
  std::string s;
  // Example: 26 characters give a line of 25 with 24 commas and CR LF, then one with CR LF, then
  // the NUL: 51 + 3 + 1 = 55 bytes.
  for (size_t i = 0; i < chars.size(); ++i) {
    s += chars[i];
    s += (i + 1) % 25 == 0 || i + 1 == chars.size() ? "\r\n" : ",";
  }
  return s + std::string(1, '\0');
}

}  // namespace

TEST(ScoreText, WriterBytes) {
  Record r;
  Score(r, Runs({{'W', 2}, {'2', 25}}));
  const std::string path = Scratch("27.txt");
  EXPECT_EQ(NSLEEPCHARTSaveScoreTextFile(r, path.c_str()), 27);
  EXPECT_EQ(FileText(path), "W,W,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2\r\n2,2\r\n" + std::string(1, '\0'));
  const std::string pattern = Runs({{'W', 3}, {'R', 4}, {'1', 5}, {'3', 6}, {'4', 7}, {'M', 8}, {'S', 9}, {'A', 10}});
  // 50 ends exactly on a full line, where both line-end conditions hold but only one CR LF may
  // follow; 26 leaves a single epoch on the second line; 1 is the shortest score that can be
  // saved.
  for (int n : {50, 26, 1}) {
    Record night;
    Score(night, pattern.substr(0, size_t(n)));
    const std::string p = Scratch("n.txt");
    EXPECT_EQ(NSLEEPCHARTSaveScoreTextFile(night, p.c_str()), n);
    EXPECT_EQ(FileText(p), Expected(Stages(night))) << n;
  }
}

TEST(ScoreText, WriterRefusesAndKeepsTheOldFile) {
  Record r;
  const std::string path = Scratch("kept.txt");
  WriteText(path, "old");
  EXPECT_EQ(NSLEEPCHARTSaveScoreTextFile(r, path.c_str()), 0) << "no stage buffer";
  EXPECT_EQ(FileText(path), "old");
  EXPECT_EQ(NSLEEPCHARTSaveScoreTextFile(nullptr, path.c_str()), 0);
  Score(r, "W2");
  // The record has a score by now, so this 0 comes from the path, which runs through a plain file
  // as if it were a directory.
  EXPECT_EQ(NSLEEPCHARTSaveScoreTextFile(r, (path + "/missing/x.txt").c_str()), 0);
}

// A stage in use with an empty score label writes "0" (a NUL would end the text).
TEST(ScoreText, EmptyLabelWritesZero) {
  Record r;
  ASSERT_EQ(NSLEEPCHARTSetTextInfo(r, HYPTEXT_SCORELABEL, 6, ""), 1);
  Score(r, "WM2");
  const std::string path = Scratch("empty-label.txt");
  EXPECT_EQ(NSLEEPCHARTSaveScoreTextFile(r, path.c_str()), 3);
  EXPECT_EQ(FileText(path), "W,0,2\r\n" + std::string(1, '\0'));
}

// A score far beyond one 64 KB block is written whole, its NUL included.
TEST(ScoreText, LongScoreKeepsItsTerminator) {
  Record r;
  Score(r, std::string(40000, '2'));
  const std::string path = Scratch("long.txt");
  EXPECT_EQ(NSLEEPCHARTSaveScoreTextFile(r, path.c_str()), 40000);
  const Bytes b = ReadBytes(path);
  ASSERT_EQ(b.size(), 40000u / 25 * 51 + 1) << "25 characters, 24 commas and CR LF to a line";
  EXPECT_EQ(b.back(), 0);
  EXPECT_EQ(b[b.size() - 3], '\r');
}

TEST(ScoreText, RoundTrip) {
  Record r;
  const std::string night = Runs({{'W', 3}, {'R', 4}, {'1', 5}, {'0', 2}, {'3', 6}, {'4', 7}, {'M', 8}, {'S', 9}, {'A', 10}});
  Score(r, night);
  const std::string path = Scratch("round.txt");
  ASSERT_EQ(NSLEEPCHARTSaveScoreTextFile(r, path.c_str()), int32_t(night.size()));
  Record back;
  ASSERT_EQ(NSLEEPCHARTLoadScoreTextFileEx(back, path.c_str()), int32_t(night.size()));
  EXPECT_EQ(Stages(back), night);
  EXPECT_EQ(NSLEEPCHARTGetInfo(back, HYPINFO_MODIFIED, 0), 1);
  Record plain;
  // The plain loader fills only an existing buffer and stops at its epoch count, so the record is
  // first scored to the same length, with a stage the night does not contain.
  Score(plain, std::string(night.size(), '2'));
  ASSERT_EQ(NSLEEPCHARTLoadScoreTextFile(plain, path.c_str()), int32_t(night.size()));
  EXPECT_EQ(Stages(plain), night);
}

struct ReadCase {
  const char* name;
  std::string bytes;
  std::string stages;  // the plain loader's result on a buffer of 10 epochs of stage 2
  int32_t read;
};

// Commas, control bytes and bytes above 127 take no epoch; a blank, 127 or an unknown character
// takes one of stage 0. So W, tab, 0x81, 0xFE, comma, R, 0x7F reads as three epochs, W R 0, and
// the other seven keep their 2. The NUL case states its length, 7, because the literal alone would
// end at the NUL.
const ReadCase kReads[] = {
    {"short file", "W,R,1", "WR12222222", 3},
    {"last line without LF", "W,W\r\n1,1", "WW11222222", 4},
    {"NUL ends the text", std::string("W,W\0R,R", 7), "WW22222222", 2},
    {"blank is a stage-0 epoch", "W, ,W", "W0W2222222", 3},
    {"bytes outside 32-127 are skipped", "W\t\x81\xfe,R\x7f", "WR02222222", 3},
    {"unknown character gives stage 0", "X,W", "0W22222222", 2},
    {"longer than the epoch count", "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1", "1111111111", 10},
    {"empty file", "", "2222222222", 0},
};

class ScoreTextRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ScoreTextRead, PlainLoader) {
  const ReadCase& c = GetParam();
  const std::string path = Scratch("read.txt");
  WriteBytes(path, Bytes(c.bytes.begin(), c.bytes.end()));
  Record r;
  Score(r, std::string(10, '2'));
  EXPECT_EQ(NSLEEPCHARTLoadScoreTextFile(r, path.c_str()), c.read) << c.name;
  EXPECT_EQ(Stages(r), c.stages) << c.name;
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_EPOCHCOUNT, 0), 10) << "the plain loader keeps the count";
}

INSTANTIATE_TEST_SUITE_P(Cases, ScoreTextRead, ::testing::ValuesIn(kReads));

TEST(ScoreText, LowerStageWinsForSharedCharacters) {
  Record r;
  // Index 8 is stage 9. Its label now starts with '1' like that of stage 3, and the lookup runs
  // upwards from stage 1, so '1' must give stage 3.
  ASSERT_EQ(NSLEEPCHARTSetTextInfo(r, HYPTEXT_SCORELABEL, 8, "1A"), 1);
  Score(r, std::string(3, '2'));
  const std::string path = Scratch("shared.txt");
  WriteText(path, "1,1,1");
  ASSERT_EQ(NSLEEPCHARTLoadScoreTextFile(r, path.c_str()), 3);
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(r, 0) & 0xFFFF, HYPSTAGE_S1);
}

TEST(ScoreText, LoadersClearTheReportAndTopics) {
  Record r;
  Score(r, Runs({{'W', 10}, {'2', 30}}));
  NSLEEPCHARTSetStageInfo(r, 12, HYPSTAGE_S2, 3, 0);
  NSLEEPCHARTCalculateSleepReport(r, 0);
  NSLEEPCHARTSetInfo(r, HYPINFO_VIEWSTART, 0, 7);
  // Ten W epochs come first, so sleep starts at epoch 10; the value must differ from 0 for the
  // later check to show that the load cleared it.
  ASSERT_EQ(NSLEEPCHARTGetStageReport(r, 1, HYPREPORT_SLEEPONSET), 10);
  const std::string path = Scratch("clear.txt");
  // 80 characters, all commas but the first: only the W counts as an epoch, so epoch 12 is not
  // reached and keeps its topics.
  WriteText(path, std::string(40 * 2, ',').replace(0, 1, "W"));
  EXPECT_EQ(NSLEEPCHARTLoadScoreTextFile(r, path.c_str()), 1);
  for (int32_t item : {HYPREPORT_SLEEPOFFSET, HYPREPORT_TIB, HYPREPORT_SPT, HYPREPORT_TST, HYPREPORT_WASO})
    EXPECT_EQ(NSLEEPCHARTGetStageReport(r, 0, item), 0) << item;
  EXPECT_EQ(NSLEEPCHARTGetStageReport(r, 1, HYPREPORT_SLEEPONSET), 0);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_VIEWSTART, 0), 0);
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(r, 12), HYPSTAGE_S2 | 3 << 16) << "epochs past the file stay";
  EXPECT_EQ(NSLEEPCHARTLoadScoreTextFile(r, Scratch("missing.txt").c_str()), 0);
}

TEST(ScoreText, ExtendedLoaderMakesItsOwnBuffer) {
  const std::string path = Scratch("900.txt");
  Record source;
  Score(source, std::string(900, '3'));
  ASSERT_EQ(NSLEEPCHARTSaveScoreTextFile(source, path.c_str()), 900);
  Record r;
  EXPECT_EQ(NSLEEPCHARTLoadScoreTextFileEx(r, path.c_str()), 900);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_EPOCHCOUNT, 0), 900);
  // Capacity 28800 + 100: the last slot takes a stage, one more does not.
  EXPECT_EQ(NSLEEPCHARTSetStageInfo(r, 28899, HYPSTAGE_WAKE, 0, 0), 28900);
  EXPECT_EQ(NSLEEPCHARTSetStageInfo(r, 28900, HYPSTAGE_WAKE, 0, 0), -1);
  Record missing;
  // The buffer is made before the file is opened, and the epoch count is cut only when something
  // was read, so a missing file leaves 28800.
  EXPECT_EQ(NSLEEPCHARTLoadScoreTextFileEx(missing, Scratch("missing.txt").c_str()), 0);
  EXPECT_EQ(NSLEEPCHARTGetInfo(missing, HYPINFO_EPOCHCOUNT, 0), 28800) << "the new buffer stays";
}

TEST(ScoreText, ReportTextFileIsLayoutOneWithItsNul) {
  Record r;
  Score(r, Runs({{'W', 10}, {'2', 100}, {'R', 20}, {'2', 50}, {'W', 5}}));
  NSLEEPCHARTCalculateSleepReport(r, 0);
  TextBlock block(65536);
  const int32_t lines = NSLEEPCHARTCreateSleepReportText(r, 1, block, 2);
  ASSERT_GT(lines, 0);
  const std::string path = Scratch("report.txt");
  EXPECT_EQ(NSLEEPCHARTSaveReportTextFile(r, 1, 2, path.c_str()), lines);
  EXPECT_EQ(FileText(path), block.Text() + std::string(1, '\0'));
  EXPECT_EQ(NSLEEPCHARTSaveReportTextFile(nullptr, 1, 2, path.c_str()), 0);
}
