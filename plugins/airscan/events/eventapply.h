// Applying one family of imported events to a BREATHKIT record: the family's code buffer is
// cleared, its list replaced by the family's events (up to the list's capacity) and the
// sections that depend on it rebuilt. Portable over BREATHKIT's exports.
#pragma once
#include <cstdint>

#include "breathkit.h"
#include "plugins/airscan/events/eventimport.h"

namespace airscan_plug {

// The PLM grouping rule of the plug-in's settings (count, intervals in seconds).
struct PlmGrouping {
  int32_t minimumCount, minimumInterval, maximumInterval;
};

// Family 0 respiratory, 1 arousal, 2 PLM: the events put into the record's list (which then
// holds exactly these). -1 when the record has no list for the family or no point length.
int32_t ApplyEventFamily(HRESPINFO info, const EventImport& im, int family, const PlmGrouping& plm);

// Where the saturation at the respiratory events is read: the run's per-second records of the
// SaO2 channel with its calibration when the night was analysed in this session (channel -1 or
// no records: the record's SaO2 trend), and the run's nadir delay in seconds.
struct SaO2Source {
  int32_t channel = -1;
  const RespSecondRecord* seconds = nullptr;
  int32_t records = 0;
  int32_t physSpan = 0, digSpan = 0, physMin = 0, digMin = 0;
  int32_t hypoFall = 0, nadirDelay = 0;
};

// The lowest and highest saturation of each event of the respiratory list, measured as the
// run measures its own events (the baseline over the event, the nadir after it), into the
// events' extra words. Imported events come without them. The list keeps exactly its events,
// also those the run's length rules would not list; an event the source cannot measure keeps
// 0 (shown "---"). The number of events measured.
int32_t MeasureEventSaO2(HRESPINFO info, const SaO2Source& source);

}  // namespace airscan_plug
