// The trend condition: a file round trip through [GRAPHINFO] (quotes stripped, DivTime modulo
// 65536, the default labels), the bounds a condition file cannot get past (UseTrend, Mode, the
// text fields), the factory condition files, the push into BREATHKIT's slots and the fetch back
// (the fixed respiration and PLM graphs follow the last such trace's axis), and the SaO2 and
// position traces taking the recording's channels.
#include "plugins/airscan/trends/trendconds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "include/breathkit.h"
#include "platform/inifile.h"

namespace airscan_plug {
namespace {

namespace fs = std::filesystem;

struct Scratch {
  std::string path;
  explicit Scratch(const char* name) {
    path = (fs::temp_directory_path() /
            (std::string("airscan-trend-") + name + "-" +
             std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".INF"))
               .string();
    fs::remove(path);
  }
  ~Scratch() { fs::remove(path); }
  void Write(const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }
};

std::unique_ptr<RespAnalyInfo> Record() { return std::make_unique<RespAnalyInfo>(); }

TEST(TrendCondition, MissingFileGivesTheDefaults) {
  auto r = Record();
  TrendConditionRead(r->trend, "/nonexistent/NRESPTRD1.INF");
  EXPECT_EQ(r->trend.useTrend, 6);
  EXPECT_STREQ(r->trend.trendTitle, "");
  for (int i = 0; i < kTraces; ++i) {
    const RespTrendTrace& t = r->trend.traces[i];
    EXPECT_EQ(t.mode, 0);
    EXPECT_EQ(t.divTime, 1000);
    EXPECT_EQ(t.maxScale, 40);
    EXPECT_EQ(t.minScale, 0);
    EXPECT_EQ(std::string(t.label), "Label" + std::to_string(i + 1));
  }
  EXPECT_STREQ(r->trend.traces[2].label, "Label3");
}

TEST(TrendCondition, RoundTripKeepsEveryFieldOfAllEighteenTraces) {
  Scratch f("round");
  auto a = Record();
  a->trend.useTrend = 9;
  std::strcpy(a->trend.trendTitle, "Night \x93\xfa SaO2");
  for (int i = 0; i < kTraces; ++i) {
    RespTrendTrace& t = a->trend.traces[i];
    t.mode = int16_t(i % 11);
    t.divTime = 500 * (i + 1);
    t.analyType = i % 7;
    t.selSignal = 4 + i;
    std::snprintf(t.selLabel, sizeof t.selLabel, "CH %d", i);
    std::snprintf(t.label, sizeof t.label, "Trace \"%d\"", i);
    t.minScale = -100 * i;
    t.maxScale = 100 + i;
    t.lowLimit = -i;
    t.hiLimit = i * 3;
    t.bioColor = i % 4;
  }
  ASSERT_TRUE(TrendConditionWrite(a->trend, f.path.c_str()));
  auto b = Record();
  TrendConditionRead(b->trend, f.path.c_str());
  EXPECT_EQ(b->trend.useTrend, 9);
  EXPECT_STREQ(b->trend.trendTitle, a->trend.trendTitle);
  for (int i = 0; i < kTraces; ++i) {
    const RespTrendTrace &x = a->trend.traces[i], &y = b->trend.traces[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(y.mode, x.mode);
    EXPECT_EQ(y.divTime, x.divTime);
    EXPECT_EQ(y.analyType, x.analyType);
    EXPECT_EQ(y.selSignal, x.selSignal);
    EXPECT_STREQ(y.selLabel, x.selLabel);
    EXPECT_STREQ(y.label, x.label);
    EXPECT_EQ(y.minScale, x.minScale);
    EXPECT_EQ(y.maxScale, x.maxScale);
    EXPECT_EQ(y.lowLimit, x.lowLimit);
    EXPECT_EQ(y.hiLimit, x.hiLimit);
    EXPECT_EQ(y.bioColor, x.bioColor);
  }
  // The texts are written inside quotes, the numbers bare, in the order of the keys.
  std::ifstream in(f.path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("TrendTitle=\"Night"), std::string::npos);
  EXPECT_NE(text.find("SelLabel1=\"CH 0\""), std::string::npos);
  const size_t mode1 = text.find("Mode1="), div1 = text.find("DivTime1="), anal1 = text.find("AnalyType1="),
               sel1 = text.find("SelSignal1="), lab1 = text.find("Label1="), min1 = text.find("MinScale1="),
               col1 = text.find("BioColor1="), mode18 = text.find("Mode18=");
  EXPECT_LT(text.find("UseTrend=9"), text.find("TrendTitle="));
  EXPECT_LT(mode1, div1);
  EXPECT_LT(div1, anal1);
  EXPECT_LT(anal1, sel1);
  EXPECT_LT(sel1, lab1);
  EXPECT_LT(lab1, min1);
  EXPECT_LT(min1, col1);
  EXPECT_LT(col1, mode18);
}

TEST(TrendCondition, ValuesAFileCannotGetPast) {
  struct Case {
    const char* lines;
    int used, mode, divTime;
  } cases[] = {
      {"UseTrend=40\r\nMode1=3\r\nDivTime1=70000\r\n", 16, 3, 70000 % 65536},
      {"UseTrend=-3\r\nMode1=11\r\nDivTime1=65536\r\n", 0, 0, 0},
      {"UseTrend=16\r\nMode1=-1\r\nDivTime1=\"2000\"\r\n", 16, 0, 2000},
      {"UseTrend=0\r\nMode1=10\r\nDivTime1=1000\r\n", 0, 10, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Scratch f("bounds");
    f.Write(std::string("[GRAPHINFO]\r\n") + c.lines);
    auto r = Record();
    TrendConditionRead(r->trend, f.path.c_str());
    EXPECT_EQ(r->trend.useTrend, c.used);
    EXPECT_EQ(r->trend.traces[0].mode, c.mode);
    EXPECT_EQ(r->trend.traces[0].divTime, c.divTime);
  }
}

TEST(TrendCondition, TextsAreCutToTheirFields) {
  Scratch f("texts");
  const std::string title(80, 'T'), sel(50, 'S'), label(100, 'L');
  // A two-byte character across the label's last byte is dropped whole.
  const std::string label2 = std::string(62, 'x') + "\x93\xfa" + "zz";
  f.Write("[GRAPHINFO]\r\nTrendTitle=\"" + title + "\"\r\nSelLabel1=" + sel + "\r\nLabel1=\"" + label +
          "\"\r\nLabel2=" + label2 + "\r\n");
  auto r = Record();
  TrendConditionRead(r->trend, f.path.c_str());
  EXPECT_EQ(std::string(r->trend.trendTitle), std::string(kTrendTitleChars, 'T'));
  EXPECT_EQ(std::string(r->trend.traces[0].selLabel), std::string(kLabelSize - 1, 'S'));
  EXPECT_EQ(std::string(r->trend.traces[0].label), std::string(kTitleSize - 1, 'L'));
  EXPECT_EQ(std::string(r->trend.traces[1].label), std::string(62, 'x'));
  char shown[80];
  TrendConditionTitle(f.path.c_str(), shown, sizeof shown);
  EXPECT_EQ(std::string(shown), std::string(kTrendTitleChars, 'T'));
}

TEST(TrendCondition, FactoryConditionFilesHaveTitlesAndUsableTraces) {
  for (int n = 1; n <= 2; ++n) {
    const std::string path = std::string(AIRSCAN_FACTORY_COND) + "/NRESPTRD" + std::to_string(n) + ".INF";
    SCOPED_TRACE(path);
    ASSERT_TRUE(fs::exists(path));
    char title[64];
    TrendConditionTitle(path.c_str(), title, sizeof title);
    EXPECT_STRNE(title, "");
    auto r = Record();
    TrendConditionRead(r->trend, path.c_str());
    EXPECT_GE(r->trend.useTrend, 1);
    for (int i = 0; i < r->trend.useTrend; ++i) {
      const RespTrendTrace& t = r->trend.traces[i];
      EXPECT_NE(t.mode, TRACE_NOTUSED) << i;
      EXPECT_LT(t.minScale, t.maxScale) << i;
    }
  }
}

TEST(TrendCondition, ConditionFilePathsInTheProgramFolder) {
  auto r = Record();
  char out[300];
  EXPECT_FALSE(TrendConditionPath(*r, 1, out, sizeof out));  // no program folder yet
  std::strcpy(r->programFolder, "C:\\SOMNARA\\");
  ASSERT_TRUE(TrendConditionPath(*r, 8, out, sizeof out));
  EXPECT_STREQ(out, "C:\\SOMNARA\\COND\\NRESPTRD8.INF");
  EXPECT_FALSE(TrendConditionPath(*r, 0, out, sizeof out));
  EXPECT_FALSE(TrendConditionPath(*r, 9, out, sizeof out));
  EXPECT_FALSE(TrendConditionPath(*r, 1, out, 10));
}

TEST(TrendCondition, AutoChannelsTakeTheFirstChannelOfTheirType) {
  auto r = Record();
  r->trend.useTrend = 4;
  r->trend.traces[0].mode = TRACE_SAO2;
  r->trend.traces[1].mode = TRACE_POSITION;
  r->trend.traces[2].mode = TRACE_SAO2;
  r->trend.traces[3].mode = TRACE_HR;
  r->trend.traces[3].selSignal = 7;
  r->trend.traces[4].mode = TRACE_SAO2;  // not used: left alone
  r->engine.channelCount = 3;
  r->engine.channels[0].signalType = 7, std::strcpy(r->engine.channels[0].label, "ECG");
  r->engine.channels[1].signalType = 11, std::strcpy(r->engine.channels[1].label, "SpO2 A");
  r->engine.channels[2].signalType = 11, std::strcpy(r->engine.channels[2].label, "SpO2 B");
  RespTrendAutoChannels(*r);
  EXPECT_EQ(r->trend.traces[0].selSignal, 11);
  EXPECT_STREQ(r->trend.traces[0].selLabel, "SpO2 A");
  EXPECT_STREQ(r->trend.traces[2].selLabel, "SpO2 A");
  EXPECT_EQ(r->trend.traces[1].selSignal, 15);  // no position channel: the type, no label
  EXPECT_STREQ(r->trend.traces[1].selLabel, "");
  EXPECT_EQ(r->trend.traces[3].selSignal, 7);
  EXPECT_EQ(r->trend.traces[4].selSignal, 0);
}

TEST(TrendCondition, PushThenFetchGivesTheConditionBackAndTheFixedGraphsTheirAxes) {
  HRESPINFO info = BRKITCreateInfo(nullptr, nullptr);
  ASSERT_NE(info, nullptr);
  auto a = Record();
  a->trend.useTrend = 5;
  std::strcpy(a->trend.trendTitle, "Pushed");
  const int16_t modes[] = {TRACE_RESPIRATION, TRACE_PLMS, TRACE_SAO2, TRACE_RESPIRATION, TRACE_PLMS};
  for (int i = 0; i < 5; ++i) {
    RespTrendTrace& t = a->trend.traces[i];
    t.mode = modes[i];
    t.maxScale = 10 * (i + 1);
    t.minScale = -5;
    t.lowLimit = -20, t.hiLimit = 30;
    std::snprintf(t.label, sizeof t.label, "T%d", i);
    std::snprintf(t.selLabel, sizeof t.selLabel, "C%d", i);
  }
  RespTrendPushTraces(*a, info);
  EXPECT_EQ(BRKITGetTrendInfo(info, RESPTREND_CHANNEL, 0, 0), -1);
  auto b = Record();
  RespTrendFetchCondition(*b, info);
  EXPECT_EQ(b->trend.useTrend, 5);
  EXPECT_STREQ(b->trend.trendTitle, "Pushed");
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(b->trend.traces[i].mode, modes[i]);
    EXPECT_EQ(b->trend.traces[i].maxScale, 10 * (i + 1));
    EXPECT_EQ(b->trend.traces[i].minScale, -5);
    EXPECT_EQ(b->trend.traces[i].lowLimit, -20);
    EXPECT_STREQ(b->trend.traces[i].label, a->trend.traces[i].label);
    EXPECT_STREQ(b->trend.traces[i].selLabel, a->trend.traces[i].selLabel);
  }
  // The last respiration trace (4th, max 40) and the last PLM trace (5th, max 50).
  EXPECT_EQ(BRKITGetTrendInfo(info, RESPTREND_MAXSCALE, RESPTREND_RESPSLOT, 0), 40);
  EXPECT_EQ(BRKITGetTrendInfo(info, RESPTREND_MAXSCALE, RESPTREND_PLMSSLOT, 0), 50);
  BRKITDeleteInfo(info);
}

TEST(TrendCondition, ReadConditionPushesTheFileIntoTheSlots) {
  Scratch f("push");
  f.Write("[GRAPHINFO]\r\nUseTrend=2\r\nTrendTitle=\"From file\"\r\nMode2=4\r\nLabel2=\"SaO2\"\r\nMaxScale2=100\r\n");
  HRESPINFO info = BRKITCreateInfo(nullptr, nullptr);
  ASSERT_NE(info, nullptr);
  auto r = Record();
  RespTrendReadCondition(*r, info, f.path.c_str());
  EXPECT_EQ(BRKITGetTrendInfo(info, RESPTREND_SLOTCOUNT, 0, 0), 2);
  EXPECT_EQ(BRKITGetTrendInfo(info, RESPTREND_MODE, 1, 0), TRACE_SAO2);
  EXPECT_EQ(BRKITGetTrendInfo(info, RESPTREND_MAXSCALE, 1, 0), 100);
  EXPECT_EQ(BRKITGetTrendInfo(info, RESPTREND_FFTPOINT, 1, 0), 512);
  char text[80] = {};
  BRKITGetTrendTextInfo(info, RESPTRENDTEXT_LABEL, 1, 0, text);
  EXPECT_STREQ(text, "SaO2");
  BRKITGetTextInfo(info, RESPTEXT_TRENDTITLE, 0, text);
  EXPECT_STREQ(text, "From file");
  BRKITDeleteInfo(info);
}

// The factory condition of RESPLOG.INI bound to a recording's channels as the run's start
// binds it: each trace finds its channel by type and label (SaO2 and position by type), a Resp
// Correlate trace gets the chest and the abdomen channel, so its slot has both partners and
// makes points; the engine is handed the same kinds and channels, the trace count, the
// spectrum switch and the epoch offset.
TEST(TrendCondition, TheFactoryTracesAreBoundToTheRecordingAndHandedToTheEngine) {
  auto r = Record();
  TrendConditionRead(r->trend, (std::string(AIRSCAN_FACTORY_COND) + "/RESPLOG.INI").c_str());
  ASSERT_EQ(r->trend.useTrend, 10);
  airscan::RespEngineState& s = r->engine;
  const struct {
    uint16_t type;
    const char* label;
    int32_t rate;
    const char* unit;
  } table[] = {{4, "C3-A2", 200, "uV"}, {6, "Chin EMG", 200, "uV"}, {7, "ECG", 200, "mV"}, {8, "Flow", 50, "%"},
               {8, "Thorax", 50, "mV"}, {8, "Abdomen", 50, "mV"}, {11, "SpO2", 10, "%"}, {15, "Position", 10, ""}};
  s.channelCount = 8;
  for (int c = 0; c < 8; ++c) {
    s.channels[size_t(c)].signalType = table[c].type, s.channels[size_t(c)].rate = table[c].rate;
    s.channels[size_t(c)].calEU = 100, s.channels[size_t(c)].calVU = 1000;
    std::snprintf(s.channels[size_t(c)].label, sizeof s.channels[0].label, "%s", table[c].label);
    std::snprintf(s.channels[size_t(c)].unit, sizeof s.channels[0].unit, "%s", table[c].unit);
  }
  s.roleChannel[airscan::ROLE_CHEST] = 4, s.roleChannel[airscan::ROLE_ABDOMEN] = 5;
  r->dsaSetupEnable = 1, r->epochOffset = 30;
  RespTrendAutoChannels(*r);
  HRESPINFO info = BRKITCreateInfo(nullptr, nullptr);
  ASSERT_NE(info, nullptr);
  RespTrendBindTraces(*r, info, false);
  RespTrendEngineTraces(*r);
  // Hypnogram, respiration, SaO2, position, HR, PLMs, chin EMG, flow, effort, EEG spectrum.
  const int32_t kinds[10] = {2, 3, 4, 5, 8, 6, 1, 1, 7, 9}, channels[10] = {-1, -1, 6, 7, 2, -1, 1, 3, 4, 0};
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(BRKITGetTrendInfo(info, RESPTREND_MODE, k, 0), kinds[k]) << k;
    EXPECT_EQ(int32_t(int16_t(BRKITGetTrendInfo(info, RESPTREND_CHANNEL, k, 0))), channels[k]) << k;
    EXPECT_EQ(s.traces[size_t(k)].kind, kinds[k]) << k;
    EXPECT_EQ(s.traces[size_t(k)].channel, channels[k]) << k;
  }
  // Each bound slot carries its channel's unit, which its graph names; an unbound one none.
  const char* units[10] = {"", "", "%", "", "mV", "", "uV", "%", "mV", "uV"};
  for (int k = 0; k < 10; ++k) {
    char unit[64] = {};
    BRKITGetTrendTextInfo(info, RESPTRENDTEXT_SOURCETEXT1, k, 0, unit);
    EXPECT_STREQ(unit, units[k]) << k;
  }
  EXPECT_EQ(BRKITGetTrendInfo(info, RESPTREND_CHANNEL, 8, 1), 4);
  EXPECT_EQ(BRKITGetTrendInfo(info, RESPTREND_CHANNEL, 8, 2), 5) << "the abdomen partner";
  EXPECT_EQ(s.traces[8].effort[0], 4);
  EXPECT_EQ(s.traces[8].effort[1], 5);
  EXPECT_EQ(s.traceCount, 10);
  EXPECT_EQ(s.dsaTrend, 1);
  EXPECT_EQ(s.trendEpochOffset, 30);
  // The effort slot makes a point a second from a page of both partners.
  ASSERT_GT(BRKITCreateTrendBuffer(info, 60), 0);
  std::vector<int16_t> chest(30 * 50), belly(30 * 50);
  for (size_t j = 0; j < chest.size(); ++j) {
    chest[j] = int16_t(j % 200 < 100 ? 400 : -400);
    belly[j] = int16_t(j % 200 < 100 ? 300 : -300);
  }
  EXPECT_GT(BRKITSetTrendRespEffortData(info, 8, 0, chest.data(), int32_t(chest.size())), 0);
  EXPECT_GT(BRKITSetTrendRespEffortData(info, 8, 1, belly.data(), int32_t(belly.size())), 0);
  EXPECT_EQ(BRKITMakeTrendDivDataEx(info, 8, 0), 1);
  EXPECT_EQ(BRKITGetTrendInfo(info, RESPTREND_SLOTCOUNT, 0, 0), 10);
  BRKITDeleteTrendBuffer(info);
  BRKITDeleteInfo(info);
}

}  // namespace
}  // namespace airscan_plug
