/*
 * Forwards each bank call to one exported WAVESIEVE function and returns that function's result
 * unchanged. The class keeps no state of its own: settings, coefficients and filter states live
 * behind the handle. A caller therefore creates a handle, sets items, designs, runs its passes
 * block by block, and deletes the handle itself.
 */
#include "libs/wavesieve/bank.h"

#include "wavesieve.h"

namespace wavesieve {
namespace {
FilterInfoHandle F(FilterHandle h) { return static_cast<FilterInfoHandle>(h); }
}  // namespace

FilterHandle WaveSieveBank::Create(int32_t elements) { return WAVESIEVECreateInfo(elements); }
void WaveSieveBank::Delete(FilterHandle filter) { WAVESIEVEDeleteInfo(F(filter)); }
int32_t WaveSieveBank::Set(FilterHandle filter, int32_t item, int32_t element, int32_t value) {
  return WAVESIEVESetInfo(F(filter), item, element, value);
}
int32_t WaveSieveBank::Design(FilterHandle filter) { return WAVESIEVECalculateElement(F(filter)); }
int32_t WaveSieveBank::ClearStates(FilterHandle filter) { return WAVESIEVEClearElement(F(filter)); }
int32_t WaveSieveBank::LowCut(FilterHandle filter, int32_t element, const int16_t* in, int16_t* out, int32_t count) {
  // The literal 1 is the switch argument, so callers cannot turn it off through this interface.
  return WAVESIEVELFFShortData(F(filter), 1, element, in, out, count);
}
int32_t WaveSieveBank::HighCut(FilterHandle filter, int32_t element, const int16_t* in, int16_t* out, int32_t count) {
  return WAVESIEVEHFFShortData(F(filter), 1, element, in, out, count);
}
int32_t WaveSieveBank::BandPass(FilterHandle filter, int32_t element, const int16_t* in, int16_t* out, int32_t count) {
  return WAVESIEVEBandPassShortData(F(filter), 1, element, in, out, count);
}

}  // namespace wavesieve
