// Any sequence of calls a caller can make: objects of any order, settings of any value,
// blocks of any length (each buffer exactly as long as the count claims, so a read past it
// is caught), band queries with hostile bins and percentages, and calls on deleted objects.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "spectraplot.h"
#include "platform/fuzzing/input.h"

using fuzzing::Input;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  int32_t order = in.Next();
  SpectraPlotHandle h = SpectraPlotCreate(order);
  SpectraPlotHandle dead = nullptr;
  double out[3];
  for (int step = 0; step < 64 && in.n > 0; ++step) {
    const uint32_t raw = uint32_t(in.Next());
    const uint32_t op = raw % 13;
    SpectraPlotHandle target = (raw & 0x100) ? dead : h;
    switch (op) {
      case 0:
        SpectraPlotDelete(h);
        order = 8 + int32_t(uint32_t(in.Next()) % 6) - 1;  // 7..12, one of them refused
        h = SpectraPlotCreate(order);
        break;
      case 1: SpectraPlotSetWindow(target, in.Next()); break;
      case 2: SpectraPlotSetInfo(target, in.Next() & 7, in.Next() & 1, in.Next()); break;
      case 3: SpectraPlotSetMode(target, in.Next()); break;
      case 4: SpectraPlotClear(target); break;
      case 5: {
        const int32_t pick = in.Next();
        const int32_t kind = (pick & 1) ? ((pick & 2) ? SPDATA_RUNNING : SPDATA_AVERAGE) : in.Next();
        const int32_t count = in.Next() % 5000;
        std::vector<int16_t> block(count > 0 ? size_t(count) : 1);
        for (size_t i = 0; i < block.size() && i < 64; ++i) block[i] = int16_t(in.Next());
        for (size_t i = 64; i < block.size(); ++i) block[i] = int16_t(block[i % 64] * int16_t(i));
        SpectraPlotAddData(target, kind, in.Next() & 1, block.data(), count);
        break;
      }
      case 6:
        SpectraPlotBandPower(target, in.Next() & 1, in.Next(), in.Next());
        SpectraPlotSumPower(target, in.Next() & 1, in.Next(), in.Next());
        break;
      case 7:
        SpectraPlotEdgeFrequency(target, 0, in.Next(), in.Next(), in.Next());
        SpectraPlotPercentEdge(target, 0, in.Next(), in.Next(), in.Next());
        break;
      case 8:
        SpectraPlotMeanFrequency(target, 0, in.Next(), in.Next());
        SpectraPlotCharacteristicFrequency(target, 0, in.Next(), in.Next());
        break;
      case 9: SpectraPlotFit(target, 0, in.Next() & 1, in.Next() & 1, in.Next(), in.Next(), out); break;
      case 10:
        // a deleted object must be refused by every later call
        dead = h;
        SpectraPlotDelete(h);
        h = nullptr;
        SpectraPlotBandPower(dead, 0, 0, 10);
        SpectraPlotAddData(dead, SPDATA_AVERAGE, 0, reinterpret_cast<const int16_t*>(out), 4);
        break;
      case 11: {
        // the copy gets exactly the bins of a live object's order: a write past them is caught
        const int32_t bins = (order >= 8 && order <= 12) ? (1 << order) / 2 + 1 : 1;
        std::vector<float> spectrum(static_cast<size_t>(bins));
        SpectraPlotCopySpectrum(target, in.Next() & 3, in.Next() & 1, spectrum.data());
        break;
      }
      default: SpectraPlotBinWidth(target); break;
    }
  }
  SpectraPlotDelete(h);
  return 0;
}
