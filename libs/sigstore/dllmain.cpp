/*
 * Keeps the library's module handle when a process loads it.
 */
#include <windows.h>

#include "biofile.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) sigstore::g_moduleInstance = instance;
  return TRUE;
}
