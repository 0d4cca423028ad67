// The condition dialogs of "Auto Setup": AUTOANALYSETUP (every analysis condition and the role
// labels) and, on a write-protected recording, REPORTANALYSETUP (the report and display
// switches). Both edit a working copy (condlists.h, chpanelstate.h) that only OK writes back.
// Windows only.
#pragma once
#include <windows.h>

namespace airscan_plug {

struct Plugin;

// RespAnalyRunSetup: 1 when it ended with OK, 2 otherwise.
int RespAnalyRunSetup(HWND owner, Plugin& p);
// "Auto Setup" (1111): the dialog, then on OK the report modes into the scoring record, the
// report figures, the roles matched again, the monitor's amplitude grid, the channel panel and
// the monitor's channel display refreshed.
void RespAnalyAutoSetup(Plugin& p);

}  // namespace airscan_plug
