// The slow-wave measure of the measure window, without a window: the limits taken from the
// MEASWND settings and the shown channel, the detection of troughs, peaks and troughs with
// hysteresis on the filtered page, the merge of two waves that share a shallow trough, the
// judgement by either method, %TIME, the wave amplitudes, the picture's scales and the wave
// table as TAB text. A zero divisor (LowFreq, HighFreq, CalEU, CalVU, the sensitivity, the
// screen's calibration height) gives no waves or no picture scale, never a division.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

constexpr int32_t kMeasWaves = 200;

struct MEASWAVE {
  int16_t Status;     // 0 empty or absorbed, 1 detected, 2 merged with its successor
  int16_t Judgement;  // 1 detected, 2 its height above the trough line reaches DetectLevel
  int16_t Excluded;
  int32_t PeakPos, PrevPos, NextPos;
  int32_t PeakValue, PrevValue, NextValue;
  int32_t Baseline;
};

struct MeasLimits {
  int32_t h;           // hysteresis, A/D
  int32_t Dmin, Dmax;  // trough to trough, samples
  int32_t Amin, Amax;  // A/D
  int32_t Hmin;        // half-wave, samples
  int32_t S;           // search limit, samples
};
// False when a divisor is 0 (no waves are looked for).
bool MeasLimitsOf(const MeasWndSettings& m, int32_t rate, int32_t calEU, int32_t calVU, MeasLimits* out);

// Detection (and the merge pass) on x[0..n-1]: at most 200 waves.
std::vector<MEASWAVE> DetectSlowWaves(const int16_t* x, int32_t n, const MeasLimits& lim);
// The judgement of every wave for DetectLevel and %TIME for JudgeType (percent of n samples);
// *percent is left as it was when n is 0.
void JudgeSlowWaves(std::vector<MEASWAVE>& waves, const MeasWndSettings& m, int32_t calEU, int32_t calVU, int32_t n,
                    float* percent);
// The wave's amplitude in physical units by JudgeType (1 peak to lower trough, 2 peak above the
// trough line); 0 for another type or CalVU 0.
double SlowWaveAmplitude(const MEASWAVE& w, int32_t judgeType, int32_t calEU, int32_t calVU);
int32_t SlowWaveBaseline(const MEASWAVE& w);
// A wave counts for %TIME and the shading.
bool SlowWaveCounts(const MEASWAVE& w, int32_t judgeType);

// The picture's vertical scale: y(v) = M - trunc(v x Ka x Ky); false (a flat scale) when a
// divisor is 0.
struct MeasScale {
  double Ky, Ka;
};
bool MeasScaleOf(int32_t screenHeight, int32_t calSize, int32_t crtHeight, int32_t sensitivity, int32_t calEU,
                 int32_t calVU, int32_t mag1, int32_t mag2, int32_t monMag1, int32_t monMag2, MeasScale* out);

// Magnification commands 1200-1216: the pair, false for another id.
bool MeasMagnification(int32_t id, int32_t* num, int32_t* den);
// The command of the pair, 0 when it is not in the list.
int32_t MeasMagnificationId(int32_t num, int32_t den);

// Where the labels of neighbouring waves go along one edge of the window: label i, of the
// given width, is centred on centre[i] and kept within lo .. hi; a label that would meet the
// one before it on the edge line (with gap pixels between) drops to the second line, and one
// that would meet the one before it there too is left out (line -1). Labels are taken in the
// order given (the waves' order, left to right).
struct MeasLabelPlace {
  int32_t x;     // left edge
  int32_t line;  // 0 the edge line, 1 the line next to it, -1 not shown
};
std::vector<MeasLabelPlace> PlaceMeasLabels(const std::vector<int32_t>& centre, const std::vector<int32_t>& width,
                                            int32_t lo, int32_t hi, int32_t gap);

// The wave table as TAB text with CR LF lines (command 2001).
std::string SlowWaveText(const std::vector<MEASWAVE>& waves, const MeasWndSettings& m, int32_t rate, int32_t calEU,
                         int32_t calVU, float percent);

}  // namespace stagewise
