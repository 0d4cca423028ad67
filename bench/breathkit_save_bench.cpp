// Times one save of the result files of a deterministic 24-hour night (full respiration,
// arousal, PLM and desaturation lists, six int16 trend slots at 1 s and a DSA slot at 10 s),
// the save the plug-in makes whenever the scoring is saved, beside its goal of 100 ms. Each save
// writes both files to temporaries, replaces the old pair and holds the new event file again.
// The open that reads both back is timed too (no goal).
//
//   breathkit_save_bench [runs]     (default 15; the files go to the temporary folder)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/breathkit_night.h"
#include "bench/clock.h"
#include "platform/movable.h"

namespace {

constexpr double kGoalMs = 100.0;

// Six int16 trend slots at 1 s and a DSA slot at 10 s, filled for the whole night.
void FillTrendSlots(HRESPINFO h, int32_t seconds) {
  const int16_t kinds[] = {RESPTRACE_SAO2, RESPTRACE_POSITION, RESPTRACE_HR, RESPTRACE_BIOSIGNAL, RESPTRACE_CPAP,
                           RESPTRACE_BIOSIGNAL};
  for (int n = 0; n < 7; ++n) {
    const bool dsa = n == 6;
    BRKITSetTrendInfo(h, RESPTREND_MODE, n, 0, dsa ? RESPTRACE_DSA : kinds[n]);
    BRKITSetTrendInfo(h, RESPTREND_DIVTIME, n, 0, dsa ? 10000 : 1000);
    BRKITSetTrendInfo(h, RESPTREND_CHANNEL, n, 0, n);
    BRKITSetTrendInfo(h, RESPTREND_WAVERATE, n, 0, dsa ? 256 : 100);
    BRKITSetTrendInfo(h, RESPTREND_FFTPOINT, n, 0, 512);
  }
  BRKITSetTrendInfo(h, RESPTREND_SLOTCOUNT, 0, 0, 7);
  BRKITCreateTrendBuffer(h, seconds);
  RESPINFO& r = *reinterpret_cast<RESPINFO*>(h);
  for (int n = 0; n < 7; ++n) {
    RespTrendSlot& s = r.slots[n];
    plat::MovableLockGuard<unsigned char> data(s.data);
    if (!data) continue;
    if (s.mode == RESPTRACE_DSA) {
      s.pointsInUse = seconds / 10;
      auto* v = reinterpret_cast<float*>(data.get());
      for (int64_t i = 0; i < int64_t(s.pointsInUse) * 64; ++i) v[i] = float(i % 509) * 0.01f;
    } else {
      s.pointsInUse = seconds;
      auto* v = reinterpret_cast<int16_t*>(data.get());
      for (int32_t i = 0; i < s.pointsInUse; ++i) v[i] = int16_t((i * 7 + n * 500) % 1000);
    }
  }
}

int64_t FileSize(const std::string& path) {
  std::error_code e;
  const auto size = std::filesystem::file_size(path, e);
  return e ? -1 : int64_t(size);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const std::string dir = std::filesystem::temp_directory_path().string() + "/";
  const std::string tag = "breathkit-save-bench-" + std::to_string(std::rand() % 100000);
  const std::string rsp = dir + tag + ".RSP", rtd = dir + tag + ".RTD", ini = dir + tag + ".ini";
  bench::BreathkitNight night(ini, BREATHKIT_HYPNOGRAM_INF);
  const HRESPINFO h = night.info();
  night.BuildLists();
  night.AddDesaturations(false);
  FillTrendSlots(h, bench::BreathkitNight::kSeconds);
  BRKITSetTextInfo(h, RESPTEXT_RSPPATH, 0, rsp.c_str());
  BRKITSetInfo(h, RESPINFO_FILESTATE, 0, 1);
  if (BRKITSaveRespData(h, rsp.c_str(), rtd.c_str()) != 1) {
    std::fprintf(stderr, "the first save failed (%s)\n", rsp.c_str());
    return 1;
  }
  std::printf("night: %d s, %d respiration, %d arousal, %d PLM, %d desaturation entries; 6 int16 slots at 1 s, "
              "a DSA slot at 10 s\n",
              bench::BreathkitNight::kSeconds, BRKITGetRespIndexCount(h), BRKITGetArousalIndexCount(h),
              BRKITGetPLMsIndexCount(h), BRKITGetSaO2IndexCount(h));
  std::printf("files: .RSP %lld bytes, .RTD %lld bytes\n", static_cast<long long>(FileSize(rsp)),
              static_cast<long long>(FileSize(rtd)));
  std::vector<double> saves, opens;
  for (int i = 0; i < runs; ++i) {
    const double t0 = bench::Now();
    const int32_t saved = BRKITSaveRespData(h, nullptr, rtd.c_str());
    saves.push_back((bench::Now() - t0) * 1000.0);
    if (saved != 1) {
      std::fprintf(stderr, "save %d failed\n", i);
      return 1;
    }
    HRESPINFO reader = BRKITCreateInfo(nullptr, ini.c_str());
    BRKITCreateRespBuffer(reader, bench::BreathkitNight::kEpochs);
    const double t1 = bench::Now();
    BRKITOpenRespData(reader, rsp.c_str(), rtd.c_str());
    opens.push_back((bench::Now() - t1) * 1000.0);
    BRKITCloseRespData(reader);
    BRKITDeleteTrendBuffer(reader);
    BRKITDeleteInfo(reader);
  }
  std::sort(saves.begin(), saves.end());
  std::sort(opens.begin(), opens.end());
  const double median = saves[saves.size() / 2];
  std::printf("save (both files, state 2): best %8.2f ms  median %8.2f ms  worst %8.2f ms   goal %.0f ms %s\n",
              saves.front(), median, saves.back(), kGoalMs, median > kGoalMs ? "OVER" : "ok");
  std::printf("open (both files):          best %8.2f ms  median %8.2f ms\n", opens.front(), opens[opens.size() / 2]);
  BRKITCloseRespData(h);
  BRKITDeleteTrendBuffer(h);
  std::remove(rsp.c_str());
  std::remove(rtd.c_str());
  std::remove(ini.c_str());
  return 0;
}
