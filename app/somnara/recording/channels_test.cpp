/*
 * Checks how display channels are set up on the monitor and how one page travels from the hub to
 * the monitor and the plug-ins. The rule tests call plain functions with numbers, while the tests
 * that need a recording open a short night, change the hub, run the set-up and read back what the
 * recording monitor and feed logged. Hub changes come before MonitorSetupChannels because it
 * copies the channels into the view. Where page traffic is compared, the log is cleared after
 * set-up so that only PageRefresh or the update is seen.
 */
#include "app/somnara/recording/channels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/somnara/recording/view_testing.h"
#include "brainwatch.h"

namespace somnara {
namespace {

using testing::RecordingFeed;
using testing::RecordingMonitor;

// Types 0 and 1 are skipped even when their shown flag is 1. For the other types the flag decides
// only whether the monitor gets the wave; the plug-ins get it either way.
TEST(PageFeedRules, FeedByTypeAndShownFlag) {
  EXPECT_EQ(FeedFor(0, 1), Feed::Skip);
  EXPECT_EQ(FeedFor(1, 1), Feed::Skip);
  EXPECT_EQ(FeedFor(4, 1), Feed::MonitorAndPlugins);
  EXPECT_EQ(FeedFor(4, 0), Feed::PluginsOnly);
  EXPECT_EQ(FeedFor(15, 0), Feed::PluginsOnly);
}

TEST(PageFeedRules, EpochLabelsAskedPerPage) {
  struct Case { int32_t rate, epoch, page, labels; };
  // Labels are counted while k x epoch <= page + epoch: 30 s epochs on a 60 s page give k = 0 to
  // 3, so 4. 5 s on 600 s would give 122 and is cut to 100. An epoch of 0 never ends the count by
  // itself, so the cap must, and a page of -100 fails already at k = 0.
  for (const Case& c : {Case{200, 30, 30, 3}, Case{200, 30, 60, 4}, Case{200, 30, 10, 2}, Case{100, 5, 600, 100},
                        Case{100, 30, 0, 2}, Case{100, 0, 30, 100}, Case{100, 30, -100, 0}}) {
    EXPECT_EQ(EpochLabelCount(c.rate, c.epoch, c.page), c.labels) << c.epoch << "/" << c.page;
  }
}

// The leading event channel is taken off first, so 17 with one gives 16. 200 is cut to the size of
// a pattern, and 0 channels with one event channel must give 0, not -1.
TEST(PageFeedRules, DisplayChannelsAreClampedToAPattern) {
  EXPECT_EQ(DisplayChannelCount(17, 1), 16);
  EXPECT_EQ(DisplayChannelCount(16, 0), 16);
  EXPECT_EQ(DisplayChannelCount(200, 1), kViewChannels);
  EXPECT_EQ(DisplayChannelCount(0, 1), 0);
}

// Owns the view and the hub of one test. The view is declared before the hub because members are
// initialised in that order and OpenShortNight needs the view. The destructor body deletes the hub
// while the view still exists. A null hub means there is no short night, and each test must check
// for it before using the hub.
struct Opened {
  std::unique_ptr<RecordingView> v = std::make_unique<RecordingView>();
  HRECORDHUB hub = testing::OpenShortNight(v.get());
  ViewerSettings s{};
  Opened() { SettingsDefaults(&s); }
  ~Opened() {
    if (hub) RECORDHUBDeleteInfo(hub);
  }
};

// Display channel i is hub channel i + e, with and without the leading event channel.
TEST(PageFeed, SetupAndFeedFollowTheHubChannels) {
  for (int16_t e : {1, 0}) {
    Opened o;
    if (!o.hub) GTEST_SKIP() << "no short night in this build";
    ASSERT_EQ(RECORDHUBGetInfo(o.hub, RHINFO_EVENT_CHANNEL, 0), 1);
    // Taking the event flag away turns the former event channel into display channel 0, so every
    // index below shifts by one.
    if (e == 0) RECORDHUBSetInfo(o.hub, RHINFO_EVENT_CHANNEL, 0, 0);
    RecordingMonitor m;
    MonitorSetupChannels(m, o.hub, *o.v, o.s, SetupFlags{});
    const int32_t channels = RECORDHUBGetInfo(o.hub, RHINFO_CHANNEL_COUNT, 0);
    ASSERT_EQ(o.v->eventChannels, e);
    ASSERT_EQ(o.v->displayChannels, channels - e);
    for (int32_t i = 0; i < o.v->displayChannels; ++i) {
      char label[40] = {};
      RECORDHUBGetChText(o.hub, RHCHTEXT_LABEL, i + e, label);
      EXPECT_STREQ(o.v->patterns[0][i].label, label) << i;
      EXPECT_EQ(o.v->patterns[0][i].type, RECORDHUBGetChInfo(o.hub, RHCH_SIGNAL_TYPE, i + e));
    }
    RecordingFeed feed;
    // Drops the set-up messages, so the counts below belong to the page alone.
    m.sent.clear();
    const int32_t start = PageRefresh(m, feed, o.hub, *o.v);
    EXPECT_EQ(start, 0);
    size_t expected = 0;
    // Counts with a shown flag of 1, which relies on the short night hiding no channel; only the
    // type can then exclude one.
    for (int32_t i = 0; i < o.v->displayChannels; ++i) expected += FeedFor(o.v->patterns[0][i].type, 1) != Feed::Skip;
    EXPECT_EQ(m.Count(BWM_PAGEWAVE), expected);
    EXPECT_EQ(feed.waves.size(), expected);
    for (const testing::FedWave& w : feed.waves) {
      // The first sample is compared with the hub's own page buffer at display + e, so a feed that
      // forgot the offset would deliver the neighbouring channel's wave.
      const auto* buf = static_cast<const int16_t*>(RECORDHUBGetWaveBufHandle(o.hub, w.display + e, RHWAVE_PAGE));
      ASSERT_NE(buf, nullptr);
      EXPECT_EQ(w.first, buf[0]) << w.display;
      EXPECT_EQ(w.count, RECORDHUBGetChInfo(o.hub, RHCH_PAGE_SAMPLES, w.display + e));
    }
    // Marks go out once when there is an event channel and not at all without one, to the monitor
    // and the plug-ins alike.
    EXPECT_EQ(m.Count(BWM_PAGEMARKS), static_cast<size_t>(e));
    EXPECT_EQ(feed.marks, e);
    EXPECT_EQ(feed.epochs, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(m.Count(BWM_PAGEDONE), 1u);
    EXPECT_EQ(feed.done, std::vector<int32_t>{0});
    // Page-done has to be the last message, after all waves and marks of the page.
    EXPECT_EQ(m.sent.back().msg, static_cast<uint32_t>(BWM_PAGEDONE));
  }
}

TEST(PageFeed, HiddenChannelsReachThePluginsAndOffChannelsNothing) {
  Opened o;
  if (!o.hub) GTEST_SKIP() << "no short night in this build";
  RecordingMonitor m;
  const int32_t e = RECORDHUBGetInfo(o.hub, RHINFO_EVENT_CHANNEL, 0);
  RECORDHUBSetChInfo(o.hub, RHCH_SHOW, 0 + e, 0);         // display 0 hidden
  RECORDHUBSetChInfo(o.hub, RHCH_SIGNAL_TYPE, 1 + e, 0);  // display 1 OFF
  RECORDHUBSetChInfo(o.hub, RHCH_SIGNAL_TYPE, 2 + e, 1);  // display 2 EVENT
  // Set-up runs after the three changes so that the view's copy of types and shown flags includes
  // them.
  MonitorSetupChannels(m, o.hub, *o.v, o.s, SetupFlags{});
  RecordingFeed feed;
  m.sent.clear();
  PageRefresh(m, feed, o.hub, *o.v);
  std::vector<int32_t> toMonitor, toPlugins;
  for (const testing::SentMessage& s : m.sent)
    if (s.msg == BWM_PAGEWAVE) toMonitor.push_back(static_cast<int32_t>(s.wp & 0xFFFF));
  for (const testing::FedWave& w : feed.waves) toPlugins.push_back(w.display);
  ASSERT_GE(toPlugins.size(), 1u);
  EXPECT_EQ(toPlugins.front(), 0);
  // Display 0 is hidden and 1 and 2 are skipped by type, so 3 is the first strip the monitor gets.
  EXPECT_EQ(toMonitor.front(), 3);
  for (int32_t skipped : {1, 2}) {
    EXPECT_EQ(std::count(toPlugins.begin(), toPlugins.end(), skipped), 0);
    EXPECT_EQ(std::count(toMonitor.begin(), toMonitor.end(), skipped), 0);
  }
  // The hidden display 0 is the one channel the plug-ins get beyond the monitor's.
  EXPECT_EQ(toPlugins.size(), toMonitor.size() + 1);
}

TEST(PageFeed, UpdateKeepsTheMarkPropertyAndWithoutRecordingClears) {
  Opened o;
  if (!o.hub) GTEST_SKIP() << "no short night in this build";
  RecordingMonitor m;
  MonitorSetupChannels(m, o.hub, *o.v, o.s, SetupFlags{});
  m.sent.clear();
  MonitorUpdateChannels(m, o.hub, *o.v, o.s);
  for (const testing::SentMessage& s : m.sent)
    EXPECT_FALSE(s.msg == MonitorPort::kSetProperty && (s.wp & 0xFFFF) == BWP_CHMARK);
  RecordingFeed feed;
  // With open mode 0 the page feed must not read the hub's page: it answers -1 and sends a single
  // message that clears the traces.
  o.v->openMode = 0;
  m.sent.clear();
  EXPECT_EQ(PageRefresh(m, feed, o.hub, *o.v), -1);
  ASSERT_EQ(m.sent.size(), 1u);
  EXPECT_EQ(m.sent[0].msg, static_cast<uint32_t>(BWM_CLEARTRACES));
}

TEST(PageFeed, LowCutOffsetsAreZeroOnTheMonitor) {
  Opened o;
  if (!o.hub) GTEST_SKIP() << "no short night in this build";
  const int32_t e = o.v->eventChannels;
  RECORDHUBSetChInfo(o.hub, RHCH_DISP_LOWCUT, e, 300);
  RecordingMonitor m;
  MonitorSetupChannels(m, o.hub, *o.v, o.s, SetupFlags{});
  // Counted because the check inside the loop would also pass if neither offset were ever sent;
  // both properties must arrive for display 0.
  int offsets = 0;
  for (const testing::SentMessage& s : m.sent) {
    const uint32_t prop = s.wp & 0xFFFF, index = (s.wp >> 16) & 0xFFFF;
    if (s.msg == MonitorPort::kSetProperty && index == 0 && (prop == BWP_CHOFFSETCAL || prop == BWP_CHOFFSETAD)) {
      EXPECT_EQ(s.lp, 0);
      ++offsets;
    }
  }
  EXPECT_EQ(offsets, 2);
}

// The monitor draws the converter value of physical zero on a strip's centre line, whatever
// physical value the recording gives its calibration at.
TEST(PageFeed, CentreLineIsPhysicalZero) {
  const struct {
    int32_t calEU, calVU, euOffset, vuOffset, zero;
  } cases[] = {
      {100, 1000, 0, 0, 0},         // native: calibrated at zero
      {100, 1000, 0, 2047, 2047},   // an offset converter range, zero at its centre
      {201, 2010, -50, 0, 500},     // EDF -50..151 over 0..2010: zero is digital 500
      {200, 4095, -100, 0, 2048},   // EDF -100..100 over 0..4095, rounded
      {1000, 1000, 30, 10, -20},
      {0, 1000, 5, 7, 7},           // no calibration: the converter offset as it stands
  };
  // The expected value is vuOffset - euOffset x calVU / calEU. For -100..100 over 0..4095 that is
  // 100 x 4095 / 200 = 2047.5, rounded to 2048. A calEU of 0 must not be divided by and leaves
  // vuOffset.
  for (const auto& c : cases) {
    ViewChannel v{};
    v.calEU = c.calEU, v.calVU = c.calVU, v.euOffset = c.euOffset, v.vuOffset = c.vuOffset;
    EXPECT_EQ(ConverterValueOfZero(v), c.zero) << c.calEU << "/" << c.calVU << " at " << c.euOffset;
  }
}

// A DC channel's centre line is the middle of its useful range, and its factory sensitivity
// keeps that range within a strip of 6 to 8 mm; breathing channels take theirs by unit.
TEST(PageFeed, DcChannelsCentreOnTheirUsefulRange) {
  const struct {
    int32_t type;
    const char* unit;
    bool dc;
    int32_t centre, sens, low, high;  // the range that must lie within 3.5 mm of the centre
  } cases[] = {
      {11, "%", true, 75, 8000, 50, 100},   {13, "bpm", true, 90, 20000, 30, 150}, {15, "", true, 6, 2000, 0, 12},
      {11, "", false, 0, 8000, 0, 0},       {13, "mV", false, 0, 20000, 0, 0},     {4, "uV", false, 0, 20000, 0, 0},
      {8, "uV", false, 0, 100000, -350, 350}, {8, "mV", false, 0, 100, 0, 0},      {10, "cmH2O", false, 0, 100, 0, 0},
      {8, "%", false, 0, 30000, -100, 100},  {8, "", false, 0, 30000, 0, 0},
  };
  // Sensitivity is in thousandths of a unit per mm, so SpO2 from 75 to 100 at 8000 takes 25 x 1000
  // / 8000 = 3.125 mm. Rows with low and high both 0 state no range; for them the centre has to
  // stay 0 when DcCentre answers false.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.unit);
    int32_t centre = 0;
    EXPECT_EQ(DcCentre(c.type, c.unit, &centre), c.dc);
    if (c.dc) EXPECT_EQ(centre, c.centre);
    const int32_t sens = DefaultSensitivity(c.type, c.unit);
    EXPECT_EQ(sens, c.sens);
    EXPECT_LE((c.high - centre) * 1000.0 / sens, 3.5);
    EXPECT_LE((centre - c.low) * 1000.0 / sens, 3.5);
  }
  // The pair handed to the monitor reads true: an EDF SpO2 of 0..100 % over -32768..32767.
  ViewChannel v{};
  v.calEU = 100, v.calVU = 65535, v.euOffset = 0, v.vuOffset = -32768;
  // 75 % lies 49151.25 steps above -32768 and rounds to 16383. One step is about 0.0015 %, so the
  // tolerance of 0.001 leaves room for rounding but not for an error of a whole step.
  const int32_t at75 = ConverterValueOf(v, 75);
  EXPECT_NEAR((at75 - v.vuOffset) * 100.0 / 65535, 75.0, 0.001);
  EXPECT_EQ(ConverterValueOf(v, 0), ConverterValueOfZero(v));
}

// Only channels without a stored sensitivity are filled in. The 7000 is stored before the defaults
// are applied, to show that it survives them, and afterwards no display channel may be left at 0.
TEST(PageFeed, ChannelsWithoutSensitivityGetTheirTypesDefault) {
  Opened o;
  if (!o.hub) GTEST_SKIP() << "no short night in this build";
  const int32_t e = o.v->eventChannels;
  RECORDHUBSetChInfo(o.hub, RHCH_SENSITIVITY, 1 + e, 7000);
  EXPECT_EQ(DefaultSensitivity(4), 20000);
  EXPECT_EQ(DefaultSensitivity(21), 0);
  ApplyDefaultSensitivities(o.hub, *o.v);
  EXPECT_EQ(RECORDHUBGetChInfo(o.hub, RHCH_SENSITIVITY, 0 + e), DefaultSensitivity(RECORDHUBGetChInfo(o.hub, RHCH_SIGNAL_TYPE, e)));
  EXPECT_EQ(RECORDHUBGetChInfo(o.hub, RHCH_SENSITIVITY, 1 + e), 7000);  // a stored one is kept
  for (int32_t i = 0; i < o.v->displayChannels; ++i) EXPECT_GT(RECORDHUBGetChInfo(o.hub, RHCH_SENSITIVITY, i + e), 0) << i;
}

}  // namespace
}  // namespace somnara
