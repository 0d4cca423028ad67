// The splitter bars, value scales and time scales under Wine: created in a test parent,
// driven with mouse messages, their values read back in hundredths and their
// notifications and pictures checked.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/widgetry/widgetry_demo.h"
#include "widgetry.h"
#include "widgetry_testing.h"

extern "C" INT_PTR CALLBACK ScreenshotDialogProc(HWND, UINT, WPARAM, LPARAM);

namespace {

struct Note {
  int id;
  int code;
};
std::vector<Note> g_notes;

LRESULT CALLBACK ParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND && lp) {
    g_notes.push_back({LOWORD(wp), HIWORD(wp)});
    return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

int Count(int code) {
  int n = 0;
  for (const Note& e : g_notes) n += e.code == code;
  return n;
}

void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

void Mouse(HWND w, UINT msg, int x, int y) {
  SendMessageA(w, msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
}

std::string Text(HWND w) {
  char buf[256];
  GetWindowTextA(w, buf, sizeof buf);
  return buf;
}

using widgetrytest::Picture;

// A window's client picture as WM_PRINTCLIENT draws it, which also lays its thumbs out.
Picture Render(HWND w) {
  RECT rc;
  GetClientRect(w, &rc);
  return widgetrytest::Drawn(rc.right, rc.bottom, CLR_INVALID, [&](HDC dc) {
    SendMessageA(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  });
}

constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kFace = RGB(0xC0, 0xDC, 0xC0);
constexpr COLORREF kScale = RGB(0xC0, 0xC0, 0xC0);

class ScaleGui : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "WidgetryScaleTestParent";
    RegisterClassA(&wc);
  }
  void SetUp() override {
    parent_ = CreateWindowExA(0, "WidgetryScaleTestParent", "parent", WS_POPUP | WS_VISIBLE, 0, 0, 600, 600, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(parent_, nullptr);
    SetForegroundWindow(parent_);
    SetActiveWindow(parent_);
    g_notes.clear();
  }
  void TearDown() override {
    DestroyWindow(parent_);
    Pump();
  }
  HWND Make(const char* cls, uint32_t style, int x, int y, int w, int h, int id = 100) {
    return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
  }
  HWND parent_ = nullptr;
};

LRESULT Send(HWND w, UINT m, WPARAM wp = 0, LPARAM lp = 0) { return SendMessageA(w, m, wp, lp); }

}  // namespace

// ---- Splitter bars -------------------------------------------------------------------

TEST_F(ScaleGui, HorizontalBarLimitsInItsOwnCoordinatesAndTheDrop) {
  HWND bar = Make(WIDGETRY_HBORDER, 0, 0, 300, 400, 4);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(Send(bar, WM_GETDLGCODE), DLGC_STATIC);
  EXPECT_EQ(GetWindowLongA(bar, CBD_MAX), 200) << "default maximum";
  Send(bar, CBD_SETLIMITS, 0, MAKELONG(100, 500));
  EXPECT_EQ(Send(bar, CBD_GETLIMITS), static_cast<LRESULT>(MAKELONG(100, 500)));
  EXPECT_EQ(GetWindowLongA(bar, CBD_OWNMIN), -200);
  EXPECT_EQ(GetWindowLongA(bar, CBD_OWNMAX), 200);

  Mouse(bar, WM_LBUTTONDOWN, 10, 2);
  EXPECT_EQ(GetCapture(), bar);
  EXPECT_EQ(WidgetryTestGhostLines(), 1);
  struct Move {
    int y, pos;
  };
  for (const Move& m : {Move{-200, -200}, Move{-201, -200}, Move{150, 150}, Move{200, 200}, Move{201, 200}}) {
    Mouse(bar, WM_MOUSEMOVE, 10, m.y);
    EXPECT_EQ(GetWindowLongA(bar, CBD_POS), m.pos) << m.y;
    EXPECT_EQ(WidgetryTestGhostLines(), 1) << "one ghost line follows the mouse";
  }
  EXPECT_TRUE(g_notes.empty());
  Mouse(bar, WM_LBUTTONUP, 10, 201);
  EXPECT_EQ(WidgetryTestGhostLines(), 0) << "no ghost line is left on the screen";
  EXPECT_EQ(GetCapture(), nullptr);
  ASSERT_EQ(g_notes.size(), 1u);
  EXPECT_EQ(g_notes[0].code, CBDN_DROPPED);
  EXPECT_EQ(Send(bar, CBD_GETPOS), 500) << "parent y of the drop";

  // A press and release without moving: the bar's top plus the press offset.
  g_notes.clear();
  Mouse(bar, WM_LBUTTONDOWN, 10, 3);
  Mouse(bar, WM_LBUTTONUP, 10, 3);
  EXPECT_EQ(Count(CBDN_DROPPED), 1);
  EXPECT_EQ(Send(bar, CBD_GETPOS), 303);
  // A release or a move without a press is ignored.
  Mouse(bar, WM_MOUSEMOVE, 10, 50);
  Mouse(bar, WM_LBUTTONUP, 10, 50);
  EXPECT_EQ(Count(CBDN_DROPPED), 1);
  EXPECT_EQ(Send(bar, CBD_GETPOS), 303);
}

TEST_F(ScaleGui, VerticalBarAndOneDragAtATime) {
  HWND vbar = Make(WIDGETRY_VBORDER, 0, 250, 0, 4, 300, 101);
  HWND hbar = Make(WIDGETRY_HBORDER, 0, 0, 100, 200, 4, 102);
  Send(vbar, CBD_SETLIMITS, 0, MAKELONG(40, 600));
  EXPECT_EQ(Send(vbar, CBD_GETLIMITS), static_cast<LRESULT>(MAKELONG(40, 600)));
  EXPECT_EQ(GetWindowLongA(vbar, CBD_OWNMIN), -210);
  Send(hbar, CBD_SETLIMITS, 0, MAKELONG(-20, 250));
  EXPECT_EQ(Send(hbar, CBD_GETLIMITS), static_cast<LRESULT>(MAKELONG(-20, 250))) << "signed limits";

  Mouse(vbar, WM_LBUTTONDOWN, 1, 50);
  Mouse(hbar, WM_LBUTTONDOWN, 10, 1);  // ignored: the vertical bar holds the drag
  Mouse(hbar, WM_MOUSEMOVE, 10, 30);
  EXPECT_EQ(GetWindowLongA(hbar, CBD_POS), 0);
  EXPECT_EQ(WidgetryTestGhostLines(), 1);
  Mouse(vbar, WM_MOUSEMOVE, -100, 50);
  Mouse(vbar, WM_MOUSEMOVE, -211, 50);
  EXPECT_EQ(GetWindowLongA(vbar, CBD_POS), -100);
  Mouse(hbar, WM_LBUTTONUP, 10, 30);
  EXPECT_TRUE(g_notes.empty()) << "the other bar's release ends nothing";
  Mouse(vbar, WM_LBUTTONUP, -100, 50);
  EXPECT_EQ(Count(CBDN_DROPPED), 1);
  EXPECT_EQ(Send(vbar, CBD_GETPOS), 150);
  EXPECT_EQ(WidgetryTestGhostLines(), 0);

  // A capture taken away mid-drag takes the ghost line with it and frees the bars.
  Mouse(hbar, WM_LBUTTONDOWN, 10, 2);
  EXPECT_EQ(WidgetryTestGhostLines(), 1);
  SetCapture(parent_);
  ReleaseCapture();
  EXPECT_EQ(WidgetryTestGhostLines(), 0);
  Mouse(vbar, WM_LBUTTONDOWN, 1, 50);
  EXPECT_EQ(GetCapture(), vbar) << "a new drag starts";
  Mouse(vbar, WM_LBUTTONUP, 1, 50);
  EXPECT_EQ(WidgetryTestGhostLines(), 0);
}

// A bitmap standing for the screen, where the bars invert their ghost lines.
struct FakeScreen {
  static constexpr int kSize = 600;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = nullptr;
  uint32_t* bits = nullptr;
  FakeScreen() {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = kSize;
    bi.bmiHeader.biHeight = -kSize;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* p = nullptr;
    bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    SelectObject(dc, bmp);
    for (int i = 0; i < kSize * kSize; ++i) bits[i] = 0x00406080u + static_cast<uint32_t>(i % 7);
    WidgetryTestGhostSurface(dc);
  }
  ~FakeScreen() {
    WidgetryTestGhostSurface(nullptr);
    DeleteDC(dc);
    DeleteObject(bmp);
  }
  std::vector<uint32_t> Pixels() {
    GdiFlush();
    return std::vector<uint32_t>(bits, bits + kSize * kSize);
  }
  int ChangedInRow(const std::vector<uint32_t>& before, int y) {
    std::vector<uint32_t> now = Pixels();
    int n = 0;
    for (int x = 0; x < kSize; ++x) n += now[y * kSize + x] != before[y * kSize + x];
    return n;
  }
};

TEST_F(ScaleGui, MouseDragLeavesNoGhostLine) {
  HWND bar = Make(WIDGETRY_HBORDER, 0, 0, 300, 400, 4);
  Send(bar, CBD_SETLIMITS, 0, MAKELONG(100, 500));
  FakeScreen screen;
  std::vector<uint32_t> before = screen.Pixels();
  // Real mouse input: the system finds the bar under the cursor.
  SetCursorPos(50, 302);
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  Pump();
  EXPECT_EQ(GetCapture(), bar) << "the press reached the bar";
  EXPECT_EQ(WidgetryTestGhostLines(), 1);
  EXPECT_GT(screen.ChangedInRow(before, 302), 100) << "a dotted line across the bar at the press";
  EXPECT_EQ(screen.ChangedInRow(before, 302) , screen.ChangedInRow(before, 303)) << "two pixels thick";
  SetCursorPos(50, 250);
  mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
  Pump();
  EXPECT_EQ(GetWindowLongA(bar, CBD_POS), -50);
  EXPECT_EQ(screen.ChangedInRow(before, 302), 0) << "the old ghost is erased";
  EXPECT_GT(screen.ChangedInRow(before, 250), 100) << "and drawn at the mouse";
  SetCursorPos(50, 50);  // above the minimum: the ghost stays where it was
  mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
  Pump();
  EXPECT_EQ(GetWindowLongA(bar, CBD_POS), -50);
  EXPECT_EQ(screen.ChangedInRow(before, 50), 0);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  Pump();
  EXPECT_EQ(Count(CBDN_DROPPED), 1);
  EXPECT_EQ(Send(bar, CBD_GETPOS), 250);
  EXPECT_EQ(WidgetryTestGhostLines(), 0);
  EXPECT_TRUE(screen.Pixels() == before) << "no ghost line is left on the screen";
}

TEST_F(ScaleGui, BarPaintsItsRaisedEdge) {
  HWND bar = Make(WIDGETRY_VBORDER, 0, 10, 10, 6, 40);
  Picture p = Render(bar);
  EXPECT_EQ(p.At(0, 20), RGB(255, 255, 255));
  EXPECT_EQ(p.At(3, 0), RGB(255, 255, 255));
  EXPECT_EQ(p.At(5, 20), RGB(0, 0, 0));
  EXPECT_EQ(p.At(3, 39), RGB(0, 0, 0));
}

// ---- Value scales --------------------------------------------------------------------

TEST_F(ScaleGui, HundredthsRoundTripOnEveryClass) {
  for (const char* cls : {WIDGETRY_SCALEEDIT, WIDGETRY_RNGSCALE, WIDGETRY_TIMEEDIT}) {
    HWND w = Make(cls, 0, 10, 10, 60, 200);
    ASSERT_NE(w, nullptr) << cls;
    Send(w, CSC_SETLOW, 0, 1250);
    Send(w, CSC_SETHIGH, 0, 4250);
    EXPECT_EQ(Send(w, CSC_GETLOW), 1250) << cls;
    EXPECT_EQ(Send(w, CSC_GETHIGH), 4250) << cls;
    Send(w, CSC_SETLOW, 0, 9000);
    EXPECT_EQ(Send(w, CSC_GETLOW), 4250) << cls << ": the smaller value";
    EXPECT_EQ(Send(w, CSC_GETHIGH), 9000) << cls;
    Send(w, CSC_SETLOW, 0, -350);
    EXPECT_EQ(Send(w, CSC_GETLOW), -349) << cls << ": negative hundredths truncate toward zero";
    DestroyWindow(w);
  }
  HWND tw = Make(WIDGETRY_TIMEWIDTH, 0, 10, 10, 200, 60);
  EXPECT_EQ(Send(tw, CSC_GETCENTER), 5000);
  EXPECT_EQ(Send(tw, CSC_GETWIDTH), 3000);
  Send(tw, CSC_SETCENTER, 0, 4250);
  EXPECT_EQ(Send(tw, CSC_GETCENTER), 4250);
  Send(tw, CSC_SETWIDTH, 0, 1234);
  EXPECT_EQ(Send(tw, CSC_GETWIDTH), 1234);
}

TEST_F(ScaleGui, ScaleEditClickSkipsAndDragSnaps) {
  HWND w = Make(WIDGETRY_SCALEEDIT, 0, 10, 10, 60, 101);  // inner bottom 101, span 102
  Send(w, CSC_SETLOW, 0, 7900);
  Send(w, CSC_SETHIGH, 0, 8000);
  Render(w);  // the paint places the thumbs
  Mouse(w, WM_LBUTTONDOWN, 20, 1);
  Mouse(w, WM_LBUTTONUP, 20, 1);
  EXPECT_EQ(Send(w, CSC_GETHIGH), 8100) << "79 stepped over 80 to 81";
  EXPECT_EQ(Send(w, CSC_GETLOW), 8000);
  EXPECT_EQ(Count(CSCN_CHANGED), 1) << "the release after a click step is no drag end";

  // At the maximum a click above (on the border) leaves the value.
  HWND framed = Make(WIDGETRY_SCALEEDIT, 0x0200, 80, 10, 60, 105, 101);  // inner 2..103
  Send(framed, CSC_SETLOW, 0, 10000);
  Send(framed, CSC_SETHIGH, 0, 2000);
  Render(framed);
  g_notes.clear();
  Mouse(framed, WM_LBUTTONDOWN, 20, 0);
  EXPECT_EQ(Send(framed, CSC_GETHIGH), 10000);
  EXPECT_EQ(Count(CSCN_CHANGED), 1) << "notified whether or not the value changed";

  // Drag the upper thumb (its box hangs below its line while it is above the lower one).
  Send(w, CSC_SETLOW, 0, 2000);
  Send(w, CSC_SETHIGH, 0, 8000);
  Send(w, CSC_SETSTEP, 0, 500);
  Picture before = Render(w);
  EXPECT_GT(before.CountOf(kYellow), 0) << "the range band";
  EXPECT_GT(before.CountOf(kFace), 0) << "the thumb faces";
  g_notes.clear();
  int y2 = 101 - 80 * 102 / 100;
  Mouse(w, WM_LBUTTONDOWN, 50, y2 + 3);
  EXPECT_EQ(GetCapture(), w);
  EXPECT_TRUE(g_notes.empty());
  EXPECT_GT(Render(w).CountOf(RGB(255, 255, 0)), before.CountOf(kYellow)) << "the active thumb is yellow";
  Mouse(w, WM_MOUSEMOVE, 50, 101 - 63);  // 63 x 100 / 102 = 61.8 -> snapped to 60
  EXPECT_EQ(Send(w, CSC_GETHIGH), 6000);
  Mouse(w, WM_MOUSEMOVE, 50, 500);  // outside: ignored
  EXPECT_EQ(Send(w, CSC_GETHIGH), 6000);
  Mouse(w, WM_LBUTTONUP, 50, 500);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Count(CSCN_CHANGED), 1);
  Mouse(w, WM_MOUSEMOVE, 50, 20);
  EXPECT_EQ(Send(w, CSC_GETHIGH), 6000) << "no drag after the release";
}

TEST_F(ScaleGui, ScalesWithoutTheirBlockAnswerZero) {
  for (const char* cls : {WIDGETRY_SCALEEDIT, WIDGETRY_RNGSCALE, WIDGETRY_TIMEEDIT, WIDGETRY_TIMEWIDTH}) {
    WidgetryTestFailAllocations(1);
    HWND w = Make(cls, 0, 10, 10, 80, 80);
    WidgetryTestFailAllocations(-1);
    ASSERT_NE(w, nullptr) << cls << ": the window stands without its block";
    Send(w, CSC_SETLOW, 0, 1250);
    EXPECT_EQ(Send(w, CSC_GETLOW), 0) << cls;
    EXPECT_EQ(Send(w, CSC_GETCENTER), 0) << cls;
    Mouse(w, WM_LBUTTONDOWN, 5, 5);
    Mouse(w, WM_LBUTTONUP, 5, 5);
    Render(w);
    UpdateWindow(w);
    EXPECT_TRUE(g_notes.empty()) << cls;
    DestroyWindow(w);
  }
}

// ---- Range scale ---------------------------------------------------------------------

namespace {

struct MenuSeen {
  bool found = false;
  bool checked1002 = false;
  int checkedCount = 0;
};
MenuSeen g_menu;

// Runs inside the popup menu's own loop: reads the open menu, then closes it.
void CALLBACK ReadMenu(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (HWND popup = FindWindowA("#32768", nullptr)) {
    auto menu = reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0));
    if (HMENU sub = menu ? GetSubMenu(menu, 0) : nullptr) {
      g_menu.found = GetMenuItemCount(sub) == 10;
      for (int i = 0; i < 10; ++i) g_menu.checkedCount += (GetMenuState(sub, 1000 + i, MF_BYCOMMAND) & MF_CHECKED) != 0;
      g_menu.checked1002 = (GetMenuState(sub, 1002, MF_BYCOMMAND) & MF_CHECKED) != 0;
    }
  }
  EndMenu();
}

}  // namespace

TEST_F(ScaleGui, MaxScaleEntrySetsTheMaximumAndCarriesTheCheck) {
  HWND w = Make(WIDGETRY_RNGSCALE, 0, 10, 10, 60, 131);  // rows of 16, span 100
  Send(w, CSC_SETMIN, 0, 0);
  Send(w, CSC_SETLOW, 0, 15000);
  Send(w, CSC_SETHIGH, 0, 20000);
  Send(w, WM_COMMAND, 1002, 0);  // " 1.5 "
  EXPECT_TRUE(g_notes.empty()) << "nothing is notified";
  // The lower value 150 now sits at the top of the scale: the maximum is 150.
  Picture p = Render(w);
  int y1 = 131 - 100 - 16;
  EXPECT_EQ(p.At(5, y1), RGB(0, 0, 0)) << "lower mark at the maximum";
  EXPECT_EQ(p.At(5, y1 + 5), kScale);
  EXPECT_EQ(p.At(2, 0), kFace) << "the top value row, above its digits";

  g_menu = {};
  SetTimer(nullptr, 0, 100, ReadMenu);
  Mouse(w, WM_RBUTTONDOWN, 10, 60);
  Pump();
  EXPECT_TRUE(g_menu.found) << "a Max Scale submenu of ten items";
  EXPECT_TRUE(g_menu.checked1002);
  EXPECT_EQ(g_menu.checkedCount, 1);
  EXPECT_EQ(Send(w, CSC_GETLOW), 15000) << "the values are not clamped";
  EXPECT_EQ(Send(w, CSC_GETHIGH), 20000);
}

TEST_F(ScaleGui, RangeScaleFormatFactorAndTracking) {
  HWND w = Make(WIDGETRY_RNGSCALE, 0, 10, 10, 60, 131);  // span 100
  EXPECT_EQ(Send(w, CSC_GETFORMAT, 0), 2);
  EXPECT_EQ(Send(w, CSC_GETFORMAT, 1), 2);
  Send(w, CSC_SETFORMAT, 0, 5);
  Send(w, CSC_SETFORMAT, 1, 1);
  Send(w, CSC_SETFORMAT, 2, 9);
  EXPECT_EQ(Send(w, CSC_GETFORMAT, 0), 5);
  EXPECT_EQ(Send(w, CSC_GETFORMAT, 1), 1);
  EXPECT_EQ(Send(w, CSC_GETFORMAT, 2), 0);

  Send(w, CSC_SETMIN, 0, 0);
  Send(w, CSC_SETMAX, 0, 10000);
  Send(w, CSC_SETLOW, 0, 2500);
  Send(w, CSC_SETHIGH, 0, 7500);
  Render(w);
  int y1 = 131 - 25 - 16;
  Mouse(w, WM_LBUTTONDOWN, 5, y1 + 1);
  EXPECT_EQ(GetCapture(), w);
  Mouse(w, WM_MOUSEMOVE, 5, 131 - 16 - 33);
  EXPECT_EQ(Send(w, CSC_GETLOW), 3300) << "not snapped to the step";
  Mouse(w, WM_MOUSEMOVE, 5, 2);  // above the maximum: ignored
  EXPECT_EQ(Send(w, CSC_GETLOW), 3300);
  EXPECT_EQ(Count(CSCN_TRACKING), 1);
  Mouse(w, WM_LBUTTONUP, 5, 2);
  EXPECT_EQ(Count(CSCN_CHANGED), 1);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ScaleGui, RangeScaleEditsAValueRowInPlace) {
  HWND w = Make(WIDGETRY_RNGSCALE, 0, 10, 10, 60, 132);
  HWND edit = GetDlgItem(w, IDC_INPLACEEDIT);
  ASSERT_NE(edit, nullptr);
  EXPECT_FALSE(IsWindowVisible(edit));
  // The EDIT class turns WS_BORDER into its own edge, so only the other bits are read back.
  EXPECT_EQ(static_cast<uint32_t>(GetWindowLongA(edit, GWL_STYLE)) & (WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL),
            static_cast<uint32_t>(WS_CHILD | ES_AUTOHSCROLL));
  Send(w, CSC_SETFACTOR, 2);
  Send(w, CSC_SETLOW, 0, 400);
  Send(w, CSC_SETHIGH, 0, 1000);
  Send(w, CSC_SETLABEL, 0, reinterpret_cast<LPARAM>("uV"));

  Mouse(w, WM_LBUTTONDBLCLK, 20, 5);
  ASSERT_TRUE(IsWindowVisible(edit));
  EXPECT_EQ(Text(edit), "20.00uV") << "factor x value with the unit";
  EXPECT_EQ(GetInPlaceEditState(), 1);
  EXPECT_EQ(GetFocus(), edit);
  g_notes.clear();
  Send(edit, WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  EXPECT_FALSE(IsWindowVisible(edit));
  EXPECT_EQ(GetInPlaceEditState(), 0);
  EXPECT_EQ(Send(w, CSC_GETHIGH), 1000) << "the unchanged text leaves the upper value";
  EXPECT_GE(Count(CSCN_CHANGED), 1);

  // The upper value edited below the lower one pushes the lower value to it - 1.
  Send(w, CSC_SETFACTOR, 1);
  Mouse(w, WM_LBUTTONDBLCLK, 20, 5);
  SetWindowTextA(edit, "3");
  Send(edit, WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  EXPECT_EQ(Send(w, CSC_GETHIGH), 300);
  EXPECT_EQ(Send(w, CSC_GETLOW), 200);
  // The bottom row edits the lower value; Tab leaves it as it was.
  Mouse(w, WM_LBUTTONDBLCLK, 20, 125);
  ASSERT_TRUE(IsWindowVisible(edit));
  EXPECT_EQ(Text(edit), "2.00uV");
  SetWindowTextA(edit, "9");
  Send(edit, WM_KEYDOWN, VK_TAB, 0);
  Pump();
  EXPECT_FALSE(IsWindowVisible(edit));
  EXPECT_EQ(Send(w, CSC_GETLOW), 200);
  // Editing switched off: a double click opens nothing.
  Send(w, CSC_SETEDITABLE, 0);
  Mouse(w, WM_LBUTTONDBLCLK, 20, 5);
  EXPECT_FALSE(IsWindowVisible(edit));
}

// ---- Time scales ---------------------------------------------------------------------

TEST_F(ScaleGui, TimeEditStepsAroundItsThumbs) {
  HWND w = Make(WIDGETRY_TIMEEDIT, 0, 10, 10, 400, 61);  // span 401, mid 30: thumbs at 80 and 84
  Send(w, CSC_SETLOW, 0, 2000);
  Send(w, CSC_SETHIGH, 0, 2100);
  Render(w);
  Mouse(w, WM_LBUTTONDOWN, 350, 50);
  EXPECT_EQ(Send(w, CSC_GETHIGH), 2200) << "lower half right of the upper thumb: up";
  Send(w, CSC_SETHIGH, 0, 2100);
  Render(w);
  Mouse(w, WM_LBUTTONDOWN, 10, 50);  // left of the upper thumb's box, which ends at the thumb
  EXPECT_EQ(Send(w, CSC_GETHIGH), 2100) << "down onto the lower value: stays";
  Render(w);
  Mouse(w, WM_LBUTTONDOWN, 300, 5);
  EXPECT_EQ(Send(w, CSC_GETHIGH), 2200) << "the lower value stepped over the upper one";
  EXPECT_EQ(Send(w, CSC_GETLOW), 2100);
  Mouse(w, WM_LBUTTONDOWN, 300, 29);  // the gap between the halves
  EXPECT_EQ(Count(CSCN_CHANGED), 3);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ScaleGui, TimeWidthClampsAndDrags) {
  // Span 201, mid 30; presses at y 35 lie in the lower half above the edge boxes.
  HWND w = Make(WIDGETRY_TIMEWIDTH, 0, 10, 10, 200, 61);
  Send(w, CSC_SETWIDTH, 0, 100);
  Render(w);
  Mouse(w, WM_LBUTTONDOWN, 100, 35);
  EXPECT_EQ(Send(w, CSC_GETWIDTH), 100) << "between the edges, width 1: not below one step";
  Send(w, CSC_SETWIDTH, 0, 10000);
  Render(w);
  Mouse(w, WM_LBUTTONDOWN, 100, 35);
  EXPECT_EQ(Send(w, CSC_GETWIDTH), 9900) << "between the edges: narrower";
  Render(w);
  Mouse(w, WM_LBUTTONDOWN, 0, 35);
  EXPECT_EQ(Send(w, CSC_GETWIDTH), 10000) << "at an edge: wider, but not above the range";
  Render(w);
  Mouse(w, WM_LBUTTONDOWN, 0, 35);
  EXPECT_EQ(Send(w, CSC_GETWIDTH), 10000);
  // A step longer than the way to an end stops at that end.
  Send(w, CSC_SETSTEP, 0, 5000);
  Send(w, CSC_SETCENTER, 0, 3000);
  Render(w);
  Mouse(w, WM_LBUTTONDOWN, 5, 2);  // left of the centre box
  EXPECT_EQ(Send(w, CSC_GETCENTER), 0);
  Send(w, CSC_SETCENTER, 0, 7000);
  Render(w);
  Mouse(w, WM_LBUTTONDOWN, 195, 2);  // right of it
  EXPECT_EQ(Send(w, CSC_GETCENTER), 10000);
  EXPECT_EQ(Count(CSCN_CHANGED), 6);

  // Drag the centre thumb: snapped to the step.
  Send(w, CSC_SETSTEP, 0, 100);
  Send(w, CSC_SETCENTER, 0, 5000);
  Send(w, CSC_SETWIDTH, 0, 3000);
  Picture p = Render(w);
  EXPECT_GT(p.CountOf(kFace), 0);
  EXPECT_GT(p.CountOf(kYellow), 0);
  Mouse(w, WM_LBUTTONDOWN, 100, 5);
  EXPECT_EQ(GetCapture(), w);
  Mouse(w, WM_MOUSEMOVE, 141, 5);  // 141 x 100 / 201 = 70.1 -> 70
  EXPECT_EQ(Send(w, CSC_GETCENTER), 7000);
  Mouse(w, WM_LBUTTONUP, 141, 5);
  EXPECT_EQ(Count(CSCN_CHANGED), 7);
  EXPECT_EQ(GetCapture(), nullptr);
}

// ---- The demonstration dialog --------------------------------------------------------

TEST_F(ScaleGui, DemoDialogHoldsEveryScaleClass) {
  struct Item {
    int id;
    const char* cls;
  };
  const Item items[] = {{IDC_DEMO_HBORDER, WIDGETRY_HBORDER},   {IDC_DEMO_VBORDER, WIDGETRY_VBORDER},
                        {IDC_DEMO_SCALEEDIT, WIDGETRY_SCALEEDIT}, {IDC_DEMO_RNGSCALE, WIDGETRY_RNGSCALE},
                        {IDC_DEMO_TIMEEDIT, WIDGETRY_TIMEEDIT},   {IDC_DEMO_TIMEWIDTH, WIDGETRY_TIMEWIDTH}};
  for (const char* name : {"WIDGETRYSCALES_EG", "WIDGETRYSCALES_JP"}) {
    HWND dlg = CreateDialogParamA(GetModuleHandleA("WIDGETRYDEMO.dll"), name, parent_, ScreenshotDialogProc, 0);
    ASSERT_NE(dlg, nullptr) << name;
    for (const Item& it : items) {
      HWND c = GetDlgItem(dlg, it.id);
      ASSERT_NE(c, nullptr) << name << " " << it.id;
      char cls[64];
      GetClassNameA(c, cls, sizeof cls);
      EXPECT_STREQ(cls, it.cls) << name;
    }
    EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_DEMO_RNGSCALE, CSC_GETHIGH, 0, 0), 30000) << "set by the dialog procedure";
    DestroyWindow(dlg);
  }
}
