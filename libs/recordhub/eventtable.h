// The event table's rows as plain functions: code texts, manual types, where Enter goes next
// and taking an edited label.
#pragma once
#include <cstdint>
#include <string>

#include "hub.h"
#include "tablecells.h"

namespace recordhub {

std::string EventCodeText(int32_t code);  // "EVENT%04X" of the low 16 bits
inline bool IsManualEventType(int32_t code) { return (code & 0x1000) != 0; }

// The row after `row` in a table of `count` rows, the last row included, wrapping to row 1.
int32_t NextTableRow(int32_t row, int32_t count);
// The next manual type's row after `row` (1-based), wrapping; 0 when there is none.
int32_t NextManualEventRow(const Info& info, int32_t row);

// The code column (0) from L to L+78 and the label column (1) from L+80 to R.
Span EventColumnSpan(int column, int32_t L, int32_t R);
// The column a click at x selects: 1 for the label column, 0 elsewhere.
int EventColumnAt(int32_t x, int32_t L, int32_t R);

// Rows per page: never more than the entries, never dividing by a zero row height.
int32_t EventRowsPerPage(int32_t entries, int32_t height, int32_t inset, int32_t rowHeight);

// An edited label into entry row - 1 and to the manual events of its code; false (nothing
// changed) for rows outside the table or types that are not manual.
bool CommitEventLabel(Info& info, int32_t row, const char* text);

}  // namespace recordhub
