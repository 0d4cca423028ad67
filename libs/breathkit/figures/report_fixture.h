// Nights for the report figure tests: a scripted hypnogram, a record with its lists and trend
// slots filled straight from the test, and the dump of every figure a report run writes.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "libs/breathkit/record/breathkit_fixtures.h"
#include "libs/breathkit/events/lists.h"
#include "platform/movable.h"
#include "report.h"
#include "sleepchart.h"

namespace breathkit_test {

// A hypnogram of the test's stages, answering as SLEEPCHART does (the sleep offset is the
// first epoch after the sleep period).
class ScriptedHypnogram final : public breathkit::HypnogramPort {
 public:
  std::vector<uint32_t> stages;
  int32_t epochSeconds = 30, onset = 0, after = 0, scoreMode = 0, startOffset = 0;

  ScriptedHypnogram& Block(int32_t from, int32_t to, uint32_t stage) {
    if (int32_t(stages.size()) < to) stages.resize(size_t(to), HYPSTAGE_WAKE);
    for (int32_t e = from; e < to; ++e) stages[size_t(e)] = stage;
    return *this;
  }
  int32_t Info(int32_t item, int32_t) const override {
    switch (item) {
      case HYPINFO_EPOCHTIME: return epochSeconds;
      case HYPINFO_EPOCHCOUNT: return int32_t(stages.size());
      case HYPINFO_SCOREMODE: return scoreMode;
      case HYPINFO_STARTOFFSET: return startOffset;
      default: return 0;
    }
  }
  uint32_t StageInfo(int32_t e) const override { return e >= 0 && e < int32_t(stages.size()) ? stages[size_t(e)] : 0; }
  int32_t StageReport(int32_t index, int32_t item) const override {
    if (item == HYPREPORT_SLEEPONSET && index == 1) return onset;
    return item == HYPREPORT_SLEEPOFFSET ? after : 0;
  }
  int32_t StageClass(int32_t) const override { return 0; }
  int32_t Text(int32_t, int32_t, char* b) const override { return b ? (b[0] = 0) : 0; }
  int32_t PatientText(int32_t, char* b) const override { return b ? (b[0] = 0) : 0; }
};

inline RespIndexRecord Event(int32_t code, int32_t start, int32_t duration, int32_t extra = 0) {
  return RespIndexRecord{code, start, duration, extra};
}

// A record of epochs at epochSeconds with empty lists of every family and the factory settings.
class ReportNight : public DefaultRecord {
 public:
  ReportNight(int32_t epochs, int32_t epochSeconds, int32_t divTime = 200) {
    BRKITSetInfo(*this, RESPINFO_DIVTIME, 0, divTime);
    BRKITSetInfo(*this, RESPINFO_EPOCHTIME, 0, epochSeconds);
    BRKITSetInfo(*this, RESPINFO_RECORDSECONDS, 0, epochs * epochSeconds);
    BRKITSetInfo(*this, RESPINFO_SAMPLERATE, 0, 200);
    BRKITCreateRespBuffer(*this, epochs);
    BRKITCreateRespIndexData(*this, 0);
    BRKITCreateArousalIndexData(*this, 0);
    BRKITCreatePLMsIndexData(*this, 0);
    BRKITCreateSaO2IndexData(*this, 0, 3);
  }
  int32_t pps() const { return 1000 / fields().divTime; }
  // Second s as a start point of the lists.
  int32_t At(double s) const { return int32_t(s * pps()); }
  // Replaces a list's records (RESPLIST_RESP, _AROUSAL or _PLMS).
  void SetList(int list, const std::vector<RespIndexRecord>& records) const {
    breathkit::EventList l(fields().lists[list]);
    l.SetCount(0);
    for (const RespIndexRecord& e : records) {
      if (l.count() >= l.capacity()) break;
      l.records()[l.count()] = e;
      l.SetCount(l.count() + 1);
    }
  }
  std::vector<RespIndexRecord> List(int list) const {
    breathkit::EventList l(fields().lists[list]);
    return std::vector<RespIndexRecord>(l.records(), l.records() + l.count());
  }
  // A trend slot of mode holding points at divTime ms, calibrated physSpan / digSpan.
  RespTrendSlot& Slot(int i, int16_t mode, int32_t divTime, const std::vector<int16_t>& points, int32_t physSpan = 1,
                      int32_t digSpan = 1, int32_t physMin = 0, int32_t digMin = 0) const {
    RESPINFO& r = fields();
    if (r.trendSlotCount <= i) r.trendSlotCount = int16_t(i + 1);
    RespTrendSlot& s = r.slots[i];
    if (s.data) plat::MovableFree(s.data);
    s.mode = mode;
    s.divTime = divTime;
    s.channel0 = i;
    s.sources[0].physSpan = physSpan, s.sources[0].digSpan = digSpan;
    s.sources[0].physMin = physMin, s.sources[0].digMin = digMin;
    s.data = plat::MovableAlloc(points.size() * 2 + 2);
    {
      plat::MovableLockGuard<int16_t> p(s.data);
      std::memcpy(p.get(), points.data(), points.size() * 2);
    }
    s.capacity = s.pointsInUse = int32_t(points.size());
    return s;
  }
};

// Every figure the report runs write, as 32-bit words (floats as their bits): the report time
// bases, onset and end seconds, the respiration list's position seconds and RespReportResults
// past its hypnogram handle.
inline std::vector<uint32_t> FigureWords(const RESPINFO& r) {
  std::vector<uint32_t> w;
  auto add = [&w](const void* p, size_t bytes) {
    const size_t at = w.size();
    w.resize(at + bytes / 4);
    std::memcpy(w.data() + at, p, bytes / 4 * 4);
  };
  add(r.reportTimeBases, sizeof r.reportTimeBases);
  add(&r.onsetSecond, 4);
  add(&r.sleepEndSecond, 4);
  {
    plat::MovableLockGuard<RespIndexListHead> h(r.lists[RESPLIST_RESP]);
    if (h) add(h.get()->positionSeconds, sizeof h.get()->positionSeconds);
  }
  const char* rep = reinterpret_cast<const char*>(&r.report);
  add(rep + sizeof(HHYPINFO), sizeof(RespReportResults) - sizeof(HHYPINFO));
  return w;
}

}  // namespace breathkit_test
