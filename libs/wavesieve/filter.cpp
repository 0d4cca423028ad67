// The filter exports: each runs the build of the filter calls that the processor can run.
#include "filter_isa.h"

namespace wavesieve {

namespace {

bool ProcessorRunsFused() {
#if defined(__x86_64__) || defined(_M_X64)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
  return false;
#endif
}

bool& Fused() {
  static bool fused = ProcessorRunsFused();
  return fused;
}

}  // namespace

bool FusedKernels() { return Fused(); }
void UseFusedKernels(bool fused) { Fused() = fused && ProcessorRunsFused(); }

}  // namespace wavesieve

#define WAVESIEVE_EXPORT_CALL(name, params, args) \
  int32_t WINAPI WAVESIEVE##name params { return wavesieve::Fused() ? wavesieve::fused::name args : wavesieve::base::name args; }

extern "C" {
WAVESIEVE_FILTER_CALLS(WAVESIEVE_EXPORT_CALL)
}
