// The one formatter of every text the library writes. A printf-style format of the
// conversions d, i, u, f, s, c and %% (flags - + blank 0, width, precision, with or without
// the l, ll and h length letters, which change nothing), written by our own code so that both
// builds print the same bytes: a floating value is the exact binary value of its double,
// rounded to the precision with ties to even (0.125 with "%.2f" is "0.12").
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace breathkit::fmt {

struct Arg {
  enum class Kind : uint8_t { Int, Real, Text };
  Kind kind;
  int64_t i = 0;
  double d = 0;
  const char* s = nullptr;
  Arg(int v) : kind(Kind::Int), i(v) {}
  Arg(long v) : kind(Kind::Int), i(v) {}
  Arg(long long v) : kind(Kind::Int), i(v) {}
  Arg(unsigned v) : kind(Kind::Int), i(v) {}
  Arg(unsigned long v) : kind(Kind::Int), i(int64_t(v)) {}
  Arg(unsigned long long v) : kind(Kind::Int), i(int64_t(v)) {}
  Arg(double v) : kind(Kind::Real), d(v) {}
  Arg(float v) : kind(Kind::Real), d(v) {}
  Arg(const char* v) : kind(Kind::Text), s(v) {}
};

// The formatted text. A conversion without its argument, or of the wrong kind, prints nothing.
std::string Format(const char* format, std::initializer_list<Arg> args);
// Into a buffer of cap bytes, cut at a character boundary when it does not fit and always
// terminated (cap > 0); answers the length written.
size_t FormatInto(char* out, size_t cap, const char* format, std::initializer_list<Arg> args);
// The exact value of v to the given decimal places (0-40), ties to even: "%.{places}f".
std::string Fixed(double v, int places);

}  // namespace breathkit::fmt
