// The respiration analysis engine on whole nights, each figure beside its goal: an 8-hour
// night of AHI 30 and a 24-hour recording reduced page by page and analysed at the run end
// (the engine's processor time only: the night generator's pages are made outside the clock),
// the run end's passes alone, the per-second and 200-ms records of both runs, and the peak
// memory of the process. The engine works on the real filter, FFT and scoring-record
// libraries, one core.
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "breathkit.h"
#include "clock.h"
#include "libs/airscan_engine/calibration.h"
#include "libs/airscan_engine/engine.h"
#include "libs/airscan_engine/realports.h"
#include "libs/airscan_engine/roles.h"
#include "night.h"

namespace {

using namespace airscan;

struct Figures {
  double total = 0, runEnd = 0;
  size_t blockBytes = 0;
  int32_t respEvents = 0, arousals = 0, plms = 0, desaturations = 0;
};

// One recording of `seconds`, fed in 30-s pages of every signal channel.
Figures Run(demonight::Variant variant, int64_t seconds) {
  const auto& channels = demonight::Channels();
  std::vector<RespAnalyChannel> table;
  for (const auto& c : channels) {
    if (c.type == 1) continue;  // the event channel is not a display channel
    RespAnalyChannel a;
    a.show = 1, a.signalType = uint16_t(c.type), a.rate = c.rate, a.calEU = c.calPhysical, a.calVU = c.calDigital;
    std::snprintf(a.label, sizeof a.label, "%s", c.label);
    table.push_back(a);
  }
  RespEngineState s;
  s.cond.respEventEnable = s.cond.arousalEventEnable = s.cond.legEventEnable = 1;
  s.pageTime = 30, s.epochTime = 30, s.epochCount = int32_t(seconds / 30);
  s.sampleRate = demonight::kBaseRate, s.totalPoints = int32_t(seconds * demonight::kBaseRate);
  HRESPINFO info = BRKITCreateInfo(nullptr, "no-such-folder/RESPLOG.INI");  // the factory BASEINFO
  BRKITSetInfo(info, RESPINFO_APNEATIME, 0, s.cond.apneaDuration);
  BRKITSetInfo(info, RESPINFO_HYPOTIME, 0, s.cond.hypopneaDuration);
  BRKITSetInfo(info, RESPINFO_AROUSALTIME, 0, s.cond.arousalMinDur);
  BRKITSetInfo(info, RESPINFO_EPOCHTIME, 0, 30);
  BRKITCreateRespBuffer(info, s.epochCount);
  BRKITCreateRespIndexData(info, 0);
  BRKITCreateArousalIndexData(info, 0);
  BRKITCreatePLMsIndexData(info, 0);
  WaveSieveFilters filters;
  SpectraPlotSpectra spectra;
  BreathKitRecord resp(info);
  ChannelTableHost host(s, table);
  EnginePorts ports{&filters, &spectra, &resp, &host, nullptr};
  s.channelCount = int32_t(table.size());
  for (size_t i = 0; i < table.size(); ++i) s.channels[i] = table[i];
  RespAutoChannelSearch(s, ports);

  std::vector<std::vector<int16_t>> page;
  auto feed = [&](auto& sink, demonight::Night& night) {
    night.Next(30, page);
    int32_t display = 0;
    for (size_t c = 0; c < channels.size(); ++c) {
      if (channels[c].type == 1) continue;
      sink.feed(display++, page[c].data(), int32_t(page[c].size()));
    }
  };
  // The calibration over the first five minutes.
  {
    demonight::Night night(7, seconds, variant, 30);
    Calibration cal(s, ports);
    cal.start();
    for (int p = 0; p < 10; ++p) {
      feed(cal, night);
      if (cal.pageDone()) break;
    }
    cal.finish();
    cal.freePages();
  }
  Figures f;
  demonight::Night night(7, seconds, variant, 30);
  Engine engine(s, ports);
  double t0 = bench::ThreadTime();
  engine.setup();
  engine.rolePages();
  f.total += bench::ThreadTime() - t0;
  for (int64_t p = 0; p < seconds / 30; ++p) {
    night.Next(30, page);
    t0 = bench::ThreadTime();
    int32_t display = 0;
    for (size_t c = 0; c < channels.size(); ++c) {
      if (channels[c].type == 1) continue;
      engine.feed(display++, page[c].data(), int32_t(page[c].size()));
    }
    engine.pageDone();
    f.total += bench::ThreadTime() - t0;
  }
  t0 = bench::ThreadTime();
  engine.runEnd();
  f.runEnd = bench::ThreadTime() - t0;
  f.total += f.runEnd;
  f.blockBytes = s.secondBlock.size() * sizeof(RespSecondRecord) + s.sliceBlock.size() * sizeof(LegSliceRecord) +
                 (s.sliceCodes.size() + 3) / 4;
  f.respEvents = BRKITGetRespIndexCount(info), f.arousals = BRKITGetArousalIndexCount(info);
  f.plms = BRKITGetPLMsIndexCount(info), f.desaturations = BRKITGetSaO2IndexCount(info);
  engine.release();
  for (FilterHandle& h : s.roleFilter)
    if (h) filters.Delete(h), h = nullptr;
  BRKITDeleteInfo(info);
  return f;
}

const char* Met(bool met) { return met ? "met" : "NOT MET"; }

}  // namespace

int main() {
  const Figures night = Run(demonight::Variant::kApnea, 8 * 3600);
  std::printf("8-hour night (AHI 30): %d respiratory events, %d arousals, %d leg movements, %d desaturations\n",
              night.respEvents, night.arousals, night.plms, night.desaturations);
  std::printf("  pages and run end: %.2f s   goal under 2 s   %s\n", night.total, Met(night.total < 2.0));
  std::printf("  run end passes:    %.3f s   goal under 0.2 s   %s\n", night.runEnd, Met(night.runEnd < 0.2));
  const Figures day = Run(demonight::Variant::kDay, 24 * 3600);
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  std::printf("24 hours (AHI 30): %d respiratory events, %d arousals, %d leg movements, %d desaturations\n",
              day.respEvents, day.arousals, day.plms, day.desaturations);
  std::printf("  pages and run end: %.2f s   goal under 6 s   %s\n", day.total, Met(day.total < 6.0));
  std::printf("  run end passes:    %.3f s   goal under 0.2 s   %s\n", day.runEnd, Met(day.runEnd < 0.2));
  // The records are the run's memory that grows with the recording; "the same" is taken as the
  // 24-hour run's within a tenth of the 8-hour run's.
  const double mb = 1024.0 * 1024.0;
  std::printf("  per-second and 200-ms records: 8 h %.1f MB, 24 h %.1f MB   goal the same for 8 h and 24 h   %s\n",
              double(night.blockBytes) / mb, double(day.blockBytes) / mb,
              Met(double(day.blockBytes) <= 1.1 * double(night.blockBytes)));
  std::printf("  peak memory of the process: %.1f MB (the night generator's too; airscan-batch-memory: the runner's)\n",
              double(use.ru_maxrss) / 1024.0);
  return 0;
}
