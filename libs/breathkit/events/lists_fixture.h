// A night for the list and rule tests: a record with its code buffers and lists, and painting
// of codes straight into a family's buffer, as the respiration plug-in does.
#pragma once
#include <cstdint>
#include <vector>

#include "libs/breathkit/record/breathkit_fixtures.h"
#include "platform/movable.h"

namespace breathkit_test {

class Night : public DefaultRecord {
 public:
  explicit Night(int32_t epochs = 10, int32_t divTime = 200) {
    BRKITSetInfo(*this, RESPINFO_DIVTIME, 0, divTime);
    BRKITCreateRespBuffer(*this, epochs);
    BRKITCreateRespIndexData(*this, 0);
    BRKITCreateArousalIndexData(*this, 0);
    BRKITCreatePLMsIndexData(*this, 0);
  }
  int32_t pps() const { return 1000 / fields().divTime; }
  // Points [from, to) of a family's buffer (0 respiration, 1 arousal, 2 PLMs, 3 Pes) set to code.
  void Paint(int family, int64_t from, int64_t to, uint16_t code) const {
    plat::MovableLockGuard<uint16_t> p(fields().codeBuffers[family]);
    for (int64_t i = from; i < to; ++i) p.get()[i] = code;
  }
  std::vector<uint16_t> Codes(int family) const {
    plat::MovableLockGuard<uint16_t> p(fields().codeBuffers[family]);
    return std::vector<uint16_t>(p.get(), p.get() + fields().bufferPoints);
  }
  uint16_t At(int family, int64_t point) const {
    plat::MovableLockGuard<uint16_t> p(fields().codeBuffers[family]);
    return p.get()[point];
  }
  int32_t BuildResp() const { return BRKITCalculateRespIndex(*this, 0, -1, nullptr, 30, 40, 0, 0, 0, 0, 0); }
};

struct Entry {
  int32_t code, start, duration, extra;
};
using Getter = int32_t(WINAPI*)(HRESPINFO, int32_t, int32_t*, int32_t*, int32_t*);
inline Entry EntryOf(Getter get, HRESPINFO h, int32_t i) {
  Entry e{};
  e.code = get(h, i, &e.start, &e.duration, &e.extra);
  return e;
}

}  // namespace breathkit_test
