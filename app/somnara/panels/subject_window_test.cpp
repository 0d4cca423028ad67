// The subject panel, the event file maker panel and the event item setup in the main window
// under Wine, on recordings of the demo generator, with a program folder of the test's own.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/somnara/mainwindow/panels.h"
#include "app/somnara/recording/recording.h"
#include "app/somnara/panels/subject.h"
#include "app/somnara/panels/subjectpanel.h"
#include "app/somnara/viewer.h"
#include "app/somnara/testing/viewer_picture.h"
#include "app/somnara/testing/viewer_testing.h"
#include "paneutil.h"
#include "platform/seams.h"
#include "recordhub.h"
#include "resources/somnara/subject_res.h"

namespace somnara {
namespace {

using testing::Pump;

std::string Native(const char* p) {
  std::string s = p;
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

bool g_shift = false;
int16_t FakeKeys(int key) { return key == VK_SHIFT && g_shift ? static_cast<int16_t>(0x8000) : 0; }
plat::LocalTime g_now{2020, 2, 15, 12, 0, 0, 0};
plat::LocalTime FakeNow() { return g_now; }

int32_t g_makeAnswer = 0;
int g_makeCalls = 0;
int32_t WINAPI ScriptedMake(HRECORDHUB) {
  ++g_makeCalls;
  return g_makeAnswer;
}

class Subject : public ::testing::Test {
 protected:
  Subject() : folder_("subject", false) {}
  void SetUp() override {
    plat::SetKeyStateSource(FakeKeys);
    plat::SetClockSource(FakeNow);
    g_shift = false;
    PaneUtilQueueDialogAnswer(-1);
  }
  void TearDown() override {
    if (w_) DestroyWindow(w_);
    Pump(50);
    plat::SetKeyStateSource(nullptr);
    plat::SetClockSource(nullptr);
    SetEventMakeCall(nullptr);
    PaneUtilQueueDialogAnswer(-1);
  }
  // The main window with a recording opened as the viewer opens one (a copy when writable).
  bool Open(int language, const std::string& recording) {
    w_ = testing::OpenMainWindow(folder_.Path(), language);
    if (!w_) return false;
    rec_ = StateOf(w_);
    if (GetFileAttributesA(recording.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    return ViewOpenRecord(w_, rec_, recording.c_str()) == 1;
  }
  static PlateRecord* StateOf(HWND w) { return reinterpret_cast<PlateRecord*>(GetWindowLongPtrA(w, 0)); }
  // A copy of the short night (".DAT" or its EDF+ twin) in the test's own folder.
  std::string Writable(const char* extension) {
    std::string from = Native(SOMNARA_SHORT_NIGHT);
    from = from.substr(0, from.size() - 4) + extension;
    const std::string copy = folder_.Path() + "\\short" + extension;
    CopyFileA(from.c_str(), copy.c_str(), FALSE);
    SetFileAttributesA(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
    return copy;
  }
  HWND Panel() const { return rec_->sidePanel == 0 ? rec_->sidePanelWindow : nullptr; }
  HWND Item(int id) const { return GetDlgItem(Panel(), id); }
  std::string Text(int id) const {
    char t[256] = {};
    GetWindowTextA(Item(id), t, sizeof t);
    return t;
  }
  std::string Patient(int32_t item) const {
    char t[256] = {};
    RECORDHUBGetPatientText(rec_->hub, item, t);
    return t;
  }
  std::string Status() const {
    char t[256] = {};
    GetWindowTextA(GetDlgItem(GetDlgItem(w_, 1011), 1012), t, sizeof t);
    return t;
  }
  void Notify(int id, int code) const {
    SendMessageA(Panel(), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(Item(id)));
  }
  // Typed text and the focus leaving the control.
  void Type(int id, const char* text, int code) const {
    SetWindowTextA(Item(id), text);
    Notify(id, code);
  }
  void Pick(int id, int index) const {
    SendMessageA(Item(id), CB_SETCURSEL, index, 0);
    Notify(id, CBN_SELCHANGE);
  }
  std::string Remembered(const char* section, int key) const {
    return testing::IniText(TheViewer().paths.patient, section, std::to_string(key).c_str());
  }
  void Picture(const std::string& name) const {
    RedrawWindow(w_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump(50);
    EXPECT_TRUE(WriteWindowPicture(w_, "screenshots/" + name, false)) << name;
  }
  testing::ProgramFolder folder_;
  HWND w_ = nullptr;
  PlateRecord* rec_ = nullptr;
};

// The fields show the demo night's subject; ID, names and sex edits reach the main record and
// RECORDHUB; height and weight keep their ranges and rounding.
TEST_F(Subject, FieldsShowAndTakeEdits) {
  ASSERT_TRUE(Open(0, Native(SOMNARA_SHORT_NIGHT)));
  ASSERT_NE(Panel(), nullptr);
  const ::somnara::Subject& s = rec_->view.subject;
  EXPECT_EQ(Text(IDC_SUBJECT_ID), s.id);
  EXPECT_EQ(Text(IDC_SUBJECT_NAME1), s.name1);
  char t[32];
  HeightText(s.height10, t, sizeof t);
  EXPECT_EQ(Text(IDC_SUBJECT_HEIGHT), t);
  EXPECT_EQ(SendMessageA(Item(IDC_SUBJECT_SEX), CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageA(Item(IDC_SUBJECT_BIRTHYEAR), CB_GETCOUNT, 0, 0), 150);
  EXPECT_EQ(SendMessageA(Item(IDC_SUBJECT_AGEYEARS), CB_GETCOUNT, 0, 0), 121);

  // The ID is read to 19 characters.
  Type(IDC_SUBJECT_ID, "PSG-2020-0001-ABCDEFGHIJ", EN_KILLFOCUS);
  EXPECT_STREQ(s.id, "PSG-2020-0001-ABCDE");
  EXPECT_EQ(Patient(RHPAT_ID), "PSG-2020-0001-ABCDE");
  Type(IDC_SUBJECT_NAME2, "Yamada", EN_KILLFOCUS);
  EXPECT_EQ(Patient(RHPAT_NAME2), "Yamada");
  Pick(IDC_SUBJECT_SEX, 2);
  EXPECT_STREQ(s.sex, "F");
  EXPECT_EQ(Patient(RHPAT_SEX), "F");

  struct Measure {
    int id;
    const char* typed;
    int32_t stored;  // -1: refused, the old value kept
    const char* shown;
  };
  Type(IDC_SUBJECT_HEIGHT, "170", EN_KILLFOCUS);
  Type(IDC_SUBJECT_WEIGHT, "60", EN_KILLFOCUS);
  const Measure cases[] = {
      {IDC_SUBJECT_HEIGHT, "49.9", -1, "170.0"},  {IDC_SUBJECT_HEIGHT, "220", 2200, "220.0"},
      {IDC_SUBJECT_HEIGHT, "165.46", 1654, "165.4"}, {IDC_SUBJECT_WEIGHT, "65.43", 65430, "65.4"},
      {IDC_SUBJECT_WEIGHT, "301", -1, "65.4"},
  };
  for (const Measure& c : cases) {
    const bool height = c.id == IDC_SUBJECT_HEIGHT;
    const int32_t before = height ? s.height10 : s.weight1000;
    Type(c.id, c.typed, EN_KILLFOCUS);
    EXPECT_EQ(height ? s.height10 : s.weight1000, c.stored < 0 ? before : c.stored) << c.typed;
    EXPECT_EQ(Text(c.id), c.shown) << c.typed;
    EXPECT_EQ(Patient(height ? RHPAT_HEIGHT : RHPAT_WEIGHT), std::to_string(height ? s.height10 : s.weight1000));
  }
}

// Birth date and age on a fixed today (15 February 2020).
TEST_F(Subject, BirthDateAndAge) {
  ASSERT_TRUE(Open(0, Native(SOMNARA_SHORT_NIGHT)));
  const ::somnara::Subject& s = rec_->view.subject;
  Pick(IDC_SUBJECT_BIRTHYEAR, 60);   // 1960
  Pick(IDC_SUBJECT_BIRTHMONTH, 2);   // March
  Pick(IDC_SUBJECT_BIRTHDAY, 6);     // 7th
  EXPECT_EQ(s.birthYear, 1960);
  EXPECT_EQ(Patient(RHPAT_BIRTH), "1960.03.07");
  EXPECT_EQ(s.ageYears, 59);
  EXPECT_EQ(s.ageMonths, 11);
  EXPECT_EQ(Patient(RHPAT_AGE), "59Y11M");
  EXPECT_EQ(SendMessageA(Item(IDC_SUBJECT_AGEYEARS), CB_GETCURSEL, 0, 0), 59);
  // Born later this year: refused with a beep, the age stays; the birth year still changes.
  Type(IDC_SUBJECT_BIRTHYEAR, "2020", CBN_KILLFOCUS);
  EXPECT_EQ(s.birthYear, 2020);
  EXPECT_EQ(s.ageYears, 59);
  Pick(IDC_SUBJECT_BIRTHMONTH, 1);  // February 2020: 0 years 0 months
  EXPECT_EQ(s.ageYears, 0);
  EXPECT_EQ(s.ageMonths, 0);
  Type(IDC_SUBJECT_BIRTHYEAR, "2101", CBN_KILLFOCUS);
  EXPECT_EQ(s.birthYear, 2020) << "a typed year outside 1900-2100 is ignored";
  Pick(IDC_SUBJECT_AGEYEARS, 33);
  EXPECT_EQ(Patient(RHPAT_AGE), "33Y0M");
}

// The remembered lists: newest first, 20 at most, Shift rules, long entries cut to the field.
TEST_F(Subject, RememberedListsInPatientInf) {
  ASSERT_TRUE(Open(0, Native(SOMNARA_SHORT_NIGHT)));
  for (int i = 0; i < 21; ++i) Type(IDC_SUBJECT_DEPARTMENT, ("Dept " + std::to_string(i)).c_str(), CBN_KILLFOCUS);
  EXPECT_EQ(Remembered("DEPARMENT", 0), "Dept 20");
  EXPECT_EQ(Remembered("DEPARMENT", 19), "Dept 1") << "the 21st pushed the oldest out";
  EXPECT_EQ(SendMessageA(Item(IDC_SUBJECT_DEPARTMENT), CB_GETCOUNT, 0, 0), 20);
  EXPECT_EQ(Patient(RHPAT_DEPARTMENT), "Dept 20");
  // A focus loss with Shift held still puts the text first.
  g_shift = true;
  Type(IDC_SUBJECT_DEPARTMENT, "Dept 7", CBN_KILLFOCUS);
  EXPECT_EQ(Remembered("DEPARMENT", 0), "Dept 7");
  // A selection with Shift held takes the entry but drops it from the list.
  const LRESULT i = SendMessageA(Item(IDC_SUBJECT_DEPARTMENT), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>("Dept 3"));
  ASSERT_NE(i, CB_ERR);
  Pick(IDC_SUBJECT_DEPARTMENT, static_cast<int>(i));
  EXPECT_STREQ(rec_->view.subject.department, "Dept 3");
  EXPECT_EQ(SendMessageA(Item(IDC_SUBJECT_DEPARTMENT), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>("Dept 3")),
            CB_ERR);
  // Opening the list with Shift held empties the section.
  Notify(IDC_SUBJECT_DEPARTMENT, CBN_DROPDOWN);
  EXPECT_EQ(Remembered("DEPARMENT", 0), "");
  EXPECT_EQ(SendMessageA(Item(IDC_SUBJECT_DEPARTMENT), CB_GETCOUNT, 0, 0), 0);
  g_shift = false;

  // Entries longer than their fields, written into PATIENT.INF by hand, are cut when picked.
  const std::string longName(120, 'D');
  WritePrivateProfileStringA("REQDOCTOR", "0", ("\"" + longName + "\"").c_str(), TheViewer().paths.patient);
  WritePrivateProfileStringA("MEDICINE", "0", ("\"" + std::string(127, 'M') + "\"").c_str(), TheViewer().paths.patient);
  SidePanelSelect(w_, rec_, 1);
  SidePanelSelect(w_, rec_, 0);  // the panel reads PATIENT.INF again
  ASSERT_NE(Panel(), nullptr);
  Pick(IDC_SUBJECT_REQDOCTOR, 0);
  EXPECT_EQ(std::string(rec_->view.subject.reqDoctor), longName.substr(0, 35));
  EXPECT_EQ(Patient(RHPAT_REQ_DOCTOR), longName.substr(0, 35));
  Pick(IDC_SUBJECT_MEDICATION, 0);
  EXPECT_EQ(std::strlen(rec_->view.subject.medication), 80u) << "the medication is read to its 80";
  // A typed medication of 80 characters is kept whole.
  Type(IDC_SUBJECT_MEDICATION, std::string(80, 'Z').c_str(), CBN_KILLFOCUS);
  EXPECT_EQ(std::string(rec_->view.subject.medication), std::string(80, 'Z'));
  EXPECT_EQ(Remembered("MEDICINE", 0), std::string(80, 'Z'));
}

// PrivateMask: names and doctors show asterisks and are disabled, the ID stays, no "Update
// File". Reader above 1: every edit is refused and the stored value shown again.
TEST_F(Subject, PrivateMaskAndReader) {
  ASSERT_TRUE(Open(0, Native(SOMNARA_SHORT_NIGHT)));
  Type(IDC_SUBJECT_NAME1, "Taro", EN_KILLFOCUS);
  Type(IDC_SUBJECT_TECHNICIAN, "Suzuki", CBN_KILLFOCUS);
  rec_->s.privateMask = 1;
  SidePanelRefresh(w_, rec_, 0);
  EXPECT_EQ(Text(IDC_SUBJECT_NAME1), "****");
  EXPECT_EQ(Text(IDC_SUBJECT_TECHNICIAN), "******");
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_SUBJECT_NAME1)));
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_SUBJECT_READER)));
  EXPECT_TRUE(IsWindowEnabled(Item(IDC_SUBJECT_ID)));
  EXPECT_EQ(Text(IDC_SUBJECT_ID), rec_->view.subject.id);
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_SUBJECT_UPDATE)));
  Notify(IDC_SUBJECT_NAME1, EN_KILLFOCUS);
  EXPECT_STREQ(rec_->view.subject.name1, "Taro") << "the asterisks are never taken";
  rec_->s.privateMask = 0;
  rec_->s.reader = 2;
  SidePanelRefresh(w_, rec_, 0);
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_SUBJECT_UPDATE)));
  Type(IDC_SUBJECT_NAME1, "Jiro", EN_KILLFOCUS);
  EXPECT_STREQ(rec_->view.subject.name1, "Taro");
  EXPECT_EQ(Text(IDC_SUBJECT_NAME1), "Taro");
  Type(IDC_SUBJECT_DEPARTMENT, "Other", CBN_KILLFOCUS);
  EXPECT_EQ(Text(IDC_SUBJECT_DEPARTMENT), "");
  EXPECT_EQ(Remembered("DEPARMENT", 0), "");
}

// "Update File": declined writes nothing; accepted writes the texts into the recording (an
// EDF recording's side file here); a native file refuses a text longer than the room it was
// written with, and the panel says so; a recording opened read-only is reported.
// An EDF file that does not name its maker makes RECORDHUB ask for it: the first choice is taken.
void CALLBACK AnswerCreatorDialog(HWND, UINT, UINT_PTR id, DWORD) {
  HWND d = FindWindowA("#32770", nullptr);
  if (!d || !GetDlgItem(d, 1000) || GetDlgItem(d, IDC_EVSETUP_TABLE)) return;
  KillTimer(nullptr, id);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

TEST_F(Subject, UpdateFileConfirmsAndWrites) {
  const std::string edf = Writable(".EDF");
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, AnswerCreatorDialog);
  ASSERT_TRUE(Open(0, edf));
  KillTimer(nullptr, timer);
  ASSERT_EQ(rec_->openMode, 1);
  ASSERT_TRUE(IsWindowEnabled(Item(IDC_SUBJECT_UPDATE)));
  Type(IDC_SUBJECT_NAME1, "Hanako", EN_KILLFOCUS);
  Type(IDC_SUBJECT_HEIGHT, "158.2", EN_KILLFOCUS);
  Type(IDC_SUBJECT_COMMENT1, "Slept well", CBN_KILLFOCUS);
  PaneUtilQueueDialogAnswer(2);
  Notify(IDC_SUBJECT_UPDATE, BN_CLICKED);
  EXPECT_EQ(PaneUtilQueueDialogAnswer(-1), 0) << "the confirmation was asked";
  PaneUtilQueueDialogAnswer(1);
  Notify(IDC_SUBJECT_UPDATE, BN_CLICKED);
  Pump(50);
  EXPECT_EQ(Status(), "");
  ViewCloseRecord(w_, rec_);
  HRECORDHUB hub = RECORDHUBCreateInfo(nullptr);
  ASSERT_NE(hub, nullptr);
  const UINT_PTR again = SetTimer(nullptr, 0, 50, AnswerCreatorDialog);
  ASSERT_TRUE(RECORDHUBOpenPSGFile(hub, edf.c_str()));
  KillTimer(nullptr, again);
  char t[256] = {};
  RECORDHUBGetPatientText(hub, RHPAT_NAME1, t);
  EXPECT_STREQ(t, "Hanako");
  RECORDHUBGetPatientText(hub, RHPAT_HEIGHT, t);
  EXPECT_STREQ(t, "158.2");
  RECORDHUBGetPatientText(hub, RHPAT_COMMENT1, t);
  EXPECT_STREQ(t, "Slept well");
  RECORDHUBClosePSGFile(hub);
  RECORDHUBDeleteInfo(hub);

  ASSERT_EQ(ViewOpenRecord(w_, rec_, Writable(".DAT").c_str()), 1);
  ASSERT_EQ(rec_->openMode, 1);
  Type(IDC_SUBJECT_NAME1, "A name longer than the room of the file", EN_KILLFOCUS);
  PaneUtilQueueDialogAnswer(1);
  Notify(IDC_SUBJECT_UPDATE, BN_CLICKED);
  EXPECT_EQ(Status(), "Unable to save the subject information into the data file.");

  rec_->openMode = 2;  // as a recording opened read-only leaves it
  rec_->view.openMode = 2;
  SidePanelRefresh(w_, rec_, 0);
  Notify(IDC_SUBJECT_UPDATE, BN_CLICKED);
  EXPECT_EQ(Status(), "Unable to save file. Disc media is write-protected.");
}

// The event file maker: its button follows the open recording; results 1, 2 and 7.
TEST_F(Subject, EventMakerResults) {
  w_ = testing::OpenMainWindow(folder_.Path(), 0);
  ASSERT_NE(w_, nullptr);
  rec_ = StateOf(w_);
  SidePanelSelect(w_, rec_, 2);
  HWND maker = rec_->sidePanelWindow;
  ASSERT_NE(maker, nullptr);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(maker, IDC_EVMAKE_BUTTON))) << "no recording";
  SetEventMakeCall(ScriptedMake);
  ASSERT_TRUE(ViewOpenRecord(w_, rec_, Native(SOMNARA_SHORT_NIGHT).c_str()) == 1);
  rec_->eventFileState = 0;  // as a recording without an event file leaves it
  SidePanelSelect(w_, rec_, 1);
  SidePanelSelect(w_, rec_, 2);
  maker = rec_->sidePanelWindow;
  ASSERT_NE(maker, nullptr);
  SendMessageA(maker, WM_USER + 101, 0, 0);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(maker, IDC_EVMAKE_BUTTON)));
  struct Case {
    int32_t result;
    const char* status;
    int32_t panel;
  };
  const Case cases[] = {
      {2, "Event Log File Make Aborted.", 2},
      {7, "No Event Information. ", 2},
      {5, "No Event Information. ", 2},  // any other result changes nothing
      {1, "Event Log File was created successfully.", 0},
  };
  for (const Case& c : cases) {
    g_makeAnswer = c.result;
    SendMessageA(rec_->sidePanelWindow, WM_COMMAND, MAKEWPARAM(IDC_EVMAKE_BUTTON, BN_CLICKED), 0);
    EXPECT_EQ(Status(), c.status) << c.result;
    EXPECT_EQ(rec_->sidePanel, c.panel) << c.result;
  }
  EXPECT_EQ(g_makeCalls, 4);
  EXPECT_EQ(rec_->eventFileState, RECORDHUBGetInfo(rec_->hub, RHINFO_EVENT_FILE_STATE, 0));
}

// The event item setup, run modally: a timer inside its loop looks at it and ends it.
struct SetupProbe {
  std::string caption;
  bool updateEnabled = false;
  bool tableThere = false;
  int answer = IDOK;
  std::string picture;
};
SetupProbe g_probe;

void CALLBACK ProbeSetup(HWND, UINT, UINT_PTR id, DWORD) {
  HWND d = FindWindowA("#32770", nullptr);
  if (!d || !GetDlgItem(d, IDC_EVSETUP_TABLE)) return;
  KillTimer(nullptr, id);
  char t[64] = {};
  GetWindowTextA(d, t, sizeof t);
  g_probe.caption = t;
  g_probe.updateEnabled = IsWindowEnabled(GetDlgItem(d, IDC_EVSETUP_UPDATE)) != FALSE;
  g_probe.tableThere = GetDlgItem(d, IDC_EVSETUP_TABLE) != nullptr;
  if (!g_probe.picture.empty()) WriteWindowPicture(d, "screenshots/" + g_probe.picture, false);
  PaneUtilQueueDialogAnswer(2);  // "Update File" declined: nothing written
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_EVSETUP_UPDATE, BN_CLICKED), 0);
  if (g_probe.answer == IDCANCEL) SendMessageA(d, WM_CLOSE, 0, 0);
  else SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

TEST_F(Subject, EventSetupEndsWithCloseOrTheCloseBox) {
  for (int language : {0, 1}) {
    ASSERT_TRUE(Open(language, Native(SOMNARA_SHORT_NIGHT)));
    for (int answer : {IDOK, IDCANCEL}) {
      g_probe = SetupProbe{};
      g_probe.answer = answer;
      if (answer == IDOK) g_probe.picture = std::string("somnara-event-setup-") + (language ? "JP" : "EG") + ".png";
      SetTimer(nullptr, 0, 50, ProbeSetup);
      const INT_PTR r = EventSetupRun(w_, rec_);
      EXPECT_EQ(r, answer == IDOK ? 1 : 2);
      EXPECT_TRUE(g_probe.tableThere);
      if (language == 0) EXPECT_EQ(g_probe.caption, "Event Setup");
      else EXPECT_NE(g_probe.caption, "Event Setup");
      EXPECT_EQ(g_probe.updateEnabled, RECORDHUBGetInfo(rec_->hub, RHINFO_READ_ONLY, 0) == 0);
      EXPECT_EQ(PaneUtilQueueDialogAnswer(-1), 0) << "the confirmation took the scripted answer";
    }
    DestroyWindow(w_);
    w_ = nullptr;
    Pump(50);
  }
  EXPECT_EQ(EventSetupRun(nullptr, nullptr), 0);
}

// The probe plug-in in A slot 1 sees what the panel and the event item setup send.
std::vector<std::string> ProbeTrace(const char* kind) {
  HMODULE lib = GetModuleHandleA("PLUGPROBE.dll");
  auto count = reinterpret_cast<int(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(lib, "PlugProbeTraceCount")));
  auto line = reinterpret_cast<int(WINAPI*)(int, char*, int)>(
      reinterpret_cast<void*>(GetProcAddress(lib, "PlugProbeTraceLine")));
  std::vector<std::string> out;
  for (int i = 0; count && line && i < count(); ++i) {
    char text[400] = {};
    line(i, text, sizeof text);
    if (std::strstr(text, kind)) out.emplace_back(text);
  }
  return out;
}
void ProbeClear() {
  HMODULE lib = GetModuleHandleA("PLUGPROBE.dll");
  if (auto clear = reinterpret_cast<void(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(lib, "PlugProbeClear"))))
    clear();
}

TEST_F(Subject, EditsAskThePluginsAgainAndSetupSendsTheNames) {
  HINSTANCE inst = GetModuleHandleA(nullptr);
  ASSERT_TRUE(PrepareFoldersAt(inst, folder_.Path().c_str()));
  const char* ini = TheViewer().paths.ini;
  // Plug-ins load from the program folder only.
  ASSERT_TRUE(CopyFileA("PLUGPROBE.dll", (folder_.Path() + "\\PLUGPROBE.dll").c_str(), FALSE));
  WritePrivateProfileStringA("INITIAL", "TrendOptionN", "1", ini);
  WritePrivateProfileStringA("AOPTION1", "DLLName", "PLUGPROBE.dll", ini);
  WritePrivateProfileStringA("AOPTION1", "ClassName", "PLUGPROBECLASS", ini);
  ASSERT_TRUE(Open(0, Native(SOMNARA_SHORT_NIGHT)));
  ASSERT_NE(GetModuleHandleA("PLUGPROBE.dll"), nullptr)
      << SlotOutcomeName(rec_->plugins.host.outcomes[0]) << " " << rec_->s.trendOptionN << " " << ini;
  ProbeClear();
  Type(IDC_SUBJECT_ID, "NEW-ID", EN_KILLFOCUS);
  auto asked = ProbeTrace(" REQUEST ");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find(" 160"), std::string::npos) << asked[0];
  ProbeClear();
  Type(IDC_SUBJECT_ID, "NEW-ID", EN_KILLFOCUS);
  EXPECT_TRUE(ProbeTrace(" REQUEST ").empty()) << "an unchanged text asks nothing";
  // The names go out when the setup ends with Close, not with the close box.
  for (int answer : {IDCANCEL, IDOK}) {
    ProbeClear();
    g_probe = SetupProbe{};
    g_probe.answer = answer;
    SetTimer(nullptr, 0, 50, ProbeSetup);
    EventSetupRun(w_, rec_);
    const auto names = ProbeTrace(" EVENTNAME ");
    if (answer == IDCANCEL) EXPECT_TRUE(names.empty());
    else EXPECT_EQ(static_cast<int32_t>(names.size()), RECORDHUBGetInfo(rec_->hub, RHINFO_EVENT_TYPE_COUNT, 0));
  }
}

// Pictures for a look by eye: the subject panel and the event file maker on the demo night.
// A panel lower than its rows (the factory layout on a smaller screen) scrolls, and its
// "Update File" button stays in sight; one tall enough keeps the template's places.
TEST_F(Subject, LowPanelScrollsAndKeepsItsButtonInSight) {
  ASSERT_TRUE(Open(0, Native(SOMNARA_SHORT_NIGHT)));
  HWND panel = Panel();
  ASSERT_NE(panel, nullptr);
  auto place = [&](int id) {
    RECT r{};
    GetWindowRect(Item(id), &r);
    MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  auto shown = [&](int id) { return Item(id) && IsWindowVisible(Item(id)); };
  auto scroll = [&](int code) { SendMessageA(panel, WM_VSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(Item(IDC_SUBJECT_SCROLL))); };
  RECT client{};
  SetWindowPos(panel, nullptr, 0, 0, 600, 600, SWP_NOMOVE | SWP_NOZORDER);
  const RECT id = place(IDC_SUBJECT_ID), update = place(IDC_SUBJECT_UPDATE), last = place(IDC_SUBJECT_COMMENT1 + 4);
  EXPECT_FALSE(shown(IDC_SUBJECT_SCROLL));
  for (int height : {140, 100}) {
    SetWindowPos(panel, nullptr, 0, 0, 600, height, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(panel, &client);
    EXPECT_TRUE(shown(IDC_SUBJECT_SCROLL)) << height;
    for (int code : {SB_TOP, SB_LINEDOWN, SB_PAGEDOWN, SB_BOTTOM}) {
      scroll(code);
      const RECT b = place(IDC_SUBJECT_UPDATE);
      EXPECT_GE(b.top, 0) << height << " " << code;
      EXPECT_LE(b.bottom, client.bottom) << height << " " << code;
    }
    // At the bottom the last comment row is whole, the button at its side.
    EXPECT_LE(place(IDC_SUBJECT_COMMENT1 + 4).bottom, client.bottom) << height;
    EXPECT_GE(place(IDC_SUBJECT_UPDATE).left, place(IDC_SUBJECT_COMMENT1 + 4).right) << height;
    scroll(SB_TOP);
    EXPECT_EQ(place(IDC_SUBJECT_ID).top, id.top) << height;
  }
  // A panel only as wide as its rows: the bar takes the room at their right, and no label,
  // field or button stands under it (the weight's "Kg" used to).
  SetWindowPos(panel, nullptr, 0, 0, 600, 600, SWP_NOMOVE | SWP_NOZORDER);
  GetClientRect(panel, &client);
  const int frame = 600 - client.right;
  LONG right = 0;
  for (HWND c = GetWindow(panel, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (c != Item(IDC_SUBJECT_SCROLL)) right = std::max(right, place(GetDlgCtrlID(c)).right);
  SetWindowPos(panel, nullptr, 0, 0, right + 2 + frame, 100, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_TRUE(shown(IDC_SUBJECT_SCROLL));
  const LONG barLeft = place(IDC_SUBJECT_SCROLL).left;
  for (HWND c = GetWindow(panel, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (c != Item(IDC_SUBJECT_SCROLL) && IsWindowVisible(c)) EXPECT_LE(place(GetDlgCtrlID(c)).right, barLeft) << GetDlgCtrlID(c);
  SetWindowPos(panel, nullptr, 0, 0, 600, 600, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_FALSE(shown(IDC_SUBJECT_SCROLL));
  EXPECT_EQ(place(IDC_SUBJECT_ID).top, id.top);
  EXPECT_EQ(place(IDC_SUBJECT_UPDATE).top, update.top);
  EXPECT_EQ(place(IDC_SUBJECT_COMMENT1 + 4).top, last.top);
}

// The number lists of the birth date and the age show their widest entry whole at every font
// size: an age of "11" months cut to "1" reads as another age.
TEST_F(Subject, NumberListsShowTheirWidestEntryWhole) {
  for (int language : {0, 1}) {
    ASSERT_TRUE(Open(language, Native(SOMNARA_DEMO_NIGHT)));
    for (int size : {0, 1, 2}) {
      SendMessageA(w_, WM_COMMAND, 4201 + size, 0);
      Pump(50);
      for (int id : {IDC_SUBJECT_BIRTHYEAR, IDC_SUBJECT_BIRTHMONTH, IDC_SUBJECT_BIRTHDAY, IDC_SUBJECT_AGEYEARS,
                     IDC_SUBJECT_AGEMONTHS}) {
        HWND c = Item(id);
        ASSERT_NE(c, nullptr) << id;
        COMBOBOXINFO info{sizeof info};
        ASSERT_TRUE(GetComboBoxInfo(c, &info)) << id;
        HDC dc = GetDC(c);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(c, WM_GETFONT, 0, 0)));
        LONG widest = 0;
        const int n = int(SendMessageA(c, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
          char t[32] = {};
          if (SendMessageA(c, CB_GETLBTEXTLEN, i, 0) >= LRESULT(sizeof t)) continue;
          SendMessageA(c, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(t));
          SIZE e{};
          GetTextExtentPoint32A(dc, t, int(std::strlen(t)), &e);
          widest = std::max(widest, e.cx);
        }
        SelectObject(dc, old);
        ReleaseDC(c, dc);
        EXPECT_GT(n, 0) << id;
        // The list draws its text a few pixels in from the item's left edge.
        EXPECT_LE(widest + 3, info.rcItem.right - info.rcItem.left)
            << "list " << id << " at font size " << size << ", language " << language << ": " << widest << " pixels in " << info.rcItem.right - info.rcItem.left;
      }
    }
    DestroyWindow(w_);
    w_ = nullptr;
    Pump(50);
  }
}

TEST_F(Subject, PanelPictures) {
  for (int language : {1, 0}) {
    const std::string lang = language ? "JP" : "EG";
    ASSERT_TRUE(Open(language, Native(SOMNARA_DEMO_NIGHT)));
    Type(IDC_SUBJECT_DEPARTMENT, language ? "睡眠センター" : "Sleep Centre", CBN_KILLFOCUS);
    Type(IDC_SUBJECT_TECHNICIAN, language ? "鈴木 花子" : "H. Suzuki", CBN_KILLFOCUS);
    Type(IDC_SUBJECT_COMMENT1, language ? "いびきの訴えあり" : "Snoring reported by partner", CBN_KILLFOCUS);
    for (int size : {0, 1, 2}) {
      SendMessageA(w_, WM_COMMAND, 4201 + size, 0);
      Picture("somnara-subject-font" + std::to_string(size) + "-" + lang + ".png");
    }
    SendMessageA(w_, WM_COMMAND, 4202, 0);
    rec_->eventFileState = 0;
    SidePanelSelect(w_, rec_, 2);
    SendMessageA(rec_->sidePanelWindow, WM_USER + 101, 0, 0);
    Picture("somnara-event-maker-" + lang + ".png");
    // The maker's one template: the English viewer gives its note and button in English.
    char note[256] = {}, button[64] = {};
    GetDlgItemTextA(rec_->sidePanelWindow, IDC_EVMAKE_NOTE, note, sizeof note);
    GetDlgItemTextA(rec_->sidePanelWindow, IDC_EVMAKE_BUTTON, button, sizeof button);
    if (language == 0) {
      EXPECT_STREQ(button, "Create Event LOG File");
      EXPECT_NE(std::strstr(note, "does not exist"), nullptr) << note;
      EXPECT_TRUE(testing::NonAsciiTexts(rec_->sidePanelWindow).empty());
    } else {
      EXPECT_STREQ(button, "イベントLOGファイルを作成する");
      EXPECT_NE(std::strstr(note, "イベントLOGファイルが存在しません。"), nullptr) << note;
    }
    DestroyWindow(w_);
    w_ = nullptr;
    Pump(50);
  }
}

}  // namespace
}  // namespace somnara
