// The window's side of the run: the start dialog AUTOSTARTMSG, the calibration gate's message
// dialog, the calibration's result dialog PHYCALRESULT, the page timer, the status texts and the calls of the scoring record around a run.
#include <cstdio>
#include <iterator>

#include "libs/airscan_engine/calibration.h"
#include "libs/airscan_engine/roles.h"
#include "paneutil.h"
#include "platform/seams.h"
#include "plugins/airscan/window/airscan.h"
#include "resources/airscan/airscan_res.h"

using namespace plugbase;

namespace airscan_plug {

namespace {

// The dialog works on copies of the seven values: OK and Re-Analysis write them back.
struct StartChoices {
  RespAnalyInfo* r;
  bool reanalysis;
  uint16_t resp, arousal, legs, stage, sao2, cheyne;
  // Follows the list as the user selects, whereas the six boxes are read only when OK or
  // Re-Analysis is pressed.
  int32_t mag;
};

// The list's entries in tenths: OFF, 1.0 to 2.8 by 0.2, 3.0 to 4.5 by 0.5.
constexpr int32_t kMags[] = {0, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 35, 40, 45};

// Fills the controls from the StartChoices passed at creation and writes them to the conditions
// only on OK or Re-Analysis; Cancel and closing leave the record as it was. c is null until
// WM_INITDIALOG has stored the pointer.
INT_PTR CALLBACK StartProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  auto* c = reinterpret_cast<StartChoices*>(GetWindowLongPtrA(d, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      c = reinterpret_cast<StartChoices*>(lp);
      SetWindowLongPtrA(d, DWLP_USER, lp);
      const std::pair<int, uint16_t> boxes[] = {{IDC_RESPEVENT, c->resp},   {IDC_AROUSALEVENT, c->arousal},
                                                {IDC_LEGEVENT, c->legs},    {IDC_STAGECORRECT, c->stage},
                                                {IDC_SAO2CORRECT, c->sao2}, {IDC_CHEYNESTOKES, c->cheyne}};
      for (const auto& b : boxes) CheckDlgButton(d, b.first, b.second ? BST_CHECKED : BST_UNCHECKED);
      HWND list = GetDlgItem(d, IDC_MAXLIMITMAG);
      for (int32_t m : kMags) {
        char text[16];
        if (m == 0) std::snprintf(text, sizeof text, " OFF ");
        else std::snprintf(text, sizeof text, " %d.%d", m / 10, m % 10);
        // The entry carries its value in tenths as item data, so a selection needs neither its
        // text nor its position in kMags: 12 is shown as 1.2 and comes back as 12.
        const LRESULT at = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendMessageA(list, CB_SETITEMDATA, at, m);
        // A value that is not in kMags selects no entry; c->mag then keeps it, and OK writes it
        // back unchanged unless the user picks another.
        if (m == c->mag) SendMessageA(list, CB_SETCURSEL, at, 0);
      }
      EnableWindow(GetDlgItem(d, IDC_REANALYSIS), c->reanalysis);
      if (HWND owner = GetParent(d)) PaneUtilPlaceDialogOver(d, owner);
      return TRUE;
    }
    case WM_COMMAND: {
      if (!c) return FALSE;
      const int id = LOWORD(wp);
      if (id == IDC_MAXLIMITMAG && HIWORD(wp) == CBN_SELCHANGE) {
        const LRESULT at = SendDlgItemMessageA(d, IDC_MAXLIMITMAG, CB_GETCURSEL, 0, 0);
        // CB_GETCURSEL gives -1 when nothing is selected, and the old value stays.
        if (at >= 0) c->mag = int32_t(SendDlgItemMessageA(d, IDC_MAXLIMITMAG, CB_GETITEMDATA, at, 0));
        return TRUE;
      }
      if (id == IDOK || id == IDC_REANALYSIS) {
        auto box = [&](int b) { return uint16_t(IsDlgButtonChecked(d, b) == BST_CHECKED ? 1 : 0); };
        airscan::RespAutoCondition& k = c->r->engine.cond;
        k.respEventEnable = box(IDC_RESPEVENT), k.arousalEventEnable = box(IDC_AROUSALEVENT);
        k.legEventEnable = box(IDC_LEGEVENT), k.stageCorrectSw = box(IDC_STAGECORRECT);
        k.sao2CorrectSw = box(IDC_SAO2CORRECT), c->r->engine.cheyneStokes = box(IDC_CHEYNESTOKES);
        k.respMaxLimitMag = c->mag;
        EndDialog(d, id);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(d, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE: EndDialog(d, IDCANCEL); return TRUE;
    default: return FALSE;
  }
}

// The six levels of the calibration's result in the order of edits 1515 to 1520.
int32_t* CalLevel(airscan::RespEngineState& s, int k) {
  // The order must match the control ids, because both callers take k as the distance from
  // IDC_CALALPHA1; they stay within 0 to 5 and so use the pointer unchecked.
  int32_t* levels[] = {&s.alphaLevel1, &s.alphaLevel2, &s.emgLevel1, &s.emgLevel2, &s.legLevel1, &s.legLevel2};
  return k >= 0 && k < 6 ? levels[k] : nullptr;
}

void SetNumber(HWND d, int id, int32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%i", int(v));
  SetDlgItemTextA(d, id, text);
}

// Works on the engine state itself, not on copies: a level is stored as soon as its edit loses the
// focus, and Cancel does not bring the old one back.
INT_PTR CALLBACK CalResultProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = reinterpret_cast<airscan::RespEngineState*>(GetWindowLongPtrA(d, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      s = reinterpret_cast<airscan::RespEngineState*>(lp);
      SetWindowLongPtrA(d, DWLP_USER, lp);
      const int rows[3][3] = {{IDC_CALFLOWCOUNT, IDC_CALFLOWLEVEL, IDC_CALFLOWCV},
                              {IDC_CALCHESTCOUNT, IDC_CALCHESTLEVEL, IDC_CALCHESTCV},
                              {IDC_CALABDOMENCOUNT, IDC_CALABDOMENLEVEL, IDC_CALABDOMENCV}};
      for (int b = 0; b < 3; ++b) {
        if (!s->ChannelOf(airscan::ROLE_FLOW + b)) continue;  // the template's "No Channel" row
        const airscan::RespCalBlock& c = s->calBlock[b];
        // A count below three on one channel withdraws the whole respiration calibration, whatever
        // the other channels gave, so opening the dialog can change respCalDone.
        if (c.count < 3) {
          SetDlgItemTextA(d, rows[b][0], "No Detect");
          s->respCalDone = 0;
          continue;
        }
        SetNumber(d, rows[b][0], c.count);
        SetNumber(d, rows[b][1], c.level);
        char cv[32];
        // The ratio of sd to level, with 0.00 for a zero level instead of a division by it: sd 12
        // and level 80 show 0.15.
        std::snprintf(cv, sizeof cv, "%2.2f", c.level ? double(c.sd) / double(c.level) : 0.0);
        SetDlgItemTextA(d, rows[b][2], cv);
      }
      for (int k = 0; k < 6; ++k) SetNumber(d, IDC_CALALPHA1 + k, *CalLevel(*s, k));
      // Must follow the rows above, which may have just cleared respCalDone.
      if (!s->respCalDone || !s->legCalDone) {
        ShowWindow(GetDlgItem(d, IDC_CALNOTE), SW_SHOW);
        MessageBeep(0);
      }
      if (HWND owner = GetParent(d)) PaneUtilPlaceDialogOver(d, owner);
      return TRUE;
    }
    case WM_COMMAND: {
      if (!s) return FALSE;
      const int id = LOWORD(wp);
      if (id >= IDC_CALALPHA1 && id < IDC_CALALPHA1 + 6 && HIWORD(wp) == EN_KILLFOCUS) {
        int32_t* level = CalLevel(*s, id - IDC_CALALPHA1);
        char text[32] = {};
        GetDlgItemTextA(d, id, text, sizeof text);
        const airscan::LevelEdit e = airscan::PhysCalLevelEdit(text, *level);
        // A refused text only adds the beep; e.value is stored and shown in both cases, so the
        // edit does not keep a text that differs from the level in use.
        if (!e.accepted) MessageBeep(0);
        *level = e.value;
        SetNumber(d, id, *level);
        return TRUE;
      }
      if (id == IDOK) {
        EndDialog(d, 1);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(d, 2);
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE: EndDialog(d, 2); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

void RespCalResultDialog(Plugin& p) {
  // An edit that still has the focus gives its text up when the dialog ends (EN_KILLFOCUS).
  DialogBoxParamA(Module(), "PHYCALRESULT", p.w, CalResultProc, reinterpret_cast<LPARAM>(&p.info.engine));
}

// IDOK and IDC_REANALYSIS come back through EndDialog; every other answer, also the failure values
// of DialogBoxParamA, becomes START_CANCEL, so a dialog that could not be shown counts as
// cancelled.
int WindowRun::StartDialog() {
  RespAnalyInfo& r = p_.info;
  const airscan::RespAutoCondition& k = r.engine.cond;
  StartChoices c{&r, p_.control && p_.control->HasRecords(), k.respEventEnable, k.arousalEventEnable,
                 k.legEventEnable, k.stageCorrectSw, k.sao2CorrectSw, r.engine.cheyneStokes, k.respMaxLimitMag};
  const INT_PTR answer = DialogBoxParamA(Module(), "AUTOSTARTMSG", p_.w, StartProc, reinterpret_cast<LPARAM>(&c));
  return answer == IDOK ? START_OK : answer == IDC_REANALYSIS ? START_REANALYSIS : START_CANCEL;
}

void WindowRun::CalibrationMissing() { PaneUtilNumberedDialog(p_.w, Module(), IDD_NOCALIBRATION); }
void WindowRun::Beep() { MessageBeep(0); }
void WindowRun::Send(int request) { NotifyHostSendW12(p_.w, request); }
void WindowRun::Post(int request) { NotifyHostPostW12(p_.w, request); }
// 100 ms, delivered to the window as WM_TIMER because no callback is given. The timer repeats
// until KillPageTimer ends it under the same id.
bool WindowRun::SetPageTimer() { return SetTimer(p_.w, kPageTimer, 100, nullptr) != 0; }
void WindowRun::KillPageTimer() { KillTimer(p_.w, kPageTimer); }
uint32_t WindowRun::Tick() { return plat::TickCount(); }

void WindowRun::SetDurations() {
  const airscan::RespAutoCondition& k = p_.info.engine.cond;
  BRKITSetInfo(p_.Resp(), RESPINFO_APNEATIME, 0, k.apneaDuration);
  BRKITSetInfo(p_.Resp(), RESPINFO_HYPOTIME, 0, k.hypopneaDuration);
  BRKITSetInfo(p_.Resp(), RESPINFO_AROUSALTIME, 0, k.arousalMinDur);
}

// Each family is cleared on its own, so the results of one that was not chosen stay in the record.
void WindowRun::ClearFamilies(bool respiration, bool arousal, bool legs) {
  if (respiration) BRKITClearRespData(p_.Resp());
  if (arousal) BRKITClearArousalData(p_.Resp());
  if (legs) BRKITClearPLMsData(p_.Resp());
}

void WindowRun::PushConditions() { RespAnalyPushConditions(p_, false); }

void WindowRun::MatchRoles() {
  airscan::RespEngineApplyCondition(p_.info.engine, p_.Ports());
  RespAnalyConfigWaveView(p_);
  RefreshChannelPanel(p_);
}

bool WindowRun::MakeTrendBuffer() { return BRKITCreateTrendBuffer(p_.Resp(), p_.info.totalSeconds) > 0; }
void WindowRun::Refresh(int targets) { RefreshTargets(p_, targets); }
void WindowRun::RefreshPanel() {
  RespAnalyRefresh(p_, 0);
  RespAnalyRecalcReport(p_);
}
void WindowRun::RecalcReport() { RespAnalyRecalcReport(p_); }
void WindowRun::UpdateButtons() { RespAnalyUpdateButtons(p_); }
// SendMessageA returns after the window has handled the message, so the save has run when the
// caller goes on.
void WindowRun::SaveResults() { SendMessageA(p_.w, OPTM_SAVERESULT, 0, 0); }

void WindowRun::Status(int text, uint32_t seconds) {
  RespAnalyInfo& r = p_.info;
  char format[kStatusSize] = {};
  // The English texts lie IDS_ENGLISH above the others; a text that cannot be loaded leaves the
  // zeroed buffer and so an empty status.
  LoadStringA(Module(), static_cast<UINT>(r.language ? text : IDS_ENGLISH + text), format, sizeof format);
  // The ended text is itself the format and receives one int, so it needs a matching conversion in
  // both languages. The other texts go through "%s", where a percent sign stays plain.
  if (text == TEXT_ENDED) std::snprintf(r.statusText, sizeof r.statusText, format, int(seconds));
  else std::snprintf(r.statusText, sizeof r.statusText, "%s", format);
  NotifyHostSendW12(p_.w, OPTN_STATUSTEXT);
}

}  // namespace airscan_plug
