// What the trend graph list (NAUTOGRAPHTABLE of the GRAPHSETUP dialog) decides without a
// window: the cells' texts and which of them a row's kind lets the user change, the column
// geometry, each column's right-button menu, a choice applied to the selected rows, the title
// edit, and the scrolling. Only rows 1 to min(graph count, 16) are ever chosen for or written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

enum GraphTableColumn : int32_t {
  GT_NO = 0,
  GT_TYPE = 1,
  GT_TITLE = 2,
  GT_SIGNAL = 3,
  GT_CHLABEL = 4,
  GT_ANALYSIS = 5,
  GT_TIME = 6,
  GT_MIN = 7,
  GT_MAX = 8,
  kGraphTableColumns = 9,
};
constexpr int32_t kGraphTableRows = 16;
// Menu ids: 3050 + n for the choice n of most columns, 3030-3070 for the scales, and a range of
// their own for the channels (3100 + channel), so that every one of the 96 channels can be chosen.
constexpr int32_t kChoiceBase = 3050, kChoiceFirst = 3030, kChoiceLast = 3090;
constexpr int32_t kChannelChoiceBase = 3100, kChannelChoiceLast = 3100 + kChannels - 1;
constexpr int32_t kTitleEditId = 3500;
constexpr int32_t kTitleLimit = 30;

const char* GraphTableHeader(int32_t column);
// The signal type's name, nullptr for a code without one (the record file library answers it).
using SignalNameFn = const char* (*)(int32_t code);

std::string GraphTableCell(const AUTOSTAGEINFO& info, int32_t row, int32_t column, SignalNameFn names);
bool GraphTableEditable(int16_t kind, int32_t column);
// Rows that may be chosen for: 1 .. min(UseTrend, 16).
int32_t GraphTableRowLimit(const AUTOSTAGEINFO& info);

// The column widths: 0-2 fixed (3, 12, 16 character units), 3-8 share the rest equally.
struct CellSpan {
  int32_t left, right;
};
CellSpan GraphTableColumnSpan(int32_t column, int32_t unit, int32_t width);
// The column under x (-1 for none).
int32_t GraphTableColumnAt(int32_t x, int32_t unit, int32_t width);

struct TableMenuItem {
  int32_t id;
  std::string text;
};
// The menu of a column for the selection whose last row is `row`; empty for none.
std::vector<TableMenuItem> GraphTableMenu(const AUTOSTAGEINFO& info, int32_t column, int32_t row, SignalNameFn names);
// A menu choice `id` applied to rows first..last of the column (held to the row limit); false
// when nothing changed.
bool GraphTableApply(AUTOSTAGEINFO& info, int32_t column, int32_t first, int32_t last, int32_t id);
// The title edit's text stored in the row's record, held to 31 characters.
bool GraphTableSetTitle(AUTOSTAGEINFO& info, int32_t row, const char* text);

// Scrolling: the scroll range's end (0 for none) for a count and visible rows (header included).
int32_t GraphTableRangeEnd(int32_t count, int32_t visible);
// The new top row for a scroll code (0 line up, 1 line down, 2 page up, 3 page down), held to
// 0..range end; the top row itself for a code that does nothing.
int32_t GraphTableScroll(int32_t code, int32_t top, int32_t rangeEnd, int32_t visible);

}  // namespace stagewise
