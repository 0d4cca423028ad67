#include "ringmeasure.h"

#include <algorithm>
#include <cstdlib>

#include "sweep.h"

namespace brainwatch {

namespace {

// Mean of samples a to b inclusive, read only where the copy has samples; 0 when none.
int32_t MeanOver(const int16_t* x, int32_t n, int32_t a, int32_t b) {
  a = std::max(a, 0);
  b = std::min(b, n - 1);
  if (b < a) return 0;
  int64_t sum = 0;
  for (int32_t i = a; i <= b; ++i) sum += x[i];
  return int32_t(sum / (int64_t(b) - a + 1));
}

// The channel's page copy becomes its column of the ring in time order, at the page rate.
bool UnrollInto(MonitorState& s, int channel) {
  MonitorChannel& c = s.channels[channel];
  std::vector<int16_t> copy;
  if (!UnrollRing(s, channel, copy)) return false;
  c.pageCopy.swap(copy);
  c.rate = s.baseRate2;
  return true;
}

int32_t PulseThreshold(int adBits) { return adBits == 14 ? 51 : adBits == 16 ? 204 : 102; }

}  // namespace

std::vector<Extremum> FindExtrema(const int16_t* x, int32_t n, int32_t t, int capacity) {
  std::vector<Extremum> found;
  int32_t i = 0;
  for (; i < n && x[i] < t && x[i] > -t; ++i) {
  }
  if (i >= n) return found;
  bool lookMax = x[i] >= t;
  Extremum cur{i, x[i]};
  for (++i; i < n && int(found.size()) < capacity; ++i) {
    const int32_t v = x[i];
    if (lookMax) {
      if (v > cur.value) {
        cur = {i, v};
      } else if (v < cur.value - t) {
        found.push_back(cur);
        cur = {i + 1, v};
        lookMax = false;
      }
    } else {
      if (v < cur.value) {
        cur = {i, v};
      } else if (v > cur.value + t) {
        found.push_back(cur);
        cur = {i + 1, v};
        lookMax = true;
      }
    }
  }
  return found;
}

StepLevels FindStepLevels(const int16_t* x, int32_t n, int32_t a, int32_t b, int32_t pageRate) {
  a = std::max(a, 0);
  b = std::min(b, n - 1);
  if (b < a) return {0, 0};
  if (a == b) return {x[a], x[a]};
  const int32_t m = int32_t(int64_t(pageRate) * 100 / 1000);
  int32_t j1 = 0, j2 = 0;
  for (int32_t j = 0; j < m && a + j + 1 <= b; ++j) j1 = std::max(j1, std::abs(x[a + j + 1] - x[a + j]));
  for (int32_t j = 0; j < m && b - j - 1 >= a; ++j) j2 = std::max(j2, std::abs(x[b - j] - x[b - j - 1]));
  const int32_t t1 = 5 * j1 / 2, t2 = 5 * j2 / 2;
  StepLevels r{0, 0};
  // A step is a change: over a flat stretch (a threshold of 0) nothing is found.
  for (int32_t i = a; i < b; ++i)
    if (i - a > m && std::abs(x[i + 1] - x[i]) >= t1 && x[i + 1] != x[i]) {
      r.before = MeanOver(x, n, i - m - 5, i - m + 2);
      break;
    }
  for (int32_t k = 0; b - k >= a && b - 1 - k >= 0; ++k)
    if (k > 10 && std::abs(x[b - k] - x[b - 1 - k]) >= t2 && x[b - k] != x[b - 1 - k]) {
      r.after = MeanOver(x, n, b - k, b - k + 7);
      break;
    }
  if (r.before == 0 || r.after == 0) r = {0, 0};
  return r;
}

RingWindow RingWindowAt(const MonitorState& s, int32_t ms) {
  const int64_t page = s.pageSamples;
  if (page <= 0) return {0, -1};
  const int64_t f = ((int64_t(s.cursorPos) - s.sweepPos) % page + page) % page;
  const int64_t h = std::min(f + int64_t(s.baseRate2) * ms / 1000, page - 1);
  return {int32_t(f), int32_t(std::max<int64_t>(h, -1))};
}

void RingCalPulse(MonitorState& s, int kind) {
  if (kind != 1 && kind != 2) return;
  const int32_t t = PulseThreshold(s.adBits);
  for (int i = 0; i < UsedChannels(s); ++i) {
    MonitorChannel& c = s.channels[i];
    if (!c.shown || c.calMethod != kind || !UnrollInto(s, i)) continue;
    const int32_t n = int32_t(c.pageCopy.size());
    const std::vector<Extremum> e = FindExtrema(c.pageCopy.data(), n, t);
    if (e.size() < 2) {
      c.calMeasured = 0;
      continue;
    }
    if (kind == 1) {
      const int32_t w = int32_t(int64_t(c.rate) * 50 / 1000);
      int32_t lo = INT32_MAX, hi = INT32_MIN;
      for (const Extremum& x : e) {
        const int32_t p = std::min(x.position, n - 1);
        const auto [mn, mx] = std::minmax_element(c.pageCopy.begin() + std::max(0, p - w), c.pageCopy.begin() + p + 1);
        const int32_t a = *mx - *mn;
        if (a >= t) lo = std::min(lo, a), hi = std::max(hi, a);
      }
      // No swing that reaches the threshold is no calibration value: calVU stays as it was.
      if (hi < lo) {
        c.calMeasured = 0;
        continue;
      }
      c.calVU = int32_t((int64_t(lo) + hi) / 2);
    } else {
      int64_t sum = 0;
      for (size_t j = 0; j + 1 < e.size(); ++j) sum += std::abs(int64_t(e[j].value) - e[j + 1].value);
      c.calVU = int32_t(sum / int64_t(e.size() - 1));
    }
    c.calMeasured = 1;
  }
}

void RingCalStep(MonitorState& s, int step, int32_t ms) {
  for (int i = 0; i < UsedChannels(s); ++i) {
    MonitorChannel& c = s.channels[i];
    if (!c.shown || !UnrollInto(s, i)) continue;
    const RingWindow w = RingWindowAt(s, ms);
    if (w.h < w.f) continue;
    const int16_t* x = c.pageCopy.data();
    const int32_t n = int32_t(c.pageCopy.size());
    const int32_t mean = MeanOver(x, n, w.f, w.h);
    if (step == 0 || step == 1) {
      if (step == 0) c.level1 = mean;
      else c.level2 = mean;
      const int32_t diff = std::abs(c.level1 - c.level2);
      // Method 3 takes step 0 as the full level difference, method 4 takes step 1.
      if (c.calMethod == 3) c.calVU = step == 0 ? diff : diff / 2, c.calMeasured = 1;
      if (c.calMethod == 4) c.calVU = step == 0 ? diff / 2 : diff, c.calMeasured = 1;
      if (c.calMethod == 5) {
        const StepLevels l = FindStepLevels(x, n, w.f, w.h, s.baseRate2);
        c.stepMin = l.before;
        c.stepMax = l.after;
        c.calMeasured = 1;
      } else if (c.calMethod == 7) {
        const auto [mn, mx] = std::minmax_element(x + w.f, x + w.h + 1);
        c.stepMin = *mn;
        c.stepMax = *mx;
        c.calMeasured = 1;
      }
    } else if (step == 2 && c.calMethod == 5) {
      c.offsetAD = mean;
    }
  }
}

int32_t RingMean(MonitorState& s, int channel, int32_t ms) {
  if (channel < 0 || channel >= UsedChannels(s) || !s.channels[channel].shown || !UnrollInto(s, channel)) return 0;
  const MonitorChannel& c = s.channels[channel];
  const RingWindow w = RingWindowAt(s, ms);
  return MeanOver(c.pageCopy.data(), int32_t(c.pageCopy.size()), w.f, w.h);
}

}  // namespace brainwatch
