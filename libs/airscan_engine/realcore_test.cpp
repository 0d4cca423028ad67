// The engine over the real libraries: the scoring record of BREATHKIT, WAVESIEVE's filters and
// SPECTRAPLOT's transform. Natively over the cores, under Wine over the DLLs, with the same
// figures to the bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "breathkit.h"
#include "platform/fpmath.h"
#include "libs/airscan_engine/calibration.h"
#include "libs/airscan_engine/detect.h"
#include "libs/airscan_engine/engine.h"
#include "libs/airscan_engine/fakes.h"
#include "libs/airscan_engine/realports.h"
#include "libs/airscan_engine/roles.h"
#include "libs/breathkit/record/record.h"
#include "platform/movable.h"

namespace {

using namespace airscan;
using airscan_test::Channel;
using airscan_test::TableHost;

// One instance on the real libraries.
struct Real {
  RespEngineState s;
  HRESPINFO info = BRKITCreateInfo(nullptr, nullptr);
  WaveSieveFilters filters;
  SpectraPlotSpectra spectra;
  BreathKitRecord resp{info};
  TableHost host{s};
  EnginePorts ports() { return {&filters, &spectra, &resp, &host}; }
  Real(std::vector<RespAnalyChannel> table, std::vector<std::pair<int32_t, const char*>> roles) {
    host.table = std::move(table);
    for (const auto& [role, label] : roles) std::snprintf(s.roleLabel[role], kLabelSize, "%s", label);
    s.pageTime = 30;
    s.epochTime = 30;
    s.cond.respEventEnable = s.cond.arousalEventEnable = s.cond.legEventEnable = 1;
  }
  ~Real() {
    Engine(s, ports()).release();
    for (FilterHandle& f : s.roleFilter) {
      if (f) filters.Delete(f);
      f = nullptr;
    }
    BRKITDeleteInfo(info);
  }
};

std::vector<int16_t> Sine(int32_t rate, int32_t seconds, double hz, double amplitude) {
  std::vector<int16_t> x(static_cast<size_t>(rate) * size_t(seconds));
  for (size_t j = 0; j < x.size(); ++j) {
    // the same samples in both builds: fpmath's sine of a whole turn count
    double s, c;
    fpmath::SinCosOfTurn(int64_t(std::llround(hz * 1000)) * int64_t(j), int64_t(rate) * 1000, &s, &c);
    x[j] = int16_t(std::lround(amplitude * s));
  }
  return x;
}

TEST(AirscanRealCore, RolesPushThePositionTableIntoTheRecord) {
  RespAnalyChannel pos = Channel(SIGNAL_POSITION, "Position", 1);
  pos.levelCount = 3;
  for (int i = 0; i < 3; ++i) {
    pos.levelCenter[i] = 100 * (i + 1);
    pos.levelWidth[i] = 10 + i;
    std::snprintf(pos.levelLabel[i], kLabelSize, "row%d", i);
  }
  Real r({Channel(SIGNAL_RESP, "Flow", 25), pos}, {{ROLE_FLOW, "Flow"}, {ROLE_POSITION, "Position"}});
  ASSERT_NE(r.info, nullptr);
  RespEngineApplyCondition(r.s, r.ports());
  EXPECT_EQ(r.s.roleChannel[ROLE_POSITION], 1);
  EXPECT_EQ(BRKITGetInfo(r.info, RESPINFO_POSLEVELCOUNT, 0), 3);
  EXPECT_EQ(BRKITGetInfo(r.info, RESPINFO_POSLEVELLOW, 2), 300);
  EXPECT_EQ(BRKITGetInfo(r.info, RESPINFO_POSLEVELHIGH, 1), 11);
  char text[64];
  BRKITGetTextInfo(r.info, RESPTEXT_POSLABEL, 1, text);
  EXPECT_STREQ(text, "row1");
  BRKITGetTextInfo(r.info, RESPTEXT_POSNAME, 4, text);
  EXPECT_STREQ(text, "Left");
  // Without a position channel the table is emptied.
  std::snprintf(r.s.roleLabel[ROLE_POSITION], kLabelSize, "none");
  RespEngineApplyCondition(r.s, r.ports());
  EXPECT_EQ(BRKITGetInfo(r.info, RESPINFO_POSLEVELCOUNT, 0), 0);
}

TEST(AirscanRealCore, ACalibratedBreathIsItsFilteredPeakToPeak) {
  Real r({Channel(SIGNAL_RESP, "Flow", 100)}, {{ROLE_FLOW, "Flow"}});
  r.s.cond.maxPhysiCalTime = 90;
  RespEngineApplyCondition(r.s, r.ports());
  Calibration cal(r.s, r.ports());
  cal.start();
  const std::vector<int16_t> x = Sine(100, 90, 0.25, 1000);
  bool done = false;
  for (int page = 0; page < 3; ++page) {
    cal.feed(0, x.data() + page * 3000, 3000);
    done = cal.pageDone();
  }
  EXPECT_TRUE(done);
  cal.finish();
  // The 0.15 Hz high-pass keeps 0.25 / sqrt(0.25^2 + 0.15^2) of a 0.25 Hz breath.
  const double kept = 0.25 / std::sqrt(0.25 * 0.25 + 0.15 * 0.15);
  EXPECT_NEAR(r.s.calBlock[ROLE_FLOW].level, 2000 * kept, 60);
  EXPECT_GE(r.s.calBlock[ROLE_FLOW].count, 18);
  EXPECT_EQ(r.s.respCalDone, 1);
}

TEST(AirscanRealCore, AnAlphaWaveGivesItsSpectrumFigures) {
  Real r({Channel(SIGNAL_EEG, "C3", 256)}, {{ROLE_EEG1, "C3"}});
  r.s.epochCount = 10;
  RespEngineApplyCondition(r.s, r.ports());
  Calibration(r.s, r.ports()).start();
  Engine e(r.s, r.ports());
  e.setup();
  e.rolePages();
  const std::vector<int16_t> x = Sine(256, 90, 10.0, 50);
  for (int page = 0; page < 3; ++page) {
    e.feed(0, x.data() + page * 30 * 256, 30 * 256);
    e.pageDone();
  }
  for (int second = 35; second < 85; second += 7) {
    const RespSecondRecord rec = r.s.secondBlock[size_t(second)];
    SCOPED_TRACE(testing::Message() << "second " << second);
    EXPECT_NEAR(+rec.fftFreq[0], 10.0, 0.2);
    EXPECT_NEAR(+rec.fftEdge[0], 10.4, 0.2);  // 90 % into the bin of 9.5-10.5 Hz
    EXPECT_NEAR(+rec.fftAlpha[0], 50 / std::sqrt(2.0), 4.0);
    EXPECT_LT(+rec.fftTheta[0], 5.0f);
    EXPECT_NEAR(+rec.alphaPP[0], 100, 15);
    EXPECT_LT(+rec.thetaMean[0], +rec.alphaMean[0]);
  }
}

uint64_t Hash(const void* data, size_t n) {
  uint64_t h = 1469598103934665603ull;
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// Every role over the real libraries, on a recording longer than its two scored epochs; the
// records must come out the same to the bit in both builds (the pinned value is this program's
// own output, which the Windows run must give too).
TEST(AirscanRealCore, EveryRoleGivesTheSameRecordsInEveryBuild) {
  Real r({Channel(SIGNAL_RESP, "Flow", 25), Channel(SIGNAL_RESP, "Thorax", 25), Channel(SIGNAL_EEG, "C3", 200),
          Channel(SIGNAL_EEG, "O2", 500), Channel(SIGNAL_EMG, "Chin", 200), Channel(SIGNAL_SAO2, "SpO2", 1),
          Channel(SIGNAL_POSITION, "Pos", 1), Channel(SIGNAL_ECG, "ECG", 250), Channel(SIGNAL_EMG, "Leg", 100)},
         {{ROLE_FLOW, "Flow"}, {ROLE_CHEST, "Thorax"}, {ROLE_ABDOMEN, "Thorax"}, {ROLE_EEG1, "C3"}, {ROLE_EEG2, "O2"},
          {ROLE_EMG, "Chin"}, {ROLE_SAO2, "SpO2"}, {ROLE_POSITION, "Pos"}, {ROLE_ECG, "ECG"}, {ROLE_LEGLEFT, "Leg"},
          {ROLE_LEGRIGHT, "Leg"}});
  r.s.epochCount = 2;
  r.s.sampleRate = 200;
  r.s.totalPoints = 150 * 200;
  RespEngineApplyCondition(r.s, r.ports());
  Calibration(r.s, r.ports()).start();
  Engine e(r.s, r.ports());
  e.setup();
  e.rolePages();
  ASSERT_EQ(r.s.secondCount, 151);
  r.s.legLevel1 = r.s.legLevel2 = 20;
  r.s.alphaLevel1 = r.s.alphaLevel2 = 30;
  r.s.emgLevel1 = r.s.emgLevel2 = 15;
  const int32_t rates[] = {25, 25, 200, 500, 200, 1, 1, 250, 100};
  uint32_t noise = 12345;
  for (int page = 0; page < 5; ++page) {
    for (int32_t ch = 0; ch < 9; ++ch) {
      std::vector<int16_t> x = Sine(rates[ch], 30, ch < 2 ? 0.3 : ch == 7 ? 1.2 : 9.5, ch == 5 ? 5 : 400);
      for (auto& v : x) {
        noise = noise * 1664525u + 1013904223u;
        v = int16_t(v + int32_t(noise >> 22) - 512 + (ch == 5 ? 95 : 0));
      }
      e.feed(ch, x.data(), int32_t(x.size()));
    }
    e.pageDone();
  }
  const uint64_t seconds = Hash(r.s.secondBlock.data(), r.s.secondBlock.size() * sizeof(RespSecondRecord));
  // The slices in the 28-byte layout they were pinned in (codes, two bases, then each side's
  // peak-to-peak value and mean as 32 bits), so that the value stays the measures' own.
  std::vector<uint8_t> wide;
  for (size_t i = 0; i < r.s.sliceBlock.size(); ++i) {
    const LegSliceRecord& k = r.s.sliceBlock[i];
    const int32_t fields[6] = {0, 0, k.leftPP, k.rightPP, k.leftMean, k.rightMean};
    const uint16_t codes[2] = {r.s.sliceCodes.Get(i, 0), r.s.sliceCodes.Get(i, 1)};
    const auto* c = reinterpret_cast<const uint8_t*>(codes);
    const auto* f = reinterpret_cast<const uint8_t*>(fields);
    wide.insert(wide.end(), c, c + sizeof codes);
    wide.insert(wide.end(), f, f + sizeof fields);
  }
  const uint64_t slices = Hash(wide.data(), wide.size());
  EXPECT_NE(+r.s.secondBlock[148].fftTotal[1], 0.0f);
  EXPECT_EQ(+r.s.secondBlock[149].fftTotal[1], 0.0f) << "its spectrum waits for a page that never comes";
  EXPECT_NE(+r.s.secondBlock[140].heartRate, 0);
  EXPECT_EQ(seconds, 0xea826ae62df7918aull) << std::hex << "0x" << seconds;
  EXPECT_EQ(slices, 0xbbb9e24e9ebdd7afull) << std::hex << "0x" << slices;
}

// Two desaturations whose nadirs lie `gap` seconds apart, handed to the real scoring record: it
// keeps one of two nadirs 20 s apart (the first, on equal falls) and both of two 30 s apart.
TEST(AirscanRealCore, CloseDesaturationsAreMergedByTheScoringRecord) {
  struct Case {
    int32_t gap, kept;
  };
  for (const Case c : {Case{20, 1}, Case{30, 2}}) {
    Real r({Channel(SIGNAL_SAO2, "SpO2", 1)}, {{ROLE_SAO2, "SpO2"}});
    RespEngineApplyCondition(r.s, r.ports());
    std::vector<int32_t> v = {97};
    for (auto [value, seconds] : std::vector<std::pair<int32_t, int32_t>>{
             {97, 30}, {90, 10}, {96, 5}, {90, c.gap - 5}, {96, 5}, {94, 2}, {94, 20}}) {
      const int32_t from = v.back();
      for (int32_t k = 1; k <= seconds; ++k) v.push_back(from + (value - from) * k / seconds);
    }
    r.s.secondBlock.assign(v.size(), RespSecondRecord{});
    for (size_t i = 0; i < v.size(); ++i) r.s.secondBlock[i].sao2Low = v[i];
    r.s.secondCount = r.s.secondCursor = int32_t(v.size());
    ASSERT_GT(BRKITCreateSaO2IndexData(r.info, 100, 30), 0);
    EXPECT_EQ(RespSaO2FeedEx(r.s, r.resp, 0), 2) << "two handed over, gap " << c.gap;
    EXPECT_EQ(BRKITGetSaO2IndexCount(r.info), c.kept) << "gap " << c.gap;
    int32_t recovery = 0, nadir = 0, high = 0, low = 0;
    ASSERT_EQ(BRKITGetSaO2Data(r.info, 0, &recovery, &nadir, &high, &low), 0);
    EXPECT_EQ(nadir, 40);
    EXPECT_EQ(high, 9600);
    EXPECT_EQ(low, 9000);
  }
}

// Apnoeas of 9, 10 and 30 s written by the apnoea pass and listed by the scoring record with
// its minimum of 10 s: the 10-s apnoea is listed 10 s long, as the pass measured it.
TEST(AirscanRealCore, AnApnoeaOfTheMinimumDurationIsListedWhole) {
  // A settings file that is not there: the record's factory values (200-ms points, events up
  // to 120 s).
  HRESPINFO info = BRKITCreateInfo(nullptr, "no-such-settings.INI");
  ASSERT_NE(info, nullptr);
  const int32_t seconds = 900;
  BRKITSetInfo(info, RESPINFO_APNEATIME, 0, 10);
  BRKITSetInfo(info, RESPINFO_HYPOTIME, 0, 10);
  BRKITSetInfo(info, RESPINFO_EPOCHTIME, 0, 30);
  ASSERT_TRUE(BRKITCreateRespBuffer(info, seconds / 30));
  ASSERT_GT(BRKITCreateRespIndexData(info, 0), 0);
  RespEngineState s;
  s.secondBlock.assign(size_t(seconds), RespSecondRecord{});
  for (int32_t i = 0; i < seconds; ++i) {
    const bool still = (i >= 200 && i < 209) || (i >= 400 && i < 410) || (i >= 600 && i < 630);
    s.secondBlock[size_t(i)].flowMin = still ? 0 : -500;
    s.secondBlock[size_t(i)].flowMax = still ? 0 : 500;
  }
  s.cond.apneaLevel = s.cond.apneaRecoverLevel = 10;
  s.cond.hypopneaDuration = 10;
  s.cond.hypopneaRecoverLevel = s.cond.hypopneaLevel;
  s.cond.respMAvgTime = 1;  // the records as they are
  RespCalBlock cal;
  cal.level = 1000;
  BreathKitRecord resp{info};
  RespDetectApneas(s, resp, 1, cal, 25);
  EXPECT_EQ(BRKITCalculateRespIndex(info, 0, -1, nullptr, 0, 0, 0, 0, 0, 0, 0), 2);
  int32_t start = 0, duration = 0, extra = 0;
  EXPECT_EQ(BRKITGetRespIndexData(info, 0, &start, &duration, &extra) & 0xF00, 0x200);
  EXPECT_EQ(start, 400 * 5);
  EXPECT_EQ(duration, 10 * 5) << "points of 200 ms";
  EXPECT_EQ(BRKITGetRespIndexData(info, 1, &start, &duration, &extra) & 0xF00, 0x200);
  EXPECT_EQ(start, 600 * 5);
  EXPECT_EQ(duration, 30 * 5);
  BRKITDeleteInfo(info);
}

}  // namespace

// ---- the trend traces --------------------------------------------------------------------------

// One trace bound to its channel as the plug-in pushes it: kind, point time, reduction and the
// channel's calibration.
void Trace(HRESPINFO info, int32_t slot, int32_t kind, int32_t divTime, int32_t analysis, int32_t channel,
           const RespAnalyChannel& c) {
  const int32_t items[][2] = {{RESPTREND_MODE, kind},         {RESPTREND_DIVTIME, divTime},
                              {RESPTREND_ANALYTYPE, analysis}, {RESPTREND_CHANNEL, channel},
                              {RESPTREND_WAVERATE, c.rate},    {RESPTREND_PHYSSPAN, c.calEU},
                              {RESPTREND_DIGSPAN, c.calVU},    {RESPTREND_PHYSMIN, c.offsetCal},
                              {RESPTREND_DIGMIN, c.offsetAD},  {RESPTREND_SAMPLERATE, c.rate}};
  for (const auto& it : items) ASSERT_EQ(BRKITSetTrendInfo(info, it[0], slot, 0, it[1]), 1);
}

// The points of a slot as the record holds them.
std::vector<int16_t> Points(HRESPINFO info, int32_t slot) {
  const RespTrendSlot& t = reinterpret_cast<RESPINFO*>(info)->slots[slot];
  std::vector<int16_t> out(size_t(std::max(t.pointsInUse, 0)));
  if (!t.data || out.empty()) return out;
  const auto* p = static_cast<const int16_t*>(plat::MovableLock(t.data));
  std::memcpy(out.data(), p, out.size() * 2);
  plat::MovableUnlock(t.data);
  return out;
}

// A synthetic night of ten epochs fed page by page: SpO2 at 96.0 % with two desaturations
// (nadirs 88.0 % in epoch 3 and 84.5 % in epoch 6), the ECG beating at 72 a minute, the body
// position turning at 150 s, and a chin EMG whose amplitude halves in epochs 5 to 9. The points
// the scoring record makes from the engine's pages follow it: each epoch's SpO2 minimum is its
// nadir, the per-second mean the level, the heart rate 72, the position the sensor's value and
// each epoch's EMG peak-to-peak twice its amplitude.
TEST(AirscanRealCore, TheTrendTracesFollowASyntheticNight) {
  const RespAnalyChannel spo2 = Channel(SIGNAL_SAO2, "SpO2", 10, 100, 1000);  // 0.1 % a step
  const RespAnalyChannel pos = Channel(SIGNAL_POSITION, "Position", 1, 1, 1);
  const RespAnalyChannel ecg = Channel(SIGNAL_ECG, "ECG", 250, 1000, 1000);
  const RespAnalyChannel emg = Channel(SIGNAL_EMG, "Chin EMG", 200, 100, 1000);
  Real r({spo2, pos, ecg, emg}, {{ROLE_SAO2, "SpO2"}, {ROLE_POSITION, "Position"}});
  r.s.cond.respEventEnable = r.s.cond.arousalEventEnable = r.s.cond.legEventEnable = 0;
  constexpr int32_t kEpochs = 10, kSeconds = kEpochs * 30;
  r.s.epochCount = kEpochs;
  r.s.sampleRate = 250;
  r.s.totalPoints = kSeconds * 250;
  BRKITSetInfo(r.info, RESPINFO_SAO2LIMITLEVEL, 0, 30);
  enum { MIN_EPOCH, MEAN_SECOND, POSITION, HEART, EMG_EPOCH, SLOTS };
  Trace(r.info, MIN_EPOCH, RESPTRACE_SAO2, 30000, 4, 0, spo2);
  Trace(r.info, MEAN_SECOND, RESPTRACE_SAO2, 1000, 1, 0, spo2);
  Trace(r.info, POSITION, RESPTRACE_POSITION, 1000, 1, 1, pos);
  Trace(r.info, HEART, RESPTRACE_HR, 1000, 0, 2, ecg);
  Trace(r.info, EMG_EPOCH, RESPTRACE_BIOSIGNAL, 30000, 6, 3, emg);
  BRKITSetTrendInfo(r.info, RESPTREND_SLOTCOUNT, 0, 0, SLOTS);
  r.s.traces[MIN_EPOCH] = {RESPTRACE_SAO2, 0};
  r.s.traces[MEAN_SECOND] = {RESPTRACE_SAO2, 0};
  r.s.traces[POSITION] = {RESPTRACE_POSITION, 1};
  r.s.traces[HEART] = {RESPTRACE_HR, 2};
  r.s.traces[EMG_EPOCH] = {RESPTRACE_BIOSIGNAL, 3};
  r.s.traceCount = SLOTS;
  RespEngineApplyCondition(r.s, r.ports());
  Engine e(r.s, r.ports());
  r.s.runMode = RUN_ANALYSIS;
  e.setup();
  e.rolePages();
  ASSERT_GT(BRKITCreateTrendBuffer(r.info, kSeconds), 0);

  // SpO2 in 0.1 %: 960, down over 15 s to the nadir, back over 10 s.
  struct Dip {
    int32_t nadirSecond, nadir;
  } dips[] = {{105, 880}, {195, 845}};
  std::vector<int16_t> sat(size_t(kSeconds) * 10, 960);
  for (const Dip& d : dips)
    for (int32_t j = (d.nadirSecond - 15) * 10; j < (d.nadirSecond + 10) * 10; ++j) {
      const int32_t t = j - d.nadirSecond * 10;
      sat[size_t(j)] = int16_t(t <= 0 ? d.nadir + (960 - d.nadir) * -t / 150 : d.nadir + (960 - d.nadir) * t / 100);
    }
  std::vector<int16_t> heart(size_t(kSeconds) * 250, 0);
  for (size_t j = 0; j < heart.size(); ++j) {
    const int32_t phase = int32_t(j % 208);  // 250 Hz x 60 / 72 beats
    heart[j] = int16_t(phase < 10 ? 800 * (5 - std::abs(phase - 5)) / 5 : 0);
  }
  const std::vector<int16_t> chin = Sine(200, kSeconds, 50, 300);  // samples at the peaks
  for (int32_t page = 0; page < kEpochs; ++page) {
    const int32_t first = page * 30;
    e.feed(0, sat.data() + first * 10, 300);
    const std::vector<int16_t> side(30, int16_t(first < 150 ? 4 : 2));
    e.feed(1, side.data(), 30);
    e.feed(2, heart.data() + size_t(first) * 250, 30 * 250);
    std::vector<int16_t> emgPage(chin.begin() + first * 200, chin.begin() + (first + 30) * 200);
    if (page >= 5)
      for (int16_t& v : emgPage) v = int16_t(v / 2);
    e.feed(3, emgPage.data(), int32_t(emgPage.size()));
    e.pageDone();
  }

  const std::vector<int16_t> minimum = Points(r.info, MIN_EPOCH), mean = Points(r.info, MEAN_SECOND),
                             side = Points(r.info, POSITION), rate = Points(r.info, HEART),
                             chinPP = Points(r.info, EMG_EPOCH);
  ASSERT_EQ(minimum.size(), size_t(kEpochs));
  ASSERT_EQ(mean.size(), size_t(kSeconds));
  ASSERT_EQ(rate.size(), size_t(kSeconds));
  for (int32_t epoch = 0; epoch < kEpochs; ++epoch) {
    int32_t want = 960;
    for (const Dip& d : dips)
      if (d.nadirSecond / 30 == epoch) want = d.nadir;
    EXPECT_NEAR(minimum[size_t(epoch)], want, 1) << "the SpO2 minimum of epoch " << epoch;
    EXPECT_NEAR(chinPP[size_t(epoch)], epoch < 5 ? 600 : 300, 6) << "the EMG peak-to-peak of epoch " << epoch;
  }
  EXPECT_EQ(mean[10], 960);
  int32_t nadirSum = 0;
  for (int32_t j = 1050; j < 1060; ++j) nadirSum += sat[size_t(j)];
  EXPECT_EQ(mean[105], nadirSum / 10) << "the mean of the nadir's second";
  EXPECT_EQ(side[149], 4);
  EXPECT_EQ(side[150], 2);
  for (int32_t second = 10; second < kSeconds; second += 29)
    EXPECT_NEAR(rate[size_t(second)], 7200, 100) << "the heart rate at " << second << " s";
  e.release();
}
