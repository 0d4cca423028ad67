// The value scales, time scales and splitter bars as plain arithmetic: hundredths, the
// number printer, value <-> pixel mapping, snapping, click stepping, the thumb layouts,
// the "Max Scale" menu and the in-place edit's store. The window procedures draw and
// dispatch only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "libs/widgetry/paint_plan.h"

namespace widgetry {

// ---- Hundredths -----------------------------------------------------------------------
// A set stores lParam x 0.01; a get answers trunc(value x 100 + 0.49), kept inside the
// 32-bit range so that a huge or NaN value never becomes an undefined conversion.
float FromHundredths(int32_t h);
int32_t ToHundredths(float v);

// ---- Number printer -------------------------------------------------------------------
// Enough for any number the formats print (39 digits of the largest float with four
// decimals and a sign), the 15-character unit and the NUL.
constexpr size_t kScaleTextMax = 64;
constexpr size_t kUnitMax = 15;
// Prints value with field width w (0-7) and decimals d (0-4), then the unit (at most 15
// characters, never cut inside a double-byte character). Returns the length written.
size_t FormatScaleText(char* out, size_t cap, float value, uint16_t width, uint16_t decimals, const char* unit);
std::string FormatScaleString(float value, uint16_t width, uint16_t decimals, const char* unit);
// The unit label as the blocks keep it.
void CopyUnitLabel(char (&dst)[16], const char* src);

// ---- Mapping --------------------------------------------------------------------------
// trunc((v - min) x span / (max - min)); 0 when the range or the span is empty.
int ScaleOffset(float v, float minimum, float maximum, int span);
// min + (max - min) x offset / span, not snapped; false for an empty span.
bool RawValue(float minimum, float maximum, int offset, int span, float& out);
// step x trunc(RawValue / step); a step of 0 leaves the value unsnapped.
bool SnappedValue(float minimum, float maximum, int offset, int span, float step, float& out);
// A dragged value that lands on the other one is put one step to its own side of it.
float DraggedValue(float v, float other, float step, bool isLower);

// ---- Click stepping -------------------------------------------------------------------
// One step up or down; a step that lands exactly on the other value steps once more,
// unless stayOnLand says the value then keeps where it was. The result is taken only
// within the minimum and maximum (inclusive); otherwise the value is unchanged.
float StepClick(float value, float other, bool up, float step, float minimum, float maximum, bool stayOnLand = false);

// ---- Value blocks ---------------------------------------------------------------------
struct ScaleEditValues {
  int32_t border = 0;
  int16_t drag = 0;  // 0 none, 1 lower thumb, 2 upper thumb
  float step = 1.0f, minimum = 0.0f, maximum = 100.0f, lower = 20.0f, upper = 80.0f;
  uint32_t barColour = 0x000000, faceColour = 0xC0DCC0, textColour = 0x000000, activeColour = 0x00FFFF;
  Rect lowerBox, upperBox;
  int32_t lowerPos = 0, upperPos = 0;
  uint16_t thumbWidth = 3, thumbDecimals = 1, endWidth = 3, endDecimals = 0;
  char unit[16] = {};
};

struct RangeScaleValues {
  int16_t drag = 0;  // 0 none, 1 lower, 2 upper
  int32_t border = 0;
  int32_t factor = 1;
  int32_t rowHeight = 16;
  int32_t editable = 1;
  int16_t active = 0;
  float step = 10.0f, minimum = 200.0f, maximum = 800.0f, lower = 0.0f, upper = 1000.0f;
  uint32_t barColour = 0x000000, thumbColour = 0x000000, activeColour = 0x00FFFF;
  Rect lowerHit, upperHit;
  int32_t lowerPos = 0, upperPos = 0;
  int16_t editTarget = 0;  // 0 none, 1 upper value (top row), 2 lower value (bottom row)
  void* edit = nullptr;      // the in-place EDIT
  void* editProc = nullptr;  // its own window procedure
  uint16_t valueWidth = 2, valueDecimals = 2;
  char unit[16] = {};
};

struct TimeWidthValues {
  int32_t border = 0;
  int16_t drag = 0;  // 0 none, 1 centre, 2 left edge, 3 right edge
  float step = 1.0f, minimum = 0.0f, maximum = 100.0f, centre = 50.0f, width = 30.0f;
  uint32_t barColour = 0x000000, faceColour = 0xC0DCC0, textColour = 0x000000, activeColour = 0x00FFFF;
  Rect centreBox, leftBox, rightBox;
  int32_t centrePos = 0, leftPos = 0, rightPos = 0;
  uint16_t thumbWidth = 3, thumbDecimals = 1, endWidth = 3, endDecimals = 0;
  char unit[16] = {};
};

// CSC_GETLOW / CSC_GETHIGH: the smaller and the larger of the two values.
int32_t LowHundredths(float lower, float upper);
int32_t HighHundredths(float lower, float upper);

bool Inside(const Rect& r, int x, int y);  // right and bottom exclusive, as PtInRect

// ---- Thumb layouts --------------------------------------------------------------------
// Vertical value scale: inner rectangle, "Check" height th. Fills boxes and positions.
void LayoutScaleEdit(ScaleEditValues& v, const Rect& inner, int th);
// Horizontal lower/upper scale; w is the border width (the boxes keep it from the rows' ends).
void LayoutTimeEdit(ScaleEditValues& v, const Rect& inner, int w, int tw);
void LayoutTimeWidth(TimeWidthValues& v, const Rect& inner, int w, int tw);
void LayoutRangeScale(RangeScaleValues& v, const Rect& inner);
// Box rows of the horizontal scales.
Rect UpperRow(const Rect& inner, int w);
Rect LowerRow(const Rect& inner, int w);

// ---- Presses --------------------------------------------------------------------------
enum class PressResult : uint8_t { Nothing, StartDrag, Stepped };
// The vertical scales step around their stored thumb positions (above = up).
PressResult ScaleEditPress(ScaleEditValues& v, const Rect& inner, int x, int y);
PressResult RangeScalePress(RangeScaleValues& v, const Rect& inner, int x, int y);
PressResult TimeEditPress(ScaleEditValues& v, const Rect& inner, int x, int y);
PressResult TimeWidthPress(TimeWidthValues& v, const Rect& inner, int x, int y);
// A drag move inside the inner rectangle; false when it was ignored.
bool ScaleEditMove(ScaleEditValues& v, const Rect& inner, int y);
bool RangeScaleMove(RangeScaleValues& v, const Rect& inner, int y);
bool TimeEditMove(ScaleEditValues& v, const Rect& inner, int x);
bool TimeWidthMove(TimeWidthValues& v, const Rect& inner, int x);

// Centre and width clicks of the time-width scale.
float CentreClick(float centre, bool up, float step, float minimum, float maximum);
float WidthClick(float width, bool narrower, float step, float minimum, float maximum);

// ---- Range scale menu and editing -----------------------------------------------------
struct MaxScaleItem {
  int id;
  std::string label;
  bool checked;
};
constexpr int kMaxScaleFirstId = 1000;
constexpr int kMaxScaleLastId = 1009;
std::vector<MaxScaleItem> MaxScaleMenu(float maximum);
// Command id 1000-1009 -> the new maximum (50 to 500).
float MaxScaleForCommand(int id);

// Which row a double click targets: 1 top (upper value), 2 bottom (lower value), 0 none.
int16_t EditTargetAt(const RangeScaleValues& v, const Rect& inner, int x, int y);
Rect EditRow(const RangeScaleValues& v, const Rect& inner, int16_t target);
std::string EditText(const RangeScaleValues& v, int16_t target);
// Stores the number at the start of text (divided by a nonzero factor) into the target.
void StoreEditedValue(RangeScaleValues& v, int16_t target, const char* text);

// ---- Splitter bars --------------------------------------------------------------------
// The two-pixel ghost line across the bar at position p (client coordinates).
Rect GhostRect(bool horizontal, const Rect& client, int p);
bool WithinLimits(int p, int lo, int hi);

}  // namespace widgetry
