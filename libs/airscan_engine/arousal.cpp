// EEG arousals over the whole night: EEG spectral shares and frequencies against slowly moving
// baselines, the chin EMG against its baseline, the heart-rate rise, and the stage of every
// second, then a scoring pass that opens, follows and closes candidates.
#include <algorithm>
#include <vector>

#include "libs/airscan_engine/detect.h"
#include "sleepchart.h"

namespace airscan {

namespace {

// Sleep onset and offset epochs and the stage of every second.
struct Stages {
  int64_t onset = 0, offset = 0;
  std::vector<uint16_t> second;
};

Stages ReadStages(const RespEngineState& s, HypnoPort* hypno) {
  Stages st;
  const int64_t e = std::max(s.epochCount, 0), t = std::max(s.epochTime, 0);
  if (hypno) {
    st.onset = hypno->StageReport(1, HYPREPORT_SLEEPONSET);
    st.offset = hypno->StageReport(0, HYPREPORT_SLEEPOFFSET);
  }
  if (st.onset >= st.offset) st.onset = 0, st.offset = e - 1;
  st.second.assign(s.secondBlock.size(), 0);
  if (hypno)
    for (int64_t epoch = 0; epoch < e; ++epoch) {
      const uint16_t stage = uint16_t(hypno->StageInfo(int32_t(epoch)) & 0xFFFF);
      for (int64_t k = epoch * t; k < (epoch + 1) * t && k < int64_t(st.second.size()); ++k) st.second[size_t(k)] = stage;
    }
  return st;
}

// The EMG rise bit 0x08 of SecondFlags: above 1.5 times the mean of the last 30 values. Each
// second in turn, so that the pass of the spectral bases can mark it too.
class EmgRise {
 public:
  explicit EmgRise(const RespEngineState& s) {
    const RespAnalyChannel* c = s.ChannelOf(ROLE_EMG);
    // Without a calibration the 100-unit threshold has no A/D value: no rise is marked.
    if (!c || c->calEU == 0 || c->calVU == 0) return;
    on_ = true;
    threshold_ = int64_t(c->calVU) * 100 / c->calEU;
  }
  void Step(std::vector<RespSecondRecord>& rec, size_t i) {
    if (!on_) return;
    const int32_t x = rec[i].emgPP;
    if (x >= 2) {
      sum_ += int64_t(x) - ring_[next_];
      ring_[next_] = x;
      next_ = (next_ + 1) % 30;
      if (filled_ < 30) ++filled_;
      if (filled_ == 30 && !open_) threshold_ = sum_ * 150 / (30 * 100);
    }
    if (!open_ && x > threshold_) {
      open_ = true, from_ = i;
      rec[i].secondFlags = uint16_t(rec[i].secondFlags | 0x08);
    } else if (open_ && x < threshold_) {
      for (size_t k = from_; k < i; ++k) rec[k].secondFlags = uint16_t(rec[k].secondFlags | 0x08);
      open_ = false;
    }
  }

 private:
  bool on_ = false, open_ = false;
  int64_t threshold_ = 0, sum_ = 0;
  int32_t ring_[30] = {};
  int32_t next_ = 0, filled_ = 0;
  size_t from_ = 0;
};

float Avg(float a, float b) { return (a + b) / 2.0f; }

// The per-second values that a detection clears before it sets them again, and the second's
// stage.
void ResetSecond(RespSecondRecord& r, uint16_t stage) {
  r.arousalWord = 0, r.stage = stage, r.arousalScore = 0;
  r.hrSmooth = r.hrBefore = r.hrAhead = r.hrRise = 0;
  for (int b : {TOTAL_BASE, EDGE_HOLD, FREQ_HOLD, ALPHA_SHARE, ALPHA_SMOOTH, ALPHA_BASE, THETA_SHARE, THETA_SMOOTH,
                THETA_BASE, SWS_BASE, EMG_BASE})
    r.arousalBases[b] = 0.0f;
}

// Value i of the centred moving mean of M values of get (M below 3: get(i)); the first M / 2
// are get(i) themselves, the last M / 2 are 0.
template <class Get>
double SmoothAt(size_t i, size_t n, int32_t m, Get get) {
  if (m < 3) return get(i);
  const size_t h = size_t(m / 2);
  if (i < h) return get(i);
  if (i + h >= n) return 0.0;
  double sum = 0.0;
  for (size_t k = i - h; k < i - h + size_t(m); ++k) sum += get(std::min(k, n - 1));
  return sum / double(m);
}

// The spectral bases of every second, each second reset first (with its stage). The records
// are large and the night long: each pass reads every record once, and what a step needs of
// the seconds ahead of it (the centred means of the shares and of the heart rate) is taken from
// small arrays of those values alone.
void Spectral(RespEngineState& s, const std::vector<uint16_t>& stage, EmgRise& rise, int64_t from, int64_t to) {
  std::vector<RespSecondRecord>& rec = s.secondBlock;
  const RespAutoCondition& k = s.cond;
  const size_t n = rec.size();
  const int32_t N = std::max(k.fftBaseLongCount, 1);
  std::vector<float> alphaShare(n, 0.0f), thetaShare(n, 0.0f);
  std::vector<int32_t> heartRate(n, 0);
  std::vector<double> weight(static_cast<size_t>(N));
  for (int32_t w = 0; w < N; ++w) weight[size_t(w)] = 0.9 + 0.2 * double(w) / double(N);
  // The weighted mean of the N seconds before i, the oldest weighted 0.9.
  auto weighted = [&](size_t i, auto get) {
    double b = 0.0;
    for (int32_t w = 0; w < N; ++w) b += weight[size_t(w)] * get(i - size_t(N) + size_t(w)) / double(N);
    return b;
  };
  auto total = [&](size_t i) { return double(Avg(rec[i].fftTotal[0], rec[i].fftTotal[1])); };
  // The holds exist in the analysed range only (0 before it): the edge and frequency bases of its
  // first N seconds are the holds themselves, as at the recording's start, rather than means
  // over the zeros before sleep onset, which would put the edge base below 0 Hz and set the
  // edge bits on every second after the onset.
  const size_t holdsFrom = size_t(std::max<int64_t>(from, 0)) + size_t(N);

  // First pass: everything that looks back only.
  float alpha = 0.0f, theta = 0.0f, edge = 0.0f, freq = 0.0f;
  if (from < to) {
    edge = Avg(rec[size_t(from)].fftEdge[0], rec[size_t(from)].fftEdge[1]);
    freq = Avg(rec[size_t(from)].fftFreq[0], rec[size_t(from)].fftFreq[1]);
  }
  double emgSum = 0.0;
  for (size_t i = 0; i < n; ++i) {
    RespSecondRecord& r = rec[i];
    rise.Step(rec, i);
    ResetSecond(r, stage[i]);
    if (int64_t(i) >= from && int64_t(i) < to) {
      // 1. Shares, last valid value held.
      if (r.fftTotal[0] > 0.0f && r.fftTotal[1] > 0.0f) {
        const float a = (r.fftAlpha[0] / r.fftTotal[0] + r.fftAlpha[1] / r.fftTotal[1]) * 50.0f;
        const float t = (r.fftTheta[0] / r.fftTotal[0] + r.fftTheta[1] / r.fftTotal[1]) * 50.0f;
        if (a >= 0.0f && a <= 100.0f) alpha = a;
        if (t >= 0.0f && t <= 100.0f) theta = t;
      }
      r.arousalBases[ALPHA_SHARE] = alphaShare[i] = alpha;
      r.arousalBases[THETA_SHARE] = thetaShare[i] = theta;
      // 3. Holds.
      const float e = Avg(r.fftEdge[0], r.fftEdge[1]), f = Avg(r.fftFreq[0], r.fftFreq[1]);
      if (r.fftEdge[0] > 0.0f && r.fftEdge[1] > 0.0f && e >= 10.0f && e < 45.0f) edge = e;
      if (r.fftFreq[0] > 0.0f && r.fftFreq[1] > 0.0f && f >= 7.0f && f < 45.0f) freq = f;
      r.arousalBases[EDGE_HOLD] = edge;
      r.arousalBases[FREQ_HOLD] = freq;
    }
    // 4-6. Weighted means of the N seconds before.
    if (i < size_t(N)) {
      r.arousalBases[EDGE_BASE] = r.arousalBases[EDGE_HOLD];
      r.arousalBases[FREQ_BASE] = r.arousalBases[FREQ_HOLD];
      r.arousalBases[TOTAL_BASE] = float(total(i));
    } else {
      if (i < holdsFrom) {
        r.arousalBases[EDGE_BASE] = r.arousalBases[EDGE_HOLD];
        r.arousalBases[FREQ_BASE] = r.arousalBases[FREQ_HOLD];
        r.arousalBases[TOTAL_BASE] = float(weighted(i, total));
      } else {
        // The three means side by side, each summed in its own order.
        double b = 0.0, f = 0.0, w = 0.0;
        for (int32_t v = 0; v < N; ++v) {
          const size_t j = i - size_t(N) + size_t(v);
          b += weight[size_t(v)] * double(rec[j].arousalBases[EDGE_HOLD]) / double(N);
          f += weight[size_t(v)] * double(rec[j].arousalBases[FREQ_HOLD]) / double(N);
          w += weight[size_t(v)] * total(j) / double(N);
        }
        r.arousalBases[EDGE_BASE] = float(b + (b - 20.0) * 0.3);
        r.arousalBases[FREQ_BASE] = float(f + 1.0);
        r.arousalBases[TOTAL_BASE] = float(w);
      }
    }
    // 7. EMG base: the mean of the last N values up to this one.
    emgSum += double(r.emgMean);
    if (i >= size_t(N)) emgSum -= double(rec[i - size_t(N)].emgMean);
    r.arousalBases[EMG_BASE] = i < size_t(N) ? 0.0f : float(emgSum / double(N));
    heartRate[i] = r.heartRate;
  }

  // 8. The heart rate smoothed.
  const int32_t hm = k.arousalHRMAveCount;
  std::vector<int32_t> hr(n, 0);
  if (hm < 3) {
    hr = heartRate;
  } else {
    const size_t h = size_t(hm / 2);
    for (size_t i = 0; i < std::min(h, n); ++i) hr[i] = heartRate[i];
    for (size_t i = h; i + h < n; ++i) {
      int64_t sum = 0;
      for (size_t j = i - h; j < i - h + size_t(hm); ++j) sum += heartRate[std::min(j, n - 1)];
      hr[i] = int32_t(sum / hm);
    }
  }
  std::vector<int32_t>().swap(heartRate);

  // Second pass.
  // The shares exist in the analysed range only: a window that reaches over its ends repeats
  // the range's first or last share rather than taking the zeros outside it.
  const int32_t m = k.arousalEEGMAveCount;
  auto inRange = [&](size_t i) {
    return from < to ? size_t(std::clamp<int64_t>(int64_t(i), from, to - 1)) : i;
  };
  const int64_t c = std::max(k.arousalHRCheckCount, 1);
  int64_t before = 0;
  double alphaSum = 0.0, thetaSum = 0.0, swsSum = 0.0, partAlpha = 0.0, partTheta = 0.0;
  double totalMean = 0.0, edgeMean = 0.0, alphaMean = 0.0, thetaMean = 0.0;
  for (size_t i = 0; i < n; ++i) {
    RespSecondRecord& r = rec[i];
    // 2. Smoothed shares.
    r.arousalBases[ALPHA_SMOOTH] = float(SmoothAt(i, n, m, [&](size_t j) { return double(alphaShare[inRange(j)]); }));
    r.arousalBases[THETA_SMOOTH] = float(SmoothAt(i, n, m, [&](size_t j) { return double(thetaShare[inRange(j)]); }));
    // 9. Heart rate: the mean of the 2C seconds before, the largest of the C ahead.
    r.hrSmooth = hr[i];
    if (int64_t(i) >= 2 * c) {
      r.hrBefore = int32_t(before / (2 * c));
      before -= hr[i - size_t(2 * c)];
    }
    before += hr[i];
    if (int64_t(i) < int64_t(n) - c) {
      int32_t best = hr[i];
      for (int64_t j = 1; j < c; ++j) best = std::max(best, hr[i + size_t(j)]);
      r.hrAhead = best;
    }
    // 10-11. Long baselines of the alpha and theta shares, the slow-wave base.
    alphaSum += double(r.arousalBases[ALPHA_SMOOTH]);
    thetaSum += double(r.arousalBases[THETA_SMOOTH]);
    if (int64_t(i) >= from) partAlpha += double(r.arousalBases[ALPHA_SMOOTH]), partTheta += double(r.arousalBases[THETA_SMOOTH]);
    swsSum += double(r.fftSws[0]) + double(r.fftSws[1]);
    if (i >= size_t(N)) {
      const RespSecondRecord& old = rec[i - size_t(N)];
      alphaSum -= double(old.arousalBases[ALPHA_SMOOTH]);
      thetaSum -= double(old.arousalBases[THETA_SMOOTH]);
      swsSum -= double(old.fftSws[0]) + double(old.fftSws[1]);
    }
    if (i >= size_t(N)) {
      // The shares too exist in the range only: its first N seconds take the mean of the range's
      // seconds so far, not one diluted by the zeros before it.
      const bool rangeStart = i < holdsFrom && int64_t(i) >= from;
      const double count = rangeStart ? double(int64_t(i) - from + 1) : double(N);
      const double alphaPart = rangeStart ? partAlpha : alphaSum;
      const double thetaPart = rangeStart ? partTheta : thetaSum;
      if (int64_t(i) < int64_t(n) - N / 4) {
        const double ma = alphaPart / count;
        double base = ma + (ma - 40.0) * 0.12;
        if (r.stage == HYPSTAGE_WAKE) base += 3.0;
        if (r.stage == HYPSTAGE_MT) base += 10.0;
        r.arousalBases[ALPHA_BASE] = float(base);
      }
      r.arousalBases[SWS_BASE] = float(swsSum / double(N));
      const double mt = thetaPart / count;
      r.arousalBases[THETA_BASE] = float(mt - (mt - 40.0) * 0.1);
    }
    // 12. Means over the range (the debug window shows them).
    if (int64_t(i) >= from && int64_t(i) < to) {
      totalMean += total(i);
      edgeMean += double(r.arousalBases[EDGE_HOLD]);
      alphaMean += double(r.arousalBases[ALPHA_SMOOTH]);
      thetaMean += double(r.arousalBases[THETA_SMOOTH]);
    }
  }
  const double length = from < to ? double(to - from) + 1.0 : 1.0;
  if (from < to) totalMean /= length, edgeMean /= length, alphaMean /= length, thetaMean /= length;
  s.arousalBaseline[0] = float(totalMean);
  s.arousalBaseline[1] = float(edgeMean);
  s.arousalBaseline[2] = float(alphaMean);
  s.arousalBaseline[3] = float(thetaMean);
}

}  // namespace

namespace {

// The stage classes whose seconds are held to their own stable sleep: N1, N2, N3 (S3 and S4
// together) and REM; -1 for wake, movement and unscored seconds, where no arousal is scored.
int32_t StageClass(uint16_t stage) {
  switch (stage) {
    case HYPSTAGE_S1: return 0;
    case HYPSTAGE_S2: return 1;
    case HYPSTAGE_S3: case HYPSTAGE_S4: return 2;
    case HYPSTAGE_REM: return 3;
    default: return -1;
  }
}

// The band amplitudes of the last kArousalBaseSeconds stable seconds of one stage class.
class StageBase {
 public:
  void Push(const double (&v)[3]) {
    for (int b = 0; b < 3; ++b) {
      sum_[b] += v[b] - ring_[next_][b];
      ring_[next_][b] = v[b];
    }
    next_ = (next_ + 1) % kArousalBaseSeconds;
    if (count_ < kArousalBaseSeconds) ++count_;
  }
  bool Ready() const { return count_ >= kArousalStableSeconds; }
  double Mean(int b) const { return count_ ? sum_[b] / count_ : 0.0; }

 private:
  double ring_[kArousalBaseSeconds][3] = {};
  double sum_[3] = {};
  int32_t next_ = 0, count_ = 0;
};

}  // namespace

int32_t ArousalScorePass(RespEngineState& s, RespPort& resp, int64_t from, int64_t to, int64_t lastSecond) {
  std::vector<RespSecondRecord>& rec = s.secondBlock;
  const RespAutoCondition& k = s.cond;
  const int64_t n = std::min<int64_t>(int64_t(rec.size()), lastSecond + 1);
  const int64_t minDur = std::max<int32_t>(k.arousalMinDur, 1);
  StageBase base[4];
  int32_t written = 0, stable = 0, gap = 0, cls = -1;
  bool open = false, chin = false;
  int64_t start = 0, last = 0;
  int32_t hrBase = 0, hrMax = 0;
  int32_t counted = 0;
  double rise[3] = {};  // the sums of each band's ratio to its baseline over the candidate's shifted seconds
  // Closes the open candidate: true when it was written as an arousal.
  auto close = [&]() {
    open = false;
    const int64_t d = last - start + 1;
    if (d < minDur || (k.arousalMaxDur > 0 && d > k.arousalMaxDur)) return false;
    // Over its shifted seconds the shift must be clear of the stage's own variation.
    const double shifted = double(counted);
    if (rise[0] < kArousalAlphaShift * shifted && rise[1] < kArousalBetaShift * shifted && rise[2] < kArousalThetaShift * shifted)
      return false;
    // In REM the EEG shift counts only with the chin EMG rising with it.
    if (cls == 3 && !chin) return false;
    if (k.arousalHRLevel != 0 && hrBase > 0) {
      rec[size_t(last)].hrRise = int32_t((int64_t(hrMax) - hrBase) * 100 / hrBase);
      if (rec[size_t(last)].hrRise < k.arousalHRLevel) return false;
    }
    resp.SetArousalContData(20, int32_t(start * 20), int32_t((last + 1) * 20 - 1), 0x100);
    ++written;
    return true;
  };
  for (int64_t sec = 0; sec < n; ++sec) {
    RespSecondRecord& r = rec[size_t(sec)];
    const int32_t c = sec >= from && sec < to ? StageClass(r.stage) : -1;
    // Each band as a share of the EEG's whole amplitude (FFTFilterMin-FFTFilterMax): a shift of
    // frequency, not of loudness (the slow activity that deepens sleep before an arousal is
    // louder in every band through the spectrum's skirts, and is no arousal).
    const double total = (double(r.fftTotal[0]) + r.fftTotal[1]) / 2;
    const double v[3] = {total > 0 ? (double(r.fftAlpha[0]) + r.fftAlpha[1]) / 2 / total : 0.0,
                         total > 0 ? (double(r.fftBeta[0]) + r.fftBeta[1]) / 2 / total : 0.0,
                         total > 0 ? (double(r.fftTheta[0]) + r.fftTheta[1]) / 2 / total : 0.0};
    uint16_t word = 0;
    double ratio[3] = {};
    if (c >= 0 && base[c].Ready())
      for (int b = 0; b < 3; ++b) {
        const double m = base[c].Mean(b);
        ratio[b] = m > 0 ? v[b] / m : 0.0;
        if (ratio[b] >= kArousalSecondShift) word |= uint16_t(1 << b);
      }
    if (r.secondFlags & 0x08) word |= 0x0008;
    const bool shifted = (word & 0x0007) != 0;
    // Once open, a shift goes on while a band stays at kArousalHoldShift of its baseline.
    const bool held = ratio[0] >= kArousalHoldShift || ratio[1] >= kArousalHoldShift || ratio[2] >= kArousalHoldShift;
    if (open) {
      bool ended = false, arousal = false;
      if (c < 0 && k.aCorrectArousalSw) {
        open = false, ended = true;  // reached wake or movement: dropped
      } else if (held && c == cls) {
        last = sec, gap = 0;
        for (int b = 0; b < 3; ++b) rise[b] += ratio[b];
        ++counted;
        chin = chin || (word & 0x0008);
        hrMax = std::max(hrMax, int32_t(r.hrAhead));
      } else if (++gap > kArousalGapSeconds || c != cls) {
        arousal = close(), ended = true;
      }
      // After an arousal sleep is stable again from the seconds that followed it; a shift too
      // short to be one leaves the sleep before it stable, its seconds counted in.
      if (ended) stable = arousal ? int32_t(sec - last) - 1 : c >= 0 ? stable + int32_t(sec - start) : 0;
      if (ended && c >= 0 && !shifted && !arousal) ++stable;
    } else if (c >= 0 && shifted && stable >= kArousalStableSeconds) {
      // An abrupt shift after stable sleep of its own stage.
      open = true, start = last = sec, gap = 0, cls = c;
      for (int b = 0; b < 3; ++b) rise[b] = ratio[b];
      counted = 1;
      chin = (word & 0x0008) != 0;
      hrBase = r.hrBefore, hrMax = r.hrAhead;
    } else if (c >= 0) {
      ++stable;
      if (!shifted) word |= 0x0100, base[c].Push(v);
    } else {
      stable = 0;
    }
    r.arousalWord = word;
    r.arousalScore = std::min(stable, 15);
  }
  if (open) close();
  return written;
}

int32_t RespDetectArousals(RespEngineState& s, RespPort& resp, HypnoPort* hypno, int32_t pointsPerSecond) {
  (void)pointsPerSecond;  // the positions are always handed over at 20 points per second
  std::vector<RespSecondRecord>& rec = s.secondBlock;
  if (rec.empty()) return 0;
  const RespAutoCondition& k = s.cond;
  const int64_t t = std::max(s.epochTime, 0);
  // 1-2. Range and stages.
  const Stages st = ReadStages(s, hypno);
  const int64_t from = std::max<int64_t>(st.onset * t, k.fftBaseCount);
  const int64_t to = std::min<int64_t>(st.offset * t, int64_t(rec.size()));
  // 3. EMG rise, marked in the pass below.
  EmgRise rise(s);
  // 4-5. Reset, and the spectral bits.
  if (k.fftArousalSw > 0) {
    Spectral(s, st.second, rise, std::max<int64_t>(from, 0), std::max<int64_t>(to, 0));
  } else {
    for (size_t i = 0; i < rec.size(); ++i) rise.Step(rec, i), ResetSecond(rec[i], st.second[i]);
  }
  // 6. The scoring pass over the range, up to and including the second E x T.
  ArousalScorePass(s, resp, std::max<int64_t>(from, 0), std::max<int64_t>(to, 0), int64_t(std::max(s.epochCount, 0)) * t);
  return 0;
}

}  // namespace airscan
