// The event file maker panel (side panel 2 while the recording has no event file) and the event
// item setup dialog, in which the user renames the recording's event items.
#include <windows.h>

#include <string>
#include <vector>

#include "app/somnara/recording/channels.h"
#include "app/somnara/mainwindow/panels.h"
#include "app/somnara/recording/pagecontrol.h"
#include "app/somnara/pluginhost/pluginhost.h"
#include "app/somnara/recording/recording.h"
#include "app/somnara/mainwindow/skeleton.h"
#include "app/somnara/panels/subject.h"
#include "app/somnara/panels/subjectpanel.h"
#include "paneutil.h"
#include "platform/winskel/dialogskel.h"
#include "recordhub.h"
#include "resources/somnara/subject_res.h"

namespace somnara {

namespace {

constexpr UINT kPageRefreshNote = WM_USER + 101, kPanelRepaint = WM_USER + 102;
constexpr uint32_t kHelpEventSetup = 10032;

EventMakeCall gMake = RECORDHUBMakeEventLogFile;

PlateRecord* RecordOfOwner(HWND dialog) { return StateOf<PlateRecord>(GetParent(dialog)); }

void EnableMakeButton(HWND dialog, const PlateRecord* rec) {
  EnableWindow(GetDlgItem(dialog, IDC_EVMAKE_BUTTON), rec && rec->openMode != 0);
}

// The note centred across at half its own height from the top; the button in the middle.
void PlaceMakerControls(HWND dialog, int width, int height) {
  HWND note = GetDlgItem(dialog, IDC_EVMAKE_NOTE), button = GetDlgItem(dialog, IDC_EVMAKE_BUTTON);
  RECT r{};
  if (note && GetWindowRect(note, &r)) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(note, nullptr, (width - w) / 2, h / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (button && GetWindowRect(button, &r)) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(button, nullptr, (width - w) / 2, (height - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void SendEventNames(PlateRecord* rec) {
  const int32_t types = RECORDHUBGetInfo(rec->hub, RHINFO_EVENT_TYPE_COUNT, 0);
  std::vector<std::string> labels;
  std::vector<PluginEventName> names;
  labels.reserve(types > 0 ? static_cast<size_t>(types) : 0);
  for (int32_t j = 0; j < types; ++j) {
    int32_t code = 0;
    char label[128] = {};
    if (!(RECORDHUBGetEventInfo(rec->hub, j, &code, label) & 0xFFFF)) continue;
    label[sizeof label - 1] = 0;
    labels.emplace_back(label);
    names.push_back(PluginEventName{static_cast<int16_t>(code), nullptr});
  }
  for (size_t i = 0; i < names.size(); ++i) names[i].name = labels[i].c_str();
  PluginSendEventNames(&rec->plugins.host, names.data(), names.size());
}

}  // namespace

void SetEventMakeCall(EventMakeCall call) { gMake = call ? call : RECORDHUBMakeEventLogFile; }

void EventMakerTakeResult(HWND main, PlateRecord* rec, int32_t result) {
  const EventMakeOutcome o = EventMakeResult(result);
  if (!o.known) return;
  WindowMonitor m(main);
  if (o.created) {
    const int32_t state = RECORDHUBGetInfo(rec->hub, RHINFO_EVENT_FILE_STATE, 0);
    rec->eventFileState = rec->view.eventFileState = static_cast<int16_t>(state);
    m.Set(kBwpEventFile, 0, state ? kEventFileMessage : 0);
    rec->view.eventList = state ? RECORDHUBGetEventLogHandle(rec->hub) : nullptr;
  } else {
    rec->eventFileState = rec->view.eventFileState = 0;
  }
  StatusShowString(main, o.statusKind, o.japanese, o.english);
  // Last: the switch destroys the maker panel, whose button may have brought us here.
  if (o.created && rec->sidePanel == 2) SidePanelSelect(main, rec, 0);
}

namespace {

// The maker panel shows its parent's record, which may have none: it keeps no state of its own.
const winskel::DialogClass<winskel::NoState> kEventMaker{
    .init =
        [](HWND dialog, winskel::NoState&) {
          // One template serves both languages: an English viewer says it in English.
          if (TheViewer().language == 0) {
            SetTextFromTable(dialog, IDC_EVMAKE_NOTE, IDS_EVMAKE_NOTE_EG);
            SetTextFromTable(dialog, IDC_EVMAKE_BUTTON, IDS_EVMAKE_BUTTON_EG);
          }
          EnableMakeButton(dialog, RecordOfOwner(dialog));
        },
    .command = [](HWND dialog, winskel::NoState&, int id, int code) -> INT_PTR {
      PlateRecord* rec = RecordOfOwner(dialog);
      if (id == IDC_EVMAKE_BUTTON && code == BN_CLICKED && rec && rec->openMode)
        EventMakerTakeResult(GetParent(dialog), rec, gMake(rec->hub));
      return TRUE;
    },
    .close = winskel::LeaveCloseToDialogManager<winskel::NoState>,
    .message = [](HWND dialog, winskel::NoState&, UINT msg, WPARAM, LPARAM lp) -> INT_PTR {
      switch (msg) {
        case kPageRefreshNote:
          EnableMakeButton(dialog, RecordOfOwner(dialog));
          SetFocus(GetDlgItem(dialog, IDC_EVMAKE_BUTTON));
          SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
          return TRUE;
        case kPanelRepaint:
          InvalidateRect(dialog, nullptr, TRUE);
          EnableMakeButton(dialog, RecordOfOwner(dialog));
          SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
          return TRUE;
        case WM_SIZE: PlaceMakerControls(dialog, LOWORD(lp), HIWORD(lp)); return TRUE;
        default: return FALSE;
      }
    },
};

// The event item setup runs on the record it was opened for; the close box is Cancel.
const winskel::DialogClass<PlateRecord> kEventSetup{
    .init =
        [](HWND dialog, PlateRecord& rec) {
          if (TheViewer().language == 0) SetWindowTextA(dialog, "Event Setup");
          HWND table = GetDlgItem(dialog, IDC_EVSETUP_TABLE);
          SendMessageA(table, EVTBLM_ATTACH, reinterpret_cast<WPARAM>(rec.hub), reinterpret_cast<LPARAM>(dialog));
          SendMessageA(table, EVTBLM_REFRESH, 0, 0);
          EnableWindow(GetDlgItem(dialog, IDC_EVSETUP_UPDATE), RECORDHUBGetInfo(rec.hub, RHINFO_READ_ONLY, 0) == 0);
          PaneUtilPlaceDialogOver(dialog, rec.window ? rec.window : GetParent(dialog));
        },
    .command = [](HWND dialog, PlateRecord& rec, int id, int code) -> INT_PTR {
      if (code != BN_CLICKED) return FALSE;
      if (id == IDC_EVSETUP_UPDATE) {
        const int32_t number = TheViewer().language ? IDD_EVENTS_UPDATE_JP : IDD_EVENTS_UPDATE_EG;
        if (PaneUtilNumberedDialog(dialog, TheViewer().instance, number) == 1) RECORDHUBUpdateEventTableInfo(rec.hub, 0);
      } else if (id == IDOK || id == IDCANCEL) {
        EndDialog(dialog, id == IDOK ? 1 : 2);
      } else if (id == IDC_EVSETUP_HELP) {
        HelpOpen(dialog, kHelpEventSetup);
      }
      return TRUE;
    },
};

}  // namespace

INT_PTR CALLBACK EventMakerDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::DialogDispatch(kEventMaker, dialog, msg, wp, lp);
}

INT_PTR CALLBACK EventSetupDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::DialogDispatch(kEventSetup, dialog, msg, wp, lp);
}

void EventSetupClosed(HWND main, PlateRecord* rec) {
  SendEventNames(rec);
  WindowMonitor m(main);
  MonitorSetEventItems(m, rec->hub);
  if (RECORDHUBPageControl(rec->hub, RHPAGE_RELOAD))
    SetTimer(main, kPageRequestTimer, static_cast<UINT>(rec->s.pageRequestTime), nullptr);
}

INT_PTR EventSetupRun(HWND main, PlateRecord* rec) {
  if (!rec || !rec->openMode) return 0;
  const INT_PTR r = DialogBoxParamA(TheViewer().instance, IDD_EVENTSETUP_NAME, main, EventSetupDlgProc,
                                    reinterpret_cast<LPARAM>(rec));
  if (r == 1) EventSetupClosed(main, rec);
  return r;
}

}  // namespace somnara
