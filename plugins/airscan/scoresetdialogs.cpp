// The score-set selection and the new set's carry-over choices.
#include "plugins/airscan/scoresetdialogs.h"

#include "plugins/airscan/scoresets.h"
#include "resources/airscan/scoresets_res.h"

namespace airscan_plug {

namespace {

struct Select {
  const int32_t* exists;
  int chosen;
};

void Choose(HWND d, Select& s, int set) {
  s.chosen = set;
  CheckRadioButton(d, IDC_SCORESET_FIRST, IDC_SCORESET_FIRST + kScoreSets - 1, IDC_SCORESET_FIRST + set);
  EnableWindow(GetDlgItem(d, IDOK), ScoreSetSelectable(s.exists, set));
}

INT_PTR CALLBACK SelectProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = reinterpret_cast<Select*>(GetWindowLongPtrA(d, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(d, DWLP_USER, lp);
      s = reinterpret_cast<Select*>(lp);
      for (int i = 0; i < kScoreSets; ++i) SetDlgItemTextA(d, IDC_SCORESTATUS_FIRST + i, ScoreSetStatus(s->exists[i]));
      Choose(d, *s, s->chosen);
      return TRUE;
    case WM_CLOSE: EndDialog(d, 2); return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if (s && id >= IDC_SCORESET_FIRST && id < IDC_SCORESET_FIRST + kScoreSets) {
        Choose(d, *s, id - IDC_SCORESET_FIRST);
        return TRUE;
      }
      if (id == IDOK || id == IDC_SCORENEW || id == IDCANCEL) {
        EndDialog(d, id == IDCANCEL ? 2 : id);
        return TRUE;
      }
      return FALSE;
    }
    default: return FALSE;
  }
}

const int kCarry[3] = {IDC_CARRYRESP, IDC_CARRYAROUSAL, IDC_CARRYPLM};

INT_PTR CALLBACK NewProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(d, DWLP_USER, lp);
      const auto* carry = reinterpret_cast<const uint16_t*>(lp);
      for (int f = 0; f < 3; ++f) CheckDlgButton(d, kCarry[f], carry[f] ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    }
    case WM_CLOSE: EndDialog(d, 2); return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        auto* carry = reinterpret_cast<uint16_t*>(GetWindowLongPtrA(d, DWLP_USER));
        for (int f = 0; f < 3; ++f) carry[f] = IsDlgButtonChecked(d, kCarry[f]) == BST_CHECKED;
        EndDialog(d, 1);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) return EndDialog(d, 2), TRUE;
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace

int RunSelectScoreDialog(HWND owner, HINSTANCE module, const int32_t exists[kScoreSets], int current, int* chosen) {
  Select s{exists, current >= 0 && current < kScoreSets ? current : 0};
  const INT_PTR r = DialogBoxParamA(module, "SELECTSCORESETUP", owner, SelectProc, reinterpret_cast<LPARAM>(&s));
  if (chosen) *chosen = s.chosen;
  return r == 1 || r == 6 ? int(r) : 2;
}

int RunNewScoreDialog(HWND owner, HINSTANCE module, uint16_t carry[3]) {
  uint16_t boxes[3] = {carry[0], carry[1], carry[2]};
  const INT_PTR r = DialogBoxParamA(module, "NEWSCORESETUP", owner, NewProc, reinterpret_cast<LPARAM>(boxes));
  if (r != 1) return 2;
  for (int f = 0; f < 3; ++f) carry[f] = boxes[f];
  return 1;
}

}  // namespace airscan_plug
