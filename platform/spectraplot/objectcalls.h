// The FFT-object calls that every analysis makes alike (make, free, window, mode, rate, bin
// width), for an engine's port over SPECTRAPLOT. Port is the engine's own interface, which
// declares these six with these signatures and adds the calls that are its own (how blocks are
// added, which band measures it reads); the engine's real port derives from ObjectCalls<Port>
// and makes only those.
#pragma once
#include <cstdint>

#include "spectraplot.h"

namespace spectraplot {

inline SpectraPlotHandle Object(void* spectrum) { return static_cast<SpectraPlotHandle>(spectrum); }

template <class Port>
class ObjectCalls : public Port {
 public:
  void* Create(int32_t order) override { return SpectraPlotCreate(order); }
  void Delete(void* spectrum) override { SpectraPlotDelete(Object(spectrum)); }
  void SetWindow(void* spectrum, int32_t window) override { SpectraPlotSetWindow(Object(spectrum), window); }
  void SetMode(void* spectrum, int32_t mode) override { SpectraPlotSetMode(Object(spectrum), mode); }
  void SetRate(void* spectrum, int32_t rate) override { SpectraPlotSetInfo(Object(spectrum), SPI_RATE, 0, rate); }
  float BinWidth(void* spectrum) override { return SpectraPlotBinWidth(Object(spectrum)); }
};

}  // namespace spectraplot
