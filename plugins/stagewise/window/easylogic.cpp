#include "plugins/stagewise/window/easylogic.h"

#include <cstring>

#include "plugins/stagewise/engine/condfile.h"

namespace stagewise {

const char kStandardSetTitle[] = "標準条件";

namespace {
uint16_t Nibble(int16_t level) { return level >= 0 && level <= 2 ? static_cast<uint16_t>(level + 1) : 0; }
}  // namespace

SetList ConditionSetList(const std::string (&titles)[kNumberedSets], int32_t current) {
  SetList l{{{kStandardSetTitle, 0}}, -1, false};
  for (int32_t n = 1; n <= kNumberedSets; ++n)
    if (!titles[n - 1].empty()) l.sets.push_back({titles[n - 1], n});
  l.shown = l.sets.size() > 1;
  for (size_t i = 0; i < l.sets.size(); ++i)
    if (l.sets[i].number == current) l.selection = static_cast<int32_t>(i);
  return l;
}

std::string EasyCaption(const SetList& list, int32_t number) {
  if (number != 0)
    for (const ConditionSet& s : list.sets)
      if (s.number == number && !s.title.empty()) return "Easy Setting - " + s.title;
  return "Easy Setting..";
}

uint16_t EasyOkMask(int16_t eeg, int16_t emg, int16_t eog) {
  return static_cast<uint16_t>(Nibble(eeg) | Nibble(emg) << 4 | Nibble(eog) << 8 | kCondBands);
}

uint16_t EasyStoreMask(int32_t group, int16_t level) {
  if (group < 0 || group > 2) return 0;
  return static_cast<uint16_t>(Nibble(level) << (4 * group) | kCondBands);
}

ConditionSnapshot TakeConditions(const AUTOSTAGEINFO& info) {
  ConditionSnapshot s{};
  std::memcpy(s.cond, info.cond, sizeof s.cond);
  std::memcpy(s.band, info.band, sizeof s.band);
  std::memcpy(s.source, info.condSource, sizeof s.source);
  std::memcpy(s.condTitle, info.condTitle, sizeof s.condTitle);
  s.AutoCondExtend = info.AutoCondExtend;
  s.FFTScoreSw = info.FFTScoreSw, s.WindowType = info.WindowType;
  s.mtEpochs = info.mtEpochs, s.FFTPoint = info.FFTPoint;
  s.FFTMinFreq = info.FFTMinFreq, s.FFTMaxFreq = info.FFTMaxFreq, s.AlphaBandary = info.AlphaBandary;
  s.EOGEMGEpochLevel = info.EOGEMGEpochLevel, s.EEGEMGEpochLevel = info.EEGEMGEpochLevel;
  s.EpochREMLevel = info.EpochREMLevel;
  return s;
}

void RestoreConditions(AUTOSTAGEINFO& info, const ConditionSnapshot& s) {
  std::memcpy(info.cond, s.cond, sizeof s.cond);
  std::memcpy(info.band, s.band, sizeof s.band);
  std::memcpy(info.condSource, s.source, sizeof s.source);
  std::memcpy(info.condTitle, s.condTitle, sizeof s.condTitle);
  info.AutoCondExtend = s.AutoCondExtend;
  info.FFTScoreSw = s.FFTScoreSw, info.WindowType = s.WindowType;
  info.mtEpochs = s.mtEpochs, info.FFTPoint = s.FFTPoint;
  info.FFTMinFreq = s.FFTMinFreq, info.FFTMaxFreq = s.FFTMaxFreq, info.AlphaBandary = s.AlphaBandary;
  info.EOGEMGEpochLevel = s.EOGEMGEpochLevel, info.EEGEMGEpochLevel = s.EEGEMGEpochLevel;
  info.EpochREMLevel = s.EpochREMLevel;
}

}  // namespace stagewise
