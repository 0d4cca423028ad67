#include "plugins/stagewise/window/importdialog.h"

#include <commdlg.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "paneutil.h"
#include "platform/filedialog.h"
#include "plugins/stagewise/window/dialoglibs.h"
#include "platform/mbcs.h"
#include "platform/textfmt.h"
#include "platform/winskel/dialogskel.h"
#include "plugins/stagewise/engine/realbanks.h"
#include "plugins/stagewise/engine/scoreimport.h"

namespace stagewise {

namespace {

constexpr int kFormatList = 1300, kFileName = 1350, kPreview = 1351, kStageCol = 1353, kHeaderLines = 1355;
constexpr int kTimeCol = 1356, kDelimit = 1354, kEpochTime = 1352, kEpochNoStart = 1330;
constexpr int kTimeBox = 1726, kEpochNoBox = 1329, kStartEpoch = 1725, kFirstStage = 1715;

// The format index and start epoch live as long as the library; the file only for one import.
StageScoreImport g_import;

struct ImportState {
  AUTOSTAGEINFO* info;
  StageScoreImport* im;
};

std::string Num(const char* f, int v) { return plat::fmt::Format(plat::fmt::Ties::AwayFromZero, f, {v}); }

void ShowFormat(HWND d, const ImportState& s) {
  const scoreload::StageImportFormat& f = s.im->run.format;
  const int n = static_cast<int>(SendDlgItemMessageA(d, kFormatList, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i)
    if (SendDlgItemMessageA(d, kFormatList, CB_GETITEMDATA, i, 0) == s.im->formatIndex) winskel::ComboSelect(d, kFormatList, i);
  winskel::ComboSelect(d, kStageCol, f.dataLineBias);
  winskel::ComboSelect(d, kTimeCol, f.timeLineBias);
  winskel::ComboSelect(d, kHeaderLines, f.dataStartLine);
  winskel::ComboSelect(d, kDelimit, f.delimitChar);
  winskel::ComboSelect(d, kEpochNoStart, f.checkEpochNoStart);
  winskel::ComboSelect(d, kEpochTime, f.epochTime == 10 ? 0 : f.epochTime == 20 ? 1 : f.epochTime == 30 ? 2 : -1);
  winskel::BoxSet(d, kTimeBox, f.checkTimeSw != 0);
  EnableWindow(GetDlgItem(d, kTimeCol), f.checkTimeSw != 0);
  winskel::BoxSet(d, kEpochNoBox, f.checkEpochNo != 0);
  SetDlgItemTextA(d, kStartEpoch, Num("%i", s.im->run.startEpoch).c_str());
  for (int i = 0; i < 10; ++i) SetDlgItemTextA(d, kFirstStage + i, f.score[i]);
}

void Init(HWND d, ImportState& s) {
  StageScoreLoadReadFormat(*s.info, *s.im, s.im->formatIndex);
  for (int i = 0; i < 16; ++i) {
    char title[scoreload::kTitleSize] = {};
    if (StageScoreLoadReadFormatTitle(*s.info, i, title) <= 0) continue;
    const LRESULT k = SendDlgItemMessageA(d, kFormatList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title));
    SendDlgItemMessageA(d, kFormatList, CB_SETITEMDATA, k, i);
  }
  for (int i = 0; i <= 32; ++i) winskel::ComboAdd(d, kStageCol, Num("%3i", i).c_str()), winskel::ComboAdd(d, kHeaderLines, Num("%3i", i).c_str());
  for (int i = 0; i <= 16; ++i) winskel::ComboAdd(d, kTimeCol, Num("%3i", i).c_str());
  for (const char* t : {"  ,  ", "Space", " Tab "}) winskel::ComboAdd(d, kDelimit, t);
  for (const char* t : {"  10 ", "  20 ", "  30 "}) winskel::ComboAdd(d, kEpochTime, t);
  for (const char* t : {" 0 ", " 1 "}) winskel::ComboAdd(d, kEpochNoStart, t);
  SetDlgItemTextA(d, kFileName, s.info->LoadScoreFilePath);
  const scoreload::ScoreImport& run = s.im->run;
  if (!run.preview.empty())
    for (const std::string& line : scoreload::PreviewLines(run.preview.data(), run.previewCount))
      SendDlgItemMessageA(d, kPreview, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  SendDlgItemMessageA(d, kPreview, LB_SETCURSEL, 0, 0);
  ShowFormat(d, s);
  PaneUtilPlaceDialogOver(d, GetParent(d));
}

INT_PTR Command(HWND d, ImportState& s, int id, int code) {
  scoreload::StageImportFormat& f = s.im->run.format;
  const int32_t sel = code == CBN_SELCHANGE ? winskel::ComboSelection(d, id) : -1;
  switch (id) {
    case IDOK:
      StageScoreLoadWriteFormat(*s.info, *s.im);
      return EndDialog(d, 1), TRUE;
    case IDCANCEL: return EndDialog(d, 2), TRUE;
    case kFormatList:
      if (sel >= 0) {
        s.im->formatIndex = static_cast<int16_t>(SendDlgItemMessageA(d, id, CB_GETITEMDATA, sel, 0));
        StageScoreLoadReadFormat(*s.info, *s.im, s.im->formatIndex);
        ShowFormat(d, s);
      }
      return TRUE;
    case kStageCol: if (sel >= 0) f.dataLineBias = sel; return TRUE;
    case kTimeCol: if (sel >= 0) f.timeLineBias = sel; return TRUE;
    case kHeaderLines: if (sel >= 0) f.dataStartLine = sel; return TRUE;
    case kDelimit: if (sel >= 0) f.delimitChar = sel; return TRUE;
    case kEpochNoStart: if (sel >= 0) f.checkEpochNoStart = sel; return TRUE;
    case kEpochTime: if (sel >= 0) f.epochTime = 10 * (sel + 1); return TRUE;
    case kEpochNoBox: f.checkEpochNo = winskel::BoxChecked(d, id); return TRUE;
    case kTimeBox:
      f.checkTimeSw = winskel::BoxChecked(d, id);
      ShowFormat(d, s);
      return TRUE;
    case kStartEpoch:
      if (code == EN_KILLFOCUS) {
        char t[6] = {};
        GetDlgItemTextA(d, id, t, sizeof t);
        const long v = std::strtol(t, nullptr, 10);
        if (v >= 0 && v <= 1000) s.im->run.startEpoch = static_cast<int32_t>(v);
        else MessageBeep(0);
        SetDlgItemTextA(d, id, Num("%i", s.im->run.startEpoch).c_str());
      }
      return TRUE;
  }
  if (id >= kFirstStage && id < kFirstStage + 10 && code == EN_KILLFOCUS) {
    char t[16] = {};
    GetDlgItemTextA(d, id, t, sizeof t);
    plat::CopyText932(f.score[id - kFirstStage], sizeof f.score[0], t);
    return TRUE;
  }
  return FALSE;
}

const winskel::DialogClass<ImportState> kImport{Init, nullptr, Command, nullptr, nullptr, nullptr};
INT_PTR CALLBACK ImportProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) { return winskel::DialogDispatch(kImport, d, msg, wp, lp); }

// The open dialog, started from the last import path; true with a file chosen.
bool ChooseScoreFile(HWND owner, AUTOSTAGEINFO& info, char (&path)[kPathSize]) {
  static plat::FileDialogRecord record(".\\", "TXT");
  plat::InitOpenFileNameDefaults(record, owner, 0);
  plat::ProposeRememberedFile(record, owner, "Stage Score Text File Select",
                              "Text File(*.TXT)|*.txt|CSV File(*.CSV)|*.csv|All Files(*.*)|*.*|", info.LoadScoreFilePath,
                              kPathSize);
  if (!StagerOpenFileDialog(&record.ofn)) return false;
  plat::CopyText932(path, kPathSize, record.file);
  return true;
}

}  // namespace

int32_t StageScoreImportRun(HINSTANCE module, HWND owner, AUTOSTAGEINFO& info) {
  char path[kPathSize] = {};
  if (!ChooseScoreFile(owner, info, path)) return 0;
  OpenStageScoreFile(info, g_import, g_import.formatIndex, path);
  ImportState s{&info, &g_import};
  int32_t epochs = 0;
  const INT_PTR answer = winskel::RunModalDialog(module, info.language == 0 ? "SCORELOADSETUPEX_EG" : "SCORELOADSETUPEX_JP",
                                                 owner, ImportProc, reinterpret_cast<LPARAM>(&s));
  if (answer == 1 && info.hypnogram) {
    SleepChartHypno chart(info.hypnogram);
    epochs = ParseStageScoreFile(info, g_import, chart);
  }
  FreeStageScoreImport(g_import);
  return epochs;
}

}  // namespace stagewise
