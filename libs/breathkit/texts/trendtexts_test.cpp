// The leg movement, heart-rate, CPAP titration and EMG inhibition tables, rule by rule on
// records whose figures the test writes; the form they share with the other report tables and
// their texts of the known-answer night are in the report text tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/movable.h"
#include "libs/breathkit/figures/report_fixture.h"
#include "reportlabels.h"
#include "trend_fixture.h"
#include "trendtexts.h"

using namespace breathkit_test;

namespace {

struct Built {
  int32_t lines;
  std::string text;
};

// Builds into a fresh 64 KB block, as the plug-in passes one per table.
template <class Call>
Built Build(Call call) {
  HRESPBLOCK b = plat::MovableAlloc(64 * 1024);
  const int32_t n = call(b);
  std::string text;
  {
    plat::MovableLockGuard<char> p(b);
    text = p.get();
  }
  plat::MovableFree(b);
  return {n, text};
}
Built Plm(HRESPINFO h, int32_t option = 0, int32_t language = 0, int32_t sep = 0) {
  return Build([&](HRESPBLOCK b) { return BRKITCreateRespPLMsText(h, nullptr, option, language, b, sep); });
}
Built Hr(HRESPINFO h, const breathkit::HypnogramPort& hyp, int32_t option = 0, int32_t language = 0, int32_t sep = 0) {
  return Build([&](HRESPBLOCK b) { return breathkit::HrTrendText(h, hyp, option, language, b, sep); });
}
Built Cpap(HRESPINFO h, int32_t selector, int32_t option = 0, int32_t language = 0, int32_t sep = 0) {
  return Build([&](HRESPBLOCK b) { return BRKITCreateCPAPTrendText(h, nullptr, option, selector, language, b, sep); });
}
Built Emg(HRESPINFO h, int32_t selector, int32_t option = 0, int32_t language = 0, int32_t sep = 0) {
  return Build([&](HRESPBLOCK b) { return BRKITCreateEMGTrendText(h, nullptr, option, selector, language, b, sep); });
}

std::string Line(const std::string& text, int k) { return TextLine(text, k); }
int Count(const std::string& s, const std::string& what) {
  int n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) ++n;
  return n;
}
std::string Ja(breathkit::Label id) { return breathkit::LabelText(1, id); }

// ---- leg movements ----

TEST(LegMovementTable, TheTotalRowJoinsTheSelectedAssociations) {
  ReportNight n(100, 30);
  RespPlmReportFigures& f = n.fields().report.plms;
  f.counts[0][1] = 1, f.meanInterval[0][1] = 10.0f;  // plain
  f.counts[0][2] = 3, f.meanInterval[0][2] = 20.0f;  // "-arousal"
  f.counts[0][4] = 2, f.meanInterval[0][4] = 40.0f;  // "-resp"
  f.rows[0][1] = 1.5f, f.rows[0][2] = 2.0f, f.rows[0][4] = 4.0f;
  const struct {
    int16_t pattern;
    const char* total;
  } cases[] = {
      {0, "Total,   1,1.5,10.0,   0,0.0,0.0,   0,0.0,0.0,"},
      {1, "Total(N+A),   4,3.5,17.5,   0,0.0,0.0,   0,0.0,0.0,"},
      {4, "Total(N+R),   3,5.5,30.0,   0,0.0,0.0,   0,0.0,0.0,"},
      {7, "Total(N+A+W+R),   6,7.5,25.0,   0,0.0,0.0,   0,0.0,0.0,"},
      {8 + 1, "Total(N+A),   4,3.5,17.5,   0,0.0,0.0,   0,0.0,0.0,"},
  };
  for (const auto& c : cases) {
    n.fields().plmSelectPattern = c.pattern;
    const Built b = Plm(n);
    EXPECT_EQ(b.lines, 10);
    EXPECT_EQ(Line(b.text, 9), c.total) << c.pattern;
  }
  EXPECT_EQ(Line(Plm(n).text, 5), "PLMs(arousal),   3,2.0,20.0,   0,0.0,0.0,   0,0.0,0.0,");
}

TEST(LegMovementTable, AllZeroLayoutAndItsHeadings) {
  ReportNight n(100, 30);
  n.fields().plmSelectPattern = 1;  // the plug-in's default
  const Built b = Plm(n, 1, 0, 2);
  ASSERT_EQ(b.lines, 10);
  EXPECT_EQ(Count(b.text, "\r\n"), 10);
  EXPECT_EQ(Line(b.text, 0), "Leg Movement");
  EXPECT_EQ(Line(b.text, 1), "Group Count\t>0  \t");
  EXPECT_EQ(Line(b.text, 2), "PLMs Count\t\t@Total\t\t\t@NREM\t\t\t@REM\t");
  EXPECT_EQ(Line(b.text, 3), "\t@Count\t@Index(%TST)\t@Interval\t@Count\t@Index(%TST)\t@Interval\t@Count\t@Index(%TST)\t@Interval\t");
  const std::string zeros = "\t>   0   \t>0.0   \t>0.0   ";
  EXPECT_EQ(Line(b.text, 4), "PLMs(alone)" + zeros + zeros + zeros + "\t");
  EXPECT_EQ(Line(b.text, 8), "Isolated\t>   0   \t>0.0   \t>---     \t>   0   \t>0.0   \t>---     \t>   0   \t>0.0   \t>---     \t");
  EXPECT_EQ(Line(b.text, 9), "Total(N+A)" + zeros + zeros + zeros + "\t");
  // Japanese layout: "@回数" over each count column.
  const Built ja = Plm(n, 1, 1, 2);
  EXPECT_EQ(Count(Line(ja.text, 3), "@" + Ja(breathkit::Label::Count) + "\t"), 3);
  EXPECT_EQ(Line(ja.text, 0), Ja(breathkit::Label::PlmTitle));
}

TEST(LegMovementTable, IndexBasisAndIsolatedIndex) {
  ReportNight n(100, 30);
  RespPlmReportFigures& f = n.fields().report.plms;
  f.seriesCount = 3;
  f.counts[1][1] = 5;
  f.isolated[0] = 7, f.isolated[1] = 4, f.isolated[2] = 2;
  for (int row = 0; row < 16; ++row)
    for (int col = 0; col < 5; ++col) f.rows[row][col] = float(row) + 0.1f * float(col);
  n.fields().plmSelectPattern = 0;
  Built tst = Plm(n);
  EXPECT_EQ(Line(tst.text, 1), "Group Count,3,");
  // Whole period per TST hour (row 1), NREM per NREM hour (row 5), REM per REM hour (row 8).
  EXPECT_EQ(Line(tst.text, 4), "PLMs(alone),   0,0.1,0.0,   5,4.1,0.0,   0,7.1,0.0,");
  // The isolated all-pattern index of the same group and basis.
  EXPECT_EQ(Line(tst.text, 8), "Isolated,   7,2.0,---,   4,10.0,---,   2,13.0,---,");
  n.fields().reportIndexMode = 1;
  Built spt = Plm(n);
  EXPECT_EQ(Line(spt.text, 3), ",Count,Index(%SPT),Interval,Count,Index(%SPT),Interval,Count,Index(%SPT),Interval,");
  EXPECT_EQ(Line(spt.text, 4), "PLMs(alone),   0,1.1,0.0,   5,4.1,0.0,   0,7.1,0.0,");
  EXPECT_EQ(Line(spt.text, 8), "Isolated,   7,3.0,---,   4,10.0,---,   2,13.0,---,");
}

// ---- heart rate ----

struct HrNight : ReportNight {
  HrNight() : ReportNight(100, 30) {
    RespHRTrendFigures& f = fields().report.hr;
    f.preOnsetMean = 62.0f, f.preOnsetSd = 1.5f;
    f.points[0] = 1000, f.means[0] = 60.0f, f.sds[0] = 2.25f;
    f.nremPoints = 750, f.nremMean = 58.0f, f.nremSd = 1.0f;
    f.remPoints = 250, f.remMean = 66.0f, f.remSd = 3.0f;
    for (int s = 2; s <= 9; ++s) f.points[s] = 100, f.means[s] = 50.0f + float(s), f.sds[s] = 0.5f;
  }
};

TEST(HeartRateTable, LinesAndCells) {
  HrNight n;
  StageLabels labels;
  const Built b = Hr(n, labels, 0, 0, 2);
  // REM to Alpha-Delta but MT, which the heart-rate figures do not count on its own.
  EXPECT_EQ(b.lines, 14);
  EXPECT_EQ(Count(b.text, "\r\n"), 14);
  EXPECT_EQ(b.text.find("MT\t"), std::string::npos);
  EXPECT_EQ(Line(b.text, 0), "HR Summary");
  EXPECT_EQ(Line(b.text, 1), "");
  EXPECT_EQ(Line(b.text, 2), "Sleep Status\tTime(%SPT)\tMean(bpm)\tSD(bpm)\t");
  EXPECT_EQ(Line(b.text, 3), "Awaking\t\t62.0\t1.50\t");
  EXPECT_EQ(Line(b.text, 4), "Total\t\t60.0\t2.25\t");
  EXPECT_EQ(Line(b.text, 5), "Non-REM\t75.0\t58.0\t1.00\t");
  EXPECT_EQ(Line(b.text, 6), "REM\t25.0\t66.0\t3.00\t");
  EXPECT_EQ(Line(b.text, 7), "REM\t10.0\t52.0\t0.50\t");
  EXPECT_EQ(Line(b.text, 13), "Alpha-Delta\t10.0\t59.0\t0.50\t");
  const Built layout = Hr(n, labels, 1, 0, 2);
  EXPECT_EQ(Line(layout.text, 2), "Sleep Status\t@Time(%SPT)\t@Mean(bpm)\t@SD(bpm)\t");
  EXPECT_EQ(Line(layout.text, 3), "Awaking\t\t>62.0    \t>1.50    \t");
  EXPECT_EQ(Line(layout.text, 5), "Non-REM\t>75.0    \t>58.0    \t>1.00    \t");
}

// The REM stage keeps its own line under the REM group's line, also where the group holds that
// stage alone and the two lines carry the same figures.
TEST(HeartRateTable, TheRemStageHasItsLineAfterTheRemGroup) {
  HrNight n;
  n.fields().report.hr.points[HYPSTAGE_REM] = n.fields().report.hr.remPoints;
  StageLabels labels;
  const Built b = Hr(n, labels, 0, 0, 2);
  EXPECT_EQ(b.lines, 14);  // the REM stage's line kept, no MT line
  EXPECT_EQ(Count(b.text, "\nREM\t"), 2) << b.text;
  EXPECT_EQ(Line(b.text, 6), "REM\t25.0\t66.0\t3.00\t");
  EXPECT_EQ(Line(b.text, 7), "REM\t25.0\t52.0\t0.50\t");
  EXPECT_EQ(Line(b.text, 8), "Stage 1\t10.0\t53.0\t0.50\t");
}

TEST(HeartRateTable, StageLinesFollowTheLabelsAndTheStandard) {
  HrNight n;
  StageLabels labels;
  labels.labels[2] = "";  // Stage 1 has no Type flag
  Built b = Hr(n, labels);
  EXPECT_EQ(b.lines, 13);
  EXPECT_EQ(Count(b.text, "Stage 1,"), 0);
  EXPECT_EQ(Count(b.text, "\r\n"), 13);
  labels = StageLabels{};
  labels.scoreMode = 1;  // AASM adult: no Alpha-Delta line, nor the MT and stage 4 it does not count
  b = Hr(n, labels);
  EXPECT_EQ(b.lines, 12);
  EXPECT_EQ(Count(b.text, "Alpha-Delta"), 0);
  EXPECT_EQ(Count(b.text, "MT,"), 0);
  EXPECT_EQ(Count(b.text, "Stage 4,"), 0);
  EXPECT_EQ(Line(b.text, 11), "Stage 1-REM,10.0,58.0,0.50,");
  // Without a hypnogram: the title, the empty line, the header and four lines.
  b = Build([&](HRESPBLOCK blk) { return BRKITCreateHRTrendText(n, nullptr, 0, 0, blk, 0); });
  EXPECT_EQ(b.lines, 7);
  EXPECT_EQ(Count(b.text, "\r\n"), 7);
}

TEST(HeartRateTable, DashesAndNoPoints) {
  ReportNight n(100, 30);
  StageLabels labels;
  // A fresh record: the awake line as it is, every mean and deviation a dash, shares 0.0.
  const Built b = Hr(n, labels);
  EXPECT_EQ(Line(b.text, 3), "Awaking,,0.0,0.00,");
  EXPECT_EQ(Line(b.text, 4), "Total,,>---     ,>---      ,");
  EXPECT_EQ(Line(b.text, 5), "Non-REM,0.0,>---     ,>---      ,");
  EXPECT_EQ(Line(b.text, 6), "REM,0.0,>---     ,>---      ,");
  EXPECT_EQ(Line(b.text, 7), "REM,0.0,>---     ,>---      ,") << "the REM stage's line";
  EXPECT_EQ(Line(b.text, 8), "Stage 1,0.0,>---     ,>---      ,");
  EXPECT_EQ(Count(b.text, "nan"), 0);
  EXPECT_EQ(Count(b.text, "inf"), 0);
}

// ---- CPAP titration ----

struct CpapNight : ReportNight {
  CpapNight() : ReportNight(100, 30) {}
  RespTrendSlot& Cpap(int i, int32_t low, int32_t high) {
    RespTrendSlot& s = Slot(i, RESPTRACE_CPAP, 1000, std::vector<int16_t>(10, 4));
    s.minScale = low, s.maxScale = high;
    return s;
  }
};

TEST(CpapTable, BinRange) {
  CpapNight n;
  EXPECT_EQ(Cpap(n, 0).lines, 4);  // no CPAP slot: the headings, then one line that says so
  EXPECT_EQ(Line(Cpap(n, 0).text, 2), "CPAP(cm),Time(min),AHI,AHI(O&M),AHI(C),ArI,SaO2(Mean),SaO2(Low),");
  EXPECT_EQ(Line(Cpap(n, 0).text, 3), "No CPAP pressure trace in this recording: no titration to report.");
  n.Cpap(0, 4, 12);
  Built b = Cpap(n, 0);
  EXPECT_EQ(b.lines, 12);
  EXPECT_EQ(Count(b.text, "\r\n"), 12);
  EXPECT_EQ(Line(b.text, 3).substr(0, 2), "4,");
  EXPECT_EQ(Line(b.text, 11).substr(0, 3), "12,");
  n.Cpap(0, 0, -1);
  EXPECT_EQ(Cpap(n, 1).lines, 3 + 11);  // bins 0-10
  n.Cpap(0, -5, 99);
  EXPECT_EQ(Cpap(n, 1).lines, 3 + 41);
  n.Cpap(0, 8, 4);
  EXPECT_EQ(Cpap(n, 0).lines, 3);
  // The lower slot index wins; a slot without its main channel is skipped.
  n.Cpap(0, 4, 5).channel0 = -1;
  n.Cpap(1, 6, 9);
  n.Cpap(2, 1, 2);
  b = Cpap(n, 0);
  EXPECT_EQ(b.lines, 3 + 4);
  EXPECT_EQ(Line(b.text, 3).substr(0, 2), "6,");
}

TEST(CpapTable, Cells) {
  CpapNight n;
  n.Cpap(0, 5, 6);
  RespCPAPTrendFigures& f = n.fields().report.cpap;
  for (float& low : f.binSaO2Lowest) low = 200.0f;
  f.binPoints[5] = 59, f.binPoints[6] = 60;
  for (int b : {5, 6}) {
    f.binEvents[b][0] = 6;
    f.binEvents[b][1] = 1, f.binEvents[b][2] = 1, f.binEvents[b][3] = 1;  // apneas O, C, M
    f.binEvents[b][4] = 1, f.binEvents[b][5] = 1, f.binEvents[b][6] = 1;  // hypopneas O, C, M
    f.binArousals[b][0] = 3;
    f.binStagePoints[b][1] = 30, f.binStagePoints[b][4] = 15;
  }
  f.binSaO2Mean[6] = 95.25f, f.binSaO2Lowest[6] = 91.0f;
  Built b = Cpap(n, 0);
  // The SaO2 mean with two decimals, the lowest with one; a bin without an SaO2 reading shows
  // its lowest as 0.0, as its mean.
  EXPECT_EQ(Line(b.text, 3), "5,   0,0.00,0.00,0.00,0.00,0.00,0.0,");
  EXPECT_EQ(Line(b.text, 4), "6,   1,360.00,240.00,120.00,180.00,95.25,91.0,");
  b = Cpap(n, 0, 1, 0, 2);
  EXPECT_EQ(Line(b.text, 2), "@CPAP(cm)\t@Time(min)\t@AHI\t@AHI(O&M)\t@AHI(C)\t@ArI\t@SaO2(Mean)\t@SaO2(Low)\t");
  EXPECT_EQ(Line(b.text, 3), "@5\t>   0      \t>0.00     \t>0.00     \t>0.00     \t>0.00     \t>0.00     \t>0.0     \t");
  EXPECT_NE(Line(b.text, 4).find("\t>95.25     \t>91.0     \t"), std::string::npos) << Line(b.text, 4);
  b = Cpap(n, 1);
  EXPECT_EQ(Line(b.text, 0), "CPAP Titration Stage Report");
  EXPECT_EQ(Line(b.text, 2), "CPAP(cm),Time(min),Wake(%),REM(%),ST1(%),ST2(%),ST3(%),ST4(%),");
  EXPECT_EQ(Line(b.text, 4), "6,   1,50.00,0.00,0.00,25.00,0.00,0.00,");
  // Seconds in time mode 2; any other mode prints minutes under a heading without unit.
  n.fields().reportTimeMode = 2;
  b = Cpap(n, 0);
  EXPECT_EQ(Line(b.text, 2).substr(0, 19), "CPAP(cm),Time(sec),");
  EXPECT_EQ(Line(b.text, 4).substr(0, 9), "6,    60,");
  const std::string jaHead = Ja(breathkit::Label::CpapPressure) + "," + Ja(breathkit::Label::CpapTime) + "(sec),";
  EXPECT_EQ(Line(Cpap(n, 0, 0, 1).text, 2).substr(0, jaHead.size()), jaHead);
  n.fields().reportTimeMode = 5;
  b = Cpap(n, 0);
  EXPECT_EQ(Line(b.text, 2).substr(0, 14), "CPAP(cm),Time,");
  EXPECT_EQ(Line(b.text, 4).substr(0, 6), "6,   1");
}

// ---- EMG inhibition ----

struct EmgNight : ReportNight {
  EmgNight() : ReportNight(100, 30) {
    RESPINFO& r = fields();
    r.emgTrendSlot = 4;
    r.emgAwakeReject = 0;
    RespEmgFigures& f = r.report.emg;
    f.trendInterval = 1000;
    f.nremPoints = 600, f.nremInhibited = 150, f.remPoints = 200, f.remInhibited = 150;
    for (int s = 1; s <= 9; ++s) f.stagePoints[s] = 120 * s, f.stageInhibited[s] = 30 * s, f.stageMean[s] = 2.5f * float(s);
    f.stagePoints[9] = 0, f.stageInhibited[9] = 0;
  }
};

TEST(EmgTable, LinesAndCells) {
  EmgNight n;
  Built b = Emg(n, 0);
  EXPECT_EQ(b.lines, 15);
  EXPECT_EQ(Count(b.text, "\r\n"), 15);
  EXPECT_EQ(Line(b.text, 0), "EMG Inhibitation Report");
  EXPECT_EQ(Line(b.text, 1), "TOTAL Inhibitation(%),37.50");
  EXPECT_EQ(Line(b.text, 2), "NREM Inhibitation(%),25.00");
  EXPECT_EQ(Line(b.text, 3), "REM Inhibitation(%),75.00");
  EXPECT_EQ(Line(b.text, 4), "");
  EXPECT_EQ(Line(b.text, 5), "Stage Table,Stage,Stage Time(min),EMG Level(uV/1sec),Inihibit(min),Inihibit(%),");
  EXPECT_EQ(Line(b.text, 6), " ,WAKE, 2.0,2.500,");
  EXPECT_EQ(Line(b.text, 7), " ,REM, 4.0,5.000, 1.0,25.00,");
  EXPECT_EQ(Line(b.text, 12), " ,MT,14.0,17.500,");
  EXPECT_EQ(Line(b.text, 14), " ,AD, 0.0,22.500, 0.0,  ,");
  for (int k = 6; k <= 14; ++k) EXPECT_EQ(Count(Line(b.text, k), ","), k == 6 || k == 12 ? 4 : 6) << k;
  b = Emg(n, 0, 1, 0, 2);
  EXPECT_EQ(Line(b.text, 1), "@TOTAL Inhibitation(%)\t@37.50  ");
  EXPECT_EQ(Line(b.text, 5), "Stage Table\t@Stage   \t@Stage Time(min)\t@EMG Level(uV/1sec)\t@Time(min)\t@Time(%)\t");
  EXPECT_EQ(Line(b.text, 7), " \tREM\t> 4.0   \t>5.000    \t> 1.0   \t@25.00   \t");
  const Built ja = Emg(n, 0, 1, 1, 2);
  EXPECT_EQ(Line(ja.text, 5), Ja(breathkit::Label::StageTable) + "\t@" + Ja(breathkit::Label::EmgStage) + "   \t@" +
                                  Ja(breathkit::Label::StageTime) + "(min)\t@" + Ja(breathkit::Label::EmgLevel) +
                                  "(uV/1sec)\t@" + Ja(breathkit::Label::EmgInhibit) + "(min)\t@" +
                                  Ja(breathkit::Label::EmgInhibit) + "(%)\t");
}

TEST(EmgTable, UnitsTimesAndTitles) {
  EmgNight n;
  RespEmgFigures& f = n.fields().report.emg;
  const struct {
    int32_t interval;
    const char* level;
  } units[] = {{1000, "EMG Level(uV/1sec)"}, {500, "EMG Level(uV/0.5sec)"}, {2500, "EMG Level(uV/2sec)"},
               {200, "EMG Level(uV/0.2sec)"}};
  for (const auto& u : units) {
    f.trendInterval = u.interval;
    EXPECT_EQ(Count(Line(Emg(n, 0).text, 5), std::string(",") + u.level + ","), 1) << u.interval;
  }
  // 200 ms x 7 points is 1 s, also below 100 ms per point, and at multiples of 100.
  n.fields().reportTimeMode = 2;
  f.stagePoints[3] = 7;
  for (const auto& c : {std::pair{200, "     1"}, {50, "     0"}, {150, "     1"}, {250, "     1"}, {300, "     2"}}) {
    f.trendInterval = c.first;
    EXPECT_EQ(Line(Emg(n, 0).text, 8).substr(0, 12), std::string(" ,ST1,") + c.second) << c.first;
  }
  f.stagePoints[3] = 3000, f.trendInterval = 30;  // 90 s
  EXPECT_EQ(Line(Emg(n, 0).text, 8).substr(0, 12), " ,ST1,    90");
  EXPECT_EQ(Line(Emg(n, 0).text, 5), "Stage Table,Stage,Stage Time(sec),EMG Level(uV/0.0sec),Inihibit(sec),Inihibit(%),");
  n.fields().reportTimeMode = 9;
  EXPECT_EQ(Count(Line(Emg(n, 0).text, 5), ",Stage Time,"), 1);
  EXPECT_EQ(Line(Emg(n, 0).text, 8).substr(0, 10), " ,ST1, 1.5");
  // Titles: the rejection note, an empty title for other selectors, no table without a slot.
  n.fields().emgAwakeReject = 1;
  EXPECT_EQ(Line(Emg(n, 0).text, 0), "EMG Inhibitation Report (Arousal Event Reject)");
  EXPECT_EQ(Line(Emg(n, 0, 0, 1).text, 0), Ja(breathkit::Label::EmgTitle) + Ja(breathkit::Label::EmgReject));
  EXPECT_EQ(Line(Emg(n, 3).text, 0), "");
  EXPECT_EQ(Emg(n, 3).lines, 15);
  n.fields().emgTrendSlot = 0;
  const Built none = Emg(n, 0);
  EXPECT_EQ(none.lines, 1);
  EXPECT_EQ(none.text, "EMG Inhibitation Report (Arousal Event Reject)\r\n");
  // No points: "--" on the share lines.
  n.fields().emgTrendSlot = 4;
  f = RespEmgFigures{};
  EXPECT_EQ(Line(Emg(n, 0).text, 1), "TOTAL Inhibitation(%),--");
}

}  // namespace
