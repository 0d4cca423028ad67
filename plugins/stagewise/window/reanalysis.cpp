#include "plugins/stagewise/window/reanalysis.h"

#include <string>

#include "paneutil.h"
#include "platform/textfmt.h"
#include "platform/winskel/dialogskel.h"

namespace stagewise {

namespace {

struct Row {
  int box;
  int component;
};
constexpr Row kRows[] = {{1713, COMP_ALPHA}, {1715, COMP_DELTA}, {1717, COMP_SPINDLE},
                         {1719, COMP_THETA}, {1721, COMP_REMS},  {1723, COMP_EMG}};

struct ReState {
  AUTOSTAGEINFO* info;
};

std::string Proposal(const AUTOSTAGECOMPCOND& c, int component) {
  if (!c.AutoLevelReady) return {};
  constexpr auto kTies = plat::fmt::Ties::AwayFromZero;
  if (component == COMP_REMS)
    return plat::fmt::Format(kTies, "Amp = %3.1f  [ %3.1f  %3.1f ]", {c.AutoMeanLevel, c.AutoMeanLevel1, c.AutoMeanLevel2});
  if (component == COMP_EMG) return plat::fmt::Format(kTies, "Amp = %3.1f", {c.AutoMeanLevel});
  return plat::fmt::Format(kTies, "Amp = %3.1f  Freq=%2.2f", {c.AutoMeanLevel, c.AutoMeanFreq});
}

void Init(HWND d, ReState& s) {
  StageInfoLock held(s.info);
  if (!held) return;
  for (const Row& r : kRows) {
    const AUTOSTAGECOMPCOND& c = s.info->cond[r.component];
    winskel::BoxSet(d, r.box, c.AutoLevelReady != 0);
    SetDlgItemTextA(d, r.box + 1, Proposal(c, r.component).c_str());
  }
  PaneUtilPlaceDialogOver(d, GetParent(d));
}

INT_PTR Command(HWND d, ReState& s, int id, int) {
  if (id == IDOK) return EndDialog(d, 1), TRUE;
  if (id == IDCANCEL) return EndDialog(d, 2), TRUE;
  StageInfoLock held(s.info);
  if (!held) return FALSE;
  for (const Row& r : kRows)
    if (r.box == id) {
      s.info->cond[r.component].AutoLevelReady = winskel::BoxChecked(d, id) ? 1 : 0;
      return TRUE;
    }
  return FALSE;
}

const winskel::DialogClass<ReState> kReAnalysis{Init, nullptr, Command, nullptr, nullptr, nullptr};

INT_PTR CALLBACK ReProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) { return winskel::DialogDispatch(kReAnalysis, d, msg, wp, lp); }

}  // namespace

int ReAnalysisSetupDialog(HINSTANCE module, HWND owner, AUTOSTAGEINFO& info) {
  ReState s{&info};
  const INT_PTR r = winskel::RunModalDialog(module, info.language == 0 ? "AUTOLEVELSETUP_EG" : "AUTOLEVELSETUP_JP", owner,
                                            ReProc, reinterpret_cast<LPARAM>(&s));
  return r == 1 ? 1 : 2;
}

}  // namespace stagewise
