// The fuzzers' scratch files: the readers under test take a path, so each input is written to a
// file of this process's own (in memory where /dev/shm is writable) before it is opened.
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzzing {

// "<folder>/fuzz-<name>-<pid><ext>".
inline std::string ScratchPath(const char* name, const char* ext) {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(base) + "/fuzz-" + name + "-" + std::to_string(getpid()) + ext;
}

// Writes the input as the whole file; false when it cannot be written.
inline bool WriteScratch(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(data, 1, size, f);
  return std::fclose(f) == 0;
}

}  // namespace fuzzing
