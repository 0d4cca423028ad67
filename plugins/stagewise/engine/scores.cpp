/*
 * Turns the measured ranks, counts and ratios of one epoch into a score per sleep stage and picks
 * a stage from them. ScoreEpochStages clears the scores, ApplyScoreRules walks the rule table in
 * order and adds to or replaces them, and ChooseEpochStage takes the highest one that is strong
 * enough or falls back to a few direct tests. LearnEMGReference works across epochs, building a
 * mean EMG level in info.judge that rules 11 and 19 compare with. Everything works in place on
 * AUTOSTAGEINFO, so the epoch's measurements must be filled in before scoring.
 */
#include "plugins/stagewise/engine/scores.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "plugins/stagewise/engine/stagecode.h"

// How the rules' wording is read where it could be read two ways (decision log):
//
// Rule 2 (no spindles, much alpha): under AlphaCount >= 8 the W +40 / R -100 pair needs the
//   strong EMG (EMGAmp >= 10 x F); S2 -50 and, with delta, W -30 apply to every such epoch.
//   The AlphaCount < 8 sentence is the other branch of the alpha count.
// Rule 8 (spindle ranks): under rank 1 the AlphaCount < 6 clause carries S1 -30 and, without
//   eye movements, R -50; S2 -10 with delta applies to every rank-1 epoch (the semicolon ends
//   the alpha clause). Under rank 2 "otherwise" is AlphaCount >= 6. Under rank 3 both W -30
//   and S2 +90 need AlphaRank < 2; the AlphaCount > 5 pair and its "otherwise" follow for every
//   rank-3 epoch.
// Rule 10 (EMG ranks): "otherwise" is a retry (AutoLevelRetryCount not 0), split by REMsRank;
//   the changes after "then" apply to every epoch of the rank, retry or not.
// Rule 13 (REMs rank 2): "when EMGRank < 2" governs everything up to "Then": W -30, the REM
//   gain by alpha count and the alpha-rich correction; S1 -40 and S2 -40 apply regardless, as
//   rank 3 gates only its REM gain by EMGRank.
// Rule 15.26 and 15.27 (edge frequency): each sentence is its own rule, so a high edge
//   frequency collects every penalty whose bound it passes (28 gives R -40 and R -20).
// Rule 17 (low-voltage EEG): "otherwise" is the other branch of "SpindleCount 0 and ThetaCount
//   0": spindles or theta give S1 +10; without them R +10 needs EMGRank 0 and a toned EMG
//   gives nothing more.

namespace stagewise {
namespace {

// These codes index e.Score, and none may be 0, because a 0 code ends a rule's list of changes.
constexpr uint8_t W = STAGE_W, R = STAGE_REM, S1 = STAGE_S1, S2 = STAGE_S2, S3 = STAGE_S3, S4 = STAGE_S4,
                  MT = STAGE_MT;

// Shifts the running score, so rows stack: ThetaRank 1 without spindles but with delta gives S1
// +25 and then -10 in rule 4, together +15.
constexpr ScoreChange Add(uint8_t code, int16_t v) { return {code, 0, v}; }
// Replaces the score and so drops whatever earlier rows gave that stage, while later rows build on
// the new value. Moving such a row in the table therefore changes the result.
constexpr ScoreChange Put(uint8_t code, int16_t v) { return {code, 1, v}; }

// Rules 11 and 19 measure against this set level only while EMGRefCount is 0; from the first
// learned amplitude on they use EMGRefLevel.
float EMGMinLevel(const ScoreContext& c) { return static_cast<float>(c.info.cond[COMP_EMG].MinLevel); }
double B(const ScoreContext& c, int k) { return c.e.BandRatio[k]; }
// Gates all of rule 15 and rule 20. Rule 13 still reads FFTBand6Ratio with the switch off, and so
// does the REM fallback in ChooseEpochStage with the spectrum values.
bool Fft(const ScoreContext& c) { return c.info.FFTScoreSw != 0; }
// Rule 10 alone asks this. With EMGRank 2, AlphaRank 0 and no eye movements, W gets 80 + 10 = 90
// on a first pass but 80 - 10 = 70 on a retry.
bool Retry(const ScoreContext& c) { return c.info.judge.AutoLevelRetryCount != 0; }
// The setting is in hundredths of the unit of e.EdgeFreq, and extra is in the same hundredths. A
// setting of 2200 gives a bound of 22, and with the extra 400 of rule 15.25 a bound of 26.
double EdgeBound(const ScoreContext& c, int32_t extra) { return (c.info.judge.EEGEdgeFreq + extra) * 0.01; }

// The first largest of the positive band ratios, -1 when none is positive.
int LargestRatio(const ScoreContext& c) {
  int best = -1;
  // The strict comparison keeps the earlier of two equals: ratios 0.8, 1.2, 1.2, 0 and 0 answer 1,
  // so rule 15.01, which wants 2, does not fire.
  for (int k = 0; k < 5; ++k)
    if (c.e.BandRatio[k] > 0 && (best < 0 || c.e.BandRatio[k] > c.e.BandRatio[best])) best = k;
  return best;
}

// Compares the epoch's spectrum value with the night's. Rule 15.34 asks twice: with a night value
// of 100, an epoch at 92 is below the 0.95 share but not below 0.9, so only the REM penalty
// applies.
bool SpectrumBelow(const ScoreContext& c, double share) {
  const double night = c.info.judge.NightSpectrum[0], own = c.e.SpectrumTriple[0];
  // A value of 0 on either side means there is nothing to compare, and the answer is then false
  // rather than a penalty.
  return night > 0 && own > 0 && own < share * night;
}

// Wraps a condition in a lambda that captures nothing, so it can depend only on the context it is
// given. The alias e keeps the rows short, and the void cast avoids an unused variable warning in
// rows that use only c.
#define WHEN(expr) [](const ScoreContext& c) -> bool { const AUTOSTAGEEPOCH& e = c.e; (void)e; return (expr); }
// The switch is tested first, so with it off the spectral values in the condition are not even
// read.
#define FFT(expr) WHEN(Fft(c) && (expr))

// Rows run from top to bottom and independently, so several rows of one rule can fire for the same
// epoch. Rules 15.1 to 15.34 are numbered 1501 to 1534. Order matters around Put and c.score. At
// EEGEMGRank 3 rule 18 sets W, R and S1 to S4 to 0, and rules 19 to 24 build on that. Rule 22
// reads MT, which only rule 18 raises, to 30 or 100: at 100 W becomes 30, otherwise 100. Rule 24
// comes last because it tests the W score left by the others.
const ScoreRule kRules[] = {
    // 1 alpha
    {1, WHEN(e.AlphaRank == 1), {Add(S2, -50)}},
    {1, WHEN(e.AlphaRank == 1 && e.SpindleCount >= 2 && e.SpindleRank < 2), {Add(S2, -20)}},
    {1, WHEN(e.AlphaRank == 1 && e.SpindleCount >= 2 && e.SpindleRank >= 2 && e.ThetaRank == 0), {Add(S1, -40), Add(S2, 40)}},
    {1, WHEN(e.AlphaRank == 1 && e.ThetaRank > 0), {Add(S1, 20)}},
    {1, WHEN(e.AlphaRank == 2), {Add(W, 80), Add(S1, -80), Add(S2, -80), Add(S3, -50), Add(S4, -50)}},
    {1, WHEN(e.AlphaRank == 2 && e.REMsRank == 0), {Add(R, -150)}},
    {1, WHEN(e.AlphaRank == 2 && e.REMsRank == 0 && e.EMGAmp >= e.EMGFactor), {Add(W, 40)}},
    {1, WHEN(e.AlphaRank == 2 && e.REMsRank != 0), {Add(R, -100)}},
    {1, WHEN(e.AlphaRank == 2 && e.SpindleRank > 0), {Add(S2, -140)}},
    {1, WHEN(e.AlphaRank == 2 && e.SpindleRank > 0 && e.EMGAmp >= e.EMGFactor), {Add(W, 40)}},
    {1, WHEN(e.AlphaRank == 2 && e.ThetaRank > 0), {Add(S1, -20)}},
    {1, WHEN(e.AlphaRank == 3), {Add(W, 200), Add(S1, -100), Add(S2, -140), Add(S3, -100), Add(S4, -100), Add(R, -200)}},
    // 2 no spindles
    {2, WHEN(e.SpindleRank == 0 && e.AlphaCount >= 8 && e.EMGAmp >= 10 * e.EMGFactor), {Add(W, 40), Add(R, -100)}},
    {2, WHEN(e.SpindleRank == 0 && e.AlphaCount >= 8), {Add(S2, -50)}},
    {2, WHEN(e.SpindleRank == 0 && e.AlphaCount >= 8 && e.DeltaRank > 0), {Add(W, -30)}},
    {2, WHEN(e.SpindleRank == 0 && e.AlphaCount < 8 && e.AlphaCount > 2 && e.EEGEMGRank > 0 && e.EMGAmp >= 5 * e.EMGFactor), {Add(W, 20)}},
    // 3
    {3, WHEN(e.AlphaCount < 3), {Add(W, -20)}},
    // 4 theta rank
    {4, WHEN(e.ThetaRank == 1 && e.SpindleRank == 0), {Add(S1, 25)}},
    {4, WHEN(e.ThetaRank == 1 && e.SpindleRank != 0), {Add(S1, 10)}},
    {4, WHEN(e.ThetaRank == 1 && e.DeltaRank == 0), {Add(S4, -40)}},
    {4, WHEN(e.ThetaRank == 1 && e.DeltaRank != 0), {Add(S1, -10)}},
    {4, WHEN(e.ThetaRank == 1 && e.AlphaCount < 6), {Add(W, -20)}},
    {4, WHEN(e.ThetaRank == 2 && e.DeltaRank == 0), {Add(S1, 50), Add(S3, -50), Add(S4, -50)}},
    {4, WHEN(e.ThetaRank == 2 && e.DeltaRank != 0), {Add(S1, 20)}},
    {4, WHEN(e.ThetaRank == 2 && e.AlphaCount < 6), {Add(W, -80), Add(S1, -40)}},
    // 5 theta count
    {5, WHEN(e.ThetaCount >= 2 && e.AlphaCount < 3), {Add(W, -20)}},
    {5, WHEN(e.ThetaCount >= 2 && e.DeltaRank == 0), {Add(S1, 10), Add(S3, -30), Add(S4, -30)}},
    {5, WHEN(e.ThetaCount == 1 && e.AlphaCount < 3), {Add(W, -20)}},
    // 6 K-complexes
    {6, WHEN(e.KCompRank == 1), {Add(S2, 40), Add(S1, -20)}},
    {6, WHEN(e.KCompRank == 2), {Add(S2, 60), Add(S1, -40)}},
    {6, WHEN(e.KCompRank == 2 && e.DeltaRank == 0), {Add(S3, -30), Add(S4, -40)}},
    // 7 delta
    {7, WHEN(e.DeltaRank == 0 && e.DeltaCount == 0), {Add(S3, -80)}},
    {7, WHEN(e.DeltaRank == 0), {Add(S4, -100)}},
    {7, WHEN(e.DeltaRank == 1 && e.REMsCount == 0), {Add(R, -80)}},
    {7, WHEN(e.DeltaRank == 1 && e.SpindleRank == 0), {Add(S3, 40), Add(S2, -50)}},
    {7, WHEN(e.DeltaRank == 1), {Add(S1, -60)}},
    {7, WHEN(e.DeltaRank == 2), {Add(S4, 50), Add(S3, 120), Add(S2, -60), Add(S1, -80), Add(R, -100)}},
    {7, WHEN(e.DeltaRank == 3), {Add(S4, 150), Add(S3, 80), Add(S2, -100), Add(S1, -100), Add(R, -100)}},
    // 8 spindle rank
    {8, WHEN(e.SpindleRank == 1), {Add(S2, 25)}},
    {8, WHEN(e.SpindleRank == 1 && e.AlphaCount < 6), {Add(S1, -30)}},
    {8, WHEN(e.SpindleRank == 1 && e.AlphaCount < 6 && e.REMsRank == 0), {Add(R, -50)}},
    {8, WHEN(e.SpindleRank == 1 && e.DeltaRank > 0), {Add(S2, -10)}},
    {8, WHEN(e.SpindleRank == 2 && e.DeltaRank == 0), {Add(S2, 60)}},
    {8, WHEN(e.SpindleRank == 2 && e.DeltaRank != 0), {Add(S2, 20)}},
    {8, WHEN(e.SpindleRank == 2 && e.AlphaCount < 6), {Add(S1, -60)}},
    {8, WHEN(e.SpindleRank == 2 && e.AlphaCount < 6 && e.REMsRank == 0), {Add(R, -100)}},
    {8, WHEN(e.SpindleRank == 2 && e.AlphaCount >= 6), {Add(S2, -50), Add(W, 30)}},
    {8, WHEN(e.SpindleRank == 3 && e.AlphaRank < 2), {Add(W, -30), Add(S2, 90)}},
    {8, WHEN(e.SpindleRank == 3 && e.AlphaCount > 5), {Add(S2, -50), Add(W, 30)}},
    {8, WHEN(e.SpindleRank == 3 && e.AlphaCount <= 5), {Add(W, -40), Add(S1, -200)}},
    {8, WHEN(e.SpindleRank == 3 && e.AlphaCount <= 5 && e.REMsRank == 0), {Add(R, -200)}},
    // 9 high EMG
    {9, WHEN(e.HiEMGRank == 1), {Add(S1, 30), Add(S2, -70), Add(R, -150)}},
    {9, WHEN(e.HiEMGRank == 2), {Add(W, 30), Add(S2, -70), Add(R, -200)}},
    // 10 EMG
    {10, WHEN(e.EMGRank == 1 && e.AlphaRank < 2), {Add(W, 40)}},
    {10, WHEN(e.EMGRank == 1 && e.AlphaRank >= 2), {Add(W, 60)}},
    {10, WHEN(e.EMGRank == 1 && !Retry(c)), {Add(S3, -20), Add(S4, -20)}},
    {10, WHEN(e.EMGRank == 1 && Retry(c) && e.REMsRank == 0), {Add(W, -20), Add(S1, 10)}},
    {10, WHEN(e.EMGRank == 1 && Retry(c) && e.REMsRank != 0), {Add(W, 20), Add(S1, -10)}},
    {10, WHEN(e.EMGRank == 1), {Add(R, -100), Add(S2, -80), Add(S3, -80), Add(S4, -80)}},
    {10, WHEN(e.EMGRank == 2 && e.AlphaRank < 2), {Add(W, 80)}},
    {10, WHEN(e.EMGRank == 2 && e.AlphaRank >= 2), {Add(W, 120)}},
    {10, WHEN(e.EMGRank == 2 && !Retry(c)), {Add(W, 10), Add(S3, -60), Add(S4, -40)}},
    {10, WHEN(e.EMGRank == 2 && Retry(c) && e.REMsRank == 0), {Add(W, -10), Add(S1, 20)}},
    {10, WHEN(e.EMGRank == 2 && Retry(c) && e.REMsRank != 0), {Add(W, 60), Add(S1, -20)}},
    {10, WHEN(e.EMGRank == 2), {Add(R, -500), Add(S1, 20), Add(S2, -100), Add(S3, -100), Add(S4, -100)}},
    // 11 EMG against the minimum level or the learned reference
    {11, WHEN(c.info.judge.EMGRefCount == 0 && e.EMGAmp < EMGMinLevel(c)), {Add(W, -50)}},
    {11, WHEN(c.info.judge.EMGRefCount == 0 && e.EMGAmp < EMGMinLevel(c) && e.REMsRank >= 1), {Add(R, 20)}},
    {11, WHEN(c.info.judge.EMGRefCount == 0 && !(e.EMGAmp < EMGMinLevel(c))), {Add(R, -200)}},
    {11, WHEN(c.info.judge.EMGRefCount >= 1 && c.info.judge.EMGRefLevel <= e.EMGAmp1 && c.info.judge.EMGRefLevel <= e.EMGAmp2), {Add(R, -200)}},
    // 12 EMG in the EOG
    {12, WHEN(e.EOGEMGRank == 1), {Add(S3, -20), Add(S4, -20)}},
    {12, WHEN(e.EOGEMGRank == 2), {Add(R, -100), Add(W, 25), Add(S3, -50), Add(S4, -50)}},
    // 13 rapid eye movements
    {13, WHEN(e.REMsRank == 1), {Add(S1, -20)}},
    {13, WHEN(e.REMsRank == 1 && e.AlphaCount < 12), {Add(R, 40), Add(S3, -30), Add(S4, -30)}},
    {13, WHEN(e.REMsRank == 1 && e.AlphaCount >= 12), {Add(R, 25)}},
    {13, WHEN(e.REMsRank == 1 && e.SpindleCount > 3 && e.AlphaCount > 7), {Add(W, 40)}},
    {13, WHEN(e.REMsRank == 2 && e.EMGRank < 2), {Add(W, -30)}},
    {13, WHEN(e.REMsRank == 2 && e.EMGRank < 2 && e.AlphaCount < 12), {Add(R, 140), Add(S3, -30), Add(S4, -30)}},
    {13, WHEN(e.REMsRank == 2 && e.EMGRank < 2 && e.AlphaCount >= 12), {Add(R, 60)}},
    {13, WHEN(e.REMsRank == 2 && e.EMGRank < 2 && e.AlphaCount > 8 && e.FFTBand6Ratio >= 17), {Add(R, -50), Add(W, 20)}},
    {13, WHEN(e.REMsRank == 2), {Add(S1, -40), Add(S2, -40)}},
    {13, WHEN(e.REMsRank == 3 && e.EMGRank < 2), {Add(R, 140)}},
    {13, WHEN(e.REMsRank == 3), {Add(S1, -60), Add(S2, -60), Add(S3, -60), Add(S4, -50)}},
    // 14 eye channels at the epoch's REM level
    {14, WHEN(c.info.EpochREMLevel <= e.SlotPP[0] && c.info.EpochREMLevel <= e.SlotPP[1]), {Add(R, -80)}},
    // 15 spectral rules
    {1501, FFT(LargestRatio(c) == 2), {Add(W, 70)}},
    {1502, FFT(B(c, 4) >= 0.75 && B(c, 0) < 1.45 && B(c, 4) >= 0.85 && e.FFTBand6Ratio >= 24), {Add(R, -20)}},
    {1502, FFT(B(c, 4) >= 0.75 && B(c, 0) < 1.45 && B(c, 4) >= 0.85), {Add(S2, -20)}},
    {1502, FFT(B(c, 4) >= 0.75 && B(c, 0) >= 1.45 && B(c, 0) >= 3.0), {Add(R, 10)}},
    {1502, FFT(B(c, 4) >= 0.75 && B(c, 0) >= 1.45 && e.EMGRank == 1), {Add(R, -10)}},
    {1502, FFT(B(c, 4) >= 0.75 && B(c, 0) >= 1.45 && e.EMGRank == 2), {Add(R, -20), Add(W, 15)}},
    {1503, FFT(B(c, 4) >= 0.7), {Add(S2, -40), Add(S1, 20)}},
    {1504, FFT(B(c, 4) >= 0.74), {Add(S3, -40), Add(S4, -40)}},
    {1505, FFT(B(c, 2) >= 1.0), {Add(W, 10), Add(S1, -20), Add(S2, -50), Add(S3, -50), Add(S4, -50)}},
    {1505, FFT(B(c, 2) >= 1.2), {Add(R, -80)}},
    {1505, FFT(B(c, 2) >= 1.5), {Add(R, -80)}},
    {1506, FFT(B(c, 2) <= 0.75), {Add(W, -20)}},
    {1507, FFT(B(c, 2) <= 0.72 && e.REMsRank == 0), {Add(R, -40)}},
    {1508, FFT(B(c, 1) >= 2.05 && e.DeltaRank == 0), {Add(S3, -40), Add(S4, -40)}},
    {1508, FFT(B(c, 1) >= 2.05 && e.REMsRank == 0), {Add(R, -60)}},
    {1509, FFT(B(c, 1) >= 1.7 && e.SpindleCount < 2), {Add(S1, 40), Add(S2, -40)}},
    {1510, FFT(B(c, 1) >= 1.6), {Add(S1, 10), Add(S2, -20)}},
    {1511, FFT(B(c, 1) > 1.2), {Add(W, -30)}},
    {1511, FFT(B(c, 1) > 1.2 && B(c, 0) < 2.2 && e.REMsCount > 0), {Add(R, 100)}},
    {1511, FFT(B(c, 1) > 1.2 && B(c, 0) < 2.2 && e.REMsCount <= 0), {Add(R, 50)}},
    {1511, FFT(B(c, 1) > 1.2 && B(c, 0) < 2.2), {Add(S2, -60)}},
    {1511, FFT(B(c, 1) > 1.2 && B(c, 0) < 2.2 && B(c, 4) > 0.7), {Add(S1, -60), Add(R, 50)}},
    {1511, FFT(B(c, 1) <= 1.2), {Add(R, -20)}},
    {1512, FFT(B(c, 1) < 1.1 && B(c, 1) > 1.0), {Add(R, -20)}},
    {1512, FFT(B(c, 1) <= 1.0), {Add(R, -80)}},
    {1513, FFT(B(c, 0) >= 4.0), {Add(S3, 10)}},
    {1513, FFT(B(c, 0) >= 4.0 && e.DeltaRank >= 2), {Add(S4, 40)}},
    {1513, FFT(B(c, 0) >= 4.0 && e.DeltaRank < 2), {Add(S3, 30)}},
    {1513, FFT(B(c, 0) >= 3.2 && B(c, 0) < 4.0), {Add(S3, 10)}},
    {1514, FFT(B(c, 0) < 1.7 && B(c, 1) <= 1.2 && e.REMsCount == 0), {Add(R, -100)}},
    {1514, FFT(B(c, 0) < 1.7), {Add(S1, -50), Add(S2, -100)}},
    {1514, FFT(B(c, 0) < 1.7 && e.AlphaCount < 4), {Add(S1, 60), Add(S2, -20)}},
    {1514, FFT(B(c, 0) < 1.7 && B(c, 0) < 1.2 && B(c, 4) < 0.75), {Add(W, -50), Add(S1, 80)}},
    {1515, FFT(B(c, 0) < 1.5), {Add(S1, 10)}},
    {1515, FFT(B(c, 0) < 1.5 && B(c, 2) >= 1.0 && e.AlphaRank > 0), {Add(W, 30)}},
    {1515, FFT(B(c, 0) < 1.5 && B(c, 2) >= 1.0 && e.REMsRank == 0), {Add(R, -50)}},
    {1516, FFT(B(c, 4) >= 1.0), {Add(W, 80)}},
    {1517, FFT(B(c, 0) >= 2.2), {Add(W, -40)}},
    {1518, FFT(B(c, 0) < 2.05 && e.REMsCount > 1 && B(c, 4) > 0.7), {Add(R, -120)}},
    {1518, FFT(B(c, 0) < 2.05 && e.REMsCount > 1), {Add(S2, -20)}},
    {1519, FFT(B(c, 4) < B(c, 3)), {Add(S1, -10)}},
    {1520, FFT(B(c, 1) < B(c, 3)), {Add(S2, 60)}},
    {1521, FFT(B(c, 3) >= 1.0), {Add(S2, 20), Add(R, -40)}},
    {1522, FFT(e.BandShareMin[4] >= 0.88), {Add(R, -100), Add(S1, -30), Add(S2, -60)}},
    {1523, FFT(e.BandShareMin[3] >= 0.96 && e.BandShareMin[4] > 0.8), {Add(R, -100)}},
    {1523, FFT(e.BandShareMin[3] >= 0.96 && !(e.BandShareMin[4] > 0.8)), {Add(R, -30)}},
    {1524, FFT(B(c, 4) >= 0.75 && e.REMsCount < 3), {Add(R, -40)}},
    {1525, FFT(e.EdgeFreq >= EdgeBound(c, 0)), {Add(S1, -30)}},
    {1525, FFT(e.EdgeFreq >= EdgeBound(c, 0) && e.EdgeFreq > EdgeBound(c, 400)), {Add(S3, -40), Add(S4, -40)}},
    {1525, FFT(!(e.EdgeFreq >= EdgeBound(c, 0)) && e.AlphaCount > 1 && e.REMsCount < 4), {Add(R, -50)}},
    {1526, FFT(e.EdgeFreq >= 28), {Add(R, -40)}},
    {1526, FFT(e.EdgeFreq >= 27), {Add(R, -20)}},
    {1526, FFT(e.EdgeFreq >= 26 && e.REMsCount == 0 && B(c, 0) <= 1.4 && e.AlphaCount < 3), {Add(R, -25)}},
    {1526, FFT(e.EdgeFreq >= 26 && e.REMsCount == 0 && B(c, 0) <= 1.4 && e.AlphaCount >= 3), {Add(R, -40)}},
    {1527, FFT(e.EdgeFreq <= 19), {Add(S1, -20), Add(W, -50), Add(R, -50)}},
    {1527, FFT(e.EdgeFreq <= 20), {Add(W, -50)}},
    {1527, FFT(e.EdgeFreq >= 26 && e.EMGRank > 0), {Add(S2, -80)}},
    {1528, FFT(e.FFTBand6Ratio >= 16 && e.REMsCount == 0 && e.AlphaCount > 14), {Add(W, 30)}},
    {1528, FFT(e.FFTBand6Ratio >= 16), {Add(S2, -60)}},
    {1528, FFT(e.FFTBand6Ratio < 16 && e.AlphaCount > 5), {Add(S2, 30)}},
    {1529, FFT(e.FFTBand6Ratio < 13 && e.AlphaCount < 10), {Add(W, -60)}},
    {1529, FFT(e.FFTBand6Ratio < 13), {Add(R, -60)}},
    {1530, FFT(e.FFTBand6Ratio < 20), {Add(R, -30)}},
    {1531, FFT(e.FFTBand6Ratio >= 20 && e.REMsCount < 2), {Add(W, 30)}},
    {1531, FFT(e.FFTBand6Ratio < 20 && e.FFTBand6Ratio >= 16 && e.AlphaCount < 10), {Add(W, -40)}},
    {1531, FFT(e.FFTBand6Ratio < 16 && e.AlphaCount < 10), {Add(W, -80)}},
    {1532, FFT(e.FFTBand6Ratio <= 28 && e.FFTBand6Ratio > 23 && (e.AlphaCount < 4 || e.REMsCount > 1)), {Add(W, -30)}},
    {1532, FFT(e.FFTBand6Ratio > 28 && e.REMsCount > 1 && e.EMGRank == 0), {Add(R, 30), Add(W, -50)}},
    {1533, FFT(e.EEGEMGTime >= 2), {Add(R, -80)}},
    {1534, FFT(SpectrumBelow(c, 0.95)), {Add(R, -200)}},
    {1534, FFT(SpectrumBelow(c, 0.9)), {Add(S1, -20), Add(S2, -50), Add(S3, -50), Add(S4, -50)}},
    // 16 EEG level rank
    {16, WHEN(e.EEGLevelRank == 1), {Add(R, -80)}},
    {16, WHEN(e.EEGLevelRank == 2), {Add(R, -150)}},
    {16, WHEN(e.EEGLevelRank == 3), {Add(R, -400), Add(W, 40)}},
    // 17 low-voltage EEG
    {17, WHEN(e.EEGLevel >= 2.0 && e.EEGLevel <= 12.0), {Add(W, -50)}},
    {17, WHEN(e.EEGLevel >= 2.0 && e.EEGLevel <= 12.0 && e.REMsRank > 0 && e.EMGRank == 0), {Add(R, 30), Add(S1, -20)}},
    {17, WHEN(e.EEGLevel >= 2.0 && e.EEGLevel <= 12.0 && e.SpindleCount == 0 && e.ThetaCount == 0 && e.EMGRank == 0), {Add(R, 10)}},
    {17, WHEN(e.EEGLevel >= 2.0 && e.EEGLevel <= 12.0 && !(e.SpindleCount == 0 && e.ThetaCount == 0)), {Add(S1, 10)}},
    // 18 EMG in the EEG
    {18, WHEN(e.EEGEMGRank == 1), {Add(S2, -40), Add(W, 40)}},
    {18, WHEN(e.EEGEMGRank == 2), {Add(MT, 30), Add(W, -10), Add(S1, 30), Add(S2, -30), Add(R, -50)}},
    {18, WHEN(e.EEGEMGRank == 3), {Add(MT, 100), Put(W, 0), Put(R, 0), Put(S1, 0), Put(S2, 0), Put(S3, 0), Put(S4, 0)}},
    // 19
    {19, WHEN(c.info.judge.EMGRefCount == 0 ? e.EEGEMGAmp >= 2 * EMGMinLevel(c) : e.EEGEMGAmp >= 3 * c.info.judge.EMGRefLevel), {Add(R, -80)}},
    {19, WHEN(e.EEGEMGAmp >= 4.0), {Add(R, -100)}},
    // 20 fast, flat spectrum
    {20, FFT(B(c, 0) < 1.75 && e.REMsRank < 2 && e.EdgeFreq >= 27), {Add(W, 100), Put(S1, 0), Put(S2, 0), Put(R, 0)}},
    // 21, 22 EEG swamped by EMG
    {21, WHEN(c.info.EEGEMGEpochLevel <= e.SlotPP[0] || c.info.EEGEMGEpochLevel <= e.SlotPP[1]), {Add(S3, -30), Add(S4, -30), Put(R, 0)}},
    {22, WHEN(c.info.EEGEMGEpochLevel <= e.SlotPP[0] && c.info.EEGEMGEpochLevel <= e.SlotPP[1]), {Add(S1, -100), Add(S2, -100), Add(S3, -100), Add(S4, -100), Put(R, 0)}},
    {22, WHEN(c.info.EEGEMGEpochLevel <= e.SlotPP[0] && c.info.EEGEMGEpochLevel <= e.SlotPP[1] && c.score[MT] < 40), {Put(W, 100)}},
    {22, WHEN(c.info.EEGEMGEpochLevel <= e.SlotPP[0] && c.info.EEGEMGEpochLevel <= e.SlotPP[1] && c.score[MT] >= 40), {Put(W, 30)}},
    // 23 toned chin
    {23, WHEN(e.EMGAmp >= 2 * e.EMGFactor), {Add(R, -50)}},
    {23, WHEN(e.EMGAmp >= 5 * e.EMGFactor), {Add(R, -400)}},
    // 24 normal easy setting
    {24, WHEN(c.info.judge.EasySetType == 0 && e.EMGRank == 0 && e.AlphaRank == 2 && c.score[W] < 80), {Put(W, 0)}},
    {24, WHEN(c.info.judge.EasySetType == 0 && e.REMsRank == 2), {Add(R, 80), Add(S1, -80), Add(S2, -80)}},
    {24, WHEN(c.info.judge.EasySetType == 0 && e.REMsRank == 3), {Add(R, 140), Add(S1, -80), Add(S2, -80)}},
};

#undef FFT
#undef WHEN

}  // namespace

// Hands out the static table itself, so the pointer stays valid and must not be freed. The count
// may be null when the caller does not need it.
const ScoreRule* ScoreRuleTable(int32_t* count) {
  if (count) *count = static_cast<int32_t>(std::size(kRules));
  return kRules;
}

// Adds to whatever e.Score holds, so the scores must be cleared beforehand, as ScoreEpochStages
// does. Scores are not clamped: they may go far below 0, and a later gain must first make up for
// that.
void ApplyScoreRules(AUTOSTAGEINFO& info) {
  AUTOSTAGEEPOCH& e = info.epoch;
  // The context refers to the live scores and not to a copy. Rules 22 and 24 depend on this, as
  // they test MT and W as changed by the rows above them.
  const ScoreContext c{e, info, e.Score};
  for (const ScoreRule& rule : kRules) {
    if (!rule.When(c)) continue;
    for (const ScoreChange& ch : rule.Change) {
      // Rows name fewer changes than the list can hold; the entries left over are
      // zero-initialised, so the first 0 code marks the end.
      if (ch.Code == 0) break;
      e.Score[ch.Code] = ch.Set ? ch.Value : e.Score[ch.Code] + ch.Value;
    }
  }
}

// Picks one stage in three steps: the highest score that is strong enough, then direct tests on
// the measurements when none is, then the mapping to the scoring standard. The stage can still be
// STAGE_NONE at the end, with a stage score of 0.
void ChooseEpochStage(AUTOSTAGEINFO& info) {
  AUTOSTAGEEPOCH& e = info.epoch;
  int32_t stage = STAGE_NONE, stageScore = 0;
  // A level of exactly 0 does not count as flat, so its scores compete as usual. Clearing the
  // scores here also keeps the discarded values from staying in e.Score beside the stage chosen
  // below.
  if (e.EEGLevel > 0 && e.EEGLevel < 2.0) {
    // Too flat to be EEG: no score holds.
    for (int code = STAGE_W; code <= STAGE_MT; ++code) e.Score[code] = 0;
  } else {
    // Sleep stages first, then W, REM and Stage1REM, which win ties against them.
    static const uint8_t kOrder[] = {S1, S2, S3, S4, MT, W, R, STAGE_S1REM};
    int32_t best = 0;
    for (uint8_t code : kOrder) {
      const int32_t s = e.Score[code];
      // Only a lower score is skipped, so an equal one that comes later in the order takes over:
      // S2 and W both at 60 give W, and W and R both at 60 give R. A score of 0 or less can never
      // win.
      if (s <= 0 || s < best) continue;
      // Raised before the weakness test, so a weak stage is not chosen itself but still shuts out
      // lower scores after it. S1 at 14 and S2 at 10 leave no stage, and the fallback decides.
      best = s;
      // S2, MT and W have no minimum, so even a score of 1 can win for them; S1 and S3 need 15 and
      // S4 needs 20.
      const bool weak = ((code == S1 || code == S3) && s < 15) || (code == S4 && s < 20);
      if (!weak) stage = code, stageScore = s;
    }
    // REM is tested after the loop, and a weak REM gives way to no stage rather than to the
    // runner-up. With W at 13 and R at 14 the loop ends on R, which is dropped here, and the
    // fallback decides instead of W.
    if (stage == STAGE_REM && stageScore < 15) stage = STAGE_NONE, stageScore = 0;
  }
  // A flat epoch arrives here as well. Its level is below 2, so lowVoltage is false and only the
  // highest spindle rank or, with much alpha, the EMG can still give it a stage.
  if (stage == STAGE_NONE) {
    const bool lowVoltage = e.EEGLevel >= 2.0 && e.EEGLevel <= 12.0;
    // The tests below run from the strongest sign to the weakest, and the first that holds
    // decides: spindles, then theta, then eye movements.
    if (e.AlphaRank < 2) {
      if (e.SpindleRank == 3) {
        // Each fallback also writes its score into e.Score, so the table agrees with the stage
        // chosen. The values 15 and 20 replace whatever the rules had left there, including a
        // negative score.
        stage = S2, stageScore = e.Score[S2] = 20;
      } else if (lowVoltage && e.ThetaCount >= 2) {
        // A score of 15 is just enough to pass the limit that the loop above sets for S1.
        stage = S1, stageScore = e.Score[S1] = 15;
      } else if (lowVoltage && e.ThetaCount < 2 && e.REMsCount > 1 && e.EMGRank == 2) {
        // Eye movements on a low-voltage EEG under a chin toned for most of the epoch are
        // wake with the eyes open, never REM sleep, which has no chin tone.
        stage = W, stageScore = e.Score[W] = 20;
      } else if (lowVoltage && e.ThetaCount < 2 && e.REMsCount > 1) {
        // The same comparison as SpectrumBelow with a share of 0.95, but made here whatever
        // FFTScoreSw says. With a night value of 100 an epoch at 94 stays without a stage, while
        // one at 95 becomes REM. When either value is 0 there is no comparison and REM is
        // accepted.
        const double night = info.judge.NightSpectrum[0], own = e.SpectrumTriple[0];
        if (!(night > 0 && own > 0 && own < 0.95 * night)) stage = R, stageScore = e.Score[R] = 20;
      }
    } else if (e.EMGAmp >= e.EMGFactor) {
      // Reached only with AlphaRank 2 or more: strong alpha alone is not enough for W here, the
      // EMG must also reach its factor.
      stage = W, stageScore = e.Score[W] = 20;
    }
  }
  // The hypnogram's scoring standard: 1 knows no S4 and no MT, 2 no S4.
  if (info.scoreMode == 1 && stage == S4) stage = S3;
  else if (info.scoreMode == 1 && stage == MT) stage = W;
  else if (info.scoreMode == 2 && stage == S4) stage = S3;
  // Both fields get the mapped stage, so a reader of either sees a code the scoring standard
  // knows.
  e.Stage = e.EpochStage = static_cast<uint16_t>(stage);
  // The score stays that of the stage before the mapping: S4 chosen with 150 under mode 1 is
  // stored as S3 with 150, while e.Score[S3] keeps its own value.
  e.StageScore = stageScore;
}

// Scores the current epoch from scratch, so it can be called again for the same epoch, for
// instance after the retry count or the EMG reference in info.judge has changed.
void ScoreEpochStages(AUTOSTAGEINFO& info) {
  // The rules add to the scores, so values left by another epoch or an earlier pass would
  // otherwise count again.
  std::memset(info.epoch.Score, 0, sizeof info.epoch.Score);
  info.epoch.Stage = info.epoch.EpochStage = 0;
  info.epoch.StageScore = 0;
  // Must come before the choice, which reads the finished scores and may overwrite one of them.
  ApplyScoreRules(info);
  ChooseEpochStage(info);
}

// Builds the EMG reference from the two amplitudes of the current epoch as a running mean. It does
// not look at the epoch's stage, so which epochs teach the reference is up to the caller. Learning
// even one amplitude changes how rules 11 and 19 judge later epochs.
void LearnEMGReference(AUTOSTAGEINFO& info) {
  AUTOSTAGEJUDGE& j = info.judge;
  const AUTOSTAGEEPOCH& e = info.epoch;
  // The limit is tested once per epoch, before both amplitudes are looked at, so a count of 29 can
  // end at 31. After that the reference no longer moves.
  if (j.EMGRefCount < 30 && e.EMGAmp >= 0.5 && e.EMGAmp <= 40.0) {
    const float amp[2] = {e.EMGAmp1, e.EMGAmp2}, pp[2] = {e.EMGPP1, e.EMGPP2};
    for (int h = 0; h < 2; ++h) {
      // Each amplitude is tested on its own because the epoch's overall value can be in range
      // while one of the two is too small. The test also keeps the division below away from 0.
      if (!(amp[h] >= 0.5)) continue;
      // Takes only amplitudes whose peak value is 2 to 10 times as large: 12 over 3 gives 4 and is
      // learned, 33 over 3 gives 11 and is left out.
      const double ratio = pp[h] / amp[h];
      if (ratio < 2.0 || ratio > 10.0) continue;
      ++j.EMGRefCount;
      j.EMGRefSum += amp[h];
      // Summed for the same amplitudes as EMGRefSum, so EMGRefCount is the divisor for a mean of
      // either.
      j.EMGRefPPSum += pp[h];
    }
  }
  // Until something has been learned the level is left untouched, which also avoids dividing by 0.
  // Amplitudes 2 and 3 as the first two give 5 / 2 = 2.5; rule 11 then takes 200 from R when both
  // EMGAmp1 and EMGAmp2 of an epoch reach 2.5.
  if (j.EMGRefCount >= 1) j.EMGRefLevel = j.EMGRefSum / static_cast<float>(j.EMGRefCount);
}

}  // namespace stagewise
