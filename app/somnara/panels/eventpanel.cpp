// The event log panel: the recording's event list, the jump to a chosen event, Insert, Change
// and Delete of manual events, and the sound and picture of media events.
#include "app/somnara/panels/eventpanel.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "app/somnara/panels/eventmedia.h"
#include "app/somnara/mainwindow/panels.h"
#include "app/somnara/pluginhost/plugin_broadcast.h"
#include "app/somnara/recording/recording.h"
#include "app/somnara/viewer.h"
#include "markledger.h"
#include "platform/file.h"
#include "platform/seams.h"
#include "platform/winskel/dialogskel.h"
#include "recordhub.h"
#include "resources/somnara/eventlog_res.h"
#include "widgetry.h"

namespace somnara {

namespace {

constexpr COLORREF kFace = 0xF0C8A0, kPressed = 0x00FFFF;
constexpr uint32_t kHelpTopic = 10017;

// What a panel window keeps of its own: the main window and its record, and the button size
// that its template gave (the layout is in pixels of that size).
struct PanelState {
  HWND main;
  PlateRecord* rec;
  int buttonWidth, buttonHeight;
};

PanelState* State(HWND d) { return winskel::DialogState<PanelState>(d); }
HWND List(HWND d) { return GetDlgItem(d, IDC_EVENTLOG_LIST); }
int32_t Hub(PlateRecord* rec, int item, int index = 0) { return RECORDHUBGetInfo(rec->hub, item, index); }
int32_t Selected(HWND d, int field) { return static_cast<int32_t>(SendMessageA(List(d), EVLOGM_GETSEL, field, 0)); }

void Answer(HWND d, LRESULT r) { SetWindowLongPtrA(d, DWLP_MSGRESULT, r); }

void TakeList(HWND d, PlateRecord* rec) {
  EventMedia& m = rec->media;
  void* list = rec->hub ? RECORDHUBGetEventLogHandle(rec->hub) : nullptr;
  if (list) MARKLEDGERSetInfo(static_cast<HMARKLEDGER>(list), MLINFO_TIME_MODE, 0, rec->s.pageTimeMode);
  SendMessageA(List(d), EVLOGM_ATTACH, reinterpret_cast<WPARAM>(list), reinterpret_cast<LPARAM>(d));
  m.list = list;
}

EventPanelFacts Facts(HWND d, PlateRecord* rec) {
  const EventMedia& m = rec->media;
  EventPanelFacts f{};
  f.cursorKnown = m.cursor >= 0;
  f.selectedType = Selected(d, ANFIELD_TYPE);
  f.eventFileState = rec->hub ? static_cast<int16_t>(Hub(rec, RHINFO_EVENT_FILE_STATE)) : 0;
  f.openMode = rec->openMode;
  f.readOnly = rec->hub && Hub(rec, RHINFO_READ_ONLY) != 0;
  f.reader = rec->s.reader != 0;
  f.media = rec->s.avControl != 0;
  f.soundRemembered = m.code == kEventSound;
  f.soundSize = m.soundSize;
  f.volume = rec->s.voiceLevel;
  f.imageAvailable = m.imageAvailable != 0;
  f.avWindowOpen = m.avWindow && IsWindow(m.avWindow);
  return f;
}

void Show(HWND d, int id, bool on) {
  if (HWND c = GetDlgItem(d, id)) ShowWindow(c, on ? SW_SHOWNA : SW_HIDE);
}
void Enable(HWND d, int id, bool on) {
  if (HWND c = GetDlgItem(d, id)) EnableWindow(c, on);
}

void ShowVolume(HWND d, PlateRecord* rec) {
  char t[16];
  std::snprintf(t, sizeof t, "%i%%", static_cast<int>(rec->s.voiceLevel));
  SetDlgItemTextA(d, IDC_EVENTLOG_VOLUME, t);
}

void UpdateButtons(HWND d, PlateRecord* rec) {
  const EventPanelView v = EventPanelState(Facts(d, rec));
  Enable(d, IDC_EVENTLOG_INSERT, v.insert);
  Enable(d, IDC_EVENTLOG_DELETE, v.erase);
  Enable(d, IDC_EVENTLOG_CHANGE, v.change);
  for (int id : {IDC_EVENTLOG_AUDIO, IDC_EVENTLOG_LENGTH, IDC_EVENTLOG_VOLUME, IDC_EVENTLOG_VOLUMEBAR}) Show(d, id, v.showMedia);
  Show(d, IDC_EVENTLOG_VIDEO, v.showVideo);
  if (!v.showMedia) return;
  Enable(d, IDC_EVENTLOG_AUDIO, v.audio);
  HWND bar = GetDlgItem(d, IDC_EVENTLOG_VOLUMEBAR);
  EnableWindow(bar, v.volumeBar);
  SetDlgItemTextA(d, IDC_EVENTLOG_LENGTH, v.length);
  SetDlgItemTextA(d, IDC_EVENTLOG_VOLUME, v.volumeText);
  if (v.volumeBar) {
    SetScrollRange(bar, SB_CTL, 0, kMaxVolume, FALSE);
    SetScrollPos(bar, SB_CTL, kMaxVolume - rec->s.voiceLevel, TRUE);
  }
  SendDlgItemMessageA(d, IDC_EVENTLOG_VIDEO, BM_SETCHECK, v.videoPressed ? 1 : 0, 0);
}

void Place(HWND d) {
  PanelState* p = State(d);
  if (!p) return;
  RECT cr;
  GetClientRect(d, &cr);
  const EventPanelBoxes b = EventPanelPlace(cr.right, cr.bottom, p->buttonWidth, p->buttonHeight, p->rec->s.avControl != 0);
  const struct {
    int id;
    PanelBox box;
  } rows[] = {
      {IDC_EVENTLOG_LIST, b.list},        {IDC_EVENTLOG_INSERT, b.insert}, {IDC_EVENTLOG_CHANGE, b.change},
      {IDC_EVENTLOG_DELETE, b.erase},     {IDC_EVENTLOG_HELP, b.help},     {IDC_EVENTLOG_VIDEO, b.video},
      {IDC_EVENTLOG_AUDIO, b.audio},      {IDC_EVENTLOG_LENGTH, b.length}, {IDC_EVENTLOG_VOLUME, b.volume},
      {IDC_EVENTLOG_VOLUMEBAR, b.bar},
  };
  for (const auto& r : rows)
    if (HWND c = GetDlgItem(d, r.id)) MoveWindow(c, r.box.x, r.box.y, r.box.w, r.box.h, TRUE);
}

// The rows of the page that starts at point p are selected; the cursor and the row choice go.
void SelectPage(HWND d, PlateRecord* rec, int32_t p) {
  if (rec->openMode != 0 && rec->hub) {
    const int64_t rate = Hub(rec, RHINFO_SAMPLE_RATE), page = Hub(rec, RHINFO_PAGE_SECONDS);
    const int64_t last = p + rate * page - 1;
    SendMessageA(List(d), EVLOGM_SELECTTIME, static_cast<WPARAM>(p),
                 static_cast<LPARAM>(last > INT32_MAX ? INT32_MAX : last));
  }
  rec->media.cursor = -1;
  rec->media.rowChosen = false;
  UpdateButtons(d, rec);
}

// After an edit: the rows again, the selection and the cursor kept.
void Rebuild(HWND d, PlateRecord* rec) {
  SendMessageA(List(d), EVLOGM_REFRESH, 0, 0);
  UpdateButtons(d, rec);
}

void Refresh(HWND d, PlateRecord* rec) {
  SendMessageA(List(d), EVLOGM_REFRESH, 0, 0);
  SelectPage(d, rec, rec->hub ? Hub(rec, RHINFO_POSITION_POINT) : 0);
}

// The sound file of the remembered event: its size when it is long enough, else 0 and false.
bool ProbeSound(PlateRecord* rec) {
  EventMedia& m = rec->media;
  plat::File f;
  if (!EventMediaFile(rec->dataFile, m.seconds, "WAV", m.soundPath, sizeof m.soundPath) ||
      !f.Open(m.soundPath, plat::OpenMode::Read)) {
    m.code = m.points = m.seconds = 0;
    return false;
  }
  const int64_t size = f.Size();
  if (size < kMinSoundFileSize) {
    m.code = m.points = m.seconds = 0;
    m.soundSize = 0;
    return false;
  }
  m.soundSize = size;
  return true;
}

void RememberMedia(PlateRecord* rec, int32_t code, int32_t points, int32_t seconds) {
  EventMedia& m = rec->media;
  if (code != kEventPicture && code != kEventSound) {
    m.code = m.points = m.seconds = 0;
    return;
  }
  m.code = code;
  m.points = points;
  m.seconds = seconds;
  if (code == kEventPicture) EventMediaFile(rec->dataFile, seconds, "JPG", m.picturePath, sizeof m.picturePath);
  else ProbeSound(rec);
}

void MovePage(HWND main, PlateRecord* rec, int32_t seconds, int32_t points) {
  const EventJump kind = EventJumpKind(plat::KeyState(VK_SHIFT) < 0, plat::KeyState(VK_CONTROL) < 0);
  const int32_t to = EventJumpSeconds(kind, seconds, points, Hub(rec, RHINFO_SAMPLE_RATE), Hub(rec, RHINFO_PAGE_SECONDS),
                                      Hub(rec, RHINFO_EPOCH_OFFSET));
  if (to < 0) return;
  if (RECORDHUBJumpTimeControl(rec->hub, to)) PlatePageRefresh(main, rec);
  PluginBroadcastPosition(main, to, nullptr);
}

void RowChosen(HWND d, PlateRecord* rec) {
  const int32_t type = Selected(d, ANFIELD_TYPE);
  if (type == 0 || !rec->hub) return;
  const int32_t code = Selected(d, ANFIELD_CODE), points = Selected(d, ANFIELD_TIME);
  const int32_t seconds = Selected(d, ANFIELD_SECONDS);
  if (rec->s.avControl) RememberMedia(rec, code, points, seconds);
  // Set before the page moves: the page build's refresh clears it again.
  rec->media.rowChosen = true;
  MovePage(State(d)->main, rec, seconds, points);
  UpdateButtons(d, rec);
}

void Command(HWND d, PlateRecord* rec, int id, int code) {
  HWND main = State(d)->main;
  EventMedia& m = rec->media;
  switch (id) {
    case IDC_EVENTLOG_LIST:
      if (code == EVLOGN_SELECTED) RowChosen(d, rec);
      return;
    case IDC_EVENTLOG_INSERT:
      if (m.cursor >= 0 && rec->hub) RECORDHUBAddManualEvent(rec->hub, 0, m.cursor + Hub(rec, RHINFO_POSITION_POINT));
      Rebuild(d, rec);
      return;
    case IDC_EVENTLOG_DELETE:
    case IDC_EVENTLOG_CHANGE: {
      const int32_t n = Selected(d, ANFIELD_NUMBER);
      if (n > 0 && rec->hub) {
        if (id == IDC_EVENTLOG_DELETE) RECORDHUBDeleteManualEvent(rec->hub, n - 1);
        else RECORDHUBChangeManualEvent(rec->hub, 0, n - 1);
      }
      Rebuild(d, rec);
      return;
    }
    case IDC_EVENTLOG_AUDIO:
      if (code != BN_CLICKED || m.code != kEventSound) return;
      if (m.waveDevices <= 0) {
        // No wave-out device (as under Wine): said once on the status line, nothing retried.
        StatusShowString(main, 2, IDS_NOSOUNDDEVICE_JP, IDS_NOSOUNDDEVICE_EG);
        return;
      }
      if (EventMediaFile(rec->dataFile, m.seconds, "WAV", m.soundPath, sizeof m.soundPath) &&
          SoundLoadWave(main, rec, m.soundPath))
        SoundPlay(main, rec);
      else
        StatusShowString(main, 2, IDS_NOSOUNDFILE_JP, IDS_NOSOUNDFILE_EG);
      return;
    case IDC_EVENTLOG_VIDEO:
      if (code != BN_CLICKED) return;
      AVWindowToggle(main, rec);
      UpdateButtons(d, rec);
      return;
    case IDC_EVENTLOG_HELP:
      if (code == BN_CLICKED) HelpOpen(main, kHelpTopic);
      return;
  }
}

void Volume(HWND d, PlateRecord* rec, int code, int thumb) {
  HWND bar = GetDlgItem(d, IDC_EVENTLOG_VOLUMEBAR);
  if (code == SB_THUMBTRACK) {
    SetScrollPos(bar, SB_CTL, thumb, TRUE);
    return;
  }
  if (code > SB_THUMBPOSITION) return;
  const int32_t v = VolumeAfterScroll(rec->s.voiceLevel, code, thumb);
  rec->s.voiceLevel = v;
  SetScrollPos(bar, SB_CTL, kMaxVolume - v, TRUE);
  ShowVolume(d, rec);
}

void Start(HWND d, PanelState* p) {
  PlateRecord* rec = p->rec;
  rec->media.rowChosen = false;
  RECT b{};
  GetWindowRect(GetDlgItem(d, IDC_EVENTLOG_INSERT), &b);
  p->buttonWidth = b.right - b.left;
  p->buttonHeight = b.bottom - b.top;
  rec->media.list = nullptr;
  TakeList(d, rec);
  const int f = rec->s.fontSize >= 0 && rec->s.fontSize < kFontSizes ? rec->s.fontSize : 1;
  SendMessageA(List(d), WM_SETFONT, reinterpret_cast<WPARAM>(rec->minchoFonts[f]), TRUE);
  for (int id : {IDC_EVENTLOG_VIDEO, IDC_EVENTLOG_AUDIO}) {
    SendDlgItemMessageA(d, id, CBTN_SETFACECOLOR, CBTN_CS_NORMAL, kFace);
    SendDlgItemMessageA(d, id, CBTN_SETFACECOLOR, CBTN_CS_PRESSED, kPressed);
  }
  Place(d);
  UpdateButtons(d, rec);
}

INT_PTR PanelMessage(HWND d, PanelState& p, UINT msg, WPARAM wp, LPARAM lp) {
  PlateRecord* rec = p.rec;
  switch (msg) {
    case WM_SIZE: Place(d); return TRUE;
    case WM_VSCROLL:
      if (reinterpret_cast<HWND>(lp) == GetDlgItem(d, IDC_EVENTLOG_VOLUMEBAR))
        Volume(d, rec, LOWORD(wp), static_cast<int16_t>(HIWORD(wp)));
      return TRUE;
    case EVPM_REFRESH: Refresh(d, rec); Answer(d, 0); return TRUE;
    case EVPM_LISTCHANGED:
      SendMessageA(List(d), EVLOGM_REFRESH, 0, 0);
      TakeList(d, rec);
      UpdateButtons(d, rec);
      Answer(d, 0);
      return TRUE;
    case EVPM_SELECTPAGE:
      if (!rec->media.rowChosen) SelectPage(d, rec, static_cast<int32_t>(lp));
      Answer(d, 0);
      return TRUE;
    case EVPM_CURSOR:
      rec->media.cursor = static_cast<int32_t>(wp);
      UpdateButtons(d, rec);
      Answer(d, 0);
      return TRUE;
    default: return FALSE;
  }
}

// The panel owns its state: taken at init, freed by the skeleton at WM_NCDESTROY. The main
// window destroys the panel; the close box is the dialog manager's.
const winskel::DialogClass<PanelState> kEventLogPanel{
    .init = [](HWND d, PanelState& p) { Start(d, &p); },
    .command = [](HWND d, PanelState& p, int id, int code) -> INT_PTR {
      Command(d, p.rec, id, code);
      return TRUE;
    },
    .close = winskel::LeaveCloseToDialogManager<PanelState>,
    .message = PanelMessage,
    .free = winskel::DeleteDialogState<PanelState>,
};

INT_PTR CALLBACK EventLogDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::DialogDispatch(kEventLogPanel, d, msg, wp, lp);
}

}  // namespace

HWND EventLogPanelCreate(HWND main, PlateRecord* rec, const char* templateName) {
  auto* p = new (std::nothrow) PanelState{main, rec, 1, 1};
  if (!p) return nullptr;
  HWND d = CreateDialogParamA(TheViewer().instance, templateName, main, EventLogDlgProc, reinterpret_cast<LPARAM>(p));
  if (!d) delete p;  // the dialog never saw its state
  return d;
}

}  // namespace somnara
