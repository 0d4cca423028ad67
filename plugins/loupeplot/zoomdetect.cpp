// The wave detector: troughs and peaks confirmed by a hysteresis, a wave from one trough over
// a peak to the next trough, kept when its length and amplitude lie inside the band's limits.
#include <algorithm>
#include <cmath>

#include "plugins/loupeplot/zoomcore.h"

namespace loupe {

AreaCalibration CalibrateArea(int32_t calEU, int32_t calVU, int32_t sensitivity) {
  if (calEU == 65535 && calVU == 65535) calEU = calVU = 1000;
  AreaCalibration c{calEU, calVU, calVU};
  if (calEU > 0) {
    const double scaled = double(calVU) * double(sensitivity) * 5.0 / (double(calEU) * 1000.0);
    c.scaled = static_cast<int32_t>(std::clamp(scaled, -2147483647.0, 2147483647.0));
  }
  return c;
}

AreaCut CutArea(int32_t start, int32_t end, int32_t channelRate, int32_t baseRate, int32_t samples) {
  AreaCut cut;
  // Without a base rate the area cannot be placed in the channel: no new segment.
  if (baseRate <= 0 || samples < 1) return cut;
  auto at = [&](int32_t point) {
    const int64_t i = int64_t(channelRate) * point / baseRate;
    return static_cast<int32_t>(std::clamp<int64_t>(i, 0, samples - 1));
  };
  const int32_t first = at(std::min(start, end)), last = at(std::max(start, end));
  cut.first = first;
  cut.count = last - first + 1;
  return cut;
}

bool PeriodLimits(const ZoomBand& b, int32_t& minPeriodMs, int32_t& maxPeriodMs) {
  if (b.minFreq <= 0 || b.maxFreq <= 0) return false;
  minPeriodMs = 100000 / b.maxFreq;
  maxPeriodMs = 100000 / b.minFreq;
  return true;
}

int32_t Hysteresis(const DetectParams& p, const int16_t* x, int32_t n) {
  if (p.levelDiv <= 0) return -1;
  int64_t h = 4;
  if (p.rule == 0) {
    if (p.calEU > 0) h = int64_t(p.scaledCal) * 50 / (int64_t(p.levelDiv) * p.calEU);
  } else if (p.rule == 1) {
    int64_t sum = 0;
    for (int32_t i = 0; i < n; ++i) sum += x[i];
    h = n > 0 ? (sum / n) / p.levelDiv : 4;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(h, 4, 65536));
}

bool CanDetect(const DetectParams& p) { return p.rate > 0 && p.scaledCal > 0 && p.calEU > 0 && p.levelDiv > 0; }

int32_t DetectWaves(const int16_t* x, int32_t n, int32_t h, const DetectParams& p, ZoomWaveRecord* out,
                    int32_t capacity) {
  if (!x || n < 1 || capacity < 1 || !CanDetect(p)) return 0;
  const int64_t lmin = int64_t(p.minPeriodMs) * p.rate / 1000, lmax = int64_t(p.maxPeriodMs) * p.rate / 1000;
  const int64_t amin = int64_t(p.minAmp) * p.scaledCal / p.calEU;
  int64_t amax = int64_t(p.maxAmp) * p.scaledCal / p.calEU;
  if (amax == 0) amax = 100000;

  int32_t i = 0;
  bool peakMode = false;
  for (; i < n; ++i) {
    if (x[i] <= -h) break;
    if (x[i] >= h) {
      peakMode = true;
      break;
    }
  }
  if (i >= n) return 0;
  int32_t cand = x[i], candAt = i;
  bool haveTrough = false, havePeak = false;
  int32_t t1 = 0, y1 = 0, peak = 0, yp = 0;
  int32_t found = 0;
  for (++i; i < n && found < capacity; ++i) {
    const int32_t v = x[i];
    if (peakMode) {
      if (v > cand) {
        cand = v, candAt = i;
      } else if (v < cand - h) {
        peak = candAt, yp = cand, havePeak = true;
        peakMode = false;
        cand = v, candAt = i;
      }
      continue;
    }
    if (v < cand) {
      cand = v, candAt = i;
      continue;
    }
    if (v <= cand + h) continue;
    // A trough is confirmed.
    const int32_t t2 = candAt, y2 = cand;
    if (haveTrough && havePeak && peak > t1) {
      const int64_t base = int64_t(y2 - y1) * (peak - t1) / (t2 - t1) + y1;
      const int64_t len = int64_t(t2) - t1 + 1;
      const int64_t amp = yp - base;
      if (len >= lmin && len <= lmax && amp >= amin && amp <= amax)
        out[found++] = ZoomWaveRecord{1, 0, t1, t2, peak, y1, yp, y2, static_cast<int32_t>(base)};
    }
    t1 = t2, y1 = y2, haveTrough = true, havePeak = false;
    peakMode = true;
    cand = v, candAt = i;
  }
  return found;
}

WaveStats ComputeStats(const ZoomWaveRecord* w, int32_t n, int32_t rate, int32_t sensitivity, int32_t scaledCal) {
  WaveStats s;
  if (!w || n < 1 || rate <= 0 || scaledCal == 0) return s;
  const double k = double(sensitivity) * 5.0 / (double(scaledCal) * 1000.0);
  double fs = 0, as = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (!w[i].flag) continue;
    fs += WaveFrequency(w[i], rate);
    as += double(w[i].peakValue - w[i].baseline) * k;
  }
  const double fm = fs / n, am = as / n;
  double fv = 0, av = 0;
  if (n > 1) {
    for (int32_t i = 0; i < n; ++i) {
      if (!w[i].flag) continue;
      const double df = WaveFrequency(w[i], rate) - fm, da = double(w[i].peakValue - w[i].baseline) * k - am;
      fv += df * df;
      av += da * da;
    }
    fv = std::sqrt(fv / (n - 1));
    av = std::sqrt(av / (n - 1));
  }
  s.freqMean = float(fm), s.ampMean = float(am), s.freqSD = float(fv), s.ampSD = float(av);
  return s;
}

float StatItem(const WaveStats& s, int item) {
  switch (item) {
    case 0: return s.ampMean;
    case 1: return s.ampSD;
    case 2: return s.freqMean;
    case 3: return s.freqSD;
    default: return 0;
  }
}

double WaveFrequency(const ZoomWaveRecord& w, int32_t rate) {
  const int32_t d = w.trough2 - w.trough1;
  return d > 0 ? double(rate) / d : 0.0;
}

int32_t DetectCurrentBand(WaveData& d, int32_t rule, int32_t levelDiv, int32_t maxPeakN) {
  d.rule = rule;
  d.levelDiv = levelDiv;
  if (d.currentBand >= kViewBands) return 0;
  WaveBandSet& b = d.bands[d.currentBand];
  const int32_t m = std::clamp(maxPeakN, 1, 100000);
  if (!b.hasBuffer || b.capacity != m) {
    b.waves.assign(size_t(m) + 8, ZoomWaveRecord{});
    b.capacity = m;
    b.hasBuffer = true;
  }
  b.waves.resize(size_t(m) + 8);
  b.stats = WaveStats{};
  int32_t count = 0;
  const int32_t n = static_cast<int32_t>(d.segment.size());
  DetectParams p{rule, levelDiv, d.minPeriodMs, d.maxPeriodMs, d.minAmp, d.maxAmp, d.rate, d.scaledCal, d.calEU};
  if (n >= 1) {
    const int32_t h = Hysteresis(p, d.segment.data(), n);
    if (h > 0) count = DetectWaves(d.segment.data(), n, h, p, b.waves.data(), m);
  }
  b.waves.resize(size_t(count));
  b.stats = ComputeStats(b.waves.data(), count, d.rate, d.sensitivity, d.scaledCal);
  return count;
}

int32_t BandCount(const WaveData& d, int band) {
  if (band < 0 || band >= kViewBands || !d.bands[band].hasBuffer) return 0;
  return static_cast<int32_t>(d.bands[band].waves.size());
}

void ClearWaves(WaveData& d) {
  d.segment.clear();
  for (WaveBandSet& b : d.bands) b = WaveBandSet{};
}

}  // namespace loupe
