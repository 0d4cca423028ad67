// The automatic stager on whole nights, beside its goals:
//   agreement and Cohen's kappa over five classes with each night's truth, and the share of
//   each truth class staged alike (its recall), each night with the viewer's factory settings
//   (display filters as the viewer opens a recording) under the factory analysis conditions
//   and again after the easy setting's measurement with the presets it suggests; the goals:
//   normal nights at least 90 % and a kappa of 0.85, disturbed nights (apnoea, fragmented,
//   limb movements) a kappa of 0.75, REM, N2 and N3 recall at least 0.85 and N1 at least 0.5.
//   The nights of the seeds the levels were tuned on are printed apart; each profile's nights
//   of the other seeds are summed into one line per setting;
//   the K-complexes the stager found per N2 epoch of the truth;
//   an 8-hour 200 Hz night staged from its pages in memory, both passes and the judgement
//   included (under 1 s), and the judgement of the stored night alone (under 20 ms).
//
//   stagewise_bench NIGHT[:profile[:tuning|:reference]] ...   profile "normal" (default),
//                                                  "apnoea" or "fragmented"; "tuning"
//                                                  marks a night of a seed the levels were
//                                                  tuned on, "reference" one printed but not
//                                                  summed (the demo night).
//                                                  The first night is also the one timed.
// Each night's truth is NIGHT.stages.csv beside it (NIGHT without its extension).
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

struct Night {
  std::string path, name, profile;
  bool tuning = false, reference = false;
};

bool Disturbed(const std::string& profile) { return profile != "normal"; }

// The share of truth class k staged alike, 0-1 (-1 without an epoch of it).
double Recall(const Agreement& a, int k) {
  int64_t row = 0;
  for (int j = 0; j <= a.count; ++j) row += a.matrix[k][j];
  return row ? double(a.matrix[k][k]) / double(row) : -1;
}

// Which goals a staged night (or a profile's nights) misses; empty when it meets them all.
std::string Missed(const Agreement& a, bool disturbed) {
  std::string missed;
  const auto miss = [&](const char* what) { missed += std::string(missed.empty() ? "" : ", ") + what; };
  if (!disturbed && a.Share() < 0.90) miss("agreement");
  if (a.Kappa() < (disturbed ? 0.75 : 0.85)) miss("kappa");
  static const struct {
    int k;
    double goal;
  } kRecall[] = {{1, 0.5}, {2, 0.85}, {3, 0.85}, {4, 0.85}};
  for (const auto& r : kRecall) {
    const double v = Recall(a, r.k);
    if (v >= 0 && v < r.goal) miss(ClassName(Classes::Five, r.k));
  }
  return missed;
}

std::string Row(const std::string& label, const Agreement& a, bool disturbed) {
  char text[256];
  std::string recall;
  for (int k = 0; k < a.count; ++k) {
    const double v = Recall(a, k);
    char cell[16];
    if (v < 0) std::snprintf(cell, sizeof cell, "%6s", "-");
    else std::snprintf(cell, sizeof cell, "%6s", Decimal(int64_t(v * 1000 + 0.5), 1000, 2).c_str());
    recall += cell;
  }
  const std::string missed = Missed(a, disturbed);
  std::snprintf(text, sizeof text, "%-40s %7s %% %6s %s   %s\n", label.c_str(), Decimal(a.agreed * 100, a.epochs, 1).c_str(),
                Decimal(a.kappaNumerator, a.kappaDenominator, 3).c_str(), recall.c_str(),
                missed.empty() ? "met" : ("NOT MET: " + missed).c_str());
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: stagewise_bench NIGHT[:normal|:apnoea|:fragmented[:tuning|:reference]] ...\n", stderr);
    return 1;
  }
  const std::string factory = FactorySettingsFolder();
  std::string error;
  std::vector<Night> nights;
  for (int a = 1; a < argc; ++a) {
    Night n;
    std::string arg = argv[a];
    std::vector<std::string> parts;
    for (size_t at = 0;;) {
      const size_t colon = arg.find(':', at);
      parts.push_back(arg.substr(at, colon == std::string::npos ? std::string::npos : colon - at));
      if (colon == std::string::npos) break;
      at = colon + 1;
    }
    n.path = parts[0];
    n.profile = parts.size() > 1 ? parts[1] : "normal";
    n.tuning = parts.size() > 2 && parts[2] == "tuning";
    n.reference = parts.size() > 2 && parts[2] == "reference";
    if (n.profile != "normal" && n.profile != "apnoea" && n.profile != "fragmented")
      return std::fprintf(stderr, "unknown profile %s\n", n.profile.c_str()), 1;
    const size_t slash = n.path.find_last_of('/');
    n.name = n.path.substr(slash == std::string::npos ? 0 : slash + 1);
    nights.push_back(n);
  }
  std::printf("goals: normal nights >= 90 %% and kappa >= 0.85; disturbed nights kappa >= 0.75; recall N1 >= 0.5,\n"
              "N2, N3 and REM >= 0.85 (five classes; the columns W..REM are each truth class's recall)\n\n");
  std::printf("%-40s %9s %6s %6s%6s%6s%6s%6s   %s\n", "night, setting", "agreement", "kappa", "W", "N1", "N2", "N3", "REM",
              "goals");
  // Each profile's nights of the seeds not tuned on, one pair of truth and stages per setting.
  struct Pool {
    std::vector<uint8_t> truth, staged[2];
    int nights = 0, met[2] = {0, 0};
  };
  std::vector<std::pair<std::string, Pool>> pools;
  bool timed = false;
  std::string timing;
  for (const Night& n : nights) {
    NightStager stager;
    if (!stager.Load(factory, "", &error)) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    StageTable truth;
    if (!ReadStageFile(Stem(n.path) + ".stages.csv", &truth, &error)) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    FedNight fed;
    if (!Feed(n.path, stager, ViewerFiltersAtOpening(factory), &fed, &error))
      return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    const auto pages = [&](const std::function<bool(const FeedPage&)>& page) { return fed.memory.Feed(page); };
    const bool disturbed = Disturbed(n.profile);
    Pool* pool = nullptr;
    if (!n.tuning && !n.reference) {
      auto it = std::find_if(pools.begin(), pools.end(), [&](const auto& p) { return p.first == n.profile; });
      if (it == pools.end()) pools.push_back({n.profile, Pool{}}), it = pools.end() - 1;
      pool = &it->second;
      ++pool->nights;
      pool->truth.insert(pool->truth.end(), truth.stages.begin(), truth.stages.end());
    }
    StagedNight night;
    for (int easy = 0; easy < 2; ++easy) {
      static const char* const kClass[] = {"S", "M", "B"};
      NightStager run;
      run.Load(factory, "", &error);
      run.SetEasySetting(easy != 0);
      StagedNight staged;
      if (!run.Stage(fed.shape, pages, &staged, &error)) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
      const Agreement five = Compare(truth.stages, staged.stages, Classes::Five);
      const stagewise::EasyMeasurement& m = staged.easy;
      const std::string label =
          easy ? "  easy setting (" + std::string(kClass[m.eegClass]) + kClass[m.emgClass] + kClass[m.eogClass] + ")"
               : n.name + " (" + n.profile + (n.tuning ? ", tuning seed)" : n.reference ? ", not summed)" : ")");
      std::fputs(Row(label, five, disturbed).c_str(), stdout);
      if (!easy) std::printf("    %s; %d pass%s\n", KComplexesInS2(run, truth.stages).c_str(), staged.passes,
                             staged.passes == 1 ? "" : "es");
      if (pool) {
        std::vector<uint8_t> s = staged.stages;
        s.resize(truth.stages.size(), kUnscored);
        pool->staged[easy].insert(pool->staged[easy].end(), s.begin(), s.end());
        pool->met[easy] += Missed(five, disturbed).empty();
      }
      if (!easy) night = staged;
    }
    if (timed) continue;
    timed = true;
    const RecordingShape& shape = fed.shape;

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
                  n.name.c_str(), fed.seconds, shape.pages, shape.sampleRate, passes, passes == 1 ? "" : "es",
                  runs.size(), judged.size(), whole, whole < 1.0 ? "met" : "NOT MET", judge * 1e3,
                  judge < 0.020 ? "met" : "NOT MET");
    timing = text;
  }
  if (!pools.empty()) std::printf("\nthe nights of the seeds not tuned on, each profile's epochs together:\n");
  for (const auto& [profile, pool] : pools) {
    for (int easy = 0; easy < 2; ++easy) {
      const Agreement five = Compare(pool.truth, pool.staged[easy], Classes::Five);
      const std::string label = profile + ", " + std::to_string(pool.nights) + " night" + (pool.nights == 1 ? "" : "s") +
                                (easy ? ", easy setting" : ", factory") + " (" + std::to_string(pool.met[easy]) + " met)";
      std::fputs(Row(label, five, Disturbed(profile)).c_str(), stdout);
    }
  }
  std::fputs(timing.c_str(), stdout);
  return 0;
}
