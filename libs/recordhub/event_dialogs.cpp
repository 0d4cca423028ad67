// The dialogs of manual events and of the event-log rebuild, shown over the notify window.
#include <windows.h>

#include "events.h"
#include "paneutil.h"
#include "seams.h"
#include "platform/winskel/dialogskel.h"

namespace recordhub {

void SetEventDialogModule(HINSTANCE module);

namespace {

constexpr int kEventListBox = 1002;
HINSTANCE g_module = nullptr;

struct SelectState {
  const Info* info;
  uint16_t code;
  char label[128];
};

// The event type chosen in the list is kept as the selection changes; OK ends with 1, Cancel and
// the close box with 2.
const winskel::DialogClass<SelectState> kSelectDialog{
    .init =
        [](HWND dialog, SelectState& state) {
          HWND list = GetDlgItem(dialog, kEventListBox);
          for (const auto& [code, label] : SelectableEventTypes(*state.info)) {
            LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
            if (at >= 0) SendMessageA(list, LB_SETITEMDATA, at, code);
          }
          PaneUtilPlaceDialog(dialog);
        },
    .command = [](HWND dialog, SelectState& state, int id, int code) -> INT_PTR {
      if (id == kEventListBox && code == LBN_SELCHANGE) {
        HWND list = GetDlgItem(dialog, kEventListBox);
        LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
        if (at != LB_ERR && SendMessageA(list, LB_GETTEXTLEN, at, 0) < LRESULT(sizeof state.label)) {
          state.code = static_cast<uint16_t>(SendMessageA(list, LB_GETITEMDATA, at, 0));
          SendMessageA(list, LB_GETTEXT, at, reinterpret_cast<LPARAM>(state.label));
        }
        return TRUE;
      }
      if (id == IDOK || id == IDCANCEL) {
        EndDialog(dialog, id == IDOK ? 1 : 2);
        return TRUE;
      }
      return FALSE;
    },
};

INT_PTR CALLBACK EventSelectDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return winskel::DialogDispatch(kSelectDialog, dialog, message, wParam, lParam);
}

int32_t SelectEvent(const Info& info, bool change, uint16_t* code, char* label) {
  SelectState state{&info, 0, {}};
  INT_PTR result = DialogBoxParamA(g_module, change ? "CHANGEEVENTSETUP" : "ADDEVENTSETUP", info.notifyWindow,
                                   EventSelectDialogProc, reinterpret_cast<LPARAM>(&state));
  if (result != 1) return 2;
  *code = state.code;
  lstrcpynA(label, state.label, 128);
  return 1;
}

int32_t ConfirmDelete(const Info& info, int32_t dialogId) {
  return PaneUtilNumberedDialog(info.notifyWindow, g_module, dialogId);
}

void Stop(HWND dialog, EventLogRebuild& r) {
  KillTimer(dialog, kRebuildTimer);
  r.running = false;
}

// The rebuild runs on a timer tick by tick and ends itself with OK (or Cancel when the list is
// full); closing cleans up as Cancel does: the timer stops and the page window comes back.
const winskel::DialogClass<EventLogRebuild> kRebuildDialog{
    .init =
        [](HWND dialog, EventLogRebuild& r) {
          RebuildBegin(r);
          PaneUtilPlaceDialog(dialog);
          SetTimer(dialog, kRebuildTimer, kRebuildTickMs, nullptr);
        },
    .command = [](HWND dialog, EventLogRebuild& r, int id, int) -> INT_PTR {
      if (id == IDOK || id == IDCANCEL || id == 7) {
        Stop(dialog, r);
        EndDialog(dialog, RebuildEnd(r, id));
        return TRUE;
      }
      return FALSE;
    },
    .close = [](HWND dialog, EventLogRebuild& r) -> INT_PTR {
      Stop(dialog, r);
      EndDialog(dialog, RebuildEnd(r, 2));
      return TRUE;
    },
    .message = [](HWND dialog, EventLogRebuild& r, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
      if (message != WM_TIMER) return FALSE;
      if (wParam != kRebuildTimer || !r.running) return TRUE;
      if (!RebuildTick(r)) {
        KillTimer(dialog, kRebuildTimer);
        // The list is saved: OK ends the dialog; a full list ends it as a failure.
        PostMessageA(dialog, WM_COMMAND, r.full ? IDCANCEL : IDOK, 0);
      }
      SetDlgItemTextA(dialog, kProgressControl, r.progress);
      return TRUE;
    },
};

INT_PTR CALLBACK MakeEventLogDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return winskel::DialogDispatch(kRebuildDialog, dialog, message, wParam, lParam);
}

int32_t RunRebuild(EventLogRebuild& r) {
  const char* name = r.info->language != 0 ? "EVENTMAKEDLG_JP" : "EVENTMAKEDLG_EG";
  INT_PTR result = DialogBoxParamA(g_module, name, r.info->notifyWindow, MakeEventLogDialog,
                                   reinterpret_cast<LPARAM>(&r));
  return result < 0 ? 0 : static_cast<int32_t>(result);
}

const EventDialogs kDialogs = {SelectEvent, ConfirmDelete, RunRebuild};

}  // namespace

void SetEventDialogModule(HINSTANCE module) { g_module = module; }

const EventDialogs* ProductEventDialogs() { return &kDialogs; }

}  // namespace recordhub
