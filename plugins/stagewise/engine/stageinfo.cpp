// The instance record's life: allocation with its defaults, the nesting lock, and the clock
// time of a moment of the recording.
#include "plugins/stagewise/engine/stageinfo.h"

#include <new>

namespace stagewise {

std::unique_ptr<AUTOSTAGEINFO> AllocAutoStageInfo(HWND window) {
  std::unique_ptr<AUTOSTAGEINFO> info(new (std::nothrow) AUTOSTAGEINFO);
  if (!info) return info;
  info->window = window;
  info->language = 1;
  info->magNumerator = 1;
  info->magDenominator = 1;
  return info;
}

StageInfoLock::StageInfoLock(AUTOSTAGEINFO* info) : RecordHold(info && !info->closing_ ? info : nullptr) {
  if (held_) ++held_->locks_;
}

StageInfoLock::~StageInfoLock() {
  if (!held_) return;
  // The window was destroyed while this message was being handled: the record was written
  // back then, and goes with the last lock.
  if (--held_->locks_ == 0 && held_->closing_) delete held_;
}

int32_t EpochClockTime(const AUTOSTAGEINFO& info, int32_t seconds, int16_t* hour, int16_t* minute,
                       int16_t* second) {
  const int64_t start =
      int64_t{info.startClock[3]} * 3600 + int64_t{info.startClock[4]} * 60 + int64_t{info.startClock[5]};
  int64_t total = (start + seconds) % 86400;
  if (total < 0) total += 86400;
  if (hour) *hour = static_cast<int16_t>(total / 3600);
  if (minute) *minute = static_cast<int16_t>(total % 3600 / 60);
  if (second) *second = static_cast<int16_t>(total % 60);
  // Before the hypnogram has handed over its epoch length there is no epoch to count.
  if (info.epochTime <= 0) return 0;
  return static_cast<int32_t>(int64_t{seconds} / info.epochTime + 1);
}

}  // namespace stagewise
