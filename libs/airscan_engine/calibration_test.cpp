// The physiological calibration over synthetic pages: breath cycles and their level, too fast
// and too slow breaths, the EEG and leg levels with their clamps, the flags and the result
// dialog's edit rule.
#include <gtest/gtest.h>

#include <cmath>

#include "libs/airscan_engine/calibration.h"
#include "libs/airscan_engine/fakes.h"
#include "libs/airscan_engine/roles.h"

namespace {

using namespace airscan;
using airscan_test::Bench;
using airscan_test::Channel;
using airscan_test::PassFilters;

// Rises from zero, so the finder waits through the first half wave. A 4 s period at 100 Hz is 400
// samples, with troughs at samples 300, 700 and so on.
std::vector<int16_t> Sine(int32_t rate, int32_t seconds, double periodSeconds, double amplitude) {
  std::vector<int16_t> x(static_cast<size_t>(rate) * size_t(seconds));
  const double pi = 3.14159265358979323846;
  for (size_t j = 0; j < x.size(); ++j)
    x[j] = int16_t(std::lround(amplitude * std::sin(2 * pi * double(j) / (periodSeconds * rate))));
  return x;
}

// A calibration over the pages given, every role on its own channel of the table.
struct CalRun {
  // Shared by the calls below: Calibration keeps only a reference to this state and the ports, so
  // a new object for each call carries on where the last one stopped.
  Bench b;
  explicit CalRun(std::vector<RespAnalyChannel> table, std::vector<std::pair<int32_t, const char*>> roles) {
    b.host.table = std::move(table);
    for (const auto& [role, label] : roles) b.Label(role, label);
    b.s.pageTime = 30;
    RespEngineApplyCondition(b.s, b.ports());
    Calibration(b.s, b.ports()).start();
  }
  // A page with a single channel: one feed, then the page is closed. With a rate, one page time of
  // samples is taken, 3000 at 100 Hz; without one, the whole vector, cut to what is left after the
  // offset.
  bool Page(int32_t channel, const std::vector<int16_t>& x, int32_t from = 0, int32_t rate = 0) {
    Calibration c(b.s, b.ports());
    const int32_t n = rate ? rate * b.s.pageTime : int32_t(x.size());
    c.feed(channel, x.data() + from, std::min<int32_t>(n, int32_t(x.size()) - from));
    return c.pageDone();
  }
  // For pages with several channels: feed each of them, then call Done once, since every Done
  // moves the second counter on.
  void Feed(int32_t channel, const std::vector<int16_t>& x) {
    Calibration(b.s, b.ports()).feed(channel, x.data(), int32_t(x.size()));
  }
  bool Done() { return Calibration(b.s, b.ports()).pageDone(); }
  void Finish() { Calibration(b.s, b.ports()).finish(); }
};

TEST(AirscanCalibration, ASineOfAmplitudeAGivesTwiceA) {
  // A breath's length is trough to trough plus one sample: 4 s gives 401 and 2 s gives 201, both
  // inside 80 to 800, while 0.5 s gives 51 and 10 s gives 1001, so nothing is stored. The
  // amplitude is (2 * 1000 + 1000 + 1000) / 2 = 2000.
  struct Case {
    double period;  // seconds
    int32_t expectedLevel;
    bool some;
  } cases[] = {{4.0, 2000, true}, {2.0, 2000, true}, {0.5, 0, false}, {10.0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "a breath every " << c.period << " s");
    CalRun r({Channel(SIGNAL_RESP, "Flow", 100)}, {{ROLE_FLOW, "Flow"}});
    r.b.s.cond.maxPhysiCalTime = 60;
    // The constructor has already started once with the default time; starting again sizes the
    // records and tables for 60 s.
    Calibration(r.b.s, r.b.ports()).start();
    const std::vector<int16_t> x = Sine(100, 60, c.period, 1000);
    EXPECT_FALSE(r.Page(0, x, 0, 100));
    EXPECT_TRUE(r.Page(0, x, 3000, 100)) << "60 s collected";
    if (c.some) {
      EXPECT_EQ(r.b.s.calBlock[ROLE_FLOW].hysteresis, 200);
    }
    r.Finish();
    const RespCalBlock& blk = r.b.s.calBlock[ROLE_FLOW];
    EXPECT_EQ(blk.level, c.expectedLevel);
    EXPECT_EQ(blk.sd, 0);
    if (c.some) {
      EXPECT_GE(blk.count, int32_t(55 / c.period));
    } else {
      EXPECT_EQ(blk.count, 0);
    }
    EXPECT_EQ(r.b.s.respCalDone, c.some ? 1 : 0) << "a failed role refuses the analysis without the dialog";
    EXPECT_EQ(r.b.host.posted, std::vector<int32_t>{kCalResultCommand});
  }
}

TEST(AirscanCalibration, TwoCyclesGiveNoLevelAndTheFlagStaysClear) {
  CalRun r({Channel(SIGNAL_RESP, "Flow", 100), Channel(SIGNAL_RESP, "Chest", 100)}, {{ROLE_FLOW, "Flow"}, {ROLE_CHEST, "Chest"}});
  std::vector<int16_t> x = Sine(100, 30, 4.0, 1000);
  std::fill(x.begin() + 1200, x.end(), int16_t(0));  // 12 s of breathing: troughs at 3, 7 and 11 s
  r.Feed(0, x);
  // Chest has seven troughs, from 3 s to 27 s, so six cycles and a level; Flow alone keeps the
  // flag clear.
  r.Feed(1, Sine(100, 30, 4.0, 1000));
  r.Done();
  r.Finish();
  EXPECT_EQ(r.b.s.calBlock[ROLE_FLOW].cycles, 2);
  // Three troughs make two cycles, one short of what a level needs; the count is still reported.
  EXPECT_EQ(r.b.s.calBlock[ROLE_FLOW].level, 0);
  EXPECT_EQ(r.b.s.calBlock[ROLE_FLOW].count, 2);
  EXPECT_EQ(r.b.s.calBlock[ROLE_CHEST].level, 2000);
  EXPECT_EQ(r.b.s.respCalDone, 0);
  EXPECT_EQ(r.b.s.arousalCalDone, 1);
  EXPECT_EQ(r.b.s.legCalDone, 1);
}

TEST(AirscanCalibration, AFlatFirstPageGivesTheSmallestHysteresis) {
  CalRun r({Channel(SIGNAL_RESP, "Flow", 100)}, {{ROLE_FLOW, "Flow"}});
  // The range is 0, so the floor of 5 applies. A constant 7 never dips to -4, so the finder also
  // stays in its first state.
  r.Page(0, std::vector<int16_t>(3000, 7));
  EXPECT_EQ(r.b.s.calBlock[ROLE_FLOW].hysteresis, 5);
  r.Page(0, Sine(100, 30, 4.0, 1000));
  EXPECT_EQ(r.b.s.calBlock[ROLE_FLOW].hysteresis, 5) << "fixed by the first page";
}

TEST(AirscanCalibration, TheCycleFinderKeepsToItsRules) {
  RespCalBlock b;
  b.capacity = 3;
  b.table.assign(3, RespCalCycle{});
  b.hysteresis = 100;
  // Troughs at samples 149, 349, 549 and 749 give three cycles and fill the table long before the
  // 60 s end; startPos 500 is added to each position.
  const std::vector<int16_t> x = Sine(100, 60, 2.0, 1000);
  EXPECT_EQ(RespCalFindCycles(b, x.data(), int32_t(x.size()), 500, 100), 3) << "stops at its capacity";
  EXPECT_EQ(+b.table[0].valid, 1);
  // The first sample of a rounded extreme holds it.
  EXPECT_EQ(+b.table[0].startPos, 500 + 149);
  EXPECT_EQ(+b.table[0].peakPos, 500 + 249);
  EXPECT_EQ(+b.table[0].endPos, 500 + 349);
  EXPECT_EQ(+b.table[0].peakValue, 1000);
  EXPECT_EQ(+b.table[0].endValue, -1000);
  // Breaths of one second at 100 Hz: 0.8 s is the shortest taken.
  RespCalBlock small;
  small.capacity = 10;
  small.table.assign(10, RespCalCycle{});
  small.hysteresis = 100;
  // The first sample, -500, already counts as a trough, so ten teeth give ten troughs and nine
  // cycles of 101 samples, against a shortest of 80.
  std::vector<int16_t> y;
  for (int k = 0; k < 10; ++k) {
    for (int j = 0; j < 50; ++j) y.push_back(int16_t(-500 + 10 * j));  // up to 0
    for (int j = 0; j < 50; ++j) y.push_back(int16_t(-10 * j));        // down to -490
  }
  EXPECT_EQ(RespCalFindCycles(small, y.data(), int32_t(y.size()), 0, 100), 9) << "troughs every 100 samples";
  RespCalBlock fast;
  fast.capacity = 10;
  fast.table.assign(10, RespCalCycle{});
  fast.hysteresis = 100;
  // At 200 Hz the shortest breath is 160 samples, so the same 101 are refused.
  EXPECT_EQ(RespCalFindCycles(fast, y.data(), int32_t(y.size()), 0, 200), 0) << "half a second at 200 Hz: too fast";
}

TEST(AirscanCalibration, EEGSecondsWithMuchEMGAreLeftOut) {
  // Alternating samples: P-P 2a, mean absolute value a (physical units 1:1).
  auto square = [](int32_t a, int32_t n) {
    std::vector<int16_t> x(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j) x[size_t(j)] = int16_t(j % 2 ? a : -a);
    return x;
  };
  CalRun r({Channel(SIGNAL_EEG, "C3", 200)}, {{ROLE_EEG1, "C3"}});
  std::vector<int16_t> page = square(20, 200 * 10);
  const std::vector<int16_t> loud = square(60, 200 * 20);  // P-P 120 uV: left out
  // Ten quiet seconds, then twenty loud ones. Were the loud ones counted, the alpha mean would be
  // 46.7 and its level 373 instead of 160, and the EMG level 70 instead of 30.
  page.insert(page.end(), loud.begin(), loud.end());
  r.Page(0, page);
  r.Finish();
  EXPECT_EQ(r.b.s.alphaLevel1, 8 * 20);
  EXPECT_EQ(r.b.s.emgLevel1, 30);  // 0.75 x 40
  EXPECT_EQ(r.b.s.alphaLevel2, 0) << "no EEG2";
  EXPECT_EQ(r.b.s.emgLevel2, 0);
  // One page is enough: the calibration stopped early still gives its levels.
  EXPECT_EQ(r.b.s.calSecond, 30);
}

TEST(AirscanCalibration, LegLevelsAreClamped) {
  // The left level is three times the mean, then clamped: 5 at 1/3 gives about 5 and is raised to
  // 10, 50 gives 150 and is lowered to 100, 10 gives 30 and passes, 0 is raised to 10. The signal
  // is steady, so a quarter of the maximum never decides.
  struct Case {
    int32_t amplitude, calEU, calVU, expected;
  } cases[] = {{5, 1, 3, 10}, {50, 1, 1, 100}, {10, 1, 1, 30}, {0, 1, 1, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "+-" << c.amplitude << " at " << c.calEU << "/" << c.calVU);
    CalRun r({Channel(SIGNAL_EMG, "LL", 100, c.calEU, c.calVU), Channel(SIGNAL_EMG, "RL", 100)},
          {{ROLE_LEGLEFT, "LL"}, {ROLE_LEGRIGHT, "RL"}});
    std::vector<int16_t> x(3000);
    for (size_t j = 0; j < x.size(); ++j) x[j] = int16_t(j % 2 ? c.amplitude : -c.amplitude);
    r.Feed(0, x);
    r.Feed(1, std::vector<int16_t>(3000, 150));
    r.Done();
    r.Finish();
    EXPECT_EQ(r.b.s.legLevel1, c.expected);
    EXPECT_EQ(r.b.s.legLevel2, 100) << "150 uV lowered to 100";
  }
  // Without leg seconds the level is a plain 0, not the lower clamp of 10.
  CalRun none({Channel(SIGNAL_EMG, "Chin", 100)}, {{ROLE_EMG, "Chin"}});
  none.Finish();
  EXPECT_EQ(none.b.s.legLevel1, 0) << "no leg channel, no level";
}

TEST(AirscanCalibration, TheStartMakesAndDesignsTheRoleFilters) {
  CalRun r({Channel(SIGNAL_RESP, "F", 100), Channel(SIGNAL_EEG, "C3", 200), Channel(SIGNAL_EMG, "LL", 500)},
        {{ROLE_FLOW, "F"}, {ROLE_EEG1, "C3"}, {ROLE_LEGLEFT, "LL"}});
  std::vector<int32_t> elements;
  for (const auto& f : r.b.filters.made) elements.push_back(f->elements);
  // One filter per slot, in slot order, though only three roles have a channel.
  EXPECT_EQ(elements, (std::vector<int32_t>{3, 3, 3, 8, 8, 2, 1, 2, 2}));
  FilterHandle flow = r.b.s.roleFilter[FILT_FLOW], eeg = r.b.s.roleFilter[FILT_EEG1], leg = r.b.s.roleFilter[FILT_LEGLEFT];
  EXPECT_EQ(PassFilters::Get(flow, FILTER_RATE, 0), 100);
  EXPECT_EQ(PassFilters::Get(flow, FILTER_LFF, 0), 15);
  EXPECT_EQ(PassFilters::Get(flow, FILTER_HFF, 0), 200);
  EXPECT_EQ(PassFilters::Get(eeg, FILTER_LFF, 0), 2500);
  // Alpha runs from 700 to 1100 and high alpha from 1100 to 1800, passed as centre and width.
  EXPECT_EQ(PassFilters::Get(eeg, FILTER_BPF_CENTER, 1), 900);
  EXPECT_EQ(PassFilters::Get(eeg, FILTER_BPF_WIDTH, 1), 400);
  EXPECT_EQ(PassFilters::Get(eeg, FILTER_BPF_CENTER, 2), 1450);
  EXPECT_EQ(PassFilters::Get(eeg, FILTER_BPF_WIDTH, 2), 700);
  EXPECT_EQ(PassFilters::Get(eeg, FILTER_RATE, 2), 200);
  EXPECT_EQ(PassFilters::Get(leg, FILTER_LFF, 0), 2000);
  EXPECT_EQ(PassFilters::Get(leg, FILTER_RATE, 0), 500);
  EXPECT_EQ(static_cast<PassFilters::Filter*>(flow)->designs, 1);
  EXPECT_EQ(static_cast<PassFilters::Filter*>(r.b.s.roleFilter[FILT_CHEST])->designs, 0) << "no chest channel";
  // A second start keeps the filters it made.
  Calibration(r.b.s, r.b.ports()).start();
  EXPECT_EQ(r.b.filters.made.size(), 9u);
  EXPECT_EQ(r.b.s.respCalDone, 0);
}

TEST(AirscanCalibration, TheResultDialogTakesLevelsFromOneToTenThousand) {
  struct Case {
    const char* text;
    int32_t value;
    bool accepted;
  } cases[] = {{"1", 1, true},       {"10000", 10000, true}, {"55.9", 55, true}, {"10000.7", 10000, true},
               {"0", 42, false},     {"20000", 42, false},   {"-5", 42, false},  {"abc", 42, false},
               {"", 42, false},      {"0.5", 42, false},     {"1e9", 42, false}, {" 77", 77, true}};
  // 0.5 is refused before truncation, 1e9 is read as a number and is too large, and the empty text
  // holds no number; strtod skips the blank before 77.
  for (const Case& c : cases) {
    const LevelEdit e = PhysCalLevelEdit(c.text, 42);
    EXPECT_EQ(e.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(e.accepted, c.accepted) << '"' << c.text << '"';
  }
  EXPECT_FALSE(PhysCalLevelEdit(nullptr, 3).accepted);
}

// Breaths of the whole 16-bit range: their squared spreads sum far beyond 32 bits.
TEST(AirscanCalibration, TheSpreadOfFullScaleBreathsDoesNotOverflow) {
  RespCalBlock b;
  // Six breaths alternate between amplitudes 65535 and 1. Their mean is 32768, each lies 32767
  // away, and the squares sum to 6442057734; a fifth of that has the truncated root 35894.
  for (int k = 0; k < 6; ++k) {
    const int32_t start = 100 * (3 * k), peak = start + 100, end = start + 200;
    const bool big = k % 2 == 0;
    b.table.push_back(RespCalCycle{1, start, peak, end, big ? -32768 : 0, big ? 32767 : 1, big ? -32768 : 0});
  }
  b.cycles = b.capacity = 6;
  EXPECT_EQ(RespCalCycleStats(b, 60, 100), 6);
  const int64_t big = (2 * 32767LL + 2 * 32768LL) / 2, small = 1, level = (3 * big + 3 * small) / 6;
  EXPECT_EQ(b.level, level);
  const int64_t squares = 3 * (big - level) * (big - level) + 3 * (small - level) * (small - level);
  ASSERT_GT(squares, int64_t(INT32_MAX));
  EXPECT_EQ(b.sd, IntSqrt(squares / 5));
  EXPECT_EQ(b.sd, 35894);
}

TEST(AirscanCalibration, SquareRootsAreExactIntegers) {
  // 4294836225 is 65535 squared and 4611686014132420609 is 2147483647 squared, which a double
  // cannot hold exactly, so a root taken from the double alone would not be proof enough.
  for (int64_t v : {0LL, 1LL, 2LL, 3LL, 4LL, 15LL, 16LL, 17LL, 4294836225LL, 4294967295LL, 4611686014132420609LL, 4611686014132420610LL}) {
    const int64_t r = IntSqrt(v);
    EXPECT_LE(r * r, v) << v;
    EXPECT_GT((r + 1) * (r + 1), v) << v;
  }
}

}  // namespace
