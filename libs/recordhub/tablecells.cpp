// Channel and calibration table cells: texts, colours and places.
#include "tablecells.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace recordhub {

namespace {

constexpr uint32_t RGB3(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

template <typename... A>
std::string Format(const char* format, A... args) {
  char text[64];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

int VariableSlots(const ChannelTableLook& look) {
  return 5 + (look.color ? 1 : 0) + (look.polarity ? 1 : 0) + (look.unit ? 1 : 0);
}

// The variable slot a column sits in, -1 when it is not shown.
int SlotOf(const ChannelTableLook& look, int column) {
  if (column >= kColSignal && column <= kColNotch) return column - kColSignal;
  int slot = 5;
  if (column == kColColor) return look.color ? slot : -1;
  if (look.color) ++slot;
  if (column == kColPolarity) return look.polarity ? slot : -1;
  if (look.polarity) ++slot;
  if (column == kColUnit) return look.unit ? slot : -1;
  return -1;
}

// Slot k's left edge. The slots share the inset's width to the right of the label, so a framed
// table keeps its last column inside the frame.
int32_t SlotLeft(const ChannelTableLook& look, int k, int32_t L, int32_t R) {
  const int64_t width = static_cast<int64_t>(R) - L - 165;
  return static_cast<int32_t>(L + 165 + k * width / VariableSlots(look));
}

}  // namespace

uint32_t CellFillRGB(CellFill fill) {
  switch (fill) {
    case CellFill::kHeader: return RGB3(160, 200, 240);
    case CellFill::kReadOnly: return RGB3(192, 220, 192);
    case CellFill::kDelayed: return RGB3(0, 255, 0);
    case CellFill::kEditable: break;
  }
  return RGB3(255, 255, 255);
}

uint32_t CellInkRGB(CellInk ink) {
  switch (ink) {
    case CellInk::kWarning: return RGB3(255, 0, 0);
    case CellInk::kInactive: return RGB3(128, 128, 128);
    case CellInk::kNormal: break;
  }
  return 0;
}

ChannelTableLook ChannelTableLook::Of(const Info& info) {
  ChannelTableLook look;
  look.digitalFilter = info.digitalFilter != 0;
  look.showTC = info.showTC != 0;
  look.color = info.colorSwitch != 0;
  look.polarity = info.polaritySwitch != 0;
  look.unit = info.unitSwitch != 0;
  look.mains = info.mainsFrequency;
  return look;
}

Span ChannelColumnSpan(const ChannelTableLook& look, int column, int32_t L, int32_t R) {
  switch (column) {
    case 0: return {L, L + 29};
    case kColShow: return {L + 30, L + 74};
    case kColLabel: return {L + 75, L + 164};
    default: break;
  }
  const int k = SlotOf(look, column);
  if (k < 0) return {0, 0};
  return {SlotLeft(look, k, L, R), SlotLeft(look, k + 1, L, R) - 1};
}

const char* ChannelColumnHeader(const ChannelTableLook& look, int column) {
  const bool df = look.digitalFilter;
  switch (column) {
    case 0: return "Ch";
    case kColShow: return "Show";
    case kColLabel: return "Label";
    case kColSignal: return "Signal";
    case kColSens: return "Sens";
    case kColLowCut:
      if (look.showTC) return df ? "D.TC" : "TC";
      return df ? "D.LFF" : "LFF";
    case kColHighCut: return df ? "D.HFF" : "HFF";
    case kColNotch: return df ? "D.Notch" : "Notch";
    case kColColor: return "Color";
    case kColPolarity: return "Pol.";
    case kColUnit: return "Unit";
    default: return "";
  }
}

int ChannelColumnAt(const ChannelTableLook& look, int32_t x, int32_t L, int32_t R) {
  for (int column = kColShow; column <= kChannelColumns; ++column) {
    if ((column == kColLowCut || column == kColHighCut) && !look.digitalFilter) continue;
    if (column == kColNotch && (!look.digitalFilter || look.mains <= 0)) continue;
    const Span s = ChannelColumnSpan(look, column, L, R);
    if (!s.shown()) continue;
    // A slot's click area takes in the grid pixel to its right.
    const int32_t right = column >= kColSignal ? s.right + 1 : s.right;
    if (x >= s.left && x < right) return column;
  }
  return 0;
}

int32_t RowGeometry::RowTop(int32_t i) const {
  const int64_t H = static_cast<int64_t>(bottom) - top - rowHeight;
  return static_cast<int32_t>(top + rowHeight + i * H / (perPage > 0 ? perPage : 1));
}

int32_t RowGeometry::RowBottom(int32_t i) const { return RowTop(i + 1) - 1; }  // exclusive

int32_t RowsPerPage(int32_t clientHeight, int32_t inset, int32_t rowHeight) {
  if (rowHeight < 1) return 1;
  const int32_t p = (clientHeight - 2 * inset + 1) / rowHeight;
  return p < 1 ? 1 : p;
}

int32_t ScrollBarTarget(int code, int32_t thumb, int32_t first, int32_t max) {
  switch (code) {
    case kScrollLineUp:
    case kScrollPageUp: return first > 0 ? first - 1 : -1;
    case kScrollLineDown:
    case kScrollPageDown: return first + 1 <= max ? first + 1 : -1;
    case kScrollThumbPosition: return std::clamp<int32_t>(thumb, 0, std::max<int32_t>(max, 0));
    default: return -1;
  }
}

int32_t WheelTarget(int32_t delta, int32_t first, int32_t max) {
  if (delta > 0) return std::max<int32_t>(0, first - delta / 120);
  if (delta < 0) {
    const int32_t to = first + (-delta) / 120;
    return to <= max ? to : -1;
  }
  return -1;
}

std::string FormatSensitivity(int32_t x) {
  // Whole units per mm are shown as whole numbers; anything finer keeps its decimal.
  if (x >= 1000 && x % 1000 == 0) return Format("%i", x / 1000);
  return Format("%4.1f", x * 0.001);
}

namespace {

// A filter cell without the digital filter: the recording's own setting, read-only.
Cell RecordedFilterCell(std::string text) {
  Cell c;
  c.fill = CellFill::kReadOnly;
  c.text = std::move(text);
  return c;
}

Cell LowCutCell(const ChannelTableLook& look, const Channel& ch) {
  Cell c;
  if (!look.digitalFilter) {
    c.fill = CellFill::kReadOnly;
    if (look.showTC) {
      const int32_t x = ch.recTC;
      if (x == 0) c.text = "OFF";
      else if (x >= 5000) c.text = Format("%2.1f ", static_cast<double>(x / 1000));
      else c.text = Format("%2.2f", x * 0.001);
    } else {
      const int32_t x = ch.recLFF;
      if (x == 0) c.text = "OFF";
      else if (x % 100 == 0) c.text = Format("%2.1f ", x * 0.001);
      else c.text = Format("%2.2f", x * 0.001);
    }
    return c;
  }
  const int32_t x = ch.dispLowCut;
  if (x == 0) {
    c.text = "OFF";
  } else if (look.showTC) {
    const double t = 1.0 / (x * 0.001 * 6.283185308);
    if (t >= 5) c.text = Format("%2.1f ", std::floor(t));
    else if (t >= 0.01) c.text = Format("%1.2f", t);
    else c.text = Format("%1.3f", t);
  } else if (x < 500) {
    c.text = Format("%2.3f", x * 0.001);
  } else if (x < 5000) {
    c.text = Format("%2.2f ", x * 0.001);
  } else {
    c.text = Format("%2.1f ", x * 0.001);
  }
  if (static_cast<int64_t>(x) >= static_cast<int64_t>(ch.rate) * 500 || (ch.recLFF > 0 && x <= ch.recLFF))
    c.ink = CellInk::kWarning;
  return c;
}

Cell HighCutCell(const ChannelTableLook& look, const Channel& ch) {
  if (!look.digitalFilter) return RecordedFilterCell(ch.recHFF == 0 ? std::string("OFF") : Format("%i", ch.recHFF));
  Cell c;
  const int32_t x = ch.dispHighCut;
  if (x == 0) c.text = "OFF";
  else if (x >= 2000) c.text = Format("%i", x / 1000);
  else c.text = Format("%2.1f", x * 0.001);
  if (static_cast<int64_t>(x) >= static_cast<int64_t>(ch.rate) * 500 ||
      (ch.recHFF > 0 && static_cast<int64_t>(x) >= static_cast<int64_t>(ch.recHFF) * 1000))
    c.ink = CellInk::kWarning;
  return c;
}

Cell NotchCell(const ChannelTableLook& look, const Channel& ch) {
  if (!look.digitalFilter) return RecordedFilterCell(ch.recNotch ? "ON" : "OFF");
  Cell c;
  const bool inactive = look.mains == 0 || ch.rate <= 100;
  if (inactive) c.fill = CellFill::kReadOnly;
  if (ch.dispNotch == 0) {
    c.text = "OFF";
    return c;
  }
  c.text = "ON";
  if (inactive) c.ink = CellInk::kInactive;
  else if (look.mains >= ch.rate / 2) c.ink = CellInk::kWarning;
  return c;
}

}  // namespace

Cell ChannelCell(const ChannelTableLook& look, const Channel& ch, int column, const char* typeLabel) {
  Cell c;
  switch (column) {
    case 0:
      c.fill = CellFill::kHeader;
      break;
    case kColShow:
      if (ch.delay != 0) c.fill = CellFill::kDelayed;
      c.text = ch.show ? "ON" : "OFF";
      break;
    case kColLabel:
      c.text.assign(ch.label, strnlen(ch.label, sizeof ch.label));
      break;
    case kColSignal:
      c.text = typeLabel ? typeLabel : "";
      break;
    case kColSens: c.text = FormatSensitivity(ch.sensitivity); break;
    case kColLowCut: return LowCutCell(look, ch);
    case kColHighCut: return HighCutCell(look, ch);
    case kColNotch: return NotchCell(look, ch);
    case kColColor: c.text = ch.colour == 0 ? std::string("--") : Format("%i", ch.colour); break;
    case kColPolarity: c.text = ch.polarity >= 0 ? "+" : "-"; break;
    case kColUnit: c.text.assign(ch.unit, strnlen(ch.unit, sizeof ch.unit)); break;
    default: break;
  }
  return c;
}

int32_t ParseCalSensitivity(const char* text) {
  // Only a decimal number is taken: the library's parser would also read hexadecimal and words.
  char number[64];
  size_t n = 0;
  const char* p = text ? text : "";
  while (*p == ' ' || *p == '\t') ++p;
  for (; *p && n + 1 < sizeof number && std::strchr("+-0123456789.eE", *p); ++p) number[n++] = *p;
  number[n] = 0;
  const double v = std::strtod(number, nullptr) * 1000.0;
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int32_t ParseCalInteger(const char* text) {
  errno = 0;
  const long long v = std::strtoll(text ? text : "", nullptr, 0);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace recordhub
