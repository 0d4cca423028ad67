// The stand-in's window place from a settings file and its number-list parse, through the DLL.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "paneutil.h"

TEST(PaneUtilNumbers, ListsAsSettingsFilesKeepThem) {
  struct Case { const char* text; int32_t most; int32_t count; int16_t values[6]; };
  const Case cases[] = {
      {"1,2,3,", 12, 3, {1, 2, 3}},
      {"10, -20 ,30", 12, 3, {10, -20, 30}},
      {"5,6,7,8", 2, 2, {5, 6}},
      {"99999,-99999", 12, 2, {32767, -32768}},
      {"4,x,5", 12, 1, {4}},
      {"", 12, 0, {}},
      {",1", 12, 0, {}},
  };
  for (const Case& c : cases) {
    int16_t out[12] = {};
    EXPECT_EQ(PaneUtilParseNumbers(out, c.text, static_cast<int32_t>(std::strlen(c.text)), c.most), c.count) << c.text;
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(out[i], c.values[i]) << c.text << " value " << i;
  }
  int16_t out[4] = {};
  EXPECT_EQ(PaneUtilParseNumbers(out, "12,34", 2, 4), 1) << "the text length ends the list";
  EXPECT_EQ(out[0], 12);
  EXPECT_EQ(PaneUtilParseNumbers(nullptr, "1", 1, 4), 0);
}

TEST(PaneUtilWindowPos, RestoresAStoredPlaceAndKeepsAWindowWithout) {
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  const std::string ini = std::string(temp) + "panepos-" + std::to_string(GetCurrentProcessId()) + ".INI";
  HWND w = CreateWindowExA(0, "STATIC", "", WS_POPUP, 10, 20, 200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(PaneUtilRestoreWindowPos(w, "TRENDGRAPH", ini.c_str(), 1), 0);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right - r.left, 200);
  for (auto [k, v] : {std::pair{"PosX", "40"}, {"PosY", "50"}, {"Width", "300"}, {"Height", "250"}})
    WritePrivateProfileStringA("TRENDGRAPH", k, v, ini.c_str());
  EXPECT_EQ(PaneUtilRestoreWindowPos(w, "TRENDGRAPH", ini.c_str(), 1), 1);
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.bottom - r.top, 250);
  WritePrivateProfileStringA("TRENDGRAPH", "Width", "0", ini.c_str());
  EXPECT_EQ(PaneUtilRestoreWindowPos(w, "TRENDGRAPH", ini.c_str(), 1), 0);
  DestroyWindow(w);
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());
  DeleteFileA(ini.c_str());
}
