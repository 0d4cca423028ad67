#include "respwindows.h"

#include "breathkit.h"

namespace breathkit::win {
namespace {

HINSTANCE g_instance;
int g_osKind;

// A window procedure of this library; no exception leaves it.
template <LRESULT (*P)(HWND, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK Guarded(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  try {
    return P(w, msg, wp, lp);
  } catch (...) {
    return 0;
  }
}

LRESULT RespGraphWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, msg, wp, lp); }
LRESULT RespPlmsGraphWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, msg, wp, lp); }
LRESULT RespPesGraphWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, msg, wp, lp); }
LRESULT RespBioGraphWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, msg, wp, lp); }
LRESULT RespDsaGraphWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, msg, wp, lp); }
LRESULT RespLogWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, msg, wp, lp); }

struct ClassRow {
  const char* name;
  WNDPROC proc;
};
const ClassRow kClasses[] = {
    {RESPWNDCLASS_RESPGRAPH, Guarded<RespGraphWndProc>},  {RESPWNDCLASS_PLMSGRAPH, Guarded<RespPlmsGraphWndProc>},
    {RESPWNDCLASS_PESGRAPH, Guarded<RespPesGraphWndProc>}, {RESPWNDCLASS_BIOGRAPH, Guarded<RespBioGraphWndProc>},
    {RESPWNDCLASS_DSAGRAPH, Guarded<RespDsaGraphWndProc>}, {RESPWNDCLASS_RESPLOG, Guarded<RespLogWndProc>},
};

int AskOsKind() {
  OSVERSIONINFOA v{};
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
  WNDCLASSA wc{};
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = row.proc;
  wc.cbWndExtra = RESPWND_EXTRA;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = row.name;
  RegisterClassA(&wc);  // a class that cannot be registered leaves its windows uncreatable, nothing more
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
    for (const ClassRow& row : kClasses) UnregisterClassA(row.name, instance);
  }
  return TRUE;
}

}  // namespace breathkit::win
