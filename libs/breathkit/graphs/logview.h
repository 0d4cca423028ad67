// What the event table shows and how it answers, as plain numbers and texts: its columns and
// rows, the cell texts of each family, the selection by mouse, scrolling, the cursor exchange
// with the owner, the popup menus and the editing commands. The window procedure draws and
// routes; everything it decides comes from here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "breathkit.h"

namespace breathkit::logview {

// ---- columns and rows -------------------------------------------------------------------------

constexpr int kMaxColumns = 9;  // "No.", "Type" and at most seven more (Pes)

// Columns after "No." and "Type": 4 respiration, 2 arousal, 4 PLMs, 7 Pes; 3 for the hit test
// of any other family.
int FurtherColumns(int family);
// The header title of a column, "" past the family's last one.
const char* ColumnTitle(int family, int column);

struct Geometry {
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // the client area inside the border
  int32_t rowHeight = 3;
  int32_t rowsPerPage = 0;
  int32_t noColumnWidth = 0, typeColumnWidth = 0;
  int family = 0;
  int columns() const { return 2 + FurtherColumns(family); }
  // Column c spans [x0, x1) (x1 where the next begins); false past the last.
  bool Column(int c, int32_t* x0, int32_t* x1) const;
  // Row slot r spans y0 to y1 inclusive; the header is [top, top + rowHeight).
  bool Row(int r, int32_t* y0, int32_t* y1) const;
};

// Rows of a page: (client height - 2 x border + 1) div rowHeight, rowHeight at least 3.
int32_t RowsPerPage(int32_t clientHeight, int32_t border, int32_t rowHeight);
// The vertical scroll maximum for n events, 0 when they fit on a page.
int32_t ScrollMaximum(int32_t events, int32_t rowsPerPage);

struct Hit {
  int column;
  int32_t row;  // 1-based event number: topRow + slot + 1
};
bool HitTest(const Geometry& g, int32_t topRow, int32_t x, int32_t y, Hit* hit);

// ---- selection --------------------------------------------------------------------------------

struct Selection {
  int32_t column = 0;
  int32_t first = 0;  // 1-based; the anchor while dragging
  int32_t last = 0;
};
// Whether the cell of a column and a row (1-based) is highlighted: never column 0, nothing
// while the earlier row lies above the first row shown.
bool Highlighted(const Selection& s, int32_t topRow, int column, int32_t row);

struct SelectEffect {
  bool changed = false;
  bool capture = false;
  bool releaseCapture = false;
  bool postCursor = false;
};
SelectEffect PressAt(Selection& s, int16_t* dragging, bool hit, const Hit& h);
SelectEffect MoveTo(Selection& s, int16_t dragging, bool hit, const Hit& h);
SelectEffect ReleaseAt(Selection& s, int16_t* dragging, bool hit, const Hit& h);

// ---- scrolling --------------------------------------------------------------------------------

// The top row after a scroll-bar code (SB_*); *clearSelection for the thumb position; *moved
// when the table is to be shown again (every code but thumb tracking and unknown ones).
int32_t ScrollTop(int code, int32_t thumb, int32_t topRow, int32_t rowsPerPage, int32_t maximum,
                  bool* clearSelection, bool* moved);
// The top row after a wheel delta: -d/120 rows, upward stops at 0, a downward move past the
// maximum is not made.
int32_t WheelTop(int32_t delta, int32_t topRow, int32_t maximum);

// ---- cursor exchange --------------------------------------------------------------------------

// RVW_SETCURSOR: the index found for the second (-1 none) places the page and the selection.
void PlaceCursor(int32_t index, int32_t rowsPerPage, int32_t* topRow, Selection* s);
// The index of the family's Find call for a point (family 3 and others: 0).
int32_t FindIndex(HRESPINFO h, int family, int32_t point);
// RVW_GETCURSOR: the start second of event selLast, its end with endWanted (Shift or Ctrl held).
int32_t CursorSecond(HRESPINFO h, int family, int32_t selLast, bool endWanted);

// ---- cells ------------------------------------------------------------------------------------

struct Event {
  int32_t code = 0, start = 0, duration = 0, extra = 0;
  int32_t a[9] = {};
  float b[8] = {};
};
int32_t EventCount(HRESPINFO h, int family);
Event ReadEvent(HRESPINFO h, int family, int32_t index);
// The text of a cell of event index (0-based) e; column 0 is the row number.
std::string CellText(HRESPINFO h, int family, int column, int32_t index, const Event& e);
// The type text of a code of the family.
std::string TypeText(int family, int32_t code);
// The "Pos." text of a respiration code.
const char* PositionText(int32_t code);
// Whether an event starting at the point lies in the analysed part of the night (white cells).
bool InsideAnalysis(const RESPINFO& r, int32_t startPoint);

// ---- popup and commands -----------------------------------------------------------------------

struct MenuRow {
  uint16_t id;       // 0: a separator
  const char* text;
};
struct Menu {
  const MenuRow* rows = nullptr;
  size_t count = 0;
  bool empty() const { return count == 0; }
};
Menu PopupMenu(int family, int selColumn);

enum class Action { None, TextCopy, Delete, SetType, SetPosition };
struct Command {
  Action action = Action::None;
  int32_t value = 0;   // the type code or the RESPPOS value
  int32_t dialog = 0;  // the confirmation of a delete
  bool all = false;    // a delete of every event of the family
};
// What command id does in a family with the selection in selColumn; allHeld is the state of
// Shift when the command is handled.
Command Resolve(int family, int selColumn, uint32_t id, bool allHeld);
// The selected events as indexes, cut at the family's last event; false when none is selected.
bool SelectedIndexes(const Selection& s, int32_t events, int32_t* first, int32_t* last);
// Carries out a type or position change, or (after its confirmation) a delete, on the record;
// answers the notification to post (RVWN_EVENTEDIT, RVWN_POSITIONEDIT), 0 when nothing was done.
int Apply(HRESPINFO h, int family, const Command& c, const Selection& s);

}  // namespace breathkit::logview
