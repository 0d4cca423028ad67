/*
 * Builds the engine's channel record from one entry of the page feeder's table: the paired field
 * lists carry the values over, label and unit are cut to fit, and the level table is bounded by
 * kFeedLevels.
 */
#include "plugins/airscan/window/feedchannel.h"

#include <algorithm>
#include <cstdio>

#include "platform/mbcs.h"
#include "plugins/airscan/window/tables.h"

namespace airscan_plug {

airscan::RespAnalyChannel FeedChannelOf(const stagewise_run::FeedChannelInfo& f) {
  airscan::RespAnalyChannel c;
  plugsupport::CopyChannelValues<RespChannelFields, stagewise_run::FeedChannelFields>(c, f);
  std::snprintf(c.label, sizeof c.label, "%s", f.label.c_str());
  std::snprintf(c.unit, sizeof c.unit, "%s", f.unit.c_str());
  // The position level table, as the viewer sends it with the channel table.
  c.levelCount = uint16_t(std::clamp(f.levels, 0, stagewise_run::kFeedLevels));
  // A negative level count was clamped to 0, so no pass runs.
  for (int b = 0; b < c.levelCount; ++b) {
    c.levelCenter[b] = f.levelCentre[b];
    c.levelWidth[b] = f.levelWidth[b];
    plat::CopyText932(c.levelLabel[b], sizeof c.levelLabel[b], f.levelLabel[b].c_str());
  }
  return c;
}

}  // namespace airscan_plug
