// The calibration and position setup windows and the link with an outside application, in the
// main window inside this test's process on a copy of the demo night (22:30 for eight hours).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/somnara/setup/calsetup.h"
#include "app/somnara/setup/possetup.h"
#include "app/somnara/recording/recording.h"
#include "app/somnara/setup/setupwindows.h"
#include "app/somnara/viewer.h"
#include "app/somnara/testing/viewer_picture.h"
#include "app/somnara/testing/viewer_testing.h"
#include "brainwatch.h"
#include "paneutil.h"
#include "resources/somnara/setupwindows_res.h"
#include "viewerlink.h"

namespace somnara {
namespace {

using testing::ProgramFolder;
using testing::Pump;

using testing::DemoNight;

std::string StatusText(HWND w) {
  char text[256] = {};
  GetWindowTextA(GetDlgItem(GetDlgItem(w, 1011), 1012), text, sizeof text);
  return text;
}

class SetupWindows : public ::testing::Test {
 protected:
  SetupWindows() : folder_("setupwindows", false) {}
  void TearDown() override {
    if (w_ && IsWindow(w_)) DestroyWindow(w_);
    Pump(50);
    PaneUtilQueueDialogAnswer(-1);
    SetCalConditionDialogCalls(nullptr, nullptr);
  }
  // The main window on a copy of the demo night (the window may write into it).
  bool Open(int language) {
    w_ = testing::OpenMainWindow(folder_.Path(), language);
    if (!w_) return false;
    rec_ = reinterpret_cast<PlateRecord*>(GetWindowLongPtrA(w_, 0));
    night_ = folder_.Path() + "\\night.DAT";
    if (!CopyFileA(DemoNight().c_str(), night_.c_str(), FALSE)) return false;
    return ViewOpenRecord(w_, rec_, night_.c_str()) == 1;
  }
  void Command(HWND to, int id, int code = BN_CLICKED) {
    SendMessageA(to, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(to, id)));
  }
  ProgramFolder folder_;
  HWND w_ = nullptr;
  PlateRecord* rec_ = nullptr;
  std::string night_;
};

#define OPEN_OR_SKIP(language)                                                                     \
  if (GetFileAttributesA(DemoNight().c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no demo night"; \
  ASSERT_TRUE(Open(language))

// ---- calibration ---------------------------------------------------------------------------

std::string gCalPath;
BOOL WINAPI ChooseCalPath(OPENFILENAMEA* ofn) {
  std::strcpy(ofn->lpstrFile, gCalPath.c_str());
  return TRUE;
}

TEST_F(SetupWindows, CalibrationButtonsFollowTheSelectedColumn) {
  OPEN_OR_SKIP(0);
  Command(w_, 4314);
  HWND dlg = rec_->calSetup;
  ASSERT_TRUE(dlg && IsWindow(dlg));
  char text[32];
  GetDlgItemTextA(dlg, IDC_CAL_SAVECOND, text, sizeof text);
  EXPECT_STREQ(text, "Save CAL");
  HWND table = GetDlgItem(dlg, IDC_CAL_TABLE);
  RECT r;
  GetClientRect(table, &r);
  bool sawVu = false, sawOffset = false;
  for (int x = 2; x < r.right; x += 6) {
    const LPARAM at = MAKELPARAM(x, 40);
    SendMessageA(table, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(table, WM_LBUTTONUP, 0, at);
    Pump(5);  // the selection's end is posted to the window
    const int32_t column = RECORDHUBGetInfo(rec_->hub, RHINFO_CALTABLE_COLUMN, 0);
    sawVu |= column == kCalColumnVu;
    sawOffset |= column == kCalColumnOffsetAd;
    const CalButtons b = CalButtonsFor(column, false);
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(dlg, IDC_CAL_PP)) != 0, b.peakToPeak) << x;
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(dlg, IDC_CAL_LL2)) != 0, b.level2) << x;
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(dlg, IDC_CAL_OFFSET)) != 0, b.offset) << x;
  }
  EXPECT_TRUE(sawVu);
  EXPECT_TRUE(sawOffset);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_CAL_UPDATEFILE)));
  // The period list: entry 0 is 100 ms, entry 19 2000 ms.
  for (int entry : {0, 19}) {
    SendDlgItemMessageA(dlg, IDC_CAL_PERIOD, CB_SETCURSEL, entry, 0);
    Command(dlg, IDC_CAL_PERIOD, CBN_SELCHANGE);
    EXPECT_EQ(rec_->s.calOffsetZero, entry ? 2000 : 100);
  }
  Command(w_, 4314);  // the menu command closes it again
  EXPECT_EQ(rec_->calSetup, nullptr);
  EXPECT_FALSE(IsWindow(dlg));
}

TEST_F(SetupWindows, UpdateFileAsksAndReports) {
  OPEN_OR_SKIP(0);
  ASSERT_EQ(rec_->view.openMode, 1);
  Command(w_, 4314);
  HWND dlg = rec_->calSetup;
  ASSERT_NE(dlg, nullptr);
  StatusShowMessage(w_, 1, "");
  PaneUtilQueueDialogAnswer(IDCANCEL);
  Command(dlg, IDC_CAL_UPDATEFILE);
  EXPECT_EQ(StatusText(w_), "");
  PaneUtilQueueDialogAnswer(IDOK);
  Command(dlg, IDC_CAL_UPDATEFILE);
  EXPECT_EQ(StatusText(w_), "CAL file was saved successfully.");
  Command(dlg, IDC_CAL_UPDATE);
  EXPECT_EQ(StatusText(w_), "CAL information was updated.");
  Pump(100);  // command 1015: the channels, panels and page again
  rec_->view.openMode = 2;
  Command(dlg, IDC_CAL_UPDATEFILE);
  EXPECT_EQ(StatusText(w_), "Unable to save file. Disc media is write-protected.");
  rec_->view.openMode = 1;
}

TEST_F(SetupWindows, LoadedConditionsReachTheRowsNotTheRecords) {
  OPEN_OR_SKIP(0);
  const int32_t c = rec_->view.HubChannel(0);
  const int32_t recordVu = RECORDHUBGetChInfo(rec_->hub, RHCH_CAL_VU, c);
  gCalPath = folder_.Path() + "\\night.CAL";
  SetCalConditionDialogCalls(ChooseCalPath, ChooseCalPath);
  Command(w_, 4314);
  HWND dlg = rec_->calSetup;
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(RECORDHUBSetChInfo(rec_->hub, RHCH_CALROW_VU, c, recordVu + 77));
  Command(dlg, IDC_CAL_SAVECOND);
  EXPECT_EQ(StatusText(w_), "CAL information was saved successfully into the condition file.");
  EXPECT_NE(GetFileAttributesA(gCalPath.c_str()), INVALID_FILE_ATTRIBUTES);
  PaneUtilQueueDialogAnswer(IDCANCEL);  // the replace question declined: nothing written
  EXPECT_EQ(ViewSaveCalCondition(dlg, rec_), 1);
  Command(dlg, IDOK);
  Pump(50);
  EXPECT_FALSE(IsWindow(dlg));
  Command(w_, 4314);
  dlg = rec_->calSetup;
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(RECORDHUBGetChInfo(rec_->hub, RHCH_CALROW_VU, c), recordVu);
  PaneUtilQueueDialogAnswer(IDOK);
  Command(dlg, IDC_CAL_LOADCOND);
  EXPECT_EQ(RECORDHUBGetChInfo(rec_->hub, RHCH_CALROW_VU, c), recordVu + 77);
  Command(dlg, IDOK);
  Pump(50);
  EXPECT_EQ(RECORDHUBGetChInfo(rec_->hub, RHCH_CAL_VU, c), recordVu);
}

TEST_F(SetupWindows, ClosingTheRecordingClosesBothWindows) {
  OPEN_OR_SKIP(0);
  Command(w_, 4314);
  Command(w_, 4328);
  HWND cal = rec_->calSetup, pos = rec_->posSetup;
  ASSERT_TRUE(cal && pos);
  Command(w_, 4302);
  EXPECT_FALSE(IsWindow(cal));
  EXPECT_FALSE(IsWindow(pos));
  EXPECT_EQ(rec_->calSetup, nullptr);
  EXPECT_EQ(rec_->posSetup, nullptr);
}

// ---- position levels -----------------------------------------------------------------------

TEST_F(SetupWindows, NoPositionWindowWithoutAPositionChannel) {
  w_ = testing::OpenMainWindow(folder_.Path(), 0);
  ASSERT_NE(w_, nullptr);
  rec_ = reinterpret_cast<PlateRecord*>(GetWindowLongPtrA(w_, 0));
  Command(w_, 4328);
  EXPECT_EQ(rec_->posSetup, nullptr);
  EXPECT_EQ(StatusText(w_), "Position information not exited.");
}

std::string Text(HWND dlg, int id) {
  char text[64] = {};
  GetDlgItemTextA(dlg, id, text, sizeof text);
  return text;
}

TEST_F(SetupWindows, PositionBandsEditedAndHandedOn) {
  OPEN_OR_SKIP(0);
  rec_->s.posCalType = 0;
  Command(w_, 4328);
  HWND dlg = rec_->posSetup;
  ASSERT_TRUE(dlg && IsWindow(dlg));
  const int32_t i = FirstPositionChannel(rec_->view);
  ASSERT_GE(i, 0);
  SendDlgItemMessageA(dlg, IDC_POS_COUNT, CB_SETCURSEL, 2, 0);
  Command(dlg, IDC_POS_COUNT, CBN_SELCHANGE);
  for (int k = 0; k < kBands; ++k) {
    EXPECT_EQ(IsWindowVisible(GetDlgItem(dlg, IDC_POS_CENTRE + k)) != 0, k < 3) << k;
    EXPECT_EQ(IsWindowVisible(GetDlgItem(dlg, IDC_POS_SET + k)) != 0, k < 3) << k;
  }
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_POS_DEFSTORE)));
  const char* labels[] = {"Supine", "Left", "Right"};
  for (int k = 0; k < 3; ++k) {
    SetDlgItemTextA(dlg, IDC_POS_LABEL + k, labels[k]);
    Command(dlg, IDC_POS_LABEL + k, EN_KILLFOCUS);
    SetDlgItemTextA(dlg, IDC_POS_CENTRE + k, std::to_string(1000 * (k + 1)).c_str());
    Command(dlg, IDC_POS_CENTRE + k, EN_KILLFOCUS);
    SetDlgItemTextA(dlg, IDC_POS_WIDTH + k, "400");
    Command(dlg, IDC_POS_WIDTH + k, EN_KILLFOCUS);
  }
  SetDlgItemTextA(dlg, IDC_POS_WIDTH + 2, "-5");  // refused: the stored width comes back
  Command(dlg, IDC_POS_WIDTH + 2, EN_KILLFOCUS);
  EXPECT_EQ(Text(dlg, IDC_POS_WIDTH + 2), "400");
  CheckDlgButton(dlg, IDC_POS_MV, BST_CHECKED);
  Command(dlg, IDC_POS_MV);
  EXPECT_EQ(rec_->s.posCalType, 1);
  EXPECT_EQ(Text(dlg, IDC_POS_CENTRETITLE), "Center(mV)");
  const ViewChannel& conv = rec_->view.Pattern()[LastPositionChannel(rec_->view)];
  char shown[32];
  PosValueText(PosConversion{true, conv.calEU, conv.calVU}, 2000, shown, sizeof shown);
  EXPECT_EQ(Text(dlg, IDC_POS_CENTRE + 1), shown);
  SetDlgItemTextA(dlg, IDC_POS_CENTRE + 1, "2501");  // beyond 2500 mV: refused
  Command(dlg, IDC_POS_CENTRE + 1, EN_KILLFOCUS);
  EXPECT_EQ(Text(dlg, IDC_POS_CENTRE + 1), shown);
  Command(dlg, IDC_POS_DEFSTORE);
  EXPECT_EQ(testing::IniText(TheViewer().paths.ini, "POSCALINFO", "PosLevelN"), "3");
  EXPECT_EQ(testing::IniText(TheViewer().paths.ini, "POSCALINFO", "PosCenter"), "1000,2000,3000,");
  EXPECT_EQ(testing::IniText(TheViewer().paths.ini, "POSCALINFO", "PosLabel3"), "Right");
  Command(dlg, IDOK);
  EXPECT_FALSE(IsWindow(dlg));
  EXPECT_EQ(rec_->posSetup, nullptr);
  const ViewChannel& c = rec_->view.Pattern()[i];
  EXPECT_EQ(c.bandCount, 3);
  EXPECT_EQ(c.bandCentre[1], 2000);
  EXPECT_STREQ(c.bandLabel[0], "Supine");
  EXPECT_EQ(rec_->view.positionChannel, i);
  // Default Load brings the stored table back into a new window.
  Command(w_, 4328);
  dlg = rec_->posSetup;
  ASSERT_NE(dlg, nullptr);
  SendDlgItemMessageA(dlg, IDC_POS_COUNT, CB_SETCURSEL, 7, 0);
  Command(dlg, IDC_POS_COUNT, CBN_SELCHANGE);
  Command(dlg, IDC_POS_DEFLOAD);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, IDC_POS_CENTRE + 3)));
  EXPECT_EQ(Text(dlg, IDC_POS_LABEL + 2), "Right");
  Command(dlg, IDCANCEL);
  EXPECT_EQ(rec_->posSetup, nullptr);
  // A channel without bands: OK leaves no level channel noted.
  rec_->view.Pattern()[i].bandCount = 0;
  Command(w_, 4328);
  dlg = rec_->posSetup;
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, IDC_POS_CENTRE)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_POS_DEFSTORE)));
  Command(dlg, IDOK);
  EXPECT_EQ(rec_->view.Pattern()[i].bandCount, 0);
  EXPECT_EQ(rec_->view.positionChannel, -1);
}

// An EDF night holds no position levels. The technician sets them once in the position setup
// and stores them as the default; the plug-ins get them with OK, and the next EDF night that
// opens gives its position channel the stored table by itself (the demo night's own codes:
// the EDF copy of a native night carries its converter values).
TEST_F(SetupWindows, EdfNightTakesTheStoredPositionLevels) {
  const std::string clinic = testing::BesideDemoNight("clinic-night.EDF");
  if (GetFileAttributesA(clinic.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no clinic night";
  w_ = testing::OpenMainWindow(folder_.Path(), 0);
  ASSERT_NE(w_, nullptr);
  rec_ = reinterpret_cast<PlateRecord*>(GetWindowLongPtrA(w_, 0));
  night_ = folder_.Path() + "\\clinic.EDF";
  ASSERT_TRUE(CopyFileA(clinic.c_str(), night_.c_str(), FALSE));
  ASSERT_EQ(testing::OpenAnswering(w_, rec_, night_), 1);
  const int32_t i = FirstPositionChannel(rec_->view);
  ASSERT_GE(i, 0) << "the Position signal is a position channel";
  EXPECT_EQ(rec_->view.positionChannel, -1) << "the factory default table holds no levels";
  EXPECT_EQ(rec_->view.Pattern()[i].bandCount, 0);

  rec_->s.posCalType = 0;
  Command(w_, 4328);
  HWND dlg = rec_->posSetup;
  ASSERT_TRUE(dlg && IsWindow(dlg));
  const struct {
    const char* label;
    int centre, width;
  } kBandsTyped[] = {{"Up", 0, 1}, {"Right", 2, 1}, {"Supine", 6, 3}, {"Prone", 10, 1}, {"Left", 12, 1}};
  SendDlgItemMessageA(dlg, IDC_POS_COUNT, CB_SETCURSEL, 4, 0);
  Command(dlg, IDC_POS_COUNT, CBN_SELCHANGE);
  for (int k = 0; k < 5; ++k) {
    SetDlgItemTextA(dlg, IDC_POS_LABEL + k, kBandsTyped[k].label);
    Command(dlg, IDC_POS_LABEL + k, EN_KILLFOCUS);
    SetDlgItemTextA(dlg, IDC_POS_CENTRE + k, std::to_string(kBandsTyped[k].centre).c_str());
    Command(dlg, IDC_POS_CENTRE + k, EN_KILLFOCUS);
    SetDlgItemTextA(dlg, IDC_POS_WIDTH + k, std::to_string(kBandsTyped[k].width).c_str());
    Command(dlg, IDC_POS_WIDTH + k, EN_KILLFOCUS);
  }
  Command(dlg, IDC_POS_DEFSTORE);
  EXPECT_EQ(testing::IniText(TheViewer().paths.ini, "POSCALINFO", "PosCenter"), "0,2,6,10,12,");
  EXPECT_EQ(testing::IniText(TheViewer().paths.ini, "POSCALINFO", "PosWidth"), "1,1,3,1,1,");
  Command(dlg, IDOK);
  EXPECT_EQ(rec_->view.positionChannel, i);

  // The next opening: the stored table, with nothing typed.
  ViewCloseRecord(w_, rec_);
  EXPECT_EQ(rec_->view.positionChannel, -1);
  ASSERT_EQ(testing::OpenAnswering(w_, rec_, night_), 1);
  ASSERT_EQ(rec_->view.positionChannel, i);
  const ViewChannel& c = rec_->view.Pattern()[i];
  ASSERT_EQ(c.bandCount, 5);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(c.bandCentre[k], kBandsTyped[k].centre) << k;
    EXPECT_EQ(c.bandWidth[k], kBandsTyped[k].width) << k;
    EXPECT_STREQ(c.bandLabel[k], kBandsTyped[k].label) << k;
  }
  ViewCloseRecord(w_, rec_);
}

// ---- keys in the modeless windows -----------------------------------------------------------

// A key as the user presses it: posted to the window with the focus and taken through the
// viewer's own loop, with Shift held or not.
void PressKey(WPARAM key, bool shift = false) { testing::PressKeyAsViewer(key, shift, 100); }

TEST_F(SetupWindows, ModelessWindowsTakeTabEnterAndEscape) {
  OPEN_OR_SKIP(0);
  Command(w_, 4314);
  Command(w_, 4328);
  HWND cal = rec_->calSetup, pos = rec_->posSetup;
  ASSERT_TRUE(cal && pos);
  EXPECT_EQ(ModelessDialogOf(GetDlgItem(cal, IDC_CAL_PP)), cal);
  EXPECT_EQ(ModelessDialogOf(pos), pos);
  EXPECT_EQ(ModelessDialogOf(w_), nullptr) << "the main window is no dialog";
  EXPECT_EQ(ModelessDialogOf(GetDlgItem(w_, 1011)), nullptr);
  // A panel inside a dialog: the dialog's own when it takes the panel's controls into its Tab
  // order, else the panel is the dialog of its controls.
  for (const bool controlParent : {true, false}) {
    HWND inner = CreateWindowExA(controlParent ? WS_EX_CONTROLPARENT : 0, "#32770", "", WS_CHILD | WS_VISIBLE, 0, 0,
                                 50, 50, pos, nullptr, nullptr, nullptr);
    ASSERT_NE(inner, nullptr);
    HWND button = CreateWindowExA(0, "BUTTON", "x", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 20, 20, inner, nullptr,
                                  nullptr, nullptr);
    EXPECT_EQ(ModelessDialogOf(button), controlParent ? pos : inner) << controlParent;
    DestroyWindow(inner);
  }
  // Tab and Shift+Tab walk the controls of the window that has the focus.
  struct Step {
    HWND dlg;
    int from;
    bool shift;
    int to;
  };
  for (const Step& s : {Step{cal, IDC_CAL_PERIOD, false, IDC_SETUP_HELP}, Step{cal, IDC_SETUP_HELP, false, IDOK},
                        Step{cal, IDOK, true, IDC_SETUP_HELP}, Step{pos, 1420, false, 1430},
                        Step{pos, 1430, false, 1440}, Step{pos, 1430, true, 1420}}) {
    SetActiveWindow(s.dlg);
    SetFocus(GetDlgItem(s.dlg, s.from));
    ASSERT_EQ(GetFocus(), GetDlgItem(s.dlg, s.from)) << s.from;
    PressKey(VK_TAB, s.shift);
    EXPECT_EQ(GetFocus(), GetDlgItem(s.dlg, s.to)) << s.from << (s.shift ? " Shift+Tab" : " Tab");
  }
  // The viewer's page keys still page, one page as from the main window, with the focus in a
  // setup window.
  SetActiveWindow(w_);
  SetFocus(w_);
  const int32_t first = RECORDHUBGetInfo(rec_->hub, RHINFO_POSITION, 0);
  PressKey(VK_NEXT);
  const int32_t at = RECORDHUBGetInfo(rec_->hub, RHINFO_POSITION, 0), page = at - first;
  EXPECT_GT(page, 0);
  SetActiveWindow(cal);
  SetFocus(GetDlgItem(cal, IDC_SETUP_HELP));
  PressKey(VK_NEXT);
  EXPECT_EQ(RECORDHUBGetInfo(rec_->hub, RHINFO_POSITION, 0), at + page) << "Page Down pages the recording";
  EXPECT_EQ(GetFocus(), GetDlgItem(cal, IDC_SETUP_HELP));
  // Esc is the position window's Cancel; Enter is the calibration window's Close.
  SetActiveWindow(pos);
  SetFocus(GetDlgItem(pos, 1420));
  PressKey(VK_ESCAPE);
  EXPECT_FALSE(IsWindow(pos)) << "Esc closes the position window";
  EXPECT_EQ(rec_->posSetup, nullptr);
  SetActiveWindow(cal);
  SetFocus(GetDlgItem(cal, IDC_CAL_PERIOD));
  PressKey(VK_RETURN);
  EXPECT_FALSE(IsWindow(cal)) << "Enter closes the calibration window";
  EXPECT_EQ(rec_->calSetup, nullptr);
  // With the focus in the main window, Tab reaches the main window as before.
  SetActiveWindow(w_);
  SetFocus(w_);
  PressKey(VK_TAB);
  EXPECT_EQ(GetFocus(), w_);
}

// ---- pictures ------------------------------------------------------------------------------

TEST_F(SetupWindows, Pictures) {
  for (int language : {1, 0}) {
    if (GetFileAttributesA(DemoNight().c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no demo night";
    ASSERT_TRUE(Open(language));
    const std::string suffix = language ? "-JP.png" : "-EG.png";
    Command(w_, 4314);
    ASSERT_NE(rec_->calSetup, nullptr);
    SetWindowPos(rec_->calSetup, nullptr, 0, 0, 900, 520, SWP_NOMOVE | SWP_NOZORDER);
    Pump(200);
    EXPECT_TRUE(WriteWindowPicture(rec_->calSetup, "screenshots/somnara-calibration" + suffix, false));
    rec_->s.posCalType = 1;
    Command(w_, 4328);
    ASSERT_NE(rec_->posSetup, nullptr);
    Pump(200);
    EXPECT_TRUE(WriteWindowPicture(rec_->posSetup, "screenshots/somnara-position" + suffix, false));
    DestroyWindow(w_);
    w_ = nullptr;
    Pump(50);
  }
}

// ---- link with an outside application ------------------------------------------------------

struct LinkMessage {
  int code, low;
  int32_t lp;
};
std::vector<LinkMessage> gLinked;
LRESULT CALLBACK LinkedAppProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == LINKM_SYNC) {
    gLinked.push_back({LINK_CODE(wp), LINK_LOW(wp), static_cast<int32_t>(lp)});
    return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

HWND MakeLinkedApp() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = LinkedAppProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "SOMNARALINKEDAPP";
  RegisterClassA(&wc);
  return CreateWindowExA(0, wc.lpszClassName, "linked", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, wc.hInstance, nullptr);
}

WPARAM Sync(int code, int slot, int low) { return MAKEWPARAM(low, LINK_HIWORD(code, slot - 1)); }

const LinkMessage* Last(int code) {
  for (auto it = gLinked.rbegin(); it != gLinked.rend(); ++it)
    if (it->code == code) return &*it;
  return nullptr;
}

TEST_F(SetupWindows, LinkedApplicationAcrossMidnight) {
  OPEN_OR_SKIP(0);
  const int32_t S = 22 * 3600 + 30 * 60;
  ASSERT_EQ(rec_->view.start[3] * 3600 + rec_->view.start[4] * 60 + rec_->view.start[5], S);
  const int32_t R = rec_->view.baseRate;
  ASSERT_GT(R, 0);
  HWND app = MakeLinkedApp();
  ASSERT_NE(app, nullptr);
  rec_->s.linkAplSw = 0;
  EXPECT_EQ(SendMessageA(w_, LINKM_REGISTER, reinterpret_cast<WPARAM>(app), 5), 0);
  rec_->s.linkAplSw = 1;
  rec_->s.videoLinkDelay = 1500;
  const int slot = static_cast<int>(SendMessageA(w_, LINKM_REGISTER, reinterpret_cast<WPARAM>(app), 5));
  ASSERT_EQ(slot, 1);
  EXPECT_EQ(SendMessageA(w_, LINKM_REGISTER, reinterpret_cast<WPARAM>(app), 5), slot);

  // The viewer turns the page: START and GOTO with the delay taken off.
  const int32_t P = RECORDHUBGetInfo(rec_->hub, RHINFO_PAGE_SECONDS, 0);
  ASSERT_GT(P, 2);
  gLinked.clear();
  Command(w_, 1154);
  Pump(100);
  ASSERT_EQ(RECORDHUBGetInfo(rec_->hub, RHINFO_POSITION, 0), P);
  ASSERT_NE(Last(LINKC_GOTO), nullptr);
  EXPECT_EQ(Last(LINKC_START)->lp, S);
  EXPECT_EQ(Last(LINKC_GOTO)->lp, S + P - 1);

  // The application jumps to 01:00:00, after midnight: 9000 s in, plus the delay.
  gLinked.clear();
  SendMessageA(w_, LINKM_SYNC, Sync(LINKC_GOTO, slot, 0), 3600);
  EXPECT_EQ(RECORDHUBGetInfo(rec_->hub, RHINFO_POSITION, 0), 9001);
  Pump(50);
  EXPECT_EQ(Last(LINKC_GOTO), nullptr);  // not told of its own jump
  // ... and just before midnight and just after it.
  SendMessageA(w_, LINKM_SYNC, Sync(LINKC_GOTO, slot, 0), 86390);
  EXPECT_EQ(RECORDHUBGetInfo(rec_->hub, RHINFO_POSITION, 0), 5391);
  SendMessageA(w_, LINKM_SYNC, Sync(LINKC_GOTO, slot, 0), 10);
  EXPECT_EQ(RECORDHUBGetInfo(rec_->hub, RHINFO_POSITION, 0), 5411);
  SendMessageA(w_, LINKM_SYNC, Sync(LINKC_GOTO, slot, 0), 3600);
  ASSERT_EQ(RECORDHUBGetInfo(rec_->hub, RHINFO_POSITION, 0), 9001);
  Pump(100);

  // A cursor in the page, then one at its end from a forward-playing application.
  HWND monitor = GetDlgItem(w_, kMonitorId);
  SendMessageA(monitor, BWM_SETCURSORMODE, 1, 0);  // a placed time cursor reads its position
  SendMessageA(w_, LINKM_SYNC, Sync(LINKC_CURSOR, slot, 0), 3601);
  EXPECT_EQ(SendMessageA(monitor, BWM_GETPROPERTY, BWP_CURSORPOS, 0), R + R / 2);
  SendMessageA(w_, LINKM_SYNC, Sync(LINKC_MODE, slot, 1), 0);
  // 0.45 s into the last second, the delay added: within a tenth of a second of the page end.
  SendMessageA(w_, LINKM_SYNC, Sync(LINKC_CURSOR, slot, 450), 3600 + P - 1);
  EXPECT_TRUE(rec_->page.linkPageTurn);
  SendMessageA(w_, LINKM_SYNC, Sync(LINKC_CURSOR, slot, 460), 3600 + P - 1);  // latched: no second turn
  gLinked.clear();
  Pump(200);
  EXPECT_EQ(RECORDHUBGetInfo(rec_->hub, RHINFO_POSITION, 0), 9001 + P);
  EXPECT_FALSE(rec_->page.linkPageTurn);
  ASSERT_NE(Last(LINKC_GOTO), nullptr);
  EXPECT_EQ(Last(LINKC_GOTO)->lp, S + 9001 + P - 1);  // past 86400: the next day

  // The released time cursor is told with its milliseconds.
  gLinked.clear();
  SendMessageA(monitor, BWM_SETCURSORPOINT, R * 5 + R / 4, 0);
  const int32_t c = static_cast<int32_t>(SendMessageA(monitor, BWM_GETPROPERTY, BWP_CURSORPOS, 0));
  SendMessageA(w_, WM_COMMAND, MAKEWPARAM(kMonitorId, 23), reinterpret_cast<LPARAM>(monitor));
  Pump(50);
  ASSERT_NE(Last(LINKC_CURSOR), nullptr);
  const int64_t point = static_cast<int64_t>(rec_->view.pageStart) + c;
  const int64_t ms = (S + point / R) * 1000 + (point % R) * 1000 / R - 1500;
  EXPECT_EQ(Last(LINKC_CURSOR)->lp, ms / 1000);
  EXPECT_EQ(Last(LINKC_CURSOR)->low, ms % 1000);

  // Path and date, answered at once.
  gLinked.clear();
  SendMessageA(w_, LINKM_QUERY, Sync(LINKQ_PATH, slot, 0), 0);
  std::string path;
  for (const LinkMessage& m : gLinked)
    if (m.code == LINKC_PATHCHAR && m.lp) path += static_cast<char>(m.lp);
  EXPECT_EQ(path, rec_->view.path);
  ASSERT_FALSE(gLinked.empty());
  EXPECT_EQ(gLinked.back().low, static_cast<int>(path.size()));
  gLinked.clear();
  SendMessageA(w_, LINKM_QUERY, Sync(LINKQ_DATE, slot, 0), 0);
  ASSERT_EQ(gLinked.size(), 3u);
  EXPECT_EQ(gLinked[0].lp, 2026);
  EXPECT_EQ(gLinked[1].lp, 12);
  EXPECT_EQ(gLinked[2].lp, 15);

  // A slot nobody registered is not obeyed; a window that is gone loses its slot.
  SendMessageA(w_, LINKM_SYNC, Sync(LINKC_GOTO, 3, 0), 81000);
  EXPECT_EQ(RECORDHUBGetInfo(rec_->hub, RHINFO_POSITION, 0), 9001 + P);
  DestroyWindow(app);
  Command(w_, 1154);
  EXPECT_EQ(rec_->links.slots[0].window, 0u);
  SendMessageA(w_, LINKM_UNREGISTER, reinterpret_cast<WPARAM>(app), 0);
}

}  // namespace
}  // namespace somnara
