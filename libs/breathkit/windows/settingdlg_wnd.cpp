// EMGTRENDSETUP and GRAPHSCALESETUP: the EMG inhibition level and a trend slot's value scale.
// A value is taken when its edit loses the focus and shown again as it was taken; OK stores
// the working values into the record.
#include <windows.h>

#include <string>

#include "libs/breathkit/graphs/biotexts.h"
#include "paneutil.h"
#include "platform/winskel/dialogskel.h"
#include "libs/breathkit/record/record.h"
#include "respwindows.h"
#include "settingdlg.h"
#include "libs/breathkit/record/textfmt.h"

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

// OK and Cancel of both dialogs: OK stores the working values when store takes them.
INT_PTR EndOnButton(HWND dlg, Working& w, int id, bool (*store)(Working& w)) {
  if (id != IDOK && id != IDCANCEL) return FALSE;
  if (id == IDCANCEL || store(w)) EndDialog(dlg, id);
  return TRUE;
}

void EmgInit(HWND dlg, Working& w) {
  Show(dlg, 4500, view::EmgLevelText(w.a));
  PaneUtilPlaceDialog(dlg);
}

bool EmgStore(Working& w) {
  if (RESPINFO* r = Lock(w.info)) r->emgLevel = w.a;
  return true;
}

INT_PTR EmgCommand(HWND dlg, Working& w, int id, int code) {
  if (id == 4500 && code == EN_KILLFOCUS) {
    view::ReadEmgLevel(EditText(dlg, 4500).c_str(), &w.a);
    Show(dlg, 4500, view::EmgLevelText(w.a));
    return TRUE;
  }
  return EndOnButton(dlg, w, id, EmgStore);
}

void ScaleInit(HWND dlg, Working& w) {
  Show(dlg, 4001, fmt::Format("%i", {w.a}));
  Show(dlg, 4002, fmt::Format("%i", {w.b}));
  PaneUtilPlaceDialog(dlg);
}

// A scale whose ends cannot be put in order is not taken: a beep, and the dialog stays.
bool ScaleStore(Working& w) {
  int32_t lo, hi;
  if (!view::OrderScale(w.a, w.b, &lo, &hi)) {
    MessageBeep(MB_OK);
    return false;
  }
  if (RESPINFO* r = Lock(w.info); r && w.slot >= 0 && w.slot < RESPTREND_SLOTS)
    r->slots[w.slot].minScale = lo, r->slots[w.slot].maxScale = hi;
  return true;
}

INT_PTR ScaleCommand(HWND dlg, Working& w, int id, int code) {
  if ((id == 4001 || id == 4002) && code == EN_KILLFOCUS) {
    int32_t& v = id == 4001 ? w.a : w.b;
    view::ReadScaleValue(EditText(dlg, id).c_str(), &v);
    Show(dlg, id, fmt::Format("%i", {v}));
    return TRUE;
  }
  return EndOnButton(dlg, w, id, ScaleStore);
}

constexpr winskel::DialogClass<Working> kEmgDialog{.init = EmgInit, .command = EmgCommand};
constexpr winskel::DialogClass<Working> kScaleDialog{.init = ScaleInit, .command = ScaleCommand};

INT_PTR CALLBACK EmgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::DialogDispatch(kEmgDialog, dlg, msg, wp, lp);
}
INT_PTR CALLBACK ScaleProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::DialogDispatch(kScaleDialog, dlg, msg, wp, lp);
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
