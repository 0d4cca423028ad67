// The instance's section of DBINFO.INF: defaults, the keys it reads and what it writes back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/inifile.h"
#include "platform/seams.h"
#include "settings.h"

namespace fs = std::filesystem;

namespace {

// A fixed year makes the default list folder predictable: C:\PSGF2031\.
plat::LocalTime FixedClock() { return {2031, 5, 6, 7, 8, 9, 0}; }

// Gives each test its own folder, named after the test, and an instance whose settings path points
// to a DBINFO.INF that does not exist until something writes it.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("archivist-settings-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted run may have left; an old DBINFO.INF would spoil the tests that
    // expect no file.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ini_ = (dir_ / "DBINFO.INF").string();
    plat::SetClockSource(FixedClock);
    info_ = Make(ini_);
  }
  void TearDown() override {
    // The clock source is shared by the whole process, so it must not stay set for later tests.
    plat::SetClockSource(nullptr);
    delete info_;
    fs::remove_all(dir_);
  }
  // Everything but the settings path starts at zero. The caller owns the result and must delete
  // it.
  static archivist::DBaseInfo* Make(const std::string& path) {
    auto* info = new archivist::DBaseInfo{};
    std::snprintf(info->iniPath, sizeof info->iniPath, "%s", path.c_str());
    return info;
  }
  // Binary mode keeps the "\r\n" pairs as given. The temporary stream closes at the end of the
  // statement, so the text is in the file before the next read.
  void WriteIni(const std::string& text) { std::ofstream(ini_, std::ios::binary) << text; }
  // Reads the file directly, past the instance; the default "(missing)" tells an absent key from
  // an empty value.
  std::string Key(const char* key) {
    char out[300];
    plat::IniGetString(ARCHIVIST_SECTION, key, "(missing)", out, sizeof out, ini_.c_str());
    return out;
  }
  fs::path dir_;
  std::string ini_;
  archivist::DBaseInfo* info_ = nullptr;
};

TEST_F(Settings, MissingFileGivesTheDefaults) {
  archivist::Placement p = archivist::LoadSettings(*info_);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::string(info_->buttonLabels[i]), std::to_string(i + 1));
  EXPECT_STREQ(info_->exportPath, "");
  EXPECT_STREQ(info_->listFolder, "C:\\PSGF2031\\");
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  EXPECT_EQ(p.width, 0);
  EXPECT_EQ(p.height, 0);
  EXPECT_FALSE(fs::exists(ini_));  // reading writes nothing
}

TEST_F(Settings, KeysAreReadWithTheirLimits) {
  // PathName2 is left out so that its default shows beside the keys that are set, and PathName3
  // has 20 characters to pass the limit of 16.
  WriteIni("[ARCHIVIST]\r\nPathName1=Ward A\r\nPathName3=ABCDEFGHIJKLMNOPQRST\r\n"
           "ExportPath=E:\\OUT\\\r\nPosX=-20\r\nPosY=30\r\nWidth=640\r\nHeight=480\r\n");
  struct Case {
    const char* psgf;
    const char* want;
  } const cases[] = {
      {"D:\\PSGF\\", "D:\\PSGF\\"},
      {"D:", "C:\\PSGF2031\\"},     // shorter than 3 characters
      {"D:\\", "D:\\"},
  };
  for (const auto& c : cases) {
    // Only this key changes between rounds. The other checks are repeated to show that rewriting
    // one key leaves the rest of the section as it was.
    plat::IniWriteString(ARCHIVIST_SECTION, "PSGFPath", c.psgf, ini_.c_str());
    archivist::Placement p = archivist::LoadSettings(*info_);
    EXPECT_STREQ(info_->listFolder, c.want);
    EXPECT_STREQ(info_->buttonLabels[0], "Ward A");
    EXPECT_STREQ(info_->buttonLabels[1], "2");
    EXPECT_STREQ(info_->buttonLabels[2], "ABCDEFGHIJKLMNOP");  // 16 characters
    EXPECT_STREQ(info_->exportPath, "E:\\OUT\\");
    EXPECT_EQ(p.x, -20);
    EXPECT_EQ(p.y, 30);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 480);
  }
}

TEST_F(Settings, WritesRoundTripThroughTheFile) {
  ASSERT_TRUE(archivist::SavePlacement(*info_, {12, -3, 800, 600}));
  ASSERT_TRUE(archivist::SaveButtonLabel(*info_, 2, "Sleep lab 2"));
  ASSERT_TRUE(archivist::SaveExportPath(*info_, "F:\\EXPORT"));
  ASSERT_TRUE(archivist::SaveListFolder(*info_, "G:\\PSGF2030\\"));
  EXPECT_EQ(Key("PosX"), "12");
  EXPECT_EQ(Key("PosY"), "-3");
  EXPECT_EQ(Key("Width"), "800");
  EXPECT_EQ(Key("Height"), "600");
  EXPECT_EQ(Key("PathName2"), "Sleep la");  // 8 characters written
  EXPECT_EQ(Key("ExportPath"), "F:\\EXPORT\\");
  EXPECT_EQ(Key("PSGFPath"), "G:\\PSGF2030\\");

  // The second instance shares nothing with the first but the path, so the values it loads can
  // only have come from the file.
  auto* again = Make(ini_);
  archivist::Placement p = archivist::LoadSettings(*again);
  EXPECT_EQ(p.x, 12);
  EXPECT_EQ(p.y, -3);
  EXPECT_EQ(p.width, 800);
  EXPECT_EQ(p.height, 600);
  EXPECT_STREQ(again->buttonLabels[1], "Sleep la");
  EXPECT_STREQ(again->exportPath, "F:\\EXPORT\\");
  EXPECT_STREQ(again->listFolder, "G:\\PSGF2030\\");
  delete again;
}

// The limit counts the added separator: 258 characters plus "\" make 259 and fit, while 259
// without a separator would need 260 and are refused.
TEST_F(Settings, ExportFolderKeepsOneTrailingSeparatorAndIsNeverCut) {
  struct Case {
    std::string folder;
    bool ok;
    std::string stored;
  } const cases[] = {
      {"F:\\A\\", true, "F:\\A\\"},
      {"F:\\\x95\x5C", true, "F:\\\x95\x5C\\"},  // a trail byte 0x5C is not a separator
      {std::string(258, 'a'), true, std::string(258, 'a') + "\\"},
      {std::string(259, 'a'), false, ""},
  };
  for (const auto& c : cases) {
    // Emptied before each case, so that the refused folder's expected "" proves the field was not
    // touched.
    info_->exportPath[0] = 0;
    EXPECT_EQ(archivist::SaveExportPath(*info_, c.folder.c_str()), c.ok);
    EXPECT_EQ(std::string(info_->exportPath), c.stored);
  }
}

TEST_F(Settings, NothingIsReadOrWrittenWithoutAPath) {
  archivist::DBaseInfo none{};
  // "kept" differs from the default label "1", so a load that went ahead would show.
  std::strcpy(none.buttonLabels[0], "kept");
  archivist::LoadSettings(none);
  EXPECT_STREQ(none.buttonLabels[0], "kept");
  // Even the default with the year is not filled in, because the load returns before it.
  EXPECT_STREQ(none.listFolder, "");
  EXPECT_FALSE(archivist::SavePlacement(none, {1, 2, 3, 4}));
  EXPECT_FALSE(archivist::SaveButtonLabel(none, 1, "x"));
  // This instance does have a path, so the refusal comes from the button number alone; the check
  // below shows that no file was created on the way.
  EXPECT_FALSE(archivist::SaveButtonLabel(*info_, 5, "x"));
  EXPECT_FALSE(fs::exists(ini_));
}

#ifdef ARCHIVIST_FACTORY_DBINFO
// The factory file that start-up copies into COND holds every key at its default.
TEST(FactorySettings, DbinfoHoldsTheDefaults) {
  plat::SetClockSource(FixedClock);
  archivist::DBaseInfo info{};
  std::snprintf(info.iniPath, sizeof info.iniPath, "%s", ARCHIVIST_FACTORY_DBINFO);
  char sections[64];
  // A null section asks for the section names. The comparison after it stops at the first null
  // character, so it checks the first name.
  ASSERT_GT(plat::IniGetString(nullptr, nullptr, "", sections, sizeof sections, info.iniPath), 0u);
  EXPECT_STREQ(sections, ARCHIVIST_SECTION);
  archivist::Placement p = archivist::LoadSettings(info);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::string(info.buttonLabels[i]), std::to_string(i + 1));
  EXPECT_STREQ(info.exportPath, "");
  EXPECT_STREQ(info.listFolder, "C:\\PSGF2031\\");
  // The OR is 0 only if all four values are 0; in a sum, -5 and 5 would cancel out.
  EXPECT_EQ(p.x | p.y | p.width | p.height, 0);
  plat::SetClockSource(nullptr);
}
#endif

}  // namespace
