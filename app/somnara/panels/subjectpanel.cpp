// The subject panel: the subject and recording texts of the open recording, edited in place.
// Every accepted edit goes into the main record and RECORDHUB's patient texts at once and makes
// the plug-ins ask again; only "Update File" writes the recording file.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/somnara/pluginhost/plugin_broadcast.h"
#include "app/somnara/mainwindow/skeleton.h"
#include "app/somnara/panels/subject.h"
#include "app/somnara/panels/subjectpanel.h"
#include "archivist.h"
#include "paneutil.h"
#include "platform/mbcs.h"
#include "platform/seams.h"
#include "platform/winskel/dialogskel.h"
#include "plugin.h"
#include "recordhub.h"
#include "resources/somnara/somnara_res.h"
#include "resources/somnara/subject_res.h"

namespace somnara {

namespace {

constexpr UINT kPanelRefresh = WM_USER + 101;

struct Panel {
  HWND dialog;
  HWND main;
  PlateRecord* rec;
  Subject& s() const { return rec->view.subject; }
};

Panel PanelOf(HWND dialog) {
  HWND main = GetParent(dialog);
  return Panel{dialog, main, StateOf<PlateRecord>(main)};
}

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

// The whole window text of a control (the field's own rule cuts it afterwards).
std::string WindowText(HWND control) {
  char text[kPatientText] = {};
  if (control) GetWindowTextA(control, text, sizeof text);
  return text;
}

// The selected entry of a list, taken whole (entries are at most 127 characters).
std::string SelectedEntry(HWND combo) {
  const LRESULT i = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (i == CB_ERR) return {};
  const LRESULT n = SendMessageA(combo, CB_GETLBTEXTLEN, i, 0);
  if (n == CB_ERR || n < 0 || n >= kPatientText) return {};
  char text[kPatientText] = {};
  SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
  return text;
}

void AddEntry(HWND combo, const char* text) { SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }

void AddNumbers(HWND combo, int first, int last) {
  char t[8];
  for (int i = first; i <= last; ++i) {
    std::snprintf(t, sizeof t, "%u", static_cast<unsigned>(i));
    AddEntry(combo, t);
  }
}

void SelectIndex(HWND combo, int index, int count) {
  SendMessageA(combo, CB_SETCURSEL, index >= 0 && index < count ? index : -1, 0);
}

void SelectText(HWND combo, const char* text) {
  const LRESULT i = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  SendMessageA(combo, CB_SETCURSEL, i == CB_ERR ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(i), 0);
}

void SetPatient(const Panel& p, int32_t item, const char* text) {
  if (p.rec->hub) RECORDHUBSetPatientText(p.rec->hub, item, text);
}

void AskPlugins(const Panel& p) { PluginBroadcastRequest(p.main, OPTN_WANTSETTINGS); }

// The remembered list of a field from its PATIENT.INF section.
void LoadList(const Panel& p, const SubjectField& f) {
  HWND combo = Item(p.dialog, f.control);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& e : ReadRemembered(TheViewer().paths.patient, f.section)) AddEntry(combo, e.c_str());
}

std::vector<std::string> ListEntries(HWND combo) {
  std::vector<std::string> out;
  const LRESULT n = SendMessageA(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    const LRESULT len = SendMessageA(combo, CB_GETLBTEXTLEN, i, 0);
    if (len == CB_ERR || len < 0 || len >= kPatientText) continue;
    char text[kPatientText] = {};
    SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    out.emplace_back(text);
  }
  return out;
}

const char* const kSexes[] = {"0", "M", "F"};

// Shows the stored values; a refused edit calls it to put the stored value back.
void ShowValues(const Panel& p) {
  const Subject& s = p.s();
  const SubjectAccess a = SubjectAccessFor(p.rec->s.privateMask, p.rec->s.reader, p.rec->view.readOnly != 0);
  size_t n = 0;
  const SubjectField* fields = SubjectFields(&n);
  for (size_t i = 0; i < n; ++i) {
    const SubjectField& f = fields[i];
    if (f.control == IDC_SUBJECT_SEX) continue;
    const char* text = SubjectText(p.rec->view.subject, f);
    const bool hidden = f.control == IDC_SUBJECT_NAME1 || f.control == IDC_SUBJECT_NAME2 ||
                        (f.control >= IDC_SUBJECT_REQDOCTOR && f.control <= IDC_SUBJECT_READER);
    HWND c = Item(p.dialog, f.control);
    if (hidden) {
      SetWindowTextA(c, a.masked ? Masked(text).c_str() : text);
      EnableWindow(c, !a.masked);
    } else {
      SetWindowTextA(c, text);
    }
  }
  SelectText(Item(p.dialog, IDC_SUBJECT_SEX), s.sex);
  SelectIndex(Item(p.dialog, IDC_SUBJECT_AGEYEARS), s.ageYears, 121);
  SelectIndex(Item(p.dialog, IDC_SUBJECT_AGEMONTHS), s.ageMonths, 12);
  HWND year = Item(p.dialog, IDC_SUBJECT_BIRTHYEAR);
  SelectIndex(year, s.birthYear - 1900, 150);
  if (s.birthYear > 2049) {
    char t[8];
    std::snprintf(t, sizeof t, "%i", s.birthYear);
    SetWindowTextA(year, t);
  }
  SelectIndex(Item(p.dialog, IDC_SUBJECT_BIRTHMONTH), s.birthMonth - 1, 12);
  SelectIndex(Item(p.dialog, IDC_SUBJECT_BIRTHDAY), s.birthDay - 1, 31);
  char t[32];
  HeightText(s.height10, t, sizeof t);
  SetWindowTextA(Item(p.dialog, IDC_SUBJECT_HEIGHT), t);
  WeightText(s.weight1000, t, sizeof t);
  SetWindowTextA(Item(p.dialog, IDC_SUBJECT_WEIGHT), t);
  EnableWindow(Item(p.dialog, IDC_SUBJECT_UPDATE), a.updateFile);
}

void Refresh(const Panel& p) {
  ShowValues(p);
  if (p.main) SetFocus(p.main);
}

// A refused edit: the stored value shows again, with a beep.
void Refuse(const Panel& p) {
  MessageBeep(0);
  ShowValues(p);
}

bool Editable(const Panel& p) { return p.rec->s.reader <= 1; }

// ID, names and sex: the control's text replaces the stored one when it differs.
void TakeText(const Panel& p, const SubjectField& f, const std::string& text) {
  if (!StoreFieldText(p.s(), f, text.c_str())) return;
  SetPatient(p, f.item, SubjectText(p.s(), f));
  AskPlugins(p);
}

// A remembered-list field after a selection (the entry) or a focus loss (the window text).
void TakeRemembered(const Panel& p, const SubjectField& f, const std::string& text, bool selection) {
  if (!StoreFieldText(p.s(), f, text.c_str())) return;
  const char* t = SubjectText(p.s(), f);
  SetPatient(p, f.item, t);
  if (t[0]) {
    HWND combo = Item(p.dialog, f.control);
    const bool drop = selection && plat::KeyState(VK_SHIFT) < 0;
    WriteRemembered(TheViewer().paths.patient, f.section, RewriteRemembered(ListEntries(combo), t, drop));
    LoadList(p, f);
    SelectText(combo, t);
    if (SendMessageA(combo, CB_GETCURSEL, 0, 0) == CB_ERR) SetWindowTextA(combo, t);
  }
  AskPlugins(p);
}

void ClearRemembered(const Panel& p, const SubjectField& f) {
  WriteRemembered(TheViewer().paths.patient, f.section, {});
  SendMessageA(Item(p.dialog, f.control), CB_RESETCONTENT, 0, 0);
}

void TakeMeasure(const Panel& p, bool height) {
  Subject& s = p.s();
  int32_t v = 0;
  const std::string text = WindowText(Item(p.dialog, height ? IDC_SUBJECT_HEIGHT : IDC_SUBJECT_WEIGHT));
  if (height ? ParseHeight(text.c_str(), &v) : ParseWeight(text.c_str(), &v)) {
    (height ? s.height10 : s.weight1000) = v;
  } else {
    MessageBeep(0);
  }
  char shown[32], number[16];
  if (height) HeightText(s.height10, shown, sizeof shown);
  else WeightText(s.weight1000, shown, sizeof shown);
  SetWindowTextA(Item(p.dialog, height ? IDC_SUBJECT_HEIGHT : IDC_SUBJECT_WEIGHT), shown);
  plat::CopyText932(height ? s.height : s.weight, kPatientText, shown);
  std::snprintf(number, sizeof number, "%i", height ? s.height10 : s.weight1000);
  SetPatient(p, height ? RHPAT_HEIGHT : RHPAT_WEIGHT, number);
  AskPlugins(p);
}

void StoreAge(const Panel& p) {
  Subject& s = p.s();
  char t[32];
  AgeText(s.ageYears, s.ageMonths, t, sizeof t);
  plat::CopyText932(s.age, kPatientText, t);
  SetPatient(p, RHPAT_AGE, t);
}

// Birth year, month or day from a selection (index) or a typed value.
void TakeBirth(const Panel& p, int id, bool selection) {
  Subject& s = p.s();
  HWND c = Item(p.dialog, id);
  int32_t value;
  if (selection) {
    const LRESULT i = SendMessageA(c, CB_GETCURSEL, 0, 0);
    if (i == CB_ERR) return;
    value = static_cast<int32_t>(i) + (id == IDC_SUBJECT_BIRTHYEAR ? 1900 : 1);
  } else {
    value = std::atoi(WindowText(c).c_str());
  }
  struct Range {
    int id;
    int32_t low, high;
    int32_t Subject::*field;
  };
  static constexpr Range kRanges[] = {{IDC_SUBJECT_BIRTHYEAR, 1900, 2100, &Subject::birthYear},
                                      {IDC_SUBJECT_BIRTHMONTH, 1, 12, &Subject::birthMonth},
                                      {IDC_SUBJECT_BIRTHDAY, 1, 31, &Subject::birthDay}};
  for (const Range& r : kRanges) {
    if (r.id != id) continue;
    if (value < r.low || value > r.high || s.*r.field == value) return;
    s.*r.field = value;
  }
  if (id != IDC_SUBJECT_BIRTHDAY) UpdateSubjectAge(p.dialog, p.rec);
  char t[32];
  BirthText(s.birthYear, s.birthMonth, s.birthDay, t, sizeof t);
  plat::CopyText932(s.birth, kPatientText, t);
  SetPatient(p, RHPAT_BIRTH, t);
  AskPlugins(p);
}

void TakeAgeSelection(const Panel& p, int id) {
  Subject& s = p.s();
  const LRESULT i = SendMessageA(Item(p.dialog, id), CB_GETCURSEL, 0, 0);
  if (i == CB_ERR) return;
  int32_t& field = id == IDC_SUBJECT_AGEYEARS ? s.ageYears : s.ageMonths;
  if (field == static_cast<int32_t>(i)) return;
  field = static_cast<int32_t>(i);
  StoreAge(p);
  AskPlugins(p);
}

void UpdateFile(const Panel& p) {
  PlateRecord* rec = p.rec;
  const Subject& s = p.s();
  char number[16];
  std::snprintf(number, sizeof number, "%i", s.height10);
  SetPatient(p, RHPAT_HEIGHT, number);
  std::snprintf(number, sizeof number, "%i", s.weight1000);
  SetPatient(p, RHPAT_WEIGHT, number);
  const bool japanese = TheViewer().language != 0;
  if (rec->openMode == 1) {
    if (PaneUtilNumberedDialog(p.dialog, TheViewer().instance,
                               japanese ? IDD_SUBJECT_UPDATE_JP : IDD_SUBJECT_UPDATE_EG) != 1)
      return;
    // A text that could not be written is said so, rather than passed over as saved.
    if (!RECORDHUBUpdatePatientInfo(rec->hub, rec->view.section)) {
      StatusShowString(p.main, 2, IDS_SUBJECTFAILED_JP, IDS_SUBJECTFAILED_EG);
      return;
    }
    PostMessageA(p.main, WM_COMMAND, CMD_SUBJECT_SAVED, 0);
    if (rec->db) ARCHIVISTSetInfo(rec->db, DBI_AUTOSCAN, 0, 1);
    AskPlugins(p);
  } else if (rec->openMode == 2) {
    StatusShowString(p.main, 2, IDS_READONLY_JP, IDS_READONLY_EG);
  }
}

void Init(const Panel& p) {
  HWND d = p.dialog;
  HWND sex = Item(d, IDC_SUBJECT_SEX);
  for (const char* x : kSexes) AddEntry(sex, x);
  SendMessageA(sex, CB_SETCURSEL, 0, 0);
  AddNumbers(Item(d, IDC_SUBJECT_BIRTHYEAR), 1900, 2049);
  AddNumbers(Item(d, IDC_SUBJECT_BIRTHMONTH), 1, 12);
  AddNumbers(Item(d, IDC_SUBJECT_BIRTHDAY), 1, 31);
  AddNumbers(Item(d, IDC_SUBJECT_AGEYEARS), 0, 120);
  AddNumbers(Item(d, IDC_SUBJECT_AGEMONTHS), 0, 11);
  size_t n = 0;
  const SubjectField* fields = SubjectFields(&n);
  for (size_t i = 0; i < n; ++i) {
    const SubjectField& f = fields[i];
    if (f.section) LoadList(p, f);
    if (f.limit) SendMessageA(Item(d, f.control), CB_LIMITTEXT, static_cast<WPARAM>(f.limit), 0);
  }
  ShowValues(p);
  Refresh(p);
}

// The controls' places as the template gave them, kept on the panel for its layout by height.
struct Rows {
  struct Child {
    HWND window;
    RECT at;
  };
  std::vector<Child> children;
  int32_t firstTop = 0, pitch = 0, scroll = 0;
};
constexpr char kRowsProp[] = "SomnaraSubjectRows";

Rows* RowsOf(HWND dialog) { return static_cast<Rows*>(GetPropA(dialog, kRowsProp)); }

void KeepTemplatePlaces(HWND dialog) {
  auto rows = std::make_unique<Rows>();
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    // A combo box's window reaches down over its list; its row holds only the closed box.
    COMBOBOXINFO cbi{};
    cbi.cbSize = sizeof cbi;
    if (GetComboBoxInfo(c, &cbi) && cbi.rcButton.bottom > 0) r.bottom = r.top + cbi.rcButton.bottom + cbi.rcButton.top;
    rows->children.push_back({c, r});
  }
  // The template's first row and its pitch, in this font's pixels.
  RECT unit{0, 2, 0, 11};
  MapDialogRect(dialog, &unit);
  rows->firstTop = unit.top;
  rows->pitch = unit.bottom;
  if (SetPropA(dialog, kRowsProp, rows.get())) rows.release();
}

// Rows closer together where the panel is low, a scroll bar where that is not enough; the
// "Update File" button stays within the panel's visible part.
void LayOutRows(HWND dialog) {
  Rows* rows = RowsOf(dialog);
  if (!rows) return;
  RECT client{};
  GetClientRect(dialog, &client);
  const int32_t height = client.bottom;
  std::vector<PanelItem> items;
  for (const Rows::Child& c : rows->children)
    items.push_back({c.at.top, c.at.bottom - c.at.top, GetDlgCtrlID(c.window) == IDC_SUBJECT_UPDATE});
  const PanelFit fit = FitPanelRows(items.data(), items.size(), rows->firstTop, rows->pitch, height);
  const int32_t most = std::max(0, fit.extent - height);
  rows->scroll = std::clamp(rows->scroll, 0, most);
  // The bar is a control of the panel's own (a picture of the panel shows it too), at the
  // right edge, as narrow as the room right of the rows asks (not below 8 pixels); the rows
  // give up what it covers (below).
  HWND bar = GetDlgItem(dialog, IDC_SUBJECT_SCROLL);
  int32_t right = 0;
  for (const Rows::Child& c : rows->children) right = std::max<int32_t>(right, c.at.right);
  const int32_t width = std::clamp<int32_t>(client.right - right - 1, 8, GetSystemMetrics(SM_CXVSCROLL));
  const int32_t barLeft = most ? client.right - width : client.right + 1;
  if (most) {
    if (!bar)
      bar = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | SBS_VERT, 0, 0, 0, 0, dialog,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_SUBJECT_SCROLL)),
                            reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE)), nullptr);
    if (bar) {
      SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, fit.extent - 1, UINT(height), rows->scroll, 0};
      SetScrollInfo(bar, SB_CTL, &si, TRUE);
      SetWindowPos(bar, HWND_TOP, client.right - width, 0, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
  } else if (bar) {
    ShowWindow(bar, SW_HIDE);
  }
  // Left edges and widths: the template's, unless the bar covers the right of a row.
  const size_t n = rows->children.size();
  std::vector<int32_t> xs(n), ws(n);
  std::vector<bool> fields(n);
  for (size_t i = 0; i < n; ++i) {
    const Rows::Child& c = rows->children[i];
    xs[i] = c.at.left;
    ws[i] = c.at.right - c.at.left;
    char kind[16] = {};
    GetClassNameA(c.window, kind, sizeof kind);
    fields[i] = lstrcmpiA(kind, "Edit") == 0 || lstrcmpiA(kind, "ComboBox") == 0;
  }
  if (most) {
    const int32_t edge = barLeft - 1;
    // A label that reaches under the bar (a unit after its field, "Kg") moves left, and the
    // field before it in its row gives up the room.
    for (size_t i = 0; i < n; ++i) {
      const RECT& at = rows->children[i].at;
      if (fields[i] || bar == rows->children[i].window || at.right <= edge) continue;
      size_t before = n;
      for (size_t j = 0; j < n; ++j) {
        const RECT& f = rows->children[j].at;
        if (!fields[j] || f.bottom <= at.top || f.top >= at.bottom || f.right > at.left + 1) continue;
        if (before == n || f.right > rows->children[before].at.right) before = j;
      }
      int32_t shift = at.right - edge;
      if (before != n) {
        shift = std::min(shift, ws[before] / 2);
        ws[before] -= shift;
      } else {
        shift = std::min<int32_t>(shift, at.left);
      }
      xs[i] -= shift;
    }
    // A field that still reaches under it is narrowed.
    for (size_t i = 0; i < n; ++i)
      if (fields[i] && xs[i] + ws[i] > edge) ws[i] = std::max<int32_t>(ws[i] / 2, edge - xs[i]);
  }
  for (size_t i = 0; i < n; ++i) {
    const Rows::Child& c = rows->children[i];
    const int32_t h = c.at.bottom - c.at.top;
    int32_t y = FittedTop(c.at.top, rows->firstTop, rows->pitch, fit.pitch) - rows->scroll;
    if (most && GetDlgCtrlID(c.window) == IDC_SUBJECT_UPDATE) y = std::clamp(y, 0, std::max(0, height - h - rows->firstTop));
    const int32_t x = xs[i];
    const int32_t w = ws[i];
    RECT now{};
    GetWindowRect(c.window, &now);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&now), 2);
    if (now.top != y || now.left != x || now.right - now.left != w)
      SetWindowPos(c.window, nullptr, x, y, w, now.bottom - now.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The button over any row it now stands on.
  if (most) SetWindowPos(GetDlgItem(dialog, IDC_SUBJECT_UPDATE), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  InvalidateRect(dialog, nullptr, TRUE);
}

void Scroll(HWND dialog, int code) {
  Rows* rows = RowsOf(dialog);
  if (!rows) return;
  HWND bar = GetDlgItem(dialog, IDC_SUBJECT_SCROLL);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  if (!bar || !GetScrollInfo(bar, SB_CTL, &si)) return;
  int32_t pos = si.nPos;
  const int32_t line = rows->pitch > 0 ? rows->pitch : 1;
  switch (code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= int32_t(si.nPage); break;
    case SB_PAGEDOWN: pos += int32_t(si.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = si.nMax; break;
    default: return;
  }
  rows->scroll = pos;
  LayOutRows(dialog);
}

void OnCommand(const Panel& p, int id, int code) {
  if (id == IDC_SUBJECT_UPDATE) {
    if (code == BN_CLICKED) UpdateFile(p);
    return;
  }
  const bool editable = Editable(p);
  const SubjectField* f = FindSubjectField(id);
  if (f && f->section) {
    if (code == CBN_DROPDOWN) {
      if (editable && plat::KeyState(VK_SHIFT) < 0) ClearRemembered(p, *f);
      return;
    }
    if (code != CBN_SELCHANGE && code != CBN_KILLFOCUS) return;
    if (!editable) return Refuse(p);
    const bool selection = code == CBN_SELCHANGE;
    return TakeRemembered(p, *f, selection ? SelectedEntry(Item(p.dialog, id)) : WindowText(Item(p.dialog, id)),
                          selection);
  }
  if (f && id == IDC_SUBJECT_SEX) {
    if (code != CBN_SELCHANGE && code != CBN_KILLFOCUS) return;
    if (!editable) return Refuse(p);
    return TakeText(p, *f, code == CBN_SELCHANGE ? SelectedEntry(Item(p.dialog, id)) : WindowText(Item(p.dialog, id)));
  }
  if (f) {
    if (code != EN_KILLFOCUS) return;
    const std::string text = WindowText(Item(p.dialog, id));
    const bool name = id == IDC_SUBJECT_NAME1 || id == IDC_SUBJECT_NAME2;
    // A masked name shows asterisks: taking them would overwrite the name.
    if (!editable || (name && p.rec->s.privateMask)) {
      if (text != (name && p.rec->s.privateMask ? Masked(SubjectText(p.s(), *f)) : SubjectText(p.s(), *f))) Refuse(p);
      return;
    }
    return TakeText(p, *f, text);
  }
  switch (id) {
    case IDC_SUBJECT_HEIGHT:
    case IDC_SUBJECT_WEIGHT:
      if (code != EN_KILLFOCUS) return;
      if (!editable) return Refuse(p);
      return TakeMeasure(p, id == IDC_SUBJECT_HEIGHT);
    case IDC_SUBJECT_BIRTHYEAR:
    case IDC_SUBJECT_BIRTHMONTH:
    case IDC_SUBJECT_BIRTHDAY:
      if (code != CBN_SELCHANGE && code != CBN_KILLFOCUS) return;
      if (!editable) return Refuse(p);
      return TakeBirth(p, id, code == CBN_SELCHANGE);
    case IDC_SUBJECT_AGEYEARS:
    case IDC_SUBJECT_AGEMONTHS:
      if (code != CBN_SELCHANGE) return;
      if (!editable) return Refuse(p);
      return TakeAgeSelection(p, id);
    default: break;
  }
}

}  // namespace

bool UpdateSubjectAge(HWND panel, PlateRecord* rec) {
  Subject& s = rec->view.subject;
  const plat::LocalTime now = plat::NowLocal();
  int32_t years = 0, months = 0;
  const bool ok = AgeOn(s.birthYear, s.birthMonth, now.year, now.month, &years, &months);
  if (ok) {
    s.ageYears = years;
    s.ageMonths = months;
  } else {
    MessageBeep(0);
  }
  SelectIndex(Item(panel, IDC_SUBJECT_AGEYEARS), s.ageYears, 121);
  SelectIndex(Item(panel, IDC_SUBJECT_AGEMONTHS), s.ageMonths, 12);
  StoreAge(PanelOf(panel));
  return ok;
}

namespace {

// The panel shows its parent's record and answers nothing while the parent has none; its row
// places live in a window property, freed with the panel. The main window destroys it.
const winskel::DialogClass<PlateRecord> kSubjectPanel{
    .start = [](HWND dialog, PlateRecord&) -> INT_PTR {
      KeepTemplatePlaces(dialog);
      Init(PanelOf(dialog));
      return FALSE;  // the focus stays with the main window
    },
    .command = [](HWND dialog, PlateRecord&, int id, int code) -> INT_PTR {
      OnCommand(PanelOf(dialog), id, code);
      return TRUE;
    },
    .close = winskel::LeaveCloseToDialogManager<PlateRecord>,
    .message = [](HWND dialog, PlateRecord&, UINT msg, WPARAM wp, LPARAM) -> INT_PTR {
      switch (msg) {
        case WM_SIZE: LayOutRows(dialog); return TRUE;
        case WM_VSCROLL: Scroll(dialog, LOWORD(wp)); return TRUE;
        case kPanelRefresh:
          Refresh(PanelOf(dialog));
          SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
          return TRUE;
        case WM_DESTROY: delete static_cast<Rows*>(RemovePropA(dialog, kRowsProp)); return TRUE;
        default: return FALSE;
      }
    },
    .lookup = [](HWND dialog) { return StateOf<PlateRecord>(GetParent(dialog)); },
};

}  // namespace

INT_PTR CALLBACK SubjectPanelDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::DialogDispatch(kSubjectPanel, dialog, msg, wp, lp);
}

}  // namespace somnara
