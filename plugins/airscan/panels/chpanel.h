// The channel panel AUTOANALYCHSETUP: the modeless dialog without caption beside the graphs
// (window id 1102). It edits the record at once: role labels, the monitor's input panel, the
// event-log family, "Index", and reaches the trend set-up, the event import, the score sets and
// the comparison. It scrolls by itself when the viewer's slot is lower than its template.
// Windows only.
#pragma once
#include <windows.h>

namespace airscan_plug {

struct Plugin;

// Made hidden as a child of the plug-in window; null when the template cannot be made.
HWND CreateChannelPanel(Plugin& p);

}  // namespace airscan_plug
