// The monitor's cursors and overlay items under Wine: the cursor messages and their
// notifications, and what a printed window shows for each cursor mode, the calibration
// scale and the caller's overlay items. The corners and marks that the mouse handling
// leaves in the record are put there directly, as a drag would.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "brainwatch.h"
#include "feed_page.h"
#include "monitor.h"
#include "monitor_testing.h"

namespace {

using namespace bwtest;

// The monitor's record, which the mouse handling fills with corners and marks.
brainwatch::MonitorState& Record(HWND m) {
  return reinterpret_cast<brainwatch::win::Monitor*>(GetWindowLongPtrA(m, 0))->st;
}

const uint32_t kCursor = Rgb(0xFF00FF);  // colour entry 9

// A 1000 x 600 monitor showing one flat channel of a 10-s page at 200 samples per second
// (trace rectangle 0..999 x 0..599: two samples per pixel).
struct Fixture {
  HWND m = nullptr;
  std::vector<int16_t> x;
  explicit Fixture(int16_t level = 0, int channels = 1) : x(2000, level) {
    m = Monitor(1000, 600);
    SendMessageA(m, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    Set(m, BWP_CHCOUNT, 0, channels);
    SendMessageA(m, BWM_SETPAGESPAN, 0, 10);
    SendMessageA(m, BWM_REBUILD, 0, 0);
    Feed();
    Pump();
    g_codes.clear();
  }
  void Feed() {
    PageData page;
    page.epochSec = 0;
    page.pageSpanSec = 10;
    for (int c = 0; c < Get(m, BWP_CHCOUNT); ++c) page.channels.push_back({x.data(), x.size(), 200});
    FeedPage(m, page);
  }
  ~Fixture() {
    DestroyWindow(m);
    Pump();
  }
};

TEST(MonitorCursors, ModeMessagesAndProperty) {
  Fixture f;
  auto& s = Record(f.m);
  for (int mode : {1, 2, 3, 4, 0}) {
    SendMessageA(f.m, BWM_SETCURSORMODE, mode, 0);
    EXPECT_EQ(Get(f.m, BWP_CURSORMODE), mode);
  }
  EXPECT_EQ(Get(f.m, BWP_CURSORPLACED), 1);  // mode 0 leaves the last cursor placed, drawing nothing
  Set(f.m, BWP_CURSORMODE, 0, 1);             // the property clears it and draws nothing
  EXPECT_EQ(Get(f.m, BWP_CURSORPLACED), 0);
  Pump();
  EXPECT_EQ(g_codes, (std::vector<int>(6, BWN_MODECHANGED)));
  // Placed or not, the point message moves only the time cursor.
  SendMessageA(f.m, BWM_SETCURSORPOINT, 1000, 0);
  EXPECT_EQ(s.cursorPos, 1000);
  EXPECT_EQ(s.cursorStartX, 500);
  EXPECT_EQ(s.cursorEndX, 500);
  s.fixScaleDrag = 1;
  SendMessageA(f.m, BWM_SETCURSORMODE, 3, 0);
  SendMessageA(f.m, BWM_SETCURSORPOINT, 40, 0);
  EXPECT_EQ(s.cursorPos, 1000);
  EXPECT_EQ(s.fixScaleDrag, 1);
  SendMessageA(f.m, BWM_SETCURSORMODE, 1, 0);
  SendMessageA(f.m, BWM_SETCURSORPOINT, 40, 0);
  EXPECT_EQ(s.fixScaleDrag, 0);  // the point cursor ends a drag of the scale
  EXPECT_EQ(s.cursorStartX, 20);
}

TEST(MonitorCursors, TimeCursorLineBracketAndValues) {
  Fixture f(409);  // 409 counts of 50/409 units: 50.0 everywhere
  auto& s = Record(f.m);
  Set(f.m, BWP_CHVALUEMODE, 0, 1);
  SendMessageA(f.m, BWM_SETCURSORMODE, 1, 0);
  SendMessageA(f.m, BWM_SETCURSORPOINT, 600, 0);  // x 300
  Picture p = Print(f.m);
  EXPECT_EQ(p.count(kCursor, 300, 3, 301, 596), 593);  // band 1..598, line 3..595
  EXPECT_EQ(p.count(kCursor, 0, 0, 1000, 600), 593);    // values off: nothing else
  // The cursor window: bars at the top and bottom and an end line one second on.
  Set(f.m, BWP_CURSORBRACKET, 0, 1);
  Set(f.m, BWP_BRACKETLENGTH, 0, 200);
  p = Print(f.m);
  EXPECT_EQ(p.count(kCursor, 301, 3, 400, 7), 99 * 4);
  EXPECT_EQ(p.count(kCursor, 301, 592, 400, 596), 99 * 4);
  EXPECT_EQ(p.count(kCursor, 400, 3, 401, 596), 593);
  EXPECT_EQ(s.bracketRects[2].left, 399);
  Set(f.m, BWP_CURSORBRACKET, 0, 0);
  // Values offered and shown: the text stands right of the line, in the box's first pixels.
  Set(f.m, BWP_P50, 0, 1);
  Set(f.m, BWP_CURSORVALUE, 0, 1);
  p = Print(f.m);
  const int cw = s.charWidth, y = s.channels[0].centreY - s.lineHeight / 2;
  ASSERT_GT(cw, 0);
  EXPECT_GT(p.count(kCursor, 304, y, 304 + 10 * cw, y + s.lineHeight), 10);
  EXPECT_EQ(s.drawnStartX, 300);
  EXPECT_EQ(s.drawnEndX, 300 + 10 * cw + 6);
  // Five characters from the right edge the box turns to the left of the line.
  const int x = 1000 - 5 * cw;
  SendMessageA(f.m, BWM_SETCURSORPOINT, x * 2, 0);
  p = Print(f.m);
  EXPECT_GT(p.count(kCursor, x - 10 * cw - 2, y, x - 1, y + s.lineHeight), 10);
  EXPECT_EQ(p.count(kCursor, x + 1, y, 1000, y + s.lineHeight), 0);
  EXPECT_EQ(s.drawnEndX, x);
}

TEST(MonitorCursors, ZoomAndAreaBoxes) {
  Fixture f;
  auto& s = Record(f.m);
  for (int mode : {2, 3}) {
    SendMessageA(f.m, BWM_SETCURSORMODE, mode, 0);
    s.cursorStartX = 600, s.cursorStartY = 400, s.cursorEndX = 200, s.cursorEndY = 100;  // dragged up and left
    const Picture p = Print(f.m);
    EXPECT_EQ(p.count(kCursor, 200, 100, 601, 101), 401) << mode;
    EXPECT_EQ(p.count(kCursor, 200, 400, 601, 401), 401) << mode;
    EXPECT_EQ(p.count(kCursor, 200, 101, 201, 400), 299) << mode;
    EXPECT_EQ(p.count(kCursor, 600, 101, 601, 400), 299) << mode;
    EXPECT_EQ(p.count(kCursor, 201, 101, 600, 400), 0) << mode;
    EXPECT_EQ(s.drawnStartX, 600);
    EXPECT_EQ(s.drawnEndY, 100);
  }
  SendMessageA(f.m, BWM_SETCURSORMODE, 0, 0);
  EXPECT_EQ(Print(f.m).count(kCursor, 0, 0, 1000, 600), 0);
}

TEST(MonitorCursors, TimeMarkingBarsAndShare) {
  Fixture f;
  auto& s = Record(f.m);
  s.markSlots = 7;
  SendMessageA(f.m, BWM_CLEARMARKS, 0, 0);
  EXPECT_EQ(s.markSlots, 200);
  SendMessageA(f.m, BWM_SETCURSORMODE, 4, 0);
  for (int i = 10; i < 30; ++i) s.timeMarks[i] = 120;
  for (int i = 30; i < 50; ++i) s.timeMarks[i] = 180;
  Picture p = Print(f.m);
  EXPECT_EQ(s.markedSlots, 40);
  // Slots 10..29 cover x 49..148, slots 30..49 x 149..248, each 5 rows deep.
  EXPECT_EQ(p.count(kCursor, 49, 118, 149, 123), 100 * 5);
  EXPECT_EQ(p.count(kCursor, 149, 178, 249, 183), 100 * 5);
  EXPECT_EQ(p.count(kCursor, 0, 100, 1000, 200), 100 * 5 + 100 * 5);
  // The share text at the upper right.
  EXPECT_GT(p.count(kCursor, 999 - 13 * s.charWidth, 2, 1000, 30), 20);
  // The bar being dragged while marking.
  s.timeMarkMode = 1;
  s.cursorStartX = 700, s.cursorEndX = 500, s.cursorStartY = 300;
  p = Print(f.m);
  EXPECT_EQ(p.count(kCursor, 500, 298, 700, 303), 200 * 5);
  SendMessageA(f.m, BWM_CLEARMARKS, 0, 0);
  s.timeMarkMode = 0;
  p = Print(f.m);
  EXPECT_EQ(s.markedSlots, 0);
  EXPECT_EQ(p.count(kCursor, 0, 40, 1000, 600), 0);
}

TEST(MonitorCursors, CalibrationScaleOnlyWithAnEegChannel) {
  Fixture f(0, 2);
  auto& s = Record(f.m);
  Set(f.m, BWP_SHOWFIXSCALE, 0, 1);
  SendMessageA(f.m, BWM_SETCURSORMODE, 2, 0);
  s.cursorStartX = s.cursorEndX = 900, s.cursorStartY = s.cursorEndY = 500;
  Picture p = Print(f.m);
  EXPECT_EQ(p.count(kCursor, 0, 0, 800, 400), 0);  // no EEG channel: no scale
  EXPECT_EQ(s.fixScaleFrame.right, 0);
  Set(f.m, BWP_CHTYPE, 1, 4);
  p = Print(f.m);
  // w = 1000 x 500 / 10000 = 50; g from the screen height, 5 of 220 mm, 75 uV at 10 uV/mm.
  const int g = int(int64_t(GetSystemMetrics(SM_CYSCREEN)) * 5 / 220 * 75 * 1000 / 50000);
  EXPECT_EQ(s.fixScaleFrame.left, 20);
  EXPECT_EQ(s.fixScaleFrame.right, 70);
  EXPECT_EQ(s.fixScaleFrame.bottom, 60 + g);
  EXPECT_EQ(p.count(kCursor, 20, 60, 71, 61), 51);
  EXPECT_EQ(p.count(kCursor, 20, 61, 21, 60 + g), g - 1);
  EXPECT_GT(p.count(kCursor, 72, 61, s.fixScaleRect.right, 61 + s.lineHeight), 5);       // "75uV"
  EXPECT_GT(p.count(kCursor, 20, 61 + g, s.fixScaleRect.right, s.fixScaleRect.bottom), 5);  // "0.50sec"
  EXPECT_GE(s.fixScaleRect.bottom, 60 + g + 1);
}

BRAINWATCHOVERLAYITEM Item(uint16_t kind, uint16_t colour, int32_t start, int32_t end, const char* text = "") {
  BRAINWATCHOVERLAYITEM it{};
  it.kind = kind;
  it.colour = colour;
  it.rate = 200;
  it.start = start;
  it.end = end;
  std::strncpy(it.text, text, sizeof it.text - 1);
  return it;
}

TEST(MonitorOverlays, ItemsGoIntoTheTraceLayer) {
  Fixture f;
  const uint32_t red = Rgb(0x0000FF), cyan = Rgb(0xFFFF00);  // entries 4 and 5
  BRAINWATCHOVERLAYITEM items[] = {
      Item(BWOI_SPANFILL, 4, 200, 400),        // x 100..199, y 4..594
      Item(BWOI_TOPBAR, 5, 1000, 1200),        // x 500..599, y 10..14
      Item(BWOI_TRACEFILL, 5, 1990, 2100),     // ends past the page copy: skipped
      Item(BWOI_SPANFILL, 16, 1400, 1600),     // no such colour entry: skipped
      Item(BWOI_LEVELBAR, 5, 1400, 1600, "Apnea,20 s"),
  };
  EXPECT_EQ(SendMessageA(f.m, BWM_DRAWOVERLAYITEMS, 0, reinterpret_cast<LPARAM>(items)), -1);
  Picture p = Print(f.m);
  EXPECT_EQ(p.count(red, 100, 0, 200, 600), 0);  // a count of 0 draws nothing
  items[1].channel = 10;  // the top bar's distance from the edge
  EXPECT_EQ(SendMessageA(f.m, BWM_DRAWOVERLAYITEMS, MAKEWPARAM(5, 1), reinterpret_cast<LPARAM>(items)), -1);
  p = Print(f.m);
  EXPECT_EQ(p.count(red, 100, 4, 200, 595), 100 * 591);  // over the trace, which was drawn first
  EXPECT_EQ(p.count(red, 0, 0, 1000, 600), 100 * 591);
  EXPECT_EQ(p.count(cyan, 500, 10, 600, 15), 500);
  const int y = Record(f.m).channels[0].centreY;
  EXPECT_EQ(p.count(cyan, 700, y - 2, 800, y + 2), 400);                // the level bar
  EXPECT_GT(p.count(cyan, 700, y + 3, 800, y + 3 + 2 * Record(f.m).lineHeight), 20);  // its two lines
  EXPECT_EQ(p.count(cyan, 990, 0, 1000, 600), 0);
  EXPECT_EQ(p.count(cyan, 0, 0, 1000, 600) - 500 - 400, p.count(cyan, 700, y + 3, 800, y + 60));
  // The next page starts from the background again.
  f.Feed();
  EXPECT_EQ(Print(f.m).count(red, 0, 0, 1000, 600), 0);
  // Each call makes and deletes its own pens and brushes; cursors draw with the window's own.
  Set(f.m, BWP_SHOWFIXSCALE, 0, 1);
  Set(f.m, BWP_CHTYPE, 0, 4);
  const int before = GdiObjects();
  for (int i = 0; i < 50; ++i) {
    SendMessageA(f.m, BWM_DRAWOVERLAYITEMS, MAKEWPARAM(5, 1), reinterpret_cast<LPARAM>(items));
    SendMessageA(f.m, BWM_SETCURSORMODE, 1 + i % 4, 0);
    SendMessageA(f.m, BWM_SETCURSORPOINT, 10 * i, 0);
    Print(f.m);
  }
  EXPECT_EQ(GdiObjects(), before);
}

TEST(MonitorOverlays, NothingWithoutATraceLayer) {
  BRAINWATCHGetVersion();
  HWND m = CreateWindowExA(0, BRAINWATCH_CLASS, "EEG Monitor", WS_CHILD, 0, 0, 300, 200, Owner(),
                           reinterpret_cast<HMENU>(1022), nullptr, nullptr);
  const BRAINWATCHOVERLAYITEM item = Item(BWOI_SPANFILL, 4, 0, 100);
  EXPECT_EQ(SendMessageA(m, BWM_DRAWOVERLAYITEMS, 1, reinterpret_cast<LPARAM>(&item)), -1);
  EXPECT_EQ(reinterpret_cast<brainwatch::win::Monitor*>(GetWindowLongPtrA(m, 0))->traceBitmap, nullptr);
  DestroyWindow(m);
}

// The closing message of a page puts on the window what painting would (frame, traces, cursor)
// in one copy: the monitor has nothing left to paint, the event panel it drew over has.
TEST(MonitorCursors, APageIsShownAsPaintingShowsItAndOnlyThePanelsPaintAgain) {
  ShowWindow(Owner(), SW_SHOWNOACTIVATE);
  UpdateWindow(Owner());
  HWND m = Monitor(800, 500, 1 | (2 << 8));  // a sunken frame, 2 pixels wide
  SendMessageA(m, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  Set(m, BWP_CHCOUNT, 0, 2);
  SendMessageA(m, BWM_SETPAGESPAN, 0, 10);
  SendMessageA(m, BWM_REBUILD, 0, 0);
  HWND panel = reinterpret_cast<HWND>(SendMessageA(m, BWM_SHOWPANEL, 0, 0));
  ASSERT_NE(panel, nullptr);
  Pump();
  SendMessageA(m, BWM_SETCURSORMODE, 1, 0);
  SendMessageA(m, BWM_SETCURSORPOINT, 600, 0);
  std::vector<int16_t> x(2000);
  for (size_t i = 0; i < x.size(); ++i) x[i] = int16_t(std::lround(600 * std::sin(double(i) / 30)));
  PageData page;
  page.epochSec = 0;
  page.pageSpanSec = 10;
  page.channels = {{x.data(), x.size(), 200}, {x.data(), x.size(), 200}};
  FeedPage(m, page);
  EXPECT_FALSE(GetUpdateRect(m, nullptr, FALSE));
  EXPECT_TRUE(GetUpdateRect(panel, nullptr, FALSE));
  Pump();
  const Picture shown = OnScreen(m), printed = Print(m, {panel});
  ASSERT_EQ(shown.px.size(), printed.px.size());
  int differ = 0;
  for (int y = 0; y < shown.h; ++y)
    for (int xx = 0; xx < shown.w; ++xx) differ += shown.at(xx, y) != printed.at(xx, y);
  EXPECT_EQ(differ, 0);
  EXPECT_GT(shown.count(kCursor, 0, 0, 800, 500), 400);  // the time cursor's line
  EXPECT_NE(shown.at(0, 250), shown.at(400, 250));        // the frame, not the page's background
  DestroyWindow(m);
  ShowWindow(Owner(), SW_HIDE);
  Pump();
}

TEST(MonitorCursors, MovesEraseWhereTheCursorWas) {
  Fixture f(409);
  auto& s = Record(f.m);
  ShowWindow(Owner(), SW_SHOWNOACTIVATE);
  UpdateWindow(Owner());
  Pump();
  Set(f.m, BWP_CHVALUEMODE, 0, 1);
  Set(f.m, BWP_CURSORBRACKET, 0, 1);
  Set(f.m, BWP_BRACKETLENGTH, 0, 200);
  Set(f.m, BWP_SHOWFIXSCALE, 0, 1);
  Set(f.m, BWP_CHTYPE, 0, 4);
  // The mode message draws with the values; a point message moves the cursor without them.
  SendMessageA(f.m, BWM_SETCURSORMODE, 1, 0);
  SendMessageA(f.m, BWM_SETCURSORPOINT, 600, 0);
  Picture p = OnScreen(f.m);
  EXPECT_EQ(p.count(kCursor, 300, 3, 301, 596), 593);
  EXPECT_EQ(p.count(kCursor, 400, 3, 401, 596), 593);  // the bracket's end line
  const int scale = p.count(kCursor, 0, 0, 200, 200);
  EXPECT_GT(scale, 100);  // the calibration scale at its corner
  SendMessageA(f.m, BWM_SETCURSORPOINT, 1200, 0);
  p = OnScreen(f.m);
  EXPECT_EQ(p.count(kCursor, 300, 0, 600, 600), 0);  // the old line and bracket are gone
  EXPECT_EQ(p.count(kCursor, 600, 3, 601, 596), 593);
  EXPECT_EQ(p.count(kCursor, 700, 3, 701, 596), 593);
  EXPECT_EQ(p.count(kCursor, 0, 0, 200, 200), scale);  // the scale stays
  // A zoom box drawn and moved: the old outline is restored from the trace layer.
  SendMessageA(f.m, BWM_SETCURSORMODE, 2, 0);
  p = OnScreen(f.m);
  // The time cursor's bracket went with the mode; the box stands on the corners it left.
  EXPECT_EQ(p.count(kCursor, 601, 0, 1000, 600), 0);
  EXPECT_EQ(p.count(kCursor, 600, 1, 601, 599), 598);
  s.cursorStartX = 300, s.cursorStartY = 300, s.cursorEndX = 500, s.cursorEndY = 400;
  SendMessageA(f.m, BWM_SETCURSORMODE, 2, 0);
  EXPECT_EQ(OnScreen(f.m).count(kCursor, 300, 300, 501, 301), 201);
  s.cursorEndX = 450, s.cursorEndY = 350;
  SendMessageA(f.m, BWM_SETCURSORMODE, 2, 0);
  p = OnScreen(f.m);
  EXPECT_EQ(p.count(kCursor, 451, 0, 1000, 600), 0);
  EXPECT_EQ(p.count(kCursor, 300, 351, 1000, 600), 0);
  EXPECT_EQ(p.count(kCursor, 300, 300, 451, 301), 151);
  // Setting the mode property erases and leaves nothing placed.
  Set(f.m, BWP_CURSORMODE, 0, 3);
  EXPECT_EQ(OnScreen(f.m).count(kCursor, 0, 0, 1000, 600), 0);
  ShowWindow(Owner(), SW_HIDE);
  Pump();
}

}  // namespace
