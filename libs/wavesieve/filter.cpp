// The filter exports: each runs the build of the filter calls that the processor can run.
#include "filter_isa.h"
#include "platform/cpuchoice.h"

namespace wavesieve {

namespace {

bool ProcessorRunsFused() {
  const plat::ProcessorFeatures runs = plat::ProcessorRuns();
  return runs.avx2 && runs.fma;
}

using Fused = plat::ProcessorChoice<struct FusedBuild, ProcessorRunsFused>;

}  // namespace

bool FusedKernels() { return Fused::On(); }
void UseFusedKernels(bool fused) { Fused::Use(fused); }

}  // namespace wavesieve

#define WAVESIEVE_EXPORT_CALL(name, params, args) \
  int32_t WINAPI WAVESIEVE##name params { return wavesieve::Fused::On() ? wavesieve::fused::name args : wavesieve::base::name args; }

extern "C" {
WAVESIEVE_FILTER_CALLS(WAVESIEVE_EXPORT_CALL)
}
