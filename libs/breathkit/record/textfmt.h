// The library's texts through the system's one formatter (platform/textfmt.h), with the tie
// rule that the respiratory figures have always used: a floating value is the exact binary
// value of its double, rounded to the precision with ties to even (0.125 with "%.2f" is "0.12").
#pragma once
#include <cstddef>
#include <initializer_list>
#include <string>

#include "platform/textfmt.h"

namespace breathkit::fmt {

using Arg = plat::fmt::Arg;

// The formatted text. A conversion without its argument, or of the wrong kind, prints nothing.
std::string Format(const char* format, std::initializer_list<Arg> args);
// Into a buffer of cap bytes, cut at a character boundary when it does not fit and always
// terminated (cap > 0); answers the length written.
size_t FormatInto(char* out, size_t cap, const char* format, std::initializer_list<Arg> args);
// The exact value of v to the given decimal places (0-40), ties to even: "%.{places}f".
std::string Fixed(double v, int places);

}  // namespace breathkit::fmt
