// The channel control table window under Wine, driven by messages over an instance whose
// channel records the test fills.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "hub.h"
#include "infofixture.h"
#include "platform/seams.h"
#include "recordhub.h"
#include "tablecells.h"

namespace recordhub {
LRESULT CALLBACK ChannelTableWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
}

using namespace recordhub;

namespace {

constexpr UINT kAttach = CHTBLM_ATTACH, kRefresh = CHTBLM_REFRESH, kRedraw = CHTBLM_REDRAW;

struct TableFixture : test::InfoFixture {
  HWND window = nullptr;

  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ChannelTableWindowProc;
    wc.cbWndExtra = 32;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "RHTESTCHTABLE";
    RegisterClassA(&wc);  // a second fixture finds it registered
    InfoFixture::SetUp();
    if (HasFatalFailure()) return;
    info->eventChannelFlag = 1;
    info->signalChannelCount = 20;
    info->channelCount = 21;
    info->digitalFilter = 1;
    info->mainsFrequency = 50;
    for (int k = 1; k <= 20; ++k) {
      info->channels[k].rate = 200;
      info->channels[k].sensitivity = 10000;
      std::snprintf(info->channels[k].label, sizeof info->channels[k].label, "CH%d", k);
    }
    // 0x200: an inset of 2 pixels, no frame.
    window = CreateWindowExA(0, "RHTESTCHTABLE", "", WS_POPUP | 0x200, 0, 0, 700, 200, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    if (window) DestroyWindow(window);
    InfoFixture::TearDown();
  }
  // The centre of row `row`'s cell in `column`, as the window lays them out.
  LPARAM CellPoint(int column, int row) const {
    RECT rc;
    GetClientRect(window, &rc);
    const TableView& v = info->channelTable;
    const RowGeometry g{2, rc.bottom - 2, v.rowHeight, v.perPage};
    const Span s = ChannelColumnSpan(ChannelTableLook::Of(*info), column, 2, rc.right - 2);
    const int i = row - v.firstRow - 1;
    return MAKELPARAM((s.left + s.right) / 2, (g.RowTop(i) + g.RowBottom(i)) / 2);
  }
  void Click(int column, int row) {
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(column, row));
    SendMessageA(window, WM_LBUTTONUP, 0, CellPoint(column, row));
  }
};

TEST_F(TableFixture, AttachMeasuresRowsBeforeAnySize) {
  EXPECT_EQ(SendMessageA(window, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
  SendMessageA(window, kAttach, reinterpret_cast<WPARAM>(h), 0);
  const TableView& v = info->channelTable;
  EXPECT_GT(v.rowHeight, 4);
  EXPECT_EQ(v.perPage, RowsPerPage(200, 2, v.rowHeight));
  int lo = -1, hi = -1;
  GetScrollRange(window, SB_VERT, &lo, &hi);
  EXPECT_EQ(hi, 20 - v.perPage);
  // A click before the first size lands in a row, and painting divides by nothing.
  Click(kColSens, 2);
  EXPECT_EQ(v.column, kColSens);
  EXPECT_EQ(v.selStart, 2);
  UpdateWindow(window);
  SendMessageA(window, WM_PAINT, 0, 0);
}

TEST_F(TableFixture, ClicksAndDragsSelectCellsOfTakingColumns) {
  SendMessageA(window, kAttach, reinterpret_cast<WPARAM>(h), 0);
  SendMessageA(window, WM_SIZE, 0, MAKELPARAM(700, 200));
  const TableView& v = info->channelTable;
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(kColLabel, 4));
  SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, CellPoint(kColLabel, 2));
  EXPECT_EQ(v.selStart, 4);
  EXPECT_EQ(v.selEnd, 2);
  SendMessageA(window, WM_LBUTTONUP, 0, CellPoint(kColLabel, 2));
  EXPECT_EQ(v.column, kColLabel);
  EXPECT_EQ(v.selStart, 2);
  EXPECT_EQ(v.selEnd, 4);
  EXPECT_EQ(v.anchor, 4);
  EXPECT_EQ(v.drag, 0);
  // Marks survive scrolling: the selection is kept though row 2 is no longer shown.
  SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), 0);
  EXPECT_EQ(v.firstRow, 2);
  EXPECT_EQ(v.selStart, 2);
  EXPECT_EQ(v.selEnd, 4);
  SendMessageA(window, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(v.firstRow, 1);
  // Without the display filters the filter columns take no click.
  info->digitalFilter = 0;
  Click(kColHighCut, 3);
  EXPECT_EQ(v.column, 0);
  EXPECT_EQ(v.selStart, 0);
  info->digitalFilter = 1;
  info->mainsFrequency = 0;  // and the notch none without a mains frequency
  Click(kColNotch, 3);
  EXPECT_EQ(v.selStart, 0);
  Click(kColShow, 3);
  EXPECT_EQ(v.column, kColShow);
  EXPECT_EQ(v.selStart, 3);
  SendMessageA(window, kRedraw, 0, 0);
  EXPECT_EQ(v.column, -1);
  EXPECT_EQ(v.selStart, -1);
  EXPECT_EQ(v.selEnd, -1);
}

TEST_F(TableFixture, ScrollingStopsAtBothEnds) {
  SendMessageA(window, kAttach, reinterpret_cast<WPARAM>(h), 0);
  const TableView& v = info->channelTable;
  const int32_t max = 20 - v.perPage;
  ASSERT_GT(max, 0);
  SendMessageA(window, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(v.firstRow, 0);
  SendMessageA(window, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, max), 0);
  EXPECT_EQ(v.firstRow, max);
  SendMessageA(window, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(v.firstRow, max);
  SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ(v.firstRow, max);
  SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, 360), 0);
  EXPECT_EQ(v.firstRow, max - 3);
  SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, 120 * 40), 0);
  EXPECT_EQ(v.firstRow, 0);
  // A taller window shows every row: no scroll range and the first row back to 0.
  info->channelTable.firstRow = 3;
  SetWindowPos(window, nullptr, 0, 0, 700, 2000, SWP_NOZORDER | SWP_NOMOVE);
  SendMessageA(window, kRefresh, 0, 0);
  EXPECT_EQ(v.firstRow, 0);
}

TEST_F(TableFixture, UnattachedOrDeadInstancesAreIgnored) {
  Click(kColSens, 1);
  EXPECT_EQ(info->channelTable.selStart, 0);
  SendMessageA(window, kAttach, reinterpret_cast<WPARAM>(h), 0);
  RECORDHUBDeleteInfo(h);
  HRECORDHUB dead = h;
  h = RECORDHUBCreateInfo(nullptr);  // TearDown deletes this one
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 100));
  SendMessageA(window, WM_VSCROLL, SB_LINEDOWN, 0);
  SendMessageA(window, kAttach, reinterpret_cast<WPARAM>(dead), 0);
  SendMessageA(window, WM_PAINT, 0, 0);
  info = nullptr;
}

bool g_shift = false;
int16_t FakeKeys(int key) { return key == VK_SHIFT && g_shift ? static_cast<int16_t>(0x8000) : 0; }

// The WM_COMMAND codes posted to `owner` so far, in order.
std::vector<int> PostedCodes(HWND owner) {
  std::vector<int> codes;
  MSG msg;
  while (PeekMessageA(&msg, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE)) codes.push_back(HIWORD(msg.wParam));
  return codes;
}

TEST_F(TableFixture, MenuValuesGoToTheSelectionOrWithShiftToTheAnchorsType) {
  HWND owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  plat::SetKeyStateSource(FakeKeys);
  for (int k = 1; k <= 20; ++k) info->channels[k].signalType = k % 2 ? 4 : 5;  // odd rows EEG
  SendMessageA(window, kAttach, reinterpret_cast<WPARAM>(h), reinterpret_cast<LPARAM>(owner));
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(kColSens, 2));
  SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, CellPoint(kColSens, 3));
  SendMessageA(window, WM_LBUTTONUP, 0, CellPoint(kColSens, 3));
  g_shift = false;
  SendMessageA(window, WM_COMMAND, 1356 | (1 << 16), 0);  // "  10.0uV/mm"; the high word is ignored
  SendMessageA(window, WM_COMMAND, 1357, 0);              // "  20.0uV/mm"
  EXPECT_EQ(info->channels[2].sensitivity, 20000);
  EXPECT_EQ(info->channels[3].sensitivity, 20000);
  EXPECT_EQ(info->channels[1].sensitivity, 10000);
  EXPECT_EQ(info->channels[4].sensitivity, 10000);
  EXPECT_EQ(PostedCodes(owner), (std::vector<int>{32, 20, 32, 20}));
  // Shift: every channel of the anchor row's type (row 2, EOG).
  g_shift = true;
  SendMessageA(window, WM_COMMAND, 1361, 0);
  for (int k = 1; k <= 20; ++k) EXPECT_EQ(info->channels[k].sensitivity, k % 2 ? (k == 3 ? 20000 : 10000) : 100000) << k;
  EXPECT_EQ(PostedCodes(owner), (std::vector<int>{32, 20}));
  g_shift = false;
  // General commands: the mains frequency notifies 35 then 20, the colour switch 40 alone.
  SendMessageA(window, WM_COMMAND, 1482, 0);
  EXPECT_EQ(info->mainsFrequency, 60);
  SendMessageA(window, WM_COMMAND, 1511, 0);
  EXPECT_EQ(info->colorSwitch, 1);
  SendMessageA(window, WM_COMMAND, 1491, 0);
  EXPECT_EQ(info->showTC, 1);
  SendMessageA(window, WM_COMMAND, 1510, 0);
  SendMessageA(window, WM_COMMAND, 1510, 0);
  EXPECT_EQ(info->polaritySwitch, 0);
  SendMessageA(window, WM_COMMAND, 9999, 0);
  EXPECT_EQ(PostedCodes(owner), (std::vector<int>{35, 20, 40}));
  plat::SetKeyStateSource(nullptr);
  DestroyWindow(owner);
}

TEST_F(TableFixture, ReclickAfterAPopupSelectsTheCellUnderThePointer) {
  SendMessageA(window, kAttach, reinterpret_cast<WPARAM>(h), 0);
  const TableView& v = info->channelTable;
  ShowWindow(window, SW_SHOWNA);
  const LPARAM p = CellPoint(kColLabel, 5);
  POINT screen{static_cast<int16_t>(LOWORD(p)), static_cast<int16_t>(HIWORD(p))};
  ClientToScreen(window, &screen);
  SetCursorPos(screen.x, screen.y);
  POINT at;
  GetCursorPos(&at);
  if (at.x != screen.x || at.y != screen.y) GTEST_SKIP() << "the display driver keeps no cursor position";
  // With the re-click word at 0 the timer does nothing.
  SendMessageA(window, WM_EXITMENULOOP, 1, 0);
  SendMessageA(window, WM_TIMER, 850, 0);
  EXPECT_EQ(v.selStart, 0);
  SetWindowWord(window, 24, 1);
  SendMessageA(window, WM_EXITMENULOOP, 0, 0);  // a menu bar's loop starts no timer
  SendMessageA(window, WM_EXITMENULOOP, 1, 0);
  SendMessageA(window, WM_TIMER, 850, 0);
  EXPECT_EQ(v.column, kColLabel);
  EXPECT_EQ(v.selStart, 5);
  EXPECT_EQ(v.selEnd, 5);
}

}  // namespace
