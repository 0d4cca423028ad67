// What the trend definition grid (NVIEWRESPGRAPHTABLE inside GRAPHSETUP) decides without a
// window: the header and cell texts of each kind with their cell class, the defaults a kind
// brings, each column's popup and a command applied to the selected rows, Insert and Delete
// Trace, the in-place edit's rules (min/max swapping), the column geometry and the scrolling.
// The grid edits the record's condition directly; GRAPHSETUP keeps the copy for Cancel.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/airscan/window/respanaly.h"

namespace airscan_plug {

constexpr int kGridColumns = 12;
enum GridColumn : int {
  GC_NO, GC_TYPE, GC_TITLE, GC_SIGNAL, GC_CHLABEL, GC_ANALYSIS, GC_DIVTIME, GC_MIN, GC_MAX, GC_LOLIMIT, GC_HILIMIT,
  GC_COLOR
};
constexpr int kGridCommandBase = 2000;
constexpr int kInsertTraceCommand = 1660, kDeleteTraceCommand = 1661;
constexpr int kGridTitleChars = 30, kGridNumberChars = 8;

enum class CellClass : uint8_t { Empty, NotApplicable, Fixed, Editable };
struct GridCell {
  std::string text;
  CellClass cls = CellClass::Empty;
  bool red = false;  // a Ch Label that no channel of the recording has
};

// The signal type's name, nullptr for a code without one (SIGSTORE answers it).
using SignalNameFn = const char* (*)(int32_t code);

const char* GridHeader(int column);
// Row is 1-based; rows beyond the used count show only their number.
GridCell GridCellOf(const RespAnalyInfo& r, int row, int column, SignalNameFn names);

// The kind's defaults (the kind itself set too); respDivTime is RESPINFO_DIVTIME of the record.
void ApplyKindDefaults(RespTrendTrace& t, int kind, int32_t respDivTime);

struct GridMenuItem {
  int id;
  std::string text;
  int32_t value;
};
// The popup of a column for a row (1-based); empty for none. dsaEnabled offers DSA among the kinds.
std::vector<GridMenuItem> GridMenu(const RespAnalyInfo& r, int column, int row, bool dsaEnabled, SignalNameFn names);
// A popup command applied to rows first..last (1-based, held to the used traces); false when
// nothing changed. Insert/Delete go through the functions below.
bool GridApply(RespAnalyInfo& r, int column, int first, int last, int id, int32_t respDivTime, SignalNameFn names,
               bool dsaEnabled);

// Insert Trace at row (1-based): false when refused (16 used or row 16).
bool GridInsertTrace(RespTrendCondition& c, int row);
// Whether Delete Trace may ask its confirmation; GridDeleteTrace then does it.
bool GridCanDeleteTrace(const RespTrendCondition& c, int row);
void GridDeleteTrace(RespTrendCondition& c, int row);

// The in-place edit: whether a cell takes one, the text it starts with, and the edited text
// stored (false when nothing changed).
bool GridEditable(const RespTrendTrace& t, int column);
std::string GridEditText(const RespTrendTrace& t, int column);
bool GridStoreEdit(RespTrendTrace& t, int column, const char* text);

// Geometry: number 3 units, type and title 12 units, the rest split in nine.
struct GridSpan {
  int left, right;
};
GridSpan GridColumnSpan(int column, int unit, int width);
int GridColumnAt(int x, int unit, int width);

// Scrolling (code 0 line up, 1 line down, 2 page up, 3 page down): the new top row.
int GridScroll(int code, int top, int used, int rowsPerPage);

}  // namespace airscan_plug
