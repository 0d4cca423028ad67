// The heart-rate detector of the ECG role: a level estimated from the last seconds' blocks, and
// a beat detector that takes a new rate only within a band around the current one.
#include <algorithm>

#include "libs/airscan_engine/calibration.h"
#include "libs/airscan_engine/engine.h"

namespace airscan {

// Keeps the ring between 1 and 20 blocks whatever the setting: 0 gives 1 and 50 gives 20. With a
// single slot the estimator never has the two blocks it needs to set a level.
int32_t HRRingSlots(const HrInfo& hr) { return std::clamp<int32_t>(hr.levelTableN, 1, 20); }

void HRReset(HRDetector& d, const HrInfo& hr, int32_t rate, int32_t& heartRate) {
  d = HRDetector{};
  heartRate = 0;
  // Two seconds of samples, 512 at 256 Hz.
  d.blockLength = int32_t(std::min<int64_t>(2 * int64_t(rate), INT32_MAX));
  // Milliseconds become samples, rounded down: 300 ms at 256 Hz is 76. The product is taken in 64
  // bits because it can exceed 32.
  d.minRR = int32_t(int64_t(hr.minRRInterval) * rate / 1000);
  d.maxRR = int32_t(int64_t(hr.maxRRInterval) * rate / 1000);
}

// A block is gathered across calls and closed only at the end of one, so it can run longer than
// blockLength: calls of 300 samples against a length of 512 close it at 600. The threshold then
// comes from how far each block's maximum stands above its mean, leaving out blocks far from the
// average.
void HRLevelEstimator(HRDetector& d, const HrInfo& hr, const int16_t* x, int32_t n) {
  const int32_t slots = HRRingSlots(hr);
  for (int32_t i = 0; i < n; ++i) {
    if (d.blockCount == 0) {
      d.blockMin = d.blockMax = x[i];
    } else {
      d.blockMin = std::min<int32_t>(d.blockMin, x[i]);
      d.blockMax = std::max<int32_t>(d.blockMax, x[i]);
    }
    d.blockSum += x[i];
    ++d.blockCount;
  }
  if (d.blockCount >= d.blockLength && d.blockCount > 0) {
    // The index can lie past the ring if levelTableN was lowered since the last call.
    if (d.ringIndex < 0 || d.ringIndex >= slots) d.ringIndex = 0;
    d.ringPP[d.ringIndex] = d.blockMax - d.blockMin;
    d.ringMean[d.ringIndex] = int32_t(d.blockSum / d.blockCount);
    d.ringMin[d.ringIndex] = d.blockMin;
    d.ringMax[d.ringIndex] = d.blockMax;
    d.blockSum = 0;
    d.blockCount = 0;
    if (++d.ringIndex >= slots) d.ringIndex = 0;
    d.ringFill = std::min(d.ringFill + 1, slots);
  }
  const int32_t fill = std::min(d.ringFill, slots);
  if (fill <= 1) return;
  // The spreads of 16-bit blocks overflow 32 bits when squared and summed: 64-bit sums.
  int64_t sum = 0;
  for (int32_t j = 0; j < fill; ++j) sum += int64_t(d.ringMax[j]) - d.ringMean[j];
  const int64_t m = sum / fill;
  int64_t squares = 0;
  for (int32_t j = 0; j < fill; ++j) {
    const int64_t dev = int64_t(d.ringMax[j]) - d.ringMean[j] - m;
    squares += dev * dev;
  }
  const int64_t v = squares / fill;
  const int64_t sd = v > 0 ? IntSqrt(v) : 0;
  int64_t inD = 0, inMean = 0;
  int32_t in = 0;
  for (int32_t j = 0; j < fill; ++j) {
    const int64_t dj = int64_t(d.ringMax[j]) - d.ringMean[j];
    // Heights of 100, 110, 90 and 400 have a mean of 175 and a deviation of 130, so only 45 to 305
    // counts. The 400 of a disturbed block drops out and the level becomes 60 % of 100, which is
    // 60.
    if (dj < m - sd || dj > m + sd) continue;
    inD += dj;
    inMean += d.ringMean[j];
    ++in;
  }
  if (!in) return;
  d.level = int32_t(std::max<int64_t>(inD / in * 60 / 100, 8));
  d.baseline = int32_t(inMean / in);
}

// Rates are in hundredths of a beat per minute: at a current 6000, or 60 beats, a new rate from
// 4000 to 9000 passes. Without a current rate any is taken.
bool HRAccepts(int32_t current, int32_t rate) {
  if (current <= 0) return true;
  if (current < 4500) return rate >= 3000 && rate <= 7500;
  if (current < 7000) return rate >= 4000 && rate <= 9000;
  if (current < 9000) return rate >= 5000 && rate <= 12000;
  if (current < 12000) return rate >= 5000 && rate <= 16000;
  return rate >= 5000 && rate <= 18000;
}

// State 0 waits for the threshold, 1 follows the peak until the signal falls, and 2 and 3 hold off
// until it is low again. Time runs on across calls through counter, so a beat may span two pages.
void HRBeatDetector(HRDetector& d, int32_t rate, const int16_t* x, int32_t n, int32_t& heartRate) {
  if (d.level < 0) {
    heartRate = 0;
    return;
  }
  const int64_t wide = int64_t(rate) * 50 / 1000;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t v = x[i];
    const int32_t t = int32_t(std::min<int64_t>(int64_t(d.counter) + i, INT32_MAX));
    const int64_t since = d.lastBeat > 0 ? int64_t(t) - d.lastBeat : 0;
    bool timeout = false;
    switch (d.state) {
      case 0:
        if (int64_t(v) >= int64_t(d.level) + d.baseline) {
          d.peakValue = v;
          d.riseStart = d.peakTime = t;
          d.state = 1;
        } else {
          timeout = true;
        }
        break;
      case 1:
        if (v > d.peakValue) {
          d.peakValue = v;
          d.peakTime = t;
        } else if (int64_t(d.peakValue) - v > d.level) {
          // The beat is confirmed by a fall of more than level below the peak, but timed at the
          // peak itself.
          const int64_t interval = int64_t(d.peakTime) - d.lastBeat;
          // More than 50 ms since the rise, 12 samples at 256 Hz, is too wide for a beat. The
          // reference is dropped, so the next beat only starts a new interval.
          if (int64_t(t) - d.riseStart > wide) {
            d.lastBeat = 0;
          } else if (d.lastBeat <= 0 || interval < d.minRR || interval > d.maxRR) {
            d.noResponse = 1;
            d.lastBeat = d.peakTime;
          } else {
            const int64_t r = interval > 0 ? int64_t(rate) * 6000 / interval : 0;
            // An interval of 192 samples at 256 Hz gives 8000. A refused rate leaves heartRate as
            // it was, yet the beat still becomes the reference for the next interval.
            if (r > 0 && r <= INT32_MAX && HRAccepts(heartRate, int32_t(r))) {
              heartRate = int32_t(r);
              d.lastRate = int32_t(r);
            }
            d.noResponse = 0;
            d.lastBeat = d.peakTime;
          }
          d.state = 2;
        } else if (since >= d.maxRR) {
          d.state = 3;
          d.noResponse = 1;
          d.lastBeat = t;
        }
        break;
      case 2:
        if (t >= d.lastBeat) d.state = 3;
        timeout = true;
        break;
      default:
        // Rearming at half the level keeps ripple around the threshold from counting as new beats:
        // with level 60 and baseline 1000 it triggers at 1060 and rearms below 1030.
        if (int64_t(v) < int64_t(d.level) / 2 + d.baseline) d.state = 0;
        timeout = true;
        break;
    }
    if (timeout && since >= d.maxRR && d.noResponse == 0) d.noResponse = 1;
  }
  d.counter = int32_t(std::min<int64_t>(int64_t(d.counter) + n, INT32_MAX));
}

}  // namespace airscan
