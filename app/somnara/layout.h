// Where the main window's children go for a client size: STACK (monitor below the side
// panel and analysis area), SPLIT (monitor on the left) and the full view (monitor alone).
#pragma once
#include <cstddef>
#include <cstdint>

namespace somnara {

// Pseudo ids of the places that are not one fixed child.
constexpr uint16_t kPlaceSidePanel = 1;   // the side-panel window (or the A window)
constexpr uint16_t kPlaceAnalysis = 2;    // the current B window

struct LayoutInputs {
  int32_t width, height;        // client size
  int32_t topRow, bottomRow;    // b and r
  int32_t statusHeight;         // s
  int32_t screenWidth;          // SM_CXFULLSCREEN
  int16_t layoutType;           // 0 STACK, 1 SPLIT
  bool fullView;
  int32_t viewHeight, splitWidth, viewHeight1, splitWidth1;
  int16_t trendOptionN, analyOptionN;
  int16_t fitPaperWidth;
  int32_t crtWidth;
  bool sidePanel;               // a side panel is current
};

struct Place {
  uint16_t id;
  bool shown;
  int32_t x, y, w, h;
  int32_t limitLow, limitHigh;  // splitters: CBD_SETLIMITS; 0 otherwise
};

// Answers the number of places written (at most capacity).
size_t ComputeLayout(const LayoutInputs& in, Place* out, size_t capacity);

// The rows of the page-length list (control 1165) for a layout: a text and seconds.
struct PageTimeRow {
  const char* text;
  int32_t seconds;
};
// Answers the row count (0 for a layout without a list); rows points at the table.
size_t PageTimeRows(int16_t layoutType, bool fullView, const PageTimeRow** rows);
// The text of the row whose length is seconds, or "" when no row has it.
const char* PageTimeText(int16_t layoutType, bool fullView, int32_t seconds);

// Top-row and bottom-row height for a font size, from the interface text height t.
int32_t RowHeightForFontSize(int32_t fontSize, int32_t textHeight);

}  // namespace somnara
