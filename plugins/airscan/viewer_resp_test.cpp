// The respiration analysis's main road inside this test's process: the viewer with its factory
// slots (the scoring plug-in with the night's truth score, the respiration plug-in in B slot 3)
// opens a copy of the demo night; "Physio CAL" calibrates over the first 300 s, "Analysis" with
// every detection runs over the whole night, and the .RSP it saves holds the bytes that the
// command-line runner writes for the same file (the scoring library's clock held at the
// hypnogram's start, as the runner holds it). Pictures of the panel before and after the run,
// Japanese and English.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/somnara/recording/recording.h"
#include "app/somnara/testing/viewer_picture.h"
#include "app/somnara/testing/viewer_testing.h"
#include "app/somnara/viewer.h"
#include "breathkit.h"
#include "plugin.h"
#include "sleepchart.h"
#include "widgetry.h"

extern "C" void WINAPI BRKITTestFixClock(int64_t seconds);

namespace somnara {
namespace {

using testing::DemoNight;
using testing::ProgramFolder;

constexpr int kSlot = 3;
constexpr int kPhysioCal = 1112, kAnalysis = 1113;

HWND FindClass(HWND parent, const char* name) {
  struct Find {
    const char* name;
    HWND found;
  } f{name, nullptr};
  EnumChildWindows(
      parent,
      [](HWND c, LPARAM p) -> BOOL {
        auto* f = reinterpret_cast<Find*>(p);
        char cls[40] = {};
        GetClassNameA(c, cls, sizeof cls);
        if (std::string(cls) != f->name) return TRUE;
        f->found = c;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&f));
  return f.found;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Checked(HWND button) { return GetWindowWord(button, CBTN_STATE) != 0; }

// The respiratory events of the record that carry a body position.
int PositionedEvents(HRESPINFO info) {
  int n = 0;
  for (int32_t i = 0, count = BRKITGetRespIndexCount(info); i < count; ++i) {
    int32_t start = 0, duration = 0, extra = 0;
    n += ((BRKITGetRespIndexData(info, i, &start, &duration, &extra) >> RESPPOS_SHIFT) & 0xF) != RESPPOS_NONE;
  }
  return n;
}

// The factory "Standard 6 Trends" into the [GRAPHINFO] of a settings file.
bool TakeStandardTrends(const std::string& conds) {
  std::vector<char> keys(32768);
  const DWORD n = GetPrivateProfileSectionA("GRAPHINFO", keys.data(), DWORD(keys.size()), AIRSCAN_FACTORY_TRENDS);
  if (n == 0) return false;
  for (const char* k = keys.data(); *k; k += std::strlen(k) + 1) {
    const std::string line = k;
    const size_t eq = line.find('=');
    if (eq != std::string::npos)
      WritePrivateProfileStringA("GRAPHINFO", line.substr(0, eq).c_str(), line.substr(eq + 1).c_str(), conds.c_str());
  }
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, conds.c_str());
  return true;
}

// The trend window of the plug-in ("Trend"), opened, pictured and closed again.
void TrendPicture(HWND resp, const std::string& path) {
  PostMessageA(resp, WM_COMMAND, MAKEWPARAM(1114, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(resp, 1114)));
  testing::PumpAsViewer(800);
  HWND trend = FindWindowA("NVIEWRESPTREND", nullptr);
  EXPECT_NE(trend, nullptr) << "the trend window did not open";
  if (!trend) return;
  SetWindowPos(trend, nullptr, 40, 40, 1000, 760, SWP_NOZORDER | SWP_NOACTIVATE);
  testing::PumpAsViewer(800);
  int graphs = 0;
  for (int k = 0; k < 16; ++k) graphs += GetDlgItem(trend, 1300 + k) != nullptr;
  EXPECT_GE(graphs, 6) << "the factory condition's traces";
  EXPECT_TRUE(WriteWindowPicture(trend, path, false)) << path;
  PostMessageA(resp, WM_COMMAND, MAKEWPARAM(1114, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(resp, 1114)));
  testing::PumpAsViewer(300);
}

int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

// The runner of the build's program folder on the same night, hypnogram and conditions.
bool RunBatch(const std::string& night, const std::string& hyp, const std::string& conds, const std::string& out) {
  char exe[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  std::string folder = exe;
  folder.resize(folder.rfind('\\'));
  CreateDirectoryA(out.c_str(), nullptr);
  std::string cmd = "\"" + folder + "\\airscan-batch.exe\" \"" + night + "\" --hyp \"" + hyp + "\" --conds \"" +
                    conds + "\" --out \"" + out + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi)) return false;
  WaitForSingleObject(pi.hProcess, 600000);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code == 0;
}

// The start dialog as the user answers it: every detection on, OK.
int g_startDialogs = 0;
void CALLBACK AnswerStart(HWND, UINT, UINT_PTR, DWORD) {
  HWND d = FindWindowA(nullptr, "Auto Start Select");
  if (!d || !IsWindowVisible(d)) return;
  ++g_startDialogs;
  for (int box : {1516, 1517, 1518}) CheckDlgButton(d, box, BST_CHECKED);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
}

// The calibration's result as the user looks at it: a level typed out of range is refused and
// the old one shown again; OK.
int g_calDialogs = 0;
std::string g_flowCount, g_refusedLevel, g_keptLevel;
void CALLBACK AnswerCalResult(HWND, UINT, UINT_PTR, DWORD) {
  HWND d = FindWindowA(nullptr, "Physiological Calibration Result");
  if (!d || !IsWindowVisible(d)) return;
  ++g_calDialogs;
  char text[64] = {};
  GetDlgItemTextA(d, 1504, text, sizeof text);
  g_flowCount = text;
  GetDlgItemTextA(d, 1515, text, sizeof text);
  g_keptLevel = text;
  SetDlgItemTextA(d, 1515, "0");
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(1515, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(d, 1515)));
  GetDlgItemTextA(d, 1515, text, sizeof text);
  g_refusedLevel = text;
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
}

class Respiration : public ::testing::Test {
 protected:
  Respiration() : folder_("airscan", true) {}
  HWND Open(int language) {
    const std::string cond = folder_.Path() + "\\COND";
    const std::string ini = cond + "\\SOMNARA.INI";
    CopyFileA((cond + "\\DEFAULT\\SOMNARA.INI").c_str(), ini.c_str(), FALSE);
    // Pages of one 30-s epoch, through the display filters: as the runner feeds them.
    WritePrivateProfileStringA("PLAYINFO", "EpochTime", "30", ini.c_str());
    WritePrivateProfileStringA("PLAYINFO", "PageTime", "30", ini.c_str());
    WritePrivateProfileStringA("INITIAL", "InitFilterON", "1", ini.c_str());
    WritePrivateProfileStringA("INITIAL", "EpochTime", "30", (cond + "\\HYPNOLOG.INI").c_str());
    // The stager of B slot 1 asks the viewer for the EEG, EOG and EMG notch and the EEG's 60-Hz
    // high cut when a recording opens; without its requests the pages are the runner's.
    const std::string stager = cond + "\\STAGEWISE.INI";
    CopyFileA((cond + "\\DEFAULT\\STAGEWISE.INI").c_str(), stager.c_str(), TRUE);
    WritePrivateProfileStringA("INITIAL", "AutoNotchSw", "0", stager.c_str());
    WritePrivateProfileStringA("INITIAL", "AutoEMGFilterSw", "0", stager.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, stager.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());
    EXPECT_EQ(testing::IniText(ini, "BOPTION3", "ClassName"), "NVIEWRESPANALY");
    return testing::OpenMainWindow(folder_.Path(), language);
  }
  static PlateRecord* Rec(HWND w) { return reinterpret_cast<PlateRecord*>(GetWindowLongPtrA(w, 0)); }
  static void Picture(HWND w, const std::string& path) {
    HWND tab = GetDlgItem(w, OPT_B_TAB_ID + kSlot - 1);
    SendMessageA(w, WM_COMMAND, MAKEWPARAM(OPT_B_TAB_ID + kSlot - 1, BN_CLICKED), reinterpret_cast<LPARAM>(tab));
    testing::Pump(300);
    ShowWindow(w, SW_RESTORE);
    SetWindowPos(w, nullptr, 0, 0, 1680, 1050, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
    testing::Pump(600);
    EXPECT_TRUE(WriteWindowPicture(w, path, false)) << path;
  }
  static bool WaitFor(HWND button, bool checked, DWORD limit) {
    const DWORD start = GetTickCount();
    while (Checked(button) != checked && GetTickCount() - start < limit) testing::PumpAsViewer(200);
    return Checked(button) == checked;
  }
  ProgramFolder folder_;
};

TEST_F(Respiration, TheNightAnalysedInTheViewerSavesTheRunnersResultFile) {
  if (GetFileAttributesA(DemoNight().c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no demo night";
  std::string truth = DemoNight();
  truth.replace(truth.rfind(".DAT"), 4, ".truth.HYP");
  const std::string night = folder_.Path() + "\\NIGHT1.DAT", hyp = folder_.Path() + "\\NIGHT1.HYP";
  ASSERT_TRUE(CopyFileA(DemoNight().c_str(), night.c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(truth.c_str(), hyp.c_str(), FALSE));
  const std::string batch = folder_.Path() + "\\batch";
  ASSERT_TRUE(RunBatch(night, hyp, folder_.Cond("DEFAULT\\RESPLOG.INI"), batch));
  const std::string want = Bytes(batch + "\\NIGHT1.RSP");
  ASSERT_GT(want.size(), 100u);

  // Before any run, in English.
  HWND w = Open(0);
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Rec(w);
  ASSERT_EQ(ViewOpenRecord(w, rec, night.c_str()), 1);
  testing::PumpAsViewer(1000);
  ASSERT_NE(FindClass(w, "NVIEWRESPANALY"), nullptr);
  Picture(w, "screenshots/airscan-viewer-before-EG.png");
  for (const std::string& t : testing::NonAsciiTexts(FindClass(w, "NVIEWRESPANALY")))
    ADD_FAILURE() << "Japanese text in English: " << t;
  ViewCloseRecord(w, rec);
  DestroyWindow(w);
  testing::Pump(200);

  w = Open(1);
  ASSERT_NE(w, nullptr);
  rec = Rec(w);
  ASSERT_EQ(ViewOpenRecord(w, rec, night.c_str()), 1);
  testing::PumpAsViewer(1000);
  HWND resp = FindClass(w, "NVIEWRESPANALY"), scorer = FindClass(w, "NVIEWHYPNOLOG");
  ASSERT_NE(resp, nullptr);
  ASSERT_NE(scorer, nullptr);
  EXPECT_EQ(GetDlgCtrlID(resp), OPT_B_CONTROL_ID + kSlot - 1);
  auto h = reinterpret_cast<HHYPINFO>(SendMessageA(scorer, OPTM_GETHANDLE, OPTH_HYPNOGRAM, 0));
  ASSERT_NE(h, nullptr);
  auto info = reinterpret_cast<HRESPINFO>(SendMessageA(resp, OPTM_GETHANDLE, OPTH_RESPDATA, 0));
  ASSERT_NE(info, nullptr);
  int32_t clock[6];
  for (int i = 0; i < 6; ++i) clock[i] = NSLEEPCHARTGetInfo(h, HYPINFO_STARTTIME, i);
  BRKITTestFixClock(DaysFromCivil(clock[0], clock[1], clock[2]) * 86400 + clock[3] * 3600 + clock[4] * 60 + clock[5]);
  HWND cal = GetDlgItem(resp, kPhysioCal), analysis = GetDlgItem(resp, kAnalysis);
  ASSERT_TRUE(IsWindowEnabled(analysis));
  ASSERT_TRUE(IsWindowEnabled(cal));
  Picture(w, "screenshots/airscan-viewer-before-JP.png");

  // Physio CAL on the first page (where the open left the viewer): it moves on page by page and
  // ends by itself after 300 s.
  const UINT_PTR calTimer = SetTimer(nullptr, 0, 50, AnswerCalResult);
  PostMessageA(resp, WM_COMMAND, MAKEWPARAM(kPhysioCal, BN_CLICKED), reinterpret_cast<LPARAM>(cal));
  ASSERT_TRUE(WaitFor(cal, true, 5000)) << "the calibration did not start";
  ASSERT_TRUE(WaitFor(cal, false, 120000)) << "the calibration did not end by itself";
  testing::PumpAsViewer(500);
  KillTimer(nullptr, calTimer);
  EXPECT_EQ(g_calDialogs, 1) << "the calibration's result is shown once";
  EXPECT_NE(g_flowCount, "No Channel");
  EXPECT_NE(g_flowCount, "No Detect");
  EXPECT_FALSE(g_keptLevel.empty());
  EXPECT_EQ(g_refusedLevel, g_keptLevel) << "a level of 0 is refused";

  // Analysis with every detection.
  g_startDialogs = 0;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, AnswerStart);
  const DWORD start = GetTickCount();
  PostMessageA(resp, WM_COMMAND, MAKEWPARAM(kAnalysis, BN_CLICKED), reinterpret_cast<LPARAM>(analysis));
  ASSERT_TRUE(WaitFor(analysis, true, 10000)) << "the run did not start";
  KillTimer(nullptr, timer);
  EXPECT_EQ(g_startDialogs, 1);
  ASSERT_TRUE(WaitFor(analysis, false, 900000)) << "the run did not end";
  std::printf("the night analysed in the viewer in %.1f s\n", (GetTickCount() - start) / 1000.0);
  testing::PumpAsViewer(500);
  const std::string got = Bytes(folder_.Path() + "\\NIGHT1.RSP");
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want) << "the viewer's result file is not the runner's";
  if (got != want) {  // both kept beside the test for a look (tools/rspcheck.py)
    CopyFileA((folder_.Path() + "\\NIGHT1.RSP").c_str(), "airscan-viewer-NIGHT1.RSP", FALSE);
    CopyFileA((batch + "\\NIGHT1.RSP").c_str(), "airscan-batch-NIGHT1.RSP", FALSE);
  }
  EXPECT_GT(BRKITGetRespIndexCount(info), 0);
  // The run's channel table keeps the recording's position channel: the events carry their
  // body positions (the event table's "Pos." column).
  const int positioned = PositionedEvents(info);
  std::printf("%d of %d respiratory events with a body position\n", positioned, int(BRKITGetRespIndexCount(info)));
  EXPECT_GT(positioned, 0) << "no body positions in the result";
  Picture(w, "screenshots/airscan-viewer-after-JP.png");
  EXPECT_TRUE(WriteWindowPicture(GetDlgItem(resp, 1102), "screenshots/airscan-chpanel-viewer-JP.png", false));
  ViewCloseRecord(w, rec);
  testing::Pump(200);
  DestroyWindow(w);
  testing::Pump(200);
  BRKITTestFixClock(0);
  // From here on the technician's trend condition is the factory "Standard 6 Trends" (the
  // runner's comparison above is made without trend traces).
  ASSERT_TRUE(TakeStandardTrends(folder_.Cond("RESPLOG.INI")));
  // The stored trends of the first run hold its condition, which a reopen would take back.
  DeleteFileA((folder_.Path() + "\\NIGHT1.RTD").c_str());

  // Opened again, in English: the stored results are read.
  w = Open(0);
  ASSERT_NE(w, nullptr);
  rec = Rec(w);
  ASSERT_EQ(ViewOpenRecord(w, rec, night.c_str()), 1);
  testing::PumpAsViewer(1000);
  resp = FindClass(w, "NVIEWRESPANALY");
  ASSERT_NE(resp, nullptr);
  info = reinterpret_cast<HRESPINFO>(SendMessageA(resp, OPTM_GETHANDLE, OPTH_RESPDATA, 0));
  EXPECT_EQ(BRKITGetInfo(info, RESPINFO_FILESTATE, 0), 2) << "the stored results were read";
  EXPECT_GT(BRKITGetRespIndexCount(info), 0);
  EXPECT_EQ(PositionedEvents(info), positioned) << "the stored body positions were read";
  Picture(w, "screenshots/airscan-viewer-after-EG.png");
  for (const std::string& t : testing::NonAsciiTexts(resp)) ADD_FAILURE() << "Japanese text in English: " << t;
  EXPECT_TRUE(WriteWindowPicture(GetDlgItem(resp, 1102), "screenshots/airscan-chpanel-viewer-EG.png", false));
  // Analysed again with the six trends, which the trend window then shows (calibrated first:
  // the calibration does not outlive the window).
  g_calDialogs = 0;
  const UINT_PTR calAgain = SetTimer(nullptr, 0, 50, AnswerCalResult);
  cal = GetDlgItem(resp, kPhysioCal);
  PostMessageA(resp, WM_COMMAND, MAKEWPARAM(kPhysioCal, BN_CLICKED), reinterpret_cast<LPARAM>(cal));
  ASSERT_TRUE(WaitFor(cal, true, 5000)) << "the second calibration did not start";
  ASSERT_TRUE(WaitFor(cal, false, 120000)) << "the second calibration did not end";
  testing::PumpAsViewer(500);
  KillTimer(nullptr, calAgain);
  g_startDialogs = 0;
  const UINT_PTR again = SetTimer(nullptr, 0, 50, AnswerStart);
  analysis = GetDlgItem(resp, kAnalysis);
  PostMessageA(resp, WM_COMMAND, MAKEWPARAM(kAnalysis, BN_CLICKED), reinterpret_cast<LPARAM>(analysis));
  ASSERT_TRUE(WaitFor(analysis, true, 10000)) << "the second run did not start";
  KillTimer(nullptr, again);
  ASSERT_TRUE(WaitFor(analysis, false, 900000)) << "the second run did not end";
  testing::PumpAsViewer(500);
  TrendPicture(resp, "screenshots/airscan-trend-EG.png");
  ViewCloseRecord(w, rec);
  DestroyWindow(w);
  testing::Pump(200);

  // In Japanese: the trends stored with the results come back with them.
  w = Open(1);
  ASSERT_NE(w, nullptr);
  rec = Rec(w);
  ASSERT_EQ(ViewOpenRecord(w, rec, night.c_str()), 1);
  testing::PumpAsViewer(1000);
  resp = FindClass(w, "NVIEWRESPANALY");
  ASSERT_NE(resp, nullptr);
  TrendPicture(resp, "screenshots/airscan-trend-JP.png");
  ViewCloseRecord(w, rec);
  DestroyWindow(w);
  testing::Pump(100);
}

}  // namespace
}  // namespace somnara
