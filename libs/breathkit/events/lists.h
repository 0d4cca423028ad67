// What the list, rule, position and desaturation files share: an event list or a code buffer
// locked for one call, with its counts checked against the block that holds it.
#pragma once
#include <cstdint>
#include <vector>

#include "libs/breathkit/record/hypport.h"
#include "platform/movable.h"
#include "libs/breathkit/record/record.h"

namespace breathkit {

// A list block locked for one scope. A caller with the direct-access handle may have written
// any count or capacity into the head; both are bounded here by what the block holds, so no
// call reads or writes past it.
template <class Rec>
class ListLock {
 public:
  explicit ListLock(HRESPBLOCK h) : lock_(h), head_(lock_.get()) {
    if (!head_) return;
    const size_t bytes = plat::MovableSize(h);
    const int64_t room = bytes > sizeof(RespIndexListHead) ? int64_t((bytes - sizeof(RespIndexListHead)) / sizeof(Rec)) : 0;
    capacity_ = int32_t(head_->capacity < 0 ? 0 : (head_->capacity > room ? room : head_->capacity));
    if (head_->count < 0) head_->count = 0;
    if (head_->count > capacity_) head_->count = capacity_;
  }
  explicit operator bool() const { return head_ != nullptr; }
  RespIndexListHead& head() const { return *head_; }
  Rec* records() const { return reinterpret_cast<Rec*>(head_ + 1); }
  int32_t count() const { return head_->count; }
  int32_t capacity() const { return capacity_; }
  void SetCount(int32_t n) { head_->count = n; }
  bool Valid(int32_t i) const { return i >= 0 && i < head_->count; }

 private:
  plat::MovableLockGuard<RespIndexListHead> lock_;
  RespIndexListHead* head_;
  int32_t capacity_ = 0;
};

using EventList = ListLock<RespIndexRecord>;
using PesList = ListLock<PesIndexRecord>;
using SaO2List = ListLock<SaO2IndexRecord>;

// The code buffers by family, as RESPINFO keeps them.
enum CodeFamily { kRespCodes = 0, kArousalCodes = 1, kPlmCodes = 2, kPesCodes = 3 };

// A family's code buffer locked for one scope: its points in use, and the points per second
// and milliseconds per point that turn the rules' seconds and milliseconds into points.
class CodeLock {
 public:
  CodeLock(RESPINFO& r, CodeFamily f);
  explicit operator bool() const { return p_ != nullptr; }
  uint16_t* points() const { return p_; }
  int32_t inUse() const { return inUse_; }
  // Zeroes points [from, to) within the points in use.
  void Zero(int64_t from, int64_t to) const { Fill(from, to, 0); }
  void Fill(int64_t from, int64_t to, uint16_t code) const;

 private:
  plat::MovableLockGuard<uint16_t> lock_;
  uint16_t* p_ = nullptr;
  int32_t inUse_ = 0;
};

// Time in points: every window of the rules is a time, so it follows DivTime. At the default
// 200 ms a second is 5 points.
struct PointClock {
  int32_t divTime;  // milliseconds per point, 1-1000
  int32_t pps;      // points per second
  explicit PointClock(const RESPINFO& r) : divTime(r.divTime), pps(PointsPerSecond(r)) {}
  explicit operator bool() const { return pps > 0; }
  int64_t Seconds(int64_t s) const { return s * pps; }
  int64_t Ms(int64_t ms) const { return ms / divTime; }
  int64_t SecondOf(int64_t point) const { return point / pps; }
};

// The families' lists by RespEventFamily-like slot of RESPINFO::lists.
inline HRESPBLOCK& ListSlot(RESPINFO& r, int slot) { return r.lists[slot]; }

// The first used trend slot of a kind whose main channel is set, or nullptr.
const RespTrendSlot* FirstTrendSlot(const RESPINFO& r, int16_t mode);

// The stage index of every epoch a rule looks at; a second past the table reads stage 0.
class StageTable {
 public:
  // n epochs from the hypnogram's scored count, or the sleep end / L + 10 when the scored
  // epochs end before the stored sleep end (a temporary score).
  StageTable(const RESPINFO& r, const HypnogramPort* hyp);
  explicit operator bool() const { return !stages_.empty(); }
  int32_t AtSecond(int64_t second) const {
    if (second < 0 || epochSeconds_ <= 0) return 0;
    const int64_t e = second / epochSeconds_;
    return e < int64_t(stages_.size()) ? stages_[size_t(e)] : 0;
  }

 private:
  int32_t epochSeconds_ = 0;
  std::vector<uint16_t> stages_;
};

// ---- the rules on ports (rules.cpp), so that tests drive them with a scripted hypnogram ----
int32_t RespStageReject(RESPINFO& r, const HypnogramPort& hyp);
int32_t ArousalStageReject(RESPINFO& r, const HypnogramPort& hyp);
int32_t PlmPattern(RESPINFO& r, const HypnogramPort* hyp, int32_t mode, int32_t fromSecond, int32_t toSecond);
int32_t PesStageResp(RESPINFO& r, const HypnogramPort* hyp);

}  // namespace breathkit
