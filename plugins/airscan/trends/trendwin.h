// NVIEWRESPTREND, the "Trend Graph Report" window: the traces of the current trend condition one
// below the other over one time axis, with one view span, view start and cursor, and a menu for
// the SaO2 analysis file, printing, the report text and the report language. Windows only.
#pragma once
#include <windows.h>

namespace airscan_plug {

constexpr int kTrendFirstTraceId = 1300;
constexpr int kTrendScrollId = 1350;

struct RespAnalyInfo;
// The window height (style as created, with its menu) at which every trace of r's condition
// gets the height it wants, with the window's own font for the scroll bar.
int TrendWindowHeightWanted(const RespAnalyInfo& r, HFONT font, DWORD style);

void RegisterTrendWindow(HINSTANCE module);
void UnregisterTrendWindow(HINSTANCE module);

}  // namespace airscan_plug
