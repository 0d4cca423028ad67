// The hypnogram settings file: the factory file, defaults of missing keys, and what a save writes.
#include <gtest/gtest.h>

#include <string>

#include "sleepchart_fixtures.h"

using namespace sleepchart_test;

namespace {

// Runs the settings file through real records: one made from the factory file, one from a file
// with most keys missing, and one that is changed, saved and opened again. Values are checked
// through the public calls, and after a save also in the file's text, because what a save leaves
// alone matters as much as what it writes.
std::string Text(HHYPINFO h, int32_t type, int32_t index) {
  char out[300];
  NSLEEPCHARTGetTextInfo(h, type, index, out);
  return out;
}

std::string ReadAll(const std::string& path) {
  Bytes b = ReadBytes(path);
  return std::string(b.begin(), b.end());
}

}  // namespace

TEST(Settings, FactoryFileGivesTheStagesTheSystemAssumes) {
  Record r;
  const char* score[9] = {"W", "R", "1", "2", "3", "4", "M", "S", "A"};
  for (int k = 0; k < 9; ++k) {
    EXPECT_EQ(Text(r, HYPTEXT_SCORELABEL, k), score[k]) << "stage " << k + 1;
    EXPECT_FALSE(Text(r, HYPTEXT_STAGELABEL, k).empty());
  }
  // The reader's own default is 20, so 30 shows that the value came from the factory file.
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_EPOCHTIME, 0), 30);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_MAXSTAGE, 0), 7);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_TOPICENABLE, 0), 2);
  EXPECT_EQ(Text(r, HYPTEXT_SETTINGSPATH, 0), FactoryInf());
}

TEST(Settings, MissingKeysTakeTheirDefaults) {
  const std::string path = Scratch("defaults.INF");
  // Both labels are longer than their fields, to show the cut. Only stage 2 has a type here, so
  // stage 1 takes type 0.
  WriteText(path, "[STAGEINFO]\r\nType2=1\r\nLabel2=ABCDEFGHIJKLMNOPQRST\r\nShortLabel2=LONGER\r\n");
  Record r(path.c_str());
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_EPOCHTIME, 0), 20);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_VIEWEPOCH, 0), 1000);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_MAXSTAGE, 0), 7);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_WAVELINK, 0), 1);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_TOPICENABLE, 0), 2);
  EXPECT_EQ(Text(r, HYPTEXT_STAGELABEL, 1), "ABCDEFGHIJKLMNO") << "cut to 15 characters";
  EXPECT_EQ(Text(r, HYPTEXT_STAGESHORT, 1), "LON");
  EXPECT_EQ(Text(r, HYPTEXT_STAGELABEL, 0), "") << "Type 0 reads empty";
  EXPECT_EQ(Text(r, HYPTEXT_TOPICLABEL, 2), "TopicLabel3");
  // The default is the key's name, TopicShort3, cut to the two characters the field holds.
  EXPECT_EQ(Text(r, HYPTEXT_TOPICSHORT, 2), "To");
  EXPECT_EQ(Text(r, HYPTEXT_TOPICLABEL, 15), "TopicLabel16");
}

TEST(Settings, SaveWritesOnlyRunTimeValues) {
  const std::string path = Scratch("save.INF");
  WriteText(path,
            "[BASEINFO]\r\nScoreTitle=MyTitle\r\nScoreMode=2\r\nLeftSpaceChrN=5\r\n"
            "[STAGEINFO]\r\nType1=1\r\nLabel1=Awake\r\nScoreLabel1=W\r\nPos1=9\r\n[PANELINFO]\r\nBtn1=4\r\n");
  {
    Record r(path.c_str());
    // The buffer gets 100 epochs more than asked for, and the save writes that capacity, hence
    // MaxEpoch=1100 below.
    ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(r, 1000), 1);
    NSLEEPCHARTSetTextInfo(r, HYPTEXT_TOPICLABEL, 0, "Arousal");
    NSLEEPCHARTSetInfo(r, HYPINFO_EPOCHTIME, 0, 30);
    NSLEEPCHARTSetInfo(r, HYPINFO_WAVELINK, 0, -1);
    // Stage labels are not among the saved keys, so this text must not reach the file, while the
    // topic label set above must.
    NSLEEPCHARTSetTextInfo(r, HYPTEXT_STAGELABEL, 0, "Changed");
    EXPECT_EQ(NSLEEPCHARTSaveBaseInfo(r, nullptr), 1);
  }
  const std::string text = ReadAll(path);
  for (const char* kept : {"ScoreTitle=MyTitle", "ScoreMode=2", "LeftSpaceChrN=5", "Label1=Awake", "Pos1=9", "Btn1=4"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept;
  for (const char* written : {"MaxEpoch=1100", "EpochTime=30", "WaveLink=65535", "TopicLabel1=Arousal",
                              "TopicShort16=To", "RemDetectEpochs=45", "ViewEpoch=1000", "CSVFile="})
    EXPECT_NE(text.find(written), std::string::npos) << written;
  EXPECT_EQ(text.find("Changed"), std::string::npos);
  // A second record reads the saved file afresh, so these values come from disk and not from the
  // first record's memory.
  Record again(path.c_str());
  EXPECT_EQ(NSLEEPCHARTGetInfo(again, HYPINFO_WAVELINK, 0), 65535);
  EXPECT_EQ(Text(again, HYPTEXT_TOPICLABEL, 0), "Arousal");
}

TEST(Settings, LoadTakesAnotherFileWithoutStoringItsPath) {
  const std::string path = Scratch("other.INF");
  WriteText(path, "[BASEINFO]\r\nEpochTime=20\r\n");
  Record r;
  EXPECT_EQ(NSLEEPCHARTLoadBaseInfo(r, path.c_str()), 1);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_EPOCHTIME, 0), 20);
  EXPECT_EQ(Text(r, HYPTEXT_SETTINGSPATH, 0), FactoryInf());
  // A null path goes back to the record's stored path, still the factory file, so the epoch time
  // returns from 20 to 30.
  EXPECT_EQ(NSLEEPCHARTLoadBaseInfo(r, nullptr), 1);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_EPOCHTIME, 0), 30);
  EXPECT_EQ(NSLEEPCHARTLoadBaseInfo(nullptr, nullptr), 0);
  EXPECT_EQ(NSLEEPCHARTSaveBaseInfo(nullptr, nullptr), 0);
}
