// A pane lower than its layout scrolls over it with a vertical bar of its own. Header only.
#pragma once
#include <windows.h>

#include <algorithm>

namespace winskel {

// Moves the window's own vertical bar as a WM_VSCROLL code asks: lines of `line` pixels, pages
// of the bar's page, the thumb where it is dragged. True when the position changed; the caller
// then lays its children out again at the new position.
inline bool ScrollPaneBar(HWND w, WPARAM wp, int line) {
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(w, SB_VERT, &si)) return false;
  const int last = std::max<int>(si.nMax - int(si.nPage) + 1, 0);
  int pos = si.nPos;
  switch (LOWORD(wp)) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= int(si.nPage); break;
    case SB_PAGEDOWN: pos += int(si.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = last; break;
    default: return false;
  }
  pos = std::clamp(pos, 0, last);
  if (pos == si.nPos) return false;
  SetScrollPos(w, SB_VERT, pos, TRUE);
  return true;
}

}  // namespace winskel
