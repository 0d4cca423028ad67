// The viewer's answers to the requests that the hypnogram plug-in sends and waits for while a
// recording opens, for the plug-in's window tests and its bench: a night at rate with
// totalPoints samples that began in 2026.
#pragma once
#include <windows.h>

#include "plugin.h"

namespace sleepscorer {

inline void AnswerScorerRequest(HWND plugin, int code, int32_t rate, int32_t totalPoints) {
  if (code == OPTN_WANTVALUE(OPTI_SAMPLERATE)) SendMessageA(plugin, OPTM_SETVALUE, OPTI_SAMPLERATE, rate);
  if (code == OPTN_WANTVALUE(OPTI_TOTALPOINTS)) SendMessageA(plugin, OPTM_SETVALUE, OPTI_TOTALPOINTS, totalPoints);
  if (code == OPTN_WANTVALUE(OPTI_RECSTART))
    for (int i = 0; i < 6; ++i) SendMessageA(plugin, OPTM_SETVALUE, MAKEWPARAM(OPTI_RECSTART, i), i == 0 ? 2026 : 1);
}

// The windows of the calling thread: a teardown that leaves one behind shows here.
inline BOOL CALLBACK CountThreadWindow(HWND, LPARAM n) {
  ++*reinterpret_cast<int*>(n);
  return TRUE;
}
inline int ThreadWindows() {
  int n = 0;
  EnumThreadWindows(GetCurrentThreadId(), CountThreadWindow, reinterpret_cast<LPARAM>(&n));
  return n;
}

inline void PumpMessages() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

}  // namespace sleepscorer
