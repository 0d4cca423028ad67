// A score book on SLEEPCHART's core beside a recording in a folder of the test's own, with the
// viewer's answers of a one-hour night at 200 Hz.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "plugin.h"
#include "plugins/sleepscorer/scorebook.h"

namespace sleepscorer {

// A night of 200 Hz and one hour, answered as the viewer answers the requests of an open.
inline void Answer(void* context, int code) {
  ScoreBook& b = *static_cast<ScoreBook*>(context);
  if (code == OPTN_WANTVALUE(OPTI_SAMPLERATE)) b.rate = 200;
  if (code == OPTN_WANTVALUE(OPTI_TOTALPOINTS)) b.totalPoints = 200 * 3600;
  if (code == OPTN_WANTVALUE(OPTI_RECSTART)) {
    const int32_t start[6] = {2026, 12, 16, 22, 0, 0};
    std::memcpy(b.recStart, start, sizeof start);
  }
}

class ScoreFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("scorebook-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    recording_ = (dir_ / "NIGHT1.DAT").string();
  }
  void TearDown() override {
    for (HHYPINFO& h : book_.slots)
      if (h) h = NSLEEPCHARTDeleteInfo(h);
    std::filesystem::remove_all(dir_);
  }
  void Make(bool multi) {
    book_ = ScoreBook{};
    book_.multiScore = multi;
    book_.epochTime = 30;
    for (int t = 0; t < 4; ++t) {
      std::strcpy(book_.standardPaths[t], SLEEPSCORER_FACTORY_INF);
      book_.standardFlags[t] = multi ? 1 : 0;
    }
    for (int i = 0; i < (multi ? kSlots : 1); ++i) book_.slots[i] = NSLEEPCHARTCreateInfo(nullptr, SLEEPSCORER_FACTORY_INF);
  }
  void Open() { OpenRecording(book_, 121, recording_.c_str(), host_); }
  std::string Slot(int n) const { return (dir_ / (n == 1 ? "NIGHT1.HYP" : "NIGHT1.HYP" + std::to_string(n))).string(); }
  HHYPINFO Cur() const { return CurrentRecord(book_); }

  std::filesystem::path dir_;
  std::string recording_;
  ScoreBook book_{};
  ScoreHost host_{&book_, Answer};
};

}  // namespace sleepscorer
