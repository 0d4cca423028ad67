// The event import's format dialog and the confirmation of one family.
#include "plugins/airscan/events/eventdialogs.h"

#include <cstdio>
#include <cstring>

#include "libs/scoreload/scoreload.h"
#include "platform/file.h"
#include "platform/mbcs.h"
#include "platform/textfmt.h"
#include "resources/airscan/eventimport_res.h"

namespace airscan_plug {

namespace {

namespace fmt = plat::fmt;

// The column lists of each family: kind, start, duration.
const int kColumnList[kEventFamilies][3] = {{IDC_EVRESPKIND, IDC_EVRESPSTART, IDC_EVRESPDUR},
                                            {IDC_EVAROKIND, IDC_EVAROSTART, IDC_EVARODUR},
                                            {IDC_EVPLMKIND, IDC_EVPLMSTART, IDC_EVPLMDUR}};
const int kSwitch[kEventFamilies] = {IDC_EVRESPSW, IDC_EVAROSW, IDC_EVPLMSW};
const int kIdBase[kEventFamilies] = {IDC_EVID_RESP, IDC_EVID_AROUSAL, IDC_EVID_PLM};

int32_t* ColumnField(RespEventImportFormat& f, int family, int which) {
  return which == 0 ? &f.lineBias[family] : which == 1 ? &f.startBias[family] : &f.durBias[family];
}

void FillNumbers(HWND d, int id, int last) {
  for (int i = 0; i <= last; ++i) {
    const std::string t = fmt::Format(fmt::Ties::ToEven, "%3i", {i});
    SendDlgItemMessageA(d, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
  }
}

void ShowFormat(HWND d, const EventImportSession& s) {
  RespEventImportFormat f = s.format;
  SetDlgItemTextA(d, IDC_EVFILENAME, s.filePath.c_str());
  HWND list = GetDlgItem(d, IDC_EVFORMATLIST);
  const int items = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
  SendMessageA(list, CB_SETCURSEL, WPARAM(-1), 0);
  for (int i = 0; i < items; ++i)
    if (SendMessageA(list, CB_GETITEMDATA, i, 0) == s.loadType) SendMessageA(list, CB_SETCURSEL, i, 0);
  for (int fam = 0; fam < kEventFamilies; ++fam) {
    CheckDlgButton(d, kSwitch[fam], f.familySw[fam] ? BST_CHECKED : BST_UNCHECKED);
    for (int w = 0; w < 3; ++w) SendDlgItemMessageA(d, kColumnList[fam][w], CB_SETCURSEL, *ColumnField(f, fam, w), 0);
    for (int k = 0; k < kEventIds; ++k) SetDlgItemTextA(d, kIdBase[fam] + k, f.id[fam][k]);
  }
  SendDlgItemMessageA(d, IDC_EVSTARTLINE, CB_SETCURSEL, f.dataStartLine, 0);
  SendDlgItemMessageA(d, IDC_EVDELIMIT, CB_SETCURSEL, f.delimitChar, 0);
}

// The event-id edit id: its text into the format (63 characters at most).
bool StoreIdText(HWND d, EventImportSession& s, int id) {
  for (int fam = 0; fam < kEventFamilies; ++fam)
    if (id >= kIdBase[fam] && id < kIdBase[fam] + kEventIds) {
      char text[256];
      GetDlgItemTextA(d, id, text, sizeof text);
      plat::CopyText932(s.format.id[fam][id - kIdBase[fam]], kEventIdSize, text);
      return true;
    }
  return false;
}

// A list's new selection into its key.
bool StoreList(HWND d, EventImportSession& s, int id) {
  const int sel = static_cast<int>(SendDlgItemMessageA(d, id, CB_GETCURSEL, 0, 0));
  if (sel < 0) return false;
  if (id == IDC_EVDELIMIT) return s.format.delimitChar = sel, true;
  if (id == IDC_EVSTARTLINE) return s.format.dataStartLine = sel, true;
  for (int fam = 0; fam < kEventFamilies; ++fam)
    for (int w = 0; w < 3; ++w)
      if (kColumnList[fam][w] == id) return *ColumnField(s.format, fam, w) = sel, true;
  return false;
}

void Init(HWND d, EventImportSession& s) {
  ReadEventFormat(s.format, s.loadType, s.inf.c_str());
  HWND list = GetDlgItem(d, IDC_EVFORMATLIST);
  char title[kEventTitleSize];
  for (int i : ListedEventFormats(s.inf.c_str())) {
    ReadEventFormatTitle(i, s.inf.c_str(), title);
    const int at = static_cast<int>(SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title)));
    SendMessageA(list, CB_SETITEMDATA, at, i);
  }
  for (int fam = 0; fam < kEventFamilies; ++fam) {
    FillNumbers(d, kColumnList[fam][0], 16);
    FillNumbers(d, kColumnList[fam][1], 16);
  }
  FillNumbers(d, IDC_EVRESPDUR, 32);
  FillNumbers(d, IDC_EVARODUR, 32);
  FillNumbers(d, IDC_EVPLMDUR, 32);
  FillNumbers(d, IDC_EVSTARTLINE, 32);
  for (const char* t : {"  ,  ", "Space", " Tab "})
    SendDlgItemMessageA(d, IDC_EVDELIMIT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  for (const std::string& line : scoreload::PreviewLines(s.head.data(), s.head.size()))
    SendDlgItemMessageA(d, IDC_EVPREVIEW, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  SendDlgItemMessageA(d, IDC_EVPREVIEW, LB_SETHORIZONTALEXTENT, 2400, 0);
  SendDlgItemMessageA(d, IDC_EVPREVIEW, LB_SETCURSEL, 0, 0);
  ShowFormat(d, s);
}

INT_PTR CALLBACK SetupProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = reinterpret_cast<EventImportSession*>(GetWindowLongPtrA(d, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(d, DWLP_USER, lp);
      Init(d, *reinterpret_cast<EventImportSession*>(lp));
      return TRUE;
    case WM_CLOSE: EndDialog(d, 2); return TRUE;
    case WM_COMMAND: {
      if (!s) return FALSE;
      const int id = LOWORD(wp), code = HIWORD(wp);
      if (id == IDC_EVFORMATLIST && code == CBN_SELCHANGE) {
        const LRESULT sel = SendDlgItemMessageA(d, id, CB_GETCURSEL, 0, 0);
        if (sel >= 0) {
          s->loadType = static_cast<int32_t>(SendDlgItemMessageA(d, id, CB_GETITEMDATA, sel, 0));
          ReadEventFormat(s->format, s->loadType, s->inf.c_str());
          ShowFormat(d, *s);
        }
        return TRUE;
      }
      if (code == CBN_SELCHANGE) return StoreList(d, *s, id), TRUE;
      if (code == EN_KILLFOCUS) return StoreIdText(d, *s, id), TRUE;
      for (int fam = 0; fam < kEventFamilies; ++fam)
        if (id == kSwitch[fam] && code == BN_CLICKED) {
          s->format.familySw[fam] = IsDlgButtonChecked(d, id) == BST_CHECKED;
          return TRUE;
        }
      if (id == IDOK) {
        // An edit still holding the focus has not stored its text yet.
        for (int fam = 0; fam < kEventFamilies; ++fam)
          for (int k = 0; k < kEventIds; ++k) StoreIdText(d, *s, kIdBase[fam] + k);
        WriteEventFormat(s->format, s->loadType, s->inf.c_str());
        EndDialog(d, 1);
        return TRUE;
      }
      if (id == IDCANCEL) return EndDialog(d, 2), TRUE;
      return FALSE;
    }
    default: return FALSE;
  }
}

struct Confirm {
  int family;
  int32_t count, dropped;
  HINSTANCE module;
};

INT_PTR CALLBACK ConfirmProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      const auto* c = reinterpret_cast<const Confirm*>(lp);
      static const UINT kText[kEventFamilies] = {IDS_EVREADRESP, IDS_EVREADAROUSAL, IDS_EVREADPLM};
      char format[128] = "";
      LoadStringA(c->module, kText[c->family], format, sizeof format);
      SetDlgItemTextA(d, IDC_EVCONFIRMCOUNT, fmt::Format(fmt::Ties::ToEven, format, {int(c->count)}).c_str());
      if (c->dropped > 0 && LoadStringA(c->module, IDS_EVDROPPED, format, sizeof format) > 0)
        SetDlgItemTextA(d, IDC_EVCONFIRMDROPPED, fmt::Format(fmt::Ties::ToEven, format, {int(c->dropped)}).c_str());
      return TRUE;
    }
    case WM_CLOSE: EndDialog(d, 2); return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) return EndDialog(d, 1), TRUE;
      if (LOWORD(wp) == IDCANCEL) return EndDialog(d, 2), TRUE;
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace

bool ReadImportHead(EventImportSession& s) {
  s.head.clear();
  plat::File f;
  if (!f.Open(s.filePath.c_str(), plat::OpenMode::Read)) return false;
  s.head.assign(scoreload::kPreviewBytes, 0);
  const int64_t n = f.ReadUpTo(0, s.head.data(), scoreload::kPreviewBytes);
  s.head.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return true;
}

int RespScoreLoadShowSetup(HWND owner, EventImportSession& s) {
  const INT_PTR r = DialogBoxParamA(s.module, "SCORELOADSETUPEX", owner, SetupProc, reinterpret_cast<LPARAM>(&s));
  return r == 1 ? 1 : 2;
}

int RespScoreLoadConfirm(HWND owner, HINSTANCE module, int family, int32_t count, int32_t dropped) {
  if (family < 0 || family >= kEventFamilies) return 2;
  Confirm c{family, count, dropped, module};
  const INT_PTR r = DialogBoxParamA(module, "UPDATELOADSETUP", owner, ConfirmProc, reinterpret_cast<LPARAM>(&c));
  return r == 1 ? 1 : 2;
}

}  // namespace airscan_plug
