// The window and dialog skeletons under Wine: rows before the common handlers, state made at
// creation and freed at WM_NCDESTROY, the common messages, the painter's two routes giving one
// picture, the exception guard's answer, notifications, and the dialog rows and scripted run.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/winskel/dialogskel.h"
#include "platform/winskel/dib.h"
#include "platform/winskel/winskel.h"

namespace {

constexpr UINT kThrow = WM_APP + 1;
constexpr UINT kOwnFirst = WM_APP + 10, kOwnLast = WM_APP + 12;

struct Probe {
  int ownRows = 0;
  int destroyed = 0;
};
int g_freed = 0;
int g_lastCx = -1, g_lastCy = -1;
int g_scrollBar = -1;

LRESULT OwnRange(HWND w, UINT msg, WPARAM, LPARAM) {
  winskel::StateOf<Probe>(w)->ownRows++;
  return static_cast<LRESULT>(msg - kOwnFirst + 100);
}
LRESULT Throws(HWND, UINT, WPARAM, LPARAM) { throw std::runtime_error("x"); }
LRESULT OwnEnable(HWND, UINT, WPARAM, LPARAM) { return 77; }
LRESULT OnNcDestroy(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // The class still finds its state here: the skeleton frees it afterwards.
  if (Probe* p = winskel::StateOf<Probe>(w)) p->destroyed++;
  return DefWindowProcA(w, msg, wp, lp);
}
void Paint(HWND w, HDC dc) {
  RECT rc;
  GetClientRect(w, &rc);
  HBRUSH b = CreateSolidBrush(RGB(10, 200, 30));
  FillRect(dc, &rc, b);
  DeleteObject(b);
  SetPixel(dc, 1, 1, RGB(255, 0, 0));
}

// A row that needs the state: counted in it, or answered 66 by a window without one.
constexpr UINT kStated = WM_APP + 20;
LRESULT CountStated(HWND, Probe& p, WPARAM wp, LPARAM) { return p.ownRows += static_cast<int>(wp), 44; }
LRESULT NoState(HWND, UINT, WPARAM, LPARAM) { return 66; }
constexpr winskel::Handler kStatedRow = winskel::WithState<Probe, CountStated, NoState>;

const winskel::Row kRows[] = {
    {kStated, kStated, kStatedRow},
    {kOwnFirst, kOwnLast, OwnRange},
    {kThrow, kThrow, Throws},
    {WM_NCDESTROY, WM_NCDESTROY, OnNcDestroy},
};

const winskel::WindowClass kClass{
    .rows = kRows,
    .rowCount = winskel::CountOf(kRows),
    .state = {[](HWND, const CREATESTRUCTA*) -> void* { return new Probe{}; },
              [](void* s) {
                delete static_cast<Probe*>(s);
                ++g_freed;
              }},
    .fontPlace = winskel::kFirstOwnPlace,
    .fontRule = winskel::kFontKeepOnNull,
    .redrawOnEnable = true,
    .dlgCode = DLGC_WANTARROWS,
    .paint = Paint,
    .onSize = [](HWND, int cx, int cy) { g_lastCx = cx, g_lastCy = cy; },
    .onScroll = [](HWND, int bar, WPARAM) { g_scrollBar = bar; },
};
LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kClass, w, m, wp, lp); }

// The same class with its own WM_ENABLE row and through a memory picture.
const winskel::Row kOverRows[] = {{WM_ENABLE, WM_ENABLE, OwnEnable}, {kStated, kStated, kStatedRow}};
const winskel::WindowClass kBuffered{.rows = kOverRows, .rowCount = 2, .statePlace = winskel::kNoPlace,
                                     .redrawOnEnable = true, .paint = Paint, .throughBitmap = true};
LRESULT CALLBACK BufferedProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kBuffered, w, m, wp, lp); }

// A class that keeps its font without answering WM_GETFONT and prints over its background.
void PaintDot(HWND, HDC dc) { SetPixel(dc, 0, 0, RGB(1, 2, 3)); }
const winskel::WindowClass kQuiet{.statePlace = winskel::kNoPlace,
                                  .fontPlace = winskel::kFirstOwnPlace,
                                  .fontRule = winskel::kFontNotAnswered,
                                  .paint = PaintDot,
                                  .printFillsBackground = true};
LRESULT CALLBACK QuietProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kQuiet, w, m, wp, lp); }

// Two classes that redraw on WM_ENABLE, one erasing its background first, and a font hook: each
// counts its erase messages and the fonts it was told of.
int g_erased = 0;
std::vector<HFONT> g_fontsTold;
LRESULT CountErase(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  ++g_erased;
  return DefWindowProcA(w, msg, wp, lp);
}
const winskel::Row kEraseRows[] = {{WM_ERASEBKGND, WM_ERASEBKGND, CountErase}};
const winskel::WindowClass kEnableErase = winskel::WithRows(
    kEraseRows, {.statePlace = winskel::kNoPlace, .fontPlace = winskel::kFirstOwnPlace,
                 .onFont = [](HWND, HFONT f) { g_fontsTold.push_back(f); }, .redrawOnEnable = true,
                 .eraseOnEnable = true, .paint = PaintDot});
const winskel::WindowClass kEnableKeep =
    winskel::WithRows(kEraseRows, {.statePlace = winskel::kNoPlace, .redrawOnEnable = true, .paint = PaintDot});
LRESULT CALLBACK EnableEraseProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kEnableErase, w, m, wp, lp); }
LRESULT CALLBACK EnableKeepProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kEnableKeep, w, m, wp, lp); }

// The enable hook: what it was told and whether the window was already marked for a redraw
// when it ran. One class redraws (erasing) after the hook, one has the hook alone.
struct Enabled {
  bool enabled;
  bool dirtyBefore;
};
std::vector<Enabled> g_enables;
void TellEnable(HWND w, bool enabled) { g_enables.push_back({enabled, GetUpdateRect(w, nullptr, FALSE) != 0}); }
const winskel::WindowClass kEnableHookErase = winskel::WithRows(
    kEraseRows, {.statePlace = winskel::kNoPlace, .redrawOnEnable = true, .eraseOnEnable = true,
                 .onEnable = TellEnable, .paint = PaintDot});
const winskel::WindowClass kEnableHookOnly =
    winskel::WithRows(kEraseRows, {.statePlace = winskel::kNoPlace, .onEnable = TellEnable, .paint = PaintDot});
LRESULT CALLBACK EnableHookEraseProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return winskel::Dispatch(kEnableHookErase, w, m, wp, lp);
}
LRESULT CALLBACK EnableHookOnlyProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return winskel::Dispatch(kEnableHookOnly, w, m, wp, lp);
}

// Two classes whose font waits for their state, which they bind themselves: one keeps the font
// in its state, one in a window long.
struct FontHolder {
  int other = 5;
  HFONT font = nullptr;
};
const winskel::WindowClass kFontInState{.fontIn = winskel::FontInState<FontHolder, &FontHolder::font>,
                                        .onFont = [](HWND, HFONT f) { g_fontsTold.push_back(f); }};
const winskel::WindowClass kFontNeedsState{.fontPlace = winskel::kFirstOwnPlace,
                                           .fontRule = winskel::kFontNeedsState,
                                           .onFont = [](HWND, HFONT f) { g_fontsTold.push_back(f); }};
LRESULT CALLBACK FontInStateProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kFontInState, w, m, wp, lp); }
LRESULT CALLBACK FontNeedsStateProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return winskel::Dispatch(kFontNeedsState, w, m, wp, lp);
}

// A class whose state cannot be made: the window is refused.
const winskel::WindowClass kRefused{.state = {[](HWND, const CREATESTRUCTA*) -> void* { return nullptr; }, nullptr}};
LRESULT CALLBACK RefusedProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kRefused, w, m, wp, lp); }

// Records the notifications a parent gets.
std::vector<WPARAM> g_commands;
LRESULT CALLBACK ParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND) {
    g_commands.push_back(wp);
    return 55;
  }
  return DefWindowProcA(w, m, wp, lp);
}

class Skeleton : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    HINSTANCE me = GetModuleHandleA(nullptr);
    const winskel::ClassSpec spec{"SkelTest", CS_HREDRAW | CS_VREDRAW, 24, IDC_ARROW,
                                  static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))};
    ASSERT_NE(winskel::RegisterWindowClass(me, spec, Proc), 0);
    winskel::ClassSpec buffered = spec;
    buffered.name = "SkelBuffered";
    buffered.smallIcon = LoadIconA(nullptr, IDI_APPLICATION);
    ASSERT_NE(winskel::RegisterWindowClass(me, buffered, BufferedProc), 0);
    winskel::ClassSpec refused = spec;
    refused.name = "SkelRefused";
    ASSERT_NE(winskel::RegisterWindowClass(me, refused, RefusedProc), 0);
    winskel::ClassSpec quiet = spec;
    quiet.name = "SkelQuiet";
    ASSERT_NE(winskel::RegisterWindowClass(me, quiet, QuietProc), 0);
    const std::pair<const char*, WNDPROC> enabling[] = {
        {"SkelEnableErase", EnableEraseProc},         {"SkelEnableKeep", EnableKeepProc},
        {"SkelEnableHookErase", EnableHookEraseProc}, {"SkelEnableHookOnly", EnableHookOnlyProc},
        {"SkelFontInState", FontInStateProc},         {"SkelFontNeedsState", FontNeedsStateProc}};
    for (auto [name, proc] : enabling) {
      winskel::ClassSpec c = spec;
      c.name = name;
      ASSERT_NE(winskel::RegisterWindowClass(me, c, proc), 0);
    }
    winskel::ClassSpec parent = spec;
    parent.name = "SkelParent";
    ASSERT_NE(winskel::RegisterWindowClass(me, parent, ParentProc), 0);
  }
  void SetUp() override {
    parent_ = CreateWindowA("SkelParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent_);
    g_commands.clear();
  }
  void TearDown() override { DestroyWindow(parent_); }
  HWND Child(const char* cls, int id = 7) {
    return CreateWindowA(cls, "", WS_CHILD | WS_VISIBLE, 0, 0, 40, 30, parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         nullptr, nullptr);
  }
  HWND parent_ = nullptr;
};

TEST_F(Skeleton, StateLivesFromCreationToNcDestroy) {
  const int freed = g_freed;
  HWND w = Child("SkelTest");
  ASSERT_TRUE(w);
  Probe* p = winskel::StateOf<Probe>(w);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(winskel::OwnerOf(w), nullptr);
  winskel::BindOwner(w, parent_);
  EXPECT_EQ(winskel::OwnerOf(w), parent_);
  DestroyWindow(w);
  EXPECT_EQ(g_freed, freed + 1);
}

TEST_F(Skeleton, RefusesAWindowWhoseStateCannotBeMade) { EXPECT_EQ(Child("SkelRefused"), nullptr); }

TEST_F(Skeleton, ClassRowsComeFirstThenCommonThenDefault) {
  HWND w = Child("SkelTest");
  for (UINT m = kOwnFirst; m <= kOwnLast; ++m) EXPECT_EQ(SendMessageA(w, m, 0, 0), static_cast<LRESULT>(m - kOwnFirst + 100));
  EXPECT_EQ(winskel::StateOf<Probe>(w)->ownRows, 3);
  EXPECT_EQ(SendMessageA(w, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
  EXPECT_EQ(SendMessageA(w, WM_ENABLE, 0, 0), 0);
  EXPECT_EQ(SendMessageA(w, kOwnLast + 1, 0, 0), 0);  // default procedure
  HWND b = Child("SkelBuffered");
  EXPECT_EQ(SendMessageA(b, WM_ENABLE, 0, 0), 77);  // the class's own row wins
  EXPECT_EQ(SendMessageA(b, WM_GETDLGCODE, 0, 0), DefWindowProcA(b, WM_GETDLGCODE, 0, 0));
}

TEST_F(Skeleton, AStatedRowRunsOnlyWithItsState) {
  HWND w = Child("SkelTest");
  EXPECT_EQ(SendMessageA(w, kStated, 5, 0), 44);
  EXPECT_EQ(winskel::StateOf<Probe>(w)->ownRows, 5);
  HWND b = Child("SkelBuffered");  // keeps no state
  EXPECT_EQ(SendMessageA(b, kStated, 5, 0), 66);
}

TEST_F(Skeleton, FontIsStoredAndAnswered) {
  HWND w = Child("SkelTest");
  HFONT f = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  EXPECT_EQ(SendMessageA(w, WM_GETFONT, 0, 0), 0);
  SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0)), f);
  SendMessageA(w, WM_SETFONT, 0, TRUE);  // this class keeps its font on a null one
  EXPECT_EQ(reinterpret_cast<HFONT>(GetWindowLongPtrA(w, winskel::kFirstOwnPlace)), f);
}

TEST_F(Skeleton, AFontKeptButNotAnswered) {
  HWND w = Child("SkelQuiet");
  HFONT f = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(f), 0);
  EXPECT_EQ(reinterpret_cast<HFONT>(GetWindowLongPtrA(w, winskel::kFirstOwnPlace)), f);
  EXPECT_EQ(SendMessageA(w, WM_GETFONT, 0, 0), 0);
}

TEST_F(Skeleton, TheFontHookHearsEveryStoredFont) {
  HWND w = Child("SkelEnableErase");
  HFONT f = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  g_fontsTold.clear();
  EXPECT_EQ(SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(f), 0), 0);
  EXPECT_EQ(SendMessageA(w, WM_SETFONT, 0, 0), 0);  // a null font is stored and told too
  EXPECT_EQ(g_fontsTold, (std::vector<HFONT>{f, nullptr}));
  EXPECT_EQ(GetWindowLongPtrA(w, winskel::kFirstOwnPlace), 0);
}

TEST_F(Skeleton, AnEnableRedrawsWithOrWithoutErasing) {
  // Each window is drawn once, then enabled: only the erasing class gets WM_ERASEBKGND again.
  ShowWindow(parent_, SW_SHOWNOACTIVATE);
  const std::pair<const char*, int> cases[] = {{"SkelEnableErase", 1}, {"SkelEnableKeep", 0}};
  for (auto [name, erases] : cases) {
    SCOPED_TRACE(name);
    HWND w = Child(name);
    UpdateWindow(w);
    ValidateRect(w, nullptr);
    g_erased = 0;
    EXPECT_EQ(SendMessageA(w, WM_ENABLE, TRUE, 0), 0);
    RECT dirty{};
    EXPECT_TRUE(GetUpdateRect(w, &dirty, FALSE));
    UpdateWindow(w);
    EXPECT_EQ(g_erased, erases);
    DestroyWindow(w);
  }
}

TEST_F(Skeleton, TheEnableHookRunsBeforeTheRedraw) {
  // Each window is drawn once, then disabled and enabled: the hook hears both states before any
  // redraw; only the class that asks for one redraws, erasing its background.
  ShowWindow(parent_, SW_SHOWNOACTIVATE);
  const std::pair<const char*, int> cases[] = {{"SkelEnableHookErase", 1}, {"SkelEnableHookOnly", 0}};
  for (auto [name, erases] : cases) {
    SCOPED_TRACE(name);
    HWND w = Child(name);
    UpdateWindow(w);
    ValidateRect(w, nullptr);
    g_enables.clear();
    g_erased = 0;
    EXPECT_EQ(SendMessageA(w, WM_ENABLE, FALSE, 0), 0);
    EXPECT_EQ(GetUpdateRect(w, nullptr, FALSE) != 0, erases == 1);
    UpdateWindow(w);
    EXPECT_EQ(g_erased, erases);
    EXPECT_EQ(SendMessageA(w, WM_ENABLE, TRUE, 0), 0);
    ASSERT_EQ(g_enables.size(), 2u);
    EXPECT_FALSE(g_enables[0].enabled);
    EXPECT_TRUE(g_enables[1].enabled);
    EXPECT_FALSE(g_enables[0].dirtyBefore);
    EXPECT_FALSE(g_enables[1].dirtyBefore);
    DestroyWindow(w);
  }
}

TEST_F(Skeleton, AFontThatWaitsForTheState) {
  // Before the class binds its state a font goes to the default procedure: nothing is stored or
  // told. Afterwards it is stored (in the state, or in the long) and told, a null one too.
  HFONT f = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  {
    HWND w = Child("SkelFontInState");
    g_fontsTold.clear();
    EXPECT_EQ(SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(f), 0), 0);
    EXPECT_EQ(SendMessageA(w, WM_GETFONT, 0, 0), 0);
    EXPECT_TRUE(g_fontsTold.empty());
    FontHolder holder;
    winskel::BindState(w, &holder);
    EXPECT_EQ(SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(f), 0), 0);
    EXPECT_EQ(holder.font, f);
    EXPECT_EQ(holder.other, 5);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0)), f);
    EXPECT_EQ(GetWindowLongPtrA(w, winskel::kFirstOwnPlace), 0);  // no long of its own
    SendMessageA(w, WM_SETFONT, 0, 0);
    EXPECT_EQ(holder.font, nullptr);
    EXPECT_EQ(g_fontsTold, (std::vector<HFONT>{f, nullptr}));
    winskel::BindState(w, nullptr);
    DestroyWindow(w);
  }
  {
    HWND w = Child("SkelFontNeedsState");
    g_fontsTold.clear();
    SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(f), 0);
    EXPECT_EQ(GetWindowLongPtrA(w, winskel::kFirstOwnPlace), 0);
    EXPECT_TRUE(g_fontsTold.empty());
    int state = 0;
    winskel::BindState(w, &state);
    SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(f), 0);
    EXPECT_EQ(reinterpret_cast<HFONT>(GetWindowLongPtrA(w, winskel::kFirstOwnPlace)), f);
    EXPECT_EQ(g_fontsTold, (std::vector<HFONT>{f}));
    winskel::BindState(w, nullptr);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0)), f);  // answered with or without it
    DestroyWindow(w);
  }
}

TEST_F(Skeleton, SizeAndScrollHooks) {
  HWND w = Child("SkelTest");
  SetWindowPos(w, nullptr, 0, 0, 61, 33, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(g_lastCx, 61);
  EXPECT_EQ(g_lastCy, 33);
  EXPECT_EQ(SendMessageA(w, WM_VSCROLL, SB_LINEDOWN, 0), 0);
  EXPECT_EQ(g_scrollBar, SB_VERT);
  SendMessageA(w, WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(g_scrollBar, SB_HORZ);
}

TEST_F(Skeleton, AnExceptionAnswersTheDocumentedAnswer) {
  HWND w = Child("SkelTest");
  EXPECT_EQ(SendMessageA(w, kThrow, 0, 0), winskel::kExceptionAnswer);
  EXPECT_TRUE(IsWindow(w));
}

// The pixels of a window printed into a memory picture.
std::vector<uint32_t> Printed(HWND w) {
  RECT rc;
  GetClientRect(w, &rc);
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP b = winskel::CreateTopDown32(dc, rc.right, rc.bottom, &bits);
  EXPECT_NE(bits, nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  SendMessageA(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  GdiFlush();
  std::vector<uint32_t> px(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + rc.right * rc.bottom);
  SelectObject(dc, old);
  DeleteObject(b);
  DeleteDC(dc);
  return px;
}

TEST_F(Skeleton, DirectAndBufferedPaintingGiveOnePicture) {
  HWND a = Child("SkelTest"), b = Child("SkelBuffered");
  std::vector<uint32_t> pa = Printed(a), pb = Printed(b);
  ASSERT_EQ(pa.size(), 40u * 30u);
  EXPECT_EQ(pa, pb);
  EXPECT_EQ(pa[1 * 40 + 1] & 0xFFFFFF, 0xFF0000u);  // row 0 is the top row: top-down
  EXPECT_EQ(pa[0] & 0xFFFFFF, 0x0AC81Eu);
  UpdateWindow(parent_);  // WM_PAINT takes the same painter
  EXPECT_EQ(SendMessageA(a, WM_PAINT, 0, 0), 0);
}

TEST_F(Skeleton, APrintFillsTheClassBackgroundFirst) {
  HWND w = Child("SkelQuiet");
  std::vector<uint32_t> px = Printed(w);
  ASSERT_FALSE(px.empty());
  EXPECT_EQ(px[0] & 0xFFFFFF, 0x010203u);      // the painter's dot
  EXPECT_EQ(px[5 * 40 + 5] & 0xFFFFFF, 0xFFFFFFu);  // the white class brush, not the black of a new picture
}

TEST_F(Skeleton, TopDownHeader) {
  BITMAPINFO bi = winskel::TopDown32(5, 7);
  EXPECT_EQ(bi.bmiHeader.biWidth, 5);
  EXPECT_EQ(bi.bmiHeader.biHeight, -7);
  EXPECT_EQ(bi.bmiHeader.biBitCount, 32);
  EXPECT_EQ(bi.bmiHeader.biPlanes, 1);
  EXPECT_EQ(bi.bmiHeader.biCompression, static_cast<DWORD>(BI_RGB));
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(winskel::CreateTopDown32(nullptr, 0, 7, &bits), nullptr);
  EXPECT_EQ(bits, nullptr);
}

TEST_F(Skeleton, NotifiesTheParentBySendOrPost) {
  HWND w = Child("SkelTest", 42);
  EXPECT_EQ(winskel::NotifyParent(w, 3), 55);
  ASSERT_EQ(g_commands.size(), 1u);
  EXPECT_EQ(g_commands[0], MAKEWPARAM(42, 3));
  EXPECT_EQ(winskel::NotifyParent(w, 4, winskel::Delivery::Post), 0);
  EXPECT_EQ(g_commands.size(), 1u);  // not yet: posted
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  ASSERT_EQ(g_commands.size(), 2u);
  EXPECT_EQ(g_commands[1], MAKEWPARAM(42, 4));
  EXPECT_EQ(winskel::NotifyCommand(nullptr, w, 1, 1, winskel::Delivery::Send), 0);
}

// A list window whose WM_CREATE is the shared creation handler is made; a create that answered
// -1 would have refused it.
LRESULT CALLBACK ListCreateProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CREATE) return winskel::ListWndOnCreate(w, reinterpret_cast<const CREATESTRUCTA*>(lp));
  return DefWindowProcA(w, msg, wp, lp);
}

TEST_F(Skeleton, AListWindowsCreationSucceeds) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = ListCreateProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "SkelListCreate";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND w = CreateWindowExA(0, "SkelListCreate", "", WS_POPUP, 0, 0, 50, 30, nullptr, nullptr, wc.hInstance, nullptr);
  EXPECT_NE(w, nullptr);
  EXPECT_EQ(winskel::ListWndOnCreate(w, nullptr), 0);
  if (w) DestroyWindow(w);
  UnregisterClassA("SkelListCreate", wc.hInstance);
}

// The hooks: the messages most classes take, each to its handler, unless a row holds it.
std::vector<UINT> g_hooked;
LRESULT Hooked(HWND, UINT msg, WPARAM, LPARAM) {
  g_hooked.push_back(msg);
  return msg == WM_LBUTTONDOWN ? 9 : 0;
}
LRESULT RowRelease(HWND, UINT, WPARAM, LPARAM) { return 33; }
const winskel::Row kHookRows[] = {{WM_LBUTTONUP, WM_LBUTTONUP, RowRelease}};
const winskel::WindowClass kHooks = winskel::WithRows(kHookRows, {.statePlace = winskel::kNoPlace, .onCreate = Hooked,
    .onDestroy = Hooked, .onPress = Hooked, .onMove = Hooked, .onRelease = Hooked});
LRESULT CALLBACK HooksProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kHooks, w, m, wp, lp); }

TEST(SkeletonHooks, EachMessageToItsHookAfterTheRows) {
  const winskel::ClassSpec spec{"SkelHooks", 0, 16, nullptr, nullptr};
  ASSERT_NE(winskel::RegisterWindowClass(GetModuleHandleA(nullptr), spec, HooksProc), 0);
  g_hooked.clear();
  HWND w = CreateWindowExA(0, "SkelHooks", "", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  ASSERT_FALSE(g_hooked.empty());
  EXPECT_EQ(g_hooked.front(), static_cast<UINT>(WM_CREATE));
  g_hooked.clear();
  EXPECT_EQ(SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4)), 9);
  SendMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
  EXPECT_EQ(SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(5, 6)), 33);  // its row, not the hook
  EXPECT_EQ(g_hooked, (std::vector<UINT>{WM_LBUTTONDOWN, WM_MOUSEMOVE}));
  g_hooked.clear();
  DestroyWindow(w);
  EXPECT_EQ(g_hooked, std::vector<UINT>{WM_DESTROY});
}

// ---- dialogs ----------------------------------------------------------------------------------

struct Settings {
  bool on = true;
  int32_t pick = 1;
  int inits = 0, closes = 0, others = 0;
  INT_PTR ended = -1;
};
constexpr int kBox = 101, kCombo = 102;

const winskel::DialogClass<Settings> kDialog{
    .init =
        [](HWND d, Settings& s) {
          s.inits++;
          winskel::BoxSet(d, kBox, s.on);
          winskel::ComboReset(d, kCombo);
          for (const char* t : {"zero", "one", "two"}) winskel::ComboAdd(d, kCombo, t);
          winskel::ComboSelect(d, kCombo, s.pick);
        },
    .command = [](HWND d, Settings& s, int id, int) -> INT_PTR {
      if (id == IDOK) {
        s.on = winskel::BoxChecked(d, kBox);
        s.pick = winskel::ComboSelection(d, kCombo);
      }
      if (id == IDOK || id == IDCANCEL) s.ended = id;
      return TRUE;
    },
    .message = [](HWND, Settings& s, UINT msg, WPARAM, LPARAM) -> INT_PTR {
      if (msg == WM_APP) s.others++;
      if (msg == kThrow) throw std::runtime_error("x");
      return FALSE;
    },
};
INT_PTR CALLBACK DialogProc(HWND d, UINT m, WPARAM wp, LPARAM lp) { return winskel::DialogDispatch(kDialog, d, m, wp, lp); }

// A dialog template in memory: a check box and a drop-down list.
std::vector<WORD> Template() {
  std::vector<WORD> t;
  auto dword = [&](DWORD v) { t.push_back(LOWORD(v)), t.push_back(HIWORD(v)); };
  auto align = [&] { if (t.size() % 2) t.push_back(0); };
  dword(WS_POPUP | WS_CAPTION | DS_SETFONT);
  dword(0);
  t.push_back(2);
  for (int v : {0, 0, 120, 60}) t.push_back(static_cast<WORD>(v));
  t.push_back(0), t.push_back(0), t.push_back(0);  // menu, class, title
  t.push_back(8);
  for (char c : std::string("MS Shell Dlg")) t.push_back(static_cast<WORD>(c));
  t.push_back(0);
  auto item = [&](DWORD style, int y, int id, WORD cls) {
    align();
    dword(style | WS_CHILD | WS_VISIBLE);
    dword(0);
    for (int v : {4, y, 100, 12}) t.push_back(static_cast<WORD>(v));
    t.push_back(static_cast<WORD>(id));
    t.push_back(0xFFFF), t.push_back(cls);
    t.push_back(0), t.push_back(0);  // title, creation data
  };
  item(BS_AUTOCHECKBOX, 4, kBox, 0x0080);
  item(CBS_DROPDOWNLIST | WS_VSCROLL, 20, kCombo, 0x0085);
  return t;
}

HWND OpenDialog(Settings& s) {
  std::vector<WORD> t = Template();
  return CreateDialogIndirectParamA(nullptr, reinterpret_cast<const DLGTEMPLATE*>(t.data()), nullptr, DialogProc,
                                    reinterpret_cast<LPARAM>(&s));
}

TEST(DialogSkeleton, InitCopiesTheSettingsAndOkReadsThemBack) {
  Settings s;
  HWND d = OpenDialog(s);
  ASSERT_TRUE(d);
  EXPECT_EQ(winskel::DialogState<Settings>(d), &s);
  EXPECT_EQ(s.inits, 1);
  EXPECT_TRUE(winskel::BoxChecked(d, kBox));
  EXPECT_EQ(winskel::ComboSelection(d, kCombo), 1);
  winskel::BoxSet(d, kBox, false);
  winskel::ComboSelect(d, kCombo, 2);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_FALSE(s.on);
  EXPECT_EQ(s.pick, 2);
  EXPECT_EQ(s.ended, IDOK);
  DestroyWindow(d);
}

TEST(DialogSkeleton, CancelDropsTheChanges) {
  Settings s;
  HWND d = OpenDialog(s);
  winskel::BoxSet(d, kBox, false);
  winskel::ComboSelect(d, kCombo, -1);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_TRUE(s.on);
  EXPECT_EQ(s.pick, 1);
  EXPECT_EQ(s.ended, IDCANCEL);
  DestroyWindow(d);
}

// A dialog whose changes reach its settings at once: Cancel and WM_CLOSE put back what it found.
void PutBack(Settings& s) {
  s.closes++;
  s.on = true, s.pick = 1;
}
const winskel::DialogClass<Settings> kRestoring{
    .command = [](HWND d, Settings& s, int id, int) -> INT_PTR {
      if (id == IDCANCEL) return winskel::RestoreAndCancel<Settings, PutBack>(d, s);
      s.on = false, s.pick = id;  // any other button changes the settings at once
      return TRUE;
    },
    .close = winskel::RestoreAndCancel<Settings, PutBack>,
};
INT_PTR CALLBACK RestoringProc(HWND d, UINT m, WPARAM wp, LPARAM lp) { return winskel::DialogDispatch(kRestoring, d, m, wp, lp); }

TEST(DialogSkeleton, CancelAndCloseRestoreWhatTheDialogFound) {
  for (UINT how : {UINT(WM_COMMAND), UINT(WM_CLOSE)}) {
    SCOPED_TRACE(how);
    Settings s;
    std::vector<WORD> t = Template();
    HWND d = CreateDialogIndirectParamA(nullptr, reinterpret_cast<const DLGTEMPLATE*>(t.data()), nullptr, RestoringProc,
                                        reinterpret_cast<LPARAM>(&s));
    ASSERT_TRUE(d);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(kBox, BN_CLICKED), 0);
    EXPECT_FALSE(s.on);
    EXPECT_EQ(s.pick, kBox);
    const WPARAM wp = how == WM_COMMAND ? MAKEWPARAM(IDCANCEL, BN_CLICKED) : 0;
    EXPECT_EQ(RestoringProc(d, how, wp, 0), TRUE);  // the procedure's own answer: handled
    EXPECT_EQ(s.closes, 1);
    EXPECT_TRUE(s.on);
    EXPECT_EQ(s.pick, 1);
    DestroyWindow(d);
  }
}

TEST(DialogSkeleton, OtherMessagesAndTheGuard) {
  Settings s;
  HWND d = OpenDialog(s);
  SendMessageA(d, WM_APP, 0, 0);
  EXPECT_EQ(s.others, 1);
  EXPECT_EQ(SendMessageA(d, kThrow, 0, 0), winskel::kDialogExceptionAnswer);
  EXPECT_TRUE(IsWindow(d));
  DestroyWindow(d);
}

// A dialog whose state is looked up (as a library's live handle is) and which answers
// WM_INITDIALOG itself.
Settings* g_live = nullptr;
const winskel::DialogClass<Settings> kLooked{
    .start = [](HWND, Settings& s) -> INT_PTR {
      s.inits += 10;
      return FALSE;
    },
    .command = [](HWND, Settings& s, int id, int) -> INT_PTR {
      s.ended = id;
      return TRUE;
    },
    .lookup = [](HWND) { return g_live; },
};
INT_PTR CALLBACK LookedProc(HWND d, UINT m, WPARAM wp, LPARAM lp) { return winskel::DialogDispatch(kLooked, d, m, wp, lp); }

TEST(DialogSkeleton, AStateLookedUpAtEveryMessage) {
  Settings s;
  g_live = &s;
  std::vector<WORD> t = Template();
  HWND d = CreateDialogIndirectParamA(nullptr, reinterpret_cast<const DLGTEMPLATE*>(t.data()), nullptr, LookedProc, 0);
  ASSERT_TRUE(d);
  EXPECT_EQ(s.inits, 10);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_EQ(s.ended, IDOK);
  g_live = nullptr;  // gone: the dialog no longer reaches it
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_EQ(s.ended, IDOK);
  DestroyWindow(d);
}

// A dialog without a state of its own: its rows run from the first message on, with an init
// parameter of 0.
int g_stateless[3];  // inits, commands, other messages
const winskel::DialogClass<winskel::NoState> kStateless{
    .init = [](HWND, winskel::NoState&) { g_stateless[0]++; },
    .command = [](HWND, winskel::NoState&, int, int) -> INT_PTR { return ++g_stateless[1], TRUE; },
    .close = [](HWND d, winskel::NoState&) -> INT_PTR { return DestroyWindow(d), TRUE; },
    .message = [](HWND, winskel::NoState&, UINT msg, WPARAM, LPARAM) -> INT_PTR {
      if (msg == WM_APP) g_stateless[2]++;
      return FALSE;
    },
};
INT_PTR CALLBACK StatelessProc(HWND d, UINT m, WPARAM wp, LPARAM lp) {
  return winskel::DialogDispatch(kStateless, d, m, wp, lp);
}

TEST(DialogSkeleton, AStatelessDialogRunsItsRows) {
  std::vector<WORD> t = Template();
  HWND d = CreateDialogIndirectParamA(nullptr, reinterpret_cast<const DLGTEMPLATE*>(t.data()), nullptr, StatelessProc, 0);
  ASSERT_TRUE(d);
  EXPECT_EQ(g_stateless[0], 1);
  EXPECT_EQ(winskel::DialogState<void>(d), nullptr);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  SendMessageA(d, WM_APP, 0, 0);
  EXPECT_EQ(g_stateless[1], 1);
  EXPECT_EQ(g_stateless[2], 1);
  SendMessageA(d, WM_CLOSE, 0, 0);  // its own close row: a modeless dialog ends by destroying itself
  EXPECT_FALSE(IsWindow(d));
}

// A dialog that owns its state: its creator makes it, the skeleton frees it at WM_NCDESTROY once
// the message row has seen that.
struct Owned {
  std::vector<UINT>* seen;
};
std::vector<UINT> g_ownedSeen;
int g_ownedFreed = 0;
const winskel::DialogClass<Owned> kOwning{
    .message = [](HWND, Owned& o, UINT msg, WPARAM, LPARAM) -> INT_PTR {
      if (msg == WM_NCDESTROY || msg == WM_DESTROY) o.seen->push_back(msg);
      return FALSE;
    },
    .free =
        [](Owned* o) {
          o->seen->push_back(0);  // freed after the rows
          ++g_ownedFreed;
          winskel::DeleteDialogState(o);
        },
};
INT_PTR CALLBACK OwningProc(HWND d, UINT m, WPARAM wp, LPARAM lp) { return winskel::DialogDispatch(kOwning, d, m, wp, lp); }

TEST(DialogSkeleton, AnOwnedStateIsFreedAtNcDestroyAfterItsRows) {
  g_ownedSeen.clear();
  g_ownedFreed = 0;
  std::vector<WORD> t = Template();
  auto* o = new Owned{&g_ownedSeen};
  HWND d = CreateDialogIndirectParamA(nullptr, reinterpret_cast<const DLGTEMPLATE*>(t.data()), nullptr, OwningProc,
                                      reinterpret_cast<LPARAM>(o));
  ASSERT_TRUE(d);
  EXPECT_EQ(winskel::DialogState<Owned>(d), o);
  SendMessageA(d, WM_APP, 0, 0);
  EXPECT_EQ(g_ownedFreed, 0);
  DestroyWindow(d);
  EXPECT_EQ(g_ownedFreed, 1);
  EXPECT_EQ(g_ownedSeen, (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY, 0}));
}

// A dialog with its own message switch under the dialog guard.
INT_PTR OwnSwitch(HWND, UINT msg, WPARAM, LPARAM) {
  if (msg == kThrow) throw std::runtime_error("x");
  return msg == WM_INITDIALOG || msg == WM_APP ? TRUE : FALSE;
}

TEST(DialogSkeleton, AnOwnSwitchRunsUnderTheGuard) {
  std::vector<WORD> t = Template();
  HWND d = CreateDialogIndirectParamA(nullptr, reinterpret_cast<const DLGTEMPLATE*>(t.data()), nullptr,
                                      winskel::GuardedDialogProc<OwnSwitch>, 0);
  ASSERT_TRUE(d);
  // A dialog procedure's answer reaches SendMessage through DWLP_MSGRESULT; what is checked
  // here is that the exception stays inside and the dialog lives on.
  SendMessageA(d, WM_APP, 0, 0);
  SendMessageA(d, kThrow, 0, 0);
  EXPECT_TRUE(IsWindow(d));
  EXPECT_EQ(winskel::GuardedDialogProc<OwnSwitch>(d, kThrow, 0, 0), winskel::kDialogExceptionAnswer);
  EXPECT_EQ(winskel::GuardedDialogProc<OwnSwitch>(d, WM_APP, 0, 0), TRUE);
  DestroyWindow(d);
}

TEST(DialogSkeleton, ScriptedAnswersShowNoDialog) {
  EXPECT_EQ(winskel::ScriptDialogAnswer(-1), 0);
  EXPECT_EQ(winskel::ScriptDialogAnswer(IDOK), 1);
  EXPECT_EQ(winskel::ScriptDialogAnswer(IDCANCEL), 2);
  Settings s;
  EXPECT_EQ(winskel::RunModalDialog(nullptr, "NONE", nullptr, DialogProc, reinterpret_cast<LPARAM>(&s)), IDOK);
  EXPECT_EQ(winskel::RunModalDialog(nullptr, "NONE", nullptr, DialogProc, reinterpret_cast<LPARAM>(&s)), IDCANCEL);
  EXPECT_EQ(s.inits, 0);
  EXPECT_EQ(winskel::ScriptDialogAnswer(-1), 0);
  // Without a script the real run answers -1 for a template that does not exist.
  EXPECT_EQ(winskel::RunModalDialog(GetModuleHandleA(nullptr), "NONE", nullptr, DialogProc, 0), -1);
}

}  // namespace
