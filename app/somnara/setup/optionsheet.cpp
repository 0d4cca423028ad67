// The Option Setup property sheet: one page procedure walks the page table; each page takes its
// copy when it is first shown and writes it back when the sheet is confirmed.
#include "app/somnara/setup/optionsheet.h"

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <initializer_list>

#include "app/somnara/setup/dialogfill.h"
#include "app/somnara/setup/optionpages.h"
#include "app/somnara/mainwindow/panels.h"
#include "app/somnara/pluginhost/plugin_broadcast.h"
#include "app/somnara/recording/recording.h"
#include "brainwatch.h"
#include "resources/somnara/somnara_res.h"

namespace somnara {

namespace {

enum Page : int { kDisplay, kAutoBase, kPrint, kFilter, kFnKeys, kPages };

struct SheetState {
  HWND main;
  PlateRecord* rec;
  OptionCopies copies;
  int siblingQueries;
};

struct PageRef {
  SheetState* sheet;
  Page page;
};

struct PageRow {
  const char* english;
  const char* japanese;
  const char* caption;
  uint32_t help;  // 0: the help contents
};
constexpr PageRow kPageRows[kPages] = {
    {"DISPSETUP_EG", "DISPSETUP_JP", "Display", 10034},
    {"AUTOBASESETUP_EG", "AUTOBASESETUP_JP", "Auto Base", 10035},
    {"PRINTSETUP_EG", "PRINTSETUP_JP", "Print", 10036},
    {"INITFILTERSETUP_EG", "INITFILTERSETUP_JP", "Digital Filter", 10037},
    {"FNKEYSETUP_JP", "FNKEYSETUP_JP", "FN Key Function", 0},  // one template for both languages
};

void FillList(HWND d, int id, const ValueList& list, int32_t value) {
  ComboReset(d, id);
  for (int32_t i = 0; i < list.count; ++i) ComboAdd(d, id, list.entries[i].text);
  ComboSelect(d, id, ListIndexOf(list, value));
}

// The chosen entry's value; the value as it was when nothing is chosen.
int32_t Chosen(HWND d, int id, const ValueList& list, int32_t keep) {
  return ListValueAt(list, ComboSelection(d, id), keep);
}

// The row (0-12) of a per-type control id from the row's first id, -1 for another id.
int RowOf(int id, int first) { return id >= first && id < first + kOptionTypeRows ? id - first : -1; }

int16_t TypeOfRow(int row) { return OptionTypeRows()[row]; }

// ---- Display ----

void ShowDelay(HWND d, int32_t ms) {
  char text[32];
  FormatDelaySeconds(ms, text, sizeof text);
  SetDlgItemTextA(d, kDelayEdit, text);
}

// An unreadable or out-of-range delay beeps and keeps the previous one; the edit then shows the
// stored delay again.
void ReadDelay(HWND d, DisplayCopy& c) {
  char text[64] = {};
  GetDlgItemTextA(d, kDelayEdit, text, sizeof text);
  int32_t ms = c.videoLinkDelay;
  if (ParseDelaySeconds(text, &ms)) c.videoLinkDelay = ms;
  else MessageBeep(0);
  ShowDelay(d, c.videoLinkDelay);
}

void DisplayInit(HWND d, SheetState& s) {
  DisplayCopy& c = s.copies.display;
  TakeDisplay(s.rec->s, &c);
  for (int r = 0; r < kOptionTypeRows; ++r) BoxSet(d, kShowCurValBoxes[r], c.showCurVal[TypeOfRow(r)] != 0);
  BoxSet(d, kLinkAplBox, c.linkAplSw != 0);
  SendDlgItemMessageA(d, kDelayEdit, EM_LIMITTEXT, 16, 0);
  ShowDelay(d, c.videoLinkDelay);
}

void DisplayCommand(HWND d, SheetState& s, int id, int code) {
  DisplayCopy& c = s.copies.display;
  if (id == kDelayEdit) {
    if (code == EN_KILLFOCUS) ReadDelay(d, c);
    return;
  }
  if (code != BN_CLICKED) return;
  if (id == kLinkAplBox) c.linkAplSw = BoxChecked(d, id) ? 1 : 0;
  for (int r = 0; r < kOptionTypeRows; ++r)
    if (kShowCurValBoxes[r] == id) c.showCurVal[TypeOfRow(r)] = BoxChecked(d, id) ? 1 : 0;
}

// ---- Auto Base ----

void AutoBaseInit(HWND d, SheetState& s) {
  AutoBaseCopy& c = s.copies.autoBase;
  TakeAutoBase(s.rec->s, &c);
  for (int r = 0; r < kOptionTypeRows; ++r) FillList(d, kAutoBaseCombo0 + r, AutoBaseList(), c.autoBase[TypeOfRow(r)]);
}

void AutoBaseCommand(HWND d, SheetState& s, int id, int code) {
  const int r = RowOf(id, kAutoBaseCombo0);
  if (code != CBN_SELCHANGE || r < 0) return;
  int16_t& v = s.copies.autoBase.autoBase[TypeOfRow(r)];
  v = static_cast<int16_t>(Chosen(d, id, AutoBaseList(), v));
}

// ---- Print ----

void PrintInit(HWND d, SheetState& s) {
  PrintCopy& c = s.copies.print;
  TakePrint(s.rec->s, TheViewer().paths.ini, &c);
  for (int id : {kFreeComment1, kFreeComment2}) SendDlgItemMessageA(d, id, EM_LIMITTEXT, kFreeTextSize - 1, 0);
  SetDlgItemTextA(d, kFreeComment1, c.text0);
  SetDlgItemTextA(d, kFreeComment2, c.text1);
  BoxSet(d, kPreviewBox, c.previewPrint != 0);
  BoxSet(d, kPrivateMaskBox, c.privateMask != 0);
  BoxSet(d, kDoubleExeBox, c.doubleExe != 0);
}

void PrintCommand(HWND d, SheetState& s, int id, int code) {
  PrintCopy& c = s.copies.print;
  if (code == EN_CHANGE && (id == kFreeComment1 || id == kFreeComment2)) {
    char* text = id == kFreeComment1 ? c.text0 : c.text1;
    GetDlgItemTextA(d, id, text, kFreeTextSize);
    return;
  }
  if (code != BN_CLICKED) return;
  const int16_t on = BoxChecked(d, id) ? 1 : 0;
  if (id == kPreviewBox) c.previewPrint = on;
  else if (id == kPrivateMaskBox) c.privateMask = on;
  else if (id == kDoubleExeBox) c.doubleExe = on;
}

// ---- Digital Filter ----

void FilterInit(HWND d, SheetState& s) {
  FilterCopy& c = s.copies.filter;
  TakeFilter(s.rec->s, s.rec->hub, &c);
  BoxSet(d, kOriginalFilterBox, OriginalFilterChecked(c.autoFilterSet));
  BoxSet(d, kFilterAtOpenBox, c.initFilterOn != 0);
  for (int r = 0; r < kOptionTypeRows; ++r) {
    FillList(d, kLowCutCombo0 + r, LowCutList(), c.lowCut[TypeOfRow(r)]);
    FillList(d, kHighCutCombo0 + r, HighCutList(), c.highCut[TypeOfRow(r)]);
  }
  // The English page has no mains selector; the frequency keeps its value there.
  if (GetDlgItem(d, kMainsCombo)) FillList(d, kMainsCombo, MainsList(), c.mainsFrequency);
}

void FilterCommand(HWND d, SheetState& s, int id, int code) {
  FilterCopy& c = s.copies.filter;
  if (code == BN_CLICKED) {
    if (id == kOriginalFilterBox) c.autoFilterSet = BoxChecked(d, id) ? 2 : 1;
    else if (id == kFilterAtOpenBox) c.initFilterOn = BoxChecked(d, id) ? 1 : 0;
    return;
  }
  if (code != CBN_SELCHANGE) return;
  if (id == kMainsCombo) c.mainsFrequency = Chosen(d, id, MainsList(), c.mainsFrequency);
  if (int r = RowOf(id, kLowCutCombo0); r >= 0) {
    int32_t& v = c.lowCut[TypeOfRow(r)];
    v = Chosen(d, id, LowCutList(), v);
  }
  if (int r = RowOf(id, kHighCutCombo0); r >= 0) {
    int32_t& v = c.highCut[TypeOfRow(r)];
    v = Chosen(d, id, HighCutList(), v);
  }
}

// ---- FN Key Function ----

// One template serves both languages: an English viewer gets the frame and the actions in English.
bool English() { return TheViewer().language == 0; }

void FnKeysInit(HWND d, SheetState& s) {
  FnKeyCopy& c = s.copies.fnKeys;
  TakeFnKeys(s.rec->s, &c);
  if (English()) SetDlgItemTextA(d, kFnGroup, "Function Key Actions");
  for (int k = 0; k < kFunctionKeys; ++k) FillList(d, kFnCombo0 + k, FnActionList(English()), c.fn[k]);
}

void FnKeysCommand(HWND d, SheetState& s, int id, int code) {
  if (code != CBN_SELCHANGE || id < kFnCombo0 || id >= kFnCombo0 + kFunctionKeys) return;
  int16_t& v = s.copies.fnKeys.fn[id - kFnCombo0];
  v = static_cast<int16_t>(Chosen(d, id, FnActionList(English()), v));
}

void PageInit(HWND d, SheetState& s, Page p) {
  switch (p) {
    case kDisplay: DisplayInit(d, s); break;
    case kAutoBase: AutoBaseInit(d, s); break;
    case kPrint: PrintInit(d, s); break;
    case kFilter: FilterInit(d, s); break;
    case kFnKeys: FnKeysInit(d, s); break;
    case kPages: return;
  }
  s.copies.shown[p] = true;
}

void PageCommand(HWND d, SheetState& s, Page p, int id, int code) {
  switch (p) {
    case kDisplay: DisplayCommand(d, s, id, code); break;
    case kAutoBase: AutoBaseCommand(d, s, id, code); break;
    case kPrint: PrintCommand(d, s, id, code); break;
    case kFilter: FilterCommand(d, s, id, code); break;
    case kFnKeys: FnKeysCommand(d, s, id, code); break;
    case kPages: break;
  }
}

// Confirmation of one page: only a page that was shown writes its copy back.
void PageApply(HWND d, SheetState& s, Page p) {
  if (!s.copies.shown[p]) return;
  PlateRecord* rec = s.rec;
  switch (p) {
    case kDisplay:
      // A delay typed but not yet left is read as leaving the edit would read it.
      if (GetFocus() == GetDlgItem(d, kDelayEdit)) ReadDelay(d, s.copies.display);
      CommitDisplay(s.copies.display, &rec->s);
      break;
    case kAutoBase: CommitAutoBase(s.copies.autoBase, &rec->s); break;
    case kPrint: CommitPrint(s.copies.print, &rec->s, TheViewer().paths.ini); break;
    case kFilter: CommitFilter(s.copies.filter, &rec->s, rec->hub); break;
    case kFnKeys: CommitFnKeys(s.copies.fnKeys, &rec->s); break;
    case kPages: break;
  }
}

INT_PTR PageNotify(HWND d, PageRef& ref, const NMHDR* h) {
  SheetState& s = *ref.sheet;
  switch (h->code) {
    case PSN_APPLY:
      PageApply(d, s, ref.page);
      SetWindowLongPtrA(d, DWLP_MSGRESULT, PSNRET_NOERROR);
      return TRUE;
    case PSN_HELP: HelpOpen(s.main, kPageRows[ref.page].help); return TRUE;
    case PSN_SETACTIVE:
    case PSN_KILLACTIVE:
    case PSN_RESET:
    case PSN_QUERYCANCEL:
      SetWindowLongPtrA(d, DWLP_MSGRESULT, 0);
      return TRUE;
    default: return FALSE;
  }
}

// Every page on the dialog skeleton: its reference comes in the page description's lParam; the
// sheet, not the page, answers the close box.
const winskel::DialogClass<PageRef> kOptionPage{
    .init = [](HWND d, PageRef& ref) { PageInit(d, *ref.sheet, ref.page); },
    .command = [](HWND d, PageRef& ref, int id, int code) -> INT_PTR {
      PageCommand(d, *ref.sheet, ref.page, id, code);
      return TRUE;
    },
    .close = winskel::LeaveCloseToDialogManager<PageRef>,
    .message = [](HWND d, PageRef& ref, UINT msg, WPARAM, LPARAM lp) -> INT_PTR {
      if (msg == WM_NOTIFY) return PageNotify(d, ref, reinterpret_cast<const NMHDR*>(lp));
      if (msg != PSM_QUERYSIBLINGS) return FALSE;
      ++ref.sheet->siblingQueries;
      SetWindowLongPtrA(d, DWLP_MSGRESULT, 0);  // the query goes on to the next page
      return TRUE;
    },
    .fromInit = [](LPARAM lp) { return reinterpret_cast<PageRef*>(reinterpret_cast<const PROPSHEETPAGEA*>(lp)->lParam); },
};

INT_PTR CALLBACK OptionPageProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::DialogDispatch(kOptionPage, d, msg, wp, lp);
}

// The sheet's own buttons speak the viewer's language, whatever the system's: the common
// controls would give them the texts of the system's language.
int CALLBACK SheetCallback(HWND sheet, UINT msg, LPARAM) {
  if (msg != PSCB_INITIALIZED) return 0;
  struct Button { int id; const char* english; const char* japanese; };
  constexpr int kApplyButton = 0x3021;  // hidden by PSH_NOAPPLYNOW, yet a window of the sheet
  static constexpr Button kButtons[] = {{IDOK, "OK", "OK"}, {IDCANCEL, "Cancel", "キャンセル"},
                                        {IDHELP, "Help", "ヘルプ"}, {kApplyButton, "Apply", "適用"}};
  for (const Button& b : kButtons)
    if (HWND button = GetDlgItem(sheet, b.id)) SetWindowTextA(button, English() ? b.english : b.japanese);
  return 0;
}

}  // namespace

int OptionSetupPageCount(const PlateRecord* rec) { return rec->s.fnKeyEnable ? kPages : kFnKeys; }

intptr_t OptionSetupOpen(HWND main, PlateRecord* rec) {
  SheetState state{};
  state.main = main;
  state.rec = rec;
  PageRef refs[kPages];
  PROPSHEETPAGEA pages[kPages] = {};
  const int count = OptionSetupPageCount(rec);
  const bool english = TheViewer().language == 0;
  for (int p = 0; p < count; ++p) {
    refs[p] = PageRef{&state, static_cast<Page>(p)};
    PROPSHEETPAGEA& page = pages[p];
    page.dwSize = sizeof page;
    page.dwFlags = PSP_USETITLE | PSP_HASHELP;
    page.hInstance = TheViewer().instance;
    page.pszTemplate = english ? kPageRows[p].english : kPageRows[p].japanese;
    page.pfnDlgProc = OptionPageProc;
    page.pszTitle = kPageRows[p].caption;
    page.lParam = reinterpret_cast<LPARAM>(&refs[p]);
  }
  PROPSHEETHEADERA sheet{};
  sheet.dwSize = sizeof sheet;
  sheet.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_HASHELP | PSH_USECALLBACK;
  sheet.pfnCallback = SheetCallback;
  sheet.hwndParent = main;
  sheet.hInstance = TheViewer().instance;
  sheet.pszCaption = "Option Setup";
  sheet.nPages = static_cast<UINT>(count);
  sheet.ppsp = pages;
  const intptr_t result = PropertySheetA(&sheet);
  // Whatever closed the sheet, the monitor shows the main record's settings.
  WindowMonitor m(main);
  RefreshMonitorAfterOptions(m, rec->hub, rec->view, rec->s);
  if (rec->view.openMode) InvalidateRect(GetDlgItem(main, kMonitorId), nullptr, FALSE);
  return result;
}

void SetupDialogCommand(HWND main, PlateRecord* rec, int id) {
  if (id == CMD_OPTIONS) {
    OptionSetupOpen(main, rec);
    return;
  }
  if (id != CMD_WAVEDISPLAY) return;
  WaveDrawSetupOpen(main, rec);
  RECORDHUBSetInfo(rec->hub, RHINFO_EPOCH_SECONDS, 0, rec->s.epochTime);
  RECT client;
  GetClientRect(main, &client);
  PlateOnSize(main, rec, client.right, client.bottom);
  PluginBroadcastRequest(main, 171);
}

}  // namespace somnara
