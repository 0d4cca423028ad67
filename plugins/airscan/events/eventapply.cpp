// The apply of one family of imported events into BREATHKIT.
#include "plugins/airscan/events/eventapply.h"

#include <map>
#include <utility>
#include <vector>

namespace airscan_plug {

namespace {

struct Target {
  HRESPINFO info;
  int family;
};

using Setter = int32_t(WINAPI*)(HRESPINFO, int32_t, int32_t, int32_t, int32_t, int32_t);

bool Put(void* c, int32_t n, int32_t code, int32_t start, int32_t duration) {
  const auto* t = static_cast<const Target*>(c);
  static const Setter kSet[kEventFamilies] = {BRKITSetRespIndexData, BRKITSetArousalIndexData,
                                              BRKITSetPLMsIndexData};
  // The count is raised only where the list can hold the entry.
  if (!BRKITSetInfo(t->info, RESPINFO_INDEXCOUNT, t->family, n + 1)) return false;
  kSet[t->family](t->info, n, code, start, duration, 0);
  return true;
}

}  // namespace

int32_t ApplyEventFamily(HRESPINFO info, const EventImport& im, int family, const PlmGrouping& plm) {
  if (!info || family < 0 || family >= kEventFamilies) return -1;
  const int32_t divTime = BRKITGetInfo(info, RESPINFO_DIVTIME, 0);
  // Without a list the count cannot be set: nothing of the family is touched.
  if (divTime <= 0 || !BRKITSetInfo(info, RESPINFO_INDEXCOUNT, family, 0)) return -1;
  switch (family) {
    case 0: BRKITClearRespData(info); break;
    case 1: BRKITClearArousalData(info); break;
    default: BRKITClearPLMsData(info); break;
  }
  Target t{info, family};
  const int32_t n = ApplyFamily(im, family, divTime, EventSink{&t, Put});
  if (family < 2) {
    BRKITSetScoreUpdateInfo(info, family, 0);
    BRKITRestructSectionResp(info);
  } else {
    BRKITCalculatePLMsGroup(info, plm.minimumCount, plm.minimumInterval, plm.maximumInterval);
    BRKITRestructSectionPLMs(info);
  }
  return n;
}

int32_t MeasureEventSaO2(HRESPINFO info, const SaO2Source& src) {
  struct Kept {
    int32_t code, start, duration, extra;
  };
  std::vector<Kept> kept;
  for (int32_t i = 0, n = BRKITGetRespIndexCount(info); i < n; ++i) {
    Kept k{};
    k.code = BRKITGetRespIndexData(info, i, &k.start, &k.duration, &k.extra);
    kept.push_back(k);
  }
  if (kept.empty()) return 0;
  // BREATHKIT measures while it lists the code buffer's runs again (no hypopnea is dropped for
  // a small fall here); the measures go back onto the events as they were.
  BRKITCalculateRespIndex(info, 0, src.seconds ? src.channel : -1, src.seconds, src.hypoFall, src.nadirDelay,
                          src.physSpan, src.digSpan, src.physMin, src.digMin, src.records);
  std::map<std::pair<int32_t, int32_t>, int32_t> measured;
  for (int32_t i = 0, n = BRKITGetRespIndexCount(info); i < n; ++i) {
    int32_t start = 0, duration = 0, extra = 0;
    BRKITGetRespIndexData(info, i, &start, &duration, &extra);
    if (extra != 0) measured[{start, duration}] = extra;
  }
  BRKITSetInfo(info, RESPINFO_INDEXCOUNT, 0, int32_t(kept.size()));
  int32_t n = 0;
  for (size_t i = 0; i < kept.size(); ++i) {
    Kept k = kept[i];
    if (const auto it = measured.find({k.start, k.duration}); it != measured.end()) k.extra = it->second, ++n;
    BRKITSetRespIndexData(info, int32_t(i), k.code, k.start, k.duration, k.extra);
  }
  return n;
}

}  // namespace airscan_plug
