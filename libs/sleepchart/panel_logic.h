// The stage panel and the score log as numbers: where the panel's controls go, what the
// strip of epochs shows, and the score log's rows, columns, hit test and scrolling.
#pragma once
#include <cstdint>
#include <vector>

#include "record.h"

namespace sleepchart {

// ---- the stage panel ----
constexpr int kStripCells = 19;
enum PanelId : int {
  kStageButton1 = 1100,  // 1100-1108: stage buttons 1-9
  kLightOff = 1140,
  kLightOn = 1141,
  kSleepOnset = 1150,
  kSleepOffset = 1151,
  kUpdateTime = 1160,
  kTopicsClear = 1020,
  kTopicButton1 = 1500,  // 1500-1515
  kCellFirst = 1441,     // 1441-1459, the current epoch in 1450
  kCellCentre = 1450,
};

struct PanelPlace {
  int id;
  int x, y, w, h;
  bool shown;
};
// The places of every control for a client area of w x h; controls not listed keep theirs.
std::vector<PanelPlace> PanelLayout(int w, int h, bool compact, int topics);

// One cell of the strip: its text and whether it shows a scored epoch.
struct StripCell {
  char text[4];
  bool marked;
};
// The strip around the current epoch (index 9 is the current epoch).
void PanelStrip(const HypInfo& r, StripCell out[kStripCells]);

// ---- the score log ----
constexpr int kLogFixedColumns = 3;  // Epoch, Time, Score
constexpr int kLogMaxColumns = kLogFixedColumns + kTopics;

struct LogGeometry {
  int left, top, right, bottom;  // the client area inset by the frame
  int rowHeight;
  int rows;                      // rows per page
  int widths[kLogMaxColumns];
  int columns;
  // y of the top of data row r (r = rows gives the bottom of the last one)
  int RowTop(int r) const;
  int ColumnLeft(int c) const;
};
// The widths of the topic columns share what the three fixed columns leave.
void ShareTopicWidths(LogGeometry& g);
// Row and column under a point; false when it is not in a data cell.
bool LogHitTest(const LogGeometry& g, int x, int y, int* row, int* column);

// Rows per page for a client height, the header counted in; 0 when the font gives no height.
int LogRowsPerPage(int clientHeight, int frame, int rowHeight);

struct LogScroll {
  int32_t first;   // the epoch in the top row
  int32_t max;     // the scroll range's maximum
  int32_t rows;    // rows per page
  int32_t epochs;  // epoch count
};
// The first row after a vertical scroll code (SB_LINEUP 0 .. SB_PAGEDOWN 3); -1 when unchanged.
int32_t LogScrolled(const LogScroll& s, int code);
// The first row after a wheel turn of delta; -1 when unchanged.
int32_t LogWheeled(const LogScroll& s, int delta);
// The first row that brings epoch e (from 0) into the page.
int32_t LogFirstRowFor(const LogScroll& s, int32_t e);

}  // namespace sleepchart
