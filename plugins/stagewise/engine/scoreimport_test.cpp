// Stage scores read from small text files into a fake hypnogram's pre-stages, the way the
// channel panel's import runs them after the format dialog.
#include "plugins/stagewise/engine/scoreimport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/inifile.h"
#include "plugins/stagewise/engine/nullhypno.h"
#include "plugins/stagewise/engine/settings.h"
#include "plugins/stagewise/engine/testfolder.h"

namespace stagewise {
namespace {

using stagewise_test::ReadFile;
using stagewise_test::TestFolder;
using stagewise_test::WriteFile;

// The pre-stages as the hypnogram keeps them: every write, in order.
class FakeChart : public NullHypno {
 public:
  // Keyed by epoch, so an epoch that was never written has no entry. The cases rely on that
  // absence to tell an unscored epoch from one written with stage 0.
  std::map<int32_t, int32_t> pre;
  int32_t writes = 0;
  int32_t SetPreStageInfo(int32_t epoch, int32_t stage) override {
    pre[epoch] = stage;
    ++writes;
    return static_cast<int32_t>(pre.size());
  }
};

// One recording with its own folder, import state and chart. Each case builds a new one, so no
// epoch count, flag or stage carries over from the case before.
struct Night {
  TestFolder dir;
  std::unique_ptr<AUTOSTAGEINFO> info = AllocAutoStageInfo(nullptr);
  StageScoreImport im;
  FakeChart chart;
  Night() {
    SetSettingsFolder(*info, dir.folder().c_str());
    info->sampleRate = 100;
    info->totalPoints = 100 * 3600;  // one hour: 120 epochs of 30 s, room for 320
    info->epochTime = 30;
    // With a start at 23 o'clock the time-checked case finds 23:00:00 at epoch 0 and 23:01:30, 90
    // s later, at epoch 3.
    info->startClock[3] = 23;
  }
  // Section FILETYPE1 with these keys, then the file through the import.
  int32_t Import(const std::string& keys, const std::string& text, int32_t startEpoch = 0) {
    // The keys follow the title directly, so each key a case passes must end with its own line
    // break.
    WriteFile(info->scoreLoadInf, "[FILETYPE1]\r\nTitle=Test\r\n" + keys);
    WriteFile(dir.file("score.txt"), text);
    EXPECT_TRUE(StageScoreLoadReadFormat(*info, im, 0));
    // The start epoch belongs to the run and not to the format, so it is set by hand before the
    // parse.
    im.run.startEpoch = startEpoch;
    EXPECT_TRUE(OpenStageScoreFile(*info, im, 0, dir.file("score.txt").c_str()));
    const int32_t n = ParseStageScoreFile(*info, im, chart);
    FreeStageScoreImport(im);
    return n;
  }
};

using Stages = std::map<int32_t, int32_t>;

// The count is the last epoch reached plus one, not the number of stages written. In the time gap
// case the lines land on epochs 0, 1, 3, 4 and 5, which makes a count of 6 with five entries. A
// blank line or an unknown label likewise uses up its epoch without a write.
TEST(StageScoreImport, Lines) {
  // Start epochs are written with stage 0: a start of 3 gives epochs 0 to 2 a 0 and puts the first
  // line on epoch 3. With epoch numbers counted from 1, the line numbered 5 goes to epoch 4.
  const struct {
    const char* name;
    std::string keys, text;
    int32_t start, count;
    Stages pre;
  } cases[] = {
      {"default format", "", "W\nW\n1\n2\n", 0, 4, {{0, 1}, {1, 1}, {2, 3}, {3, 4}}},
      {"stage in field 1", "DataLineBias=1\r\n", "1,W\n2,1\n", 0, 2, {{0, 1}, {1, 3}}},
      {"a blank line is an epoch", "", "W\n\nW\n", 0, 3, {{0, 1}, {2, 1}}},
      {"w is not W", "", "w\nW\n", 0, 2, {{1, 1}}},
      {"every label", "", "W\nR\n1\n2\n3\n4\nM\n1R\nAD\n", 0, 9,
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}}},
      {"epoch numbers", "CheckEpochNo=1\r\nCheckEpochNoStart=1\r\nDataLineBias=1\r\n", "5,R\n6,W\n", 0, 6,
       {{4, 2}, {5, 1}}},
      // The time-checked import skips a missing epoch alone: the lines after the gap keep their
      // own epochs and the missing one stays unscored.
      {"a time gap leaves its epoch unscored", "CheckTimeSw=1\r\nTimeLineBias=0\r\nDataLineBias=1\r\n",
       "23:00:00,W\n23:00:30,1\n23:01:30,2\n23:02:00,2\n23:02:30,R\n", 0, 6,
       {{0, 1}, {1, 3}, {3, 4}, {4, 4}, {5, 2}}},
      {"start epoch 3", "", "W\n2\n", 3, 5, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 4}}},
      {"ten lines of three bytes", "", std::string(10 * 3, 'x').replace(0, 30, "W\r\nW\r\nW\r\nW\r\nW\r\nW\r\nW\r\nW\r\nW\r\nW\r\n"),
       0, 10, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}}},
      {"a last line without a line feed", "", "W\nW\n1", 0, 3, {{0, 1}, {1, 1}, {2, 3}}},
      {"header lines", "DataStartLine=2\r\n", "Epoch,Stage\nscored by hand\nR\n", 0, 1, {{0, 2}}},
      {"a line step of the manual plug-in is not the stager's", "EpochStep=2\r\n", "W\n1\n2\n", 0, 3,
       {{0, 1}, {1, 3}, {2, 4}}},
      {"topic columns are not the stager's", "TopocLineBias1=1\r\nTopic1=x\r\n", "W,x\n", 0, 1, {{0, 1}}},
  };
  for (const auto& c : cases) {
    Night n;
    EXPECT_EQ(n.Import(c.keys, c.text, c.start), c.count) << c.name;
    // Comparing the whole map also catches a stage written to an epoch that should have stayed
    // empty.
    EXPECT_EQ(n.chart.pre, c.pre) << c.name;
    EXPECT_EQ(n.info->epochCount, c.count) << c.name;
    // The longest case has ten epochs, one short of the limit, so the flag stays 0 throughout.
    EXPECT_EQ(n.info->preScore, c.count >= 11 ? 1 : 0) << c.name;
  }
}

// The 400 lines exceed the room for 320 epochs, so the count must stop at the capacity and not at
// the end of the file.
TEST(StageScoreImport, ElevenEpochsMarkThePreStagesAndTheCapacityStops) {
  Night n;
  std::string text;
  for (int i = 0; i < 400; ++i) text += "2\r\n";
  EXPECT_EQ(n.Import("", text), 320);  // 3600 s / 30 s + 200
  EXPECT_EQ(n.chart.pre.size(), 320u);
  EXPECT_EQ(n.info->preScore, 1);
}

// With an epoch time of 0 nothing is placed. In the second recording, number 0 in a file counted
// from 1 would be epoch -1, and neither that line nor the blank one after it may count.
TEST(StageScoreImport, EpochTimeZeroNeverDividesAndANegativeEpochIsNoCount) {
  Night n;
  EXPECT_EQ(n.Import("EpochTime=0\r\n", "W\nW\n"), 0);
  EXPECT_TRUE(n.chart.pre.empty());
  Night m;
  // Epoch numbers below the file's first: outside the score, never an append.
  EXPECT_EQ(m.Import("CheckEpochNo=1\r\nCheckEpochNoStart=1\r\nDataLineBias=1\r\n", "0,W\n\n"), 0);
  EXPECT_TRUE(m.chart.pre.empty());
  EXPECT_EQ(m.info->epochCount, 0);
}

// The path is remembered even though the open fails, and the count of 2 comes from the start epoch
// alone.
TEST(StageScoreImport, AFileThatDoesNotOpenPlacesTheStartEpochsOnly) {
  Night n;
  StageScoreLoadReadFormat(*n.info, n.im, 0);  // no SCORELOAD.INF: the defaults
  EXPECT_FALSE(OpenStageScoreFile(*n.info, n.im, 0, n.dir.file("missing.txt").c_str()));
  n.im.run.startEpoch = 2;
  EXPECT_EQ(ParseStageScoreFile(*n.info, n.im, n.chart), 2);
  EXPECT_STREQ(n.info->LoadScoreFilePath, n.dir.file("missing.txt").c_str());
}

// The format in memory holds 0 for the step and the topic columns while the file holds 2 and 4;
// the save must not carry those zeros into the file.
TEST(StageScoreImport, ReadOutWritesOnlyTheStagersKeys) {
  Night n;
  WriteFile(n.info->scoreLoadInf,
            "[INITIAL]\r\nTxLoadType=3\r\n[FILETYPE2]\r\nTitle=Other\r\nEpochStep=2\r\nTopocLineBias1=4\r\n"
            "Topic1=A\r\nScore1=Wake\r\n");
  ASSERT_TRUE(StageScoreLoadReadFormat(*n.info, n.im, 1));
  EXPECT_STREQ(n.im.run.format.score[1], "Wake");
  EXPECT_EQ(n.im.run.format.epochStep, 0);
  EXPECT_EQ(n.im.run.format.topocLineBias[0], 0);
  // No file is opened in this test, so the index that picks the section to save is set by hand; 1
  // means FILETYPE2.
  n.im.formatIndex = 1;
  n.im.run.format.dataLineBias = 3;
  std::snprintf(n.im.run.format.score[2], scoreload::kLabelSize, "REM");
  ASSERT_TRUE(StageScoreLoadWriteFormat(*n.info, n.im));
  const char* inf = n.info->scoreLoadInf;
  EXPECT_EQ(plat::IniGetInt("FILETYPE2", "EpochStep", 0, inf), 2u);
  EXPECT_EQ(plat::IniGetInt("FILETYPE2", "TopocLineBias1", 0, inf), 4u);
  EXPECT_EQ(plat::IniGetInt("FILETYPE2", "DataLineBias", 0, inf), 3u);
  // A section the save does not touch must survive it too.
  EXPECT_EQ(plat::IniGetInt("INITIAL", "TxLoadType", 0, inf), 3u);
  char text[32];
  plat::IniGetString("FILETYPE2", "Topic1", "", text, sizeof text, inf);
  EXPECT_STREQ(text, "A");
  plat::IniGetString("FILETYPE2", "Score2", "", text, sizeof text, inf);
  EXPECT_STREQ(text, "REM");
  // The stager's keys in their order.
  const std::string file = ReadFile(inf);
  const char* order[] = {"Title=", "DelimitChar=", "DataStartLine=", "DataLineBias=", "EpochTime=", "SubjectInfo=",
                         "CheckEpochNo=", "CheckEpochNoStart=", "CheckTimeSw=", "TimeLineBias=", "Score0=", "Score9="};
  // Each search starts at the previous key's place, so a key written too early is not found. The
  // equals sign keeps CheckEpochNo from matching CheckEpochNoStart.
  size_t at = file.find("[FILETYPE2]");
  for (const char* key : order) {
    const size_t next = file.find(key, at);
    ASSERT_NE(next, std::string::npos) << key;
    at = next;
  }
  char title[scoreload::kTitleSize];
  EXPECT_EQ(StageScoreLoadReadFormatTitle(*n.info, 1, title), 5);
  EXPECT_STREQ(title, "Other");
}

}  // namespace
}  // namespace stagewise
