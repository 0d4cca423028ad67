// The event code buffers: size, page writes and reads, range fills, gap fills, class counts,
// event ends, area deletes, the Pes switch, and arguments out of range.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "breathkit_fixtures.h"
#include "platform/movable.h"

using namespace breathkit_test;

namespace {

// A record sized for epochs of 30 s at 200 ms a point.
class Night : public DefaultRecord {
 public:
  explicit Night(int32_t epochs) {
    BRKITSetInfo(*this, RESPINFO_EPOCHTIME, 0, 30);
    created = BRKITCreateRespBuffer(*this, epochs);
  }
  std::vector<uint16_t> Resp() const {
    plat::MovableLockGuard<uint16_t> p(fields().codeBuffers[0]);
    return std::vector<uint16_t>(p.get(), p.get() + fields().bufferPoints);
  }
  // Codes c from point a to point b inclusive.
  void Paint(int64_t a, int64_t b, uint16_t c) {
    plat::MovableLockGuard<uint16_t> p(fields().codeBuffers[0]);
    for (int64_t i = a; i <= b; ++i) p.get()[i] = c;
  }
  int32_t created;
};

}  // namespace

TEST(CodeBuffers, SizedForTheNightAndTwentyMinutesMore) {
  Night n(2);
  ASSERT_EQ(n.created, 1);
  EXPECT_EQ(n.fields().bufferCapacity, 6300);
  EXPECT_EQ(n.fields().bufferPoints, 6300);
  EXPECT_EQ(n.fields().bufferSeconds, 60);
  EXPECT_EQ(BRKITGetInfo(n, RESPINFO_RECORDSECONDS, 0), 60);
  EXPECT_EQ(BRKITGetInfo(n, RESPINFO_EPOCHCOUNT, 0), 2);
  for (int f = 0; f < 3; ++f) EXPECT_EQ(plat::MovableSize(n.fields().codeBuffers[f]), 12856u) << f;
  EXPECT_EQ(n.fields().codeBuffers[3], nullptr);  // Pes is off
}

TEST(CodeBuffers, NightsThatCannotBeHeldAreRefused) {
  Night n(2);
  struct Case {
    int32_t epochTime, epochs;
  } cases[] = {{30, 0}, {30, -1}, {30, INT32_MAX}, {-30, 10}, {0, 10}, {1 << 20, 1 << 11}};
  for (const Case& c : cases) {
    BRKITSetInfo(n, RESPINFO_EPOCHTIME, 0, c.epochTime);
    EXPECT_EQ(BRKITCreateRespBuffer(n, c.epochs), 0) << c.epochTime << " x " << c.epochs;
    EXPECT_EQ(n.fields().bufferCapacity, 6300);  // the old buffers stay
  }
  EXPECT_EQ(BRKITCreateRespBuffer(nullptr, 2), 0);
}

TEST(CodeBuffers, RangeFillsAndTheirLimits) {
  struct Case {
    int32_t u, from, to;
    int32_t result;
    int64_t first, last;  // points written, first > last: none
  } cases[] = {
      {10, 100, 120, 11, 50, 60},        // 10.0 s to 12.0 s
      {1, 290, 1000, 46, 1450, 1495},    // to past the end: up to the first point of the last second
      {10, 120, 100, -9, 1, 0},          // from after to writes nothing
      {1, 300, 310, 0, 1, 0},            // from past the recording
      {0, 10, 20, 0, 1, 0},              // no units per second
      {-10, 10, 20, 0, 1, 0},
      {10, -10, 20, 0, 1, 0},            // negative positions
      {10, 10, -20, 0, 1, 0},
      {INT32_MAX, INT32_MAX - 1, INT32_MAX, 2, 4, 5},  // no overflow on the way
  };
  for (const Case& c : cases) {
    Night n(10);
    SCOPED_TRACE(testing::Message() << c.u << " " << c.from << ".." << c.to);
    EXPECT_EQ(BRKITSetRespContData(n, c.u, c.from, c.to, 0x201), c.result);
    const std::vector<uint16_t> codes = n.Resp();
    for (int64_t i = 0; i < int64_t(codes.size()); ++i)
      ASSERT_EQ(codes[i], i >= c.first && i <= c.last ? 0x201 : 0) << i;
  }
}

TEST(CodeBuffers, GapFillLeavesEventsAndShortGaps) {
  Night n(10);
  n.Paint(60, 69, 0x202);   // 12.0-13.8 s
  n.Paint(100, 100, 0x100);  // a lone point at 20 s
  // Range 10 s .. 30 s; gaps 50-59 (1.8 s), 70-99 (5.8 s), 101-150 (9.8 s); minimum 3 s.
  EXPECT_EQ(BRKITSetRespContDataNoSection(n, 1, 10, 30, 0x300, 3), 0);
  const std::vector<uint16_t> codes = n.Resp();
  for (int i = 50; i < 60; ++i) EXPECT_EQ(codes[i], 0) << i;
  for (int i = 60; i < 70; ++i) EXPECT_EQ(codes[i], 0x202) << i;
  for (int i = 70; i < 100; ++i) EXPECT_EQ(codes[i], 0x300) << i;
  EXPECT_EQ(codes[100], 0x100);
  for (int i = 101; i <= 150; ++i) EXPECT_EQ(codes[i], 0x300) << i;
  EXPECT_EQ(codes[151], 0);
  EXPECT_EQ(codes[49], 0);
}

TEST(CodeBuffers, ClassCountsAndEventEnds) {
  Night n(10);
  n.Paint(50, 99, 0x201);  // an apnea from 10 s to 20 s (position bits kept out of the class)
  n.Paint(100, 104, 0x4101);
  EXPECT_EQ(BRKITCheckRespContData(n, 1, 5, 25, 0x200), 50);
  EXPECT_EQ(BRKITCheckRespContData(n, 1, 5, 25, 0x100), 5);
  EXPECT_EQ(BRKITCheckRespContData(n, 1, 5, 25, 0), 101 - 55);
  int32_t end = -7;
  EXPECT_EQ(BRKITCheckRespEndData(n, 12, 30, 0x200, &end), 12);  // starts inside the apnea
  EXPECT_EQ(end, 20);
  EXPECT_EQ(BRKITCheckRespEndData(n, 5, 15, 0x200, &end), 10);
  EXPECT_EQ(end, 15);  // the apnea runs past the range
  end = -7;
  EXPECT_EQ(BRKITCheckRespEndData(n, 30, 40, 0x200, &end), 30);  // none: from, end untouched
  EXPECT_EQ(end, -7);
  EXPECT_EQ(BRKITCheckRespEndData(n, 300, 310, 0x200, &end), -1);
  EXPECT_EQ(BRKITCheckRespEndData(n, -1, 10, 0x200, &end), -1);
  EXPECT_EQ(BRKITCheckRespEndData(n, 12, 5000, 0x200, nullptr), 12);  // to cut, no out
  EXPECT_EQ(BRKITCheckRespEndData(nullptr, 0, 10, 0x200, &end), -1);
}

TEST(CodeBuffers, AreaDeleteTakesJoinedRunsWhole) {
  Night n(10);
  n.Paint(50, 74, 0x201);  // apnea 10-15 s, joined without a gap to
  n.Paint(75, 99, 0x101);  // a hypopnea 15-20 s
  n.Paint(150, 175, 0x300);
  BRKITSetInfo(n, RESPINFO_MODIFIED, 0, 0);
  EXPECT_EQ(BRKITDeleteRespAreaData(n, 40, 40), 0);  // nothing there
  EXPECT_EQ(BRKITGetInfo(n, RESPINFO_MODIFIED, 0), 0);
  EXPECT_EQ(BRKITDeleteRespAreaData(n, 12, 12), 50);
  EXPECT_EQ(BRKITGetInfo(n, RESPINFO_MODIFIED, 0), 1);
  const std::vector<uint16_t> codes = n.Resp();
  for (int i = 40; i < 110; ++i) EXPECT_EQ(codes[i], 0) << i;
  EXPECT_EQ(codes[150], 0x300);
  EXPECT_EQ(BRKITDeleteRespAreaData(n, 29, 300), 0);  // beyond the recording
  EXPECT_EQ(BRKITDeleteRespAreaData(n, -1, 30), 0);
  EXPECT_EQ(BRKITDeleteRespAreaData(n, 31, 31), 26);
}

TEST(CodeBuffers, PagesInAndOut) {
  Night n(10);
  std::vector<uint16_t> page(50, 0x102);
  EXPECT_EQ(BRKITSetArousalData(n, page.data(), 20, 10), 50);
  std::vector<uint16_t> back(50, 9);
  EXPECT_EQ(BRKITGetArousalData(n, back.data(), 20, 10), 50);
  EXPECT_EQ(back, page);
  // A page that would reach the end of the buffer is refused; a read there gives zeros.
  EXPECT_EQ(BRKITSetArousalData(n, page.data(), 299, 1), 5);
  std::vector<uint16_t> big(5 * 1300, 1);
  EXPECT_EQ(BRKITSetArousalData(n, big.data(), 299, 1201), 0);
  EXPECT_EQ(BRKITGetArousalData(n, big.data(), 299, 1201), 5 * 1201);
  EXPECT_EQ(big[0], 0);
  EXPECT_EQ(big[5 * 1201 - 1], 0);
  EXPECT_EQ(big[5 * 1201], 1);
  EXPECT_EQ(BRKITGetArousalData(n, big.data(), 300, 1), 0);
  EXPECT_EQ(BRKITGetArousalData(n, big.data(), -1, 1), 0);
  EXPECT_EQ(BRKITGetArousalData(n, big.data(), 0, -1), 0);
  EXPECT_EQ(BRKITGetArousalData(n, big.data(), 0, INT32_MAX), 0);
  EXPECT_EQ(BRKITSetArousalData(n, nullptr, 0, 1), 0);
  EXPECT_EQ(BRKITClearArousalData(n), 5 * (300 + 1200));
  EXPECT_EQ(BRKITGetArousalData(n, back.data(), 20, 10), 50);
  EXPECT_EQ(back[0], 0);
}

TEST(CodeBuffers, PesCallsNeedPesSwitchedOn) {
  Night n(10);
  std::vector<uint16_t> page(5, 0x100);
  EXPECT_EQ(BRKITSetPesData(n, page.data(), 0, 1), 0);
  EXPECT_EQ(BRKITSetPesContData(n, 1, 0, 2, 0x100), 0);
  EXPECT_EQ(BRKITGetPesData(n, page.data(), 0, 1), 0);
  EXPECT_EQ(BRKITClearPesData(n), 0);
  ASSERT_EQ(BRKITSetInfo(n, RESPINFO_PESENABLE, 0, 1), 1);
  EXPECT_EQ(BRKITSetPesData(n, page.data(), 0, 1), 0);  // no buffer until the next create
  ASSERT_EQ(BRKITCreateRespBuffer(n, 10), 1);
  EXPECT_EQ(BRKITSetPesContData(n, 1, 0, 2, 0x100), 11);
  EXPECT_EQ(BRKITDeletePesAreaData(n, 1, 1), 11);
  // Switched off, the buffer that is still there is not touched.
  ASSERT_EQ(BRKITSetInfo(n, RESPINFO_PESENABLE, 0, 0), 1);
  EXPECT_EQ(BRKITSetPesContData(n, 1, 0, 2, 0x100), 0);
  ASSERT_EQ(BRKITCreateRespBuffer(n, 10), 1);
  EXPECT_EQ(n.fields().codeBuffers[3], nullptr);
}

// A DivTime changed after the buffers were made changes the points of a second, never where
// the buffer ends.
TEST(CodeBuffers, ADivTimeChangedLaterStaysInsideTheBuffer) {
  Night n(10);
  ASSERT_EQ(BRKITSetInfo(n, RESPINFO_DIVTIME, 0, 1), 1);
  EXPECT_GT(BRKITSetRespContData(n, 1, 0, 299, 0x200), 0);
  EXPECT_EQ(BRKITCheckRespContData(n, 1, 0, 299, 0x200), 7500);
  EXPECT_EQ(BRKITDeleteRespAreaData(n, 299, 299), 7500);
  std::vector<uint16_t> page(1000);
  EXPECT_EQ(BRKITSetRespData(n, page.data(), 299, 1), 0);
}

namespace {

// Clearing a family empties its list as a rebuild from the empty buffer does; the respiration
// rebuild is a plain one, so the hypopnea SaO2 fall of the last build becomes 0. Clearing the
// other families leaves it.
TEST(CodeBuffers, ClearingRebuildsTheFamilysList) {
  Night n(10);
  ASSERT_GT(BRKITCreateRespIndexData(n, 0), 0);
  ASSERT_GT(BRKITCreateArousalIndexData(n, 0), 0);
  n.Paint(50, 149, 0x0201);  // a 20-s obstructive apnea
  ASSERT_EQ(BRKITCalculateRespIndex(n, 0, -1, nullptr, 30, 40, 0, 0, 0, 0, 0), 1);
  ASSERT_EQ(BRKITGetInfo(n, RESPINFO_HYPOSAO2DOWN, 0), 30);
  EXPECT_EQ(BRKITClearArousalData(n), 5 * (300 + 1200));
  EXPECT_EQ(BRKITGetInfo(n, RESPINFO_HYPOSAO2DOWN, 0), 30) << "the arousal clear";
  EXPECT_EQ(BRKITGetInfo(n, RESPINFO_INDEXCOUNT, 0), 1);
  EXPECT_EQ(BRKITClearRespData(n), 5 * (300 + 1200));
  EXPECT_EQ(BRKITGetInfo(n, RESPINFO_INDEXCOUNT, 0), 0);
  EXPECT_EQ(BRKITGetInfo(n, RESPINFO_HYPOSAO2DOWN, 0), 0);
  EXPECT_EQ(n.Resp()[100], 0);
}

}  // namespace
