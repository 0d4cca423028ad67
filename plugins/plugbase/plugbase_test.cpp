// PLUGBASE's window as the skeleton makes it: the class, the record behind the window, the
// attach posts, and the answers of the base table.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "plugins/plugbase/plugskeleton.h"

namespace {

std::vector<std::pair<WPARAM, LPARAM>> g_commands;

LRESULT CALLBACK HostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) {
    g_commands.emplace_back(wp, lp);
    return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

struct PlugBaseTest : ::testing::Test {
  HMODULE lib = nullptr;
  HWND host = nullptr, plug = nullptr;
  void SetUp() override {
    char folder[MAX_PATH], path[MAX_PATH];
    GetCurrentDirectoryA(sizeof folder, folder);
    wsprintfA(path, "%s\\PLUGBASE.dll", folder);
    lib = LoadLibraryA(path);
    ASSERT_TRUE(lib);
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PLUGBASETESTHOST";
    RegisterClassA(&wc);
    host = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, wc.hInstance, nullptr);
    plug = CreateWindowExA(0, "PLUGBASECLASS", "", OPT_WINDOW_STYLE, 1, 1, 100, 100, host,
                           reinterpret_cast<HMENU>(2003), wc.hInstance, nullptr);
    ASSERT_TRUE(plug);
    g_commands.clear();
  }
  void TearDown() override {
    if (plug) DestroyWindow(plug);
    DestroyWindow(host);
    if (lib) FreeLibrary(lib);
  }
  void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }
};

TEST_F(PlugBaseTest, ClassAndVersion) {
  WNDCLASSA wc{};
  ASSERT_TRUE(GetClassInfoA(lib, "PLUGBASECLASS", &wc));
  EXPECT_EQ(wc.style, 0x400Bu);
  EXPECT_EQ(wc.cbWndExtra, plugbase::kWindowExtra);
  EXPECT_EQ(wc.hbrBackground, GetStockObject(GRAY_BRUSH));
  auto version = reinterpret_cast<OPTVERSIONPROC>(reinterpret_cast<void*>(GetProcAddress(lib, OPT_VERSION_EXPORT)));
  ASSERT_TRUE(version);
  EXPECT_EQ(version(), 100);
}

TEST_F(PlugBaseTest, AttachFillsTheRecordAndPostsTheSkeletonsRequests) {
  plugbase::PlugRecord* r = plugbase::PlugRecordOf(plug);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->size, sizeof(plugbase::PlugRecord));
  EXPECT_EQ(r->own, plug);
  EXPECT_EQ(SendMessageA(plug, OPTM_ATTACH, reinterpret_cast<WPARAM>(host), 2003), 0);
  EXPECT_EQ(r->host, host);
  EXPECT_EQ(r->controlId, 2003);
  EXPECT_EQ(plugbase::PlugHost(plug), host);
  EXPECT_EQ(plugbase::PlugControlId(plug), 2003);
  EXPECT_TRUE(g_commands.empty());  // posted, not sent
  Pump();
  const LPARAM self = reinterpret_cast<LPARAM>(plug);
  EXPECT_EQ(g_commands, (std::vector<std::pair<WPARAM, LPARAM>>{{MAKEWPARAM(2003, 100), self}, {MAKEWPARAM(2003, 150), self}}));
  g_commands.clear();
  plugbase::NotifyHostSendW12(plug, OPTN_ATTACHED);
  EXPECT_EQ(g_commands.size(), 1u);  // the send form is there at once
  // The font's text height + 4 becomes the line height.
  HFONT font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  SendMessageA(plug, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  EXPECT_EQ(GetWindowLongPtrA(plug, plugbase::kLongFont), reinterpret_cast<LONG_PTR>(font));
  EXPECT_GT(r->lineHeight, 4);
}

TEST_F(PlugBaseTest, BaseTableAnswers) {
  char buffer[OPT_GETTEXT_SIZE];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(SendMessageA(plug, OPTM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(SendMessageA(plug, OPTM_GETTEXT, 0, 0), 0);
  EXPECT_EQ(SendMessageA(plug, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
  struct Row {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
  } rows[] = {
      {OPTM_SETVALUE, 19, 1}, {OPTM_GETVALUE, 20, 0}, {OPTM_SETTEXT, 10, 0}, {OPTM_REFRESH, 0, 0},
      {OPTM_SETMONITOR, 0, 0}, {OPTM_OPENRECORD, 1, reinterpret_cast<LPARAM>("X.DAT")}, {OPTM_CLOSERECORD, 0, 0},
      {OPTM_SAVERESULT, 0, 0}, {OPTM_RESERVED4, 0, 0}, {OPTM_GETEPOCHLABEL, 0, reinterpret_cast<LPARAM>(buffer)},
  };
  for (const Row& r : rows) EXPECT_EQ(SendMessageA(plug, r.msg, r.wp, r.lp), 0) << r.msg;
}

}  // namespace
