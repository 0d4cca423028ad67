// Digital samples of a page turned into physical values: physical = digital x scale + offset,
// each value with one rounding for the multiply and one for the add (never fused), so that
// every processor and both builds give the same values bit for bit.
#pragma once
#include <cstdint>

namespace exchanger {

// count values from digital into physical (which may not overlap it); nothing for a count of
// 0 or less. Runs four values to an instruction where the processor has AVX2.
void PhysicalValues(const int16_t* digital, int64_t count, double scale, double offset, double* physical);

// True when the AVX2 build runs; tests may force the plain one (and back, where the processor
// has AVX2).
bool WidePhysicalValues();
void UseWidePhysicalValues(bool wide);

}  // namespace exchanger
