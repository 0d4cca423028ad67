// SLEEPCHART.dll: keeps its module instance for its dialogs. The hypnogram window classes
// are registered here once they exist.
#include "dllmain.h"

namespace {
HINSTANCE g_instance;
}

HINSTANCE ModuleInstance() { return g_instance; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_instance = instance;
  return TRUE;
}
