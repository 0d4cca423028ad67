#include "libs/widgetry/scale_logic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/mbcs.h"

namespace widgetry {

namespace {

// Pixel arithmetic never sees more than this; a value far outside its range still
// gives a defined (off-screen) position.
constexpr double kPixelLimit = 1.0e7;

int TruncPixels(double v) {
  if (std::isnan(v)) return 0;
  if (v > kPixelLimit) v = kPixelLimit;
  if (v < -kPixelLimit) v = -kPixelLimit;
  return static_cast<int>(v);
}

int32_t TruncInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

float Snap(float v, float step) {
  if (step == 0.0f) return v;
  double q = std::trunc(static_cast<double>(v) / step);
  return static_cast<float>(step * q);
}

int Mid(int a, int b) { return (a + b) / 2; }

}  // namespace

float FromHundredths(int32_t h) { return static_cast<float>(h * 0.01); }

int32_t ToHundredths(float v) { return TruncInt32(static_cast<double>(v) * 100.0 + 0.49); }

size_t FormatScaleText(char* out, size_t cap, float value, uint16_t width, uint16_t decimals, const char* unit) {
  if (!out || cap == 0) return 0;
  char number[64] = "";
  if (decimals == 0 && width >= 1 && width <= 7) {
    std::snprintf(number, sizeof number, "%li", static_cast<long>(TruncInt32(std::trunc(static_cast<double>(value)))));
  } else if (decimals >= 1 && decimals <= 4 && width <= 7) {
    char format[8];
    std::snprintf(format, sizeof format, "%%%u.%uf", static_cast<unsigned>(width), static_cast<unsigned>(decimals));
    std::snprintf(number, sizeof number, format, static_cast<double>(value));
  }
  char label[kUnitMax + 1] = "";
  if (unit) plat::CopyText932(label, sizeof label, unit);
  int n = std::snprintf(out, cap, "%s%s", number, label);
  if (n < 0) {
    out[0] = 0;
    return 0;
  }
  return static_cast<size_t>(n) < cap ? static_cast<size_t>(n) : cap - 1;
}

std::string FormatScaleString(float value, uint16_t width, uint16_t decimals, const char* unit) {
  char buf[kScaleTextMax];
  FormatScaleText(buf, sizeof buf, value, width, decimals, unit);
  return buf;
}

void CopyUnitLabel(char (&dst)[16], const char* src) {
  if (!src) {
    dst[0] = 0;
    return;
  }
  plat::CopyText932(dst, sizeof dst, src);
}

int ScaleOffset(float v, float minimum, float maximum, int span) {
  double range = static_cast<double>(maximum) - minimum;
  if (range == 0.0 || span == 0 || std::isnan(range)) return 0;
  return TruncPixels((static_cast<double>(v) - minimum) * span / range);
}

bool RawValue(float minimum, float maximum, int offset, int span, float& out) {
  if (span <= 0) return false;
  out = static_cast<float>(minimum + (static_cast<double>(maximum) - minimum) * offset / span);
  return true;
}

bool SnappedValue(float minimum, float maximum, int offset, int span, float step, float& out) {
  float raw;
  if (!RawValue(minimum, maximum, offset, span, raw)) return false;
  out = Snap(raw, step);
  return true;
}

float DraggedValue(float v, float other, float step, bool isLower) {
  if (v != other) return v;
  return isLower ? other - step : other + step;
}

float StepClick(float value, float other, bool up, float step, float minimum, float maximum, bool stayOnLand) {
  float next = up ? value + step : value - step;
  if (next == other) {
    if (stayOnLand) return value;
    next = up ? next + step : next - step;
  }
  if (next < minimum || next > maximum) return value;
  return next;
}

int32_t LowHundredths(float lower, float upper) { return ToHundredths(lower <= upper ? lower : upper); }
int32_t HighHundredths(float lower, float upper) { return ToHundredths(lower <= upper ? upper : lower); }

bool Inside(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// ---- Layouts -------------------------------------------------------------------------

void LayoutScaleEdit(ScaleEditValues& v, const Rect& inner, int th) {
  int mid = Mid(inner.left, inner.right);
  int span = inner.bottom - inner.top + 1;
  int box = th + 4;
  int y1 = inner.bottom - ScaleOffset(v.lower, v.minimum, v.maximum, span);
  int y2 = inner.bottom - ScaleOffset(v.upper, v.minimum, v.maximum, span);
  v.lowerPos = y1;
  v.upperPos = y2;
  v.lowerBox = v.lower <= v.upper ? Rect{inner.left, y1 - box, mid - 19, y1} : Rect{inner.left, y1, mid - 19, y1 + box};
  v.upperBox = v.upper > v.lower ? Rect{mid + 19, y2, inner.right - 1, y2 + box}
                                 : Rect{mid + 19, y2 - box, inner.right - 1, y2};
}

Rect UpperRow(const Rect& inner, int w) {
  int mid = Mid(inner.top, inner.bottom);
  return {inner.left, inner.top + w, inner.right, mid - 13};
}

Rect LowerRow(const Rect& inner, int w) {
  int mid = Mid(inner.top, inner.bottom);
  return {inner.left, mid + 13, inner.right, inner.bottom - w};
}

void LayoutTimeEdit(ScaleEditValues& v, const Rect& inner, int w, int tw) {
  int span = inner.right - inner.left + 1;
  int x1 = ScaleOffset(v.lower, v.minimum, v.maximum, span) + inner.left;
  int x2 = ScaleOffset(v.upper, v.minimum, v.maximum, span) + inner.left;
  Rect up = UpperRow(inner, w), low = LowerRow(inner, w);
  v.lowerPos = x1;
  v.upperPos = x2;
  v.lowerBox = v.lower >= v.upper ? Rect{x1 - tw, up.top, x1, up.bottom} : Rect{x1, up.top, x1 + tw, up.bottom};
  v.upperBox = v.upper >= v.lower ? Rect{x2 - tw, low.top, x2, low.bottom} : Rect{x2, low.top, x2 + tw, low.bottom};
}

void LayoutTimeWidth(TimeWidthValues& v, const Rect& inner, int w, int tw) {
  int span = inner.right - inner.left + 1;
  float h = v.width * 0.5f;
  int xc = ScaleOffset(v.centre, v.minimum, v.maximum, span) + inner.left;
  int xl = ScaleOffset(v.centre - h, v.minimum, v.maximum, span) + inner.left;
  int xr = ScaleOffset(v.centre + h, v.minimum, v.maximum, span) + inner.left;
  Rect up = UpperRow(inner, w), low = LowerRow(inner, w);
  v.centrePos = xc;
  v.leftPos = xl;
  v.rightPos = xr;
  v.centreBox = {xc - tw / 2 - 2, up.top, xc + tw / 2 + 2, up.bottom};
  v.leftBox = {xl, low.top, xl + tw, low.bottom};
  v.rightBox = {xr - tw, low.top, xr, low.bottom};
}

void LayoutRangeScale(RangeScaleValues& v, const Rect& inner) {
  int mid = Mid(inner.left, inner.right);
  int rh = v.rowHeight;
  int span = inner.bottom - 2 * rh - inner.top + 1;
  int y1 = inner.bottom - ScaleOffset(v.lower, v.minimum, v.maximum, span) - rh;
  int y2 = inner.bottom - ScaleOffset(v.upper, v.minimum, v.maximum, span) - rh;
  // A value beyond an end of the scale (a band that reaches past its maximum) keeps its mark at
  // that end instead of drawing it over the value rows or outside the control.
  if (span > 0) {
    const int highest = inner.top + rh - 1, lowest = inner.bottom - rh;
    y1 = std::clamp(y1, highest, lowest);
    y2 = std::clamp(y2, highest, lowest);
  }
  v.lowerPos = y1;
  v.upperPos = y2;
  v.lowerHit = {inner.left, y1 - 3, mid - 3, y1 + 3};
  v.upperHit = {mid + 3, y2 - 3, inner.right, y2 + 3};
}

// ---- Presses and moves ---------------------------------------------------------------

namespace {

enum class Half : uint8_t { None, First, Second };

// Left / right halves of a vertical scale, with the 6-pixel gap around mid. Only the
// across coordinate decides: a value at an end of the range has its thumb on the inner
// rectangle's edge, and a press beyond it (on the border) is still "above" or "below".
Half VerticalHalf(const Rect& inner, int x, int) {
  int mid = Mid(inner.left, inner.right);
  if (x >= inner.left && x < mid - 3) return Half::First;
  if (x >= mid + 3 && x <= inner.right) return Half::Second;
  return Half::None;
}

// Upper / lower halves of a horizontal scale.
Half HorizontalHalf(const Rect& inner, int, int y) {
  int mid = Mid(inner.top, inner.bottom);
  if (y >= inner.top && y < mid - 3) return Half::First;
  if (y >= mid + 3 && y <= inner.bottom) return Half::Second;
  return Half::None;
}

template <class V>
PressResult VerticalStep(V& v, const Rect& inner, int x, int y) {
  switch (VerticalHalf(inner, x, y)) {
    case Half::First:
      v.lower = StepClick(v.lower, v.upper, y < v.lowerPos, v.step, v.minimum, v.maximum);
      return PressResult::Stepped;
    case Half::Second:
      v.upper = StepClick(v.upper, v.lower, y < v.upperPos, v.step, v.minimum, v.maximum);
      return PressResult::Stepped;
    default:
      return PressResult::Nothing;
  }
}

// A press on either box starts dragging it (1 the lower, 2 the upper); false elsewhere.
bool PressOnBox(ScaleEditValues& v, int x, int y) {
  const int16_t box = Inside(v.lowerBox, x, y) ? 1 : Inside(v.upperBox, x, y) ? 2 : 0;
  if (box) v.drag = box;
  return box != 0;
}

}  // namespace

PressResult ScaleEditPress(ScaleEditValues& v, const Rect& inner, int x, int y) {
  if (PressOnBox(v, x, y)) return PressResult::StartDrag;
  return VerticalStep(v, inner, x, y);
}

PressResult RangeScalePress(RangeScaleValues& v, const Rect& inner, int x, int y) {
  int16_t thumb = Inside(v.lowerHit, x, y) ? 1 : Inside(v.upperHit, x, y) ? 2 : 0;
  if (thumb) {
    v.drag = v.active = thumb;
    return PressResult::StartDrag;
  }
  v.drag = 0;
  return VerticalStep(v, inner, x, y);
}

PressResult TimeEditPress(ScaleEditValues& v, const Rect& inner, int x, int y) {
  if (PressOnBox(v, x, y)) return PressResult::StartDrag;
  switch (HorizontalHalf(inner, x, y)) {
    case Half::First:
      v.lower = StepClick(v.lower, v.upper, x >= v.lowerPos, v.step, v.minimum, v.maximum);
      return PressResult::Stepped;
    case Half::Second: {
      bool up = x >= v.upperPos;
      v.upper = StepClick(v.upper, v.lower, up, v.step, v.minimum, v.maximum, !up);
      return PressResult::Stepped;
    }
    default:
      return PressResult::Nothing;
  }
}

float CentreClick(float centre, bool up, float step, float minimum, float maximum) {
  if (up) {
    float c = centre + step;
    return c > maximum ? maximum : c;
  }
  float c = centre - step;
  return c < minimum ? minimum : c;
}

float WidthClick(float width, bool narrower, float step, float minimum, float maximum) {
  if (narrower) {
    float w = width - step;
    return w < step ? step : w;
  }
  float w = width + step;
  float most = maximum - minimum;
  return w > most ? most : w;
}

PressResult TimeWidthPress(TimeWidthValues& v, const Rect& inner, int x, int y) {
  int16_t thumb = Inside(v.centreBox, x, y) ? 1 : Inside(v.leftBox, x, y) ? 2 : Inside(v.rightBox, x, y) ? 3 : 0;
  if (thumb) {
    v.drag = thumb;
    return PressResult::StartDrag;
  }
  switch (HorizontalHalf(inner, x, y)) {
    case Half::First:
      v.centre = CentreClick(v.centre, x >= v.centrePos, v.step, v.minimum, v.maximum);
      return PressResult::Stepped;
    case Half::Second:
      v.width = WidthClick(v.width, x > v.leftPos && x < v.rightPos, v.step, v.minimum, v.maximum);
      return PressResult::Stepped;
    default:
      return PressResult::Nothing;
  }
}

namespace {

template <class V>
void ApplyDrag(V& v, float value) {
  if (v.drag == 1) v.lower = DraggedValue(value, v.upper, v.step, true);
  else if (v.drag == 2) v.upper = DraggedValue(value, v.lower, v.step, false);
}

}  // namespace

bool ScaleEditMove(ScaleEditValues& v, const Rect& inner, int y) {
  float value;
  if (!SnappedValue(v.minimum, v.maximum, inner.bottom - y, inner.bottom - inner.top + 1, v.step, value)) return false;
  ApplyDrag(v, value);
  return true;
}

bool RangeScaleMove(RangeScaleValues& v, const Rect& inner, int y) {
  int rh = v.rowHeight;
  float value;
  if (!RawValue(v.minimum, v.maximum, inner.bottom - rh - y, inner.bottom - 2 * rh - inner.top + 1, value)) return false;
  if (value < v.minimum || value > v.maximum) return false;
  ApplyDrag(v, value);
  return true;
}

bool TimeEditMove(ScaleEditValues& v, const Rect& inner, int x) {
  float value;
  if (!SnappedValue(v.minimum, v.maximum, x - inner.left, inner.right - inner.left + 1, v.step, value)) return false;
  ApplyDrag(v, value);
  return true;
}

bool TimeWidthMove(TimeWidthValues& v, const Rect& inner, int x) {
  int span = inner.right - inner.left + 1;
  if (v.drag == 1) {
    float value;
    if (!SnappedValue(v.minimum, v.maximum, x - inner.left, span, v.step, value)) return false;
    v.centre = value;
    return true;
  }
  if (v.drag != 2 && v.drag != 3) return false;
  if (span <= 0) return false;
  int d = std::abs(x - v.centrePos);
  if (d < 1) d = 1;
  v.width = Snap(static_cast<float>((static_cast<double>(v.maximum) - v.minimum) * 2 * d / span), v.step);
  return true;
}

// ---- Range scale menu and editing ----------------------------------------------------

std::vector<MaxScaleItem> MaxScaleMenu(float maximum) {
  int checked = 999 + TruncInt32(static_cast<double>(maximum) * 0.02);
  std::vector<MaxScaleItem> items;
  for (int i = 0; i < 10; ++i) {
    char label[32];
    std::snprintf(label, sizeof label, " %2.1f ", 0.5 * (i + 1));
    int id = kMaxScaleFirstId + i;
    items.push_back({id, label, id == checked});
  }
  return items;
}

float MaxScaleForCommand(int id) { return static_cast<float>(50 * id - 49950); }

int16_t EditTargetAt(const RangeScaleValues& v, const Rect& inner, int x, int y) {
  if (Inside({inner.left, inner.top, inner.right, v.rowHeight}, x, y)) return 1;
  if (Inside({inner.left, inner.bottom - v.rowHeight, inner.right, inner.bottom}, x, y)) return 2;
  return 0;
}

Rect EditRow(const RangeScaleValues& v, const Rect& inner, int16_t target) {
  Rect row = target == 1 ? Rect{inner.left, inner.top, inner.right, v.rowHeight}
                         : Rect{inner.left, inner.bottom - v.rowHeight, inner.right, inner.bottom};
  return {row.left, row.top - 1, row.right, row.bottom + 1};
}

std::string EditText(const RangeScaleValues& v, int16_t target) {
  float value = target == 1 ? v.upper : v.lower;
  return FormatScaleString(static_cast<float>(static_cast<double>(v.factor) * value), v.valueWidth, v.valueDecimals,
                           v.unit);
}

void StoreEditedValue(RangeScaleValues& v, int16_t target, const char* text) {
  // Only the decimal number at the start counts: the unit after it is ignored, and text
  // that strtod would read as hexadecimal, infinity or NaN is no number here.
  char number[32];
  size_t n = 0;
  if (text) {
    for (; text[n] && n < sizeof number - 1 && std::strchr(" \t+-0123456789.eE", text[n]); ++n) number[n] = text[n];
  }
  number[n] = 0;
  double value = std::strtod(number, nullptr);
  if (!std::isfinite(value) || std::fabs(value) > 3.0e38) value = 0.0;
  if (v.factor != 0) value /= v.factor;
  float f = static_cast<float>(value);
  if (target == 1) {
    v.upper = f;
    if (!(v.upper > v.lower)) v.lower = v.upper - 1;
  } else if (target == 2) {
    v.lower = f;
    if (!(v.lower < v.upper)) v.upper = v.lower + 1;
  }
}

// ---- Splitter bars -------------------------------------------------------------------

Rect GhostRect(bool horizontal, const Rect& client, int p) {
  return horizontal ? Rect{client.left, p, client.right, p + 2} : Rect{p, client.top, p + 2, client.bottom};
}

bool WithinLimits(int p, int lo, int hi) { return p >= lo && p <= hi; }

}  // namespace widgetry
