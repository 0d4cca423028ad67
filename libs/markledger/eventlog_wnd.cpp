// MARKLEDGEREVENTLOG: the event log list window (No / Time / Event) with its copy menu.
#include <cstring>

#include "logwindow.h"

namespace markledger::win {

namespace {

// A movable block with the text and its terminator, owned by whoever receives it.
HGLOBAL TextBlock(const std::string& text) {
  if (text.empty()) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
  if (!block) return nullptr;
  if (void* p = GlobalLock(block)) {
    std::memcpy(p, text.data(), text.size());
    GlobalUnlock(block);
    return block;
  }
  GlobalFree(block);
  return nullptr;
}

void CopyToClipboard(HWND w, const List& l, bool milliseconds) {
  winskel::PutOnClipboard(w, CF_TEXT, TextBlock(BuildEventLogText(l, milliseconds, 2)));
}

LRESULT EventLogMessage(HWND w, List* l, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case EVLOGM_COPYTEXT:
      return l ? reinterpret_cast<LRESULT>(TextBlock(BuildEventLogText(*l, wp == 1, LOWORD(lp)))) : 0;
    case WM_COMMAND:
      if (l && (LOWORD(wp) == EVLOG_CMD_COPY || LOWORD(wp) == EVLOG_CMD_COPY_MS))
        CopyToClipboard(w, *l, LOWORD(wp) == EVLOG_CMD_COPY_MS);
      return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

std::vector<MenuEntry> CopyMenu(const List&) { return EventLogMenu(); }

}  // namespace

LRESULT CALLBACK EventLogWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  return ListWndProc<LogKind::Event, EventLogMessage, CopyMenu>(w, msg, wp, lp);
}

}  // namespace markledger::win
