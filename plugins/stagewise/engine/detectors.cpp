// The component detectors: one pass over the page each, writing into the slot's result
// buffer of the component.
#include "plugins/stagewise/engine/detectors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace stagewise {
namespace {

// Every buffer-filling detector starts from an empty page of records.
bool StartRecords(AUTOSTAGESLOT& slot, int32_t component) {
  slot.CompCount[component] = 0;
  return slot.CompCapacity[component] > 0 &&
         static_cast<int32_t>(slot.CompDetect[component].size()) >= slot.CompCapacity[component];
}

// A detector's next record of what it found: cleared, flagged, from start to end with its peak.
AUTOSTAGEDETECT& StoreFound(std::vector<AUTOSTAGEDETECT>& out, int32_t& written, int32_t start, int32_t end, int32_t peak) {
  AUTOSTAGEDETECT& r = out[static_cast<size_t>(written++)];
  r = AUTOSTAGEDETECT{};
  r.Flag = 1;
  r.Start = start;
  r.End = end;
  r.PeakPos = peak;
  return r;
}

// Arc tangent of y / x in degrees, the same figure in every build (no library atan2): two
// half-angle steps bring the ratio under 0.25, where a short series is exact to double.
double Atan2Degrees(double y, double x) {
  constexpr double kPi = 3.14159265358979323846;
  if (x == 0.0 && y == 0.0) return 0.0;
  const double ay = std::fabs(y), ax = std::fabs(x);
  const bool swapped = ay > ax;
  double t = swapped ? ax / ay : ay / ax;  // 0..1
  double scale = 1.0;
  for (int k = 0; k < 2; ++k) {
    t = t / (1.0 + std::sqrt(1.0 + t * t));
    scale *= 2.0;
  }
  double term = t, sum = 0.0;
  const double t2 = t * t;
  for (int n = 0; n < 30; ++n) {
    sum += (n % 2 ? -term : term) / (2 * n + 1);
    term *= t2;
  }
  double angle = sum * scale;
  if (swapped) angle = kPi / 2 - angle;
  if (x < 0) angle = kPi - angle;
  if (y < 0) angle = -angle;
  return angle * 180.0 / kPi;
}

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The page seconds a level buffer is made for; reallocated when the page length changed.
bool FitLevelBuffer(AUTOSTAGESLOT& slot, int32_t component, int32_t records) {
  std::vector<AUTOSTAGELEVEL>& buffer = slot.CompLevel[component];
  if (records <= 0) {
    buffer.clear();
    slot.CompCapacity[component] = 0;
    return false;
  }
  if (slot.CompCapacity[component] != records || static_cast<int32_t>(buffer.size()) != records) {
    try {
      buffer.assign(static_cast<size_t>(records), AUTOSTAGELEVEL{});
    } catch (const std::bad_alloc&) {
      buffer.clear();
      slot.CompCapacity[component] = 0;
      return false;
    }
    slot.CompCapacity[component] = records;
  }
  return true;
}

}  // namespace

bool LevelToAD(const AUTOSTAGESLOT& slot, int64_t level, int64_t* ad) {
  if (slot.CalEU <= 0 || slot.CalVU <= 0) return false;
  *ad = level * slot.CalVU / slot.CalEU;
  return true;
}

void FilterComponent(FilterBank& filters, const AUTOSTAGEINFO& info, AUTOSTAGESLOT& slot, int32_t component,
                     const int16_t* in, int16_t* out, int32_t count) {
  if (count <= 0) return;
  const int32_t sw = info.cond[component].FilterSw;
  const bool filtered = slot.Filter && (sw == 1 || (sw == 2 && component != COMP_EEGEMG));
  if (!filtered || component >= kComponents) {
    std::copy(in, in + count, out);
    return;
  }
  if (sw == 1) {
    filters.LowCut(slot.Filter, component, in, out, count);
    filters.HighCut(slot.Filter, component, out, out, count);
    // Delta's slow waves sit under a steeper low-pass: its section runs twice.
    if (component == COMP_DELTA) filters.HighCut(slot.Filter, component, out, out, count);
  } else {
    filters.HighCut(slot.Filter, component, in, out, count);
    filters.BandPass(slot.Filter, component, out, out, count);
  }
}

void MeasureMeanAmplitude(AUTOSTAGESLOT& slot, const int16_t* samples, int32_t count) {
  if (count <= 0 || slot.CalVU == 0) return;
  int64_t sum = 0;
  for (int32_t i = 0; i < count; ++i) sum += std::abs(int32_t{samples[i]});
  slot.MeanAmp = static_cast<float>(static_cast<double>(sum) / count * slot.CalEU / slot.CalVU);
}

namespace {

// sums[0] = 0 and sums[k + 1] = in[0] + ... + in[k] for a page under 65,536 samples, whose sums
// fit 32 bits: eight samples a step, each half's running sums in four lanes (two shifted adds)
// carried on from the step before.
void PrefixSums(const int16_t* in, int32_t count, int32_t* sums) {
  int32_t i = 0, running = 0;
  sums[0] = 0;
#if defined(__SSE2__)
  __m128i carry = _mm_setzero_si128();
  for (; i + 8 <= count; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i sign = _mm_srai_epi16(v, 15);
    __m128i lo = _mm_unpacklo_epi16(v, sign), hi = _mm_unpackhi_epi16(v, sign);
    lo = _mm_add_epi32(lo, _mm_slli_si128(lo, 4));
    hi = _mm_add_epi32(hi, _mm_slli_si128(hi, 4));
    lo = _mm_add_epi32(lo, _mm_slli_si128(lo, 8));
    hi = _mm_add_epi32(hi, _mm_slli_si128(hi, 8));
    lo = _mm_add_epi32(lo, carry);
    hi = _mm_add_epi32(hi, _mm_shuffle_epi32(lo, 0xFF));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + i + 1), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + i + 5), hi);
    carry = _mm_shuffle_epi32(hi, 0xFF);
  }
  running = sums[i];
#endif
  for (; i < count; ++i) sums[i + 1] = running += in[i];
}

}  // namespace

void RemoveDrift(const int16_t* in, int16_t* out, int32_t count, int32_t rate) {
  if (count <= 0) return;
  const int64_t half = std::max<int32_t>(rate, 1);
  const int64_t n = count;
  if (n < 65536) {
    // A page's sums fit 32 bits. The mean is the window's sum over its width, rounded toward
    // zero: in double precision the quotient, at most 32768 in size, is within 2^-38 of the
    // exact one, and one that is no whole number lies at least 1 / width (over 2^-16) from
    // every whole number, so the truncated double is the integer quotient; the compiler runs
    // it over the middle of the page in vector lanes.
    const std::unique_ptr<int32_t[]> sum(new int32_t[static_cast<size_t>(count) + 1]);
    PrefixSums(in, count, sum.get());
    const int32_t* s = sum.get();
    int64_t i = 0;
    auto one = [&](int64_t at, int64_t a, int64_t b) {
      const int32_t mean = static_cast<int32_t>(static_cast<double>(s[b] - s[a]) / static_cast<double>(b - a));
      out[at] = static_cast<int16_t>(std::clamp<int32_t>(int32_t{in[at]} - mean, INT16_MIN, INT16_MAX));
    };
    for (; i < n && (i - half < 0 || i + half + 1 > n); ++i) one(i, std::max<int64_t>(i - half, 0), std::min<int64_t>(i + half + 1, n));
    // The middle's windows share one width, so the quotient is a product with its reciprocal
    // (within 2^-37 of the exact one) pushed 2^-30 away from zero: a whole-number quotient
    // then truncates to itself from either side, and any other stays more than 2^-17 from
    // the whole numbers around it, so the truncation is still the integer quotient.
    const double reciprocal = 1.0 / static_cast<double>(2 * half + 1);
    constexpr double kAway = 0x1p-30;
    const int32_t end = static_cast<int32_t>(n - half - 1), h = static_cast<int32_t>(half);
    for (int32_t k = static_cast<int32_t>(i); k <= end; ++k) {
      const int32_t d = s[k + h + 1] - s[k - h];
      const int32_t mean = static_cast<int32_t>(static_cast<double>(d) * reciprocal + (d < 0 ? -kAway : kAway));
      out[k] = static_cast<int16_t>(std::clamp<int32_t>(int32_t{in[k]} - mean, INT16_MIN, INT16_MAX));
    }
    for (i = std::max<int64_t>(i, end + 1); i < n; ++i) one(i, i - half, n);
    return;
  }
  std::vector<int64_t> sum(static_cast<size_t>(count) + 1, 0);
  for (int32_t i = 0; i < count; ++i) sum[static_cast<size_t>(i) + 1] = sum[static_cast<size_t>(i)] + in[i];
  for (int64_t i = 0; i < n; ++i) {
    const int64_t a = std::max<int64_t>(i - half, 0), b = std::min<int64_t>(i + half + 1, n);
    const int64_t mean = (sum[static_cast<size_t>(b)] - sum[static_cast<size_t>(a)]) / (b - a);
    out[i] = static_cast<int16_t>(std::clamp<int64_t>(int64_t{in[i]} - mean, INT16_MIN, INT16_MAX));
  }
}

void MeasurePeakToPeak(AUTOSTAGESLOT& slot, const int16_t* samples, int32_t count) {
  if (count < 2 || slot.CalVU == 0) {
    slot.PeakToPeak = 0;
    return;
  }
  // Plain running extremes: the compiler turns them into vector instructions.
  int16_t lo = samples[0], hi = samples[0];
  for (int32_t i = 1; i < count; ++i) {
    lo = std::min(lo, samples[i]);
    hi = std::max(hi, samples[i]);
  }
  slot.PeakToPeak = static_cast<float>(static_cast<double>(int32_t{hi} - lo) * slot.CalEU / slot.CalVU);
}

namespace {

// Spindle and Theta learn their levels from the night: the rank level is this many tenths of
// the median page's mean rectified band amplitude, at least the floor (uV).
struct NightLevelRule {
  int32_t component, tenths, floor;
};
constexpr NightLevelRule kNightLevel[2] = {{COMP_SPINDLE, 20, 5}, {COMP_THETA, 45, 12}};

int NightIndex(int32_t component) {
  for (int k = 0; k < 2; ++k)
    if (kNightLevel[k].component == component) return k;
  return -1;
}

}  // namespace

void LearnNightLevel(const AUTOSTAGEINFO&, AUTOSTAGESLOT& slot, int32_t component, const int16_t* filtered,
                     int32_t count) {
  const int k = NightIndex(component);
  if (k < 0 || count <= 0) return;
  int64_t sum = 0;
  for (int32_t i = 0; i < count; ++i) sum += std::abs(int32_t{filtered[i]});
  // The pages' figures are kept in order, so that the median page's is at hand.
  std::vector<int32_t>& band = slot.NightBand[k];
  const int32_t figure = static_cast<int32_t>(sum / count);
  try {
    band.insert(std::upper_bound(band.begin(), band.end(), figure), figure);
  } catch (const std::bad_alloc&) {
    return;
  }
  const size_t mid = band.size() / 2;
  int64_t floor = 0;
  if (!LevelToAD(slot, kNightLevel[k].floor, &floor)) return;
  slot.NightRankAD[k] = std::max<int64_t>(int64_t{band[mid]} * kNightLevel[k].tenths / 10, floor);
}

int64_t RankLevelAD(const AUTOSTAGEINFO& info, const AUTOSTAGESLOT& slot, int32_t component) {
  int64_t rank = 0;
  LevelToAD(slot, info.cond[component].RankMinLevel, &rank);
  const int k = NightIndex(component);
  if (k >= 0 && slot.NightRankAD[k] > 0) rank = std::min(rank, slot.NightRankAD[k]);
  return rank;
}

// Samples that the wave scan passes in one step where the signal moves slowly.
constexpr int32_t kWaveBlock = 8;

// The first sample at or above level or at or below -level (level >= 1), count when none: a
// quiet page is passed 16 samples a step.
int32_t FirstBeyond(const int16_t* samples, int32_t count, int64_t level) {
  // No 16-bit sample reaches a level above 32768 either way.
  if (level > 32768) return count;
  // x >= level is x > level - 1, and x <= -level is x < 1 - level, both bounds 16-bit.
  const int16_t above = static_cast<int16_t>(level - 1), below = static_cast<int16_t>(1 - level);
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i up = _mm_set1_epi16(above), down = _mm_set1_epi16(below);
  for (; i + 16 <= count; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i + 8));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi16(a, up), _mm_cmplt_epi16(a, down)),
                                     _mm_or_si128(_mm_cmpgt_epi16(b, up), _mm_cmplt_epi16(b, down)));
    if (_mm_movemask_epi8(hit) != 0) break;
  }
#endif
  for (; i < count; ++i)
    if (samples[i] > above || samples[i] < below) break;
  return i;
}

int64_t DetectWaves(const AUTOSTAGEINFO& info, AUTOSTAGESLOT& slot, int32_t component, const int16_t* samples,
                    int32_t count, int32_t variant) {
  if (!StartRecords(slot, component)) return 0;
  const AUTOSTAGECOMPCOND& cond = info.cond[component];
  const int64_t rate = slot.Rate;
  int64_t L, H, R = 2;
  if (rate <= 0 || cond.MinFreq <= 0 || cond.MaxFreq <= 0 || !LevelToAD(slot, cond.MinLevel, &L)) return 0;
  if (const int k = NightIndex(component); k >= 0 && slot.NightRankAD[k] > 0 && cond.RankMinLevel > 0)
    L = std::min<int64_t>(L, slot.NightRankAD[k] * cond.MinLevel / cond.RankMinLevel);
  static const int32_t kNum[kDeltaVariants] = {1, 16, 17, 18, 11, 12, 14};
  static const int32_t kDen[kDeltaVariants] = {1, 20, 20, 20, 10, 10, 10};
  if (variant < 0 || variant >= kDeltaVariants) variant = 0;
  const int64_t T = std::max<int64_t>(L * kNum[variant] / kDen[variant], 2);
  int64_t A = L;
  if (cond.MaxLevel == 0) {
    H = 100000;
  } else {
    LevelToAD(slot, cond.MaxLevel, &H);
  }
  if (rate >= 200 && info.digitalFilterSw) A = A * 80 / 100;
  A = std::max<int64_t>(A, 2);
  const bool delta = component == COMP_DELTA;
  if (delta) {
    LevelToAD(slot, cond.RankMinLevel, &R);
    R = std::max<int64_t>(R, 2);
  }
  const int64_t pMin = rate * 100 / cond.MaxFreq;
  const int64_t pMax = rate * 100 / cond.MinFreq;
  const int64_t Q = rate >= 200 ? pMin / 4 : pMin / 3;

  int32_t peakIdx = 0, peakVal = 0;      // the last confirmed peak
  bool haveTrough = false;
  int32_t troughIdx = 0, troughVal = 0;  // the previous confirmed trough
  int64_t total = 0;
  std::vector<AUTOSTAGEDETECT>& out = slot.CompDetect[component];
  const int32_t capacity = slot.CompCapacity[component];
  int32_t written = 0;
  // One pass in three phases; each phase is its own tight loop over the samples (the scan
  // runs seven times per page for Delta alone), and the tracked extreme is the sample that a
  // phase starts with.
  int32_t i = 0;
  bool rising = false;
  if (capacity > 0) {
    i = FirstBeyond(samples, count, T);
    rising = i < count && samples[i] >= T;
  }
  // Slow waves (Delta's) move little within a few samples: a block whose whole range stays
  // within the level of the extreme so far cannot end the phase, and is passed in one step
  // (the extreme taken at its first sample, as the sample-by-sample scan takes it).
  const bool blocks = pMin >= 4 * kWaveBlock;
  auto blockRange = [samples](int32_t at, int32_t* lo, int32_t* hi) {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + at));
    __m128i a = _mm_min_epi16(v, _mm_shuffle_epi32(v, 0x4E)), b = _mm_max_epi16(v, _mm_shuffle_epi32(v, 0x4E));
    a = _mm_min_epi16(a, _mm_shuffle_epi32(a, 0xB1)), b = _mm_max_epi16(b, _mm_shuffle_epi32(b, 0xB1));
    a = _mm_min_epi16(a, _mm_shufflelo_epi16(a, 0xB1)), b = _mm_max_epi16(b, _mm_shufflelo_epi16(b, 0xB1));
    *lo = static_cast<int16_t>(_mm_cvtsi128_si32(a)), *hi = static_cast<int16_t>(_mm_cvtsi128_si32(b));
#else
    int32_t a = samples[at], b = samples[at];
    for (int32_t k = 1; k < kWaveBlock; ++k) a = std::min<int32_t>(a, samples[at + k]), b = std::max<int32_t>(b, samples[at + k]);
    *lo = a, *hi = b;
#endif
  };
  auto firstAt = [samples](int32_t at, int32_t value) {
    while (samples[at] != value) ++at;
    return at;
  };
  while (i < count) {
    int32_t candIdx = i, candVal = samples[i];
    ++i;
    if (rising) {
      for (int32_t lo, hi; blocks && i + kWaveBlock <= count; i += kWaveBlock) {
        blockRange(i, &lo, &hi);
        if (lo < int64_t{std::max(candVal, hi)} - T) break;
        if (hi > candVal) candIdx = firstAt(i, hi), candVal = hi;
      }
      // A sample below the extreme by more than the level is no new extreme (the level is at
      // least 2), so the end is tested first and the extreme taken without a branch.
      for (; i < count; ++i) {
        const int32_t x = samples[i];
        if (x < candVal - T) break;
        const bool higher = x > candVal;
        candIdx = higher ? i : candIdx;
        candVal = higher ? x : candVal;
      }
      if (i >= count) break;
      peakIdx = candIdx, peakVal = candVal;
      rising = false;
      continue;
    }
    for (int32_t lo, hi; blocks && i + kWaveBlock <= count; i += kWaveBlock) {
      blockRange(i, &lo, &hi);
      if (hi > int64_t{std::min(candVal, lo)} + T) break;
      if (lo < candVal) candIdx = firstAt(i, lo), candVal = lo;
    }
    for (; i < count; ++i) {
      const int32_t x = samples[i];
      if (x > candVal + T) break;
      const bool lower = x < candVal;
      candIdx = lower ? i : candIdx;
      candVal = lower ? x : candVal;
    }
    if (i >= count) break;
    const int32_t t2 = candIdx, b2 = candVal;
    // A trough confirmed straight after the seek has no peak before it in the page.
    if (haveTrough && peakIdx > troughIdx) {
      const int64_t t1 = troughIdx, b1 = troughVal;
      const int64_t D = t2 - t1, rise = peakIdx - t1, fall = t2 - peakIdx;
      const int64_t amplitude = int64_t{peakVal} - std::min<int64_t>(b1, b2);
      bool stored = pMin <= D && D <= pMax && A <= amplitude && amplitude <= H;
      if (stored && delta) stored = rise >= Q && fall >= Q && rise < 4 * fall && fall < 4 * rise && amplitude >= R;
      if (stored) {
        AUTOSTAGEDETECT& w = StoreFound(out, written, troughIdx, t2, peakIdx);
        w.Value1 = troughVal;
        w.Value2 = peakVal;
        w.Value3 = b2;
        w.Value4 = Clamp32((b2 - b1) * rise / D + b1);
        total += D;
      }
    }
    haveTrough = true;
    troughIdx = t2, troughVal = b2;
    rising = true;
    if (written >= capacity) break;
  }
  slot.CompCount[component] = written;
  return total;
}

int32_t DetectDelta(const AUTOSTAGEINFO& info, AUTOSTAGESLOT& slot, const int16_t* samples, int32_t count) {
  // Each variant scans into a spare buffer of the same size, which takes the place of the
  // slot's buffer when the variant beats the best so far: the buffer ends holding the best
  // variant's waves without a scan of its own.
  std::vector<AUTOSTAGEDETECT>& buffer = slot.CompDetect[COMP_DELTA];
  std::vector<AUTOSTAGEDETECT> spare;
  try {
    spare.resize(buffer.size());
  } catch (const std::bad_alloc&) {
    spare.clear();
  }
  const bool spared = spare.size() == buffer.size();
  int64_t best = DetectWaves(info, slot, COMP_DELTA, samples, count, 0);
  int32_t bestVariant = 0, bestCount = slot.CompCount[COMP_DELTA];
  for (int32_t v = 1; v < kDeltaVariants; ++v) {
    if (spared) buffer.swap(spare);
    const int64_t found = DetectWaves(info, slot, COMP_DELTA, samples, count, v);
    if (found > best) {
      best = found, bestVariant = v, bestCount = slot.CompCount[COMP_DELTA];
    } else if (spared) {
      buffer.swap(spare);
    }
  }
  if (spared) {
    slot.CompCount[COMP_DELTA] = bestCount;
  } else {
    DetectWaves(info, slot, COMP_DELTA, samples, count, bestVariant);
  }
  return bestVariant;
}

void DetectKComplex(const AUTOSTAGEINFO& info, AUTOSTAGESLOT& slot, int32_t component, const int16_t* samples,
                    int32_t count) {
  if (!StartRecords(slot, component)) return;
  const AUTOSTAGECOMPCOND& cond = info.cond[component];
  const int64_t rate = slot.Rate;
  int64_t L, A, H = 100000;
  if (rate <= 0 || !LevelToAD(slot, cond.MinLevel, &L)) return;
  A = L;
  if (info.digitalFilterSw) L = L * 95 / 100, A = A * 80 / 100;
  L = std::max<int64_t>(L, 2);
  A = std::max<int64_t>(A, 3);
  const int64_t G = L / 2;
  if (cond.MaxLevel != 0) LevelToAD(slot, cond.MaxLevel, &H);
  const int64_t dMin = int64_t{cond.MinDur} * rate / 1000, dMax = int64_t{cond.MaxDur} * rate / 1000;
  const int64_t halfMax = dMax / 2;

  std::vector<AUTOSTAGEDETECT>& out = slot.CompDetect[component];
  const int32_t capacity = slot.CompCapacity[component];
  int32_t written = 0;
  int32_t i = 0;
  while (i < count && written < capacity) {
    while (i < count && samples[i] < G) ++i;
    if (i >= count) break;
    int32_t peak = i, j = i + 1;
    for (; j < count; ++j) {
      if (samples[j] > samples[peak]) peak = j;
      else if (samples[j] < int64_t{samples[peak]} - L) break;
    }
    if (j >= count) break;
    int32_t trough = j, k = j + 1;
    for (; k < count; ++k) {
      if (samples[k] < samples[trough]) trough = k;
      else if (samples[k] > int64_t{samples[trough]} + L) break;
    }
    if (k >= count) break;
    const int32_t ender = k;
    i = ender + 1;
    const int64_t span = int64_t{trough} - peak + 1;
    const int64_t amplitude = int64_t{samples[peak]} - samples[trough];
    if (!(dMin / 5 <= span && span <= halfMax && A <= amplitude && amplitude <= H && samples[trough] < 0)) continue;
    int32_t start = -1;
    for (int64_t s = peak; s >= 0 && s >= peak - halfMax; --s) {
      if (samples[s] < 0) {
        start = static_cast<int32_t>(s);
        break;
      }
    }
    if (start < 0) continue;
    // The after-swing: the stretch up to Dmax / 2 past the trough; it ends at its first
    // positive sample and must stay below half the level throughout.
    const int64_t limit = std::min<int64_t>(int64_t{trough} + halfMax, int64_t{count} - 1);
    int32_t end = -1;
    int32_t largest = samples[trough];
    int64_t last = ender;
    for (int64_t s = int64_t{ender} + 1; s <= limit; ++s) {
      if (end < 0 && samples[s] >= 1) end = static_cast<int32_t>(s);
      largest = std::max<int32_t>(largest, samples[s]);
      last = s;
    }
    i = static_cast<int32_t>(last + 1);
    if (end < 0 || largest >= G) continue;
    const int64_t length = int64_t{end} - start + 1;
    if (length < dMin || length > dMax) continue;
    AUTOSTAGEDETECT& r = StoreFound(out, written, start, end, peak);
    r.TroughPos = trough;
    r.Value2 = samples[peak];
    r.Value3 = largest;
    r.Value4 = samples[trough];
  }
  slot.CompCount[component] = written;
}

void DetectREMs(const AUTOSTAGEINFO& info, AUTOSTAGESLOT& slot, int32_t component, const int16_t* samples,
                int32_t count, int32_t eogIndex) {
  if (!StartRecords(slot, component)) return;
  const AUTOSTAGECOMPCOND& cond = info.cond[component];
  const int64_t rate = slot.Rate;
  int64_t L, H;
  if (rate <= 0 || slot.Sensitivity <= 0 || !LevelToAD(slot, eogIndex ? cond.MinLevel2 : cond.MinLevel1, &L) ||
      !LevelToAD(slot, cond.MaxLevel, &H))
    return;
  L = std::max<int64_t>(L, 3);
  const int64_t S = std::max<int64_t>(L / 3, 2);
  const int64_t dMin = int64_t{cond.MinDur} * rate / 1000 + (rate < 200 ? 1 : 0);
  const int64_t dMax = int64_t{cond.MaxDur} * rate / 1000;
  const int32_t W = static_cast<int32_t>(std::max<int64_t>(rate * 25 / 1000, 2));
  const int64_t Z = rate * 300 / 1000;
  const double K = static_cast<double>(slot.Sensitivity) * slot.CalVU / (static_cast<double>(slot.CalEU) * 1000.0);
  const double timeUnit = static_cast<double>(rate) / 15.0;
  // Each sample is read scaled three times (now, half a look-ahead and a look-ahead later):
  // scaled once for the page.
  const int64_t scale = slot.EOGScale;
  std::vector<int64_t> scaledPage;
  try {
    scaledPage.resize(static_cast<size_t>(std::max(count, 0)));
  } catch (const std::bad_alloc&) {
    return;
  }
  for (int32_t i = 0; i < count; ++i) scaledPage[static_cast<size_t>(i)] = int64_t{samples[i]} * scale / 10;
  const int64_t* const scaledSamples = scaledPage.data();
  auto scaled = [scaledSamples](int64_t i) { return scaledSamples[i]; };

  std::vector<AUTOSTAGEDETECT>& out = slot.CompDetect[component];
  const int32_t capacity = slot.CompCapacity[component];
  int32_t written = 0;
  enum { IDLE, RISE, FALL } phase = IDLE;
  int32_t hold = 0, start = 0;
  int64_t startVal = 0, lastEnd = 0, lastAmp = 0;
  for (int32_t i = 0; int64_t{i} + W < count; ++i) {
    const int64_t c = scaled(i), d = scaled(int64_t{i} + W) - c, m = scaled(int64_t{i} + W / 2) - c;
    if (phase == IDLE) {
      if (d >= S || d <= -S) {
        phase = d >= S ? RISE : FALL;
        start = i, startVal = c, hold = 0;
      }
      continue;
    }
    const bool moving = phase == RISE ? (d >= S || m >= S) : (d <= -S || m <= -S);
    if (moving) {
      hold = 0;
      continue;
    }
    if (hold < W) {
      ++hold;
      continue;
    }
    const bool rise = phase == RISE;
    const int64_t a = rise ? c - startVal : startVal - c;
    const int64_t t = int64_t{i} - start;
    phase = IDLE, hold = 0;
    if (a < L || a > H || t < dMin || t > dMax) continue;
    const int32_t angle = static_cast<int32_t>(Atan2Degrees(static_cast<double>(a) / K, static_cast<double>(t) / timeUnit));
    if (angle < cond.Angle) continue;
    bool skipped = false;
    if (lastEnd != 0) {
      if (rise) skipped = i - lastEnd <= Z;
      else skipped = start - lastEnd <= Z && a < 2 * lastAmp;
    }
    lastEnd = i, lastAmp = a;
    if (skipped || written >= capacity) continue;
    AUTOSTAGEDETECT& r = out[static_cast<size_t>(written++)];
    r = AUTOSTAGEDETECT{};
    r.Start = start;
    r.End = i;
    r.Value1 = Clamp32(startVal);
    r.Value3 = Clamp32(c);
    const int64_t before = start - Z / 3, after = int64_t{i} + Z / 3;
    if (before > 0 && after < int64_t{count} - W)
      r.Value5 = std::abs(int32_t{samples[after]} - int32_t{samples[before]});
    else
      r.Value5 = Clamp32(a);
  }
  slot.CompCount[component] = written;
}

namespace {

// Level records over consecutive blocks of the page. A page buffer made for a lower feed rate
// ends early: the blocks it does not reach stay 0.
template <class Measure>
void LevelBlocks(std::vector<AUTOSTAGELEVEL>& out, int64_t records, int64_t block, int32_t count, Measure measure) {
  for (int64_t k = 0; k < records; ++k) {
    AUTOSTAGELEVEL& r = out[static_cast<size_t>(k)];
    r = AUTOSTAGELEVEL{};
    const int64_t first = k * block;
    const int64_t n = std::min<int64_t>(block, int64_t{count} - first);
    if (n > 0) measure(r, first, first + n);
  }
}

}  // namespace

void MeasureEMGLevel(const AUTOSTAGEINFO& info, AUTOSTAGESLOT& slot, int32_t component, const int16_t* samples,
                     int32_t count) {
  slot.CompCount[component] = 0;
  const int32_t seconds = info.pageTime;
  if (slot.Rate <= 0 || !FitLevelBuffer(slot, component, seconds)) return;
  LevelBlocks(slot.CompLevel[component], seconds, slot.Rate, count, [&](AUTOSTAGELEVEL& r, int64_t from, int64_t to) {
    int32_t lo = samples[from], hi = samples[from];
    int64_t sum = 0;
    for (int64_t j = from; j < to; ++j) {
      lo = std::min<int32_t>(lo, samples[j]);
      hi = std::max<int32_t>(hi, samples[j]);
      sum += std::abs(int32_t{samples[j]});
    }
    r.Min = lo, r.Max = hi, r.Range = hi - lo;
    r.Mean = static_cast<int32_t>(sum / (to - from));
  });
  slot.CompCount[component] = seconds;
}

void DetectEOGArtifact(const AUTOSTAGEINFO& info, AUTOSTAGESLOT& slot, int32_t component, const int16_t* samples,
                       int32_t count) {
  slot.CompCount[component] = 0;
  const int64_t records = int64_t{info.pageTime} * 5;
  int64_t L, H;
  if (slot.Rate <= 0 || records > INT32_MAX || !FitLevelBuffer(slot, component, static_cast<int32_t>(records))) return;
  if (!LevelToAD(slot, info.cond[component].MinLevel, &L) || !LevelToAD(slot, info.cond[component].MaxLevel, &H)) return;
  const int64_t block = std::max<int32_t>(slot.Rate / 5, 1);
  LevelBlocks(slot.CompLevel[component], records, block, count, [&](AUTOSTAGELEVEL& r, int64_t from, int64_t to) {
    int32_t lo = INT32_MAX, hi = 0;
    int64_t sum = 0, taken = 0;
    for (int64_t j = from; j < to; ++j) {
      const int32_t v = std::abs(int32_t{samples[j]});
      lo = std::min(lo, v), hi = std::max(hi, v);
      if (L <= v && v <= H) sum += v, ++taken;
    }
    r.Min = lo, r.Max = hi, r.Range = hi - lo;
    r.Mean = taken ? static_cast<int32_t>(sum / taken) : 0;
  });
  slot.CompCount[component] = static_cast<int32_t>(records);
}

void MeasureTrendChannel(const AUTOSTAGEINFO& info, AUTOSTAGETREND& trend, const AUTOSTAGECHANNEL& channel,
                         const int16_t* samples, int32_t count) {
  if (trend.DivTime <= 0 || info.sampleRate <= 0 || channel.Rate <= 0 || trend.PointCapacity <= 0) return;
  const double first = std::trunc(static_cast<double>(info.pageStart) / info.sampleRate * 1000.0 / trend.DivTime);
  const double points = std::trunc(static_cast<double>(info.pageTime) * 1000.0 / trend.DivTime);
  const double per = std::trunc(static_cast<double>(channel.Rate) * trend.DivTime * 0.001);
  const int32_t capacity = std::min<int32_t>(trend.PointCapacity, static_cast<int32_t>(trend.Points.size()));
  if (first < 0 || first >= capacity || per < 1 || points < 1) return;
  const int64_t start = static_cast<int64_t>(first), n = static_cast<int64_t>(per);
  int64_t p = 0;
  for (; p < static_cast<int64_t>(points) && start + p < capacity; ++p) {
    const int64_t from = p * n;
    if (from + n > count) break;
    int64_t sum = 0, sumAbs = 0;
    int16_t lo = samples[from], hi = samples[from];
    for (int64_t j = from; j < from + n; ++j) {
      sum += samples[j], sumAbs += std::abs(int32_t{samples[j]});
      lo = std::min(lo, samples[j]), hi = std::max(hi, samples[j]);
    }
    TrendPoint& point = trend.Points[static_cast<size_t>(start + p)];
    point.Mean = static_cast<int16_t>(sum / n);
    point.MeanAbs = static_cast<int16_t>(std::min<int64_t>(sumAbs / n, 32767));
    point.Min = lo, point.Max = hi;
  }
  if (start + p > trend.PointCount) trend.PointCount = static_cast<int32_t>(start + p);
}

}  // namespace stagewise
