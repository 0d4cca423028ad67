// Random channel tables (rates 0-2000, mostly up to 256, calibrations of 0, any label and type), settings and
// pages of any length through the role match, the calibration, the run set-up and the
// reduction, over the real filter, FFT and scoring-record cores. Every page buffer is exactly
// as long as its count says, so a read past it is caught.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "breathkit.h"
#include "libs/airscan_engine/calibration.h"
#include "libs/airscan_engine/engine.h"
#include "libs/airscan_engine/realports.h"
#include "libs/airscan_engine/roles.h"
#include "platform/fuzzing/input.h"

using namespace airscan;
using fuzzing::Input;

namespace {

constexpr int64_t kPageSamples = 1024;
constexpr int64_t kRunSamples = 3 * kPageSamples;
// Ten minutes of night: far longer than any event, baseline or combining interval the run end
// looks across.
constexpr int32_t kNightSeconds = 600;

const char* const kLabels[] = {"", "A", "B", "C3", "Flow"};
const uint16_t kTypes[] = {4, 6, 7, 8, 10, 11, 12, 15, 0, 3};

std::vector<int16_t> Samples(Input& in, int32_t count) {
  std::vector<int16_t> x(size_t(count > 0 ? count : 0));
  const uint32_t seed = uint32_t(in.Next()), step = uint32_t(in.Next()) | 1;
  uint32_t v = seed;
  for (size_t i = 0; i < x.size(); ++i) {
    v = v * 1103515245u + step;
    x[i] = int16_t((i & 64) ? int32_t(v >> 16) : int32_t(v >> 20) * int32_t(i % 7));
  }
  return x;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  auto s = std::make_unique<RespEngineState>();
  std::vector<RespAnalyChannel> table(size_t(uint32_t(in.Next()) % 11));
  for (RespAnalyChannel& c : table) {
    const uint32_t a = uint32_t(in.Next());
    c.signalType = kTypes[a % 10];
    // Mostly the rates of breathing, EEG and leg channels (up to 256 Hz), now and then up to
    // 2000 Hz: a page of 40 s at 2000 Hz is 80,000 samples to filter on every channel.
    c.rate = int32_t(uint32_t(in.Next()) % ((a & 0x400) ? 2001 : 257));
    c.calEU = (a & 0x100) ? 0 : int32_t(in.Next() % 1000);
    c.calVU = (a & 0x200) ? 0 : int32_t(in.Next() % 5000);
    c.offsetCal = in.Next() % 100;
    c.offsetAD = in.Next() % 100;
    c.levelCount = uint16_t(in.Next());
    for (int i = 0; i < 8; ++i) c.levelCenter[i] = in.Next(), c.levelWidth[i] = in.Next();
    std::snprintf(c.label, sizeof c.label, "%s", kLabels[(a >> 4) % 5]);
  }
  for (int32_t r = 0; r < ROLE_COUNT; ++r) std::snprintf(s->roleLabel[r], kLabelSize, "%s", kLabels[uint32_t(in.Next()) % 5]);
  const uint32_t sw = uint32_t(in.Next());
  RespAutoCondition& k = s->cond;
  k.respEventEnable = sw & 1, k.arousalEventEnable = (sw >> 1) & 1, k.legEventEnable = (sw >> 2) & 1;
  k.respAbsWaveSw = (sw >> 3) & 1;
  k.fftArousalSw = (sw >> 4) & 1;
  k.autoChSearchSw = (sw >> 5) & 1;
  k.aCorrectArousalSw = (sw >> 6) & 1, k.aCorrectPLMSw = (sw >> 7) & 1;
  k.maxPhysiCalTime = in.Next() % 200;
  k.fftEdgePercent = in.Next() % 120;
  k.fftFilterMin = in.Next() % 5000, k.fftFilterMax = in.Next() % 10000;
  k.sectionEMGLevel = in.Next();
  k.limitLEGMaxLevel = in.Next(), k.limitLEGMinLevel = in.Next();
  // The run end's conditions, including lengths of 0 and below.
  k.respMAvgTime = int32_t(in.Next() % 12) - 2;
  k.apneaDuration = int32_t(in.Next() % 40) - 5, k.apneaMaxDuration = int32_t(in.Next() % 300) - 5;
  k.hypopneaDuration = int32_t(in.Next() % 40) - 5, k.respMaxLimitMag = in.Next() % 50;
  k.apneaLevel = in.Next() % 120, k.apneaRecoverLevel = in.Next() % 120;
  k.hypopneaLevel = in.Next() % 120, k.hypopneaRecoverLevel = in.Next() % 120;
  k.desaturationLevel = int32_t(in.Next() % 100) - 5, k.desaturationMinT = in.Next() % 10;
  k.desaturationMaxT = in.Next() % 200, k.sao2LimitLevel = in.Next() % 120;
  k.arousalMinDur = in.Next() % 20, k.arousalMaxDur = in.Next() % 40, k.arousalHRLevel = in.Next() % 20;
  k.fftBaseCount = int32_t(in.Next() % 40) - 5, k.fftBaseLongCount = int32_t(in.Next() % 40) - 5;
  k.arousalEEGMAveCount = int32_t(in.Next() % 12) - 2, k.arousalHRMAveCount = int32_t(in.Next() % 12) - 2;
  k.arousalHRCheckCount = int32_t(in.Next() % 30) - 5;
  k.legMinDuration = in.Next() % 2000, k.legMaxDuration = in.Next() % 20000, k.legLCombineInterval = in.Next() % 2000;
  k.stageCorrectSw = (sw >> 10) & 1, k.sao2CorrectSw = (sw >> 11) & 1, k.plmAutoDetectPattern = (sw >> 12) & 1;
  s->cheyneStokes = (sw >> 13) & 1;
  s->legLevel1 = in.Next() % 1000, s->legLevel2 = in.Next() % 1000;
  s->hr.levelTableN = in.Next();
  s->hr.minRRInterval = in.Next() % 5000, s->hr.maxRRInterval = in.Next() % 5000;
  // Pages of -1 .. 10 s, and now and then of up to 40 s: every page is filtered on every channel,
  // and an EEG page through a dozen filters and a spectrum a second. A page holds at most
  // kPageSamples over all channels together (a second of ten 256-Hz channels, 4 s of two EEG
  // channels at 256 Hz, 40 s of breathing at 25 Hz); the fastest channel still gets a whole second.
  s->pageTime = int32_t(uint32_t(in.Next()) % ((sw & 0x4000) ? 42 : 12)) - 1;
  int64_t allRates = 0;
  for (const RespAnalyChannel& c : table) allRates += std::max(0, c.rate);
  s->pageTime = int32_t(std::min<int64_t>(s->pageTime, std::max<int64_t>(1, kPageSamples / std::max<int64_t>(1, allRates))));
  s->epochTime = in.Next() % 61;
  s->epochCount = in.Next() % (kNightSeconds / 60 + 1);  // up to kNightSeconds of 60-s epochs
  // Recordings of up to kNightSeconds, as long as the longest hypnogram above: the set-up, the
  // run end, the re-analysis and the stage recheck go over every second of it, and a longer
  // night only makes the per-second and slice blocks slower to fill and clear (a 1-Hz recording
  // of 2,000,000 points took 23 days of them).
  s->sampleRate = (sw & 0x200) ? 0 : 1 + int32_t(uint32_t(in.Next()) % 2000);
  const int64_t mostPoints =
      std::min<int64_t>(2000000, int64_t(s->sampleRate > 0 ? s->sampleRate : 1000) * kNightSeconds);
  s->totalPoints = int32_t(uint32_t(in.Next()) % uint32_t(mostPoints + 1));
  for (TrendTraceUse& t : s->traces) t = {int16_t((in.Next() & 1) ? 8 : 0), in.Next() % 16};

  HRESPINFO info = BRKITCreateInfo(nullptr, nullptr);
  WaveSieveFilters filters;
  SpectraPlotSpectra spectra;
  BreathKitRecord resp(info);
  ChannelTableHost host(*s, table);
  const EnginePorts ports{&filters, &spectra, &resp, &host};

  host.Send(HOST_WANTCHANNELCOUNT);
  host.Send(HOST_WANTCHANNELS);
  if (sw & 0x100) RespAutoChannelSearch(*s, ports);
  RespEngineApplyCondition(*s, ports);
  // Every feed of the run (calibration and analysis) together holds at most kRunSamples: a
  // channel fed more than its page, or pages of a fast table, end in a short feed, then in none.
  int64_t budget = kRunSamples;
  auto pages = [&](auto&& feed, auto&& done, int32_t count) {
    for (int32_t p = 0; p < count && in.n > 0; ++p) {
      for (size_t ch = 0; ch < table.size() && in.n > 0; ++ch) {
        const int32_t per = table[ch].rate * (s->pageTime > 0 ? s->pageTime : 1);
        const uint32_t pick = uint32_t(in.Next());
        const int32_t want = pick & 1 ? per : int32_t(pick >> 1) % (2 * per + 3);
        const int32_t n = int32_t(std::min<int64_t>(want, budget));
        budget -= std::max(0, n);
        std::vector<int16_t> x = Samples(in, n);
        feed(int32_t(ch) | (pick & 0x30000), x.data(), int32_t(x.size()));
      }
      done();
    }
  };
  {
    Calibration cal(*s, ports);
    cal.start();
    pages([&](int32_t ch, const int16_t* x, int32_t n) { cal.feed(ch & 0xFFFF, x, n); }, [&] { cal.pageDone(); },
          in.Next() % 2);
    cal.finish();
    cal.freePages();
  }
  Engine e(*s, ports);
  e.setup();
  e.rolePages();
  // Up to one calibration page and two analysis pages: a second page is what carries over.
  pages([&](int32_t ch, const int16_t* x, int32_t n) { e.feed(ch, x, n); }, [&] { e.pageDone(); }, in.Next() % 3);
  e.secondFlagsAll();
  // The run end over whatever the pages left in the records, and a re-analysis after it.
  e.runEnd();
  if (in.Next() & 1) e.reanalyse();
  RespStageRecheck(*s, ports, in.Next() % 8, in.Next() % 300);
  if (in.Next() & 1) e.setup();
  e.release();
  for (FilterHandle& f : s->roleFilter)
    if (f) filters.Delete(f);
  BRKITDeleteInfo(info);
  return 0;
}
