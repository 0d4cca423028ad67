// Binding the analysis slots to the recording's channels and preparing their filters, FFT
// objects and result buffers.
#include "plugins/stagewise/engine/slots.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <new>

#include "plugins/stagewise/engine/detectors.h"

namespace stagewise {
namespace {

constexpr uint32_t Bit(int32_t c) { return 1u << c; }

// Components of each role, as the slot's filter elements and detectors know them.
constexpr uint32_t kRoleComponents[kSlots] = {
    Bit(COMP_DELTA) | Bit(COMP_SPINDLE) | Bit(COMP_THETA) | Bit(COMP_KCOMPLEX) | Bit(COMP_EEGEMG),
    Bit(COMP_DELTA) | Bit(COMP_SPINDLE) | Bit(COMP_THETA) | Bit(COMP_KCOMPLEX) | Bit(COMP_EEGEMG),
    Bit(COMP_ALPHA) | Bit(COMP_EEGEMG),
    Bit(COMP_ALPHA) | Bit(COMP_EEGEMG),
    Bit(COMP_REMS) | Bit(COMP_EOGEMG),
    Bit(COMP_REMS) | Bit(COMP_EOGEMG),
    Bit(COMP_EMG),
    0, 0, 0,
};
constexpr int32_t kElementsInUse[kSlots] = {18, 18, 17, 17, 18, 18, 16, 0, 0, 0};

bool ChannelInUse(const AUTOSTAGECHANNEL& ch) { return ch.Shown != 0; }

void CopyLabel(char* to, const char* from) {
  std::strncpy(to, from, kLabelSize - 1);
  to[kLabelSize - 1] = '\0';
}

// An empty label or the channel panel's "OFF" names no channel, even one labelled so.
bool LabelBinds(const char* slotLabel, const char* channelLabel) {
  return slotLabel[0] != '\0' && std::strcmp(slotLabel, "OFF") != 0 &&
         std::strncmp(slotLabel, channelLabel, kLabelSize) == 0;
}

// The signal types a slot may read: with the channel extension the EOG and EMG slots take
// every type the channel panel lists for them, so that the user's pick there is honoured.
bool SlotTakesType(const AUTOSTAGEINFO& info, int32_t slot, int16_t type) {
  if (slot <= SLOT_ALPHA2) return type == SIGNAL_EEG;
  const bool extended = info.AutoChExtendSw != 0 && (type == SIGNAL_EEG || type == SIGNAL_EOG || type == SIGNAL_EMG);
  if (slot <= SLOT_EOG2) return type == SIGNAL_EOG || extended;
  if (slot == SLOT_EMG) return type == SIGNAL_EMG || extended;
  return false;
}

void ClearSlotResults(AUTOSTAGESLOT& s) {
  for (int c = 0; c < kComponentPlaces; ++c) {
    s.CompDetect[c].clear();
    s.CompDetect[c].shrink_to_fit();
    s.CompLevel[c].clear();
    s.CompLevel[c].shrink_to_fit();
    s.CompCapacity[c] = 0;
    s.CompCount[c] = 0;
  }
}

// The scalp region an EEG label names by its first electrode (a letter, then a digit or z):
// 'F' frontal (F3, F4, Fz; not the prefrontal Fp leads), 'C' central, 'O' occipital, 0 another.
char ScalpRegion(const char* label) {
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
  const char next = label[0] ? label[1] : '\0';
  const bool electrode = std::isdigit(static_cast<unsigned char>(next)) || next == 'z' || next == 'Z';
  return electrode && (c == 'F' || c == 'C' || c == 'O') ? c : 0;
}

// A recording with a frontal derivation: EEG1 a central one, EEG2 the frontal one, where the
// published rules judge slow waves; the alpha slots the occipital ones. False (nothing bound)
// without a frontal or without a central derivation.
bool BindByRegion(AUTOSTAGEINFO& info, const int* eeg, int count) {
  int frontal = -1, central = -1, occipital[2] = {-1, -1};
  for (int k = 0; k < count; ++k) {
    const char region = ScalpRegion(info.channel[eeg[k]].Label);
    if (region == 'F' && frontal < 0) frontal = eeg[k];
    else if (region == 'C' && central < 0) central = eeg[k];
    else if (region == 'O' && occipital[0] < 0) occipital[0] = eeg[k];
    else if (region == 'O' && occipital[1] < 0) occipital[1] = eeg[k];
  }
  if (frontal < 0 || central < 0) return false;
  const int alpha1 = occipital[0] >= 0 ? occipital[0] : central;
  const int alpha2 = occipital[1] >= 0 ? occipital[1] : alpha1;
  const int pick[4] = {central, frontal, alpha1, alpha2};
  for (int s = 0; s < 4; ++s) CopyLabel(info.slot[s].Label, info.channel[pick[s]].Label);
  return true;
}

}  // namespace

bool SlotHasComponent(int32_t slot, int32_t component) {
  return slot >= 0 && slot < kSlots && component >= 0 && component < kComponentPlaces &&
         (kRoleComponents[slot] & Bit(component)) != 0;
}

int32_t LevelRecordsPerSecond(int32_t slot, int32_t component) {
  if (!SlotHasComponent(slot, component)) return 0;
  if (component == COMP_EMG || component == COMP_EEGEMG) return 1;
  if (component == COMP_EOGEMG) return 5;
  return 0;
}

void SetDefaultJudgeLevels(AUTOSTAGEINFO& info, int32_t type) {
  AUTOSTAGEJUDGE& j = info.judge;
  if (type == 0 || type == 1) {
    j.SpindleSens = 2;
    j.WRWCheck = 1;
    j.W1WCheck = 1;
    j.AlphaTimeSens = type == 0 ? 15 : 10;
    j.AlphaCountSens = type == 0 ? 100 : 10;
  }
  const bool shortEpoch = info.epochTime < 30;
  int32_t* emg = j.Threshold[TH_EMG];
  int32_t* hi = j.Threshold[TH_HIEMG];
  int32_t* delta = j.Threshold[TH_DELTA];
  emg[0] = shortEpoch ? 30 : 15, emg[1] = 50;
  hi[0] = shortEpoch ? 25 : 15, hi[1] = 50;
  // Delta's second rank (stage 3) from slow waves over 20 % of the epoch, as the published rules
  // score it: from 30 % the stage 3 of broken nights, whose slow waves cover 20-45 %, was stage 2.
  delta[0] = shortEpoch ? 20 : 15, delta[1] = shortEpoch ? 35 : 20, delta[2] = shortEpoch ? 60 : 50;
}

void ChooseFFT(int32_t rate, int32_t fftPoint, int32_t* points, int32_t* order, int32_t* step) {
  // These rates give no whole number of seconds per longer block; 512 points suit them all.
  const int32_t length = (rate == 128 || rate == 250 || rate == 256) ? 512 : fftPoint;
  *points = length;
  *order = 0;
  *step = 0;
  static const int32_t kLength[] = {256, 512, 1024, 2048, 4096};
  static const int32_t kStep[] = {250, 500, 1000, 2000, 4000};
  for (int k = 0; k < 5; ++k) {
    if (length == kLength[k]) {
      *order = 8 + k;
      *step = kStep[k];
    }
  }
}

int32_t EdgeFrequencyForAge(int32_t years, int32_t months) {
  if (years == 0 && months == 0) return 2250;  // age not given
  if (years < 5) return 1950;
  if (years < 11) return 2050;
  if (years < 16) return 2150;
  if (years < 31) return 2200;
  return 2250;
}

void AutoSearchChannels(AUTOSTAGEINFO& info, const AnalysisLibraries& libs) {
  if (info.AutoChSearchSw) {
    const int32_t channels = std::min<int32_t>(std::max<int32_t>(info.channelCount, 0), kChannels);
    if (libs.hypno && libs.hypno->GetInfo(HYPNO_USERINFO, 0) != 0) {
      for (int i = 0; i < kRoleSlots; ++i) {
        info.slot[i].Label[0] = '\0';
        const int32_t n = libs.hypno->GetInfo(HYPNO_USERDATA, i);
        if (n >= 1 && n <= channels && ChannelInUse(info.channel[n - 1])) CopyLabel(info.slot[i].Label, info.channel[n - 1].Label);
      }
    } else {
      int eeg[kChannels], eog[2], emg = -1, ne = 0, no = 0, all = 0;
      for (int c = 0; c < channels; ++c) {
        const AUTOSTAGECHANNEL& ch = info.channel[c];
        if (!ChannelInUse(ch)) continue;
        if (ch.SignalType == SIGNAL_EEG) {
          eeg[all++] = c;
          ne = std::min(all, 4);
        }
        else if (ch.SignalType == SIGNAL_EOG && no < 2) eog[no++] = c;
        else if (ch.SignalType == SIGNAL_EMG && emg < 0) emg = c;
      }
      // Which found EEG channel each of slots 0-3 takes, by how many were found.
      static const int kPick[5][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 1}, {0, 1, 2, 2}, {0, 1, 2, 3}};
      if (ne > 0 && !BindByRegion(info, eeg, all))
        for (int s = 0; s < 4; ++s) CopyLabel(info.slot[s].Label, info.channel[eeg[kPick[ne][s]]].Label);
      if (no > 0) {
        CopyLabel(info.slot[SLOT_EOG1].Label, info.channel[eog[0]].Label);
        CopyLabel(info.slot[SLOT_EOG2].Label, info.channel[eog[no - 1]].Label);
      }
      if (emg >= 0) CopyLabel(info.slot[SLOT_EMG].Label, info.channel[emg].Label);
    }
  }
  BuildAnalysisSlots(info, libs);
  SetupSlotFilters(info, libs);
}

void BuildAnalysisSlots(AUTOSTAGEINFO& info, const AnalysisLibraries& libs) {
  for (AUTOSTAGESLOT& s : info.slot) {
    s.ChannelIndex = -1;
    if (s.Filter) libs.filters->Delete(s.Filter);
    s.Filter = nullptr;
  }
  if (!info.recordOpen) return;
  const int32_t channels = std::min<int32_t>(std::max<int32_t>(info.channelCount, 0), kChannels);
  for (int c = 0; c < channels; ++c) {
    const AUTOSTAGECHANNEL& ch = info.channel[c];
    if (!ChannelInUse(ch)) continue;
    for (int s = 0; s < kRoleSlots; ++s) {
      if (!SlotTakesType(info, s, ch.SignalType) || !LabelBinds(info.slot[s].Label, ch.Label)) continue;
      info.slot[s].ChannelIndex = c;
      if (s == SLOT_EOG1 || s == SLOT_EOG2) info.slot[s].EOGScale = 10;
    }
  }
  AUTOSTAGESLOT* slots = info.slot;
  if (slots[SLOT_EOG1].ChannelIndex >= 0 && slots[SLOT_EOG1].ChannelIndex == slots[SLOT_EOG2].ChannelIndex) {
    // One channel read by both: each slot sees half of it, EOG2 inverted, so that the pairing
    // of opposite movements still works on a single derivation.
    slots[SLOT_EOG1].EOGScale = 5;
    slots[SLOT_EOG2].EOGScale = -5;
  }
  if (slots[SLOT_ALPHA1].ChannelIndex < 0) slots[SLOT_ALPHA1].ChannelIndex = slots[SLOT_EEG1].ChannelIndex;
  if (slots[SLOT_ALPHA2].ChannelIndex < 0)
    slots[SLOT_ALPHA2].ChannelIndex =
        slots[SLOT_EEG2].ChannelIndex >= 0 ? slots[SLOT_EEG2].ChannelIndex : slots[SLOT_EEG1].ChannelIndex;

  for (int i = 0; i < kSlots; ++i) {
    AUTOSTAGESLOT& s = slots[i];
    if (s.Spectrum) libs.spectrum->Delete(s.Spectrum);
    s.Spectrum = nullptr;
    if (s.ChannelIndex < 0) continue;
    const AUTOSTAGECHANNEL& ch = info.channel[s.ChannelIndex];
    s.Filter = libs.filters->Create(kSlotFilterElements);
    plugsupport::CopyChannelScale<StageSlotScale, StageChannelFields>(s, ch);
    if (i > SLOT_ALPHA2) continue;
    ChooseFFT(s.Rate, info.FFTPoint, &s.FFTPoints, &s.FFTOrder, &s.FFTStep);
    if (s.FFTOrder > 0) {
      s.Spectrum = libs.spectrum->Create(s.FFTOrder);
      if (s.Spectrum) {
        libs.spectrum->SetWindow(s.Spectrum, info.WindowType);
        libs.spectrum->SetMode(s.Spectrum, 1);
        libs.spectrum->SetRate(s.Spectrum, s.Rate);
      }
    }
  }
  info.judge.EEGEdgeFreq = EdgeFrequencyForAge(info.ageYears, info.ageMonths);
}

void SetupSlotFilters(AUTOSTAGEINFO& info, const AnalysisLibraries& libs) {
  if (!info.recordOpen) return;
  FilterBank& f = *libs.filters;
  for (int i = 0; i < kSlots; ++i) {
    AUTOSTAGESLOT& s = info.slot[i];
    if (s.ChannelIndex < 0 || !s.Filter) continue;
    const int32_t inUse = kElementsInUse[i];
    f.Set(s.Filter, FILTER_ELEMENTS_IN_USE, 0, inUse);
    for (int e = 0; e < inUse; ++e) f.Set(s.Filter, FILTER_RATE, e, s.Rate);
    for (int c = 0; c < kComponentPlaces; ++c) {
      const bool on = SlotHasComponent(i, c) && c < kComponents && info.cond[c].Enable && info.cond[c].FilterSw;
      s.CompSwitch[c] = on ? 1 : 0;
      if (!on) continue;
      const AUTOSTAGECOMPCOND& cond = info.cond[c];
      if (cond.FilterSw == 1) {
        f.Set(s.Filter, FILTER_LFF, c, cond.MinFilter);
        f.Set(s.Filter, FILTER_HFF, c, cond.MaxFilter);
      } else if (cond.FilterSw == 2) {
        if (i != SLOT_EMG) f.Set(s.Filter, FILTER_HFF, c, cond.ContHFF);
        const int64_t lo = cond.MinFilter, hi = cond.MaxFilter;
        f.Set(s.Filter, FILTER_BPF_CENTER, c, static_cast<int32_t>((lo + hi) / 2));
        f.Set(s.Filter, FILTER_BPF_WIDTH, c, static_cast<int32_t>(std::clamp<int64_t>(hi - lo, INT32_MIN, INT32_MAX)));
      }
    }
    if (i <= SLOT_ALPHA2) {
      f.Set(s.Filter, FILTER_LFF, kFFTElement, info.FFTMinFreq);
      f.Set(s.Filter, FILTER_HFF, kFFTElement, info.FFTMaxFreq);
    }
    if (i == SLOT_EEG1 || i == SLOT_EEG2 || i == SLOT_EOG1 || i == SLOT_EOG2)
      f.Set(s.Filter, FILTER_HFF, kPeakFilterElement, kPeakFilterHFF);
    f.Design(s.Filter);
    f.ClearStates(s.Filter);
  }
  AllocComponentBuffers(info);
}

void AllocComponentBuffers(AUTOSTAGEINFO& info) {
  if (!info.recordOpen) return;
  FreeComponentBuffers(info);
  const int64_t seconds = std::max<int32_t>(info.pageTime, 0);
  for (int i = 0; i < kRoleSlots; ++i) {
    AUTOSTAGESLOT& s = info.slot[i];
    for (int c = 0; c < kComponents; ++c) {
      if (!SlotHasComponent(i, c)) continue;
      const int32_t perSecond = LevelRecordsPerSecond(i, c);
      // A buffer that cannot be had leaves the component without records.
      try {
        if (perSecond == 0) {
          s.CompDetect[c].assign(kDetectCapacity, AUTOSTAGEDETECT{});
          s.CompCapacity[c] = kDetectCapacity;
        } else {
          const int64_t records = seconds * perSecond;
          if (records <= 0 || records > INT32_MAX) continue;
          s.CompLevel[c].assign(static_cast<size_t>(records), AUTOSTAGELEVEL{});
          s.CompCapacity[c] = static_cast<int32_t>(records);
        }
      } catch (const std::bad_alloc&) {
        s.CompDetect[c].clear();
        s.CompLevel[c].clear();
        s.CompCapacity[c] = 0;
      }
    }
  }
}

void DeleteSlotObjects(AUTOSTAGEINFO& info, const AnalysisLibraries& libs) {
  for (AUTOSTAGESLOT& s : info.slot) {
    if (s.Filter) libs.filters->Delete(s.Filter);
    if (s.Spectrum) libs.spectrum->Delete(s.Spectrum);
    s.Filter = nullptr;
    s.Spectrum = nullptr;
  }
}

void FreeComponentBuffers(AUTOSTAGEINFO& info) {
  for (AUTOSTAGESLOT& s : info.slot) ClearSlotResults(s);
}

}  // namespace stagewise
