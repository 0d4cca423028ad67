// airscan-batch-hyp: a hypnogram file (.HYP) from a stage table (epoch,start,stage with the stage
// names W, REM, S1-S4, MT), for the runner's tests on nights that come without one.
//
//   airscan-batch-hyp STAGES.csv OUT.HYP [--epochs N]   N: keep only the first N epochs
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sleepchart.h"

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 5 && std::strcmp(argv[3], "--epochs") == 0)) {
    std::fputs("usage: airscan-batch-hyp STAGES.csv OUT.HYP [--epochs N]\n", stderr);
    return 2;
  }
  const long keep = argc == 5 ? std::strtol(argv[4], nullptr, 10) : -1;
  FILE* f = std::fopen(argv[1], "rb");
  if (!f) {
    std::fprintf(stderr, "airscan-batch-hyp: %s: not a file that opens\n", argv[1]);
    return 1;
  }
  static const char* const kNames[] = {"", "W", "REM", "S1", "S2", "S3", "S4", "MT"};
  std::vector<int32_t> stages;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    const char* last = std::strrchr(line, ',');
    if (!last || std::strncmp(line, "epoch", 5) == 0) continue;
    std::string name(last + 1);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    int32_t code = 0;
    for (int32_t k = 1; k < 8; ++k)
      if (name == kNames[k]) code = k;
    stages.push_back(code);
  }
  std::fclose(f);
  if (keep >= 0 && size_t(keep) < stages.size()) stages.resize(size_t(keep));
  HHYPINFO h = NSLEEPCHARTCreateInfo(nullptr, AIRSCAN_BATCH_HYPNOGRAM_DIR "NHYPVIEW.INF");
  bool ok = h && !stages.empty() && NSLEEPCHARTSetInfo(h, HYPINFO_EPOCHTIME, 0, 30) &&
            NSLEEPCHARTCreateStageBuffer(h, int32_t(stages.size()));
  const int32_t start[6] = {2026, 12, 15, 22, 30, 0};
  for (int i = 0; ok && i < 6; ++i) NSLEEPCHARTSetInfo(h, HYPINFO_STARTTIME, i, start[i]);
  for (size_t e = 0; ok && e < stages.size(); ++e) ok = NSLEEPCHARTSetStageInfo(h, int32_t(e), stages[e], 0, 0) >= 0;
  if (ok) NSLEEPCHARTSetInfo(h, HYPINFO_DATASTATE, 0, HYPDATA_NEW);
  ok = ok && NSLEEPCHARTSaveHypnoData(h, argv[2]) == 1;
  if (h) NSLEEPCHARTDeleteInfo(h);
  if (!ok) {
    std::fprintf(stderr, "airscan-batch-hyp: %s: not written\n", argv[2]);
    return 1;
  }
  std::printf("%s: %zu epochs\n", argv[2], stages.size());
  return 0;
}
