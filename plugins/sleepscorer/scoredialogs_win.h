// The hypnogram plug-in's dialogs: setup, new score, select, compare, and the format import.
// Each runs modally on a state object (passed as the dialog's init parameter) that keeps what
// the dialog decided; the decisions themselves are the plain functions of scoredialogs.h.
#pragma once
#include <windows.h>

#include "libs/scoreload/scoreload.h"
#include "platform/winskel/dialogskel.h"
#include "plugins/sleepscorer/scoredialogs.h"

namespace sleepscorer {

// What every dialog state starts with: the button that ended it (0 while open).
struct DialogEnd {
  INT_PTR result;
};

struct SetupDialogState : DialogEnd {
  ScoreBook* book;
  ScorerSettings* set;
  SetupValues v;
};
INT_PTR CALLBACK SetupDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);

struct NewScoreDialogState : DialogEnd {
  ScoreBook* book;
  NewScoreValues v;
};
INT_PTR CALLBACK NewScoreDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);

struct SelectDialogState : DialogEnd {
  ScoreBook* book;
  int choice;  // 0-15
};
INT_PTR CALLBACK SelectScoreDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);

struct CompareDialogState : DialogEnd {
  ScoreBook* book;
  int first, second;  // slots 0-15
};
INT_PTR CALLBACK CompareScoreDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);

struct ScoreLoadDialogState : DialogEnd {
  scoreload::ScoreImport* import;
  const char* inf;    // SCORELOAD.INF
  const char* path;   // the chosen file
  int32_t* loadType;  // TxLoadType, 0-15
};
INT_PTR CALLBACK ScoreLoadSetupDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);

// Every dialog procedure here on the dialog skeleton: WM_INITDIALOG binds the state (the init
// parameter), centres the dialog and calls init; WM_COMMAND calls command (id, notification);
// WM_CLOSE ends the dialog with 2. init and command are captureless lambdas.
INT_PTR EndWith(HWND dlg, DialogEnd* state, INT_PTR result);
void CenterDialog(HWND dlg);
template <class S, class Init, class Command>
INT_PTR DialogSkeleton(HWND dlg, UINT msg, WPARAM wp, LPARAM lp, Init, Command) {
  static constexpr winskel::DialogClass<S> kDialog{
      .init =
          [](HWND d, S& s) {
            CenterDialog(d);
            Init{}(d, s);
          },
      .command = [](HWND d, S& s, int id, int code) -> INT_PTR { return Command{}(d, s, id, code); },
      .close = [](HWND d, S& s) { return EndWith(d, &s, IDCANCEL); },
  };
  return winskel::DialogDispatch(kDialog, dlg, msg, wp, lp);
}

// The modal runs: each answers the button that ended the dialog (1 OK or load, 6 new, 2 cancel).
INT_PTR RunDialog(HINSTANCE module, const char* name, HWND owner, DLGPROC proc, DialogEnd& state);

// The agreement table of two scores, with separator type sep, as list lines; empty when
// SLEEPCHART gives no text.
std::vector<std::string> AgreementLines(HHYPINFO first, HHYPINFO second, int32_t sep);
// The same text onto the clipboard; true when the clipboard took it.
bool CopyAgreementTable(HWND owner, HHYPINFO first, HHYPINFO second);

}  // namespace sleepscorer
