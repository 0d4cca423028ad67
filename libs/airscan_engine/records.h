// The respiration analysis's working data: the channel table as the viewer sends it, the
// settings that the analysis reads ([RESPAUTO], [HRINFO], [DSAINFO] of RESPLOG.INI), the
// packed per-200-ms and breath-cycle records, and the engine's state of one instance. The
// per-second record (RespSecondRecord) is BREATHKIT's, which reads three of its fields.
#pragma once
#include <array>
#include <cstdint>
#include <new>
#include <vector>

#include "breathkit.h"
#include "libs/airscan_engine/ports.h"

namespace airscan {

// RespSignalRole
enum Role : int32_t {
  ROLE_FLOW = 0,  // flow or pressure
  ROLE_CHEST = 1,
  ROLE_ABDOMEN = 2,
  ROLE_EEG1 = 3,
  ROLE_EEG2 = 4,
  ROLE_EMG = 5,
  ROLE_LEGLEFT = 6,
  ROLE_LEGRIGHT = 7,
  ROLE_SAO2 = 8,
  ROLE_POSITION = 9,
  ROLE_SNORE = 10,
  ROLE_ECG = 11,
  ROLE_COUNT = 12,
};

// SIGNALTYPE codes of the channel table that the roles ask for.
enum SignalType : uint16_t {
  SIGNAL_EEG = 4,
  SIGNAL_EMG = 6,
  SIGNAL_ECG = 7,
  SIGNAL_RESP = 8,
  SIGNAL_PRESSURE = 10,
  SIGNAL_SAO2 = 11,
  SIGNAL_AUDIO = 12,
  SIGNAL_POSITION = 15,
};

constexpr int kMaxChannels = 128;
constexpr int kLabelSize = 32;
// Above this a channel cannot serve a role: its page buffers would not be sane.
constexpr int32_t kMaxRate = 100000;
constexpr int32_t kMaxPageTime = 3600;
// The longest recording the blocks are made for (7 days), so that a damaged length cannot ask
// for more memory than a night can use.
constexpr int32_t kMaxSeconds = 7 * 24 * 3600;

// One display channel as the viewer sends it (OPTM_SETVALUE / OPTM_SETTEXT items).
struct RespAnalyChannel {
  uint16_t show = 0;
  uint16_t signalType = 0;
  int32_t rate = 0;
  int32_t calEU = 0;  // physical calibration value
  int32_t calVU = 0;  // A/D calibration value
  int32_t offsetCal = 0;
  int32_t offsetAD = 0;
  int32_t sens = 0;
  uint16_t levelCount = 0;
  int32_t levelCenter[8] = {};
  int32_t levelWidth[8] = {};
  char levelLabel[8][kLabelSize] = {};
  char label[kLabelSize] = {};
  char unit[kLabelSize] = {};
};

// [RESPAUTO] values that the engine reads, with their factory defaults.
struct RespAutoCondition {
  uint16_t respEventEnable = 0, arousalEventEnable = 0, legEventEnable = 0;
  uint16_t stageCorrectSw = 0;
  uint16_t aCorrectArousalSw = 0, aCorrectPLMSw = 0;
  uint16_t respAbsWaveSw = 0;
  int32_t maxPhysiCalTime = 300;
  int32_t respLFF = 15, respHFF = 200;
  int32_t apneaLevel = 15, apneaRecoverLevel = 30;
  int32_t hypopneaLevel = 70, hypopneaRecoverLevel = 70;
  int32_t sao2LimitLevel = 30;
  int32_t eegPassEMG = 2500;
  int32_t eegAlphaMin = 700, eegAlphaMax = 1100, eegHighAlphaMin = 1100, eegHighAlphaMax = 1800;
  int32_t eegBetaMin = 1800, eegBetaMax = 2800, eegThetaMin = 450, eegThetaMax = 800;
  int32_t sectionEMGLevel = 30;
  int32_t legGroupCount = 4;
  int32_t legPassEMG = 2000;
  int32_t limitLEGMaxLevel = 100, limitLEGMinLevel = 10;
  int32_t legMinInterval = 12, legMaxInterval = 40;
  int32_t fftArousalSw = 1;
  int32_t fftFilterMin = 400, fftFilterMax = 4600;
  int32_t fftAlphaMin = 750, fftAlphaMax = 1150, fftBetaMin = 1800, fftBetaMax = 2800;
  int32_t fftThetaMin = 500, fftThetaMax = 750, fftSWSMin = 100, fftSWSMax = 350;
  int32_t fftEdgePercent = 90;
  // the run end's detections
  uint16_t sao2CorrectSw = 1, plmAutoDetectPattern = 0;
  int32_t respMAvgTime = 3, respMaxLimitMag = 0, respCombineDur = 2000;
  int32_t apneaDuration = 10, apneaMaxDuration = 150, hypopneaDuration = 12;
  int32_t hypoSaO2DownLevel = 30, hypoSaO2Delay = 40;
  int32_t desaturationLevel = 30, desaturationMinT = 3, desaturationMaxT = 60;
  int32_t arousalMinDur = 3, arousalMaxDur = 15, arousalCombineDur = 3, arousalHRLevel = 0;
  int32_t legMinDuration = 500, legMaxDuration = 5000, legLCombineInterval = 600;
  int32_t fftBaseCount = 12, fftBaseLongCount = 25;
  int32_t arousalEEGMAveCount = 5, arousalHRMAveCount = 5, arousalHRCheckCount = 10;
  uint16_t autoChSearchSw = 1;  // [INITIAL]
};

// [HRINFO]
struct HrInfo {
  int32_t pvtErrorSw = 1, pvtErrorSD = 20, detectLevel = 120, levelTableN = 5;
  int32_t minRRInterval = 300, maxRRInterval = 2000, noResponseTime = 200;
};

// [DSAINFO]
struct DsaInfo {
  int32_t fftPoint = 512, windowType = 0, maxFreq = 30;
};

// One trace of the current trend condition, as far as the run reads it: its kind and the
// display channels it was bound to when the condition was pushed into the scoring record.
struct TrendTraceUse {
  int16_t kind = 0;      // RespTraceKind
  int32_t channel = -1;  // source 0, -1 none
  int32_t effort[2] = {-1, -1};  // Resp Correlate: the chest and abdomen channels
};
constexpr int kTrendTraces = 18;

#pragma pack(push, 1)
// Five per second (200 ms each), slice k of second s is record 5 s + k. The measures are of
// 16-bit samples and are kept in 16 bits, which holds them exactly: a peak-to-peak value is
// 0..65535, a mean absolute value 0..32768. The codes of the leg detection are kept beside the
// slices (LegCodes).
struct LegSliceRecord {
  uint16_t leftPP, rightPP;
  uint16_t leftMean, rightMean;
};
// One breath cycle of the calibration: opening trough, peak, closing trough.
struct RespCalCycle {
  uint16_t valid;
  int32_t startPos, peakPos, endPos;
  int32_t startValue, peakValue, endValue;
};
#pragma pack(pop)
static_assert(sizeof(LegSliceRecord) == 8, "LegSliceRecord layout");
static_assert(sizeof(RespCalCycle) == 26, "RespCalCycle layout");
static_assert(offsetof(RespCalCycle, startPos) == 2, "RespCalCycle layout");
static_assert(offsetof(RespCalCycle, endValue) == 22, "RespCalCycle layout");

// The leg detection's code of every slice, two bits a slice (bit 0 left, bit 1 right): a side's
// code is 0x101 (detected) or 0. (The detection's running base is its own working value and is
// not kept: nothing reads it back.)
class LegCodes {
 public:
  // n slices, every code 0 (std::bad_alloc without the memory).
  void Assign(size_t n) {
    bits_.assign((n + 3) / 4, 0);
    n_ = n;
  }
  void Release() {
    std::vector<uint8_t>().swap(bits_);
    n_ = 0;
  }
  size_t size() const { return n_; }
  // The code of side 0 (left) or 1 (right) of slice k.
  uint16_t Get(size_t k, int32_t side) const { return bits_[k / 4] & Bit(k, side) ? uint16_t(0x101) : uint16_t(0); }
  // A code with one of its low four bits set is a detection.
  void Set(size_t k, int32_t side, uint16_t code) {
    uint8_t& b = bits_[k / 4];
    b = uint8_t((code & 0x0F) != 0 ? b | Bit(k, side) : b & ~Bit(k, side));
  }
  // The bytes, four slices each, and the bit of a slice's side in its byte.
  uint8_t* data() { return bits_.data(); }
  static uint8_t Bit(size_t k, int32_t side) { return uint8_t(1u << (2 * (k % 4) + (side == 0 ? 0 : 1))); }

 private:
  std::vector<uint8_t> bits_;
  size_t n_ = 0;
};

// One side's leg detection part way through the slices (PlmDetectSide takes a kept block of
// them in one go; a run that keeps no slices takes each page's when the page is done).
struct LegDetect {
  bool on = false, finished = false;
  int32_t side = 0;
  int64_t level = 0, minSlices = 0, maxSlices = 0, join = 0;
  int64_t next = 0;  // the slice taken in next
  // the detection
  int64_t ring[50] = {};
  int32_t ringNext = 0, filled = 0, run = 0;
  int64_t sum = 0, t = 0, base0 = 0, t0 = 0;
  // the length and joining, one slice behind
  int32_t joinState = 0;
  int64_t start = 0, end = 0, gap = 0;
};

// The calibration block of one respiratory role.
struct RespCalBlock {
  int32_t level = 0;  // reference amplitude of one breath (A/D units)
  int32_t sd = 0;
  int32_t count = 0;
  int32_t hysteresis = 0;  // 0: not yet set
  int32_t capacity = 0;
  int32_t cycles = 0;
  std::vector<RespCalCycle> table;
  int32_t searchState = 0;  // 0 first trough, 1 rising, 2 falling
  int32_t cycleState = 0;   // 0 no trough yet, 1 a trough opens the cycle
  int32_t peakPos = 0, troughPos = 0, startPos = 0;
  int32_t startValue = 0, peakValue = 0, troughValue = 0, lastPeak = 0;
};

// The FFT record of one EEG role.
struct EEGSpectrum {
  int32_t length = 0;         // 256, 512 or 1024
  int32_t order = 0;          // 8, 9 or 10
  int32_t windowSamples = 0;  // two pages
  int32_t nextStart = 0;      // window position of the next FFT
  int32_t secondOffset = 0;   // record = position / rate + offset
  std::vector<int16_t> window;
  SpectrumHandle fft = nullptr;
};

struct HRDetector {
  uint16_t state = 0;  // 0 waiting, 1 rising, 2 after a beat, 3 falling
  uint16_t noResponse = 1;
  int32_t level = -100, baseline = 0;
  int32_t lastBeat = 0, peakValue = 0, counter = 0;
  int32_t minRR = 0, maxRR = 0;
  int32_t lastRate = 0, peakTime = 0, riseStart = 0;
  int32_t ringIndex = 0, ringFill = 0;
  int64_t blockSum = 0;
  int32_t blockMin = 0, blockMax = 0, blockCount = 0, blockLength = 0;
  int32_t ringPP[20] = {}, ringMean[20] = {}, ringMin[20] = {}, ringMax[20] = {};
};

// The nine role filters.
enum FilterSlot : int32_t {
  FILT_FLOW, FILT_CHEST, FILT_ABDOMEN, FILT_EEG1, FILT_EEG2, FILT_EMG, FILT_ECG, FILT_LEGLEFT, FILT_LEGRIGHT,
  FILTER_SLOTS
};
// The filter slot of a role, -1 for SaO2, position and snore.
int32_t FilterSlotOf(int32_t role);

// Run modes (shared with the run control).
enum RunMode : uint16_t { RUN_IDLE = 0, RUN_CALIBRATION = 1, RUN_ANALYSIS = 2 };

// arousalBases of the per-second record, in order: the arousal detection's holds, shares and
// baselines (the two reserved places are kept 0).
enum ArousalBase : int {
  TOTAL_BASE, EDGE_HOLD, EDGE_BASE, RESERVED_A, FREQ_HOLD, FREQ_BASE, RESERVED_B, ALPHA_SHARE, ALPHA_SMOOTH,
  ALPHA_BASE, THETA_SHARE, THETA_SMOOTH, THETA_BASE, SWS_BASE, EMG_BASE
};

// The engine's state of one plug-in instance.
struct RespEngineState {
  // inputs
  RespAutoCondition cond;
  HrInfo hr;
  DsaInfo dsa;
  std::array<TrendTraceUse, kTrendTraces> traces{};
  int32_t traceCount = 0;        // traces in use (UseTrend): the ones whose pages are reduced
  uint16_t dsaTrend = 0;         // DSASetupEnable: the spectrum traces are fed too
  int32_t trendEpochOffset = 0;  // seconds, handed with every page to the trend reductions
  int32_t channelCount = 0;
  std::array<RespAnalyChannel, kMaxChannels> channels{};
  char roleLabel[ROLE_COUNT][kLabelSize] = {};
  char positionName[5][kLabelSize] = {"", "Supine", "Right", "Prone", "Left"};
  int32_t pageTime = 30;     // seconds
  int32_t epochTime = 30;    // seconds of the hypnogram's epoch
  int32_t epochCount = 0;    // scored epochs of the hypnogram
  int32_t totalPoints = 0;   // recording length in samples of the base rate
  int32_t sampleRate = 0;    // base rate
  uint16_t runMode = RUN_IDLE;
  uint16_t cheyneStokes = 0;  // the start dialog's "Cheyne-Stokes Mode"

  // roles
  int32_t roleChannel[ROLE_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

  // filters (made by the calibration, configured by the set-up)
  FilterHandle roleFilter[FILTER_SLOTS] = {};

  // analysis
  std::vector<int16_t> rolePage[ROLE_COUNT];
  EEGSpectrum eegSpectrum[2];
  std::vector<RespSecondRecord> secondBlock;
  int32_t secondCount = 0, secondCursor = 0;
  // Every slice of the recording (kept for the re-analysis), or with keepSlices 0 the slices of
  // the page being fed (slice 5 x SecondCursor first), each page taken into the leg detection
  // when it is done: a run that is never analysed again needs no more.
  std::vector<LegSliceRecord> sliceBlock;
  LegCodes sliceCodes;  // SliceCount codes
  int32_t sliceCount = 0, sliceCursor = 0;
  bool keepSlices = true;
  LegDetect legDetect[2];  // without kept slices: left and right
  HRDetector hrDetector;
  int32_t heartRate = 0;
  int32_t sao2LastMin = 0, sao2LastMax = 0;
  // The arousal detection's means over its range: FFT total, edge, alpha and theta shares.
  float arousalBaseline[4] = {};

  // calibration
  int32_t calSecond = 0;
  std::vector<RespSecondRecord> calRecords;
  RespCalBlock calBlock[3];
  std::vector<int16_t> calPage[ROLE_COUNT];
  int32_t alphaLevel1 = 0, alphaLevel2 = 0, emgLevel1 = 0, emgLevel2 = 0, legLevel1 = 0, legLevel2 = 0;
  uint16_t respCalDone = 0, arousalCalDone = 0, legCalDone = 0;

  // The channel of a role, or null when it has none.
  const RespAnalyChannel* ChannelOf(int32_t role) const {
    const int32_t c = role >= 0 && role < ROLE_COUNT ? roleChannel[role] : -1;
    return c >= 0 && c < channelCount && c < kMaxChannels ? &channels[size_t(c)] : nullptr;
  }
  int32_t RateOf(int32_t role) const {
    const RespAnalyChannel* c = ChannelOf(role);
    return c ? c->rate : 0;
  }
  // One page buffer a role, zeroed, of the page time's samples and spare more, each emptied
  // first (release: its memory given back). A role without a channel, a page time out of range
  // or memory that cannot be had leaves its buffer empty.
  void SizeRolePages(std::vector<int16_t> (&pages)[ROLE_COUNT], size_t spare, bool release) const {
    for (int32_t role = 0; role < ROLE_COUNT; ++role) {
      if (release) std::vector<int16_t>().swap(pages[role]);
      else pages[role].clear();
      const RespAnalyChannel* c = ChannelOf(role);
      if (!c || pageTime <= 0 || pageTime > kMaxPageTime) continue;
      try {
        pages[role].assign(size_t(c->rate) * size_t(pageTime) + spare, 0);
      } catch (const std::bad_alloc&) {
        pages[role].clear();
      }
    }
  }
};

}  // namespace airscan
