// The respiration analysis's main road inside this test's process: the viewer with its factory
// slots (the scoring plug-in with the night's truth score, the respiration plug-in in B slot 3)
// opens a copy of the demo night; "Physio CAL" calibrates over the first 300 s, "Analysis" with
// every detection runs over the whole night, and the .RSP and .RTD it saves hold the bytes that
// the command-line runner writes for the same file (the scoring library's clock held at the
// hypnogram's start, as the runner holds it). Pictures of the panel before and after the run,
// Japanese and English.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/somnara/recording/recording.h"
#include "app/somnara/testing/viewer_picture.h"
#include "app/somnara/testing/viewer_testing.h"
#include "app/somnara/viewer.h"
#include "breathkit.h"
#include "capture.h"
#include "emfrecords.h"
#include "plugin.h"
#include "plugins/airscan/debug/debugwnd_viewer.h"
#include "plugins/airscan/window/testdialogs.h"
#include "sleepchart.h"
#include "widgetry.h"

extern "C" void WINAPI BRKITTestFixClock(int64_t seconds);

namespace somnara {
namespace {

using testing::DemoNight;
using testing::FindClass;
using testing::ProgramFolder;

constexpr int kSlot = 3;
constexpr int kPhysioCal = 1112, kAnalysis = 1113;
constexpr int kAhiField = 1126, kArIField = 1128;  // the factory index fields: BMI, AHI, AH%Time, ArI

std::string FieldText(HWND resp, int id) {
  char text[32] = {};
  GetDlgItemTextA(resp, id, text, sizeof text);
  return text;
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

// Respiratory events that carry the saturation at the event (the event table's SaO2 column).
int SaturatedEvents(HRESPINFO info) {
  int n = 0;
  for (int32_t i = 0, count = BRKITGetRespIndexCount(info); i < count; ++i) {
    int32_t start = 0, duration = 0, extra = 0;
    BRKITGetRespIndexData(info, i, &start, &duration, &extra);
    n += (extra & 0xFFFF) != 0 && ((extra >> 16) & 0xFFFF) != 0;
  }
  return n;
}

// What binds each used trend slot to the recording: its channels (main, chest, abdomen) and
// the main source's rate and calibration.
std::vector<int32_t> TraceBindings(HRESPINFO info) {
  std::vector<int32_t> b;
  const int32_t used = BRKITGetTrendInfo(info, RESPTREND_SLOTCOUNT, 0, 0);
  for (int32_t k = 0; k < used && k < 16; ++k) {
    b.push_back(BRKITGetTrendInfo(info, RESPTREND_MODE, k, 0));
    for (int sub = 0; sub < 3; ++sub) b.push_back(BRKITGetTrendInfo(info, RESPTREND_CHANNEL, k, sub));
    for (int item : {RESPTREND_WAVERATE, RESPTREND_PHYSSPAN, RESPTREND_DIGSPAN, RESPTREND_PHYSMIN, RESPTREND_DIGMIN})
      b.push_back(BRKITGetTrendInfo(info, item, k, 0));
  }
  return b;
}

// The build's program folder (the test's own), whatever the current folder has become.
std::string TestFolder() {
  char exe[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  std::string folder = exe;
  folder.resize(folder.rfind('\\'));
  return folder;
}

// Every stage and topic row of the trend window's stage strip has its label: the strip's picture
// copied as the user copies it (its menu's picture copy), read back as the metafile's texts.
void ExpectEveryStripRowLabelled(HWND trend, HHYPINFO h, const std::string& at) {
  HWND strip = nullptr;
  for (int k = 0; k < 16 && !strip; ++k) {
    char cls[64] = {};
    HWND c = GetDlgItem(trend, 1300 + k);
    if (c && GetClassNameA(c, cls, sizeof cls) && std::strcmp(cls, HYPCLASS_HYPNOGRAPH) == 0) strip = c;
  }
  ASSERT_NE(strip, nullptr) << at << ": no stage strip";
  ASSERT_NE(h, nullptr);
  SendMessageA(strip, WM_COMMAND, 1357, 0);
  std::vector<std::string> texts;
  ASSERT_TRUE(OpenClipboard(nullptr));
  if (auto emf = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE))) texts = ReadEmfRecords(emf).texts;
  CloseClipboard();
  std::vector<std::string> want;
  auto add = [&](int32_t type, int index) {
    char label[32] = {};
    NSLEEPCHARTGetTextInfo(h, type, index, label);
    if (label[0]) want.push_back(label);
  };
  for (int k = 0; k < NSLEEPCHARTGetInfo(h, HYPINFO_MAXSTAGE, 0); ++k) add(HYPTEXT_STAGESHORT, k);
  for (int u = 0; u < NSLEEPCHARTGetInfo(h, HYPINFO_TOPICENABLE, 0); ++u) add(HYPTEXT_TOPICSHORT, u);
  EXPECT_GE(want.size(), 9u) << at << ": the factory's seven stages and two topics";
  RECT rc;
  GetClientRect(strip, &rc);
  for (const std::string& l : want)
    EXPECT_NE(std::find(texts.begin(), texts.end(), l), texts.end())
        << at << ": the row " << l << " has no label on the strip of " << rc.right << "x" << rc.bottom;
}

// The trend window of the plug-in ("Trend"), opened at its factory place (none kept in
// respLog), pictured and closed again; at its factory size and at 1000 x 760 every row of its
// stage strip is labelled.
void TrendPicture(HWND w, HWND resp, const std::string& path, const std::string& respLog) {
  for (const char* key : {"PosX", "PosY", "Width", "Height"}) WritePrivateProfileStringA("GRAPHINFO", key, nullptr, respLog.c_str());
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, respLog.c_str());
  PostMessageA(resp, WM_COMMAND, MAKEWPARAM(1114, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(resp, 1114)));
  testing::PumpAsViewer(800);
  HWND trend = FindWindowA("NVIEWRESPTREND", nullptr);
  EXPECT_NE(trend, nullptr) << "the trend window did not open";
  if (!trend) return;
  HWND scorer = FindClass(w, "NVIEWHYPNOLOG");
  auto h = scorer ? reinterpret_cast<HHYPINFO>(SendMessageA(scorer, OPTM_GETHANDLE, OPTH_HYPNOGRAM, 0)) : nullptr;
  ExpectEveryStripRowLabelled(trend, h, "factory size");
  std::string factory = path;
  factory.insert(factory.rfind('-'), "-factory");
  EXPECT_TRUE(WriteWindowPicture(trend, TestFolder() + "\\" + factory, false)) << factory;
  SetWindowPos(trend, nullptr, 40, 40, 1000, 760, SWP_NOZORDER | SWP_NOACTIVATE);
  testing::PumpAsViewer(800);
  ExpectEveryStripRowLabelled(trend, h, "1000 x 760");
  int graphs = 0;
  for (int k = 0; k < 16; ++k) graphs += GetDlgItem(trend, 1300 + k) != nullptr;
  EXPECT_GE(graphs, 6) << "the factory condition's traces";
  // The import's file dialog may have moved the current folder: the pictures go beside the test.
  EXPECT_TRUE(WriteWindowPicture(trend, TestFolder() + "\\" + path, false)) << path;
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
bool RunBatch(const std::string& night, const std::string& hyp, const std::string& conds, const std::string& out,
              const std::string& more = "") {
  const std::string folder = TestFolder();
  CreateDirectoryA(out.c_str(), nullptr);
  std::string cmd = "\"" + folder + "\\airscan-batch.exe\" \"" + night + "\" --hyp \"" + hyp + "\" --conds \"" +
                    conds + "\" --out \"" + out + "\"" + more;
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

// The demo night's truth in the factory comma format of the event import: a header line,
// then number, kind, start in seconds and duration. The number of events written.
int WriteTruthEvents(const std::string& out) {
  std::string source = DemoNight();
  source.replace(source.rfind(".DAT"), 4, ".events.csv");
  std::ifstream in(source);
  std::ofstream f(out, std::ios::binary);
  f << "No,Event,Start,Duration\r\n";
  // The truth's detail column: an arousal's cause, a leg movement's side.
  struct Kind {
    const char* kind;
    const char* detail;  // null: any
    const char* code;
  };
  const Kind kinds[] = {{"obstructive", nullptr, "OA"},     {"central", nullptr, "CA"},
                        {"mixed", nullptr, "MA"},           {"hypopnea", nullptr, "OH"},
                        {"arousal", "respiratory", "ARO-R"}, {"arousal", nullptr, "ARO-N"},
                        {"leg_movement", "L", "PLM-L"},     {"leg_movement", "R", "PLM-R"},
                        {"leg_movement", nullptr, "PLM-B"}};
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::stringstream fields(line);
    std::string kind, start, duration, detail;
    std::getline(fields, kind, ',');
    std::getline(fields, start, ',');
    std::getline(fields, duration, ',');
    std::getline(fields, detail, ',');
    for (const Kind& k : kinds)
      if (kind == k.kind && (!k.detail || detail == k.detail)) {
        f << ++n << "," << k.code << "," << start << "," << duration << "\r\n";
        break;
      }
  }
  return n;
}

// The import's dialogs as the user answers them: the file typed into the open dialog, then
// "読み出し" and "更新" for every family.
std::deque<std::string> g_answers;
std::string g_importFile;
void CALLBACK AnswerImport(HWND, UINT, UINT_PTR, DWORD) {
  if (g_answers.empty()) return;
  HWND d = airscan_testing::FindShownDialog(g_answers.front().c_str());
  if (!d) return;
  if (g_answers.front() == "Event Score Text File Select")
    for (int edit : {0x480, 0x47c}) SetDlgItemTextA(d, edit, g_importFile.c_str());
  g_answers.pop_front();
  PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
}

// The leg movements of the record by side: left, right, both.
std::array<int, 3> LegMovements(HRESPINFO info) {
  std::array<int, 3> n{};
  for (int32_t i = 0, count = BRKITGetPLMsIndexCount(info); i < count; ++i) {
    int32_t start = 0, duration = 0, extra = 0;
    const int side = (BRKITGetPLMsIndexData(info, i, &start, &duration, &extra) >> 8) & 0xF;
    if (side >= 1 && side <= 3) ++n[size_t(side - 1)];
  }
  return n;
}

// The report's preview as the user looks at it: pictured once, then closed.
int g_previews = 0;
std::string g_previewPicture;
void CALLBACK AnswerPreview(HWND, UINT, UINT_PTR, DWORD) {
  HWND d = FindWindowA("#32770", "Print Preview");
  if (!d || !IsWindowVisible(d)) return;
  ++g_previews;
  UpdateWindow(d);
  if (!g_previewPicture.empty()) {
    EXPECT_TRUE(CaptureWindowTree(d, g_previewPicture)) << g_previewPicture;
  }
  g_previewPicture.clear();
  PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
}

class Respiration : public ::testing::Test {
 protected:
  Respiration() : folder_("airscan", true) {}
  // viewHeight: the monitor's share of the window when not the factory's (0).
  HWND Open(int language, int viewHeight = 0) {
    const std::string cond = folder_.Path() + "\\COND";
    const std::string ini = cond + "\\SOMNARA.INI";
    CopyFileA((cond + "\\DEFAULT\\SOMNARA.INI").c_str(), ini.c_str(), FALSE);
    // Pages of one 30-s epoch, through the display filters: as the runner feeds them.
    WritePrivateProfileStringA("PLAYINFO", "EpochTime", "30", ini.c_str());
    WritePrivateProfileStringA("PLAYINFO", "PageTime", "30", ini.c_str());
    WritePrivateProfileStringA("INITIAL", "InitFilterON", "1", ini.c_str());
    if (viewHeight > 0) WritePrivateProfileStringA("INITIAL", "ViewHeight", std::to_string(viewHeight).c_str(), ini.c_str());
    WritePrivateProfileStringA("INITIAL", "EpochTime", "30", (cond + "\\HYPNOLOG.INI").c_str());
    // The stager of B slot 1 asks the viewer for the EEG, EOG and EMG notch and the EEG's 60-Hz
    // high cut when a recording opens; without its requests the pages are the runner's.
    const std::string stager = cond + "\\STAGEWISE.INI";
    CopyFileA((cond + "\\DEFAULT\\STAGEWISE.INI").c_str(), stager.c_str(), TRUE);
    WritePrivateProfileStringA("INITIAL", "AutoNotchSw", "0", stager.c_str());
    WritePrivateProfileStringA("INITIAL", "AutoEMGFilterSw", "0", stager.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, stager.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());
    // The event import's button is shown.
    const std::string scoreload = cond + "\\SCORELOAD.INF";
    CopyFileA((cond + "\\DEFAULT\\SCORELOAD.INF").c_str(), scoreload.c_str(), TRUE);
    WritePrivateProfileStringA("INITIAL", "EventEnable", "1", scoreload.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, scoreload.c_str());
    EXPECT_EQ(testing::IniText(ini, "BOPTION3", "ClassName"), "NVIEWRESPANALY");
    // The report layout the program installs beside its conditions.
    CopyFileA((TestFolder() + "\\COND\\RESPREPT.INF").c_str(), (cond + "\\RESPREPT.INF").c_str(), FALSE);
    for (const auto& [key, value] : positionDefaults_) WritePrivateProfileStringA("POSCALINFO", key.c_str(), value.c_str(), ini.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());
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
    // The import's file dialog may have moved the current folder: the pictures go beside the test.
    const std::string at = TestFolder() + "\\" + path;
    EXPECT_TRUE(WriteWindowPicture(w, at, false)) << at;
  }
  static bool WaitFor(HWND button, bool checked, DWORD limit) {
    const DWORD start = GetTickCount();
    while (Checked(button) != checked && GetTickCount() - start < limit) testing::PumpAsViewer(200);
    return Checked(button) == checked;
  }
  // "Physio CAL" over the first 300 s, then "Analysis" with every detection, as the user runs
  // them on the open night; the result and trend files saved are the runner's (want_,
  // wantTrend_). language: the pictures' and messages' tag; positions: the night's position
  // channel has levels, so that the events carry their body positions.
  void Analyse(HWND w, HWND resp, const char* language, bool positions = true) {
    SCOPED_TRACE(language);
    HWND scorer = FindClass(w, "NVIEWHYPNOLOG");
    ASSERT_NE(scorer, nullptr);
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

    // Physio CAL on the first page (where the open left the viewer): it moves on page by page
    // and ends by itself after 300 s.
    g_calDialogs = 0;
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
    std::printf("the night analysed in the viewer (%s) in %.1f s\n", language, (GetTickCount() - start) / 1000.0);
    testing::PumpAsViewer(500);
    // The run's end on the status line, in the interface's language.
    char status[OPT_STATUSTEXT_SIZE] = {};
    SendMessageA(resp, OPTM_GETSTATUSTEXT, 0, reinterpret_cast<LPARAM>(status));
    if (std::strcmp(language, "EG") == 0) {
      EXPECT_EQ(std::string(status).rfind("Analysis finished in ", 0), 0u) << status;
    } else {
      EXPECT_NE(std::strstr(status, "秒で終了しました"), nullptr) << status;
    }
    const std::string tag = std::string("-") + language;
    const std::string got = Bytes(folder_.Path() + "\\NIGHT1.RSP");
    EXPECT_EQ(got.size(), want_.size());
    EXPECT_TRUE(got == want_) << "the viewer's result file is not the runner's";
    if (got != want_) {  // both kept beside the test for a look (tools/rspcheck.py)
      CopyFileA((folder_.Path() + "\\NIGHT1.RSP").c_str(), ("airscan-viewer" + tag + "-NIGHT1.RSP").c_str(), FALSE);
      CopyFileA((folder_.Path() + "\\batch\\NIGHT1.RSP").c_str(), "airscan-batch-NIGHT1.RSP", FALSE);
    }
    // The trend traces reduced page by page during the run: the same trend file as the runner's.
    const std::string gotTrend = Bytes(folder_.Path() + "\\NIGHT1.RTD");
    EXPECT_EQ(gotTrend.size(), wantTrend_.size());
    EXPECT_TRUE(gotTrend == wantTrend_) << "the viewer's trend file is not the runner's";
    if (gotTrend != wantTrend_) {
      CopyFileA((folder_.Path() + "\\NIGHT1.RTD").c_str(), ("airscan-viewer" + tag + "-NIGHT1.RTD").c_str(), FALSE);
      CopyFileA((folder_.Path() + "\\batch\\NIGHT1.RTD").c_str(), "airscan-batch-NIGHT1.RTD", FALSE);
    }
    EXPECT_GT(BRKITGetRespIndexCount(info), 0);
    // The run's channel table keeps the recording's position channel: the events carry their
    // body positions (the event table's "Pos." column).
    const int positioned = PositionedEvents(info);
    std::printf("%d of %d respiratory events with a body position\n", positioned, int(BRKITGetRespIndexCount(info)));
    if (positions) {
      EXPECT_GT(positioned, 0) << "no body positions in the result";
    }
    const std::string ahi = FieldText(resp, kAhiField);
    EXPECT_NE(ahi, "");
    EXPECT_NE(ahi, "0.00 ");
  }
  ProgramFolder folder_;
  std::string want_, wantTrend_;
  // POSCALINFO keys of the viewer's settings, as the position setup's "Default Store" writes them.
  std::vector<std::pair<std::string, std::string>> positionDefaults_;
};

// An hour of a night as EDF+, which holds no position levels, in a viewer whose position setup
// stored the recorder's levels as the default: the night analysed in the viewer saves the
// runner's files for the same levels (the EDF channels' factory sensitivities, which the effort
// trace is scaled by, are the viewer's in both), its events carry their body positions and the report's
// supine and non-supine tables are filled (the runner gives the native file's result file for
// the EDF copy with these levels: tools/airscan-batch).
TEST_F(Respiration, AnEdfNightTakesTheStoredPositionLevels) {
  const std::string demo = DemoNight();
  const std::string built = demo.substr(0, demo.find_last_of('\\') + 1) + "tools\\airscan-batch\\as-hour-night";
  if (GetFileAttributesA((built + ".EDF").c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no hour night";
  const std::string night = folder_.Path() + "\\NIGHT1.EDF", hyp = folder_.Path() + "\\NIGHT1.HYP";
  ASSERT_TRUE(CopyFileA((built + ".EDF").c_str(), night.c_str(), FALSE));
  ASSERT_TRUE(CopyFileA((built + ".HYP").c_str(), hyp.c_str(), FALSE));
  positionDefaults_ = {{"PosLevelN", "5"}, {"PosCenter", "0,2,6,10,12,"}, {"PosWidth", "1,1,3,1,1,"},
                       {"PosLabel1", "Up"}, {"PosLabel2", "Right"}, {"PosLabel3", "Supine"},
                       {"PosLabel4", "Prone"}, {"PosLabel5", "Left"}};
  const std::string batch = folder_.Path() + "\\batch";
  ASSERT_TRUE(RunBatch(night, hyp, folder_.Cond("DEFAULT\\RESPLOG.INI"), batch,
                       " --positions 0:1:Up,2:1:Right,6:3:Supine,10:1:Prone,12:1:Left"));
  want_ = Bytes(batch + "\\NIGHT1.RSP"), wantTrend_ = Bytes(batch + "\\NIGHT1.RTD");
  ASSERT_GT(want_.size(), 100u);

  HWND w = Open(0);
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Rec(w);
  ASSERT_EQ(testing::OpenAnswering(w, rec, night), 1);
  EXPECT_GE(rec->view.positionChannel, 0) << "the stored levels were not given to the position channel";
  testing::PumpAsViewer(1000);
  HWND resp = FindClass(w, "NVIEWRESPANALY");
  ASSERT_NE(resp, nullptr);
  ASSERT_NO_FATAL_FAILURE(Analyse(w, resp, "EG"));
  auto info = reinterpret_cast<HRESPINFO>(SendMessageA(resp, OPTM_GETHANDLE, OPTH_RESPDATA, 0));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(PositionedEvents(info), int(BRKITGetRespIndexCount(info))) << "an event without its body position";
  HWND scorer = FindClass(w, "NVIEWHYPNOLOG");
  ASSERT_NE(scorer, nullptr);
  auto hh = reinterpret_cast<HHYPINFO>(SendMessageA(scorer, OPTM_GETHANDLE, OPTH_HYPNOGRAM, 0));
  for (int32_t position : {1, 5}) {  // supine, every position but supine
    char minutes[BRKIT_ITEMTEXT_CAP] = {};
    BRKITGetReportItemText(info, hh, position, RESPITEM_POSITIONTIME, minutes);
    EXPECT_GT(std::atof(minutes), 0.0) << "position " << position << ": " << minutes;
  }
  ViewCloseRecord(w, rec);
  DestroyWindow(w);
  testing::Pump(200);
  BRKITTestFixClock(0);
}

// The full-range clinic night (another recorder's codes and units: positions 1 to 5 without a
// level table, the flow in %), analysed in the viewer and its trend window opened: the Position
// graph's axis spans the position codes the night holds, not the factory 0-1000 in which codes
// 1-5 lie on the bottom line; pictures of the window in both languages.
TEST_F(Respiration, AnEdfNightFromAnotherRecorderHasItsTrendsScaledToTheirData) {
  const std::string demo = DemoNight();
  const std::string built = demo.substr(0, demo.find_last_of('\\') + 1);
  const std::string source = built + "clinic-night-full.EDF", truth = built + "clinic-full-source.truth.HYP";
  if (GetFileAttributesA(source.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no full-range clinic night";
  const std::string night = folder_.Path() + "\\NIGHT1.EDF", hyp = folder_.Path() + "\\NIGHT1.HYP";
  ASSERT_TRUE(CopyFileA(source.c_str(), night.c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(truth.c_str(), hyp.c_str(), FALSE));
  const std::string batch = folder_.Path() + "\\batch";
  ASSERT_TRUE(RunBatch(night, hyp, folder_.Cond("DEFAULT\\RESPLOG.INI"), batch));
  want_ = Bytes(batch + "\\NIGHT1.RSP"), wantTrend_ = Bytes(batch + "\\NIGHT1.RTD");
  for (const char* language : {"EG", "JP"}) {
    SCOPED_TRACE(language);
    DeleteFileA((folder_.Path() + "\\NIGHT1.RSP").c_str());
    DeleteFileA((folder_.Path() + "\\NIGHT1.RTD").c_str());
    HWND w = Open(std::strcmp(language, "JP") == 0 ? 1 : 0);
    ASSERT_NE(w, nullptr);
    PlateRecord* rec = Rec(w);
    ASSERT_EQ(testing::OpenAnswering(w, rec, night), 1);
    testing::PumpAsViewer(1000);
    HWND resp = FindClass(w, "NVIEWRESPANALY");
    ASSERT_NE(resp, nullptr);
    ASSERT_NO_FATAL_FAILURE(Analyse(w, resp, language, false));
    auto info = reinterpret_cast<HRESPINFO>(SendMessageA(resp, OPTM_GETHANDLE, OPTH_RESPDATA, 0));
    ASSERT_NE(info, nullptr);
    PostMessageA(resp, WM_COMMAND, MAKEWPARAM(1114, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(resp, 1114)));
    testing::PumpAsViewer(800);
    HWND trend = FindWindowA("NVIEWRESPTREND", nullptr);
    ASSERT_NE(trend, nullptr) << "the trend window did not open";
    SetWindowPos(trend, nullptr, 40, 40, 1000, 760, SWP_NOZORDER | SWP_NOACTIVATE);
    testing::PumpAsViewer(800);
    int positionGraphs = 0;
    for (int k = 0; k < 16; ++k) {
      HWND g = GetDlgItem(trend, 1300 + k);
      if (!g) continue;
      const int slot = GetWindowWord(g, RESPWND_WORDSLOT);
      if (BRKITGetTrendInfo(info, RESPTREND_MODE, slot, 0) != RESPTRACE_POSITION) continue;
      ++positionGraphs;
      // The recorder numbers its positions 1 to 5 and the file gives the channel no levels.
      EXPECT_EQ(BRKITGetTrendInfo(info, RESPTREND_LEVELCOUNT, slot, 0), 0);
      const int32_t lo = BRKITGetTrendInfo(info, RESPTREND_MINSCALE, slot, 0);
      const int32_t hi = BRKITGetTrendInfo(info, RESPTREND_MAXSCALE, slot, 0);
      EXPECT_GE(lo, 0) << "the Position axis from " << lo << " to " << hi;
      EXPECT_LE(hi, 6) << "the Position axis from " << lo << " to " << hi;
      EXPECT_GE(hi - lo, 2) << "the Position axis from " << lo << " to " << hi;
    }
    EXPECT_EQ(positionGraphs, 1);
    HWND scorer = FindClass(w, "NVIEWHYPNOLOG");
    ASSERT_NE(scorer, nullptr);
    ExpectEveryStripRowLabelled(trend, reinterpret_cast<HHYPINFO>(SendMessageA(scorer, OPTM_GETHANDLE, OPTH_HYPNOGRAM, 0)),
                                "the clinic night at 1000 x 760");
    EXPECT_TRUE(WriteWindowPicture(trend, TestFolder() + "\\screenshots\\airscan-trend-clinic-full-" + language + ".png", false));
    PostMessageA(resp, WM_COMMAND, MAKEWPARAM(1114, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(resp, 1114)));
    testing::PumpAsViewer(300);
    ViewCloseRecord(w, rec);
    DestroyWindow(w);
    testing::Pump(200);
    BRKITTestFixClock(0);
  }
}

TEST_F(Respiration, TheNightAnalysedInTheViewerSavesTheRunnersResultFile) {
  if (GetFileAttributesA(DemoNight().c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no demo night";
  std::string truth = DemoNight();
  truth.replace(truth.rfind(".DAT"), 4, ".truth.HYP");
  const std::string night = folder_.Path() + "\\NIGHT1.DAT", hyp = folder_.Path() + "\\NIGHT1.HYP";
  ASSERT_TRUE(CopyFileA(DemoNight().c_str(), night.c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(truth.c_str(), hyp.c_str(), FALSE));
  const std::string batch = folder_.Path() + "\\batch";
  ASSERT_TRUE(RunBatch(night, hyp, folder_.Cond("DEFAULT\\RESPLOG.INI"), batch));
  want_ = Bytes(batch + "\\NIGHT1.RSP"), wantTrend_ = Bytes(batch + "\\NIGHT1.RTD");
  ASSERT_GT(want_.size(), 100u);
  ASSERT_GT(wantTrend_.size(), 8744u) << "the runner wrote no trend file";

  // In English: before any run, then the same night analysed as in Japanese below. The
  // interface's language changes no figure: both runs save the runner's files.
  HWND w = Open(0);
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Rec(w);
  ASSERT_EQ(ViewOpenRecord(w, rec, night.c_str()), 1);
  testing::PumpAsViewer(1000);
  HWND resp = FindClass(w, "NVIEWRESPANALY");
  ASSERT_NE(resp, nullptr);
  Picture(w, "screenshots/airscan-viewer-before-EG.png");
  for (const std::string& t : testing::NonAsciiTexts(resp)) ADD_FAILURE() << "Japanese text in English: " << t;
  ASSERT_NO_FATAL_FAILURE(Analyse(w, resp, "EG"));
  const std::string ahiRun = FieldText(resp, kAhiField), ariRun = FieldText(resp, kArIField);
  Picture(w, "screenshots/airscan-viewer-after-EG.png");
  for (const std::string& t : testing::NonAsciiTexts(resp)) ADD_FAILURE() << "Japanese text in English: " << t;
  // "Report" on the night just analysed: the preview of the Respiration Summary with the run's
  // figures and the trend window's graphs.
  g_previewPicture = TestFolder() + "\\screenshots\\airscan-viewer-report-preview-EG.png";
  g_previews = 0;
  const UINT_PTR previewTimer = SetTimer(nullptr, 0, 100, AnswerPreview);
  PostMessageA(resp, WM_COMMAND, MAKEWPARAM(1115, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(resp, 1115)));
  const DWORD previewStart = GetTickCount();
  while (g_previews == 0 && GetTickCount() - previewStart < 20000) testing::PumpAsViewer(200);
  testing::PumpAsViewer(500);
  KillTimer(nullptr, previewTimer);
  EXPECT_EQ(g_previews, 1) << "the report's preview did not open";
  EXPECT_NE(FindWindowA("NVIEWRESPTREND", nullptr), nullptr) << "the report opens the trend window for its graphs";
  EXPECT_TRUE(Checked(GetDlgItem(resp, 1114))) << "the Trend button shows the open trend window";
  ViewCloseRecord(w, rec);
  DestroyWindow(w);
  testing::Pump(200);
  BRKITTestFixClock(0);
  // The Japanese run starts from a night without results, as the English one did.
  DeleteFileA((folder_.Path() + "\\NIGHT1.RSP").c_str());
  DeleteFileA((folder_.Path() + "\\NIGHT1.RTD").c_str());

  w = Open(1);
  ASSERT_NE(w, nullptr);
  rec = Rec(w);
  ASSERT_EQ(ViewOpenRecord(w, rec, night.c_str()), 1);
  testing::PumpAsViewer(1000);
  resp = FindClass(w, "NVIEWRESPANALY");
  ASSERT_NE(resp, nullptr);
  EXPECT_EQ(GetDlgCtrlID(resp), OPT_B_CONTROL_ID + kSlot - 1);
  auto info = reinterpret_cast<HRESPINFO>(SendMessageA(resp, OPTM_GETHANDLE, OPTH_RESPDATA, 0));
  ASSERT_NE(info, nullptr);
  Picture(w, "screenshots/airscan-viewer-before-JP.png");
  ASSERT_NO_FATAL_FAILURE(Analyse(w, resp, "JP"));
  EXPECT_EQ(FieldText(resp, kAhiField), ahiRun) << "the same night, the same index in both languages";
  EXPECT_EQ(FieldText(resp, kArIField), ariRun);
  // The trend traces as the fresh analysis bound them: a reopen binds them the same.
  const std::vector<int32_t> freshBindings = TraceBindings(info);
  ASSERT_FALSE(freshBindings.empty());
  Picture(w, "screenshots/airscan-viewer-after-JP.png");
  airscan_plug::DebugWindowPictures(w, resp);

  // The night's truth scored by another system, imported through the channel panel's "Event
  // Score Import.." in the factory comma format: it replaces the run's events, takes the body
  // positions from the run's records, and the index fields follow.
  const int truthEvents = WriteTruthEvents(folder_.Path() + "\\TRUTH.CSV");
  ASSERT_EQ(truthEvents, 122 + 102 + 85);
  g_answers = {"Event Score Text File Select", "スコアイベント読み出し条件設定", "更新の確認", "更新の確認", "更新の確認"};
  g_importFile = folder_.Path() + "\\TRUTH.CSV";
  const UINT_PTR importTimer = SetTimer(nullptr, 0, 50, AnswerImport);
  SendMessageA(GetDlgItem(resp, 1102), WM_COMMAND, MAKEWPARAM(1520, BN_CLICKED), 0);
  KillTimer(nullptr, importTimer);
  testing::PumpAsViewer(300);
  EXPECT_TRUE(g_answers.empty()) << "the import's dialogs were not all shown";
  EXPECT_EQ(BRKITGetRespIndexCount(info), 122);
  EXPECT_EQ(BRKITGetInfo(info, RESPINFO_INDEXCOUNT, 1), 102);
  EXPECT_EQ(BRKITGetInfo(info, RESPINFO_INDEXCOUNT, 2), 85);
  // The truth's leg movements keep their side: left, right and both legs.
  EXPECT_EQ(LegMovements(info), (std::array<int, 3>{35, 37, 13}));
  int positioned = PositionedEvents(info);
  EXPECT_EQ(positioned, 122) << "every imported event takes its body position";
  // ... and the saturation at it from the run's SpO2 records (the table's Min-SaO2/Max-SaO2).
  EXPECT_GT(SaturatedEvents(info), 110) << "imported events without their SaO2";
  std::string ahi = FieldText(resp, kAhiField), ari = FieldText(resp, kArIField);
  // 122 apnoeas and hypopnoeas and 102 arousals in 454.5 min of sleep.
  EXPECT_NEAR(std::atof(ahi.c_str()), 16.1, 0.05) << ahi;
  EXPECT_NEAR(std::atof(ari.c_str()), 13.5, 0.05) << ari;
  Picture(w, "screenshots/airscan-viewer-imported-JP.png");
  EXPECT_TRUE(WriteWindowPicture(GetDlgItem(resp, 1102), TestFolder() + "\\screenshots\\airscan-chpanel-viewer-JP.png", false));
  ViewCloseRecord(w, rec);
  testing::Pump(200);
  DestroyWindow(w);
  testing::Pump(200);
  BRKITTestFixClock(0);

  // Opened again, in English, by a technician who gives the analysis area half the window
  // (the viewer's splitter at 50 %): the stored (imported) results are read and their indices
  // shown.
  w = Open(0, 50);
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
  EXPECT_EQ(LegMovements(info), (std::array<int, 3>{35, 37, 13})) << "the stored leg sides were read";
  EXPECT_EQ(FieldText(resp, kAhiField), ahi) << "the stored indices are shown before any run";
  EXPECT_EQ(FieldText(resp, kArIField), ari);
  // The stored traces bound again to the recording's channels as the run bound them: the
  // effort trace to the chest and abdomen, the HR trace to the ECG.
  EXPECT_EQ(TraceBindings(info), freshBindings) << "the reopened night's traces are not the run's";
  EXPECT_GT(SaturatedEvents(info), 110) << "the stored events keep their SaO2";
  {
    // The report's oxygenation figures from the stored trends, their channels bound again from
    // the recording: the oximeter's baseline in the mid 90s, as the report test's night shows.
    HWND hypno = FindClass(w, "NVIEWHYPNOLOG");
    ASSERT_NE(hypno, nullptr);
    auto hh = reinterpret_cast<HHYPINFO>(SendMessageA(hypno, OPTM_GETHANDLE, OPTH_HYPNOGRAM, 0));
    char mean[BRKIT_ITEMTEXT_CAP] = {}, lowest[BRKIT_ITEMTEXT_CAP] = {};
    BRKITGetReportItemText(info, hh, 0, RESPITEM_SAO2MEAN, mean);
    BRKITGetReportItemText(info, hh, 0, RESPITEM_SAO2LOWEST, lowest);
    EXPECT_GT(std::atof(mean), 94.0) << mean;
    EXPECT_LT(std::atof(mean), 98.0) << mean;
    EXPECT_GT(std::atof(lowest), 85.0) << lowest;
  }
  Picture(w, "screenshots/airscan-viewer-imported-EG.png");
  for (const std::string& t : testing::NonAsciiTexts(resp)) ADD_FAILURE() << "Japanese text in English: " << t;
  EXPECT_TRUE(WriteWindowPicture(GetDlgItem(resp, 1102), TestFolder() + "\\screenshots\\airscan-chpanel-viewer-EG.png", false));
  // The trends stored with the results come back with them, in the trend window.
  TrendPicture(w, resp, "screenshots/airscan-trend-EG.png", folder_.Cond("RESPLOG.INI"));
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
  TrendPicture(w, resp, "screenshots/airscan-trend-JP.png", folder_.Cond("RESPLOG.INI"));
  ViewCloseRecord(w, rec);
  DestroyWindow(w);
  testing::Pump(100);
}

// A key as the user presses it: posted to the window with the focus and taken through the
// viewer's own loop, with Shift held or not.
void PressKey(WPARAM key, bool shift = false) { testing::PressKeyAsViewer(key, shift, 150); }

// The focus is on the control or inside it (the edit of a drop-down combo box).
bool FocusOn(HWND control) {
  HWND f = GetFocus();
  return f && (f == control || GetParent(f) == control);
}

TEST_F(Respiration, TabMovesThroughTheChannelPanelAndTheDebugWindow) {
  if (GetFileAttributesA(DemoNight().c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no demo night";
  const std::string night = folder_.Path() + "\\NIGHT1.DAT";
  ASSERT_TRUE(CopyFileA(DemoNight().c_str(), night.c_str(), FALSE));
  HWND w = Open(0);
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Rec(w);
  ASSERT_EQ(ViewOpenRecord(w, rec, night.c_str()), 1);
  testing::PumpAsViewer(1000);
  HWND resp = FindClass(w, "NVIEWRESPANALY");
  ASSERT_NE(resp, nullptr);
  HWND tab = GetDlgItem(w, OPT_B_TAB_ID + kSlot - 1);
  SendMessageA(w, WM_COMMAND, MAKEWPARAM(OPT_B_TAB_ID + kSlot - 1, BN_CLICKED), reinterpret_cast<LPARAM>(tab));
  testing::PumpAsViewer(300);
  HWND panel = GetDlgItem(resp, 1102);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(IsWindowVisible(panel));
  EXPECT_EQ(ModelessDialogOf(GetDlgItem(panel, 2301)), panel) << "the panel in the plug-in window is the dialog";
  EXPECT_EQ(ModelessDialogOf(resp), nullptr) << "the plug-in window is no dialog";
  // The channel panel in the plug-in's slot: Input Panel, LOG Select, then the channel lists.
  struct Step {
    int from;
    bool shift;
    int to;
  };
  for (const Step& s : {Step{1522, false, 1521}, Step{1521, false, 2301}, Step{2301, false, 2302},
                        Step{2302, true, 2301}, Step{2304, false, 2305}}) {
    SetActiveWindow(w);
    SetFocus(GetDlgItem(panel, s.from));
    ASSERT_TRUE(FocusOn(GetDlgItem(panel, s.from))) << s.from;
    PressKey(VK_TAB, s.shift);
    EXPECT_TRUE(FocusOn(GetDlgItem(panel, s.to))) << s.from << (s.shift ? " Shift+Tab" : " Tab");
  }
  // The viewer's page keys still page with the focus in the panel.
  const int32_t at = RECORDHUBGetInfo(rec->hub, RHINFO_POSITION, 0);
  SetFocus(GetDlgItem(panel, 2301));
  PressKey(VK_NEXT);
  EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_POSITION, 0), at + 30) << "Page Down pages the recording";
  // The debug window (Shift + "Analysis"): Close, the list kinds, the fields; Enter is Close.
  airscan_plug::PressShiftAnalysis(resp);
  testing::PumpAsViewer(200);
  HWND d = FindWindowA(nullptr, "Debug Window");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(ModelessDialogOf(GetDlgItem(d, 1546)), d);
  for (const Step& s : {Step{IDOK, false, 1543}, Step{1543, false, 1547}, Step{1547, false, 1548},
                        Step{1548, true, 1547}, Step{1550, false, 1546}, Step{1543, true, IDOK}}) {
    SetActiveWindow(d);
    SetFocus(GetDlgItem(d, s.from));
    ASSERT_TRUE(FocusOn(GetDlgItem(d, s.from))) << s.from;
    PressKey(VK_TAB, s.shift);
    EXPECT_TRUE(FocusOn(GetDlgItem(d, s.to))) << s.from << (s.shift ? " Shift+Tab" : " Tab");
  }
  SetFocus(GetDlgItem(d, 1547));
  PressKey(VK_RETURN);
  EXPECT_FALSE(IsWindow(d)) << "Enter is the debug window's Close";
  ViewCloseRecord(w, rec);
  DestroyWindow(w);
  testing::Pump(200);
}

}  // namespace
}  // namespace somnara
