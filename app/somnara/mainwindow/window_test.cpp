// The main window inside this test's process, with the viewer's resources linked in and a
// program folder of the test's own.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/somnara/viewer.h"
#include "app/somnara/testing/viewer_picture.h"
#include "app/somnara/testing/viewer_testing.h"
#include "brainwatch.h"
#include "paneutil.h"

namespace somnara {
namespace {

using testing::GdiObjects;
using testing::IniText;
using testing::ProgramFolder;
using testing::Pump;
using testing::UserWindows;

class MainWindow : public ::testing::Test {
 protected:
  MainWindow() : folder_("window", false) {}
  // Starts the main window as the viewer does, in the language given.
  HWND Open(int language) {
    HWND w = testing::OpenMainWindow(folder_.Path(), language);
    EXPECT_NE(w, nullptr);
    return w;
  }
  void Close(HWND w) {
    DestroyWindow(w);
    Pump(50);
  }
  ProgramFolder folder_;
};

TEST_F(MainWindow, EveryChildIdAndObjectsBackAfterDestroy) {
  const int ids[] = {1011, 1020, 1021, 1149, 1150, 1151, 1152, 1153, 1154, 1155, 1156, 1161, 1160, 1162, 1163, 1164,
                     1165, 1166, 1100, 1101, 1102, 1103, 1104, 1105, 1109, 1022, 1121, 1122, 1123};
  // A first window makes the shared fonts and classes that live as long as the process.
  Close(Open(1));
  const int gdi = GdiObjects(), user = UserWindows();
  for (int round = 0; round < 2; ++round) {
    HWND w = Open(1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(GetWindowLongPtrA(w, GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    EXPECT_TRUE(IsZoomed(w));
    for (int id : ids) EXPECT_NE(GetDlgItem(w, id), nullptr) << id;
    EXPECT_NE(GetDlgItem(GetDlgItem(w, 1011), 1012), nullptr) << "message field of the status bar";
    char cls[64];
    GetClassNameA(GetDlgItem(w, 1022), cls, sizeof cls);
    EXPECT_STREQ(cls, BRAINWATCH_CLASS);
    EXPECT_EQ(GetWindowLongPtrA(GetDlgItem(w, 1022), GWL_STYLE) & 0x201, 0x201);
    char text[64];
    GetWindowTextA(GetDlgItem(w, 1101), text, sizeof text);
    EXPECT_STREQ(text, "開く");
    GetWindowTextA(GetDlgItem(w, 1166), text, sizeof text);
    EXPECT_STREQ(text, "  1/1 ");
    GetWindowTextA(w, text, sizeof text);
    EXPECT_STREQ(text, "Marlix");
    EXPECT_EQ(TheViewer().startupPanel, nullptr) << "closed by the start-up continuation";
    EXPECT_GT(GdiObjects(), gdi);
    Close(w);
    EXPECT_EQ(GdiObjects(), gdi) << "round " << round;
    EXPECT_EQ(UserWindows(), user) << "round " << round;
  }
}

TEST_F(MainWindow, EnglishResourcesAndButtonTexts) {
  HWND w = Open(0);
  ASSERT_NE(w, nullptr);
  char text[64];
  GetMenuStringA(GetMenu(w), 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&File");
  GetWindowTextA(GetDlgItem(w, 1109), text, sizeof text);
  EXPECT_STREQ(text, "Exit");
  GetWindowTextA(GetDlgItem(w, 1122), text, sizeof text);
  EXPECT_STREQ(text, "Montage");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, 1122))) << "no recording open";
  Close(w);
  w = Open(2);  // any non-zero language is Japanese
  GetMenuStringA(GetMenu(w), 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "ファイル(&F)");
  Close(w);
}

TEST_F(MainWindow, MenuStateWhenAMenuDropsDown) {
  HWND w = Open(0);
  ASSERT_NE(w, nullptr);
  HMENU file = GetSubMenu(GetMenu(w), 0);
  SendMessageA(w, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
  auto grey = [&](UINT id) { return (GetMenuState(GetMenu(w), id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
  auto checked = [&](UINT id) { return (GetMenuState(GetMenu(w), id, MF_BYCOMMAND) & MF_CHECKED) != 0; };
  EXPECT_FALSE(grey(4002));
  EXPECT_FALSE(grey(4330));
  EXPECT_FALSE(grey(4041));
  EXPECT_TRUE(grey(4302)) << "no recording";
  EXPECT_FALSE(grey(4301)) << "opening needs no recording";
  EXPECT_TRUE(grey(4317));
  EXPECT_TRUE(grey(4313));
  EXPECT_TRUE(grey(4554));
  EXPECT_TRUE(checked(4326));
  EXPECT_FALSE(checked(4327));
  EXPECT_TRUE(checked(4322)) << "IntervalTime 10";
  EXPECT_TRUE(checked(4202)) << "FontSize 1";
  // The About box through the window-utility library (a scripted answer: no dialog waits).
  PaneUtilQueueDialogAnswer(-1);
  PaneUtilQueueDialogAnswer(IDOK);
  SendMessageA(w, WM_COMMAND, 4041, 0);
  EXPECT_EQ(PaneUtilQueueDialogAnswer(-1), 0) << "the About box took the answer";
  Close(w);
}

TEST_F(MainWindow, HandedOverPathIsKeptAndOverLongOnesRefused) {
  HWND w = Open(1);
  ASSERT_NE(w, nullptr);
  const char path[] = "C:\\PSG\\\x95\x5C\\night.DAT";
  COPYDATASTRUCT cd{kCopyDataStartupPath, sizeof path, const_cast<char*>(path)};
  EXPECT_EQ(SendMessageA(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cd)), TRUE);
  Pump(100);
  EXPECT_STREQ(TheViewer().startupPath, path);
  char text[64];
  GetWindowTextA(GetDlgItem(w, 1103), text, sizeof text);
  EXPECT_STREQ(text, "night.DAT");
  std::string tooLong(kStartupPathSize, 'p');
  COPYDATASTRUCT big{kCopyDataStartupPath, static_cast<DWORD>(tooLong.size() + 1), tooLong.data()};
  EXPECT_EQ(SendMessageA(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&big)), FALSE);
  char unterminated[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  COPYDATASTRUCT raw{kCopyDataStartupPath, sizeof unterminated, unterminated};
  EXPECT_EQ(SendMessageA(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&raw)), FALSE);
  COPYDATASTRUCT other{7, sizeof path, const_cast<char*>(path)};
  EXPECT_EQ(SendMessageA(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&other)), FALSE);
  EXPECT_STREQ(TheViewer().startupPath, path);
  // The file list's choice takes the same road; an empty choice does nothing.
  PlateRecord* rec = reinterpret_cast<PlateRecord*>(GetWindowLongPtrA(w, 0));
  ASSERT_NE(rec, nullptr);
  ARCHIVISTSetTextInfo(rec->db, DBT_SELECTED, 0, "");
  SendMessageA(w, VWM_DBNOTIFY, MAKEWPARAM(0, DBWN_OPENFILE), 0);
  GetWindowTextA(GetDlgItem(w, 1103), text, sizeof text);
  EXPECT_STREQ(text, "night.DAT");
  ARCHIVISTSetTextInfo(rec->db, DBT_SELECTED, 0, "D:\\data\\listed.DAT");
  SendMessageA(w, VWM_DBNOTIFY, MAKEWPARAM(0, DBWN_OPENFILE), 0);
  GetWindowTextA(GetDlgItem(w, 1103), text, sizeof text);
  EXPECT_STREQ(text, "listed.DAT");
  SendMessageA(w, VWM_DBNOTIFY, MAKEWPARAM(0, DBWN_SHOWN), 0);
  EXPECT_EQ(IsDlgButtonChecked(w, 1100), BST_CHECKED);
  SendMessageA(w, VWM_DBNOTIFY, MAKEWPARAM(0, DBWN_HIDDEN), 0);
  EXPECT_EQ(IsDlgButtonChecked(w, 1100), BST_UNCHECKED);
  Close(w);
}

TEST_F(MainWindow, ExitWritesSettingsBack) {
  HWND w = Open(1);
  ASSERT_NE(w, nullptr);
  const std::string ini = TheViewer().paths.ini;
  EXPECT_EQ(IniText(ini, "INITIAL", "RefCount"), "1");
  // Changes made to the file while the viewer runs are overwritten by the values in use.
  WritePrivateProfileStringA("PLAYINFO", "PageTime", "999", ini.c_str());
  WritePrivateProfileStringA("PLAYINFO", "FixScaleTime", "1", ini.c_str());
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());
  Close(w);
  EXPECT_EQ(IniText(ini, "PLAYINFO", "PageTime"), "20");
  EXPECT_EQ(IniText(ini, "PLAYINFO", "FixScaleTime"), "500");
  EXPECT_EQ(IniText(ini, "FILEINFO", "ListPath1"), ".\\");
  EXPECT_EQ(IniText(TheViewer().paths.fnKeys, "FNFUNCINFO", "FN12"), "0");
  EXPECT_FALSE(testing::FileThere(TheViewer().paths.title));
}

TEST_F(MainWindow, EditionWithoutStartupPanelStillTakesTheCommandLinePath) {
  HINSTANCE inst = GetModuleHandleA(nullptr);
  ASSERT_TRUE(PrepareFoldersAt(inst, folder_.Path().c_str()));
  WritePrivateProfileStringA("INITIAL", "ViewerType", "3", TheViewer().paths.ini);
  std::strcpy(TheViewer().startupPath, "C:\\PSG\\third.DAT");
  HWND w = Open(0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(TheViewer().startupPanel, nullptr);
  char text[64];
  GetWindowTextA(GetDlgItem(w, 1103), text, sizeof text);
  EXPECT_STREQ(text, "third.DAT");
  Close(w);
  WritePrivateProfileStringA("INITIAL", "ViewerType", "0", TheViewer().paths.ini);
  TheViewer().startupPath[0] = 0;
}

// Pictures for a look by eye: the main window maximised in both languages.
TEST_F(MainWindow, PicturesInBothLanguages) {
  for (int language : {1, 0}) {
    std::strcpy(TheViewer().startupPath, "demo-night.DAT");
    HWND w = Open(language);
    ASSERT_NE(w, nullptr);
    // The command line's recording opens after the window shows and its first page follows:
    // the picture waits (bounded) until the page number field has left its empty "000".
    char page[16] = "000";
    for (int i = 0; i < 200 && std::strcmp(page, "000") == 0; ++i) {
      Pump(50);
      GetWindowTextA(GetDlgItem(w, 1150), page, sizeof page);
    }
    EXPECT_STRNE(page, "000") << "the first page never came";
    Pump(200);
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    std::string out = std::string("screenshots/somnara-main-window-") + (language ? "JP" : "EG") + ".png";
    EXPECT_TRUE(WriteWindowPicture(w, out, false)) << out;
    Close(w);
  }
}

}  // namespace
}  // namespace somnara
