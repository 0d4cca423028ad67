// BASEINFO: defaults, the eight written keys, values outside their use, failed saves, and the
// stage classes taken from a hypnogram.
#include <gtest/gtest.h>

#include <string>

#include "breathkit_fixtures.h"

using namespace breathkit_test;

TEST(Settings, AFileWithoutTheSectionGivesTheDefaults) {
  Record r(SettingsFile("other.ini", "[OTHER]\r\nDivTime=100\r\n").c_str());
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_DIVTIME, 0), 200);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_APNEATIME, 0), 5);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_HYPOTIME, 0), 5);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_AROUSALTIME, 0), 3);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_APNEAALARM, 0), 15);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_SAO2LIMITLEVEL, 0), 30);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_VIEWMINUTES, 0), 480);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_SAO2SMOOTH, 0), 1);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_SHOWAROUSAL, 0), 1);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_SHOWCURSOR, 0), 1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(BRKITGetInfo(r, RESPINFO_CHANNEL, i), -1) << i;
  const RESPINFO& f = r.fields();
  EXPECT_EQ(f.detectMaxTime, 120);
  EXPECT_EQ(f.sao2DevLowcut, 50);
  EXPECT_EQ(f.sao2DevTimeout, 40);
  EXPECT_EQ(f.sao2BoderA, 20);
  EXPECT_EQ(f.sao2BoderB, 250);
  EXPECT_EQ(f.sao2DelAwakeMode, 1);
  EXPECT_EQ(f.emgAwakeReject, 1);
  EXPECT_EQ(f.hrParaDetectLevel, 800);
  EXPECT_EQ(f.hrParaPreTime, 70);
  EXPECT_EQ(f.hrParaPostTime, 10);
  EXPECT_EQ(f.fftScaleFreq, 30);
  EXPECT_EQ(f.dividChar, 2);
  EXPECT_EQ(f.dsaLowEdge, 30);
  const int16_t rem[10] = {0, 0, 2, 1, 1, 1, 1, 0, 2, 0}, plm[10] = {0, 1, 2, 1, 1, 1, 1, 0, 2, 0};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(f.stageClass[i], rem[i]) << i;
    EXPECT_EQ(f.plmStageClass[i], plm[i]) << i;
  }
  EXPECT_STREQ(f.eventFileTitle, "Resp Apnea/Hypopnea Data");
  EXPECT_STREQ(f.trendFileTitle, "Resp Trend Data");
}

TEST(Settings, SaveThenLoadRestoresTheEightWrittenKeys) {
  const std::string source = SettingsFile(
      "source.ini",
      "[BASEINFO]\r\nDivTime=100\r\nDividChar=70000\r\nApneaTime=10\r\nHypoTime=11\r\nArousalTime=4\r\n"
      "ApneaAlarm=20\r\nEMGTrendAWRej=0\r\nFFTScaleFreq=45\r\nDetectMaxTime=99\r\nSaO2LimitLevel=50\r\n");
  Record r(source.c_str());
  EXPECT_EQ(r.fields().dividChar, 4464);  // the low 16 bits of 70000
  EXPECT_EQ(r.fields().detectMaxTime, 99);
  const std::string fresh = Scratch("fresh.ini");
  ASSERT_EQ(BRKITSaveBaseInfo(r, fresh.c_str()), 1);
  const std::string text = ReadText(fresh);
  EXPECT_NE(text.find("DividChar=4464"), std::string::npos) << text;
  EXPECT_EQ(text.find("DetectMaxTime"), std::string::npos) << text;  // not a written key

  Record back(fresh.c_str());
  const RESPINFO& f = back.fields();
  EXPECT_EQ(f.divTime, 100);
  EXPECT_EQ(f.dividChar, 4464);
  EXPECT_EQ(f.apneaTime, 10);
  EXPECT_EQ(f.hypoTime, 11);
  EXPECT_EQ(f.arousalTime, 4);
  EXPECT_EQ(f.apneaAlarm, 20);
  EXPECT_EQ(f.emgAwakeReject, 0);
  EXPECT_EQ(f.fftScaleFreq, 45);
  EXPECT_EQ(f.detectMaxTime, 120);  // the unwritten keys give their defaults
  EXPECT_EQ(f.sao2LimitLevel, 30);
}

TEST(Settings, ADivTimeThatCannotMakePointsReadsAsTheDefault) {
  for (const char* value : {"0", "-200", "1001", "x"}) {
    Record r(SettingsFile("divtime.ini", std::string("[BASEINFO]\r\nDivTime=") + value + "\r\n").c_str());
    EXPECT_EQ(BRKITGetInfo(r, RESPINFO_DIVTIME, 0), 200) << value;
  }
  Record r(SettingsFile("divtime.ini", "[BASEINFO]\r\nDivTime=1000\r\n").c_str());
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_DIVTIME, 0), 1000);
}

TEST(Settings, LoadingAgainUndoesChangesAndNeedsAPath) {
  DefaultRecord r;
  ASSERT_EQ(BRKITSetInfo(r, RESPINFO_VIEWMINUTES, 0, 60), 1);
  ASSERT_EQ(BRKITSetInfo(r, RESPINFO_CHANNEL, 3, 5), 1);
  EXPECT_EQ(BRKITLoadBaseInfo(r, nullptr), 1);  // the record's own settings file
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_VIEWMINUTES, 0), 480);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_CHANNEL, 3), -1);
  EXPECT_EQ(BRKITLoadBaseInfo(nullptr, nullptr), 0);
  EXPECT_EQ(BRKITLoadBaseInfo(r, std::string(260, 'p').c_str()), 0);

  Record bare(nullptr);
  EXPECT_EQ(BRKITLoadBaseInfo(bare, nullptr), 1);  // no settings file: nothing is read
  EXPECT_EQ(BRKITGetInfo(bare, RESPINFO_DIVTIME, 0), 0);
}

TEST(Settings, AFailedSaveIsReported) {
  DefaultRecord r;
  EXPECT_EQ(BRKITSaveBaseInfo(r, (Scratch("no-such-folder") + "/x/base.ini").c_str()), 0);
  EXPECT_EQ(BRKITSaveBaseInfo(nullptr, nullptr), 0);
  Record bare(nullptr);
  EXPECT_EQ(BRKITSaveBaseInfo(bare, nullptr), 0);  // nowhere to write
  // A good save into the record's own file keeps its other sections.
  const std::string path = SettingsFile("keep.ini", "[OTHER]\r\nKey=1\r\n");
  Record own(path.c_str());
  ASSERT_EQ(BRKITSetInfo(own, RESPINFO_APNEATIME, 0, 12), 1);
  EXPECT_EQ(BRKITSaveBaseInfo(own, nullptr), 1);
  const std::string text = ReadText(path);
  EXPECT_NE(text.find("[OTHER]"), std::string::npos);
  EXPECT_NE(text.find("ApneaTime=12"), std::string::npos);
}

TEST(Settings, StageClassKeysAreReadForEveryStage) {
  std::string text = "[BASEINFO]\r\n";
  for (int i = 0; i < 10; ++i)
    text += "ScoreREMSel" + std::to_string(i) + "=" + std::to_string(10 + i) + "\r\nScorePLMsSel" +
            std::to_string(i) + "=" + std::to_string(30 + i) + "\r\n";
  Record r(SettingsFile("classes.ini", text).c_str());
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(r.fields().stageClass[i], 10 + i) << i;
    EXPECT_EQ(r.fields().plmStageClass[i], 30 + i) << i;
  }
}

TEST(Settings, StageClassesComeFromTheHypnogram) {
  DefaultRecord r;
  Hypnogram hyp(10, 20, 2, 8);
  ASSERT_EQ(BRKITSetStageTrendHandle(r, hyp), 1);
  EXPECT_EQ(r.fields().hypnogram, static_cast<HHYPINFO>(hyp));
  EXPECT_EQ(r.fields().stageClass[0], 0);
  for (int i = 1; i < 10; ++i) EXPECT_EQ(r.fields().stageClass[i], NSLEEPCHARTGetStageNREMInfo(hyp, i)) << i;
  EXPECT_EQ(r.fields().stageClass[HYPSTAGE_REM], 2);
  EXPECT_EQ(r.fields().stageClass[HYPSTAGE_S2], 1);
  EXPECT_EQ(r.fields().stageClass[HYPSTAGE_WAKE], 0);
  // Without a hypnogram no stage counts as sleep; the PLM classes stay as read.
  ASSERT_EQ(BRKITSetStageTrendHandle(r, nullptr), 1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(r.fields().stageClass[i], 0) << i;
  EXPECT_EQ(r.fields().plmStageClass[1], 1);
  EXPECT_EQ(BRKITSetStageTrendHandle(nullptr, hyp), 0);
}
