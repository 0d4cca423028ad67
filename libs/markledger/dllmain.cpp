// MARKLEDGER.dll: both list window classes exist while the library is loaded.
#include "logwindow.h"

namespace {

HINSTANCE g_instance;

const struct {
  const char* name;
  WNDPROC proc;
} kClasses[] = {{MARKLEDGER_EVENTLOG_CLASS, markledger::win::EventLogWndProc},
                {MARKLEDGER_ANALYLOG_CLASS, markledger::win::AnalysisLogWndProc}};

void RegisterLedgerClasses() {
  for (const auto& c : kClasses) {
    WNDCLASSA wc{};
    wc.style = CS_GLOBALCLASS | CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = c.proc;
    wc.cbWndExtra = markledger::win::kExtraBytes;
    wc.hInstance = g_instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = c.name;
    RegisterClassA(&wc);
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
