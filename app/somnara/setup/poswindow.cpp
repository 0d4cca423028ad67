// The position level setup window: the bands of the recording's position channel, edited on a
// working copy and handed to the plug-ins and the monitor on OK; and the main window's commands
// that open the setup windows.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <new>

#include "app/somnara/mainwindow/panels.h"
#include "app/somnara/pluginhost/plugin_broadcast.h"
#include "app/somnara/setup/possetup.h"
#include "app/somnara/setup/setupwindows.h"
#include "app/somnara/mainwindow/skeleton.h"
#include "app/somnara/recording/recording.h"
#include "brainwatch.h"
#include "paneutil.h"
#include "plugin.h"
#include "resources/somnara/setupwindows_res.h"
#include "platform/winskel/dialogskel.h"
#include "resources/somnara/somnara_res.h"

namespace somnara {

namespace {

constexpr uint32_t kPosHelp = 10031;
constexpr int32_t kMeasureMs = 10;

struct PosWindow {
  PlateRecord* rec;
  int32_t channel;  // the first display channel of type POS
  PosConversion conv;
  PosTable work;
};

PosWindow* StateOfPos(HWND dlg) { return reinterpret_cast<PosWindow*>(GetWindowLongPtrA(dlg, DWLP_USER)); }

void ShowValue(HWND dlg, const PosWindow& p, int id, int32_t value) {
  char text[32];
  PosValueText(p.conv, value, text, sizeof text);
  SetDlgItemTextA(dlg, id, text);
}

void PosSetupShowRows(HWND dlg, PosWindow& p) {
  p.conv.millivolts = p.rec->s.posCalType != 0;
  SendDlgItemMessageA(dlg, IDC_POS_COUNT, CB_SETCURSEL, static_cast<WPARAM>(p.work.count - 1), 0);
  SetDlgItemTextA(dlg, IDC_POS_CENTRETITLE, p.conv.millivolts ? "Center(mV)" : "Center(AD)");
  SetDlgItemTextA(dlg, IDC_POS_WIDTHTITLE, p.conv.millivolts ? "Width(mV)" : "Width(AD)");
  for (int k = 0; k < kBands; ++k) {
    const int show = k < p.work.count ? SW_SHOW : SW_HIDE;
    for (int base : {IDC_POS_NUMBER, IDC_POS_LABEL, IDC_POS_CENTRE, IDC_POS_WIDTH, IDC_POS_SET})
      ShowWindow(GetDlgItem(dlg, base + k), show);
    SetDlgItemTextA(dlg, IDC_POS_LABEL + k, p.work.label[k]);
    ShowValue(dlg, p, IDC_POS_CENTRE + k, p.work.centre[k]);
    ShowValue(dlg, p, IDC_POS_WIDTH + k, p.work.width[k]);
  }
  EnableWindow(GetDlgItem(dlg, IDC_POS_DEFSTORE), p.work.count != 0);
}

BOOL PosSetupOnInit(HWND dlg, PosWindow* p) {
  SetWindowLongPtrA(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(p));
  const RecordingView& v = p->rec->view;
  PosTableFromChannel(&p->work, v.Pattern()[p->channel]);
  const ViewChannel& conv = v.Pattern()[LastPositionChannel(v)];
  p->conv = PosConversion{p->rec->s.posCalType != 0, conv.calEU, conv.calVU};
  CheckDlgButton(dlg, IDC_POS_MV, p->conv.millivolts ? BST_CHECKED : BST_UNCHECKED);
  for (int n = 1; n <= kBands; ++n) {
    char text[8];
    std::snprintf(text, sizeof text, " %i ", n);
    SendDlgItemMessageA(dlg, IDC_POS_COUNT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  for (int k = 0; k < kBands; ++k) SendDlgItemMessageA(dlg, IDC_POS_LABEL + k, EM_LIMITTEXT, 19, 0);
  PosSetupShowRows(dlg, *p);
  return TRUE;
}

// A centre or width edit lost the focus: a valid entry is stored; anything else beeps and the
// stored value is shown again.
void TakeEntry(HWND dlg, PosWindow& p, int id, int32_t* stored, bool width) {
  char text[32] = {};
  GetDlgItemTextA(dlg, id, text, sizeof text);
  if (!PosParseEntry(p.conv, text, width, stored)) MessageBeep(MB_OK);
  ShowValue(dlg, p, id, *stored);
}

void PosSetupClose(HWND dlg, PosWindow& p) {
  HWND main = p.rec->window;
  if (p.rec->posSetup == dlg) p.rec->posSetup = nullptr;
  DestroyWindow(dlg);
  SetForegroundWindow(main);
}

void PosSetupOk(HWND dlg, PosWindow& p) {
  PlateRecord* rec = p.rec;
  HWND main = rec->window;
  const int32_t i = p.channel;
  PosTableToChannel(p.work, &rec->view.Pattern()[i]);
  rec->view.positionChannel = -1;
  PluginBroadcastValue(main, OPTI_CHLEVELS, i, p.work.count, nullptr);
  if (p.work.count > 0) {
    for (int n = 0; n < p.work.count; ++n) {
      PluginBroadcastValue(main, OPTI_LEVELCENTER + n, i, p.work.centre[n], nullptr);
      PluginBroadcastValue(main, OPTI_LEVELWIDTH + n, i, p.work.width[n], nullptr);
      PluginBroadcastText(&rec->plugins.host, nullptr, OPTT_LEVELLABEL + n, i, p.work.label[n]);
    }
    rec->view.positionChannel = i;
  }
  PlateUpdateChannels(main, rec);
  PosSetupClose(dlg, p);
}

void PosSetupOnCommand(HWND dlg, PosWindow& p, int id, int code) {
  if (id >= IDC_POS_LABEL && id < IDC_POS_LABEL + kBands && code == EN_KILLFOCUS) {
    char text[64] = {};
    GetDlgItemTextA(dlg, id, text, sizeof text);
    PosSetLabel(&p.work, id - IDC_POS_LABEL, text);
    return;
  }
  if (id >= IDC_POS_CENTRE && id < IDC_POS_CENTRE + kBands && code == EN_KILLFOCUS) {
    TakeEntry(dlg, p, id, &p.work.centre[id - IDC_POS_CENTRE], false);
    return;
  }
  if (id >= IDC_POS_WIDTH && id < IDC_POS_WIDTH + kBands && code == EN_KILLFOCUS) {
    TakeEntry(dlg, p, id, &p.work.width[id - IDC_POS_WIDTH], true);
    return;
  }
  if (id >= IDC_POS_SET && id < IDC_POS_SET + kBands) {
    const int k = id - IDC_POS_SET;
    WindowMonitor m(p.rec->window);
    p.work.centre[k] = static_cast<int32_t>(m.Send(BWM_MEASURECHANNEL, static_cast<uint64_t>(p.channel), kMeasureMs));
    ShowValue(dlg, p, IDC_POS_CENTRE + k, p.work.centre[k]);
    return;
  }
  switch (id) {
    case IDC_POS_COUNT:
      if (code == CBN_SELCHANGE) {
        const LRESULT n = SendDlgItemMessageA(dlg, IDC_POS_COUNT, CB_GETCURSEL, 0, 0);
        if (n >= 0 && n < kBands) p.work.count = static_cast<int16_t>(n + 1);
        PosSetupShowRows(dlg, p);
      }
      break;
    case IDC_POS_MV:
      p.rec->s.posCalType = IsDlgButtonChecked(dlg, IDC_POS_MV) == BST_CHECKED ? 1 : 0;
      PosSetupShowRows(dlg, p);
      break;
    case IDC_POS_DEFLOAD:
      PosTableFromDefaults(&p.work, p.rec->s);
      PosSetupShowRows(dlg, p);
      break;
    case IDC_POS_DEFSTORE: PosStoreDefaults(p.work, &p.rec->s, TheViewer().paths.ini); break;
    case IDOK: PosSetupOk(dlg, p); break;
    case IDCANCEL: PosSetupClose(dlg, p); break;
    case IDC_SETUP_HELP: HelpOpen(dlg, kPosHelp); break;
    default: break;
  }
}

// The position setup owns its PosWindow (the init parameter) and frees it at WM_NCDESTROY.
const winskel::DialogClass<PosWindow> kPosSetup{
    .start =
        [](HWND dlg, PosWindow& p) -> INT_PTR {
          const BOOL r = PosSetupOnInit(dlg, &p);
          PaneUtilPlaceDialogOver(dlg, p.rec->window);
          return r;
        },
    .command = [](HWND dlg, PosWindow& p, int id, int code) -> INT_PTR {
      PosSetupOnCommand(dlg, p, id, code);
      return TRUE;
    },
    .close = [](HWND dlg, PosWindow& p) -> INT_PTR {
      PosSetupClose(dlg, p);
      return TRUE;
    },
    .message = [](HWND dlg, PosWindow& p, UINT msg, WPARAM, LPARAM) -> INT_PTR {
      if (msg != WM_NCDESTROY) return FALSE;
      winskel::BindDialogState(dlg, nullptr);
      delete &p;
      return FALSE;
    },
};

INT_PTR CALLBACK PosSetupDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::DialogDispatch(kPosSetup, dlg, msg, wp, lp);
}

// Opens the window, or closes it when it is open.
void Toggle(HWND main, PlateRecord* rec, HWND* field, HWND (*make)(HWND, PlateRecord*)) {
  if (*field && IsWindow(*field)) {
    HWND shown = *field;
    *field = nullptr;
    SendMessageA(shown, WM_CLOSE, 0, 0);
    return;
  }
  *field = make(main, rec);
}

void CalibrationChanged(HWND w, PlateRecord* rec) {
  PlateSetupChannels(w, rec);
  PlateShowHeader(w, rec);
  SidePanelRefresh(w, rec, 0);
  AnalysisPanelRefresh(w, rec, 0);
  PluginBroadcastRequest(w, 150);
  PluginBroadcastRequest(w, 151);
  if (RECORDHUBPageControl(rec->hub, RHPAGE_RELOAD))
    SetTimer(w, kPageRequestTimer, static_cast<UINT>(rec->s.pageRequestTime), nullptr);
}

}  // namespace

HWND PosSetupOpen(HWND main, PlateRecord* rec) {
  const int32_t channel = FirstPositionChannel(rec->view);
  if (channel < 0) {
    StatusShowString(main, 2, IDS_NOPOSITION_JP, IDS_NOPOSITION_EG);
    return nullptr;
  }
  auto* p = new (std::nothrow) PosWindow{rec, channel, {}, {}};
  if (!p) return nullptr;
  HWND dlg = CreateDialogParamA(TheViewer().instance, "POSLEVELSETUP", main, PosSetupDlgProc, reinterpret_cast<LPARAM>(p));
  if (!dlg) {
    delete p;
    return nullptr;
  }
  ShowWindow(dlg, SW_SHOW);
  return dlg;
}

// Only Tab is given to the dialog manager: Enter in a band edit must not end the window before
// the edit has given up its value, and the calibration table's editor keeps its own keys.
bool SetupWindowMessage(MSG* m) {
  if (m->message != WM_KEYDOWN || m->wParam != VK_TAB || !m->hwnd) return false;
  PlateRecord* rec = StateOf<PlateRecord>(TheViewer().mainWindow);
  HWND dlg = rec ? rec->posSetup : nullptr;
  return dlg && IsWindow(dlg) && IsChild(dlg, m->hwnd) && IsDialogMessageA(dlg, m);
}

bool SetupWindowCommand(HWND w, PlateRecord* rec, int id) {
  switch (id) {
    case CMD_CALSETUP: Toggle(w, rec, &rec->calSetup, CalSetupOpen); return true;
    case CMD_POSSETUP: Toggle(w, rec, &rec->posSetup, PosSetupOpen); return true;
    case CMD_CAL_CHANGED: CalibrationChanged(w, rec); return true;
    default: return false;
  }
}

}  // namespace somnara
