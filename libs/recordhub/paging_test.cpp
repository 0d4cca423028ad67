// Page buffers, page codes, jumps, the display filter chain and the time conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "hubtest.h"
#include "paging.h"

using namespace recordhub;
using namespace recordhub::test;

namespace {

// FileSignal and the hub's page reads both draw on fake::g_native, so a test can change a sample
// after OpenSignals and see the change on the next jump.
class Paging : public HubTest {
 protected:
  // A recording of seconds at 1-second frames: channel 0 the event channel, 1 and 2 EEG (type 4)
  // at 200 and 100 Hz.
  void OpenSignals(int seconds, int frameSeconds = 1) {
    // The frame count is an integer division, so seconds should be a multiple of frameSeconds: 95
    // s at 2-second frames would give 47 frames (94 s) while the channels still hold 95 s of
    // samples.
    fake::NativeSection s = RecordingSection(frameSeconds, seconds / frameSeconds);
    s.channels = {EventChannel(100, seconds), SignalChannel(4, 200, seconds, 1), SignalChannel(4, 100, seconds, 2)};
    fake::g_native.sections = {s};
    OpenNative();
  }
  // The reference points into the fake's first section and dies when a test assigns new sections.
  const std::vector<int16_t>& FileSignal(int source) { return fake::g_native.sections[0].channels[source].samples; }
};

// One filter run over a whole signal, from zero states, with the channel's coefficients.
std::vector<int16_t> Reference(DisplayFilter f, int32_t polarity, const std::vector<int16_t>& x) {
  std::vector<int16_t> y(x.size());
  double s = 0, l1 = 0, l2 = 0, m1 = 0, m2 = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    double v = double(x[i]) * polarity;
    if (f.highPassOn) {
      // First-order section with a single state: t is the new state, and the output is the scaled
      // difference between the new state and the old, so a constant input fades to zero.
      double t = v + f.a * s;
      v = f.g * (t - s);
      s = t;
    }
    if (f.lowPassOn) {
      double u = v + f.a1 * l1 + f.a2 * l2;
      v = f.b0 * u + f.b1 * l1 + f.b2 * l2;
      // The older state must take l1 before l1 is overwritten; the other way round both states
      // would hold u. The notch below keeps the same order.
      l2 = l1, l1 = u;
    }
    if (f.notchOn) {
      double u = v + f.c1 * m1 + f.c2 * m2;
      v = f.k0 * u + f.k1 * m1 + f.k2 * m2;
      m2 = m1, m1 = u;
    }
    // Truncation goes toward zero, so -1.7 becomes -1 and not -2. Clamping comes before the cast
    // because a double outside the range of int16_t has no defined conversion; -32768 at polarity
    // -1 is 32768 here and comes out as 32767.
    v = std::trunc(v);
    y[i] = int16_t(std::clamp(v, -32768.0, 32767.0));
  }
  return y;
}

// An EDF signal's samples as the hub hands out an EEG channel of it: turned over, -32768
// becoming 32767.
std::vector<int16_t> Turned(std::vector<int16_t> x) {
  // The negation is done in int, where 32768 fits; only the cast back would overflow, hence the
  // special case.
  for (int16_t& v : x) v = int16_t(v == -32768 ? 32767 : -v);
  return x;
}

TEST_F(Paging, BufferCapacitiesFollowFramesAndPages) {
  // The capacity is the page rounded up to whole frames, at 200 Hz. A 15 s page over 2 s frames
  // needs 8 frames, 16 s or 3200 samples, though the page itself is 3000; a 20 s page inside one
  // 30 s frame needs 6000 for its 4000.
  struct {
    int frameSeconds, pageSeconds;
    int32_t capacity, pageSamples;
  } const cases[] = {{1, 30, 6000, 6000}, {2, 15, 3200, 3000}, {30, 20, 6000, 4000}, {4, 4, 800, 800}};
  for (const auto& c : cases) {
    OpenSignals(120, c.frameSeconds);
    RECORDHUBSetInfo(h, RHINFO_PAGE_SECONDS, 0, c.pageSeconds);
    ASSERT_EQ(RECORDHUBCreateWaveBuffer(h, 0, 1), 1);
    const Channel& ch = I().channels[1];
    EXPECT_EQ(ch.bufferSamples, c.capacity) << c.frameSeconds << "/" << c.pageSeconds;
    // The raw and filtered buffers hold at least two page capacities and 128 samples more, so they
    // are larger than the page a caller reads.
    EXPECT_GE(WaveBufferSamples(ch), size_t(2 * c.capacity + 128));
    EXPECT_EQ(RECORDHUBGetChInfo(h, RHCH_PAGE_SAMPLES, 1), c.pageSamples);
    EXPECT_EQ(ch.markCapacity, 16);
  }
}

TEST_F(Paging, NoBuffersWhileClosedOrForAnotherSection) {
  EXPECT_EQ(RECORDHUBCreateWaveBuffer(h, 0, 1), 0);
  EXPECT_EQ(RECORDHUBPageControl(h, RHPAGE_NONE), 0);
  OpenSignals(60);
  // The recording has only section 0, so asking for buffers of section 1 is refused. No buffers
  // are made by this call in the test, yet the pointer checks below hold, so they rest on those
  // made while opening.
  EXPECT_EQ(RECORDHUBCreateWaveBuffer(h, 1, 1), 0);
  EXPECT_EQ(Buf(1, 3), nullptr);
  EXPECT_EQ(Buf(5, 1), nullptr);  // not below the channel count
  EXPECT_EQ(Buf(0, 0), Buf(0, 1));  // the event channel's page is its raw page
  EXPECT_EQ(Buf(1, 0), Buf(1, 2));
}

TEST_F(Paging, PageCodesMoveOrRefuse) {
  // Over 3600 s. A forward move is refused when it would reach the end: 3580 + 20 is 3600, while
  // 3560 + 20 is allowed. A backward move stops at the epoch offset: 10 - 20 becomes 5. Half pages
  // round down, so a 25 s page moves 12 s, from 100 to 112 or 88. Refused and unknown codes leave
  // the position alone.
  struct {
    int32_t code, position, page, offset, result, after;
  } const cases[] = {
      {RHPAGE_NEXT, 3580, 20, 0, 0, 3580},       {RHPAGE_NEXT, 3560, 20, 0, 1, 3580},
      {RHPAGE_PREV, 10, 20, 5, 1, 5},            {RHPAGE_PREV, 100, 20, 0, 1, 80},
      {RHPAGE_PREV, -1, 20, 0, 0, -1},           {RHPAGE_NEXT_SECOND, 3599, 20, 0, 0, 3599},
      {RHPAGE_NEXT_SECOND, 100, 20, 0, 1, 101},  {RHPAGE_PREV_SECOND, 100, 20, 0, 1, 99},
      {RHPAGE_PREV_SECOND, 3, 20, 5, 1, 5},      {RHPAGE_FIRST, 700, 20, 15, 1, 15},
      {RHPAGE_HALF_NEXT, 100, 25, 0, 1, 112},    {RHPAGE_HALF_NEXT, 3590, 20, 0, 0, 3590},
      {RHPAGE_HALF_PREV, 100, 25, 0, 1, 88},     {RHPAGE_NONE, 42, 20, 0, 1, 42},
      {RHPAGE_RELOAD, 42, 20, 0, 1, 42},         {7, 42, 20, 0, 0, 42},
      {11, 42, 20, 0, 0, 42},                    {-1, 42, 20, 0, 0, 42},
  };
  OpenSignals(3600);
  for (const auto& c : cases) {
    RECORDHUBSetInfo(h, RHINFO_PAGE_SECONDS, 0, c.page);
    RECORDHUBSetInfo(h, RHINFO_EPOCH_OFFSET, 0, c.offset);
    // Each row sets its own page, offset and position, so no row depends on where the one before
    // it ended.
    RECORDHUBSetInfo(h, RHINFO_POSITION, 0, c.position);
    EXPECT_EQ(RECORDHUBPageControl(h, c.code), c.result) << "code " << c.code << " at " << c.position;
    EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_POSITION, 0), c.after) << "code " << c.code << " at " << c.position;
  }
}

TEST_F(Paging, ConcatenatedRawPagesEqualTheFile) {
  OpenSignals(95);
  // The paging loop ends at the last page, so the second channel needs the jump back to 0 to start
  // over.
  for (int source : {1, 2}) {
    const int rate = source == 1 ? 200 : 100;
    ASSERT_EQ(RECORDHUBJumpTimeControl(h, 0), 1);
    std::vector<int16_t> pages;
    do {
      // The pointer is fetched again for every page, and the samples are copied out before the
      // next move overwrites them.
      const int16_t* raw = Buf(source, 1);
      ASSERT_NE(raw, nullptr);
      pages.insert(pages.end(), raw, raw + RECORDHUBGetChInfo(h, RHCH_PAGE_SAMPLES, source));
    } while (RECORDHUBPageControl(h, RHPAGE_NEXT) == 1);
    // Five 20-second pages: the last one runs past the end, which reads as silence.
    ASSERT_EQ(pages.size(), size_t(100 * rate));
    // The file's 95 s must match sample for sample, and the remaining 5 s of the fifth page, 1000
    // samples at 200 Hz, must be zero.
    const std::vector<int16_t>& file = FileSignal(source);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), pages.begin())) << source;
    EXPECT_TRUE(std::all_of(pages.begin() + file.size(), pages.end(), [](int16_t v) { return v == 0; }));
  }
}

TEST_F(Paging, InvertedMinimumSaturatesWithAndWithoutFilters) {
  OpenSignals(40);
  // Changed after opening; the jump below reads the section again and so picks these values up.
  fake::g_native.sections[0].channels[1].samples[0] = -32768;
  fake::g_native.sections[0].channels[1].samples[1] = 1234;
  RECORDHUBSetChInfo(h, RHCH_POLARITY, 1, -1);
  for (int dfs : {0, 1}) {
    RECORDHUBSetInfo(h, RHINFO_DIGITAL_FILTER, 0, dfs);
    ASSERT_EQ(RECORDHUBJumpTimeControl(h, 0), 1);
    EXPECT_EQ(Buf(1, 1)[0], -32768) << dfs;  // the raw page is the file's
    EXPECT_EQ(Buf(1, 2)[0], 32767) << dfs;
    // The plain copy and the filter path must agree here. That holds because this test sets no
    // cut-off or notch, which leaves the chain with only the polarity to apply.
    EXPECT_EQ(Buf(1, 2)[1], -1234) << dfs;
  }
}

TEST_F(Paging, DelaysAreClampedAndPreRollsSizedIntoTheBuffers) {
  OpenSignals(300);
  RECORDHUBSetInfo(h, RHINFO_PRELOAD_SECONDS, 0, 50);  // more than two pages
  I().delayEnable = 1;
  I().channels[1].delay = 45000;  // 45 s, more than the read window allows
  RECORDHUBSetInfo(h, RHINFO_DIGITAL_FILTER, 0, 1);
  ASSERT_EQ(RECORDHUBCreateWaveBuffer(h, 0, 1), 1);
  EXPECT_EQ(fake::g_native.window, 50 + 20 + 30);
  // Two pages and 128 samples would come to 8128 at 200 Hz and a 20 s page, less than the 10000
  // samples of a 50 s pre-roll, so the preload has to enlarge the buffer too.
  EXPECT_GE(WaveBufferSamples(I().channels[1]), size_t(50 * 200));
  // Opening and making the buffers may have read already; clearing the log leaves only the jump's
  // read, which starts at 100 - 50 and spans preload, page and the clamped delay.
  fake::g_native.reads.clear();
  ASSERT_EQ(RECORDHUBJumpTimeControl(h, 100), 1);
  ASSERT_EQ(fake::g_native.reads.size(), 1u);
  EXPECT_EQ(fake::g_native.reads[0], (std::pair<int32_t, int32_t>{50, 50 + 20 + 30}));
  // The channel's page starts 30 s (the clamped delay) after the position.
  const std::vector<int16_t>& file = FileSignal(1);
  EXPECT_TRUE(std::equal(file.begin() + 130 * 200, file.begin() + 150 * 200, Buf(1, 1)));
}

// The EDF reader copies its whole window as it was last sized: buffers made later for a
// smaller window still take the copy (ASan watches the native run).
TEST_F(Paging, EdfCopiesStayInsideTheirBuffers) {
  fake::g_edf.duration = 1;
  fake::g_edf.records = 200;
  fake::g_edf.totalSamples = 200 * 200;
  fake::EdfSignal eeg;
  eeg.samples = TestSignal(200 * 200, 200, 3);
  fake::g_edf.signals = {eeg, eeg};
  const std::string edf = Here("rh_copy.edf");
  {
    // The file only has to exist, since the signals come from fake::g_edf. The block ends the File
    // object's life before the hub opens the path.
    plat::File f;
    ASSERT_TRUE(f.Open(edf.c_str(), plat::OpenMode::Create));
    ASSERT_TRUE(f.Write("x", 1));
  }
  RECORDHUBGetVersion();
  RECORDHUBSetInfo(h, RHINFO_PRELOAD_SECONDS, 0, 50);
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, edf.c_str()), 1);
  EXPECT_EQ(fake::g_edf.window, 70);
  // Shrinks the settings after the open sized the reader's window at 50 + 20 s, so the new buffers
  // are made for a 5 s page while the reader's window is still the old one.
  RECORDHUBSetInfo(h, RHINFO_PRELOAD_SECONDS, 0, 0);
  RECORDHUBSetInfo(h, RHINFO_PAGE_SECONDS, 0, 5);
  ASSERT_EQ(RECORDHUBCreateWaveBuffer(h, 0, 0), 1);
  ASSERT_EQ(RECORDHUBJumpTimeControl(h, 100), 1);
  const std::vector<int16_t> turned = Turned(eeg.samples);
  EXPECT_TRUE(std::equal(turned.begin() + 100 * 200, turned.begin() + 105 * 200, Buf(1, 1)));
  std::remove(edf.c_str());
}

TEST_F(Paging, WaveMarksStayInsideTheBufferTheyWereMadeWith) {
  OpenSignals(40);
  RECORDHUBSetInfo(h, RHINFO_MAX_MARKS, 0, 4);
  ASSERT_EQ(RECORDHUBCreateWaveBuffer(h, 0, 1), 1);
  const int32_t mark[4] = {1, 2, 3, 4};
  // Index -1 appends and returns -1, so success shows only in the count read back below.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(RECORDHUBSetWaveMarkInfo(h, 1, -1, mark), -1);
  int16_t count = -1;
  EXPECT_NE(RECORDHUBGetWaveMarkHandle(h, 1, &count), nullptr);
  EXPECT_EQ(count, 3);
  RECORDHUBSetWaveMarkInfo(h, 1, 4, mark);  // index MaxMarkN: ignored
  RECORDHUBGetWaveMarkHandle(h, 1, &count);
  EXPECT_EQ(count, 3);
  RECORDHUBSetInfo(h, RHINFO_MAX_MARKS, 0, 1000);  // raised after the buffers were made
  // Two limits apply to an index: the current maximum and the slots really allocated. Index 4 lies
  // inside the 20 slots but fails the maximum of 4; 500 passes the raised maximum of 1000 but lies
  // outside the slots; 19 passes both.
  RECORDHUBSetWaveMarkInfo(h, 1, 500, mark);
  RECORDHUBGetWaveMarkHandle(h, 1, &count);
  EXPECT_EQ(count, 3);
  RECORDHUBSetWaveMarkInfo(h, 1, 19, mark);  // the last slot of 4 + 16
  RECORDHUBGetWaveMarkHandle(h, 1, &count);
  // Writing slot 19 raises the count to 20, past the slots between that were never set.
  EXPECT_EQ(count, 20);
  const auto* marks = static_cast<const int32_t*>(RECORDHUBGetWaveMarkHandle(h, 1, &count));
  // A mark is four int32_t, 16 bytes, so slot 19 begins at the 76th integer of the block.
  EXPECT_EQ(std::memcmp(marks + 19 * 4, mark, 16), 0);
  EXPECT_EQ(RECORDHUBClearWaveMarkInfo(h, 1), 1);
  RECORDHUBGetWaveMarkHandle(h, 1, &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(RECORDHUBClearWaveMarkInfo(h, 9), 0);
}

TEST_F(Paging, DifferenceWaveOfTwoChannels) {
  // Two channels of 200 Hz give pages of equal length, 20 s or 4000 samples, which a difference
  // needs; the third, at 100 Hz, is there to be refused.
  fake::NativeSection s = RecordingSection(1, 40);
  s.channels = {SignalChannel(4, 200, 40, 1), SignalChannel(4, 200, 40, 2), SignalChannel(4, 100, 40, 3)};
  fake::g_native.sections = {s};
  OpenNative();
  int32_t n = -1;
  void* block = RECORDHUBCretaeDiffWaveHandle(h, 1, 0, 1, &n);
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(n, 4000);
  const auto* d = static_cast<const int16_t*>(block);
  // The cast makes the expected difference wrap and not clip: 30000 - (-30000) is 60000, which
  // becomes -5536.
  for (int i = 0; i < n; ++i) ASSERT_EQ(d[i], int16_t(Buf(0, 1)[i] - Buf(1, 1)[i])) << i;
  FreeMovable(block);
  // A refused call must also write 0 to the count, which still holds 4000 from the call before.
  EXPECT_EQ(RECORDHUBCretaeDiffWaveHandle(h, 1, 0, 2, &n), nullptr);  // different page samples
  EXPECT_EQ(n, 0);
  EXPECT_EQ(RECORDHUBCretaeDiffWaveHandle(h, 5, 0, 1, &n), nullptr);
}

TEST_F(Paging, TimeConversions) {
  OpenSignals(40);
  // One second before midnight, so point 300, which is 1 s and 100 samples at 200 Hz, lands on
  // 00:00:00 and shows the roll-over of hours, minutes and seconds at once.
  I().startTime[3] = 23, I().startTime[4] = 59, I().startTime[5] = 59;
  int16_t pt[4] = {-1, -1, -1, -1};
  EXPECT_EQ(RECORDHUBGetPointToTime(h, 300, pt), 1);
  EXPECT_EQ(pt[0], 0);
  EXPECT_EQ(pt[1], 0);
  EXPECT_EQ(pt[2], 0);
  EXPECT_EQ(pt[3], 100);
  EXPECT_EQ(RECORDHUBGetPointToTime(h, 300, nullptr), -1);

  int16_t t[3];
  I().epochOffset = 0;
  // Epochs count from 1: 100000 / 20 is 5000 whole epochs, so the moment lies in epoch 5001. With
  // 1 as the second argument the time is elapsed, and 100000 s is 27 full hours.
  EXPECT_EQ(RECORDHUBGetTimeToEpochEx(h, 1, 100000, t), 100000 / 20 + 1);
  EXPECT_EQ(t[0], 27);  // elapsed hours go past a day
  EXPECT_EQ(RECORDHUBGetTimeToEpochEx(h, 0, 100000, t), 5001);
  // Clock time adds the start, 86399 s into the day: 186399 s is 51 full hours, which is 3 o'clock
  // after taking off two days.
  EXPECT_EQ(t[0], (100000 + 86399) / 3600 % 24);
  // t[0] still holds the 3 from the call before, so the zero below proves that this call wrote it.
  EXPECT_EQ(RECORDHUBGetTimeToEpoch(h, 1, t), 1);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[1], 0);
  EXPECT_EQ(t[2], 0);

  int32_t offset = -1;
  RECORDHUBSetInfo(h, RHINFO_FRAME_SECONDS, 0, 30);
  // Point 15007 is 75 s and 7 samples in. With 30 s frames its frame starts at 60 s, and the
  // offset is the remaining 15 s and 7 samples, 3007.
  EXPECT_EQ(RECORDHUBGetPointToFrameTime(h, 200 * 75 + 7, &offset), 60);
  EXPECT_EQ(offset, 200 * 15 + 7);
  EXPECT_EQ(RECORDHUBGetPointToFrameTime(h, 1, nullptr), -1);
}

// Several channels' chains run side by side give each channel the output and the states of
// its chain run alone, bit for bit: for every set of stages, mixed in one call, any number of
// channels, the polarities +1, -1 and others, states carried in, and samples that clip.
TEST(DisplayFilterLanes, ChannelsSideBySideAsEachAlone) {
  // Bits 0 to 2 of stages switch the high-pass, low-pass and notch on, and bit 3 carries in
  // non-zero states: 13 is high-pass and notch with states. Several coefficients vary with n, so a
  // lane that used its neighbour's would give a different result.
  auto filter = [](int stages, int n) {
    DisplayFilter f{};
    f.highPassOn = stages & 1, f.a = 0.99 - 0.001 * n, f.g = 0.995 + 0.0001 * n, f.s = stages & 8 ? 17.25 * n : 0.0;
    f.lowPassOn = (stages >> 1) & 1, f.a1 = 1.1 + 0.01 * n, f.a2 = -0.4, f.b0 = 0.07 * (n + 1), f.b1 = 0.14, f.b2 = 0.07;
    f.l1 = stages & 8 ? -3.5 : 0.0, f.l2 = stages & 8 ? 1e-3 * n : 0.0;
    f.notchOn = (stages >> 2) & 1, f.c1 = 1.2, f.c2 = -0.85 + 0.001 * n, f.k0 = 0.92, f.k1 = -1.3, f.k2 = 0.92;
    f.m1 = stages & 8 ? 250.0 : 0.0, f.m2 = stages & 8 ? -125.5 : 0.0;
    return f;
  };
  // One polarity for each of up to nine channels. The smallest int32_t is written as a subtraction
  // because 2147483648 does not fit in an int; it makes almost every sample clip.
  const int32_t polarities[] = {1, -1, 1, 3, -1, 1, -2147483647 - 1, 1, -1};
  const size_t lengths[] = {0, 1, 7, 613};
  for (size_t samples : lengths) {
    // With kLanes at 4 these counts cover every remainder, with and without full groups before it:
    // 9 is two groups of four and one channel left over.
    for (int count = 1; count <= 9; ++count) {
      // Patterns 0 to 7 give all channels the same stages and zero states. From 8 on, channel c
      // gets (pattern + 3c) % 16, so pattern 8 gives 8, 11, 14, 1 and so on, mixing both stages
      // and carried states.
      for (int pattern = 0; pattern < 16; ++pattern) {
        SCOPED_TRACE(testing::Message() << samples << " samples, " << count << " channels, pattern " << pattern);
        const size_t n = static_cast<size_t>(count);
        std::vector<std::vector<int16_t>> in(n), alone(n), together(n);
        std::vector<DisplayFilter> mine(n), theirs;
        std::vector<ChainLane> lanes;
        for (int c = 0; c < count; ++c) {
          for (size_t i = 0; i < samples; ++i) {
            const uint32_t r = uint32_t(i * 2654435761u + uint32_t(c) * 40503u + uint32_t(pattern) * 977u);
            // Extremes sit at fixed places, -32768 at 3, 100, 197 and 32767 at 5, 94, 183, so even
            // the run of 7 samples has one of each. The rest is the upper half of a mixed 32-bit
            // number, the same in every run.
            in[size_t(c)].push_back(i % 97 == 3 ? int16_t(-32768) : i % 89 == 5 ? int16_t(32767) : int16_t(r >> 16));
          }
          // All stages alike for the first patterns, then mixed between the channels.
          mine[size_t(c)] = filter(pattern < 8 ? pattern : (pattern + c * 3) % 16, c);
          // One element more than the run writes, preset to -7: a write past the end changes it
          // and shows up in the comparison below.
          alone[size_t(c)].assign(samples + 1, int16_t(-7));
          together[size_t(c)].assign(samples + 1, int16_t(-7));
        }
        // Copied once every filter is set and before the single runs change the states in mine, so
        // both ways start alike. The lanes keep pointers into theirs, so it must not be resized
        // from here on.
        theirs = mine;
        for (int c = 0; c < count; ++c) {
          const int32_t polarity = polarities[size_t(c)];
          RunDisplayFilter(mine[size_t(c)], polarity, in[size_t(c)].data(), alone[size_t(c)].data(), samples);
          lanes.push_back({&theirs[size_t(c)], polarity, in[size_t(c)].data(), together[size_t(c)].data()});
        }
        RunDisplayFilters(lanes.data(), count, samples);
        for (int c = 0; c < count; ++c) {
          ASSERT_EQ(together[size_t(c)], alone[size_t(c)]) << "channel " << c;
          // Comparing bytes is stricter than comparing doubles, since it tells -0.0 from 0.0. It
          // also covers the coefficients and flags, which a run must leave as they were.
          ASSERT_EQ(std::memcmp(&theirs[size_t(c)], &mine[size_t(c)], sizeof(DisplayFilter)), 0) << "states of " << c;
        }
      }
    }
  }
}

#ifdef RECORDHUB_DISPLAY_FILTER_DESIGN

class Filtered : public Paging {
 protected:
  // EEG channels with a 5 Hz high-pass, a 35 Hz low-pass and the 50 Hz notch; filters on.
  void Setup(int preload) {
    // Everything is set before the buffers are made, because their size depends on the preload.
    RECORDHUBSetInfo(h, RHINFO_DIGITAL_FILTER, 0, 1);
    RECORDHUBSetInfo(h, RHINFO_PRELOAD_SECONDS, 0, preload);
    for (int k : {1, 2}) {
      // Cut-offs are given in thousandths of a hertz: 5000 is 5 Hz and 35000 is 35 Hz.
      RECORDHUBSetChInfo(h, RHCH_DISP_LOWCUT, k, 5000);
      RECORDHUBSetChInfo(h, RHCH_DISP_HIGHCUT, k, 35000);
      RECORDHUBSetChInfo(h, RHCH_DISP_NOTCH, k, 1);
    }
    ASSERT_EQ(RECORDHUBCreateWaveBuffer(h, 0, 1), 1);
  }
  // The filtered page against the same stretch of one run over the whole signal.
  int MaxDifference(int source, const std::vector<int16_t>& whole) {
    const int32_t p = RECORDHUBGetInfo(h, RHINFO_POSITION, 0);
    const int rate = I().channels[source].rate;
    const int32_t n = RECORDHUBGetChInfo(h, RHCH_PAGE_SAMPLES, source);
    const int16_t* page = Buf(source, 2);
    int worst = 0;
    // The last page can run past the signal, so only samples that the reference has are compared.
    // Without any such sample the result is 0, the same as a perfect match.
    for (int32_t i = 0; i < n && size_t(p) * rate + i < whole.size(); ++i)
      worst = std::max(worst, std::abs(int(page[i]) - int(whole[size_t(p) * rate + i])));
    return worst;
  }
};

TEST_F(Filtered, DesignFollowsTheChannelSettings) {
  OpenSignals(40);
  Setup(2);
  const DisplayFilter& f = I().channels[1].filter;
  ASSERT_TRUE(f.lowPassOn && f.highPassOn && f.notchOn);
  // The cosine of 135 degrees is about -0.7071, so q is about 0.7071 as well. The tangent in w
  // warps the 35 Hz edge to make up for the bilinear transform.
  const double q = -1.0 / (2.0 * std::cos(2.3561944905));
  const double w = std::tan(3.141592654 * 35.0 / 200.0), den = q * (1 + w * w) + w;
  EXPECT_NEAR(f.b0, q * w * w / den, 1e-12);
  EXPECT_NEAR(f.a1, -2 * q * (w * w - 1) / den, 1e-12);
  EXPECT_NEAR(f.a2, -(q * (1 + w * w) - w) / den, 1e-12);
  // The high-pass edge is not warped: B is about 0.157, which gives a of about 0.854 and g of
  // about 0.927.
  const double B = 5.0 * 6.283185308 / 200.0;
  EXPECT_NEAR(f.a, (2 - B) / (2 + B), 1e-12);
  EXPECT_NEAR(f.g, 2 / (2 + B), 1e-12);
  // 50 Hz at 200 Hz is a quarter of the rate, where the tangent is 1: W is about 400, E about 4
  // and G about 10, so k0 is about 0.8 and c1 about 0.
  const double W = 2 * 200.0 * std::tan(3.141592654 * 50.0 / 200.0), T = 1 / 200.0, E = W * T * W * T;
  const double G = E + 4 + 2 * W * T / 2.0;
  EXPECT_NEAR(f.k0, (E + 4) / G, 1e-9);
  EXPECT_NEAR(f.c1, 2 * (4 - E) / G, 1e-9);

  // Cut-offs the rate cannot carry, or that the recording already applied, switch a filter off.
  struct {
    int32_t rate, highCut, recHFF, lowCut, recLFF;
    bool lowPass, highPass;
  } const cases[] = {{100, 35000, 0, 300, 0, true, true}, {60, 35000, 0, 300, 0, false, true},
                     {100, 35000, 30, 300, 0, false, true}, {100, 35000, 0, 300, 300, true, false},
                     {100, 35000, 0, 300, 299, true, true}, {0, 35000, 0, 300, 0, true, true}};
  for (const auto& c : cases) {
    Channel& ch = I().channels[2];
    // Both flags start at 1, so a 0 afterwards can only come from the set-up call.
    ch.filter.lowPassOn = ch.filter.highPassOn = 1;
    ch.rate = c.rate, ch.dispHighCut = c.highCut, ch.recHFF = c.recHFF, ch.dispLowCut = c.lowCut, ch.recLFF = c.recLFF;
    SetupDisplayFilter(I(), 2);
    EXPECT_EQ(ch.filter.lowPassOn != 0, c.lowPass) << c.rate << " " << c.recHFF;
    EXPECT_EQ(ch.filter.highPassOn != 0, c.highPass) << c.lowCut << " " << c.recLFF;
  }
}

TEST_F(Filtered, PagesEqualOneRunOverTheWholeSignal) {
  OpenSignals(200);
  Setup(3);
  for (int source : {1, 2}) {
    const std::vector<int16_t> whole = Reference(I().channels[source].filter, 1, FileSignal(source));
    ASSERT_EQ(RECORDHUBPageControl(h, RHPAGE_FIRST), 1);
    int pages = 0;
    do {
      // Paging on with RHPAGE_NEXT carries the states over from page to page, so the match must be
      // exact and not merely within one.
      ASSERT_EQ(MaxDifference(source, whole), 0) << "page at " << RECORDHUBGetInfo(h, RHINFO_POSITION, 0);
      ++pages;
    } while (RECORDHUBPageControl(h, RHPAGE_NEXT) == 1);
    EXPECT_EQ(pages, 10);
    // A jump nearer the start than the preload pre-rolls from the start: the same run exactly.
    ASSERT_EQ(RECORDHUBJumpTimeControl(h, 2), 1);
    EXPECT_EQ(MaxDifference(source, whole), 0);
    // Every other move resets and pre-rolls; the settled filter gives the run's samples.
    struct {
      bool jump;
      int32_t arg;
    } const moves[] = {{true, 117}, {false, RHPAGE_PREV}, {false, RHPAGE_HALF_NEXT}, {false, RHPAGE_NEXT_SECOND},
                       {false, RHPAGE_PREV_SECOND}, {false, RHPAGE_RELOAD}, {false, RHPAGE_REFILTER},
                       {false, RHPAGE_NEXT}};
    // The moves run on from each other: 117, 97, 107, 108, 107, 107, 107 and finally 127. The last
    // one continues from states that were pre-rolled, not from an exact run.
    for (const auto& m : moves) {
      ASSERT_EQ(m.jump ? RECORDHUBJumpTimeControl(h, m.arg) : RECORDHUBPageControl(h, m.arg), 1);
      // A pre-roll leaves a tiny rest in the states, and truncation can turn that into a whole
      // step: 11.9999999 gives 11 where 12.0000001 gives 12.
      EXPECT_LE(MaxDifference(source, whole), 1) << (m.jump ? "jump " : "code ") << m.arg;
    }
  }
}

TEST_F(Filtered, EdfRecordingsPageAsNativeOnes) {
  fake::g_edf.duration = 1;
  fake::g_edf.records = 120;
  fake::g_edf.rate = 200;
  fake::g_edf.totalSamples = 200 * 120;
  fake::EdfSignal eeg;
  eeg.rate = 200;
  eeg.samples = TestSignal(200 * 120, 200, 7);
  fake::g_edf.signals = {eeg};
  const std::string edf = Here("rh_page.edf");
  {
    plat::File f;
    ASSERT_TRUE(f.Open(edf.c_str(), plat::OpenMode::Create));
    ASSERT_TRUE(f.Write("x", 1));
  }
  RECORDHUBGetVersion();
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, edf.c_str()), 1);
  Setup(2);
  // The EEG reaches the filter negative up, as a native recording's does.
  const std::vector<int16_t> turned = Turned(eeg.samples);
  const std::vector<int16_t> whole = Reference(I().channels[0].filter, 1, turned);
  std::vector<int16_t> raw;
  ASSERT_EQ(RECORDHUBPageControl(h, RHPAGE_FIRST), 1);
  do {
    EXPECT_EQ(MaxDifference(0, whole), 0);
    // 4000 samples are a 20 s page at 200 Hz. The 120 s make six full pages, so the joined raw
    // pages can be compared with the signal without any padding.
    raw.insert(raw.end(), Buf(0, 1), Buf(0, 1) + 4000);
  } while (RECORDHUBPageControl(h, RHPAGE_NEXT) == 1);
  EXPECT_EQ(raw, turned);
  ASSERT_EQ(RECORDHUBJumpTimeControl(h, 50), 1);
  EXPECT_LE(MaxDifference(0, whole), 1);
  EXPECT_EQ(fake::g_edf.reads.back(), 48);  // the pre-roll starts 2 s before the page
}

#endif  // RECORDHUB_DISPLAY_FILTER_DESIGN

// EDF keeps every signal with its physiological sign; this system's own recordings keep EEG
// negative up. An EDF channel the reader types EEG is handed out turned over (raw and filtered
// pages alike, -32768 becoming 32767) with its offsets turned, so that every value still maps
// to its physical value with the sign turned; EOG and every other type as the file holds it.
TEST_F(Paging, EdfEegIsHandedOutNegativeUp) {
  fake::g_edf.duration = 1;
  fake::g_edf.records = 20;
  fake::g_edf.rate = 200;
  fake::g_edf.totalSamples = 200 * 20;
  fake::EdfSignal eeg, eog, flow;
  eeg.samples = TestSignal(200 * 20, 200, 5);
  eeg.samples[7] = -32768;
  eeg.samples[8] = 32767;
  // With a scale of 100 / 1000, sample 60 stands for (60 + 40) * 0.1 + 3 = 13. Turned over it is
  // -60 with centre 40 and offset -3, which gives -13: the offsets must turn along with the
  // samples.
  eeg.physSpan = 100, eeg.digSpan = 1000, eeg.physOffset = 3, eeg.digCentre = -40;
  // Copied after the extremes and offsets are set, so only the type and label differ and any
  // difference in the pages comes from the type.
  eog = eeg;
  eog.type = 5, eog.label = "E1-M2";
  flow.type = 8, flow.rate = 25, flow.label = "Flow", flow.unit = "%";
  flow.samples = TestSignal(25 * 20, 25, 6);
  flow.physOffset = 2, flow.digCentre = 10;
  fake::g_edf.signals = {eeg, eog, flow};
  const std::string edf = Here("rh_sign.edf");
  {
    plat::File f;
    ASSERT_TRUE(f.Open(edf.c_str(), plat::OpenMode::Create));
    ASSERT_TRUE(f.Write("x", 1));
  }
  RECORDHUBGetVersion();
  RECORDHUBSetInfo(h, RHINFO_PAGE_SECONDS, 0, 10);
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, edf.c_str()), 1);
  ASSERT_EQ(RECORDHUBCreateWaveBuffer(h, 0, 0), 1);
  EXPECT_EQ(RECORDHUBGetChInfo(h, RHCH_EU_OFFSET, 0), -3);
  EXPECT_EQ(RECORDHUBGetChInfo(h, RHCH_VU_OFFSET, 0), 40);
  EXPECT_EQ(RECORDHUBGetChInfo(h, RHCH_EU_OFFSET, 1), 3);
  EXPECT_EQ(RECORDHUBGetChInfo(h, RHCH_VU_OFFSET, 1), -40);
  EXPECT_EQ(RECORDHUBGetChInfo(h, RHCH_EU_OFFSET, 2), 2);
  EXPECT_EQ(RECORDHUBGetChInfo(h, RHCH_VU_OFFSET, 2), 10);
  const std::vector<int16_t> turned = Turned(eeg.samples);
  for (int32_t position : {0, 10}) {
    ASSERT_EQ(RECORDHUBJumpTimeControl(h, position), 1);
    // at counts samples at 200 Hz. The flow channel has 25 Hz, an eighth of that, hence at / 8 and
    // 250 samples for its 10 s page.
    const size_t at = size_t(position) * 200;
    for (int kind : {RHWAVE_RAW, RHWAVE_FILTERED, RHWAVE_PAGE}) {
      EXPECT_TRUE(std::equal(turned.begin() + at, turned.begin() + at + 2000, Buf(0, kind))) << kind << " " << position;
      EXPECT_TRUE(std::equal(eog.samples.begin() + at, eog.samples.begin() + at + 2000, Buf(1, kind))) << kind;
      EXPECT_TRUE(std::equal(flow.samples.begin() + at / 8, flow.samples.begin() + at / 8 + 250, Buf(2, kind))) << kind;
    }
  }
  ASSERT_EQ(RECORDHUBJumpTimeControl(h, 0), 1);
  EXPECT_EQ(Buf(0, RHWAVE_RAW)[7], 32767);
  EXPECT_EQ(Buf(0, RHWAVE_RAW)[8], -32767);
  RECORDHUBClosePSGFile(h);
  std::remove(edf.c_str());
  // Removing a file that does not exist merely fails, so this line does no harm if no INF file was
  // made.
  std::remove(Here("rh_sign.INF").c_str());
}

}  // namespace
