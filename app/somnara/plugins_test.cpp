// The plug-in host with real libraries under Wine: the slot outcome table with the refused test
// DLLs and the probe, the attach handshake, a whole open/page/close cycle as the probe saw it,
// the skip rule of a request's broadcast, and the objects left after the windows and libraries
// went.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/somnara/plugins.h"
#include "app/somnara/viewer_testing.h"

namespace somnara {
namespace {

// Runs the plug-in host against DLLs in the working folder and compares what the probe library
// recorded with exact lists of messages. In the fixture tests, Slot writes ini sections, Load
// attaches the libraries to a real host window, and g_set leads that window's procedure to the
// fixture's set, so that requests from plug-in windows reach the host. Requests that are posted
// arrive only once messages are pumped. A Probe must be made after Load, since it looks its module
// up when constructed. The last test shares none of this: it starts the viewer as a process and
// reads the trace from a log file.
PluginSet* g_set = nullptr;

LRESULT CALLBACK HostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // g_set is null while the window is being created and again while it is destroyed; commands are
  // then left to the default procedure.
  if (msg == WM_COMMAND && g_set && SlotOfControlId(LOWORD(wp)) >= 0) {
    // The sender's window goes along with the id because the id alone does not prove which slot is
    // asking.
    PluginsOnCommand(g_set, LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
    return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

struct Probe {
  // Takes no reference on the library, so the handle holds only while a slot keeps the DLL loaded.
  HMODULE lib = GetModuleHandleA("PLUGPROBE.dll");
  template <class F>
  F Get(const char* name) {
    // Null when the library has no such export; Trace then gives an empty list.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(lib, name)));
  }
  std::vector<std::string> Trace() {
    auto count = Get<int(WINAPI*)()>("PlugProbeTraceCount");
    auto line = Get<int(WINAPI*)(int, char*, int)>("PlugProbeTraceLine");
    std::vector<std::string> out;
    for (int i = 0; count && line && i < count(); ++i) {
      char text[400];
      line(i, text, sizeof text);
      out.emplace_back(text);
    }
    return out;
  }
  void Clear() { Get<void(WINAPI*)()>("PlugProbeClear")(); }
  void Reset(int defaults) { Get<void(WINAPI*)(int)>("PlugProbeReset")(defaults); }
  void Answer(UINT msg, LONG_PTR v) { Get<void(WINAPI*)(UINT, LONG_PTR)>("PlugProbeAnswer")(msg, v); }
  LRESULT Request(HWND w, int code) { return Get<LRESULT(WINAPI*)(HWND, int, int)>("PlugProbeRequest")(w, code, 0); }
};

// gtest builds a new fixture object for each test, so every test starts with a zeroed set, its own
// window and no ini file.
class PluginsTest : public ::testing::Test {
 protected:
  PluginSet set{};
  HWND main = nullptr;
  char folder[MAX_PATH]{}, ini[MAX_PATH]{};

  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PLUGHOSTTEST";
    // Fails from the second test on, as the class stays registered in the process; the result is
    // ignored because the first registration still serves.
    RegisterClassA(&wc);
    main = CreateWindowExA(0, "PLUGHOSTTEST", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                           wc.hInstance, nullptr);
    ASSERT_TRUE(main);
    g_set = &set;
    // The plug-in DLLs are looked for here, so the tests have to be started in the folder that
    // holds them.
    GetCurrentDirectoryA(sizeof folder, folder);
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // The process id keeps parallel runs apart. The path must be full, because the profile
    // functions look for a bare file name in the Windows folder.
    std::snprintf(ini, sizeof ini, "%splughost-%lu.ini", temp, GetCurrentProcessId());
    DeleteFileA(ini);
  }
  void TearDown() override {
    // Windows go before libraries: their window procedures are code inside the DLLs, and a message
    // after the unload would jump into unmapped memory.
    PluginsDestroyWindows(&set);
    for (int n = 1; n <= kPluginSlotsPerKind; ++n) PluginReleaseSlotLibraries(&set.host, n);
    g_set = nullptr;
    DestroyWindow(main);
    DeleteFileA(ini);
  }
  // Without a label the OptionLabel key is not written, and the host falls back to the section
  // name, as with BOPTION6 below.
  void Slot(const char* section, const char* dll, const char* cls, const char* label = nullptr) {
    WritePrivateProfileStringA(section, "DLLName", dll, ini);
    WritePrivateProfileStringA(section, "ClassName", cls, ini);
    if (label) WritePrivateProfileStringA(section, "OptionLabel", label, ini);
  }
  // a and b are the numbers of A and B slots to read. The result is true even if some slots were
  // refused, but false when the only slot fails.
  bool Load(int a, int b) { return PluginsLoad(&set, main, GetModuleHandleA(nullptr), folder, ini, 0, a, b); }
  HWND Window(int slot) { return static_cast<HWND>(set.host.slots[slot].window); }
};

TEST_F(PluginsTest, SlotOutcomesWithRealLibraries) {
  const char* kinds[] = {"A", "B"};
  for (const char* k : kinds) {
    // Gives "AOPTION3" for kind A and n = 3. The temporary string lives until the end of the full
    // Slot call, so its c_str() may be passed on.
    auto sec = [&](int n) { return std::string(k) + "OPTION" + std::to_string(n); };
    Slot(sec(1).c_str(), "PLUGMISSING.dll", "PLUGPROBECLASS");
    Slot(sec(2).c_str(), "PLUGNOEXPORT.dll", "PLUGNOEXPORTCLASS");
    Slot(sec(3).c_str(), "PLUGVERSION0.dll", "PLUGVERSION0CLASS");
    Slot(sec(4).c_str(), "PLUGNOCLASS.dll", "PLUGNOCLASSCLASS");
    Slot(sec(5).c_str(), "PLUGPROBE.dll", "PLUGPROBECLASS", "Probe");
    Slot(sec(6).c_str(), "PLUGBASE.dll", "PLUGBASECLASS");
  }
  ASSERT_TRUE(Load(6, 6));
  const SlotOutcome expected[] = {SlotOutcome::LoadFailed, SlotOutcome::NoExport, SlotOutcome::VersionZero,
                                  SlotOutcome::NoWindow,   SlotOutcome::Attached, SlotOutcome::Attached};
  // A slots fill the first kPluginSlotsPerKind places of the arrays and B slots follow, so both
  // kinds must show the same six outcomes.
  for (int base : {0, kPluginSlotsPerKind}) {
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(set.host.outcomes[base + i], expected[i]) << base + i << " " << SlotOutcomeName(set.host.outcomes[base + i]);
      EXPECT_EQ(set.host.slots[base + i].used != 0, i >= 4);
    }
    EXPECT_STREQ(set.host.slots[base + 4].label, "Probe");
    EXPECT_EQ(set.host.slots[base + 4].version, 100);
    HWND w = Window(base + 4);
    ASSERT_TRUE(w);
    EXPECT_EQ(GetDlgCtrlID(w), SlotControlId(base + 4));
    EXPECT_EQ(GetParent(w), main);
    EXPECT_FALSE(IsWindowVisible(w));
  }
  EXPECT_STREQ(set.host.slots[SlotIndexB(6)].label, "BOPTION6");
  // Refused before the first attach: released (version 0 although its class was registered).
  EXPECT_EQ(set.host.libraries[SlotIndexA(3)], nullptr);
  // Refused in B slots after A slots were attached: stays loaded.
  EXPECT_NE(set.host.libraries[SlotIndexB(3)], nullptr);
}

TEST_F(PluginsTest, LoadedByFullPathNeverThroughTheSearchPath) {
  // The same name in another folder is not found: the program folder is the only place.
  Slot("AOPTION1", "PLUGPROBE.dll", "PLUGPROBECLASS");
  // The DLL does lie in the working folder, where a load by bare name could find it; only the temp
  // folder is given to the host.
  char elsewhere[MAX_PATH];
  GetTempPathA(sizeof elsewhere, elsewhere);
  EXPECT_FALSE(PluginsLoad(&set, main, GetModuleHandleA(nullptr), elsewhere, ini, 0, 1, 0));
  EXPECT_EQ(set.host.outcomes[0], SlotOutcome::LoadFailed);
}

// The probe in A1 and B1: the handshake, then one recording opened, paged and closed.
TEST_F(PluginsTest, ProbeTraceOfAWholeCycle) {
  Slot("AOPTION1", "PLUGPROBE.dll", "PLUGPROBECLASS");
  Slot("BOPTION1", "PLUGPROBE.dll", "PLUGPROBECLASS");
  ASSERT_TRUE(Load(1, 1));
  testing::Pump(200);  // the posted OPTN_ATTACHED requests arrive
  Probe probe;
  ASSERT_TRUE(probe.lib);
  std::vector<std::string> handshake = probe.Trace();
  // The probe prints wParam as low word, high word: a window handle of 0x00020046 appears as
  // "70,2".
  const std::string m = std::to_string(reinterpret_cast<uintptr_t>(main) & 0xFFFF) + "," +
                        std::to_string((reinterpret_cast<uintptr_t>(main) >> 16) & 0xFFFF);
  const std::string p2 = std::string(folder), p1 = ini, p0 = std::string(folder) + "\\COND\\";
  EXPECT_EQ(handshake, (std::vector<std::string>{
                           "2000 ATTACH " + m + " 2000", "2000 SETVALUE 19,0 0", "2010 ATTACH " + m + " 2010",
                           "2010 SETVALUE 19,0 0", "2000 SETPATH 2,0 " + p2, "2000 SETPATH 1,0 " + p1,
                           "2000 SETPATH 0,0 " + p0, "2010 SETPATH 2,0 " + p2, "2010 SETPATH 1,0 " + p1,
                           "2010 SETPATH 0,0 " + p0}));
  EXPECT_EQ(set.host.slots[SlotIndexA(1)].pageData, 1);  // asked for on the settings folder
  EXPECT_EQ(set.host.slots[SlotIndexB(1)].pageData, 1);

  probe.Clear();
  // An answer of 0 means no label, so the host goes on to ask the next slot.
  probe.Answer(OPTM_GETEPOCHLABEL, 0);
  // The open/page/close cycle through the senders the recording code calls.
  PluginBroadcastOpenRecord(&set.host, 959, "C:\\DATA\\NIGHT.DAT");
  int32_t epochs[8];
  // The expected trace has epochs 0, 1 and 2 for these arguments: three queries to two slots, six
  // lines.
  const size_t n = PluginPageEpochs(0, 30, 30, 200, epochs, 8);
  char label[OPT_EPOCHLABEL_SIZE];
  for (size_t k = 0; k < n; ++k) PluginQueryEpochLabel(&set.host, epochs[k], label);
  // 30 seconds at 200 samples a second, 6000 values per channel.
  static const int16_t wave[200 * 30] = {}, marks[30] = {};
  const PluginPageChannel channels[] = {{0, 200, wave}, {1, 200, wave}};
  PluginBroadcastPageFeed(&set.host, PluginPage{30, channels, 2, marks, 1, 0});
  PluginBroadcastPosition(&set.host, 0);
  PluginBroadcastCloseRecord(&set.host);
  // The 959 given to the open call arrives as 960. The page feed goes channel by channel and,
  // within a channel, slot by slot, repeating the 30 seconds before each wave: 2 channels x 2
  // slots x 2 messages make eight lines.
  EXPECT_EQ(probe.Trace(), (std::vector<std::string>{
                               "2000 OPENRECORD 960,0 C:\\DATA\\NIGHT.DAT", "2010 OPENRECORD 960,0 C:\\DATA\\NIGHT.DAT",
                               "2000 GETEPOCHLABEL 0,0 buffer", "2010 GETEPOCHLABEL 0,0 buffer",
                               "2000 GETEPOCHLABEL 1,0 buffer", "2010 GETEPOCHLABEL 1,0 buffer",
                               "2000 GETEPOCHLABEL 2,0 buffer", "2010 GETEPOCHLABEL 2,0 buffer",
                               "2000 SETVALUE 21,0 30", "2000 PAGEWAVE 0,200 buffer", "2010 SETVALUE 21,0 30",
                               "2010 PAGEWAVE 0,200 buffer", "2000 SETVALUE 21,0 30", "2000 PAGEWAVE 1,200 buffer",
                               "2010 SETVALUE 21,0 30", "2010 PAGEWAVE 1,200 buffer", "2000 PAGEMARKS 0,1 buffer",
                               "2010 PAGEMARKS 0,1 buffer", "2000 PAGEDONE 0,0 0", "2010 PAGEDONE 0,0 0",
                               "2000 SETPOSITION 0,0 0", "2010 SETPOSITION 0,0 0", "2000 CLOSERECORD 0,0 0",
                               "2010 CLOSERECORD 0,0 0"}));
  // A label from the first slot ends the query there.
  probe.Clear();
  probe.Answer(OPTM_GETEPOCHLABEL, 1);
  EXPECT_TRUE(PluginQueryEpochLabel(&set.host, 4, label));
  EXPECT_STREQ(label, "E4");
  EXPECT_EQ(probe.Trace(), (std::vector<std::string>{"2000 GETEPOCHLABEL 4,0 buffer"}));
}

TEST_F(PluginsTest, ARequestsBroadcastSkipsTheRequesterAndForeignWindowsAreRefused) {
  Slot("AOPTION1", "PLUGPROBE.dll", "PLUGPROBECLASS");
  Slot("AOPTION2", "PLUGPROBE.dll", "PLUGPROBECLASS");
  Slot("BOPTION1", "PLUGPROBE.dll", "PLUGPROBECLASS");
  // All three slots share one loaded module, so a single Probe sees the messages of every window,
  // told apart by the control id in front.
  ASSERT_TRUE(Load(2, 1));
  testing::Pump(200);
  Probe probe;
  probe.Clear();
  // A2 asks, so only A1 (2000) and B1 (2010) may hear of it.
  probe.Request(Window(SlotIndexA(2)), OPTN_INFOCHANGED);
  EXPECT_EQ(probe.Trace(), (std::vector<std::string>{"2000 RELOADINFO 0,0 0", "2010 RELOADINFO 0,0 0"}));
  probe.Clear();
  // A1's control id with B1's window: refused, nothing sent.
  SendMessageA(main, WM_COMMAND, MAKEWPARAM(2000, OPTN_INFOCHANGED), reinterpret_cast<LPARAM>(Window(SlotIndexB(1))));
  // The host window itself is no slot's window either.
  SendMessageA(main, WM_COMMAND, MAKEWPARAM(2000, OPTN_INFOCHANGED), reinterpret_cast<LPARAM>(main));
  EXPECT_TRUE(probe.Trace().empty());
}

TEST_F(PluginsTest, NoObjectsLeftAfterWindowsAndLibrariesWent) {
  // Counted after SetUp, so the host window is part of the baseline.
  const int gdi = testing::GdiObjects(), user = testing::UserWindows();
  Slot("AOPTION1", "PLUGBASE.dll", "PLUGBASECLASS");
  Slot("BOPTION1", "PLUGPROBE.dll", "PLUGPROBECLASS");
  ASSERT_TRUE(Load(1, 1));
  testing::Pump(100);
  // Exactly one window per attached slot.
  EXPECT_EQ(testing::UserWindows(), user + 2);
  // TearDown makes the same calls again, so both must accept a set that is already emptied.
  PluginsDestroyWindows(&set);
  for (int n = 1; n <= kPluginSlotsPerKind; ++n) PluginReleaseSlotLibraries(&set.host, n);
  // A null handle shows that the last reference went and the DLL was really unloaded.
  EXPECT_EQ(GetModuleHandleA("PLUGBASE.dll"), nullptr);
  EXPECT_EQ(testing::UserWindows(), user);
  EXPECT_EQ(testing::GdiObjects(), gdi);
}

// The viewer itself: PLUGBASE from the factory settings in A slot 1, the probe added in B slot 1,
// both tabs captioned, and the probe's trace of the viewer's start and exit in order.
TEST(ViewerPlugins, TheViewerLoadsItsSlotsFromItsSettings) {
  testing::ProgramFolder folder("plugins", true);
  const std::string ini = folder.Cond("SOMNARA.INI"), log = folder.Path() + "\\probe.log";
  ASSERT_TRUE(CopyFileA(folder.Cond("DEFAULT\\SOMNARA.INI").c_str(), ini.c_str(), FALSE));
  EXPECT_EQ(testing::IniText(ini, "AOPTION1", "DLLName"), "PLUGBASE.dll");
  WritePrivateProfileStringA("INITIAL", "Language", "0", ini.c_str());
  WritePrivateProfileStringA("INITIAL", "AnalyOptionN", "1", ini.c_str());
  WritePrivateProfileStringA("BOPTION1", "DLLName", "PLUGPROBE.dll", ini.c_str());
  WritePrivateProfileStringA("BOPTION1", "ClassName", "PLUGPROBECLASS", ini.c_str());
  // A call with all names null flushes cached profile writes, so that the viewer process reads the
  // new values from disk.
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());
  // A child process copies the environment when it is created: the variable must be set before
  // Start and can be cleared right after it.
  SetEnvironmentVariableA("PLUGPROBE_LOG", log.c_str());
  testing::ViewerProcess viewer;
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  ASSERT_TRUE(viewer.Start(folder.Path(), std::string("\"") + cwd + "\\demo-night.DAT\""));
  SetEnvironmentVariableA("PLUGPROBE_LOG", nullptr);
  HWND w = viewer.MainWindow();
  ASSERT_NE(w, nullptr);
  // Gives the viewer time to attach its slots and handle their posted requests before the captions
  // are read and the window is closed.
  Sleep(1500);
  char text[64] = {};
  GetWindowTextA(GetDlgItem(w, OPT_A_TAB_ID), text, sizeof text);
  EXPECT_STREQ(text, "PlugBase");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(w, OPT_A_TAB_ID)));
  // No OptionLabel was written for this slot, so the tab shows the section name.
  GetWindowTextA(GetDlgItem(w, OPT_B_TAB_ID), text, sizeof text);
  EXPECT_STREQ(text, "BOPTION1");
  PostMessageA(w, WM_CLOSE, 0, 0);
  // The log is read only after the process has ended, when the messages of its exit are in it too.
  EXPECT_EQ(viewer.Wait(), 0);
  std::vector<std::string> lines;
  // If the log is missing, lines stays empty and the comparison below fails.
  if (FILE* f = std::fopen(log.c_str(), "rb")) {
    char line[400];
    while (std::fgets(line, sizeof line, f)) {
      std::string l(line);
      while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
      // The window words of ATTACH differ per run: the message, its id and lParam stay.
      if (l.rfind("2010 ATTACH ", 0) == 0) l = "2010 ATTACH " + l.substr(l.rfind(' ') + 1);
      // "2010 ATTACH 70,2 2010" is stored as "2010 ATTACH 2010".
      lines.push_back(l);
    }
    std::fclose(f);
  }
  const std::string p = folder.Path();
  // The match is exact, so one more message during start or exit fails the test as much as a lost
  // one.
  EXPECT_EQ(lines, (std::vector<std::string>{"2010 ATTACH 2010", "2010 SETVALUE 19,0 0", "2010 SETPATH 2,0 " + p,
                                             "2010 SETPATH 1,0 " + ini, "2010 SETPATH 0,0 " + p + "\\COND\\",
                                             // the analysis area shows the B slot's window: it is refreshed
                                             "2010 REFRESH 0,0 0"}));
}

}  // namespace
}  // namespace somnara
