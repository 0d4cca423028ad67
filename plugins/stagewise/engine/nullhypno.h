// A hypnogram that answers every call with nothing (0, an empty text): the base of the test,
// bench and fuzz doubles, which override only the calls they watch.
#pragma once
#include "plugins/stagewise/engine/banks.h"

namespace stagewise {

class NullHypno : public Hypno {
 public:
  int32_t GetInfo(int32_t, int32_t) override { return 0; }
  int32_t SetPreStageInfo(int32_t, int32_t) override { return 0; }
  int32_t GetCmpStageInfo(int32_t) override { return 0; }
  int32_t CalculateErrorScore(int32_t*, int32_t*) override { return 0; }
};

}  // namespace stagewise
