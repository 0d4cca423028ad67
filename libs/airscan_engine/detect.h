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

// The spectral arousal bits are kept only where the FFT total of the seconds before is louder
// than this share of the analysed range's mean.
constexpr double kArousalLoudShare = 1.03;
// A candidate is written only when its EEG shifted, on average over its seconds, into faster
// rhythms or into alpha: the characteristic frequency at least kArousalFreqRise hertz above
// FreqBase (the base already 1 Hz above the recent mean), or the alpha share at least
// kArousalAlphaRise points above AlphaShareBase. That is the shift that makes an arousal, rather
// than the ordinary second-to-second spectral variation of N2 that the frequency-and-edge
// pattern also meets. The frequency alone misses the alpha burst out of N2: its 8-11 Hz waves
// lift the characteristic frequency of a theta background from about 7.5 Hz to 9-11 Hz, which
// the base (1 Hz over the recent mean) takes most of, so that over the burst it averages under
// half a hertz above the base, while the alpha share stands 30-50 points above its own.
constexpr double kArousalFreqRise = 0.5;
constexpr double kArousalAlphaRise = 15.0;
// EEG arousals at pointsPerSecond code points per second. Returns 0.
int32_t RespDetectArousals(RespEngineState& s, RespPort& resp, HypnoPort* hypno, int32_t pointsPerSecond);
// The final pass of the arousal detection alone, over records whose ArousalWord and Stage are
// set, up to and including second lastSecond; answers the arousals written.
int32_t ArousalScorePass(RespEngineState& s, RespPort& resp, int64_t lastSecond);

// Leg movements of one side (0 left, 1 right) into the slices' codes; nothing for a negative
// channel. Returns 0.
int32_t PlmDetectSide(RespEngineState& s, int32_t side, int32_t channel);
// Left, right and bilateral movements written from the slices' codes. Returns 0.
int32_t PlmWriteEvents(RespEngineState& s, RespPort& resp);

// The desaturations of the fed seconds; answers the number handed over.
int32_t RespSaO2FeedEx(RespEngineState& s, RespPort& resp, int32_t channel);

}  // namespace airscan
