// What the trend graph windows show and how they answer the mouse and their popup commands, as
// plain numbers: the time mapping, the press/drag/release rules, the popup tables, which event
// gives which mark in which colour, the walk of an event list along the view, the duration
// heights, the reviewed shading and the hour axis. The window procedures only draw what these
// give them.
#pragma once
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "breathkit.h"

namespace breathkit::view {

// ---- time and pixels --------------------------------------------------------------------------

// The view of a graph: its plot starts at x = leftMargin and is plotWidth pixels wide; its left
// edge is second epochOffset + viewStart of the recording and it spans viewMinutes minutes.
struct TimeAxis {
  int32_t leftMargin = 0;
  int32_t plotWidth = 0;
  int32_t viewMinutes = 0;
  int32_t epochOffset = 0;
  int32_t viewStart = 0;
  // A plot without width or a view of no minutes has no mapping: nothing is drawn on it and
  // the mouse is ignored over it.
  bool Valid() const { return plotWidth > 0 && viewMinutes > 0; }
};
// The x of a second; false without a mapping.
bool SecondToX(const TimeAxis& a, int32_t second, int32_t* x);
// The second under an x; false without a mapping or for a second before the recording.
bool XToSecond(const TimeAxis& a, int32_t x, int32_t* second);

// RVW_REFRESH levels 0-2 draw the graph again; 3 and above keep the cached picture.
constexpr bool RefreshDropsPicture(uint32_t level) { return level < 3; }

// ---- press, drag and release --------------------------------------------------------------------

constexpr int32_t kDragReach = 3;         // pixels either side of the cursor line that start a drag
constexpr uint32_t kClickHoldMs = 180;    // a shorter click away from the line moves nothing

struct Box {  // inclusive pixel ranges
  int32_t left, top, right, bottom;
  bool Holds(int32_t x, int32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

struct Pointer {
  uint32_t pressTick = 0;
  uint16_t dragState = 0;  // 1 while the cursor line is dragged
  int32_t selStart = 0, selEnd = 0;
  int32_t cursorSecond = 0;
  int32_t cursorX = 0;
};

struct PointerEffect {
  bool capture = false;
  bool releaseCapture = false;
  bool redrawCursor = false;
  bool postCursor = false;  // RVWN_CURSOR
};

// keepsSelection: the bio and spectrum graphs keep the pressed-to-released range; the
// respiration, PLM and Pes graphs keep none (selStart and selEnd stay as they are).
PointerEffect Press(Pointer& p, const TimeAxis& a, const Box& plot, int32_t x, int32_t y, uint32_t tick,
                    bool keepsSelection);
PointerEffect Move(Pointer& p, const TimeAxis& a, int32_t x);
PointerEffect Release(Pointer& p, const TimeAxis& a, int32_t x, uint32_t tick, bool keepsSelection);

// ---- popup tables -------------------------------------------------------------------------------

struct Choice {
  uint16_t id;
  const char* label;
  int32_t value;
};
struct Choices {
  const Choice* rows;
  size_t count;
  const Choice* begin() const { return rows; }
  const Choice* end() const { return rows + count; }
  const Choice* Find(uint32_t id) const;  // nullptr for an id not in the table
};
Choices ViewTimeChoices();      // "View Time" 1200-1228: minutes across the graphs
Choices RespScaleChoices();     // respiration "Duration Scale" 1250-1261: the maximum in seconds
Choices PlmScaleChoices();      // PLM "Duration Scale" 1270-1276

// What a popup command did: the graph is drawn again, the owner is told (an RVWN_* code, 0 for
// none), or the picture goes to the clipboard.
struct CommandEffect {
  bool acted = false;
  bool refresh = false;
  int notify = 0;
  bool imageCopy = false;
};
// The respiration graph's commands on the record and its slot; *layout is window word 16.
CommandEffect RespGraphCommand(RESPINFO& r, int slot, uint16_t* layout, uint32_t id);
// The PLM graph's commands.
CommandEffect PlmGraphCommand(RESPINFO& r, int slot, uint32_t id);

// ---- events and their marks ---------------------------------------------------------------------

struct Entry {
  int32_t code, start, duration, extra;
};
// The list of a RespEventFamily (0, 1, 2, 4), in stored order; codes as the lists give them.
std::vector<Entry> ReadEntries(HRESPINFO h, int family);

enum class Mark {
  DurationBar,     // Complex layout: apnoeas and hypopnoeas inside the sleep window
  InverseBar,      // Complex layout: Cheyne-Stokes events hanging from the top, anywhere
  SeparateRow,     // Separate layout: classified apnoeas and hypopnoeas inside the sleep window
  CheyneStokes,    // the Cheyne-Stokes strip, anywhere
  Arousal,         // the arousal strip, inside the sleep window
  Pes,             // the Pes strip, inside the sleep window
  Plm,             // the PLM graph: in the sleep window, with a side and a colour
};
// The colour index (into the slot's trendColors) that an entry's mark takes, -1 when the entry
// gives no such mark. colorType is RESPINFO_RESPTRENDCOLOR.
int MarkColor(Mark m, const Entry& e, int colorType, bool inSleep);
// The row of the Separate layout (0 OA, 1 CA, 2 MA, 3 OH, 4 CH, 5 MH), -1 for none.
int SeparateRow(int32_t code);
// The row of a PLM (0 left, 1 right, 2 both), -1 for a PLM without a side.
int PlmRow(int32_t code);

// The sleep window in points: [first, end).
struct PointRange {
  int64_t first = 0, end = 0;
  bool Holds(int64_t p) const { return p >= first && p < end; }
};
PointRange SleepWindow(const RESPINFO& r);

// How a list is walked along a view: entries before origin are skipped; the walk ends at the
// first qualifying entry whose x lies beyond width (at or beyond it for print).
struct Walk {
  int64_t origin = 0;          // points
  int32_t pointsPerSecond = 0;
  int32_t width = 0;           // pixels from the label column
  int32_t viewMinutes = 0;
  bool stopAtEdge = false;     // print: an x equal to width ends the walk too
};
struct Placed {
  size_t index;
  int32_t x;     // from the label column
  int color;
};
std::vector<Placed> WalkMarks(const std::vector<Entry>& list, const Walk& w, Mark m, int colorType,
                              const PointRange& sleep);

// The height of a duration on a scale of min to max seconds over height pixels, at most
// limit; a scale without span (max not above min) draws flat.
int32_t DurationHeight(int32_t points, int32_t pointsPerSecond, int32_t height, int32_t minScale, int32_t maxScale,
                       int32_t limit);

// The PLM graph's bands above and below its three rows in a height of pixels. In full the title
// and legend band (topBand) stands above and the hour numbers (bottomBand) below, with a duration
// scale at each row. Rows whose marks are shorter than two lines draw no scale (its two labels
// would run into each other); rows too short to keep a line of text and 3 pixels each (in the
// plug-in's panel the graphs are a few lines high) draw no title or legend either, and if they are
// still shorter than a line, no hour numbers (the ticks stay): the movements stay in view.
struct PlmBands {
  int32_t top = 0;     // from the top to the first row
  int32_t bottom = 0;  // from the last row's bottom to the bottom
  bool title = true;   // title, unit and legend
  bool scale = true;   // the duration labels beside each row
  bool hours = true;   // the hour numbers under the axis
};
PlmBands PlmGraphBands(int32_t height, int32_t lineHeight, int32_t topBand, int32_t bottomBand);

// The width of the reviewed part from the label column, 0 when nothing is shaded.
int32_t ReviewedWidth(int32_t level, int32_t viewStart, int32_t width, int32_t viewMinutes);

struct HourTick {
  int32_t x;       // from the label column
  int32_t hour;    // the label
  int32_t minute;  // 0 on the hour; a view shorter than 3 hours is ticked more often (see
                   // TickSeconds), labelled "h:mm"
};
// The label of a tick: "23", or "23:15" off the hour.
std::string HourTickLabel(const HourTick& t);
// The seconds between two time ticks of a view: every 6 hours from 36 hours on, every hour
// from 3 hours, every 15 minutes above one hour, and below it the labelled times of the
// hypnogram strip beside the graphs (every 10 minutes from 30 minutes, every 4 below), so that
// a short view has times to read by at the strip's places.
int64_t TickSeconds(int32_t viewMinutes);
// The hour axis: clock mode adds the start time of day to the base (viewStart), a tick every
// TickSeconds.
std::vector<HourTick> HourTicks(int32_t viewStart, bool clockMode, int32_t startHour, int32_t startMinute,
                                int32_t startSecond, int32_t width, int32_t viewMinutes);

// RESPINFO_VIEWMINUTES of 0 is taken as 3600 and written back before drawing.
int32_t ViewMinutesForDrawing(RESPINFO& r);

// The minutes of the whole recording (its seconds rounded up to a minute), which a graph drawn
// into a report spans from its first second; the view's minutes when the length is unknown.
int32_t WholeRecordMinutes(const RESPINFO& r);

// Sets the record's view to the whole recording for the life of the object, then gives the
// window's view back: a printed graph covers the night whatever part the window shows.
class WholeRecordView {
 public:
  explicit WholeRecordView(RESPINFO& r) : r_(r), minutes_(r.viewMinutes), start_(r.viewStart) {
    r.viewMinutes = WholeRecordMinutes(r);
    r.viewStart = 0;
  }
  ~WholeRecordView() {
    r_.viewMinutes = minutes_;
    r_.viewStart = start_;
  }
  WholeRecordView(const WholeRecordView&) = delete;
  WholeRecordView& operator=(const WholeRecordView&) = delete;

 private:
  RESPINFO& r_;
  int32_t minutes_, start_;
};

// Which value labels of a graph's scale lines are drawn when the lines come closer than a line
// of text: the topmost line with a label always (the scale's top value), then down the plot
// each labelled line at least lineHeight below the last label kept; the others keep their
// grid line only. ys in any order; hasLabel tells which lines have a text at all.
std::vector<bool> ScaleLabelsShown(const std::vector<int32_t>& ys, const std::vector<bool>& hasLabel,
                                   int32_t lineHeight);

// Where the labels of a Position graph's level rows are drawn (the y of each label's middle),
// so that every row keeps its name: a label stays beside its line where there is room and is
// moved up or down just enough to keep a line of text from its neighbours, in the rows' order,
// with its middle between top and bottom (the band beside the plot below the title). Only
// when the band cannot hold them all are labels left out: it keeps as many as it holds,
// spread over the rows from the lowest to the highest. kNoLabel for a row without a label.
constexpr int32_t kNoLabel = INT32_MIN;
std::vector<int32_t> LevelLabelPlaces(const std::vector<int32_t>& ys, const std::vector<bool>& hasLabel,
                                      int32_t lineHeight, int32_t top, int32_t bottom);

// Where the value labels of one lane's scale lines are drawn (the y of each label's middle,
// a label lineHeight high), so that each stays inside its own lane, between top and bottom
// (the lane's baseline): a label whose line lies nearer the lane's edge than half a line moves
// in, never across the edge into the lane beside it. The top value (the smallest y) always
// keeps its label; a label that would come within a line of one kept above it is left out
// (kNoLabel), its line keeping its tick. A lane lower than a line keeps the top value only,
// in its middle.
std::vector<int32_t> LaneLabelPlaces(const std::vector<int32_t>& ys, int32_t lineHeight, int32_t top, int32_t bottom);

// ---- the title band --------------------------------------------------------------------------

// One legend entry of a title band: its line starts at `at` per cent of the graph's width, is
// lineLength per cent long, and its word starts wordAt per cent after the line's start and is
// wordWidth pixels wide.
struct LegendSpec {
  int32_t at, lineLength, wordAt, wordWidth;
};
struct LegendPlace {
  int32_t line, lineEnd, word;
};
// Where the legend entries go in a graph of this left edge and width whose title line ends at
// titleEnd: each at its share of the width, but never before the title's end or the previous
// word's end plus gap, so that a long title (and its unit) or a narrow graph does not run the
// words together. The entries that would then run past the right edge are left out, with every
// entry after them.
std::vector<LegendPlace> PlaceLegend(int32_t left, int32_t width, int32_t titleEnd, int32_t gap,
                                     const std::vector<LegendSpec>& entries);

// The printed unit of a value trend ("%", "cm") goes on the title line after the title: the
// plot's top value label stands half a line above the plot and under the half line below the
// title, so a unit there would sit on it. x and y of the unit's text.
struct UnitPlace {
  int32_t x, y;
};
UnitPlace PrintedUnitPlace(int32_t left, int32_t top, int32_t titleWidth, int32_t charWidth);

}  // namespace breathkit::view
