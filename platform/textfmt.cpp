/*
 * Builds printf-style text from a format and typed arguments, with decimal rounding done exactly
 * on the binary value of a double. Format copies plain text, has ReadConversion parse each
 * conversion, and passes the next argument to Integer, Real or straight to Pad. Real gets its
 * digits from ScaledDigits, which uses 128-bit arithmetic where that fits and the limb-based big
 * integer elsewhere. Field width, sign and fill are applied last, in Pad. Fixed enters at Real
 * without a format string.
 */
#include "platform/textfmt.h"

#include <cstring>
#include <vector>

#include "platform/mbcs.h"

namespace plat::fmt {
namespace {

constexpr int kMaxPlaces = 40;

// An unsigned integer of any size, little-endian 32-bit limbs: enough to hold a double's
// mantissa times a power of ten and of two exactly.
class Big {
 public:
  explicit Big(uint64_t v) {
    while (v) {
      limbs_.push_back(uint32_t(v));
      v >>= 32;
    }
  }
  // Zero is the empty vector, so no operation may leave zero limbs on top. Trim restores this
  // after a division or right shift.
  bool Zero() const { return limbs_.empty(); }
  // The product plus carry stays below 2^64, so one extra limb is enough. A zero m would leave
  // untrimmed zero limbs.
  void MulSmall(uint32_t m) {
    uint64_t carry = 0;
    for (uint32_t& l : limbs_) {
      const uint64_t p = uint64_t(l) * m + carry;
      l = uint32_t(p);
      carry = p >> 32;
    }
    if (carry) limbs_.push_back(uint32_t(carry));
  }
  void AddSmall(uint32_t a) {
    uint64_t carry = a;
    for (size_t i = 0; carry && i < limbs_.size(); ++i) {
      const uint64_t s = uint64_t(limbs_[i]) + carry;
      limbs_[i] = uint32_t(s);
      carry = s >> 32;
    }
    // Also covers an empty number: adding 1 to zero creates its first limb.
    if (carry) limbs_.push_back(uint32_t(carry));
  }
  void ShiftLeft(int bits) {
    const int whole = bits / 32, part = bits % 32;
    if (Zero()) return;
    // A part of 0 must skip this, since shifting a 32-bit limb by 32 is undefined. A shift of 33
    // moves the bits by 1 here and then inserts one zero limb below.
    if (part) {
      uint32_t carry = 0;
      for (uint32_t& l : limbs_) {
        const uint32_t next = l >> (32 - part);
        l = (l << part) | carry;
        carry = next;
      }
      if (carry) limbs_.push_back(carry);
    }
    limbs_.insert(limbs_.begin(), size_t(whole), 0u);
  }
  // Bit i (0 is the lowest).
  bool Bit(int i) const {
    const size_t limb = size_t(i) / 32;
    return limb < limbs_.size() && (limbs_[limb] >> (i % 32) & 1u);
  }
  // True when any of bits 0 .. i - 1 is set: the whole limbs below bit i, then the low bits of
  // the limb that holds it.
  bool AnyBelow(int i) const {
    const size_t whole = size_t(i) / 32;
    for (size_t l = 0; l < whole && l < limbs_.size(); ++l)
      if (limbs_[l]) return true;
    // For i = 40 this tests limb 0 whole and then the low 8 bits of limb 1.
    const int part = i % 32;
    return part && whole < limbs_.size() && (limbs_[whole] & ((1u << part) - 1)) != 0;
  }
  void ShiftRight(int bits) {
    const size_t whole = size_t(bits) / 32;
    const int part = bits % 32;
    if (whole >= limbs_.size()) {
      limbs_.clear();
      return;
    }
    limbs_.erase(limbs_.begin(), limbs_.begin() + long(whole));
    if (part) {
      // Runs upwards so that limb i + 1 is still unshifted when its low bits are taken.
      for (size_t i = 0; i < limbs_.size(); ++i) {
        const uint32_t high = i + 1 < limbs_.size() ? limbs_[i + 1] << (32 - part) : 0;
        limbs_[i] = (limbs_[i] >> part) | high;
      }
    }
    Trim();
  }
  // Divides by d, answering the remainder.
  uint32_t DivSmall(uint32_t d) {
    uint64_t rem = 0;
    // Long division from the top limb down. The remainder is below d, so each quotient fits in 32
    // bits.
    for (size_t i = limbs_.size(); i-- > 0;) {
      const uint64_t cur = (rem << 32) | limbs_[i];
      limbs_[i] = uint32_t(cur / d);
      rem = cur % d;
    }
    Trim();
    return uint32_t(rem);
  }
  std::string Digits(uint32_t base, const char* alphabet) const {
    if (Zero()) return "0";
    // Division consumes the number, so it works on a copy. Each remainder is the next digit from
    // the right, hence the insertion at the front.
    Big t = *this;
    std::string digits;
    while (!t.Zero()) digits.insert(digits.begin(), alphabet[t.DivSmall(base)]);
    return digits;
  }

 private:
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<uint32_t> limbs_;
};

// The digits of |v| x 10^places rounded to an integer by the tie rule.
std::string ScaledDigits(double v, int places, Ties ties) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int exponentField = int((bits >> 52) & 0x7FF);
  uint64_t mantissa = bits & ((uint64_t(1) << 52) - 1);
  int exponent;
  // Zero and subnormals have no implied leading bit and share one exponent. Otherwise the value is
  // mantissa x 2^exponent: 1.0 has field 1023, giving 2^52 x 2^-52.
  if (exponentField == 0) {
    exponent = -1074;
  } else {
    mantissa |= uint64_t(1) << 52;
    exponent = exponentField - 1075;
  }
  // The same arithmetic in 128 bits where it fits (the places of a report cell, values below
  // 2^64): the big number is for the long expansions only.
  if (places >= 0 && places <= 19 && exponent < 0 && exponent >= -127) {
    unsigned __int128 scaled = mantissa;
    for (int i = 0; i < places; ++i) scaled *= 10;  // < 2^53 x 10^19 < 2^117
    const int shift = -exponent;
    const unsigned __int128 one = 1;
    // The highest dropped bit says at least half, and the bits below it say more than half. 0.125
    // at 2 places is 12.5, a tie: AwayFromZero gives 13, otherwise the even 12 stays.
    const bool half = (scaled >> (shift - 1)) & 1;
    const bool rest = shift >= 2 && (scaled & ((one << (shift - 1)) - 1)) != 0;
    unsigned __int128 q = scaled >> shift;
    if (half && (ties == Ties::AwayFromZero || rest || (q & 1))) ++q;
    char digits[48];
    int n = 0;
    do {
      digits[n++] = char('0' + int(q % 10));
      q /= 10;
    } while (q != 0);
    std::string out(size_t(n), '0');
    for (int i = 0; i < n; ++i) out[size_t(i)] = digits[n - 1 - i];
    return out;
  }
  Big n(mantissa);
  for (int i = 0; i < places; ++i) n.MulSmall(10);
  // With no fraction bits the value is an integer, so nothing is rounded.
  if (exponent >= 0) {
    n.ShiftLeft(exponent);
    return n.Digits(10, "0123456789");
  }
  const int shift = -exponent;
  // Both tests must come before the shift discards these bits; afterwards Bit(0) is the parity of
  // the quotient.
  const bool half = n.Bit(shift - 1);
  const bool rest = n.AnyBelow(shift - 1);
  n.ShiftRight(shift);
  if (half && (ties == Ties::AwayFromZero || rest || n.Bit(0))) n.AddSmall(1);
  return n.Digits(10, "0123456789");
}

// Left alignment overrides the zero flag. Zeros go between sign and digits, so -5 in width 4
// becomes -005, while non-numeric bodies such as inf get spaces. Text longer than the width is
// never cut.
void Pad(std::string& out, const Conversion& s, const std::string& sign, const std::string& body, bool numeric) {
  const size_t len = sign.size() + body.size();
  const size_t fill = s.width > 0 && size_t(s.width) > len ? size_t(s.width) - len : 0;
  if (s.left) {
    out += sign + body;
    out.append(fill, ' ');
  } else if (s.zero && numeric) {
    out += sign;
    out.append(fill, '0');
    out += body;
  } else {
    out.append(fill, ' ');
    out += sign + body;
  }
}

std::string SignOf(bool negative, const Conversion& s) {
  if (negative) return "-";
  if (s.plus) return "+";
  if (s.blank) return " ";
  return "";
}

// The digits of n in base 10 or 16, at most 20 of them.
std::string WholeDigits(uint64_t n, uint32_t base, const char* alphabet) {
  char buffer[24];
  size_t at = sizeof buffer;
  do {
    buffer[--at] = alphabet[n % base];
    n /= base;
  } while (n != 0);
  return std::string(buffer + at, sizeof buffer - at);
}

void Integer(std::string& out, Conversion s, const Arg& a) {
  const bool isSigned = s.conv == 'd' || s.conv == 'i';
  uint64_t mag;
  bool negative = false;
  if (isSigned) {
    negative = a.i < 0;
    // Negates in unsigned arithmetic, because the most negative value has no positive signed
    // counterpart.
    mag = negative ? uint64_t(0) - uint64_t(a.i) : uint64_t(a.i);
  } else {
    // A narrow argument keeps only its low 32 bits, so -1 prints as 4294967295 rather than a
    // 64-bit number.
    mag = a.wide ? uint64_t(a.i) : uint64_t(uint32_t(a.i));
  }
  const bool hex = s.conv == 'x' || s.conv == 'X';
  std::string digits = WholeDigits(mag, hex ? 16 : 10, s.conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef");
  if (s.precision >= 0) {
    s.zero = false;  // as printf: a precision turns the 0 flag off
    // As in printf, a zero value with precision 0 prints no digits, though sign and width still
    // apply.
    if (s.precision == 0 && mag == 0) digits.clear();
    if (digits.size() < size_t(s.precision)) digits.insert(0, size_t(s.precision) - digits.size(), '0');
  }
  if (hex && s.alt && mag) digits.insert(0, s.conv == 'X' ? "0X" : "0x");
  Pad(out, s, isSigned ? SignOf(negative, s) : "", digits, true);
}

void Real(std::string& out, const Conversion& s, double v, Ties ties) {
  const int places = s.precision < 0 ? 6 : (s.precision > kMaxPlaces ? kMaxPlaces : s.precision);
  const bool upper = s.conv == 'F';
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  // Taken from the sign bit because -0.0 < 0 is false; negative zero thus keeps its minus, as does
  // a small negative value that rounds to zero.
  const bool negative = bits >> 63;
  if (((bits >> 52) & 0x7FF) == 0x7FF) {
    const bool nan = (bits & ((uint64_t(1) << 52) - 1)) != 0;
    Pad(out, s, SignOf(negative && !nan, s), nan ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf"), false);
    return;
  }
  std::string digits = ScaledDigits(negative ? -v : v, places, ties);
  // Ensures a digit before the point: 0.05 at 2 places arrives as "5", becomes "005" and splits
  // into "0.05".
  if (digits.size() <= size_t(places)) digits.insert(0, size_t(places) + 1 - digits.size(), '0');
  std::string body = digits.substr(0, digits.size() - size_t(places));
  if (places > 0) body += "." + digits.substr(digits.size() - size_t(places));
  else if (s.alt) body += '.';
  Pad(out, s, SignOf(negative, s), body, true);
}

}  // namespace

// Expects p just after the percent sign and leaves it after the conversion letter. Flags may come
// in any order and repeat.
void ReadConversion(const char*& p, Conversion& c) {
  for (;; ++p) {
    if (*p == '-') c.left = true;
    else if (*p == '+') c.plus = true;
    else if (*p == ' ') c.blank = true;
    else if (*p == '0') c.zero = true;
    else if (*p == '#') c.alt = true;
    else break;
  }
  for (; *p >= '0' && *p <= '9'; ++p)
    if (c.width < 1000) c.width = c.width * 10 + (*p - '0');
  if (*p == '.') {
    ++p;
    // A point without digits means precision 0, unlike no point at all.
    c.precision = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
      if (c.precision < 1000) c.precision = c.precision * 10 + (*p - '0');
  }
  for (; *p == 'l' || *p == 'h'; ++p) c.length = true;
  c.conv = *p;
  // Stays on the terminator when the format ends early, so that the loop in Format stops there.
  if (*p) ++p;
}

std::string Fixed(Ties ties, double v, int places) {
  std::string out;
  Conversion s;
  // Real reads a negative precision as unset and would print 6 places, so it is raised to 0 here.
  s.precision = places < 0 ? 0 : places;
  Real(out, s, v, ties);
  return out;
}

std::string Format(Ties ties, const char* format, std::initializer_list<Arg> args) {
  std::string out;
  const Arg* next = args.begin();
  const Arg* const end = args.end();
  for (const char* p = format; p && *p;) {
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
    Conversion s;
    ReadConversion(p, s);
    // A conversion cut off by the end of the format prints nothing: "ab%5" gives "ab".
    if (!s.conv) break;
    // An argument is used up even if its kind does not match or the letter is unknown, which keeps
    // later conversions aligned. A missing or mismatched one prints nothing, not even padding.
    const Arg* a = next != end ? next++ : nullptr;
    switch (s.conv) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
        if (a && a->kind == Arg::Kind::Int) Integer(out, s, *a);
        break;
      case 'f':
      case 'F':
        if (a && a->kind == Arg::Kind::Real) Real(out, s, a->d, ties);
        break;
      case 'c':
        if (a && a->kind == Arg::Kind::Int) Pad(out, s, "", std::string(1, char(a->i)), false);
        break;
      case 's':
        if (a && a->kind == Arg::Kind::Text) {
          std::string text = a->s ? a->s : "";
          // The precision limits the text before padding, so the width is filled according to the
          // shortened length.
          if (s.precision >= 0) text.resize(plat::BoundedLength932(text.c_str(), size_t(s.precision)));
          Pad(out, s, "", text, false);
        }
        break;
      default: break;
    }
  }
  return out;
}

}  // namespace plat::fmt
