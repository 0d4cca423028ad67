// The trend reduction of a whole night as the respiration analysis runs it, 30-s page by page:
// the DSA of an 8-hour 256 Hz EEG channel with FFT 512 (points of 10 s and of 1 s) and the HR
// trend of an 8-hour 250 Hz ECG. Each figure is printed beside the goal of 1 s.
//
//   breathkit_dsa_bench [hours]     (default 8)

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/clock.h"
#include "breathkit.h"
#include "platform/movable.h"

namespace {

constexpr double kGoalSeconds = 1.0;
constexpr int32_t kPageSeconds = 30;

// An EEG-like channel: alpha and delta waves over integer noise.
std::vector<int16_t> Eeg(int32_t seconds, int32_t rate) {
  std::vector<int16_t> x(size_t(seconds) * size_t(rate));
  uint32_t state = 12345;
  for (size_t j = 0; j < x.size(); ++j) {
    state = state * 1664525u + 1013904223u;
    const double t = double(j) / rate;
    const double v = 800 * std::sin(2 * M_PI * 10.2 * t) + 1500 * std::sin(2 * M_PI * 1.3 * t) +
                     double(int32_t(state >> 20) - 2048) * 0.5;
    x[j] = int16_t(std::lround(v));
  }
  return x;
}

// An ECG-like channel at 70 beats a minute: a narrow R wave over a slow baseline.
std::vector<int16_t> Ecg(int32_t seconds, int32_t rate) {
  std::vector<int16_t> x(size_t(seconds) * size_t(rate));
  const double beat = 60.0 / 70.0;
  for (size_t j = 0; j < x.size(); ++j) {
    const double t = double(j) / rate;
    const double phase = std::fmod(t, beat);
    const double r = phase < 0.02 ? 3000 * (1 - std::fabs(phase - 0.01) / 0.01) : 0.0;
    x[j] = int16_t(std::lround(r + 200 * std::sin(2 * M_PI * 0.25 * t)));
  }
  return x;
}

struct Slot {
  int32_t kind, divTime, rate, fftPoint;
};

// Seconds to reduce the whole channel through one slot of the given settings, and its points.
double Run(const std::vector<int16_t>& x, int32_t seconds, const Slot& s, int32_t* points, int32_t* middle = nullptr) {
  HRESPINFO r = BRKITCreateInfo(nullptr, nullptr);
  BRKITSetTrendInfo(r, RESPTREND_MODE, 0, 0, s.kind);
  BRKITSetTrendInfo(r, RESPTREND_CHANNEL, 0, 0, 0);
  BRKITSetTrendInfo(r, RESPTREND_DIVTIME, 0, 0, s.divTime);
  BRKITSetTrendInfo(r, RESPTREND_FFTPOINT, 0, 0, s.fftPoint);
  BRKITSetTrendInfo(r, RESPTREND_WAVERATE, 0, 0, s.rate);
  BRKITSetTrendInfo(r, RESPTREND_PHYSSPAN, 0, 0, 1000);
  BRKITSetTrendInfo(r, RESPTREND_DIGSPAN, 0, 0, 1000);
  BRKITCreateTrendBuffer(r, seconds);
  if (s.kind == RESPTRACE_HR) BRKITInitHRTrendCondition(r, 0, s.rate, 1, 300, 2000, 200, 120);
  const double t0 = bench::Now();
  for (int32_t start = 0; start < seconds; start += kPageSeconds)
    BRKITMakeTrendDivData(r, 0, start, x.data() + size_t(start) * size_t(s.rate), kPageSeconds * s.rate);
  const double elapsed = bench::Now() - t0;
  const RespTrendSlot& slot = reinterpret_cast<RESPINFO*>(r)->slots[0];
  *points = slot.pointsInUse;
  if (middle) {
    plat::MovableLockGuard<const int16_t> p(slot.data);
    *middle = p && slot.pointsInUse > 0 ? p.get()[slot.pointsInUse / 2] : 0;
  }
  BRKITDeleteTrendBuffer(r);
  BRKITDeleteInfo(r);
  return elapsed;
}

void Report(const char* what, double seconds, int32_t points) {
  std::printf("%-38s %8.3f s  (goal %.1f s)  %7d points  %s\n", what, seconds, kGoalSeconds, points,
              seconds <= kGoalSeconds ? "within the goal" : "OVER THE GOAL");
}

}  // namespace

int main(int argc, char** argv) {
  const int32_t hours = argc > 1 ? std::atoi(argv[1]) : 8;
  const int32_t seconds = hours * 3600;
  const std::vector<int16_t> eeg = Eeg(seconds, 256), ecg = Ecg(seconds, 250);
  int32_t points = 0;
  std::printf("%d h night, pages of %d s\n", hours, kPageSeconds);
  double t = Run(eeg, seconds, {RESPTRACE_DSA, 10000, 256, 512}, &points);
  Report("DSA, 256 Hz, FFT 512, points of 10 s", t, points);
  t = Run(eeg, seconds, {RESPTRACE_DSA, 1000, 256, 512}, &points);
  Report("DSA, 256 Hz, FFT 512, points of 1 s", t, points);
  int32_t middle = 0;
  t = Run(ecg, seconds, {RESPTRACE_HR, 1000, 250, 0}, &points, &middle);
  Report("HR, 250 Hz ECG, points of 1 s", t, points);
  std::printf("%-38s %8.2f per minute (the ECG beats at 70)\n", "HR at mid-night", middle / 100.0);
  return 0;
}
