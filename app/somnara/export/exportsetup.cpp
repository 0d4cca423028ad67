// The text export and cut-out export setup dialogs and the file commands behind "Convert" and
// "Save..": the file dialog, the replace question, the run and the return to the page shown.
#include "app/somnara/export/exportsetup.h"

#include <cstdio>
#include <cstring>

#include "app/somnara/export/cutout.h"
#include "app/somnara/setup/optionsheet.h"
#include "app/somnara/mainwindow/panels.h"
#include "app/somnara/pluginhost/plugin_broadcast.h"
#include "app/somnara/pluginhost/pluginhost.h"
#include "app/somnara/recording/recording.h"
#include "app/somnara/viewer.h"
#include "brainwatch.h"
#include "paneutil.h"
#include "platform/file.h"
#include "platform/mbcs.h"
#include "platform/winskel/dialogskel.h"
#include "plugin.h"
#include "resources/somnara/export_res.h"
#include "resources/somnara/somnara_res.h"

namespace somnara {

namespace {

ExportSaveDialogCall g_saveCall = nullptr;
bool g_taken = false;  // WM_INITDIALOG took the dialog's record
// The polarity dialog of the wave display settings (tests put a scripted answer in its place).
int32_t OpenPolarityDialog(HWND owner, PlateRecord* rec) { return static_cast<int32_t>(PolaritySetupOpen(owner, rec)); }
PolarityDialogCall g_polarityCall = OpenPolarityDialog;

// What lives beside an open setup dialog.
struct SetupDialog {
  PlateRecord* rec;
  bool cutOut;
  bool startSet, endSet;
  char attached[RECORDHUB_PATH_SIZE];  // the recording the text export's entries were filled from
};

bool Japanese() { return TheViewer().language != 0; }
int Pick(int japanese, int english) { return Japanese() ? japanese : english; }

HWND MonitorOf(PlateRecord* rec) { return GetDlgItem(rec->window, kMonitorId); }

int32_t Rate(PlateRecord* rec) { return RECORDHUBGetInfo(rec->hub, RHINFO_SAMPLE_RATE, 0); }
int64_t TotalSamples(PlateRecord* rec) {
  return int64_t{RECORDHUBGetInfo(rec->hub, RHINFO_TOTAL_SECONDS, 0)} * Rate(rec);
}

void ShowString(HWND dialog, int id, UINT japanese, UINT english) {
  char text[256] = {};
  if (japanese || english) LoadStringA(TheViewer().instance, Pick(japanese, english), text, sizeof text);
  SetDlgItemTextA(dialog, id, text);
}

// ---- the windows' side of a run ---------------------------------------------------------

class WindowUi : public ExportUi {
 public:
  WindowUi(HWND main, HWND dialog, int noticeJp, int noticeEg)
      : main_(main), dialog_(dialog), noticeJp_(noticeJp), noticeEg_(noticeEg) {}
  bool OpenNotice() override {
    notice_ = PaneUtilModelessDialog(main_, TheViewer().instance, Pick(noticeJp_, noticeEg_));
    if (!notice_) return false;
    UpdateWindow(notice_);
    if (dialog_) UpdateWindow(dialog_);
    return true;
  }
  void CloseNotice() override {
    if (notice_) PostMessageA(notice_, WM_CLOSE, 0, 0);
    notice_ = nullptr;
  }
  void Progress(const char* text) override {
    HWND p = dialog_ ? GetDlgItem(dialog_, IDC_EXP_PROGRESS) : nullptr;
    if (!p) return;
    if (text) SetWindowTextA(p, text);
    ShowWindow(p, text ? SW_SHOW : SW_HIDE);
    UpdateWindow(p);
  }
  void Message(int english) override {
    const int japanese = english == IDD_TX_NOMEMORY_EG ? IDD_TX_NOMEMORY_JP : IDD_TX_2GB_JP;
    PaneUtilNumberedDialog(main_, TheViewer().instance, Pick(japanese, english));
  }
  bool ConfirmReplace(const char*) override {
    return PaneUtilNumberedDialog(main_, TheViewer().instance, Pick(IDD_REPLACE_JP, IDD_REPLACE_EG)) == 1;
  }

 private:
  HWND main_, dialog_, notice_ = nullptr;
  int noticeJp_, noticeEg_;
};

class WindowPlugins : public CutOutPlugins {
 public:
  WindowPlugins(HWND main, PlateRecord* rec) : main_(main), rec_(rec) {}
  void Started(const char* path, int32_t start, int32_t end) override {
    PluginBroadcastText(&rec_->plugins.host, nullptr, OPTT_CUTFILE, 0, path);
    PluginBroadcastValue(main_, OPTI_CUTSTART, 0, start, nullptr);
    PluginBroadcastValue(main_, OPTI_CUTEND, 0, end, nullptr);
  }
  void Done() override { PluginBroadcastValue(main_, OPTI_CUTDONE, 0, 0, nullptr); }

 private:
  HWND main_;
  PlateRecord* rec_;
};

// ---- file dialog --------------------------------------------------------------------------

// The save dialog of an export with its remembered path; false when cancelled.
bool ExportFileDialog(HWND w, bool text, char* remembered, char* out, size_t size) {
  plat::FileDialogRecord& d = ViewerDialogRecord();
  plat::InitOpenFileNameDefaults(d, w, 0);
  const char* filter = text ? "CSV File(*.CSV)|*.CSV|All Files(*.*)|*.*|" : "Wave File(*.DAT)|*.DAT|";
  plat::CopyText932(d.filter, sizeof d.filter, filter);
  for (char* p = d.filter; *p; ++p)
    if (*p == '|') *p = 0;
  plat::CopyText932(d.title, sizeof d.title, text ? "CSV Wave File Select" : "PSGF Wave File Select");
  plat::CopyText932(d.defaultExtension, sizeof d.defaultExtension, text ? "CSV" : "DAT");
  if (std::strlen(remembered) < 7 || (text && GetKeyState(VK_SHIFT) < 0)) {
    remembered[0] = 0;
    d.file[0] = d.initialFolder[0] = 0;
    d.ofn.Flags = OFN_SHAREAWARE;
  } else {
    plat::CopyText932(d.file, sizeof d.file, remembered);
    plat::CopyText932(d.initialFolder, sizeof d.initialFolder, remembered);
    if (const char* sep = plat::LastPathSeparator(d.initialFolder)) d.initialFolder[sep - d.initialFolder + 1] = 0;
    d.ofn.Flags = OFN_SHAREAWARE | OFN_PATHMUSTEXIST;
  }
  d.ofn.hwndOwner = w;
  ExportSaveDialogCall call = g_saveCall ? g_saveCall : GetSaveFileNameA;
  if (!call(&d.ofn)) return false;
  plat::CopyText932(out, size, d.file);
  return out[0] != 0;
}

// Back to the page shown before the run, and the plug-ins told.
void ReturnToPage(HWND w, PlateRecord* rec, int32_t kept) {
  const int32_t R = Rate(rec);
  if (R <= 0) return;
  if (RECORDHUBJumpTimeControl(rec->hub, kept / R)) PlatePageRefresh(w, rec);
  PluginBroadcastPosition(w, kept / R, nullptr);
}

// ---- dialogs ---------------------------------------------------------------------------------

int32_t& StartPoint(SetupDialog* sd) { return sd->cutOut ? sd->rec->cutOut.startPoint : sd->rec->textExport.startPoint; }
int32_t& EndPoint(SetupDialog* sd) { return sd->cutOut ? sd->rec->cutOut.endPoint : sd->rec->textExport.endPoint; }

void ShowRange(HWND d, SetupDialog* sd) {
  for (int which = 0; which < 2; ++which) {
    const int32_t point = which ? EndPoint(sd) : StartPoint(sd);
    char text[32] = "----";
    int16_t t[4] = {};
    if (point >= 0 && RECORDHUBGetPointToTime(sd->rec->hub, point, t) >= 0) {
      std::snprintf(text, sizeof text, "%02u:%02u:%02u", unsigned(t[0] % 24), unsigned(t[1]), unsigned(t[2]));
      if (!which && !sd->cutOut)
        for (int i = 0; i < 4; ++i) sd->rec->textExport.startClock[i] = t[i];
    }
    SetDlgItemTextA(d, which ? IDC_EXP_END_TEXT : IDC_EXP_START_TEXT, text);
  }
  EnableWindow(GetDlgItem(d, IDC_EXP_RUN), sd->startSet && sd->endSet);
}

void AllPeriod(HWND d, SetupDialog* sd) {
  StartPoint(sd) = 0;
  EndPoint(sd) = static_cast<int32_t>(TotalSamples(sd->rec) - 1);
  sd->startSet = sd->endSet = true;
  ShowRange(d, sd);
}

// "Start" and "End" from the monitor's time cursor.
void TakeCursor(HWND d, SetupDialog* sd, bool end) {
  PlateRecord* rec = sd->rec;
  const int32_t c = static_cast<int32_t>(SendMessageA(MonitorOf(rec), MonitorPort::kGetProperty, BWP_CURSORPOS, 0));
  const int32_t p = RECORDHUBGetInfo(rec->hub, RHINFO_POSITION_POINT, 0);
  if (c == 0 || p < 0) return;
  const int32_t point = CursorPoint(p, c, Rate(rec), TotalSamples(rec), sd->cutOut);
  if (point < 0) {
    ShowString(d, IDC_EXP_MESSAGE, IDS_NOPOINT_JP, IDS_NOPOINT_EG);
    MessageBeep(0);
  } else {
    (end ? EndPoint(sd) : StartPoint(sd)) = point;
    (end ? sd->endSet : sd->startSet) = true;
    SetDlgItemTextA(d, IDC_EXP_MESSAGE, "");
  }
  ShowRange(d, sd);
}

void AttachTable(HWND d, SetupDialog* sd) {
  HWND table = GetDlgItem(d, IDC_EXP_TABLE);
  SendMessageA(table, WM_SETFONT, static_cast<WPARAM>(PaneUtilSharedFont(PANEFONT_HANDLE, 1)), 0);
  SendMessageA(table, TXTBLM_ATTACH, reinterpret_cast<WPARAM>(sd->rec), 0);
  plat::CopyText932(sd->attached, sizeof sd->attached, sd->rec->view.path);
}

void FillLists(HWND d, PlateRecord* rec) {
  TextExportState& s = rec->textExport;
  auto fill = [d](int id, std::initializer_list<const char*> items, int sel) {
    for (const char* t : items) SendDlgItemMessageA(d, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    SendDlgItemMessageA(d, id, CB_SETCURSEL, sel, 0);
  };
  fill(IDC_TX_POINTTYPE, {"OFF", "Point", "Time", "Clock"}, s.pointType);
  fill(IDC_TX_DIVIDTYPE, {"  , ", "Space", " Tab"}, s.separator);
  const int32_t R = Rate(rec);
  if (s.divisor < 1 || R / s.divisor == 0) s.divisor = 1;
  int32_t divisors[16];
  const size_t n = OutputDivisors(R, divisors, 16);
  for (size_t i = 0; i < n && i < 16; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, " %4iHz", R / divisors[i]);
    const LRESULT k = SendDlgItemMessageA(d, IDC_TX_OUTFREQ, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendDlgItemMessageA(d, IDC_TX_OUTFREQ, CB_SETITEMDATA, k, divisors[i]);
    if (divisors[i] == s.divisor) SendDlgItemMessageA(d, IDC_TX_OUTFREQ, CB_SETCURSEL, k, 0);
  }
  fill(IDC_TX_OUTMODE, {"Extract", " Mean"}, s.mean);
}

void TextSetupInit(HWND d, SetupDialog* sd) {
  PlateRecord* rec = sd->rec;
  TextExportState& s = rec->textExport;
  s.pointType = rec->s.txConvPointType, s.separator = rec->s.txConvDividType;
  s.mean = rec->s.txConvThinMode, s.divisor = rec->s.txSamplingDivid;
  AttachTable(d, sd);
  s.startPoint = s.endPoint = -1;
  FillLists(d, rec);
  rec->s.txSamplingDivid = s.divisor;
  SendMessageA(MonitorOf(rec), BWM_SETCURSORMODE, 1, 0);
  if (s.mode == 1)
    for (int id : {IDC_TX_OUTMODE, IDC_TX_OUTFREQ, IDC_TX_MODE_CAPTION, IDC_TX_FREQ_CAPTION})
      ShowWindow(GetDlgItem(d, id), SW_HIDE);
  ShowRange(d, sd);
}

void CutSetupInit(HWND d, SetupDialog* sd) {
  PlateRecord* rec = sd->rec;
  AttachTable(d, sd);
  rec->cutOut.filtered = 0;
  SendMessageA(MonitorOf(rec), BWM_SETCURSORMODE, 1, 0);
  CheckDlgButton(d, IDC_WO_FILTERED, BST_UNCHECKED);
  AllPeriod(d, sd);
}

void CloseSetup(HWND d, SetupDialog* sd) {
  void*& field = sd->cutOut ? sd->rec->cutOut.setupDialog : sd->rec->textExport.setupDialog;
  if (field == d) field = nullptr;
  DestroyWindow(d);
}

void SetupCommand(HWND d, SetupDialog* sd, int id, int code) {
  PlateRecord* rec = sd->rec;
  TextExportState& s = rec->textExport;
  HWND main = rec->window;
  switch (id) {
    case IDOK: case IDCANCEL: CloseSetup(d, sd); return;
    case IDC_EXP_HELP: HelpOpen(main, sd->cutOut ? 10026 : 10027); return;
    case IDC_EXP_ALLPERIOD: AllPeriod(d, sd); return;
    case IDC_TX_START: case IDC_WO_START: TakeCursor(d, sd, false); return;
    case IDC_TX_END: case IDC_WO_END: TakeCursor(d, sd, true); return;
    case IDC_WO_FILTERED: rec->cutOut.filtered = IsDlgButtonChecked(d, IDC_WO_FILTERED) == BST_CHECKED; return;
    case IDC_TX_POINTTYPE: case IDC_TX_DIVIDTYPE: case IDC_TX_OUTMODE: case IDC_TX_OUTFREQ: {
      if (code == CBN_KILLFOCUS) SendDlgItemMessageA(d, id, CB_SHOWDROPDOWN, FALSE, 0);
      if (code != CBN_SELCHANGE) return;
      const int16_t sel = static_cast<int16_t>(SendDlgItemMessageA(d, id, CB_GETCURSEL, 0, 0));
      if (sel < 0) return;
      if (id == IDC_TX_POINTTYPE) s.pointType = rec->s.txConvPointType = sel;
      if (id == IDC_TX_DIVIDTYPE) s.separator = rec->s.txConvDividType = sel;
      if (id == IDC_TX_OUTMODE) s.mean = rec->s.txConvThinMode = sel;
      if (id == IDC_TX_OUTFREQ)
        s.divisor = rec->s.txSamplingDivid = static_cast<int32_t>(SendDlgItemMessageA(d, id, CB_GETITEMDATA, sel, 0));
      return;
    }
    case IDC_EXP_RUN: {
      if (sd->cutOut) {
        const int16_t r = WaveOutToFile(main, rec);
        if (r == 2) StatusShowString(main, 1, IDS_WO_DONE_JP, IDS_WO_DONE_EG);
        if (r == 1) StatusShowString(main, 2, IDS_WO_FAILED_JP, IDS_WO_FAILED_EG);
        return;
      }
      // Entries filled from another recording are filled again before they are used.
      if (plat::CompareNoCase932(sd->attached, rec->view.path) != 0 ||
          s.channels != RECORDHUBGetInfo(rec->hub, RHINFO_CHANNEL_COUNT, 0))
        AttachTable(d, sd);
      const int16_t r = TextExportToFile(main, rec);
      if (r == 2) StatusShowString(main, 1, IDS_TX_DONE_JP, IDS_TX_DONE_EG);
      if (r == 1) StatusShowString(main, 2, IDS_TX_FAILED_JP, IDS_TX_FAILED_EG);
      return;
    }
    case IDC_TX_POLARITY:
      if (g_polarityCall && g_polarityCall(d, rec) == 1) AttachTable(d, sd);
      return;
  }
}

// Both setups are modeless dialogs on the dialog skeleton that own their state: it is taken at
// init, freed at WM_NCDESTROY, and the record forgets the dialog on the way. While active, the
// dialog is the panel whose keys the viewer's message loop hands to it.
const winskel::DialogClass<SetupDialog> kSetupDialog{
    .init =
        [](HWND d, SetupDialog& sd) {
          g_taken = true;
          if (sd.cutOut) CutSetupInit(d, &sd);
          else TextSetupInit(d, &sd);
        },
    .command = [](HWND d, SetupDialog& sd, int id, int code) -> INT_PTR {
      SetupCommand(d, &sd, id, code);
      return TRUE;
    },
    .close = [](HWND d, SetupDialog& sd) -> INT_PTR {
      CloseSetup(d, &sd);
      return TRUE;
    },
    .message = [](HWND d, SetupDialog& sd, UINT msg, WPARAM wp, LPARAM) -> INT_PTR {
      if (msg == WM_ACTIVATE) {
        if (LOWORD(wp) != WA_INACTIVE) TheViewer().currentPanel = d;
        else if (TheViewer().currentPanel == d) TheViewer().currentPanel = nullptr;
      } else if (msg == WM_NCDESTROY) {
        if (TheViewer().currentPanel == d) TheViewer().currentPanel = nullptr;
        void*& field = sd.cutOut ? sd.rec->cutOut.setupDialog : sd.rec->textExport.setupDialog;
        if (field == d) field = nullptr;
        winskel::BindDialogState(d, nullptr);
        delete &sd;
      }
      return FALSE;
    },
};

INT_PTR CALLBACK SetupProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::DialogDispatch(kSetupDialog, d, msg, wp, lp);
}

HWND OpenSetup(HWND main, PlateRecord* rec, bool cutOut) {
  HINSTANCE inst = TheViewer().instance;
  if (!ExportRegisterClasses(inst)) return nullptr;
  auto* sd = new SetupDialog{rec, cutOut, false, false, {}};
  const char* name = cutOut ? (Japanese() ? "WAVEOUTSETUP_JP" : "WAVEOUTSETUP_EG")
                            : (Japanese() ? "TEXTCNVSETUP_JP" : "TEXTCNVSETUP_EG");
  // The record is the dialog's until WM_INITDIALOG takes it; a failed creation leaves it here.
  g_taken = false;
  HWND d = CreateDialogParamA(inst, name, main, SetupProc, reinterpret_cast<LPARAM>(sd));
  if (!d) {
    if (!g_taken) delete sd;
    return nullptr;
  }
  (cutOut ? rec->cutOut.setupDialog : rec->textExport.setupDialog) = d;
  PaneUtilPlaceDialogOver(d, main);
  ShowWindow(d, SW_SHOW);
  return d;
}

}  // namespace

void SetExportSaveDialogCall(ExportSaveDialogCall call) { g_saveCall = call; }
void SetPolarityDialogCall(PolarityDialogCall call) { g_polarityCall = call; }

HWND TextConvSetupOpen(HWND main, PlateRecord* rec) { return OpenSetup(main, rec, false); }
HWND WaveOutSetupOpen(HWND main, PlateRecord* rec) { return OpenSetup(main, rec, true); }

void ExportCommand(HWND main, PlateRecord* rec, int id) {
  if (id == CMD_WAVEEXPORT) {
    if (rec->cutOut.setupDialog) MessageBeep(0);
    else WaveOutSetupOpen(main, rec);
    return;
  }
  if (rec->textExport.setupDialog) {
    MessageBeep(0);
    return;
  }
  rec->textExport.mode = id == CMD_TEXTCHANNEL ? 1 : 0;
  TextConvSetupOpen(main, rec);
}

namespace {

// A file export: the file asked for (kept in `file` once taken), a replacement confirmed, the
// export run, and the page shown before it shown again. 0: no file chosen; 1: failed or not
// replaced; 2: written (as run answers).
template <size_t N, class Run>
int16_t ExportToFile(HWND main, PlateRecord* rec, bool text, char (&file)[N], Run run) {
  char path[RECORDHUB_PATH_SIZE] = {};
  if (!ExportFileDialog(main, text, file, path, sizeof path)) return 0;
  const int32_t kept = RECORDHUBGetInfo(rec->hub, RHINFO_POSITION_POINT, 0);
  int16_t result = 1;
  if (!plat::FileExists(path) ||
      PaneUtilNumberedDialog(main, TheViewer().instance, Pick(IDD_REPLACE_JP, IDD_REPLACE_EG)) == 1) {
    plat::CopyText932(file, N, path);
    result = run(path);
  }
  ReturnToPage(main, rec, kept);
  return result;
}

}  // namespace

int16_t TextExportToFile(HWND main, PlateRecord* rec) {
  return ExportToFile(main, rec, true, rec->s.csvFile, [&](const char* path) -> int16_t {
    HWND dialog = static_cast<HWND>(rec->textExport.setupDialog);
    WindowUi ui(main, dialog, IDD_TX_NOTICE_JP, IDD_TX_NOTICE_EG);
    const bool header = GetPrivateProfileIntA("INITIAL", "TxConvHeader", 1, TheViewer().paths.ini) != 0;
    TextExportState& s = rec->textExport;
    const int32_t r = s.mode == 1 ? TextExportPerChannel(rec->hub, s, path, header, ui)
                                  : TextExportAllChannels(rec->hub, s, path, header, ui);
    return r == 1 ? 2 : 1;
  });
}

int16_t WaveOutToFile(HWND main, PlateRecord* rec) {
  return ExportToFile(main, rec, false, rec->s.wvoutFile, [&](const char* path) -> int16_t {
    HWND dialog = static_cast<HWND>(rec->cutOut.setupDialog);
    WindowUi ui(main, dialog, IDD_WO_NOTICE_JP, IDD_WO_NOTICE_EG);
    WindowPlugins plugins(main, rec);
    if (WaveOutRun(rec->hub, rec->view, rec->cutOut, path, ui, plugins) != 1) return 1;
    // A note, not an error: the conversion ended as it should.
    StatusShowString(main, 1, IDS_CONVERTED, IDS_CONVERTED);
    return 2;
  });
}

}  // namespace somnara
