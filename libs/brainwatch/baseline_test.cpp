/*
 * Checks the baseline steps on a bare state record, without a window. TwoChannels supplies two
 * channels in use and a third with samples beyond the count, so each test can also show that
 * unused and hidden channels stay untouched.
 */
#include <gtest/gtest.h>

#include <memory>

#include "baseline.h"

namespace brainwatch {
namespace {

std::unique_ptr<MonitorState> TwoChannels() {
  auto s = std::make_unique<MonitorState>();
  // The tests rely on InitState leaving the channels shown; they clear the flag themselves where
  // they need a hidden one.
  InitState(*s);
  s->channelCount = 2;
  s->channels[0].pageCopy = {10, 20, 31};
  s->channels[1].pageCopy = {-7, -8};
  s->channels[2].pageCopy = {500};  // beyond channelCount
  return s;
}

TEST(Baseline, RequestsByLowByte) {
  const struct {
    uint32_t wp;
    uint16_t request, channel;
    bool redraw;
    // The second case is 0x30A: low byte 10, channel 3 in the next byte. The last, 5, is no known
    // request and must change nothing.
    int notify;
  } cases[] = {{0, 1, 0, false, 0}, {0x0A | (3 << 8), 10, 3, false, 0}, {20, 0, 0, false, 7},
               {1, 0, 0, true, 0}, {5, 0, 0, false, 0}};
  for (const auto& c : cases) {
    auto s = TwoChannels();
    const BaselineAnswer a = BaselineRequest(*s, c.wp);
    EXPECT_EQ(s->baselineRequest, c.request) << c.wp;
    EXPECT_EQ(s->baselineChannel, c.channel) << c.wp;
    EXPECT_EQ(a.redrawBack, c.redraw) << c.wp;
    EXPECT_EQ(a.notify, c.notify) << c.wp;
  }
}

TEST(Baseline, PageMeansAreTakenAndCleared) {
  auto s = TwoChannels();
  s->channels[1].shown = 0;
  BaselineRequest(*s, 1);
  EXPECT_EQ(s->channels[0].baseline, 20);  // 61 / 3, truncated
  EXPECT_EQ(s->channels[1].baseline, 0);   // not shown
  EXPECT_EQ(s->channels[2].baseline, 0);   // not in use
  s->channels[1].shown = 1;
  BaselineRequest(*s, 1);
  EXPECT_EQ(s->channels[1].baseline, -7);  // -15 / 2 toward zero
  s->channels[1].pageCopy.clear();
  BaselineRequest(*s, 1);
  EXPECT_EQ(s->channels[1].baseline, 0);  // no samples
  EXPECT_EQ(TakeChannelValue(*s, 0), 20);
  EXPECT_EQ(TakeChannelValue(*s, 0), 0);
  // Planted in the unused channel to show that taking it neither returns nor clears the value.
  s->channels[2].baseline = 9;
  EXPECT_EQ(TakeChannelValue(*s, 2), 0);
  EXPECT_EQ(s->channels[2].baseline, 9);
  EXPECT_EQ(TakeChannelValue(*s, 70000), 0);
}

TEST(Baseline, CentringMovesTheStripByTheTraceHeight) {
  auto s = TwoChannels();
  // The top isn't 0, so the height is 410 - 10 = 400; using the bottom alone would give an offset
  // of 110.
  s->traceRect = Rect{0, 10, 500, 410};
  s->channels[1].centreY = 300;
  CenterChannel(*s, 1);
  EXPECT_EQ(s->channels[1].offsetY, 100);
  EXPECT_EQ(s->channels[1].lastY, 400);
  s->channels[0].shown = 0;
  CenterChannel(*s, 0);
  CenterChannel(*s, 512);
  EXPECT_EQ(s->channels[0].offsetY, 0);
}

}  // namespace
}  // namespace brainwatch
