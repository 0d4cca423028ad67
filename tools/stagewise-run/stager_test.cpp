// The runner stages as the viewer would: its display filters follow the viewer's "Enable Filter
// at File Open", and the K-complexes of the night's S2 epochs reach the stager the way up that
// its detector looks for them (a negative potential is a positive value), from the native file
// and from its EDF copy alike; the judged stages of two hours of a clinic night stay as pinned.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pagefeed.h"
#include "plugins/stagewise/engine/stageinfo.h"
#include "stager.h"
#include "stages.h"

#ifndef STAGEWISE_RUN_HALF_NIGHT
#error "STAGEWISE_RUN_HALF_NIGHT names the half-hour night's stem (STEM.DAT and STEM.stages.csv)"
#endif
#ifndef STAGEWISE_RUN_CLINIC_NIGHT
#error "STAGEWISE_RUN_CLINIC_NIGHT names the two-hour clinic night's stem (STEM.EDF, STEM-source.stages.csv)"
#endif

using namespace stagewise_run;

namespace {

const std::string kStem = STAGEWISE_RUN_HALF_NIGHT;

void WriteText(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

TEST(ViewerFilters, FollowTheSettingsFolderElseTheViewersFactoryFile) {
  // The factory viewer opens a recording with its display filters off.
  EXPECT_FALSE(ViewerFiltersAtOpening(FactorySettingsFolder()));
  const std::string folder = testing::TempDir() + "sw-viewer-ini/";
  std::remove((folder + "SOMNARA.INI").c_str());
  EXPECT_FALSE(ViewerFiltersAtOpening(folder)) << "no SOMNARA.INI: the factory file";
  const struct {
    const char* text;
    bool on;
  } kCases[] = {
      {"[INITIAL]\r\nInitFilterON=1\r\n", true},
      {"[INITIAL]\r\nInitFilterON=0\r\n", false},
      {"[INITIAL]\r\nFontSize=12\r\n", false},  // the key missing: 0, as the viewer reads it
      {"[INITIAL]\r\nInitFilterON=2\r\n", true},
  };
  std::filesystem::create_directories(folder);
  for (const auto& c : kCases) {
    WriteText(folder + "SOMNARA.INI", c.text);
    EXPECT_EQ(ViewerFiltersAtOpening(folder), c.on) << c.text;
    EXPECT_EQ(ViewerFiltersAtOpening(folder.substr(0, folder.size() - 1)), c.on) << "without the final separator";
  }
  std::remove((folder + "SOMNARA.INI").c_str());
}

TEST(ViewerFilters, TheStagerIsToldTheSwitchThePagesWereFiltered) {
  for (const bool on : {false, true}) {
    FeedOptions o;
    o.baseFile = ViewerFactorySettings();
    o.displayFilters = on;
    PageFeeder f;
    std::string error;
    ASSERT_TRUE(f.Open(kStem + ".DAT", o, &error)) << error;
    EXPECT_EQ(f.DisplayFilters(), on);
    EXPECT_EQ(ShapeOf(f).digitalFilters, on);
  }
}

// The stager with the factory settings, and the night's pages fed as the runner feeds them.
void OpenAsRunner(NightStager& stager, PageFeeder& f, const std::string& path) {
  std::string error;
  EXPECT_TRUE(stager.Load(FactorySettingsFolder(), "", &error)) << error;
  FeedOptions o;
  o.baseFile = ViewerFactorySettings();
  o.displayFilters = ViewerFiltersAtOpening(FactorySettingsFolder());
  stager.AddFilterRequests(&o);
  EXPECT_TRUE(f.Open(path, o, &error)) << error;
}

// K-complexes counted in the epochs the truth scores S2, with the EEG pages as fed or with
// their sign turned over.
int64_t KComplexesInS2(bool inverted) {
  NightStager stager;
  PageFeeder f;
  OpenAsRunner(stager, f, kStem + ".DAT");
  std::string error;
  StageTable truth;
  EXPECT_TRUE(ReadStageFile(kStem + ".stages.csv", &truth, &error)) << error;
  std::vector<int16_t> turned;
  const auto pages = [&](const std::function<bool(const FeedPage&)>& page) {
    return f.FeedAll([&](const FeedPage& p) {
      if (!inverted) return page(p);
      FeedPage q = p;
      std::vector<std::vector<int16_t>> keep;
      for (FeedChannel& c : q.channels) {
        if (c.type != 4) continue;  // EEG
        keep.emplace_back(c.samples, c.samples + c.count);
        for (int16_t& x : keep.back()) x = int16_t(x == -32768 ? 32767 : -x);
        c.samples = keep.back().data();
      }
      return page(q);
    });
  };
  StagedNight night;
  EXPECT_TRUE(stager.Stage(ShapeOf(f), pages, &night, &error)) << error;
  const auto& epochs = stager.Record().epochResults;
  int64_t found = 0, s2 = 0;
  for (size_t e = 0; e < truth.stages.size() && e < epochs.size(); ++e)
    if (truth.stages[e] == kS2) ++s2, found += epochs[e].KCompCount;
  EXPECT_GT(s2, 5) << "the half night has S2 epochs to look in";
  return found;
}

// The night's epochs as the stager judged them, staged from one of its files as the runner
// stages it.
std::vector<stagewise::AUTOSTAGEEPOCH> JudgedEpochs(const std::string& path, StagedNight* night) {
  NightStager stager;
  PageFeeder f;
  OpenAsRunner(stager, f, path);
  std::string error;
  const auto pages = [&](const std::function<bool(const FeedPage&)>& page) { return f.FeedAll(page); };
  EXPECT_TRUE(stager.Stage(ShapeOf(f), pages, night, &error)) << error;
  return stager.Record().epochResults;
}

TEST(KComplexes, TheStagerFindsTheSameInTheEdfCopy) {
  // The native file stores EEG negative up, its EDF copy with the physiological sign: read
  // through the system's readers both give the stager the same signal, epoch for epoch.
  StagedNight fromNative, fromEdf;
  const auto native = JudgedEpochs(kStem + ".DAT", &fromNative);
  const auto edf = JudgedEpochs(kStem + ".EDF", &fromEdf);
  StageTable truth;
  std::string error;
  ASSERT_TRUE(ReadStageFile(kStem + ".stages.csv", &truth, &error)) << error;
  ASSERT_EQ(native.size(), edf.size());
  ASSERT_GE(native.size(), truth.stages.size());
  int64_t inS2 = 0;
  for (size_t e = 0; e < native.size(); ++e) {
    SCOPED_TRACE("epoch " + std::to_string(e));
    EXPECT_EQ(edf[e].KCompCount, native[e].KCompCount);
    EXPECT_EQ(edf[e].KCompTime, native[e].KCompTime);
    EXPECT_EQ(edf[e].SpindleCount, native[e].SpindleCount);
    EXPECT_EQ(edf[e].DeltaTime, native[e].DeltaTime);
    EXPECT_EQ(edf[e].EpochStage, native[e].EpochStage);
    EXPECT_EQ(edf[e].Stage, native[e].Stage);
    EXPECT_EQ(edf[e].StageScore, native[e].StageScore);
    if (e < truth.stages.size() && truth.stages[e] == kS2) inS2 += native[e].KCompCount;
  }
  EXPECT_EQ(fromEdf.stages, fromNative.stages);
  EXPECT_EQ(fromEdf.judgedEpochs, fromNative.judgedEpochs);
  EXPECT_GT(inS2, 0) << "the S2 epochs hold K-complexes that the stager finds";
}

// A night's stages as runs of one stage: "W 30, S1 4, S2 21, ...".
std::string Runs(const std::vector<uint8_t>& stages) {
  static const char* const kNames[] = {"-", "W", "REM", "S1", "S2", "S3", "S4", "MT"};
  std::string text;
  for (size_t i = 0; i < stages.size();) {
    size_t j = i;
    while (j < stages.size() && stages[j] == stages[i]) ++j;
    text += std::string(text.empty() ? "" : ", ") + (stages[i] < 8 ? kNames[stages[i]] : "?") + " " + std::to_string(j - i);
    i = j;
  }
  return text;
}

// The clinic night's truth and its judged stages, as runs of one stage.
const char kClinicTruth[] = "W 40, S1 11, S2 17, S3 11, S4 47, S3 7, S2 16, W 1, S1 2, S2 70, REM 14, W 4";
const char kClinicStaged[] =
    "W 40, S1 13, S2 4, S1 1, S2 10, S3 11, S4 47, S3 7, S2 1, S1 1, S2 6, S1 1, S2 7, W 1, S1 3, S2 10, "
    "S1 2, S2 3, S1 1, S2 14, S1 1, S2 6, S1 1, S2 2, S1 1, S2 11, S1 7, S2 9, S1 1, REM 12, S1 2, W 4";

// The judged stages of two hours of a clinic night with the factory settings, epoch by epoch,
// so that a change to the levels or the rules shows here in review (the truth beside them for
// the reader: a change that moves them towards it is a mend).
TEST(ClinicNight, JudgedStagesStayAsPinned) {
  const std::string stem = STAGEWISE_RUN_CLINIC_NIGHT;
  StagedNight night;
  JudgedEpochs(stem + ".EDF", &night);
  EXPECT_EQ(night.slots, "EEG1 C3-M2, EEG2 F4-M1, Alpha1 O1-M2, Alpha2 O2-M1, EOG1 E1-M2, EOG2 E2-M2, EMG Chin EMG");
  StageTable truth;
  std::string error;
  ASSERT_TRUE(ReadStageFile(stem + "-source.stages.csv", &truth, &error)) << error;
  EXPECT_EQ(Runs(truth.stages), kClinicTruth);
  EXPECT_EQ(Runs(night.stages), kClinicStaged);
}

TEST(KComplexes, TheStagerFindsThemInTheS2EpochsAndNotTurnedOver) {
  const int64_t stored = KComplexesInS2(false), turned = KComplexesInS2(true);
  EXPECT_GT(stored, 0);
  EXPECT_GT(stored, 3 * turned) << "turned over, a K-complex is a trough first: the detector passes it by";
}

}  // namespace
