// One event score import of a 10 MB event file over a 24-hour recording: the file read, the
// three family passes and the apply of each family into a BREATHKIT record, as the channel
// panel runs them after the confirmations; the median of repeated runs beside the goal
// (under 0.5 s).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/clock.h"
#include "plugins/airscan/events/eventapply.h"
#include "plugins/airscan/events/eventimport.h"

int main() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "airscan-import-bench";
  fs::create_directories(dir);
  const std::string events = (dir / "events.csv").string();
  const int32_t seconds = 24 * 3600;
  size_t bytes = 0;
  {
    // Every kind a scoring system exports, most of them not taken (positions, desaturations,
    // snores): the file is read whole three times over.
    std::ofstream f(events, std::ios::binary);
    f << "No,Event,Start,Duration,Comment\r\n";
    const char* kinds[] = {"OA", "Desat", "OH", "Snore", "ARO-N", "Position Supine", "PLM-B", "Desat", "CA",
                           "Snore", "ARO-R", "Body move", "PLM-L", "Desat", "MH", "Snore"};
    for (int i = 0; bytes < 10u * 1024 * 1024; ++i) {
      // About 16,000 events taken (under the list's capacity of 17,280).
      const int t = 22 * 3600 + (i * 7) % (seconds - 60);
      const char* kind = i % 16 == 0 || i % 32 == 1 ? kinds[(i / 16) % 16] : kinds[1 + 2 * ((i / 3) % 8)];
      char line[160];
      const int n = std::snprintf(line, sizeof line, "%i,%s,%02i:%02i:%02i,%i.%i,scored by technician A\r\n", i + 1,
                                  kind, (t / 3600) % 24, (t / 60) % 60, t % 60, 3 + i % 20, i % 10);
      f.write(line, n);
      bytes += size_t(n);
    }
  }
  airscan_plug::RespEventImportFormat fmt;
  airscan_plug::DefaultEventFormat(fmt);
  fmt.familySw[0] = fmt.familySw[1] = fmt.familySw[2] = 1;
  fmt.dataStartLine = 1;
  std::strcpy(fmt.id[1][0], "ARO-N");
  std::strcpy(fmt.id[1][1], "ARO-R");
  std::strcpy(fmt.id[2][0], "PLM-B");
  std::strcpy(fmt.id[2][1], "PLM-L");
  const std::string settings = (dir / "RESPLOG.INI").string();
  std::ofstream(settings, std::ios::binary).close();
  std::vector<double> times;
  int32_t read = 0, applied = 0;
  for (int run = 0; run < 7; ++run) {
    HRESPINFO info = BRKITCreateInfo(nullptr, settings.c_str());
    BRKITSetInfo(info, RESPINFO_DIVTIME, 0, 10);
    BRKITCreateRespBuffer(info, seconds / 30);
    for (auto create : {BRKITCreateRespIndexData, BRKITCreateArousalIndexData, BRKITCreatePLMsIndexData})
      create(info, seconds / 5);
    const double t0 = bench::Now();
    std::ifstream in(events, std::ios::binary);
    const std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const airscan_plug::EventImport im =
        airscan_plug::ParseEvents(data.data(), data.size(), fmt, airscan_plug::EventTarget{seconds, {22, 0, 0}});
    applied = 0;
    for (int family = 0; family < 3; ++family)
      applied += airscan_plug::ApplyEventFamily(info, im, family, airscan_plug::PlmGrouping{4, 5, 90});
    times.push_back(bench::Now() - t0);
    read = int32_t(im.events.size());
    BRKITDeleteInfo(info);
  }
  std::sort(times.begin(), times.end());
  std::printf("event score import, %.1f MB event file, 24-hour recording: %i events read, %i applied\n",
              double(bytes) / (1024 * 1024), read, applied);
  std::printf("  median %.3f s, best %.3f s   goal: under 0.5 s\n", times[times.size() / 2], times[0]);
  fs::remove_all(dir);
  return read > 0 ? 0 : 1;
}
