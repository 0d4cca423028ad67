// EMGTRENDSETUP and GRAPHSCALESETUP: the EMG inhibition level and a trend slot's value scale.
// A value is taken when its edit loses the focus and shown again as it was taken; OK stores
// the working values into the record.
#include <windows.h>

#include <string>

#include "biotexts.h"
#include "paneutil.h"
#include "record.h"
#include "respwindows.h"
#include "settingdlg.h"
#include "textfmt.h"

namespace breathkit::win {
namespace {

struct Working {
  HRESPINFO info;
  int slot;
  int32_t a = 0, b = 0;  // the EMG level, or the minimum and the maximum
};

std::string EditText(HWND dlg, int id) {
  char text[64] = {};
  GetDlgItemTextA(dlg, id, text, sizeof text);
  return text;
}

void Show(HWND dlg, int id, const std::string& t) { SetDlgItemTextA(dlg, id, t.c_str()); }

INT_PTR CALLBACK EmgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* w = reinterpret_cast<Working*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      w = reinterpret_cast<Working*>(lp);
      Show(dlg, 4500, view::EmgLevelText(w->a));
      PaneUtilPlaceDialog(dlg);
      return TRUE;
    case WM_COMMAND:
      if (!w) return FALSE;
      if (LOWORD(wp) == 4500 && HIWORD(wp) == EN_KILLFOCUS) {
        view::ReadEmgLevel(EditText(dlg, 4500).c_str(), &w->a);
        Show(dlg, 4500, view::EmgLevelText(w->a));
        return TRUE;
      }
      if (LOWORD(wp) == IDOK) {
        if (RESPINFO* r = Lock(w->info)) r->emgLevel = w->a;
        EndDialog(dlg, IDOK);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE: EndDialog(dlg, IDCANCEL); return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK ScaleProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* w = reinterpret_cast<Working*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      w = reinterpret_cast<Working*>(lp);
      Show(dlg, 4001, fmt::Format("%i", {w->a}));
      Show(dlg, 4002, fmt::Format("%i", {w->b}));
      PaneUtilPlaceDialog(dlg);
      return TRUE;
    case WM_COMMAND: {
      if (!w) return FALSE;
      const int id = LOWORD(wp);
      if ((id == 4001 || id == 4002) && HIWORD(wp) == EN_KILLFOCUS) {
        int32_t& v = id == 4001 ? w->a : w->b;
        view::ReadScaleValue(EditText(dlg, id).c_str(), &v);
        Show(dlg, id, fmt::Format("%i", {v}));
        return TRUE;
      }
      if (id == IDOK) {
        int32_t lo, hi;
        if (!view::OrderScale(w->a, w->b, &lo, &hi)) {
          MessageBeep(MB_OK);
          return TRUE;
        }
        if (RESPINFO* r = Lock(w->info); r && w->slot >= 0 && w->slot < RESPTREND_SLOTS)
          r->slots[w->slot].minScale = lo, r->slots[w->slot].maxScale = hi;
        EndDialog(dlg, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE: EndDialog(dlg, IDCANCEL); return TRUE;
  }
  return FALSE;
}

}  // namespace

int EmgTrendSetupDialog(HWND owner, HRESPINFO info) {
  const RESPINFO* r = Lock(info);
  if (!r) return IDCANCEL;
  Working w{info, -1, r->emgLevel, 0};
  const INT_PTR end = DialogBoxParamA(ModuleInstance(), "EMGTRENDSETUP", owner, EmgProc, reinterpret_cast<LPARAM>(&w));
  return end == IDOK ? IDOK : IDCANCEL;
}

int GraphScaleSetupDialog(HWND owner, HRESPINFO info, int slot) {
  const RESPINFO* r = Lock(info);
  if (!r || slot < 0 || slot >= RESPTREND_SLOTS) return IDCANCEL;
  Working w{info, slot, r->slots[slot].minScale, r->slots[slot].maxScale};
  const INT_PTR end =
      DialogBoxParamA(ModuleInstance(), "GRAPHSCALESETUP", owner, ScaleProc, reinterpret_cast<LPARAM>(&w));
  return end == IDOK ? IDOK : IDCANCEL;
}

}  // namespace breathkit::win
