// The calibration table window under Wine, driven by messages over an instance whose
// calibration rows the test fills: selection and its marks, value menus, and edits through
// the in-place editor.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "caltable.h"
#include "hub.h"
#include "infofixture.h"
#include "inplace.h"
#include "recordhub.h"
#include "tabletest.h"

namespace recordhub {
LRESULT CALLBACK CalTableWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
}

using namespace recordhub;
using namespace recordhub::tabletest;

namespace {

constexpr UINT kAttach = CALTBLM_ATTACH, kTransfer = CALTBLM_TRANSFER;
constexpr int kTableId = 1552;

struct CalTableFixture : test::InfoFixture {
  HWND parent = nullptr, owner = nullptr, window = nullptr;

  void SetUp() override {
    RegisterTableClass("RHTESTCALTABLE", CalTableWindowProc);
    InfoFixture::SetUp();
    if (HasFatalFailure()) return;
    info->eventChannelFlag = 1;
    info->signalChannelCount = 20;
    info->channelCount = 21;
    info->channelSlots = 32;
    for (int k = 1; k <= 20; ++k) {
      info->channels[k].signalType = 4;
      info->channels[k].rate = 200;
      info->channels[k].sensitivity = 10000;
      info->channels[k].calEU = 50;
    }
    parent = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 720, 240, nullptr, nullptr, nullptr, nullptr);
    owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // 0x200: an inset of 2 pixels.
    window = CreateWindowExA(0, "RHTESTCALTABLE", "", WS_CHILD | WS_VISIBLE | 0x200, 0, 0, 700, 200, parent,
                             reinterpret_cast<HMENU>(kTableId), GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    if (window) DestroyWindow(window);
    DestroyWindow(parent);
    DestroyWindow(owner);
    InfoFixture::TearDown();
  }
  void Attach() {
    SendMessageA(window, kAttach, reinterpret_cast<WPARAM>(h), reinterpret_cast<LPARAM>(owner));
    SendMessageA(window, kTransfer, 0, 0);
  }
  LPARAM CellPoint(int column, int row) const {
    RECT rc;
    GetClientRect(window, &rc);
    const TableView& v = info->calTable;
    const RowGeometry g{2, rc.bottom - 2, v.rowHeight, v.perPage};
    const Span s = CalColumnSpan(column, info->delayEnable != 0, 2, rc.right - 2);
    const int i = row - v.firstRow - 1;
    return MAKELPARAM((s.left + s.right) / 2, (g.RowTop(i) + g.RowBottom(i)) / 2);
  }
  void Drag(int column, int from, int to) {
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(column, from));
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, CellPoint(column, to));
    SendMessageA(window, WM_LBUTTONUP, 0, CellPoint(column, to));
  }
  // A double click on a cell opens the editor there.
  void OpenEditor(int column, int row) {
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(column, row));
    SendMessageA(window, WM_LBUTTONUP, 0, CellPoint(column, row));
    SendMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, CellPoint(column, row));
  }
  HWND Editor() const { return info->calTable.editor; }
  bool EditorShown() const { return Editor() && (GetWindowLongA(Editor(), GWL_STYLE) & WS_VISIBLE); }
  // Typing into the editor replaces its all-selected text; then a key ends the edit.
  void Type(const char* text, WPARAM endKey) {
    for (const char* p = text; *p; ++p) SendMessageA(Editor(), WM_CHAR, static_cast<unsigned char>(*p), 1);
    SendMessageA(Editor(), WM_KEYDOWN, endKey, 1);
    Pump(window);
  }
};

TEST_F(CalTableFixture, AttachMakesTheEditorAndMeasuresRows) {
  EXPECT_EQ(SendMessageA(window, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
  Attach();
  const TableView& v = info->calTable;
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(GetDlgCtrlID(Editor()), kEditorId);
  EXPECT_EQ(GetParent(Editor()), window);
  EXPECT_FALSE(EditorShown());
  EXPECT_FALSE(CalTableEditing().editing);
  EXPECT_GT(v.rowHeight, 6);
  EXPECT_GE(v.perPage, 1);
  // The scroll range runs on to the slots, past the signal rows.
  int lo = -1, hi = -1;
  GetScrollRange(window, SB_VERT, &lo, &hi);
  EXPECT_EQ(hi, 32 - v.perPage);
  // Without a size message a click still lands and painting divides by nothing.
  Drag(kCalEU, 2, 2);
  EXPECT_EQ(v.column, kCalEU);
  EXPECT_EQ(v.selStart, 2);
  SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(GetDC(window)), PRF_CLIENT);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_CALTABLE_COLUMN, 0), kCalEU);
}

TEST_F(CalTableFixture, EditsParseAndEnterMovesDownEveryRow) {
  Attach();
  OpenEditor(kCalEU, 2);
  ASSERT_TRUE(EditorShown());
  EXPECT_TRUE(CalTableEditing().editing);
  char text[32] = {};
  GetWindowTextA(Editor(), text, sizeof text);
  EXPECT_STREQ(text, "50");
  Type("010", VK_RETURN);
  EXPECT_EQ(info->calRows[2].calEU, 8);
  // Enter moved the edit to row 3.
  EXPECT_EQ(info->calTable.selStart, 3);
  EXPECT_EQ(info->calTable.selEnd, 3);
  ASSERT_TRUE(EditorShown());
  Type("0x20", VK_RETURN);
  EXPECT_EQ(info->calRows[3].calEU, 32);
  Type("7", VK_TAB);  // Tab discards
  EXPECT_EQ(info->calRows[4].calEU, 50);
  EXPECT_FALSE(EditorShown());
  EXPECT_FALSE(CalTableEditing().editing);
  OpenEditor(kCalSens, 5);
  Type("12.5", VK_RETURN);
  EXPECT_EQ(info->calRows[5].sensitivity, 12500);
  EXPECT_EQ(info->channels[5].sensitivity, 10000);  // the records change only by the transfer
  SendMessageA(window, kTransfer, 1, 0);
  EXPECT_EQ(info->channels[5].sensitivity, 12500);
  EXPECT_EQ(info->channels[2].calEU, 8);
  // An edit that loses the focus is discarded.
  OpenEditor(kCalLabel, 6);
  for (const char* p = "XX"; *p; ++p) SendMessageA(Editor(), WM_CHAR, *p, 1);
  SetFocus(window);
  Pump(window);
  EXPECT_FALSE(EditorShown());
  EXPECT_STREQ(info->calRows[6].label, "");
  // The editor posts nothing to the owner: only menu values do.
  EXPECT_TRUE(PostedCodes(owner).empty());
}

TEST_F(CalTableFixture, EnterReachesTheLastRowThenWraps) {
  info->channelSlots = 20;  // rows 1 to 20: calibration rows 1 to 20
  Attach();
  info->calRows[20].signalType = 4;  // past the transferred records, set by hand
  SetWindowPos(window, nullptr, 0, 0, 700, 2000, SWP_NOZORDER | SWP_NOMOVE);  // every row shown
  OpenEditor(kCalVU, 19);
  ASSERT_TRUE(EditorShown());
  Type("19", VK_RETURN);
  EXPECT_EQ(info->calTable.selEnd, 20);  // the last row is reached
  ASSERT_TRUE(EditorShown());
  Type("20", VK_RETURN);
  EXPECT_EQ(info->calRows[20].calVU, 20);
  EXPECT_EQ(info->calRows[19].calVU, 19);
  EXPECT_EQ(info->calTable.selEnd, 1);
  EXPECT_TRUE(EditorShown());
  // A next row whose type is OFF is selected but not edited.
  info->calRows[2].signalType = 0;
  Type("1", VK_RETURN);
  EXPECT_EQ(info->calTable.selEnd, 2);
  EXPECT_FALSE(EditorShown());
  // A row below the page is scrolled into view to be edited.
  SetWindowPos(window, nullptr, 0, 0, 700, 200, SWP_NOZORDER | SWP_NOMOVE);
  info->calTable.firstRow = 0;
  OpenEditor(kCalVU, 4);
  for (int r = 4; r < 17; ++r) Type("3", VK_RETURN);
  EXPECT_EQ(info->calTable.selEnd, 17);
  EXPECT_TRUE(EditorShown());
  EXPECT_GE(17, info->calTable.firstRow + 1);
  EXPECT_LE(17, info->calTable.firstRow + info->calTable.perPage);
  EXPECT_EQ(info->calRows[16].calVU, 3);
}

TEST_F(CalTableFixture, SelectionNotifiesTheParentAndMarksRows) {
  Attach();
  SendMessageA(window, WM_SIZE, 0, MAKELPARAM(700, 200));
  PostedCodes(parent);
  Drag(kCalOffsetAD, 4, 2);
  EXPECT_EQ(PostedCodes(parent), (std::vector<int>{10, 11, 12}));
  EXPECT_EQ(info->calTable.selStart, 2);
  EXPECT_EQ(info->calTable.selEnd, 4);
  // The marks stay on rows 2 to 4 when row 2 scrolls out of the window.
  SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), 0);
  EXPECT_EQ(info->calTable.firstRow, 2);
  SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(GetDC(window)), PRF_CLIENT);
  for (int c = 0; c < 10; ++c)
    EXPECT_EQ(RECORDHUBGetChInfo(h, RHCH_CALROW_EXTRA, c), c >= 2 && c <= 4 ? 1 : 0) << c;
  // The thumb clears the selection rows.
  SendMessageA(window, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
  EXPECT_EQ(info->calTable.firstRow, 0);
  EXPECT_EQ(info->calTable.selStart, 0);
}

TEST_F(CalTableFixture, MenuValuesGoToTheSelectionAndNotifyTheOwnerOnce) {
  Attach();
  Drag(kCalVU, 3, 6);
  SendMessageA(window, WM_COMMAND, 2504, 0);  // "  1638 (1/40)"
  for (int r = 1; r <= 8; ++r) EXPECT_EQ(info->calRows[r].calVU, r >= 3 && r <= 6 ? 1638 : info->channels[r].calVU) << r;
  EXPECT_EQ(PostedCodes(owner), std::vector<int>{20});
  SendMessageA(window, WM_COMMAND, 2499, 0);  // not an item of the VU menu
  EXPECT_TRUE(PostedCodes(owner).empty());
  // A row set to OFF through the Type menu can no longer be selected.
  Drag(kCalType, 7, 7);
  SendMessageA(window, WM_COMMAND, 2500, 0);
  EXPECT_EQ(info->calRows[7].signalType, 0);
  Drag(kCalEU, 1, 1);
  Drag(kCalEU, 7, 7);
  EXPECT_EQ(info->calTable.selStart, 1);
  // Rate takes no click.
  Drag(kCalRate, 2, 2);
  EXPECT_EQ(info->calTable.column, kCalEU);
}

TEST_F(CalTableFixture, EditorKeysFollowTheEditingFlag) {
  const bool eventEditing = EventTableEditing().editing;
  Attach();
  OpenEditor(kCalEU, 2);
  ASSERT_TRUE(EditorShown());
  EXPECT_EQ(SendMessageA(Editor(), WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
  // Up and Down are swallowed while editing; Left and Right move in the text.
  MSG msg;
  EXPECT_EQ(SendMessageA(Editor(), WM_KEYDOWN, VK_DOWN, 1), 0);
  SendMessageA(Editor(), WM_KEYDOWN, VK_RIGHT, 1);
  EXPECT_FALSE(PeekMessageA(&msg, window, WM_KEYDOWN, WM_COMMAND, PM_NOREMOVE));
  // Enter clears the flag at once: until the table takes the notification, characters are
  // swallowed and Left goes on to the table.
  SendMessageA(Editor(), WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_FALSE(CalTableEditing().editing);
  SendMessageA(Editor(), WM_CHAR, 'x', 1);
  char text[32] = {};
  GetWindowTextA(Editor(), text, sizeof text);
  EXPECT_STREQ(text, "50");
  SendMessageA(Editor(), WM_KEYDOWN, VK_LEFT, 1);
  ASSERT_TRUE(PeekMessageA(&msg, window, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(LOWORD(msg.wParam), kEditorId);
  EXPECT_EQ(HIWORD(msg.wParam), 10);
  EXPECT_EQ(reinterpret_cast<HWND>(msg.lParam), Editor());
  ASSERT_TRUE(PeekMessageA(&msg, window, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>(VK_LEFT));
  DispatchMessageA(&msg);
  SendMessageA(window, WM_COMMAND, MAKEWPARAM(kEditorId, 10), reinterpret_cast<LPARAM>(Editor()));
  EXPECT_EQ(info->calTable.selEnd, 3);
  EXPECT_TRUE(CalTableEditing().editing);
  // The event table's editor keeps a flag of its own.
  EXPECT_EQ(EventTableEditing().editing, eventEditing);
}

}  // namespace
