// MARKLEDGER.dll: both list window classes exist while the library is loaded.
#include "logwindow.h"
#include "platform/winskel/winskel.h"

namespace {

HINSTANCE g_instance;

const struct {
  const char* name;
  WNDPROC proc;
} kClasses[] = {{MARKLEDGER_EVENTLOG_CLASS, markledger::win::EventLogWndProc},
                {MARKLEDGER_ANALYLOG_CLASS, markledger::win::AnalysisLogWndProc}};

void RegisterLedgerClasses() {
  for (const auto& c : kClasses) {
    const winskel::ClassSpec spec{c.name, CS_GLOBALCLASS | CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                  markledger::win::kExtraBytes, IDC_ARROW, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)};
    winskel::RegisterWindowClass(g_instance, spec, c.proc);
  }
}

void UnregisterLedgerClasses() {
  for (const auto& c : kClasses) UnregisterClassA(c.name, g_instance);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_instance = instance;
    RegisterLedgerClasses();
  } else if (reason == DLL_PROCESS_DETACH) {
    UnregisterLedgerClasses();
  }
  return TRUE;
}
