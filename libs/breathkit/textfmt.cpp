#include "textfmt.h"

#include <cstring>
#include <vector>

#include "platform/mbcs.h"

namespace breathkit::fmt {
namespace {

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
  bool Zero() const { return limbs_.empty(); }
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
    if (carry) limbs_.push_back(uint32_t(carry));
  }
  void ShiftLeft(int bits) {
    const int whole = bits / 32, part = bits % 32;
    if (Zero()) return;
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
  // True when any of bits 0 .. i - 1 is set.
  bool AnyBelow(int i) const {
    for (int b = 0; b < i; ++b)
      if (Bit(b)) return true;
    return false;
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
    for (size_t i = limbs_.size(); i-- > 0;) {
      const uint64_t cur = (rem << 32) | limbs_[i];
      limbs_[i] = uint32_t(cur / d);
      rem = cur % d;
    }
    Trim();
    return uint32_t(rem);
  }
  std::string Decimal() const {
    if (Zero()) return "0";
    Big t = *this;
    std::string digits;
    while (!t.Zero()) digits.insert(digits.begin(), char('0' + t.DivSmall(10)));
    return digits;
  }

 private:
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<uint32_t> limbs_;
};

// The digits of |v| x 10^places rounded to an integer, ties to even.
std::string ScaledDigits(double v, int places) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int exponentField = int((bits >> 52) & 0x7FF);
  uint64_t mantissa = bits & ((uint64_t(1) << 52) - 1);
  int exponent;
  if (exponentField == 0) {
    exponent = -1074;
  } else {
    mantissa |= uint64_t(1) << 52;
    exponent = exponentField - 1075;
  }
  Big n(mantissa);
  for (int i = 0; i < places; ++i) n.MulSmall(10);
  if (exponent >= 0) {
    n.ShiftLeft(exponent);
    return n.Decimal();
  }
  const int shift = -exponent;
  const bool half = n.Bit(shift - 1);
  const bool rest = n.AnyBelow(shift - 1);
  n.ShiftRight(shift);
  if (half && (rest || n.Bit(0))) n.AddSmall(1);
  return n.Decimal();
}

struct Conversion {
  bool left = false, plus = false, blank = false, zero = false;
  int width = 0;
  int precision = -1;
  char conv = 0;
};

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

void Integer(std::string& out, Conversion s, int64_t v, bool isUnsigned) {
  uint64_t mag;
  bool negative = false;
  if (isUnsigned) {
    mag = uint64_t(v);
  } else {
    negative = v < 0;
    mag = negative ? uint64_t(0) - uint64_t(v) : uint64_t(v);
  }
  std::string digits = Big(mag).Decimal();
  if (s.precision >= 0) {
    s.zero = false;
    if (s.precision == 0 && mag == 0) digits.clear();
    if (digits.size() < size_t(s.precision)) digits.insert(0, size_t(s.precision) - digits.size(), '0');
  }
  Pad(out, s, isUnsigned ? "" : SignOf(negative, s), digits, true);
}

void Real(std::string& out, const Conversion& s, double v) {
  const int places = s.precision < 0 ? 6 : (s.precision > 40 ? 40 : s.precision);
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const bool negative = bits >> 63;
  if (((bits >> 52) & 0x7FF) == 0x7FF) {
    Conversion t = s;
    Pad(out, t, SignOf(negative && (bits & ((uint64_t(1) << 52) - 1)) == 0, s),
        (bits & ((uint64_t(1) << 52) - 1)) ? "nan" : "inf", false);
    return;
  }
  std::string digits = ScaledDigits(negative ? -v : v, places);
  if (digits.size() <= size_t(places)) digits.insert(0, size_t(places) + 1 - digits.size(), '0');
  std::string body = digits.substr(0, digits.size() - size_t(places));
  if (places > 0) body += "." + digits.substr(digits.size() - size_t(places));
  Pad(out, s, SignOf(negative, s), body, true);
}

}  // namespace

std::string Fixed(double v, int places) {
  std::string out;
  Conversion s;
  s.precision = places < 0 ? 0 : places;
  Real(out, s, v);
  return out;
}

std::string Format(const char* format, std::initializer_list<Arg> args) {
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
    for (;; ++p) {
      if (*p == '-') s.left = true;
      else if (*p == '+') s.plus = true;
      else if (*p == ' ') s.blank = true;
      else if (*p == '0') s.zero = true;
      else break;
    }
    while (*p >= '0' && *p <= '9' && s.width < 1000) s.width = s.width * 10 + (*p++ - '0');
    if (*p == '.') {
      ++p;
      s.precision = 0;
      while (*p >= '0' && *p <= '9' && s.precision < 1000) s.precision = s.precision * 10 + (*p++ - '0');
    }
    while (*p == 'l' || *p == 'h') ++p;
    s.conv = *p;
    if (!*p) break;
    ++p;
    const Arg* a = next != end ? next++ : nullptr;
    switch (s.conv) {
      case 'd':
      case 'i':
        if (a && a->kind == Arg::Kind::Int) Integer(out, s, a->i, false);
        break;
      case 'u':
        if (a && a->kind == Arg::Kind::Int) Integer(out, s, a->i, true);
        break;
      case 'f':
        if (a && a->kind == Arg::Kind::Real) Real(out, s, a->d);
        break;
      case 'c':
        if (a && a->kind == Arg::Kind::Int) Pad(out, s, "", std::string(1, char(a->i)), false);
        break;
      case 's':
        if (a && a->kind == Arg::Kind::Text) {
          std::string text = a->s ? a->s : "";
          if (s.precision >= 0) text.resize(plat::BoundedLength932(text.c_str(), size_t(s.precision)));
          Pad(out, s, "", text, false);
        }
        break;
      default: break;
    }
  }
  return out;
}

size_t FormatInto(char* out, size_t cap, const char* format, std::initializer_list<Arg> args) {
  if (!out || cap == 0) return 0;
  const std::string text = Format(format, args);
  return plat::CopyText932(out, cap, text.c_str());
}

}  // namespace breathkit::fmt
