// The report figures on whole nights with known answers: a night generated here, whose
// clinical indices are computed by hand from the published (AASM) definitions, whose figures
// are pinned bit for bit by a golden dump that both builds must match, and the demo night,
// whose truth files are painted into a record and a SLEEPCHART hypnogram.
//
// Where the report counts otherwise than the published definitions, one case each is kept:
//  - unclassified apneas (512) and hypopneas (256) are in no index (AASM counts every apnea);
//  - an event most of whose seconds lie in MT has stage 7 and is not counted;
//  - an event in Wake counts only with RESPINFO_REPORTAWAKEMODE (then in the all-stage rows);
//  - block 5 (every position but supine) reports a time below 120 s as 0;
//  - a desaturation counts by its recovery second, its fall from the level it recovers to, and
//    with SaO2DelAWakeMode 0 also in Wake;
//  - limb movements form series by the series numbering's own limits (factory 4 movements at
//    12-40 s), not the 5-90 s of the definition; series members in Wake count in the PLM index
//    (row 1, all patterns) whatever RESPINFO_PLMWAKESTAGE says.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tools/stagewise-run/stages.h"
#include "known_night.h"

using namespace breathkit_test;

namespace {

constexpr uint32_t kGolden[] = {
#include "report_golden.inc"
};

constexpr int32_t kEpochs = 880, kEpoch = 30;
constexpr int32_t kOA = 513, kCA = 514, kMA = 515, kOH = 257, kCH = 258;

bool SleepStage(uint32_t s) { return (s >= HYPSTAGE_REM && s <= HYPSTAGE_S4) || s == 8 || s == 9; }

// Total sleep time of the night by hand: 840 epochs of the sleep period less 10 of Wake and 4
// of MT, 826 epochs of 30 s.
constexpr double kTstHours = 826.0 * 30 / 3600;

TEST(KnownNight, ClinicalIndicesByTheirDefinitions) {
  KnownNight n;
  n.Run();
  const RESPINFO& r = n.night.fields();
  ASSERT_EQ(r.reportTimeBases[0], 826 * 30);
  // AHI: apneas and hypopneas of every type during sleep, per hour of sleep.
  int apneas = 0, hypopneas = 0;
  for (const KnownNight::Placed& e : n.events) {
    if (!SleepStage(n.StageOfSecond(e.second))) continue;
    (e.code & RESPCLASS_APNEA ? apneas : hypopneas) += 1;
  }
  EXPECT_EQ(apneas + hypopneas, 58);  // 2 of the 60 fall into a Wake and an MT epoch
  const RespPosBlock& b0 = r.report.positions[0];
  EXPECT_FLOAT_EQ(b0.rows[RESPROW_APNEA_SLEEP][0] + b0.rows[RESPROW_HYPOPNEA_SLEEP][0],
                  float((apneas + hypopneas) / kTstHours));
  EXPECT_FLOAT_EQ(b0.rows[RESPROW_APNEA_SLEEP][0], float(apneas / kTstHours));
  // Supine and right sleep together are the whole sleep time.
  EXPECT_EQ(r.report.positions[1].sleepSeconds, 12100);
  EXPECT_EQ(r.report.positions[1].sleepSeconds + r.report.positions[3].sleepSeconds, 826 * 30);
  // ODI: desaturations of at least 3 and 4 % during sleep, per hour of sleep.
  int odi3 = 0, odi4 = 0;
  for (size_t k = 0; k < n.depths.size(); ++k) {
    if (!SleepStage(n.hyp.StageInfo(n.desatEpochs[k]))) continue;
    odi3 += n.depths[k] >= 300;
    odi4 += n.depths[k] >= 400;
  }
  EXPECT_FLOAT_EQ(r.report.sao2.perTstHour[1], float(odi3 / kTstHours));
  EXPECT_FLOAT_EQ(r.report.sao2.perTstHour[2], float(odi4 / kTstHours));
  // T90: the share of sleep time below 90 %: the 900 s at 87.5 %.
  float t90 = 0;
  for (int b = 1; b < 8; ++b) t90 += r.report.sao2Trend.bandShare[b];
  EXPECT_NEAR(t90, 900.0 * 100 / (826 * 30), 1e-4);
  EXPECT_EQ(r.report.sao2Trend.bandPoints[1], 900);
  // PLM index: movements in series of at least four at 5-90 s, during sleep, per hour of sleep.
  EXPECT_FLOAT_EQ(r.report.plms.rows[0][0], float((5 * 6 + 4) / kTstHours));
  EXPECT_EQ(r.report.plms.seriesCount, 6);
  EXPECT_EQ(r.report.plms.isolated[0], 3);
  // Arousal index: arousals during sleep per hour of sleep.
  EXPECT_FLOAT_EQ(r.report.arousals[0].perTstHour, float(40 / kTstHours));
  EXPECT_EQ(r.report.arousals[2].count, 10);
  // EMG: every REM point below the 10 uV level, no NREM point; the two 5-s arousals in REM
  // take 6 points each (a point whose next second lies in an arousal goes too).
  EXPECT_EQ(r.report.emg.remPoints, 1200 - 12);
  EXPECT_EQ(r.report.emg.remInhibited, 1200 - 12);
  EXPECT_EQ(r.report.emg.nremInhibited, 0);
}

// The cases where the report counts otherwise than the definitions, one each.
TEST(KnownNight, WhereTheReportCountsOtherwise) {
  {  // Wake events with the awake mode: the apneas in the Wake epochs join the all-stage rows.
    KnownNight n;
    n.night.fields().reportAwakeMode = 1;
    n.Run();
    int awake = 0;
    for (const KnownNight::Placed& e : n.events) awake += n.StageOfSecond(e.second) == HYPSTAGE_WAKE;
    EXPECT_EQ(awake, 1);
    const RespPosBlock& b0 = n.night.fields().report.positions[0];
    EXPECT_EQ(b0.apnea[0].count + b0.apnea[1].count + b0.apnea[2].count + b0.hypopnea[0].count +
                  b0.hypopnea[1].count + b0.hypopnea[2].count,
              58 + awake);
  }
  {  // Desaturations in Wake count with SaO2DelAWakeMode 0.
    KnownNight n;
    n.night.fields().sao2DelAwakeMode = 0;
    n.Run();
    EXPECT_EQ(n.night.fields().report.sao2.desaturations, 42);
  }
  {  // The factory series limits (4 movements at 12-40 s) leave out the series at 60 s.
    KnownNight n;
    BRKITCalculatePLMsGroup(n.night, 4, 12, 40);
    n.Run();
    EXPECT_EQ(n.night.fields().report.plms.counts[0][0], 30);
  }
}

std::string GoldenText(const std::vector<uint32_t>& words) {
  std::string out;
  char item[16];
  for (size_t i = 0; i < words.size(); ++i) {
    std::snprintf(item, sizeof item, "0x%08" PRIx32 ",%s", words[i], i % 8 == 7 ? "\n" : " ");
    out += item;
  }
  return out + "\n";
}

// The figures of the known night, floats as their bits, equal in both builds. Set
// BREATHKIT_REPORT_GOLDEN_OUT to a path to write the dump there (report_golden.inc).
TEST(KnownNight, FiguresMatchTheGoldenDump) {
  KnownNight n;
  n.Run();
  const std::vector<uint32_t> words = FigureWords(n.night.fields());
  if (const char* out = std::getenv("BREATHKIT_REPORT_GOLDEN_OUT")) {
    std::ofstream(out, std::ios::binary) << GoldenText(words);
  }
  ASSERT_EQ(words.size(), std::size(kGolden));
  for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(words[i], kGolden[i]) << "word " << i;
}

// ---- the demo night ----

std::string DemoNight(const char* suffix) {
#ifdef _WIN32
  return std::string("demo-night") + suffix;
#else
  return std::string(BREATHKIT_DEMO_NIGHT) + suffix;
#endif
}

struct TruthEvent {
  std::string kind, detail;
  double start, duration;
};
std::vector<TruthEvent> ReadEvents(const std::string& path) {
  std::vector<TruthEvent> out;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::stringstream s(line);
    TruthEvent e;
    std::string start, duration;
    std::getline(s, e.kind, ',');
    std::getline(s, start, ',');
    std::getline(s, duration, ',');
    std::getline(s, e.detail);
    e.start = std::atof(start.c_str());
    e.duration = std::atof(duration.c_str());
    out.push_back(e);
  }
  return out;
}

TEST(DemoNight, IndicesEqualTheTruthFiles) {
  stagewise_run::StageTable stages;
  std::string error;
  ASSERT_TRUE(stagewise_run::ReadStageFile(DemoNight(".stages.csv"), &stages, &error)) << error;
  const std::vector<TruthEvent> truth = ReadEvents(DemoNight(".events.csv"));
  ASSERT_FALSE(truth.empty());
  const int32_t epochs = int32_t(stages.stages.size());
  HHYPINFO hyp = NSLEEPCHARTCreateInfo(nullptr, HypnogramSettings());
  NSLEEPCHARTSetInfo(hyp, HYPINFO_EPOCHTIME, 0, 30);
  NSLEEPCHARTCreateStageBuffer(hyp, epochs);
  for (int32_t e = 0; e < epochs; ++e) NSLEEPCHARTSetStageInfo(hyp, e, stages.stages[size_t(e)], 0, 0);
  NSLEEPCHARTCalculateSleepReport(hyp, 0);
  ReportNight night(epochs, 30);
  std::vector<RespIndexRecord> resp, arousals, plms;
  auto stageOf = [&](double second) {
    const int64_t e = int64_t(second) / 30;
    return e >= 0 && e < epochs ? uint32_t(stages.stages[size_t(e)]) : 0u;
  };
  // The test's own counts, by the definitions: events and arousals starting in sleep, and
  // desaturations of at least 3 % whose nadir (half way) lies in sleep.
  int ahiEvents = 0, arousalsInSleep = 0, odi3 = 0, tstEpochs = 0;
  for (uint8_t s : stages.stages) tstEpochs += SleepStage(s);
  std::vector<double> legStarts, breathingEnds;
  for (const TruthEvent& e : truth)
    if (e.kind == "obstructive" || e.kind == "central" || e.kind == "mixed" || e.kind == "hypopnea")
      breathingEnds.push_back(e.start + e.duration);
  for (const TruthEvent& e : truth) {
    const int32_t start = night.At(e.start), length = std::max(night.At(e.duration), 1);
    int32_t code = 0;
    if (e.kind == "obstructive" || e.kind == "hypopnea") code = e.kind == "hypopnea" ? kOH : kOA;
    else if (e.kind == "central") code = kCA;
    else if (e.kind == "mixed") code = kMA;
    if (code) {
      resp.push_back(Event(code, start, length));
      ahiEvents += SleepStage(stageOf(e.start + e.duration / 2));
    } else if (e.kind == "arousal") {
      arousals.push_back(Event(AROUSALCODE_AROUSAL | AROUSALASSOC_INDEPENDENT, start, length));
      arousalsInSleep += SleepStage(stageOf(e.start));
    } else if (e.kind == "leg_movement") {
      plms.push_back(Event(PLMSIDE_LEFT, start, length));
      // A movement from 0.5 s before to 0.5 s after an apnea's or hypopnea's end is no
      // periodic movement and neither counts in a series nor breaks one.
      bool respiratory = false;
      for (double end : breathingEnds) respiratory |= end >= e.start - 0.5 && end <= e.start + e.duration + 0.5;
      if (!respiratory) legStarts.push_back(e.start);
    } else if (e.kind == "desaturation") {
      const int32_t fall = int32_t(std::atof(e.detail.c_str()) * 100 + 0.5);
      const int32_t nadir = int32_t(e.start + e.duration / 2), recovered = int32_t(e.start + e.duration);
      BRKITSetSaO2DataEx(night, recovered, nadir, 9600, 9600 - fall);
      odi3 += fall >= 300 && SleepStage(stageOf(nadir));
    }
  }
  night.SetList(RESPLIST_RESP, resp);
  night.SetList(RESPLIST_AROUSAL, arousals);
  night.SetList(RESPLIST_PLMS, plms);
  BRKITCalculatePLMsGroup(night, 4, 5, 90);
  // PLMs: runs of at least four movements whose onsets are 5-90 s apart, members in sleep,
  // over the movements not at a respiratory event's end.
  int plmsInSeries = 0;
  for (size_t i = 0; i < legStarts.size();) {
    size_t j = i;
    while (j + 1 < legStarts.size() && legStarts[j + 1] - legStarts[j] >= 5 && legStarts[j + 1] - legStarts[j] <= 90) ++j;
    if (j - i + 1 >= 4)
      for (size_t k = i; k <= j; ++k) plmsInSeries += SleepStage(stageOf(legStarts[k]));
    i = j + 1;
  }
  BRKITCalculateRespReportInfo(night, hyp, 0);
  BRKITCalculatePLMsReportInfo(night, hyp, 0, 90);
  BRKITCalculateSaO2ReportInfo(night, hyp);
  const RESPINFO& r = night.fields();
  const double tstHours = tstEpochs * 30 / 3600.0;
  EXPECT_EQ(r.reportTimeBases[0], tstEpochs * 30);
  const RespPosBlock& b0 = r.report.positions[0];
  EXPECT_FLOAT_EQ(b0.rows[RESPROW_APNEA_SLEEP][0] + b0.rows[RESPROW_HYPOPNEA_SLEEP][0], float(ahiEvents / tstHours));
  EXPECT_FLOAT_EQ(r.report.arousals[0].perTstHour, float(arousalsInSleep / tstHours));
  EXPECT_FLOAT_EQ(r.report.sao2.perTstHour[1], float(odi3 / tstHours));
  EXPECT_FLOAT_EQ(r.report.plms.rows[0][0], float(plmsInSeries / tstHours));
  std::printf("demo night: TST %.2f h, AHI %.2f, arousal index %.2f, ODI 3 %% %.2f, PLM index %.2f\n", tstHours,
              ahiEvents / tstHours, arousalsInSleep / tstHours, odi3 / tstHours, plmsInSeries / tstHours);
  NSLEEPCHARTDeleteInfo(hyp);
}

}  // namespace
