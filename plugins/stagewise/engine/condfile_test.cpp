// The analysis condition file: which sections each group mask reads and writes, the numbered
// sets, the presets' defaults, quoted slot labels, the keys that are only read or only
// written, and the exit's write after a recording opened on a level preset.
#include "plugins/stagewise/engine/condfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/inifile.h"
#include "plugins/stagewise/engine/testfolder.h"

namespace {

using namespace stagewise;
using stagewise_test::ReadFile;
using stagewise_test::TestFolder;
using stagewise_test::WriteFile;

// Puts a '\r' before each '\n', so the fixtures carry the same "\r\n" line ends that the writer's
// output is searched for. The input must hold bare '\n' only: a "\r\n" passed in would come out as
// "\r\r\n".
std::string Crlf(const std::string& lf) {
  std::string s;
  for (char c : lf) {
    if (c == '\n') s += '\r';
    s += c;
  }
  return s;
}

// Indexed by component number, so the order must follow the COMP_ values: index 5, "EOGBAND", is
// the section of COMP_REMS. A changed order would make MarkedFile stamp sections with the wrong
// component.
const char* const kSections[kComponents] = {"ALPHABAND", "DELTABAND", "SPINDLEBAND", "THETABAND", "EMGBAND",
                                            "EOGBAND",   "KCOMPBAND", "EEGEMGBAND", "EOGEMGBAND"};
// Index 0 is the standard section here, while in a mask a digit of 0 skips the group. The other
// three indexes equal the mask digits.
const char* const kSuffix[4] = {"", "_S", "_M", "_B"};

// A file in which every component section tells where it was read: MinLevel is
// 1000 x (0 standard, 1 _S, 2 _M, 3 _B) + 10 + component.
std::string MarkedFile() {
  // One key for each section outside the components is enough to show whether that section was
  // read, since Sentinel gives the matching fields other values.
  std::string s = "[ANALYSIS]\nFFTPoint=2048\n[SINGALLABEL]\nSIGNAL1=\"C3-A2\"\n[FFTBAND1]\nMinFreq=111\n"
                  "[SCOREJUDGE]\nMTThreshold1=77\nEasyEEGLevel=2\n";
  // For v = 2 and c = 4 this writes [EMGBAND_M] with MinLevel=2014 and EpochLevel=2504: the
  // thousands tell the preset, the last digit the component. EpochLevel goes into every section
  // for simplicity, though the tests look only at those of EEGEMG and EOGEMG.
  for (int v = 0; v < 4; ++v)
    for (int c = 0; c < kComponents; ++c)
      s += std::string("[") + kSections[c] + kSuffix[v] + "]\nMinLevel=" + std::to_string(1000 * v + 10 + c) +
           "\nEpochLevel=" + std::to_string(1000 * v + 500 + c) + "\n";
  return Crlf(s);
}

// A record whose condition fields hold values no reading gives.
std::unique_ptr<AUTOSTAGEINFO> Sentinel(const TestFolder& dir) {
  auto info = AllocAutoStageInfo(nullptr);
  std::snprintf(info->settingsFolder, kPathSize, "%s/", dir.folder().c_str());
  // Covers the whole array, so the places past the nine real components hold -1 too and a read
  // that strays into them can be noticed.
  for (AUTOSTAGECOMPCOND& c : info->cond) c.MinLevel = -1;
  info->FFTPoint = -1;
  info->band[0].MinFreq = -1;
  info->judge.Threshold[TH_MT][0] = -1;
  // A level of -1 lies outside the three presets, so a test that builds a mask from this record
  // has to set the easy levels first, or read them from the file.
  info->judge.EasyEEGLevel = -1;
  info->EEGEMGEpochLevel = info->EOGEMGEpochLevel = -1;
  std::snprintf(info->slot[0].Label, kLabelSize, "none");
  return info;
}

// Where each component was read from: 0..3 for the standard and preset sections, -1 for not read.
int Source(const AUTOSTAGEINFO& info, int comp) {
  const int32_t v = info.cond[comp].MinLevel;
  // The sign is tested first because -1 / 1000 is 0 in integer division and would pass for the
  // standard section. A built-in default such as 15 also gives 0, so the answer means something
  // only for a record read from MarkedFile.
  return v < 0 ? -1 : v / 1000;
}

// One row of the mask table: the mask and what it must read. The flag analysis stands for
// ANALYSIS, SINGALLABEL and SCOREJUDGE together, as no mask reads one of them without the others.
struct MaskCase {
  uint16_t mask;
  int eeg, emg, eog;  // -1 not read, else 0 standard, 1 _S, 2 _M, 3 _B
  bool bands, analysis;
};

// The parameterized runs are listed under the prefix "Masks/", so a test filter of
// "ConditionMask.*" picks only the plain tests that share this suite name.
class ConditionMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(ConditionMask, ReadsTheSectionsItSelects) {
  const MaskCase& m = GetParam();
  TestFolder dir;
  WriteFile(dir.file("NHYPAUTO.INF"), MarkedFile());
  auto info = Sentinel(dir);
  ReadAnalysisCondition(*info, m.mask);
  // EEGEMG follows the EEG digit of the mask and EOGEMG, in the next loop, the EMG digit; neither
  // depends on the group its name might also suggest.
  for (int c : {COMP_ALPHA, COMP_DELTA, COMP_SPINDLE, COMP_THETA, COMP_KCOMPLEX, COMP_EEGEMG})
    EXPECT_EQ(Source(*info, c), m.eeg) << kSections[c];
  for (int c : {COMP_EMG, COMP_EOGEMG}) EXPECT_EQ(Source(*info, c), m.emg) << kSections[c];
  EXPECT_EQ(Source(*info, COMP_REMS), m.eog);
  // With mask 0x1322 the EEG digit is 2, so the expected figure is 2000 + 500 + 7 = 2507; the
  // EOGEMG one below is 2000 + 500 + 8 = 2508.
  EXPECT_EQ(info->EEGEMGEpochLevel, m.eeg < 0 ? -1 : 1000 * m.eeg + 500 + COMP_EEGEMG);
  EXPECT_EQ(info->EOGEMGEpochLevel, m.emg < 0 ? -1 : 1000 * m.emg + 500 + COMP_EOGEMG);
  // The two per-channel copies are filled from the one MinLevel key. They are compared only when
  // the EOG group was read, because Sentinel leaves them as allocated and they would differ from
  // its -1.
  if (m.eog >= 0) {
    EXPECT_EQ(info->cond[COMP_REMS].MinLevel1, info->cond[COMP_REMS].MinLevel);
    EXPECT_EQ(info->cond[COMP_REMS].MinLevel2, info->cond[COMP_REMS].MinLevel);
  }
  for (int c = kComponents; c < kComponentPlaces; ++c) EXPECT_EQ(info->cond[c].MinLevel, -1);
  EXPECT_EQ(info->band[0].MinFreq, m.bands ? 111 : -1);
  EXPECT_EQ(info->FFTPoint, m.analysis ? 2048 : -1);
  EXPECT_STREQ(info->slot[0].Label, m.analysis ? "C3-A2" : "none");
  EXPECT_EQ(info->judge.Threshold[TH_MT][0], m.analysis ? 77 : -1);
  EXPECT_EQ(info->judge.EasyEEGLevel, m.analysis ? 2 : -1);
}

// The digits run EOG, EMG, EEG from left to right: 0x0124 is EOG _S, EMG _M and EEG standard.
// 0x0555 reads the same component sections as 1911 but neither bands nor analysis, as only 7 in
// all three digits brings those in. 0x1777 adds a band bit that changes nothing.
INSTANTIATE_TEST_SUITE_P(Masks, ConditionMask,
                         ::testing::Values(MaskCase{0x1000, -1, -1, -1, true, false},
                                           MaskCase{0x0124, 0, 2, 1, false, false},
                                           MaskCase{1911, 0, 0, 0, true, true},
                                           MaskCase{0x1777, 0, 0, 0, true, true},
                                           MaskCase{0x1333, 3, 3, 3, true, false},
                                           MaskCase{0x1322, 2, 2, 3, true, false},
                                           MaskCase{0x0555, 0, 0, 0, false, false},
                                           MaskCase{0x0010, -1, 1, -1, false, false}));

TEST(ConditionMask, AnEasyLevelOutsideTheThreeSkipsItsGroupOnOpening) {
  TestFolder dir;
  WriteFile(dir.file("NHYPAUTO.INF"), MarkedFile());
  auto info = Sentinel(dir);
  info->judge.EasyEEGLevel = 5;
  info->judge.EasyEMGLevel = 0;
  info->judge.EasyEOGLevel = 2;
  const uint16_t mask = PresetConditionMask(info->judge);
  // Each digit is the level plus one: EOG 2 gives 3, EMG 0 gives 1, and EEG 5 is out of range and
  // gives 0, which skips the group. The bands add 0x1000, making 0x1310.
  EXPECT_EQ(mask, 0x1310);
  ReadAnalysisCondition(*info, mask);
  EXPECT_EQ(Source(*info, COMP_ALPHA), -1);
  EXPECT_EQ(Source(*info, COMP_EEGEMG), -1);
  EXPECT_EQ(Source(*info, COMP_EMG), 1);
  EXPECT_EQ(Source(*info, COMP_REMS), 3);
  info->judge.EasyEEGLevel = 1;
  info->judge.EasyEMGLevel = 1;
  info->judge.EasyEOGLevel = 1;
  EXPECT_EQ(PresetConditionMask(info->judge), 0x1222);
}

// Starts from a folder without a condition file, so each section found afterwards was put there by
// this one write.
TEST(ConditionMask, BandsAloneWriteOnlyTheBands) {
  TestFolder dir;
  auto info = Sentinel(dir);
  info->band[2].MinFreq = 1234;
  std::snprintf(info->band[2].Label, kLabelSize, "sigma");
  ASSERT_TRUE(WriteAnalysisCondition(*info, 0x1000));
  char sections[512];
  // Without a section name the call lists the file's section names, one after another with a
  // terminator after each; n is the length used in the buffer.
  const uint32_t n = plat::IniGetString(nullptr, nullptr, "", sections, sizeof sections, dir.file("NHYPAUTO.INF").c_str());
  std::string names;
  // Each step skips a name and its terminator. The joined list is compared as a whole, so an extra
  // section fails the test as surely as a missing one.
  for (uint32_t i = 0; i < n; i += static_cast<uint32_t>(std::strlen(sections + i)) + 1) names += std::string(sections + i) + ",";
  EXPECT_EQ(names, "FFTBAND1,FFTBAND2,FFTBAND3,FFTBAND4,FFTBAND5,FFTBAND6,");
  // Sections count from 1 and the array from 0, so band[2] belongs to FFTBAND3.
  EXPECT_EQ(plat::IniGetInt("FFTBAND3", "MinFreq", 0, dir.file("NHYPAUTO.INF").c_str()), 1234u);
}

TEST(ConditionSet, AMissingNumberedSetFallsBackToTheStandardFile) {
  TestFolder dir;
  WriteFile(dir.file("NHYPAUTO.INF"), MarkedFile());
  WriteFile(dir.file("NHYPAUTO2.INF"), Crlf("[ANALYSIS]\nTitle=\"Child\"\nFFTPoint=512\n"));
  auto info = Sentinel(dir);
  // Only the standard file and set 2 exist, so set 3 must fall back.
  info->AutoCondExtend = 3;
  ReadAnalysisCondition(*info, 1911);
  EXPECT_EQ(info->AutoCondExtend, 0);
  EXPECT_STREQ(info->condTitle, "標準条件");
  // 2048 stands in the standard file, while a missing key would read 1024; the value therefore
  // shows that the standard file was read and not just the defaults.
  EXPECT_EQ(info->FFTPoint, 2048);

  // The writer goes to the standard file too and never creates the numbered set.
  info->AutoCondExtend = 3;
  info->FFTPoint = 4096;
  ASSERT_TRUE(WriteAnalysisCondition(*info, 1911));
  EXPECT_EQ(info->AutoCondExtend, 0);
  EXPECT_FALSE(stagewise_test::fs::exists(dir.file("NHYPAUTO3.INF")));
  EXPECT_EQ(plat::IniGetInt("ANALYSIS", "FFTPoint", 0, dir.file("NHYPAUTO.INF").c_str()), 4096u);

  // A set that exists gives its own title.
  info->AutoCondExtend = 2;
  ReadAnalysisCondition(*info, 1911);
  EXPECT_EQ(info->AutoCondExtend, 2);
  EXPECT_STREQ(info->condTitle, "Child");
  // The standard file holds 4096 by now, so 512 can only come from set 2.
  EXPECT_EQ(info->FFTPoint, 512);
}

TEST(ConditionPreset, AnAbsentPresetReadsTheDefaultsNotTheStandardValues) {
  TestFolder dir;
  WriteFile(dir.file("NHYPAUTO.INF"), Crlf("[ALPHABAND]\nMinLevel=99\nLabel=Standard\n[EMGBAND_B]\nMinLevel=77\n"));
  auto info = Sentinel(dir);
  // EEG digit 1 asks for the _S sections, which the file lacks, and EMG digit 3 for _B, of which
  // it has only EMGBAND_B.
  ReadAnalysisCondition(*info, 0x0031);
  const AUTOSTAGECOMPCOND& a = info->cond[COMP_ALPHA];
  // The standard section says 99; reading 15 shows that an absent preset section goes straight to
  // the built-in default.
  EXPECT_EQ(a.MinLevel, 15);
  EXPECT_EQ(a.MaxLevel, 150);
  EXPECT_EQ(a.WaveN, 10);
  EXPECT_EQ(a.ContHFF, 3000);
  EXPECT_EQ(a.ScaleMaxFreq, 2000);
  EXPECT_STREQ(a.Label, "Alpha");
  // The counterpart to the defaults: a preset section that does exist is used.
  EXPECT_EQ(info->cond[COMP_EMG].MinLevel, 77);
  EXPECT_EQ(info->cond[COMP_EOGEMG].MaxLevel, 10);
  EXPECT_EQ(info->EOGEMGEpochLevel, 400);
  EXPECT_EQ(info->EEGEMGEpochLevel, 600);
  EXPECT_EQ(info->EpochREMLevel, 250);
}

// The expected figures pin the built-in default of each key, in the file's units: 800 is 8.00 Hz.
// Changing a default changes what a user with an incomplete file gets.
TEST(ConditionFile, AMissingFileReadsEveryDefault) {
  TestFolder dir;
  auto info = Sentinel(dir);
  ReadAnalysisCondition(*info, 1911);
  EXPECT_EQ(info->FFTScoreSw, 1);
  EXPECT_EQ(info->WindowType, 1);
  EXPECT_EQ(info->FFTPoint, 1024);
  EXPECT_EQ(info->FFTMinFreq, 800);
  EXPECT_EQ(info->FFTMaxFreq, 3000);
  EXPECT_EQ(info->AlphaBandary, 1150);
  EXPECT_EQ(info->band[5].MaxFreq, 1200);
  const AUTOSTAGECOMPCOND& r = info->cond[COMP_REMS];
  EXPECT_EQ(r.Angle, 30);
  EXPECT_EQ(r.PhaseDelay, 50);
  EXPECT_EQ(r.WaveN, 0);
  EXPECT_EQ(r.RankMinLevel1, 30);
  EXPECT_STREQ(r.Label, "EOG");
  const AUTOSTAGEJUDGE& j = info->judge;
  // The second index is the key's number less one, so entry 2 of the MT row is MTThreshold3.
  EXPECT_EQ(j.Threshold[TH_MT][2], 40);
  EXPECT_EQ(j.Threshold[TH_EMG][2], 0);
  EXPECT_EQ(j.Threshold[TH_KCOMP][1], 8);
  EXPECT_EQ(j.Threshold[TH_REMS][2], 5);
  EXPECT_EQ(j.Threshold[TH_DELTA][0], 15);
  EXPECT_EQ(j.Threshold[TH_ALPHA][0], 8);
  EXPECT_EQ(j.REMEMGLevelSel, 50);
  EXPECT_EQ(j.Check2W, 1);
  EXPECT_EQ(j.RWRCheck, 0);
  EXPECT_EQ(j.REMInsInterval, 900);
  EXPECT_EQ(j.EEGEdgeFreq, 2100);
  EXPECT_EQ(j.EdgeMaxRangeFreq, 3000);
  EXPECT_EQ(j.RetryAutoLevelSw, 1);
  EXPECT_EQ(j.EasyEOGLevel, 1);
}

TEST(ConditionFile, QuotedSlotLabelsRoundTrip) {
  TestFolder dir;
  auto info = Sentinel(dir);
  ReadAnalysisCondition(*info, 1911);
  // Blanks at both ends are what the quotes are for: they have to come back exactly, and an
  // unquoted ini value commonly loses them.
  std::snprintf(info->slot[0].Label, kLabelSize, " C3-A2 ");
  std::snprintf(info->slot[9].Label, kLabelSize, "脳波 O1");
  // An empty label must still be written, as an empty pair of quotes, rather than left out of the
  // file.
  info->slot[4].Label[0] = '\0';
  ASSERT_TRUE(WriteAnalysisCondition(*info, 1911));
  const std::string text = ReadFile(dir.file("NHYPAUTO.INF"));
  EXPECT_NE(text.find("SIGNAL1=\" C3-A2 \"\r\n"), std::string::npos);
  EXPECT_NE(text.find("SIGNAL5=\"\"\r\n"), std::string::npos);
  // A fresh record, whose first label is "none", so the labels compared below come from the file
  // and not from the record that was written.
  auto back = Sentinel(dir);
  ReadAnalysisCondition(*back, 1911);
  EXPECT_STREQ(back->slot[0].Label, " C3-A2 ");
  EXPECT_STREQ(back->slot[9].Label, "脳波 O1");
  EXPECT_STREQ(back->slot[4].Label, "");
}

TEST(ConditionFile, EmgRankFrequenciesAreWrittenButNotRead) {
  TestFolder dir;
  auto info = Sentinel(dir);
  ReadAnalysisCondition(*info, 1911);
  info->cond[COMP_EMG].RankMinFreq = 321;
  ASSERT_TRUE(WriteAnalysisCondition(*info, 1911));
  const std::string path = dir.file("NHYPAUTO.INF");
  EXPECT_EQ(plat::IniGetInt("EMGBAND", "RankMinFreq", 0, path.c_str()), 321u);
  // Edits the file behind the record's back, so that file and memory differ for both keys before
  // the next read.
  ASSERT_TRUE(plat::IniWriteString("EMGBAND", "RankMinFreq", "999", path.c_str()));
  ASSERT_TRUE(plat::IniWriteString("EMGBAND", "MinLevel", "44", path.c_str()));
  info->cond[COMP_EMG].RankMinFreq = 5;
  ReadAnalysisCondition(*info, 0x0070);
  // Memory keeps its 5 although the file says 999. MinLevel is the control: its 44 arrives, so the
  // section really was read.
  EXPECT_EQ(info->cond[COMP_EMG].RankMinFreq, 5);
  EXPECT_EQ(info->cond[COMP_EMG].MinLevel, 44);
}

// Keys of the file that the program only reads, and keys it does not know, survive its writes.
TEST(ConditionFile, ARoundTripLeavesTheFilesOtherKeysAlone) {
  TestFolder dir;
  const std::string path = dir.file("NHYPAUTO.INF");
  // Mixes keys the program writes, keys it only reads, a key and a section it does not know, and a
  // comment line.
  WriteFile(path, Crlf("; hand-made\n[ANALYSIS]\nTitle=\"Lab\"\nWindowType=3\nFFTPoint=2048\n"
                       "[ALPHABAND]\nContHFF=2500\nScaleMaxLevel=180\nNote=kept\n"
                       "[EEGEMGBAND]\nEpochREMLevel=260\n"
                       "[SCOREJUDGE]\nMTThreshold1=11\nWMWCheck=0\nEasySetType=1\n[OTHER]\nKey=Value\n"));
  auto info = Sentinel(dir);
  ReadAnalysisCondition(*info, 1911);
  EXPECT_EQ(info->WindowType, 3);
  EXPECT_EQ(info->cond[COMP_ALPHA].ContHFF, 2500);
  EXPECT_EQ(info->EpochREMLevel, 260);
  EXPECT_EQ(info->judge.WMWCheck, 0);
  // From here memory differs from the file. The keys that are only read must keep the file's
  // figures after the write, while EasySetType and the alpha MinLevel must take the new ones.
  info->WindowType = 2;
  info->cond[COMP_ALPHA].ContHFF = 1;
  info->cond[COMP_ALPHA].ScaleMaxLevel = 1;
  info->EpochREMLevel = 1;
  info->judge.Threshold[TH_MT][0] = 1;
  info->judge.WMWCheck = 1;
  info->judge.EasySetType = 0;
  info->cond[COMP_ALPHA].MinLevel = 33;
  ASSERT_TRUE(WriteAnalysisCondition(*info, 1911));
  const char* p = path.c_str();
  EXPECT_EQ(plat::IniGetInt("ANALYSIS", "WindowType", 0, p), 3u);
  char text[64];
  plat::IniGetString("ANALYSIS", "Title", "", text, sizeof text, p);
  EXPECT_STREQ(text, "Lab");
  EXPECT_EQ(plat::IniGetInt("ALPHABAND", "ContHFF", 0, p), 2500u);
  EXPECT_EQ(plat::IniGetInt("ALPHABAND", "ScaleMaxLevel", 0, p), 180u);
  plat::IniGetString("ALPHABAND", "Note", "", text, sizeof text, p);
  EXPECT_STREQ(text, "kept");
  EXPECT_EQ(plat::IniGetInt("EEGEMGBAND", "EpochREMLevel", 0, p), 260u);
  EXPECT_EQ(plat::IniGetInt("SCOREJUDGE", "MTThreshold1", 0, p), 11u);
  // The fallback 7 is a figure neither side uses, so a 0 here is truly in the file and not a sign
  // of a missing key.
  EXPECT_EQ(plat::IniGetInt("SCOREJUDGE", "WMWCheck", 7, p), 0u);
  EXPECT_EQ(plat::IniGetInt("SCOREJUDGE", "EasySetType", 7, p), 0u);
  plat::IniGetString("OTHER", "Key", "", text, sizeof text, p);
  EXPECT_STREQ(text, "Value");
  // Keys the file lacked and the program never writes stay missing.
  EXPECT_EQ(plat::IniGetInt("DELTABAND", "ContHFF", 7, p), 7u);
  EXPECT_EQ(plat::IniGetInt("SCOREJUDGE", "MWCheck", 7, p), 7u);
  EXPECT_EQ(plat::IniGetInt("EEGEMGBAND", "RankMinFreq", 7, p), 0u);  // written, never read

  // What it wrote reads back as it was in memory.
  auto back = Sentinel(dir);
  // The record written from still holds its altered read-only fields, such as WindowType 2 against
  // the file's 3, so only fields that the writer stores are compared.
  ReadAnalysisCondition(*back, 1911);
  EXPECT_EQ(back->cond[COMP_ALPHA].MinLevel, 33);
  EXPECT_EQ(back->FFTPoint, 2048);
  EXPECT_EQ(back->judge.EasySetType, 0);
  for (int c = 0; c < kComponents; ++c) EXPECT_STREQ(back->cond[c].Label, info->cond[c].Label);
}

TEST(ConditionFile, SixteenBitFieldsKeepTheirLowBitsBothWays) {
  TestFolder dir;
  // 65537 is 0x10001, whose low 16 bits are 1; -1 keeps 0xFFFF, which is -1 again in a signed
  // field; -2 is 65534 when taken as unsigned.
  WriteFile(dir.file("NHYPAUTO.INF"), Crlf("[ALPHABAND]\nColor=65537\nEnable=-1\n[FFTBAND1]\nMinFreq=-2\n"));
  auto info = Sentinel(dir);
  ReadAnalysisCondition(*info, 0x1007);
  EXPECT_EQ(info->cond[COMP_ALPHA].Color, 1);
  EXPECT_EQ(info->cond[COMP_ALPHA].Enable, -1);
  EXPECT_EQ(info->band[0].MinFreq, 65534);  // band frequencies are unsigned 16-bit
  ASSERT_TRUE(WriteAnalysisCondition(*info, 0x0007));
  // The -1 in memory goes out as its unsigned 16-bit form, 65535, and the read below turns it back
  // into -1.
  EXPECT_EQ(plat::IniGetInt("ALPHABAND", "Enable", 0, dir.file("NHYPAUTO.INF").c_str()), 65535u);
  // Cleared first, so that the -1 found after the read must have come from the file.
  info->cond[COMP_ALPHA].Enable = 0;
  ReadAnalysisCondition(*info, 0x0007);
  EXPECT_EQ(info->cond[COMP_ALPHA].Enable, -1);
}

// The exit's write after a recording was opened on the level presets: the standard sections
// keep the standard conditions, byte for byte.
TEST(ConditionFile, TheExitWriteAfterAPresetReadLeavesTheStandardSectionsAsTheyWere) {
  TestFolder dir;
  const std::string path = dir.file("NHYPAUTO.INF");
  auto info = Sentinel(dir);
  ReadAnalysisCondition(*info, 1911);
  std::snprintf(info->slot[0].Label, kLabelSize, "C3-A2");
  // Creates the standard sections from the defaults, which gives the later byte comparison
  // something to protect.
  ASSERT_TRUE(WriteAnalysisCondition(*info, 1911));
  // Presets that differ from the standard sections.
  for (int c = 0; c < kComponents; ++c)
    for (const char* suffix : {"_S", "_M", "_B"})
      ASSERT_TRUE(plat::IniWriteString((std::string(kSections[c]) + suffix).c_str(), "MinLevel", "5", path.c_str()));
  const std::string before = ReadFile(path);

  // The order matters: this read brings the easy levels that the next line turns into a preset
  // mask, and the preset values then replace the standard ones in memory.
  ReadAnalysisCondition(*info, 1911);
  ReadAnalysisCondition(*info, PresetConditionMask(info->judge));
  // Makes sure that the preset is what memory holds; otherwise the unchanged file below would
  // prove nothing.
  EXPECT_EQ(info->cond[COMP_ALPHA].MinLevel, 5);
  ASSERT_TRUE(WriteAnalysisCondition(*info, 1911));
  // Comparing whole files also catches a write that reorders or reformats keys without changing a
  // value.
  EXPECT_EQ(ReadFile(path), before);

  // Once the standard conditions are read again, the exit writes them back as usual.
  ReadAnalysisCondition(*info, 0x0777);
  info->cond[COMP_ALPHA].MinLevel = 21;
  ASSERT_TRUE(WriteAnalysisCondition(*info, 1911));
  EXPECT_EQ(plat::IniGetInt("ALPHABAND", "MinLevel", 0, path.c_str()), 21u);
  EXPECT_EQ(plat::IniGetInt("ALPHABAND_M", "MinLevel", 0, path.c_str()), 5u);
}

// A group read from a preset and stored back into a preset section by the easy setting's Store
// buttons still goes to that section.
TEST(ConditionFile, APresetGroupIsStillWrittenToPresetSections) {
  TestFolder dir;
  const std::string path = dir.file("NHYPAUTO.INF");
  auto info = Sentinel(dir);
  ReadAnalysisCondition(*info, 0x1111);
  info->cond[COMP_DELTA].MinLevel = 66;
  // The record came from _S, yet EEG digit 3 sends it to the _B sections: the source of a group
  // matters only for writes to the standard ones.
  ASSERT_TRUE(WriteAnalysisCondition(*info, 0x1003));
  EXPECT_EQ(plat::IniGetInt("DELTABAND_B", "MinLevel", 0, path.c_str()), 66u);
  // The fallback 0 comes back because DELTABAND was never created.
  EXPECT_EQ(plat::IniGetInt("DELTABAND", "MinLevel", 0, path.c_str()), 0u);
}

#ifndef STAGEWISE_FACTORY_DIR
#error the factory folder is given by the build
#endif

// Compares what the condition file carries for a component. The per-channel copies and the
// automatic levels are left out, so a new key in the file needs its own line here. The trace names
// the section in a failure.
void ExpectSameCondition(const AUTOSTAGECOMPCOND& a, const AUTOSTAGECOMPCOND& b, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(a.Enable, b.Enable);
  EXPECT_EQ(a.Color, b.Color);
  EXPECT_EQ(a.FilterSw, b.FilterSw);
  EXPECT_EQ(a.WaveN, b.WaveN);
  EXPECT_EQ(a.Angle, b.Angle);
  EXPECT_EQ(a.PhaseDelay, b.PhaseDelay);
  EXPECT_EQ(a.MinDur, b.MinDur);
  EXPECT_EQ(a.MaxDur, b.MaxDur);
  EXPECT_EQ(a.MinLevel, b.MinLevel);
  EXPECT_EQ(a.MaxLevel, b.MaxLevel);
  EXPECT_EQ(a.MinFreq, b.MinFreq);
  EXPECT_EQ(a.MaxFreq, b.MaxFreq);
  EXPECT_EQ(a.MinFilter, b.MinFilter);
  EXPECT_EQ(a.MaxFilter, b.MaxFilter);
  EXPECT_EQ(a.ContHFF, b.ContHFF);
  EXPECT_EQ(a.RankMinLevel, b.RankMinLevel);
  EXPECT_EQ(a.RankMaxLevel, b.RankMaxLevel);
  EXPECT_EQ(a.RankMinFreq, b.RankMinFreq);
  EXPECT_EQ(a.RankMaxFreq, b.RankMaxFreq);
  EXPECT_EQ(a.ScaleMinLevel, b.ScaleMinLevel);
  EXPECT_EQ(a.ScaleMaxLevel, b.ScaleMaxLevel);
  EXPECT_EQ(a.ScaleMinFreq, b.ScaleMinFreq);
  EXPECT_EQ(a.ScaleMaxFreq, b.ScaleMaxFreq);
  EXPECT_STREQ(a.Label, b.Label);
}

// The factory file: the standard and Middle sections are alike (the levels tuned on synthetic
// nights, not the built-in defaults of a missing key), Small and Big scale the amplitude
// levels, and the six bands are authored.
TEST(FactoryConditions, StandardAndMiddleAreAlike) {
  // A folder with no condition file, so this record ends up holding the built-in defaults.
  TestFolder empty;
  auto defaults = Sentinel(empty);
  ReadAnalysisCondition(*defaults, 1911);
  auto standard = Sentinel(empty);
  // Points the record at the real factory folder. This test only reads there; a write through such
  // a record would change the factory file itself.
  std::snprintf(standard->settingsFolder, kPathSize, "%s", STAGEWISE_FACTORY_DIR);
  ReadAnalysisCondition(*standard, 1911);
  auto factory = Sentinel(empty);
  std::snprintf(factory->settingsFolder, kPathSize, "%s", STAGEWISE_FACTORY_DIR);
  ReadAnalysisCondition(*factory, 1911);
  EXPECT_EQ(factory->EEGEMGEpochLevel, defaults->EEGEMGEpochLevel);
  EXPECT_EQ(factory->EOGEMGEpochLevel, defaults->EOGEMGEpochLevel);
  EXPECT_EQ(factory->FFTPoint, 1024);
  EXPECT_EQ(factory->FFTScoreSw, 1);
  EXPECT_EQ(factory->judge.Threshold[TH_SPINDLE][2], 5);
  EXPECT_EQ(factory->judge.EasyEEGLevel, 1);
  // Differs from the built-in default, which is 1, so the factory file has to carry this key.
  EXPECT_EQ(factory->judge.RetryAutoLevelSw, 0);
  // The tuned levels: alpha trains of 5 waves up to 13 Hz, slow waves from 0.3 Hz, spindle
  // trains of 5 waves over 0.35 s, eye movements from 0.5 Hz, a toned chin from 5 uV.
  EXPECT_EQ(factory->cond[COMP_ALPHA].WaveN, 5);
  EXPECT_EQ(factory->cond[COMP_ALPHA].RankMaxFreq, 1300);
  EXPECT_EQ(factory->cond[COMP_DELTA].MinFilter, 30);
  EXPECT_EQ(factory->cond[COMP_REMS].MinFilter, 50);
  EXPECT_EQ(factory->cond[COMP_SPINDLE].WaveN, 5);
  EXPECT_EQ(factory->cond[COMP_SPINDLE].MinDur, 350);
  EXPECT_EQ(factory->cond[COMP_EMG].RankMinLevel, 5);

  // Replaces all nine components with the Middle presets; the separate standard record stays as it
  // was, to compare against.
  ReadAnalysisCondition(*factory, 0x1222);
  for (int c = 0; c < kComponents; ++c) ExpectSameCondition(factory->cond[c], standard->cond[c], kSections[c]);

  // Edges in 1/100 Hz, from 0.50 to 38.00 Hz; each band starts where the one before it ends.
  const int32_t bands[kFFTBands][2] = {{50, 400}, {400, 800}, {800, 1200}, {1200, 1600}, {1600, 2500}, {2500, 3800}};
  for (int b = 0; b < kFFTBands; ++b) {
    EXPECT_EQ(factory->band[b].MinFreq, bands[b][0]) << b;
    EXPECT_EQ(factory->band[b].MaxFreq, bands[b][1]) << b;
    EXPECT_NE(factory->band[b].Label[0], '\0') << b;
  }

  // From here on the record named factory holds the Small presets, with the Big ones in a record
  // of their own.
  ReadAnalysisCondition(*factory, 0x1111);
  auto big = Sentinel(empty);
  std::snprintf(big->settingsFolder, kPathSize, "%s", STAGEWISE_FACTORY_DIR);
  ReadAnalysisCondition(*big, 0x1333);
  for (int c = 0; c < kComponents; ++c) {
    SCOPED_TRACE(kSections[c]);
    const int32_t level = standard->cond[c].MinLevel;
    // Equality is allowed because some components, Delta among them, keep one level in all
    // presets. The strict comparisons after the loop make sure that the presets are not simply all
    // alike.
    EXPECT_LE(factory->cond[c].MinLevel, level);
    EXPECT_GE(big->cond[c].MinLevel, level);
    EXPECT_LE(factory->cond[c].RankMinLevel, standard->cond[c].RankMinLevel);
    EXPECT_GE(big->cond[c].RankMinLevel, standard->cond[c].RankMinLevel);
    // Frequencies and durations are the same in every preset.
    EXPECT_EQ(factory->cond[c].MinFreq, standard->cond[c].MinFreq);
    EXPECT_EQ(big->cond[c].MaxDur, standard->cond[c].MaxDur);
  }
  EXPECT_LT(factory->cond[COMP_ALPHA].MinLevel, standard->cond[COMP_ALPHA].MinLevel);
  EXPECT_GT(big->cond[COMP_KCOMPLEX].MinLevel, standard->cond[COMP_KCOMPLEX].MinLevel);
  // A slow wave is one by its height in every class.
  for (const auto* preset : {factory.get(), big.get()}) {
    EXPECT_EQ(preset->cond[COMP_DELTA].MinLevel, standard->cond[COMP_DELTA].MinLevel);
    EXPECT_EQ(preset->cond[COMP_DELTA].RankMinLevel, standard->cond[COMP_DELTA].RankMinLevel);
  }
}

}  // namespace
