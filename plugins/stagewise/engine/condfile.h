// The analysis condition file "NHYPAUTO.INF" (or the numbered set "NHYPAUTO<n>.INF") of the
// settings folder: FFT set-up, slot labels, FFT bands, one detection condition per component
// in a standard version and three level presets, and the stage-judgement rule table.
//
// A group mask chooses what is read or written:
//   bits 0-3   EEG group (ALPHA, THETA, SPINDLE, DELTA, KCOMP and EEGEMG sections),
//   bits 4-7   EMG group (EMG and EOGEMG sections),
//   bits 8-11  EOG group (EOG section),
//              each 0 = skip, 1 = "_S" (Small), 2 = "_M" (Middle), 3 = "_B" (Big) preset
//              sections, any other value = the standard sections;
//   bits 12-15 any set: the six FFT band sections;
//   0x777 in bits 0-11: all three groups from the standard sections and, besides, sections
//              ANALYSIS, SINGALLABEL, the FFT bands and SCOREJUDGE.
#pragma once
#include <cstdint>

#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

constexpr uint16_t kCondEverything = 0x777;  // 1911
constexpr uint16_t kCondBands = 0x1000;
// What the easy setting measures with: the Middle EEG and EMG presets, the Big EOG preset and
// the FFT bands.
constexpr uint16_t kEasyMeasureMask = 0x1322;

// Fills the selected groups from the file; everything else keeps its value. Also sets the
// condition-set title ("標準条件", or key Title of a numbered set) and resets the set number
// to 0 when the numbered file is missing. Missing keys or a missing file read the defaults.
void ReadAnalysisCondition(AUTOSTAGEINFO& info, uint16_t mask);

// Writes the selected groups into the file in one save; keys that are only ever read are left
// as the file has them. A component group whose values came from a level preset is not
// written to the standard sections (it would replace the standard conditions with the
// preset's). False when the file could not be saved (the old file then stays as it was).
bool WriteAnalysisCondition(AUTOSTAGEINFO& info, uint16_t mask);

// The mask that a recording's opening reads: each group's preset from the easy-setting levels
// (0 Small, 1 Middle, 2 Big; another level skips the group) and the FFT bands.
uint16_t PresetConditionMask(const AUTOSTAGEJUDGE& judge);

// The path of the condition file that the record's set number chooses (the standard file when
// the numbered one is missing, with the set number reset to 0); empty when it is too long.
void ConditionFilePath(AUTOSTAGEINFO& info, char (&path)[kPathSize]);

}  // namespace stagewise
