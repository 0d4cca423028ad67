// The calibration table's rows as plain functions: column places, cell texts, the value
// menus as data, the in-place edit texts and commits, and copying rows to and from the
// channel records.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "chtable_menu.h"
#include "hub.h"
#include "tablecells.h"

namespace recordhub {

// Columns, numbered as RHINFO_CALTABLE_COLUMN (0 = "CH").
enum CalColumn : int {
  kCalType = 1, kCalRate, kCalLabel, kCalSens, kCalMode, kCalEU, kCalVU, kCalOffsetCal, kCalOffsetAD,
  kCalUnit, kCalDelay, kCalColumns = kCalDelay
};

// Where a column is drawn across the inset L..R; Delay only while `delay` (DelayEnableSw).
Span CalColumnSpan(int column, bool delay, int32_t L, int32_t R);
const char* CalColumnHeader(int column);
// The column a click at x selects: 0 for "CH", Rate, a hidden Delay and the gaps.
int CalColumnAt(int32_t x, bool delay, int32_t L, int32_t R);

// Row numbers the table can show: at most the channel slots and never past the 128 rows.
int32_t CalRowLimit(const Info& info);
// Row number r's calibration row (index r - 1 + E), nullptr outside 1..CalRowLimit.
CalRow* CalRowOf(Info& info, int32_t row);
const CalRow* CalRowOf(const Info& info, int32_t row);
// A row a click can select: a shown row of a signal that is neither OFF nor EVENT.
bool CalRowSelectable(const Info& info, int32_t row);

// One cell of a row; `typeName` is the name of the row's signal type.
Cell CalCell(const CalRow& row, int column, const char* typeName);

// The value menu of a column (empty for columns that take no menu value).
std::vector<MenuEntry> CalValueMenu(int column);
// A menu command of the selected column into every selected row; false when the command is
// not an item of that column's menu.
bool ApplyCalValue(Info& info, int command);

// The text and character limit an edit of `column` starts with; false for columns that are
// not edited in place.
bool CalEditText(const CalRow& row, int column, std::string* text, int32_t* limit);
// An edited text into row `row`: true when the column takes text.
bool CommitCalEdit(Info& info, int column, int32_t row, const char* text);

// 0: channel records into the calibration rows; 1: back. Other directions do nothing.
void TransferCalRows(Info& info, int direction);
// Selection marks (the rows' extra field): 1 on the rows lo..hi, 0 on every other row.
void MarkCalRows(Info& info, int32_t start, int32_t end);

}  // namespace recordhub
