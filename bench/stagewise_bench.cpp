// The automatic stager on whole nights, beside its goals:
//   agreement and Cohen's kappa over five classes with each night's truth (the demo night and
//   the report seeds of each variant; normal nights at least 90 % and 0.85, fragmented nights
//   a kappa of at least 0.75), each with the viewer's factory settings (display filters off at
//   the opening) and with "Enable Filter at File Open", with the share of each truth class
//   staged alike and the K-complexes the stager found per S2 epoch of the truth,
//   an 8-hour 200 Hz night staged from its pages in memory, both passes and the judgement
//   included (under 1 s), and the judgement of the stored night alone (under 20 ms).
//
//   stagewise_bench NIGHT.DAT[:goal] ...    goal "normal" (default) or "fragmented"; the first
//                                           night is also the one timed
// Each night's truth is NIGHT.stages.csv beside it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "agreement.h"
#include "bench/clock.h"
#include "pagefeed.h"
#include "plugins/stagewise/engine/judge.h"
#include "plugins/stagewise/engine/stageinfo.h"
#include "stager.h"
#include "stages.h"

namespace {

using namespace stagewise_run;

std::string Stem(const std::string& path) {
  const size_t dot = path.rfind('.');
  return dot == std::string::npos ? path : path.substr(0, dot);
}

// Every page of a recording, held in memory as the feed handed it out.
struct MemoryNight {
  struct Channel {
    FeedChannel head;
    std::vector<int16_t> samples;
  };
  std::vector<std::pair<FeedPage, std::vector<Channel>>> pages;

  int32_t Feed(const std::function<bool(const FeedPage&)>& page) const {
    int32_t fed = 0;
    FeedPage p;
    for (const auto& [head, channels] : pages) {
      p = head;
      p.channels.clear();
      for (const Channel& c : channels) {
        FeedChannel ch = c.head;
        ch.samples = c.samples.data();
        p.channels.push_back(ch);
      }
      ++fed;
      if (!page(p)) break;
    }
    return fed;
  }
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// A night's pages as the viewer feeds them with its display filters switched on at the
// opening or not ("Enable Filter at File Open"), held in memory.
struct FedNight {
  MemoryNight memory;
  RecordingShape shape;
  int32_t seconds = 0;
};

bool Feed(const std::string& path, const NightStager& stager, bool filtersAtOpening, FedNight* out, std::string* error) {
  FeedOptions options;
  options.baseFile = ViewerFactorySettings();
  options.displayFilters = filtersAtOpening;
  stager.AddFilterRequests(&options);
  PageFeeder feeder;
  if (!feeder.Open(path, options, error)) return false;
  out->shape = ShapeOf(feeder);
  out->seconds = feeder.TotalSeconds();
  feeder.FeedAll([&](const FeedPage& p) {
    std::vector<MemoryNight::Channel> channels;
    for (const FeedChannel& c : p.channels) channels.push_back({c, std::vector<int16_t>(c.samples, c.samples + c.count)});
    out->memory.pages.emplace_back(p, std::move(channels));
    return true;
  });
  return true;
}

// The K-complexes the stager counted in the epochs that the truth scores S2 (the night's last
// pass), and the share of those epochs with at least one.
std::string KComplexesInS2(NightStager& stager, const std::vector<uint8_t>& truth) {
  const std::vector<stagewise::AUTOSTAGEEPOCH>& epochs = stager.Record().epochResults;
  int64_t s2 = 0, found = 0, withOne = 0;
  for (size_t e = 0; e < truth.size() && e < epochs.size(); ++e) {
    if (truth[e] != kS2) continue;
    ++s2, found += epochs[e].KCompCount, withOne += epochs[e].KCompCount > 0 ? 1 : 0;
  }
  if (s2 == 0) return "no S2 epoch";
  return "K-complexes per S2 epoch " + Decimal(found, s2, 2) + " (" + Decimal(withOne * 100, s2, 0) + " % of " +
         std::to_string(s2) + " with one)";
}

// Each truth class's share staged alike (five classes).
std::string PerStage(const Agreement& five) {
  std::string text;
  for (int k = 0; k < five.count; ++k) {
    int64_t row = 0;
    for (int j = 0; j <= five.count; ++j) row += five.matrix[k][j];
    text += std::string(k ? ", " : "") + ClassName(Classes::Five, k) + " " +
            (row ? Decimal(five.matrix[k][k] * 100, row, 1) + " %" : std::string("-"));
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: stagewise_bench NIGHT.DAT[:normal|:fragmented] ...\n", stderr);
    return 1;
  }
  const std::string factory = FactorySettingsFolder();
  std::string error;
  bool timed = false;
  std::string timing;
  std::printf("%-44s %9s %7s  %s\n", "night (five classes)", "agreement", "kappa", "goal");
  for (int a = 1; a < argc; ++a) {
    std::string path = argv[a];
    bool fragmented = false;
    const size_t colon = path.rfind(':');
    if (colon != std::string::npos && colon > 1) {
      fragmented = path.substr(colon + 1) == "fragmented";
      path.resize(colon);
    }
    NightStager stager;
    if (!stager.Load(factory, "", &error)) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    StageTable truth;
    if (!ReadStageFile(Stem(path) + ".stages.csv", &truth, &error))
      return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    const std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    const auto row = [&](const std::string& label, const StagedNight& staged) {
      const Agreement five = Compare(truth.stages, staged.stages, Classes::Five);
      const bool met = fragmented ? five.Kappa() >= 0.75 : five.Share() >= 0.90 && five.Kappa() >= 0.85;
      std::printf("%-44s %7s %% %7s  %s %s\n", label.c_str(), Decimal(five.agreed * 100, five.epochs, 1).c_str(),
                  Decimal(five.kappaNumerator, five.kappaDenominator, 3).c_str(),
                  fragmented ? "kappa >= 0.75" : ">= 90 %, kappa >= 0.85", met ? "met" : "NOT MET");
      return five;
    };
    // The viewer's factory settings open a recording with the display filters off; the
    // technician's "Enable Filter at File Open" switches them on.
    const bool factoryFilters = ViewerFiltersAtOpening(factory);
    FedNight fed;
    StagedNight night;
    for (const bool filters : {factoryFilters, !factoryFilters}) {
      FedNight here;
      if (!Feed(path, stager, filters, &here, &error)) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
      NightStager run;
      run.Load(factory, "", &error);
      StagedNight staged;
      const auto pages = [&](const std::function<bool(const FeedPage&)>& page) { return here.memory.Feed(page); };
      if (!run.Stage(here.shape, pages, &staged, &error)) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
      const std::string label = name + (filters ? ", filters on at opening" : ", filters off at opening") +
                                (filters == factoryFilters ? " (factory)" : "");
      const Agreement five = row(label, staged);
      std::printf("    %s; %s\n", PerStage(five).c_str(), KComplexesInS2(run, truth.stages).c_str());
      {
        // The same night after the easy setting's measurement, with the presets it suggests.
        static const char* const kClass[] = {"S", "M", "B"};
        NightStager easy;
        easy.Load(factory, "", &error);
        easy.SetEasySetting(true);
        StagedNight measured;
        if (!easy.Stage(here.shape, pages, &measured, &error)) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
        const stagewise::EasyMeasurement& m = measured.easy;
        row("  the easy setting (" + std::string(kClass[m.eegClass]) + kClass[m.emgClass] + kClass[m.eogClass] + ")",
            measured);
      }
      if (filters == factoryFilters) fed = std::move(here), night = staged;
    }
    const RecordingShape& shape = fed.shape;
    const auto pages = [&](const std::function<bool(const FeedPage&)>& page) { return fed.memory.Feed(page); };
    if (timed) continue;
    timed = true;

    // The timed night: staged from memory, then its judgement alone on the stored epochs.
    std::vector<double> runs;
    int32_t passes = 0;
    for (int r = 0; r < 5; ++r) {
      NightStager again;
      again.Load(factory, "", &error);
      const double t0 = bench::Now();
      again.Stage(shape, pages, &night, &error);
      runs.push_back(bench::Now() - t0);
      passes = night.passes;
    }
    stager.Stage(shape, pages, &night, &error);
    stagewise::AUTOSTAGEINFO& info = stager.Record();
    const std::vector<stagewise::AUTOSTAGEEPOCH> stored = info.epochResults;
    std::vector<double> judged;
    for (int r = 0; r < 50; ++r) {
      info.epochResults = stored;
      const double t0 = bench::Now();
      stagewise::JudgeNightStages(info, nullptr);
      judged.push_back(bench::Now() - t0);
    }
    const double whole = Median(runs), judge = Median(judged);
    char text[512];
    std::snprintf(text, sizeof text,
                  "\n%s: %d s (%d pages) at %d Hz, %d pass%s, medians of %zu and %zu runs\n"
                  "  staged from pages in memory, judgement included: %8.3f s    goal under 1 s     %s\n"
                  "  the judgement alone:                             %8.3f ms   goal under 20 ms   %s\n",
                  name.c_str(), fed.seconds, shape.pages, shape.sampleRate, passes, passes == 1 ? "" : "es",
                  runs.size(), judged.size(), whole, whole < 1.0 ? "met" : "NOT MET", judge * 1e3,
                  judge < 0.020 ? "met" : "NOT MET");
    timing = text;
  }
  std::fputs(timing.c_str(), stdout);
  return 0;
}
