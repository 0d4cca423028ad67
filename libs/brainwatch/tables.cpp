#include "tables.h"

#include <algorithm>

#include "platform/mbcs.h"

namespace brainwatch {

void SetEventItem(MonitorState& s, int entry, uint16_t code, const char* name) {
  if (entry < 0 || entry >= kEventItems) return;
  s.eventItems[entry].code = code;
  plat::CopyText932(s.eventItems[entry].name, sizeof s.eventItems[entry].name, name ? name : "");
}

void SetCaption(MonitorState& s, uint16_t word, const char* text) {
  if (word >= 1280) return;
  const int entry = word >> 8;
  s.captionCodes[entry] = word;
  plat::CopyText932(s.captionTexts[entry], sizeof s.captionTexts[entry], text ? text : "");
}

void SetLevelTable(MonitorState& s, int channel, int item, int32_t value) {
  if (channel < 0 || channel >= kChannels) return;
  MonitorChannel& c = s.channels[channel];
  if (item == 0) {
    // The tables have kBands bands: a larger count would address centres beyond them.
    c.bandCount = uint16_t(std::clamp<int32_t>(value, 0, kBands));
    c.bandsOn = value > 0 ? 1 : 0;
  } else if (item >= 2) {
    const int band = (item - 2) / 2;
    if (band >= c.bandCount) return;
    (item % 2 == 0 ? c.bandCentre : c.bandWidth)[band] = value;
  }
}

void SetLevelLabel(MonitorState& s, int channel, int band, const char* label) {
  if (channel < 0 || channel >= kChannels) return;
  MonitorChannel& c = s.channels[channel];
  if (band < 0 || band >= c.bandCount) return;
  plat::CopyText932(c.bandLabel[band], sizeof c.bandLabel[band], label ? label : "");
}

const char* BandLabel(const MonitorChannel& c, int32_t v) {
  if (!c.bandsOn) return nullptr;
  for (int j = 0; j < std::min<int>(c.bandCount, kBands); ++j) {
    const int64_t half = c.bandWidth[j] / 2;
    if (int64_t(c.bandCentre[j]) - half <= v && v <= int64_t(c.bandCentre[j]) + half) return c.bandLabel[j];
  }
  return nullptr;
}

}  // namespace brainwatch
