// The stager's settings: "STAGEWISE.INI" with its trend graphs, the measure window's keys,
// the clock time of a moment, the record's lock and its write-back at the window's end.
#include "plugins/stagewise/engine/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/failingsteps.h"
#include "platform/inifile.h"
#include "plugins/stagewise/engine/condfile.h"
#include "plugins/stagewise/engine/testfolder.h"

namespace {

using namespace stagewise;
using stagewise_test::ReadFile;
using stagewise_test::TestFolder;
using stagewise_test::WriteFile;

// Each call makes a fresh record on the same folder, so a second call after a save sees only what
// reached the files. The report layout path is set by hand because SetSettingsFolder fills only
// the paths of the settings folder.
std::unique_ptr<AUTOSTAGEINFO> Record(const TestFolder& dir) {
  auto info = AllocAutoStageInfo(nullptr);
  EXPECT_TRUE(SetSettingsFolder(*info, dir.folder().c_str()));
  std::snprintf(info->reportLayoutFile, kPathSize, "%s", dir.file("ASTAGERPTX.INF").c_str());
  return info;
}

// The services as a log of the calls, in order.
class LoggedServices : public StageServices {
 public:
  // All four overrides append to this one list, so it keeps the order between frees, the help call
  // and failed saves, not just their number.
  std::vector<std::string> calls;
  void DeleteFilter(FilterHandle f) override { calls.push_back("filter " + Name(f)); }
  void DeleteSpectrum(SpectrumHandle s) override { calls.push_back("spectrum " + Name(s)); }
  void QuitHelp(const char* path) override { calls.push_back(std::string("help ") + path); }
  void SaveFailed(const char* path) override { calls.push_back(std::string("failed ") + path); }

 private:
  // The tests store pointers to text as handles, and this reads them back as text. A handle set to
  // anything but a terminated string would break it.
  static std::string Name(void* p) { return static_cast<const char*>(p); }
};

TEST(StageInfo, ANewRecordHasItsDefaults) {
  auto info = AllocAutoStageInfo(reinterpret_cast<HWND>(8));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->window, reinterpret_cast<HWND>(8));
  EXPECT_EQ(info->language, 1);
  EXPECT_EQ(info->magNumerator, 1);
  EXPECT_EQ(info->magDenominator, 1);
  EXPECT_EQ(info->UseTrend, 0);
  EXPECT_EQ(info->cond[COMP_ALPHA].MinLevel, 0);
  // Index 17 lies beyond the 16 stored graphs. The scales of a new record are 0; the default
  // maximum of 100 comes only with ReadTrendSettings.
  EXPECT_EQ(info->trend[17].MaxScale[11], 0);
}

TEST(TrendSettings, AMissingGraphSectionGivesItsDefaults) {
  TestFolder dir;
  // GRAPH3 is left out on purpose, GRAPH2 carries nearly every key, and GRAPH4 has scale lists too
  // short to count. Section GRAPHn fills trend[n - 1].
  WriteFile(dir.file("STAGEWISE.INI"),
            "[ANALYSIS]\r\nUseTrend=4\r\nViewTime=600\r\n"
            "[GRAPH1]\r\nMode=1\r\nLabel=Hypno\r\n"
            "[GRAPH2]\r\nMode=2\r\nAnalyType=3\r\nDivTime=500\r\nSelSignal=6\r\nSelLabel=Chin\r\nLabel=EMG\r\n"
            "MinScale=-50,0,\r\nMaxScale=50,60\r\n"
            "[GRAPH4]\r\nMode=4\r\nMinScale=5,\r\nMaxScale=7,\r\n");
  auto info = Record(dir);
  ReadTrendSettings(*info);
  EXPECT_EQ(info->UseTrend, 4);
  EXPECT_EQ(info->trendViewTime, 600);
  const AUTOSTAGETREND& g3 = info->trend[2];
  EXPECT_EQ(g3.Mode, TREND_NONE);
  EXPECT_EQ(g3.DivTime, 1000);
  EXPECT_EQ(g3.SelSignal, 3);
  EXPECT_STREQ(g3.SelLabel, "");
  EXPECT_STREQ(g3.Label, "");
  for (int i = 0; i < kTrendScales; ++i) {
    EXPECT_EQ(g3.MaxScale[i], 100) << i;
    EXPECT_EQ(g3.MinScale[i], 0) << i;
  }
  EXPECT_EQ(g3.Colour[0], 0x808080u);
  EXPECT_EQ(g3.Colour[1], 0x00FF00u);
  EXPECT_EQ(g3.Colour[2], 0xFF0000u);
  EXPECT_EQ(g3.Colour[3], 0xFF00FFu);
  EXPECT_EQ(g3.Colour[6], 0u);

  // "50,60": the first two maximum scales, the other ten stay 100; the minimum scales signed.
  const AUTOSTAGETREND& g2 = info->trend[1];
  EXPECT_EQ(g2.Mode, TREND_BIOSIGNAL);
  EXPECT_EQ(g2.AnalyType, 3);
  EXPECT_EQ(g2.DivTime, 500);
  EXPECT_EQ(g2.SelSignal, 6);
  EXPECT_STREQ(g2.SelLabel, "Chin");
  EXPECT_EQ(g2.MaxScale[0], 50);
  EXPECT_EQ(g2.MaxScale[1], 60);
  for (int i = 2; i < kTrendScales; ++i) EXPECT_EQ(g2.MaxScale[i], 100) << i;
  EXPECT_EQ(g2.MinScale[0], -50);

  // Values of 2 characters or fewer are ignored.
  const AUTOSTAGETREND& g4 = info->trend[3];
  // "5," and "7," have two characters each, so the whole values are dropped and the defaults 0 and
  // 100 stand instead of 5 and 7.
  EXPECT_EQ(g4.MinScale[0], 0);
  EXPECT_EQ(g4.MaxScale[0], 100);
}

TEST(TrendSettings, NegativeScalesRoundTripSigned) {
  TestFolder dir;
  auto info = Record(dir);
  // With no file yet, this read fills the record with defaults. Without it the untouched graphs
  // would be saved with the zeros of a new record, and GRAPH16 below would not show 100.
  ReadTrendSettings(*info);
  EXPECT_EQ(info->UseTrend, 6);
  EXPECT_EQ(info->trendViewTime, 480);
  AUTOSTAGETREND& t = info->trend[0];
  t.Mode = TREND_DELTA;
  std::snprintf(t.Label, kLabelSize, "Delta");
  t.MinScale[0] = -50;
  // The ends of the signed 16-bit range, put in the last minimum and the second maximum place,
  // would show a value cut short or read back without its sign.
  t.MinScale[11] = -32768;
  t.MaxScale[1] = 32767;
  ASSERT_TRUE(WriteTrendSettings(*info));
  char text[128];
  // The raw text is checked too, since a matching fault in writer and reader would cancel out in
  // the round trip. Twelve values are written, each followed by a comma, the last one included.
  plat::IniGetString("GRAPH1", "MinScale", "", text, sizeof text, info->stagewiseIni);
  EXPECT_STREQ(text, "-50,0,0,0,0,0,0,0,0,0,0,-32768,");
  plat::IniGetString("GRAPH16", "MaxScale", "", text, sizeof text, info->stagewiseIni);
  EXPECT_STREQ(text, "100,100,100,100,100,100,100,100,100,100,100,100,");

  auto back = Record(dir);
  ReadTrendSettings(*back);
  EXPECT_EQ(back->trend[0].Mode, TREND_DELTA);
  EXPECT_STREQ(back->trend[0].Label, "Delta");
  EXPECT_EQ(back->trend[0].MinScale[0], -50);
  EXPECT_EQ(back->trend[0].MinScale[11], -32768);
  EXPECT_EQ(back->trend[0].MaxScale[1], 32767);
}

// One key with the text put in the file and the number expected in the record. The key also
// decides the section and the field compared.
struct ClampCase {
  const char* key;
  const char* value;
  int32_t expected;
};

class TrendSettingsClamp : public ::testing::TestWithParam<ClampCase> {};

// Values the trend window would index or divide by are held to what it can show.
TEST_P(TrendSettingsClamp, OutOfRangeValuesAreHeld) {
  const ClampCase& c = GetParam();
  TestFolder dir;
  // These two keys belong to section ANALYSIS. The others go to GRAPH5, which is read into
  // trend[4].
  const bool analysis = !std::strcmp(c.key, "UseTrend") || !std::strcmp(c.key, "ViewTime");
  WriteFile(dir.file("STAGEWISE.INI"), std::string(analysis ? "[ANALYSIS]\r\n" : "[GRAPH5]\r\n") + c.key + "=" + c.value + "\r\n");
  auto info = Record(dir);
  ReadTrendSettings(*info);
  const AUTOSTAGETREND& t = info->trend[4];
  // The last branch takes every key not named above it, so a case with a new key needs its own
  // branch here or it would be compared with DivTime.
  const int32_t got = !std::strcmp(c.key, "UseTrend")    ? info->UseTrend
                      : !std::strcmp(c.key, "ViewTime")  ? info->trendViewTime
                      : !std::strcmp(c.key, "Mode")      ? t.Mode
                      : !std::strcmp(c.key, "AnalyType") ? t.AnalyType
                                                         : t.DivTime;
  EXPECT_EQ(got, c.expected);
}

// UseTrend is held to the nearer end of 0 to 16: 40 gives 16 and -3 gives 0. The other keys fall
// back to their defaults instead, so Mode 12 gives 0, ViewTime 0 gives 480 and DivTime -5 gives
// 1000.
INSTANTIATE_TEST_SUITE_P(Values, TrendSettingsClamp,
                         ::testing::Values(ClampCase{"UseTrend", "40", 16}, ClampCase{"UseTrend", "-3", 0},
                                           ClampCase{"UseTrend", "16", 16}, ClampCase{"UseTrend", "0", 0},
                                           ClampCase{"ViewTime", "0", 480}, ClampCase{"Mode", "12", 0},
                                           ClampCase{"Mode", "9", 9}, ClampCase{"AnalyType", "11", 0},
                                           ClampCase{"AnalyType", "10", 10}, ClampCase{"DivTime", "0", 1000},
                                           ClampCase{"DivTime", "-5", 1000}));

TEST(EpochClockTime, CountsFromTheStartClock) {
  auto info = AllocAutoStageInfo(nullptr);
  info->startClock[3] = 22;
  info->startClock[4] = 30;
  info->epochTime = 30;
  int16_t h = -1, m = -1, s = -1;
  // 9000 s are 2 h 30 min, so 22:30 runs past midnight to 01:00:00. Epochs count from 1: 9000 / 30
  // + 1 = 301.
  EXPECT_EQ(EpochClockTime(*info, 9000, &h, &m, &s), 301);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(s, 0);
  // Second 29 is still inside the first epoch, as 29 / 30 is 0 and the count starts at 1.
  EXPECT_EQ(EpochClockTime(*info, 29, &h, &m, &s), 1);
  EXPECT_EQ(h, 22);
  EXPECT_EQ(m, 30);
  EXPECT_EQ(s, 29);
  // Without an epoch length there is no epoch, and the clock still runs.
  info->epochTime = 0;
  EXPECT_EQ(EpochClockTime(*info, 9000, &h, &m, &s), 0);
  EXPECT_EQ(h, 1);
  info->epochTime = -30;
  EXPECT_EQ(EpochClockTime(*info, 9000, &h, &m, &s), 0);
}

TEST(StageSettings, InitialKeysReadWithTheirDefaults) {
  TestFolder dir;
  WriteFile(dir.file("STAGEWISE.INI"), "[INITIAL]\r\nEpochTime=30\r\nAutoChExtendSw=1\r\nAutoCondExtend=2\r\nCSVFile=C:\\r.csv\r\n");
  auto info = Record(dir);
  ReadStageSettings(*info);
  EXPECT_EQ(info->epochTime, 30);
  // This key is not in the file, so the value is its default, as are the bar height, the channel
  // search, the setup epoch and the two filter switches below.
  EXPECT_EQ(info->PreviewPrint, 1);
  EXPECT_EQ(info->BarGraphHeight, 60);
  EXPECT_EQ(info->AutoChSearchSw, 1);
  EXPECT_EQ(info->AutoSetupEpoch, 10);
  EXPECT_EQ(info->AutoNotchSw, 1);
  EXPECT_EQ(info->AutoEMGFilterSw, 1);
  EXPECT_EQ(info->AutoChExtendSw, 1);
  EXPECT_EQ(info->AutoCondExtend, 2);
  EXPECT_STREQ(info->CSVFile, "C:\\r.csv");
  EXPECT_STREQ(info->EpochCSVFile, "");

  // An epoch length of 0 divides every time of the night: it reads as the default.
  ASSERT_TRUE(plat::IniWriteString("INITIAL", "EpochTime", "0", info->stagewiseIni));
  ReadStageSettings(*info);
  // The answer is 20 and not the 30 read before: a refused value gives the default and does not
  // leave what the record already held.
  EXPECT_EQ(info->epochTime, 20);
}

TEST(MeasureSettings, WithoutTheSwitchNoKeyIsReadOrWritten) {
  TestFolder dir;
  const std::string layout = dir.file("ASTAGERPTX.INF");
  // The section has keys but no MeasWndEnable, which reads as 0 and so keeps the other keys from
  // being read.
  const std::string text = "[MEASWND]\r\nWndAutoSw=5\r\nLowLevel=40\r\n";
  WriteFile(layout, text);
  auto info = Record(dir);
  ReadStageSettings(*info);
  EXPECT_EQ(info->meas.MeasWndEnable, 0);
  EXPECT_EQ(info->meas.WndAutoSw, 0);
  EXPECT_EQ(info->meas.LowLevel, 0);
  // A value unlike the file's 40, so that a write made in spite of the switch would change the
  // text compared at the end.
  info->meas.LowLevel = 99;
  LoggedServices services;
  SaveAutoStageSettings(std::move(info), services);
  EXPECT_EQ(ReadFile(layout), text);
}

TEST(MeasureSettings, WithTheSwitchTheKeysAreReadAndWrittenButNotTheSwitch) {
  TestFolder dir;
  const std::string layout = dir.file("ASTAGERPTX.INF");
  WriteFile(layout, "[MEASWND]\r\nMeasWndEnable=1\r\nLowLevel=40\r\n");
  auto info = Record(dir);
  ReadStageSettings(*info);
  EXPECT_EQ(info->meas.MeasWndEnable, 1);
  EXPECT_EQ(info->meas.LowLevel, 40);
  EXPECT_EQ(info->meas.WndAutoSw, 1);
  EXPECT_EQ(info->meas.JudgeType, 2);
  EXPECT_EQ(info->meas.HighFreq, 2500);
  EXPECT_EQ(info->meas.ScaleLevel, 75);
  // 7 differs from the file's 1 but still counts as on. The other keys are therefore saved, while
  // the 1 found afterwards shows that the switch itself is not written.
  info->meas.MeasWndEnable = 7;
  info->meas.DetectLevel = 80;
  LoggedServices services;
  SaveAutoStageSettings(std::move(info), services);
  const char* p = layout.c_str();
  EXPECT_EQ(plat::IniGetInt("MEASWND", "MeasWndEnable", 0, p), 1u);
  EXPECT_EQ(plat::IniGetInt("MEASWND", "DetectLevel", 0, p), 80u);
  EXPECT_EQ(plat::IniGetInt("MEASWND", "LowLevel", 0, p), 40u);
  // The file had no such key before, so the save also writes settings that only had their
  // defaults.
  EXPECT_EQ(plat::IniGetInt("MEASWND", "MonMag2", 0, p), 1u);
}

// The window's end: what the record holds is freed first, slot by slot, then the settings go
// to their files and the help is told last.
TEST(SaveAutoStageSettings, FreesInOrderThenWritesEverySettingsFile) {
  TestFolder dir;
  auto info = Record(dir);
  ReadStageSettings(*info);
  ReadAnalysisCondition(*info, 1911);
  ReadTrendSettings(*info);
  // The handles are plain texts that the logged services turn back into names. They must live
  // until the save has made its calls.
  char names[4][16] = {"eeg1", "eeg1-fft", "emg", "meas"};
  info->slot[0].Filter = names[0];
  info->slot[0].Spectrum = names[1];
  // This slot gets a filter but no FFT object, and the slots between have neither. The expected
  // calls hold no entry for a null handle.
  info->slot[6].Filter = names[2];
  info->measFilter = names[3];
  info->channel[3].Page.assign(200, 1);
  info->trend[17].Points.resize(10);
  std::snprintf(info->helpFile, kPathSize, "HELP.HLP");
  info->epochTime = 30;
  info->AutoChExtendSw = 1;
  info->AutoCondExtend = 0;
  info->UseTrend = 3;
  std::snprintf(info->LoadScoreFilePath, kPathSize, "D:\\scores");
  info->cond[COMP_SPINDLE].MinLevel = 12;
  // The paths are copied out first, because the record that holds them is given away to the save
  // and freed there.
  const std::string ini = info->stagewiseIni;
  const std::string cond = info->conditionFile;
  LoggedServices services;
  EXPECT_EQ(SaveAutoStageSettings(std::move(info), services), 0);
  EXPECT_EQ(services.calls, (std::vector<std::string>{"filter eeg1", "spectrum eeg1-fft", "filter emg", "filter meas",
                                                       "help HELP.HLP"}));
  const char* p = ini.c_str();
  EXPECT_EQ(plat::IniGetInt("INITIAL", "EpochTime", 0, p), 30u);
  // The fallback 7 tells an absent key from a stored 0: here it comes back because the key is not
  // in the file, while AutoCondExtend below answers its written 0.
  EXPECT_EQ(plat::IniGetInt("INITIAL", "AutoChExtendSw", 7, p), 7u);  // never written
  EXPECT_EQ(plat::IniGetInt("INITIAL", "AutoCondExtend", 7, p), 0u);
  EXPECT_EQ(plat::IniGetInt("ANALYSIS", "UseTrend", 0, p), 3u);
  EXPECT_EQ(plat::IniGetInt("GRAPH16", "DivTime", 0, p), 1000u);
  char text[64];
  plat::IniGetString("INITIAL", "LoadScoreFilePath", "", text, sizeof text, p);
  EXPECT_STREQ(text, "D:\\scores");
  EXPECT_EQ(plat::IniGetInt("SPINDLEBAND", "MinLevel", 0, cond.c_str()), 12u);
  // The keys of section INITIAL in their order.
  const std::string file = ReadFile(ini);
  const char* order[] = {"EpochTime=", "PreviewPrint=", "BarGraphHeight=", "LoadScoreFilePath=", "CSVFile=",
                         "EpochCSVFile=", "AutoChSearchSw=", "AutoSetupEpoch=", "AutoNotchSw=", "AutoEMGFilterSw=",
                         "AutoCondExtend="};
  size_t at = 0;
  for (const char* key : order) {
    // The line break before the key ties the match to the start of a line; without it "CSVFile="
    // would also be found inside "EpochCSVFile=". Searching on from the last hit is what checks
    // the order.
    const size_t next = file.find(std::string("\n") + key, at);
    ASSERT_NE(next, std::string::npos) << key;
    at = next;
  }
}

// Each file step of the close's saves failed in turn: the close answers how many of its files
// it could not save and names each to the services; the close that fails nothing answers 0.
TEST(SaveAutoStageSettings, AFailedSaveIsReported) {
  TestFolder dir;
  std::vector<std::string> failedFiles;
  // One whole life of a record, from reading to close, so that it can be repeated for each failed
  // step. It leaves the names of the files reported by its own run in failedFiles.
  const auto close = [&] {
    auto info = Record(dir);
    ReadStageSettings(*info);
    // Set by hand because the layout file may not hold the switch; with it the layout file is
    // among the files being saved.
    info->meas.MeasWndEnable = 1;
    info->epochTime = 20;
    LoggedServices services;
    const int32_t answer = SaveAutoStageSettings(std::move(info), services);
    failedFiles.clear();
    for (const std::string& c : services.calls)
      if (c.rfind("failed ", 0) == 0) failedFiles.push_back(c.substr(7));
    return answer;
  };
  int steps = 0;
  const int32_t last = plat::WithEachFileStepFailed(
      [&] { return close() == 0; },
      [&](int n, bool allSaved) {
        EXPECT_FALSE(allSaved) << "step " << n;
        // Exactly one name per failed step: the failure is not passed over, and it does not make
        // the saves of the other files fail as well.
        ASSERT_EQ(failedFiles.size(), 1u) << "step " << n;
        const std::string& f = failedFiles[0];
        EXPECT_TRUE(f == dir.file("STAGEWISE.INI") || f == dir.file("ASTAGERPTX.INF") || f.find("COND") != std::string::npos ||
                    f.find(".INF") != std::string::npos)
            << f;
      },
      &steps);
  EXPECT_TRUE(last);
  // Without this the test would pass even if no file step had been counted and so none had been
  // failed.
  EXPECT_GT(steps, 0);
  EXPECT_TRUE(failedFiles.empty());
}

// A record written back while a borrower is still inside a message: the borrower keeps it until
// its lock goes, and no new lock is granted on it.
TEST(StageInfoLock, NestsAndOutlivesTheWriteBack) {
  TestFolder dir;
  auto owned = Record(dir);
  // The plain pointer is kept because ownership moves to the save below. It stays valid after that
  // only as long as the outer lock is held.
  AUTOSTAGEINFO* info = owned.get();
  EXPECT_FALSE(StageInfoLock(nullptr));
  {
    StageInfoLock outer(info);
    ASSERT_TRUE(outer);
    {
      StageInfoLock inner(info);
      EXPECT_TRUE(inner);
      // Set through the inner lock and read through the outer one after the save, which shows that
      // both reach the same record and that releasing the inner lock does not end the outer hold.
      inner->runState = 1;
    }
    LoggedServices services;
    SaveAutoStageSettings(std::move(owned), services);
    EXPECT_EQ(outer->runState, 1);
    // This must be asked while the outer lock still keeps the record in memory; after the block
    // the pointer would dangle.
    EXPECT_FALSE(StageInfoLock(info));
  }  // the record goes here (AddressSanitizer finds a leak or a second free)
  EXPECT_TRUE(stagewise_test::fs::exists(dir.file("STAGEWISE.INI")));
}

// A window destroyed before it got its settings folder writes no file anywhere.
TEST(SaveAutoStageSettings, WithoutASettingsFolderNothingIsWritten) {
  TestFolder dir;
  const auto here = stagewise_test::fs::current_path();
  // The empty test folder becomes the working directory, so a settings file written under a bare
  // name would land there and be seen by the is_empty check.
  stagewise_test::fs::current_path(dir.folder());
  LoggedServices services;
  SaveAutoStageSettings(AllocAutoStageInfo(nullptr), services);
  // The working directory belongs to the whole process, so it is put back before the checks and
  // before the tests that follow.
  stagewise_test::fs::current_path(here);
  EXPECT_TRUE(stagewise_test::fs::is_empty(dir.folder()));
  // No save is reported as failed either: having no settings folder does not count as an error.
  // The help is not told its end, as no help file was set.
  EXPECT_TRUE(services.calls.empty());
}

TEST(SettingsFolder, PathsAreBuiltWithOneSeparatorAndRefusedWhenTooLong) {
  auto info = AllocAutoStageInfo(nullptr);
  ASSERT_TRUE(SetSettingsFolder(*info, "C:/SOMNARA/COND/"));
  EXPECT_STREQ(info->stagewiseIni, "C:/SOMNARA/COND/STAGEWISE.INI");
  EXPECT_STREQ(info->conditionFile, "C:/SOMNARA/COND/NHYPAUTO.INF");
  EXPECT_STREQ(info->scoreLoadInf, "C:/SOMNARA/COND/SCORELOAD.INF");
  // 250 characters, a separator and the 13 of "STAGEWISE.INI" make 264. The refusal also empties
  // the paths of the earlier successful call, so no later save can go to the old folder.
  EXPECT_FALSE(SetSettingsFolder(*info, std::string(250, 'x').c_str()));
  EXPECT_STREQ(info->stagewiseIni, "");
  // An empty folder is refused as well, since the bare file names would otherwise point into the
  // working directory.
  EXPECT_FALSE(SetSettingsFolder(*info, ""));
  EXPECT_STREQ(info->conditionFile, "");
}

}  // namespace
