// The report figures case by case on small scripted nights: counting windows, stage rules,
// body positions, Cheyne-Stokes periods and intervals, arousal groups, trend slot bands and
// bins, limb movement series, desaturations and EMG inhibition.
#include <gtest/gtest.h>

#include <cmath>

#include "report_fixture.h"

using namespace breathkit_test;
using breathkit::EmgReport;
using breathkit::PlmReport;
using breathkit::RespReport;
using breathkit::SaO2Report;

namespace {

constexpr int32_t kOA = RESPCLASS_APNEA | RESPTYPE_OBSTRUCTIVE;     // 513
constexpr int32_t kCA = RESPCLASS_APNEA | RESPTYPE_CENTRAL;         // 514
constexpr int32_t kOH = RESPCLASS_HYPOPNEA | RESPTYPE_OBSTRUCTIVE;  // 257
constexpr int32_t kCsr = RESPCLASS_CSTOKES;                          // 768
int32_t Pos(int32_t code, int32_t position) { return code | position << RESPPOS_SHIFT; }
int32_t StageMark(const RespIndexRecord& e) { return (e.code >> 16) & 0x0F; }

// 30 Wake, 1,260 stage-2 and 10 Wake epochs of 20 s: seven hours of sleep.
struct SevenHours {
  ReportNight night{1300, 20};
  ScriptedHypnogram hyp;
  SevenHours() {
    hyp.epochSeconds = 20;
    hyp.Block(0, 30, HYPSTAGE_WAKE).Block(30, 1290, HYPSTAGE_S2).Block(1290, 1300, HYPSTAGE_WAKE);
    hyp.onset = 30;
    hyp.after = 1290;
  }
  const RespPosBlock& Block0() const { return night.fields().report.positions[0]; }
};

TEST(RespReport, SevenHoursOfTwelveApneasAndEightHypopneas) {
  SevenHours n;
  std::vector<RespIndexRecord> events;
  // The first apnea starts at the onset second itself and counts; one at the clipped end does not.
  for (int i = 0; i < 12; ++i) events.push_back(Event(kOA, n.night.At(600 + i * 1800), n.night.At(15)));
  for (int i = 0; i < 8; ++i) events.push_back(Event(kOH, n.night.At(1500 + i * 2400), n.night.At(20)));
  events.push_back(Event(kOA, n.night.At(25800), n.night.At(12)));
  // Unclassified apneas and hypopneas get their stage mark but count in no figure.
  events.push_back(Event(RESPCLASS_APNEA, n.night.At(20000), n.night.At(11)));
  events.push_back(Event(RESPCLASS_HYPOPNEA, n.night.At(21000), n.night.At(11)));
  n.night.SetList(RESPLIST_RESP, events);
  RespReport(n.night.fields(), n.hyp);
  const RESPINFO& r = n.night.fields();
  EXPECT_EQ(r.reportTimeBases[0], 25200);  // TST
  EXPECT_EQ(r.reportTimeBases[1], 25200);  // SPT
  EXPECT_EQ(n.Block0().apnea[0].count, 12);
  EXPECT_EQ(n.Block0().apnea[0].meanMs, 15000);
  EXPECT_EQ(n.Block0().hypopnea[0].count, 8);
  EXPECT_EQ(n.Block0().hypopnea[0].shortestMs, 20000);
  EXPECT_NEAR(n.Block0().rows[RESPROW_APNEA_SLEEP][0], 1.714, 0.0005);
  EXPECT_NEAR(n.Block0().rows[RESPROW_HYPOPNEA_SLEEP][0], 1.143, 0.0005);
  EXPECT_EQ(n.Block0().rows[RESPROW_APNEA_SLEEP][1], float(12 * 3600.0 / 25200));
  EXPECT_EQ(n.Block0().rows[RESPROW_NREMAPNEA_NREM][0], float(12 * 3600.0 / 25200));
  EXPECT_EQ(n.Block0().rows[RESPROW_REMAPNEA_REM][0], 0.0f);  // no REM sleep at all
  const std::vector<RespIndexRecord> marked = n.night.List(RESPLIST_RESP);
  EXPECT_EQ(StageMark(marked[0]), HYPSTAGE_S2);
  EXPECT_EQ(StageMark(marked[20]), 0);  // at the clipped end: not in the period, not marked
  EXPECT_EQ(StageMark(marked[21]), HYPSTAGE_S2);
  EXPECT_EQ(StageMark(marked[22]), HYPSTAGE_S2);
}

// Wake and MT: an apnea in Wake counts in the all-stage figures only with the awake mode and
// never by class; one mostly in MT has stage 7 and is not counted.
TEST(RespReport, WakeOnlyWithTheAwakeModeAndMovementTimeNever) {
  for (int awake : {0, 1}) {
    SevenHours n;
    n.hyp.Block(100, 101, HYPSTAGE_WAKE).Block(200, 201, HYPSTAGE_MT);
    n.night.fields().reportAwakeMode = int16_t(awake);
    n.night.SetList(RESPLIST_RESP, {Event(kOA, n.night.At(2003), n.night.At(12)),      // Wake epoch 100
                                    Event(kOA, n.night.At(4005), n.night.At(20))});    // 15 s MT, 5 s stage 2
    RespReport(n.night.fields(), n.hyp);
    EXPECT_EQ(n.Block0().apnea[0].count, awake) << awake;
    EXPECT_EQ(n.Block0().nremApnea[0].count, 0) << awake;
    EXPECT_EQ(StageMark(n.night.List(RESPLIST_RESP)[1]), HYPSTAGE_MT);
  }
}

// A hypnogram whose sleep offset is not after its onset: the period runs to the recording
// seconds, past the scored epochs, whose seconds read stage 0 and count nowhere.
TEST(RespReport, ClippedEndPastTheScoredEpochs) {
  ReportNight night(40, 20);
  ScriptedHypnogram hyp;
  hyp.epochSeconds = 20;
  hyp.Block(0, 3, HYPSTAGE_WAKE).Block(3, 20, HYPSTAGE_S2);  // 20 of the 40 epochs scored
  hyp.onset = 3, hyp.after = 3;
  night.SetList(RESPLIST_RESP, {Event(kOA, night.At(100), night.At(12)), Event(kOA, night.At(700), night.At(12))});
  RespReport(night.fields(), hyp);
  const RESPINFO& r = night.fields();
  EXPECT_EQ(BRKITGetInfo(night, RESPINFO_ANALYSISEND, 0), 800);
  EXPECT_EQ(r.reportTimeBases[1], 800 - 60);  // SPT to the clipped end
  EXPECT_EQ(r.reportTimeBases[0], 0);         // TST to the end second itself, the onset
  EXPECT_EQ(r.report.positions[0].apnea[0].count, 1);
  EXPECT_EQ(StageMark(night.List(RESPLIST_RESP)[1]), 0);
}

// Event stages are looked up at the event second minus the epoch offset (the recording second
// at which the hypnogram's epoch 0 begins); with offset 0 the two clocks agree.
TEST(RespReport, EventStagesFollowTheEpochOffset) {
  for (int32_t offset : {0, 60}) {
    ReportNight night(40, 20);
    ScriptedHypnogram hyp;
    hyp.epochSeconds = 20;
    hyp.Block(0, 3, HYPSTAGE_WAKE).Block(3, 40, HYPSTAGE_S2);
    hyp.onset = 3, hyp.after = 40;
    night.fields().trendEpochOffset = offset;
    night.SetList(RESPLIST_RESP, {Event(kOA, night.At(70), night.At(12))});
    RespReport(night.fields(), hyp);
    // Recording second 70: stage 2 at hypnogram second 70, Wake at second 10.
    EXPECT_EQ(night.fields().report.positions[0].apnea[0].count, offset == 0 ? 1 : 0) << offset;
  }
}

// Position windows from the level table, the RESPPOS-to-block map, block 5's 120-s floor.
TEST(RespReport, PositionTimesAndBlocks) {
  ReportNight night(30, 20);
  ScriptedHypnogram hyp;
  hyp.epochSeconds = 20;
  hyp.Block(0, 5, HYPSTAGE_WAKE).Block(5, 15, HYPSTAGE_S2).Block(15, 20, HYPSTAGE_REM).Block(20, 30, HYPSTAGE_S2);
  hyp.onset = 5, hyp.after = 30;
  RESPINFO& r = night.fields();
  const char* names[] = {"", "Supine", "Right", "Prone", "Left"};
  for (int k = 1; k <= 4; ++k) BRKITSetTextInfo(night, RESPTEXT_POSNAME, k, names[k]);
  const char* labels[] = {"Supine", "Left", "Right", "Prone"};
  BRKITSetInfo(night, RESPINFO_POSLEVELCOUNT, 0, 4);
  for (int i = 0; i < 4; ++i) {
    BRKITSetTextInfo(night, RESPTEXT_POSLABEL, i, labels[i]);
    BRKITSetInfo(night, RESPINFO_POSLEVELLOW, i, 100 * (i + 1));
    BRKITSetInfo(night, RESPINFO_POSLEVELHIGH, i, 20);
  }
  // Seconds 100-199 supine (stage 2), 200-399 left (stage 2 then REM), 400-559 right,
  // 560-599 prone at the window's upper edge (centre + width / 2).
  std::vector<int16_t> pos(600, 0);
  for (int t = 100; t < 200; ++t) pos[size_t(t)] = 100;
  for (int t = 200; t < 400; ++t) pos[size_t(t)] = 200;
  for (int t = 400; t < 560; ++t) pos[size_t(t)] = 305;
  for (int t = 560; t < 600; ++t) pos[size_t(t)] = 410;
  night.Slot(0, RESPTRACE_POSITION, 1000, pos);
  night.SetList(RESPLIST_RESP, {Event(Pos(kOA, RESPPOS_SUPINE), night.At(120), night.At(12)),
                                Event(Pos(kOA, RESPPOS_LEFT), night.At(210), night.At(12)),
                                Event(Pos(kOA, RESPPOS_RIGHT), night.At(450), night.At(12)),
                                Event(kOA, night.At(470), night.At(12)),  // no position
                                Event(Pos(kOH, RESPPOS_PRONE), night.At(570), night.At(12))});
  RespReport(r, hyp);
  const RespPosBlock* b = r.report.positions;
  EXPECT_EQ(b[1].sleepSeconds, 100);
  EXPECT_EQ(b[1].nremSeconds, 100);
  EXPECT_EQ(b[2].sleepSeconds, 200);
  EXPECT_EQ(b[2].remSeconds, 100);
  EXPECT_EQ(b[3].periodSeconds, 160);
  EXPECT_EQ(b[4].sleepSeconds, 40);
  // The supine 100 s are reported in the list header, and as 0 in block 5's supine copies.
  breathkit::EventList list(r.lists[RESPLIST_RESP]);
  EXPECT_EQ(list.head().positionSeconds[0], 100);
  EXPECT_EQ(list.head().positionSeconds[1], 400);
  EXPECT_EQ(b[5].sleepSeconds, 400);
  EXPECT_EQ(b[5].sleepSecondsCopy, 400);
  EXPECT_EQ(b[5].supineSleepSeconds, 0);
  EXPECT_EQ(b[5].remSeconds, 0);  // the 100 non-supine REM seconds are below 120
  EXPECT_EQ(b[1].apnea[0].count, 1);
  EXPECT_EQ(b[1].rows[RESPROW_APNEA_SLEEP][0], 36.0f);
  EXPECT_EQ(b[2].apnea[0].count, 1);
  EXPECT_EQ(b[3].apnea[0].count, 1);
  EXPECT_EQ(b[4].hypopnea[0].count, 1);
  EXPECT_EQ(b[4].rows[RESPROW_HYPOPNEA_SLEEP][1], 90.0f);
  EXPECT_EQ(b[5].apnea[0].count, 3);  // left, right and the one without a position
  EXPECT_EQ(b[0].apnea[0].count, 4);
  EXPECT_EQ(b[0].hypopnea[0].count, 1);
}

// The position trend is read through its own point time: at 500 ms a second is two points.
TEST(RespReport, PositionSlotReadThroughItsPointTime) {
  ReportNight night(30, 20);
  ScriptedHypnogram hyp;
  hyp.epochSeconds = 20;
  hyp.Block(0, 5, HYPSTAGE_WAKE).Block(5, 30, HYPSTAGE_S2);
  hyp.onset = 5, hyp.after = 30;
  BRKITSetTextInfo(night, RESPTEXT_POSNAME, 1, "Supine");
  BRKITSetInfo(night, RESPINFO_POSLEVELCOUNT, 0, 1);
  BRKITSetTextInfo(night, RESPTEXT_POSLABEL, 0, "Supine");
  BRKITSetInfo(night, RESPINFO_POSLEVELLOW, 0, 100);
  BRKITSetInfo(night, RESPINFO_POSLEVELHIGH, 0, 20);
  // 1,000 points of 500 ms: seconds 0-299 supine, then nothing; the slot ends at second 500.
  std::vector<int16_t> pos(1000, 0);
  for (int i = 0; i < 600; ++i) pos[size_t(i)] = 100;
  night.Slot(0, RESPTRACE_POSITION, 500, pos);
  RespReport(night.fields(), hyp);
  EXPECT_EQ(night.fields().report.positions[1].sleepSeconds, 200);  // seconds 100-299
}

// A level row without a label is an unused row: it gives no window, also not to a position
// whose name is empty.
TEST(RespReport, AnUnlabelledLevelRowGivesNoWindow) {
  ReportNight night(30, 20);
  ScriptedHypnogram hyp;
  hyp.epochSeconds = 20;
  hyp.Block(0, 5, HYPSTAGE_WAKE).Block(5, 30, HYPSTAGE_S2);
  hyp.onset = 5, hyp.after = 30;
  BRKITSetTextInfo(night, RESPTEXT_POSNAME, 1, "Supine");
  night.fields().posName[3][0] = 0;  // prone without a name
  BRKITSetInfo(night, RESPINFO_POSLEVELCOUNT, 0, 2);
  BRKITSetTextInfo(night, RESPTEXT_POSLABEL, 0, "Supine");
  BRKITSetInfo(night, RESPINFO_POSLEVELLOW, 0, 100);
  BRKITSetInfo(night, RESPINFO_POSLEVELHIGH, 0, 20);
  night.fields().posLabel[1][0] = 0;
  BRKITSetInfo(night, RESPINFO_POSLEVELLOW, 1, 300);
  BRKITSetInfo(night, RESPINFO_POSLEVELHIGH, 1, 20);
  std::vector<int16_t> pos(600, 300);
  for (int t = 100; t < 200; ++t) pos[size_t(t)] = 100;
  night.Slot(0, RESPTRACE_POSITION, 1000, pos);
  RespReport(night.fields(), hyp);
  EXPECT_EQ(night.fields().report.positions[1].sleepSeconds, 100);
  for (int k = 2; k <= 4; ++k) EXPECT_EQ(night.fields().report.positions[k].periodSeconds, 0) << "position class " << k;
}

TEST(CsrFigures, IntervalLimitPeriodsAndArousalGroups) {
  for (int extra : {0, 1}) {
    for (int gap : {300, 301}) {
      SevenHours n;
      const int32_t limit = 5 * 120 * 2;  // twice DetectMaxTime in points
      const int32_t a = n.night.At(1000), d = n.night.At(40);
      n.night.SetList(RESPLIST_RESP, {Event(kCsr, a, d), Event(kCsr, a + limit + extra, d),
                                      Event(kCsr, n.night.At(1400), d),
                                      Event(kOH, n.night.At(1400 + gap), n.night.At(12)),
                                      Event(kCsr, n.night.At(2400), d)});
      n.night.SetList(RESPLIST_AROUSAL, {Event(0x0102, n.night.At(5000), n.night.At(5)),    // respiratory
                                         Event(0x0105, n.night.At(6000), n.night.At(5))});  // 261: no group
      RespReport(n.night.fields(), n.hyp);
      const RESPINFO& r = n.night.fields();
      const std::vector<RespIndexRecord> list = n.night.List(RESPLIST_RESP);
      EXPECT_EQ(list[0].extra, extra ? 0 : limit);
      EXPECT_EQ(list[4].extra, 0);  // the last one of the list
      EXPECT_EQ(r.report.csr.events, 4);
      // A hypopnea 301 s after the last Cheyne-Stokes event closes the period; 300 s does not.
      EXPECT_EQ(r.report.csr.periods, 1);
      EXPECT_EQ(r.report.csr.periodTenths, gap == 301 ? 4400 : 14400) << gap;
      EXPECT_EQ(r.report.arousals[0].count, 1);
      EXPECT_EQ(r.report.arousals[2].count, 1);
      EXPECT_EQ(r.report.arousals[2].meanSeconds, 5.0f);
      EXPECT_EQ(r.report.arousals[1].count, 0);
    }
  }
}

// Without a respiration list the arousal figures still get the time bases of this run.
TEST(RespReport, ArousalFiguresWithoutARespirationList) {
  SevenHours n;
  n.night.SetList(RESPLIST_AROUSAL, {Event(0x0101, n.night.At(5000), n.night.At(5))});
  RESPINFO& r = n.night.fields();
  plat::MovableFree(r.lists[RESPLIST_RESP]);
  r.lists[RESPLIST_RESP] = nullptr;
  r.reportTimeBases[5] = 3600;  // what an earlier run may have left
  RespReport(r, n.hyp);
  EXPECT_EQ(r.reportTimeBases[5], 25200);
  EXPECT_EQ(r.report.arousals[0].perTstHour, float(3600.0 / 25200));
  EXPECT_EQ(r.report.csr.shortestDuration, 10000.0f);
}

// A run over fewer events leaves exactly what a fresh record's run leaves.
TEST(RespReport, RerunWithFewerEventsEqualsAFreshRun) {
  SevenHours used, fresh;
  std::vector<RespIndexRecord> many, few;
  for (int i = 0; i < 10; ++i)
    many.push_back(Event(i % 2 ? kCA | RESPPOS_LEFT << 12 : kOH, used.night.At(3000 + i * 900), used.night.At(15)));
  few.push_back(Event(kOA, used.night.At(3000), used.night.At(15)));
  used.night.SetList(RESPLIST_RESP, many);
  used.night.SetList(RESPLIST_AROUSAL, {Event(0x0103, used.night.At(4000), used.night.At(4))});
  used.night.Slot(0, RESPTRACE_HR, 1000, std::vector<int16_t>(26000, 6000));
  RespReport(used.night.fields(), used.hyp);
  used.night.SetList(RESPLIST_RESP, few);
  used.night.SetList(RESPLIST_AROUSAL, {});
  used.night.fields().slots[0].pointsInUse = 0;
  RespReport(used.night.fields(), used.hyp);
  fresh.night.SetList(RESPLIST_RESP, few);
  RespReport(fresh.night.fields(), fresh.hyp);
  EXPECT_EQ(FigureWords(used.night.fields()), FigureWords(fresh.night.fields()));
}

// A short night of 20-s epochs with one trend slot of 1-s points over it.
struct SlotNight {
  ReportNight night{30, 20};
  ScriptedHypnogram hyp;
  SlotNight() {
    hyp.epochSeconds = 20;
    hyp.Block(0, 5, HYPSTAGE_WAKE).Block(5, 20, HYPSTAGE_S2).Block(20, 25, HYPSTAGE_REM).Block(25, 30, HYPSTAGE_S2);
    hyp.onset = 5, hyp.after = 30;
  }
};

TEST(TrendFigures, SaO2BandsAndLimit) {
  SlotNight n;
  // Tenths of a per cent: 90.0 in band 0, 89.9 in band 1; 30.0 (the limit) counts, 29.9 not.
  std::vector<int16_t> sao2(600, 960);
  sao2[200] = 900, sao2[201] = 899, sao2[202] = 300, sao2[203] = 299;
  for (int t = 0; t < 100; ++t) sao2[size_t(t)] = 970;
  n.night.Slot(0, RESPTRACE_SAO2, 1000, sao2, 100, 1000);
  RespReport(n.night.fields(), n.hyp);
  const RespReportResults& rep = n.night.fields().report;
  EXPECT_EQ(rep.sao2TrendDone, 1);
  EXPECT_EQ(rep.sao2Trend.preOnsetMean, 97.0f);
  EXPECT_EQ(rep.sao2Trend.bandPoints[0], 497);
  EXPECT_EQ(rep.sao2Trend.bandPoints[1], 1);
  EXPECT_EQ(rep.sao2Trend.bandPoints[6], 1);
  EXPECT_EQ(rep.sao2Trend.bandPoints[7], 0);
  EXPECT_EQ(rep.sao2Trend.lowest, 30.0f);
  EXPECT_EQ(rep.sao2Trend.remBandPoints[0], 100);
  EXPECT_EQ(rep.sao2Trend.bandShare[1], float(100.0 / 499));
}

TEST(TrendFigures, CPAPBinsAndStretchWithinTheSlot) {
  SlotNight n;
  // Hundredths of a cm H2O: 40.50 is bin 40, 40.51 outside, -0.60 bin 0, -1.50 outside. The
  // slot ends at second 300, half way through the night.
  std::vector<int16_t> cpap(300, 500);
  cpap[150] = 4050, cpap[151] = 4051, cpap[152] = -60, cpap[153] = -150;
  n.night.Slot(0, RESPTRACE_CPAP, 1000, cpap, 1, 100);
  n.night.SetList(RESPLIST_RESP, {Event(kOA, n.night.At(140), n.night.At(20))});  // centre 150
  RespReport(n.night.fields(), n.hyp);
  const RespCPAPTrendFigures& c = n.night.fields().report.cpap;
  EXPECT_EQ(n.night.fields().report.cpapTrendDone, 1);
  EXPECT_EQ(c.binPoints[40], 1);
  EXPECT_EQ(c.binPoints[0], 1);
  EXPECT_EQ(c.binPoints[5], 196);
  EXPECT_EQ(c.points, 198);
  EXPECT_EQ(c.binEvents[40][0], 1);
  EXPECT_EQ(c.binEvents[40][1], 1);
  EXPECT_EQ(c.binSaO2Lowest[5], 200.0f);  // no SaO2 slot
}

// Heart rate under R&K: stage 9 counts in the NREM group for its mean and its SD alike.
TEST(TrendFigures, HeartRateGroupsMeansAndSds) {
  SlotNight n;
  n.hyp.Block(10, 15, 9);  // AlphaDelta, seconds 200-299
  std::vector<int16_t> hr(600, 6000);
  for (int t = 200; t < 300; ++t) hr[size_t(t)] = 8000;
  n.night.Slot(0, RESPTRACE_HR, 1000, hr);
  RespReport(n.night.fields(), n.hyp);
  const RespHRTrendFigures& h = n.night.fields().report.hr;
  EXPECT_EQ(h.points[0], 500);
  EXPECT_EQ(h.points[9], 100);
  EXPECT_EQ(h.nremPoints, 400);
  EXPECT_EQ(h.nremMean, 65.0f);
  EXPECT_EQ(h.nremSd, float(std::sqrt((300 * 25.0 + 100 * 225.0) / 400)));
  EXPECT_EQ(h.remMean, 60.0f);
  EXPECT_EQ(h.remSd, 0.0f);
  EXPECT_EQ(h.sds[9], 0.0f);
}

// A digital span of 0 gives no calibration: no figures and no division.
TEST(TrendFigures, NoDigitalSpanNoFigures) {
  SlotNight n;
  n.night.Slot(0, RESPTRACE_SAO2, 1000, std::vector<int16_t>(600, 960), 100, 0);
  n.night.Slot(1, RESPTRACE_CPAP, 1000, std::vector<int16_t>(600, 500), 1, 0);
  RespReport(n.night.fields(), n.hyp);
  EXPECT_EQ(n.night.fields().report.sao2TrendDone, 0);
  EXPECT_EQ(n.night.fields().report.cpapTrendDone, 0);
}

// Limb movements at 200 and 100 ms per point: series members in sleep and in Wake, isolated
// movements, the interval bins, and the series count of the counted members.
TEST(PlmReport, MembersBinsAndSeries) {
  for (int32_t divTime : {200, 100}) {
    for (int wakeStage : {0, 1}) {
      ReportNight night(30, 20, divTime);
      ScriptedHypnogram hyp;
      hyp.epochSeconds = 20;
      hyp.Block(0, 5, HYPSTAGE_WAKE).Block(5, 20, HYPSTAGE_S2).Block(20, 22, HYPSTAGE_WAKE).Block(22, 30, HYPSTAGE_REM);
      hyp.onset = 5, hyp.after = 30;
      night.fields().plmWakeStage = int16_t(wakeStage);
      auto member = [&](double s, int series, int tenths, int pattern = 0) {
        return Event(PLMSIDE_LEFT | pattern, night.At(s), night.At(1), int32_t(uint32_t(tenths) << 16 | series));
      };
      night.SetList(RESPLIST_PLMS, {member(50, 7, 100),             // before onset: not counted
                                    member(120, 1, 9), member(130, 1, 2399), member(140, 1, 2400),
                                    member(150, 1, 0, PLMASSOC_AROUSAL),
                                    member(410, 2, 300),            // Wake
                                    member(460, 3, 0, 5),           // REM, pattern 5
                                    member(470, 0, 0)});            // isolated, REM
      PlmReport(night.fields(), hyp, 10, 90);
      const RespPlmReportFigures& f = night.fields().report.plms;
      SCOPED_TRACE(testing::Message() << divTime << " ms, wake stage " << wakeStage);
      EXPECT_EQ(f.seriesCount, 3);
      EXPECT_EQ(f.counts[0][0], 6);
      EXPECT_EQ(f.counts[0][1], wakeStage ? 4 : 3);
      EXPECT_EQ(f.counts[0][2], 1);
      EXPECT_EQ(f.counts[1][0], 4);
      EXPECT_EQ(f.counts[2][0], 1);
      EXPECT_EQ(f.counts[2][1], 0);  // pattern 5: the all-patterns column only
      EXPECT_EQ(f.isolated[0], 1);
      EXPECT_EQ(f.isolated[2], 1);
      EXPECT_EQ(f.histogram[0][0], 1);
      EXPECT_EQ(f.histogram[0][239], 1);
      EXPECT_EQ(f.histogram[0][30], wakeStage);
      EXPECT_EQ(f.histogram[1][239], 1);
      EXPECT_EQ(f.histogramLow, 10);
      // TST 460 s: 300 s stage 2 and 160 s REM.
      EXPECT_EQ(f.rows[0][0], float(6 * 3600.0 / 460));
      EXPECT_EQ(f.rows[4][0], float(4 * 3600.0 / 300));
      EXPECT_EQ(f.meanInterval[1][0], float((9 + 2399 + 2400) / 30.0));
    }
  }
}

// The PLM run moves the stored onset and end by the score start offset.
TEST(PlmReport, StartOffsetMovesTheStoredOnset) {
  ReportNight night(30, 20);
  ScriptedHypnogram hyp;
  hyp.epochSeconds = 20;
  hyp.Block(0, 5, HYPSTAGE_WAKE).Block(5, 30, HYPSTAGE_S2);
  hyp.onset = 5, hyp.after = 30;
  hyp.startOffset = 3600 * 200;  // samples at 200 Hz
  night.SetList(RESPLIST_PLMS, {Event(PLMSIDE_LEFT, night.At(150), night.At(1), 1)});
  PlmReport(night.fields(), hyp, 0, 0);
  EXPECT_EQ(night.fields().onsetSecond, 3700);
  EXPECT_EQ(night.fields().report.plms.counts[0][0], 1);  // counted from the hypnogram onset
}

struct DesatNight : SlotNight {
  void Desaturations(const std::vector<SaO2IndexRecord>& d) const {
    for (const SaO2IndexRecord& e : d) BRKITSetSaO2Data(night, e.recoverySecond, e.nadirSecond, e.reference, e.atNadir);
  }
};

TEST(SaO2Report, FallThresholdsAndHistogramEdges) {
  DesatNight n;
  n.Desaturations({{130, 120, 9600, 9400},    // 2.00 %: a 2 % desaturation
                   {150, 140, 9600, 9401},    // 1.99 %: in the total only
                   {170, 160, 9600, 6600},    // 30.00 %: bin 20
                   {190, 180, 9600, 6599},    // 30.01 %: in no bin
                   {600, 590, 9600, 9000}});  // recovers at the clipped end: not counted
  RespReport(n.night.fields(), n.hyp);
  SaO2Report(n.night.fields(), n.hyp);
  const RespSaO2ReportFigures& f = n.night.fields().report.sao2;
  EXPECT_EQ(f.desaturations, 4);
  EXPECT_EQ(f.desat2, 3);
  EXPECT_EQ(f.desat3, 2);
  EXPECT_EQ(f.histogram[20], 1);
  EXPECT_EQ(f.histogram[1], 2);  // 2.00 % and 1.99 %: 1.33 and 1.3267 of a bin
  EXPECT_EQ(f.smallestFall, 199);
  EXPECT_EQ(f.largestFall, 3001);
  EXPECT_EQ(f.perTstHour[0], float(3 * 3600.0 / 500));
}

// The regression of the fall on the recovery time and the SDs, beside a double reference; the
// heart-rate response in an HR slot of 50 ms per point stays within its points.
TEST(SaO2Report, RegressionAndSdsAgainstADoubleReference) {
  DesatNight n;
  RESPINFO& r = n.night.fields();
  r.sao2DevLowcut = 30;  // 3.0 %: the 3.00 % fall is in
  const std::vector<SaO2IndexRecord> d = {{135, 120, 9600, 9300}, {170, 150, 9600, 9100}, {215, 200, 9600, 8800},
                                          {262, 250, 9600, 9150}, {330, 300, 9600, 8500}, {580, 560, 9600, 9000}};
  n.Desaturations(d);
  // 60 bpm, with a rise to 75 bpm 5 s before each nadir; 12,000 points of 50 ms to second 600.
  std::vector<int16_t> hr(12000, 6000);
  for (const SaO2IndexRecord& e : d) hr[size_t((e.nadirSecond - 5) * 20)] = 7500;
  n.night.Slot(0, RESPTRACE_HR, 50, hr);
  RespReport(r, n.hyp);
  SaO2Report(r, n.hyp);
  double x[6], y[6], mx = 0, my = 0;
  for (int i = 0; i < 6; ++i) {
    x[i] = d[size_t(i)].recoverySecond - d[size_t(i)].nadirSecond;
    y[i] = (d[size_t(i)].reference - d[size_t(i)].atNadir) / 100.0;
    mx += x[i] / 6, my += y[i] / 6;
  }
  double sxy = 0, sxx = 0, syy = 0;
  for (int i = 0; i < 6; ++i) sxy += (x[i] - mx) * (y[i] - my), sxx += (x[i] - mx) * (x[i] - mx), syy += (y[i] - my) * (y[i] - my);
  const RespSaO2ReportFigures& f = r.report.sao2;
  EXPECT_EQ(f.regressionCount, 6);
  EXPECT_NEAR(f.slope, sxy / sxx, 1e-6);
  EXPECT_NEAR(f.intercept, my - sxy / sxx * mx, 1e-5);
  EXPECT_NEAR(f.correlation, sxy / std::sqrt(sxx * syy), 1e-6);
  EXPECT_NEAR(f.largeFallMean, my, 1e-5);
  EXPECT_NEAR(f.largeFallSd, std::sqrt(syy / 6), 1e-5);
  EXPECT_NEAR(f.recoveryMean, mx, 1e-5);
  EXPECT_NEAR(f.recoverySd, std::sqrt(sxx / 6), 1e-5);
  EXPECT_EQ(f.hrResponses, 6);
  EXPECT_EQ(f.hrRiseMean, 15.0f);
  breathkit::ListLock<int32_t> work(r.lists[RESPLIST_SAO2WORK]);
  const int32_t* rec = work.records();  // the first record after the 12-word head
  EXPECT_EQ(rec[1], 120);
  EXPECT_EQ(rec[4], 115);   // peak time, s
  EXPECT_EQ(rec[5], 7500);  // peak
}

// A desaturation whose response window lies past the heart-rate slot's points gets none.
TEST(SaO2Report, HeartRateWindowWithinTheSlot) {
  DesatNight n;
  RESPINFO& r = n.night.fields();
  n.Desaturations({{300, 290, 9600, 9000}, {420, 410, 9600, 9000}});
  std::vector<int16_t> hr(3000, 6000);  // 300 s of 100-ms points
  hr[2850] = 8000;                      // 4 s before the first nadir
  n.night.Slot(0, RESPTRACE_HR, 100, hr);
  RespReport(r, n.hyp);
  SaO2Report(r, n.hyp);
  breathkit::ListLock<int32_t> work(r.lists[RESPLIST_SAO2WORK]);
  const int32_t* rec = work.records();
  EXPECT_EQ(rec[4], 285);  // peak time, s
  EXPECT_EQ(rec[5], 8000);
  EXPECT_EQ(rec[8], 0);    // the early minimum's window passes the slot's end
  EXPECT_EQ(rec[12 + 5], 0);  // the second nadir lies past the slot
  EXPECT_EQ(r.report.sao2.hrResponses, 1);
}

TEST(EmgReport, LevelArousalsAndSlotBounds) {
  SlotNight n;
  RESPINFO& r = n.night.fields();
  std::vector<int16_t> emg(600, 2000);
  emg[150] = 1000;  // exactly at the level: not inhibited
  emg[151] = 999;   // just below: inhibited
  emg[460] = 500;   // REM, under an arousal
  n.night.Slot(2, 1, 1000, emg, 1, 100);
  r.emgTrendEnable = 1;
  r.emgLevel = 1000;  // 10.00 uV
  n.night.SetList(RESPLIST_AROUSAL, {Event(0x0101, n.night.At(461), n.night.At(5))});
  for (int32_t slot : {0, 17}) {
    r.emgTrendSlot = slot;
    EmgReport(r, n.hyp);
    EXPECT_EQ(r.report.emg.done, 0) << slot;
  }
  r.emgTrendSlot = 3;
  RespReport(r, n.hyp);
  EmgReport(r, n.hyp);
  const RespEmgFigures& e = r.report.emg;
  EXPECT_EQ(e.done, 1);
  EXPECT_EQ(e.nremInhibited, 1);
  EXPECT_EQ(e.remInhibited, 0);           // second 460's next second lies in the arousal
  EXPECT_EQ(e.remPoints, 100 - 6);        // seconds 460-465 rejected
  EXPECT_EQ(e.stagePoints[HYPSTAGE_S2], 400);
  EXPECT_EQ(e.remMean, 20.0f);
}

}  // namespace
