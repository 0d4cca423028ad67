// The filter calls as each instruction-set build of filter_impl.h defines them, and the
// choice between the builds.
#pragma once
#include "wavesieve.h"

// X(name, (parameters), (arguments)) for the four sample types of one filter family: 16-bit,
// float, strided 32-bit, and 32-bit less an offset and divided into 16-bit; sw names the
// family's switch (a mode for the LFF).
#define WAVESIEVE_FAMILY_CALLS(X, Family, sw) \
  X(Family##ShortData, (FilterInfoHandle h, int32_t sw, int32_t channel, const int16_t* in, int16_t* out, int32_t count), (h, sw, channel, in, out, count)) \
  X(Family##FloatData, (FilterInfoHandle h, int32_t sw, int32_t channel, const float* in, float* out, int32_t count), (h, sw, channel, in, out, count)) \
  X(Family##LongData, (FilterInfoHandle h, int32_t sw, int32_t channel, const int32_t* in, int32_t* out, int32_t count, int32_t inStride, int32_t outStride), (h, sw, channel, in, out, count, inStride, outStride)) \
  X(Family##LongShortData, (FilterInfoHandle h, int32_t sw, int32_t channel, const int32_t* in, int16_t* out, int32_t count, int32_t divisor, int32_t offset), (h, sw, channel, in, out, count, divisor, offset))

// X(name, (parameters), (arguments)) for every filter call.
#define WAVESIEVE_FILTER_CALLS(X) \
  WAVESIEVE_FAMILY_CALLS(X, HFF, sw) \
  WAVESIEVE_FAMILY_CALLS(X, LFF, mode) \
  WAVESIEVE_FAMILY_CALLS(X, Notch, sw) \
  WAVESIEVE_FAMILY_CALLS(X, BandPass, sw) \
  WAVESIEVE_FAMILY_CALLS(X, Rapid, sw) \
  X(RapidShortDataEx, (FilterInfoHandle h, int32_t sw, int32_t channel, const int16_t* in, int16_t* out, int32_t count, int32_t inStride, int32_t outStride), (h, sw, channel, in, out, count, inStride, outStride)) \
  X(MultiShortData, (FilterInfoHandle h, int32_t mask, int32_t channel, const int16_t* in, int16_t* out, int32_t count, int32_t stride), (h, mask, channel, in, out, count, stride)) \
  X(MultiFloatData, (FilterInfoHandle h, int32_t mask, int32_t channel, const float* in, float* out, int32_t count, int32_t stride), (h, mask, channel, in, out, count, stride)) \
  X(MultiLongData, (FilterInfoHandle h, int32_t mask, int32_t channel, const int32_t* in, int32_t* out, int32_t count, int32_t inStride, int32_t outStride), (h, mask, channel, in, out, count, inStride, outStride)) \
  X(MultiLongDataEx, (FilterInfoHandle h, int32_t mask, int32_t channel, const int32_t* in, int32_t* out, int32_t count, int32_t inStride, int32_t outStride, int32_t offset), (h, mask, channel, in, out, count, inStride, outStride, offset)) \
  X(MultiLongShortData, (FilterInfoHandle h, int32_t mask, int32_t channel, const int32_t* in, int16_t* out, int32_t count, int32_t inStride, int32_t outStride, int32_t divisor, int32_t offset), (h, mask, channel, in, out, count, inStride, outStride, divisor, offset)) \
  X(RepeatElementChData, (FilterInfoHandle h, int32_t channel, int32_t value, int32_t count), (h, channel, value, count)) \
  X(GetMinMaxShortData, (FilterInfoHandle h, const int16_t* samples, int32_t count, int32_t* minimum, int32_t* maximum), (h, samples, count, minimum, maximum)) \
  X(GetMinMaxFloatData, (FilterInfoHandle h, const float* samples, int32_t count, float* minimum, float* maximum), (h, samples, count, minimum, maximum))

#define WAVESIEVE_DECLARE_CALL(name, params, args) int32_t name params;

namespace wavesieve {
namespace base {
WAVESIEVE_FILTER_CALLS(WAVESIEVE_DECLARE_CALL)
}
// Built with AVX2 and fused multiply-add: one rounding less per multiply-add, so its
// results may differ from the base build's in the last bits.
namespace fused {
WAVESIEVE_FILTER_CALLS(WAVESIEVE_DECLARE_CALL)
}
// True when the processor (and the system) runs the fused build; tests may force either.
bool FusedKernels();
void UseFusedKernels(bool fused);
}  // namespace wavesieve
