#include "plugins/stagewise/window/stagerwin.h"

namespace stagewise {

LRESULT WndNullHandler(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  StageInfoLock held = HoldRecord(w);
  return PlugIgnoreMessage(w, msg, wp, lp);
}

LRESULT PlugPaintNothing(HWND w, UINT, WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  BeginPaint(w, &ps);
  { StageInfoLock held = HoldRecord(w); }
  EndPaint(w, &ps);
  return 0;
}

}  // namespace stagewise
