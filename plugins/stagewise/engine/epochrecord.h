// The events of the analysed page and the epoch record that the analysis fills for it; the
// automatic run keeps one epoch record per epoch in the result store.
#pragma once
#include <cstdint>

#include "plugins/stagewise/engine/condrecords.h"

namespace stagewise {

constexpr int32_t kEventCapacity = 200;

struct AUTOSTAGEEVENT {
  uint16_t Slot;      // 4 and 5 for the two halves of a REM pair
  uint16_t Artifact;  // 1 = marked as artefact
  int32_t Start;
  int32_t End;
  int32_t Min;        // trains: lowest trough; K-complexes: trough value (A/D)
  int32_t Max;        // trains: highest peak; K-complexes: peak value
  float Amplitude;    // physical units
  float FreqOrDur;    // trains: Hz; K-complexes and REM halves: ms
};

struct AUTOSTAGEEVENTLIST {
  uint32_t Examined;
  uint32_t Accepted;
  uint32_t AnalysedSamples;
  uint32_t AcceptedSamples;
  uint32_t EventCount;
  AUTOSTAGEEVENT Events[kEventCapacity];
};

struct AUTOSTAGEPAGEEVENTS {
  int32_t PagePosition;  // seconds
  AUTOSTAGEEVENTLIST List[kComponentPlaces];
};

// Ranks are 32-bit here: a 16-bit value and its 16-bit zero read as one.
struct AUTOSTAGEEPOCH {
  uint16_t CmpStage;
  uint16_t Stage;
  uint16_t EpochStage;
  int32_t StageScore;
  int32_t Score[10];
  int32_t EEGEMGRank, EEGEMGTime;
  float EEGEMGAmp;
  int32_t AlphaRank;
  uint32_t AlphaSlots, AlphaCount;
  int32_t AlphaTime;
  float AlphaAmp, AlphaFreq;
  int32_t ThetaRank;
  uint32_t ThetaSlots, ThetaCount;
  int32_t ThetaTime;
  float ThetaAmp, ThetaFreq;
  int32_t DeltaRank;
  uint32_t DeltaSlots, DeltaCount;
  int32_t DeltaTime;
  float DeltaAmp, DeltaFreq;
  int32_t KCompRank;
  uint32_t KCompSlots, KCompCount;
  int32_t KCompTime;
  float KCompAmp, KCompDur;
  int32_t SpindleRank;
  uint32_t SpindleSlots, SpindleCount;
  int32_t SpindleTime;
  float SpindleAmp, SpindleFreq;
  int32_t EMGRank, EMGTime;
  float EMGFactor;
  float EMGAmp, EMGAmp1, EMGAmp2;
  float EMGPP, EMGPP1, EMGPP2;
  int32_t HiEMGRank, HiEMGTime;
  float HiEMGAmp;
  int32_t EOGEMGRank, EOGEMGTime;
  float EOGEMGAmp;
  int32_t REMsRank, REMsCount;
  float REMsAmp, REMsAmp1, REMsAmp2, REMsDur;
  float SlotPP[10];
  int32_t EEGLevelRank;
  float EEGLevel;
  float FFTBand6Ratio;
  float EdgeFreq;
  float SpectrumValue;
  float SlotFFT[4][8];
  float BandRatio[5];
  float BandShareMin[5];
  float SpectrumTriple[3];
};

}  // namespace stagewise
