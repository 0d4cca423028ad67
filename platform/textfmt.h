// The one formatter of every figure the system prints or writes into a text file: a
// printf-style format of the conversions d, i, u, x, X, f, F, s, c and %% (flags - + blank 0 #,
// width, precision, the l, ll and h length letters, which change nothing), written by our own
// code so that both builds print the same bytes. A floating value is the exact binary value of
// its double, rounded to the precision by the caller's tie rule: the respiratory library's
// texts round ties to even (0.125 with "%.2f" is "0.12"), the stager's reports away from zero
// ("0.13"), never by the C library's rule.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace plat::fmt {

enum class Ties : uint8_t { ToEven, AwayFromZero };

// One value. Integers remember their width, so that %u and %x of a negative 32-bit value
// print its 32-bit pattern, as the C library does.
struct Arg {
  enum class Kind : uint8_t { Int, Real, Text };
  Kind kind;
  bool wide = false;  // a 64-bit integer
  int64_t i = 0;
  double d = 0;
  const char* s = nullptr;
  Arg(int v) : kind(Kind::Int), i(v) {}
  Arg(long v) : kind(Kind::Int), wide(sizeof(long) > 4), i(v) {}
  Arg(long long v) : kind(Kind::Int), wide(true), i(v) {}
  Arg(unsigned v) : kind(Kind::Int), i(v) {}
  Arg(unsigned long v) : kind(Kind::Int), wide(sizeof(long) > 4), i(int64_t(v)) {}
  Arg(unsigned long long v) : kind(Kind::Int), wide(true), i(int64_t(v)) {}
  Arg(double v) : kind(Kind::Real), d(v) {}
  Arg(float v) : kind(Kind::Real), d(v) {}
  Arg(const char* v) : kind(Kind::Text), s(v) {}
};

// One conversion as the formatter reads it.
struct Conversion {
  bool left = false, plus = false, blank = false, zero = false, alt = false;
  bool length = false;  // an l, ll or h letter was given
  int width = 0;        // digits beyond 999 are read and ignored
  int precision = -1;   // -1: none given
  char conv = 0;        // the conversion letter; 0 at the end of the format
};
// Reads the conversion at p (just after its '%'), leaving p after its letter (or at the end).
void ReadConversion(const char*& p, Conversion& c);

// The formatted text. A conversion without its argument, of the wrong kind or unknown prints
// nothing; widths and precisions stop at 999, floating precisions at 40.
std::string Format(Ties ties, const char* format, std::initializer_list<Arg> args);
// The exact value of v to the given decimal places (0-40): "%.{places}f".
std::string Fixed(Ties ties, double v, int places);

}  // namespace plat::fmt
