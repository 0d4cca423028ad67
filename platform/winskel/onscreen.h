// What the window tests read of a dialog on the screen: whether its controls can all be
// reached there, and the screen's size as a picture's name gives it. Header only.
#pragma once
#include <windows.h>

#include <string>

#include "platform/winskel/winskel.h"

namespace winskel {

// The dialog and its visible controls that do not lie wholly inside the work area of the
// dialog's screen (WorkAreaOf), or that the dialog's own edge cuts (neither can be pressed).
inline int ControlsOffScreen(HWND dlg) {
  const RECT work = WorkAreaOf(dlg);
  RECT client;
  GetClientRect(dlg, &client);
  MapWindowPoints(dlg, nullptr, reinterpret_cast<POINT*>(&client), 2);
  auto outsideOf = [](HWND w, const RECT& area) {
    RECT r;
    GetWindowRect(w, &r);
    return r.left < area.left || r.top < area.top || r.right > area.right || r.bottom > area.bottom;
  };
  int n = outsideOf(dlg, work) ? 1 : 0;
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (IsWindowVisible(c) && (outsideOf(c, work) || outsideOf(c, client))) ++n;
  return n;
}

// "-1680x1050": the screen's size.
inline std::string ScreenTag() {
  return "-" + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" + std::to_string(GetSystemMetrics(SM_CYSCREEN));
}

}  // namespace winskel
