// Reads every sample of a recording through the frame-read exports and compares the
// time with reading the same file's bytes sequentially (the limit). Both are timed on the
// thread's processor time (the system's share for the reads included), round by round, so
// that on a shared machine the time other processes take meanwhile is not counted.
//
//   sigstore_read_bench [PATH.DAT] [window seconds] [rounds]
//       (default build/native/demo-night.DAT, 30 s, 15 rounds)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/clock.h"
#include "bench/plain_read.h"
#include "sigstore.h"

namespace {

// Reading through the exports may take at most this many times the plain read.
constexpr double kGoalRatio = 1.1;

using bench::PlainRead;

double ExportRead(const char* path, int window, uint64_t& samples, uint64_t& sum) {
  HBIOFILE h = SIGSTOREOpenBioFile(path, BIOFILE_READ, 1);
  if (!h) return -1;
  const double t0 = bench::ThreadTime();
  if (!PSGFILEReadRecordInfo(h, 0) || !PSGFILEReadChannelInfo(h, 0) || !PSGFILEReadFrameInfo(h, 0)) {
    SIGSTORECloseBioFile(h);
    return -1;
  }
  const int channels = PSGFILEGetWaveInfo(h, 0, 2);
  const int frames = PSGFILEGetWaveInfo(h, 0, 4);
  const int length = PSGFILEGetWaveInfo(h, 0, 3);
  int maxRate = 0;
  for (int c = 0; c < channels; ++c) maxRate = std::max(maxRate, PSGFILEGetFrameChInfo(h, 0, 4, c));
  PSGFILECreateReadFrameBuf(h, 0, window);
  std::vector<int16_t> out(size_t(maxRate) * size_t(window) + 16);
  samples = 0;
  const int seconds = frames * length;
  for (int pos = 0; pos < seconds; pos += window) {
    PSGFILEReadFrameWave(h, 0, pos);
    const int span = std::min(window, seconds - pos);
    for (int c = 0; c < channels; ++c) {
      PSGFILEGetFrameWave(h, 0, c, out.data());
      const int rate = PSGFILEGetFrameChInfo(h, 0, 4, c);
      samples += uint64_t(rate) * uint64_t(span);
      sum += uint16_t(out[0]);
    }
  }
  const double t = bench::ThreadTime() - t0;
  SIGSTORECloseBioFile(h);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "build/native/demo-night.DAT";
  const int window = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;
  uint64_t bytes = 0, samples = 0, sum = 0;
  // The first plain read warms the file cache for both measurements.
  if (PlainRead(path, bytes, sum) < 0) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return 1;
  }
  // Each round reads plainly, then through the exports, so that both see the same load; each
  // round's ratio is its own.
  std::vector<double> ratios;
  double plainBest = 1e9, exportBest = 1e9;
  for (int r = 0; r < rounds; ++r) {
    const double plain = PlainRead(path, bytes, sum, bench::ThreadTime);
    const double e = ExportRead(path, window, samples, sum);
    if (e < 0) {
      std::fprintf(stderr, "%s is not a readable recording\n", path);
      return 1;
    }
    ratios.push_back(e / plain);
    plainBest = std::min(plainBest, plain), exportBest = std::min(exportBest, e);
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf("file: %s, %.1f MB, window %d s, %d rounds on the thread's processor time (checksum %llu)\n", path,
              double(bytes) / 1e6, window, rounds, static_cast<unsigned long long>(sum % 1000));
  std::printf("plain sequential read: %.3f s best, %.1f M values/s\n", plainBest, double(bytes) / 2 / plainBest / 1e6);
  std::printf("frame-read exports:    %.3f s best, %.1f M samples/s (%llu samples)\n", exportBest,
              double(samples) / exportBest / 1e6, static_cast<unsigned long long>(samples));
  std::printf("ratio (exports time / plain time): min %.2fx median %.2fx max %.2fx (goal: within %.1fx)\n", ratios.front(),
              ratios[ratios.size() / 2], ratios.back(), kGoalRatio);
  return 0;
}
