// Body position of the respiration events, the joining of close respiration events, and the
// write-back of edited lists into their code buffers.
#include <algorithm>
#include <cstring>

#include "lists.h"

namespace breathkit {
namespace {

struct PositionRange {
  bool set = false;
  int64_t low = 0, high = 0;
};

// Positions 1-4 take the first level row labelled with their name.
void PositionRanges(const RESPINFO& r, PositionRange (&out)[5]) {
  const int rows = std::clamp<int>(r.posLevelCount, 0, 8);
  for (int k = 1; k <= 4; ++k)
    for (int row = 0; row < rows; ++row)
      if (strncmp(r.posLabel[row], r.posName[k], 32) == 0) {
        const int64_t half = r.posLevelHigh[row] / 2;
        out[k] = {true, int64_t(r.posLevelLow[row]) - half, int64_t(r.posLevelLow[row]) + half};
        break;
      }
}

void Position(HRESPINFO h, const RespSecondRecord* seconds) {
  RESPINFO* r = Lock(h);
  if (!r || r->posLevelCount == 0) return;
  const PointClock clock(*r);
  EventList list(r->lists[RESPLIST_RESP]);
  if (!list || !clock) return;
  PositionRange ranges[5];
  PositionRanges(*r, ranges);
  // The value of each event: the mean of the per-second values (no second at or past the
  // analysed seconds is read), or of the position trend points of its seconds.
  const int16_t* trend = nullptr;
  int64_t points = 0;
  double perSecond = 0;
  HRESPBLOCK trendBlock = nullptr;
  if (!seconds) {
    const RespTrendSlot* slot = FirstTrendSlot(*r, RESPTRACE_POSITION);
    if (!slot || slot->divTime <= 0 || slot->pointsInUse <= 0) return;
    trend = static_cast<const int16_t*>(plat::MovableLock(slot->data));
    if (!trend) return;
    trendBlock = slot->data;
    points = std::min<int64_t>(slot->pointsInUse, int64_t(plat::MovableSize(slot->data) / 2));
    perSecond = 1000.0 / slot->divTime;
  }
  for (int32_t i = 0; i < list.count(); ++i) {
    RespIndexRecord& e = list.records()[i];
    const int64_t s = clock.SecondOf(e.start), last = s + clock.SecondOf(e.duration);
    int64_t i0 = s, i1 = last;
    if (seconds) {
      i1 = std::min<int64_t>(i1, int64_t(r->analysisSeconds) - 1);
    } else {
      i0 = std::min<int64_t>(int64_t(double(s) * perSecond), points - 1);
      i1 = std::min<int64_t>(int64_t(double(last) * perSecond), points - 1);
    }
    e.code &= ~(0xF << RESPPOS_SHIFT);
    if (i0 < 0 || i0 > i1) continue;
    int64_t sum = 0;
    for (int64_t k = i0; k <= i1; ++k) sum += seconds ? seconds[k].position : trend[k];
    const int64_t value = sum / (i1 - i0 + 1);
    for (int k = 1; k <= 4; ++k)
      if (ranges[k].set && ranges[k].low <= value && value <= ranges[k].high) {
        e.code |= k << RESPPOS_SHIFT;
        break;
      }
  }
  if (trendBlock) plat::MovableUnlock(trendBlock);
}

// The group code of joined events: an apnea anywhere makes it an apnea (without position),
// an obstructive or mixed part makes it obstructive or mixed.
uint16_t Merge(uint16_t group, uint16_t point) {
  if ((point & RESPCODE_CLASSMASK) == RESPCLASS_APNEA) group = uint16_t((group & 0x00FF) | RESPCLASS_APNEA);
  const int type = point & 0xFF;
  if (type == RESPTYPE_OBSTRUCTIVE || type == RESPTYPE_MIXED) group = uint16_t((group & 0xFF00) | type);
  return group;
}

// The first non-zero point at or after i, or n; zeros are skipped four points at a time.
int32_t NextEvent(const uint16_t* p, int32_t i, int32_t n) {
  while (i + 4 <= n) {
    uint64_t four;
    std::memcpy(&four, p + i, sizeof four);
    if (four) break;
    i += 4;
  }
  while (i < n && !p[i]) ++i;
  return i;
}

int32_t Join(HRESPINFO h, int32_t gapMs) {
  RESPINFO* r = Lock(h);
  if (!r) return 0;
  EventList list(r->lists[RESPLIST_RESP]);
  if (!list) return 0;
  CodeLock codes(*r, kRespCodes);
  const PointClock clock(*r);
  if (!codes || !clock) return list.count();
  uint16_t* p = codes.points();
  const int32_t n = codes.inUse();
  std::fill(p, p + n, uint16_t(0));
  for (int32_t i = 0; i < list.count(); ++i) {
    const RespIndexRecord& e = list.records()[i];
    if (e.start >= 0 && e.duration > 0 && int64_t(e.start) + e.duration < n)
      codes.Fill(e.start, int64_t(e.start) + e.duration, uint16_t(e.code));
  }
  const int64_t gap = clock.Ms(gapMs);
  // A join that would make an event longer than the longest listed one is not made: the
  // rebuild would drop the joined event, losing both.
  const int64_t longest = clock.Seconds(r->detectMaxTime);
  int32_t start = -1, end = -1;
  uint16_t group = 0;
  auto write = [&] { std::fill(p + start, p + end + 1, group); };
  // The buffer is walked run by run: a run is one code over adjacent points, a stretch the
  // adjacent runs between two zero points. Every point of a run but a group's first one
  // merges its code into the group, and merging one code again changes nothing, so a run
  // merges once when it has a point that merges.
  int32_t i = NextEvent(p, 0, n);
  while (i < n) {
    int32_t stretch = i;
    while (stretch + 1 < n && p[stretch + 1]) ++stretch;
    for (int32_t run = i; run <= stretch;) {
      int32_t runEnd = run;
      while (runEnd < stretch && p[runEnd + 1] == p[run]) ++runEnd;
      const uint16_t code = p[run];
      const bool first = run == i;
      const bool fits = start >= 0 && int64_t(stretch) - start + 1 <= longest;
      if (start >= 0 && first && run - end - 1 <= gap && fits) {
        if (runEnd > run) group = Merge(group, code);  // the point after the gap does not merge
      } else if (start >= 0 && !first && fits) {
        group = Merge(group, code);
      } else {
        if (start >= 0) write();
        start = run;
        group = runEnd > run ? Merge(code, code) : code;
      }
      end = runEnd;
      run = runEnd + 1;
    }
    i = NextEvent(p, stretch + 1, n);
  }
  if (start >= 0) write();
  return list.count();
}

// Each entry's code over its points, in list order, within the points in use; an empty list
// empties the buffer.
bool WriteBack(RESPINFO& r, int slot, CodeFamily f) {
  EventList list(r.lists[slot]);
  if (!list) return false;
  CodeLock codes(r, f);
  if (!codes) return true;
  if (list.count() == 0) codes.Zero(0, codes.inUse());
  for (int32_t i = 0; i < list.count(); ++i) {
    const RespIndexRecord& e = list.records()[i];
    if (e.duration > 0) codes.Fill(e.start, int64_t(e.start) + e.duration, uint16_t(e.code));
  }
  return true;
}

}  // namespace
}  // namespace breathkit

using namespace breathkit;

extern "C" {

int32_t WINAPI BRKITCalculateRespPosInfo(HRESPINFO h, const RespSecondRecord* seconds) {
  Position(h, seconds);
  return 0;
}

int32_t WINAPI BRKITCalculateRespIndexToDiv(HRESPINFO h, int32_t gapMs) { return Join(h, gapMs); }

void WINAPI BRKITRestructSectionResp(HRESPINFO h) {
  RESPINFO* r = Lock(h);
  if (!r) return;
  const bool resp = WriteBack(*r, RESPLIST_RESP, kRespCodes);
  const bool arousal = WriteBack(*r, RESPLIST_AROUSAL, kArousalCodes);
  if (resp || arousal) r->modified = 1;
}

void WINAPI BRKITRestructSectionPLMs(HRESPINFO h) {
  RESPINFO* r = Lock(h);
  if (!r) return;
  WriteBack(*r, RESPLIST_PLMS, kPlmCodes);
  r->modified = 1;
}

}  // extern "C"
