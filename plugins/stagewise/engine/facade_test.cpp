// The engine as the plug-in window and the runner drive it: a run from a start epoch, pages
// analysed and stored, the end with its judgement, and the one second pass.
#include "plugins/stagewise/engine/facade.h"

#include <gtest/gtest.h>

#include <cstring>

#include "plugins/stagewise/engine/fakebanks.h"
#include "plugins/stagewise/engine/fakehost.h"
#include "plugins/stagewise/engine/stagecode.h"

namespace {

using namespace stagewise;

struct Bench {
  stagewise_test::SpyFilterBank filters;
  stagewise_test::LoggedSpectrum spectrum;
  stagewise_test::MemoryHypno hypno;
  stagewise_test::RecordingHost host;
  std::unique_ptr<AUTOSTAGEINFO> info = AllocAutoStageInfo(nullptr);
  AnalysisLibraries libs{&filters, &spectrum, &hypno, nullptr};
  StageEngine engine{*info, libs, host};

  explicit Bench(int32_t epochs) {
    info->epochCount = epochs;
    info->epochTime = info->pageTime = 30;
    info->language = 0;
    info->judge.RetryAutoLevelSw = 1;
    info->judge.EMGHistMaxVal = 100;
    host.tick = 5000;
    host.answer = 1;
  }
};

TEST(StageEngine, RunStoresFromItsStartEpochAndEndsJudged) {
  Bench b(6);
  b.info->judge.EMGRefCount = 7, b.info->judge.EMGRefSum = 3, b.info->judge.AutoLevelRetryCount = 1;
  b.engine.Configure(0);
  ASSERT_TRUE(b.engine.BeginRun(60));
  EXPECT_TRUE(b.engine.Running());
  EXPECT_EQ(2, b.info->runStartEpoch);
  EXPECT_EQ(2, b.info->epochNext);
  EXPECT_EQ(5000u, b.info->runStartTick);
  EXPECT_EQ(0, b.info->judge.EMGRefCount);
  EXPECT_EQ(0, b.info->judge.EMGRefSum);
  EXPECT_EQ(0, b.info->judge.AutoLevelRetryCount);
  EXPECT_EQ(1, b.info->preScore);
  for (int k = 0; k < 5; ++k) b.engine.AnalysePage();  // the fifth finds the store full
  EXPECT_EQ(6, b.info->epochNext);
  EXPECT_EQ(6u, b.hypno.preStages.size());
  b.host.tick = 5000 + 12345;
  b.engine.EndRun();
  EXPECT_FALSE(b.engine.Running());
  EXPECT_EQ(1, b.host.statusTexts);
  EXPECT_EQ(1, b.host.dialogs);  // four judged epochs: worth a second pass
  EXPECT_EQ(1, b.host.reAnalyses);
  EXPECT_NE(nullptr, std::strstr(b.info->status, " 13 seconds")) << b.info->status;
  // Without EEG every epoch is written as no stage.
  for (int32_t s : b.hypno.preStages) EXPECT_EQ(HYPSTAGE_NONE, s);

  ASSERT_TRUE(b.engine.BeginSecondPass());
  EXPECT_EQ(1, b.info->judge.AutoLevelRetryCount);
  EXPECT_EQ(2, b.info->epochNext);
  for (int k = 0; k < 4; ++k) b.engine.AnalysePage();
  b.engine.EndRun();
  EXPECT_EQ(1, b.host.dialogs);  // not offered again
  EXPECT_EQ(2, b.host.statusTexts);
}

TEST(StageEngine, PagesOutsideARunAreScoredNotStored) {
  Bench b(4);
  b.engine.AnalysePage();
  EXPECT_TRUE(b.hypno.preStages.empty());
  EXPECT_EQ(0, b.info->epochNext);
  b.engine.EndRun();  // nothing to end
  EXPECT_EQ(0, b.host.statusTexts);
}

TEST(StageEngine, NoStoreNoRun) {
  Bench b(0);
  EXPECT_FALSE(b.engine.BeginRun(0));
  EXPECT_FALSE(b.engine.Running());
  EXPECT_FALSE(b.engine.BeginSecondPass());
  EXPECT_FALSE(b.engine.Running());
}

}  // namespace

namespace {

TEST(StageEngine, EasyMeasurementEndsAfterItsEpochsWithoutAJudgement) {
  Bench b(20);
  b.info->AutoSetupEpoch = 3;
  b.engine.Configure(0);
  ASSERT_TRUE(b.engine.BeginEasyMeasurement(30));
  EXPECT_TRUE(b.engine.Running());
  EXPECT_EQ(1, b.info->easyMeasuring);
  for (int k = 0; k < 2; ++k) {
    b.engine.AnalysePage();
    EXPECT_FALSE(b.engine.EasyMeasured());
  }
  b.engine.AnalysePage();
  EXPECT_TRUE(b.engine.EasyMeasured());
  EXPECT_EQ(3, b.info->epochsMeasured);
  b.info->judge.AutoSetEMGLevel = 2;
  const EasyMeasurement m = b.engine.EndEasyMeasurement();
  EXPECT_FALSE(b.engine.Running());
  EXPECT_EQ(0, b.info->easyMeasuring);
  EXPECT_FALSE(b.engine.EasyMeasured());
  EXPECT_EQ(0, b.host.statusTexts);  // no judgement, no retry offer
  EXPECT_EQ(0, b.host.dialogs);
  // The three measured epochs, from the start epoch on; their suggestions replace the old ones.
  EXPECT_EQ(3, m.epochs);
  EXPECT_EQ(1, b.info->runStartEpoch);
  EXPECT_EQ(m.eegClass, b.info->judge.AutoSetEEGLevel);
  EXPECT_EQ(m.emgClass, b.info->judge.AutoSetEMGLevel);
  EXPECT_EQ(m.eogClass, b.info->judge.AutoSetEOGLevel);
  EXPECT_EQ(1, m.emgClass);  // no chin measured: Middle
  // The analysis that follows is an ordinary run.
  ASSERT_TRUE(b.engine.BeginRun(0));
  EXPECT_EQ(0, b.info->epochsMeasured);
  b.engine.AnalysePage();
  EXPECT_FALSE(b.engine.EasyMeasured());
}

}  // namespace
