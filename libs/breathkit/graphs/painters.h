// The night's distribution graphs that the report pages and the bio graph's picture copies
// draw: the PLM interval histogram, the desaturation histogram, the desaturation scatter and the
// heart-rate rise scatter. They draw onto a Canvas, so that where every bar, line, square and
// text lands is plain arithmetic; the exports put a device context behind it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "breathkit.h"

namespace breathkit::paint {

constexpr uint32_t Rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }
constexpr uint32_t kBlack = Rgb(0, 0, 0), kBlue = Rgb(0, 0, 255), kRed = Rgb(255, 0, 0);
constexpr uint32_t kGrid = Rgb(192, 192, 192), kPlmGrid = Rgb(224, 224, 224), kBorder = Rgb(128, 128, 128);

enum class Align { Left, Right };

// What the painters draw with. Fill covers [left, right) x [top, bottom); Frame is the closed
// outline through the four corners; Ellipse is outlined in a 1-pixel pen, not filled.
class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual int32_t CharWidth() const = 0;
  virtual int32_t LineHeight() const = 0;
  virtual void Frame(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color) = 0;
  virtual void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color) = 0;
  virtual void Fill(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color) = 0;
  virtual void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color) = 0;
  virtual void Text(int32_t x, int32_t y, const std::string& text, uint32_t color, Align align) = 0;
};

struct Bounds {
  int32_t left, top, right, bottom;
};

// kind 0 Total, 1 NREM, 2 REM.
void PlmHistogram(Canvas& c, const RESPINFO& r, int kind, const Bounds& b);
void SaO2Histogram(Canvas& c, const RESPINFO& r, const Bounds& b);
// kind 1 adds the regression line.
void SaO2DevGraph(Canvas& c, const RESPINFO& r, int kind, const Bounds& b);
void HrDevGraph(Canvas& c, const RESPINFO& r, const Bounds& b);

// Where a scatter graph's unit ("(%)", "(bpm)") goes: under the title at the left edge, unless
// it would run there into the top value label of the y axis (two characters, ending half a
// character left of the plot); then on the title line, a character after the title.
struct UnitPlace {
  int32_t x, y;
};
UnitPlace ScatterUnitPlace(const Bounds& b, int32_t plotLeft, int32_t charWidth, int32_t lineHeight,
                           size_t titleChars, size_t unitChars);

// A line in value units clipped to [0, xMax] x [0, yMax]: false when it does not cross it.
bool ClipLine(double slope, double intercept, double xMax, double yMax, double* x0, double* y0, double* x1,
              double* y1);

}  // namespace breathkit::paint
