/*
 * Works out what the two log windows show and how they react, without drawing anything itself. A
 * row build fills a pane's rowItems, and cells, selection, commands and copied text then reach
 * items through ItemOfRow, so a changed list needs a new build. UpdateMetrics must run before the
 * row geometry is used, since painting and hit testing both rest on its row height and page size.
 * Mouse hits pass through BeginSelection, TrackSelection and EndSelection, and menu commands then
 * act on the selected rows or, for some in analysis mode, on all shown rows.
 */
#include "logview.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace markledger {

namespace {

// Scroll bar codes of WM_VSCROLL, as Win32 numbers them.
constexpr int kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4;

struct Seconds {
  int64_t h, m, s;
};

// The time of an item in whole seconds, as the list shows it: clock time wraps at midnight.
Seconds Split(const List& l, int32_t time) {
  // Part seconds are dropped. Without a sample rate every item counts as 0 seconds, so clock mode
  // shows the start time.
  int64_t secs = l.sampleRate > 0 ? time / l.sampleRate : 0;
  int64_t h;
  // Mode 0 adds the start hour, minute and second. At rate 200 and start 22:30:05, time 1200000 is
  // 6000 seconds and shows as 00:10:05. Other modes show the elapsed 01:40:00, and there the hours
  // may run past 24.
  if (l.timeMode == 0) {
    secs += int64_t(l.startTime[3]) * 3600 + int64_t(l.startTime[4]) * 60 + l.startTime[5];
    h = (secs / 3600) % 24;
  } else {
    h = secs / 3600;
  }
  return {h, (secs / 60) % 60, secs % 60};
}

// Results are cut at 127 characters. The arguments go to a C variadic call, so pass plain numbers
// and pointers, not std::string.
std::string Printf(const char* fmt, auto... args) {
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

// Blank records stay hidden even without a filter. Under the filter a setting counts by the top
// byte of its value: 0x0B000000 is kind 11 and is shown.
bool EventLogShows(const List& l, const Item& it) {
  if (it.type == 0) return false;
  if (!l.textFilter) return true;
  switch (it.type) {
    case MLTYPE_CHANNEL:
    case MLTYPE_MANUAL:
    case MLTYPE_DEVICELOG: return true;
    case MLTYPE_OPTION: {
      int kind = OptionKind(it.value);
      return kind == kKindPhotic || kind == kKindHyperventilation;
    }
  }
  return false;
}

// Collects the admitted items in list order as 1-based numbers, because 0 marks an unused row. If
// the second of three items is hidden, rowItems begins 1, 3, 0 and rows is 2. A selected row past
// the end moves to the last row, or to 0 when there are no rows.
template <class Shows>
void Build(List& l, LogPane& p, Shows shows) {
  std::fill(p.rowItems.begin(), p.rowItems.end(), 0);
  int32_t rows = 0;
  for (int32_t i = 0; i < l.count && size_t(rows) < p.rowItems.size(); ++i)
    if (shows(l.items[size_t(i)])) p.rowItems[size_t(rows++)] = i + 1;
  p.rows = rows;
  if (p.selectedRow > rows) p.selectedRow = rows;
}

// Column spans from the inner left edge; a right of 0 reaches the inner right edge minus 1.
struct Column {
  int32_t left, right;  // right exclusive
  int32_t hitLeft;      // hit range starts here and ends at the next column's hitLeft
  const char* header;
};
// Cells and hit ranges differ slightly: pixel 120 lies in neither the Time nor the Event cell, but
// a click there counts as Event.
const Column kEventColumns[] = {{1, 41, 0, "No"}, {41, 120, 40, "Time"}, {121, 0, 120, "Event"}};
const Column kAnalysisColumns[] = {{1, 41, 0, "No"},        {41, 120, 40, "Time"},     {121, 160, 120, "Sw"},
                                   {161, 210, 160, "Area"},  {211, 250, 210, "Delay"}, {251, 290, 250, "Count"},
                                   {291, 0, 290, "Event"}};

const Column* Columns(LogKind k, int& n) {
  if (k == LogKind::Event) {
    n = int(std::size(kEventColumns));
    return kEventColumns;
  }
  n = int(std::size(kAnalysisColumns));
  return kAnalysisColumns;
}

// Rows of the selection, first to last (none when the last lies before the first).
template <class Fn>
void ForSelectedItems(List& l, const LogPane& p, Fn fn) {
  // A selFirst of 0 means no selection and ends the loop at once.
  for (int32_t r = p.view.selFirst; r >= 1 && r <= p.view.selLast; ++r)
    if (int32_t i = p.ItemOfRow(r); i >= 0) fn(l.items[size_t(i)]);
}
template <class Fn>
void ForShownItems(List& l, const LogPane& p, Fn fn) {
  for (int32_t r = 1; r <= p.rows; ++r)
    if (int32_t i = p.ItemOfRow(r); i >= 0) fn(l.items[size_t(i)]);
}

// The text and seconds tables run in parallel: AnalysisMenu builds an id from the position of the
// text, and ApplyAnalysisCommand reads the seconds at that same position. Add or move entries in
// both.
const char* const kAreaTexts[] = {"  1.0 ", "  2.0 ", "  3.0 ", "  4.0 ", "  5.0 ", "  8.0 ", " 10.0 ",
                                  " 15.0 ", " 20.0 ", " 30.0 ", " 40.0 ", " 50.0 ", " 60.0 ", " 70.0 ",
                                  " 80.0 ", " 90.0 ", "100.0 ", "110.0 ", "120.0 ", "150.0 ", "180.0 ",
                                  "210.0 ", "240.0 ", "270.0 ", "300.0 "};
const int32_t kAreaSeconds[] = {1, 2, 3, 4, 5, 8, 10, 15, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120,
                                150, 180, 210, 240, 270, 300};
// Paired by position with kDelaySeconds, in the same way as the area tables.
const char* const kDelayTexts[] = {" -30 ", " -20 ", " -15 ", " -10 ", "  -8 ", "  -5 ", "  -4 ", "  -3 ",
                                   "  -2 ", "  -1 ", "   0 ", "   1 ", "   2 ", "   3 ", "   4 ", "   5 ",
                                   "   8 ", "  10 ", "  15 ", "  20 ", "  30 ", "  40 ", "  50 ", "  60 ",
                                   "  90 ", " 120 ", " 150 ", " 180 ", " 210 ", " 240 ", " 270 ", " 300 "};
const int32_t kDelaySeconds[] = {-30, -20, -15, -10, -8, -5, -4, -3, -2, -1, 0,   1,   2,   3,   4,   5,
                                 8,   10,  15,  20,  30, 40, 50, 60, 90, 120, 150, 180, 210, 240, 270, 300};
const char* const kSwitchTexts[] = {" OFF ", " ON  ", " TOP  ", " BTM  "};
const char* const kCountTexts[] = {"  1 ", "  2 ", "  3 ", "  4 ", "  5 "};

// Each id is a base plus a table position: switches 1200 to 1203, areas 1210 to 1234, counts 1250
// to 1254, delays 1300 to 1331. A table that grows must not reach the next base.
constexpr int kCmdSwitch = 1200, kCmdArea = 1210, kCmdCount = 1250, kCmdDelay = 1300;

}  // namespace

std::string FormatLogTime(const List& l, int32_t time) {
  Seconds s = Split(l, time);
  return Printf("%02i:%02i:%02i", int(s.h), int(s.m), int(s.s));
}

std::string FormatLogTimeMs(const List& l, int32_t time) {
  Seconds s = Split(l, time);
  // The samples left over after whole seconds become milliseconds, rounded down. At rate 200, time
  // 1003 is 5 seconds and 3 samples, which gives .015.
  int64_t rate = l.sampleRate, rem = rate > 0 ? time % rate : 0;
  int64_t ms = rate > 0 ? rem * 1000 / rate : 0;
  // Above 1000 samples a second, neighbouring samples can fall in the same millisecond, so
  // microseconds are added. At rate 2000, 3 leftover samples give .001.500.
  if (rate > 1000) {
    int64_t us = int64_t(double(rem) * 1000.0 / double(rate) * 1000.0) - 1000 * ms;
    return Printf("%02i:%02i:%02i.%03i.%03i", int(s.h), int(s.m), int(s.s), int(ms), int(us));
  }
  return Printf("%02i:%02i:%02i.%03i", int(s.h), int(s.m), int(s.s), int(ms));
}

// The filter is read while the rows are built, so a changed text filter shows only after another
// build.
void BuildEventLogRows(List& l) {
  Build(l, l.eventLog, [&](const Item& it) { return EventLogShows(l, it); });
}

// Takes manual events only, whatever the text filter says.
void BuildAnalysisLogRows(List& l) {
  Build(l, l.analysisLog, [](const Item& it) { return it.type == MLTYPE_MANUAL; });
}

// Bits 8 to 11 of the style give the inset on each side, 0 to 15 pixels: style 0x0200 insets by 2.
Rect InnerRect(const Rect& client, uint32_t style) {
  int32_t inset = int32_t((style >> 8) & 0xF);
  return {client.left + inset, client.top + inset, client.right - inset, client.bottom - inset};
}

// The highest scroll position, at which the last row is still in view: 30 rows with 12 to a page
// give 18. At least one row counts as shown, so 10 rows in a window too low for any give 9.
int32_t ScrollMax(int32_t rows, int32_t rowsPerPage) {
  int32_t shown = rowsPerPage < rows ? rowsPerPage : rows;
  if (shown <= 0) shown = 1;
  int32_t max = rows - shown;
  return max > 0 ? max : 0;
}

// Call again when the font, window size or row count changes. It also pulls the scroll position
// back into range and returns the highest one, which Scroll takes as max. A character height of 16
// gives rows of 22, and an inner height of 240 then gives 241 / 22 = 10 rows.
int32_t UpdateMetrics(LogView& v, int32_t charHeight, const Rect& inner, int32_t rows) {
  v.rowHeight = charHeight + 6;
  // Keeps the division below from dividing by zero.
  if (v.rowHeight < 1) v.rowHeight = 1;
  int32_t rpp = (inner.bottom - inner.top + 1) / v.rowHeight;
  v.rowsPerPage = rpp > 0 ? rpp : 0;
  int32_t max = ScrollMax(rows, v.rowsPerPage);
  if (v.scrollPos > max) v.scrollPos = max;
  if (v.scrollPos < 0) v.scrollPos = 0;
  return max;
}

// Ends one pixel above the point where the first row band starts.
Rect HeaderBand(const Rect& inner, const LogView& v) {
  return {inner.left, inner.top, inner.right, inner.top + v.rowHeight - 1};
}

// k counts from the top of the window, not of the list. The height below the header is shared out
// in proportion, so bands differ by a pixel at most and each starts where the last one ended: 218
// pixels over 10 rows put the edges at 0, 21, 43 and so on up to 218. A k outside the page gives
// an empty rectangle.
Rect RowBand(const Rect& inner, const LogView& v, int32_t k) {
  if (v.rowsPerPage <= 0 || k < 0 || k >= v.rowsPerPage) return {inner.left, inner.top, inner.left, inner.top};
  int64_t h = int64_t(inner.bottom - inner.top) - v.rowHeight;
  if (h < 0) h = 0;
  int32_t top = inner.top + v.rowHeight;
  return {inner.left, top + int32_t(k * h / v.rowsPerPage), inner.right, top + int32_t((k + 1) * h / v.rowsPerPage)};
}

int ColumnCount(LogKind kind) {
  int n;
  Columns(kind, n);
  return n;
}

const char* ColumnHeader(LogKind kind, int column) {
  int n;
  const Column* c = Columns(kind, n);
  return column >= 0 && column < n ? c[column].header : "";
}

// The column sets the sides and the band sets top and bottom. With inner.left at 2 the Time cell
// runs from 43 to 122. An unknown column gives a rectangle without width.
Rect CellRect(LogKind kind, const Rect& inner, const Rect& band, int column) {
  int n;
  const Column* c = Columns(kind, n);
  if (column < 0 || column >= n) return {band.left, band.top, band.left, band.bottom};
  int32_t right = c[column].right ? inner.left + c[column].right : inner.right - 1;
  return {inner.left + c[column].left, band.top, right, band.bottom};
}

Rect BackgroundRect(const Rect& inner, const LogView& v, int32_t rows) {
  Rect r = inner;
  if (v.rowsPerPage > 0 && int64_t(v.rowHeight) * (rows + 1) < inner.bottom) {
    int64_t h = int64_t(inner.bottom - inner.top) - v.rowHeight;
    r.bottom = inner.top + 1 + int32_t(h * (rows + 1) / v.rowsPerPage);
    if (r.bottom > inner.bottom) r.bottom = inner.bottom;
  }
  return r;
}

// Returns the column and the 1-based list row, or {0, 0} for no hit. The number column, the header
// and the space below the last row count as no hit. It uses RowBand, so clicks agree with the row
// positions used elsewhere. With scrollPos 5, the third visible row is row 8.
Hit HitTest(LogKind kind, const Rect& inner, const LogView& v, int32_t rows, int32_t x, int32_t y) {
  Hit h{0, 0};
  int n;
  const Column* c = Columns(kind, n);
  if (x < inner.left || x >= inner.right) return h;
  int32_t dx = x - inner.left;
  int column = 0;
  for (int i = 1; i < n; ++i)
    if (dx >= c[i].hitLeft) column = i;
  for (int32_t k = 0; k < v.rowsPerPage; ++k) {
    Rect b = RowBand(inner, v, k);
    if (y >= b.top && y < b.bottom) {
      int32_t row = v.scrollPos + k + 1;
      if (column > 0 && row <= rows) h = {column, row};
      break;
    }
  }
  return h;
}

// Returns true when the view needs to change. Steps stop at 0 and at max and keep the selection,
// while a thumb move sets the position directly, held within the same limits, and drops the
// selection.
bool Scroll(LogView& v, int code, int32_t thumb, int32_t max) {
  switch (code) {
    case kLineDown:
    case kPageDown:
      if (v.scrollPos >= max) return false;
      ++v.scrollPos;
      return true;
    case kLineUp:
    case kPageUp:
      if (v.scrollPos <= 0) return false;
      --v.scrollPos;
      return true;
    case kThumbPosition:
      v.scrollPos = thumb < 0 ? 0 : thumb > max ? max : thumb;
      v.selFirst = v.selLast = 0;
      return true;
  }
  return false;
}

// A press that hits no row also starts tracking, with column 0 and no rows. TrackSelection then
// rejects every move, and EndSelection sets the selected row to 0.
void BeginSelection(LogView& v, const Hit& h) {
  v.tracking = 1;
  v.selColumn = h.column;
  v.selFirst = v.selLast = h.row;
}

// The selection moves with the mouse and does not extend: it stays one row, within the column
// where the press began. False means that nothing changed.
bool TrackSelection(LogView& v, const Hit& h) {
  if (!v.tracking || h.column == 0 || h.column != v.selColumn || h.row == v.selFirst) return false;
  v.selFirst = v.selLast = h.row;
  return true;
}

bool EndSelection(LogPane& p) {
  if (!p.view.tracking) return false;
  p.view.tracking = 0;
  p.selectedRow = p.view.selLast;
  return true;
}

// Values 2 and 3 have names of their own only in top/bottom mode; otherwise any value but 0 reads
// as ON.
std::string SwitchText(int16_t sw, bool topBottom) {
  if (sw == 0) return "OFF";
  if (topBottom && sw == 2) return "TOP";
  if (topBottom && sw == 3) return "BTM";
  return "ON";
}

// Areas and delays are held in tenths of a second, so an area of 50 reads 5.0. Zero means that no
// area is set.
std::string AreaText(int32_t area) { return area == 0 ? "--" : Printf("%3.1f", area / 10.0); }
// Whole seconds only, with the fraction dropped towards zero: -15 reads -1.
std::string DelayText(int32_t delay) { return Printf("%i", delay / 10); }
std::string CountText(int32_t count) { return Printf("%i", count); }

Cell RowCell(const List& l, LogKind kind, int32_t row, int column) {
  const LogPane& p = Pane(l, kind);
  int32_t index = p.ItemOfRow(row);
  // The number column needs no item, so it is answered before the index test; other cells of a row
  // without an item are blank.
  if (column == 0) return {Printf("%i", row - 1), kColorHeader, false};
  if (index < 0) return {"", kColorWhite, false};
  const Item& it = l.items[size_t(index)];
  int last = ColumnCount(kind) - 1;
  if (column == 1) return {FormatLogTime(l, it.time), kColorWhite, false};
  // Must come before the switch: the last column of the event log is column 2, which the switch
  // would read as the analysis switch.
  if (column == last) {
    uint32_t color = kind == LogKind::Analysis || it.type == MLTYPE_MANUAL || it.type == MLTYPE_DEVICELOG
                         ? kColorWhite : kColorOther;
    return {" " + std::string(it.text), color, true};
  }
  switch (column) {
    case 2: return {SwitchText(it.analysisSwitch, l.topBottom != 0), kColorWhite, false};
    case 3: return {AreaText(it.analysisArea), kColorWhite, false};
    case 4: return {DelayText(it.analysisDelay), kColorWhite, false};
    case 5: return {CountText(it.analysisCount), kColorWhite, false};
  }
  return {"", kColorWhite, false};
}

// In analysis mode this writes a count of 1 into every shown item, so call it before the cells are
// read. It matches the single count that AnalysisMenu offers in that mode.
void PrepareAnalysisPaint(List& l) {
  if (!l.analysisMode) return;
  ForShownItems(l, l.analysisLog, [](Item& it) { it.analysisCount = 1; });
}

// The analysis fields are answered only when analysis is set; otherwise they read 0, as unknown
// fields and bad indexes do. The item number is the index plus 1.
int32_t ItemField(const List& l, int32_t index, int field, bool analysis) {
  if (!l.ValidIndex(index)) return 0;
  const Item& it = l.items[size_t(index)];
  switch (field) {
    case ANFIELD_NUMBER: return index + 1;
    case ANFIELD_TYPE: return uint16_t(it.type);
    case ANFIELD_CODE: return uint16_t(it.code);
    case ANFIELD_VALUE: return it.value;
    case ANFIELD_TIME: return it.time;
    case ANFIELD_AUX3: return uint16_t(it.aux3);
    case ANFIELD_AUX4: return uint16_t(it.aux4);
    case ANFIELD_SECONDS: return l.sampleRate > 0 ? it.time / l.sampleRate : 0;
  }
  if (!analysis) return 0;
  switch (field) {
    case ANFIELD_SWITCH: return uint16_t(it.analysisSwitch);
    case ANFIELD_AREA: return it.analysisArea;
    case ANFIELD_COUNT: return it.analysisCount;
    case ANFIELD_DELAY: return it.analysisDelay;
  }
  return 0;
}

// The two mode fields belong to the list, so they are handled before the row is looked at. Rows
// count from 0 here and from 1 in ItemOfRow, hence the + 1. A row without an item is ignored.
void SetAnalysisField(List& l, int field, int32_t row, int32_t value) {
  if (field == ANFIELD_ANALYSIS_MODE) {
    l.analysisMode = int16_t(value);
    return;
  }
  if (field == ANFIELD_TOPBOTTOM) {
    l.topBottom = int16_t(value);
    return;
  }
  int32_t index = l.analysisLog.ItemOfRow(row + 1);
  if (row < 0 || index < 0) return;
  Item& it = l.items[size_t(index)];
  if (SetSharedField(it, field, value)) return;
  switch (field) {
    case ANFIELD_SWITCH: it.analysisSwitch = int16_t(value); break;
    case ANFIELD_AREA: it.analysisArea = value; break;
    case ANFIELD_COUNT: it.analysisCount = value; break;
    case ANFIELD_DELAY: it.analysisDelay = value; break;
  }
}

int32_t GetAnalysisField(const List& l, int field, int32_t row) {
  if (field == ANFIELD_ANALYSIS_MODE) return uint16_t(l.analysisMode);
  if (field == ANFIELD_TOPBOTTOM) return uint16_t(l.topBottom);
  if (row < 0) return 0;
  return ItemField(l, l.analysisLog.ItemOfRow(row + 1), field, true);
}

// Stops at the first row later than the time and selects the one before it. The 0-based r of the
// later row is also the 1-based number of the row before: with times 10, 20, 30 and time 25 it
// stops at r = 2 and selects row 2. Rows must be in time order. On -1 the selection stays as it
// was.
int32_t SelectTime(List& l, LogKind kind, int32_t time) {
  LogPane& p = Pane(l, kind);
  int32_t r = 0;
  for (; r < p.rows; ++r) {
    int32_t i = p.ItemOfRow(r + 1);
    if (i >= 0 && l.items[size_t(i)].time > time) break;
  }
  if (r >= p.rows || r < 1) return -1;
  p.selectedRow = p.view.selFirst = p.view.selLast = r;
  // Column 0 stands for no hit, so a selection made here is given a real column.
  if (p.view.selColumn == 0) p.view.selColumn = 1;
  return r;
}

// Lists the rows of the last build, so filtered items are left out. The number is the item's place
// in the list, not its row, and can therefore skip values. Separator code 1 is a space, 2 a tab
// and any other a comma. Without rows the text is empty, with no heading either.
std::string BuildEventLogText(const List& l, bool milliseconds, int sepCode) {
  const LogPane& p = l.eventLog;
  if (p.rows <= 0) return {};
  const char* sep = sepCode == 1 ? " " : sepCode == 2 ? "\t" : ",";
  std::string out = "Event Log List\r\n";
  out += std::string("No") + sep + "Time" + sep + "Event\r\n";
  for (int32_t r = 1; r <= p.rows; ++r) {
    int32_t i = p.ItemOfRow(r);
    if (i < 0) continue;
    const Item& it = l.items[size_t(i)];
    out += std::to_string(i + 1);
    out += sep;
    out += milliseconds ? FormatLogTimeMs(l, it.time) : FormatLogTime(l, it.time);
    out += sep;
    out.append(it.text, strnlen(it.text, kTextSize - 1));
    out += "\r\n";
  }
  return out;
}

std::vector<MenuEntry> EventLogMenu() {
  return {{EVLOG_CMD_COPY, "Copy Log Text Data"}, {EVLOG_CMD_COPY_MS, "Copy Log Text Data(msec)"}};
}

// Columns without choices get an empty menu. Top/bottom mode adds TOP and BTM to the switches, and
// analysis mode leaves 1 as the only count.
std::vector<MenuEntry> AnalysisMenu(int column, bool topBottom, bool analysisMode) {
  std::vector<MenuEntry> m;
  switch (column) {
    case 2:
      for (int i = 0; i < (topBottom ? 4 : 2); ++i) m.push_back({kCmdSwitch + i, kSwitchTexts[i]});
      break;
    case 3:
      for (int i = 0; i < int(std::size(kAreaTexts)); ++i) m.push_back({kCmdArea + i, kAreaTexts[i]});
      break;
    case 4:
      for (int i = 0; i < int(std::size(kDelayTexts)); ++i) m.push_back({kCmdDelay + i, kDelayTexts[i]});
      break;
    case 5:
      for (int i = 0; i < (analysisMode ? 1 : 5); ++i) m.push_back({kCmdCount + i, kCountTexts[i]});
      break;
  }
  return m;
}

// Returns true for a known id even when no item was changed, and false for ids outside the four
// ranges.
bool ApplyAnalysisCommand(List& l, int id) {
  LogPane& p = l.analysisLog;
  // Area and delay go to all shown rows in analysis mode. Switch and count do not pass through
  // here and change only the selected rows.
  auto apply = [&](auto fn) {
    if (l.analysisMode) ForShownItems(l, p, fn);
    else ForSelectedItems(l, p, fn);
  };
  if (id >= kCmdSwitch && id < kCmdSwitch + 4) {
    int16_t sw = int16_t(id - kCmdSwitch);
    // Switching an event on gives it a usable area and count at once.
    ForSelectedItems(l, p, [&](Item& it) {
      it.analysisSwitch = sw;
      // 50 is 5.0 seconds. An area or count that is already set stays, and switching off changes
      // neither.
      if (sw != 0 && it.analysisArea == 0) it.analysisArea = 50;
      if (sw != 0 && it.analysisCount == 0) it.analysisCount = 1;
    });
    return true;
  }
  if (id >= kCmdArea && id < kCmdArea + int(std::size(kAreaSeconds))) {
    // Id 1215 is position 5, 8 seconds, stored as 80.
    int32_t area = kAreaSeconds[id - kCmdArea] * 10;
    apply([&](Item& it) { it.analysisArea = area; });
    return true;
  }
  if (id >= kCmdDelay && id < kCmdDelay + int(std::size(kDelaySeconds))) {
    int32_t delay = kDelaySeconds[id - kCmdDelay] * 10;
    // A delay reaches no further than the event's area.
    apply([&](Item& it) {
      // With an area of 50, a delay of 5 seconds either way is taken, while -8 seconds leaves the
      // old delay in place. Each item is judged by its own area, so one command can change some
      // rows and not others.
      if (it.analysisArea >= std::abs(delay)) it.analysisDelay = delay;
    });
    return true;
  }
  if (id >= kCmdCount && id < kCmdCount + 5) {
    // Counts start at 1, so id 1252 gives 1252 - 1249 = 3.
    int32_t count = id - (kCmdCount - 1);
    ForSelectedItems(l, p, [&](Item& it) { it.analysisCount = count; });
    return true;
  }
  return false;
}

}  // namespace markledger
