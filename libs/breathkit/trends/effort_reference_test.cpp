// The figures of respiratory effort points against the independent numpy reference in
// effort_fixture.inc (tools/breathkit_reference.py), and the points the export makes of them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "libs/breathkit/record/breathkit_fixtures.h"
#include "platform/movable.h"
#include "trendwork.h"

using namespace breathkit_test;

namespace {

struct EffortCase {
  const char* name;
  int32_t count;
  const int16_t* s1;
  const int16_t* s2;
  double k1, k2;
  double a1, a2, sum, b, r;
};

#include "effort_fixture.inc"

}  // namespace

TEST(EffortReference, FiguresMatchNumpy) {
  for (const EffortCase& c : kEffortCases) {
    SCOPED_TRACE(c.name);
    const breathkit::Effort e = breathkit::Compare(c.s1, c.s2, c.count, c.k1, c.k2);
    EXPECT_NEAR(e.a1, c.a1, 1e-9 * c.a1);
    EXPECT_NEAR(e.a2, c.a2, 1e-9 * c.a2);
    EXPECT_NEAR(e.sum, c.sum, 1e-9 * std::fabs(c.sum) + 1e-9);
    EXPECT_NEAR(e.b, c.b, 1e-4);
    EXPECT_NEAR(e.r, c.r, 1e-4);
  }
}

// One point of each case through the exports: b and r x 1000, truncated toward zero.
TEST(EffortReference, TheExportGivesTheirPoints) {
  for (const EffortCase& c : kEffortCases) {
    for (int type : {2, 3}) {
      SCOPED_TRACE(testing::Message() << c.name << " type " << type);
      DefaultRecord r;
      BRKITSetTrendInfo(r, RESPTREND_MODE, 0, 0, RESPTRACE_RESPCORRELATE);
      BRKITSetTrendInfo(r, RESPTREND_ANALYTYPE, 0, 0, type);
      BRKITSetTrendInfo(r, RESPTREND_DIVTIME, 0, 0, c.count * 100);
      const double scale[3] = {1.0, c.k1, c.k2};
      for (int source = 0; source < 3; ++source) {
        BRKITSetTrendInfo(r, RESPTREND_CHANNEL, 0, source, source);
        BRKITSetTrendInfo(r, RESPTREND_WAVERATE, 0, source, 10);
        BRKITSetTrendInfo(r, RESPTREND_PHYSSPAN, 0, source, int32_t(std::lround(scale[source] * 1000)));
        BRKITSetTrendInfo(r, RESPTREND_DIGSPAN, 0, source, 1000);
      }
      ASSERT_EQ(BRKITCreateTrendBuffer(r, 60), 1);
      EXPECT_EQ(BRKITSetTrendRespEffortData(r, 0, 0, c.s1, c.count), c.count);
      EXPECT_EQ(BRKITSetTrendRespEffortData(r, 0, 1, c.s2, c.count), c.count);
      EXPECT_EQ(BRKITMakeTrendDivDataEx(r, 0, 0), 1);
      ASSERT_EQ(r.fields().slots[0].pointsInUse, 1);
      plat::MovableLockGuard<int16_t> p(r.fields().slots[0].data);
      const double expected = (type == 2 ? c.b : c.r) * 1000.0;
      EXPECT_NEAR(p.get()[0], std::trunc(expected), 1.0);
    }
  }
}
