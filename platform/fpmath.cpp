// The polynomial kernels and reductions are the classic ones of the freely distributable
// fdlibm library (sin and cos on [-pi/4, pi/4], log around 1, exp on [-ln2/2, ln2/2]).
#include "platform/fpmath.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace fpmath {

namespace {

constexpr double kHalfPi = 1.57079632679489661923;  // pi / 2 rounded to double

double KernelSin(double x) {
  constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                   S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                   S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
  const double z = x * x;
  const double v = z * x;
  const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
  return x + v * (S1 + z * r);
}

double KernelCos(double x) {
  constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                   C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                   C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
  const double z = x * x;
  const double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
  const double ax = std::fabs(x);
  if (ax < 0.3) return 1.0 - (0.5 * z - z * r);
  // 1 - z/2 loses bits here: take a quarter of x (exponent lowered, low word cleared) off
  // both terms first.
  double qx = 0.28125;
  if (ax <= 0.78125) {
    uint64_t bits;
    std::memcpy(&bits, &ax, sizeof bits);
    bits = ((bits >> 32) - 0x00200000u) << 32;
    std::memcpy(&qx, &bits, sizeof qx);
  }
  const double hz = 0.5 * z - qx;
  const double a = 1.0 - qx;
  return a - (hz - z * r);
}

}  // namespace

void SinCosOfTurn(int64_t n, int64_t m, double* sine, double* cosine) {
  if (m <= 0 || m > (int64_t(1) << 60)) {
    *sine = std::numeric_limits<double>::quiet_NaN();
    *cosine = *sine;
    return;
  }
  int64_t k = n % m;
  if (k < 0) k += m;
  // Quadrant q and the position r / m inside it; the half nearer the axis that follows is
  // taken from the other kernel, so every kernel argument lies in [0, pi/4].
  const int64_t q = (4 * k) / m;
  const int64_t r = 4 * k - q * m;
  double s, c;
  if (2 * r <= m) {
    const double a = kHalfPi * (double(r) / double(m));
    s = KernelSin(a);
    c = KernelCos(a);
  } else {
    const double a = kHalfPi * (double(m - r) / double(m));
    s = KernelCos(a);
    c = KernelSin(a);
  }
  switch (q) {
    case 0: *sine = s; *cosine = c; break;
    case 1: *sine = c; *cosine = -s; break;
    case 2: *sine = -s; *cosine = -c; break;
    default: *sine = -c; *cosine = s; break;
  }
}

double Log(double x) {
  constexpr double ln2Hi = 6.93147180369123816490e-01, ln2Lo = 1.90821492927058770002e-10;
  constexpr double Lg1 = 6.666666666666735130e-01, Lg2 = 3.999999999940941908e-01,
                   Lg3 = 2.857142874366239149e-01, Lg4 = 2.222219843214978396e-01,
                   Lg5 = 1.818357216161805012e-01, Lg6 = 1.531383769920937332e-01,
                   Lg7 = 1.479819860511658591e-01;
  if (std::isnan(x) || x < 0.0) return std::numeric_limits<double>::quiet_NaN();
  if (x == 0.0) return -std::numeric_limits<double>::infinity();
  if (std::isinf(x)) return x;
  // x = m 2^k with m in [sqrt(2)/2, sqrt(2)): frexp and the doubling are exact, and so is
  // f = m - 1.
  int k = 0;
  double m = std::frexp(x, &k);
  if (m < 0.70710678118654752440) {
    m *= 2.0;
    --k;
  }
  const double f = m - 1.0;
  const double dk = double(k);
  const double hfsq = 0.5 * f * f;
  const double s = f / (2.0 + f);
  const double z = s * s;
  const double w = z * z;
  const double t1 = w * (Lg2 + w * (Lg4 + w * Lg6));
  const double t2 = z * (Lg1 + w * (Lg3 + w * (Lg5 + w * Lg7)));
  const double R = t2 + t1;
  return dk * ln2Hi - ((hfsq - (s * (hfsq + R) + dk * ln2Lo)) - f);
}

double Exp(double x) {
  constexpr double ln2Hi = 6.93147180369123816490e-01, ln2Lo = 1.90821492927058770002e-10,
                   invLn2 = 1.44269504088896338700e+00;
  constexpr double P1 = 1.66666666666666019037e-01, P2 = -2.77777777770155933842e-03,
                   P3 = 6.61375632143793436117e-05, P4 = -1.65339022054652515390e-06,
                   P5 = 4.13813679705723846039e-08;
  if (std::isnan(x)) return x;
  if (x > 7.09782712893383973096e+02) return std::numeric_limits<double>::infinity();
  if (x < -7.45133219101941108420e+02) return 0.0;
  const double ax = std::fabs(x);
  if (ax < 3.7252902984e-09) return 1.0 + x;  // below 2^-28
  // x = k ln2 + r with |r| <= ln2 / 2; ln2 in two parts keeps r exact to the last bits.
  int k = 0;
  double hi = x, lo = 0.0;
  if (ax > 0.5 * ln2Hi) {
    k = int(invLn2 * x + (x < 0.0 ? -0.5 : 0.5));
    const double t = double(k);
    hi = x - t * ln2Hi;
    lo = t * ln2Lo;
  }
  const double r = hi - lo;
  const double t = r * r;
  const double c = r - t * (P1 + t * (P2 + t * (P3 + t * (P4 + t * P5))));
  if (k == 0) return 1.0 - ((r * c) / (c - 2.0) - r);
  const double y = 1.0 - ((lo - (r * c) / (2.0 - c)) - hi);
  return std::ldexp(y, k);
}

}  // namespace fpmath
