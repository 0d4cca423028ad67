// STAGEWISE: the automatic stager's plug-in window NVIEWAUTOSTAGE. It adapts the viewer's
// messages and its own timers to the engine's facade: the values and texts the viewer hands
// over, the page feed, the automatic run paced by timer 800, the judgement at its end, the
// acceptance of the pre-stages (Determinate) and the stage-event writing paced by timer 810.
// What it decides (items, paths, layout, button states) is in protocol.h.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "paneutil.h"
#include "platform/file.h"
#include "platform/mbcs.h"
#include "platform/winskel/panescroll.h"
#include "plugin.h"
#include "plugins/plugbase/plugskeleton.h"
#include "plugins/stagewise/engine/condfile.h"
#include "plugins/stagewise/engine/epoch.h"
#include "plugins/stagewise/engine/epochfiles.h"
#include "plugins/stagewise/engine/facade.h"
#include "plugins/stagewise/engine/realbanks.h"
#include "plugins/stagewise/engine/settings.h"
#include "plugins/stagewise/engine/slots.h"
#include "plugins/stagewise/engine/stageinfo.h"
#include "plugins/stagewise/views/reportlayout.h"
#include "plugins/stagewise/views/reportprint.h"
#include "platform/seams.h"
#include "plugins/stagewise/window/easydialog.h"
#include "plugins/stagewise/window/chpanel.h"
#include "plugins/stagewise/window/graphmsgs.h"
#include "plugins/stagewise/window/setupsheet.h"
#include "plugins/stagewise/window/stagehelp.h"
#include "plugins/stagewise/window/protocol.h"
#include "plugins/stagewise/window/reanalysis.h"
#include "plugins/stagewise/window/stagerwin.h"
#include "plugins/stagewise/window/stagewindow.h"
#include "plugins/stagewise/views/viewswin.h"
#include "resources/stagewise/stagewise_res.h"
#include "sleepchart.h"
#include "spectraplot.h"
#include "wavesieve.h"
#include "widgetry.h"

using namespace plugbase;
using namespace stagewise;

namespace {

constexpr char kClassName[] = "NVIEWAUTOSTAGE";
HINSTANCE g_module;

// The plug-in window's record: the skeleton's base, the instance record it owns, and what the
// window keeps beside it (the page stamps of the feed, the libraries the engine calls).
struct StagerRecord {
  StagerRecordBase own;
  PageStamps stamps;
  WaveSieveBank filters;
  SpectraPlotSpectrum spectrum;
  bool initialised;
  UINT_PTR eventTimer;
};

StagerRecord* Record(HWND w) { return PlugRecordAs<StagerRecord>(w); }
HWND Child(HWND w, int id) { return GetDlgItem(w, id); }
HHYPINFO Hyp(const AUTOSTAGEINFO& info) { return reinterpret_cast<HHYPINFO>(info.hypnogram); }

void Send(HWND w, int code) { NotifyHostSendW12(w, code); }
void Post(HWND w, int code) { NotifyHostPostW12(w, code); }

// ---- the libraries of the engine ---------------------------------------------------------

class WindowServices final : public StageServices {
 public:
  void DeleteFilter(FilterHandle f) override { WAVESIEVEDeleteInfo(static_cast<FilterInfoHandle>(f)); }
  void DeleteSpectrum(SpectrumHandle s) override { SpectraPlotDelete(static_cast<SpectraPlotHandle>(s)); }
  void QuitHelp(const char* helpPath) override { QuitStageHelp(helpPath); }
  // The window is going: the debugger's output is where a failed save can still be told.
  void SaveFailed(const char* path) override {
    char line[320];
    std::snprintf(line, sizeof line, "STAGEWISE: the settings file %s could not be saved\n", path);
    OutputDebugStringA(line);
  }
};

class WindowRunHost final : public RunHost {
 public:
  explicit WindowRunHost(HWND w) : w_(w) {}
  uint32_t TickCount() override { return GetTickCount(); }
  void Refresh(HWND window) override {
    if (window) SendMessageA(window, OPTM_REFRESH, 0, 0);
  }
  void SendStatusText() override { Send(w_, OPTN_STATUSTEXT); }
  void PostInfoChanged() override { Post(w_, OPTN_INFOCHANGED); }
  int32_t ReAnalysisSetup() override {
    StageInfoLock info = HoldRecord(w_);
    return info ? ReAnalysisSetupDialog(g_module, w_, *info) : 2;
  }
  void PostReAnalysis() override { PostMessageA(w_, WM_COMMAND, kRestartRun, 0); }

 private:
  HWND w_;
};

// The engine over the record for one call, with the hypnogram the viewer lent.
struct Engine {
  Engine(HWND w, StagerRecord* r, AUTOSTAGEINFO& info)
      : hypno(Hyp(info)), host(w), libs{&r->filters, &r->spectrum, info.hypnogram ? &hypno : nullptr, nullptr},
        engine(info, libs, host) {}
  SleepChartHypno hypno;
  WindowRunHost host;
  AnalysisLibraries libs;
  StageEngine engine;
};

// ---- status, dialogs, buttons --------------------------------------------------------------

int Dialog(HWND w, const AUTOSTAGEINFO& info, int japanese) {
  return PaneUtilNumberedDialog(w, g_module, info.language == 0 ? japanese + IDD_ENGLISH_OFFSET : japanese);
}

void LoadStatus(AUTOSTAGEINFO& info, int id) {
  const int n = LoadStringA(g_module, info.language == 0 ? id + IDS_ENGLISH_OFFSET : id, info.status, kStatusSize);
  if (n <= 0) info.status[0] = 0;
}
void Status(HWND w, AUTOSTAGEINFO& info, int id, bool error = false) {
  LoadStatus(info, id);
  Send(w, error ? OPTN_STATUSERROR : OPTN_STATUSTEXT);
}

void RefreshPanel(AUTOSTAGEINFO& info) {
  if (info.channelPanel) SendMessageA(info.channelPanel, kPanelRefresh, 0, 0);
}

// The open setup page's rank graph follows each analysed epoch.
// The information graphs too.
void RefreshRankGraphs(const AUTOSTAGEINFO& info) {
  UpdateInfoGraphs(info.window);
  for (HWND g : info.rankGraph)
    if (g) SendMessageA(g, SGM_UPDATE, 0, 0);
}

void UpdateButtons(HWND w, AUTOSTAGEINFO& info) {
  const ButtonStates s = AutoStageButtonStates(info);
  for (int i = 0; i < kButtons; ++i) {
    HWND b = Child(w, kButtonIds[i]);
    if (!b) continue;
    EnableWindow(b, s.enabled[i]);
    if (s.pressed[i] != Pressed::Keep) SendMessageA(b, BM_SETCHECK, s.pressed[i] == Pressed::On ? 1 : 0, 0);
  }
  RefreshPanel(info);
}

void CommonEnd(HWND w, AUTOSTAGEINFO& info) {
  RefreshPanel(info);
  UpdateButtons(w, info);
}

void TrendRefresh(AUTOSTAGEINFO& info) {
  if (info.trendWindow) SendMessageA(info.trendWindow, kTrendRefresh, 0, 0);
}

// ---- children ----------------------------------------------------------------------------

HFONT SharedFont(int n) { return reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, n)); }

void Layout(HWND w, AUTOSTAGEINFO& info) {
  RECT rc;
  GetClientRect(w, &rc);
  int32_t panelWidth = -1;
  if (info.channelPanel) {
    RECT p;
    GetWindowRect(info.channelPanel, &p);
    panelWidth = p.right - p.left;
  }
  // A window lower than the layout needs lays its children out at that height and scrolls them
  // (the bar takes its width from the client; the height stays).
  const int32_t need = AutoStageMinHeight(info.lineHeight);
  const bool scroll = rc.bottom > 0 && rc.bottom < need;
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, scroll ? need - 1 : 0, UINT(scroll ? rc.bottom : 0), 0, 0};
  SetScrollInfo(w, SB_VERT, &si, FALSE);
  ShowScrollBar(w, SB_VERT, scroll);
  GetClientRect(w, &rc);
  const int32_t top = scroll ? std::clamp<int32_t>(GetScrollPos(w, SB_VERT), 0, std::max<int32_t>(need - rc.bottom, 0)) : 0;
  SetScrollPos(w, SB_VERT, top, TRUE);
  const StagerLayout l =
      AutoStageLayout(rc.right, scroll ? need : rc.bottom, info.lineHeight, panelWidth, info.meas.MeasWndEnable != 0);
  auto place = [top](HWND c, const ChildPlace& p) {
    if (c) SetWindowPos(c, nullptr, p.x, p.y - top, p.cx, p.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  if (l.panel) place(info.channelPanel, l.panelPlace);
  for (int i = 0; i < kGraphs; ++i) place(Child(w, kGraphIds[i]), l.graph[i]);
  for (int i = 0; i < kButtons; ++i) {
    if (!l.buttonPlaced[i]) continue;
    HWND b = Child(w, kButtonIds[i]);
    place(b, l.button[i]);
    if (b && kButtonIds[i] == kMeasureId) ShowWindow(b, SW_SHOWNA);
  }
}

// The graph windows and the channel panel come with their own classes; a class that is not
// registered leaves its child out.
void CreateChildren(HWND w, AUTOSTAGEINFO& info) {
  struct Graph { int id; const char* cls; const char* title; int font; };
  const Graph graphs[] = {{kPageGraphId, "NAUTOSTAGEPAGEGRAPH", "PageInfo", 0},
                          {kRemsGraphId, "NAUTOSTAGEREMSGRAPH", "REMs Info", 0},
                          {kEmgGraphId, "NAUTOSTAGEEMGGRAPH", "EMG Info", 0},
                          {kFftGraphId, "NAUTOSTAGEFFTBARGRAPH", "FFT Info", 0},
                          {kScoreGraphId, "NAUTOSTAGESCOREGRAPH", "Score Info", 14}};
  WNDCLASSA probe;
  for (const Graph& g : graphs) {
    if (!GetClassInfoA(g_module, g.cls, &probe) && !GetClassInfoA(nullptr, g.cls, &probe)) continue;
    HWND c = CreateWindowExA(0, g.cls, g.title, 0x50800202, 1, 30, 100, 100, w,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(g.id)), g_module, nullptr);
    if (!c) continue;
    SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(SharedFont(g.font)), 0);
    ConfigureInfoGraph(c, w, g.id, &info);
  }
  struct Button { int id; const char* text; DWORD style; };
  const Button buttons[] = {{kEasySettingId, "Easy Setting", 0x500041A0}, {kAnalysisId, "Analysis", 0x500041A1},
                            {kDeterminateId, "Determinate", 0x500041A0}, {kMeasureId, "Measure", 0x400041A1},
                            {kTrendId, "Trend", 0x500041A1},           {kReportId, "Report", 0x500041A0}};
  for (const Button& b : buttons) {
    HWND c = CreateWindowExA(0, WIDGETRY_TEXTBTN, b.text, b.style, 2, 12, 100, 80, w,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.id)), g_module, nullptr);
    if (!c) continue;
    SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(SharedFont(0)), 0);
    SendMessageA(c, CBTN_SETFACECOLOR, 0, RGB(160, 200, 240));
    SendMessageA(c, CBTN_SETFACECOLOR, 1, RGB(255, 255, 0));
  }
  info.channelPanel = CreateChannelPanel(g_module, w, info.language);
}

// ---- the settings folder -----------------------------------------------------------------

void Restore(const AUTOSTAGEINFO& info, const char* path, const char* name) {
  if (!path[0] || plat::FileExists(path)) return;
  char factory[kPathSize + 16];
  std::snprintf(factory, sizeof factory, "%sDEFAULT\\%s", info.settingsFolder, name);
  CopyFileA(factory, path, TRUE);  // a failed copy leaves the defaults of the code
}

void Initialise(HWND w, StagerRecord* r, AUTOSTAGEINFO& info, const char* folder) {
  if (r->initialised || !SetSettingsFolder(info, folder)) return;
  Restore(info, info.stagewiseIni, "STAGEWISE.INI");
  Restore(info, info.conditionFile, "NHYPAUTO.INF");
  SetReportLayoutFile(info);
  INKPRESSSetSettingsFile(info.stagewiseIni);
  if (info.reportLayoutFile[0]) INKPRESSSetSettingsFile(info.reportLayoutFile);
  info.scoreImportSw = static_cast<int16_t>(GetPrivateProfileIntA("INITIAL", "Enable", 0, info.scoreLoadInf));
  ReadStageSettings(info);
  CreateChildren(w, info);
  ReadAnalysisCondition(info, kCondEverything);
  ReadTrendSettings(info);
  if (info.meas.MeasWndEnable && !info.measFilter) info.measFilter = WAVESIEVECreateInfo(2);
  r->initialised = true;
  Layout(w, info);
  UpdateButtons(w, info);
  Post(w, OPTN_WANTHANDLE1);
  Post(w, OPTN_WANTMONITOR);
}

LRESULT OnSetPath(HWND w, UINT, WPARAM wp, LPARAM lp) {
  StagerRecord* r = Record(w);
  StageInfoLock info = HoldRecord(w);
  const char* path = reinterpret_cast<const char*>(lp);
  if (!info || !path) return 0;
  if (wp == 2) {
    const size_t n = plat::BoundedLength932(path, kPathSize);
    if (n + 24 >= kPathSize) return 0;
    std::snprintf(info->programFolder, kPathSize, "%s\\", path);
    std::snprintf(info->reportLayoutFile, kPathSize, "%sCOND\\ASTAGERPTX.INF", info->programFolder);
    std::snprintf(info->helpFile, kPathSize, "%sHELP\\STAGEWISE.HLP", info->programFolder);
    std::snprintf(info->pdfHelpFile, kPathSize, "%sHELP\\STAGEWISE.PDF", info->programFolder);
    if (!plat::FileExists(info->pdfHelpFile)) info->pdfHelpFile[0] = 0;
  } else if (wp == 0) {
    Initialise(w, r, *info, path);
  }
  return 0;
}

// ---- recordings ---------------------------------------------------------------------------

void SlotsForRecording(HWND w, StagerRecord* r, AUTOSTAGEINFO& info) {
  Engine e(w, r, info);
  AutoSearchChannels(info, e.libs);
}

LRESULT OnOpenRecord(HWND w, UINT, WPARAM, LPARAM lp) {
  StagerRecord* r = Record(w);
  StageInfoLock info = HoldRecord(w);
  if (!info || !TakeRecordingPath(*info, reinterpret_cast<const char*>(lp))) return 0;
  info->recordOpen = 1;
  info->cutPending = 0;
  for (int32_t code : OpenRequests(*info)) Send(w, code);
  Engine e(w, r, *info);
  AutoSearchChannels(*info, e.libs);
  ClearEpochParameters(*info);
  info->epochCount = EpochCountOf(info->totalPoints, info->sampleRate, info->pageTime);
  info->recordSeconds = info->epochTime * info->epochCount;
  ReadAnalysisCondition(*info, PresetConditionMask(info->judge));
  SetDefaultJudgeLevels(*info, info->judge.EasySetType);
  for (float& v : info->judge.NightSpectrum) v = 0;
  info->hypReadOnly = info->hypnogram ? static_cast<int16_t>(NSLEEPCHARTGetInfo(Hyp(*info), HYPINFO_READONLY, 0)) : 1;
  RefreshPanel(*info);
  // The measure window opens with the recording when both its switches ask for it.
  if (info->meas.MeasWndEnable && info->meas.WndAutoSw && !info->measWindow) MeasWndToggle(w, *info);
  UpdateButtons(w, *info);
  return 0;
}

void StopTimers(HWND w, StagerRecord* r, AUTOSTAGEINFO& info) {
  if (info.runTimer) KillTimer(w, kRunTimer), info.runTimer = 0;
  KillTimer(w, kEventTimer);
  if (r->eventTimer) KillTimer(w, kEventWatch), r->eventTimer = 0;
}

LRESULT OnCloseRecord(HWND w, UINT, WPARAM, LPARAM) {
  StagerRecord* r = Record(w);
  StageInfoLock info = HoldRecord(w);
  if (!info) return 0;
  // A run or a stage-event writing on this recording ends here, without a judgement: the
  // hypnogram it wrote to goes with the recording.
  const bool busy = info->runState != 0 || info->eventMode != 0;
  StopTimers(w, r, *info);
  info->runState = 0;
  info->easyMeasuring = 0;
  info->eventMode = 0;
  info->preScore = 0;
  FreePageBuffers(*info);
  Send(w, OPTN_PAGEDATAOFF);
  info->recordOpen = 0;
  info->cutPending = 0;
  {
    Engine e(w, r, *info);
    BuildAnalysisSlots(*info, e.libs);
  }
  ClearEpochParameters(*info);
  FreeEpochResults(*info);
  RefreshPanel(*info);
  if (info->trendWindow) PostMessageA(info->trendWindow, WM_CLOSE, 0, 0), info->trendWindow = nullptr;
  if (info->meas.MeasWndEnable) MeasWndClose(*info);
  if (busy) LoadStatus(*info, IDS_RUN_CLOSED), Send(w, OPTN_STATUSTEXT);
  UpdateButtons(w, *info);
  return 0;
}

// ---- host values and texts -----------------------------------------------------------------

LRESULT OnSetValue(HWND w, UINT, WPARAM wp, LPARAM lp) {
  StageInfoLock info = HoldRecord(w);
  if (!info) return 0;
  const uint32_t effect = AutoStageSetItem(*info, LOWORD(wp), HIWORD(wp), static_cast<int32_t>(lp));
  if (effect & kEffectStatusError) Status(w, *info, IDS_ELECTRODE_DATA, true);
  if (effect & kEffectStatusText) Send(w, OPTN_STATUSTEXT);
  if (effect & kEffectButtons) UpdateButtons(w, *info);
  if (effect & kEffectTrendRefresh) TrendRefresh(*info);
  if (effect & kEffectWantHandle) Post(w, OPTN_WANTHANDLE1);
  if (effect & kEffectCutDone) {
    SleepChartHypno hypno(info->hypnogram);
    CutOutDone(*info, info->hypnogram ? &hypno : nullptr);
  }
  return 0;
}

LRESULT OnGetValue(HWND w, UINT, WPARAM wp, LPARAM) {
  StageInfoLock info = HoldRecord(w);
  return info ? AutoStageGetItem(*info, LOWORD(wp), HIWORD(wp)) : 0;
}

LRESULT OnSetText(HWND w, UINT, WPARAM wp, LPARAM lp) {
  StageInfoLock info = HoldRecord(w);
  if (info) AutoStageSetText(*info, LOWORD(wp), HIWORD(wp), reinterpret_cast<const char*>(lp));
  return 0;
}

LRESULT OnGetText(HWND w, UINT, WPARAM wp, LPARAM lp) {
  char* out = reinterpret_cast<char*>(lp);
  if (!out) return 0;
  out[0] = 0;
  StageInfoLock info = HoldRecord(w);
  if (!info || LOWORD(wp) != OPTT_PATIENT || !info->hypnogram) return 0;
  char text[1024] = {};
  NSLEEPCHARTGetPatientText(Hyp(*info), HIWORD(wp), text);
  text[sizeof text - 1] = 0;
  return static_cast<uint16_t>(plat::CopyText932(out, OPT_GETTEXT_SIZE, text));
}

LRESULT OnGetStatusText(HWND w, UINT, WPARAM, LPARAM lp) {
  char* out = reinterpret_cast<char*>(lp);
  StageInfoLock info = HoldRecord(w);
  if (!out || !info) return 0;
  return static_cast<uint16_t>(plat::CopyText932(out, OPT_STATUSTEXT_SIZE < kStatusSize ? OPT_STATUSTEXT_SIZE : kStatusSize,
                                                 info->status));
}

LRESULT OnSetHandle(HWND w, UINT, WPARAM wp, LPARAM lp) {
  StageInfoLock info = HoldRecord(w);
  if (!info || wp != OPTH_HYPNOGRAM) return 0;
  info->hypnogram = reinterpret_cast<HYPINFO__*>(lp);
  if (HHYPINFO h = Hyp(*info)) {
    info->epochTime = NSLEEPCHARTGetInfo(h, HYPINFO_EPOCHTIME, 0);
    info->scoreMode = static_cast<int16_t>(NSLEEPCHARTGetInfo(h, HYPINFO_SCOREMODE, 0));
    info->nonScoredSPT = static_cast<int16_t>(NSLEEPCHARTGetInfo(h, HYPINFO_NONSCORESPT, 0));
  }
  UpdateButtons(w, *info);
  return 0;
}

LRESULT OnRequest(HWND w, UINT, WPARAM, LPARAM lp) {
  StagerRecord* r = Record(w);
  StageInfoLock info = HoldRecord(w);
  if (!info) return 0;
  Send(w, static_cast<int>(lp));
  if (lp == kMontageChanged) {
    Send(w, OPTN_WANTVALUE(OPTI_CHANNELS));
    Send(w, OPTN_WANTCHANNELS);
    SlotsForRecording(w, r, *info);
    // The slots may read other channels now: the page comes again for them.
    if (info->recordOpen) Post(w, OPTN_REFRESHPAGE);
    RefreshPanel(*info);
    UpdateButtons(w, *info);
  }
  return 0;
}

LRESULT OnRefresh(HWND w, UINT, WPARAM, LPARAM) {
  StageInfoLock info = HoldRecord(w);
  if (info) UpdateButtons(w, *info);
  return 0;
}

LRESULT OnSetPosition(HWND w, UINT, WPARAM, LPARAM lp) {
  StageInfoLock info = HoldRecord(w);
  if (!info || !info->hypnogram || info->sampleRate <= 0) return 0;
  info->position = static_cast<int32_t>(lp);
  if (info->trendWindow) SendMessageA(info->trendWindow, kTrendSetCursor, 0, lp);
  return 0;
}

LRESULT OnGetPosition(HWND w, UINT, WPARAM, LPARAM) {
  StageInfoLock info = HoldRecord(w);
  if (!info || info->sampleRate < 1) return -1;
  return info->position;
}

LRESULT OnSetMonitor(HWND w, UINT, WPARAM wp, LPARAM) {
  StageInfoLock info = HoldRecord(w);
  if (info) info->monitorWindow = reinterpret_cast<HWND>(wp);
  return 0;
}

// The stager keeps its results in the hypnogram (Determinate saves them): nothing of its own
// to save, and nothing failed.
LRESULT OnSaveResult(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return WndNullHandler(w, msg, wp, lp); }

// ---- the page feed and the run --------------------------------------------------------------

LRESULT OnPageWave(HWND w, UINT, WPARAM wp, LPARAM lp) {
  StagerRecord* r = Record(w);
  StageInfoLock info = HoldRecord(w);
  if (info)
    KeepPageWave(*info, r->stamps, LOWORD(wp), HIWORD(wp), reinterpret_cast<const int16_t*>(lp));
  return 0;
}

void ArmRunTimer(HWND w, AUTOSTAGEINFO& info) {
  if (!info.runTimer) info.runTimer = static_cast<intptr_t>(SetTimer(w, kRunTimer, 30, nullptr));
}

void RunStep(HWND w, StagerRecord* r, AUTOSTAGEINFO& info) {
  Engine e(w, r, info);
  e.engine.AnalysePage();
  if (info.easyMeasuring) {
    if (!e.engine.EasyMeasured()) return ArmRunTimer(w, info);
    if (info.runTimer) KillTimer(w, kRunTimer), info.runTimer = 0;
    const EasyMeasurement m = e.engine.EndEasyMeasurement();
    EasySetupShowResult(g_module, info, m);
    Status(w, info, IDS_EASY_ENDED);
    CommonEnd(w, info);
    MessageBeep(0);
    return;
  }
  ArmRunTimer(w, info);
  if (TrendRefreshDue(info.epochNext)) TrendRefresh(info);
}

LRESULT OnPageDone(HWND w, UINT, WPARAM, LPARAM lp) {
  StagerRecord* r = Record(w);
  StageInfoLock info = HoldRecord(w);
  if (!info) return 0;
  EndPageFeed(*info, r->stamps);
  info->pageStart = static_cast<int32_t>(lp);
  // The analysis places its events on the page just fed (its position follows the page done).
  if (info->sampleRate > 0) info->currentPosition = info->pageStart / info->sampleRate;
  info->epochTime = info->hypnogram ? NSLEEPCHARTGetInfo(Hyp(*info), HYPINFO_EPOCHTIME, 0) : 0;
  if (info->runState == 0) {
    if (info->pageTime == info->epochTime && info->epochTime > 0) {
      Engine e(w, r, *info);
      e.engine.AnalysePage();
      RefreshRankGraphs(*info);
    }
    if (info->meas.MeasWndEnable && info->measWindow) SendMessageA(info->measWindow, kMeasRefresh, 0, 0);
  } else if (info->runState == 1) {
    RunStep(w, r, *info);
  }
  return 0;
}

LRESULT OnRunEnded(HWND w, UINT, WPARAM, LPARAM) {
  StagerRecord* r = Record(w);
  StageInfoLock info = HoldRecord(w);
  if (!info) return 0;
  if (info->runState != 0) {
    if (info->runTimer) KillTimer(w, kRunTimer), info->runTimer = 0;
    // The pages ran out: the epochs analysed are judged, a measurement's end is heard.
    const bool measuring = info->easyMeasuring != 0;
    Engine e(w, r, *info);
    e.engine.EndRun();
    if (measuring) MessageBeep(0), info->easyMeasuring = 0;
  }
  UpdateButtons(w, *info);
  return 0;
}

// Analysis pressed while idle: the checks, the start dialog, the slots and the store, then the
// first page. answerless: the restart of an automatic-level retry (no dialogs, same slots).
void StartRun(HWND w, StagerRecord* r, AUTOSTAGEINFO& info) {
  HHYPINFO h = Hyp(info);
  if (!h) return CommonEnd(w, info);
  info.epochTime = NSLEEPCHARTGetInfo(h, HYPINFO_EPOCHTIME, 0);
  if (info.pageTime != info.epochTime) {
    Dialog(w, info, IDD_PAGE_NOT_EPOCH_JP);
    return CommonEnd(w, info);
  }
  const bool measuring = info.easyMeasuring != 0;
  int32_t judgeType = info.judge.EasySetType;
  if (!measuring) {
    if (!RunStartFromAnswer(info, Dialog(w, info, IDD_RUN_START_JP))) return UpdateButtons(w, info);
    judgeType = 0;
  } else {
    info.runStartPosition = info.position;
  }
  info.epochsMeasured = 0;
  Send(w, OPTN_WANTCHANNELS);
  info.epochCount = EpochCountOf(info.totalPoints, info.sampleRate, info.pageTime);
  NSLEEPCHARTSetInfo(h, HYPINFO_EPOCHCOUNT, 0, info.epochCount);
  Engine e(w, r, info);
  e.engine.Configure(judgeType);
  const bool started = measuring ? e.engine.BeginEasyMeasurement(info.runStartPosition)
                                 : e.engine.BeginRun(info.runStartPosition);
  if (!started) return CommonEnd(w, info);
  NSLEEPCHARTSetInfo(h, HYPINFO_TEMPSCORE, 0, 1);
  NSLEEPCHARTClearStageData(h, 2);
  Post(w, info.runStartPosition == 0 ? OPTN_RUNPAGES : OPTN_REFRESHPAGE);
  Status(w, info, measuring ? IDS_EASY_STARTED : IDS_RUN_STARTED);
  CommonEnd(w, info);
}

void StopRun(HWND w, StagerRecord* r, AUTOSTAGEINFO& info) {
  if (info.runTimer) KillTimer(w, kRunTimer), info.runTimer = 0;
  info.easyMeasuring = 0;
  Engine e(w, r, info);
  e.engine.EndRun();  // the epochs analysed so far are judged
  info.runState = 0;
  CommonEnd(w, info);
}

void RestartRun(HWND w, StagerRecord* r, AUTOSTAGEINFO& info) {
  HHYPINFO h = Hyp(info);
  if (!h || info.runState != 0) return;
  NSLEEPCHARTSetInfo(h, HYPINFO_EPOCHCOUNT, 0, info.epochCount);
  Engine e(w, r, info);
  if (!e.engine.BeginSecondPass()) return CommonEnd(w, info);
  NSLEEPCHARTSetInfo(h, HYPINFO_TEMPSCORE, 0, 1);
  NSLEEPCHARTClearStageData(h, 2);
  if (info.runStartPosition == 0) {
    Post(w, OPTN_RUNPAGES);
  } else {
    info.trendPosition = info.runStartPosition;
    info.position = info.runStartPosition;
    Post(w, OPTN_JUMPTOTIME);
  }
  Status(w, info, IDS_RUN_STARTED);
  CommonEnd(w, info);
}

LRESULT OnTimer(HWND w, UINT, WPARAM wp, LPARAM) {
  StagerRecord* r = Record(w);
  StageInfoLock info = HoldRecord(w);
  if (!info) return 0;
  if (wp == kRunTimer) {
    KillTimer(w, kRunTimer);
    info->runTimer = 0;
    Post(w, OPTN_NEXTPAGE);
  } else if (wp == kEventTimer) {
    KillTimer(w, kEventTimer);
    if (info->eventMode == 0) return 0;
    const HHYPINFO h = Hyp(*info);
    info->eventCode = static_cast<int16_t>(
        info->eventMode == 2 && h ? StageEventCode(static_cast<uint32_t>(NSLEEPCHARTGetStageInfo(h, info->eventEpoch))) : 0);
    info->eventPosition = static_cast<int32_t>(
        std::min<int64_t>(int64_t{info->sampleRate} * info->eventEpoch * info->epochTime, INT32_MAX));
    Post(w, kStageEventRequest);
    // A viewer that does not write stage events never asks for the next one.
    r->eventTimer = SetTimer(w, kEventWatch, kEventWatchMs, nullptr);
  } else if (wp == kEventWatch) {
    KillTimer(w, kEventWatch);
    r->eventTimer = 0;
    if (info->eventMode == 0) return 0;
    info->eventMode = 0;
    Status(w, *info, IDS_STAGE_EVENTS_STOPPED, true);
    UpdateButtons(w, *info);
  }
  return 0;
}

LRESULT OnGetEventReq(HWND w, UINT, WPARAM wp, LPARAM) {
  StagerRecord* r = Record(w);
  StageInfoLock info = HoldRecord(w);
  if (!info) return 0;
  switch (wp) {
    case 0: return info->eventCode;
    case 1: return info->eventPosition;
    case 10:
      if (info->eventMode == 0) return 0;
      if (r->eventTimer) KillTimer(w, kEventWatch), r->eventTimer = 0;
      if (++info->eventEpoch >= info->eventEpochs) {
        info->eventMode = 0;
        Status(w, *info, IDS_STAGE_EVENTS_DONE);
        UpdateButtons(w, *info);
      } else {
        SetTimer(w, kEventTimer, 10, nullptr);
      }
      return 0;
  }
  return 0;
}

// ---- Determinate and the report -----------------------------------------------------------

void ToldHypnoChanged(HWND w, bool refresh) {
  if (refresh) Post(w, OPTN_REFRESHPAGE);
  Post(w, OPTN_HYPNOCHANGED);
  Post(w, OPTN_INFOCHANGED);
}

// No pre-score waits any more: the record's flag and the hypnogram's mark both cleared.
void EndPreScore(AUTOSTAGEINFO& info, HHYPINFO h) {
  info.preScore = 0;
  NSLEEPCHARTSetInfo(h, HYPINFO_TEMPSCORE, 0, 0);
}

void ClearPreScore(AUTOSTAGEINFO& info) {
  NSLEEPCHARTClearStageData(Hyp(info), 2);
  EndPreScore(info, Hyp(info));
}

void Determinate(HWND w, AUTOSTAGEINFO& info) {
  HHYPINFO h = Hyp(info);
  if (!h) return UpdateButtons(w, info);
  switch (Dialog(w, info, IDD_DETERMINATE_JP)) {
    case IDOK: {
      NSLEEPCHARTSetInfo(h, HYPINFO_EPOCHCOUNT, 0, info.epochCount);
      NSLEEPCHARTDeterminatePreStage(h);
      int32_t onset, offset;
      std::vector<int32_t> stages(static_cast<size_t>(std::max(info.epochCount, 0)));
      for (size_t e = 0; e < stages.size(); ++e) stages[e] = NSLEEPCHARTGetStageInfo(h, static_cast<int32_t>(e)) & 0x0F;
      if (ResetSleepPeriod(NSLEEPCHARTGetStageReport(h, 1, HYPREPORT_SLEEPONSET),
                           NSLEEPCHARTGetStageReport(h, 0, HYPREPORT_SLEEPOFFSET), stages, &onset, &offset)) {
        NSLEEPCHARTSetStageReport(h, HYPREPORT_SLEEPOFFSET, 0, offset);
        NSLEEPCHARTSetStageReport(h, HYPREPORT_SLEEPONSET, 0, onset);
      }
      if (info.AutoChSearchSw) {
        for (int i = 0; i < kRoleSlots; ++i)
          NSLEEPCHARTSetInfo(h, HYPINFO_USERDATA, i, info.slot[i].ChannelIndex >= 0 ? info.slot[i].ChannelIndex + 1 : 0);
        NSLEEPCHARTSetInfo(h, HYPINFO_USERINFO, 0, info.AutoChSearchSw);
      }
      EndPreScore(info, h);
      // The file is opened again only over a good save: after a failed one the accepted stages
      // stay in memory, and the user is told. The reopen starts the record at its first epoch,
      // while the viewer stays on its page (the refresh sends no position): the epoch of that
      // page stays the current one, so that the next keypad score lands on the page shown.
      const int32_t current = NSLEEPCHARTGetInfo(h, HYPINFO_CURRENTEPOCH, 0);
      if (NSLEEPCHARTSaveHypnoData(h, info.hypPath) == 1) {
        NSLEEPCHARTOpenHypnoData(h, info.hypPath);
        NSLEEPCHARTSetInfo(h, HYPINFO_CURRENTEPOCH, 0, current);
      } else {
        Status(w, info, IDS_SAVE_FAILED, true);
      }
      ToldHypnoChanged(w, true);
      break;
    }
    case IDC_THIRD:
      ClearPreScore(info);
      ToldHypnoChanged(w, true);
      break;
    default: ToldHypnoChanged(w, false); break;
  }
  UpdateButtons(w, info);
}

void ReportHelp(HWND dialog, AUTOSTAGEINFO& info) { ShowStageHelp(info.window, dialog, info, 0); }
const ReportHost kReportHost{nullptr, ReportHelp};

int32_t PrintReport(HWND w, AUTOSTAGEINFO& info) {
  ReportHost host = kReportHost;
  host.module = g_module;
  return PrintSleepReport(w, info, host);
}

// The report command (1015, or 1016 after a new printer set-up): the pre-score question first,
// then the preview, or with Shift the page as a picture on the clipboard; Ctrl on 1015 skips
// the report's plausibility checks.
void Report(HWND w, AUTOSTAGEINFO& info, int id) {
  HHYPINFO h = Hyp(info);
  if (!h) return;
  info.reportForm = 0;
  FindReportForm(info);
  info.nonScoredSPT = static_cast<int16_t>(NSLEEPCHARTGetInfo(h, HYPINFO_NONSCORESPT, 0));
  if (NSLEEPCHARTGetInfo(h, HYPINFO_TEMPSCORE, 0) > 0) {
    MessageBeep(0);
    switch (Dialog(w, info, IDD_PRESCORE_REPORT_JP)) {
      case IDOK:
        // Accepted as Determinate accepts: the flag, the hypnogram's mark and the other plug-ins.
        NSLEEPCHARTDeterminatePreStage(h);
        EndPreScore(info, h);
        Post(w, OPTN_HYPNOCHANGED);
        Post(w, OPTN_INFOCHANGED);
        break;
      case IDC_THIRD:
        ClearPreScore(info);
        Post(w, OPTN_REFRESHPAGE);
        break;
      default: return UpdateButtons(w, info);
    }
  }
  NSLEEPCHARTCalculateSleepReport(h, 0);
  if (id == kReportId) info.reports.ReportCheckOff = plat::KeyState(VK_CONTROL) < 0 ? 1 : 0;
  if (plat::KeyState(VK_SHIFT) < 0) ReportToClipboard(w, info);
  else PrintReport(w, info);
  UpdateButtons(w, info);
}

void Trend(HWND w, AUTOSTAGEINFO& info) {
  if (info.trendWindow) {
    PostMessageA(info.trendWindow, WM_CLOSE, 0, 0);
    info.trendWindow = nullptr;
  } else {
    // Made hidden and shown once its graphs are made, placed and filled: it paints at once.
    info.trendWindow = CreateWindowExA(0, "NAUTOTRENDGRAPH", "Trend Graph Report", 0x10CC0000 & ~WS_VISIBLE, 100, 50,
                                       500, 600, w, nullptr, g_module, nullptr);
    if (HWND t = info.trendWindow) {
      SendMessageA(t, WM_SETFONT, static_cast<WPARAM>(GetWindowLongPtrA(w, kLongFont)), 0);
      SendMessageA(t, kTrendSetOwner, reinterpret_cast<WPARAM>(w), kTrendNotifyId);
      SendMessageA(t, kTrendSetInfo, 0, reinterpret_cast<LPARAM>(&info));
      ShowWindow(t, SW_SHOWNORMAL);
      UpdateWindow(t);
    }
  }
  UpdateButtons(w, info);
}

void Reanalyse(HWND w, StagerRecord* r, AUTOSTAGEINFO& info) {
  Send(w, OPTN_WANTCHANNELS);
  Engine e(w, r, info);
  SetupSlotFilters(info, e.libs);
  AnalyseEpoch(info, e.libs);
  RefreshRankGraphs(info);
}

LRESULT OnCommand(HWND w, UINT, WPARAM wp, LPARAM lp) {
  StagerRecord* r = Record(w);
  StageInfoLock info = HoldRecord(w);
  if (!info) return 0;
  const int id = LOWORD(wp), code = HIWORD(wp);
  switch (id) {
    case kChannelPanelId:
      if (code == 10) {
        Send(w, OPTN_WANTCHANNELS);
        Engine e(w, r, *info);
        BuildAnalysisSlots(*info, e.libs);
        SetupSlotFilters(*info, e.libs);
        AnalyseEpoch(*info, e.libs);
      }
      break;
    case kTrendNotifyId:
      if (code == 5) info->trendWindow = nullptr, UpdateButtons(w, *info);
      else if (code == 32) Post(w, OPTN_JUMPTOME);
      else if (code == 35) Post(w, OPTN_VIEWSPAN);
      else if (code == 166) Post(w, OPTN_VIEWSTART);
      break;
    case kAnalysisId:
      if (info->runState == 1) StopRun(w, r, *info);
      else if (info->runState > 1) CommonEnd(w, *info);
      else StartRun(w, r, *info);
      break;
    case kEasySettingId:
      if (EasySetupDialog(g_module, w, *info) != 1) break;
      // The switches the dialog set reach the viewer's display filters at once.
      for (int32_t c : FilterRequests(*info)) Send(w, c);
      if (info->recordOpen) Reanalyse(w, r, *info);
      break;
    case kDetectionSetupCommand:
      DetectionSetupSheet(g_module, w, *info);
      if (info->recordOpen) Reanalyse(w, r, *info);
      break;
    case kDeterminateId: Determinate(w, *info); break;
    case kTrendId: Trend(w, *info); break;
    case kReportId:
    case kReportId + 1: Report(w, *info, id); break;
    case kReportFormCommandId: PrintReport(w, *info); break;
    case kMeasureId:
      MeasWndToggle(w, *info);
      UpdateButtons(w, *info);
      break;
    case 2000:
      if (info->recordOpen) Reanalyse(w, r, *info);
      break;
    case 2001:
      if (info->recordOpen) Post(w, OPTN_NEXTPAGE);
      break;
    case 2002:
      if (info->recordOpen) Post(w, OPTN_PREVPAGE);
      break;
    case kRestartRun: RestartRun(w, r, *info); break;
  }
  (void)lp;
  return 0;
}

// ---- creation and teardown ----------------------------------------------------------------

LRESULT OnSize(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  StagerRecord* r = Record(w);
  StageInfoLock info = HoldRecord(w);
  if (info && r->initialised) Layout(w, *info);
  DefWindowProcA(w, msg, wp, lp);
  return 0;
}

// The window's own bar (a low window): lines of the font's height, pages of the client.
LRESULT OnVScroll(HWND w, UINT, WPARAM wp, LPARAM lp) {
  if (lp) return 0;
  StageInfoLock info = HoldRecord(w);
  if (!info || !Record(w)->initialised) return 0;
  if (winskel::ScrollPaneBar(w, wp, std::max<int32_t>(info->lineHeight, 8))) Layout(w, *info);
  return 0;
}

void OnFont(HWND w, HFONT font);
LRESULT OnCreate(HWND w, UINT msg, WPARAM wp, LPARAM lp);
LRESULT OnDestroy(HWND w, UINT msg, WPARAM wp, LPARAM lp);

const PlugMessageRow kRows[] = {
    {WM_CREATE, WM_CREATE, OnCreate},
    {WM_DESTROY, WM_DESTROY, OnDestroy},
    {WM_VSCROLL, WM_VSCROLL, OnVScroll},
};

void Attached(HWND w) {
  StageInfoLock info = HoldRecord(w);
  if (!info) return;
  info->hostWindow = PlugHost(w);
  info->controlId = PlugControlId(w);
  Post(w, OPTN_ATTACHED);
}

const PlugClass kStager{.rows = kRows, .rowCount = std::size(kRows), .record = RecordSpecOf<StagerRecord>(),
                        .onAttach = Attached, .onFont = OnFont,
                        .protocol = {.size = OnSize, .paint = PlugPaintNothing, .command = OnCommand,
                                     .timer = OnTimer, .setPath = OnSetPath, .request = OnRequest,
                                     .setHandle = OnSetHandle, .getHandle = WndNullHandler,
                                     .openRecord = OnOpenRecord, .closeRecord = OnCloseRecord,
                                     .saveResult = OnSaveResult, .setValue = OnSetValue, .getValue = OnGetValue,
                                     .setText = OnSetText, .getText = OnGetText, .refresh = OnRefresh,
                                     .setPosition = OnSetPosition, .getPosition = OnGetPosition,
                                     .runEnded = OnRunEnded, .setMonitor = OnSetMonitor, .pageDone = OnPageDone,
                                     .pageMarks = WndNullHandler, .pageWave = OnPageWave,
                                     .eventRequest = OnGetEventReq, .statusText = OnGetStatusText}};

// The skeleton keeps the font and its line height; the record takes the height for the layout.
void OnFont(HWND w, HFONT font) {
  PlugMeasureFont(w, font);
  StagerRecord* r = Record(w);
  StageInfoLock info = HoldRecord(w);
  if (info) info->lineHeight = r->own.base.lineHeight;
}

LRESULT OnCreate(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  PlugBaseDispatch(kStager, w, msg, wp, lp);
  if (StagerRecord* r = Record(w)) r->own.info = AllocAutoStageInfo(w).release();
  SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(SharedFont(0)), 0);
  return 0;
}

LRESULT OnDestroy(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (StagerRecord* r = Record(w); r && r->own.info) {
    StopTimers(w, r, *r->own.info);
    if (r->own.info->trendWindow) DestroyWindow(r->own.info->trendWindow);
    if (r->own.info->channelPanel) DestroyWindow(r->own.info->channelPanel), r->own.info->channelPanel = nullptr;
    for (int id : kGraphIds)
      if (HWND c = Child(w, id)) DestroyWindow(c);
    WindowServices services;
    SaveAutoStageSettings(std::unique_ptr<AUTOSTAGEINFO>(r->own.info), services);
    r->own.info = nullptr;
  }
  return PlugBaseDispatch(kStager, w, msg, wp, lp);
}

}  // namespace

void stagewise::AutoStageUpdateButtons(HWND w) {
  StageInfoLock info = HoldRecord(w);
  if (info) UpdateButtons(w, *info);
}

namespace {

LRESULT CALLBACK AutoStageWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return PlugDispatch(kStager, w, msg, wp, lp); }

}  // namespace

extern "C" uint16_t WINAPI NOptionGetVersion() { return OPT_VERSION; }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    StageHelpModule(instance);
    winskel::RegisterWindowClass(instance,
                                 winskel::ClassSpec{kClassName, kClassStyle, kWindowExtra, IDC_ARROW,
                                                    reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1))},
                                 AutoStageWndProc);
    CompoGraphRegister(instance);
    RegisterStageViews(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    UnregisterClassA(kClassName, instance);
    CompoGraphUnregister(instance);
    UnregisterStageViews(instance);
  }
  return TRUE;
}
