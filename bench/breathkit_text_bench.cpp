// Times the report item texts, the report tables and the event logs of BREATHKIT on the
// deterministic 24-hour night of the report bench (its figures computed once, a CPAP slot
// added): each text beside the goal of 0.5 ms, each log beside 20 ms. Every served item is
// timed; the items are printed by group with the slowest of the group, the tables one by one in
// both forms and languages, the logs of the night, of 14,000 respiratory and 4,000 Pes events.
// A time is the best run (of a batch of calls, divided by the batch, for the texts).
//
//   breathkit_text_bench [runs]     (default 7)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "bench/breathkit_night.h"
#include "bench/passes.h"

namespace {

constexpr double kGoalMs = 0.5, kLogGoalMs = 20.0;
constexpr int kBatch = 50;

double PerCallMs(int runs, const std::function<void()>& call) {
  return bench::BestMs(runs, [&] {
           for (int i = 0; i < kBatch; ++i) call();
         }) /
         kBatch;
}

// A CPAP slot of 1-s points: the pressure rises by 2 cmH2O every two hours from 4.
void AddCpapSlot(HRESPINFO h) {
  RESPINFO& r = *reinterpret_cast<RESPINFO*>(h);
  RespTrendSlot& slot = r.slots[4];
  if (slot.data) plat::MovableFree(slot.data);
  slot.mode = RESPTRACE_CPAP;
  slot.divTime = 1000;
  slot.channel0 = 4;
  slot.minScale = 4, slot.maxScale = 16;  // the bins of the CPAP tables
  slot.sources[0].physSpan = slot.sources[0].digSpan = 1;
  slot.data = plat::MovableAlloc(size_t(bench::BreathkitNight::kSeconds) * 2);
  slot.capacity = slot.pointsInUse = bench::BreathkitNight::kSeconds;
  plat::MovableLockGuard<int16_t> p(slot.data);
  for (int32_t t = 0; t < bench::BreathkitNight::kSeconds; ++t) p.get()[t] = int16_t(4 + t / 7200 * 2);
  r.trendSlotCount = 5;
}

struct Group {
  const char* name;
  int32_t first, last;
  bool cells;  // the CPAP table cells (extended lookup, bin 8)
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  bench::BreathkitNight night("breathkit_text_bench.ini", BREATHKIT_HYPNOGRAM_INF);
  const HRESPINFO h = night.info();
  const HHYPINFO hyp = night.hypnogram();
  night.PrepareReport();
  AddCpapSlot(h);
  BRKITCalculateRespReportInfo(h, hyp, 0);
  BRKITCalculatePLMsReportInfo(h, hyp, 0, 90);
  BRKITCalculateSaO2ReportInfo(h, hyp);
  BRKITCalculateEMGTrendReportInfo(h, hyp);
  std::printf("night: %d s, %d respiration, %d arousal, %d PLM, %d desaturation entries\n",
              bench::BreathkitNight::kSeconds, BRKITGetRespIndexCount(h), BRKITGetArousalIndexCount(h),
              BRKITGetPLMsIndexCount(h), BRKITGetSaO2IndexCount(h));

  // ---- every served item, by group ----
  const Group groups[] = {
      {"time bases 4-5", 4, 5, false},          {"respiratory events 10-67", 10, 67, false},
      {"counts by type 100-128", 100, 128, false}, {"arousals 150-159, 210-219", 150, 219, false},
      {"limb movements 160-198, 220-227", 160, 227, false}, {"oximetry 300-358", 300, 358, false},
      {"body position 400-401", 400, 401, false}, {"heart rate 450-473", 450, 473, false},
      {"CPAP cells 500-531 (bin 8)", 500, 531, true}, {"EMG inhibition 600-638", 600, 638, false},
  };
  int over = 0, timed = 0;
  char buffer[BRKIT_ITEMTEXT_CAP];
  std::printf("%-44s %6s %10s %10s   goal\n", "item texts", "items", "mean ms", "slowest");
  for (const Group& g : groups) {
    // The arousal and the limb-movement numbers interleave: each group times its own items.
    auto belongs = [&](int32_t item) {
      if (g.first == 150) return (item >= 150 && item <= 159) || item >= 210;
      if (g.first == 160) return (item >= 160 && item <= 198) || item >= 220;
      return true;
    };
    double sum = 0, slowest = 0;
    int32_t slowestItem = 0, n = 0;
    for (int32_t item = g.first; item <= g.last; ++item) {
      if (!belongs(item)) continue;
      auto call = [&] {
        return g.cells ? BRKITGetReportItemTextEx(h, hyp, 0, item, 8, buffer) : BRKITGetReportItemText(h, hyp, 0, item, buffer);
      };
      if (call() == 0 && buffer[0] == '\0') continue;  // not served
      const double ms = PerCallMs(runs, [&] { call(); });
      sum += ms, ++n;
      if (ms > slowest) slowest = ms, slowestItem = item;
      over += ms > kGoalMs;
    }
    timed += n;
    std::printf("%-44s %6d %10.5f %10.5f   %.1f ms %s (item %d)\n", g.name, n, n ? sum / n : 0.0, slowest, kGoalMs,
                slowest > kGoalMs ? "OVER" : "ok", slowestItem);
  }
  std::printf("%d of %d item texts over their goal\n\n", over, timed);

  // ---- the tables ----
  HRESPBLOCK block = plat::MovableAlloc(64 * 1024);
  using Build = std::function<int32_t(int32_t option, int32_t language)>;
  const struct {
    const char* name;
    Build build;
  } tables[] = {
      {"respiratory events", [&](int32_t o, int32_t l) { return BRKITCreateRespReportText(h, hyp, o, l, block, 2, 0); }},
      {"respiratory events (supine)", [&](int32_t o, int32_t l) { return BRKITCreateRespReportText(h, hyp, o, l, block, 2, 1); }},
      {"respiratory indexes", [&](int32_t o, int32_t l) { return BRKITCreateRespIndexText(h, hyp, o, l, block, 2, 0); }},
      {"respiratory indexes (supine)", [&](int32_t o, int32_t l) { return BRKITCreateRespIndexText(h, hyp, o, l, block, 2, 1); }},
      {"oxygenation", [&](int32_t o, int32_t l) { return BRKITCreateRespOxygenText(h, hyp, o, l, block, 2); }},
      {"sleep disruption", [&](int32_t o, int32_t l) { return BRKITCreateRespArousalText(h, hyp, o, l, block, 2); }},
      {"desaturation", [&](int32_t o, int32_t l) { return BRKITCreateRespSaO2Text(h, hyp, o, l, block, 2); }},
      {"Cheyne-Stokes", [&](int32_t o, int32_t l) { return BRKITCreateRespCHSText(h, hyp, o, l, block, 2, 0); }},
      {"leg movements", [&](int32_t o, int32_t l) { return BRKITCreateRespPLMsText(h, hyp, o, l, block, 2); }},
      {"heart rate", [&](int32_t o, int32_t l) { return BRKITCreateHRTrendText(h, hyp, o, l, block, 2); }},
      {"CPAP titration (respiration)", [&](int32_t o, int32_t l) { return BRKITCreateCPAPTrendText(h, hyp, o, 0, l, block, 2); }},
      {"CPAP titration (stages)", [&](int32_t o, int32_t l) { return BRKITCreateCPAPTrendText(h, hyp, o, 1, l, block, 2); }},
      {"EMG inhibition", [&](int32_t o, int32_t l) { return BRKITCreateEMGTrendText(h, hyp, o, 0, l, block, 2); }},
  };
  std::printf("%-44s %6s %10s\n", "tables", "lines", "ms");
  int tablesOver = 0, tableTexts = 0;
  for (const auto& t : tables) {
    for (int32_t language : {0, 1}) {
      for (int32_t option : {0, 1}) {
        const int32_t lines = t.build(option, language);
        const double ms = PerCallMs(runs, [&] { t.build(option, language); });
        const std::string name = std::string(t.name) + (option ? ", layout" : ", plain") + (language ? ", JP" : ", EG");
        std::printf("%-44s %6d %10.5f   goal %.1f ms %s\n", name.c_str(), lines, ms, kGoalMs, ms > kGoalMs ? "OVER" : "ok");
        tablesOver += ms > kGoalMs;
        ++tableTexts;
      }
    }
  }
  std::printf("%d of %d tables over their goal\n\n", tablesOver, tableTexts);
  plat::MovableFree(block);

  // ---- the event logs, TAB-separated as the event table copies them ----
  using MakeLog = HRESPBLOCK(WINAPI*)(HRESPINFO, int32_t);
  const struct {
    const char* name;
    MakeLog make;
  } logs[] = {{"respiration log", BRKITCreateRespLogText}, {"arousal log", BRKITCreateArousalLogText},
              {"PLM log", BRKITCreatePLMsLogText}, {"Pes log", BRKITCreatePesLogText}};
  std::printf("%-44s %6s %10s %10s\n", "event logs", "rows", "bytes", "ms");
  int logsOver = 0;
  auto timeLog = [&](const char* name, MakeLog make, int32_t rows) {
    HRESPBLOCK text = make(h, 2);
    const size_t bytes = plat::MovableSize(text);
    plat::MovableFree(text);
    const double ms = bench::BestMs(runs, [&] { plat::MovableFree(make(h, 2)); });
    std::printf("%-44s %6d %10zu %10.3f   goal %.0f ms %s\n", name, rows, bytes, ms, kLogGoalMs, ms > kLogGoalMs ? "OVER" : "ok");
    logsOver += ms > kLogGoalMs;
  };
  const int32_t rows[4] = {BRKITGetRespIndexCount(h), BRKITGetArousalIndexCount(h), BRKITGetPLMsIndexCount(h),
                           BRKITGetPesIndexCount(h)};
  for (int k = 0; k < 4; ++k) timeLog(logs[k].name, logs[k].make, rows[k]);
  // A night of 14,000 respiratory events, every 6 s, the SaO2 range cells filled.
  constexpr int32_t kDense = 14000;
  BRKITCreateRespIndexData(h, kDense);
  {
    plat::MovableLockGuard<RespIndexListHead> list(BRKITGetIndexDataHandle(h, 0));
    RespIndexRecord* e = reinterpret_cast<RespIndexRecord*>(list.get() + 1);
    for (int32_t i = 0; i < kDense; ++i)
      e[i] = RespIndexRecord{(i % 2 ? 257 : 513) | (1 + i % 4) << RESPPOS_SHIFT, i * 30, 10 + i % 40, (900 + i % 60) << 16 | (800 + i % 90)};
    list.get()->count = kDense;
  }
  timeLog("respiration log (14,000 events)", BRKITCreateRespLogText, BRKITGetRespIndexCount(h));
  // 4,000 Pes events with every measure filled.
  constexpr int32_t kPes = 4000;
  BRKITSetInfo(h, RESPINFO_PESENABLE, 0, 1);
  BRKITCreatePesIndexData(h, kPes);
  {
    plat::MovableLockGuard<RespIndexListHead> list(BRKITGetIndexDataHandle(h, 5));
    PesIndexRecord* e = reinterpret_cast<PesIndexRecord*>(list.get() + 1);
    for (int32_t i = 0; i < kPes; ++i) {
      e[i] = PesIndexRecord{256 + i % 4, i * 100, 20 + i % 30, {1 + i % 9, 40 + i % 50, 0, (4 << 16) | 513}, {}};
      for (int k = 0; k < 8; ++k) e[i].b[k] = float(i % 97) * 0.37f - float(k);
    }
    list.get()->count = kPes;
  }
  timeLog("Pes log (4,000 events)", BRKITCreatePesLogText, BRKITGetPesIndexCount(h));
  std::printf("%d of 6 logs over their goal\n", logsOver);
  return 0;
}
