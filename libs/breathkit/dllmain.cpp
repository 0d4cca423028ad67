// BREATHKIT.dll: registers the respiratory window classes while it is loaded.
#include "respwindows.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  return breathkit::win::AttachDetach(instance, reason);
}
