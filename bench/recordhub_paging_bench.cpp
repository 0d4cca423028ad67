// Pages through a whole night with 30-second pages, every channel, first raw (display
// filters switched off) and then display-filtered, and prints the time per page and for the
// whole night. Targets: under 3 ms per filtered page, and the whole night with display filters
// in under 0.25 s.
//
//   bench/recordhub-paging-bench [PATH.DAT]     (default: the optimised tree's demo night)

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/clock.h"
#include "recordhub.h"

namespace {

// The whole demo night, paged with display filters on every signal channel, in seconds.
constexpr double kWholeNightGoal = 0.25;

struct Run {
  int pages = 0;
  double seconds = 0, worstPage = 0;
  long long checksum = 0;
};

Run WalkNight(HRECORDHUB h) {
  Run r;
  const int channels = RECORDHUBGetInfo(h, RHINFO_CHANNEL_COUNT, 0);
  const double t0 = bench::Now();
  double last = t0;
  bool more = RECORDHUBPageControl(h, RHPAGE_FIRST) == 1;
  while (more) {
    ++r.pages;
    for (int k = 0; k < channels; ++k) {
      auto* page = static_cast<const int16_t*>(RECORDHUBGetWaveBufHandle(h, k, RHWAVE_PAGE));
      if (page) r.checksum += page[RECORDHUBGetChInfo(h, RHCH_PAGE_SAMPLES, k) / 2];
    }
    const double now = bench::Now();
    r.worstPage = std::max(r.worstPage, now - last);
    last = now;
    more = RECORDHUBPageControl(h, RHPAGE_NEXT) == 1;
  }
  r.seconds = bench::Now() - t0;
  return r;
}

void Print(const char* what, const Run& r, double playback) {
  std::printf("%-9s %5d pages  %.3f ms/page (worst %.3f ms)  whole night %.3f s  (%.0fx faster than "
              "playback at 10 pages/s)  checksum %lld\n",
              what, r.pages, r.pages ? 1e3 * r.seconds / r.pages : 0.0, 1e3 * r.worstPage, r.seconds,
              r.seconds > 0 ? playback / r.seconds : 0.0, r.checksum);
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : RECORDHUB_DEMO_NIGHT;
  HRECORDHUB h = RECORDHUBCreateInfo(nullptr);
  RECORDHUBSetInfo(h, RHINFO_CHANNEL_SLOTS, 0, RECORDHUB_CHANNELS);
  RECORDHUBSetInfo(h, RHINFO_PAGE_SECONDS, 0, 30);
  RECORDHUBSetInfo(h, RHINFO_PRELOAD_SECONDS, 0, 2);
  RECORDHUBSetInfo(h, RHINFO_DIGITAL_FILTER, 0, 0);
  if (RECORDHUBOpenPSGFile(h, path) != 1) {
    std::fprintf(stderr, "cannot open %s\n", path);
    return 1;
  }
  const int channels = RECORDHUBGetInfo(h, RHINFO_CHANNEL_COUNT, 0);
  const int total = RECORDHUBGetInfo(h, RHINFO_TOTAL_SECONDS, 0);
  std::printf("%s: %d channels, %d s (%.2f h), 30-s pages\n", path, channels, total, total / 3600.0);
  const double playback = (total / 30.0) / 10.0;  // seconds to play the night at 10 pages per second

  Run raw = WalkNight(h);
  Print("raw", raw, playback);

  // Display filters on every signal channel: 0.3 Hz high-pass, 35 Hz low-pass, mains notch.
  RECORDHUBSetInfo(h, RHINFO_DIGITAL_FILTER, 0, 1);
  for (int k = 0; k < channels; ++k) {
    RECORDHUBSetChInfo(h, RHCH_DISP_LOWCUT, k, 300);
    RECORDHUBSetChInfo(h, RHCH_DISP_HIGHCUT, k, 35000);
    RECORDHUBSetChInfo(h, RHCH_DISP_NOTCH, k, 1);
  }
  RECORDHUBCreateWaveBuffer(h, RECORDHUBGetInfo(h, RHINFO_SECTION, 0), 1);
  Run filtered = WalkNight(h);
  Print("filtered", filtered, playback);
#ifndef RECORDHUB_DISPLAY_FILTER_DESIGN
  std::printf("(built without the display filter design: every filter is off)\n");
#endif
  const double perPage = filtered.pages ? 1e3 * filtered.seconds / filtered.pages : 0.0;
  std::printf("targets: filtered page < 3 ms: %s; whole night filtered < %.2f s: %s\n", perPage < 3.0 ? "met" : "MISSED",
              kWholeNightGoal, filtered.seconds < kWholeNightGoal ? "met" : "MISSED");
  RECORDHUBClosePSGFile(h);
  RECORDHUBDeleteInfo(h);
  return 0;
}
