// RESPANALYINFO: the respiration plug-in's instance record, made when its window is created and
// freed with it. The analysis engine's state (channel table, analysis conditions, role labels,
// calibration and record blocks) is a member; the rest is the window's: host values, display
// switches, the monitor's panel state, the run's state, the score sets and the paths. Handles
// and windows are kept as opaque pointers so that the record and the logic around it build
// natively without windows.h. Every handler holds the record for one message (RespAnalyLock).
#pragma once
#include <cstdint>

#include "libs/airscan_engine/records.h"
#include "platform/plugsupport/recordhold.h"

namespace airscan_plug {

constexpr int kPathSize = 260;  // 259 characters and the terminator
constexpr int kStatusSize = 256;
constexpr int kLabelSize = airscan::kLabelSize;
constexpr int kTitleSize = 64;
constexpr int kUserTraces = 16;
constexpr int kTraces = 18;  // the 16 user traces, the fixed respiration and PLM graphs
constexpr int kScoreSets = 16;
constexpr int kMaxChannels = airscan::kMaxChannels;

// RespTraceKind
enum TraceKind : int16_t {
  TRACE_NOTUSED = 0, TRACE_BIOSIGNAL, TRACE_HYPNOGRAM, TRACE_RESPIRATION, TRACE_SAO2, TRACE_POSITION, TRACE_PLMS,
  TRACE_RESPCORRELATE, TRACE_HR, TRACE_DSA, TRACE_CPAP
};

// One trend trace of the current trend condition ([GRAPHINFO] keys of its number).
struct RespTrendTrace {
  int16_t mode = 0;  // Mode%i: a TraceKind
  int32_t divTime = 1000, analyType = 0, selSignal = 0;
  char selLabel[kLabelSize] = {};
  char label[kTitleSize] = {};
  int32_t minScale = 0, maxScale = 40, lowLimit = 0, hiLimit = 0, bioColor = 0;
  int32_t channel[3] = {-1, -1, -1};  // resolved: main, first effort, second effort
  uint16_t window = 0;                // shown in a trace window of the trend window
};

struct RespTrendCondition {
  uint16_t useTrend = 6;
  char trendTitle[kTitleSize] = {};
  RespTrendTrace traces[kTraces];
};

// The monitor display words of one channel (Part of the wave-view coupling).
struct ChannelDisplay {
  uint16_t kind = 0;
  int32_t param[4] = {};
};

struct RespAnalyInfo {
  // header
  void* window = nullptr;      // the NVIEWRESPANALY window
  void* hostWindow = nullptr;  // the viewer's main window
  void* debugWindow = nullptr;
  uint16_t language = 1;  // 1 Japanese, 0 English
  uint16_t reportLanguage = 0, dataKind = 0, privateMask = 0, readOnly = 0, layoutFileFound = 0, pesEnabled = 0;
  uint16_t debugListKind = 0;
  uint32_t runStartTick = 0, runEndTick = 0;
  uint16_t timeMode = 0, savePanelMode = 0;
  uint16_t reportTimeMode = 1, reportIndexMode = 0, reportAwakeMode = 0, reportSaO2IndexMode = 1;
  uint16_t controlId = 0;
  uint16_t runActive = 0;
  uint16_t respTrendType = 0, respTrendColor = 0;
  uint16_t showCursor = 3, showArousal = 1, showPes = 0, showChs = 1, showInvChs = 0;
  uint16_t logKind = 0;
  uint16_t inputPanelSelect = 0;  // 0 none, 1 respiration, 2 PLM, 4 Pes
  uint16_t autoLogHideSw = 0, autoGainWaveSw = 1, writeMaskOFF = 0;
  uint16_t recordState = 0;  // 0 none, 1 new scoring, 2 stored results loaded
  uint16_t resultReadOnly = 0, trendDataPending = 0;
  // The stored result files were refused as damaged: no save writes over them until the night
  // is scored again (an analysis, a re-analysis or an event import).
  uint16_t resultDamaged = 0;
  int32_t panelRefreshCount = 0;
  // handles (the hypnogram is borrowed, the scoring records are owned)
  void* hypnoHandle = nullptr;
  void* respInfo = nullptr;
  void* respInfo2 = nullptr;
  void* respInfo3 = nullptr;
  void* monitorWindow = nullptr;
  void* trendWindow = nullptr;
  void* chPanelWindow = nullptr;
  int32_t lineHeight = 20;
  int32_t trendHeight = 70;  // splitter position in per cent
  uint16_t showPLMsTrend = 1, showIndex = 1;
  uint16_t showIndexMode[4] = {0, 1, 2, 3};
  uint16_t viewPanelMenu = 1, viewPanelAutoOpen = 0, sao2TrendSmothSw = 1;
  int32_t showValDivN = 20, viewRespPanelPos = 94, viewRespPanelHeight = 6, viewArousalPanelPos = 0;
  int32_t viewArousalPanelHeight = 6, viewArousalFixPntTime = 3000;
  RespTrendCondition trend;
  int32_t totalSeconds = 0, epochCount = 0, maxEpoch = 4320, epochTime = 20, pageTime = 0;
  int32_t startClock[8] = {}, recStart[8] = {};
  int32_t epochOffsetPoints = 0, height = 0, weight = 0, sex[2] = {};
  uint16_t hypnoRangeStart = 0;
  int32_t hypnoRangeEnd = 0;
  uint16_t showAmpGridSw = 0, showMarkEventSw = 0;
  uint16_t skipArousalTake = 0, skipPlmTake = 0;
  uint16_t respPanelShown = 0, plmPanelShown = 0, pesPanelShown = 0;
  // the [RESPAUTO] keys the engine does not read
  uint16_t plmWakeStageSw = 1, respFilterSw = 1, plmSelectPattern = 1;
  int32_t respMaxDuration = 10000, fftPoint = 512;
  uint16_t dsaSetupEnable = 0, emgTrendEnable = 0;
  uint16_t eventEnable = 0, respTxLoadType = 0;  // SCORELOAD.INF [INITIAL]
  int32_t runTimerActive = 0;
  int32_t graphViewTime = 480;  // minutes
  int32_t graphViewStart = 0;   // seconds
  int32_t epochOffset = 0, currentPoint = 0, pageStartPoint = 0;
  uint16_t previewPrint = 1, sleepReportPage = 0, csvColumnCount = 0, csvOutType = 0, dolvenEnable = 0;
  uint16_t scoreOption = 0, scoreSet = 0;
  uint16_t newCopyRespScore = 0, newCopyArousalScore = 0, newCopyPLMScore = 0;
  int32_t overlap0 = 0, overlap1 = 0, overlap2 = 0;
  int32_t scoreSetExists[kScoreSets] = {};
  ChannelDisplay display[kMaxChannels];
  char automationPath[kPathSize] = {};
  char statusText[kStatusSize] = {};
  char recordPath[kPathSize] = {};
  // the result names of the current score set: base, .RSP, .RTD, .PES, .CSV, _SAO2.CSV
  char resultBase[kPathSize] = {}, rspName[kPathSize] = {}, rtdName[kPathSize] = {}, pesName[kPathSize] = {};
  char csvName[kPathSize] = {}, sao2Name[kPathSize] = {};
  char settingsFolder[kPathSize] = {}, respLogIniPath[kPathSize] = {}, respLogOptIniPath[kPathSize] = {};
  char helpFilePath[kPathSize] = {}, helpPdfPath[kPathSize] = {}, layoutFilePath[kPathSize] = {};
  char hostIniPath[kPathSize] = {}, programFolder[kPathSize] = {}, scoreLoadIniPath[kPathSize] = {};
  char loadScoreFilePath[kPathSize] = {}, dolvenIniPath[kPathSize] = {};
  // the analysis engine's state: channel table, [RESPAUTO] and [HRINFO] values, role labels and
  // channels, position labels, calibration and the run's record blocks
  airscan::RespEngineState engine;
  // the window's own
  bool settingsRead = false;  // OPTM_SETPATH 0 has read the settings: the settings writer may write
  bool childrenMade = false;  // the children exist (a second OPTM_SETPATH 0 reuses them)
  int32_t lockCount = 0;
};

// Holds the record for one message; false without a record (the handler then does nothing).
class RespAnalyLock : public plugsupport::RecordHold<RespAnalyInfo> {
 public:
  explicit RespAnalyLock(RespAnalyInfo* r) : RecordHold(r) {
    if (held_) ++held_->lockCount;
  }
  ~RespAnalyLock() {
    if (held_) --held_->lockCount;
  }
};

}  // namespace airscan_plug
