// What the hypnogram, stage panel and score log show, without windows: x of an epoch, the
// time axis, the scene of bars and marks, cursor and clicks, the range menu, the panel's
// layout and strip, the score log's geometry and scrolling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hypgraph_logic.h"
#include "panel_logic.h"
#include "platform/seams.h"
#include "sleepchart_fixtures.h"

using namespace sleepchart;
using sleepchart_test::Record;

namespace {

HypInfo& Of(const Record& rec) { return *Lock(rec.get()); }

TEST(HypAxisTest, XOfEpochTable) {
  struct Case {
    HypAxis axis;
    int32_t epoch, x;
  } cases[] = {
      {{64, 960, 960, 0}, 0, 64},      {{64, 960, 960, 0}, 480, 544},  {{64, 960, 960, 0}, 960, 1024},
      {{64, 500, 960, 0}, 1, 64},      {{64, 500, 960, 0}, 2, 65},     {{64, 960, 120, 100}, 100, 64},
      {{64, 960, 120, 100}, 90, -16},  {{0, 100, 0, 0}, 7, 0},  // no epochs across: never divided by
  };
  for (const Case& c : cases) EXPECT_EQ(c.axis.X(c.epoch), c.x) << c.epoch << " of " << c.axis.epochs;
}

TEST(HypAxisTest, EpochsAcrossFallBackToTheCountThenOne) {
  Record rec;
  HypInfo& r = Of(rec);
  struct Case {
    int32_t view, count, span;
  } cases[] = {{1000, 960, 1000}, {0, 960, 960}, {0, 0, 1}};
  for (const Case& c : cases) {
    r.viewEpochs = c.view;
    r.epochCount = c.count;
    EXPECT_EQ(ViewSpan(r), c.span);
    EXPECT_EQ(CursorSpan(r), c.span);
  }
}

std::string Labels(const std::vector<HypTick>& ticks) {
  std::string s;
  for (const HypTick& t : ticks)
    if (t.label[0]) s += std::string(s.empty() ? "" : " ") + t.label;
  return s;
}

TEST(HypTicksTest, SpacingAndLabelsFollowTheSpan) {
  Record rec;
  HypInfo& r = Of(rec);
  r.epochSeconds = 20;
  r.startTime[3] = 22, r.startTime[4] = 30, r.startTime[5] = 0;
  struct Case {
    int32_t epochs;
    int mode;
    size_t ticks;
    const char* labels;
  } cases[] = {
      {1080, 0, 6, "23 0 1 2 3 4"},             // 6 hours: hourly
      {540, 0, 3, "23 0 1"},                     // 3 hours: hourly
      {181, 0, 13, "22:30 22:45 23:00 23:15 23:30"},  // an hour and a part epoch: every 5, labelled every 15
      {360, 1, 24, "0 15 30 45 1:00 1:15 1:30 1:45"},  // 2 hours elapsed
      {90, 0, 6, "22:30 22:40 22:50"},   // 30 minutes: every 5, labelled every 10
      {60, 0, 20, "22:32 22:36 22:40 22:44 22:48"},  // 20 minutes: every minute, labelled every 4
      {60, 1, 20, "0 4 8 12 16"},             // elapsed: minutes only in the first hour
  };
  for (const Case& c : cases) {
    r.timeMode = int16_t(c.mode);
    const HypAxis axis{64, 900, c.epochs, 0};
    const std::vector<HypTick> ticks = TimeTicks(r, axis, 64, 964 - 1);
    EXPECT_EQ(ticks.size(), c.ticks) << c.epochs;
    EXPECT_EQ(Labels(ticks), c.labels) << c.epochs;
    for (const HypTick& t : ticks) EXPECT_TRUE(t.x >= 64 && t.x < 963);
  }
}

TEST(HypTicksTest, ALeftEdgeOnTheHourHasNoTickThere) {
  Record rec;
  HypInfo& r = Of(rec);
  r.epochSeconds = 30;
  r.startTime[3] = 23, r.startTime[4] = 0, r.startTime[5] = 0;
  const std::vector<HypTick> ticks = TimeTicks(r, HypAxis{0, 960, 960, 0}, 0, 959);
  ASSERT_GE(ticks.size(), 3u);
  EXPECT_STREQ(ticks[0].label, "0");
  EXPECT_STREQ(ticks[1].label, "1");
  EXPECT_STREQ(ticks[2].label, "2");
  EXPECT_EQ(ticks[0].x, 120);  // 3600 s of 28800 s across 960 pixels
}

TEST(HypTicksTest, NoEpochsAcrossSpanOneEpoch) {
  Record rec;
  HypInfo& r = Of(rec);
  r.viewEpochs = 0;
  r.epochCount = 0;
  const HypAxis axis{10, 100, ViewSpan(r), 0};
  EXPECT_LE(TimeTicks(r, axis, 10, 109).size(), 2u);  // one minute tick at most
}

// Stages 1 (Type 1) for epochs 0-1, 2 (Type 2) for 2, 1 again for 3-4, with topic bits.
void SceneNight(HypInfo& r) {
  ASSERT_TRUE(CreateStageBuffer(r, 10));
  const int16_t stages[5] = {1, 1, 2, 1, 4};
  for (int e = 0; e < 5; ++e) r.stageBuffer[e].stage = r.stageBuffer[e].stageCopy = stages[e];
  r.stageBuffer[0].topics = 1u << 5;  // beyond the 3 topics enabled
  r.stageBuffer[1].topics = 1u << 2;
  r.epochCount = 5;
  r.stages[1].type = 2;
  r.topicEnable = 3;
}

HypFrame TestFrame(const HypInfo& r) {
  HypFrame f{};
  f.axis = {0, 100, 5, 0};
  f.rowTop = 0;
  f.rowHeight = 90;
  f.topicBase = 120;
  f.topicBand = 20;
  f.markHalf = 1;
  f.barNum = f.barDen = 1;
  f.xMin = 0;
  f.xEnd = 99;
  f.preStages = r.tempScore != 0;
  return f;
}

TEST(HypSceneTest, RunsTypeTwoMarksAndTransitions) {
  Record rec;
  HypInfo& r = Of(rec);
  SceneNight(r);
  HypScene scene;
  BuildScene(r, TestFrame(r), scene);
  // Type 1 runs of stage 1: [0, 2) and [3, 4); stage 4: [4, 5) closes at the end of the scan.
  int runs = 0, dots = 0;
  for (const HypBox& b : scene.bars) {
    if (b.r - b.l == 1 && b.t == StageRowY(TestFrame(r), 1, r)) ++dots;
    if (b.t == StageRowY(TestFrame(r), 0, r)) ++runs;
  }
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(dots, 1);
  // No line to or from the Type 2 stage; one 1 -> 4 line at epoch 4.
  ASSERT_EQ(scene.transitions.size(), 1u);
  EXPECT_EQ(scene.transitions[0].x, 80);
  // Topic bit 5 is beyond the enabled topics: only the mark of bit 2 at epoch 1.
  ASSERT_EQ(scene.marks.size(), 1u);
  EXPECT_EQ(scene.marks[0].l, 20);
  EXPECT_EQ(scene.marks[0].t, TopicRowY(TestFrame(r), 3, 2) - 1);
}

TEST(HypSceneTest, TemporaryScoreDrawsThePreStagesAndNothingWithoutEpochs) {
  Record rec;
  HypInfo& r = Of(rec);
  SceneNight(r);
  r.tempScore = 1;
  r.preStageCount = 2;
  r.stageBuffer[0].preStage = r.stageBuffer[1].preStage = 6;
  HypScene scene;
  BuildScene(r, TestFrame(r), scene);
  ASSERT_EQ(scene.bars.size(), 1u);
  EXPECT_EQ(scene.bars[0].t, StageRowY(TestFrame(r), 5, r));
  EXPECT_EQ(scene.bars[0].r, 40);
  r.preStageCount = 0;
  r.topicEnable = 0;
  BuildScene(r, TestFrame(r), scene);
  EXPECT_TRUE(scene.bars.empty() && scene.marks.empty() && scene.transitions.empty());
}

// The drawn hypnogram's sleep-period bar stands in the band above the frame for every text
// height and page: it never covers a stage row (the factory MT row lies 6/90 below the frame)
// nor the frame's top line, and keeps its three tenths of a line.
TEST(HypDrawnLayoutTest, TheSleepBarStaysAboveTheStageRows) {
  Record rec;
  HypInfo& r = Of(rec);
  ASSERT_EQ(r.stages[6].pos, 6) << "the factory MT row";
  struct Case {
    int32_t th, cw, height;
  };
  const Case cases[] = {{0, 0, 200}, {8, 4, 120}, {13, 6, 200}, {24, 11, 600}, {40, 18, 900}, {64, 30, 1400}};
  for (const Case& c : cases) {
    for (int16_t topics : {0, 2}) {
      r.topicEnable = topics;
      const DrawnLayout d = DrawnHypLayout(r, 100, 50, 2000, 50 + c.height, c.th, c.cw);
      EXPECT_EQ(d.graphTop, 50 + c.th + 2);
      EXPECT_GE(d.barTop, 50) << c.th << ": inside the band above the frame";
      EXPECT_LE(d.barBottom, d.graphTop) << c.th << ": clear of the frame's top line";
      EXPECT_EQ(d.barBottom - d.barTop, 4 * c.th / 10 - c.th / 10) << c.th;
      for (int k = 0; k < kStages; ++k) {
        if (r.stages[k].type == 0) continue;
        const int32_t y = StageRowY(d.frame, k, r);
        EXPECT_GE(y, d.barBottom) << "stage " << k + 1 << " at text height " << c.th;
      }
    }
  }
}

// The drawn hypnogram (the reports') spans the whole night from its first epoch, at 20- and
// 30-second epochs and for 8- and 24-hour nights, whatever part the windows show: the factory
// view of 1000 epochs covers less than an 8-hour night of 20-second epochs. The last epoch's
// bar ends at the graph's right edge and the hour labels run to the night's end.
TEST(HypDrawnLayoutTest, AReportCoversTheWholeNight) {
  struct Case {
    int32_t seconds, hours, viewEpochs, viewStart;
  } cases[] = {{20, 8, 1000, 0}, {30, 8, 1000, 0}, {20, 24, 1000, 300}, {30, 24, 120, 2000}, {20, 8, 0, 0}};
  for (const Case& c : cases) {
    Record rec;
    HypInfo& r = Of(rec);
    const int32_t epochs = c.hours * 3600 / c.seconds;
    ASSERT_TRUE(CreateStageBuffer(r, epochs));
    for (int32_t e = 0; e < epochs; ++e) r.stageBuffer[e].stage = r.stageBuffer[e].stageCopy = e < epochs / 2 ? 1 : 3;
    r.epochCount = r.recordEpochs = epochs;
    r.epochSeconds = c.seconds;
    r.viewEpochs = c.viewEpochs;
    r.viewStart = c.viewStart;
    r.topicEnable = 0;
    r.startTime[3] = 22, r.startTime[4] = 0, r.startTime[5] = 0;
    const int32_t L = 100, R = 2000;
    const DrawnLayout d = DrawnHypLayout(r, L, 50, R, 450, 16, 8);
    const std::string night = std::to_string(c.seconds) + " s, " + std::to_string(c.hours) + " h";
    const int32_t left = L + d.labelWidth, right = left + (R - L - d.labelWidth - 1);
    EXPECT_EQ(d.frame.axis.X(0), left) << night;
    EXPECT_EQ(d.frame.axis.X(epochs), right) << night;
    HypScene scene;
    BuildScene(r, d.frame, scene);
    int32_t furthest = 0;
    for (const HypBox& b : scene.bars) furthest = std::max(furthest, b.r);
    EXPECT_EQ(furthest, right) << night;
    ASSERT_EQ(scene.transitions.size(), 1u) << night;
    EXPECT_EQ(scene.transitions[0].x, d.frame.axis.X(epochs / 2)) << night;
    // Every hour of the night is on the axis (the last hour ends at the right edge).
    const auto ticks = TimeTicks(r, d.frame.axis, d.frame.xMin, d.frame.xEnd);
    EXPECT_EQ(int(ticks.size()), c.hours - 1) << night << ": " << Labels(ticks);
  }
}

// The factory settings (NHYPVIEW.INF) show the whole record in the hypnogram windows too (the
// range menu narrows the view).
TEST(HypAxisTest, TheFactoryViewIsTheWholeRecord) {
  Record rec;
  HypInfo& r = Of(rec);
  EXPECT_EQ(r.viewEpochs, 0);
  r.epochSeconds = 20;
  r.epochCount = 1440;
  EXPECT_EQ(ViewSpan(r), 1440);
  EXPECT_EQ(UpdateScrollMax(r), 0);
}

// The closest two labelled rows (stages and topics) of a drawn hypnogram's frame, and the
// closest two topic rows (or the first topic row and the top of the topic band).
struct RowGaps {
  int32_t all, topics;
};
RowGaps ClosestRows(const HypInfo& r, const HypFrame& f, int topics) {
  std::vector<int32_t> ys;
  for (int k = 0; k < kStages && k < r.maxStage; ++k)
    if (r.stages[k].type != 0) ys.push_back(StageRowY(f, k, r));
  std::sort(ys.begin(), ys.end());
  RowGaps g{1 << 20, 1 << 20};
  int32_t above = f.topicBase - f.topicBand;
  for (int u = 0; u < topics; ++u) {
    const int32_t y = TopicRowY(f, topics, u);
    g.topics = std::min(g.topics, y - above);
    ys.push_back(above = y);
  }
  std::sort(ys.begin(), ys.end());
  for (size_t i = 1; i < ys.size(); ++i) g.all = std::min(g.all, ys[i] - ys[i - 1]);
  return g;
}

// Every topic row of the drawn hypnogram stands at least a line of text from the next one and
// from the stage rows above, so that each label is drawn (a label that would overlap another is
// left out), on every graph whose stage rows keep a line apart beside it. A strip too low for
// both shares its height between the stage and the topic rows alike, so that the closest rows
// of both stand as far apart and every label has the same room; a strip too low even for the
// smallest label that way keeps the band's sixth, its stage rows as they were.
TEST(HypDrawnLayoutTest, TopicRowsStandALineApart) {
  Record rec;
  HypInfo& r = Of(rec);
  struct Case {
    int32_t th, cw, height;
  };
  const Case cases[] = {{13, 6, 60},  {13, 6, 200},  {16, 8, 150},  {20, 10, 240},
                        {17, 8, 260}, {24, 11, 420}, {40, 18, 900}, {16, 8, 1200}};
  for (const Case& c : cases) {
    for (int16_t topics : {1, 2, 3}) {
      r.topicEnable = topics;
      const DrawnLayout d = DrawnHypLayout(r, 100, 50, 2000, 50 + c.height, c.th, c.cw);
      const HypFrame& f = d.frame;
      const int32_t H = f.topicBase - d.graphTop;
      EXPECT_LE(f.topicBand, H / 2) << c.th << " " << topics;
      EXPECT_GE(f.topicBand, H / 6) << c.th << " " << topics;
      EXPECT_EQ(f.rowHeight, H - f.topicBand);
      // The factory's labelled stage rows stand 12 positions of 90 apart at the closest.
      if ((H - (topics + 1) * c.th) * 12 / 90 < c.th) {
        const int32_t even = H * 12 / (90 + 12 * (topics + 1));  // both kinds of row alike
        if (even < kSmallestRowLabel) {
          EXPECT_EQ(f.topicBand, H / 6) << "a low strip: " << c.th << " " << topics;
          continue;
        }
        const RowGaps g = ClosestRows(r, f, topics);
        EXPECT_GE(g.all, even - 1) << "a low strip: " << c.th << " " << topics;
        EXPECT_LE(std::abs(g.topics - g.all), 2) << c.th << " " << topics;
        continue;
      }
      int32_t above = f.topicBase - f.topicBand;  // the band's top, under the lowest stage row
      for (int u = 0; u < topics; ++u) {
        const int32_t y = TopicRowY(f, topics, u);
        EXPECT_GE(y - above, c.th) << "topic " << u << " of " << topics << " at text height " << c.th;
        above = y;
      }
    }
  }
}

// A printed strip is laid out for its device: the report pages' strips (a line of the page's
// graph font at 150 dpi, 16-20 pixels, and 150-240 pixels high) keep every stage and topic row
// 1.5 mm (9 pixels) apart or more, where the smallest label's 6 pixels, a millimetre at that
// resolution, was all the topic rows got. The smallest label keeps its size on paper: 6 pixels
// on a screen of 96 dpi, about 1.6 mm at any resolution.
TEST(HypDrawnLayoutTest, PrintedStripsGiveEveryRowItsLabelsRoom) {
  struct Case {
    int32_t th, cw, height;
  };
  const Case cases[] = {{16, 8, 150}, {16, 8, 170}, {20, 10, 180}, {20, 10, 240}, {64, 32, 600}};
  for (const Case& c : cases) {
    Record rec;
    HypInfo& r = Of(rec);
    ASSERT_EQ(r.topicEnable, 2) << "the factory's two topics";
    const DrawnLayout d = DrawnHypLayout(r, 100, 50, 1700, 50 + c.height, c.th, c.cw);
    const RowGaps g = ClosestRows(r, d.frame, 2);
    EXPECT_GE(g.all, 9 * c.th / 16) << c.th << " " << c.height;
    EXPECT_GE(g.topics, 9 * c.th / 16) << c.th << " " << c.height;
  }
  const struct {
    int32_t dpi, smallest;
  } devices[] = {{96, 6}, {72, 6}, {0, 6}, {120, 8}, {150, 9}, {300, 19}, {600, 38}, {1200, 75}};
  for (const auto& d : devices) EXPECT_EQ(SmallestRowLabel(d.dpi), d.smallest) << d.dpi;
}

// The window's topic band (an eighth of its graph, the screen's smallest label) over graph
// heights and label heights: where a line fits between all rows the band is the eighth or the
// topics' lines, as it always was; on a graph too low for that the topic rows stand as far
// apart as the closest stage rows (12 positions of 90), never as the smallest label alone.
TEST(HypWindowLayoutTest, TopicRowsShareALowGraphWithTheStages) {
  Record rec;
  HypInfo& r = Of(rec);
  ASSERT_EQ(r.topicEnable, 2) << "the factory's two topics";
  for (int32_t line : {8, 9, 11, 13}) {
    for (int32_t H = 40; H <= 400; H += 7) {
      const int32_t band = TopicBand(r, H, 2, line, 8);
      const std::string at = "H " + std::to_string(H) + " line " + std::to_string(line);
      const int32_t lines = 3 * line;
      if (lines <= H / 8) {
        EXPECT_EQ(band, H / 8) << at;
      } else if (lines <= H / 2 && (H - lines) * 12 / 90 >= line) {
        EXPECT_EQ(band, lines) << at;
      } else {
        const int32_t topics = band / 3, stages = (H - band) * 12 / 90;
        const int32_t even = H * 12 / (90 + 36);
        if (even <= kSmallestRowLabel) continue;  // too low even so: the smallest labels
        EXPECT_GE(std::min(topics, stages), even - 1) << at;
        EXPECT_LE(std::abs(topics - stages), 1) << at;
      }
    }
  }
}

TEST(HypCursorTest, EpochUnderXIsClampedAndNeverDividesByZero) {
  Record rec;
  HypInfo& r = Of(rec);
  r.viewEpochs = 0;
  r.epochCount = 960;
  r.viewStart = 0;
  struct Case {
    int32_t x, width, epoch;
  } cases[] = {{64, 960, 0}, {544, 960, 480}, {1023, 960, 959}, {5000, 960, 959}, {10, 960, -1}, {100, 0, -1}};
  for (const Case& c : cases) EXPECT_EQ(EpochAtX(r, c.x, 64, c.width), c.epoch) << c.x;
  r.currentEpoch = 480;
  EXPECT_EQ(CursorX(r, 64, 960), 544);
  r.epochCount = 0;
  EXPECT_EQ(EpochAtX(r, 500, 64, 960), 0);
  EXPECT_EQ(CursorX(r, 64, 960), 64 + 480 * 960);
}

uint32_t g_now;
uint32_t Now() { return g_now; }

TEST(HypClickTest, AReleaseCountsAsAClickFrom180Milliseconds) {
  plat::SetTickSource(Now);
  struct Case {
    uint32_t down, up;
    bool click;
  } cases[] = {{1000, 1179, false}, {1000, 1180, true}, {0xFFFFFFF0u, 0xA4u, true}, {0xFFFFFFF0u, 0xA3u, false}};
  for (const Case& c : cases) {
    g_now = c.up;
    EXPECT_EQ(ReleaseIsClick(c.down), c.click) << c.down << " " << c.up;
  }
  plat::SetTickSource(nullptr);
}

TEST(HypRangeTest, MenuEntriesSetAndCheckTheViewEpochs) {
  Record rec;
  HypInfo& r = Of(rec);
  r.epochSeconds = 30;
  ApplyRange(r, *FindRange(1204));
  EXPECT_EQ(r.viewEpochs, 120);
  EXPECT_EQ(CheckedRange(r), 1204);
  ApplyRange(r, *FindRange(1199));
  EXPECT_EQ(r.viewEpochs, 0);
  EXPECT_EQ(CheckedRange(r), 1199);
  r.viewEpochs = 7;
  EXPECT_EQ(CheckedRange(r), 0);
  EXPECT_EQ(FindRange(1229), nullptr);
  EXPECT_STREQ(FindRange(1228)->text, " 96hour");
}

TEST(HypScrollTest, ScrollCodesStayInTheRange) {
  Record rec;
  HypInfo& r = Of(rec);
  r.epochCount = 960;
  r.viewEpochs = 120;
  r.viewStart = 0;
  EXPECT_EQ(UpdateScrollMax(r), 840);
  EXPECT_FALSE(ScrollViewStart(r, 0, 0));  // line left at 0: nothing, no notification
  struct Step {
    int code;
    int32_t position, start;
  } steps[] = {{1, 0, 1}, {3, 0, 31}, {2, 0, 1}, {2, 0, 0}, {4, 900, 840}, {1, 0, 840}, {0, 0, 839}};
  for (const Step& s : steps) {
    EXPECT_TRUE(ScrollViewStart(r, s.code, s.position));
    EXPECT_EQ(r.viewStart, s.start) << s.code;
  }
  r.viewEpochs = 0;
  EXPECT_EQ(UpdateScrollMax(r), 0);
  EXPECT_EQ(r.viewStart, 0);
}

const PanelPlace* Find(const std::vector<PanelPlace>& places, int id) {
  for (const PanelPlace& p : places)
    if (p.id == id) return &p;
  return nullptr;
}

TEST(PanelLayoutTest, TopicButtonsComeInPairsAndTheCompactPanelIsAStrip) {
  const std::vector<PanelPlace> three = PanelLayout(400, 200, false, 3);
  struct Expect {
    int id;
    bool shown;
  } expects[] = {{kTopicButton1, true}, {kTopicButton1 + 3, true}, {kTopicButton1 + 4, false},
                 {kTopicsClear, true},  {kUpdateTime, false},      {kStageButton1 + 6, true}};
  for (const Expect& e : expects) EXPECT_EQ(Find(three, e.id)->shown, e.shown) << e.id;
  // Buttons 7-9 on the top row, 1-3 on the bottom one.
  EXPECT_EQ(Find(three, kStageButton1 + 6)->y, 24);
  EXPECT_GT(Find(three, kStageButton1)->y, Find(three, kStageButton1 + 3)->y);
  const std::vector<PanelPlace> compact = PanelLayout(400, 200, true, 3);
  for (const PanelPlace& p : compact) EXPECT_EQ(p.shown, p.id >= kCellFirst && p.id < kCellFirst + kStripCells) << p.id;
  EXPECT_TRUE(Find(PanelLayout(400, 200, false, 2), kUpdateTime)->shown);
  // The strip fills the width without overlap.
  int right = 0;
  for (int i = 0; i < kStripCells; ++i) {
    const PanelPlace* c = Find(three, kCellFirst + i);
    EXPECT_GE(c->x, right);
    right = c->x + c->w;
  }
  EXPECT_LE(right, 398);
}

TEST(PanelStripTest, ShowsScoreLabelsAroundTheCurrentEpoch) {
  Record rec;
  HypInfo& r = Of(rec);
  StripCell cells[kStripCells];
  PanelStrip(r, cells);
  EXPECT_STREQ(cells[0].text, "*");
  ASSERT_TRUE(CreateStageBuffer(r, 20));
  for (int e = 0; e < 20; ++e) r.stageBuffer[e].stage = int16_t(e % 2 ? HYPSTAGE_S2 : HYPSTAGE_WAKE);
  r.currentEpoch = 2;
  PanelStrip(r, cells);
  EXPECT_STREQ(cells[9].text, "W");
  EXPECT_STREQ(cells[10].text, "2");
  EXPECT_TRUE(cells[10].marked);
  EXPECT_STREQ(cells[6].text, "*");  // epoch -1
  EXPECT_FALSE(cells[6].marked);
  EXPECT_STREQ(cells[7].text, "W");  // epoch 0
}

TEST(ScoreLogTest, GeometryHitTestAndEmptyCases) {
  LogGeometry g{};
  g.left = g.top = 1;
  g.right = 300;
  g.bottom = 201;
  g.rowHeight = 20;
  g.rows = LogRowsPerPage(202, 1, 20);
  EXPECT_EQ(g.rows, 10);
  g.columns = 5;
  g.widths[0] = 40, g.widths[1] = 80, g.widths[2] = 60;
  ShareTopicWidths(g);
  EXPECT_EQ(g.widths[3], 59);
  struct Case {
    int x, y;
    bool hit;
    int row, column;
  } cases[] = {{2, 22, true, 0, 0}, {60, 200, true, 9, 1}, {299, 100, false, 0, 0}, {100, 10, false, 0, 0}, {200, 50, true, 1, 3}};
  for (const Case& c : cases) {
    int row = -1, column = -1;
    EXPECT_EQ(LogHitTest(g, c.x, c.y, &row, &column), c.hit) << c.x << "," << c.y;
    if (c.hit) {
      EXPECT_EQ(row * 100 + column, c.row * 100 + c.column) << c.x << "," << c.y;
    }
  }
  g.columns = 3;
  ShareTopicWidths(g);  // no topics: nothing shared, nothing divided
  g.rows = 0;
  EXPECT_EQ(g.RowTop(5), 21);
  EXPECT_EQ(LogRowsPerPage(200, 0, 0), 0);
}

TEST(ScoreLogTest, ScrollingByLinesPagesAndTheWheel) {
  const LogScroll s{100, 940, 20, 960};
  struct Case {
    int code;
    int32_t first;
  } cases[] = {{0, 99}, {1, 101}, {2, 80}, {3, 121}};
  for (const Case& c : cases) EXPECT_EQ(LogScrolled(s, c.code), c.first) << c.code;
  EXPECT_EQ(LogScrolled({0, 940, 20, 960}, 0), -1);
  EXPECT_EQ(LogScrolled({0, 940, 20, 960}, 2), -1);
  EXPECT_EQ(LogScrolled({930, 940, 20, 960}, 3), 940);
  EXPECT_EQ(LogScrolled({940, 940, 20, 960}, 1), -1);
  EXPECT_EQ(LogWheeled(s, 240), 98);
  EXPECT_EQ(LogWheeled(s, -360), 103);
  EXPECT_EQ(LogWheeled({939, 940, 20, 960}, -240), -1);
  EXPECT_EQ(LogWheeled({1, 940, 20, 960}, 480), 0);
  EXPECT_EQ(LogWheeled(s, 0), -1);
  EXPECT_EQ(LogFirstRowFor(s, 99), 99);   // the row just above the page becomes the top row
  EXPECT_EQ(LogFirstRowFor(s, 120), 101);  // just below: the bottom row
  EXPECT_EQ(LogFirstRowFor(s, 110), 100);
}

}  // namespace
