#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "menu.h"
#include "pointer.h"

namespace brainwatch {
namespace {

// An InputHost that keeps every call, with the tick, keys and panels a test gives it.
struct Recorder final : InputHost {
  struct Call {
    std::string what;
    int64_t a = 0, b = 0, c = 0, d = 0;
  };
  uint32_t tick = 1000;
  bool shift = false, ctrl = false, captured = false;
  Rect client{0, 0, 600, 400};
  bool panels[kPanels] = {};
  std::map<std::pair<int, intptr_t>, intptr_t> selection;  // (panel, lParam) -> answer
  std::vector<Call> calls;

  uint32_t Tick() override { return tick; }
  bool Shift() override { return shift; }
  bool Ctrl() override { return ctrl; }
  Rect Client() override { return client; }
  bool Captured() override { return captured; }
  void Capture() override { captured = true, calls.push_back({"capture"}); }
  void Release() override { captured = false, calls.push_back({"release"}); }
  void Focus() override { calls.push_back({"focus"}); }
  void Notify(int code) override { calls.push_back({"notify", code}); }
  bool PanelExists(int p) override { return p >= 0 && p < kPanels && panels[p]; }
  intptr_t SendPanel(int p, uint32_t msg, uint32_t wp, intptr_t lp) override {
    calls.push_back({"send", p, msg, wp, lp});
    auto it = selection.find({p, lp});
    return msg == kPanelGetSelection && it != selection.end() ? it->second : 0;
  }
  void PostPanel(int p, uint32_t id) override { calls.push_back({"post", p, id}); }
  void SetShape(Shape s, int index) override { calls.push_back({"shape", int(s), index}); }
  void DrawCursor(int op, bool values) override { calls.push_back({"draw", op, values}); }
  void RedrawCursorLayer() override { calls.push_back({"layer"}); }
  void RedrawLabels() override { calls.push_back({"labels"}); }
  void Rebuild(int level) override { calls.push_back({"rebuild", level}); }
  void RedrawBack() override { calls.push_back({"redrawback"}); }
  void AreaPopup(int x, int y) override { calls.push_back({"popup", x, y}); }

  std::vector<int> Notices() const {
    std::vector<int> v;
    for (const Call& c : calls)
      if (c.what == "notify") v.push_back(int(c.a));
    return v;
  }
  std::vector<Call> Of(const std::string& what) const {
    std::vector<Call> v;
    for (const Call& c : calls)
      if (c.what == what) v.push_back(c);
    return v;
  }
  bool Has(const std::string& what) const { return !Of(what).empty(); }
};

// Three strips over a 500-pixel trace area of 10 s at 200 samples per second.
std::unique_ptr<MonitorState> Page() {
  auto s = std::make_unique<MonitorState>();
  InitState(*s);
  s->channelCount = 3;
  s->traceRect = Rect{0, 0, 499, 343};  // strips 300 high over the margins: near band 25
  s->pageSpanSec = 10;
  s->pageSamples = 2000;
  s->markSlots = 200;
  for (int i = 0; i < 3; ++i) s->channels[i].centreY = 72 + 100 * i;
  return s;
}

uint32_t Pack(int lo, int hi) { return (uint32_t(uint16_t(hi)) << 16) | uint16_t(lo); }

// Press at (x0, y0), move to (x1, y1) 250 ms later, release there.
void Drag(MonitorState& s, Recorder& h, int x0, int y0, int x1, int y1, uint32_t holdMs = 250) {
  LButtonDown(s, h, x0, y0);
  h.tick += holdMs;
  MouseMove(s, h, x1, y1);
  LButtonUp(s, h, x1, y1);
}

TEST(Pointer, EdgeClicksPageAndTakeNoCapture) {
  const struct {
    int x;
    bool shift;
    int code;
  } cases[] = {{1, false, 104}, {1, true, 102}, {598, false, 105}, {598, true, 103}};
  for (const auto& c : cases) {
    auto s = Page();
    Recorder h;
    h.shift = c.shift;
    LButtonDown(*s, h, c.x, 100);
    EXPECT_EQ(h.Notices(), std::vector<int>{c.code}) << c.x;
    EXPECT_FALSE(h.captured);
    EXPECT_EQ(s->cursorPlaced, 0);
    EXPECT_FALSE(h.Has("draw"));
  }
}

TEST(Pointer, EveryCursorModeFromPressToRelease) {
  const struct {
    int mode;
    std::vector<int> codes;
  } cases[] = {{0, {}}, {1, {21, 22, 23}}, {2, {31, 32, 33}}, {3, {41, 42, 43}}, {4, {}}};
  for (const auto& c : cases) {
    auto s = Page();
    s->cursorMode = uint16_t(c.mode);
    Recorder h;
    LButtonDown(*s, h, 400, 180);  // on strip 1
    EXPECT_TRUE(h.captured);
    EXPECT_EQ(s->selChannel, 1) << c.mode;
    EXPECT_EQ(s->menuChannel, 1);
    EXPECT_EQ(s->activeCursorMode, c.mode);
    EXPECT_EQ(s->cursorPos, 1600);  // 400 x 2000 / 500 pixels
    EXPECT_EQ(s->cursorPlaced, c.mode ? 1 : 0);
    h.tick += 250;
    MouseMove(*s, h, 100, 230);
    LButtonUp(*s, h, 100, 230);
    EXPECT_EQ(h.Notices(), c.codes) << c.mode;
    EXPECT_FALSE(h.captured);
    EXPECT_EQ(s->activeCursorMode, 0);
    EXPECT_EQ(s->gesture, 0);
    if (c.mode == 2 || c.mode == 3) {  // dragged leftwards: the area still runs forwards
      EXPECT_EQ(s->cursorPos, 400);
      EXPECT_EQ(s->areaEnd, 1600);
      EXPECT_EQ(s->cursorEndY, 230);
    } else if (c.mode == 1) {
      EXPECT_EQ(s->cursorPos, 400);
      EXPECT_EQ(s->cursorStartX, 100);
      EXPECT_EQ(s->cursorEndX, 100);
    }
    // Erased before the press, drawn after it, erased and drawn again by the move.
    const auto draws = h.Of("draw");
    ASSERT_GE(draws.size(), 2u);
    EXPECT_EQ(draws[0].a, 0);
    EXPECT_EQ(draws[1].a, 1);
  }
}

TEST(Pointer, MovesInTheFirst99MsAreIgnored) {
  auto s = Page();
  s->cursorMode = 1;
  Recorder h;
  LButtonDown(*s, h, 300, 80);
  h.tick += 99;
  MouseMove(*s, h, 200, 80);
  EXPECT_EQ(s->cursorStartX, 300);
  EXPECT_EQ(s->gesture, 0);
  h.tick += 1;  // with gestures off every later move is a cursor drag
  MouseMove(*s, h, 200, 80);
  EXPECT_EQ(s->gesture, 1);
  EXPECT_EQ(s->cursorStartX, 200);
  EXPECT_EQ(h.Notices(), (std::vector<int>{21, 22}));
}

TEST(Pointer, MagnificationDragSetsTheIndexOnRelease) {
  const struct {
    int num, den, dy, index, outNum, outDen;
  } cases[] = {
      {1, 1, 50, 7, 1, 2},     // two steps down from 1/1
      {1, 1, -24, 9, 1, 1},    // less than a step
      {1, 1, -80, 12, 3, 1},   // three steps up
      {1, 10, 300, 1, 1, 10},  // never below 1/10
      {10, 1, -300, 17, 10, 1},
  };
  for (const auto& c : cases) {
    auto s = Page();
    s->gestures = 1;
    s->cursorMode = 0;
    s->magNum = c.num;
    s->magDen = c.den;
    Recorder h;
    LButtonDown(*s, h, 300, 200);
    h.tick += 150;
    MouseMove(*s, h, 300, 206);  // 40 px/s vertically, none sideways
    ASSERT_EQ(s->gesture, 2);
    h.tick += 300;
    MouseMove(*s, h, 301, 200 + c.dy);
    EXPECT_EQ(s->gestureMagIndex, c.index) << c.dy;
    EXPECT_EQ(h.Of("shape").back().a, int(Shape::kMag));
    EXPECT_EQ(h.Of("shape").back().b, c.index);
    LButtonUp(*s, h, 301, 200 + c.dy);
    EXPECT_EQ(s->magNum, c.outNum) << c.dy;
    EXPECT_EQ(s->magDen, c.outDen) << c.dy;
    EXPECT_EQ(h.Notices(), std::vector<int>{11});
    EXPECT_TRUE(h.Has("redrawback"));
    EXPECT_EQ(h.Of("draw").size(), 2u);  // the press's erase and draw: no cursor drag
  }
}

TEST(Pointer, PagingDragStepsOneSecondPerTraceSecond) {
  auto s = Page();
  s->gestures = 1;
  s->cursorMode = 1;
  Recorder h;
  LButtonDown(*s, h, 200, 80);
  h.tick += 150;
  MouseMove(*s, h, 204, 81);  // 26 px/s sideways, flat
  ASSERT_EQ(s->gesture, 10);
  h.tick += 100;
  MouseMove(*s, h, 248, 81);  // 49 pixels of 50 a second: nothing yet
  MouseMove(*s, h, 251, 81);
  MouseMove(*s, h, 400, 81);  // one step per message
  MouseMove(*s, h, 150, 81);
  LButtonUp(*s, h, 150, 81);
  EXPECT_EQ(h.Notices(), (std::vector<int>{21, 102, 102, 103}));
  EXPECT_EQ(s->cursorStartX, 200);  // the cursor stayed where it was pressed
}

TEST(Pointer, NoGestureWithoutTheButton) {
  auto s = Page();
  s->gestures = 1;
  s->cursorMode = 0;
  Recorder h;
  LButtonDown(*s, h, 200, 80);
  LButtonUp(*s, h, 200, 80);  // a click
  h.tick += 150;
  MouseMove(*s, h, 204, 80);  // passing by as fast as a paging drag
  MouseMove(*s, h, 400, 80);
  MouseMove(*s, h, 600, 80);
  EXPECT_EQ(s->gesture, 0);
  EXPECT_TRUE(h.Notices().empty());
}

TEST(Pointer, FlicksPageWhenReleasedWithin400Ms) {
  const struct {
    int dx;
    uint32_t release;
    std::vector<int> codes;
    Shape shape;
  } cases[] = {{30, 300, {100}, Shape::kPrevPage}, {-30, 300, {101}, Shape::kNextPage}, {30, 450, {}, Shape::kPrevPage}};
  for (const auto& c : cases) {
    auto s = Page();
    s->gestures = 1;
    s->cursorMode = 0;
    Recorder h;
    LButtonDown(*s, h, 300, 80);
    h.tick += 150;
    MouseMove(*s, h, 300 + c.dx, 90);  // 200 px/s with vertical movement
    EXPECT_EQ(h.Of("shape").back().a, int(c.shape));
    h.tick = 1000 + c.release;
    MouseMove(*s, h, 300 + c.dx, 90);
    LButtonUp(*s, h, 300 + c.dx, 90);
    EXPECT_EQ(h.Notices(), c.codes) << c.dx << " " << c.release;
  }
}

TEST(Pointer, LabelDragMovesTheStripOnRelease) {
  auto s = Page();
  s->positionAdjust = 1;
  s->lineHeight = 16;
  s->channels[2].labelRect = Rect{3, 256, 40, 272};
  s->channels[2].offsetY = 5;
  Recorder h;
  LButtonDown(*s, h, 10, 260);
  EXPECT_EQ(s->dragChannel, 2);
  EXPECT_EQ(s->channels[2].labelOffsetY, 5);
  EXPECT_FALSE(h.Has("draw"));  // the cursor is left alone
  h.tick += 150;
  MouseMove(*s, h, 10, 300);
  EXPECT_EQ(s->channels[2].labelOffsetY, 8 + 300 - 272);
  EXPECT_EQ(h.Of("shape").back().a, int(Shape::kVertResize));
  LButtonUp(*s, h, 10, 300);
  EXPECT_EQ(s->channels[2].offsetY, 36);
  EXPECT_EQ(s->dragChannel, -1);
  EXPECT_EQ(h.Of("rebuild").at(0).a, 5);
  EXPECT_EQ(h.Notices(), std::vector<int>{13});
  // Without position adjustment the label is no handle.
  s->positionAdjust = 0;
  LButtonDown(*s, h, 10, 260);
  EXPECT_EQ(s->dragChannel, -1);
}

TEST(Pointer, CalibrationScaleDrag) {
  for (bool ctrl : {false, true}) {
    auto s = Page();
    s->showFixScale = 1;
    s->fixScaleFrame = Rect{20, 60, 80, 100};
    s->cursorMode = 1;
    Recorder h;
    h.ctrl = ctrl;
    LButtonDown(*s, h, 30, 70);
    EXPECT_EQ(s->fixScaleDrag, ctrl ? 0 : 1);
    h.tick += 120;
    MouseMove(*s, h, 130, 170);
    LButtonUp(*s, h, 130, 170);
    EXPECT_EQ(s->fixScaleX, ctrl ? 20 : 120);
    EXPECT_EQ(s->fixScaleY, ctrl ? 60 : 160);
    EXPECT_EQ(s->fixScaleDrag, 0);
    // Ctrl puts the point cursor there instead.
    EXPECT_EQ(h.Notices(), ctrl ? (std::vector<int>{21, 22, 23}) : std::vector<int>{});
  }
}

TEST(Pointer, AreaDragEditsTheLinkedPanel) {
  const struct {
    int link, panel;
    uint32_t hold;
    int side;
  } cases[] = {{1, 0, 250, 0}, {1, 0, 500, 0}, {2, 1, 399, 0}, {2, 1, 400, 1}, {3, 2, 500, 1}, {5, 4, 500, 0}};
  for (const auto& c : cases) {
    auto s = Page();
    s->cursorMode = 3;
    s->areaMenuEnabled = 1;
    s->areaMenuCount = 2;
    s->channels[1].panelLink = c.link;
    Recorder h;
    h.panels[c.panel] = true;
    Drag(*s, h, 100, 170, 300, 180, c.hold);
    const auto sends = h.Of("send");
    ASSERT_EQ(sends.size(), 3u) << c.link;
    const uint32_t msgs[3] = {kPanelEditStart, kPanelEditDrag, kPanelEditEnd};
    const int64_t xs[3] = {100, 300, 300};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(sends[i].a, c.panel);
      EXPECT_EQ(sends[i].b, msgs[i]);
      EXPECT_EQ(sends[i].c, Pack(i == 2 ? c.side : 0, 1)) << c.link << " " << c.hold;
      EXPECT_EQ(sends[i].d, xs[i]);
    }
    EXPECT_FALSE(h.Has("popup"));  // the panel edits instead
  }
  // A panel that does not exist gets nothing; a link of 4 edits none.
  auto s = Page();
  s->cursorMode = 3;
  s->areaMenuEnabled = 1;
  s->channels[1].panelLink = 4;
  Recorder h;
  for (bool& p : h.panels) p = true;
  Drag(*s, h, 100, 170, 300, 180);
  EXPECT_FALSE(h.Has("send"));
}

TEST(Pointer, AreaPopupAfterAForwardArea) {
  const struct {
    int count, x1;
    bool popup;
  } cases[] = {{2, 300, true}, {0, 300, false}, {2, 100, false}};
  for (const auto& c : cases) {
    auto s = Page();
    s->cursorMode = 3;
    s->areaMenuCount = uint16_t(c.count);
    Recorder h;
    Drag(*s, h, 100, 170, c.x1, 180);
    EXPECT_EQ(h.Has("popup"), c.popup) << c.count << " " << c.x1;
  }
  auto s = Page();  // away from every strip: no channel, no popup
  s->cursorMode = 3;
  s->areaMenuCount = 2;
  Recorder h;
  Drag(*s, h, 100, 5, 300, 5);
  EXPECT_EQ(s->selChannel, -1);
  EXPECT_FALSE(h.Has("popup"));
}

TEST(Pointer, TimeMarkingFillsAndClearsSlots) {
  auto s = Page();
  s->cursorMode = 4;
  Recorder h;
  Drag(*s, h, 300, 50, 100, 90);  // slots 40 to 120 at y 50
  int marked = 0;
  for (int i = 0; i < kTimeMarks; ++i) marked += s->timeMarks[i] != 0;
  EXPECT_EQ(marked, 81);
  EXPECT_EQ(s->timeMarks[40], 50);
  EXPECT_EQ(s->timeMarks[120], 50);
  EXPECT_EQ(s->timeMarks[121], 0);
  EXPECT_EQ(s->timeMarkMode, 0);
  EXPECT_TRUE(h.Has("layer"));
  h.shift = true;  // Shift unmarks
  LButtonDown(*s, h, 150, 50);
  EXPECT_EQ(s->timeMarkMode, 2);
  h.tick += 250;
  MouseMove(*s, h, 200, 50);
  LButtonUp(*s, h, 200, 50);
  EXPECT_EQ(s->timeMarks[59], 50);
  EXPECT_EQ(s->timeMarks[60], 0);
  EXPECT_EQ(s->timeMarks[80], 0);
  EXPECT_EQ(s->timeMarks[81], 50);
  // Released right of the trace area: the slots stop at the last one in use.
  h.shift = false;
  Drag(*s, h, 450, 70, 590, 70);
  EXPECT_EQ(s->timeMarks[199], 70);
  EXPECT_EQ(s->timeMarks[200], 0);
  // No slots in use (the page was never cleared): nothing marked.
  auto t = Page();
  t->cursorMode = 4;
  t->markSlots = 0;
  Drag(*t, h, 100, 50, 300, 50);
  for (uint16_t w : t->timeMarks) ASSERT_EQ(w, 0);
}

TEST(Pointer, ZeroTraceWidthOrSpanDividesByNothing) {
  auto s = Page();
  s->traceRect = Rect{200, 0, 199, 100};  // no width at all
  s->pageSpanSec = 0;
  s->gestures = 1;
  s->cursorMode = 4;
  Recorder h;
  Drag(*s, h, 100, 50, 300, 50);
  EXPECT_EQ(s->cursorPos, 0);
  s->cursorMode = 2;
  LButtonDown(*s, h, 100, 50);
  h.tick += 150;
  MouseMove(*s, h, 104, 50);  // a paging drag over a page of no seconds
  MouseMove(*s, h, 400, 50);
  LButtonUp(*s, h, 400, 50);
  EXPECT_EQ(s->gesture, 0);
  EXPECT_EQ(h.Notices(), std::vector<int>{31});  // the paging drag paged nothing
}

TEST(Pointer, DoubleClickOpensTheEditorOnlyWhereItCan) {
  auto s = Page();
  Recorder h;
  EXPECT_FALSE(DoubleClick(*s, h, 100, 100));  // annotations off
  s->annotationsOn = 1;
  EXPECT_FALSE(DoubleClick(*s, h, 100, 100));
  EXPECT_EQ(h.Notices(), std::vector<int>{93});
  s->markChannels = 1;
  ASSERT_TRUE(DoubleClick(*s, h, 250, 300));  // a new annotation
  EXPECT_EQ(s->annotEditIndex, -1);
  EXPECT_EQ(s->annotEditPos, 1000);
  EXPECT_EQ(s->annotEditX, 250);
  EXPECT_EQ(s->annotEditY, 300);
  EXPECT_EQ(s->annotEditHeightPct, 75);
  EXPECT_STREQ(s->annotEditText, "");
  // Over an existing annotation its values are taken.
  s->annotationCount = 1;
  Annotation& a = s->annotations[0];
  a.kind = 0xC001;
  a.position = 640;
  a.height = 30;
  a.textX = 160;
  a.textY = 103;
  a.hit = Rect{159, 101, 200, 120};
  std::strcpy(a.text, "snore");
  ASSERT_TRUE(DoubleClick(*s, h, 170, 110));
  EXPECT_EQ(s->annotEditIndex, 0);
  EXPECT_EQ(s->annotEditPos, 640);
  EXPECT_EQ(s->annotEditX, 160);
  EXPECT_EQ(s->annotEditY, 103);
  EXPECT_EQ(s->annotEditHeightPct, 30);
  EXPECT_STREQ(s->annotEditText, "snore");
  // A full table away from every annotation: 94 and no editor.
  s->annotationCount = kAnnotations;
  h.calls.clear();
  EXPECT_FALSE(DoubleClick(*s, h, 400, 300));
  EXPECT_EQ(h.Notices(), std::vector<int>{94});
  // Outside the client area the height stays within 0..100 %, and a client of no height gives 0.
  s->annotationCount = 0;
  ASSERT_TRUE(DoubleClick(*s, h, 10, 900));
  EXPECT_EQ(s->annotEditHeightPct, 100);
  h.client = Rect{0, 0, 600, 0};
  ASSERT_TRUE(DoubleClick(*s, h, 10, 50));
  EXPECT_EQ(s->annotEditHeightPct, 0);
}

TEST(Pointer, EditorPlaceAndNotices) {
  auto s = Page();
  const Rect client{0, 0, 600, 400};
  s->annotEditX = 100;
  s->annotEditY = 200;
  Place p = EditorPlace(*s, client, 16, 7);
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 200);
  EXPECT_EQ(p.w, 499);  // 80 x 7 = 560 would pass the right edge
  EXPECT_EQ(p.h, 20);
  s->annotEditY = 390;  // would reach below the bottom
  s->annotTextLimit = 20;
  p = EditorPlace(*s, client, 16, 7);
  EXPECT_EQ(p.y, 400 - 16 - 5);
  EXPECT_EQ(p.w, 140);
  s->annotTextLimit = 100000;  // the field holds 127
  EXPECT_EQ(EditorPlace(*s, Rect{0, 0, 5000, 400}, 16, 7).w, 127 * 7);

  const struct {
    int index, code, notice;
  } cases[] = {{-1, kEditCommit, 90}, {3, kEditCommit, 92}, {-1, kEditCommitEmpty, 0},
               {3, kEditCommitEmpty, 91}, {3, kEditCancel, 0}, {-1, kEditCancel, 0}};
  for (const auto& c : cases) {
    s->annotEditIndex = c.index;
    EXPECT_EQ(EditorNotice(*s, c.code), c.notice) << c.index << " " << c.code;
  }
}

TEST(Pointer, PanelPressAndDragPlaceTheCursor) {
  auto s = Page();
  s->cursorMode = 2;
  Recorder h;
  h.panels[1] = true;
  h.selection[{1, 0}] = Pack(50, 200);  // element 50 of 200
  PanelNotice(*s, h, 1, 21);
  EXPECT_EQ(s->cursorMode, 1);  // switched to the point cursor
  EXPECT_EQ(h.Notices(), std::vector<int>{10});
  EXPECT_EQ(s->cursorStartX, 125);
  EXPECT_EQ(s->cursorEndX, 125);
  EXPECT_EQ(s->cursorPlaced, 1);
  EXPECT_EQ(s->activeCursorMode, 1);
  h.selection[{1, 0}] = Pack(50, 200);
  h.selection[{1, 1}] = Pack(79, 200);
  PanelNotice(*s, h, 1, 22);
  EXPECT_EQ(s->cursorStartX, 200);  // the end element, one on as the start lies before it
  h.selection[{1, 0}] = Pack(90, 200);
  PanelNotice(*s, h, 1, 22);
  EXPECT_EQ(s->cursorStartX, 197);
  h.selection[{1, 1}] = Pack(79, 0);  // no elements: no cursor
  PanelNotice(*s, h, 1, 22);
  EXPECT_EQ(s->cursorStartX, 197);
  // With the area menu on the mode stays; a missing panel is not asked.
  auto t = Page();
  t->areaMenuEnabled = 1;
  Recorder g;
  PanelNotice(*t, g, 3, 21);
  EXPECT_EQ(t->cursorMode, 2);
  EXPECT_FALSE(g.Has("send"));
}

TEST(Pointer, PanelEditsAreForwarded) {
  const struct {
    int panel, code;
    bool forwarded;
  } cases[] = {{0, 51, true}, {1, 51, true}, {2, 53, true}, {3, 55, true}, {4, 57, true}, {2, 51, false},
               {0, 60, true}, {4, 64, true}, {1, 60, false}, {0, 99, false}, {5, 51, false}};
  for (bool sync : {false, true}) {
    for (const auto& c : cases) {
      auto s = Page();
      s->panelSync = sync;
      Recorder h;
      PanelNotice(*s, h, c.panel, c.code);
      std::vector<int> expect;
      if (c.forwarded) expect.push_back(c.code);
      if (c.forwarded && sync) expect.push_back(13);
      EXPECT_EQ(h.Notices(), expect) << c.panel << " " << c.code;
    }
  }
}

TEST(Pointer, TypedKeysScoreOnlyDuringADrag) {
  auto s = Page();
  s->cursorMode = 3;
  s->areaMenuEnabled = 1;
  s->channels[1].panelLink = 3;  // PLM panel 2
  Recorder h;
  h.panels[2] = true;
  TypedKey(*s, h, 'D');  // no button held
  EXPECT_FALSE(h.Has("post"));
  LButtonDown(*s, h, 100, 170);
  TypedKey(*s, h, 'd');
  ASSERT_EQ(h.Of("post").size(), 1u);
  EXPECT_EQ(h.Of("post")[0].a, 2);
  EXPECT_EQ(h.Of("post")[0].b, 2802);
  EXPECT_EQ(s->activeCursorMode, 0);
  // The key ended the drag's cursor work: the move and release change no cursor.
  h.tick += 300;
  MouseMove(*s, h, 300, 180);
  LButtonUp(*s, h, 300, 180);
  EXPECT_EQ(h.Notices(), std::vector<int>{41});
  EXPECT_EQ(s->cursorEndX, 100);
  // Link 4 (panel 3) changes nothing, not even the drag.
  s->channels[1].panelLink = 4;
  LButtonDown(*s, h, 100, 170);
  TypedKey(*s, h, 'D');
  EXPECT_EQ(s->activeCursorMode, 3);
  EXPECT_EQ(h.Of("post").size(), 1u);
}

TEST(Pointer, ScoredEventMarksThePanelBeforeTheCommand) {
  auto s = Page();
  s->cursorMode = 3;
  s->areaMenuEnabled = 1;
  MonitorChannel& c = s->channels[1];
  c.panelLink = 3;
  c.rate = 200;
  c.pageCopy.assign(2000, 0);
  for (int i = 1000; i < 1100; ++i) c.pageCopy[size_t(i)] = int16_t(i % 2 ? 2000 : -2000);  // a half-second burst
  Recorder h;
  h.panels[2] = true;
  LButtonDown(*s, h, 262, 170);  // sample 1048
  TypedKey(*s, h, 'c');
  const auto sends = h.Of("send");
  ASSERT_EQ(sends.size(), 3u);  // edit start, then both bounds
  EXPECT_EQ(sends[1].b, kPanelSetBound);
  EXPECT_EQ(sends[1].c, Pack(0, 1));
  EXPECT_EQ(sends[2].c, Pack(1, 1));
  EXPECT_EQ(sends[1].d, 242);  // sample 968: the burst and the window before the centre
  EXPECT_EQ(sends[2].d, 282);  // sample 1128: the first quiet window after it
  ASSERT_EQ(h.Of("post").size(), 1u);
  EXPECT_EQ(h.Of("post")[0].b, 2710);
}

// Calibration, rates, sensitivity and magnification of 0 reach the detectors through a
// typed key without a division by zero; nothing is scored for links with a detector.
TEST(Pointer, ZeroCalibrationRateAndSensitivityScoreNothing) {
  for (int link : {1, 2, 3, 5}) {
    for (unsigned ch : {unsigned(' '), unsigned('B'), unsigned('C'), unsigned('M'), unsigned('A'), unsigned('O')}) {
      auto s = Page();
      s->cursorMode = 3;
      s->areaMenuEnabled = 1;
      s->baseRate2 = 0;
      s->pageSamples = 0;
      s->magDen = 0;
      for (int i = 0; i < 3; ++i) {
        MonitorChannel& c = s->channels[i];
        c.panelLink = link;
        c.rate = 0;
        c.calEU = 0;
        c.calVU = 0;
        c.sens = 0;
        c.overlaySpecs[0] = i + 1;  // every respiration role is there
        c.pageCopy.assign(400, int16_t(100 * i));
      }
      Recorder h;
      for (bool& p : h.panels) p = true;
      LButtonDown(*s, h, 300, 170);
      TypedKey(*s, h, ch);
      EXPECT_EQ(s->activeCursorMode, 0);
      // The arousal panel takes its default length at the cursor: no detector, no divisor.
      const bool arousal = link == 2 && (ch == ' ' || ch == 'A');
      EXPECT_EQ(h.Has("post"), arousal) << link << " " << char(ch);
    }
  }
}

}  // namespace
}  // namespace brainwatch
