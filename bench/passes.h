// A table of timed passes for the benches: each pass runs several times on the same state, the
// best run counts, and each is printed beside its goal.
#pragma once
#include <algorithm>
#include <cstdio>
#include <functional>

#include "bench/clock.h"

namespace bench {

struct Pass {
  const char* name;
  std::function<void()> run;
};

inline double BestMs(int runs, const std::function<void()>& pass) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const double t0 = Now();
    pass();
    best = std::min(best, (Now() - t0) * 1000.0);
  }
  return best;
}

// Prints every pass's best time beside the goal and then how many were over it.
template <size_t N>
int RunPasses(const Pass (&passes)[N], int runs, double goalMs) {
  int over = 0;
  for (const Pass& p : passes) {
    const double ms = BestMs(runs, p.run);
    over += ms > goalMs;
    std::printf("%-44s %8.3f ms   goal %.1f ms %s\n", p.name, ms, goalMs, ms > goalMs ? "OVER" : "ok");
  }
  std::printf("%d of %zu passes over their goal\n", over, N);
  return over;
}

}  // namespace bench
