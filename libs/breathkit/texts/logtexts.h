// The event log texts: the whole list of one event family as a delimited table, for the event
// table's clipboard copy. English only.
#pragma once
#include <string>

#include "libs/breathkit/record/hypport.h"

namespace breathkit {

enum class LogFamily { kResp, kArousal, kPlms, kPes };

// The text of a family's log: the Stage column from the stages of hyp (none when hyp is null
// or has no scored epoch). False, and out untouched, for a record that is not live.
bool EventLogText(HRESPINFO info, LogFamily family, const HypnogramPort* hyp, int32_t separator, std::string* out);

}  // namespace breathkit
