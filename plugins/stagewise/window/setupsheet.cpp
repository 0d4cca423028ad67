#include "plugins/stagewise/window/setupsheet.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "paneutil.h"
#include "platform/textfmt.h"
#include "plugins/stagewise/window/dialoglibs.h"
#include "platform/winskel/dialogskel.h"
#include "plugins/stagewise/window/compograph.h"
#include "plugins/stagewise/window/detectsetup.h"
#include "plugins/stagewise/window/graphmsgs.h"
#include "plugins/stagewise/window/stagehelp.h"
#include "widgetry.h"

namespace stagewise {

namespace {

constexpr const char* kPageNames[kSetupPages] = {"AUTOSETUPALPHA", "AUTOSETUPDELTA", "AUTOSETUPSPINDLE", "AUTOSETUPTHETA",
                                                 "AUTOSETUPEMG",   "AUTOSETUPREMS",  "AUTOSETUPKCOMP",   "AUTOSETUPEEGEMG",
                                                 "AUTOSETUPEOGEMG", "AUTOSETUPFFT"};
constexpr int kBandLabel = 1100, kBandScale = 1120;
constexpr int kReanalyse = 2000, kNextPage = 2001, kPrevPage = 2002;
constexpr int kApplyButton = 0x3021;  // the sheet's own Apply button, hidden but present

// The one sheet open at a time.
struct Sheet {
  HWND parent;
  AUTOSTAGEINFO* info;
  SetupCopies copies;
  std::string pageNames[kSetupPages];
} g_sheet;

int PageOf(HWND d) { return static_cast<int>(GetWindowLongPtrA(d, DWLP_USER)) - 1; }

void ShowField(HWND d, const SetupField& f) {
  SetDlgItemTextA(d, f.id, ShowFieldValue(f, *SetupFieldValue(g_sheet.copies, f)).c_str());
}

void FillFilterList(HWND d, int page, int id) {
  static const char* const kBand[] = {"   OFF ", "LFF & HFF", "BandPass "};
  static const char* const kLff[] = {"   OFF ", "   LFF "};
  static const char* const kEog[] = {"   OFF  ", " LFF&HFF"};
  const char* const* list = kBand;
  int n = 3;
  if (page == COMP_EMG || page == COMP_EEGEMG) list = kLff, n = 2;
  if (page == COMP_EOGEMG) list = kEog, n = 2;
  for (int i = 0; i < n; ++i) winskel::ComboAdd(d, id, list[i]);
}

void InitComponentPage(HWND d, int page) {
  AUTOSTAGEINFO& info = *g_sheet.info;
  SetupPageInit(g_sheet.copies, info, page);
  const AUTOSTAGECOMPCOND& c = g_sheet.copies.work[page];
  const PageControls pc = PageControlsOf(page);
  winskel::BoxSet(d, pc.enable, c.Enable != 0);
  const PageGraph g = PageGraphOf(page);
  if (HWND graph = GetDlgItem(d, g.id)) {
    SendMessageA(graph, SGM_SETOWNER, reinterpret_cast<WPARAM>(d), g.id);
    SendMessageA(graph, SGM_SETINFO, 0, reinterpret_cast<LPARAM>(&info));
    SendMessageA(graph, WM_SETFONT, static_cast<WPARAM>(PaneUtilSharedFont(PANEFONT_HANDLE, g.fontIndex)), 0);
    auto item = [&](int it, int index, int32_t v) { SendMessageA(graph, SGM_SETITEM, MAKEWPARAM(it, index), v); };
    item(SGI_GRAPHTYPE, 0, g.type);
    item(SGI_COMPONENT, 0, page);
    for (int s = 0; s < 32; ++s)
      if (g.slots & (1u << s)) item(SGI_SHOWSLOT, s, 1);
    item(SGI_RANKLINES, 0, g.rankLines);
    // The Freq-Amp pages keep hertz in hundredths; their axis is in whole hertz.
    const bool hz = g.type == GRAPH_FREQAMP;
    if (HasFreqLines(g.type)) {
      item(SGI_XMIN, g.type, hz ? c.ScaleMinFreq / 100 : c.ScaleMinFreq);
      item(SGI_XMAX, g.type, hz ? c.ScaleMaxFreq / 100 : c.ScaleMaxFreq);
    }
    item(SGI_YMIN, g.type, c.ScaleMinLevel);
    item(SGI_YMAX, g.type, c.ScaleMaxLevel);
    SendMessageA(graph, SGM_UPDATE, 0, 0);
    info.rankGraph[page] = graph;
  }
  FillFilterList(d, page, pc.filter);
  winskel::ComboSelect(d, pc.filter, c.FilterSw);
  if (pc.waveCount) {
    int32_t first, last;
    WaveCountRange(page, &first, &last);
    winskel::ComboAdd(d, pc.waveCount, WaveCountText(0).c_str());
    for (int32_t n = first; n <= last; ++n) winskel::ComboAdd(d, pc.waveCount, WaveCountText(n).c_str());
    winskel::ComboSelect(d, pc.waveCount, WaveCountEntry(page, c.WaveN));
  }
  if (pc.angle) {
    for (int32_t e = 0; e < kAngleEntries; ++e)
      winskel::ComboAdd(d, pc.angle, plat::fmt::Format(plat::fmt::Ties::AwayFromZero, " %2i ", {AngleOfEntry(e)}).c_str());
    winskel::ComboSelect(d, pc.angle, AngleEntry(c.Angle));
  }
}

void InitFFTPage(HWND d) {
  AUTOSTAGEINFO& info = *g_sheet.info;
  SetupPageInit(g_sheet.copies, info, kFFTPage);
  const FFTCopy& f = g_sheet.copies.fftWork;
  winskel::BoxSet(d, 1306, f.FFTScoreSw != 0);
  for (int i = 0; i < kFFTBands; ++i) {
    char label[kLabelSize + 1] = {};
    std::memcpy(label, f.band[i].Label, kLabelSize);
    SetDlgItemTextA(d, kBandLabel + i, label);
    HWND s = GetDlgItem(d, kBandScale + i);
    if (!s) continue;
    SendMessageA(s, CSC_SETMIN, 0, 0);
    SendMessageA(s, CSC_SETMAX, 0, 3000);
    SendMessageA(s, CSC_SETSTEP, 0, 10);
    SendMessageA(s, CSC_SETLOW, 0, f.band[i].MinFreq);
    SendMessageA(s, CSC_SETHIGH, 0, f.band[i].MaxFreq);
    SendMessageA(s, CSC_SETLABEL, 0, reinterpret_cast<LPARAM>("Hz"));
    SendMessageA(s, CSC_SETFORMAT, 0, 2);
    SendMessageA(s, CSC_SETFORMAT, 1, 1);
  }
}

// The FFT page's bands as its controls hold them, into the working copy.
void ReadBands(HWND d) {
  FFTCopy& f = g_sheet.copies.fftWork;
  for (int i = 0; i < kFFTBands; ++i) {
    char label[kLabelSize] = {};
    GetDlgItemTextA(d, kBandLabel + i, label, sizeof label);
    std::memcpy(f.band[i].Label, label, kLabelSize);
    HWND s = GetDlgItem(d, kBandScale + i);
    if (!s) continue;
    int32_t low = static_cast<int32_t>(SendMessageA(s, CSC_GETLOW, 0, 0));
    int32_t high = static_cast<int32_t>(SendMessageA(s, CSC_GETHIGH, 0, 0));
    SetupBandLimits(&low, &high);
    f.band[i].MinFreq = low, f.band[i].MaxFreq = high;
  }
}

void Init(HWND d, int page) {
  SetWindowLongPtrA(d, DWLP_USER, page + 1);
  StageInfoLock held(g_sheet.info);
  if (!held) return;
  if (page == kFFTPage) InitFFTPage(d);
  else InitComponentPage(d, page);
  int32_t n = 0;
  const SetupField* fields = SetupFields(&n);
  for (int32_t i = 0; i < n; ++i)
    if (fields[i].page == page) ShowField(d, fields[i]);
}

void Post(int command) { PostMessageA(g_sheet.parent, WM_COMMAND, command, 0); }

INT_PTR Command(HWND d, int page, int id, int code) {
  StageInfoLock held(g_sheet.info);
  if (!held) return FALSE;
  SetupCopies& c = g_sheet.copies;
  if (const SetupField* f = FindSetupField(page, id)) {
    if (code != EN_KILLFOCUS) return FALSE;
    char text[32] = {};
    GetDlgItemTextA(d, id, text, sizeof text);
    int32_t* value = SetupFieldValue(c, *f);
    const FieldCommit r = CommitFieldText(*f, text, *value);
    if (!r.accepted) MessageBeep(0);
    *value = r.value;
    SetDlgItemTextA(d, id, r.shown.c_str());
    return TRUE;
  }
  const PageControls pc = PageControlsOf(page);
  if (id == pc.pageCheck) {
    if (page == kFFTPage) ReadBands(d);
    SetupPageCheck(c, *g_sheet.info, page);
    Post(kReanalyse);
    return TRUE;
  }
  if (id == pc.prev) return Post(kPrevPage), TRUE;
  if (id == pc.next) return Post(kNextPage), TRUE;
  if (id == pc.enable) {
    const bool on = winskel::BoxChecked(d, id);
    if (page == kFFTPage) c.fftWork.FFTScoreSw = on;
    else c.work[page].Enable = on;
    return TRUE;
  }
  if (page == kFFTPage) return FALSE;
  AUTOSTAGECOMPCOND& w = c.work[page];
  const int32_t sel = code == CBN_SELCHANGE ? winskel::ComboSelection(d, id) : -1;
  if (id == pc.filter && sel >= 0) return w.FilterSw = static_cast<int16_t>(sel), TRUE;
  if (id == pc.waveCount && pc.waveCount && sel >= 0) return w.WaveN = WaveCountOfEntry(page, sel), TRUE;
  if (id == pc.angle && pc.angle && sel >= 0) return w.Angle = AngleOfEntry(sel), TRUE;
  if (id == PageGraphOf(page).id && (code == SGN_RANKFREQ || code == SGN_RANKLEVEL)) {
    SetupTakeRanks(c, *g_sheet.info, page, code == SGN_RANKFREQ);
    return TRUE;
  }
  return FALSE;
}

INT_PTR Notify(HWND d, int page, const NMHDR& n) {
  StageInfoLock held(g_sheet.info);
  switch (n.code) {
    case PSN_APPLY:
      if (held) {
        if (page == kFFTPage) ReadBands(d);
        SetupPageApply(g_sheet.copies, *g_sheet.info, page);
      }
      SetWindowLongPtrA(d, DWLP_MSGRESULT, PSNRET_NOERROR);
      return TRUE;
    case PSN_RESET:
      if (held) SetupPageReset(g_sheet.copies, *g_sheet.info, page);
      return TRUE;
    case PSN_SETACTIVE:
      if (held && (page == COMP_ALPHA || page == COMP_DELTA))
        SendDlgItemMessageA(d, PageGraphOf(page).id, SGM_UPDATE, 0, 0);
      return TRUE;
    case PSN_HELP:
      if (held) ShowStageHelp(g_sheet.parent, d, *g_sheet.info, 0);
      return TRUE;
    case PSN_KILLACTIVE:
    case PSN_QUERYCANCEL:
      SetWindowLongPtrA(d, DWLP_MSGRESULT, FALSE);
      return TRUE;
  }
  return FALSE;
}

// The page number lives in DWLP_USER (page + 1, 0 before the page is made): at WM_INITDIALOG
// the skeleton has bound the page description there, whose lParam names the page.
void InitPage(HWND d, winskel::NoState&) {
  const auto* page = winskel::DialogState<PROPSHEETPAGEA>(d);
  Init(d, static_cast<int>(page->lParam));
}
INT_PTR PageCommand(HWND d, winskel::NoState&, int id, int code) {
  return PageOf(d) >= 0 ? Command(d, PageOf(d), id, code) : FALSE;
}
INT_PTR PageMessage(HWND d, winskel::NoState&, UINT msg, WPARAM, LPARAM lp) {
  if (msg != WM_NOTIFY || PageOf(d) < 0) return FALSE;
  return Notify(d, PageOf(d), *reinterpret_cast<NMHDR*>(lp));
}
const winskel::DialogClass<winskel::NoState> kPage{.init = InitPage,
                                                   .command = PageCommand,
                                                   .close = winskel::LeaveCloseToDialogManager<winskel::NoState>,
                                                   .message = PageMessage};

INT_PTR CALLBACK PageProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) { return winskel::DialogDispatch(kPage, d, msg, wp, lp); }

// The sheet's own buttons speak the system's language; an English sheet says so itself.
int CALLBACK SheetCallback(HWND sheet, UINT msg, LPARAM) {
  if (msg == PSCB_INITIALIZED && g_sheet.info && g_sheet.info->language == 0) {
    SetDlgItemTextA(sheet, IDOK, "OK");
    SetDlgItemTextA(sheet, IDCANCEL, "Cancel");
    SetDlgItemTextA(sheet, IDHELP, "Help");
    SetDlgItemTextA(sheet, kApplyButton, "Apply");
  }
  return 0;
}

}  // namespace

int DetectionSetupSheet(HINSTANCE module, HWND parent, AUTOSTAGEINFO& info) {
  g_sheet.parent = parent;
  g_sheet.info = &info;
  g_sheet.copies = SetupCopies{};
  PROPSHEETPAGEA pages[kSetupPages]{};
  const char* suffix = info.language == 0 ? "_EG" : "_JP";
  for (int i = 0; i < kSetupPages; ++i) {
    g_sheet.pageNames[i] = std::string(kPageNames[i]) + suffix;
    pages[i].dwSize = sizeof pages[i];
    pages[i].dwFlags = PSP_HASHELP;
    pages[i].hInstance = module;
    pages[i].pszTemplate = g_sheet.pageNames[i].c_str();
    pages[i].pfnDlgProc = PageProc;
    pages[i].lParam = i;
  }
  PROPSHEETHEADERA h{};
  h.dwSize = sizeof h;
  h.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_USECALLBACK | PSH_HASHELP;
  h.pfnCallback = SheetCallback;
  h.hwndParent = parent;
  h.hInstance = module;
  h.pszCaption = "Component Detection Setup";
  h.nPages = kSetupPages;
  h.nStartPage = 0;
  h.ppsp = pages;
  StagerPropertySheet(&h);
  for (HWND& g : info.rankGraph) g = nullptr;
  g_sheet.info = nullptr;
  return 0;
}

}  // namespace stagewise
