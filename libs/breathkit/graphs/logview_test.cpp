// What the event table shows and does, without a window: its columns and pages, the cell texts
// of each family, the selection by mouse, scrolling, the cursor exchange and the editing
// commands on a real record.
#include <gtest/gtest.h>

#include "libs/breathkit/events/lists_fixture.h"
#include "logview.h"

using namespace breathkit::logview;
using breathkit_test::Night;

namespace {

// A night at 5 points a second from 22:00:00, with the given respiration, arousal and PLM events.
struct Table : Night {
  // Points count from 22:00:00 at 5 a second, so a start of 5 * 3600 reads as 23:00:00 in a cell
  // and a duration of 62 as 12.4 seconds.
  Table() : Night(240, 200) {
    BRKITSetInfo(*this, RESPINFO_STARTTIME, 3, 22);
    BRKITSetInfo(*this, RESPINFO_STARTTIME, 4, 0);
    BRKITSetInfo(*this, RESPINFO_STARTTIME, 5, 0);
  }
  // Sets the family's event count first and then writes each entry by its index, so a later call
  // for the same family starts a new list. It returns void because a fatal gtest assertion can
  // only stand in a void function; when the count is refused, only Put ends and the test goes on.
  // A family other than these three gets its count but no entries.
  void Put(int family, std::initializer_list<breathkit_test::Entry> list) const {
    ASSERT_EQ(BRKITSetInfo(*this, RESPINFO_INDEXCOUNT, family, int32_t(list.size())), 1);
    int32_t i = 0;
    for (const auto& e : list) {
      switch (family) {
        case RESPFAMILY_RESP: BRKITSetRespIndexData(*this, i, e.code, e.start, e.duration, e.extra); break;
        case RESPFAMILY_AROUSAL: BRKITSetArousalIndexData(*this, i, e.code, e.start, e.duration, e.extra); break;
        case RESPFAMILY_PLMS: BRKITSetPLMsIndexData(*this, i, e.code, e.start, e.duration, e.extra); break;
      }
      ++i;
    }
  }
  // Reads the event afresh from the record on every call, so a cell checked after a change to the
  // record shows the new state.
  std::string Cell(int family, int column, int32_t index) const {
    return CellText(*this, family, column, index, ReadEvent(*this, family, index));
  }
};

// A client area with one header and the given number of rows, all 15 high: 10 rows end at 2 + 15 *
// 11 = 167. "No." spans 2 to 38 and "Type" 38 to 182, which leaves 220 for the further columns to
// share.
Geometry Grid(int family, int32_t rows = 10) {
  Geometry g;
  g.left = 2;
  g.top = 2;
  g.right = 402;
  g.bottom = 2 + 15 * (rows + 1);
  g.rowHeight = 15;
  g.rowsPerPage = rows;
  g.noColumnWidth = 36;
  g.typeColumnWidth = 144;
  g.family = family;
  return g;
}

}  // namespace

TEST(LogColumns, TitlesAndWidths) {
  EXPECT_EQ(FurtherColumns(0), 4);
  EXPECT_EQ(FurtherColumns(1), 2);
  EXPECT_EQ(FurtherColumns(2), 4);
  EXPECT_EQ(FurtherColumns(4), 7);
  EXPECT_EQ(FurtherColumns(3), 3);
  EXPECT_STREQ(ColumnTitle(0, 5), "SaO2/Interval");
  EXPECT_STREQ(ColumnTitle(4, 8), "Area");
  // Arousal has 2 + 2 columns, numbered 0 to 3, so 4 is the first one past the end.
  EXPECT_STREQ(ColumnTitle(1, 4), "");
  const Geometry g = Grid(0);
  int32_t x0, x1;
  ASSERT_TRUE(g.Column(0, &x0, &x1));
  EXPECT_EQ(x0, 2);
  EXPECT_EQ(x1, 38);
  ASSERT_TRUE(g.Column(1, &x0, &x1));
  EXPECT_EQ(x1, 182);
  ASSERT_TRUE(g.Column(5, &x0, &x1));  // (402 - 182) / 4 = 55 each
  EXPECT_EQ(x0, 182 + 3 * 55);
  EXPECT_EQ(x1, 182 + 4 * 55);
  EXPECT_FALSE(g.Column(6, &x0, &x1));
}

TEST(LogColumns, PagesAndScrollRange) {
  EXPECT_EQ(RowsPerPage(200, 2, 15), 13);  // (200 - 4 + 1) / 15
  // (20 - 4 + 1) / 15 leaves one whole row; the remainder is dropped.
  EXPECT_EQ(RowsPerPage(20, 2, 15), 1);
  EXPECT_EQ(RowsPerPage(10, 2, 0), 2);     // a row is at least 3 high
  EXPECT_EQ(ScrollMaximum(5, 10), 0);
  EXPECT_EQ(ScrollMaximum(10, 10), 0);     // m < 1
  EXPECT_EQ(ScrollMaximum(11, 10), 1);
  EXPECT_EQ(ScrollMaximum(12, 10), 2);
}

TEST(LogSelection, HitTestPressDragRelease) {
  const Geometry g = Grid(0);
  Hit h{};
  // The header covers y from 2 up to 17, so 5 is no row.
  EXPECT_FALSE(HitTest(g, 0, 100, 5, &h));  // the header
  // y = 18 falls in slot 0. With four rows scrolled away the event number is 4 + 0 + 1 = 5, and x
  // = 100 lies between 38 and 182, in "Type".
  ASSERT_TRUE(HitTest(g, 4, 100, 2 + 15 + 1, &h));
  EXPECT_EQ(h.column, 1);
  EXPECT_EQ(h.row, 5);
  Selection s;
  int16_t dragging = 0;
  SelectEffect e = PressAt(s, &dragging, true, Hit{1, 7});
  EXPECT_TRUE(e.capture);
  EXPECT_EQ(dragging, 1);
  // A move changes only the last row. The first stays as the anchor, so during an upward drag
  // first is greater than last, and code that reads a selection must expect that.
  MoveTo(s, dragging, true, Hit{1, 3});
  EXPECT_EQ(s.first, 7);
  EXPECT_EQ(s.last, 3);
  // The release row replaces the last moved row (4 instead of 3), and only now are the two ends
  // put in ascending order: 7 and 4 become 4 to 7.
  e = ReleaseAt(s, &dragging, true, Hit{1, 4});
  EXPECT_TRUE(e.postCursor);
  EXPECT_EQ(s.first, 4);
  EXPECT_EQ(s.last, 7);
  EXPECT_EQ(dragging, 0);
  // A release outside the rows keeps what was dragged and posts nothing.
  PressAt(s, &dragging, true, Hit{2, 9});
  MoveTo(s, dragging, true, Hit{2, 6});
  // Without a row under the mouse the ends are not sorted, so 9 and 6 stay as dragged.
  // SelectedIndexes answers false for such a pair, and an edit then has nothing to work on.
  e = ReleaseAt(s, &dragging, false, Hit{});
  EXPECT_FALSE(e.postCursor);
  EXPECT_TRUE(e.releaseCapture);
  EXPECT_EQ(s.first, 9);
  EXPECT_EQ(s.last, 6);
  // A press on no cell: column 0, no rows.
  PressAt(s, &dragging, false, Hit{});
  EXPECT_EQ(s.column, 0);
  EXPECT_EQ(s.first, 0);
  EXPECT_EQ(dragging, 0);
}

TEST(LogSelection, Highlight) {
  // Column 2 with the rows 5 and 3 in dragged order; row 4 must count as between them although
  // first is the greater.
  const Selection s{2, 5, 3};
  EXPECT_TRUE(Highlighted(s, 0, 2, 4));
  EXPECT_FALSE(Highlighted(s, 0, 1, 4));
  EXPECT_FALSE(Highlighted(s, 0, 2, 6));
  // A top row of 3 shows row 4 first. Row 4 is visible and selected, yet it is not highlighted,
  // because the selection begins at row 3 above the page.
  EXPECT_FALSE(Highlighted(s, 3, 2, 4));  // the earlier row lies above the first shown
  EXPECT_FALSE(Highlighted(Selection{0, 1, 3}, 0, 0, 2));  // "No." never
}

// The codes 0 to 5 are the Windows values SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN,
// SB_THUMBPOSITION and SB_THUMBTRACK. Both flags start without a value, so these checks rely on
// ScrollTop to write them.
TEST(LogScroll, BarCodesAndTheWheel) {
  bool clear, moved;
  EXPECT_EQ(ScrollTop(0, 0, 0, 10, 5, &clear, &moved), 0);
  EXPECT_EQ(ScrollTop(0, 0, 3, 10, 5, &clear, &moved), 2);
  EXPECT_EQ(ScrollTop(1, 0, 5, 10, 5, &clear, &moved), 5);
  EXPECT_EQ(ScrollTop(1, 0, 4, 10, 5, &clear, &moved), 5);
  EXPECT_EQ(ScrollTop(2, 0, 3, 10, 5, &clear, &moved), 0);
  EXPECT_EQ(ScrollTop(3, 0, 1, 10, 5, &clear, &moved), 5);
  EXPECT_EQ(ScrollTop(3, 0, 5, 10, 5, &clear, &moved), 5);
  EXPECT_FALSE(clear);
  EXPECT_EQ(ScrollTop(4, 2, 5, 10, 5, &clear, &moved), 2);
  EXPECT_TRUE(clear);
  EXPECT_EQ(ScrollTop(5, 4, 1, 10, 5, &clear, &moved), 1);  // thumb tracking moves only the box
  EXPECT_FALSE(moved);
  // Wheel -240: two rows down, or nothing when that passes the last page.
  EXPECT_EQ(WheelTop(-240, 0, 5), 2);
  // 3 + 2 lands exactly on the maximum and is made. From 4 the same move would reach 6, and it is
  // dropped whole, not shortened to 5.
  EXPECT_EQ(WheelTop(-240, 3, 5), 5);
  EXPECT_EQ(WheelTop(-240, 4, 5), 4);
  EXPECT_EQ(WheelTop(360, 2, 5), 0);
  EXPECT_EQ(WheelTop(-100, 2, 5), 2);  // truncated to no row
}

TEST(LogCursor, BeforeTheFirstSelectsRowOneAfterTheLastClears) {
  Table t;
  // Starts and durations are in points, so the first event runs from second 100 to second 110.
  t.Put(0, {{513, 500, 50, 0}, {257, 1000, 60, 0}, {514, 2000, 75, 0}});
  Selection s;
  int32_t top = 7;
  // Point 50 lies before every start, which gives index 0: row 1 is selected, the column goes from
  // 0 to "Type" and the page returns to the top.
  PlaceCursor(FindIndex(t, 0, 10 * 5), 10, &top, &s);  // second 10: before the first event
  EXPECT_EQ(s.first, 1);
  EXPECT_EQ(s.last, 1);
  EXPECT_EQ(s.column, 1);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(CursorSecond(t, 0, s.last, false), 100);
  EXPECT_EQ(CursorSecond(t, 0, s.last, true), 110);
  // After the start of the last event: the selection is cleared and the first page shown.
  s.column = 2;
  top = 1;
  // 2001 is one point past the last start, so nothing is found. The rows are cleared and the top
  // goes to 0, but the column keeps its 2.
  PlaceCursor(FindIndex(t, 0, 2001), 10, &top, &s);
  EXPECT_EQ(s.first, 0);
  EXPECT_EQ(s.last, 0);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(s.column, 2);
  EXPECT_EQ(CursorSecond(t, 0, 0, false), 0);
  EXPECT_EQ(CursorSecond(t, 0, 9, false), 0);  // past the last event: code 0
  EXPECT_EQ(CursorSecond(t, 3, 1, false), 0);
  // Below the page: the page moves just enough.
  top = 0;
  // Index 30 is row 31. A page of 10 needs 30 - 10 + 1 = 21 as its top to show it as the last row.
  PlaceCursor(30, 10, &top, &s);
  EXPECT_EQ(top, 21);
  EXPECT_EQ(s.first, 31);
}

TEST(LogCells, RespirationTexts) {
  Table t;
  // A respiration code holds the position in the bits from 0x1000 up and the type below them. The
  // extra value of an apnea or hypopnea packs two saturations in tenths, 955 in the upper half and
  // 873 in the lower, shown lower half first. For Cheyne-Stokes it is one length in points: 228 /
  // 5 = 45.6.
  t.Put(0, {{0, 0, 0, 0},
            {0x3000 | 513, 5 * 3600, 5 * 12 + 2, (955 << 16) | 873},
            {0x4000 | 258, 5 * 60, 50, (955 << 16) | 0},
            {0x1000 | 769, 5 * 61, 50, 5 * 45 + 3}});
  EXPECT_EQ(t.Cell(0, 0, 0), "1");
  EXPECT_EQ(t.Cell(0, 1, 0), "    ---    ");
  EXPECT_EQ(t.Cell(0, 4, 0), "---");
  EXPECT_EQ(t.Cell(0, 2, 0), "22:00:00");
  EXPECT_EQ(t.Cell(0, 1, 1), "   Apnea(O)");
  EXPECT_EQ(t.Cell(0, 2, 1), "23:00:00");
  EXPECT_EQ(t.Cell(0, 3, 1), " 12.4");
  EXPECT_EQ(t.Cell(0, 4, 1), "Prone");  // never "Srone"
  EXPECT_EQ(t.Cell(0, 5, 1), "87.3-95.5");
  EXPECT_EQ(t.Cell(0, 4, 2), "Left");
  EXPECT_EQ(t.Cell(0, 5, 2), "---");    // a half of 0
  EXPECT_EQ(t.Cell(0, 1, 3), "C-Stokes(O)");
  EXPECT_EQ(t.Cell(0, 5, 3), " 45.6");  // the Cheyne-Stokes interval
  EXPECT_EQ(TypeText(0, 0x0300), "C-Stokes");
  EXPECT_EQ(TypeText(0, 0x0104), "---");
}

TEST(LogCells, ArousalPlmAndPesTexts) {
  Table t;
  t.Put(1, {{0x0102, 25, 40, 0}});
  EXPECT_EQ(t.Cell(1, 1, 0), "Resp");
  EXPECT_EQ(TypeText(1, 0x0105), "---");
  EXPECT_EQ(TypeText(1, 0x0100), "---");
  // The extra value of a PLM is packed too: the lower half is the number in column 4, the upper
  // half a value in tenths for column 5, so 253 reads 25.3. With both halves 0 the two cells show
  // dashes.
  t.Put(2, {{514, 100, 10, (253 << 16) | 4}, {768, 200, 10, 0}});
  EXPECT_EQ(t.Cell(2, 1, 0), "PLM-Right-awaking");
  EXPECT_EQ(t.Cell(2, 4, 0), "4");
  EXPECT_EQ(t.Cell(2, 5, 0), "25.3");
  EXPECT_EQ(t.Cell(2, 4, 1), "  ---   ");
  EXPECT_EQ(t.Cell(2, 5, 1), "  ---   ");
  // Pes: a record with a Pes list.
  BRKITSetInfo(t, RESPINFO_PESENABLE, 0, 1);
  // The Pes list has to be created before its count can be set and its events written.
  ASSERT_GT(BRKITCreatePesIndexData(t, 0), 0);
  ASSERT_EQ(BRKITSetInfo(t, RESPINFO_INDEXCOUNT, RESPFAMILY_PES, 2), 1);
  int32_t a[9] = {12, 7, 0, (2 << 16) | 513};
  float b[8] = {-12.5f, 0, 0.4567f, 0, 0, 10.25f, 2.5f, 0};
  // The cells draw on single array elements: a[0] and a[1] give "12(7)", b[0] gives "-12.50", b[2]
  // gives "0.457", and b[5] + b[6] = 12.75 gives "12.8". The second event has zeros there, which
  // read as "-" or "--".
  BRKITSetPesIndexData(t, 0, 257, 50, 25, a, b);
  int32_t a2[9] = {3, 0, 0, 0};
  float b2[8] = {};
  BRKITSetPesIndexData(t, 1, 256, 80, 25, a2, b2);
  EXPECT_EQ(t.Cell(4, 1, 0), "Pes-arousal   ");
  EXPECT_EQ(t.Cell(4, 2, 0), "-OA");  // no hypnogram: no stage label
  EXPECT_EQ(t.Cell(4, 3, 0), "22:00:10");
  EXPECT_EQ(t.Cell(4, 5, 0), "12(7)");
  EXPECT_EQ(t.Cell(4, 6, 0), "-12.50");
  EXPECT_EQ(t.Cell(4, 7, 0), "0.457");
  EXPECT_EQ(t.Cell(4, 8, 0), "12.8");  // B5 + B6, not B4 + B5
  EXPECT_EQ(t.Cell(4, 5, 1), "3(-)");
  EXPECT_EQ(t.Cell(4, 6, 1), "--");
  EXPECT_EQ(t.Cell(4, 8, 1), "--");
  EXPECT_EQ(t.Cell(4, 2, 1), "-XX");
}

TEST(LogCommands, TableOfFamilyColumnAndId) {
  // The column decides what an id means: in the respiration family 2003 is type 258 in column 1
  // but position 12288 (0x3000) in column 4. An id that means nothing in its column must give None
  // with every other field 0.
  struct Case {
    int family, column;
    uint32_t id;
    bool shift;
    Action action;
    int32_t value, dialog;
    bool all;
  } cases[] = {
      {0, 1, 1191, false, Action::TextCopy, 0, 0, false},
      {0, 2, 1191, false, Action::TextCopy, 0, 0, false},
      {0, 1, 2000, false, Action::Delete, 0, 104, false},
      {0, 1, 2000, true, Action::Delete, 0, 514, true},
      {0, 1, 2003, false, Action::SetType, 258, 0, false},
      {0, 1, 2006, false, Action::SetType, 513, 0, false},
      {0, 1, 2009, false, Action::SetType, 768, 0, false},  // no menu entry, still Cheyne-Stokes
      {0, 1, 2012, false, Action::SetType, 771, 0, false},
      {0, 4, 2000, false, Action::SetPosition, 0, 0, false},
      {0, 4, 2003, false, Action::SetPosition, 12288, 0, false},
      {0, 4, 2005, false, Action::None, 0, 0, false},
      {0, 2, 2001, false, Action::None, 0, 0, false},
      {1, 1, 2000, false, Action::Delete, 0, 509, false},
      {1, 1, 2000, true, Action::Delete, 0, 512, true},
      {1, 2, 2000, false, Action::None, 0, 0, false},  // the menu is offered, the delete needs "Type"
      {1, 1, 2001, false, Action::None, 0, 0, false},
      {2, 1, 2000, true, Action::Delete, 0, 513, true},
      {2, 1, 2000, false, Action::Delete, 0, 510, false},
      {2, 1, 2004, false, Action::SetType, 259, 0, false},
      {2, 1, 2008, false, Action::SetType, 515, 0, false},
      {2, 1, 2012, false, Action::SetType, 771, 0, false},  // "PLM-Both -resp"
      {4, 1, 2000, true, Action::Delete, 0, 511, false},    // Shift makes no difference
      {4, 1, 2002, false, Action::SetType, 257, 0, false},
      {4, 1, 2005, false, Action::None, 0, 0, false},
      {3, 1, 1191, false, Action::None, 0, 0, false},
  };
  for (const Case& c : cases) {
    // Adds family, column, id and Shift to a failure message, since all rows share the same four
    // checks.
    SCOPED_TRACE(testing::Message() << c.family << "/" << c.column << "/" << c.id << "/" << c.shift);
    const Command r = Resolve(c.family, c.column, c.id, c.shift);
    EXPECT_EQ(r.action, c.action);
    EXPECT_EQ(r.value, c.value);
    EXPECT_EQ(r.dialog, c.dialog);
    EXPECT_EQ(r.all, c.all);
  }
  // The menu and Resolve are separate tables: no menu opens here, yet the copy command 1191 still
  // resolves in this column.
  EXPECT_TRUE(PopupMenu(0, 2).empty());
  EXPECT_EQ(PopupMenu(0, 4).count, 5u);
  EXPECT_EQ(PopupMenu(2, 3).count, 18u);
  EXPECT_EQ(PopupMenu(2, 3).rows[5].id, 2012);
  EXPECT_STREQ(PopupMenu(4, 1).rows[5].text, "Pes-postnadir");
}

TEST(LogCommands, ATypeChangeKeepsThePositionAndDeleteIsClippedAtTheLast) {
  Table t;
  // Each event has its own position, start and extra value, so a change that touches more than the
  // type bits shows up below.
  t.Put(0, {{0x1000 | 513, 100, 50, 7}, {0x2000 | 257, 400, 50, 8}, {0x3000 | 514, 700, 50, 9}});
  Selection s{1, 2, 3};
  // Rows 2 to 3 are indexes 1 to 2. Index 0 keeps 513, while the others take type 258 under their
  // own positions 0x2000 and 0x3000.
  EXPECT_EQ(Apply(t, 0, Resolve(0, 1, 2003, false), s), RVWN_EVENTEDIT);
  int32_t st, du, ex;
  EXPECT_EQ(BRKITGetRespIndexData(t, 0, &st, &du, &ex), 0x1000 | 513);
  EXPECT_EQ(BRKITGetRespIndexData(t, 1, &st, &du, &ex), 0x2000 | 258);
  EXPECT_EQ(BRKITGetRespIndexData(t, 2, &st, &du, &ex), 0x3000 | 258);
  EXPECT_EQ(st, 700);
  EXPECT_EQ(ex, 9);
  // "None" clears only the position.
  EXPECT_EQ(Apply(t, 0, Resolve(0, 4, 2000, false), Selection{4, 1, 1}), RVWN_POSITIONEDIT);
  EXPECT_EQ(BRKITGetRespIndexData(t, 0, &st, &du, &ex), 513);
  // A selection reaching past the last event touches the existing ones only.
  s = Selection{1, 2, 9};
  int32_t f, l;
  ASSERT_TRUE(SelectedIndexes(s, 3, &f, &l));
  EXPECT_EQ(f, 1);
  EXPECT_EQ(l, 2);
  EXPECT_FALSE(SelectedIndexes(Selection{1, 5, 2}, 3, &f, &l));  // a drag released outside
  EXPECT_FALSE(SelectedIndexes(Selection{1, 4, 9}, 3, &f, &l));
  // Removes two of the three events. The next call then selects from row 4 of a one-event list,
  // does nothing and returns 0, so there is nothing to post.
  EXPECT_EQ(Apply(t, 0, Resolve(0, 1, 2000, false), s), RVWN_EVENTEDIT);
  EXPECT_EQ(BRKITGetRespIndexCount(t), 1);
  EXPECT_EQ(Apply(t, 0, Resolve(0, 1, 2000, false), Selection{1, 4, 9}), 0);
  // Delete all.
  t.Put(2, {{256, 10, 5, 0}, {512, 40, 5, 0}});
  // With Shift held the delete covers the family, so an empty selection does not stop it.
  EXPECT_EQ(Apply(t, 2, Resolve(2, 1, 2000, true), Selection{}), RVWN_EVENTEDIT);
  EXPECT_EQ(BRKITGetPLMsIndexCount(t), 0);
  // PLM: the whole code is replaced.
  t.Put(2, {{0x0101, 10, 5, 3}});
  // PLM codes have no position bits to keep, so 0x0101 becomes exactly 771; the extra value 3
  // survives.
  EXPECT_EQ(Apply(t, 2, Resolve(2, 1, 2012, false), Selection{1, 1, 1}), RVWN_EVENTEDIT);
  EXPECT_EQ(BRKITGetPLMsIndexData(t, 0, &st, &du, &ex), 771);
  EXPECT_EQ(ex, 3);
}
