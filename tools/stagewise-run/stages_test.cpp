/*
 * Checks that stage file text maps to the right indices and back, and that damaged text is turned
 * down with a message naming what is wrong. The parser cases work on text in memory; the file
 * cases write to the test's temporary folder, read the result back and remove it. Refusals are
 * also checked for what they leave behind: an empty table after a failed parse, an unchanged file
 * after a refused write.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "stages.h"

using namespace stagewise_run;

namespace {

// The names stand in another order than their indices, REM (2) after S4 (6), so a reader that
// merely counted up would fail.
const char kGood[] = "epoch,start,stage\n0,0,W\n1,30,S1\n2,60,S2\n3,90,S3\n4,120,S4\n5,150,REM\n6,180,MT\n";

TEST(StageFile, ReadsEveryStageNameOfTheDemoNight) {
  StageTable t;
  std::string error;
  ASSERT_TRUE(ParseStageText(kGood, &t, &error)) << error;
  EXPECT_EQ(t.stages, (std::vector<uint8_t>{kWake, kS1, kS2, kS3, kS4, kRem, kMovement}));
  for (int s = 0; s <= 7; ++s) EXPECT_NE(StageFileName(s), nullptr);
  EXPECT_STREQ(StageFileName(0), "none");
  EXPECT_EQ(StageFileName(8), nullptr);
  EXPECT_EQ(StageFileName(-1), nullptr);
}

TEST(StageFile, AcceptsCarriageReturnsAndAMissingLastNewline) {
  StageTable t;
  std::string error;
  ASSERT_TRUE(ParseStageText("epoch,start,stage\r\n0,0,W\r\n1,30,REM", &t, &error)) << error;
  EXPECT_EQ(t.stages, (std::vector<uint8_t>{kWake, kRem}));
}

struct Bad {
  const char* text;
  const char* message;  // what the error must say
};

class StageFileRefuses : public testing::TestWithParam<Bad> {};

TEST_P(StageFileRefuses, NamingTheLine) {
  StageTable t;
  // Old stages are put in first, so the empty table below proves that a refusal clears it.
  t.stages = {1, 2, 3};
  std::string error;
  EXPECT_FALSE(ParseStageText(GetParam().text, &t, &error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
  EXPECT_TRUE(t.stages.empty());
}

// Epoch 2 comes with its own right start of 60 s, so only the gap can be to blame there. The
// eleven digits in the last case exceed the nine that a number may have.
INSTANTIATE_TEST_SUITE_P(
    Cases, StageFileRefuses,
    testing::Values(Bad{"", "the file is empty"}, Bad{"epoch,start,stage\n", "no epochs after the header"},
                    Bad{"epoch;start;stage\n0,0,W\n", "line 1: expected the header"},
                    Bad{"0,0,W\n", "line 1: expected the header"},
                    Bad{"epoch,start,stage\n0,0\n", "line 2: expected three fields"},
                    Bad{"epoch,start,stage\n0,0,W,1\n", "line 2: more than three fields"},
                    Bad{"epoch,start,stage\n0,0,W\n2,60,W\n", "line 3: epoch 2 where epoch 1 belongs"},
                    Bad{"epoch,start,stage\n-1,0,W\n", "line 2: epoch \"-1\" is not a number"},
                    Bad{"epoch,start,stage\n0,,W\n", "line 2: start \"\" is not a number"},
                    Bad{"epoch,start,stage\n0,0,W\n1,31,W\n", "line 3: start 31 s is not epoch 1's start 30 s"},
                    Bad{"epoch,start,stage\n0,0,w\n", "line 2: stage \"w\" is none of"},
                    Bad{"epoch,start,stage\n0,0,N3\n", "line 2: stage \"N3\" is none of"},
                    Bad{"epoch,start,stage\n0,0, W\n", "line 2: stage \" W\" is none of"},
                    Bad{"epoch,start,stage\n0,0,W\n\n1,30,W\n", "line 3: empty line before the end"},
                    Bad{"epoch,start,stage\n99999999999,0,W\n", "line 2: epoch \"99999999999\" is not a number"}));

TEST(StageFile, RefusesANulByteAndAcceptsBlankLinesAtTheEnd) {
  StageTable t;
  std::string error;
  // The length is given because a string built from the bare literal would end at the NUL.
  EXPECT_FALSE(ParseStageText(std::string("epoch,start,stage\n0,0,W\0\n", 26), &t, &error));
  EXPECT_EQ(error, "line 2: holds a NUL byte");
  EXPECT_TRUE(ParseStageText("epoch,start,stage\n0,0,W\n\n\n", &t, &error)) << error;
  EXPECT_EQ(t.stages.size(), 1u);
}

TEST(StageFile, RefusesMoreEpochsThanAWeek) {
  std::string text = "epoch,start,stage\n";
  for (size_t i = 0; i <= kMaxEpochs; ++i) text += std::to_string(i) + "," + std::to_string(i * 30) + ",W\n";
  StageTable t;
  std::string error;
  EXPECT_FALSE(ParseStageText(text, &t, &error));
  EXPECT_NE(error.find("line " + std::to_string(kMaxEpochs + 2) + ": more than"), std::string::npos) << error;
}

TEST(StageFile, AFileNamesItselfInItsMessage) {
  StageTable t;
  std::string error;
  EXPECT_FALSE(ReadStageFile("no-such-folder/none.stages.csv", &t, &error));
  EXPECT_EQ(error, "no-such-folder/none.stages.csv: cannot be opened");
  const std::string path = testing::TempDir() + "bad.stages.csv";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("epoch,start,stage\n0,0,X\n", f);
  std::fclose(f);
  EXPECT_FALSE(ReadStageFile(path, &t, &error));
  // rfind with position 0 matches only at the start, so the path must come before the parser's own
  // message.
  EXPECT_EQ(error.rfind(path + ": line 2: stage \"X\"", 0), 0u) << error;
  std::remove(path.c_str());
}

// Gives the raw bytes of a file, or an empty text when it cannot be opened.
std::string Slurp(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

TEST(StageFile, WritesWhatItReadsWithUnstagedEpochsAsNone) {
  const std::vector<uint8_t> stages{kWake, kUnscored, kS2, kRem, kMovement};
  EXPECT_EQ(StageText(stages), "epoch,start,stage\n0,0,W\n1,30,none\n2,60,S2\n3,90,REM\n4,120,MT\n");
  const std::string path = testing::TempDir() + "written-" + std::to_string(std::rand()) + ".stages.csv";
  std::string error;
  ASSERT_TRUE(WriteStageFile(path, stages, &error)) << error;
  StageTable t;
  ASSERT_TRUE(ReadStageFile(path, &t, &error)) << error;
  EXPECT_EQ(t.stages, stages);
  // A stage that no file holds writes nothing, and the file that stood there stays whole.
  EXPECT_FALSE(WriteStageFile(path, {kWake, 8}, &error));
  EXPECT_EQ(error, path + ": a stage that no stage file holds");
  // The bytes are compared with the first, good write, since the stages must be refused before the
  // save begins.
  EXPECT_EQ(Slurp(path), StageText(stages));
  // An empty night is refused too, although its text would still hold the header.
  EXPECT_FALSE(WriteStageFile(path, {}, &error));
  EXPECT_EQ(Slurp(path), StageText(stages));
  std::remove(path.c_str());
  // The stages are good here, so the failure comes from the save itself.
  EXPECT_FALSE(WriteStageFile("no-such-folder/out.stages.csv", stages, &error));
  EXPECT_EQ(error, "no-such-folder/out.stages.csv: cannot be written");
}

#ifdef STAGEWISE_RUN_DEMO_STAGES
// Built only when the macro names a truth file; 960 epochs of 30 s make 28800 s.
TEST(StageFile, ReadsTheDemoNightsTruth) {
  StageTable t;
  std::string error;
  ASSERT_TRUE(ReadStageFile(STAGEWISE_RUN_DEMO_STAGES, &t, &error)) << error;
  EXPECT_EQ(t.stages.size(), 960u);  // 8 hours
}
#endif

}  // namespace
