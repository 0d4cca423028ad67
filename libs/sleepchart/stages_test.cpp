// The stage buffer: writers, readers, pre-stages and their acceptance, the agreement, classes.
#include <gtest/gtest.h>

#include <random>

#include "sleepchart_fixtures.h"

using namespace sleepchart_test;

TEST(Stages, BufferOfThousandEpochs) {
  Record r;
  // A count of 0 is refused and creates nothing, which is why the write on the next line must
  // fail.
  EXPECT_EQ(NSLEEPCHARTCreateStageBuffer(r, 0), 0);
  EXPECT_EQ(NSLEEPCHARTSetStageInfo(r, 0, 1, 0, 0), -1) << "no buffer yet";
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(r, 1000), 1);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_EPOCHCOUNT, 0), 1000);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_LOADEDEPOCHS, 0), 1000);
  // The last epoch exists but is unscored, so stage and topics both read 0.
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(r, 999), 0);
}

TEST(Stages, WriterTable) {
  // Each row holds one write, then the expected return value, cursor and packed read-back. The
  // 1000 epochs have 1100 slots, so 1099 is the last epoch that can be written and 1100 the first
  // refused; a refused write leaves the cursor at 0.
  struct Case {
    const char* what;
    int32_t epoch, stage, topics, advance;
    int32_t result, current, readEpoch, readBack;
  } cases[] = {
      {"append at the count", -1, 4, 3, 1, 1001, 1001, 1000, 4 | 3 << 16},
      {"append without advance", -1, 2, 0, 0, 1001, 1000, 1000, 2},
      {"inside the count", 10, 9, 0x8000, 0, 1000, 10, 10, 9 | 0x8000 << 16},
      {"grows the count", 1050, 1, 0, 1, 1051, 1051, 1050, 1},
      {"last slot", 1099, 3, 0, 0, 1100, 1099, 1099, 3},
      {"at the capacity", 1100, 3, 0, 0, -1, 0, 1100, 0},
      {"far beyond", 5000000, 3, 0, 0, -1, 0, 5000000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new record for each row keeps one row's growth of the count from changing where the next
    // one appends.
    Record r;
    ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(r, 1000), 1);
    EXPECT_EQ(NSLEEPCHARTSetStageInfo(r, c.epoch, c.stage, c.topics, c.advance), c.result);
    EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_CURRENTEPOCH, 0), c.current);
    EXPECT_EQ(NSLEEPCHARTGetStageInfo(r, c.readEpoch), c.readBack);
  }
}

TEST(Stages, TopicsKeptOrCleared) {
  Record r;
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(r, 10), 1);
  NSLEEPCHARTSetStageInfo(r, 3, 1, 0x0105, 0);
  NSLEEPCHARTSetStageInfo(r, 3, 2, HYPTOPIC_KEEP, 0);
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(r, 3), 2 | 0x0105 << 16);
  NSLEEPCHARTSetStageInfo(r, 3, 2, 0x10000 | HYPTOPIC_KEEP, 0) ;  // only the low word counts
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(r, 3), 2 | 0x0105 << 16);
  NSLEEPCHARTSetStageInfo(r, 3, 2, 0, 0);
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(r, 3), 2);
}

TEST(Stages, PreStagesAndTheirAcceptance) {
  Record r;
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(r, 1000), 1);
  // Gives epoch 5 a stage unlike its pre-stage, so the reads below can tell the two scores apart.
  NSLEEPCHARTSetStageInfo(r, 5, HYPSTAGE_REM, 1, 0);
  // Appends with epoch -1, so each call returns the new pre-stage count. Epoch 5 gets stage 1 + 5
  // % 9 = 6 and topics 5.
  for (int32_t e = 0; e < 900; ++e) EXPECT_EQ(NSLEEPCHARTSetPreStageInfo(r, -1, 1 + e % 9, e & 0xFF, 1), e + 1);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_CURRENTEPOCH, 0), 900);
  // The pre-stage sits in the high half and the stage in the low one.
  EXPECT_EQ(NSLEEPCHARTGetCmpStageInfo(r, 5), (1 + 5 % 9) << 16 | HYPSTAGE_REM);
  EXPECT_EQ(NSLEEPCHARTGetCmpStageInfo(r, 900), 0);
  // The temporary score reads the pre-stages, and nothing beyond their count.
  NSLEEPCHARTSetInfo(r, HYPINFO_TEMPSCORE, 0, 1);
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(r, 5), (1 + 5 % 9) | 5 << 16);
  // Epoch 950 lies inside the 1000 stage epochs but beyond the 900 pre-stages, so the temporary
  // score must still read 0.
  NSLEEPCHARTSetStageInfo(r, 950, HYPSTAGE_WAKE, 0, 0);
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(r, 950), 0);
  EXPECT_EQ(NSLEEPCHARTDeterminatePreStage(r), 900);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_TEMPSCORE, 0), 0);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_EPOCHCOUNT, 0), 900);
  // The same value as under the temporary score, now read from the stages themselves.
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(r, 5), (1 + 5 % 9) | 5 << 16);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_MAXUPDATEEPOCH, 0), 0);
}

TEST(Stages, ClearModes) {
  // Mode 3 matches no clearing branch: the call reports success and both scores remain.
  for (int32_t mode : {0, 1, 2, 3}) {
    Record r;
    ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(r, 10), 1);
    NSLEEPCHARTSetStageInfo(r, 2, 4, 1, 0);
    NSLEEPCHARTSetPreStageInfo(r, 2, 5, 2, 0);
    EXPECT_EQ(NSLEEPCHARTClearStageData(r, mode), 1);
    const bool stageKept = mode == 2 || mode == 3, preKept = mode == 1 || mode == 3;
    EXPECT_EQ(NSLEEPCHARTGetStageInfo(r, 2), stageKept ? (4 | 1 << 16) : 0) << mode;
    // The shift drops the stage half, leaving the pre-stage to be checked alone.
    EXPECT_EQ(NSLEEPCHARTGetCmpStageInfo(r, 2) >> 16, preKept ? 5 : 0) << mode;
  }
  EXPECT_EQ(NSLEEPCHARTClearStageData(nullptr, 0), -1);
}

TEST(Stages, CountsNeverPassTheCapacity) {
  // The fixed seed makes every run repeat the same operations, so a failure can be reproduced.
  std::mt19937 random(24);
  for (int round = 0; round < 20; ++round) {
    Record r;
    // The 100 is the number of spare slots a new buffer gets beyond its epochs.
    const int32_t epochs = 1 + int32_t(random() % 300), capacity = epochs + 100;
    ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(r, epochs), 1);
    for (int op = 0; op < 2000; ++op) {
      // Ranges from -25 to capacity + 24, so the writes mix appends, valid epochs and epochs past
      // the last slot.
      const int32_t epoch = int32_t(random() % uint32_t(capacity + 50)) - 25;
      switch (random() % 4) {
        case 0: NSLEEPCHARTSetStageInfo(r, epoch, int32_t(random() % 12), int32_t(random()), int32_t(random() % 2)); break;
        case 1: NSLEEPCHARTSetPreStageInfo(r, epoch, int32_t(random() % 12), int32_t(random()), 1); break;
        case 2: NSLEEPCHARTSetStageInfo(r, -1, 1, 0, 1); break;
        case 3: NSLEEPCHARTSetPreStageInfo(r, -1, 1, 0, 1); break;
      }
      ASSERT_LE(NSLEEPCHARTGetInfo(r, HYPINFO_EPOCHCOUNT, 0), capacity);
      // The limit is checked again with the temporary score switched on, then the switch is undone
      // so the next round of writes starts from the normal view.
      NSLEEPCHARTSetInfo(r, HYPINFO_TEMPSCORE, 0, 1);
      ASSERT_LE(NSLEEPCHARTGetInfo(r, HYPINFO_EPOCHCOUNT, 0), capacity);
      NSLEEPCHARTSetInfo(r, HYPINFO_TEMPSCORE, 0, 0);
    }
    // The capacity is itself the first epoch without a slot: reading it gives 0 and writing it is
    // refused.
    EXPECT_EQ(NSLEEPCHARTGetStageInfo(r, capacity), 0);
    EXPECT_EQ(NSLEEPCHARTSetStageInfo(r, capacity, 1, 0, 0), -1);
  }
}

TEST(Stages, AgreementCountsTheLastScoredEpoch) {
  Record r;
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(r, 100), 1);
  int32_t diff = -1, n = -1;
  EXPECT_EQ(NSLEEPCHARTCalculateErrorScore(r, &diff, &n), 0) << "nothing scored";
  // With nothing scored the outputs are not written, so the start value survives.
  EXPECT_EQ(diff, -1);
  // Ten epochs, 10 to 19, differ only at 12, so 9 of 10 agree: 9000. Leaving out the last epoch
  // would give 8 of 9, or 8888.
  for (int32_t e = 10; e < 20; ++e) {
    NSLEEPCHARTSetStageInfo(r, e, HYPSTAGE_S2, 0, 0);
    NSLEEPCHARTSetPreStageInfo(r, e, e == 12 ? HYPSTAGE_S3 : HYPSTAGE_S2, 0, 0);
  }
  EXPECT_EQ(NSLEEPCHARTCalculateErrorScore(r, &diff, &n), 9000);
  EXPECT_EQ(diff, 1);
  EXPECT_EQ(n, 10);
}

TEST(Stages, SleepClassFollowsScoreLabelAndMode) {
  // No stage buffer is needed, as the class depends only on the stage table and the score mode.
  Record r;
  // The rows include alpha-delta changing class between modes 0 and 3, the unknown mode 4, and
  // stages 0 and 10 on either side of the table.
  struct Case {
    int32_t mode, stage, sleepClass;
  } cases[] = {
      {0, HYPSTAGE_WAKE, 0}, {0, HYPSTAGE_S1, 1}, {0, HYPSTAGE_S4, 1}, {0, HYPSTAGE_REM, 2},
      {0, HYPSTAGE_S1REM, 2}, {0, HYPSTAGE_ALPHADELTA, 1}, {0, HYPSTAGE_MT, 0}, {3, HYPSTAGE_ALPHADELTA, 2},
      {3, HYPSTAGE_S1, 0}, {4, HYPSTAGE_S1, 0}, {0, 0, 0}, {0, 10, 0},
  };
  for (const Case& c : cases) {
    NSLEEPCHARTSetInfo(r, HYPINFO_SCOREMODE, 0, c.mode);
    EXPECT_EQ(NSLEEPCHARTGetStageNREMInfo(r, c.stage), c.sleepClass) << "mode " << c.mode << " stage " << c.stage;
  }
}

TEST(Stages, UpdateMarks) {
  Record r;
  ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(r, 100), 1);
  NSLEEPCHARTSetInfo(r, HYPINFO_CURRENTEPOCH, 0, 40);
  EXPECT_EQ(NSLEEPCHARTSetUpdateScoreInfo(r), 1);
  // Going back to an earlier epoch must not lower the furthest mark, which stays at 40.
  NSLEEPCHARTSetInfo(r, HYPINFO_CURRENTEPOCH, 0, 20);
  NSLEEPCHARTSetUpdateScoreInfo(r);
  EXPECT_EQ(NSLEEPCHARTGetInfo(r, HYPINFO_MAXUPDATEEPOCH, 0), 40);
  // Index 0 of the update time is the year, so this shows that a real time was stamped.
  EXPECT_GE(NSLEEPCHARTGetInfo(r, HYPINFO_UPDATETIME, 0), 2000);
}
