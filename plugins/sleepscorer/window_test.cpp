// The NVIEWHYPNOLOG window under Wine, spoken to as the viewer speaks to it: attach, the three
// paths, a recording opened with its requests answered, keypad scoring, close and teardown.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "paneutil.h"
#include "plugin.h"
#include "plugins/sleepscorer/scorer_testhost.h"
#include "sleepchart.h"

namespace {

// Filled by HostProc in order of arrival and read by Count. It is a global because a window
// procedure gets no pointer to the fixture. SetUp clears it, and a test clears it again where its
// counts should start.
std::vector<int> g_requests;

// The viewer's answers to the requests that an open sends and waits for.
LRESULT CALLBACK HostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // 2000 is the child id that Start gives the window under test, so commands of other controls
  // fall through to DefWindowProcA. The notification code is in the high word, and lp carries the
  // window to answer.
  if (msg == WM_COMMAND && LOWORD(wp) == 2000) {
    const int code = HIWORD(wp);
    g_requests.push_back(code);
    // The answer is given before this procedure returns, so a request that was sent finds it as
    // soon as its SendMessage comes back.
    sleepscorer::AnswerScorerRequest(reinterpret_cast<HWND>(lp), code, 200, 200 * 3600);
    return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}


// Occurrences of code since g_requests was last cleared; each comparison adds 0 or 1.
int Count(int code) {
  int n = 0;
  for (int c : g_requests) n += c == code;
  return n;
}

// Each test gets its own library load, temporary folder and host window. The window under test is
// made by Start, not by SetUp, so that a test can choose write protection first.
class ScorerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    lib_ = LoadLibraryA("SLEEPSCORER.dll");
    // A failure ends SetUp here, but TearDown still runs. That is why TearDown tests host_ and
    // lib_ for null.
    ASSERT_NE(lib_, nullptr);
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // The process id keeps test processes that run side by side out of each other's folder. The
    // trailing backslash lets file names be appended directly.
    folder_ = std::string(temp) + "scorerwin-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder_.c_str(), nullptr);
    CreateDirectoryA((folder_ + "DEFAULT").c_str(), nullptr);
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    program_ = exe;
    // Cut at the last backslash, program_ has no trailing one, unlike folder_; names appended to
    // it must bring their own.
    program_.resize(program_.rfind('\\'));
    CopyFileA((program_ + "\\COND\\DEFAULT\\NHYPVIEW.INF").c_str(), (folder_ + "DEFAULT\\NHYPVIEW.INF").c_str(), FALSE);
    recording_ = folder_ + "NIGHT1.DAT";
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "SCORERTESTHOST";
    RegisterClassA(&wc);
    // Counted before the host window exists, so the teardown check can compare after destroying
    // the host as well.
    windows_ = sleepscorer::ThreadWindows();
    host_ = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 900, 500, nullptr, nullptr,
                            wc.hInstance, nullptr);
    g_requests.clear();
  }
  void TearDown() override {
    // The host goes first: destroying it also destroys a child that a test left behind, and a
    // window class cannot be unregistered while a window of it exists. The library is freed last,
    // when the windows are gone.
    if (host_) DestroyWindow(host_);
    UnregisterClassA("SCORERTESTHOST", GetModuleHandleA(nullptr));
    // RemoveDirectoryA removes only empty directories, so the files go first and DEFAULT before
    // its parent. A file that a test never produced just makes its DeleteFileA fail, which is
    // ignored.
    for (const char* f : {"NIGHT1.HYP", "HYPNOLOG.INI", "NHYPVIEW.INF", "DEFAULT\\NHYPVIEW.INF"})
      DeleteFileA((folder_ + f).c_str());
    RemoveDirectoryA((folder_ + "DEFAULT").c_str());
    RemoveDirectoryA(folder_.c_str());
    if (lib_) FreeLibrary(lib_);
  }
  // Creates the window as a child of the host and takes it through the viewer's opening sequence.
  // Attach comes first, and write protection, paths and epoch length are all set before
  // OPTM_OPENRECORD.
  HWND Start(bool readOnly = false) {
    HWND w = CreateWindowExA(0, "NVIEWHYPNOLOG", "", WS_CHILD | WS_VISIBLE, 0, 0, 800, 400, host_,
                             reinterpret_cast<HMENU>(2000), GetModuleHandleA(nullptr), nullptr);
    SendMessageA(w, OPTM_ATTACH, reinterpret_cast<WPARAM>(host_), 2000);
    SendMessageA(w, OPTM_SETVALUE, OPTI_READONLY, readOnly ? 1 : 0);
    SendMessageA(w, OPTM_SETPATH, 2, reinterpret_cast<LPARAM>(program_.c_str()));
    SendMessageA(w, OPTM_SETPATH, 1, reinterpret_cast<LPARAM>("SOMNARA.INI"));
    SendMessageA(w, OPTM_SETPATH, 0, reinterpret_cast<LPARAM>(folder_.c_str()));
    SendMessageA(w, OPTM_SETVALUE, OPTI_EPOCHTIME, 30);
    SendMessageA(w, OPTM_OPENRECORD, 121, reinterpret_cast<LPARAM>(recording_.c_str()));
    sleepscorer::PumpMessages();
    return w;
  }
  HMODULE lib_ = nullptr;
  HWND host_ = nullptr;
  int windows_ = 0;
  std::string folder_, program_, recording_;
};

TEST_F(ScorerWindow, KeypadScoresAndPagesOnCloseWritesReopenRestores) {
  HWND w = Start();
  ASSERT_TRUE(IsWindow(w));
  EXPECT_EQ(Count(OPTN_ATTACHED), 1);
  // Attaching is announced exactly once, but these requests may be repeated, so only their
  // presence is checked. The int casts give the braced list a single element type, without which
  // the loop would not compile.
  for (int code : {OPTN_WANTVALUE(OPTI_SAMPLERATE), OPTN_WANTVALUE(OPTI_TOTALPOINTS), int(OPTN_WANTSTARTCLOCK),
                   int(OPTN_WANTSETTINGS), int(OPTN_VIEWSPAN), int(OPTN_EPOCHTIME), int(OPTN_OFFERHANDLE1)})
    EXPECT_GE(Count(code), 1) << code;
  for (int id : {1000, 1001, 1002, 1003, 1004, 1010, 1017}) EXPECT_NE(GetDlgItem(w, id), nullptr) << id;
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(w, 1018)));
  auto h = reinterpret_cast<HHYPINFO>(SendMessageA(w, OPTM_GETHANDLE, OPTH_HYPNOGRAM, 0));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(SendMessageA(w, OPTM_GETHANDLE, 2, 0), 0);
  EXPECT_EQ(SendMessageA(w, OPTM_GETVALUE, OPTI_SCOREINDEX, 0), 0);

  SendMessageA(w, OPTM_SETPOSITION, 0, 300);  // epoch 10 of 30 s
  EXPECT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_CURRENTEPOCH, 0), 10);
  // Drops the requests of the opening, so the counts below belong to the keypad alone.
  g_requests.clear();
  // Key 5 scores epoch 10 as REM and pages on to epoch 11, which key 2 then scores as S2. The two
  // commands after them must do nothing, hence two range notices and two page turns for four
  // commands.
  SendMessageA(w, OPTM_KEYCOMMAND, MAKEWPARAM(0, 5), 0);
  SendMessageA(w, OPTM_KEYCOMMAND, MAKEWPARAM(0, 2), 0);
  SendMessageA(w, OPTM_KEYCOMMAND, MAKEWPARAM(0, 9), 0);  // outside the map
  SendMessageA(w, OPTM_KEYCOMMAND, MAKEWPARAM(1, 2), 0);  // not a digit
  sleepscorer::PumpMessages();
  EXPECT_EQ(Count(OPTN_HYPNORANGE), 2);
  EXPECT_EQ(Count(OPTN_NEXTPAGE), 2);
  // Index 0 answers the stage of the latest scoring and index 1 its epoch, 11 because the first
  // key had already paged on.
  EXPECT_EQ(SendMessageA(w, OPTM_GETVALUE, MAKEWPARAM(OPTI_HYPNORANGE, 0), 0), HYPSTAGE_S2);
  EXPECT_EQ(SendMessageA(w, OPTM_GETVALUE, MAKEWPARAM(OPTI_HYPNORANGE, 1), 0), 11);
  char label[OPT_EPOCHLABEL_SIZE];
  // Epoch 10 has been scored and answers 1; epoch 40 was never scored and answers 0.
  EXPECT_EQ(SendMessageA(w, OPTM_GETEPOCHLABEL, 10, reinterpret_cast<LPARAM>(label)), 1);
  EXPECT_EQ(SendMessageA(w, OPTM_GETEPOCHLABEL, 40, reinterpret_cast<LPARAM>(label)), 0);

  SendMessageA(w, OPTM_CLOSERECORD, 0, 0);
  EXPECT_NE(GetFileAttributesA((folder_ + "NIGHT1.HYP").c_str()), INVALID_FILE_ATTRIBUTES);
  // The handle is fetched anew after reopening, and the stages read through it must have come back
  // from NIGHT1.HYP.
  SendMessageA(w, OPTM_OPENRECORD, 121, reinterpret_cast<LPARAM>(recording_.c_str()));
  h = reinterpret_cast<HHYPINFO>(SendMessageA(w, OPTM_GETHANDLE, OPTH_HYPNOGRAM, 0));
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(h, 10) & 0xFFFF, HYPSTAGE_REM);
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(h, 11) & 0xFFFF, HYPSTAGE_S2);
  EXPECT_EQ(SendMessageA(w, OPTM_SAVERESULT, 0, 0), 0);
  SendMessageA(w, OPTM_CLOSERECORD, 0, 0);

  // Teardown: the children go before the records they borrow, and nothing is left.
  DestroyWindow(w);
  sleepscorer::PumpMessages();
  DestroyWindow(host_);
  // Cleared so that TearDown does not destroy the host a second time.
  host_ = nullptr;
  EXPECT_EQ(sleepscorer::ThreadWindows(), windows_);
}

TEST_F(ScorerWindow, WriteProtectionWritesNothing) {
  HWND w = Start(true);
  char text[64] = {};
  GetWindowTextA(GetDlgItem(w, 1017), text, sizeof text);
  EXPECT_STREQ(text, "読み出し専用");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, 1010)));
  // The key is sent although the window is read-only; neither it, the save nor the close may leave
  // a NIGHT1.HYP behind.
  SendMessageA(w, OPTM_KEYCOMMAND, MAKEWPARAM(0, 2), 0);
  // LRESULT is 64 bits wide in a 64-bit build; the cast compares the low 32 bits, so -1 matches
  // whether or not it was sign-extended.
  EXPECT_EQ(static_cast<int32_t>(SendMessageA(w, OPTM_SAVERESULT, 0, 0)), -1);
  SendMessageA(w, OPTM_CLOSERECORD, 0, 0);
  EXPECT_EQ(GetFileAttributesA((folder_ + "NIGHT1.HYP").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(static_cast<int32_t>(SendMessageA(w, OPTM_GETPOSITION, 0, 0)), 0);
  DestroyWindow(w);
}

// An import leaves pre-stages and posts 1120 to the window, which refreshes and posts 1121: the
// confirmation then fixes them, keeps the previous score or leaves them as they are.
TEST_F(ScorerWindow, ImportConfirmationFixesKeepsOrLeavesThePreStages) {
  HWND w = Start();
  auto h = reinterpret_cast<HHYPINFO>(SendMessageA(w, OPTM_GETHANDLE, OPTH_HYPNOGRAM, 0));
  ASSERT_NE(h, nullptr);
  struct Case { int answer; int32_t stage, preStage; int hypnoChanged; };
  const Case cases[] = {
      {1, HYPSTAGE_S2, HYPSTAGE_S2, 1},  // "fix": the pre-stages become the score
      {7, 0, 0, 0},                      // "use the previous score": the pre-stages go
      {2, 0, HYPSTAGE_S2, 0},            // cancel: they stay as the import left them
  };
  for (const Case& c : cases) {
    // Stages and pre-stages start afresh in each round, so no case depends on the answer before
    // it.
    NSLEEPCHARTClearStageData(h, 0);
    for (int e = 0; e < 20; ++e) NSLEEPCHARTSetPreStageInfo(h, e, HYPSTAGE_S2, 0, 0);
    NSLEEPCHARTSetInfo(h, HYPINFO_TEMPSCORE, 0, 1);
    PaneUtilQueueDialogAnswer(-1);
    PaneUtilQueueDialogAnswer(c.answer);
    g_requests.clear();
    PostMessageA(w, WM_COMMAND, 1120, 0);
    // Handling 1120 posts 1121, and both must be done before the checks, hence two rounds.
    sleepscorer::PumpMessages();
    sleepscorer::PumpMessages();
    EXPECT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_TEMPSCORE, 0), 0) << c.answer;
    // Epoch 3 stands for the 20 filled epochs. The stage is in the low word here; the pre-stage
    // below is in the high word of the compare info.
    EXPECT_EQ(NSLEEPCHARTGetStageInfo(h, 3) & 0xFFFF, c.stage) << c.answer;
    EXPECT_EQ((NSLEEPCHARTGetCmpStageInfo(h, 3) >> 16) & 0xFFFF, c.preStage) << c.answer;
    EXPECT_EQ(Count(OPTN_HYPNOCHANGED), c.hypnoChanged) << c.answer;
  }
  PaneUtilQueueDialogAnswer(-1);
  DestroyWindow(w);
}

// Without an open score the score buttons open no dialog.
TEST_F(ScorerWindow, ScoreButtonsNeedAnOpenScore) {
  HWND w = Start();
  SendMessageA(w, OPTM_CLOSERECORD, 0, 0);
  g_requests.clear();
  for (int id : {1010, 1018}) SendMessageA(w, WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(GetDlgItem(w, id)));
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  // The high bit marks a key as held down. SendMessageA to a window of the same thread calls its
  // procedure directly, so the handler sees Shift down during this one click.
  keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  SendMessageA(w, WM_COMMAND, MAKEWPARAM(1018, 0), reinterpret_cast<LPARAM>(GetDlgItem(w, 1018)));
  // Released again, or later tests on this thread would run with Shift held.
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  sleepscorer::PumpMessages();
  EXPECT_EQ(Count(OPTN_HYPNOCHANGED), 0);
  EXPECT_EQ(Count(OPTN_SCORESELECT), 0);
  DestroyWindow(w);
}

}  // namespace
