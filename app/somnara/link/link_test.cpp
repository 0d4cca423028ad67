/*
 * Drives LinkMessage, LinkTellPage and LinkTellCursor against a fake port that records what would
 * go to the applications, so no real window or recording is needed. A Link object holds one slot
 * table, one view and one page-turn latch, and its helpers pack the parameters the way an
 * application would. Tests that send sync messages or queries register a window first, because a
 * message names its slot by index and an empty slot is ignored. The results are then read from the
 * port's lists and from the slots.
 */
#include "app/somnara/link/link.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace somnara {
namespace {

// One outgoing message with its word parameter already split into code and low word. The posted
// flag matters because page and cursor news is posted, while query answers must go through Send.
struct Sent {
  uintptr_t to;
  bool posted;
  int code, low;
  int32_t lp;
};

// Records every call in order and moves nothing itself, so a test can tell a held-back action from
// a performed one by the length of a list.
class FakePort : public LinkPort {
 public:
  bool WindowAlive(uintptr_t w) override { return alive.count(w) != 0; }
  void Post(uintptr_t w, uint32_t msg, uint32_t wp, int32_t lp) override { Record(w, true, msg, wp, lp); }
  // The application takes answers sent while it has not timed out; unanswered counts down.
  bool Send(uintptr_t w, uint32_t msg, uint32_t wp, int32_t lp) override {
    Record(w, false, msg, wp, lp);
    // The message is recorded before it is refused, so with answered at 5 the list ends up with
    // six entries. The refusal leaves the counter at -1, so a link that went on sending would be
    // answered again and show up as extra entries.
    if (answered < 0) return true;
    return answered-- > 0;
  }
  // Each jump is accepted, so a missing entry in jumps means the link itself held the jump back.
  bool JumpAndFeed(int32_t s) override {
    jumps.push_back(s);
    return true;
  }
  void BroadcastPosition(int32_t s) override { positions.push_back(s); }
  void PlaceCursor(int32_t q) override { cursors.push_back(q); }
  void PostPageCommand(int id) override { pages.push_back(id); }

  void Record(uintptr_t w, bool posted, uint32_t msg, uint32_t wp, int32_t lp) {
    // Checked for every outgoing message: applications are spoken to with LINKM_SYNC alone, and
    // the slot index is zero even for a window that sits in another slot.
    EXPECT_EQ(msg, static_cast<uint32_t>(LINKM_SYNC));
    EXPECT_EQ(LINK_SLOTINDEX(wp), 0);
    sent.push_back({w, posted, LINK_CODE(wp), LINK_LOW(wp), lp});
  }
  // One window more than there are slots, so a fifth registration fails for want of a slot and not
  // because its window is dead.
  std::set<uintptr_t> alive{101, 102, 103, 104, 105};
  int answered = -1;  // sends answered before the application stops answering; -1 all
  std::vector<Sent> sent;
  std::vector<int32_t> jumps, positions, cursors;
  std::vector<int> pages;
};

// A night that starts at 22:30:00, 8 hours at 200 samples per second, 30-s pages.
LinkView Night() {
  LinkView v{};
  v.on = true;
  v.open = true;
  // 81000 seconds, the figure many expectations below build on. The night ends at 81000 + 28800 =
  // 109800, past the 86400 of midnight.
  v.startOfDay = 22 * 3600 + 30 * 60;
  v.rate = 200;
  v.totalSeconds = 8 * 3600;
  v.pageSeconds = 30;
  // Sixteen characters, so a whole path answer is 17 messages with the closing zero.
  v.path = "C:\\PSG\\NIGHT.DAT";
  v.date[0] = 2026, v.date[1] = 12, v.date[2] = 15;
  return v;
}

// The slot counts from 0 here, one less than the number registration returned. The low word is
// or-ed in unmasked and must lie in 0 to 65535, or it would spill into the code.
uintptr_t SyncWp(int code, int slot, int low) { return (static_cast<uintptr_t>(LINK_HIWORD(code, slot)) << 16) | low; }

// Msg passes the members as they stand at the call, so a test changes v, turn or port between two
// messages and the next one sees it.
struct Link {
  LinkTable t{};
  LinkView v = Night();
  bool turn = false;
  FakePort port;
  intptr_t Msg(uint32_t msg, uintptr_t wp, intptr_t lp) { return LinkMessage(t, v, turn, port, msg, wp, lp); }
  intptr_t Register(uintptr_t w, uint16_t value = 7) { return Msg(LINKM_REGISTER, w, value); }
  void Sync(int code, int slot, int low, int32_t lp) { Msg(LINKM_SYNC, SyncWp(code, slot, low), lp); }
};

// Registration returns the slot index plus one, which leaves 0 free to mean a refusal.
// Unregistering names the window and not the slot, and the freed slot is given out again: 105 gets
// 2 after 102 has left.
TEST(Link, RegisterGivesSlotsOnceEachAndRefusesAFifthOrWhileOff) {
  Link l;
  EXPECT_EQ(l.Register(101), 1);
  EXPECT_EQ(l.Register(102), 2);
  EXPECT_EQ(l.Register(101), 1);  // again: the same slot
  EXPECT_EQ(l.t.slots[0].value, 7);
  EXPECT_EQ(l.Register(103), 3);
  EXPECT_EQ(l.Register(104), 4);
  EXPECT_EQ(l.Register(105), 0);
  l.Msg(LINKM_UNREGISTER, 102, 0);
  EXPECT_EQ(l.t.slots[1].window, 0u);
  EXPECT_EQ(l.Register(105), 2);
  l.v.on = false;
  EXPECT_EQ(l.Register(102), 0);
  l.Msg(LINKM_UNREGISTER, 105, 0);  // unlinking works while linking is off
  EXPECT_EQ(l.t.slots[1].window, 0u);
  EXPECT_EQ(l.Msg(LINKM_RESERVED1, 1, 1), 0);
  EXPECT_EQ(l.Msg(LINKM_RESERVED2, 1, 1), 0);
}

// The latch holds back page turns while it is set, so one left over from an earlier application
// would block the next. Both messages therefore clear it without waiting for a page command.
TEST(Link, RegisteringAndUnregisteringClearTheLatch) {
  Link l;
  l.turn = true;
  l.Register(101);
  EXPECT_FALSE(l.turn);
  l.turn = true;
  l.Msg(LINKM_UNREGISTER, 101, 0);
  EXPECT_FALSE(l.turn);
}

// The link is not told when a window closes, so it has to look before it uses a slot. Here a
// registration finds 102 gone and reuses its slot, and LinkTellPage finds 103 gone and empties it.
TEST(Link, ASlotWhoseWindowIsGoneIsFreed) {
  Link l;
  for (uintptr_t w = 101; w <= 104; ++w) l.Register(w);
  l.port.alive.erase(102);
  l.port.alive.insert(200);
  EXPECT_EQ(l.Register(200), 2);
  l.port.alive.erase(103);
  LinkTellPage(l.t, l.v, l.port, 0);
  EXPECT_EQ(l.t.slots[2].window, 0u);
  for (const Sent& s : l.port.sent) EXPECT_NE(s.to, 103u);
  EXPECT_EQ(l.port.sent.size(), 6u);  // three live windows, two messages each
}

TEST(Link, PageIsToldWithTheDelayTakenOff) {
  Link l;
  l.Register(101);
  l.v.delayMs = 1500;
  LinkTellPage(l.t, l.v, l.port, 120);
  ASSERT_EQ(l.port.sent.size(), 2u);
  EXPECT_TRUE(l.port.sent[0].posted);
  EXPECT_EQ(l.port.sent[0].code, LINKC_START);
  EXPECT_EQ(l.port.sent[0].lp, 81000);
  EXPECT_EQ(l.port.sent[1].code, LINKC_GOTO);
  // The page goes out in whole seconds: 1500 ms count as 1 s, giving 81119 and not a rounded
  // 81118.5. The start time before it carries no delay.
  EXPECT_EQ(l.port.sent[1].lp, 81000 + 120 - 1);
  l.port.sent.clear();
  // Window 101 keeps its slot while linking is off, yet neither function sends it anything.
  l.v.on = false;
  LinkTellPage(l.t, l.v, l.port, 120);
  LinkTellCursor(l.t, l.v, l.port, 0);
  EXPECT_TRUE(l.port.sent.empty());
}

// The cursor goes out as seconds rounded down, with 0 to 999 ms in the low word. In the first case
// 2040 samples are 10.2 s, and 79200 + 10.2 - 1.5 = 79208.7 gives 79208 and 700. In the third,
// -0.3 s becomes -1 and 700, since the millisecond part is never negative.
TEST(Link, CursorCarriesSecondsAndMilliseconds) {
  struct Case {
    int32_t start, delay;
    int64_t point;
    int32_t seconds, ms;
  } cases[] = {
      {22 * 3600, 1500, 2040, 79208, 700},          // 10.2 s in, 1.5 s delay
      {22 * 3600, 0, 0, 79200, 0},
      {0, 300, 0, -1, 700},                         // the delay reaches before the midnight
      {81000, 0, int64_t(7200) * 200 + 1, 88200, 5},  // after midnight counts on past 86400
      {81000, 9999999, 200, 81001 - 300, 0},        // a delay beyond its range is held at 300 s
  };
  for (const Case& c : cases) {
    Link l;
    l.v.startOfDay = c.start;
    l.v.delayMs = c.delay;
    l.Register(101);
    LinkTellCursor(l.t, l.v, l.port, c.point);
    ASSERT_EQ(l.port.sent.size(), 2u);
    EXPECT_EQ(l.port.sent[0].code, LINKC_START);
    EXPECT_EQ(l.port.sent[1].code, LINKC_CURSOR);
    EXPECT_EQ(l.port.sent[1].lp, c.seconds) << c.point;
    EXPECT_EQ(l.port.sent[1].low, c.ms) << c.point;
  }
}

// A time before the start wraps to the far end of the day: 80999 gives 86399 and not -1, so
// comparing with the recording's length is enough to reject it. A time past 86400 is reduced as
// well, so 90000 and 3600 both give 9000.
TEST(Link, ClockToSecondsWrapsAtMidnight) {
  struct Case {
    int32_t t, start, d;
  } cases[] = {
      {81000, 81000, 0}, {81030, 81000, 30}, {86399, 81000, 5399}, {0, 81000, 5400},
      {3600, 81000, 9000}, {86400 + 3600, 81000, 9000}, {80999, 81000, 86399},
      {43199, 36000, 7199}, {50000, 36000, 14000},  // a day recording across noon
  };
  for (const Case& c : cases) EXPECT_EQ(LinkSecondsFromClock(c.t, c.start), c.d) << c.t;
}

// The delay is added on the way in and taken off on the way out, so the two directions cancel. The
// plug-ins get the plain 9000, without the delay.
TEST(Link, GotoJumpsWithTheDelayAddedAndTellsThePlugins) {
  Link l;
  l.Register(101);
  l.v.delayMs = 2000;
  l.Sync(LINKC_GOTO, 0, 0, 3600);  // 01:00 is 9000 s into the 22:30 night
  EXPECT_EQ(l.t.slots[0].gotoSeconds, 3600);
  ASSERT_EQ(l.port.jumps.size(), 1u);
  EXPECT_EQ(l.port.jumps[0], 9002);
  ASSERT_EQ(l.port.positions.size(), 1u);
  EXPECT_EQ(l.port.positions[0], 9000);
  EXPECT_TRUE(l.port.sent.empty());  // the application is not told of its own jump
  l.Sync(LINKC_GOTO, 0, 0, 81000 - 1);  // before the start: the day before, outside the night
  // This is 28800 s into the night, exactly its length, and the end itself already counts as
  // outside.
  l.Sync(LINKC_GOTO, 0, 0, 81000 + 8 * 3600);
  EXPECT_EQ(l.port.jumps.size(), 1u);
  // A start time is only stored in the slot and moves no page.
  l.Sync(LINKC_START, 0, 0, 12345);
  EXPECT_EQ(l.t.slots[0].startSeconds, 12345);
  l.v.open = false;
  l.Sync(LINKC_GOTO, 0, 0, 81000);
  EXPECT_EQ(l.port.jumps.size(), 1u);
}

// An index inside the table is not enough: the slot must hold a living window and linking must be
// on, or the message changes nothing and gets no answer.
TEST(Link, MessagesOfAnUnregisteredSlotOrWhileOffAreIgnored) {
  Link l;
  l.Register(101);
  l.Sync(LINKC_GOTO, 1, 0, 81010);          // slot 2 holds nobody
  l.Msg(LINKM_QUERY, SyncWp(LINKQ_DATE, 3, 0), 0);
  l.Sync(LINKC_MODE, 2, 1, 0);
  EXPECT_TRUE(l.port.jumps.empty());
  EXPECT_TRUE(l.port.sent.empty());
  l.v.on = false;
  l.Sync(LINKC_GOTO, 0, 0, 81010);
  l.Sync(LINKC_MODE, 0, 1, 0);
  l.Msg(LINKM_QUERY, SyncWp(LINKQ_PATH, 0, 0), 0);
  EXPECT_TRUE(l.port.jumps.empty());
  EXPECT_TRUE(l.port.sent.empty());
  EXPECT_EQ(l.t.slots[0].mode, 0);
  l.port.alive.erase(101);  // a window gone: its slot stops answering and is freed
  l.v.on = true;
  l.Sync(LINKC_GOTO, 0, 0, 81010);
  EXPECT_TRUE(l.port.jumps.empty());
  EXPECT_EQ(l.t.slots[0].window, 0u);
}

TEST(Link, CursorNearThePageEndTurnsThePageOnceUntilTheCommandRan) {
  Link l;
  l.Register(101);
  l.v.pageStartPoint = 200 * 60;  // the page 81060 .. 81090
  l.Sync(LINKC_MODE, 0, 1, 0);
  l.Sync(LINKC_CURSOR, 0, 500, 81070);
  // 81070 s and 500 ms are 10.5 s into the page, which is 2100 points at 200 per second, counted
  // from the page start and not from the recording start.
  EXPECT_EQ(l.port.cursors, std::vector<int32_t>{200 * 10 + 100});
  EXPECT_TRUE(l.port.pages.empty());
  // The page command is posted and runs later, so more cursors can arrive near the end before the
  // page has moved. The latch set by the first of these two keeps the second from turning another
  // page.
  l.Sync(LINKC_CURSOR, 0, 950, 81089);  // within a tenth of a second of the end
  l.Sync(LINKC_CURSOR, 0, 960, 81089);
  EXPECT_EQ(l.port.pages, std::vector<int>{kLinkNextPage});
  EXPECT_TRUE(l.turn);
  l.turn = false;  // the page command ran
  l.Sync(LINKC_CURSOR, 0, 0, 81090);  // outside the shown page: ignored
  EXPECT_EQ(l.port.pages.size(), 1u);
  // The latch holds back the page command only: the cursor is still placed for 500, 950 and 960
  // ms.
  EXPECT_EQ(l.port.cursors.size(), 3u);
  // This mode turns at the other end of the page, so a cursor 50 ms after the page start asks for
  // the previous page.
  l.Sync(LINKC_MODE, 0, LINKMODE_BACKWARDS, 0);
  l.Sync(LINKC_CURSOR, 0, 50, 81060);
  EXPECT_EQ(l.port.pages, (std::vector<int>{kLinkNextPage, kLinkPrevPage}));
  l.turn = false;
  l.Sync(LINKC_MODE, 0, 5, 0);  // other modes turn nothing
  l.Sync(LINKC_CURSOR, 0, 50, 81060);
  l.Sync(LINKC_CURSOR, 0, 999, 81089);
  EXPECT_EQ(l.port.pages.size(), 2u);
}

// A negative delay is valid and shifts the other way. 3605.25 s on the clock is 9005.25 s into the
// night, less 1 s is 9004.25, and 4.25 s after the page start at 9000 is point 850.
TEST(Link, CursorAfterMidnightWithDelayLandsOnThePage) {
  Link l;
  l.Register(101);
  l.v.delayMs = -1000;
  l.v.pageStartPoint = 200 * 9000;  // 01:00:00
  l.Sync(LINKC_CURSOR, 0, 250, 3600 + 5);
  ASSERT_EQ(l.port.cursors.size(), 1u);
  EXPECT_EQ(l.port.cursors[0], 200 * 4 + 50);
}

// An application that stops taking the answer in time gets nothing more of it: the viewer
// never waits on it message after message.
TEST(Link, AnAnswerEndsAtTheFirstMessageNotTakenInTime) {
  // A broken-off answer shows one message more than was taken, because the refused one is recorded
  // too. A refusal of the closing zero still gives 17, as nothing follows it.
  const struct {
    const char* name;
    int code;
    int answered;     // messages taken before the time-out
    size_t sent;      // messages sent, the one that timed out included
  } cases[] = {
      {"path, answered whole", LINKQ_PATH, -1, 17},
      {"path, no answer at all", LINKQ_PATH, 0, 1},
      {"path, stops after five characters", LINKQ_PATH, 5, 6},
      {"path, stops at the closing zero", LINKQ_PATH, 16, 17},
      {"date, answered whole", LINKQ_DATE, -1, 3},
      {"date, no answer at all", LINKQ_DATE, 0, 1},
      {"date, stops after the year", LINKQ_DATE, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Link l;
    l.Register(101);
    l.port.answered = c.answered;
    l.Msg(LINKM_QUERY, SyncWp(c.code, 0, 0), 0);
    EXPECT_EQ(l.port.sent.size(), c.sent);
  }
}

// Having held a slot does not vouch for a window: 999 gets slot 1 while it lives, but 0 once it
// has gone.
TEST(Link, RegistrationNeedsALiveWindow) {
  Link l;
  EXPECT_EQ(l.Register(999), 0) << "not a window";
  EXPECT_EQ(l.t.slots[0].window, 0u);
  l.port.alive.insert(999);
  EXPECT_EQ(l.Register(999), 1);
  l.port.alive.erase(999);
  EXPECT_EQ(l.Register(999), 0) << "a window that has gone";
  EXPECT_EQ(l.t.slots[0].window, 0u) << "its slot is freed";
}

TEST(Link, QueriesAnswerPathAndDateToTheAskingSlot) {
  Link l;
  l.Register(101);
  l.Register(102);
  // Slot index 1 is window 102, and the whole answer must go there although 101 registered first.
  l.Msg(LINKM_QUERY, SyncWp(LINKQ_PATH, 1, 0), 0);
  const std::string path = l.v.path;
  ASSERT_EQ(l.port.sent.size(), path.size() + 1);
  std::string got;
  for (size_t i = 0; i < path.size(); ++i) {
    EXPECT_EQ(l.port.sent[i].to, 102u);
    EXPECT_FALSE(l.port.sent[i].posted);
    EXPECT_EQ(l.port.sent[i].code, LINKC_PATHCHAR);
    EXPECT_EQ(l.port.sent[i].low, static_cast<int>(i));
    got += static_cast<char>(l.port.sent[i].lp);
  }
  EXPECT_EQ(got, path);
  // The closing zero carries the path's length as its position, so the application knows where the
  // text ends.
  EXPECT_EQ(l.port.sent.back().low, static_cast<int>(path.size()));
  EXPECT_EQ(l.port.sent.back().lp, 0);
  l.port.sent.clear();
  l.v.path = "\x83\x5C";  // a double-byte character goes as two signed bytes
  l.Msg(LINKM_QUERY, SyncWp(LINKQ_PATH, 0, 0), 0);
  ASSERT_EQ(l.port.sent.size(), 3u);
  // The byte 0x83 arrives as -125, so a receiver has to narrow the value to a byte to get the
  // character back.
  EXPECT_EQ(l.port.sent[0].lp, static_cast<signed char>('\x83'));
  l.port.sent.clear();
  // With no recording open the path is answered as an empty text, a lone closing zero, so the
  // asking application still gets an end.
  l.v.open = false;
  l.Msg(LINKM_QUERY, SyncWp(LINKQ_PATH, 0, 0), 0);
  ASSERT_EQ(l.port.sent.size(), 1u);
  EXPECT_EQ(l.port.sent[0].low, 0);
  EXPECT_EQ(l.port.sent[0].lp, 0);
  l.port.sent.clear();
  // The date is answered although the recording is closed, with the low word 0, 1 and 2 for year,
  // month and day.
  l.Msg(LINKM_QUERY, SyncWp(LINKQ_DATE, 0, 0), 0);
  ASSERT_EQ(l.port.sent.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(l.port.sent[k].code, LINKC_DATE);
    EXPECT_EQ(l.port.sent[k].low, k);
    EXPECT_EQ(l.port.sent[k].lp, l.v.date[k]);
  }
  l.port.sent.clear();
  // An unknown query code gets no message at all, not even a closing one.
  l.Msg(LINKM_QUERY, SyncWp(9, 0, 0), 0);
  EXPECT_TRUE(l.port.sent.empty());
}

}  // namespace
}  // namespace somnara
