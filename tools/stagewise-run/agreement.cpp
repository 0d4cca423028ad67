/*
 * Compares two series of stage indices epoch by epoch and words the result as a table with Cohen's
 * kappa. Compare maps the indices to classes through ClassOf, fills a matrix of truth against
 * scored, and leaves kappa as a fraction of integers. Report prints it through Decimal, which
 * rounds in integer arithmetic, so no floating point enters the text.
 */
#include "agreement.h"

#include <cstdio>

namespace stagewise_run {

namespace {

const char* const kFive[] = {"W", "N1", "N2", "N3", "REM"};
const char* const kSeven[] = {"W", "S1", "S2", "S3", "S4", "REM", "MT"};

// Stage index (0 unscored, 1 W, 2 REM, 3-6 S1-S4, 7 MT) to class.
constexpr int kFiveOf[8] = {-1, 0, 4, 1, 2, 3, 3, 0};
// Each stage keeps a class of its own here, whereas the five-class table merges indices 5 and 6
// into N3 and counts 7 as W.
constexpr int kSevenOf[8] = {-1, 0, 5, 1, 2, 3, 4, 6};

int CountOf(Classes c) { return c == Classes::Five ? 5 : 7; }

// Aligns to the right; a text that fills the column still gets a blank before it, so that
// neighbours do not run together.
std::string Column(const std::string& text, size_t width) {
  return text.size() >= width ? " " + text : std::string(width - text.size(), ' ') + text;
}

}  // namespace

const char* ClassName(Classes c, int k) {
  if (k < 0 || k >= CountOf(c)) return "";
  return c == Classes::Five ? kFive[k] : kSeven[k];
}

int ClassOf(Classes c, int32_t stage) {
  if (stage < 0 || stage > 7) return -1;
  return c == Classes::Five ? kFiveOf[stage] : kSevenOf[stage];
}

Agreement Compare(const std::vector<uint8_t>& truth, const std::vector<uint8_t>& scored, Classes c) {
  Agreement a;
  a.classes = c;
  a.count = CountOf(c);
  for (size_t i = 0; i < truth.size(); ++i) {
    const int t = ClassOf(c, truth[i]);
    if (t < 0) continue;  // an epoch the truth leaves unstaged judges nothing
    // A scored series that ends early counts as unstaged from there on.
    const int s = i < scored.size() ? ClassOf(c, scored[i]) : -1;
    ++a.epochs;
    // Column a.count holds the epochs left unstaged by the scored side, so each matrix row needs
    // one place more than there are classes. They count as epochs but not as agreed.
    ++a.matrix[t][s < 0 ? a.count : s];
    if (s == t) ++a.agreed;
  }
  int64_t chance = 0;
  for (int k = 0; k < a.count; ++k) {
    int64_t row = 0, col = 0;
    // The row sum includes the unstaged column and the column sum has no such row, so the row sums
    // add up to a.epochs.
    for (int j = 0; j <= a.count; ++j) row += a.matrix[k][j];
    for (int j = 0; j < a.count; ++j) col += a.matrix[j][k];
    chance += row * col;
  }
  const int64_t n = a.epochs;
  if (n == 0) {
    a.kappaNumerator = 0;
    a.kappaDenominator = 1;
  } else if (chance == n * n) {
    // Both sides put every epoch into the same one class: there is nothing that chance could
    // not explain, and nothing to disagree on either.
    a.kappaNumerator = 1;
    a.kappaDenominator = 1;
  } else {
    // Kappa with both parts multiplied by n * n, which keeps it whole. With 10 epochs, 8 agreed
    // and both sides split 6 to 4, chance is 52 and kappa is 28/48, printed as 0.583.
    a.kappaNumerator = n * a.agreed - chance;
    a.kappaDenominator = n * n - chance;
  }
  return a;
}

std::string Decimal(int64_t numerator, int64_t denominator, int places) {
  if (denominator == 0) return "-";
  if (denominator < 0) numerator = -numerator, denominator = -denominator;
  const bool negative = numerator < 0;
  unsigned __int128 num = negative ? (unsigned __int128)(-(__int128)numerator) : (unsigned __int128)numerator;
  unsigned __int128 scale = 1;
  for (int i = 0; i < places; ++i) scale *= 10;
  const unsigned __int128 scaled = num * scale;
  unsigned __int128 q = scaled / (unsigned __int128)denominator;
  const unsigned __int128 r = scaled % (unsigned __int128)denominator;
  const unsigned __int128 twice = r * 2;
  // Rounds half to even: at two places 1/8 gives 0.12 and 3/8 gives 0.38.
  if (twice > (unsigned __int128)denominator || (twice == (unsigned __int128)denominator && (q & 1))) ++q;
  const unsigned __int128 whole = q / scale;
  unsigned __int128 frac = q % scale;
  std::string text = std::to_string((unsigned long long)whole);
  if (places > 0) {
    std::string digits(places, '0');
    for (int i = places - 1; i >= 0; --i, frac /= 10) digits[i] = char('0' + int(frac % 10));
    text += "." + digits;
  }
  // The sign depends on the rounded value, so -1/1000 at one place reads 0.0 without a minus.
  if (negative && q != 0) text = "-" + text;
  return text;
}

std::string Report(const Agreement& a) {
  constexpr size_t kWidth = 7;
  std::string out = std::string(a.classes == Classes::Five ? "five classes" : "seven classes") + ": " +
                    std::to_string(a.epochs) + " epochs, agreement " + Decimal(100 * a.agreed, a.epochs ? a.epochs : 1, 1) +
                    " %, kappa " + Decimal(a.kappaNumerator, a.kappaDenominator, 3) + "\n";
  out += "truth \\ staged";
  for (int k = 0; k < a.count; ++k) out += Column(ClassName(a.classes, k), kWidth);
  out += Column("none", kWidth) + "\n";
  for (int t = 0; t < a.count; ++t) {
    std::string row = ClassName(a.classes, t);
    // 14 is the length of the heading over this column, which keeps the numbers under their class
    // names.
    row.resize(14, ' ');
    for (int s = 0; s <= a.count; ++s) row += Column(std::to_string(a.matrix[t][s]), kWidth);
    out += row + "\n";
  }
  return out;
}

}  // namespace stagewise_run
