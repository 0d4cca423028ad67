// Reads every sample of a recording through the frame-read exports and compares the
// time with reading the same file's bytes sequentially (the limit), and with a plain read that
// also copies each channel's samples out, as the exports must. Both are timed on the
// thread's processor time (the system's share for the reads included), round by round, so
// that on a shared machine the time other processes take meanwhile is not counted.
//
//   sigstore_read_bench [PATH.DAT] [window seconds] [rounds]
//       (default build/native/demo-night.DAT, 30 s, 15 rounds)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Handing each channel out in a buffer of its own, done plainly: the same frame records read
// a window at a time, then each channel's share of every frame copied out (one memcpy each),
// with the layout the exports report. -1 when the layout cannot be had.
double SplitRead(const char* path, int window, uint64_t& sum) {
  HBIOFILE h = SIGSTOREOpenBioFile(path, BIOFILE_READ, 1);
  if (!h) return -1;
  const bool ok = PSGFILEReadRecordInfo(h, 0) && PSGFILEReadChannelInfo(h, 0) && PSGFILEReadFrameInfo(h, 0);
  const int channels = ok ? PSGFILEGetWaveInfo(h, 0, 2) : 0, frames = ok ? PSGFILEGetWaveInfo(h, 0, 4) : 0;
  const int length = ok ? PSGFILEGetWaveInfo(h, 0, 3) : 0;
  const int64_t first = ok ? PSGFILEGetWaveInfo(h, 0, 8) : 0, size = ok ? PSGFILEGetWaveInfo(h, 0, 5) : 0;
  std::vector<int64_t> per;
  for (int c = 0; c < channels; ++c) per.push_back(int64_t(PSGFILEGetFrameChInfo(h, 0, 4, c)) * length);
  SIGSTORECloseBioFile(h);
  if (!ok || length <= 0 || size <= 0 || first <= 0) return -1;
  FILE* f = std::fopen(path, "rb");
  if (!f) return -1;
  const int64_t span = std::max(1, window / length);
  std::vector<unsigned char> records(size_t(span * size));
  int64_t most = 1;
  for (int64_t p : per) most = std::max(most, p);
  std::vector<int16_t> out(size_t(most * span));
  const double t0 = bench::ThreadTime();
  std::fseek(f, long(first), SEEK_SET);
  for (int64_t at = 0; at < frames; at += span) {
    const int64_t n = std::min<int64_t>(span, frames - at);
    if (std::fread(records.data(), size_t(size), size_t(n), f) != size_t(n)) break;
    int64_t place = 24;
    for (int64_t p : per) {
      for (int64_t k = 0; k < n; ++k) std::memcpy(out.data() + k * p, records.data() + k * size + place, size_t(p) * 2);
      place += p * 2;
      sum += uint16_t(out[0]);
    }
  }
  const double t = bench::ThreadTime() - t0;
  std::fclose(f);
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
  std::vector<double> ratios, splitRatios;
  double plainBest = 1e9, exportBest = 1e9, splitBest = 1e9;
  for (int r = 0; r < rounds; ++r) {
    const double plain = PlainRead(path, bytes, sum, bench::ThreadTime);
    const double e = ExportRead(path, window, samples, sum);
    const double split = SplitRead(path, window, sum);
    if (e < 0 || split < 0) {
      std::fprintf(stderr, "%s is not a readable recording\n", path);
      return 1;
    }
    ratios.push_back(e / plain);
    splitRatios.push_back(split / plain);
    plainBest = std::min(plainBest, plain), exportBest = std::min(exportBest, e), splitBest = std::min(splitBest, split);
  }
  std::sort(ratios.begin(), ratios.end());
  std::sort(splitRatios.begin(), splitRatios.end());
  std::printf("file: %s, %.1f MB, window %d s, %d rounds on the thread's processor time (checksum %llu)\n", path,
              double(bytes) / 1e6, window, rounds, static_cast<unsigned long long>(sum % 1000));
  std::printf("plain sequential read: %.3f s best, %.1f M values/s\n", plainBest, double(bytes) / 2 / plainBest / 1e6);
  std::printf("frame-read exports:    %.3f s best, %.1f M samples/s (%llu samples)\n", exportBest,
              double(samples) / exportBest / 1e6, static_cast<unsigned long long>(samples));
  std::printf("plain read, then each channel copied out: %.3f s best; its time / plain time: min %.2fx median %.2fx "
              "max %.2fx (no goal: the exports' work done plainly)\n",
              splitBest, splitRatios.front(), splitRatios[splitRatios.size() / 2], splitRatios.back());
  std::printf("ratio (exports time / plain time): min %.2fx median %.2fx max %.2fx (goal: within %.1fx)\n", ratios.front(),
              ratios[ratios.size() / 2], ratios.back(), kGoalRatio);
  return 0;
}
