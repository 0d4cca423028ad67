// The NVIEWZOOMSCALEPLAY window under Wine, spoken to as the viewer speaks to it: attach, the
// three paths, a recording opened with its requests answered, a page fed, an area selected, the
// band set-up confirmed, the result table clicked, both report kinds on the virtual printer, the
// Shift copy, close, and the detach that takes every class with it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "capture.h"
#include "emfpng.h"
#include "emfrecords.h"
#include "inkpress.h"
#include "plugin.h"
#include "plugins/loupeplot/dialog_steps.h"
#include "plugins/loupeplot/loupeplot.h"
#include "resources/loupeplot/loupeplot_res.h"

namespace {

constexpr int kId = 2010;
constexpr int kRate = 200, kPageTime = 30;
std::vector<int> g_requests;

// The page of each display channel: 0 the event channel, 1 a 10 Hz alpha of 100 uV peak to
// peak, 2 a 6 Hz theta; 4 A/D units per uV (CalEU 50, CalVU 200, sensitivity 10000).
std::vector<int16_t> Channel(int c) {
  std::vector<int16_t> x(size_t(kRate * kPageTime));
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = double(i) / kRate;
    x[i] = c == 0 ? 0 : int16_t(std::lround((c == 1 ? 200 : 120) * std::sin(2 * std::numbers::pi * (c == 1 ? 10.0 : 6.0) * t + 0.4)));
  }
  return x;
}

void Value(HWND p, int item, int index, int32_t v) { SendMessageA(p, OPTM_SETVALUE, MAKEWPARAM(item, index), v); }
void Text(HWND p, int item, int index, const char* t) {
  SendMessageA(p, OPTM_SETTEXT, MAKEWPARAM(item, index), reinterpret_cast<LPARAM>(t));
}

// The viewer's answers to the requests of an open.
void Answer(HWND p, int code) {
  if (code == OPTN_WANTVALUE(OPTI_SAMPLERATE)) Value(p, OPTI_SAMPLERATE, 0, kRate);
  if (code == OPTN_WANTVALUE(OPTI_TOTALPOINTS)) Value(p, OPTI_TOTALPOINTS, 0, kRate * 3600);
  if (code == OPTN_WANTVALUE(OPTI_CHANNELS)) Value(p, OPTI_CHANNELS, 0, 3);
  if (code == OPTN_WANTCHANNELS) {
    const char* labels[3] = {"Event", "C3-A2", "O1-A2"};
    for (int c = 0; c < 3; ++c) {
      Value(p, OPTI_CHTYPE, c, c == 0 ? 1 : 4);
      Value(p, OPTI_CHRATE, c, kRate);
      Value(p, OPTI_CHCALEU, c, 50);
      Value(p, OPTI_CHCALVU, c, 200);
      Value(p, OPTI_CHSENS, c, 10000);
      Value(p, OPTI_CHSHOW, c, 1);
      Text(p, OPTT_CHLABEL, c, labels[c]);
      Text(p, OPTT_CHUNIT, c, "uV");
    }
  }
  if (code == OPTN_WANTSETTINGS) {
    const int32_t start[6] = {2004, 3, 5, 22, 10, 0};
    for (int i = 0; i < 6; ++i) Value(p, OPTI_STARTCLOCK, i, start[i]);
    Value(p, OPTI_PRIVATEMASK, 0, 1);
    Text(p, OPTT_PATIENT, 11, "PSG-2004-0305");
    Text(p, OPTT_PATIENT, 13, "Ann");
  }
}

LRESULT CALLBACK HostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == kId) {
    g_requests.push_back(HIWORD(wp));
    Answer(reinterpret_cast<HWND>(lp), HIWORD(wp));
    return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

int Count(int code) { return static_cast<int>(std::count(g_requests.begin(), g_requests.end(), code)); }

void Pump(int ms = 0) {
  const DWORD end = GetTickCount() + DWORD(ms);
  do {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    if (ms) Sleep(10);
  } while (ms && int(end - GetTickCount()) > 0);
}

std::string Here() {
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  std::string s = exe;
  return s.substr(0, s.rfind('\\'));
}

using zoomtest::Step;
std::deque<Step>& g_steps = zoomtest::TheSteps().steps;

bool g_editedLabels = false;

// In the band table: a double click on band 1's label opens its edit field; Enter stores the
// text and moves the edit to band 2's label; a press on the label of an OFF band selects nothing.
void EditTwoLabels(HWND d) {
  HWND table = GetDlgItem(d, IDC_BANDTABLE);
  RECT rc;
  GetClientRect(table, &rc);
  const int rows = 7, rowH = rc.bottom / rows;
  auto at = [&](int row) { return MAKELPARAM(120, rowH * row + rowH / 2); };
  SendMessageA(table, WM_LBUTTONDOWN, MK_LBUTTON, at(1));
  SendMessageA(table, WM_LBUTTONUP, 0, at(1));
  SendMessageA(table, WM_LBUTTONDBLCLK, MK_LBUTTON, at(1));
  HWND edit = GetDlgItem(table, 1100);
  if (!edit || !IsWindowVisible(edit)) return;
  SetWindowTextA(edit, "Slow");
  SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
  if (IsWindowVisible(edit)) {
    SetWindowTextA(edit, "Drowsy");
    SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
  }
  SendMessageA(edit, WM_KEYDOWN, VK_TAB, 0);
  g_editedLabels = true;
}

int g_menuItems = 0;

// In the band table: a press on band 2's detection level, a drag to band 3, and the right button
// there; in the value menu, the arrow down twice and Enter (the keys wait in the queue for the
// menu). Should the menu not take them, a timer closes it.
void LevelByMenu(HWND d) {
  HWND table = GetDlgItem(d, IDC_BANDTABLE);
  RECT rc;
  GetClientRect(table, &rc);
  const int rowH = rc.bottom / 7, x = 188 + (rc.right - 188) / 12;
  auto at = [&](int row) { return MAKELPARAM(x, rowH * row + rowH / 2); };
  SendMessageA(table, WM_LBUTTONDOWN, MK_LBUTTON, at(2));
  SendMessageA(table, WM_MOUSEMOVE, MK_LBUTTON, at(3));
  SendMessageA(table, WM_LBUTTONUP, 0, at(3));
  for (WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN}) {
    PostMessageA(table, WM_KEYDOWN, key, 0);
    PostMessageA(table, WM_KEYUP, key, 0xC0000000);
  }
  const UINT_PTR guard = SetTimer(nullptr, 0, 3000, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    EndMenu();
  });
  SendMessageA(table, WM_RBUTTONUP, 0, at(3));
  KillTimer(nullptr, guard);
  g_menuItems = 1;
}

// The band labels of the result table that do not lie inside their light blue cells with at
// least two pixels of blue on both sides of their ink, as "row: ..." lines; empty when all do.
std::string LabelsOutsideCells(HWND table) {
  std::string out;
  int tw = 0, th = 0;
  const std::vector<uint8_t> rgb = PrintClientRGB(table, &tw, &th);
  if (rgb.empty()) return "no picture";
  auto px = [&](int x, int y) { return &rgb[(size_t(y) * size_t(tw) + size_t(x)) * 3]; };
  auto blue = [&](int x, int y) { const uint8_t* p = px(x, y); return p[0] == 160 && p[1] == 200 && p[2] == 240; };
  auto dark = [&](int x, int y) { const uint8_t* p = px(x, y); return p[0] < 100 && p[1] < 100 && p[2] < 100; };
  for (int row = 1; row < 7; ++row) {
    // The cell: the longest light blue run from the left on a line of the row (a line above
    // or below the label's ink).
    int x0 = -1, x1 = -1;
    const int top = th * row / 7 + 2, bottom = th * (row + 1) / 7 - 2;
    for (int y = top; y < bottom; ++y) {
      int a = 0;
      while (a < tw && !blue(a, y)) ++a;
      int e = a;
      while (e + 1 < tw && blue(e + 1, y)) ++e;
      if (a < tw && e - a > x1 - x0) x0 = a, x1 = e;
    }
    if (x1 <= x0) {
      out += std::to_string(row) + ": no light blue cell; ";
      continue;
    }
    int first = tw, last = -1;
    for (int y = top; y < bottom; ++y) {
      bool gap = true;  // the black line between two rows
      for (int x = x0; x <= x1; ++x) gap = gap && dark(x, y);
      for (int x = x0; x <= x1 && !gap; ++x)
        if (dark(x, y)) first = std::min(first, x), last = std::max(last, x);
    }
    if (last < first) out += std::to_string(row) + ": no label; ";
    else if (first < x0 + 2 || last > x1 - 2)
      out += std::to_string(row) + ": ink " + std::to_string(first) + "-" + std::to_string(last) + " in a cell " +
             std::to_string(x0) + "-" + std::to_string(x1) + "; ";
  }
  return out;
}

class ZoomWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    lib_ = LoadLibraryA("LOUPEPLOT.dll");
    ASSERT_NE(lib_, nullptr);
    folder_ = Here() + "\\loupe-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder_.c_str(), nullptr);
    CreateDirectoryA((folder_ + "DEFAULT").c_str(), nullptr);
    DeleteFileA((folder_ + "LOUPEPLOT.INI").c_str());  // each test starts from the factory file
    CopyFileA((Here() + "\\COND\\DEFAULT\\LOUPEPLOT.INI").c_str(), (folder_ + "DEFAULT\\LOUPEPLOT.INI").c_str(), FALSE);
    hostIni_ = folder_ + "SOMNARA.INI";
    prints_ = folder_ + "PRINTS";
    WritePrivateProfileStringA("INKPRESS", "PrintFolder", prints_.c_str(), hostIni_.c_str());
    WritePrivateProfileStringA("INKPRESS", "Orientation", "2", hostIni_.c_str());
    WritePrivateProfileStringA("PRINTFREE1", "Text0", "Somnara Sleep Laboratory", hostIni_.c_str());
    INKPRESSStart(hostIni_.c_str());
    INKPRESSScript(-1, 0);
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ZOOMTESTHOST";
    RegisterClassA(&wc);
    host_ = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 1100, 700, nullptr, nullptr,
                            wc.hInstance, nullptr);
    g_requests.clear();
    zoomtest::TheSteps().Clear();
    zoomtest::TheSteps().pictureFolder = Here() + "\\screenshots\\";
    timer_ = SetTimer(nullptr, 0, 30, zoomtest::AnswerDialogs);
  }
  void TearDown() override {
    KillTimer(nullptr, timer_);
    if (host_) DestroyWindow(host_);
    UnregisterClassA("ZOOMTESTHOST", GetModuleHandleA(nullptr));
    if (lib_) FreeLibrary(lib_);
  }
  HWND Start() {
    HWND w = CreateWindowExA(0, "NVIEWZOOMSCALEPLAY", "", WS_CHILD | WS_VISIBLE, 0, 0, 1080, 640, host_,
                             reinterpret_cast<HMENU>(kId), GetModuleHandleA(nullptr), nullptr);
    SendMessageA(w, OPTM_ATTACH, reinterpret_cast<WPARAM>(host_), kId);
    Value(w, OPTI_LANGUAGE, 0, 1);
    SendMessageA(w, OPTM_SETPATH, 2, reinterpret_cast<LPARAM>(Here().c_str()));
    SendMessageA(w, OPTM_SETPATH, 1, reinterpret_cast<LPARAM>(hostIni_.c_str()));
    SendMessageA(w, OPTM_SETPATH, 0, reinterpret_cast<LPARAM>(folder_.c_str()));
    Pump();
    return w;
  }
  // The page feed of the viewer: page time, each channel but the event one, the end of the page.
  void Feed(HWND w) {
    for (int c = 1; c < 3; ++c) {
      Value(w, OPTI_PAGETIME, 0, kPageTime);
      const std::vector<int16_t> x = Channel(c);
      SendMessageA(w, OPTM_PAGEWAVE, MAKEWPARAM(c, kRate), reinterpret_cast<LPARAM>(x.data()));
    }
    SendMessageA(w, OPTM_PAGEDONE, 0, 0);
  }
  // The window with the night open, its page fed and 2 to 6 s of channel 1 dragged.
  HWND StartOnArea() {
    HWND w = Start();
    SendMessageA(w, OPTM_OPENRECORD, 121, reinterpret_cast<LPARAM>("NIGHT1.DAT"));
    Feed(w);
    Area(w, 1, 2 * kRate, 6 * kRate);
    Pump();
    return w;
  }
  void Area(HWND w, int channel, int32_t start, int32_t end) {
    Value(w, OPTI_AREACHANNEL, 0, channel);
    Value(w, OPTI_AREASTART, 0, start);
    Value(w, OPTI_AREAEND, 0, end);
  }
  static std::string ItemText(HWND d, int id) {
    char t[128] = {};
    GetDlgItemTextA(d, id, t, sizeof t);
    return t;
  }
  static float Stat(HWND w, int band, int item) {
    float f = -1;
    SendDlgItemMessageA(w, loupe::kIdWave, ZWV_GETSTAT, MAKEWPARAM(item, band), reinterpret_cast<LPARAM>(&f));
    return f;
  }
  HMODULE lib_ = nullptr;
  HWND host_ = nullptr;
  UINT_PTR timer_ = 0;
  std::string folder_, hostIni_, prints_;
};

TEST_F(ZoomWindow, AnAreaOfTheAlphaChannelFillsThePanelAndTheTable) {
  HWND w = Start();
  ASSERT_TRUE(IsWindow(w));
  EXPECT_EQ(Count(OPTN_ATTACHED), 1);
  HWND panel = GetDlgItem(w, loupe::kIdPanel);
  ASSERT_NE(panel, nullptr);
  for (int id : {1001, 1002, 1010, 1011}) EXPECT_NE(GetDlgItem(w, id), nullptr) << id;
  EXPECT_EQ(ItemText(panel, 2322), "---") << "no recording: no main component";
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, loupe::kIdReport)));

  SendMessageA(w, OPTM_OPENRECORD, 121, reinterpret_cast<LPARAM>("NIGHT1.DAT"));
  const std::vector<int> order = {211, 215, 210, 216, 206, 151, 160, 152, 10, 12};
  std::vector<int> seen;
  for (int c : g_requests)
    if (std::find(order.begin(), order.end(), c) != order.end()) seen.push_back(c);
  EXPECT_EQ(seen, order);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(w, loupe::kIdReport)));

  Feed(w);
  // Ten seconds of C3-A2, dragged right to left on the monitor.
  Area(w, 1, 12 * kRate, 2 * kRate);
  Pump();
  const LRESULT alphaWaves = SendDlgItemMessageA(w, loupe::kIdWave, ZWV_GETCOUNT, 2, 0);
  EXPECT_GE(alphaWaves, 98);
  EXPECT_LE(alphaWaves, 100);
  EXPECT_FLOAT_EQ(Stat(w, 2, 2), 10.0f) << "10 Hz at 200 Hz";
  EXPECT_FLOAT_EQ(Stat(w, 2, 3), 0.0f);
  // 100 uV peak to peak: the peak stands about 100 uV above the line between its troughs.
  EXPECT_NEAR(Stat(w, 2, 0), 100.0f, 2.0f);
  EXPECT_EQ(ItemText(panel, 2322), "Alpha");
  EXPECT_EQ(ItemText(panel, 2323), "10.0～10.0");
  EXPECT_EQ(SendDlgItemMessageA(w, loupe::kIdWave, ZWV_GETCOUNT, 1, 0), 0) << "no theta in the alpha channel";

  // A click on the theta row shows that band; the main component stays.
  HWND table = GetDlgItem(panel, 2325);
  RECT rc;
  GetClientRect(table, &rc);
  const int y = rc.bottom * 2 / 7 + rc.bottom / 14;  // the second band row
  SendMessageA(table, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, y));
  SendMessageA(table, WM_LBUTTONUP, 0, MAKELPARAM(20, y));
  Pump();
  EXPECT_EQ(ItemText(panel, 2322), "Alpha");

  ShowWindow(host_, SW_SHOW);
  UpdateWindow(host_);
  Pump(200);
  EXPECT_TRUE(CaptureWindowTree(w, Here() + "\\screenshots\\loupeplot-window.png"));
  // Each band label lies inside its light blue cell: the longest one, "SlowWave", too.
  EXPECT_EQ(LabelsOutsideCells(table), "");
  // The graph as narrow as a small screen's pane leaves it: its legend, copied through "Copy
  // Image", still names every band whole (in a smaller font).
  {
    HWND graph = GetDlgItem(w, loupe::kIdGraph);
    for (int width : {460, 360}) {
      SCOPED_TRACE(width);
      SetWindowPos(graph, nullptr, 0, 0, width, 160, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      SendMessageA(graph, WM_COMMAND, 1000, 0);
      ASSERT_TRUE(OpenClipboard(host_));
      const EmfRecords legend = ReadEmfRecords(static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE)));
      CloseClipboard();
      for (const char* label : {"Delta", "Theta", "Alpha", "Spindle", "Beta", "SlowWave"})
        EXPECT_TRUE(legend.HasText(label)) << label << ": " << legend.AllTexts();
      EXPECT_EQ(legend.AllTexts().find("..."), std::string::npos) << legend.AllTexts();
    }
  }
  SendMessageA(w, OPTM_CLOSERECORD, 0, 0);
  EXPECT_EQ(ItemText(panel, 2322), "---");
  EXPECT_EQ(SendDlgItemMessageA(w, loupe::kIdWave, ZWV_GETCOUNT, 2, 0), 0);
  EXPECT_GE(Count(OPTN_PAGEDATAOFF), 1);
  EXPECT_GE(Count(OPTN_AREAOFF), 1);
  DestroyWindow(w);
  // The settings are written at the window's end: every band.
  char label[32] = {};
  GetPrivateProfileStringA("BAND6", "Label", "", label, sizeof label, (folder_ + "LOUPEPLOT.INI").c_str());
  EXPECT_STREQ(label, "SlowWave");
}

// A measuring cursor dragged across the wave view draws the cursor layer again and nothing
// else: the picture differs only where the cursor stood and stands and in the cursor texts, and
// is the picture a full redraw gives. A view whose data changed meanwhile is drawn whole.
TEST_F(ZoomWindow, ACursorMoveDrawsTheCursorLayerOnly) {
  HWND w = StartOnArea();
  HWND wave = GetDlgItem(w, loupe::kIdWave);
  ASSERT_NE(wave, nullptr);
  ShowWindow(host_, SW_SHOW);
  UpdateWindow(host_);
  Pump(200);
  int W = 0, H = 0;
  const std::vector<uint8_t> before = PrintClientRGB(wave, &W, &H);
  ASSERT_FALSE(before.empty());
  auto drag = [&](int from, int to) {
    SendMessageA(wave, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from, 20));
    SendMessageA(wave, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from + to) / 2, 20));
    UpdateWindow(wave);
    SendMessageA(wave, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to, 20));
    SendMessageA(wave, WM_LBUTTONUP, 0, MAKELPARAM(to, 20));
    UpdateWindow(wave);
  };
  auto fullRedraw = [&] {
    SendMessageA(wave, ZWV_REDRAW, 0, 0);
    UpdateWindow(wave);
    return PrintClientRGB(wave, &W, &H);
  };
  // Both cursors start at the segment's first sample, at the left edge inside the frame.
  drag(1, 300);
  const std::vector<uint8_t> moved = PrintClientRGB(wave, &W, &H);
  ASSERT_EQ(moved.size(), before.size());
  int outside = 0, column = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const size_t i = (size_t(y) * size_t(W) + size_t(x)) * 3;
      if (std::equal(&before[i], &before[i] + 3, &moved[i])) continue;
      const bool cursors = x <= 3 || std::abs(x - 300) <= 2, texts = x >= W * 70 / 100 - 2 && y < H / 3;
      if (std::abs(x - 300) <= 1) ++column;
      if (!cursors && !texts) ++outside;
    }
  EXPECT_EQ(outside, 0) << "pixels changed away from the cursors and their texts";
  EXPECT_GT(column, H / 2) << "the cursor stands at its new place";
  EXPECT_TRUE(CaptureWindowTree(wave, Here() + "\\screenshots\\loupeplot-wave-cursor-moved.png"));
  EXPECT_TRUE(moved == fullRedraw()) << "the kept picture with the cursor layer over it is the whole picture";
  // The wave marks switched off (the view changed): the next cursor move shows the view
  // without them, as a full redraw does.
  const LRESULT marks = SendMessageA(wave, ZWV_GETPROP, 33, 0);
  SendMessageA(wave, ZWV_SETPROP, 33, marks ? 0 : 1);
  drag(300, 500);
  const std::vector<uint8_t> changed = PrintClientRGB(wave, &W, &H);
  EXPECT_FALSE(changed == moved);
  EXPECT_TRUE(changed == fullRedraw()) << "no part of the picture from before the change stays";
  DestroyWindow(w);
}

// A band label the user made longer than its cell and the value columns can spare ("Slow wave
// 2-4Hz" beside the frequency and amplitude ranges of an analysed area) is drawn in a smaller
// font, whole inside its cell.
TEST_F(ZoomWindow, ALongBandLabelTakesASmallerFont) {
  WritePrivateProfileStringA("BAND6", "Label", "Slow wave 2-4Hz", (folder_ + "DEFAULT\\LOUPEPLOT.INI").c_str());
  HWND w = Start();
  SendMessageA(w, OPTM_OPENRECORD, 121, reinterpret_cast<LPARAM>("NIGHT1.DAT"));
  Feed(w);
  Area(w, 1, 12 * kRate, 2 * kRate);
  Pump();
  HWND panel = GetDlgItem(w, loupe::kIdPanel);
  ASSERT_EQ(ItemText(panel, 2322), "Alpha");
  ShowWindow(host_, SW_SHOW);
  UpdateWindow(host_);
  Pump(200);
  EXPECT_EQ(LabelsOutsideCells(GetDlgItem(panel, 2325)), "");
  DestroyWindow(w);
}

TEST_F(ZoomWindow, TwoBandSetupsGiveOneRefreshAndCancelRestores) {
  HWND w = Start();
  SendMessageA(w, OPTM_OPENRECORD, 121, reinterpret_cast<LPARAM>("NIGHT1.DAT"));
  Feed(w);
  Area(w, 1, 2 * kRate, 12 * kRate);
  HWND panel = GetDlgItem(w, loupe::kIdPanel);
  g_requests.clear();
  // The user's way: the panel's button, OK in the dialog, twice.
  g_steps.push_back({"Frequency Band Setup...", "loupeplot-freqsetup.png", {{IDOK, BN_CLICKED}}});
  g_steps.push_back({"Frequency Band Setup...", "", {{IDOK, BN_CLICKED}}});
  SendMessageA(panel, WM_COMMAND, MAKEWPARAM(2308, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 2308)));
  Pump();
  SendMessageA(panel, WM_COMMAND, MAKEWPARAM(2308, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 2308)));
  Pump(700);
  EXPECT_EQ(zoomtest::TheSteps().dialogs, 2);
  EXPECT_EQ(Count(OPTN_REFRESHPAGE), 1);

  // Label edits in the table, then Cancel, then the close box: the bands are as they were and
  // nothing is posted. Then the same edits with OK: they stay (the result table shows them).
  for (bool closeBox : {false, true}) {
    g_requests.clear();
    g_editedLabels = false;
    Step step{"Frequency Band Setup...", "", {}, closeBox, EditTwoLabels};
    if (!closeBox) step.commands = {{IDCANCEL, BN_CLICKED}};
    g_steps.push_back(step);
    SendMessageA(panel, WM_COMMAND, MAKEWPARAM(2308, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 2308)));
    Pump(400);
    EXPECT_TRUE(g_editedLabels);
    EXPECT_EQ(Count(OPTN_REFRESHPAGE), 0) << (closeBox ? "the close box" : "Cancel") << " posts nothing";
  }
  g_steps.push_back({"Frequency Band Setup...", "", {{IDOK, BN_CLICKED}}, false, EditTwoLabels});
  SendMessageA(panel, WM_COMMAND, MAKEWPARAM(2308, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 2308)));
  Pump(400);
  DestroyWindow(w);
  // What the window wrote at its end: the two labels of the confirmed edits, none of the others.
  char label[32] = {};
  const std::string ini = folder_ + "LOUPEPLOT.INI";
  GetPrivateProfileStringA("BAND1", "Label", "", label, sizeof label, ini.c_str());
  EXPECT_STREQ(label, "Slow");
  GetPrivateProfileStringA("BAND2", "Label", "", label, sizeof label, ini.c_str());
  EXPECT_STREQ(label, "Drowsy") << "Enter moved the edit to the next band";
  GetPrivateProfileStringA("BAND3", "Label", "", label, sizeof label, ini.c_str());
  EXPECT_STREQ(label, "Alpha");
}

TEST_F(ZoomWindow, TheValueMenuSetsTheSelectedBands) {
  HWND w = Start();
  HWND panel = GetDlgItem(w, loupe::kIdPanel);
  g_menuItems = 0;
  g_steps.push_back({"Frequency Band Setup...", "", {{IDOK, BN_CLICKED}}, false, LevelByMenu});
  SendMessageA(panel, WM_COMMAND, MAKEWPARAM(2308, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 2308)));
  Pump(400);
  EXPECT_EQ(g_menuItems, 1);
  DestroyWindow(w);
  const std::string ini = folder_ + "LOUPEPLOT.INI";
  // The level menu reads 1, 2, 3, ...: the second entry is 2, for bands 2 and 3 only.
  EXPECT_EQ(GetPrivateProfileIntA("BAND1", "DetectDiv", -1, ini.c_str()), 4);
  EXPECT_EQ(GetPrivateProfileIntA("BAND2", "DetectDiv", -1, ini.c_str()), 2);
  EXPECT_EQ(GetPrivateProfileIntA("BAND3", "DetectDiv", -1, ini.c_str()), 2);
  EXPECT_EQ(GetPrivateProfileIntA("BAND4", "DetectDiv", -1, ini.c_str()), 4);
}

// The height of the font each text of a page's metafile is drawn in (the first text that
// holds part), 0 when none does or its font is not the page's own.
int TextFontHeight(const char* path, const std::string& part) {
  struct Walk {
    std::string part;
    std::vector<int> heights;  // by object index
    int current = 0, found = 0;
  } walk{part, {}, 0, 0};
  HENHMETAFILE emf = GetEnhMetaFileA(path);
  if (!emf) return 0;
  auto proc = [](HDC, HANDLETABLE*, const ENHMETARECORD* rec, int, LPARAM lp) -> int {
    Walk& k = *reinterpret_cast<Walk*>(lp);
    if (rec->iType == EMR_EXTCREATEFONTINDIRECTW) {
      const auto* f = reinterpret_cast<const EMREXTCREATEFONTINDIRECTW*>(rec);
      if (k.heights.size() <= f->ihFont) k.heights.resize(f->ihFont + 1);
      k.heights[f->ihFont] = std::abs(int(f->elfw.elfLogFont.lfHeight));
    } else if (rec->iType == EMR_SELECTOBJECT) {
      const DWORD i = reinterpret_cast<const EMRSELECTOBJECT*>(rec)->ihObject;
      if (!(i & 0x80000000u) && i < k.heights.size() && k.heights[i] > 0) k.current = k.heights[i];
    } else if (rec->iType == EMR_EXTTEXTOUTW && !k.found) {
      const auto* t = reinterpret_cast<const EMREXTTEXTOUTW*>(rec);
      const auto* w = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(rec) + t->emrtext.offString);
      std::string text;
      for (DWORD c = 0; c < t->emrtext.nChars; ++c) text += w[c] < 128 ? char(w[c]) : '?';
      if (text.find(k.part) != std::string::npos) k.found = k.current;
    }
    return 1;
  };
  EnumEnhMetaFile(nullptr, emf, proc, &walk, nullptr);
  DeleteEnhMetaFile(emf);
  return walk.found;
}

TEST_F(ZoomWindow, BothReportKindsOnTheVirtualPrinterAndTheShiftCopy) {
  HWND w = StartOnArea();
  const intptr_t filed = INKPRESSScript(4, 0);
  // Preview of the component report, printed; then the page wave report chosen in the list,
  // which reopens the preview, printed too.
  g_steps.push_back({"Print Preview", "loupeplot-preview.png", {{IDOK, BN_CLICKED}}});
  SendMessageA(w, WM_COMMAND, MAKEWPARAM(loupe::kIdReport, BN_CLICKED), 0);
  Pump(300);
  ASSERT_EQ(INKPRESSScript(4, 0), filed + 1);
  char page[MAX_PATH] = {};
  ASSERT_GT(INKPRESSLastPage(page, sizeof page), 0);
  EmfRecords kind0 = ReadEmfFileRecords(page);
  EXPECT_NE(kind0.AllTexts().find("Component Table"), std::string::npos) << kind0.AllTexts();
  EXPECT_NE(kind0.AllTexts().find("Alpha"), std::string::npos);
  EXPECT_NE(kind0.AllTexts().find("2004/03/05"), std::string::npos);
  EXPECT_NE(kind0.AllTexts().find("***"), std::string::npos) << "the name is masked";
  EXPECT_TRUE(WriteEmfFilePng(page, Here() + "\\screenshots\\loupeplot-report-component.png", 1600));
  // The graph and the zoomed wave are drawn in the page's graph font, as large as the table's
  // within a tenth, not in the window's screen font scaled down with the picture.
  const int table = TextFontHeight(page, "Component Table");
  ASSERT_GT(table, 0);
  for (const char* text : {"Frequency(Hz)", "Amp.(uV)", "ms/div", "uV/div"}) {
    const int h = TextFontHeight(page, text);
    EXPECT_GE(h * 10, table * 8) << text << ": " << h << " beside the table's " << table;
  }

  g_steps.push_back({"Print Preview", "", {{IDC_PAGELIST, LBN_SELCHANGE}}});
  g_steps.push_back({"Print Preview", "loupeplot-preview-pagewave.png", {{IDOK, BN_CLICKED}}});
  SendMessageA(w, WM_COMMAND, MAKEWPARAM(loupe::kIdReport, BN_CLICKED), 0);
  Pump(600);
  ASSERT_EQ(INKPRESSScript(4, 0), filed + 2);
  ASSERT_GT(INKPRESSLastPage(page, sizeof page), 0);
  EmfRecords kind1 = ReadEmfFileRecords(page);
  EXPECT_NE(kind1.AllTexts().find("C3-A2"), std::string::npos) << kind1.AllTexts();
  EXPECT_NE(kind1.AllTexts().find("O1-A2"), std::string::npos);
  EXPECT_EQ(kind1.AllTexts().find("Event"), std::string::npos) << "the event channel is left out";
  EXPECT_GT(kind1.polylines, kind0.polylines) << "the page waves";
  EXPECT_TRUE(WriteEmfFilePng(page, Here() + "\\screenshots\\loupeplot-report-pagewave.png", 1600));
  EXPECT_EQ(zoomtest::TheSteps().alerts, 0);

  // Shift with "Report...": the page goes to the clipboard, no dialog opens.
  const int dialogs = zoomtest::TheSteps().dialogs;
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  SendMessageA(w, WM_COMMAND, MAKEWPARAM(loupe::kIdReport, BN_CLICKED), 0);
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  Pump(200);
  EXPECT_EQ(zoomtest::TheSteps().dialogs, dialogs);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
  DestroyWindow(w);
}

// The user presses "Print..." in the preview and then Cancel in the printer's dialogue: nothing
// is printed or said, and the print window ("Printing...") does not stay on the screen with its
// job; the next print goes out as usual.
TEST_F(ZoomWindow, ACancelledPrintLeavesNoPrintWindow) {
  HWND w = StartOnArea();
  const intptr_t filed = INKPRESSScript(4, 0);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    INKPRESSScript(2, 0);  // the printer's dialogue is cancelled
    g_steps.push_back({"Print Preview", "", {{IDOK, BN_CLICKED}}});
    SendMessageA(w, WM_COMMAND, MAKEWPARAM(loupe::kIdReport, BN_CLICKED), 0);
    Pump(300);
    EXPECT_TRUE(g_steps.empty()) << "the preview was shown";
    EXPECT_EQ(FindWindowA("INKPRESSPRINTWINDOW", nullptr), nullptr) << "the print window is closed";
    EXPECT_EQ(INKPRESSScript(5, 0), 0) << "no job left behind";
    EXPECT_EQ(INKPRESSScript(4, 0), filed) << "nothing printed";
    EXPECT_EQ(INKPRESSScript(0, 0), 0) << "the cancel was taken";
  }
  EXPECT_EQ(zoomtest::TheSteps().alerts, 0) << "a cancel is not an error";
  g_steps.push_back({"Print Preview", "", {{IDOK, BN_CLICKED}}});
  SendMessageA(w, WM_COMMAND, MAKEWPARAM(loupe::kIdReport, BN_CLICKED), 0);
  Pump(300);
  EXPECT_EQ(INKPRESSScript(4, 0), filed + 1);
  EXPECT_EQ(FindWindowA("INKPRESSPRINTWINDOW", nullptr), nullptr);
  EXPECT_EQ(INKPRESSScript(5, 0), 0);
  DestroyWindow(w);
}

TEST_F(ZoomWindow, ViewMenusDataKindAndTheLowWindow) {
  HWND w = StartOnArea();
  HWND wave = GetDlgItem(w, loupe::kIdWave), graph = GetDlgItem(w, loupe::kIdGraph);
  HWND panel = GetDlgItem(w, loupe::kIdPanel);
  // " 30 " in the MAG menu.
  SendMessageA(wave, WM_COMMAND, 1100, 0);
  Pump();
  EXPECT_EQ(SendMessageA(wave, ZWV_GETPROP, 15, 0), 30);
  // " Mean(1SD) " in the graph's menu: the panel and the views show mean [SD].
  EXPECT_EQ(ItemText(panel, 2323), "10.0～10.0");
  SendMessageA(graph, WM_COMMAND, 1050, 0);
  Pump();
  EXPECT_EQ(SendMessageA(wave, ZWV_GETPROP, 36, 0), 0);
  EXPECT_EQ(ItemText(panel, 2323), "10.0 [0.00]");
  // Copy Text Data of a three-sample segment: a title line, three lines, an empty line.
  const int16_t three[3] = {200, -200, 0};
  SendMessageA(wave, ZWV_SETSEGMENT, reinterpret_cast<WPARAM>(three), 3);
  SendMessageA(wave, WM_COMMAND, 1001, 0);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE h = GetClipboardData(CF_TEXT);
  std::string text = h ? static_cast<const char*>(GlobalLock(h)) : "";
  if (h) GlobalUnlock(h);
  CloseClipboard();
  EXPECT_EQ(text, "Point\tData\r\n0\t50.000000\r\n1\t-50.000000\r\n2\t0.000000\r\n\r\n");
  // Electrode data without a remontage: the error text of the string table.
  g_requests.clear();
  Value(w, OPTI_DATAKIND, 0, 2);
  char status[OPT_STATUSTEXT_SIZE] = {};
  SendMessageA(w, OPTM_GETSTATUSTEXT, 0, reinterpret_cast<LPARAM>(status));
  EXPECT_EQ(Count(OPTN_STATUSERROR), 1);
  EXPECT_EQ(std::string(status).rfind("電極単位データ", 0), 0u) << status;
  // A window lower than a fifth of the screen: only the wave view.
  auto shown = [](HWND c) { return (GetWindowLongA(c, GWL_STYLE) & WS_VISIBLE) != 0; };
  SetWindowPos(w, nullptr, 0, 0, 1080, 140, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_FALSE(shown(graph));
  EXPECT_FALSE(shown(GetDlgItem(w, loupe::kIdSplitter)));
  EXPECT_TRUE(shown(wave));
  SetWindowPos(w, nullptr, 0, 0, 1080, 640, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_TRUE(shown(graph)) << "a higher window brings the graph back";
  // A second open without a close closes first: the subscriptions go and come again.
  g_requests.clear();
  SendMessageA(w, OPTM_OPENRECORD, 121, reinterpret_cast<LPARAM>("NIGHT1.DAT"));
  EXPECT_EQ(Count(OPTN_PAGEDATAOFF), 1);
  EXPECT_EQ(Count(OPTN_PAGEDATAON), 1);
  EXPECT_EQ(SendDlgItemMessageA(w, loupe::kIdWave, ZWV_GETCOUNT, 2, 0), 0) << "the close cleared the waves";
  DestroyWindow(w);
}

TEST_F(ZoomWindow, DetachTakesEveryClassWithIt) {
  for (const char* c : {"NVIEWZOOMSCALEPLAY", "NVIEWZOOMSCALEWAVECLASS", "NVIEWZOOMSCALEGRAPHCLASS", "NVIEWZOOMSCALEBAND",
                        "NVIEWZOOMRESULT"}) {
    WNDCLASSA wc;
    EXPECT_TRUE(GetClassInfoA(lib_, c, &wc)) << c;
  }
  const auto version = reinterpret_cast<OPTVERSIONPROC>(GetProcAddress(lib_, OPT_VERSION_EXPORT));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version(), 100);
  HMODULE lib = lib_;
  lib_ = nullptr;
  FreeLibrary(lib);
  for (const char* c : {"NVIEWZOOMSCALEPLAY", "NVIEWZOOMSCALEWAVECLASS", "NVIEWZOOMSCALEGRAPHCLASS", "NVIEWZOOMSCALEBAND",
                        "NVIEWZOOMRESULT"}) {
    WNDCLASSA wc;
    EXPECT_FALSE(GetClassInfoA(lib, c, &wc)) << c << " is left registered to code that has gone";
  }
}

}  // namespace
