// The Pes report: its figures (PesReportFigures of the record) and its tables.
#pragma once
#include <cstdint>

#include "libs/breathkit/record/record.h"

namespace breathkit {

// Rewrites every Pes figure of the record from its Pes list; all 0 with Pes analysis off,
// without a list or while DivTime is not valid. Takes the report time bases and the onset and
// end seconds as the last respiratory report run left them.
int32_t PesReport(RESPINFO& r);

}  // namespace breathkit
