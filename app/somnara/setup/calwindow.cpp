// The calibration setup window: RECORDHUB's calibration table, the measurements on the monitor's
// page, the rows back into the channel records and into the file, and the condition files.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "app/somnara/setup/calsetup.h"
#include "app/somnara/mainwindow/panels.h"
#include "app/somnara/setup/setupwindows.h"
#include "app/somnara/recording/recording.h"
#include "paneutil.h"
#include "platform/filedialog.h"
#include "platform/mbcs.h"
#include "resources/somnara/setupwindows_res.h"
#include "platform/winskel/dialogskel.h"
#include "resources/somnara/somnara_res.h"

namespace somnara {

namespace {

constexpr int kMainCalibrationChanged = CMD_CAL_CHANGED;
constexpr uint32_t kCalHelp = 10029;
constexpr int16_t kNote = 1, kError = 2;
// The table's shared font by display font size 0..3.
constexpr int kTableFonts[4] = {1, 0, 14, 13};

CalDialogCall gCalOpen = GetOpenFileNameA;
CalDialogCall gCalSave = GetSaveFileNameA;

PlateRecord* RecOf(HWND dlg) { return reinterpret_cast<PlateRecord*>(GetWindowLongPtrA(dlg, DWLP_USER)); }
bool Japanese() { return TheViewer().language != 0; }
int Numbered(HWND owner, int japanese, int english) {
  return PaneUtilNumberedDialog(owner, TheViewer().instance, Japanese() ? japanese : english);
}

HWND Table(HWND dlg) { return GetDlgItem(dlg, IDC_CAL_TABLE); }

void CalSetupEnableButtons(HWND dlg, PlateRecord* rec) {
  SendDlgItemMessageA(dlg, IDC_CAL_PERIOD, CB_SETCURSEL, CalPeriodEntry(rec->s.calOffsetZero), 0);
  const CalButtons b = CalButtonsFor(RECORDHUBGetInfo(rec->hub, RHINFO_CALTABLE_COLUMN, 0), rec->view.readOnly != 0);
  EnableWindow(GetDlgItem(dlg, IDC_CAL_PP), b.peakToPeak);
  EnableWindow(GetDlgItem(dlg, IDC_CAL_LL1), b.level1);
  EnableWindow(GetDlgItem(dlg, IDC_CAL_LL2), b.level2);
  EnableWindow(GetDlgItem(dlg, IDC_CAL_OFFSET), b.offset);
  EnableWindow(GetDlgItem(dlg, IDC_CAL_UPDATEFILE), b.updateFile);
}

SIZE ChildSize(HWND dlg, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dlg, id), &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

void CalSetupOnSize(HWND dlg, int width, int height) {
  const int u = static_cast<int>(PaneUtilSharedFont(PANEFONT_HEIGHT, 15));
  const SIZE pp = ChildSize(dlg, IDC_CAL_PP), update = ChildSize(dlg, IDC_CAL_UPDATE);
  const int tableHeight = height - pp.cy - 2 * u - 26;
  MoveWindow(Table(dlg), 4, 2 * u + 14, width - 8, tableHeight > 0 ? tableHeight : 0, TRUE);
  const int y = height - 2 * u - 8;
  auto place = [&](int id, int x) {
    const SIZE s = ChildSize(dlg, id);
    MoveWindow(GetDlgItem(dlg, id), x, y, s.cx, s.cy, TRUE);
  };
  place(IDC_CAL_UPDATE, 4);
  place(IDC_CAL_UPDATEFILE, update.cx + 8);
  const int save = 2 * update.cx + 20;
  place(IDC_CAL_SAVECOND, save);
  place(IDC_CAL_LOADCOND, save + ChildSize(dlg, IDC_CAL_SAVECOND).cx + 4);
}

BOOL CalSetupOnInit(HWND dlg, PlateRecord* rec) {
  SetWindowLongPtrA(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(rec));
  if (!Japanese()) {
    SetDlgItemTextA(dlg, IDC_CAL_SAVECOND, "Save CAL");
    SetDlgItemTextA(dlg, IDC_CAL_LOADCOND, "Load CAL");
  }
  SendMessageA(Table(dlg), CALTBLM_ATTACH, reinterpret_cast<WPARAM>(rec->hub), reinterpret_cast<LPARAM>(dlg));
  SendMessageA(Table(dlg), CALTBLM_TRANSFER, 0, 0);
  const int size = rec->s.fontSize >= 0 && rec->s.fontSize <= 3 ? rec->s.fontSize : 0;
  SendMessageA(Table(dlg), WM_SETFONT, static_cast<WPARAM>(PaneUtilSharedFont(PANEFONT_HANDLE, kTableFonts[size])), TRUE);
  for (int n = 0; n < kCalPeriodEntries; ++n) {
    char text[16];
    CalPeriodText(n, text, sizeof text);
    SendDlgItemMessageA(dlg, IDC_CAL_PERIOD, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  CalSetupEnableButtons(dlg, rec);
  PaneUtilPlaceDialog(dlg);
  RECT c{};
  GetClientRect(dlg, &c);
  CalSetupOnSize(dlg, c.right, c.bottom);
  return TRUE;
}

void Measure(HWND dlg, PlateRecord* rec, CalKind kind) {
  WindowMonitor monitor(rec->window);
  HubCalRows rows(rec->hub);
  CalMeasure(monitor, rows, rec->view, kind, rec->s.calOffsetZero);
  InvalidateRect(Table(dlg), nullptr, TRUE);
}

void UpdateFile(HWND dlg, PlateRecord* rec) {
  HWND main = rec->window;
  if (rec->view.openMode == 2) {
    StatusShowString(main, kError, IDS_READONLY_JP, IDS_READONLY_EG);
    return;
  }
  if (rec->view.openMode != 1) return;
  if (Numbered(dlg, IDD_CALUPDATE_JP, IDD_CALUPDATE_EG) != IDOK) return;
  SendMessageA(Table(dlg), CALTBLM_TRANSFER, 1, 0);
  if (RECORDHUBUpdateRecordInformation(rec->hub, rec->view.section))
    StatusShowString(main, kNote, IDS_CALSAVED_JP, IDS_CALSAVED_EG);
  else
    StatusShowString(main, kError, IDS_CALSAVEFAILED_JP, IDS_CALSAVEFAILED_EG);
  PostMessageA(main, WM_COMMAND, kMainCalibrationChanged, 0);
}

void CalSetupOnCommand(HWND dlg, PlateRecord* rec, int id, int code) {
  HWND main = rec->window;
  switch (id) {
    case IDC_CAL_PERIOD:
      if (code == CBN_SELCHANGE) {
        const LRESULT n = SendDlgItemMessageA(dlg, IDC_CAL_PERIOD, CB_GETCURSEL, 0, 0);
        if (n >= 0 && n < kCalPeriodEntries) rec->s.calOffsetZero = CalPeriodOfEntry(static_cast<int>(n));
      }
      break;
    case IDC_CAL_TABLE:
      if (code == CALTBLN_SELEND) CalSetupEnableButtons(dlg, rec);
      break;
    case IDC_CAL_PP: Measure(dlg, rec, CalKind::PeakToPeak); break;
    case IDC_CAL_LL1: Measure(dlg, rec, CalKind::Level1); break;
    case IDC_CAL_LL2: Measure(dlg, rec, CalKind::Level2); break;
    case IDC_CAL_OFFSET: Measure(dlg, rec, CalKind::Offset); break;
    case IDC_CAL_UPDATE:
      SendMessageA(Table(dlg), CALTBLM_TRANSFER, 1, 0);
      PostMessageA(main, WM_COMMAND, kMainCalibrationChanged, 0);
      StatusShowString(main, kNote, IDS_CALUPDATED_JP, IDS_CALUPDATED_EG);
      break;
    case IDC_CAL_UPDATEFILE: UpdateFile(dlg, rec); break;
    case IDC_CAL_SAVECOND:
      if (ViewSaveCalCondition(dlg, rec) == 2) StatusShowString(main, kNote, IDS_CALCONDSAVED_JP, IDS_CALCONDSAVED_EG);
      break;
    case IDC_CAL_LOADCOND:
      // The loaded rows reach the channel records only through "Update" or "Update File".
      if (ViewLoadCalCondition(dlg, rec) == 2) {
        InvalidateRect(Table(dlg), nullptr, TRUE);
        Numbered(dlg, IDD_CALLOADED_JP, IDD_CALLOADED_EG);
      }
      break;
    case IDC_SETUP_HELP: HelpOpen(dlg, kCalHelp); break;
    case IDOK:
      rec->calSetup = nullptr;
      PostMessageA(dlg, WM_CLOSE, 0, 0);
      break;
    default: break;
  }
}

// The calibration setup is a modeless dialog over the viewer's record: it follows its size,
// the close box destroys it, and the record forgets it on the way.
const winskel::DialogClass<PlateRecord> kCalSetup{
    .start = [](HWND dlg, PlateRecord& rec) -> INT_PTR { return CalSetupOnInit(dlg, &rec); },
    .command = [](HWND dlg, PlateRecord& rec, int id, int code) -> INT_PTR {
      CalSetupOnCommand(dlg, &rec, id, code);
      return TRUE;
    },
    .close = [](HWND dlg, PlateRecord& rec) -> INT_PTR {
      if (rec.calSetup == dlg) rec.calSetup = nullptr;
      DestroyWindow(dlg);
      return TRUE;
    },
    .message = [](HWND dlg, PlateRecord&, UINT msg, WPARAM, LPARAM lp) -> INT_PTR {
      if (msg == WM_SIZE) return CalSetupOnSize(dlg, LOWORD(lp), HIWORD(lp)), TRUE;
      if (msg != WM_DESTROY) return FALSE;
      winskel::BindDialogState(dlg, nullptr);
      return TRUE;
    },
};

INT_PTR CALLBACK CalSetupDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::DialogDispatch(kCalSetup, dlg, msg, wp, lp);
}

// The shared file dialog for a calibration condition file; false when cancelled.
bool AskCalConditionPath(HWND dlg, PlateRecord* rec, bool save) {
  plat::FileDialogRecord& d = ViewerDialogRecord();
  plat::InitOpenFileNameDefaults(d, dlg, 0);
  static const char kFilter[] = "CAL File(*.CAL)|*.CAL|All Files(*.*)|*.*|";
  std::memset(d.filter, 0, sizeof d.filter);
  for (size_t i = 0; kFilter[i] && i < 260; ++i) d.filter[i] = kFilter[i] == '|' ? '\0' : kFilter[i];
  std::snprintf(d.title, sizeof d.title, "CAL Condition File Select (CAL)");
  std::snprintf(d.defaultExtension, sizeof d.defaultExtension, "CAL");
  if (std::strlen(d.initialFolder) < 7 || GetKeyState(VK_SHIFT) < 0) {
    d.file[0] = 0;
    d.initialFolder[0] = 0;
    d.ofn.Flags = OFN_SHAREAWARE;
  } else {
    plat::CopyText932(d.file, sizeof d.file, rec->calCondPath);
    if (const char* cut = plat::LastPathSeparator(d.initialFolder)) d.initialFolder[cut - d.initialFolder + 1] = 0;
    d.ofn.Flags = OFN_SHAREAWARE | OFN_PATHMUSTEXIST;
  }
  d.ofn.hwndOwner = dlg;
  return (save ? gCalSave : gCalOpen)(&d.ofn) != FALSE;
}

}  // namespace

void SetCalConditionDialogCalls(CalDialogCall open, CalDialogCall save) {
  gCalOpen = open ? open : GetOpenFileNameA;
  gCalSave = save ? save : GetSaveFileNameA;
}

int16_t ViewSaveCalCondition(HWND dlg, PlateRecord* rec) {
  if (!AskCalConditionPath(dlg, rec, true)) return 0;
  const char* path = ViewerDialogRecord().file;
  if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES && Numbered(dlg, IDD_REPLACE_JP, IDD_REPLACE_EG) != IDOK)
    return 1;
  plat::CopyText932(rec->calCondPath, sizeof rec->calCondPath, path);
  return RECORDHUBSaveCalCondition(rec->hub, path) > 0 ? 2 : 1;
}

int16_t ViewLoadCalCondition(HWND dlg, PlateRecord* rec) {
  if (!AskCalConditionPath(dlg, rec, false)) return 0;
  const char* path = ViewerDialogRecord().file;
  plat::CopyText932(rec->calCondPath, sizeof rec->calCondPath, path);
  return RECORDHUBLoadCalCondition(rec->hub, path) > 0 ? 2 : 1;
}

HWND CalSetupOpen(HWND main, PlateRecord* rec) {
  if (rec->s.fontSize < 0 || rec->s.fontSize > 3) return nullptr;
  HWND dlg = CreateDialogParamA(TheViewer().instance, "CALSETUP_1", main, CalSetupDlgProc, reinterpret_cast<LPARAM>(rec));
  if (dlg) ShowWindow(dlg, SW_SHOW);
  return dlg;
}

}  // namespace somnara
