// The epoch store and the whole-night judgement, night by night as stage strings: one letter
// per epoch (W, R = REM, 1-4, M = MT, r = Stage1REM, . = none), looked at after each pass.
#include "plugins/stagewise/engine/judge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "plugins/stagewise/engine/autolevel.h"
#include "plugins/stagewise/engine/fakebanks.h"

namespace {

using namespace stagewise;

uint16_t Code(char c) {
  switch (c) {
    case 'W': return STAGE_W;
    case 'R': return STAGE_REM;
    case 'r': return STAGE_S1REM;
    case '1': return STAGE_S1;
    case '2': return STAGE_S2;
    case '3': return STAGE_S3;
    case '4': return STAGE_S4;
    case 'M': return STAGE_MT;
    default: return STAGE_NONE;
  }
}

std::string Letters(const std::vector<uint16_t>& stages) {
  static const char kLetter[] = ".WRr1234M";
  std::string out;
  for (uint16_t s : stages) out += s <= STAGE_MT ? kLetter[s] : '?';
  return out;
}

// A stored night of plain epochs in these stages: EEG present, no component found, scores 0.
std::unique_ptr<AUTOSTAGEINFO> Night(const std::string& stages, int32_t epochTime = 30) {
  auto info = AllocAutoStageInfo(nullptr);
  info->epochTime = epochTime;
  info->sampleRate = 200;
  info->judge = AUTOSTAGEJUDGE{};
  info->judge.EMGHistMaxVal = 100;
  info->judge.EasySetType = 1;
  info->judge.AlphaCountSens = 6;
  info->epochCount = info->epochCapacity = static_cast<int32_t>(stages.size());
  info->epochResults.assign(stages.size() + 50, AUTOSTAGEEPOCH{});
  for (size_t i = 0; i < stages.size(); ++i) {
    AUTOSTAGEEPOCH& e = info->epochResults[i];
    e.Stage = e.EpochStage = Code(stages[i]);
    e.EEGLevel = 20;
    e.EMGFactor = 0.4f;
    e.EdgeFreq = 22;
    e.FFTBand6Ratio = 20;
  }
  info->epochNext = info->epochHighWater = static_cast<int32_t>(stages.size());
  return info;
}

std::string After(AUTOSTAGEINFO& info, int pass) {
  JudgeTrace trace;
  stagewise_test::MemoryHypno hypno;
  JudgeNightStages(info, &hypno, &trace);
  return Letters(trace.After[pass]);
}

TEST(StageCodes, BothDirections) {
  const int32_t chart[] = {0, 1, 2, 8, 3, 4, 5, 6, 7};
  for (int32_t s = 0; s <= 8; ++s) {
    EXPECT_EQ(chart[s], StageToChartCode(s)) << s;
    EXPECT_EQ(s, ChartCodeToStage(chart[s])) << s;
  }
  for (int32_t bad : {-1, 9, 10, 0x10001}) {
    EXPECT_EQ(0, StageToChartCode(bad)) << bad;
    EXPECT_EQ(0, ChartCodeToStage(bad)) << bad;
  }
  EXPECT_EQ(0, ChartCodeToStage(HYPSTAGE_ALPHADELTA));
}

TEST(JudgeNight, WakeMovementWakeInPassFive) {
  auto info = Night("WMW");
  info->judge.WMWCheck = 1;
  JudgeTrace trace;
  JudgeNightStages(*info, nullptr, &trace);
  EXPECT_EQ("WMW", Letters(trace.After[4]));
  EXPECT_EQ("WWW", Letters(trace.After[5]));
  auto off = Night("WMW");
  EXPECT_EQ("WMW", After(*off, 13));
}

TEST(JudgeNight, MovementThenWakeOnlyInPassThirteen) {
  auto info = Night("MW");
  info->judge.MWCheck = 1;
  JudgeTrace trace;
  JudgeNightStages(*info, nullptr, &trace);
  EXPECT_EQ("MW", Letters(trace.After[5]));
  EXPECT_EQ("MW", Letters(trace.After[12]));
  EXPECT_EQ("M1", Letters(trace.After[13]));
}

TEST(JudgeNight, WakeREMWakeWithoutNightSpectrum) {
  auto info = Night("WRW");
  info->judge.WRWCheck = 1;
  JudgeTrace trace;
  JudgeNightStages(*info, nullptr, &trace);
  EXPECT_EQ(0, trace.SpecThr);
  EXPECT_EQ("WRW", Letters(trace.After[4]));
  EXPECT_EQ("WWW", Letters(trace.After[5]));
  // With a night spectrum that the REM epoch's reaches, the rule keeps it; the single-REM
  // rule of the last neighbour pass gives it its neighbour's stage.
  auto rich = Night("22WRW22");
  rich->judge.WRWCheck = 1;
  for (int i : {0, 1, 5, 6}) rich->epochResults[static_cast<size_t>(i)].StageScore = 40;
  for (auto& e : rich->epochResults) e.SpectrumTriple[0] = 1.0f;
  JudgeNightStages(*rich, nullptr, &trace);
  EXPECT_FLOAT_EQ(0.95f, trace.SpecThr);
  EXPECT_EQ("22WRW22", Letters(trace.After[5]));
  EXPECT_EQ("22WWW22", Letters(trace.After[13]));
}

TEST(JudgeNight, SingleREMAndREMAroundS2) {
  auto single = Night("2R2");
  EXPECT_EQ("2R2", After(*single, 12));
  EXPECT_EQ("222", After(*Night("2R2"), 13));
  EXPECT_EQ("RRR", After(*Night("R2R"), 13));
  EXPECT_EQ("W1RR1", After(*Night("W1RR1"), 13));
}

TEST(JudgeNight, SpansFromTheEpochLength) {
  struct Case {
    int32_t epoch, remMin, remIns, threeMin, remMinEpochs, remGap;
  } cases[] = {
      {30, 60, 300, 6, 3, 10},
      {20, 60, 300, 9, 4, 15},
      {60, 0, 0, 3, 1, 0},
      {0, 60, 300, 6, 3, 10},   // no epoch length: judged as 30-s epochs
      {-5, 60, 300, 6, 3, 10},
  };
  for (const Case& c : cases) {
    auto info = Night("2", c.epoch);
    info->judge.REMMinInterval = c.remMin, info->judge.REMInsInterval = c.remIns;
    const JudgeSpans s = JudgeNightSpans(*info);
    EXPECT_EQ(c.threeMin, s.ThreeMin) << c.epoch;
    EXPECT_EQ(c.remMinEpochs, s.REMMin) << c.epoch;
    EXPECT_EQ(c.remGap, s.REMGap) << c.epoch;
  }
}

// An unscored stretch after a K-complex: S2 while the K-complex lies within three minutes.
TEST(JudgeNight, UnscoredEpochsLookThreeMinutesAround) {
  for (auto [epoch, want] : {std::pair{30, "2222222111111111"}, std::pair{20, "2222222222111111"}}) {
    auto info = Night("2...............", epoch);
    info->epochResults[0].KCompCount = 1;
    EXPECT_EQ(want, After(*info, 3)) << epoch;
  }
  auto zero = Night("2...............", 0);
  zero->epochResults[0].KCompCount = 1;
  EXPECT_EQ("2222222111111111", After(*zero, 13));
}

TEST(JudgeNight, UnscoredEpochsByTheirPredecessor) {
  auto info = Night("W.R.M.4.");
  info->epochResults[1].EMGRank = 1;                   // after W with EMG: W
  info->epochResults[3].EMGAmp = 0.1f;                 // after REM, quiet chin: REM
  info->epochResults[5].BandShareMin[4] = 0.9f;        // after MT, fast EEG: W
  info->epochResults[7].DeltaRank = 2;                 // after S4, still delta: S4
  info->epochResults[6].DeltaRank = 2;
  EXPECT_EQ("WWRRMW44", After(*info, 3));
}

// After wake, an unscored epoch whose alpha is gone, without eye movements and chin tone, is
// sleep onset (stage 1), whatever the slow part of its spectrum; with alpha or eye movements the
// predecessor's rule still gives wake.
TEST(JudgeNight, SleepOnsetAfterWakeIsStageOne) {
  auto info = Night("W.W.W.");
  for (int i : {1, 3, 5}) {
    AUTOSTAGEEPOCH& e = info->epochResults[static_cast<size_t>(i)];
    e.EMGAmp = 5, e.BandRatio[0] = 1.0f;  // a chin above the factor and little delta: wake before
  }
  info->epochResults[3].AlphaRank = 2;
  info->epochResults[5].REMsCount = 2;
  EXPECT_EQ("W1WWWW", After(*info, 3));
}

// REMMin 3 (60 s of 30-s epochs): a period of two REM epochs followed by another stage goes
// back to the epochs' own stages; three epochs, or a period open at the night's end, stay.
TEST(JudgeNight, ShortREMPeriodsGetTheirStagesBack) {
  auto info = Night("2RR2RRR2");
  info->judge.REMMinInterval = 60;
  info->epochResults[2].EpochStage = STAGE_S2;  // REM from its context only
  JudgeTrace trace;
  JudgeNightStages(*info, nullptr, &trace);
  EXPECT_EQ("2RR2RRR2", Letters(trace.After[9]));
  EXPECT_EQ("2122RRR2", Letters(trace.After[10]));
  auto open = Night("2RR");
  open->judge.REMMinInterval = 60;
  EXPECT_EQ("2RR", After(*open, 10));
  auto sure = Night("2RR2");  // eye movements and a good REM score keep the epoch REM
  sure->judge.REMMinInterval = 60;
  sure->epochResults[1].REMsRank = 1, sure->epochResults[1].Score[STAGE_REM] = 25;
  sure->epochResults[0].FFTBand6Ratio = 10;  // keeps the period from reaching back over it (S1)
  EXPECT_EQ("1R12", After(*sure, 10));
}

TEST(JudgeNight, SleepOnsetMakesTheEpochsBeforeItWake) {
  auto info = Night("1W112222");
  info->judge.AutoSleepOnset = 1;
  JudgeTrace trace;
  JudgeNightStages(*info, nullptr, &trace);
  EXPECT_EQ("1W112222", Letters(trace.After[5]));
  EXPECT_EQ("WW112222", Letters(trace.After[6]));
  auto off = Night("1W112222");
  EXPECT_EQ("1W112222", After(*off, 6));
  // Deep sleep without five light epochs: the second try.
  auto deep = Night("1W1WW2334");
  deep->judge.AutoSleepOnset = 1;
  EXPECT_EQ("WWWWW2334", After(*deep, 6));
}

TEST(JudgeNight, LightSleepCorrectionAndS1BackToWake) {
  auto info = Night("W112W1");
  info->epochResults[1].KCompCount = 1;       // S1 with a K-complex: S2
  info->epochResults[3].AlphaRank = 3;        // S2 full of alpha: W
  info->epochResults[5].Score[STAGE_W] = 100;  // S1 scored as wake: W in pass 11
  JudgeTrace trace;
  JudgeNightStages(*info, nullptr, &trace);
  EXPECT_EQ("W21WW1", Letters(trace.After[4]));
  EXPECT_EQ("W21WWW", Letters(trace.After[11]));
}

// Two REM periods five minutes apart: the quiet epochs between them become REM.
TEST(JudgeNight, GapsBetweenREMPeriodsAreFilled) {
  auto info = Night("2RW1R2");
  info->judge.REMInsInterval = 300;
  info->epochResults[0].AlphaCount = 6;  // alpha before the first period: not reached back into
  for (int k : {1, 4}) info->epochResults[static_cast<size_t>(k)].Score[STAGE_REM] = 30;
  for (int k : {2, 3}) info->epochResults[static_cast<size_t>(k)].FFTBand6Ratio = 10;
  JudgeTrace trace;
  JudgeNightStages(*info, nullptr, &trace);
  EXPECT_EQ("1RW1R2", Letters(trace.After[7]));
  EXPECT_EQ("1RRRR2", Letters(trace.After[8]));
  auto far = Night("2RW1R2");  // a gap longer than REMGap stays
  far->judge.REMInsInterval = 60;
  far->epochResults[0].AlphaCount = 6;
  for (int k : {1, 4}) far->epochResults[static_cast<size_t>(k)].Score[STAGE_REM] = 30;
  for (int k : {2, 3}) far->epochResults[static_cast<size_t>(k)].FFTBand6Ratio = 10;
  EXPECT_EQ("1RW1R2", After(*far, 8));
}

TEST(JudgeNight, SpindleRunsTurnTheirS1IntoS2) {
  auto run = [](const std::string& stages) {
    auto info = Night(stages);
    info->judge.REMEMGLevelSel = 1;
    for (auto& e : info->epochResults) e.EMGAmp = 1, e.FFTBand6Ratio = 10;
    info->epochResults[0].SpindleRank = 1;
    return info;
  };
  JudgeTrace trace;
  auto full = run("2111112");  // three minutes of run: the S1 of its first five epochs
  JudgeNightStages(*full, nullptr, &trace);
  EXPECT_FLOAT_EQ(1.0f, trace.RemThr);
  EXPECT_EQ("2111112", Letters(trace.After[11]));
  EXPECT_EQ("2222212", Letters(trace.After[12]));
  EXPECT_EQ("22222W", After(*run("21112W"), 12));  // ended by wake
  auto loud = run("21112W");
  loud->epochResults[2].EMGAmp = 2;  // not below twice the threshold
  EXPECT_EQ("22122W", After(*loud, 12));
}

// A sure REM epoch with a quiet chin reaches back up to three minutes and one epoch over
// epochs that show nothing against REM; alpha with a wake score stops it at wake.
TEST(JudgeNight, REMReachesBackwards) {
  auto info = Night("2222222222R");
  info->epochResults[10].Score[STAGE_REM] = 30;
  EXPECT_EQ("222RRRRRRRR", After(*info, 7));
  auto wake = Night("W22R");
  wake->epochResults[3].Score[STAGE_REM] = 30;
  wake->epochResults[0].AlphaCount = 6, wake->epochResults[0].Score[STAGE_W] = 50;
  EXPECT_EQ("WRRR", After(*wake, 7));
  auto spindles = Night("W22R");
  spindles->epochResults[3].Score[STAGE_REM] = 30;
  spindles->epochResults[2].SpindleCount = 1;  // more than twice SpindleSens 0: S2, and the walk stops
  EXPECT_EQ("W22R", After(*spindles, 7));
}

// And forwards, over epochs until one says otherwise (here: fast EEG without eye movements).
// REM goes on through an epoch whose chin is toned for less than half of it (an arousal's
// tone, EMG rank 1) and ends at one toned for half of it or more (rank 2).
TEST(JudgeNight, REMGoesOnThroughAnArousalsChinTone) {
  auto info = Night("2R222222");
  info->epochResults[1].Score[STAGE_REM] = 30;
  info->epochResults[0].FFTBand6Ratio = 10;
  info->epochResults[4].FFTBand6Ratio = 10;
  info->epochResults[2].EMGRank = 1;
  info->epochResults[3].EMGRank = 2;
  JudgeTrace trace;
  JudgeNightStages(*info, nullptr, &trace);
  EXPECT_EQ("1RR11222", Letters(trace.After[9]));
}

TEST(JudgeNight, REMGoesOnForwards) {
  auto info = Night("2R222222");
  info->epochResults[1].Score[STAGE_REM] = 30;
  info->epochResults[0].FFTBand6Ratio = 10;
  info->epochResults[4].FFTBand6Ratio = 10;
  JudgeTrace trace;
  JudgeNightStages(*info, nullptr, &trace);
  EXPECT_EQ("1R222222", Letters(trace.After[7]));
  EXPECT_EQ("1RRR1222", Letters(trace.After[9]));
}

TEST(JudgeNight, REMThresholdFromThePercentiles) {
  for (int32_t scale : {100, 0, -5}) {
    std::string stages(100, '2');
    for (size_t k = 0; k < 100; k += 10) stages[k] = 'R';
    auto info = Night(stages);
    info->judge.EMGHistMaxVal = scale;
    info->judge.REMEMGLevelSel = 50;
    for (int k = 0; k < 100; ++k) info->epochResults[static_cast<size_t>(k)].EMGAmp = k + 0.5f;
    JudgeTrace trace;
    JudgeNightStages(*info, nullptr, &trace);
    EXPECT_EQ(0, trace.EMGSamples);
    EXPECT_FLOAT_EQ(info->judge.EMGPercentile[64], trace.RemThr) << scale;
    EXPECT_NEAR(63.5, trace.RemThr, 1e-4) << scale;
    EXPECT_EQ(0, info->judge.EMGPercentile[0]);
    EXPECT_NEAR(0.5, info->judge.EMGPercentile[1], 1e-4);
    EXPECT_NEAR(99.5, info->judge.EMGPercentile[100], 1e-4);
  }
}

TEST(JudgeNight, REMThresholdFromQuietLightSleepHalves) {
  auto info = Night(std::string(12, '2'));
  info->judge.REMEMGLevelSel = 50;
  for (auto& e : info->epochResults) e.EMGAmp = 3, e.EMGAmp1 = 2, e.EMGPP1 = 8, e.EMGAmp2 = 4, e.EMGPP2 = 8;
  JudgeTrace trace;
  JudgeNightStages(*info, nullptr, &trace);
  EXPECT_EQ(24, trace.EMGSamples);
  EXPECT_FLOAT_EQ(3, trace.RemThr);
  auto means = Night("RR22");
  for (auto& e : means->epochResults) e.StageScore = 40;
  means->epochResults[0].EMGAmp = means->epochResults[1].EMGAmp = 1;
  means->epochResults[2].EMGAmp = means->epochResults[3].EMGAmp = 4;
  JudgeNightStages(*means, nullptr, &trace);
  EXPECT_FLOAT_EQ(1, means->judge.NightREMEMGAmp);
  EXPECT_FLOAT_EQ(4, means->judge.NightNREMEMGAmp);
  EXPECT_FLOAT_EQ(4.0f, trace.RemThr);  // (1 + 4) x 0.8
}

TEST(JudgeNight, NoEEGIsNoStageAndWritesNone) {
  auto info = Night("2222");
  info->runStartEpoch = 2;
  info->epochResults[0].EEGLevel = 1.5f;
  info->epochResults[3].EEGLevel = 1.5f;
  stagewise_test::MemoryHypno hypno;
  JudgeNightStages(*info, &hypno, nullptr);
  EXPECT_EQ((std::vector<int32_t>{HYPSTAGE_NONE, HYPSTAGE_S2, HYPSTAGE_S2, HYPSTAGE_NONE}), hypno.preStages);
  EXPECT_EQ(STAGE_NONE, info->epochResults[0].EpochStage);
}

TEST(JudgeNight, NothingWithoutAStoredEpoch) {
  auto info = Night("2W2");
  info->epochNext = 0;
  stagewise_test::MemoryHypno hypno;
  JudgeNightStages(*info, &hypno, nullptr);
  EXPECT_TRUE(hypno.preStages.empty());
  info->epochResults.clear();
  info->epochNext = 3;
  JudgeNightStages(*info, &hypno, nullptr);
  EXPECT_TRUE(hypno.preStages.empty());
  // A next index beyond the store is held to it.
  auto over = Night("22");
  over->epochNext = 1000;
  JudgeNightStages(*over, &hypno, nullptr);
  EXPECT_EQ(52u, hypno.preStages.size());
}

TEST(EpochStore, StoresWritesThePreStageAndReadsTheManualStage) {
  auto info = Night("");
  info->epochResults.assign(52, AUTOSTAGEEPOCH{});
  info->epochCapacity = 2;
  info->epochNext = info->epochHighWater = 0;
  stagewise_test::MemoryHypno hypno;
  hypno.stages = {HYPSTAGE_S2, HYPSTAGE_S1REM};
  info->epoch.Stage = STAGE_S3;
  info->epoch.StageScore = 77;
  StoreEpochResult(*info, &hypno, 1);
  EXPECT_EQ(1, info->epochNext);
  EXPECT_EQ(1, info->epochHighWater);
  EXPECT_EQ(77, info->epochResults[0].StageScore);
  EXPECT_EQ(0, info->epochResults[0].CmpStage);  // the stored copy keeps what it had
  EXPECT_EQ(STAGE_S2, info->epoch.CmpStage);
  EXPECT_EQ(std::vector<int32_t>{HYPSTAGE_S3}, hypno.preStages);
  info->epoch.Stage = STAGE_MT;
  StoreEpochResult(*info, &hypno, 1);
  EXPECT_EQ(STAGE_S1REM, info->epoch.CmpStage);
  EXPECT_EQ((std::vector<int32_t>{HYPSTAGE_S3, HYPSTAGE_MT}), hypno.preStages);
  // Full: nothing stored, nothing written, the index stays.
  info->epoch.StageScore = 99;
  StoreEpochResult(*info, &hypno, 1);
  EXPECT_EQ(2, info->epochNext);
  EXPECT_EQ(2, info->epochHighWater);
  EXPECT_EQ(0, info->epochResults[2].StageScore);
  EXPECT_EQ(2u, hypno.preStages.size());
  // A run that starts again lower keeps the highest index stored.
  info->epochNext = 0;
  StoreEpochResult(*info, &hypno, 1);
  EXPECT_EQ(1, info->epochNext);
  EXPECT_EQ(2, info->epochHighWater);
  // No store, or no hypnogram.
  info->epochResults.clear();
  StoreEpochResult(*info, &hypno, 1);
  EXPECT_EQ(1, info->epochNext);
  auto bare = Night("..");
  bare->epochNext = 0;
  StoreEpochResult(*bare, nullptr, 1);
  EXPECT_EQ(1, bare->epochNext);
}

// Nights of any stages and measures, also values no analysis gives (NaN, infinities, huge
// counts), any epoch length and switches: the judgement and the levels stay in the store and
// every written stage is a stage index (the sanitizers watch the conversions).
TEST(JudgeNight, OddNightsStayInBounds) {
  std::mt19937 rng(42);
  const float odd[] = {0.0f, -1.0f, 0.5f, 20.0f, 1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN()};
  auto any = [&](int n) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(n)); };
  auto value = [&]() { return any(3) == 0 ? odd[any(8)] : static_cast<float>(any(4000)) * 0.01f; };
  for (int night = 0; night < 300; ++night) {
    std::string stages;
    const int n = 1 + any(60);
    for (int i = 0; i < n; ++i) stages += ".WRr1234M?"[any(10)];
    auto info = Night(stages, any(4) == 0 ? 0 : 10 + any(60));
    info->runStartEpoch = any(n + 2) - 1;
    info->sampleRate = any(2) ? 200 : 500;
    AUTOSTAGEJUDGE& j = info->judge;
    j.EMGHistMaxVal = any(3) == 0 ? 0 : any(500) - 50;
    j.REMEMGLevelSel = static_cast<int16_t>(any(2));
    j.AutoSleepOnset = static_cast<int16_t>(any(2));
    j.REMMinInterval = any(400), j.REMInsInterval = any(900);
    j.SpindleSens = any(5) - 1, j.AlphaCountSens = any(10), j.EEGEdgeFreq = any(3000);
    for (int16_t* sw : {&j.WMWCheck, &j.MWCheck, &j.MWMCheck, &j.W1WCheck, &j.W2WCheck, &j.M1MCheck, &j.MRMCheck,
                        &j.WRWCheck, &j.Check2W, &j.Check212, &j.Check434})
      *sw = static_cast<int16_t>(any(2));
    for (auto& e : info->epochResults) {
      for (int32_t* rank : {&e.AlphaRank, &e.ThetaRank, &e.DeltaRank, &e.KCompRank, &e.SpindleRank, &e.EMGRank,
                            &e.REMsRank, &e.EEGEMGRank})
        *rank = any(4);
      e.AlphaCount = static_cast<uint32_t>(any(20)), e.SpindleCount = any(8) == 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(any(6));
      e.ThetaCount = static_cast<uint32_t>(any(4)), e.KCompCount = static_cast<uint32_t>(any(3));
      e.DeltaCount = static_cast<uint32_t>(any(4));
      e.REMsCount = any(5), e.AlphaTime = any(100);
      for (int k = 0; k < 10; ++k) e.Score[k] = any(300) - 150;
      e.StageScore = any(100);
      if (any(10) == 0) e.Stage = static_cast<uint16_t>(9 + any(4));  // no stage code at all
      for (float* f : {&e.EMGFactor, &e.EMGAmp, &e.EMGAmp1, &e.EMGAmp2, &e.EMGPP, &e.EMGPP1, &e.EMGPP2, &e.EEGLevel,
                       &e.FFTBand6Ratio, &e.EdgeFreq, &e.BandRatio[0], &e.BandShareMin[3], &e.BandShareMin[4],
                       &e.SpectrumTriple[0], &e.SpectrumTriple[1], &e.SpectrumTriple[2], &e.AlphaAmp, &e.AlphaFreq,
                       &e.DeltaAmp, &e.SpindleAmp, &e.SpindleFreq, &e.ThetaAmp, &e.ThetaFreq, &e.REMsAmp, &e.REMsDur,
                       &e.REMsAmp1, &e.REMsAmp2})
        *f = value();
    }
    stagewise_test::MemoryHypno hypno;
    JudgeNightStages(*info, &hypno, nullptr);
    ASSERT_EQ(static_cast<size_t>(n), hypno.preStages.size()) << night;
    for (int32_t s : hypno.preStages) ASSERT_TRUE(s >= HYPSTAGE_NONE && s <= HYPSTAGE_S1REM) << night;
    for (int k = 0; k < 101; ++k) ASSERT_FALSE(std::isnan(j.EMGPercentile[k])) << night;
    const int32_t judged = CalcAutoLevel(*info);
    ASSERT_GE(judged, 0) << night;
    ASSERT_LE(judged, n) << night;
    ApplyAutoLevels(*info);
  }
}

}  // namespace
