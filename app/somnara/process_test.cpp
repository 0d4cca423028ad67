// SOMNARA.exe as a process in a program folder of the test's own: the factory copies at
// start-up, the settings written at exit and the second-start decision with two processes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/somnara/testing/viewer_testing.h"

namespace somnara {
namespace {

using testing::FileThere;
using testing::IniText;
using testing::ProgramFolder;
using testing::ViewerProcess;
using testing::ViewerWindows;

TEST(ViewerProcessStart, MissingFilesComeBackFromDefaultButTheTitleFileDoesNot) {
  ProgramFolder folder("start", true);
  ASSERT_TRUE(FileThere(folder.Path() + "\\SOMNARA.exe"));
  ASSERT_TRUE(FileThere(folder.Cond("DEFAULT\\VIEWFKEY.INF")));
  // A settings file of the user's stays as it is; the missing ones come from the factory.
  ASSERT_TRUE(CopyFileA(folder.Cond("DEFAULT\\SOMNARA.INI").c_str(), folder.Cond("SOMNARA.INI").c_str(), FALSE));
  WritePrivateProfileStringA("INITIAL", "Language", "0", folder.Cond("SOMNARA.INI").c_str());
  WritePrivateProfileStringA("INITIAL", "RefCount", "41", folder.Cond("SOMNARA.INI").c_str());
  ASSERT_FALSE(FileThere(folder.Cond("VIEWFKEY.INF")));
  ViewerProcess viewer;
  ASSERT_TRUE(viewer.Start(folder.Path(), ""));
  HWND w = viewer.MainWindow();
  ASSERT_NE(w, nullptr);
  for (const char* f : {"VIEWFKEY.INF", "PATIENT.INF", "SOMNARA.INF", "DBINFO.INF"})
    EXPECT_TRUE(FileThere(folder.Cond(f))) << f;
  EXPECT_FALSE(FileThere(folder.Cond("PRGTITLE.INF")));
  char text[64];
  GetWindowTextA(GetDlgItem(w, 1109), text, sizeof text);
  EXPECT_STREQ(text, "Exit") << "Language 0 of the user's file";
  EXPECT_EQ(IniText(folder.Cond("SOMNARA.INI"), "INITIAL", "RefCount"), "42");
  // Exit writes the settings back; the title file is still not made.
  WritePrivateProfileStringA("PLAYINFO", "PageTime", "999", folder.Cond("SOMNARA.INI").c_str());
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, folder.Cond("SOMNARA.INI").c_str());
  PostMessageA(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(viewer.Wait(), 0);
  EXPECT_EQ(IniText(folder.Cond("SOMNARA.INI"), "PLAYINFO", "PageTime"), "20");
  EXPECT_FALSE(FileThere(folder.Cond("PRGTITLE.INF")));
}

// A second start: path longer than 4 characters, DoubleExe, neither.
TEST(ViewerProcessStart, SecondStartDecisionTable) {
  ProgramFolder folder("second", true);
  ASSERT_TRUE(CopyFileA(folder.Cond("DEFAULT\\SOMNARA.INI").c_str(), folder.Cond("SOMNARA.INI").c_str(), FALSE));
  const std::string ini = folder.Cond("SOMNARA.INI");
  struct Case {
    const char* arguments;
    const char* doubleExe;
    bool secondRuns;       // a second viewer starts beside the first
    const char* fileShown; // the running viewer's file-name field afterwards ("" unchanged)
  } const cases[] = {
      {"\"C:\\PSG data\\night1.DAT\"", "0", false, "night1.DAT"},
      {"C:\\night2.DAT", "1", false, "night2.DAT"},
      {"", "1", false, ""},
      {"a.DA", "1", false, ""},
      {"", "0", true, ""},
      {"a.DA", "0", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("[") + c.arguments + "] DoubleExe " + c.doubleExe);
    WritePrivateProfileStringA("INITIAL", "DoubleExe", c.doubleExe, ini.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());
    ViewerProcess first;
    ASSERT_TRUE(first.Start(folder.Path(), ""));
    HWND w = first.MainWindow();
    ASSERT_NE(w, nullptr);
    ViewerProcess second;
    ASSERT_TRUE(second.Start(folder.Path(), c.arguments));
    if (c.secondRuns) {
      EXPECT_NE(second.MainWindow(), nullptr);
      EXPECT_EQ(ViewerWindows().size(), 2u);
      second.Close();
    } else {
      EXPECT_EQ(second.Wait(), 0) << "the second start ends";
      EXPECT_EQ(ViewerWindows().size(), 1u);
    }
    if (c.fileShown[0]) {
      char text[MAX_PATH] = "";
      for (int i = 0; i < 100 && std::string(text) != c.fileShown; ++i) {
        Sleep(50);
        GetWindowTextA(GetDlgItem(w, 1103), text, sizeof text);
      }
      EXPECT_STREQ(text, c.fileShown) << "the running viewer took the path";
    }
    first.Close();
    EXPECT_EQ(first.Wait(), 0);
  }
}

}  // namespace
}  // namespace somnara
