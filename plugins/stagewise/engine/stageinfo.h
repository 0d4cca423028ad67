// The stager's instance record: one per plug-in window, which owns it from its creation to its
// destruction. Every child window of the stager gets a plain pointer to it and never frees it;
// a child reads and writes the fields while it handles a message, inside a StageInfoLock.
//
// The groups follow in the order the stager thinks of them: header, switches, host values,
// handles, window and run values, times, stage-event writing, measurement switches, analysis
// state, host counts, measure window, trends, subject, report settings, status text, paths,
// score import, judgement, rank-table graphs, detection conditions, FFT bands, channels, slots.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/plugsupport/recordhold.h"
#include "plugins/stagewise/engine/condrecords.h"
#include "plugins/stagewise/engine/epochrecord.h"
#include "plugins/stagewise/engine/reportrecord.h"
#include "plugins/stagewise/engine/slot.h"
#include "plugins/stagewise/engine/trend.h"
#include "sysabi.h"

struct HYPINFO__;

namespace stagewise {

constexpr int kPathSize = 260;  // 259 characters and the terminator
constexpr int kPatientTexts = 24;
constexpr int kPatientTextSize = 132;
constexpr int kStatusSize = 128;

// Where the component groups in memory came from, so that the shutdown write does not put
// one of the level presets under the standard section names.
enum CondGroup : int32_t { GROUP_EEG = 0, GROUP_EMG = 1, GROUP_EOG = 2, kCondGroups = 3 };
enum CondSource : int16_t { SOURCE_STANDARD = 0, SOURCE_PRESET = 1 };

// The measure window's settings (section MEASWND of the report layout file).
struct MeasWndSettings {
  int32_t MeasWndEnable;  // read only; the other keys are read and written only when it is set
  int32_t WndAutoSw;
  int32_t ShowTimeAreaSw;
  int32_t ShowMeasParaSw;
  int32_t JudgeType;
  int32_t HFFFilterSw;
  int32_t HFFFilter;
  int32_t LowLevel;
  int32_t DetectLevel;
  int32_t LowFreq;
  int32_t HighFreq;
  int32_t WndHeight;
  int32_t MonMag1;
  int32_t MonMag2;
  int32_t ScaleLevel;
};

class StageInfoLock;

struct AUTOSTAGEINFO {
  AUTOSTAGEINFO() = default;
  AUTOSTAGEINFO(const AUTOSTAGEINFO&) = delete;
  AUTOSTAGEINFO& operator=(const AUTOSTAGEINFO&) = delete;

  // 1 header
  HWND window{};  // the plug-in window
  HWND hostWindow{};
  uint16_t controlId{};
  // 2 run and set-up switches
  int16_t runState{};
  int16_t AutoChSearchSw{};
  int16_t AutoChExtendSw{};
  uint16_t AutoCondExtend{};  // condition-set number, 0 = the standard file
  char condTitle[kLabelSize]{};
  // 3 host values
  int16_t language{1};  // 1 Japanese, 0 English
  int16_t dataKind{}, viewerType{}, hostItem159{}, hostItem144{}, hostItem145{};
  int16_t privateMask{}, timeMode{}, digitalFilterSw{};
  int16_t recordOpen{}, hypReadOnly{}, preScore{};
  // 4 handles (the hypnogram is borrowed)
  HYPINFO__* hypnogram{};
  HWND channelPanel{};
  HWND monitorWindow{};
  // 5 window and run values
  int32_t lineHeight{};
  int32_t BarGraphHeight{};
  uint32_t runStartTick{}, runEndTick{};
  int16_t scoreMode{}, nonScoredSPT{};
  int32_t recordSeconds{};
  // 6 times
  int32_t epochTime{};  // seconds
  int32_t pageTime{};   // seconds
  int32_t trendViewStart{};  // seconds
  int32_t trendViewTime{};   // minutes (ViewTime)
  int32_t trendPosition{};
  int32_t position{};
  int32_t screenHeight{};
  int32_t calSize{};
  int32_t magNumerator{1}, magDenominator{1};
  int32_t startClock[6]{};  // year, month, day, hour, minute, second
  int32_t epochOffsetSeconds{}, epochOffsetSamples{};
  int32_t epochCapacity{}, epochHighWater{}, epochNext{};
  int32_t runStartPosition{}, runStartEpoch{};
  // 7 stage-event writing
  int16_t eventMode{};
  int32_t eventEpochs{}, eventEpoch{};
  int16_t eventCode{};
  int32_t eventPosition{};
  // 9 measurement switches
  HWND easyDialog{};
  int16_t easyMeasuring{};
  int16_t AutoNotchSw{};
  int16_t AutoEMGFilterSw{};
  int32_t AutoSetupEpoch{};
  int32_t epochsMeasured{};
  // 10 analysis state: section ANALYSIS of the condition file
  int32_t mtEpochs{};
  int16_t FFTScoreSw{};
  int16_t WindowType{};
  int32_t FFTPoint{};
  int32_t FFTMinFreq{};
  int32_t FFTMaxFreq{};
  int32_t AlphaBandary{};
  int32_t EOGEMGEpochLevel{};
  int32_t EEGEMGEpochLevel{};
  int32_t EpochREMLevel{};
  CondSource condSource[kCondGroups]{};
  // 11 host counts
  intptr_t runTimer{};
  int32_t markChannels{}, channelCount{}, totalPoints{}, epochCount{}, pageStart{}, sampleRate{};
  int32_t currentPosition{}, currentClock[3]{};
  int16_t cutPending{};
  int32_t cutStart{}, cutEnd{};
  char cutPath[kPathSize]{};
  // 12 measure window
  MeasWndSettings meas{};
  HWND measWindow{};
  FilterHandle measFilter{};
  std::vector<int16_t> measPage;
  // 13 trends
  int16_t UseTrend{};
  HWND trendWindow{};
  AUTOSTAGETREND trend[kTrends]{};
  // 14 subject
  int32_t ageYears{}, ageMonths{};
  char patientText[kPatientTexts][kPatientTextSize]{};
  // 15 report settings
  int16_t reportKind{}, reportCtrl{}, reportLanguage{}, reportErrorColor{}, reportForm{};
  int16_t PreviewPrint{};
  StageReports reports;
  // 16 status text
  char status[kStatusSize]{};
  // 17 paths
  char recordPath[kPathSize]{};
  char hypPath[kPathSize]{};
  char basePath[kPathSize]{};
  char CSVFile[kPathSize]{};
  char EpochCSVFile[kPathSize]{};
  char settingsFolder[kPathSize]{};  // with its trailing separator
  char stagewiseIni[kPathSize]{};
  char helpFile[kPathSize]{};
  char pdfHelpFile[kPathSize]{};
  char reportLayoutFile[kPathSize]{};
  char hypnologIni[kPathSize]{};
  char conditionFile[kPathSize]{};  // "NHYPAUTO.INF" of the settings folder
  char programFolder[kPathSize]{};
  // 19 score import
  int16_t scoreImportSw{};
  char scoreLoadInf[kPathSize]{};
  char LoadScoreFilePath[kPathSize]{};
  // 20 judgement
  AUTOSTAGEJUDGE judge{};
  // 23 rank-table graphs
  HWND rankGraph[kComponentPlaces]{};
  // 24 detection conditions
  AUTOSTAGECOMPCOND cond[kComponentPlaces]{};
  // 25 FFT bands
  AUTOSTAGEFFTBAND band[kFFTBands]{};
  // 26 channels
  AUTOSTAGECHANNEL channel[kChannels]{};
  // 27 analysis slots
  AUTOSTAGESLOT slot[kSlots]{};
  // 28 the analysed page: its events, its epoch record, and the run's store of epoch records
  AUTOSTAGEPAGEEVENTS pageEvents{};
  AUTOSTAGEEPOCH epoch{};
  std::vector<AUTOSTAGEEPOCH> epochResults;

 private:
  friend class StageInfoLock;
  friend int32_t SaveAutoStageSettings(std::unique_ptr<AUTOSTAGEINFO> info, StageServices& services);
  int32_t locks_ = 0;
  bool closing_ = false;  // written back and emptied; freed when the last lock goes
};

// The record for the plug-in window, with the defaults of a new record; null when it cannot be
// allocated (the window then works without one).
std::unique_ptr<AUTOSTAGEINFO> AllocAutoStageInfo(HWND window);

// Holds the record while one message is handled. Locks nest: the plug-in window and a child
// may both hold it while a sent message runs. A null record, or one that has been written back
// at the window's destruction, gives a lock that is false, and the handler does nothing.
class StageInfoLock : public plugsupport::RecordHold<AUTOSTAGEINFO> {
 public:
  explicit StageInfoLock(AUTOSTAGEINFO* info);
  ~StageInfoLock();
};

// The clock time of a moment t seconds after the recording start, from the record's start
// clock, and the number of its epoch counted from 1 (0 when the record has no epoch length).
int32_t EpochClockTime(const AUTOSTAGEINFO& info, int32_t seconds, int16_t* hour, int16_t* minute,
                       int16_t* second);

}  // namespace stagewise
