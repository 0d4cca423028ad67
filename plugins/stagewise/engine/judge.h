// The run's store of epoch results and the whole-night judgement over it: night statistics,
// the EMG threshold of REM sleep, stages for the epochs the per-epoch pass left open, and the
// context rules (neighbours, sleep onset, REM periods, spindle runs). The judged stages go to
// the hypnogram as pre-stages.
#pragma once
#include <cstdint>
#include <vector>

#include "plugins/stagewise/engine/banks.h"
#include "plugins/stagewise/engine/stagecode.h"
#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

// Copies the current epoch record into the store at the next index and writes its stage as
// the epoch's pre-stage; the current record's CmpStage becomes the manual stage of that
// epoch. Nothing when there is no store or it is full. The run passes mode 1.
void StoreEpochResult(AUTOSTAGEINFO& info, Hypno* hypno, int32_t mode = 1);

// What a judgement worked with and what each pass left, for the tests and the bench.
struct JudgeTrace {
  float RemThr = 0;   // EMG level from which an epoch counts as high EMG (0: none)
  float SpecThr = 0;  // spectrum level below which an epoch's spectrum counts as low
  int32_t EMGSamples = 0;
  std::vector<uint16_t> After[16];  // the stages of epochs 0..count-1 after passes 1-15
};

// Judges the stored night (from the run's first epoch to the next store index) and writes
// every stored epoch's stage as pre-stage. Nothing without a store or a stored epoch.
void JudgeNightStages(AUTOSTAGEINFO& info, Hypno* hypno, JudgeTrace* trace = nullptr);

// The epoch counts the judgement works with; an epoch length of 0 or less counts as 30 s.
struct JudgeSpans {
  int32_t ThreeMin;  // epochs in three minutes
  int32_t REMMin;    // shortest REM period kept, in epochs
  int32_t REMGap;    // longest gap between REM periods that is filled, in epochs
};
JudgeSpans JudgeNightSpans(const AUTOSTAGEINFO& info);

// The histogram's full scale in uV: EMGHistMaxVal, or 100 when that is 0 or less.
int32_t EMGHistogramScale(const AUTOSTAGEJUDGE& judge);

}  // namespace stagewise
