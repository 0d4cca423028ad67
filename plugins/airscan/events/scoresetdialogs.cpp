// The score-set selection and the new set's carry-over choices.
#include "plugins/airscan/events/scoresetdialogs.h"

#include <algorithm>

#include <string>
#include <vector>

#include "platform/movable.h"
#include "platform/winskel/dialogskel.h"
#include "platform/winskel/winskel.h"
#include "plugins/airscan/events/scoresets.h"
#include "resources/airscan/scoresets_res.h"

namespace airscan_plug {

namespace {

// Runs three modal dialogs, each over a plain state struct. A Run function passes the address of
// its state as the creation parameter, and the dialog procedure hands its messages to
// DialogDispatch with a table of typed handlers. The set selection and the new-set choices work on
// local state and answer through the return value and the caller's arguments. The comparison works
// directly on the caller's session: a choice is stored there first, then Refresh reloads the two
// sets and rebuilds the report, so nothing is left to collect when the dialog closes.
struct Select {
  const int32_t* exists;
  int chosen;
};

// Used at start and on each click, so the OK button's state follows the selection. Only OK depends
// on the set holding data; the button for a new set is not touched, so an empty set can still be
// picked for it.
void Choose(HWND d, Select& s, int set) {
  s.chosen = set;
  CheckRadioButton(d, IDC_SCORESET_FIRST, IDC_SCORESET_FIRST + kScoreSets - 1, IDC_SCORESET_FIRST + set);
  EnableWindow(GetDlgItem(d, IDOK), ScoreSetSelectable(s.exists, set));
}

// The close box is Cancel (2), the dialog skeleton's default.
const winskel::DialogClass<Select> kSelect{
    .init =
        [](HWND d, Select& s) {
          for (int i = 0; i < kScoreSets; ++i) SetDlgItemTextA(d, IDC_SCORESTATUS_FIRST + i, ScoreSetStatus(s.exists[i]));
          Choose(d, s, s.chosen);
        },
    .command = [](HWND d, Select& s, int id, int) -> INT_PTR {
      // The radio buttons need consecutive ids in set order: the offset from the first id is the
      // set index, so first + 4 is set 4, shown to the user as Score5.
      if (id >= IDC_SCORESET_FIRST && id < IDC_SCORESET_FIRST + kScoreSets) {
        Choose(d, s, id - IDC_SCORESET_FIRST);
        return TRUE;
      }
      if (id == IDOK || id == IDC_SCORENEW || id == IDCANCEL) {
        // The button's own id is the dialog's result, and RunSelectScoreDialog lets only 1 and 6
        // through as answers.
        EndDialog(d, id == IDCANCEL ? 2 : id);
        return TRUE;
      }
      return FALSE;
    }};
INT_PTR CALLBACK SelectProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) { return winskel::DialogDispatch(kSelect, d, msg, wp, lp); }

// The order is respiratory, arousal, PLM, the same as the carry flags and the clear flags of
// NewSetPlan; the shared index f relies on it.
const int kCarry[3] = {IDC_CARRYRESP, IDC_CARRYAROUSAL, IDC_CARRYPLM};

// The state is the caller's three carry-over flags; OK writes them back, Cancel and the close
// box (2) drop them.
struct Carry {
  uint16_t flag[3];
};
const winskel::DialogClass<Carry> kNew{
    .init = [](HWND d, Carry& c) { for (int f = 0; f < 3; ++f) winskel::BoxSet(d, kCarry[f], c.flag[f] != 0); },
    .command = [](HWND d, Carry& c, int id, int) -> INT_PTR {
      if (id == IDOK) {
        for (int f = 0; f < 3; ++f) c.flag[f] = winskel::BoxChecked(d, kCarry[f]);
        EndDialog(d, 1);
        return TRUE;
      }
      if (id == IDCANCEL) return EndDialog(d, 2), TRUE;
      return FALSE;
    }};
INT_PTR CALLBACK NewProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) { return winskel::DialogDispatch(kNew, d, msg, wp, lp); }

}  // namespace

// A current set out of range starts the selection at set 0. The chosen set is written back even on
// Cancel, so callers must look at the return value before using it. A dialog that cannot be
// created gives 0 or -1, which also comes back as 2.
int RunSelectScoreDialog(HWND owner, HINSTANCE module, const int32_t exists[kScoreSets], int current, int* chosen) {
  Select s{exists, current >= 0 && current < kScoreSets ? current : 0};
  const INT_PTR r = DialogBoxParamA(module, "SELECTSCORESETUP", owner, SelectProc, reinterpret_cast<LPARAM>(&s));
  if (chosen) *chosen = s.chosen;
  return r == 1 || r == 6 ? int(r) : 2;
}

// The boxes edit a copy, so the caller's flags change only when the answer is 1; a failed creation
// counts as Cancel.
int RunNewScoreDialog(HWND owner, HINSTANCE module, uint16_t carry[3]) {
  Carry boxes{{carry[0], carry[1], carry[2]}};
  const INT_PTR r = DialogBoxParamA(module, "NEWSCORESETUP", owner, NewProc, reinterpret_cast<LPARAM>(&boxes));
  if (r != 1) return 2;
  for (int f = 0; f < 3; ++f) carry[f] = boxes.flag[f];
  return 1;
}

namespace {

enum : int { kSet1 = 1320, kSet2 = 1321, kReport = 1323, kCopy = 1322, kFamily = 1324, kOverlap = 1590, kHelp = 1400 };

// The range checks come before the indexing. The test is > 0, as in CompareSetItems, so a negative
// status counts as no data here. Both sides may be the same set.
bool BothExist(const CompareSession& s) {
  return s.exists && s.set1 >= 0 && s.set1 < kScoreSets && s.set2 >= 0 && s.set2 < kScoreSets && s.exists[s.set1] > 0 &&
         s.exists[s.set2] > 0;
}

// The report text of the current choice; nullptr when it cannot be built.
HRESPBLOCK BuildReport(const CompareSession& s, int32_t* length) {
  *length = 0;
  // The family indexes overlap directly and must be 0 to 2: RunCompareDialog ensures it at the
  // start, and later values are positions in the three-item family list. The caller takes over the
  // returned block.
  if (!BothExist(s) || !s.overlap[s.family]) return nullptr;
  return BRKITCreateScoreCompareTextImage(s.info1, s.info2, s.family, s.set1, s.set2, *s.overlap[s.family], 2, length);
}

// Finds the item by its data, because empty sets are not listed and position differs from set
// index: with data in sets 0, 4 and 15, set 4 is at position 1. Clearing the selection first
// leaves the box blank when no item matches. Selecting by message sends no CBN_SELCHANGE, so
// Refresh does not trigger itself.
void SelectData(HWND d, int id, int value) {
  const int n = static_cast<int>(SendDlgItemMessageA(d, id, CB_GETCOUNT, 0, 0));
  SendDlgItemMessageA(d, id, CB_SETCURSEL, WPARAM(-1), 0);
  for (int i = 0; i < n; ++i)
    if (SendDlgItemMessageA(d, id, CB_GETITEMDATA, i, 0) == value) SendDlgItemMessageA(d, id, CB_SETCURSEL, i, 0);
}

void Refresh(HWND d, CompareSession& s) {
  SelectData(d, kSet1, s.set1);
  SelectData(d, kSet2, s.set2);
  // The list is rebuilt each time because its items depend on the family: percentages for 0 and 1,
  // seconds for 2.
  SendDlgItemMessageA(d, kOverlap, CB_RESETCONTENT, 0, 0);
  for (const OverlapItem& item : OverlapItems(s.family)) {
    const int at = static_cast<int>(SendDlgItemMessageA(d, kOverlap, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text.c_str())));
    SendDlgItemMessageA(d, kOverlap, CB_SETITEMDATA, at, item.value);
  }
  // A stored tolerance that is not among the items gives -1 and a blank box; the value itself is
  // kept and still goes into the report.
  SendDlgItemMessageA(d, kOverlap, CB_SETCURSEL, s.overlap[s.family] ? OverlapSelection(s.family, *s.overlap[s.family]) : -1, 0);
  SendDlgItemMessageA(d, kReport, LB_RESETCONTENT, 0, 0);
  // The report list is already empty here, so a missing set or a failed open leaves no lines of
  // the previous choice. BuildReport reads the records these two calls fill, so they must come
  // first.
  if (!BothExist(s) || !s.open || !s.open(s.context, 1, s.set1) || !s.open(s.context, 2, s.set2)) return;
  BRKITCalculateRespReportInfo(s.info1, s.hypnogram, 0);
  BRKITCalculateRespReportInfo(s.info2, s.hypnogram, 0);
  int32_t length = 0;
  HRESPBLOCK block = BuildReport(s, &length);
  if (!block) return;
  if (const char* text = static_cast<const char*>(plat::MovableLock(block))) {
    // A negative length becomes 0 and one beyond the block is cut to the block's size, which keeps
    // ReportLines inside the locked memory.
    const size_t size = std::min(static_cast<size_t>(std::max(length, 0)), plat::MovableSize(block));
    for (const std::string& line : ReportLines(text, size))
      SendDlgItemMessageA(d, kReport, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    plat::MovableUnlock(block);
  }
  // Reached also when the lock failed, so the block is released either way.
  plat::MovableFree(block);
}

// Builds the text anew from the two records as they stand, without reopening files; the block goes
// to PutOnClipboard and is not freed here.
void CopyTable(HWND d, const CompareSession& s) {
  int32_t length = 0;
  winskel::PutOnClipboard(d, CF_TEXT, BuildReport(s, &length));
}

void CompareInit(HWND d, CompareSession& s) {
  for (const SetItem& item : CompareSetItems(s.exists))
    for (int id : {kSet1, kSet2}) {
      const int at = static_cast<int>(SendDlgItemMessageA(d, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text.c_str())));
      SendDlgItemMessageA(d, id, CB_SETITEMDATA, at, item.index);
    }
  // The position in this list is the family number, so the order must stay as it is;
  // CompareCommand stores the position itself.
  for (const char* f : {"Resp", "Arousal", "PLM"}) winskel::ComboAdd(d, kFamily, f);
  winskel::ComboSelect(d, kFamily, s.family);
  // The extent is in pixels and lets long report lines be scrolled sideways.
  SendDlgItemMessageA(d, kReport, LB_SETHORIZONTALEXTENT, 1600, 0);
  Refresh(d, s);
}

INT_PTR CompareCommand(HWND d, CompareSession& s, int id, int code) {
  if (code == CBN_SELCHANGE) {
    const LRESULT sel = SendDlgItemMessageA(d, id, CB_GETCURSEL, 0, 0);
    if (sel < 0) return TRUE;
    const int value = static_cast<int>(SendDlgItemMessageA(d, id, CB_GETITEMDATA, sel, 0));
    if (id == kSet1) s.set1 = value;
    else if (id == kSet2) s.set2 = value;
    else if (id == kFamily) s.family = static_cast<int>(sel);
    else if (id == kOverlap && s.overlap[s.family]) *s.overlap[s.family] = value;
    Refresh(d, s);
    return TRUE;
  }
  if (id == kCopy) return CopyTable(d, s), TRUE;
  if (id == kHelp) {
    if (s.help) s.help(s.context);
    return TRUE;
  }
  if (id == IDOK || id == IDCANCEL) return EndDialog(d, 1), TRUE;
  return FALSE;
}

// Every way out ends the dialog with 1, the close box too.
const winskel::DialogClass<CompareSession> kCompare{
    .init = CompareInit, .command = CompareCommand, .close = [](HWND d, CompareSession&) -> INT_PTR {
      EndDialog(d, 1);
      return TRUE;
    }};
INT_PTR CALLBACK CompareProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) { return winskel::DialogDispatch(kCompare, d, msg, wp, lp); }

}  // namespace

// An unknown family falls back to 0 before anything indexes overlap with it.
void RunCompareDialog(HWND owner, CompareSession& s) {
  if (s.family < 0 || s.family > 2) s.family = 0;
  DialogBoxParamA(s.module, "CMPSCORESETUP", owner, CompareProc, reinterpret_cast<LPARAM>(&s));
}

}  // namespace airscan_plug
