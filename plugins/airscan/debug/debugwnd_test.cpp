// The debug window's lines and fields: the pieces of one line, the page's seconds and the
// range means.
#include "plugins/airscan/debug/debugwnd.h"

#include <gtest/gtest.h>

#include <memory>

namespace airscan_plug {
namespace {

RespSecondRecord Second() {
  RespSecondRecord r{};
  r.arousalWord = 0x0101;
  r.stage = 2;
  r.arousalScore = 7;
  r.arousalBases[airscan::EDGE_HOLD] = 12.5f;
  r.arousalBases[airscan::EDGE_BASE] = 11.25f;
  r.arousalBases[airscan::FREQ_HOLD] = 9.75f;
  r.arousalBases[airscan::FREQ_BASE] = 8.5f;
  r.emgMean = 3.5f;
  r.arousalBases[airscan::EMG_BASE] = 2.25f;
  r.heartRate = 6543;
  r.hrBefore = 6000;
  r.hrAhead = 7124;
  r.arousalBases[airscan::ALPHA_SMOOTH] = 35.5f;
  r.arousalBases[airscan::ALPHA_BASE] = 30.25f;
  r.arousalBases[airscan::THETA_SMOOTH] = 40.0f;
  r.arousalBases[airscan::THETA_BASE] = 41.5f;
  r.arousalBases[airscan::TOTAL_BASE] = 1234.0f;
  r.fftAlpha[0] = 100.0f, r.fftAlpha[1] = 300.0f;
  r.fftSws[0] = 2000.0f, r.fftSws[1] = 4000.0f;
  return r;
}

TEST(AirscanDebugWindow, OneLineHasItsTenPiecesInOrder) {
  const std::string line = RespDebugLine(5, Second());
  EXPECT_EQ(line,
            "  5 101 ST2[ 7] E12.50(11.25 - 0.00) M9.75(8.50) EMG3.50(2.25) HR65.4(60.0 - 71.2) "
            "\x83\xbf" "35.5(30.2) \x83\xc6" "40.0(41.5) Pw(12.34 2.00 30.00) ");
}

TEST(AirscanDebugWindow, WordAndHeartRatePieces) {
  const struct {
    uint16_t word;
    int32_t hr;
    const char* wordPiece;
    const char* hrPiece;
  } rows[] = {{0x0101, 6543, " 101 ", "HR65.4("}, {0x0000, 0, " 000 ", "HR0.0("}, {0x0fff, 12000, " fff ", "HR120.0("},
              {0x1234, -150, " 1234 ", "HR-1.5("}};
  for (const auto& row : rows) {
    RespSecondRecord r = Second();
    r.arousalWord = row.word;
    r.heartRate = row.hr;
    const std::string line = RespDebugLine(0, r);
    EXPECT_NE(line.find(row.wordPiece), std::string::npos) << line;
    EXPECT_NE(line.find(row.hrPiece), std::string::npos) << line;
  }
}

TEST(AirscanDebugWindow, ThePageListsItsSecondsThatHaveRecords) {
  auto r = std::make_unique<RespAnalyInfo>();
  EXPECT_TRUE(RespDebugLines(*r).empty()) << "no records";
  r->engine.sampleRate = 100;
  r->pageTime = 30;
  r->engine.secondBlock.assign(100, Second());
  r->engine.secondCount = 100;
  for (int s = 0; s < 100; ++s) r->engine.secondBlock[size_t(s)].arousalScore = s;
  const struct {
    int32_t pageStart;
    size_t lines;
    int32_t firstScore;
  } rows[] = {{0, 30, 0}, {3000, 30, 30}, {3050, 30, 30}, {9000, 10, 90}, {10000, 0, 0}, {-100, 0, 0}};
  for (const auto& row : rows) {
    r->pageStartPoint = row.pageStart;
    const std::vector<std::string> lines = RespDebugLines(*r);
    ASSERT_EQ(lines.size(), row.lines) << row.pageStart;
    if (lines.empty()) continue;
    EXPECT_EQ(lines.front().substr(0, 4), "  0 ");
    const std::string score = (row.firstScore < 10 ? "[ " : "[") + std::to_string(row.firstScore) + "]";
    EXPECT_NE(lines.front().find(score), std::string::npos) << lines.front();
    EXPECT_EQ(lines.back().substr(0, 4), row.lines == 30 ? " 29 " : "  9 ");
  }
  r->engine.secondCount = 0;
  EXPECT_TRUE(RespDebugLines(*r).empty()) << "a second count of 0";
  r->engine.secondCount = 100;
  r->engine.sampleRate = 0;
  EXPECT_TRUE(RespDebugLines(*r).empty()) << "no sample rate: never divided by";
}

TEST(AirscanDebugWindow, TheRangeMeansHaveTwoDecimals) {
  const float b[4] = {1234.5f, 12.125f, 0.0f, 45.678f};
  EXPECT_EQ(RespDebugBaselines(b), (std::vector<std::string>{"1234.50", "12.12", "0.00", "45.68"}));
}

}  // namespace
}  // namespace airscan_plug
