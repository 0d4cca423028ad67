// The event lists through the exports: builders on painted buffers, the desaturation measure,
// Get/Set/Find/Clear, the lost edit, joining, position, write-back and the desaturation list.
#include <gtest/gtest.h>

#include <cstring>

#include "lists_fixture.h"

using namespace breathkit_test;

namespace {

// Bits 8-11 hold the class and the low byte the kind; the four bits above them hold the body
// position, which is 0 here.
constexpr uint16_t kObstructiveHypopnea = 0x0101, kCentralApnea = 0x0202, kCheyneStokes = 0x0300;

// At 200 ms per point a second is 5 points, so the 25-point minimum is 5 s and the 600-point
// maximum is 120 s. Both limits are inclusive, which is why each is tested on the limit and one
// point beyond it.
TEST(EventLists, BuildersOnPaintedBuffers) {
  struct Case {
    const char* what;
    std::vector<std::pair<int64_t, int64_t>> runs;  // [from, to) of hypopnea codes
    int32_t capacity;
    int32_t expected;
  } cases[] = {
      {"nothing painted", {}, 0, 0},
      {"one point short of the minimum", {{100, 124}}, 0, 0},
      {"the minimum", {{100, 125}}, 0, 1},
      {"longer than DetectMaxTime", {{100, 100 + 601}}, 0, 0},
      {"exactly DetectMaxTime", {{100, 100 + 600}}, 0, 1},
      {"the capacity stops the build", {{100, 130}, {200, 230}, {300, 330}}, 2, 2},
  };
  for (const Case& c : cases) {
    Night n;
    // Replaces the list the fixture made. Capacity 0 asks for the default again, so only the last
    // case runs into a full list.
    BRKITCreateRespIndexData(n, c.capacity);
    for (auto [from, to] : c.runs) n.Paint(0, from, to, kObstructiveHypopnea);
    EXPECT_EQ(n.BuildResp(), c.expected) << c.what;
    EXPECT_EQ(BRKITGetRespIndexCount(n), c.expected) << c.what;
  }
}

// A change of code ends a run even without a zero between, so points 100-159 give two entries. The
// third code is neither apnea nor hypopnea: its minimum length is 0, and only classes with a
// minimum are measured, hence extra 0.
TEST(EventLists, AdjacentCodesAreTwoEntriesAndCheyneStokesNeedsNoLength) {
  Night n;
  n.Paint(0, 100, 130, kObstructiveHypopnea);
  n.Paint(0, 130, 160, kCentralApnea);
  n.Paint(0, 400, 401, kCheyneStokes);
  ASSERT_EQ(n.BuildResp(), 3);
  const Entry a = EntryOf(BRKITGetRespIndexData, n, 0), b = EntryOf(BRKITGetRespIndexData, n, 1),
              c = EntryOf(BRKITGetRespIndexData, n, 2);
  EXPECT_EQ(a.code, kObstructiveHypopnea);
  EXPECT_EQ(a.start, 100);
  EXPECT_EQ(a.duration, 30);
  EXPECT_EQ(b.code, kCentralApnea);
  EXPECT_EQ(b.start, 130);
  EXPECT_EQ(c.code, kCheyneStokes);
  EXPECT_EQ(c.duration, 1);
  EXPECT_EQ(c.extra, 0);
  // Outside the list: code 0 and every output 0.
  const Entry none = EntryOf(BRKITGetRespIndexData, n, 3);
  // The OR is 0 only when all four values are.
  EXPECT_EQ(none.code | none.start | none.duration | none.extra, 0);
  // Find answers the entry before the first one that starts at or after the point, but at least 0.
  // Point 0 meets entry 0 and is floored to 0; point 131 meets the start at 400, entry 2, and
  // gives 1; no entry starts at or after 401, so the answer is -1.
  EXPECT_EQ(BRKITFindRespIndexTime(n, 0), 0);
  EXPECT_EQ(BRKITFindRespIndexTime(n, 131), 1);
  EXPECT_EQ(BRKITFindRespIndexTime(n, 401), -1);
}

// Ten seconds of per-second records at 1 raw unit per tenth of a per cent.
std::vector<RespSecondRecord> Seconds(int32_t nadir) {
  std::vector<RespSecondRecord> s(10);
  for (RespSecondRecord& r : s) {
    std::memset(&r, 0, sizeof r);
    // With a physical span of 100 over a digital span of 1000 and both minima 0, raw 950 is 95.0
    // %, or 950 tenths. Raw values can therefore be compared directly with the halves of extra.
    r.sao2High = r.sao2Low = 950;
  }
  // The peak lies inside the baseline window and the low below inside the nadir window; moving
  // either second, or the painted event, changes what is measured.
  s[3].sao2High = 960;
  s[7].sao2Low = nadir;
  return s;
}

// Channel 0 together with a records pointer selects the per-second source. The required fall of 30
// is in tenths of a per cent, and the check flag is on, so a smaller measured fall drops the
// hypopnea.
int32_t BuildWithSeconds(Night& n, const std::vector<RespSecondRecord>& s, int32_t records, int32_t physSpan = 100) {
  // A hypopnea from second 1 for 5 s: baseline over seconds 2-6, nadir over 6-8 (delay 2).
  return BRKITCalculateRespIndex(n, 1, 0, s.data(), 30, 2, physSpan, 1000, 0, 0, records);
}

// Baseline 960 less nadir 925 is 35 tenths and passes; 931 leaves 29 and is dropped; 930 leaves
// exactly 30 and stays, as only a smaller fall is dropped. The drop compares the whole high byte,
// so a code with position bits is measured but not dropped. Extra packs the baseline into the
// upper 16 bits and the nadir into the lower.
TEST(EventLists, DesaturationFromPerSecondRecords) {
  struct Case {
    const char* what;
    uint16_t code;
    int32_t nadir;
    int32_t records;
    int32_t physSpan;
    int32_t count;
    int32_t extra;
  } cases[] = {
      {"3.5 % kept", kObstructiveHypopnea, 925, 10, 100, 1, (960 << 16) | 925},
      {"2.9 % dropped", kObstructiveHypopnea, 931, 10, 100, 0, 0},
      {"3.0 % kept", kObstructiveHypopnea, 930, 10, 100, 1, (960 << 16) | 930},
      {"a positioned hypopnea bypasses", 0x1101, 931, 10, 100, 1, (960 << 16) | 931},
      {"no records measure nothing", kObstructiveHypopnea, 931, 0, 100, 1, 0},
      {"a calibration span of 0 measures nothing", kObstructiveHypopnea, 931, 10, 0, 1, 0},
  };
  for (const Case& c : cases) {
    Night n;
    n.Paint(0, 5, 30, c.code);
    EXPECT_EQ(BuildWithSeconds(n, Seconds(c.nadir), c.records, c.physSpan), c.count) << c.what;
    if (c.count) {
      EXPECT_EQ(EntryOf(BRKITGetRespIndexData, n, 0).extra, c.extra) << c.what;
    }
    EXPECT_EQ(n.At(0, 5), c.code) << c.what << ": a dropped event stays in the buffer";
    // The required fall is stored in the record by the build, even when the build lists nothing.
    EXPECT_EQ(BRKITGetInfo(n, RESPINFO_HYPOSAO2DOWN, 0), 30);
  }
}

// The slot's 1000 ms per value makes the value index equal to the second. The event again starts
// at second 1 for 5 s, so index 4 falls in the baseline window (2-6) and index 8 is the last one
// of the nadir window (6-8).
TEST(EventLists, DesaturationFromTheSaturationSlot) {
  Night n;
  RESPINFO& f = n.fields();
  f.trendSlotCount = 1;
  RespTrendSlot& s = f.slots[0];
  s.mode = RESPTRACE_SAO2;
  s.channel0 = 0;
  s.divTime = 1000;
  s.pointsInUse = 10;
  s.sources[0].physSpan = 100;
  s.sources[0].digSpan = 1000;
  s.data = plat::MovableAlloc(64);
  {
    plat::MovableLockGuard<int16_t> p(s.data);
    for (int i = 0; i < 10; ++i) p.get()[i] = 950;
    p.get()[4] = 970;  // baseline
    p.get()[8] = 900;  // nadir
  }
  n.Paint(0, 5, 30, kObstructiveHypopnea);
  // Channel -1 sends the build to the trend slot, which brings its own calibration; the zero spans
  // passed here are not used.
  ASSERT_EQ(BRKITCalculateRespIndex(n, 1, -1, nullptr, 30, 2, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(EntryOf(BRKITGetRespIndexData, n, 0).extra, (970 << 16) | 900);
  // Without any source nothing is measured and nothing dropped.
  s.mode = RESPTRACE_BIOSIGNAL;
  // The check is still on, but an event without a measure is not held against the required fall.
  ASSERT_EQ(BRKITCalculateRespIndex(n, 1, -1, nullptr, 30, 2, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(EntryOf(BRKITGetRespIndexData, n, 0).extra, 0);
}

// The eight runs start at 100, 200 and so on to 800. Clearing entries 3 to 5 takes those at 400,
// 500 and 600, and the entry at 700 moves down to index 3.
TEST(EventLists, ClearThreeToFiveZeroesExactlyThoseRuns) {
  Night n;
  for (int i = 0; i < 8; ++i) n.Paint(0, 100 + i * 100, 130 + i * 100, kObstructiveHypopnea);
  ASSERT_EQ(n.BuildResp(), 8);
  EXPECT_EQ(BRKITClearRespIndexData(n, 3, 5), 0);
  EXPECT_EQ(BRKITGetRespIndexCount(n), 5);
  EXPECT_EQ(EntryOf(BRKITGetRespIndexData, n, 3).start, 700);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(n.At(0, 100 + i * 100), (i >= 3 && i <= 5) ? 0 : kObstructiveHypopnea) << i;
  // A last beyond the list is bounded to it; first < 0 empties the list and keeps the buffer.
  BRKITClearRespIndexData(n, 3, 100);
  EXPECT_EQ(BRKITGetRespIndexCount(n), 3);
  EXPECT_EQ(n.At(0, 700), 0);
  EXPECT_EQ(n.At(0, 800), 0);
  // Emptying by a negative first index touches the list alone, so the run at 100 is still painted
  // and a rebuild would list it again.
  BRKITClearRespIndexData(n, -1, 0);
  EXPECT_EQ(BRKITGetRespIndexCount(n), 0);
  EXPECT_EQ(n.At(0, 100), kObstructiveHypopnea);
}

// Entries that a caller set past the buffer are cleared and written back within the points
// in use only.
TEST(EventLists, ClearAndWriteBackStayInsideTheBuffer) {
  Night n;
  for (int i = 0; i < 3; ++i) n.Paint(1, 100 + i * 100, 120 + i * 100, AROUSALCODE_AROUSAL);
  ASSERT_EQ(BRKITCalculateArousalIndex(n), 3);
  const int32_t inUse = n.fields().bufferPoints;
  // The end lies far past the buffer, so only the last 5 points in use can be painted.
  EXPECT_EQ(BRKITSetArousalIndexData(n, 0, 0x100, inUse - 5, 1 << 30, 0), 0x100);
  // Covers points -50 to 9; the part before the buffer is cut off, leaving 0 to 9 painted and 10
  // clear.
  EXPECT_EQ(BRKITSetArousalIndexData(n, 1, 0x100, -50, 60, 0), 0x100);
  EXPECT_EQ(BRKITSetArousalIndexData(n, 3, 0x100, 0, 1, 0), 0) << "past the count: refused";
  // This write-back covers the arousal buffer too, as the checks on family 1 below show.
  BRKITRestructSectionResp(n);
  EXPECT_EQ(n.At(1, inUse - 1), AROUSALCODE_AROUSAL);
  EXPECT_EQ(n.At(1, 9), AROUSALCODE_AROUSAL);
  EXPECT_EQ(n.At(1, 10), 0);
  // The cleared ranges are cut to the buffer in the same way, and the untouched third entry
  // remains.
  BRKITClearArousalIndexData(n, 0, 1);
  EXPECT_EQ(n.At(1, inUse - 1), 0);
  EXPECT_EQ(n.At(1, 0), 0);
  EXPECT_EQ(BRKITGetArousalIndexCount(n), 1);
}

// A deleted arousal or leg movement must not stay on the panels nor come back at the next
// build from the buffer.
TEST(EventLists, LostEditDeletedArousalAndPlmStayDeleted) {
  Night n;
  for (int i = 0; i < 3; ++i) n.Paint(1, 100 + i * 100, 120 + i * 100, AROUSALCODE_AROUSAL);
  n.Paint(2, 100, 105, PLMSIDE_LEFT);
  n.Paint(2, 300, 305, PLMSIDE_RIGHT);
  ASSERT_EQ(BRKITCalculateArousalIndex(n), 3);
  ASSERT_EQ(BRKITCalculatePLMsIndex(n), 2);
  BRKITClearArousalIndexData(n, 1, 1);
  BRKITClearPLMsIndexData(n, 0, 0);
  BRKITRestructSectionResp(n);
  BRKITRestructSectionPLMs(n);
  EXPECT_EQ(BRKITGetInfo(n, RESPINFO_MODIFIED, 0), 1);
  EXPECT_EQ(BRKITCalculateArousalIndex(n), 2);
  EXPECT_EQ(BRKITCalculatePLMsIndex(n), 1);
  EXPECT_EQ(n.At(1, 200), 0);
  EXPECT_EQ(n.At(2, 100), 0);
  // The arousal at 200 is gone, so the one at 300 has become entry 1.
  EXPECT_EQ(EntryOf(BRKITGetArousalIndexData, n, 1).start, 300);
  EXPECT_EQ(EntryOf(BRKITGetPLMsIndexData, n, 0).code, PLMSIDE_RIGHT);
  // Deleting all: the list empties, and its write-back empties the buffer.
  BRKITClearArousalIndexData(n, -1, 0);
  EXPECT_EQ(n.At(1, 100), AROUSALCODE_AROUSAL);
  // Until this write-back the buffer still holds the arousals of the emptied list; without it the
  // next build would list them again.
  BRKITRestructSectionResp(n);
  EXPECT_EQ(n.At(1, 100), 0);
  EXPECT_EQ(BRKITCalculateArousalIndex(n), 0);
}

// Starts from the plain record because the Night fixture creates its buffers in its constructor,
// before a test could switch Pes on.
TEST(EventLists, PesRebuildKeepsMeasuresAndClearEmpties) {
  DefaultRecord r;
  BRKITSetInfo(r, RESPINFO_PESENABLE, 0, 1);
  ASSERT_EQ(BRKITCreateRespBuffer(r, 10), 1);
  ASSERT_EQ(BRKITCreatePesIndexData(r, 0), 4000);
  {
    plat::MovableLockGuard<uint16_t> p(r.fields().codeBuffers[3]);
    for (int i = 100; i < 110; ++i) p.get()[i] = PESCODE_PLAIN;
    for (int i = 200; i < 210; ++i) p.get()[i] = PESCODE_AROUSAL;
  }
  ASSERT_EQ(BRKITCalculatePesIndex(r), 2);
  // The first and last elements are non-zero, so a copy that stops short or is shifted shows up in
  // the comparison.
  const int32_t a[9] = {7, 104, 0, 0, 0, 0, 0, 0, 9};
  const float b[8] = {1.5f, 2.5f, 0, 0, 0, 0, 0, -3.0f};
  // Start 200 and duration 10 are exactly what the build found. The rebuild matches old entries on
  // these two values, so a different duration here would lose the measures.
  EXPECT_EQ(BRKITSetPesIndexData(r, 1, PESCODE_AROUSAL, 200, 10, a, b), PESCODE_AROUSAL);
  ASSERT_EQ(BRKITCalculatePesIndex(r), 2);
  int32_t start, duration, ga[9];
  float gb[8];
  EXPECT_EQ(BRKITGetPesIndexData(r, 1, &start, &duration, ga, gb), PESCODE_AROUSAL);
  EXPECT_EQ(std::memcmp(ga, a, sizeof a), 0);
  EXPECT_EQ(std::memcmp(gb, b, sizeof b), 0);
  BRKITClearPesIndexData(r, -1, 0);
  EXPECT_EQ(BRKITGetPesIndexCount(r), 0);
  // Pes switched off: nothing is read, the blocks stay as they were.
  ASSERT_EQ(BRKITCalculatePesIndex(r), 2);
  BRKITSetInfo(r, RESPINFO_PESENABLE, 0, 0);
  // Start and duration are zeroed before the Pes check, while the measure arrays are written only
  // on success; 55 has to survive.
  ga[0] = 55;
  EXPECT_EQ(BRKITGetPesIndexData(r, 0, &start, &duration, ga, gb), 0);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(ga[0], 55);
}

TEST(EventLists, CreateAndTheDirectHandle) {
  Night n;
  EXPECT_EQ(BRKITCreateRespIndexData(n, -1), 0) << "a negative capacity is refused";
  EXPECT_NE(BRKITGetIndexDataHandle(n, 0), nullptr) << "and the old list stays";
  EXPECT_EQ(BRKITCreateArousalIndexData(n, 0), 4000);
  EXPECT_EQ(BRKITCreatePLMsIndexData(n, 0), 8000);
  // The default follows the recording: 200 s with an apnea time set gives room for one event every
  // two seconds, plus one.
  EXPECT_EQ(BRKITCreateRespIndexData(n, 0), 200 / 2 + 1);
  EXPECT_EQ(BRKITCreateSaO2IndexData(n, 0, 3), 4000);
  for (int kind : {0, 1, 2, 3}) EXPECT_NE(BRKITGetIndexDataHandle(n, kind), nullptr) << kind;
  // 4 is the work block of the desaturation list, which exists but is not handed out. The Pes list
  // was not created for this record, and 6 and -1 are no lists.
  for (int kind : {4, 5, 6, -1}) EXPECT_EQ(BRKITGetIndexDataHandle(n, kind), nullptr) << kind;
  plat::MovableLockGuard<RespIndexListHead> head(BRKITGetIndexDataHandle(n, 0));
  // The head records 1680 bytes; the margin allocated beyond them is not included.
  EXPECT_EQ(head.get()->blockSize, (101 + 4) * 16);
  EXPECT_EQ(head.get()->divTime, 200);
  // A count a caller wrote past the capacity is bounded to it.
  head.get()->count = 1 << 30;
  // Locking the list for the count cuts the written value back to the capacity of 101.
  EXPECT_EQ(BRKITGetRespIndexCount(n), 101);
}

// A limit of 2000 ms is 10 points at 200 ms and 20 points at 100 ms. A gap of exactly the limit is
// joined and one point more is not, so a limit fixed in points would fail one of the two rates.
TEST(Joining, GapsAtTwoSecondsFollowDivTime) {
  struct Case {
    int32_t divTime;
    int32_t gapPoints;
    int32_t count;
  } cases[] = {{200, 10, 1}, {200, 11, 2}, {100, 20, 1}, {100, 21, 2}};
  for (const Case& c : cases) {
    Night n(10, c.divTime);
    // Six seconds is 30 or 60 points, above the hypopnea minimum, and two such runs with their gap
    // stay far below the longest event.
    const int32_t len = 6 * n.pps();
    n.Paint(0, 100, 100 + len, kObstructiveHypopnea);
    n.Paint(0, 100 + len + c.gapPoints, 100 + 2 * len + c.gapPoints, kObstructiveHypopnea);
    ASSERT_EQ(n.BuildResp(), 2);
    // Answers 2 whether or not the runs were joined, so the outcome is read by rebuilding from the
    // buffer.
    EXPECT_EQ(BRKITCalculateRespIndexToDiv(n, 2000), 2);
    EXPECT_EQ(n.BuildResp(), c.count) << c.divTime << " " << c.gapPoints;
    if (c.count == 1) {
      EXPECT_EQ(n.At(0, 100 + len), kObstructiveHypopnea) << "the gap carries the code";
    }
  }
}

// The first two runs touch, and their join takes the apnea class from one and the low byte 01 from
// the other: 0x0202 and 0x0101 become 0x0201.
TEST(Joining, ApneaAndObstructionWinAndNoJoinPastTheLongestEvent) {
  Night n;
  n.Paint(0, 100, 150, kCentralApnea);
  n.Paint(0, 150, 200, kObstructiveHypopnea);
  // Two hypopneas of 70 s, 1 s apart: joined they would be 141 s, past DetectMaxTime (120 s).
  n.Paint(0, 1000, 1350, kObstructiveHypopnea);
  // 350 + 5 + 350 is 705 points against a maximum of 600. The gap alone would allow the join, so
  // the length must be what prevents it.
  n.Paint(0, 1355, 1705, kObstructiveHypopnea);
  ASSERT_EQ(n.BuildResp(), 4);
  BRKITCalculateRespIndexToDiv(n, 2000);
  ASSERT_EQ(n.BuildResp(), 3);
  EXPECT_EQ(EntryOf(BRKITGetRespIndexData, n, 0).code, 0x0201);
  EXPECT_EQ(EntryOf(BRKITGetRespIndexData, n, 0).duration, 100);
  EXPECT_EQ(EntryOf(BRKITGetRespIndexData, n, 1).start, 1000);
  EXPECT_EQ(EntryOf(BRKITGetRespIndexData, n, 2).start, 1355);
}

TEST(Position, LevelPlusHalfWidthMatchesAndOverlapsGoLow) {
  Night n;
  RESPINFO& f = n.fields();
  // The second value of a level is its full width, halved in whole numbers: 41 / 2 is 20, the same
  // reach as 40 / 2.
  f.posLevelCount = 2;
  f.posLevelLow[0] = 100, f.posLevelHigh[0] = 41;  // supine 80..120
  f.posLevelLow[1] = 130, f.posLevelHigh[1] = 40;  // right 110..150
  std::strcpy(f.posLabel[0], "Supine");
  std::strcpy(f.posLabel[1], "Right");
  std::strcpy(f.posName[1], "Supine");
  std::strcpy(f.posName[2], "Right");
  // Matches the number of records below, and is what ends the readable seconds for the event at
  // second 58.
  f.analysisSeconds = 60;
  std::vector<RespSecondRecord> s(60);
  std::memset(s.data(), 0, s.size() * sizeof s[0]);
  // Means of 120 (supine and right overlap: supine), 121, 150 (right's level + width / 2), 151.
  const int32_t values[] = {120, 121, 150, 151};
  for (int i = 0; i < 4; ++i) {
    // Event i starts at second 10 * (i + 1) and lasts 30 points, or 6 s. The positions are set for
    // seven seconds, the end second included, so the mean equals the value under test.
    n.Paint(0, 10 * (i + 1) * 5, 10 * (i + 1) * 5 + 30, kObstructiveHypopnea);
    for (int sec = 10 * (i + 1); sec <= 10 * (i + 1) + 6; ++sec) s[size_t(sec)].position = values[i];
  }
  // An event at second 58 would read seconds 58-64: only 58 and 59 are there.
  n.Paint(0, 58 * 5, 58 * 5 + 30, kObstructiveHypopnea);
  s[58].position = s[59].position = 100;
  ASSERT_EQ(n.BuildResp(), 5);
  BRKITCalculateRespPosInfo(n, s.data());
  // 120 fits both levels and takes the lower index; 121 and 150 fit only the second; 151 fits none
  // and gives 0. The fifth event averages its two available seconds to 100.
  const int expected[] = {RESPPOS_SUPINE, RESPPOS_RIGHT, RESPPOS_RIGHT, 0, RESPPOS_SUPINE};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(EntryOf(BRKITGetRespIndexData, n, i).code >> 12, expected[i]) << i;
  // Without records and without a position slot the positions stay.
  BRKITCalculateRespPosInfo(n, nullptr);
  EXPECT_EQ(EntryOf(BRKITGetRespIndexData, n, 1).code >> 12, RESPPOS_RIGHT);
}

// The entry in place has its nadir at 100 and a fall of 500, so a fall of 600 replaces it inside
// the window. Outside the window the fall plays no part, only the nadir order.
TEST(Desaturations, InsertionWindow) {
  struct Case {
    const char* what;
    int32_t nadir, fall;
    int32_t count;
    int32_t at;  // where the new entry lands, -1 dropped
  } cases[] = {
      {"+25 replaces", 125, 600, 1, 0}, {"+26 inserts", 126, 600, 2, 1}, {"-15 replaces", 85, 600, 1, 0},
      {"-16 inserts before", 84, 600, 2, 0}, {"an equal fall stays", 110, 500, 1, -1},
  };
  for (const Case& c : cases) {
    Night n;
    BRKITCreateSaO2IndexData(n, 0, 3);
    ASSERT_EQ(BRKITSetSaO2DataEx(n, 105, 100, 9500, 9000), 1);
    EXPECT_EQ(BRKITSetSaO2DataEx(n, c.nadir + 5, c.nadir, 9500, 9500 - c.fall), c.count) << c.what;
    int32_t rec, nadir, ref, at;
    if (c.at >= 0) {
      EXPECT_EQ(BRKITGetSaO2Data(n, c.at, &rec, &nadir, &ref, &at), c.at);
      EXPECT_EQ(nadir, c.nadir) << c.what;
    } else {
      BRKITGetSaO2Data(n, 0, &rec, &nadir, &ref, &at);
      EXPECT_EQ(nadir, 100) << c.what;
    }
    // An index equal to the count is refused and must leave the output alone, so 77 has to remain.
    nadir = 77;
    EXPECT_EQ(BRKITGetSaO2Data(n, c.count, &rec, &nadir, &ref, &at), -1);
    EXPECT_EQ(nadir, 77);
  }
}

}  // namespace

namespace {

// The stage rejects through the exports on a SLEEPCHART hypnogram: sleep in epochs 2-7.
TEST(StageRejects, ASleepchartHypnogramGivesTheSleepWindow) {
  Night n;
  // Ten epochs of 20 s, asleep from epoch 2 up to but not including 8: seconds 40 to 160, or
  // points 200 to 799.
  Hypnogram hyp(10, 20, 2, 8);
  // One run covers sleep and wake alike, so the reject has to cut inside an event and not just
  // drop whole ones.
  n.Paint(0, 0, 1000, 0x0101);
  n.Paint(1, 0, 1000, AROUSALCODE_AROUSAL);
  ASSERT_EQ(BRKITCheckAutoRespStageReject(n, hyp), 1);
  ASSERT_EQ(BRKITCheckAutoArousalStageReject(n, hyp), 1);
  EXPECT_EQ(n.At(0, 199), 0);
  EXPECT_EQ(n.At(0, 200), 0x0101) << "sleep starts at 40 s";
  EXPECT_EQ(n.At(0, 799), 0x0101);
  EXPECT_EQ(n.At(0, 800), 0) << "and ends at 160 s";
  EXPECT_EQ(n.At(1, 200), 0) << "an arousal cannot start within 10 s of Wake";
  // Ten seconds are 50 points, so the first arousal point kept is 200 + 50.
  EXPECT_EQ(n.At(1, 250), AROUSALCODE_AROUSAL);
  EXPECT_EQ(BRKITCheckAutoRespStageReject(n, nullptr), 0);
}

}  // namespace
