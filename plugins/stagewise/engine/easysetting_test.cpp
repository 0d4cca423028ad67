// The easy setting's measurement: the amplitude classes it suggests from the measured epochs,
// and its OK, which stages the recording with the presets of those classes.
#include "plugins/stagewise/engine/easysetting.h"

#include <gtest/gtest.h>

#include <memory>

#include "plugins/stagewise/engine/stagecode.h"

namespace {

using namespace stagewise;

struct Epoch {
  uint16_t stage;
  float eeg, emg, eog;
};

std::unique_ptr<AUTOSTAGEINFO> Measured(std::initializer_list<Epoch> epochs, int32_t start = 0) {
  auto info = AllocAutoStageInfo(nullptr);
  info->epochTime = 30;
  info->epochResults.assign(epochs.size() + size_t(start) + 5, AUTOSTAGEEPOCH{});
  int32_t i = start;
  for (const Epoch& e : epochs) {
    AUTOSTAGEEPOCH& r = info->epochResults[size_t(i++)];
    r.Stage = r.EpochStage = e.stage;
    r.EEGLevel = e.eeg, r.EMGAmp = e.emg, r.REMsAmp = e.eog;
  }
  info->runStartEpoch = start;
  info->epochsMeasured = int32_t(epochs.size());
  info->epochNext = info->epochHighWater = i;
  return info;
}

TEST(EasySetupResult, ClassBoundaries) {
  struct Case {
    float eeg, emg, eog;
    int16_t eegClass, emgClass, eogClass;
  };
  // Estimate exactly 10: Middle, exactly 20: Big; EMG 3 and 12 start Middle and Big; EOG 0 is Small.
  const Case cases[] = {
      {9.9f, 2.9f, 59.f, 0, 0, 0},   {10.f, 3.f, 60.f, 1, 1, 1},  {19.9f, 11.9f, 119.f, 1, 1, 1},
      {20.f, 12.f, 120.f, 2, 2, 2}, {0.f, 0.f, 0.f, 1, 1, 0},
  };
  for (const Case& c : cases) {
    auto info = Measured({{STAGE_W, c.eeg, c.emg, c.eog}});
    const EasyMeasurement m = EasySetupResult(*info);
    EXPECT_EQ(m.eegClass, c.eegClass) << c.eeg;
    EXPECT_EQ(m.emgClass, c.emgClass) << c.emg;
    EXPECT_EQ(m.eogClass, c.eogClass) << c.eog;
    EXPECT_EQ(info->judge.AutoSetEEGLevel, c.eegClass);
    EXPECT_EQ(info->judge.AutoSetEMGLevel, c.emgClass);
    EXPECT_EQ(info->judge.AutoSetEOGLevel, c.eogClass);
  }
}

TEST(EasySetupResult, MeansRangesAndWhichEpochsCount) {
  // A REM epoch before the first waking one, an unstaged one, a chin of 150 uV left out of the
  // mean (not of the range), and eye movements counted in W, REM, S1 and S2 only.
  auto info = Measured({{STAGE_REM, 30, 1, 80},
                        {STAGE_NONE, 99, 99, 99},
                        {STAGE_W, 12, 20, 0},
                        {STAGE_S2, 8, 10, 40},
                        {STAGE_S3, 10, 150, 500},
                        {STAGE_REM, 50, 1, 60}},
                       3);
  const EasyMeasurement m = EasySetupResult(*info);
  EXPECT_EQ(m.epochs, 5);
  // The REM epoch first set the ranges; the W epoch, the first one counted, started them again.
  EXPECT_FLOAT_EQ(m.eegMin, 8);
  EXPECT_FLOAT_EQ(m.eegMax, 12);
  EXPECT_FLOAT_EQ(m.eegEstimate, (8 + 10) / 2.f);
  EXPECT_FLOAT_EQ(m.emgMin, 10);
  EXPECT_FLOAT_EQ(m.emgMax, 150);
  EXPECT_FLOAT_EQ(m.emgMean, 15);
  EXPECT_FLOAT_EQ(m.eogMean, (80 + 40 + 60) / 3.f);  // the first REM epoch's eye movements count
  EXPECT_FLOAT_EQ(m.eogMin, 0);  // the W epoch's own 0 started the range
  EXPECT_FLOAT_EQ(m.eogMax, 60);
}

TEST(EasySetupResult, OnlyTheMeasuredEpochsAndTheDigitalFilter) {
  auto info = Measured({{STAGE_W, 16, 8, 40}, {STAGE_W, 16, 8, 40}, {STAGE_W, 40, 40, 400}});
  info->epochsMeasured = 2;
  info->digitalFilterSw = 1;
  const EasyMeasurement m = EasySetupResult(*info);
  EXPECT_EQ(m.epochs, 2);
  EXPECT_FLOAT_EQ(m.eegEstimate, 20);  // 16 x 1.25
  EXPECT_FLOAT_EQ(m.emgMean, 10);
  EXPECT_FLOAT_EQ(m.eogMean, 50);
  EXPECT_EQ(m.eegClass, 2);
  EXPECT_EQ(m.emgClass, 1);
  EXPECT_EQ(m.eogClass, 0);
  // Measured beyond the store: only what was stored.
  info->epochsMeasured = 50;
  EXPECT_EQ(EasySetupResult(*info).epochs, 3);
  info->epochResults.clear();
  EXPECT_EQ(EasySetupResult(*info).epochs, 0);
}

}  // namespace
