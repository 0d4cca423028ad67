// Times the four report computations of BREATHKIT (respiratory with its arousal, Cheyne-Stokes
// and trend slot figures, limb movements, desaturations, EMG inhibition) on a deterministic
// 24-hour night (about 14,000 respiration, 4,000 arousal, 8,000 PLM and 4,000 desaturation
// events, SaO2, position, heart-rate and EMG trends of 1-s points), each and all four beside
// the goal of 20 ms. Each runs several times on the same state; the best run counts.
//
//   breathkit_report_bench [runs]     (default 7)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "bench/breathkit_night.h"
#include "bench/passes.h"

namespace {

constexpr double kGoalMs = 20.0;

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  bench::BreathkitNight night("breathkit_report_bench.ini", BREATHKIT_HYPNOGRAM_INF);
  const HRESPINFO h = night.info();
  const HHYPINFO hyp = night.hypnogram();
  night.PrepareReport();
  const bench::Pass passes[] = {
      {"respiratory (arousal, Cheyne-Stokes, slots)", [&] { BRKITCalculateRespReportInfo(h, hyp, 0); }},
      {"limb movements", [&] { BRKITCalculatePLMsReportInfo(h, hyp, 0, 90); }},
      {"desaturations", [&] { BRKITCalculateSaO2ReportInfo(h, hyp); }},
      {"EMG inhibition", [&] { BRKITCalculateEMGTrendReportInfo(h, hyp); }},
      {"all four, as the plug-in calls them", [&] {
         BRKITCalculateRespReportInfo(h, hyp, 0);
         BRKITCalculatePLMsReportInfo(h, hyp, 0, 90);
         BRKITCalculateSaO2ReportInfo(h, hyp);
         BRKITCalculateEMGTrendReportInfo(h, hyp);
       }},
  };
  std::printf("night: %d s, %d respiration, %d arousal, %d PLM, %d desaturation entries\n",
              bench::BreathkitNight::kSeconds, BRKITGetRespIndexCount(h), BRKITGetArousalIndexCount(h),
              BRKITGetPLMsIndexCount(h), BRKITGetSaO2IndexCount(h));
  bench::RunPasses(passes, runs, kGoalMs);
  const RESPINFO& r = *reinterpret_cast<const RESPINFO*>(h);
  std::printf("figures: TST %d s, AHI %.2f, arousal index %.2f, ODI 3 %% %.2f, PLM index %.2f\n", r.reportTimeBases[0],
              double(r.report.positions[0].rows[RESPROW_APNEA_SLEEP][0] + r.report.positions[0].rows[RESPROW_HYPOPNEA_SLEEP][0]),
              double(r.report.arousals[0].perTstHour), double(r.report.sao2.perTstHour[1]),
              double(r.report.plms.rows[0][0]));
  return 0;
}
