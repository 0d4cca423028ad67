// The zoom plug-in's detection of six bands over a 30-s area at 1 kHz (what a whole page of a
// fast EEG channel costs when the user selects all of it), beside its goal; and the detected
// main frequency of the signal written for the script's independent spectral check.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/clock.h"
#include "plugins/loupeplot/zoomcore.h"

int main(int argc, char** argv) {
  constexpr int kRate = 1000, kSeconds = 30, kRuns = 60;
  const double alphaHz = 10.3;
  // 10.3 Hz alpha of 60 uV over a low-passed noise background; 5 A/D units per uV.
  std::mt19937 rng(11);
  std::normal_distribution<double> noise(0, 60);
  std::vector<int16_t> x(kRate * kSeconds);
  double lp = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    lp += (noise(rng) - lp) * 0.05;
    x[i] = int16_t(std::lround(300 * std::sin(2 * std::numbers::pi * alphaHz * double(i) / kRate) + lp));
  }
  const int32_t bands[6][2] = {{50, 200}, {200, 400}, {400, 800}, {800, 1300}, {1300, 1600}, {1600, 3000}};
  loupe::WaveData d;
  d.segment = x;
  d.rate = kRate;
  d.scaledCal = 1000;  // 200 uV per division
  d.calEU = 200;
  d.sensitivity = 1000;
  std::vector<double> times;
  int32_t counts[6] = {};
  float freq[6] = {};
  for (int run = 0; run < kRuns; ++run) {
    const double t0 = bench::Now();
    for (int b = 0; b < 6; ++b) {
      d.currentBand = uint16_t(b);
      d.minPeriodMs = 100000 / bands[b][1];
      d.maxPeriodMs = 100000 / bands[b][0];
      counts[b] = loupe::DetectCurrentBand(d, 0, 4, 1000);
      freq[b] = d.bands[b].stats.freqMean;
    }
    times.push_back(bench::Now() - t0);
  }
  std::sort(times.begin(), times.end());
  std::printf("six bands over 30 s x 1 kHz: median %.3f ms (goal under 5 ms), fastest %.3f ms\n", times[times.size() / 2] * 1e3,
              times.front() * 1e3);
  for (int b = 0; b < 6; ++b)
    std::printf("  band %.1f-%.1f Hz: %i waves, mean %.2f Hz\n", bands[b][0] / 100.0, bands[b][1] / 100.0, counts[b], freq[b]);
  if (argc > 1) {
    // The signal and the alpha band's mean frequency for the spectral check.
    if (FILE* f = std::fopen(argv[1], "wb")) {
      std::fwrite(x.data(), sizeof(int16_t), x.size(), f);
      std::fclose(f);
    }
    std::printf("alpha %.4f\n", freq[3]);
  }
  return 0;
}
