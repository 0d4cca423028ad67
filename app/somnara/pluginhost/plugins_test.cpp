// The plug-in host with real libraries under Wine: the slot outcome table with the refused test
// DLLs and the probe, the attach handshake, a whole open/page/close cycle as the probe saw it,
// the skip rule of a request's broadcast, and the objects left after the windows and libraries
// went.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/somnara/pluginhost/plugins.h"
#include "app/somnara/pluginhost/requestglue.h"
#include "app/somnara/testing/viewer_testing.h"

namespace somnara {
namespace {

PluginSet* g_set = nullptr;
HRECORDHUB g_hub = nullptr;  // with a recording: the viewer's answers too
RequestState g_state{};

LRESULT CALLBACK HostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && g_set && SlotOfControlId(LOWORD(wp)) >= 0) {
    if (g_hub) {
      HubViewer viewer(w, g_hub, nullptr, 100);
      PluginAnswer(&g_set->host, &viewer, &g_state, LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
    } else {
      PluginsOnCommand(g_set, LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
    }
    return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

struct Probe {
  HMODULE lib = GetModuleHandleA("PLUGPROBE.dll");
  template <class F>
  F Get(const char* name) {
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
  void React(UINT msg, int wpLow, int code) { Get<void(WINAPI*)(UINT, int, int, int)>("PlugProbeReact")(msg, wpLow, code, 0); }
  LRESULT Request(HWND w, int code) { return Get<LRESULT(WINAPI*)(HWND, int, int)>("PlugProbeRequest")(w, code, 0); }
};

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
    RegisterClassA(&wc);
    main = CreateWindowExA(0, "PLUGHOSTTEST", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                           wc.hInstance, nullptr);
    ASSERT_TRUE(main);
    g_set = &set;
    GetCurrentDirectoryA(sizeof folder, folder);
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::snprintf(ini, sizeof ini, "%splughost-%lu.ini", temp, GetCurrentProcessId());
    DeleteFileA(ini);
  }
  void TearDown() override {
    PluginsDestroyWindows(&set);
    for (int n = 1; n <= kPluginSlotsPerKind; ++n) PluginReleaseSlotLibraries(&set.host, n);
    g_set = nullptr;
    DestroyWindow(main);
    DeleteFileA(ini);
  }
  void Slot(const char* section, const char* dll, const char* cls, const char* label = nullptr) {
    WritePrivateProfileStringA(section, "DLLName", dll, ini);
    WritePrivateProfileStringA(section, "ClassName", cls, ini);
    if (label) WritePrivateProfileStringA(section, "OptionLabel", label, ini);
  }
  bool Load(int a, int b) { return PluginsLoad(&set, main, GetModuleHandleA(nullptr), folder, ini, 0, a, b); }
  HWND Window(int slot) { return static_cast<HWND>(set.host.slots[slot].window); }
};

TEST_F(PluginsTest, SlotOutcomesWithRealLibraries) {
  const char* kinds[] = {"A", "B"};
  for (const char* k : kinds) {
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
  EXPECT_STREQ(set.host.slots[SlotIndexB(6)].label, "PLUGBASE") << "no label: the plug-in's name, not its key";
  // Refused before the first attach: released (version 0 although its class was registered).
  EXPECT_EQ(set.host.libraries[SlotIndexA(3)], nullptr);
  // Refused in B slots after A slots were attached: stays loaded.
  EXPECT_NE(set.host.libraries[SlotIndexB(3)], nullptr);
}

TEST_F(PluginsTest, LoadedByFullPathNeverThroughTheSearchPath) {
  // The same name in another folder is not found: the program folder is the only place.
  Slot("AOPTION1", "PLUGPROBE.dll", "PLUGPROBECLASS");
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
  probe.Answer(OPTM_GETEPOCHLABEL, 0);
  // The open/page/close cycle through the senders the recording code calls.
  PluginBroadcastOpenRecord(&set.host, 960, "C:\\DATA\\NIGHT.DAT");
  int32_t epochs[8];
  const size_t n = PluginPageEpochs(0, 30, 30, 200, epochs, 8);
  char label[OPT_EPOCHLABEL_SIZE];
  for (size_t k = 0; k < n; ++k) PluginQueryEpochLabel(&set.host, epochs[k], label);
  static const int16_t wave[200 * 30] = {}, marks[30] = {};
  const PluginPageChannel channels[] = {{0, 200, wave}, {1, 200, wave}};
  PluginBroadcastPageFeed(&set.host, PluginPage{30, channels, 2, marks, 1, 0});
  PluginBroadcastPosition(&set.host, 0);
  PluginBroadcastCloseRecord(&set.host);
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
  ASSERT_TRUE(Load(2, 1));
  testing::Pump(200);
  Probe probe;
  probe.Clear();
  probe.Request(Window(SlotIndexA(2)), OPTN_INFOCHANGED);
  EXPECT_EQ(probe.Trace(), (std::vector<std::string>{"2000 RELOADINFO 0,0 0", "2010 RELOADINFO 0,0 0"}));
  probe.Clear();
  // A1's control id with B1's window: refused, nothing sent.
  SendMessageA(main, WM_COMMAND, MAKEWPARAM(2000, OPTN_INFOCHANGED), reinterpret_cast<LPARAM>(Window(SlotIndexB(1))));
  SendMessageA(main, WM_COMMAND, MAKEWPARAM(2000, OPTN_INFOCHANGED), reinterpret_cast<LPARAM>(main));
  EXPECT_TRUE(probe.Trace().empty());
}

TEST_F(PluginsTest, NoObjectsLeftAfterWindowsAndLibrariesWent) {
  const int gdi = testing::GdiObjects(), user = testing::UserWindows();
  Slot("AOPTION1", "PLUGBASE.dll", "PLUGBASECLASS");
  Slot("BOPTION1", "PLUGPROBE.dll", "PLUGPROBECLASS");
  ASSERT_TRUE(Load(1, 1));
  testing::Pump(100);
  EXPECT_EQ(testing::UserWindows(), user + 2);
  PluginsDestroyWindows(&set);
  for (int n = 1; n <= kPluginSlotsPerKind; ++n) PluginReleaseSlotLibraries(&set.host, n);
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
  WritePrivateProfileStringA("BOPTION1", "OptionLabel", nullptr, ini.c_str());  // the factory slot's label goes
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());
  SetEnvironmentVariableA("PLUGPROBE_LOG", log.c_str());
  testing::ViewerProcess viewer;
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  ASSERT_TRUE(viewer.Start(folder.Path(), std::string("\"") + cwd + "\\demo-night.DAT\""));
  SetEnvironmentVariableA("PLUGPROBE_LOG", nullptr);
  HWND w = viewer.MainWindow();
  ASSERT_NE(w, nullptr);
  // The first page is fed after the window shows: wait for the probe to log it, so that a busy
  // machine does not close the viewer before its page arrives.
  auto logHolds = [&](const char* what) {
    std::string all;
    if (FILE* f = std::fopen(log.c_str(), "rb")) {
      char chunk[4096];
      size_t n;
      while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) all.append(chunk, n);
      std::fclose(f);
    }
    return all.find(what) != std::string::npos;
  };
  for (int i = 0; i < 300 && !logHolds("2010 PAGEDONE "); ++i) Sleep(100);
  char text[64] = {};
  GetWindowTextA(GetDlgItem(w, OPT_A_TAB_ID), text, sizeof text);
  EXPECT_STREQ(text, "PlugBase");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(w, OPT_A_TAB_ID)));
  GetWindowTextA(GetDlgItem(w, OPT_B_TAB_ID), text, sizeof text);
  EXPECT_STREQ(text, "PLUGPROBE") << "a slot without a label shows its plug-in's name, not its settings key";
  PostMessageA(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(viewer.Wait(), 0);
  std::vector<std::string> lines;
  if (FILE* f = std::fopen(log.c_str(), "rb")) {
    char line[400];
    while (std::fgets(line, sizeof line, f)) {
      std::string l(line);
      while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
      // The window words of ATTACH differ per run: the message, its id and lParam stay.
      if (l.rfind("2010 ATTACH ", 0) == 0) l = "2010 ATTACH " + l.substr(l.rfind(' ') + 1);
      lines.push_back(l);
    }
    std::fclose(f);
  }
  const std::string p = folder.Path();
  // The handshake, then the recording of the command line: opened, its first page fed, closed at exit.
  const std::vector<std::string> handshake{"2010 ATTACH 2010", "2010 SETVALUE 19,0 0", "2010 SETPATH 2,0 " + p,
                                           "2010 SETPATH 1,0 " + ini, "2010 SETPATH 0,0 " + p + "\\COND\\",
                                           // the analysis area shows the B slot's window: it is refreshed
                                           "2010 REFRESH 0,0 0"};
  ASSERT_GT(lines.size(), handshake.size() + 2);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + handshake.size()), handshake);
  auto at = [&](const std::string& head) {
    for (size_t i = handshake.size(); i < lines.size(); ++i)
      if (lines[i].rfind(head, 0) == 0) return i;
    return lines.size();
  };
  // The A slots get the recording first: what their answers relay to the probe comes before.
  const size_t open = at("2010 OPENRECORD ");
  ASSERT_LT(open, lines.size());
  for (size_t i = handshake.size(); i < open; ++i) EXPECT_EQ(lines[i].rfind("2010 SETVALUE ", 0), 0u) << lines[i];
  EXPECT_NE(lines[open].find("demo-night.DAT"), std::string::npos);
  const size_t wave = at("2010 PAGEWAVE "), done = at("2010 PAGEDONE "), close = at("2010 CLOSERECORD ");
  EXPECT_LT(wave, done);
  EXPECT_LT(done, close);
  EXPECT_EQ(lines[wave - 1].rfind("2010 SETVALUE 21,0 ", 0), 0u) << "the page time comes before each channel";
  EXPECT_EQ(close, lines.size() - 1) << "nothing reaches the plug-in after the recording is closed";
}


// The probe in A1 and B1 asking the viewer's answers of a recording: the demo night opened in a
// RECORDHUB instance of the test's own.
class RequestsTest : public PluginsTest {
 protected:
  HRECORDHUB hub = nullptr;
  Probe probe;
  void SetUp() override {
    PluginsTest::SetUp();
    hub = RECORDHUBCreateInfo(nullptr);
    ASSERT_TRUE(hub);
    RECORDHUBSetInfo(hub, RHINFO_CHANNEL_SLOTS, 0, 128);
    ASSERT_EQ(RECORDHUBOpenPSGFile(hub, "demo-night.DAT"), 1);
    RECORDHUBSetInfo(hub, RHINFO_EPOCH_SECONDS, 0, 30);
    RECORDHUBSetInfo(hub, RHINFO_PAGE_SECONDS, 0, 30);
    RECORDHUBCreateWaveBuffer(hub, RECORDHUBGetInfo(hub, RHINFO_SECTION, 0), 1);
    g_state = RequestState{};
    g_state.pageSeconds = g_state.epochSeconds = 30;
    g_state.mag1 = g_state.mag2 = 1;
    g_state.levelChannel = -1;
    Slot("AOPTION1", "PLUGPROBE.dll", "PLUGPROBECLASS");
    Slot("BOPTION1", "PLUGPROBE.dll", "PLUGPROBECLASS");
    ASSERT_TRUE(Load(1, 1));
    testing::Pump(200);
    g_hub = hub;
    probe.lib = GetModuleHandleA("PLUGPROBE.dll");  // loaded with the slots
    ASSERT_TRUE(probe.lib);
    probe.Reset(0);
    probe.Clear();
  }
  void TearDown() override {
    g_hub = nullptr;
    if (probe.lib) probe.Reset(1);
    PluginsTest::TearDown();
    if (hub) {
      RECORDHUBClosePSGFile(hub);
      RECORDHUBDeleteInfo(hub);
    }
  }
  HWND A1() { return Window(SlotIndexA(1)); }
  std::string V(int id, int item, int index, long long value) {
    return std::to_string(id) + " SETVALUE " + std::to_string(item) + "," + std::to_string(index) + " " +
           std::to_string(value);
  }
};

TEST_F(RequestsTest, HandleAndChannelTableOfTheDemoNight) {
  probe.Request(A1(), OPTN_WANTRECORDHUB);
  probe.Request(A1(), OPTN_WANTVALUE(OPTI_CHANNELS));
  const int32_t c = RECORDHUBGetInfo(hub, RHINFO_CHANNEL_COUNT, 0);
  ASSERT_GT(c, 1);
  EXPECT_EQ(probe.Trace(), (std::vector<std::string>{"2000 SETHANDLE 4,0 " + std::to_string(reinterpret_cast<intptr_t>(hub)),
                                                     V(2000, OPTI_CHANNELS, 0, c)}));
  probe.Clear();
  probe.Request(A1(), OPTN_WANTCHANNELS);
  const std::vector<std::string> t = probe.Trace();
  // The count, seven page values, the notch, 15 lines per channel, the end.
  ASSERT_EQ(t.size(), static_cast<size_t>(1 + 7 + 1 + 15 * c + 1));
  EXPECT_EQ(t[0], V(2000, OPTI_CHANNELS, 0, c));
  EXPECT_EQ(t[1], V(2000, OPTI_PAGETIME, 0, 30));
  const int e = RECORDHUBGetInfo(hub, RHINFO_EVENT_CHANNEL, 0) ? 1 : 0;
  char label[128] = {};
  RECORDHUBGetChText(hub, 1, e, label);
  EXPECT_EQ(t[9], V(2000, OPTI_CHSHOW, 0, RECORDHUBGetChInfo(hub, RHCH_SHOW, e)));
  EXPECT_EQ(t[11], V(2000, OPTI_CHRATE, 0, RECORDHUBGetChInfo(hub, RHCH_SAMPLE_RATE, e)));
  EXPECT_EQ(t[21], "2000 SETTEXT 20,0 " + std::string(label));
  EXPECT_EQ(t[23], V(2000, OPTI_CHLEVELS, 0, 0));
  EXPECT_EQ(t.back(), V(2000, OPTI_CHTABLEEND, 0, 0));
  if (e) {
    EXPECT_EQ(t[9 + 15 * (c - 1) + 2], V(2000, OPTI_CHRATE, c - 1, 0));  // the entry past the records
  }
}

// 36: 0 and 601 seconds are refused; 20 is taken, relayed to B1, and B1's own request made
// during that relay is answered before the answer to A1 goes on.
TEST_F(RequestsTest, EpochTimeRangeAndARequestDuringItsRelay) {
  for (LONG_PTR e : {0, 601}) {
    probe.Clear();
    probe.Answer(OPTM_GETVALUE, e);
    probe.Request(A1(), OPTN_EPOCHTIME);
    EXPECT_EQ(probe.Trace(), (std::vector<std::string>{"2000 GETVALUE 20,0 0"})) << e;
    EXPECT_EQ(RECORDHUBGetInfo(hub, RHINFO_PAGE_SECONDS, 0), 30);
  }
  probe.Clear();
  probe.Answer(OPTM_GETVALUE, 20);
  probe.React(OPTM_SETVALUE, OPTI_EPOCHTIME, OPTN_WANTVALUE(OPTI_TOTALPOINTS));
  probe.Request(A1(), OPTN_EPOCHTIME);
  const long long total = static_cast<long long>(RECORDHUBGetInfo(hub, RHINFO_TOTAL_SECONDS, 0)) *
                          RECORDHUBGetInfo(hub, RHINFO_SAMPLE_RATE, 0);
  EXPECT_EQ(probe.Trace(), (std::vector<std::string>{"2000 GETVALUE 20,0 0", V(2010, OPTI_EPOCHTIME, 0, 20),
                                                     V(2010, OPTI_TOTALPOINTS, 0, total)}));
  EXPECT_EQ(RECORDHUBGetInfo(hub, RHINFO_PAGE_SECONDS, 0), 20);
  EXPECT_EQ(RECORDHUBGetInfo(hub, RHINFO_EPOCH_SECONDS, 0), 20);
  EXPECT_EQ(g_state.epochSeconds, 20);
}

// 161: an epoch offset at the recording's end is refused; 510: the jump and the position relay.
TEST_F(RequestsTest, TimeSetAndJump) {
  const int32_t total = RECORDHUBGetInfo(hub, RHINFO_TOTAL_SECONDS, 0);
  probe.Answer(OPTM_GETVALUE, total);
  probe.Request(A1(), OPTN_TIMESET);
  // Every value the probe gives is the total: the offset is refused, the start values relayed.
  std::vector<std::string> want{V(2000, OPTI_TIMEMODE, 0, 0), "2000 GETVALUE 22,0 0", "2000 GETVALUE 16,0 0"};
  for (int k = 0; k < 6; ++k) {
    want.push_back("2000 GETVALUE 16," + std::to_string(k) + " 0");
    want.push_back(V(2010, OPTI_RECSTART, k, total));
  }
  EXPECT_EQ(probe.Trace(), want);
  EXPECT_EQ(RECORDHUBGetInfo(hub, RHINFO_EPOCH_OFFSET, 0), 0);
  probe.Clear();
  probe.Answer(OPTM_GETPOSITION, 300);
  probe.Request(A1(), OPTN_JUMPTOTIME);
  EXPECT_EQ(probe.Trace(), (std::vector<std::string>{"2000 GETPOSITION 0,0 0", "2010 SETPOSITION 0,0 300"}));
  EXPECT_EQ(RECORDHUBGetInfo(hub, RHINFO_POSITION, 0), 300);
  probe.Clear();
  probe.Answer(OPTM_GETPOSITION, total);  // beyond the recording: the page stays, nothing sent
  probe.Request(A1(), OPTN_JUMPTOTIME);
  EXPECT_EQ(probe.Trace(), (std::vector<std::string>{"2000 GETPOSITION 0,0 0"}));
  EXPECT_EQ(RECORDHUBGetInfo(hub, RHINFO_POSITION, 0), 300);
}


// 360 clears the display filters of the EEG channels only; an event point past the recording's
// end is refused after the two questions (no page reload, no timer).
TEST_F(RequestsTest, FilterOffAndARefusedEventPoint) {
  const int e = RECORDHUBGetInfo(hub, RHINFO_EVENT_CHANNEL, 0) ? 1 : 0;
  const int32_t c = RECORDHUBGetInfo(hub, RHINFO_CHANNEL_COUNT, 0);
  for (int ch = e; ch < c; ++ch) {
    RECORDHUBSetChInfo(hub, RHCH_DISP_LOWCUT, ch, 300);
    RECORDHUBSetChInfo(hub, RHCH_DISP_HIGHCUT, ch, 35000);
  }
  probe.Request(A1(), OPTN_FILTEROFF);
  int eeg = 0;
  for (int ch = e; ch < c; ++ch) {
    const bool isEeg = RECORDHUBGetChInfo(hub, RHCH_SIGNAL_TYPE, ch) == 4;
    eeg += isEeg;
    EXPECT_EQ(RECORDHUBGetChInfo(hub, RHCH_DISP_LOWCUT, ch), isEeg ? 0 : 300) << ch;
    EXPECT_EQ(RECORDHUBGetChInfo(hub, RHCH_DISP_HIGHCUT, ch), isEeg ? 0 : 35000) << ch;
  }
  EXPECT_GT(eeg, 0);
  EXPECT_TRUE(probe.Trace().empty());
  const LONG_PTR total = static_cast<LONG_PTR>(RECORDHUBGetInfo(hub, RHINFO_TOTAL_SECONDS, 0)) *
                         RECORDHUBGetInfo(hub, RHINFO_SAMPLE_RATE, 0);
  probe.Answer(OPTM_GETEVENTREQ, total);  // code and point alike
  probe.Request(A1(), OPTN_ADDEVENT);
  EXPECT_EQ(probe.Trace(), (std::vector<std::string>{"2000 GETEVENTREQ 0,0 0", "2000 GETEVENTREQ 1,0 0"}));
}

}  // namespace
}  // namespace somnara
