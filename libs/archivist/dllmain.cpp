// ARCHIVIST.dll: the list control's class exists while the library is loaded, and the reader
// libraries it bound are freed with it.
#include <windows.h>

#include "binding.h"
#include "dbase.h"

namespace archivist {
LRESULT CALLBACK PendingListWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
}

namespace {

HINSTANCE g_instance;

void PostToOwner(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  PostMessageA(window, message, wParam, lParam);
}

void RegisterListClass() {
  WNDCLASSA wc{};
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.lpfnWndProc = archivist::PendingListWndProc;
  wc.cbWndExtra = 16;  // state in long 0, owner in long 8
  wc.hInstance = g_instance;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = ARCHIVIST_LIST_CLASS;
  RegisterClassA(&wc);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_instance = instance;
    archivist::SetPoster(PostToOwner);
    RegisterListClass();
  } else if (reason == DLL_PROCESS_DETACH) {
    archivist::UnbindAllReaders();
    UnregisterClassA(ARCHIVIST_LIST_CLASS, g_instance);
  }
  return TRUE;
}
