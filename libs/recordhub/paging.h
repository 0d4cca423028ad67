// The page side of a channel record: display filters and page buffers, which the paging code
// owns. Opening a recording sets a channel's filter up and resets the filter states through these.
#pragma once
#include "hub.h"

namespace recordhub {

void SetupDisplayFilter(Info& info, int record);
void ResetFilterStates(Info& info);
void FreeChannelBuffers(Channel& ch);

}  // namespace recordhub
