// SLEEPCHART.dll: keeps its module instance for its windows and dialogs and registers the
// hypnogram window classes while it is loaded.
#include "dllmain.h"

#include "hypwindow.h"

namespace {
HINSTANCE g_instance;
}

HINSTANCE ModuleInstance() { return g_instance; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_instance = instance;
  return HypRegisterClasses(instance, reason);
}
