// What the custom classes draw, as plain data: colours of faces, frames and fills, the
// frame lines and the text flags. The window side only turns a plan into GDI calls.
#pragma once
#include <cstdint>
#include <vector>

namespace widgetry {

// A colour that is either a system colour index (COLOR_*) or a fixed COLORREF.
struct Colour {
  bool system = false;
  uint32_t value = 0;
  static constexpr Colour Sys(uint32_t index) { return Colour{true, index}; }
  static constexpr Colour Rgb(uint32_t ref) { return Colour{false, ref}; }
  bool operator==(const Colour&) const = default;
};

// The system colour indexes the plans name (Win32's numbering).
constexpr uint32_t kColorWindow = 5;
constexpr uint32_t kColorWindowFrame = 6;
constexpr uint32_t kColorWindowText = 8;
constexpr uint32_t kColorBtnFace = 15;
constexpr uint32_t kColorBtnShadow = 16;
constexpr uint32_t kColorGrayText = 17;
constexpr uint32_t kColorBtnText = 18;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGreenFace = 0xC0DCC0;
constexpr uint32_t kGreyText = 0x808080;

// DrawText flags (Win32's values).
constexpr uint32_t kDtCenter = 0x1, kDtRight = 0x2, kDtVCenter = 0x4, kDtBottom = 0x8, kDtWordBreak = 0x10,
                   kDtSingleLine = 0x20, kDtCalcRect = 0x400, kDtNoPrefix = 0x800;

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Rect&) const = default;
};
struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// One frame line: a polyline of three points drawn with the top-left or bottom-right pen.
struct FrameLine {
  bool topLeftPen = true;
  Point from, corner, to;
};

// The n lines of each side inside rect: all top-left lines first, then the bottom-right ones.
std::vector<FrameLine> BorderLines(const Rect& rect, int width);

struct FramePens {
  Colour topLeft, bottomRight;
};

// DrawCustomRectBorder's kinds: 0 sunken, 1 raised, 2 black; false for any other kind.
bool BorderKindPens(int kind, FramePens& out);

// Colour state and pair of the two custom buttons.
int ButtonColourState(uint16_t state, bool disabled);
int ButtonColourPair(int colourState, bool highlight);
FramePens ButtonFramePens(int colourState);
uint32_t BorderWidth(uint32_t style);

// Default colour block: five (face, text) pairs.
struct ButtonColours {
  intptr_t user = 0;
  Colour face[5];
  Colour text[5];
  Colour spare;
};
ButtonColours DefaultButtonColours();

enum class TextLayout : uint8_t { CrystalButton, TextButton, Static };
// DrawText flags for a button or static style.
uint32_t TextFlags(uint32_t style, TextLayout layout);
// The top of a multiline text of height h in rect for the text button and the static
// (the rectangle's own top when no vertical alignment applies).
int MultilineTop(const Rect& rect, int h, uint32_t style);

// WIDGETRYSTATIC32 frame kinds.
struct StaticPlan {
  bool pens = true;     // false: no lines (kind 5)
  FramePens frame;
  bool fillSystem = false;  // COLOR_BTNFACE, else the background colour
  bool storeGreen = false;  // kinds 3 and 4 keep 0xC0DCC0 as their background colour
  int width = 0;
};
StaticPlan StaticFramePlan(uint32_t style);

// WIDGETRYCOLOR32: the frame kind shown (the toggle follows its selected flag).
FramePens ColourSwatchPens(uint32_t style, bool selected);

// Tip placement: ends at x, never left of 0.
Rect TipRect(int textLength, int charStep, int height, int x, int y);

// CustomDrawSelectColorItem's number column and swatch.
struct ColourItemLayout {
  bool hasNumber = false;
  Rect number;
  Rect swatch;
};
ColourItemLayout ColourItemRects(const Rect& item, int numberWidth);
Rect Shrink(const Rect& r, int dx, int dy);

}  // namespace widgetry
