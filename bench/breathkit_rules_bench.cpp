// Times every list builder and scoring-rule pass of BREATHKIT on a deterministic 24-hour night
// (about 14,000 respiration, 4,000 arousal, 8,000 PLM and 4,000 desaturation events), each
// beside its goal of 2 ms. Each pass runs several times on the same state; the best run counts.
//
//   breathkit_rules_bench [runs]     (default 7)
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "bench/breathkit_night.h"
#include "bench/passes.h"

namespace {

constexpr double kGoalMs = 2.0;

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  bench::BreathkitNight night("breathkit_rules_bench.ini", BREATHKIT_HYPNOGRAM_INF);
  const HRESPINFO h = night.info();
  BRKITCreateRespIndexData(h, 0);
  BRKITCreateArousalIndexData(h, 0);
  BRKITCreatePLMsIndexData(h, 0);
  auto build = [&] {
    return BRKITCalculateRespIndex(h, 1, 0, night.seconds(), 30, 40, 100, 1000, 0, 0, bench::BreathkitNight::kSeconds);
  };
  const bench::Pass passes[] = {
      {"respiration list build (with desaturation)", [&] { build(); }},
      {"arousal list build", [&] { BRKITCalculateArousalIndex(h); }},
      {"PLM list build", [&] { BRKITCalculatePLMsIndex(h); }},
      {"desaturation list (4,000 appends)", [&] { night.AddDesaturations(false); }},
      {"desaturation list (4,000 ordered inserts)", [&] { night.AddDesaturations(true); }},
      {"arousal association", [&] { BRKITCheckAutoArousalPattern(h, 0, 0, bench::BreathkitNight::kSeconds); }},
      {"PLM pattern", [&] { BRKITCheckAutoPLMsPattern(h, night.hypnogram(), 0, 0, bench::BreathkitNight::kSeconds); }},
      {"PLM series", [&] { BRKITCalculatePLMsGroup(h, 4, 12, 40); }},
      {"body position", [&] { BRKITCalculateRespPosInfo(h, night.seconds()); }},
      {"arousal duration", [&] { BRKITCheckArousalDuration(h, 3, 3); }},
      {"PLM duration", [&] { BRKITCheckAutoPLMsDuration(h, 500, 5000, 600); }},
      {"respiration stage reject", [&] { BRKITCheckAutoRespStageReject(h, night.hypnogram()); }},
      {"arousal stage reject", [&] { BRKITCheckAutoArousalStageReject(h, night.hypnogram()); }},
      {"respiration joining", [&] { BRKITCalculateRespIndexToDiv(h, 2000); }},
      {"write-back (respiration and arousal)", [&] { BRKITRestructSectionResp(h); }},
      {"write-back (PLMs)", [&] { BRKITRestructSectionPLMs(h); }},
  };
  // The lists every pass reads exist before the first one is timed.
  build();
  BRKITCalculateArousalIndex(h);
  BRKITCalculatePLMsIndex(h);
  std::printf("night: %d s, %d respiration, %d arousal, %d PLM, %d desaturation entries\n",
              bench::BreathkitNight::kSeconds, BRKITGetRespIndexCount(h), BRKITGetArousalIndexCount(h),
              BRKITGetPLMsIndexCount(h), night.AddDesaturations(false));
  bench::RunPasses(passes, runs, kGoalMs);
  return 0;
}
