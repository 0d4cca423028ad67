// The monitor window under Wine: defaults through its messages, notifications, a page fed in
// the viewer's order and the pixels it draws, and the objects it leaves behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "brainwatch.h"
#include "feed_page.h"
#include "monitor_testing.h"

namespace {

using namespace bwtest;

BOOL CALLBACK CountWindow(HWND w, LPARAM lp) {
  ++*reinterpret_cast<int*>(lp);
  EnumChildWindows(w, CountWindow, lp);
  return TRUE;
}

int UserWindows() {
  int n = 0;
  EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&n));
  return n;
}

struct Sine {
  std::vector<int16_t> x;
  Sine(size_t n, double amplitude, double cyclesPerSample) : x(n) {
    for (size_t i = 0; i < n; ++i) x[i] = int16_t(std::lround(amplitude * std::sin(2 * 3.14159265358979323846 * cyclesPerSample * double(i))));
  }
};

// One channel, full-scale scaling, 10-s page at 200 samples per second.
PageData OneChannelPage(const std::vector<int16_t>& x, size_t count) {
  PageData page;
  page.epochSec = 0;
  page.pageSpanSec = 10;
  page.channels.push_back({x.data(), count, 200});
  return page;
}

TEST(MonitorWindow, FreshDefaultsThroughItsMessages) {
  HWND m = Monitor();
  EXPECT_EQ(SendMessageA(Monitor(), BWM_GETPROPERTY, 0, 0), 0);
  EXPECT_EQ(Get(m, BWP_CHCOUNT), 8);
  EXPECT_EQ(Get(m, BWP_CHCOUNTA), 512);
  EXPECT_EQ(Get(m, BWP_CHSENS, 0), 10000);
  EXPECT_EQ(Get(m, BWP_CHSENS, 512), 0);
  char text[128] = {};
  EXPECT_EQ(SendMessageA(m, BWM_GETSTRING, MAKEWPARAM(1, 511), reinterpret_cast<LPARAM>(text)), 5);
  EXPECT_STREQ(text, "Ch512");
  Set(m, BWP_CHSENS, 512, 5);
  EXPECT_EQ(Get(m, BWP_CHANGED), 1);
  Set(m, BWP_SHOWLABEL, 0, -1);
  EXPECT_EQ(Get(m, BWP_SHOWLABEL), 65535);
  Set(m, BWP_FIXSCALETIME, 0, -1);
  EXPECT_EQ(Get(m, BWP_FIXSCALETIME), -1);
  EXPECT_EQ(SendMessageA(m, BWM_ADDANNOTATION, 0, 0), -1);
  EXPECT_EQ(SendMessageA(m, BWM_DRAWRECORD, 0, 0), -1);
  EXPECT_EQ(BRAINWATCHGetVersion(), 100);
  DestroyWindow(m);
}

TEST(MonitorWindow, NotificationsOfAttachCursorModeAndClearTraces) {
  HWND m = Monitor();
  Pump();
  g_codes.clear();
  Set(m, BWP_CURSORMODE, 0, 1);
  Pump();
  EXPECT_EQ(g_codes, std::vector<int>{BWN_MODECHANGED});
  g_codes.clear();
  SendMessageA(m, BWM_CLEARTRACES, 0, 0);  // no panels, not synchronous: nothing asked
  Pump();
  EXPECT_TRUE(g_codes.empty());
  Set(m, BWP_PANELSYNC, 0, 1);
  SendMessageA(m, BWM_CLEARTRACES, 0, 0);
  EXPECT_EQ(g_codes, (std::vector<int>{BWN_RESPPANELDATA, BWN_PLMPANELDATA, BWN_SNOREPANELDATA, BWN_PESPANELDATA}));
  DestroyWindow(m);
}

// The trace rectangle is the client rectangle less the frame (style bits 8-11 with a frame
// kind in bits 0-1); the one strip is centred below the 22-pixel margin; full scale maps
// 2048 counts of 12 bits to 5 mm of a 220-mm screen.
class SineAt : public ::testing::TestWithParam<int> {};

TEST_P(SineAt, ComputedPixels) {
  const int inset = GetParam();
  HWND m = Monitor(1000 + 2 * inset, 600 + 2 * inset, inset ? DWORD(0x0002 | (inset << 8)) : 0);
  Set(m, BWP_CHCOUNT, 0, 1);
  SendMessageA(m, BWM_SETPAGESPAN, 0, 10);
  SendMessageA(m, BWM_REBUILD, 0, 0);
  const Sine sine(2000, 1000, 1.0 / 400);  // half a hertz
  FeedPage(m, OneChannelPage(sine.x, sine.x.size()));
  const Picture p = Print(m);
  const int w = 1000, centre = inset + (600 - 44) / 2 + 22;
  const double scale = (double(GetSystemMetrics(SM_CYSCREEN)) * 5 / 220) / (2048.0 / 5);
  const uint32_t trace = 0x000000, back = Rgb(0xE9F2FF);
  for (int i : {0, 100, 250, 500, 777, 1000, 1500, 1999}) {
    const int x = inset + int(float(w) * float(i) / 2000.0f);
    const int y = centre - int(sine.x[size_t(i)] * scale);
    EXPECT_EQ(p.at(x, y), trace) << "sample " << i << " at " << x << "," << y;
  }
  // Away from the trace the page is the background.
  EXPECT_EQ(p.at(inset + 500, centre + 80), back);  // sample 1000: the sine crosses zero, falling
  EXPECT_EQ(p.at(inset + 250, centre + int(1000 * scale) + 5), back);
  if (inset) {
    EXPECT_EQ(p.at(inset - 1, centre), 0x000000u);  // the black frame
  }
  DestroyWindow(m);
}

INSTANTIATE_TEST_SUITE_P(Frames, SineAt, ::testing::Values(0, 3));

TEST(MonitorWindow, ShortBufferDrawsItsSamplesThenTheZeroLine) {
  HWND m = Monitor(1000, 600);
  Set(m, BWP_CHCOUNT, 0, 1);
  SendMessageA(m, BWM_SETPAGESPAN, 0, 10);
  SendMessageA(m, BWM_REBUILD, 0, 0);
  std::vector<int16_t> x(300, 1500);  // a page needs 2000: only 300 are there
  FeedPage(m, OneChannelPage(x, x.size()));
  const Picture p = Print(m);
  const int centre = (600 - 44) / 2 + 22;
  const double scale = (double(GetSystemMetrics(SM_CYSCREEN)) * 5 / 220) / (2048.0 / 5);
  EXPECT_EQ(p.at(100, centre - int(1500 * scale)), 0x000000u);
  EXPECT_EQ(p.at(700, centre), 0x000000u);
  EXPECT_NE(p.at(700, centre - int(1500 * scale)), 0x000000u);
  DestroyWindow(m);
}

HGLOBAL Block(const std::vector<int16_t>& x, size_t keep) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, keep * sizeof(int16_t));
  std::memcpy(GlobalLock(h), x.data(), keep * sizeof(int16_t));
  GlobalUnlock(h);
  return h;
}

// A record names samples start..end of each channel: a block that does not hold them is
// left out, the others are drawn at their base-rate places.
TEST(MonitorWindow, DrawRecordChecksEveryBlockAgainstTheSamplesItNames) {
  HWND m = Monitor(1000, 600);
  Set(m, BWP_CHCOUNT, 0, 2);
  SendMessageA(m, BWM_SETPAGESPAN, 0, 10);
  SendMessageA(m, BWM_REBUILD, 0, 0);
  SendMessageA(m, BWM_CLEARTRACES, 0, 0);
  std::vector<int16_t> high(2000, 1200);
  auto* r = new BRAINWATCHDRAWRECORD{};
  r->start = 0;
  r->end = 2000;
  r->divisorRate = 200;
  r->rates[0] = r->rates[1] = 200;
  r->blocks[0] = Block(high, 2000);
  r->blocks[1] = Block(high, 1999);  // one sample short
  EXPECT_EQ(SendMessageA(m, BWM_DRAWRECORD, 0, reinterpret_cast<LPARAM>(r)), -1);
  SendMessageA(m, BWM_PAGEDONE, 0, 0);
  const Picture p = Print(m);
  const int u = 600 - 44;
  const int c0 = u / 4 + 22, c1 = u * 3 / 4 + 22;
  const double scale = (double(GetSystemMetrics(SM_CYSCREEN)) * 5 / 220) / (2048.0 / 5);
  EXPECT_EQ(p.at(500, c0 - int(1200 * scale)), 0x000000u);
  for (int x : {100, 500, 900}) {
    EXPECT_NE(p.at(x, c1 - int(1200 * scale)), 0x000000u) << x;
    EXPECT_NE(p.at(x, c1), 0x000000u) << x;
  }
  r->divisorRate = 0;  // no divisor: nothing at all
  EXPECT_EQ(SendMessageA(m, BWM_DRAWRECORD, 0, reinterpret_cast<LPARAM>(r)), -1);
  GlobalFree(r->blocks[0]);
  GlobalFree(r->blocks[1]);
  delete r;
  DestroyWindow(m);
}

TEST(MonitorWindow, ColourPensFollowTheTableAtTheNextResize) {
  HWND m = Monitor(1000, 600);
  Set(m, BWP_CHCOUNT, 0, 1);
  Set(m, BWP_CHINFO32, 0, 31);
  SendMessageA(m, BWM_SETPAGESPAN, 0, 10);
  std::vector<int16_t> flat(2000, 0);
  const int centre = (600 - 44) / 2 + 22;
  Set(m, BWP_COLOR, 31, RGB(0, 200, 0));
  SendMessageA(m, BWM_REBUILD, 0, 0);
  FeedPage(m, OneChannelPage(flat, flat.size()));
  EXPECT_EQ(Print(m).at(400, centre), Rgb(0x0000A0));  // the pen made with the old colour
  SetWindowPos(m, nullptr, 0, 0, 1000, 601, SWP_NOMOVE | SWP_NOZORDER);
  FeedPage(m, OneChannelPage(flat, flat.size()));
  EXPECT_EQ(Print(m).at(400, (601 - 44) / 2 + 22), Rgb(RGB(0, 200, 0)));
  DestroyWindow(m);
}

TEST(MonitorWindow, CreateAndDestroyLeaveNoObjects) {
  {  // the first monitor brings the shared fonts, which live as long as the process
    HWND warm = Monitor();
    std::vector<int16_t> flat(2000, 0);
    SendMessageA(warm, BWM_SETPAGESPAN, 0, 10);
    FeedPage(warm, OneChannelPage(flat, flat.size()));
    DestroyWindow(warm);
  }
  Pump();
  const int gdi = GdiObjects(), user = UserWindows();
  ASSERT_GT(gdi, 0);
  for (int round = 0; round < 3; ++round) {
    HWND m = Monitor();
    Set(m, BWP_VALUEFONT, 0, 12);
    const Sine sine(2000, 800, 0.01);
    SendMessageA(m, BWM_SETPAGESPAN, 0, 10);
    PageData page = OneChannelPage(sine.x, sine.x.size());
    page.epochSec = 5;
    page.epochLabels = {"W", "S1", "S2"};
    FeedPage(m, page);
    SetWindowPos(m, nullptr, 0, 0, 800, 500, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_GT(GdiObjects(), gdi);
    DestroyWindow(m);
    Pump();
    EXPECT_EQ(GdiObjects(), gdi) << "round " << round;
    EXPECT_EQ(UserWindows(), user) << "round " << round;
  }
}

}  // namespace

namespace {

TEST(MonitorInput, WheelEdgeClicksAndMenuCommands) {
  HWND m = Monitor();
  Pump();
  g_codes.clear();
  SendMessageA(m, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);  // wheel notices are off by default
  Set(m, BWP_P127, 0, 1);
  SendMessageA(m, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  SendMessageA(m, WM_MOUSEWHEEL, MAKEWPARAM(0, uint16_t(-120)), 0);
  SendMessageA(m, WM_MOUSEWHEEL, MAKEWPARAM(0, 0), 0);
  SendMessageA(m, WM_LBUTTONDOWN, 0, MAKELPARAM(1, 100));
  SendMessageA(m, WM_LBUTTONDOWN, MK_SHIFT, MAKELPARAM(1, 100));
  SendMessageA(m, WM_LBUTTONDOWN, 0, MAKELPARAM(998, 100));
  SendMessageA(m, WM_LBUTTONDOWN, MK_SHIFT, MAKELPARAM(998, 100));
  SendMessageA(m, WM_COMMAND, 504, 0);  // View Mag 8
  Pump();
  EXPECT_EQ(g_codes, (std::vector<int>{BWN_WHEELBACK, BWN_WHEELFORWARD, 104, 102, 105, 103, BWN_MAGCHANGED}));
  EXPECT_EQ(Get(m, BWP_MAG, 0), 8);
  EXPECT_EQ(Get(m, BWP_MAG, 1), 1);
  EXPECT_EQ(Get(m, BWP_CURSORVALUE), 0);
  SendMessageA(m, WM_COMMAND, 1020, 0);
  EXPECT_EQ(Get(m, BWP_CURSORVALUE), 1);
  DestroyWindow(m);
}

TEST(MonitorInput, CursorPointOnlyForThePointCursor) {
  HWND m = Monitor();
  SendMessageA(m, BWM_SETCURSORMODE, 1, 0);
  SendMessageA(m, BWM_SETCURSORPOINT, 300, 0);
  EXPECT_EQ(Get(m, BWP_CURSORPOS), 300);
  for (int mode : {0, 2, 3, 4}) {
    SendMessageA(m, BWM_SETCURSORMODE, mode, 0);
    SendMessageA(m, BWM_SETCURSORPOINT, 500, 0);
    SendMessageA(m, BWM_SETCURSORMODE, 1, 0);
    EXPECT_EQ(Get(m, BWP_CURSORPOS), 300) << mode;
  }
  DestroyWindow(m);
  Pump();
}

}  // namespace

namespace {

// Waits until the tick count the window reads has moved `ms` on from just after the last
// press. The window decides by that count, not by wall time, so waiting on the count itself
// keeps a move out of the first 99 ms however a loaded machine stretches a Sleep.
DWORD g_pressTick = 0;
void TicksSincePress(DWORD ms) {
  while (GetTickCount() - g_pressTick < ms) Sleep(10);
}

LRESULT Press(HWND m, UINT msg, int x, int y, WPARAM keys = 0) {
  const LRESULT r = SendMessageA(m, msg, keys, MAKELPARAM(x, y));
  if (msg == WM_LBUTTONDOWN) g_pressTick = GetTickCount();
  return r;
}

// A monitor of three strips on a 10-s page, drawn once so that its geometry exists.
HWND ThreeStrips(int mode) {
  HWND m = Monitor(1000, 600);
  Set(m, BWP_CHCOUNT, 0, 3);
  SendMessageA(m, BWM_SETPAGESPAN, 0, 10);
  SendMessageA(m, BWM_REBUILD, 0, 0);
  std::vector<int16_t> flat(2000, 0);
  PageData page = OneChannelPage(flat, flat.size());
  page.channels.push_back(page.channels[0]);
  page.channels.push_back(page.channels[0]);
  FeedPage(m, page);
  SendMessageA(m, BWM_SETCURSORMODE, WPARAM(mode), 0);
  Pump();
  g_codes.clear();
  return m;
}

// Strip centres: (600 - 44) / 6 + 22 and so on; the trace area is the client area.
constexpr int kStripY[3] = {22 + 556 / 6, 22 + 556 / 2, 22 + 556 * 5 / 6};

TEST(MonitorInput, CursorDragsNotifyAndTakeTheCapture) {
  const struct {
    int mode;
    std::vector<int> codes;
  } cases[] = {{1, {21, 22, 23}}, {2, {31, 32, 33}}, {3, {41, 42, 43}}, {0, {}}};
  for (const auto& c : cases) {
    HWND m = ThreeStrips(c.mode);
    Press(m, WM_LBUTTONDOWN, 600, kStripY[2]);
    EXPECT_EQ(GetCapture(), m);
    EXPECT_EQ(GetFocus(), m);
    TicksSincePress(120);  // moves in the first 99 ms after the press are not taken
    Press(m, WM_MOUSEMOVE, 200, kStripY[2] + 10, MK_LBUTTON);
    Press(m, WM_LBUTTONUP, 200, kStripY[2] + 10);
    EXPECT_EQ(GetCapture(), nullptr);
    Pump();
    EXPECT_EQ(g_codes, c.codes) << c.mode;
    EXPECT_EQ(Get(m, BWP_SELCHANNEL, 0), 2);
    EXPECT_EQ(Get(m, BWP_SELCHANNEL, 1), 2);
    if (c.mode == 2 || c.mode == 3) {  // dragged leftwards, read forwards
      EXPECT_EQ(Get(m, BWP_AREASTART), 200 * 2000 / 1000);
      EXPECT_EQ(Get(m, BWP_AREAEND), 600 * 2000 / 1000);
    } else if (c.mode == 1) {
      EXPECT_EQ(Get(m, BWP_CURSORPOS), 400);
    }
    DestroyWindow(m);
  }
}

TEST(MonitorInput, EdgeClicksTakeNoCapture) {
  HWND m = ThreeStrips(1);
  Press(m, WM_LBUTTONDOWN, 1, kStripY[0]);
  EXPECT_EQ(GetCapture(), nullptr);
  Press(m, WM_LBUTTONUP, 1, kStripY[0]);
  Pump();
  EXPECT_EQ(g_codes, std::vector<int>{104});
  EXPECT_EQ(Get(m, BWP_CURSORPOS), 0);  // no cursor was placed by the click
  DestroyWindow(m);
}

TEST(MonitorInput, LabelDragMovesTheStrip) {
  HWND m = ThreeStrips(0);
  SendMessageA(m, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  Set(m, BWP_WAVEPOS, 0, 1);
  SendMessageA(m, BWM_REBUILD, 0, 0);
  std::vector<int16_t> flat(2000, 0);
  PageData page = OneChannelPage(flat, flat.size());
  FeedPage(m, page);  // the labels are placed when the background is drawn
  Pump();
  g_codes.clear();
  // The label of strip 0 stands just above its line at the left.
  Press(m, WM_LBUTTONDOWN, 8, kStripY[0] - 4);
  TicksSincePress(120);
  Press(m, WM_MOUSEMOVE, 8, kStripY[1] + 40, MK_LBUTTON);
  Press(m, WM_LBUTTONUP, 8, kStripY[1] + 40);
  Pump();
  EXPECT_EQ(g_codes, std::vector<int>{BWN_REDRAW});
  // Strip 0 now lies below strip 1: a click there finds it.
  Press(m, WM_LBUTTONDOWN, 500, kStripY[1] + 40);
  Press(m, WM_LBUTTONUP, 500, kStripY[1] + 40);
  EXPECT_EQ(Get(m, BWP_SELCHANNEL, 1), 0);
  DestroyWindow(m);
}

TEST(MonitorInput, KeysScoreOnlyWhileTheButtonIsDown) {
  HWND m = ThreeStrips(3);
  Set(m, BWP_AREAMENU, 0, 1);
  Set(m, BWP_CHPANELLINK, 1, 3);
  SendMessageA(m, WM_CHAR, 'D', 0);  // no button: nothing at all
  Press(m, WM_LBUTTONDOWN, 300, kStripY[1]);
  SendMessageA(m, WM_CHAR, 'D', 0);  // the drag's cursor work ends with the key
  TicksSincePress(120);
  Press(m, WM_MOUSEMOVE, 500, kStripY[1], MK_LBUTTON);
  Press(m, WM_LBUTTONUP, 500, kStripY[1]);
  Pump();
  EXPECT_EQ(g_codes, std::vector<int>{41});
  // A channel linked to panel 3 is not scored: the drag goes on.
  Set(m, BWP_CHPANELLINK, 1, 4);
  g_codes.clear();
  Press(m, WM_LBUTTONDOWN, 300, kStripY[1]);
  SendMessageA(m, WM_CHAR, 'D', 0);
  TicksSincePress(120);
  Press(m, WM_MOUSEMOVE, 500, kStripY[1], MK_LBUTTON);
  Press(m, WM_LBUTTONUP, 500, kStripY[1]);
  Pump();
  EXPECT_EQ(g_codes, (std::vector<int>{41, 42, 43}));
  DestroyWindow(m);
}

HWND Editor(HWND m) { return GetDlgItem(m, 810); }
// The owner is never shown, so the editor's own style tells whether it is.
bool Shown(HWND w) { return (GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0; }

TEST(MonitorInput, AnnotationEditorCommitsAndCancels) {
  HWND m = ThreeStrips(0);
  Press(m, WM_LBUTTONDBLCLK, 300, 200);  // annotations off: nothing
  Set(m, BWP_ANNOTATIONS, 0, 1);
  Press(m, WM_LBUTTONDBLCLK, 300, 200);
  Pump();
  EXPECT_EQ(g_codes, std::vector<int>{BWN_ANNOTNOMARK});
  EXPECT_EQ(Editor(m), nullptr);
  Set(m, BWP_MARKCHANNELS, 0, 1);
  g_codes.clear();

  Press(m, WM_LBUTTONDBLCLK, 300, 150);
  HWND e = Editor(m);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(Shown(e));
  EXPECT_EQ(GetFocus(), e);
  EXPECT_EQ(Get(m, BWP_ANNOTINDEX), 0);  // a new annotation (-1 + 1)
  EXPECT_EQ(Get(m, BWP_ANNOTPOS), 600);
  EXPECT_EQ(Get(m, BWP_ANNOTHEIGHT), 25);
  for (char ch : std::string("arousal")) SendMessageA(e, WM_CHAR, WPARAM(ch), 0);
  SendMessageA(e, WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  EXPECT_FALSE(Shown(e));
  EXPECT_EQ(g_codes, std::vector<int>{BWN_ANNOTADDED});
  char text[128] = {};
  EXPECT_EQ(SendMessageA(m, BWM_GETSTRING, 10, reinterpret_cast<LPARAM>(text)), 7);
  EXPECT_STREQ(text, "arousal");

  // Enter in an empty editor of a new annotation tells the owner nothing.
  g_codes.clear();
  Press(m, WM_LBUTTONDBLCLK, 400, 150);
  EXPECT_EQ(Editor(m), e);  // the same editor again
  SendMessageA(e, WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  EXPECT_TRUE(g_codes.empty());

  // Escape cancels; the editor opens again afterwards.
  Press(m, WM_LBUTTONDBLCLK, 400, 150);
  SendMessageA(e, WM_CHAR, 'x', 0);
  SendMessageA(e, WM_CHAR, VK_ESCAPE, 0);
  Pump();
  EXPECT_FALSE(Shown(e));
  EXPECT_TRUE(g_codes.empty());
  EXPECT_TRUE(IsWindow(e));
  Press(m, WM_LBUTTONDBLCLK, 400, 150);
  EXPECT_TRUE(Shown(e));
  SendMessageA(e, WM_CHAR, 'y', 0);
  SendMessageA(e, WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  EXPECT_EQ(g_codes, std::vector<int>{BWN_ANNOTADDED});
  DestroyWindow(m);
}

// A character that comes with both of its bytes is typed once: the trail byte's own
// message waiting behind it is taken off the queue (code page 932 under the test run).
TEST(MonitorInput, EditorTakesADoubleByteCharacterOnce) {
  ASSERT_EQ(GetACP(), 932u);
  HWND m = ThreeStrips(0);
  Set(m, BWP_ANNOTATIONS, 0, 1);
  Set(m, BWP_MARKCHANNELS, 0, 1);
  Press(m, WM_LBUTTONDBLCLK, 300, 150);
  HWND e = Editor(m);
  ASSERT_NE(e, nullptr);
  MSG msg;
  PostMessageA(e, WM_CHAR, 0x40, 0);
  SendMessageA(e, WM_CHAR, 'a', 0);  // a single byte leaves the queue alone
  EXPECT_TRUE(PeekMessageA(&msg, e, WM_CHAR, WM_CHAR, PM_NOREMOVE));
  SendMessageA(e, WM_CHAR, 0x8140, 0);  // the ideographic space, lead byte 0x81
  EXPECT_FALSE(PeekMessageA(&msg, e, WM_CHAR, WM_CHAR, PM_NOREMOVE));
  DestroyWindow(m);
  Pump();
}

TEST(MonitorInput, ExistingAnnotationIsChangedOrDeleted) {
  HWND m = ThreeStrips(0);
  Set(m, BWP_ANNOTATIONS, 0, 1);
  Set(m, BWP_MARKCHANNELS, 0, 1);
  BRAINWATCHANNOTATION a{0xC001, 0, 1000, 50};
  SendMessageA(m, BWM_ADDANNOTATION, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>("spindle"));
  std::vector<int16_t> flat(2000, 0);
  PageData page = OneChannelPage(flat, flat.size());
  page.hasEventChannel = true;  // annotations are placed where they are drawn, with the marks
  page.events = page.channels[0];
  FeedPage(m, page);
  Pump();
  g_codes.clear();
  const int y = 600 / 2 + 3;  // half the trace height, just below the annotation's top
  for (const auto& step : std::vector<std::pair<const char*, int>>{{"spindles", BWN_ANNOTCHANGED}, {"", BWN_ANNOTDELETED}}) {
    Press(m, WM_LBUTTONDBLCLK, 502, y);
    HWND e = Editor(m);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Get(m, BWP_ANNOTINDEX), 1);
    EXPECT_EQ(Get(m, BWP_ANNOTPOS), 1000);
    EXPECT_EQ(Get(m, BWP_ANNOTHEIGHT), 50);
    SetWindowTextA(e, step.first);
    SendMessageA(e, WM_KEYDOWN, VK_RETURN, 0);
    Pump();
    EXPECT_EQ(g_codes, std::vector<int>{step.second}) << step.first;
    g_codes.clear();
  }
  DestroyWindow(m);
}

TEST(MonitorInput, RepeatClickReplaysAPressOnlyWhenAsked) {
  HWND m = ThreeStrips(1);
  SendMessageA(m, WM_TIMER, 600, 0);  // the repeat word is 0: nothing replayed
  Pump();
  EXPECT_TRUE(g_codes.empty());
  SetWindowWord(m, 24, 1);
  SetCursorPos(300, kStripY[0]);  // the monitor stands at the screen's origin
  SendMessageA(m, WM_TIMER, 600, 0);
  Pump();
  EXPECT_EQ(g_codes, (std::vector<int>{BWN_TIMECURSORDOWN, BWN_TIMECURSORUP}));
  EXPECT_EQ(Get(m, BWP_CURSORPOS), 600);
  EXPECT_EQ(GetCapture(), nullptr);
  // The end of a popup's menu loop arms the timer: 200 ms later the click is replayed.
  g_codes.clear();
  SendMessageA(m, WM_EXITMENULOOP, FALSE, 0);  // a menu bar's loop arms nothing
  for (int i = 0; i < 40; ++i) {
    Sleep(10);
    Pump();
  }
  EXPECT_TRUE(g_codes.empty());
  SendMessageA(m, WM_EXITMENULOOP, TRUE, 0);
  for (int i = 0; i < 300 && g_codes.empty(); ++i) {  // up to 3 s on a busy machine
    Sleep(10);
    Pump();
  }
  EXPECT_EQ(g_codes, (std::vector<int>{BWN_TIMECURSORDOWN, BWN_TIMECURSORUP}));
  SetWindowWord(m, 24, 0);
  DestroyWindow(m);
}

TEST(MonitorInput, BaselineOfThePageAndTheSweepRequest) {
  HWND m = Monitor(1000, 600);
  Set(m, BWP_CHCOUNT, 0, 1);
  SendMessageA(m, BWM_SETPAGESPAN, 0, 10);
  std::vector<int16_t> level(2000, 300);
  level[0] = 302;
  FeedPage(m, OneChannelPage(level, level.size()));
  Pump();
  g_codes.clear();
  SendMessageA(m, BWM_BASELINE, 1, 0);
  EXPECT_EQ(SendMessageA(m, BWM_TAKECHVALUE, 0, 0), 300);
  EXPECT_EQ(SendMessageA(m, BWM_TAKECHVALUE, 0, 0), 0);  // taken once
  SendMessageA(m, BWM_BASELINE, 20, 0);
  Pump();
  EXPECT_EQ(g_codes, std::vector<int>{BWN_SWEEP});
  DestroyWindow(m);
}

TEST(MonitorInput, StringsOfUnknownKindsChangeNothingAndReadEmpty) {
  HWND m = Monitor();
  SendMessageA(m, BWM_SETSTRING, MAKEWPARAM(5, 0), reinterpret_cast<LPARAM>("x"));
  EXPECT_EQ(Get(m, BWP_CHANGED), 0);
  char text[128] = "stale";
  EXPECT_EQ(SendMessageA(m, BWM_GETSTRING, MAKEWPARAM(20, 0), reinterpret_cast<LPARAM>(text)), 0);
  EXPECT_STREQ(text, "");
  strcpy(text, "stale");
  EXPECT_EQ(SendMessageA(m, BWM_GETSTRING, MAKEWPARAM(1, 512), reinterpret_cast<LPARAM>(text)), 0);
  EXPECT_STREQ(text, "");
  // A long label is cut back to the 31 characters of its field; an index beyond the
  // channels still marks the record changed.
  const std::string longer(200, 'L');
  SendMessageA(m, BWM_SETSTRING, MAKEWPARAM(1, 3), reinterpret_cast<LPARAM>(longer.c_str()));
  EXPECT_EQ(SendMessageA(m, BWM_GETSTRING, MAKEWPARAM(1, 3), reinterpret_cast<LPARAM>(text)), 31);
  EXPECT_EQ(std::string(text), std::string(31, 'L'));
  SendMessageA(m, BWM_SETSTRING, MAKEWPARAM(10, 0), reinterpret_cast<LPARAM>(longer.c_str()));
  EXPECT_EQ(SendMessageA(m, BWM_GETSTRING, MAKEWPARAM(10, 0), reinterpret_cast<LPARAM>(text)), 127);
  DestroyWindow(m);
  HWND n = Monitor();
  SendMessageA(n, BWM_SETSTRING, MAKEWPARAM(2, 600), reinterpret_cast<LPARAM>("mV"));
  EXPECT_EQ(Get(n, BWP_CHANGED), 1);
  DestroyWindow(n);
}

// A vertical drag decided 100-199 ms after the press sets the magnification on release.
// The decision rests on the real tick count here, so a run whose sleep overshot the window
// is tried again.
TEST(MonitorInput, MagnificationDragUnderTheRealClock) {
  HWND m = ThreeStrips(0);
  Set(m, BWP_P125, 0, 1);
  bool decided = false;
  for (int attempt = 0; attempt < 5 && !decided; ++attempt) {
    g_codes.clear();
    const DWORD t0 = GetTickCount();
    Press(m, WM_LBUTTONDOWN, 500, 200);
    Sleep(130);
    const DWORD t1 = GetTickCount();
    Press(m, WM_MOUSEMOVE, 500, 212, MK_LBUTTON);  // about 90 px/s straight down
    decided = t1 - t0 >= 110 && t1 - t0 <= 185;
    Press(m, WM_MOUSEMOVE, 501, 250, MK_LBUTTON);  // 50 pixels: two steps down
    Press(m, WM_LBUTTONUP, 501, 250);
    Pump();
    if (!decided) {  // undo what the overshot attempt may have set
      Set(m, BWP_MAG, 0, 1);
      Set(m, BWP_MAG, 1, 1);
    }
  }
  ASSERT_TRUE(decided);
  EXPECT_EQ(g_codes, std::vector<int>{BWN_MAGCHANGED});
  EXPECT_EQ(Get(m, BWP_MAG, 0), 1);
  EXPECT_EQ(Get(m, BWP_MAG, 1), 2);
  DestroyWindow(m);
}

}  // namespace

namespace {

// The library's own pointers, checked against the files tools/make-cursors.py wrote.
const char* const kLibraryCursors[] = {
    "MAG_NULL", "MAG_1D10", "MAG_1D8", "MAG_1D6", "MAG_1D5", "MAG_1D4", "MAG_1D3",
    "MAG_1D2",  "MAG_2D3",  "MAG_1D1", "MAG_3D2", "MAG_2D1", "MAG_3D1", "MAG_4D1",
    "MAG_5D1",  "MAG_6D1",  "MAG_8D1", "MAG_10D1", "CURNEXTPAGE", "CURPREVPAGE"};
constexpr int kMagCursors = 18;  // the first 18 names

// A generated .cur file: its hotspot and its AND and XOR masks, top row first.
struct CurFile {
  int hotX = -1, hotY = -1;
  std::vector<uint8_t> andRows, xorRows;
};

CurFile ReadCur(const char* name) {
  std::string path = BRAINWATCH_CURSOR_DIR;
  for (const char* c = name; *c; ++c) path += char(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
  path += ".cur";
  CurFile cur;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return cur;
  std::vector<uint8_t> b(4096);
  b.resize(std::fread(b.data(), 1, b.size(), f));
  std::fclose(f);
  auto u16 = [&](size_t at) { return at + 2 <= b.size() ? int(b[at] | b[at + 1] << 8) : -1; };
  auto u32 = [&](size_t at) { return at + 4 <= b.size() ? uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16 : 0u; };
  const size_t image = u32(18), masks = image + 40 + 8, mask = 32 * 4;
  if (u16(2) != 2 || u16(4) != 1 || masks + 2 * mask != b.size()) return cur;
  cur.hotX = u16(10);
  cur.hotY = u16(12);
  for (int row = 31; row >= 0; --row) {  // the file's rows are bottom-up
    cur.xorRows.insert(cur.xorRows.end(), b.begin() + masks + row * 4, b.begin() + masks + row * 4 + 4);
    cur.andRows.insert(cur.andRows.end(), b.begin() + masks + mask + row * 4, b.begin() + masks + mask + row * 4 + 4);
  }
  return cur;
}

TEST(MonitorCursors, LibraryCursorsAreTheGeneratedPointers) {
  HMODULE lib = GetModuleHandleA("BRAINWATCH.dll");
  ASSERT_NE(lib, nullptr);
  std::vector<std::vector<uint8_t>> masks;
  for (const char* name : kLibraryCursors) {
    SCOPED_TRACE(name);
    const CurFile file = ReadCur(name);
    ASSERT_EQ(file.andRows.size(), 128u);
    HCURSOR c = LoadCursorA(lib, name);
    ASSERT_NE(c, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(c, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(int(info.xHotspot), file.hotX);
    EXPECT_EQ(int(info.yHotspot), file.hotY);
    // A monochrome cursor keeps both masks in one bitmap of twice its height: AND above XOR.
    EXPECT_EQ(info.hbmColor, nullptr);
    int w = 0, h = 0;
    std::vector<uint8_t> bits = MonochromeRows(info.hbmMask, &w, &h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 64);
    ASSERT_EQ(bits.size(), 256u);
    EXPECT_EQ(std::vector<uint8_t>(bits.begin(), bits.begin() + 128), file.andRows);
    EXPECT_EQ(std::vector<uint8_t>(bits.begin() + 128, bits.end()), file.xorRows);
    masks.push_back(bits);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
  }
  ASSERT_EQ(masks.size(), std::size(kLibraryCursors));
  for (int i = 0; i < kMagCursors; ++i)
    for (int j = i + 1; j < kMagCursors; ++j) EXPECT_NE(masks[i], masks[j]) << kLibraryCursors[i] << " " << kLibraryCursors[j];
  // The two page-turn pointers point different ways, and none falls back to the system arrow.
  EXPECT_NE(masks[kMagCursors], masks[kMagCursors + 1]);
  HCURSOR arrow = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  for (const char* name : kLibraryCursors) EXPECT_NE(LoadCursorA(lib, name), arrow) << name;
}

}  // namespace
