// The run end's detections over the whole recording's records: apnoeas and hypopnoeas on the
// flow envelope and their classification by the chest and abdomen effort, EEG arousals, leg
// movements on each leg, and the desaturations of the per-second SaO2 minima. Each writes its
// events into the scoring record's code buffers through the port; every range handed over is
// first held inside the recording's records.
#pragma once
#include <cstdint>

#include "libs/airscan_engine/records.h"

namespace airscan {

// out[i] = 2 x the mean of in over i - w/2 .. i + w/2 (ends repeated) + 1, the sum divided by w
// (an even w sums w + 1 values); w below 3 only doubles.
void RespMovingMean(const int32_t* in, int32_t* out, int32_t n, int32_t w);

// Apnoeas, then hypopnoeas, on the flow role's records. Returns 0.
int32_t RespDetectApneas(RespEngineState& s, RespPort& resp, int32_t enable, const RespCalBlock& flow,
                         int32_t flowRate);
// The effort references of the chest (role 1) and abdomen (role 2; negative: not matched), then
// every respiration list entry classed obstructive, central or mixed. Returns 0.
int32_t RespClassifyEvents(RespEngineState& s, RespPort& resp, int32_t flowRate, int32_t chestRole,
                           int32_t abdomenRole);

// An arousal is an abrupt shift of the EEG's frequency, into alpha (FFTAlphaMin-FFTAlphaMax),
// theta (FFTThetaMin-FFTThetaMax) or above 16 Hz (FFTBetaMin-FFTBetaMax; spindles of 11-16 Hz
// are in none of them), of ArousalMinDur seconds or more after kArousalStableSeconds seconds of
// stable sleep, in REM with the chin EMG rising. Each band is taken as its share of the EEG's
// whole amplitude (a shift of frequency, not of loudness), and each second is held to the
// stable sleep of its own stage before it: the last kArousalBaseSeconds seconds of N1, N2, N3
// or REM that showed no shift. (Against the whole night's mean, which deep sleep lifts, most N2
// and N3 seconds could never carry a shift and their arousals were missed.) A shift opens where
// a band reaches kArousalSecondShift times its baseline, goes on while one stays at
// kArousalHoldShift (pausing for at most kArousalGapSeconds seconds), and is an arousal when,
// over its seconds, alpha averaged kArousalAlphaShift times its baseline, the band above 16 Hz
// kArousalBetaShift or theta kArousalThetaShift.
constexpr int32_t kArousalStableSeconds = 10;
constexpr int32_t kArousalBaseSeconds = 60;
constexpr int32_t kArousalGapSeconds = 1;
constexpr double kArousalSecondShift = 1.6;
constexpr double kArousalHoldShift = 1.5;
constexpr double kArousalAlphaShift = 2.0;
constexpr double kArousalBetaShift = 1.65;
constexpr double kArousalThetaShift = 2.0;
// EEG arousals at pointsPerSecond code points per second. Returns 0.
int32_t RespDetectArousals(RespEngineState& s, RespPort& resp, HypnoPort* hypno, int32_t pointsPerSecond);
// The final pass of the arousal detection alone, over records whose stage, band amplitudes
// (fftAlpha, fftBeta, fftTheta) and EMG rise (SecondFlags 0x08) are set: the arousals of the
// seconds from..to - 1, up to and including second lastSecond. Each second's ArousalWord gets
// its shifts (0x01 alpha, 0x02 above 16 Hz, 0x04 theta), 0x08 for a rising chin EMG and 0x100
// when it was stable sleep, taken into its stage's baseline; its ArousalScore the stable
// seconds before it (at most 15). Answers the arousals written.
int32_t ArousalScorePass(RespEngineState& s, RespPort& resp, int64_t from, int64_t to, int64_t lastSecond);

// Leg movements of one side (0 left, 1 right) of the kept slices into their codes; nothing for a
// negative channel. Returns 0.
int32_t PlmDetectSide(RespEngineState& s, int32_t side, int32_t channel);
// The same detection in parts: started for a side and its channel (left off, on false, for a
// negative channel or one without a calibration), then given every slice of the recording in
// order, `count` at a time (slice i of a part at slices[i x step]; a step of 0 gives one slice
// for all), then finished after the last.
void LegDetectStart(LegDetect& d, const RespEngineState& s, int32_t side, int32_t channel);
void LegDetectRun(LegDetect& d, LegCodes& codes, const LegSliceRecord* slices, size_t step, int64_t count);
void LegDetectFinish(LegDetect& d, LegCodes& codes);
// Left, right and bilateral movements written from the slices' codes. Returns 0.
int32_t PlmWriteEvents(RespEngineState& s, RespPort& resp);

// The desaturations of the fed seconds; answers the number handed over.
int32_t RespSaO2FeedEx(RespEngineState& s, RespPort& resp, int32_t channel);

}  // namespace airscan
