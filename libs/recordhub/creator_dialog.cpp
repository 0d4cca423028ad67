/*
 * Asks the user which system made a recording and turns the answer into a numeric creator code.
 * The table pairs each list text with its code, and the dialog's handlers share one
 * CreatorDialogState that lives on the caller's stack while the modal dialog runs. A list change
 * touches only the remembered code, OK copies it into the code, and the caller reads that code
 * back. SetCreatorModule has to run first, since the dialog template is looked up in that module.
 */
#include "creator_dialog.h"

#include "paneutil.h"
#include "platform/winskel/dialogskel.h"

namespace recordhub {

const CreatorChoice kCreatorChoiceTable[kCreatorChoices] = {
    {" Alice3,4 ", 10},      {" Sandman ", 50},     {" Sandman (Digital) ", 51}, {" SomnoStar Pro ", 40},
    {" SomnoStar ", 41},     {" Sleep Watcher ", 30}, {" Rembrandt ", 70},        {" AURORA DELUXE PSG ", 20},
    {" PSG-60 ", 60},        {" Others ", 0},       {" Others1 ", 1},            {" Others2 ", 2},
    {" Others3 ", 3},        {" Others4 ", 4},
};

namespace {

HINSTANCE g_module = nullptr;

// The outcome goes into the state before the dialog ends; EndDialog is only for modal dialogs, so
// otherwise the ended flag alone tells that it is over.
void Finish(HWND dialog, CreatorDialogState* state, INT_PTR result) {
  state->result = result;
  state->ended = true;
  if (state->modal) EndDialog(dialog, result);
}

}  // namespace

void SetCreatorModule(HINSTANCE module) { g_module = module; }

// The choice is remembered as the list changes and taken on OK; the close box drops it.
const winskel::DialogClass<CreatorDialogState> kCreatorDialog{
    .init =
        [](HWND dialog, CreatorDialogState& state) {
          state.remembered = state.code;
          HWND combo = GetDlgItem(dialog, kCreatorCombo);
          int selected = -1;
          for (int i = 0; i < kCreatorChoices; ++i) {
            LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kCreatorChoiceTable[i].text));
            // Each row carries its code, so a later selection needs no way back to the table. With
            // code 41, row 4 is preselected; a code outside the table selects nothing, and OK then
            // keeps it.
            SendMessageA(combo, CB_SETITEMDATA, at, kCreatorChoiceTable[i].code);
            if (selected < 0 && kCreatorChoiceTable[i].code == state.code) selected = i;
          }
          if (selected >= 0) SendMessageA(combo, CB_SETCURSEL, selected, 0);
          PaneUtilPlaceDialogOver(dialog, GetParent(dialog));
        },
    .command = [](HWND dialog, CreatorDialogState& state, int id, int code) -> INT_PTR {
      if (id == kCreatorCombo && code == CBN_SELCHANGE) {
        HWND combo = GetDlgItem(dialog, kCreatorCombo);
        LRESULT at = SendMessageA(combo, CB_GETCURSEL, 0, 0);
        if (at != CB_ERR) state.remembered = static_cast<uint16_t>(SendMessageA(combo, CB_GETITEMDATA, at, 0));
        return TRUE;
      }
      if (id == IDOK) {
        state.code = state.remembered;
        Finish(dialog, &state, 1);
        return TRUE;
      }
      return FALSE;
    },
    .close = [](HWND dialog, CreatorDialogState& state) -> INT_PTR {
      Finish(dialog, &state, 2);
      return TRUE;
    },
};

INT_PTR CALLBACK CreatorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return winskel::DialogDispatch(kCreatorDialog, dialog, message, wParam, lParam);
}

uint16_t AskEDFCreator(uint16_t current) {
  // Only the code is read afterwards, so closing the box, or a dialog that fails to open, answers
  // the current code unchanged.
  CreatorDialogState state{current, current, true, 0, false};
  DialogBoxParamA(g_module, "EDFSELSETUP", GetFocus(), CreatorDialogProc, reinterpret_cast<LPARAM>(&state));
  return state.code;
}

}  // namespace recordhub
