#include <windows.h>

namespace wavesieve {
// The module instance, kept as the library's only global besides the live-handle table.
HINSTANCE g_moduleInstance = nullptr;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) wavesieve::g_moduleInstance = instance;
  return TRUE;
}
