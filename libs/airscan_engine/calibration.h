// The physiological calibration: over the pages the user moves through, the normal breath
// amplitude of flow, chest and abdomen (a hysteresis cycle finder), the alpha and EMG content
// of both EEGs and the resting EMG of both legs. Its levels are the detectors' references.
#pragma once
#include <cstdint>

#include "libs/airscan_engine/records.h"

namespace airscan {

class Calibration {
 public:
  Calibration(RespEngineState& s, const EnginePorts& ports) : s_(s), ports_(ports) {}

  // Roles matched, filters made and designed, records and cycle tables afresh, flags clear.
  // The caller matched the roles just before (RespEngineApplyCondition).
  void start();
  // One channel page (the host's samples, left untouched): every role on that channel.
  void feed(int32_t channel, const int16_t* samples, int32_t count);
  // After the page's last channel: true once MaxPhysiCalTime seconds are collected (the
  // calibration ends).
  bool pageDone();
  // The levels and flags from the collected seconds; posts the result dialog's command. A
  // matched respiratory role with fewer than 3 cycles leaves the respiration flag clear, with
  // or without the dialog.
  void finish();
  // The per-role page buffers (also made by start, freed at the end).
  void allocPages();
  void freePages();

  int32_t Capacity() const;  // seconds a calibration collects

 private:
  void MeasureBreath(int32_t role, const RespAnalyChannel& c, const int16_t* samples, int32_t seconds);
  void MeasureEEG(int32_t role, const RespAnalyChannel& c, const int16_t* samples, int32_t seconds);
  void MeasureLeg(int32_t role, const RespAnalyChannel& c, const int16_t* samples, int32_t seconds);

  RespEngineState& s_;
  EnginePorts ports_;
};

// The cycle finder over filtered samples (positions from startPos on); answers the cycles stored.
int32_t RespCalFindCycles(RespCalBlock& b, const int16_t* samples, int32_t count, int32_t startPos, int32_t rate);
// Level, sd and count of the valid cycles of the collected seconds; answers the count.
int32_t RespCalCycleStats(RespCalBlock& b, int32_t collectedSeconds, int32_t rate);

// The calibration result dialog's level edits: a text read as a number and truncated is taken
// when it lies in 1..10000; anything else keeps the old value and the dialog beeps.
struct LevelEdit {
  int32_t value;
  bool accepted;
};
LevelEdit PhysCalLevelEdit(const char* text, int32_t old);

// The integer square root, truncated.
int64_t IntSqrt(int64_t v);

}  // namespace airscan
