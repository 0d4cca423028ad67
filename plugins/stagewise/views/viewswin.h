// The stager's view windows, as the plug-in window meets them: their classes registered while
// the library is loaded, the information graphs configured after their creation and updated
// after every analysed epoch, the trend graph setup dialog, and the measure window opened and
// closed. Messages of each class: viewmsgs.h.
#pragma once
#include <windows.h>

#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

// Registers (and unregisters) NAUTOSTAGEPAGEGRAPH, NAUTOSTAGEREMSGRAPH, NAUTOSTAGEEMGGRAPH,
// NAUTOSTAGEFFTBARGRAPH, NAUTOSTAGESCOREGRAPH, NAUTOTRENDGRAPH, NAUTOTBIOGRAPH,
// NAUTOGRAPHTABLE and NVIEWAUTOSTAGEMEASWND; the module's resources (menu 101, GRAPHSETUP)
// come from `module`.
void RegisterStageViews(HINSTANCE module);
void UnregisterStageViews(HINSTANCE module);
HINSTANCE StageViewsModule();
// A program that links these functions beside the loaded library (the tests) names the
// library whose classes and resources they use.
void SetStageViewsModule(HINSTANCE module);

// What the plug-in window sends a graph right after creating it: owner and id, the record, the
// graph's show items, then SGM_UPDATE 0.
void ConfigureInfoGraph(HWND graph, HWND owner, int id, AUTOSTAGEINFO* info);
// SGM_UPDATE 0 to the graphs 1001, 1003, 1002, 1004 and 1005 of the plug-in window.
void UpdateInfoGraphs(HWND pluginWindow);

// The modal GRAPHSETUP dialog over owner: 1 OK (the record keeps the edits), 2 Cancel (the
// graph count and trend records 1-16 as they were).
INT_PTR GraphSetupDialog(HWND owner, AUTOSTAGEINFO* info);

// The measure window: opened over the lower part of the monitor window, or closed.
void MeasWndToggle(HWND pluginWindow, AUTOSTAGEINFO& info);
void MeasWndClose(AUTOSTAGEINFO& info);

}  // namespace stagewise
