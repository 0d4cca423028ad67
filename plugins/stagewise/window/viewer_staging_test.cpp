// The stager's main road inside this test's process: the viewer with its factory slots (the
// scoring plug-in in A slot 2, the stager in B slot 1) opens a copy of the demo night; the
// Analysis button runs the stager over the whole night; the pre-stages in the scoring plug-in's
// hypnogram are the stages the command-line runner gives for the same file; Determinate writes
// the .HYP, which a reopen shows. Pictures of the viewer with the stager, Japanese and English.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/somnara/mainwindow/layout.h"
#include "app/somnara/recording/recording.h"
#include "capture.h"
#include "app/somnara/testing/viewer_picture.h"
#include "app/somnara/testing/viewer_testing.h"
#include "app/somnara/viewer.h"
#include "platform/winskel/dib.h"
#include "platform/winskel/onscreen.h"
#include "inkpress.h"
#include "paneutil.h"
#include "plugin.h"
#include "plugins/plugbase/plugskeleton.h"
#include "plugins/stagewise/window/chpanel.h"
#include "plugins/stagewise/window/compograph.h"
#include "plugins/stagewise/window/detectsetup.h"
#include "plugins/stagewise/window/graphmsgs.h"
#include "plugins/stagewise/window/protocol.h"
#include "plugins/stagewise/window/rankgraph_testing.h"
#include "plugins/stagewise/window/stagertesting.h"
#include "plugins/stagewise/engine/trend.h"
#include "plugins/stagewise/views/reportpictures.h"
#include "plugins/stagewise/views/reportprint.h"
#include "resources/stagewise/views_res.h"
#include "resources/somnara/somnara_res.h"
#include "sleepchart.h"

namespace somnara {
namespace {

using testing::DemoNight;
using testing::ProgramFolder;

using stagewise_testing::FindClass;

// The runner's stage file: the stage index of every epoch (0 for "none").
std::vector<int> ReadStages(const std::string& path) {
  static const char* const kNames[] = {"none", "W", "REM", "S1", "S2", "S3", "S4", "MT"};
  std::vector<int> stages;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    const std::string name = line.substr(line.rfind(',') + 1);
    int s = -1;
    for (int k = 0; k < 8; ++k)
      if (name == kNames[k] || name == std::string(kNames[k]) + "\r") s = k;
    stages.push_back(s);
  }
  return stages;
}

// The stage file index of a hypnogram stage: the stager's S1 by REM is an S1.
int FileStage(int chart) { return chart == HYPSTAGE_S1REM ? HYPSTAGE_S1 : chart; }

// The runner of the build's program folder (this test's), with its factory settings.
bool RunRunner(const std::string& night, const std::string& out) {
  char exe[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  std::string folder = exe;
  folder.resize(folder.rfind('\\'));
  std::string cmd = "\"" + folder + "\\stagewise-run.exe\" \"" + night + "\" --out \"" + out + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi)) return false;
  WaitForSingleObject(pi.hProcess, 600000);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code == 0;
}

class Staging : public ::testing::Test {
 protected:
  Staging() : folder_("staging", true) {}
  // The factory settings (the stager in B slot 1) with pages of one 30-s epoch.
  HWND Open(int language) {
    stagewise_testing::StagingSettings(folder_.Path() + "\\COND");
    EXPECT_EQ(testing::IniText(folder_.Cond("SOMNARA.INI"), "BOPTION1", "ClassName"), "NVIEWAUTOSTAGE");
    return testing::OpenMainWindow(folder_.Path(), language);
  }
  static PlateRecord* Rec(HWND w) { return reinterpret_cast<PlateRecord*>(GetWindowLongPtrA(w, 0)); }
  // The stager's tab, as the user brings its window into the side panel, and the picture.
  static void Picture(HWND w, const std::string& path) {
    HWND tab = GetDlgItem(w, OPT_B_TAB_ID);
    SendMessageA(w, WM_COMMAND, MAKEWPARAM(OPT_B_TAB_ID, BN_CLICKED), reinterpret_cast<LPARAM>(tab));
    testing::Pump(300);
    ShowWindow(w, SW_RESTORE);
    SetWindowPos(w, nullptr, 0, 0, 1680, 1050, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
    testing::Pump(600);
    EXPECT_TRUE(WriteWindowPicture(w, path, false)) << path;
  }
  // The viewer in a language with a copy of the demo night open, and the stager in it; the
  // pieces stay null where the opening failed.
  struct Viewer {
    HWND w = nullptr, stager = nullptr;
    PlateRecord* rec = nullptr;
    stagewise::AUTOSTAGEINFO* info = nullptr;
  };
  Viewer OpenNight(int language, const std::string& night) {
    Viewer v;
    v.w = Open(language);
    if (!v.w) return v;
    v.rec = Rec(v.w);
    if (ViewOpenRecord(v.w, v.rec, night.c_str()) != 1) return v;
    testing::PumpAsViewer(1000);
    v.stager = FindClass(v.w, "NVIEWAUTOSTAGE");
    v.info = stagewise_testing::StagerOf(v.stager);
    return v;
  }
  static void CloseNight(const Viewer& v) {
    ViewCloseRecord(v.w, v.rec);
    testing::Pump(200);
    DestroyWindow(v.w);
    testing::Pump(200);
  }
  static bool DemoNightThere() { return GetFileAttributesA(DemoNight().c_str()) != INVALID_FILE_ATTRIBUTES; }
  // A copy of the demo night in the test's folder, as the user's file; empty when it failed.
  std::string NightCopy() const {
    const std::string night = folder_.Path() + "\\NIGHT1.DAT";
    return CopyFileA(DemoNight().c_str(), night.c_str(), FALSE) ? night : std::string();
  }
  ProgramFolder folder_;
};

// The plug-in window with its information graphs on the middle epoch of the first three the
// runner staged W, S2, S4 and REM: the viewer is sent there and the stager analyses the page.
void StagePictures(HWND stager, stagewise::AUTOSTAGEINFO* info, const std::vector<int>& want, const char* language) {
  static const struct {
    int stage;
    const char* name;
  } kStages[] = {{HYPSTAGE_WAKE, "W"}, {HYPSTAGE_S2, "S2"}, {HYPSTAGE_S4, "S4"}, {HYPSTAGE_REM, "REM"}};
  for (const auto& k : kStages) {
    size_t e = 1;
    while (e + 1 < want.size() && !(want[e - 1] == k.stage && want[e] == k.stage && want[e + 1] == k.stage)) ++e;
    if (e + 1 >= want.size()) {
      ADD_FAILURE() << "no three epochs of " << k.name;
      continue;
    }
    info->position = static_cast<int32_t>(e) * info->pageTime;
    plugbase::NotifyHostPostW12(stager, OPTN_JUMPTOTIME);
    testing::PumpAsViewer(1500);
    EXPECT_EQ(info->pageStart / std::max(1, info->sampleRate), static_cast<int32_t>(e) * info->pageTime) << k.name;
    EXPECT_TRUE(CaptureWindowTree(stager, std::string("screenshots/stagewise-window-") + k.name + "-" + language + ".png"));
  }
}

TEST_F(Staging, TheNightStagedInTheViewerIsTheRunnersAndDeterminateKeepsIt) {
  if (GetFileAttributesA(DemoNight().c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no demo night";
  const std::string night = folder_.Path() + "\\NIGHT1.DAT", hyp = folder_.Path() + "\\NIGHT1.HYP";
  const std::string reference = folder_.Path() + "\\runner-stages.csv";
  ASSERT_TRUE(CopyFileA(DemoNight().c_str(), night.c_str(), FALSE));
  ASSERT_TRUE(RunRunner(night, reference));
  const std::vector<int> want = ReadStages(reference);
  ASSERT_GT(want.size(), 900u);

  HWND w = Open(1);
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Rec(w);
  ASSERT_EQ(ViewOpenRecord(w, rec, night.c_str()), 1);
  testing::PumpAsViewer(1000);
  HWND stager = FindClass(w, "NVIEWAUTOSTAGE"), scorer = FindClass(w, "NVIEWHYPNOLOG");
  ASSERT_NE(stager, nullptr);
  ASSERT_NE(scorer, nullptr);
  EXPECT_EQ(GetDlgCtrlID(stager), OPT_B_CONTROL_ID);
  auto h = reinterpret_cast<HHYPINFO>(SendMessageA(scorer, OPTM_GETHANDLE, OPTH_HYPNOGRAM, 0));
  ASSERT_NE(h, nullptr);
  stagewise::AUTOSTAGEINFO* info = stagewise_testing::StagerOf(stager);
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(reinterpret_cast<HHYPINFO>(info->hypnogram), h) << "the scoring plug-in's hypnogram is lent";
  // The stager counts the night's pages, as the runner does.
  EXPECT_EQ(info->epochCount, static_cast<int32_t>(want.size()));
  HWND analysis = GetDlgItem(stager, stagewise::kAnalysisId);
  ASSERT_TRUE(IsWindowEnabled(analysis));

  // Analysis, from the first epoch.
  PaneUtilQueueDialogAnswer(-1);
  PaneUtilQueueDialogAnswer(stagewise::kStartFirst);
  const DWORD start = GetTickCount();
  PostMessageA(stager, WM_COMMAND, MAKEWPARAM(stagewise::kAnalysisId, BN_CLICKED), reinterpret_cast<LPARAM>(analysis));
  testing::PumpAsViewer(200);
  ASSERT_EQ(info->runState, 1);
  const DWORD limit = 400000;
  while (info->runState != 0 && GetTickCount() - start < limit) testing::PumpAsViewer(200);
  ASSERT_EQ(info->runState, 0) << "the run did not end in " << limit / 1000 << " s";
  std::printf("the night staged in the viewer in %.1f s\n", (GetTickCount() - start) / 1000.0);
  EXPECT_EQ(info->epochNext, static_cast<int32_t>(want.size()));
  ASSERT_NE(NSLEEPCHARTGetInfo(h, HYPINFO_TEMPSCORE, 0), 0) << "the pre-stages are shown";
  int differ = 0, first = -1;
  for (size_t e = 0; e < want.size(); ++e) {
    const int got = FileStage(NSLEEPCHARTGetCmpStageInfo(h, static_cast<int32_t>(e)) >> 16);
    if (got != want[e] && differ++ == 0) first = static_cast<int>(e);
  }
  EXPECT_EQ(differ, 0) << "first differing epoch " << first;
  Picture(w, "screenshots/stagewise-viewer-JP.png");
  StagePictures(stager, info, want, "JP");

  // Determinate: the pre-stages become the stages and the .HYP holds them.
  PaneUtilQueueDialogAnswer(1);
  PostMessageA(stager, WM_COMMAND, MAKEWPARAM(stagewise::kDeterminateId, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(stager, stagewise::kDeterminateId)));
  testing::PumpAsViewer(800);
  EXPECT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_TEMPSCORE, 0), 0);
  EXPECT_EQ(info->preScore, 0);
  ASSERT_TRUE(testing::FileThere(hyp));
  ViewCloseRecord(w, rec);
  testing::Pump(200);
  DestroyWindow(w);
  testing::Pump(200);

  // Opened again, in English: the stages are the runner's.
  w = Open(0);
  ASSERT_NE(w, nullptr);
  rec = Rec(w);
  ASSERT_EQ(ViewOpenRecord(w, rec, night.c_str()), 1);
  testing::PumpAsViewer(1000);
  scorer = FindClass(w, "NVIEWHYPNOLOG");
  ASSERT_NE(scorer, nullptr);
  h = reinterpret_cast<HHYPINFO>(SendMessageA(scorer, OPTM_GETHANDLE, OPTH_HYPNOGRAM, 0));
  ASSERT_NE(h, nullptr);
  differ = 0;
  for (size_t e = 0; e < want.size(); ++e)
    differ += FileStage(NSLEEPCHARTGetStageInfo(h, static_cast<int32_t>(e)) & 0xFFFF) != want[e];
  EXPECT_EQ(differ, 0);
  Picture(w, "screenshots/stagewise-viewer-EG.png");
  StagePictures(FindClass(w, "NVIEWAUTOSTAGE"), stagewise_testing::StagerOf(FindClass(w, "NVIEWAUTOSTAGE")), want, "EG");
  ViewCloseRecord(w, rec);
  DestroyWindow(w);
  testing::Pump(100);
}


// The easy setting as the user drives it: the Easy Setting button opens the dialog, 10 epochs
// are chosen and "Auto Setting Start" measures them in the viewer; the dialog then shows the
// measured values and the suggested classes. OK takes them (Japanese); Cancel puts back the
// conditions of before the measurement (English).
struct EasyDriver {
  stagewise::AUTOSTAGEINFO* info = nullptr;
  int step = 0;
  bool ok = true;
  std::string picture, measured[3], state;
  int shown[3] = {-1, -1, -1};
  DWORD started = 0;
} g_easy;

void CALLBACK DriveEasy(HWND, UINT, UINT_PTR, DWORD) {
  EasyDriver& e = g_easy;
  HWND d = e.info->easyDialog;
  if (!d || !ShownToUser(d)) return;
  if (e.step == 0) {
    SendDlgItemMessageA(d, 1701, CB_SETCURSEL, 0, 0);  // " 10 "
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(1701, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, 1701)));
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(1702, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, 1702)));
    e.step = 1, e.started = GetTickCount();
    return;
  }
  if (e.step == 1) {
    const bool done = e.info->easyMeasuring == 0 && e.info->runState == 0;
    if (!done && GetTickCount() - e.started < 120000) return;
    char text[128];
    for (int k = 0; k < 3; ++k) {
      GetDlgItemTextA(d, 1703 + k, text, sizeof text);
      e.measured[k] = text;
      for (int c = 0; c < 3; ++c)
        if (IsDlgButtonChecked(d, 1310 + 10 * k + c) == BST_CHECKED) e.shown[k] = c;
    }
    GetDlgItemTextA(d, 1706, text, sizeof text);
    e.state = text;
    CaptureWindowTree(d, e.picture);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(e.ok ? IDOK : IDCANCEL, BN_CLICKED), 0);
    e.step = 2;
  }
}

TEST_F(Staging, EasySettingMeasuresTenEpochsAndShowsTheSuggestedClasses) {
  if (!DemoNightThere()) GTEST_SKIP() << "no demo night";
  const std::string night = NightCopy();
  ASSERT_FALSE(night.empty());
  for (int language : {1, 0}) {
    const Viewer v = OpenNight(language, night);
    ASSERT_NE(v.info, nullptr) << "language " << language;
    HWND stager = v.stager;
    stagewise::AUTOSTAGEINFO* info = v.info;
    HWND button = GetDlgItem(stager, stagewise::kEasySettingId);
    ASSERT_TRUE(IsWindowEnabled(button));
    info->AutoSetupEpoch = 30;
    auto* before = new stagewise::AUTOSTAGECOMPCOND[stagewise::kComponentPlaces];
    std::memcpy(before, info->cond, sizeof info->cond);

    g_easy = EasyDriver{};
    g_easy.info = info;
    g_easy.ok = language == 1;
    g_easy.picture = std::string("screenshots/stagewise-easy-setting-") + (language ? "JP" : "EG") + ".png";
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, DriveEasy);
    PostMessageA(stager, WM_COMMAND, MAKEWPARAM(stagewise::kEasySettingId, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    const DWORD start = GetTickCount();
    while (g_easy.step < 2 && GetTickCount() - start < 150000) testing::PumpAsViewer(100);
    KillTimer(nullptr, timer);
    testing::PumpAsViewer(300);
    ASSERT_EQ(g_easy.step, 2) << "the dialog did not open or the measurement did not end";
    EXPECT_EQ(info->easyDialog, nullptr) << "closed";
    EXPECT_EQ(info->AutoSetupEpoch, 10) << "the epochs list, kept also after Cancel";
    EXPECT_EQ(info->epochsMeasured, 10);
    EXPECT_EQ(info->runState, 0);
    EXPECT_EQ(g_easy.state, language ? "簡易設定の結果がでました。" : "The easy setting's result is ready.");
    EXPECT_STREQ(info->status, language ? "簡易設定の計測を終了しました。" : "The easy setting's measurement has ended.");
    const int16_t suggested[3] = {info->judge.AutoSetEEGLevel, info->judge.AutoSetEMGLevel, info->judge.AutoSetEOGLevel};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(g_easy.shown[k], suggested[k]) << k;
      EXPECT_NE(g_easy.measured[k], "---") << k;
      float mean = 0, lo = 0, hi = 0;
      EXPECT_EQ(std::sscanf(g_easy.measured[k].c_str(), "%f %f/%f", &mean, &lo, &hi), 3) << g_easy.measured[k];
      EXPECT_LE(lo, hi) << g_easy.measured[k];
      // The night's first epochs are awake with few eye movements: the EOG may measure none,
      // and then suggests Small.
      if (k < 2) {
        EXPECT_GT(hi, 0) << g_easy.measured[k];
      } else if (mean == 0) {
        EXPECT_EQ(suggested[k], 0);
      }
    }
    std::printf("easy setting (%s): EEG %s, EMG %s, EOG %s; classes %d %d %d\n", language ? "OK" : "Cancel",
                g_easy.measured[0].c_str(), g_easy.measured[1].c_str(), g_easy.measured[2].c_str(), suggested[0],
                suggested[1], suggested[2]);
    if (language == 1) {
      EXPECT_EQ(info->judge.EasyEEGLevel, suggested[0]);
      EXPECT_EQ(info->judge.EasyEMGLevel, suggested[1]);
      EXPECT_EQ(info->judge.EasyEOGLevel, suggested[2]);
    } else {
      EXPECT_EQ(std::memcmp(before, info->cond, sizeof info->cond), 0) << "Cancel restores the conditions";
    }
    delete[] before;
    CloseNight(v);
  }
}

// The easy setting's OK as the user gives it, with the dialog's filter switches: the viewer's
// display filters change at once (the EEG's high cut limited to 60 Hz with the EMG filter
// switch, the notch of the EEG, EOG and EMG with the notch switch); Cancel changes none.
struct FilterDriver {
  stagewise::AUTOSTAGEINFO* info = nullptr;
  int answer = IDOK;
  bool answered = false;
} g_filters;

void CALLBACK AnswerEasy(HWND, UINT, UINT_PTR, DWORD) {
  HWND d = g_filters.info ? g_filters.info->easyDialog : nullptr;
  if (!d || g_filters.answered || !ShownToUser(d)) return;
  g_filters.answered = true;
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(g_filters.answer, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, g_filters.answer)));
}

TEST_F(Staging, EasySettingOkSetsTheViewersDisplayFilters) {
  if (!DemoNightThere()) GTEST_SKIP() << "no demo night";
  const std::string night = NightCopy();
  ASSERT_FALSE(night.empty());
  const Viewer v = OpenNight(1, night);
  ASSERT_NE(v.info, nullptr);
  HRECORDHUB hub = v.rec->hub;
  if (RECORDHUBGetInfo(hub, RHINFO_MAINS_FREQUENCY, 0) == 0) RECORDHUBSetInfo(hub, RHINFO_MAINS_FREQUENCY, 0, 50);
  const int32_t first = RECORDHUBGetInfo(hub, RHINFO_EVENT_CHANNEL, 0) ? 1 : 0;
  const int32_t channels = RECORDHUBGetInfo(hub, RHINFO_CHANNEL_COUNT, 0);
  // Every EEG, EOG and EMG channel without its notch and with a high cut above 60 Hz.
  auto reset = [&] {
    for (int32_t c = first; c < channels; ++c) {
      const int32_t type = RECORDHUBGetChInfo(hub, RHCH_SIGNAL_TYPE, c);
      if (type < 4 || type > 6) continue;
      RECORDHUBSetChInfo(hub, RHCH_REC_NOTCH, c, 0);
      RECORDHUBSetChInfo(hub, RHCH_DISP_NOTCH, c, 0);
      RECORDHUBSetChInfo(hub, RHCH_DISP_HIGHCUT, c, 120000);
    }
  };
  struct Case {
    int16_t emgFilter, notch;
    int answer;
    bool limited, notched;  // the EEG's high cut at 60 Hz; the notch on in types 4 to 6
  };
  const Case cases[] = {
      {1, 1, IDOK, true, true},    {1, 0, IDOK, true, false},      {0, 1, IDOK, false, true},
      {0, 0, IDOK, false, false},  {1, 1, IDCANCEL, false, false},
  };
  HWND button = GetDlgItem(v.stager, stagewise::kEasySettingId);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "EMG filter " << c.emgFilter << ", notch " << c.notch << ", answer " << c.answer);
    reset();
    v.info->AutoEMGFilterSw = c.emgFilter, v.info->AutoNotchSw = c.notch;
    g_filters = FilterDriver{v.info, c.answer, false};
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, AnswerEasy);
    PostMessageA(v.stager, WM_COMMAND, MAKEWPARAM(stagewise::kEasySettingId, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    const DWORD start = GetTickCount();
    while ((!g_filters.answered || v.info->easyDialog) && GetTickCount() - start < 20000) testing::PumpAsViewer(100);
    KillTimer(nullptr, timer);
    testing::PumpAsViewer(200);
    ASSERT_TRUE(g_filters.answered) << "the dialog did not open";
    ASSERT_EQ(v.info->easyDialog, nullptr) << "closed";
    int counted[7] = {};
    for (int32_t c2 = first; c2 < channels; ++c2) {
      const int32_t type = RECORDHUBGetChInfo(hub, RHCH_SIGNAL_TYPE, c2);
      if (type < 4 || type > 6) continue;
      ++counted[type];
      EXPECT_EQ(RECORDHUBGetChInfo(hub, RHCH_DISP_NOTCH, c2), c.notched ? 1 : 0) << "channel " << c2 << " type " << type;
      const int32_t high = RECORDHUBGetChInfo(hub, RHCH_DISP_HIGHCUT, c2);
      EXPECT_EQ(high, type == 4 && c.limited ? 60000 : 120000) << "channel " << c2 << " type " << type;
    }
    EXPECT_GT(counted[4], 0) << "the night has EEG channels";
    EXPECT_GT(counted[6], 0) << "and EMG channels";
  }
  CloseNight(v);
}

// A night run with the level retry on: the re-analysis dialog shows the night's proposals,
// the last one proposed is left out by its box, "Re Analysis" runs the night again with the others and that
// second run ends without asking again.
struct ReDriver {
  stagewise::AUTOSTAGEINFO* info = nullptr;
  bool seen = false;
  int ready[6] = {}, boxes[6] = {};
  int left = -1;  // the row whose box the user cleared
  std::string values[6];
} g_re;

void CALLBACK DriveReAnalysis(HWND, UINT, UINT_PTR, DWORD) {
  HWND d = FindWindowA(nullptr, "Re Analysis Setup");
  // Shown (and so painted) only once the modal loop's queue is empty.
  if (!d || g_re.seen || !IsWindowVisible(d)) return;
  g_re.seen = true;
  UpdateWindow(d);
  const int comps[6] = {stagewise::COMP_ALPHA, stagewise::COMP_DELTA, stagewise::COMP_SPINDLE,
                        stagewise::COMP_THETA,  stagewise::COMP_REMS,  stagewise::COMP_EMG};
  for (int i = 0; i < 6; ++i) {
    g_re.ready[i] = g_re.info->cond[comps[i]].AutoLevelReady;
    g_re.boxes[i] = IsDlgButtonChecked(d, 1713 + 2 * i) == BST_CHECKED;
    char t[96] = {};
    GetDlgItemTextA(d, 1714 + 2 * i, t, sizeof t);
    g_re.values[i] = t;
  }
  CaptureWindowTree(d, "screenshots/stagewise-reanalysis-night-JP.png");
  for (int i = 5; i >= 0 && g_re.left < 0; --i)
    if (g_re.ready[i]) g_re.left = i;
  if (g_re.left >= 0) {
    const int box = 1713 + 2 * g_re.left;
    CheckDlgButton(d, box, BST_UNCHECKED);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(box, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, box)));
  }
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

TEST_F(Staging, ReAnalysisDialogProposesTheNightsLevelsAndRunsAgain) {
  if (!DemoNightThere()) GTEST_SKIP() << "no demo night";
  const std::string night = NightCopy();
  ASSERT_FALSE(night.empty());
  const Viewer v = OpenNight(1, night);
  ASSERT_NE(v.info, nullptr);
  HWND stager = v.stager;
  stagewise::AUTOSTAGEINFO* info = v.info;
  info->judge.RetryAutoLevelSw = 1;
  auto* before = new stagewise::AUTOSTAGECOMPCOND[stagewise::kComponentPlaces];
  std::memcpy(before, info->cond, sizeof info->cond);
  g_re = ReDriver{};
  g_re.info = info;
  const UINT_PTR timer = SetTimer(nullptr, 0, 200, DriveReAnalysis);
  PaneUtilQueueDialogAnswer(-1);
  PaneUtilQueueDialogAnswer(stagewise::kStartFirst);
  HWND analysis = GetDlgItem(stager, stagewise::kAnalysisId);
  PostMessageA(stager, WM_COMMAND, MAKEWPARAM(stagewise::kAnalysisId, BN_CLICKED), reinterpret_cast<LPARAM>(analysis));
  const DWORD start = GetTickCount();
  testing::PumpAsViewer(500);
  while ((info->runState != 0 || !g_re.seen || info->judge.AutoLevelRetryCount == 0) && GetTickCount() - start < 600000)
    testing::PumpAsViewer(200);
  KillTimer(nullptr, timer);
  ASSERT_TRUE(g_re.seen) << "no re-analysis dialog";
  EXPECT_EQ(info->runState, 0);
  EXPECT_EQ(info->judge.AutoLevelRetryCount, 1) << "one second pass, no second dialog";
  int proposals = 0;
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(g_re.boxes[i], g_re.ready[i] != 0) << i;
    EXPECT_EQ(g_re.values[i].empty(), g_re.ready[i] == 0) << i << " '" << g_re.values[i] << "'";
    proposals += g_re.ready[i] != 0;
  }
  EXPECT_GE(proposals, 2);
  std::printf("re-analysis: %d proposals; Alpha '%s', left out row %d\n", proposals, g_re.values[0].c_str(), g_re.left);
  const int comps[6] = {stagewise::COMP_ALPHA, stagewise::COMP_DELTA, stagewise::COMP_SPINDLE,
                        stagewise::COMP_THETA,  stagewise::COMP_REMS,  stagewise::COMP_EMG};
  ASSERT_GE(g_re.left, 0);
  const int out = comps[g_re.left];
  EXPECT_EQ(info->cond[out].RankMinLevel, before[out].RankMinLevel) << "left out by its box";
  EXPECT_EQ(info->cond[out].RankMaxLevel, before[out].RankMaxLevel);
  int changed = 0;
  for (int i = 0; i < 6; ++i)
    if (g_re.ready[i] && i != g_re.left)
      changed += std::memcmp(&info->cond[comps[i]], &before[comps[i]], sizeof before[0]) != 0;
  EXPECT_GE(changed, 1) << "the others' proposals were applied";
  delete[] before;
  CloseNight(v);
}


// The detection setup sheet from the channel panel's button on epochs of the demo night, as a
// technician tunes a component on an epoch that shows it: each page's rank graph plots what the
// analysis found on that epoch. A page whose slots hold results shows points inside its plot area.
struct PageShot {
  int page;
  const char* name;
  int firstEpoch, lastEpoch;  // the night's epochs of the stage that shows the component
};
// The demo night: awake to epoch 22, S1 23-33, S2 34-84, S3 85-96, S4 97-146, the first REM
// 186-207. The K-complexes the analysis finds come with the slow waves of S3 and S4.
const PageShot kPageShots[] = {
    {stagewise::COMP_ALPHA, "alpha", 2, 22},       {stagewise::COMP_DELTA, "delta", 100, 146},
    {stagewise::COMP_SPINDLE, "spindle", 36, 84},  {stagewise::COMP_THETA, "theta", 23, 33},
    {stagewise::COMP_EMG, "emg", 2, 22},           {stagewise::COMP_REMS, "rems", 188, 207},
    {stagewise::COMP_KCOMPLEX, "kcomplex", 34, 146}, {stagewise::COMP_EEGEMG, "emg-artifact", 2, 22},
    {stagewise::COMP_EOGEMG, "eog-artifact", 2, 22}, {stagewise::kFFTPage, "fft", 2, 22},
};

// Results of the component on the slots its page shows, for the epoch analysed last.
int PageResults(const stagewise::AUTOSTAGEINFO& info, int page) {
  if (page >= stagewise::kComponents) return 0;
  const stagewise::PageGraph g = stagewise::PageGraphOf(page);
  int n = 0;
  for (int slot = 0; slot < stagewise::kSlots; ++slot)
    if ((g.slots >> slot) & 1u && info.slot[slot].ChannelIndex >= 0) n += info.slot[slot].CompCount[page];
  return n;
}

struct PagesDriver {
  stagewise::AUTOSTAGEINFO* info = nullptr;
  const PageShot* shot = nullptr;
  std::string language;
  bool done = false;
  int results = -1, points = -1;
  bool english = true;
} g_pages;

void CALLBACK DrivePages(HWND, UINT, UINT_PTR, DWORD) {
  PagesDriver& d = g_pages;
  HWND sheet = FindWindowA(nullptr, "Component Detection Setup");
  if (!sheet || d.done || !ShownToUser(sheet)) return;
  d.done = true;
  SendMessageA(sheet, PSM_SETCURSEL, d.shot->page, 0);
  HWND page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  // Page Check analyses the epoch again with the page's conditions: the graph follows.
  if (d.shot->page < stagewise::kComponents) {
    const stagewise::PageControls pc = stagewise::PageControlsOf(d.shot->page);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(pc.pageCheck, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, pc.pageCheck)));
  }
  testing::Pump(300);
  if (d.shot->page < stagewise::kComponents) {
    d.results = PageResults(*d.info, d.shot->page);
    HWND graph = GetDlgItem(page, stagewise::PageGraphOf(d.shot->page).id);
    UpdateWindow(graph);
    d.points = stagewise_testing::RankGraphPointPixels(graph);
  }
  if (d.language == "EG")
    for (const std::string& t : testing::NonAsciiTexts(sheet)) ADD_FAILURE() << d.shot->name << ": " << t;
  EXPECT_TRUE(CaptureWindowTree(sheet, std::string("screenshots/stagewise-setup-night-") + d.shot->name + "-" + d.language + ".png"));
  SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
}

TEST_F(Staging, DetectionSetupPagesShowTheDemoEpochsComponents) {
  if (!DemoNightThere()) GTEST_SKIP() << "no demo night";
  const std::string night = NightCopy();
  ASSERT_FALSE(night.empty());
  for (int language : {1, 0}) {
    const Viewer v = OpenNight(language, night);
    ASSERT_NE(v.info, nullptr) << "language " << language;
    stagewise::AUTOSTAGEINFO* info = v.info;
    HWND w = v.w, panel = GetDlgItem(v.stager, stagewise::kChannelPanelId);
    ASSERT_NE(panel, nullptr);
    HWND bar = GetDlgItem(w, kScrollBarId);
    for (const PageShot& shot : kPageShots) {
      // The user drags the epoch bar to an epoch of the component's stage; the stager analyses
      // each page it is fed. The first epoch with results is the one the pictures show.
      int epoch = shot.firstEpoch;
      for (; epoch <= shot.lastEpoch; ++epoch) {
        SendMessageA(w, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, epoch), reinterpret_cast<LPARAM>(bar));
        testing::PumpAsViewer(150);
        if (shot.page >= stagewise::kComponents || PageResults(*info, shot.page) > 0) break;
      }
      EXPECT_LE(epoch, shot.lastEpoch) << shot.name << ": nothing found on the epochs of its stage";
      g_pages = PagesDriver{};
      g_pages.info = info;
      g_pages.shot = &shot;
      g_pages.language = language ? "JP" : "EG";
      const UINT_PTR timer = SetTimer(nullptr, 0, 150, DrivePages);
      PostMessageA(panel, WM_COMMAND, MAKEWPARAM(stagewise::IDC_PANEL_DETECTION, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(panel, stagewise::IDC_PANEL_DETECTION)));
      const DWORD start = GetTickCount();
      while ((!g_pages.done || FindWindowA(nullptr, "Component Detection Setup")) && GetTickCount() - start < 30000)
        testing::PumpAsViewer(100);
      KillTimer(nullptr, timer);
      ASSERT_TRUE(g_pages.done) << shot.name << ": the sheet did not open";
      if (shot.page < stagewise::kComponents) {
        EXPECT_GT(g_pages.results, 0) << shot.name << " at epoch " << epoch;
        EXPECT_GT(g_pages.points, 0) << shot.name << " at epoch " << epoch << ": " << g_pages.results
                                     << " results, no point drawn";
      }
      std::printf("%s page at epoch %d: %d results, %d point pixels\n", shot.name, epoch, g_pages.results, g_pages.points);
    }
    CloseNight(v);
  }
}

// The channel panel in the viewer's slot, lower than its column of controls: the user turns the
// wheel over it, the Detection Setup button comes into view and a click on it, where the panel
// shows it, opens the sheet; Tab to a list out of view brings that list back.
struct SheetWatch {
  bool opened = false;
} g_sheet;

void CALLBACK CancelSheet(HWND, UINT, UINT_PTR, DWORD) {
  HWND sheet = FindWindowA(nullptr, "Component Detection Setup");
  if (!sheet || !IsWindowVisible(sheet)) return;
  g_sheet.opened = true;
  SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
}

// A control's place in the panel's client area.
RECT InPanel(HWND panel, HWND c) {
  RECT r;
  GetWindowRect(c, &r);
  MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST_F(Staging, TheChannelPanelScrollsItsControlsIntoTheViewersSlot) {
  if (!DemoNightThere()) GTEST_SKIP() << "no demo night";
  const std::string night = NightCopy();
  ASSERT_FALSE(night.empty());
  for (int language : {1, 0}) {
    const Viewer v = OpenNight(language, night);
    ASSERT_NE(v.info, nullptr) << "language " << language;
    HWND tab = GetDlgItem(v.w, OPT_B_TAB_ID);
    SendMessageA(v.w, WM_COMMAND, MAKEWPARAM(OPT_B_TAB_ID, BN_CLICKED), reinterpret_cast<LPARAM>(tab));
    ShowWindow(v.w, SW_RESTORE);
    SetWindowPos(v.w, nullptr, 0, 0, 1280, 800, SWP_NOZORDER | SWP_NOACTIVATE);
    testing::PumpAsViewer(500);
    HWND panel = GetDlgItem(v.stager, stagewise::kChannelPanelId);
    ASSERT_NE(panel, nullptr);
    // The slot is lower than the stager's layout: the pane shows its own bar and scrolls over
    // the layout as a whole, down to the button row at its foot and back.
    RECT slot;
    GetClientRect(v.stager, &slot);
    ASSERT_LT(slot.bottom, stagewise::AutoStageMinHeight(v.info->lineHeight));
    EXPECT_TRUE(GetWindowLongA(v.stager, GWL_STYLE) & WS_VSCROLL) << "a bar on the " << slot.bottom << "-px slot";
    HWND report = GetDlgItem(v.stager, stagewise::kReportId);
    SendMessageA(v.stager, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    testing::PumpAsViewer(100);
    EXPECT_EQ(InPanel(v.stager, report).bottom, slot.bottom) << "the button row at the foot";
    SendMessageA(v.stager, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    testing::PumpAsViewer(100);
    EXPECT_EQ(InPanel(v.stager, GetDlgItem(v.stager, stagewise::kPageGraphId)).top, 1) << "the top again";
    // A channel panel lower than its column (as with a larger face) scrolls its own controls.
    RECT pw;
    GetWindowRect(panel, &pw);
    SetWindowPos(panel, nullptr, 0, 0, pw.right - pw.left, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    testing::PumpAsViewer(100);
    RECT client;
    GetClientRect(panel, &client);
    HWND detection = GetDlgItem(panel, stagewise::IDC_PANEL_DETECTION), emg = GetDlgItem(panel, 2306);
    const RECT before = InPanel(panel, detection);
    if (before.bottom <= client.bottom) {
      ADD_FAILURE() << "the slot (" << client.bottom << " px) holds the whole column: nothing to scroll";
      CloseNight(v);
      continue;
    }
    // The wheel over a button of the panel (the button hands it to the panel), a notch at a time.
    HWND help = GetDlgItem(panel, stagewise::IDC_PANEL_HELP);
    const LONG helpTop = InPanel(panel, help).top;
    for (int notch = 0; notch < 20 && InPanel(panel, detection).bottom > client.bottom; ++notch) {
      SendMessageA(help, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
      testing::PumpAsViewer(20);
    }
    const RECT shown = InPanel(panel, detection);
    EXPECT_GE(shown.top, 0);
    EXPECT_LE(shown.bottom, client.bottom) << "the button is in view";
    HWND bar = GetDlgItem(panel, 2330);
    ASSERT_NE(bar, nullptr);
    EXPECT_GT(GetScrollPos(bar, SB_CTL), 0);
    RECT br = InPanel(panel, bar);
    EXPECT_EQ(br.right, client.right) << "the bar along the panel's right edge";
    EXPECT_LE(InPanel(panel, detection).right, br.left) << "beside the controls, not over them";
    const std::string lang = language ? "JP" : "EG";
    EXPECT_TRUE(CaptureWindowTree(v.stager, "screenshots/stagewise-channel-panel-scrolled-" + lang + ".png"));

    // The click where the panel shows the button.
    const POINT at{(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2};
    EXPECT_EQ(ChildWindowFromPointEx(panel, at, CWP_SKIPINVISIBLE), detection);
    g_sheet = SheetWatch{};
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, CancelSheet);
    POINT local = at;
    MapWindowPoints(panel, detection, &local, 1);
    SendMessageA(detection, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(local.x, local.y));
    SendMessageA(detection, WM_LBUTTONUP, 0, MAKELPARAM(local.x, local.y));
    const DWORD start = GetTickCount();
    while ((!g_sheet.opened || FindWindowA(nullptr, "Component Detection Setup")) && GetTickCount() - start < 20000)
      testing::PumpAsViewer(100);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(g_sheet.opened) << "the sheet opened from the scrolled panel";

    // Back to the top, then the keyboard's way to the EMG list below the view.
    SendMessageA(panel, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
    EXPECT_EQ(InPanel(panel, help).top, helpTop) << "the top again";
    if (InPanel(panel, emg).bottom > client.bottom) {
      SendMessageA(panel, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(emg), TRUE);
      testing::PumpAsViewer(20);
      const RECT r = InPanel(panel, emg);
      EXPECT_GE(r.top, 0);
      EXPECT_LE(r.bottom, client.bottom) << "the list that took the focus is in view";
    }
    CloseNight(v);
  }
}

// The window's descendants that show but do not lie whole inside their parent's client, or that
// carry a text on less than a line's height; a parent with a shown vertical bar (its own or a
// scroll-bar child) scrolls them and is not counted against.
struct PaneFault {
  std::vector<std::string> cut, low;
};
bool Scrolls(HWND parent) {
  if (GetWindowLongA(parent, GWL_STYLE) & WS_VSCROLL) return true;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[32] = {};
    GetClassNameA(c, cls, sizeof cls);
    if (IsWindowVisible(c) && _stricmp(cls, "ScrollBar") == 0 && (GetWindowLongA(c, GWL_STYLE) & SBS_VERT)) return true;
  }
  return false;
}
void FindPaneFaults(HWND parent, int lineHeight, PaneFault& f) {
  RECT client;
  GetClientRect(parent, &client);
  const bool scrolls = Scrolls(parent);
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!IsWindowVisible(c)) continue;
    RECT r;
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    char text[64] = {}, cls[32] = {};
    GetWindowTextA(c, text, sizeof text);
    GetClassNameA(c, cls, sizeof cls);
    const std::string name = std::string(cls) + " " + std::to_string(GetDlgCtrlID(c)) + " \"" + text + "\"";
    if (!scrolls && (r.left < 0 || r.top < 0 || r.right > client.right || r.bottom > client.bottom))
      f.cut.push_back(name + " at " + std::to_string(r.top) + ".." + std::to_string(r.bottom) + " of " + std::to_string(client.bottom));
    int fontHeight = lineHeight;
    if (HFONT font = reinterpret_cast<HFONT>(SendMessageA(c, WM_GETFONT, 0, 0))) {
      TEXTMETRICA tm{};
      HDC dc = GetDC(c);
      HGDIOBJ old = SelectObject(dc, font);
      if (GetTextMetricsA(dc, &tm)) fontHeight = tm.tmHeight;
      SelectObject(dc, old);
      ReleaseDC(c, dc);
    }
    if (text[0] && _stricmp(cls, "Edit") != 0 && _stricmp(cls, "ComboBox") != 0 && r.bottom - r.top < fontHeight)
      f.low.push_back(name + " " + std::to_string(r.bottom - r.top) + " px high");
    FindPaneFaults(c, lineHeight, f);
  }
}

// The viewer's splitter between the page and the analysis pane as the user drags it: pressed,
// moved dy pixels down (up when negative) and released.
void DragSplitter(HWND viewer, int dy) {
  HWND bar = GetDlgItem(viewer, IDC_HSPLITTER);
  ASSERT_NE(bar, nullptr);
  RECT r;
  GetClientRect(bar, &r);
  const int x = r.right / 2, y = r.bottom / 2;
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y + dy));
  SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(x, y + dy));
  testing::PumpAsViewer(400);
}
// The lowest bottom and the highest top of a window's shown children, in its client.
int LowestChild(HWND parent) {
  int y = INT_MIN;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (IsWindowVisible(c)) y = std::max<int>(y, InPanel(parent, c).bottom);
  return y;
}
int HighestChild(HWND parent) {
  int y = INT_MAX;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (IsWindowVisible(c)) y = std::min<int>(y, InPanel(parent, c).top);
  return y;
}

// The three analysis panes of the factory slots, each brought up by its tab at 1280 x 1024 and
// 1680 x 1050 with the demo night open: every control shows whole inside its pane (or the pane
// scrolls over it) and no text sits on less than a line; the page keeps its channels readable.
TEST_F(Staging, TheAnalysisPanesShowTheirControlsWholeOnBothScreens) {
  if (!DemoNightThere()) GTEST_SKIP() << "no demo night";
  const std::string night = NightCopy();
  ASSERT_FALSE(night.empty());
  const Viewer v = OpenNight(0, night);
  ASSERT_NE(v.info, nullptr);
  struct Pane {
    const char* name;
    const char* cls;
    int tab;
  } const panes[] = {{"stager", "NVIEWAUTOSTAGE", OPT_B_TAB_ID},
                     {"respiration", "NVIEWRESPANALY", OPT_B_TAB_ID + 2},
                     {"scorer", "NVIEWHYPNOLOG", OPT_A_TAB_ID + 1}};
  struct Screen {
    int width, height;
  } const screens[] = {{1280, 1024}, {1680, 1050}};
  TEXTMETRICA tm{};
  HDC dc = GetDC(v.w);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(v.w, dc);
  const int line = std::max<int>(tm.tmHeight, 11);
  const int32_t factoryShare = v.rec->s.viewHeight;
  for (const Screen& s : screens) {
    for (const Pane& p : panes) {
      const std::string at = std::string(p.name) + " at " + std::to_string(s.width) + "x" + std::to_string(s.height);
      HWND pane = FindClass(v.w, p.cls);
      ASSERT_NE(pane, nullptr) << at;
      // The user's click on its tab (a side-panel tab shown already stays as it is).
      if (!IsWindowVisible(pane))
        SendMessageA(v.w, WM_COMMAND, MAKEWPARAM(p.tab, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(v.w, p.tab)));
      ShowWindow(v.w, SW_RESTORE);
      SetWindowPos(v.w, nullptr, 0, 0, s.width, s.height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
      testing::PumpAsViewer(600);
      ASSERT_TRUE(IsWindowVisible(pane)) << at;
      RECT pr, mr;
      GetClientRect(pane, &pr);
      GetClientRect(GetDlgItem(v.w, 1022), &mr);
      EXPECT_GE(pr.bottom, 360) << at << ": the pane's height";
      EXPECT_GE(mr.bottom, 18 * 24) << at << ": the page's height for its 18 channels";
      PaneFault f;
      FindPaneFaults(pane, line, f);
      for (const std::string& c : f.cut) ADD_FAILURE() << at << ": cut " << c;
      for (const std::string& c : f.low) ADD_FAILURE() << at << ": low " << c;
      const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
      EXPECT_TRUE(CaptureWindowTree(pane, "screenshots/viewer-pane-" + std::string(p.name) + "-" + size + "-EG.png")) << at;
      EXPECT_TRUE(WriteWindowPicture(v.w, "screenshots/viewer-pane-" + std::string(p.name) + "-" + size + "-page-EG.png", false)) << at;
      // The splitter dragged up (the pane sits above it) to leave the pane about 250 pixels:
      // lower than its layout, the pane scrolls over it with its own bar, down to its foot and
      // back, and squeezes nothing.
      const int before = pr.bottom;
      DragSplitter(v.w, 250 - pr.bottom);
      RECT low;
      GetClientRect(pane, &low);
      const std::string dragged = at + " dragged to " + std::to_string(low.bottom) + " px";
      EXPECT_LT(low.bottom, 300) << dragged;
      EXPECT_TRUE(GetWindowLongA(pane, GWL_STYLE) & WS_VSCROLL) << dragged << ": a bar of its own";
      PaneFault lf;
      FindPaneFaults(pane, line, lf);
      for (const std::string& c : lf.low) ADD_FAILURE() << dragged << ": low " << c;
      EXPECT_TRUE(CaptureWindowTree(pane, "screenshots/viewer-pane-" + std::string(p.name) + "-" + size + "-low-EG.png")) << at;
      SendMessageA(pane, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
      testing::PumpAsViewer(100);
      GetClientRect(pane, &low);
      EXPECT_EQ(LowestChild(pane), low.bottom) << dragged << ": the foot row at the foot";
      EXPECT_TRUE(CaptureWindowTree(pane, "screenshots/viewer-pane-" + std::string(p.name) + "-" + size + "-low-foot-EG.png")) << at;
      SendMessageA(pane, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
      testing::PumpAsViewer(100);
      EXPECT_LE(HighestChild(pane), 1) << dragged << ": the top again";
      // Dragged back (the share is in whole per cent, so to within a per cent of the client),
      // then the factory share exactly for the next pane: the bar goes.
      EXPECT_GT(v.rec->s.viewHeight, factoryShare) << at << ": the drag gave the page the room";
      DragSplitter(v.w, before - low.bottom);
      GetClientRect(pane, &low);
      EXPECT_NEAR(low.bottom, before, s.height / 100 + 1) << at << ": dragged back";
      v.rec->s.viewHeight = factoryShare;
      SetWindowPos(v.w, nullptr, 0, 0, s.width, s.height - 1, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
      SetWindowPos(v.w, nullptr, 0, 0, s.width, s.height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
      testing::PumpAsViewer(300);
      GetClientRect(pane, &low);
      EXPECT_EQ(low.bottom, before) << at << ": the share back";
      if (low.bottom >= 409) {
        EXPECT_FALSE(GetWindowLongA(pane, GWL_STYLE) & WS_VSCROLL) << at << ": no bar at the share";
      }
    }
  }
  CloseNight(v);
}

// A key as the user presses it: posted to the window with the focus and taken through the
// viewer's own loop, with Shift held or not.
void PressKey(WPARAM key, bool shift = false) { testing::PressKeyAsViewer(key, shift, 150); }

// The channel panel in the viewer's slot as the user walks it with Tab and Shift+Tab: from the
// help button through the channel lists to the buttons below, the one reached kept in view;
// the viewer's Page Down pages as from the main window.
TEST_F(Staging, TabMovesThroughTheChannelPanelInTheViewersSlot) {
  if (!DemoNightThere()) GTEST_SKIP() << "no demo night";
  const std::string night = NightCopy();
  ASSERT_FALSE(night.empty());
  const Viewer v = OpenNight(0, night);
  ASSERT_NE(v.info, nullptr);
  HWND tab = GetDlgItem(v.w, OPT_B_TAB_ID);
  SendMessageA(v.w, WM_COMMAND, MAKEWPARAM(OPT_B_TAB_ID, BN_CLICKED), reinterpret_cast<LPARAM>(tab));
  ShowWindow(v.w, SW_RESTORE);
  SetWindowPos(v.w, nullptr, 0, 0, 1280, 800, SWP_NOZORDER | SWP_NOACTIVATE);
  testing::PumpAsViewer(500);
  HWND panel = GetDlgItem(v.stager, stagewise::kChannelPanelId);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(ModelessDialogOf(GetDlgItem(panel, 2301)), panel);
  struct Step {
    int from;
    bool shift;
    int to;
  };
  for (const Step& s : {Step{stagewise::IDC_PANEL_HELP, false, 2301}, Step{2301, false, 2302}, Step{2302, false, 2303},
                        Step{2303, true, 2302}, Step{2301, true, stagewise::IDC_PANEL_HELP},
                        Step{2306, false, stagewise::IDC_PANEL_DETECTION}}) {
    SetActiveWindow(v.w);
    SetFocus(GetDlgItem(panel, s.from));
    ASSERT_EQ(GetFocus(), GetDlgItem(panel, s.from)) << s.from;
    PressKey(VK_TAB, s.shift);
    EXPECT_EQ(GetFocus(), GetDlgItem(panel, s.to)) << s.from << (s.shift ? " Shift+Tab" : " Tab");
  }
  RECT client;
  GetClientRect(panel, &client);
  const RECT r = InPanel(panel, GetDlgItem(panel, stagewise::IDC_PANEL_DETECTION));
  EXPECT_GE(r.top, 0);
  EXPECT_LE(r.bottom, client.bottom) << "the button that Tab reached is in view";
  SetFocus(v.w);
  const int32_t first = RECORDHUBGetInfo(v.rec->hub, RHINFO_POSITION, 0);
  PressKey(VK_NEXT);
  const int32_t at = RECORDHUBGetInfo(v.rec->hub, RHINFO_POSITION, 0), page = at - first;
  EXPECT_GT(page, 0);
  SetFocus(GetDlgItem(panel, 2302));
  PressKey(VK_NEXT);
  EXPECT_EQ(RECORDHUBGetInfo(v.rec->hub, RHINFO_POSITION, 0), at + page) << "Page Down with the focus in the panel";
  EXPECT_EQ(GetFocus(), GetDlgItem(panel, 2302));
  CloseNight(v);
}

// The plug-in window's Report button as the user clicks it in the viewer, with the report's
// full computation (OrgReport 2) on the demo night before it is scored: a plain click warns
// that the scored night is short of six hours and prints nothing; Shift puts the page on the
// clipboard as a metafile, with no preview and no print; Ctrl skips the checks, previews, and
// Print files the page.
// A modifier held down on this thread's keyboard, as the user holds it while clicking.
void HoldKey(int key, int left, bool down) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[key] = keys[left] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}

struct PreviewWatch {
  int previews = 0;
} g_preview;

void CALLBACK PrintFromPreview(HWND, UINT, UINT_PTR, DWORD) {
  HWND d = FindWindowA("#32770", "Print Preview");
  if (!d || !IsWindowVisible(d)) return;
  ++g_preview.previews;
  PostMessageA(d, WM_COMMAND, IDOK, 0);
}

void ClickButton(HWND b) {
  RECT r;
  GetClientRect(b, &r);
  const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
  SendMessageA(b, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(b, WM_LBUTTONUP, 0, at);
}

// A key as the technician presses it: down and up to the window with the focus (the main window
// when none has it), through the viewer's own loop and its accelerators.
void Press(HWND w, WPARAM key, int ms = 400) {
  HWND to = GetFocus() ? GetFocus() : w;
  PostMessageA(to, WM_KEYDOWN, key, 1);
  PostMessageA(to, WM_KEYUP, key, 0xC0000001);
  testing::PumpAsViewer(ms);
}

// Page Down until the viewer refuses (the last page); the page start in seconds.
int32_t PageToTheEnd(HWND w, PlateRecord* rec) {
  int32_t at = RECORDHUBGetInfo(rec->hub, RHINFO_POSITION, 0);
  for (int i = 0; i < 12; ++i) {
    Press(w, VK_NEXT, 300);
    const int32_t now = RECORDHUBGetInfo(rec->hub, RHINFO_POSITION, 0);
    if (now == at) break;
    at = now;
  }
  return at;
}

// The epoch count and the stages of a copy of a .HYP file, read by a record of its own.
struct HypOnDisk {
  int32_t epochs = -1;
  std::vector<int32_t> stages;
};
HypOnDisk ReadHypCopy(const std::string& hyp, const std::string& settings) {
  HypOnDisk d;
  const std::string copy = hyp + ".copy";
  if (!CopyFileA(hyp.c_str(), copy.c_str(), FALSE)) return d;
  HHYPINFO h = NSLEEPCHARTCreateInfo(nullptr, settings.c_str());
  if (h && NSLEEPCHARTOpenHypnoData(h, copy.c_str()) == 1) {
    d.epochs = NSLEEPCHARTGetInfo(h, HYPINFO_EPOCHCOUNT, 0);
    for (int32_t e = 0; e < d.epochs; ++e) d.stages.push_back(NSLEEPCHARTGetStageInfo(h, e) & 0xFFFF);
  }
  if (h) NSLEEPCHARTDeleteInfo(h);
  DeleteFileA(copy.c_str());
  return d;
}

// The technician's 8-hour night with the factory 20-s epochs and pages: 1,440 epochs, none after
// the night's end. The scroll bar and Page Down reach the last page; the stager runs from there
// and Determinate writes the .HYP; a keypad score on the last page reaches the last epoch of the
// file, which holds 1,440 epochs.
TEST_F(Staging, TheLastPageOfAnEightHourNightIsItsLastEpochAndTheKeypadScoresIt) {
  if (!DemoNightThere()) GTEST_SKIP() << "no demo night";
  const std::string night = NightCopy(), hyp = folder_.Path() + "\\NIGHT1.HYP";
  ASSERT_FALSE(night.empty());
  ASSERT_TRUE(CopyFileA(folder_.Cond("DEFAULT\\SOMNARA.INI").c_str(), folder_.Cond("SOMNARA.INI").c_str(), FALSE));
  HWND w = testing::OpenMainWindow(folder_.Path(), 1);
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Rec(w);
  ASSERT_EQ(ViewOpenRecord(w, rec, night.c_str()), 1);
  testing::PumpAsViewer(1000);
  ASSERT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_TOTAL_SECONDS, 0), 28800) << "the demo night is 8 hours";
  ASSERT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_EPOCH_SECONDS, 0), 20);
  ASSERT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_PAGE_SECONDS, 0), 20);
  HWND stager = FindClass(w, "NVIEWAUTOSTAGE"), scorer = FindClass(w, "NVIEWHYPNOLOG");
  ASSERT_NE(stager, nullptr);
  ASSERT_NE(scorer, nullptr);
  stagewise::AUTOSTAGEINFO* info = stagewise_testing::StagerOf(stager);
  ASSERT_NE(info, nullptr);
  auto h = reinterpret_cast<HHYPINFO>(SendMessageA(scorer, OPTM_GETHANDLE, OPTH_HYPNOGRAM, 0));
  ASSERT_NE(h, nullptr);
  // One count of epochs everywhere: the viewer's, the new score's and the stager's.
  EXPECT_EQ(rec->view.epochs, 1440);
  EXPECT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_EPOCHCOUNT, 0), 1440);
  EXPECT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_RECORDEPOCHS, 0), 1440);
  EXPECT_EQ(info->epochCount, 1440);
  int lo = -1, hi = -1;
  GetScrollRange(GetDlgItem(w, kScrollBarId), SB_CTL, &lo, &hi);
  EXPECT_EQ(hi, 1439);

  // The scroll thumb released near the end, then Page Down to the last page.
  HWND bar = GetDlgItem(w, kScrollBarId);
  SendMessageA(w, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1436), reinterpret_cast<LPARAM>(bar));
  testing::PumpAsViewer(400);
  EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_POSITION, 0), 1436 * 20);
  EXPECT_EQ(PageToTheEnd(w, rec), 28780) << "the last page is the last epoch";
  EXPECT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_CURRENTEPOCH, 0), 1439);

  // Analysis from the current epoch, then Determinate.
  PaneUtilQueueDialogAnswer(-1);
  PaneUtilQueueDialogAnswer(stagewise::kStartCurrent);
  PostMessageA(stager, WM_COMMAND, MAKEWPARAM(stagewise::kAnalysisId, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(stager, stagewise::kAnalysisId)));
  testing::PumpAsViewer(300);
  const DWORD start = GetTickCount();
  while (info->runState != 0 && GetTickCount() - start < 40000) testing::PumpAsViewer(200);
  ASSERT_EQ(info->runState, 0) << "the run from the last page did not end";
  ASSERT_NE(NSLEEPCHARTGetInfo(h, HYPINFO_TEMPSCORE, 0), 0);
  const int32_t judged = NSLEEPCHARTGetCmpStageInfo(h, 1439) >> 16;
  EXPECT_NE(judged, 0) << "the stager judged the last epoch";
  PaneUtilQueueDialogAnswer(1);
  PostMessageA(stager, WM_COMMAND, MAKEWPARAM(stagewise::kDeterminateId, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(stager, stagewise::kDeterminateId)));
  testing::PumpAsViewer(800);
  ASSERT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_TEMPSCORE, 0), 0);
  EXPECT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_EPOCHCOUNT, 0), 1440);
  ASSERT_TRUE(testing::FileThere(hyp));

  // The last page again with the keys, and a keypad stage other than the judged one.
  EXPECT_EQ(PageToTheEnd(w, rec), 28780);
  ASSERT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_CURRENTEPOCH, 0), 1439);
  const bool rem = judged == HYPSTAGE_REM;
  Press(w, rem ? VK_NUMPAD2 : VK_NUMPAD5, 600);
  const int32_t keyed = rem ? HYPSTAGE_S2 : HYPSTAGE_REM;
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(h, 1439) & 0xFFFF, keyed);
  EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_POSITION, 0), 28780) << "no page after the last";
  // The file as the automatic update left it, while the night is open.
  const HypOnDisk disk = ReadHypCopy(hyp, folder_.Cond("DEFAULT\\NHYPVIEW.INF"));
  EXPECT_EQ(disk.epochs, 1440);
  ASSERT_EQ(disk.stages.size(), 1440u);
  EXPECT_EQ(disk.stages.back(), keyed) << "the keypad score reached the file's last epoch";
  ViewCloseRecord(w, rec);
  testing::Pump(200);
  const HypOnDisk closed = ReadHypCopy(hyp, folder_.Cond("DEFAULT\\NHYPVIEW.INF"));
  EXPECT_EQ(closed.epochs, 1440);
  ASSERT_EQ(closed.stages.size(), 1440u);
  EXPECT_EQ(closed.stages.back(), keyed);
  DestroyWindow(w);
  testing::Pump(200);
}

std::string EpochField(HWND w) {
  char text[32] = {};
  GetWindowTextA(GetDlgItem(w, IDC_EPOCH), text, sizeof text);
  return text;
}

// A 30-s page over 20-s epochs as the technician sets it and reads it: a click on the page-length
// field drops its list, a row chosen there sets the page and leaves the paging keys working;
// the epoch field counts epochs (the one the page starts in, where a keypad score lands), so it
// steps 1, 2, 4, 5 over pages of one and a half epochs. A click on the hypnogram, held as a
// click (180 ms or more), pages to the epoch under it; a quicker one does nothing.
TEST_F(Staging, ThirtySecondPagesCountTwentySecondEpochsAndTheHypnogramClickPages) {
  if (!DemoNightThere()) GTEST_SKIP() << "no demo night";
  const std::string night = NightCopy();
  ASSERT_FALSE(night.empty());
  ASSERT_TRUE(CopyFileA(folder_.Cond("DEFAULT\\SOMNARA.INI").c_str(), folder_.Cond("SOMNARA.INI").c_str(), FALSE));
  HWND w = testing::OpenMainWindow(folder_.Path(), 1);
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Rec(w);
  ASSERT_EQ(ViewOpenRecord(w, rec, night.c_str()), 1);
  testing::PumpAsViewer(1000);
  HWND scorer = FindClass(w, "NVIEWHYPNOLOG");
  ASSERT_NE(scorer, nullptr);
  auto h = reinterpret_cast<HHYPINFO>(SendMessageA(scorer, OPTM_GETHANDLE, OPTH_HYPNOGRAM, 0));
  ASSERT_NE(h, nullptr);

  // The page-length field: a click drops the list; the 30-s row chosen as a list click ends.
  HWND field = GetDlgItem(w, IDC_PAGELENGTH);
  ASSERT_NE(field, nullptr);
  RECT r;
  GetClientRect(field, &r);
  const LPARAM mid = MAKELPARAM(r.right / 2, r.bottom / 2);
  SendMessageA(field, WM_LBUTTONDOWN, MK_LBUTTON, mid);
  SendMessageA(field, WM_LBUTTONUP, 0, mid);
  testing::PumpAsViewer(200);
  HWND combo = rec->pageCombo;
  ASSERT_TRUE(IsWindowVisible(combo));
  EXPECT_EQ(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  const PageTimeRow* rows = nullptr;
  const size_t n = PageTimeRows(rec->s.layoutType, rec->fullView, &rows);
  int row = -1;
  for (size_t i = 0; i < n; ++i)
    if (rows[i].seconds == 30) row = static_cast<int>(i);
  ASSERT_GE(row, 0);
  SendMessageA(combo, CB_SETCURSEL, row, 0);
  SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
  SendMessageA(combo, WM_LBUTTONUP, 0, 0);
  testing::PumpAsViewer(600);
  EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_PAGE_SECONDS, 0), 30);
  EXPECT_FALSE(IsWindowVisible(combo)) << "the choice closes the list";
  EXPECT_EQ(GetFocus(), w) << "the main window has the focus again, where the paging keys work";

  // Page Down at once after the choice: pages of 30 s; the field shows the epoch of the page start.
  struct Step { int32_t start; const char* shown; };
  const Step steps[] = {{30, "2"}, {60, "4"}, {90, "5"}, {120, "7"}};
  EXPECT_EQ(EpochField(w), "1");
  for (const Step& st : steps) {
    Press(w, VK_NEXT, 400);
    EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_POSITION, 0), st.start);
    EXPECT_EQ(EpochField(w), st.shown) << "page at " << st.start << " s";
    EXPECT_EQ(std::to_string(NSLEEPCHARTGetInfo(h, HYPINFO_CURRENTEPOCH, 0) + 1), st.shown)
        << "the scored epoch is the one shown, page at " << st.start << " s";
  }
  // The picture of the 30-s page at 120 s: its epoch field reads 7.
  ShowWindow(w, SW_RESTORE);
  SetWindowPos(w, nullptr, 0, 0, 1680, 1050, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
  testing::PumpAsViewer(600);
  EXPECT_TRUE(WriteWindowPicture(w, "screenshots/viewer-30s-page-20s-epochs-JP.png", false));
  // A second click on the field drops the list again.
  SendMessageA(field, WM_LBUTTONDOWN, MK_LBUTTON, mid);
  SendMessageA(field, WM_LBUTTONUP, 0, mid);
  testing::PumpAsViewer(200);
  EXPECT_EQ(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), TRUE) << "the list drops on the second click too";
  SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
  SendMessageA(combo, WM_LBUTTONUP, 0, 0);
  testing::PumpAsViewer(300);
  EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_PAGE_SECONDS, 0), 30);

  // The hypnogram of the scoring plug-in in the side panel, clicked in the middle of its graph.
  HWND tab = GetDlgItem(w, OPT_A_TAB_ID + 1);
  SendMessageA(w, WM_COMMAND, MAKEWPARAM(OPT_A_TAB_ID + 1, BN_CLICKED), reinterpret_cast<LPARAM>(tab));
  testing::PumpAsViewer(400);
  HWND graph = GetDlgItem(scorer, 1004);
  ASSERT_NE(graph, nullptr);
  GetClientRect(graph, &r);
  ASSERT_GT(r.right, 100);
  const LPARAM at = MAKELPARAM(r.right * 3 / 4, r.bottom / 2);
  const int32_t before = RECORDHUBGetInfo(rec->hub, RHINFO_POSITION, 0);
  SendMessageA(graph, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(graph, WM_LBUTTONUP, 0, at);
  testing::PumpAsViewer(400);
  EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_POSITION, 0), before) << "a quick click does nothing";
  SendMessageA(graph, WM_LBUTTONDOWN, MK_LBUTTON, at);
  Sleep(250);
  SendMessageA(graph, WM_LBUTTONUP, 0, at);
  testing::PumpAsViewer(800);
  const int32_t e = NSLEEPCHARTGetInfo(h, HYPINFO_CURRENTEPOCH, 0);
  EXPECT_GT(e, 1440 / 4) << "well into the night, far from the page shown before";
  EXPECT_LT(e, 1440);
  EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_POSITION, 0), e * 20) << "the page starts at the clicked epoch";
  EXPECT_EQ(EpochField(w), std::to_string(e + 1));
  ViewCloseRecord(w, rec);
  testing::Pump(200);
  DestroyWindow(w);
  testing::Pump(200);
}

TEST_F(Staging, TheReportButtonCopiesWithShiftAndPrintsWithoutChecksWithCtrl) {
  if (!DemoNightThere()) GTEST_SKIP() << "no demo night";
  const std::string night = NightCopy();
  ASSERT_FALSE(night.empty());
  const std::string layout = folder_.Cond("ASTAGERPTX.INF");
  ASSERT_TRUE(CopyFileA("COND\\ASTAGERPTX.INF", layout.c_str(), FALSE)) << "the factory layout is installed";
  WritePrivateProfileStringA("INITIAL", "OrgReport", "2", layout.c_str());
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, layout.c_str());
  const Viewer v = OpenNight(0, night);
  ASSERT_NE(v.info, nullptr);
  stagewise::AUTOSTAGEINFO* info = v.info;
  ASSERT_EQ(info->reportKind, 2) << "the full computation, with its checks";
  const std::string prints = folder_.Path() + "\\PRINTS";
  CreateDirectoryA(prints.c_str(), nullptr);
  INKPRESSScript(3, reinterpret_cast<intptr_t>(prints.c_str()));
  HWND report = GetDlgItem(v.stager, stagewise::kReportId);
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(IsWindowEnabled(report));
  g_preview = PreviewWatch{};
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, PrintFromPreview);

  // A plain click: warning 509, answered OK; no preview, nothing filed.
  const intptr_t filed = INKPRESSScript(4, 0);
  PaneUtilQueueDialogAnswer(IDOK);
  ClickButton(report);
  testing::PumpAsViewer(500);
  EXPECT_EQ(PaneUtilQueueDialogAnswer(IDOK), 1) << "the warning took the answer";
  PaneUtilQueueDialogAnswer(-1);
  EXPECT_EQ(g_preview.previews, 0);
  EXPECT_EQ(INKPRESSScript(4, 0), filed);
  EXPECT_EQ(info->reports.ReportCheckOff, 0);

  // Shift: the page on the clipboard as an enhanced metafile.
  ASSERT_TRUE(OpenClipboard(v.w));
  EmptyClipboard();
  CloseClipboard();
  HoldKey(VK_SHIFT, VK_LSHIFT, true);
  ClickButton(report);
  testing::PumpAsViewer(500);
  HoldKey(VK_SHIFT, VK_LSHIFT, false);
  EXPECT_EQ(g_preview.previews, 0) << "no preview for the copy";
  EXPECT_EQ(INKPRESSScript(4, 0), filed) << "nothing printed";
  ASSERT_TRUE(OpenClipboard(v.w));
  HENHMETAFILE page = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
  EXPECT_NE(page, nullptr) << "the page as a metafile";
  if (page) {
    EXPECT_GT(GetEnhMetaFileBits(page, 0, nullptr), 1000u) << "with the page's drawing in it";
  }
  CloseClipboard();

  // Ctrl: no checks, the preview, Print files one page.
  PaneUtilQueueDialogAnswer(-1);
  PaneUtilQueueDialogAnswer(IDOK);
  HoldKey(VK_CONTROL, VK_LCONTROL, true);
  ClickButton(report);
  const DWORD start = GetTickCount();
  while (INKPRESSScript(4, 0) == filed && GetTickCount() - start < 20000) testing::PumpAsViewer(100);
  HoldKey(VK_CONTROL, VK_LCONTROL, false);
  EXPECT_EQ(PaneUtilQueueDialogAnswer(IDOK), 2) << "no warning with Ctrl";
  PaneUtilQueueDialogAnswer(-1);
  KillTimer(nullptr, timer);
  EXPECT_EQ(info->reports.ReportCheckOff, 1);
  EXPECT_EQ(g_preview.previews, 1);
  EXPECT_EQ(INKPRESSScript(4, 0), filed + 1) << "the page went to the printer";

  // The trend window's "Report Print...": the report with the form and options as they stand
  // (no form search, the checks still off), its preview, and Print files another page.
  const int16_t form = info->reportForm;
  ClickButton(GetDlgItem(v.stager, stagewise::kTrendId));
  testing::PumpAsViewer(500);
  ASSERT_NE(info->trendWindow, nullptr);
  g_preview = PreviewWatch{};
  const UINT_PTR again = SetTimer(nullptr, 0, 100, PrintFromPreview);
  PostMessageA(info->trendWindow, WM_COMMAND, MAKEWPARAM(1015, 0), 0);  // the menu's Report Print
  const DWORD from = GetTickCount();
  while (INKPRESSScript(4, 0) == filed + 1 && GetTickCount() - from < 20000) testing::PumpAsViewer(100);
  KillTimer(nullptr, again);
  EXPECT_EQ(g_preview.previews, 1);
  EXPECT_EQ(INKPRESSScript(4, 0), filed + 2) << "the trend window's print";
  EXPECT_EQ(info->reportForm, form) << "the form kept";
  INKPRESSScript(-1, 0);
  CloseNight(v);
}

// The report pictures as the technician makes them: the night opened in the viewer, staged
// with the Analysis button, the stages determined, then the Report button's preview of every
// form in its list, one picture each (stagewise-report-staged-<form>-<screen>-EG/JP.png); in
// Japanese the determined night is opened again and previewed alike. The pages are of the
// stager's own stages: the report's sleep figures are those of the night's hypnogram after the
// run. Every preview fits the screen: the dialog, its buttons and its form list lie inside the
// work area.
struct StagedPreviews {
  stagewise::AUTOSTAGEINFO* info = nullptr;
  std::string language;
  std::vector<int> seen;  // the forms pictured
  int previews = 0;
  int offScreen = 0;  // controls outside the work area, over all previews
  bool done = false;
} g_staged;

std::string FormName(int form) { return form == 0 ? std::string("sleep-summary") : "special" + std::to_string(form - 13); }

void CALLBACK PictureEveryForm(HWND, UINT, UINT_PTR, DWORD) {
  StagedPreviews& g = g_staged;
  HWND d = FindWindowA("#32770", "Print Preview");
  if (!d || !IsWindowVisible(d) || !IsWindowEnabled(d) || g.done) return;
  const int form = g.info->reportForm;
  if (std::find(g.seen.begin(), g.seen.end(), form) == g.seen.end()) {
    ++g.previews;
    g.offScreen += winskel::ControlsOffScreen(d);
    UpdateWindow(d);
    CaptureWindowTree(d, "screenshots/stagewise-report-staged-" + FormName(form) + winskel::ScreenTag() + "-" +
                             g.language + ".png");
    g.seen.push_back(form);
  }
  // The next form of the list not pictured yet, chosen as the user chooses it; Cancel after the last.
  HWND list = GetDlgItem(d, stagewise::kPreviewForms);
  for (LRESULT i = 0, n = SendMessageA(list, CB_GETCOUNT, 0, 0); i < n; ++i) {
    const int f = static_cast<int>(SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    if (std::find(g.seen.begin(), g.seen.end(), f) != g.seen.end()) continue;
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    PostMessageA(d, WM_COMMAND, MAKEWPARAM(stagewise::kPreviewForms, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    return;
  }
  g.done = true;
  PostMessageA(d, WM_COMMAND, stagewise::kPreviewCancel, 0);
}

TEST_F(Staging, TheReportPicturesAreOfTheNightTheStagerStaged) {
  if (!DemoNightThere()) GTEST_SKIP() << "no demo night";
  const std::string night = NightCopy();
  ASSERT_FALSE(night.empty());
  ASSERT_TRUE(CopyFileA("COND\\ASTAGERPTX.INF", folder_.Cond("ASTAGERPTX.INF").c_str(), FALSE))
      << "the factory layout is installed";
  const std::string prints = folder_.Path() + "\\PRINTS";
  CreateDirectoryA(prints.c_str(), nullptr);
  INKPRESSScript(3, reinterpret_cast<intptr_t>(prints.c_str()));
  Viewer v = OpenNight(0, night);
  ASSERT_NE(v.info, nullptr);
  HWND scorer = FindClass(v.w, "NVIEWHYPNOLOG");
  ASSERT_NE(scorer, nullptr);
  auto h = reinterpret_cast<HHYPINFO>(SendMessageA(scorer, OPTM_GETHANDLE, OPTH_HYPNOGRAM, 0));
  ASSERT_NE(h, nullptr);
  // The night's own score before the run, to tell the stager's apart.
  std::vector<int> before;
  for (int32_t e = 0; e < v.info->epochCount; ++e) before.push_back(NSLEEPCHARTGetStageInfo(h, e) & 0xFFFF);

  PaneUtilQueueDialogAnswer(-1);
  PaneUtilQueueDialogAnswer(stagewise::kStartFirst);
  ClickButton(GetDlgItem(v.stager, stagewise::kAnalysisId));
  testing::PumpAsViewer(200);
  ASSERT_EQ(v.info->runState, 1);
  const DWORD start = GetTickCount();
  while (v.info->runState != 0 && GetTickCount() - start < 400000) testing::PumpAsViewer(200);
  ASSERT_EQ(v.info->runState, 0) << "the run ended";
  PaneUtilQueueDialogAnswer(-1);
  PaneUtilQueueDialogAnswer(1);
  ClickButton(GetDlgItem(v.stager, stagewise::kDeterminateId));
  testing::PumpAsViewer(800);
  ASSERT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_TEMPSCORE, 0), 0) << "determined";
  int changed = 0;
  for (int32_t e = 0; e < v.info->epochCount; ++e)
    changed += (NSLEEPCHARTGetStageInfo(h, e) & 0xFFFF) != before[size_t(e)];
  EXPECT_GT(changed, v.info->epochCount / 10) << "the stager's stages stand in the hypnogram";

  for (int language : {0, 1}) {
    if (language == 1) {
      CloseNight(v);
      // The layout's own texts as a Japanese clinic gives them (the printed-page pictures' set).
      std::ifstream in("COND\\ASTAGERPTX.INF", std::ios::binary);
      std::stringstream factory;
      factory << in.rdbuf();
      std::ofstream(folder_.Cond("ASTAGERPTX.INF"), std::ios::binary) << stagewise_test::JapaneseLayout(factory.str());
      v = OpenNight(1, night);
      ASSERT_NE(v.info, nullptr);
      scorer = FindClass(v.w, "NVIEWHYPNOLOG");
      h = reinterpret_cast<HHYPINFO>(SendMessageA(scorer, OPTM_GETHANDLE, OPTH_HYPNOGRAM, 0));
      ASSERT_NE(h, nullptr);
      // The report's language from the trend window's menu, as the Japanese technician picks it.
      ClickButton(GetDlgItem(v.stager, stagewise::kTrendId));
      testing::PumpAsViewer(500);
      ASSERT_NE(v.info->trendWindow, nullptr);
      SendMessageA(v.info->trendWindow, WM_COMMAND, MAKEWPARAM(IDM_TREND_JAPANESE, 0), 0);
      ClickButton(GetDlgItem(v.stager, stagewise::kTrendId));
      testing::PumpAsViewer(500);
      EXPECT_EQ(v.info->reportLanguage, 1);
    }
    g_staged = StagedPreviews{};
    g_staged.info = v.info;
    g_staged.language = language ? "JP" : "EG";
    const UINT_PTR timer = SetTimer(nullptr, 0, 150, PictureEveryForm);
    ClickButton(GetDlgItem(v.stager, stagewise::kReportId));
    const DWORD from = GetTickCount();
    while (!g_staged.done && GetTickCount() - from < 30000) testing::PumpAsViewer(100);
    testing::PumpAsViewer(300);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(g_staged.done) << g_staged.language;
    EXPECT_GE(g_staged.previews, 7) << g_staged.language << ": the summary and the six special forms";
    EXPECT_EQ(g_staged.offScreen, 0) << g_staged.language << winskel::ScreenTag();
    // The report's figures are the hypnogram's, after the stager's run.
    const stagewise::AUTOSTAGEREPORT& r = v.info->reports.record[0];
    const int32_t et = NSLEEPCHARTGetInfo(h, HYPINFO_EPOCHTIME, 0);
    EXPECT_EQ(r.TibSec, NSLEEPCHARTGetStageReport(h, 0, HYPREPORT_TIB) * et) << g_staged.language;
    EXPECT_EQ(r.TstSptSec, NSLEEPCHARTGetStageReport(h, 0, HYPREPORT_TST) * et) << g_staged.language;
    // The sleep period ends at the last sleep of the night on the summary as on the forms: the
    // wake of the morning is not wake after sleep onset.
    EXPECT_EQ(r.SptSec, NSLEEPCHARTGetStageReport(h, 0, HYPREPORT_SPT) * et) << g_staged.language;
    EXPECT_EQ(r.StageSecSpt[stagewise::CODE_W], NSLEEPCHARTGetStageReport(h, 0, HYPREPORT_WASO) * et) << g_staged.language;
  }
  INKPRESSScript(-1, 0);
  CloseNight(v);
}

// An EDF file whose header names no recorder: the creator question, answered with its choice.
void CALLBACK AnswerCreatorQuestion(HWND, UINT, UINT_PTR id, DWORD) {
  HWND d = FindWindowA("#32770", nullptr);
  if (!d || !GetDlgItem(d, 1000)) return;
  KillTimer(nullptr, id);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// A clinic's night from another recorder staged in the viewer, then both trend windows opened
// as the technician opens them: each is shown painted at once (no part of it left to paint),
// the respiration trend window at its factory place beside the stager's and not over it.
TEST_F(Staging, BothTrendWindowsOfTheClinicNightPaintAtOnceApart) {
  std::string source = DemoNight();
  source = source.substr(0, source.find_last_of('\\') + 1) + "clinic-night-full.EDF";
  if (GetFileAttributesA(source.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no full-range clinic night";
  const std::string night = folder_.Path() + "\\PAT-0417.EDF";
  ASSERT_TRUE(CopyFileA(source.c_str(), night.c_str(), FALSE));
  Viewer v;
  v.w = Open(0);
  ASSERT_NE(v.w, nullptr);
  v.rec = Rec(v.w);
  const UINT_PTR creator = SetTimer(nullptr, 0, 50, AnswerCreatorQuestion);
  ASSERT_EQ(ViewOpenRecord(v.w, v.rec, night.c_str()), 1);
  KillTimer(nullptr, creator);
  testing::PumpAsViewer(1000);
  v.stager = FindClass(v.w, "NVIEWAUTOSTAGE");
  v.info = stagewise_testing::StagerOf(v.stager);
  ASSERT_NE(v.info, nullptr);
  stagewise::AUTOSTAGEINFO* info = v.info;
  PaneUtilQueueDialogAnswer(-1);
  PaneUtilQueueDialogAnswer(stagewise::kStartFirst);
  const DWORD start = GetTickCount();
  PostMessageA(v.stager, WM_COMMAND, MAKEWPARAM(stagewise::kAnalysisId, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(v.stager, stagewise::kAnalysisId)));
  testing::PumpAsViewer(200);
  while (info->runState != 0 && GetTickCount() - start < 50000) testing::PumpAsViewer(200);
  ASSERT_EQ(info->runState, 0) << "the hour was not staged in 50 s";
  EXPECT_GT(info->epochNext, 100) << "the night was staged";

  // Every graph of the factory trend condition draws a measure its kind has, so that none
  // stays empty after the run (the factory file names the bio-signal "Mean" for all of them).
  for (int k = 0; k < info->UseTrend; ++k)
    EXPECT_TRUE(stagewise::TrendKindHasType(info->trend[k].Mode, info->trend[k].AnalyType)) << info->trend[k].Label;
  ClickButton(GetDlgItem(v.stager, stagewise::kTrendId));
  testing::Pump(50);
  HWND stagerTrend = info->trendWindow;
  ASSERT_NE(stagerTrend, nullptr);
  EXPECT_TRUE(IsWindowVisible(stagerTrend));
  EXPECT_FALSE(GetUpdateRect(stagerTrend, nullptr, FALSE)) << "shown painted";
  HWND resp = FindClass(v.w, "NVIEWRESPANALY");
  ASSERT_NE(resp, nullptr);
  SendMessageA(resp, WM_COMMAND, MAKEWPARAM(1114, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(resp, 1114)));
  testing::Pump(50);
  HWND respTrend = FindWindowA("NVIEWRESPTREND", nullptr);
  ASSERT_NE(respTrend, nullptr);
  EXPECT_TRUE(IsWindowVisible(respTrend));
  EXPECT_FALSE(GetUpdateRect(respTrend, nullptr, FALSE)) << "shown painted";
  RECT a, b;
  GetWindowRect(stagerTrend, &a);
  GetWindowRect(respTrend, &b);
  EXPECT_TRUE(a.left != b.left || a.top != b.top) << "the two trend windows coincide";
  RECT both;
  EXPECT_FALSE(IntersectRect(&both, &a, &b) && EqualRect(&both, &a)) << "one hides the other";
  testing::PumpAsViewer(500);
  // Both windows show the night's hypnogram, each at its own size: the stager's stage strip
  // paints the whole of its band (none of it left as it was before the paint).
  for (int k = 0; k < info->UseTrend; ++k) {
    if (info->trend[k].Mode != stagewise::TREND_HYPNOGRAM || !info->trend[k].Window) continue;
    HWND strip = info->trend[k].Window;
    RECT rc;
    GetClientRect(strip, &rc);
    ASSERT_GT(rc.bottom, 20);
    void* bits = nullptr;
    HBITMAP dib = winskel::CreateTopDown32(nullptr, rc.right, rc.bottom, &bits);
    ASSERT_NE(dib, nullptr);
    auto* px = static_cast<uint32_t*>(bits);
    std::fill(px, px + size_t(rc.right) * size_t(rc.bottom), 0x00FF00FFu);  // a colour no graph draws
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    SendMessageA(strip, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    GdiFlush();
    int unpainted = 0;
    for (int y = 3; y < rc.bottom - 3; ++y)
      for (int x = 3; x < rc.right - 3; ++x) unpainted += (px[size_t(y) * size_t(rc.right) + size_t(x)] & 0xFFFFFF) == 0xFF00FF;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
    EXPECT_LT(unpainted, rc.right * rc.bottom / 100) << "the stage strip of " << rc.right << "x" << rc.bottom;
  }
  EXPECT_TRUE(CaptureWindowTree(stagerTrend, "screenshots/stagewise-trend-clinic-EG.png"));
  EXPECT_TRUE(CaptureWindowTree(respTrend, "screenshots/airscan-trend-clinic-EG.png"));
  SendMessageA(resp, WM_COMMAND, MAKEWPARAM(1114, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(resp, 1114)));
  CloseNight(v);
}

}  // namespace
}  // namespace somnara
