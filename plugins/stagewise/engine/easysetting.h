// The easy setting's measurement: a short run over the first epochs of a recording whose
// amplitudes say which level preset (Small, Middle, Big) suits its EEG, chin EMG and EOG, so
// that the detection levels follow the recording's own amplitudes rather than one fixed set.
#pragma once
#include <cstdint>

#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

// What the measurement found over the measured epochs, as the easy setting dialog shows it.
struct EasyMeasurement {
  int32_t epochs;  // measured epochs that had a stage
  float eegEstimate, eegMin, eegMax;
  float emgMean, emgMin, emgMax;
  float eogMean, eogMin, eogMax;
  int16_t eegClass, emgClass, eogClass;  // 0 Small, 1 Middle, 2 Big
};

// The measurement over the stored epochs from the run's start epoch, as many as were
// measured and not beyond those stored. The suggested classes also go to AutoSetEEGLevel,
// AutoSetEMGLevel and AutoSetEOGLevel.
EasyMeasurement EasySetupResult(AUTOSTAGEINFO& info);

// The easy setting's OK with the suggested classes: they become the easy levels, the
// conditions are read again with their presets, the judgement defaults are set for the
// easy-setting type and the night spectrum starts anew.
void ApplyEasySetting(AUTOSTAGEINFO& info);

}  // namespace stagewise
