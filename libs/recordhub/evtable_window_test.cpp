// The event table window under Wine: manual types selected and relabelled in place, Enter
// going on through the manual types only, and the event file left alone until the table is
// written back.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "eventtable.h"
#include "hub.h"
#include "infofixture.h"
#include "inplace.h"
#include "markledger.h"
#include "recordhub.h"
#include "tabletest.h"

namespace recordhub {
LRESULT CALLBACK EventTableWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
}

using namespace recordhub;
using namespace recordhub::tabletest;

namespace {

constexpr UINT kAttach = EVTBLM_ATTACH, kRefresh = EVTBLM_REFRESH;

std::string Local(const char* name) {
  char dir[MAX_PATH];
  GetCurrentDirectoryA(sizeof dir, dir);
  return std::string(dir) + "\\" + name;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct EventTableFixture : test::InfoFixture {
  HWND parent = nullptr, window = nullptr;

  void SetUp() override {
    RegisterTableClass("RHTESTEVTABLE", EventTableWindowProc);
    InfoFixture::SetUp();
    if (HasFatalFailure()) return;
    parent = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 420, 320, nullptr, nullptr, nullptr, nullptr);
    window = CreateWindowExA(0, "RHTESTEVTABLE", "", WS_CHILD | WS_VISIBLE | 0x100, 0, 0, 400, 300, parent,
                             reinterpret_cast<HMENU>(1275), GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    if (window) DestroyWindow(window);
    DestroyWindow(parent);
    if (h) RECORDHUBClosePSGFile(h);
    InfoFixture::TearDown();
  }
  // Rows: 1 manual, 2 not, 3 manual, 4 not, 5 manual (the last row).
  void FillTypes(const std::vector<int32_t>& codes = {0x1001, 0x0005, 0x1002, 0x0007, 0x1003}) {
    info->eventTypes.clear();
    for (int32_t code : codes) {
      EventType t{};
      t.code = code;
      std::snprintf(t.label, sizeof t.label, "T%X", static_cast<unsigned>(code));
      info->eventTypes.push_back(t);
    }
  }
  void Attach() {
    SendMessageA(window, kAttach, reinterpret_cast<WPARAM>(h), reinterpret_cast<LPARAM>(parent));
    SendMessageA(window, kRefresh, 0, 0);
  }
  LPARAM CellPoint(int column, int row) const {
    RECT rc;
    GetClientRect(window, &rc);
    const TableView& v = info->eventTable;
    const RowGeometry g{1, rc.bottom - 1, v.rowHeight, v.perPage};
    const Span s = EventColumnSpan(column, 1, rc.right - 1);
    const int i = row - v.firstRow - 1;
    return MAKELPARAM((s.left + s.right) / 2, (g.RowTop(i) + g.RowBottom(i)) / 2);
  }
  void Click(int row, UINT extra = 0) {
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(1, row));
    SendMessageA(window, WM_LBUTTONUP, 0, CellPoint(1, row));
    if (extra) SendMessageA(window, extra, MK_LBUTTON, CellPoint(1, row));
  }
  HWND Editor() const { return info->eventTable.editor; }
  bool EditorShown() const { return Editor() && (GetWindowLongA(Editor(), GWL_STYLE) & WS_VISIBLE); }
  void Type(const char* text, WPARAM endKey) {
    for (const char* p = text; *p; ++p) SendMessageA(Editor(), WM_CHAR, static_cast<unsigned char>(*p), 1);
    SendMessageA(Editor(), WM_KEYDOWN, endKey, 1);
    Pump(window);
  }
};

TEST_F(EventTableFixture, OnlyManualTypesAreSelectedAndEdited) {
  FillTypes();
  Attach();
  const TableView& v = info->eventTable;
  EXPECT_EQ(v.perPage, 5);  // three to five types fill the whole height
  EXPECT_GT(v.rowHeight, 6);
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(GetDlgCtrlID(Editor()), kEditorId);
  Click(2);
  EXPECT_EQ(v.selStart, 0);  // EVENT0005 is no manual type
  Click(3);
  EXPECT_EQ(v.column, 1);
  EXPECT_EQ(v.selStart, 3);
  // The code column is no hit.
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(0, 1));
  SendMessageA(window, WM_LBUTTONUP, 0, CellPoint(0, 1));
  EXPECT_EQ(v.selStart, 3);
  // Dragging from row 5 up to row 1 over the rows between keeps the row it began on.
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(1, 5));
  SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, CellPoint(1, 3));
  SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, CellPoint(1, 1));
  SendMessageA(window, WM_LBUTTONUP, 0, CellPoint(1, 1));
  EXPECT_EQ(v.selStart, 1);
  EXPECT_EQ(v.selEnd, 5);
  // A double click on a non-manual type opens nothing.
  Click(2, WM_LBUTTONDBLCLK);
  EXPECT_FALSE(EditorShown());
  Click(1, WM_LBUTTONDBLCLK);
  ASSERT_TRUE(EditorShown());
  EXPECT_TRUE(EventTableEditing().editing);
  char text[64] = {};
  GetWindowTextA(Editor(), text, sizeof text);
  EXPECT_STREQ(text, "T1001");
  EXPECT_EQ(SendMessageA(Editor(), EM_GETLIMITTEXT, 0, 0), 30);
  // Enter takes the label and goes on to the next manual type, passing row 2.
  Type("Snore", VK_RETURN);
  EXPECT_STREQ(info->eventTypes[0].label, "Snore");
  EXPECT_EQ(v.selEnd, 3);
  ASSERT_TRUE(EditorShown());
  Type("Leg", VK_RETURN);
  EXPECT_STREQ(info->eventTypes[2].label, "Leg");
  EXPECT_EQ(v.selEnd, 5);  // the last row is reached
  Type("Cough", VK_RETURN);
  EXPECT_STREQ(info->eventTypes[4].label, "Cough");
  EXPECT_EQ(v.selEnd, 1);  // then back round
  Type("Lost", VK_TAB);
  EXPECT_STREQ(info->eventTypes[0].label, "Snore");
  EXPECT_FALSE(EditorShown());
  EXPECT_FALSE(EventTableEditing().editing);
  EXPECT_STREQ(info->eventTypes[1].label, "T5");
}

TEST_F(EventTableFixture, WithoutTypesOrInstanceNothingHappens) {
  Click(1, WM_LBUTTONDBLCLK);
  SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(GetDC(window)), PRF_CLIENT);
  Attach();  // no recording: no event types
  EXPECT_EQ(info->eventTable.perPage, 0);
  Click(1, WM_LBUTTONDBLCLK);
  EXPECT_EQ(info->eventTable.selStart, 0);
  SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(GetDC(window)), PRF_CLIENT);
  // Enter with no manual type anywhere stops without opening the editor.
  FillTypes({0x0001, 0x0002});
  SendMessageA(window, kRefresh, 0, 0);
  info->eventTable.column = 1;
  info->eventTable.selStart = info->eventTable.selEnd = 1;
  SendMessageA(window, WM_COMMAND, MAKEWPARAM(kEditorId, 10), 0);
  EXPECT_FALSE(EditorShown());
  EXPECT_STREQ(info->eventTypes[0].label, "T1");
}

TEST_F(EventTableFixture, ScrollingKeepsTheSelection) {
  std::vector<int32_t> codes;
  for (int i = 0; i < 60; ++i) codes.push_back(0x1000 + i);
  FillTypes(codes);
  Attach();
  const TableView& v = info->eventTable;
  ASSERT_LT(v.perPage, 60);
  int lo = -1, hi = -1;
  GetScrollRange(window, SB_VERT, &lo, &hi);
  EXPECT_EQ(hi, 60 - v.perPage);
  Click(2);
  SendMessageA(window, WM_VSCROLL, SB_LINEDOWN, 0);
  SendMessageA(window, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(v.firstRow, 2);
  EXPECT_EQ(v.selStart, 2);
  SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(GetDC(window)), PRF_CLIENT);
  SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120 * 100)), 0);
  EXPECT_EQ(v.firstRow, 2);  // beyond the range: nothing
  SendMessageA(window, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, hi), 0);
  EXPECT_EQ(v.firstRow, hi);
  EXPECT_EQ(v.selStart, 0);
  // Enter on the last row of a long table goes round to row 1 and scrolls it into view.
  Click(60, WM_LBUTTONDBLCLK);
  ASSERT_TRUE(EditorShown());
  Type("Last", VK_RETURN);
  EXPECT_EQ(v.selEnd, 1);
  EXPECT_EQ(v.firstRow, 0);
  EXPECT_TRUE(EditorShown());
}

#ifdef RECORDHUB_SHORT_NIGHT
TEST_F(EventTableFixture, RelabelLeavesTheEventFileUntilWrittenBack) {
  if (GetFileAttributesA(RECORDHUB_SHORT_NIGHT) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no short night";
  const std::string dat = Local("rh_evtable.DAT"), ref = Local("rh_evtable.REF");
  ASSERT_TRUE(CopyFileA(RECORDHUB_SHORT_NIGHT, dat.c_str(), FALSE));
  HMARKLEDGER empty = MARKLEDGERCreateInfo(16);
  ASSERT_EQ(MARKLEDGERSaveEventFile(empty, ref.c_str()), 0);
  MARKLEDGERDeleteInfo(empty);
  RECORDHUBSetInfo(h, RHINFO_CHANNEL_SLOTS, 0, 128);
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, dat.c_str()), 1);
  // A manual type of the recording's table and one manual event of it in the list.
  EventType manual{};
  manual.code = 0x1008;
  std::snprintf(manual.label, sizeof manual.label, "Arousal M");
  info->eventTypes.push_back(manual);
  const int32_t row = static_cast<int32_t>(info->eventTypes.size());
  RECORDHUBAddManualEvent(h, 0x1008, 2000);
  auto list = static_cast<HMARKLEDGER>(RECORDHUBGetEventLogHandle(h));
  ASSERT_EQ(MARKLEDGERGetEventLogCount(list), 1);
  const std::string before = FileBytes(ref);
  ASSERT_FALSE(before.empty());

  Attach();
  SendMessageA(window, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, row), 0);
  Click(row, WM_LBUTTONDBLCLK);
  ASSERT_TRUE(EditorShown());
  Type("Arousal N", VK_TAB);  // discarded
  EXPECT_STREQ(info->eventTypes[row - 1].label, "Arousal M");
  Click(row, WM_LBUTTONDBLCLK);
  Type("Arousal N", VK_RETURN);
  EXPECT_STREQ(info->eventTypes[row - 1].label, "Arousal N");
  char text[128] = {};
  MARKLEDGERGetEventItemText(list, 0, MLITEM_TEXT, text);
  EXPECT_STREQ(text, "Arousal N");
  EXPECT_EQ(FileBytes(ref), before);  // the event file is untouched

  RECORDHUBUpdateEventTableInfo(h, RECORDHUBGetInfo(h, RHINFO_SECTION, 0));
  EXPECT_NE(FileBytes(ref), before);
  HMARKLEDGER saved = MARKLEDGERCreateInfo(16);
  ASSERT_EQ(MARKLEDGERLoadEventFile(saved, ref.c_str()), 1);
  MARKLEDGERGetEventItemText(saved, 0, MLITEM_TEXT, text);
  EXPECT_STREQ(text, "Arousal N");
  MARKLEDGERDeleteInfo(saved);
  RECORDHUBClosePSGFile(h);
  DeleteFileA(dat.c_str());
  DeleteFileA(ref.c_str());
}
#endif

}  // namespace
