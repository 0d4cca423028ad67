// The file-list window of ARCHIVIST.dll under Wine over a generated data folder: what it lists
// and shows, the Select File rule, the window's end, and pictures in both languages
// (screenshots/archivist-filelist-EG.png and -JP.png).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archivist.h"
#include "dbase.h"
#include "fixture_folder.h"
#include "scratch.h"
#include "tools/screenshot/capture.h"

namespace {

using namespace archivist_test;

constexpr UINT kOwnerMessage = WM_APP + 30;

// The notification codes that reached the owner, oldest first.
std::vector<int> g_codes;

// Drains the queue five times with 10 ms pauses, so that messages posted late, or by the handlers
// just run, are still delivered before a test checks anything.
void Pump() {
  MSG msg;
  for (int round = 0; round < 5; ++round) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Notifications are picked out before dispatch, because the owner is a plain STATIC window
      // that would drop them. The code sits in the high word of wParam.
      if (msg.message == kOwnerMessage) {
        g_codes.push_back(int(msg.wParam >> 16));
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(10);
  }
}

// Pumps first so that pending notifications count, then empties g_codes, which all tests share.
std::vector<int> TakeCodes(HWND) {
  Pump();
  std::vector<int> codes;
  codes.swap(g_codes);
  return codes;
}

// Each test gets its own sample folder, settings file and owner window; Open then creates the
// instance and shows its window. TearDown deletes the instance while its owner still exists and
// drains the queue afterwards.
class FileListWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(LoadLibraryA("WIDGETRY.dll"), nullptr);
    // Called for its side effect: the version export binds the reader libraries that the folder
    // scan needs.
    ARCHIVISTGetVersion();
  }
  void SetUp() override {
    names_ = WriteSampleFolder(dir_.path());
    ASSERT_FALSE(names_.empty());
    owner_ = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner_, nullptr);
  }
  void TearDown() override {
    // The handle is still null when a test failed before Open created the instance.
    if (h_) ARCHIVISTDeleteInfo(h_);
    DestroyWindow(owner_);
    Pump();
  }
  // An instance on the sample folder (recent folder 1) with a settings file that places the
  // window large enough for every column and the patient pane.
  void Open(int16_t language, int16_t openMode = 1) {
    const std::string ini = ini_ / "DBINFO.INF";
    WritePrivateProfileStringA("ARCHIVIST", "PosX", "8", ini.c_str());
    WritePrivateProfileStringA("ARCHIVIST", "PosY", "8", ini.c_str());
    WritePrivateProfileStringA("ARCHIVIST", "Width", "1240", ini.c_str());
    WritePrivateProfileStringA("ARCHIVIST", "Height", "720", ini.c_str());
    WritePrivateProfileStringA("ARCHIVIST", "PathName1", "Lab", ini.c_str());
    h_ = ARCHIVISTCreateInfo(ini.c_str());
    ASSERT_NE(h_, nullptr);
    ARCHIVISTSetInfo(h_, DBI_LANGUAGE, 0, language);
    ARCHIVISTSetInfo(h_, DBI_FILETYPES, 0, DBFT_EDF | DBFT_REC);
    ARCHIVISTSetInfo(h_, DBI_OPENMODE, 0, openMode);
    ARCHIVISTSetTextInfo(h_, DBT_DATAFOLDER, 1, dir_.path().c_str());
    ARCHIVISTSetTextInfo(h_, DBT_SELECTED, 0, " ");
    ARCHIVISTSetTextInfo(h_, DBT_ITEM11, 0, " ");
    // Must come before the show command, or the DBWN_SHOWN it causes would have no window to go
    // to.
    ARCHIVISTSetMsgWnd(h_, owner_, kOwnerMessage);
    ASSERT_EQ(ARCHIVISTOpenDBaseWindow(h_, DBCMD_SHOW, owner_, 0), 1);
    // A new window starts its first rebuild itself, so the messages have to run before the list is
    // read.
    Pump();
    // Keeps the handle of this first window, so a test can compare it after Info().window has
    // changed.
    window_ = Info().window;
    ASSERT_NE(window_, nullptr);
    list_ = GetDlgItem(window_, 2002);
    ASSERT_NE(list_, nullptr);
  }
  // The public handle is the address of the instance record, so this reads the live state; h_ must
  // not be null.
  archivist::DBaseInfo& Info() { return *reinterpret_cast<archivist::DBaseInfo*>(h_); }
  // Clicks list position p (on screen, with the list scrolled to the top).
  void Click(int32_t p) {
    // Skips the 1-pixel border and p whole rows, then aims at the middle of the row. With rows of
    // 16 pixels, p = 1 gives 1 + 16 + 8 = 25. Position 1 is the first recording, so one row height
    // lies above it.
    const int y = 1 + p * Info().list.rowHeight + Info().list.rowHeight / 2;
    SendMessageA(list_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, y));
    SendMessageA(list_, WM_LBUTTONUP, 0, MAKELPARAM(20, y));
    Pump();
  }
  std::string Text(int id, HWND parent = nullptr) {
    // Zeroed, so a control that doesn't exist reads as an empty string.
    char text[512] = {};
    GetDlgItemTextA(parent ? parent : window_, id, text, sizeof text);
    return text;
  }
  std::string Selected() {
    char text[ARCHIVIST_TEXT_SIZE];
    ARCHIVISTGetTextInfo(h_, DBT_SELECTED, 0, text);
    return text;
  }
  Scratch dir_{"window"}, ini_{"window-ini"};
  std::vector<std::string> names_;
  HWND owner_ = nullptr, window_ = nullptr, list_ = nullptr;
  HDBASEINFO h_ = nullptr;
};

TEST_F(FileListWindow, ListsTheGeneratedRecordingsWithTheirPatientData) {
  Open(0);
  EXPECT_EQ(ARCHIVISTGetInfo(h_, DBI_LISTCOUNT, 0), int32_t(names_.size()));
  // EntryAt counts from 1 and names_ from 0.
  for (size_t p = 0; p < names_.size(); ++p) EXPECT_STREQ(archivist::EntryAt(Info(), int32_t(p + 1))->name, names_[p].c_str());
  EXPECT_EQ(Text(2001), dir_.path());
  EXPECT_EQ(Text(2004), "Data file was read form folder.");
  EXPECT_EQ(Text(2006), "Lab");
  Click(1);
  EXPECT_EQ(Info().list.anchor, 1);
  EXPECT_EQ(Text(1204, Info().patientPane), "P-000412");
  EXPECT_EQ(Text(1209, Info().patientPane), "睡眠外来");
  EXPECT_EQ(Text(2004), "Enable to open file type.");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, 2012)));
}

TEST_F(FileListWindow, SelectFileHandsTheRecordingOverAndARefusalKeepsTheOpenOne) {
  Open(0, 0);  // channel files only: the element file EEG0409 may not be opened
  // Throws away the DBWN_SHOWN from Open, so that the check after the refusal sees only what the
  // refusal sent.
  TakeCodes(owner_);
  // Positions start at 1, so 0 stands for "not found".
  int32_t element = 0;
  for (size_t p = 0; p < names_.size(); ++p)
    if (names_[p] == "EEG0409") element = int32_t(p + 1);
  ASSERT_GT(element, 0);
  // Stands for a recording that is already open; the refusal must leave this path in place.
  ARCHIVISTSetTextInfo(h_, DBT_SELECTED, 0, "C:\\OPEN\\NIGHT.DAT");
  Click(element);
  EXPECT_EQ(Text(2004), "Disable Open File???");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window_, 2011)));
  // Sent straight to the window, past the disabled button, to show that the command handler
  // refuses on its own.
  SendMessageA(window_, WM_COMMAND, 2011, 0);
  Pump();
  EXPECT_EQ(Selected(), "C:\\OPEN\\NIGHT.DAT");
  EXPECT_EQ(Text(2004), "Unable to read file type.");
  EXPECT_TRUE(TakeCodes(owner_).empty());
  EXPECT_EQ(ARCHIVISTOpenDBaseWindow(h_, DBCMD_QUERY, nullptr, 0), 1);

  Click(1);
  SendMessageA(window_, WM_COMMAND, 2011, 0);
  Pump();
  EXPECT_EQ(Selected(), dir_.path() + names_[0] + ".DAT");
  // The order matters: the window reports itself hidden before it tells the owner to open the
  // file.
  EXPECT_EQ(TakeCodes(owner_), (std::vector<int>{DBWN_HIDDEN, DBWN_OPENFILE}));
  EXPECT_FALSE(IsWindowVisible(window_));
  EXPECT_EQ(ARCHIVISTOpenDBaseWindow(h_, DBCMD_QUERY, nullptr, 0), 0);
}

TEST_F(FileListWindow, RecordingInUseKeepsDeleteOffAndClosingForgetsTheWindow) {
  Open(0);
  // names_[1] is the recording at position 2, so only that row should lose its Delete button.
  ARCHIVISTSetTextInfo(h_, DBT_ITEM11, 0, (dir_.path() + names_[1] + ".DAT").c_str());
  Click(2);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window_, 2012)));
  Click(1);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, 2012)));
  SendMessageA(window_, WM_CLOSE, 0, 0);
  Pump();
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(Info().window, nullptr);
  // Info().window was cleared, so this takes the path that creates a window. Showing an existing
  // one also answers 1, which is why the handles are compared below.
  EXPECT_EQ(ARCHIVISTOpenDBaseWindow(h_, DBCMD_SHOW, owner_, 0), 1);
  Pump();
  EXPECT_NE(Info().window, nullptr);
  EXPECT_NE(Info().window, window_);
}

// Joins the fixture with a language parameter, so TEST_P bodies can use Open and Click.
class FileListPicture : public FileListWindow, public ::testing::WithParamInterface<int> {};

TEST_P(FileListPicture, IsWrittenWithTheSelectedRecordingsPatient) {
  const int16_t language = int16_t(GetParam());
  Open(language);
  // Wide enough for every column (the headless screen is narrower than the list).
  SetWindowPos(window_, nullptr, 0, 0, 1680, 720, SWP_NOZORDER | SWP_NOSENDCHANGING);
  Pump();
  Click(1);
  const std::string file = std::string("screenshots/archivist-filelist-") + (language ? "JP" : "EG") + ".png";
  // Only the writing of the picture is checked, not what it shows.
  ASSERT_TRUE(CaptureWindowTree(window_, file));
  EXPECT_TRUE(Exists(file));
}

INSTANTIATE_TEST_SUITE_P(Languages, FileListPicture, ::testing::Values(0, 1));

}  // namespace
