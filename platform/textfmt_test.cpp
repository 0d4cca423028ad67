// The one formatter under both tie rules: the same formats, the same digits, only a value
// exactly half-way between two last places differs.
#include "platform/textfmt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace plat::fmt {
namespace {

TEST(TextFormat, TheTieRuleDecidesOnlyExactHalves) {
  const struct {
    const char* format;
    double value;
    const char* even;
    const char* away;
  } cases[] = {
      {"%.2f", 0.125, "0.12", "0.13"},    // exactly half-way in binary
      {"%.2f", 0.375, "0.38", "0.38"},
      {"%.0f", 2.5, "2", "3"},
      {"%.0f", -2.5, "-2", "-3"},
      {"%.0f", 3.5, "4", "4"},
      {"%.1f", 0.35, "0.3", "0.3"},       // just below its midpoint as a double
      {"%.1f", 999.95, "1000.0", "1000.0"},  // just above
      {"%3.2f", 1.005, "1.00", "1.00"},   // 1.00499999999999989...
      {"%8.3f", -0.0625, "  -0.062", "  -0.063"},
      {"%+.1f", 0.25, "+0.2", "+0.3"},
      {"%#.0F", 0.5, "0.", "1."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Format(Ties::ToEven, c.format, {c.value}), c.even) << c.format << " " << c.value;
    EXPECT_EQ(Format(Ties::AwayFromZero, c.format, {c.value}), c.away) << c.format << " " << c.value;
  }
  EXPECT_EQ(Fixed(Ties::ToEven, 1e22, 1), "10000000000000000000000.0");
  EXPECT_EQ(Fixed(Ties::AwayFromZero, 2.0e19, 0), "20000000000000000000");
}

#ifndef _WIN32
// Under the even rule the digits are the exact value's, rounded: the C library here prints the
// same, so every magnitude and number of places (the short 128-bit path and the long one) can
// be held against it.
TEST(TextFormat, FixedDigitsAreTheExactValuesRounded) {
  uint64_t seed = 88172645463325252ull;
  auto next = [&seed] {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    return seed;
  };
  int compared = 0;
  for (int i = 0; i < 20000; ++i) {
    const uint64_t r = next();
    const double mant = double(r >> 11) / double(uint64_t(1) << 53);
    // Now and then a tiny value, down to the subnormals, whose rounding looks at a thousand bits.
    const int exp2 = i % 5 == 3 ? int(next() % 1000) - 1074 : int(next() % 150) - 80;
    double v = std::ldexp(mant, exp2);
    if (i % 7 == 0) v = std::round(v * 1000.0) / 1000.0 + 0.0005;  // near the cells' ties
    int places = int(next() % 21);
    if (i % 11 == 5) {
      // Near a tie at up to 40 places: whether anything lies below the half decides.
      places = 21 + int(next() % 20);
      v = (double(next() % 100000) + 0.5) / std::pow(10.0, places);
    }
    if (i % 2) v = -v;
    char want[512];
    std::snprintf(want, sizeof want, "%.*f", places, v);
    ASSERT_EQ(Fixed(Ties::ToEven, v, places), want) << v << " " << places;
    ++compared;
  }
  EXPECT_EQ(compared, 20000);
}
#endif

TEST(TextFormat, IntegersTextsAndOddFormats) {
  const Ties t = Ties::ToEven;
  EXPECT_EQ(Format(t, "%u", {-1}), "4294967295") << "a 32-bit value keeps its 32 bits";
  EXPECT_EQ(Format(t, "%llu", {-1LL}), "18446744073709551615");
  EXPECT_EQ(Format(t, "%#x %X %05d %-4i| %.0d|", {255, 255, -42, 7, 0}), "0xff FF -0042 7   | |");
  EXPECT_EQ(Format(t, "%02i:%02i:%02i", {23, 59, 40}), "23:59:40");
  EXPECT_EQ(Format(t, "%s|%.3s|%c%%", {"abc", "\x83\xbf\x83\xc2", 'Z'}), "abc|\x83\xbf|Z%")
      << "a precision never cuts a double-byte character";
  EXPECT_EQ(Format(t, "%i %f %s", {"text", 1, 2.0}), "  ") << "a value of the wrong kind prints nothing";
  EXPECT_EQ(Format(t, "%i %i", {1}), "1 ") << "a conversion without its value prints nothing";
  EXPECT_EQ(Format(t, "%f %F", {1.0 / 0.0, -0.0 / 0.0}), "inf NAN");
  EXPECT_EQ(Format(t, "%q%", {1}), "");
  EXPECT_EQ(Format(t, nullptr, {1}), "");
}

TEST(TextFormat, IntegersAreTheCLibrarysDigits) {
  const long long values[] = {0, 1, 9, 10, 15, 16, 99, 100, -1, -10, 255, 65535, 2147483647, -2147483647 - 1,
                              4294967295LL, 1000000000000LL, -999999999999999999LL, 9223372036854775807LL,
                              -9223372036854775807LL - 1};
  const char* formats[] = {"%lld", "%llu", "%llx", "%llX", "%#llx", "%20lld", "%-22lli|", "%.25lld", "%+lld", "%024llX"};
  for (const long long v : values) {
    for (const char* f : formats) {
      char expected[64];
      std::snprintf(expected, sizeof expected, f, v);
      EXPECT_EQ(Format(Ties::ToEven, f, {v}), expected) << f << " of " << v;
    }
    const int narrow = int(v);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%d %u %x %X", narrow, unsigned(narrow), unsigned(narrow), unsigned(narrow));
    EXPECT_EQ(Format(Ties::ToEven, "%d %u %x %X", {narrow, narrow, narrow, narrow}), expected) << narrow;
  }
}

}  // namespace
}  // namespace plat::fmt
