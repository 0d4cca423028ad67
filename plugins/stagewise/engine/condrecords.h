// The records that the analysis condition file fills: one detection condition per sleep
// component, the stage-judgement rule table with the night statistics kept beside it, and
// the FFT bands. Plain data, zero when created.
//
// Units: frequencies in 1/100 Hz (800 = 8.00 Hz), durations in ms, amplitude levels in uV of
// the channel's physical unit, "%TIME" values in integer percent of the epoch.
#pragma once
#include <cstdint>

namespace stagewise {

// Component index of the detection conditions, the slots' component places and the event lists.
enum AUTOSTAGECOMPONENT : int32_t {
  COMP_ALPHA = 0,
  COMP_DELTA = 1,
  COMP_SPINDLE = 2,
  COMP_THETA = 3,
  COMP_EMG = 4,
  COMP_REMS = 5,
  COMP_KCOMPLEX = 6,
  COMP_EEGEMG = 7,
  COMP_EOGEMG = 8,
};
constexpr int kComponents = 9;       // components that have a condition section
constexpr int kComponentPlaces = 16;  // places per array; 9 to 15 stay zero
constexpr int kLabelSize = 32;        // labels and titles: 31 characters and the terminator
constexpr int kFFTBands = 6;

// One component's detection condition. Fields 29 on are the automatic levels' (never in the file);
// MinLevel1/2 and RankMinLevel1/2 are copies for the two EOG channels, REMs only.
struct AUTOSTAGECOMPCOND {
  int16_t Enable;
  int16_t FilterSw;
  int16_t Color;
  int32_t WaveN;
  int32_t Angle;
  int32_t PhaseDelay;
  int32_t MinDur;
  int32_t MaxDur;
  int32_t MinLevel;
  int32_t MinLevel1;
  int32_t MinLevel2;
  int32_t MaxLevel;
  int32_t MinFreq;
  int32_t MaxFreq;
  int32_t MinFilter;
  int32_t MaxFilter;
  int32_t ContHFF;
  int32_t RankMinLevel;
  int32_t RankMinLevel1;
  int32_t RankMinLevel2;
  int32_t RankMaxLevel;
  int32_t RankMinFreq;  // REMs and K-Complex: duration, ms
  int32_t RankMaxFreq;
  int32_t ScaleMinLevel;
  int32_t ScaleMaxLevel;
  int32_t ScaleMinFreq;
  int32_t ScaleMaxFreq;
  char Label[kLabelSize];
  // Automatic levels.
  int16_t AutoLevelReady;
  int32_t AutoEpochs;
  float AutoMeanLevel;
  float AutoMeanLevel1;
  float AutoMeanLevel2;
  float AutoSDLevel;
  float AutoMeanFreq;  // Hz (REMs: duration)
  float AutoSDFreq;
  int32_t NewMinLevel;
  int32_t NewMinLevel1;
  int32_t NewMinLevel2;
  int32_t NewRankMaxLevel;
  int32_t NewRankMinFreq;
  int32_t NewRankMaxFreq;
};

// Rows of the judgement threshold table, in their order in the record.
enum JudgeThresholdRow : int32_t {
  TH_MT = 0,
  TH_EMG,
  TH_HIEMG,
  TH_EOGEMG,
  TH_DELTA,
  TH_ALPHA,
  TH_THETA,
  TH_SPINDLE,
  TH_KCOMP,
  TH_REMS,
  kThresholdRows
};
constexpr int kThresholdEntries = 4;  // Threshold1..3 and a fourth that no key fills

// The stage-judgement rule table (keys of section SCOREJUDGE) with the run's night statistics
// lying between them. The rule switches named "2WCheck", "212Check", "434Check" in the file
// are Check2W, Check212, Check434 here.
struct AUTOSTAGEJUDGE {
  int16_t RetryAutoLevelSw;
  int16_t AutoLevelRetryCount;
  int16_t EasyEEGLevel;  // 0 Small, 1 Middle, 2 Big
  int16_t EasyEMGLevel;
  int16_t EasyEOGLevel;
  int32_t EMGRefCount;
  float EMGRefLevel;
  float EMGRefSum;
  float EMGRefPPSum;
  int16_t AutoSetEEGLevel;
  int16_t AutoSetEMGLevel;
  int16_t AutoSetEOGLevel;
  float NightREMEMGAmp;
  float NightNREMEMGAmp;
  float NightREMEMGPP;
  float NightNREMEMGPP;
  float EMGPercentile[101];
  float NightSpectrum[3];
  int16_t AutoSleepOnset;
  int16_t REMEMGLevelSel;
  int16_t EasySetType;  // 0 Normal, 1 Sleep Apnea
  int16_t WMWCheck;
  int16_t MWCheck;
  int16_t MWMCheck;
  int16_t W1WCheck;
  int16_t W2WCheck;
  int16_t M1MCheck;
  int16_t MRMCheck;
  int16_t WRWCheck;
  int16_t RWRCheck;
  int16_t Check2W;
  int16_t Check212;
  int16_t Check434;
  int32_t SpindleSens;
  int32_t AlphaTimeSens;
  int32_t AlphaCountSens;
  int32_t REMMinInterval;  // s
  int32_t REMInsInterval;  // s
  int32_t EMGHistMaxVal;   // uV
  int32_t EEGEdgePercent;
  int32_t EEGEdgeFreq;
  int32_t EdgeMinRangeFreq;
  int32_t EdgeMaxRangeFreq;
  int32_t Threshold[kThresholdRows][kThresholdEntries];
};

// One FFT band; the leading 16-bit value is not carried by the file.
struct AUTOSTAGEFFTBAND {
  int16_t Reserved;
  int32_t MinFreq;
  int32_t MaxFreq;
  char Label[kLabelSize];
};

}  // namespace stagewise
