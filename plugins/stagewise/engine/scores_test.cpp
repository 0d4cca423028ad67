// The epoch's stage scores: the rule table from measures to scores, the stage choice and its
// fallbacks, the scoring standards, and the EMG reference an automatic run learns.
#include "plugins/stagewise/engine/scores.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "plugins/stagewise/engine/stagecode.h"

namespace {

using namespace stagewise;

// A record whose rules stay quiet where they can: the EMG minimum level at 5 uV, the epoch
// levels above any page range, the FFT rules off.
std::unique_ptr<AUTOSTAGEINFO> Quiet() {
  auto info = AllocAutoStageInfo(nullptr);
  info->cond[COMP_EMG].MinLevel = 5;
  info->EEGEMGEpochLevel = 1000;
  info->EpochREMLevel = 1000;
  info->FFTScoreSw = 0;
  info->judge.EasySetType = 1;
  // The epoch is replaced as a whole, so the measures start from zero and a case has to set only
  // what it is about. The factor must follow this line, because the reset would wipe it.
  info->epoch = AUTOSTAGEEPOCH{};
  // With the factor at 0.4, a limit of 10 times the factor lies at 4.0, which the cases with EMG
  // at 4.0 and 3.9 straddle. The alpha fallback for W turns on the factor itself, with cases at
  // 0.4 and 0.3.
  info->epoch.EMGFactor = 0.4f;
  return info;
}

// Expected totals in the order a reader lists the stages. The places for code 0, S1REM and 9 have
// no member here, so the table test checks those separately.
struct Scores {
  int32_t W, R, S1, S2, S3, S4, MT;
};

// Joining the seven scores into one string lets a failed comparison print the whole row at once.
// The array is read through the stage codes, so it must be laid out like the record's Score array.
std::string Show(const int32_t* s) {
  return "W " + std::to_string(s[STAGE_W]) + " R " + std::to_string(s[STAGE_REM]) + " S1 " + std::to_string(s[STAGE_S1]) +
         " S2 " + std::to_string(s[STAGE_S2]) + " S3 " + std::to_string(s[STAGE_S3]) + " S4 " + std::to_string(s[STAGE_S4]) +
         " MT " + std::to_string(s[STAGE_MT]);
}

// One page and the totals expected after the whole table has run, not the share of a single rule.
// To see what a measure adds, compare with the first row: EEG level 8 moves W from -70 to -120 and
// REM from 0 to 10.
struct RuleCase {
  const char* name;
  // The second argument is the epoch inside the first, so changes to either land in the same
  // record.
  std::function<void(AUTOSTAGEINFO&, AUTOSTAGEEPOCH&)> set;
  Scores want;
};

// Without any measure: few alpha waves (W -20), no delta (S3 -80, S4 -100), quiet chin below
// the EMG minimum level (W -50).
const RuleCase kRuleCases[] = {
    {"nothing measured", [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH&) {}, {-70, 0, 0, 0, -80, -100, 0}},
    {"alpha rank 3", [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.AlphaRank = 3; }, {130, -200, -100, -140, -180, -200, 0}},
    {"delta rank 3", [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.DeltaRank = 3; }, {-70, -100, -100, -100, 80, 150, 0}},
    // Rule 2: much alpha without spindles; the W/R pair needs EMG at 10 x the factor.
    {"alpha count 8, EMG at 10 F",
     [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.AlphaCount = 8, e.EMGAmp = 4.0f; },
     {-10, -550, 0, -50, -80, -100, 0}},
    {"alpha count 8, EMG below 10 F",
     [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.AlphaCount = 8, e.EMGAmp = 3.9f; },
     {-50, -450, 0, -50, -80, -100, 0}},
    {"alpha count 8 with delta",
     [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.AlphaCount = 8, e.DeltaRank = 1, e.DeltaCount = 1, e.REMsCount = 1; },
     {-80, 0, -60, -100, 40, 0, 0}},
    // Rule 8: spindle rank 1 with delta loses 10 whatever the alpha count.
    {"spindle rank 1, alpha count 6, delta",
     [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.SpindleRank = 1, e.AlphaCount = 6, e.DeltaRank = 1, e.DeltaCount = 1; },
     {-50, -80, -60, 15, 0, 0, 0}},
    {"spindle rank 1, alpha count 5",
     [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.SpindleRank = 1, e.AlphaCount = 5; },
     {-50, -50, -30, 25, -80, -100, 0}},
    {"spindle rank 3, alpha count 6",
     [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.SpindleRank = 3, e.AlphaCount = 6; },
     {-50, 0, 0, 40, -80, -100, 0}},
    {"spindle rank 3, alpha rank 2, alpha count 5",
     [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.SpindleRank = 3, e.AlphaRank = 2, e.AlphaCount = 5; },
     {-10, -350, -280, -220, -130, -150, 0}},
    // Rule 10: the retry splits by eye movements; the closing penalties hold either way.
    {"EMG rank 1, first analysis", [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.EMGRank = 1; }, {-30, -100, 0, -80, -180, -200, 0}},
    {"EMG rank 1, retry",
     [](AUTOSTAGEINFO& i, AUTOSTAGEEPOCH& e) { e.EMGRank = 1, i.judge.AutoLevelRetryCount = 1; },
     {-50, -100, 10, -80, -160, -180, 0}},
    {"EMG rank 2, retry with eye movements",
     [](AUTOSTAGEINFO& i, AUTOSTAGEEPOCH& e) { e.EMGRank = 2, e.REMsRank = 1, i.judge.AutoLevelRetryCount = 1; },
     {70, -440, -20, -100, -210, -230, 0}},
    // Rule 13 with the EMG gate; rule 24 left out by the easy setting.
    {"REMs rank 2, quiet chin",
     [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.REMsRank = 2, e.AlphaCount = 3; },
     {-80, 160, -40, -40, -110, -130, 0}},
    {"REMs rank 2, normal easy setting",
     [](AUTOSTAGEINFO& i, AUTOSTAGEEPOCH& e) { e.REMsRank = 2, e.AlphaCount = 3, i.judge.EasySetType = 0; },
     {-80, 240, -120, -120, -110, -130, 0}},
    // Rule 17: low-voltage EEG; spindles or theta are the "otherwise".
    {"EEG level 8", [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.EEGLevel = 8; }, {-120, 10, 0, 0, -80, -100, 0}},
    {"EEG level 8 with a spindle",
     [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.EEGLevel = 8, e.SpindleCount = 1; },
     {-120, 0, 10, 0, -80, -100, 0}},
    {"EEG level 8, toned chin",
     [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.EEGLevel = 8, e.EMGRank = 1; },
     {-80, -100, 0, -80, -180, -200, 0}},
    {"EEG level 12.5", [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.EEGLevel = 12.5f; }, {-70, 0, 0, 0, -80, -100, 0}},
    // Rule 18: EMG over the EEG is movement time.
    {"EEG-EMG rank 3", [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.EEGEMGRank = 3; }, {0, 0, 0, 0, 0, 0, 100}},
    // Rule 11 against the learned reference, 21 and 22 at the epoch level.
    {"EMG reference passed by both halves",
     [](AUTOSTAGEINFO& i, AUTOSTAGEEPOCH& e) {
       // The halves at 2 and 3 stand against a reference of 2, so a half that only equals the
       // reference already counts. W ends at -20, which is 50 above the first row, and REM falls
       // to -650.
       i.judge.EMGRefCount = 4, i.judge.EMGRefLevel = 2;
       e.EMGAmp1 = 2, e.EMGAmp2 = 3, e.EMGAmp = 2.5f;
     },
     {-20, -650, 0, 0, -80, -100, 0}},
    {"both EEG ranges at the epoch level",
     [](AUTOSTAGEINFO& i, AUTOSTAGEEPOCH& e) { i.EEGEMGEpochLevel = 100, e.SlotPP[0] = 100, e.SlotPP[1] = 150; },
     {100, 0, -100, -100, -210, -230, 0}},
    {"EEG-EMG in both ranges after movement time",
     [](AUTOSTAGEINFO& i, AUTOSTAGEEPOCH& e) {
       // Same ranges as the row before, now with rank 3. S3 and S4 lose 130 in both rows: there
       // from -80 and -100 to -210 and -230, here from 0 to -130. Rank 3 has therefore already set
       // them to 0 when the range rules run, and its MT 100 survives them.
       i.EEGEMGEpochLevel = 100, e.SlotPP[0] = 100, e.SlotPP[1] = 150, e.EEGEMGRank = 3;
     },
     {30, 0, -100, -100, -130, -130, 100}},
};

TEST(ScoreRules, TableOfEpochs) {
  for (const RuleCase& rc : kRuleCases) {
    // A fresh record for each row keeps measures and judge values of one case from leaking into
    // the next.
    auto info = Quiet();
    rc.set(*info, info->epoch);
    ScoreEpochStages(*info);
    // Laid out by stage code, because Show looks the values up by code. A renumbering of the codes
    // has to be followed here.
    const int32_t want[10] = {0, rc.want.W, rc.want.R, 0, rc.want.S1, rc.want.S2, rc.want.S3, rc.want.S4, rc.want.MT, 0};
    EXPECT_EQ(Show(want), Show(info->epoch.Score)) << rc.name;
    // Show leaves these three places out. Code 0 marks an unused change in a rule row, so a value
    // in place 0 would mean that such a change had been applied.
    EXPECT_EQ(0, info->epoch.Score[0]) << rc.name;
    EXPECT_EQ(0, info->epoch.Score[STAGE_S1REM]) << rc.name;
    EXPECT_EQ(0, info->epoch.Score[9]) << rc.name;
  }
}

TEST(ScoreRules, TableRowsAreInRuleOrderAndNameKnownScores) {
  int32_t n = 0;
  const ScoreRule* rows = ScoreRuleTable(&n);
  // Stops the test at once if the table is short, since the loop below would pass on an empty one.
  // There are far more rows than the 24 rule numbers because a rule may take several rows.
  ASSERT_GT(n, 100);
  // Brings both ways of numbering onto one scale: rule 15 becomes 1500, 15.2 is stored as 1502 and
  // stays 1502, and rule 16 becomes 1600. The parts of rule 15 thus sort between 15 and 16.
  auto order = [](int16_t r) { return r >= 1500 ? 1500 + (r - 1500) : r * 100; };
  for (int32_t i = 0; i < n; ++i) {
    if (i > 0) {
      // Equal numbers are allowed, as the rows of one rule stand next to each other. The order
      // matters because a row may set a score that earlier rows have added to, and its condition
      // may read the scores reached so far.
      EXPECT_LE(order(rows[i - 1].Rule), order(rows[i].Rule)) << "row " << i;
    }
    ASSERT_NE(rows[i].When, nullptr);
    EXPECT_NE(0, rows[i].Change[0].Code) << "row " << i << " changes nothing";
    // The change places a row doesn't use hold code 0, so 0 passes here, while the check above
    // demands a real code in the first place.
    for (const ScoreChange& c : rows[i].Change)
      EXPECT_TRUE(c.Code == 0 || (c.Code >= STAGE_W && c.Code <= STAGE_MT && c.Code != STAGE_S1REM)) << "row " << i;
  }
}

// Two records with the same spectral measures differ only in the switch. With it off, W must stay
// at the -70 of a page with nothing measured; with it on, the test asks only that W moves, not by
// how much.
TEST(ScoreRules, SpectralRulesOnlyWithTheSwitch) {
  auto off = Quiet(), on = Quiet();
  for (auto* info : {off.get(), on.get()}) {
    info->epoch.BandRatio[4] = 1.2f;  // fast, flat spectrum: W +80 and more
    info->epoch.EdgeFreq = 22;
    info->epoch.FFTBand6Ratio = 21;
    info->judge.EEGEdgeFreq = 2500;
  }
  on->FFTScoreSw = 1;
  ScoreEpochStages(*off);
  ScoreEpochStages(*on);
  EXPECT_EQ(-70, off->epoch.Score[STAGE_W]);
  EXPECT_NE(off->epoch.Score[STAGE_W], on->epoch.Score[STAGE_W]);
}

TEST(ScoreRules, LargestBandRatioTiesGoToTheFirst) {
  auto a = Quiet(), b = Quiet();
  for (auto* info : {a.get(), b.get()}) {
    info->FFTScoreSw = 1;
    info->epoch.EdgeFreq = 22;
    info->epoch.FFTBand6Ratio = 21;
    info->judge.EEGEdgeFreq = 2500;
  }
  a->epoch.BandRatio[1] = 0.9f, a->epoch.BandRatio[2] = 0.9f;  // B1 first: no W +70
  b->epoch.BandRatio[1] = 0.8f, b->epoch.BandRatio[2] = 0.9f;  // B2 largest
  ScoreEpochStages(*a);
  ScoreEpochStages(*b);
  // Both records meet the same other conditions, so the subtraction cancels those and leaves what
  // the largest band decides. If a tie went to the later band, record a would gain the 70 too and
  // the difference would be 0.
  EXPECT_EQ(70, b->epoch.Score[STAGE_W] - a->epoch.Score[STAGE_W]);
}

// Delta rank 3 alone on low-voltage EEG.
TEST(StageChoice, DeltaAloneIsS4OrS3ByStandard) {
  for (int16_t mode : {0, 1, 2, 3}) {
    auto info = Quiet();
    info->scoreMode = mode;
    info->epoch.DeltaRank = 3;
    info->epoch.EEGLevel = 8;
    ScoreEpochStages(*info);
    EXPECT_EQ(150, info->epoch.Score[STAGE_S4]);
    EXPECT_EQ(80, info->epoch.Score[STAGE_S3]);
    // Standards 1 and 2 report S4 as S3, the other two keep it. The scores themselves aren't
    // merged, as the two checks above show.
    const int want = mode == 1 || mode == 2 ? STAGE_S3 : STAGE_S4;
    EXPECT_EQ(want, info->epoch.Stage) << "standard " << mode;
    EXPECT_EQ(want, info->epoch.EpochStage);
    // The score stays that of the stage that won before the mapping: under standards 1 and 2 the
    // stage reads S3, yet the score is S4's 150 and not S3's 80.
    EXPECT_EQ(150, info->epoch.StageScore);
  }
}

// The score is kept apart from the stage because a scoring standard can rename the winner: MT at
// 60 under standard 1 is reported as W with 60.
struct ChoiceCase {
  const char* name;
  std::function<void(AUTOSTAGEINFO&, AUTOSTAGEEPOCH&)> set;
  int stage;
  int32_t stageScore;
};

// A positive score isn't enough to win: S1 and REM qualify at 15, while S4 at 19 doesn't. Ties
// don't simply follow the code order either, since at 50 each W beats S2 and S3 beats S2. The
// fallbacks bring their own score, 15 for S1 and 20 for S2, REM and W.
const ChoiceCase kChoiceCases[] = {
    {"every score at 0 or below", [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.Score[STAGE_W] = -5; }, STAGE_NONE, 0},
    {"S1 10, S2 8", [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.Score[STAGE_S1] = 10, e.Score[STAGE_S2] = 8; }, STAGE_NONE, 0},
    {"S1 15", [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.Score[STAGE_S1] = 15; }, STAGE_S1, 15},
    {"S3 14 then S4 19", [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.Score[STAGE_S3] = 14, e.Score[STAGE_S4] = 19; }, STAGE_NONE, 0},
    {"S2 30 and S4 19", [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.Score[STAGE_S2] = 30, e.Score[STAGE_S4] = 19; }, STAGE_S2, 30},
    {"W ties S2", [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.Score[STAGE_S2] = 50, e.Score[STAGE_W] = 50; }, STAGE_W, 50},
    {"S3 ties S2: the later", [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.Score[STAGE_S2] = 50, e.Score[STAGE_S3] = 50; }, STAGE_S3, 50},
    {"REM 14 is dropped", [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.Score[STAGE_REM] = 14; }, STAGE_NONE, 0},
    {"REM 15", [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.Score[STAGE_REM] = 15; }, STAGE_REM, 15},
    {"MT under standard 1", [](AUTOSTAGEINFO& i, AUTOSTAGEEPOCH& e) { e.Score[STAGE_MT] = 60, i.scoreMode = 1; }, STAGE_W, 60},
    {"MT under standard 2", [](AUTOSTAGEINFO& i, AUTOSTAGEEPOCH& e) { e.Score[STAGE_MT] = 60, i.scoreMode = 2; }, STAGE_MT, 60},
    // Fallbacks when no score qualifies.
    {"spindle rank 3 gives S2", [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.SpindleRank = 3, e.EEGLevel = 30; }, STAGE_S2, 20},
    {"theta on low voltage gives S1", [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.ThetaCount = 2, e.EEGLevel = 8; }, STAGE_S1, 15},
    {"theta on high voltage: none", [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.ThetaCount = 2, e.EEGLevel = 30; }, STAGE_NONE, 0},
    {"eye movements on low voltage give REM", [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.REMsCount = 2, e.EEGLevel = 8; }, STAGE_REM, 20},
    {"eye movements on low voltage under a toned chin give W",
     [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.REMsCount = 2, e.EEGLevel = 8, e.EMGRank = 2; }, STAGE_W, 20},
    {"eye movements on low voltage, some chin tone: still REM",
     [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.REMsCount = 2, e.EEGLevel = 8, e.EMGRank = 1; }, STAGE_REM, 20},
    {"the same with a weak spectrum: none",
     [](AUTOSTAGEINFO& i, AUTOSTAGEEPOCH& e) {
       // These measures gave REM with 20 in an earlier row. Here the page's first spectrum value,
       // 0.9, lies below the night's 1.0, and that alone withholds the fallback.
       e.REMsCount = 2, e.EEGLevel = 8, e.SpectrumTriple[0] = 0.9f;
       i.judge.NightSpectrum[0] = 1.0f;
     },
     STAGE_NONE, 0},
    {"alpha rank 2 with chin tone gives W", [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.AlphaRank = 2, e.EMGAmp = 0.4f; }, STAGE_W, 20},
    {"alpha rank 2, quiet chin: none", [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.AlphaRank = 2, e.EMGAmp = 0.3f; }, STAGE_NONE, 0},
    {"a dropped REM falls back", [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.Score[STAGE_REM] = 10, e.SpindleRank = 3; }, STAGE_S2, 20},
    // No EEG: every score goes, only the fallbacks remain.
    {"EEG level 1.5", [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.EEGLevel = 1.5f, e.Score[STAGE_W] = 100; }, STAGE_NONE, 0},
    {"EEG level 1.5 with spindle rank 3",
     [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.EEGLevel = 1.5f, e.Score[STAGE_W] = 100, e.SpindleRank = 3; },
     STAGE_S2, 20},
    {"EEG level 0 keeps the scores", [](AUTOSTAGEINFO&, AUTOSTAGEEPOCH& e) { e.Score[STAGE_W] = 100; }, STAGE_W, 100},
};

TEST(StageChoice, Cases) {
  for (const ChoiceCase& cc : kChoiceCases) {
    auto info = Quiet();
    cc.set(*info, info->epoch);
    // The choice is called directly because ScoreEpochStages clears the Score array first and
    // would wipe the scores a case has put in by hand.
    ChooseEpochStage(*info);
    EXPECT_EQ(cc.stage, info->epoch.Stage) << cc.name;
    EXPECT_EQ(cc.stage, info->epoch.EpochStage) << cc.name;
    EXPECT_EQ(cc.stageScore, info->epoch.StageScore) << cc.name;
    // A fallback must also write its score into the array: spindle rank 3 starts with S2 at 0 and
    // has to leave 20 there. Other standards are left out because a renamed stage would look up
    // the wrong place, such as W for a winning MT.
    if (cc.stageScore > 0 && cc.stage != STAGE_NONE && info->scoreMode == 0) {
      EXPECT_EQ(cc.stageScore, info->epoch.Score[cc.stage]) << cc.name;
    }
  }
  // Shows that a level of 1.5 clears the scores in the record itself and doesn't merely pass over
  // them. A level of exactly 0 is treated differently, as the last case keeps its W 100.
  auto flat = Quiet();
  flat->epoch.EEGLevel = 1.5f;
  for (int k = 1; k <= 8; ++k) flat->epoch.Score[k] = 50;
  ChooseEpochStage(*flat);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(0, flat->epoch.Score[k]) << k;
}

// Alpha and delta at rank 3 would each favour another stage, so the page shows that movement time
// overrides them.
TEST(StageChoice, EEGEMGRank3IsMovementTime) {
  auto info = Quiet();
  info->epoch.EEGEMGRank = 3;
  info->epoch.AlphaRank = 3;
  info->epoch.DeltaRank = 3;
  ScoreEpochStages(*info);
  EXPECT_EQ(100, info->epoch.Score[STAGE_MT]);
  EXPECT_EQ(STAGE_MT, info->epoch.Stage);
  info->scoreMode = 1;
  // The record can be scored again without a reset, since the measures are left as they were and
  // the Score array is cleared on entry.
  ScoreEpochStages(*info);
  EXPECT_EQ(STAGE_W, info->epoch.Stage);
}

TEST(EMGReference, LearnsFromQuietHalvesUntilThirty) {
  auto info = Quiet();
  AUTOSTAGEEPOCH& e = info->epoch;
  e.EMGAmp = 3, e.EMGAmp1 = 2, e.EMGPP1 = 8, e.EMGAmp2 = 4, e.EMGPP2 = 40;  // ratios 4 and 10
  LearnEMGReference(*info);
  // Both halves count, which shows that a ratio of exactly 10 is still accepted. The sums become 2
  // + 4 = 6 and 8 + 40 = 48, and the level is the mean amplitude, 6 / 2 = 3.
  EXPECT_EQ(2, info->judge.EMGRefCount);
  EXPECT_FLOAT_EQ(6, info->judge.EMGRefSum);
  EXPECT_FLOAT_EQ(48, info->judge.EMGRefPPSum);
  EXPECT_FLOAT_EQ(3, info->judge.EMGRefLevel);
  e.EMGPP2 = 41;  // ratio above 10
  e.EMGAmp1 = 0.4f;  // below 0.5
  LearnEMGReference(*info);
  EXPECT_EQ(2, info->judge.EMGRefCount);
  // The first half is back at its accepted ratio of 4, so only the amplitude of the whole page,
  // 40.5, can keep it out.
  e.EMGAmp = 40.5f, e.EMGAmp1 = 2, e.EMGPP1 = 8;  // page too loud
  LearnEMGReference(*info);
  EXPECT_EQ(2, info->judge.EMGRefCount);
  e.EMGAmp = 3, e.EMGAmp2 = 2, e.EMGPP2 = 4;  // ratio 2: both halves
  // Only the count is moved up to the limit; the sums still belong to two steps, so the level is
  // not checked from here on.
  info->judge.EMGRefCount = 29;
  LearnEMGReference(*info);
  EXPECT_EQ(31, info->judge.EMGRefCount);  // the limit is checked per page
  // The same page would qualify again, but the count of 31 now stops the learning before either
  // half is taken.
  LearnEMGReference(*info);
  EXPECT_EQ(31, info->judge.EMGRefCount);
}

// With every measure at 0 no half qualifies, so the count stays 0. The level must then be left
// alone, because a mean over 0 steps has no value; the 7 shows that it isn't overwritten.
TEST(EMGReference, NoStepLeavesTheLevel) {
  auto info = Quiet();
  info->judge.EMGRefLevel = 7;
  LearnEMGReference(*info);
  EXPECT_EQ(0, info->judge.EMGRefCount);
  EXPECT_FLOAT_EQ(7, info->judge.EMGRefLevel);
}

}  // namespace
