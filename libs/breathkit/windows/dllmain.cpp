// BREATHKIT.dll: registers the respiratory window classes while it is loaded.
#include "respwindows.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  return breathkit::win::AttachDetach(instance, reason);
}

#include <cstdint>

#include "platform/seams.h"

namespace {
int64_t g_fixedClock = 0;
int64_t FixedClock() { return g_fixedClock; }
}  // namespace

// Tests only: the calendar clock of the score update stamps held at seconds since 1970, so that
// a result file written in the viewer can be held against the runner's byte for byte; 0 gives
// the system's clock back.
extern "C" void WINAPI BRKITTestFixClock(int64_t seconds) {
  g_fixedClock = seconds;
  plat::SetSecondsSource(seconds ? FixedClock : nullptr);
}
