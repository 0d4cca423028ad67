// The Option Setup sheet, the wave display condition dialog and the polarity dialog in the main
// window under Wine, on the demo night. The modal dialogs are driven from inside their own
// message loop: a thread timer finds the dialog by its caption, runs the test's script on it
// and the script ends it with OK or Cancel. Pictures of every page and dialog, JP and EG.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/somnara/setup/optionpages.h"
#include "app/somnara/setup/optionsheet.h"
#include "app/somnara/recording/recording.h"
#include "app/somnara/viewer.h"
#include "app/somnara/testing/viewer_picture.h"
#include "app/somnara/testing/viewer_testing.h"
#include "app/somnara/setup/wavedrawlists.h"
#include "brainwatch.h"

namespace somnara {
namespace {

using testing::Pump;

using testing::DemoNight;

// The script for the next modal dialog with this caption; the tick gives up after ~10 s, so a
// dialog that never comes leaves no timer behind.
struct ModalScript {
  const char* caption = nullptr;
  std::function<void(HWND)> run;
  int ticks = 0;
  bool ran = false;
};
ModalScript gScript;

void CALLBACK ScriptTick(HWND, UINT, UINT_PTR id, DWORD) {
  // The script waits until the modal loop has shown the dialog.
  HWND d = FindWindowA(nullptr, gScript.caption);
  if ((!d || !IsWindowVisible(d)) && ++gScript.ticks < 500) return;
  KillTimer(nullptr, id);
  if (!d) return;
  gScript.ran = true;
  gScript.run(d);
}

void Arm(const char* caption, std::function<void(HWND)> run) {
  gScript = ModalScript{caption, std::move(run), 0, false};
  SetTimer(nullptr, 0, 20, ScriptTick);
}

void Picture(HWND w, const std::string& name) {
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  EXPECT_TRUE(WriteWindowPicture(w, "screenshots/" + name, false)) << name;
}

// A user's choice in a drop-down list: the selection and the notification it sends.
void Choose(HWND d, int id, int index) {
  SendDlgItemMessageA(d, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}
// A click on an automatic check box: its state flips and the notification follows.
void Click(HWND d, int id) {
  CheckDlgButton(d, id, IsDlgButtonChecked(d, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}
// Shown by its own style (the dialog itself may not be on the screen yet).
bool Shown(HWND d, int id) { return (GetWindowLongA(GetDlgItem(d, id), GWL_STYLE) & WS_VISIBLE) != 0; }
int Selection(HWND d, int id) { return static_cast<int>(SendDlgItemMessageA(d, id, CB_GETCURSEL, 0, 0)); }
std::string Text(HWND d, int id) {
  char t[256] = {};
  GetDlgItemTextA(d, id, t, sizeof t);
  return t;
}
std::string SelectedText(HWND d, int id) {
  char t[64] = {};
  const int i = Selection(d, id);
  if (i >= 0) SendDlgItemMessageA(d, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t));
  return t;
}

// The message field of the main window's status bar.
std::string StatusText(HWND w) { return Text(GetDlgItem(w, 1011), 1012); }

HWND ShowPage(HWND sheet, int page) {
  SendMessageA(sheet, PSM_SETCURSEL, static_cast<WPARAM>(page), 0);
  return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

int PageCount(HWND sheet) {
  HWND tab = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
  return tab ? static_cast<int>(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0)) : -1;
}

int64_t MonitorProperty(HWND w, int property, int index) {
  return SendMessageA(GetDlgItem(w, kMonitorId), BWM_GETPROPERTY, static_cast<WPARAM>(property | (index << 16)), 0);
}
void SetMonitorProperty(HWND w, int property, int index, int64_t value) {
  SendMessageA(GetDlgItem(w, kMonitorId), BWM_SETPROPERTY, static_cast<WPARAM>(property | (index << 16)),
               static_cast<LPARAM>(value));
}

class Options : public ::testing::Test {
 protected:
  Options() : folder_("options", false) {}
  // The main window with the demo night open; nullptr (and the test skipped) without it.
  HWND Open(int language) {
    HWND w = testing::OpenMainWindow(folder_.Path(), language);
    EXPECT_NE(w, nullptr);
    if (!w) return nullptr;
    if (GetFileAttributesA(DemoNight().c_str()) == INVALID_FILE_ATTRIBUTES ||
        ViewOpenRecord(w, Rec(w), DemoNight().c_str()) != 1) {
      Close(w);
      return nullptr;
    }
    Pump(300);
    return w;
  }
  static PlateRecord* Rec(HWND w) { return reinterpret_cast<PlateRecord*>(GetWindowLongPtrA(w, 0)); }
  static void Close(HWND w) {
    DestroyWindow(w);
    Pump(50);
  }
  // The body on the main window with the demo night open, in English, then in Japanese.
  template <class Body>
  void InBothLanguages(Body body) {
    for (int language : {0, 1}) {
      HWND w = Open(language);
      if (!w) GTEST_SKIP() << "no demo night";
      body(w, Rec(w), language, std::string(language ? "JP" : "EG"));
      Close(w);
    }
  }
  // Signal type of display channel 0.
  static int TypeOf0(PlateRecord* rec) { return RECORDHUBGetChInfo(rec->hub, RHCH_SIGNAL_TYPE, rec->view.HubChannel(0)); }
  testing::ProgramFolder folder_;
};

const char* const kPageNames[] = {"display", "autobase", "print", "filter", "fnkeys"};

// Every page shows its copy (values not in a list show no entry), takes the user's changes, and
// OK writes them back: untouched and unlisted values are kept. Pictures of every page but the
// filter page, whose unlisted value is no clinic's (its picture is taken below).
TEST_F(Options, PagesShowTheSettingsAndOkWritesThemBack) {
  InBothLanguages([&](HWND w, PlateRecord* rec, int language, const std::string& lang) {
    ViewerSettings& s = rec->s;
    s.fnKeyEnable = 1;
    s.fn[0] = 102;
    s.showCurVal[4] = 0;
    s.showCurVal[5] = 3;  // untouched, it stays 3
    s.autoBase[4] = 2;
    s.videoLinkDelay = 1500;
    s.defaultHumFreq = 60;
    s.privateMask = 0;
    RECORDHUBSetInfo(rec->hub, RHINFO_TYPE_LOWCUT, 4, 200);  // no entry of the low-cut list
    RECORDHUBSetInfo(rec->hub, RHINFO_TYPE_HIGHCUT, 5, 1000);
    WritePrivateProfileStringA("PRINTFREE0", "Text0", "Clinic A", TheViewer().paths.ini);
    bool checked = false;
    Arm("Option Setup", [&](HWND sheet) {
      EXPECT_EQ(PageCount(sheet), 5);
      // Display
      HWND p = ShowPage(sheet, 0);
      EXPECT_EQ(IsDlgButtonChecked(p, 1353), BST_UNCHECKED);
      EXPECT_EQ(IsDlgButtonChecked(p, 1354), BST_CHECKED);
      EXPECT_EQ(Text(p, 1392), "1.5");
      Picture(sheet, "somnara-options-display-" + lang + ".png");
      Click(p, 1353);
      SetDlgItemTextA(p, 1392, "soon");
      SendMessageA(p, WM_COMMAND, MAKEWPARAM(1392, EN_KILLFOCUS), 0);
      EXPECT_EQ(Text(p, 1392), "1.5") << "an unreadable delay shows the stored one again";
      SetDlgItemTextA(p, 1392, "-2.5");
      SendMessageA(p, WM_COMMAND, MAKEWPARAM(1392, EN_KILLFOCUS), 0);
      EXPECT_EQ(Text(p, 1392), "-2.5");
      // Auto Base
      p = ShowPage(sheet, 1);
      EXPECT_EQ(SelectedText(p, 1601), " MANUAL");
      Picture(sheet, "somnara-options-autobase-" + lang + ".png");
      Choose(p, 1601, 1);
      // Print
      p = ShowPage(sheet, 2);
      EXPECT_EQ(Text(p, 1300), "Clinic A");
      Picture(sheet, "somnara-options-print-" + lang + ".png");
      SetDlgItemTextA(p, 1301, "Night technician");
      Click(p, 1490);
      // Digital Filter
      p = ShowPage(sheet, 3);
      EXPECT_EQ(Selection(p, 1601), -1) << "200 is no entry";
      EXPECT_EQ(SelectedText(p, 1651), "   1");
      EXPECT_EQ(GetDlgItem(p, 1663) != nullptr, language != 0) << "the mains list is on the Japanese page only";
      if (language) {
        EXPECT_EQ(SelectedText(p, 1663), "  60 ");
      }
      Choose(p, 1650, 3);
      // FN Key Function
      p = ShowPage(sheet, 4);
      EXPECT_EQ(SendDlgItemMessageA(p, 1376, CB_GETCOUNT, 0, 0), 38);
      EXPECT_EQ(Selection(p, 1376), 2) << "code 102 is the third action";
      Picture(sheet, "somnara-options-fnkeys-" + lang + ".png");
      // The sheet's own buttons and the one template of the FN page speak the viewer's language.
      char first[64] = {};
      SendDlgItemMessageA(p, 1376, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
      if (language == 0) {
        EXPECT_EQ(Text(sheet, IDOK), "OK");
        EXPECT_EQ(Text(sheet, IDCANCEL), "Cancel");
        EXPECT_EQ(Text(sheet, IDHELP), "Help");
        EXPECT_STREQ(first, "Send to plug-ins");
        EXPECT_EQ(Text(p, kFnGroup), "Function Key Actions");
        const std::vector<std::string> japanese = testing::NonAsciiTexts(sheet);
        EXPECT_TRUE(japanese.empty()) << japanese.size() << " texts, the first " << japanese.front();
      } else {
        EXPECT_EQ(Text(sheet, IDCANCEL), "キャンセル");
        EXPECT_EQ(Text(sheet, IDHELP), "ヘルプ");
        EXPECT_STREQ(first, "プラグインへ送る");
        EXPECT_EQ(Text(p, kFnGroup), "ファンクション キーの機能");
      }
      Choose(p, 1376, 10);
      checked = true;
      SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    });
    SendMessageA(w, WM_COMMAND, 4306, 0);
    EXPECT_TRUE(gScript.ran);
    EXPECT_TRUE(checked);
    EXPECT_EQ(s.showCurVal[4], 1);
    EXPECT_EQ(s.showCurVal[5], 3);
    EXPECT_EQ(s.videoLinkDelay, -2500);
    EXPECT_EQ(s.autoBase[4], 1);
    EXPECT_EQ(s.privateMask, 1);
    EXPECT_EQ(testing::IniText(TheViewer().paths.ini, "PRINTFREE1", "Text0"), "Clinic A");
    EXPECT_EQ(testing::IniText(TheViewer().paths.ini, "PRINTFREE1", "Text1"), "Night technician");
    EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_TYPE_LOWCUT, 4), 200) << "kept though not listed";
    EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_TYPE_HIGHCUT, 4), 500000);
    EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_TYPE_HIGHCUT, 5), 1000);
    EXPECT_EQ(s.defaultHumFreq, 60);
    EXPECT_EQ(s.fn[0], 24);
    const int t = TypeOf0(rec);
    ASSERT_GE(t, 0);
    ASSERT_LT(t, kSignalTypes);
    EXPECT_EQ(MonitorProperty(w, BWP_CHVALUEMODE, 0) & 0xF, s.showCurVal[t]);
    EXPECT_EQ(MonitorProperty(w, BWP_CHAUTOBASE, 0), s.autoBase[t]);
  });
}

// Cancel writes no page copy, yet the monitor's value mode and auto-baseline properties and the
// default mains frequency are refreshed from the main record. Without FN keys: four pages.
TEST_F(Options, CancelDropsTheCopiesAndStillRefreshesTheMonitor) {
  HWND w = Open(0);
  if (!w) GTEST_SKIP() << "no demo night";
  PlateRecord* rec = Rec(w);
  ViewerSettings& s = rec->s;
  s.fnKeyEnable = 0;
  const int t = TypeOf0(rec);
  ASSERT_GE(t, 0);
  ASSERT_LT(t, kSignalTypes);
  s.autoBase[t] = 2;
  s.showCurVal[t] = 1;
  s.defaultHumFreq = 50;
  SetMonitorProperty(w, BWP_CHAUTOBASE, 0, 0);
  const int64_t upper = MonitorProperty(w, BWP_CHVALUEMODE, 0) & 0xFFF0;
  SetMonitorProperty(w, BWP_CHVALUEMODE, 0, upper);
  RECORDHUBSetInfo(rec->hub, RHINFO_DEFAULT_MAINS, 0, 0);
  const ViewerSettings before = s;
  Arm("Option Setup", [&](HWND sheet) {
    EXPECT_EQ(PageCount(sheet), 4);
    HWND p = ShowPage(sheet, 1);
    Choose(p, 1601, 0);
    p = ShowPage(sheet, 0);
    Click(p, 1353);
    SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_HELP, 0);
    SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  });
  // The page's help goes to the manual; here there is none, which the status line reports.
  std::strcpy(TheViewer().paths.manual, "");
  std::strcpy(TheViewer().paths.help, (folder_.Path() + "\\HELP\\NONE.HLP").c_str());
  EXPECT_EQ(OptionSetupOpen(w, rec), 0);
  EXPECT_TRUE(gScript.ran);
  EXPECT_EQ(s.autoBase[4], before.autoBase[4]);
  EXPECT_EQ(s.showCurVal[4], before.showCurVal[4]);
  EXPECT_EQ(MonitorProperty(w, BWP_CHAUTOBASE, 0), 2);
  EXPECT_EQ(MonitorProperty(w, BWP_CHVALUEMODE, 0), upper | 1);
  EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_DEFAULT_MAINS, 0), 50);
  EXPECT_EQ(StatusText(w), "Unable to open the help file.");
  Close(w);
}

// The wave display dialog: unlisted values show the page delay's first entry or no entry and are
// kept; unchecking "Event Mark" disables the bit boxes and keeps their bits; the gesture switch
// is hidden until a plug-in offers gestures; OK writes back, then the menu command gives the
// epoch length to RECORDHUB.
TEST_F(Options, WaveDisplayDialogKeepsUnlistedValues) {
  InBothLanguages([&](HWND w, PlateRecord* rec, int, const std::string& lang) {
    ViewerSettings& s = rec->s;
    s.intervalTime = 7;
    s.epochTime = 25;
    s.showMark = 1;
    s.showMarkMode = 3;
    s.showGrid = 2;
    s.gestureSw = 1;
    rec->requests.gestures = false;
    Arm("Wave Display Condition Setup", [&](HWND d) {
      EXPECT_EQ(SelectedText(d, kPageDelayCombo), " OFF ");
      EXPECT_EQ(Selection(d, kEpochTimeCombo), -1);
      EXPECT_EQ(IsDlgButtonChecked(d, kGridRadio0 + 2), BST_CHECKED);
      EXPECT_FALSE(Shown(d, kGestureBox));
      EXPECT_FALSE(Shown(d, kCalSizeCombo));
      EXPECT_EQ(SelectedText(d, kCrtHeightCombo), " 220 ");
      Click(d, kMarkBox);
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kMarkLineBox)));
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kMarkLabelBox)));
      Choose(d, kLffTypeCombo, 2);
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    SendMessageA(w, WM_COMMAND, 4230, 0);
    EXPECT_TRUE(gScript.ran);
    EXPECT_EQ(s.intervalTime, 7);
    EXPECT_EQ(s.epochTime, 25);
    EXPECT_EQ(s.showMark, 0);
    EXPECT_EQ(s.showMarkMode, 3);
    EXPECT_EQ(s.gestureSw, 0) << "hidden, it reads as 0";
    EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_TC_INIT_TYPE, 0), 2);
    EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_EPOCH_SECONDS, 0), 25);
    // A chosen epoch; then the close box drops every change.
    rec->requests.gestures = true;
    Arm("Wave Display Condition Setup", [&](HWND d) {
      EXPECT_TRUE(Shown(d, kGestureBox));
      Choose(d, kEpochTimeCombo, 3);
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(WaveDrawSetupOpen(w, rec), 1);
    EXPECT_EQ(s.epochTime, 30);
    Arm("Wave Display Condition Setup", [&](HWND d) {
      Choose(d, kEpochTimeCombo, 0);
      Click(d, kLabelBox);
      SendMessageA(d, WM_COMMAND, kWaveHelpButton, 0);
      SendMessageA(d, WM_CLOSE, 0, 0);
    });
    std::strcpy(TheViewer().paths.manual, "");
    std::strcpy(TheViewer().paths.help, (folder_.Path() + "\\HELP\\NONE.HLP").c_str());
    SetWindowTextA(GetDlgItem(GetDlgItem(w, 1011), 1012), "");
    const int16_t label = s.showLabel;
    EXPECT_EQ(WaveDrawSetupOpen(w, rec), 2);
    EXPECT_EQ(s.epochTime, 30);
    EXPECT_EQ(s.showLabel, label);
    // The Help button opens the manual; the report is in the viewer's language.
    EXPECT_FALSE(StatusText(w).empty());
    if (lang == "EG") {
      EXPECT_EQ(StatusText(w), "Unable to open the help file.");
    }
  });
}

// The polarity dialog: list order is not code order; Event and MARK have two entries; a value
// in no list shows none and is kept.
TEST_F(Options, PolarityDialogStoresTheChosenCode) {
  InBothLanguages([&](HWND w, PlateRecord* rec, int, const std::string& lang) {
    rec->s.polarity[4] = 2;
    rec->s.polarity[13] = 9;
    rec->s.polarity[1] = 3;
    Arm("Polarity Setup..", [&](HWND d) {
      EXPECT_EQ(SelectedText(d, 1450), " 1/1  (Neg)");
      EXPECT_EQ(Selection(d, 1460), -1);
      EXPECT_EQ(SendDlgItemMessageA(d, 1464, CB_GETCOUNT, 0, 0), 2);
      EXPECT_EQ(SelectedText(d, 1464), "  AD(Pos)");
      Choose(d, 1450, 4);
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(PolaritySetupOpen(w, rec), 1);
    EXPECT_EQ(rec->s.polarity[4], 6) << "\"1/1000(Neg)\"";
    EXPECT_EQ(rec->s.polarity[13], 9);
    EXPECT_EQ(rec->s.polarity[1], 3);
    Arm("Polarity Setup..", [&](HWND d) {
      Choose(d, 1450, 0);
      SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(PolaritySetupOpen(w, rec), 2);
    EXPECT_EQ(rec->s.polarity[4], 6);
  });
}

// The pictures of the filter page and of the wave display and polarity dialogs show a clinic's
// settings, every list on one of its entries (the tests above give them unlisted values on
// purpose): the usual filters of a sleep montage, 30-second epochs and the factory polarities.
TEST_F(Options, PicturesShowAClinicsSettings) {
  InBothLanguages([&](HWND w, PlateRecord* rec, int language, const std::string& lang) {
    struct Cut {
      int type;
      int32_t low, high;  // 0.001 Hz
    };
    // EEG, EOG, EMG, ECG and respiration; the other types unfiltered.
    const Cut cuts[] = {{4, 300, 30000}, {5, 300, 30000}, {6, 10000, 100000}, {7, 300, 60000}, {8, 100, 15000}};
    for (int type = 4; type <= 20; ++type) {
      RECORDHUBSetInfo(rec->hub, RHINFO_TYPE_LOWCUT, type, 0);
      RECORDHUBSetInfo(rec->hub, RHINFO_TYPE_HIGHCUT, type, 0);
    }
    for (const Cut& c : cuts) {
      RECORDHUBSetInfo(rec->hub, RHINFO_TYPE_LOWCUT, c.type, c.low);
      RECORDHUBSetInfo(rec->hub, RHINFO_TYPE_HIGHCUT, c.type, c.high);
    }
    rec->s.defaultHumFreq = 50;
    rec->s.epochTime = 30;
    Arm("Option Setup", [&](HWND sheet) {
      HWND p = ShowPage(sheet, 3);
      for (int id = 1601; id <= 1613; ++id) EXPECT_GE(Selection(p, id), 0) << id;
      for (int id = 1650; id <= 1662; ++id) EXPECT_GE(Selection(p, id), 0) << id;
      EXPECT_EQ(SelectedText(p, 1601), " 0.3");
      EXPECT_EQ(SelectedText(p, 1652), " 100");
      if (language) EXPECT_EQ(SelectedText(p, 1663), "  50 ");
      Picture(sheet, "somnara-options-filter-" + lang + ".png");
      SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    SendMessageA(w, WM_COMMAND, 4306, 0);
    EXPECT_TRUE(gScript.ran);
    Arm("Wave Display Condition Setup", [&](HWND d) {
      EXPECT_EQ(SelectedText(d, kEpochTimeCombo), " 30sec ");
      for (int id : {kCrtHeightCombo, kCrtWidthCombo, kPageDelayCombo, kPageTimeTypeCombo, kLffTypeCombo})
        EXPECT_GE(Selection(d, id), 0) << id;
      Picture(d, "somnara-wavedraw-" + lang + ".png");
      SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(WaveDrawSetupOpen(w, rec), 2);
    Arm("Polarity Setup..", [&](HWND d) {
      int lists = 0;
      for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[16] = {};
        GetClassNameA(c, cls, sizeof cls);
        if (lstrcmpiA(cls, "ComboBox") != 0) continue;
        ++lists;
        EXPECT_GE(SendMessageA(c, CB_GETCURSEL, 0, 0), 0) << GetDlgCtrlID(c);
      }
      EXPECT_GT(lists, 10);
      Picture(d, "somnara-polarity-" + lang + ".png");
      SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(PolaritySetupOpen(w, rec), 2);
  });
}

// The viewer's Japanese confirmations as the user reads them: the lines the Japanese settings
// give, and OK and Cancel, the buttons of every confirmation of the viewer.
INT_PTR CALLBACK QuietDialog(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }
BOOL CALLBACK CollectText(HWND c, LPARAM out) {
  char t[256] = {};
  GetWindowTextA(c, t, sizeof t);
  if (t[0]) reinterpret_cast<std::vector<std::string>*>(out)->emplace_back(t);
  return TRUE;
}

TEST(JapaneseConfirmations, ShowTheirLinesAndOkCancel) {
  struct Case {
    int number;
    const char* picture;
    std::vector<std::string> lines;  // empty: the lines are not looked at
  };
  const Case cases[] = {
      {510, "somnara-confirm-cal-update-JP.png", {"CAL情報をデータファイルに更新保存します。", "情報を保存しますか？"}},
      {512, "somnara-confirm-replace-JP.png", {}},
      {513, "somnara-confirm-events-update-JP.png", {}},
      {514, "somnara-confirm-subject-update-JP.png", {"被験者情報をデータファイルに更新保存します。", "情報を保存しますか？"}},
  };
  for (const Case& c : cases) {
    HWND d = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(c.number), nullptr, QuietDialog, 0);
    ASSERT_NE(d, nullptr) << c.number;
    std::vector<std::string> texts;
    EnumChildWindows(d, CollectText, reinterpret_cast<LPARAM>(&texts));
    char caption[64] = {};
    GetWindowTextA(d, caption, sizeof caption);
    ShowWindow(d, SW_SHOWNA);
    Pump(50);
    Picture(d, c.picture);
    DestroyWindow(d);
    EXPECT_STREQ(caption, "確認") << c.number;
    ASSERT_GE(texts.size(), 2u) << c.number;
    EXPECT_EQ(std::vector<std::string>(texts.end() - 2, texts.end()), (std::vector<std::string>{"OK", "Cancel"}))
        << c.number;
    const std::vector<std::string> lines(texts.begin(), texts.end() - 2);
    if (!c.lines.empty()) EXPECT_EQ(lines, c.lines) << c.number;
    for (const std::string& line : lines)
      EXPECT_TRUE(std::any_of(line.begin(), line.end(), [](char ch) { return (ch & 0x80) != 0; }))
          << c.number << ": English in a Japanese dialog: " << line;
  }
}

}  // namespace
}  // namespace somnara
