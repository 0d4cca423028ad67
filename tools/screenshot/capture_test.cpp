// The picture helper under Wine: a modal dialog is pictured only once it is shown, as the
// dialog manager shows it when its queue first goes empty after WM_INITDIALOG; a driver on a
// timer that finds the dialog earlier waits for it, and a capture of a hidden window writes
// no picture (and leaves no older one standing for it).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "capture.h"

namespace {

constexpr int kTextId = 100;
constexpr const char* kCaption = "Picture Helper Check";

// A dialog template in memory: caption, a black-on-face static of text and an OK button,
// without WS_VISIBLE, as the products' templates are.
std::vector<WORD> Template() {
  std::vector<WORD> t;
  auto align = [&t] {
    if (t.size() % 2) t.push_back(0);  // DWORD alignment of each item
  };
  auto text = [&t](const char* s) {
    for (; *s; ++s) t.push_back(WORD(*s));
    t.push_back(0);
  };
  auto dword = [&t](DWORD d) {
    t.push_back(LOWORD(d));
    t.push_back(HIWORD(d));
  };
  auto item = [&](DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls, const char* s) {
    align();
    dword(style | WS_CHILD | WS_VISIBLE);
    dword(0);
    for (short v : {x, y, cx, cy}) t.push_back(WORD(v));
    t.push_back(id);
    t.push_back(0xFFFF), t.push_back(cls);
    text(s);
    t.push_back(0);
  };
  dword(DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  dword(0);
  t.push_back(2);  // items
  for (short v : {0, 0, 200, 80}) t.push_back(WORD(v));
  t.push_back(0), t.push_back(0);  // no menu, the dialog class
  text(kCaption);
  t.push_back(8);
  text("MS Shell Dlg");
  item(SS_LEFT, 10, 10, 180, 30, kTextId, 0x0082, "Sleep stages W N1 N2 N3 REM: every control painted");
  item(BS_DEFPUSHBUTTON | WS_TABSTOP, 140, 56, 50, 14, IDOK, 0x0080, "OK");
  return t;
}

struct Drive {
  int ticks = 0;
  int hiddenTicks = 0;    // ticks that found the dialog before it was shown
  bool captured = false;  // the picture, taken once shown
  bool hiddenRefused = false;
  std::string path;
  std::vector<uint8_t> rgb;
  int width = 0, height = 0;
  RECT text{};  // the static's place in the picture
} g_drive;

INT_PTR CALLBACK Proc(HWND d, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    // A dialog whose set-up takes a while (a file read, a table filled): the driver's timer
    // is due before the dialog's queue first goes empty.
    Sleep(120);
    return TRUE;
  }
  if (msg == WM_COMMAND) return EndDialog(d, IDOK), TRUE;
  return FALSE;
}

void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
  Drive& g = g_drive;
  ++g.ticks;
  HWND d = FindWindowA(nullptr, kCaption);
  if (!d) return;
  if (!ShownToUser(d)) {
    // What a driver without the wait did: a picture of the hidden dialog. None is written.
    if (g.hiddenTicks++ == 0) g.hiddenRefused = !CaptureWindowTree(d, g.path);
    return;
  }
  KillTimer(nullptr, id);
  g.captured = CaptureWindowTree(d, g.path);
  g.rgb = PrintTreeRGB(d, &g.width, &g.height);
  RECT wr;
  GetWindowRect(d, &wr);
  GetWindowRect(GetDlgItem(d, kTextId), &g.text);
  OffsetRect(&g.text, -wr.left, -wr.top);
  PostMessageA(d, WM_COMMAND, IDOK, 0);
}

// A picture path under the temporary folder, not among the pictures reviewers look at.
std::string Scratch(const char* name) {
  char dir[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, dir);
  return std::string(dir) + "capture-test-" + std::to_string(GetCurrentProcessId()) + "\\" + name;
}

// The picture and its scratch folder removed.
void Tidy(const std::string& path) {
  DeleteFileA(path.c_str());
  RemoveDirectoryA(path.substr(0, path.find_last_of('\\')).c_str());
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(Capture, AHiddenWindowGivesNoPictureAndNoOlderOneStands) {
  const std::string path = Scratch("hidden.png");
  MakeFolders(path);
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("an older picture", f);
  std::fclose(f);
  HWND w = CreateWindowExA(0, "STATIC", "hidden", WS_POPUP | WS_CAPTION, 0, 0, 200, 100, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(ShownToUser(w));
  EXPECT_FALSE(CaptureWindowTree(w, path));
  EXPECT_FALSE(FileExists(path));
  EXPECT_FALSE(CaptureClient(w, path));
  EXPECT_FALSE(FileExists(path));
  ShowWindow(w, SW_SHOWNOACTIVATE);
  EXPECT_TRUE(ShownToUser(w));
  EXPECT_TRUE(CaptureWindowTree(w, path));
  EXPECT_TRUE(FileExists(path));
  DestroyWindow(w);
  EXPECT_FALSE(ShownToUser(w));
  Tidy(path);
}

TEST(Capture, ADialogFoundBeforeItIsShownIsPicturedOnceShownWithItsControls) {
  g_drive = Drive{};
  g_drive.path = Scratch("dialog.png");
  std::vector<WORD> t = Template();
  SetTimer(nullptr, 0, 10, Tick);
  const INT_PTR answer = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), reinterpret_cast<DLGTEMPLATE*>(t.data()),
                                                 nullptr, Proc, 0);
  EXPECT_EQ(answer, IDOK);
  EXPECT_GE(g_drive.hiddenTicks, 1) << "the timer ran while the dialog was still hidden";
  EXPECT_TRUE(g_drive.hiddenRefused);
  EXPECT_TRUE(g_drive.captured);
  EXPECT_TRUE(FileExists(g_drive.path));
  Tidy(g_drive.path);
  ASSERT_FALSE(g_drive.rgb.empty());
  // The static's text is in the picture: dark pixels inside its place.
  int dark = 0;
  const RECT& r = g_drive.text;
  for (int y = std::max(0L, r.top); y < std::min<LONG>(g_drive.height, r.bottom); ++y)
    for (int x = std::max(0L, r.left); x < std::min<LONG>(g_drive.width, r.right); ++x) {
      const uint8_t* p = &g_drive.rgb[(size_t(y) * g_drive.width + x) * 3];
      if (p[0] < 96 && p[1] < 96 && p[2] < 96) ++dark;
    }
  EXPECT_GT(dark, 50) << "the static's text painted";
}

}  // namespace
