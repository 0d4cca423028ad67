// The bio and spectrum graphs' numbers and texts without windows: the physical values, the
// selection the trend edits cover, the scale labels, the Position scale, the trend texts, the
// spectrum divisions and colours, the dialog values and the distribution tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "biotexts.h"
#include "libs/breathkit/record/breathkit_fixtures.h"
#include "platform/movable.h"

using namespace breathkit::view;
using breathkit_test::DefaultRecord;

namespace {

RespTrendSlot Slot(int16_t mode, int16_t analyType, int32_t physSpan, int32_t digSpan, int32_t physMin,
                   int32_t digMin) {
  RespTrendSlot s{};
  s.mode = mode, s.analyType = analyType, s.divTime = 1000;
  s.sources[0].physSpan = physSpan, s.sources[0].digSpan = digSpan;
  s.sources[0].physMin = physMin, s.sources[0].digMin = digMin;
  return s;
}

// A slot's int16 points in a block of its own, freed with the slot.
struct OwnedSlot {
  RespTrendSlot s;
  OwnedSlot(RespTrendSlot base, const std::vector<int16_t>& pts) : s(base) {
    s.data = plat::MovableAlloc(pts.size() * 2 + 2);
    plat::MovableLockGuard<int16_t> p(s.data);
    std::memcpy(p.get(), pts.data(), pts.size() * 2);
    s.pointsInUse = int32_t(pts.size());
  }
  ~OwnedSlot() { plat::MovableFree(s.data); }
};

}  // namespace

TEST(BioValues, PhysicalValueTable) {
  struct Case {
    int16_t mode, analyType;
    int32_t physSpan, digSpan, physMin, digMin, raw;
    double value;
  } cases[] = {
      {RESPTRACE_HR, 0, 100, 2000, 5, 7, 6543, 65.43},          // HR: hundredths, no calibration
      {RESPTRACE_BIOSIGNAL, 3, 100, 2000, 5, 7, 400, 20.0},     // (P-P)/2: raw x ratio
      {RESPTRACE_BIOSIGNAL, 6, 100, 2000, 5, 7, 400, 20.0},     // P-P
      {RESPTRACE_BIOSIGNAL, 1, 100, 2000, 5, 7, 407, 25.0},     // calibrated
      {RESPTRACE_SAO2, 0, 100, 1000, 0, 0, 950, 95.0},
      {RESPTRACE_SAO2, 0, 0, 1000, 3, 0, 950, 3.0},             // no span: flat at the minimum
      {RESPTRACE_SAO2, 0, 100, 0, 3, 0, 950, 3.0},              // no digital span either
  };
  for (const Case& c : cases) {
    const RespTrendSlot s = Slot(c.mode, c.analyType, c.physSpan, c.digSpan, c.physMin, c.digMin);
    EXPECT_NEAR(PhysicalValue(s, c.raw), c.value, 1e-9) << c.mode << "/" << c.analyType << "/" << c.digSpan;
  }
  EXPECT_EQ(RawOfZero(Slot(RESPTRACE_SAO2, 0, 100, 1000, 50, 100)), -400);
  EXPECT_EQ(RawOfZero(Slot(RESPTRACE_SAO2, 0, 0, 1000, 50, 100)), 100);
}

// Each value graph's unit: the fixed ones of SaO2, CPAP and the heart rate, a bio signal's and
// a breathing sum's from its channel, the effort index and the coefficients named as what they
// are, none for a Position graph (its rows are named) or a signal whose channel names none.
TEST(BioValues, EachTraceKindNamesItsUnit) {
  const struct {
    int16_t mode, analyType;
    const char* channel;
    const char* want;
  } cases[] = {{RESPTRACE_SAO2, 1, "", "%"},           {RESPTRACE_CPAP, 1, "", "cm"},
               {RESPTRACE_HR, 1, "", "bpm"},           {RESPTRACE_HR, 1, "uV", "bpm"},
               {RESPTRACE_BIOSIGNAL, 6, "uV", "uV"},   {RESPTRACE_BIOSIGNAL, 3, "%", "%"},
               {RESPTRACE_BIOSIGNAL, 1, "", ""},       {RESPTRACE_RESPCORRELATE, 0, "mV", "mV"},
               {RESPTRACE_RESPCORRELATE, 1, "%", "index"}, {RESPTRACE_RESPCORRELATE, 2, "%", "coef. x10"},
               {RESPTRACE_RESPCORRELATE, 3, "%", "coef. x10"}, {RESPTRACE_POSITION, 1, "", ""}};
  for (const auto& c : cases) {
    RespTrendSlot s = Slot(c.mode, c.analyType, 100, 1000, 0, 0);
    std::strncpy(s.sourceText1, c.channel, sizeof s.sourceText1 - 1);
    EXPECT_EQ(TrendUnit(s), c.want) << c.mode << "/" << c.analyType;
  }
  RespTrendSlot full = Slot(RESPTRACE_BIOSIGNAL, 1, 100, 1000, 0, 0);
  std::memset(full.sourceText1, 'u', sizeof full.sourceText1);
  EXPECT_EQ(TrendUnit(full).size(), sizeof full.sourceText1) << "an unterminated text ends with its field";
}

TEST(BioValues, SelectionPointsOfTheTrendEdits) {
  PointSpan p = SelectionPoints(20, 10, 1000, 100);  // 10 s at 1000 ms: both ends in
  EXPECT_EQ(p.first, 10);
  EXPECT_EQ(p.count, 11);
  p = SelectionPoints(95, 105, 1000, 100);  // cut at the end of the data
  EXPECT_EQ(p.first, 95);
  EXPECT_EQ(p.count, 5);
  EXPECT_EQ(SelectionPoints(100, 110, 1000, 100).count, 0);  // first point outside
  EXPECT_EQ(SelectionPoints(10, 20, 0, 100).count, 0);
  p = SelectionPoints(10, 20, 200, 1000);
  EXPECT_EQ(p.first, 50);
  EXPECT_EQ(p.count, 55);
}

TEST(BioValues, QuarterLabelsAndHeights) {
  EXPECT_EQ(QuarterLabel(0, 150, 1), "37.5 ");
  EXPECT_EQ(QuarterLabel(0, 150, 2), "75.0 ");
  EXPECT_EQ(QuarterLabel(0, 150, 3), "112.5 ");
  EXPECT_EQ(QuarterLabel(0, 150, 4), "150.0 ");
  EXPECT_EQ(QuarterLabel(0, 200, 1), "50 ");
  EXPECT_EQ(QuarterLabel(0, 200, 4), "200 ");
  EXPECT_EQ(QuarterLabel(100, 150, 1), "112 ");  // a scale from 100 up: integers
  EXPECT_EQ(ValueHeight(75, 0, 150, 100), 50);
  EXPECT_EQ(ValueHeight(300, 0, 150, 100), 100);
  EXPECT_EQ(ValueHeight(-5, 0, 150, 100), 0);
  EXPECT_EQ(ValueHeight(75, 50, 50, 100), 0);  // min == max: flat, nothing divided
}

TEST(BioValues, PositionScaleFromTheLevelRows) {
  RespTrendSlot s = Slot(RESPTRACE_POSITION, 0, 10, 100, 0, 0);
  int32_t lo = 7, hi = 9;
  EXPECT_FALSE(PositionScale(s, &lo, &hi));
  EXPECT_EQ(lo, 7);
  s.levelCount = 3;
  const int32_t lows[] = {100, 300, 500}, highs[] = {40, 60, 50};
  for (int i = 0; i < 3; ++i) s.levelLow[i] = lows[i], s.levelHigh[i] = highs[i];
  ASSERT_TRUE(PositionScale(s, &lo, &hi));
  EXPECT_EQ(lo, 4);   // (100 - 60) x 0.1
  EXPECT_EQ(hi, 56);  // (500 + 60) x 0.1
}

// Without level rows the Position graph spans the codes its points hold: another recorder's
// codes 1-5 stored as themselves (full-range), the same codes through a calibration, a trend
// of one code, and more codes than lines.
TEST(BioValues, PositionScaleFromTheCodesWithoutLevelRows) {
  struct Case {
    RespTrendSlot slot;
    std::vector<int16_t> points;
    int32_t lo, hi;
    std::vector<int32_t> codes;
  } cases[] = {
      {Slot(RESPTRACE_POSITION, 1, 65535, 65535, -32768, -32768), {3, 2, 2, 5, 1, 3}, 0, 6, {1, 2, 3, 4, 5}},
      {Slot(RESPTRACE_POSITION, 1, 10, 1000, 0, 0), {200, 300, 200}, 1, 4, {2, 3}},
      {Slot(RESPTRACE_POSITION, 1, 1, 1, 0, 0), {4, 4}, 3, 5, {4}},
      {Slot(RESPTRACE_POSITION, 1, 1, 1, 0, 0), {0, 12, 6}, -1, 13, {}},
  };
  for (Case& c : cases) {
    int32_t lo = 7, hi = 9;
    std::vector<int32_t> codes{99};
    ASSERT_TRUE(PositionCodeScale(c.slot, c.points.data(), int64_t(c.points.size()), &lo, &hi, &codes));
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(hi, c.hi);
    EXPECT_EQ(codes, c.codes);
  }
  int32_t lo = 7, hi = 9;
  std::vector<int32_t> codes;
  EXPECT_FALSE(PositionCodeScale(cases[0].slot, nullptr, 0, &lo, &hi, &codes));  // no points yet
  EXPECT_EQ(lo, 7);
  EXPECT_EQ(hi, 9);
}

// A flow amplitude trend of one point a second over 8 hours, whose points swing between 15 and
// 71 with the breath's phase, drawn 900 pixels wide (32 points a column): each column lies at
// its points' mean, so the line runs at the breathing amplitude instead of filling the band
// between 15 and 71; a minute without breathing still shows as its own dip.
TEST(BioValues, AnAmplitudeTraceIsDrawnAtEachColumnsMean) {
  EXPECT_TRUE(AmplitudeTrace(Slot(RESPTRACE_BIOSIGNAL, 3, 1, 1, 0, 0)));
  EXPECT_TRUE(AmplitudeTrace(Slot(RESPTRACE_BIOSIGNAL, 6, 1, 1, 0, 0)));
  EXPECT_FALSE(AmplitudeTrace(Slot(RESPTRACE_BIOSIGNAL, 1, 1, 1, 0, 0)));  // a mean follows its signal
  EXPECT_FALSE(AmplitudeTrace(Slot(RESPTRACE_SAO2, 3, 1, 1, 0, 0)));
  const int32_t width = 900, seconds = 8 * 3600;
  const double perPoint = double(width) / seconds;
  std::vector<TraceColumn> columns;
  for (int32_t k = 0; k < seconds; ++k) {
    const bool apnea = k >= 4 * 3600 && k < 4 * 3600 + 64;
    AddToColumn(columns, int32_t(std::trunc(k * perPoint)), apnea ? 0.0 : k % 2 ? 15.0 : 71.0);
  }
  ASSERT_EQ(columns.size(), size_t(width));
  double low = 100, high = 0;
  for (const TraceColumn& c : columns) {
    EXPECT_GE(c.count, 31);
    if (c.x >= 448 && c.x <= 452) continue;  // the apnea's columns
    low = std::min(low, c.Mean()), high = std::max(high, c.Mean());
  }
  EXPECT_NEAR(low, 43.0, 1.0);
  EXPECT_NEAR(high, 43.0, 1.0);
  EXPECT_LT(columns[450].Mean(), 5.0) << "the minute without breathing";
}

TEST(BioValues, HourMarksSixHourlyFromThirtySixHours) {
  DefaultRecord rec;
  RESPINFO& r = rec.fields();
  r.timeMode = 0, r.startTime[3] = 22, r.startTime[4] = 30, r.startTime[5] = 0, r.viewStart = 0;
  r.viewMinutes = 480;
  std::vector<HourMark> m = BioHourMarks(r, 480);
  ASSERT_GE(m.size(), 2u);
  EXPECT_EQ(m[0].hour, 23);
  EXPECT_EQ(m[0].x, 30);
  EXPECT_EQ(m[1].hour, 0);  // clock hours wrap at 24
  r.viewMinutes = 2160;
  m = BioHourMarks(r, 2160);
  for (const HourMark& h : m) EXPECT_EQ(h.hour % 6, 0) << h.hour;
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m[0].x, 90);  // 24:00 is 90 minutes in
  // One hour across from 1:30: a mark every 10 minutes, where the hypnogram strip labels its
  // times, the last at the right edge.
  r.viewMinutes = 60, r.viewStart = 3 * 3600;
  m = BioHourMarks(r, 600);
  ASSERT_EQ(m.size(), 6u);
  EXPECT_EQ(m[0].hour, 1);
  EXPECT_EQ(m[0].minute, 40);
  EXPECT_EQ(m[0].x, 100);
  EXPECT_EQ(m[2].hour, 2);
  EXPECT_EQ(m[2].minute, 0);
  EXPECT_EQ(m[5].minute, 30);
  EXPECT_EQ(m[5].x, 600);
  // Two hours across: every 15 minutes.
  r.viewMinutes = 120;
  m = BioHourMarks(r, 600);
  ASSERT_EQ(m.size(), 8u);
  EXPECT_EQ(m[0].minute, 45);
  EXPECT_EQ(m[0].x, 75);
}

namespace {
uint32_t StageOfEpoch(void* ctx, int32_t e) { return static_cast<const std::vector<uint32_t>*>(ctx)->at(size_t(e)); }
}  // namespace

TEST(BioTexts, TrendTextWithAndWithoutStages) {
  DefaultRecord rec;
  RESPINFO& r = rec.fields();
  r.startTime[3] = 23, r.startTime[4] = 59, r.startTime[5] = 58, r.viewStart = 0, r.epochTime = 30;
  RespTrendSlot base = Slot(RESPTRACE_HR, 0, 0, 0, 0, 0);
  std::strcpy(base.label, "HR");
  base.divTime = 2000;
  OwnedSlot s(base, {6000, 6150, 7000});
  std::vector<uint32_t> epochs = {HYPSTAGE_WAKE | 0x10000, HYPSTAGE_REM};
  r.sleepEndSecond = 0;
  const std::vector<uint16_t> stages = SecondStages(r, 1, StageOfEpoch, &epochs);
  ASSERT_EQ(stages.size(), 30u);
  EXPECT_EQ(stages[0], HYPSTAGE_WAKE);  // the topic bits dropped
  EXPECT_EQ(TrendDataText(r, s.s, true, stages),
            "HR\r\n\r\nEpoch\tTime\tStage\tValue\r\n"
            "1\t23:59:58\tW\t60.00\r\n2\t24:00:00\tW\t61.50\r\n3\t24:00:02\tW\t70.00\r\n");
  EXPECT_EQ(TrendDataText(r, s.s, false, stages),
            "HR\r\n\r\nEpoch\tTime\tValue\r\n1\t23:59:58\t60.00\r\n2\t24:00:00\t61.50\r\n3\t24:00:02\t70.00\r\n");
  // Without a hypnogram but with a sleep end: the table reaches past it with empty fields.
  r.sleepEndSecond = 60;
  const std::vector<uint16_t> none = SecondStages(r, 0, nullptr, nullptr);
  EXPECT_EQ(none.size(), 12u * 30u);
  const std::string t = TrendDataText(r, s.s, true, none);
  EXPECT_NE(t.find("1\t23:59:58\t\t60.00\r\n"), std::string::npos) << t;
  r.sleepEndSecond = 0;
  EXPECT_TRUE(SecondStages(r, 0, nullptr, nullptr).empty());
  const char* letters[] = {"", "W", "R", "1", "2", "3", "4", "MT", "1R", "AD", ""};
  for (uint16_t st = 0; st <= 10; ++st) EXPECT_STREQ(StageLetter(st), letters[st]) << st;
}

TEST(DsaMap, DivisionsRowsAndColours) {
  EXPECT_EQ(DsaDivisions(20), 4);
  EXPECT_EQ(DsaDivisions(30), 5);
  EXPECT_EQ(DsaDivisions(10), 5);
  EXPECT_EQ(DsaDivisions(0), 0);
  EXPECT_EQ(DsaVisibleRows(200, 10), 20);
  EXPECT_EQ(DsaVisibleRows(200, 30), 60);
  EXPECT_EQ(DsaVisibleRows(200, 0), 0);
  int32_t top, bottom;
  DsaRowSpan(0, 300, 200, 10, &top, &bottom);
  EXPECT_EQ(top, 290);
  EXPECT_EQ(bottom, 300);
  EXPECT_EQ(DsaColorIndex(-3.0f, 0, 10), 0);
  EXPECT_EQ(DsaColorIndex(25.0f, 0, 10), 2);
  EXPECT_EQ(DsaColorIndex(150.0f, 0, 10), 15);
  EXPECT_EQ(DsaColorIndex(1e9f, 0, 10), 15);
  EXPECT_EQ(DsaColorIndex(25.0f, 10, 10), 0);  // a range without span: guarded
}

TEST(DsaMap, TextCarriesTheTotalPowerOfEachPoint) {
  DefaultRecord rec;
  RESPINFO& r = rec.fields();
  r.startTime[3] = 1, r.startTime[4] = 0, r.startTime[5] = 0, r.viewStart = 0;
  RespTrendSlot s{};
  s.mode = RESPTRACE_DSA, s.divTime = 30000;
  std::strcpy(s.label, "DSA");
  s.data = plat::MovableAlloc(2 * kDsaFloats * sizeof(float));
  {
    plat::MovableLockGuard<float> p(s.data);
    for (int i = 0; i < 2 * kDsaFloats; ++i) p.get()[i] = 0.5f;
    p.get()[0] = 1000.0f;  // outside the 60 rows: not counted
  }
  s.pointsInUse = 2;
  EXPECT_EQ(DsaDataText(r, s), "DSA\r\n\r\nEpoch\tTime\tValue\r\n1\t 1:00:00\t30.00\r\n2\t 1:00:30\t30.00\r\n");
  s.pointsInUse = 5;  // more points than the block holds: only what it holds
  EXPECT_EQ(DsaDataText(r, s).find("3\t"), std::string::npos);
  plat::MovableFree(s.data);
}

TEST(SettingDialogs, EmgLevelAndScaleValues) {
  int32_t level = 500;
  EXPECT_FALSE(ReadEmgLevel("150", &level));
  EXPECT_EQ(level, 500);
  EXPECT_EQ(EmgLevelText(level), "5.00");
  EXPECT_TRUE(ReadEmgLevel("12.345", &level));
  EXPECT_EQ(level, 1234);
  EXPECT_EQ(EmgLevelText(level), "12.34");
  EXPECT_TRUE(ReadEmgLevel("100", &level));
  EXPECT_EQ(level, 10000);
  EXPECT_FALSE(ReadEmgLevel("-0.5", &level));
  EXPECT_FALSE(ReadEmgLevel("abc", &level));
  EXPECT_EQ(level, 10000);
  int32_t v = 0;
  EXPECT_TRUE(ReadScaleValue("-12.9", &v));
  EXPECT_EQ(v, -12);
  EXPECT_FALSE(ReadScaleValue("", &v));
  int32_t lo = 0, hi = 0;
  EXPECT_TRUE(OrderScale(80, 20, &lo, &hi));
  EXPECT_EQ(lo, 20);
  EXPECT_EQ(hi, 80);
  EXPECT_FALSE(OrderScale(50, 50, &lo, &hi));  // beeps, stays open
  EXPECT_EQ(lo, 20);
}

namespace {

// A record with a desaturation list and the heart-rate rise records the SaO2 report keeps
// beside it.
struct DistributionNight {
  DefaultRecord rec;
  RESPINFO& r = rec.fields();
  DistributionNight() {
    r.epochTime = 30, r.recordSeconds = 90000, r.onsetSecond = 600, r.sleepEndSecond = 90000;
    r.startTime[3] = 22, r.startTime[4] = 0, r.startTime[5] = 0, r.timeMode = 0;
    r.sao2DevTimeout = 40, r.sao2DevLowcut = 30;
    BRKITCreateSaO2IndexData(rec, 0, 3);
    BRKITSetSaO2Data(rec, 500, 480, 9600, 9000);      // recovers before the onset: not listed
    BRKITSetSaO2Data(rec, 3620, 3600, 9700, 8850);
    BRKITSetSaO2Data(rec, 90020, 90000, 9500, 9100);  // 25 h after the start
    r.report.sao2.largeFallMean = 5.25f, r.report.sao2.largeFallSd = 0.5f;
    r.report.sao2.recoveryMean = 20.0f, r.report.sao2.recoverySd = 1.25f;
    r.report.sao2.hrRiseMean = 12.5f, r.report.sao2.hrRiseSd = 2.0f;
  }
  void Rises(int32_t cutoff, const std::vector<HrRise>& rises) {
    plat::MovableLockGuard<int32_t> p(r.lists[RESPLIST_SAO2WORK]);
    p.get()[2] = int32_t(rises.size()), p.get()[3] = cutoff;
    for (size_t i = 0; i < rises.size(); ++i) {
      int32_t* rec12 = p.get() + 12 + i * 12;
      std::memset(rec12, 0, 48);
      std::memcpy(rec12, &rises[i], sizeof(HrRise));
    }
  }
};

}  // namespace

TEST(DistributionTables, DesaturationTable) {
  DistributionNight n;
  n.r.sleepEndSecond = 100000;  // the range reaches the third desaturation
  const std::string t = DesatDistributionText(n.r, 2);
  EXPECT_EQ(t,
            "Desaturation Destribution Table\r\n"
            "Max Recovery Cutoff(sec)\t40\r\n"
            "Low SaO2 Cutoff(%)\t3.0\r\n"
            "\r\n"
            "SaO2 Down Level Mean(SD)\t5.25\t0.500\r\n"
            "SaO2 Recovery Time Mean(SD)\t20.00\t1.250\r\n"
            "\r\n\r\n"
            "No\tTime\tDown Level(%)\tLower Level(%)\tRecovery Time(s)\t\r\n"
            "1\t23:00:00\t8.5\t88.5\t20.0\t\r\n"
            "2\t23:00:00\t4.0\t91.0\t20.0\t\r\n");
  n.r.timeMode = 1;  // elapsed: 25 h shows as 01:00:00
  EXPECT_NE(DesatDistributionText(n.r, 0).find("2,01:00:00,4.0,91.0,20.0,\r\n"), std::string::npos);
  EXPECT_NE(DesatDistributionText(n.r, 1).find("No Time Down Level(%) "), std::string::npos);
  EXPECT_NE(DesatDistributionText(n.r, 7).find("Cutoff(sec),40\r\n"), std::string::npos);
  // A sleep end not beyond two epochs: the range runs to the record's end.
  n.r.sleepEndSecond = 60, n.r.recordSeconds = 100000;
  EXPECT_NE(DesatDistributionText(n.r, 2).find("\r\n2\t"), std::string::npos);
  n.r.recordSeconds = 4000;
  EXPECT_EQ(DesatDistributionText(n.r, 2).find("\r\n2\t"), std::string::npos);
  HRESPBLOCK b = TextBlock(DesatDistributionText(n.r, 2), 3);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(plat::MovableSize(b), 7u * 256u);
  plat::MovableFree(b);
}

TEST(DistributionTables, HeartRateTableAndEmptyLists) {
  DistributionNight n;
  EXPECT_EQ(HrDistributionText(n.r, 2), "");  // the report has made no rise records
  EXPECT_EQ(TextBlock("", 0), nullptr);
  n.Rises(1000, {{500, 480, 9600, 9000, 470, 8000, 0, 7000},      // before the onset
                 {3620, 3600, 9700, 8850, 3590, 8250, 0, 6500},
                 {4020, 4000, 9700, 9300, 0, 0, 0, 0}});          // no peak
  EXPECT_EQ(HrDistributionText(n.r, 2),
            "HR Destribution Table\r\n"
            "Low HR Cutoff (bpm)\t10.0\r\n"
            "\r\n"
            "HR Upper Level Mean(SD)\t12.50\t2.000\r\n"
            "\r\n\r\n"
            "No\tTime\tUpper Level(bpm)\tTop Level(bpm)\tTop-SaO2 Delay(sec)\tSaO2 Down Level(%)\t"
            "SaO2 Lower Level(%)\tSaO2 Recovery Time(s)\t\r\n"
            "1\t23:00:00\t17.5\t82.5\t10.0\t8.5\t88.5\t20.0\t\r\n");
  BRKITCreateSaO2IndexData(n.rec, 0, 3);  // an empty desaturation list
  EXPECT_EQ(DesatDistributionText(n.r, 2), "");
}

TEST(BioPopup, ScaleEntriesAndCommands) {
  EXPECT_EQ(MinScaleEntry(0), -2500);
  EXPECT_EQ(MinScaleEntry(2), -1500);
  EXPECT_EQ(MinScaleEntry(3), -1000);
  EXPECT_EQ(MinScaleEntry(20), -150);
  EXPECT_EQ(MinScaleEntry(21), -100);
  EXPECT_EQ(MinScaleEntry(40), 90);
  EXPECT_EQ(MinScaleEntry(59), 1000);
  EXPECT_EQ(MaxScaleEntry(0), -1000);
  EXPECT_EQ(MaxScaleEntry(55), 950);
  EXPECT_EQ(MaxScaleEntry(56), 1000);
  EXPECT_EQ(MaxScaleEntry(59), 2500);
  EXPECT_EQ(PowerEntry(0), 10);
  EXPECT_EQ(PowerEntry(9), 100);
  EXPECT_EQ(PowerEntry(17), 900);
  EXPECT_EQ(PowerEntry(18), 1000);
  EXPECT_EQ(PowerEntry(26), 5000);
  EXPECT_EQ(FreqEntry(4), 30);
  DefaultRecord rec;
  RESPINFO& r = rec.fields();
  r.modified = 0;
  BioEffect e = BioGraphCommand(r, 3, 3001, false);
  EXPECT_TRUE(e.acted);
  EXPECT_EQ(e.refresh, 0);
  EXPECT_EQ(r.slots[3].minScale, -2500);
  EXPECT_EQ(r.modified, 1);
  BioGraphCommand(r, 3, 3260, false);
  EXPECT_EQ(r.slots[3].maxScale, 2500);
  EXPECT_FALSE(BioGraphCommand(r, 3, 3061, false).acted);
  r.slots[3].detectMarker = 0;
  EXPECT_EQ(BioGraphCommand(r, 3, 1157, false).refresh, 1);
  EXPECT_EQ(r.slots[3].detectMarker, 1);
  BioGraphCommand(r, 3, 1157, false);
  EXPECT_EQ(r.slots[3].detectMarker, 0);
  BioGraphCommand(r, 3, 1157, true);
  EXPECT_EQ(r.slots[3].detectMarker, 2);
  BioGraphCommand(r, 3, 1157, false);
  EXPECT_EQ(r.slots[3].detectMarker, 0);  // 2 + 1 is above 1
  r.emgAwakeReject = 0;
  EXPECT_EQ(BioGraphCommand(r, 3, 1122, false).notify, RVWN_SETTING);
  EXPECT_EQ(r.emgAwakeReject, 1);
  BioGraphCommand(r, 3, 1122, false);
  EXPECT_EQ(r.emgAwakeReject, 0);
  BioGraphCommand(r, 3, 1120, false);
  EXPECT_EQ(r.emgTrendSlot, 4);
  EXPECT_EQ(BioGraphCommand(r, 3, 1200, false).notify, RVWN_VIEWTIME);
  EXPECT_TRUE(BioGraphCommand(r, 3, 1154, false).imageCopy);
  DsaGraphCommand(r, 5, 3226);
  EXPECT_EQ(r.slots[5].maxScale, 5000);
  DsaGraphCommand(r, 5, 3402);
  EXPECT_EQ(r.fftScaleFreq, 20);
}

TEST(BioPopup, SelectionEditsOverwriteTheCoveredPoints) {
  DefaultRecord rec;
  RESPINFO& r = rec.fields();
  RespTrendSlot& s = r.slots[2];
  s = Slot(RESPTRACE_SAO2, 0, 100, 1000, 50, 100);  // physical 0 is raw -400
  s.data = plat::MovableAlloc(100 * 2);
  s.pointsInUse = 100;
  {
    plat::MovableLockGuard<int16_t> p(s.data);
    for (int i = 0; i < 100; ++i) p.get()[i] = 1000;
  }
  r.modified = 0;
  EXPECT_EQ(SelectionEdit(r, 2, 1190, 30, 20), 11);
  EXPECT_EQ(r.modified, 1);
  EXPECT_EQ(SelectionEdit(r, 2, 1180, 0, 5), 0);  // no level rows
  s.levelCount = 2, s.levelLow[1] = 0x12345;
  EXPECT_EQ(SelectionEdit(r, 2, 1181, 95, 120), 5);
  EXPECT_EQ(SelectionEdit(r, 2, 1182, 0, 5), 0);  // no third row
  {
    plat::MovableLockGuard<int16_t> p(s.data);
    EXPECT_EQ(p.get()[19], 1000);
    EXPECT_EQ(p.get()[20], -400);
    EXPECT_EQ(p.get()[30], -400);
    EXPECT_EQ(p.get()[31], 1000);
    EXPECT_EQ(p.get()[99], 0x2345);
  }
  plat::MovableFree(s.data);
  s.data = nullptr;
}
