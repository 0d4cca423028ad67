// The formatter: the same bytes in both builds, exact values rounded ties to even.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "textfmt.h"

using breathkit::fmt::Format;

namespace {
struct RealCase {
  const char* format;
  double value;
  const char* text;
};
// Ties are decided on the exact binary value: 0.125, 2.5 and 2.25 are exact ties; 1.005, 0.15
// and 0.35 lie just below their midpoints, 0.05, 123.45 and 999.95 just above.
const RealCase kReals[] = {
    {"%.2f", 0.125, "0.12"},
    {"%.2f", 0.375, "0.38"},
    {"%.0f", 0.5, "0"},
    {"%.0f", 1.5, "2"},
    {"%.0f", 2.5, "2"},
    {"%.2f", 1.005, "1.00"},
    {"%.1f", 0.15, "0.1"},
    {"%.1f", 0.35, "0.3"},
    {"%.1f", 0.25, "0.2"},
    {"%3.1f", 2.25, "2.2"},
    {"%3.1f", 0.05, "0.1"},
    {"%3.1f", 123.45, "123.5"},
    {"%4.1f", 7.0, " 7.0"},
    {"%6.1f", -7.25, "  -7.2"},
    {"%05.1f", -2.5, "-02.5"},
    {"%-6.2f|", 1.0, "1.00  |"},
    {"%+.1f", 3.0, "+3.0"},
    {"%3.2f", 0.0, "0.00"},
    {"%.3f", -0.0, "-0.000"},
    {"%f", 1.0 / 3.0, "0.333333"},
    {"%.2f", 1e30, "1000000000000000019884624838656.00"},
    {"%.0f", 9007199254740993.0, "9007199254740992"},
    {"%.20f", 0.1, "0.10000000000000000555"},
    {"%.3f", 5e-324, "0.000"},
    {"%.1f", 999.95, "1000.0"},
    {"%.1f", 99.95, "100.0"},
};
}  // namespace

TEST(TextFormat, RealsAreTheExactValueRoundedTiesToEven) {
  for (const RealCase& c : kReals) {
    EXPECT_EQ(Format(c.format, {c.value}), c.text) << c.format << " " << c.value;
#ifndef _WIN32
    // The GNU C library rounds the exact value the same way; Windows' does not always.
    char libc[128];
    std::snprintf(libc, sizeof libc, c.format, c.value);
    EXPECT_EQ(Format(c.format, {c.value}), libc) << c.format;
#endif
  }
  EXPECT_EQ(Format("%3.1f", {float(2.25f)}), "2.2");  // floats widen exactly
  EXPECT_EQ(breathkit::fmt::Fixed(0.125, 2), "0.12");
}

TEST(TextFormat, IntegersTextsAndTheRest) {
  struct Case {
    std::string text, expected;
  } cases[] = {
      {Format("%i", {42}), "42"},
      {Format("%5i", {42}), "   42"},
      {Format("%-5i|", {42}), "42   |"},
      {Format("%3i", {-7}), " -7"},
      {Format("%03i", {-7}), "-07"},
      {Format("%02d:%02d:%02d", {2, 16, 40}), "02:16:40"},
      {Format("%i", {INT32_MIN}), "-2147483648"},
      {Format("%lli", {INT64_MIN}), "-9223372036854775808"},
      {Format("%u", {65535u}), "65535"},
      {Format("%.3i", {5}), "005"},
      {Format("%s|%4s|%-4s|", {"ab", "ab", "ab"}), "ab|  ab|ab  |"},
      {Format("%.2s", {"abc"}), "ab"},
      {Format("%c%c", {'O', 'K'}), "OK"},
      {Format("100%%", {}), "100%"},
      {Format("%i %i", {1}), "1 "},           // a missing argument prints nothing
      {Format("%i", {"text"}), ""},           // so does one of another kind
      {Format("%f", {3}), ""},
      {Format("%", {}), ""},
      {Format(nullptr, {}), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(TextFormat, IntoABufferCutAtACharacter) {
  char out[8];
  EXPECT_EQ(breathkit::fmt::FormatInto(out, sizeof out, "%s", {"abcdefghij"}), 7u);
  EXPECT_STREQ(out, "abcdefg");
  // A double-byte character that would straddle the end is left out whole.
  EXPECT_EQ(breathkit::fmt::FormatInto(out, sizeof out, "abcdef%s", {"\x93\xfa"}), 6u);
  EXPECT_STREQ(out, "abcdef");
  EXPECT_EQ(breathkit::fmt::FormatInto(out, 0, "x", {}), 0u);
}
