// The benches' clock: seconds on a monotonic counter, natively and under Wine.
#pragma once
#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace bench {

inline double Now() {
#ifdef _WIN32
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) / double(f.QuadPart);
#else
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
#endif
}

}  // namespace bench
