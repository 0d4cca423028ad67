// The plug-in window under Wine, spoken to by a host window of the test: the version, the
// attach notice, the settings folder's scoring record and children (made once), the handle
// kinds, the panel selection toggles and the settings written at the end.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "breathkit.h"
#include "plugin.h"

namespace {

struct Heard {
  int code;
  bool posted;
};
std::vector<Heard> g_heard;

LRESULT CALLBACK HostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) {
    g_heard.push_back({HIWORD(wp), InSendMessage() == FALSE});
    return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

bool HeardCode(int code) {
  for (const Heard& h : g_heard)
    if (h.code == code) return true;
  return false;
}

std::string TempFolder(const char* name) {
  char base[MAX_PATH];
  GetTempPathA(sizeof base, base);
  std::string f = std::string(base) + name;
  CreateDirectoryA(f.c_str(), nullptr);
  return f;
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryA("AIRSCAN.dll");
    ASSERT_NE(module_, nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "AIRSCANTESTHOST";
    RegisterClassA(&wc);
    host_ = CreateWindowA("AIRSCANTESTHOST", "", WS_OVERLAPPEDWINDOW, 0, 0, 900, 500, nullptr, nullptr, wc.hInstance, nullptr);
    plugin_ = CreateWindowA("NVIEWRESPANALY", "", WS_CHILD, 0, 0, 880, 420, host_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(OPT_B_CONTROL_ID + 2)), nullptr, nullptr);
    ASSERT_NE(plugin_, nullptr);
    g_heard.clear();
  }
  void TearDown() override {
    if (IsWindow(plugin_)) DestroyWindow(plugin_);
    DestroyWindow(host_);
  }
  void Attach() {
    SendMessageA(plugin_, OPTM_ATTACH, reinterpret_cast<WPARAM>(host_), OPT_B_CONTROL_ID + 2);
    Pump();
  }
  void Paths(const std::string& settings) {
    program_ = TempFolder("airscan-program");
    SendMessageA(plugin_, OPTM_SETPATH, 2, reinterpret_cast<LPARAM>(program_.c_str()));
    SendMessageA(plugin_, OPTM_SETPATH, 1, reinterpret_cast<LPARAM>("C:\\SOMNARA.INI"));
    SendMessageA(plugin_, OPTM_SETPATH, 0, reinterpret_cast<LPARAM>(settings.c_str()));
    Pump();
  }
  HMODULE module_ = nullptr;
  HWND host_ = nullptr, plugin_ = nullptr;
  std::string program_;
};

TEST_F(Window, TheVersionIs100AndAttachPosts101) {
  using Version = uint16_t(WINAPI*)();
  auto version = reinterpret_cast<Version>(GetProcAddress(module_, "NOptionGetVersion"));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version(), 100);
  EXPECT_EQ(version(), 100);
  Attach();
  ASSERT_FALSE(g_heard.empty());
  EXPECT_EQ(g_heard[0].code, OPTN_ATTACHED);
  EXPECT_TRUE(g_heard[0].posted);
}

TEST_F(Window, TheSettingsFolderMakesTheRecordAndOneSetOfChildren) {
  Attach();
  EXPECT_EQ(SendMessageA(plugin_, OPTM_GETHANDLE, OPTH_RESPDATA, 0), 0) << "no record before the settings folder";
  const std::string settings = TempFolder("airscan-settings") + "\\";
  DeleteFileA((settings + "RESPLOG.INI").c_str());
  Paths(settings);
  const LRESULT info = SendMessageA(plugin_, OPTM_GETHANDLE, OPTH_RESPDATA, 0);
  EXPECT_NE(info, 0);
  EXPECT_EQ(SendMessageA(plugin_, OPTM_GETHANDLE, 1, 0), 0);
  EXPECT_EQ(SendMessageA(plugin_, OPTM_GETHANDLE, 3, 0), 0);
  EXPECT_TRUE(HeardCode(OPTN_OFFERHANDLE2));
  EXPECT_TRUE(HeardCode(OPTN_WANTSETTINGS));
  HWND graph = GetDlgItem(plugin_, 1104), analysis = GetDlgItem(plugin_, 1113);
  ASSERT_NE(graph, nullptr);
  ASSERT_NE(analysis, nullptr);
  EXPECT_FALSE(IsWindowEnabled(analysis)) << "no recording open";
  // A second settings folder replaces the record and keeps the children.
  SendMessageA(plugin_, OPTM_SETPATH, 0, reinterpret_cast<LPARAM>(settings.c_str()));
  EXPECT_EQ(GetDlgItem(plugin_, 1104), graph);
  int graphs = 0;
  for (HWND c = GetWindow(plugin_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) graphs += GetDlgCtrlID(c) == 1104;
  EXPECT_EQ(graphs, 1);
  EXPECT_NE(SendMessageA(plugin_, OPTM_GETHANDLE, OPTH_RESPDATA, 0), 0);
  // Nothing to save without a recording; the status text stays inside its buffer.
  EXPECT_EQ(SendMessageA(plugin_, OPTM_SAVERESULT, 2, 0), -1);
  char status[OPT_STATUSTEXT_SIZE];
  EXPECT_EQ(SendMessageA(plugin_, OPTM_GETSTATUSTEXT, 0, reinterpret_cast<LPARAM>(status)), 0);
  DestroyWindow(plugin_);
  char value[16] = {};
  GetPrivateProfileStringA("INITIAL", "TrendHeight", "", value, sizeof value, (settings + "RESPLOG.INI").c_str());
  EXPECT_STREQ(value, "70") << "the settings are written when the window goes";
}

TEST_F(Window, AWindowGoneBeforeItsSettingsFolderWritesNothing) {
  Attach();
  const std::string settings = TempFolder("airscan-never") + "\\";
  DeleteFileA((settings + "RESPLOG.INI").c_str());
  SendMessageA(plugin_, OPTM_SETPATH, 2, reinterpret_cast<LPARAM>(TempFolder("airscan-program").c_str()));
  DestroyWindow(plugin_);
  EXPECT_EQ(GetFileAttributesA((settings + "RESPLOG.INI").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Window, DisplayToggleShowsAndHidesThePanels) {
  Attach();
  Paths(TempFolder("airscan-toggle") + "\\");
  g_heard.clear();
  SendMessageA(plugin_, OPTM_DISPLAYTOGGLE, MAKEWPARAM(1, 1), 0);
  SendMessageA(plugin_, OPTM_DISPLAYTOGGLE, MAKEWPARAM(1, 1), 0);
  Pump();
  ASSERT_EQ(g_heard.size(), 2u);
  EXPECT_EQ(g_heard[0].code, OPTN_SHOWRESPPANEL);
  EXPECT_EQ(g_heard[1].code, OPTN_HIDERESPPANEL);
  g_heard.clear();
  SendMessageA(plugin_, OPTM_DISPLAYTOGGLE, MAKEWPARAM(0, 4), 0);
  SendMessageA(plugin_, OPTM_DISPLAYTOGGLE, MAKEWPARAM(0, 0), 0);
  SendMessageA(plugin_, OPTM_DISPLAYTOGGLE, MAKEWPARAM(0, 9), 0);
  Pump();
  ASSERT_EQ(g_heard.size(), 2u);
  EXPECT_EQ(g_heard[0].code, OPTN_SHOWPESPANEL);
  EXPECT_EQ(g_heard[1].code, OPTN_HIDEPESPANEL);
}

}  // namespace
