// AUTOANALYCHSETUP: the procedure dispatches; chpanelstate.h decides the lists, the enabling and
// the monitor requests of an input panel change.
#include "plugins/airscan/panels/chpanel.h"

#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "brainwatch.h"
#include "paneutil.h"
#include "platform/filedialog.h"
#include "platform/mbcs.h"
#include "platform/seams.h"
#include "platform/winskel/dialogskel.h"
#include "plugins/airscan/window/airscan.h"
#include "plugins/airscan/panels/chpanelstate.h"
#include "plugins/airscan/events/eventpanel.h"
#include "plugins/airscan/window/resphelp.h"
#include "plugins/airscan/events/scoresetpanel.h"
#include "plugins/airscan/trends/trendgridwin.h"
#include "resources/airscan/setup_res.h"
#include "widgetry.h"

using namespace plugbase;

namespace airscan_plug {

namespace {

constexpr char kSavedJP[] = "呼吸解析結果を保存しました。";
constexpr char kSavedEG[] = "The respiration analysis results were saved.";
constexpr char kReadOnlyJP[] = "書き込み禁止データ";
constexpr char kReadOnlyEG[] = "Write-protected data";

// The template's client height, the panel's content: kept beside the state in a property.
constexpr char kContentProp[] = "AirscanPanelContent";

// A missing property reads as 0, which makes the scroll range 0, so a WM_SIZE that comes before
// Init or after WM_DESTROY does not scroll.
int Content(HWND d) { return static_cast<int>(reinterpret_cast<INT_PTR>(GetPropA(d, kContentProp))); }

void Show(HWND d, int id, bool on) { ShowWindow(GetDlgItem(d, id), on ? SW_SHOW : SW_HIDE); }
void Enable(HWND d, int id, bool on) { EnableWindow(GetDlgItem(d, id), on ? TRUE : FALSE); }

// Rebuilds the list from the record's present channels, then looks the role's label up among the
// fresh items. The typed text goes in after the selection, so that selecting cannot overwrite it.
void FillRoleList(HWND d, const RespAnalyInfo& r, const RoleList& l) {
  const std::vector<std::string> items = RoleListItems(r, l.types);
  const char* label = r.engine.roleLabel[l.role];
  winskel::ComboReset(d, l.id);
  for (const std::string& s : items) winskel::ComboAdd(d, l.id, s.c_str());
  const int sel = RoleListSelection(items, label);
  winskel::ComboSelect(d, l.id, sel);
  // A label that no channel has stays in the box as typed.
  if (sel < 0) SetDlgItemTextA(d, l.id, label);
}

// The record holds an entry's value, not its place: the Pes entry has value 4 but index 3, hence
// the lookup. A value without an entry, such as 4 with the Pes analysis off, gives -1 and leaves
// nothing selected.
void FillEntries(HWND d, int id, const std::vector<PanelEntry>& entries, uint16_t value) {
  winskel::ComboReset(d, id);
  for (const PanelEntry& e : entries) winskel::ComboAdd(d, id, e.text);
  winskel::ComboSelect(d, id, PanelEntryIndex(entries, value));
}

// Brings every control in line with the record. Init calls it once and RVW_REFRESH again after
// each outside change, so it may only read the controls' state from the record, never the other
// way round.
void Refresh(HWND d, Plugin& p) {
  RespAnalyInfo& r = p.info;
  const PanelEnabling e = ChannelPanelEnabling(r);
  Show(d, IDC_PANEL_CHSETUP, e.chSetupShown);
  Show(d, IDC_PANEL_SCORESET, e.scoreShown);
  Show(d, IDC_PANEL_COMPARE, e.scoreShown);
  if (e.scoreShown) {
    char caption[8];
    // Score sets count from 0 in the record and from 1 on the button: set 0 shows as "1".
    std::snprintf(caption, sizeof caption, "%i", r.scoreSet + 1);
    SetDlgItemTextA(d, IDC_PANEL_SCORESET, caption);
    Enable(d, IDC_PANEL_SCORESET, e.scoreEnabled);
    Enable(d, IDC_PANEL_COMPARE, e.scoreEnabled);
  }
  char* flow = r.engine.roleLabel[airscan::ROLE_FLOW];
  // The cut goes through a zero-filled buffer, since source and target are the same field, and the
  // full-size copy back also clears what stood behind the new end. It runs before the lists are
  // filled, so the flow box already shows and looks up the shortened label. kLabelSize has to stay
  // above kFlowLabelChars.
  char cut[kLabelSize] = {};
  plat::CopyText932(cut, kFlowLabelChars + 1, flow);
  std::memcpy(flow, cut, kLabelSize);
  for (const RoleList& l : PanelRoleLists()) FillRoleList(d, r, l), Enable(d, l.id, e.roles);
  const bool pes = r.pesEnabled != 0;
  FillEntries(d, IDC_PANEL_INPUT, InputPanelEntries(pes), r.inputPanelSelect);
  FillEntries(d, IDC_PANEL_LOG, LogSelectEntries(pes), r.logKind);
  winskel::BoxSet(d, IDC_PANEL_INDEX, r.showIndex != 0);
  winskel::BoxSet(d, IDC_PANEL_PLMTREND, r.showPLMsTrend != 0);
  Enable(d, IDC_PANEL_TRENDSETUP, e.trendSetup);
  // The import button depends on two conditions: it takes input under the same rule as the trend
  // set-up, while the event setting alone decides at the end whether it is shown.
  Enable(d, IDC_PANEL_IMPORT, e.trendSetup);
  for (int id : {IDC_PANEL_INDEX, IDC_PANEL_INPUT, IDC_PANEL_LOG}) Enable(d, id, e.roles);
  SetDlgItemTextA(d, IDC_PANEL_READONLY, r.language ? kReadOnlyJP : kReadOnlyEG);
  Show(d, IDC_PANEL_READONLY, e.readOnlyShown);
  Show(d, IDC_PANEL_IMPORT, e.eventImportShown);
}

// The current score set into its result files, as the plug-in's own save; true when something
// was to be saved.
bool SaveResults(Plugin& p) {
  if (p.info.readOnly || !p.Resp()) return false;
  // Sent, not posted: the window has handled the request before the caller goes on. An answer of 0
  // counts as success.
  return SendMessageA(p.w, OPTM_SAVERESULT, 0, 0) == 0;
}

void SavedStatus(Plugin& p) {
  RespAnalyInfo& r = p.info;
  if (r.recordState < 2) return;
  // The notification carries only its code, so the text must be in the record before it is sent.
  plat::CopyText932(r.statusText, sizeof r.statusText, r.language ? kSavedJP : kSavedEG);
  NotifyHostSendW12(p.w, OPTN_STATUSTEXT);
}

// The "Index" and PLM trend switches change the division of the window but not its size, so no
// WM_SIZE follows and the layout has to be called with the present client size.
void Relayout(Plugin& p) {
  RECT rc;
  GetClientRect(p.w, &rc);
  RespAnalyLayout(p, rc.right, rc.bottom);
}

// Turns the chosen index into an entry value and carries out the plan for it. Picking the current
// entry again ends at the first check, without a save, a wait or a request to the monitor.
void InputPanelChanged(HWND d, Plugin& p) {
  RespAnalyInfo& r = p.info;
  const std::vector<PanelEntry> entries = InputPanelEntries(r.pesEnabled != 0);
  const int32_t sel = winskel::ComboSelection(d, IDC_PANEL_INPUT);
  if (sel < 0 || size_t(sel) >= entries.size() || entries[size_t(sel)].value == r.inputPanelSelect) return;
  SaveResults(p);
  SavedStatus(p);
  // The plan already writes the new selection and panel flags into the record, so from here on
  // both requests have to be posted or the record and the monitor disagree.
  const InputPanelPlan plan = PlanInputPanelChange(r, entries[size_t(sel)].value);
  if (plan.hide) NotifyHostPostW12(p.w, plan.hide);
  // The monitor closes the old panel before the new one is asked for.
  Sleep(100);
  if (plan.show) NotifyHostPostW12(p.w, plan.show);
  if (HWND m = p.Monitor()) {
    // The area menu is 0 for "OFF" and 1 for any other panel. It is set before the wave view is
    // configured, and the page refresh is posted last so that it follows both.
    SendMessageA(m, BWM_SETPROPERTY, MAKEWPARAM(BWP_AREAMENU, 0), plan.areaMenu);
    RespAnalyConfigWaveView(p);
    NotifyHostPostW12(p.w, OPTN_REFRESHPAGE);
  }
}

void LogChanged(HWND d, Plugin& p) {
  RespAnalyInfo& r = p.info;
  const std::vector<PanelEntry> entries = LogSelectEntries(r.pesEnabled != 0);
  const int32_t sel = winskel::ComboSelection(d, IDC_PANEL_LOG);
  if (sel < 0 || size_t(sel) >= entries.size()) return;
  // The choice is kept in the record even when no log window exists. An open log gets the kind
  // first, then the cursor, and redraws only after both.
  r.logKind = entries[size_t(sel)].value;
  if (HWND log = p.Child(ID_LOG)) {
    SendMessageA(log, RVW_SETKIND, r.logKind, 0);
    SendMessageA(log, RVW_SETCURSOR, 0, r.currentPoint);
    SendMessageA(log, RVW_REFRESH, 0, 0);
  }
}

// Serves both ways a label can change. While CBN_SELCHANGE is handled the edit field still holds
// the old text, so the new label is read from the list; on losing the focus the field itself is
// read, which also catches typed labels.
void RoleChanged(HWND d, Plugin& p, const RoleList& l, int code) {
  char text[kLabelSize + 8] = {};
  if (code == CBN_SELCHANGE) {
    const int32_t sel = winskel::ComboSelection(d, l.id);
    HWND box = GetDlgItem(d, l.id);
    // CB_GETLBTEXT takes no buffer size, so the length is checked first; an item as long as the
    // buffer is refused too, because its terminator would not fit.
    if (sel < 0 || SendMessageA(box, CB_GETLBTEXTLEN, WPARAM(sel), 0) >= LRESULT(sizeof text)) return;
    SendMessageA(box, CB_GETLBTEXT, WPARAM(sel), reinterpret_cast<LPARAM>(text));
  } else {
    GetDlgItemTextA(d, l.id, text, sizeof text);
  }
  // Every loss of focus arrives here, edited or not. Stopping on an unchanged label keeps merely
  // tabbing through the boxes from matching the roles again.
  if (!StoreRoleLabel(p.info.engine.roleLabel[l.role], text)) return;
  // MatchRoles also sets the monitor's channel display up again and refreshes this panel.
  p.run.MatchRoles();
}

void TrendSetup(HWND d, Plugin& p) {
  RespAnalyInfo& r = p.info;
  if (RespGraphSetupDialog(d, &r) != 1) return;
  // The trend buffer is dropped and the new conditions are pushed before the trend window is told
  // to refresh, so it does not redraw from the old buffer.
  BRKITDeleteTrendBuffer(p.Resp());
  RespAnalyPushConditions(p, false);
  if (HWND t = static_cast<HWND>(r.trendWindow)) SendMessageA(t, RVW_REFRESH, 0, 0);
}

// "Event Score Import..": the file choice, its format and the apply.
void ScoreImport(HWND d, Plugin& p) { RespScoreLoadImport(d, p); }

// Does nothing while Shift is held down. After a choice the caption is updated at once, while the
// refresh is posted and so runs only after this click has been handled.
void ScoreSet(HWND d, Plugin& p) {
  if (plat::KeyState(VK_SHIFT) < 0) return;
  if (RespScoreSelectDialog(d, p) != 1) return;
  char caption[8];
  std::snprintf(caption, sizeof caption, "%i", p.info.scoreSet + 1);
  SetDlgItemTextA(d, IDC_PANEL_SCORESET, caption);
  PostMessageA(p.w, WM_COMMAND, MAKEWPARAM(ID_REFRESH, 0), 0);
}

INT_PTR Command(HWND d, Plugin& p, int id, int code) {
  RespAnalyInfo& r = p.info;
  // The role lists share one path and are found by table, so a list added to the table needs no
  // case below. Their other notifications are swallowed with TRUE.
  if (const RoleList* l = RoleListOf(PanelRoleLists(), id)) {
    if (code == CBN_SELCHANGE || code == CBN_KILLFOCUS) RoleChanged(d, p, *l, code);
    return TRUE;
  }
  switch (id) {
    case IDC_PANEL_CHSETUP:
      if (code != STN_CLICKED || !p.Resp()) break;
      SaveResults(p);
      if (r.recordState >= 2) MessageBeep(0), SavedStatus(p);
      break;
    case IDC_PANEL_HELP: RespAnalyShowHelp(d, p.info, 0); break;
    case IDC_PANEL_INPUT:
      if (code == CBN_SELCHANGE) InputPanelChanged(d, p);
      break;
    case IDC_PANEL_LOG:
      if (code == CBN_SELCHANGE) LogChanged(d, p);
      break;
    case IDC_PANEL_INDEX:
      // The notification code is not checked: the record takes the box's present state, so a
      // repeated notification does no harm.
      r.showIndex = winskel::BoxChecked(d, id) ? 1 : 0;
      Relayout(p);
      break;
    case IDC_PANEL_PLMTREND:
      r.showPLMsTrend = winskel::BoxChecked(d, id) ? 1 : 0;
      Relayout(p);
      break;
    case IDC_PANEL_TRENDSETUP: TrendSetup(d, p); break;
    case IDC_PANEL_IMPORT: ScoreImport(d, p); break;
    case IDC_PANEL_SCORESET:
      if (code == BN_CLICKED) ScoreSet(d, p);
      break;
    case IDC_PANEL_COMPARE:
      // The comparison follows the save, so that the result files hold the current set unless the
      // data is read-only.
      SaveResults(p);
      RespScoreCompareDialog(d, p);
      break;
    default: return FALSE;
  }
  return TRUE;
}

// ---- the panel's own scrolling ---------------------------------------------------------------

void ScrollTo(HWND d, int pos) {
  SCROLLINFO si{};
  si.cbSize = sizeof si, si.fMask = SIF_POS;
  GetScrollInfo(d, SB_VERT, &si);
  if (pos == si.nPos) return;
  ScrollWindowEx(d, 0, si.nPos - pos, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
  si.fMask = SIF_POS, si.nPos = pos;
  SetScrollInfo(d, SB_VERT, &si, TRUE);
}

void Resized(HWND d) {
  RECT rc;
  GetClientRect(d, &rc);
  const int content = Content(d), range = PanelScrollRange(content, rc.bottom);
  SCROLLINFO si{};
  si.cbSize = sizeof si, si.fMask = SIF_POS;
  GetScrollInfo(d, SB_VERT, &si);
  // The position is brought into the new range before the bar gets it. SetScrollInfo would
  // otherwise correct the position by itself and leave the controls shifted. With content 380
  // scrolled to 184, a client height of 300 gives range 80, and the controls move down by 104.
  ScrollTo(d, std::clamp(static_cast<int>(si.nPos), 0, range));
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
  si.nMin = 0;
  // Windows lets the position run to nMax - nPage + 1, hence content - 1: for content 380 and
  // client 196 that is 379 - 196 + 1 = 184, the same as PanelScrollRange.
  si.nMax = range ? content - 1 : 0;
  si.nPage = range ? UINT(std::max<LONG>(rc.bottom, 1)) : 0;
  SetScrollInfo(d, SB_VERT, &si, TRUE);
  ShowScrollBar(d, SB_VERT, range > 0);
}

// The thumb comes from nTrackPos, since WM_VSCROLL carries only 16 bits of it. A line is 12
// pixels, and a page is the client height less one line, so that a strip stays visible: 184 for a
// height of 196.
void Scrolled(HWND d, int code) {
  RECT rc;
  GetClientRect(d, &rc);
  SCROLLINFO si{};
  si.cbSize = sizeof si, si.fMask = SIF_ALL;
  GetScrollInfo(d, SB_VERT, &si);
  const int range = PanelScrollRange(Content(d), rc.bottom);
  ScrollTo(d, PanelScrollStep(code, si.nTrackPos, si.nPos, range, 12, std::max<int>(rc.bottom - 12, 12)));
}

// A control that takes the focus out of sight is scrolled into it.
void Reveal(HWND d, HWND focus) {
  if (!focus || GetParent(focus) != d) return;
  RECT c, rc;
  GetWindowRect(focus, &c);
  MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&c), 2);
  GetClientRect(d, &rc);
  SCROLLINFO si{};
  si.cbSize = sizeof si, si.fMask = SIF_POS;
  GetScrollInfo(d, SB_VERT, &si);
  const int range = PanelScrollRange(Content(d), rc.bottom);
  // The control's rectangle is in scrolled client coordinates, so adding nPos gives its place in
  // the content; 2 pixels of margin remain. At position 100 a top of -8 leads to 90. A control
  // taller than the slot is aligned by its top when that is out of sight.
  if (c.top < 0) ScrollTo(d, std::clamp(static_cast<int>(si.nPos + c.top - 2), 0, range));
  else if (c.bottom > rc.bottom) ScrollTo(d, std::clamp(static_cast<int>(si.nPos + c.bottom - rc.bottom + 2), 0, range));
}

void Init(HWND d, Plugin& p) {
  RECT rc;
  GetClientRect(d, &rc);
  // The height must be taken now, while the dialog still has its template size; after the first
  // resize it can no longer be read from the window.
  SetPropA(d, kContentProp, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(rc.bottom)));
  SendDlgItemMessageA(d, IDC_PANEL_READONLY, WM_SETFONT, WPARAM(PaneUtilSharedFont(PANEFONT_HANDLE, 13)), 0);
  SendDlgItemMessageA(d, IDC_PANEL_READONLY, CST_SETTEXTCOLOR, 0, RGB(255, 0, 0));
  SendDlgItemMessageA(d, IDC_PANEL_SCORESET, CBTN_SETFACECOLOR, 0, RGB(160, 200, 240));
  SendDlgItemMessageA(d, IDC_PANEL_SCORESET, CBTN_SETFACECOLOR, 1, RGB(255, 255, 0));
  // This limits typing only. A label picked from the list can be longer and is cut by
  // StoreRoleLabel.
  for (const RoleList& l : PanelRoleLists()) SendDlgItemMessageA(d, l.id, CB_LIMITTEXT, kTypedLabelChars, 0);
  Refresh(d, p);
  PaneUtilPlaceDialogOver(d, GetParent(d));
}

INT_PTR Message(HWND d, Plugin& p, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case RVW_REFRESH: Refresh(d, p); return TRUE;
    case WM_SIZE: Resized(d); return TRUE;
    case WM_VSCROLL: Scrolled(d, LOWORD(wp)); return TRUE;
    // Each wheel message moves one line, whatever the size of its delta.
    case WM_MOUSEWHEEL: Scrolled(d, GET_WHEEL_DELTA_WPARAM(wp) > 0 ? SB_LINEUP : SB_LINEDOWN); return TRUE;
    case WM_NEXTDLGCTL: return FALSE;
    case WM_DESTROY: RemovePropA(d, kContentProp); return FALSE;
    default: break;
  }
  (void)lp;
  return FALSE;
}

const winskel::DialogClass<Plugin> kPanel{.init = Init,
                                         .command = Command,
                                         .close = winskel::LeaveCloseToDialogManager<Plugin>,
                                         .message = Message};

// The message is dispatched first and its answer is returned unchanged; revealing the control is
// an addition. For these notifications lp is the control's window.
INT_PTR CALLBACK PanelProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  const INT_PTR answer = winskel::DialogDispatch(kPanel, d, msg, wp, lp);
  // Every focus change inside the panel (Tab, a click, a mnemonic) keeps the focused control in view.
  if (msg == WM_COMMAND && (HIWORD(wp) == EN_SETFOCUS || HIWORD(wp) == CBN_SETFOCUS || HIWORD(wp) == BN_SETFOCUS))
    Reveal(d, reinterpret_cast<HWND>(lp));
  return answer;
}

}  // namespace

// The dialog receives the address of p, not a copy, so the plug-in must outlive the panel.
HWND CreateChannelPanel(Plugin& p) {
  // One template: its captions are the same in both languages; the one Japanese note is set by
  // the refresh in the language of the moment (the viewer tells it after the panel is made).
  HWND panel = CreateDialogParamA(Module(), "AUTOANALYCHSETUP", p.w, PanelProc, reinterpret_cast<LPARAM>(&p));
  // CreateDialogParam takes no child id, so it is set afterwards; a search by ID_CHPANEL cannot
  // rely on finding the panel while Init is still running.
  if (panel) SetWindowLongPtrA(panel, GWLP_ID, ID_CHPANEL);
  return panel;
}

}  // namespace airscan_plug
