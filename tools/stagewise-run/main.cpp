// stagewise-run: the automatic stager's runner over a recording, as the plug-in stages it in
// the viewer (the same settings, page feed, run, judgement and second pass).
//
//   stagewise-run RECORDING [--conds FOLDER/NHYPAUTO.INF] [--settings FOLDER] [--easy-setting]
//                [--truth TRUTH.csv] [--epochs TABLE.csv] --out STAGES.csv
//                                                 stages the recording and writes one line
//                                                 epoch,start,stage per 30-s page; with a truth,
//                                                 prints the agreement with it; --easy-setting
//                                                 first measures the recording's amplitude
//                                                 classes and stages with their presets;
//                                                 --epochs TABLE.csv also writes every judged
//                                                 epoch record (scores, ranks, measures)
//   stagewise-run RECORDING --truth TRUTH.csv     pages the recording and checks that the truth
//                                                 stages each of its 30-s pages
//   stagewise-run --staged STAGES.csv --truth TRUTH.csv
//                                                 agreement, Cohen's kappa and the confusion
//                                                 matrix over five classes, then over seven
//
// The settings folder (default the factory one) gives STAGEWISE.INI and NHYPAUTO.INF; --conds
// takes the analysis conditions from another file. Bad input: one line on stderr, exit code 1,
// nothing written.
#include <cstdio>
#include <cstring>
#include <string>

#include "agreement.h"
#include "epochtable.h"
#include "pagefeed.h"
#include "stager.h"
#include "stages.h"
#include "tools/runnerargs.h"

namespace {

using namespace stagewise_run;

int Usage(FILE* to) {
  std::fputs("usage: stagewise-run RECORDING [--conds FOLDER/NHYPAUTO.INF] [--settings FOLDER] [--easy-setting]\n"
             "                    [--truth TRUTH.csv] [--epochs TABLE.csv] --out STAGES.csv\n"
             "       stagewise-run RECORDING --truth TRUTH.csv\n"
             "       stagewise-run --staged STAGES.csv --truth TRUTH.csv\n",
             to);
  return to == stdout ? 0 : 1;
}

int Fail(const std::string& message) { return runner_args::Fail("stagewise-run", message); }

std::string TruthSizeError(const std::string& truthPath, const StageTable& truth, int32_t pages) {
  return truthPath + ": " + std::to_string(truth.stages.size()) + " epochs for a recording of " +
         std::to_string(pages) + " pages";
}

void PrintAgreement(const std::vector<uint8_t>& truth, const std::vector<uint8_t>& staged) {
  std::fputs(Report(Compare(truth, staged, Classes::Five)).c_str(), stdout);
  std::fputs(Report(Compare(truth, staged, Classes::Seven)).c_str(), stdout);
}

int CheckRecording(const std::string& recording, const StageTable& truth, const std::string& truthPath) {
  PageFeeder feeder;
  std::string error;
  if (!feeder.Open(recording, FeedOptions{}, &error)) return Fail(error);
  size_t channels = 0;
  const int32_t pages = feeder.FeedAll([&](const FeedPage& p) {
    channels = p.channels.size();
    return true;
  });
  if (pages != feeder.PageCount())
    return Fail(recording + ": " + std::to_string(pages) + " of " + std::to_string(feeder.PageCount()) + " pages read");
  std::printf("%s: %d s, %d pages of 30 s, %zu channels fed\n", recording.c_str(), feeder.TotalSeconds(), pages,
              channels);
  if (truth.stages.size() != size_t(pages)) return Fail(TruthSizeError(truthPath, truth, pages));
  std::printf("%s: %zu epochs, one for each page\n", truthPath.c_str(), truth.stages.size());
  return 0;
}

struct Arguments {
  std::string recording, truth, staged, out, conds, settings, epochs;
  bool easySetting = false;
};

int StageRecording(const Arguments& a, const StageTable* truth) {
  std::string error;
  NightStager stager;
  const std::string folder = a.settings.empty() ? FactorySettingsFolder() : a.settings;
  if (!stager.Load(folder, a.conds, &error)) return Fail(error);
  stager.SetEasySetting(a.easySetting);
  FeedOptions options;
  options.baseFile = ViewerFactorySettings();
  options.displayFilters = ViewerFiltersAtOpening(folder);
  options.defaultMains = ViewerMainsSetting(folder);
  stager.AddFilterRequests(&options);
  PageFeeder feeder;
  if (!feeder.Open(a.recording, options, &error)) return Fail(error);
  // On stderr, so that the standard output stays the run's report alone.
  std::fprintf(stderr, "%s\n", feeder.MainsLine().c_str());
  if (truth && truth->stages.size() != size_t(feeder.PageCount()))
    return Fail(TruthSizeError(a.truth, *truth, feeder.PageCount()));
  StagedNight night;
  const auto pages = [&](const std::function<bool(const FeedPage&)>& page) { return feeder.FeedAll(page); };
  if (!stager.Stage(ShapeOf(feeder), pages, &night, &error)) return Fail(a.recording + ": " + error);
  if (!WriteStageFile(a.out, night.stages, &error)) return Fail(error);
  if (!a.epochs.empty() && !WriteEpochTable(a.epochs, stager.Record(), &error)) return Fail(error);
  std::printf("%s: %zu epochs staged in %d pass%s (%s)\n", a.out.c_str(), night.stages.size(), night.passes,
              night.passes == 1 ? "" : "es", night.slots.c_str());
  if (a.easySetting) {
    static const char* const kClass[] = {"Small", "Middle", "Big"};
    const stagewise::EasyMeasurement& m = night.easy;
    std::printf("easy setting over %d epochs: EEG %.1f (%s), EMG %.1f (%s), EOG %.1f (%s)\n", m.epochs,
                double(m.eegEstimate), kClass[m.eegClass], double(m.emgMean), kClass[m.emgClass], double(m.eogMean),
                kClass[m.eogClass]);
  }
  if (truth) PrintAgreement(truth->stages, night.stages);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments a;
  const runner_args::Read read = runner_args::ReadArguments(
      argc, argv,
      {{"--truth", &a.truth}, {"--staged", &a.staged}, {"--out", &a.out}, {"--conds", &a.conds},
       {"--settings", &a.settings}, {"--epochs", &a.epochs}},
      {{"--easy-setting", &a.easySetting, true}}, &a.recording);
  if (read != runner_args::Read::Ok) return Usage(read == runner_args::Read::Help ? stdout : stderr);
  const bool staging = !a.out.empty();
  if (a.recording.empty() == a.staged.empty()) return Usage(stderr);
  if ((a.easySetting || !a.epochs.empty()) && !staging) return Usage(stderr);
  if (!a.staged.empty() && (a.truth.empty() || staging || !a.conds.empty() || !a.settings.empty())) return Usage(stderr);
  if (!a.recording.empty() && !staging && (a.truth.empty() || !a.conds.empty() || !a.settings.empty()))
    return Usage(stderr);

  StageTable truth;
  std::string error;
  if (!a.truth.empty() && !ReadStageFile(a.truth, &truth, &error)) return Fail(error);
  if (staging) return StageRecording(a, a.truth.empty() ? nullptr : &truth);
  if (!a.recording.empty()) return CheckRecording(a.recording, truth, a.truth);
  StageTable staged;
  if (!ReadStageFile(a.staged, &staged, &error)) return Fail(error);
  if (staged.stages.size() != truth.stages.size())
    std::printf("%s: %zu epochs, the truth %zu\n", a.staged.c_str(), staged.stages.size(), truth.stages.size());
  PrintAgreement(truth.stages, staged.stages);
  return 0;
}
