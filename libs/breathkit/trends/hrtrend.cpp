// The heart rate of an HR slot (an adaptive threshold from block statistics, and a beat
// detector over it) and the respiratory effort of a Resp Correlate slot (its two partner
// channels compared point by point).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "platform/movable.h"
#include "libs/breathkit/record/record.h"
#include "trendwork.h"

namespace breathkit {
namespace {

std::unordered_map<const RESPINFO*, HeartRateDetector>& Detectors() {
  static std::unordered_map<const RESPINFO*, HeartRateDetector> detectors;
  return detectors;
}

// The window of beat rates (x 100) taken at the current heart rate; a rate outside it is a
// missed or an extra beat.
struct RateWindow {
  int32_t below, from, to;
};
constexpr RateWindow kRateWindows[] = {
    {4500, 3000, 8000}, {7000, 4000, 11000}, {9000, 4500, 13000}, {10500, 5000, 14000}, {12000, 6000, 16000},
    {INT32_MAX, 6500, 18000},
};

bool RateTaken(int32_t heartRate, int64_t h) {
  if (heartRate <= 0) return h > 0;
  for (const RateWindow& w : kRateWindows)
    if (heartRate < w.below) return h >= w.from && h <= w.to;
  return false;
}

// One block statistic per block length of samples; the threshold and baseline from the
// entries of the ring whose excursion is not an outlier.
void BlockStatistics(HeartRateDetector& d, const int16_t* x, int32_t count) {
  for (int32_t j = 0; j < count; ++j) {
    const int32_t s = x[j];
    if (d.blockCount == 0) {
      d.blockMin = d.blockMax = s;
    } else {
      d.blockMin = std::min(d.blockMin, s);
      d.blockMax = std::max(d.blockMax, s);
    }
    d.blockSum += s;
    ++d.blockCount;
  }
  if (d.blockCount < d.blockLength) return;
  const int32_t mean = int32_t(d.blockSum / d.blockCount);
  int32_t* e = d.ring[d.ringPos];
  e[0] = d.blockMax - d.blockMin;
  e[1] = mean;
  e[2] = d.blockMin;
  e[3] = d.blockMax;
  d.blockCount = 0;
  d.blockSum = 0;
  d.ringPos = (d.ringPos + 1) % d.ringSize;
  d.ringFilled = std::min(d.ringFilled + 1, d.ringSize);
  if (d.ringFilled < 2) return;
  int64_t sum = 0;
  for (int i = 0; i < d.ringFilled; ++i) sum += d.ring[i][3] - d.ring[i][1];
  const int64_t m = sum / d.ringFilled;
  int64_t v = 0;
  for (int i = 0; i < d.ringFilled; ++i) {
    const int64_t a = d.ring[i][3] - d.ring[i][1];
    v += (a - m) * (a - m);
  }
  v /= d.ringFilled;
  const int64_t dev = v > 0 ? int64_t(std::sqrt(double(v))) : 0;
  int64_t taken = 0, takenSum = 0, meanSum = 0;
  for (int i = 0; i < d.ringFilled; ++i) {
    const int64_t a = d.ring[i][3] - d.ring[i][1];
    if (a < m - dev || a > m + dev) continue;
    ++taken;
    takenSum += a;
    meanSum += d.ring[i][1];
  }
  if (taken == 0) return;
  d.threshold = int32_t(std::max<int64_t>(takenSum / taken * 60 / 100, 8));
  d.baseline = int32_t(meanSum / taken);
}

void DetectBeats(HeartRateDetector& d, const int16_t* x, int32_t count, int32_t waveRate) {
  if (d.threshold < 0) {
    d.heartRate = 0;
    return;
  }
  const int64_t widest = int64_t(waveRate) * 50 / 1000;
  for (int32_t j = 0; j < count; ++j) {
    const int32_t s = x[j];
    const int64_t t = d.clock + j;
    const int64_t since = d.lastBeat > 0 ? t - d.lastBeat : 0;
    switch (d.state) {
      case 0:
        if (s >= d.threshold + d.baseline) {
          d.peakValue = s;
          d.peakTime = d.riseTime = t;
          d.state = 1;
        }
        break;
      case 1:
        if (s > d.peakValue) {
          d.peakValue = s;
          d.peakTime = t;
        } else if (int64_t(d.peakValue) - s <= d.threshold) {
          if (since >= d.longest) {
            d.state = 3;
            d.lastBeat = t;
          }
        } else if (t - d.riseTime > widest) {
          d.lastBeat = 0;  // too wide for a beat
          d.state = 2;
        } else if (d.lastBeat <= 0) {
          d.lastBeat = d.peakTime;
          d.state = 2;
        } else {
          const int64_t interval = d.peakTime - d.lastBeat;
          if (interval > 0 && interval >= d.shortest && interval <= d.longest) {
            const int64_t h = int64_t(waveRate) * 6000 / interval;
            if (RateTaken(d.heartRate, h)) d.heartRate = int32_t(std::min<int64_t>(h, INT32_MAX));
          }
          d.lastBeat = d.peakTime;
          d.state = 2;
        }
        break;
      case 2:
        if (t >= d.lastBeat) d.state = 3;
        break;
      default:
        if (s < d.threshold / 2 + d.baseline) d.state = 0;
        break;
    }
  }
  d.clock += count;
}

// The amplitude below which a partner channel counts as flat: a tenth of its WAVEEXTRA as a
// digital value, at least 2.
double FlatLevel(const RespTrendSource& c) {
  if (c.physSpan <= 0) return 2.0;
  const int64_t t = c.waveExtra >= 100000 ? int64_t(c.waveExtra / 10) * c.digSpan / (100 * int64_t(c.physSpan))
                                          : int64_t(c.waveExtra) * c.digSpan / (1000 * int64_t(c.physSpan));
  return std::max(double(t) * 0.1, 2.0);
}

double Scale(const RespTrendSource& c) { return c.digSpan != 0 ? double(c.physSpan) / double(c.digSpan) : 0.0; }

}  // namespace

Effort Compare(const int16_t* s1, const int16_t* s2, int32_t n, double k1, double k2) {
  Effort e;
  double mx = 0, my = 0;
  for (int32_t j = 0; j < n; ++j) {
    e.a1 += std::abs(s1[j]);
    e.a2 += std::abs(s2[j]);
    e.sum += double(s1[j]) + double(s2[j]);
    mx += s1[j] * k1;
    my += s2[j] * k2;
  }
  e.a1 /= n;
  e.a2 /= n;
  e.sum /= n;
  mx /= n;
  my /= n;
  double sxx = 0, syy = 0, sxy = 0;
  for (int32_t j = 0; j < n; ++j) {
    const double dx = s1[j] * k1 - mx, dy = s2[j] * k2 - my;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }
  if (n < 2) return e;
  if (sxx > 0) e.b = sxy / sxx;
  if (sxx > 0 && syy > 0) e.r = (sxy / (n - 1)) / (std::sqrt(sxx / (n - 1)) * std::sqrt(syy / (n - 1)));
  return e;
}

HeartRateDetector& DetectorOf(const RESPINFO& r) { return Detectors()[&r]; }
void ForgetDetector(const RESPINFO& r) { Detectors().erase(&r); }

void RunHeartRate(HeartRateDetector& d, const int16_t* samples, int32_t count, int32_t waveRate) {
  if (!d.on) return;
  BlockStatistics(d, samples, count);
  DetectBeats(d, samples, count, waveRate);
}

}  // namespace breathkit

using namespace breathkit;

extern "C" {

void WINAPI BRKITInitHRTrendCondition(HRESPINFO h, int32_t, int32_t rate, int32_t, int32_t shortestMs, int32_t longestMs,
                                      int32_t, int32_t) {
  RESPINFO* r = Lock(h);
  if (!r) return;
  HeartRateDetector& d = DetectorOf(*r);
  d = HeartRateDetector{};
  // Without a rate there are no blocks to measure: the detector stays off and the points 0.
  if (rate <= 0) return;
  d.on = true;
  d.rate = rate;
  d.blockLength = int32_t(std::min<int64_t>(int64_t(rate) * 2, INT32_MAX));
  d.shortest = int32_t(std::clamp<int64_t>(int64_t(rate) * shortestMs / 1000, INT32_MIN, INT32_MAX));
  d.longest = int32_t(std::clamp<int64_t>(int64_t(rate) * longestMs / 1000, INT32_MIN, INT32_MAX));
}

int32_t WINAPI BRKITSetTrendRespEffortData(HRESPINFO h, int32_t slot, int32_t source, const int16_t* samples,
                                           int32_t count) {
  RESPINFO* r = Lock(h);
  RespTrendSlot* s = r ? TrendSlotOf(*r, slot) : nullptr;
  if (!s || !samples || count <= 0 || s->mode != RESPTRACE_RESPCORRELATE || s->channel0 < 0) return 0;
  if (source != 0 && source != 1) return 0;
  const int32_t channel = source == 0 ? s->channel1 : s->channel2;
  HRESPBLOCK work = source == 0 ? s->work1 : s->work2;
  int32_t& fill = source == 0 ? s->workFill1 : s->workFill2;
  const int32_t capacity = source == 0 ? s->workCapacity1 : s->workCapacity2;
  const RespTrendSource& partner = s->sources[source + 1];
  if (channel < 0 || !work) return 0;
  plat::MovableLockGuard<int16_t> block(work);
  if (!block) return 0;
  // The copy stops at the work block's end whatever a page claims.
  const int64_t room = std::min<int64_t>(capacity, int64_t(plat::MovableSize(work)) / 2);
  const int32_t main = s->sources[0].waveRate;
  int32_t step = main > 0 ? partner.waveRate / main : 1;
  if (step <= 0) step = 1;
  int64_t copied = 0;
  for (int64_t j = 0; j < count && copied < room; j += step) block.get()[copied++] = samples[j];
  fill = int32_t(copied);
  return fill;
}

int32_t WINAPI BRKITMakeTrendDivDataEx(HRESPINFO h, int32_t slot, int32_t startSecond) {
  TrendPage page(h, slot, startSecond);
  if (!page) return 0;
  RespTrendSlot* s = page.slot;
  const int32_t room = page.room;
  int16_t* points = static_cast<int16_t*>(page.block);
  if (s->mode != RESPTRACE_RESPCORRELATE || s->channel1 < 0 || s->channel2 < 0 || !s->work1 || !s->work2) return 1;
  plat::MovableLockGuard<int16_t> w1(s->work1), w2(s->work2);
  if (!w1 || !w2) return 1;
  const int64_t n = int64_t(s->sources[0].waveRate) * s->divTime / 1000;
  if (n <= 0) return 1;
  // Only samples both partners hold make points.
  const int64_t held = std::min<int64_t>(
      {s->workFill1, s->workFill2, int64_t(plat::MovableSize(s->work1)) / 2, int64_t(plat::MovableSize(s->work2)) / 2});
  const int64_t pointsHeld = held / n;
  const double k1 = Scale(s->sources[1]), k2 = Scale(s->sources[2]);
  const double flat1 = FlatLevel(s->sources[1]), flat2 = FlatLevel(s->sources[2]);
  const RespTrendSource& main = s->sources[0];
  for (int64_t j = 0; j < pointsHeld && s->pointsInUse < room; ++j) {
    const Effort e = Compare(w1.get() + j * n, w2.get() + j * n, int32_t(n), k1, k2);
    int16_t& point = points[s->pointsInUse];
    switch (s->analyType) {
      case 0:
        point = main.physSpan != 0 ? int16_t(std::clamp(e.sum * main.digSpan / main.physSpan, -32767.0, 32767.0)) : 0;
        break;
      case 1:
        if (!(e.a1 > flat1 && e.a2 > flat2) || e.b <= -20.0)
          point = 0;
        else if (e.b > 1.0)
          point = -1000;
        else
          point = Saturate16((e.r > 0 && e.b > 0 ? -1.0 : 1.0) * e.r * e.b * 1000.0);
        break;
      case 2: point = Saturate16(e.b * 1000.0); break;
      case 3: point = Saturate16(e.r * 1000.0); break;
      default: break;  // the point keeps its content
    }
    ++s->pointsInUse;
  }
  return 1;
}

}  // extern "C"
