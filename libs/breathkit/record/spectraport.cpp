// The FFT port over SPECTRAPLOT: natively its portable calls, in the DLL its ordinals.
#include "fftport.h"
#include "spectraplot.h"

namespace breathkit {
namespace {

SpectraPlotHandle H(void* object) { return static_cast<SpectraPlotHandle>(object); }

class SpectraplotPort final : public FftPort {
 public:
  void* Create(int32_t order) override { return SpectraPlotCreate(order); }
  void SetOption(void* o, int16_t option) override { SpectraPlotSetWindow(H(o), option); }
  void SetMode(void* o, int32_t mode) override { SpectraPlotSetMode(H(o), mode); }
  void* Release(void* o) override { return SpectraPlotDelete(H(o)); }
  void SetRate(void* o, int32_t rate) override { SpectraPlotSetInfo(H(o), SPI_RATE, 0, rate); }
  void Clear(void* o) override { SpectraPlotClear(H(o)); }
  int32_t AddWindow(void* o, const int16_t* samples, int32_t count) override {
    return SpectraPlotAddData(H(o), SPDATA_RUNNING, 0, samples, count);
  }
  int32_t CopySpectrum(void* o, float* out) override { return SpectraPlotCopySpectrum(H(o), SPCOPY_POWER, 0, out); }
  float LineWidth(void* o) override { return SpectraPlotBinWidth(H(o)); }
  float BandPower(void* o, int32_t first, int32_t last) override { return SpectraPlotBandPower(H(o), 0, first, last); }
};

}  // namespace

FftPort* SpectraplotFft() {
  static SpectraplotPort port;
  return &port;
}

int32_t FftOrder(int32_t length) {
  for (int32_t order = SPECTRAPLOT_MIN_ORDER; order <= SPECTRAPLOT_MAX_ORDER; ++order)
    if (length == int32_t(1) << order) return order;
  return 0;
}

}  // namespace breathkit
