// The stager's main road inside this test's process: the viewer with its factory slots (the
// scoring plug-in in A slot 2, the stager in B slot 1) opens a copy of the demo night; the
// Analysis button runs the stager over the whole night; the pre-stages in the scoring plug-in's
// hypnogram are the stages the command-line runner gives for the same file; Determinate writes
// the .HYP, which a reopen shows. Pictures of the viewer with the stager, Japanese and English.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/somnara/recording/recording.h"
#include "app/somnara/testing/viewer_picture.h"
#include "app/somnara/testing/viewer_testing.h"
#include "app/somnara/viewer.h"
#include "paneutil.h"
#include "plugin.h"
#include "plugins/stagewise/window/protocol.h"
#include "plugins/stagewise/window/stagertesting.h"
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
  ProgramFolder folder_;
};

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
  // The stager counts one epoch more than the night's whole pages: (points / rate) / page + 1.
  EXPECT_EQ(info->epochCount, static_cast<int32_t>(want.size()) + 1);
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
  ViewCloseRecord(w, rec);
  DestroyWindow(w);
  testing::Pump(100);
}

}  // namespace
}  // namespace somnara
