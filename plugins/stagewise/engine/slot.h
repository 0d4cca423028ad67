// The host's display channels as the stager keeps them, and the ten analysis slots that bind
// the analysed roles (EEG1, EEG2, Alpha-EEG1, Alpha-EEG2, EOG1, EOG2, EMG, three spares) to them.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/plugsupport/chanvalues.h"
#include "plugins/stagewise/engine/condrecords.h"
#include "plugins/stagewise/engine/services.h"

namespace stagewise {

constexpr int kChannels = 96;
constexpr int kSlots = 10;

// One display channel of the viewer, filled from the host's channel table and the page feed.
struct AUTOSTAGECHANNEL {
  int16_t Shown;
  int16_t SignalType;  // SIGNALTYPE code: 4 EEG, 5 EOG, 6 EMG, ...
  int32_t Rate;
  int32_t CalEU;
  int32_t CalVU;
  int32_t OffsetCal;
  int32_t OffsetAD;
  int32_t Sensitivity;
  std::vector<int16_t> Page;  // the current page; owned by the record
  int32_t PageSamples;        // samples the page buffer was made for
  char Label[kLabelSize];
  char Unit[kLabelSize];
};

// A wave, K-complex or eye movement found on a slot's page; sample indices from the page start.
struct AUTOSTAGEDETECT {
  uint16_t Flag;
  int32_t Rate;
  int32_t Start;
  int32_t End;
  int32_t PeakPos;
  int32_t TroughPos;
  int32_t Value1;
  int32_t Value2;
  int32_t Value3;
  int32_t Value4;
  int32_t Value5;
};

// One second (EMG, EEG-EMG) or 0.2 s (EOG-EMG) of a slot's page, in A/D units.
struct AUTOSTAGELEVEL {
  uint16_t Flag;
  int32_t Min;
  int32_t Max;
  int32_t Range;
  int32_t Mean;
};

// One analysis slot; its role is fixed by its index.
struct AUTOSTAGESLOT {
  char Label[kLabelSize];  // channel label that binds the slot; empty = unbound
  int32_t ChannelIndex;    // -1 when unbound
  int32_t Rate;
  int32_t Sensitivity;
  int32_t CalEU;
  int32_t CalVU;
  int32_t OffsetCal;
  int32_t OffsetAD;
  int32_t EOGScale;  // tenths: 10, or 5 / -5 when EOG1 and EOG2 share a channel
  FilterHandle Filter;
  SpectrumHandle Spectrum;  // EEG slots 0-3 only
  int32_t FFTOrder;         // 8..12, 0 = no FFT
  int32_t FFTPoints;
  int32_t FFTStep;
  float BandAmpTotal;
  float Power538;
  float EdgeFreq;  // Hz
  float SpectrumValue;
  float BandAmp[5];
  float Band6Power;
  float SpectrumTriple[3];
  uint16_t CompSwitch[kComponentPlaces];
  int32_t CompCapacity[kComponentPlaces];
  int32_t CompCount[kComponentPlaces];
  // The result buffers: a component's detections or its level records, CompCapacity long.
  std::vector<AUTOSTAGEDETECT> CompDetect[kComponentPlaces];
  std::vector<AUTOSTAGELEVEL> CompLevel[kComponentPlaces];
  float MeanAmp;     // physical units
  float PeakToPeak;  // physical units
  // The night's own levels of Spindle and Theta (LearnNightLevel): each page's mean rectified
  // band amplitude (converter units) since the run began, in ascending order, and the rank
  // level in converter units that their median gives (0 = none yet; the condition file's
  // levels apply).
  std::vector<int32_t> NightBand[2];
  int64_t NightRankAD[2] = {0, 0};
};

// Where the channel values stand in a channel and the scale in a slot.
using StageChannelFields = plugsupport::ChannelFields<
    &AUTOSTAGECHANNEL::Shown, &AUTOSTAGECHANNEL::SignalType,
    plugsupport::ScaleFields<&AUTOSTAGECHANNEL::Rate, &AUTOSTAGECHANNEL::CalEU, &AUTOSTAGECHANNEL::CalVU,
                             &AUTOSTAGECHANNEL::OffsetCal, &AUTOSTAGECHANNEL::OffsetAD, &AUTOSTAGECHANNEL::Sensitivity>>;
using StageSlotScale = plugsupport::ScaleFields<&AUTOSTAGESLOT::Rate, &AUTOSTAGESLOT::CalEU, &AUTOSTAGESLOT::CalVU,
                                                &AUTOSTAGESLOT::OffsetCal, &AUTOSTAGESLOT::OffsetAD,
                                                &AUTOSTAGESLOT::Sensitivity>;

}  // namespace stagewise
