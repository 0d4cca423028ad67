// The live sweep's messages on the window: the ring, the blocks with their drawing and the end
// behaviour. The rules live in sweep.cpp.
#pragma once
#include "monitor.h"

namespace brainwatch::win {

LRESULT OnAllocSweep(Monitor& m);
// BWM_FEEDBLOCK: wParam bits 0-31 the frame count, bits 32-63 (when not 0) the 16-bit words
// the caller's buffer holds.
LRESULT OnFeedBlock(Monitor& m, WPARAM wp, const void* frames);
void OnSetSweepFlag(Monitor& m, WPARAM wp);

}  // namespace brainwatch::win
