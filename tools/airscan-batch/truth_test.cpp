// The runner's scoring of its events against a night's truth.
#include "truth.h"

#include <gtest/gtest.h>

#include "batch.h"

namespace airscan_batch {
namespace {

Found Event(const char* kind, double start, double duration) {
  Found e;
  e.kind = kind, e.start = start, e.duration = duration;
  return e;
}

KindScore ScoreOf(const char* kind, const std::vector<Found>& truth, const std::vector<Found>& found) {
  for (const KindScore& k : Score(truth, found))
    if (k.kind == kind) return k;
  ADD_FAILURE() << kind;
  return {};
}

// A true arousal of 100-108 s: a found one that begins within 3 s of its onset or while it lasts is
// the same arousal, found late perhaps (told apart by onsetMatched); one that begins 4 s before
// or once it is over is another.
TEST(AirscanBatchTruth, AnArousalFoundLateIsTheSameArousal) {
  struct Case {
    double start;
    int matched, onsetMatched;
  };
  for (const Case c : {Case{100.0, 1, 1}, Case{97.5, 1, 1}, Case{104.5, 1, 0}, Case{107.9, 1, 0}, Case{96.0, 0, 0},
                       Case{108.0, 0, 0}, Case{120.0, 0, 0}}) {
    const KindScore k = ScoreOf("arousal", {Event("arousal", 100, 8)}, {Event("arousal", c.start, 5)});
    EXPECT_EQ(k.matched, c.matched) << c.start;
    EXPECT_EQ(k.onsetMatched, c.onsetMatched) << c.start;
    EXPECT_DOUBLE_EQ(k.sensitivity, c.matched) << c.start;
    EXPECT_DOUBLE_EQ(k.precision, c.matched) << c.start;
  }
}

TEST(AirscanBatchTruth, EachTrueEventTakesOneFoundEvent) {
  // Two found inside one true arousal: one pairs, the other is a false one; the truth takes the
  // nearer onset.
  const KindScore two = ScoreOf("arousal", {Event("arousal", 100, 8)}, {Event("arousal", 105, 3), Event("arousal", 101, 3)});
  EXPECT_EQ(two.matched, 1);
  EXPECT_EQ(two.onsetMatched, 1);
  EXPECT_DOUBLE_EQ(two.precision, 0.5);
  // A short true arousal still takes a found one 3 s after its onset, as every kind does.
  EXPECT_EQ(ScoreOf("arousal", {Event("arousal", 100, 2)}, {Event("arousal", 103, 4)}).matched, 1);
  EXPECT_EQ(ScoreOf("arousal", {Event("arousal", 100, 2)}, {Event("arousal", 103.1, 4)}).matched, 0);
  // The other kinds keep their onset window: a hypopnoea found 4.5 s late is a miss.
  const KindScore h = ScoreOf("hypopnea", {Event("hypopnea", 100, 20)}, {Event("hypopnea", 104.5, 16)});
  EXPECT_EQ(h.matched, 0);
  EXPECT_EQ(h.onsetMatched, 0);
  EXPECT_EQ(ScoreOf("hypopnea", {Event("hypopnea", 100, 20)}, {Event("hypopnea", 102.5, 16)}).matched, 1);
}

// --positions as a technician types it: the bands in order, each centre, width and label; a
// malformed list is refused whole with what is wrong.
TEST(AirscanBatchPositions, BandsAsTypedOrRefusedWithTheReason) {
  std::vector<PositionBand> bands;
  std::string error;
  ASSERT_TRUE(ParsePositions("0:1:Up,6:3:Supine,-12:0:,32767:32767:Left side", &bands, &error)) << error;
  ASSERT_EQ(bands.size(), 4u);
  EXPECT_EQ(bands[1].centre, 6);
  EXPECT_EQ(bands[1].width, 3);
  EXPECT_EQ(bands[1].label, "Supine");
  EXPECT_EQ(bands[2].centre, -12);
  EXPECT_EQ(bands[2].label, "");
  EXPECT_EQ(bands[3].label, "Left side");
  const struct {
    const char* text;
    const char* why;
  } kRefused[] = {
      {"", "not CENTRE:WIDTH:LABEL"},
      {"6:3", "not CENTRE:WIDTH:LABEL"},
      {"6:3:Supine,", "not CENTRE:WIDTH:LABEL"},
      {"x:3:Supine", "a centre is not"},
      {"40000:3:Supine", "a centre is not"},
      {"6:-3:Supine", "a width is not"},
      {"6::Supine", "a width is not"},
      {"6:3:a label of twenty bytes", "longer than 19"},
      {"1:1:a,2:1:b,3:1:c,4:1:d,5:1:e,6:1:f,7:1:g,8:1:h,9:1:i", "more than 8"},
  };
  for (const auto& r : kRefused) {
    SCOPED_TRACE(r.text);
    EXPECT_FALSE(ParsePositions(r.text, &bands, &error));
    EXPECT_NE(error.find(r.why), std::string::npos) << error;
    EXPECT_TRUE(bands.empty());
  }
}

}  // namespace
}  // namespace airscan_batch
