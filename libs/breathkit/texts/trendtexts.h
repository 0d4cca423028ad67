// The report tables of the leg movements and of the heart-rate, CPAP and EMG trends, on the
// table writer of the main report tables. The heart-rate table reads the stage labels of the
// hypnogram; its port form lets the tests give it a scripted one.
#pragma once
#include <cstdint>

#include "libs/breathkit/record/hypport.h"
#include "platform/movable.h"
#include "summarytext.h"

namespace breathkit {

// The frame of these tables: a live record, a served language and a block that locks; then
// write(record, table) and the table delivered whole or not at all.
template <class Write>
int32_t WriteRecordTable(HRESPINFO h, int32_t option, int32_t language, HRESPBLOCK block, int32_t separator,
                         Write write) {
  const RESPINFO* r = Lock(h);
  if (!r) return 0;
  const int32_t lang = uint16_t(language);
  if (LabelText(lang, Label::Total) == nullptr) return 0;
  plat::MovableLockGuard<char> bytes(block);
  if (!bytes) return 0;
  SummaryTable t(lang, uint16_t(option) != 0, SeparatorOf(separator));
  write(*r, t);
  return t.Deliver(bytes.get(), plat::MovableSize(block));
}

// Whether the heart-rate figures count a stage on its own under a scoring standard (R&K:
// REM, stages 1-4, Stage 1-REM, Alpha-Delta; not Wake or MT). A stage they do not count has no
// line in the table: a share of 0.0 beside the hypnogram's MT time would read as none.
bool HrCountsStage(int32_t scoreMode, int32_t stage);

// The heart-rate summary with the scoring standard and stage labels of a hypnogram port.
int32_t HrTrendText(HRESPINFO info, const HypnogramPort& hyp, int32_t option, int32_t language, HRESPBLOCK text,
                    int32_t separator);

}  // namespace breathkit
