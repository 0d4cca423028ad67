// What the respiration analysis needs of the libraries and the host around it, as small
// interfaces: the role filters (WAVESIEVE), the EEG FFT objects (SPECTRAPLOT), the scoring record
// (BREATHKIT's RESPINFO) and the plug-in's host. The plug-in and the batch runner hand the real
// calls (realports.h); native tests hand fakes that log every call.
#pragma once
#include <cstdint>

#include "breathkit.h"
#include "libs/wavesieve/bank.h"

namespace airscan {

// The role filters: the engines' shared interface over WAVESIEVE.
using FilterPort = wavesieve::FilterBank;
using FilterHandle = wavesieve::FilterHandle;
using enum wavesieve::FilterItem;
using SpectrumHandle = void*;

class SpectrumPort {
 public:
  virtual ~SpectrumPort() = default;
  virtual SpectrumHandle Create(int32_t order) = 0;  // @1; none when it cannot
  virtual void Delete(SpectrumHandle spectrum) = 0;  // @2
  virtual void SetWindow(SpectrumHandle spectrum, int32_t window) = 0;  // @7
  virtual void SetMode(SpectrumHandle spectrum, int32_t mode) = 0;      // @3
  virtual void SetRate(SpectrumHandle spectrum, int32_t rate) = 0;      // @5 item 6
  // @11 kind 0: the spectrum of these samples alone
  virtual void Take(SpectrumHandle spectrum, const int16_t* samples, int32_t count) = 0;
  virtual float BinWidth(SpectrumHandle spectrum) = 0;  // @19, Hz; 0 or less: no spectrum
  virtual float BandPower(SpectrumHandle spectrum, int32_t low, int32_t high) = 0;  // @15
  virtual float Edge(SpectrumHandle spectrum, int32_t low, int32_t high, int32_t percent) = 0;  // @27
  virtual float Characteristic(SpectrumHandle spectrum, int32_t low, int32_t high) = 0;       // @25
};

// The calls of the scoring record that these steps make (BREATHKIT's names without BRKIT).
class RespPort {
 public:
  virtual ~RespPort() = default;
  virtual int32_t SetInfo(int32_t item, int32_t index, int32_t value) = 0;
  virtual int32_t SetTextInfo(int32_t item, int32_t index, const char* text) = 0;
  virtual void InitHRTrendCondition(int32_t slot, int32_t rate, int32_t a, int32_t shortestMs, int32_t longestMs,
                                    int32_t b, int32_t c) = 0;
  // The trend reductions of one page: a channel's samples into a slot's points, a Resp
  // Correlate slot's partner channel (source 0 or 1), and that slot's points once both came.
  virtual int32_t MakeTrendDivData(int32_t slot, int32_t startSecond, const int16_t* samples, int32_t count) = 0;
  virtual int32_t SetTrendRespEffortData(int32_t slot, int32_t source, const int16_t* samples, int32_t count) = 0;
  virtual int32_t MakeTrendDivDataEx(int32_t slot, int32_t startSecond) = 0;
  virtual int32_t DeleteArousalAreaData(int32_t fromSecond, int32_t toSecond) = 0;
  virtual int32_t CalculateArousalIndex() = 0;
  virtual int32_t CheckAutoArousalPattern(int32_t keep, int32_t fromSecond, int32_t toSecond) = 0;
  virtual int32_t DeletePLMsAreaData(int32_t fromSecond, int32_t toSecond) = 0;
  virtual int32_t CalculatePLMsIndex() = 0;
  virtual int32_t CalculatePLMsGroup(int32_t minimumCount, int32_t minimumInterval, int32_t maximumInterval) = 0;

  // The run end's detections and rebuilds. The calls that take the hypnogram use the one the
  // record was given (the plug-in's borrowed handle); records are lent for the call only.
  virtual int32_t GetInfo(int32_t item, int32_t index) = 0;
  virtual int32_t SetRespContData(int32_t unitsPerSecond, int32_t from, int32_t to, int32_t code) = 0;
  virtual int32_t CheckRespContData(int32_t unitsPerSecond, int32_t from, int32_t to, int32_t eventClass) = 0;
  virtual int32_t CheckRespEndData(int32_t fromSecond, int32_t toSecond, int32_t eventClass, int32_t* endSecond) = 0;
  virtual int32_t CheckAutoRespStageReject() = 0;
  virtual int32_t CalculateRespIndex(int32_t checkSaO2, int32_t sao2Channel, const RespSecondRecord* seconds,
                                     int32_t hypoFall, int32_t nadirDelay, int32_t physSpan, int32_t digSpan,
                                     int32_t physMin, int32_t digMin, int32_t recordCount) = 0;
  virtual int32_t RespListCount() = 0;
  // The entry's code, its start and duration in points; 0 outside the list.
  virtual int32_t RespListEntry(int32_t index, int32_t* start, int32_t* duration, int32_t* extra) = 0;
  virtual int32_t SetRespListEntry(int32_t index, int32_t code, int32_t start, int32_t duration, int32_t extra) = 0;
  virtual int32_t CalculateRespIndexToDiv(int32_t gapMs) = 0;
  virtual int32_t CalculateRespPosInfo(const RespSecondRecord* seconds) = 0;
  virtual void SetScoreUpdateInfo(int32_t family, int32_t level) = 0;
  virtual int32_t SetArousalContData(int32_t unitsPerSecond, int32_t from, int32_t to, int32_t code) = 0;
  virtual int32_t CheckAutoArousalStageReject() = 0;
  virtual int32_t CheckArousalDuration(int32_t minimumSeconds, int32_t gapSeconds) = 0;
  virtual int32_t SetPLMsContData(int32_t unitsPerSecond, int32_t from, int32_t to, int32_t code) = 0;
  virtual int32_t CheckAutoPLMsDuration(int32_t minimumMs, int32_t maximumMs, int32_t gapMs) = 0;
  virtual int32_t CheckAutoPLMsPattern(int32_t mode, int32_t fromSecond, int32_t toSecond) = 0;
  virtual void RestructSectionPLMs() = 0;
  virtual int32_t CreateSaO2IndexData(int32_t capacity, int32_t level) = 0;
  virtual int32_t SetSaO2DataEx(int32_t recoverySecond, int32_t nadirSecond, int32_t reference, int32_t atNadir) = 0;
};

// The stages of the hypnogram the run is scored against (SLEEPCHART's handle, borrowed).
class HypnoPort {
 public:
  virtual ~HypnoPort() = default;
  virtual int32_t StageInfo(int32_t epoch) = 0;                 // stage | topics << 16, 0 outside
  virtual int32_t StageReport(int32_t index, int32_t item) = 0;  // HYPREPORT_* value
};

// Requests the engine makes of the host through the plug-in.
enum HostRequest : int32_t {
  HOST_WANTCHANNELCOUNT = 206,  // OPTN_WANTVALUE of OPTI_CHANNELS
  HOST_WANTCHANNELS = 151,      // OPTN_WANTCHANNELS
};
enum EditedFamily : int32_t { EDITED_AROUSALS = 1, EDITED_PLMS = 2 };
constexpr int32_t kCalResultCommand = 1180;  // opens the calibration result dialog

class HostPort {
 public:
  virtual ~HostPort() = default;
  // Sent synchronously: the plug-in answers 206 and 151 by storing the viewer's channel count
  // and table into the engine's state before it returns.
  virtual void Send(int32_t request) = 0;
  // Posted to the plug-in window (the calibration result dialog).
  virtual void PostCommand(int32_t command) = 0;
  // A family was edited by the stage re-check: the plug-in marks it edited, refreshes the
  // respiration graph and the event table and recalculates the report figures.
  virtual void EventsEdited(int32_t family) = 0;
};

struct EnginePorts {
  FilterPort* filters;
  SpectrumPort* spectra;
  RespPort* resp;
  HostPort* host;
  HypnoPort* hypno = nullptr;  // none: every second unscored, the whole night analysed
};

}  // namespace airscan
