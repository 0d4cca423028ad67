/*
 * Keeps each epoch's result as a run goes and then rewrites the stages of the whole night from
 * their context. StoreEpochResult appends the current record at epochNext; JudgeNightStages later
 * lays a Night over that same store and runs fifteen passes. The early passes only measure the
 * night, and the thresholds they leave steer the later ones, which change Stage in place so that
 * every pass sees what the one before it left. EpochStage keeps the epoch's own stage, so a REM
 * period that proves too short can be undone. The two code tables translate between the engine's
 * stage order and the hypnogram's.
 */
#include "plugins/stagewise/engine/judge.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace stagewise {

// The two orders differ from the fourth entry on: STAGE_S1REM is 3 here but 8 on the chart, so
// STAGE_S1 (4) becomes 3 and STAGE_MT (8) becomes 7. A stage outside the table gives
// HYPSTAGE_NONE, which also covers stored records with no valid stage code.
int32_t StageToChartCode(int32_t stage) {
  static const int32_t kChart[] = {HYPSTAGE_NONE, HYPSTAGE_WAKE, HYPSTAGE_REM, HYPSTAGE_S1REM, HYPSTAGE_S1,
                                   HYPSTAGE_S2,   HYPSTAGE_S3,   HYPSTAGE_S4,  HYPSTAGE_MT};
  return stage >= 0 && stage <= STAGE_MT ? kChart[stage] : HYPSTAGE_NONE;
}

// Inverse of StageToChartCode, so the two tables must change together. Chart codes above
// HYPSTAGE_S1REM, such as HYPSTAGE_ALPHADELTA, have no stage here and give STAGE_NONE.
int32_t ChartCodeToStage(int32_t chartCode) {
  static const int32_t kStage[] = {STAGE_NONE, STAGE_W,  STAGE_REM, STAGE_S1,   STAGE_S2,
                                   STAGE_S3,   STAGE_S4, STAGE_MT,  STAGE_S1REM};
  return chartCode >= 0 && chartCode <= HYPSTAGE_S1REM ? kStage[chartCode] : STAGE_NONE;
}

void StoreEpochResult(AUTOSTAGEINFO& info, Hypno* hypno, int32_t) {
  // The index is held to both epochCapacity and the vector's size, since the vector may be longer
  // than the capacity.
  const int32_t i = info.epochNext;
  if (info.epochResults.empty() || i < 0 || i >= info.epochCapacity ||
      static_cast<size_t>(i) >= info.epochResults.size())
    return;
  // The copy is taken before CmpStage is read below, so the stored record keeps the CmpStage the
  // current one had on entry; the fresh value reaches info.epoch only.
  info.epochResults[static_cast<size_t>(i)] = info.epoch;
  if (hypno) {
    hypno->SetPreStageInfo(i, StageToChartCode(info.epoch.Stage));
    info.epoch.CmpStage = static_cast<uint16_t>(ChartCodeToStage(hypno->GetCmpStageInfo(i) & 0xFFFF));
  }
  info.epochNext = i + 1;
  // The high-water mark only rises: a run restarted at index 0 after two stored epochs leaves it
  // at 2 while epochNext goes back to 1.
  if (info.epochNext > info.epochHighWater) info.epochHighWater = info.epochNext;
}

JudgeSpans JudgeNightSpans(const AUTOSTAGEINFO& info) {
  // A hypnogram always has an epoch length; a record without one is judged in 30-s epochs
  // rather than dividing by zero.
  const int32_t epoch = info.epochTime > 0 ? info.epochTime : 30;
  // All three are whole-number divisions. With 30-s epochs, a REMMinInterval of 60 and a
  // REMInsInterval of 300 they give 6, 3 and 10. The + 1 makes a REM period of exactly
  // REMMinInterval still count as short, because ShortREM reverts lengths below REMMin.
  return {180 / epoch, info.judge.REMMinInterval / epoch + 1, info.judge.REMInsInterval / epoch};
}

int32_t EMGHistogramScale(const AUTOSTAGEJUDGE& judge) {
  // A scale of 0 would give bins of no width and an undefined conversion of the quotient.
  return judge.EMGHistMaxVal > 0 ? judge.EMGHistMaxVal : 100;
}

namespace {

constexpr uint16_t W = STAGE_W, REM = STAGE_REM, S1REM = STAGE_S1REM, S1 = STAGE_S1, S2 = STAGE_S2, S3 = STAGE_S3,
                   S4 = STAGE_S4, MT = STAGE_MT, NONE = STAGE_NONE;
// Bins of the EMG histogram; each is a thousandth of the full scale wide, so 0.1 uV at a scale of
// 100.
constexpr int kBins = 1000;

// Each name spells the stages a rule looks for, in epoch order. MW and 2W look at two neighbouring
// epochs, the others at three.
enum NeighbourRule {
  RULE_WMW,
  RULE_WRW,
  RULE_MWM,
  RULE_M1M,
  RULE_MW,
  RULE_W1W,
  RULE_MRM,
  RULE_434,
  RULE_W2W,
  RULE_R2R,
  RULE_212,
  RULE_2W,
  RULE_SINGLE_REM,
};

// Works directly on the caller's record: E and St hand out references into the store, and the
// night's means and percentiles are written to info.judge. One object serves one judgement, since
// samples_ is never set back.
class Night {
 public:
  Night(AUTOSTAGEINFO& info, JudgeTrace* trace)
      : info_(info), j_(info.judge), trace_(trace), first_(0), count_(0) {
    // A next index past the store is cut to its size: 1000 with 52 records judges 52 epochs.
    count_ = static_cast<int32_t>(std::min<int64_t>(info.epochNext, static_cast<int64_t>(info.epochResults.size())));
    // A negative start becomes 0; one past the end becomes count_, which leaves the passes nothing
    // to judge.
    first_ = std::clamp<int32_t>(info.runStartEpoch, 0, count_);
    spans_ = JudgeNightSpans(info);
    const int32_t extra = info.sampleRate >= 500 ? 300 : 100;
    // EEGEdgeFreq is in hundredths of the unit EdgeFreq uses: 2000 gives 21 below a sample rate of
    // 500 and 23 from there on.
    edgeThr_ = (j_.EEGEdgeFreq + extra) * 0.01;
  }

  bool Empty() const { return count_ <= 0; }

  void Run(Hypno* hypno) {
    // The order of the passes matters: EMGThreshold needs the means and samples of
    // NightStatistics, and from LightSleep on the unstaged epochs should already have been filled.
    // The number given to Note is the slot of the trace.
    NightStatistics(), Note(1);
    EMGThreshold(), Note(2);
    FillUnstaged(), Note(3);
    LightSleep(), Note(4);
    for (NeighbourRule r : {RULE_WMW, RULE_WRW, RULE_MWM, RULE_M1M}) Neighbours(r);
    Note(5);
    SleepOnset(), Note(6);
    REMBackwards(), Note(7);
    REMGaps(), Note(8);
    REMForwards(), Note(9);
    ShortREM(), Note(10);
    S1ToWake(), Note(11);
    SpindleRuns(), Note(12);
    // The four rules of pass 5 run again because the REM and spindle passes between have made new
    // neighbours. The rules run one after another over the whole night, so a later rule sees the
    // earlier one's changes.
    for (NeighbourRule r : {RULE_MW, RULE_WMW, RULE_WRW, RULE_MWM, RULE_M1M, RULE_W1W, RULE_MRM, RULE_434, RULE_W2W,
                            RULE_R2R, RULE_212, RULE_2W, RULE_SINGLE_REM})
      Neighbours(r);
    Note(13);
    // Comes last, so epochs without EEG still served as context above. It starts at epoch 0, not
    // first_: records stored before the run's start lose their stage too, and EpochStage goes with
    // it.
    for (int32_t i = 0; i < count_; ++i)
      if (E(i).EEGLevel < 2.0) E(i).Stage = E(i).EpochStage = NONE;
    Note(14);
    if (hypno)
      for (int32_t i = 0; i < count_; ++i) hypno->SetPreStageInfo(i, StageToChartCode(E(i).Stage));
    Note(15);
    if (trace_) trace_->RemThr = remThr_, trace_->SpecThr = specThr_, trace_->EMGSamples = samples_;
  }

 private:
  AUTOSTAGEEPOCH& E(int32_t i) { return info_.epochResults[static_cast<size_t>(i)]; }
  uint16_t& St(int32_t i) { return E(i).Stage; }
  // Without a threshold (remThr_ 0) no epoch is high and every epoch is low; an EMGAmp that is not
  // a number is low as well.
  bool High(const AUTOSTAGEEPOCH& e) const { return remThr_ > 0 && e.EMGAmp >= remThr_; }
  bool Low(const AUTOSTAGEEPOCH& e) const { return !High(e); }
  // Compared in 64 bits, because SpindleCount is unsigned: a negative SpindleSens stays negative
  // and the product cannot overflow. With SpindleSens 0 a single spindle is above any multiple.
  bool SpindlesAbove(const AUTOSTAGEEPOCH& e, int32_t times) const {
    return int64_t{e.SpindleCount} > int64_t{j_.SpindleSens} * times;
  }
  // A missing night level or a missing value of the epoch counts as low, so the neighbour rules
  // that ask for it then go by the stages alone.
  bool LowSpectrum(const AUTOSTAGEEPOCH& e) const {
    return specThr_ <= 0 || e.SpectrumTriple[0] <= 0 || e.SpectrumTriple[0] < specThr_;
  }
  void Note(int pass) {
    if (!trace_) return;
    auto& v = trace_->After[pass];
    v.clear();
    for (int32_t i = 0; i < count_; ++i) v.push_back(St(i));
  }

  // Means over the epochs scored 40 or more, plus a separate sample of chin levels from the halves
  // of S1 and S2 epochs. Twelve S2 epochs with half amplitudes 2 and 4 and peak values 8 have
  // ratios 4 and 2, so they give 24 samples with a mean of 3.
  void NightStatistics() {
    double remAmp = 0, remPP = 0, nremAmp = 0, nremPP = 0, spectrum[3] = {0, 0, 0}, sampleSum = 0;
    int32_t rem = 0, nrem = 0, sleep = 0;
    for (int32_t i = first_; i < count_; ++i) {
      const AUTOSTAGEEPOCH& e = E(i);
      const bool sure = e.StageScore >= 40;
      if (e.Stage == REM && sure) remAmp += e.EMGAmp, remPP += e.EMGPP, ++rem;
      if ((e.Stage == S2 || e.Stage == S3 || e.Stage == S4) && sure) nremAmp += e.EMGAmp, nremPP += e.EMGPP, ++nrem;
      // The limit is tested per epoch, not per half, so the sample can end at 31.
      if (samples_ < 30 && (e.Stage == S1 || e.Stage == S2) && e.EMGAmp >= 0.5 && e.EMGAmp <= 40) {
        const float amp[2] = {e.EMGAmp1, e.EMGAmp2}, pp[2] = {e.EMGPP1, e.EMGPP2};
        for (int h = 0; h < 2; ++h) {
          // Written as a negation so that a value that is not a number is skipped too; it also
          // keeps zero out of the division below.
          if (!(amp[h] >= 0.5)) continue;
          const double ratio = pp[h] / amp[h];
          if (ratio >= 2 && ratio <= 10) sampleSum += amp[h], ++samples_;
        }
      }
      // Relies on S1 to S4 being consecutive stage codes.
      if (e.Stage >= S1 && e.Stage <= S4 && sure) {
        for (int k = 0; k < 3; ++k) spectrum[k] += e.SpectrumTriple[k];
        ++sleep;
      }
    }
    // A mean over no epochs is stored as 0, which the code below reads as no level for the
    // spectrum.
    j_.NightREMEMGAmp = rem ? static_cast<float>(remAmp / rem) : 0;
    j_.NightREMEMGPP = rem ? static_cast<float>(remPP / rem) : 0;
    j_.NightNREMEMGAmp = nrem ? static_cast<float>(nremAmp / nrem) : 0;
    j_.NightNREMEMGPP = nrem ? static_cast<float>(nremPP / nrem) : 0;
    for (int k = 0; k < 3; ++k) j_.NightSpectrum[k] = sleep ? static_cast<float>(spectrum[k] / sleep) : 0;
    specThr_ = j_.NightSpectrum[0] > 0 ? static_cast<float>(0.95 * j_.NightSpectrum[0]) : 0;
    sampleMean_ = samples_ ? static_cast<float>(sampleSum / samples_) : 0;
  }

  // Sets remThr_ from one of three sources and fills the percentile table on the way. It stays 0
  // when no epoch has a stage that counts.
  void EMGThreshold() {
    std::array<int32_t, kBins> histogram{};
    const int32_t scale = EMGHistogramScale(j_);
    const double width = scale / 1000.0;
    int32_t rem = 0, other = 0, overflow = 0;
    for (int32_t i = first_; i < count_; ++i) {
      const AUTOSTAGEEPOCH& e = E(i);
      if (e.Stage != W && e.Stage != REM && !(e.Stage >= S1 && e.Stage <= S4)) continue;
      const double q = e.EMGAmp / width;
      // Quotients between -1 and 0 truncate into bin 0. Infinities, NaN and anything off the scale
      // fail the test, so the conversion to an integer is always defined.
      if (q > -1 && q < kBins) ++histogram[static_cast<size_t>(static_cast<int32_t>(q))];
      else ++overflow;
      // Epochs off the histogram still count towards the total, which is why a percentile may not
      // be reached in any bin.
      ++(e.Stage == REM ? rem : other);
    }
    const int32_t total = rem + other;
    j_.EMGPercentile[0] = 0;
    for (int k = 1; k <= 100; ++k) {
      const int64_t target = int64_t{total} * k / 100;
      int64_t sum = 0;
      // Kept when the bins never reach the target: the percentile is then the full scale.
      int32_t bin = kBins;
      for (int32_t b = 0; b < kBins; ++b) {
        sum += histogram[static_cast<size_t>(b)];
        if (sum >= target) {
          bin = b;
          break;
        }
      }
      j_.EMGPercentile[k] = static_cast<float>(bin * scale * 0.001);
    }
    remThr_ = 0;
    if (total > 0) {
      if (j_.REMEMGLevelSel == 0) remThr_ = static_cast<float>((j_.NightREMEMGAmp + j_.NightNREMEMGAmp) * 0.8);
      else remThr_ = j_.EMGPercentile[60 + 40 * rem / total];
      // Ten or more half-epoch samples override either choice above.
      if (samples_ >= 10) remThr_ = sampleMean_;
    }
  }

  // Stages one open epoch from its own measures, with the previous epoch's stage choosing the set
  // of rules. Within a set the first test that holds decides, so their order is part of the rule.
  uint16_t ByPrevious(int32_t i, uint16_t prev) {
    const AUTOSTAGEEPOCH& e = E(i);
    const float half = 0.5f * e.EMGFactor;
    switch (prev) {
      case W:
        if (e.EMGRank >= 1) return W;
        // Alpha gone, no eye movement and no chin tone after wake is sleep onset: stage 1,
        // whatever its spectrum's slow part says.
        if (e.AlphaRank == 0 && e.REMsCount == 0) return S1;
        if (e.EEGLevel < 12) {
          if (e.EMGAmp >= half) return e.EMGAmp < e.EMGFactor ? S1 : e.BandRatio[0] < 1.7 ? W : S1;
          return e.REMsRank >= 2 ? REM : S1;
        }
        if (e.REMsRank >= 1 && e.FFTBand6Ratio >= 25 && e.EdgeFreq >= 25) return W;
        if (e.EMGAmp >= half) return e.BandRatio[0] < 1.7 ? W : S1;
        return e.ThetaRank == 0 && (e.SpindleRank >= 2 || e.KCompRank >= 1) ? S2 : S1;
      case REM: {
        uint16_t s;
        // A BandShareMin[3] of 1.2 or more excludes REM. Otherwise REM goes on only with EMGRank 0
        // and a chin below half the factor: with EMGFactor 0.4, an EMGAmp of 0.1 stays REM and 0.2
        // gives S1.
        if (e.BandShareMin[3] >= 1.2) s = e.BandShareMin[4] >= 0.8 ? W : e.EMGAmp >= half ? W : S2;
        else s = e.EMGRank != 0 || e.EMGAmp >= half ? S1 : REM;
        if (s == REM && specThr_ > 0 && e.SpectrumTriple[0] > 0 && e.SpectrumTriple[0] < specThr_) s = W;
        return s;
      }
      case S1:
      case S2: {
        if (e.DeltaRank >= 1) return S2;
        if (e.SpindleRank >= 1 || e.KCompRank >= 1) return S2;
        if (e.EEGEMGRank >= 1) return S1;
        if (e.KCompCount >= 1) return S2;
        if (SpindlesAbove(e, 1)) return S2;
        // The window ends before `to`. With 30-s epochs a K-complex in epoch 0 keeps epochs 1 to 6
        // in S2; epoch 7 looks back only to epoch 1 and becomes S1. Epochs still unstaged count as
        // evidence too.
        const int32_t from = std::max(i - spans_.ThreeMin, 0), to = std::min(i + spans_.ThreeMin, count_ - 1);
        for (int32_t k = from; k < to; ++k) {
          const AUTOSTAGEEPOCH& n = E(k);
          if ((n.Stage == NONE || n.Stage == REM || n.Stage == S1 || n.Stage == S2) &&
              (n.KCompCount >= 1 || SpindlesAbove(n, 1)))
            return S2;
        }
        return S1;
      }
      case S3:
      case S4:
        if (e.DeltaRank == 2 || e.DeltaRank == 3) return prev;
        return e.AlphaTime < 50 ? S2 : W;
      case MT:
        if (e.BandShareMin[4] >= 0.8) return W;
        return e.SpindleRank >= 1 || e.KCompRank >= 1 || e.DeltaRank >= 1 ? S2 : S1;
      case S1REM:
        return S1REM;
      default:
        return NONE;
    }
  }

  void FillUnstaged() {
    // The epoch before the run counts as wake. Each filled epoch becomes the predecessor of the
    // next, so one decision carries on through an open stretch.
    uint16_t prev = W;
    for (int32_t i = first_; i < count_; ++i) {
      if (St(i) == NONE) St(i) = ByPrevious(i, prev);
      if (St(i) != NONE) prev = St(i);
    }
  }

  void LightSleep() {
    for (int32_t i = first_; i < count_; ++i) {
      AUTOSTAGEEPOCH& e = E(i);
      // One K-complex is enough even with alpha present, while spindles count only without alpha.
      // An epoch raised to S2 here is not tested for alpha by the second branch.
      if (e.Stage == S1 && e.EEGEMGRank == 0 && (e.KCompCount >= 1 || (SpindlesAbove(e, 1) && e.AlphaRank == 0)))
        e.Stage = S2;
      else if (e.Stage == S2 && e.AlphaRank == 3)
        e.Stage = W;
    }
  }

  bool SwitchOn(NeighbourRule r) const {
    switch (r) {
      case RULE_WMW: return j_.WMWCheck != 0;
      case RULE_WRW: return j_.WRWCheck != 0;
      case RULE_MWM: return j_.MWMCheck != 0;
      case RULE_M1M: return j_.M1MCheck != 0;
      case RULE_MW: return j_.MWCheck != 0;
      case RULE_W1W: return j_.W1WCheck != 0;
      case RULE_MRM: return j_.MRMCheck != 0;
      case RULE_434: return j_.Check434 != 0;
      case RULE_W2W: return j_.W2WCheck != 0;
      case RULE_212: return j_.Check212 != 0;
      case RULE_2W: return j_.Check2W != 0;
      // These two rules have no switch and run in every judgement.
      case RULE_R2R:
      case RULE_SINGLE_REM: return true;
    }
    return false;
  }

  // Walks left to right and changes stages in place, so a change can set off the next: S2 W W
  // becomes S2 S2 S2 under RULE_2W when both wake scores are below 30.
  void Neighbours(NeighbourRule r) {
    if (!SwitchOn(r)) return;
    const bool pair = r == RULE_MW || r == RULE_2W;
    const int32_t end = pair ? count_ : count_ - 1;
    for (int32_t i = first_ + 1; i < end; ++i) {
      uint16_t& p = St(i - 1);
      uint16_t& c = St(i);
      const AUTOSTAGEEPOCH& ce = E(i);
      // Stays null for the two-epoch rules, which run up to the last epoch; `three` must not be
      // called for them.
      uint16_t* n = pair ? nullptr : &St(i + 1);
      auto three = [&](uint16_t a, uint16_t b, uint16_t d) { return p == a && c == b && *n == d; };
      switch (r) {
        case RULE_WMW: if (three(W, MT, W)) c = W; break;
        case RULE_WRW: if (three(W, REM, W) && LowSpectrum(ce)) c = W; break;
        case RULE_MWM: if (three(MT, W, MT)) p = c = *n = W; break;
        case RULE_M1M: if (three(MT, S1, MT)) p = c = *n = W; break;
        case RULE_MW: if (p == MT && c == W) c = S1; break;
        case RULE_W1W: if (three(W, S1, W) && LowSpectrum(ce)) c = W; break;
        case RULE_MRM: if (three(MT, REM, MT)) p = c = *n = W; break;
        case RULE_434: if (three(S4, S3, S4)) c = S4; break;
        case RULE_W2W: if (three(W, S2, W) && LowSpectrum(ce)) c = W; break;
        case RULE_R2R: if (three(REM, S2, REM)) c = REM; break;
        case RULE_212: if (three(S2, S1, S2) && ce.Score[S1] <= 20) c = S2; break;
        case RULE_2W: if (p == S2 && c == W && ce.StageScore < 30) c = S2; break;
        // The lone REM epoch takes the stage before it, not after: 2R3 becomes 223.
        case RULE_SINGLE_REM: if (p != REM && c == REM && *n != REM) c = p; break;
      }
    }
  }

  // The onset search: after a W and an S1 have been seen, S1 epochs count into c1 and the
  // deeper stages into c2; a long enough run of light sleep marks the onset.
  int32_t OnsetSearch(bool deep, int32_t bound) {
    bool seenW = false, seenS1 = false;
    int32_t c1 = 0, c2 = 0;
    for (int32_t i = first_; i < count_; ++i) {
      const uint16_t s = St(i);
      if (!(seenW && seenS1)) {
        seenW |= s == W, seenS1 |= s == S1;
        continue;
      }
      if (s == S1) {
        ++c1, c2 = 0;
      } else if (s == S2 || (deep && (s == S3 || s == S4))) {
        // S1 sets c2 back but keeps c1. In 1W112222 with bound 5 the epoch at index 6 brings 2 +
        // 3, so the result is 1. The first two epochs at least go to finding W and S1, so a hit is
        // always above 0.
        if (++c2 + c1 >= bound) return i - bound;
      } else {
        c1 = c2 = 0;
      }
    }
    return -1;
  }

  void SleepOnset() {
    if (!j_.AutoSleepOnset) return;
    int32_t onset = OnsetSearch(false, 5);
    // The second try lets S3 and S4 count and needs one epoch less, for nights that drop into deep
    // sleep quickly.
    if (onset <= 0) onset = OnsetSearch(true, 4);
    if (onset <= 0) return;
    int32_t m = -1;
    // From the onset back to the nearest W; everything before that W becomes wake, and without one
    // nothing changes.
    for (int32_t k = std::min(onset, count_ - 1); k >= first_; --k)
      if (St(k) == W) {
        m = k;
        break;
      }
    if (m > first_)
      for (int32_t k = first_; k < m; ++k) St(k) = W;
  }

  // From each sure REM epoch with a low chin level, walks back over three minutes and one epoch,
  // turning epochs into REM until one speaks against it. A score of exactly 20 needs a REMsRank of
  // 2 or more as well.
  void REMBackwards() {
    for (int32_t i = first_ + 1; i < count_; ++i) {
      const AUTOSTAGEEPOCH& at = E(i);
      const int32_t r = at.Score[REM];
      if (at.Stage != REM || !(r > 20 || (r == 20 && at.REMsRank >= 2)) || !Low(at)) continue;
      const int32_t stop = std::max(i - spans_.ThreeMin - 1, 0);
      for (int32_t j = i - 1; j >= stop; --j) {
        AUTOSTAGEEPOCH& e = E(j);
        uint16_t& s = e.Stage;
        if (s == NONE) continue;
        const int32_t er = e.Score[REM];
        if (s == REM && e.SpindleRank < 3 && e.EMGRank == 0 && e.REMsRank < 3 && er < 100) {
          if (e.SpindleRank == 0 && e.KCompCount == 0) {
            if (Low(e) && e.EEGEMGRank == 0 && e.EdgeFreq >= 21) break;
            // Only provisional: the tests below may make the epoch REM again, or leave it S1 and
            // end the walk.
            s = S1;
          } else if (e.REMsCount == 0 && er < 40) {
            s = S2;
          }
        }
        // Strong REM and movement epochs keep their stage, but the walk goes on past them.
        if (!(e.REMsRank < 3 && er < 100 && s != MT)) continue;
        if (High(e) || e.EMGRank >= 1 || e.AlphaCount >= 6 || e.ThetaRank >= 1 || (e.REMsCount == 0 && e.FFTBand6Ratio < 15)) {
          s = S1;
          if (e.Score[W] >= 20 &&
              (e.EEGEMGRank >= 2 || e.EMGRank >= 3 || e.AlphaTime >= 50 || (e.AlphaCount >= 6 && e.SpindleCount < 3)))
            s = W;
          break;
        }
        s = e.Score[W] >= 120 ? W : REM;
        if ((e.DeltaRank >= 2 || SpindlesAbove(e, 1)) && e.REMsCount == 0 && er < 40) {
          s = S2;
          // Spindles above twice the sensitivity end the walk; a weaker sign of S2 only marks this
          // epoch.
          if (SpindlesAbove(e, 2)) break;
        }
        if (er < 25 && (e.SpindleRank >= 2 || e.KCompCount >= 1) && e.REMsCount == 0) {
          s = S2;
          if (SpindlesAbove(e, 2)) break;
        }
        if (e.EdgeFreq <= edgeThr_ && (e.EEGEMGRank >= 1 || (e.Score[S1] >= 30 && e.REMsRank == 0))) s = S1;
      }
    }
  }

  // Quiet, eye-movement-free, theta-free EEG without alpha: what REM between two REM periods
  // looks like.
  bool REMLike(const AUTOSTAGEEPOCH& e) const {
    return e.EMGRank == 0 && e.EEGEMGRank == 0 && e.REMsCount == 0 && e.FFTBand6Ratio < 15 && e.EdgeFreq >= 21 &&
           e.ThetaCount == 0 && e.SpindleRank == 0;
  }

  // Restages the epochs between two REM periods. c is the stage an unstaged epoch inherits; it
  // starts as REM and follows most decisions, but a W kept with a score below 120 leaves it
  // unchanged. S3 or S4 ends the filling, and the rest of the gap stays as it was.
  void FillGap(int32_t from, int32_t to) {
    uint16_t c = REM;
    for (int32_t k = from; k < to; ++k) {
      AUTOSTAGEEPOCH& e = E(k);
      uint16_t& s = e.Stage;
      switch (s) {
        case NONE:
          s = c;
          break;
        case W:
          if (High(e)) {
            if ((e.Score[W] < 20 || (e.EEGEMGRank < 2 && e.EMGRank < 3)) && REMLike(e) && e.AlphaRank < 3 && e.AlphaCount < 6)
              s = c = REM;
          } else if (e.AlphaCount < 6 && int64_t{e.AlphaCount} < j_.AlphaCountSens && REMLike(e)) {
            s = c = REM;
          }
          if (e.Score[W] >= 120) s = c = W;
          break;
        case REM:
          if (e.REMsRank < 3 && e.Score[REM] < 100) {
            if (e.REMsCount == 0 && int64_t{e.AlphaCount} >= j_.AlphaCountSens && High(e) && e.EdgeFreq <= edgeThr_) s = S1;
            if (e.EMGRank >= 1 || e.EEGEMGRank >= 1 || e.ThetaRank >= 1) s = S1;
            if (e.Score[S1] >= 30 && e.REMsRank == 0) s = S1;
          }
          c = s;
          break;
        case S1:
          if (Low(e) && int64_t{e.AlphaCount} < j_.AlphaCountSens && REMLike(e)) s = REM;
          c = s;
          break;
        case S2:
          // A K-complex keeps the epoch in S2 without changing what later unstaged epochs inherit.
          if (e.KCompCount >= 1) break;
          if (e.SpindleRank >= 1 && e.SpindleRank <= 3) {
            if (e.EdgeFreq <= edgeThr_) c = S2;
          } else if (High(e) || e.EMGRank != 0 || e.EEGEMGRank != 0 || e.REMsCount != 0 || e.FFTBand6Ratio >= 15) {
            s = c = S1;
          } else if (e.ThetaCount == 0 && e.EdgeFreq >= 21) {
            s = c = REM;
          } else {
            c = S2;
          }
          break;
        case S3:
        case S4:
          c = s;
          return;
        default:
          break;
      }
    }
  }

  void REMGaps() {
    bool inREM = false;
    int32_t last = 0;
    for (int32_t i = first_; i < count_; ++i) {
      const AUTOSTAGEEPOCH& e = E(i);
      if (inREM) {
        // A period needs a score of 21 to begin but only 20 to go on. A weaker REM epoch ends it
        // and is then part of the gap.
        if (e.Stage != REM || e.Score[REM] < 20) inREM = false;
        else last = i;
        continue;
      }
      if (e.Stage == REM && e.Score[REM] >= 21 && e.SpindleRank < 3 && e.EMGRank == 0) {
        // The distance is one more than the number of epochs between: two epochs between REM at 1
        // and REM at 4 measure 3, which a REMGap of 10 fills and one of 2 does not.
        if (last >= 1 && i - last <= spans_.REMGap) FillGap(last + 1, i);
        last = i;
        inREM = true;
      }
    }
  }

  void REMForwards() {
    for (int32_t i = first_ + 1; i < count_ - 2; ++i) {
      const AUTOSTAGEEPOCH& at = E(i);
      const int32_t r = at.Score[REM];
      if (at.Stage != REM || !(r >= 21 || (r == 20 && at.REMsRank >= 2 && at.EMGRank == 0)) || at.AlphaCount >= 5 ||
          !Low(at))
        continue;
      bool wake = false;
      // The end is exclusive: with 30-s epochs the walk covers the four epochs after i at most,
      // and never the night's last epoch.
      const int32_t end = std::min(i + spans_.ThreeMin - 1, count_ - 1);
      for (int32_t j = i + 1; j < end; ++j) {
        AUTOSTAGEEPOCH& e = E(j);
        uint16_t& s = e.Stage;
        if (s == REM && e.REMsRank < 3 && e.Score[REM] < 100) {
          if ((e.SpindleRank >= 1 || e.KCompCount >= 1) && e.REMsCount == 0 && e.Score[REM] < 20 && e.EdgeFreq <= edgeThr_)
            s = S2;
          if (High(e) || e.EMGRank >= 2) s = S1;
          else if (e.EEGEMGRank == 0) break;
          else s = S1;
        }
        if (s == W) {
          // A weakly scored, quiet W is taken into REM; any other W stays and makes the next epoch
          // that is neither W nor MT decide whether REM resumes.
          if (e.Score[W] < 21 && e.EMGRank == 0 && e.SpindleRank == 0) s = REM;
          else wake = true;
          continue;
        }
        if (s == MT) continue;
        if (wake) {
          if (High(e) || e.EMGRank >= 1 || e.AlphaCount >= 6) {
            if (e.Score[W] >= 20 && (e.EEGEMGRank >= 2 || e.EMGRank >= 3)) s = W;
            break;
          }
          s = REM;
          wake = false;
          continue;
        }
        // Chin tone ends REM when it holds half of the epoch or more (EMG rank 2): an arousal's
        // few toned seconds (rank 1) leave the epoch REM, as the published rules score it.
        uint16_t t = REM;
        if (e.EMGRank >= 2 || e.EEGEMGRank >= 1) t = s = S1;
        if (e.AlphaRank >= 1 || e.ThetaRank >= 1) t = s = S1;
        if (High(e) || e.EMGRank >= 2) {
          // Eye movements or a SpindleRank of 2 let the epoch keep t, which is still REM if
          // neither line above changed it; either way the walk goes on.
          s = e.REMsCount >= 1 || e.SpindleRank >= 2 ? t : S1;
          continue;
        }
        if (e.DeltaRank >= 2 && e.REMsCount == 0) {
          s = S2;
          break;
        }
        if (e.REMsCount == 0 && e.FFTBand6Ratio < 15) {
          s = S1;
          break;
        }
        if (SpindlesAbove(e, 1) && e.REMsCount == 0 && e.Score[REM] < 40) {
          s = S2;
          break;
        }
        if ((e.SpindleRank >= 2 || e.KCompCount >= 1) && e.REMsCount == 0 && e.Score[REM] < 40) {
          s = S2;
          break;
        }
        s = REM;
      }
    }
  }

  // Puts back the stage the epoch had on its own, unless that was none or a REM without eye
  // movements or with a score below 25; such epochs become S1 or S2 by their measures.
  void RevertShortREM(int32_t from, int32_t to) {
    for (int32_t k = from; k < to; ++k) {
      AUTOSTAGEEPOCH& e = E(k);
      const uint16_t was = e.EpochStage;
      if ((was != NONE && was != REM) || (was == REM && e.REMsRank >= 1 && e.Score[REM] >= 25)) e.Stage = was;
      else if (e.EMGRank >= 1 || e.EEGEMGRank >= 1) e.Stage = S1;
      else e.Stage = e.EdgeFreq <= edgeThr_ && (e.SpindleRank >= 1 || e.KCompRank >= 1) ? S2 : S1;
    }
  }

  void ShortREM() {
    int32_t start = -1;
    for (int32_t i = first_; i < count_; ++i) {
      const uint16_t s = St(i);
      if (start < 0) {
        if (s == REM) start = i;
        continue;
      }
      // Unstaged epochs do not end a period and count in its length. A period still open at the
      // end of the night is left alone, as its true length is unknown.
      if (s == REM || s == NONE) continue;
      if (i - start < spans_.REMMin) RevertShortREM(start, i);
      start = -1;
    }
  }

  void S1ToWake() {
    for (int32_t i = first_; i < count_; ++i) {
      AUTOSTAGEEPOCH& e = E(i);
      if (e.Stage != S1) continue;
      // Without a threshold, alpha time alone is enough; with a threshold of 3 the chin must also
      // be above 6.
      if (j_.EasySetType == 0 && e.AlphaTime >= 40 && (remThr_ == 0 || e.EMGAmp > 2 * remThr_)) e.Stage = W;
      if (e.Score[W] >= 100) e.Stage = W;
    }
  }

  // The last epoch counted in n is left out: it is either the stage that ended the run or the one
  // that completed three minutes.
  void SpindleRunS1(int32_t start, int32_t n, bool atEnd) {
    for (int32_t k = start; k < start + n - 1; ++k) {
      AUTOSTAGEEPOCH& e = E(k);
      // With a threshold of 0 no normal amplitude is below the limit, so nothing changes.
      if (e.Stage != S1 || !(e.EMGAmp < 2 * remThr_)) continue;
      if (atEnd ? e.EMGRank == 0 : (e.REMsCount == 0 && e.FFTBand6Ratio < 15)) e.Stage = S2;
    }
  }

  // Looks for S2 epochs with spindles or K-complexes and follows each for three minutes at most.
  // In 2111112 with 30-s epochs the run is full at index 5, and the S1 epochs at 1 to 4 become S2.
  void SpindleRuns() {
    int32_t i = first_;
    while (i < count_) {
      const AUTOSTAGEEPOCH& e = E(i);
      if (!(e.Stage == S2 && (e.SpindleRank >= 1 || e.KCompRank >= 1))) {
        ++i;
        continue;
      }
      const int32_t start = i;
      int32_t n = 1, next = count_;
      for (int32_t k = start + 1; k < count_; ++k) {
        ++n;
        const uint16_t s = St(k);
        if (n >= spans_.ThreeMin) {
          SpindleRunS1(start, n, true);
          // Only one epoch on, so that windows may overlap; a run cut short by another stage
          // resumes behind that stage instead.
          next = start + 1;
          break;
        }
        if (s == W || s == REM || s == S3 || s == S4 || s == MT) {
          SpindleRunS1(start, n, false);
          next = k + 1;
          break;
        }
      }
      i = next;
    }
  }

  AUTOSTAGEINFO& info_;
  AUTOSTAGEJUDGE& j_;
  JudgeTrace* trace_;
  int32_t first_, count_;
  JudgeSpans spans_{};
  double edgeThr_ = 0;
  // For specThr_ and remThr_, 0 means that the night gave no level.
  float specThr_ = 0, remThr_ = 0, sampleMean_ = 0;
  int32_t samples_ = 0;
};

}  // namespace

// hypno and trace may each be null. When there is nothing to judge, it returns before writing to
// either, so a trace used before keeps its old contents.
void JudgeNightStages(AUTOSTAGEINFO& info, Hypno* hypno, JudgeTrace* trace) {
  if (info.epochResults.empty()) return;
  Night night(info, trace);
  if (night.Empty()) return;
  night.Run(hypno);
}

}  // namespace stagewise
