// The first main road inside this test's process: the viewer with its factory slots (the
// scoring plug-in in A slot 2, the automatic stager in B slot 1) and the probe in B slot 2
// opens a copy of the demo night; keypad digits score epochs and page on; the probe hears the
// hypnogram requests; closing writes the score and opening again restores it. The picture shows the viewer with the scoring plug-in.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/somnara/recording/recording.h"
#include "app/somnara/viewer.h"
#include "app/somnara/testing/viewer_picture.h"
#include "app/somnara/testing/viewer_testing.h"
#include "plugin.h"
#include "recordhub.h"
#include "sleepchart.h"

namespace somnara {
namespace {

using testing::ProgramFolder;
using testing::Pump;

using testing::DemoNight;

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char line[400];
    while (std::fgets(line, sizeof line, f)) lines.emplace_back(line);
    std::fclose(f);
  }
  return lines;
}

bool Heard(const std::vector<std::string>& lines, const char* what) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; });
}

// The requests of the scoring plug-in (A slot 2) as the main window receives them.
std::vector<int> gScorerRequests;
WNDPROC gPlateProc = nullptr;
LRESULT CALLBACK TracePlate(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == OPT_A_CONTROL_ID + 1) gScorerRequests.push_back(HIWORD(wp));
  return CallWindowProcA(gPlateProc, w, msg, wp, lp);
}
int Requested(int code) { return static_cast<int>(std::count(gScorerRequests.begin(), gScorerRequests.end(), code)); }

BOOL CALLBACK FindScorer(HWND c, LPARAM out) {
  char cls[32] = {};
  GetClassNameA(c, cls, sizeof cls);
  if (std::string(cls) != "NVIEWHYPNOLOG") return TRUE;
  *reinterpret_cast<HWND*>(out) = c;
  return FALSE;
}

class Scoring : public ::testing::Test {
 protected:
  Scoring() : folder_("scoring", true) {}
  // The factory settings with the probe in B slot 2, and the viewer's epoch length of 30 s
  // also as the plug-in's length of a new score.
  HWND Open() {
    const std::string ini = folder_.Cond("SOMNARA.INI");
    EXPECT_TRUE(CopyFileA(folder_.Cond("DEFAULT\\SOMNARA.INI").c_str(), ini.c_str(), FALSE));
    WritePrivateProfileStringA("PLAYINFO", "EpochTime", "30", ini.c_str());
    // The automatic stager keeps B slot 1, as in a clinic, and shows in the picture.
    WritePrivateProfileStringA("INITIAL", "AnalyOptionN", "2", ini.c_str());
    WritePrivateProfileStringA("BOPTION2", "DLLName", "PLUGPROBE.dll", ini.c_str());
    WritePrivateProfileStringA("BOPTION2", "OptionLabel", "Probe", ini.c_str());
    WritePrivateProfileStringA("BOPTION2", "ClassName", "PLUGPROBECLASS", ini.c_str());
    WritePrivateProfileStringA("INITIAL", "EpochTime", "30", folder_.Cond("HYPNOLOG.INI").c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());
    return testing::OpenMainWindow(folder_.Path(), 1);
  }
  static PlateRecord* Rec(HWND w) { return reinterpret_cast<PlateRecord*>(GetWindowLongPtrA(w, 0)); }
  ProgramFolder folder_;
};

TEST_F(Scoring, KeypadScoresPagesOnAndTheScoreComesBack) {
  if (GetFileAttributesA(DemoNight().c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no demo night";
  const std::string night = folder_.Path() + "\\NIGHT1.DAT", hyp = folder_.Path() + "\\NIGHT1.HYP";
  ASSERT_TRUE(CopyFileA(DemoNight().c_str(), night.c_str(), FALSE));
  const std::string log = folder_.Path() + "\\probe.log";
  SetEnvironmentVariableA("PLUGPROBE_LOG", log.c_str());
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Rec(w);
  ASSERT_EQ(ViewOpenRecord(w, rec, night.c_str()), 1);
  Pump(800);
  HWND scorer = nullptr;
  EnumChildWindows(w, FindScorer, reinterpret_cast<LPARAM>(&scorer));
  ASSERT_NE(scorer, nullptr);
  EXPECT_EQ(GetDlgCtrlID(scorer), OPT_A_CONTROL_ID + 1);
  auto h = reinterpret_cast<HHYPINFO>(SendMessageA(scorer, OPTM_GETHANDLE, OPTH_HYPNOGRAM, 0));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_EPOCHTIME, 0), 30);

  gPlateProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TracePlate)));
  // Keypad 0 2 2 3 5 from epoch 0: each scores the current epoch, moves on and asks the viewer
  // for the next page.
  const int keys[] = {0, 2, 2, 3, 5};
  const int32_t stages[] = {HYPSTAGE_WAKE, HYPSTAGE_S2, HYPSTAGE_S2, HYPSTAGE_S3, HYPSTAGE_REM};
  for (int k : keys) {
    SendMessageA(scorer, OPTM_KEYCOMMAND, MAKEWPARAM(0, k), 0);
    Pump(400);
  }
  for (int e = 0; e < 5; ++e) EXPECT_EQ(NSLEEPCHARTGetStageInfo(h, e) & 0xFFFF, stages[e]) << e;
  EXPECT_EQ(Requested(OPTN_NEXTPAGE), 5);
  EXPECT_EQ(Requested(OPTN_HYPNORANGE), 5);
  // A stage button of the panel: the plug-in tells the viewer that the hypnogram changed.
  SendMessageA(GetDlgItem(scorer, 1002), HYPM_STAGEKEY, 2, 0);
  Pump(400);
  EXPECT_GE(Requested(OPTN_HYPNOCHANGED), 1);
  const std::vector<std::string> heard = Lines(log);
  EXPECT_TRUE(Heard(heard, " 172,1 4")) << "the last scored epoch reaches the probe";
  EXPECT_TRUE(Heard(heard, " 172,0 2")) << "the last scored stage reaches the probe";
  EXPECT_TRUE(Heard(heard, " 170,0 0")) << "the hypnogram change reaches the probe";

  // The plug-in's tab brings its window into the side panel.
  HWND tab = GetDlgItem(w, OPT_A_TAB_ID + 1);
  SendMessageA(w, WM_COMMAND, MAKEWPARAM(OPT_A_TAB_ID + 1, BN_CLICKED), reinterpret_cast<LPARAM>(tab));
  Pump(400);
  EXPECT_TRUE(IsWindowVisible(scorer));
  // The picture at a size of a clinic's screen (the headless screen is 1024 x 768, where the side
  // panel leaves the plug-in too little room for its buttons).
  ShowWindow(w, SW_RESTORE);
  SetWindowPos(w, nullptr, 0, 0, 1680, 1050, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
  Pump(600);
  const std::string picture = "screenshots/sleepscorer-viewer-JP.png";
  EXPECT_TRUE(WriteWindowPicture(w, picture, false)) << picture;

  ViewCloseRecord(w, rec);
  Pump(200);
  ASSERT_TRUE(testing::FileThere(hyp));
  ASSERT_EQ(ViewOpenRecord(w, rec, night.c_str()), 1);
  Pump(800);
  h = reinterpret_cast<HHYPINFO>(SendMessageA(scorer, OPTM_GETHANDLE, OPTH_HYPNOGRAM, 0));
  for (int e = 0; e < 5; ++e) EXPECT_EQ(NSLEEPCHARTGetStageInfo(h, e) & 0xFFFF, stages[e]) << e;
  ViewCloseRecord(w, rec);
  DestroyWindow(w);
  Pump(100);
  SetEnvironmentVariableA("PLUGPROBE_LOG", nullptr);
}

// The stages of a copy of a .HYP file, read by a record of its own: what a crash would leave.
std::vector<int32_t> StagesOnDisk(const std::string& hyp, const std::string& settings, int32_t epochs) {
  std::vector<int32_t> stages;
  const std::string copy = hyp + ".copy";
  if (!CopyFileA(hyp.c_str(), copy.c_str(), FALSE)) return stages;
  HHYPINFO h = NSLEEPCHARTCreateInfo(nullptr, settings.c_str());
  if (h && NSLEEPCHARTOpenHypnoData(h, copy.c_str()) == 1)
    for (int32_t e = 0; e < epochs; ++e) stages.push_back(NSLEEPCHARTGetStageInfo(h, e) & 0xFFFF);
  if (h) NSLEEPCHARTDeleteInfo(h);
  DeleteFileA(copy.c_str());
  return stages;
}

// The technician's keypad: key messages to the viewer's main window go through its accelerators
// (keypad 0-9 and the decimal point are commands 4350-4360) to the scoring plug-in. Each digit
// scores the current epoch and pages on; with the automatic update the .HYP on disk holds every
// keypad score before the recording is closed.
TEST_F(Scoring, KeypadKeysOfTheMainWindowScoreAndTheFileHoldsThem) {
  if (GetFileAttributesA(DemoNight().c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no demo night";
  const std::string night = folder_.Path() + "\NIGHT1.DAT", hyp = folder_.Path() + "\NIGHT1.HYP";
  ASSERT_TRUE(CopyFileA(DemoNight().c_str(), night.c_str(), FALSE));
  WritePrivateProfileStringA("INITIAL", "AutoUpdateFile", "1", folder_.Cond("HYPNOLOG.INI").c_str());
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Rec(w);
  ASSERT_EQ(ViewOpenRecord(w, rec, night.c_str()), 1);
  testing::PumpAsViewer(800);
  HWND scorer = nullptr;
  EnumChildWindows(w, FindScorer, reinterpret_cast<LPARAM>(&scorer));
  ASSERT_NE(scorer, nullptr);
  auto h = reinterpret_cast<HHYPINFO>(SendMessageA(scorer, OPTM_GETHANDLE, OPTH_HYPNOGRAM, 0));
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_CURRENTEPOCH, 0), 0);
  const int32_t startPosition = RECORDHUBGetInfo(rec->hub, RHINFO_POSITION, 0);

  // Keypad 0 1 2 3 4 5 from epoch 0; then 9 and the decimal point, which score nothing.
  struct Key { UINT vk; int32_t stage; };
  const Key keys[] = {{VK_NUMPAD0, HYPSTAGE_WAKE}, {VK_NUMPAD1, HYPSTAGE_S1}, {VK_NUMPAD2, HYPSTAGE_S2},
                      {VK_NUMPAD3, HYPSTAGE_S3},   {VK_NUMPAD4, HYPSTAGE_S4}, {VK_NUMPAD5, HYPSTAGE_REM}};
  int32_t e = 0;
  for (const Key& k : keys) {
    PostMessageA(w, WM_KEYDOWN, k.vk, 1);
    PostMessageA(w, WM_KEYUP, k.vk, 0xC0000001);
    testing::PumpAsViewer(500);
    ++e;
    EXPECT_EQ(NSLEEPCHARTGetStageInfo(h, e - 1) & 0xFFFF, k.stage) << "key " << k.vk;
    EXPECT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_CURRENTEPOCH, 0), e) << "key " << k.vk;
    // The page follows the scoring: it shows the epoch to be scored next.
    EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_POSITION, 0), startPosition + e * 30) << "key " << k.vk;
  }
  for (UINT vk : {UINT(VK_NUMPAD9), UINT(VK_DECIMAL)}) {
    PostMessageA(w, WM_KEYDOWN, vk, 1);
    testing::PumpAsViewer(300);
  }
  EXPECT_EQ(NSLEEPCHARTGetInfo(h, HYPINFO_CURRENTEPOCH, 0), e) << "9 and the decimal point score nothing";
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(h, e) & 0xFFFF, 0);

  // The file on disk, read while the recording is still open.
  ASSERT_TRUE(testing::FileThere(hyp));
  const std::vector<int32_t> disk = StagesOnDisk(hyp, folder_.Cond("DEFAULT\\NHYPVIEW.INF"), e + 1);
  ASSERT_EQ(disk.size(), size_t(e + 1));
  for (int32_t i = 0; i < e; ++i) EXPECT_EQ(disk[size_t(i)], keys[i].stage) << "epoch " << i << " on disk";
  EXPECT_EQ(disk[size_t(e)], 0);

  ViewCloseRecord(w, rec);
  DestroyWindow(w);
  Pump(100);
}

}  // namespace
}  // namespace somnara
