// Timing a window's picture: a rebuild asked for by its refresh message, then a paint into a
// screen DC, in milliseconds a round (Windows only).
#pragma once
#include <windows.h>

#include "bench/clock.h"

namespace bench {

inline double RefreshAndPaintMs(HWND w, int repeats, UINT refresh, WPARAM level = 0) {
  HDC dc = GetDC(w);
  SendMessageA(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  const double t0 = Now();
  for (int i = 0; i < repeats; ++i) {
    SendMessageA(w, refresh, level, 0);
    SendMessageA(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  }
  GdiFlush();
  const double ms = (Now() - t0) / repeats * 1e3;
  ReleaseDC(w, dc);
  return ms;
}

}  // namespace bench
