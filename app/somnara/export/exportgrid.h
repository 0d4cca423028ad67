// The channel grids of the export setups (the text export's and the cut-out's): geometry, the
// selection gestures and the popup commands, as plain functions over the grid's state.
#pragma once
#include <cstdint>

#include "app/somnara/export/textexport.h"
#include "app/somnara/recording/view.h"

namespace somnara {

enum class GridKind : uint8_t { Text, CutOut };

// The inner rectangle (inside the border) and the row layout.
struct GridFrame {
  int32_t left, top, right, bottom;
  int32_t rowHeight, visibleRows;
};

// Columns: 0 number, 1 label, 2 ON/OFF, 3 Type(Mag), 4 Polarity (the cut-out grid has 0 to 2).
int32_t GridColumns(GridKind kind);
void GridColumnSpan(GridKind kind, const GridFrame& f, int32_t column, int32_t* x0, int32_t* x1);
// The header row's span and row k's span (k from 0 among the visible rows).
void GridHeaderSpan(const GridFrame& f, int32_t* y0, int32_t* y1);
void GridRowSpan(const GridFrame& f, int32_t k, int32_t* y0, int32_t* y1);
// The column (-1 none) and the visible row (-1 none) under a point.
int32_t GridColumnAt(GridKind kind, const GridFrame& f, int32_t x);
int32_t GridRowAt(const GridFrame& f, int32_t y);
// Visible rows for an inner height (the attach adds 1 to the height, a resize does not).
int32_t GridVisibleRows(int32_t rows, int32_t innerHeight, int32_t rowHeight);
// The scroll range's top: 0 when every row fits.
int32_t GridScrollMax(int32_t rows, int32_t visibleRows);

// Gestures over an editable cell (column, row from 1) or over nothing (column -1).
// Press answers true when a drag starts (the grid then captures the mouse).
bool GridPress(GridKind kind, GridState& g, int32_t column, int32_t row);
void GridMove(GridKind kind, GridState& g, int32_t column, int32_t row);
// Answers true when the capture is released.
bool GridRelease(GridKind kind, GridState& g, int32_t column, int32_t row);
// The first row after a scroll code (SB_LINEUP 0, SB_LINEDOWN 1, SB_PAGEUP 2, SB_PAGEDOWN 3,
// SB_THUMBPOSITION 4 with pos) and a wheel delta.
int32_t GridScrolled(const GridState& g, int32_t scrollMax, int32_t code, int32_t pos);
int32_t GridWheeled(const GridState& g, int32_t scrollMax, int32_t delta);

// The popup of the selection column: item ids and texts, answers the count.
struct GridMenuItem {
  uint16_t id;
  const char* text;
};
int32_t GridMenu(GridKind kind, const GridState& g, GridMenuItem* out, int32_t capacity);
// A popup command on the selected rows of the text export's entries, or of the display channels.
void GridApplyText(const GridState& g, uint16_t id, TextExportState* s);
void GridApplyCutOut(const GridState& g, uint16_t id, ViewChannel* channels, int32_t count);

// Cell texts of the text grid.
const char* OutputText(int16_t output);
const char* ScaleText(int16_t scale);
const char* PolarityText(int16_t polarity);

}  // namespace somnara
