/*
 * Lays out, fills and edits an event list drawn as a table, one list per event family. Geometry
 * turns pixels into cells, HitTest turns a pointer position into a column and a 1-based row, and
 * the press, move and release functions build the Selection from those hits. ReadEvent fetches one
 * event through the BRKIT calls and CellText formats it column by column. For an edit, Resolve
 * turns a menu id into a Command and Apply carries it out on the selected events. Selection rows
 * count from 1 while list indexes count from 0, so each crossing adds or subtracts one.
 */
#include "logview.h"

#include <algorithm>

#include "libs/breathkit/record/record.h"
#include "sleepchart.h"
#include "libs/breathkit/record/textfmt.h"

namespace breathkit::logview {

using fmt::Format;

// ---- columns and rows -------------------------------------------------------------------------

namespace {

// The position in each table is the column number that CellText and the cell functions switch on,
// so a title moved here needs its cell moved too.
const char* const kRespColumns[] = {"No.", "Type", "Time", "Dur.", "Pos.", "SaO2/Interval"};
const char* const kArousalColumns[] = {"No.", "Type", "Time", "Dur."};
const char* const kPlmColumns[] = {"No.", "Type", "Time", "Dur.", "Group", "Interval"};
const char* const kPesColumns[] = {"No.", "Type", "Score", "Time", "Dur.", "Count", "Nadir", "Ratio", "Area"};

}  // namespace

// Columns after "No." and "Type"; each known family's count is its title table's length less 2.
// Geometry::Column divides by this, so it must stay above zero, also for an unknown family.
int FurtherColumns(int family) {
  switch (family) {
    case RESPFAMILY_RESP: return 4;
    case RESPFAMILY_AROUSAL: return 2;
    case RESPFAMILY_PLMS: return 4;
    case RESPFAMILY_PES: return 7;
  }
  return 3;
}

const char* ColumnTitle(int family, int column) {
  if (column < 0) return "";
  auto pick = [&](const char* const* t, size_t n) { return size_t(column) < n ? t[column] : ""; };
  switch (family) {
    case RESPFAMILY_RESP: return pick(kRespColumns, std::size(kRespColumns));
    case RESPFAMILY_AROUSAL: return pick(kArousalColumns, std::size(kArousalColumns));
    case RESPFAMILY_PLMS: return pick(kPlmColumns, std::size(kPlmColumns));
    case RESPFAMILY_PES: return pick(kPesColumns, std::size(kPesColumns));
  }
  return "";
}

// The first two columns have fixed widths and the others share the rest equally. Each spans x0 up
// to but not including x1. The division's remainder stays unused at the right: 203 pixels for 4
// columns gives 50 each and 3 pixels that belong to no column.
bool Geometry::Column(int c, int32_t* x0, int32_t* x1) const {
  if (c < 0 || c >= columns()) return false;
  if (c == 0) {
    *x0 = left;
    *x1 = left + noColumnWidth;
    return true;
  }
  const int32_t typeLeft = left + noColumnWidth;
  if (c == 1) {
    *x0 = typeLeft;
    *x1 = typeLeft + typeColumnWidth;
    return true;
  }
  const int32_t rest = typeLeft + typeColumnWidth;
  // A window narrower than the fixed columns gives width 0, not a negative one; HitTest can then
  // never match these columns.
  const int32_t each = std::max<int32_t>(0, (right - rest) / FurtherColumns(family));
  *x0 = rest + (c - 2) * each;
  *x1 = *x0 + each;
  return true;
}

// Rows start one rowHeight below top, which leaves the title line out of hit testing. Unlike the
// columns, y1 is the last pixel inside the row.
bool Geometry::Row(int r, int32_t* y0, int32_t* y1) const {
  if (rowsPerPage <= 0 || r < 0 || r >= rowsPerPage) return false;
  const int32_t first = top + rowHeight;
  // Both edges come from the whole height times the row number, so rounding does not add up and
  // rows meet without gaps: 100 pixels in 3 rows gives offsets 0-32, 33-65 and 66-99. The product
  // is taken in 64 bits.
  const int64_t d = int64_t(bottom - top) - rowHeight;
  *y0 = first + int32_t(r * d / rowsPerPage);
  *y1 = first + int32_t((r + 1) * d / rowsPerPage) - 1;
  return true;
}

int32_t RowsPerPage(int32_t clientHeight, int32_t border, int32_t rowHeight) {
  // A row counts as at least 3 pixels high, which also keeps a zero rowHeight from dividing by
  // zero.
  const int32_t rows = (clientHeight - 2 * border + 1) / std::max<int32_t>(3, rowHeight);
  return std::max<int32_t>(0, rows);
}

// The highest top row that still fills the page: 25 events at 10 a page give 15. It is 0 when
// everything fits.
int32_t ScrollMaximum(int32_t events, int32_t rowsPerPage) {
  const int32_t m = events - rowsPerPage;
  return m < 1 ? 0 : m;
}

// The result is an event number from 1: top row 5 and slot 2 give row 8. It is not checked against
// the number of events, so blank rows below the list hit as well; SelectedIndexes cuts them off
// later. On a miss *hit stays as it was.
bool HitTest(const Geometry& g, int32_t topRow, int32_t x, int32_t y, Hit* hit) {
  int column = -1;
  for (int c = 0; c < g.columns(); ++c) {
    int32_t x0, x1;
    if (g.Column(c, &x0, &x1) && x >= x0 && x < x1) {
      column = c;
      break;
    }
  }
  int slot = -1;
  for (int r = 0; r < g.rowsPerPage; ++r) {
    int32_t y0, y1;
    if (g.Row(r, &y0, &y1) && y >= y0 && y <= y1) {
      slot = r;
      break;
    }
  }
  if (column < 0 || slot < 0) return false;
  *hit = Hit{column, topRow + slot + 1};
  return true;
}

// ---- selection --------------------------------------------------------------------------------

bool Highlighted(const Selection& s, int32_t topRow, int column, int32_t row) {
  // Column 0 stands for no selection, so the number column is never marked. While dragging upwards
  // first is greater than last, hence the min and max.
  if (column == 0 || column != s.column || s.first <= 0 || s.last <= 0) return false;
  const int32_t lo = std::min(s.first, s.last), hi = std::max(s.first, s.last);
  if (lo < topRow + 1) return false;
  return row >= lo && row <= hi;
}

namespace {
// Replaces the selection and reports a change only if a field differs, so moving the mouse within
// one cell asks for no redraw.
SelectEffect Become(Selection& s, Selection next) {
  SelectEffect e;
  e.changed = next.column != s.column || next.first != s.first || next.last != s.last;
  s = next;
  return e;
}
}  // namespace

// A press outside the cells clears the selection and starts no drag. A press on a cell makes it
// both ends of the range; first then stays as the anchor for MoveTo. Both report a change even if
// the selection was the same.
SelectEffect PressAt(Selection& s, int16_t* dragging, bool hit, const Hit& h) {
  if (!hit) {
    SelectEffect e = Become(s, Selection{0, 0, 0});
    e.changed = true;
    return e;
  }
  *dragging = 1;
  SelectEffect e = Become(s, Selection{h.column, h.row, h.row});
  e.changed = true;
  e.capture = true;
  return e;
}

// The anchor row stays and the other end follows the pointer, so last may be less than first until
// the release. The column follows the pointer too.
SelectEffect MoveTo(Selection& s, int16_t dragging, bool hit, const Hit& h) {
  if (dragging != 1 || !hit) return {};
  return Become(s, Selection{h.column, s.first, h.row});
}

SelectEffect ReleaseAt(Selection& s, int16_t* dragging, bool hit, const Hit& h) {
  SelectEffect e;
  const bool was = *dragging == 1;
  *dragging = 0;
  if (was && hit) {
    // Puts the ends in ascending order, which SelectedIndexes requires: pressed on row 8 and
    // released on row 3 gives 3 to 8.
    e = Become(s, Selection{h.column, std::min(s.first, h.row), std::max(s.first, h.row)});
    e.postCursor = true;
  }
  // Given up on every release, also when no drag was running or the pointer is outside the cells.
  e.releaseCapture = true;
  return e;
}

// ---- scrolling --------------------------------------------------------------------------------

int32_t ScrollTop(int code, int32_t thumb, int32_t topRow, int32_t rowsPerPage, int32_t maximum,
                  bool* clearSelection, bool* moved) {
  *clearSelection = false;
  *moved = true;
  // Line and page steps stay within 0 and maximum: from top row 12 with 10 rows a page and maximum
  // 15, page down gives 15. *moved tells that the code was handled, not that the top row differs;
  // at an end it is still true.
  switch (code) {
    case 0:  // line up
      return topRow >= 1 ? topRow - 1 : topRow;
    case 1:  // line down
      return topRow + 1 <= maximum ? topRow + 1 : topRow;
    case 2:  // page up
      return topRow >= 1 ? std::max<int32_t>(0, topRow - rowsPerPage) : topRow;
    case 3:  // page down
      return topRow + 1 <= maximum ? std::min<int32_t>(maximum, topRow + rowsPerPage) : topRow;
    case 4:  // thumb position
      *clearSelection = true;
      // The thumb value is passed on unclamped, so the caller must supply one within the scroll
      // range.
      return thumb;
  }
  *moved = false;
  return topRow;
}

int32_t WheelTop(int32_t delta, int32_t topRow, int32_t maximum) {
  // One wheel notch is 120 and a positive delta turns upwards, so the sign is reversed: -360 gives
  // 3 rows down. The division truncates, so a delta smaller than a notch moves nothing.
  const int32_t rows = -delta / 120;
  if (rows < 0) return std::max<int32_t>(0, topRow + rows);
  if (topRow + rows > maximum) return topRow;
  return topRow + rows;
}

// ---- cursor exchange --------------------------------------------------------------------------

void PlaceCursor(int32_t index, int32_t rowsPerPage, int32_t* topRow, Selection* s) {
  // A negative index means no event: the list goes back to its start and the rows are cleared,
  // while the column is kept.
  if (index < 0) {
    *topRow = 0;
    s->first = s->last = 0;
    return;
  }
  // With column 0 Highlighted would show nothing, so the type column is taken.
  if (s->column == 0) s->column = 1;
  // Scrolls no further than needed: an event above the page becomes its top row, one below becomes
  // its bottom row. Index 25 with 10 rows a page gives top row 16.
  if (index < *topRow) *topRow = index;
  else if (index > *topRow + rowsPerPage - 1) *topRow = std::max<int32_t>(0, index - rowsPerPage + 1);
  s->first = s->last = index + 1;
}

int32_t FindIndex(HRESPINFO h, int family, int32_t point) {
  switch (family) {
    case RESPFAMILY_RESP: return BRKITFindRespIndexTime(h, point);
    case RESPFAMILY_AROUSAL: return BRKITFindArousalIndexTime(h, point);
    case RESPFAMILY_PLMS: return BRKITFindPLMsIndexTime(h, point);
    case RESPFAMILY_PES: return BRKITFindPesIndexTime(h, point);
  }
  return 0;
}

// Start or end of the last selected event in whole seconds. It is 0 without a record, a selection
// or an event, so a caller cannot tell these from second 0.
int32_t CursorSecond(HRESPINFO h, int family, int32_t selLast, bool endWanted) {
  RESPINFO* r = Lock(h);
  if (!r || selLast <= 0) return 0;
  const Event e = ReadEvent(h, family, selLast - 1);
  if (e.code == 0) return 0;
  // divTime is milliseconds per point: 1500 points of 200 ms are 300 s. The sum and product are
  // taken in 64 bits because milliseconds overflow 32 bits on long recordings.
  const int64_t point = endWanted ? int64_t(e.start) + e.duration : e.start;
  return int32_t(point * r->divTime / 1000);
}

// ---- cells ------------------------------------------------------------------------------------

int32_t EventCount(HRESPINFO h, int family) {
  switch (family) {
    case RESPFAMILY_RESP: return BRKITGetRespIndexCount(h);
    case RESPFAMILY_AROUSAL: return BRKITGetArousalIndexCount(h);
    case RESPFAMILY_PLMS: return BRKITGetPLMsIndexCount(h);
    case RESPFAMILY_PES: return BRKITGetPesIndexCount(h);
  }
  return 0;
}

// Pes events fill the arrays a and b; the other families fill extra, whose meaning depends on the
// family and is unpacked in the cell functions. A code of 0 is taken as no event by CursorSecond.
Event ReadEvent(HRESPINFO h, int family, int32_t index) {
  Event e;
  switch (family) {
    case RESPFAMILY_RESP: e.code = BRKITGetRespIndexData(h, index, &e.start, &e.duration, &e.extra); break;
    case RESPFAMILY_AROUSAL: e.code = BRKITGetArousalIndexData(h, index, &e.start, &e.duration, &e.extra); break;
    case RESPFAMILY_PLMS: e.code = BRKITGetPLMsIndexData(h, index, &e.start, &e.duration, &e.extra); break;
    case RESPFAMILY_PES: e.code = BRKITGetPesIndexData(h, index, &e.start, &e.duration, e.a, e.b); break;
  }
  return e;
}

namespace {

struct CodeText {
  int32_t code;
  const char* text;
};
// Keyed by the low 12 bits of the code: the class in steps of 256, the subtype in the low bits.
// The edit menus produce codes of the same form through TypeCode.
const CodeText kRespTypes[] = {
    {0, "    ---    "},   {256, "Hypopnea(-)"}, {257, "Hypopnea(O)"}, {258, "Hypopnea(C)"}, {259, "Hypopnea(M)"},
    {512, "   Apnea(-)"}, {513, "   Apnea(O)"}, {514, "   Apnea(C)"}, {515, "   Apnea(M)"}, {768, "C-Stokes"},
    {769, "C-Stokes(O)"}, {770, "C-Stokes(C)"}, {771, "C-Stokes(M)"},
};
const CodeText kPlmTypes[] = {
    {0, "    ---    "},         {256, "PLM-Left         "}, {257, "PLM-Left -arousal"}, {258, "PLM-Left -awaking"},
    {259, "PLM-Left -resp   "}, {512, "PLM-Right        "}, {513, "PLM-Right-arousal"}, {514, "PLM-Right-awaking"},
    {515, "PLM-Right-resp   "}, {768, "PLM-Both         "}, {769, "PLM-Both -arousal"}, {770, "PLM-Both -awaking"},
    {771, "PLM-Both -resp   "},
};
const CodeText kPesTypes[] = {
    {0, "  ---         "}, {256, "Pes(-)        "}, {257, "Pes-arousal   "}, {258, "Pes-prenadire "},
    {259, "Pes-postnadire"},
};
const CodeText kRespKinds[] = {
    {256, "XH"}, {257, "OH"}, {258, "CH"}, {259, "MH"}, {512, "XA"}, {513, "OA"}, {514, "CA"}, {515, "MA"},
};

template <size_t N>
const char* Lookup(const CodeText (&t)[N], int32_t code, const char* otherwise) {
  for (const CodeText& c : t)
    if (c.code == code) return c.text;
  return otherwise;
}

std::string TimeText(HRESPINFO h, int32_t start) {
  uint16_t hms[3] = {0, 0, 0};
  // A negative start is not converted and shows as 00:00:00.
  if (start >= 0) BRKITGetTimeToPoint(h, start, hms);
  return Format("%02u:%02u:%02u", {unsigned(hms[0]), unsigned(hms[1]), unsigned(hms[2])});
}

std::string DurationText(HRESPINFO h, int32_t points) {
  uint16_t d[4] = {0, 0, 0, 0};
  BRKITGetDurationTimeToPoint(h, points, d);
  // Tenths are cut, not rounded: 950 in the last field shows as .9.
  return Format("%3i.%i", {int(d[2]), int(d[3] / 100)});
}

std::string RespCell(HRESPINFO h, int column, const Event& e) {
  const int32_t c12 = e.code & 0x0FFF;
  switch (column) {
    case 4: return PositionText(e.code);
    case 5: {
      const bool apneaOrHypopnea = (c12 >= 256 && c12 <= 259) || (c12 >= 512 && c12 <= 515);
      // For apneas and hypopneas extra packs two values in tenths of a percent: low half 950 and
      // high half 900 show as 95.0-90.0. The mask after the shift removes the sign bits a negative
      // extra would bring in.
      const int32_t low = e.extra & 0xFFFF, high = (e.extra >> 16) & 0xFFFF;
      if (apneaOrHypopnea && low > 0 && high > 0) return Format("%3.1f-%3.1f", {low / 10.0, high / 10.0});
      // For the C-Stokes codes extra is one length in points instead, so it must not be split.
      if (c12 >= 768 && c12 <= 771 && e.extra > 0) return DurationText(h, e.extra);
      return "---";
    }
  }
  return "";
}

std::string PlmCell(int column, const Event& e) {
  // The low half is the group and the high half the interval in tenths: 253 shows as 25.3. Without
  // a group the interval is left out as well.
  const int32_t low = e.extra & 0xFFFF, high = (e.extra >> 16) & 0xFFFF;
  switch (column) {
    case 4: return low ? Format("%i", {int(low)}) : "  ---   ";
    case 5: return low && high ? Format("%2.1f", {high * 0.1}) : "  ---   ";
  }
  return "";
}

std::string PesCell(HRESPINFO h, int column, const Event& e) {
  switch (column) {
    case 2: {
      // BRKITCheckPesStageResp keeps the stage in the high half of A3 and the class and type
      // bits of the respiratory events in the low half (as the Pes log text reads them).
      char stage[64] = "";
      if (RESPINFO* r = Lock(h)) {
        // Without a record or hypnogram the stage stays empty and the cell starts with the dash. A
        // low half of 513 then gives "-OA", and a code outside the table "-XX".
        if (r->hypnogram) NSLEEPCHARTGetTextInfo(r->hypnogram, HYPTEXT_STAGESHORT, int32_t(uint32_t(e.a[3]) >> 16), stage);
      }
      stage[sizeof stage - 1] = 0;
      return std::string(stage) + "-" + Lookup(kRespKinds, e.a[3] & 0xFFFF, "XX");
    }
    case 5:
      if (e.a[0] > 0 && e.a[1] > 0) return Format("%i(%i)", {int(e.a[0]), int(e.a[1])});
      if (e.a[0] > 0) return Format("%i(-)", {int(e.a[0])});
      return "--";
    // The nadir hangs on the second count, a[1], whereas ratio and area hang on the first, a[0];
    // an event can therefore show a ratio but no nadir.
    case 6: return e.a[1] > 0 ? Format("%2.2f", {double(e.b[0])}) : "--";
    case 7: return e.a[0] > 0 ? Format("%2.3f", {double(e.b[2])}) : "--";
    case 8: {
      // The area is the two areas about the base (B5 below, B6 above), as the Pes graph draws it.
      const float area = e.b[5] + e.b[6];
      return e.a[0] > 0 && area > 0 ? Format("%4.1f", {double(area)}) : "--";
    }
  }
  return "";
}

}  // namespace

// The mask drops the position bits that respiratory codes carry above bit 11. Arousals are named
// by their low 4 bits alone: 258 gives 2, "Resp".
std::string TypeText(int family, int32_t code) {
  switch (family) {
    case RESPFAMILY_RESP: return Lookup(kRespTypes, code & 0x0FFF, "---");
    case RESPFAMILY_PLMS: return Lookup(kPlmTypes, code & 0x0FFF, "---");
    case RESPFAMILY_PES: return Lookup(kPesTypes, code & 0x0FFF, "---");
    case RESPFAMILY_AROUSAL: {
      static const char* const kAssoc[] = {"---", "Independ", "Resp", "PLM", "CSR"};
      const int32_t a = code & 15;
      return a <= 4 ? kAssoc[a] : "---";
    }
  }
  return "---";
}

// The position sits in bits 12-15, apart from the type: 0x3202 is a central apnea lying "Prone".
// Resolve builds the same values as (id - 2000) * 4096.
const char* PositionText(int32_t code) {
  switch (code & 0xF000) {
    case 4096: return "Supine";
    case 8192: return "Right";
    case 12288: return "Prone";
    case 16384: return "Left";
  }
  return "---";
}

std::string CellText(HRESPINFO h, int family, int column, int32_t index, const Event& e) {
  if (column == 0) return Format("%i", {int(index + 1)});
  if (column == 1) return TypeText(family, e.code);
  const bool pes = family == RESPFAMILY_PES;
  // Pes lists have the score in column 2, which moves time and duration one column to the right.
  // Columns not handled here go to the family's own cell function.
  const int timeColumn = pes ? 3 : 2;
  if (column == timeColumn) return TimeText(h, e.start);
  if (column == timeColumn + 1) return DurationText(h, e.duration);
  switch (family) {
    case RESPFAMILY_RESP: return RespCell(h, column, e);
    case RESPFAMILY_PLMS: return PlmCell(column, e);
    case RESPFAMILY_PES: return PesCell(h, column, e);
  }
  return "";
}

bool InsideAnalysis(const RESPINFO& r, int32_t startPoint) {
  // Cut to whole seconds before comparing, and both limits count as inside. With 200 ms points and
  // an end of 600 s, point 3004 (600.8 s) is still inside.
  const int64_t second = int64_t(startPoint) * r.divTime / 1000;
  const int32_t end = BRKITGetInfo(Handle(const_cast<RESPINFO*>(&r)), RESPINFO_ANALYSISEND, 0);
  return second >= r.onsetSecond && second <= end;
}

// ---- popup and commands -----------------------------------------------------------------------

namespace {

// Ids 2000-2004 are used again in the position menu with other meanings, so an id can be read only
// together with the selected column. Rows without text separate the groups.
const MenuRow kRespTypeMenu[] = {
    {2000, "Delete"},      {0, nullptr},          {2005, "   Apnea(-)"}, {2006, "   Apnea(O)"},
    {2007, "   Apnea(C)"}, {2008, "   Apnea(M)"}, {0, nullptr},          {2001, "Hypopnea(-)"},
    {2002, "Hypopnea(O)"}, {2003, "Hypopnea(C)"}, {2004, "Hypopnea(M)"}, {0, nullptr},
    {1191, "Resp Event Text Copy"},
};
const MenuRow kRespPositionMenu[] = {
    {2000, "None"}, {2001, "Supine"}, {2002, "Right"}, {2003, "Prone"}, {2004, "Left"},
};
const MenuRow kArousalMenu[] = {{2000, "Delete"}, {0, nullptr}, {1191, "Arousal Event Text Copy"}};
const MenuRow kPlmMenu[] = {
    {2000, "Delete"},
    {0, nullptr},
    {2009, "PLM-Both"},
    {2010, "PLM-Both -arousal"},
    {2011, "PLM-Both -awaking"},
    {2012, "PLM-Both -resp"},
    {0, nullptr},
    {2001, "PLM-Left"},
    {2002, "PLM-Left -arousal"},
    {2003, "PLM-Left -awaking"},
    {2004, "PLM-Left -resp"},
    {0, nullptr},
    {2005, "PLM-Right"},
    {2006, "PLM-Right-arousal"},
    {2007, "PLM-Right-awaking"},
    {2008, "PLM-Right-resp"},
    {0, nullptr},
    {1191, "PLM Event Text Copy"},
};
const MenuRow kPesMenu[] = {
    {2000, "Delete"},        {0, nullptr},          {2001, "Pes-"}, {2002, "Pes-arousal"}, {2003, "Pes-prenadire"},
    {2004, "Pes-postnadir"}, {0, nullptr},          {1191, "Pes Event Text Copy"},
};

// The Menu points into the table without copying it, so the rows must be static.
template <size_t N>
Menu Of(const MenuRow (&rows)[N]) {
  return Menu{rows, N};
}

// Type codes of 2001-2012: 2001-2004 class 256, 2005-2008 class 512, 2009-2012 class 768.
int32_t TypeCode(uint32_t id) {
  // 2007 gives k = 6, so 256 * 2 + 2 = 514, "Apnea(C)"; 2011 gives k = 10 and 770, "PLM-Both
  // -awaking". The ids carry the code, so menu rows may stand in any order.
  const int32_t k = int32_t(id) - 2001;
  return 256 * (k / 4 + 1) + k % 4;
}

}  // namespace

Menu PopupMenu(int family, int selColumn) {
  switch (family) {
    case RESPFAMILY_RESP:
      if (selColumn == 1) return Of(kRespTypeMenu);
      if (selColumn == 4) return Of(kRespPositionMenu);
      return {};
    case RESPFAMILY_AROUSAL: return Of(kArousalMenu);
    case RESPFAMILY_PLMS: return Of(kPlmMenu);
    case RESPFAMILY_PES: return Of(kPesMenu);
  }
  return {};
}

Command Resolve(int family, int selColumn, uint32_t id, bool allHeld) {
  const bool known = family == RESPFAMILY_RESP || family == RESPFAMILY_AROUSAL || family == RESPFAMILY_PLMS ||
                     family == RESPFAMILY_PES;
  if (!known) return {};
  // Tested before the column, so the text copy works wherever the selection is.
  if (id == 1191) return {Action::TextCopy, 0, 0, false};
  if (family == RESPFAMILY_RESP && selColumn == 4) {
    if (id >= 2000 && id <= 2004) return {Action::SetPosition, int32_t(id - 2000) * 4096, 0, false};
    return {};
  }
  if (selColumn != 1) return {};
  if (id == 2000) {
    switch (family) {
      case RESPFAMILY_RESP: return {Action::Delete, 0, allHeld ? 514 : 104, allHeld};
      case RESPFAMILY_AROUSAL: return {Action::Delete, 0, allHeld ? 512 : 509, allHeld};
      case RESPFAMILY_PLMS: return {Action::Delete, 0, allHeld ? 513 : 510, allHeld};
      case RESPFAMILY_PES: return {Action::Delete, 0, 511, false};  // no "all" for Pes
    }
  }
  // An upper limit of 0 leaves the range empty: arousals have no type to set. For respiration
  // 2009-2012 also resolve, to the C-Stokes codes 768-771, though its menu does not list them.
  const uint32_t lastType = family == RESPFAMILY_PES ? 2004 : family == RESPFAMILY_AROUSAL ? 0 : 2012;
  if (id >= 2001 && id <= lastType) return {Action::SetType, TypeCode(id), 0, false};
  return {};
}

// Turns the 1-based selection into 0-based inclusive indexes and cuts it at the end of the list:
// rows 3 to 9 of 7 events give 2 to 6. An empty list, or a selection wholly past the end, gives
// false and leaves the outputs unset.
bool SelectedIndexes(const Selection& s, int32_t events, int32_t* first, int32_t* last) {
  if (s.first <= 0 || s.last <= 0 || s.first > s.last) return false;
  const int32_t f = s.first - 1, l = std::min(s.last, events) - 1;
  if (f > l) return false;
  *first = f;
  *last = l;
  return true;
}

// Returns the notification to send, or 0 if nothing was done.
int Apply(HRESPINFO h, int family, const Command& c, const Selection& s) {
  if (!Lock(h)) return 0;
  if (c.action == Action::Delete) {
    // Deleting all skips the selection and passes -1 and 0 to the clear call.
    int32_t f = -1, l = 0;
    if (!c.all && !SelectedIndexes(s, EventCount(h, family), &f, &l)) return 0;
    switch (family) {
      case RESPFAMILY_RESP: BRKITClearRespIndexData(h, f, l); break;
      case RESPFAMILY_AROUSAL: BRKITClearArousalIndexData(h, f, l); break;
      case RESPFAMILY_PLMS: BRKITClearPLMsIndexData(h, f, l); break;
      case RESPFAMILY_PES: BRKITClearPesIndexData(h, f, l); break;
      default: return 0;
    }
    return RVWN_EVENTEDIT;
  }
  if (c.action != Action::SetType && c.action != Action::SetPosition) return 0;
  int32_t f, l;
  if (!SelectedIndexes(s, EventCount(h, family), &f, &l)) return 0;
  for (int32_t i = f; i <= l; ++i) {
    // Read back first because the set calls take the whole event; time, duration and extra values
    // go in again unchanged.
    Event e = ReadEvent(h, family, i);
    switch (family) {
      case RESPFAMILY_RESP: {
        // Type and position share one code, so each edit replaces its own bits: 0x3202 set to type
        // 513 becomes 0x3201, and set to "Right" becomes 0x2202.
        const int32_t code = c.action == Action::SetType ? (e.code & ~0x0FFF) | c.value : (e.code & ~0xF000) | c.value;
        BRKITSetRespIndexData(h, i, code, e.start, e.duration, e.extra);
        break;
      }
      // PLM and Pes codes are replaced whole, with no position bits kept.
      case RESPFAMILY_PLMS: BRKITSetPLMsIndexData(h, i, c.value, e.start, e.duration, e.extra); break;
      case RESPFAMILY_PES: BRKITSetPesIndexData(h, i, c.value, e.start, e.duration, e.a, e.b); break;
    }
  }
  return c.action == Action::SetPosition ? RVWN_POSITIONEDIT : RVWN_EVENTEDIT;
}

}  // namespace breathkit::logview
