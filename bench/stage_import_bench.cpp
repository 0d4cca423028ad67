// One stage score import of 1,000 lines (an 8-hour night at 30 s and some), from the file
// choice to the last pre-stage, as the channel panel runs it after the format dialog; the
// median of repeated runs beside the goal (under 20 ms).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/clock.h"
#include "plugins/stagewise/engine/nullhypno.h"
#include "plugins/stagewise/engine/scoreimport.h"
#include "plugins/stagewise/engine/settings.h"

namespace {

class Sink final : public stagewise::NullHypno {
 public:
  int32_t last = 0;
  int32_t SetPreStageInfo(int32_t epoch, int32_t) override { return last = epoch; }
};

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "stage-import-bench";
  fs::create_directories(dir);
  const std::string score = (dir / "score.csv").string();
  {
    // Epoch number, clock time and stage, as scoring systems export them.
    FILE* f = std::fopen(score.c_str(), "wb");
    const char* stages[] = {"W", "1", "2", "2", "3", "4", "R", "2", "W", "M"};
    for (int e = 0; e < 1000; ++e) {
      const int t = 23 * 3600 + e * 30;
      std::fprintf(f, "%i,%02i:%02i:%02i,%s\n", e + 1, (t / 3600) % 24, (t / 60) % 60, t % 60, stages[(e * 7) % 10]);
    }
    std::fclose(f);
  }
  std::FILE* inf = std::fopen((dir / "SCORELOAD.INF").string().c_str(), "wb");
  std::fputs("[FILETYPE1]\r\nTitle=Bench\r\nCheckEpochNo=1\r\nCheckEpochNoStart=1\r\nCheckTimeSw=1\r\n"
             "TimeLineBias=1\r\nDataLineBias=2\r\n",
             inf);
  std::fclose(inf);
  auto info = stagewise::AllocAutoStageInfo(nullptr);
  stagewise::SetSettingsFolder(*info, dir.string().c_str());
  info->sampleRate = 200;
  info->totalPoints = 1000 * 30 * 200;
  info->epochTime = 30;
  info->startClock[3] = 23;
  std::vector<double> times;
  int32_t count = 0;
  Sink sink;
  for (int run = 0; run < 50; ++run) {
    const double t0 = bench::Now();
    stagewise::StageScoreImport im;
    stagewise::StageScoreLoadReadFormat(*info, im, 0);
    stagewise::OpenStageScoreFile(*info, im, 0, score.c_str());
    count = stagewise::ParseStageScoreFile(*info, im, sink);
    stagewise::FreeStageScoreImport(im);
    times.push_back(bench::Now() - t0);
  }
  std::sort(times.begin(), times.end());
  std::printf("stage score import, 1000 lines (epoch, time, stage): %i epochs\n", count);
  std::printf("  median %.3f ms, best %.3f ms   goal: under 20 ms\n", times[times.size() / 2] * 1e3, times[0] * 1e3);
  fs::remove_all(dir);
  return count == 1000 ? 0 : 1;
}
