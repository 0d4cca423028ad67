// EXCHANGER.dll: binds the window-system seam to PANEUTIL and the system's error mode.
#include <windows.h>

#include "libs/exchanger/recordfile.h"
#include "paneutil.h"

namespace {

HINSTANCE g_moduleInstance = nullptr;

void PaneTrace(const char* text) { PaneUtilDebugText(text); }
// No critical-error or open-file-error box may stop a file open.
void QuietErrorMode() { SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX); }

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_moduleInstance = instance;
    exchanger::SetTraceOutput(PaneTrace);
    exchanger::SetQuietErrors(QuietErrorMode);
  }
  return TRUE;
}
