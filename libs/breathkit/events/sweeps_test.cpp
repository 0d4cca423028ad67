// The association and pattern rules: the sweeps against the plain list-by-list loops on random
// unsorted lists, and the rule tables at 200 ms and at 100 ms per point.
#include <gtest/gtest.h>

#include <random>

#include "lists_fixture.h"

using namespace breathkit_test;

namespace {

// Writes entries straight into a list through the direct handle.
void Fill(HRESPINFO h, int kind, const std::vector<RespIndexRecord>& entries) {
  // The guard keeps the list locked for the whole write; entries go in unsorted and replace what
  // the list held, because the count is overwritten rather than added to.
  plat::MovableLockGuard<RespIndexListHead> head(BRKITGetIndexDataHandle(h, kind));
  ASSERT_TRUE(head);
  // A longer vector would be copied past the end of the list. A failed ASSERT leaves only this
  // function, so the calling test still runs on.
  ASSERT_LE(int32_t(entries.size()), head.get()->capacity);
  head.get()->count = int32_t(entries.size());
  std::copy(entries.begin(), entries.end(), reinterpret_cast<RespIndexRecord*>(head.get() + 1));
}
// Returns a copy made while the lock is held, so the result stays valid and unchanged when a later
// call rewrites the list.
std::vector<RespIndexRecord> Read(HRESPINFO h, int kind) {
  plat::MovableLockGuard<RespIndexListHead> head(BRKITGetIndexDataHandle(h, kind));
  auto* r = reinterpret_cast<RespIndexRecord*>(head.get() + 1);
  return std::vector<RespIndexRecord>(r, r + head.get()->count);
}

// The rules as plain loops over the lists, windows in points of 200 ms.
void ArousalLoops(std::vector<RespIndexRecord>& a, const std::vector<RespIndexRecord>& resp,
                  const std::vector<RespIndexRecord>& plm, int keep, int from, int to) {
  // Replaces the low four bits only. The tests below look at the whole low byte, where anything
  // but zero counts as already classified.
  auto set = [](int32_t& c, int v) { c = (c & ~0x0F) | v; };
  if (!keep)
    for (auto& x : a) x.code &= ~0xFF;
  // The range is in seconds, half open, and looks at the start alone: with from 10 and to 20,
  // starts of points 50 to 99 are in, however long the arousal lasts.
  auto in = [&](const RespIndexRecord& x) { return x.start >= from * 5 && x.start < to * 5; };
  // The low byte is checked once per arousal, before the walk over the respiratory list. There is
  // no break, so a later matching entry overwrites an earlier one and the list order decides.
  for (auto& x : a) {
    if (!in(x) || (x.code & 0xFF)) continue;
    for (const auto& r : resp) {
      const int cls = r.code & 0x0F00, end = r.start + r.duration;
      // From 5 s before the event's end, included, to 4 s after it, excluded. An end at point 250
      // takes starts 225 to 269.
      if ((cls == 0x100 || cls == 0x200) && x.start >= end - 25 && x.start < end + 20) set(x.code, 2);
      if (cls == 0x300 && x.start >= r.start && x.start < end) set(x.code, 4);
    }
  }
  // A separate pass, so a movement only gets arousals that no respiratory event has claimed. The
  // window runs from 2 s before the movement's start to 3 s after its end.
  for (auto& x : a) {
    if (!in(x) || (x.code & 0xFF)) continue;
    for (const auto& p : plm)
      if (x.start >= p.start - 10 && x.start < p.start + p.duration + 15) set(x.code, 3);
  }
  for (auto& x : a)
    if (in(x) && !(x.code & 0xFF)) set(x.code, 1);
}

// Nothing is cleared here, unlike the arousal rule with keep 0: a movement that comes in with a
// nonzero low byte keeps it in both modes.
void PlmLoops(std::vector<RespIndexRecord>& plm, const std::vector<RespIndexRecord>& a,
              const std::vector<RespIndexRecord>& resp, int mode, int from, int to) {
  auto set = [](int32_t& c, int v) { c = (c & ~0xFF) | v; };
  for (auto& p : plm) {
    if (p.start < from * 5 || p.start >= to * 5) continue;
    auto arousal = [&] {
      for (const auto& x : a)
        if (x.start >= p.start && x.start < p.start + p.duration + 10) return true;
      return false;
    };
    // Within 1 s of the event's end on either side, the later limit excluded. The class is not
    // looked at, so 0x300 entries count here too.
    auto afterResp = [&] {
      for (const auto& r : resp) {
        const int e = r.start + r.duration - 5;
        if (p.start >= e && p.start < e + 10) return true;
      }
      return false;
    };
    // The mode only sets which association is tried first. The second test sees the code set by
    // the first, so it matters just for movements that meet both conditions.
    if (mode == 0) {
      if (!(p.code & 0xFF) && arousal()) set(p.code, 1);
      if (!(p.code & 0xFF) && afterResp()) set(p.code, 3);
    } else {
      if (!(p.code & 0xFF) && afterResp()) set(p.code, 3);
      if (!(p.code & 0xFF) && arousal()) set(p.code, 1);
    }
  }
}

std::vector<RespIndexRecord> Random(std::mt19937& rng, int n, int span, const std::vector<int32_t>& codes, int maxLen) {
  std::vector<RespIndexRecord> v(static_cast<size_t>(n));
  for (auto& e : v) {
    // About a third of the entries draw extra low bits from 0 to 4, so some arousals and movements
    // arrive already classified and exercise the paths that must leave them alone.
    e.code = codes[rng() % codes.size()] | int32_t(rng() % 3 == 0 ? rng() % 5 : 0);
    e.start = int32_t(rng() % uint32_t(span));
    e.duration = 1 + int32_t(rng() % uint32_t(maxLen));
    e.extra = 0;
  }
  return v;
}

bool SameCodes(const std::vector<RespIndexRecord>& x, const std::vector<RespIndexRecord>& y) {
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (x[i].code != y[i].code) return false;
  return true;
}

TEST(Sweeps, EqualTheListLoopsOnRandomUnsortedLists) {
  // The fixed seed repeats the same sequence of draws, so a failing round can be run again.
  std::mt19937 rng(20261217);
  for (int round = 0; round < 60; ++round) {
    Night n(10);
    const int span = 1000;
    auto resp = Random(rng, 40, span, {0x101, 0x102, 0x201, 0x203, 0x300}, 80);
    auto arousals = Random(rng, 60, span, {0x100}, 30);
    auto plms = Random(rng, 60, span, {0x100, 0x200, 0x300}, 20);
    Fill(n, 0, resp);
    Fill(n, 1, arousals);
    Fill(n, 2, plms);
    // The lists span 200 s of 200 ms points. The range starts within the first 50 s and ends
    // between 100 and 249 s, so entries can fall outside it on both sides.
    const int keep = round % 2, from = int(rng() % 50), to = 100 + int(rng() % 150);
    BRKITCheckAutoArousalPattern(n, keep, from, to);
    auto expected = arousals;
    ArousalLoops(expected, resp, plms, keep, from, to);
    ASSERT_TRUE(SameCodes(Read(n, 1), expected)) << "arousal round " << round;
    const int mode = round % 2;
    // Runs after the arousal call on the same record, so it meets the rewritten arousal list. The
    // loops use only the arousals' starts, which that call should not have changed.
    BRKITCheckAutoPLMsPattern(n, nullptr, mode, from, to);
    auto expectedPlm = plms;
    PlmLoops(expectedPlm, expected, resp, mode, from, to);
    ASSERT_TRUE(SameCodes(Read(n, 2), expectedPlm)) << "PLM round " << round;
  }
}

TEST(Rules, AssociationWindowsAtBothDivTimes) {
  struct Case {
    const char* what;
    // Multiples of 200 ms, so the division by either point length is exact: -5200 gives -26 points
    // at 200 ms and -52 at 100 ms.
    int32_t arousalMs;  // arousal start relative to the apnea's end, ms
    int32_t expected;
  } cases[] = {{"5 s before the end", -5000, AROUSALASSOC_RESP},
               {"just over 5 s before", -5200, AROUSALASSOC_INDEPENDENT},
               {"3.8 s after", 3800, AROUSALASSOC_RESP},
               {"4 s after", 4000, AROUSALASSOC_INDEPENDENT}};
  for (int32_t divTime : {200, 100})
    for (const Case& c : cases) {
      Night n(10, divTime);
      const int32_t pps = n.pps(), end = 50 * pps;
      Fill(n, 0, {{0x0202, 40 * pps, 10 * pps, 0}});
      // A second arousal already classified: keep 1 leaves it, keep 0 reclassifies it.
      Fill(n, 1, {{0x100, end + c.arousalMs / divTime, pps * 3, 0}, {0x103, end, pps * 3, 0}});
      // Keep 1 has to come first, since the run with keep 0 wipes the 3 that this one must leave
      // in place.
      BRKITCheckAutoArousalPattern(n, 1, 0, 200);
      EXPECT_EQ(Read(n, 1)[0].code & 0x0F, c.expected) << c.what << " at " << divTime;
      EXPECT_EQ(Read(n, 1)[1].code & 0x0F, AROUSALASSOC_PLM);
      BRKITCheckAutoArousalPattern(n, 0, 0, 200);
      EXPECT_EQ(Read(n, 1)[1].code & 0x0F, AROUSALASSOC_RESP) << divTime;
    }
}

TEST(Rules, LaterRespirationEntryWins) {
  Night n;
  // The arousal lies inside a Cheyne-Stokes event and 1 s before an apnea's end.
  Fill(n, 0, {{0x0300, 100, 200, 0}, {0x0201, 150, 55, 0}});
  // Both rules match: point 200 lies in the event from 100 to 300, and in the window 180 to 224
  // around the apnea's end at 205.
  Fill(n, 1, {{0x100, 200, 15, 0}});
  BRKITCheckAutoArousalPattern(n, 0, 0, 200);
  EXPECT_EQ(Read(n, 1)[0].code, 0x102);
  // The same entries in the other order. The arousal needs no refill, because keep 0 clears the
  // class left by the first run.
  Fill(n, 0, {{0x0201, 150, 55, 0}, {0x0300, 100, 200, 0}});
  BRKITCheckAutoArousalPattern(n, 0, 0, 200);
  EXPECT_EQ(Read(n, 1)[0].code, 0x104);
}

TEST(Rules, PlmDurationJoinsSidesAndKeepsTheMinimum) {
  for (int32_t divTime : {200, 100}) {
    Night n(10, divTime);
    const int32_t k = 200 / divTime;  // points per 200 ms
    // Left then right, 2 points of 200 ms apart (gap limit 600 ms): one movement of both sides.
    n.Paint(2, 100 * k, 104 * k, PLMSIDE_LEFT);
    n.Paint(2, 106 * k, 110 * k, PLMSIDE_RIGHT);
    // 500 ms minimum: last minus first point of 3 points of 200 ms stays, of 2 goes.
    n.Paint(2, 300 * k, 300 * k + 3 * k - (k - 1), PLMSIDE_LEFT);
    n.Paint(2, 400 * k, 400 * k + 2 * k, PLMSIDE_LEFT);
    BRKITCheckAutoPLMsDuration(n, 500, 5000, 600);
    // Point 105 * k was never painted, so this shows that the gap itself is filled, and the next
    // check that the left part changes its side too.
    EXPECT_EQ(n.At(2, 105 * k), PLMSIDE_BOTH) << divTime;
    EXPECT_EQ(n.At(2, 100 * k), PLMSIDE_BOTH) << divTime;
    // First to last point is 400 ms at both settings. The 500 ms limit holds two whole points of
    // 200 ms, which the run reaches, but five of 100 ms, where it has only four.
    EXPECT_EQ(n.At(2, 300 * k), divTime == 200 ? PLMSIDE_LEFT : 0) << divTime;
    EXPECT_EQ(n.At(2, 400 * k), 0) << divTime;
  }
}

TEST(Rules, ArousalJoinAtTheGapAndOnePointMore) {
  for (int32_t divTime : {200, 100}) {
    Night n(10, divTime);
    const int32_t pps = n.pps(), g = 3 * pps;
    n.Paint(1, 100, 100 + 2 * pps, AROUSALCODE_AROUSAL);
    n.Paint(1, 100 + 2 * pps + g, 100 + 4 * pps + g, AROUSALCODE_AROUSAL);
    n.Paint(1, 1000, 1000 + 2 * pps, AROUSALCODE_AROUSAL);
    n.Paint(1, 1000 + 2 * pps + g + 1, 1000 + 4 * pps + g + 1, AROUSALCODE_AROUSAL);
    BRKITCheckArousalDuration(n, 3, 3);
    // This is the first point of the gap. Joined, the two parts last 2 + 3 + 2 = 7 s; one point
    // more of gap leaves two arousals of 2 s, below the 3 s minimum.
    EXPECT_EQ(n.At(1, 100 + 2 * pps), AROUSALCODE_AROUSAL) << "joined, then long enough";
    EXPECT_EQ(n.At(1, 1000), 0) << "apart, each too short";
  }
}

TEST(Rules, SeriesOfFourNotThreeAndALongGapSaturates) {
  for (int32_t divTime : {200, 100}) {
    const int32_t pps = 1000 / divTime;
    Night n(400, divTime);
    std::vector<RespIndexRecord> plms;
    for (int i = 0; i < 4; ++i) plms.push_back({0x100, (100 + 20 * i) * pps, pps, 0});
    for (int i = 0; i < 3; ++i) plms.push_back({0x100, (1000 + 20 * i) * pps, pps, 0});
    plms.push_back({0x100, (1040 + 6570) * pps, pps, 0});
    Fill(n, 2, plms);
    // A series takes at least 4 movements with onsets 12 to 40 s apart.
    BRKITCalculatePLMsGroup(n, 4, 12, 40);
    const auto out = Read(n, 2);
    // The high half holds the interval to the next movement in tenths of a second, 200 for 20 s;
    // the low half holds the series number.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out[size_t(i)].extra, (200 << 16) | 1) << i;
    // The last of a series has no interval: the next onset is 840 s later, beyond the 40 s limit.
    EXPECT_EQ(out[3].extra, 1);
    EXPECT_EQ(out[4].extra & 0xFFFF, 0);
    // 6,570 s is 65,700 tenths, more than 16 bits hold; cut off, it would leave 164. The unsigned
    // cast keeps the sign bit from spreading in the shift.
    EXPECT_EQ(uint32_t(out[6].extra) >> 16, 0xFFFFu) << "6,570 s reads as the longest, not 16.4 s";
  }
}

// A movement whose [start - 0.5 s, end + 0.5 s] holds an apnea's or hypopnea's end has no
// series and no interval; the others are numbered as if it were not there. Movements of 1 s;
// the respiratory event ends the given seconds after the one movement's start.
TEST(Rules, SeriesLeaveOutMovementsAtARespiratoryEventsEnd) {
  auto x = [](int tenths, int series) { return int32_t(uint32_t(tenths) << 16 | uint32_t(series)); };
  struct Case {
    const char* what;
    std::vector<double> onsets;  // seconds
    int32_t respClass;
    double endAt;  // the event's end, seconds
    // An end at 129.5 s is point 1295 at 100 ms, but would fall between points 647 and 648 at 200
    // ms.
    bool finePointsOnly;  // the end needs 100 ms points
    std::vector<int32_t> extras;
  };
  // With the movement at 130 s left out, 120 to 140 makes a 20 s interval and four movements form
  // a series. Kept, it makes two intervals of 10 s, under the 12 s minimum, which are still
  // recorded but with series 0.
  const std::vector<Case> cases = {
      {"0.4 s before its start: left out, the series no longer broken", {100, 120, 130, 140, 160}, 0x200, 129.6, false,
       {x(200, 1), x(200, 1), 0, x(200, 1), x(0, 1)}},
      {"0.6 s before its start: kept, and it breaks the series", {100, 120, 130, 140, 160}, 0x200, 129.4, false,
       {x(200, 0), x(100, 0), x(100, 0), x(200, 0), 0}},
      {"exactly 0.5 s before its start: left out", {100, 120, 130, 140, 160}, 0x200, 129.5, true,
       {x(200, 1), x(200, 1), 0, x(200, 1), x(0, 1)}},
      {"0.4 s after its end (a hypopnea): left out", {100, 120, 130, 140, 160}, 0x100, 131.4, false,
       {x(200, 1), x(200, 1), 0, x(200, 1), x(0, 1)}},
      {"0.6 s after its end: kept", {100, 120, 130, 140, 160}, 0x100, 131.6, false,
       {x(200, 0), x(100, 0), x(100, 0), x(200, 0), 0}},
      {"a Cheyne-Stokes end is no respiratory event here", {100, 120, 130, 140, 160}, 0x300, 130.5, false,
       {x(200, 0), x(100, 0), x(100, 0), x(200, 0), 0}},
      {"during the movement, the fourth of a series: three are left, no series", {100, 120, 140, 160}, 0x200, 160.5,
       false, {x(200, 0), x(200, 0), x(0, 0), 0}},
      {"the fifth of a series: the series ends at the fourth", {100, 120, 140, 160, 180}, 0x200, 180.4, false,
       {x(200, 1), x(200, 1), x(200, 1), x(0, 1), 0}},
      {"the first of a series: the interval runs from the next kept one", {90, 100, 120, 140, 160}, 0x200, 90.6, false,
       {0, x(200, 1), x(200, 1), x(200, 1), x(0, 1)}},
  };
  for (int32_t divTime : {200, 100}) {
    const int32_t pps = 1000 / divTime;
    for (const Case& c : cases) {
      if (c.finePointsOnly && divTime != 100) continue;
      SCOPED_TRACE(testing::Message() << c.what << " at " << divTime << " ms");
      Night n(400, divTime);
      std::vector<RespIndexRecord> plms;
      for (double s : c.onsets) plms.push_back({0x100, int32_t(s * pps + 0.5), pps, 0});
      // Adding 0.5 rounds to the nearest point, so a product such as 129.6 * 5 that lands just
      // under 648 is not cut to 647.
      const int32_t end = int32_t(c.endAt * pps + 0.5);
      Fill(n, 0, {{c.respClass | 1, end - 20 * pps, 20 * pps, 0}});
      Fill(n, 2, plms);
      BRKITCalculatePLMsGroup(n, 4, 12, 40);
      const auto out = Read(n, 2);
      // Stops before the loop if the sizes differ, as it indexes both vectors with one counter.
      ASSERT_EQ(out.size(), c.extras.size());
      for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].extra, c.extras[i]) << "movement " << i;
    }
  }
}

}  // namespace
