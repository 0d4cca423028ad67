// Reads every sample of an EDF recording through the recording reader's exports, turns each
// into its physical value as the callers do (from the signal's spans, offset and centre,
// through the reader's page conversion, libs/exchanger/physical.h), and
// compares the time with reading the same file's bytes sequentially (the limit). All three are
// timed on the thread's processor time (the system's share for the reads included), so that
// on a shared machine the time other processes take meanwhile is not counted.
//
//   exchanger_read_bench [PATH.EDF] [window seconds] [rounds]
//       (default build/bench/demo-night.EDF, 30 s, 15 rounds)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/clock.h"
#include "bench/plain_read.h"
#include "exchanger.h"
#include "libs/exchanger/physical.h"

namespace {

// Reading with physical values may take at most this many times the plain read.
constexpr double kGoalRatio = 2.0;

using bench::PlainRead;

struct Calibration {
  double scale, offset;  // physical = sample x scale + offset
};

// Every window of the recording through the exports; physical values when asked for.
double ExportRead(const char* path, int window, bool physical, uint64_t& samples, double& sum) {
  const double t0 = bench::ThreadTime();
  HRECORDFILE h = EXCHANGEROpenFile(path, RECFILE_READ, 1);
  if (!h) return -1;
  const int signals = EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_SIGNALS, 0);
  const int records = EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_RECORDS, 0);
  const double duration = EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_DURATION, 1) / 1000.0;
  int maxRate = 0;
  std::vector<Calibration> cal(size_t(std::max(signals, 0)));
  for (int s = 0; s < signals; ++s) {
    maxRate = std::max(maxRate, EXCHANGERGetChInfo(h, 0, RECCHINFO_RATE, s));
    const double physSpan = EXCHANGERGetChInfo(h, 0, RECCHINFO_PHYSSPAN, s);
    const double digSpan = std::max(1, EXCHANGERGetChInfo(h, 0, RECCHINFO_DIGSPAN, s));
    const double centre = EXCHANGERGetChInfo(h, 0, RECCHINFO_DIGCENTRE, s);
    const double offset = EXCHANGERGetChInfo(h, 0, RECCHINFO_PHYSOFFSET, s);
    cal[size_t(s)] = {physSpan / digSpan, offset - centre * physSpan / digSpan};
  }
  EXCHANGERCreateReadFrameBuf(h, 0, window);
  std::vector<int16_t> page(size_t(maxRate) * size_t(window) + 16);
  std::vector<double> values(page.size());
  samples = 0;
  const int seconds = int(records * duration);
  for (int pos = 0; pos < seconds; pos += window) {
    if (EXCHANGERReadFrameWave(h, 0, pos) < 0) break;
    const int span = std::min(window, seconds - pos);
    for (int s = 0; s < signals; ++s) {
      const int got = EXCHANGERGetFrameWave(h, 0, s, page.data());
      const int rate = EXCHANGERGetChInfo(h, 0, RECCHINFO_RATE, s);
      const int used = std::min(got, rate * span);
      if (physical) {
        const Calibration c = cal[size_t(s)];
        exchanger::PhysicalValues(page.data(), used, c.scale, c.offset, values.data());
        sum += values[size_t(used / 2)];
      } else {
        sum += page[size_t(used / 2)];
      }
      samples += uint64_t(used);
    }
  }
  EXCHANGERCloseFile(h);
  return bench::ThreadTime() - t0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "build/bench/demo-night.EDF";
  const int window = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;
  uint64_t bytes = 0, samples = 0, check = 0;
  double sum = 0;
  // The first plain read warms the file cache for every measurement.
  if (PlainRead(path, bytes, check) < 0) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return 1;
  }
  // Each round reads plainly, then through the exports with and without physical values,
  // so that the three see the same load; each round's ratios are its own.
  std::vector<double> withPhysical, digitalOnly, conversion;
  double plainBest = 1e9, physBest = 1e9, digBest = 1e9;
  for (int r = 0; r < rounds; ++r) {
    const double plain = PlainRead(path, bytes, check, bench::ThreadTime);
    const double phys = ExportRead(path, window, true, samples, sum);
    const double dig = ExportRead(path, window, false, samples, sum);
    if (phys < 0 || dig < 0) {
      std::fprintf(stderr, "%s is not a readable EDF recording\n", path);
      return 1;
    }
    withPhysical.push_back(phys / plain);
    digitalOnly.push_back(dig / plain);
    conversion.push_back((phys - dig) / plain);
    plainBest = std::min(plainBest, plain), physBest = std::min(physBest, phys), digBest = std::min(digBest, dig);
  }
  double load[3] = {0, 0, 0};
#ifndef _WIN32
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = load[1] = load[2] = 0;
    std::fclose(f);
  }
#endif
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("file: %s, %.1f MB, window %d s, %d rounds on the thread's processor time, load %.1f %.1f %.1f (checksum %llu %.0f)\n", path,
              double(bytes) / 1e6, window, rounds, load[0], load[1], load[2],
              static_cast<unsigned long long>(check % 1000), sum / 1e9);
  std::printf("plain sequential read:         %.3f s best, %.1f M values/s\n", plainBest,
              double(bytes) / 2 / plainBest / 1e6);
  std::printf("exports, physical values:      %.3f s best, %.1f M samples/s (%llu samples)\n", physBest,
              double(samples) / physBest / 1e6, static_cast<unsigned long long>(samples));
  std::printf("exports, digital values only:  %.3f s best\n", digBest);
  std::printf("ratio to the plain read, physical: min %.2fx median %.2fx max %.2fx (goal: within %.1fx)\n",
              *std::min_element(withPhysical.begin(), withPhysical.end()), median(withPhysical),
              *std::max_element(withPhysical.begin(), withPhysical.end()), kGoalRatio);
  std::printf("ratio to the plain read, digital: min %.2fx median %.2fx max %.2fx\n",
              *std::min_element(digitalOnly.begin(), digitalOnly.end()), median(digitalOnly),
              *std::max_element(digitalOnly.begin(), digitalOnly.end()));
  // What the callers' own conversion adds (the physical read less the digital one): the
  // reader's share of the physical read is the digital ratio.
  std::printf("the conversion to physical values alone: median %.2fx the plain read\n", median(conversion));
  return 0;
}
