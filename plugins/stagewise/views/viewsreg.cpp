// Registration of the view classes while the plug-in library is loaded.
#include "plugins/stagewise/views/viewsreg.h"

#include "plugins/stagewise/views/viewswin.h"

namespace stagewise {

namespace {
HINSTANCE g_views = nullptr;
}

HINSTANCE StageViewsModule() { return g_views; }
void SetStageViewsModule(HINSTANCE module) { g_views = module; }

void RegisterStageViews(HINSTANCE module) {
  g_views = module;
  RegisterInfoGraphs(module);
  RegisterTrendWindows(module);
  RegisterGraphTable(module);
  RegisterMeasWnd(module);
}

void UnregisterStageViews(HINSTANCE module) {
  UnregisterInfoGraphs(module);
  UnregisterTrendWindows(module);
  UnregisterGraphTable(module);
  UnregisterMeasWnd(module);
}

}  // namespace stagewise
