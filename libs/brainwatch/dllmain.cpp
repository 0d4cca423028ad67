// BRAINWATCH.dll: the monitor and panel classes exist while the library is loaded.
#include "monitor.h"
#include "platform/winskel/winskel.h"

namespace brainwatch::win {
HINSTANCE g_instance;
}

namespace {

using namespace brainwatch::win;

void RegisterClasses() {
  constexpr UINT kStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_GLOBALCLASS;
  // No cursor, no background for the monitor: the window paints everything.
  winskel::RegisterWindowClass(g_instance, {BRAINWATCH_CLASS, kStyle, kExtraBytes, nullptr, nullptr}, MonitorWndProc);
  winskel::RegisterWindowClass(g_instance,
                               {BRAINWATCH_PANEL_CLASS, kStyle, kExtraBytes, IDC_ARROW, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))},
                               PanelWndProc);
}

}  // namespace

extern "C" uint16_t WINAPI BRAINWATCHGetVersion(void) { return 100; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_instance = instance;
    RegisterClasses();
  } else if (reason == DLL_PROCESS_DETACH) {
    UnregisterClassA(BRAINWATCH_CLASS, g_instance);
    UnregisterClassA(BRAINWATCH_PANEL_CLASS, g_instance);
  }
  return TRUE;
}
