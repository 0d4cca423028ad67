/*
 * Finds slow waves in a page of A/D samples and turns them into judgements, amplitudes and text.
 * MeasLimitsOf converts the settings into sample counts and A/D steps for DetectSlowWaves;
 * JudgeSlowWaves then has to run before SlowWaveText, which prints its judgements and percentage.
 * The waves travel in one vector where absorbed entries stay with Status 0, so the later steps
 * skip them. The scale, magnification and label functions serve the display and do not depend on
 * the detection.
 */
#include "plugins/stagewise/views/slowwave.h"

#include <algorithm>
#include <cmath>

#include "platform/textfmt.h"

namespace stagewise {

namespace {

using plat::fmt::Format;
using plat::fmt::Ties;

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Entry k belongs to command 1200 + k, so the order and the count of 17 are tied to the command
// ids.
constexpr int32_t kMag[17][2] = {{1, 5}, {1, 4}, {1, 3}, {1, 2}, {2, 3}, {1, 1}, {3, 2}, {2, 1}, {5, 2},
                                 {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}};

}  // namespace

bool MeasLimitsOf(const MeasWndSettings& m, int32_t rate, int32_t calEU, int32_t calVU, MeasLimits* out) {
  if (rate <= 0 || calEU == 0 || calVU == 0 || m.LowFreq <= 0 || m.HighFreq <= 0) return false;
  MeasLimits l{};
  // The product is formed in 64 bits and divided last, so a calibration ratio below 1 is not lost.
  // The floor of 2 keeps a hysteresis band when the level converts to 0.
  l.h = std::max(Clamp32(int64_t{m.LowLevel} * calVU / calEU), 2);
  // The frequencies are in thousandths of a hertz: at 200 Hz a HighFreq of 2500 gives 80 samples
  // and a LowFreq of 500 gives 400.
  l.Dmin = Clamp32(int64_t{rate} * 1000 / m.HighFreq);
  l.Dmax = Clamp32(int64_t{rate} * 1000 / m.LowFreq);
  l.Amin = std::max(Clamp32(int64_t{m.DetectLevel} * calVU / calEU), 2);
  l.Amax = Clamp32(int64_t{m.DetectLevel} * 10 * calVU / calEU);
  // 16-bit samples can differ by 65,535 at most, so 100000 sets no upper limit.
  if (l.Amax == 0) l.Amax = 100000;
  l.Hmin = l.Dmin / 5;
  l.S = (3 * l.Dmin) / 2;
  *out = l;
  return true;
}

// Height, at the peak's position, of the line joining the two troughs. Troughs of -40 at 0 and 30
// at 200 with the peak at 100 give -40 + 70 * 100 / 200 = -5.
int32_t SlowWaveBaseline(const MEASWAVE& w) {
  const int64_t span = int64_t{w.NextPos} - w.PrevPos;
  if (span == 0) return w.PrevValue;
  return Clamp32(w.PrevValue + (int64_t{w.NextValue} - w.PrevValue) * (int64_t{w.PeakPos} - w.PrevPos) / span);
}

// Follows the signal in turns: a peak is settled once a sample falls more than h below it, a
// trough once one rises more than h above it or it has lasted too long. A settled trough that has
// a peak before it closes a candidate wave.
std::vector<MEASWAVE> DetectSlowWaves(const int16_t* x, int32_t n, const MeasLimits& lim) {
  std::vector<MEASWAVE> waves;
  if (!x || n <= 0) return waves;
  const int32_t h = lim.h;
  int32_t i = 0;
  int32_t peak = 0, peakPos = 0, trough = 0, troughPos = 0;
  bool peakSeen = false;
  enum { kPeak, kTrough } phase = kPeak;
  // Start: the first sample that leaves the hysteresis band.
  for (; i < n; ++i) {
    if (x[i] >= h) {
      peak = x[i], peakPos = i, phase = kPeak;
      break;
    }
    if (x[i] <= -h) {
      // A page that starts by falling has no peak yet; peakSeen stays false, so this first trough
      // closes no wave.
      trough = x[i], troughPos = i, phase = kTrough;
      break;
    }
  }
  if (i >= n) return waves;
  ++i;
  // Finds the leading trough by walking back from the peak, so on a flat trough the sample nearest
  // the peak is taken. The walk ends at a rise of more than h, or more than S samples past the
  // lowest point.
  const auto evaluate = [&]() {
    int32_t minV = x[peakPos], minPos = peakPos;
    for (int32_t j = peakPos - 1; j >= 0; --j) {
      if (x[j] < minV) minV = x[j], minPos = j;
      else if (x[j] > minV + h) break;
      if (minPos - j > lim.S) break;
    }
    const int64_t dur = int64_t{troughPos} - minPos;
    const int64_t amp = int64_t{peak} - std::min(minV, trough);
    if (dur < lim.Dmin || dur > lim.Dmax || amp < lim.Amin || amp > lim.Amax) return;
    if (peakPos - minPos < lim.Hmin || troughPos - peakPos < lim.Hmin) return;
    MEASWAVE w{};
    w.Status = 1, w.Judgement = 1;
    w.PeakPos = peakPos, w.PrevPos = minPos, w.NextPos = troughPos;
    w.PeakValue = peak, w.PrevValue = minV, w.NextValue = trough;
    waves.push_back(w);
  };
  while (i < n && static_cast<int32_t>(waves.size()) < kMeasWaves) {
    if (phase == kPeak) {
      for (; i < n; ++i) {
        if (x[i] > peak) peak = x[i], peakPos = i;
        else if (x[i] < peak - h) break;
      }
      if (i >= n) break;  // an unfinished wave is not evaluated
      trough = x[i], troughPos = i, peakSeen = true, phase = kTrough;
      ++i;
      continue;
    }
    bool cut = false;
    for (; i < n; ++i) {
      if (x[i] < trough) trough = x[i], troughPos = i;
      else if (x[i] > trough + h) break;
      else if (peakSeen && i - troughPos > lim.S) {
        // No lower sample and no rise above h for more than S samples: the wave ends at the trough
        // found so far.
        cut = true;
        break;
      }
    }
    if (i >= n) break;
    if (peakSeen) evaluate();
    if (cut) {
      // The rest of a long trough starts no wave.
      int32_t low = trough;
      for (; i < n; ++i) {
        if (x[i] < low) low = x[i];
        else if (x[i] > low + h) break;
      }
      if (i >= n) break;
    }
    peak = x[i], peakPos = i, peakSeen = true, phase = kPeak;
    ++i;
  }
  for (MEASWAVE& w : waves) w.Baseline = SlowWaveBaseline(w);
  // Two waves that share a trough standing high above the line of their outer troughs are one.
  for (size_t k = 0; k + 1 < waves.size(); ++k) {
    MEASWAVE& a = waves[k];
    MEASWAVE& b = waves[k + 1];
    if (!a.Status || a.NextPos != b.PrevPos || int64_t{b.NextPos} - a.PrevPos > lim.Dmax) continue;
    const int64_t span = int64_t{b.NextPos} - a.PrevPos;
    if (span == 0) continue;
    const int64_t L = a.PrevValue + (int64_t{b.NextValue} - a.PrevValue) * (int64_t{a.NextPos} - a.PrevPos) / span;
    // With troughs of -60, -10 and -60 and a first peak of 60 over a baseline of -35, the shared
    // trough stands 50 above the outer line. Half of 95 is 47, so the two waves merge.
    if (int64_t{a.NextValue} - L < (int64_t{a.PeakValue} - a.Baseline) / 2) continue;
    a.NextPos = b.NextPos, a.NextValue = b.NextValue;
    if (b.PeakValue > a.PeakValue) a.PeakPos = b.PeakPos, a.PeakValue = b.PeakValue;
    // The absorbed wave is skipped when its turn comes as a, so a merge joins two waves and never
    // a chain.
    a.Status = 2, b.Status = 0;
  }
  return waves;
}

bool SlowWaveCounts(const MEASWAVE& w, int32_t judgeType) {
  return w.Status != 0 && w.Excluded == 0 && w.Judgement != 0 && w.Judgement >= judgeType;
}

void JudgeSlowWaves(std::vector<MEASWAVE>& waves, const MeasWndSettings& m, int32_t calEU, int32_t calVU, int32_t n,
                    float* percent) {
  for (MEASWAVE& w : waves) {
    if (!w.Status) continue;
    // Computed again because a merge moves the end trough and may move the peak.
    w.Baseline = SlowWaveBaseline(w);
    w.Judgement = 1;
    if (calVU != 0 && (double(w.PeakValue) - w.Baseline) * calEU / calVU >= m.DetectLevel) w.Judgement = 2;
  }
  if (n <= 0 || !percent) return;
  int64_t sum = 0;
  for (const MEASWAVE& w : waves)
    if (SlowWaveCounts(w, m.JudgeType)) sum += int64_t{w.NextPos} - w.PrevPos;
  *percent = static_cast<float>(static_cast<double>(sum) * 100.0 / n);
}

double SlowWaveAmplitude(const MEASWAVE& w, int32_t judgeType, int32_t calEU, int32_t calVU) {
  if (calVU == 0) return 0;
  const double k = static_cast<double>(calEU) / calVU;
  if (judgeType == 1) return (double(w.PeakValue) - std::min(w.PrevValue, w.NextValue)) * k;
  if (judgeType == 2) return (double(w.PeakValue) - w.Baseline) * k;
  return 0;
}

bool MeasScaleOf(int32_t screenHeight, int32_t calSize, int32_t crtHeight, int32_t sensitivity, int32_t calEU,
                 int32_t calVU, int32_t mag1, int32_t mag2, int32_t monMag1, int32_t monMag2, MeasScale* out) {
  *out = MeasScale{0, 0};
  if (crtHeight == 0 || sensitivity == 0 || calVU == 0 || mag2 == 0 || monMag2 == 0) return false;
  out->Ky = (double(screenHeight) * calSize / (double(crtHeight) * 5)) * 1000.0 / sensitivity;
  out->Ka = double(calEU) / calVU * mag1 * monMag1 / (double(mag2) * monMag2);
  return true;
}

bool MeasMagnification(int32_t id, int32_t* num, int32_t* den) {
  if (id < 1200 || id > 1216) return false;
  *num = kMag[id - 1200][0], *den = kMag[id - 1200][1];
  return true;
}

// Compares the pair as it stands, without reducing it: 4/2 is not found although 2/1 is.
int32_t MeasMagnificationId(int32_t num, int32_t den) {
  for (int32_t k = 0; k < 17; ++k)
    if (kMag[k][0] == num && kMag[k][1] == den) return 1200 + k;
  return 0;
}

std::string SlowWaveText(const std::vector<MEASWAVE>& waves, const MeasWndSettings& m, int32_t rate, int32_t calEU,
                         int32_t calVU, float percent) {
  const auto F = [](const char* f, double v) { return Format(Ties::AwayFromZero, f, {v}); };
  const auto I = [](int64_t v) { return Format(Ties::AwayFromZero, "%i", {static_cast<long long>(v)}); };
  std::string t = "%TIME\t" + F("%3.1f", percent) + "\r\n";
  t += "No.\tStart(s)\tPeak(s)\tEnd(s)\tFreq(Hz)\tAmp(uV)\tJudge\tMerged\r\n";
  int32_t no = 0;
  for (const MEASWAVE& w : waves) {
    // Waves with Judgement 1 are listed under either judge type, even where %TIME leaves them out.
    // Skipped waves use up no number.
    if (!w.Status || w.Excluded || !w.Judgement) continue;
    const double secs = rate > 0 ? 1.0 / rate : 0;
    const double d = (double(w.NextPos) - w.PrevPos) * secs;
    t += I(++no) + "\t" + F("%2.2f", w.PrevPos * secs) + "\t" + F("%2.2f", w.PeakPos * secs) + "\t" +
         F("%2.2f", w.NextPos * secs) + "\t" + (d > 0 ? F("%2.2f", 1.0 / d) : std::string("0.00")) + "\t" +
         F("%3.1f", SlowWaveAmplitude(w, m.JudgeType, calEU, calVU)) + "\t" + I(w.Judgement) + "\t" +
         (w.Status == 2 ? "1" : "0") + "\r\n";
  }
  return t;
}

std::vector<MeasLabelPlace> PlaceMeasLabels(const std::vector<int32_t>& centre, const std::vector<int32_t>& width,
                                            int32_t lo, int32_t hi, int32_t gap) {
  std::vector<MeasLabelPlace> out;
  const size_t n = std::min(centre.size(), width.size());
  out.reserve(n);
  bool used[2] = {false, false};
  int64_t end[2] = {0, 0};  // the right edge of the last label on each line
  for (size_t i = 0; i < n; ++i) {
    const int32_t w = std::max<int32_t>(width[i], 0);
    // std::clamp needs a lower bound that is not above the upper one; a label wider than the
    // window therefore starts at lo.
    const int64_t top = std::max<int64_t>(int64_t(hi) - w, lo);
    const int64_t x = std::clamp<int64_t>(int64_t(centre[i]) - w / 2, lo, top);
    MeasLabelPlace p{static_cast<int32_t>(x), -1};
    for (int line = 0; line < 2 && p.line < 0; ++line)
      if (!used[line] || x >= end[line] + gap) p.line = line;
    // A label left out moves no edge and so blocks nothing after it.
    if (p.line >= 0) used[p.line] = true, end[p.line] = x + w;
    out.push_back(p);
  }
  return out;
}

}  // namespace stagewise
