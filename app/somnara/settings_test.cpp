/*
 * Checks the settings table against real INI files in a temporary directory, and the list parser
 * directly on strings. The fixture gives each test its own three paths, with no file present until
 * a test or the reader creates one. Tests put single keys in place, run ReadSettings or
 * WriteSettings, and look at both the structure and the file afterwards. Because ReadSettings
 * itself writes RefCount, a test that compares file bytes must take its copy at the right moment.
 */
#include "app/somnara/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/failingsteps.h"
#include "platform/inifile.h"

namespace somnara {
namespace {

namespace fs = std::filesystem;

// Owns the directory and the three path strings. The files are real because reading and writing
// both go through the platform's INI functions.
class SettingsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("somnara-settings-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted earlier run of the same test may have left, since old keys would
    // replace the defaults the test expects.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ini_ = (dir_ / "SOMNARA.INI").string();
    keys_ = (dir_ / "VIEWFKEY.INF").string();
    title_ = (dir_ / "PRGTITLE.INF").string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The answer points into the fixture's strings, so it is valid only while they live and stay
  // unchanged.
  SettingsPaths Paths() const { return SettingsPaths{ini_.c_str(), keys_.c_str(), title_.c_str()}; }
  // Binary mode keeps the \r\n of the text exactly as given, which the byte comparisons need.
  void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  void Set(const char* section, const char* key, const char* value) {
    ASSERT_TRUE(plat::IniWriteString(section, key, value, ini_.c_str()));
  }
  // A settings file holding one key only, read.
  ViewerSettings ReadWithOnly(const char* section, const char* key, const char* value) {
    // Removing the file first keeps keys from an earlier case in a loop out of this one. The read
    // then adds RefCount, so the file holds two keys afterwards.
    fs::remove(ini_);
    Set(section, key, value);
    ViewerSettings s;
    ReadSettings(&s, Paths());
    return s;
  }
  std::string Get(const std::string& path, const char* section, const char* key) {
    char buf[512];
    // The marker text tells a key that is absent from one that is present but empty.
    plat::IniGetString(section, key, "<missing>", buf, sizeof buf, path.c_str());
    return buf;
  }
  fs::path dir_;
  std::string ini_, keys_, title_;
};

// Covers the three sources of a default: the table's own column, the per-type values set by hand,
// and the replacements made after the read, such as 70 for the grid of type 4.
TEST_F(SettingsFiles, MissingFilesGiveEveryDefault) {
  ViewerSettings s;
  ReadSettings(&s, Paths());
  EXPECT_EQ(s.fontSize, 1);
  EXPECT_EQ(s.maxCh, 48);
  EXPECT_EQ(s.epochTime, 20);
  EXPECT_EQ(s.pageTime, 20);
  EXPECT_EQ(s.pageRequestTime, 250);
  EXPECT_EQ(s.montShowB, 40192);
  EXPECT_EQ(s.posLevelN, 4);
  EXPECT_STREQ(s.listPath[3], ".\\");
  EXPECT_EQ(s.showCurVal[4], 1);
  EXPECT_EQ(s.showCurVal[5], 0);
  EXPECT_EQ(s.printScale[6], 1);
  EXPECT_EQ(s.polarity[1], 3);
  EXPECT_EQ(s.polarity[4], 2);
  EXPECT_EQ(s.polarity[17], 0);
  EXPECT_EQ(s.polarity[8], 1);
  EXPECT_EQ(s.ampGrid[4], 70);
  EXPECT_EQ(s.ampGrid[11], 10);
  EXPECT_EQ(s.refCount, 1);
  EXPECT_EQ(Get(ini_, "INITIAL", "RefCount"), "1");  // counted at once
  // The structure is reset before the second read, so the 2 can only come from the count stored in
  // the file.
  ReadSettings(&s, Paths());
  EXPECT_EQ(s.refCount, 2);
}

// Key, value in the file, the value read.
struct AdjustCase {
  const char* section;
  const char* key;
  const char* value;
  // At most one of the two member pointers is set. With both null the case looks at showCurVal[4],
  // because a pointer to member cannot name an array element.
  int32_t ViewerSettings::*field32;
  int16_t ViewerSettings::*field16;
  int32_t expected;
};

TEST_F(SettingsFiles, AdjustmentRules) {
  // The cases sit on and just beyond each limit: 601 falls to 600, and 0 and -20 both rise to 1.
  // For ShowLabel, 65537 loses its upper bits and leaves 1.
  const AdjustCase cases[] = {
      {"PLAYINFO", "EpochTime", "0", &ViewerSettings::epochTime, nullptr, 1},
      {"PLAYINFO", "EpochTime", "601", &ViewerSettings::epochTime, nullptr, 600},
      {"PLAYINFO", "EpochTime", "-20", &ViewerSettings::epochTime, nullptr, 1},
      {"PLAYINFO", "EpochTime", "30", &ViewerSettings::epochTime, nullptr, 30},
      {"PLAYINFO", "PageRequestTime", "0", &ViewerSettings::pageRequestTime, nullptr, 1},
      {"PLAYINFO", "PageRequestTime", "-5", &ViewerSettings::pageRequestTime, nullptr, 1},
      {"PLAYINFO", "PageRequestTime", "250", &ViewerSettings::pageRequestTime, nullptr, 250},
      {"POSCALINFO", "PosLevelN", "9", nullptr, &ViewerSettings::posLevelN, 8},
      {"POSCALINFO", "PosLevelN", "-1", nullptr, &ViewerSettings::posLevelN, 0},
      {"POSCALINFO", "PosLevelN", "8", nullptr, &ViewerSettings::posLevelN, 8},
      {"INITIAL", "TrendOptionN", "7", nullptr, &ViewerSettings::trendOptionN, 6},
      {"PLAYINFO", "SelPattern", "8", nullptr, &ViewerSettings::selPattern, 7},
      {"SIGNALINFO", "ShowCurVal4", "-1", nullptr, nullptr, 1},   // negative keeps the built-in 1
      {"SIGNALINFO", "ShowCurVal4", "0", nullptr, nullptr, 0},
      {"PLAYINFO", "ShowLabel", "65537", nullptr, &ViewerSettings::showLabel, 1},  // cut to 16 bits
  };
  // Each case starts from a fresh file, so the order of the cases does not matter.
  for (const AdjustCase& c : cases) {
    ViewerSettings s = ReadWithOnly(c.section, c.key, c.value);
    int32_t got = c.field32 ? s.*c.field32 : c.field16 ? s.*c.field16 : s.showCurVal[4];
    EXPECT_EQ(got, c.expected) << c.key << "=" << c.value;
  }
}

TEST_F(SettingsFiles, MaxChannelsRule) {
  // 32 and 33 sit on either side of the rule that turns small counts into 48. 65568 is 65536 + 32,
  // so it shows that the cut to 16 bits comes before the comparison.
  const struct {
    const char* value;
    uint16_t expected;
  } cases[] = {{"32", 48}, {"33", 33}, {"0", 48}, {"128", 128}, {"129", 128}, {"65535", 128}, {"65568", 48}};
  for (const auto& c : cases) {
    ViewerSettings s = ReadWithOnly("PLAYINFO", "MaxCh", c.value);
    EXPECT_EQ(s.maxCh, c.expected) << c.value;
    // The adjusted value replaces the one in the file: a MaxCh of 0 is read as 48 and stands as 48
    // after the save.
    WriteSettings(s, Paths());
    EXPECT_EQ(Get(ini_, "PLAYINFO", "MaxCh"), std::to_string(c.expected)) << "the exit writes the value in use";
  }
}

TEST_F(SettingsFiles, PositionListsAndLabels) {
  Set("POSCALINFO", "PosLevelN", "4");
  Set("POSCALINFO", "PosCenter", "10,20");
  // The three notations of the parser in one list: -1 is cut to 65535, 0x10 is 16, and 010 is
  // octal 8.
  Set("POSCALINFO", "PosWidth", "-1,0x10,010");
  Set("POSCALINFO", "PosLabel1", "Supine");
  Set("POSCALINFO", "PosLabel4", "Left");
  // With four levels the reader stops at PosLabel4, so the fifth label stays empty although the
  // key exists.
  Set("POSCALINFO", "PosLabel5", "beyond PosLevelN");
  Set("POSCALINFO", "PosLabel2", "a label of twenty ch");  // 20 characters: refused, not cut
  ViewerSettings s;
  ReadSettings(&s, Paths());
  EXPECT_EQ(s.posCenter[0], 10);
  EXPECT_EQ(s.posCenter[1], 20);
  EXPECT_EQ(s.posCenter[2], 0);
  EXPECT_EQ(s.posCenter[3], 0);
  EXPECT_EQ(s.posWidth[0], 65535);
  EXPECT_EQ(s.posWidth[1], 16);
  EXPECT_EQ(s.posWidth[2], 8);
  EXPECT_STREQ(s.posLabel[0], "Supine");
  EXPECT_STREQ(s.posLabel[1], "");
  EXPECT_STREQ(s.posLabel[3], "Left");
  EXPECT_STREQ(s.posLabel[4], "");
  // "10" is a valid number but only two characters long, which is the longest text that ReadList
  // still ignores.
  s = ReadWithOnly("POSCALINFO", "PosCenter", "10");  // two characters or fewer: ignored
  EXPECT_EQ(s.posCenter[0], 0);
}

// The runners read the default position table alone: the same values as the viewer's reader,
// the file untouched (the viewer's start-up count is not taken), and levels only where a band
// has a width (the factory table names four bands and nothing else).
TEST_F(SettingsFiles, PositionDefaultsAloneAndWhetherTheyHoldLevels) {
  // A count other than 0 makes both kinds of slip visible: a changed file, or a refCount that was
  // read when it should have stayed 0.
  Set("INITIAL", "RefCount", "7");
  Set("POSCALINFO", "PosLevelN", "2");
  Set("POSCALINFO", "PosCenter", "6,12,");
  Set("POSCALINFO", "PosWidth", "3,1,");
  Set("POSCALINFO", "PosLabel1", "Supine");
  Set("POSCALINFO", "PosLabel2", "Left");
  auto bytes = [this] {
    std::ifstream f(ini_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  };
  // The copy is taken and compared before ReadSettings runs, since that call raises RefCount and
  // changes the file.
  const std::string before = bytes();
  ViewerSettings alone, whole;
  ReadPositionDefaults(&alone, ini_.c_str());
  EXPECT_EQ(bytes(), before) << "the file is only read";
  ReadSettings(&whole, Paths());
  EXPECT_EQ(alone.posLevelN, 2);
  EXPECT_EQ(std::memcmp(alone.posCenter, whole.posCenter, sizeof alone.posCenter), 0);
  EXPECT_EQ(std::memcmp(alone.posWidth, whole.posWidth, sizeof alone.posWidth), 0);
  EXPECT_STREQ(alone.posLabel[1], "Left");
  EXPECT_EQ(alone.refCount, 0) << "nothing else is read";
  EXPECT_TRUE(PositionDefaultsHoldLevels(alone));
  fs::remove(ini_);
  // Seven levels with no PosWidth key: the level count alone must not be enough.
  Set("POSCALINFO", "PosLevelN", "7");
  ReadPositionDefaults(&alone, ini_.c_str());
  EXPECT_FALSE(PositionDefaultsHoldLevels(alone)) << "bands without widths";
  Set("POSCALINFO", "PosLevelN", "1");
  // The list is longer than two characters, so it is really read. The 5 lands in the second band
  // while PosLevelN is 1.
  Set("POSCALINFO", "PosWidth", "0,5,");
  ReadPositionDefaults(&alone, ini_.c_str());
  EXPECT_FALSE(PositionDefaultsHoldLevels(alone)) << "the width beyond the band count does not count";
}

TEST_F(SettingsFiles, OverLongPathsAreRefusedNotCut) {
  // A path field holds 260 bytes with its terminator, so 259 characters is the longest text that
  // fits and 260 is the first that is refused.
  std::string fits(259, 'p'), tooLong(260, 'p');
  Set("FILEINFO", "DataFile", fits.c_str());
  Set("FILEINFO", "ListPath2", tooLong.c_str());
  Set("INITIAL", "CSVFile", tooLong.c_str());
  // The title buffer has 128 bytes, so 128 characters leave no room for the terminator and the
  // title falls back to its empty default.
  Write(title_, "[TITLE]\r\nViewTitle=" + std::string(128, 't') + "\r\n");
  ViewerSettings s;
  ReadSettings(&s, Paths());
  EXPECT_EQ(std::string(s.dataFile), fits);
  EXPECT_STREQ(s.listPath[1], ".\\");
  EXPECT_STREQ(s.csvFile, "");
  EXPECT_STREQ(s.viewTitle, "");
  Write(title_, "[TITLE]\r\nViewTitle=Sleep Lab\r\n");
  ReadSettings(&s, Paths());
  EXPECT_STREQ(s.viewTitle, "Sleep Lab");
}

// Changes fields of each written form, saves, and reads into a second structure, so a value that
// survives must have passed through the files. Keys that are written but not read are checked in
// the file itself.
TEST_F(SettingsFiles, RoundTripOfEveryWrittenKey) {
  ViewerSettings s;
  ReadSettings(&s, Paths());
  s.fontSize = 3;
  s.layoutType = 1;
  s.viewHeight = 61;
  s.videoLinkDelay = -250;
  // In code page 932, 0x95 starts a two-byte character whose second byte, 0x5C, has the same code
  // as a backslash. The path must come back byte for byte.
  std::strcpy(s.csvFile, "C:\\out\\\x95\x5C.csv");
  s.intervalTime = 40;
  s.pageTime = 60;
  s.mag1 = 3;
  s.mag2 = 2;
  s.showFixScale = 1;
  s.fixScaleAmp = 75;
  // Type 20 is the highest bit of the mask, so this also checks the upper end of the per-type
  // loops.
  s.printScale[20] = 1;
  s.autoBase[7] = 2;
  // Type 2 has a key in the Polarity%i row only, and its default is 0, so the 1 read back must
  // come from the file.
  s.polarity[2] = 1;
  s.fnKeyEnable = 0;
  s.fn[2] = 30;
  s.voiceLevel = 90;
  std::strcpy(s.listPath[2], "D:\\PSG\\");
  s.selTmpPath = 8;
  WriteSettings(s, Paths());
  ViewerSettings back;
  ReadSettings(&back, Paths());
  EXPECT_EQ(back.fontSize, 3);
  EXPECT_EQ(back.layoutType, 1);
  EXPECT_EQ(back.viewHeight, 61);
  EXPECT_EQ(back.videoLinkDelay, -250);
  EXPECT_STREQ(back.csvFile, s.csvFile);
  EXPECT_EQ(back.intervalTime, 40);
  EXPECT_EQ(back.pageTime, back.epochTime) << "the page length starts at EpochTime, not PageTime";
  EXPECT_EQ(Get(ini_, "PLAYINFO", "PageTime"), "60");
  EXPECT_EQ(back.mag1, 3);
  EXPECT_EQ(back.mag2, 2);
  EXPECT_EQ(Get(ini_, "PLAYINFO", "ShowFixScale"), "1");
  EXPECT_EQ(back.showFixScale, 0) << "written only";
  EXPECT_EQ(back.fixScaleAmp, 75);
  EXPECT_EQ(back.printScale[20], 1);
  EXPECT_EQ(back.autoBase[7], 2);
  EXPECT_EQ(back.polarity[2], 1);
  EXPECT_EQ(back.fn[2], 30) << "written whatever FNKeyEnable holds";
  // The numbered keys are all written, even those never set, up to the last one.
  EXPECT_EQ(Get(keys_, "FNFUNCINFO", "FN12"), "0");
  EXPECT_EQ(back.voiceLevel, 90);
  EXPECT_STREQ(back.listPath[2], "D:\\PSG\\");
  EXPECT_EQ(back.selTmpPath, 8);
  // Keys that are only read are never written; PRGTITLE.INF is never written.
  EXPECT_EQ(Get(ini_, "INITIAL", "Reader"), "<missing>");
  EXPECT_EQ(Get(ini_, "PLAYINFO", "MontShowA"), "<missing>");
  EXPECT_EQ(Get(ini_, "SIGNALINFO", "AmpGridVal4"), "<missing>");
  // Type 3 is in neither mask, so it gets no key although the polarity array has an element for
  // it.
  EXPECT_EQ(Get(ini_, "SIGNALINFO", "Polarity3"), "<missing>");
  EXPECT_FALSE(fs::exists(title_));
  // FontSize and LayoutType are written unsigned.
  s.fontSize = -1;
  WriteSettings(s, Paths());
  EXPECT_EQ(Get(ini_, "INITIAL", "FontSize"), "65535");
}

// Each file step of the save failed in turn: the writer answers false and both files it
// writes (SOMNARA.INI and VIEWFKEY.INF) stay byte for byte; the save that fails nothing
// writes the new values.
TEST_F(SettingsFiles, FailedSaveLeavesBothFiles) {
  // Reader and PageTime are there beside the changed key: Reader is never written by the settings,
  // so it shows whether a save keeps the keys it does not own.
  Write(ini_, "[INITIAL]\r\nFontSize=2\r\nReader=3\r\n[PLAYINFO]\r\nPageTime=30\r\n");
  Write(keys_, "[FNFUNCINFO]\r\nFN3=7\r\n");
  const auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  ViewerSettings s;
  ReadSettings(&s, Paths());  // writes RefCount
  // Taken after the read, because the read has just added RefCount. An earlier copy would differ
  // from the file even if each failed save left it alone.
  const std::string iniBefore = bytes(ini_), keysBefore = bytes(keys_);
  s.fontSize = 3;
  s.fn[2] = 30;
  int steps = 0;
  // The first function is the operation under test and the second is called with the step number
  // and the answer of a failed run. The value returned is that of the save in which nothing fails.
  const bool saved = plat::WithEachFileStepFailed(
      [&] { return WriteSettings(s, Paths()); },
      [&](int n, bool answer) {
        EXPECT_FALSE(answer) << "step " << n;
        EXPECT_EQ(bytes(ini_), iniBefore) << "step " << n;
        EXPECT_EQ(bytes(keys_), keysBefore) << "step " << n;
      },
      &steps);
  EXPECT_TRUE(saved);
  // Guards the test itself: if few or no steps were made to fail, the checks above would hardly
  // run and would still pass.
  EXPECT_GE(steps, 8);
  // The disk full from each step on: putting the first file back must need no space.
  Write(ini_, iniBefore);
  // The successful save above has replaced both files, so the old contents are put back before the
  // second round compares against them.
  Write(keys_, keysBefore);
  const bool savedFull = plat::WithDiskFullFromEachStep(
      [&] { return WriteSettings(s, Paths()); },
      [&](int n, bool answer) {
        EXPECT_FALSE(answer) << "disk full from step " << n;
        EXPECT_EQ(bytes(ini_), iniBefore) << "disk full from step " << n;
        EXPECT_EQ(bytes(keys_), keysBefore) << "disk full from step " << n;
      });
  EXPECT_TRUE(savedFull);
  // Neither temporaries nor second names of the old files stay behind.
  for (const auto& entry : fs::directory_iterator(fs::path(ini_).parent_path()))
    EXPECT_NE(entry.path().filename().string().rfind("~sv", 0), 0u) << entry.path();
  EXPECT_EQ(Get(ini_, "INITIAL", "FontSize"), "3");
  // Reader still has the value from the hand-written file, so a save merges its keys into the file
  // and does not replace the file with its own keys alone.
  EXPECT_EQ(Get(ini_, "INITIAL", "Reader"), "3");
  EXPECT_EQ(Get(keys_, "FNFUNCINFO", "FN3"), "30");
  EXPECT_FALSE(fs::exists(title_));
}

TEST_F(SettingsFiles, SignalKeysAreWrittenTypeByType) {
  ViewerSettings s;
  // The defaults are enough here, since only the order of the keys is checked and not their
  // values.
  SettingsDefaults(&s);
  WriteSettings(s, Paths());
  std::ifstream in(ini_, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The equals sign is part of each search text, so "Polarity2=" cannot match Polarity20.
  size_t a = text.find("PrintScale4="), b = text.find("Polarity4="), c = text.find("PrintScale5=");
  size_t d = text.find("Polarity20="), e = text.find("Polarity1="), f = text.find("Polarity2=");
  ASSERT_NE(a, std::string::npos);
  // PrintScale%i is the first written per-type row and Polarity%i the last. Having both for type 4
  // ahead of PrintScale5 shows that one type is finished before the next begins.
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  // Types 1 and 2 follow type 20, as in the writer's own type order.
  EXPECT_LT(d, e);
  EXPECT_LT(e, f);
}

TEST(ParseIntList, Cases) {
  int32_t out[8];
  // The third number ends at the terminator and is still counted, and the slots after it are set
  // to 0.
  EXPECT_EQ(ParseIntList(out, "10,20,30", 8, 8), 3);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[2], 30);
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(ParseIntList(out, "0x10,010,-5", 11, 8), 3);
  EXPECT_EQ(out[0], 16);
  EXPECT_EQ(out[1], 8);
  EXPECT_EQ(out[2], -5);
  EXPECT_EQ(ParseIntList(out, "1,2,3", 5, 2), 2);
  EXPECT_EQ(out[1], 2);
  // A marker value: a text of one character must return before the output is cleared, so the 77
  // has to remain.
  out[0] = 77;
  EXPECT_EQ(ParseIntList(out, "5", 1, 8), 0);
  EXPECT_EQ(out[0], 77);
  int32_t v;
  // The comma is part of the count, so the next token starts right after it. Without a comma the
  // answer is 0, yet the value is stored.
  EXPECT_EQ(ParseIntToken("12,", &v), 3);
  EXPECT_EQ(v, 12);
  EXPECT_EQ(ParseIntToken("12", &v), 0);
  // Of 25 digits only the 20 that fit the token buffer are consumed.
  EXPECT_EQ(ParseIntToken(std::string(25, '1').c_str(), &v), 20);
}

// The caller's capacity bounds both the values written and the count, whatever the text holds.
TEST(ParseIntList, StopsAtTheCallersCapacity) {
  // Filled with -1 because the parser clears slots to 0, so a slot cleared beyond the capacity
  // would show as well as one written with a value.
  int32_t out[6] = {-1, -1, -1, -1, -1, -1};
  EXPECT_EQ(ParseIntList(out, "7,8,9,10,11,12", 14, 3), 3);
  EXPECT_EQ(out[2], 9);
  EXPECT_EQ(out[3], -1) << "beyond the capacity";
  EXPECT_EQ(ParseIntList(out, "7,8", 3, 0), 0);
  EXPECT_EQ(ParseIntList(out, "7,8", 3, -4), 0);
  // A token of more than 20 characters reads its rest as the next value, still within n.
  const std::string longToken = std::string(22, '1') + ",5";
  // The first token takes 20 of the 22 digits, the second takes the remaining 11 up to the comma,
  // and the 5 is left unread because n is 2.
  EXPECT_EQ(ParseIntList(out, longToken.c_str(), static_cast<int32_t>(longToken.size()), 2), 2);
  EXPECT_EQ(out[1], 11);
  EXPECT_EQ(out[3], -1);
}

}  // namespace
}  // namespace somnara
