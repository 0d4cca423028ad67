// The refused plug-ins of the loading tests, one source for three DLLs:
//   PLUG_NOEXPORT  registers PLUGNOEXPORTCLASS but exports no NOptionGetVersion
//   PLUG_VERSION0  registers PLUGVERSION0CLASS and answers version 0
//   PLUG_NOCLASS   answers version 100 but registers no class
#include <windows.h>

#include <cstdint>

#include "platform/winskel/winskel.h"

#if defined(PLUG_NOEXPORT)
#define PLUG_CLASS "PLUGNOEXPORTCLASS"
#elif defined(PLUG_VERSION0)
#define PLUG_CLASS "PLUGVERSION0CLASS"
extern "C" __declspec(dllexport) uint16_t WINAPI NOptionGetVersion() { return 0; }
#elif defined(PLUG_NOCLASS)
extern "C" __declspec(dllexport) uint16_t WINAPI NOptionGetVersion() { return 100; }
#endif

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
#ifdef PLUG_CLASS
  if (reason == DLL_PROCESS_ATTACH) {
    // A class with nothing of its own: the default procedure answers every message.
    winskel::RegisterWindowClass(instance, winskel::ClassSpec{PLUG_CLASS, CS_GLOBALCLASS, 0, nullptr, nullptr},
                                 DefWindowProcA);
  } else if (reason == DLL_PROCESS_DETACH) {
    UnregisterClassA(PLUG_CLASS, instance);
  }
#else
  (void)instance;
  (void)reason;
#endif
  return TRUE;
}
