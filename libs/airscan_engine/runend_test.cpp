// The run end's detections on small hand-built record sequences, with the scoring record a fake
// that logs every call (and keeps a per-second respiration code buffer and a list).
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "libs/airscan_engine/detect.h"
#include "libs/airscan_engine/engine.h"
#include "libs/airscan_engine/fakes.h"
#include "sleepchart.h"

namespace {

using namespace airscan;
using airscan_test::Bench;
using airscan_test::Channel;

TEST(AirscanRunEnd, MovingMeanKeepsItsEvenWindow) {
  const std::vector<int32_t> in = {10, 20, 30, 40, 50};
  struct Case {
    int32_t w;
    std::vector<int32_t> out;
  };
  const Case cases[] = {
      {1, {20, 40, 60, 80, 100}},
      {2, {20, 40, 60, 80, 100}},
      // (2 x (in[i-1] + in[i] + in[i+1])) / 3 + 1, the ends repeated
      {3, {2 * 40 / 3 + 1, 2 * 60 / 3 + 1, 2 * 90 / 3 + 1, 2 * 120 / 3 + 1, 2 * 140 / 3 + 1}},
      // five values summed, divided by 4 after doubling
      {4, {2 * 80 / 4 + 1, 2 * 110 / 4 + 1, 2 * 150 / 4 + 1, 2 * 190 / 4 + 1, 2 * 220 / 4 + 1}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> out(in.size());
    RespMovingMean(in.data(), out.data(), int32_t(in.size()), c.w);
    EXPECT_EQ(out, c.out) << "w = " << c.w;
  }
}

// A night with every role on its own channel and the blocks of `seconds` records.
struct Night : Bench {
  explicit Night(int32_t seconds) {
    const uint16_t types[] = {SIGNAL_RESP, SIGNAL_RESP, SIGNAL_RESP, SIGNAL_EEG, SIGNAL_EEG, SIGNAL_EMG,
                              SIGNAL_EMG,  SIGNAL_EMG,  SIGNAL_SAO2, SIGNAL_POSITION};
    s.channelCount = 10;
    for (int32_t role = 0; role < 10; ++role) {
      s.channels[size_t(role)] = Channel(types[role], "ch", role == ROLE_SAO2 || role == ROLE_POSITION ? 1 : 25);
      s.roleChannel[role] = role;
    }
    s.secondCount = seconds;
    s.secondBlock.assign(size_t(seconds), RespSecondRecord{});
    s.sliceCount = 5 * seconds;
    s.sliceBlock.assign(size_t(s.sliceCount), LegSliceRecord{});
    s.sliceCodes.Assign(size_t(s.sliceCount));
    s.secondCursor = seconds;
    s.sampleRate = 200;
    s.totalPoints = seconds * 200;
    s.epochTime = 30;
    s.epochCount = seconds / 30;
  }
  void Unmatch(int32_t role) { s.roleChannel[role] = -1; }
  // The calls other than the detections' writes and the buffer checks.
  std::string Sequence() const {
    std::string out;
    for (const std::string& c : resp.calls)
      if (c.rfind("Set", 0) != 0 || c.rfind("SetScoreUpdateInfo", 0) == 0 || c.rfind("SetInfo", 0) == 0) out += c + "; ";
    return out;
  }
};

TEST(AirscanRunEnd, TheRunEndKeepsItsOrderWithEitherSaO2Correction) {
  for (int correct = 1; correct >= 0; --correct) {
    Night n(90);
    n.s.cond.respEventEnable = n.s.cond.arousalEventEnable = n.s.cond.legEventEnable = 1;
    n.s.cond.stageCorrectSw = 1;
    n.s.cond.sao2CorrectSw = uint16_t(correct);
    n.s.channels[ROLE_SAO2].calEU = 100;
    n.s.channels[ROLE_SAO2].calVU = 250;
    n.s.channels[ROLE_SAO2].offsetCal = 7;
    n.s.channels[ROLE_SAO2].offsetAD = -3;
    Engine(n.s, n.ports()).runEnd();
    const std::string index = correct ? "CalculateRespIndex records 1 8 30 40 100 250 7 -3 90; "
                                      : "CalculateRespIndex none 0 -1 0 0 0 0 0 0 90; ";
    EXPECT_EQ(n.Sequence(),
              "CheckAutoArousalStageReject; CheckArousalDuration 3 3; SetScoreUpdateInfo 1 0; SetInfo 26 0 90; "
              "CheckAutoRespStageReject; " + index + "CalculateRespIndexToDiv 2000; " + index +
              "CalculateRespPosInfo; SetScoreUpdateInfo 0 0; CalculateArousalIndex; CheckAutoArousalPattern 0 0 90; "
              "CheckAutoPLMsDuration 500 5000 600; CalculatePLMsIndex; CalculatePLMsGroup 4 12 40; "
              "RestructSectionPLMs; SetScoreUpdateInfo 2 0; CreateSaO2IndexData 9 30; ")
        << "SaO2CorrectSw " << correct;
  }
}

TEST(AirscanRunEnd, ReanalysisAndMissingRolesSkipOnlyTheirSteps) {
  Night n(90);
  n.s.cond.respEventEnable = n.s.cond.arousalEventEnable = n.s.cond.legEventEnable = 1;
  n.s.cond.plmAutoDetectPattern = 1;
  for (int32_t role : {ROLE_FLOW, ROLE_EMG, ROLE_SAO2, ROLE_POSITION, ROLE_LEGLEFT, ROLE_LEGRIGHT}) n.Unmatch(role);
  Engine(n.s, n.ports()).reanalyse();
  // No arousal detection, no apnoea pass, no desaturation list; the rebuilds still run, and no
  // pattern call after the arousal index in this path.
  EXPECT_EQ(n.Sequence(),
            "CheckArousalDuration 3 3; SetScoreUpdateInfo 1 0; CalculateRespIndex none 0 -1 0 0 0 0 0 0 90; "
            "CalculateRespIndexToDiv 2000; CalculateRespIndex none 0 -1 0 0 0 0 0 0 90; SetScoreUpdateInfo 0 0; "
            "CalculateArousalIndex; CheckAutoPLMsDuration 500 5000 600; CalculatePLMsIndex; "
            "CheckAutoPLMsPattern 0 0 90; CalculatePLMsGroup 4 12 40; RestructSectionPLMs; SetScoreUpdateInfo 2 0; ");
  // A run stopped before its first page detects nothing, not even desaturations.
  Night stopped(90);
  stopped.s.cond.respEventEnable = stopped.s.cond.legEventEnable = 1;
  stopped.s.secondCursor = 0;
  Engine(stopped.s, stopped.ports()).runEnd();
  EXPECT_EQ(stopped.resp.Joined(), "");
}

// Flow at +-500 (a window of 1000) but for the given spans, where it is flat.
void Flow(Night& n, std::vector<std::pair<int32_t, int32_t>> flat) {
  for (size_t i = 0; i < n.s.secondBlock.size(); ++i) {
    bool still = false;
    for (auto [from, length] : flat) still = still || (int32_t(i) >= from && int32_t(i) < from + length);
    n.s.secondBlock[i].flowMin = still ? 0 : -500;
    n.s.secondBlock[i].flowMax = still ? 0 : 500;
  }
}

// The passes over records as they are (no moving mean of the maxima, which would widen each
// apnoea by its reach) unless the test sets one.
std::vector<std::string> Apnoeas(Night& n, int32_t reference, int32_t movingMean = 1) {
  n.s.cond.respMAvgTime = movingMean;
  n.s.cond.apneaRecoverLevel = n.s.cond.apneaLevel;
  n.s.cond.hypopneaRecoverLevel = n.s.cond.hypopneaLevel;
  RespCalBlock cal;
  cal.level = reference;
  RespDetectApneas(n.s, n.resp, 1, cal, 25);
  return n.resp.Calls("SetRespContData");
}

TEST(AirscanApnoea, ApneaDurationIsScoredAndApneaMaxDurationIsNot) {
  Night n(1200);
  Flow(n, {{200, 10}, {400, 9}, {600, 150}, {900, 149}});
  EXPECT_EQ(Apnoeas(n, 1000), (std::vector<std::string>{"SetRespContData 25 5000 5249 512",
                                                        "SetRespContData 25 22500 26224 512"}));
}

// One setting of a case table and the writes it gives.
struct Writes {
  int32_t setting;
  std::vector<std::string> scored;
};

// After a moving mean of w the smoothed maxima show a pause w / 2 seconds shorter at either end
// than it was (the even window of 4 sums five values and reaches 2): the apnoea is scored that
// much earlier and later than its flat records, and 7 flat records make 10 s with a reach of 2.
TEST(AirscanApnoea, AnApnoeaReachesAsFarAsTheMovingMeanSpreadItsEdges) {
  const Writes cases[] = {
      {3, {"SetRespContData 25 4975 5274 512"}},
      {4, {"SetRespContData 25 4950 5299 512", "SetRespContData 25 9950 10224 512"}},
  };
  for (const auto& c : cases) {
    Night n(1200);
    Flow(n, {{200, 10}, {400, 7}});
    EXPECT_EQ(Apnoeas(n, 1000, c.setting), c.scored) << "moving mean " << c.setting;
  }
}

TEST(AirscanApnoea, TheFirstRecordsNeverStartAnEvent) {
  Night n(600);
  Flow(n, {{5, 20}});  // n = 3 records: nothing starts before record 12
  EXPECT_EQ(Apnoeas(n, 1000), (std::vector<std::string>{"SetRespContData 25 300 624 512"}));
}

TEST(AirscanApnoea, WithoutACalibrationNothingIsFoundUntil300ValidWindows) {
  Night n(900);
  Flow(n, {{100, 20}, {500, 20}});
  EXPECT_EQ(Apnoeas(n, 0), (std::vector<std::string>{"SetRespContData 25 12500 12999 512"}));
}

// A hypopnoea ends with the last reduced second: the window that ends it has just taken in the
// first full breath. HypopneaDuration 10 s: 10 and 12 s are scored whole, 9 s is not.
TEST(AirscanApnoea, AHypopnoeaIsScoredToItsLastReducedSecond) {
  const Writes cases[] = {  // the reduced seconds
      {12, {"SetRespContData 25 10000 10299 256"}},
      {10, {"SetRespContData 25 10000 10249 256"}},
      {9, {}},
  };
  for (const auto& c : cases) {
    Night n(900);
    n.s.cond.hypopneaDuration = 10;
    Flow(n, {});
    for (int32_t i = 400; i < 400 + c.setting; ++i) n.s.secondBlock[size_t(i)].flowMin = -200, n.s.secondBlock[size_t(i)].flowMax = 200;
    EXPECT_EQ(Apnoeas(n, 1000), c.scored) << c.setting << " s at 40 %";
  }
}

// The window falls as soon as the last full breath's inspiration has left it; the two seconds of
// that breath's expiration after it (a deep trough, no peak) are not the hypopnoea's.
TEST(AirscanApnoea, AHypopnoeaBeginsAfterTheLastFullBreathsExpiration) {
  for (int32_t expiration : {0, 1, 2, 3}) {
    Night n(900);
    n.s.cond.hypopneaDuration = 10;
    Flow(n, {});
    for (int32_t i = 400; i < 420; ++i) n.s.secondBlock[size_t(i)].flowMin = -150, n.s.secondBlock[size_t(i)].flowMax = 150;
    for (int32_t i = 400 - expiration; i < 400; ++i) n.s.secondBlock[size_t(i)].flowMax = 100;
    EXPECT_EQ(Apnoeas(n, 1000), std::vector<std::string>{"SetRespContData 25 10000 10499 256"})
        << expiration << " s of expiration before the reduced seconds";
  }
}

TEST(AirscanApnoea, ABadFlowRateScoresNothing) {
  Night n(600);
  Flow(n, {{200, 20}});
  RespCalBlock cal;
  cal.level = 1000;
  RespDetectApneas(n.s, n.resp, 1, cal, 0);
  EXPECT_TRUE(n.resp.Calls("SetRespContData").empty());
  EXPECT_EQ(n.resp.Calls("SetInfo"), (std::vector<std::string>{"SetInfo 26 0 600"}));
}

// Effort of a role at +-500 but flat over the given span, or kept at `residual` of it there.
void Effort(Night& n, int32_t role, int32_t from, int32_t to, int32_t residual = 0) {
  for (size_t i = 0; i < n.s.secondBlock.size(); ++i) {
    const bool still = int32_t(i) >= from && int32_t(i) <= to;
    RespSecondRecord& r = n.s.secondBlock[i];
    (role == ROLE_CHEST ? r.chestMin : r.abdomenMin) = still ? -residual : -500;
    (role == ROLE_CHEST ? r.chestMax : r.abdomenMax) = still ? residual : 500;
  }
}

TEST(AirscanClassification, EffortDecidesObstructiveCentralOrMixed) {
  struct Case {
    const char* name;
    bool effort;
    int32_t flatFrom, flatTo;  // chest and abdomen flat over these seconds
    int32_t apnoea, hypopnoea, other;
  };
  const Case cases[] = {
      {"no effort channels: all central", false, 0, -1, 0x202, 0x102, 0x300},
      {"effort throughout: obstructive", true, 0, -1, 0x201, 0x101, 0x300},
      {"no effort over the event: central", true, 395, 425, 0x202, 0x102, 0x300},
      {"effort only at the end: mixed", true, 398, 414, 0x203, 0x103, 0x300},
      // Effort back after 6 of the 20 s: the first part (2.5-12 s) already breathes, the
      // opening three seconds do not.
      {"effort absent over the first 6 s only: mixed", true, 395, 405, 0x203, 0x101, 0x300},
      {"effort absent over the first second only: obstructive", true, 395, 400, 0x201, 0x101, 0x300},
  };
  for (const Case& c : cases) {
    Night n(900);
    for (int32_t role : {ROLE_CHEST, ROLE_ABDOMEN}) {
      n.s.calBlock[role].level = 1000;
      Effort(n, role, c.flatFrom, c.flatTo);
    }
    // start 400 s, 20 s long, at one point per second; the low 16 bits are replaced (the
    // body position is set again by the position pass after it)
    n.resp.respList = {{0x4200, 400, 20, 0}, {0x100, 400, 20, 0}, {0x300, 400, 20, 0}, {0, 400, 20, 0}};
    RespClassifyEvents(n.s, n.resp, 25, c.effort ? 1 : -1, c.effort ? 2 : -1);
    EXPECT_EQ(n.resp.respList[0].code, c.apnoea) << c.name;
    EXPECT_EQ(n.resp.respList[1].code, c.hypopnoea) << c.name;
    EXPECT_EQ(n.resp.respList[2].code, c.other) << c.name << ": a Cheyne-Stokes mark keeps its code";
    EXPECT_EQ(n.resp.respList[3].code, 0) << c.name;
  }
}

// What the belts keep of their breath in a central apnoea (the heart's beat, a trace of the last
// breath) is absent effort under the adult rules' ApneaLevel 10 as under the factory 15; an
// effort of a fifth of the breath is not.
TEST(AirscanClassification, TheBeatOnTheBeltsIsNoEffort) {
  struct Case {
    int32_t apneaLevel, residualPct, code;
  } cases[] = {{10, 4, 0x202}, {10, 7, 0x202}, {15, 7, 0x202}, {10, 20, 0x201}, {15, 20, 0x201}, {30, 12, 0x202}};
  for (const Case& c : cases) {
    Night n(900);
    n.s.cond.apneaLevel = c.apneaLevel;
    for (int32_t role : {ROLE_CHEST, ROLE_ABDOMEN}) {
      n.s.calBlock[role].level = 1000;
      Effort(n, role, 395, 425, 500 * c.residualPct / 100);
    }
    n.resp.respList = {{0x4200, 400, 20, 0}};
    RespClassifyEvents(n.s, n.resp, 25, 1, 2);
    EXPECT_EQ(n.resp.respList[0].code, c.code) << "ApneaLevel " << c.apneaLevel << ", belts at " << c.residualPct << " %";
  }
}

// Five minutes of one stage, every second with the same EEG spectrum on both leads (an FFT total
// of 40: alpha 8, above 16 Hz 4, theta 16), and a shift of `factor` times a band's amplitude over
// `length` seconds from second 100.
struct ArousalNight : Night {
  ArousalNight(uint16_t stage, int band = 1, float factor = 2.0f, int32_t length = 3) : Night(300) {
    for (size_t i = 0; i < s.secondBlock.size(); ++i) {
      s.secondBlock[i].stage = stage;
      Spectrum(i, 8.0f, 4.0f, 16.0f);
    }
    Shift(100, length, band, factor);
  }
  void Spectrum(size_t i, float alpha, float beta, float theta) {
    RespSecondRecord& r = s.secondBlock[i];
    for (int k = 0; k < 2; ++k) r.fftTotal[k] = 40.0f, r.fftAlpha[k] = alpha, r.fftBeta[k] = beta, r.fftTheta[k] = theta;
  }
  void Shift(int32_t from, int32_t length, int band, float factor) {
    for (int32_t i = from; i < from + length; ++i) {
      RespSecondRecord& r = s.secondBlock[size_t(i)];
      for (int k = 0; k < 2; ++k) (band == 0 ? r.fftAlpha : band == 1 ? r.fftBeta : r.fftTheta)[k] *= factor;
    }
  }
  std::vector<std::string> Run() {
    ArousalScorePass(s, resp, 0, 300, 299);
    return resp.Calls("SetArousalContData");
  }
};

const std::vector<std::string> kSecondsHundredToHundredTwo = {"SetArousalContData 20 2000 2059 256"};
const std::vector<std::string> kNone = {};

// A shift into alpha, theta or above 16 Hz of ArousalMinDur (3) seconds or more after stable sleep is an
// arousal in N1, N2 and N3 alike; a shorter one, or one within the stage's own variation, is not.
TEST(AirscanArousal, AShiftOfThreeSecondsAfterStableSleepIsAnArousalInEveryStage) {
  struct Case {
    uint16_t stage;
    int band;
    float factor;
    int32_t length;
    bool written;
  } cases[] = {
      {HYPSTAGE_S2, 1, 2.0f, 3, true},  {HYPSTAGE_S1, 1, 2.0f, 3, true}, {HYPSTAGE_S3, 1, 2.0f, 3, true},
      {HYPSTAGE_S4, 0, 2.5f, 3, true},  {HYPSTAGE_S2, 0, 2.5f, 3, true}, {HYPSTAGE_S4, 2, 2.5f, 3, true},
      {HYPSTAGE_S4, 2, 1.8f, 3, false}, {HYPSTAGE_S2, 1, 2.0f, 2, false},
      {HYPSTAGE_S2, 1, 1.4f, 3, false}, {HYPSTAGE_S2, 0, 1.5f, 3, false}, {HYPSTAGE_WAKE, 1, 3.0f, 3, false},
  };
  for (const Case& c : cases) {
    ArousalNight n(c.stage, c.band, c.factor, c.length);
    const std::vector<std::string> written = {"SetArousalContData 20 2000 " + std::to_string(2000 + 20 * c.length - 1) + " 256"};
    EXPECT_EQ(n.Run(), c.written ? written : kNone)
        << "stage " << c.stage << ", band " << c.band << " x" << c.factor << " for " << c.length << " s";
    if (c.written) {
      EXPECT_EQ(n.s.secondBlock[99].arousalScore, 15) << "stable sleep before it";
      EXPECT_EQ(n.s.secondBlock[100].arousalWord & 0x0107, 1 << c.band);
      EXPECT_EQ(n.s.secondBlock[98].arousalWord & 0x0107, 0x0100);
    }
  }
}

// A shift opens at 1.6 times a band's baseline and goes on while the band stays at 1.5 times it:
// a second at 2.2 and two at 1.55 (an average of 1.77 over them) make an arousal; at 1.45 the
// shift ends after its first second.
TEST(AirscanArousal, AShiftGoesOnWhileItsBandStaysRaised) {
  for (float after : {1.55f, 1.45f}) {
    ArousalNight n(HYPSTAGE_S2, 1, 1.0f);
    n.Shift(100, 1, 1, 2.2f);
    n.Shift(101, 2, 1, after);
    EXPECT_EQ(n.Run(), after > 1.5f ? kSecondsHundredToHundredTwo : kNone) << after;
  }
}

// In REM the shift counts only with the chin EMG rising (SecondFlags 0x08) in one of its seconds.
TEST(AirscanArousal, InREMTheChinMustRise) {
  ArousalNight still(HYPSTAGE_REM);
  EXPECT_EQ(still.Run(), kNone);
  ArousalNight chin(HYPSTAGE_REM);
  chin.s.secondBlock[101].secondFlags = 0x08;
  EXPECT_EQ(chin.Run(), kSecondsHundredToHundredTwo);
  EXPECT_EQ(chin.s.secondBlock[101].arousalWord & 0x000F, 0x000A);
}

// Ten seconds of stable sleep must come before the shift: after an arousal, after wake and at
// the start of the range there are fewer.
TEST(AirscanArousal, TenSecondsOfStableSleepComeFirst) {
  struct Case {
    int32_t before;  // a first arousal ending this many seconds before second 100, or wake there
    bool wake;
    bool written;
  } cases[] = {{5, false, false}, {9, false, false}, {11, false, true}, {9, true, false}, {11, true, true}};
  for (const Case& c : cases) {
    ArousalNight n(HYPSTAGE_S2);
    for (int32_t i = 100 - c.before - 4; i < 100 - c.before; ++i) {
      if (c.wake) n.s.secondBlock[size_t(i)].stage = HYPSTAGE_WAKE;
      else n.Shift(i, 1, 1, 2.0f);
    }
    const std::vector<std::string> calls = n.Run();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), kSecondsHundredToHundredTwo[0]), c.written ? 1 : 0)
        << (c.wake ? "wake " : "an arousal ") << c.before << " s before";
  }
  // The range begins at second 95: five seconds of sleep in it before the shift.
  ArousalNight early(HYPSTAGE_S2);
  ArousalScorePass(early.s, early.resp, 95, 300, 299);
  EXPECT_EQ(early.resp.Calls("SetArousalContData"), kNone);
}

// Each second is held to its own stage's stable sleep: the deep sleep of the second half has half
// the light sleep's activity above 16 Hz, so a shift to the light sleep's level is an arousal
// there (against the night's mean it would not be), and light sleep's own level after the deep
// sleep is none.
TEST(AirscanArousal, EachStageIsHeldToItsOwnStableSleep) {
  ArousalNight n(HYPSTAGE_S2, 1, 1.0f);
  for (size_t i = 150; i < 250; ++i) n.s.secondBlock[i].stage = HYPSTAGE_S3, n.Spectrum(i, 8.0f, 2.0f, 16.0f);
  n.Shift(200, 3, 1, 2.0f);  // N3 at 4
  EXPECT_EQ(n.Run(), std::vector<std::string>{"SetArousalContData 20 4000 4059 256"});
  EXPECT_EQ(n.s.secondBlock[260].arousalWord & 0x0107, 0x0100) << "N2 at its own level again";
}

// Reaching wake ends the candidate; with ACorrectArousalSw it is dropped, without it written.
TEST(AirscanArousal, ACandidateThatReachesWake) {
  for (uint16_t sw : {1, 0}) {
    ArousalNight n(HYPSTAGE_S2, 1, 2.0f, 4);
    n.s.secondBlock[103].stage = HYPSTAGE_WAKE;
    n.s.cond.aCorrectArousalSw = sw;
    EXPECT_EQ(n.Run(), sw ? kNone : kSecondsHundredToHundredTwo) << sw;
  }
}

TEST(AirscanArousal, TheHeartRateRiseDecides) {
  struct Case {
    int32_t ahead;
    bool written;
  };
  for (const Case c : {Case{6500, false}, Case{6700, true}}) {
    ArousalNight n(HYPSTAGE_S2);
    n.s.cond.arousalHRLevel = 10;
    n.s.secondBlock[100].hrBefore = 6000;
    for (int32_t i = 100; i <= 104; ++i) n.s.secondBlock[size_t(i)].hrAhead = c.ahead;
    EXPECT_EQ(n.Run().size(), c.written ? 1u : 0u) << c.ahead;
    EXPECT_EQ(int32_t(n.s.secondBlock[102].hrRise), (c.ahead - 6000) * 100 / 6000);
  }
}

// Over a night through RespDetectArousals: sleep onset at epoch 10, N2 at a steady spectrum, an
// alpha shift at 600 (N2, 20 epochs after onset) and one in the wake before onset (not scored).
TEST(AirscanArousal, TheNightsArousalsAreFoundFromTheHypnogram) {
  Night n(1200);
  n.hypno.stages.assign(40, HYPSTAGE_S2);
  for (size_t e = 0; e < 10; ++e) n.hypno.stages[e] = HYPSTAGE_WAKE;
  n.hypno.onset = 10, n.hypno.offset = 40;
  for (size_t i = 0; i < n.s.secondBlock.size(); ++i) {
    RespSecondRecord& r = n.s.secondBlock[i];
    const bool shift = (i >= 600 && i < 605) || (i >= 200 && i < 205);
    for (int k = 0; k < 2; ++k) r.fftTotal[k] = 40.0f, r.fftAlpha[k] = shift ? 20.0f : 8.0f, r.fftBeta[k] = 4.0f, r.fftTheta[k] = 16.0f;
  }
  n.s.cond.fftArousalSw = 1;
  RespDetectArousals(n.s, n.resp, &n.hypno, 20);
  EXPECT_EQ(n.resp.Calls("SetArousalContData"), std::vector<std::string>{"SetArousalContData 20 12000 12099 256"});
}

TEST(AirscanArousal, WithoutAnEMGCalibrationNoRiseIsMarked) {
  for (int32_t calEU : {100, 0}) {
    Night n(200);
    n.s.channels[ROLE_EMG].calEU = calEU;
    for (size_t i = 0; i < n.s.secondBlock.size(); ++i) n.s.secondBlock[i].emgPP = i >= 150 && i < 160 ? 400 : 20;
    RespDetectArousals(n.s, n.resp, &n.hypno, 20);
    EXPECT_EQ(n.s.secondBlock[152].secondFlags & 0x08, calEU ? 0x08 : 0) << calEU;
    EXPECT_EQ(n.s.secondBlock[140].secondFlags & 0x08, 0);
  }
}

// SaO2 in whole per cent (one A/D unit each): a list of (value, seconds) steps, each value
// reached by a straight line from the previous one. The nadir's second is the last one at the
// lowest value (the second 90 % of 97 -> 90 -> 96 here).
std::vector<std::string> Desaturations(std::vector<std::pair<int32_t, int32_t>> steps, int32_t calEU = 100,
                                       int32_t calVU = 100) {
  std::vector<int32_t> v = {steps[0].first};
  for (auto [value, seconds] : steps) {
    const int32_t from = v.back();
    for (int32_t k = 1; k <= seconds; ++k) v.push_back(from + (value - from) * k / seconds);
  }
  Night n(int32_t(v.size()));
  for (size_t i = 0; i < v.size(); ++i) n.s.secondBlock[i].sao2Low = v[i];
  n.s.channels[ROLE_SAO2].calEU = calEU;
  n.s.channels[ROLE_SAO2].calVU = calVU;
  RespSaO2FeedEx(n.s, n.resp, ROLE_SAO2);
  return n.resp.Calls("SetSaO2DataEx");
}

TEST(AirscanDesaturation, TheNadirAndItsRecoveryMakeOneDesaturation) {
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> steps;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"97 -> 90 -> 96", {{97, 30}, {90, 20}, {96, 12}, {94, 2}, {94, 20}}, {"SetSaO2DataEx 62 51 9600 9000"}},
      {"recovery to 92 % only", {{97, 30}, {90, 20}, {92, 12}, {90, 2}, {90, 20}}, {}},
      {"a recovery longer than 60 s", {{97, 30}, {90, 20}, {96, 90}, {94, 2}, {94, 20}}, {}},
      {"a fall below the limit level is ignored", {{97, 30}, {25, 1}, {97, 1}, {90, 20}, {96, 12}, {94, 2}, {94, 20}},
       {"SetSaO2DataEx 64 53 9600 9000"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Desaturations(c.steps), c.expected) << c.name;
  EXPECT_EQ(Desaturations(cases[0].steps, 0), std::vector<std::string>{}) << "no calibration: no search";
}

// An oximeter of 0.1 % steps (ten A/D units a per cent): after a 5.6 % dip recovered in 10 s the
// baseline creeps up by a tenth of a per cent now and then, as the night's SaO2 drifts. The dip
// is one desaturation whose recovery second is where the recovery reached its top (its high value
// the highest within a minute of it), whether the next fall comes within a minute or four minutes
// later, after the creep.
TEST(AirscanDesaturation, TheBaselineDriftAfterARecoveryDoesNotLoseTheDip) {
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> steps;
    std::vector<std::string> expected;
  };
  const std::vector<std::pair<int32_t, int32_t>> dip = {{968, 30}, {912, 13}, {968, 10}};
  auto with = [&](std::vector<std::pair<int32_t, int32_t>> rest) {
    std::vector<std::pair<int32_t, int32_t>> v = dip;
    v.insert(v.end(), rest.begin(), rest.end());
    return v;
  };
  const Case cases[] = {
      {"flat, the next fall 30 s on", with({{968, 30}, {940, 3}, {940, 20}}), {"SetSaO2DataEx 53 43 9680 9120"}},
      {"a creep of 0.1 % after 40 s and 0.2 % after 200 s",
       with({{968, 40}, {969, 1}, {969, 160}, {970, 1}, {970, 40}, {940, 3}, {940, 20}}),
       {"SetSaO2DataEx 53 43 9690 9120"}},
      {"a steady rise of 0.5 % over four minutes", with({{973, 240}, {940, 3}, {940, 20}}),
       {"SetSaO2DataEx 53 43 9690 9120"}},
      {"a slow recovery of 90 s is still none", {{968, 30}, {912, 13}, {966, 90}, {940, 3}, {940, 20}}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Desaturations(c.steps, 100, 1000), c.expected) << c.name;
}

// Leg slices with the left level 10: quiet, and movements (pp 200, mean 50) at the given
// (first slice, slices) spans, on the chosen legs.
struct LegNight : Night {
  explicit LegNight(std::vector<std::pair<int32_t, int32_t>> moves, bool left = true, bool right = false) : Night(60) {
    s.legLevel1 = s.legLevel2 = 10;
    for (auto [from, length] : moves)
      for (int32_t k = from; k < from + length; ++k) {
        LegSliceRecord& r = s.sliceBlock[size_t(k)];
        if (left) r.leftPP = 200, r.leftMean = 50;
        if (right) r.rightPP = 200, r.rightMean = 50;
      }
  }
  std::string Codes(int32_t side, int32_t from, int32_t to) {
    std::string out;
    for (int32_t k = from; k <= to; ++k) out += s.sliceCodes.Get(size_t(k), side) ? '1' : '.';
    return out;
  }
};

TEST(AirscanLegs, DetectionsAreCleanedByLengthAndJoined) {
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> moves;
    std::string codes;  // slices 100-139
  };
  const Case cases[] = {
      {"one slice dropped", {{100, 1}, {130, 2}}, "..............................11........"},
      {"two slices kept", {{100, 2}, {130, 2}}, "11............................11........"},
      {"600 ms apart: joined", {{100, 3}, {106, 3}, {130, 2}}, "111111111.....................11........"},
      {"800 ms apart: two", {{100, 3}, {107, 3}, {130, 2}}, "111....111....................11........"},
      {"26 slices cleared", {{100, 26}, {130, 2}}, "..............................11........"},
      {"25 slices kept", {{100, 25}, {130, 2}}, "1111111111111111111111111.....11........"},
  };
  for (const Case& c : cases) {
    LegNight n(c.moves);
    PlmDetectSide(n.s, 0, ROLE_LEGLEFT);
    EXPECT_EQ(n.Codes(0, 100, 139), c.codes) << c.name;
  }
}

TEST(AirscanLegs, BothLegsAtOnceMakeOneBilateralEvent) {
  LegNight n({{100, 4}, {200, 3}}, true, true);
  PlmDetectSide(n.s, 0, ROLE_LEGLEFT);
  PlmDetectSide(n.s, 1, ROLE_LEGRIGHT);
  PlmWriteEvents(n.s, n.resp);
  EXPECT_EQ(n.resp.Calls("SetPLMsContData"),
            (std::vector<std::string>{"SetPLMsContData 5 100 103 768", "SetPLMsContData 5 200 202 768",
                                      "SetPLMsContData 5 100 103 768", "SetPLMsContData 5 200 202 768"}));
  LegNight left({{100, 4}, {200, 3}});
  PlmDetectSide(left.s, 0, ROLE_LEGLEFT);
  PlmDetectSide(left.s, 1, ROLE_LEGRIGHT);
  PlmWriteEvents(left.s, left.resp);
  EXPECT_EQ(left.resp.Calls("SetPLMsContData"),
            (std::vector<std::string>{"SetPLMsContData 5 100 103 256", "SetPLMsContData 5 200 202 256"}));
}

TEST(AirscanLegs, ALegWithoutCalibrationIsSkipped) {
  LegNight n({{100, 4}});
  n.s.channels[ROLE_LEGLEFT].calEU = 0;
  n.s.sliceCodes.Set(100, 0, 0x101);
  PlmDetectSide(n.s, 0, ROLE_LEGLEFT);
  EXPECT_EQ(n.Codes(0, 100, 103), "1...") << "left as it was";
  PlmDetectSide(n.s, 0, -1);
  EXPECT_EQ(n.Codes(0, 100, 103), "1...");
}

}  // namespace
