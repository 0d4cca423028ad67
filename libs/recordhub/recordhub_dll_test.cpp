// RECORDHUB.dll under Wine: the exports over the real libraries, the window classes it
// registers when it loads, and the creator dialog driven by messages.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "creator_dialog.h"
#include "platform/file.h"
#include "recordhub.h"

namespace {

TEST(RecordHubDll, VersionAndDefaults) {
  EXPECT_EQ(RECORDHUBGetVersion(), 100);
  EXPECT_EQ(RECORDHUBGetVersion(), 100);  // binding again changes nothing
  HRECORDHUB h = RECORDHUBCreateInfo(nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_CHANNEL_SLOTS, 0), 32);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_READ_ONLY, 0), 1);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_PRELOAD_SECONDS, 0), 1);
  EXPECT_EQ(RECORDHUBDeleteInfo(h), nullptr);
  // The live instance answered 1 for this item above, so 0 shows that the deleted handle is
  // refused and no longer reaches its record.
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_READ_ONLY, 0), 0);  // dead now
}

// The file holds whole units and the items hold tenths, so "30" reads as 300 and "3500" as 35000.
// On the way back 500 is written as "50".
TEST(RecordHubDll, BaseSettingsThroughWin32Profiles) {
  char dir[MAX_PATH];
  // The path must be absolute, because the Win32 profile functions look for a bare file name in
  // the Windows directory.
  GetCurrentDirectoryA(sizeof dir, dir);
  std::string path = std::string(dir) + "\\rh_dll_base.inf";
  DeleteFileA(path.c_str());
  WritePrivateProfileStringA("Signal4", "LFF", "30", path.c_str());
  WritePrivateProfileStringA("Signal4", "HFF", "3500", path.c_str());
  HRECORDHUB h = RECORDHUBCreateInfo(path.c_str());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_TYPE_LOWCUT, 4), 300);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_TYPE_HIGHCUT, 4), 35000);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_PRELOAD_SECONDS, 0), 2);
  RECORDHUBSetInfo(h, RHINFO_TYPE_LOWCUT, 4, 500);
  // With a null path the save goes to the file the instance was created with.
  EXPECT_EQ(RECORDHUBSaveBaseInfo(h, nullptr), 1);
  char text[32];
  GetPrivateProfileStringA("Signal4", "LFF", "", text, sizeof text, path.c_str());
  EXPECT_STREQ(text, "50");
  // The file had no Signal16 section, so this label comes from the defaults and reaches the file
  // through the save.
  GetPrivateProfileStringA("Signal16", "Label", "", text, sizeof text, path.c_str());
  EXPECT_STREQ(text, "Analysis");
  RECORDHUBDeleteInfo(h);
}

TEST(RecordHubDll, UnopenableFilesLeaveTheInstanceClosed) {
  HRECORDHUB h = RECORDHUBCreateInfo(nullptr);
  {
    // The block closes the junk file before the library tries to open it. The 15 bytes are the
    // text without its terminator.
    plat::File f;
    ASSERT_TRUE(f.Open("rh_dll_junk.dat", plat::OpenMode::Create));
    ASSERT_TRUE(f.Write("not a recording", 15));
  }
  EXPECT_EQ(RECORDHUBOpenPSGFile(h, "rh_dll_absent.dat"), 0);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_OPEN_MODE, 0), 0);
  EXPECT_EQ(RECORDHUBOpenPSGFile(h, "rh_dll_junk.dat"), 0);
  RECORDHUBClosePSGFile(h);  // releases whatever a refused header left open
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_OPEN_MODE, 0), 0);
  EXPECT_EQ(RECORDHUBGetFileHandle(h), nullptr);
  EXPECT_EQ(RECORDHUBClosePSGFile(h), 0);
  RECORDHUBDeleteInfo(h);
}

TEST(RecordHubDll, LaterExportsRefuseCleanly) {
  HRECORDHUB h = RECORDHUBCreateInfo(nullptr);
  // The outputs start as "x" and 5, so the checks below can tell a cleared output from an
  // untouched one.
  char text[64] = "x";
  int32_t code = 5;
  EXPECT_EQ(RECORDHUBGetChText(h, 1, 0, text), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(RECORDHUBGetEventInfo(h, 0, &code, text), 0);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(RECORDHUBGetPointToTime(h, 0, nullptr), -1);
  EXPECT_EQ(RECORDHUBFindManualEventID(h, 0, 0), -2);
  EXPECT_EQ(RECORDHUBSetWaveMarkInfo(h, 0, 0, nullptr), -1);
  RECORDHUBDeleteInfo(h);
}

TEST(RecordHubDll, TableClassesAreRegistered) {
  // No RECORDHUB export is called in this test, so the classes found here can only come from
  // loading the DLL.
  HMODULE module = GetModuleHandleA("RECORDHUB.dll");
  ASSERT_NE(module, nullptr);
  for (const char* name : {RECORDHUB_TABLE_CLASS, RECORDHUB_CALTABLE_CLASS, RECORDHUB_EVENTTABLE_CLASS}) {
    WNDCLASSA wc{};
    ASSERT_TRUE(GetClassInfoA(module, name, &wc)) << name;
    EXPECT_EQ(wc.cbWndExtra, 32) << name;  // three pointer-wide longs and a flag word
    EXPECT_TRUE(wc.style & CS_GLOBALCLASS) << name;
    EXPECT_TRUE(wc.style & CS_DBLCLKS) << name;
  }
}

// The creator dialog, run modeless so that the test drives it by messages.
struct Dialog {
  // The dialog procedure receives the address of this member, so a Dialog must stay in place while
  // its window exists.
  recordhub::CreatorDialogState state;
  HWND window;
  explicit Dialog(uint16_t code) : state{code, code, false, 0, false} {
    window = CreateDialogParamA(GetModuleHandleA(nullptr), "EDFSELSETUP", nullptr, recordhub::CreatorDialogProc,
                                reinterpret_cast<LPARAM>(&state));
  }
  // The window goes first, while the state it points to is still there; members die after the
  // destructor's body.
  ~Dialog() { DestroyWindow(window); }
  HWND combo() const { return GetDlgItem(window, recordhub::kCreatorCombo); }
};

TEST(RecordHubDll, CreatorDialogOffersTheFourteenSystems) {
  Dialog d(50);
  ASSERT_NE(d.window, nullptr);
  ASSERT_EQ(SendMessageA(d.combo(), CB_GETCOUNT, 0, 0), 14);
  EXPECT_EQ(SendMessageA(d.combo(), CB_GETCURSEL, 0, 0), 1);  // " Sandman "
  // Each row carries its creator code as item data, so a selected row leads to its code without
  // relying on the row number.
  for (int i = 0; i < 14; ++i)
    EXPECT_EQ(SendMessageA(d.combo(), CB_GETITEMDATA, i, 0), recordhub::kCreatorChoiceTable[i].code);
  // CB_SETCURSEL sends no CBN_SELCHANGE by itself, so the test sends the notification that a
  // user's choice would cause.
  SendMessageA(d.combo(), CB_SETCURSEL, 2, 0);
  SendMessageA(d.window, WM_COMMAND, MAKEWPARAM(recordhub::kCreatorCombo, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(d.combo()));
  EXPECT_EQ(d.state.code, 50);  // only OK takes the choice
  SendMessageA(d.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_TRUE(d.state.ended);
  EXPECT_EQ(d.state.result, 1);
  EXPECT_EQ(d.state.code, 51);
}

// The counterpart of the OK path: row 0 is picked and announced, yet WM_CLOSE ends the dialog with
// result 2 and the starting code 0 stays.
TEST(RecordHubDll, ClosingTheCreatorDialogKeepsTheCode) {
  Dialog d(0);
  ASSERT_NE(d.window, nullptr);
  EXPECT_EQ(SendMessageA(d.combo(), CB_GETCURSEL, 0, 0), 9);  // " Others "
  SendMessageA(d.combo(), CB_SETCURSEL, 0, 0);
  SendMessageA(d.window, WM_COMMAND, MAKEWPARAM(recordhub::kCreatorCombo, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(d.combo()));
  SendMessageA(d.window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(d.state.ended);
  EXPECT_EQ(d.state.result, 2);
  EXPECT_EQ(d.state.code, 0);
}

}  // namespace
