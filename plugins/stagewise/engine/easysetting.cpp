/*
 * Turns the stored epochs of a short measuring run into three amplitude classes, then commits
 * those classes as the easy levels. EasySetupResult reads the epoch store and leaves its classes
 * in the judge's AutoSet fields as well as in its result. ApplyEasySetting reads only those
 * fields, so it has to run after a measurement.
 */
#include "plugins/stagewise/engine/easysetting.h"

#include <algorithm>

#include "plugins/stagewise/engine/condfile.h"
#include "plugins/stagewise/engine/slots.h"
#include "plugins/stagewise/engine/stagecode.h"

namespace stagewise {

namespace {

// An estimate of 0 or less gives the middle class, so a measurement without usable epochs does not
// suggest Small.
int16_t EEGClass(float estimate) {
  if (estimate <= 0) return 1;
  return estimate < 10 ? 0 : estimate < 20 ? 1 : 2;
}

int16_t EMGClass(float mean) {
  if (mean <= 0) return 1;
  return mean < 3 ? 0 : mean < 12 ? 1 : 2;
}

int16_t EOGClass(float mean) { return mean < 60 ? 0 : mean < 120 ? 1 : 2; }

}  // namespace

EasyMeasurement EasySetupResult(AUTOSTAGEINFO& info) {
  EasyMeasurement m{};
  const int64_t stored = std::min<int64_t>(info.epochHighWater, static_cast<int64_t>(info.epochResults.size()));
  const int64_t first = std::max<int32_t>(info.runStartEpoch, 0);
  // Start 3 with 50 measured and 11 stored covers epochs 3 to 10.
  const int64_t end = std::min<int64_t>(first + std::max<int32_t>(info.epochsMeasured, 0), stored);
  double eegSum = 0, emgSum = 0, eogSum = 0;
  int64_t eegN = 0, emgN = 0, eogN = 0;
  bool counted = false;  // an epoch of W or S1-S4 has been counted
  for (int64_t e = first; e < end; ++e) {
    const AUTOSTAGEEPOCH& ep = info.epochResults[static_cast<size_t>(e)];
    const int s = ep.Stage;
    if (s == STAGE_NONE) continue;
    ++m.epochs;
    // Until a waking or NREM epoch is seen, every staged epoch starts the ranges afresh.
    if (!counted) {
      m.eegMin = m.eegMax = ep.EEGLevel;
      m.emgMin = m.emgMax = ep.EMGAmp;
      m.eogMin = m.eogMax = ep.REMsAmp;
    }
    if (s == STAGE_W || (s >= STAGE_S1 && s <= STAGE_S4)) {
      counted = true;
      eegSum += ep.EEGLevel, ++eegN;
      m.eegMin = std::min(m.eegMin, ep.EEGLevel), m.eegMax = std::max(m.eegMax, ep.EEGLevel);
      m.emgMin = std::min(m.emgMin, ep.EMGAmp), m.emgMax = std::max(m.emgMax, ep.EMGAmp);
      if (ep.EMGAmp < 150) emgSum += ep.EMGAmp, ++emgN;
    }
    // Epochs with no eye movement amplitude stay out, so they do not pull the mean down. REM adds
    // to this mean even before the ranges have settled.
    if ((s == STAGE_W || s == STAGE_REM || s == STAGE_S1 || s == STAGE_S2) && ep.REMsAmp != 0) {
      eogSum += ep.REMsAmp, ++eogN;
      m.eogMin = std::min(m.eogMin, ep.REMsAmp), m.eogMax = std::max(m.eogMax, ep.REMsAmp);
    }
  }
  const float eegMean = eegN ? static_cast<float>(eegSum / static_cast<double>(eegN)) : 0.f;
  // Halfway between the quietest epoch and the mean: 8 and 10 give 9.
  m.eegEstimate = (m.eegMin + eegMean) / 2;
  m.emgMean = emgN ? static_cast<float>(emgSum / static_cast<double>(emgN)) : 0.f;
  m.eogMean = eogN ? static_cast<float>(eogSum / static_cast<double>(eogN)) : 0.f;
  // The viewer's digital filter takes a quarter off what the display shows.
  if (info.digitalFilterSw) m.eegEstimate *= 1.25f, m.emgMean *= 1.25f, m.eogMean *= 1.25f;
  m.eegClass = EEGClass(m.eegEstimate);
  m.emgClass = EMGClass(m.emgMean);
  m.eogClass = EOGClass(m.eogMean);
  info.judge.AutoSetEEGLevel = m.eegClass;
  info.judge.AutoSetEMGLevel = m.emgClass;
  info.judge.AutoSetEOGLevel = m.eogClass;
  return m;
}

void ApplyEasySetting(AUTOSTAGEINFO& info) {
  AUTOSTAGEJUDGE& j = info.judge;
  // The easy levels must be in place before the preset mask is built from the judge.
  j.EasyEEGLevel = j.AutoSetEEGLevel;
  j.EasyEMGLevel = j.AutoSetEMGLevel;
  j.EasyEOGLevel = j.AutoSetEOGLevel;
  ReadAnalysisCondition(info, PresetConditionMask(j));
  SetDefaultJudgeLevels(info, j.EasySetType);
  for (float& v : j.NightSpectrum) v = 0;
}

}  // namespace stagewise
