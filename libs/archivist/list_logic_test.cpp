// The list control's logic: columns and cells, rows, hit tests, drags, wheel, scroll bar and
// the context menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "list_logic.h"

namespace {

using namespace archivist;

// An instance with n entries listed in entry order, rows of 20 pixels.
DBaseInfo Listed(int n) {
  DBaseInfo info{};
  info.entries.assign(size_t(n) + 1, DBaseEntry{});
  info.order.assign(size_t(n) + 32, 0);
  info.listAlloc = info.listCount = n;
  for (int i = 0; i < n; ++i) {
    // The order holds entry numbers from 1, so position p shows entry p, named R followed by p.
    info.order[size_t(i)] = i + 1;
    std::snprintf(info.entries[size_t(i)].name, kEntryNameSize, "R%d", i + 1);
    std::strcpy(info.entries[size_t(i)].extension, "DAT");
  }
  // EntryPath puts no separator of its own between folder and name, so the folder must end in one.
  std::strcpy(info.dataFolders[0], "C:\\DATA\\");
  info.list.rowHeight = 20;
  return info;
}

TEST(ListColumns, OrderAndWidthsFollowLanguageAndFileTypes) {
  DBaseInfo info{};
  info.language = 0;
  info.fileTypes = 0;
  BuildColumnTable(info);
  // Format (8) is missing while no file types are set; with one set it appears after type (2).
  EXPECT_EQ(DisplayedColumns(info), (std::vector<int32_t>{1, 6, 7, 2, 10, 11, 13, 15, 3, 16, 18}));
  EXPECT_STREQ(info.columns[kColName].title, "Name");
  EXPECT_EQ(info.columns[kColName].width, 40);
  info.language = 1;
  info.fileTypes = DBFT_EDF;
  BuildColumnTable(info);
  EXPECT_EQ(DisplayedColumns(info), (std::vector<int32_t>{1, 6, 7, 2, 8, 10, 11, 13, 15, 3, 16, 18}));
  EXPECT_EQ(info.columns[kColName].width, 20);
  EXPECT_EQ(info.columns[kColFilename].width, 28);
}

TEST(ListCells, TypeFormatAndDuration) {
  DBaseEntry e{};
  struct Case {
    uint16_t kind, format;
    const char* type;
    const char* fmt;
  } cases[] = {{0, 0, "CH", "PSGF"}, {1, 0, "ELE", "PSGF"}, {0, 1, "CH", "EDF"}, {1, 3, "ELE", "TAV"},
               {0, 4, "CH", "VELM"}, {2, 2, "", "---"}};
  // The last case has a kind and a format without names, which give an empty cell and dashes.
  for (const Case& c : cases) {
    e.kind = c.kind;
    e.format = c.format;
    EXPECT_EQ(CellText(e, kColType), c.type);
    EXPECT_EQ(CellText(e, kColFormat), c.fmt);
  }
  struct Length {
    int32_t seconds, milliseconds, frames;
    const char* text;
  } lengths[] = {{1, 1000, 3725, " 1:02:05"}, {0, 250, 8, " 0:00:02"}, {30, 30000, 960, " 8:00:00"},
                 {10, 0, 3, " 0:00:30"}};
  // The first three lengths work out as 3725 x 1 s, 8 x 0.25 s and 960 x 30 s. The last has 0
  // milliseconds, which shows that frames of 10 seconds or more are counted by frameSeconds alone.
  for (const Length& l : lengths) {
    e.frameSeconds = l.seconds;
    e.frameMilliseconds = l.milliseconds;
    e.totalFrames = l.frames;
    EXPECT_EQ(RecordingDuration(e), l.text);
  }
  EXPECT_TRUE(CentredColumn(kColDate));
  EXPECT_FALSE(CentredColumn(kColName));
}

TEST(ListRows, ScrollRangeAndTopRow) {
  ListState list{};
  list.rowHeight = 20;
  list.topRow = 9;
  MeasureRows(list, 30, 205);  // 10 rows, the header included
  EXPECT_EQ(list.visibleRows, 10);
  EXPECT_EQ(list.scrollMax, 20);
  EXPECT_EQ(list.topRow, 9);
  // All 5 entries fit in 10 rows, so the range closes and the top row goes from 9 to 0.
  MeasureRows(list, 5, 205);
  EXPECT_EQ(list.scrollMax, 0);
  EXPECT_EQ(list.topRow, 0);
}

TEST(ListHitTest, RowsUnderTheHeaderUpToTheLastEntry) {
  DBaseInfo info = Listed(3);
  info.list.topRow = 0;
  // With top 1 and rows of 20, the header covers y 1 to 20, the first row 21 to 40 and the second
  // 41 to 60.
  const Inner inner{1, 1, 401, 301};
  struct Case {
    int32_t y, top, position;
  } cases[] = {{5, 0, 0},    // the header row
               {21, 0, 1},  {40, 0, 1}, {41, 0, 2}, {61, 0, 3},
               {81, 0, 0},  // below the last row
               {21, 2, 3},  // scrolled: the first row shows position 3
               {41, 2, 0}};
  // In the last case the second row would show position 4 of only 3 entries, so the answer is 0.
  for (const Case& c : cases) {
    info.list.topRow = c.top;
    EXPECT_EQ(HitTest(info.list, info.listCount, inner, 10, c.y), c.position) << c.y << " top " << c.top;
  }
}

TEST(ListDrag, FromFiveUpToTwoGivesTwoToFive) {
  ListState list{};
  list.anchor = 5;
  list.end = 2;
  NormaliseDrag(list);
  EXPECT_EQ(list.anchor, 2);
  EXPECT_EQ(list.end, 5);
}

TEST(ListScroll, ThumbClearsTheSelectionWhileWheelAndArrowsKeepIt) {
  ListState list{};
  list.scrollMax = 10;
  list.topRow = 4;
  list.anchor = 6;
  list.end = 7;
  // -240 / 120 is -2, and subtracting it moves the top row from 4 to 6.
  EXPECT_TRUE(WheelScroll(list, -240));
  EXPECT_EQ(list.topRow, 6);
  EXPECT_TRUE(WheelScroll(list, 120 * 9));
  EXPECT_EQ(list.topRow, 0);                 // up past the start stops at 0
  EXPECT_FALSE(WheelScroll(list, -120 * 11));  // down past the range changes nothing
  EXPECT_EQ(list.topRow, 0);
  EXPECT_FALSE(WheelScroll(list, 0));
  EXPECT_TRUE(ScrollBarAction(list, kLineDown, 0));
  // A page moves one row like a line, so the two calls together go from 0 to 2.
  EXPECT_TRUE(ScrollBarAction(list, kPageDown, 0));
  EXPECT_EQ(list.topRow, 2);
  EXPECT_TRUE(ScrollBarAction(list, kLineUp, 0));
  EXPECT_EQ(list.topRow, 1);
  EXPECT_EQ(list.anchor, 6);
  EXPECT_EQ(list.end, 7);
  // Tracking asks for no repaint and leaves the top row alone; the position code is what moves the
  // list.
  EXPECT_FALSE(ScrollBarAction(list, kThumbTrack, 9));
  EXPECT_EQ(list.topRow, 1);
  EXPECT_TRUE(ScrollBarAction(list, kThumbPosition, 9));
  EXPECT_EQ(list.topRow, 9);
  EXPECT_EQ(list.anchor, 0);
  EXPECT_EQ(list.end, 0);
  list.topRow = 10;
  ScrollBarAction(list, kLineDown, 0);
  EXPECT_EQ(list.topRow, 10);
}

TEST(ListMenu, RowsAndGreyingFollowTheSelectionAndTheRecordingInUse) {
  DBaseInfo info = Listed(3);
  EXPECT_TRUE(ContextMenuRows(info).empty());  // no selection, no menu
  info.list.anchor = info.list.end = 2;
  info.imageDelete = 1;
  auto ids = [](const std::vector<MenuRow>& rows) {
    std::vector<int32_t> out;
    // A greyed row appears as its negative id, so one list checks presence, order and greying; the
    // separator's 0 cannot show it.
    for (const MenuRow& r : rows) out.push_back(r.id * (r.greyed ? -1 : 1));
    return out;
  };
  EXPECT_EQ(ids(ContextMenuRows(info)), (std::vector<int32_t>{500, 502, 501, 0, 510}));
  // With two entries selected, rename and image delete drop out, since they are offered for a
  // single entry only.
  info.list.anchor = 1;
  EXPECT_EQ(ids(ContextMenuRows(info)), (std::vector<int32_t>{500, 0, 510}));
  info.list.anchor = 2;
  // In use through either text: the viewer's open recording or the file chosen last.
  for (char* field : {info.item11, info.selected}) {
    std::strcpy(field, "C:\\DATA\\R2.DAT");
    EXPECT_EQ(ids(ContextMenuRows(info)), (std::vector<int32_t>{-500, -502, -501, 0, 510}));
    // Emptied again so that the next round, and the read-only check below, grey the rows for their
    // own reason alone.
    field[0] = 0;
  }
  info.readOnly = 1;
  EXPECT_EQ(ids(ContextMenuRows(info)), (std::vector<int32_t>{-500, -502, -501, 0, 510}));
  info.language = 1;
  EXPECT_EQ(ContextMenuRows(info)[0].text, "削除");
  EXPECT_EQ(MenuNotification(500), 51);
  EXPECT_EQ(MenuNotification(501), 50);
  EXPECT_EQ(MenuNotification(502), 53);
  EXPECT_EQ(MenuNotification(510), 52);
  EXPECT_EQ(MenuNotification(7), 0);
}

TEST(OpenRule, ModesAgainstKindAndFormat) {
  struct Case {
    uint16_t kind, format;
    const char* allowed;  // modes 0..4
  } cases[] = {{0, 0, "YYYYN"}, {1, 0, "NYNYN"}, {1, 4, "NYYYN"}, {0, 1, "YYYYN"}, {2, 4, "NNYYN"}};
  // The last case, neither channel nor element, gets through modes 2 and 3 by its VELM format
  // alone.
  for (const Case& c : cases) {
    DBaseEntry e{};
    e.kind = c.kind;
    e.format = c.format;
    for (uint16_t mode = 0; mode < 5; ++mode)
      EXPECT_EQ(MayOpen(mode, e), c.allowed[mode] == 'Y') << c.kind << "/" << c.format << " mode " << mode;
  }
}

}  // namespace
