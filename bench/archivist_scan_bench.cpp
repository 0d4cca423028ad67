// Scans a generated data folder of 1,000 recordings (native files with patient data, and EDF
// files with INF side files) through the folder scan as the file list rebuilds it.
//
//   archivist_scan_bench [count]     (default 1000)

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>

#include "bench/clock.h"
#include "libs/archivist/fixture_folder.h"
#include "libs/archivist/linked_readers.h"
#include "libs/archivist/scan.h"
#include "libs/archivist/scratch.h"

namespace {

constexpr double kGoalSeconds = 2.0;

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  archivist_test::Scratch dir("bench");
  const archivist_test::Patient patient{"P-1", "Maria Keller", "", "F", "38Y", "1986/09/30", "Lakeside", "Sleep clinic",
                                        "J. Hart"};
  for (int i = 0; i < count; ++i) {
    char name[32];
    const archivist_test::Stamp start{2020 + i % 5, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 0};
    const bool edf = i % 4 == 3;
    std::snprintf(name, sizeof name, "N%05d.%s", i, edf ? "EDF" : "DAT");
    bool ok = edf ? archivist_test::WriteEdfRecording(dir / name, start, 60) &&
                        archivist_test::WriteSideFile(dir / (std::string(name, 6) + ".INF"), patient)
                  : archivist_test::WriteNativeRecording(dir / name, start, patient, 60);
    if (!ok) return std::fprintf(stderr, "cannot write %s\n", name), 1;
  }
  archivist_test::BindLinkedReaders();
  archivist::DBaseInfo info{};
  info.fileTypes = DBFT_EDF | DBFT_REC;
  double best = 1e9;
  int32_t listed = 0;
  for (int run = 0; run < 3; ++run) {
    const double t0 = bench::Now();
    listed = archivist::ScanDataFolder(info, dir.path().c_str());
    best = std::min(best, bench::Now() - t0);
  }
  archivist_test::UnbindLinkedReaders();
  std::printf("archivist scan: %d recordings listed of %d in %.3f s (best of 3; goal under %.1f s) %s\n", listed, count,
              best, kGoalSeconds, best < kGoalSeconds && listed == count ? "ok" : "MISSED");
  return 0;
}
