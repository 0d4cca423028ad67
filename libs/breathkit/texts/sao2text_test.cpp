// The desaturation trend output text as the plug-in saves it: header, column line and rows of
// SpO2, heart rate and stage, from a real SLEEPCHART hypnogram.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "libs/breathkit/record/breathkit_fixtures.h"
#include "platform/movable.h"

using namespace breathkit_test;

namespace {

// A hypnogram of 30-s epochs with the given stages, its sleep report computed.
class Stages {
 public:
  explicit Stages(const std::vector<int32_t>& stages) : h_(NSLEEPCHARTCreateInfo(nullptr, HypnogramSettings())) {
    NSLEEPCHARTSetInfo(h_, HYPINFO_EPOCHTIME, 0, 30);
    NSLEEPCHARTCreateStageBuffer(h_, int32_t(stages.size()));
    for (size_t e = 0; e < stages.size(); ++e) NSLEEPCHARTSetStageInfo(h_, int32_t(e), stages[e], 0, 0);
    NSLEEPCHARTCalculateSleepReport(h_, 0);
  }
  ~Stages() { NSLEEPCHARTDeleteInfo(h_); }
  Stages(const Stages&) = delete;
  Stages& operator=(const Stages&) = delete;
  operator HHYPINFO() const { return h_; }

 private:
  HHYPINFO h_;
};

// A trend slot with its points; SaO2 points are tenths of a per cent (physical span 100 over
// a digital span of 1000).
struct SlotPoints {
  int slot, kind;
  int32_t divTime;
  std::vector<int16_t> points;
};

// The slots defined, their buffers made for `seconds` and their points filled in.
void PointsSlots(const Record& r, const std::vector<SlotPoints>& slots, int32_t seconds = 3600) {
  for (const SlotPoints& d : slots) {
    BRKITSetTrendInfo(r, RESPTREND_MODE, d.slot, 0, d.kind);
    BRKITSetTrendInfo(r, RESPTREND_CHANNEL, d.slot, 0, d.slot);
    BRKITSetTrendInfo(r, RESPTREND_DIVTIME, d.slot, 0, d.divTime);
    BRKITSetTrendInfo(r, RESPTREND_PHYSSPAN, d.slot, 0, 100);
    BRKITSetTrendInfo(r, RESPTREND_DIGSPAN, d.slot, 0, 1000);
  }
  BRKITCreateTrendBuffer(r, seconds);
  for (const SlotPoints& d : slots) {
    RespTrendSlot& s = r.fields().slots[d.slot];
    ASSERT_NE(s.data, nullptr);
    ASSERT_LE(int32_t(d.points.size()), s.capacity);
    plat::MovableLockGuard<int16_t> p(s.data);
    if (!d.points.empty()) std::memcpy(p.get(), d.points.data(), d.points.size() * 2);
    s.pointsInUse = int32_t(d.points.size());
  }
}
void PointsSlot(const Record& r, int slot, int kind, int32_t divTime, const std::vector<int16_t>& points,
                int32_t seconds = 3600) {
  PointsSlots(r, {{slot, kind, divTime, points}}, seconds);
}

void Start(const Record& r, int hour, int minute, int second) {
  const int32_t parts[6] = {2026, 12, 17, hour, minute, second};
  for (int i = 0; i < 6; ++i) BRKITSetInfo(r, RESPINFO_STARTTIME, i, parts[i]);
}

// The text of the block, which is freed; the block's size beside it.
std::string TextOf(HRESPBLOCK block, size_t* size = nullptr) {
  if (size) *size = plat::MovableSize(block);
  std::string text;
  if (plat::MovableLockGuard<const char> p(block); p) text = p.get();
  plat::MovableFree(block);
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) lines.push_back(text.substr(at, end - at));
  EXPECT_EQ(at, text.size()) << "every line ends with CR LF";
  return lines;
}

// A record over a hypnogram of 4 epochs: W, S1REM, S2, not scored.
struct Night {
  Stages stages{{HYPSTAGE_WAKE, HYPSTAGE_S1REM, HYPSTAGE_S2, HYPSTAGE_NONE}};
  DefaultRecord r;
  Night() {
    BRKITSetInfo(r, RESPINFO_EPOCHTIME, 0, 30);
    BRKITSetStageTrendHandle(r, stages);
    BRKITSetOnsetTimeInfo(r, stages);
    Start(r, 22, 0, 0);
  }
};

}  // namespace

TEST(SaO2Text, TheWholeTextOfAShortNight) {
  Night n;
  NSLEEPCHARTSetPatientText(n.stages, 11, "P-0001");
  NSLEEPCHARTSetPatientText(n.stages, 13, "Doe");
  PointsSlots(n.r, {{0, RESPTRACE_SAO2, 1000, {950, 961, 874}}, {1, RESPTRACE_HR, 1000, {6000, 6150, 0}}});
  const std::string text = TextOf(BRKITCreateSaO2AnalyText(n.r, 1, 0, 0, 1));
  const std::string expected =
      "Brevane Trend Graph Output\r\nDate,2026/12/17\r\nTime,22:00:00\r\nID,P-0001\r\nNAME1,Doe\r\nNAME2,\r\n"
      "SEX,\r\nAGE,\r\nBIRTH,\r\nHEIGHT,\r\nWEIGHT,\r\nATTACH,\r\nREQUESTDOCTOR,\r\nTECHNICIAN,\r\n"
      "READERDOCTOR,\r\nMEDICINE,\r\nCOMMENT1,\r\nCOMMENT2,\r\nCOMMENT3,\r\nCOMMENT4,\r\nCOMMENT5,\r\n\r\n"
      "Onset Time," + std::to_string(BRKITGetInfo(n.r, RESPINFO_ONSETSECOND, 0)) + "\r\nOffset Time," +
      std::to_string(n.r.fields().sleepEndSecond) + "\r\n\r\n"
      "Epoch,Time,Stage,SpO2,HR\r\n"
      "1,22:00:00,W,95.00,60.00\r\n2,22:00:01,W,96.10,61.50\r\n3,22:00:02,W,87.40, 0.00\r\n";
  EXPECT_EQ(text, expected);
}

TEST(SaO2Text, TheColumnLineBySeparatorAndColumns) {
  struct Case {
    int32_t stage, separator, hr;
    const char* line;
  } cases[] = {
      {1, 1, 1, "Epoch Time Stage SpO2 HR"}, {1, 2, 1, "Epoch\tTime\tStage\tSpO2\tHR"},
      {0, 0, -1, "Epoch,Time,SpO2"},        {5, 7, 19, "Epoch,Time,Stage,SpO2"},  // 19: no HR slot
      {0, 0, 1, "Epoch,Time,SpO2,HR"},
  };
  for (const Case& c : cases) {
    Night n;
    PointsSlot(n.r, 0, RESPTRACE_SAO2, 1000, {});
    const std::vector<std::string> lines = Lines(TextOf(BRKITCreateSaO2AnalyText(n.r, c.stage, c.separator, 0, c.hr)));
    ASSERT_EQ(lines.size(), 26u);  // a slot without points: the header and the column line
    EXPECT_EQ(lines.back(), c.line);
  }
}

// Rows by the second of each point: epoch 1 is Stage1REM, epoch 3 not scored, and the seconds
// past the hypnogram read no stage either.
TEST(SaO2Text, StagesOfTheRows) {
  Night n;
  std::vector<int16_t> points(6, 950);
  PointsSlot(n.r, 0, RESPTRACE_SAO2, 30000, points);
  const std::vector<std::string> lines = Lines(TextOf(BRKITCreateSaO2AnalyText(n.r, 1, 0, 0, -1)));
  ASSERT_EQ(lines.size(), 32u);
  EXPECT_EQ(lines[26], "1,22:00:00,W,95.00");
  EXPECT_EQ(lines[27], "2,22:00:30,1R,95.00");
  EXPECT_EQ(lines[28], "3,22:01:00,2,95.00");
  EXPECT_EQ(lines[29], "4,22:01:30,,95.00");
  EXPECT_EQ(lines[30], "5,22:02:00,,95.00");
  EXPECT_EQ(lines[31], "6,22:02:30,,95.00");
}

// Hours run on past 24, and where the trend graph is scrolled to does not move the clock.
TEST(SaO2Text, HoursAreNotWrappedAndTheViewDoesNotMoveThem) {
  Night n;
  BRKITSetInfo(n.r, RESPINFO_VIEWSTART, 0, 600);
  std::vector<int16_t> points(26 * 60 + 1, 900);  // one a minute
  PointsSlot(n.r, 0, RESPTRACE_SAO2, 60000, points, 100000);
  const std::vector<std::string> lines = Lines(TextOf(BRKITCreateSaO2AnalyText(n.r, 0, 1, 0, -1)));
  ASSERT_EQ(lines.size(), 26u + points.size());
  EXPECT_EQ(lines[26], "1 22:00:00 90.00");
  EXPECT_EQ(lines[27], "2 22:01:00 90.00");
  EXPECT_EQ(lines[26 + 120], "121 24:00:00 90.00");
  EXPECT_EQ(lines.back(), "1561 48:00:00 90.00");
}

// An HR slot of another point time, or without points, leaves its values out of the rows.
TEST(SaO2Text, AnHRSlotOfAnotherPointTimeGivesNoValues) {
  for (int32_t hrDivTime : {2000, 1000}) {
    Night n;
    PointsSlots(n.r, {{0, RESPTRACE_SAO2, 1000, {950, 950}},
                      {1, RESPTRACE_HR, hrDivTime, hrDivTime == 1000 ? std::vector<int16_t>{} : std::vector<int16_t>{6000, 6000}}});
    const std::vector<std::string> lines = Lines(TextOf(BRKITCreateSaO2AnalyText(n.r, 0, 0, 0, 1)));
    ASSERT_EQ(lines.size(), 28u);
    EXPECT_EQ(lines[25], "Epoch,Time,SpO2,HR");
    EXPECT_EQ(lines[26], "1,22:00:00,95.00") << hrDivTime;
  }
}

// Every patient text at its 131 characters over a slot of one point: far more than the rows would
// need, the block is as large as the text.
TEST(SaO2Text, LongPatientTextsFitTheBlock) {
  Night n;
  const int32_t ids[] = {11, 13, 14, 21, 23, 22, 24, 25, 104, 105, 106, 107, 201, 301, 302, 303, 304, 305};
  const std::string longText(131, 'x');
  for (int32_t id : ids) NSLEEPCHARTSetPatientText(n.stages, id, longText.c_str());
  PointsSlot(n.r, 0, RESPTRACE_SAO2, 1000, {950});
  size_t size = 0;
  const std::string text = TextOf(BRKITCreateSaO2AnalyText(n.r, 1, 2, 0, -1), &size);
  EXPECT_GE(size, text.size() + 1);
  EXPECT_GT(text.size(), 3u * 512u);
  const std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 27u);
  EXPECT_EQ(lines[3], "ID\t" + longText);
  EXPECT_EQ(lines[20], "COMMENT5\t" + longText);
  EXPECT_EQ(lines[26], "1\t22:00:00\tW\t95.00");
}

TEST(SaO2Text, RefusedCallsAndEmptyTexts) {
  Night n;
  PointsSlot(n.r, 0, RESPTRACE_SAO2, 1000, {950});
  EXPECT_EQ(BRKITCreateSaO2AnalyText(nullptr, 1, 0, 0, -1), nullptr);
  EXPECT_EQ(BRKITCreateSaO2AnalyText(n.r, 1, 0, -1, -1), nullptr);
  EXPECT_EQ(BRKITCreateSaO2AnalyText(n.r, 1, 0, 19, -1), nullptr);
  // Without hypnogram epochs and sleep end: a block with an empty text.
  DefaultRecord bare;
  PointsSlot(bare, 0, RESPTRACE_SAO2, 1000, {950});
  size_t size = 0;
  EXPECT_EQ(TextOf(BRKITCreateSaO2AnalyText(bare, 1, 0, 0, -1), &size), "");
  EXPECT_GE(size, 1u);
  // A slot of another kind writes 0.00 for its SpO2.
  Night k;
  PointsSlot(k.r, 0, RESPTRACE_BIOSIGNAL, 1000, {950});
  EXPECT_EQ(Lines(TextOf(BRKITCreateSaO2AnalyText(k.r, 0, 0, 0, -1))).back(), "1,22:00:00, 0.00");
}
