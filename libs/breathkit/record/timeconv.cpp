// Clock and elapsed times of code points, durations, the update stamps and the sleep window.
#include "hypport.h"
#include "platform/seams.h"
#include "record.h"

namespace breathkit {

void TakeSleepWindow(RESPINFO& r, const HypnogramPort& hyp) {
  const SleepWindow w = hyp.Window(r.epochTime);
  r.onsetSecond = w.onsetSecond;
  r.sleepEndSecond = w.endSecond;
}

}  // namespace breathkit

using namespace breathkit;

extern "C" {

int32_t WINAPI BRKITGetTimeToPoint(HRESPINFO h, int32_t point, uint16_t* hms) {
  RESPINFO* r = Lock(h);
  if (!r || point < 0 || !ValidDivTime(r->divTime)) return 0;
  const int64_t elapsed = int64_t(r->divTime) * point / 1000;
  int64_t t = elapsed, hours;
  if (r->timeMode == 0) {
    t += int64_t(r->startTime[3]) * 3600 + int64_t(r->startTime[4]) * 60 + r->startTime[5];
    hours = (t / 3600) % 24;
  } else {
    hours = t / 3600;
  }
  if (hms) {
    hms[0] = uint16_t(hours);
    hms[1] = uint16_t((t % 3600) / 60);
    hms[2] = uint16_t(t % 60);
  }
  return int32_t(elapsed);
}

void WINAPI BRKITGetDurationTimeToPoint(HRESPINFO h, int32_t points, uint16_t* out) {
  RESPINFO* r = Lock(h);
  if (!r || !out || points < 0 || !ValidDivTime(r->divTime)) return;
  const int64_t tenths = int64_t(r->divTime) * points / 100;
  out[0] = 0;
  out[1] = 0;
  out[2] = uint16_t(tenths / 10);
  out[3] = uint16_t((tenths % 10) * 100);
}

void WINAPI BRKITSetScoreUpdateInfo(HRESPINFO h, int32_t family, int32_t level) {
  RESPINFO* r = Lock(h);
  if (!r || family < 0 || family > RESPFAMILY_PES) return;
  const int64_t now = plat::NowSeconds1970();
  if (level == 0) r->updateLevel[family] = 0;
  if (level > r->updateLevel[family]) r->updateLevel[family] = level;
  r->updateTime[family] = int32_t(now);
}

int32_t WINAPI BRKITSetOnsetTimeInfo(HRESPINFO h, HHYPINFO hypnogram) {
  RESPINFO* r = Lock(h);
  if (r) TakeSleepWindow(*r, SleepchartPort(hypnogram));
  return 0;
}

}  // extern "C"
