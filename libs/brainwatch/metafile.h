// The monitor's page drawn somewhere other than the screen (a metafile it makes, or the
// caller's device context) and the messages that answer without drawing.
#pragma once
#include <windows.h>

namespace brainwatch::win {

struct Monitor;

// BWM_GETMETAFILE: an HENHMETAFILE (kind 1) or HMETAFILE (kind 0) the caller owns; 0 otherwise.
LRESULT OnGetMetafile(Monitor& m, WPARAM wp, LPARAM lp);
// BWM_DRAWPAGETODC: the number of channels drawn.
LRESULT OnDrawPageToDc(Monitor& m, HDC dc, LPARAM lp);
// The calibration bar of a printed page (the background's kind 8).
void DrawPrintedCalBar(Monitor& m, HDC dc);
// BWM_GETPANELAREA: the shown panel's answer to BWPM_GETAREA, -1 without one.
LRESULT OnGetPanelArea(Monitor& m, WPARAM wp, LPARAM lp);
// The empty handler of messages accepted without action (the monitor's 1175 and 1176).
LRESULT WndNullHandler(HWND w, WPARAM wp, LPARAM lp);

}  // namespace brainwatch::win
