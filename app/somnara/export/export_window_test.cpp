// The export setups in the main window over the demo night: the dialogs' lists, range and
// grids, a text export and a cut-out run from their buttons, the cut-out opened in the viewer,
// and the pictures of both dialogs in both languages.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/somnara/export/exportsetup.h"
#include "app/somnara/recording/recording.h"
#include "app/somnara/viewer.h"
#include "app/somnara/testing/viewer_picture.h"
#include "app/somnara/testing/viewer_testing.h"
#include "paneutil.h"
#include "resources/somnara/export_res.h"

namespace somnara {
namespace {

using testing::ProgramFolder;
using testing::Pump;

using testing::DemoNight;

std::string g_answer;  // the path the scripted save dialog answers
BOOL WINAPI ScriptedSave(OPENFILENAMEA* ofn) {
  if (g_answer.empty()) return FALSE;
  lstrcpynA(ofn->lpstrFile, g_answer.c_str(), static_cast<int>(ofn->nMaxFile));
  return TRUE;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Text(HWND d, int id) {
  char t[256] = {};
  GetDlgItemTextA(d, id, t, sizeof t);
  return t;
}

class ExportWindow : public ::testing::Test {
 protected:
  ExportWindow() : folder_("export", false) {}
  // The main window with the demo night open; nullptr (and the test skipped) without the night.
  HWND OpenNight(int language) {
    if (GetFileAttributesA(DemoNight().c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
    HWND w = testing::OpenMainWindow(folder_.Path(), language);
    EXPECT_NE(w, nullptr);
    SetExportSaveDialogCall(ScriptedSave);
    if (w) EXPECT_EQ(ViewOpenRecord(w, Rec(w), DemoNight().c_str()), 1);
    return w;
  }
  static PlateRecord* Rec(HWND w) { return reinterpret_cast<PlateRecord*>(GetWindowLongPtrA(w, 0)); }
  void Close(HWND w) {
    g_answer.clear();
    DestroyWindow(w);
    Pump(50);
  }
  std::string Out(const char* name) const { return folder_.Path() + "\\" + name; }
  ProgramFolder folder_;
};

#define OPEN_NIGHT(language)                             \
  HWND w = OpenNight(language);                          \
  if (!w) GTEST_SKIP() << "no demo night";               \
  PlateRecord* rec = Rec(w)

TEST_F(ExportWindow, TextConvertSetupListsRangeGridAndConvert) {
  OPEN_NIGHT(0);
  SendMessageA(w, WM_COMMAND, 4308, 0);
  HWND d = static_cast<HWND>(rec->textExport.setupDialog);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(rec->textExport.mode, 0);
  SendMessageA(w, WM_COMMAND, 4307, 0);  // one dialog only: the mode stays
  EXPECT_EQ(rec->textExport.setupDialog, d);
  EXPECT_EQ(rec->textExport.mode, 0);
  // Base rate 200: ten output frequencies, the first " 200Hz".
  EXPECT_EQ(SendDlgItemMessageA(d, IDC_TX_OUTFREQ, CB_GETCOUNT, 0, 0), 10);
  char item[32] = {};
  SendDlgItemMessageA(d, IDC_TX_OUTFREQ, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(item));
  EXPECT_STREQ(item, "  200Hz");
  EXPECT_EQ(SendDlgItemMessageA(d, IDC_TX_POINTTYPE, CB_GETCOUNT, 0, 0), 4);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_EXP_RUN)));
  EXPECT_EQ(Text(d, IDC_EXP_START_TEXT), "----");
  SendMessageA(d, WM_COMMAND, IDC_EXP_ALLPERIOD, 0);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_EXP_RUN)));
  EXPECT_EQ(Text(d, IDC_EXP_START_TEXT), "22:30:00");
  EXPECT_EQ(rec->textExport.channels, RECORDHUBGetInfo(rec->hub, RHINFO_CHANNEL_COUNT, 0));
  // Pressing on row 3 of ON/OFF, dragging to row 5 and choosing " OFF " switches rows 3 to 5 off.
  HWND grid = GetDlgItem(d, IDC_EXP_TABLE);
  RECT gr;
  GetClientRect(grid, &gr);
  const GridState& g = rec->textExport.grid;
  ASSERT_GT(g.visibleRows, 5);
  auto rowY = [&](int k) { return 2 + g.rowHeight - 2 + (2 * k + 1) * (gr.bottom - 4 - g.rowHeight) / g.visibleRows / 2; };
  const int x = 2 + 104 + 10;
  SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, rowY(2)));
  SendMessageA(grid, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, rowY(4)));
  SendMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(x, rowY(4)));
  EXPECT_EQ(g.selColumn, 2);
  EXPECT_EQ(g.selFirst, 3);
  EXPECT_EQ(g.selLast, 5);
  SendMessageA(grid, WM_COMMAND, 1000, 0);
  for (int i = 2; i <= 4; ++i) EXPECT_EQ(rec->textExport.entries[i].output, 0) << i;
  EXPECT_EQ(rec->textExport.entries[0].output, 1);
  Pump(100);
  EXPECT_TRUE(WriteWindowPicture(d, "screenshots/somnara-textcnvsetup-EG.png", false));
  // Convert over ten seconds into a file chosen in the (scripted) save dialog.
  rec->textExport.endPoint = 10 * 200;
  g_answer = Out("NIGHT.CSV");
  SendMessageA(d, WM_COMMAND, IDC_EXP_RUN, 0);
  const std::string csv = ReadAll(g_answer);
  EXPECT_EQ(csv.rfind("Sampling Rate(Hz),200\r\n", 0), 0u);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4 + 2000);
  EXPECT_STREQ(rec->s.csvFile, g_answer.c_str());
  EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_POSITION, 0), 0);  // back at the page shown
  // Replacing it needs the question's OK.
  PaneUtilQueueDialogAnswer(2);
  SendMessageA(d, WM_COMMAND, IDC_EXP_RUN, 0);
  EXPECT_EQ(ReadAll(g_answer), csv);
  SendMessageA(d, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(rec->textExport.setupDialog, nullptr);
  Close(w);
}

TEST_F(ExportWindow, CutOutOfTheDemoNightOpensInTheViewer) {
  OPEN_NIGHT(0);
  SendMessageA(w, WM_COMMAND, 4329, 0);
  HWND d = static_cast<HWND>(rec->cutOut.setupDialog);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_EXP_RUN)));  // the whole recording is preset
  EXPECT_EQ(Text(d, IDC_EXP_START_TEXT), "22:30:00");
  EXPECT_EQ(rec->cutOut.endPoint, RECORDHUBGetInfo(rec->hub, RHINFO_TOTAL_SECONDS, 0) * 200 - 1);
  EXPECT_EQ(rec->view.Pattern()[0].cutOut, 1);
  Pump(100);
  EXPECT_TRUE(WriteWindowPicture(d, "screenshots/somnara-waveoutsetup-EG.png", false));
  // The open recording is refused as the target, and says so.
  rec->cutOut.startPoint = 600 * 200, rec->cutOut.endPoint = 660 * 200;
  g_answer = DemoNight();
  PaneUtilQueueDialogAnswer(1);
  const std::string before = ReadAll(g_answer).substr(0, 4096);
  SendMessageA(d, WM_COMMAND, IDC_EXP_RUN, 0);
  EXPECT_EQ(rec->cutOut.framesWritten, 0);
  EXPECT_EQ(ReadAll(g_answer).substr(0, 4096), before);
  // A minute from 00:40:00 of the night, filtered.
  CheckDlgButton(d, IDC_WO_FILTERED, BST_CHECKED);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_WO_FILTERED, BN_CLICKED), 0);
  EXPECT_EQ(rec->cutOut.filtered, 1);
  g_answer = Out("CUT.DAT");
  SendMessageA(d, WM_COMMAND, IDC_EXP_RUN, 0);
  ASSERT_NE(GetFileAttributesA(g_answer.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(rec->cutOut.framesWritten, 60);
  EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_POSITION, 0), 0);
  const std::string cut = g_answer;
  ASSERT_EQ(ViewOpenRecord(w, rec, cut.c_str()), 1);
  EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_TOTAL_SECONDS, 0), 60);
  EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_START_TIME, 3), 22);
  EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_START_TIME, 4), 40);
  EXPECT_EQ(rec->view.channels, 19);
  SendMessageA(d, WM_COMMAND, IDOK, 0);
  Close(w);
}

// The probe plug-in in slot A1 sees the cut-out's path and range before the frames and the
// completion after them.
TEST_F(ExportWindow, CutMessagesReachThePlugins) {
  HINSTANCE inst = GetModuleHandleA(nullptr);
  ASSERT_TRUE(PrepareFoldersAt(inst, folder_.Path().c_str()));
  WritePrivateProfileStringA("INITIAL", "TrendOptionN", "1", TheViewer().paths.ini);
  WritePrivateProfileStringA("AOPTION1", "DLLName", "PLUGPROBE.dll", TheViewer().paths.ini);
  WritePrivateProfileStringA("AOPTION1", "ClassName", "PLUGPROBECLASS", TheViewer().paths.ini);
  // Plug-ins load from the program folder: the probe goes there from the build's folder.
  char here[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof here, here);
  CopyFileA((std::string(here) + "\\PLUGPROBE.dll").c_str(), Out("PLUGPROBE.dll").c_str(), FALSE);
  OPEN_NIGHT(0);
  HMODULE probe = GetModuleHandleA("PLUGPROBE.dll");
  auto clear = reinterpret_cast<void(WINAPI*)()>(GetProcAddress(probe, "PlugProbeClear"));
  auto count = reinterpret_cast<int(WINAPI*)()>(GetProcAddress(probe, "PlugProbeTraceCount"));
  auto line = reinterpret_cast<int(WINAPI*)(int, char*, int)>(GetProcAddress(probe, "PlugProbeTraceLine"));
  if (!probe || !clear || !count || !line) {
    Close(w);
    FAIL() << "the probe plug-in did not load";
  }
  SendMessageA(w, WM_COMMAND, 4329, 0);
  HWND d = static_cast<HWND>(rec->cutOut.setupDialog);
  EXPECT_NE(d, nullptr);
  rec->cutOut.startPoint = 120 * 200, rec->cutOut.endPoint = 125 * 200;
  g_answer = Out("PROBE.DAT");
  clear();
  SendMessageA(d, WM_COMMAND, IDC_EXP_RUN, 0);
  std::vector<std::string> cut;
  for (int i = 0; i < count(); ++i) {
    char text[600] = {};
    line(i, text, sizeof text);
    const std::string t = text;
    if (t.find("SETTEXT 16,") != std::string::npos || t.find("SETVALUE 18") != std::string::npos) cut.push_back(t);
  }
  EXPECT_EQ(cut, (std::vector<std::string>{"2000 SETTEXT 16,0 " + g_answer, "2000 SETVALUE 180,0 120",
                                           "2000 SETVALUE 181,0 125", "2000 SETVALUE 182,0 0"}));
  Close(w);
}

TEST_F(ExportWindow, EntriesAreRefilledAfterAnotherRecordingOpens) {
  OPEN_NIGHT(0);
  // A cut-out with the first two display channels only.
  SendMessageA(w, WM_COMMAND, 4329, 0);
  HWND cutDialog = static_cast<HWND>(rec->cutOut.setupDialog);
  for (int j = 2; j < rec->view.displayChannels; ++j) rec->view.Pattern()[j].cutOut = 0;
  rec->cutOut.startPoint = 0, rec->cutOut.endPoint = 5 * 200;
  g_answer = Out("TWO.DAT");
  SendMessageA(cutDialog, WM_COMMAND, IDC_EXP_RUN, 0);
  SendMessageA(cutDialog, WM_COMMAND, IDOK, 0);
  SendMessageA(w, WM_COMMAND, 4308, 0);
  HWND d = static_cast<HWND>(rec->textExport.setupDialog);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(rec->textExport.channels, 19);
  ASSERT_EQ(ViewOpenRecord(w, rec, g_answer.c_str()), 1);
  SendMessageA(d, WM_COMMAND, IDC_EXP_ALLPERIOD, 0);
  g_answer = Out("TWO.CSV");
  SendMessageA(d, WM_COMMAND, IDC_EXP_RUN, 0);
  EXPECT_EQ(rec->textExport.channels, 3);  // the event channel and the two display channels
  const std::string csv = ReadAll(g_answer);
  EXPECT_NE(csv.find("\" C3-A2\",\" C4-A1\"\r\n"), std::string::npos) << csv.substr(0, 200);
  SendMessageA(d, WM_COMMAND, IDOK, 0);
  Close(w);
}

TEST_F(ExportWindow, PicturesInJapanese) {
  OPEN_NIGHT(1);
  SendMessageA(w, WM_COMMAND, 4307, 0);
  HWND d = static_cast<HWND>(rec->textExport.setupDialog);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, IDC_TX_OUTFREQ)));  // per channel: no output frequency
  SendMessageA(d, WM_COMMAND, IDC_EXP_ALLPERIOD, 0);
  Pump(100);
  EXPECT_TRUE(WriteWindowPicture(d, "screenshots/somnara-textcnvsetup-JP.png", false));
  SendMessageA(w, WM_COMMAND, 4329, 0);
  HWND c = static_cast<HWND>(rec->cutOut.setupDialog);
  ASSERT_NE(c, nullptr);
  Pump(100);
  EXPECT_TRUE(WriteWindowPicture(c, "screenshots/somnara-waveoutsetup-JP.png", false));
  Close(w);
}

}  // namespace
}  // namespace somnara
