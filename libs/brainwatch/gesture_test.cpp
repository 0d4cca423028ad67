#include <gtest/gtest.h>

#include <memory>

#include "gesture.h"

namespace brainwatch {
namespace {

TEST(Gesture, EdgeClicks) {
  const struct {
    int x;
    bool shift;
    int code;
  } cases[] = {{1, false, 104}, {1, true, 102}, {2, false, 0}, {497, false, 0}, {498, false, 105}, {498, true, 103}};
  for (const auto& c : cases) EXPECT_EQ(EdgeClick(c.x, 500, c.shift), c.code) << c.x;
}

TEST(Gesture, DecisionTable) {
  const struct {
    uint32_t ms;
    int dx, dy;
    bool on;
    int before, after;
  } cases[] = {
      {99, 30, 0, true, kUndecided, kUndecided},     // too early: ignored
      {150, 4, 0, true, kUndecided, kPagingDrag},    // 26 px/s sideways, flat
      {150, 2, 0, true, kUndecided, kUndecided},     // 13 px/s: still undecided
      {150, 1, 6, true, kUndecided, kMagDrag},       // 40 px/s vertically, no sideways
      {150, 20, 8, true, kUndecided, kFlickRight},   // 133 px/s with vertical movement
      {150, -20, 8, true, kUndecided, kFlickLeft},
      {150, 10, 8, true, kUndecided, kUndecided},    // 66 px/s with vertical movement
      {200, 20, 8, true, kUndecided, kCursorDrag},   // decided too late
      {100, 20, 0, false, kUndecided, kCursorDrag},  // gestures off
      {399, 0, 0, true, kFlickRight, kFlickRight},
      {400, 0, 0, true, kFlickRight, kFlickRightHeld},
      {401, 0, 0, true, kFlickLeft, kFlickLeftHeld},
  };
  for (const auto& c : cases) {
    GestureTrack g{1000, 100, 100, c.before};
    EXPECT_EQ(DecideGesture(g, 1000 + c.ms, 100 + c.dx, 100 + c.dy, c.on, false), c.after)
        << c.ms << " " << c.dx << " " << c.dy;
  }
  GestureTrack wrap{0xFFFFFFF0u, 0, 0, kUndecided};
  EXPECT_EQ(DecideGesture(wrap, 0x90, 4, 0, true, false), kPagingDrag);  // the tick count wrapped
  EXPECT_EQ(DecideGesture(wrap, 0x90, 4, 0, true, true), kCursorDrag);   // scale drags never gesture
  EXPECT_EQ(GestureRelease(kFlickRight), 100);
  EXPECT_EQ(GestureRelease(kFlickLeft), 101);
  EXPECT_EQ(GestureRelease(kFlickLeftHeld), 0);
  EXPECT_EQ(GestureRelease(kMagDrag), 11);
}

TEST(Gesture, PagingOneSecondPerStep) {
  GestureTrack g{0, 100, 50, kPagingDrag};
  // 500 pixels over 10 seconds: 50 pixels a second.
  EXPECT_EQ(PagingStep(g, 149, 500, 10), 0);
  EXPECT_EQ(PagingStep(g, 260, 500, 10), 102);
  EXPECT_EQ(g.downX, 150);
  EXPECT_EQ(PagingStep(g, 260, 500, 10), 102);  // one step per message
  EXPECT_EQ(g.downX, 200);
  EXPECT_EQ(PagingStep(g, 120, 500, 10), 103);
  EXPECT_EQ(g.downX, 150);
  EXPECT_EQ(PagingStep(g, 0, 500, 0), 0);
}

TEST(Gesture, SampleConversionAndTimeSlots) {
  auto s = std::make_unique<MonitorState>();
  InitState(*s);
  s->traceRect = Rect{40, 0, 539, 300};  // 500 pixels
  s->pageSamples = 2000;
  EXPECT_EQ(PageSampleAt(*s, 10), 0);
  EXPECT_EQ(PageSampleAt(*s, 40), 0);
  EXPECT_EQ(PageSampleAt(*s, 290), 1000);
  EXPECT_EQ(PageSampleAt(*s, 900), 1999);
  EXPECT_EQ(PageSampleX(*s, 1000), 290);
  EXPECT_EQ(PageSampleX(*s, 5000), 539);
  for (int x = 40; x < 540; x += 7) EXPECT_EQ(PageSampleX(*s, PageSampleAt(*s, x)), x);
  int f = -1, g = -1;
  ASSERT_TRUE(TimeMarkSlots(*s, 290, 90, 10, f, g));
  EXPECT_EQ(f, 1);
  EXPECT_EQ(g, 5);
  ASSERT_TRUE(TimeMarkSlots(*s, 0, 700, 10, f, g));  // released right of the trace area
  EXPECT_EQ(f, 0);
  EXPECT_EQ(g, 9);
  EXPECT_FALSE(TimeMarkSlots(*s, 0, 700, 0, f, g));
}

TEST(Gesture, StripAtAPoint) {
  auto s = std::make_unique<MonitorState>();
  InitState(*s);
  s->channelCount = 3;
  s->traceRect = Rect{0, 0, 499, 343};
  s->traceMargin = 22;  // h = 300, two strips shown: near band 37, wide band 75
  s->channels[1].shown = 0;
  s->channels[0].centreY = 100;
  s->channels[2].centreY = 250;
  const struct {
    int x, y, ordinal, channel;
  } cases[] = {{10, 130, 0, 0}, {10, 170, 0, 0}, {10, 214, 1, 2}, {10, 180, 1, 2},
               {10, 10, -1, -1}, {600, 100, -1, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(ChannelAt(*s, c.x, c.y), c.ordinal) << c.y;
    EXPECT_EQ(s->menuChannel, c.channel) << c.y;
  }
}

}  // namespace
}  // namespace brainwatch
