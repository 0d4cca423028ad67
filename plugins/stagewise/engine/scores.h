// The stage scores of one epoch: additive rules over the current epoch record's measures, the
// choice of the epoch's stage from them, its mapping to the hypnogram's scoring standard, and
// the reference EMG level that an automatic run learns from quiet page halves.
#pragma once
#include <cstdint>

#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

// One change a score rule makes: add value to the score of code, or set it to value.
struct ScoreChange {
  uint8_t Code;  // AUTOSTAGECODE
  uint8_t Set;   // 0 add, 1 set
  int16_t Value;
};

// What a rule reads besides the epoch record: the conditions and the running reference.
struct ScoreContext {
  const AUTOSTAGEEPOCH& e;
  const AUTOSTAGEINFO& info;
  const int32_t* score;  // the scores as they stand when the row is reached
};

// One row of the rule table: the rule's number, when it applies, and its changes in order.
struct ScoreRule {
  int16_t Rule;        // 1-24; 15.n as 1500 + n
  bool (*When)(const ScoreContext&);
  ScoreChange Change[8];
};

// The rows in the order they are applied; Count = number of rows.
const ScoreRule* ScoreRuleTable(int32_t* count);

// The scores of the record's current epoch from its measures (the Score array is cleared
// first), then Stage, EpochStage and StageScore by the choice and the scoring standard.
void ScoreEpochStages(AUTOSTAGEINFO& info);
// The rule table alone on the current record's Score array (which it does not clear first).
void ApplyScoreRules(AUTOSTAGEINFO& info);
// The stage choice alone, from the current record's scores.
void ChooseEpochStage(AUTOSTAGEINFO& info);

// The EMG section's learning step: quiet halves of the page (amplitude and range in the
// expected proportion) feed the reference until 30 steps have been taken.
void LearnEMGReference(AUTOSTAGEINFO& info);

}  // namespace stagewise
