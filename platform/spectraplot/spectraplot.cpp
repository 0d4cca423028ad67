// The exported calls over the FFT objects, and the table of live objects that tells a
// handle of ours from anything else a caller may pass.
#include "spectraplot.h"

#include <cmath>
#include <limits>
#include <new>

#include "platform/spectraplot/spectrum.h"
#include "platform/guarded.h"
#include "platform/livehandles.h"

namespace spectraplot {

namespace {

// The one way to the table in these calls: create inserts, delete erases, and Lock looks up.
std::unordered_set<Spectrum*>& LiveObjects() { return plat::LiveHandles<Spectrum>(); }

// Compares the pointer's value with the table and never reads through it, so a deleted or foreign
// pointer can be asked about. Nothing is held for the caller: the result is good only until that
// object is deleted.
Spectrum* Lock(SpectraPlotHandle handle) {
  if (!handle) return nullptr;
  auto* s = reinterpret_cast<Spectrum*>(handle);
  return LiveObjects().count(s) ? s : nullptr;
}

// The object when the call addresses a valid range of its one spectrum.
Spectrum* LockRange(SpectraPlotHandle handle, int32_t index, int32_t first, int32_t last) {
  Spectrum* s = Lock(handle);
  // The measures of Spectrum loop over first..last without checking, so this test is what keeps
  // them inside the bins.
  return (s && index == 0 && s->ValidRange(first, last)) ? s : nullptr;
}

// Results leave as floats; a value beyond float range (a spectrum of a huge rate) is
// limited rather than made infinite.
float ToFloat(double v) {
  constexpr double kMax = std::numeric_limits<float>::max();
  // Only NaN differs from itself; it would pass both comparisons below unnoticed.
  if (!(v == v)) return 0.0f;
  if (v > kMax) return float(kMax);
  if (v < -kMax) return float(-kMax);
  return float(v);
}

}  // namespace

}  // namespace spectraplot

using spectraplot::Spectrum;

extern "C" {

SpectraPlotHandle WINAPI SpectraPlotCreate(int32_t order) {
  return plat::Guarded<SpectraPlotHandle>(nullptr, [&]() -> SpectraPlotHandle {
    std::unique_ptr<Spectrum> s = Spectrum::Create(order);
    if (!s) return nullptr;
    // Inserted while the unique_ptr still owns the object, so an insert that throws frees it;
    // release comes last, and from then on the table's entry and SpectraPlotDelete govern its
    // life.
    spectraplot::LiveObjects().insert(s.get());
    return reinterpret_cast<SpectraPlotHandle>(s.release());
  });
}

// Answers null whether or not anything was deleted, so a caller can assign the result to its
// handle.
SpectraPlotHandle WINAPI SpectraPlotDelete(SpectraPlotHandle object) {
  if (Spectrum* s = spectraplot::Lock(object)) {
    // The entry must go with the object, or a later call with the old handle would pass Lock and
    // reach freed memory.
    spectraplot::LiveObjects().erase(s);
    delete s;
  }
  return nullptr;
}

// Stores nothing: it only confirms that power is the mode in use.
int32_t WINAPI SpectraPlotSetMode(SpectraPlotHandle object, int32_t mode) {
  return (spectraplot::Lock(object) && mode == SPMODE_POWER) ? 1 : 0;
}

int32_t WINAPI SpectraPlotSetInfo(SpectraPlotHandle object, int32_t item, int32_t index, int32_t value) {
  Spectrum* s = spectraplot::Lock(object);
  // A rate of 0 is accepted; power can still be read, while the measures in hertz answer 0.
  if (!s || item != SPI_RATE || index != 0 || value < 0) return 0;
  s->SetRate(value);
  return 1;
}

int32_t WINAPI SpectraPlotSetWindow(SpectraPlotHandle object, int32_t window) {
  Spectrum* s = spectraplot::Lock(object);
  return (s && s->SetWindow(window)) ? 1 : 0;
}

int32_t WINAPI SpectraPlotClear(SpectraPlotHandle object) {
  Spectrum* s = spectraplot::Lock(object);
  if (!s) return 0;
  s->Clear();
  return 1;
}

// Answers how many blocks the mean now holds, or 0 when the block is refused.
int32_t WINAPI SpectraPlotAddData(SpectraPlotHandle object, int32_t kind, int32_t index, const int16_t* samples, int32_t count) {
  Spectrum* s = spectraplot::Lock(object);
  if (!s || (kind != SPDATA_SINGLE && kind != SPDATA_AVERAGE && kind != SPDATA_RUNNING) || index != 0) return 0;
  // These checks must stay ahead of the Clear below, so that a refused single block leaves the old
  // spectrum in place. For order 8 the count may be 1..256.
  if (!samples || count < 1 || count > s->Points()) return 0;
  if (kind == SPDATA_SINGLE) s->Clear();
  const int64_t blocks = s->Add(samples, count);
  // The count is kept in 64 bits and held at INT32_MAX here, as a plain cast could turn it
  // negative.
  return blocks > INT32_MAX ? INT32_MAX : int32_t(blocks);
}

// No buffer length is passed, so `out` must have room for LastBin() + 1 floats, 257 for order 9.
// The answer is the number written, or 0 with the buffer untouched.
int32_t WINAPI SpectraPlotCopySpectrum(SpectraPlotHandle object, int32_t kind, int32_t index, float* out) {
  Spectrum* s = spectraplot::Lock(object);
  if (!s || kind != SPCOPY_POWER || index != 0 || !out) return 0;
  for (int k = 0; k <= s->LastBin(); ++k) out[k] = spectraplot::ToFloat(s->Power(k));
  return s->LastBin() + 1;
}

// 0 stands both for a refused call and for a band without power.
float WINAPI SpectraPlotBandPower(SpectraPlotHandle object, int32_t index, int32_t first, int32_t last) {
  Spectrum* s = spectraplot::LockRange(object, index, first, last);
  return s ? spectraplot::ToFloat(s->BandPower(first, last)) : 0.0f;
}

float WINAPI SpectraPlotBinWidth(SpectraPlotHandle object) {
  Spectrum* s = spectraplot::Lock(object);
  return s ? spectraplot::ToFloat(s->BinWidth()) : 0.0f;
}

float WINAPI SpectraPlotMeanFrequency(SpectraPlotHandle object, int32_t index, int32_t first, int32_t last) {
  Spectrum* s = spectraplot::LockRange(object, index, first, last);
  return s ? spectraplot::ToFloat(s->MeanFrequency(first, last)) : 0.0f;
}

// The percentage is checked inside Spectrum::EdgeFrequency, which answers 0 outside 0..100.
float WINAPI SpectraPlotEdgeFrequency(SpectraPlotHandle object, int32_t index, int32_t first, int32_t last, int32_t percent) {
  Spectrum* s = spectraplot::LockRange(object, index, first, last);
  return s ? spectraplot::ToFloat(s->EdgeFrequency(first, last, percent)) : 0.0f;
}

int32_t WINAPI SpectraPlotFit(SpectraPlotHandle object, int32_t index, int32_t model, int32_t weighting, int32_t first,
                              int32_t last, double* out) {
  if (!out) return 0;
  // Zeroed before any other check, so a refused fit never leaves old figures in the caller's
  // array.
  out[0] = out[1] = out[2] = 0.0;
  Spectrum* s = spectraplot::LockRange(object, index, first, last);
  if (!s || model != SPFIT_POWERLAW || weighting != SPFIT_EACHBIN) return 0;
  spectraplot::FitResult fit;
  // Fails with fewer than two usable bins. Bin 0 has no logarithm and is skipped, so 0..1 cannot
  // be fitted, while 0..2 can if bins 1 and 2 hold power.
  if (!s->PowerLawFit(first, last, &fit)) return 0;
  out[0] = fit.exponent;
  out[1] = fit.amplitude;
  out[2] = fit.r2;
  return 1;
}

// Forwards, as do the two calls below, so each pair answers the same to the last bit and refuses
// the same input.
float WINAPI SpectraPlotSumPower(SpectraPlotHandle object, int32_t index, int32_t first, int32_t last) {
  return SpectraPlotBandPower(object, index, first, last);
}

float WINAPI SpectraPlotCharacteristicFrequency(SpectraPlotHandle object, int32_t index, int32_t first, int32_t last) {
  return SpectraPlotMeanFrequency(object, index, first, last);
}

float WINAPI SpectraPlotPercentEdge(SpectraPlotHandle object, int32_t index, int32_t first, int32_t last,
                                    int32_t percent) {
  return SpectraPlotEdgeFrequency(object, index, first, last, percent);
}

}  // extern "C"
