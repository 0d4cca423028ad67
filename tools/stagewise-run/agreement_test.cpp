#include <gtest/gtest.h>

#include "agreement.h"
#include "stages.h"

using namespace stagewise_run;

namespace {

std::vector<uint8_t> Repeat(std::initializer_list<std::pair<uint8_t, int>> runs) {
  std::vector<uint8_t> v;
  for (auto [s, n] : runs) v.insert(v.end(), n, s);
  return v;
}

TEST(Agreement, PerfectAgreementIsOne) {
  const auto night = Repeat({{kWake, 3}, {kS1, 2}, {kS2, 5}, {kS3, 1}, {kS4, 2}, {kRem, 4}, {kMovement, 1}});
  for (Classes c : {Classes::Five, Classes::Seven}) {
    const Agreement a = Compare(night, night, c);
    EXPECT_EQ(a.epochs, 18);
    EXPECT_EQ(a.agreed, 18);
    EXPECT_EQ(a.kappaNumerator, a.kappaDenominator);
    EXPECT_DOUBLE_EQ(a.Kappa(), 1.0);
  }
}

TEST(Agreement, TwoClassTableByHand) {
  // truth W 5, N2 5; staged W as W 4, as N2 1; N2 as W 2, as N2 3.
  // po = 7/10; chance = (5 x 6 + 5 x 4) / 100 = 1/2; kappa = (0.7 - 0.5) / 0.5 = 0.4.
  const auto truth = Repeat({{kWake, 5}, {kS2, 5}});
  const auto staged = Repeat({{kWake, 4}, {kS2, 1}, {kWake, 2}, {kS2, 3}});
  const Agreement a = Compare(truth, staged, Classes::Five);
  EXPECT_EQ(a.matrix[0][0], 4);
  EXPECT_EQ(a.matrix[0][2], 1);
  EXPECT_EQ(a.matrix[2][0], 2);
  EXPECT_EQ(a.matrix[2][2], 3);
  EXPECT_EQ(a.kappaNumerator, 20);
  EXPECT_EQ(a.kappaDenominator, 50);
  EXPECT_EQ(Decimal(a.kappaNumerator, a.kappaDenominator, 3), "0.400");
  EXPECT_EQ(Decimal(100 * a.agreed, a.epochs, 1), "70.0");
}

TEST(Agreement, AnUnstagedEpochIsADisagreement) {
  // truth W W N2 N2; staged W - N2 and one epoch never reached.
  // po = 2/4; rows W 2, N2 2; columns W 1, N2 1; chance 2 + 2 = 4; kappa = (8 - 4) / (16 - 4) = 1/3.
  const std::vector<uint8_t> truth = {kWake, kWake, kS2, kS2};
  const std::vector<uint8_t> staged = {kWake, kUnscored, kS2};
  const Agreement a = Compare(truth, staged, Classes::Five);
  EXPECT_EQ(a.agreed, 2);
  EXPECT_EQ(a.matrix[0][5], 1);
  EXPECT_EQ(a.matrix[2][5], 1);
  EXPECT_EQ(Decimal(a.kappaNumerator, a.kappaDenominator, 3), "0.333");
}

TEST(Agreement, MovementIsWakeAndS3WithS4IsN3OverFiveClassesOnly) {
  const std::vector<uint8_t> truth = {kMovement, kS3, kS4, kRem};
  const std::vector<uint8_t> staged = {kWake, kS4, kS3, kRem};
  EXPECT_EQ(Compare(truth, staged, Classes::Five).agreed, 4);
  const Agreement seven = Compare(truth, staged, Classes::Seven);
  EXPECT_EQ(seven.agreed, 1);
  EXPECT_EQ(seven.matrix[6][0], 1);  // MT staged as W
  EXPECT_EQ(seven.matrix[3][4], 1);  // S3 staged as S4
}

TEST(Agreement, OneClassNightsDivideByNothing) {
  const auto wake = Repeat({{kWake, 6}});
  const Agreement same = Compare(wake, wake, Classes::Five);
  EXPECT_DOUBLE_EQ(same.Kappa(), 1.0);
  EXPECT_EQ(Decimal(same.kappaNumerator, same.kappaDenominator, 3), "1.000");
  const Agreement other = Compare(wake, Repeat({{kS2, 6}}), Classes::Five);
  EXPECT_EQ(other.agreed, 0);
  EXPECT_DOUBLE_EQ(other.Kappa(), 0.0);
  const Agreement half = Compare(wake, Repeat({{kWake, 3}, {kS2, 3}}), Classes::Seven);
  EXPECT_DOUBLE_EQ(half.Kappa(), 0.0);
  const Agreement none = Compare({}, wake, Classes::Five);
  EXPECT_EQ(none.epochs, 0);
  EXPECT_DOUBLE_EQ(none.Kappa(), 0.0);
  EXPECT_NE(Report(none).find("0 epochs, agreement 0.0 %, kappa 0.000"), std::string::npos) << Report(none);
  const Agreement unstaged = Compare(wake, {}, Classes::Five);
  EXPECT_DOUBLE_EQ(unstaged.Kappa(), 0.0);
  EXPECT_EQ(unstaged.matrix[0][5], 6);
}

TEST(Agreement, DecimalRoundsTiesToEven) {
  EXPECT_EQ(Decimal(1, 8, 2), "0.12");
  EXPECT_EQ(Decimal(3, 8, 2), "0.38");
  EXPECT_EQ(Decimal(-1, 3, 3), "-0.333");
  EXPECT_EQ(Decimal(2, 3, 3), "0.667");
  EXPECT_EQ(Decimal(-1, 2000, 3), "0.000");
  EXPECT_EQ(Decimal(5, -2, 0), "-2");
  EXPECT_EQ(Decimal(1, 0, 3), "-");
}

TEST(Agreement, ReportHasFixedColumns) {
  const auto truth = Repeat({{kWake, 5}, {kS2, 5}});
  const auto staged = Repeat({{kWake, 4}, {kS2, 1}, {kWake, 2}, {kS2, 3}});
  EXPECT_EQ(Report(Compare(truth, staged, Classes::Five)),
            "five classes: 10 epochs, agreement 70.0 %, kappa 0.400\n"
            "truth \\ staged      W     N1     N2     N3    REM   none\n"
            "W                   4      0      1      0      0      0\n"
            "N1                  0      0      0      0      0      0\n"
            "N2                  2      0      3      0      0      0\n"
            "N3                  0      0      0      0      0      0\n"
            "REM                 0      0      0      0      0      0\n");
  const std::string seven = Report(Compare(truth, staged, Classes::Seven));
  EXPECT_EQ(seven.rfind("seven classes: 10 epochs, agreement 70.0 %, kappa 0.400\n"
                        "truth \\ staged      W     S1     S2     S3     S4    REM     MT   none\n", 0), 0u) << seven;
}

}  // namespace
