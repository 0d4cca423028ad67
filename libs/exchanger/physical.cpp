// The page conversion to physical values, in the build for every x86-64 processor and in one
// for processors with AVX2 (chosen at run time). Both convert exactly (every 16-bit value is a
// double), then multiply and add as two operations: the AVX2 build leaves fused multiply-add
// out, so its values are those of the plain loop.
#include "libs/exchanger/physical.h"

#include "platform/cpuchoice.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#endif

namespace exchanger {

namespace {

void PlainValues(const int16_t* digital, int64_t count, double scale, double offset, double* physical) {
  for (int64_t i = 0; i < count; ++i) physical[i] = double(digital[i]) * scale + offset;
}

#if defined(__x86_64__) || defined(_M_X64)
__attribute__((target("avx2"))) void WideValues(const int16_t* digital, int64_t count, double scale, double offset,
                                                double* physical) {
  const __m256d s = _mm256_set1_pd(scale), o = _mm256_set1_pd(offset);
  int64_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i d = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(digital + i)));
    const __m256d lo = _mm256_cvtepi32_pd(_mm256_castsi256_si128(d));
    const __m256d hi = _mm256_cvtepi32_pd(_mm256_extracti128_si256(d, 1));
    _mm256_storeu_pd(physical + i, _mm256_add_pd(_mm256_mul_pd(lo, s), o));
    _mm256_storeu_pd(physical + i + 4, _mm256_add_pd(_mm256_mul_pd(hi, s), o));
  }
  PlainValues(digital + i, count - i, scale, offset, physical + i);
}
#endif

using Wide = plat::ProcessorChoice<struct WideBuild, plat::ProcessorHasAvx2>;

}  // namespace

bool WidePhysicalValues() { return Wide::On(); }
void UseWidePhysicalValues(bool wide) { Wide::Use(wide); }

void PhysicalValues(const int16_t* digital, int64_t count, double scale, double offset, double* physical) {
#if defined(__x86_64__) || defined(_M_X64)
  if (Wide::On()) return WideValues(digital, count, scale, offset, physical);
#endif
  PlainValues(digital, count, scale, offset, physical);
}

}  // namespace exchanger
