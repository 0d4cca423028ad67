// The component detectors and page measures of one analysis slot. Each works on the slot's
// page after its component filter: count samples from the page start, A/D units.
//
// Levels of the conditions are physical units; a detector turns them into A/D units once per
// call as level x CalVU / CalEU of the slot, in 64-bit integers truncated toward zero. A
// detector whose divisors (calibration, rate, frequencies, sensitivity) are 0 or negative has
// nothing sound to measure with and writes no record for the page.
#pragma once
#include <cstdint>

#include "plugins/stagewise/engine/banks.h"
#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

constexpr int32_t kDetectCapacity = 500;
constexpr int32_t kDeltaVariants = 7;

// level x CalVU / CalEU; false when the slot's calibration cannot convert.
bool LevelToAD(const AUTOSTAGESLOT& slot, int64_t level, int64_t* ad);

void FilterComponent(FilterBank& filters, const AUTOSTAGEINFO& info, AUTOSTAGESLOT& slot, int32_t component,
                     const int16_t* in, int16_t* out, int32_t count);
void MeasureMeanAmplitude(AUTOSTAGESLOT& slot, const int16_t* samples, int32_t count);
// The page without what drifts far below 0.5 Hz (sweat, a moving electrode): each sample less
// the mean of the two seconds around it (the page's edges take the part of the window inside
// it). Slow waves of 0.5 Hz and faster keep their height; a sway of 0.05 Hz keeps 2 % of it.
void RemoveDrift(const int16_t* in, int16_t* out, int32_t count, int32_t rate);
void MeasurePeakToPeak(AUTOSTAGESLOT& slot, const int16_t* samples, int32_t count);
// The night's own level of Spindle or Theta on this slot, learned from its band-filtered
// pages since the run began: the median page's mean rectified amplitude times the component's
// factor gives the rank level, at least a floor and never above the condition file's; the
// detection level follows at the file's ratio of the two. A sleeper whose spindles or theta
// stay under the file's levels is measured against its own background.
void LearnNightLevel(const AUTOSTAGEINFO& info, AUTOSTAGESLOT& slot, int32_t component, const int16_t* filtered,
                     int32_t count);
// The rank level and the detection level of a wave component on a slot, in converter units:
// the condition file's, or the night's own where it is lower.
int64_t RankLevelAD(const AUTOSTAGEINFO& info, const AUTOSTAGESLOT& slot, int32_t component);
// Returns the summed duration of the stored waves in samples.
int64_t DetectWaves(const AUTOSTAGEINFO& info, AUTOSTAGESLOT& slot, int32_t component, const int16_t* samples,
                    int32_t count, int32_t variant);
// Delta by the seven hysteresis variants: the buffer ends with the waves of the best one.
int32_t DetectDelta(const AUTOSTAGEINFO& info, AUTOSTAGESLOT& slot, const int16_t* samples, int32_t count);
void DetectKComplex(const AUTOSTAGEINFO& info, AUTOSTAGESLOT& slot, int32_t component, const int16_t* samples,
                    int32_t count);
void DetectREMs(const AUTOSTAGEINFO& info, AUTOSTAGESLOT& slot, int32_t component, const int16_t* samples,
                int32_t count, int32_t eogIndex);
void MeasureEMGLevel(const AUTOSTAGEINFO& info, AUTOSTAGESLOT& slot, int32_t component, const int16_t* samples,
                     int32_t count);
void DetectEOGArtifact(const AUTOSTAGEINFO& info, AUTOSTAGESLOT& slot, int32_t component, const int16_t* samples,
                       int32_t count);
// Bio-signal trend points of one channel's page; pagePosition in samples of the base rate.
void MeasureTrendChannel(const AUTOSTAGEINFO& info, AUTOSTAGETREND& trend, const AUTOSTAGECHANNEL& channel,
                         const int16_t* samples, int32_t count);

}  // namespace stagewise
