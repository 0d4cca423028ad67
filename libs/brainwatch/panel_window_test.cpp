// The event panels under Wine: shown and hidden by the monitor, filled and read back by its
// messages, edited by mouse and by commands, their notifications on the way to the owner,
// the pixels they paint, and pictures of every panel kind (build/win64/bin/screenshots).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "brainwatch.h"
#include "feed_page.h"
#include "monitor_testing.h"

namespace {

using namespace bwtest;

std::vector<std::pair<int, int>> g_panel;  // (control id, code) the panels posted to the monitor
WNDPROC g_monitorProc = nullptr;

// Sees what the panels tell the monitor before the monitor handles it.
LRESULT CALLBACK MonitorSpy(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) >= 2000 && LOWORD(wp) <= 2005) g_panel.emplace_back(LOWORD(wp), HIWORD(wp));
  return CallWindowProcA(g_monitorProc, w, msg, wp, lp);
}

WPARAM Packed(int low, int high, size_t count) {
  return WPARAM(uint32_t(MAKELONG(low, high))) | (WPARAM(uint32_t(count)) << 32);
}

class Panels : public ::testing::Test {
 protected:
  void SetUp() override {
    m = Monitor(1000, 600);
    g_monitorProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(m, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MonitorSpy)));
    SendMessageA(m, BWM_SETPAGESPAN, 0, 30);
    Pump();
    g_codes.clear();
    g_panel.clear();
  }
  void TearDown() override {
    DestroyWindow(m);
    Pump();
  }
  HWND Show(int n) { return reinterpret_cast<HWND>(SendMessageA(m, BWM_SHOWPANEL, n, 0)); }
  LRESULT SetEvents(int n, int stepMs, const std::vector<uint16_t>& codes) {
    return SendMessageA(m, BWM_SETPANELEVENTS, Packed(n, stepMs, codes.size()), reinterpret_cast<LPARAM>(codes.data()));
  }
  LRESULT GetEvents(int n, int capacity, std::vector<uint16_t>& out) {
    out.assign(size_t(capacity) + 8, 0xEEEE);
    return SendMessageA(m, BWM_GETPANELEVENTS, MAKEWPARAM(n, capacity), reinterpret_cast<LPARAM>(out.data()));
  }
  // The x of the middle of element i of n in a panel.
  static int ElementX(HWND panel, int i, int n) {
    RECT cr;
    GetClientRect(panel, &cr);
    return int((int64_t(i) * cr.right / n + int64_t(i + 1) * cr.right / n) / 2);
  }
  HWND m = nullptr;
};

RECT RectIn(HWND child, HWND parent) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST_F(Panels, ShowPlacesTheWindowAndHideClosesIt) {
  HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  SendMessageA(m, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  const int height = (tm.tmHeight + 4) * 4 / 3;

  Set(m, BWP_PANELP61, 2, 0);  // no height percentage: four thirds of the line height
  HWND p = Show(2);
  ASSERT_NE(p, nullptr);
  char text[64] = {};
  GetClassNameA(p, text, sizeof text);
  EXPECT_STREQ(text, BRAINWATCH_PANEL_CLASS);
  GetWindowTextA(p, text, sizeof text);
  EXPECT_STREQ(text, "PLMs Panel1");
  EXPECT_EQ(GetDlgCtrlID(p), 2002);
  EXPECT_EQ(GetParent(p), m);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(p, WM_GETFONT, 0, 0)), font);
  RECT r = RectIn(p, m);
  EXPECT_EQ(r.bottom - r.top, height);
  EXPECT_EQ(r.bottom, 600 - 2) << "2 pixels above the client bottom";
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 1000);
  EXPECT_EQ(Show(2), p) << "shown again: the same window";
  SetWindowPos(m, nullptr, 0, 0, 800, 500, SWP_NOMOVE | SWP_NOZORDER);  // the monitor keeps it at the bottom
  r = RectIn(p, m);
  EXPECT_EQ(r.bottom, 500 - 2);
  EXPECT_EQ(r.right, 800);
  SetWindowPos(m, nullptr, 0, 0, 1000, 600, SWP_NOMOVE | SWP_NOZORDER);

  HWND top = Show(0);  // 6 % at 0 %
  r = RectIn(top, m);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.bottom - r.top, 36);
  EXPECT_EQ(Show(5), nullptr);
  EXPECT_EQ(Show(-1), nullptr);

  std::vector<uint16_t> codes(150, 0x0100);
  codes[10] = 0;
  ASSERT_EQ(SetEvents(2, 200, codes), 150);
  EXPECT_EQ(SendMessageA(m, BWM_HIDEPANEL, 2, 0), 0);
  Pump();
  EXPECT_FALSE(IsWindow(p));
  HWND again = Show(2);
  ASSERT_NE(again, nullptr);
  // The array stayed with the record: an edit on the new window reads it back.
  SendMessageA(again, BWPM_SETBOUND, 0, 0);
  SendMessageA(again, BWPM_SETBOUND, 1, ElementX(again, 4, 150));
  SendMessageA(again, WM_COMMAND, 2730, 0);  // both legs over the start of a left-leg run
  std::vector<uint16_t> out;
  EXPECT_EQ(GetEvents(2, 150, out), 150);
  EXPECT_EQ(out[0], 0x0300);
  EXPECT_EQ(out[4], 0x0300);
  EXPECT_EQ(out[5], 0) << "the run it started in is gone";
  EXPECT_EQ(out[9], 0);
  EXPECT_EQ(out[11], 0x0100);
  // A panel closed by someone else leaves no window behind in the record.
  DestroyWindow(again);
  EXPECT_EQ(GetEvents(2, 150, out), 0);
  HWND third = Show(2);
  EXPECT_NE(third, nullptr);
  EXPECT_TRUE(IsWindow(third));
  DeleteObject(font);
}

// 150 elements (30 s of 200 ms): only an edited array comes back, and only with capacity 150.
TEST_F(Panels, EventsGoInWithTheirCountAndComeBackOnlyAfterAnEdit) {
  HWND p = Show(0);
  std::vector<uint16_t> codes(150, 0);
  codes[0] = codes[1] = 0x0201;
  EXPECT_EQ(SetEvents(0, 200, codes), 150);
  std::vector<uint16_t> out;
  EXPECT_EQ(GetEvents(0, 150, out), 0) << "before any edit";
  // A step of 0 ms is refused and leaves the array as it was.
  EXPECT_EQ(SendMessageA(m, BWM_SETPANELEVENTS, Packed(0, 0, 150), reinterpret_cast<LPARAM>(codes.data())), 0);
  EXPECT_EQ(SendMessageA(p, BWPM_GETSELECTION, 0, 0), MAKELONG(0, 150));
  // No pointer: an array of zeros, answer 0. A short array: its codes, then zeros.
  EXPECT_EQ(SendMessageA(m, BWM_SETPANELEVENTS, MAKEWPARAM(5, 100), 0), 0);
  std::vector<uint16_t> shortOne(3, 0x0300);
  EXPECT_EQ(SetEvents(0, 200, shortOne), 150);
  // Element 0 selected and cleared: a selection starting at 0 is a selection.
  SendMessageA(p, BWPM_SETBOUND, 0, 0);
  SendMessageA(p, BWPM_CLEAREVENT, 0, 0);
  for (int capacity : {149, 150, 151}) {
    const LRESULT r = GetEvents(0, capacity, out);
    EXPECT_EQ(r, capacity == 150 ? 150 : 0) << capacity;
    if (capacity == 150) {
      EXPECT_EQ(out[0], 0);
      EXPECT_EQ(out[2], 0);
      EXPECT_EQ(out[3], 0);
      EXPECT_EQ(out[150], 0xEEEE);
    }
  }
  // The count in the upper half of wParam, for arrays beyond 16 bits of capacity.
  out.assign(150, 0xEEEE);
  EXPECT_EQ(SendMessageA(m, BWM_GETPANELEVENTS, Packed(0, 0, 150), reinterpret_cast<LPARAM>(out.data())), 150);
  EXPECT_EQ(SendMessageA(m, BWM_GETPANELEVENTS, MAKEWPARAM(1, 150), reinterpret_cast<LPARAM>(out.data())), 0)
      << "panel 1 has no window";
}

struct MenuSeen {
  bool open = false;
  std::vector<int> ids;
  std::vector<bool> grey;
};
MenuSeen g_menu;

// Runs inside the popup's own loop: reads the open menu, then closes it.
void CALLBACK ReadMenu(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (HWND popup = FindWindowA("#32768", nullptr)) {
    auto menu = reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0));
    if (menu) {
      g_menu.open = true;
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        g_menu.ids.push_back(int(GetMenuItemID(menu, i)));
        g_menu.grey.push_back((GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_GRAYED) != 0);
      }
    }
  }
  EndMenu();
}

TEST_F(Panels, MouseSelectionNotifiesOpensTheMenuAndScores) {
  HWND p = Show(0);
  std::vector<uint16_t> codes(150, 0);
  ASSERT_EQ(SetEvents(0, 200, codes), 150);
  const int y = 10;
  g_menu = {};
  SendMessageA(p, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ElementX(p, 40, 150), y));
  EXPECT_EQ(GetCapture(), p);
  SendMessageA(p, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(ElementX(p, 30, 150), y));
  SetTimer(nullptr, 0, 50, ReadMenu);
  SendMessageA(p, WM_LBUTTONUP, 0, MAKELPARAM(ElementX(p, 32, 150), y));
  Pump();
  EXPECT_NE(GetCapture(), p);
  EXPECT_EQ(g_panel, (std::vector<std::pair<int, int>>{{2000, 21}, {2000, 22}, {2000, 23}}));
  EXPECT_EQ(SendMessageA(p, BWPM_GETSELECTION, 0, 0), MAKELONG(32, 150));
  EXPECT_EQ(SendMessageA(p, BWPM_GETSELECTION, 0, 1), MAKELONG(40, 150));
  EXPECT_EQ(SendMessageA(p, BWPM_GETSELECTION, 0, 2), 0);
  ASSERT_TRUE(g_menu.open);
  const std::vector<int> full = {0, 2520, 2521, 2522, 2523, 0, 2510, 2511, 2512, 2513, 0, 2530, 0, 2500, 0, 2800};
  EXPECT_EQ(g_menu.ids, full);
  for (size_t i = 0; i < g_menu.grey.size(); ++i) EXPECT_TRUE(full[i] == 0 || !g_menu.grey[i]) << full[i];
  // The press puts the monitor on its point cursor; drag and end stay with the monitor.
  EXPECT_EQ(g_codes, std::vector<int>{BWN_MODECHANGED});
  EXPECT_EQ(SendMessageA(m, BWM_GETPROPERTY, MAKEWPARAM(BWP_CURSORMODE, 0), 0), 1);
  g_codes.clear();

  SendMessageA(p, WM_COMMAND, 2521, 0);  // the item chosen: apnoea, obstructive
  Pump();
  EXPECT_EQ(g_codes, std::vector<int>{BWN_RESPPANELEDIT});
  std::vector<uint16_t> out;
  ASSERT_EQ(GetEvents(0, 150, out), 150);
  EXPECT_EQ(out[31], 0);
  EXPECT_EQ(out[32], 0x0201);
  EXPECT_EQ(out[40], 0x0201);
  EXPECT_EQ(out[41], 0);
  EXPECT_EQ(SendMessageA(m, BWM_GETPROPERTY, MAKEWPARAM(BWP_PANELP65, 0), 0), 0x0201) << "the new preset";

  // A press off every element clears the selection; a two-element drag greys the scoring.
  g_panel.clear();
  RECT cr;
  GetClientRect(p, &cr);
  SendMessageA(p, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cr.right + 5, y));
  EXPECT_TRUE(g_panel.empty());
  g_menu = {};
  SendMessageA(p, BWPM_EDITSTART, 0, ElementX(p, 60, 150));
  SendMessageA(p, BWPM_EDITDRAG, 0, ElementX(p, 61, 150));
  SetTimer(nullptr, 0, 50, ReadMenu);
  SendMessageA(p, BWPM_EDITEND, 0, ElementX(p, 61, 150));
  Pump();
  EXPECT_TRUE(g_panel.empty()) << "the monitor's own calls are not notified back";
  ASSERT_TRUE(g_menu.open);
  EXPECT_EQ(g_menu.ids, full);
  ASSERT_EQ(g_menu.grey.size(), full.size());
  for (size_t i = 0; i < full.size(); ++i)  // separators answer for themselves
    if (full[i]) EXPECT_EQ(g_menu.grey[i], full[i] != 2530 && full[i] != 2800) << full[i];
}

TEST_F(Panels, DeleteRequestReachesTheOwnerWithItsArea) {
  HWND p = Show(1);
  std::vector<uint16_t> codes(150, 0x0100);
  ASSERT_EQ(SetEvents(1, 200, codes), 150);
  SendMessageA(p, BWPM_SETBOUND, 0, ElementX(p, 10, 150));
  SendMessageA(p, BWPM_SETBOUND, 1, ElementX(p, 19, 150));
  SendMessageA(p, WM_COMMAND, 2801, 0);
  Pump();
  EXPECT_EQ(g_codes, std::vector<int>{61});
  EXPECT_EQ(SendMessageA(m, BWM_GETPANELAREA, 1, 0), 2);
  EXPECT_EQ(SendMessageA(m, BWM_GETPANELAREA, 1, 1), 3);
  EXPECT_EQ(SendMessageA(m, BWM_GETPANELAREA, 1, 2), -1);
  EXPECT_EQ(SendMessageA(m, BWM_GETPANELAREA, 3, 0), -1) << "panel 3 is not shown";
  std::vector<uint16_t> out;
  ASSERT_EQ(GetEvents(1, 150, out), 150) << "a delete request counts as an edit";
  EXPECT_EQ(out[15], 0x0100) << "the owner deletes; the array stays";
  // With panelSync every forwarded edit is followed by a redraw request.
  g_codes.clear();
  Set(m, BWP_PANELSYNC, 0, 1);
  SendMessageA(p, WM_COMMAND, 2601, 0);
  Pump();
  EXPECT_EQ(g_codes, (std::vector<int>{BWN_RESPPANELEDIT, BWN_REDRAW}));
  // BWPM_NOTIFY posts any code; the monitor passes on only this panel's edit and delete codes.
  g_codes.clear();
  g_panel.clear();
  Set(m, BWP_PANELSYNC, 0, 0);
  for (int code : {53, 21, 61, 51}) SendMessageA(p, BWPM_NOTIFY, code, 0);
  Pump();
  EXPECT_EQ(g_panel, (std::vector<std::pair<int, int>>{{2001, 53}, {2001, 21}, {2001, 61}, {2001, 51}}));
  EXPECT_EQ(g_codes, (std::vector<int>{BWN_MODECHANGED, 61, 51})) << "21 moved the monitor to its point cursor";
}

void CALLBACK CloseMenu(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  EndMenu();
}

// Quick scoring on the limb-movement panel by the channel that the monitor last hit.
TEST_F(Panels, QuickScoringTakesTheLegOfTheSelectedChannel) {
  Set(m, BWP_CHCOUNT, 0, 2);
  SendMessageA(m, BWM_REBUILD, 0, 0);
  Set(m, BWP_LEGCHANNELS, 0, 0);
  Set(m, BWP_LEGCHANNELS, 1, 1);
  const int c1 = (600 - 44) * 3 / 4 + 22;
  SetTimer(nullptr, 0, 50, CloseMenu);
  SendMessageA(m, WM_RBUTTONDOWN, 0, MAKELPARAM(500, c1));  // hits channel 1 (the right leg)
  Pump();
  ASSERT_EQ(SendMessageA(m, BWM_GETPROPERTY, MAKEWPARAM(BWP_SELCHANNEL, 0), 0), 1);
  HWND p = Show(2);
  std::vector<uint16_t> codes(150, 0);
  ASSERT_EQ(SetEvents(2, 200, codes), 150);
  SendMessageA(p, BWPM_EDITSTART, MAKEWPARAM(0, 1), ElementX(p, 20, 150));
  SendMessageA(p, BWPM_EDITDRAG, MAKEWPARAM(0, 1), ElementX(p, 29, 150));
  SendMessageA(p, BWPM_EDITEND, MAKEWPARAM(1, 1), ElementX(p, 29, 150));
  Pump();
  EXPECT_EQ(g_codes, std::vector<int>{BWN_PLMPANELEDIT});
  std::vector<uint16_t> out;
  ASSERT_EQ(GetEvents(2, 150, out), 150);
  EXPECT_EQ(out[19], 0);
  EXPECT_EQ(out[20], 0x0200);
  EXPECT_EQ(out[29], 0x0200);
  EXPECT_EQ(out[30], 0);
}

TEST_F(Panels, MessagesWithoutTheMonitorsRecordDoNothing) {
  HWND p = Show(4);
  std::vector<uint16_t> codes(150, 0x0100);
  ASSERT_EQ(SetEvents(4, 200, codes), 150);
  int stranger = 0;
  SendMessageA(p, BWPM_SETRECORD, reinterpret_cast<WPARAM>(&stranger), 0);  // not its monitor's record
  EXPECT_EQ(SendMessageA(p, BWPM_GETAREA, 4, 0), -1);
  EXPECT_EQ(SendMessageA(p, BWPM_GETSELECTION, 4, 0), 0);
  SendMessageA(p, BWPM_SETBOUND, 0, 5);
  SendMessageA(p, WM_COMMAND, 2780, 0);
  EXPECT_EQ(SendMessageA(p, BWM_SETPANELEVENTS, 0, 0), 0);
  Show(4);  // the monitor hands the right record again
  std::vector<uint16_t> out;
  EXPECT_EQ(GetEvents(4, 150, out), 0) << "nothing was edited meanwhile";
  EXPECT_EQ(SendMessageA(p, BWPM_GETAREA, 4, 0), 0);
}

TEST_F(Panels, PaintingMenusAndClosingLeaveNoObjects) {
  std::vector<uint16_t> codes(150, 0);
  for (int i = 20; i < 40; ++i) codes[size_t(i)] = 0x0101;
  auto round = [&] {
    for (int n = 0; n < 5; ++n) {
      HWND p = Show(n);
      SetEvents(n, 200, codes);
      SendMessageA(p, BWPM_SETBOUND, 0, ElementX(p, 25, 150));
      SendMessageA(p, BWPM_SETBOUND, 1, ElementX(p, 30, 150));
      HDC dc = GetDC(p);
      SendMessageA(p, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
      ReleaseDC(p, dc);
      SetTimer(nullptr, 0, 20, CloseMenu);
      SendMessageA(p, WM_RBUTTONDOWN, 0, MAKELPARAM(10, 10));
      Pump();
      SendMessageA(m, BWM_HIDEPANEL, n, 0);
    }
    Pump();
  };
  round();  // the first round brings what lives as long as the process
  const int gdi = GdiObjects();
  ASSERT_GT(gdi, 0);
  for (int k = 0; k < 2; ++k) {
    round();
    EXPECT_EQ(GdiObjects(), gdi) << "round " << k;
  }
}

// ---- pixels and pictures ------------------------------------------------------------

// Codes 0, 0x0201, 0x0201, 0, 0x0103: an apnoea bar over elements 1-2, a hypopnoea bar over
// element 4 up to the right edge, background colour elsewhere.
TEST_F(Panels, RunsPaintTheirColoursAndTheLastReachesTheEdge) {
  Set(m, BWP_PANELP61, 0, 10);
  SendMessageA(m, BWM_SETPAGESPAN, 0, 5);
  HWND p = Show(0);
  ASSERT_EQ(SetEvents(0, 1000, {0, 0x0201, 0x0201, 0, 0x0103}), 5);
  const Picture pic = Print(m, {p});
  const RECT r = RectIn(p, m);
  const int y = r.top + 2;  // above the label text
  EXPECT_EQ(pic.at(100, y), Rgb(0xC0DCC0));
  EXPECT_EQ(pic.at(300, y), Rgb(0xFF0000));
  EXPECT_EQ(pic.at(599, y), Rgb(0xFF0000));
  EXPECT_EQ(pic.at(700, y), Rgb(0xC0DCC0));
  EXPECT_EQ(pic.at(801, y), Rgb(0x00FF00));
  EXPECT_EQ(pic.at(999, y), Rgb(0x00FF00));
  // Some pixels of the label inside its bar: the apnoea's green text does not read on its blue
  // fill, so the label is white.
  int text = 0;
  for (int x = 200; x < 600; ++x)
    for (int yy = r.top; yy < r.bottom; ++yy) text += pic.at(x, yy) == Rgb(0xFFFFFF);
  EXPECT_GT(text, 10);
  // A selection puts yellow bands over its top and bottom fifths.
  SendMessageA(p, BWPM_SETBOUND, 0, 50);
  SendMessageA(p, BWPM_SETBOUND, 1, 150);
  const Picture sel = Print(m, {p});
  EXPECT_EQ(sel.at(100, r.top + 1), Rgb(0x00FFFF));
  EXPECT_EQ(sel.at(100, r.bottom - 2), Rgb(0x00FFFF));
  EXPECT_EQ(sel.at(100, (r.top + r.bottom) / 2), Rgb(0xC0DCC0));
  EXPECT_EQ(sel.at(300, r.top + 1), Rgb(0xFF0000));
}

// What a print showed (every pixel that is not its ground) that a print made later over it no
// longer shows. The calibration bar in the lower right corner is left out: it sits in the bottom
// margin, where a bottom panel goes.
int Covered(const Picture& under, const Picture& over, int width) {
  std::map<uint32_t, int> colours;
  for (int y = 0; y < under.h; ++y)
    for (int x = 0; x < under.w; ++x) ++colours[under.at(x, y)];
  uint32_t ground = 0;
  int most = 0;
  for (const auto& [c, n] : colours)
    if (n > most) ground = c, most = n;
  int covered = 0;
  for (int y = 0; y < under.h; ++y)
    for (int x = 0; x < std::min(width, under.w - 100); ++x)
      covered += under.at(x, y) != ground && over.at(x, y) != under.at(x, y);
  return covered;
}

// The monitor as the viewer sets it up, with its window font (Times New Roman of 15 pixels,
// bold: the viewer's middle font size), and the panels as the respiration analysis places them
// (no height percentage: four thirds of the line height, in the monitor's margins): the arousal
// panel at the top and, one at a time as the viewer's panel commands swap them, the respiratory,
// PLM, snore and Pes panels at the bottom. Four channels of slow waves lie between them; no
// trace and no channel label is under a panel.
TEST_F(Panels, PicturesOfEveryPanelKind) {
  HFONT font = CreateFontA(-15, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH, "Times New Roman");
  SendMessageA(m, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  Set(m, BWP_CHCOUNT, 0, 4);
  Set(m, BWP_SHOWSELDURATION, 0, 1);
  for (int n = 0; n < 5; ++n) {
    Set(m, BWP_PANELP60, n, n == 1 ? 0 : 94);
    Set(m, BWP_PANELP61, n, 0);
  }
  SendMessageA(m, BWM_REBUILD, 0, 0);
  const Picture labels = Print(m);
  EXPECT_GT(Covered(labels, Picture{}, 60), 50) << "the labels are drawn (a picture of nothing covers all of them)";
  // A page of four slow waves (0.25 to 0.45 Hz), each going down first.
  std::vector<std::vector<int16_t>> waves(4, std::vector<int16_t>(6000));
  for (size_t c = 0; c < waves.size(); ++c)
    for (size_t i = 0; i < waves[c].size(); ++i)
      waves[c][i] = int16_t(std::lround(-300 * std::sin(double(i) * (0.008 + 0.002 * double(c)))));
  PageData page;
  page.epochSec = 30;
  page.pageSpanSec = 30;
  for (auto& w : waves) page.channels.push_back({w.data(), w.size(), 200});
  FeedPage(m, page);
  const Picture bare = Print(m);
  EXPECT_EQ(Covered(labels, bare, 60), 0) << "a trace over a channel label";

  auto run = [](std::vector<uint16_t>& e, int a, int b, uint16_t code) {
    for (int i = a; i <= b; ++i) e[size_t(i)] = code;
  };
  std::vector<std::vector<uint16_t>> codes(5, std::vector<uint16_t>(150, 0));
  run(codes[0], 5, 30, 0x0201), run(codes[0], 45, 60, 0x0102), run(codes[0], 80, 110, 0x0303), run(codes[0], 125, 140, 0x0200);
  run(codes[1], 20, 40, 0x0100), run(codes[1], 90, 100, 0x0100);
  run(codes[2], 10, 18, 0x0100), run(codes[2], 40, 50, 0x0201), run(codes[2], 70, 82, 0x0302), run(codes[2], 110, 120, 0x0103);
  run(codes[3], 15, 35, 0x0100), run(codes[3], 60, 75, 0x0100), run(codes[3], 100, 130, 0x0100);
  run(codes[4], 5, 20, 0x0100), run(codes[4], 40, 55, 0x0101), run(codes[4], 80, 95, 0x0102), run(codes[4], 120, 135, 0x0103);
  // Each panel's first bar in its own fill colour, sampled at its top row.
  const struct {
    int element;
    COLORREF fill;
  } bars[5] = {{10, 0xFF0000}, {30, 0xFF0000}, {14, 0xFF0000}, {25, 0xFF0000}, {10, 0x00FF00}};
  auto save = [](const Picture& pic, const RECT& r, int n) {
    Picture one;
    one.w = pic.w;
    one.h = r.bottom - r.top;
    one.px.assign(pic.px.begin() + ptrdiff_t(r.top) * pic.w, pic.px.begin() + ptrdiff_t(r.bottom) * pic.w);
    EXPECT_TRUE(one.Save("brainwatch-panel" + std::to_string(n) + ".png")) << n;
  };

  HWND arousal = nullptr;
  for (int n : {0, 2, 3, 4}) {
    SCOPED_TRACE(n);
    HWND bottom = Show(n);
    if (!arousal) arousal = Show(1);
    ASSERT_NE(bottom, nullptr);
    ASSERT_NE(arousal, nullptr);
    for (int k : {n, 1}) ASSERT_EQ(SetEvents(k, 200, codes[size_t(k)]), 150) << k;
    if (n == 0) {  // a selection with its duration on the arousal panel
      SendMessageA(arousal, BWPM_SETBOUND, 0, ElementX(arousal, 60, 150));
      SendMessageA(arousal, BWPM_SETBOUND, 1, ElementX(arousal, 72, 150));
    }
    const Picture pic = Print(m, {arousal, bottom});
    if (n == 0) EXPECT_TRUE(pic.Save("brainwatch-panels.png"));
    EXPECT_EQ(Covered(bare, pic, bare.w), 0) << "a trace or a channel label under a panel";
    const RECT top = RectIn(arousal, m), low = RectIn(bottom, m);
    EXPECT_LT(top.bottom, low.top);
    EXPECT_EQ(low.bottom, 600 - 2) << "at the bottom";
    for (const auto& [k, r] : {std::pair{n, low}, std::pair{1, top}}) {
      HWND panel = k == 1 ? arousal : bottom;
      EXPECT_EQ(pic.at(ElementX(panel, bars[k].element, 150), r.top + 1), Rgb(bars[k].fill)) << k;
    }
    save(pic, low, n);
    if (n == 0) save(pic, top, 1);
    SendMessageA(m, BWM_HIDEPANEL, n, 0);
    Pump();
  }
  SendMessageA(m, BWM_HIDEPANEL, 1, 0);
  SendMessageA(m, WM_SETFONT, 0, 0);
  Pump();
  DeleteObject(font);
}

}  // namespace
