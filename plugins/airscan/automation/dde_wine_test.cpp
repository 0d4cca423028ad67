// The automation service and the debug window under Wine: the plug-in in a host window of the
// test, the DDE client program (airscan-ddeclient.exe) started beside it in the same prefix
// while the test's thread retrieves messages, as the viewer's would. The service's SETPATH
// text is read from the window's record (the test shares the record's header).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "plugin.h"
#include "plugins/airscan/window/airscan.h"
#include "plugins/airscan/debug/debugwnd_viewer.h"

namespace {

LRESULT CALLBACK HostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  return msg == WM_COMMAND ? 0 : DefWindowProcA(w, msg, wp, lp);
}

void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

std::string Folder() {
  char exe[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  std::string f = exe;
  return f.substr(0, f.rfind('\\'));
}

std::string TempPath(const char* name) {
  char base[MAX_PATH];
  GetTempPathA(sizeof base, base);
  return std::string(base) + name;
}

bool Exists(const std::string& p) { return GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

void Touch(const std::string& p) { std::ofstream(p, std::ios::binary) << "keep"; }

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the client program to its end, retrieving this thread's messages meanwhile.
int Client(const std::string& topic, const char* text = nullptr, const char* service = "NVIEWRESPANALYDDE") {
  std::string cmd = "\"" + Folder() + "\\airscan-ddeclient.exe\" " + service + " " + topic;
  if (text) cmd += std::string(" \"") + text + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD w = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 1000, QS_ALLINPUT);
    if (w == WAIT_OBJECT_0) break;
    Pump();
    if (GetTickCount() - start > 60000) {
      TerminateProcess(pi.hProcess, 9);
      break;
    }
  }
  Pump();  // the posted commands
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return int(code);
}

class Automation : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(LoadLibraryA("AIRSCAN.dll"), nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "AIRSCANDDEHOST";
    RegisterClassA(&wc);
    host_ = CreateWindowA("AIRSCANDDEHOST", "", WS_OVERLAPPEDWINDOW, 0, 0, 900, 500, nullptr, nullptr, wc.hInstance,
                          nullptr);
    plugin_ = CreateWindowA("NVIEWRESPANALY", "", WS_CHILD, 0, 0, 880, 420, host_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(OPT_B_CONTROL_ID + 2)), nullptr, nullptr);
    ASSERT_NE(plugin_, nullptr);
  }
  void TearDown() override {
    if (IsWindow(plugin_)) DestroyWindow(plugin_);
    DestroyWindow(host_);
    Pump();
  }
  // The program folder with its DOLVEN.INF, then the settings folder.
  void Start(int dolven, const char* name) {
    program_ = TempPath(name);
    CreateDirectoryA(program_.c_str(), nullptr);
    CreateDirectoryA((program_ + "\\COND").c_str(), nullptr);
    WritePrivateProfileStringA("DOLVENAIRSCAN", "DolvenEnable", dolven ? "1" : "0",
                               (program_ + "\\COND\\DOLVEN.INF").c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, (program_ + "\\COND\\DOLVEN.INF").c_str());
    settings_ = program_ + "\\COND\\";
    SendMessageA(plugin_, OPTM_ATTACH, reinterpret_cast<WPARAM>(host_), OPT_B_CONTROL_ID + 2);
    SendMessageA(plugin_, OPTM_SETPATH, 2, reinterpret_cast<LPARAM>(program_.c_str()));
    SendMessageA(plugin_, OPTM_SETPATH, 1, reinterpret_cast<LPARAM>("C:\\SOMNARA.INI"));
    SendMessageA(plugin_, OPTM_SETPATH, 0, reinterpret_cast<LPARAM>(settings_.c_str()));
    Pump();
  }
  airscan_plug::Plugin* Record() const {
    auto* r = reinterpret_cast<airscan_plug::AirscanRecord*>(GetWindowLongPtrA(plugin_, 0));
    return r ? r->plugin : nullptr;
  }
  HWND Debug() const { return static_cast<HWND>(Record()->info.debugWindow); }
  // Shift + "Analysis": the debug window it opened (null when it closed one).
  HWND ShiftAnalysis() {
    airscan_plug::PressShiftAnalysis(plugin_);
    Pump();
    return Debug();
  }
  // The dialog is gone and the record no longer names it.
  bool Gone(HWND d) {
    Pump();
    return !IsWindow(d) && Debug() == nullptr;
  }
  HWND host_ = nullptr, plugin_ = nullptr;
  std::string program_, settings_;
};

TEST_F(Automation, TheServiceAnswersItsTopicsAndCarriesOutSetpathAndTmpdel) {
  Start(1, "airscan-dde-on");
  ASSERT_NE(Record(), nullptr);
  EXPECT_EQ(Client("REPTPAGE05"), 0) << "a listed topic";
  EXPECT_EQ(Client("REPTPAGE11"), 1) << "not in the table";
  EXPECT_EQ(Client("CHECK", nullptr, "NVIEWRESPANALY"), 1) << "another service name";
  EXPECT_EQ(Client("CHECK", "ping"), 0);

  // SETPATH: the path changes, the settings file does not.
  const std::string ini = settings_ + "RESPLOG.INI", before = Bytes(ini);
  EXPECT_EQ(Client("SETPATH", "C:\\automation\\next"), 0) << "carried out: acknowledged";
  EXPECT_STREQ(Record()->info.automationPath, "C:\\automation\\next");
  EXPECT_EQ(Bytes(ini), before);
  EXPECT_EQ(Client("REPORTEXPORT", "C:\\elsewhere"), 0);
  EXPECT_STREQ(Record()->info.automationPath, "C:\\automation\\next") << "only SETPATH writes it";

  // TMPDEL: a file in the temporary folder goes; files outside it stay.
  const std::string doomed = TempPath("airscan-dde-doomed.tmp");
  Touch(doomed);
  CreateDirectoryA("C:\\airscan-dde-outside", nullptr);
  const std::string outside = "C:\\airscan-dde-outside\\keep.txt";
  Touch(outside);
  const std::string folder = TempPath("airscan-dde-folder");
  CreateDirectoryA(folder.c_str(), nullptr);
  EXPECT_EQ(Client("TMPDEL", doomed.c_str()), 0);
  EXPECT_FALSE(Exists(doomed)) << "the temporary file is deleted";
  EXPECT_EQ(Client("TMPDEL", outside.c_str()), 2) << "refused by its text: not acknowledged";
  EXPECT_TRUE(Exists(outside));
  const std::string climb = TempPath("..\\..\\..\\..\\..\\..\\airscan-dde-outside\\keep.txt");
  EXPECT_EQ(Client("TMPDEL", climb.c_str()), 2);
  EXPECT_TRUE(Exists(outside)) << "no way out by ..";
  EXPECT_EQ(Client("TMPDEL", folder.c_str()), 0) << "its text passes; the object is looked at when handled";
  EXPECT_TRUE(Exists(folder)) << "a folder is not deleted";
  // A link in the temporary folder to the outside file: the link is refused, the file kept.
  const std::string link = TempPath("airscan-dde-link.txt");
  DeleteFileA(link.c_str());
  // (Wine 8 answers the call without making a link: then the link rows run natively only.)
  if (CreateSymbolicLinkA(link.c_str(), outside.c_str(), 0) && Exists(link)) {
    EXPECT_EQ(Client("TMPDEL", link.c_str()), 0);
    EXPECT_TRUE(Exists(outside));
    EXPECT_TRUE(Exists(link)) << "a link is not deleted";
    DeleteFileA(link.c_str());
  } else {
    std::printf("no symbolic links in this prefix: the link rows run natively only\n");
  }
  // Too long for the shared text: cut, and refused as a path.
  EXPECT_EQ(Client("TMPDEL", (TempPath("") + std::string(300, 'x')).c_str()), 2);
  RemoveDirectoryA(folder.c_str());
  DeleteFileA(outside.c_str());

  // The window gone, the service goes with it; a stray 1051 before that finds nothing queued.
  SendMessageA(plugin_, WM_COMMAND, 1051, 0);
  DestroyWindow(plugin_);
  EXPECT_EQ(Client("CHECK"), 1) << "stopped with the window";
  const std::string after = Bytes(ini);
  EXPECT_EQ(after.find("automation"), std::string::npos) << "no settings key holds the SETPATH text";
}

TEST_F(Automation, WithDolvenEnable0ThereIsNoService) {
  Start(0, "airscan-dde-off");
  ASSERT_NE(Record(), nullptr);
  EXPECT_EQ(Record()->info.dolvenEnable, 0);
  EXPECT_EQ(Client("CHECK"), 1);
  EXPECT_EQ(Client("REPTPAGE05"), 1);
}

TEST_F(Automation, ShiftAnalysisOpensAndClosesTheDebugWindow) {
  Start(0, "airscan-debug");
  ASSERT_NE(Record(), nullptr);
  HWND d = ShiftAnalysis();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(IsWindowVisible(d));
  // Owned by the plug-in window's top-level window (a child window owns no popup).
  EXPECT_EQ(GetWindow(d, GW_OWNER), GetAncestor(plugin_, GA_ROOT));
  RECT rc{};
  GetWindowRect(d, &rc);
  EXPECT_EQ(rc.left, 0) << "at the screen's top left";
  EXPECT_EQ(rc.top, 0);
  EXPECT_EQ(IsDlgButtonChecked(d, 1543), BST_CHECKED) << "Resp at start";
  EXPECT_EQ(Record()->info.runActive, 0) << "Shift + Analysis starts no run";
  EXPECT_EQ(ShiftAnalysis(), nullptr);
  EXPECT_TRUE(Gone(d)) << "closed by the second press";

  // Its caption button closes it; one press opens it again, with the list kind kept.
  d = ShiftAnalysis();
  ASSERT_NE(d, nullptr);
  SendMessageA(GetDlgItem(d, 1544), BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(Record()->info.debugListKind, 1);
  EXPECT_EQ(SendDlgItemMessageA(d, 1546, LB_GETCOUNT, 0, 0), 0) << "no records: the list stays empty";
  SendMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(Gone(d)) << "the caption button";
  d = ShiftAnalysis();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(IsDlgButtonChecked(d, 1544), BST_CHECKED) << "the list kind survives";
  // The escape key is not handled (it stays); "Close" closes it.
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  Pump();
  EXPECT_TRUE(IsWindow(d));
  SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
  EXPECT_TRUE(Gone(d)) << "Close";

  // Closing the recording closes it; the plug-in window takes an open one with it.
  d = ShiftAnalysis();
  ASSERT_NE(d, nullptr);
  SendMessageA(plugin_, OPTM_CLOSERECORD, 0, 0);
  EXPECT_TRUE(Gone(d)) << "the recording closed";
  d = ShiftAnalysis();
  ASSERT_NE(d, nullptr);
  DestroyWindow(plugin_);
  Pump();
  EXPECT_FALSE(IsWindow(d)) << "it never outlives the record";
}

}  // namespace
