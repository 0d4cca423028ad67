#include "plugins/stagewise/views/reportformat.h"

#include <cstring>
#include <string>

#include "platform/textfmt.h"

namespace stagewise {
namespace {

constexpr int kMaxWidth = 64;
constexpr int kMaxPrecision = 9;

using Spec = plat::fmt::Conversion;

// One conversion at p (just after its '%'); false for anything but the flags, a width and a
// precision of digits and one of the conversions d i u x X f F. The '*' width, length
// modifiers, %s, %n, %p, %c and the exponent forms are all refused.
bool ReadSpec(const char*& p, Spec& s) {
  plat::fmt::ReadConversion(p, s);
  if (s.length || s.width > kMaxWidth || s.precision > kMaxPrecision) return false;
  const char c = s.conv;
  return c == 'd' || c == 'i' || c == 'u' || c == 'x' || c == 'X' || c == 'f' || c == 'F';
}

bool IsReal(char c) { return c == 'f' || c == 'F'; }

// The conversions of a format in order, or false when it has a bad one or more than three.
bool Parse(const char* format, Spec (&specs)[3], int& count) {
  count = 0;
  if (!format) return false;
  for (const char* p = format; *p;) {
    if (*p++ != '%') continue;
    if (*p == '%') {
      ++p;
      continue;
    }
    if (count == 3) return false;
    if (!ReadSpec(p, specs[count++])) return false;
  }
  return true;
}

// The format with its values; false when it does not fit the kind.
bool Render(std::string& out, const char* format, CellKind kind, double real, const int32_t* ints) {
  Spec specs[3];
  int count = 0;
  if (!Parse(format, specs, count)) return false;
  const int want = kind == CellKind::Triple ? 3 : 1;
  if (count != want) return false;
  for (int i = 0; i < count; ++i)
    if (IsReal(specs[i].conv) != (kind == CellKind::Real)) return false;
  constexpr plat::fmt::Ties kTies = plat::fmt::Ties::AwayFromZero;
  if (kind == CellKind::Real) out = plat::fmt::Format(kTies, format, {real});
  else if (kind == CellKind::Integer) out = plat::fmt::Format(kTies, format, {ints[0]});
  else out = plat::fmt::Format(kTies, format, {ints[0], ints[1], ints[2]});
  return true;
}

size_t Emit(char* out, size_t size, const std::string& text) {
  if (!out || size == 0) return 0;
  // Never a lead byte without its trail at the cut.
  size_t n = 0;
  while (n < text.size()) {
    const auto b = static_cast<uint8_t>(text[n]);
    const size_t step = ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && n + 1 < text.size() ? 2 : 1;
    if (n + step > size - 1) break;
    n += step;
  }
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return n;
}

size_t Format(char* out, size_t size, const char* format, CellKind kind, double real, const int32_t* ints,
              const char* fallback) {
  std::string text;
  if (!Render(text, format, kind, real, ints)) {
    text.clear();
    Render(text, fallback, kind, real, ints);
  }
  return Emit(out, size, text);
}

}  // namespace

bool CellFormatFits(const char* format, CellKind kind) {
  std::string text;
  const int32_t zeros[3] = {0, 0, 0};
  return Render(text, format, kind, 0.0, zeros);
}

double SecondsToMinutes(int64_t seconds) {
  const float sixtieth = 1.0f / 60.0f;
  return double(seconds) * double(sixtieth);
}

size_t FormatReal(char* out, size_t size, const char* format, double value, const char* fallback) {
  return Format(out, size, format, CellKind::Real, value, nullptr, fallback);
}

size_t FormatInteger(char* out, size_t size, const char* format, int32_t value, const char* fallback) {
  return Format(out, size, format, CellKind::Integer, 0.0, &value, fallback);
}

size_t FormatTriple(char* out, size_t size, const char* format, const int32_t value[3], const char* fallback) {
  return Format(out, size, format, CellKind::Triple, 0.0, value, fallback);
}

}  // namespace stagewise
