// The monitor's side of its event panels: the four panel messages and the panel
// notifications it passes on to its owner (the area query is metafile.cpp's).
#pragma once
#include "monitor.h"

namespace brainwatch::win {

LRESULT ShowPanel(Monitor& m, WPARAM wp);                   // BWM_SHOWPANEL
LRESULT HidePanel(Monitor& m, WPARAM wp);                   // BWM_HIDEPANEL
LRESULT SetPanelEventsMessage(Monitor& m, WPARAM wp, LPARAM lp);  // BWM_SETPANELEVENTS
LRESULT GetPanelEventsMessage(Monitor& m, WPARAM wp, LPARAM lp);  // BWM_GETPANELEVENTS
// A WM_COMMAND from one of the monitor's panels with an edit or delete code: forwarded to
// the owner (then BWN_REDRAW while panelSync). Answers false for anything else.
bool ForwardPanelNotify(Monitor& m, WPARAM wp, LPARAM lp);

}  // namespace brainwatch::win
