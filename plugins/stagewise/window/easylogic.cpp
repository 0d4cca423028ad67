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

namespace {
// The snapshot and the record name these fields alike: one copy serves both ways.
template <class To, class From>
void CopyConditions(To& to, const From& from) {
  std::memcpy(to.cond, from.cond, sizeof to.cond);
  std::memcpy(to.band, from.band, sizeof to.band);
  std::memcpy(to.condSource, from.condSource, sizeof to.condSource);
  std::memcpy(to.condTitle, from.condTitle, sizeof to.condTitle);
  to.AutoCondExtend = from.AutoCondExtend;
  to.FFTScoreSw = from.FFTScoreSw, to.WindowType = from.WindowType;
  to.mtEpochs = from.mtEpochs, to.FFTPoint = from.FFTPoint;
  to.FFTMinFreq = from.FFTMinFreq, to.FFTMaxFreq = from.FFTMaxFreq, to.AlphaBandary = from.AlphaBandary;
  to.EOGEMGEpochLevel = from.EOGEMGEpochLevel, to.EEGEMGEpochLevel = from.EEGEMGEpochLevel;
  to.EpochREMLevel = from.EpochREMLevel;
}
}  // namespace

ConditionSnapshot TakeConditions(const AUTOSTAGEINFO& info) {
  ConditionSnapshot s{};
  CopyConditions(s, info);
  return s;
}

void RestoreConditions(AUTOSTAGEINFO& info, const ConditionSnapshot& s) { CopyConditions(info, s); }

}  // namespace stagewise
