// MARKLEDGERANALYLOG: the manual events with their analysis values, set from popup lists.
#include <cstring>

#include "logwindow.h"

namespace markledger::win {

namespace {

LRESULT AnalysisMessage(HWND w, List* l, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case ANLOGM_GETCOUNT: return l ? l->analysisLog.rows : 0;
    case ANLOGM_SETFIELD:
      if (l) SetAnalysisField(*l, LOWORD(wp), HIWORD(wp), int32_t(lp));
      return 0;
    case ANLOGM_GETFIELD: return l ? GetAnalysisField(*l, int(wp), int32_t(lp)) : 0;
    case ANLOGM_GETTEXT: {
      auto* buffer = reinterpret_cast<char*>(lp);
      if (!buffer) return 0;
      buffer[0] = 0;
      int32_t row = int32_t(wp);
      int32_t index = l && row >= 0 ? l->analysisLog.ItemOfRow(row + 1) : -1;
      if (index < 0) return 0;
      const char* text = l->items[size_t(index)].text;
      size_t n = strnlen(text, kTextSize - 1);
      std::memcpy(buffer, text, n);
      buffer[n] = 0;
      return LRESULT(n);
    }
    case WM_COMMAND:
      if (l && ApplyAnalysisCommand(*l, LOWORD(wp))) {
        InvalidateRect(w, nullptr, FALSE);
        winskel::NotifyParent(w, ANLOGN_VALUE, winskel::Delivery::Post);
      }
      return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

std::vector<MenuEntry> ValueMenu(const List& l) {
  return AnalysisMenu(l.analysisLog.view.selColumn, l.topBottom != 0, l.analysisMode != 0);
}

}  // namespace

LRESULT CALLBACK AnalysisLogWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  return ListWndProc<LogKind::Analysis, AnalysisMessage, ValueMenu>(w, msg, wp, lp);
}

}  // namespace markledger::win
