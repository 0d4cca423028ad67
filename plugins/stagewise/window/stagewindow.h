// The plug-in window's own numbers: its timers, the messages it sends to the stager's other
// windows, the requests and commands that the protocol header does not name.
#pragma once
#include <windows.h>

#include <cstdint>

namespace stagewise {

constexpr uintptr_t kRunTimer = 800;    // one page of the automatic run, 30 ms
constexpr uintptr_t kEventTimer = 810;  // one epoch of the stage-event writing, 10 ms
constexpr uintptr_t kEventWatch = 811;  // the viewer's answer to a stage event, at most 2 s
constexpr unsigned kEventWatchMs = 2000;

constexpr unsigned kTrendSetOwner = 0x0400 + 100;   // the trend window: owner, control id
constexpr unsigned kTrendSetInfo = 0x0400 + 105;    // the trend window: the instance record (lParam)
constexpr unsigned kTrendRefresh = 0x0400 + 125;    // the trend window: refresh (wParam kind 0)
constexpr unsigned kTrendSetCursor = 0x0400 + 132;  // the trend window: cursor time in seconds
constexpr unsigned kMeasRefresh = 0x0400 + 125;     // the measure window: recompute (wParam 0)

constexpr int kStageEventRequest = 182;  // request: write or clear the stage event of an epoch
constexpr int kMontageChanged = 169;     // OPTM_REQUEST code: the viewer's montage changed
constexpr int kRestartRun = 2003;        // command: the run again with the levels of the night

constexpr unsigned kPanelRefresh = 0x0400 + 125;    // the channel panel: refresh from the record


// The channel panel (control 1000) on the plug-in window, in the record's language.
HWND CreateChannelPanel(HINSTANCE module, HWND stager, int16_t language);
// The plug-in window's buttons and the panel again from the record.
void AutoStageUpdateButtons(HWND stager);
}  // namespace stagewise
