// Measurements over the live ring: each unrolls the ring into the channel's page copy in
// time order first, so that the sweep position does not matter to the window that is measured.
#pragma once
#include <cstdint>
#include <vector>

#include "state.h"

namespace brainwatch {

// Extrema of samples 0 to n - 1 with hysteresis t: {index, value} pairs, at most `capacity`.
struct Extremum {
  int32_t position, value;
};
std::vector<Extremum> FindExtrema(const int16_t* x, int32_t n, int32_t t, int capacity = 200);

// Levels before and after a step within samples a to b of a copy of n samples (m = the samples
// of 100 ms at the page rate); both 0 when no step is found. Reads stay inside the copy.
struct StepLevels {
  int32_t before, after;
};
StepLevels FindStepLevels(const int16_t* x, int32_t n, int32_t a, int32_t b, int32_t pageRate);

// Ring window of a measurement of `ms` milliseconds from the cursor: copy indexes f to h
// (h < f: empty), cut at the copy's end.
struct RingWindow {
  int32_t f, h;
};
RingWindow RingWindowAt(const MonitorState& s, int32_t ms);

// BWM_SWEEPCALPULSE over every shown channel whose calMethod is the pulse kind (1 square, 2 sine).
void RingCalPulse(MonitorState& s, int kind);
// BWM_SWEEPCALSTEP: step 0 or 1 measures a level, step 2 an offset; window of `ms` from the cursor.
void RingCalStep(MonitorState& s, int step, int32_t ms);
// BWM_SWEEPMEAN: the mean of a shown channel over the window, 0 without data.
int32_t RingMean(MonitorState& s, int channel, int32_t ms);

}  // namespace brainwatch
