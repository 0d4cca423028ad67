// ARCHIVIST.dll: the list control's class exists while the library is loaded, the file
// operations use the Win32 shell, and the reader libraries it bound are freed with it.
#include <windows.h>

#include "binding.h"
#include "dbase.h"
#include "fileops.h"
#include "window_parts.h"

namespace {

void PostToOwner(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  PostMessageA(window, message, wParam, lParam);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    archivist::SetModule(instance);
    archivist::SetPoster(PostToOwner);
    archivist::InstallWin32Shell();
    archivist::RegisterListClass(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    archivist::UnbindAllReaders();
    UnregisterClassA(ARCHIVIST_LIST_CLASS, instance);
  }
  return TRUE;
}
