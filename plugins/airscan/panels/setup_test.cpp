// The channel panel, the condition dialogs and the trend window under Wine, as the user works
// them: the plug-in window of AIRSCAN.dll inside a host window of the test, with a monitor window
// that records its properties. The panel's input panel change and its requests, the Pes entries,
// a typed label, the buttons that open the trend set-up, the event import, the score sets and the
// comparison; "Auto Setup" on a writable and a write-protected recording; the trend window's
// traces, cursor and placement. Pictures of the panel and of both dialogs in both languages.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "breathkit.h"
#include "brainwatch.h"
#include "capture.h"
#include "plugin.h"

namespace {

struct Heard {
  int code;
  bool posted;
};
std::vector<Heard> g_heard;
std::vector<std::pair<int, LPARAM>> g_property;  // (property, value) the monitor was given

// The demo night's channels (label, SIGNALTYPE, rate), as the viewer lists them to the plug-in
// when it asks for the channel table; answered only where a case sets g_answerChannels.
struct HostChannel {
  const char* label;
  int type, rate;
};
const HostChannel kNightChannels[] = {
    {"C3-A2", 4, 200},  {"C4-A1", 4, 200},    {"O1-A2", 4, 200},         {"O2-A1", 4, 200},  {"LOC-A2", 5, 200},
    {"ROC-A1", 5, 200}, {"Chin EMG", 6, 200}, {"ECG", 7, 200},           {"Flow", 8, 50},    {"Nasal Pressure", 10, 50},
    {"Thorax", 8, 50},  {"Abdomen", 8, 50},   {"SpO2", 11, 10},          {"Pulse", 13, 10},  {"Position", 15, 10},
    {"Leg L", 6, 200},  {"Leg R", 6, 200},    {"Snore", 12, 200}};
bool g_answerChannels = false;

// The count goes first, then four messages per channel with the channel's index in the high word
// of wParam, then the end mark. "Nasal Pressure", for example, is entry 9 of the array, so its
// type 10 travels under MAKEWPARAM(OPTI_CHTYPE, 9) and its rate 50 under MAKEWPARAM(OPTI_CHRATE,
// 9).
void SendChannelTable(HWND plugin) {
  const int n = int(sizeof kNightChannels / sizeof kNightChannels[0]);
  SendMessageA(plugin, OPTM_SETVALUE, OPTI_CHANNELS, n);
  for (int i = 0; i < n; ++i) {
    SendMessageA(plugin, OPTM_SETVALUE, MAKEWPARAM(OPTI_CHSHOW, i), 1);
    SendMessageA(plugin, OPTM_SETVALUE, MAKEWPARAM(OPTI_CHTYPE, i), kNightChannels[i].type);
    SendMessageA(plugin, OPTM_SETVALUE, MAKEWPARAM(OPTI_CHRATE, i), kNightChannels[i].rate);
    SendMessageA(plugin, OPTM_SETTEXT, MAKEWPARAM(OPTT_CHLABEL, i), reinterpret_cast<LPARAM>(kNightChannels[i].label));
  }
  SendMessageA(plugin, OPTM_SETVALUE, OPTI_CHTABLEEND, 0);
}

// Logs the notification code of each WM_COMMAND, which sits in the high word of wParam. The
// request for channels carries the window to answer in lParam. The table is sent from inside the
// handler, so it is complete before the handler returns.
LRESULT CALLBACK HostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) {
    g_heard.push_back({HIWORD(wp), InSendMessage() == FALSE});
    if (g_answerChannels && HIWORD(wp) == OPTN_WANTCHANNELS && lp) SendChannelTable(reinterpret_cast<HWND>(lp));
    return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

LRESULT CALLBACK MonitorProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == BWM_SETPROPERTY) {
    // The property number is the low word of wParam; the high word is dropped, so the tests
    // compare plain numbers such as 95.
    g_property.push_back({LOWORD(wp), lp});
    return 0;
  }
  // Every property query gets the same answer, whichever property is asked for.
  if (msg == BWM_GETPROPERTY) return 30;
  return DefWindowProcA(w, msg, wp, lp);
}

// Drains the message queue at least once, even with ms = 0, and otherwise keeps draining until ms
// have passed. The dispatching here also runs the Drive timer. The unsigned subtraction stays
// right when the tick counter wraps round.
void Pump(DWORD ms = 0) {
  const DWORD start = GetTickCount();
  do {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) TranslateMessage(&m), DispatchMessageA(&m);
    if (ms) Sleep(10);
  } while (GetTickCount() - start < ms);
}

int Count(int code) {
  int n = 0;
  for (const Heard& h : g_heard) n += h.code == code;
  return n;
}
// Position of the first notification with this code, or -1 when it was not heard. The order checks
// build on this: an absent code sorts before every code that was heard.
int IndexOf(int code) {
  for (size_t i = 0; i < g_heard.size(); ++i)
    if (g_heard[i].code == code) return int(i);
  return -1;
}

// The result ends in a backslash, so callers append file names directly. An existing folder is
// kept with its contents, because the failure of CreateDirectoryA is ignored; a test that needs a
// fresh state therefore deletes the files it depends on.
std::string TempFolder(const char* name) {
  char base[MAX_PATH];
  GetTempPathA(sizeof base, base);
  std::string f = std::string(base) + name;
  CreateDirectoryA(f.c_str(), nullptr);
  return f + "\\";
}

// ---- the scripted user of modal dialogs -------------------------------------------------------

struct Answer {
  std::string caption;  // looked for among the visible windows of the thread
  // Where to save a picture of the dialog; an empty string takes none.
  std::string picture;
  // Runs while the dialog is open, before the picture and the button. It may be null. As a plain
  // function pointer it accepts lambdas without captures, so data reaches it through statics or
  // globals.
  void (*act)(HWND d);
  // Id of the button that ends the dialog, pressed after the action.
  int button;
  // Starts as false; Drive sets it when it takes up the entry, and AllSeen reads it.
  bool seen;
};
std::vector<Answer> g_answers;

// Looks through the top-level windows of the calling thread for an exact caption, and returns null
// when none is visible. Hidden windows with the same caption are passed over.
HWND FindVisible(const std::string& caption) {
  struct Find {
    const std::string* caption;
    HWND found;
  } f{&caption, nullptr};
  // The callback cannot capture, so the caption and the result travel through the LPARAM as a
  // pointer to the local struct. Returning FALSE ends the enumeration at the first match.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM p) -> BOOL {
        auto* f = reinterpret_cast<Find*>(p);
        char text[160] = {};
        GetWindowTextA(w, text, sizeof text);
        if (*f->caption != text || !IsWindowVisible(w)) return TRUE;
        f->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&f));
  return f.found;
}

// Timer callback that plays the user. A modal dialog's own message loop dispatches it too, so it
// still runs while the code that opened the dialog is blocked. Each tick deals with at most one
// entry, the first not yet seen.
void CALLBACK Drive(HWND, UINT, UINT_PTR, DWORD) {
  for (Answer& a : g_answers) {
    if (a.seen) continue;
    HWND d = FindVisible(a.caption);
    // Entries are strictly ordered: while the dialog of this one is not up, later ones wait, even
    // if theirs is already visible.
    if (!d) return;
    // Marked before the action runs, so that a tick dispatched during the action or the capture
    // does not take the same entry twice.
    a.seen = true;
    if (a.act) a.act(d);
    // Paints what the action changed, so the picture shows the new state.
    UpdateWindow(d);
    if (!a.picture.empty()) {
      EXPECT_TRUE(CaptureWindowTree(d, a.picture)) << a.picture;
    }
    // Posted rather than sent, so this callback returns first and the dialog's own loop handles
    // the button.
    PostMessageA(d, WM_COMMAND, MAKEWPARAM(a.button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, a.button)));
    return;
  }
}

// Replaces the whole script, including entries that were not reached. Call it before messages are
// pumped for the command that opens the dialog.
void Expect(std::vector<Answer> answers) {
  g_answers = std::move(answers);
}
// An empty script counts as finished.
bool AllSeen() {
  for (const Answer& a : g_answers)
    if (!a.seen) return false;
  return true;
}

class Setup : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each case starts in the program's folder: a file dialog of an earlier case may have
    // moved the current folder, and the pictures are written relative to it.
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    if (char* slash = std::strrchr(exe, '\\')) {
      *slash = 0;
      SetCurrentDirectoryA(exe);
    }
    // The fixture registers the host and monitor classes itself but not NVIEWRESPANALY, so the
    // library has to be loaded before the plug-in window is created.
    ASSERT_NE(LoadLibraryA("AIRSCAN.dll"), nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "AIRSCANSETUPHOST";
    // Window classes last as long as the process. From the second case on, both registrations
    // fail, the result is ignored and the first registration goes on serving.
    RegisterClassA(&wc);
    wc.lpfnWndProc = MonitorProc;
    wc.lpszClassName = "AIRSCANSETUPMONITOR";
    RegisterClassA(&wc);
    host_ = CreateWindowA("AIRSCANSETUPHOST", "", WS_OVERLAPPEDWINDOW, 0, 0, 1000, 320, nullptr, nullptr, wc.hInstance, nullptr);
    monitor_ = CreateWindowA("AIRSCANSETUPMONITOR", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    // The viewer's B slot: about 220 pixels high.
    plugin_ = CreateWindowA("NVIEWRESPANALY", "", WS_CHILD | WS_VISIBLE, 0, 0, 980, 220, host_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(OPT_B_CONTROL_ID + 2)), nullptr, nullptr);
    ASSERT_NE(plugin_, nullptr);
    // A timer without a window gets its id from the system, and TearDown needs that returned id to
    // stop it. Thread timers arrive through the message queue, so Drive runs only while something
    // dispatches messages.
    timer_ = SetTimer(nullptr, 0, 40, Drive);
  }
  void TearDown() override {
    // The flag is global and would otherwise make the host answer channel requests in the next
    // case as well.
    g_answerChannels = false;
    KillTimer(nullptr, timer_);
    g_answers.clear();
    // Several tests destroy the plug-in window themselves, so the handle may already be dead here.
    if (IsWindow(plugin_)) DestroyWindow(plugin_);
    DestroyWindow(monitor_);
    DestroyWindow(host_);
  }
  // The settings folder (with the files a test writes first), the language, a recording.
  void Start(const std::string& settings, int language, bool record = true, bool readOnly = false) {
    settings_ = settings;
    // The set-up messages go out in a fixed order: attachment, language and write protection, then
    // the paths and the monitor, and the recording last. By the time it opens, the plug-in has
    // been told its language, its folders and whether it may write.
    SendMessageA(plugin_, OPTM_ATTACH, reinterpret_cast<WPARAM>(host_), OPT_B_CONTROL_ID + 2);
    SendMessageA(plugin_, OPTM_SETVALUE, OPTI_LANGUAGE, language);
    if (readOnly) SendMessageA(plugin_, OPTM_SETVALUE, OPTI_READONLY, 1);
    const std::string program = TempFolder("airscan-setup-program");
    SendMessageA(plugin_, OPTM_SETPATH, 2, reinterpret_cast<LPARAM>(program.c_str()));
    SendMessageA(plugin_, OPTM_SETPATH, 1, reinterpret_cast<LPARAM>("C:\\SOMNARA.INI"));
    SendMessageA(plugin_, OPTM_SETPATH, 0, reinterpret_cast<LPARAM>(settings.c_str()));
    SendMessageA(plugin_, OPTM_SETMONITOR, reinterpret_cast<WPARAM>(monitor_), 0);
    if (record) {
      // The settings folder is also the recording's folder, so NIGHT1.RSP and NIGHT1.RTD are
      // looked for beside RESPLOG.INI.
      night_ = settings + "NIGHT1.DAT";
      // Results left by an earlier run would be there when the recording opens, so they are
      // removed first.
      DeleteFileA((settings + "NIGHT1.RSP").c_str());
      SendMessageA(plugin_, OPTM_OPENRECORD, 0, reinterpret_cast<LPARAM>(night_.c_str()));
    }
    SendMessageA(Panel(), WM_USER + 125, 0, 0);
    ShowWindow(host_, SW_SHOW);
    Pump(100);
    // Pumping comes before clearing, so notifications posted during the start are delivered and
    // dropped. The tests then count only what their own actions cause.
    g_heard.clear();
    g_property.clear();
  }
  // Looked up afresh on each call, because tests destroy and recreate the plug-in window and a
  // stored handle would go stale.
  HWND Panel() const { return GetDlgItem(plugin_, 1102); }
  HRESPINFO Info() const { return reinterpret_cast<HRESPINFO>(SendMessageA(plugin_, OPTM_GETHANDLE, OPTH_RESPDATA, 0)); }
  // A list choice as the user makes it: the selection, then its notification.
  void Choose(int id, const char* text) {
    HWND box = GetDlgItem(Panel(), id);
    // The search covers the whole list and compares complete strings, so the padding in entries
    // such as "  OFF " has to be given exactly. Without a match the result is -1, and the
    // assertion leaves this helper before anything is selected; the calling test itself runs on.
    const LRESULT i = SendMessageA(box, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text));
    ASSERT_GE(i, 0) << text;
    SendMessageA(box, CB_SETCURSEL, WPARAM(i), 0);
    // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE that a real choice would cause
    // is sent by hand.
    SendMessageA(Panel(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
    Pump(50);
  }
  // Posted, because a command that opens a modal dialog would keep SendMessage from returning.
  // Nothing happens until the caller pumps messages, usually through WaitAllSeen.
  void Press(HWND parent, int id) {
    PostMessageA(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(parent, id)));
  }
  // Pumps until the script has been played or the time is up. The press is dispatched inside Pump,
  // and a modal dialog opened by it runs its loop there, so the limit is checked only between
  // pumps.
  bool WaitAllSeen(DWORD ms = 8000) {
    const DWORD start = GetTickCount();
    while (!AllSeen() && GetTickCount() - start < ms) Pump(20);
    // An entry counts as seen before its button has been handled; this extra time lets the last
    // dialog close and its caller finish.
    Pump(100);
    return AllSeen();
  }
  // Returns the list texts in order and unchanged, leading spaces included, so whole lists can be
  // compared.
  std::vector<std::string> Entries(int id) {
    std::vector<std::string> v;
    HWND box = GetDlgItem(Panel(), id);
    for (LRESULT i = 0, n = SendMessageA(box, CB_GETCOUNT, 0, 0); i < n; ++i) {
      char text[64] = {};
      SendMessageA(box, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
      v.push_back(text);
    }
    return v;
  }
  // A missing file, section or key gives an empty string. Most callers destroy the plug-in window
  // first, so that they read what is in the file once it has gone.
  std::string Ini(const char* file, const char* section, const char* key) {
    char v[128] = {};
    GetPrivateProfileStringA(section, key, "", v, sizeof v, (settings_ + file).c_str());
    return v;
  }
  HWND host_ = nullptr, monitor_ = nullptr, plugin_ = nullptr;
  UINT_PTR timer_ = 0;
  std::string settings_, night_;
};

// A recording closed without a result (nothing analysed, nothing changed) gains no .RSP and no
// .RTD; one with an edit keeps its results.
TEST_F(Setup, ACloseWithoutResultsWritesNoResultFiles) {
  for (bool edited : {false, true}) {
    // Each round has its own folder, so result files of the edited round cannot turn up in the
    // unchanged one.
    Start(TempFolder(edited ? "airscan-setup-edited" : "airscan-setup-unchanged"), 0);
    // Start removes an old .RSP but not an old .RTD, which would make the check below fail.
    DeleteFileA((settings_ + "NIGHT1.RTD").c_str());
    // Setting the modified flag stands in for a real edit; it is the one difference between the
    // two rounds.
    if (edited) BRKITSetInfo(Info(), RESPINFO_MODIFIED, 0, 1);
    SendMessageA(plugin_, OPTM_CLOSERECORD, 0, 0);
    Pump(50);
    // Whether the file exists must equal whether there was an edit, so one line covers both
    // rounds.
    EXPECT_EQ(GetFileAttributesA((settings_ + "NIGHT1.RSP").c_str()) != INVALID_FILE_ATTRIBUTES, edited) << edited;
    if (!edited) EXPECT_EQ(GetFileAttributesA((settings_ + "NIGHT1.RTD").c_str()), INVALID_FILE_ATTRIBUTES);
  }
}

TEST_F(Setup, InputPanelChangeSavesClosesOpensAndSetsTheAreaMenu) {
  Start(TempFolder("airscan-setup-input"), 1);
  HWND panel = Panel();
  ASSERT_NE(panel, nullptr);
  char cls[16] = {};
  GetClassNameA(panel, cls, sizeof cls);
  EXPECT_STREQ(cls, "#32770");
  // A night with results to keep (an edit): the change saves them first. Without any, nothing
  // is written beside the recording.
  BRKITSetInfo(Info(), RESPINFO_MODIFIED, 0, 1);
  Choose(1522, "Resp/Ar.");
  EXPECT_NE(GetFileAttributesA((settings_ + "NIGHT1.RSP").c_str()), INVALID_FILE_ATTRIBUTES) << "the results were saved first";
  ASSERT_EQ(Count(OPTN_SHOWRESPPANEL), 1);
  EXPECT_TRUE(g_heard[size_t(IndexOf(OPTN_SHOWRESPPANEL))].posted);
  // If the refresh were missing, its index would be -1 and the comparison would fail, so this
  // checks both that it came and that it came after the panel request.
  EXPECT_GT(IndexOf(OPTN_REFRESHPAGE), IndexOf(OPTN_SHOWRESPPANEL));
  ASSERT_FALSE(g_property.empty());
  EXPECT_EQ(g_property[0], std::make_pair(95, LPARAM(1)));
  g_heard.clear(), g_property.clear();
  Choose(1522, "  OFF ");
  EXPECT_EQ(Count(OPTN_HIDERESPPANEL), 1) << "the panel opened here is closed";
  // Counts cannot be negative, so a sum of zero means that none of the three panels was requested.
  EXPECT_EQ(Count(OPTN_SHOWRESPPANEL) + Count(OPTN_SHOWPLMPANEL) + Count(OPTN_SHOWPESPANEL), 0);
  ASSERT_FALSE(g_property.empty());
  EXPECT_EQ(g_property[0], std::make_pair(95, LPARAM(0)));
  g_heard.clear();
  // Choose sends the notification even though the selection stays the same, so the panel itself
  // has to notice that nothing changed.
  Choose(1522, "  OFF ");
  EXPECT_TRUE(g_heard.empty()) << "the same entry again changes nothing";
}

TEST_F(Setup, PesEntriesOnlyWithPesAnalysis) {
  Start(TempFolder("airscan-setup-pes"), 0);
  EXPECT_EQ(Entries(1522), (std::vector<std::string>{"  OFF ", "Resp/Ar.", "PLMs/Ar."}));
  EXPECT_EQ(Entries(1521), (std::vector<std::string>{" Resp", "Arousal", " PLMs"}));
  // The lists were just checked without the Pes entries. The flag is set on the open data, then
  // the recording is opened again and the panel gets its message, so that the lists read next are
  // the refilled ones.
  BRKITSetInfo(Info(), RESPINFO_PESENABLE, 0, 1);
  SendMessageA(plugin_, OPTM_OPENRECORD, 0, reinterpret_cast<LPARAM>(night_.c_str()));
  SendMessageA(Panel(), WM_USER + 125, 0, 0);
  EXPECT_EQ(Entries(1522).back(), "Pes/Ar.");
  EXPECT_EQ(Entries(1521).back(), " Pes");
}

TEST_F(Setup, ATypedLabelBecomesTheRoleLabel) {
  Start(TempFolder("airscan-setup-label"), 1);
  HWND eeg = GetDlgItem(Panel(), 2304);
  SetWindowTextA(eeg, "Fp1-A2");
  // Setting the text from code moves no focus, so the notification for leaving the field is sent
  // by hand.
  SendMessageA(Panel(), WM_COMMAND, MAKEWPARAM(2304, CBN_KILLFOCUS), reinterpret_cast<LPARAM>(eeg));
  char text[40] = {};
  GetWindowTextA(eeg, text, sizeof text);
  EXPECT_STREQ(text, "Fp1-A2") << "a label no channel has stays as typed";
  DestroyWindow(plugin_);
  EXPECT_EQ(Ini("RESPLOG.INI", "RESPAUTO", "EEGChLabel1"), "Fp1-A2");
}

TEST_F(Setup, PanelButtonsOpenTheirDialogs) {
  const std::string s = TempFolder("airscan-setup-buttons");
  // Both option files have to be in place before Start hands this folder to the plug-in.
  WritePrivateProfileStringA("INITIAL", "ScoreOption", "1", (s + "RESPLOGOPT.INI").c_str());
  WritePrivateProfileStringA("INITIAL", "EventEnable", "1", (s + "SCORELOAD.INF").c_str());
  const std::string events = s + "events.txt";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // import reads it. Binary mode keeps the line ends as written.
  std::ofstream(events, std::ios::binary) << "No,Event,Start,Duration\r\n1,OA,23:10:05,12.5\r\n";
  Start(s, 1);
  HWND panel = Panel();
  // IsWindowVisible also requires every parent to be visible, which holds because Start shows the
  // host window.
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(panel, 2323))) << "score sets on: the score-set button";
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(panel, 1542)));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(panel, 1520))) << "EventEnable shows the import";
  // The score-set button: the selection dialog.
  Expect({{"解析スコア選択..", "", nullptr, IDCANCEL, false}});
  Press(panel, 2323);
  EXPECT_TRUE(WaitAllSeen()) << "RespScoreSelectDialog did not run";
  // "Compare": the comparison dialog.
  Expect({{"スコア一致率の計算", "", nullptr, IDOK, false}});
  Press(panel, 1523);
  EXPECT_TRUE(WaitAllSeen()) << "RespScoreCompareDialog did not run";
  // "Event Score Import..": the file choice, then the format dialog of RespScoreLoadRun.
  static std::string chosen;
  // The action below cannot capture the path, so it reads it from a static. The value is assigned
  // separately because a static's initialiser runs just once.
  chosen = events;
  Expect({{"Event Score Text File Select", "",
           [](HWND d) {
             // The path is written under both ids; SetDlgItemTextA simply fails for an id that the
             // dialog does not have.
             for (int id : {0x47c, 0x480}) SetDlgItemTextA(d, id, chosen.c_str());
           },
           IDOK, false},
          {"スコアイベント読み出し条件設定", "", nullptr, IDCANCEL, false}});
  Press(panel, 1520);
  EXPECT_TRUE(WaitAllSeen(15000)) << "RespScoreLoadRun did not run";
  // "Trend Setup..": GRAPHSETUP.
  Expect({{"Trend Graph Setup", "", nullptr, IDCANCEL, false}});
  Press(panel, 1519);
  EXPECT_TRUE(WaitAllSeen());
  DestroyWindow(plugin_);
  // The format dialog was cancelled, yet the path picked in the file dialog is still expected in
  // the settings.
  EXPECT_EQ(Ini("RESPLOG.INI", "INITIAL", "LoadScoreFilePath"), events);
}

TEST_F(Setup, EveryPanelControlIsReachableInTheSlot) {
  // The demo night open: the role lists hold its channels.
  g_answerChannels = true;
  Start(TempFolder("airscan-setup-scroll"), 1);
  HWND panel = Panel();
  RECT rc;
  GetClientRect(panel, &rc);
  // The slot is lower than the window's layout: the window scrolls over it with its own bar,
  // and the channel panel in it, lower than its template still, scrolls its own controls.
  RECT slot;
  GetClientRect(plugin_, &slot);
  EXPECT_TRUE(GetWindowLongA(plugin_, GWL_STYLE) & WS_VSCROLL) << "a " << slot.bottom << "-px slot";
  EXPECT_GT(rc.bottom, slot.bottom) << "the panel keeps the layout's height";
  SCROLLINFO si{};
  si.cbSize = sizeof si, si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(panel, SB_VERT, &si));
  // The furthest scroll position is nMax - nPage + 1: a range of 0 to 399 with a page of 220 would
  // leave 180. The cast matters because nPage is unsigned; without it a negative result would wrap
  // to a large number and pass.
  EXPECT_GT(si.nMax - int(si.nPage) + 1, 0) << "the template is taller than the slot";
  EXPECT_TRUE(CaptureWindowTree(panel, "screenshots/airscan-chpanel-top-JP.png"));
  SendMessageA(panel, WM_VSCROLL, SB_BOTTOM, 0);
  Pump(50);
  RECT b;
  GetWindowRect(GetDlgItem(panel, 1519), &b);
  // Converts both corners from screen to panel coordinates, so that 0 is the top of the visible
  // area and rc.bottom its lower edge.
  MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&b), 2);
  EXPECT_GE(b.top, 0);
  EXPECT_LE(b.bottom, rc.bottom) << "Trend Setup.. is in view at the bottom";
  EXPECT_TRUE(CaptureWindowTree(panel, "screenshots/airscan-chpanel-bottom-JP.png"));
  SendMessageA(panel, WM_VSCROLL, SB_TOP, 0);
  GetWindowRect(GetDlgItem(panel, 1522), &b);
  MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&b), 2);
  EXPECT_GE(b.top, 0) << "back at the top";
}

TEST_F(Setup, AutoSetupOkStoresTheLevelAndItsRecovery) {
  for (int language : {1, 0}) {
    const std::string s = TempFolder(language ? "airscan-setup-auto-jp" : "airscan-setup-auto-eg");
    // Without this, values stored by an earlier run would replace the factory conditions that the
    // first dialog is checked for.
    DeleteFileA((s + "RESPLOG.INI").c_str());
    if (language == 0) {
      DestroyWindow(plugin_);
      plugin_ = CreateWindowA("NVIEWRESPANALY", "", WS_CHILD | WS_VISIBLE, 0, 0, 980, 220, host_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(OPT_B_CONTROL_ID + 2)), nullptr, nullptr);
    }
    // The factory conditions on the demo night, as the technician first sees them: every list
    // shows its value, the role lists the night's channels. Cancel.
    g_answerChannels = true;
    Start(s, language);
    Expect({{"Auto Respiration Analysis Setup...",
             language ? "screenshots/airscan-autosetup-JP.png" : "screenshots/airscan-autosetup-EG.png",
             [](HWND d) {
               // CB_GETCURSEL gives -1 when nothing is selected, so zero or more means the stored
               // value was found in its list.
               for (int id : {2318, 2319, 2320, 2321, 2322, 2310, 2311, 2313, 2312, 2314})
                 EXPECT_GE(SendDlgItemMessageA(d, id, CB_GETCURSEL, 0, 0), 0) << id << ": the factory value is listed";
               char flow[64] = {};
               GetDlgItemTextA(d, 2301, flow, sizeof flow);
               EXPECT_STREQ(flow, "Nasal Pressure") << "the flow role on the night's nasal cannula, beside its thermistor";
             },
             IDCANCEL, false}});
    Press(plugin_, 1111);
    EXPECT_TRUE(WaitAllSeen());
    // A value that no list holds: nothing chosen, and kept through OK.
    DestroyWindow(plugin_);
    // Written between the end of one plug-in window and the creation of the next: the old window
    // can no longer overwrite the value, and the new one starts with it in the file.
    WritePrivateProfileStringA("RESPAUTO", "ApneaDuration", "11", (s + "RESPLOG.INI").c_str());
    plugin_ = CreateWindowA("NVIEWRESPANALY", "", WS_CHILD | WS_VISIBLE, 0, 0, 980, 220, host_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(OPT_B_CONTROL_ID + 2)), nullptr, nullptr);
    Start(s, language);
    Expect({{"Auto Respiration Analysis Setup...", "",
             [](HWND d) {
               // An empty selection is the state under test: OK must not turn it into some listed
               // value, which the last check of the round confirms in the file.
               EXPECT_EQ(SendDlgItemMessageA(d, 2320, CB_GETCURSEL, 0, 0), CB_ERR) << "11 s is not listed";
               HWND level = GetDlgItem(d, 2318);
               const LRESULT i = SendMessageA(level, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("20"));
               SendMessageA(level, CB_SETCURSEL, WPARAM(i), 0);
               SendMessageA(d, WM_COMMAND, MAKEWPARAM(2318, CBN_SELCHANGE), reinterpret_cast<LPARAM>(level));
             },
             IDOK, false}});
    Press(plugin_, 1111);
    EXPECT_TRUE(WaitAllSeen());
    DestroyWindow(plugin_);
    EXPECT_EQ(Ini("RESPLOG.INI", "RESPAUTO", "ApneaLevel"), "20");
    EXPECT_EQ(Ini("RESPLOG.INI", "RESPAUTO", "ApneaDuration"), "11") << "a value not listed is kept";
  }
}

TEST_F(Setup, AWriteProtectedRecordingOpensTheReportSetupOnly) {
  for (int language : {1, 0}) {
    const std::string s = TempFolder(language ? "airscan-setup-report-jp" : "airscan-setup-report-eg");
    DeleteFileA((s + "RESPLOG.INI").c_str());
    // The first round ends by destroying the plug-in window, so the second needs a new one.
    if (language == 0) {
      plugin_ = CreateWindowA("NVIEWRESPANALY", "", WS_CHILD | WS_VISIBLE, 0, 0, 980, 220, host_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(OPT_B_CONTROL_ID + 2)), nullptr, nullptr);
    }
    WritePrivateProfileStringA("RESPAUTO", "ApneaLevel", "25", (s + "RESPLOG.INI").c_str());
    Start(s, language, true, true);
    Expect({{"Respiration Report Setup...",
             language ? "screenshots/airscan-reportsetup-JP.png" : "screenshots/airscan-reportsetup-EG.png",
             [](HWND d) {
               // The same button, 1111, opens a different dialog for a write-protected recording;
               // the missing apnoea level control tells the two apart.
               EXPECT_EQ(GetDlgItem(d, 2318), nullptr) << "no detection condition here";
               HWND mode = GetDlgItem(d, 2334);
               // A report option is changed so that OK is pressed on an edited dialog, and the
               // level of 25 must come through that as well.
               SendMessageA(mode, CB_SETCURSEL, 2, 0);
               SendMessageA(d, WM_COMMAND, MAKEWPARAM(2334, CBN_SELCHANGE), reinterpret_cast<LPARAM>(mode));
             },
             IDOK, false}});
    Press(plugin_, 1111);
    EXPECT_TRUE(WaitAllSeen());
    DestroyWindow(plugin_);
    EXPECT_EQ(Ini("RESPLOG.INI", "RESPAUTO", "ApneaLevel"), "25") << "OK leaves the detection conditions";
  }
}

TEST_F(Setup, TheTrendWindowSharesTheCursorAndKeepsItsPlacement) {
  const std::string s = TempFolder("airscan-setup-trend");
  const std::string ini = s + "RESPLOG.INI";
  DeleteFileA(ini.c_str());
  // Respiration, PLM, a bio trend, the hypnogram, an unused trace and a DSA trace without the
  // DSA set-up.
  const char* modes[] = {"3", "6", "1", "2", "0", "9"};
  WritePrivateProfileStringA("GRAPHINFO", "UseTrend", "6", ini.c_str());
  // The keys count from 1 while the array counts from 0, so modes[5], the DSA trace, is stored as
  // Mode6 and appears below as traces[5].
  for (int k = 0; k < 6; ++k) {
    char key[16];
    std::snprintf(key, sizeof key, "Mode%i", k + 1);
    WritePrivateProfileStringA("GRAPHINFO", key, modes[k], ini.c_str());
  }
  Start(s, 1);
  Press(plugin_, 1114);
  Pump(200);
  HWND trend = FindWindowA("NVIEWRESPTREND", nullptr);
  ASSERT_NE(trend, nullptr);
  std::vector<HWND> traces;
  // Probes more ids than there are traces, so a surplus trace would show up in the count of six.
  for (int k = 0; k < 16; ++k)
    if (HWND c = GetDlgItem(trend, 1300 + k)) traces.push_back(c);
  ASSERT_EQ(traces.size(), 6u);
  char text[40] = {};
  GetWindowTextA(traces[5], text, sizeof text);
  EXPECT_STREQ(text, "No Trend Function") << "DSA without its set-up";
  // A cursor set on one graph reaches every trace and the plug-in's own graphs.
  HWND first = nullptr;
  for (HWND c : traces) {
    char cls[32] = {};
    GetClassNameA(c, cls, sizeof cls);
    // rfind with position 0 tests for a prefix. Only windows of the NVIEW classes take part in the
    // cursor checks; the first of them plays the graph the user clicks.
    if (std::string(cls).rfind("NVIEW", 0) == 0) first = first ? first : c;
  }
  ASSERT_NE(first, nullptr);
  SendMessageA(first, RVW_SETCURSOR, 0, 1234);
  // The test gives the notification itself: first the cursor is set on one graph, then the trend
  // window is told about it. The other graphs can learn the position only through that second
  // step.
  SendMessageA(trend, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(first), RVWN_CURSOR), reinterpret_cast<LPARAM>(first));
  Pump(100);
  for (HWND c : traces) {
    char cls[32] = {};
    GetClassNameA(c, cls, sizeof cls);
    if (std::string(cls).rfind("NVIEW", 0) == 0) {
      EXPECT_EQ(SendMessageA(c, RVW_GETCURSOR, 0, 0), 1234) << cls;
    }
  }
  EXPECT_EQ(SendMessageA(trend, RVW_GETCURSOR, 0, 0), 1234);
  for (int id : {1104, 1105}) EXPECT_EQ(SendMessageA(GetDlgItem(plugin_, id), RVW_GETCURSOR, 0, 0), 1234) << id;
  // Placement: moved, closed by "Trend" again, opened again at the same place.
  MoveWindow(trend, 140, 90, 520, 610, TRUE);
  // The same button closes an open trend window and opens it when there is none.
  Press(plugin_, 1114);
  Pump(200);
  EXPECT_FALSE(IsWindow(trend));
  Press(plugin_, 1114);
  Pump(200);
  trend = FindWindowA("NVIEWRESPTREND", nullptr);
  ASSERT_NE(trend, nullptr);
  RECT rc;
  GetWindowRect(trend, &rc);
  EXPECT_EQ(rc.left, 140);
  EXPECT_EQ(rc.top, 90);
  EXPECT_EQ(rc.right - rc.left, 520);
  EXPECT_EQ(rc.bottom - rc.top, 610);
  // Closed while maximised: the placement before stays.
  ShowWindow(trend, SW_MAXIMIZE);
  SendMessageA(trend, WM_CLOSE, 0, 0);
  Pump(100);
  // The file must still hold the position and width from before maximising, not those of the full
  // screen.
  EXPECT_EQ(Ini("RESPLOG.INI", "GRAPHINFO", "PosX"), "140");
  EXPECT_EQ(Ini("RESPLOG.INI", "GRAPHINFO", "Width"), "520");
}

}  // namespace

namespace {

// The cast is needed where plain char is signed: bytes from 0x80 up would be negative there and
// pass as ASCII. An empty string counts as ASCII.
bool Ascii(const char* s) {
  for (; *s; ++s)
    if (static_cast<unsigned char>(*s) >= 0x80) return false;
  return true;
}

TEST_F(Setup, AnEnglishTrendWindowHasAnEnglishMenu) {
  for (int language : {0, 1}) {
    if (language) {
      plugin_ = CreateWindowA("NVIEWRESPANALY", "", WS_CHILD | WS_VISIBLE, 0, 0, 980, 220, host_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(OPT_B_CONTROL_ID + 2)), nullptr, nullptr);
    }
    Start(TempFolder(language ? "airscan-setup-menu-jp" : "airscan-setup-menu-eg"), language);
    Press(plugin_, 1114);
    Pump(200);
    HWND trend = FindWindowA("NVIEWRESPTREND", nullptr);
    ASSERT_NE(trend, nullptr);
    HMENU bar = GetMenu(trend);
    ASSERT_NE(bar, nullptr);
    int ascii = 0, items = 0;
    std::vector<HMENU> menus{bar};
    // Walks the menu bar and all its submenus level by level. The vector grows during the walk, so
    // it is indexed rather than iterated, as push_back may move its storage.
    for (size_t m = 0; m < menus.size(); ++m)
      for (int k = 0, n = GetMenuItemCount(menus[m]); k < n; ++k) {
        char text[80] = {};
        // Entries without text, such as separators, are left out of both counts.
        if (GetMenuStringA(menus[m], UINT(k), text, sizeof text, MF_BYPOSITION) <= 0) continue;
        // A submenu's title counts as an item alongside the entries inside it, so the 14 below
        // includes the titles.
        ++items, ascii += Ascii(text);
        if (HMENU sub = GetSubMenu(menus[m], k)) menus.push_back(sub);
      }
    EXPECT_EQ(items, 14);
    if (language == 0) {
      EXPECT_EQ(ascii, items) << "English viewer";
    } else {
      // Not every Japanese entry needs to contain Japanese characters; one that does is enough.
      EXPECT_LT(ascii, items) << "the Japanese menu";
    }
    DestroyWindow(plugin_);
  }
}

}  // namespace

namespace {

// The trend window's "SaO2 Analysis File Output..": a refused export says why in a message and
// asks for no file; with an SaO2 trace shown it asks where to save, starting from the set's
// _SAO2.CSV name and then from the name last chosen, and writes the set's SaO2 analysis text.
constexpr int kSaO2FileCommand = 4012;
const char kSaO2DialogTitle[] = "SaO2 Analysis Text File Select";

// Globals, because the action of an Answer is a plain function pointer. The test sets the first
// and clears the second before each dialog.
std::string g_typedFile, g_proposedFile;
void TypeSaO2File(HWND d) {
  for (int edit : {0x47c, 0x480}) {
    char proposed[MAX_PATH] = {};
    GetDlgItemTextA(d, edit, proposed, sizeof proposed);
    // Read before the field is overwritten, and only the first name found is kept, so a later
    // field cannot replace the dialog's own proposal with the typed path.
    if (proposed[0] && g_proposedFile.empty()) g_proposedFile = proposed;
    SetDlgItemTextA(d, edit, g_typedFile.c_str());
  }
}
std::string g_messageText;
// Copies the message while its window still exists; Drive presses the button after the action has
// returned.
void ReadMessage(HWND d) {
  char text[256] = {};
  GetDlgItemTextA(d, 0xFFFF, text, sizeof text);
  g_messageText = text;
}

// Starts from an empty settings file, so no trace of an earlier case survives. The modes {"3",
// "4", "8"} give UseTrend=3, Mode1=3, Mode2=4 and Mode3=8. Call it before Start.
void WriteTraces(const std::string& ini, const std::vector<const char*>& modes) {
  DeleteFileA(ini.c_str());
  WritePrivateProfileStringA("GRAPHINFO", "UseTrend", std::to_string(modes.size()).c_str(), ini.c_str());
  for (size_t k = 0; k < modes.size(); ++k)
    WritePrivateProfileStringA("GRAPHINFO", ("Mode" + std::to_string(k + 1)).c_str(), modes[k], ini.c_str());
}

TEST_F(Setup, TheSaO2ExportSaysWhyItIsRefusedAndAsksForNoFile) {
  struct Case {
    const char* name;
    int language;
    bool record;
    std::vector<const char*> modes;  // the trend traces, by kind
    // Null where the exact wording is not compared; the message then just has to be non-empty.
    const char* reason;
  };
  // The case without a recording lists mode 4, as the successful export further down does, so its
  // refusal is down to the recording and not to the choice of traces.
  const Case cases[] = {
      {"no SaO2 trace", 0, true, {"3", "6"}, "No SaO2 trend is shown in the trend window: the SaO2 analysis file cannot be written."},
      {"no recording", 0, false, {"4", "3"}, "There are no analysis results or trends: the SaO2 analysis file cannot be written."},
      {"no SaO2 trace, Japanese", 1, true, {"3"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!IsWindow(plugin_))
      plugin_ = CreateWindowA("NVIEWRESPANALY", "", WS_CHILD | WS_VISIBLE, 0, 0, 980, 220, host_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(OPT_B_CONTROL_ID + 2)), nullptr, nullptr);
    const std::string s = TempFolder(c.language ? "airscan-setup-sao2-jp" : "airscan-setup-sao2-eg");
    WriteTraces(s + "RESPLOG.INI", c.modes);
    Start(s, c.language, c.record);
    Press(plugin_, 1114);
    Pump(200);
    HWND trend = FindWindowA("NVIEWRESPTREND", nullptr);
    ASSERT_NE(trend, nullptr);
    g_messageText.clear();
    const char* caption = c.language ? "酸素飽和度解析用ファイル出力" : "SaO2 Analysis File Output";
    const std::string picture = std::string("screenshots/airscan-sao2-refused-") + (c.record ? "notrace-" : "norecord-") +
                                (c.language ? "JP" : "EG") + ".png";
    Expect({{caption, picture, ReadMessage, IDOK, false}});
    // Posted, because the refusal opens a modal message that would hold up a sent command.
    PostMessageA(trend, WM_COMMAND, MAKEWPARAM(kSaO2FileCommand, 0), 0);
    EXPECT_TRUE(WaitAllSeen()) << "the refusal says why";
    if (c.reason) {
      EXPECT_EQ(g_messageText, c.reason);
    } else {
      EXPECT_FALSE(g_messageText.empty());
    }
    Pump(300);
    HWND asked = FindVisible(kSaO2DialogTitle);
    EXPECT_EQ(asked, nullptr) << "a refused export asks for no file";
    if (asked) PostMessageA(asked, WM_COMMAND, IDCANCEL, 0), Pump(300);
    SendMessageA(trend, WM_CLOSE, 0, 0);
    DestroyWindow(plugin_);
    Pump(100);
  }
}

TEST_F(Setup, TheSaO2ExportAsksFromTheSetsNameAndWritesTheText) {
  const std::string s = TempFolder("airscan-setup-sao2-save");
  WriteTraces(s + "RESPLOG.INI", {"3", "4", "8"});
  Start(s, 0);
  Press(plugin_, 1114);
  Pump(200);
  HWND trend = FindWindowA("NVIEWRESPTREND", nullptr);
  ASSERT_NE(trend, nullptr);
  // The night's sleep window, which the text's stage rows follow (a host without a hypnogram).
  RESPINFO& record = *reinterpret_cast<RESPINFO*>(Info());
  record.epochTime = 30, record.onsetSecond = 60, record.sleepEndSecond = 600;
  char program[MAX_PATH] = {};
  // Taken before the first save dialog, while the current folder is still the one set by SetUp.
  GetCurrentDirectoryA(sizeof program, program);
  const std::string chosen[2] = {s + "FIRST.CSV", s + "SECOND.CSV"};
  // The first proposal is made from the recording's name, NIGHT1. The second is the file chosen in
  // the first round, shown without its folder.
  const std::string proposed[2] = {"NIGHT1_SAO2.CSV", "FIRST.CSV"};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    // A file from an earlier run would satisfy the checks even if nothing were written now.
    DeleteFileA(chosen[k].c_str());
    g_typedFile = chosen[k], g_proposedFile.clear(), g_messageText.clear();
    // The dialog makes its folder the current one: the picture is named from the program's.
    Expect({{kSaO2DialogTitle, k == 0 ? std::string(program) + "\\screenshots\\airscan-sao2-save-EG.png" : "", TypeSaO2File, IDOK, false}});
    PostMessageA(trend, WM_COMMAND, MAKEWPARAM(kSaO2FileCommand, 0), 0);
    ASSERT_TRUE(WaitAllSeen()) << "the save dialog";
    Pump(300);
    // The dialog starts in the folder of the name kept for the set, that name proposed.
    EXPECT_EQ(g_proposedFile, proposed[k]);
    std::ifstream in(chosen[k], std::ios::binary);
    ASSERT_TRUE(in.good()) << "no file written";
    // The extra parentheses round the first argument keep the line from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("Brevane Trend Graph Output\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("Onset Time,60\r\nOffset Time,600\r\n"), std::string::npos) << text;
    // The string holds every byte of the file, embedded zeros included, so leftover buffer
    // contents after the text would be found.
    EXPECT_EQ(text.find('\0'), std::string::npos) << "the text alone";
  }
  SendMessageA(trend, WM_CLOSE, 0, 0);
}

}  // namespace
