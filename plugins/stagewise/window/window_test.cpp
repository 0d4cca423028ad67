// The NVIEWAUTOSTAGE window under Wine, spoken to by a host window of the test as the viewer
// speaks to it: attach, the three paths, an opening with its requests answered, the page feed,
// the automatic run paced by its timer, the buttons, Determinate, the stage-event writing and
// the teardown. Dialog answers are queued through the window-utility library.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "paneutil.h"
#include "platform/file.h"
#include "platform/winskel/dialogskel.h"
#include "plugin.h"
#include "plugins/stagewise/window/chpanel.h"
#include "plugins/stagewise/window/compograph.h"
#include "plugins/stagewise/window/detectsetup.h"
#include "plugins/stagewise/window/graphmsgs.h"
#include "plugins/stagewise/window/protocol.h"
#include "plugins/stagewise/window/rankgraph_testing.h"
#include "plugins/stagewise/window/stagerwin.h"
#include "plugins/stagewise/window/stagewindow.h"
#include "sleepchart.h"
#include "widgetry.h"

namespace {

using namespace stagewise;

constexpr int kId = OPT_B_CONTROL_ID;
constexpr UINT kFeedPage = WM_APP + 1;
constexpr UINT kEventNext = WM_APP + 2;

struct Channel { const char* label; int16_t type; };
const Channel kChannels[] = {{"C3-A2", 4}, {"C4-A1", 4}, {"O1-A2", 4}, {"O2-A1", 4},
                             {"LOC-A2", 5}, {"ROC-A1", 5}, {"Chin", 6}, {"Resp", 9}};
constexpr int kChannelCount = 8;

// The host: the viewer's answers, its page feed, and what it heard.
struct Host {
  HWND window = nullptr, stager = nullptr;
  HHYPINFO hyp = nullptr;
  int32_t rate = 100, seconds = 28800, pageTime = 30;
  int32_t page = 0;        // the page shown
  int32_t lastPage = 0;    // the last page the feed can show
  std::vector<int> requests;
  std::string status;
  int trendRefreshes = 0;
  std::vector<int16_t> samples;
  bool writesEvents = false;  // a viewer that writes the stage events it is asked for
  std::vector<std::pair<int32_t, int32_t>> events;  // (event code, position) of each request
} g;

// Each channel a sine of its own with a little noise; the occipital ones (O1, O2) a 10 Hz alpha.
void FeedPage(int32_t page) {
  const int32_t n = g.pageTime * g.rate;
  g.samples.resize(size_t(n));
  for (int c = 0; c < kChannelCount; ++c) {
    const double hz = c == 2 || c == 3 ? 10 : c + 2;
    for (int32_t i = 0; i < n; ++i) {
      const double t = double(page * n + i) / g.rate;
      g.samples[size_t(i)] = int16_t(200 * std::sin(2 * 3.14159265 * hz * t) + 40 * std::sin(0.7 * i + c));
    }
    SendMessageA(g.stager, OPTM_SETVALUE, OPTI_PAGETIME, g.pageTime);
    SendMessageA(g.stager, OPTM_PAGEWAVE, MAKEWPARAM(c, g.rate), reinterpret_cast<LPARAM>(g.samples.data()));
  }
  SendMessageA(g.stager, OPTM_PAGEDONE, 0, page * n);
  SendMessageA(g.stager, OPTM_SETPOSITION, 0, page * g.pageTime);
}

void ChannelTable(HWND s) {
  SendMessageA(s, OPTM_SETVALUE, OPTI_CHANNELS, kChannelCount);
  SendMessageA(s, OPTM_SETVALUE, OPTI_PAGETIME, g.pageTime);
  SendMessageA(s, OPTM_SETVALUE, OPTI_EPOCHTIME, 30);
  for (int c = 0; c < kChannelCount; ++c) {
    auto item = [&](int i, int32_t v) { SendMessageA(s, OPTM_SETVALUE, MAKEWPARAM(i, c), v); };
    item(OPTI_CHSHOW, 1);
    item(OPTI_CHTYPE, kChannels[c].type);
    item(OPTI_CHRATE, g.rate);
    item(OPTI_CHCALEU, 100);
    item(OPTI_CHCALVU, 1000);
    item(OPTI_CHSENS, 50);
    SendMessageA(s, OPTM_SETTEXT, MAKEWPARAM(OPTT_CHLABEL, c), reinterpret_cast<LPARAM>(kChannels[c].label));
    SendMessageA(s, OPTM_SETTEXT, MAKEWPARAM(OPTT_CHUNIT, c), reinterpret_cast<LPARAM>("uV"));
  }
  SendMessageA(s, OPTM_SETVALUE, OPTI_CHTABLEEND, 0);
}

void Answer(HWND s, int code) {
  switch (code) {
    case OPTN_WANTVALUE(OPTI_SAMPLERATE): SendMessageA(s, OPTM_SETVALUE, OPTI_SAMPLERATE, g.rate); break;
    case OPTN_WANTVALUE(OPTI_TOTALPOINTS): SendMessageA(s, OPTM_SETVALUE, OPTI_TOTALPOINTS, g.seconds * g.rate); break;
    case OPTN_WANTVALUE(OPTI_MARKCHANNELS): SendMessageA(s, OPTM_SETVALUE, OPTI_MARKCHANNELS, 0); break;
    case OPTN_WANTVALUE(OPTI_CHANNELS): SendMessageA(s, OPTM_SETVALUE, OPTI_CHANNELS, kChannelCount); break;
    case OPTN_TIMESET: SendMessageA(s, OPTM_GETVALUE, OPTI_EPOCHOFFSET, 0); break;
    case OPTN_WANTCHANNELS: ChannelTable(s); break;
    case OPTN_WANTHANDLE1:
      if (g.hyp) SendMessageA(s, OPTM_SETHANDLE, OPTH_HYPNOGRAM, reinterpret_cast<LPARAM>(g.hyp));
      break;
    case OPTN_STATUSTEXT:
    case OPTN_STATUSERROR: {
      char text[OPT_STATUSTEXT_SIZE] = {};
      SendMessageA(s, OPTM_GETSTATUSTEXT, 0, reinterpret_cast<LPARAM>(text));
      g.status = text;
      break;
    }
    case OPTN_RUNPAGES: g.page = 0, PostMessageA(g.window, kFeedPage, 0, 0); break;
    case OPTN_REFRESHPAGE: PostMessageA(g.window, kFeedPage, 0, 0); break;
    case kStageEventRequest:
      if (!g.writesEvents) break;
      g.events.emplace_back(int32_t(SendMessageA(s, OPTM_GETEVENTREQ, 0, 0)), int32_t(SendMessageA(s, OPTM_GETEVENTREQ, 1, 0)));
      PostMessageA(g.window, kEventNext, 0, 0);
      break;
    case OPTN_NEXTPAGE:
      if (g.page >= g.lastPage) SendMessageA(s, OPTM_RUNENDED, 2, 0);
      else ++g.page, PostMessageA(g.window, kFeedPage, 0, 0);
      break;
  }
}

LRESULT CALLBACK HostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == kId) {
    g.requests.push_back(HIWORD(wp));
    Answer(reinterpret_cast<HWND>(lp), HIWORD(wp));
    return 0;
  }
  if (msg == kFeedPage) return FeedPage(g.page), 0;
  if (msg == kEventNext) return SendMessageA(g.stager, OPTM_GETEVENTREQ, 10, 0), 0;
  return DefWindowProcA(w, msg, wp, lp);
}

// The trend window of the test: it counts the refreshes the stager sends it.
LRESULT CALLBACK TrendProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kTrendRefresh) return ++g.trendRefreshes, 0;
  return DefWindowProcA(w, msg, wp, lp);
}

// The stager's own trend window, subclassed: it counts the refreshes and passes them on.
WNDPROC g_trendProc = nullptr;
LRESULT CALLBACK CountingTrendProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kTrendRefresh) ++g.trendRefreshes;
  return CallWindowProcA(g_trendProc, w, msg, wp, lp);
}

int Count(int code) { return int(std::count(g.requests.begin(), g.requests.end(), code)); }

void Pump(int ms) {
  const DWORD end = GetTickCount() + DWORD(ms);
  do {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    Sleep(5);
  } while (int(end - GetTickCount()) > 0);
}
// Pumps until cond holds, for at most ms.
template <class F>
bool PumpUntil(F cond, int ms) {
  const DWORD end = GetTickCount() + DWORD(ms);
  while (!cond()) {
    if (int(end - GetTickCount()) <= 0) return false;
    Pump(20);
  }
  return true;
}

// The pictures' folder beside the test program: the file dialogs move the current folder.
std::string Shots() {
  char exe[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  std::string folder = exe;
  folder.resize(folder.rfind('\\') + 1);
  return folder + "screenshots\\";
}

AUTOSTAGEINFO& Info(HWND s) { return *plugbase::PlugRecordAs<StagerRecordBase>(s)->info; }

class StagerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    lib_ = LoadLibraryA("STAGEWISE.dll");
    ASSERT_NE(lib_, nullptr);
    LoadLibraryA("WIDGETRY.dll");
    char temp[MAX_PATH], exe[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    folder_ = std::string(temp) + "stagerwin-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder_.c_str(), nullptr);
    CreateDirectoryA((folder_ + "DEFAULT").c_str(), nullptr);
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    program_ = exe;
    program_.resize(program_.rfind('\\'));
    for (const char* f : {"STAGEWISE.INI", "NHYPAUTO.INF"})
      CopyFileA((program_ + "\\COND\\DEFAULT\\" + f).c_str(), (folder_ + "DEFAULT\\" + f).c_str(), FALSE);
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "STAGERTESTHOST";
    RegisterClassA(&wc);
    wc.lpfnWndProc = TrendProc;
    wc.style = CS_GLOBALCLASS;
    wc.lpszClassName = "NAUTOTRENDGRAPH";
    RegisterClassA(&wc);
    g = Host{};
    g.window = CreateWindowExA(0, "STAGERTESTHOST", "", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, nullptr, nullptr,
                               wc.hInstance, nullptr);
    g.hyp = NSLEEPCHARTCreateInfo(nullptr, (program_ + "\\COND\\DEFAULT\\NHYPVIEW.INF").c_str());
    ASSERT_NE(g.hyp, nullptr);
    NSLEEPCHARTSetInfo(g.hyp, HYPINFO_EPOCHTIME, 0, 30);
    ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(g.hyp, 961), 1);
    NSLEEPCHARTSetInfo(g.hyp, HYPINFO_DATASTATE, 0, HYPDATA_NEW);  // as a new score of the scoring plug-in
    PaneUtilQueueDialogAnswer(-1);
    recording_ = folder_ + "NIGHT1.DAT";
  }
  void TearDown() override {
    if (g.stager) DestroyWindow(g.stager);
    if (g.window) DestroyWindow(g.window);
    if (g.hyp) NSLEEPCHARTDeleteInfo(g.hyp);
    g = Host{};
    UnregisterClassA("STAGERTESTHOST", GetModuleHandleA(nullptr));
    UnregisterClassA("NAUTOTRENDGRAPH", GetModuleHandleA(nullptr));
    for (const char* f : {"NIGHT1.HYP", "STAGEWISE.INI", "NHYPAUTO.INF", "HYPNOLOG.INI", "DEFAULT\\STAGEWISE.INI",
                          "DEFAULT\\NHYPAUTO.INF"})
      DeleteFileA((folder_ + f).c_str());
    RemoveDirectoryA((folder_ + "DEFAULT").c_str());
    RemoveDirectoryA(folder_.c_str());
    if (lib_) FreeLibrary(lib_);
  }
  HWND Start(int language = 1) {
    HWND s = CreateWindowExA(0, "NVIEWAUTOSTAGE", "", WS_CHILD | WS_VISIBLE, 0, 0, 800, 600, g.window,
                             reinterpret_cast<HMENU>(kId), GetModuleHandleA(nullptr), nullptr);
    g.stager = s;
    SendMessageA(s, OPTM_ATTACH, reinterpret_cast<WPARAM>(g.window), kId);
    SendMessageA(s, OPTM_SETVALUE, OPTI_LANGUAGE, language);
    Pump(30);
    SendMessageA(s, OPTM_SETPATH, 2, reinterpret_cast<LPARAM>(program_.c_str()));
    SendMessageA(s, OPTM_SETPATH, 1, reinterpret_cast<LPARAM>("SOMNARA.INI"));
    SendMessageA(s, OPTM_SETPATH, 0, reinterpret_cast<LPARAM>(folder_.c_str()));
    Pump(50);
    return s;
  }
  void Open(HWND s) {
    g.requests.clear();
    SendMessageA(s, OPTM_OPENRECORD, 962, reinterpret_cast<LPARAM>(recording_.c_str()));
    Pump(50);
  }
  bool Enabled(HWND s, int id) { return IsWindowEnabled(GetDlgItem(s, id)) != 0; }
  bool Pressed(HWND s, int id) { return SendMessageA(GetDlgItem(s, id), BM_GETCHECK, 0, 0) != 0; }
  HMODULE lib_ = nullptr;
  std::string folder_, program_, recording_;
};

TEST_F(StagerWindow, AttachPathsAndTheRequestsOfAnOpening) {
  HWND s = Start();
  ASSERT_TRUE(IsWindow(s));
  EXPECT_EQ(Count(OPTN_ATTACHED), 1);
  EXPECT_EQ(Count(OPTN_WANTHANDLE1), 1);
  EXPECT_EQ(Count(OPTN_WANTMONITOR), 1);
  EXPECT_TRUE(GetFileAttributesA((folder_ + "STAGEWISE.INI").c_str()) != INVALID_FILE_ATTRIBUTES)
      << "restored from DEFAULT";
  for (int id : kButtonIds) EXPECT_NE(GetDlgItem(s, id), nullptr) << id;
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(s, kMeasureId)));
  for (int id : kButtonIds) EXPECT_FALSE(Enabled(s, id)) << "no recording: " << id;

  Info(s).AutoEMGFilterSw = 0;
  Info(s).AutoNotchSw = 0;
  Open(s);
  // The opening's requests in order (each answered before the next), then nothing else sent.
  const std::vector<int> want = {211, 215, 161, 210, 206, 151, 160, 10};
  std::vector<int> got;
  for (int c : g.requests)
    if (std::find(want.begin(), want.end(), c) != want.end()) got.push_back(c);
  EXPECT_EQ(got, want);
  EXPECT_EQ(Info(s).epochCount, 960);
  EXPECT_STREQ(Info(s).hypPath, (folder_ + "NIGHT1.HYP").c_str());
  EXPECT_EQ(SendMessageA(s, OPTM_GETVALUE, OPTI_EPOCHOFFSET, 0), 0);
  EXPECT_EQ(SendMessageA(s, OPTM_SAVERESULT, 0, 0), 0) << "nothing of its own failed to save";
  // Idle with a writable hypnogram and no pre-score: every button but Determinate.
  for (int id : kButtonIds)
    if (id != kMeasureId) {
      EXPECT_EQ(Enabled(s, id), id != kDeterminateId) << id;
    }

  // Buffers only for bound channels: Resp (7) is read by no slot.
  FeedPage(0);
  EXPECT_FALSE(Info(s).channel[0].Page.empty());
  EXPECT_EQ(Info(s).channel[0].PageSamples, 3000);
  EXPECT_TRUE(Info(s).channel[7].Page.empty());
  SendMessageA(s, OPTM_PAGEWAVE, MAKEWPARAM(96, 100), reinterpret_cast<LPARAM>(g.samples.data()));
  SendMessageA(s, OPTM_PAGEWAVE, MAKEWPARAM(0, 100), 0);

  // Outside a run a page of the epoch's length is analysed, at its own position; a 20-s page
  // is not.
  FeedPage(10);
  EXPECT_EQ(Info(s).pageEvents.PagePosition, 300);
  g.pageTime = 20;
  SendMessageA(s, OPTM_SETVALUE, OPTI_PAGETIME, 20);
  FeedPage(30);
  EXPECT_EQ(Info(s).pageEvents.PagePosition, 300) << "a 20-s page analyses nothing";
  g.pageTime = 30;

  SendMessageA(s, OPTM_CLOSERECORD, 0, 0);
  EXPECT_GE(Count(OPTN_PAGEDATAOFF), 1);
  EXPECT_TRUE(Info(s).channel[0].Page.empty());
  for (int id : kButtonIds) EXPECT_FALSE(Enabled(s, id)) << id;
}

TEST_F(StagerWindow, StartDialogFirstCurrentAndCancel) {
  HWND s = Start();
  Open(s);
  SendMessageA(s, OPTM_SETHANDLE, OPTH_HYPNOGRAM, reinterpret_cast<LPARAM>(g.hyp));
  SendMessageA(s, OPTM_SETPOSITION, 0, 900);
  g.lastPage = 5;

  PaneUtilQueueDialogAnswer(kStartCancel);
  g.requests.clear();
  SendMessageA(s, WM_COMMAND, kAnalysisId, 0);
  EXPECT_EQ(Info(s).runState, 0);
  EXPECT_EQ(Count(OPTN_RUNPAGES) + Count(OPTN_REFRESHPAGE), 0);

  // From the current epoch: the page is fed again and the run's first epoch is 900 / 30.
  PaneUtilQueueDialogAnswer(kStartCurrent);
  g.page = 30;
  g.lastPage = 33;
  SendMessageA(s, WM_COMMAND, kAnalysisId, 0);
  EXPECT_EQ(Info(s).runState, 1);
  EXPECT_EQ(Info(s).runStartEpoch, 30);
  Pump(10);  // the posted request
  EXPECT_EQ(Count(OPTN_REFRESHPAGE), 1);
  EXPECT_EQ(Count(OPTN_RUNPAGES), 0);
  EXPECT_EQ(NSLEEPCHARTGetInfo(g.hyp, HYPINFO_EPOCHCOUNT, 0) >= 0, true);
  EXPECT_EQ(NSLEEPCHARTGetInfo(g.hyp, HYPINFO_TEMPSCORE, 0), 1);
  // During the run only Analysis (pressed) and Trend.
  for (int id : kButtonIds)
    if (id != kMeasureId) {
      EXPECT_EQ(Enabled(s, id), id == kAnalysisId || id == kTrendId) << id;
    }
  EXPECT_TRUE(Pressed(s, kAnalysisId));
  ASSERT_TRUE(PumpUntil([&] { return Info(s).runState == 0; }, 10000));
  EXPECT_EQ(Info(s).epochNext, 34) << "epochs 30-33 stored";
  EXPECT_FALSE(Pressed(s, kAnalysisId));
  EXPECT_TRUE(Enabled(s, kDeterminateId)) << "judged: the pre-score waits";
  EXPECT_FALSE(g.status.empty());

  // From the first epoch: the viewer is asked for the first page.
  PaneUtilQueueDialogAnswer(kStartFirst);
  g.requests.clear();
  g.lastPage = 2;
  SendMessageA(s, WM_COMMAND, kAnalysisId, 0);
  Pump(10);
  EXPECT_EQ(Count(OPTN_RUNPAGES), 1);
  EXPECT_EQ(Info(s).runStartEpoch, 0);
  ASSERT_TRUE(PumpUntil([&] { return Info(s).runState == 0; }, 10000));
  EXPECT_EQ(Info(s).epochNext, 3);
}

TEST_F(StagerWindow, PageNotEpochWarnsAndAStopJudgesSoFar) {
  HWND s = Start();
  Open(s);
  SendMessageA(s, OPTM_SETHANDLE, OPTH_HYPNOGRAM, reinterpret_cast<LPARAM>(g.hyp));
  SendMessageA(s, OPTM_SETVALUE, OPTI_PAGETIME, 20);
  PaneUtilQueueDialogAnswer(IDOK);
  SendMessageA(s, WM_COMMAND, kAnalysisId, 0);
  EXPECT_EQ(Info(s).runState, 0);
  EXPECT_EQ(PaneUtilQueueDialogAnswer(IDOK), 1) << "the warning took the first answer";
  PaneUtilQueueDialogAnswer(-1);
  SendMessageA(s, OPTM_SETVALUE, OPTI_PAGETIME, 30);

  PaneUtilQueueDialogAnswer(kStartFirst);
  g.lastPage = 960;
  SendMessageA(s, WM_COMMAND, kAnalysisId, 0);
  ASSERT_TRUE(PumpUntil([&] { return Info(s).epochNext >= 6; }, 10000));
  SendMessageA(s, WM_COMMAND, kAnalysisId, 0);  // stop
  EXPECT_EQ(Info(s).runState, 0);
  const int32_t stored = Info(s).epochNext;
  EXPECT_GE(stored, 6);
  Pump(200);
  EXPECT_EQ(Info(s).epochNext, stored) << "no page analysed after the stop";
  // The judged epochs are pre-stages of the hypnogram; the rest stay empty.
  int judged = 0;
  for (int e = 0; e < stored; ++e) judged += (NSLEEPCHARTGetCmpStageInfo(g.hyp, e) >> 16) != 0;
  EXPECT_EQ(judged, stored);
  EXPECT_EQ(NSLEEPCHARTGetCmpStageInfo(g.hyp, stored + 5) >> 16, 0);
}

TEST_F(StagerWindow, TrendRefreshEveryTenStoresAndATenEpochMeasurementEndsItself) {
  HWND s = Start();
  Open(s);
  SendMessageA(s, OPTM_SETHANDLE, OPTH_HYPNOGRAM, reinterpret_cast<LPARAM>(g.hyp));
  SendMessageA(s, WM_COMMAND, kTrendId, 0);
  ASSERT_NE(Info(s).trendWindow, nullptr);
  g_trendProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(Info(s).trendWindow, GWLP_WNDPROC,
                                                            reinterpret_cast<LONG_PTR>(CountingTrendProc)));
  EXPECT_TRUE(Pressed(s, kTrendId));
  PaneUtilQueueDialogAnswer(kStartFirst);
  g.lastPage = 24;
  SendMessageA(s, WM_COMMAND, kAnalysisId, 0);
  ASSERT_TRUE(PumpUntil([&] { return Info(s).runState == 0; }, 15000));
  EXPECT_EQ(Info(s).epochNext, 25);
  EXPECT_EQ(g.trendRefreshes, 3) << "after stores 10 and 20, and by the judgement";
  SendMessageA(s, WM_COMMAND, kTrendId, 0);
  EXPECT_EQ(Info(s).trendWindow, nullptr);

  // The easy setting's measurement of 10 epochs, from the current page: no dialog.
  Info(s).easyMeasuring = 1;
  Info(s).AutoSetupEpoch = 10;
  SendMessageA(s, OPTM_SETPOSITION, 0, 0);
  g.page = 0;
  g.lastPage = 960;
  g.requests.clear();
  SendMessageA(s, WM_COMMAND, kAnalysisId, 0);
  EXPECT_EQ(PaneUtilQueueDialogAnswer(-1), 0) << "no dialog was shown";
  ASSERT_TRUE(PumpUntil([&] { return Info(s).runState == 0; }, 10000));
  EXPECT_EQ(Info(s).easyMeasuring, 0);
  EXPECT_EQ(Info(s).epochsMeasured, 10);
  EXPECT_EQ(Count(OPTN_NEXTPAGE), 9);
}

TEST_F(StagerWindow, DeterminateSleepPeriodAndTheFailedSave) {
  HWND s = Start();
  Open(s);
  SendMessageA(s, OPTM_SETHANDLE, OPTH_HYPNOGRAM, reinterpret_cast<LPARAM>(g.hyp));
  auto judged = [&] {
    NSLEEPCHARTSetInfo(g.hyp, HYPINFO_TEMPSCORE, 0, 1);
    for (int e = 0; e < 960; ++e) NSLEEPCHARTSetPreStageInfo(g.hyp, e, e < 40 ? HYPSTAGE_WAKE : HYPSTAGE_S2, 0, 0);
    Info(s).preScore = 1;
    SendMessageA(s, OPTM_REFRESH, 0, 0);
  };
  // Onset 0 and offset 1: the period set again, to the last sleep epoch (the night's end here).
  judged();
  EXPECT_TRUE(Enabled(s, kDeterminateId));
  NSLEEPCHARTSetStageReport(g.hyp, HYPREPORT_SLEEPOFFSET, 0, 1);
  NSLEEPCHARTSetStageReport(g.hyp, HYPREPORT_SLEEPONSET, 0, 0);
  PaneUtilQueueDialogAnswer(IDOK);
  g.requests.clear();
  SendMessageA(s, WM_COMMAND, kDeterminateId, 0);
  EXPECT_EQ(NSLEEPCHARTGetStageReport(g.hyp, 1, HYPREPORT_SLEEPONSET), 0);
  EXPECT_EQ(NSLEEPCHARTGetStageReport(g.hyp, 0, HYPREPORT_SLEEPOFFSET), 960);
  EXPECT_EQ(Info(s).preScore, 0);
  EXPECT_EQ(NSLEEPCHARTGetInfo(g.hyp, HYPINFO_TEMPSCORE, 0), 0);
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(g.hyp, 50) & 0xFFFF, HYPSTAGE_S2);
  EXPECT_NE(GetFileAttributesA((folder_ + "NIGHT1.HYP").c_str()), INVALID_FILE_ATTRIBUTES);
  Pump(50);
  for (int code : {OPTN_REFRESHPAGE, OPTN_HYPNOCHANGED, OPTN_INFOCHANGED}) EXPECT_EQ(Count(code), 1) << code;
  EXPECT_FALSE(Enabled(s, kDeterminateId));

  // Onset 50 and offset 900 are kept.
  judged();
  NSLEEPCHARTSetStageReport(g.hyp, HYPREPORT_SLEEPOFFSET, 0, 900);
  NSLEEPCHARTSetStageReport(g.hyp, HYPREPORT_SLEEPONSET, 0, 50);
  PaneUtilQueueDialogAnswer(IDOK);
  SendMessageA(s, WM_COMMAND, kDeterminateId, 0);
  EXPECT_EQ(NSLEEPCHARTGetStageReport(g.hyp, 1, HYPREPORT_SLEEPONSET), 50);
  EXPECT_EQ(NSLEEPCHARTGetStageReport(g.hyp, 0, HYPREPORT_SLEEPOFFSET), 900);

  // A save into a folder that is not there fails: the stages stay, the status says so.
  judged();
  std::snprintf(Info(s).hypPath, kPathSize, "%s", (folder_ + "NOFOLDER\\NIGHT1.HYP").c_str());
  g.status.clear();
  PaneUtilQueueDialogAnswer(IDOK);
  SendMessageA(s, WM_COMMAND, kDeterminateId, 0);
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(g.hyp, 50) & 0xFFFF, HYPSTAGE_S2);
  EXPECT_EQ(Count(OPTN_STATUSERROR), 1);
  EXPECT_FALSE(g.status.empty());

  // Clear: the pre-stages go.
  judged();
  PaneUtilQueueDialogAnswer(7);  // the third button, "Clear"
  SendMessageA(s, WM_COMMAND, kDeterminateId, 0);
  EXPECT_EQ(Info(s).preScore, 0);
  EXPECT_EQ(NSLEEPCHARTGetCmpStageInfo(g.hyp, 50) >> 16, 0);
}

TEST_F(StagerWindow, StageEventCodesAndAViewerThatNeverAsksForTheNext) {
  HWND s = Start();
  Open(s);
  SendMessageA(s, OPTM_SETHANDLE, OPTH_HYPNOGRAM, reinterpret_cast<LPARAM>(g.hyp));
  NSLEEPCHARTSetStageInfo(g.hyp, 0, 4, 0, 0);  // stage 4
  NSLEEPCHARTSetStageInfo(g.hyp, 1, 0, 0, 0);
  AUTOSTAGEINFO& info = Info(s);
  info.eventEpochs = 2, info.eventEpoch = 0, info.eventMode = 2;
  SendMessageA(s, OPTM_REFRESH, 0, 0);  // as the channel panel does when it starts the writing
  g.requests.clear();
  SetTimer(s, kEventTimer, 10, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Count(kStageEventRequest) == 1; }, 2000));
  EXPECT_EQ(SendMessageA(s, OPTM_GETEVENTREQ, 0, 0), 4365);
  EXPECT_EQ(SendMessageA(s, OPTM_GETEVENTREQ, 1, 0), 0);
  for (int id : kButtonIds) EXPECT_FALSE(Enabled(s, id)) << "writing: " << id;
  SendMessageA(s, OPTM_GETEVENTREQ, 10, 0);
  ASSERT_TRUE(PumpUntil([&] { return Count(kStageEventRequest) == 2; }, 2000));
  EXPECT_EQ(SendMessageA(s, OPTM_GETEVENTREQ, 0, 0), 0);
  EXPECT_EQ(SendMessageA(s, OPTM_GETEVENTREQ, 1, 0), 3000);
  SendMessageA(s, OPTM_GETEVENTREQ, 10, 0);
  EXPECT_EQ(info.eventMode, 0);
  EXPECT_TRUE(Enabled(s, kAnalysisId));

  // This viewer never asks for the next epoch: after 2 s the writing ends with an error.
  info.eventEpochs = 5, info.eventEpoch = 0, info.eventMode = 2;
  SendMessageA(s, OPTM_REFRESH, 0, 0);
  g.requests.clear();
  SetTimer(s, kEventTimer, 10, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return info.eventMode == 0; }, 4000));
  EXPECT_EQ(Count(kStageEventRequest), 1);
  EXPECT_EQ(Count(OPTN_STATUSERROR), 1);
  EXPECT_TRUE(Enabled(s, kAnalysisId));
}

TEST_F(StagerWindow, ClosingDuringARunEndsItWithoutAJudgement) {
  HWND s = Start();
  Open(s);
  SendMessageA(s, OPTM_SETHANDLE, OPTH_HYPNOGRAM, reinterpret_cast<LPARAM>(g.hyp));
  PaneUtilQueueDialogAnswer(kStartFirst);
  g.lastPage = 960;
  SendMessageA(s, WM_COMMAND, kAnalysisId, 0);
  ASSERT_TRUE(PumpUntil([&] { return Info(s).epochNext >= 3; }, 10000));
  g.requests.clear();
  SendMessageA(s, OPTM_CLOSERECORD, 0, 0);
  EXPECT_EQ(Info(s).runState, 0);
  EXPECT_EQ(Info(s).preScore, 0);
  Pump(200);
  EXPECT_EQ(Count(OPTN_NEXTPAGE), 0) << "the run's timer went with the recording";
  EXPECT_EQ(Count(OPTN_INFOCHANGED), 0) << "no judgement";
}

}  // namespace

// The numbered dialogs as the window-utility library shows them, Japanese and English: their
// buttons answer 1, 2 and 7, an English one holds ASCII only. Pictures of each.
INT_PTR CALLBACK Plain(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

TEST_F(StagerWindow, NumberedDialogsInBothLanguages) {
  struct Dialog { int id; const char* name; std::vector<int> buttons; };
  const Dialog dialogs[] = {{102, "prescore-report", {1, 2, 7}},
                            {103, "page-not-epoch", {1}},
                            {104, "determinate", {1, 2, 7}},
                            {508, "run-start", {1, 2, 7}}};
  for (const Dialog& d : dialogs) {
    for (int english = 0; english < 2; ++english) {
      const int id = d.id + (english ? 20 : 0);
      HWND dlg = CreateDialogParamA(lib_, MAKEINTRESOURCEA(id), nullptr, Plain, 0);
      ASSERT_NE(dlg, nullptr) << id;
      for (int b : d.buttons) EXPECT_NE(GetDlgItem(dlg, b), nullptr) << id << " button " << b;
      if (english) {
        std::vector<HWND> all{dlg};
        for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) all.push_back(c);
        for (HWND c : all) {
          char text[256] = {};
          GetWindowTextA(c, text, sizeof text);
          for (const char* p = text; *p; ++p) EXPECT_LT(static_cast<unsigned char>(*p), 0x80) << id << ": " << text;
        }
      }
      ShowWindow(dlg, SW_SHOWNORMAL);
      UpdateWindow(dlg);
      const std::string picture = std::string(Shots() + "stagewise-dialog-") + std::to_string(d.id) + "-" + d.name +
                                  (english ? "-EG.png" : "-JP.png");
      EXPECT_TRUE(CaptureWindowTree(dlg, picture)) << picture;
      DestroyWindow(dlg);
    }
  }
  // The status strings exist in both languages.
  char text[256];
  for (int id : {1, 5, 8, 9, 11, 12, 13}) {
    EXPECT_GT(LoadStringA(lib_, id, text, sizeof text), 0) << id;
    EXPECT_GT(LoadStringA(lib_, id + 100, text, sizeof text), 0) << id;
    for (const char* p = text; *p; ++p) EXPECT_LT(static_cast<unsigned char>(*p), 0x80) << id << ": " << text;
  }
}

// The item tables through the window's own messages, as the viewer sends them.
TEST_F(StagerWindow, ItemsAndTextsThroughTheWindow) {
  HWND s = Start();
  SendMessageA(s, OPTM_SETVALUE, OPTI_CHANNELS, 120);
  EXPECT_EQ(Info(s).channelCount, 96);
  SendMessageA(s, OPTM_SETVALUE, OPTI_CHANNELS, static_cast<LPARAM>(-1));
  EXPECT_EQ(Info(s).channelCount, 96);
  SendMessageA(s, OPTM_SETVALUE, OPTI_VIEWSPAN, 28800);
  EXPECT_EQ(SendMessageA(s, OPTM_GETVALUE, OPTI_VIEWSPAN, 0), 28800);
  SendMessageA(s, OPTM_SETVALUE, OPTI_VIEWSPAN, 100);
  EXPECT_EQ(SendMessageA(s, OPTM_GETVALUE, OPTI_VIEWSPAN, 0), 60);
  SendMessageA(s, OPTM_SETVALUE, OPTI_SAMPLERATE, 0);
  SendMessageA(s, OPTM_SETVALUE, OPTI_EPOCHOFFSET, 30);
  EXPECT_EQ(SendMessageA(s, OPTM_GETVALUE, OPTI_EPOCHOFFSET, 0), 0);
  EXPECT_EQ(SendMessageA(s, OPTM_GETPOSITION, 0, 0), -1) << "no rate: no position";
  SendMessageA(s, OPTM_SETTEXT, MAKEWPARAM(OPTT_PATIENT, 12), reinterpret_cast<LPARAM>("twelve"));
  SendMessageA(s, OPTM_SETTEXT, MAKEWPARAM(OPTT_PATIENT, 310), reinterpret_cast<LPARAM>("last"));
  for (const char* t : Info(s).patientText) EXPECT_STRNE(t, "twelve");
  EXPECT_STREQ(Info(s).patientText[kPatientTexts - 1], "last");
  // A patient text asked back comes from the lent hypnogram, inside the host's buffer.
  NSLEEPCHARTSetPatientText(g.hyp, 11, "DEMO-0001");
  char text[OPT_GETTEXT_SIZE];
  EXPECT_EQ(SendMessageA(s, OPTM_GETTEXT, MAKEWPARAM(OPTT_PATIENT, 11), reinterpret_cast<LPARAM>(text)), 9);
  EXPECT_STREQ(text, "DEMO-0001");
  EXPECT_EQ(SendMessageA(s, OPTM_GETTEXT, MAKEWPARAM(OPTT_PATIENT, 11), 0), 0);
  // The data kind of electrode data, with a recording open: the warning as an error.
  Open(s);
  g.requests.clear();
  SendMessageA(s, OPTM_SETVALUE, OPTI_DATAKIND, 2);
  EXPECT_EQ(Count(OPTN_STATUSERROR), 1);
  EXPECT_FALSE(g.status.empty());
  // The montage changed: the table again, and the page again for the slots' channels.
  g.requests.clear();
  SendMessageA(s, OPTM_REQUEST, 0, kMontageChanged);
  Pump(20);
  for (int code : {kMontageChanged, OPTN_WANTVALUE(OPTI_CHANNELS), int(OPTN_WANTCHANNELS), int(OPTN_REFRESHPAGE)})
    EXPECT_EQ(Count(code), 1) << code;
}

// The report asked for while the pre-stages are shown: "確定" accepts them as Determinate does.
TEST_F(StagerWindow, ReportOnAPreScoreAcceptsItAndTellsTheViewer) {
  // The report then opens its preview when a printer is set up: cancelled as soon as it shows.
  const UINT_PTR cancel = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
    if (HWND d = FindWindowA("#32770", "Print Preview")) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  HWND s = Start();
  Open(s);
  NSLEEPCHARTSetInfo(g.hyp, HYPINFO_TEMPSCORE, 0, 1);
  for (int e = 0; e < 100; ++e) NSLEEPCHARTSetPreStageInfo(g.hyp, e, HYPSTAGE_S2, 0, 0);
  Info(s).preScore = 1;
  g.requests.clear();
  PaneUtilQueueDialogAnswer(IDOK);
  SendMessageA(s, WM_COMMAND, kReportId, 0);
  Pump(20);
  EXPECT_EQ(Info(s).preScore, 0);
  EXPECT_EQ(NSLEEPCHARTGetInfo(g.hyp, HYPINFO_TEMPSCORE, 0), 0);
  EXPECT_EQ(NSLEEPCHARTGetStageInfo(g.hyp, 50) & 0xFFFF, HYPSTAGE_S2);
  EXPECT_EQ(Count(OPTN_HYPNOCHANGED), 1);
  EXPECT_EQ(Count(OPTN_INFOCHANGED), 1);
  EXPECT_FALSE(Enabled(s, kDeterminateId));
  // Cancel leaves a pre-score as it is.
  NSLEEPCHARTSetInfo(g.hyp, HYPINFO_TEMPSCORE, 0, 1);
  Info(s).preScore = 1;
  PaneUtilQueueDialogAnswer(IDCANCEL);
  SendMessageA(s, WM_COMMAND, kReportId, 0);
  EXPECT_EQ(Info(s).preScore, 1);
  EXPECT_EQ(NSLEEPCHARTGetInfo(g.hyp, HYPINFO_TEMPSCORE, 0), 1);
  KillTimer(nullptr, cancel);
}

namespace {

std::vector<std::string> ListEntries(HWND panel, int id) {
  std::vector<std::string> out;
  const int n = int(SendDlgItemMessageA(panel, id, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[64] = {};
    SendDlgItemMessageA(panel, id, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    out.push_back(text);
  }
  return out;
}
std::string Selected(HWND panel, int id) {
  const int i = int(SendDlgItemMessageA(panel, id, CB_GETCURSEL, 0, 0));
  if (i < 0) return "(none)";
  char text[64] = {};
  SendDlgItemMessageA(panel, id, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
  return text;
}
bool Visible(HWND panel, int id) { return (GetWindowLongA(GetDlgItem(panel, id), GWL_STYLE) & WS_VISIBLE) != 0; }

}  // namespace

// The channel panel beside the plug-in window: its lists by signal type with the slots'
// channels chosen, a choice that re-analyses the epoch, and what a read-only hypnogram, a run
// and the stage-event writing leave enabled.
TEST_F(StagerWindow, ChannelPanelListsChoicesAndStates) {
  for (int english = 0; english < 2; ++english) {
    HWND s = Start(english ? 0 : 1);
    HWND panel = GetDlgItem(s, kChannelPanelId);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(GetWindowLongA(panel, GWL_STYLE) & WS_VISIBLE);
    RECT pr, sr;
    GetWindowRect(panel, &pr), GetWindowRect(s, &sr);
    EXPECT_LE(pr.right, sr.right) << "along the right edge, inside the window";
    EXPECT_GT(pr.left, sr.left + (sr.right - sr.left) / 2);
    for (int id : {2301, 2304, 2306, 1308, 1520}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(panel, id))) << "no recording: " << id;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(panel, 1400)));

    Info(s).meas.MeasWndEnable = 1;
    Open(s);
    FeedPage(0);
    EXPECT_EQ(ListEntries(panel, 2301), (std::vector<std::string>{"OFF", "C3-A2", "C4-A1", "O1-A2", "O2-A1"}));
    EXPECT_EQ(ListEntries(panel, 2304), (std::vector<std::string>{"OFF", "LOC-A2", "ROC-A1"}));
    EXPECT_EQ(ListEntries(panel, 2306), (std::vector<std::string>{"OFF", "Chin"}));
    for (int slot = 0; slot < 7; ++slot) {
      const int id = kPanelListIds[slot];
      const std::string label = Info(s).slot[slot].Label;
      const std::vector<std::string> e = ListEntries(panel, id);
      const bool listed = std::find(e.begin(), e.end(), label) != e.end();
      EXPECT_EQ(Selected(panel, id), listed ? label : std::string("(none)")) << id;
    }
    EXPECT_EQ(Selected(panel, 2306), "Chin");
    for (int id : {2301, 2309, 2306, 1308, 1520}) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(panel, id))) << id;
    EXPECT_FALSE(Visible(panel, 1310)) << "no score import without the viewer's item";
    EXPECT_FALSE(Visible(panel, 1311));
    EXPECT_FALSE(Visible(panel, 2322));
    EXPECT_TRUE(Visible(panel, 1313));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(panel, 1313))) << "no stored epochs";

    if (english) {
      for (HWND c = GetWindow(panel, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char text[256] = {};
        GetWindowTextA(c, text, sizeof text);
        for (const char* p = text; *p; ++p) EXPECT_LT(static_cast<unsigned char>(*p), 0x80) << text;
      }
    }
    ShowWindow(g.window, SW_SHOWNORMAL);
    MoveWindow(s, 0, 0, 860, 640, TRUE);
    Pump(50);
    EXPECT_TRUE(CaptureWindowTree(s, std::string(Shots() + "stagewise-channel-panel-") + (english ? "EG" : "JP") + ".png"));

    // In a slot lower than its column the panel scrolls, and its controls below the slot are
    // not drawn over the buttons under it: the rows below the panel are the same with the
    // panel shown and hidden.
    MoveWindow(s, 0, 0, 860, 262, TRUE);
    Pump(30);
    RECT pc, ps;
    GetClientRect(panel, &pc);
    GetWindowRect(panel, &ps);
    MapWindowPoints(nullptr, s, reinterpret_cast<POINT*>(&ps), 2);
    RECT export_ = {};
    GetWindowRect(GetDlgItem(panel, IDC_PANEL_EXPORT), &export_);
    MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&export_), 2);
    EXPECT_GT(export_.bottom, pc.bottom) << "Export Stage Para lies below the view";
    HWND bar = GetDlgItem(panel, 2330);
    ASSERT_NE(bar, nullptr);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(bar, SB_CTL, &si);
    EXPECT_EQ(int(si.nPage), pc.bottom);
    EXPECT_GE(si.nMax + 1, int(export_.bottom)) << "the range reaches the lowest button";
    int cx = 0, cy = 0, hx = 0, hy = 0;
    const std::vector<uint8_t> shown = PrintTreeRGB(s, &cx, &cy);
    ShowWindow(panel, SW_HIDE);
    const std::vector<uint8_t> hidden = PrintTreeRGB(s, &hx, &hy);
    ShowWindow(panel, SW_SHOWNA);
    ASSERT_EQ(cx, hx);
    ASSERT_EQ(cy, hy);
    RECT sw;
    GetWindowRect(s, &sw);
    POINT origin{0, 0};
    ClientToScreen(s, &origin);
    const int below = origin.y - sw.top + ps.bottom, left = origin.x - sw.left + ps.left;
    int differ = 0;
    for (int y = below; y < cy; ++y)
      for (int x = left; x < cx; ++x)
        for (int k = 0; k < 3; ++k) differ += shown[(size_t(y) * cx + x) * 3 + k] != hidden[(size_t(y) * cx + x) * 3 + k];
    EXPECT_EQ(differ, 0) << "the panel's controls drawn outside it";
    // The bar to the end: the lowest button comes into view.
    SendMessageA(panel, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), reinterpret_cast<LPARAM>(bar));
    GetWindowRect(GetDlgItem(panel, IDC_PANEL_EXPORT), &export_);
    MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&export_), 2);
    EXPECT_LE(export_.bottom, pc.bottom);
    EXPECT_GE(export_.top, 0);
    Pump(30);
    EXPECT_TRUE(CaptureWindowTree(s, std::string(Shots() + "stagewise-channel-panel-low-") + (english ? "EG" : "JP") + ".png"));
    SendMessageA(panel, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), reinterpret_cast<LPARAM>(bar));
    MoveWindow(s, 0, 0, 860, 640, TRUE);
    Pump(30);

    // The user picks "OFF" for the EMG: the slot takes the label, and the window asks for the
    // channels again, rebinds the slots and analyses the page again.
    const int before = Count(OPTN_WANTCHANNELS);
    SendDlgItemMessageA(panel, 2306, CB_SETCURSEL, 0, 0);
    SendMessageA(panel, WM_COMMAND, MAKEWPARAM(2306, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(panel, 2306)));
    Pump(50);
    EXPECT_STREQ(Info(s).slot[6].Label, "OFF");
    EXPECT_EQ(Info(s).slot[6].ChannelIndex, -1) << "no channel is called OFF";
    EXPECT_EQ(Count(OPTN_WANTCHANNELS), before + 1);
    SendMessageA(panel, kPanelRefresh, 0, 0);
    EXPECT_EQ(Selected(panel, 2306), "OFF");

    // Read-only: the notice, and no import; a run or the stage-event writing: only "?".
    Info(s).hypReadOnly = 1, Info(s).hostItem159 = 1, Info(s).scoreImportSw = 1;
    SendMessageA(panel, kPanelRefresh, 0, 0);
    EXPECT_TRUE(Visible(panel, 2322));
    EXPECT_TRUE(Visible(panel, 1310));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(panel, 1310)));
    Pump(30);
    EXPECT_TRUE(CaptureWindowTree(panel, std::string(Shots() + "stagewise-channel-panel-readonly-") + (english ? "EG" : "JP") + ".png"));
    Info(s).hypReadOnly = 0;
    for (int16_t busy = 0; busy < 2; ++busy) {
      Info(s).runState = busy ? 0 : 1, Info(s).eventMode = busy ? 2 : 0;
      SendMessageA(panel, kPanelRefresh, 0, 0);
      for (int id : {2301, 2302, 2303, 2309, 2304, 2305, 2306, 1308, 1520, 1310, 1313})
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(panel, id))) << busy << " " << id;
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(panel, 1400)));
    }
    Info(s).runState = 0, Info(s).eventMode = 0;
    // Data Copy shows with the viewer's item 144, and stays.
    Info(s).hostItem144 = 1;
    SendMessageA(panel, kPanelRefresh, 0, 0);
    Info(s).hostItem144 = 0;
    SendMessageA(panel, kPanelRefresh, 0, 0);
    EXPECT_TRUE(Visible(panel, 1311));
    EXPECT_FALSE(Visible(panel, 1312)) << "no event channels";
    g.requests.clear();
    SendMessageA(panel, WM_COMMAND, MAKEWPARAM(1311, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1311)));
    EXPECT_EQ(g.requests, (std::vector<int>{650, 652}));

    SendMessageA(s, OPTM_CLOSERECORD, 0, 0);
    DestroyWindow(s);
    g.stager = nullptr;
    Pump(20);
  }
}

namespace {

// Drives the modal detection setup sheet from a thread timer, as the user would click it.
struct SheetDriver {
  HWND stager = nullptr;
  bool ok = false;
  int step = 0;
  std::string language;
  AUTOSTAGECOMPCOND alphaAtCheck{};
  int32_t epochLevelAtCheck = 0;
  std::string shown8567, shown199, waveShown, helpStatus;
  int alphaResults = -1, alphaPoints = -1;
  std::vector<double> thumbAt[2];  // per band scale: where its lower / upper mark stands, 0-1 of the scale
  bool helpShown = false;
  int metaBrushes = -1, metaTexts = -1;
} g_sheetDrive;

HWND SheetPage(HWND sheet) { return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }
std::string ItemText(HWND d, int id) {
  char t[64] = {};
  GetDlgItemTextA(d, id, t, sizeof t);
  return t;
}
void Type(HWND page, int id, const char* text) {
  SetDlgItemTextA(page, id, text);
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}
void Click(HWND page, int id) {
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

// Where a range scale's lower and upper marks stand, as a share of its scale from the bottom:
// the lower mark is black on the left of the bar only, the upper one on the right only (the
// scale's end lines run across both). -1 when not found.
void ThumbShares(HWND scale, double* lower, double* upper) {
  *lower = *upper = -1;
  int w = 0, h = 0;
  const std::vector<uint8_t> rgb = PrintClientRGB(scale, &w, &h);
  if (rgb.empty()) return;
  const TEXTMETRICA tm = stagewise_testing::FontMetricsIn(scale, reinterpret_cast<HFONT>(GetWindowLongPtrA(scale, CRS_FONT)));
  const int rh = tm.tmHeight + 4, mid = w / 2, xl = (mid - 3) / 2, xr = mid + 3 + (w - mid - 3) / 2;
  auto black = [&](int x, int y) {
    const uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
  };
  double sum[2] = {}, n[2] = {};
  for (int y = rh; y < h - rh; ++y) {
    const bool l = black(xl, y), r = black(xr, y);
    if (l != r) sum[r] += y, n[r] += 1;
  }
  const double span = h - 2.0 * rh;
  if (n[0]) *lower = (h - rh - sum[0] / n[0]) / span;
  if (n[1]) *upper = (h - rh - sum[1] / n[1]) / span;
}

int CALLBACK CountRecords(HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM) {
  if (r->iType == EMR_CREATEBRUSHINDIRECT) {
    const auto* b = reinterpret_cast<const EMRCREATEBRUSHINDIRECT*>(r);
    if (b->lb.lbColor == RGB(0, 0, 255) || b->lb.lbColor == RGB(255, 0, 0)) ++g_sheetDrive.metaBrushes;
  }
  if (r->iType == EMR_EXTTEXTOUTA || r->iType == EMR_EXTTEXTOUTW) ++g_sheetDrive.metaTexts;
  return 1;
}

void CALLBACK DriveSheet(HWND, UINT, UINT_PTR, DWORD) {
  SheetDriver& s = g_sheetDrive;
  HWND sheet = FindWindowA(nullptr, "Component Detection Setup");
  if (!sheet || s.step >= 3 || !ShownToUser(sheet)) return;
  AUTOSTAGEINFO& info = Info(s.stager);
  const std::string pic = Shots() + "stagewise-setup-";
  if (s.step == 0) {
    HWND alpha = SheetPage(sheet);
    Type(alpha, 1210, "8.567");
    s.shown8567 = ItemText(alpha, 1210);
    Type(alpha, 1217, "1.99");
    s.shown199 = ItemText(alpha, 1217);
    SendDlgItemMessageA(alpha, 1212, CB_SETCURSEL, 10, 0);
    SendMessageA(alpha, WM_COMMAND, MAKEWPARAM(1212, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(alpha, 1212)));
    s.waveShown = ItemText(alpha, 1212);
    Click(alpha, 1275);  // Page Check: into the record, and the epoch analysed again
    s.alphaAtCheck = info.cond[COMP_ALPHA];
    HENHMETAFILE mf = reinterpret_cast<HENHMETAFILE>(SendDlgItemMessageA(alpha, 1208, SGM_GETMETAFILE, 1, 0));
    if (mf) {
      s.metaBrushes = s.metaTexts = 0;
      EnumEnhMetaFile(nullptr, mf, CountRecords, nullptr, nullptr);
      DeleteEnhMetaFile(mf);
    }
    s.step = 1;
    return;
  }
  if (s.step == 1) {
    s.alphaResults = 0;
    for (int slot : {2, 3}) s.alphaResults += info.slot[slot].ChannelIndex >= 0 ? info.slot[slot].CompCount[COMP_ALPHA] : 0;
    s.alphaPoints = stagewise_testing::RankGraphPointPixels(GetDlgItem(SheetPage(sheet), 1208));
    CaptureWindowTree(sheet, pic + "alpha-" + s.language + ".png");
    SendMessageA(sheet, PSM_SETCURSEL, COMP_REMS, 0);
    CaptureWindowTree(sheet, pic + "rems-" + s.language + ".png");
    SendMessageA(sheet, PSM_SETCURSEL, COMP_EOGEMG, 0);
    HWND eog = SheetPage(sheet);
    Type(eog, 1362, "600");
    Click(eog, 1355);
    s.epochLevelAtCheck = info.EOGEMGEpochLevel;
    CaptureWindowTree(sheet, pic + "eog-artifact-" + s.language + ".png");
    SendMessageA(sheet, PSM_SETCURSEL, kFFTPage, 0);
    HWND fft = SheetPage(sheet);
    for (int band = 0; band < kFFTBands; ++band) {
      double lower, upper;
      ThumbShares(GetDlgItem(fft, 1120 + band), &lower, &upper);
      s.thumbAt[0].push_back(lower), s.thumbAt[1].push_back(upper);
    }
    // The picture shows the page as it opens; then the Alpha band's limits are dragged
    // together, for OK to open them again.
    CaptureWindowTree(sheet, pic + "fft-" + s.language + ".png");
    SendDlgItemMessageA(fft, 1122, CSC_SETLOW, 0, 800);
    SendDlgItemMessageA(fft, 1122, CSC_SETHIGH, 0, 800);
    s.step = 2;
    return;
  }
  // The sheet's Help: no manual in the program folder, so the status line says so.
  HWND help = GetDlgItem(sheet, IDHELP);
  s.helpShown = help && IsWindowVisible(help);
  g.status.clear();
  SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_HELP, 0);
  s.helpStatus = g.status;
  SendMessageA(sheet, PSM_PRESSBUTTON, s.ok ? PSBTN_OK : PSBTN_CANCEL, 0);
  s.step = 3;
}

}  // namespace

// The detection setup sheet from the channel panel's button: the Alpha page reads typed digits
// exactly and refuses what is out of range, Page Check analyses the epoch with the edited
// conditions, the EOG-EMG epoch level waits for OK, equal band limits open to 0.50 Hz; Cancel
// puts back what the pages held when first shown and a page never shown is untouched.
TEST_F(StagerWindow, DetectionSetupSheetPagesOkAndCancel) {
  for (int pass = 0; pass < 2; ++pass) {
    const bool ok = pass == 1;
    HWND s = Start(ok ? 0 : 1);
    Open(s);
    FeedPage(3);
    AUTOSTAGEINFO& info = Info(s);
    const AUTOSTAGECOMPCOND alpha = info.cond[COMP_ALPHA], delta = info.cond[COMP_DELTA];
    const int32_t epochLevel = info.EOGEMGEpochLevel;
    const AUTOSTAGEFFTBAND band2 = info.band[2];
    AUTOSTAGEFFTBAND bands[kFFTBands];
    std::memcpy(bands, info.band, sizeof bands);
    ASSERT_NE(epochLevel, 600);
    g_sheetDrive = SheetDriver{};
    g_sheetDrive.stager = s;
    g_sheetDrive.ok = ok;
    g_sheetDrive.language = ok ? "EG" : "JP";
    const int wants = Count(OPTN_WANTCHANNELS);
    const UINT_PTR timer = SetTimer(nullptr, 0, 150, DriveSheet);
    HWND panel = GetDlgItem(s, kChannelPanelId);
    SendMessageA(panel, WM_COMMAND, MAKEWPARAM(1308, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1308)));
    EXPECT_TRUE(PumpUntil([] { return g_sheetDrive.step >= 3; }, 60000));
    Pump(300);
    KillTimer(nullptr, timer);
    ASSERT_EQ(g_sheetDrive.step, 3);
    EXPECT_EQ(FindWindowA(nullptr, "Component Detection Setup"), nullptr) << "the sheet closed";

    EXPECT_EQ(g_sheetDrive.shown8567, "8.56");
    EXPECT_TRUE(g_sheetDrive.helpShown) << "every page has its Help";
    // The FFT page's scales: each mark stands where its band limit lies on 0-30 Hz.
    ASSERT_EQ(g_sheetDrive.thumbAt[0].size(), size_t(kFFTBands));
    for (int band : {1, 2, 3, 4}) {
      EXPECT_NEAR(g_sheetDrive.thumbAt[0][size_t(band)], bands[band].MinFreq / 3000.0, 0.04) << "band " << band;
      EXPECT_NEAR(g_sheetDrive.thumbAt[1][size_t(band)], bands[band].MaxFreq / 3000.0, 0.04) << "band " << band;
    }
    EXPECT_GT(g_sheetDrive.alphaResults, 0) << "the occipital channels carry alpha";
    EXPECT_GT(g_sheetDrive.alphaPoints, 0) << "the alpha waves of the epoch are plotted";
    EXPECT_EQ(g_sheetDrive.helpStatus, ok ? "Unable to open the help file." : "ヘルプファイルを開けません。");
    EXPECT_EQ(g_sheetDrive.shown199, ShowFieldValue(*FindSetupField(COMP_ALPHA, 1217), alpha.MinFreq)) << "refused";
    EXPECT_EQ(g_sheetDrive.waveShown, "  12  ");
    EXPECT_EQ(g_sheetDrive.alphaAtCheck.MinFilter, 856);
    EXPECT_EQ(g_sheetDrive.alphaAtCheck.MinFreq, alpha.MinFreq);
    EXPECT_EQ(g_sheetDrive.alphaAtCheck.WaveN, 12) << "the count shown, not the entry";
    EXPECT_EQ(g_sheetDrive.epochLevelAtCheck, epochLevel) << "Page Check leaves the epoch level";
    EXPECT_GE(Count(OPTN_WANTCHANNELS), wants + 2) << "Page Check and the sheet's end analyse the epoch again";
    EXPECT_EQ(g_sheetDrive.metaBrushes, 0) << "the metafile holds no points";
    EXPECT_GT(g_sheetDrive.metaTexts, 3) << "but the title and the labels";
    for (HWND g : info.rankGraph) EXPECT_EQ(g, nullptr);
    EXPECT_EQ(std::memcmp(&info.cond[COMP_DELTA], &delta, sizeof delta), 0) << "never shown";
    if (ok) {
      EXPECT_EQ(info.cond[COMP_ALPHA].MinFilter, 856);
      EXPECT_EQ(info.cond[COMP_ALPHA].WaveN, 12);
      EXPECT_EQ(info.EOGEMGEpochLevel, 600);
      EXPECT_EQ(info.band[2].MinFreq, 800);
      EXPECT_EQ(info.band[2].MaxFreq, 850) << "8.00-8.00 opens to 8.00-8.50";
    } else {
      EXPECT_EQ(std::memcmp(&info.cond[COMP_ALPHA], &alpha, sizeof alpha), 0) << "Cancel undoes Page Check";
      EXPECT_EQ(info.EOGEMGEpochLevel, epochLevel);
      EXPECT_EQ(info.band[2].MinFreq, band2.MinFreq);
      EXPECT_EQ(info.band[2].MaxFreq, band2.MaxFreq);
    }
    SendMessageA(s, OPTM_CLOSERECORD, 0, 0);
    DestroyWindow(s);
    g.stager = nullptr;
    Pump(20);
  }
}

// The popup menu as it is open: its items, read from inside its own loop, then closed.
std::vector<std::pair<UINT, std::string>> g_menuSeen;
bool g_menuOpened = false;
void CALLBACK ReadGraphMenu(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (HWND popup = FindWindowA("#32768", nullptr)) {
    g_menuOpened = true;
    auto menu = reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0));
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
      char text[64] = {};
      GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
      g_menuSeen.emplace_back(GetMenuItemID(menu, i), text);
    }
    CaptureWindowTree(popup, Shots() + "stagewise-rank-graph-menu.png");
  }
  EndMenu();
}

// The rank-table graph under the mouse: a level line dragged onto the other is released 2 uV
// above it with the mouse captured meanwhile, a frequency line follows in hundredths of a hertz,
// and equal axis limits draw the frame without a rank line.
TEST_F(StagerWindow, RankGraphDragsItsLinesWithTheMouseCaptured) {
  HWND s = Start();
  AUTOSTAGEINFO& info = Info(s);
  AUTOSTAGECOMPCOND& c = info.cond[COMP_ALPHA];
  c.RankMinLevel = 20, c.RankMaxLevel = 60, c.RankMinFreq = 800, c.RankMaxFreq = 1300;
  HWND graph = CreateWindowExA(0, kCompoGraphClass, "Rank Table", WS_CHILD | WS_VISIBLE, 10, 10, 320, 220, g.window,
                               reinterpret_cast<HMENU>(1208), GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(graph, nullptr);
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessageA(graph, SGM_SETOWNER, reinterpret_cast<WPARAM>(g.window), kId);
  SendMessageA(graph, SGM_SETINFO, 0, reinterpret_cast<LPARAM>(&info));
  SendMessageA(graph, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  auto item = [&](int it, int index, int32_t v) { SendMessageA(graph, SGM_SETITEM, MAKEWPARAM(it, index), v); };
  item(SGI_GRAPHTYPE, 0, GRAPH_FREQAMP);
  item(SGI_COMPONENT, 0, COMP_ALPHA);
  item(SGI_RANKLINES, 0, 15);
  item(SGI_XMIN, 0, 0), item(SGI_XMAX, 0, 30), item(SGI_YMIN, 0, 0), item(SGI_YMAX, 0, 100);
  EXPECT_EQ(SendMessageA(graph, SGM_GETITEM, MAKEWPARAM(SGI_XMAX, 0), 0), 30);
  EXPECT_EQ(SendMessageA(graph, SGM_GETITEM, MAKEWPARAM(SGI_XMAX, 6), 0), 0) << "index outside the six types";
  EXPECT_EQ(SendMessageA(graph, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
  SendMessageA(graph, SGM_UPDATE, 0, 0);
  ShowWindow(g.window, SW_SHOWNORMAL);
  UpdateWindow(graph);

  const PlotArea a = stagewise_testing::RankGraphPlotArea(graph);
  const Axis ax{0, 30, 0, 100};
  AUTOSTAGECOMPCOND probe = c;
  const RankLines l = PlaceRankLines(probe, GRAPH_FREQAMP, 15, a, ax);
  const int mid = (a.left + a.right) / 2;

  g.requests.clear();
  SendMessageA(graph, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(mid + 7, l.minLevelY));
  EXPECT_EQ(GetCapture(), graph);
  SendMessageA(graph, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(mid + 7, l.maxLevelY));
  EXPECT_EQ(c.RankMinLevel, 100 * (a.bottom - l.maxLevelY) / a.H);
  SendMessageA(graph, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(mid + 7, a.bottom + 30));  // below 0: ignored
  EXPECT_EQ(c.RankMinLevel, 100 * (a.bottom - l.maxLevelY) / a.H);
  c.RankMinLevel = c.RankMaxLevel;  // the pixel's value, exactly the upper line's
  SendMessageA(graph, WM_LBUTTONUP, 0, MAKELPARAM(mid + 7, l.maxLevelY));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(c.RankMaxLevel, c.RankMinLevel + 2);
  Pump(30);
  EXPECT_EQ(Count(SGN_RANKLEVEL), 1) << "posted to the owner";

  SendMessageA(graph, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(l.minFreqX, (a.top + a.bottom) / 2 + 9));
  SendMessageA(graph, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(a.left + a.W / 2, (a.top + a.bottom) / 2 + 9));
  EXPECT_EQ(c.RankMinFreq, (a.W / 2) * 30 * 100 / a.W);
  SendMessageA(graph, WM_LBUTTONUP, 0, 0);
  Pump(30);
  EXPECT_EQ(Count(SGN_RANKFREQ), 1);
  CaptureWindowTree(graph, Shots() + "stagewise-rank-graph.png");

  // The right button: nothing while the popup switch is off (as on the setup pages); with it on,
  // "Copy Image" and "Copy Text Data", whose commands the graph takes without doing anything.
  for (int popup = 0; popup < 2; ++popup) {
    item(SGI_POPUP, 0, popup);
    EXPECT_EQ(SendMessageA(graph, SGM_GETITEM, MAKEWPARAM(SGI_POPUP, 0), 0), popup);
    g_menuSeen.clear();
    g_menuOpened = false;
    const UINT_PTR t = SetTimer(nullptr, 0, 100, ReadGraphMenu);
    SendMessageA(graph, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(mid, (a.top + a.bottom) / 2));
    if (!popup) KillTimer(nullptr, t);
    EXPECT_EQ(g_menuOpened, popup == 1);
    if (popup) {
      EXPECT_EQ(g_menuSeen, (std::vector<std::pair<UINT, std::string>>{{1000, "Copy Image"}, {1001, "Copy Text Data"}}));
    }
  }
  g.requests.clear();
  for (WPARAM cmd : {1000, 1001}) EXPECT_EQ(SendMessageA(graph, WM_COMMAND, cmd, 0), 0);
  Pump(30);
  EXPECT_TRUE(g.requests.empty()) << "the commands tell the owner nothing";

  // A rank maximum below the axis is drawn at, and stored as, the axis maximum.
  c.RankMaxLevel = -4;
  InvalidateRect(graph, nullptr, FALSE);
  UpdateWindow(graph);
  EXPECT_EQ(c.RankMaxLevel, 100);

  // Equal limits: the frame and title only, no rank line, no division.
  item(SGI_XMIN, 0, 8), item(SGI_XMAX, 0, 8), item(SGI_YMIN, 0, 50), item(SGI_YMAX, 0, 50);
  SendMessageA(graph, SGM_UPDATE, 0, 0);
  int w = 0, h = 0;
  const std::vector<uint8_t> rgb = PrintClientRGB(graph, &w, &h);
  ASSERT_FALSE(rgb.empty());
  int magenta = 0, frame = 0;
  for (size_t p = 0; p + 2 < rgb.size(); p += 3) {
    magenta += rgb[p] == 255 && rgb[p + 1] == 0 && rgb[p + 2] == 255;
    frame += rgb[p] == 0 && rgb[p + 1] == 0 && rgb[p + 2] == 255;
  }
  EXPECT_EQ(magenta, 0);
  EXPECT_GT(frame, 100);
  EXPECT_EQ(c.RankMaxLevel, 100) << "not clamped against an empty axis";
  DestroyWindow(graph);
}

namespace {
struct ReDriver {
  bool seen = false;
  int readyShown = 0, textPixels = 0;
  std::string language, firstValue;
  int answer = IDCANCEL;
} g_re;

// The black pixels of a window's picture with its children: its texts.
int DarkPixels(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  const int cx = r.right - r.left, cy = r.bottom - r.top;
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), cx, -cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (!bmp || !dc) return 0;
  HGDIOBJ old = SelectObject(dc, bmp);
  PatBlt(dc, 0, 0, cx, cy, WHITENESS);
  PrintTree(w, dc, POINT{0, 0});
  GdiFlush();
  int n = 0;
  const auto* p = static_cast<const uint32_t*>(bits);
  for (int i = 0; i < cx * cy; ++i) n += (p[i] & 0xFFFFFF) == 0;
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  return n;
}

void CALLBACK DriveReAnalysis(HWND, UINT, UINT_PTR, DWORD) {
  HWND d = FindWindowA(nullptr, "Re Analysis Setup");
  // The modal loop shows the dialog only once its queue is empty: until then the picture
  // would be blank.
  if (!d || g_re.seen || !IsWindowVisible(d)) return;
  g_re.seen = true;
  UpdateWindow(d);
  for (int box = 1713; box <= 1723; box += 2) g_re.readyShown += IsDlgButtonChecked(d, box) == BST_CHECKED;
  g_re.firstValue = ItemText(d, 1714);
  g_re.textPixels = DarkPixels(d);
  CaptureWindowTree(d, Shots() + "stagewise-reanalysis-" + g_re.language + ".png");
  // The user leaves Alpha out, then answers.
  CheckDlgButton(d, 1713, BST_UNCHECKED);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(1713, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, 1713)));
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(g_re.answer, BN_CLICKED), 0);
}
}  // namespace

// After a run with the level retry on, the re-analysis dialog shows the night's proposals;
// a cleared box takes its component out; "Analysis End" ends with the first judgement.
TEST_F(StagerWindow, ReAnalysisDialogAfterARunWithTheLevelRetry) {
  for (int english = 0; english < 2; ++english) {
    HWND s = Start(english ? 0 : 1);
    Open(s);
    Info(s).judge.RetryAutoLevelSw = 1;
    g_re = ReDriver{};
    g_re.language = english ? "EG" : "JP";
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, DriveReAnalysis);
    PaneUtilQueueDialogAnswer(kStartFirst);
    g.page = 0;
    g.lastPage = 80;
    SendMessageA(s, WM_COMMAND, kAnalysisId, 0);
    EXPECT_TRUE(PumpUntil([&] { return Info(s).runState == 0 && g_re.seen; }, 40000));
    Pump(200);
    KillTimer(nullptr, timer);
    ASSERT_TRUE(g_re.seen) << "the dialog was not shown";
    EXPECT_GT(g_re.textPixels, 200) << "the dialog's texts are in its picture";
    EXPECT_EQ(Info(s).runState, 0);
    EXPECT_EQ(Info(s).cond[COMP_ALPHA].AutoLevelReady, 0) << "cleared by its box";
    EXPECT_EQ(Info(s).judge.AutoLevelRetryCount, 0) << "Analysis End: no second pass";
    std::printf("re-analysis: %d proposals shown, Alpha '%s'\n", g_re.readyShown, g_re.firstValue.c_str());
    SendMessageA(s, OPTM_CLOSERECORD, 0, 0);
    DestroyWindow(s);
    g.stager = nullptr;
    Pump(20);
  }
}

namespace {
std::string g_exportPath;
bool g_exportSeen = false;
void CALLBACK DriveSave(HWND, UINT, UINT_PTR, DWORD) {
  HWND d = FindWindowA(nullptr, "Epoch Parameter Text File Select");
  if (!d || g_exportSeen) return;
  g_exportSeen = true;
  for (int edit : {0x480, 0x47c}) SetDlgItemTextA(d, edit, g_exportPath.c_str());
  PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}
}  // namespace

// "Export Stage Para..": after a run of more than 10 epochs the save dialog writes the epoch
// parameter file where the user said, the path is kept, and the status line says so.
TEST_F(StagerWindow, ExportStageParaThroughTheSaveDialog) {
  HWND s = Start();
  Open(s);
  Info(s).meas.MeasWndEnable = 1;
  PaneUtilQueueDialogAnswer(kStartFirst);
  g.page = 0;
  g.lastPage = 14;
  SendMessageA(s, WM_COMMAND, kAnalysisId, 0);
  ASSERT_TRUE(PumpUntil([&] { return Info(s).runState == 0; }, 15000));
  HWND panel = GetDlgItem(s, kChannelPanelId);
  SendMessageA(panel, kPanelRefresh, 0, 0);
  ASSERT_TRUE(IsWindowEnabled(GetDlgItem(panel, 1313)));
  g_exportPath = folder_ + "EPOCHS.CSV";
  g_exportSeen = false;
  g.status.clear();
  const UINT_PTR timer = SetTimer(nullptr, 0, 200, DriveSave);
  SendMessageA(panel, WM_COMMAND, MAKEWPARAM(1313, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1313)));
  KillTimer(nullptr, timer);
  EXPECT_TRUE(g_exportSeen);
  EXPECT_STREQ(Info(s).EpochCSVFile, g_exportPath.c_str());
  FILE* f = std::fopen(g_exportPath.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char head[16] = {};
  EXPECT_EQ(std::fread(head, 1, 6, f), 6u);
  std::fclose(f);
  EXPECT_STREQ(head, "Epoch,");
  EXPECT_EQ(g.status, "エポックパラメータをテキスト保存しました。");
  DeleteFileA(g_exportPath.c_str());
}

namespace {
struct ImportDriver {
  std::string path;
  int step = 0;
  int previewLines = -1, formats = -1;
  std::string firstLine, language;
  std::vector<std::string> startShown;  // the start epoch field after each typed text
  bool captured = false;
} g_imp;

// Start epochs as the user types them into the format dialog: 0-1000 taken, the rest refused
// (the field shows the start epoch it had, which the library keeps from the last import).
const char* const kStartTyped[] = {"1001", "1000", "-1", "99999", "2.9", "3"};
const char* const kStartShown[] = {"1000", "1000", "1000", "2", "3"};

void CALLBACK DriveImport(HWND, UINT, UINT_PTR, DWORD) {
  if (g_imp.step == 0) {
    HWND d = FindWindowA(nullptr, "Stage Score Text File Select");
    if (!d) return;
    for (int edit : {0x480, 0x47c}) SetDlgItemTextA(d, edit, g_imp.path.c_str());
    PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    g_imp.step = 1;
    return;
  }
  if (g_imp.step == 1) {
    HWND d = FindWindowA(nullptr, g_imp.language == "JP" ? "ステージスコア読み出し条件設定" : "Stage Score Import Setup");
    // Found as soon as it exists: its list and fields are read once it is shown, as the user sees them.
    if (!d || !ShownToUser(d)) return;
    g_imp.previewLines = static_cast<int>(SendDlgItemMessageA(d, 1351, LB_GETCOUNT, 0, 0));
    char t[64] = {};
    SendDlgItemMessageA(d, 1351, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(t));
    g_imp.firstLine = t;
    g_imp.formats = static_cast<int>(SendDlgItemMessageA(d, 1300, CB_GETCOUNT, 0, 0));
    char before[16] = {};
    GetDlgItemTextA(d, 1725, before, sizeof before);
    g_imp.startShown.push_back(before);
    for (const char* t : kStartTyped) {
      SetDlgItemTextA(d, 1725, t);
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(1725, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(d, 1725)));
      char shown[16] = {};
      GetDlgItemTextA(d, 1725, shown, sizeof shown);
      g_imp.startShown.push_back(shown);
    }
    g_imp.captured = CaptureWindowTree(d, Shots() + "stagewise-score-import-" + g_imp.language + ".png");
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);  // "読み出し"
    g_imp.step = 2;
  }
}
}  // namespace

// "Stage Score Import..": the open dialog, the format dialog with the file's first lines, and
// the stages of the file as pre-stages of the hypnogram, which Determinate is then asked about.
TEST_F(StagerWindow, StageScoreImportThroughTheOpenAndFormatDialogs) {
  for (int english = 0; english < 2; ++english) {
    HWND s = Start(english ? 0 : 1);
    Open(s);
    SendMessageA(s, OPTM_SETHANDLE, OPTH_HYPNOGRAM, reinterpret_cast<LPARAM>(g.hyp));
    Info(s).hostItem159 = 1, Info(s).scoreImportSw = 1;
    HWND panel = GetDlgItem(s, kChannelPanelId);
    SendMessageA(panel, kPanelRefresh, 0, 0);
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(panel, 1310)));
    g_imp = ImportDriver{};
    g_imp.language = english ? "EG" : "JP";
    g_imp.path = folder_ + "SCORES.TXT";
    FILE* f = std::fopen(g_imp.path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const char* lines[] = {"W", "W", "1", "2", "2", "3", "4", "R", "R", "2", "2", "1", "W"};
    for (const char* l : lines) std::fprintf(f, "%s\n", l);
    std::fclose(f);
    // The scoring plug-in's keys of the format stay as they are when the stager writes it.
    const char* inf = Info(s).scoreLoadInf;
    WritePrivateProfileStringA("FILETYPE1", "Title", "Clinic A", inf);
    WritePrivateProfileStringA("FILETYPE1", "EpochStep", "3", inf);
    WritePrivateProfileStringA("FILETYPE1", "Topic1", "AR", inf);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, inf);
    PaneUtilQueueDialogAnswer(-1);
    PaneUtilQueueDialogAnswer(2);  // Determinate's question, answered later
    const UINT_PTR timer = SetTimer(nullptr, 0, 150, DriveImport);
    SendMessageA(panel, WM_COMMAND, MAKEWPARAM(1310, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1310)));
    KillTimer(nullptr, timer);
    EXPECT_EQ(g_imp.step, 2);
    // The shared preview shows every line whose line feed is in the file's head, the last too.
    EXPECT_EQ(g_imp.previewLines, 13);
    EXPECT_EQ(g_imp.firstLine, "W");
    EXPECT_TRUE(g_imp.captured);
    ASSERT_EQ(g_imp.startShown.size(), 7u);
    EXPECT_EQ(g_imp.startShown[1], g_imp.startShown[0]) << "1001 refused";
    EXPECT_EQ(std::vector<std::string>(g_imp.startShown.begin() + 2, g_imp.startShown.end()),
              std::vector<std::string>(std::begin(kStartShown), std::end(kStartShown)));
    // Start epoch 3: epochs 0-2 left not scored, the file's first line in epoch 3.
    for (int e = 0; e < 3; ++e) EXPECT_EQ(NSLEEPCHARTGetCmpStageInfo(g.hyp, e) >> 16, 0) << e;
    const int w = NSLEEPCHARTGetCmpStageInfo(g.hyp, 3) >> 16;
    EXPECT_NE(w, 0);
    EXPECT_EQ(NSLEEPCHARTGetCmpStageInfo(g.hyp, 4) >> 16, w);
    EXPECT_NE(NSLEEPCHARTGetCmpStageInfo(g.hyp, 5) >> 16, w);
    EXPECT_EQ(NSLEEPCHARTGetCmpStageInfo(g.hyp, 15) >> 16, w);
    EXPECT_STREQ(Info(s).LoadScoreFilePath, g_imp.path.c_str());
    EXPECT_EQ(g_imp.formats, 1) << "the titled format";
    char kept[32] = {};
    GetPrivateProfileStringA("FILETYPE1", "Topic1", "", kept, sizeof kept, inf);
    EXPECT_STREQ(kept, "AR");
    EXPECT_EQ(GetPrivateProfileIntA("FILETYPE1", "EpochStep", 0, inf), 3);
    GetPrivateProfileStringA("FILETYPE1", "DelimitChar", "", kept, sizeof kept, inf);
    EXPECT_STRNE(kept, "") << "the stager's keys written";
    Pump(100);
    DeleteFileA(g_imp.path.c_str());
    DeleteFileA(inf);
    SendMessageA(s, OPTM_CLOSERECORD, 0, 0);
    DestroyWindow(s);
    g.stager = nullptr;
    Pump(20);
  }
}

namespace {
// The confirmation of "Set Stage Event" as the user answers it.
struct EventsDriver {
  std::string caption, language, picture, text;
  int answer = IDOK;
  bool seen = false, captured = false;
} g_ev;

void CALLBACK DriveEvents(HWND, UINT, UINT_PTR, DWORD) {
  if (g_ev.seen) return;
  HWND d = FindWindowA(nullptr, g_ev.caption.c_str());
  if (!d || !ShownToUser(d)) return;
  g_ev.seen = true;
  for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[16] = {}, text[128] = {};
    GetClassNameA(c, cls, sizeof cls);
    GetWindowTextA(c, text, sizeof text);
    if (lstrcmpiA(cls, "Static") == 0) g_ev.text = text;
  }
  g_ev.captured = CaptureWindowTree(d, Shots() + g_ev.picture);
  PostMessageA(d, WM_COMMAND, MAKEWPARAM(g_ev.answer, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, g_ev.answer)));
}

void HoldShift(bool down) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_SHIFT] = keys[VK_LSHIFT] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}
}  // namespace

// "Set Stage Event" on the channel panel asks first: without Shift whether the stages go to the
// wave data as events, with Shift whether every stage event is cleared. OK writes (or clears)
// every epoch of the hypnogram through the viewer, one request at a time; Cancel writes nothing.
TEST_F(StagerWindow, SetStageEventAsksFirstOnThePanel) {
  for (int english = 0; english < 2; ++english) {
    HWND s = Start(english ? 0 : 1);
    Open(s);
    HHYPINFO h = NSLEEPCHARTCreateInfo(nullptr, (program_ + "\\COND\\DEFAULT\\NHYPVIEW.INF").c_str());
    ASSERT_NE(h, nullptr);
    NSLEEPCHARTSetInfo(h, HYPINFO_EPOCHTIME, 0, 30);
    ASSERT_EQ(NSLEEPCHARTCreateStageBuffer(h, 4), 1);
    const int32_t stages[4] = {HYPSTAGE_WAKE, HYPSTAGE_S2, 0, HYPSTAGE_REM};
    for (int e = 0; e < 4; ++e) NSLEEPCHARTSetStageInfo(h, e, stages[e], 0, 0);
    SendMessageA(s, OPTM_SETHANDLE, OPTH_HYPNOGRAM, reinterpret_cast<LPARAM>(h));
    SendMessageA(s, OPTM_SETVALUE, OPTI_MARKCHANNELS, 2);
    Info(s).hostItem144 = 1;
    HWND panel = GetDlgItem(s, kChannelPanelId);
    SendMessageA(panel, kPanelRefresh, 0, 0);
    HWND button = GetDlgItem(panel, IDC_PANEL_EVENTS);
    ASSERT_TRUE(Visible(panel, IDC_PANEL_EVENTS)) << "the viewer writes events and the recording has event channels";
    ASSERT_TRUE(IsWindowEnabled(button));
    const int32_t epochs = NSLEEPCHARTGetInfo(h, HYPINFO_EPOCHCOUNT, 0);
    ASSERT_GT(epochs, 0);
    g.writesEvents = true;

    struct Case { bool shift; int answer; int16_t mode; const char* name; const char* jp; const char* eg; };
    const Case cases[] = {
        {false, IDCANCEL, 0, "511-events-write", "現在のステージスコアを波形イベントに付加します。",
         "The current stage scores are added to the wave data as events."},
        {false, IDOK, 2, "511-events-write", "現在のステージスコアを波形イベントに付加します。",
         "The current stage scores are added to the wave data as events."},
        {true, IDOK, 1, "512-events-clear", "波形イベントのステージスコアをすべてクリアします。",
         "Every stage score event of the wave data is cleared."},
    };
    for (const Case& c : cases) {
      g_ev = EventsDriver{};
      g_ev.caption = english ? "Confirm" : "確認";
      g_ev.answer = c.answer;
      g_ev.picture = std::string("stagewise-dialog-") + c.name + (english ? "-EG.png" : "-JP.png");
      g.events.clear();
      g.requests.clear();
      int16_t modeSeen = -1;
      const UINT_PTR timer = SetTimer(nullptr, 0, 100, DriveEvents);
      HoldShift(c.shift);
      SendMessageA(panel, WM_COMMAND, MAKEWPARAM(IDC_PANEL_EVENTS, BN_CLICKED), reinterpret_cast<LPARAM>(button));
      HoldShift(false);
      KillTimer(nullptr, timer);
      modeSeen = Info(s).eventMode;
      ASSERT_TRUE(g_ev.seen) << c.name << ": no confirmation";
      EXPECT_TRUE(g_ev.captured) << c.name;
      EXPECT_EQ(g_ev.text, english ? c.eg : c.jp) << c.name;
      EXPECT_EQ(modeSeen, c.mode) << c.name << " answered " << c.answer;
      if (c.mode) {
        EXPECT_FALSE(IsWindowEnabled(button)) << "the panel waits while the events are written";
        ASSERT_TRUE(PumpUntil([&] { return Info(s).eventMode == 0; }, 5000)) << c.name;
        ASSERT_EQ(int(g.events.size()), epochs) << c.name << ": one request per epoch";
        for (int e = 0; e < epochs; ++e) {
          EXPECT_EQ(g.events[size_t(e)].first, c.mode == 2 ? StageEventCode(uint32_t(stages[e])) : 0) << c.name << " " << e;
          EXPECT_EQ(g.events[size_t(e)].second, e * 30 * g.rate) << c.name << " " << e;
        }
        EXPECT_EQ(g.status, english ? "The stage events have been added to the wave data."
                                    : "波形データのステージイベント付加を終了しました。");
        EXPECT_TRUE(IsWindowEnabled(button));
      } else {
        Pump(300);
        EXPECT_TRUE(g.events.empty()) << "Cancel writes nothing";
        EXPECT_EQ(Info(s).eventMode, 0);
      }
    }
    g.writesEvents = false;
    SendMessageA(s, OPTM_CLOSERECORD, 0, 0);
    DestroyWindow(s);
    g.stager = nullptr;
    NSLEEPCHARTDeleteInfo(h);
    Pump(20);
  }
}

// Without a manual in the program folder, "?" on the panel and the easy setting's "Help..." say
// so on the viewer's status line, in the window's language, rather than doing nothing.
TEST_F(StagerWindow, HelpWithoutAManualSaysSoOnTheStatusLine) {
  for (int english = 0; english < 2; ++english) {
    HWND s = Start(english ? 0 : 1);
    const char* text = english ? "Unable to open the help file." : "ヘルプファイルを開けません。";
    ASSERT_FALSE(plat::FileExists(Info(s).helpFile)) << Info(s).helpFile;
    EXPECT_STREQ(Info(s).pdfHelpFile, "") << "no manual: the path is emptied";
    HWND panel = GetDlgItem(s, kChannelPanelId);
    g.requests.clear();
    g.status.clear();
    SendMessageA(panel, WM_COMMAND, MAKEWPARAM(IDC_PANEL_HELP, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, IDC_PANEL_HELP)));
    EXPECT_EQ(Count(OPTN_STATUSERROR), 1);
    EXPECT_EQ(g.status, text);
    DestroyWindow(s);
    g.stager = nullptr;
    Pump(20);
  }
}

// The channel panel's Trend Setup button opens the trend graph set-up (the views' dialog) over
// the plug-in window; Cancel leaves the trend records as they were.
struct TrendSetupSeen {
  HWND dialog = nullptr;
  HWND owner = nullptr;
  bool table = false;
} g_trendSetup;

BOOL CALLBACK FindTrendSetup(HWND w, LPARAM) {
  if (!GetDlgItem(w, 1510)) return TRUE;  // IDC_GRAPHSETUP_TABLE
  g_trendSetup.dialog = w;
  g_trendSetup.owner = GetWindow(w, GW_OWNER);
  char cls[32] = {};
  GetClassNameA(GetDlgItem(w, 1510), cls, sizeof cls);
  g_trendSetup.table = std::strcmp(cls, "NAUTOGRAPHTABLE") == 0;
  return FALSE;
}

void CALLBACK CancelTrendSetup(HWND, UINT, UINT_PTR, DWORD) {
  if (g_trendSetup.dialog) return;
  EnumThreadWindows(GetCurrentThreadId(), FindTrendSetup, 0);
  if (g_trendSetup.dialog) PostMessageA(g_trendSetup.dialog, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(StagerWindow, ChannelPanelTrendSetupOpensTheGraphSetup) {
  HWND s = Start(0);
  Open(s);
  AUTOSTAGEINFO& info = Info(s);
  const int16_t count = info.UseTrend;
  const AUTOSTAGETREND first = info.trend[0];
  g_trendSetup = TrendSetupSeen{};
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, CancelTrendSetup);
  HWND panel = GetDlgItem(s, kChannelPanelId);
  SendMessageA(panel, WM_COMMAND, MAKEWPARAM(IDC_PANEL_TREND, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(panel, IDC_PANEL_TREND)));
  KillTimer(nullptr, timer);
  ASSERT_NE(g_trendSetup.dialog, nullptr) << "the set-up opened and was cancelled";
  EXPECT_TRUE(g_trendSetup.table);
  EXPECT_EQ(g_trendSetup.owner, GetAncestor(s, GA_ROOT)) << "owned by the frame the plug-in window sits in";
  EXPECT_FALSE(IsWindow(g_trendSetup.dialog));
  EXPECT_EQ(Info(s).UseTrend, count);
  const AUTOSTAGETREND& now = Info(s).trend[0];
  EXPECT_EQ(now.Mode, first.Mode);
  EXPECT_EQ(now.AnalyType, first.AnalyType);
  EXPECT_EQ(now.ChannelIndex, first.ChannelIndex);
  EXPECT_EQ(now.DivTime, first.DivTime);
  EXPECT_STREQ(now.Label, first.Label);
  EXPECT_STREQ(now.SelLabel, first.SelLabel);
  SendMessageA(s, OPTM_CLOSERECORD, 0, 0);
  DestroyWindow(s);
  g.stager = nullptr;
  Pump(20);
}

// With MeasWndEnable and WndAutoSw the measure window opens with the recording, the Measure
// button shows it pressed, and closing the recording closes it.
TEST_F(StagerWindow, TheMeasureWindowOpensAndClosesWithTheRecording) {
  HWND s = Start(0);
  Info(s).meas.MeasWndEnable = 1;
  Info(s).meas.WndAutoSw = 1;
  Info(s).meas.WndHeight = 50;
  Open(s);
  FeedPage(0);
  HWND m = Info(s).measWindow;
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(IsWindowVisible(m));
  char cls[40] = {};
  GetClassNameA(m, cls, sizeof cls);
  EXPECT_STREQ(cls, "NVIEWAUTOSTAGEMEASWND");
  EXPECT_TRUE(Pressed(s, 1113)) << "the Measure button shows it open";
  SendMessageA(s, OPTM_CLOSERECORD, 0, 0);
  Pump(50);
  EXPECT_EQ(Info(s).measWindow, nullptr);
  EXPECT_FALSE(IsWindow(m));
  EXPECT_FALSE(Pressed(s, 1113));
  // Without WndAutoSw the recording opens without it.
  Info(s).meas.WndAutoSw = 0;
  Open(s);
  EXPECT_EQ(Info(s).measWindow, nullptr);
  SendMessageA(s, OPTM_CLOSERECORD, 0, 0);
  DestroyWindow(s);
  g.stager = nullptr;
  Pump(20);
}

// Every dialog template of the plug-in is found by its name, those that the system's search
// over the linker's name order misses (PRINTPREVIEWH beside PRINTPREVIEW) included.
TEST(StagerTemplates, EveryDialogTemplateIsFoundByName) {
  HMODULE lib = LoadLibraryA("STAGEWISE.dll");
  ASSERT_NE(lib, nullptr);
  std::vector<std::string> names;
  EnumResourceNamesA(lib, reinterpret_cast<LPCSTR>(RT_DIALOG), [](HMODULE, LPCSTR, LPSTR name, LONG_PTR all) -> BOOL {
    if (!IS_INTRESOURCE(name)) reinterpret_cast<std::vector<std::string>*>(all)->push_back(name);
    return TRUE;
  }, reinterpret_cast<LONG_PTR>(&names));
  EXPECT_GE(names.size(), 30u);
  int missedBySystem = 0;
  for (const std::string& n : names) {
    EXPECT_NE(winskel::FindDialogTemplate(lib, n.c_str()), nullptr) << n;
    missedBySystem += FindResourceA(lib, n.c_str(), reinterpret_cast<LPCSTR>(RT_DIALOG)) == nullptr;
  }
  for (const char* n : {"PRINTPREVIEW_EG", "PRINTPREVIEW_JP", "PRINTPREVIEWH_EG", "PRINTPREVIEWH_JP"})
    EXPECT_NE(winskel::FindDialogTemplate(lib, n), nullptr) << n;
  EXPECT_EQ(winskel::FindDialogTemplate(lib, "NO_SUCH_DIALOG"), nullptr);
  std::printf("dialog templates: %zu, missed by the system's search: %d\n", names.size(), missedBySystem);
  FreeLibrary(lib);
}
