// The stage panel's layout and strip, the score log's geometry and scrolling.
#include "panel_logic.h"

#include <algorithm>
#include <cstring>

namespace sleepchart {

// Computes where the stage panel's controls go, what its strip of epochs shows, and the row,
// column and scroll arithmetic of the score log. It works on plain numbers and the record and
// makes no window calls. Hit testing goes through the same RowTop and ColumnLeft that define the
// grid, so the two cannot drift apart. LogScrolled and LogWheeled answer the new first row, or -1
// when the request is to be ignored.
std::vector<PanelPlace> PanelLayout(int w, int h, bool compact, int topics) {
  std::vector<PanelPlace> out;
  topics = std::clamp(topics, 0, kTopics);
  const int x = w / 2, c = x - 4;
  // For a panel 200 by 206, c is 96, so buttons are 30 wide and 59 high, standing 32 apart across
  // and 60 apart down.
  const int bw = c / 3 - 2, bh = (h - 26) / 3 - 1;
  const int lefts[3] = {2, c / 3 + 2, 2 * c / 3 + 2};
  const int tops[3] = {(2 * h - 52) / 3 + 24, (h - 26) / 3 + 24, 24};  // buttons 1-3, 4-6, 7-9
  // Hidden controls are listed too, so the list keeps its length and order in every mode.
  for (int n = 0; n < 9; ++n) out.push_back({kStageButton1 + n, lefts[n % 3], tops[n / 3], bw, bh, !compact});
  const int f = x + 2, second = x + c / 2 + 2, half = (x - 2) / 2 - 1, g = h - 32, rowH = g / 6 - 2;
  out.push_back({kLightOff, f, 24, half, rowH, !compact});
  out.push_back({kLightOn, second, 24, half, rowH, !compact});
  out.push_back({kSleepOnset, f, g / 6 + 24, c, rowH, !compact});
  out.push_back({kSleepOffset, f, 2 * g / 6 + 24, c, rowH, !compact});
  out.push_back({kTopicsClear, f, 3 * g / 6 + 26, c, rowH, !compact && topics > 0});
  for (int i = 0; i < kTopics; ++i) {
    const int pair = i / 2 * 2;
    // Topic buttons appear in pairs: with 3 topics, pair 2 is below 3 and both the third and
    // fourth show.
    const bool shown = !compact && pair < topics;
    out.push_back({kTopicButton1 + i, i % 2 ? second : f, g * (i / 2 + 4) / 6 + 26, half, rowH, shown});
  }
  // This button has the place of the second topic pair, hence it shows only with 2 topics or
  // fewer.
  out.push_back({kUpdateTime, f, 5 * g / 6 + 26, c, rowH, !compact && topics <= 2});
  for (int i = 0; i < kStripCells; ++i) {
    // Each cell's right edge is the next one's left edge, which spreads the rounding over the
    // strip; one pixel is left as a gap.
    const int l = i * (w - 4) / kStripCells + 2, r = (i + 1) * (w - 4) / kStripCells + 2;
    out.push_back({kCellFirst + i, l, 1, r - l - 1, 20, true});
  }
  return out;
}

void PanelStrip(const HypInfo& r, StripCell out[kStripCells]) {
  for (int i = 0; i < kStripCells; ++i) out[i] = StripCell{"*", false};
  if (!r.stageBuffer) return;
  const int32_t c = r.currentEpoch;
  const int32_t end = r.epochCount - r.report.item1;
  auto label = [&](int32_t e, StripCell& cell) {
    // An epoch outside the buffer reads as stage 0, which is rejected below and leaves the cell's
    // star.
    const int16_t s = e >= 0 && e < r.slots ? r.stageBuffer[e].stage : 0;
    if (s < 1 || s > kStages) return false;
    cell.text[0] = r.stages[s - 1].scoreLabel[0];
    cell.text[1] = '\0';
    return true;
  };
  // Cell 9 is the centre; its mark stays false even when the epoch has a label.
  label(c, out[9]);
  for (int k = 1; k <= 9; ++k) {
    for (int side : {-1, 1}) {
      // 64 bits keep the sum from overflowing near the ends of the int32 range.
      const int64_t e = int64_t(c) + side * k;
      if (e >= 0 && e < end) out[9 + side * k].marked = label(int32_t(e), out[9 + side * k]);
    }
  }
}

// Multiplying before dividing makes the rows fill the height exactly: 7 rows in 200 pixels below
// the header start at offsets 0, 28, 57 and so on, and RowTop(rows) is the bottom.
int LogGeometry::RowTop(int r) const {
  const int a = bottom - top - rowHeight;
  return top + rowHeight + (rows > 0 ? r * a / rows : 0);
}

int LogGeometry::ColumnLeft(int c) const {
  int x = left;
  for (int i = 0; i < c && i < columns; ++i) x += widths[i];
  return x;
}

void ShareTopicWidths(LogGeometry& g) {
  const int topics = g.columns - kLogFixedColumns;
  if (topics <= 0) return;
  // A window narrower than the fixed columns gives topic widths of 0, not negative ones.
  const int rest = std::max(g.right - g.left - (g.widths[0] + g.widths[1] + g.widths[2]), 0);
  for (int j = 0; j < topics; ++j) g.widths[kLogFixedColumns + j] = rest / topics;
}

bool LogHitTest(const LogGeometry& g, int x, int y, int* row, int* column) {
  int r = -1;
  for (int i = 0; i < g.rows; ++i)
    if (y >= g.RowTop(i) && y < g.RowTop(i + 1)) r = i;
  // The point is on the header or outside the rows; the outputs stay untouched.
  if (r < 0) return false;
  for (int c = 0; c < g.columns; ++c) {
    const int l = g.ColumnLeft(c);
    if (x >= l && x < l + g.widths[c]) {
      *row = r;
      *column = c;
      return true;
    }
  }
  return false;
}

int LogRowsPerPage(int clientHeight, int frame, int rowHeight) {
  return rowHeight > 0 ? std::max((clientHeight - 2 * frame + 1) / rowHeight, 0) : 0;
}

int32_t LogScrolled(const LogScroll& s, int code) {
  switch (code) {
    case 0: return s.first > 0 ? s.first - 1 : -1;                              // SB_LINEUP
    case 1: return s.first + 1 <= s.max ? s.first + 1 : -1;                      // SB_LINEDOWN
    case 2: return s.first >= 1 ? std::max(s.first - s.rows, 0) : -1;            // SB_PAGEUP
    case 3: {                                                                     // SB_PAGEDOWN
      if (s.first + 1 > s.max) return -1;
      // The last page stays full: with 100 epochs, 10 rows and first 85, the result is 90.
      const int32_t lowest = std::max(s.epochs - s.rows, 0);
      return std::min(s.first + s.rows + 1, lowest);
    }
    default: return -1;
  }
}

int32_t LogWheeled(const LogScroll& s, int delta) {
  if (delta == 0) return -1;
  // One wheel notch is 120, so -240 moves from row 5 to 7. Smaller turns round to no movement.
  int32_t first = s.first - delta / 120;
  if (delta < 0 && first > s.max) return -1;
  if (first < 0) first = 0;
  return first;
}

int32_t LogFirstRowFor(const LogScroll& s, int32_t e) {
  if (e < s.first) return e;
  // Puts e on the last row: 10 rows from 0 and e = 12 give 3, showing 3 to 12.
  if (e >= s.first + s.rows) return std::max(e - s.rows + 1, 0);
  return s.first;
}

}  // namespace sleepchart
