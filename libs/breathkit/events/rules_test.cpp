// The stage rules on a scripted ten-epoch hypnogram, at 200 ms and 100 ms per point.
#include <gtest/gtest.h>

#include "libs/breathkit/record/breathkit_fixtures.h"
#include "lists.h"
#include "platform/movable.h"

namespace {

class TenEpochs final : public breathkit::HypnogramPort {
 public:
  // Stages of epochs 0-9 (20 s each); sleep from onset epoch to the epoch after sleep.
  TenEpochs(std::vector<uint32_t> stages, int32_t onset, int32_t after)
      : stages_(std::move(stages)), onset_(onset), after_(after) {}
  int32_t Info(int32_t item, int32_t) const override {
    return item == HYPINFO_EPOCHTIME ? 20 : item == HYPINFO_EPOCHCOUNT ? int32_t(stages_.size()) : 0;
  }
  uint32_t StageInfo(int32_t e) const override { return e >= 0 && e < int32_t(stages_.size()) ? stages_[size_t(e)] : 0; }
  int32_t StageReport(int32_t index, int32_t item) const override {
    if (item == HYPREPORT_SLEEPONSET && index == 1) return onset_;
    return item == HYPREPORT_SLEEPOFFSET ? after_ : 0;
  }
  int32_t StageClass(int32_t) const override { return 0; }
  int32_t Text(int32_t, int32_t, char* b) const override { return b ? (b[0] = 0) : 0; }
  int32_t PatientText(int32_t, char* b) const override { return b ? (b[0] = 0) : 0; }

 private:
  std::vector<uint32_t> stages_;
  int32_t onset_, after_;
};

struct Night : breathkit_test::DefaultRecord {
  explicit Night(int32_t divTime) {
    BRKITSetInfo(*this, RESPINFO_DIVTIME, 0, divTime);
    BRKITCreateRespBuffer(*this, 10);
    BRKITCreatePLMsIndexData(*this, 0);
  }
  std::vector<uint16_t> Fill(int family, uint16_t code) {
    plat::MovableLockGuard<uint16_t> p(fields().codeBuffers[family]);
    std::fill(p.get(), p.get() + fields().bufferPoints, code);
    return {};
  }
  uint16_t At(int family, int64_t point) const {
    plat::MovableLockGuard<uint16_t> p(fields().codeBuffers[family]);
    return p.get()[point];
  }
};

// Epochs: 0 Wake, 1 Wake (onset at 2), 2 S2, 3 Wake, 4 unscored, 5-7 S2, 8 S2 (after sleep: 8).
const std::vector<uint32_t> kStages = {1, 1, 4, 1, 0, 4, 4, 4, 4, 1};

TEST(StageRules, RespirationAndArousalRejects) {
  for (int32_t divTime : {200, 100}) {
    Night n(divTime);
    const int64_t pps = 1000 / divTime;
    n.Fill(0, 0x0101);
    n.Fill(1, 0x0100);
    TenEpochs hyp(kStages, 2, 8);
    ASSERT_EQ(breathkit::RespStageReject(n.fields(), hyp), 1);
    ASSERT_EQ(breathkit::ArousalStageReject(n.fields(), hyp), 1);
    auto at = [&](int family, double second) { return n.At(family, int64_t(second * double(pps) + 1e-6)); };
    // Before onset exactly up to the onset second, from the end second on.
    EXPECT_EQ(at(0, 39.9), 0) << divTime;
    EXPECT_EQ(at(0, 40), 0x0101) << divTime;
    EXPECT_EQ(at(0, 159.9), 0x0101) << divTime;
    EXPECT_EQ(at(0, 160), 0) << divTime;
    // Wake epoch 3 [60, 80): respiration gone; unscored epoch 4 keeps respiration.
    EXPECT_EQ(at(0, 60), 0);
    EXPECT_EQ(at(0, 79.9), 0);
    EXPECT_EQ(at(0, 80), 0x0101);
    // Arousal: Wake epoch 3 and unscored epoch 4 cleared, each with 10 s after it.
    EXPECT_EQ(at(1, 60), 0);
    EXPECT_EQ(at(1, 100 + 9.8), 0) << divTime;
    EXPECT_EQ(at(1, 110), 0x0100) << divTime;
    EXPECT_EQ(at(1, 50), 0x0100);
  }
  Night n(200);
  // The whole time before the onset epoch is no sleep: also an unscored epoch just before it
  // loses its events, where a wake epoch would lose them anyway.
  {
    Night u(200);
    u.Fill(0, 0x0101);
    const std::vector<uint32_t> unscored = {1, 0, 4, 4, 4, 4, 4, 4, 4, 1};
    ASSERT_EQ(breathkit::RespStageReject(u.fields(), TenEpochs(unscored, 2, 8)), 1);
    EXPECT_EQ(u.At(0, 5 * 20), 0) << "epoch 1, unscored, before the onset epoch";
    EXPECT_EQ(u.At(0, 5 * 40 - 1), 0);
    EXPECT_EQ(u.At(0, 5 * 40), 0x0101) << "the onset epoch";
  }
  EXPECT_EQ(breathkit::RespStageReject(n.fields(), TenEpochs(kStages, 5, 5)), 0) << "onset not before offset";
  EXPECT_EQ(breathkit::ArousalStageReject(n.fields(), TenEpochs(kStages, -1, 5)), 0);
}

TEST(StageRules, PlmAtWakeModeZeroOverridesModeOneKeeps) {
  for (int32_t divTime : {200, 100}) {
    Night n(divTime);
    const int32_t pps = 1000 / divTime;
    {
      plat::MovableLockGuard<RespIndexListHead> head(n.fields().lists[RESPLIST_PLMS]);
      auto* r = reinterpret_cast<RespIndexRecord*>(head.get() + 1);
      r[0] = {0x101, 65 * pps, pps, 0};   // in Wake epoch 3, with arousal already
      r[1] = {0x100, 200 * pps, pps, 0};  // past the hypnogram: stage 0, not Wake
      head.get()->count = 2;
    }
    n.fields().sleepEndSecond = 160;
    TenEpochs hyp(kStages, 2, 8);
    breathkit::PlmPattern(n.fields(), &hyp, 1, 0, 400);
    plat::MovableLockGuard<RespIndexListHead> head(n.fields().lists[RESPLIST_PLMS]);
    auto* r = reinterpret_cast<RespIndexRecord*>(head.get() + 1);
    EXPECT_EQ(r[0].code, 0x101) << divTime;
    EXPECT_EQ(r[1].code, 0x100) << divTime;
    breathkit::PlmPattern(n.fields(), &hyp, 0, 0, 400);
    EXPECT_EQ(r[0].code, 0x102) << divTime;
    EXPECT_EQ(r[1].code, 0x100) << divTime;
  }
}

}  // namespace
