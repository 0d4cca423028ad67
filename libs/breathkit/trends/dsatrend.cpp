// DSA points: per trend point, the spectra of the point's windows accumulated in the slot's
// FFT object, read back as the low band below the DSA edge and sixty 0.5 Hz bands to 30 Hz.
#include <algorithm>

#include "libs/breathkit/record/fftport.h"
#include "platform/movable.h"
#include "libs/breathkit/record/record.h"
#include "trendwork.h"

namespace breathkit {
namespace {

constexpr int kValuesPerPoint = 64;
constexpr int kBands = 60;

// The hop between windows: at rates that are multiples of 10, a little less than the length
// for 512-2048, so that a point of whole seconds ends on a window boundary.
int32_t Hop(int32_t length, int32_t rate) {
  if (rate % 10 == 0) {
    if (length == 512) return 500;
    if (length == 1024) return 1000;
    if (length == 2048) return 2000;
  }
  return length;
}

}  // namespace

void MakeDsaPoints(const RESPINFO& r, RespTrendSlot& s, float* points, int32_t room, const int16_t* samples,
                   int32_t count) {
  FftPort* fft = BoundFftPort();
  const int32_t length = s.fftPoint;
  void* object = s.fftObject;
  // A length the FFT cannot take made no object: no DSA points.
  if (!fft || !object || FftOrder(length) == 0) return;
  HRESPBLOCK scratchBlock = plat::MovableAlloc(size_t(length) * 8 + 1024);
  if (plat::MovableLockGuard<float> scratch(scratchBlock); scratch) {
    const RespTrendSource& c = s.sources[0];
    const int32_t n = s.samplesPerPoint;
    const int32_t hop = Hop(length, c.waveRate);
    const int32_t lastLine = length / 2;
    // The gain of a calibration without a digital span is 0 (never divided by).
    const double gain = c.digSpan != 0 ? double(c.physSpan) / double(c.digSpan) : 0.0;
    for (int32_t at = 0; at + n <= count && s.pointsInUse < room; at += n) {
      fft->SetRate(object, c.waveRate);
      fft->Clear(object);
      int16_t windows = 0;
      for (int32_t off = 0; off < n; off += hop) {
        const int32_t held = std::min(length, n - off);
        if (held >= length / 2) windows = int16_t(fft->AddWindow(object, samples + at + off, held));
      }
      fft->CopySpectrum(object, scratch.get());
      const float w = fft->LineWidth(object);
      float* value = points + int64_t(s.pointsInUse) * kValuesPerPoint;
      ++s.pointsInUse;
      if (!(w > 0.0f)) continue;  // the point keeps its content
      // Lines past the last one hold no power: a band reaching beyond it is cut there.
      auto band = [&](int32_t first, int32_t last) -> double {
        if (first > lastLine) return 0.0;
        return double(fft->BandPower(object, first, std::min(last, lastLine)));
      };
      const int32_t low = int32_t(std::clamp(double(r.dsaLowEdge) / (100.0 * double(w)), -1.0, double(lastLine)));
      value[0] = float(band(0, low) * gain);
      for (int i = 0; i < kBands; ++i) {
        const int32_t first = int32_t(i * 0.5 / double(w)), last = int32_t((i + 1) * 0.5 / double(w));
        value[1 + i] = float(band(first, last) * windows * gain);
      }
      for (int i = 1 + kBands; i < kValuesPerPoint; ++i) value[i] = 0.0f;
    }
  }
  plat::MovableFree(scratchBlock);
}

}  // namespace breathkit
