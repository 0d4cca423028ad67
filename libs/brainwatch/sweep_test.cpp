// The live sweep's portable rules: the ring in time order across wraps, the marker queue
// under decimation, refused blocks, the running values and their texts, and the blink.
#include "sweep.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "feed.h"
#include "tables.h"

namespace brainwatch {
namespace {

// A sweeping monitor: `channels` display channels, an optional marker word, frames at
// `rate` per second kept at `pageRate`, a page of `span` seconds, trace rectangle 0..999.
std::unique_ptr<MonitorState> Sweeping(int channels, bool marks, int32_t rate, int32_t pageRate, int32_t span = 1) {
  auto s = std::make_unique<MonitorState>();
  InitState(*s);
  s->channelCount = uint16_t(channels);
  s->markChannels = marks ? 1 : 0;
  s->baseRate = rate;
  s->baseRate2 = pageRate;
  s->frameBytes = 2 * (channels + (marks ? 1 : 0));
  s->traceRect = {0, 0, 999, 499};
  EXPECT_TRUE(SetPageSpan(*s, span));
  SweepPageSpan(*s);
  EXPECT_TRUE(AllocSweep(*s));
  SetSweepFlag(*s, 0);
  return s;
}

// Interleaved frames: channel 0 carries the global frame number t, channel 1 carries -t, the
// marker word (when there is one) whatever `marker` gives for t.
struct Frames {
  std::vector<int16_t> words;
  Frames(const MonitorState& s, int32_t first, int32_t n, uint16_t (*marker)(int32_t) = nullptr) {
    const int stride = s.frameBytes / 2;
    words.assign(size_t(n) * stride, 0);
    for (int32_t i = 0; i < n; ++i) {
      int16_t* f = &words[size_t(i) * stride];
      const int32_t t = first + i;
      if (s.markChannels) f[0] = int16_t(marker ? marker(t) : 0);
      f[ColumnWord(s, 0)] = int16_t(t);
      if (s.channelCount > 1) f[ColumnWord(s, 1)] = int16_t(-t);
    }
  }
};

// Feeds one block through the portable steps of BWM_FEEDBLOCK as the window does.
int32_t Feed(MonitorState& s, const Frames& f, int32_t n) {
  SweepBlock b;
  const int32_t r = StoreSweepBlock(s, f.words.data(), uint64_t(n), f.words.size(), b);
  if (r) return r;
  std::vector<Point> points;
  for (int i = 0; i < UsedChannels(s); ++i)
    if (s.channels[i].shown) SweepChannelPoints(s, b, i, points);
  SweepBaselineDone(s);
  AdvanceSweep(s, b);
  return s.sweepPos;
}

TEST(SweepRing, UnrollsInTimeOrderAcrossWraps) {
  // One-second page of 200 frames, no decimation, blocks of 30: the seventh block (frames
  // 180..209) runs 10 frames past the page end and wraps; after ten blocks the sweep stands at
  // 90. The page then shows frames 90..199 of the first pass followed by 210..299 of the second;
  // 200..209 lie behind the page end and are never shown.
  auto s = Sweeping(2, true, 200, 200);
  int32_t t = 0;
  for (int block = 0; block < 10; ++block, t += 30) Feed(*s, Frames(*s, t, 30), 30);
  EXPECT_EQ(s->sweepPos, 90);
  std::vector<int16_t> c0, c1;
  ASSERT_TRUE(UnrollRing(*s, 0, c0));
  ASSERT_TRUE(UnrollRing(*s, 1, c1));
  ASSERT_EQ(c0.size(), 200u);
  std::vector<int16_t> expected;
  for (int v = 90; v < 200; ++v) expected.push_back(int16_t(v));
  for (int v = 210; v < 300; ++v) expected.push_back(int16_t(v));
  EXPECT_EQ(c0, expected);
  for (size_t i = 0; i < c1.size(); ++i) EXPECT_EQ(c1[i], -c0[i]) << i;
}

TEST(SweepRing, DecimatedBlocksKeepEveryDthFrameInOrder) {
  struct Case {
    int32_t rate, pageRate, block;
  } cases[] = {{1000, 200, 50}, {1000, 200, 23}, {600, 200, 7}, {400, 200, 3}, {200, 200, 199}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.rate << "/" << k.pageRate << " block " << k.block);
    auto s = Sweeping(1, false, k.rate, k.pageRate, 2);
    const int32_t d = k.rate / k.pageRate;
    const int32_t advance = k.block / d;
    ASSERT_GT(advance, 0);
    int32_t t = 0, pos = 0, wraps = 0;
    while (wraps < 2) {
      const int32_t r = Feed(*s, Frames(*s, t, k.block), k.block);
      pos += advance;
      if (pos >= s->pageSamples) pos = 0, ++wraps;
      ASSERT_EQ(r, pos);
      t += k.block;
    }
    std::vector<int16_t> x;
    ASSERT_TRUE(UnrollRing(*s, 0, x));
    ASSERT_EQ(int32_t(x.size()), s->pageSamples);
    // Within a block kept frames are d apart; a block that is not a multiple of d loses its
    // last kept frame to the next block, whose first frame comes block - (advance - 1) x d on.
    const int32_t gap = k.block - (advance - 1) * d;
    for (size_t i = 1; i < x.size(); ++i) {
      const int32_t step = x[i] - x[i - 1];
      EXPECT_TRUE(step == d || step == gap) << i << ": " << x[i - 1] << " -> " << x[i];
    }
  }
}

TEST(SweepRing, ExtraFrameOfAnUnevenBlockIsOverwrittenByTheNext) {
  // 23 frames at decimation 5 keep frames 0, 5, 10, 15 and 20 but move the sweep by 4: the
  // fifth kept frame waits behind the sweep position until the next block's first frame.
  auto s = Sweeping(1, false, 1000, 200);
  SweepBlock b;
  Frames first(*s, 0, 23);
  ASSERT_EQ(StoreSweepBlock(*s, first.words.data(), 23, first.words.size(), b), 0);
  EXPECT_EQ(b.stored, 5);
  EXPECT_EQ(b.advance, 4);
  AdvanceSweep(*s, b);
  EXPECT_EQ(int16_t(RingWord(*s, 4, 0)), 20);
  Frames second(*s, 23, 23);
  ASSERT_EQ(StoreSweepBlock(*s, second.words.data(), 23, second.words.size(), b), 0);
  EXPECT_EQ(int16_t(RingWord(*s, 4, 0)), 23);
  EXPECT_EQ(int16_t(RingWord(*s, 3, 0)), 15);
}

uint16_t FirstTen(int32_t t) { return t < 10 ? uint16_t(t + 1) : 0; }
uint16_t OnFrameTwoAndSeven(int32_t t) { return t == 2 ? 0x21 : t == 7 ? 0x22 : 0; }
uint16_t Every(int32_t t) { return uint16_t(0x100 + t); }

TEST(SweepMarkers, QueueMovesMarksOntoKeptFrames) {
  struct Case {
    const char* name;
    int32_t block;
    uint16_t (*marker)(int32_t);
    int32_t rate;
    std::vector<uint16_t> kept;  // marker words of the kept frames
  } cases[] = {
      // Ten marks on the first ten frames of 50 at decimation 5 reach the ten kept frames in order.
      {"fifty", 50, FirstTen, 1000, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      // A block of 20 keeps four frames: the last six marks are lost.
      {"twenty", 20, FirstTen, 1000, {1, 2, 3, 4}},
      // A mark on a frame that is not kept moves to the next kept frame.
      {"moved", 10, OnFrameTwoAndSeven, 1000, {0x21, 0x22}},
      // Without decimation every frame keeps its own mark.
      {"undecimated", 4, Every, 200, {0x100, 0x101, 0x102, 0x103}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto s = Sweeping(1, true, k.rate, 200);
    Feed(*s, Frames(*s, 0, k.block, k.marker), k.block);
    EXPECT_EQ(SweepMarkWords(*s), k.kept);
    // The marks left over are not carried into the next block.
    Feed(*s, Frames(*s, k.block, k.block), k.block);
    const std::vector<uint16_t> words = SweepMarkWords(*s);
    ASSERT_EQ(words.size(), 2 * k.kept.size());
    for (size_t i = k.kept.size(); i < words.size(); ++i) EXPECT_EQ(words[i], 0) << i;
  }
}

TEST(SweepMarkers, FullQueueKeepsItsOldestWordsInOrder) {
  MarkerQueue q;
  for (int i = 0; i < kMarkerQueue; ++i) ASSERT_TRUE(q.Push(uint16_t(i + 1)));
  EXPECT_FALSE(q.Push(9999));
  EXPECT_EQ(q.Size(), kMarkerQueue);
  for (int i = 0; i < kMarkerQueue; ++i) ASSERT_EQ(q.Pop(), i + 1);
  EXPECT_EQ(q.Pop(), 0);
  // Reading and writing across the end of the storage keeps the order.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 300; ++i) q.Push(uint16_t(round * 1000 + i));
    for (int i = 0; i < 300; ++i) ASSERT_EQ(q.Pop(), round * 1000 + i);
  }
}

TEST(SweepFeed, RefusedBlocksStoreNothing) {
  struct Case {
    const char* name;
    void (*spoil)(MonitorState&);
    int32_t frames;
    int32_t expected;
  } cases[] = {
      {"stopped", [](MonitorState& s) { s.sweepMode = 0; }, 10, -1},
      {"measuring", [](MonitorState& s) { s.sweepMode = 2; }, 10, -1},
      {"no ring", [](MonitorState& s) { std::vector<uint8_t>().swap(s.ringBuffer); }, 10, -2},
      {"frame too short", [](MonitorState& s) { s.frameBytes = 4; }, 10, -1},
      {"no page", [](MonitorState& s) { s.pageSamples = 0; }, 10, -1},
      // The ring holds (1 + 2 + 1) x 200 x 2400 + 256 bytes: 320,042 frames of 6 bytes.
      {"past the ring", [](MonitorState&) {}, 320043, -1},
      {"past the ring later", [](MonitorState& s) { s.sweepPos = 199; }, 319844, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto s = Sweeping(2, true, 200, 200);
    k.spoil(*s);
    const int32_t pos = s->sweepPos;
    const std::vector<uint8_t> before = s->ringBuffer;
    std::vector<int16_t> block(size_t(k.frames) * 3, 7);
    SweepBlock b;
    EXPECT_EQ(StoreSweepBlock(*s, block.data(), uint64_t(k.frames), block.size(), b), k.expected);
    EXPECT_EQ(s->sweepPos, pos);
    EXPECT_TRUE(s->ringBuffer == before);
  }
  // The largest block that fits is taken.
  auto s = Sweeping(2, true, 200, 200);
  std::vector<int16_t> block(size_t(320042) * 3, 7);
  SweepBlock b;
  EXPECT_EQ(StoreSweepBlock(*s, block.data(), 320042, block.size(), b), 0);
  // A buffer shorter than the frame count says is refused.
  auto t = Sweeping(2, true, 200, 200);
  EXPECT_EQ(StoreSweepBlock(*t, block.data(), 10, 29, b), -1);
  EXPECT_EQ(StoreSweepBlock(*t, block.data(), 10, 30, b), 0);
}

TEST(SweepFeed, StopAtSweepEndDrawsTheLastBlockThenRefuses) {
  auto s = Sweeping(1, false, 200, 200);
  SetSweepFlag(*s, 2);
  Frames f(*s, 0, 100);
  SweepBlock b;
  ASSERT_EQ(StoreSweepBlock(*s, f.words.data(), 100, f.words.size(), b), 0);
  SweepAdvance a = AdvanceSweep(*s, b);
  EXPECT_FALSE(a.wrapped);
  ASSERT_EQ(StoreSweepBlock(*s, f.words.data(), 100, f.words.size(), b), 0);
  a = AdvanceSweep(*s, b);
  EXPECT_TRUE(a.wrapped);
  EXPECT_TRUE(a.stopped);
  EXPECT_EQ(s->sweepMode, 0);
  EXPECT_EQ(StoreSweepBlock(*s, f.words.data(), 100, f.words.size(), b), -1);
}

TEST(SweepFeed, SweepFlags) {
  struct Case {
    uint64_t flag;
    uint16_t modeBefore, stopBefore;
    int32_t posBefore;
    uint16_t mode, stop;
    int32_t pos;
  } cases[] = {
      {0, 0, 1, 50, 1, 0, 50}, {1, 0, 1, 50, 0, 0, 50}, {2, 1, 0, 50, 1, 1, 50},
      {3, 1, 0, 50, 1, 1, 0},  {4, 1, 1, 50, 1, 1, 50}, {uint64_t(1) << 33, 0, 0, 50, 0, 0, 50},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flag);
    auto s = Sweeping(1, false, 200, 200);
    s->sweepMode = k.modeBefore;
    s->stopAtSweepEnd = k.stopBefore;
    s->sweepPos = k.posBefore;
    SetSweepFlag(*s, k.flag);
    EXPECT_EQ(s->sweepMode, k.mode);
    EXPECT_EQ(s->stopAtSweepEnd, k.stop);
    EXPECT_EQ(s->sweepPos, k.pos);
  }
}

TEST(SweepFeed, NotificationsAtTheWrap) {
  auto s = Sweeping(1, false, 200, 200);
  s->wrapNotify = 1;
  Frames f(*s, 0, 150);
  SweepBlock b;
  ASSERT_EQ(StoreSweepBlock(*s, f.words.data(), 150, f.words.size(), b), 0);
  EXPECT_FALSE(AdvanceSweep(*s, b).wrapped);
  ASSERT_EQ(StoreSweepBlock(*s, f.words.data(), 150, f.words.size(), b), 0);
  const SweepAdvance a = AdvanceSweep(*s, b);
  EXPECT_TRUE(a.wrapped);
  EXPECT_TRUE(a.wrapNotify);
  EXPECT_FALSE(a.stopped);
  EXPECT_EQ(s->sweepMode, 1);
  EXPECT_EQ(s->sweepPos, 0);
}

TEST(SweepFeed, DecimationNeverZero) {
  auto s = Sweeping(1, false, 100, 200);  // frames slower than the page: every frame is kept
  EXPECT_EQ(s->decimation, 1);
  EXPECT_EQ(Feed(*s, Frames(*s, 0, 10), 10), 10);
}

TEST(SweepDraw, ColumnsAndPolyline) {
  auto s = Sweeping(1, false, 200, 200);  // W 1000 over 200 frames: 5 pixels a frame
  MonitorChannel& c = s->channels[0];
  c.centreY = 250;
  c.scale = 0.5f;
  c.offsetAD = 100;
  s->clipTraces = 0;
  Frames f(*s, 0, 20);
  for (int i = 0; i < 20; ++i) f.words[size_t(i)] = int16_t(100 + 10 * i);
  SweepBlock b;
  ASSERT_EQ(StoreSweepBlock(*s, f.words.data(), 20, f.words.size(), b), 0);
  SweepColumns cols = SweepBlockColumns(*s, b);
  EXPECT_EQ(cols.x0, 0);
  EXPECT_EQ(cols.x1, 2 + 1000 * 20 / 200);
  std::vector<Point> p;
  c.lastY = 250;
  SweepChannelPoints(*s, b, 0, p);
  ASSERT_EQ(p.size(), 21u);
  EXPECT_EQ(p[0].x, 0);
  for (int k = 0; k < 20; ++k) {
    EXPECT_EQ(p[size_t(k) + 1].x, k * 5);
    EXPECT_EQ(p[size_t(k) + 1].y, 250 - (10 * k) / 2);
  }
  EXPECT_EQ(c.runCount, 20);
  EXPECT_EQ(c.runMax, 190);
  EXPECT_EQ(c.lastDiff, 190);
  EXPECT_EQ(c.lastX, 95);
  AdvanceSweep(*s, b);
  // The next block starts one pixel past the old sweep position and shows from 6 before it.
  ASSERT_EQ(StoreSweepBlock(*s, f.words.data(), 20, f.words.size(), b), 0);
  cols = SweepBlockColumns(*s, b);
  EXPECT_EQ(cols.x0, 1 + 100);
  EXPECT_EQ(cols.showLeft, 100 - 6);
  // Clipping holds a channel inside an eighth of the trace height around its centre.
  s->clipTraces = 1;
  SweepChannelPoints(*s, b, 0, p);
  for (size_t k = 1; k < p.size(); ++k) EXPECT_GE(p[k].y, 250 - 499 / 8);
  // The right edge: x1 never leaves the trace rectangle.
  s->sweepPos = 190;
  ASSERT_EQ(StoreSweepBlock(*s, f.words.data(), 20, f.words.size(), b), 0);
  EXPECT_EQ(SweepBlockColumns(*s, b).x1, 999);
}

TEST(SweepDraw, BaselinesFromTheBlockMean) {
  auto s = Sweeping(2, false, 200, 200);
  s->channels[0].autoBase = 1;
  s->channels[0].offsetAD = 5;
  Frames f(*s, 100, 10);  // channel 0 holds 100..109: mean 104
  std::vector<Point> p;
  SweepBlock b;
  ASSERT_EQ(StoreSweepBlock(*s, f.words.data(), 10, f.words.size(), b), 0);
  SweepChannelPoints(*s, b, 0, p);
  SweepChannelPoints(*s, b, 1, p);
  EXPECT_EQ(s->channels[0].baseline, 104 - 5);  // autoBase at the left edge
  EXPECT_EQ(s->channels[1].baseline, 0);
  EXPECT_EQ(SweepBaselineDone(*s), 0);
  AdvanceSweep(*s, b);
  // A request for channel 1 alone is taken from the next block and answered with 20.
  s->baselineRequest = 10;
  s->baselineChannel = 1;
  ASSERT_EQ(StoreSweepBlock(*s, f.words.data(), 10, f.words.size(), b), 0);
  SweepChannelPoints(*s, b, 0, p);
  SweepChannelPoints(*s, b, 1, p);
  EXPECT_EQ(s->channels[1].baseline, -104);
  EXPECT_EQ(s->channels[0].baseline, 99);
  EXPECT_EQ(SweepBaselineDone(*s), 20);
  EXPECT_EQ(s->baselineRequest, 0);
  s->baselineRequest = 1;
  EXPECT_EQ(SweepBaselineDone(*s), 12);
}

TEST(SweepValues, RefreshEveryValueInterval) {
  auto s = Sweeping(1, false, 200, 200);  // 200 frames, value division 5: every 40 frames
  EXPECT_EQ(s->valueInterval, 40);
  Frames f(*s, 0, 30);
  SweepBlock b;
  ASSERT_EQ(StoreSweepBlock(*s, f.words.data(), 30, f.words.size(), b), 0);
  EXPECT_FALSE(AdvanceSweep(*s, b).refreshValues);
  ASSERT_EQ(StoreSweepBlock(*s, f.words.data(), 30, f.words.size(), b), 0);
  EXPECT_TRUE(AdvanceSweep(*s, b).refreshValues);
}

TEST(SweepValues, TextsByMode) {
  // diffs -20, 40, 0, 20 after an A/D offset of 10; one unit per count, calibration offset 1.
  struct Case {
    int mode;
    int32_t sens;
    int16_t offsetAD;
    std::vector<int16_t> samples;
    bool drawn;
    std::string text;
  } cases[] = {
      {1, 10000, 10, {-10, 50, 10, 30}, true, "11.0"},
      {1, 5000, 10, {-10, 50, 10, 30}, true, "11.00"},
      {2, 10000, 10, {-10, 50, 10, 30}, true, "21.0"},
      {3, 10000, 10, {-10, 50, 10, 30}, true, "-19.0/41.0"},
      {4, 10000, 10, {-10, 50, 10, 30}, true, " 60.0"},
      {4, 5000, 10, {-10, 50, 10, 30}, true, "60.00"},
      // A sample at the calibrated zero shows the calibration offset alone.
      {1, 10000, 10, {10, 10}, true, " 1.0"},
      // Beyond the counts a converter gives.
      {1, 10000, -32000, {32000, 32000}, true, "OVER"},
      {3, 10000, -32000, {-32000, 32000}, true, " 1.0/OVER"},
      {4, 10000, -32000, {-32000, 32000}, true, "OVER"},
      {0, 10000, 10, {1, 2}, false, ""},
      {7, 10000, 10, {1, 2}, false, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << k.mode << " " << k.text);
    auto s = Sweeping(1, false, 200, 200);
    MonitorChannel& c = s->channels[0];
    c.valueMode = uint16_t(0x20 | k.mode);  // the column mode in bits 4-7 does not matter here
    c.sens = k.sens;
    c.offsetAD = k.offsetAD;
    c.offsetCal = 1;
    c.unitsPerCount = 1.0f;
    const int32_t n = int32_t(k.samples.size());
    SweepBlock b;
    ASSERT_EQ(StoreSweepBlock(*s, k.samples.data(), uint64_t(n), k.samples.size(), b), 0);
    std::vector<Point> p;
    SweepChannelPoints(*s, b, 0, p);
    EXPECT_EQ(RunningValueText(c), k.drawn);
    if (k.drawn) {
      EXPECT_EQ(std::string(c.valueText), k.text);
    }
    EndValueRefresh(c);
    EXPECT_EQ(c.runCount, 0);
    EXPECT_EQ(c.runSum, 0);
    EXPECT_EQ(c.runMax, c.lastDiff);
    EXPECT_EQ(c.runMin, c.lastDiff);
    EXPECT_FALSE(RunningValueText(c));  // nothing new since the refresh
  }
}

TEST(SweepValues, PositionBandNamesTheFirstBandHoldingTheMean) {
  auto s = Sweeping(1, false, 200, 200);
  MonitorChannel& c = s->channels[0];
  c.valueMode = 0x25;
  SetLevelTable(*s, 0, 0, 2);
  SetLevelTable(*s, 0, 2, 100), SetLevelTable(*s, 0, 3, 40);  // 80..120
  SetLevelTable(*s, 0, 4, 110), SetLevelTable(*s, 0, 5, 100);  // 60..160, overlaps the first
  SetLevelLabel(*s, 0, 0, "Supine");
  SetLevelLabel(*s, 0, 1, "Left");
  struct Case {
    int64_t mean;
    bool drawn;
    const char* text;
  } cases[] = {{100, true, "Supine"}, {120, true, "Supine"}, {121, true, "Left"}, {60, true, "Left"},
               {59, false, ""}, {32767, true, "OVER"}, {-40000, true, "OVER"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mean);
    c.runCount = 4;
    c.runSum = k.mean * 4;
    c.runAbsSum = (k.mean < 0 ? -k.mean : k.mean) * 4;
    EXPECT_EQ(RunningValueText(c), k.drawn);
    if (k.drawn) EXPECT_EQ(std::string(c.valueText), k.text);
  }
}

TEST(SweepValues, TextPlacement) {
  auto s = Sweeping(1, false, 200, 200);
  MonitorChannel& c = s->channels[0];
  c.centreY = 100;
  c.offsetY = 10;
  s->lineHeight = 18;
  CopyText(c.valueText, 32, "12.5");
  c.valueMode = 1;
  PlaceValueText(*s, c, 500, 7, 14);
  EXPECT_EQ(c.valueTextX, 500 - 6 * 7);
  EXPECT_EQ(c.valueTextY, 110 - 9);
  c.valueMode = 2;
  PlaceValueText(*s, c, 500, 6, 14);
  EXPECT_EQ(c.valueTextX, 500 - 6 * 6);
  EXPECT_EQ(c.valueTextY, 110 - 9);
}

TEST(SweepValues, LongIntervalsDoNotOverflow) {
  auto s = Sweeping(1, false, 1000, 1000, 600);  // one value for a whole 600-s page
  s->valueDivision = 1;
  SweepPageSpan(*s);
  MonitorChannel& c = s->channels[0];
  c.valueMode = 1;
  c.unitsPerCount = 1.0f;
  std::vector<int16_t> block(20000, 32000);
  for (int i = 0; i < 30; ++i) {
    SweepBlock b;
    ASSERT_EQ(StoreSweepBlock(*s, block.data(), block.size(), block.size(), b), 0);
    std::vector<Point> p;
    SweepChannelPoints(*s, b, 0, p);
    AdvanceSweep(*s, b);
  }
  EXPECT_EQ(c.runCount, 600000);
  EXPECT_TRUE(RunningValueText(c));
  EXPECT_EQ(std::string(c.valueText), "32000.0");
}

TEST(SweepBlink, SecondPairForThreeBlocksAfterARefresh) {
  auto s = Sweeping(1, false, 200, 200);
  std::vector<int> glyphs;
  for (int i = 0; i < 4; ++i) glyphs.push_back(NextSweepGlyph(*s));
  s->blinkCountdown = 3;
  for (int i = 0; i < 5; ++i) glyphs.push_back(NextSweepGlyph(*s));
  EXPECT_EQ(glyphs, (std::vector<int>{0, 1, 0, 1, 2, 3, 2, 1, 0}));
  for (int g = 0; g < 4; ++g) {
    const uint32_t* rows = SweepGlyphRows(g);
    int dark = 0;
    for (int y = 0; y < kSweepGlyphHeight; ++y) dark += __builtin_popcount(rows[y]);
    EXPECT_GT(dark, 20) << g;
    if (g % 2) {  // the two images of a pair differ, or nothing would blink
      EXPECT_NE(std::vector<uint32_t>(rows, rows + 16),
                std::vector<uint32_t>(SweepGlyphRows(g - 1), SweepGlyphRows(g - 1) + 16));
    }
  }
}

TEST(SweepState, AllocationAndResets) {
  auto s = Sweeping(2, true, 1000, 200, 10);
  EXPECT_EQ(int64_t(s->ringBuffer.size()), int64_t(1 + 2 + 1) * 200 * 2400 + 256);
  EXPECT_EQ(s->decimation, 5);
  EXPECT_EQ(s->valueInterval, 2000 / 5);
  s->sweepPos = 77;
  s->valueCounter = 12;
  s->channels[0].runCount = 4;
  s->channels[0].lastDiff = -3;
  ResetSweep(*s);
  EXPECT_EQ(s->sweepPos, 0);
  EXPECT_EQ(s->valueCounter, 0);
  EXPECT_EQ(s->channels[0].runCount, 0);
  EXPECT_EQ(s->channels[0].runMin, -3);
  s->sweepPos = 50;
  s->baseRate2 = 0;
  EXPECT_FALSE(AllocSweep(*s));  // no page rate, no ring
  EXPECT_TRUE(s->ringBuffer.empty());
  EXPECT_EQ(s->sweepPos, 0);
  EXPECT_EQ(s->decimation, 1);
  s->baseRate2 = 200000;  // a ring beyond what the system keeps for a page
  EXPECT_FALSE(AllocSweep(*s));
}

}  // namespace
}  // namespace brainwatch
