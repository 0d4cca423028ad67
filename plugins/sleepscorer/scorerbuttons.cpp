// The plug-in window's buttons: a new score, the setup, the choice and comparison of scores,
// the score text import (plain or by import format) and export, and the confirmation of an
// imported temporary score.
#include <cstring>

#include "paneutil.h"
#include "platform/filedialog.h"
#include "platform/mbcs.h"
#include "platform/seams.h"
#include "plugin.h"
#include "plugins/sleepscorer/reportprint.h"
#include "plugins/sleepscorer/scoredialogs_win.h"
#include "plugins/sleepscorer/scorerwindow.h"
#include "resources/sleepscorer/scoredialogs_res.h"
#include "sleepchart.h"

namespace sleepscorer {

namespace {

using plugbase::NotifyHostPostW12;

constexpr UINT_PTR kTimerLastEpoch = 801;
// The flags from PrepareFileDialog go unconverted into the Windows dialog record, so the plain
// constants must equal the OFN_ values.
static_assert(kShareAware == OFN_SHAREAWARE && kPathMustExist == OFN_PATHMUSTEXIST &&
              kOverwritePrompt == OFN_OVERWRITEPROMPT);

// The module that created the window, so that the dialog templates are looked up in the plug-in
// and not in the host program.
HINSTANCE Module(HWND w) { return reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(w, GWLP_HINSTANCE)); }
bool ShiftHeld() { return plat::KeyState(VK_SHIFT) < 0; }

// The one record behind every file dialog of the plug-in.
plat::FileDialogRecord& DialogRecord() {
  // Built at the first use and then shared by all the file dialogs, so ChooseFile sets it up anew
  // each time.
  static plat::FileDialogRecord record(".\\", "TXT");
  return record;
}

// An open or save dialog started from a remembered path; on OK the remembered path becomes
// the chosen one.
bool ChooseFile(HWND owner, const char* title, const char* filter, const char* extension, char* remembered,
                uint32_t baseFlags, bool clearRemembered, bool save) {
  plat::FileDialogRecord& d = DialogRecord();
  plat::InitOpenFileNameDefaults(d, owner, 0);
  const FileDialogStart start = PrepareFileDialog(remembered, baseFlags, clearRemembered);
  FilterBytes(filter, d.filter, kSettingsPathSize);
  plat::CopyText932(d.title, sizeof d.title, title);
  plat::CopyText932(d.initialFolder, sizeof d.initialFolder, start.folder);
  plat::CopyText932(d.file, sizeof d.file, start.file);
  plat::CopyText932(d.defaultExtension, sizeof d.defaultExtension, extension);
  d.ofn.hwndOwner = owner;
  d.ofn.Flags = start.flags;
  // Both functions answer zero for a cancel as well as for an error; either way the chosen path is
  // not copied back.
  if (!(save ? GetSaveFileNameA(&d.ofn) : GetOpenFileNameA(&d.ofn))) return false;
  plat::CopyText932(remembered, kSettingsPathSize, d.file);
  return true;
}

// Pairs of shown text and pattern, divided by bars; ChooseFile has FilterBytes write them into the
// dialog record.
constexpr char kTextFilter[] = "Text File(*.TXT)|*.TXT|CSV File(*.CSV)|*.CSV|All Files(*.*)|*.*|";
constexpr char kImportFilter[] = "Text File(*.TXT)|*.txt|CSV File(*.CSV)|*.csv|All Files(*.*)|*.*|";

// For changes to the score itself: redraws the plug-in's own children, then tells the host by a
// posted notice.
void Changed(HWND w, HypnoLogInfo* r) {
  ScorerRefreshChildren(w, r);
  NotifyHostPostW12(w, OPTN_HYPNOCHANGED);
}

// ---- scores --------------------------------------------------------------------------------

// The new-score dialog and the score it makes in the current slot; *epochTime is the dialog's
// working epoch length, also when it was cancelled.
bool AskNewScore(HWND w, HypnoLogInfo* r, int32_t* epochTime) {
  ScoreBook& b = r->book;
  NewScoreDialogState st{};
  st.book = &b;
  const INT_PTR ended =
      RunDialog(Module(w), b.multiScore ? "NEWSCOREXSETUP" : "NEWSCORESETUP", w, NewScoreDlgProc, st);
  if (epochTime) *epochTime = st.v.epochTime;
  // MakeNewScore runs only after OK, with the epoch length and score type that the book holds at
  // that moment.
  if (ended != IDOK || !MakeNewScore(b, NewScoreValues{b.epochTime, b.scoreType})) return false;
  // Set before the jump notice is posted, so the position is in place when the host acts on it.
  r->jumpPosition = b.epochOffset;
  NotifyHostPostW12(w, OPTN_JUMPTOTIME);
  NotifyHostPostW12(w, OPTN_EPOCHTIME);
  return true;
}

int HypnoLogNewScore(HWND w, HypnoLogInfo* r) {
  if (r->book.openState == kScoreNone) {
    MessageBeep(0);
    return 0;
  }
  return AskNewScore(w, r, nullptr) ? 1 : 0;
}

// Carries the window and record through the single void pointer of the NewScoreAsk callback. It
// lives on the stack of HypnoLogSelectScore, so it is valid only during the SwitchScore call.
struct AskContext {
  HWND w;
  HypnoLogInfo* r;
};
bool AskFromSelect(void* c, int32_t* epochTime) {
  auto* a = static_cast<AskContext*>(c);
  return AskNewScore(a->w, a->r, epochTime);
}

// Answers SwitchScore's outcome only when the slot really changed, otherwise 0. The children are
// refreshed in both cases.
int32_t HypnoLogSelectScore(HWND w, HypnoLogInfo* r) {
  ScoreBook& b = r->book;
  if (b.openState == kScoreNone) {
    MessageBeep(0);
    return 0;
  }
  SelectDialogState st{};
  st.book = &b;
  const INT_PTR ended = RunDialog(Module(w), "SELECTSCORESETUP", w, SelectScoreDlgProc, st);
  AskContext context{w, r};
  bool switched = false;
  // Gets the ending button too, so a cancelled dialog also passes through here; switched tells
  // whether the host must be informed. SwitchScore can open the new-score dialog through
  // AskFromSelect.
  const int32_t outcome = SwitchScore(b, st.choice, static_cast<int>(ended), NewScoreAsk{&context, AskFromSelect}, &switched);
  if (switched) {
    NotifyHostPostW12(w, OPTN_SHAREHANDLE1);
    NotifyHostPostW12(w, OPTN_EPOCHTIME);
    NotifyHostPostW12(w, OPTN_VIEWSPAN);
    NotifyHostPostW12(w, OPTN_SCORESELECT);
    // Setting a timer with the same id replaces the running one, so a second switch within 500 ms
    // restarts the wait.
    SetTimer(w, kTimerLastEpoch, 500, nullptr);
  }
  ScorerRefreshChildren(w, r);
  return switched ? outcome : 0;
}

void HypnoLogCompareScores(HWND w, HypnoLogInfo* r) {
  if (r->book.openState == kScoreNone) return;
  CompareDialogState st{};
  st.book = &r->book;
  RunDialog(Module(w), "CMPSCORESETUP", w, CompareScoreDlgProc, st);
}

// The dialog works on the live book and settings through these pointers; the answer is 1 only for
// OK.
int HypnoLogSetupDialog(HWND w, HypnoLogInfo* r) {
  SetupDialogState st{};
  st.book = &r->book;
  st.set = &r->set;
  return RunDialog(Module(w), "SETUPDLG", w, SetupDlgProc, st) == IDOK ? 1 : 0;
}

// ---- score text files ------------------------------------------------------------------------

int ScoreTextImportFile(HWND w, HypnoLogInfo* r) {
  HHYPINFO h = CurrentRecord(r->book);
  if (!h || !ChooseFile(w, "Sleep Score Text Inport File Select", kTextFilter, "TXT", r->set.textFile, kShareAware,
                        true, false))
    return 0;
  // 2 when the load reports more than zero, 1 when it does not, and 0 above when no file was
  // chosen. Import refreshes for 1 and 2 alike.
  return NSLEEPCHARTLoadScoreTextFileEx(h, r->set.textFile) > 0 ? 2 : 1;
}

// A temporary score is fixed first, or nothing is exported.
bool FixTemporaryScore(HWND w, HypnoLogInfo* r) {
  HHYPINFO h = CurrentRecord(r->book);
  if (!h || !NSLEEPCHARTGetInfo(h, HYPINFO_TEMPSCORE, 0)) return true;
  // The qualification is needed: an unqualified call would stop at the two-parameter function of
  // the same name in this unnamed namespace.
  if (!sleepscorer::FixTemporaryScore(w, Module(w), h, false)) return false;
  // The temporary mark is kept twice, in the book and in the SLEEPCHART record, and both must be
  // cleared together.
  r->book.tempScore = 0;
  NSLEEPCHARTSetInfo(h, HYPINFO_TEMPSCORE, 0, 0);
  return true;
}

int ScoreTextExportFile(HWND w, HypnoLogInfo* r) {
  HHYPINFO h = CurrentRecord(r->book);
  // The score is fixed before the file is chosen, so cancelling the file dialog afterwards leaves
  // it fixed.
  if (!h || !FixTemporaryScore(w, r)) return 0;
  if (!ChooseFile(w, "Sleep Score Text Export File Select", kTextFilter, "TXT", r->set.textFile,
                  kShareAware | kOverwritePrompt, false, true))
    return 0;
  return NSLEEPCHARTSaveScoreTextFile(h, r->set.textFile) ? 1 : 0;
}

}  // namespace

// Gives code outside this unit access to the function in the unnamed namespace.
bool FixTemporaryScoreFirst(HWND w, HypnoLogInfo* r) { return FixTemporaryScore(w, r); }

// Accepts a null record and answers 0. Unlike the score export it does not fix a temporary score
// itself; a caller that needs this uses FixTemporaryScoreFirst before.
int ReportTextExportFile(HWND owner, HypnoLogInfo* r) {
  HHYPINFO h = r ? CurrentRecord(r->book) : nullptr;
  if (!h || !ChooseFile(owner, "Sleep Report Text File Select", kTextFilter, "CSV", r->set.csvFile,
                        kShareAware | kOverwritePrompt, false, true))
    return 0;
  return NSLEEPCHARTSaveReportTextFile(h, 0, 0, r->set.csvFile) > 0 ? 1 : 0;
}

namespace {

// ---- the format import -------------------------------------------------------------------------

int ScoreLoadSelectFile(HWND w, HypnoLogInfo* r, int32_t format) {
  r->set.txLoadType = format;
  if (!ChooseFile(w, "Stage Score Text File Select", kImportFilter, "TXT", r->set.loadScoreFilePath, kShareAware,
                  false, false))
    return 0;
  // A file that does not open leaves the preview empty: the run then places the start fill only.
  scoreload::OpenImportFile(r->import, r->set.loadScoreFilePath);
  // 1 means that a file was chosen, not that it opened, so the format dialog still appears.
  return 1;
}

INT_PTR ScoreLoadShowSetup(HWND w, HypnoLogInfo* r) {
  ScoreLoadDialogState st{};
  st.import = &r->import;
  st.inf = r->scoreLoadInf;
  st.path = r->set.loadScoreFilePath;
  // Points into the settings, so a format picked in the dialog is remembered even when the dialog
  // is cancelled.
  st.loadType = &r->set.txLoadType;
  return RunDialog(Module(w), "SCORELOADSETUPEX", w, ScoreLoadSetupDlgProc, st);
}

// The sink for RunImport, with the score handle as its context. Imported stages go in as
// pre-stages, which ConfirmImport later makes final or discards.
void PutPreStage(void* c, int32_t epoch, int32_t stage, int32_t topics) {
  NSLEEPCHARTSetPreStageInfo(static_cast<HHYPINFO>(c), epoch, stage, topics, 0);
}

int32_t ScoreLoadRun(HWND w, HypnoLogInfo* r) {
  ScoreBook& b = r->book;
  HHYPINFO h = CurrentRecord(b);
  if (!h) return 0;
  b.tempScore = 0;
  const scoreload::ImportTarget t{b.totalPoints, b.rate, b.epochTime, {b.recStart[3], b.recStart[4], b.recStart[5]}};
  const int32_t count = scoreload::RunImport(r->import, t, scoreload::StageSink{h, PutPreStage});
  // The viewer asks for the note (OPTM_GETSTATUSTEXT) and shows it on its status line.
  if (r->import.skipped > 0) NotifyHostPostW12(w, OPTN_STATUSTEXT);
  // Ten epochs or fewer do not count as a temporary score: with 10 the mark stays 0, with 11 it
  // becomes 1 and the record length is set to 11.
  if (count > 10) {
    NSLEEPCHARTSetInfo(h, HYPINFO_RECORDEPOCHS, 0, count);
    b.tempScore = 1;
  }
  NSLEEPCHARTSetInfo(h, HYPINFO_TEMPSCORE, 0, b.tempScore);
  // Posted, not sent, so the refresh and the question after it run only when Import has returned
  // and closed the file.
  PostMessageA(w, WM_COMMAND, kImportRefresh, 0);
  return count;
}

void Import(HWND w, HypnoLogInfo* r) {
  // Holding Shift bypasses the format import and takes the plain text import instead.
  if (r->set.scoreLoadEnable && !ShiftHeld()) {
    // Each step runs only when the one before succeeded: file chosen, format confirmed, at least
    // one epoch placed.
    if (ScoreLoadSelectFile(w, r, r->set.txLoadType) == 1 && ScoreLoadShowSetup(w, r) == IDOK &&
        ScoreLoadRun(w, r) > 0) {
      ScorerUpdateStatus(w, r);
      NotifyHostPostW12(w, OPTN_INFOCHANGED);
    }
    // Reached after a cancel at any step as well, so the import file never stays open past this
    // call.
    scoreload::CloseImportFile(r->import);
    return;
  }
  if (ScoreTextImportFile(w, r)) {
    Changed(w, r);
  }
}

// The answer of the confirmation after an import.
void ConfirmImport(HWND w, HypnoLogInfo* r) {
  HHYPINFO h = CurrentRecord(r->book);
  if (!h) return;
  MessageBeep(MB_ICONQUESTION);
  switch (PaneUtilNumberedDialog(w, Module(w), IDD_TEMPSCORE)) {
    case IDC_TEMPFIX:
      // The pre-stages are made final before the report is calculated, so that the report and the
      // host's notice follow the fixed score.
      NSLEEPCHARTDeterminatePreStage(h);
      r->book.tempScore = 0;
      NSLEEPCHARTCalculateSleepReport(h, 0);
      NotifyHostPostW12(w, OPTN_HYPNOCHANGED);
      break;
    case IDC_TEMPPREVIOUS:
      NSLEEPCHARTClearStageData(h, 2);
      r->book.tempScore = 0;
      break;
    // Any other answer leaves the mark as it was: a score still temporary is asked about again by
    // FixTemporaryScore before an export.
    default: break;
  }
  NSLEEPCHARTSetInfo(h, HYPINFO_TEMPSCORE, 0, r->book.tempScore);
  ScorerRefreshChildren(w, r);
}

}  // namespace

bool ScorerButton(HWND w, HypnoLogInfo* r, int id, int code) {
  // These two come from PostMessage and are handled before the notification test. The refresh
  // posts the confirmation as a message of its own, so the question opens only after the children
  // have the new score.
  if (id == kImportRefresh) {
    ScorerRefreshChildren(w, r);
    PostMessageA(w, WM_COMMAND, kImportConfirm, 0);
    return true;
  }
  if (id == kImportConfirm) {
    ConfirmImport(w, r);
    return true;
  }
  // BN_CLICKED is 0; any other notification is left to the caller.
  if (code != 0) return false;
  switch (id) {
    case kNew:
      if (HypnoLogNewScore(w, r)) Changed(w, r);
      return true;
    case kSetup:
      // Setup refreshes the plug-in's children only; the host gets no score change notice from
      // here.
      if (HypnoLogSetupDialog(w, r)) ScorerRefreshChildren(w, r);
      return true;
    case kSlotBtn:
      if (ShiftHeld()) HypnoLogCompareScores(w, r);
      else HypnoLogSelectScore(w, r);
      return true;
    // True means that the command was recognised, even when the user cancelled or the import
    // failed.
    case kImport: Import(w, r); return true;
    case kExport: ScoreTextExportFile(w, r); return true;
  }
  return false;
}

}  // namespace sleepscorer
