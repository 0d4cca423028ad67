// The report items: one figure of a report record as the text of a cell, for the special
// printed forms and the special text layouts, which name an item by its number (1-338) and
// give the format in the layout file.
#pragma once
#include <cstdint>

#include "plugins/stagewise/engine/stageinfo.h"
#include "plugins/stagewise/views/reportformat.h"
#include "plugins/stagewise/views/stagereport.h"

namespace stagewise {

using REPORTITEM = int32_t;

// Item `item` of report record `record` (0-7) into out (kCellTextSize bytes) with format; the
// list index selects the wake-list entry of items 31-33 (0 elsewhere). Answers the text's
// length, negated when the value is flagged ("N/A", a time in bed under 8 hours, a sum that
// differs from the time in bed) and ReportErrorColor is above 0. A format that does not hold
// exactly one conversion of the item's kind (three integers for dates and clock times) is
// replaced by the stager's own ("%4.1f" minutes, "%3.1f" percentages, "%i" counts,
// "%2i:%02i:%02i" clock times, "%04i/%02i/%02i" dates). A record outside 0-7, no format or
// no buffer answer 0 and leave out as it was; an item without a figure gives "" and 0. In a
// record of the basic computation, the items whose figures only the full computation makes
// are "N/A" (flagged).
int32_t FormatReportItem(const AUTOSTAGEINFO& info, int32_t record, REPORTITEM item,
                         int32_t listIndex, const char* format, char* out);

}  // namespace stagewise
