// PLUGBASE: the smallest plug-in. It answers the protocol through the bare skeleton and does no
// analysis; on attach it posts the skeleton's requests 100 and 150, which the viewer does not
// answer, so it stays idle for the whole run.
#include <windows.h>

#include "plugins/plugbase/plugskeleton.h"

namespace {

const plugbase::PlugClass kPlugBase{nullptr, 0, plugbase::RecordSpecOf<plugbase::PlugRecord>(),
                                    plugbase::PlugBaseAttach};

LRESULT CALLBACK PlugBaseWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  return plugbase::PlugDispatch(kPlugBase, w, msg, wp, lp);
}

}  // namespace

extern "C" uint16_t WINAPI NOptionGetVersion() { return OPT_VERSION; }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) plugbase::PlugRegisterClass(instance, "PLUGBASECLASS", PlugBaseWndProc);
  else if (reason == DLL_PROCESS_DETACH) UnregisterClassA("PLUGBASECLASS", instance);
  return TRUE;
}
