// Channel measurement for the owner's calibration, position-level and offset set-up: levels
// over a window at the time cursor, the two levels of a calibration step, the amplitude of
// calibration pulses and single samples, read from the page copies or from the live ring
// unrolled into them. Integer arithmetic throughout, so the native build tests it exactly.
#pragma once
#include <cstddef>
#include <cstdint>

#include "state.h"

namespace brainwatch {

// ---- basic computations over signed 16-bit samples --------------------------------------
int32_t PeakToPeak(const int16_t* x, int32_t n);                 // 0 when n <= 0
int32_t MeanOf(const int16_t* x, int32_t n);                     // 0 when n <= 0
int32_t RangePeakToPeak(const int16_t* x, int32_t a, int32_t b); // 0 when b < a
bool RangeMean(const int16_t* x, int32_t a, int32_t b, int32_t& mean);  // false when b < a
bool RangeMinMax(const int16_t* x, int32_t a, int32_t b, int32_t& mn, int32_t& mx);

// Extremum finder with hysteresis t into an extremum table (kPeakCapacity pairs); answers the
// number of extrema stored.
int32_t FindExtrema(const int16_t* x, int32_t n, int32_t t, std::vector<int32_t>& table);
inline int32_t ExtremumCount(const std::vector<int32_t>& t) { return t.size() >= 3 ? t[2] : 0; }
inline int32_t ExtremumPos(const std::vector<int32_t>& t, int32_t j) { return t[3 + 2 * size_t(j)]; }
inline int32_t ExtremumValue(const std::vector<int32_t>& t, int32_t j) { return t[4 + 2 * size_t(j)]; }

// Step-level finder over samples a..b (both inside x): the level before and after a step;
// both 0 when no step is found.
struct StepLevels {
  int32_t before, after;
};
StepLevels FindStepLevels(const int16_t* x, int32_t a, int32_t b, int32_t baseRate2);

// ---- the live ring -----------------------------------------------------------------------
// A view of the ring buffer: `frames` holds `size` bytes of frames of frameBytes bytes each.
struct RingView {
  const uint8_t* frames = nullptr;
  size_t size = 0;
  int32_t frameBytes = 0;
};
RingView RingOf(const MonitorState& s);

// Replaces the channel's page copy with its column of the ring in time order (pageSamples
// samples); false, with the copy untouched, when the ring cannot hold a page of the channel.
bool UnrollRing(MonitorState& s, const RingView& ring, int channel);

// The start of a ring measurement: answers the sweepMode to restore; sets sweepMode 2 and
// brings a sweep position that reached the page end back to 0.
uint16_t BeginRingMeasure(MonitorState& s);
inline void EndRingMeasure(MonitorState& s, uint16_t saved) { s.sweepMode = saved; }

// ---- the messages ---------------------------------------------------------------------------
// BWM_SETMEASUREWINDOW.
void SetMeasureWindow(MonitorState& s, int32_t lengthMs, int32_t offsetMs);
// BWM_CALPULSE (ring false) and BWM_SWEEPCALPULSE (ring true) for pulse kind 1 or 2.
void CalPulse(MonitorState& s, int kind, bool ring, const RingView& view);
// BWM_CALMEASURE / BWM_SWEEPCALSTEP for step 0, 1 or 2 and a window of lengthMs.
void CalStep(MonitorState& s, int step, int32_t lengthMs, bool ring, const RingView& view);
// BWM_SWEEPMEAN / BWM_MEASURECHANNEL: the mean over the window, 0 without data.
int32_t ChannelMean(MonitorState& s, int channel, int32_t lengthMs, bool ring, const RingView& view);
// BWM_MEASUREVALUE: kind 0 level before, 1 level after, 2 step height.
int32_t MeasureValue(MonitorState& s, int channel, int kind, int32_t lengthMs);
// BWM_GETOFFSETPOINT: the ring sample offsetMs after the cursor.
int32_t OffsetPoint(MonitorState& s, int channel, int32_t offsetMs, const RingView& view);
// BWM_COPYCHANNEL: at most cap samples of the measurement window into out; answers the count.
int32_t CopyChannel(MonitorState& s, int channel, int16_t* out, size_t cap, const RingView& view);

}  // namespace brainwatch
