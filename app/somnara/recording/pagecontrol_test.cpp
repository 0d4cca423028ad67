#include "app/somnara/recording/pagecontrol.h"

#include <gtest/gtest.h>

#include "app/somnara/recording/view_testing.h"

namespace somnara {
namespace {

using testing::FakeHost;

struct Night {
  HRECORDHUB hub;
  PageControl pc{};
  explicit Night(int32_t epoch = 30, int32_t page = 30) : hub(testing::OpenShortNight(nullptr, epoch, page)) {
    pc.hub = hub;
    pc.pageRequestTime = 250;
  }
  ~Night() {
    if (hub) RECORDHUBDeleteInfo(hub);
  }
  int32_t Seconds() const { return RECORDHUBGetInfo(hub, RHINFO_POSITION, 0); }
};

#define NEED_NIGHT(n) \
  if (!(n).hub) GTEST_SKIP() << "no short night in this build"

TEST(PageMoves, MoveTableAgainstTheShortNight) {
  // Each row: the moves from the first page and where the page stands after them, with the
  // run-ended codes sent.
  struct Row { const char* name; int32_t epoch, page; int next, prev; bool shift; int32_t seconds; std::vector<int32_t> ended; };
  const Row rows[] = {
      {"next", 30, 30, 1, 0, false, 30, {}},
      // RECORDHUB reads the first page again rather than refuse it.
      {"prev on the first page", 30, 30, 0, 1, false, 0, {}},
      {"shift, equal lengths moves a page", 30, 30, 1, 0, true, 30, {}},
      {"shift, 30-s epoch of a 60-s page", 30, 60, 1, 0, true, 30, {}},
      {"past the last page", 30, 30, 25, 0, false, 570, {3, 3, 3, 3, 3, 3}},
  };
  for (const Row& r : rows) {
    Night n(r.epoch, r.page);
    NEED_NIGHT(n);
    FakeHost host(n.hub);
    for (int i = 0; i < r.next; ++i) PageStep(n.pc, host, true, r.shift, kNextButton);
    for (int i = 0; i < r.prev; ++i) PageStep(n.pc, host, false, r.shift, kPrevButton);
    EXPECT_EQ(n.Seconds(), r.seconds) << r.name;
    EXPECT_EQ(host.runEnded, r.ended) << r.name;
    EXPECT_EQ(n.pc.runState, kRunIdle) << r.name;
  }
}

TEST(PageMoves, ShiftPreviousFromTenSecondsGoesToTheStart) {
  EXPECT_EQ(ShiftEpochTarget(10 * 200, 30, 60, 200, false), 0);
  EXPECT_EQ(ShiftEpochTarget(10 * 200, 30, 60, 200, true), 40 * 200);
  EXPECT_EQ(ShiftEpochTarget(10 * 200, 30, 30, 200, true), -1);
  Night n(30, 60);
  NEED_NIGHT(n);
  FakeHost host(n.hub);
  ASSERT_TRUE(RECORDHUBJumpTimeControl(n.hub, 10));
  PageStep(n.pc, host, false, true, 0);
  EXPECT_EQ(n.Seconds(), 0);
  EXPECT_EQ(host.positions, std::vector<int32_t>{0});
}

TEST(PageMoves, FirstPageRefusedSendsEight) {
  FakeHost host(nullptr);
  PageControl pc{};
  PageFirst(pc, host, 0);
  EXPECT_EQ(host.runEnded, std::vector<int32_t>{8});
  EXPECT_EQ(host.refreshes, 0);
}

TEST(ContinuousPaging, StopsAtTheLastPage) {
  Night n;
  NEED_NIGHT(n);
  n.pc.intervalTime = 20;
  FakeHost host(n.hub);
  RunStart(n.pc, host);
  ASSERT_TRUE(host.Running(kRunTimer));
  EXPECT_EQ(n.pc.runState, kRunContinuous);
  for (int i = 0; i < 1000 && host.posted.empty(); ++i)
    host.Advance(100, [&](uint32_t id) { if (id == kRunTimer) RunTick(n.pc, host); });
  ASSERT_EQ(host.posted, std::vector<int>{kStopButton});
  EXPECT_EQ(n.Seconds(), 570);
  // About one page every 2 s: 19 pages after the first, 18 waits of 2 s.
  EXPECT_EQ(host.positions.size(), 19u);
  RunStopCommand(n.pc, host);
  EXPECT_FALSE(host.Running(kRunTimer));
  EXPECT_EQ(n.pc.runState, kRunIdle);
  EXPECT_EQ(host.buttons.back(), kRunButton * 10 + 0);
}

TEST(FastScrolling, TellsThePluginsOnceWhenItStops) {
  Night n;
  NEED_NIGHT(n);
  FakeHost host(n.hub);
  FastScroll(n.pc, host, true);
  ASSERT_TRUE(host.Running(kFastForwardTimer));
  host.Advance(250, [&](uint32_t id) { FastTick(n.pc, host); (void)id; });
  EXPECT_TRUE(host.positions.empty());
  EXPECT_EQ(n.Seconds(), 11);
  FastScroll(n.pc, host, true);
  EXPECT_FALSE(host.Running(kFastForwardTimer));
  EXPECT_EQ(n.pc.runState, kRunIdle);
  EXPECT_EQ(host.positions, std::vector<int32_t>{11});
  // Backward until the start: stops by itself and tells where.
  FastScroll(n.pc, host, false);
  host.Advance(1000, [&](uint32_t) { FastTick(n.pc, host); });
  EXPECT_FALSE(host.Running(kFastBackwardTimer));
  EXPECT_EQ(n.Seconds(), 0);
  EXPECT_EQ(host.positions, (std::vector<int32_t>{11, 0}));
}

TEST(PageRequest, ThreeChangesWithinTheDelayGiveOneFeed) {
  Night n;
  NEED_NIGHT(n);
  FakeHost host(n.hub);
  for (int i = 0; i < 3; ++i) {
    RequestPage(n.pc, host, RHPAGE_RELOAD);
    host.Advance(100, [&](uint32_t id) { if (id == kPageRequestTimer) PageRequestTick(n.pc, host); });
  }
  EXPECT_EQ(host.refreshes, 0);
  host.Advance(300, [&](uint32_t id) { if (id == kPageRequestTimer) PageRequestTick(n.pc, host); });
  EXPECT_EQ(host.refreshes, 1);
  EXPECT_EQ(host.positions, std::vector<int32_t>{0});
  EXPECT_FALSE(host.Running(kPageRequestTimer));
}

TEST(PageSpan, KeepsTheCursorInstant) {
  const int32_t r = 200;
  SpanChange c = SpanKeepingCursor(0, 15 * r, 10, 30);
  EXPECT_EQ(c.start, 10 * r);
  EXPECT_EQ(c.cursor, 5 * r);
  c = SpanKeepingCursor(0, 3 * r, 60, 30);  // would start before the recording
  EXPECT_EQ(c.start, 0);
  EXPECT_EQ(c.cursor, 3 * r);
  c = SpanKeepingCursor(100 * r, 0, 10, 30);
  EXPECT_EQ(c.start, 100 * r);
}

TEST(PageJumps, EpochPageAndScrollBar) {
  Night n;
  NEED_NIGHT(n);
  FakeHost host(n.hub);
  PageJumpEpoch(n.pc, host, true, 4);
  EXPECT_EQ(n.Seconds(), 120);
  PageJumpPage(n.pc, host, true, -1);
  EXPECT_EQ(n.Seconds(), 120);
  PageJumpPage(n.pc, host, true, 2);
  EXPECT_EQ(n.Seconds(), 60);
  ScrollBarMove(n.pc, host, 1, 0);
  EXPECT_EQ(n.Seconds(), 61);
  ScrollBarMove(n.pc, host, 4, 10);
  EXPECT_EQ(n.Seconds(), 300);
  AlignToEpoch(n.pc, host);
  EXPECT_EQ(n.Seconds(), 300);
  EXPECT_EQ(host.positions, (std::vector<int32_t>{120, 60, 61, 300, 300}));
  EXPECT_TRUE(host.links.empty());  // links off
}

TEST(FunctionKeys, ActionTable) {
  struct Case { int32_t code; bool shift; KeyAct act; int32_t value; };
  for (const Case& c : {Case{20, false, KeyAct::CursorMode, 1}, Case{23, false, KeyAct::CursorMode, 4},
                        Case{24, false, KeyAct::FixScale, 0}, Case{30, false, KeyAct::Span, 0},
                        Case{31, false, KeyAct::Span, 5}, Case{40, false, KeyAct::Span, 300},
                        Case{72, false, KeyAct::MontagePick, 1}, Case{101, false, KeyAct::Command, 1154},
                        Case{108, false, KeyAct::Command, 4519}, Case{121, false, KeyAct::ManualEvent, 0x1101},
                        Case{121, true, KeyAct::ManualEvent, 0x110B}, Case{0, false, KeyAct::PluginKey, 0},
                        Case{55, false, KeyAct::PluginKey, 0}}) {
    const KeyAction a = FunctionKeyAction(c.code, c.shift);
    EXPECT_EQ(a.act, c.act) << c.code;
    EXPECT_EQ(a.value, c.value) << c.code;
  }
  char text[16];
  PageClockText(1, 2, 3, 4, text, sizeof text);
  EXPECT_STREQ(text, "T02:03:04");
  PageClockText(2, 2, 3, 4, text, sizeof text);
  EXPECT_STREQ(text, "");
}

}  // namespace
}  // namespace somnara
