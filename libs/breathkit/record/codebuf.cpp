// The event code buffers: one uint16 code per point of DivTime ms, per event family.
#include <algorithm>
#include <cstring>

#include "platform/movable.h"
#include "record.h"

namespace breathkit {
namespace {

enum Family { kResp = 0, kArousal = 1, kPlms = 2, kPes = 3 };
constexpr int kListOfFamily[4] = {RESPLIST_RESP, RESPLIST_AROUSAL, RESPLIST_PLMS, RESPLIST_PES};

int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// One family's buffer locked for a call, with what every call checks first: a live record, a
// usable DivTime, a buffer (for Pes: and Pes switched on).
class Codes {
 public:
  Codes(HRESPINFO h, Family f) : r_(Lock(h)) {
    if (!r_ || (f == kPes && !r_->pesEnable)) return;
    pps_ = PointsPerSecond(*r_);
    if (!pps_ || r_->bufferPoints <= 0) return;
    p_ = lock_.Lock(r_->codeBuffers[f]);
  }

  explicit operator bool() const { return p_ != nullptr; }
  RESPINFO& record() const { return *r_; }
  uint16_t* points() const { return p_; }
  int64_t pps() const { return pps_; }
  int64_t inUse() const { return r_->bufferPoints; }
  int64_t seconds() const { return r_->bufferSeconds; }
  // A second that lies inside the recording.
  bool Inside(int64_t second) const { return second >= 0 && second < seconds(); }

  // Steps shared by the range calls: positions of 1/u second become the first and last point
  // of the range, the last cut to the recording. False when the range is refused.
  bool Range(int32_t u, int32_t from, int32_t to, int64_t* start, int64_t* end) const {
    if (u <= 0 || from < 0 || to < 0 || from / u >= seconds()) return false;
    int64_t last = to;
    if (last / u >= seconds()) last = (seconds() - 1) * u;
    *start = pps() * from / u;
    *end = std::min<int64_t>(pps() * last / u, inUse() - 1);
    return true;
  }

 private:
  RESPINFO* r_;
  int32_t pps_ = 0;
  plat::MovableLockGuard<uint16_t> lock_;
  uint16_t* p_ = nullptr;
};

int32_t Clear(HRESPINFO h, Family f) {
  int32_t cleared = 0;
  RESPINFO* r = Lock(h);
  {
    Codes c(h, f);
    if (c) {
      std::fill_n(c.points(), c.inUse(), uint16_t(0));
      cleared = int32_t(c.inUse());
    }
  }
  // The list built from an empty buffer is an empty list. The respiration list is rebuilt as
  // a plain build, without the desaturation check, whose hypopnea SaO2 fall is then 0.
  if (r) {
    if (f == kResp) r->hypoSaO2Down = 0;
    plat::MovableLockGuard<RespIndexListHead> list(r->lists[kListOfFamily[f]]);
    if (list) list.get()->count = 0;
  }
  return cleared;
}

int32_t SetPage(HRESPINFO h, Family f, const uint16_t* codes, int32_t second, int32_t seconds) {
  Codes c(h, f);
  if (!c || !codes || seconds < 0 || !c.Inside(second)) return 0;
  const int64_t first = c.pps() * second, n = c.pps() * seconds;
  if (first + n >= c.inUse()) return 0;
  std::memcpy(c.points() + first, codes, size_t(n) * sizeof(uint16_t));
  return int32_t(n);
}

int32_t GetPage(HRESPINFO h, Family f, uint16_t* codes, int32_t second, int32_t seconds) {
  Codes c(h, f);
  if (!c || !codes || seconds < 0 || !c.Inside(second)) return 0;
  const int64_t first = c.pps() * second, n = c.pps() * seconds;
  if (n > INT32_MAX) return 0;
  if (first + n >= c.inUse()) {
    std::fill_n(codes, n, uint16_t(0));
  } else {
    std::memcpy(codes, c.points() + first, size_t(n) * sizeof(uint16_t));
  }
  return int32_t(n);
}

int32_t FillRange(HRESPINFO h, Family f, int32_t u, int32_t from, int32_t to, int32_t code) {
  Codes c(h, f);
  int64_t start, end;
  if (!c || !c.Range(u, from, to, &start, &end)) return 0;
  if (end >= start) std::fill(c.points() + start, c.points() + end + 1, uint16_t(code));
  return Clamp32(end - start + 1);
}

int32_t DeleteArea(HRESPINFO h, Family f, int32_t fromSecond, int32_t toSecond) {
  Codes c(h, f);
  if (!c || !c.Inside(fromSecond) || !c.Inside(toSecond)) return 0;
  uint16_t* p = c.points();
  const int64_t s = std::min(c.pps() * fromSecond, c.inUse() - 1);
  const int64_t e = std::min(c.pps() * toSecond, c.inUse() - 1);
  int64_t cleared = 0;
  // An event that reaches into the range from either side goes whole.
  for (int64_t i = s; i >= 0 && p[i]; --i, ++cleared) p[i] = 0;
  for (int64_t i = e + 1; i < c.inUse() && p[i]; ++i, ++cleared) p[i] = 0;
  for (int64_t i = s; i <= e; ++i)
    if (p[i]) {
      p[i] = 0;
      ++cleared;
    }
  if (cleared) c.record().modified = 1;
  return Clamp32(cleared);
}

}  // namespace

}  // namespace breathkit

using namespace breathkit;

extern "C" {

int32_t WINAPI BRKITCreateRespBuffer(HRESPINFO h, int32_t epochs) {
  RESPINFO* r = Lock(h);
  if (!r || epochs <= 0) return 0;
  const int64_t pps = PointsPerSecond(*r);
  const int64_t seconds = int64_t(r->epochTime) * epochs;
  const int64_t capacity = pps * (seconds + kMarginSeconds);
  if (!pps || seconds <= 0 || seconds > INT32_MAX || capacity > kMaxCodePoints) return 0;
  FreeBlocks(r->codeBuffers);
  r->modified = 0;
  r->cursor = 0;
  r->spareValue = 0;
  r->bufferSeconds = int32_t(seconds);
  r->epochCount = epochs;
  r->bufferCapacity = int32_t(capacity);
  r->bufferPoints = 0;
  const size_t bytes = size_t(capacity) * 2 + 256;
  for (int f = 0; f < 3; ++f) r->codeBuffers[f] = plat::MovableAlloc(bytes);
  if (r->pesEnable) r->codeBuffers[kPes] = plat::MovableAlloc(bytes);
  if (!r->codeBuffers[kResp] || !r->codeBuffers[kArousal]) {
    FreeBlocks(r->codeBuffers);
    return 0;
  }
  r->bufferPoints = int32_t(capacity);
  r->recordSeconds = int32_t(seconds);
  return 1;
}

int32_t WINAPI BRKITClearRespData(HRESPINFO h) { return Clear(h, kResp); }
int32_t WINAPI BRKITClearArousalData(HRESPINFO h) { return Clear(h, kArousal); }
int32_t WINAPI BRKITClearPLMsData(HRESPINFO h) { return Clear(h, kPlms); }
int32_t WINAPI BRKITClearPesData(HRESPINFO h) { return Clear(h, kPes); }

int32_t WINAPI BRKITSetRespData(HRESPINFO h, const uint16_t* codes, int32_t second, int32_t seconds) {
  return SetPage(h, kResp, codes, second, seconds);
}
int32_t WINAPI BRKITSetArousalData(HRESPINFO h, const uint16_t* codes, int32_t second, int32_t seconds) {
  return SetPage(h, kArousal, codes, second, seconds);
}
int32_t WINAPI BRKITSetPLMsData(HRESPINFO h, const uint16_t* codes, int32_t second, int32_t seconds) {
  return SetPage(h, kPlms, codes, second, seconds);
}
int32_t WINAPI BRKITSetPesData(HRESPINFO h, const uint16_t* codes, int32_t second, int32_t seconds) {
  return SetPage(h, kPes, codes, second, seconds);
}

int32_t WINAPI BRKITSetRespContData(HRESPINFO h, int32_t u, int32_t from, int32_t to, int32_t code) {
  return FillRange(h, kResp, u, from, to, code);
}
int32_t WINAPI BRKITSetArousalContData(HRESPINFO h, int32_t u, int32_t from, int32_t to, int32_t code) {
  return FillRange(h, kArousal, u, from, to, code);
}
int32_t WINAPI BRKITSetPLMsContData(HRESPINFO h, int32_t u, int32_t from, int32_t to, int32_t code) {
  return FillRange(h, kPlms, u, from, to, code);
}
int32_t WINAPI BRKITSetPesContData(HRESPINFO h, int32_t u, int32_t from, int32_t to, int32_t code) {
  return FillRange(h, kPes, u, from, to, code);
}

int32_t WINAPI BRKITSetRespContDataNoSection(HRESPINFO h, int32_t u, int32_t from, int32_t to, int32_t code,
                                             int32_t minimum) {
  Codes c(h, kResp);
  int64_t start, end;
  if (!c || !c.Range(u, from, to, &start, &end)) return 0;
  uint16_t* p = c.points();
  const int64_t divTime = c.record().divTime;
  for (int64_t i = start; i <= end;) {
    if (p[i]) {
      ++i;
      continue;
    }
    int64_t last = i;
    while (last + 1 <= end && p[last + 1] == 0) ++last;
    if (divTime * (last - i) * u / 1000 >= minimum) std::fill(p + i, p + last + 1, uint16_t(code));
    i = last + 1;
  }
  return 0;
}

int32_t WINAPI BRKITCheckRespContData(HRESPINFO h, int32_t u, int32_t from, int32_t to, int32_t eventClass) {
  Codes c(h, kResp);
  int64_t start, end;
  if (!c || !c.Range(u, from, to, &start, &end)) return 0;
  int64_t n = 0;
  for (int64_t i = start; i <= end; ++i) n += (c.points()[i] & RESPCODE_CLASSMASK) == eventClass;
  return Clamp32(n);
}

int32_t WINAPI BRKITCheckRespEndData(HRESPINFO h, int32_t fromSecond, int32_t toSecond, int32_t eventClass,
                                     int32_t* endSecond) {
  Codes c(h, kResp);
  if (!c || !c.Inside(fromSecond)) return -1;
  const int64_t to = std::min<int64_t>(toSecond, c.seconds() - 1);
  const int64_t divTime = c.record().divTime;
  const uint16_t* p = c.points();
  int32_t result = fromSecond;
  bool inside = false;
  for (int64_t i = c.pps() * fromSecond, last = std::min(c.pps() * to, c.inUse() - 1); i <= last; ++i) {
    const bool match = (p[i] & RESPCODE_CLASSMASK) == eventClass;
    if (!inside && match) {
      inside = true;
      result = int32_t(i * divTime / 1000);
      if (endSecond) *endSecond = int32_t(to);
    } else if (inside && !match) {
      if (endSecond) *endSecond = int32_t(i * divTime / 1000);
      break;
    }
  }
  return result;
}

int32_t WINAPI BRKITGetRespData(HRESPINFO h, uint16_t* codes, int32_t second, int32_t seconds) {
  return GetPage(h, kResp, codes, second, seconds);
}
int32_t WINAPI BRKITGetArousalData(HRESPINFO h, uint16_t* codes, int32_t second, int32_t seconds) {
  return GetPage(h, kArousal, codes, second, seconds);
}
int32_t WINAPI BRKITGetPLMsData(HRESPINFO h, uint16_t* codes, int32_t second, int32_t seconds) {
  return GetPage(h, kPlms, codes, second, seconds);
}
int32_t WINAPI BRKITGetPesData(HRESPINFO h, uint16_t* codes, int32_t second, int32_t seconds) {
  return GetPage(h, kPes, codes, second, seconds);
}

int32_t WINAPI BRKITDeleteRespAreaData(HRESPINFO h, int32_t fromSecond, int32_t toSecond) {
  return DeleteArea(h, kResp, fromSecond, toSecond);
}
int32_t WINAPI BRKITDeleteArousalAreaData(HRESPINFO h, int32_t fromSecond, int32_t toSecond) {
  return DeleteArea(h, kArousal, fromSecond, toSecond);
}
int32_t WINAPI BRKITDeletePLMsAreaData(HRESPINFO h, int32_t fromSecond, int32_t toSecond) {
  return DeleteArea(h, kPlms, fromSecond, toSecond);
}
int32_t WINAPI BRKITDeletePesAreaData(HRESPINFO h, int32_t fromSecond, int32_t toSecond) {
  return DeleteArea(h, kPes, fromSecond, toSecond);
}

}  // extern "C"
