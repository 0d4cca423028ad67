#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "scoring.h"

namespace brainwatch {
namespace {

constexpr int kRate = 10;
// U(20) = (10000 / 100) x 409 / 50 x 1 x 20 / 100 = 163 counts.
const AmpUnit kUnit{10000, 50, 409, 1, 1};

// Two minutes of breathing, amplitude `outside`, with [gapFrom, gapTo) at amplitude `inside`.
std::vector<int16_t> Breathing(int outside, int inside, int gapFrom, int gapTo) {
  std::vector<int16_t> x(1200);
  for (int i = 0; i < 1200; ++i) {
    const int a = (i >= gapFrom && i < gapTo) ? inside : outside;
    x[i] = static_cast<int16_t>(std::lround(a * std::sin(2 * 3.14159265358979 * i / 40.0)));
  }
  return x;
}

TEST(Scoring, FlatGapIsClassOneAndReducedAmplitudeClassTwo) {
  const struct {
    int inside, cls;
  } cases[] = {{0, 1}, {300, 2}};
  for (const auto& c : cases) {
    const auto x = Breathing(1000, c.inside, 500, 700);
    const Found f = RespiratoryEvent(x.data(), int(x.size()), 600, kRate, kUnit, 10000);
    EXPECT_EQ(f.cls, c.cls) << c.inside;
    // The event is found at the edges of the quiet stretch, within a breath.
    EXPECT_GE(f.start, 500 - 40);
    EXPECT_LE(f.start, 500 + 40);
    EXPECT_GE(f.end, 700 - 40);
    EXPECT_LE(f.end, 700 + 40);
  }
}

TEST(Scoring, ShortOrUnboundedEventsAndZeroDivisorsFindNothing) {
  auto x = Breathing(1000, 0, 580, 620);  // a 4-second pause is under the 10-second minimum
  EXPECT_EQ(RespiratoryEvent(x.data(), int(x.size()), 600, kRate, kUnit, 10000).cls, 0);
  x = Breathing(0, 0, 0, 0);  // never recovers
  EXPECT_EQ(RespiratoryEvent(x.data(), int(x.size()), 600, kRate, kUnit, 0).cls, 0);
  const AmpUnit zero{10000, 0, 409, 1, 0};
  x = Breathing(1000, 0, 500, 700);
  EXPECT_EQ(zero.U(20), 0);
  EXPECT_EQ(RespiratoryEvent(x.data(), int(x.size()), 600, 0, kUnit, 0).cls, 0);
  RespiratoryEvent(x.data(), int(x.size()), 600, kRate, zero, 0);
  EXPECT_EQ(LimbMovement(x.data(), int(x.size()), 600, 0, zero, 0).cls, 0);
  EXPECT_EQ(PesEvent(x.data(), int(x.size()), 600, 0, zero).cls, 0);
  PesEvent(x.data(), int(x.size()), 600, kRate, zero);
  EXPECT_EQ(RespiratoryEvent(nullptr, 0, 0, kRate, kUnit, 0).cls, 0);
}

TEST(Scoring, FlowAndEffortClasses) {
  const auto flat = Breathing(1000, 50, 400, 800);
  EXPECT_EQ(FlowClass(flat.data(), 1200, 600, kRate, kUnit), 1);
  EXPECT_EQ(FlowClass(flat.data(), 1200, 200, kRate, kUnit), 2);
  // e = U(25) = 204, T = 136.
  std::vector<int16_t> still(1000, 0), moving(1000), late(1000, 0);
  for (int i = 0; i < 1000; ++i) moving[i] = (i % 2) ? 900 : -900;
  for (int i = 800; i < 900; ++i) late[i] = (i % 2) ? 900 : -900;
  EXPECT_EQ(EffortClass(still.data(), 1000, 0, 999, kUnit), 2);
  EXPECT_EQ(EffortClass(moving.data(), 1000, 0, 999, kUnit), 1);
  EXPECT_EQ(EffortClass(late.data(), 1000, 0, 999, kUnit), 3);
}

TEST(Scoring, AutoTypeTable) {
  const struct {
    int j, h, sec, type;
  } cases[] = {{1, 1, 20, 1}, {1, 3, 20, 1}, {2, 1, 20, 1}, {2, 2, 20, 2}, {2, 3, 20, 3},
               {2, 3, 12, 1}, {3, 1, 20, 1}, {3, 2, 20, 3}, {3, 3, 15, 3}, {3, 3, 14, 1}};
  for (const auto& c : cases) EXPECT_EQ(AutoType(c.j, c.h, c.sec), c.type) << c.j << c.h << c.sec;
}

TEST(Scoring, LimbMovementBurst) {
  std::vector<int16_t> x(3000, 0);
  for (int i = 1000; i < 1100; ++i) x[i] = (i % 2) ? 2000 : -2000;
  const Found f = LimbMovement(x.data(), 3000, 1050, 50, kUnit, 500);
  EXPECT_EQ(f.cls, 1);
  EXPECT_EQ(f.start, 1000);
  EXPECT_EQ(f.end, 1100);
  EXPECT_EQ(LimbMovement(x.data(), 3000, 1050, 50, kUnit, 2500).cls, 0);  // 2 s is too short
}

std::unique_ptr<MonitorState> Scorer(int link) {
  auto s = std::make_unique<MonitorState>();
  InitState(*s);
  s->channelCount = 4;
  s->areaMenuEnabled = 1;
  s->selChannel = s->menuChannel = 0;
  s->baseRate2 = kRate;
  s->pageSamples = 1200;
  s->traceRect = Rect{0, 0, 1199, 400};
  s->cursorPos = 600;
  s->panels[0].minEventMs = 10000;
  s->panels[1].defaultEventMs = 3000;
  MonitorChannel& c = s->channels[0];
  c.panelLink = link;
  c.rate = kRate;
  c.sens = 10000;
  c.pageCopy = Breathing(1000, 0, 500, 700);
  return s;
}

KeyContext Held() {
  KeyContext k;
  k.captured = true;
  for (bool& p : k.panelExists) p = true;
  return k;
}

TEST(Scoring, KeysChooseThePanelCommand) {
  const struct {
    int link;
    unsigned ch;
    int boxW, boxH;
    int panel, id;
  } cases[] = {
      {1, 'B', 10, 40, 0, 2511},  // the box shape overrides the detector's flat class
      {1, 'b', 0, 0, 0, 2521},    {1, 'C', 0, 0, 0, 2522}, {1, 'm', 40, 10, 0, 2523},
      {1, 'd', 0, 0, 0, 2800},    {3, 'D', 0, 0, 2, 2802}, {2, 'a', 0, 0, 1, 2601},
      {5, 'd', 0, 0, 4, 2804},
  };
  for (const auto& c : cases) {
    auto s = Scorer(c.link);
    KeyContext k = Held();
    k.boxWidth = c.boxW;
    k.boxHeight = c.boxH;
    std::vector<PanelAction> out;
    EXPECT_TRUE(ScoreKey(*s, k, c.ch, out));
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().kind, PanelAction::kPost);
    EXPECT_EQ(out.back().panel, c.panel);
    EXPECT_EQ(out.back().wParam, c.id) << c.link << char(c.ch);
    EXPECT_EQ(s->activeCursorMode, 0);
  }
}

TEST(Scoring, RespiratoryScoreMarksTheRangeFirst) {
  auto s = Scorer(1);
  std::vector<PanelAction> out;
  ASSERT_TRUE(ScoreKey(*s, Held(), 'O', out));
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].kind, PanelAction::kClearEvent);
  EXPECT_EQ(out[1].wParam, 0);
  EXPECT_EQ(out[2].wParam, 1);
  // Page and channel rates agree and the trace is 1200 pixels wide: x is the sample.
  EXPECT_NEAR(out[1].lParam, 500, 40);
  EXPECT_NEAR(out[2].lParam, 700, 40);
}

TEST(Scoring, KeysThatScoreNothing) {
  std::vector<PanelAction> out;
  auto s = Scorer(1);
  KeyContext loose = Held();
  loose.captured = false;
  EXPECT_FALSE(ScoreKey(*s, loose, 'O', out));
  s = Scorer(4);
  s->activeCursorMode = 3;
  EXPECT_FALSE(ScoreKey(*s, Held(), 'B', out));
  EXPECT_EQ(s->activeCursorMode, 3);
  s = Scorer(1);
  s->channels[1].overlaySpecs[0] = 1;
  s->channels[2].overlaySpecs[0] = 2;  // no role 3
  EXPECT_TRUE(ScoreKey(*s, Held(), ' ', out));
  s = Scorer(1);
  EXPECT_TRUE(ScoreKey(*s, Held(), 'Z', out));
  s = Scorer(1);
  s->channels[0].pageCopy.clear();
  EXPECT_TRUE(ScoreKey(*s, Held(), 'B', out));
  EXPECT_TRUE(out.empty());
}

TEST(Scoring, AutomaticTypeFromTheRoleChannels) {
  auto s = Scorer(1);
  for (int role = 1; role <= 3; ++role) {
    MonitorChannel& c = s->channels[role];
    c.overlaySpecs[0] = 0x50000 | role;  // only the low word names the role
    c.rate = kRate;
    c.sens = 10000;
    c.pageCopy.assign(1200, 0);
  }
  s->channels[1].pageCopy = s->channels[0].pageCopy;  // flow is flat at the cursor
  for (int i = 0; i < 1200; ++i) s->channels[2].pageCopy[i] = s->channels[3].pageCopy[i] = (i % 2) ? 900 : -900;
  std::vector<PanelAction> out;
  ASSERT_TRUE(ScoreKey(*s, Held(), ' ', out));
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back().wParam, 2521);  // effort throughout: obstructive apnea
}

}  // namespace
}  // namespace brainwatch
