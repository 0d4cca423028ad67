// What the list control shows and how it answers the mouse and the scroll bar, in plain
// functions over the instance's list state: the control's window procedure only dispatches.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dbase.h"

namespace archivist {

// Column numbers of the displayed columns.
enum ListColumn : int32_t {
  kColFilename = 1, kColType = 2, kColRecTime = 3, kColDate = 6, kColTime = 7, kColFormat = 8, kColId = 10,
  kColName = 11, kColSex = 13, kColAge = 15, kColSection = 16, kColInspecter = 18,
};

// Fills titles and widths of the instance's language, marks them shown and writes the
// display order (the Format column only while DBI_FILETYPES is nonzero).
void BuildColumnTable(DBaseInfo& info);
// The displayed columns in order (the order list up to its 0, at most 40).
std::vector<int32_t> DisplayedColumns(const DBaseInfo& info);
// The cell text of an entry; centred reports whether the column centres it.
std::string CellText(const DBaseEntry& entry, int32_t column);
bool CentredColumn(int32_t column);
// "%2i:%02i:%02i" of the recording's length.
std::string RecordingDuration(const DBaseEntry& entry);

// The inner rectangle of the control (client inset by the border), in client coordinates.
struct Inner {
  int32_t left, top, right, bottom;
};

// Visible rows (header included) for an inner height; sets the scroll range: 0 .. count - R
// while R is below the count, else 0 .. 0 with the top row 0. A top row beyond the new range
// is brought back into it.
void MeasureRows(ListState& list, int32_t listCount, int32_t innerHeight);
// The list position at (x, y), 0 for the header row and below the last row.
int32_t HitTest(const ListState& list, int32_t listCount, const Inner& inner, int32_t x, int32_t y);
// The selection's rows from the smaller to the larger of anchor and end.
void SelectionRange(const ListState& list, int32_t& first, int32_t& last);
// On release after a drag: anchor the smaller, end the larger position.
void NormaliseDrag(ListState& list);

// The wheel: true when the top row changed (the selection stays).
bool WheelScroll(ListState& list, int32_t delta);
// Scroll-bar codes as the system numbers them.
enum ScrollCode { kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5 };
// A scroll-bar code: true when the list must be repainted. The thumb's position clears the
// selection; lines and pages keep it; tracking only moves the thumb.
bool ScrollBarAction(ListState& list, int32_t code, int32_t thumb);

// One row of the context menu: its id, text and whether it is grey (0 for the separator).
struct MenuRow {
  int32_t id;
  std::string text;
  bool greyed;
};
constexpr int32_t kMenuDelete = 500, kMenuRename = 501, kMenuImageDelete = 502, kMenuExport = 510;
// The rows offered for the current selection (none while nothing is selected).
std::vector<MenuRow> ContextMenuRows(const DBaseInfo& info);
// The notification code that a menu choice posts, 0 for others.
int32_t MenuNotification(int32_t id);

// The open rule of DBI_OPENMODE: 0 channel files, 1 also element files, 2 channel files or
// VELM, 3 channel or element files or VELM, 4 and above nothing.
bool MayOpen(uint16_t openMode, const DBaseEntry& entry);

// Notification codes of the list control.
constexpr int32_t kListSelected = 10, kListDoubleClick = 11, kListRename = 50, kListDelete = 51, kListExport = 52,
                  kListImageDelete = 53;

}  // namespace archivist
