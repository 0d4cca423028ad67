#include "app/somnara/export/exportgrid.h"

#include "app/somnara/export/cutout.h"

#include <gtest/gtest.h>

namespace somnara {
namespace {

TEST(ExportGrid, PressDragAndReleaseSelectRows) {
  GridState g{};
  EXPECT_TRUE(GridPress(GridKind::Text, g, 2, 3));
  GridMove(GridKind::Text, g, 2, 5);
  EXPECT_TRUE(GridRelease(GridKind::Text, g, 2, 5));
  EXPECT_EQ(g.selColumn, 2);
  EXPECT_EQ(g.selFirst, 3);
  EXPECT_EQ(g.selLast, 5);
  EXPECT_EQ(g.drag, 0);
  // A release outside the editable cells changes nothing: the drag goes on.
  EXPECT_TRUE(GridPress(GridKind::Text, g, 4, 6));
  EXPECT_FALSE(GridRelease(GridKind::Text, g, 1, 6));
  EXPECT_EQ(g.drag, 1);
  // Released above the first row: nothing selected.
  EXPECT_TRUE(GridRelease(GridKind::Text, g, 4, 2));
  EXPECT_EQ(g.selColumn, 0);
  // A press on the label clears the selection; the cut-out grid edits column 2 only.
  GridPress(GridKind::Text, g, 3, 1);
  EXPECT_FALSE(GridPress(GridKind::Text, g, 1, 1));
  EXPECT_EQ(g.selFirst, 0);
  EXPECT_FALSE(GridPress(GridKind::CutOut, g, 3, 1));
}

TEST(ExportGrid, PopupCommandsSetTheSelectedRows) {
  TextExportState s;
  GridState g{};
  GridPress(GridKind::Text, g, 3, 2);
  GridRelease(GridKind::Text, g, 3, 3);
  GridMenuItem items[4];
  ASSERT_EQ(GridMenu(GridKind::Text, g, items, 4), 3);
  EXPECT_EQ(items[2].id, 1012);
  GridApplyText(g, 1012, &s);
  EXPECT_EQ(s.entries[0].scale, 0);
  EXPECT_EQ(s.entries[1].scale, 2);
  EXPECT_EQ(s.entries[2].scale, 2);
  EXPECT_EQ(s.entries[3].scale, 0);
  EXPECT_EQ(GridMenu(GridKind::CutOut, g, items, 4), 0);  // column 3 has no menu there
  GridState none{};
  EXPECT_EQ(GridMenu(GridKind::Text, none, items, 4), 0);
  // A channel of type 0 cannot be switched on; Analysis starts off but can be.
  ViewChannel ch[3] = {};
  ch[0].type = 0, ch[1].type = 16, ch[2].type = 4;
  for (ViewChannel& c : ch) c.cutOut = CutOutPreset(c.type);
  GridState c{};
  GridPress(GridKind::CutOut, c, 2, 1);
  GridRelease(GridKind::CutOut, c, 2, 3);
  GridApplyCutOut(c, 1001, ch, 3);
  EXPECT_EQ(ch[0].cutOut, 0);
  EXPECT_EQ(ch[1].cutOut, 1);
  EXPECT_EQ(ch[2].cutOut, 1);
}

TEST(ExportGrid, GeometryAndScrolling) {
  const GridFrame f{2, 2, 402, 202, 20, 9};
  int32_t x0, x1;
  GridColumnSpan(GridKind::Text, f, 2, &x0, &x1);
  EXPECT_EQ(x0, 106);
  EXPECT_EQ(x1, 105 + 296 / 3);
  GridColumnSpan(GridKind::Text, f, 4, &x0, &x1);
  EXPECT_EQ(x1, 401);
  GridColumnSpan(GridKind::CutOut, f, 2, &x0, &x1);
  EXPECT_EQ(x0 * 1000 + x1, 106 * 1000 + 401);
  EXPECT_EQ(GridColumnAt(GridKind::Text, f, 10), 0);
  EXPECT_EQ(GridColumnAt(GridKind::Text, f, 25), -1);  // the gap between number and label
  EXPECT_EQ(GridColumnAt(GridKind::Text, f, 400), 4);
  EXPECT_EQ(GridRowAt(f, 5), -1);  // header
  EXPECT_EQ(GridRowAt(f, 20), 0);
  EXPECT_EQ(GridRowAt(f, 199), 8);
  // 40 display channels, 25 visible: the scroll range is 0 to 15.
  EXPECT_EQ(GridScrollMax(40, 25), 15);
  EXPECT_EQ(GridScrollMax(10, 25), 0);
  EXPECT_EQ(GridVisibleRows(40, 501, 20), 25);
  EXPECT_EQ(GridVisibleRows(3, 501, 20), 3);
  GridState g{};
  g.firstRow = 0;
  EXPECT_EQ(GridScrolled(g, 15, 0, 0), 0);
  EXPECT_EQ(GridScrolled(g, 15, 3, 0), 1);
  EXPECT_EQ(GridScrolled(g, 15, 4, 99), 15);
  g.firstRow = 14;
  EXPECT_EQ(GridWheeled(g, 15, -120), 15);
  EXPECT_EQ(GridWheeled(g, 15, -240), 14);  // past the range: not made
  EXPECT_EQ(GridWheeled(g, 15, 240 * 10), 0);
}

}  // namespace
}  // namespace somnara
