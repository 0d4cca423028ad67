// The analysis of one page: every bound slot through its filters, detectors and FFT, then
// the page's events, their artefact marks, the epoch record's measures and its stage scores;
// and the stores that an automatic run fills (one epoch record per epoch, the trend points).
#pragma once
#include <cstdint>

#include "plugins/stagewise/engine/banks.h"
#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

void AnalyseEpoch(AUTOSTAGEINFO& info, const AnalysisLibraries& libs);
// The FFT measures of one EEG slot over its page.
void MeasureSlotSpectrum(AUTOSTAGEINFO& info, AUTOSTAGESLOT& slot, int32_t slotIndex, const AnalysisLibraries& libs,
                         const int16_t* page, int16_t* work, int32_t count);
// Both halves of a pair of events, or neither when the list has no room for two.
bool AddEventPair(AUTOSTAGEEVENTLIST& list, const AUTOSTAGEEVENT& first, const AUTOSTAGEEVENT& second);
void CollectEpochEvents(AUTOSTAGEINFO& info, AUTOSTAGEPAGEEVENTS& events, int32_t position);
void MarkEventArtifacts(AUTOSTAGEINFO& info, AUTOSTAGEPAGEEVENTS& events, int32_t position);
void ComputeEpochParameters(AUTOSTAGEINFO& info, AUTOSTAGEPAGEEVENTS& events, int32_t position);
void ClearEpochParameters(AUTOSTAGEINFO& info);

// The result store for the recording's epochs; false (and no store) when it cannot be made.
bool AllocEpochResults(AUTOSTAGEINFO& info);
void FreeEpochResults(AUTOSTAGEINFO& info);
void AllocTrendBuffers(AUTOSTAGEINFO& info);

}  // namespace stagewise
