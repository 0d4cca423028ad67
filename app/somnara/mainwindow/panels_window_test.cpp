// The side panels, tabs, fonts, status kinds, help and layouts of the main window under Wine,
// with the viewer's resources linked in and a program folder of the test's own.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/somnara/mainwindow/panels.h"
#include "app/somnara/recording/recording.h"
#include "app/somnara/viewer.h"
#include "app/somnara/testing/viewer_picture.h"
#include "app/somnara/testing/viewer_testing.h"
#include "platform/seams.h"
#include "recordhub.h"
#include "resources/somnara/somnara_res.h"
#include "widgetry.h"

namespace somnara {
namespace {

using testing::GdiObjects;
using testing::Pump;
using testing::UserWindows;

uint32_t g_tick = 1000;
uint32_t FakeTick() { return g_tick; }

class Panels : public ::testing::Test {
 protected:
  Panels() : folder_("panels", false) {}
  HWND Open(int language) {
    HWND w = testing::OpenMainWindow(folder_.Path(), language);
    EXPECT_NE(w, nullptr);
    return w;
  }
  static PlateRecord* Record(HWND w) { return reinterpret_cast<PlateRecord*>(GetWindowLongPtrA(w, 0)); }
  static void Close(HWND w) {
    DestroyWindow(w);
    Pump(50);
  }
  static void Command(HWND w, int id) { SendMessageA(w, WM_COMMAND, id, 0); }
  static std::string ClassOf(HWND h) {
    char cls[64] = {};
    if (h) GetClassNameA(h, cls, sizeof cls);
    return cls;
  }
  // The demo night opened through the recording control, as an opening leaves the record.
  static bool OpenDemoNight(HWND w) {
    PlateRecord* rec = Record(w);
    if (!RECORDHUBOpenPSGFile(rec->hub, "demo-night.DAT")) return false;
    rec->openMode = 2;
    rec->eventChannels = static_cast<int16_t>(RECORDHUBGetInfo(rec->hub, RHINFO_EVENT_CHANNEL, 0));
    rec->startYear = static_cast<int16_t>(RECORDHUBGetInfo(rec->hub, RHINFO_START_TIME, 0));
    rec->startMonth = static_cast<int16_t>(RECORDHUBGetInfo(rec->hub, RHINFO_START_TIME, 1));
    rec->startDay = static_cast<int16_t>(RECORDHUBGetInfo(rec->hub, RHINFO_START_TIME, 2));
    std::strcpy(rec->firstName, "Demo");
    GetFullPathNameA("demo-night.DAT", sizeof rec->dataFile, rec->dataFile, nullptr);
    PlateShowHeader(w, rec);
    return true;
  }
  testing::ProgramFolder folder_;
};

// After start-up the subject panel is shown; each tab makes its panel and destroys the one
// before; the tab shown hides its panel. Objects are back at their count after every round.
TEST_F(Panels, TabsMakeAndDestroyTheirPanelsWithObjectsBack) {
  HWND w = Open(1);
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Record(w);
  EXPECT_EQ(rec->sidePanel, 0);
  ASSERT_NE(rec->sidePanelWindow, nullptr) << "subject panel";
  EXPECT_EQ(ClassOf(rec->sidePanelWindow), "#32770");
  EXPECT_EQ(TheViewer().currentPanel, nullptr) << "cleared by the analysis selection after it";
  EXPECT_EQ(IsDlgButtonChecked(w, 1121), BST_CHECKED);
  // One round first: the table's shared objects are made the first time it paints.
  const int rounds[] = {1122, 1123, 1121, 1121};
  auto round = [&] {
    for (int id : rounds) {
      Command(w, id);
      Pump(20);
    }
  };
  round();
  const int gdi = GdiObjects(), user = UserWindows();
  for (int r = 0; r < 2; ++r) {
    Command(w, 1122);
    EXPECT_EQ(rec->sidePanel, 1);
    HWND table = GetDlgItem(w, kSideTable);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table, rec->sidePanelWindow);
    EXPECT_EQ(ClassOf(table), RECORDHUB_TABLE_CLASS);
    EXPECT_TRUE(IsWindowVisible(table));
    EXPECT_EQ(TheViewer().currentPanel, table);
    EXPECT_EQ(IsDlgButtonChecked(w, 1121), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(w, 1122), BST_CHECKED);
    Command(w, 1123);  // event file state 0: the event file maker
    EXPECT_EQ(rec->sidePanel, 2);
    EXPECT_EQ(GetDlgItem(w, kSideTable), nullptr) << "the montage table went";
    EXPECT_EQ(ClassOf(rec->sidePanelWindow), "#32770");
    Command(w, 1123);  // the tab shown hides its panel
    EXPECT_EQ(rec->sidePanel, -1);
    EXPECT_EQ(rec->sidePanelWindow, nullptr);
    EXPECT_EQ(TheViewer().currentPanel, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(w, 1123), BST_UNCHECKED);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(w, 1021))) << "STACK without a side panel: no vertical bar";
    Command(w, 1121);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(w, 1021)));
    EXPECT_EQ(rec->sidePanel, 0);
    Command(w, 1121);
    Pump(20);
    EXPECT_EQ(GdiObjects(), gdi) << "round " << r;
    EXPECT_EQ(UserWindows(), user) << "round " << r;
  }
  // Tabs of plug-in slots that are not in the lists select nothing that could be shown.
  Command(w, 1124);
  EXPECT_EQ(rec->sidePanel, 3);
  EXPECT_EQ(SidePanelWindow(rec), nullptr);
  EXPECT_EQ(SidePanelRefresh(w, rec, 0), 0);
  Command(w, 2020);
  EXPECT_EQ(AnalysisWindow(rec), nullptr);
  EXPECT_EQ(AnalysisPanelRefresh(w, rec, 0), 0);
  Close(w);
}

// The montage panel hosts the recording control's channel table on the open recording; every
// font size makes it again in the Mincho font of the size.
// The recording's date in the header row reads whole at every font size: a date cut to
// "2026/12/1" reads as another day. Where the size's font is too wide for the field the next
// smaller one is taken, as the clock fields do.
TEST_F(Panels, HeaderDateReadsWholeAtEveryFontSize) {
  HWND w = Open(0);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(OpenDemoNight(w)) << "demo-night.DAT beside the test";
  HWND date = GetDlgItem(w, 1104);
  ASSERT_NE(date, nullptr);
  for (int size = 0; size < 4; ++size) {
    Command(w, 4201 + size);
    char text[32] = {};
    GetWindowTextA(date, text, sizeof text);
    EXPECT_STREQ(text, "2026/12/15");
    RECT r{};
    GetClientRect(date, &r);
    HDC dc = GetDC(date);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(date, WM_GETFONT, 0, 0)));
    SIZE e{};
    GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &e);
    SelectObject(dc, old);
    ReleaseDC(date, dc);
    EXPECT_LE(e.cx + 4, r.right) << "font size " << size;
  }
  Close(w);
}

TEST_F(Panels, MontageTableOnTheOpenRecordingAtEveryFontSize) {
  HWND w = Open(0);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(OpenDemoNight(w)) << "demo-night.DAT beside the test";
  PlateRecord* rec = Record(w);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(w, 1122)));
  Command(w, 1122);
  for (int size = 0; size < 4; ++size) {
    Command(w, 4201 + size);
    EXPECT_EQ(rec->s.fontSize, size);
    HWND table = GetDlgItem(w, kSideTable);
    ASSERT_NE(table, nullptr) << size;
    // The table keeps the font it was given in its window long 16 (it answers no WM_GETFONT).
    EXPECT_EQ(reinterpret_cast<HFONT>(GetWindowLongPtrA(table, 16)), rec->minchoFonts[size]);
    RECT r;
    GetWindowRect(table, &r);
    EXPECT_GT(r.right - r.left, 100) << size;
    EXPECT_GT(r.bottom - r.top, 100) << size;
    EXPECT_EQ(rec->topRow, rec->bottomRow);
    EXPECT_EQ(SidePanelRefresh(w, rec, 0), 0);
  }
  EXPECT_EQ(GetMenuState(GetMenu(w), 4204, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  EXPECT_EQ(GetMenuState(GetMenu(w), 4201, MF_BYCOMMAND) & MF_CHECKED, 0u);
  char text[64];
  GetWindowTextA(GetDlgItem(w, 1103), text, sizeof text);
  EXPECT_STREQ(text, "demo-night.DAT");
  GetWindowTextA(GetDlgItem(w, 1105), text, sizeof text);
  EXPECT_STREQ(text, "Demo");
  rec->s.privateMask = 1;
  PlateShowHeader(w, rec);
  GetWindowTextA(GetDlgItem(w, 1105), text, sizeof text);
  EXPECT_STREQ(text, "****");
  HWND bar = GetDlgItem(w, 1011);
  SendMessageA(bar, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "  READ  ");
  Command(w, 1121);
  Close(w);
}

TEST_F(Panels, StatusKindsAndTheErrorClear) {
  plat::SetTickSource(FakeTick);
  HWND w = Open(0);
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Record(w);
  HWND field = GetDlgItem(GetDlgItem(w, 1011), 1012);
  ASSERT_NE(field, nullptr);
  auto colour = [&] { return static_cast<COLORREF>(GetWindowLongA(field, CST_BKCOLOR)); };
  auto text = [&] {
    char t[128];
    GetWindowTextA(field, t, sizeof t);
    return std::string(t);
  };
  StatusShowMessage(w, 2, "disk full");
  EXPECT_EQ(colour(), 0x0000FFu);
  EXPECT_NE(rec->statusClearTimer, 0u);
  g_tick += 19999;
  SendMessageA(w, WM_TIMER, 804, 0);  // early: nothing cleared
  EXPECT_EQ(text(), "disk full");
  g_tick += 1;
  SendMessageA(w, WM_TIMER, 804, 0);
  EXPECT_EQ(text(), "");
  EXPECT_EQ(colour(), 0xC0C0C0u);
  EXPECT_EQ(rec->statusClearTimer, 0u);
  StatusShowMessage(w, 2, "disk full");
  StatusShowMessage(w, 1, "page 3");
  EXPECT_EQ(rec->statusClearTimer, 0u) << "a note cancels the clear";
  g_tick += 60000;
  SendMessageA(w, WM_TIMER, 804, 0);
  EXPECT_EQ(text(), "page 3");
  StatusShowMessage(w, 3, "nothing");
  StatusShowMessage(w, 4, "nothing");
  EXPECT_EQ(text(), "page 3");
  // The clock shows a time; the message field keeps 384 pixels less than the client.
  SendMessageA(w, WM_TIMER, 800, 0);
  char clock[32];
  SendMessageA(GetDlgItem(w, 1011), SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(clock));
  EXPECT_EQ(std::strlen(clock), 8u);
  RECT cr, fr;
  GetClientRect(w, &cr);
  GetWindowRect(field, &fr);
  EXPECT_EQ(fr.right - fr.left, cr.right - 384);
  plat::SetTickSource(nullptr);
  Close(w);
}

TEST_F(Panels, MissingHelpFileIsReportedOnTheStatusLine) {
  HWND w = Open(0);
  ASSERT_NE(w, nullptr);
  std::strcpy(TheViewer().paths.manual, "");
  std::strcpy(TheViewer().paths.help, (folder_.Path() + "\\HELP\\NONE.HLP").c_str());
  Command(w, 4040);
  char t[128];
  GetWindowTextA(GetDlgItem(GetDlgItem(w, 1011), 1012), t, sizeof t);
  EXPECT_STREQ(t, "Unable to open the help file.");
  Close(w);
}

// The layouts switch by their menu items (the one in use only beeps); SPLIT limits the page to
// 300 s and the full view doubles it there.
TEST_F(Panels, LayoutSwitchAndFullView) {
  HWND w = Open(0);
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Record(w);
  rec->pageLength = 600;
  Command(w, 4326);
  EXPECT_EQ(rec->s.layoutType, 0);
  Command(w, 4327);
  EXPECT_EQ(rec->s.layoutType, 1);
  EXPECT_EQ(rec->pageLength, 300);
  const bool before = rec->fullView;
  Command(w, 1160);
  EXPECT_NE(rec->fullView, before);
  EXPECT_EQ(rec->pageLength, rec->fullView ? 600 : 150);
  Command(w, 1160);
  EXPECT_EQ(rec->pageLength, 300);
  Command(w, 4326);
  EXPECT_EQ(rec->s.layoutType, 0);
  Close(w);
}

void Picture(HWND w, const std::string& name) {
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump(50);
  EXPECT_TRUE(WriteWindowPicture(w, "screenshots/" + name, false)) << name;
}

// Pictures for a look by eye: the demo night's montage table in STACK and SPLIT at every font
// size, and the full view, in both languages.
TEST_F(Panels, LayoutPictures) {
  for (int language : {1, 0}) {
    const std::string lang = language ? "JP" : "EG";
    HWND w = Open(language);
    ASSERT_NE(w, nullptr);
    PlateRecord* rec = Record(w);
    // Opened as the user opens it, so that every picture shows the page that is open.
    ASSERT_EQ(ViewOpenRecord(w, rec, "demo-night.DAT"), 1);
    Pump(900);
    rec->s.minFullViewSw = 0;
    Command(w, 1122);
    for (int layout : {0, 1}) {
      Command(w, 4326 + layout);
      for (int size = 0; size < 4; ++size) {
        Command(w, 4201 + size);
        ASSERT_EQ(rec->sidePanel, 1);
        Pump(400);  // the page request that the new layout starts
        Picture(w, std::string("somnara-layout-") + (layout ? "split" : "stack") + "-font" + std::to_string(size) +
                       "-" + lang + ".png");
      }
    }
    Command(w, 4202);
    Command(w, 1160);
    Pump(400);
    Picture(w, "somnara-layout-full-" + lang + ".png");
    Command(w, 1160);
    Command(w, 4326);
    Close(w);
  }
}

// Probes in A slots 1 and 2 and B slots 1 and 2 (control ids 2000, 2001, 2010, 2011), in a program
// folder with the plug-ins; which of them heard OPTM_REFRESH since the last clear.
class OpenPanels : public ::testing::Test {
 protected:
  OpenPanels() : folder_("openpanels", true) {}
  HWND Open(int language) {
    HINSTANCE inst = GetModuleHandleA(nullptr);
    if (!PrepareFoldersAt(inst, folder_.Path().c_str())) return nullptr;
    const char* ini = TheViewer().paths.ini;
    WritePrivateProfileStringA("INITIAL", "TrendOptionN", "2", ini);
    WritePrivateProfileStringA("INITIAL", "AnalyOptionN", "2", ini);
    for (const char* section : {"AOPTION1", "AOPTION2", "BOPTION1", "BOPTION2"}) {
      WritePrivateProfileStringA(section, "DLLName", "PLUGPROBE.dll", ini);
      WritePrivateProfileStringA(section, "ClassName", "PLUGPROBECLASS", ini);
      WritePrivateProfileStringA(section, "OptionLabel", (std::string("Probe ") + section[0] + section[7]).c_str(), ini);
    }
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini);
    return testing::OpenMainWindow(folder_.Path(), language);
  }
  template <class F>
  static F ProbeCall(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("PLUGPROBE.dll"), name)));
  }
  static void ClearProbes() {
    if (auto clear = ProbeCall<void(WINAPI*)()>("PlugProbeClear")) clear();
  }
  static std::string Refreshed() {
    auto count = ProbeCall<int(WINAPI*)()>("PlugProbeTraceCount");
    auto line = ProbeCall<int(WINAPI*)(int, char*, int)>("PlugProbeTraceLine");
    std::string ids;
    for (int i = 0; count && line && i < count(); ++i) {
      char text[400] = {};
      line(i, text, sizeof text);
      const std::string l = text;
      if (l.find(" REFRESH ") == std::string::npos) continue;
      if (!ids.empty()) ids += " ";
      ids += l.substr(0, l.find(' '));
    }
    return ids;
  }
  testing::ProgramFolder folder_;
};

// Opening a recording switches the side panel (the montage table is made again for it, the
// events panel gives way to the subject panel) and refreshes the shown panels alone: the A
// plug-in of the side panel and the B plug-in of the analysis area, none in the full view. The
// Close command refreshes the shown panels also in the full view.
TEST_F(OpenPanels, OpeningSwitchesTheSidePanelAndRefreshesTheShownPanelsOnly) {
  if (GetFileAttributesA("demo-night.DAT") == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no demo night";
  for (int language : {0, 1}) {
    HWND w = Open(language);
    ASSERT_NE(w, nullptr);
    PlateRecord* rec = reinterpret_cast<PlateRecord*>(GetWindowLongPtrA(w, 0));
    ASSERT_NE(GetModuleHandleA("PLUGPROBE.dll"), nullptr) << "the probes did not load";

    SidePanelSelect(w, rec, 1);
    HWND table = rec->sidePanelWindow;
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(ViewOpenRecord(w, rec, "demo-night.DAT"), 1);
    EXPECT_EQ(rec->sidePanel, 1);
    ASSERT_NE(rec->sidePanelWindow, nullptr);
    EXPECT_FALSE(IsWindow(table)) << "the montage table is made again for the new recording";
    EXPECT_EQ(IsDlgButtonChecked(w, 1122), BST_CHECKED);
    Pump(300);
    Picture(w, std::string("somnara-opened-montage-") + (language ? "JP" : "EG") + ".png");

    SidePanelSelect(w, rec, 2);
    ASSERT_EQ(rec->sidePanel, 2);
    ASSERT_EQ(ViewOpenRecord(w, rec, "demo-night.DAT"), 1);
    EXPECT_EQ(rec->sidePanel, 0) << "the subject panel takes the events panel's place";
    EXPECT_EQ(IsDlgButtonChecked(w, 1121), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(w, 1123), BST_UNCHECKED);
    char cls[32] = {};
    GetClassNameA(rec->sidePanelWindow, cls, sizeof cls);
    EXPECT_STREQ(cls, "#32770");

    // The first A plug-in in the side panel, the second B plug-in in the analysis area.
    SidePanelSelect(w, rec, 3);
    AnalysisPanelSelect(w, rec, 1);
    Pump(100);
    ClearProbes();
    ASSERT_EQ(ViewOpenRecord(w, rec, "demo-night.DAT"), 1);
    EXPECT_EQ(Refreshed(), "2000 2011");
    EXPECT_EQ(rec->sidePanel, 3) << "a plug-in panel stays";

    SendMessageA(w, WM_COMMAND, 1160, 0);
    ASSERT_TRUE(rec->fullView);
    Pump(100);
    ClearProbes();
    ASSERT_EQ(ViewOpenRecord(w, rec, "demo-night.DAT"), 1);
    EXPECT_EQ(Refreshed(), "") << "nothing is shown in the full view";
    ClearProbes();
    SendMessageA(w, WM_COMMAND, 4302, 0);
    EXPECT_EQ(rec->openMode, 0);
    EXPECT_EQ(Refreshed(), "2000 2011");
    DestroyWindow(w);
    Pump(50);
  }
}

}  // namespace
}  // namespace somnara
