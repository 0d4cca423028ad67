// AUTOANALYSETUP and REPORTANALYSETUP over their working copies.
#include "plugins/airscan/panels/conddialogs.h"

#include <string>
#include <vector>

#include "brainwatch.h"
#include "paneutil.h"
#include "platform/winskel/dialogskel.h"
#include "plugins/airscan/window/airscan.h"
#include "plugins/airscan/panels/chpanelstate.h"
#include "plugins/airscan/panels/condlists.h"
#include "plugins/airscan/window/resphelp.h"
#include "resources/airscan/setup_res.h"

using namespace plugbase;

namespace airscan_plug {

namespace {

constexpr int kSetupHelpContext = 10024;

// RespAnalyRunSetup keeps this on its stack while the modal dialog runs, and Init and Command work
// on it by reference. Edits stay in values and labels; p->info is written by IDOK alone, so Cancel
// has nothing to undo.
struct SetupState {
  Plugin* p;
  bool reportOnly;
  CondWorkingCopy values;
  SetupLabels labels;
};

// Refills one editable drop-down. A label that matches no item, such as a name typed earlier,
// selects nothing, so it is put into the edit field as text instead of being lost.
void FillText(HWND d, int id, const std::vector<std::string>& items, const char* current) {
  winskel::ComboReset(d, id);
  for (const std::string& s : items) winskel::ComboAdd(d, id, s.c_str());
  const int sel = RoleListSelection(items, current);
  winskel::ComboSelect(d, id, sel);
  if (sel < 0) SetDlgItemTextA(d, id, current);
  SendDlgItemMessageA(d, id, CB_LIMITTEXT, kTypedLabelChars, 0);
}

// The channel and position lists from the working copy (a position channel change rebuilds them).
void FillLabels(HWND d, SetupState& s) {
  const RespAnalyInfo& r = s.p->info;
  for (const RoleList& l : SetupRoleLists()) FillText(d, l.id, RoleListItems(r, l.types), s.labels.role[l.role]);
  // The position choices depend on the position channel's current label, so they are built from
  // the working copy and not from the record, which still holds the old channel until OK.
  const std::vector<std::string> levels = PositionLabelItems(r, s.labels.role[airscan::ROLE_POSITION]);
  for (const PositionBox& b : PositionBoxes()) FillText(d, b.id, levels, s.labels.position[b.index]);
}

// Runs once, before the user can act. With reportOnly it touches just the controls flagged report
// and leaves the label boxes alone.
void Init(HWND d, SetupState& s) {
  for (const CondList& l : CondLists()) {
    if (s.reportOnly && !l.report) continue;
    winskel::ComboReset(d, l.id);
    for (const CondItem& i : CondListItems(l.id)) winskel::ComboAdd(d, l.id, i.text.c_str());
    // A value that is not in the list selects nothing and is kept.
    winskel::ComboSelect(d, l.id, CondListSelection(s.values, l.id));
  }
  for (const CondBox& b : CondBoxes())
    if (!s.reportOnly || b.report) winskel::BoxSet(d, b.id, CondBoxChecked(s.values, b));
  if (!s.reportOnly) FillLabels(d, s);
  PaneUtilPlaceDialogOver(d, GetParent(d));
}

// The text a label box holds after a choice (the chosen item) or a focus loss (what was typed).
bool LabelText(HWND d, int id, int code, char* out, int size) {
  // On CBN_SELCHANGE the edit field does not hold the new choice yet, so the text is read from the
  // list item. CB_GETLBTEXTLEN does not count the terminator, hence >=: a buffer of 40 takes at
  // most 39 characters.
  if (code == CBN_SELCHANGE) {
    const int32_t sel = winskel::ComboSelection(d, id);
    HWND box = GetDlgItem(d, id);
    if (sel < 0 || SendMessageA(box, CB_GETLBTEXTLEN, WPARAM(sel), 0) >= size) return false;
    SendMessageA(box, CB_GETLBTEXT, WPARAM(sel), reinterpret_cast<LPARAM>(out));
    return true;
  }
  if (code != CBN_KILLFOCUS) return false;
  GetDlgItemTextA(d, id, out, size);
  return true;
}

// Returns TRUE for a control it owns whatever the notification, and FALSE for the rest. In
// report-only mode the ids of detection lists and label boxes fall through to the switch.
INT_PTR Command(HWND d, SetupState& s, int id, int code) {
  if (const CondList* l = CondListOf(id); l && (!s.reportOnly || l->report)) {
    // With nothing selected the index is negative; CondListChoose refuses it and the value stays
    // as it was.
    if (code == CBN_SELCHANGE) CondListChoose(s.values, id, winskel::ComboSelection(d, id));
    return TRUE;
  }
  for (const CondBox& b : CondBoxes())
    if (b.id == id && (!s.reportOnly || b.report)) {
      CondBoxSet(s.values, b, winskel::BoxChecked(d, id));
      return TRUE;
    }
  if (!s.reportOnly) {
    char text[kLabelSize + 8] = {};
    if (const RoleList* l = RoleListOf(SetupRoleLists(), id)) {
      if (LabelText(d, id, code, text, sizeof text)) {
        StoreRoleLabel(s.labels.role[l->role], text);
        // The new channel is stored first, because FillLabels empties and refills the channel
        // boxes too and selects from the working copy. Typed text, which arrives on focus loss,
        // does not trigger the rebuild.
        if (id == IDC_SETUP_POSITIONCH && code == CBN_SELCHANGE) FillLabels(d, s);
      }
      return TRUE;
    }
    for (const PositionBox& b : PositionBoxes())
      if (b.id == id) {
        if (LabelText(d, id, code, text, sizeof text)) StoreRoleLabel(s.labels.position[b.index], text);
        return TRUE;
      }
  }
  switch (id) {
    case IDOK:
      // The report flag limits what is copied back, and the labels are written only from the full
      // dialog. EndDialog's 1 is the value that RespAnalyRunSetup reports as OK.
      CondCopyStore(s.p->info, s.values, s.reportOnly);
      if (!s.reportOnly) SetupLabelsStore(s.p->info, s.labels);
      EndDialog(d, 1);
      return TRUE;
    case IDCANCEL: EndDialog(d, 2); return TRUE;
    case IDC_SETUP_HELP: RespAnalyShowHelp(d, s.p->info, kSetupHelpContext); return TRUE;
    default: return FALSE;
  }
}

const winskel::DialogClass<SetupState> kSetup{.init = Init, .command = Command};
INT_PTR CALLBACK SetupProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) { return winskel::DialogDispatch(kSetup, d, msg, wp, lp); }

}  // namespace

int RespAnalyRunSetup(HWND owner, Plugin& p) {
  RespAnalyInfo& r = p.info;
  SetupState s{&p, r.readOnly != 0, CondCopyLoad(r), SetupLabelsLoad(r)};
  const char* name = s.reportOnly ? (r.language ? "REPORTANALYSETUP_JP" : "REPORTANALYSETUP_EG")
                                  : (r.language ? "AUTOANALYSETUP_JP" : "AUTOANALYSETUP_EG");
  const INT_PTR end = winskel::RunModalDialog(Module(), name, owner, SetupProc, reinterpret_cast<LPARAM>(&s));
  // Cancel's 2 and whatever else RunModalDialog returns both become 2, so callers need to test for
  // 1 only.
  return end == 1 ? 1 : 2;
}

void RespAnalyAutoSetup(Plugin& p) {
  RespAnalyInfo& r = p.info;
  if (RespAnalyRunSetup(p.w, p) != 1) return;
  // The chosen modes go into the scoring record before RespAnalyRecalcReport, so the figures are
  // worked out on a record that already holds them.
  BRKITSetInfo(p.Resp(), RESPINFO_REPORTINDEXMODE, 0, r.reportIndexMode);
  BRKITSetInfo(p.Resp(), RESPINFO_REPORTAWAKEMODE, 0, r.reportAwakeMode);
  RespAnalyRecalcReport(p);
  p.run.MatchRoles();
  if (HWND m = p.Monitor()) SendMessageA(m, BWM_SETPROPERTY, MAKEWPARAM(BWP_SHOWAMPGRID, 0), r.showAmpGridSw);
  RefreshChannelPanel(p);
  RespAnalyConfigWaveView(p);
  NotifyHostPostW12(p.w, OPTN_REFRESHPAGE);
  RespAnalyUpdateButtons(p);
}

}  // namespace airscan_plug
