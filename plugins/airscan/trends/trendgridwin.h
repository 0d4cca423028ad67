// The trend definition grid NVIEWRESPGRAPHTABLE and the dialogs of the trend condition:
// GRAPHSETUP (the grid, the trace count, the title, "SaO2 Limit Correct", Save.. and Load..),
// TRENDLOADSETUP and TRENDSAVESETUP (the eight NRESPTRD%i.INF of the COND folder).
#pragma once
#include <windows.h>

#include "plugins/airscan/window/respanaly.h"

namespace airscan_plug {

constexpr char kGraphTableClassName[] = "NVIEWRESPGRAPHTABLE";
// The grid's messages (its owner and id, the instance record, a refresh) and its notification.
constexpr UINT GTM_SETOWNER = WM_USER + 100;  // (owner, control id)
constexpr UINT GTM_SETINSTANCE = WM_USER + 105;  // (0, RespAnalyInfo*): makes the hidden in-place EDIT
constexpr UINT GTM_REFRESH = WM_USER + 125;  // (0: rows per page again, 0)
constexpr int GTN_USEDCHANGED = 38;
constexpr int kGridEditId = 1850;

// Registers the grid's class with the module whose resources hold the dialogs.
void RegisterTrendGrid(HINSTANCE module);
void UnregisterTrendGrid(HINSTANCE module);

// Modal GRAPHSETUP: 1 OK (the edited condition stays), 2 Cancel (the condition as it was when
// the dialog opened, pushed again into the slots so that the graphs and the saved trends do not
// keep a condition the user cancelled).
INT_PTR RespGraphSetupDialog(HWND owner, RespAnalyInfo* r);
// Modal TRENDLOADSETUP / TRENDSAVESETUP: 1 when a condition was loaded / saved.
INT_PTR RespTrendLoadDialog(HWND owner, RespAnalyInfo* r);
INT_PTR RespTrendSaveDialog(HWND owner, RespAnalyInfo* r);

}  // namespace airscan_plug
