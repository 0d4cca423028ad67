// Library load and unload: the module handle, the three table window classes, the window
// system's services behind the core's seams, and freeing EXCHANGER at the end.
#include <windows.h>

#include "binding.h"
#include "creator_dialog.h"
#include "recordhub.h"
#include "seams.h"
#include "platform/winskel/winskel.h"

namespace recordhub {
void SetEventDialogModule(HINSTANCE module);
LRESULT CALLBACK ChannelTableWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK CalTableWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EventTableWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
}

namespace {

const char* const kClasses[] = {RECORDHUB_TABLE_CLASS, RECORDHUB_CALTABLE_CLASS, RECORDHUB_EVENTTABLE_CLASS};
const WNDPROC kProcs[] = {recordhub::ChannelTableWindowProc, recordhub::CalTableWindowProc,
                          recordhub::EventTableWindowProc};

void RegisterRecordHubClasses(HINSTANCE module) {
  for (int i = 0; i < 3; ++i) {
    // The instance, the owner and the font at 0, 8 and 16; a flag word at 24.
    const winskel::ClassSpec spec{kClasses[i], CS_GLOBALCLASS | CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 32, IDC_ARROW,
                                  i == 2 ? static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))
                                         : reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1))};
    winskel::RegisterWindowClass(module, spec, kProcs[i]);
  }
}

void UnregisterRecordHubClasses(HINSTANCE module) {
  for (const char* name : kClasses) UnregisterClassA(name, module);
}

void PostToWindow(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  PostMessageA(window, message, wParam, lParam);
}

HINSTANCE g_module = nullptr;

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    recordhub::SetCreatorModule(instance);
    recordhub::SetEventDialogModule(instance);
    recordhub::Services& s = recordhub::CurrentServices();
    s.post = PostToWindow;
    s.askCreator = recordhub::AskEDFCreator;
    RegisterRecordHubClasses(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    // At process exit the system unloads every library itself; freeing one from here then
    // could touch a library already gone.
    if (!reserved) recordhub::UnbindEDFLibrary();
    UnregisterRecordHubClasses(g_module);
  }
  return TRUE;
}
