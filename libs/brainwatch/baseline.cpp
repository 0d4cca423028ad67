/*
 * Carries out the owner's channel messages on the state record alone; redrawing and posting are
 * left to the window through the returned answer. Channels that are hidden or not in use are
 * passed over.
 */
#include "baseline.h"

namespace brainwatch {
namespace {
MonitorChannel* Shown(MonitorState& s, uint32_t channel) {
  // The unsigned comparison comes first, so a huge index never reaches the array.
  if (channel >= uint32_t(UsedChannels(s)) || !s.channels[channel].shown) return nullptr;
  return &s.channels[channel];
}
}  // namespace

BaselineAnswer BaselineRequest(MonitorState& s, uint32_t wParam) {
  BaselineAnswer a;
  switch (wParam & 0xFF) {
    case 0: s.baselineRequest = 1; break;
    case 1:
      for (int i = 0; i < UsedChannels(s); ++i) {
        MonitorChannel& c = s.channels[i];
        if (!c.shown) continue;
        int64_t sum = 0;
        for (int16_t v : c.pageCopy) sum += v;
        // The size is cast to signed, as an unsigned divisor would spoil negative sums: -15 over 2
        // must give -7.
        c.baseline = c.pageCopy.empty() ? 0 : int32_t(sum / int64_t(c.pageCopy.size()));
      }
      a.redrawBack = true;
      break;
    case 10:
      s.baselineRequest = 10;
      s.baselineChannel = uint16_t((wParam >> 8) & 0xFF);
      break;
    case 20: a.notify = 7; break;
    default: break;
  }
  return a;
}

int32_t TakeChannelValue(MonitorState& s, uint32_t channel) {
  MonitorChannel* c = Shown(s, channel);
  if (!c) return 0;
  const int32_t v = c->baseline;
  c->baseline = 0;
  return v;
}

void CenterChannel(MonitorState& s, uint32_t channel) {
  MonitorChannel* c = Shown(s, channel);
  if (!c) return;
  const int32_t height = s.traceRect.bottom - s.traceRect.top;
  // A height of 400 and a centre of 300 give an offset of 100.
  c->offsetY = height - c->centreY;
  c->lastY = height;
}

}  // namespace brainwatch
