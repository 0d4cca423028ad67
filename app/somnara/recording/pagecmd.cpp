// The main window's page, epoch and recording commands, its paging timers and the scroll bar,
// and the notifications of the monitor and the montage table.
#include <windows.h>

#include <cstdio>

#include "app/somnara/recording/channels.h"
#include "app/somnara/commands.h"
#include "app/somnara/mainwindow/layout.h"
#include "app/somnara/link/linkglue.h"
#include "app/somnara/recording/notices.h"
#include "app/somnara/mainwindow/panels.h"
#include "app/somnara/pluginhost/plugin_broadcast.h"
#include "app/somnara/recording/recording.h"
#include "brainwatch.h"
#include "markledger.h"
#include "resources/somnara/somnara_res.h"
#include "widgetry.h"

namespace somnara {

namespace {

// Value items of the plug-in protocol.
constexpr int kOptiMag1 = 152, kOptiMag2 = 153, kOptiEpochOffset = 22, kOptiRecStart = 16;

// Gives the paging functions their way to the window, its timers, the plug-ins and the linked
// applications. Handlers make one on the stack for a single command, timer tick or notice. It
// borrows the window and the record and owns neither, so it must not outlive them.
class PlateHost : public PageHost {
 public:
  PlateHost(HWND w, PlateRecord* rec) : w_(w), rec_(rec) {}
  int32_t Refresh() override { return PlatePageRefresh(w_, rec_); }
  void BroadcastPosition(int32_t seconds) override { PluginBroadcastPosition(w_, seconds, except_); }
  void RunEnded(int32_t code) override { PluginBroadcastRunEnded(w_, code); }
  void TellLinks(int32_t seconds) override { PlateTellLinksPage(w_, rec_, seconds); }
  void StartTimer(uint32_t id, uint32_t ms) override { SetTimer(w_, id, ms, nullptr); }
  void StopTimer(uint32_t id) override { KillTimer(w_, id); }
  uint32_t TickCount() override { return GetTickCount(); }
  void SetButton(int id, int pressed) override {
    if (HWND b = GetDlgItem(w_, id)) SendMessageA(b, BMB_SETSTATE, static_cast<WPARAM>(pressed), 1);
  }
  // Posted, not sent, so the command runs from the message loop after the current handler has
  // returned.
  void PostCommand(int id) override { PostMessageA(w_, WM_COMMAND, static_cast<WPARAM>(id), 0); }
  HWND except_ = nullptr;

 private:
  HWND w_;
  PlateRecord* rec_;
};

// Copies the hub and the paging settings into the record's PageControl before it is used, so a
// change to rec->s takes effect at the next call. The result refers to rec->page itself, which
// lets the run state last from one message to the next. Code that holds the reference keeps the
// copied values even if the settings change meanwhile.
PageControl& Pc(PlateRecord* rec) {
  PageControl& pc = rec->page;
  pc.hub = rec->hub;
  pc.intervalTime = rec->s.intervalTime;
  pc.pageRequestTime = rec->s.pageRequestTime;
  pc.linkApl = rec->s.linkAplSw != 0;
  return pc;
}

HWND Monitor(HWND w) { return GetDlgItem(w, kMonitorId); }
// The property goes in the low word and the index in the high word of wParam, the same packing
// MonSet uses.
int64_t MonGet(HWND w, int property, int index = 0) {
  return static_cast<int64_t>(SendMessageA(Monitor(w), BWM_GETPROPERTY, MAKEWPARAM(property, index), 0));
}
void MonSet(HWND w, int property, int index, LPARAM value) {
  SendMessageA(Monitor(w), BWM_SETPROPERTY, MAKEWPARAM(property, index), value);
}

// SetTimer with an id already running on the window restarts it, so several changes in quick
// succession lead to one request, pageRequestTime milliseconds after the last of them.
void StartPageRequest(HWND w, PlateRecord* rec) {
  SetTimer(w, kPageRequestTimer, static_cast<UINT>(rec->s.pageRequestTime), nullptr);
}

// GetKeyState sets the high bit while the key is down, which makes the SHORT negative.
bool Shift() { return GetKeyState(VK_SHIFT) < 0; }

void MontageButton(HWND w, PlateRecord* rec, int mode) {
  rec->montageMode = static_cast<int16_t>(mode);
  // Mode 0 uses a mask with the lowest 21 bits set, mode 1 and any other mode the masks from the
  // settings. The hub gets the mask before the channels are updated and the page is reloaded, so
  // both work with the new choice.
  const int32_t mask = mode == 0 ? 0x1FFFFF : mode == 1 ? rec->s.montShowA : rec->s.montShowB;
  RECORDHUBChangeSignalShowChannel(rec->hub, mask);
  PlateUpdateChannels(w, rec);
  if (RECORDHUBPageControl(rec->hub, RHPAGE_RELOAD)) StartPageRequest(w, rec);
  PlateShowHeader(w, rec);
  // The stored handle may belong to a panel that has since been destroyed, hence the IsWindow
  // test.
  if (rec->sidePanelWindow && IsWindow(rec->sidePanelWindow)) SendMessageA(rec->sidePanelWindow, WM_USER + 101, 0, 0);
}

// Sets the epoch offset to the current position, or clears it to 0. The position in samples is
// divided by the sample rate: 90000 at 200 per second gives 450 seconds. The clock sent to the
// plug-ins matches the choice: that of the position when setting, that of the recording's start
// when clearing. Both are read before the hub's offset changes.
void EpochOffset(HWND w, PlateRecord* rec, bool set) {
  HRECORDHUB hub = rec->hub;
  const int32_t rate = RECORDHUBGetInfo(hub, RHINFO_SAMPLE_RATE, 0);
  int32_t offset = 0, clock[3];
  if (set) {
    offset = rate > 0 ? RECORDHUBGetInfo(hub, RHINFO_POSITION_POINT, 0) / rate : 0;
    for (int i = 0; i < 3; ++i) clock[i] = RECORDHUBGetInfo(hub, RHINFO_POSITION_CLOCK, i);
  } else {
    for (int i = 0; i < 3; ++i) clock[i] = RECORDHUBGetInfo(hub, RHINFO_START_TIME, 3 + i);
  }
  RECORDHUBSetInfo(hub, RHINFO_EPOCH_OFFSET, 0, offset);
  rec->epochOffset = offset;
  if (set) PluginBroadcastValue(w, kOptiEpochOffset, 0, offset, nullptr);
  // The clock takes indexes 3 to 5, the same places that hour, minute and second have in the hub's
  // start time.
  for (int i = 0; i < 3; ++i) PluginBroadcastValue(w, kOptiRecStart, 3 + i, clock[i], nullptr);
  if (!set) PluginBroadcastValue(w, kOptiEpochOffset, 0, 0, nullptr);
  PluginBroadcastRefresh(w, 0);
  PlateHost host(w, rec);
  PageJumpEpoch(Pc(rec), host, true, 0);
}

void FunctionKeyDo(HWND w, PlateRecord* rec, int key) {
  // The range test must come before rec->s.fn is indexed with key.
  if (!rec->s.fnKeyEnable || key < 0 || key >= kFunctionKeys) return;
  const KeyAction a = FunctionKeyAction(rec->s.fn[key], Shift());
  switch (a.act) {
    case KeyAct::CursorMode: {
      const int64_t mode = MonGet(w, BWP_CURSORMODE);
      // The key works as a switch: if its mode is already active, the cursor mode goes back to 0.
      SendMessageA(Monitor(w), BWM_SETCURSORMODE, mode != a.value ? a.value : 0, 0);
      break;
    }
    case KeyAct::FixScale:
      MonSet(w, BWP_SHOWFIXSCALE, 0, MonGet(w, BWP_SHOWFIXSCALE) ? 0 : 1);
      SendMessageA(Monitor(w), BWM_SETCURSORMODE, static_cast<WPARAM>(MonGet(w, BWP_CURSORMODE)), 0);
      break;
    // A value of 0 stands for a span of one epoch.
    case KeyAct::Span: PageSetSpan(w, rec, a.value ? a.value : rec->epochLength); break;
    case KeyAct::Montage: {
      // Steps through 0, 1, 2 and back to 0. The mode is added to IDC_MONTAGE_TOTAL to form the
      // command, so the three montage ids must stay consecutive and in this order.
      const int mode = rec->montageMode + 1 > 2 ? 0 : rec->montageMode + 1;
      PostMessageA(w, WM_COMMAND, IDC_MONTAGE_TOTAL + mode, 0);
      break;
    }
    case KeyAct::MontageTotalUnless:
      if (rec->montageMode != 0) PostMessageA(w, WM_COMMAND, IDC_MONTAGE_TOTAL, 0);
      break;
    case KeyAct::MontagePick:
      // Pressing the key of the montage already shown returns to the total one.
      PostMessageA(w, WM_COMMAND, rec->montageMode == a.value ? IDC_MONTAGE_TOTAL : IDC_MONTAGE_TOTAL + a.value, 0);
      break;
    case KeyAct::Toggle: PluginBroadcastDisplayToggle(w, a.value); break;
    case KeyAct::Command: PostMessageA(w, WM_COMMAND, static_cast<WPARAM>(a.value), 0); break;
    case KeyAct::ManualEvent:
      // Uses the cursor position stored by the last CursorMove notice, not a fresh question to the
      // monitor.
      if (rec->view.openMode) RECORDHUBAddManualEvent(rec->hub, a.value, rec->view.pageStart + rec->view.cursorPos);
      break;
    case KeyAct::PluginKey: PluginBroadcastKey(w, 2, key + 1); break;
  }
}

// Applies the row picked in the page length box. The selection indexes the table from PageTimeRows
// directly, so the box must list its rows in the same order. The new length goes to the record,
// the view and the hub, which have to agree, and the wave buffer is made again before the reload
// that fills it.
void PageLengthChosen(HWND w, PlateRecord* rec) {
  if (!rec->view.openMode || !rec->pageCombo) return;
  const int sel = static_cast<int>(SendMessageA(rec->pageCombo, CB_GETCURSEL, 0, 0));
  const PageTimeRow* rows = nullptr;
  const size_t n = PageTimeRows(rec->s.layoutType, rec->fullView, &rows);
  // CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected; the row count depends on
  // layout and view, so it is tested as well.
  if (sel < 0 || static_cast<size_t>(sel) >= n) return;
  rec->pageLength = rows[sel].seconds;
  rec->view.pageSeconds = rec->pageLength;
  RECORDHUBSetInfo(rec->hub, RHINFO_PAGE_SECONDS, 0, rec->pageLength);
  RECORDHUBCreateWaveBuffer(rec->hub, rec->view.section, 1);
  // The monitor changes its span only after a successful reload, so it does not show the new span
  // over the old page.
  if (RECORDHUBPageControl(rec->hub, RHPAGE_RELOAD)) {
    SendMessageA(Monitor(w), BWM_SETPAGESPAN, 0, rec->pageLength);
    SendMessageA(Monitor(w), BWM_CLEARMARKS, 0, 0);
    SendMessageA(Monitor(w), BWM_REBUILD, 0, 0);
    StartPageRequest(w, rec);
  }
  PlateShowHeader(w, rec);
}

void MagnificationChosen(HWND w, PlateRecord* rec) {
  if (!rec->view.openMode || !rec->magCombo) return;
  const int sel = static_cast<int>(SendMessageA(rec->magCombo, CB_GETCURSEL, 0, 0));
  size_t n = 0;
  const MagEntry* mags = MagnificationTable(&n);
  if (sel < 0 || static_cast<size_t>(sel) >= n) return;
  // The magnification is kept as a fraction, and the two halves must change together. The monitor
  // and the plug-ins each receive them as separate values before the redraw.
  rec->s.mag1 = mags[sel].numerator;
  rec->s.mag2 = mags[sel].denominator;
  MonSet(w, BWP_MAG, 0, rec->s.mag1);
  MonSet(w, BWP_MAG, 1, rec->s.mag2);
  PluginBroadcastValue(w, kOptiMag1, 0, rec->s.mag1, nullptr);
  PluginBroadcastValue(w, kOptiMag2, 0, rec->s.mag2, nullptr);
  SendMessageA(Monitor(w), BWM_REDRAWBACK, 0, 0);
  PlatePageRefresh(w, rec);
}

void TimeModeNext(HWND w, PlateRecord* rec) {
  if (!rec->s.pageTimeModeSw) return;
  // Alternates between 0 and 1.
  rec->s.pageTimeMode = static_cast<int16_t>(rec->s.pageTimeMode + 1 > 1 ? 0 : rec->s.pageTimeMode + 1);
  PagePositionShow(w, rec);
  PluginBroadcastRequest(w, 171);
  // The event log handle can be null, in which case there is no list to tell.
  if (void* list = RECORDHUBGetEventLogHandle(rec->hub))
    MARKLEDGERSetInfo(static_cast<HMARKLEDGER>(list), MLINFO_TIME_MODE, 0, rec->s.pageTimeMode);
  if (rec->sidePanel == 2 && rec->sidePanelWindow) SendMessageA(rec->sidePanelWindow, WM_USER + 102, 0, 0);
}

void FilterToggle(HWND w, PlateRecord* rec) {
  if (!rec->view.openMode) return;
  // The hub's present state decides the direction, so the switch cannot drift from a copy held
  // elsewhere. The page is reloaded after the change.
  DigitalFilterSet(w, rec, RECORDHUBGetInfo(rec->hub, RHINFO_DIGITAL_FILTER, 0) ? 0 : 1);
  PlateHost host(w, rec);
  PageMove(Pc(rec), host, RHPAGE_RELOAD);
  if (rec->sidePanel == 1 && rec->sidePanelWindow) SendMessageA(rec->sidePanelWindow, CHTBLM_REDRAW, 0, 0);
}

}  // namespace

void PageStopTimers(HWND w, PlateRecord* rec) {
  PlateHost host(w, rec);
  PageRunStop(Pc(rec), host);
  // Set to idle regardless of the state PageRunStop leaves. The page request timer is started
  // separately by StartPageRequest and so is stopped by its own id; KillTimer on a timer that is
  // not running does no harm.
  rec->page.runState = kRunIdle;
  KillTimer(w, kPageRequestTimer);
}

void PageSetSpan(HWND w, PlateRecord* rec, int32_t seconds) {
  if (!rec->view.openMode || seconds <= 0) return;
  HRECORDHUB hub = rec->hub;
  const int32_t c = static_cast<int32_t>(MonGet(w, BWP_CURSORPOS));
  // Must be worked out before rec->pageLength is overwritten, because it needs the old span along
  // with the new one. It yields a new start in samples and a new cursor point.
  const SpanChange sc = SpanKeepingCursor(RECORDHUBGetInfo(hub, RHINFO_POSITION_POINT, 0), c, seconds, rec->pageLength);
  rec->pageLength = seconds;
  rec->view.pageSeconds = seconds;
  RECORDHUBSetInfo(hub, RHINFO_PAGE_SECONDS, 0, seconds);
  RECORDHUBCreateWaveBuffer(hub, rec->view.section, 1);
  const int32_t rate = RECORDHUBGetInfo(hub, RHINFO_SAMPLE_RATE, 0);
  // The hub jumps in whole seconds: a start of 9000 samples at 200 per second becomes 45, and a
  // remainder is dropped. With no rate or a failed jump the monitor keeps its old span, though the
  // record and the hub already hold the new length.
  if (rate > 0 && RECORDHUBJumpTimeControl(hub, sc.start / rate)) {
    SendMessageA(Monitor(w), BWM_SETPAGESPAN, 0, seconds);
    SendMessageA(Monitor(w), BWM_CLEARMARKS, 0, 0);
    SendMessageA(Monitor(w), BWM_SETCURSORPOINT, static_cast<WPARAM>(sc.cursor), 0);
    SendMessageA(Monitor(w), BWM_REBUILD, 0, 0);
    StartPageRequest(w, rec);
    PagePositionShow(w, rec);
  }
  PlateShowHeader(w, rec);
}

// Carries out one command from a control, a menu or a key, and returns true when the id is handled
// here, even if the command had nothing to do. sender is null when no control sent it; the paging
// steps then get 0 as their button.
bool RecordingCommand(HWND w, PlateRecord* rec, int id, int code, HWND sender) {
  PlateHost host(w, rec);
  PageControl& pc = Pc(rec);
  const int button = sender ? id : 0;
  // Buttons act on a click only (a right press or a double click is not a second command).
  const bool isButton = id == IDC_OPEN || id == IDC_CLOSE || id == IDC_FILTER || (id >= IDC_PREV && id <= IDC_FIRST) ||
                        (id >= IDC_MONTAGE_TOTAL && id <= IDC_MONTAGE_RESP);
  // The ranges rely on the numeric order of the ids, so a new id placed inside one falls under the
  // click test too. Other notices are swallowed as handled.
  if (sender && isButton && code != BN_CLICKED) return true;
  switch (id) {
    case IDC_OPEN: case CMD_OPEN: ViewOpenAndReport(w, rec, nullptr); return true;
    case IDC_CLOSE: case CMD_CLOSE: ViewCloseAndClear(w, rec); return true;
    case CMD_SAVERESULTS:
      if (ViewSaveResults(w, rec) == 0) StatusShowString(w, 1, 3, 11);
      else StatusShowString(w, 2, 4, 12);
      return true;
    case IDC_PREV: case CMD_PREV: case CMD_PAGEUP: PageStep(pc, host, false, Shift(), button); return true;
    case IDC_NEXT: case CMD_NEXT: case CMD_PAGEDOWN: PageStep(pc, host, true, Shift(), button); return true;
    case IDC_FIRST: PageFirst(pc, host, button); return true;
    case IDC_STOP: RunStopCommand(pc, host); return true;
    case IDC_RUN: RunStart(pc, host); return true;
    case CMD_NEXT_SECOND: PageMove(pc, host, RHPAGE_NEXT_SECOND); return true;
    case CMD_PREV_SECOND: PageMove(pc, host, RHPAGE_PREV_SECOND); return true;
    case CMD_HALF_NEXT: PageMove(pc, host, RHPAGE_HALF_NEXT); return true;
    case CMD_HALF_PREV: PageMove(pc, host, RHPAGE_HALF_PREV); return true;
    case CMD_ALIGN_EPOCH:
      // Passed along with the position broadcast that AlignToEpoch may cause. The host lives for
      // this command alone, so the value does not carry over to the next.
      host.except_ = sender;
      AlignToEpoch(pc, host);
      return true;
    case CMD_FAST_FORWARD: case CMD_FAST_BACKWARD: FastScroll(pc, host, id == CMD_FAST_FORWARD); return true;
    case CMD_SETSTART: case CMD_CLEARSTART:
      if (rec->view.openMode) EpochOffset(w, rec, id == CMD_SETSTART);
      return true;
    case CMD_BASELINE:
      SendMessageA(Monitor(w), BWM_BASELINE, 1, 0);
      PlatePageRefresh(w, rec);
      return true;
    case IDC_MONTAGE_TOTAL: case IDC_MONTAGE_EEG: case IDC_MONTAGE_RESP:
      MontageButton(w, rec, id - IDC_MONTAGE_TOTAL);
      return true;
    case IDC_FILTER: FilterToggle(w, rec); return true;
    case IDC_PAGECLOCK:
      if (code == CSTN_RELEASED) TimeModeNext(w, rec);
      return true;
    case IDC_PAGELENGTH: case IDC_MAGNIFY: {
      if (code == CSTN_CHANGED) {
        if (id == IDC_PAGELENGTH) PageLengthChosen(w, rec);
        else MagnificationChosen(w, rec);
      } else if (code == CSTN_RELEASED) {
        HWND combo = id == IDC_PAGELENGTH ? rec->pageCombo : rec->magCombo;
        void* proc = id == IDC_PAGELENGTH ? rec->pageComboProc : rec->magComboProc;
        if (combo) SelectCustomStaticCombo(combo, reinterpret_cast<WIDGETRYWNDPROC>(proc), 1);
      }
      return true;
    }
    case kMonitorId: MonitorOnNotify(w, rec, sender, code); return true;
    case IDC_SIDETABLE: MontageOnNotify(w, rec, sender, code); return true;
    default: break;
  }
  if (id >= CMD_DELAY0 && id <= CMD_DELAY50) {
    // The distance from CMD_DELAY0 is the index, so the seven ids must be consecutive: the fourth,
    // at distance 3, gives 10. A new interval reaches the page control at the next call of Pc.
    static const int32_t kDelays[] = {0, 2, 5, 10, 20, 40, 50};
    rec->s.intervalTime = kDelays[id - CMD_DELAY0];
    return true;
  }
  if (id >= CMD_FKEY_FIRST && id <= CMD_FKEY_LAST) {
    FunctionKeyDo(w, rec, id - CMD_FKEY_FIRST);
    return true;
  }
  return false;
}

// Passes a timer's tick to its paging function and returns false for an id that is not a paging
// timer. Both fast timers share one function, which is not told which of them fired.
bool RecordingTimer(HWND w, PlateRecord* rec, UINT_PTR id) {
  PlateHost host(w, rec);
  PageControl& pc = Pc(rec);
  switch (id) {
    case kRunTimer: RunTick(pc, host); return true;
    case kPageRequestTimer: PageRequestTick(pc, host); return true;
    case kFastForwardTimer: case kFastBackwardTimer: FastTick(pc, host); return true;
    default: return false;
  }
}

void RecordingScroll(HWND w, PlateRecord* rec, int code, int pos) {
  if (!rec->view.openMode) return;
  HWND bar = GetDlgItem(w, kScrollBarId);
  // While the thumb is dragged, just the epoch and clock texts follow it; no page is loaded until
  // another scroll code arrives. The position counts epochs: with 30-second epochs, 12 stands for
  // 360 seconds.
  if (code == SB_THUMBTRACK) {
    // Windows does not keep the thumb where it was dragged, so the position is set here.
    if (bar) SetScrollPos(bar, SB_CTL, pos, TRUE);
    int16_t t[3] = {};
    const int32_t epoch = RECORDHUBGetTimeToEpochEx(rec->hub, rec->s.pageTimeMode, pos * rec->epochLength, t);
    char text[32];
    std::snprintf(text, sizeof text, "%i", epoch);
    SetWindowTextA(GetDlgItem(w, IDC_EPOCH), text);
    PageClockText(rec->s.pageTimeMode, t[0], t[1], t[2], text, sizeof text);
    SetWindowTextA(GetDlgItem(w, IDC_PAGECLOCK), text);
    return;
  }
  PlateHost host(w, rec);
  ScrollBarMove(Pc(rec), host, code, pos);
}

// Answers the monitor's notices, which MonitorNoticeFor translates from codes into effects. Most
// details are not in the notice and are asked back from the monitor as properties. Notices that
// arrive with no recording open are dropped, since the cases below use the hub and the view.
void MonitorOnNotify(HWND w, PlateRecord* rec, HWND monitor, int code) {
  RecordingView& v = rec->view;
  if (!v.openMode) return;
  HRECORDHUB hub = rec->hub;
  PlateHost host(w, rec);
  PageControl& pc = Pc(rec);
  const MonitorNotice n = MonitorNoticeFor(code);
  switch (n.effect) {
    case MonitorEffect::Nothing: break;
    case MonitorEffect::ModeChanged:
      rec->cursorMode = static_cast<int32_t>(MonGet(w, BWP_CURSORMODE));
      CursorTimeShow(w, rec);
      break;
    case MonitorEffect::MagChanged:
      // The opposite way from MagnificationChosen: the monitor has already changed, and the
      // settings take over its values.
      rec->s.mag1 = static_cast<int32_t>(MonGet(w, BWP_MAG, 0));
      rec->s.mag2 = static_cast<int32_t>(MonGet(w, BWP_MAG, 1));
      StartPageRequest(w, rec);
      PlateShowHeader(w, rec);
      break;
    case MonitorEffect::Redraw: {
      const int32_t s = PlatePageRefresh(w, rec);
      // A negative result is not a position, so nothing is sent to the plug-ins.
      if (s >= 0) host.BroadcastPosition(s);
      break;
    }
    case MonitorEffect::SensChanged: {
      // The monitor's channel index is checked against the display channels before use.
      const int32_t ch = static_cast<int32_t>(MonGet(w, BWP_SELCHANNEL, 1));
      if (!v.ValidDisplay(ch)) break;
      const int32_t s = static_cast<int32_t>(MonGet(w, BWP_CHSENS, ch));
      // The view is indexed by display channel but the hub by its own numbering, hence HubChannel.
      // Both copies are updated before the channels are refreshed from them.
      v.Pattern()[ch].sensitivity = s;
      RECORDHUBSetChInfo(hub, RHCH_SENSITIVITY, v.HubChannel(ch), s);
      PlateUpdateChannels(w, rec);
      if (rec->sidePanelWindow && IsWindow(rec->sidePanelWindow)) SendMessageA(rec->sidePanelWindow, WM_USER + 101, 0, 0);
      break;
    }
    case MonitorEffect::ChannelsChanged: PlateUpdateChannels(w, rec); break;
    case MonitorEffect::PageRequest: StartPageRequest(w, rec); break;
    case MonitorEffect::CursorMove:
      // Kept in the view because the function key's manual event adds it to pageStart.
      v.cursorPos = static_cast<int32_t>(MonGet(w, BWP_CURSORPOS));
      PluginBroadcastCursorMove(w, v.cursorPos);
      CursorTimeShow(w, rec);
      break;
    case MonitorEffect::CursorSet: {
      const int32_t c = static_cast<int32_t>(MonGet(w, BWP_CURSORPOS));
      PluginBroadcastCursorSet(w, c);
      PlateTellLinksCursor(w, rec, c);
      if (rec->sidePanel == 2 && rec->sidePanelWindow && IsWindow(rec->sidePanelWindow))
        SendMessageA(rec->sidePanelWindow, WM_USER + 120, static_cast<WPARAM>(c), c);
      CursorTimeShow(w, rec);
      break;
    }
    case MonitorEffect::AreaSet: {
      // The selected channel at index 0 counts shown channels and needs translating, while index 1
      // is used directly as a display channel elsewhere in this function. A negative result means
      // no matching channel, and no area is sent.
      const int32_t d = ShownToDisplay(v, static_cast<int32_t>(MonGet(w, BWP_SELCHANNEL, 0)));
      if (d >= 0)
        PluginBroadcastArea(w, d, static_cast<int32_t>(MonGet(w, BWP_AREASTART)), static_cast<int32_t>(MonGet(w, BWP_AREAEND)));
      CursorTimeShow(w, rec);
      break;
    }
    case MonitorEffect::PanelMessage: PluginBroadcastPanel(w, n.value, monitor, v.pageStart); break;
    case MonitorEffect::AreaDelete: PluginBroadcastAreaDelete(w, n.value, monitor, v.pageStart); break;
    case MonitorEffect::WheelBack:
    case MonitorEffect::WheelForward: {
      const bool back = n.effect == MonitorEffect::WheelBack;
      const int32_t move = Shift() ? (back ? RHPAGE_HALF_PREV : RHPAGE_HALF_NEXT) : (back ? RHPAGE_PREV_SECOND : RHPAGE_NEXT_SECOND);
      // pc refers to the record's own PageControl, so the flag is saved and put back after the
      // move; otherwise later use of pc in this call would still see the links switched off.
      const bool links = pc.linkApl;
      pc.linkApl = false;  // the wheel tells the plug-ins, not the linked applications
      PageMove(pc, host, move);
      pc.linkApl = links;
      break;
    }
    case MonitorEffect::HideChannel: {
      const int32_t ch = static_cast<int32_t>(MonGet(w, BWP_SELCHANNEL, 1));
      if (!v.ValidDisplay(ch)) break;
      // Hidden in the hub first, so that the channel update that follows can take the new state
      // into account.
      RECORDHUBSetChInfo(hub, RHCH_SHOW, v.HubChannel(ch), 0);
      PlateUpdateChannels(w, rec);
      if (rec->sidePanelWindow && IsWindow(rec->sidePanelWindow)) SendMessageA(rec->sidePanelWindow, WM_USER + 101, 0, 0);
      break;
    }
    case MonitorEffect::ManualEvent:
      RECORDHUBAddManualEvent(hub, 0, v.pageStart + static_cast<int32_t>(MonGet(w, BWP_CURSORPOS)));
      break;
    case MonitorEffect::PostCommand: PostMessageA(w, WM_COMMAND, static_cast<WPARAM>(n.value), 0); break;
  }
}

// UpdateAndRequest passes both tests, and their order matters: the channels are updated before the
// request goes out to the plug-ins.
void MontageOnNotify(HWND w, PlateRecord* rec, HWND, int code) {
  const MontageNotice n = MontageNoticeFor(code);
  if (n.effect == MontageEffect::Update || n.effect == MontageEffect::UpdateAndRequest) PlateUpdateChannels(w, rec);
  if (n.effect == MontageEffect::UpdateAndRequest || n.effect == MontageEffect::Request) PluginBroadcastRequest(w, n.request);
}

}  // namespace somnara
