// The settings key table: the defaults of an empty folder, exactly the keys written back (and
// in their order), the switches that decide what is read and written, the factory copy and the
// layout file's fallbacks, and a record that never had its settings folder writing nothing.
#include "plugins/airscan/window/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "libs/airscan_engine/conditions.h"
#include "platform/failingsteps.h"
#include "platform/inifile.h"

namespace airscan_plug {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// The separator that ends the folder handed to SetSettingsFolder, which takes it with its closing
// one. The tests build their own file names with it too, so both sides name the same files on
// either platform.
const std::string kSep = "\\";
#else
const std::string kSep = "/";
#endif

// A directory under the system's temporary folder that belongs to one test and is deleted with the
// object. The tests of this file each pass a different name, since two folders of one name in the
// same run would share a path and empty each other.
class Folder {
 public:
  explicit Folder(const char* name) {
    path_ = (fs::temp_directory_path() / (std::string("airscan-") + name + "-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()))).string();
    // A run that was broken off may have left the same path behind. Emptying it first keeps old
    // files from being read as settings.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Folder() { fs::remove_all(path_); }
  std::string Slash() const { return path_ + kSep; }
  std::string File(const std::string& name) const { return Slash() + name; }
  bool Has(const std::string& name) const { return fs::exists(File(name)); }
  // Read in binary mode, so that a comparison sees every line end as it is on disk. A file that is
  // missing gives an empty text, not an error.
  std::string Bytes(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Replaces the whole file. The stream is a temporary that closes at the end of the statement, so
  // the text is on disk when the method returns.
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(File(name), std::ios::binary) << text;
  }

 private:
  std::string path_;
};

std::unique_ptr<RespAnalyInfo> Fresh() { return std::make_unique<RespAnalyInfo>(); }

// Gives a field in the form of the table's default, so a number field holding 40 compares equal to
// the default "40". A row must point at one of the three kinds: with neither text nor u16 set, i32
// is dereferenced unchecked.
std::string ValueOf(RespAnalyInfo& r, const SettingsKey& k) {
  const FieldRef f = k.field(r);
  if (f.text) return f.text;
  return std::to_string(f.u16 ? int(*f.u16) : int(*f.i32));
}

// The keys of a section in the file's order.
std::vector<std::string> Keys(const std::string& path, const char* section) {
  // A null key asks for the names of the section's keys, which come one after another, each closed
  // by a zero. The loop steps over each zero and stops at an empty name; the cleared buffer makes
  // a missing section an empty list.
  char list[8192] = {};
  plat::IniGetString(section, nullptr, "", list, sizeof list, path.c_str());
  std::vector<std::string> keys;
  for (const char* p = list; *p; p += std::strlen(p) + 1) keys.emplace_back(p);
  return keys;
}

TEST(AirscanSettings, AnEmptyFolderGivesEveryKeyItsDefault) {
  Folder f("defaults");
  auto r = Fresh();
  // The folder comes first because it sets the paths that ReadSettings reads from. This order is
  // the same in every test that reads settings.
  ASSERT_TRUE(SetSettingsFolder(*r, f.Slash().c_str()));
  ReadSettings(*r);
  size_t n = 0;
  const SettingsKey* keys = SettingsKeys(&n);
  // A floor for the table's size: with an empty table the loop below would check nothing and still
  // pass.
  ASSERT_GT(n, 120u);
  for (size_t i = 0; i < n; ++i) {
    // The score-set keys stay 0 in the record with ScoreOption 0; ShowIndex and InputPanelSelect
    // (not read with SavePanelMode 0) start at their defaults.
    const char* want = keys[i].read == When::ScoreOption ? "0" : keys[i].def;
    EXPECT_EQ(ValueOf(*r, keys[i]), want) << keys[i].section << " " << keys[i].key;
  }
  // The trend traces have no rows compared in the loop above, so a few are checked by hand. Labels
  // count from 1 and the array from 0, hence "Label3" at index 2.
  EXPECT_STREQ(r->trend.traces[2].label, "Label3");
  EXPECT_EQ(r->trend.useTrend, 6);
  EXPECT_EQ(r->trend.traces[0].maxScale, 40);
  EXPECT_EQ(r->trend.traces[15].divTime, 1000);
  EXPECT_FALSE(f.Has("RESPLOG.INI")) << "no factory copy, nothing made";
}

// RESPLOG.INI does not exist before the save, so the order of its keys is purely the order of
// writing. The record holds defaults, which means SavePanelMode, ScoreOption and EventEnable are
// all 0 and the keys that hang on them must be absent.
TEST(AirscanSettings, TheWriteBackSetIsExactlyTheMarkedKeysInTheirOrder) {
  Folder f("writeback");
  auto r = Fresh();
  ASSERT_TRUE(SetSettingsFolder(*r, f.Slash().c_str()));
  ReadSettings(*r);
  ASSERT_TRUE(WriteSettings(*r));
  const std::string resplog = f.File("RESPLOG.INI");
  std::vector<std::string> initial = Keys(resplog, "INITIAL"), autos = Keys(resplog, "RESPAUTO"),
                           graph = Keys(resplog, "GRAPHINFO");
  // Compared as a whole, order included. A key that is newly written back has to be added here at
  // its place in the writing order, and one that is only read must not appear.
  const std::vector<std::string> wantInitial = {
      "TrendHeight", "MaxEpoch", "EpochTime", "PreviewPrint", "ShowCursor", "ShowArousal", "ShowPes", "ShowChs",
      "ShowInvChs", "WriteMaskOFF", "AutoChSearchSw", "AutoLogHideSw", "AutoGainWaveSw", "SavePanelMode",
      "LoadScoreFilePath", "ShowAmpGridSw", "ShowMarkEventSw", "ShowIndex", "ViewPanelMenu", "ViewPanelAutoOpen",
      "SaO2TrendSmothSw", "ShowIndexMode1", "ShowIndexMode2", "ShowIndexMode3", "ShowIndexMode4", "ShowPLMsTrend",
      "ViewRespPanelPos", "ViewRespPanelHeight", "ViewArousalPanelPos", "ViewArousalPanelHeight", "ShowValDivN",
      "GraphViewTime"};
  EXPECT_EQ(initial, wantInitial) << "InputPanelSelect is not written with SavePanelMode 0";
  const std::vector<std::string> wantAuto = {
      "ACorrectArousalSw", "ACorrectPLMSw", "PLMWakeStageSw", "RespFilterSw", "FlowChLabel", "ChestChLabel",
      "AbdomenChLabel", "SaO2ChLabel", "EEGChLabel1", "EEGChLabel2", "EMGChLabel", "LegChLabel1", "LegChLabel2",
      "SupineLabel", "ProneLabel", "LeftPosLabel", "RightPosLabel", "StageCorrectSw", "SaO2CorrectSw",
      "RespMaxLimitMag", "ApneaLevel", "ApneaRecoverLevel", "ApneaDuration", "HypopneaLevel", "HypopneaRecoverLevel",
      "HypopneaDuration", "RespCombineDur", "HypoSaO2DownLevel", "HypoSaO2Delay", "DesaturationLevel",
      "SaO2LimitLevel", "PLMAutoDetectPattern", "PLMSelectPattern", "LEGGroupCount", "LEGMinDuration",
      "LEGMaxDuration", "LEGMinInterval", "LEGMaxInterval", "EEGPassEMG", "ArousalMinDur", "ArousalMaxDur",
      "ArousalCombineDur", "ArousalHRLevel"};
  EXPECT_EQ(autos, wantAuto);
  EXPECT_EQ(graph, (std::vector<std::string>{"RespTrendType", "RespTrendColor", "ReportTimeMode", "ReportIndexMode",
                                             "ReportAwakeMode", "ReportSaO2IndexMode"}));
  // These two sections are read into the record but have no key that is written back, so a save
  // does not even create them.
  EXPECT_TRUE(Keys(resplog, "HRINFO").empty());
  EXPECT_TRUE(Keys(resplog, "DSAINFO").empty());
  EXPECT_FALSE(f.Has("RESPLOGOPT.INI")) << "ScoreOption 0 leaves RESPLOGOPT.INI alone";
  EXPECT_FALSE(f.Has("SCORELOAD.INF")) << "RespTxLoadType is written only with EventEnable";
  // The texts and numbers come back as they went.
  EXPECT_EQ(plat::IniGetInt("RESPAUTO", "HypoSaO2Delay", 0, resplog.c_str()), 40u);
  char text[32] = {};
  plat::IniGetString("RESPAUTO", "RightPosLabel", "", text, sizeof text, resplog.c_str());
  EXPECT_STREQ(text, "Right");
}

TEST(AirscanSettings, ScoreOptionZeroLeavesTheOptionFileUntouchedAndOneWritesItsKeys) {
  Folder f("scoreoption");
  // Overlap0=77 is a value that is neither the record's 0 nor the 12 set below, so reading it or
  // writing over it by mistake would show.
  const std::string before = "[INITIAL]\r\nScoreOption=0\r\nOverlap0=77\r\n";
  f.Write("RESPLOGOPT.INI", before);
  auto r = Fresh();
  ASSERT_TRUE(SetSettingsFolder(*r, f.Slash().c_str()));
  ReadSettings(*r);
  EXPECT_EQ(r->overlap0, 0) << "not read with ScoreOption 0";
  r->overlap0 = 12;
  ASSERT_TRUE(WriteSettings(*r));
  // Compared byte for byte, because even a rewrite with the same values could change the line ends
  // or the order.
  EXPECT_EQ(f.Bytes("RESPLOGOPT.INI"), before);

  // Only the switch is in the file now. The other score keys must come from the table's defaults,
  // which are read only because ScoreOption is above 0.
  f.Write("RESPLOGOPT.INI", "[INITIAL]\r\nScoreOption=2\r\n");
  auto s = Fresh();
  ASSERT_TRUE(SetSettingsFolder(*s, f.Slash().c_str()));
  ReadSettings(*s);
  EXPECT_EQ(s->scoreOption, 2);
  EXPECT_EQ(s->newCopyArousalScore, 1);
  EXPECT_EQ(s->overlap2, 20);
  s->overlap1 = 33;
  ASSERT_TRUE(WriteSettings(*s));
  const std::string opt = f.File("RESPLOGOPT.INI");
  // ScoreOption stands first because it was already in the file; the six written keys follow it in
  // their writing order.
  EXPECT_EQ(Keys(opt, "INITIAL"), (std::vector<std::string>{"ScoreOption", "NewCopyRespScore", "NewCopyArousalScore",
                                                            "NewCopyPLMScore", "Overlap0", "Overlap1", "Overlap2"}));
  EXPECT_EQ(plat::IniGetInt("INITIAL", "Overlap1", 0, opt.c_str()), 33u);
  EXPECT_EQ(plat::IniGetInt("INITIAL", "ScoreOption", 0, opt.c_str()), 2u) << "ScoreOption is never written";
}

// The file holds values that differ from the defaults (ShowIndex 0 against 1, InputPanelSelect 2
// against 0), so the record tells whether they were read. Mode 0 must keep 1 and 0, mode 1 must
// take 0 and 2.
TEST(AirscanSettings, SavePanelModeDecidesTheIndexStripAndTheKeptPanel) {
  for (int mode : {0, 1}) {
    Folder f(mode ? "savepanel1" : "savepanel0");
    f.Write("RESPLOG.INI", "[INITIAL]\r\nSavePanelMode=" + std::to_string(mode) +
                               "\r\nShowIndex=0\r\nInputPanelSelect=2\r\n");
    auto r = Fresh();
    ASSERT_TRUE(SetSettingsFolder(*r, f.Slash().c_str()));
    ReadSettings(*r);
    EXPECT_EQ(r->showIndex, mode ? 0 : 1) << mode;
    EXPECT_EQ(r->inputPanelSelect, mode ? 2 : 0) << mode;
    // A third value, 4, tells a write from a value left alone: mode 1 puts 4 in the file, mode 0
    // leaves the 2. ShowIndex is not checked in the file, as it is written in both modes.
    r->inputPanelSelect = 4;
    ASSERT_TRUE(WriteSettings(*r));
    EXPECT_EQ(plat::IniGetInt("INITIAL", "InputPanelSelect", 0, f.File("RESPLOG.INI").c_str()), mode ? 4u : 2u)
        << "with SavePanelMode 0 the file's value stays";
  }
}

TEST(AirscanSettings, EventEnableWritesTheImportType) {
  Folder f("eventenable");
  f.Write("SCORELOAD.INF", "[INITIAL]\r\nEventEnable=1\r\nRespTxLoadType=3\r\n");
  auto r = Fresh();
  ASSERT_TRUE(SetSettingsFolder(*r, f.Slash().c_str()));
  ReadSettings(*r);
  EXPECT_EQ(r->respTxLoadType, 3);
  // The value is changed after reading, so that the 5 found in the file can only come from the
  // save and not from the 3 put there at the start.
  r->respTxLoadType = 5;
  ASSERT_TRUE(WriteSettings(*r));
  EXPECT_EQ(plat::IniGetInt("INITIAL", "RespTxLoadType", 0, f.File("SCORELOAD.INF").c_str()), 5u);
}

TEST(AirscanSettings, AMissingSettingsFileComesFromTheFactoryCopy) {
  Folder f("factory");
#ifdef _WIN32
  fs::create_directories(f.File("DEFAULT"));  // natively the name holds the backslash itself
#endif
  // On Windows this is a file in the DEFAULT folder. Elsewhere a backslash is an ordinary
  // character, so it makes one file in the settings folder whose name contains it, and the
  // platform code looks for that same name.
  f.Write("DEFAULT" + std::string("\\") + "RESPLOG.INI", "[RESPAUTO]\r\nApneaLevel=21\r\nFlowChLabel=Nasal\r\n");
  auto r = Fresh();
  ASSERT_TRUE(SetSettingsFolder(*r, f.Slash().c_str()));
  ReadSettings(*r);
  EXPECT_TRUE(f.Has("RESPLOG.INI"));
  // The level and the label are the ones given in the factory copy, which shows that the restored
  // file was read in the same start and that its place was not taken by defaults.
  EXPECT_EQ(r->engine.cond.apneaLevel, 21);
  EXPECT_STREQ(r->engine.roleLabel[airscan::ROLE_FLOW], "Nasal");
}

TEST(AirscanSettings, WithoutLayoutFilesTheLayoutKeysComeFromTheSettingsFile) {
  Folder f("layout");
  f.Write("RESPLOG.INI", "[INITIAL]\r\nDSASetupEnable=1\r\nEMGTrendEnable=1\r\nReportLanguage=1\r\nCSVOutType=2\r\n");
  auto r = Fresh();
  // The program folder is set before the settings folder, because the layout file is chosen in
  // SetSettingsFolder. The "prog" folder is never created, so no layout file can be found in it.
  ASSERT_TRUE(SetProgramFolder(*r, (f.Slash() + "prog").c_str()));
  ASSERT_TRUE(SetSettingsFolder(*r, f.Slash().c_str()));
  EXPECT_EQ(r->layoutFileFound, 0);
  // The fallback is made by path: the layout path is pointed at RESPLOG.INI itself, and the layout
  // keys are then read from there like any others.
  EXPECT_STREQ(r->layoutFilePath, r->respLogIniPath);
  ReadSettings(*r);
  EXPECT_EQ(r->dsaSetupEnable, 1);
  EXPECT_EQ(r->emgTrendEnable, 1);
  EXPECT_EQ(r->reportLanguage, 1);
  EXPECT_EQ(r->csvOutType, 2);
}

// The three files of the settings (RESPLOG.INI, SCORELOAD.INF, RESPLOGOPT.INI) are saved all or
// none: each file step failed in turn, and then the disk full from each step on, leaves all
// three byte for byte and the save answers false; the save that fails nothing writes all three.
TEST(AirscanSettings, TheThreeFilesAreSavedAllOrNone) {
  Folder f("allornone");
  f.Write("RESPLOG.INI", "[INITIAL]\r\nTrendHeight=60\r\n");
  f.Write("SCORELOAD.INF", "[INITIAL]\r\nEventEnable=1\r\nRespTxLoadType=1\r\n");
  f.Write("RESPLOGOPT.INI", "[INITIAL]\r\nScoreOption=1\r\nOverlap0=40\r\n");
  auto r = Fresh();
  ASSERT_TRUE(SetSettingsFolder(*r, f.Slash().c_str()));
  ReadSettings(*r);
  // Both switches must be on, or SCORELOAD.INF and RESPLOGOPT.INI would take no part in the save
  // and the test would prove nothing about them.
  ASSERT_EQ(r->eventEnable, 1);
  ASSERT_EQ(r->scoreOption, 1);
  const char* files[] = {"RESPLOG.INI", "SCORELOAD.INF", "RESPLOGOPT.INI"};
  std::vector<std::string> before;
  for (const char* name : files) before.push_back(f.Bytes(name));
  // One value changes in each file, so a file that was saved on its own cannot pass for unchanged.
  r->trendHeight = 55, r->respTxLoadType = 3, r->overlap0 = 35;
  const auto unchanged = [&](const std::string& what) {
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(f.Bytes(files[i]), before[i]) << what << ": " << files[i];
  };
  int steps = 0;
  // Repeats the save with a different file step failing each time and hands every failed answer to
  // the second function. What it returns is the answer of the run in which no step failed.
  const bool saved = plat::WithEachFileStepFailed(
      [&] { return WriteSettings(*r); },
      [&](int n, bool answer) {
        EXPECT_FALSE(answer) << "step " << n;
        unchanged("step " + std::to_string(n));
      },
      &steps);
  ASSERT_TRUE(saved);
  // Guards the test itself: a lower count would mean that some file steps went past the hook and
  // were never made to fail.
  EXPECT_GE(steps, 12) << "three files of four steps each";
  for (size_t i = 0; i < 3; ++i) {
    // The successful save has changed all three files. They are put back to their first contents,
    // as the next round compares with those again.
    f.Write(files[i], before[i]);
    EXPECT_NE(f.Bytes(files[i]).size(), 0u);
  }
  const bool savedFull = plat::WithDiskFullFromEachStep(
      [&] { return WriteSettings(*r); },
      [&](int n, bool answer) {
        EXPECT_FALSE(answer) << "disk full from step " << n;
        unchanged("disk full from step " + std::to_string(n));
      });
  ASSERT_TRUE(savedFull);
  // After the last run, in which nothing failed, each file must hold its new value: 55, 3 and 35.
  EXPECT_EQ(plat::IniGetInt("INITIAL", "TrendHeight", 0, f.File("RESPLOG.INI").c_str()), 55u);
  EXPECT_EQ(plat::IniGetInt("INITIAL", "RespTxLoadType", 0, f.File("SCORELOAD.INF").c_str()), 3u);
  EXPECT_EQ(plat::IniGetInt("INITIAL", "Overlap0", 0, f.File("RESPLOGOPT.INI").c_str()), 35u);
}

TEST(AirscanSettings, ARecordWithoutItsSettingsFolderWritesNothing) {
  Folder f("nopaths");
  auto r = Fresh();
  // A new record has no paths at all, so there is no file that could be written.
  EXPECT_FALSE(WriteSettings(*r));
  // Paths known but the settings never read (a folder given, the window gone at once): nothing.
  ASSERT_TRUE(SetSettingsFolder(*r, f.Slash().c_str()));
  // Having paths is not enough. Without a read the record holds no settings of the user, and
  // saving it would replace the file's values with its initial ones.
  EXPECT_FALSE(WriteSettings(*r));
  EXPECT_TRUE(fs::is_empty(f.Slash()));
}

TEST(AirscanSettings, AFolderTooLongForItsPathsIsRefusedNotCut) {
  auto r = Fresh();
  // The folder has 254 characters (2 for the drive, 250 letters, 2 separators), and RESPLOG.INI
  // adds 11, which makes 265.
  const std::string longFolder = "C:" + kSep + std::string(250, 'a') + kSep;
  EXPECT_FALSE(SetSettingsFolder(*r, longFolder.c_str()));
  // The field stays empty after a refusal. A shortened path would name some other file, which a
  // later save could then write.
  EXPECT_STREQ(r->respLogIniPath, "");
  EXPECT_FALSE(SetProgramFolder(*r, std::string(255, 'b').c_str()));
  EXPECT_STREQ(r->programFolder, "");
}

// The plug-in's key table reads the analysis conditions of the factory file as the runner's
// reader does: the same value in every field the engine uses.
TEST(AirscanSettings, TheFactoryConditionsAreTheRunnersConditions) {
  Folder f("conditions");
  std::ifstream in(AIRSCAN_FACTORY_RESPLOG, std::ios::binary);
  // The path is a macro from the build. A wrong one stops the test here; otherwise both readers
  // would read an empty file and agree on the defaults.
  ASSERT_TRUE(in.good()) << AIRSCAN_FACTORY_RESPLOG;
  std::stringstream text;
  text << in.rdbuf();
  f.Write("RESPLOG.INI", text.str());
  auto r = Fresh();
  ASSERT_TRUE(SetSettingsFolder(*r, f.Slash().c_str()));
  ReadSettings(*r);
  auto runner = std::make_unique<airscan::RespEngineState>();
  // Both readers work on the same copied file, so a difference can come only from the key table or
  // from the engine's reader, not from the data.
  airscan::ReadConditions(f.File("RESPLOG.INI").c_str(), *runner);
  const airscan::RespAutoCondition &a = r->engine.cond, &b = runner->cond;
// Puts the field's name in the failure message. The fields are listed by hand, so a condition
// added to the engine is compared only once it has a line here.
#define SAME(field) EXPECT_EQ(a.field, b.field) << #field
  SAME(stageCorrectSw); SAME(aCorrectArousalSw); SAME(aCorrectPLMSw); SAME(respAbsWaveSw);
  SAME(maxPhysiCalTime); SAME(respLFF); SAME(respHFF); SAME(apneaLevel); SAME(apneaRecoverLevel);
  SAME(hypopneaLevel); SAME(hypopneaRecoverLevel); SAME(sao2LimitLevel); SAME(eegPassEMG);
  SAME(eegAlphaMin); SAME(eegAlphaMax); SAME(eegHighAlphaMin); SAME(eegHighAlphaMax); SAME(eegBetaMin);
  SAME(eegBetaMax); SAME(eegThetaMin); SAME(eegThetaMax); SAME(sectionEMGLevel); SAME(legGroupCount);
  SAME(legPassEMG); SAME(limitLEGMaxLevel); SAME(limitLEGMinLevel); SAME(legMinInterval); SAME(legMaxInterval);
  SAME(fftArousalSw); SAME(fftFilterMin); SAME(fftFilterMax); SAME(fftAlphaMin); SAME(fftAlphaMax);
  SAME(fftBetaMin); SAME(fftBetaMax); SAME(fftThetaMin); SAME(fftThetaMax); SAME(fftSWSMin); SAME(fftSWSMax);
  SAME(fftEdgePercent); SAME(sao2CorrectSw); SAME(plmAutoDetectPattern); SAME(respMAvgTime);
  SAME(respMaxLimitMag); SAME(respCombineDur); SAME(apneaDuration); SAME(apneaMaxDuration);
  SAME(hypopneaDuration); SAME(hypoSaO2DownLevel); SAME(hypoSaO2Delay); SAME(desaturationLevel);
  SAME(desaturationMinT); SAME(desaturationMaxT); SAME(arousalMinDur); SAME(arousalMaxDur);
  SAME(arousalCombineDur); SAME(arousalHRLevel); SAME(legMinDuration); SAME(legMaxDuration);
  SAME(legLCombineInterval); SAME(fftBaseCount); SAME(fftBaseLongCount); SAME(arousalEEGMAveCount);
  SAME(arousalHRMAveCount); SAME(arousalHRCheckCount);
#undef SAME
  // The labels decide which channel takes which role, so they are compared for every role and not
  // only for the ones a recording commonly has.
  for (int role = 0; role < airscan::ROLE_COUNT; ++role)
    EXPECT_STREQ(r->engine.roleLabel[role], runner->roleLabel[role]) << "role " << role;
  EXPECT_EQ(r->engine.hr.pvtErrorSw, runner->hr.pvtErrorSw);
  EXPECT_EQ(r->engine.hr.detectLevel, runner->hr.detectLevel);
  EXPECT_EQ(r->engine.hr.minRRInterval, runner->hr.minRRInterval);
  EXPECT_EQ(r->engine.hr.maxRRInterval, runner->hr.maxRRInterval);
}

// The factory trends' respiratory effort index is 0 or below while chest and abdomen move
// together and rises with paradoxical effort: its axis starts at 0, so that quiet breathing lies
// on the axis's zero rather than below it.
TEST(AirscanSettings, TheFactoryEffortIndexAxisStartsAtZero) {
  Folder f("effort");
  std::ifstream in(AIRSCAN_FACTORY_RESPLOG, std::ios::binary);
  ASSERT_TRUE(in.good()) << AIRSCAN_FACTORY_RESPLOG;
  std::stringstream text;
  text << in.rdbuf();
  f.Write("RESPLOG.INI", text.str());
  auto r = Fresh();
  ASSERT_TRUE(SetSettingsFolder(*r, f.Slash().c_str()));
  ReadSettings(*r);
  int effort = 0;
  // The count of traces in use comes from the file and may exceed the user traces, so the smaller
  // of the two bounds the loop.
  for (int k = 0; k < std::min<int>(r->trend.useTrend, kUserTraces); ++k) {
    const auto& t = r->trend.traces[k];
    // The mode alone does not pick out the effort index; traces of the same mode with another
    // analyType are passed over.
    if (t.mode != TRACE_RESPCORRELATE || t.analyType != 1) continue;
    ++effort;
    EXPECT_EQ(t.minScale, 0) << t.label;
    EXPECT_GT(t.maxScale, 0) << t.label;
  }
  // Without this count the test would pass on a file that has no such trace, since the checks in
  // the loop would never run.
  EXPECT_EQ(effort, 1) << "one effort index trace";
}

}  // namespace
}  // namespace airscan_plug
