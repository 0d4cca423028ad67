// What the table windows show, kept apart from the windows so that it can be checked without a
// display: column places, row places, each cell's text and colours, and the calibration
// table's number parsing.
#pragma once
#include <cstdint>
#include <string>

#include "hub.h"

namespace recordhub {

// The colours a table cell can take.
enum class CellFill : uint8_t { kHeader, kEditable, kReadOnly, kDelayed };
enum class CellInk : uint8_t { kNormal, kWarning, kInactive };

struct Cell {
  std::string text;
  CellFill fill = CellFill::kEditable;
  CellInk ink = CellInk::kNormal;
};

uint32_t CellFillRGB(CellFill fill);  // 0x00BBGGRR as the window system takes it
uint32_t CellInkRGB(CellInk ink);

// Channel table columns, numbered as the selected-column value (1 Show .. 10 Unit).
enum ChannelColumn : int {
  kColShow = 1, kColLabel, kColSignal, kColSens, kColLowCut, kColHighCut, kColNotch, kColColor,
  kColPolarity, kColUnit, kChannelColumns = kColUnit
};

struct Span {
  int32_t left = 0, right = 0;  // as a rectangle's sides: right is the first pixel not drawn
  bool shown() const { return right > left; }
};

// The instance-wide switches the channel table's layout and texts depend on.
struct ChannelTableLook {
  bool digitalFilter = false, showTC = false, color = false, polarity = false, unit = false;
  int32_t mains = 0;
  static ChannelTableLook Of(const Info& info);
};

// Where column `column` (0 = "Ch") is drawn across the inset L..R.
Span ChannelColumnSpan(const ChannelTableLook& look, int column, int32_t L, int32_t R);
const char* ChannelColumnHeader(const ChannelTableLook& look, int column);
// The column a click at x selects, 0 for none ("Ch", columns that take no value now).
int ChannelColumnAt(const ChannelTableLook& look, int32_t x, int32_t L, int32_t R);

// Row places: P rows stretched over the height below the header row of height h.
struct RowGeometry {
  int32_t top = 0, bottom = 0, rowHeight = 1, perPage = 1;
  int32_t RowTop(int32_t i) const;     // window row i, 0-based
  int32_t RowBottom(int32_t i) const;  // exclusive: one grid line under each row
};
// Rows that fit a client height, never below 1 and never dividing by a zero row height.
int32_t RowsPerPage(int32_t clientHeight, int32_t inset, int32_t rowHeight);

// Scrolling shared by the three tables: the first row a scroll-bar code (with its thumb
// position) or a wheel delta moves to, -1 where nothing moves. `max` is the scroll range's top.
int32_t ScrollBarTarget(int code, int32_t thumb, int32_t first, int32_t max);
int32_t WheelTarget(int32_t delta, int32_t first, int32_t max);
constexpr int kScrollLineUp = 0, kScrollLineDown = 1, kScrollPageUp = 2, kScrollPageDown = 3,
              kScrollThumbPosition = 4, kScrollThumbTrack = 5;

// One channel table cell; `typeLabel` is the name of the channel's signal type.
Cell ChannelCell(const ChannelTableLook& look, const Channel& ch, int column, const char* typeLabel);
std::string FormatSensitivity(int32_t x);

// Calibration table edits: sensitivities as decimal numbers times 1000, the integer columns by
// the C rules with automatic base, clamped to 32 bits; no number gives 0.
int32_t ParseCalSensitivity(const char* text);
int32_t ParseCalInteger(const char* text);

}  // namespace recordhub
