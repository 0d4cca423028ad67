#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "feed.h"
#include "measure.h"

namespace brainwatch {
namespace {

std::unique_ptr<MonitorState> Paged(int span = 10) {
  auto s = std::make_unique<MonitorState>();
  InitState(*s);
  s->channelCount = 3;
  EXPECT_TRUE(SetPageSpan(*s, span));  // 200 page samples per second
  return s;
}

// A square wave between +amp and -amp, half a period of `half` samples, high first.
std::vector<int16_t> Square(int n, int half, int amp) {
  std::vector<int16_t> x(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) x[size_t(i)] = int16_t((i / half) % 2 ? -amp : amp);
  return x;
}

// Low level for the first `at` samples, high level after them.
std::vector<int16_t> Step(int n, int at, int low, int high) {
  std::vector<int16_t> x(static_cast<size_t>(n), int16_t(low));
  for (int i = at; i < n; ++i) x[size_t(i)] = int16_t(high);
  return x;
}

void Give(MonitorState& s, int ch, int rate, const std::vector<int16_t>& x) {
  s.channels[ch].rate = rate;
  s.channels[ch].pageCopy = x;
}

TEST(Measure, BasicComputations) {
  const std::vector<int16_t> x = {3, -7, 12, 0, 5};
  EXPECT_EQ(PeakToPeak(x.data(), 5), 19);
  EXPECT_EQ(PeakToPeak(x.data(), 0), 0);
  EXPECT_EQ(MeanOf(x.data(), 5), 13 / 5);
  EXPECT_EQ(MeanOf(x.data(), 2), -2);  // -4 / 2
  EXPECT_EQ(MeanOf(x.data(), -1), 0);
  EXPECT_EQ(RangePeakToPeak(x.data(), 1, 3), 19);
  EXPECT_EQ(RangePeakToPeak(x.data(), 3, 2), 0);
  int32_t m = 99, lo, hi;
  EXPECT_TRUE(RangeMean(x.data(), 0, 1, m));
  EXPECT_EQ(m, -2);  // truncated toward zero
  EXPECT_FALSE(RangeMean(x.data(), 2, 1, m));
  ASSERT_TRUE(RangeMinMax(x.data(), 2, 4, lo, hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 12);
}

TEST(Measure, ExtremumFinderAlternatesWithHysteresis) {
  const std::vector<int16_t> x = {0, 50, 300, 250, 400, 100, -20, -300, -100, -350, 200, 210};
  std::vector<int32_t> t;
  ASSERT_EQ(FindExtrema(x.data(), int32_t(x.size()), 150, t), 4);
  EXPECT_EQ(t[1], kPeakCapacity);
  EXPECT_EQ(t[2], 4);
  // 400 at 4 is confirmed by 100 (below 400 - 150), which starts the minimum search at index
  // 6; -300 at 7 by -100, which becomes the maximum at index 9 and is confirmed at once by
  // -350; -350 is confirmed by 200; the maximum 210 is never confirmed.
  const int32_t want[4][2] = {{4, 400}, {7, -300}, {9, -100}, {10, -350}};
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(ExtremumPos(t, j), want[j][0]) << j;
    EXPECT_EQ(ExtremumValue(t, j), want[j][1]) << j;
  }
  const std::vector<int16_t> flat(100, 0);
  EXPECT_EQ(FindExtrema(flat.data(), 100, 0, t), 0);
  const auto many = Square(4000, 5, 500);  // 800 half periods
  EXPECT_EQ(FindExtrema(many.data(), 4000, 125, t), kPeakCapacity);
}

struct PulseCase {
  const char* name;
  int kind, method, rate;
  std::vector<int16_t> x;
  int32_t calVU;
  uint16_t measured;
};

class Pulse : public ::testing::TestWithParam<PulseCase> {};

TEST_P(Pulse, OverThePageCopy) {
  const PulseCase& k = GetParam();
  auto s = Paged();
  s->channels[0].calMethod = uint16_t(k.method);
  s->channels[0].calMeasured = 7;
  Give(*s, 0, k.rate, k.x);
  CalPulse(*s, k.kind, false, {});
  EXPECT_EQ(s->channels[0].calVU, k.calVU);
  EXPECT_EQ(s->channels[0].calMeasured, k.measured);
}

std::vector<int16_t> Sine(int n, int period, int amp) {
  std::vector<int16_t> x(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) x[size_t(i)] = int16_t(std::lround(amp * std::sin(2 * 3.14159265358979323846 * i / period)));
  return x;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pulse,
    ::testing::Values(PulseCase{"square", 1, 1, 200, Square(2000, 100, 500), 1000, 1},
                      PulseCase{"sine", 2, 2, 200, Sine(2000, 40, 400), 800, 1},
                      PulseCase{"flatsine", 2, 2, 200, std::vector<int16_t>(2000, 0), 409, 0},
                      PulseCase{"flatsquare", 1, 1, 200, std::vector<int16_t>(2000, 300), 409, 0},
                      // At 10 Hz the stretch before each extremum is a single sample: no pulse
                      // reaches the threshold, so nothing is measured.
                      PulseCase{"belowthreshold", 1, 1, 10, Square(100, 5, 500), 409, 0},
                      PulseCase{"othermethod", 1, 2, 200, Square(2000, 100, 500), 409, 7},
                      PulseCase{"otherkind", 3, 3, 200, Square(2000, 100, 500), 409, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Measure, PulseSkipsHiddenChannelsAndKeepsItsTable) {
  auto s = Paged();
  for (int c = 0; c < 2; ++c) {
    s->channels[c].calMethod = 1;
    Give(*s, c, 200, Square(2000, 100, 500));
  }
  s->channels[1].shown = 0;
  CalPulse(*s, 1, false, {});
  EXPECT_EQ(s->channels[0].calVU, 1000);
  EXPECT_EQ(ExtremumCount(s->channels[0].peakTable), 19);
  EXPECT_EQ(s->channels[1].calVU, 409);
  EXPECT_TRUE(s->channels[1].peakTable.empty());
}

TEST(Measure, TwoLevelCalibrationInEitherOrder) {
  for (int method : {3, 4}) {
    for (bool reversed : {false, true}) {
      auto s = Paged();
      MonitorChannel& c = s->channels[0];
      c.calMethod = uint16_t(method);
      s->cursorPos = 200;  // one second into the page
      const int first = reversed ? 1 : 0;
      Give(*s, 0, 200, std::vector<int16_t>(2000, int16_t(first == 0 ? 800 : 200)));
      CalStep(*s, first, 100, false, {});
      Give(*s, 0, 200, std::vector<int16_t>(2000, int16_t(first == 0 ? 200 : 800)));
      CalStep(*s, 1 - first, 100, false, {});
      EXPECT_EQ(c.level1, 800);
      EXPECT_EQ(c.level2, 200);
      EXPECT_EQ(c.calVU, method == 4 ? (reversed ? 300 : 600) : (reversed ? 600 : 300)) << method << reversed;
      EXPECT_EQ(c.calMeasured, 1);
    }
  }
}

TEST(Measure, StepWindowFollowsTheCursorAndTheChannelRate) {
  auto s = Paged();
  MonitorChannel& c = s->channels[0];
  c.calMethod = 5;
  s->cursorPos = 400;  // 2000 ms
  std::vector<int16_t> x(1000, 0);  // 100 Hz: the cursor is at sample 200
  for (int i = 200; i <= 210; ++i) x[size_t(i)] = int16_t(i);
  Give(*s, 0, 100, x);
  CalStep(*s, 2, 100, false, {});
  EXPECT_EQ(c.offsetAD, 205);  // mean of samples 200..210
  EXPECT_EQ(ChannelMean(*s, 0, 100, false, {}), 205);
  s->cursorPos = 1990;  // 9950 ms: the window is cut at the copy's end, samples 995..999
  EXPECT_EQ(ChannelMean(*s, 0, 1000, false, {}), 0);
  c.pageCopy[999] = 50;
  EXPECT_EQ(ChannelMean(*s, 0, 1000, false, {}), 10);
  s->cursorPos = 2400;  // beyond the copy: an empty window changes nothing
  c.offsetAD = -3;
  CalStep(*s, 2, 100, false, {});
  EXPECT_EQ(c.offsetAD, -3);
  EXPECT_EQ(ChannelMean(*s, 0, 100, false, {}), 0);
  EXPECT_EQ(ChannelMean(*s, 1, 100, false, {}), 0);  // no copy
}

TEST(Measure, StepLevelFinder) {
  const auto step = Step(400, 200, 200, 700);
  StepLevels l = FindStepLevels(step.data(), 0, 399, 200);
  EXPECT_EQ(l.before, 200);
  EXPECT_EQ(l.after, 700);
  const std::vector<int16_t> flat(400, 300);
  l = FindStepLevels(flat.data(), 0, 399, 200);
  EXPECT_EQ(l.before, 0);
  EXPECT_EQ(l.after, 0);
  l = FindStepLevels(step.data(), 7, 7, 200);
  EXPECT_EQ(l.before, 200);
  EXPECT_EQ(l.after, 200);
}

TEST(Measure, StepLevelFinderStaysInsideItsRange) {
  // The earliest step the finder accepts stands m + 1 samples after the range start; its level
  // window would begin 4 samples before the range (before the buffer here).
  const auto x = Step(100, 22, 300, 900);
  StepLevels l = FindStepLevels(x.data(), 0, 99, 200);
  EXPECT_EQ(l.before, 300);
  EXPECT_EQ(l.after, 900);
  // A range shorter than the 100-ms stretches the thresholds are taken from.
  const std::vector<int16_t> shortRange = {5, 5, 9, 9, 9};
  l = FindStepLevels(shortRange.data(), 0, 4, 200);
  EXPECT_EQ(l.before, 0);
  EXPECT_EQ(l.after, 0);
}

TEST(Measure, MeasureValueKinds) {
  auto s = Paged();
  Give(*s, 0, 200, Step(2000, 600, -100, 400));
  s->cursorPos = 400;
  EXPECT_EQ(MeasureValue(*s, 0, 0, 2000), -100);
  EXPECT_EQ(MeasureValue(*s, 0, 1, 2000), 400);
  EXPECT_EQ(MeasureValue(*s, 0, 2, 2000), 500);
  EXPECT_EQ(MeasureValue(*s, 0, 3, 2000), 0);
  s->cursorPos = 1000;  // no step after the cursor
  for (int kind : {0, 1, 2}) EXPECT_EQ(MeasureValue(*s, 0, kind, 2000), 0) << kind;
  Give(*s, 0, 200, std::vector<int16_t>(2000, 250));
  for (int kind : {0, 1, 2}) EXPECT_EQ(MeasureValue(*s, 0, kind, 2000), 0) << kind;
  s->channels[0].shown = 0;
  Give(*s, 0, 200, Step(2000, 600, -100, 400));
  s->cursorPos = 400;
  EXPECT_EQ(MeasureValue(*s, 0, 0, 2000), 0);
}

TEST(Measure, MeasureWindowInSamples) {
  auto s = Paged();
  SetMeasureWindow(*s, 1500, -250);
  EXPECT_EQ(s->measureLength, 300);
  EXPECT_EQ(s->measureOffset, -50);
  s->baseRate2 = 256;
  SetMeasureWindow(*s, 10, 3);
  EXPECT_EQ(s->measureLength, 2);
  EXPECT_EQ(s->measureOffset, 0);
}

// A ring of one page (200 frames at 200 Hz) with a mark word and three channels per frame:
// channel c of frame f holds f x 10 + c.
struct Ring {
  std::unique_ptr<MonitorState> s = Paged(1);
  Ring(int frameWords = 4) {
    s->markChannels = 1;
    s->frameBytes = frameWords * 2;
    s->ringBuffer.assign(size_t(s->pageSamples) * size_t(s->frameBytes) + 256, 0);
    for (int f = 0; f < s->pageSamples; ++f)
      for (int c = 0; c + 1 < frameWords; ++c) set(f, c, int16_t(f * 10 + c));
  }
  void set(int frame, int c, int16_t v) {
    std::memcpy(&s->ringBuffer[size_t(frame) * size_t(s->frameBytes) + size_t(c + 1) * 2], &v, 2);
  }
};

TEST(MeasureRing, UnrollPutsTheRingInTimeOrder) {
  Ring r;
  MonitorState& s = *r.s;
  s.sweepPos = 50;
  ASSERT_TRUE(UnrollRing(s, RingOf(s), 2));
  const auto& x = s.channels[2].pageCopy;
  ASSERT_EQ(x.size(), 200u);
  EXPECT_EQ(x[0], 50 * 10 + 2);
  EXPECT_EQ(x[149], 199 * 10 + 2);
  EXPECT_EQ(x[150], 2);
  s.markChannels = 0;  // channel 2 is then word 2, channel 1's column in these frames
  ASSERT_TRUE(UnrollRing(s, RingOf(s), 2));
  EXPECT_EQ(x[150], 1);
  // Refused without touching the copy: a word beyond the frame, a ring shorter than a page.
  s.channels[3].pageCopy = {1, 2};
  EXPECT_FALSE(UnrollRing(s, RingOf(s), 4));
  s.markChannels = 1;
  EXPECT_FALSE(UnrollRing(s, RingOf(s), 3));
  EXPECT_EQ(s.channels[3].pageCopy.size(), 2u);
  RingView small = RingOf(s);
  small.size = size_t(s.pageSamples - 1) * size_t(s.frameBytes);
  EXPECT_FALSE(UnrollRing(s, small, 0));
  EXPECT_FALSE(UnrollRing(s, RingView{}, 0));
}

TEST(MeasureRing, MeasurementStartsAtAWrappedSweep) {
  Ring r;
  MonitorState& s = *r.s;
  s.sweepMode = 1;
  s.sweepPos = s.pageSamples;
  const uint16_t saved = BeginRingMeasure(s);
  EXPECT_EQ(s.sweepMode, 2);
  EXPECT_EQ(s.sweepPos, 0);
  EndRingMeasure(s, saved);
  EXPECT_EQ(s.sweepMode, 1);
  s.sweepPos = 120;
  BeginRingMeasure(s);
  EXPECT_EQ(s.sweepPos, 120);
}

TEST(MeasureRing, CopyChannelWrapsToTheStartOfTheCopy) {
  Ring r;
  MonitorState& s = *r.s;
  s.sweepPos = 50;
  s.cursorPos = 40;  // copy index (40 - 50) mod 200 = 190
  SetMeasureWindow(s, 100, 25);  // 20 samples from 5 after the cursor: index 195 on
  std::vector<int16_t> out(30, -1);
  ASSERT_EQ(CopyChannel(s, 1, out.data(), out.size(), RingOf(s)), 20);
  EXPECT_EQ(out[0], ((50 + 195) % 200) * 10 + 1);
  EXPECT_EQ(out[4], ((50 + 199) % 200) * 10 + 1);
  EXPECT_EQ(out[5], 50 * 10 + 1);  // copy index 0
  EXPECT_EQ(out[19], 64 * 10 + 1);
  EXPECT_EQ(out[20], -1);
  EXPECT_EQ(CopyChannel(s, 1, out.data(), 8, RingOf(s)), 8);  // never more than the buffer holds
  s.measureOffset = -100000;  // far outside the page still lands inside the copy
  EXPECT_EQ(CopyChannel(s, 1, out.data(), out.size(), RingOf(s)), 20);
  s.channels[1].shown = 0;
  EXPECT_EQ(CopyChannel(s, 1, out.data(), out.size(), RingOf(s)), 0);
  s.channels[1].shown = 1;
  s.measureLength = 0;
  EXPECT_EQ(CopyChannel(s, 1, out.data(), out.size(), RingOf(s)), 0);
  s.measureLength = 5;
  s.ringBuffer.clear();
  EXPECT_EQ(CopyChannel(s, 1, out.data(), out.size(), RingOf(s)), 0);
}

TEST(MeasureRing, OffsetPointAndMean) {
  Ring r;
  MonitorState& s = *r.s;
  s.sweepPos = 50;
  s.cursorPos = 60;
  EXPECT_EQ(OffsetPoint(s, 0, 100, RingOf(s)), ((50 + 30) % 200) * 10);  // k = 60 + 20 - 50
  EXPECT_EQ(OffsetPoint(s, 0, -500, RingOf(s)), ((50 + 110) % 200) * 10);  // k = -90 + 200
  EXPECT_EQ(OffsetPoint(s, 0, 60000, RingOf(s)), ((50 + 10) % 200) * 10);  // far beyond: still a copy sample
  r.set(199, 0, -5);
  s.sweepPos = 0;
  s.cursorPos = 199;
  EXPECT_EQ(OffsetPoint(s, 0, 0, RingOf(s)), -5);  // sign kept
  s.channels[0].shown = 0;
  EXPECT_EQ(OffsetPoint(s, 0, 0, RingOf(s)), 0);
  s.channels[0].shown = 1;
  s.cursorPos = 10;  // window 10..30 of the copy: frames 10..30
  EXPECT_EQ(ChannelMean(s, 2, 100, true, RingOf(s)), 20 * 10 + 2);
  s.cursorPos = 190;  // cut at the copy's end: frames 190..199
  EXPECT_EQ(ChannelMean(s, 2, 1000, true, RingOf(s)), (1945 * 10 / 10 + 2));
}

TEST(MeasureRing, StepsOverTheRingStoreLevelsAndExtremes) {
  Ring r;
  MonitorState& s = *r.s;
  for (int f = 0; f < 200; ++f) r.set(f, 0, int16_t(f < 120 ? 100 : 600));
  s.channels[0].calMethod = 5;
  s.channels[1].calMethod = 7;
  s.channels[2].calMethod = 4;
  s.cursorPos = 0;
  CalStep(s, 0, 995, true, RingOf(s));  // frames 0..199
  EXPECT_EQ(s.channels[0].level1, (120 * 100 + 80 * 600) / 200);
  EXPECT_EQ(s.channels[0].stepMin, 100);
  EXPECT_EQ(s.channels[0].stepMax, 600);
  EXPECT_EQ(s.channels[0].calMeasured, 1);
  EXPECT_EQ(s.channels[1].stepMin, 1);
  EXPECT_EQ(s.channels[1].stepMax, 1991);
  EXPECT_EQ(s.channels[1].calMeasured, 1);
  EXPECT_EQ(s.channels[2].calVU, (199 * 10 + 2 + 2) / 2 / 2);  // abs(mean - level2 0) / 2
  // Step 2 stores only the method-5 offset; the copies are still the unrolled ring.
  s.channels[1].pageCopy.clear();
  CalStep(s, 2, 100, true, RingOf(s));
  EXPECT_EQ(s.channels[0].offsetAD, 100);
  EXPECT_EQ(s.channels[1].pageCopy.size(), 200u);
}

TEST(MeasureRing, PulseThresholdFollowsTheConverter) {
  // A square of +-60 counts: above the 14-bit threshold of 51, below the 12-bit one of 102.
  for (int bits : {14, 12}) {
    Ring r;
    MonitorState& s = *r.s;
    s.adBits = uint16_t(bits);
    for (int f = 0; f < 200; ++f) r.set(f, 0, int16_t((f / 20) % 2 ? -60 : 60));
    s.channels[0].calMethod = 1;
    s.channels[0].rate = 200;
    CalPulse(s, 1, true, RingOf(s));
    EXPECT_EQ(s.channels[0].calMeasured, bits == 14 ? 1 : 0) << bits;
    EXPECT_EQ(s.channels[0].calVU, bits == 14 ? 120 : 409) << bits;
  }
}

}  // namespace
}  // namespace brainwatch
