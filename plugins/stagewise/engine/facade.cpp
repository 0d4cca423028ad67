/*
 * Drives a run over the borrowed record: a begin call makes the epoch store and sets the run
 * state, page calls analyse and fill the store, and an end call clears the state. Both passes go
 * through StartStore and then StartRun, so no run counts as started without its store. Beginning a
 * run does not bind the slots; Configure has to come first.
 */
#include "plugins/stagewise/engine/facade.h"

#include "plugins/stagewise/engine/epoch.h"
#include "plugins/stagewise/engine/judge.h"
#include "plugins/stagewise/engine/slots.h"

namespace stagewise {

void StageEngine::Configure(int32_t judgeType) {
  SetDefaultJudgeLevels(info_, judgeType);
  BuildAnalysisSlots(info_, libs_);
  SetupSlotFilters(info_, libs_);
}

bool StageEngine::StartStore(bool trends) {
  if (trends) AllocTrendBuffers(info_);
  if (!AllocEpochResults(info_)) return false;
  AUTOSTAGEJUDGE& j = info_.judge;
  j.EMGRefCount = 0;
  j.EMGRefSum = j.EMGRefPPSum = j.EMGRefLevel = 0;
  // Each run learns the night's own wave levels afresh.
  for (AUTOSTAGESLOT& s : info_.slot)
    for (int k = 0; k < 2; ++k) s.NightBand[k].clear(), s.NightRankAD[k] = 0;
  info_.preScore = 1;
  return true;
}

void StageEngine::StartRun() {
  // Rounds down to a whole epoch: 60 s with 30 s epochs starts at epoch 2. An epoch time of 0
  // gives epoch 0 instead of a division by zero.
  info_.runStartEpoch = info_.epochNext = info_.epochTime > 0 ? info_.runStartPosition / info_.epochTime : 0;
  info_.runState = 1;
  info_.runStartTick = host_.TickCount();
}

bool StageEngine::BeginRun(int32_t startSeconds) {
  info_.epochsMeasured = 0;
  if (!StartStore(!info_.easyMeasuring)) return false;
  info_.judge.AutoLevelRetryCount = 0;
  info_.runStartPosition = startSeconds > 0 ? startSeconds : 0;
  StartRun();
  return true;
}

void StageEngine::AnalysePage() {
  AnalyseEpoch(info_, libs_);
  if (!Running()) return;
  StoreEpochResult(info_, libs_.hypno, 1);
  ++info_.epochsMeasured;
}

bool StageEngine::BeginEasyMeasurement(int32_t startSeconds) {
  // Set before BeginRun, which reads it to leave out the trend buffers, and taken back if no run
  // starts.
  info_.easyMeasuring = 1;
  if (BeginRun(startSeconds)) return true;
  info_.easyMeasuring = 0;
  return false;
}

EasyMeasurement StageEngine::EndEasyMeasurement() {
  info_.runState = 0;
  info_.easyMeasuring = 0;
  return EasySetupResult(info_);
}

void StageEngine::EndRun() {
  if (!Running()) return;
  // Cleared before the judging, so Running() is already false when the host is called from there.
  info_.runState = 0;
  RunAutoStaging(info_, libs_.hypno, host_);
}

bool StageEngine::BeginSecondPass() {
  info_.epochsMeasured = 0;
  SetupSlotFilters(info_, libs_);
  if (!StartStore(true)) return false;
  // BeginRun zeroes this count, so it tells the passes apart. runStartPosition stays as the first
  // run left it.
  ++info_.judge.AutoLevelRetryCount;
  StartRun();
  return true;
}

}  // namespace stagewise
