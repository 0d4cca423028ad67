// What the table window tests share: a visible parent with a table child of a class
// registered by the test, pumping posted messages, and the codes posted to a window.
#pragma once
#include <windows.h>

#include <vector>

namespace recordhub::tabletest {

// Registers `className` with `proc` (double clicks on) once per process.
inline void RegisterTableClass(const char* className, WNDPROC proc) {
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS | CS_OWNDC;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = 32;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = className;
  RegisterClassA(&wc);
}

// Delivers what is posted to the table and its editor, so that editor notifications reach
// the table as they would through the message loop; what goes to other windows stays queued.
inline void Pump(HWND table) {
  MSG msg;
  for (int guard = 0; guard < 1000 && PeekMessageA(&msg, table, 0, 0, PM_REMOVE); ++guard) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// The WM_COMMAND codes posted to `to` so far, in order.
inline std::vector<int> PostedCodes(HWND to) {
  std::vector<int> codes;
  MSG msg;
  while (PeekMessageA(&msg, to, WM_COMMAND, WM_COMMAND, PM_REMOVE)) codes.push_back(HIWORD(msg.wParam));
  return codes;
}

}  // namespace recordhub::tabletest
