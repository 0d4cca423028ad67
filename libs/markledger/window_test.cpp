// The list windows under Wine: created by class name, driven by their messages, with the
// notifications recorded by a test parent and the copy text read back from the clipboard.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markledger.h"
#include "paneutil.h"

namespace {

struct Note {
  int id, code;
  HWND from;
};
std::vector<Note> g_notes;

LRESULT CALLBACK ParentProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) {
    g_notes.push_back({LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp)});
    return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

constexpr int kWidth = 360, kHeight = 183, kId = 1133;

class LogWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "MLTESTPARENT";
    RegisterClassA(&wc);
    parent_ = CreateWindowExA(0, "MLTESTPARENT", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 400, nullptr,
                              nullptr, wc.hInstance, nullptr);
    ASSERT_NE(parent_, nullptr);
    list_ = MARKLEDGERCreateInfo(256);
    g_notes.clear();
  }
  void TearDown() override {
    DestroyWindow(parent_);
    Pump();
    MARKLEDGERDeleteInfo(list_);
  }
  HWND Create(const char* cls, DWORD extraStyle = 0) {
    HWND w = CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | extraStyle, 0, 0, kWidth, kHeight,
                             parent_, reinterpret_cast<HMENU>(kId), GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(w, nullptr) << cls;
    return w;
  }
  void Add(int16_t type, int32_t time, const char* text, int32_t value = 0) {
    ASSERT_GT(MARKLEDGERAddEventItem(list_, type, 0, value, 0, 0, time, text), 0);
  }
  LRESULT Send(HWND w, UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return SendMessageA(w, msg, wp, lp); }
  void Attach(HWND w) {
    Send(w, EVLOGM_ATTACH, WPARAM(list_), LPARAM(parent_));
    Send(w, EVLOGM_REFRESH, 0, 0);
  }
  // The centre of 1-based visible row k's band, as the window lays it out.
  POINT RowPoint(HWND w, int k, int x) {
    RECT rc;
    GetClientRect(w, &rc);
    int rh = int(PaneUtilSharedFont(PANEFONT_HEIGHT, 0)) + 6;
    int rpp = (rc.bottom + 1) / rh;
    int h = rc.bottom - rh;
    int top = rh + (k - 1) * h / rpp, bottom = rh + k * h / rpp;
    return {x, (top + bottom) / 2};
  }
  void Click(HWND w, POINT p) {
    Send(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    Send(w, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    Pump();
  }
  std::string ClipboardText() {
    std::string s;
    if (!OpenClipboard(nullptr)) return "<no clipboard>";
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
      if (auto* p = static_cast<const char*>(GlobalLock(h))) {
        s = p;
        GlobalUnlock(h);
      }
    }
    CloseClipboard();
    return s;
  }
  HWND parent_ = nullptr;
  HMARKLEDGER list_ = nullptr;
};

// Reads the texts of the popup menu that the window opens on the test thread, then closes it.
struct MenuWatch {
  HWND owner;
  std::vector<std::string> texts;
  bool seen = false;
};

DWORD WINAPI WatchMenu(void* arg) {
  auto* watch = static_cast<MenuWatch*>(arg);
  for (int tries = 0; tries < 200 && !watch->seen; ++tries) {
    Sleep(10);
    HWND menuWnd = FindWindowA("#32768", nullptr);
    if (!menuWnd || !IsWindowVisible(menuWnd)) continue;
    auto menu = reinterpret_cast<HMENU>(SendMessageA(menuWnd, MN_GETHMENU, 0, 0));
    if (!menu) continue;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      char text[64] = {};
      GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
      watch->texts.push_back(std::to_string(GetMenuItemID(menu, i)) + ":" + text);
    }
    watch->seen = true;
  }
  // Closing the menu cancels it: no command is chosen.
  PostMessageA(watch->owner, WM_CANCELMODE, 0, 0);
  PostMessageA(watch->owner, WM_KEYDOWN, VK_ESCAPE, 0);
  return 0;
}

std::vector<std::string> OpenMenuAndRead(HWND w, POINT at) {
  MenuWatch watch{w, {}};
  HANDLE t = CreateThread(nullptr, 0, WatchMenu, &watch, 0, nullptr);
  SendMessageA(w, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
  WaitForSingleObject(t, 5000);
  CloseHandle(t);
  return watch.texts;
}

}  // namespace

TEST_F(LogWindow, ClassesAreRegisteredWhenTheLibraryLoads) {
  WNDCLASSA wc;
  HMODULE lib = GetModuleHandleA("MARKLEDGER.dll");
  ASSERT_NE(lib, nullptr);
  for (const char* cls : {MARKLEDGER_EVENTLOG_CLASS, MARKLEDGER_ANALYLOG_CLASS}) {
    ASSERT_TRUE(GetClassInfoA(lib, cls, &wc)) << cls;
    EXPECT_EQ(wc.style & (CS_GLOBALCLASS | CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW),
              UINT(CS_GLOBALCLASS | CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW));
    EXPECT_GE(wc.cbWndExtra, 24);
    HWND w = Create(cls);
    EXPECT_EQ(Send(w, WM_GETDLGCODE), DLGC_WANTALLKEYS);
    DestroyWindow(w);
  }
}

TEST_F(LogWindow, WithoutAListEveryMessageAnswersItsFailure) {
  HWND w = Create(MARKLEDGER_EVENTLOG_CLASS);
  EXPECT_EQ(Send(w, EVLOGM_REFRESH), 0);
  EXPECT_EQ(Send(w, EVLOGM_GETSEL, 4), 0);
  EXPECT_EQ(Send(w, EVLOGM_SELECTTIME, 0, 100), -1);
  EXPECT_EQ(Send(w, EVLOGM_COPYTEXT, 0, 2), 0);
  Send(w, EVLOGM_NOTIFY, 12);
  Click(w, {60, 40});
  UpdateWindow(w);
  EXPECT_TRUE(g_notes.empty());
  HWND a = Create(MARKLEDGER_ANALYLOG_CLASS);
  EXPECT_EQ(Send(a, ANLOGM_GETCOUNT), 0);
  EXPECT_EQ(Send(a, ANLOGM_SELECTTIME, 0, 5), -1);
  Send(a, WM_COMMAND, 1201);
  Pump();
  EXPECT_TRUE(g_notes.empty());
  // A dead list is no list.
  HMARKLEDGER dead = MARKLEDGERCreateInfo(4);
  MARKLEDGERDeleteInfo(dead);
  Send(w, EVLOGM_ATTACH, WPARAM(dead), 0);
  EXPECT_EQ(Send(w, EVLOGM_SELECTTIME, 0, 100), -1);
}

TEST_F(LogWindow, AttachRefreshAndSelectByTime) {
  MARKLEDGERSetInfo(list_, MLINFO_SAMPLE_RATE, 0, 100);
  Add(3, 100, "first");
  Add(1, 200, "second");
  Add(10, 300, "third");
  HWND w = Create(MARKLEDGER_EVENTLOG_CLASS);
  Send(w, EVLOGM_ATTACH, WPARAM(list_), LPARAM(parent_));
  EXPECT_EQ(Send(w, EVLOGM_SELECTTIME, 0, 250), -1) << "no rows before the refresh";
  Send(w, EVLOGM_REFRESH, 0);
  UpdateWindow(w);
  const struct { int32_t time; LRESULT row; } cases[] = {{250, 2}, {100, 1}, {50, -1}, {400, -1}};
  for (auto& c : cases) {
    MARKLEDGERSetInfo(list_, MLINFO_SELECTED_ROW, 0, 3);
    EXPECT_EQ(Send(w, EVLOGM_SELECTTIME, 0, c.time), c.row) << c.time;
    EXPECT_EQ(MARKLEDGERGetInfo(list_, MLINFO_SELECTED_ROW, 0), c.row > 0 ? c.row : 3);
  }
  Send(w, EVLOGM_SELECTTIME, 0, 250);
  EXPECT_EQ(Send(w, EVLOGM_GETSEL, 0), 2);
  EXPECT_EQ(Send(w, EVLOGM_GETSEL, 1), 1);
  EXPECT_EQ(Send(w, EVLOGM_GETSEL, 4), 200);
  EXPECT_EQ(Send(w, EVLOGM_GETSEL, 7), 2);
  EXPECT_EQ(Send(w, EVLOGM_GETSEL, 10), 0) << "no analysis fields here";
  // The text filter changes the rows only after a rebuild.
  MARKLEDGERSetInfo(list_, MLINFO_TEXT_FILTER, 0, 1);
  MARKLEDGERAddEventItem(list_, 2, 0, 1 << 24, 0, 0, 400, "hidden");
  Send(w, EVLOGM_REFRESH, 1);
  EXPECT_EQ(Send(w, EVLOGM_SELECTTIME, 0, 350), -1);
  Send(w, EVLOGM_REFRESH, 0);
  EXPECT_EQ(Send(w, EVLOGM_SELECTTIME, 0, 350), -1) << "the hidden item is no row";
  MARKLEDGERSetInfo(list_, MLINFO_TEXT_FILTER, 0, 0);
  Send(w, EVLOGM_REFRESH, 0);
  EXPECT_EQ(Send(w, EVLOGM_SELECTTIME, 0, 350), 3);
}

TEST_F(LogWindow, MouseSelectionNotifiesTheParentWithCode12) {
  for (int i = 0; i < 5; ++i) Add(3, i * 100, "e");
  HWND w = Create(MARKLEDGER_EVENTLOG_CLASS);
  Attach(w);
  UpdateWindow(w);
  Click(w, RowPoint(w, 3, 200));
  ASSERT_EQ(g_notes.size(), 1u);
  EXPECT_EQ(g_notes[0].id, kId);
  EXPECT_EQ(g_notes[0].code, EVLOGN_SELECTED);
  EXPECT_EQ(g_notes[0].from, w);
  EXPECT_EQ(MARKLEDGERGetInfo(list_, MLINFO_SELECTED_ROW, 0), 3);
  EXPECT_EQ(Send(w, EVLOGM_GETSEL, 4), 200);
  // Dragging in the same column moves the selection; the release selects its row.
  POINT from = RowPoint(w, 1, 80), to = RowPoint(w, 4, 80);
  Send(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  EXPECT_EQ(GetCapture(), w);
  Send(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  Send(w, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  Pump();
  EXPECT_NE(GetCapture(), w);
  EXPECT_EQ(MARKLEDGERGetInfo(list_, MLINFO_SELECTED_ROW, 0), 4);
  EXPECT_EQ(g_notes.size(), 2u);
  // The No column, the header and the rows below the list hit nothing.
  Click(w, RowPoint(w, 2, 20));
  Click(w, {200, 3});
  Click(w, RowPoint(w, 7, 200));
  EXPECT_EQ(g_notes.size(), 2u);
  EXPECT_EQ(MARKLEDGERGetInfo(list_, MLINFO_SELECTED_ROW, 0), 4);
  // Double clicks do nothing; the notify message posts any code.
  Send(w, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(200, RowPoint(w, 1, 0).y));
  Send(w, EVLOGM_NOTIFY, 77);
  Pump();
  ASSERT_EQ(g_notes.size(), 3u);
  EXPECT_EQ(g_notes[2].code, 77);
}

TEST_F(LogWindow, ScrollingMovesByOneRowWithinTheRange) {
  for (int i = 0; i < 40; ++i) Add(3, i, "row");
  HWND w = Create(MARKLEDGER_EVENTLOG_CLASS);
  Attach(w);
  int lo = -1, hi = -1;
  GetScrollRange(w, SB_VERT, &lo, &hi);
  RECT rc;
  GetClientRect(w, &rc);
  int rpp = (rc.bottom + 1) / (int(PaneUtilSharedFont(PANEFONT_HEIGHT, 0)) + 6);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 40 - rpp);
  Send(w, WM_VSCROLL, SB_LINEDOWN);
  Send(w, WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 2);
  Send(w, WM_VSCROLL, SB_LINEUP);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 1);
  Send(w, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 500));
  EXPECT_EQ(GetScrollPos(w, SB_VERT), hi);
  Send(w, WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), hi);
  // Row 1 of the page now shows row hi + 1.
  Click(w, RowPoint(w, 1, 200));
  EXPECT_EQ(MARKLEDGERGetInfo(list_, MLINFO_SELECTED_ROW, 0), hi + 1);
  // Fewer rows than a page: range 0-0.
  MARKLEDGERSetInfo(list_, MLINFO_COUNT, 0, 2);
  Send(w, EVLOGM_REFRESH, 0);
  GetScrollRange(w, SB_VERT, &lo, &hi);
  EXPECT_EQ(hi, 0);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
  // A window too low for one row divides by nothing.
  MoveWindow(w, 0, 0, kWidth, 4, TRUE);
  Send(w, EVLOGM_REFRESH, 0);
  UpdateWindow(w);
  Send(w, WM_VSCROLL, SB_LINEDOWN);
  Click(w, {200, 2});
}

TEST_F(LogWindow, CopyTextAndTheClipboard) {
  MARKLEDGERSetInfo(list_, MLINFO_SAMPLE_RATE, 0, 1000);
  MARKLEDGERSetInfo(list_, MLINFO_TIME_MODE, 0, 1);
  for (int i = 0; i < 6; ++i) Add(5, i, "hidden");
  Add(3, 3723456, "Lights off");
  MARKLEDGERSetInfo(list_, MLINFO_TEXT_FILTER, 0, 1);
  HWND w = Create(MARKLEDGER_EVENTLOG_CLASS);
  Attach(w);
  HGLOBAL block = reinterpret_cast<HGLOBAL>(Send(w, EVLOGM_COPYTEXT, 1, 1));
  ASSERT_NE(block, nullptr);
  EXPECT_NE(GlobalFlags(block) & GMEM_DISCARDABLE, UINT(GMEM_INVALID_HANDLE));
  std::string text = static_cast<const char*>(GlobalLock(block));
  GlobalUnlock(block);
  GlobalFree(block);
  EXPECT_EQ(text, "Event Log List\r\nNo Time Event\r\n7 01:02:03.456 Lights off\r\n");
  // The menu's choices go to the clipboard with tabs.
  Send(w, WM_COMMAND, EVLOG_CMD_COPY);
  EXPECT_EQ(ClipboardText(), "Event Log List\r\nNo\tTime\tEvent\r\n7\t01:02:03\tLights off\r\n");
  Send(w, WM_COMMAND, EVLOG_CMD_COPY_MS);
  EXPECT_EQ(ClipboardText(), "Event Log List\r\nNo\tTime\tEvent\r\n7\t01:02:03.456\tLights off\r\n");
  MARKLEDGERClearEventItem(list_);
  Send(w, EVLOGM_REFRESH, 0);
  EXPECT_EQ(Send(w, EVLOGM_COPYTEXT, 0, 0), 0) << "no rows, no block";
}

TEST_F(LogWindow, AnalysisLogRowsFieldsAndValueRules) {
  MARKLEDGERSetInfo(list_, MLINFO_SAMPLE_RATE, 0, 10);
  Add(1, 10, "chan");
  Add(3, 20, "manual one");
  Add(10, 30, "device");
  Add(3, 40, "manual two");
  HWND a = Create(MARKLEDGER_ANALYLOG_CLASS);
  Attach(a);
  EXPECT_EQ(Send(a, ANLOGM_GETCOUNT), 2);
  EXPECT_EQ(Send(a, ANLOGM_GETFIELD, ANFIELD_NUMBER, 1), 4);
  EXPECT_EQ(Send(a, ANLOGM_GETFIELD, ANFIELD_SECONDS, 1), 4);
  EXPECT_EQ(Send(a, ANLOGM_GETFIELD, ANFIELD_TIME, 2), 0);
  EXPECT_EQ(Send(a, ANLOGM_GETFIELD, ANFIELD_TIME, -1), 0);
  char text[128] = "junk";
  EXPECT_EQ(Send(a, ANLOGM_GETTEXT, 0, LPARAM(text)), 10);
  EXPECT_STREQ(text, "manual one");
  EXPECT_EQ(Send(a, ANLOGM_GETTEXT, 5, LPARAM(text)), 0);
  EXPECT_STREQ(text, "");
  // Set fields write straight into the item, without the modified flag.
  MARKLEDGERSetInfo(list_, MLINFO_MODIFIED, 0, 0);
  Send(a, ANLOGM_SETFIELD, MAKEWPARAM(ANFIELD_AREA, 1), 200);
  EXPECT_EQ(Send(a, ANLOGM_GETFIELD, ANFIELD_AREA, 1), 200);
  EXPECT_EQ(MARKLEDGERGetInfo(list_, MLINFO_MODIFIED, 0), 0);
  // Select row 1 in the Sw column and choose " ON  ".
  Click(a, RowPoint(a, 1, 140));
  ASSERT_EQ(g_notes.size(), 1u);
  EXPECT_EQ(g_notes[0].code, EVLOGN_SELECTED);
  EXPECT_EQ(Send(a, ANLOGM_GETSEL, ANFIELD_NUMBER), 2);
  Send(a, WM_COMMAND, 1201);
  Pump();
  ASSERT_EQ(g_notes.size(), 2u);
  EXPECT_EQ(g_notes[1].code, ANLOGN_VALUE);
  EXPECT_EQ(Send(a, ANLOGM_GETSEL, ANFIELD_SWITCH), 1);
  EXPECT_EQ(Send(a, ANLOGM_GETSEL, ANFIELD_AREA), 50);
  EXPECT_EQ(Send(a, ANLOGM_GETSEL, ANFIELD_COUNT), 1);
  EXPECT_EQ(Send(a, ANLOGM_GETFIELD, ANFIELD_SWITCH, 1), 0) << "the other row is not selected";
  // Delay " 10 " over both rows in analysis mode: only the row whose area reaches 10 s.
  Send(a, ANLOGM_SETFIELD, MAKEWPARAM(ANFIELD_ANALYSIS_MODE, 0), 1);
  EXPECT_EQ(Send(a, ANLOGM_GETFIELD, ANFIELD_ANALYSIS_MODE, 0), 1);
  Send(a, WM_COMMAND, 1317);
  EXPECT_EQ(Send(a, ANLOGM_GETFIELD, ANFIELD_DELAY, 0), 0);
  EXPECT_EQ(Send(a, ANLOGM_GETFIELD, ANFIELD_DELAY, 1), 100);
  // Painting in analysis mode counts every shown event once.
  Send(a, ANLOGM_SETFIELD, MAKEWPARAM(ANFIELD_COUNT, 1), 4);
  InvalidateRect(a, nullptr, TRUE);
  UpdateWindow(a);
  EXPECT_EQ(Send(a, ANLOGM_GETFIELD, ANFIELD_COUNT, 0), 1);
  EXPECT_EQ(Send(a, ANLOGM_GETFIELD, ANFIELD_COUNT, 1), 1);
  // Select by time on the analysis rows.
  EXPECT_EQ(Send(a, ANLOGM_SELECTTIME, 0, 30), 1);
  EXPECT_EQ(Send(a, ANLOGM_SELECTTIME, 0, 10), -1);
  EXPECT_EQ(MARKLEDGERGetInfo(list_, MLINFO_SELECTED_ROW, 0), 0) << "the event log's row is its own";
  Pump();
  EXPECT_EQ(g_notes.size(), 3u) << "one code 20 per command";
}

TEST_F(LogWindow, RightButtonOpensTheMenuOfTheSelectedColumn) {
  Add(3, 20, "manual");
  HWND e = Create(MARKLEDGER_EVENTLOG_CLASS);
  Attach(e);
  EXPECT_EQ(OpenMenuAndRead(e, RowPoint(e, 1, 200)),
            (std::vector<std::string>{"1100:Copy Log Text Data", "1101:Copy Log Text Data(msec)"}));
  HWND a = Create(MARKLEDGER_ANALYLOG_CLASS);
  Attach(a);
  Send(a, ANLOGM_SETFIELD, MAKEWPARAM(ANFIELD_TOPBOTTOM, 0), 1);
  Click(a, RowPoint(a, 1, 140));
  EXPECT_EQ(OpenMenuAndRead(a, RowPoint(a, 1, 140)),
            (std::vector<std::string>{"1200: OFF ", "1201: ON  ", "1202: TOP  ", "1203: BTM  "}));
  Click(a, RowPoint(a, 1, 270));
  Send(a, ANLOGM_SETFIELD, MAKEWPARAM(ANFIELD_ANALYSIS_MODE, 0), 1);
  EXPECT_EQ(OpenMenuAndRead(a, RowPoint(a, 1, 270)), (std::vector<std::string>{"1250:  1 "}));
  Pump();
  for (const Note& n : g_notes) EXPECT_NE(n.code, ANLOGN_VALUE) << "a cancelled menu chooses nothing";
  EXPECT_EQ(Send(a, ANLOGM_GETFIELD, ANFIELD_COUNT, 0), 0);
}

TEST_F(LogWindow, PaintingColoursTheCells) {
  Add(3, 20, "manual");
  Add(1, 30, "channel");
  HWND e = Create(MARKLEDGER_EVENTLOG_CLASS);
  Attach(e);
  Send(e, EVLOGM_SELECTTIME, 0, 25);  // row 1, Time column
  InvalidateRect(e, nullptr, TRUE);
  UpdateWindow(e);
  HDC dc = GetDC(e);
  struct Probe {
    int x, y;
    COLORREF color;
  };
  const Probe probes[] = {
      {20, 3, 0xF0C8A0},                        // header band
      {2, RowPoint(e, 1, 0).y, 0xF0C8A0},       // No cell
      {42, RowPoint(e, 1, 0).y, 0x00FFFF},      // selected Time cell
      {42, RowPoint(e, 2, 0).y, 0xFFFFFF},      // Time cell
      {kWidth - 30, RowPoint(e, 1, 0).y, 0xFFFFFF},  // manual event
      {kWidth - 30, RowPoint(e, 2, 0).y, 0xC0DCC0},  // other event
      {120, RowPoint(e, 1, 0).y, 0x000000},     // the gap between Time and Event
  };
  for (const Probe& p : probes) EXPECT_EQ(GetPixel(dc, p.x, p.y), p.color) << p.x << "," << p.y;
  ReleaseDC(e, dc);
}

TEST_F(LogWindow, RowHeightFollowsTheFontGiven) {
  for (int i = 0; i < 40; ++i) Add(3, i, "row");
  HWND w = Create(MARKLEDGER_EVENTLOG_CLASS);
  HFONT font = PaneUtilCreateFont(24, "Arial", 400, 0);
  ASSERT_NE(font, nullptr);
  Send(w, WM_SETFONT, WPARAM(font), 0);
  Attach(w);
  HDC dc = GetDC(w);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA tm;
  ASSERT_TRUE(GetTextMetricsA(dc, &tm));
  SelectObject(dc, old);
  ReleaseDC(w, dc);
  int lo, hi;
  GetScrollRange(w, SB_VERT, &lo, &hi);
  EXPECT_EQ(hi, 40 - (kHeight + 1) / (tm.tmHeight + 6));
  // A new size changes the rows per page, not the rows.
  MoveWindow(w, 0, 0, kWidth, 2 * kHeight, TRUE);
  GetScrollRange(w, SB_VERT, &lo, &hi);
  EXPECT_EQ(hi, 40 - (2 * kHeight + 1) / (tm.tmHeight + 6));
  DestroyWindow(w);
  DeleteObject(font);
}
