// The owner's channel messages of the monitor's configuration: baseline requests, taking a
// channel's baseline and centring a strip. Plain steps on the state record.
#pragma once
#include <cstdint>

#include "state.h"

namespace brainwatch {

// BWM_BASELINE: low byte 0 asks for a baseline, 1 takes every shown channel's page mean
// now, 10 asks for one channel's (second byte); what the window still does afterwards.
struct BaselineAnswer {
  bool redrawBack = false;  // after 1
  int notify = 0;           // BWN code to post (7 after 20)
};
BaselineAnswer BaselineRequest(MonitorState& s, uint32_t wParam);
// BWM_TAKECHVALUE: a shown channel's baseline, which is cleared; 0 for others.
int32_t TakeChannelValue(MonitorState& s, uint32_t channel);
// BWM_CENTERCHANNEL: the channel's strip moved by the trace height from its centre.
void CenterChannel(MonitorState& s, uint32_t channel);

}  // namespace brainwatch
