// The stage file reader over any bytes: it accepts or refuses, never more.
#include <cstddef>
#include <cstdint>
#include <string>

#include "stages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  stagewise_run::StageTable t;
  std::string error;
  const bool ok = stagewise_run::ParseStageText(std::string(reinterpret_cast<const char*>(data), size), &t, &error);
  if (ok == t.stages.empty()) __builtin_trap();
  if (!ok && error.empty()) __builtin_trap();
  return 0;
}
