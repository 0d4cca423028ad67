// wavesieve_bench <channel.raw>: times the filter kernels over one channel of 16-bit
// samples (the caller's 8-hour 200 Hz recording) and prints one line per kernel:
//   <name> <sections> <samples> <best seconds> <floor seconds> <ratio of each round>... |
//   <whole-channel ratio of each round>...
// The floor is the time this processor takes for the kernel's multiplies alone, 5 per
// section and sample, as independent multiply-adds of the kind the kernels run (fused where
// the filter calls run their fused build): what a cascade costs when its sections'
// recursions overlap perfectly. Both are timed on the thread's processor time, so that on a
// shared machine the time other processes take meanwhile is not counted (their load on the
// caches, the memory and a core's other thread still is).
// A round filters the whole channel in 16 consecutive slices, one call each (the states carry
// from call to call, so the outputs are those of one call), and times each slice's multiplies
// right after it: a neighbour that takes the core or its caches for a while hits a slice of
// the kernel and the floor's slice beside it alike, not the kernel's whole run and then none of
// the floor's. A round's ratio is its fastest kernel slice against its fastest floor slice
// (per sample); the whole-channel ratio (the slices' sums) is printed after it. The best
// seconds are the best sums. bench/wavesieve-bench runs it beside scipy's sosfilt on the same
// channel.
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "bench/clock.h"
#include "libs/wavesieve/filter_isa.h"
#include "wavesieve.h"

namespace {

constexpr int kMultipliesPerSection = 5;
constexpr int kRounds = 15;  // rounds of each kernel, each beside a floor of its own
constexpr int kSlices = 16;  // calls of a round, each timed beside its floor
constexpr int kChains = 12;  // independent multiply-adds in flight, more than latency times pipes

// Twelve chains of multiply-adds, rounds times each; the chains start apart so that the
// compiler cannot merge them, the scalar intrinsics keep them one multiply each, and the
// unrolled loop keeps every chain in a register.
struct Chains {
  __m128d a[kChains];
  const __m128d m = _mm_set_sd(0.999999), c = _mm_set_sd(1e-9);
  Chains() {
    for (int j = 0; j < kChains; ++j) a[j] = _mm_set_sd(1.0 + 0.1 * j);
  }
  double Sum() const {
    double sum = 0;
    for (const __m128d& v : a) sum += _mm_cvtsd_f64(v);
    return sum;
  }
};

__attribute__((target("avx2,fma"))) double FusedChains(long rounds) {
  Chains k;
  for (long i = 0; i < rounds; ++i)
#pragma GCC unroll 12
    for (__m128d& v : k.a) v = _mm_fmadd_sd(v, k.m, k.c);
  return k.Sum();
}

double PlainChains(long rounds) {
  Chains k;
  for (long i = 0; i < rounds; ++i)
#pragma GCC unroll 12
    for (__m128d& v : k.a) v = _mm_add_sd(_mm_mul_sd(v, k.m), k.c);
  return k.Sum();
}

// Seconds for count independent multiply-adds (rounded to whole rounds of the chains).
volatile double g_chainSum;  // the chains' results, kept so that the compiler keeps the chains

double MultiplyFloor(long count) {
  const double t0 = bench::ThreadTime();
  g_chainSum = wavesieve::FusedKernels() ? FusedChains(count / kChains) : PlainChains(count / kChains);
  return bench::ThreadTime() - t0;
}

struct Case {
  const char* name;
  int sections;
  std::function<void(FilterInfoHandle, int32_t at, int32_t count)> run;  // samples [at, at + count)
};

}  // namespace

int main(int argc, char** argv) {
  // "base" times the build of the filter calls for every processor, also where the fused one runs.
  const bool base = argc == 3 && std::strcmp(argv[2], "base") == 0;
  if (argc != 2 && !base) {
    std::fprintf(stderr, "usage: wavesieve_bench <channel.raw> [base]\n");
    return 2;
  }
  if (base) wavesieve::UseFusedKernels(false);
  std::FILE* f = std::fopen(argv[1], "rb");
  if (!f) return 1;
  std::vector<int16_t> x;
  int16_t buf[4096];
  size_t got;
  while ((got = std::fread(buf, 2, 4096, f)) > 0) x.insert(x.end(), buf, buf + got);
  std::fclose(f);
  const int32_t n = int32_t(x.size());

  FilterInfoHandle h = WAVESIEVECreateInfo(1);
  WAVESIEVESetInfo(h, WSI_CHANNELS, 0, 1);
  WAVESIEVESetInfo(h, WSI_HFF, 0, 3000);    // 30 Hz
  WAVESIEVESetInfo(h, WSI_RAPID, 0, 2500);  // 25 Hz
  WAVESIEVESetInfo(h, WSI_EXTNOTCH, 0, 1);
  WAVESIEVESetInfo(h, WSI_EXTNOTCHON, 0, 1);
  WAVESIEVESetInfo(h, WSI_EXTNOTCHCOUNT, 0, 4);
  WAVESIEVESetInfo(h, WSI_EXTNOTCHFREQ, 0, 600);
  WAVESIEVESetInfo(h, WSI_EXTNOTCHQSTEP, 0, 1);
  WAVESIEVESetInfo(h, WSI_EXTNOTCHQ, 0, 100);
  WAVESIEVECalculateElement(h);

  std::vector<int16_t> s16(x), o16(n);
  std::vector<float> f32(x.begin(), x.end()), of(n);
  std::vector<int32_t> i32(x.begin(), x.end()), o32(n);
  const Case cases[] = {
      {"lff_short", 1,
       [&](auto h, int32_t i, int32_t m) { WAVESIEVELFFShortData(h, 1, 0, &s16[i], &o16[i], m); }},
      {"lff_short_inplace", 1,
       [&](auto h, int32_t i, int32_t m) { WAVESIEVELFFShortData(h, 1, 0, &o16[i], &o16[i], m); }},
      {"lff_float", 1,
       [&](auto h, int32_t i, int32_t m) { WAVESIEVELFFFloatData(h, 1, 0, &f32[i], &of[i], m); }},
      {"lff2_short", 2,
       [&](auto h, int32_t i, int32_t m) { WAVESIEVELFFShortData(h, 2, 0, &s16[i], &o16[i], m); }},
      {"hff_short", 1,
       [&](auto h, int32_t i, int32_t m) { WAVESIEVEHFFShortData(h, 1, 0, &s16[i], &o16[i], m); }},
      {"hff_float", 1,
       [&](auto h, int32_t i, int32_t m) { WAVESIEVEHFFFloatData(h, 1, 0, &f32[i], &of[i], m); }},
      {"hff_long", 1,
       [&](auto h, int32_t i, int32_t m) { WAVESIEVEHFFLongData(h, 1, 0, &i32[i], &o32[i], m, 4, 4); }},
      {"hff_longshort", 1,
       [&](auto h, int32_t i, int32_t m) { WAVESIEVEHFFLongShortData(h, 1, 0, &i32[i], &o16[i], m, 2, 100); }},
      {"notch_short", 1,
       [&](auto h, int32_t i, int32_t m) { WAVESIEVENotchShortData(h, 1, 0, &s16[i], &o16[i], m); }},
      {"bandpass_short", 1,
       [&](auto h, int32_t i, int32_t m) { WAVESIEVEBandPassShortData(h, 1, 0, &s16[i], &o16[i], m); }},
      {"rapid_short", 2,
       [&](auto h, int32_t i, int32_t m) { WAVESIEVERapidShortData(h, 1, 0, &s16[i], &o16[i], m); }},
      {"multi_short", 3,
       [&](auto h, int32_t i, int32_t m) { WAVESIEVEMultiShortData(h, 7, 0, &s16[i], &o16[i], m, 2); }},
      {"multi_longshort_extra", 7,
       [&](auto h, int32_t i, int32_t m) { WAVESIEVEMultiLongShortData(h, 7, 0, &i32[i], &o16[i], m, 4, 2, 1, 0); }},
  };
  // The first line names the build of the filter calls that ran (the rounds depend on it).
  std::printf("# build %s\n", wavesieve::FusedKernels() ? "fused" : "base");
  for (const Case& c : cases) {
    // the floor is timed beside the kernel, slice for slice, so that both see the same load;
    // each round's ratios are printed after the best times
    double best = 1e30, floor = 1e30;
    std::vector<double> ratios, whole;
    for (int round = 0; round < kRounds; ++round) {
      std::copy(x.begin(), x.end(), o16.begin());
      WAVESIEVEClearElement(h);
      double kernelSum = 0, floorSum = 0, kernelLeast = 1e30, floorLeast = 1e30;  // least per sample
      for (int slice = 0; slice < kSlices; ++slice) {
        const int32_t at = int32_t(int64_t(n) * slice / kSlices), m = int32_t(int64_t(n) * (slice + 1) / kSlices) - at;
        const double t0 = bench::ThreadTime();
        c.run(h, at, m);
        const double kernel = bench::ThreadTime() - t0;
        const double f = MultiplyFloor(long(m) * kMultipliesPerSection * c.sections);
        kernelSum += kernel, floorSum += f;
        kernelLeast = std::min(kernelLeast, kernel / m), floorLeast = std::min(floorLeast, f / m);
      }
      best = std::min(best, kernelSum);
      floor = std::min(floor, floorSum);
      ratios.push_back(kernelLeast / floorLeast);
      whole.push_back(kernelSum / floorSum);
    }
    std::printf("%s %d %d %.6f %.6f", c.name, c.sections, n, best, floor);
    for (double r : ratios) std::printf(" %.3f", r);
    std::printf(" |");
    for (double r : whole) std::printf(" %.3f", r);
    std::printf("\n");
  }
  WAVESIEVEDeleteInfo(h);
  return 0;
}
