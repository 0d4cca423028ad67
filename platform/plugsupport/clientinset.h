// The client rectangle of a window less a frame of `by` pixels on every side: the drawing area
// of a view whose style asks for a border.
#pragma once
#include <windows.h>

namespace plugsupport {

inline RECT ClientInset(HWND w, int by) {
  RECT rc;
  GetClientRect(w, &rc);
  InflateRect(&rc, -by, -by);
  return rc;
}

}  // namespace plugsupport
