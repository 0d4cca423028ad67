// The run set-up and the per-page reduction on synthetic pages, over filters that pass samples
// through, a logging FFT and a logging scoring record.
#include <gtest/gtest.h>

#include <cmath>

#include "libs/airscan_engine/calibration.h"
#include "libs/airscan_engine/engine.h"
#include "libs/airscan_engine/fakes.h"
#include "libs/airscan_engine/roles.h"

namespace {

using namespace airscan;
using airscan_test::Bench;
using airscan_test::Channel;
using airscan_test::PassFilters;

// A bench with its roles matched, the filters made and the run set up.
struct Night {
  Bench b;
  Night(std::vector<RespAnalyChannel> table, std::vector<std::pair<int32_t, const char*>> roles, int32_t epochs = 20) {
    b.host.table = std::move(table);
    for (const auto& [role, label] : roles) b.Label(role, label);
    b.s.pageTime = 30;
    b.s.epochTime = 30;
    b.s.epochCount = epochs;
    b.s.cond.respEventEnable = b.s.cond.arousalEventEnable = b.s.cond.legEventEnable = 1;
  }
  Night& Setup() {
    RespEngineApplyCondition(b.s, b.ports());
    Calibration(b.s, b.ports()).start();
    Engine e(b.s, b.ports());
    e.setup();
    e.rolePages();
    return *this;
  }
  void Feed(int32_t channel, const std::vector<int16_t>& x) { Engine(b.s, b.ports()).feed(channel, x.data(), int32_t(x.size())); }
  void Done() { Engine(b.s, b.ports()).pageDone(); }
  const RespSecondRecord& At(int32_t second) const { return b.s.secondBlock.at(size_t(second)); }
};

std::vector<int16_t> Constant(int32_t n, int16_t v) { return std::vector<int16_t>(size_t(n), v); }

TEST(AirscanSetup, EveryRoleFilterGetsItsItems) {
  Night r({Channel(SIGNAL_RESP, "F", 100), Channel(SIGNAL_EEG, "C3", 200), Channel(SIGNAL_EMG, "Chin", 500),
         Channel(SIGNAL_ECG, "ECG", 250), Channel(SIGNAL_EMG, "LL", 400)},
        {{ROLE_FLOW, "F"}, {ROLE_EEG1, "C3"}, {ROLE_EMG, "Chin"}, {ROLE_ECG, "ECG"}, {ROLE_LEGLEFT, "LL"}});
  r.Setup();
  struct Item {
    int32_t slot, item, element, value;
  } items[] = {
      {FILT_FLOW, FILTER_ELEMENTS_IN_USE, 0, 2}, {FILT_FLOW, FILTER_RATE, 1, 100}, {FILT_FLOW, FILTER_HFF, 0, 200},
      {FILT_FLOW, FILTER_LFF, 0, 15}, {FILT_FLOW, FILTER_HFF, 1, 200}, {FILT_FLOW, FILTER_LFF, 1, 15},
      {FILT_EEG1, FILTER_ELEMENTS_IN_USE, 0, 6}, {FILT_EEG1, FILTER_RATE, 5, 200}, {FILT_EEG1, FILTER_LFF, 0, 2500},
      {FILT_EEG1, FILTER_HFF, 1, 3000}, {FILT_EEG1, FILTER_BPF_CENTER, 1, 900}, {FILT_EEG1, FILTER_BPF_WIDTH, 1, 400},
      {FILT_EEG1, FILTER_HFF, 2, 3000}, {FILT_EEG1, FILTER_BPF_CENTER, 2, 1450}, {FILT_EEG1, FILTER_BPF_WIDTH, 2, 700},
      {FILT_EEG1, FILTER_LFF, 3, 1800}, {FILT_EEG1, FILTER_HFF, 3, 2800}, {FILT_EEG1, FILTER_LFF, 4, 450},
      {FILT_EEG1, FILTER_HFF, 4, 800}, {FILT_EEG1, FILTER_LFF, 5, 400}, {FILT_EEG1, FILTER_HFF, 5, 4600},
      {FILT_EMG, FILTER_ELEMENTS_IN_USE, 0, 2}, {FILT_EMG, FILTER_RATE, 0, 500}, {FILT_EMG, FILTER_LFF, 0, 2500},
      {FILT_ECG, FILTER_ELEMENTS_IN_USE, 0, 1}, {FILT_ECG, FILTER_RATE, 0, 250}, {FILT_ECG, FILTER_LFF, 0, 250},
      {FILT_LEGLEFT, FILTER_ELEMENTS_IN_USE, 0, 2}, {FILT_LEGLEFT, FILTER_RATE, 0, 400}, {FILT_LEGLEFT, FILTER_LFF, 0, 2000},
  };
  for (const Item& i : items)
    EXPECT_EQ(PassFilters::Get(r.b.s.roleFilter[i.slot], i.item, i.element), i.value)
        << "filter " << i.slot << " item " << i.item << " element " << i.element;
  EXPECT_EQ(static_cast<PassFilters::Filter*>(r.b.s.roleFilter[FILT_ECG])->designs, 1);
  EXPECT_EQ(static_cast<PassFilters::Filter*>(r.b.s.roleFilter[FILT_CHEST])->designs, 0) << "no chest channel";
  EXPECT_EQ(r.b.s.hrDetector.minRR, 75);   // 300 ms at 250 Hz
  EXPECT_EQ(r.b.s.hrDetector.maxRR, 500);  // 2000 ms
  EXPECT_EQ(r.b.s.hrDetector.blockLength, 500);
  // The set-up never makes a filter: without the calibration the roles go unfiltered.
  Night bare({Channel(SIGNAL_RESP, "F", 100)}, {{ROLE_FLOW, "F"}});
  RespEngineApplyCondition(bare.b.s, bare.b.ports());
  Engine(bare.b.s, bare.b.ports()).setup();
  EXPECT_TRUE(bare.b.filters.made.empty());
}

TEST(AirscanSetup, TheFFTLengthFollowsTheEEGRate) {
  struct Case {
    int32_t rate, order, length;
  } cases[] = {{100, 8, 256}, {200, 8, 256}, {256, 8, 256}, {257, 9, 512}, {500, 9, 512}, {512, 9, 512},
               {1000, 10, 1024}, {2000, 10, 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz");
    Night r({Channel(SIGNAL_EEG, "C4", c.rate), Channel(SIGNAL_EEG, "C3", c.rate)}, {{ROLE_EEG1, "C3"}, {ROLE_EEG2, "C4"}});
    r.Setup();
    const EEGSpectrum& e = r.b.s.eegSpectrum[0];
    EXPECT_EQ(e.order, c.order);
    EXPECT_EQ(e.length, c.length);
    EXPECT_EQ(e.windowSamples, 60 * c.rate);
    EXPECT_EQ(e.nextStart, 30 * c.rate);
    EXPECT_EQ(e.secondOffset, -30);
    EXPECT_GE(e.window.size(), size_t(e.windowSamples));
    const std::string order = "create " + std::to_string(c.order), rate = "rate " + std::to_string(c.rate);
    EXPECT_EQ(r.b.spectra.calls, (std::vector<std::string>{order, "window 0", "mode 1", rate, order, "window 0", "mode 1", rate}));
  }
  Night off({Channel(SIGNAL_EEG, "C3", 200)}, {{ROLE_EEG1, "C3"}});
  off.b.s.cond.fftArousalSw = 0;
  off.Setup();
  EXPECT_EQ(off.b.spectra.created, 0);
  EXPECT_TRUE(off.b.s.eegSpectrum[0].window.empty());
  // A second set-up and the release give the objects back.
  Night again({Channel(SIGNAL_EEG, "C3", 200)}, {{ROLE_EEG1, "C3"}});
  again.Setup();
  Engine(again.b.s, again.b.ports()).setup();
  EXPECT_EQ(again.b.spectra.created, 2);
  EXPECT_EQ(again.b.spectra.deleted, 1);
  Engine(again.b.s, again.b.ports()).release();
  EXPECT_EQ(again.b.spectra.deleted, 2);
  EXPECT_EQ(again.b.s.eegSpectrum[0].fft, nullptr);
  EXPECT_EQ(again.b.resp.calls.back(), "SetInfo 26 0 0");
  EXPECT_EQ(again.b.s.secondCount, 0);
  EXPECT_TRUE(again.b.s.secondBlock.empty());
  EXPECT_TRUE(again.b.s.rolePage[ROLE_EEG1].empty());
}

TEST(AirscanSetup, TheBlocksCoverTheWholeRecording) {
  struct Case {
    const char* name;
    int32_t epochs, epochTime, totalPoints, sampleRate, seconds;
  } cases[] = {
      {"the hypnogram covers it", 960, 30, 28800 * 200, 200, 28801},
      {"the recording runs 2 h past the hypnogram", 960, 30, 36000 * 200, 200, 36001},
      {"a part second is a second", 2, 30, 6001, 100, 62},
      {"no epochs scored yet", 0, 30, 0, 0, 1},
      {"no length known", 10, 20, 0, 200, 201},
      {"a length beyond a week", 1, 30, INT32_MAX, 1, kMaxSeconds + 1},
  };
  for (const auto& c : cases) {
    RespEngineState s;
    s.epochCount = c.epochs, s.epochTime = c.epochTime, s.totalPoints = c.totalPoints, s.sampleRate = c.sampleRate;
    EXPECT_EQ(Engine::SecondsFor(s), c.seconds) << c.name;
  }
  Night r({Channel(SIGNAL_RESP, "F", 10)}, {{ROLE_FLOW, "F"}}, 0);
  r.b.s.cond.apneaLevel = 22;
  r.b.s.cond.apneaRecoverLevel = 30;
  r.b.s.cond.hypopneaLevel = 60;
  r.Setup();
  EXPECT_EQ(r.b.s.secondCount, 1);
  EXPECT_EQ(r.b.s.sliceCount, 5);
  EXPECT_EQ(r.b.s.secondBlock.size(), 1u);
  EXPECT_EQ(r.b.s.cond.apneaRecoverLevel, 22);
  EXPECT_EQ(r.b.s.cond.hypopneaRecoverLevel, 60);
}

// Every role fed for a recording two hours longer than its hypnogram: each second is written,
// none beyond the blocks (AddressSanitizer watches).
TEST(AirscanSetup, ARecordingLongerThanItsHypnogramIsReducedToTheEnd) {
  Night r({Channel(SIGNAL_RESP, "F", 10), Channel(SIGNAL_EEG, "C3", 100), Channel(SIGNAL_EMG, "Chin", 100),
         Channel(SIGNAL_SAO2, "Sat", 1), Channel(SIGNAL_POSITION, "Pos", 1), Channel(SIGNAL_ECG, "ECG", 100),
         Channel(SIGNAL_EMG, "LL", 50)},
        {{ROLE_FLOW, "F"}, {ROLE_CHEST, "F"}, {ROLE_ABDOMEN, "F"}, {ROLE_EEG1, "C3"}, {ROLE_EEG2, "C3"},
         {ROLE_EMG, "Chin"}, {ROLE_SAO2, "Sat"}, {ROLE_POSITION, "Pos"}, {ROLE_ECG, "ECG"}, {ROLE_LEGLEFT, "LL"},
         {ROLE_LEGRIGHT, "LL"}},
        /*epochs*/ 240);  // 2 h scored
  r.b.s.sampleRate = 100;
  r.b.s.totalPoints = 4 * 3600 * 100;  // 4 h recorded
  r.Setup();
  ASSERT_EQ(r.b.s.secondCount, 4 * 3600 + 1);
  const int32_t rates[] = {10, 100, 100, 1, 1, 100, 50};
  for (int32_t page = 0; page < 4 * 3600 / 30 + 1; ++page) {  // one page past the end too
    for (int32_t ch = 0; ch < 7; ++ch) {
      std::vector<int16_t> x(size_t(rates[ch]) * 30);
      for (size_t j = 0; j < x.size(); ++j) x[j] = int16_t((j * 37 + size_t(page)) % 200 + (ch == 4 ? page : 0));
      r.Feed(ch, x);
    }
    r.Done();
  }
  EXPECT_EQ(r.b.s.secondCursor, 4 * 3600 + 30);
  const RespSecondRecord& last = r.At(4 * 3600 - 1);
  EXPECT_EQ(+last.position, (29 * 37 + 479) % 200 + 479) << "the last page's position mean";
  EXPECT_NE(+last.flowMax, 0);
  EXPECT_NE(+r.At(4 * 3600).position, 0) << "the last second's record";
  EXPECT_NE(+r.b.s.sliceBlock.back().leftPP, 0);
}

TEST(AirscanSetup, HeartRateTracesArePreparedInTheScoringRecord) {
  Night r({Channel(SIGNAL_ECG, "ECG", 250), Channel(SIGNAL_ECG, "ECG2", 500)}, {});
  r.b.s.traces[2] = {8, 0};
  r.b.s.traces[5] = {8, 1};
  r.b.s.traces[6] = {8, -1};
  r.b.s.traces[7] = {4, 1};
  r.b.s.traces[9] = {8, 7};  // no such channel
  r.Setup();
  std::vector<std::string> hr;
  for (const auto& c : r.b.resp.calls)
    if (c.rfind("InitHRTrendCondition", 0) == 0) hr.push_back(c);
  EXPECT_EQ(hr, (std::vector<std::string>{"InitHRTrendCondition 2 250 1 300 2000 200 120",
                                           "InitHRTrendCondition 5 500 1 300 2000 200 120"}));
}

// Each page of a channel goes first to the trend traces that read it: a reduction for the
// one-channel kinds (spectra only with DSASetupEnable), a partner page for a Resp Correlate
// trace; the page's end completes the Resp Correlate points. Traces beyond UseTrend and other
// kinds are not fed, and every call carries the epoch offset.
TEST(AirscanTrendFeed, EachPageReachesTheTracesThatReadItsChannel) {
  for (uint16_t dsa : {0, 1}) {
    Night r({Channel(SIGNAL_SAO2, "SpO2", 1), Channel(SIGNAL_RESP, "Thorax", 10), Channel(SIGNAL_RESP, "Abdomen", 10),
             Channel(SIGNAL_EEG, "C3", 20)},
            {});
    RespEngineState& s = r.b.s;
    s.traces[0] = {4, 0};
    s.traces[1] = {2, 0};   // Hypnogram: drawn from the stages
    s.traces[2] = {7, 1, {1, 2}};
    s.traces[3] = {9, 3};
    s.traces[4] = {1, 1};
    s.traces[5] = {10, 0};  // beyond UseTrend
    s.traceCount = 5, s.dsaTrend = dsa, s.trendEpochOffset = 60;
    r.Setup();
    r.b.resp.calls.clear();
    for (int32_t ch = 0; ch < 4; ++ch) r.Feed(ch, Constant(30 * (ch == 0 ? 1 : ch == 3 ? 20 : 10), int16_t(ch + 1)));
    r.Done();
    std::vector<std::string> trend;
    for (const auto& c : r.b.resp.calls)
      if (c.find("Trend") != std::string::npos) trend.push_back(c);
    std::vector<std::string> want = {"MakeTrendDivData 0 60 1 30", "SetTrendRespEffortData 2 0 2 300",
                                     "MakeTrendDivData 4 60 2 300", "SetTrendRespEffortData 2 1 3 300"};
    if (dsa) want.push_back("MakeTrendDivData 3 60 4 600");
    want.push_back("MakeTrendDivDataEx 2 60");
    EXPECT_EQ(trend, want) << "DSASetupEnable " << dsa;
  }
}

TEST(AirscanReduction, BreathingRecordsTheFilteredRangeOfEachSecond) {
  for (uint16_t absolute : {0, 1}) {
    Night r({Channel(SIGNAL_RESP, "F", 10)}, {{ROLE_FLOW, "F"}});
    r.b.s.cond.respAbsWaveSw = absolute;
    r.Setup();
    r.b.filters.passes.clear();
    std::vector<int16_t> x(300);
    for (size_t j = 0; j < x.size(); ++j) x[j] = int16_t((j % 10) * 10 - 70);  // -70 .. 20 each second
    r.Feed(0, x);
    EXPECT_EQ(r.b.filters.passes, (std::vector<std::string>{"L0", "H0", "H1"}));  // high-pass, two low-passes
    EXPECT_EQ(+r.At(5).flowMin, absolute ? 0 : -70);
    EXPECT_EQ(+r.At(5).flowMax, absolute ? 70 : 20);
    EXPECT_EQ(+r.At(5).chestMax, 0);
  }
}

TEST(AirscanReduction, OneLowSaturationSampleRepeatsThePreviousPair) {
  Night r({Channel(SIGNAL_SAO2, "Sat", 4)}, {{ROLE_SAO2, "Sat"}});
  r.Setup();
  std::vector<int16_t> x(120, 96);
  x[0] = 20;                                  // second 0: invalid, nothing before it
  x[4] = 95, x[5] = 97;                       // second 1: 95..97
  x[8] = 94, x[9] = 12, x[10] = 99;           // second 2: one sample below 30
  x[12] = 93;                                 // second 3: 93..96
  x[16] = 210;                                // second 4: above 200
  r.Feed(0, x);
  const int32_t expected[][2] = {{0, 0}, {95, 97}, {95, 97}, {93, 96}, {93, 96}, {96, 96}};
  for (int s = 0; s < 6; ++s) {
    EXPECT_EQ(+r.At(s).sao2Low, expected[s][0]) << "second " << s;
    EXPECT_EQ(+r.At(s).sao2High, expected[s][1]) << "second " << s;
  }
  // The pair carries over to the next page.
  r.Done();
  r.Feed(0, Constant(120, 5));
  EXPECT_EQ(+r.At(30).sao2Low, 96);
  EXPECT_EQ(+r.At(59).sao2High, 96);
}

TEST(AirscanReduction, SpectraOfAPageAreFinishedWithTheNextOne) {
  Night r({Channel(SIGNAL_EEG, "C3", 256, 100, 100)}, {{ROLE_EEG1, "C3"}});
  r.Setup();
  std::vector<int16_t> x(30 * 256);
  for (size_t j = 0; j < x.size(); ++j) x[j] = int16_t(j % 2 ? 50 : -50);
  x[10 * 256 + 3] = 500;  // second 10: 4-46 Hz P-P above the 400 units of the artefact limit
  r.Feed(0, x);
  const float total = std::sqrt(float(43 * 4));  // bins 4..46 of power 4
  for (int s = 0; s <= 28; ++s) {
    EXPECT_EQ(+r.At(s).fftTotal[0], total) << "second " << s;
    EXPECT_EQ(+r.At(s).fftWide[0], std::sqrt(float(25 * 4))) << "second " << s;  // bins 8..32
    EXPECT_EQ(+r.At(s).fftEdge[0], s == 10 ? 0.0f : 12.5f) << "second " << s;
    EXPECT_EQ(+r.At(s).fftFreq[0], s == 10 ? 0.0f : 9.75f) << "second " << s;
  }
  EXPECT_EQ(+r.At(10).fftBandPP[0], 550);
  EXPECT_EQ(+r.At(29).fftTotal[0], 0.0f) << "second 29 needs the next page";
  ASSERT_EQ(r.b.spectra.taken.size(), 29u);
  EXPECT_EQ(r.b.spectra.taken[0], std::vector<int16_t>(x.begin(), x.begin() + 256));
  r.Done();
  r.Feed(0, x);
  EXPECT_EQ(+r.At(29).fftTotal[0], total);
  ASSERT_EQ(r.b.spectra.taken.size(), 59u);
  // second 29 is the page's last 256 samples: its last second and none of the next page
  std::vector<int16_t> second29(x.end() - 256, x.end());
  EXPECT_EQ(r.b.spectra.taken[29], second29);
  EXPECT_EQ(+r.At(58).fftTotal[0], total);
  EXPECT_EQ(+r.At(59).fftTotal[0], 0.0f);
  // Without a bin step the spectral fields stay as they were.
  r.Done();
  r.b.spectra.binWidth = 0;
  r.Feed(0, x);
  EXPECT_EQ(+r.At(59).fftTotal[0], 0.0f);
}

TEST(AirscanReduction, AnAlphaBurstMarksItsSeconds) {
  auto page = [](int32_t rate) {
    std::vector<int16_t> x(size_t(rate) * 30, 0);
    for (int32_t j = 10 * rate; j < 13 * rate; ++j) x[size_t(j)] = int16_t(j % 2 ? 40 : -40);  // seconds 10-12
    return x;
  };
  // EEG1 alone: alpha P-P above the alpha level.
  Night one({Channel(SIGNAL_EEG, "C3", 100)}, {{ROLE_EEG1, "C3"}});
  one.Setup();
  one.b.s.alphaLevel1 = 50;
  one.b.s.emgLevel1 = 1000;
  one.Feed(0, page(100));
  one.Done();
  for (int s = 0; s < 30; ++s) EXPECT_EQ(+one.At(s).secondFlags, s >= 10 && s <= 12 ? 0x04 : 0) << "second " << s;
  EXPECT_EQ(one.b.s.secondCursor, 30);
  // Both EEGs: the ratios of the two decide, and 80 % of the alpha level is enough.
  Night two({Channel(SIGNAL_EEG, "C3", 100), Channel(SIGNAL_EEG, "C4", 100)}, {{ROLE_EEG1, "C3"}, {ROLE_EEG2, "C4"}});
  two.Setup();
  two.b.s.alphaLevel1 = two.b.s.alphaLevel2 = 50;  // mean 40 >= 80 % of 50
  two.b.s.emgLevel1 = two.b.s.emgLevel2 = 60;
  two.Feed(0, page(100));
  two.Feed(1, page(100));
  two.Done();
  for (int s = 0; s < 30; ++s)
    EXPECT_EQ(+two.At(s).secondFlags, s >= 10 && s <= 12 ? 0x01 | 0x04 | 0x20 | 0x80 : 0) << "second " << s;
  // The re-analysis takes 20 % of the level.
  two.b.s.alphaLevel1 = two.b.s.alphaLevel2 = 200;
  Engine(two.b.s, two.b.ports()).secondFlagsAll();
  EXPECT_EQ(+two.At(11).secondFlags, 0x01 | 0x04 | 0x20 | 0x80);
  two.b.s.alphaLevel1 = two.b.s.alphaLevel2 = 210;
  Engine(two.b.s, two.b.ports()).secondFlagsAll();
  EXPECT_EQ(+two.At(11).secondFlags, 0x01 | 0x20 | 0x80);
}

// Spikes of 1000 units, three samples wide, one every rr samples (a short first gap to start).
std::vector<int16_t> Beats(int32_t rate, int32_t seconds, std::vector<int32_t> gaps) {
  std::vector<int16_t> x(size_t(rate) * size_t(seconds), 0);
  size_t at = 0;
  for (size_t k = 0; at + 3 < x.size(); ++k) {
    at += size_t(gaps[std::min(k, gaps.size() - 1)]);
    if (at + 3 >= x.size()) break;
    x[at] = 500, x[at + 1] = 1000, x[at + 2] = 400;
  }
  return x;
}

int32_t RunDetector(HRDetector& d, const HrInfo& hr, int32_t rate, const std::vector<int16_t>& x, int32_t& heartRate,
                    std::vector<int32_t>* perSecond = nullptr) {
  for (size_t s = 0; s + size_t(rate) <= x.size(); s += size_t(rate)) {
    HRLevelEstimator(d, hr, x.data() + s, rate);
    HRBeatDetector(d, rate, x.data() + s, rate, heartRate);
    if (perSecond) perSecond->push_back(heartRate);
  }
  return heartRate;
}

TEST(AirscanHeartRate, RegularBeatsGiveTheirRateExactly) {
  struct Case {
    int32_t rate, rr, expected;
  } cases[] = {{200, 200, 6000}, {200, 160, 7500}, {200, 100, 12000}, {250, 250, 6000}, {500, 400, 7500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, RR " << c.rr);
    HrInfo hr;
    HRDetector d;
    int32_t heartRate = -1;
    HRReset(d, hr, c.rate, heartRate);
    EXPECT_EQ(heartRate, 0);
    std::vector<int32_t> seconds;
    RunDetector(d, hr, c.rate, Beats(c.rate, 30, {c.rr}), heartRate, &seconds);
    EXPECT_EQ(heartRate, c.expected);
    EXPECT_EQ(seconds[0], 0) << "no level yet";
    EXPECT_EQ(seconds.back(), c.expected);
    EXPECT_GT(d.level, 8);
    EXPECT_EQ(d.noResponse, 0);
  }
}

TEST(AirscanHeartRate, AJumpOutsideTheBandIsRejected) {
  HrInfo hr;
  HRDetector d;
  int32_t heartRate = 0;
  HRReset(d, hr, 190, heartRate);
  std::vector<int32_t> gaps(40, 190);  // 60 bpm at 190 Hz
  gaps[20] = 120;                       // 190 x 6000 / 120 = 9500: above 9000
  RunDetector(d, hr, 190, Beats(190, 30, gaps), heartRate);
  EXPECT_EQ(heartRate, 6000);
  EXPECT_EQ(d.lastRate, 6000);
  EXPECT_EQ(d.noResponse, 0) << "the rejected beat still answered";
  struct Band {
    int32_t current, rate;
    bool accepted;
  } bands[] = {{0, 20000, true},    {4499, 2999, false}, {4499, 7500, true},  {4499, 7501, false}, {4500, 3999, false}, {6000, 9000, true},
               {6000, 9500, false}, {7000, 12000, true}, {8999, 4999, false}, {9000, 16000, true}, {11999, 16001, false},
               {12000, 18000, true}, {12000, 18001, false}};
  for (const Band& b : bands) EXPECT_EQ(HRAccepts(b.current, b.rate), b.accepted) << b.current << " -> " << b.rate;
}

TEST(AirscanHeartRate, TheLevelRingHoldsAtMostTwentySlots) {
  for (int32_t n : {-3, 0, 1, 5, 20, 21, 500}) {
    HrInfo hr;
    hr.levelTableN = n;
    EXPECT_EQ(HRRingSlots(hr), std::clamp(n, 1, 20)) << n;
    HRDetector d;
    int32_t heartRate = 0;
    HRReset(d, hr, 100, heartRate);
    RunDetector(d, hr, 100, Beats(100, 120, {100}), heartRate);  // 60 blocks of 2 s
    EXPECT_LE(d.ringFill, 20);
    EXPECT_LT(d.ringIndex, 20);
  }
}

// Blocks of full-scale spikes beside silent ones: the spread's squares sum beyond 32 bits, and
// the level still follows the formula in 64.
TEST(AirscanHeartRate, TheLevelOfFullScaleBlocksDoesNotOverflow) {
  HrInfo hr;
  hr.levelTableN = 20;
  HRDetector d;
  int32_t heartRate = 0;
  HRReset(d, hr, 100, heartRate);
  std::vector<int16_t> spiky(100, -32768), silent(100, 0);
  spiky[50] = 32767;
  for (int block = 0; block < 20; ++block)
    for (int second = 0; second < 2; ++second) HRLevelEstimator(d, hr, (block % 2 ? silent : spiky).data(), 100);
  ASSERT_EQ(d.ringFill, 20);
  // the reference: the same statistic, written out
  int64_t sum = 0;
  for (int j = 0; j < 20; ++j) sum += int64_t(d.ringMax[j]) - d.ringMean[j];
  const int64_t m = sum / 20;
  int64_t squares = 0;
  for (int j = 0; j < 20; ++j) squares += (int64_t(d.ringMax[j]) - d.ringMean[j] - m) * (int64_t(d.ringMax[j]) - d.ringMean[j] - m);
  ASSERT_GT(squares, int64_t(INT32_MAX));
  const int64_t sd = IntSqrt(squares / 20);
  int64_t inD = 0, inMean = 0, in = 0;
  for (int j = 0; j < 20; ++j) {
    const int64_t dj = int64_t(d.ringMax[j]) - d.ringMean[j];
    if (dj >= m - sd && dj <= m + sd) inD += dj, inMean += d.ringMean[j], ++in;
  }
  ASSERT_GT(in, 0);
  EXPECT_EQ(d.level, std::max<int64_t>(inD / in * 60 / 100, 8));
  EXPECT_EQ(d.baseline, inMean / in);
  // A 32-bit sum would have wrapped to another spread, and so another band of slots.
  const int64_t wrapped = int32_t(uint32_t(uint64_t(squares)));
  EXPECT_NE(wrapped > 0 ? IntSqrt(wrapped / 20) : 0, sd);
}

TEST(AirscanHeartRate, TheRunRecordsTheRateOfEverySecond) {
  Night r({Channel(SIGNAL_ECG, "ECG", 200)}, {{ROLE_ECG, "ECG"}});
  r.Setup();
  r.Feed(0, Beats(200, 30, {160}));
  EXPECT_EQ(+r.At(29).heartRate, 7500);
  EXPECT_EQ(+r.At(0).heartRate, 0);
  r.b.s.cond.arousalEventEnable = 0;
  r.Done();
  r.Feed(0, Beats(200, 30, {160}));
  EXPECT_EQ(+r.At(59).heartRate, 0) << "ECG is reduced for the arousal detection only";
}

TEST(AirscanReduction, LegSlicesCountOnlySamplesAboveTheLevel) {
  Night r({Channel(SIGNAL_EMG, "LL", 50), Channel(SIGNAL_EMG, "RL", 50)}, {{ROLE_LEGLEFT, "LL"}, {ROLE_LEGRIGHT, "RL"}});
  r.Setup();
  r.b.s.legLevel1 = r.b.s.legLevel2 = 50;
  std::vector<int16_t> x(1500);
  for (size_t j = 0; j < x.size(); ++j) x[j] = int16_t(j % 2 ? 10 : -10);
  for (size_t j = 10; j < 20; ++j) x[j] = int16_t(j % 2 ? 60 : -70);  // slice 1 of second 0
  r.Feed(0, x);
  r.Feed(1, Constant(1500, 80));
  const auto& slices = r.b.s.sliceBlock;
  EXPECT_EQ(+slices[0].leftPP, 0) << "nothing above the level: the first sample only";
  EXPECT_EQ(+slices[0].leftMean, 0);
  EXPECT_EQ(+slices[1].leftPP, 130);
  EXPECT_EQ(+slices[1].leftMean, 65);
  EXPECT_EQ(+slices[149].rightMean, 80);
  EXPECT_EQ(+slices[149].rightPP, 0);
  EXPECT_EQ(+slices[150].rightMean, 0) << "the next page's slices";
}

// A run that keeps no slices takes each page's into the leg detection when the page is done, and
// finds at the run end what a run keeping them all finds: movements that run over a page's end
// and join across it, the last page fed without being done, the seconds that no page reached.
TEST(AirscanLegs, ARunKeepingNoSlicesFindsTheSameMovements) {
  struct Case {
    const char* name;
    int32_t pages;
    bool lastDone;
    std::vector<std::pair<int32_t, int32_t>> moves;  // (first sample, samples) at 50 Hz, both legs: left, right
  };
  const Case cases[] = {
      {"within pages", 3, true, {{500, 40}, {2000, 30}, {3200, 60}}},
      {"over a page's end, joined across it", 3, true, {{1470, 25}, {1510, 30}, {2980, 40}}},
      {"last page not done", 3, false, {{600, 30}, {4440, 60}}},
      {"a movement open at the last sample", 2, true, {{2960, 40}}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> found[2];
    std::string codes[2];
    for (const bool keep : {true, false}) {
      Night r({Channel(SIGNAL_EMG, "LL", 50), Channel(SIGNAL_EMG, "RL", 50)}, {{ROLE_LEGLEFT, "LL"}, {ROLE_LEGRIGHT, "RL"}},
              8);
      r.b.s.keepSlices = keep;
      r.b.s.legLevel1 = r.b.s.legLevel2 = 20;
      r.Setup();
      for (int32_t page = 0; page < c.pages; ++page) {
        for (int32_t side = 0; side < 2; ++side) {
          std::vector<int16_t> x(1500);
          for (size_t j = 0; j < x.size(); ++j) x[j] = int16_t(j % 2 ? 8 : -8);
          for (size_t m = 0; m < c.moves.size(); ++m) {
            // The right leg moves with every other movement of the left, a slice later.
            if (side == 1 && m % 2) continue;
            const int32_t from = c.moves[m].first + side * 10 - page * 1500;
            for (int32_t j = std::max(from, 0); j < std::min(from + c.moves[m].second, 1500); ++j)
              x[size_t(j)] = int16_t(j % 2 ? 400 : -400);
          }
          r.Feed(side, x);
        }
        if (page + 1 < c.pages || c.lastDone) r.Done();
      }
      EXPECT_EQ(r.b.s.sliceBlock.size(), keep ? size_t(5 * 241) : size_t(150)) << c.name;
      Engine(r.b.s, r.b.ports()).runEnd();
      found[keep] = r.b.resp.Calls("SetPLMsContData");
      for (size_t k = 0; k < r.b.s.sliceCodes.size(); ++k)
        codes[keep] += char('0' + (r.b.s.sliceCodes.Get(k, 0) ? 1 : 0) + (r.b.s.sliceCodes.Get(k, 1) ? 2 : 0));
    }
    EXPECT_FALSE(found[1].empty()) << c.name;
    EXPECT_EQ(found[0], found[1]) << c.name;
    EXPECT_EQ(codes[0], codes[1]) << c.name;
  }
}

// The slices keep their measures in 16 bits: the extremes of 16-bit samples come back whole.
TEST(AirscanReduction, LegSlicesHoldTheWholeRangeOfSixteenBitSamples) {
  Night r({Channel(SIGNAL_EMG, "LL", 50)}, {{ROLE_LEGLEFT, "LL"}});
  r.Setup();
  r.b.s.legLevel1 = 50;
  std::vector<int16_t> x(1500, 0);
  for (size_t j = 0; j < 10; ++j) x[j] = INT16_MIN;                                  // slice 0
  for (size_t j = 10; j < 20; ++j) x[j] = j % 2 ? int16_t(INT16_MAX) : int16_t(INT16_MIN);  // slice 1
  r.Feed(0, x);
  const auto& slices = r.b.s.sliceBlock;
  EXPECT_EQ(+slices[0].leftMean, 32768);
  EXPECT_EQ(+slices[0].leftPP, 0);
  EXPECT_EQ(+slices[1].leftPP, 65535);
  EXPECT_EQ(+slices[1].leftMean, 32767);
  EXPECT_EQ(r.b.s.sliceCodes.Get(1, 0), 0);
}

TEST(AirscanReduction, AShortPageIsReducedOverItsWholeSecondsOnly) {
  Night r({Channel(SIGNAL_POSITION, "Pos", 10), Channel(SIGNAL_EEG, "C3", 256)}, {{ROLE_POSITION, "Pos"}, {ROLE_EEG1, "C3"}});
  r.Setup();
  r.Feed(0, Constant(95, 7));  // 9.5 s
  EXPECT_EQ(+r.At(8).position, 7);
  EXPECT_EQ(+r.At(9).position, 0);
  r.Feed(0, Constant(10 * 30 * 4, 9));  // four pages' worth: one page is taken
  EXPECT_EQ(+r.At(29).position, 9);
  EXPECT_EQ(+r.At(30).position, 0);
  r.Feed(1, Constant(1000, 100));
  EXPECT_EQ(+r.At(2).alphaMean[0], 100);
  EXPECT_EQ(+r.At(3).alphaMean[0], 0);
  Engine(r.b.s, r.b.ports()).feed(0x70000, nullptr, 300);  // high word ignored, no samples
  Engine(r.b.s, r.b.ports()).feed(0x70000, Constant(300, 3).data(), 300);
  EXPECT_EQ(+r.At(0).position, 3) << "the high word of the channel is not the channel";
}

TEST(AirscanReduction, ARoleChannelWithoutAUsableRateIsRefused) {
  for (int32_t rate : {0, -4, kMaxRate + 1}) {
    SCOPED_TRACE(testing::Message() << "rate " << rate);
    // A level table binds the position role whatever the channel's rate (the viewer may name
    // the levels before the rate); its pages are not reduced, nor calibrated.
    Night r({Channel(SIGNAL_POSITION, "Pos", rate)}, {});
    r.b.s.channels[0] = r.b.host.table[0];
    r.b.s.channels[0].levelCount = 2;
    r.b.s.channelCount = 1;
    NoteLevelChannel(r.b.s, 0);
    ASSERT_NE(r.b.s.ChannelOf(ROLE_POSITION), nullptr);
    r.b.s.pageTime = 30;
    r.b.s.secondBlock.assign(60, RespSecondRecord{});
    r.b.s.rolePage[ROLE_POSITION].assign(16, 0);
    r.Feed(0, Constant(300, 7));
    EXPECT_EQ(+r.At(0).position, 0);
    // A role matched at 10 Hz whose table comes again with the rate gone is given no seconds.
    Night m({Channel(SIGNAL_POSITION, "Pos", 10), Channel(SIGNAL_RESP, "F", 10)}, {{ROLE_POSITION, "Pos"}, {ROLE_FLOW, "F"}});
    m.Setup();
    ASSERT_NE(m.b.s.ChannelOf(ROLE_POSITION), nullptr);
    m.b.s.channels[0].rate = rate;
    m.b.s.channels[1].rate = rate;
    m.Feed(0, Constant(300, 7));
    Calibration(m.b.s, m.b.ports()).feed(1, Constant(300, 7).data(), 300);
    EXPECT_EQ(+m.At(0).position, 0);
    m.b.s.channels[0].rate = 10;
    m.Feed(0, Constant(300, 7));
    EXPECT_EQ(+m.At(0).position, 7) << "the same role at its rate is reduced";
  }
}

}  // namespace
