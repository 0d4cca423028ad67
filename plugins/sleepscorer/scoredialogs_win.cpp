/*
 * Runs the setup, new-score, select and compare dialogs as modal windows. RunDialog passes a state
 * struct to the dialog procedure, which gives DialogSkeleton one function to fill the controls and
 * one to handle commands. Commands change working values in the state and redraw what depends on
 * them, while the rules come from the plain functions on the score book. Each dialog closes
 * through EndWith, which keeps the result in the state too. Only OK in the setup and new-score
 * dialogs changes the book.
 */
#include "plugins/sleepscorer/scoredialogs_win.h"

#include <cstdio>
#include <cstring>

#include "paneutil.h"
#include "platform/winskel/winskel.h"
#include "resources/sleepscorer/scoredialogs_res.h"
#include "sleepchart.h"

namespace sleepscorer {

namespace {

// Lets a command handler close the dialog and answer TRUE in one return statement; EndWith itself
// is defined further down.
INT_PTR End(HWND dlg, DialogEnd* s, INT_PTR result) { return EndWith(dlg, s, result); }

HWND Item(HWND dlg, int id) { return GetDlgItem(dlg, id); }

void ClearList(HWND combo) { SendMessageA(combo, CB_RESETCONTENT, 0, 0); }
void AddItem(HWND combo, const char* text, LPARAM data) {
  // The data is attached at the index that the list answers, since a sorted list may insert the
  // text anywhere. A negative answer means that the text was not added.
  const LRESULT i = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  if (i >= 0) SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(i), data);
}
void SelectIndex(HWND combo, int index) { SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
// Selects the first item with this data. Without a match the selection is cleared, so the list
// never shows an item that differs from the wanted value.
void SelectData(HWND combo, LPARAM data) {
  const LRESULT n = SendMessageA(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i)
    if (SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) return SelectIndex(combo, static_cast<int>(i));
  SelectIndex(combo, -1);
}
int Chosen(HWND combo) { return static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0)); }
// -1 stands for no selection, which works because the items here carry slots, standards or epoch
// lengths, none of them negative.
LPARAM ChosenData(HWND combo) {
  const int i = Chosen(combo);
  return i < 0 ? -1 : SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
}

// The standards whose settings file exists, by name, with their number as item data.
void FillStandards(HWND combo, const ScoreBook& b) {
  ClearList(combo);
  for (int t : OfferedStandards(b)) {
    char name[32] = {};
    // The names are asked from slot 1's record, with the standard's number as index; it need not
    // be the record being scored.
    NSLEEPCHARTGetTextInfo(b.slots[0], HYPTEXT_STANDARDNAME, t, name);
    AddItem(combo, name, t);
  }
}

// "Score%i" for each slot, with the slot as item data.
void AddSlots(HWND combo, const std::vector<int>& slots) {
  char name[16];
  for (int k : slots) {
    // Slots count from 0 inside and from 1 on screen: slot 0 shows as Score1 and slot 15 as
    // Score16.
    std::snprintf(name, sizeof name, "Score%i", k + 1);
    AddItem(combo, name, k);
  }
}

// ---- setup -----------------------------------------------------------------------------

void ShowTopics(HWND dlg, const SetupValues& v) {
  for (int i = 0; i < 4; ++i) {
    const bool on = i < v.topicCount;
    for (int id : {IDC_TOPICLABEL1 + i, IDC_TOPICSHORT1 + i}) {
      HWND e = Item(dlg, id);
      if (!e) continue;  // the template holds the fields of topics 1 and 2 only
      EnableWindow(e, on);
      // Fields beyond the topic count are emptied on screen only. The labels stay in v, so raising
      // the count again brings them back.
      SetWindowTextA(e, on ? (id < IDC_TOPICSHORT1 ? v.topicLabel[i] : v.topicShort[i]) : "");
    }
  }
}

void TakeTopicField(HWND dlg, SetupValues& v, int id) {
  HWND e = Item(dlg, id);
  // A disabled field was emptied by ShowTopics; reading it would overwrite the kept label with an
  // empty text.
  if (!e || !IsWindowEnabled(e)) return;
  const bool label = id < IDC_TOPICSHORT1;
  const int i = id - (label ? IDC_TOPICLABEL1 : IDC_TOPICSHORT1);
  char text[32] = {};
  // The size counts the NUL: 15 + 1 for a label and 3 + 1 for a short name, which are just the
  // sizes of the arrays in SetupValues. The typing limit of 10 does not cut a label set by the
  // program, so one of up to 15 characters survives an OK.
  GetWindowTextA(e, text, label ? kTopicLabelKept + 1 : kTopicShortTyped + 1);
  if (label)
    std::snprintf(v.topicLabel[i], sizeof v.topicLabel[i], "%s", text);
  else
    std::snprintf(v.topicShort[i], sizeof v.topicShort[i], "%s", text);
}

}  // namespace

INT_PTR CALLBACK SetupDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto init = [](HWND dlg, SetupDialogState& s) {
    s.v = SetupOpen(*s.book, *s.set);
    const SetupValues& v = s.v;
    CheckDlgButton(dlg, IDC_ALPHADELTA, v.alphaDelta ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dlg, IDC_AUTOPANELHIDE, v.autoPanelHide ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dlg, IDC_JUMPLAST, v.lastChgEpoch ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dlg, IDC_SHOWUPDATE, v.showUpdateMark ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dlg, IDC_NONSCORESPT, v.nonScoreSpt ? BST_CHECKED : BST_UNCHECKED);
    // The data is unused in this list and the next: the position itself is the value, so the order
    // of the texts must stay as it is.
    for (const char* t : {"  0 ", "  1 ", "  2 "}) AddItem(Item(dlg, IDC_TOPICCOUNT), t, 0);
    SelectIndex(Item(dlg, IDC_TOPICCOUNT), v.topicCount);
    for (const char* t : {"Clock", "min", "sec"}) AddItem(Item(dlg, IDC_TIMEUNIT), t, 0);
    SelectIndex(Item(dlg, IDC_TIMEUNIT), v.timeUnit);
    for (int i = 0; i < 4; ++i) {
      SendDlgItemMessageA(dlg, IDC_TOPICLABEL1 + i, EM_LIMITTEXT, kTopicLabelTyped, 0);
      SendDlgItemMessageA(dlg, IDC_TOPICSHORT1 + i, EM_LIMITTEXT, kTopicShortTyped, 0);
    }
    HWND types = Item(dlg, IDC_INITTYPE);
    FillStandards(types, *s.book);
    SelectData(types, v.initScoreType);
    // The list is shown only when there is a choice. With one standard, or none in single-score
    // mode, it stays as the template has it.
    if (SendMessageA(types, CB_GETCOUNT, 0, 0) > 1) {
      ShowWindow(Item(dlg, IDC_INITTYPELABEL), SW_SHOW);
      ShowWindow(types, SW_SHOW);
    }
    ShowTopics(dlg, v);
  };
  auto command = [](HWND dlg, SetupDialogState& s, int id, int code) -> INT_PTR {
    SetupValues& v = s.v;
    auto checked = [&] { return IsDlgButtonChecked(dlg, id) == BST_CHECKED ? 1 : 0; };
    switch (id) {
      case IDC_ALPHADELTA: v.alphaDelta = checked(); return TRUE;
      case IDC_AUTOPANELHIDE: v.autoPanelHide = checked(); return TRUE;
      case IDC_JUMPLAST: v.lastChgEpoch = checked(); return TRUE;
      case IDC_SHOWUPDATE: v.showUpdateMark = checked(); return TRUE;
      case IDC_NONSCORESPT: v.nonScoreSpt = checked(); return TRUE;
      case IDC_TOPICCOUNT:
        if (code == CBN_SELCHANGE) {
          v.topicCount = Chosen(Item(dlg, id));
          ShowTopics(dlg, v);
        }
        return TRUE;
      case IDC_TIMEUNIT:
        if (code == CBN_SELCHANGE) v.timeUnit = Chosen(Item(dlg, id));
        return TRUE;
      case IDC_INITTYPE:
        // Without a selection the data is -1, and the earlier type is kept.
        if (code == CBN_SELCHANGE && ChosenData(Item(dlg, id)) >= 0)
          v.initScoreType = static_cast<int32_t>(ChosenData(Item(dlg, id)));
        return TRUE;
      case IDOK:
        // A label typed and confirmed with Enter never lost the focus: it is taken here too.
        for (int i = 0; i < 4; ++i) TakeTopicField(dlg, v, IDC_TOPICLABEL1 + i), TakeTopicField(dlg, v, IDC_TOPICSHORT1 + i);
        // Until here the changes live in the state alone, so Cancel drops them by simply closing.
        SetupApply(*s.book, *s.set, v);
        return End(dlg, &s, IDOK);
      case IDCANCEL: return End(dlg, &s, IDCANCEL);
    }
    // One range covers the label and the short-name fields, so their ids must follow each other
    // without a gap. An id in between would give TakeTopicField an index past the four topics.
    if (id >= IDC_TOPICLABEL1 && id < IDC_TOPICSHORT1 + 4 && code == EN_KILLFOCUS) TakeTopicField(dlg, v, id);
    return TRUE;
  };
  return DialogSkeleton<SetupDialogState>(dlg, msg, wp, lp, init, command);
}

// ---- new score ---------------------------------------------------------------------------

namespace {

// The list is rebuilt each time because its lengths depend on the standard. The total follows the
// working epoch length: 8 hours in 30-second epochs show as Total Epoch = 960.
void ShowEpochChoices(HWND dlg, const NewScoreDialogState& s) {
  HWND list = Item(dlg, IDC_EPOCHLIST);
  ClearList(list);
  for (const Choice& c : EpochLengthChoices(s.v.scoreType)) AddItem(list, c.text.c_str(), c.data);
  SelectData(list, s.v.epochTime);
  char total[40];
  std::snprintf(total, sizeof total, "Total Epoch = %i",
                static_cast<int>(DialogTotalEpochs(s.book->totalPoints, s.book->rate, s.v.epochTime)));
  SetDlgItemTextA(dlg, IDC_TOTALEPOCH, total);
}

}  // namespace

INT_PTR CALLBACK NewScoreDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto init = [](HWND dlg, NewScoreDialogState& s) {
    // The type starts from the initial type of the setup, not from the type last used in the book.
    s.v = NewScoreValues{s.book->epochTime, s.book->initScoreType};
    if (s.book->multiScore) {
      FillStandards(Item(dlg, IDC_SCORETYPE), *s.book);
      SelectData(Item(dlg, IDC_SCORETYPE), s.v.scoreType);
    }
    ShowEpochChoices(dlg, s);
  };
  auto command = [](HWND dlg, NewScoreDialogState& s, int id, int code) -> INT_PTR {
    // Anything but a changed selection gives -1, so the focus and drop-down messages of both lists
    // pass without effect.
    const LPARAM data = code == CBN_SELCHANGE ? ChosenData(Item(dlg, id)) : -1;
    // A length must be above 0, whereas 0 is a valid standard; hence the different limits in the
    // two branches.
    if (id == IDC_EPOCHLIST && data > 0) {
      s.v.epochTime = static_cast<int32_t>(data);
      ShowEpochChoices(dlg, s);
    } else if (id == IDC_SCORETYPE && data >= 0) {
      ChooseScoreType(s.v, static_cast<int32_t>(data));
      // Choosing a standard can change the epoch length to 30, so the list and the total are shown
      // anew.
      ShowEpochChoices(dlg, s);
    } else if (id == IDOK) {
      // OK only notes the length and the type in the book; no score is made here. After Cancel the
      // picked length is still in the state.
      s.book->epochTime = s.v.epochTime;
      s.book->scoreType = static_cast<int16_t>(s.v.scoreType);
      return End(dlg, &s, IDOK);
    } else if (id == IDCANCEL) {
      return End(dlg, &s, IDCANCEL);
    }
    return TRUE;
  };
  return DialogSkeleton<NewScoreDialogState>(dlg, msg, wp, lp, init, command);
}

// ---- select ------------------------------------------------------------------------------

namespace {

void ShowChoice(HWND dlg, const SelectDialogState& s) {
  // Every radio button is set on each call, so exactly the chosen one is marked whatever was
  // marked before.
  for (int k = 0; k < kSlots; ++k) CheckDlgButton(dlg, IDC_SLOTRADIO1 + k, k == s.choice ? BST_CHECKED : BST_UNCHECKED);
  EnableWindow(Item(dlg, IDOK), SelectEnabled(*s.book, s.choice));
  EnableWindow(Item(dlg, IDC_SELECTNEW), NewEnabled(*s.book, s.choice));
}

}  // namespace

INT_PTR CALLBACK SelectScoreDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto init = [](HWND dlg, SelectDialogState& s) {
    s.choice = s.book->current;
    for (int k = 1; k <= kSlots; ++k) SetDlgItemTextA(dlg, IDC_SLOTTEXT1 + k - 1, SlotText(*s.book, k).c_str());
    ShowChoice(dlg, s);
  };
  auto command = [](HWND dlg, SelectDialogState& s, int id, int) -> INT_PTR {
    if (id >= IDC_SLOTRADIO1 && id < IDC_SLOTRADIO1 + kSlots) {
      // The radio buttons' ids must run on in slot order, because the distance from the first id
      // is the slot: the fifth button gives 4.
      s.choice = id - IDC_SLOTRADIO1;
      ShowChoice(dlg, s);
    } else if (id == IDOK || id == IDC_SELECTNEW || id == IDCANCEL) {
      // The button's id is the result. IDOK is 1, the value of kSelectChosen; IDCANCEL is 2, which
      // SwitchScore answers with no change.
      return End(dlg, &s, id);
    }
    return TRUE;
  };
  return DialogSkeleton<SelectDialogState>(dlg, msg, wp, lp, init, command);
}

// ---- compare -----------------------------------------------------------------------------

std::vector<std::string> AgreementLines(HHYPINFO first, HHYPINFO second, int32_t sep) {
  int32_t length = 0;
  HHYPTEXT text = NSLEEPCHARTCreateScoreCmpareTextImage(first, second, sep, &length);
  if (!text) return {};
  std::vector<std::string> lines;
  if (const char* p = static_cast<const char*>(GlobalLock(text))) {
    // The lines are copied while the block is locked, so they outlive it. A negative length counts
    // as 0 and gives no lines.
    lines = TableLines(p, length > 0 ? static_cast<size_t>(length) : 0);
    GlobalUnlock(text);
  }
  // The block belongs to this function and is freed even when it could not be locked.
  GlobalFree(text);
  return lines;
}

bool CopyAgreementTable(HWND owner, HHYPINFO first, HHYPINFO second) {
  int32_t length = 0;
  // The block is not freed here, unlike in AgreementLines: memory placed on the clipboard belongs
  // to the system.
  return winskel::PutOnClipboard(owner, CF_TEXT, NSLEEPCHARTCreateScoreCmpareTextImage(first, second, 2, &length));
}

namespace {

// Redraws everything that depends on the two chosen slots. The second list is refilled each time,
// since it offers only slots with the first one's standard.
void FillSecond(HWND dlg, CompareDialogState& s) {
  SelectData(Item(dlg, IDC_CMPFIRST), s.first);
  HWND second = Item(dlg, IDC_CMPSECOND);
  ClearList(second);
  AddSlots(second, CompareSecondSlots(*s.book, s.first));
  SelectData(second, s.second);
  HWND table = Item(dlg, IDC_CMPTABLE);
  // Emptied before the check below, so an early return leaves no table of an earlier pair on
  // screen.
  SendMessageA(table, LB_RESETCONTENT, 0, 0);
  const ScoreBook& b = *s.book;
  // The test for negative slots must come first, as the slots are used as indexes right after it.
  // Both slots need a score before their records are compared.
  if (s.first < 0 || s.second < 0 || b.slotStates[s.first] <= 0 || b.slotStates[s.second] <= 0) return;
  for (const std::string& line : AgreementLines(b.slots[s.first], b.slots[s.second], 3))
    SendMessageA(table, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

}  // namespace

INT_PTR CALLBACK CompareScoreDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto init = [](HWND dlg, CompareDialogState& s) {
    // Both sides start on the current slot, so the first table compares that score with itself.
    s.first = s.second = s.book->current;
    AddSlots(Item(dlg, IDC_CMPFIRST), CompareFirstSlots(*s.book));
    FillSecond(dlg, s);
  };
  auto command = [](HWND dlg, CompareDialogState& s, int id, int code) -> INT_PTR {
    const ScoreBook& b = *s.book;
    if ((id == IDC_CMPFIRST || id == IDC_CMPSECOND) && code == CBN_SELCHANGE) {
      const LPARAM k = ChosenData(Item(dlg, id));
      // A cleared selection gives -1 and leaves the earlier slot in place.
      if (k >= 0 && k < kSlots) (id == IDC_CMPFIRST ? s.first : s.second) = static_cast<int>(k);
      FillSecond(dlg, s);
    } else if (id == IDC_CMPCOPY) {
      // The same condition as in FillSecond, so Copy does nothing when no table can be shown.
      if (s.first >= 0 && s.second >= 0 && b.slotStates[s.first] > 0 && b.slotStates[s.second] > 0)
        CopyAgreementTable(dlg, b.slots[s.first], b.slots[s.second]);
    } else if (id == IDOK || id == IDCANCEL) {
      return End(dlg, &s, id);
    }
    return TRUE;
  };
  return DialogSkeleton<CompareDialogState>(dlg, msg, wp, lp, init, command);
}

// The result goes both into the state, for a caller that holds it, and to EndDialog, which makes
// RunDialog return it. A null state only closes the dialog.
INT_PTR EndWith(HWND dlg, DialogEnd* state, INT_PTR result) {
  if (state) state->result = result;
  EndDialog(dlg, result);
  return TRUE;
}

void CenterDialog(HWND dlg) { PaneUtilPlaceDialog(dlg); }

INT_PTR RunDialog(HINSTANCE module, const char* name, HWND owner, DLGPROC proc, DialogEnd& state) {
  // Cleared first, so a state used for a second run does not keep the earlier result if the dialog
  // cannot be shown.
  state.result = 0;
  const INT_PTR r = DialogBoxParamA(module, name, owner, proc, reinterpret_cast<LPARAM>(&state));
  // DialogBoxParamA answers 0 for an invalid owner window and -1 when the dialog cannot be made.
  // Both become IDCANCEL, so callers need no separate failure case.
  return r <= 0 ? IDCANCEL : r;
}

}  // namespace sleepscorer
