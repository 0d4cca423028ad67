#include "plugins/stagewise/views/reportformat.h"

#include <cmath>
#include <cstring>
#include <string>

namespace stagewise {
namespace {

constexpr int kMaxWidth = 64;
constexpr int kMaxPrecision = 9;

struct Spec {
  bool left = false, plus = false, space = false, zero = false, alt = false;
  int width = 0;
  int precision = -1;
  char conv = 0;
};

// One conversion at p (just after its '%'); false for anything but the flags, a width and a
// precision of digits and one of the conversions d i u x X f F. The '*' width, length
// modifiers, %s, %n, %p, %c and the exponent forms are all refused.
bool ReadSpec(const char*& p, Spec& s) {
  for (;; ++p) {
    if (*p == '-') s.left = true;
    else if (*p == '+') s.plus = true;
    else if (*p == ' ') s.space = true;
    else if (*p == '0') s.zero = true;
    else if (*p == '#') s.alt = true;
    else break;
  }
  while (*p >= '0' && *p <= '9') {
    s.width = s.width * 10 + (*p++ - '0');
    if (s.width > kMaxWidth) return false;
  }
  if (*p == '.') {
    ++p;
    s.precision = 0;
    while (*p >= '0' && *p <= '9') {
      s.precision = s.precision * 10 + (*p++ - '0');
      if (s.precision > kMaxPrecision) return false;
    }
  }
  const char c = *p;
  if (c != 'd' && c != 'i' && c != 'u' && c != 'x' && c != 'X' && c != 'f' && c != 'F') return false;
  s.conv = c;
  ++p;
  return true;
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

// Sign, digits and padding of one converted value into out.
void Pad(std::string& out, const Spec& s, const char* sign, const std::string& body, bool numeric) {
  const int len = static_cast<int>(std::strlen(sign) + body.size());
  const int fill = s.width > len ? s.width - len : 0;
  if (s.left) {
    out += sign;
    out += body;
    out.append(fill, ' ');
  } else if (s.zero && numeric) {
    out += sign;
    out.append(fill, '0');
    out += body;
  } else {
    out.append(fill, ' ');
    out += sign;
    out += body;
  }
}

void PutInteger(std::string& out, const Spec& s, int32_t value) {
  const bool isSigned = s.conv == 'd' || s.conv == 'i';
  uint32_t u = static_cast<uint32_t>(value);
  const char* sign = "";
  if (isSigned) {
    if (value < 0) {
      u = 0u - u;
      sign = "-";
    } else if (s.plus) sign = "+";
    else if (s.space) sign = " ";
  }
  const unsigned base = s.conv == 'x' || s.conv == 'X' ? 16 : 10;
  const char* digits = s.conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string body;
  for (uint32_t v = u; v; v /= base) body.insert(body.begin(), digits[v % base]);
  const int precision = s.precision < 0 ? 1 : s.precision;
  if (static_cast<int>(body.size()) < precision) body.insert(0, precision - body.size(), '0');
  if (base == 16 && s.alt && u) body.insert(0, s.conv == 'X' ? "0X" : "0x");
  Spec t = s;
  if (s.precision >= 0) t.zero = false;  // as printf: a precision turns the 0 flag off
  Pad(out, t, sign, body, true);
}

// The exact decimal digits of |value| rounded to precision places, ties away from zero. A
// double is m * 2^e; the scaled value m * 2^e * 10^p is held in 128 bits for every figure a
// report can hold (below 2^53 before scaling); larger magnitudes are whole numbers anyway.
std::string FixedDigits(double value, int precision) {
  int e = 0;
  const double frac = std::frexp(value, &e);  // value = frac * 2^e, 0.5 <= frac < 1
  const uint64_t m = static_cast<uint64_t>(std::ldexp(frac, 53));
  e -= 53;
  unsigned __int128 pow10 = 1;
  for (int i = 0; i < precision; ++i) pow10 *= 10;
  unsigned __int128 whole = 0;
  if (e >= 0) {
    if (e > 10) {
      // Beyond 2^63 no report figure exists; print the magnitude class rather than digits.
      return std::string(1, '9') + std::string(precision ? precision + 1 : 0, '9');
    }
    whole = (static_cast<unsigned __int128>(m) << e) * pow10;
  } else {
    const unsigned __int128 scaled = static_cast<unsigned __int128>(m) * pow10;  // below 2^83
    const int shift = -e;
    if (shift >= 127) {
      whole = 0;  // far below half a unit of the last place
    } else {
      whole = scaled >> shift;
      const unsigned __int128 rest = scaled - (whole << shift);
      const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
      if (rest >= half) ++whole;
    }
  }
  std::string digits;
  for (unsigned __int128 v = whole; v; v /= 10) digits.insert(digits.begin(), char('0' + int(v % 10)));
  if (static_cast<int>(digits.size()) < precision + 1) digits.insert(0, precision + 1 - digits.size(), '0');
  if (precision > 0) digits.insert(digits.size() - precision, 1, '.');
  return digits;
}

void PutReal(std::string& out, const Spec& s, double value) {
  const int precision = s.precision < 0 ? 6 : s.precision;
  if (std::isnan(value)) {
    Pad(out, s, "", s.conv == 'F' ? "NAN" : "nan", false);
    return;
  }
  const bool negative = std::signbit(value);
  const char* sign = negative ? "-" : s.plus ? "+" : s.space ? " " : "";
  if (std::isinf(value)) {
    Pad(out, s, sign, s.conv == 'F' ? "INF" : "inf", false);
    return;
  }
  std::string body = FixedDigits(std::fabs(value), precision);
  if (precision == 0 && s.alt) body += '.';
  Pad(out, s, sign, body, true);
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
  int next = 0;
  for (const char* p = format; *p;) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    ++p;
    if (*p == '%') {
      out += '%';
      ++p;
      continue;
    }
    Spec s;
    ReadSpec(p, s);
    if (kind == CellKind::Real) PutReal(out, s, real);
    else PutInteger(out, s, ints[next++]);
  }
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
