// Agreement of a staged night with its truth, epoch by epoch: the share of epochs alike,
// Cohen's kappa and the confusion matrix, over the five classes of the current rules
// (W, N1, N2, N3 = S3 with S4, REM; movement time counts as wake) and over the seven stages
// of the older ones (W, S1, S2, S3, S4, REM, MT). An epoch that the stager left unstaged (or
// that it did not reach) is a disagreement, counted in a column of its own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace stagewise_run {

enum class Classes : uint8_t { Five, Seven };

constexpr int kMaxClasses = 7;

struct Agreement {
  Classes classes = Classes::Five;
  int count = 0;           // classes in use (5 or 7)
  int64_t epochs = 0;      // the truth's epochs
  int64_t agreed = 0;      // epochs on the diagonal
  // matrix[truth][scored]; scored column `count` holds the unstaged epochs.
  int64_t matrix[kMaxClasses][kMaxClasses + 1] = {};
  // Kappa as the exact fraction (n x agreed - chance) / (n x n - chance), with chance the sum
  // of row total x column total; a night of one class on both sides has a kappa of 1.
  int64_t kappaNumerator = 0, kappaDenominator = 1;

  double Kappa() const { return double(kappaNumerator) / double(kappaDenominator); }
  double Share() const { return epochs ? double(agreed) / double(epochs) : 0.0; }
};

// The class names in matrix order.
const char* ClassName(Classes c, int k);
// The class of a stage index, -1 for an unstaged one (not scored, or no stage of a stage file).
int ClassOf(Classes c, int32_t stage);

// Over the truth's epochs: a scored night shorter than the truth leaves the rest unstaged,
// epochs after the truth's end are not counted.
Agreement Compare(const std::vector<uint8_t>& truth, const std::vector<uint8_t>& scored, Classes c);

// A fraction as decimal text, rounded to `places` with ties to the even digit (exact integer
// arithmetic, so both builds print the same): 1/8 to 2 places is "0.12", -1/3 to 3 is "-0.333".
std::string Decimal(int64_t numerator, int64_t denominator, int places);

// The report of one class set in fixed columns:
//   five classes: 960 epochs, agreement 93.5 %, kappa 0.912
//   truth \ staged      W     N1     N2     N3    REM   none
//   W                 120      3 ...
std::string Report(const Agreement& a);

}  // namespace stagewise_run
