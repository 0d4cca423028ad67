// The dialogs of manual events and of the event-log rebuild, shown over the notify window.
#include <windows.h>

#include "events.h"
#include "paneutil.h"
#include "seams.h"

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

INT_PTR CALLBACK EventSelectDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<SelectState*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<SelectState*>(lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      HWND list = GetDlgItem(dialog, kEventListBox);
      for (const auto& [code, label] : SelectableEventTypes(*state->info)) {
        LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
        if (at >= 0) SendMessageA(list, LB_SETITEMDATA, at, code);
      }
      PaneUtilPlaceDialog(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      if (!state) return FALSE;
      if (LOWORD(wParam) == kEventListBox && HIWORD(wParam) == LBN_SELCHANGE) {
        HWND list = GetDlgItem(dialog, kEventListBox);
        LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
        if (at != LB_ERR && SendMessageA(list, LB_GETTEXTLEN, at, 0) < LRESULT(sizeof state->label)) {
          state->code = static_cast<uint16_t>(SendMessageA(list, LB_GETITEMDATA, at, 0));
          SendMessageA(list, LB_GETTEXT, at, reinterpret_cast<LPARAM>(state->label));
        }
        return TRUE;
      }
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 2);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      EndDialog(dialog, 2);
      return TRUE;
    default:
      return FALSE;
  }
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

INT_PTR CALLBACK MakeEventLogDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* r = reinterpret_cast<EventLogRebuild*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      r = reinterpret_cast<EventLogRebuild*>(lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      RebuildBegin(*r);
      PaneUtilPlaceDialog(dialog);
      SetTimer(dialog, kRebuildTimer, kRebuildTickMs, nullptr);
      return TRUE;
    case WM_TIMER:
      if (!r || wParam != kRebuildTimer || !r->running) return TRUE;
      if (!RebuildTick(*r)) {
        KillTimer(dialog, kRebuildTimer);
        // The list is saved: OK ends the dialog; a full list ends it as a failure.
        PostMessageA(dialog, WM_COMMAND, r->full ? IDCANCEL : IDOK, 0);
      }
      SetDlgItemTextA(dialog, kProgressControl, r->progress);
      return TRUE;
    case WM_COMMAND: {
      if (!r) return FALSE;
      const int id = LOWORD(wParam);
      if (id == IDOK || id == IDCANCEL || id == 7) {
        Stop(dialog, *r);
        EndDialog(dialog, RebuildEnd(*r, id));
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE:
      // Closing cleans up as Cancel does: the timer stops and the page window comes back.
      if (r) {
        Stop(dialog, *r);
        EndDialog(dialog, RebuildEnd(*r, 2));
      }
      return TRUE;
    default:
      return FALSE;
  }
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
