// The end of an automatic analysis: its status text, the agreement with the manual score, the
// offer of a second pass with levels from the night, and the levels proposed and applied.
#include "plugins/stagewise/engine/autolevel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugins/stagewise/engine/fakebanks.h"
#include "plugins/stagewise/engine/fakehost.h"
#include "plugins/stagewise/engine/judge.h"

namespace {

using namespace stagewise;

using stagewise_test::RecordingHost;

// A judged night of n epochs in the given stage.
std::unique_ptr<AUTOSTAGEINFO> Stored(int32_t n, uint16_t stage = STAGE_S2) {
  auto info = AllocAutoStageInfo(nullptr);
  info->epochTime = 30;
  info->sampleRate = 200;
  info->judge = AUTOSTAGEJUDGE{};
  info->judge.EMGHistMaxVal = 100;
  info->judge.EasySetType = 1;
  info->epochCount = info->epochCapacity = n;
  // The 50 spare records keep their defaults. They make the store longer than the night, so the
  // tests also show that epochNext, not the size of the store, ends the judged range.
  info->epochResults.assign(static_cast<size_t>(n) + 50, AUTOSTAGEEPOCH{});
  for (int32_t i = 0; i < n; ++i) {
    AUTOSTAGEEPOCH& e = info->epochResults[static_cast<size_t>(i)];
    e.Stage = e.EpochStage = stage;
    e.EEGLevel = 20;
    e.EMGFactor = 0.4f;
    e.EdgeFreq = 22;
    e.FFTBand6Ratio = 20;
  }
  info->epochNext = info->epochHighWater = n;
  return info;
}

// 8523 and 8525 fall on either side of the rounding step, 85.2 and 85.3. An agreement of 4 is
// above 0 and so still shown, as 0.0, while 0 drops the bracket. 4294968 is the longest time
// RunAutoStaging can report: 4294967295 ms / 1000 + 1.
TEST(RunStatus, SecondsRoundUpAndTheAgreementHasOneDecimal) {
  struct Case {
    int16_t language;
    uint32_t seconds;
    int32_t agreement;
    const char* want;
  } cases[] = {
      {0, 60, 8523, "Analysis finished in 60 seconds! If the result is good, confirm it with the Determinate button.[Agreement=85.2]"},
      {0, 1, 0, "Analysis finished in 1 seconds! If the result is good, confirm it with the Determinate button."},
      {0, 5, 10000, "Analysis finished in 5 seconds! If the result is good, confirm it with the Determinate button.[Agreement=100.0]"},
      {0, 5, 4, "Analysis finished in 5 seconds! If the result is good, confirm it with the Determinate button.[Agreement=0.0]"},
      {0, 5, 8525, "Analysis finished in 5 seconds! If the result is good, confirm it with the Determinate button.[Agreement=85.3]"},
      {1, 60, 8523, "解析を60秒で終了しました！ 結果がよければDeterminateボタンで確定させてください。[一致率=85.2]"},
      {1, 4294968, 0, "解析を4294968秒で終了しました！ 結果がよければDeterminateボタンで確定させてください。"},
  };
  for (const Case& c : cases) {
    char out[kStatusSize];
    // Filled with non-zero bytes, so that a missing terminator would show as trailing x's in the
    // comparison.
    std::memset(out, 'x', sizeof out);
    FormatRunStatus(out, c.language, c.seconds, c.agreement);
    EXPECT_STREQ(c.want, out);
  }
}

TEST(RunAutoStaging, RunTimeAndAgreementOnTheStatusLine) {
  struct Case {
    uint32_t start, end;
    // 59500 ms give 59 + 1, 400 ms give 0 + 1, and the wrapped counter gives 8192 ms, so 8 + 1.
    // The spaces around each figure keep it from matching inside a longer number.
    const char* seconds;
  } cases[] = {{1000, 60500, " 60 "}, {1000, 1400, " 1 "}, {0xFFFFF000u, 0x00001000u, " 9 "}};
  for (const Case& c : cases) {
    auto info = Stored(4);
    info->language = 0;
    info->runStartTick = c.start;
    RecordingHost host;
    host.tick = c.end;
    stagewise_test::MemoryHypno hypno;
    RunAutoStaging(*info, &hypno, host);
    EXPECT_NE(nullptr, std::strstr(info->status, c.seconds)) << info->status;
    EXPECT_EQ(c.end, info->runEndTick);
    EXPECT_EQ(nullptr, std::strstr(info->status, "Agreement"));  // nothing to compare with
    // The letters stand for refresh, status text and info-changed, in that order. There is one r
    // because no trend window is set.
    EXPECT_EQ("rsi", host.order);
    EXPECT_EQ(0, host.dialogs);
  }
}

// With the manual stages set to the truth, the agreement shown is the library's own figure.
TEST(RunAutoStaging, AgreementIsTheLibrarysErrorScore) {
  auto info = Stored(8);
  const char* night = "W1122RR2";
  for (int i = 0; i < 8; ++i) {
    AUTOSTAGEEPOCH& e = info->epochResults[static_cast<size_t>(i)];
    const std::string k = "W1122RR2";
    e.Stage = e.EpochStage = k[i] == 'W' ? STAGE_W : k[i] == '1' ? STAGE_S1 : k[i] == 'R' ? STAGE_REM : STAGE_S2;
  }
  stagewise_test::MemoryHypno hypno;
  // Differs from the night above in the third and the last epoch, so that the agreement is meant
  // to be neither nothing nor complete.
  hypno.stages = {HYPSTAGE_WAKE, HYPSTAGE_S1, HYPSTAGE_S2, HYPSTAGE_S2, HYPSTAGE_S2, HYPSTAGE_REM, HYPSTAGE_REM, HYPSTAGE_S1};
  RecordingHost host;
  info->language = 0;
  RunAutoStaging(*info, &hypno, host);
  int32_t d = 0, n = 0;
  // Asked again after the run, when the judged stages are in hypno, so both calls compare the same
  // night.
  const int32_t a = hypno.CalculateErrorScore(&d, &n);
  ASSERT_GT(a, 0) << night;
  // Strictly between the ends, so the text must carry a real figure and not just 0 or 100.0.
  ASSERT_LT(a, 10000);
  char want[kStatusSize];
  // The 1 second follows from leaving both the start tick and the host's tick as they were
  // created.
  FormatRunStatus(want, 0, 1, a);
  EXPECT_STREQ(want, info->status);
  // The judgement left one pre-stage in the score for each of the eight epochs.
  EXPECT_EQ(8u, hypno.preStages.size());
}

TEST(RunAutoStaging, ChildWindowsAreRefreshed) {
  auto info = Stored(4);
  // Made-up handles that serve only to tell the two windows apart in the recorded list.
  HWND panel = reinterpret_cast<HWND>(0x10), trend = reinterpret_cast<HWND>(0x20);
  info->channelPanel = panel;
  RecordingHost host;
  // A null score is allowed: the run is then finished without an agreement.
  RunAutoStaging(*info, nullptr, host);
  EXPECT_EQ(std::vector<HWND>{panel}, host.refreshed);
  info->trendWindow = trend;
  host.refreshed.clear();
  RunAutoStaging(*info, nullptr, host);
  EXPECT_EQ((std::vector<HWND>{panel, trend}), host.refreshed);
}

// A night with an alpha proposal ready (10 wake epochs of 2 alpha waves).
std::unique_ptr<AUTOSTAGEINFO> AlphaNight(int32_t n) {
  auto info = Stored(n, STAGE_W);
  for (int32_t i = 0; i < n; ++i) {
    AUTOSTAGEEPOCH& e = info->epochResults[static_cast<size_t>(i)];
    // Two waves are the least that makes an epoch count. With n of 10 or more this proposes 20 x
    // 0.6 = 12; below that there is no Alpha proposal.
    e.AlphaCount = 2, e.AlphaAmp = 20, e.AlphaFreq = 10;
  }
  info->judge.RetryAutoLevelSw = 1;
  info->cond[COMP_ALPHA].RankMinLevel = 30;
  info->cond[COMP_ALPHA].MinLevel = 25;
  return info;
}

TEST(RunAutoStaging, RetryOfferedOnceWhenSwitchedOnAndWorthIt) {
  struct Case {
    const char* name;
    int32_t epochs;
    int16_t sw, retries, easy;
    int32_t answer;
    int dialogs, reAnalyses;
  } cases[] = {
      {"switched off", 12, 0, 0, 0, 1, 0, 0},
      {"re-analysis ends", 12, 1, 1, 0, 1, 0, 0},
      {"easy setting measuring", 12, 1, 0, 1, 1, 0, 0},
      {"3 epochs", 3, 1, 0, 0, 1, 0, 0},
      {"4 epochs, ended", 4, 1, 0, 0, 2, 1, 0},
      {"re-analysis chosen", 12, 1, 0, 0, 1, 1, 1},
  };
  for (const Case& c : cases) {
    auto info = AlphaNight(c.epochs);
    info->judge.RetryAutoLevelSw = c.sw;
    info->judge.AutoLevelRetryCount = c.retries;
    info->easyMeasuring = c.easy;
    RecordingHost host;
    host.answer = c.answer;
    RunAutoStaging(*info, nullptr, host);
    EXPECT_EQ(c.dialogs, host.dialogs) << c.name;
    EXPECT_EQ(c.reAnalyses, host.reAnalyses) << c.name;
    EXPECT_EQ(1, host.statusTexts) << c.name;
    // Levels move only when the user chose the second pass.
    EXPECT_EQ(c.reAnalyses ? 12 : 30, info->cond[COMP_ALPHA].RankMinLevel) << c.name;
    EXPECT_EQ(c.reAnalyses ? 9 : 25, info->cond[COMP_ALPHA].MinLevel) << c.name;
  }
}

TEST(CalcAutoLevel, WaveComponentsNeedTheirEpochs) {
  auto info = AlphaNight(10);
  info->cond[COMP_ALPHA].RankMaxLevel = 90;
  info->cond[COMP_ALPHA].RankMinFreq = 800;
  info->cond[COMP_ALPHA].RankMaxFreq = 1300;
  // Nine epochs at 10 Hz and one at 12 Hz put the mean at 10.2.
  info->epochResults[9].AlphaFreq = 12;
  EXPECT_EQ(10, CalcAutoLevel(*info));
  const AUTOSTAGECOMPCOND& a = info->cond[COMP_ALPHA];
  EXPECT_EQ(1, a.AutoLevelReady);
  EXPECT_EQ(10, a.AutoEpochs);
  EXPECT_FLOAT_EQ(20, a.AutoMeanLevel);
  EXPECT_FLOAT_EQ(10.2f, a.AutoMeanFreq);
  EXPECT_FLOAT_EQ(0.6f, a.AutoSDFreq);  // sqrt((9 x 0.04 + 3.24) / 10)
  EXPECT_EQ(12, a.NewMinLevel);
  // The three rank limits come back as they were set above, since Alpha's proposal only copies
  // them.
  EXPECT_EQ(90, a.NewRankMaxLevel);
  EXPECT_EQ(800, a.NewRankMinFreq);
  EXPECT_EQ(1300, a.NewRankMaxFreq);
  // One epoch short of the minimum: the count is reported, but nothing is proposed.
  auto few = AlphaNight(9);
  CalcAutoLevel(*few);
  EXPECT_EQ(0, few->cond[COMP_ALPHA].AutoLevelReady);
  EXPECT_EQ(9, few->cond[COMP_ALPHA].AutoEpochs);
  EXPECT_EQ(0, few->cond[COMP_ALPHA].NewMinLevel);
}

TEST(CalcAutoLevel, DeltaSpindleEMGAndREMsRules) {
  auto info = Stored(40, STAGE_S2);
  // The lines work from top to bottom and later ones overwrite earlier ones, so their order is
  // part of the data. Epoch 5 first gets a spindle and then becomes MT without one, and epoch 18
  // trades 5.5 for exactly half of the wake mean.
  for (int32_t i = 0; i < 40; ++i) {
    AUTOSTAGEEPOCH& e = info->epochResults[static_cast<size_t>(i)];
    e.EMGAmp = 5.5f;  // above half of wake
    if (i < 4) e.DeltaCount = 2, e.DeltaAmp = 300, e.DeltaFreq = 1;        // delta
    if (i >= 4 && i < 8) e.SpindleCount = 1, e.SpindleAmp = 20, e.SpindleFreq = 13;
    if (i >= 8 && i < 10) e.Stage = STAGE_S1, e.SpindleCount = 2, e.SpindleAmp = 20, e.SpindleFreq = 13;
    if (i >= 10 && i < 14) e.Stage = STAGE_W, e.EMGAmp = 10;              // wake EMG 10
    if (i >= 14 && i < 18) e.EMGAmp = 2;                                   // quiet S2
    if (i == 18) e.EMGAmp = 5;                                             // exactly half: taken
    if (i == 5) e.Stage = STAGE_MT, e.SpindleCount = 0;
  }
  // REM with eye movements: two early (the first 30 % are not taken), four late.
  for (int32_t i : {2, 3, 30, 31, 32, 33}) {
    AUTOSTAGEEPOCH& e = info->epochResults[static_cast<size_t>(i)];
    e.Stage = STAGE_REM, e.REMsCount = 1, e.REMsAmp = i < 12 ? 500 : 100, e.REMsDur = 200, e.REMsAmp1 = 80, e.REMsAmp2 = 20;
  }
  info->cond[COMP_DELTA].RankMaxLevel = 300;
  info->cond[COMP_REMS].RankMaxLevel = 400;
  info->cond[COMP_REMS].AutoMeanLevel1 = 7;  // kept when there is no proposal
  EXPECT_EQ(40, CalcAutoLevel(*info));
  EXPECT_EQ(1, info->mtEpochs);
  const AUTOSTAGECOMPCOND& d = info->cond[COMP_DELTA];
  EXPECT_EQ(2, d.AutoEpochs);  // two of the four delta epochs became REM
  EXPECT_EQ(0, d.AutoLevelReady);
  const AUTOSTAGECOMPCOND& s = info->cond[COMP_SPINDLE];
  // Epochs 4, 6 and 7 in S2 with one spindle each, and 8 and 9 in S1 with two, make 5, one short
  // of the minimum.
  EXPECT_EQ(5, s.AutoEpochs);
  EXPECT_EQ(0, s.AutoLevelReady);
  const AUTOSTAGECOMPCOND& m = info->cond[COMP_EMG];
  // Four epochs at 2 and one at 5 give 13 / 5 = 2.6. The remaining S1 and S2 epochs, at 5.5, lie
  // above the limit of 5.
  EXPECT_EQ(5, m.AutoEpochs);
  EXPECT_EQ(1, m.AutoLevelReady);
  EXPECT_FLOAT_EQ(2.6f, m.AutoMeanLevel);
  EXPECT_EQ(19, m.NewMinLevel);  // 2.6 x 7.5
  const AUTOSTAGECOMPCOND& r = info->cond[COMP_REMS];
  EXPECT_EQ(4, r.AutoEpochs);
  EXPECT_EQ(1, r.AutoLevelReady);
  EXPECT_FLOAT_EQ(100, r.AutoMeanLevel);
  EXPECT_FLOAT_EQ(200, r.AutoMeanFreq);
  // 100 x 0.5; the two side levels below are 80 x 0.35 = 28 and 20 x 0.35 = 7.
  EXPECT_EQ(50, r.NewMinLevel);
  EXPECT_EQ(28, r.NewMinLevel1);
  EXPECT_EQ(7, r.NewMinLevel2);
  EXPECT_EQ(400, r.NewRankMaxLevel);

  // Delta with enough epochs: the level is held to 150, the rank maximum raised to 500.
  auto deep = Stored(8, STAGE_S3);
  // Fills the spare records too, but only the 8 epochs before epochNext are judged. Their mean of
  // 300 would give 210 without the limit.
  for (auto& e : deep->epochResults) e.DeltaCount = 2, e.DeltaAmp = 300, e.DeltaFreq = 1;
  deep->cond[COMP_DELTA].RankMaxLevel = 300;
  CalcAutoLevel(*deep);
  EXPECT_EQ(150, deep->cond[COMP_DELTA].NewMinLevel);
  EXPECT_EQ(500, deep->cond[COMP_DELTA].NewRankMaxLevel);
  // Spindles in fewer than an eighth of the night: factor 0.6; else 0.65.
  for (auto [n, want] : {std::pair{56, 12}, std::pair{55, 13}, std::pair{48, 13}}) {
    auto sp = Stored(n, STAGE_S1);
    for (int32_t i = 0; i < 6; ++i) {
      AUTOSTAGEEPOCH& e = sp->epochResults[static_cast<size_t>(i)];
      e.Stage = STAGE_S2, e.SpindleCount = 1, e.SpindleAmp = 20, e.SpindleFreq = 13;
    }
    CalcAutoLevel(*sp);
    EXPECT_EQ(want, sp->cond[COMP_SPINDLE].NewMinLevel) << n;
  }
}

TEST(CalcAutoLevel, NoStoreClearsAndAnswersZero) {
  auto info = AllocAutoStageInfo(nullptr);
  // Stale values stand in for an earlier run. AutoMeanLevel1 is not among the fields reset, so its
  // 3 must survive.
  for (auto& c : info->cond) c.AutoLevelReady = 1, c.NewMinLevel = 5, c.AutoMeanLevel1 = 3;
  info->mtEpochs = 9;
  EXPECT_EQ(0, CalcAutoLevel(*info));
  for (const auto& c : info->cond) {
    EXPECT_EQ(0, c.AutoLevelReady);
    EXPECT_EQ(0, c.NewMinLevel);
    EXPECT_EQ(3, c.AutoMeanLevel1);
  }
  EXPECT_EQ(0, info->mtEpochs);
}

// A component as CalcAutoLevel could leave it, with its other fields 0. A newMin of 0 means no
// level change, except for Spindle, which then lowers its levels by a fifth.
AUTOSTAGECOMPCOND Ready(float meanFreq, float sdFreq, int32_t newMin = 0) {
  AUTOSTAGECOMPCOND c{};
  c.AutoLevelReady = 1, c.AutoMeanFreq = meanFreq, c.AutoSDFreq = sdFreq, c.NewMinLevel = newMin;
  return c;
}

TEST(ApplyAutoLevels, FrequencyBands) {
  auto info = AllocAutoStageInfo(nullptr);
  auto& c = info->cond;
  c[COMP_ALPHA] = Ready(10.0f, 0.5f);
  c[COMP_ALPHA].RankMaxFreq = 1300;
  c[COMP_THETA] = Ready(6.0f, 0.3f);
  c[COMP_THETA].RankMaxFreq = 700;
  ApplyAutoLevels(*info);
  EXPECT_EQ(1100, c[COMP_ALPHA].RankMaxFreq);  // 0.5 x 450 + 10 x 100 = 1225, held to 1100
  // The midpoint of 6 and 10 Hz. Theta's upper edge below starts from the same 800.
  EXPECT_EQ(800, c[COMP_ALPHA].RankMinFreq);
  EXPECT_EQ(600, c[COMP_THETA].RankMaxFreq);   // 800 held to 600
  // Alpha's lower edge never falls below 6.5 Hz.
  c[COMP_ALPHA] = Ready(8.0f, 0.1f);
  c[COMP_THETA] = Ready(4.0f, 0.1f);
  ApplyAutoLevels(*info);
  EXPECT_EQ(650, c[COMP_ALPHA].RankMinFreq);
  // 0.1 x 450 + 8 x 100, this time under the cap of 1100.
  EXPECT_EQ(845, c[COMP_ALPHA].RankMaxFreq);
  // The midpoint of 4 and 8 Hz is exactly 600, so the cap changes nothing.
  EXPECT_EQ(600, c[COMP_THETA].RankMaxFreq);
}

TEST(ApplyAutoLevels, SpindlesLimitAlpha) {
  // Alpha alone would end at 1100. Spindles at 13 Hz begin at 1150 and allow 1160, which does not
  // bind; at 10 Hz they begin at 1000 and pull Alpha down to 1010.
  for (auto [spindleHz, want] : {std::pair{13.0f, 1100}, std::pair{10.0f, 1010}}) {
    auto info = AllocAutoStageInfo(nullptr);
    auto& c = info->cond;
    c[COMP_ALPHA] = Ready(10.0f, 0.5f);
    c[COMP_SPINDLE] = Ready(spindleHz, 1.0f);
    ApplyAutoLevels(*info);
    EXPECT_EQ(spindleHz == 13.0f ? 1150 : 1000, c[COMP_SPINDLE].RankMinFreq);
    EXPECT_EQ(want, c[COMP_ALPHA].RankMaxFreq);
  }
  // A Spindle without a level proposal lowers its levels by a fifth.
  auto info = AllocAutoStageInfo(nullptr);
  auto& c = info->cond;
  c[COMP_SPINDLE] = Ready(0, 0);
  // Detection starts above the rank level on purpose: the rank drops to 80 % of 25, and detection
  // to 80 % of that new 20, not of the old 25.
  c[COMP_SPINDLE].RankMinLevel = 25, c[COMP_SPINDLE].MinLevel = 30;
  // Alpha has no proposal here, yet Spindle's case still limits its upper edge.
  c[COMP_ALPHA].RankMaxFreq = 1200;
  ApplyAutoLevels(*info);
  EXPECT_EQ(20, c[COMP_SPINDLE].RankMinLevel);
  EXPECT_EQ(16, c[COMP_SPINDLE].MinLevel);
  EXPECT_EQ(10, c[COMP_ALPHA].RankMaxFreq);  // Spindle's lower edge stays 0: the limit follows it
}

TEST(ApplyAutoLevels, LevelsAndUncheckedComponents) {
  auto info = AllocAutoStageInfo(nullptr);
  auto& c = info->cond;
  // The proposal of 40 lies above the rank level of 30, so the lower one is kept. Detection stays
  // at 20, already below 80 % of 30.
  c[COMP_ALPHA] = Ready(0, 0, 40);
  c[COMP_ALPHA].RankMinLevel = 30, c[COMP_ALPHA].MinLevel = 20, c[COMP_ALPHA].NewRankMaxLevel = 90;
  c[COMP_DELTA] = Ready(0, 0, 60);
  c[COMP_DELTA].NewRankMaxLevel = 500;
  c[COMP_EMG] = Ready(0, 0, 15);
  c[COMP_REMS] = Ready(0, 0, 50);
  // The first side level is large enough to be taken, with detection at 90 % of 28, truncated to
  // 25. The second is below 2, so 33 and 30 must stay.
  c[COMP_REMS].NewMinLevel1 = 28, c[COMP_REMS].NewMinLevel2 = 1;
  c[COMP_REMS].RankMinLevel2 = 33, c[COMP_REMS].MinLevel2 = 30;
  c[COMP_THETA] = Ready(0, 0, 12);
  c[COMP_THETA].AutoLevelReady = 0;  // unchecked in the dialog
  c[COMP_THETA].RankMinLevel = 20;
  ApplyAutoLevels(*info);
  EXPECT_EQ(30, c[COMP_ALPHA].RankMinLevel);  // never raised
  EXPECT_EQ(20, c[COMP_ALPHA].MinLevel);
  EXPECT_EQ(90, c[COMP_ALPHA].RankMaxLevel);
  // Delta's level is assigned, not lowered, so it rises from 0 to 60 where Alpha's rule would have
  // kept 0.
  EXPECT_EQ(60, c[COMP_DELTA].RankMinLevel);
  EXPECT_EQ(500, c[COMP_DELTA].RankMaxLevel);
  EXPECT_EQ(15, c[COMP_EMG].RankMinLevel);
  // EMG's case sets the rank minimum only.
  EXPECT_EQ(0, c[COMP_EMG].RankMaxLevel);
  EXPECT_EQ(50, c[COMP_REMS].RankMinLevel);
  EXPECT_EQ(28, c[COMP_REMS].RankMinLevel1);
  EXPECT_EQ(25, c[COMP_REMS].MinLevel1);
  EXPECT_EQ(33, c[COMP_REMS].RankMinLevel2);
  EXPECT_EQ(30, c[COMP_REMS].MinLevel2);
  // The waiting proposal of 12 is lower and would have been taken had the component stayed ready.
  EXPECT_EQ(20, c[COMP_THETA].RankMinLevel);
}

}  // namespace
