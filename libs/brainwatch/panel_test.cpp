/*
 * Exercises the panel functions on plain records, with no window or message loop. Tests that need
 * a whole state take one from Fresh, fill a panel's array through SetPanelEvents or Load, mark
 * elements with Select, and then check what a command answers and what it leaves in the array and
 * the edited flag. The array comes first, because its length follows from the page span and the
 * step. Codes are read as two bytes: the high one is the class, the low one the subtype, so 0x0201
 * is class 2, subtype 1. Tables that change the array build a new state per row, so no row sees
 * the edits of another.
 */
#include "panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>

namespace brainwatch {
namespace {

// The state lives on the heap and belongs to the caller. The span is written after InitState so
// that the requested value stands whatever InitState puts there. With 30 seconds, a step of 200 ms
// gives 150 elements and a step of 1000 ms gives 30.
std::unique_ptr<MonitorState> Fresh(int32_t spanSec = 30) {
  auto s = std::make_unique<MonitorState>();
  InitState(*s);
  s->pageSpanSec = spanSec;
  return s;
}

// A panel whose array holds `codes` (page span chosen so that the count matches).
void Load(MonitorState& s, int panel, const std::vector<uint16_t>& codes, int32_t stepMs = 1000) {
  // SetPanelEvents works the count out again from the span, so codes times step must come to whole
  // seconds. Ten codes at 200 ms give 2 s and then 10 elements; seven would give 1 s and only 5,
  // and the assertion below would fail. That assertion leaves Load alone, not the test that called
  // it.
  s.pageSpanSec = int32_t(codes.size()) * stepMs / 1000;
  ASSERT_EQ(SetPanelEvents(s, panel, stepMs, codes.data(), codes.size()), int32_t(codes.size()));
}

// Puts a selection in place directly, without tracking, so the ends are stored as given: b is
// inclusive and may lie before a or past the array.
void Select(MonitorPanel& p, int32_t a, int32_t b) {
  p.selectionKind = 0;
  p.selStart = a;
  p.selEnd = b;
}

// Lists the top level only. A submenu contributes its own id and its items are not visited, which
// is why the short respiratory menu reads 2500, 0, 0.
std::vector<int> Ids(const std::vector<MenuEntry>& m) {
  std::vector<int> ids;
  for (const MenuEntry& e : m) ids.push_back(e.separator ? -1 : e.id);
  return ids;
}

// 30 s x 1000 / 200 ms makes 150 elements, the size of the caller's array.
TEST(PanelEvents, SetCountsTheStepsOfThePageAndReadsOnlyWhatIsGiven) {
  auto s = Fresh(30);
  std::vector<uint16_t> codes(150);
  // Rising values 1 to 150 make each element show which source index it came from.
  std::iota(codes.begin(), codes.end(), uint16_t(1));
  EXPECT_EQ(SetPanelEvents(*s, 0, 200, codes.data(), codes.size()), 150);
  EXPECT_EQ(s->panels[0].events, codes);
  // A short caller array: the codes it has, zeros after them.
  EXPECT_EQ(SetPanelEvents(*s, 1, 200, codes.data(), 10), 150);
  // Index 9 holds the last of the ten codes offered; index 10 is the first that must be filled
  // with zero although the source vector goes on.
  EXPECT_EQ(s->panels[1].events[9], 10);
  EXPECT_EQ(s->panels[1].events[10], 0);
  // No array: the count is made, the answer is 0.
  EXPECT_EQ(SetPanelEvents(*s, 5, 1000, nullptr, 0), 0);
  // The answer of 0 does not mean a refusal here: the array was made with 30 x 1000 / 1000 zeros.
  // Only the element count tells the two apart.
  EXPECT_EQ(s->panels[5].elementCount, 30);
  EXPECT_EQ(s->panels[5].events, std::vector<uint16_t>(30, 0));
}

TEST(PanelEvents, AStepOfZeroAndAnIndexBeyondTheRecordsChangeNothing) {
  auto s = Fresh(30);
  std::vector<uint16_t> codes(150, 0x0101);
  ASSERT_EQ(SetPanelEvents(*s, 0, 200, codes.data(), codes.size()), 150);
  // Set by hand because an accepted array starts unedited; a flag still at 1 after the refused
  // call shows that the record was left alone.
  s->panels[0].edited = 1;
  EXPECT_EQ(SetPanelEvents(*s, 0, 0, codes.data(), codes.size()), 0);
  EXPECT_EQ(s->panels[0].elementCount, 150);
  EXPECT_EQ(s->panels[0].stepMs, 200);
  EXPECT_EQ(s->panels[0].edited, 1);
  EXPECT_EQ(SetPanelEvents(*s, 6, 200, codes.data(), codes.size()), 0);
  EXPECT_EQ(SetPanelEvents(*s, -1, 200, codes.data(), codes.size()), 0);
}

// 150 elements: only an edited array, read with exactly its count, comes back.
TEST(PanelEvents, ReadBackNeedsAnEditAndTheExactCapacity) {
  auto s = Fresh(30);
  std::vector<uint16_t> codes(150, 0);
  ASSERT_EQ(SetPanelEvents(*s, 0, 200, codes.data(), codes.size()), 150);
  MonitorPanel& p = s->panels[0];
  // One element more than the panel holds, filled with a marker, so that a write past the count
  // shows up in out[150].
  std::vector<uint16_t> out(151, 0xEEEE);
  EXPECT_EQ(CopyEditedEvents(p, 150, out.data()), 0) << "before any edit";
  Select(p, 3, 5);
  ASSERT_EQ(ApplyPanelCommand(*s, 0, 2521), 51);
  // The monitor forwards only capacity >= count, the panel copies only n <= count.
  const struct {
    size_t capacity;
    int32_t result;
  } cases[] = {{149, 0}, {150, 150}, {151, 0}};
  for (const auto& c : cases) {
    // Repeats the monitor's side of the check, since only the two conditions together demand the
    // exact size: 149 fails here, 151 passes here but is more than the count and is refused by
    // CopyEditedEvents, and 150 passes both.
    const bool forwarded = c.capacity >= size_t(p.elementCount);
    const int32_t r = forwarded ? CopyEditedEvents(p, c.capacity, out.data()) : 0;
    EXPECT_EQ(r, c.result) << c.capacity;
  }
  EXPECT_EQ(out[3], 0x0201);
  EXPECT_EQ(out[5], 0x0201);
  EXPECT_EQ(out[6], 0);
  EXPECT_EQ(out[150], 0xEEEE) << "nothing past the count";
  ASSERT_EQ(SetPanelEvents(*s, 0, 200, codes.data(), codes.size()), 150);
  EXPECT_EQ(CopyEditedEvents(s->panels[0], 150, out.data()), 0) << "a new array is unedited";
}

// Without a height percentage the height is 15 x 4 / 3 = 20, and the position does not scale: 94
// places the panel 2 pixels above the bottom edge (600 - 20 - 2 = 578), 50 places it 2 pixels
// below the top.
TEST(PanelPlace, HeightPercentOrFourThirdsOfTheLineHeight) {
  MonitorPanel p;
  const Rect client{0, 0, 1000, 600};
  p.heightPercent = 0;
  p.positionPercent = 94;
  PanelPlace r = PlacePanel(p, client, 0, 15);
  EXPECT_EQ(r.height, 20);
  EXPECT_EQ(r.y, 600 - 20 - 2);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.width, 1000);
  p.positionPercent = 50;
  EXPECT_EQ(PlacePanel(p, client, 0, 15).y, 2);
  // With a percentage both values scale with the client height: 6% of 600 is 36 and 94% is 564,
  // which ends exactly at 600. The frame narrows the panel on both sides, 1000 - 2 x 3 = 994, but
  // does not change y or the height.
  p.heightPercent = 6;
  p.positionPercent = 94;
  r = PlacePanel(p, client, 0x0301, 15);  // a frame 3 pixels wide
  EXPECT_EQ(r.height, 36);
  EXPECT_EQ(r.y, 564);
  EXPECT_EQ(r.x, 3);
  EXPECT_EQ(r.width, 994);
}

TEST(PanelGeometry, HitTestTakesTheFirstElementThatHoldsThePoint) {
  // The elements start at 0, 2, 5 and 7 and cover 0..2, 2..4, 5..7 and 7..9. Pixels 2 and 7
  // therefore lie in two elements, and the lower index wins.
  const Rect inner{0, 0, 10, 20};  // 10 pixels, 4 elements: W / n = 2, each 3 wide
  const struct {
    int32_t x, y, hit;
  } cases[] = {{0, 5, 0}, {2, 5, 0}, {3, 5, 1}, {4, 5, 1}, {5, 5, 2}, {7, 5, 2}, {8, 5, 3}, {9, 5, 3},
               {10, 5, -1}, {-1, 5, -1}, {5, 20, -1}, {5, -1, -1}};
  for (const auto& c : cases) EXPECT_EQ(PanelHitTest(inner, 4, c.x, c.y), c.hit) << c.x << "," << c.y;
  // More elements than pixels: the first element starting at the pixel.
  EXPECT_EQ(PanelHitTest({0, 0, 100, 10}, 600, 50, 5), 300);
  EXPECT_EQ(PanelHitTest({0, 0, 100, 10}, 0, 50, 5), -1);
  // The drawing spans tile the width exactly.
  EXPECT_EQ(ElementSpan(inner, 4, 0).x0, 0);
  // Drawing does not share pixels as the hit test does: an element ends one pixel before the next
  // one starts, giving 0..1, 2..4, 5..6 and 7..9.
  EXPECT_EQ(ElementSpan(inner, 4, 0).x1, 1);
  EXPECT_EQ(ElementSpan(inner, 4, 3).x1, 9);
  // Elements 7 and 8 both start at pixel 1 (700 / 600 and 800 / 600), so element 7 would end
  // before it begins without the minimum of one pixel.
  EXPECT_EQ(ElementSpan({0, 0, 100, 10}, 600, 7).x1, ElementSpan({0, 0, 100, 10}, 600, 7).x0);
}

// Five elements with two runs of codes: two bars, the last reaching the right edge.
TEST(PanelDrawing, RunsOfEqualCodesBecomeLabelledBars) {
  auto s = Fresh();
  Load(*s, 0, {0, 0x0201, 0x0201, 0, 0x0103}, 1000);
  // Five elements over 103 pixels start at 0, 20, 41, 61 and 82. The first bar covers elements 1
  // and 2, from 20 to 61 - 1 = 60.
  const Rect inner{0, 0, 103, 30};
  const std::vector<PanelBar> bars = PanelBars(*s, 0, inner);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0].first, 1);
  EXPECT_EQ(bars[0].last, 2);
  EXPECT_EQ(bars[0].label, "Apnea[Obs]");
  EXPECT_EQ(bars[0].span.x0, 20);
  EXPECT_EQ(bars[0].span.x1, 60);
  // The fill index is the class plus one, so 0x0201 takes entry 3; its text colour sits 8 entries
  // further on, at 11.
  EXPECT_EQ(bars[0].fill, s->panels[0].panelColors[3]);
  EXPECT_EQ(bars[0].text, ReadableTextColour(s->panels[0].panelColors[11], bars[0].fill, -1));
  EXPECT_EQ(bars[1].first, 4);
  EXPECT_EQ(bars[1].label, "Hypopnea[Mix]");
  EXPECT_EQ(bars[1].span.x1, 102);
  EXPECT_EQ(bars[1].fill, s->panels[0].panelColors[2]);
  // Now the low byte plus one is the index: 0x0201 moves to entry 2 and 0x0103 to entry 4.
  s->colourBySubtype = 1;  // subtype 1 and 3 pick the colours instead
  EXPECT_EQ(PanelBars(*s, 0, inner)[0].fill, s->panels[0].panelColors[2]);
  EXPECT_EQ(PanelBars(*s, 0, inner)[1].fill, s->panels[0].panelColors[4]);
}

// A label keeps its own colour where it reads on its fill, else takes black or white.
TEST(PanelDrawing, LabelsReadOnTheirFills) {
  const struct {
    uint32_t text, fill;
    int64_t lower;
    uint32_t shown;
  } cases[] = {
      {0x00FF00, 0x00FF00, -1, 0x000000},        // green on green: black
      {0x00FF00, 0xFF0000, -1, 0xFFFFFF},        // green on blue: white
      {0xFFFFFF, 0xFF0000, -1, 0xFFFFFF},        // white on blue reads: kept
      {0x000000, 0x00FFFF, -1, 0x000000},        // black on yellow reads: kept
      {0x00FF00, 0xFF00FF, -1, 0xFFFFFF},        // green on magenta: white
      {0x000000, 0x00FFFF, 0x0000FF, 0x000000},  // yellow over red: black, the better on both
      {0x000000, 0xFFFF00, 0x00FF00, 0x000000},  // cyan over green: black
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadableTextColour(c.text, c.fill, c.lower), c.shown) << std::hex << c.text << " on " << c.fill;
    // Whatever comes back stands out from both fills.
    const uint32_t t = ReadableTextColour(c.text, c.fill, c.lower);
    // A COLORREF keeps red in its low byte, hence 299 on the lowest byte and 114 on the highest.
    // The 60 below is a floor for the result, not the limit at which a colour is replaced: green
    // on blue is 149 against 29, 120 apart, and still gives way to white, which is 226 apart.
    auto luma = [](uint32_t v) { return (299 * (v & 0xFF) + 587 * ((v >> 8) & 0xFF) + 114 * ((v >> 16) & 0xFF)) / 1000; };
    EXPECT_GE(std::abs(int(luma(t)) - int(luma(c.fill))), 60) << std::hex << c.fill;
  }
}

TEST(PanelDrawing, LabelsColoursAndLowerHalvesPerPanel) {
  const struct {
    int panel;
    uint16_t code;
    const char* label;
    // Class plus one on panels 0 to 3, but subtype plus one on panel 4, where 0x0100 takes entry 1
    // and 0x0103 takes entry 4.
    int colour;       // index into panelColors of the fill
    int64_t lower;    // lower-half fill
  } cases[] = {
      {0, 0x0300, "CSR", 4, -1},          {0, 0x0002, "[Cent]", 1, -1},
      {1, 0x0100, "Arousal", 2, -1},      {2, 0x0101, "Left-arousal", 2, 0xFF00FF},
      {2, 0x0202, "Right-awake", 3, 0x0000FF}, {2, 0x0303, "Both", 4, 0x00FF00},
      {2, 0x0100, "Left", 2, -1},         {3, 0x0100, "Snore", 2, -1},
      {4, 0x0100, "Pes(-)", 1, -1},       {4, 0x0103, "Pes-postnadir", 4, -1},
      {4, 0x0203, "", 4, -1},
  };
  for (const auto& c : cases) {
    auto s = Fresh();
    // Zeros on both sides of the pair make it a single run, so exactly one bar is expected, even
    // for the code whose label is empty.
    Load(*s, c.panel, {0, c.code, c.code, 0, 0});
    const std::vector<PanelBar> bars = PanelBars(*s, c.panel, {0, 0, 50, 20});
    ASSERT_EQ(bars.size(), 1u) << c.panel << " " << c.code;
    EXPECT_EQ(bars[0].label, c.label) << c.panel << " " << c.code;
    EXPECT_EQ(bars[0].fill, s->panels[c.panel].panelColors[c.colour]) << c.panel << " " << c.code;
    EXPECT_EQ(bars[0].text, ReadableTextColour(s->panels[c.panel].panelColors[c.colour + 8], bars[0].fill, c.lower))
        << c.panel << " " << c.code;
    EXPECT_EQ(bars[0].lowerFill, c.lower) << c.panel << " " << c.code;
  }
}

// Eight fill colours: a class or subtype index of 7 or more has none and is not drawn.
TEST(PanelDrawing, ColourIndexesBeyondTheTableAreSkipped) {
  auto s = Fresh();
  // Class 6 uses entry 7, the last one; classes 7 and 15 would need 8 and 16. The valid code after
  // them shows that a skipped run does not end the scan.
  Load(*s, 0, {0x0601, 0x0701, 0x0F01, 0x0101});
  const std::vector<PanelBar> bars = PanelBars(*s, 0, {0, 0, 40, 10});
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0].code, 0x0601);
  EXPECT_EQ(bars[0].fill, s->panels[0].panelColors[7]);
  EXPECT_EQ(bars[1].code, 0x0101);
  auto p4 = Fresh();
  // Panel 4 is limited by its subtype instead: 6 is the last that has a colour.
  Load(*p4, 4, {0x0107, 0x0106});
  ASSERT_EQ(PanelBars(*p4, 4, {0, 0, 40, 10}).size(), 1u);
  EXPECT_EQ(PanelBars(*p4, 4, {0, 0, 40, 10})[0].code, 0x0106);
}

// The selection functions take an element index that was already hit, so a bare record without an
// array is enough.
TEST(PanelSelection, MouseDragOrdersTheSelectionAtTheEnd) {
  MonitorPanel p;
  p.selectionKind = -1;
  BeginSelection(p, 7);
  EXPECT_EQ(p.tracking, 1);
  EXPECT_EQ(p.selStart, 7);
  EXPECT_EQ(p.selEnd, 7);
  EXPECT_TRUE(DragSelection(p, 3));
  EXPECT_EQ(p.selEnd, 3) << "the end may lie before the start while dragging";
  EXPECT_FALSE(DragSelection(p, -1));
  // The release itself moves the end to 2, and only then are 7 and 2 swapped. Code that reads the
  // selection during a drag has to cope with either order.
  EXPECT_TRUE(EndSelection(p, 2));
  EXPECT_EQ(p.selStart, 2);
  EXPECT_EQ(p.selEnd, 7);
  EXPECT_EQ(p.tracking, 0);
  EXPECT_FALSE(EndSelection(p, 4)) << "not tracking: no popup";
  EXPECT_FALSE(DragSelection(p, 4));
  BeginSelection(p, -1);
  EXPECT_EQ(p.selectionKind, -1);
  BeginSelection(p, 0);  // element 0 is an ordinary element
  EXPECT_EQ(p.selectionKind, 0);
  EXPECT_TRUE(EndSelection(p, 0));
  EXPECT_EQ(p.selStart, 0);
  // Works without tracking, unlike drag and end.
  SetBound(p, 1, 9);
  SetBound(p, 0, -1);
  EXPECT_EQ(p.selStart, 0);
  EXPECT_EQ(p.selEnd, 9);
}

TEST(PanelCommands, OneElementGetsTheDefaultLengthNeverPastTheEnd) {
  const struct {
    int32_t defaultMs, at;
    // A single selected element is extended by the default length divided by the step, and by at
    // least one: 1000 / 200 = 5 gives 3..8, six elements, while a default of 0 gives 3..4. The
    // last element is capped at 9, so 7 + 5 stops there.
    int32_t first, last;
  } cases[] = {{0, 3, 3, 4}, {1000, 3, 3, 8}, {1000, 7, 7, 9}, {0, 9, 9, 9}, {0, 0, 0, 1}};
  for (const auto& c : cases) {
    auto s = Fresh();
    Load(*s, 0, std::vector<uint16_t>(10, 0), 200);
    MonitorPanel& p = s->panels[0];
    p.defaultEventMs = c.defaultMs;
    Select(p, c.at, c.at);
    EXPECT_EQ(ApplyPanelCommand(*s, 0, 2530), 51);
    for (int32_t i = 0; i < 10; ++i)
      EXPECT_EQ(p.events[size_t(i)], i >= c.first && i <= c.last ? 0x0300 : 0) << c.defaultMs << " " << c.at << " " << i;
    EXPECT_EQ(p.edited, 1);
    EXPECT_EQ(p.presetCode, 0x0300);
  }
}

TEST(PanelCommands, EveryScoringIdWritesItsCode) {
  const struct {
    int panel, id;
    uint16_t code;
    int notify;
  } cases[] = {{0, 2500, 0, 51},      {0, 2510, 0x0100, 51}, {0, 2513, 0x0103, 51}, {0, 2520, 0x0200, 51},
               {0, 2523, 0x0203, 51}, {0, 2530, 0x0300, 51}, {1, 2600, 0, 51},      {1, 2601, 0x0100, 51},
               {2, 2700, 0, 53},      {2, 2712, 0x0102, 53}, {2, 2721, 0x0201, 53}, {2, 2733, 0x0303, 53},
               {3, 2710, 0x0100, 55}, {4, 2780, 0, 57},      {4, 2781, 0x0100, 57}, {4, 2784, 0x0103, 57}};
  for (const auto& c : cases) {
    auto s = Fresh();
    // A non-zero background separates elements that were never touched from those that were
    // cleared to 0.
    Load(*s, c.panel, std::vector<uint16_t>(10, 0x0505));
    Select(s->panels[c.panel], 2, 4);
    EXPECT_EQ(ApplyPanelCommand(*s, c.panel, c.id), c.notify) << c.id;
    const auto& e = s->panels[c.panel].events;
    EXPECT_EQ(e[1], c.panel == 2 ? 0 : 0x0505) << c.id;  // panel 2 first removes what it cuts into
    EXPECT_EQ(e[2], c.code) << c.id;
    EXPECT_EQ(e[4], c.code) << c.id;
  }
  auto s = Fresh();
  Load(*s, 0, std::vector<uint16_t>(10, 0));
  Select(s->panels[0], 2, 4);
  // Gaps in panel 0's own range and ids that belong to other panels answer 0 and, as the flag
  // shows below, do not mark the array as edited.
  for (int id : {2502, 2514, 2531, 2714, 2740, 2785, 2803, 2805}) EXPECT_EQ(ApplyPanelCommand(*s, 0, id), 0) << id;
  EXPECT_EQ(s->panels[0].edited, 0);
}

// Scoring a limb movement that starts inside another removes that whole movement first,
// and the one its end falls into.
TEST(PanelCommands, LimbMovementOverlapRemoval) {
  auto s = Fresh();
  Load(*s, 2, {0x0101, 0x0101, 0x0101, 0x0101, 0, 0, 0x0201, 0x0201, 0x0201, 0, 0x0300, 0x0300});
  MonitorPanel& p = s->panels[2];
  // The start falls in the movement at 0..3 and the end in the one at 6..8, so elements 0, 1 and 8
  // are zeroed as well; otherwise short remains would stay on either side of the new event. The
  // movement at 10..11 is not touched by the selection and survives.
  Select(p, 2, 7);
  EXPECT_EQ(ApplyPanelCommand(*s, 2, 2730), 53);
  EXPECT_EQ(p.events, (std::vector<uint16_t>{0, 0, 0x0300, 0x0300, 0x0300, 0x0300, 0x0300, 0x0300, 0, 0, 0x0300, 0x0300}));
  // The same scoring on the arousal panel simply overwrites.
  auto a = Fresh();
  Load(*a, 1, {0x0101, 0x0101, 0x0101, 0x0101, 0, 0});
  Select(a->panels[1], 2, 4);
  EXPECT_EQ(ApplyPanelCommand(*a, 1, 2601), 51);
  EXPECT_EQ(a->panels[1].events, (std::vector<uint16_t>{0x0101, 0x0101, 0x0100, 0x0100, 0x0100, 0}));
}

TEST(PanelCommands, PresetAppliesTheLastScoredCode) {
  auto s = Fresh();
  Load(*s, 0, std::vector<uint16_t>(10, 0));
  MonitorPanel& p = s->panels[0];
  Select(p, 0, 1);
  ASSERT_EQ(ApplyPanelCommand(*s, 0, 2522), 51);
  EXPECT_EQ(p.presetCode, 0x0202);
  // The preset command writes the code remembered from the scoring above over the new selection,
  // 5..7.
  Select(p, 5, 7);
  EXPECT_EQ(ApplyPanelCommand(*s, 0, 2501), 51);
  EXPECT_EQ(p.events, (std::vector<uint16_t>{0x0202, 0x0202, 0, 0, 0, 0x0202, 0x0202, 0x0202, 0, 0}));
  Select(p, 9, 9);  // one element: it and the next, which does not exist
  EXPECT_EQ(ApplyPanelCommand(*s, 0, 2501), 51);
  EXPECT_EQ(p.events[9], 0x0202);
  Select(p, 0, 1);
  ASSERT_EQ(ApplyPanelCommand(*s, 0, 2500), 51);
  EXPECT_EQ(p.presetCode, 0x0202) << "clearing does not become the preset";
}

TEST(PanelCommands, DeleteRequestNamesTheAreaAndLeavesTheArray) {
  auto s = Fresh(30);
  std::vector<uint16_t> codes(150, 0x0100);
  ASSERT_EQ(SetPanelEvents(*s, 1, 200, codes.data(), codes.size()), 150);
  MonitorPanel& p = s->panels[1];
  // The area is in whole seconds, rounded down: 10 x 200 ms is 2 s, and 19 x 200 ms is 3.8 s,
  // stored as 3. The request sets the edited flag although no code changes; removing the events is
  // left to the owner that receives 61.
  Select(p, 10, 19);
  EXPECT_EQ(ApplyPanelCommand(*s, 1, 2801), 61);
  EXPECT_EQ(p.areaStartSec, 2);
  EXPECT_EQ(p.areaEndSec, 3);
  EXPECT_EQ(p.edited, 1);
  EXPECT_EQ(p.events, codes);
  // The end becomes element 149, and 149 x 200 ms = 29.8 s is stored as 29.
  Select(p, 140, 170);  // an end past the array is cut to the last element
  EXPECT_EQ(ApplyPanelCommand(*s, 1, 2800), 61);
  EXPECT_EQ(p.areaEndSec, 29);
}

TEST(PanelCommands, ClearAtTheSelectionIncludesElementZero) {
  const struct {
    int32_t at;
    // An event here ends at a zero or at the edge of the array, not where the code changes: in the
    // second row 0x0101 and 0x0201 are neighbours and go together, whereas PanelBars would draw
    // them as two bars. The last row points at a zero, so nothing is cleared and the flag stays 0.
    std::vector<uint16_t> before, after;
  } cases[] = {
      {0, {0x0101, 0x0101, 0, 0x0200}, {0, 0, 0, 0x0200}},
      {2, {0, 0x0101, 0x0201, 0x0201, 0, 0x0100}, {0, 0, 0, 0, 0, 0x0100}},
      {3, {0x0100, 0, 0x0200, 0x0200}, {0x0100, 0, 0, 0}},
      {1, {0x0100, 0, 0x0200}, {0x0100, 0, 0x0200}},
  };
  for (const auto& c : cases) {
    auto s = Fresh();
    Load(*s, 0, c.before, 1000);
    // Only the start matters to this call; the end and the selection kind are left as they were.
    s->panels[0].selStart = c.at;
    EXPECT_EQ(ClearEventAtSelection(s->panels[0]), c.before != c.after) << c.at;
    EXPECT_EQ(s->panels[0].events, c.after) << c.at;
    EXPECT_EQ(s->panels[0].edited, c.before != c.after ? 1 : 0) << c.at;
  }
}

TEST(PanelCommands, NothingWithoutAnArrayOrOutsideIt) {
  auto s = Fresh();
  Select(s->panels[0], 0, 1);
  EXPECT_EQ(ApplyPanelCommand(*s, 0, 2530), 0);
  EXPECT_EQ(ApplyPanelCommand(*s, 0, 2800), 0);
  EXPECT_FALSE(ClearEventAtSelection(s->panels[0]));
  Load(*s, 0, std::vector<uint16_t>(10, 0));
  // A start past the last element refuses the command, while an end past it is merely cut, as in
  // the delete request test.
  Select(s->panels[0], 12, 14);  // a selection of an earlier, longer array
  EXPECT_EQ(ApplyPanelCommand(*s, 0, 2530), 0);
  EXPECT_EQ(s->panels[0].edited, 0);
  EXPECT_EQ(ApplyPanelCommand(*s, 6, 2530), 0);
}

TEST(PanelCommands, QuickScoringByPanelShiftAndLegChannel) {
  auto s = Fresh();
  // The first leg channel leads to the left command 2710 and the second to the right one, 2720.
  // Shift turns a leg channel into 2730 for both sides, but does not help when the selected
  // channel is not a leg.
  s->legChannels[0] = 4;
  s->legChannels[1] = 5;
  const struct {
    int panel, channel;
    bool shift;
    int id;
  } cases[] = {{1, 0, false, 2601}, {1, -1, false, 0}, {2, 5, false, 2720}, {2, 4, false, 2710},
               {2, 4, true, 2730},  {2, 6, false, 0},  {2, -1, true, 0},    {0, 4, false, 0}, {4, 4, true, 0}};
  for (const auto& c : cases) {
    s->selChannel = c.channel;
    EXPECT_EQ(QuickScoreCommand(*s, c.panel, c.shift), c.id) << c.panel << " " << c.channel << " " << c.shift;
  }
}

// ---- menus ---------------------------------------------------------------------------

struct MenuCase {
  // The kind is written to the record's panelKind and decides the form of the menu; it is separate
  // from the panel number, so panel 0 appears with kinds 0, 1 and 2.
  int panel, kind;
  int32_t selStart, selEnd, minEventMs;
  uint16_t preset;
  std::vector<int> ids;  // -1 separator
  std::vector<int> grey;
};

TEST(PanelMenu, ItemsInOrderByPanelKindAndSelection) {
  // The rows turn on d = selEnd - selStart. On panels 0 and 1, d = 1 greys the scoring items, and
  // a preset needs d = 3 or more to be offered. A selection below the minimum event length drops
  // the items that score an event but keeps Delete. Panel 4 offers its whole menu even for a
  // single element.
  const std::vector<MenuCase> cases = {
      // full respiratory menu, two elements: scoring greyed, Delete active
      {0, 1, 4, 5, 0, 0, {-1, 2520, 2521, 2522, 2523, -1, 2510, 2511, 2512, 2513, -1, 2530, -1, 2500, -1, 2800},
       {2520, 2521, 2522, 2523, 2510, 2511, 2512, 2513, 2500}},
      // long enough, d = 3 with a preset: the preset item appears
      {0, 1, 4, 7, 0, 0x0201, {-1, 2520, 2521, 2522, 2523, -1, 2510, 2511, 2512, 2513, -1, 2530, -1, 2501, -1, 2500, -1, 2800}, {}},
      // d = 2: no preset item yet
      {0, 1, 4, 6, 0, 0x0201, {-1, 2520, 2521, 2522, 2523, -1, 2510, 2511, 2512, 2513, -1, 2530, -1, 2500, -1, 2800}, {}},
      // shorter than the minimum
      {0, 1, 4, 6, 10000, 0, {2500, -1, 2530, -1, 2800}, {}},
      {0, 1, 4, 5, 10000, 0, {2530, -1, 2800}, {}},
      {0, 0, 4, 5, 0, 0, {2500, 0, 0}, {}},
      {0, 2, 4, 5, 0, 0, {}, {}},
      {1, 1, 0, 1, 0, 0, {2601, 2600, -1, 2801}, {2601, 2600}},
      {1, 1, 0, 2, 10000, 0, {2600, -1, 2801}, {}},
      {1, 1, 0, 1, 10000, 0, {2801}, {}},
      {2, 2, 0, 1, 0, 0, {2802}, {}},
      {2, 2, 0, 2, 0, 0, {2700, -1, 2802, -1, 2730, 2710, 2720, -1, 2731, 2711, 2721, -1, 2732, 2712, 2722, -1, 2733, 2713, 2723}, {}},
      {2, 2, 0, 3, 0, 0x0102, {2700, -1, 2802, -1, 2730, 2710, 2720, -1, 2731, 2711, 2721, -1, 2732, 2712, 2722, -1, 2733, 2713, 2723, -1, 2501}, {}},
      {2, 2, 0, 3, 10000, 0x0102, {2700, -1, 2802}, {}},
      {3, 3, 0, 2, 0, 0, {2700, -1, 2802, -1, 2730, 2710, 2720, -1, 2731, 2711, 2721, -1, 2732, 2712, 2722, -1, 2733, 2713, 2723}, {}},
      {4, 4, 0, 0, 0, 0, {2804, -1, 2780, -1, 2781, 2782, 2783, 2784}, {}},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    const MenuCase& c = cases[k];
    auto s = Fresh();
    // No array is loaded: the menu is built from the selection, the preset and the panel's
    // settings alone.
    MonitorPanel& p = s->panels[c.panel];
    p.panelKind = uint16_t(c.kind);
    p.minEventMs = c.minEventMs;
    p.presetCode = c.preset;
    Select(p, c.selStart, c.selEnd);
    const std::vector<MenuEntry> m = BuildPanelMenu(*s, c.panel);
    EXPECT_EQ(Ids(m), c.ids) << "case " << k;
    for (const MenuEntry& e : m) {
      const bool grey = std::find(c.grey.begin(), c.grey.end(), e.id) != c.grey.end();
      EXPECT_EQ(e.grayed, grey && e.id != 0) << "case " << k << " item " << e.id;
    }
  }
}

TEST(PanelMenu, TextsJoinPrefixesAndTheNameTables) {
  auto s = Fresh();
  Select(s->panels[0], 0, 5);
  std::vector<MenuEntry> m = BuildPanelMenu(*s, 0);
  EXPECT_EQ(FindMenuItem(m, 2521)->text, "(&O) Apnea-Obstructive");
  EXPECT_EQ(FindMenuItem(m, 2510)->text, "(&H) Hypopnea-Unknown");
  EXPECT_EQ(FindMenuItem(m, 2530)->text, "(&T) Cheyne-Stokes");
  EXPECT_EQ(FindMenuItem(m, 2500)->text, "(&N) Normal");
  EXPECT_EQ(FindMenuItem(m, 2800)->text, "(&D) Delete");
  s->panels[0].panelKind = 0;
  m = BuildPanelMenu(*s, 0);
  // Stops the test before m[1] and m[2] are read from a shorter menu. In this form the class is
  // the submenu's title and the index within it is the subtype, so sub[3] is Mixed.
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[1].text, "Hypopnea");
  EXPECT_EQ(m[1].sub[1].text, "(&o) Obstructive");
  EXPECT_EQ(m[2].text, "Apnea");
  EXPECT_EQ(m[2].sub[3].text, "(&M) Mixed");
  Select(s->panels[2], 0, 5);
  m = BuildPanelMenu(*s, 2);
  // The access letter belongs to the subtype, not to the side: G, A, W and R stand for subtypes 0
  // to 3, and the left, right and both items of a subtype share it.
  EXPECT_EQ(FindMenuItem(m, 2730)->text, "(&G) Both-PLM");
  EXPECT_EQ(FindMenuItem(m, 2711)->text, "(&A) Left-PLM-arousal");
  EXPECT_EQ(FindMenuItem(m, 2722)->text, "(&W) Right-PLM-awaking");
  EXPECT_EQ(FindMenuItem(m, 2733)->text, "(&R) Both-PLM-resp");
  Select(s->panels[3], 0, 5);  // the snore panel reads the limb-movement names
  EXPECT_EQ(FindMenuItem(BuildPanelMenu(*s, 3), 2710)->text, "(&G) Left-PLM");
  m = BuildPanelMenu(*s, 4);
  EXPECT_EQ(FindMenuItem(m, 2780)->text, "Normal");
  EXPECT_EQ(FindMenuItem(m, 2783)->text, "Pes-prenadir");
  // With a minimum that the selection does not reach, the arousal item would be missing from the
  // menu.
  s->panels[1].minEventMs = 0;
  Select(s->panels[1], 0, 5);
  EXPECT_EQ(FindMenuItem(BuildPanelMenu(*s, 1), 2601)->text, "(&W) Arousal");
}

TEST(PanelMenu, PresetTextByClassAndSubtype) {
  const struct {
    int panel;
    uint16_t code;
    const char* text;
  } cases[] = {{0, 0x0101, "(&S) Preset-HypopneaObstructive"}, {0, 0x0200, "(&S) Preset-Apnea"},
               {0, 0x0303, "(&S) Preset-CheyneStokesMixed"},   {0, 0x0402, "(&S) Preset-Central"},
               {2, 0x0100, "(&S) Preset-Left-PLM"},            {2, 0x0201, "(&S) Preset-Right-arousal"},
               {2, 0x0303, "(&S) Preset-Both-resp"},           {2, 0x0502, "(&S) Preset-awaking"},
               {3, 0x0300, "(&S) Preset-Both-PLM"}};
  for (const auto& c : cases) {
    auto s = Fresh();
    // The text is the class name followed by the subtype name, and a class without a name is left
    // out: 0x0402 gives just Central. On panels 2 and 3 subtype 0 reads -PLM, which the other
    // subtypes replace, so 0x0201 is Right-arousal.
    s->panels[c.panel].presetCode = c.code;
    EXPECT_EQ(PresetText(*s, c.panel), c.text) << c.code;
  }
}

TEST(PanelSelectionMark, BandsAndDurationText) {
  auto s = Fresh();
  Load(*s, 1, std::vector<uint16_t>(10, 0), 200);
  MonitorPanel& p = s->panels[1];
  const Rect inner{0, 0, 100, 20};
  EXPECT_FALSE(PanelSelectionMark(*s, 1, inner).shown);
  // Deliberately reversed, as during a drag: the mark must order the ends itself. Ten pixels per
  // element put 2..6 at 20..69.
  Select(p, 6, 2);
  SelectionMark m = PanelSelectionMark(*s, 1, inner);
  EXPECT_TRUE(m.shown);
  EXPECT_EQ(m.span.x0, 20);
  EXPECT_EQ(m.span.x1, 69);
  EXPECT_TRUE(m.duration.empty());
  s->showSelDuration = 1;
  p.minEventMs = 1000;
  m = PanelSelectionMark(*s, 1, inner);
  // Both ends count: 5 elements x 200 ms = 1.0 s. That equals the minimum and is not short; the 4
  // elements below give 0.8 s and are.
  EXPECT_EQ(m.duration, "1.0");
  EXPECT_FALSE(m.shortEvent);
  Select(p, 2, 5);
  m = PanelSelectionMark(*s, 1, inner);
  EXPECT_EQ(m.duration, "0.8");
  EXPECT_TRUE(m.shortEvent);
}

TEST(PanelNames, TitlesAndEditCodes) {
  EXPECT_STREQ(PanelTitle(0), "Resp Panel");
  EXPECT_STREQ(PanelTitle(2), "PLMs Panel1");
  EXPECT_STREQ(PanelTitle(4), "Pes Panel");
  EXPECT_EQ(PanelTitle(5), nullptr);
  // Panels 0 and 1 share code 51, so an edit notification alone does not tell them apart; delete
  // requests do, because they add the panel number to 60.
  const int codes[] = {51, 51, 53, 55, 57, 59};
  for (int n = 0; n < 6; ++n) EXPECT_EQ(PanelEditCode(n), codes[n]) << n;
  EXPECT_EQ(PanelEditCode(6), 0);
}

}  // namespace
}  // namespace brainwatch
