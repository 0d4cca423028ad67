// The analysis slots: which channel each role reads, its filter elements and FFT object, its
// result buffers, and the judgement defaults that depend on the easy-setting type and the
// epoch length.
#pragma once
#include <cstdint>

#include "plugins/stagewise/engine/banks.h"
#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

enum SlotRole : int32_t {
  SLOT_EEG1 = 0,
  SLOT_EEG2 = 1,
  SLOT_ALPHA1 = 2,
  SLOT_ALPHA2 = 3,
  SLOT_EOG1 = 4,
  SLOT_EOG2 = 5,
  SLOT_EMG = 6,
  kRoleSlots = 7,
};

enum SignalTypeCode : int16_t { SIGNAL_EEG = 4, SIGNAL_EOG = 5, SIGNAL_EMG = 6 };

constexpr int32_t kSlotFilterElements = 18;
constexpr int32_t kFFTElement = 16;
constexpr int32_t kPeakFilterElement = 17;
constexpr int32_t kPeakFilterHFF = 2500;  // 25 Hz

// Whether the role of the slot runs the component at all (its filter may still be off).
bool SlotHasComponent(int32_t slot, int32_t component);
// Level records per page second of a level component, 0 for a detection component.
int32_t LevelRecordsPerSecond(int32_t slot, int32_t component);

void SetDefaultJudgeLevels(AUTOSTAGEINFO& info, int32_t type);
void AutoSearchChannels(AUTOSTAGEINFO& info, const AnalysisLibraries& libs);
void BuildAnalysisSlots(AUTOSTAGEINFO& info, const AnalysisLibraries& libs);
void SetupSlotFilters(AUTOSTAGEINFO& info, const AnalysisLibraries& libs);
void AllocComponentBuffers(AUTOSTAGEINFO& info);
// Deletes every slot's filter and FFT object (the window's end does this through its services).
void DeleteSlotObjects(AUTOSTAGEINFO& info, const AnalysisLibraries& libs);
void FreeComponentBuffers(AUTOSTAGEINFO& info);
// The FFT length a slot of this rate uses, its order and block step; order 0 = no FFT.
void ChooseFFT(int32_t rate, int32_t fftPoint, int32_t* points, int32_t* order, int32_t* step);
int32_t EdgeFrequencyForAge(int32_t years, int32_t months);

}  // namespace stagewise
