// Opens any bytes as a native recording file and walks its sections and blocks.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "sigstore.h"

namespace {

std::string ScratchPath() {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(base) + "/fuzz-biofile-" + std::to_string(getpid()) + ".dat";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = ScratchPath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  static const int32_t kIds[] = {100, 120, 125, 130, 140, 145, 200, 2000, 2600, 2700, 2900, 3000, 3010, 0};
  for (int mode : {BIOFILE_READ, BIOFILE_READWRITE}) {
    HBIOFILE h = SIGSTOREOpenBioFile(path.c_str(), mode, 0);
    if (!h) continue;
    int sections = SIGSTOREGetInfo(h, BIOINFO_SECTIONS);
    uint32_t head[16];
    for (int s = -1; s <= sections; ++s)
      for (int32_t id : kIds)
        for (int32_t sub : {0, 1, 2}) SIGSTOREFindIndexPtr(h, s, id, sub, head);
    if (mode == BIOFILE_READWRITE) {
      // Copying the set-up reads up to the frame data of whatever the file claims.
      std::string copy = path + ".copy";
      if (HBIOFILE c = SIGSTORECopyNewBioFile(h, copy.c_str(), 1)) {
        PSGFILEEndRecordWave(c);
        SIGSTORECloseBioFile(c);
      }
      std::remove(copy.c_str());
    }
    SIGSTORECloseBioFile(h);
  }
  while (SIGSTOREGetErrorInfo(1, nullptr)) {
  }
  return 0;
}
