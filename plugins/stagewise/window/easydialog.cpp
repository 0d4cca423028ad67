#include "plugins/stagewise/window/easydialog.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "paneutil.h"
#include "platform/textfmt.h"
#include "platform/winskel/dialogskel.h"
#include "plugins/stagewise/engine/condfile.h"
#include "plugins/stagewise/engine/slots.h"
#include "plugins/stagewise/window/stagehelp.h"
#include "plugins/stagewise/window/easylogic.h"
#include "plugins/stagewise/window/protocol.h"
#include "resources/stagewise/stagewise_res.h"

namespace stagewise {

namespace {

constexpr int kEEGRadio = 1310, kEMGRadio = 1320, kEOGRadio = 1330;
constexpr int kStoreEEG = 1350;
constexpr int kEpochList = 1701, kStart = 1702, kEEGField = 1703, kStateText = 1706;
constexpr int kTypeList = 1710, kSetList = 1711;
constexpr int kNotchBox = 1712, kEMGFilterBox = 1713, kRetryBox = 1714, kSearchBox = 1715;
constexpr int kHelp = 1400;
constexpr uint32_t kEasyHelpContext = 10009;

// The dialog's working values: read from the record when it opens, written back on OK.
struct EasyState {
  HINSTANCE module;
  AUTOSTAGEINFO* info;
  int16_t level[3];  // EEG, EMG, EOG class
  int16_t setType, notch, emgFilter, retry, search;
  int32_t setNumber;
  SetList sets;
  bool measured;  // "Auto Setting Start" read the measurement presets over the conditions
  ConditionSnapshot before;
};

std::string Text(HINSTANCE module, const AUTOSTAGEINFO& info, int id) {
  char text[kStatusSize] = {};
  LoadStringA(module, info.language == 0 ? id + IDS_ENGLISH_OFFSET : id, text, sizeof text);
  return text;
}

void ShowClasses(HWND d, const int16_t (&level)[3]) {
  const int base[3] = {kEEGRadio, kEMGRadio, kEOGRadio};
  for (int g = 0; g < 3; ++g) CheckRadioButton(d, base[g], base[g] + 2, base[g] + std::clamp<int16_t>(level[g], 0, 2));
}

void Caption(HWND d, const EasyState& s) { SetWindowTextA(d, EasyCaption(s.sets, s.setNumber).c_str()); }

void Init(HWND d, EasyState& s) {
  AUTOSTAGEINFO& info = *s.info;
  info.easyDialog = d;
  const AUTOSTAGEJUDGE& j = info.judge;
  s.level[0] = j.EasyEEGLevel, s.level[1] = j.EasyEMGLevel, s.level[2] = j.EasyEOGLevel;
  s.setType = j.EasySetType, s.retry = j.RetryAutoLevelSw;
  s.notch = info.AutoNotchSw, s.emgFilter = info.AutoEMGFilterSw, s.search = info.AutoChSearchSw;
  s.setNumber = info.AutoCondExtend;

  std::string titles[kNumberedSets];
  for (int n = 1; n <= kNumberedSets; ++n) {
    char path[kPathSize + 16], title[kLabelSize] = {};
    std::snprintf(path, sizeof path, "%sNHYPAUTO%i.INF", info.settingsFolder, n);
    GetPrivateProfileStringA("ANALYSIS", "Title", "", title, sizeof title, path);
    titles[n - 1] = title;
  }
  s.sets = ConditionSetList(titles, s.setNumber);
  s.sets.sets[0].title = Text(s.module, info, IDS_STANDARD_SET);
  if (!s.sets.shown) s.setNumber = 0, s.sets.selection = 0;
  for (const ConditionSet& c : s.sets.sets) winskel::ComboAdd(d, kSetList, c.title.c_str());
  winskel::ComboSelect(d, kSetList, s.sets.selection);
  ShowWindow(GetDlgItem(d, kSetList), s.sets.shown ? SW_SHOW : SW_HIDE);

  ShowClasses(d, s.level);
  winskel::BoxSet(d, kNotchBox, s.notch), winskel::BoxSet(d, kEMGFilterBox, s.emgFilter);
  winskel::BoxSet(d, kRetryBox, s.retry), winskel::BoxSet(d, kSearchBox, s.search);
  winskel::ComboAdd(d, kTypeList, " Normal");
  winskel::ComboAdd(d, kTypeList, " Sleep Apnea");
  winskel::ComboSelect(d, kTypeList, s.setType);
  for (int32_t e = 0; e < kEasyEpochEntries; ++e)
    winskel::ComboAdd(d, kEpochList, plat::fmt::Format(plat::fmt::Ties::AwayFromZero, " %2i ", {EasyEpochsOfEntry(e)}).c_str());
  winskel::ComboSelect(d, kEpochList, EasyEpochEntry(info.AutoSetupEpoch));
  Caption(d, s);
  PaneUtilPlaceDialogOver(d, GetParent(d));
}

void Apply(EasyState& s) {
  AUTOSTAGEINFO& info = *s.info;
  AUTOSTAGEJUDGE& j = info.judge;
  j.EasySetType = s.setType;
  j.EasyEEGLevel = s.level[0], j.EasyEMGLevel = s.level[1], j.EasyEOGLevel = s.level[2];
  info.AutoNotchSw = s.notch, info.AutoEMGFilterSw = s.emgFilter, info.AutoChSearchSw = s.search;
  info.AutoCondExtend = static_cast<uint16_t>(s.setNumber);
  j.RetryAutoLevelSw = s.retry;
  ReadAnalysisCondition(info, EasyOkMask(s.level[0], s.level[1], s.level[2]));
  SetDefaultJudgeLevels(info, j.EasySetType);
  WritePrivateProfileStringA("INITIAL", "AutoCondExtend",
                             plat::fmt::Format(plat::fmt::Ties::AwayFromZero, "%i", {int(info.AutoCondExtend)}).c_str(),
                             info.stagewiseIni);
  for (float& v : j.NightSpectrum) v = 0;
}

INT_PTR Command(HWND d, EasyState& s, int id, int code) {
  AUTOSTAGEINFO& info = *s.info;
  StageInfoLock held(&info);
  if (!held) return FALSE;
  if (id >= kEEGRadio && id <= kEOGRadio + 2 && id % 10 <= 2) {
    s.level[(id - kEEGRadio) / 10] = static_cast<int16_t>(id % 10);
    return TRUE;
  }
  if (id >= kStoreEEG && id <= kStoreEEG + 2) {
    const int g = id - kStoreEEG;
    int16_t* easy[3] = {&info.judge.EasyEEGLevel, &info.judge.EasyEMGLevel, &info.judge.EasyEOGLevel};
    *easy[g] = s.level[g];
    WriteAnalysisCondition(info, EasyStoreMask(g, s.level[g]));
    return TRUE;
  }
  switch (id) {
    case kEpochList:
      if (code == CBN_SELCHANGE && winskel::ComboSelection(d, id) >= 0)
        info.AutoSetupEpoch = EasyEpochsOfEntry(winskel::ComboSelection(d, id));
      return TRUE;
    case kStart:
      if (info.runState != 0) return MessageBeep(0), TRUE;
      // Cancel puts back what the measurement's preset read replaces.
      if (!s.measured) s.before = TakeConditions(info), s.measured = true;
      info.easyMeasuring = 1;
      ReadAnalysisCondition(info, kEasyMeasureMask);
      PostMessageA(info.window, WM_COMMAND, kAnalysisId, 0);
      SetDlgItemTextA(d, kStateText, Text(s.module, info, IDS_EASY_MEASURING).c_str());
      return TRUE;
    case kTypeList:
      if (code == CBN_SELCHANGE) s.setType = static_cast<int16_t>(std::max(winskel::ComboSelection(d, id), 0));
      return TRUE;
    case kSetList:
      if (code == CBN_SELCHANGE) {
        const int32_t k = winskel::ComboSelection(d, id);
        if (k >= 0 && k < static_cast<int32_t>(s.sets.sets.size())) s.setNumber = s.sets.sets[size_t(k)].number;
        Caption(d, s);
      }
      return TRUE;
    case kNotchBox: s.notch = winskel::BoxChecked(d, id); return TRUE;
    case kEMGFilterBox: s.emgFilter = winskel::BoxChecked(d, id); return TRUE;
    case kRetryBox: s.retry = winskel::BoxChecked(d, id); return TRUE;
    case kSearchBox: s.search = winskel::BoxChecked(d, id); return TRUE;
    case kHelp: ShowStageHelp(info.window, d, info, kEasyHelpContext); return TRUE;
    case IDOK:
      Apply(s);
      EndDialog(d, 1);
      return TRUE;
    case IDCANCEL:
      if (s.measured) RestoreConditions(info, s.before);
      EndDialog(d, 2);
      return TRUE;
  }
  return FALSE;
}

INT_PTR Close(HWND d, EasyState& s) { return Command(d, s, IDCANCEL, 0); }

INT_PTR Message(HWND, EasyState& s, UINT msg, WPARAM, LPARAM) {
  // The result of a measurement that ends later must not reach a dead window.
  if (msg == WM_DESTROY) s.info->easyDialog = nullptr;
  return FALSE;
}

const winskel::DialogClass<EasyState> kEasy{Init, nullptr, Command, Close, Message, nullptr};

INT_PTR CALLBACK EasyProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) { return winskel::DialogDispatch(kEasy, d, msg, wp, lp); }

}  // namespace

int EasySetupDialog(HINSTANCE module, HWND owner, AUTOSTAGEINFO& info) {
  EasyState s{};
  s.module = module;
  s.info = &info;
  const INT_PTR r = winskel::RunModalDialog(module, info.language == 0 ? "EASYSETUP_EG" : "EASYSETUP_JP", owner, EasyProc,
                                            reinterpret_cast<LPARAM>(&s));
  info.easyDialog = nullptr;
  return r == 1 ? 1 : 2;
}

void EasySetupShowResult(HINSTANCE module, AUTOSTAGEINFO& info, const EasyMeasurement& m) {
  HWND d = info.easyDialog;
  if (!d || !IsWindow(d)) return;
  EasyState* s = winskel::DialogState<EasyState>(d);
  if (!s) return;
  s->level[0] = m.eegClass, s->level[1] = m.emgClass, s->level[2] = m.eogClass;
  ShowClasses(d, s->level);
  using plat::fmt::Format;
  constexpr auto kTies = plat::fmt::Ties::AwayFromZero;
  SetDlgItemTextA(d, kEEGField, Format(kTies, "%3.1f  %3.1f/%3.1f", {m.eegEstimate, m.eegMin, m.eegMax}).c_str());
  SetDlgItemTextA(d, kEEGField + 1, Format(kTies, "%3.1f  %3.1f/%3.1f", {m.emgMean, m.emgMin, m.emgMax}).c_str());
  SetDlgItemTextA(d, kEEGField + 2, Format(kTies, "%3.1f  %3.1f/%3.1f", {m.eogMean, m.eogMin, m.eogMax}).c_str());
  SetDlgItemTextA(d, kStateText, Text(module, info, IDS_EASY_RESULT).c_str());
}

}  // namespace stagewise
