// Each view family's registration (viewsreg.cpp calls them in order).
#pragma once
#include <windows.h>

namespace stagewise {

void RegisterInfoGraphs(HINSTANCE module);
void UnregisterInfoGraphs(HINSTANCE module);
void RegisterTrendWindows(HINSTANCE module);
void UnregisterTrendWindows(HINSTANCE module);
void RegisterGraphTable(HINSTANCE module);
void UnregisterGraphTable(HINSTANCE module);
void RegisterMeasWnd(HINSTANCE module);
void UnregisterMeasWnd(HINSTANCE module);

}  // namespace stagewise
