// The monitor's side of its event panels: the four panel messages (the area query is
// metafile.cpp's, the panels' notifications are input.cpp's).
#pragma once
#include "monitor.h"

namespace brainwatch::win {

LRESULT ShowPanel(Monitor& m, WPARAM wp);                   // BWM_SHOWPANEL
LRESULT HidePanel(Monitor& m, WPARAM wp);                   // BWM_HIDEPANEL
LRESULT SetPanelEventsMessage(Monitor& m, WPARAM wp, LPARAM lp);  // BWM_SETPANELEVENTS
LRESULT GetPanelEventsMessage(Monitor& m, WPARAM wp, LPARAM lp);  // BWM_GETPANELEVENTS

}  // namespace brainwatch::win
