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

// A splitter drop at position p (CBD_GETPOS) in a client of w x h with a status bar of height s:
// bar 1020 sets ViewHeight (STACK) or ViewHeight1 (SPLIT) to (h - s - p - 2) x 100 / h, bar 1021
// SplitWidth or SplitWidth1 to p x 100 / w. The percentages stay in 1-99, so that a drop at an
// edge cannot leave a band of no height or a negative one. False for another bar or layout.
bool SplitterDrop(int16_t layoutType, uint16_t bar, int32_t p, int32_t w, int32_t h, int32_t s,
                  int32_t* viewHeight, int32_t* splitWidth, int32_t* viewHeight1, int32_t* splitWidth1);

// The rows of the page-length list (control 1165) for a layout: a text and seconds.
struct PageTimeRow {
  const char* text;
  int32_t seconds;
};
// Answers the row count (0 for a layout without a list); rows points at the table.
size_t PageTimeRows(int16_t layoutType, bool fullView, const PageTimeRow** rows);
// The text of the row whose length is seconds, or "" when no row has it.
const char* PageTimeText(int16_t layoutType, bool fullView, int32_t seconds);

// The small-window test of every layout: true when the client is smaller than the full screen
// (less the menu bar) by more than 4 pixels. With MinFullViewSw the full view follows it: on
// while small, the user's toggle otherwise; without it the full view is left as it is.
struct SmallWindowInputs {
  int32_t width, height;
  int32_t cxFullScreen, cyFullScreen, cyMenu;
  int16_t minFullViewSw;
  bool fullViewToggle;
};
bool SmallWindow(const SmallWindowInputs& in, bool* fullView);

// The interface text height taken when the font library answers none.
constexpr int32_t kDefaultTextHeight = 12;

// Top-row and bottom-row height for a font size, from the interface text height t (t of 0 or
// less counts as kDefaultTextHeight).
int32_t RowHeightForFontSize(int32_t fontSize, int32_t textHeight);

}  // namespace somnara
