// Page feed plus redraw of 30-s pages with every channel of a recording (default the demo
// night), read through the frame-read exports. Under Wine the pages go to a monitor window
// in the viewer's order and each is shown; natively the portable part of the same work runs
// (page copies, automatic sensitivity, polyline points). Goal: 8 ms per 30-s page under Wine.
//
//   brainwatch_page_bench [PATH.DAT] [pages]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/clock.h"
#include "sigstore.h"

#ifdef _WIN32
#include <windows.h>

#include "brainwatch.h"
#include "feed_page.h"
#else
#include "libs/brainwatch/feed.h"
#endif

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "demo-night.DAT";
  const int pages = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
  constexpr int kSpan = 30;
  HBIOFILE h = SIGSTOREOpenBioFile(path, BIOFILE_READ, 1);
  if (!h || !PSGFILEReadRecordInfo(h, 0) || !PSGFILEReadChannelInfo(h, 0) || !PSGFILEReadFrameInfo(h, 0)) {
    std::fprintf(stderr, "%s is not a readable recording\n", path);
    return 1;
  }
  const int channels = PSGFILEGetWaveInfo(h, 0, 2), seconds = PSGFILEGetWaveInfo(h, 0, 4);
  if (channels <= 0 || channels > 128 || seconds < kSpan) return 1;
  std::vector<int32_t> rate(static_cast<size_t>(channels));

  for (int c = 0; c < channels; ++c) rate[size_t(c)] = std::clamp(PSGFILEGetFrameChInfo(h, 0, 4, c), 0, 10000);
  PSGFILECreateReadFrameBuf(h, 0, kSpan);
  // The pages are read first, so that only the monitor's work is timed.
  std::vector<std::vector<std::vector<int16_t>>> night;
  const int distinct = std::min(pages, seconds / kSpan);
  for (int p = 0; p < distinct; ++p) {
    PSGFILEReadFrameWave(h, 0, p * kSpan);
    night.emplace_back(size_t(channels));
    for (int c = 0; c < channels; ++c) {
      night.back()[size_t(c)].assign(size_t(rate[size_t(c)]) * kSpan, 0);
      PSGFILEGetFrameWave(h, 0, c, night.back()[size_t(c)].data());
    }
  }
  SIGSTORECloseBioFile(h);
  double t0, t1;
#ifdef _WIN32
  constexpr int kRate = 200;
  BRAINWATCHGetVersion();
  HWND mon = CreateWindowExA(0, BRAINWATCH_CLASS, "EEG Monitor", WS_POPUP | WS_VISIBLE, 0, 0, 1400, 900, nullptr,
                             nullptr, nullptr, nullptr);
  SendMessageA(mon, BWM_SETPROPERTY, BWP_CHCOUNT, channels - 1);
  SendMessageA(mon, BWM_SETPROPERTY, BWP_MARKCHANNELS, 1);
  SendMessageA(mon, BWM_SETPROPERTY, BWP_PAGERATE, kRate);
  SendMessageA(mon, BWM_SETPROPERTY, BWP_SHOWGRID, 1);
  SendMessageA(mon, BWM_SETPROPERTY, BWP_SHOWEPOCHGRID, 1);
  SendMessageA(mon, BWM_SETPAGESPAN, 0, kSpan);
  SendMessageA(mon, BWM_REBUILD, 0, 0);
  t0 = bench::Now();
  for (int p = 0; p < pages; ++p) {
    const auto& page = night[size_t(p % distinct)];
    PageData d;
    d.pageStart = (p % distinct) * kSpan * kRate;
    d.epochLabels = {"S2", ""};
    for (int c = 0; c + 1 < channels; ++c) d.channels.push_back({page[size_t(c)].data(), page[size_t(c)].size(), rate[size_t(c)]});
    d.hasEventChannel = true;
    d.events = {page.back().data(), page.back().size(), rate.back()};
    FeedPage(mon, d);
    UpdateWindow(mon);
  }
  t1 = bench::Now();
  DestroyWindow(mon);
#else
  auto s = std::make_unique<brainwatch::MonitorState>();
  brainwatch::InitState(*s);
  s->channelCount = uint16_t(channels - 1);
  s->autoGain = 1;
  brainwatch::LayoutStrips(*s, brainwatch::Rect{0, 0, 1400, 900}, 0, 1080);
  brainwatch::SetPageSpan(*s, kSpan);
  std::vector<brainwatch::Point> points;
  size_t drawn = 0;
  t0 = bench::Now();
  for (int p = 0; p < pages; ++p) {
    const auto& page = night[size_t(p % distinct)];
    for (int c = 0; c + 1 < channels; ++c) {
      brainwatch::MonitorChannel& ch = s->channels[c];
      ch.typeWord = 10;
      const int32_t n = brainwatch::CopyPage(*s, c, rate[size_t(c)], page[size_t(c)].data(), page[size_t(c)].size());
      brainwatch::AutoSensitivity(*s, ch, [] { return int32_t(1080); });
      ch.lastX = s->traceRect.left;
      brainwatch::PageTracePoints(*s, ch, ch.pageCopy.data(), n, 0, points);
      drawn += points.size();
    }
    brainwatch::CopyMarks(*s, rate.back(), reinterpret_cast<const uint16_t*>(page.back().data()), page.back().size());
  }
  t1 = bench::Now();
  std::printf("(%zu points)\n", drawn);
#endif
  const double ms = (t1 - t0) * 1000 / pages;
  std::printf("%d pages of %d s, %d channels: %.3f ms per page (goal: 8 ms per page under Wine)\n", pages, kSpan,
              channels, ms);
  return 0;
}
