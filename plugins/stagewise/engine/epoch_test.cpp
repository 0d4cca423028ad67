// The analysis of whole pages: slots through their detectors, the events and the epoch
// record's measures, the FFT blocks, and the stores of a run.
#include "plugins/stagewise/engine/epoch.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstring>
#include <string>

#include "libs/wavesieve/design.h"
#include "sleepchart.h"
#include "plugins/stagewise/engine/analysis_testkit.h"
#include "plugins/stagewise/engine/fakebanks.h"
#include "plugins/stagewise/engine/realbanks.h"
#include "plugins/stagewise/engine/scores.h"
#include "plugins/stagewise/engine/slots.h"

namespace {

using namespace stagewise;
using stagewise_test::Corners;
using stagewise_test::kPi;
using stagewise_test::LoggedSpectrum;
using stagewise_test::MemoryHypno;
using stagewise_test::Sine;
using stagewise_test::SpyFilterBank;

struct Chan {
  const char* label;
  int16_t type;
  std::vector<int16_t> page;
  int32_t rate = 200;
};

// Counts the redraws and keeps the record and the EMG reference as the graphs find them.
class CountingObserver : public EpochObserver {
 public:
  int epochs = 0;
  const AUTOSTAGEINFO* info = nullptr;
  AUTOSTAGEEPOCH seen{};
  AUTOSTAGEJUDGE judge{};
  void EpochAnalysed() override {
    ++epochs;
    if (info) seen = info->epoch, judge = info->judge;
  }
};

struct Libs {
  SpyFilterBank filters;
  LoggedSpectrum spectrum;
  MemoryHypno hypno;
  CountingObserver observer;
  AnalysisLibraries get() { return {&filters, &spectrum, &hypno, &observer}; }
};

// Conditions with every component on and filtered (FilterSw 1), levels in uV.
void Conditions(AUTOSTAGEINFO& info) {
  for (int c = 0; c < kComponents; ++c) {
    AUTOSTAGECOMPCOND& k = info.cond[c];
    k = AUTOSTAGECOMPCOND{};
    k.Enable = 1;
    k.FilterSw = 1;
    k.MinFilter = 30;
    k.MaxFilter = 3000;
    k.WaveN = 1;
    k.MinLevel = 10;
    k.RankMinLevel = 10;
    k.RankMaxLevel = 1000;
  }
  auto band = [&](int c, int32_t lo, int32_t hi, int32_t minDur, int32_t maxDur) {
    AUTOSTAGECOMPCOND& k = info.cond[c];
    k.MinFreq = k.RankMinFreq = lo;
    k.MaxFreq = k.RankMaxFreq = hi;
    k.MinDur = minDur;
    k.MaxDur = maxDur;
  };
  band(COMP_ALPHA, 800, 1300, 1000, 30000);
  band(COMP_DELTA, 50, 200, 1000, 30000);
  band(COMP_SPINDLE, 1100, 1500, 500, 2000);
  band(COMP_THETA, 400, 800, 1000, 30000);
  info.cond[COMP_SPINDLE].WaveN = 4;
  info.cond[COMP_EEGEMG].Enable = 0;
  info.judge.Threshold[TH_DELTA][0] = 15, info.judge.Threshold[TH_DELTA][1] = 30, info.judge.Threshold[TH_DELTA][2] = 50;
}

std::unique_ptr<AUTOSTAGEINFO> Night(const std::vector<Chan>& chans, Libs& libs, int32_t pageTime = 30) {
  auto info = AllocAutoStageInfo(nullptr);
  info->recordOpen = 1;
  info->AutoChSearchSw = 1;
  info->pageTime = pageTime;
  info->epochTime = pageTime;
  info->FFTPoint = 1024;
  info->channelCount = static_cast<int32_t>(chans.size());
  for (size_t i = 0; i < chans.size(); ++i) {
    AUTOSTAGECHANNEL& ch = info->channel[i];
    stagewise_test::SetChannel(ch, chans[i].label, chans[i].type, chans[i].rate);
    ch.Page = chans[i].page;
    ch.PageSamples = static_cast<int32_t>(ch.Page.size());
  }
  Conditions(*info);
  AutoSearchChannels(*info, libs.get());
  return info;
}

std::vector<int16_t> Flat(int32_t n = 6000) { return std::vector<int16_t>(static_cast<size_t>(n), 0); }

TEST(AnalyseEpoch, NoEEGSlotLeavesTheEEGFieldsZero) {
  Libs libs;
  auto info = Night({{"LOC", 5, Sine(200, 1, 300, 6000)}, {"Chin", 6, Sine(200, 40, 50, 6000)}}, libs);
  info->FFTScoreSw = 1;
  AnalyseEpoch(*info, libs.get());
  const AUTOSTAGEEPOCH& ep = info->epoch;
  EXPECT_EQ(libs.observer.epochs, 1);
  EXPECT_EQ(ep.DeltaRank + ep.AlphaRank + ep.SpindleRank + ep.ThetaRank + ep.KCompRank + ep.EEGEMGRank, 0);
  EXPECT_EQ(ep.DeltaTime + ep.AlphaTime + ep.SpindleTime + ep.ThetaTime + ep.KCompTime, 0);
  EXPECT_EQ(ep.EEGLevel, 0.0f);
  EXPECT_EQ(ep.EEGLevelRank, 0);
  EXPECT_EQ(ep.EdgeFreq, 0.0f);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(ep.BandRatio[k], 0.0f);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(ep.SlotPP[s], 0.0f);
  EXPECT_GT(ep.SlotPP[4], 0.0f);  // the EOG slots are measured
  EXPECT_EQ(ep.EMGTime, 100);     // 35 uV mean against a 10-uV level every second
  EXPECT_TRUE(libs.spectrum.blocks.empty());
}

TEST(AnalyseEpoch, FilterSwitchOffGivesNoEventsThoughTheDetectorRuns) {
  Libs libs;
  auto info = Night({{"C3", 4, Sine(200, 10, 40, 6000)}}, libs);
  ASSERT_EQ(info->slot[SLOT_ALPHA1].CompSwitch[COMP_ALPHA], 1);
  AnalyseEpoch(*info, libs.get());
  EXPECT_GT(info->pageEvents.List[COMP_ALPHA].EventCount, 0u);
  info->cond[COMP_ALPHA].FilterSw = 0;
  SetupSlotFilters(*info, libs.get());
  libs.filters.passes.clear();
  AnalyseEpoch(*info, libs.get());
  EXPECT_GT(info->slot[SLOT_ALPHA1].CompCount[COMP_ALPHA], 0);  // detected on the unfiltered page
  EXPECT_EQ(info->pageEvents.List[COMP_ALPHA].EventCount, 0u);
  EXPECT_EQ(info->pageEvents.List[COMP_ALPHA].AnalysedSamples, 0u);
  EXPECT_EQ(info->epoch.AlphaTime, 0);
  for (const std::string& p : libs.filters.passes) EXPECT_NE(p, "L0");
}

// A rank frequency that an edited file makes 0 or negative divides the wave lengths: the
// trains of that component are left out of the page instead.
TEST(CollectEpochEvents, ZeroOrNegativeRankFrequencyTurnsTheTrainsOff) {
  struct Case {
    const char* name;
    int32_t rankMin, rankMax;
    bool events;
  } cases[] = {{"sound", 800, 1300, true}, {"RankMinFreq 0", 0, 1300, false}, {"RankMinFreq -800", -800, 1300, false},
               {"RankMaxFreq 0", 800, 0, false}, {"RankMaxFreq -1", 800, -1, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Libs libs;
    auto info = Night({{"C3", 4, Sine(200, 10, 40, 6000)}}, libs);
    info->cond[COMP_ALPHA].RankMinFreq = k.rankMin;
    info->cond[COMP_ALPHA].RankMaxFreq = k.rankMax;
    AnalyseEpoch(*info, libs.get());
    EXPECT_GT(info->slot[SLOT_ALPHA1].CompCount[COMP_ALPHA], 0);
    EXPECT_EQ(info->pageEvents.List[COMP_ALPHA].EventCount > 0, k.events);
    EXPECT_EQ(info->epoch.AlphaTime > 0, k.events);
  }
}

TEST(AnalyseEpoch, DeltaOnEEG2OverHalfThePageIsDeltaTime50) {
  Libs libs;
  // 15 one-second waves of 60 uV (0.02 uV per A/D unit, so that each trough is one sample)
  // from trough to trough, then the signal rests at 0.
  std::vector<int16_t> delta = Sine(200, 1, 3000, 3050, -kPi / 2);
  delta.resize(6000, 0);
  auto info = Night({{"C3", 4, Flat()}, {"C4", 4, delta}}, libs);
  info->AutoChSearchSw = 0;
  info->channel[1].CalEU = 2;
  std::snprintf(info->slot[SLOT_EEG2].Label, kLabelSize, "C4");
  AutoSearchChannels(*info, libs.get());
  ASSERT_EQ(info->slot[SLOT_EEG1].ChannelIndex, 0);
  ASSERT_EQ(info->slot[SLOT_EEG2].ChannelIndex, 1);
  AnalyseEpoch(*info, libs.get());
  const AUTOSTAGEEVENTLIST& list = info->pageEvents.List[COMP_DELTA];
  ASSERT_EQ(list.EventCount, 1u);
  EXPECT_EQ(list.Events[0].Slot, SLOT_EEG2);
  EXPECT_EQ(list.Events[0].Start, 0);
  EXPECT_EQ(list.Events[0].End, 3000);
  EXPECT_EQ(list.AnalysedSamples, 12000u);  // EEG1 is analysed too
  EXPECT_EQ(info->epoch.DeltaTime, 50);
  EXPECT_EQ(info->epoch.DeltaSlots, 2u);
  EXPECT_EQ(info->epoch.DeltaRank, 3);
  EXPECT_FLOAT_EQ(info->epoch.DeltaFreq, 1.0f);
}

TEST(AnalyseEpoch, SpindleOfPointEightSecondsIsOneEventPerSlot) {
  // 0.8 s of 13 Hz in the middle of a flat page.
  std::vector<int16_t> spindle = Flat();
  const auto burst = Sine(200, 13, 30, 160, -kPi / 2);
  std::copy(burst.begin(), burst.end(), spindle.begin() + 3000);
  struct Case {
    const char* name;
    const char* eeg2;
    uint32_t events;
  } cases[] = {{"own channels", "C4", 1}, {"EEG1 and EEG2 on one channel", "C3", 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Libs libs;
    auto info = Night({{"C3", 4, spindle}, {"C4", 4, Flat()}}, libs);
    info->AutoChSearchSw = 0;
    std::snprintf(info->slot[SLOT_EEG2].Label, kLabelSize, "%s", k.eeg2);
    AutoSearchChannels(*info, libs.get());
    AnalyseEpoch(*info, libs.get());
    const AUTOSTAGEEVENTLIST& list = info->pageEvents.List[COMP_SPINDLE];
    ASSERT_EQ(list.EventCount, k.events);
    for (uint32_t e = 0; e < list.EventCount; ++e) {
      EXPECT_EQ(list.Events[e].Slot, e);
      EXPECT_NEAR(list.Events[e].FreqOrDur, 13.0, 0.5);
      EXPECT_GE(list.Events[e].Start, 3000);
      EXPECT_LE(list.Events[e].End, 3160);
    }
    EXPECT_EQ(info->epoch.SpindleCount, k.events);
  }
}

// The gain of the slot's two alpha sections at f: the first-order high-pass and the
// pre-warped second-order Butterworth low-pass, as WAVESIEVE designs them.
double AlphaGain(double f, double fs, double lff, double hff) {
  const std::complex<double> z = std::polar(1.0, 2 * kPi * f / fs), zi = 1.0 / z;
  const double wT = wavesieve::kTwoPi * lff / fs;
  const double a = (2.0 - wT) / (2.0 + wT), b = 2.0 / (2.0 + wT);
  const std::complex<double> high = b * (1.0 - zi) / (1.0 - a * zi);
  double b0, a1, a2;
  wavesieve::DesignSecondOrderSection(&b0, &a1, &a2, fs, hff, wavesieve::ButterworthQ(wavesieve::kHffPoleAngle));
  const std::complex<double> low = b0 * (1.0 + 2.0 * zi + zi * zi) / (1.0 + a1 * zi + a2 * zi * zi);
  return std::abs(high * low);
}

TEST(AnalyseEpoch, TenHertzAlphaAtFortyMicrovoltsThroughTheRealFilters) {
  WaveSieveBank filters;
  SpectraPlotSpectrum spectrum;
  MemoryHypno hypno;
  AnalysisLibraries libs{&filters, &spectrum, &hypno, nullptr};
  Libs unused;
  // 0.1 uV per A/D unit: 40 uV is 400 units.
  auto info = Night({{"C3", 4, Sine(200, 10, 400, 6000)}}, unused);
  info->channel[0].CalEU = 10;
  info->cond[COMP_ALPHA].MinFilter = 150;   // 1.5 Hz
  info->cond[COMP_ALPHA].MaxFilter = 3000;  // 30 Hz
  AutoSearchChannels(*info, libs);
  // The first page lets the filter states settle; the second is measured.
  AnalyseEpoch(*info, libs);
  AnalyseEpoch(*info, libs);
  const AUTOSTAGEEVENTLIST& list = info->pageEvents.List[COMP_ALPHA];
  // Both Alpha slots read C3 (their fallback to EEG1): one train each.
  ASSERT_EQ(list.EventCount, 2u);
  const double gain = AlphaGain(10, 200, 1.5, 30);
  // Peak to baseline of a sine of 40 uV through the sections is 2 x 40 x gain; with 20
  // samples a period the sampled peak and trough may each miss the crest by half a sample.
  const double expected = 80 * gain, sampling = expected * (1 - std::cos(kPi / 20));
  for (int e = 0; e < 2; ++e) {
    EXPECT_EQ(list.Events[e].Slot, SLOT_ALPHA1 + e);
    EXPECT_NEAR(list.Events[e].FreqOrDur, 10.0, 0.01);
    EXPECT_LE(list.Events[e].Amplitude, expected + 0.01);
    EXPECT_GE(list.Events[e].Amplitude, expected - sampling);
  }
  EXPECT_NEAR(info->epoch.AlphaFreq, 10.0, 0.01);
  EXPECT_EQ(info->epoch.AlphaTime, 99);
  DeleteSlotObjects(*info, libs);
}

TEST(SleepChartHypno, UserDataPicksTheSlotsChannels) {
  HHYPINFO chart = NSLEEPCHARTCreateInfo(nullptr, nullptr);
  ASSERT_NE(chart, nullptr);
  // A new stage buffer starts without user data: the picks come after it.
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(chart, 10), 1);
  NSLEEPCHARTSetInfo(chart, HYPINFO_USERINFO, 0, 1);
  const int32_t picks[7] = {2, 2, 1, 1, 3, 3, 0};
  for (int i = 0; i < 7; ++i) NSLEEPCHARTSetInfo(chart, HYPINFO_USERDATA, i, picks[i]);
  WaveSieveBank filters;
  SpectraPlotSpectrum spectrum;
  SleepChartHypno hypno(chart);
  AnalysisLibraries libs{&filters, &spectrum, &hypno, nullptr};
  Libs unused;
  auto info = Night({{"C3", 4, Flat()}, {"C4", 4, Flat()}, {"LOC", 5, Flat()}}, unused);
  AutoSearchChannels(*info, libs);
  ASSERT_EQ(hypno.GetInfo(HYPNO_USERINFO, 0), 1);
  ASSERT_EQ(hypno.GetInfo(HYPNO_USERDATA, 4), 3);
  const int32_t bound[7] = {1, 1, 0, 0, 2, 2, -1};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(info->slot[i].ChannelIndex, bound[i]) << i;
  EXPECT_EQ(hypno.SetPreStageInfo(3, 5), 4);
  EXPECT_EQ(hypno.GetCmpStageInfo(3) >> 16, 5);
  DeleteSlotObjects(*info, libs);
  NSLEEPCHARTDeleteInfo(chart);
}

TEST(ComputeEpochParameters, DeltaRankLowersSpindleAndREMsClearIt) {
  Libs libs;
  auto info = Night({{"C3", 4, Flat()}, {"C4", 4, Flat()}, {"LOC", 5, Flat()}, {"ROC", 5, Flat()}}, libs);
  info->judge.Threshold[TH_SPINDLE][0] = 1, info->judge.Threshold[TH_SPINDLE][1] = 2, info->judge.Threshold[TH_SPINDLE][2] = 3;
  info->judge.Threshold[TH_REMS][0] = 1, info->judge.Threshold[TH_REMS][1] = 5, info->judge.Threshold[TH_REMS][2] = 9;
  AUTOSTAGEPAGEEVENTS& ev = info->pageEvents;
  auto event = [](int slot, int32_t start, int32_t end, float amp) {
    AUTOSTAGEEVENT e{};
    e.Slot = static_cast<uint16_t>(slot);
    e.Start = start, e.End = end, e.Amplitude = amp, e.FreqOrDur = 13;
    return e;
  };
  struct Case {
    const char* name;
    int32_t deltaEnd;  // a delta event over 0..deltaEnd on EEG1
    bool rems;
    int32_t deltaRank, spindleRank;
  } cases[] = {
      {"no delta", 0, false, 0, 3},
      {"delta rank 2", 2000, false, 2, 2},
      {"delta rank 3", 3000, false, 3, 2},
      {"REMs rank", 3000, true, 3, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ev = AUTOSTAGEPAGEEVENTS{};
    for (int i = 0; i < 3; ++i) AddEventPair(ev.List[COMP_SPINDLE], event(0, 100 * i, 100 * i + 150, 20), event(1, 100 * i, 100 * i + 150, 20));
    if (k.deltaEnd) ev.List[COMP_DELTA].Events[ev.List[COMP_DELTA].EventCount++] = event(0, 0, k.deltaEnd, 80);
    if (k.rems) AddEventPair(ev.List[COMP_REMS], event(4, 10, 50, 100), event(5, 10, 50, -100));
    ComputeEpochParameters(*info, ev, 0);
    EXPECT_EQ(info->epoch.SpindleCount, 6u);
    EXPECT_EQ(info->epoch.DeltaRank, k.deltaRank);
    EXPECT_EQ(info->epoch.SpindleRank, k.spindleRank);
    EXPECT_EQ(info->epoch.REMsCount, k.rems ? 1 : 0);
  }
}

TEST(AnalyseEpoch, FFTBlocksPerPage) {
  struct Case {
    int32_t rate, pageSamples;
    std::vector<int32_t> blocks;
  } cases[] = {
      {200, 6000, std::vector<int32_t>(6, 1000)},
      {250, 7500, std::vector<int32_t>(15, 500)},
      // A page buffer made for the feed's 200 Hz holds 6000 samples; the 250-Hz slot reads those.
      {250, 6000, std::vector<int32_t>(12, 500)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rate * 100000 + k.pageSamples);
    Libs libs;
    libs.spectrum.binWidth = static_cast<float>(k.rate) / (k.rate == 200 ? 1024 : 512);
    libs.spectrum.power = 4;
    auto info = Night({{"C3", 4, Sine(k.rate, 10, 40, k.pageSamples), k.rate}}, libs);
    info->FFTScoreSw = 1;
    info->FFTMinFreq = 50;
    info->FFTMaxFreq = 3000;
    info->judge.EdgeMinRangeFreq = 50;
    info->judge.EdgeMaxRangeFreq = 3000;
    // One slot only: EEG1's spectrum; the other slots share C3 and their objects.
    for (int s = 1; s < 4; ++s) info->slot[s].ChannelIndex = -1;
    AnalyseEpoch(*info, libs.get());
    EXPECT_EQ(libs.spectrum.blocks, k.blocks);
    // Flat power of 4 per bin and a calibration of 1: the band amplitude is 2.
    EXPECT_FLOAT_EQ(info->slot[0].BandAmpTotal, 2.0f);
    EXPECT_FLOAT_EQ(info->epoch.EdgeFreq, 12.5f);
  }
}

TEST(MeasureSlotSpectrum, EmptyOrReversedBandsGiveZero) {
  Libs libs;
  libs.spectrum.binWidth = 200.0f / 1024;
  libs.spectrum.power = 4;
  auto info = Night({{"C3", 4, Sine(200, 10, 40, 6000)}}, libs);
  info->FFTScoreSw = 1;
  info->FFTMinFreq = 3000;  // reversed
  info->FFTMaxFreq = 50;
  info->band[0].MinFreq = 20000;  // beyond the spectrum
  info->band[0].MaxFreq = 30000;
  info->band[1].MinFreq = 800;
  info->band[1].MaxFreq = 1300;
  AnalyseEpoch(*info, libs.get());
  EXPECT_EQ(info->slot[0].BandAmpTotal, 0.0f);
  EXPECT_EQ(info->slot[0].BandAmp[0], 0.0f);
  EXPECT_FLOAT_EQ(info->slot[0].BandAmp[1], 2.0f);
  EXPECT_EQ(info->epoch.BandRatio[0], 0.0f);  // no share without a total
}

TEST(AddEventPair, RefusedWithOnePlaceLeft) {
  AUTOSTAGEEVENTLIST list{};
  AUTOSTAGEEVENT e{};
  list.EventCount = 198;
  EXPECT_TRUE(AddEventPair(list, e, e));
  EXPECT_EQ(list.EventCount, 200u);
  list.EventCount = 199;
  EXPECT_FALSE(AddEventPair(list, e, e));
  EXPECT_EQ(list.EventCount, 199u);
}

// Eye movements of opposite direction on the two EOG channels make a pair.
TEST(CollectEpochEvents, OppositeMovementsOnTheEOGChannelsPair) {
  struct Case {
    const char* name;
    int32_t roc;    // ROC's excursion against LOC's +200
    int32_t delay;  // samples after LOC's
    uint32_t events;
  } cases[] = {{"opposite", -200, 0, 2}, {"same direction", 200, 0, 0},
               {"opposite within the phase delay", -200, 20, 2}, {"opposite beyond the phase delay", -200, 21, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Libs libs;
    auto info = Night({{"LOC", 5, Corners(6000, {{1000, 0}, {1040, 200}})}, {"ROC", 5, Corners(6000, {{1000 + k.delay, 0}, {1040 + k.delay, k.roc}})}},
                      libs);
    AUTOSTAGECOMPCOND& r = info->cond[COMP_REMS];
    r.MinLevel1 = r.MinLevel2 = 30;
    r.MaxLevel = 500;
    r.MinDur = 100, r.MaxDur = 1000, r.Angle = 30;
    r.RankMinFreq = 100, r.RankMaxFreq = 1000;
    r.RankMinLevel1 = r.RankMinLevel2 = 30;
    r.RankMinLevel = 30, r.RankMaxLevel = 500;
    r.PhaseDelay = 100;
    AnalyseEpoch(*info, libs.get());
    const AUTOSTAGEEVENTLIST& list = info->pageEvents.List[COMP_REMS];
    EXPECT_EQ(list.Examined, 2u);
    EXPECT_EQ(list.Accepted, 2u);
    ASSERT_EQ(list.EventCount, k.events);
    if (!k.events) continue;
    EXPECT_EQ(list.Events[0].Slot, 4);
    EXPECT_EQ(list.Events[1].Slot, 5);
    EXPECT_FLOAT_EQ(list.Events[0].Amplitude, 200.0f);
    EXPECT_FLOAT_EQ(list.Events[1].Amplitude, -200.0f);
    EXPECT_EQ(info->epoch.REMsCount, 1);
    EXPECT_FLOAT_EQ(info->epoch.REMsAmp, 200.0f);
  }
}

TEST(EpochStores, ResultStoreAndTrendBuffers) {
  auto info = AllocAutoStageInfo(nullptr);
  info->epochCount = 960;
  ASSERT_TRUE(AllocEpochResults(*info));
  EXPECT_EQ(info->epochResults.size(), 1010u);
  EXPECT_EQ(info->epochCapacity, 960);
  info->epochCount = 0;
  EXPECT_FALSE(AllocEpochResults(*info));
  EXPECT_TRUE(info->epochResults.empty());

  info->sampleRate = 200;
  info->totalPoints = 200 * 3600;
  info->channelCount = 2;
  std::snprintf(info->channel[1].Label, kLabelSize, "Chin");
  info->channel[1].SignalType = 6;
  info->channel[1].CalEU = 5;
  info->trend[0].Mode = TREND_BIOSIGNAL;
  info->trend[0].DivTime = 1000;
  info->trend[0].SelSignal = 6;
  std::snprintf(info->trend[0].SelLabel, kLabelSize, "Chin");
  info->trend[1].Mode = TREND_BIOSIGNAL;
  info->trend[1].DivTime = 0;  // an edited file: no points rather than a division by 0
  AllocTrendBuffers(*info);
  EXPECT_EQ(info->trend[0].PointCapacity, 100 + 3601);
  EXPECT_EQ(info->trend[0].ChannelIndex, 1);
  EXPECT_EQ(info->trend[0].CalEU, 5);
  EXPECT_EQ(info->trend[1].PointCapacity, 0);
  info->totalPoints = 200 * 8;  // under 10 s
  AllocTrendBuffers(*info);
  EXPECT_EQ(info->trend[0].PointCapacity, 0);
}

TEST(AnalyseEpoch, AWakeEpochIsScoredBeforeTheGraphsRedraw) {
  // The stager's code of Wake (its stage header clashes with the hypnogram library's macros).
  constexpr uint16_t kWake = 1;
  Libs libs;
  // Alpha all through the page on both EEG derivations and a busy chin.
  auto info = Night({{"C3", 4, Sine(200, 10, 40, 6000)}, {"C4", 4, Sine(200, 10, 40, 6000)},
                     {"Chin", 6, Sine(200, 40, 50, 6000)}}, libs);
  info->judge.Threshold[TH_ALPHA][0] = 10, info->judge.Threshold[TH_ALPHA][1] = 30, info->judge.Threshold[TH_ALPHA][2] = 50;
  libs.observer.info = info.get();
  AnalyseEpoch(*info, libs.get());
  ASSERT_EQ(libs.observer.epochs, 1);
  const AUTOSTAGEEPOCH& seen = libs.observer.seen;
  EXPECT_EQ(seen.AlphaRank, 3);
  EXPECT_EQ(seen.Stage, kWake);
  EXPECT_EQ(seen.EpochStage, kWake);
  EXPECT_GT(seen.Score[kWake], 0);
  EXPECT_EQ(seen.StageScore, seen.Score[kWake]);
  // The page's EMG had fed the reference before the rules read it.
  EXPECT_EQ(libs.observer.judge.EMGRefCount, 2);
  // What the graphs drew is the record as the analysis left it, and scoring its measures
  // again changes nothing.
  EXPECT_EQ(std::memcmp(&seen, &info->epoch, sizeof seen), 0);
  ScoreEpochStages(*info);
  EXPECT_EQ(std::memcmp(&seen, &info->epoch, sizeof seen), 0);
}

TEST(AnalyseEpoch, TheEMGReferenceIsLearnedFromABoundSwitchedOnEMGSlot) {
  struct Case {
    const char* name;
    const char* emgLabel;  // the chin channel's label ("" for no chin channel)
    int16_t enable, emgSwitch;
    int32_t pages, learned;
  } cases[] = {
      {"one page", "Chin", 1, 1, 1, 2},
      {"fifteen pages fill it", "Chin", 1, 1, 15, 30},
      {"no more after thirty", "Chin", 1, 1, 17, 30},
      {"EMG switched off", "Chin", 1, 0, 1, 0},
      {"EMG component disabled", "Chin", 0, 1, 1, 0},
      {"no chin channel", "", 1, 1, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Libs libs;
    std::vector<Chan> chans = {{"C3", 4, Flat()}};
    if (*k.emgLabel) chans.push_back({k.emgLabel, 6, Sine(200, 40, 50, 6000)});
    auto info = Night(chans, libs);
    info->cond[COMP_EMG].Enable = k.enable;
    info->slot[SLOT_EMG].CompSwitch[COMP_EMG] = static_cast<uint16_t>(k.emgSwitch);
    for (int32_t p = 0; p < k.pages; ++p) AnalyseEpoch(*info, libs.get());
    EXPECT_EQ(info->judge.EMGRefCount, k.learned);
    if (k.learned > 0) {
      EXPECT_GT(info->judge.EMGRefLevel, 0.5f);
      EXPECT_FLOAT_EQ(info->judge.EMGRefLevel, info->judge.EMGRefSum / static_cast<float>(k.learned));
    } else {
      EXPECT_EQ(info->judge.EMGRefLevel, 0.0f);
    }
  }
}

}  // namespace
