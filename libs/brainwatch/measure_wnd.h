// The monitor's measurement messages (BWM_SWEEPCALPULSE .. BWM_COPYCHANNEL) on the window:
// the ring measurements' notification and busy mode around the portable rules of measure.h.
#pragma once
#include <windows.h>

namespace brainwatch::win {

struct Monitor;

bool IsMeasureMessage(UINT msg);
LRESULT OnMeasureMessage(Monitor& m, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace brainwatch::win
