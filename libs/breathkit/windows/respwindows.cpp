/*
 * Keeps two globals, the module instance and the OS kind, and ties the window classes to the
 * library's life. Attach fills both globals, then walks the class table to register each row;
 * detach walks the same table again. The getters return the globals as they stand, so they give
 * null and 0 before attach.
 */
#include "respwindows.h"

#include "breathkit.h"
#include "graphframe.h"
#include "platform/winskel/winskel.h"

namespace breathkit::win {
namespace {

HINSTANCE g_instance;
int g_osKind;

struct ClassRow {
  const char* name;
  WNDPROC proc;
};
const ClassRow kClasses[] = {
    {RESPWNDCLASS_RESPGRAPH, RespGraphProc},  {RESPWNDCLASS_PLMSGRAPH, PlmGraphProc},
    {RESPWNDCLASS_PESGRAPH, PesGraphProc}, {RESPWNDCLASS_BIOGRAPH, BioGraphProc},
    {RESPWNDCLASS_DSAGRAPH, DsaGraphProc}, {RESPWNDCLASS_RESPLOG, RespLogProc},
};

int AskOsKind() {
  OSVERSIONINFOA v{};
  // GetVersionExA fails unless the size is set first, and a failed query ends as kind 0.
  v.dwOSVersionInfoSize = sizeof v;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExA(&v)) return 0;
#pragma GCC diagnostic pop
  if (v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) return 1;
  if (v.dwPlatformId == VER_PLATFORM_WIN32_NT) return 2;
  return 0;
}

void Register(HINSTANCE instance, const ClassRow& row) {
  // CS_GLOBALCLASS lets other modules in the process create these windows by class name. A system
  // colour passed as a brush must be its index plus one.
  const winskel::ClassSpec spec{row.name, CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, RESPWND_EXTRA, IDC_ARROW,
                                reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)};
  winskel::RegisterWindowClass(instance, spec, row.proc);  // a class that cannot be registered leaves its windows uncreatable, nothing more
}

}  // namespace

int OsKind() { return g_osKind; }
HINSTANCE ModuleInstance() { return g_instance; }

BOOL AttachDetach(HINSTANCE instance, DWORD reason) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_instance = instance;
    g_osKind = AskOsKind();
    for (const ClassRow& row : kClasses) Register(instance, row);
  } else if (reason == DLL_PROCESS_DETACH) {
    // Windows does not drop a DLL's classes on unload; one left behind would point at an unloaded
    // procedure.
    for (const ClassRow& row : kClasses) UnregisterClassA(row.name, instance);
  }
  return TRUE;
}

}  // namespace breathkit::win
