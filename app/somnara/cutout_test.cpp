/*
 * Checks that a cut-out starting one hour after 23:30 on 31 December is dated 1 January of the
 * next year.
 */
#include "app/somnara/cutout.h"

#include <gtest/gtest.h>

#include "app/somnara/export_testing.h"

namespace somnara {
namespace {

TEST(CutOutDate, RollsOneDay) {
  int32_t y, m, d;
  CutOutDate(2026, 12, 31, 23 * 3600 + 30 * 60, 3600, &y, &m, &d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20270101);
}

}  // namespace
}  // namespace somnara
