// AUTOANALYCHSETUP: the stager's channel panel, a child dialog along the right edge of the
// plug-in window. It keeps nothing of its own: each refresh rebuilds its lists and buttons from
// the plug-in window's instance record (chpanel.h), and each command acts on that record.
#include <windows.h>
#include <commdlg.h>

#include <algorithm>
#include <cstring>

#include "paneutil.h"
#include "platform/filedialog.h"
#include "plugins/stagewise/window/dialoglibs.h"
#include "platform/mbcs.h"
#include "platform/seams.h"
#include "plugins/stagewise/engine/epochfiles.h"
#include "plugin.h"
#include "plugins/stagewise/window/chpanel.h"
#include "plugins/stagewise/window/importdialog.h"
#include "plugins/stagewise/window/protocol.h"
#include "plugins/stagewise/window/stagehelp.h"
#include "plugins/stagewise/window/stagerwin.h"
#include "plugins/stagewise/window/stagewindow.h"
#include "plugins/stagewise/views/viewswin.h"
#include "platform/winskel/dialogskel.h"
#include "resources/stagewise/stagewise_res.h"
#include "sleepchart.h"
#include "widgetry.h"

namespace stagewise {

namespace {

HINSTANCE g_panelModule;

constexpr int kDataCopyRequest = 650, kDataCopyPlain = 652, kDataCopyShift = 653;

bool ShiftHeld() { return plat::KeyState(VK_SHIFT) < 0; }
HWND Stager(HWND d) { return GetParent(d); }

void Show(HWND d, int id, bool on) {
  if (HWND c = GetDlgItem(d, id)) ShowWindow(c, on ? SW_SHOWNA : SW_HIDE);
}
void Enable(HWND d, int id, bool on) {
  if (HWND c = GetDlgItem(d, id)) EnableWindow(c, on);
}
bool Shown(HWND d, int id) {
  HWND c = GetDlgItem(d, id);
  return c && (GetWindowLongA(c, GWL_STYLE) & WS_VISIBLE);
}

// ---- the panel's own scroll ------------------------------------------------------------------
// The controls' column stands taller than the slot beside the graphs: a scroll bar along the
// panel's right edge moves every other control under the fixed view; the wheel and a control
// that takes the focus move it too. The position lives in the scroll bar.

constexpr int kPanelScrollBarId = 2330;

HWND ScrollBarOf(HWND d) { return GetDlgItem(d, kPanelScrollBarId); }

// A list row of the template (18 dialog units) in pixels: one line of the scroll.
int32_t ScrollLine(HWND d) {
  RECT r{0, 0, 0, 18};
  MapDialogRect(d, &r);
  return std::max<int32_t>(r.bottom, 1);
}

int32_t ScrollPos(HWND d) {
  HWND bar = ScrollBarOf(d);
  return bar ? GetScrollPos(bar, SB_CTL) : 0;
}

// A control's rows in content coordinates.
RECT ContentRect(HWND d, HWND c) {
  RECT r;
  GetWindowRect(c, &r);
  MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
  const int32_t pos = ScrollPos(d);
  r.top += pos, r.bottom += pos;
  return r;
}

PanelScroll ScrollState(HWND d) {
  RECT cr;
  GetClientRect(d, &cr);
  int32_t content = 0;
  for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (c != ScrollBarOf(d) && (GetWindowLongA(c, GWL_STYLE) & WS_VISIBLE))
      content = std::max<int32_t>(content, ContentRect(d, c).bottom);
  return PanelScroll{content > 0 ? content + ScrollLine(d) / 4 : 0, cr.bottom, ScrollPos(d)};
}

// Moves every control but the bar to show content row pos at the top.
void ScrollTo(HWND d, int32_t pos) {
  HWND bar = ScrollBarOf(d);
  const PanelScroll s = ScrollState(d);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, std::max(s.content - 1, 0),
                UINT(std::max(s.view, 0)), pos, 0};
  const int32_t delta = s.pos - pos;
  if (bar) SetScrollInfo(bar, SB_CTL, &si, TRUE);
  if (delta == 0) return;
  for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (c == bar) continue;
    RECT r;
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
    SetWindowPos(c, nullptr, r.left, r.top + delta, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(d, nullptr, TRUE);
}

// The bar along the right edge, and the range and position after a change of size or of the
// shown controls.
void UpdateScroll(HWND d) {
  RECT cr;
  GetClientRect(d, &cr);
  const int cx = GetSystemMetrics(SM_CXVSCROLL);
  if (HWND bar = ScrollBarOf(d)) SetWindowPos(bar, HWND_TOP, cr.right - cx, 0, cx, cr.bottom, SWP_NOACTIVATE);
  const PanelScroll s = ScrollState(d);
  ScrollTo(d, PanelScrollAfter(s, kScrollThumbPosition, s.pos, ScrollLine(d)));
}

// A control that took the focus (a Tab, a click, the dialog manager) is brought into view.
void ShowFocused(HWND d, HWND c) {
  if (!c || GetParent(c) != d) return;
  const RECT r = ContentRect(d, c);
  ScrollTo(d, PanelScrollToShow(ScrollState(d), r.top, r.bottom));
}

void Refresh(HWND d, AUTOSTAGEINFO& info) {
  const PanelState s = ChannelPanelState(info, info.scoreImportSw != 0, Shown(d, IDC_PANEL_COPY), Shown(d, IDC_PANEL_EVENTS));
  Show(d, IDC_PANEL_READONLY, s.readOnlyShown);
  Show(d, IDC_PANEL_IMPORT, s.importShown);
  Show(d, IDC_PANEL_EXPORT, s.exportShown);
  Show(d, IDC_PANEL_COPY, s.copyShown);
  Show(d, IDC_PANEL_EVENTS, s.eventsShown);
  for (int32_t slot = 0; slot < kPanelLists; ++slot) {
    const int id = kPanelListIds[slot];
    const ChannelList l = PanelChannelList(info, slot);
    winskel::ComboReset(d, id);
    for (const std::string& e : l.entries) winskel::ComboAdd(d, id, e.c_str());
    winskel::ComboSelect(d, id, l.selection);
    Enable(d, id, s.listsEnabled);
  }
  for (int id : {IDC_PANEL_DETECTION, IDC_PANEL_JUDGESETUP, IDC_PANEL_TREND, IDC_PANEL_COPY, IDC_PANEL_EVENTS})
    Enable(d, id, s.listsEnabled);
  Enable(d, IDC_PANEL_IMPORT, s.importEnabled);
  Enable(d, IDC_PANEL_EXPORT, s.exportEnabled);
  UpdateScroll(d);  // a button shown or hidden changes the column's height
}

int NumberedDialog(HWND d, const AUTOSTAGEINFO& info, int japanese) {
  return PaneUtilNumberedDialog(d, g_panelModule, info.language == 0 ? japanese + IDD_ENGLISH_OFFSET : japanese);
}

// The stage events of the whole night are written (or, with Shift, cleared) epoch by epoch by
// the plug-in window's timer; the panel only asks and starts it.
void SetStageEvents(HWND d, AUTOSTAGEINFO& info) {
  info.eventEpoch = 0;
  info.eventEpochs = info.hypnogram ? NSLEEPCHARTGetInfo(reinterpret_cast<HHYPINFO>(info.hypnogram), HYPINFO_EPOCHCOUNT, 0) : 0;
  if (ShiftHeld()) {
    if (NumberedDialog(d, info, IDD_EVENTS_CLEAR_JP) == IDOK) info.eventMode = 1;
  } else {
    if (NumberedDialog(d, info, IDD_EVENTS_WRITE_JP) == IDOK) info.eventMode = 2;
  }
  AutoStageUpdateButtons(Stager(d));
  SetTimer(Stager(d), kEventTimer, 10, nullptr);
}

// The save dialog of the epoch parameter file, started from the last path; on OK the file is
// written with commas. True when it was written.
bool EpochParamSaveDialog(HWND owner, AUTOSTAGEINFO& info) {
  static plat::FileDialogRecord record(".\\", "CSV");
  plat::InitOpenFileNameDefaults(record, owner, 0);
  static const char kFilter[] = "CSV File(*.CSV)|*.CSV|All Files(*.*)|*.*|";
  std::memcpy(record.filter, kFilter, sizeof kFilter);
  for (char& c : record.filter)
    if (c == '|') c = 0;
  plat::CopyText932(record.title, sizeof record.title, "Epoch Parameter Text File Select");
  const char* last = info.EpochCSVFile;
  const size_t n = plat::BoundedLength932(last, kPathSize);
  DWORD flags = OFN_OVERWRITEPROMPT | OFN_SHAREAWARE;
  record.initialFolder[0] = record.file[0] = 0;
  if (n >= 7) {
    plat::CopyText932(record.file, sizeof record.file, last);
    plat::CopyText932(record.initialFolder, sizeof record.initialFolder, last);
    if (char* cut = std::strrchr(record.initialFolder, '\\')) cut[1] = 0;
    flags |= OFN_PATHMUSTEXIST;
  }
  record.ofn.hwndOwner = owner;
  record.ofn.Flags = flags;
  if (!StagerSaveFileDialog(&record.ofn)) return false;
  plat::CopyText932(info.EpochCSVFile, kPathSize, record.file);
  return WriteEpochParamCSV(info, 0, info.EpochCSVFile) == 1;
}

void ExportEpochParams(HWND d, AUTOSTAGEINFO& info) {
  if (!EpochParamSaveDialog(Stager(d), info)) return;
  const int n = LoadStringA(g_panelModule, info.language == 0 ? IDS_EPOCH_PARAMS_SAVED + IDS_ENGLISH_OFFSET : IDS_EPOCH_PARAMS_SAVED,
                            info.status, kStatusSize);
  if (n <= 0) info.status[0] = 0;
  plugbase::NotifyHostSendW12(Stager(d), OPTN_STATUSTEXT);
}

void DataCopy(HWND d, const AUTOSTAGEINFO& info) {
  HWND s = Stager(d);
  plugbase::NotifyHostSendW12(s, kDataCopyRequest);
  if (!ShiftHeld()) plugbase::NotifyHostSendW12(s, kDataCopyPlain);
  else if (info.hostItem145 & 1) plugbase::NotifyHostSendW12(s, kDataCopyShift);
}

void InitPanel(HWND d, winskel::NoState&) {
  if (HWND notice = GetDlgItem(d, IDC_PANEL_READONLY)) {
    SendMessageA(notice, WM_SETFONT, static_cast<WPARAM>(PaneUtilSharedFont(PANEFONT_HANDLE, 13)), 0);
    SendMessageA(notice, CST_SETTEXTCOLOR, 0, RGB(255, 0, 0));
  }
  CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 0, 0, d,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPanelScrollBarId)), nullptr, nullptr);
}

// The focus notifications name the control by its id (the panel's controls have ids of their own).
INT_PTR PanelCommand(HWND d, winskel::NoState&, int id, int code) {
  StageInfoLock info = HoldRecord(Stager(d));
  if (!info) return FALSE;
  if (code == BN_SETFOCUS || (code == CBN_SETFOCUS && PanelListSlot(id) >= 0)) {
    ShowFocused(d, GetDlgItem(d, id));
    return TRUE;
  }
  const int32_t slot = PanelListSlot(id);
  if (slot >= 0) {
    if (code != CBN_SELCHANGE) return FALSE;
    char text[kLabelSize] = {};
    const LRESULT n = SendDlgItemMessageA(d, id, CB_GETCURSEL, 0, 0);
    if (n < 0 || SendDlgItemMessageA(d, id, CB_GETLBTEXTLEN, n, 0) >= kLabelSize) return TRUE;
    SendDlgItemMessageA(d, id, CB_GETLBTEXT, n, reinterpret_cast<LPARAM>(text));
    if (PanelChooseChannel(*info, slot, text)) NotifyParent(d, kPanelChannelsChanged);
    return TRUE;
  }
  if (code != BN_CLICKED) return FALSE;
  switch (id) {
    case IDC_PANEL_HELP: ShowStageHelp(Stager(d), d, *info, 0); return TRUE;
    case IDC_PANEL_DETECTION: PostMessageA(Stager(d), WM_COMMAND, kDetectionSetupCommand, 0); return TRUE;
    case IDC_PANEL_TREND: GraphSetupDialog(Stager(d), &*info); return TRUE;
    case IDC_PANEL_COPY: DataCopy(d, *info); return TRUE;
    case IDC_PANEL_EVENTS: SetStageEvents(d, *info); return TRUE;
    case IDC_PANEL_EXPORT: ExportEpochParams(d, *info); return TRUE;
    case IDC_PANEL_IMPORT:
      // The imported pre-stages become the stages through Determinate.
      if (StageScoreImportRun(g_panelModule, Stager(d), *info) > 0) {
        AutoStageUpdateButtons(Stager(d));
        plugbase::NotifyHostPostW12(Stager(d), OPTN_INFOCHANGED);
        PostMessageA(Stager(d), WM_COMMAND, kDeterminateId, 0);
      }
      return TRUE;
  }
  return FALSE;
}

INT_PTR PanelMessage(HWND d, winskel::NoState&, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_SIZE: UpdateScroll(d); return TRUE;
    case WM_VSCROLL:
      ScrollTo(d, PanelScrollAfter(ScrollState(d), LOWORD(wp), static_cast<int16_t>(HIWORD(wp)), ScrollLine(d)));
      return TRUE;
    case WM_MOUSEWHEEL:
      ScrollTo(d, PanelScrollWheel(ScrollState(d), GET_WHEEL_DELTA_WPARAM(wp), ScrollLine(d)));
      return TRUE;
    case kPanelRefresh: {
      StageInfoLock info = HoldRecord(Stager(d));
      if (info) Refresh(d, *info);
      return TRUE;
    }
  }
  return FALSE;
}

// The panel is its window's child: the window destroys it, WM_CLOSE goes on to the dialog manager.
const winskel::DialogClass<winskel::NoState> kPanel{.init = InitPanel,
                                                    .command = PanelCommand,
                                                    .close = winskel::LeaveCloseToDialogManager<winskel::NoState>,
                                                    .message = PanelMessage};

INT_PTR CALLBACK ChannelPanelDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::DialogDispatch(kPanel, d, msg, wp, lp);
}

}  // namespace

HWND CreateChannelPanel(HINSTANCE module, HWND stager, int16_t language) {
  g_panelModule = module;
  HWND d = CreateDialogParamA(module, language == 0 ? "AUTOANALYCHSETUP_EG" : "AUTOANALYCHSETUP_JP", stager,
                              ChannelPanelDlgProc, 0);
  if (!d) return nullptr;
  SetWindowLongPtrA(d, GWLP_ID, kChannelPanelId);
  // Wider by the scroll bar, so that the template's controls keep their width beside it.
  RECT r;
  GetWindowRect(d, &r);
  SetWindowPos(d, nullptr, 0, 0, r.right - r.left + GetSystemMetrics(SM_CXVSCROLL), r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return d;
}

}  // namespace stagewise
