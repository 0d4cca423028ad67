// The window classes under Wine: created, driven with messages, their notifications
// recorded by a test parent, and their pictures rendered into a memory bitmap.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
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
  HWND from;
  LRESULT checkDuring;  // BM_GETCHECK of the sender while the parent handles it
};

std::vector<Note> g_notes;

LRESULT CALLBACK ParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND && lp) {
    HWND from = reinterpret_cast<HWND>(lp);
    g_notes.push_back({LOWORD(wp), HIWORD(wp), from, SendMessageA(from, BM_GETCHECK, 0, 0)});
    return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

class Gui : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "WidgetryTestParent";
    RegisterClassA(&wc);
  }
  void SetUp() override {
    parent_ = CreateWindowExA(0, "WidgetryTestParent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(parent_, nullptr);
    SetForegroundWindow(parent_);
    SetActiveWindow(parent_);
    RECT rc;
    GetClientRect(parent_, &rc);
    // The parent's client area is sized exactly, whatever the frame.
    RECT wr;
    GetWindowRect(parent_, &wr);
    MoveWindow(parent_, 0, 0, 400 + (wr.right - wr.left - rc.right), 300 + (wr.bottom - wr.top - rc.bottom), TRUE);
    g_notes.clear();
  }
  void TearDown() override {
    DestroyWindow(parent_);
    Pump();
  }
  HWND Make(const char* cls, uint32_t style, const char* text, int x, int y, int w, int h, int id = 100,
            HINSTANCE inst = nullptr) {
    return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), inst ? inst : GetModuleHandleA(nullptr),
                           nullptr);
  }
  static void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  HWND parent_ = nullptr;
};

void Mouse(HWND w, UINT msg, int x, int y, WPARAM keys = 0) { SendMessageA(w, msg, keys, MAKELPARAM(x, y)); }

int Count(int code) {
  int n = 0;
  for (const Note& e : g_notes) n += e.code == code;
  return n;
}

using widgetrytest::Picture;
constexpr COLORREF kUnpainted = RGB(0x12, 0x34, 0x56);

template <class Draw>
Picture RenderWith(int width, int height, Draw draw) {
  return widgetrytest::Drawn(width, height, kUnpainted, draw);
}

// A window's picture: the class background, then its own painting, as WM_PRINT gives them.
Picture Render(HWND w) {
  RECT rc;
  GetClientRect(w, &rc);
  return RenderWith(rc.right, rc.bottom, [&](HDC dc) {
    SendMessageA(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SendMessageA(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  });
}

bool Any(const Picture& p, COLORREF c) {
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.At(x, y) == c) return true;
  return false;
}

const COLORREF kShadow = GetSysColor(COLOR_BTNSHADOW);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

HINSTANCE DemoModule() { return GetModuleHandleA("WIDGETRYDEMO.dll"); }

}  // namespace

TEST_F(Gui, VersionAndBorderPixelsOfEachKind) {
  EXPECT_EQ(GetCustomVersion(), 100);
  HWND w = Make("STATIC", 0, "", 10, 10, 20, 12);
  struct Case {
    int kind, width;
    bool drawn;
    COLORREF topLeft, bottomRight;
  };
  const Case cases[] = {{0, 2, true, kShadow, kWhite}, {1, 2, true, kWhite, kShadow}, {2, 2, true, kBlack, kBlack},
                        {3, 2, false, 0, 0},          {1, 0, false, 0, 0}};
  for (const Case& c : cases) {
    int32_t result = 0;
    Picture p = RenderWith(20, 12, [&](HDC dc) { result = DrawCustomRectBorder(w, dc, c.kind, c.width); });
    EXPECT_EQ(result != 0, c.drawn) << c.kind;
    if (!c.drawn) {
      EXPECT_FALSE(Any(p, kWhite) || Any(p, kShadow) || Any(p, kBlack)) << c.kind;
      continue;
    }
    for (int i = 0; i < c.width; ++i) {
      EXPECT_EQ(p.At(i, 6), c.topLeft) << c.kind << " left line " << i;
      EXPECT_EQ(p.At(10, i), c.topLeft) << c.kind << " top line " << i;
      EXPECT_EQ(p.At(19 - i, 6), c.bottomRight) << c.kind << " right line " << i;
      EXPECT_EQ(p.At(10, 11 - i), c.bottomRight) << c.kind << " bottom line " << i;
    }
    EXPECT_EQ(p.At(2, 6), kUnpainted) << c.kind << ": only two lines";
    EXPECT_EQ(p.At(10, 9), kUnpainted) << c.kind;
  }
}

TEST_F(Gui, PushClickInsideReportsOnceAndDragOutNothing) {
  struct Case {
    const char* cls;
    LRESULT checkDuring;
  };
  for (const Case& c : {Case{WIDGETRY_TEXTBTN, 1}, Case{WIDGETRY_CRYSTALBTN, 0}}) {
    HWND b = Make(c.cls, CWS_PUSH | 0x0200, "Push", 10, 10, 60, 20, 7);
    ASSERT_NE(b, nullptr) << c.cls;
    g_notes.clear();
    Mouse(b, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), 1) << c.cls;
    Mouse(b, WM_MOUSEMOVE, 6, 6, MK_LBUTTON);
    Mouse(b, WM_LBUTTONUP, 6, 6);
    ASSERT_EQ(g_notes.size(), 1u) << c.cls;
    EXPECT_EQ(g_notes[0].id, 7);
    EXPECT_EQ(g_notes[0].code, BN_CLICKED);
    EXPECT_EQ(g_notes[0].from, b);
    EXPECT_EQ(g_notes[0].checkDuring, c.checkDuring) << c.cls;
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), 0) << c.cls;

    g_notes.clear();
    Mouse(b, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    Mouse(b, WM_MOUSEMOVE, 200, 5, MK_LBUTTON);
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), 0) << "dragged out shows up";
    Mouse(b, WM_LBUTTONUP, 200, 5);
    EXPECT_TRUE(g_notes.empty()) << c.cls;
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(GetCapture(), nullptr);
    DestroyWindow(b);
  }
}

TEST_F(Gui, ToggleAlternatesAndReportsEachChange) {
  for (const char* cls : {WIDGETRY_TEXTBTN, WIDGETRY_CRYSTALBTN}) {
    HWND b = Make(cls, CWS_TOGGLE, "Toggle", 10, 10, 60, 20);
    g_notes.clear();
    std::vector<LRESULT> states;
    for (int i = 0; i < 3; ++i) {
      Mouse(b, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
      Mouse(b, WM_LBUTTONUP, 5, 5);
      states.push_back(SendMessageA(b, BM_GETCHECK, 0, 0));
    }
    EXPECT_EQ(states, (std::vector<LRESULT>{1, 0, 1})) << cls;
    ASSERT_EQ(g_notes.size(), 3u) << cls;
    EXPECT_EQ(g_notes[0].checkDuring, 1);
    EXPECT_EQ(g_notes[1].checkDuring, 0);
    SendMessageA(b, BM_SETCHECK, 0, 0);
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), 0);
    DestroyWindow(b);
  }
}

TEST_F(Gui, RightPressOnlyWithOddBorder) {
  for (auto [style, reports] : {std::pair{0x0100u, true}, {0x0200u, false}}) {
    HWND b = Make(WIDGETRY_TEXTBTN, style, "R", 10, 10, 60, 20);
    g_notes.clear();
    Mouse(b, WM_RBUTTONDOWN, 5, 5, MK_RBUTTON);
    EXPECT_EQ(Count(CBTNN_RCLICKED), reports ? 1 : 0) << style;
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), 0);
    DestroyWindow(b);
  }
}

TEST_F(Gui, FacesFollowStateAndTheDisabledPair) {
  const COLORREF faces[4] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(200, 200, 0)};
  for (const char* cls : {WIDGETRY_TEXTBTN, WIDGETRY_CRYSTALBTN}) {
    HWND b = Make(cls, 0x0100, "", 10, 10, 40, 30);
    for (int i = 0; i < 4; ++i) SendMessageA(b, CBTN_SETFACECOLOR, i, faces[i]);
    SendMessageA(b, CBTN_SETFACECOLOR, 9, RGB(1, 2, 3));  // ignored
    struct Case {
      WPARAM state;
      bool disabled;
      int pair;
    };
    for (const Case& c : {Case{0, false, 0}, Case{1, false, 1}, Case{0, true, 2}, Case{1, true, 3}}) {
      SendMessageA(b, BM_SETCHECK, c.state, 0);
      EnableWindow(b, !c.disabled);
      Picture p = Render(b);
      EXPECT_EQ(p.At(20, 15), faces[c.pair]) << cls << " pair " << c.pair;
      // The frame: raised white top-left when up, sunken shadow when down.
      EXPECT_EQ(p.At(0, 15), c.state ? kShadow : kWhite) << cls;
    }
    // Disabled, the mouse is ignored.
    g_notes.clear();
    SendMessageA(b, BM_SETCHECK, 0, 0);
    Mouse(b, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    Mouse(b, WM_LBUTTONUP, 5, 5);
    EXPECT_TRUE(g_notes.empty());
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), 0);
    SendMessageA(b, CBTN_SETUSERDATA, 0, 4242);
    EXPECT_EQ(SendMessageA(b, CBTN_GETUSERDATA, 0, 0), 4242);
    DestroyWindow(b);
  }
}

TEST_F(Gui, CrystalFaceIsRoundedOverTheBackground) {
  HWND b = Make(WIDGETRY_CRYSTALBTN, 0x0100, "", 10, 10, 60, 30);
  SendMessageA(b, CBTN_SETFACECOLOR, 0, RGB(200, 0, 0));
  Picture p = Render(b);
  EXPECT_EQ(p.At(30, 15), RGB(200, 0, 0));
  EXPECT_EQ(p.At(3, 3), RGB(0xC0, 0xC0, 0xC0)) << "corners show the light grey class background";
  EXPECT_EQ(p.At(30, 1), RGB(0xC0, 0xC0, 0xC0)) << "the face keeps clear of the frame (width + 1)";
  EXPECT_EQ(p.At(30, 0), kWhite) << "raised frame";
  DestroyWindow(b);
}

// A rounded button lower than its font with the frame (a stage panel's row in a low side area)
// shows its letters whole: the rows of text are those of the same text drawn with room to spare.
TEST_F(Gui, LowButtonShowsItsLettersWhole) {
  HFONT font = CreateFontA(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH, "MS Shell Dlg");
  ASSERT_NE(font, nullptr);
  auto rowsOfText = [](const Picture& p) {
    int rows = 0;
    for (int y = 0; y < p.height; ++y) {
      bool any = false;
      for (int x = 0; x < p.width; ++x) any = any || p.At(x, y) == RGB(255, 0, 0);
      rows += any;
    }
    return rows;
  };
  // The flat button draws its frame over the text, as it always did; the rounded one is checked.
  for (const char* cls : {WIDGETRY_CRYSTALBTN}) {
    int rows[2] = {};
    for (int tall : {1, 0}) {
      HWND b = Make(cls, 0x42A0, "HHLight Off", 10, 10, 200, tall ? 40 : 11);
      SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
      SendMessageA(b, CBTN_SETTEXTCOLOR, 0, RGB(255, 0, 0));
      rows[tall] = rowsOfText(Render(b));
      DestroyWindow(b);
    }
    EXPECT_GE(rows[1], 7) << cls << ": the letters drawn with room";
    EXPECT_EQ(rows[0], rows[1]) << cls << ": the low button cuts none of them";
  }
  DeleteObject(font);
}

TEST_F(Gui, AllocationFailureAtCreationFailsTheWindow) {
  for (const char* cls : {WIDGETRY_TEXTBTN, WIDGETRY_CRYSTALBTN}) {
    WidgetryTestFailAllocations(1);
    EXPECT_EQ(Make(cls, 0, "x", 0, 0, 10, 10), nullptr) << cls;
    HWND ok = Make(cls, 0, "x", 0, 0, 10, 10);
    EXPECT_NE(ok, nullptr) << cls;
    DestroyWindow(ok);
  }
  WidgetryTestFailAllocations(-1);
}

TEST_F(Gui, BitmapButtonIdsCopyAndStretch) {
  HWND b = Make(WIDGETRY_BMAPBUTTON, 0, "", 0, 0, 24, 16, 100, DemoModule());
  ASSERT_NE(b, nullptr);
  SendMessageA(b, BMB_SETUPBITMAP, IDB_DEMO_UP, 0);
  EXPECT_EQ(GetWindowWord(b, BMB_UPID), IDB_DEMO_UP);
  EXPECT_EQ(GetWindowWord(b, BMB_DISUPID), IDB_DEMO_UP) << "fills the disabled-up id while it is 0";
  SendMessageA(b, BMB_SETDISUPBITMAP, IDB_DEMO_ODD, 0);
  EXPECT_EQ(GetWindowWord(b, BMB_DISUPID), IDB_DEMO_ODD);
  EXPECT_EQ(GetWindowWord(b, BMB_UPID), IDB_DEMO_UP) << "only the disabled one changes";
  SendMessageA(b, BMB_SETDOWNBITMAP, IDB_DEMO_DOWN, 0);

  Picture up = Render(b);  // exact size: copied
  EXPECT_EQ(up.At(0, 0), kWhite);
  EXPECT_EQ(up.At(23, 15), RGB(0x80, 0x80, 0x80));
  EXPECT_EQ(up.At(10, 7), RGB(0x20, 0x80, 0x20));
  SendMessageA(b, BM_SETCHECK, 1, 0);
  EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(Render(b).At(0, 0), RGB(0x80, 0x80, 0x80)) << "the down face";

  HWND s = Make(WIDGETRY_BMAPBUTTON, 0, "", 30, 0, 40, 20, 101, DemoModule());
  SendMessageA(s, BMB_SETUPBITMAP, IDB_DEMO_ODD, 0);
  Picture st = Render(s);  // 8 x 4 stretched to 40 x 20
  EXPECT_EQ(st.At(2, 2), RGB(255, 0, 0));
  EXPECT_EQ(st.At(18, 18), RGB(255, 0, 0));
  EXPECT_EQ(st.At(22, 2), RGB(0, 0, 255));
  EXPECT_EQ(st.At(39, 19), RGB(0, 0, 255));

  HWND none = Make(WIDGETRY_BMAPBUTTON, 0, "", 80, 0, 20, 20, 102, DemoModule());
  SendMessageA(none, BMB_SETUPBITMAP, 999, 0);  // no such bitmap: the background stays
  EXPECT_EQ(Render(none).At(10, 10), RGB(0xC0, 0xC0, 0xC0));
}

TEST_F(Gui, BitmapButtonKindsNotifyAndFollowEnable) {
  HWND push = Make(WIDGETRY_BMAPBUTTON, CWS_NOTIFY | BMS_PUSH, "", 0, 0, 20, 20, 5);
  Mouse(push, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
  EXPECT_EQ(SendMessageA(push, BM_GETCHECK, 0, 0), 1);
  Mouse(push, WM_LBUTTONUP, 5, 5);
  EXPECT_EQ(Count(BN_CLICKED), 1);
  EXPECT_EQ(SendMessageA(push, BM_GETCHECK, 0, 0), 0);
  Mouse(push, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
  Mouse(push, WM_MOUSEMOVE, 50, 5, MK_LBUTTON);
  Mouse(push, WM_LBUTTONUP, 50, 5);
  EXPECT_EQ(Count(BN_CLICKED), 1) << "dragged out";
  SendMessageA(push, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(Count(BN_DOUBLECLICKED), 1);

  HWND silent = Make(WIDGETRY_BMAPBUTTON, BMS_PUSH, "", 30, 0, 20, 20, 6);
  g_notes.clear();
  Mouse(silent, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
  Mouse(silent, WM_LBUTTONUP, 5, 5);
  EXPECT_TRUE(g_notes.empty()) << "no CWS_NOTIFY";

  HWND ct = Make(WIDGETRY_BMAPBUTTON, CWS_NOTIFY | BMS_CLICKTOGGLE, "", 60, 0, 20, 20, 8);
  Mouse(ct, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
  Mouse(ct, WM_LBUTTONUP, 5, 5);
  EXPECT_EQ(SendMessageA(ct, BM_GETCHECK, 0, 0), 1);
  EnableWindow(ct, FALSE);
  EXPECT_EQ(SendMessageA(ct, BM_GETCHECK, 0, 0), 3);
  EnableWindow(ct, TRUE);
  EXPECT_EQ(SendMessageA(ct, BM_GETCHECK, 0, 0), 1);
  SendMessageA(ct, BMB_SETSTATE, 2, 0);
  g_notes.clear();
  Mouse(ct, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
  Mouse(ct, WM_LBUTTONUP, 5, 5);
  EXPECT_TRUE(g_notes.empty()) << "disabled states ignore the mouse";
  EXPECT_EQ(SendMessageA(ct, BM_GETCHECK, 0, 0), 2);
}

TEST_F(Gui, StaticFramesColoursAndNotifications) {
  HWND s = Make(WIDGETRY_STATIC, 0x0203, "", 10, 10, 40, 20, 9);
  Picture p = Render(s);
  EXPECT_EQ(p.At(20, 10), RGB(0xC0, 0xDC, 0xC0));
  EXPECT_EQ(p.At(0, 10), kShadow);
  EXPECT_EQ(p.At(39, 10), kWhite);
  SendMessageA(s, CST_SETFRAME, 0, 1);
  EXPECT_EQ(GetWindowLongA(s, GWL_STYLE) & 0xF, 1);
  EXPECT_EQ(static_cast<COLORREF>(GetWindowLongA(s, CST_BKCOLOR)), RGB(0xC0, 0xDC, 0xC0));
  EXPECT_EQ(Render(s).At(20, 10), RGB(0xC0, 0xDC, 0xC0)) << "kind 1 fills with the kept green";
  SendMessageA(s, CST_SETBKCOLOR, 0, RGB(10, 20, 30));
  EXPECT_EQ(Render(s).At(20, 10), RGB(10, 20, 30));
  SendMessageA(s, CST_SETFRAME, 0, 5);
  Picture flat = Render(s);
  EXPECT_EQ(flat.At(0, 10), GetSysColor(COLOR_BTNFACE)) << "kind 5 has no frame";

  g_notes.clear();
  Mouse(s, WM_LBUTTONDOWN, 5, 5);
  Mouse(s, WM_LBUTTONUP, 5, 5);
  EXPECT_TRUE(g_notes.empty()) << "no CWS_NOTIFY";
  SendMessageA(s, CST_KEYCHAR, 13, 0);
  EXPECT_EQ(Count(CSTN_ENTER), 1);
  SendMessageA(s, CST_SETNOTIFY, 1, 0);
  Mouse(s, WM_LBUTTONDOWN, 5, 5);
  Mouse(s, WM_LBUTTONUP, 5, 5);
  Mouse(s, WM_LBUTTONDBLCLK, 5, 5);
  EXPECT_EQ(Count(CSTN_PRESSED), 1);
  EXPECT_EQ(Count(CSTN_RELEASED), 1);
  EXPECT_EQ(Count(CSTN_DBLCLK), 1);
}

TEST_F(Gui, DisabledStaticTextIsGrey) {
  HWND s = Make(WIDGETRY_STATIC, 0x0101 | CWS_CENTER | CWS_VCENTER | WS_DISABLED, "WWWW", 10, 10, 80, 24);
  SendMessageA(s, CST_SETTEXTCOLOR, 0, RGB(255, 0, 0));
  SendMessageA(s, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FONT)), 0);
  Picture off = Render(s);
  EXPECT_TRUE(Any(off, RGB(0x80, 0x80, 0x80)));
  EXPECT_FALSE(Any(off, RGB(255, 0, 0)));
  EnableWindow(s, TRUE);
  EXPECT_TRUE(Any(Render(s), RGB(255, 0, 0)));
  EXPECT_EQ(SendMessageA(s, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(GetStockObject(SYSTEM_FONT)));
}

TEST_F(Gui, ColourSwatchToggles) {
  HWND c = Make(WIDGETRY_COLOR, CWS_NOTIFY | 0x0200, "", 10, 10, 30, 20, 11);
  SendMessageA(c, CCL_SETCOLOR, 0, RGB(0, 0, 255));
  EXPECT_EQ(static_cast<COLORREF>(SendMessageA(c, CCL_GETCOLOR, 0, 0)), RGB(0, 0, 255));
  Mouse(c, WM_LBUTTONUP, 5, 5);
  EXPECT_EQ(SendMessageA(c, CCL_GETSELECT, 0, 0), 1);
  Picture sel = Render(c);
  EXPECT_EQ(sel.At(0, 10), kShadow) << "selected: sunken";
  EXPECT_EQ(sel.At(15, 10), RGB(0, 0, 255));
  Mouse(c, WM_LBUTTONUP, 5, 5);
  EXPECT_EQ(Count(CCLN_TOGGLED), 2);
  EXPECT_EQ(SendMessageA(c, CCL_GETSELECT, 0, 0), 0);
  Picture up = Render(c);
  EXPECT_EQ(up.At(0, 10), kWhite) << "unselected: raised";
  EXPECT_EQ(up.At(29, 10), kShadow);
  HWND plain = Make(WIDGETRY_COLOR, 0x0102, "", 50, 10, 30, 20, 12);
  g_notes.clear();
  Mouse(plain, WM_LBUTTONUP, 5, 5);
  EXPECT_TRUE(g_notes.empty());
  EXPECT_EQ(SendMessageA(plain, CCL_GETSELECT, 0, 0), 0);
}

TEST_F(Gui, TipIsOnePerProcessAndClampedToTheLeft) {
  const char* longText = "123456789012345678901234567890";
  HWND tip = ShowCustomTipControl(parent_, longText, 10, 5);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(GetParent(tip), parent_);
  RECT r;
  GetWindowRect(tip, &r);
  MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 5);
  int step = (r.right - r.left - 4) / 30;
  EXPECT_EQ(r.right - r.left, 30 * step + 4);
  EXPECT_GT(step, 2);
  EXPECT_TRUE(IsWindowVisible(tip));

  EXPECT_EQ(ShowCustomTipControl(parent_, "abc", 200, 40), tip) << "one tip";
  GetWindowRect(tip, &r);
  MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.right, 200) << "ends at x";
  char text[16];
  GetWindowTextA(tip, text, sizeof text);
  EXPECT_STREQ(text, "abc");
  Picture p = Render(tip);
  EXPECT_EQ(p.At(p.width / 2, 1), kWhite);
  EXPECT_EQ(p.At(1, p.height - 1), kShadow);

  EXPECT_EQ(HideCustomTipControl(), 1);
  EXPECT_FALSE(IsWindowVisible(tip));
  DestroyWindow(tip);
  HWND again = ShowCustomTipControl(parent_, "x", 50, 5);
  EXPECT_NE(again, nullptr) << "a destroyed tip is made again";
  DestroyWindow(again);
}

TEST_F(Gui, ControlPosInAnotherWindow) {
  HWND inner = Make("STATIC", 0, "", 30, 40, 50, 20);
  POINT p{-1, -1};
  GetCustomControlPos(inner, parent_, &p);
  EXPECT_EQ(p.x, 30);
  EXPECT_EQ(p.y, 40);
  GetCustomControlPos(inner, parent_, nullptr);  // nothing to do
}

TEST_F(Gui, ColourListItemColumns) {
  DRAWITEMSTRUCT di{};
  di.CtlType = ODT_LISTBOX;
  di.rcItem = {0, 0, 120, 16};
  di.itemData = RGB(255, 0, 0);
  di.itemAction = ODA_DRAWENTIRE;
  Picture p = RenderWith(120, 16, [&](HDC dc) {
    di.hDC = dc;
    RECT all{0, 0, 120, 16};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(CustomDrawSelectColorItem(nullptr, &di, nullptr, 24, 7), 0);
  });
  EXPECT_EQ(p.At(32, 8), kBlack) << "swatch frame at item left + 32";
  EXPECT_EQ(p.At(111, 8), kBlack) << "and at item right - 8";
  EXPECT_EQ(p.At(60, 8), RGB(255, 0, 0));
  EXPECT_EQ(p.At(31, 8), kWhite);
  EXPECT_EQ(p.At(112, 8), kWhite);
  bool numberInk = false;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) numberInk |= p.At(x, y) == kBlack;
  EXPECT_TRUE(numberInk) << "the number sits in the first 24 pixels";

  di.itemAction = ODA_SELECT;
  di.itemState = ODS_SELECTED;
  Picture s = RenderWith(120, 16, [&](HDC dc) {
    di.hDC = dc;
    CustomDrawSelectColorItem(nullptr, &di, nullptr, 24, 7);
  });
  EXPECT_EQ(s.At(1, 8), kBlack);
  EXPECT_EQ(s.At(0, 8), kUnpainted);
  di.itemAction = ODA_FOCUS;
  di.itemState = ODS_FOCUS;
  Picture f = RenderWith(120, 16, [&](HDC dc) {
    di.hDC = dc;
    CustomDrawSelectColorItem(nullptr, &di, nullptr, 0, 0);
  });
  EXPECT_EQ(f.At(8, 8), RGB(0x80, 0x80, 0x80));
}

TEST_F(Gui, GroupTablePlacementAndFailures) {
  EXPECT_EQ(CreateCustomGroupTable(0, nullptr, parent_, nullptr), nullptr);
  RECT offset{5, 0, 0, 0};
  HCUSTOMGROUP t = CreateCustomGroupTable(3, DemoModule(), parent_, &offset);
  ASSERT_NE(t, nullptr);
  CustomGroupItem* items = LockCustomGroupTable(t);
  ASSERT_NE(items, nullptr);
  auto fill = [](CustomGroupItem& it, const char* cls, const char* text, int16_t x, int16_t y, int id) {
    std::strcpy(it.className, cls);
    std::strcpy(it.text, text);
    it.style = WS_CHILD;
    it.x = x;
    it.y = y;
    it.width = 50;
    it.height = 20;
    it.id = id;
    it.visible = 1;
  };
  fill(items[0], WIDGETRY_STATIC, "anchored", -60, 10, 301);
  fill(items[1], "NOSUCHCLASS", "missing", 10, 10, 302);
  fill(items[2], WIDGETRY_BMAPBUTTON, "", 10, -30, 303);
  items[2].bitmaps[0] = 101;
  items[2].bitmaps[1] = 102;
  EXPECT_EQ(UnlockCustomGroupTable(t), 0);

  EXPECT_EQ(CreateCustomGroupControl(t, nullptr), 2);
  HWND a = GetCustomGroupControl(t, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetCustomGroupControl(t, 1), nullptr);
  EXPECT_EQ(GetCustomGroupControl(t, 3), nullptr);
  HWND bm = GetCustomGroupControl(t, 2);
  ASSERT_NE(bm, nullptr);
  EXPECT_EQ(GetWindowWord(bm, BMB_UPID), 101);
  EXPECT_EQ(GetWindowWord(bm, BMB_DOWNID), 102);
  EXPECT_EQ(GetWindowWord(bm, BMB_DISUPID), 0) << "set back to 0 by the last two messages";
  EXPECT_EQ(GetWindowWord(bm, BMB_DISDOWNID), 0);
  EXPECT_FALSE(IsWindowVisible(a)) << "no WS_VISIBLE until a resize";

  EXPECT_EQ(ResizeCustomGroupControl(t, nullptr), 1);
  RECT r;
  GetWindowRect(a, &r);
  MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 345);
  EXPECT_EQ(r.top, 10);
  GetWindowRect(bm, &r);
  MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 15);
  EXPECT_EQ(r.top, 270);
  EXPECT_TRUE(IsWindowVisible(a));

  RECT ir{};
  EXPECT_EQ(GetCustomGroupRect(t, 0, &ir), a);
  EXPECT_EQ(ir.left, -60);
  EXPECT_EQ(ir.right, -11);
  RECT untouched{1, 2, 3, 4};
  EXPECT_EQ(GetCustomGroupRect(t, 5, &untouched), nullptr);
  EXPECT_EQ(untouched.left, 1);
  EXPECT_EQ(GetCustomGroupRect(t, 0, nullptr), nullptr);

  items = LockCustomGroupTable(t);
  items[0].visible = 0;
  UnlockCustomGroupTable(t);
  ResizeCustomGroupControl(t, nullptr);
  EXPECT_FALSE(IsWindowVisible(a));
  RECT u{};
  EXPECT_EQ(GetCustomGroupUnionRect(t, &u), 1);
  EXPECT_EQ(u.left, 10);
  EXPECT_EQ(u.top, -30);
  EXPECT_EQ(u.bottom, 29);
  EXPECT_EQ(GetCustomGroupUnionRect(t, nullptr), 0);

  DeleteCustomGroupTable(t);
  EXPECT_TRUE(IsWindow(a)) << "the controls stay with the parent";
  EXPECT_EQ(LockCustomGroupTable(t), nullptr) << "a deleted table is dead";
  EXPECT_EQ(CreateCustomGroupControl(t, nullptr), 0);
  EXPECT_EQ(ResizeCustomGroupControl(nullptr, nullptr), 0);
  DeleteCustomGroupTable(nullptr);
}

namespace {

std::vector<WPARAM> g_listKeys;
WNDPROC g_listOwn = nullptr;

LRESULT CALLBACK ListSpy(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_KEYDOWN) g_listKeys.push_back(wp);
  return CallWindowProcA(g_listOwn, w, m, wp, lp);
}

std::string RowText(HWND list, int row) {
  char buf[300] = {};
  SendMessageA(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(buf));
  return buf;
}

std::string Text(HWND w) {
  char buf[300] = {};
  GetWindowTextA(w, buf, sizeof buf);
  return buf;
}

void Key(HWND w, WPARAM vk) { SendMessageA(w, WM_KEYDOWN, vk, 1); }

}  // namespace

TEST_F(Gui, ListEditCommitAndCancel) {
  HWND list = Make("LISTBOX", WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT, "", 10, 10, 150, 80, 50);
  for (int i = 0; i < 20; ++i) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("row " + std::to_string(i)).c_str()));
  g_listKeys.clear();
  g_listOwn = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ListSpy)));
  WIDGETRYWNDPROC own = nullptr;
  HWND edit = CreateCustomListEdit(GetModuleHandleA(nullptr), list, 0, 40, &own);
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(GetDlgCtrlID(edit), CUSTOMLISTEDIT_ID);
  EXPECT_FALSE(IsWindowVisible(edit));

  SendMessageA(list, LB_SETTOPINDEX, 7, 0);
  ASSERT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 7);
  EXPECT_EQ(SelectCustomListEdit(edit, own, -1, 5), 5);
  EXPECT_FALSE(IsWindowVisible(edit)) << "row above the top";
  EXPECT_EQ(WidgetryTestEditingFlag(0), 0);

  EXPECT_EQ(SelectCustomListEdit(edit, own, -1, 8), 8);
  EXPECT_TRUE(IsWindowVisible(edit));
  EXPECT_EQ(Text(edit), "row 8");
  EXPECT_EQ(WidgetryTestEditingFlag(0), 1);
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(SendMessageA(edit, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);

  // Escape belongs to the editor: nothing is posted, nothing committed.
  Key(edit, VK_ESCAPE);
  Pump();
  EXPECT_TRUE(g_listKeys.empty());
  EXPECT_TRUE(IsWindowVisible(edit));

  // Enter hands VK_RIGHT to the list and leaves the commit to the caller.
  Key(edit, VK_RETURN);
  Pump();
  EXPECT_EQ(g_listKeys, (std::vector<WPARAM>{VK_RIGHT}));
  EXPECT_TRUE(IsWindowVisible(edit));
  EXPECT_EQ(WidgetryTestEditingFlag(0), 0);
  // With the flag clear, Left goes to the list as well; Up and Down always do.
  Key(edit, VK_LEFT);
  Key(edit, VK_DOWN);
  Pump();
  EXPECT_EQ(g_listKeys, (std::vector<WPARAM>{VK_RIGHT, VK_LEFT, VK_DOWN}));

  SetWindowTextA(edit, "changed");
  // Cancel: a negative row changes nothing.
  EXPECT_EQ(UpdateCustomListEdit(edit, own, -1), -1);
  EXPECT_EQ(RowText(list, 8), "row 8");
  EXPECT_TRUE(IsWindowVisible(edit));
  // Commit.
  EXPECT_EQ(UpdateCustomListEdit(edit, own, 8), -1);
  EXPECT_EQ(RowText(list, 8), "changed");
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 20);
  EXPECT_FALSE(IsWindowVisible(edit));
  EXPECT_EQ(reinterpret_cast<WIDGETRYWNDPROC>(GetWindowLongPtrA(edit, GWLP_WNDPROC)), own);
}

TEST_F(Gui, ListEditTakesDoubleByteCharactersWhole) {
  HWND list = Make("LISTBOX", WS_BORDER, "", 10, 10, 150, 80, 50);
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
  WIDGETRYWNDPROC own = nullptr;
  HWND edit = CreateCustomListEdit(GetModuleHandleA(nullptr), list, 3, 40, &own);
  ASSERT_NE(edit, nullptr);
  SelectCustomListEdit(edit, own, -1, 0);
  ASSERT_TRUE(IsWindowVisible(edit));
  // "亜" (88 9F: its trail looks like a lead byte), "あ" (82 A0), then Enter's character.
  for (unsigned ch : {0x88u, 0x9Fu, 0x82u, 0xA0u, 13u, unsigned('x')}) PostMessageA(edit, WM_CHAR, ch, 1);
  Pump();
  EXPECT_EQ(Text(edit), "\x88\x9F\x82\xA0x");
  UpdateCustomListEdit(edit, own, 0);
  EXPECT_EQ(RowText(list, 0), "\x88\x9F\x82\xA0x");
}

TEST_F(Gui, ListComboSelectsOrAddsTheRowText) {
  HWND list = Make("LISTBOX", WS_BORDER, "", 10, 10, 150, 80, 50);
  for (const char* s : {"alpha", "beta"}) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  WIDGETRYWNDPROC own = nullptr;
  HWND combo = CreateCustomListCombo(GetModuleHandleA(nullptr), list, 0, 4, &own);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(GetDlgCtrlID(combo), CUSTOMLISTCOMBO_ID);
  for (const char* s : {"one", "two"}) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  EXPECT_EQ(SelectCustomListCombo(combo, own, -1, 1, 0), 1);
  EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 3) << "the missing 'beta' is added";
  EXPECT_TRUE(IsWindowVisible(combo));
  SendMessageA(combo, CB_SETCURSEL, 1, 0);
  char chosen[32];
  SendMessageA(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(chosen));
  UpdateCustomListCombo(combo, own, 1);
  EXPECT_EQ(RowText(list, 1), chosen);
  EXPECT_FALSE(IsWindowVisible(combo));
}

TEST_F(Gui, StaticEditTabMovesFocusAndLossOfFocusCommits) {
  HWND stat = Make(WIDGETRY_STATIC, WS_TABSTOP | 0x0101, "before", 10, 10, 120, 20, 60);
  HWND next = Make("BUTTON", WS_TABSTOP | BS_PUSHBUTTON, "next", 10, 40, 60, 20, 61);
  WIDGETRYWNDPROC own = nullptr;
  HWND edit = CreateCustomStaticEdit(GetModuleHandleA(nullptr), stat, 40, &own);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(SelectCustomStaticEdit(edit, own), 0);
  EXPECT_EQ(Text(edit), "before");
  EXPECT_EQ(GetFocus(), edit);
  SetWindowTextA(edit, "after");
  g_notes.clear();
  Key(edit, VK_TAB);
  Pump();
  EXPECT_EQ(GetFocus(), next);
  EXPECT_EQ(Text(stat), "after") << "the loss of focus committed";
  EXPECT_FALSE(IsWindowVisible(edit));
  EXPECT_EQ(WidgetryTestEditingFlag(2), 0);
  EXPECT_EQ(Count(CSTN_CHANGED), 0) << "the static edit sends nothing";

  // Enter commits at once; Escape is the editor's own and commits nothing.
  SelectCustomStaticEdit(edit, own);
  SetWindowTextA(edit, "typed");
  Key(edit, VK_ESCAPE);
  EXPECT_EQ(Text(stat), "after");
  EXPECT_TRUE(IsWindowVisible(edit));
  Key(edit, VK_RETURN);
  EXPECT_EQ(Text(stat), "typed");
  EXPECT_FALSE(IsWindowVisible(edit));
}

TEST_F(Gui, StaticComboAddsMissingTextAndAlwaysNotifies) {
  HWND stat = Make(WIDGETRY_STATIC, 0x0101, "gamma", 10, 10, 120, 20, 70);
  WIDGETRYWNDPROC own = nullptr;
  HWND combo = CreateCustomStaticCombo(GetModuleHandleA(nullptr), stat, 3, &own);
  ASSERT_NE(combo, nullptr);
  for (const char* s : {"alpha", "beta"}) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  EXPECT_EQ(SelectCustomStaticCombo(combo, own, 0), 0);
  EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(WidgetryTestEditingFlag(3), 1);
  g_notes.clear();
  EXPECT_EQ(UpdateCustomStaticCombo(combo, own), -1);
  EXPECT_EQ(Text(stat), "gamma");
  ASSERT_EQ(Count(CSTN_CHANGED), 1) << "even though the text did not change";
  EXPECT_EQ(g_notes[0].id, 70);
  EXPECT_EQ(g_notes[0].from, stat);
  EXPECT_EQ(WidgetryTestEditingFlag(3), 0);
  // A hidden combo commits nothing.
  g_notes.clear();
  UpdateCustomStaticCombo(combo, own);
  EXPECT_TRUE(g_notes.empty());
  // The loss of focus commits the chosen item.
  SelectCustomStaticCombo(combo, own, 0);
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  SendMessageA(combo, WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(Text(stat), "alpha") << "the loss of focus commits";
  EXPECT_EQ(Count(CSTN_CHANGED), 1);
}

TEST_F(Gui, InPlaceEditProcPostsEnterTabAndLossOfFocus) {
  HWND edit = Make("EDIT", WS_BORDER | ES_AUTOHSCROLL, "", 10, 10, 100, 20, IDC_INPLACEEDIT);
  auto own = reinterpret_cast<WIDGETRYWNDPROC>(
      SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&InPlaceEditProc)));
  struct Case {
    UINT msg;
    WPARAM key;
    int code;
  };
  for (const Case& c : {Case{WM_KEYDOWN, VK_RETURN, IPEN_ENTER}, Case{WM_KEYDOWN, VK_TAB, IPEN_TAB},
                        Case{WM_KILLFOCUS, 0, IPEN_KILLFOCUS}}) {
    SetInPlaceEditState(own, 1);
    g_notes.clear();
    EXPECT_EQ(SendMessageA(edit, c.msg, c.key, 0), 0);
    EXPECT_TRUE(g_notes.empty()) << "posted, not sent";
    Pump();
    ASSERT_EQ(g_notes.size(), 1u) << c.code;
    EXPECT_EQ(g_notes[0].id, IDC_INPLACEEDIT);
    EXPECT_EQ(g_notes[0].code, c.code);
    EXPECT_EQ(g_notes[0].from, edit);
    EXPECT_EQ(GetInPlaceEditState(), 0);
  }
  // Escape and Up reach no owner; characters are dropped while no edit runs.
  g_notes.clear();
  Key(edit, VK_ESCAPE);
  Key(edit, VK_UP);
  SendMessageA(edit, WM_CHAR, 'q', 1);
  Pump();
  EXPECT_TRUE(g_notes.empty());
  EXPECT_EQ(Text(edit), "");
  SetInPlaceEditState(own, 1);
  SendMessageA(edit, WM_CHAR, 'q', 1);
  SendMessageA(edit, WM_CHAR, 13, 1);
  EXPECT_EQ(Text(edit), "q");
  SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
}

TEST_F(Gui, DialogTemplatesNameEveryClass) {
  struct Item {
    int id;
    const char* cls;
  };
  const Item items[] = {{IDC_DEMO_STATIC0, WIDGETRY_STATIC},       {IDC_DEMO_TEXTPUSH, WIDGETRY_TEXTBTN},
                        {IDC_DEMO_CRYSTALPUSH, WIDGETRY_CRYSTALBTN}, {IDC_DEMO_BMAP, WIDGETRY_BMAPBUTTON},
                        {IDC_DEMO_COLOR, WIDGETRY_COLOR},          {IDC_DEMO_TIP, WIDGETRY_SETUPTIP}};
  for (const char* name : {"WIDGETRYDEMO_EG", "WIDGETRYDEMO_JP"}) {
    HWND dlg = CreateDialogParamA(DemoModule(), name, parent_, ScreenshotDialogProc, 0);
    ASSERT_NE(dlg, nullptr) << name;
    for (const Item& it : items) {
      HWND c = GetDlgItem(dlg, it.id);
      ASSERT_NE(c, nullptr) << name << " " << it.id;
      char cls[64];
      GetClassNameA(c, cls, sizeof cls);
      EXPECT_STREQ(cls, it.cls) << name;
    }
    HWND stat = GetDlgItem(dlg, IDC_DEMO_STATIC0);
    EXPECT_NE(SendMessageA(stat, WM_GETFONT, 0, 0), 0) << "the dialog's font reached the static";
    // A click on a template's text button reaches the dialog as BN_CLICKED.
    HWND toggle = GetDlgItem(dlg, IDC_DEMO_TEXTTOGGLE);
    EXPECT_EQ(SendMessageA(toggle, BM_GETCHECK, 0, 0), 1) << "set by the dialog procedure";
    Mouse(toggle, WM_LBUTTONDOWN, 3, 3, MK_LBUTTON);
    Mouse(toggle, WM_LBUTTONUP, 3, 3);
    EXPECT_EQ(SendMessageA(toggle, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(GetWindowWord(GetDlgItem(dlg, IDC_DEMO_BMAP), BMB_UPID), IDB_DEMO_UP);
    DestroyWindow(dlg);
  }
}

TEST_F(Gui, ShiftChoosesThePreviousTabItemAndTheListForUpDown) {
  HWND before = Make("BUTTON", WS_TABSTOP | BS_PUSHBUTTON, "before", 10, 10, 60, 20, 80);
  HWND list = Make("LISTBOX", WS_BORDER | WS_TABSTOP, "", 10, 40, 150, 80, 81);
  Make("BUTTON", WS_TABSTOP | BS_PUSHBUTTON, "after", 10, 130, 60, 20, 82);
  for (const char* s : {"a", "b", "c"}) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  g_listKeys.clear();
  g_listOwn = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ListSpy)));
  WIDGETRYWNDPROC own = nullptr;
  HWND combo = CreateCustomListCombo(GetModuleHandleA(nullptr), list, 0, 3, &own);
  ASSERT_NE(combo, nullptr);
  SelectCustomListCombo(combo, own, -1, 1, 0);
  ASSERT_EQ(GetFocus(), combo);

  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  Key(combo, VK_UP);  // with Shift: the list's
  Key(combo, VK_TAB);
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  Pump();
  EXPECT_EQ(g_listKeys, (std::vector<WPARAM>{VK_UP}));
  EXPECT_EQ(GetFocus(), before) << "Shift+Tab goes to the item before the list";
  EXPECT_EQ(WidgetryTestEditingFlag(1), 0);
  EXPECT_TRUE(IsWindowVisible(combo)) << "the list editors leave the commit to the caller";
  UpdateCustomListCombo(combo, own, 1);
  EXPECT_FALSE(IsWindowVisible(combo));
}

TEST_F(Gui, MultilineTextButtonCentresItsLines) {
  HWND b = Make(WIDGETRY_TEXTBTN, CWS_MULTILINE | CWS_VCENTER | CWS_CENTER, "A\nB", 10, 10, 60, 80);
  SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FONT)), 0);
  SendMessageA(b, CBTN_SETTEXTCOLOR, 0, RGB(255, 0, 0));
  Picture p = Render(b);
  int top = -1, bottom = -1;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.At(x, y) == RGB(255, 0, 0)) {
        if (top < 0) top = y;
        bottom = y;
      }
  ASSERT_GE(top, 0) << "the text is drawn";
  EXPECT_GT(top, 10) << "moved down from the top";
  EXPECT_LT(bottom, 70) << "and not to the bottom";
  EXPECT_NEAR(top + bottom, 80, 12) << "about centred";
}
