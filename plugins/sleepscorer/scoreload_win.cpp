// The format import's dialog: the head of the chosen file beside the import format, which the
// user can change and store before the file is read.
#include <cstdio>
#include <cstring>

#include "platform/mbcs.h"
#include "plugins/sleepscorer/scoredialogs_win.h"
#include "resources/sleepscorer/scoredialogs_res.h"

namespace sleepscorer {

namespace {

using scoreload::StageImportFormat;

HWND Item(HWND dlg, int id) { return GetDlgItem(dlg, id); }

// The value is attached at the position that CB_ADDSTRING answers, which is the right item even in
// a sorted list. A negative answer means that the text was not added, so no data is set.
void Add(HWND combo, const char* text, LPARAM data) {
  const LRESULT i = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  if (i >= 0) SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(i), data);
}
// Each number is both the text and the item data. A range that starts at 0 also has index equal to
// value, which the lists read by index need.
void Numbers(HWND combo, int from, int to) {
  char t[8];
  for (int i = from; i <= to; ++i) std::snprintf(t, sizeof t, "%3i", i), Add(combo, t, i);
}
void ByIndex(HWND dlg, int id, int32_t index) { SendDlgItemMessageA(dlg, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
// Selects the first item whose data matches. A value that the list does not offer clears the
// selection, so the field shows blank instead of a wrong choice.
void ByData(HWND dlg, int id, int32_t data) {
  HWND c = Item(dlg, id);
  const LRESULT n = SendMessageA(c, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i)
    if (SendMessageA(c, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) {
      SendMessageA(c, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  SendMessageA(c, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}
int32_t Index(HWND dlg, int id) { return static_cast<int32_t>(SendDlgItemMessageA(dlg, id, CB_GETCURSEL, 0, 0)); }
// Answers -1 when nothing is selected, which is why Command tests the value before it stores it.
int32_t Data(HWND dlg, int id) {
  const int32_t i = Index(dlg, id);
  return i < 0 ? -1 : static_cast<int32_t>(SendDlgItemMessageA(dlg, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
}

// Lists whose items carry no data keep their value as the item index.
struct IndexList {
  int id;
  // A pointer to member, so that one loop can show and store all these lists on whichever format
  // is passed.
  int32_t StageImportFormat::*field;
};
const IndexList kIndexLists[] = {
    {IDC_LOADDATACOL, &StageImportFormat::dataLineBias},     {IDC_LOADDELIMIT, &StageImportFormat::delimitChar},
    {IDC_LOADSTARTLINE, &StageImportFormat::dataStartLine},  {IDC_LOADTIMECOL, &StageImportFormat::timeLineBias},
    {IDC_LOADEPOCHNOSTART, &StageImportFormat::checkEpochNoStart},
};

// The texts of the format: stage labels 0-9 and the marks of topics 1 and 2.
char* TextOf(StageImportFormat& f, int id) {
  // Relies on consecutive control ids: IDC_LOADSCORE0 + 3 is score[3], and IDC_LOADTOPIC2 must
  // follow IDC_LOADTOPIC1 directly to give topic[1].
  if (id >= IDC_LOADSCORE0 && id < IDC_LOADSCORE0 + 10) return f.score[id - IDC_LOADSCORE0];
  if (id == IDC_LOADTOPIC1 || id == IDC_LOADTOPIC2) return f.topic[id - IDC_LOADTOPIC1];
  return nullptr;
}
// Must accept exactly the ids for which TextOf has a buffer: ShowFormat and TakeText use that
// pointer without a null test.
bool IsText(int id) { return (id >= IDC_LOADSCORE0 && id < IDC_LOADSCORE0 + 10) || id == IDC_LOADTOPIC1 || id == IDC_LOADTOPIC2; }

// Needs the lists filled already, since it only selects among existing items. Setting a selection
// by message sends no CBN_SELCHANGE, so this does not run Command's list branch again.
void ShowFormat(HWND dlg, const ScoreLoadDialogState& s) {
  StageImportFormat& f = s.import->format;
  ByData(dlg, IDC_LOADFORMAT, *s.loadType);
  ByData(dlg, IDC_LOADSTEP, f.epochStep);
  ByData(dlg, IDC_LOADEPOCH, f.epochTime);
  for (const IndexList& l : kIndexLists) ByIndex(dlg, l.id, f.*l.field);
  ByIndex(dlg, IDC_LOADTOPIC1COL, f.topocLineBias[0]);
  ByIndex(dlg, IDC_LOADTOPIC2COL, f.topocLineBias[1]);
  CheckDlgButton(dlg, IDC_LOADTIMECHECK, f.checkTimeSw ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dlg, IDC_LOADEPOCHNO, f.checkEpochNo ? BST_CHECKED : BST_UNCHECKED);
  EnableWindow(Item(dlg, IDC_LOADTIMECOL), f.checkTimeSw != 0);
  char n[16];
  std::snprintf(n, sizeof n, "%i", static_cast<int>(s.import->startEpoch));
  SetDlgItemTextA(dlg, IDC_LOADSTARTEPOCH, n);
  // Walks the whole id range from the first label to the last mark; IsText skips any other id in
  // between.
  for (int id = IDC_LOADSCORE0; id <= IDC_LOADTOPIC2; ++id)
    if (IsText(id)) SetDlgItemTextA(dlg, id, TextOf(f, id));
}

void TakeText(HWND dlg, ScoreLoadDialogState& s, int id) {
  char text[scoreload::kLabelSize + 1] = {};
  // The count includes the terminating zero, so at most kLabelSize - 1 bytes arrive.
  GetDlgItemTextA(dlg, id, text, scoreload::kLabelSize);
  plat::CopyText932(TextOf(s.import->format, id), scoreload::kLabelSize, text);
}

// 0-1000 becomes the start epoch; anything else is refused and the stored value shown again.
void TakeStartEpoch(HWND dlg, ScoreLoadDialogState& s) {
  char text[8] = {};
  // A count of 6 takes five characters at most, so the number cannot exceed 99999.
  GetDlgItemTextA(dlg, IDC_LOADSTARTEPOCH, text, 6);
  // Starts false for an empty field, so blank text is refused like "12a" or "-1".
  bool digits = text[0] != 0;
  for (const char* p = text; *p; ++p) digits = digits && *p >= '0' && *p <= '9';
  const int32_t v = scoreload::DecimalValue(text);
  if (digits && v >= 0 && v <= scoreload::kMaxStartEpoch) {
    s.import->startEpoch = v;
    return;
  }
  MessageBeep(0);
  char n[16];
  std::snprintf(n, sizeof n, "%i", static_cast<int>(s.import->startEpoch));
  SetDlgItemTextA(dlg, IDC_LOADSTARTEPOCH, n);
}

void Fill(HWND dlg, const ScoreLoadDialogState& s) {
  char title[scoreload::kTitleSize];
  // Formats without a title are left out, so the position may differ from the format number: with
  // titles for 0 and 2 only, format 2 stands at index 1. The number is therefore kept as item
  // data.
  for (int n = 0; n < scoreload::kFormats; ++n)
    if (scoreload::ReadFormatTitle(n, s.inf, title) > 0) Add(Item(dlg, IDC_LOADFORMAT), title, n);
  for (int v : {10, 20, 30}) {
    char t[8];
    std::snprintf(t, sizeof t, "  %i ", v);
    Add(Item(dlg, IDC_LOADEPOCH), t, v);
  }
  Numbers(Item(dlg, IDC_LOADDATACOL), 0, 32);
  // The order is the stored value: comma 0, space 1, tab 2. The item data is not used here.
  for (const char* t : {"  ,  ", "Space", " Tab "}) Add(Item(dlg, IDC_LOADDELIMIT), t, 0);
  Numbers(Item(dlg, IDC_LOADSTARTLINE), 0, 128);
  Numbers(Item(dlg, IDC_LOADTIMECOL), 0, 16);
  for (const char* t : {" 0 ", " 1 "}) Add(Item(dlg, IDC_LOADEPOCHNOSTART), t, 0);
  const struct { const char* text; int data; } steps[] = {{" OFF ", 0}, {"  1  ", 1}, {"  2  ", 2}, {"  5  ", 5},
                                                         {" 10  ", 10}, {" 20  ", 20}, {" 30  ", 30}, {" 60  ", 60}};
  for (const auto& st : steps) Add(Item(dlg, IDC_LOADSTEP), st.text, st.data);
  for (int id : {IDC_LOADTOPIC1COL, IDC_LOADTOPIC2COL}) {
    // OFF takes index 0, so column 1 stands at index 1 and column 32 at index 32; the index is
    // stored as the column.
    Add(Item(dlg, id), "OFF", 0);
    Numbers(Item(dlg, id), 1, 32);
  }
  SetDlgItemTextA(dlg, IDC_LOADFILE, s.path ? s.path : "");
  const scoreload::ScoreImport& im = *s.import;
  HWND preview = Item(dlg, IDC_LOADPREVIEW);
  if (!im.preview.empty())
    for (const std::string& line : scoreload::PreviewLines(im.preview.data(), im.previewCount))
      SendMessageA(preview, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  SendMessageA(preview, LB_SETCURSEL, static_cast<WPARAM>(im.previewLine), 0);
}

// Changes go straight into the import's format and load type, also when the dialog is cancelled
// later; only OK writes the format to the INF file. Init reads the format afresh at the next
// opening.
INT_PTR Command(HWND dlg, ScoreLoadDialogState& st, int id, int code) {
  ScoreLoadDialogState* s = &st;
  StageImportFormat& f = s->import->format;
  // A list box's LBN_SELCHANGE has the same value, 1. A selection in the preview would land here
  // too, match no id and change nothing.
  if (code == CBN_SELCHANGE) {
    if (id == IDC_LOADFORMAT && Data(dlg, id) >= 0) {
      *s->loadType = Data(dlg, id);
      // Replaces the format in memory, so edits made under the previous choice and not confirmed
      // with OK are dropped.
      scoreload::ReadFormat(f, *s->loadType, s->inf);
      ShowFormat(dlg, *s);
    } else if (id == IDC_LOADSTEP && Data(dlg, id) >= 0) {
      f.epochStep = Data(dlg, id);
    } else if (id == IDC_LOADEPOCH && Data(dlg, id) > 0) {
      f.epochTime = Data(dlg, id);
    } else if (id == IDC_LOADTOPIC1COL || id == IDC_LOADTOPIC2COL) {
      f.topocLineBias[id - IDC_LOADTOPIC1COL] = Index(dlg, id);
    } else {
      for (const IndexList& l : kIndexLists)
        if (l.id == id && Index(dlg, id) >= 0) f.*l.field = Index(dlg, id);
    }
    return TRUE;
  }
  switch (id) {
    case IDC_LOADEPOCHNO: f.checkEpochNo = IsDlgButtonChecked(dlg, id) == BST_CHECKED; return TRUE;
    case IDC_LOADTIMECHECK:
      f.checkTimeSw = IsDlgButtonChecked(dlg, id) == BST_CHECKED;
      // Shows everything again because ShowFormat is what enables or greys the time column.
      ShowFormat(dlg, *s);
      return TRUE;
    case IDC_LOADSTARTEPOCH:
      if (code == EN_KILLFOCUS) TakeStartEpoch(dlg, *s);
      return TRUE;
    case IDOK:
      // Texts typed and confirmed with Enter never lost the focus: they are taken here too.
      for (int t = IDC_LOADSCORE0; t <= IDC_LOADTOPIC2; ++t)
        if (IsText(t)) TakeText(dlg, *s, t);
      // A refused number does not keep the dialog open: the last valid start epoch stands. The
      // texts must be taken before WriteFormat, which stores what f holds by then.
      TakeStartEpoch(dlg, *s);
      scoreload::WriteFormat(f, *s->loadType, s->inf);
      return EndWith(dlg, s, IDOK);
    case IDCANCEL: return EndWith(dlg, s, IDCANCEL);
  }
  if (IsText(id) && code == EN_KILLFOCUS) TakeText(dlg, *s, id);
  return TRUE;
}

// The order matters: the format is read first, then the lists are filled, and only then can
// ShowFormat find the items to select.
void Init(HWND dlg, ScoreLoadDialogState& s) {
  scoreload::ReadFormat(s.import->format, *s.loadType, s.inf);
  Fill(dlg, s);
  ShowFormat(dlg, s);
}

}  // namespace

INT_PTR CALLBACK ScoreLoadSetupDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  return DialogSkeleton<ScoreLoadDialogState>(
      dlg, msg, wp, lp, [](HWND d, ScoreLoadDialogState& s) { Init(d, s); },
      [](HWND d, ScoreLoadDialogState& s, int id, int code) -> INT_PTR { return Command(d, s, id, code); });
}

}  // namespace sleepscorer
