// The analysis debug window on Windows: a modeless dialog owned by the plug-in window, one per
// module. It finds the instance record through the plug-in window on every message and does
// nothing when the record is gone or no longer names it; the plug-in window closes it when it
// is destroyed and when the recording closes.
#include "plugins/airscan/debug/debugwnd.h"

#include "plugins/airscan/window/airscan.h"
#include "plugins/airscan/debug/debugwndwin.h"
#include "platform/winskel/winskel.h"

namespace airscan_plug {

namespace {

HWND g_debugOwner = nullptr;  // the plug-in window of the open dialog

// The record of the dialog's plug-in window, when it still names this dialog.
Plugin* RecordOf(HWND dialog) {
  if (!g_debugOwner || !IsWindow(g_debugOwner)) return nullptr;
  Plugin* p = PluginOf(g_debugOwner);
  return p && p->info.debugWindow == dialog ? p : nullptr;
}

void Fill(HWND dialog, Plugin& p, WPARAM mode) {
  RespAnalyInfo& r = p.info;
  if (mode == 0) {
    CheckRadioButton(dialog, IDC_DEBUG_RESP, IDC_DEBUG_PLM, IDC_DEBUG_RESP + (r.debugListKind <= 2 ? r.debugListKind : 0));
    return;
  }
  if (mode != 1) return;
  HWND list = GetDlgItem(dialog, IDC_DEBUG_LIST);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  if (r.debugListKind != DEBUG_AROUSAL || r.engine.secondCount <= 0 || r.engine.secondBlock.empty()) return;
  const std::vector<std::string> means = RespDebugBaselines(r.engine.arousalBaseline);
  for (int k = 0; k < 4; ++k) SetDlgItemTextA(dialog, IDC_DEBUG_TOTAL + k, means[size_t(k)].c_str());
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  for (const std::string& line : RespDebugLines(r))
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

INT_PTR CALLBACK RespDebugDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  return winskel::Guarded([&]() -> INT_PTR {
    switch (msg) {
      case WM_CLOSE:
        DestroyWindow(dialog);
        return TRUE;
      case WM_DESTROY:
        // However it closed, the record no longer names it.
        if (Plugin* p = RecordOf(dialog)) p->info.debugWindow = nullptr;
        return FALSE;
      default: break;
    }
    Plugin* p = RecordOf(dialog);
    if (!p) return FALSE;
    RespAnalyLock lock(&p->info);
    switch (msg) {
      case WM_INITDIALOG: Fill(dialog, *p, 0); return TRUE;
      case WM_COMMAND: {
        const int id = LOWORD(wp);
        if (id == IDOK) {
          RespDebugWindow(*p);
          return TRUE;
        }
        if (id >= IDC_DEBUG_RESP && id <= IDC_DEBUG_PLM && HIWORD(wp) == BN_CLICKED) {
          p->info.debugListKind = uint16_t(id - IDC_DEBUG_RESP);
          Fill(dialog, *p, 1);
          return TRUE;
        }
        return FALSE;
      }
      case kDebugRefresh: Fill(dialog, *p, wp); return TRUE;
      default: return FALSE;
    }
  });
}

}  // namespace

void RespDebugWindow(Plugin& p) {
  RespAnalyInfo& r = p.info;
  if (HWND open = static_cast<HWND>(r.debugWindow)) {
    PostMessageA(open, WM_CLOSE, 0, 0);
    r.debugWindow = nullptr;
    return;
  }
  // One debug window per module: another plug-in window's stays.
  if (g_debugOwner && g_debugOwner != p.w && IsWindow(g_debugOwner)) {
    if (Plugin* other = PluginOf(g_debugOwner); other && other->info.debugWindow) return;
  }
  g_debugOwner = p.w;
  // WM_INITDIALOG comes before the record names the dialog: the radio buttons are set after.
  const char* name = r.language == 0 ? "DEBUGWND_EG" : "DEBUGWND_JP";
  HWND d = CreateDialogParamA(Module(), name, p.w, RespDebugDlgProc, 0);
  r.debugWindow = d;
  if (d) Fill(d, p, 0);
}

void RespDebugClose(Plugin& p) {
  if (HWND open = static_cast<HWND>(p.info.debugWindow)) {
    p.info.debugWindow = nullptr;
    DestroyWindow(open);
  }
  if (g_debugOwner == p.w) g_debugOwner = nullptr;
}

void RespDebugRefresh(Plugin& p) {
  if (HWND open = static_cast<HWND>(p.info.debugWindow)) SendMessageA(open, kDebugRefresh, 1, 0);
}

}  // namespace airscan_plug
