// The refused plug-ins of the loading tests, one source for three DLLs:
//   PLUG_NOEXPORT  registers PLUGNOEXPORTCLASS but exports no NOptionGetVersion
//   PLUG_VERSION0  registers PLUGVERSION0CLASS and answers version 0
//   PLUG_NOCLASS   answers version 100 but registers no class
#include <windows.h>

#include <cstdint>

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
    WNDCLASSA wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = PLUG_CLASS;
    RegisterClassA(&wc);
  } else if (reason == DLL_PROCESS_DETACH) {
    UnregisterClassA(PLUG_CLASS, instance);
  }
#else
  (void)instance;
  (void)reason;
#endif
  return TRUE;
}
