#include "app/somnara/setup/calsetup.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "brainwatch.h"

namespace somnara {
namespace {

TEST(CalSetup, SelectionColumnEnablesTheMeasurements) {
  for (int32_t column = 0; column <= 11; ++column) {
    for (bool readOnly : {false, true}) {
      const CalButtons b = CalButtonsFor(column, readOnly);
      EXPECT_EQ(b.peakToPeak, column == 7) << column;
      EXPECT_EQ(b.level1, column == 7) << column;
      EXPECT_EQ(b.level2, column == 7) << column;
      EXPECT_EQ(b.offset, column == 9) << column;
      EXPECT_EQ(b.updateFile, !readOnly);
    }
  }
  EXPECT_FALSE(CalButtonsFor(-1, false).offset);
}

TEST(CalSetup, PeriodListEntries) {
  EXPECT_EQ(CalPeriodOfEntry(0), 100);
  EXPECT_EQ(CalPeriodOfEntry(19), 2000);
  struct Case {
    int32_t ms;
    int entry;
  } cases[] = {{100, 0}, {500, 4}, {2000, 19}, {550, 4}, {0, 0}, {-300, 0}, {99, 0}, {5000, 19}, {2100, 19}};
  for (const Case& c : cases) EXPECT_EQ(CalPeriodEntry(c.ms), c.entry) << c.ms;
  char text[16];
  CalPeriodText(0, text, sizeof text);
  EXPECT_STREQ(text, " 100 ms");
  CalPeriodText(19, text, sizeof text);
  EXPECT_STREQ(text, "2000 ms");
}

// Calibration rows by item and recording channel.
class FakeRows : public CalRows {
 public:
  int32_t Get(int32_t item, int32_t c) override { return rows[{item, c}]; }
  void Set(int32_t item, int32_t c, int32_t v) override { rows[{item, c}] = v; }
  std::map<std::pair<int32_t, int32_t>, int32_t> rows;
};

// Keeps the properties set; a measurement writes results for the channels whose method asks.
class PropertyMonitor : public MonitorPort {
 public:
  int64_t Send(uint32_t msg, uint64_t wp, int64_t lp) override {
    const int property = static_cast<int>(wp & 0xFFFF), index = static_cast<int>((wp >> 16) & 0xFFFF);
    if (msg == kSetProperty) {
      props[{property, index}] = lp;
    } else if (msg == kGetProperty) {
      return props[{property, index}];
    } else {
      measures.push_back({msg, wp, lp});
      for (int i = 0; i < 8; ++i) {
        const int64_t method = props[{BWP_CHCAL24, i}];
        if (msg == BWM_CALPULSE && method == static_cast<int64_t>(wp)) props[{BWP_CHCALVU, i}] = 1000 + i;
        if (msg == BWM_CALMEASURE && wp < 2 && (method == 3 || method == 4)) props[{BWP_CHCALVU, i}] = 2000 + i;
        if (msg == BWM_CALMEASURE && wp == 2 && method == 5) props[{BWP_CHOFFSETAD, i}] = 3000 + i;
      }
    }
    return 0;
  }
  int64_t Prop(int property, int index) { return props[{property, index}]; }
  std::map<std::pair<int, int>, int64_t> props;
  struct Msg {
    uint32_t msg;
    uint64_t wp;
    int64_t lp;
  };
  std::vector<Msg> measures;
};

// Three display channels: EEG (type 4), a type-2 mark channel, POS (15); all with rows.
struct Rig {
  std::unique_ptr<RecordingView> v = std::make_unique<RecordingView>();
  FakeRows rows;
  PropertyMonitor m;
  explicit Rig(int16_t e) {
    v->eventChannels = e;
    v->displayChannels = 3;
    const int32_t types[] = {4, 2, 15};
    for (int i = 0; i < 3; ++i) {
      v->patterns[0][i].type = types[i];
      const int32_t c = i + e;
      rows.Set(RHCH_CALROW_EU, c, 50 + c);
      rows.Set(RHCH_CALROW_VU, c, 400 + c);
      rows.Set(RHCH_CALROW_AD_OFFSET, c, 10 + c);
      rows.Set(RHCH_CALROW_CAL_OFFSET, c, 20 + c);
    }
  }
  void Mode(int i, int32_t mode, int32_t selected) {
    rows.Set(RHCH_CALROW_MODE, i + v->eventChannels, mode);
    rows.Set(RHCH_CALROW_EXTRA, i + v->eventChannels, selected);
  }
};

TEST(CalSetup, PeakToPeakSetsMethodsAndTakesBackMeasuredChannels) {
  for (int16_t e : {0, 1}) {
    Rig s(e);
    s.Mode(0, 1, 1);
    s.Mode(1, 1, 1);
    s.Mode(2, 2, 0);  // not selected: method 0, nothing measured
    CalMeasure(s.m, s.rows, *s.v, CalKind::PeakToPeak, 500);
    EXPECT_EQ(s.m.Prop(BWP_CHCAL24, 0), 1);
    EXPECT_EQ(s.m.Prop(BWP_CHCAL24, 2), 0);
    EXPECT_EQ(s.m.Prop(BWP_CHCALEU, 0), 50 + e);
    EXPECT_EQ(s.m.Prop(BWP_CHCALEU, 2), 52 + e);
    ASSERT_EQ(s.m.measures.size(), 2u);
    EXPECT_EQ(s.m.measures[0].msg, static_cast<uint32_t>(BWM_CALPULSE));
    EXPECT_EQ(s.m.measures[0].wp, 1u);
    EXPECT_EQ(s.m.measures[1].wp, 2u);
    // Display channel 0 is recording channel e.
    EXPECT_EQ(s.rows.Get(RHCH_CALROW_VU, 0 + e), 1000);
    // Type 2 is measured by the monitor but never written back.
    EXPECT_EQ(s.rows.Get(RHCH_CALROW_VU, 1 + e), 401 + e);
    // A channel of type 4 or above takes what the monitor holds, measured or not.
    EXPECT_EQ(s.rows.Get(RHCH_CALROW_VU, 2 + e), 402 + e);
    if (e) {
      EXPECT_EQ(s.rows.Get(RHCH_CALROW_VU, 0), 0);  // the event channel's row is left alone
    }
  }
}

TEST(CalSetup, TwoLevelAndOffsetMeasurements) {
  struct Case {
    CalKind kind;
    uint64_t wp;
  } cases[] = {{CalKind::Level1, 0}, {CalKind::Level2, 1}, {CalKind::Offset, 2}};
  for (int16_t e : {0, 1}) {
    for (const Case& c : cases) {
      Rig s(e);
      s.Mode(0, 3, 1);
      s.Mode(1, 4, 0);
      s.Mode(2, 0, 1);  // selected without a mode: no offset method either
      CalMeasure(s.m, s.rows, *s.v, c.kind, 700);
      ASSERT_EQ(s.m.measures.size(), 1u);
      EXPECT_EQ(s.m.measures[0].msg, static_cast<uint32_t>(BWM_CALMEASURE));
      EXPECT_EQ(s.m.measures[0].wp, c.wp);
      EXPECT_EQ(s.m.measures[0].lp, 700);
      EXPECT_EQ(s.m.Prop(BWP_CHOFFSETCAL, 0), 20 + e);
      EXPECT_EQ(s.m.Prop(BWP_CHOFFSETAD, 2), 12 + e);
      if (c.kind == CalKind::Offset) {
        EXPECT_EQ(s.m.Prop(BWP_CHCAL24, 0), 5);
        EXPECT_EQ(s.m.Prop(BWP_CHCAL24, 1), 0);
        EXPECT_EQ(s.m.Prop(BWP_CHCAL24, 2), 0);
        EXPECT_EQ(s.rows.Get(RHCH_CALROW_AD_OFFSET, 0 + e), 3000);
        EXPECT_EQ(s.rows.Get(RHCH_CALROW_AD_OFFSET, 1 + e), 11 + e);  // type 2
        EXPECT_EQ(s.rows.Get(RHCH_CALROW_VU, 0 + e), 400 + e);
      } else {
        EXPECT_EQ(s.m.Prop(BWP_CHCAL24, 0), 3);
        EXPECT_EQ(s.m.Prop(BWP_CHCAL24, 1), 0);
        EXPECT_EQ(s.m.Prop(BWP_CHCALVU, 2), 402 + e);
        EXPECT_EQ(s.rows.Get(RHCH_CALROW_VU, 0 + e), 2000);
        EXPECT_EQ(s.rows.Get(RHCH_CALROW_AD_OFFSET, 0 + e), 10 + e);
      }
    }
  }
}

TEST(CalSetup, StoredPeriodOffTheListIsHeldToIt) {
  Rig s(0);
  CalMeasure(s.m, s.rows, *s.v, CalKind::Level1, 0);
  CalMeasure(s.m, s.rows, *s.v, CalKind::Level1, 100000);
  ASSERT_EQ(s.m.measures.size(), 2u);
  EXPECT_EQ(s.m.measures[0].lp, 100);
  EXPECT_EQ(s.m.measures[1].lp, 2000);
}

}  // namespace
}  // namespace somnara
