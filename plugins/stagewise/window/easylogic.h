// What the easy setting dialog decides without a window: its condition-set list and caption, its
// epochs list, the condition masks of OK and of the Store buttons, and the conditions that a
// measurement's preset read replaces (kept so that Cancel can put them back).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

constexpr int kNumberedSets = 8;
// The first entry of the condition-set list, the standard file.
extern const char kStandardSetTitle[];

struct ConditionSet {
  std::string title;
  int32_t number;
};
struct SetList {
  std::vector<ConditionSet> sets;  // the standard set, then each numbered set with a title
  int32_t selection;               // the entry of the current set number; -1 none
  bool shown;                      // only with a numbered set to offer
};
// titles[n - 1]: Title of [ANALYSIS] of numbered set n (empty: not offered).
SetList ConditionSetList(const std::string (&titles)[kNumberedSets], int32_t current);
// "Easy Setting.." for the standard set or an untitled one, else "Easy Setting - " and the title.
std::string EasyCaption(const SetList& list, int32_t number);

// The epochs list: 10, 20, ... 80.
constexpr int32_t kEasyEpochEntries = 8;
constexpr int32_t EasyEpochsOfEntry(int32_t entry) { return 10 * (entry + 1); }
constexpr int32_t EasyEpochEntry(int32_t epochs) {
  return epochs % 10 == 0 && epochs >= 10 && epochs <= 80 ? epochs / 10 - 1 : -1;
}

// The mask that OK reads the conditions with: each group's preset of its class, and the bands.
uint16_t EasyOkMask(int16_t eeg, int16_t emg, int16_t eog);
// The mask a Store button writes: group 0 EEG, 1 EMG, 2 EOG with its class, and the bands.
uint16_t EasyStoreMask(int32_t group, int16_t level);

// The conditions a preset read replaces (the measurement's read, kEasyMeasureMask).
struct ConditionSnapshot {
  AUTOSTAGECOMPCOND cond[kComponentPlaces];
  AUTOSTAGEFFTBAND band[kFFTBands];
  CondSource condSource[kCondGroups];
  uint16_t AutoCondExtend;
  char condTitle[kLabelSize];
  int16_t FFTScoreSw, WindowType;
  int32_t mtEpochs, FFTPoint, FFTMinFreq, FFTMaxFreq, AlphaBandary;
  int32_t EOGEMGEpochLevel, EEGEMGEpochLevel, EpochREMLevel;
};
ConditionSnapshot TakeConditions(const AUTOSTAGEINFO& info);
void RestoreConditions(AUTOSTAGEINFO& info, const ConditionSnapshot& s);

}  // namespace stagewise
