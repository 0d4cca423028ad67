// The event panels' logic over their records: the PanelEventArray of each panel, the
// selection that the mouse or the monitor drags, the popup menus as data, the scoring
// commands and what a panel paints. The panel window (panel_wnd.cpp) only turns these into
// messages, menus and GDI calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "menu.h"
#include "state.h"

namespace brainwatch {

constexpr int kPanelIdBase = 2000;  // control id of panel n is 2000 + n
constexpr int kPanelWindows = 5;    // panels 0..4 have windows; record 5 only an array

// Window title of panel 0..4 ("Resp Panel", ...); nullptr for other indexes.
const char* PanelTitle(int panel);
// The edit notification of a panel: 51 for panels 0 and 1, 53, 55, 57, 59 for 2..5.
int PanelEditCode(int panel);

// The panel has an array that matches its element count (a failed allocation leaves the
// count without an array).
bool HasEvents(const MonitorPanel& p);

// BWM_SETPANELEVENTS: a new array of pageSpanSec x 1000 / stepMs codes; at most `avail` are
// read from `codes` (NULL: none), the rest are 0. A step below 1 ms and a panel outside 0..5
// are refused and change nothing. Answers the new element count when codes were given,
// else 0.
int32_t SetPanelEvents(MonitorState& s, int panel, int32_t stepMs, const uint16_t* codes, size_t avail);

// BWPM_GETEVENTS: after an edit, and when n is at most the element count, the first n codes
// into out; answers the element count, or 0 when nothing was copied.
int32_t CopyEditedEvents(const MonitorPanel& p, size_t n, uint16_t* out);

// Where the monitor puts panel n's window: x, y, width and height in its client area.
struct PanelPlace {
  int32_t x, y, width, height;
};
PanelPlace PlacePanel(const MonitorPanel& p, const Rect& client, uint32_t monitorStyle, int32_t lineHeight);

// Element geometry inside the panel's inset rectangle `inner` (right and bottom exclusive).
// Drawing: element i spans x0..x1 (inclusive, at least one pixel).
struct PanelSpan {
  int32_t x0, x1;
};
PanelSpan ElementSpan(const Rect& inner, int32_t count, int32_t i);
// Hit test: element i occupies left + i x W / n up to that plus W / n + 1 (exclusive) over the
// full height; the first element that holds the point, or -1.
int32_t PanelHitTest(const Rect& inner, int32_t count, int32_t x, int32_t y);

// The mouse selection. Begin on an element (-1: the selection is cleared); drag and end act
// only while tracking and on an element. End orders the selection and answers whether the
// popup menu follows. Tracking ends in every case.
void BeginSelection(MonitorPanel& p, int32_t hit);
bool DragSelection(MonitorPanel& p, int32_t hit);
bool EndSelection(MonitorPanel& p, int32_t hit);
// BWPM_SETBOUND: side 0 sets selStart, 1 selEnd to the element hit (-1: nothing changes).
void SetBound(MonitorPanel& p, int side, int32_t hit);

// The popup menu of panel n for its current selection (Panel 3 shares panel 2's names).
std::vector<MenuEntry> BuildPanelMenu(const MonitorState& s, int panel);
// The preset item's text for panel 0 or 2 (panel 3 uses panel 2's form and names).
std::string PresetText(const MonitorState& s, int panel);

// A panel command 2500..2804 on panel n. Answers the notification the panel posts to its
// owner (the edit code, 60 + n for a delete request), 0 when nothing was done.
int ApplyPanelCommand(MonitorState& s, int panel, int id);
// PanelSetCode: code over selStart..e (see the .cpp); answers the edit notification or 0.
int PanelSetCode(MonitorState& s, int panel, uint16_t code);
// BWPM_CLEAREVENT: zeroes the event that holds element selStart (element 0 included);
// answers whether anything was cleared.
bool ClearEventAtSelection(MonitorPanel& p);
// BWPM_EDITEND with LOWORD 1: the command that quick scoring posts, 0 for none.
int QuickScoreCommand(const MonitorState& s, int panel, bool shift);

// What the panel paints for its array inside `inner`: the runs of equal non-zero codes.
struct PanelBar {
  int32_t first, last;  // elements
  PanelSpan span;            // x0 of the first to x1 of the last element
  uint16_t code;
  uint32_t fill, text;  // COLORREF
  int64_t lowerFill;    // COLORREF of the lower half (panel 2 subtypes 1-3), -1 none
  std::string label;
};
std::vector<PanelBar> PanelBars(const MonitorState& s, int panel, const Rect& inner);
// The colour a run's label is drawn in: its own text colour where it stands out from the fill
// (and from the lower half's fill), else black or white, whichever stands out more. The
// factory tables put green text on green and blue fills.
uint32_t ReadableTextColour(uint32_t text, uint32_t fill, int64_t lowerFill);
// The label of one run's code on panel n ("Apnea[Obs]", ...).
std::string PanelLabel(int panel, uint16_t code);

// The selection's marks: its x span and, with showSelDuration, the duration text and
// whether it is shorter than the panel's minimum event length. selectionKind -1: none.
struct SelectionMark {
  bool shown = false;
  PanelSpan span{0, 0};
  std::string duration;  // empty unless showSelDuration
  bool shortEvent = false;
};
SelectionMark PanelSelectionMark(const MonitorState& s, int panel, const Rect& inner);

}  // namespace brainwatch
