// BRAINWATCH.dll: the monitor and panel classes exist while the library is loaded.
#include "monitor.h"

namespace brainwatch::win {
HINSTANCE g_instance;
}

namespace {

using namespace brainwatch::win;

void RegisterClasses() {
  WNDCLASSA wc{};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = MonitorWndProc;
  wc.cbWndExtra = kExtraBytes;
  wc.hInstance = g_instance;
  wc.lpszClassName = BRAINWATCH_CLASS;  // no cursor, no background: the window paints everything
  RegisterClassA(&wc);
  wc.lpfnWndProc = PanelWndProc;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  wc.lpszClassName = BRAINWATCH_PANEL_CLASS;
  RegisterClassA(&wc);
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
