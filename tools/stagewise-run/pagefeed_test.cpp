// A short demo night, native and its EDF+ copy, paged as the viewer pages it for its plug-ins.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "libs/exchanger/edfplus_recording.h"
#include "night.h"
#include "platform/fpmath.h"
#include "pagefeed.h"

#ifndef STAGEWISE_RUN_SHORT_NIGHT
#error "STAGEWISE_RUN_SHORT_NIGHT names the short night's stem (STEM.DAT and STEM.EDF)"
#endif

using namespace stagewise_run;

namespace {

// Each test adds ".DAT" or ".EDF" to this stem, and HumNight writes its own nights beside it as
// STEM-name.EDF, so the folder has to be writable.
const std::string kStem = STAGEWISE_RUN_SHORT_NIGHT;
// 95 s is 3 x 30 + 5, so the fourth page starts at 90 and holds only 5 s of recording.
constexpr int32_t kSeconds = 95;  // three whole pages and a part

// The demo night's signal channels in their recording order (the event channel reaches no plug-in).
std::vector<std::string> SignalLabels() {
  // The same two types are skipped here and in SignalTypes, so entry i of both lists is the same
  // channel. A change to one condition has to be made in the other too.
  std::vector<std::string> labels;
  for (const auto& c : demonight::Channels())
    if (c.type != 0 && c.type != 1) labels.push_back(c.label);
  return labels;
}
std::vector<int32_t> SignalTypes() {
  std::vector<int32_t> types;
  for (const auto& c : demonight::Channels())
    if (c.type != 0 && c.type != 1) types.push_back(c.type);
  return types;
}

// The vectors run in step: index p is the same page in each, and within a page index k is the same
// channel. The flag starts true and one bad channel on any page clears it for good.
struct Seen {
  std::vector<int32_t> starts, seconds;
  std::vector<std::vector<std::string>> labels;
  std::vector<std::vector<int32_t>> displays, types;
  bool countsMatchRates = true;
};

// Pages the whole recording and keeps copies of the labels, numbers and types. The samples are
// checked inside the callback, because their pointer is valid only there.
Seen Walk(PageFeeder& f) {
  Seen s;
  const int32_t fed = f.FeedAll([&](const FeedPage& p) {
    s.starts.push_back(p.startSecond);
    s.seconds.push_back(p.seconds);
    std::vector<std::string> labels;
    std::vector<int32_t> displays, types;
    for (const FeedChannel& c : p.channels) {
      labels.push_back(c.label);
      displays.push_back(c.display);
      types.push_back(c.type);
      // A channel at 200 samples per second must bring 30 x 200 = 6000 samples on a 30-s page, the
      // last page included.
      if (c.rate <= 0 || c.count != p.seconds * c.rate || !c.samples) s.countsMatchRates = false;
    }
    s.labels.push_back(labels);
    s.displays.push_back(displays);
    s.types.push_back(types);
    return true;
  });
  EXPECT_EQ(fed, int32_t(s.starts.size()));
  return s;
}

// The parameter is the file extension, so the same expectations run on the native night and on its
// EDF+ copy.
class ShortNight : public testing::TestWithParam<const char*> {};

TEST_P(ShortNight, PagesOfThirtySecondsInTheViewersChannelOrder) {
  PageFeeder f;
  std::string error;
  ASSERT_TRUE(f.Open(kStem + GetParam(), FeedOptions{}, &error)) << error;
  EXPECT_EQ(f.ReaderKind(), std::string(GetParam()) == ".DAT" ? 1 : 2);
  EXPECT_EQ(f.TotalSeconds(), kSeconds);
  // A part page counts as a page: 95 / 30 rounded up is 4.
  EXPECT_EQ(f.PageCount(), 4);
  const Seen s = Walk(f);
  EXPECT_EQ(s.starts, (std::vector<int32_t>{0, 30, 60, 90}));
  // The last page reports the full 30 s although the recording ends 5 s into it, so its sample
  // counts are those of a whole page.
  EXPECT_EQ(s.seconds, (std::vector<int32_t>{30, 30, 30, 30}));
  EXPECT_TRUE(s.countsMatchRates);
  // The EDF copy names its channels by the EDF rules (a type word and a name); the order and
  // the types are the native file's.
  const bool native = std::string(GetParam()) == ".DAT";
  const std::vector<std::string> labels = SignalLabels();
  const std::vector<int32_t> types = SignalTypes();
  for (size_t p = 0; p < s.labels.size(); ++p) {
    if (native) {
      EXPECT_EQ(s.labels[p], labels) << "page " << p;
      EXPECT_EQ(s.types[p], types) << "page " << p;
    } else {
      // EEG, EOG, chin EMG and ECG: the channels the stager reads, where the native file has them.
      ASSERT_EQ(s.types[p].size(), types.size());
      // Only the first eight types, and below the first six labels, are compared for the EDF copy.
      // The demo night therefore needs at least eight signal channels, or these ranges run past
      // the end.
      EXPECT_EQ(std::vector<int32_t>(s.types[p].begin(), s.types[p].begin() + 8),
                std::vector<int32_t>(types.begin(), types.begin() + 8));
      EXPECT_EQ(std::vector<std::string>(s.labels[p].begin(), s.labels[p].begin() + 6),
                std::vector<std::string>(labels.begin(), labels.begin() + 6));
    }
    // Strictly rising numbers rule out both a wrong order and a channel handed out twice; gaps
    // left by channels not shown are allowed.
    for (size_t k = 1; k < s.displays[p].size(); ++k) EXPECT_LT(s.displays[p][k - 1], s.displays[p][k]);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ShortNight, testing::Values(".DAT", ".EDF"));

TEST(PageFeeder, TheChannelTableCarriesThePositionLevelsOnThePositionChannelOnly) {
  PageFeeder f;
  std::string error;
  ASSERT_TRUE(f.Open(kStem + ".DAT", FeedOptions{}, &error)) << error;
  const std::vector<FeedChannelInfo> table = f.ChannelTable();
  const std::vector<int32_t> types = SignalTypes();
  const auto& bands = demonight::Positions();
  int withLevels = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    // The table may end with an all-zero entry beyond the signal channels. It has no levels and is
    // passed over here, and the bound check below guards types[i] against any other extra entry.
    if (table[i].levels == 0) continue;
    ++withLevels;
    ASSERT_LT(i, types.size());
    EXPECT_EQ(types[i], 15) << "the levels belong to the position channel";
    // This must stop the test on a mismatch, since the loop below indexes the level arrays by the
    // demo night's band count.
    ASSERT_EQ(table[i].levels, int32_t(bands.size()));
    for (size_t b = 0; b < bands.size(); ++b) {
      EXPECT_EQ(table[i].levelCentre[b], bands[b].code) << b;
      EXPECT_EQ(table[i].levelWidth[b], bands[b].cls) << b;
      EXPECT_EQ(table[i].levelLabel[b], bands[b].label) << b;
    }
  }
  EXPECT_EQ(withLevels, 1);
}

TEST(PageFeeder, TheCallbackStopsThePaging) {
  PageFeeder f;
  std::string error;
  ASSERT_TRUE(f.Open(kStem + ".DAT", FeedOptions{}, &error)) << error;
  int calls = 0;
  // The first call answers 1 < 2, true, and the second 2 < 2, false. The page that was answered
  // with false still counts as handed out, hence 2.
  EXPECT_EQ(f.FeedAll([&](const FeedPage&) { return ++calls < 2; }), 2);
  EXPECT_EQ(calls, 2);
}

#ifdef RECORDHUB_DISPLAY_FILTER_DESIGN
TEST(PageFeeder, TheDisplayFiltersShapeTheSamples) {
  // Settings that give every signal type a 1-15 Hz display band, narrower than the recorder's
  // own: with the filter switch off the pages are raw, with it on the band shapes them.
  const std::string base = testing::TempDir() + "sw-filters.INF";
  FILE* b = std::fopen(base.c_str(), "wb");
  ASSERT_NE(b, nullptr);
  std::fputs("[RECORDHUB]\r\nAutoFilterSet=2\r\n", b);
  // The cuts are in hundredths of a hertz: 100 is 1 Hz and 1500 is 15 Hz.
  for (int t = 2; t < 16; ++t) std::fprintf(b, "[Signal%d]\r\nLFF=100\r\nHFF=1500\r\n", t);
  std::fclose(b);
  std::vector<std::vector<int16_t>> pages[2];
  // Both rounds read the same settings file and differ only in the switch, so a difference in the
  // samples comes from the switch.
  for (int on = 0; on < 2; ++on) {
    PageFeeder f;
    std::string error;
    FeedOptions o;
    o.displayFilters = on != 0;
    o.baseFile = base;
    ASSERT_TRUE(f.Open(kStem + ".DAT", o, &error)) << error;
    f.FeedAll([&](const FeedPage& p) {
      // The samples are copied, as the pointer dies with the callback.
      pages[on].emplace_back(p.channels[0].samples, p.channels[0].samples + p.channels[0].count);
      return true;
    });
  }
  ASSERT_EQ(pages[0].size(), pages[1].size());
  EXPECT_NE(pages[0][1], pages[1][1]);
  std::remove(base.c_str());
}
#endif

TEST(PageFeeder, RefusesWhatIsNoRecording) {
  const std::string garbage = testing::TempDir() + "garbage.DAT";
  FILE* g = std::fopen(garbage.c_str(), "wb");
  ASSERT_NE(g, nullptr);
  // 37 is odd, so the bytes run through all 256 values before repeating, 16 times over.
  for (int i = 0; i < 4096; ++i) std::fputc((i * 37) & 0xFF, g);
  std::fclose(g);
  // Three refusals: a file with meaningless contents, a file that does not exist, and a
  // 300-character path.
  for (const std::string& path : {garbage, testing::TempDir() + "missing.EDF", std::string(300, 'a')}) {
    PageFeeder f;
    std::string error;
    EXPECT_FALSE(f.Open(path, FeedOptions{}, &error)) << path;
    // A search from position 0 backwards can match only at the start, so the message must begin
    // with the path.
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    // After a refused opening the feeder can still be asked: it has no pages and never calls the
    // callback.
    EXPECT_EQ(f.PageCount(), 0);
    EXPECT_EQ(f.FeedAll([](const FeedPage&) { return true; }), 0);
  }
  std::remove(garbage.c_str());
}

}  // namespace

namespace {

// A 2-minute EDF+ night of an EEG and a chin EMG, with hum at `hz` (0 none).
std::string HumNight(const std::string& name, int32_t hz, const std::string& prefilter) {
  exchanger::Recording r;
  r.seconds = 120;
  // The fixed seed makes every run write the same noise. The generator runs on from the first
  // channel into the second, so the two differ.
  uint32_t x = 99;
  for (int32_t type : {4, 6}) {
    exchanger::RecordingChannel c;
    c.label = type == 4 ? "EEG C3-A2" : "EMG Chin";
    c.unit = "uV";
    c.type = type;
    c.prefilter = prefilter;
    for (int64_t j = 0; j < int64_t{c.rate} * r.seconds; ++j) {
      x = x * 1664525u + 1013904223u;
      // The top 12 bits give -2048 to 2047, doubled -4096 to 4094. With the hum's 3000 added the
      // peak stays near 7100, well inside 16 bits.
      double v = double(int32_t(x >> 20) - 2048) * 2.0, sine = 0.0, cosine = 0.0;
      // The phase is hz x j over the rate, kept in whole numbers, so it does not drift over the
      // two minutes.
      if (hz) fpmath::SinCosOfTurn(int64_t{hz} * j, c.rate, &sine, &cosine);
      c.samples.push_back(int16_t(v + 3000.0 * sine));
    }
    r.channels.push_back(std::move(c));
  }
  const std::string path = kStem + "-" + name + ".EDF";
  return exchanger::WriteEdfPlus(path.c_str(), r) ? path : "";
}

}  // namespace

TEST(PageFeeder, MainsLineOfAnEdfNightFromTheSignalOrTheSettings) {
  // The "notched" row has the same 50 Hz hum as "hum50", but its prefilter text states a 50 Hz
  // notch, and no mains frequency is expected. "setting" has no hum, so its 60 can come only from
  // the options.
  const struct {
    const char* name;
    int32_t hum, setting;
    const char* prefilter;
    int32_t mains;
    MainsSource from;
    bool notch;
  } rows[] = {
      {"hum50", 50, 0, "HP:0.3Hz", 50, MainsSource::Signal, true},
      {"hum60", 60, 0, "", 60, MainsSource::Signal, true},
      {"quiet", 0, 0, "", 0, MainsSource::None, false},
      {"notched", 50, 0, "HP:0.3Hz N:50Hz", 0, MainsSource::None, false},
      {"setting", 0, 60, "", 60, MainsSource::Settings, true},
  };
  for (const auto& r : rows) {
    const std::string path = HumNight(r.name, r.hum, r.prefilter);
    ASSERT_FALSE(path.empty()) << r.name;
    FeedOptions options;
    options.defaultMains = r.setting;
    options.notchTypes = {4, 5, 6};
    PageFeeder feeder;
    std::string error;
    ASSERT_TRUE(feeder.Open(path, options, &error)) << error;
    EXPECT_EQ(feeder.Mains(), r.mains) << r.name;
    EXPECT_EQ(feeder.MainsFrom(), r.from) << r.name;
    // The frequency must also have reached the recording library, whose display notch works at it.
    EXPECT_EQ(RECORDHUBGetInfo(feeder.Hub(), RHINFO_MAINS_FREQUENCY, 0), r.mains) << r.name;
    for (int32_t c = 0; c < 2; ++c)
      EXPECT_EQ(RECORDHUBGetChInfo(feeder.Hub(), RHCH_DISP_NOTCH, c) != 0, r.notch) << r.name << " channel " << c;
    // The pages are still fed from the first on.
    std::vector<int32_t> starts;
    // push_back returns nothing, so the comma supplies the true that keeps the paging going.
    feeder.FeedAll([&](const FeedPage& p) { return starts.push_back(p.startSecond), true; });
    EXPECT_EQ(starts, (std::vector<int32_t>{0, 30, 60, 90})) << r.name;
  }
  PageFeeder feeder;
  std::string error;
  // No notch types are asked for here, yet the frequency is still found. A failed write gives an
  // empty path, which this assertion catches as a refused opening.
  ASSERT_TRUE(feeder.Open(HumNight("line", 50, ""), FeedOptions{}, &error)) << error;
  EXPECT_EQ(feeder.MainsLine(), "mains: 50 Hz (from the signal)");
}
