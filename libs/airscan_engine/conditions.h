// The analysis conditions of a RESPLOG.INI: [RESPAUTO] (switches, levels, durations and the
// role labels) and [HRINFO]; a missing key keeps the value the state holds.
#pragma once
#include "libs/airscan_engine/records.h"

namespace airscan {

void ReadConditions(const char* path, RespEngineState& s);

}  // namespace airscan
