#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "brainwatch.h"
#include "overlays.h"

namespace brainwatch {

// Rectangles compared and printed by their four edges (found by argument lookup).
static bool operator==(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static std::ostream& operator<<(std::ostream& o, const Rect& r) {
  return o << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace {

static_assert(sizeof(BRAINWATCHOVERLAYITEM) == kOverlayItemBytes);

// A 10-s page at 200 samples per second over 1000 pixels, 16-pixel lines of 8-pixel characters.
std::unique_ptr<MonitorState> Page() {
  auto s = std::make_unique<MonitorState>();
  InitState(*s);
  s->traceRect = Rect{50, 10, 1049, 409};
  s->baseRate2 = 200;
  s->pageSpanSec = 10;
  s->pageSamples = 2000;
  s->lineHeight = 16;
  s->charWidth = 8;
  return s;
}


TEST(Overlays, SampleAndXRoundTrip) {
  auto s = Page();
  // Two samples per pixel: every pixel of the trace maps to a sample that maps back to it.
  for (int x = s->traceRect.left; x <= s->traceRect.right; ++x) ASSERT_EQ(XOfSample(*s, SampleAtX(*s, x)), x) << x;
  for (int i = 0; i < 2000; ++i) {
    const int back = SampleAtX(*s, XOfSample(*s, i));
    ASSERT_LE(back, i);
    ASSERT_GT(back, i - 2);
  }
}

TEST(Overlays, FreeBandBetweenShownPanels) {
  auto s = Page();
  bool shown[kPanels] = {};
  EXPECT_EQ(FreeBand(*s, shown).top, 11);
  EXPECT_EQ(FreeBand(*s, shown).bottom, 408);
  s->panels[0].panelTop = 2, s->panels[0].panelHeight = 30;   // at 0 %: the band starts below it
  s->panels[1].panelTop = 2, s->panels[1].panelHeight = 20;   // higher up still: no change
  s->panels[2].panelTop = 380, s->panels[2].panelHeight = 20; // at 94 %: the band ends above it
  shown[0] = shown[1] = shown[2] = true;
  const Band b = FreeBand(*s, shown);
  EXPECT_EQ(b.top, 33);
  EXPECT_EQ(b.bottom, 379);
  shown[2] = false;  // a hidden panel takes no room
  EXPECT_EQ(FreeBand(*s, shown).bottom, 408);
}

TEST(Overlays, ValueBoxSwitchesSideAtTenCharacters) {
  const struct {
    int x, left, right;
  } cases[] = {
      {500, 500, 586},       // plenty of room: right of the line
      {1000 - 5 * 8, 874, 960},  // five characters from the edge: left of it
      {1000 - 80, 834, 920},     // exactly ten: still left
      {1000 - 81, 919, 1005},    // one pixel more: right
  };
  for (const auto& c : cases) {
    const Span box = ValueBox(c.x, 1000, 8);
    EXPECT_EQ(box.left, c.left) << c.x;
    EXPECT_EQ(box.right, c.right) << c.x;
  }
}

TEST(Overlays, TimeCursorBracket) {
  auto s = Page();
  const Band band{11, 408};
  s->cursorPos = 400;
  s->cursorStartX = XOfSample(*s, 400);  // 250
  EXPECT_FALSE(TimeCursorBracket(*s, band).shown);
  s->cursorBracket = 1;
  EXPECT_FALSE(TimeCursorBracket(*s, band).shown);  // no length
  s->bracketLength = 200;                           // one second: 100 pixels
  const Bracket b = TimeCursorBracket(*s, band);
  ASSERT_TRUE(b.shown);
  EXPECT_EQ(b.bars[0], (Rect{250, 13, 350, 17}));
  EXPECT_EQ(b.bars[1], (Rect{250, 402, 350, 406}));
  EXPECT_EQ(b.bars[2], (Rect{350, 13, 351, 406}));
  EXPECT_EQ(b.keep[2], (Rect{349, 12, 352, 407}));
  s->pageSpanSec = 0;  // no samples to place the end with
  EXPECT_FALSE(TimeCursorBracket(*s, band).shown);
}

TEST(Overlays, CursorValueTexts) {
  auto s = Page();
  s->channelCount = 5;
  for (int i = 0; i < 5; ++i) {
    MonitorChannel& c = s->channels[i];
    c.valueMode = 1;
    c.rate = 100;  // half the page rate
    c.pageCopy.assign(1000, int16_t(0));
    c.calEU = 50, c.calVU = 400;
    c.centreY = 100 + 50 * i;
  }
  s->cursorPos = 500;  // copy index 250
  s->channels[0].pageCopy[250] = 40;     // 5.00
  s->channels[1].pageCopy[250] = 32767;  // OVER
  s->channels[1].offsetY = 7;
  s->channels[2].pageCopy[250] = 200;    // 25.0 with the value offset term 2 x 3 / 4 = 1.5
  s->channels[2].valueOffset = 2, s->channels[2].valueOffsetScale = 3, s->channels[2].valueOffsetDivisor = 4;
  s->channels[2].offsetAD = 0, s->channels[2].offsetCal = -2;
  s->channels[3].valueMode = 0x10;       // only a segment mode: no text
  s->channels[4].calVU = 0;              // no calibration to divide by
  const auto lines = CursorValueLines(*s);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "5.00");
  EXPECT_EQ(lines[0].y, 100 - 8);
  EXPECT_EQ(lines[1].text, "OVER");
  EXPECT_EQ(lines[1].y, 150 + 7 - 8);
  EXPECT_EQ(lines[2].text, "24.5");
  s->cursorPos = 2000;  // index 1000: past every copy
  EXPECT_TRUE(CursorValueLines(*s).empty());
  s->cursorPos = 500;
  s->baseRate2 = 0;
  EXPECT_TRUE(CursorValueLines(*s).empty());
}

TEST(Overlays, TimeMarksBarsShareAndClamp) {
  auto s = Page();
  s->pageSpanSec = 10;
  ClearTimeMarks(*s);
  ASSERT_EQ(s->markSlots, 200);
  // Two adjacent runs at different heights: 40 of 200 slots, two bars.
  for (int i = 10; i < 30; ++i) s->timeMarks[i] = 120;
  for (int i = 30; i < 50; ++i) s->timeMarks[i] = 180;
  int32_t marked = 0;
  const auto bars = TimeMarkBars(*s, &marked);
  EXPECT_EQ(marked, 40);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0], (Rect{50 + 999 * 10 / 200, 118, 50 + 999 * 30 / 200, 123}));
  EXPECT_EQ(bars[1], (Rect{50 + 999 * 30 / 200, 178, 50 + 999 * 50 / 200, 183}));
  EXPECT_EQ(TimeShareText(s->timeMarks, s->markSlots), "%TIME=20%");
  // A drag from left of the trace to far right of it marks every slot, and no more.
  s->timeMarks[200] = 0;
  FillTimeMarks(*s, 3000, 0, 77);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(s->timeMarks[i], 77) << i;
  EXPECT_EQ(s->timeMarks[200], 0);
  // Erasing the middle second.
  FillTimeMarks(*s, 150, 249, 0);
  EXPECT_EQ(s->timeMarks[19], 77);
  EXPECT_EQ(s->timeMarks[20], 0);
  EXPECT_EQ(s->timeMarks[39], 0);
  EXPECT_EQ(s->timeMarks[40], 77);
  // A span that would need more slots than the table holds uses the table.
  s->pageSpanSec = 1000;
  ClearTimeMarks(*s);
  EXPECT_EQ(s->markSlots, kTimeMarks);
  s->markSlots = 50000;  // whatever the count says, the table bounds the slots read and written
  EXPECT_EQ(UsedMarkSlots(*s), kTimeMarks);
  FillTimeMarks(*s, 0, 5000, 9);
  EXPECT_EQ(s->timeMarks[kTimeMarks - 1], 9);
  s->markSlots = 0;  // no slots: nothing to mark, a share of 0
  FillTimeMarks(*s, 0, 5000, 1);
  EXPECT_TRUE(TimeMarkBars(*s, &marked).empty());
}

TEST(Overlays, TimeShareOriginBelowPanelOne) {
  auto s = Page();
  EXPECT_EQ(TimeShareOrigin(*s, false).x, 1049 - 13 * 8);
  EXPECT_EQ(TimeShareOrigin(*s, false).y, 12);
  s->panels[1].heightPercent = 6;
  EXPECT_EQ(TimeShareOrigin(*s, true).y, 12 + 6 * 409 / 100 + 1);
}

TEST(Overlays, CalibrationScaleFrameAndCover) {
  auto s = Page();
  s->channelCount = 2;
  FixScale f;
  EXPECT_FALSE(PlaceFixScale(*s, 1024, f));  // no EEG channel
  s->channels[1].signalType = 4;
  s->channels[1].sens = 10000;
  ASSERT_TRUE(PlaceFixScale(*s, 1024, f));
  EXPECT_EQ(f.frame, (Rect{20, 60, 20 + 50, 60 + 34}));
  EXPECT_EQ(f.amp, "75uV");
  EXPECT_EQ(f.time, "0.50sec");
  // The amplitude text's 30 pixels right of the frame, the time text 14 high below it.
  EXPECT_EQ(FixScaleCover(*s, f.frame, 30, 40, 14), (Rect{20, 60, 104, 94 + 16}));
  // A frame lower than a line: the bottom reaches a line below the top first.
  EXPECT_EQ(FixScaleCover(*s, Rect{20, 60, 70, 65}, 30, 90, 14), (Rect{20, 60, 112, 60 + 16 + 2 + 16}));
  for (auto zero : {&MonitorState::crtHeightMm, &MonitorState::pageSpanSec, &MonitorState::magDen}) {
    auto t = Page();
    t->channelCount = 1;
    t->channels[0].signalType = 4;
    (*t).*zero = 0;
    EXPECT_FALSE(PlaceFixScale(*t, 1024, f));
  }
  s->magDen = 0;  // a mark channel takes no magnification, so has nothing to divide by
  s->channels[1].isMark = 1;
  EXPECT_TRUE(PlaceFixScale(*s, 1024, f));
  // Sizes far beyond any device stay within the drawing's coordinates.
  s->fixScaleAmpUv = INT32_MAX, s->calSizeMm = INT32_MAX, s->fixScaleTimeMs = INT32_MAX, s->fixScaleX = INT32_MAX;
  s->channels[1].sens = 1;
  ASSERT_TRUE(PlaceFixScale(*s, 1024, f));
  EXPECT_EQ(f.frame.bottom, 1 << 24);
  EXPECT_EQ(f.frame.right, 1 << 24);
  s->channels[1].sens = 0;
  EXPECT_FALSE(PlaceFixScale(*s, 1024, f));
}

BRAINWATCHOVERLAYITEM Item(uint16_t kind, int32_t channel, int32_t start, int32_t end, const char* text = "") {
  BRAINWATCHOVERLAYITEM it{};
  it.kind = kind;
  it.colour = 4;
  it.channel = channel;
  it.rate = 100;
  it.start = start;
  it.end = end;
  std::strncpy(it.text, text, sizeof it.text);
  return it;
}

TEST(Overlays, ItemsReadWithinTheirBytes) {
  BRAINWATCHOVERLAYITEM raw[2] = {Item(11, 0, 200, 400), Item(1, 2, 0, 100)};
  raw[0].colour = 7, raw[0].lineStyle = 2;
  std::memset(raw[1].text, 'A', sizeof raw[1].text);  // no terminator in its field
  const auto items = ReadOverlayItems(raw, 2);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].kind, 11);
  EXPECT_EQ(items[0].colour, 7);
  EXPECT_EQ(items[0].lineStyle, 2);
  EXPECT_EQ(items[0].start, 200);
  EXPECT_EQ(items[0].end, 400);
  EXPECT_EQ(items[1].channel, 2);
  EXPECT_EQ(std::strlen(items[1].text), 128u);
  EXPECT_TRUE(ReadOverlayItems(nullptr, 3).empty());
}

TEST(Overlays, ItemShapes) {
  auto s = Page();
  s->channelCount = 3;
  MonitorChannel& c = s->channels[1];
  c.centreY = 200, c.offsetY = 4, c.levelShift = -2, c.scale = 0.5f;
  c.pageCopy.assign(1000, int16_t(0));  // 100 per second over the 10-s page
  c.pageCopy[100] = -20, c.pageCopy[150] = 60;
  s->channels[2].shown = 0;
  const struct {
    BRAINWATCHOVERLAYITEM item;
    OverlayShape::Kind draw;
    Rect r;
    int32_t base;
  } cases[] = {
      {Item(1, 1, 200, 400), OverlayShape::kFill, {150, 200, 250, 204}, 204},
      // samples 100..199 of the copy swing from -20 to 60: y 202 - 30 to 202 + 10
      {Item(2, 1, 200, 400), OverlayShape::kOutline, {150, 172, 250, 212}, 212},
      {Item(3, 1, 200, 400), OverlayShape::kFill, {150, 172, 250, 212}, 212},
      {Item(2, 1, 1990, 2000), OverlayShape::kNone, {}, 0},  // ends past the copy: skipped
      {Item(10, 0, 0, 2000), OverlayShape::kOutline, {50, 14, 1050, 405}, 0},
      {Item(11, 0, 1000, 1500), OverlayShape::kFill, {550, 14, 800, 405}, 0},
      {Item(98, 6, 0, 1000), OverlayShape::kFill, {50, 16, 550, 21}, 0},
      {Item(99, 6, 0, 1000), OverlayShape::kFill, {50, 398, 550, 403}, 0},
      {Item(98, INT32_MAX, 0, INT32_MAX), OverlayShape::kFill, {50, 10 + (1 << 24), 1 << 24, 15 + (1 << 24)}, 0},
      {Item(5, 1, 0, 1000), OverlayShape::kNone, {}, 0},   // an unknown kind
      {Item(1, 2, 0, 1000), OverlayShape::kNone, {}, 0},   // channel not shown
      {Item(1, 3, 0, 1000), OverlayShape::kNone, {}, 0},   // beyond the channels in use
      {Item(1, -1, 0, 1000), OverlayShape::kNone, {}, 0},
  };
  for (const auto& k : cases) {
    const auto items = ReadOverlayItems(&k.item, 1);
    const OverlayShape shape = PlaceOverlayItem(*s, items[0], false);
    EXPECT_EQ(shape.draw, k.draw) << k.item.kind << " " << k.item.channel;
    if (k.draw == OverlayShape::kNone) continue;
    EXPECT_EQ(shape.r, k.r) << k.item.kind;
    if (k.base) {
      EXPECT_EQ(shape.textBase, k.base) << k.item.kind;
    }
  }
  // Colour entries above 15 and a colourless channel are skipped.
  auto item = ReadOverlayItems(&cases[0].item, 1)[0];
  item.colour = 16;
  EXPECT_EQ(PlaceOverlayItem(*s, item, false).draw, OverlayShape::kNone);
  item.colour = 15;
  c.colorIndex = 0;
  EXPECT_EQ(PlaceOverlayItem(*s, item, false).draw, OverlayShape::kNone);
  c.colorIndex = 1;
  // No page samples to place the item with.
  s->pageSamples = 0;
  EXPECT_EQ(PlaceOverlayItem(*s, item, false).draw, OverlayShape::kNone);
}

TEST(Overlays, ItemTextLines) {
  auto s = Page();
  s->channelCount = 1;
  s->channels[0].centreY = 100;
  const BRAINWATCHOVERLAYITEM raw[3] = {Item(1, 0, 0, 200, "Apnea,12.5 s,,end"), Item(11, 0, 0, 200, "span"),
                                        Item(1, 0, 0, 200, "")};
  const auto items = ReadOverlayItems(raw, 3);
  EXPECT_EQ(PlaceOverlayItem(*s, items[0], true).lines, (std::vector<std::string>{"Apnea", "12.5 s", "", "end"}));
  EXPECT_TRUE(PlaceOverlayItem(*s, items[0], false).lines.empty());  // texts not asked for
  EXPECT_TRUE(PlaceOverlayItem(*s, items[1], true).lines.empty());   // full-height kinds carry none
  EXPECT_TRUE(PlaceOverlayItem(*s, items[2], true).lines.empty());
  s->channels[0].centreY = -2;  // text base 0: no text
  EXPECT_TRUE(PlaceOverlayItem(*s, items[0], true).lines.empty());
}

}  // namespace
}  // namespace brainwatch
