#include "app/somnara/export/cutout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/somnara/recording/channels.h"
#include "app/somnara/export/export_testing.h"
#include "platform/failingsteps.h"
#include "platform/file.h"

namespace somnara {
namespace {

using testing::FakePlugins;
using testing::FakeUi;

TEST(CutOutDate, RollsAtMostOneDayAcrossMonthAndYearEnds) {
  struct Case { int32_t y, m, d, startOfDay, offset, expect; };
  for (const Case& c : {Case{2026, 12, 31, 23 * 3600 + 30 * 60, 3600, 20270101},
                        Case{2026, 12, 31, 23 * 3600, 3599, 20261231},
                        Case{2028, 2, 28, 86399, 1, 20280229}, Case{2027, 2, 28, 86399, 1, 20270301},
                        Case{2026, 4, 30, 80000, 10000, 20260501}, Case{2026, 1, 30, 80000, 200000, 20260131}}) {
    int32_t y, m, d;
    CutOutDate(c.y, c.m, c.d, c.startOfDay, c.offset, &y, &m, &d);
    EXPECT_EQ(y * 10000 + m * 100 + d, c.expect) << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST(CutOut, PresetsAndTimeConstants) {
  for (int t = 0; t <= 21; ++t) EXPECT_EQ(CutOutPreset(t), (t >= 1 && t <= 15) || t == 20 ? 1 : 0) << t;
  EXPECT_EQ(LowCutTimeConstant(0), 0);
  EXPECT_EQ(LowCutTimeConstant(500), 318);
  EXPECT_EQ(LowCutTimeConstant(300), 530);
}

TEST(CutOut, CursorSnapsToItsWholeSecond) {
  // 12.7 s into a page at 600 s, base rate 200: second 612.
  EXPECT_EQ(CursorPoint(600 * 200, 2540, 200, 1000 * 200, true), 122400);
  EXPECT_EQ(CursorPoint(600 * 200, 2540, 200, 1000 * 200, false), 122540);
  EXPECT_EQ(CursorPoint(600 * 200, 0, 200, 1000 * 200, true), -1);   // the page's first sample: nothing
  EXPECT_EQ(CursorPoint(-1, 10, 200, 1000 * 200, true), -1);
  EXPECT_EQ(CursorPoint(999 * 200, 200, 200, 1000 * 200, true), -1);  // outside the recording
}

struct TinyCut : ::testing::Test {
  void SetUp() override {
    dir = testing::TempDir("somnara-cutout");
    source = dir + "TINY.DAT";
    target = dir + "CUT.DAT";
    ASSERT_TRUE(testing::WriteTinyRecording(source.c_str(), 6, 23, 59, 58));
    hub = testing::OpenHub(source.c_str(), 2, &view);
    ASSERT_NE(hub, nullptr);
    for (int j = 0; j < view.displayChannels; ++j) {
      FillViewChannel(hub, view.HubChannel(j), &view.Pattern()[j]);
      view.Pattern()[j].cutOut = CutOutPreset(view.Pattern()[j].type);
    }
    std::remove(target.c_str());
  }
  void TearDown() override {
    if (hub) RECORDHUBDeleteInfo(hub);
  }
  // Every sample of channel c of the recording at path over seconds [from, from + seconds), by pages.
  static std::vector<int16_t> Samples(const std::string& path, int c, int32_t from, int32_t seconds, int kind) {
    HRECORDHUB h = testing::OpenHub(path.c_str(), 1);
    std::vector<int16_t> out;
    if (!h) return out;
    const int32_t rate = RECORDHUBGetChInfo(h, RHCH_SAMPLE_RATE, c);
    for (int32_t s = 0; s < seconds; ++s) {
      if (!RECORDHUBJumpTimeControl(h, from + s)) break;
      const int16_t* p = static_cast<const int16_t*>(RECORDHUBGetWaveBufHandle(h, c, kind));
      if (p) out.insert(out.end(), p, p + rate);
    }
    RECORDHUBDeleteInfo(h);
    return out;
  }
  std::string dir, source, target;
  RecordingView view{};
  HRECORDHUB hub = nullptr;
  CutOutState s;
  FakeUi ui;
  FakePlugins plugins;
};

TEST_F(TinyCut, ReadsBackTheRangeWithTheNextDaysDate) {
  s.startPoint = 20;  // second 5 first, reversed: the run swaps the points
  s.endPoint = 12;
  ASSERT_EQ(WaveOutRun(hub, view, s, target.c_str(), ui, plugins), 1);
  EXPECT_EQ(plugins.started, 1);
  EXPECT_EQ(plugins.done, 1);
  EXPECT_EQ(plugins.path, target);
  EXPECT_EQ(plugins.start, 3);
  EXPECT_EQ(plugins.end, 5);
  EXPECT_EQ(s.framesWritten, 2);
  EXPECT_EQ(s.file, nullptr);
  RecordingView back{};
  HRECORDHUB cut = testing::OpenHub(target.c_str(), 1, &back);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(RECORDHUBGetInfo(cut, RHINFO_TOTAL_SECONDS, 0), 2);
  EXPECT_EQ(RECORDHUBGetInfo(cut, RHINFO_CHANNEL_COUNT, 0), 3);
  EXPECT_EQ(RECORDHUBGetInfo(cut, RHINFO_EVENT_CHANNEL, 0), 1);
  // The recording starts at 23:59:58 on 31 December: three seconds later it is 1 January.
  const int32_t want[6] = {2027, 1, 1, 0, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(back.start[i], want[i]) << i;
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(Samples(target, c, 0, 2, RHWAVE_RAW), Samples(source, c, 3, 2, RHWAVE_RAW)) << c;
    EXPECT_EQ(RECORDHUBGetChInfo(cut, RHCH_SAMPLE_RATE, c), RECORDHUBGetChInfo(hub, RHCH_SAMPLE_RATE, c)) << c;
    EXPECT_EQ(RECORDHUBGetChInfo(cut, RHCH_SIGNAL_TYPE, c), RECORDHUBGetChInfo(hub, RHCH_SIGNAL_TYPE, c)) << c;
    if (c == 0) continue;  // the event channel is written with calibration 50 / 50
    for (int item : {RHCH_CAL_EU, RHCH_CAL_VU, RHCH_EU_OFFSET, RHCH_VU_OFFSET, RHCH_REC_LFF, RHCH_REC_HFF})
      EXPECT_EQ(RECORDHUBGetChInfo(cut, item, c), RECORDHUBGetChInfo(hub, item, c)) << c << " item " << item;

  }
  EXPECT_EQ(Samples(target, 0, 0, 2, RHWAVE_RAW), (std::vector<int16_t>{0, 0, 0, 0, 0, 7, 8, 0}));
  int32_t code = 0;
  char label[128] = {};
  ASSERT_EQ(RECORDHUBGetEventInfo(cut, 2, &code, label), 1);
  EXPECT_EQ(code, 8);
  EXPECT_STREQ(label, "Arousal");
  RECORDHUBDeleteInfo(cut);
}

TEST(CutOut, EndSecondOfARange) {
  struct Case { int32_t endPoint, expect; };
  // Base rate 200: an end point inside second 15 ends the range before it, its last sample
  // (the preset end of a whole recording) closes it.
  for (const Case& c : {Case{15 * 200, 15}, Case{15 * 200 + 100, 15}, Case{15 * 200 + 199, 16}, Case{0, 0},
                        Case{199, 1}, Case{28800 * 200 - 1, 28800}})
    EXPECT_EQ(ExportEndSecond(c.endPoint / 200, c.endPoint, 200), c.expect) << c.endPoint;
  EXPECT_EQ(ExportEndSecond(3, 7, 0), 3) << "no rate: the second as given";
}

// The whole recording as the setup dialog presets it (end point total seconds x R - 1): every
// frame of the source, the last second too, sample for sample.
TEST_F(TinyCut, TheWholeRecordingKeepsItsLastSecond) {
  const int32_t R = testing::kTinyRate, seconds = RECORDHUBGetInfo(hub, RHINFO_TOTAL_SECONDS, 0);
  ASSERT_EQ(seconds, 6);
  s.startPoint = 0, s.endPoint = seconds * R - 1;
  ASSERT_EQ(WaveOutRun(hub, view, s, target.c_str(), ui, plugins), 1);
  EXPECT_EQ(s.framesWritten, seconds);
  EXPECT_EQ(s.totalLength, seconds * R);
  HRECORDHUB cut = testing::OpenHub(target.c_str(), 1);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(RECORDHUBGetInfo(cut, RHINFO_TOTAL_SECONDS, 0), seconds);
  const int32_t channels = RECORDHUBGetInfo(cut, RHINFO_CHANNEL_COUNT, 0);
  RECORDHUBDeleteInfo(cut);
  for (int c = 1; c < channels; ++c)
    EXPECT_EQ(Samples(target, c, 0, seconds, RHWAVE_RAW), Samples(source, c, 0, seconds, RHWAVE_RAW)) << "channel " << c;
}

TEST_F(TinyCut, OneSecondWhenStartAndEndShareIt) {
  s.startPoint = 4, s.endPoint = 7;
  ASSERT_EQ(WaveOutRun(hub, view, s, target.c_str(), ui, plugins), 1);
  EXPECT_EQ(s.framesWritten, 1);
  EXPECT_EQ(s.totalLength, testing::kTinyRate);
}

TEST_F(TinyCut, RefusesTheOpenRecordingAndUnmarkedChannels) {
  const std::string before = testing::ReadAll(source);
  s.startPoint = 0, s.endPoint = 8;
  EXPECT_EQ(WaveOutRun(hub, view, s, source.c_str(), ui, plugins), 0);
  EXPECT_EQ(testing::ReadAll(source), before);
  EXPECT_EQ(plugins.started, 0);
  for (int j = 0; j < view.displayChannels; ++j) view.Pattern()[j].cutOut = 0;
  EXPECT_EQ(WaveOutRun(hub, view, s, target.c_str(), ui, plugins), 0);
  EXPECT_FALSE(plat::FileExists(target.c_str()));
  EXPECT_EQ(plugins.started, 0);
  EXPECT_EQ(ui.notices, ui.closed);
}

TEST_F(TinyCut, ARunThatStopsEarlyFailsAndLeavesTheOldFile) {
  ASSERT_TRUE(testing::WriteTinyRecording(target.c_str(), 1, 1, 2, 3));
  const std::string before = testing::ReadAll(target);
  s.startPoint = 0;
  s.endPoint = 60 * testing::kTinyRate;  // past the recording's end: the paging stops at 6 s
  EXPECT_EQ(WaveOutRun(hub, view, s, target.c_str(), ui, plugins), 0);
  EXPECT_EQ(plugins.done, 1);
  EXPECT_EQ(testing::ReadAll(target), before);
}

// Every file step of a cut-out failed in turn: the run answers 0 and the old file stays, or
// the file is whole.
TEST_F(TinyCut, AFailedWriteFailsTheRunAndKeepsTheOldFile) {
  ASSERT_TRUE(testing::WriteTinyRecording(target.c_str(), 1, 1, 2, 3));
  const std::string before = testing::ReadAll(target);
  s.startPoint = 0, s.endPoint = 16;
  int steps = 0;
  const bool last = plat::WithEachFileStepFailed(
      [&] { return WaveOutRun(hub, view, s, target.c_str(), ui, plugins) == 1; },
      [&](int n, bool answer) {
        EXPECT_EQ(s.file, nullptr);
        if (!answer) {
          EXPECT_EQ(testing::ReadAll(target), before) << "step " << n;
          return;
        }
        // A step the library repeats later (a section head, a flush) may fail harmlessly: a
        // run that answers success has left the whole file.
        EXPECT_EQ(Samples(target, 1, 0, 4, RHWAVE_RAW), Samples(source, 1, 0, 4, RHWAVE_RAW)) << "step " << n;
        EXPECT_EQ(Samples(target, 0, 0, 4, RHWAVE_RAW), Samples(source, 0, 0, 4, RHWAVE_RAW)) << "step " << n;
        ASSERT_TRUE(testing::WriteTinyRecording(target.c_str(), 1, 1, 2, 3));
      },
      &steps);
  EXPECT_TRUE(last);
  EXPECT_GE(steps, 3);  // under Wine the file library's own steps are out of the seam's reach
  EXPECT_NE(testing::ReadAll(target), before);
}

// The short night of the demo generator, cut filtered: the new file's raw samples are the
// source's display-filtered ones read in the same page order.
TEST(CutOutShortNight, FilteredSamplesBecomeTheNewRecording) {
#ifdef SOMNARA_SHORT_NIGHT
  RecordingView view{};
  HRECORDHUB hub = testing::OpenHub(SOMNARA_SHORT_NIGHT, 30, &view);
  ASSERT_NE(hub, nullptr);
  RECORDHUBSetInfo(hub, RHINFO_DIGITAL_FILTER, 0, 1);
  for (int j = 0; j < view.displayChannels; ++j) {
    FillViewChannel(hub, view.HubChannel(j), &view.Pattern()[j]);
    view.Pattern()[j].cutOut = CutOutPreset(view.Pattern()[j].type);
  }
  const std::string target = testing::TempDir("somnara-cutout") + "SHORT-CUT.DAT";
  CutOutState s;
  s.filtered = 1;
  const int32_t R = view.baseRate;
  s.startPoint = 5 * R, s.endPoint = 15 * R + R / 2;
  FakeUi ui;
  FakePlugins plugins;
  ASSERT_EQ(WaveOutRun(hub, view, s, target.c_str(), ui, plugins), 1);
  EXPECT_EQ(s.framesWritten, 10);
  HRECORDHUB cut = testing::OpenHub(target.c_str(), 10);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(RECORDHUBGetInfo(cut, RHINFO_TOTAL_SECONDS, 0), 10);
  ASSERT_EQ(RECORDHUBGetInfo(cut, RHINFO_CHANNEL_COUNT, 0), view.channels);
  ASSERT_TRUE(RECORDHUBJumpTimeControl(hub, 5));
  for (int c = 0; c < view.channels; ++c) {
    const int32_t rate = RECORDHUBGetChInfo(hub, RHCH_SAMPLE_RATE, c);
    const int32_t type = RECORDHUBGetChInfo(hub, RHCH_SIGNAL_TYPE, c);
    const int16_t* want = static_cast<const int16_t*>(RECORDHUBGetWaveBufHandle(hub, c, RHWAVE_FILTERED));
    const int16_t* got = static_cast<const int16_t*>(RECORDHUBGetWaveBufHandle(cut, c, RHWAVE_RAW));
    ASSERT_TRUE(want && got);
    const std::vector<int16_t> a(want, want + 10 * rate), b(got, got + 10 * rate);
    EXPECT_EQ(a, b) << "channel " << c << " type " << type;
    if (type > 1) {
      EXPECT_EQ(RECORDHUBGetChInfo(cut, RHCH_REC_LFF, c), RECORDHUBGetChInfo(hub, RHCH_DISP_LOWCUT, c)) << c;
      EXPECT_EQ(RECORDHUBGetChInfo(cut, RHCH_REC_HFF, c), RECORDHUBGetChInfo(hub, RHCH_DISP_HIGHCUT, c) / 1000) << c;
    }
  }
  RECORDHUBDeleteInfo(cut);
  RECORDHUBDeleteInfo(hub);
#else
  GTEST_SKIP() << "no short night in this build";
#endif
}

}  // namespace
}  // namespace somnara
