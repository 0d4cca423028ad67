// Applying one family of imported events to a BREATHKIT record: the family's code buffer is
// cleared, its list replaced by the family's events (up to the list's capacity) and the
// sections that depend on it rebuilt. Portable over BREATHKIT's exports.
#pragma once
#include <cstdint>

#include "breathkit.h"
#include "plugins/airscan/eventimport.h"

namespace airscan_plug {

// The PLM grouping rule of the plug-in's settings (count, intervals in seconds).
struct PlmGrouping {
  int32_t minimumCount, minimumInterval, maximumInterval;
};

// Family 0 respiratory, 1 arousal, 2 PLM: the events put into the record's list (which then
// holds exactly these). -1 when the record has no list for the family or no point length.
int32_t ApplyEventFamily(HRESPINFO info, const EventImport& im, int family, const PlmGrouping& plm);

}  // namespace airscan_plug
